#pragma once
// TR2060RepForm: the parameter form of the register of inventory cards ("Опись инвентарных
// карточек", a period) and of the inventory list of non-financial assets ("Инвентарный список НФА",
// one date): one line per fixed-asset card restored to the end of the date, with its inventory and
// card numbers, name, classifier code (the register only), date of putting into service and, for a
// disposed or off-balance card, the document that did it and the reason of disposal. The order is
// the fill's, by "Сортировка по".

#include "reports/workbook/uCustomReportForm.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class TAssetPlaces;

class TR2060RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2060RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2060RepForm() override;

    // ---- controls ----
    TRefChoiceFrame* ctRefChoiceFrameSKLD = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameACC = nullptr;
    QGroupBox* ctGroupBoxMOL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL1 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL2 = nullptr;
    QFrame* ctPanelSort = nullptr;
    QComboBox* ctDBComboBoxSort = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void ctDBComboBoxIFinChange();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    bool InventoryList() const { return FInventoryList; }
    const QStringList& AccountCodes() const { return FAccountCodes; }

private:
    bool FInventoryList = false;
    QStringList FAccountCodes;
    int FDepartment = 0;
    std::unique_ptr<TAssetPlaces> FPlaces;

    // The persons chosen; none: every person.
    std::optional<QSet<int>> PersonList() const;
    bool Compute();
};
