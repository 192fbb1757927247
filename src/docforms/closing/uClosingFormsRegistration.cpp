/*
 * Ties each closing form type to its class name as a string key; a further form needs its header
 * included here and a registration line of its own.
 */
#include "docforms/closing/uClosingFormsRegistration.h"

#include "docforms/closing/uD0503DocForm.h"
#include "docforms/closing/uD0504DocForm.h"
#include "docforms/closing/uD0505DocForm.h"
#include "docforms/closing/uD1701DocForm.h"

void RegisterClosingForms()
{
    RegisterDocumentFormClass<TD1701DocForm>(QStringLiteral("TD1701DocForm"));
    RegisterDocumentFormClass<TD0503DocForm>(QStringLiteral("TD0503DocForm"));
    RegisterDocumentFormClass<TD0504DocForm>(QStringLiteral("TD0504DocForm"));
    RegisterDocumentFormClass<TD0505DocForm>(QStringLiteral("TD0505DocForm"));
}
