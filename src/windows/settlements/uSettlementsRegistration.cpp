/*
 * Makes both settlement windows known to the program by running each form class's Register.
 */
#include "windows/settlements/uSettlementsRegistration.h"

#include "windows/settlements/uRegisterKAGForm.h"
#include "windows/settlements/uRegisterKAGSverkaForm.h"

void RegisterSettlementWindows()
{
    TRegisterKAGForm::Register();
    TRegisterKAGSverkaForm::Register();
}
