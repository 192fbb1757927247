/*
 * Ties the one form class to a string equal to its name.
 */
#include "docforms/reconciliation/uReconciliationFormsRegistration.h"

#include "docforms/reconciliation/uD1702DocForm.h"

void RegisterReconciliationForms()
{
    RegisterDocumentFormClass<TD1702DocForm>(QStringLiteral("TD1702DocForm"));
}
