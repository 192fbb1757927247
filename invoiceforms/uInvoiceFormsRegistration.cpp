/*
 * Ties the class name TD1401DocForm to its form class, so the form can be created by name.
 */
#include "invoiceforms/uInvoiceFormsRegistration.h"

#include "invoiceforms/uD1401DocForm.h"

void RegisterInvoiceForms()
{
    RegisterDocumentFormClass<TD1401DocForm>(QStringLiteral("TD1401DocForm"));
}
