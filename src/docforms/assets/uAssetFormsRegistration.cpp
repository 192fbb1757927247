/*
 * Ties the key "TD0102DocForm" to the form class of that name.
 */
#include "docforms/assets/uAssetFormsRegistration.h"

#include "docforms/assets/uD0102DocForm.h"

void RegisterAssetForms()
{
    RegisterDocumentFormClass<TD0102DocForm>(QStringLiteral("TD0102DocForm"));
}
