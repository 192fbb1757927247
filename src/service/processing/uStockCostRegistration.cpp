/*
 * Registers creators for two stock processing windows with the modal form factory under their
 * class names; a creator builds a new window for the owner it is given.
 */
#include "service/processing/uStockCostRegistration.h"

#include "service/processing/uCheckSCardRegisterForm.h"
#include "service/processing/uCountSredSKForm.h"
#include "shell/mainwindow/uModalFormFactory.h"

void RegisterStockCostForms()
{
    ModalFormFactory().Register(QStringLiteral("TCountSredSKForm"),
                                [](QWidget* owner) -> QDialog* { return new TCountSredSKForm(owner); });
    ModalFormFactory().Register(QStringLiteral("TCheckSCardRegisterForm"),
                                [](QWidget* owner) -> QDialog* { return new TCheckSCardRegisterForm(owner); });
}
