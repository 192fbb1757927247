#include "docforms/closing/uClosingFormsRegistration.h"

#include "docforms/closing/uD0504DocForm.h"
#include "docforms/closing/uD1701DocForm.h"

void RegisterClosingForms()
{
    RegisterDocumentFormClass<TD1701DocForm>(QStringLiteral("TD1701DocForm"));
    RegisterDocumentFormClass<TD0504DocForm>(QStringLiteral("TD0504DocForm"));
}
