#include "service/settings/uSettingsRegistration.h"

#include "service/settings/uCommonOptions.h"

void RegisterSettingsWindows()
{
    TCommonOptionsForm::Register();
}
