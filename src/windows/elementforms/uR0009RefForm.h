#pragma once
// The business operation form: how a document of the operation posts. Its flags and the register
// it moves, the default account and analytics of each side of an entry, the accounts admitted on
// each side (a choice and a list of codes checked in a dialog), and the operations whose entry
// templates it copies, uses or is replaced by. Its entry templates (rows of "СПРАВОЧНИК.ПРОВОДКИ"
// owned by the operation) can be copied from another operation.

#include "windows/elementforms/uElementForms.h"

class QAction;
class QPushButton;

class TR0009RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0009RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // "Проводки из операции": after a confirmation, the entry templates of the operation chosen in
    // "Скопировать проводки из операции:" are added to this operation's. The number of templates
    // copied (0 when refused or none).
    int cmdFillEntriesExecute();
    // "Настройка": the settings of a balance or reversal operation.
    void cmdOpenRefVarExecute();
    // "Выбрать счета" for the list of tag 1 (account), 2 (correspondent), 3 (additional), 4 (tax
    // accounting) or 5 (VAT).
    void cmdSelectAccountsExecute(int tag);
    void ApplicationEvents1Idle() override;

    QAction* cmdFillEntries = nullptr;
    QAction* cmdOpenRefVar = nullptr;
    QPushButton* ctBitBtnFillEntries = nullptr;
    QPushButton* ctDnButtonOpenRefVar = nullptr;

protected:
    void FillBeforeWrite(TDnDataSet* set) override;
};
