#pragma once
// TD1101DocForm: the budget obligation ("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО") and the contract breakdown
// ("РАСШИФРОВКА_К_ДОГОВОРУ"). Both carry rows of debit and credit accounts with a payment schedule
// by month of the current year, the year total and the total under the contract. The obligation
// also names its element of the budget obligations book ("БО:", made or found by "Новое БО" and
// brought in line with the document after each successful write), its basis document, the advance
// payment and the procurement details; it can be filled from an earlier obligation, a breakdown or a
// receipt. The breakdown names a responsible person and a lot number per row.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <array>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QToolButton;
class TDocChoiceFrame;

class TD1101DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1101DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1101DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    bool IsObligation = false;

    // ---- page "Заголовок" ----
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDOG = nullptr;
    QWidget* ctPanelKAGLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGLS = nullptr;
    QLineEdit* ctDBEditSumAll = nullptr;
    QGroupBox* ctGroupBoxBO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameBO = nullptr;
    QToolButton* ctSpeedButtonInsBO = nullptr;
    QLineEdit* ctDBEditBONum = nullptr;
    QWidget* ctPanelLK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLK = nullptr;
    QWidget* ctPanelDocOsn = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    QWidget* ctPanelIzmBO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameIzmBO = nullptr;
    QGroupBox* ctDBRadioGroupVidSr = nullptr;
    QButtonGroup* VidSrButtons = nullptr;

    // ---- page "Информация" ----
    QGroupBox* ctGroupBoxDocOsn = nullptr;
    QGroupBox* ctGroupBoxDop = nullptr;
    QComboBox* ctDBComboBoxVidDocOsn = nullptr;
    QComboBox* ctDBComboBoxSposob = nullptr;
    QLineEdit* ctDBEditProcAP = nullptr;
    QLineEdit* ctDBEditSumAP = nullptr;

    // ---- page "Элемент" ----
    QLineEdit* ctDBEditNpp = nullptr;
    std::array<QLineEdit*, 12> ctDBEditMonths{};
    QLineEdit* ctDBEditSum = nullptr;
    QLineEdit* ctDBEditEltSumAll = nullptr;
    QWidget* ctPanelSumDop = nullptr;
    QLineEdit* ctDBEditSumDop = nullptr;
    QLineEdit* ctDBEditNote = nullptr;
    QWidget* ctPanelDescr = nullptr;
    QLineEdit* ctDBEditDescr = nullptr;
    QWidget* ctPanelLotNum = nullptr;
    QLineEdit* ctDBEditLotNum = nullptr;

    // The base's write; after a successful one the book element follows the document.
    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;

    // A new row with the contract, settlement account and (obligation) budget code and КОСГУ of the
    // header and its book element.
    void cmdAddElementExecute();
    // "Новое БО": the book element of the code and date found or made, and chosen.
    void cmdInsertBOExecute();
    // The book element brought in line with the document; true when it was changed.
    bool SyncBudgetObligation();
    // Entering "Итого за год:": the year total from the schedule (and the contract total when none).
    void ctDBEditSumEnter();
    // Entering the header page: its contract total is typed only while the table is empty.
    void ctTabSheetHeaderEnter();
    // Entering the row page: the row frames follow the header's obligation.
    void ctTabSheetGridElementEnter() override;
    // The advance payment follows the percentage and the document sum.
    void RecalcAdvance();
    // The fill from the basis document chosen in "Док.основание:".
    void DocOsnChosen();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildHeader();
    void BuildInfoPage();
    void BuildRowPage();
    void ShowOwnValues();
    void ctRefChoiceFrameKAGExit();
    void FillFromObligation(class TDocument* basis);
    void FillFromBreakdown(class TDocument* basis);
    void FillFromReceipt(class TDocument* basis);
    double FLastDocSum = 0;
    QString FLastPercent;
};
