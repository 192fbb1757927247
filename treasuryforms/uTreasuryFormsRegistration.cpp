#include "treasuryforms/uTreasuryFormsRegistration.h"

#include "treasuryforms/uD1101DocForm.h"

void RegisterTreasuryForms()
{
    RegisterDocumentFormClass<TD1101DocForm>(QStringLiteral("TD1101DocForm"));
}
