/*
 * Ties six document form classes to the text of their class names, so that a form can be asked for
 * by name; the template argument and the string of a call must name the same class.
 */
#include "docforms/cash/uCashFormsRegistration.h"

#include "docforms/cash/uD0801DocForm.h"
#include "docforms/cash/uD0803DocForm.h"
#include "docforms/cash/uD0804DocForm.h"
#include "docforms/cash/uD0807DocForm.h"
#include "docforms/cash/uD0901DocForm.h"
#include "docforms/cash/uD1001DocForm.h"

void RegisterCashForms()
{
    RegisterDocumentFormClass<TD0801DocForm>(QStringLiteral("TD0801DocForm"));
    RegisterDocumentFormClass<TD0803DocForm>(QStringLiteral("TD0803DocForm"));
    RegisterDocumentFormClass<TD0804DocForm>(QStringLiteral("TD0804DocForm"));
    RegisterDocumentFormClass<TD0807DocForm>(QStringLiteral("TD0807DocForm"));
    RegisterDocumentFormClass<TD0901DocForm>(QStringLiteral("TD0901DocForm"));
    RegisterDocumentFormClass<TD1001DocForm>(QStringLiteral("TD1001DocForm"));
}
