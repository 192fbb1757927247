/*
 * Ties the name TD1401DocForm to its class.
 */
#include "docforms/invoices/uInvoiceFormsRegistration.h"

#include "docforms/invoices/uD1401DocForm.h"

void RegisterInvoiceForms()
{
    RegisterDocumentFormClass<TD1401DocForm>(QStringLiteral("TD1401DocForm"));
}
