#include "forms/uFormsRegistration.h"

#include "forms/uD1301DocForm.h"
#include "forms/uD1801DocForm.h"
#include "forms/uD1901DocForm.h"
#include "forms/uEntriesDocForm.h"

void RegisterEntryForms()
{
    RegisterDocumentFormClass<TEntriesDocForm>(QStringLiteral("TEntriesDocForm"));
    RegisterDocumentFormClass<TD1801DocForm>(QStringLiteral("TD1801DocForm"));
    RegisterDocumentFormClass<TD1901DocForm>(QStringLiteral("TD1901DocForm"));
    // The goods document form: receipts, disposals and bills of goods, materials and fixed assets.
    RegisterDocumentFormClass<TD1301DocForm>(QStringLiteral("TD1301DocForm"));
}
