/*
 * Ties the class name TD0404DocForm to its form class, so the form can be created by name.
 */
#include "matforms/uMatFormsRegistration.h"

#include "matforms/uD0404DocForm.h"

void RegisterMatForms()
{
    RegisterDocumentFormClass<TD0404DocForm>(QStringLiteral("TD0404DocForm"));
}
