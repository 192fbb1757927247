/*
 * Connects the journal's load and upload requests to the interchange classes by filling static
 * route functions, so it has to run before the first request.
 */
#include "windows/interchange/uInterchangeRegistration.h"

#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uUpLoadDocument.h"
#include "windows/journals/uInterchange.h"

#include <QFileDialog>

void RegisterInterchangeLoader()
{
    Interchange::TLoadDocument::OpenFormRoute() = [](TDocument* document) {
        // The form's key is put together from the document kind's code; false tells the loader
        // that no form was opened.
        const QString key = QStringLiteral("et") + DocumentFormCode(document->Kind) + QStringLiteral("DocForm");
        if (!FormDocumentFactory().IsInstalled(TFormDocumentFactory::ClassOfKey(key)))
            return false;
        return OpenDocumentForm(document, domEdit);
    };
    ::TLoadDocument::Route() = [](::TLoadDocument& journalLoad, const QString& fileName, const QString& kind) {
        // The journal's request and the worker share a name in different namespaces. The worker is
        // local, so its error text and document id are copied back before it goes.
        Interchange::TLoadDocument loader(journalLoad.parent());
        const bool ok = loader.LoadFromFile(nullptr, fileName, kind);
        journalLoad.ErrorText = loader.LastError;
        journalLoad.DocumentId = loader.LoadedDocumentId;
        return ok;
    };
    ::TUpLoadDocument::Route() = [](::TUpLoadDocument& journalUpload, TDocument* document) {
        Interchange::TUpLoadDocument writer;
        const bool ok = writer.Upload(document);
        journalUpload.ErrorText = writer.FErrorText;
        journalUpload.Cancelled = writer.FCancelled;
        journalUpload.Folder = writer.FFolder;
        journalUpload.FileName = writer.FFileName;
        return ok;
    };
    // The folder of an upload is chosen in the system's folder dialog unless a test answers.
    if (!Interchange::TUpLoadDocument::ChooseFolderRoute())
        Interchange::TUpLoadDocument::ChooseFolderRoute() = [](const QString& caption, const QString& start, bool* cancelled) {
            // An empty path means the dialog was closed without a choice, reported through
            // cancelled.
            const QString chosen = QFileDialog::getExistingDirectory(nullptr, caption, start, QFileDialog::ShowDirsOnly);
            *cancelled = chosen.isEmpty();
            return chosen;
        };
}
