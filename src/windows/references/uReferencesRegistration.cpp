/*
 * Registers the reference-book window first, then installs the factory for element forms.
 */
#include "windows/references/uReferencesRegistration.h"

#include "windows/references/uRefElementFactory.h"
#include "windows/references/uReferenceForm.h"

void RegisterReferenceWindows()
{
    TReferenceForm::Register();
    TRefElementFactory::Install();
}
