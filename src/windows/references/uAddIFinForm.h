#pragma once
// TAddIFinForm ("Добавление ИФ "): adds to the budget chart of accounts the accounts of one more
// source of finance, each a copy of an extrabudgetary ("ВБ") account under the source's code digit
// and name. Opened modally from the window of the budget chart ("Добавить ИФ").

#include <QDialog>

class QComboBox;
class QProgressBar;
class QPushButton;

class TAddIFinForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAddIFinForm(QWidget* owner = nullptr);

    QComboBox* ctComboBoxIFIN = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QPushButton* ctBitBtnExecute = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;

    // The general options read at creation: _ISBT_, _ISBU_, _ISAU_ are "1".
    bool IsBT = false, IsBU = false, IsAU = false;

    // The digit that stands for a source in an account code (0 for none).
    static int SourceDigit(const QString& source);
    // The code of the new source's account made from an extrabudgetary account's code.
    static QString NewCode(const QString& code, int digit);
    // Whether the window's options show the command on the budget chart at all.
    static bool CommandAvailable();

    // The copy for the chosen source; the number of accounts added, -1 when it failed.
    int cmdExecuteExecute();

    // Registers the window with the modal form factory.
    static void Register();

private:
    void UpdateActions();
};
