#pragma once
// A window of the main window's area with two commands, one of them disabled, for the tests of
// the window-state protocol.

#include "shell/console/uWindowServices.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QAction>
#include <QPointer>

namespace tMdiStates {

struct TStateWindow
{
    QPointer<TCustomMDIForm> Form;
    QPointer<QAction> On, Off;
    explicit TStateWindow(const QString& name)
    {
        Form = new TCustomMDIForm(nullptr, name, 0, name, QString(), QString(), 0);
        auto* list = new QObject(Form);
        list->setObjectName(QStringLiteral("ActionList1"));
        On = new QAction(QStringLiteral("a"), list);
        Off = new QAction(QStringLiteral("b"), list);
        Off->setEnabled(false);
        Form->ShowInMainWindow();
        WindowServices()->PostWindowStateMessages(true);
    }
    bool Closes() const { return Form && Form->FormCloseQuery(); }
    bool CommandsAsTheyWere() const { return On && Off && On->isEnabled() && !Off->isEnabled(); }
};

}  // namespace tMdiStates
