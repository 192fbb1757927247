#pragma once
// The element form of a non-financial asset (TR0102RefForm): a fixed, intangible or non-produced
// asset with its inventory data, initial and unit cost, the depreciation of accounting and of tax
// accounting and its characteristics. The account choices are narrowed to the accounts that fit an
// asset (budget or commercial lists); the card number, full name, amortization group and unit cost
// are taken from other fields; methods that do not apply are refused; "Ограничения корректировки"
// locks the key fields; closing without the required accounts asks first; "Комплектация" opens the
// asset's components.

#include "windows/elementforms/uElementForms.h"

class QAction;
class QComboBox;
class QPushButton;

class TR0102RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0102RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The account codes each choice admits (budget mode or commercial accounting).
    static QStringList AssetAccountCodes(bool budget);
    static QStringList AmortizationAccountCodes(bool budget, const QString& assetCode);
    static QStringList TaxAmortizationAccountCodes(bool budget);
    // In budget mode: the depreciation account of an asset account ("108.03.1" → "104.12.1"), "104"
    // without one.
    static QString BudgetAmortizationCode(const QString& assetCode);
    // In budget mode: the off-balance account of an asset account (every "101" replaced by the
    // default off-balance code), the default code without one.
    static QString BudgetOffBalanceCode(const QString& assetCode, const QString& defaultCode);
    // The started years of a useful life in months (12 → 1, 13 → 2).
    static int YearsOfLife(int months);
    // The message refusing a depreciation method for the asset type, or empty when it applies.
    static QString MethodRefusal(const QString& type, bool budget, bool tax, int method);
    // The default off-balance code of the chart: "А21", else " 21", else "С01".
    static QString DefaultOffBalanceCode();

    // Leaving the inventory number: an empty card number takes it.
    void CodeLeft();
    // Leaving the name: an empty full name takes it.
    void NameLeft();
    // The button beside the card number: the book's next card number.
    void ctSpeedButtonNewNumClick();
    // Leaving the classifier or the kind: the classifier's amortization group.
    void OkofLeft();
    // Leaving the asset account: the source of financing of the account (budget mode).
    void AccountLeft();
    // Entering a unit cost: the cost divided by the quantity (tax: the tax cost).
    void UnitCostEntered(bool tax);
    // Leaving the useful life: the amortization group of that many years (asked before another
    // group is replaced).
    void UsefulLifeLeft();
    // A method chosen in a combo; the check on leaving the combo (a refused method is replaced by
    // "Не начислять").
    void MethodChosen(bool tax, int index);
    bool CheckMethod(bool tax);
    // The combos show the stored methods.
    void ShowMethods();
    // The enabling of the key and the method-dependent controls.
    void SetEnabledControls();
    // The list of the required accounts not chosen ("Cчет учета" ...), one per line.
    QStringList MissingAccounts() const;
    // "Комплектация": the components owned by the asset.
    void cmdOpenRefExecute();

    QComboBox* ctComboBoxAmortization = nullptr;
    QComboBox* ctComboBoxNalogAmortization = nullptr;
    QPushButton* ctSpeedButtonNewNum = nullptr;
    QAction* cmdOpenRefComplectation = nullptr;

    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;

protected:
    void FrameEntered(TRefChoiceFrame* frame) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Writes a column (also an empty value) into the record, posted.
    void Put(const QString& key, const cds::Value& value);
    bool Budget() const;
    QString AssetCode() const;
};
