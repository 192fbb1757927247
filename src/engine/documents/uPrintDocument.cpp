/*
 * Passes a print request to one replaceable routine held for the whole process. Print turns a kind
 * id into its key and hands over to PrintByKind, which falls back to a message when the routine is
 * empty.
 */
#include "engine/documents/uPrintDocument.h"

#include "core/data/uDnDataSet.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <memory>

namespace {

TPrintDocument::TPrintRoutine& Routine()
{
    static TPrintDocument::TPrintRoutine routine;
    return routine;
}

}  // namespace

TPrintDocument::TPrintDocument(QObject* owner) : QObject(owner) {}

TPrintDocument::TPrintRoutine TPrintDocument::SetPrintRoutine(TPrintRoutine routine)
{
    TPrintRoutine previous = std::move(Routine());
    Routine() = std::move(routine);
    return previous;
}

bool TPrintDocument::Print(int documentId, int kindId, int operationId)
{
    // Stays empty when the id is 0 or the kind is not found; printing then goes on with the empty
    // key.
    QString kindKey;
    if (kindId != 0)
        if (TAppConsole* console = AppConsole())
            if (TDnDataSet* kinds = console->DataSetByName(QStringLiteral("DocDataSet")))
                if (kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), true))
                    kindKey = kinds->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    return PrintByKind(documentId, kindKey, operationId);
}

bool TPrintDocument::PrintByKind(int documentId, const QString& kindKey, int operationId)
{
    if (Routine())
        return Routine()(this, documentId, kindKey, operationId);
    // Loaded just to get the kind's title for the message; it has no owner, so the unique_ptr
    // deletes it.
    std::unique_ptr<TDocument> document(new TDocument(nullptr, kindKey, documentId, true, false));
    if (!document->Loaded)
        return false;
    ShowObjectNotAvailable(QStringLiteral("Печатная форма документа \"") + document->KindTitle + QLatin1Char('"'));
    return false;
}
