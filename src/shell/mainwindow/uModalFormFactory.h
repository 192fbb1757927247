#pragma once
// Dialogs created by class name: processing and service dialogs that the main window's commands
// show modally. See uMDIFormFactory.h for how the table and the registrations work; a name outside
// the table gives an empty plain dialog.

#include "shell/mainwindow/uMDIFormFactory.h"

class QDialog;

using TModalFormCreator = std::function<QDialog*(QWidget* owner)>;

class TModalFormFactory
{
public:
    TModalFormFactory();
    static const QStringList& TableClassNames();

    TModalFormCreator Register(const QString& className, TModalFormCreator creator);
    bool IsRegistered(const QString& className) const { return FTable.IsRegistered(className); }

    // The new dialog, not shown; none when its subsystem is not installed (after telling the user).
    QDialog* CreateForm(const QString& className, QWidget* owner, const QString& what = QString());

private:
    TFormFactoryTable<TModalFormCreator> FTable;
};

TModalFormFactory& ModalFormFactory();
