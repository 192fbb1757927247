#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "docforms/interchange/uD2204DocForm.h"
#include "docforms/interchange/uD2205DocForm.h"
#include "docforms/interchange/uD2206DocForm.h"
#include "docforms/interchange/uD2207DocForm.h"

void RegisterInterchangeForms()
{
    RegisterDocumentFormClass<TD2204DocForm>(QStringLiteral("TD2204DocForm"));
    RegisterDocumentFormClass<TD2205DocForm>(QStringLiteral("TD2205DocForm"));
    RegisterDocumentFormClass<TD2206DocForm>(QStringLiteral("TD2206DocForm"));
    RegisterDocumentFormClass<TD2207DocForm>(QStringLiteral("TD2207DocForm"));
}
