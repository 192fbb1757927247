/*
 * Registers the treasury document form classes, each under its own class name as a string.
 */
#include "treasuryforms/uTreasuryFormsRegistration.h"

#include "treasuryforms/uD1101DocForm.h"
#include "treasuryforms/uD1103DocForm.h"
#include "treasuryforms/uD2301DocForm.h"
#include "treasuryforms/uD2302DocForm.h"
#include "treasuryforms/uD2601DocForm.h"

void RegisterTreasuryForms()
{
    // The string repeats the class name by hand; the compiler does not compare the two, so rename
    // them together.
    RegisterDocumentFormClass<TD1101DocForm>(QStringLiteral("TD1101DocForm"));
    RegisterDocumentFormClass<TD1103DocForm>(QStringLiteral("TD1103DocForm"));
    RegisterDocumentFormClass<TD2301DocForm>(QStringLiteral("TD2301DocForm"));
    RegisterDocumentFormClass<TD2302DocForm>(QStringLiteral("TD2302DocForm"));
    RegisterDocumentFormClass<TD2601DocForm>(QStringLiteral("TD2601DocForm"));
}
