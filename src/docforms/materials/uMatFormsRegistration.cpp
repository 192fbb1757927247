/*
 * Ties three form classes to strings equal to their names; renaming a class means looking at its
 * string as well.
 */
#include "docforms/materials/uMatFormsRegistration.h"

#include "docforms/materials/uD0403DocForm.h"
#include "docforms/materials/uD0404DocForm.h"
#include "docforms/materials/uD2501DocForm.h"

void RegisterMatForms()
{
    RegisterDocumentFormClass<TD0403DocForm>(QStringLiteral("TD0403DocForm"));
    RegisterDocumentFormClass<TD0404DocForm>(QStringLiteral("TD0404DocForm"));
    RegisterDocumentFormClass<TD2501DocForm>(QStringLiteral("TD2501DocForm"));
}
