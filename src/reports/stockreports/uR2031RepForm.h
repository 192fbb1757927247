#pragma once
// TR2031RepForm: the parameter form of the stock card ("Складская карточка") of materials, of goods
// and, in budget mode, of fixed assets. "Отчет" writes for every register card that passes the
// choices an opening row, a row per movement of the period with the code of its journal of entries
// and a closing row (TStockCardRows); a fixed asset's rows come from its dated history, on its
// off-balance account once it has gone off balance. The report builds the card of its own key.

#include "reports/workbook/uCustomReportForm.h"

#include "reports/stockreports/uStockCardRows.h"

#include <QSet>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QGroupBox;
class TRefChoiceFrame;
class TStockBooks;

class TR2031RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2031RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2031RepForm() override;

    enum TKind { Materials = 0, Goods = 1, Assets = 2 };

    // ---- controls ----
    QGroupBox* ctDBRadioGroupVidNfa = nullptr;
    QButtonGroup* VidNfaButtons = nullptr;
    QFrame* ctPanelMZ = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMZ = nullptr;
    QFrame* ctPanelNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    QFrame* ctPanelOS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOS = nullptr;
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QFrame* ctPanelKbk = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QFrame* ctPanelSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    QFrame* ctPanelScladOS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameScladOS = nullptr;
    QFrame* ctPanelMOL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;
    QFrame* ctPanelMolOS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOLOS = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    // The form's own part of the idle step: a person of another warehouse or place is cleared.
    void IdleStep();
    void ctDBComboBoxIFinChange();
    void ctDBRadioGroupVidNfaClick();
    void ctRefChoiceFrameMOLEnter();
    void ctRefChoiceFrameScladOSEnter();
    void ctRefChoiceFrameMOLOSEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- state ----
    TKind Kind() const;
    const QStringList& AccountCodes() const { return FAccountCodes; }
    // Whether receipts come before issues of the same day (the legal entity's option).
    bool ReceiptsFirst() const { return FReceiptsFirst; }

private:
    int FWarehouse = 0;
    bool FReceiptsFirst = false;
    QStringList FAccountCodes;

    // The runs over the register; false when broken off.
    bool FillStockCards(const QDate& begin, const QDate& end, std::vector<TStockCardRow>& rows);
    bool FillAssetCards(const QDate& begin, const QDate& end, std::vector<TStockCardRow>& rows);
    // Whether a fixed-asset card (the current record of the cards) is listed, its account lying
    // among the accounts given; its account and whether it is shown off balance.
    bool IsAssetCardSelected(TDnDataSet& card, const TStockBooks& books, const QDate& begin, const QDate& end,
                             const QSet<int>& accounts, int& account, bool& offBalance);
    void WriteRows(const std::vector<TStockCardRow>& rows);
    int WarehouseChoice() const;
};
