/*
 * Hands seven settings classes to the application by calling the static Register() of one after
 * another. A new one needs both its header here and its own call in the list.
 */
#include "service/settings/uSettingsRegistration.h"

#include "service/settings/uAboutProgramForm.h"
#include "service/settings/uAboutSystemForm.h"
#include "service/settings/uCommonOptions.h"
#include "service/settings/uImportReferens.h"
#include "service/settings/uInternetServices.h"
#include "service/settings/uMonthCalendar.h"
#include "service/settings/uQuickStartForm.h"

void RegisterSettingsWindows()
{
    TCommonOptionsForm::Register();
    TAboutProgramForm::Register();
    TAboutSystemForm::Register();
    TMonthCalendarForm::Register();
    TInternetServicesForm::Register();
    TQuickStartForm::Register();
    TImportReferens::Register();
}
