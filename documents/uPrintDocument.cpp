/*
 * Prepares the printing of one document: Print creates it by kind and id, lets the console choose
 * a template key, and has the document declare its values for that key; their names are collected
 * before the user gets the message.
 */
#include "documents/uPrintDocument.h"

#include "documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <memory>

TPrintDocument::TPrintDocument(QObject* owner) : QObject(owner) {}

bool TPrintDocument::Print(int documentId, int kindId, int operationId)
{
    // Cleared first, so an early return leaves no key or names from a previous call.
    PrintFormKey.clear();
    DeclaredNames.clear();
    std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, kindId, documentId, false, true));
    if (!document->Loaded)
        return false;
    QString code;
    if (TAppConsole* console = AppConsole())
        console->ChoosePrintTemplate(kindId, operationId, QStringLiteral("DOC"), PrintFormKey, code);
    if (PrintFormKey.isEmpty())
        return false;
    document->DefinePrintValues(PrintFormKey);
    if (cds::ClientDataSet* values = document->PrintValues)
        for (values->First(); !values->Eof(); values->Next())
            DeclaredNames << values->FieldByName(QStringLiteral("KIND"))->AsString();
    ShowObjectNotAvailable(QStringLiteral("Печатная форма документа \"") + document->KindTitle + QLatin1Char('"'));
    return false;
}
