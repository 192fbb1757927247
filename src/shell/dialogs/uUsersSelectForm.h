#pragma once
// The log-in dialog "Авторизация доступа" (TUsersSelectForm) and the password confirmation after
// the program was locked (TCheckPasswordForm). Both work through TUsers; a wrong password is
// shown only by the traffic light.

#include <QDialog>

#include <vector>

#include "shell/startup/uUsers.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;

class TUsersSelectForm : public QDialog
{
    Q_OBJECT
public:
    explicit TUsersSelectForm(TUsers& users, QWidget* parent = nullptr);

    QLabel* ctImgTrafficLight = nullptr;
    QGroupBox* ctGrupBxLogPas = nullptr;
    QComboBox* ctComboBoxUserName = nullptr;
    QLineEdit* ctMaskEditPassword = nullptr;
    QCheckBox* ctCheckBoxRestruct = nullptr;
    QPushButton* ctBitBtnOK = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;
    QAction* cmdExecute = nullptr;
    QAction* cmdExit = nullptr;

    void cmdExecuteExecute();
    void cmdExitExecute();
    // Shows or hides the restructuring option for the chosen user (and the service password, once
    // "Выбрать" found it typed).
    void UpdateRestructureOption();
    // The result of the last check by "Выбрать" (false again once the user or password changes).
    bool PasswordMatches() const { return FMatches; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TUsers& FUsers;
    std::vector<TUserListRow> FRows;
    bool FMatches = false;
    int FShownMatch = -1;   // the light shown: -1 none yet, so that the first update paints one
    bool FServicePasswordTyped = false;

    const TUserListRow* FindRow(const QString& name) const;
    void ForgetCheck();
    void ShowCheck(bool matches);
};

class TCheckPasswordForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCheckPasswordForm(TUsers& users, QWidget* parent = nullptr);

    QLineEdit* ctMaskEditUserName = nullptr;
    QLineEdit* ctMaskEditPassword = nullptr;
    QAction* cmdExecute = nullptr;
    QAction* cmdExit = nullptr;

    void cmdExecuteExecute();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TUsers& FUsers;
};

// The modal results of the two dialogs (QDialog::Accepted for OK).
int RunLoginDialog(TUsers& users, bool* restructure);
int RunPasswordConfirmDialog(TUsers& users);
// Installs both dialogs into TUsers.
void InstallLoginDialogs();
