#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "docforms/interchange/uD2204DocForm.h"

void RegisterInterchangeForms()
{
    RegisterDocumentFormClass<TD2204DocForm>(QStringLiteral("TD2204DocForm"));
}
