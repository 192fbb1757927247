#include "windows/interchange/uInterchangeRegistration.h"

#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"
#include "windows/journals/uInterchange.h"

void RegisterInterchangeLoader()
{
    Interchange::TLoadDocument::OpenFormRoute() = [](TDocument* document) {
        const QString key = QStringLiteral("et") + DocumentFormCode(document->Kind) + QStringLiteral("DocForm");
        if (!FormDocumentFactory().IsInstalled(TFormDocumentFactory::ClassOfKey(key)))
            return false;
        return OpenDocumentForm(document, domEdit);
    };
    ::TLoadDocument::Route() = [](::TLoadDocument& journalLoad, const QString& fileName, const QString& kind) {
        Interchange::TLoadDocument loader(journalLoad.parent());
        const bool ok = loader.LoadFromFile(nullptr, fileName, kind);
        journalLoad.ErrorText = loader.LastError;
        journalLoad.DocumentId = loader.LoadedDocumentId;
        return ok;
    };
}
