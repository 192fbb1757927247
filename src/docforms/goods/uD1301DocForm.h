#pragma once
// TD1301DocForm: the goods document form. One form for the receipts and disposals of goods,
// materials and fixed assets and for the bills received and issued for them; the document kind
// decides its pages, panels and commands. Rows are recalculated by RecalcGoodsRow whenever the
// user leaves a quantity, price or sum (the row at once, the header's totals after it), chooses
// an item or changes a document-wide setting (VAT on or off, VAT included, VAT into the stock
// price, discount, price type: every row, after one question).

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"
#include "docforms/goods/uGoodsRowCalc.h"
#include "engine/settlements/uRegisterKAG.h"

#include <QHash>
#include <memory>

class QCheckBox;
class TDnDBGrid;
class TRegisterKAG;
class QGroupBox;
class QRadioButton;
class QToolButton;

// What the kind key says of a goods document.
struct TGoodsKind
{
    bool Known = false;
    bool Goods = false, Materials = false, FixedAssets = false, Bill = false, Receipt = false;
    bool HasNoVatFlag = false;  // the rows carry ISNONDS_
    QString Category;           // "Товары", "Материалы", "ОС"
    QString BasisKind;          // the kind offered by the basis-document frame ("…=0")
    QString ItemBook;           // the reference book of the rows' items
};

