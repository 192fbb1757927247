/*
 * Registers the data check and data change dialogs under string names, so that they can be created
 * through a form factory.
 */
#include "service/datatools/uDataToolsRegistration.h"

#include "service/datatools/uCheckAnalitForm.h"
#include "service/datatools/uCheckFormForm.h"
#include "service/datatools/uCheckImportNomReferenceForm.h"
#include "service/datatools/uCheckSystem.h"
#include "service/datatools/uDeletePeriodForm.h"
#include "shell/mainwindow/uModalFormFactory.h"

void RegisterDataToolsForms()
{
    // The name is the key and the lambda makes a new dialog for the given owner. The lambdas
    // capture nothing, so they stay valid after this function returns.
    ModalFormFactory().Register(QStringLiteral("TCheckSystemForm"),
                                [](QWidget* owner) -> QDialog* { return new TCheckSystemForm(owner); });
    ModalFormFactory().Register(QStringLiteral("TDeletePeriodForm"),
                                [](QWidget* owner) -> QDialog* { return new TDeletePeriodForm(owner); });
    ModalFormFactory().Register(QStringLiteral("TCheckImportNomReferenceForm"),
                                [](QWidget* owner) -> QDialog* { return new TCheckImportNomReferenceForm(owner); });
    RegisterCheckAnalitForm();
    TCheckFormForm::Register();
}
