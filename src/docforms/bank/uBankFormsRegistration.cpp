/*
 * Ties each bank form class to the name under which the document form factory finds it, so
 * RegisterBankForms has to run before one of these forms is requested by name.
 */
#include "docforms/bank/uBankFormsRegistration.h"

#include "docforms/bank/uD0601DocForm.h"
#include "docforms/bank/uD0602DocForm.h"
#include "docforms/bank/uD0603DocForm.h"
#include "docforms/bank/uD0701DocForm.h"

void RegisterBankForms()
{
    RegisterDocumentFormClass<TD0601DocForm>(QStringLiteral("TD0601DocForm"));
    RegisterDocumentFormClass<TD0602DocForm>(QStringLiteral("TD0602DocForm"));
    RegisterDocumentFormClass<TD0603DocForm>(QStringLiteral("TD0603DocForm"));
    RegisterDocumentFormClass<TD0701DocForm>(QStringLiteral("TD0701DocForm"));
}