class TD1301DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1301DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1301DocForm() override;

    static TGoodsKind KindOf(const QString& kindKey);
    // The kinds of the form, in the order of the factory's names.
    static const QStringList& Kinds();
    // The columns the form binds, by table (for the dictionary check).
    static QList<QPair<QString, QStringList>> FieldKeys(const QString& kindKey);

    std::unique_ptr<TDocFormCommands> Commands;
    TGoodsKind Kind;
    bool IsGoods = false, IsMaterials = false, IsFixedAssets = false, IsBill = false, IsReceipt = false;
    bool HasNoVatFlag = false;
    bool TradeMarkup = false;
    bool CheckAtEnter = false;
    int PriceTypeAtEnter = 0;
    double MarginAtEnter = 0;
    TGoodsRow RowAtEnter;
    int NomAtEnter = 0;
    int SavedAccountFilter = -1;  // the row debit frame's restriction while a service's account is typed
    QString IFinAtEnter;

    // ---- page "Заголовок" ----
    QCheckBox* ctDBCheckBoxIsNDSSeb = nullptr;
    QWidget* ctPanelLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QWidget* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QWidget* ctPanelSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;
    QWidget* ctPanelDog = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDog = nullptr;
    QToolButton* ctSpeedButtonInsDog = nullptr;
    QCheckBox* ctDBCheckBoxIsDogSF = nullptr;
    QWidget* ctPanelCategory = nullptr;
    QWidget* ctPanelTypePrice = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameTypePrice = nullptr;
    QWidget* ctPanelMargin = nullptr;
    QLineEdit* ctDBEditMargin = nullptr;
    QWidget* ctPanelNaSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNaSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNaMOL = nullptr;
    QWidget* ctPanelComission = nullptr;
    QCheckBox* ctDBCheckBoxIsComission = nullptr;

    // ---- page "Элемент" ----
    QLineEdit* ctDBEditNpp = nullptr;
    QCheckBox* ctDBCheckBoxFromReference = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    QWidget* ctPanelNomForPrint = nullptr;
    QGroupBox* ctGroupBoxDescr = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;  // the row's budget code (budget mode)
    QLineEdit* ctDBEditNNomName = nullptr;
    QLineEdit* ctDBEditGroupName = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNomAccount = nullptr;
    QWidget* ctPanelSeb = nullptr;
    QLineEdit* ctDBEditEltSebEd = nullptr;
    QLineEdit* ctDBEditEltSeb = nullptr;
    QWidget* ctPanelPost = nullptr;
    // The employee who receives the item ("Кому выдано:", "Сотрудник:"), disposals only.
    QWidget* ctPanelSotr = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSotr = nullptr;
    QLineEdit* ctDBEditPostNum = nullptr;
    QLineEdit* ctDBEditPostDate = nullptr;
    QWidget* ctPanelNUSeb = nullptr;
    QLineEdit* ctDBEditEltNUSebEd = nullptr;
    QLineEdit* ctDBEditEltNUSeb = nullptr;
    QWidget* ctPanelPRVR = nullptr;
    QLineEdit* ctDBEditEltSumPR = nullptr;
    QLineEdit* ctDBEditEltSumVR = nullptr;
    QWidget* ctPanelBox = nullptr;
    QLineEdit* ctDBEditBox = nullptr;
    QLineEdit* ctDBEditCol = nullptr;
    QWidget* ctPanelNetto = nullptr;
    QLineEdit* ctDBEditNetto = nullptr;
    // Price group with discount (disposals) and without (receipts): the same columns.
    QGroupBox* ctGroupBoxPrice = nullptr;
    QGroupBox* ctGroupBoxPrihod = nullptr;
    QHash<QString, QLineEdit*> PriceEdits;   // column -> edit of ctGroupBoxPrice
    QHash<QString, QLineEdit*> PrihodEdits;  // column -> edit of ctGroupBoxPrihod
    QCheckBox* ctDBCheckBoxNoNds = nullptr;
    QCheckBox* ctDBCheckBoxNoNdsPrihod = nullptr;
    QGroupBox* ctGroupBoxExp = nullptr;
    QGroupBox* ctGroupBoxIsOutExp = nullptr;
    QGroupBox* ctGroupBoxGTD = nullptr;
    QGroupBox* ctGroupBoxTN = nullptr;
    QLineEdit* ctDBEditSumTnPercent = nullptr;
    QLineEdit* ctDBEditSumTn = nullptr;

    // ---- pages "СФ", "Комиссия", "Информация" ----
    QWidget* ctTabSheetSF = nullptr;
    QWidget* ctTabSheetComission = nullptr;
    QLineEdit* ctDBEditSFNum = nullptr;
    QLineEdit* ctDBEditSFDate = nullptr;
    QToolButton* ctSpeedButtonNewSFNum = nullptr;
    QToolButton* ctSpeedButtonMaxSFNum = nullptr;
    QToolButton* ctSpeedButtonNewSFNumNakl = nullptr;
    QWidget* ctPanelPrihod = nullptr;
    QWidget* ctPanelRashod = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameGRO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameGRP = nullptr;
    QList<TRefChoiceFrame*> ctRefChoiceFramesCommission;  // "Председатель:" and four "Чл.комиссии:"
    // The advances to offset (the first extra table) and the mark of the offset made.
    QGroupBox* ctGroupBoxZAvans = nullptr;
    TDnDBGrid* ctDBGridOther = nullptr;
    QCheckBox* ctDBCheckBoxIsZAvans = nullptr;
    // The register of settlements "Расчеты" opened; its window owns it.
    TRegisterLink<TRegisterKAG> SettlementsRegister;

    // ---- commands outside the table ----
    QAction* cmdInsertDog = nullptr;
    QAction* cmdNewSFDog = nullptr;
    QAction* cmdMaxSFDog = nullptr;

    // ---- virtual operations ----
    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void HOperChanged(bool force) override;
    void ApplicationEvents1Idle() override;

    // ---- row calculation ----
    void SnapshotRow();
    // Recalculates the current row; true when the row changed.
    bool RecalcRow(const TGoodsRowOptions& options);
    void RecalcAllRows(bool discountChanged, bool vatModeChanged, bool priceFromPriceType);
    // The row as the calculation sees it, and its surroundings.
    TGoodsRow CurrentRow();
    TGoodsRowContext RowContext();
    // A document-wide VAT check box was clicked (ISNDS_, ISVTCNDS_ or ISNDSSEB_).
    void VatCheckChanged(QCheckBox* box);
    void ctDBEditMarginExit();
    void PriceTypeExit();
    // The source of finance was chosen: "БТ" switches the document's VAT off (not for fixed-asset
    // disposals) and every row is recalculated.
    void ctDBComboBoxIFinExit();

    // ---- item, rows and header ----
    void cmdAddElementExecute();
    // The chosen item's code, name, kind, group, unit, stock account, price and rate into the row.
    void ctRefChoiceFrameNomExit();
    void ApplyNomenclatureToRow();
    // A fixed-asset receipt row on the equipment account without a quantity takes the account's
    // balance (quantity, amount and average price) from the bookkeeping totals.
    void FillFromEquipmentBalance();
    // The row's stock account against the row debit account; false when it does not fit.
    bool CheckRowAccount();
    // "Синхронизация": the header's account and analytics of the debit side (and "DS_" when shown)
    // into the rows that disagree with them, keeping the item's, its kind's and the budget code's
    // analytics; rows of services and works are left alone.
    void cmdCheckAnalitExecute();
    void ctRefChoiceFrameKAGExit();
    void ctRefChoiceFrameDogExit();
    // The row's budget code: an empty one takes the header's first debit analytic on entering; the
    // row frames' budget-code analytics take it on leaving.
    void ctRefChoiceFrameKBKEnter();
    void ctRefChoiceFrameKBKExit();
    void SetupCounterpartyPanels();
    void UpdateCommandStates();
    // The employee panel: a materials disposal in budget mode shows it when the operation issues to
    // an employee, a goods disposal when the general option "_ISSOPR_" is "1".
    void SetupRecipientPanel();
    // The row's budget code and debit account editable as the kind, the item and the mode allow.
    void UpdateRowAccountEditing();
    // The form's own check boxes shown from their columns.
    void ShowOwnChecks();

    // ---- invoice ----
    void cmdNewSFDogExecute(QObject* sender);
    void cmdMaxSFDogExecute();
    void cmdReplaceSFNumExecute();
    void cmdInsertDogExecute();
    // The last invoice of the user's journal period for the legal entity and direction; false when none.
    bool LastInvoice(QString& number, QDate& date);
    // The warehouse standing for the header's counterparty and its person for the contract, found
    // or made (the ones made are listed); false when one could not be made.
    bool MovementParty(int& warehouse, int& person, QList<std::pair<QString, int>>& made);
    // Takes back what MovementParty made.
    void DropMade(QList<std::pair<QString, int>>& made);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QHash<QCheckBox*, std::pair<TDnDataSet*, QString>> FChecksOwn;
    QList<QLineEdit*> FRowCalcEdits;
    bool FRecalculating = false;
    bool FAllRows = false;  // RecalcAllRows walks the rows
    void BuildHeader();
    void BuildRowPage();
    void BuildInvoicePages();
    void BuildCommands();
    void LayOutByKind();
    void BindOwnCheck(QCheckBox* box, TDnDataSet* set, const QString& key);
    void BindRowCalcEdit(QLineEdit* edit, const QString& key);
    bool ValueInColumnRange(QLineEdit* edit, TDnDataSet* set, const QString& key);
    void WriteRow(const TGoodsRow& r, bool main);
    cds::Value ItemValue(const QString& key);
    QString JournalText(const QString& key);
    QString HeaderText(const QString& key);
    bool OperationFlag(const char* key);
};
