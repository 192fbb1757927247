#pragma once
// TD0102DocForm: the entry form of every fixed-asset operation: acceptance, internal movement,
// modernisation, write-off (whole or partial), monthly depreciation, revaluation and correction.
// Every row is one card of the fixed-asset register with its values in accounting and in tax
// accounting side by side; the form lays itself out by the kind (AssetLayoutOf), keeps the row's
// sums consistent while the user types (AssetRowRules), takes a card from the fixed-asset book or
// from the register ("Подбор") and fills the table from the register ("Заполнить").

#include "docforms/assets/uAssetKinds.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <QDate>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class TAssetRow;
class TRegister;

class TD0102DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0102DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0102DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    TAssetKind Kind = TAssetKind::None;
    bool FAssetOnDebit = false;
    bool FPartialWriteOff = false;
    bool FInExplState = false;
    double FOldQuantity = 0;
    QString FOldDocNum;
    QDate FOldDocDate;
    TRegisterLink<TRegister> FSelectionRegister;

    // ---- pages ----
    QWidget* ctTabSheetDopGridElement = nullptr;  // "Дополнительно"
    QWidget* ctTabSheetComission = nullptr;       // "Комиссия"

    // ---- header ----
    QWidget *ctPanelLS = nullptr, *ctPanelSclad = nullptr, *ctPanelNaSclad = nullptr, *ctPanelIsComission = nullptr,
            *ctPanelInKagDog = nullptr, *ctPanelAccOp = nullptr, *ctPanelKag = nullptr;
    TRefChoiceFrame *ctRefChoiceFrameLS = nullptr, *ctRefChoiceFrameSclad = nullptr, *ctRefChoiceFrameMOL = nullptr,
                    *ctRefChoiceFrameNaSclad = nullptr, *ctRefChoiceFrameNaMOL = nullptr, *ctRefChoiceFrameInKAG = nullptr,
                    *ctRefChoiceFrameInDog = nullptr, *ctRefChoiceFrameAccOp = nullptr, *ctRefChoiceFrameKAG = nullptr;
    QCheckBox *ctDBCheckBoxIsComission = nullptr, *ctDBCheckBox2003 = nullptr;

    // ---- page "Элемент" ----
    QLineEdit* ctDBEditNpp = nullptr;
    TRefChoiceFrame *ctRefChoiceFrameNom = nullptr, *ctRefChoiceFrameNomAccount = nullptr, *ctRefChoiceFrameVidNom = nullptr,
                    *ctRefChoiceFrameKBK = nullptr, *ctRefChoiceFrameVna = nullptr, *ctRefChoiceFrameGroupP = nullptr,
                    *ctRefChoiceFrameGroupPP = nullptr, *ctRefChoiceFrameVidRashod = nullptr;
    QCheckBox *ctDBCheckBoxFromReference = nullptr, *ctDBCheckBoxIsInExpl = nullptr, *ctDBCheckBoxIsEntAmm = nullptr;
    QLineEdit *ctDBEditNNomName = nullptr, *ctDBEditGroupName = nullptr;
    QGroupBox *ctGroupBoxEltDocSum = nullptr, *ctGroupBoxEltDocSumAm = nullptr, *ctGroupBoxVNA = nullptr, *ctGroupBoxKoef = nullptr;
    QLineEdit *ctDBEditEltDocCol = nullptr, *ctDBEditEltDocSumEd = nullptr, *ctDBEditEltDocSumEdNU = nullptr,
              *ctDBEditEltDocSum = nullptr, *ctDBEditEltDocSumNU = nullptr, *ctDBEditEltDocSumMod = nullptr,
              *ctDBEditEltDocSumNUMod = nullptr;
    QLineEdit *ctDBEditAmCol = nullptr, *ctDBEditAmSum = nullptr, *ctDBEditAmSumNU = nullptr;
    QLineEdit *ctDBEditColZ = nullptr, *ctDBEditSumZ = nullptr, *ctDBEditKopZ = nullptr;
    QPushButton* ctSpeedButtonNewNum = nullptr;  // "Перенести"
    QLineEdit *ctDBEditKoeffP = nullptr, *ctDBEditKoeffPP = nullptr;

    // ---- page "Дополнительно" ----
    QLineEdit *ctDBEditDopNpp = nullptr, *ctEditDopNom = nullptr;
    QComboBox* ctComboBoxCondition = nullptr;
    QGroupBox* ctGroupBoxSum = nullptr;
    QLineEdit *ctDBEditCol = nullptr, *ctDBEditSE = nullptr, *ctDBEditNuSE = nullptr, *ctDBEditBS = nullptr,
              *ctDBEditNuBS = nullptr, *ctDBEditAM = nullptr, *ctDBEditNuAM = nullptr, *ctDBEditOS = nullptr,
              *ctDBEditNuOS = nullptr, *ctDBEditVS = nullptr, *ctDBEditNuVS = nullptr, *ctDBEditAmMonth = nullptr,
              *ctDBEditNuAmMonth = nullptr, *ctDBEditSP = nullptr, *ctDBEditNUSP = nullptr;
    QLineEdit *ctDBEditSrokPI = nullptr, *ctDBEditPrIznos = nullptr, *ctDBEditNSrokPI = nullptr, *ctDBEditNSpecKf = nullptr,
              *ctDBEditStNalIm = nullptr, *ctDBEditKZKR = nullptr, *ctDBEditKZ = nullptr, *ctDBEditKZM = nullptr;
    QCheckBox *ctDBCheckBoxIsNoAmor = nullptr, *ctDBCheckBoxIsNoNAmor = nullptr, *ctDBCheckBoxIsZalog = nullptr;
    TAnalitFrame *ctAnalitFrameEltXS = nullptr, *ctAnalitFrameEltZt = nullptr, *ctAnalitFrameEltNUZt = nullptr;

    // ---- page "Комиссия" ----
    QLineEdit *ctDBEditComprNum = nullptr, *ctDBEditComprDate = nullptr;
    QList<TRefChoiceFrame*> ctRefChoiceFrameComItem;

    // ---- commands and operations ----
    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void HOperChanged(bool force) override;
    void ApplicationEvents1Idle() override;
    void ctTabSheetGridElementEnter() override;
    bool cmdMakeActionsExecute();
    void cmdAddElementExecute();
    // "Заполнить": written first, asked, the rows cleared, then filled from the register by kind.
    void cmdCountAmExecute();
    // "Подбор": the fixed-asset register in choice mode for the current row.
    void cmdSelectionExecute();
    // "Синхронизация": the header's accounts and analytics into the rows (budget mode only).
    void cmdCheckAnalitExecute();
    // The register's answer: the chosen card (-1: cancelled, 0: none).
    void RegisterCardChosen(int cardId);
    // The layout of the kind (at creation and after every change of the business operation).
    void ApplyKindLayout();
    // The row-control rules of the idle step.
    void UpdateRowControls();
    // "Ввести в эксплуатацию" applied to the current row (ask: "Пересчитать суммы по документу?").
    void ApplyCommissioning(bool ask);
    // Leaving the investment object: the balance of the credit account for it as the offer.
    void FillOffsetFromBalance();
    // "Перенести": the offer into the row's sums and the asset card's initial values.
    void ctSpeedButtonNewNumClick();
    // A coefficient group left: the picked coefficient (or 1 without a group) and the row recomputed.
    void CoefficientGroupLeft(bool main);
    // The rows with an empty cost account that need one (every row on the balance); the first row's number.
    int RowWithoutCostAccount() const;
    // The asset card of the current row: a value of its element of the fixed-asset book.
    cds::Value CardValue(const QString& key) const;
    // Leaving the nomenclature frame: the chosen asset card of the fixed-asset book into the row,
    // with the source-of-finance, earlier-acceptance and account checks. False when refused.
    bool ApplyCardToRow();
    // Leaving the nomenclature frame: the card into the row (ApplyCardToRow) and the asset and its
    // kind into the analytics of the row's accounts that keep them.
    void NomenclatureLeft();
    // Leaving the cost account of the row: a row on the balance without one is reminded of it; an
    // acceptance or movement row of an asset depreciated in tax accounting gets its tax cost account
    // from the cost account by the tax-accounting rules.
    void CostAccountLeft();
    // Leaving "Вид расх.": the tax cost account of such a row from its tax expense kind.
    void ExpenseKindLeft();
    // Leaving the tax cost account of an acceptance row: an asset whose tax cost is included in the
    // expenses takes it as the row's tax account.
    void TaxCostAccountLeft();
    // How the tax-accounting module fills the tax cost account of the current row from an expense
    // kind (TNUchet::SetTaxAccountByExpenseKind by default); tests replace it.
    static std::function<void(int expenseKindId, TDnDataSet* rows)>& ExpenseKindTaxHook();
    // Opens the asset book for choice again after a refusal (the frame's choice; tests replace it).
    std::function<void()> ReopenAssetChoice;
    // The cards left with a negative depreciation by the last fill (for the message list).
    QStringList LastNegativeDepreciation;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    QHash<QCheckBox*, QPair<TDnDataSet*, QString>> FBoxes;
    bool FShowingBoxes = false;
    void BindBox(QCheckBox* box, TDnDataSet* set, const QString& key);
    void ShowBoxes();
    // Reads the current row, applies the rule, writes back what changed and shows it.
    void ApplyRowRule(const std::function<void(TAssetRow&)>& rule);
    bool RowsWritable() const;
    // The focused edit holds typed text not yet written.
    bool HasUnwrittenEdit() const;
    void StampDocumentInRows();
    // Budget accounting: an accepted row without a cost account takes the expenses of the year for
    // the document's source of finance, with the asset's budget code and the КОСГУ article "271".
    void BudgetCostAccountDefault(TAssetRow& row, int budgetCodeId);
    // The focus went to the bottom buttons (a frame left for them does not act).
    bool FocusWentToBottom() const;
    // The tax cost account of the current row follows its cost account or expense kind.
    bool TaxCostAccountFollows() const;
};
