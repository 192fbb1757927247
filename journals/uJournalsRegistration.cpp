#include "journals/uJournalsRegistration.h"

#include "journals/uJournalEntriesForm.h"
#include "journals/uTotalsForm.h"

void RegisterJournalWindows()
{
    TJournalEntriesForm::Register();
    InstallBookkeepingTotalsWindow();
}
