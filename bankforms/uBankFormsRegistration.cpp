/*
 * Registers four bank document form classes, each under a string equal to its class name.
 */
#include "bankforms/uBankFormsRegistration.h"

#include "bankforms/uD0601DocForm.h"
#include "bankforms/uD0602DocForm.h"
#include "bankforms/uD0603DocForm.h"
#include "bankforms/uD0701DocForm.h"

void RegisterBankForms()
{
    // Each call pairs a class with its name, so change both together.
    RegisterDocumentFormClass<TD0601DocForm>(QStringLiteral("TD0601DocForm"));
    RegisterDocumentFormClass<TD0602DocForm>(QStringLiteral("TD0602DocForm"));
    RegisterDocumentFormClass<TD0603DocForm>(QStringLiteral("TD0603DocForm"));
    RegisterDocumentFormClass<TD0701DocForm>(QStringLiteral("TD0701DocForm"));
}
