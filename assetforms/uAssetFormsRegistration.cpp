/*
 * Registers TD0102DocForm in the form factory under its class name.
 */
#include "assetforms/uAssetFormsRegistration.h"

#include "assetforms/uD0102DocForm.h"

void RegisterAssetForms()
{
    RegisterDocumentFormClass<TD0102DocForm>(QStringLiteral("TD0102DocForm"));
}
