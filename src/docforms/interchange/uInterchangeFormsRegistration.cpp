/*
 * Registers each interchange form class with the document form factory under a text key that
 * repeats the class name, so a form can be asked for by name.
 */
#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "docforms/interchange/uD2201DocForm.h"
#include "docforms/interchange/uD2203DocForm.h"
#include "docforms/interchange/uD2204DocForm.h"
#include "docforms/interchange/uD2205DocForm.h"
#include "docforms/interchange/uD2206DocForm.h"
#include "docforms/interchange/uD2207DocForm.h"
#include "docforms/interchange/uD2208DocForm.h"

void RegisterInterchangeForms()
{
    // The key is plain text that the compiler does not compare with the template argument, so
    // renaming a class means checking its key by hand.
    RegisterDocumentFormClass<TD2201DocForm>(QStringLiteral("TD2201DocForm"));
    RegisterDocumentFormClass<TD2203DocForm>(QStringLiteral("TD2203DocForm"));
    RegisterDocumentFormClass<TD2204DocForm>(QStringLiteral("TD2204DocForm"));
    RegisterDocumentFormClass<TD2205DocForm>(QStringLiteral("TD2205DocForm"));
    RegisterDocumentFormClass<TD2206DocForm>(QStringLiteral("TD2206DocForm"));
    RegisterDocumentFormClass<TD2207DocForm>(QStringLiteral("TD2207DocForm"));
    RegisterDocumentFormClass<TD2208DocForm>(QStringLiteral("TD2208DocForm"));
}
