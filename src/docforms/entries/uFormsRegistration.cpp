/*
 * Registers the three entry document forms with the form factory, each under a string key equal to
 * its class name.
 */
#include "docforms/entries/uFormsRegistration.h"

#include "docforms/entries/uD1801DocForm.h"
#include "docforms/entries/uD1901DocForm.h"
#include "docforms/entries/uEntriesDocForm.h"

void RegisterEntryForms()
{
    RegisterDocumentFormClass<TEntriesDocForm>(QStringLiteral("TEntriesDocForm"));
    RegisterDocumentFormClass<TD1801DocForm>(QStringLiteral("TD1801DocForm"));
    RegisterDocumentFormClass<TD1901DocForm>(QStringLiteral("TD1901DocForm"));
}
