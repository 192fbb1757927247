#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "docforms/interchange/uD2204DocForm.h"
#include "docforms/interchange/uD2205DocForm.h"

void RegisterInterchangeForms()
{
    RegisterDocumentFormClass<TD2204DocForm>(QStringLiteral("TD2204DocForm"));
    RegisterDocumentFormClass<TD2205DocForm>(QStringLiteral("TD2205DocForm"));
}
