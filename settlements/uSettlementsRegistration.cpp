/*
 * Registers the two settlement windows in one call, each through its own Register.
 */
#include "settlements/uSettlementsRegistration.h"

#include "settlements/uRegisterKAGForm.h"
#include "settlements/uRegisterKAGSverkaForm.h"

void RegisterSettlementWindows()
{
    TRegisterKAGForm::Register();
    TRegisterKAGSverkaForm::Register();
}
