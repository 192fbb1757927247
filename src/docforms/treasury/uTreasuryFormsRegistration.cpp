/*
 * Ties each of the five Treasury form classes to its class name as a string through
 * RegisterDocumentFormClass. A new form needs its include and its own line here, and a form has to
 * be registered before it is requested by name.
 */
#include "docforms/treasury/uTreasuryFormsRegistration.h"

#include "docforms/treasury/uD1101DocForm.h"
#include "docforms/treasury/uD1103DocForm.h"
#include "docforms/treasury/uD2301DocForm.h"
#include "docforms/treasury/uD2302DocForm.h"
#include "docforms/treasury/uD2601DocForm.h"

void RegisterTreasuryForms()
{
    RegisterDocumentFormClass<TD1101DocForm>(QStringLiteral("TD1101DocForm"));
    RegisterDocumentFormClass<TD1103DocForm>(QStringLiteral("TD1103DocForm"));
    RegisterDocumentFormClass<TD2301DocForm>(QStringLiteral("TD2301DocForm"));
    RegisterDocumentFormClass<TD2302DocForm>(QStringLiteral("TD2302DocForm"));
    RegisterDocumentFormClass<TD2601DocForm>(QStringLiteral("TD2601DocForm"));
}
