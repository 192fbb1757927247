/*
 * Registers three document form classes, each under a string equal to its class name, so renaming
 * a class affects its key too.
 */
#include "docforms/settlements/uSettleFormsRegistration.h"

#include "docforms/settlements/uD1601DocForm.h"
#include "docforms/settlements/uD2001DocForm.h"
#include "docforms/settlements/uD2401DocForm.h"

void RegisterSettleForms()
{
    RegisterDocumentFormClass<TD2001DocForm>(QStringLiteral("TD2001DocForm"));
    RegisterDocumentFormClass<TD1601DocForm>(QStringLiteral("TD1601DocForm"));
    RegisterDocumentFormClass<TD2401DocForm>(QStringLiteral("TD2401DocForm"));
}
