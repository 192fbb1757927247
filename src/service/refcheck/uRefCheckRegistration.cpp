/*
 * Calls the static Register of both window classes, template-set form first, check form second.
 */
#include "service/refcheck/uRefCheckRegistration.h"

#include "service/refcheck/uCheckReferenceForm.h"
#include "service/refcheck/uSetRefShablonForm.h"

void RegisterRefCheckWindows()
{
    TSetRefShablonForm::Register();
    TCheckReferenceForm::Register();
}
