#include "reports/printforms/uPrintFormsRegistration.h"

#include "engine/documents/uPrintDocument.h"
#include "reports/printforms/uDocumentPrinting.h"

void InstallDocumentPrinting()
{
    TPrintDocument::SetPrintRoutine([](QObject* owner, int documentId, const QString& kindKey, int operationId) {
        // The print object lives for this call only; the editor window keeps its own book.
        TDocumentPrinting printing(owner);
        return printing.Run(documentId, kindKey, operationId);
    });
}
