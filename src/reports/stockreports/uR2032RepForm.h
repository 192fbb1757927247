#pragma once
// TR2032RepForm: the parameter form of the price list ("Прайс-лист"): the goods or the materials of
// their book as a tree, groups before their items by code, each item indented three blanks per
// level with the price of the chosen type, a group listed only when something below it is. Items
// marked "Не включать в прайс-лист" are left out; the sum filter applies to the price, the quantity
// filter to the items' end quantities in the register up to the date ("Использовать регистр").

#include "reports/workbook/uCustomReportForm.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class TRefChoiceFrame;

class TR2032RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2032RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2032RepForm() override;

    // ---- controls ----
    QCheckBox* ctDBCheckBoxUseRegister = nullptr;
    QGroupBox* ctGroupBoxCost = nullptr;
    QComboBox* ctDBComboBoxCost = nullptr;
    QGroupBox* ctGroupBoxCount = nullptr;
    QComboBox* ctDBComboBoxCount = nullptr;
    QGroupBox* ctGroupBoxCostType = nullptr;
    QComboBox* ctDBComboBoxCostType = nullptr;
    QGroupBox* ctDBRadioGroupRepType = nullptr;
    QButtonGroup* RepTypeButtons = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    QFrame* ctPanelMAT = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMAT = nullptr;
    QFrame* ctPanelNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    QLineEdit* ctDBEditComment = nullptr;
    QGroupBox* ctGroupBoxNomTypes = nullptr;
    QListWidget* ctCheckListBoxNomTypes = nullptr;

    // ---- handlers ----
    void FormCreate();
    // Writes the ticked nomenclature types into the record as a bit set.
    void FormClose();
    void ctDBComboBoxIFinChange();
    void ctDBRadioGroupRepTypeChange();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- state ----
    bool Materials() const;
    const QStringList& AccountCodes() const { return FAccountCodes; }
    // The nomenclature types ticked, as a bit set.
    int TickedTypes() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QStringList FAccountCodes;
    void StoreOwnControls();
    // The rows of the price list; false when broken off.
    bool Compute();
};
