/*
 * Fills the modal form factory with creators for four processing windows, each keyed by its class
 * name. No window is built at registration; one comes into being only when its creator runs with
 * an owner.
 */
#include "service/processing/uProcessingRegistration.h"

#include "service/processing/uBuildNDSBook.h"
#include "service/processing/uCheckBTotalsForm.h"
#include "service/processing/uDeleteMarkObjectsForm.h"
#include "service/processing/uMakeActionsForm.h"
#include "shell/mainwindow/uModalFormFactory.h"

void RegisterProcessingForms()
{
    // The creators capture nothing, so they stay valid for as long as the factory keeps them.
    ModalFormFactory().Register(QStringLiteral("TMakeActionsForm"),
                                [](QWidget* owner) -> QDialog* { return new TMakeActionsForm(owner); });
    ModalFormFactory().Register(QStringLiteral("TDeleteMarkObjectsForm"),
                                [](QWidget* owner) -> QDialog* { return new TDeleteMarkObjectsForm(owner); });
    ModalFormFactory().Register(QStringLiteral("TCheckBTotalsForm"),
                                [](QWidget* owner) -> QDialog* { return new TCheckBTotalsForm(owner); });
    ModalFormFactory().Register(QStringLiteral("TBuildNDSBook"),
                                [](QWidget* owner) -> QDialog* { return new TBuildNDSBook(owner); });
}
