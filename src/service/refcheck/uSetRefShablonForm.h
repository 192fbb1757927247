#pragma once
// "Формирование шаблонов справочников": the modal window that writes the template set of the open
// configuration into the user's template folder, with a gauge and the current book, and notes
// the run in the protocol of user actions ("Формирование шаблонов").

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class TSetRefShablonForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetRefShablonForm(QWidget* owner);
    static void Register();

    QListWidget* ctCheckListBox = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QLabel* ctLabelNameTable = nullptr;
    QLabel* ctLabelRecNo = nullptr;
    QPushButton* ctBitBtnConvert = nullptr;
    QPushButton* ctBitBtnClose = nullptr;

    // "Сформировать": the export with its protocol row; true when the set was written.
    bool cmdSetRefShablonExecute();

private:
    bool FSettingCheck = false;
};
