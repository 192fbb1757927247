#pragma once
// TCustomDocumentForm: the window from which every document form derives. It owns the document it
// edits, lays out the parts every document has (journal record, header, rows, extra tables), binds
// the input frames to them, enables its commands in the idle step, follows the keyboard conventions
// of the program's forms and writes and posts the document.
//
// Writing applies the journal record, header, rows, extra tables and the numerator in one
// transaction under the kind's numbering lock: a refused write leaves the database as it was.

#include "docforms/base/uFormDocumentFactory.h"
#include "shell/mdi/uCustomMDIForm.h"

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <functional>
#include <memory>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAnalitFrame;
class TAnalitDocumentContext;
class TDnDataSet;
class TDnDBGrid;
class TDocument;
class TDocumentHeaderCommands;
class TEnumChoiceFrame;
class TJournalDoc;
class TRefChoiceFrame;
class TAccount;
namespace cds { class Field; }

class TCustomDocumentForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    explicit TCustomDocumentForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TCustomDocumentForm() override;

    // ---- state ----
    TDocument* Document = nullptr;
    QPointer<TJournalDoc> ListLink;
    QString ListName;
    QString FormKey;
    bool Modified = false;
    bool IsEntriesForm = false;
    int GridPageIndex = 1, RowPageIndex = 2;

    // ---- layout ----
    QTabWidget* ctPageControl = nullptr;
    QWidget* ctTabSheetHeader = nullptr;
    QWidget* ctTabSheetGrid = nullptr;
    QWidget* ctTabSheetGridElement = nullptr;
    QWidget* ctTabSheetInfo = nullptr;
    QWidget* ctPanelHeader = nullptr;
    QWidget* ctPanelAccount = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameURL = nullptr;
    QLineEdit* ctDBEditDocNum = nullptr;
    QLineEdit* ctDBEditDocDate = nullptr;
    QLineEdit* ctDBEditDocSum = nullptr;
    QLineEdit* ctDBEditDocDescr = nullptr;  // the header's description
    QLineEdit* ctDBEditDocDescrInJournal = nullptr;
    QLineEdit* ctDBEditJInfo = nullptr;
    TAnalitFrame* ctAnalitFrameBS = nullptr;
    TAnalitFrame* ctAnalitFrameKS = nullptr;
    TAnalitFrame* ctAnalitFrameEltBS = nullptr;
    TAnalitFrame* ctAnalitFrameEltKS = nullptr;
    TDnDBGrid* ctDBGrid = nullptr;
    QPushButton* ctBitBtnOK = nullptr;
    QPushButton* ctBitBtnPost = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;
    QLabel* ctLabelActiveControlNotVisible = nullptr;
    QObject* ActionList1 = nullptr;

    // ---- commands ----
    QAction* cmdCustomElementExit = nullptr;
    QAction* cmdCustomElementWrite = nullptr;
    QAction* cmdCustomRefresh = nullptr;
    QAction* cmdCustomAddElement = nullptr;
    QAction* cmdCustomDelete = nullptr;
    QAction* cmdCustomDefNpp = nullptr;
    QAction* cmdCustomMakeActions = nullptr;
    QAction* cmdCustomCheckSumInDocument = nullptr;
    // Printing, the document's entries, caption, description and legal entity commands.
    TDocumentHeaderCommands* HeaderCommands = nullptr;
    QAction* cmdCustomEdit = nullptr;
    QAction* cmdCustomCopy = nullptr;

    // ---- virtual operations ----
    // The form's own checks, then the write. True when the document was written.
    virtual bool cmdWriteExecute();
    virtual void RecalcDocumentTotals(bool fromVatChange);
    // Brings the journal record in line with the form; true when it changed it.
    virtual bool SyncJournalRecord() { return false; }

    // ---- handlers ----
    bool cmdCustomElementWriteExecute();
    bool cmdCustomMakeActionsExecute();
    void cmdCustomElementExitExecute();
    void cmdCustomRefreshExecute();
    void cmdCustomAddElementExecute();
    void cmdCustomDeleteExecute();
    void cmdCustomDefNppExecute();
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;

    // ---- business operation, accounts and the table part ----
    TEnumChoiceFrame* ctEnumChoiceFrameHOper = nullptr;
    TAnalitFrame* ctAnalitFrameDS = nullptr;
    TAnalitFrame* ctAnalitFrameNS = nullptr;
    TAnalitFrame* ctAnalitFrameEltDS = nullptr;
    TAnalitFrame* ctAnalitFrameEltNS = nullptr;
    // The operation computes the VAT (it is not typed); always on a read-only document.
    bool VATByOperation = false;
    // The journal record's business operation changed (force: apply it even when it is the same).
    virtual void HOperChanged(bool force);
    // Shows the account frames the operation asks for and sets the document's side checks.
    virtual void SetupAnalitFrames(bool isRow);
    // Limits the account choice of the side frames and proposes the operation's accounts and
    // analytics for the header or the current row.
    void ApplyHOperAccounts(bool setupOnly, bool replace, bool isRow, bool fromSubOperation, bool filterOnly,
                            bool skipSidesWithAccount);
    // Keeps a reference field of the document ("_IDKAG_", "_IDDOG_", "_IDLS_" ...) in agreement with
    // the analytics of the shown account frames; in check mode only says whether they agree.
    bool SyncAnalyticsWithField(const QString& fieldKey, bool isRow, const QString& nomKind = QString(),
                                bool onlyEmptyBS = false, bool checkOnly = false, bool stopAtFirst = false,
                                int value = -1, bool bsOnly = false);
    // The row debit account frame made editable or not, its analytics following; when it becomes
    // editable for any account (a service or work of its own account), the frame's account restriction
    // is kept aside in `savedFilter` and lifted, and applied again when it becomes read-only. True
    // when the state changed.
    bool SetRowDebitAccountEditable(bool editable, bool anyAccount, int& savedFilter);
    // Budget mode: the empty tax and kind-of-payment analytics (levels 3 and 4) of the header's invoice
    // account `IDACCXS_` take the legal entity's first tax whose code holds "НДС" and the first kind of
    // payment whose code holds "01", where the account keeps those books; `invoiceFrame` shows them.
    void FillInvoiceTaxAnalytics(TAnalitFrame* invoiceFrame);
    // The invoice account's frame (page "СФ") bound to the header's `IDACCXS_` and its analytics
    // (labels "Ан.1" to "Ан.5"); hidden when the header has no such column.
    void BindInvoiceAccountFrame(TAnalitFrame* frame);
    // The shown frame of the side has an analytic of the settlement accounts ("_IDLS_") or of the
    // counterparties ("_IDKAG_").
    bool SideHasAnalyticFor(const QString& fieldKey, const QString& side, bool isRow);
    // The counterparty, contract and settlement account of the document agree with the account
    // frames; otherwise says which does not, and false.
    bool AgreesWithAccountPanels();
    // The journal record's counterparty name, counterparty, contract and counterparty's account from
    // the credit frame (else the debit frame, else the defaults), and the warehouse of the header;
    // true when something changed.
    bool UpdateJournalCounterparty(const QString& name = QString(), int defaultKag = 0, int defaultDog = 0,
                                   int defaultAcc = 0);
    // The frame of a side ("BS", "KS", "DS", "NS", "XS") of the header or of the row page; none.
    TAnalitFrame* SideFrame(const QString& side, bool isRow) const;
    // A value of the document's business operation (an empty value without one).
    cds::Value OperationValue(const QString& key);
    void RecalcVAT(bool isRow, bool force);
    void RecalcCurrencySums();
    void TakeCurrencyRate();
    // Asks "Очистить табличную часть?"; Yes empties the rows (and extra tables) in memory: they
    // leave the database when the document is written. False for Cancel.
    bool AskClearTableParts(bool keepExtraTables);
    // The start of a form's "Заполнить": the document is written first when it holds what is not
    // written (a refused write ends here), then "Сформировать табличную часть документа?" is asked
    // and, on Yes, AskClearTableParts(keepExtraTables); the focus comes back where it was. True
    // when the fill goes on.
    bool AskFillTableParts(bool keepExtraTables = false);
    void cmdCustomEditExecute();
    void cmdCustomCopyExecute();
    // "Ввести на основании" and the filling of a form just entered on the basis of another.
    QAction* cmdCustomDocOsn = nullptr;
    void cmdCustomDocOsnExecute();
    Q_INVOKABLE void FillFromBasisMessage();
    // The form's keys (Alt+F1..Alt+F5 to the pages, keypad "+" into the grid's editor); true when handled.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    // ---- header panels: legal entity, sector and accounting kind; sums, currency and VAT ----
    QWidget* ctPanelUrl = nullptr;
    QWidget* ctPanelUA = nullptr;
    QWidget* ctPanelVidUch = nullptr;
    QWidget* ctPanelNumDoc = nullptr;
    QWidget* ctPanelDocSum = nullptr;
    QWidget* ctPanelCur = nullptr;
    QWidget* ctPanelDocNalog = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameUA = nullptr;
    QComboBox* ctDBComboBoxVidUch = nullptr;
    QLineEdit* ctDBEditDocTime = nullptr;
    QLineEdit* ctDBEditDocCol = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameCur = nullptr;
    QLineEdit* ctDBEditCurCurs = nullptr;
    QLineEdit* ctDBEditDocNDS = nullptr;
    QCheckBox* ctDBCheckBoxDocNDS = nullptr;
    QCheckBox* ctDBCheckBoxDocNDSVtc = nullptr;
    QLineEdit* ctDBEditDocNDSSt = nullptr;
    QLineEdit* ctDBEditDocSumRur = nullptr;
    QLineEdit* ctDBEditDocNDSRur = nullptr;
    // The accounting-kind panel follows the legal entity: shown for one under the simplified tax
    // system; a change of its visibility sets up the account frames again.
    void ctRefChoiceFrameURLctDBEditChange();
    // The accounting kinds of the simplified tax system, as the accounting-kind combos offer them
    // (the empty kind first).
    static const QStringList& VidUchItems();
    // The header's sum, VAT and quantity are typed only while the rows are empty.
    void RefreshHeaderTotalsEditable();
    void ctDBEditDocSumExit();
    void ctDBEditDocNDSExit();
    void ctEnumChoiceFrameCurctDBComboBoxExit();
    void ctDBEditCurCursExit();
    void ctDBCheckBoxDocNDSExit();
    void ctDBEditDocNDSStExit();

    // ---- the grid's own handlers ----
    // Orders the rows by the clicked column and marks its title with brackets.
    void ctDBGridTitleClick(int column);
    // Tab in the last column leaves the grid for the first button; Down ends the cell's editing.
    bool ctDBGridKeyDown(int key);
    // Outside grid-edit mode the grid takes no typing while the rows are at their end.
    void ctGridDataSourceDataChange();

    // ---- sub-operation, the tax side and the analytics context ----
    // Shared analytics context of the account frames: the last debit or credit frame left.
    TAccount* AnalitAccount = nullptr;
    // The sub-operation of the current row changed (force: apply its filters even when the same).
    virtual void POperChanged(bool force);
    // The accounts of a data set (the rows of a document imported) pass the account filters of
    // the form's frames; unless silent a failure says so.
    bool CheckAccountsAllowed(bool isRow, const QString& columnSide, const QString& frameSide, TDnDataSet* dataSet,
                              bool silent);
    void ctAnalitFrameBSEnter(TAnalitFrame* frame);
    void ctAnalitFrameBSExit(TAnalitFrame* frame);
    // The tax-accounting side of the header (isRow false) or of the current row filled from the
    // accounting sides the operation names.
    void ctAnalitFrameNSEnter(bool isRow);
    // How the tax-accounting module fills a side (TNUchet::SetTaxAccount by default); tests replace it.
    static std::function<void(const QString& ruleKind, const QString& sourceSide, const QDate& date, int legalEntityId,
                              TDnDataSet* target, const QString& targetSide)>&
    TaxAccountHook();

    // ---- advance invoices of cash orders and bank statements ----
    // Makes (or opens) the advance invoice received or issued for the analytics of the credit frame.
    void MakeAdvanceInvoice(bool received);
    // An advance invoice of the kind entered on the basis of this document: offered to open; true when found.
    bool FindAdvanceInvoice(const QString& number, const QString& targetKind, const QDate& date);
    // The new invoice's form takes the number, date and contract handed over by the source's form.
    Q_INVOKABLE void AdvanceInvoiceDataMessage();

    // ---- the row page, row navigation and the grid's marker ----
    bool RowPageActive = false;   // the row page (or a form's "ctTabSheetDopGridElement") is shown
    bool RowPageFresh = true;     // the row page was entered and its row not settled yet
    int MarkerImageIndex = -1;    // the icon "ENUMERATOR" of the grid's marker column
    QAction* cmdCustomPrior = nullptr;
    QAction* cmdCustomNext = nullptr;
    // The previous / next row (Page Up / Page Down on the row page): the rows posted first.
    virtual void cmdCustomPriorExecute();
    virtual void cmdCustomNextExecute();
    // Entering the row page: it takes input only while there is a row to show.
    virtual void ctTabSheetGridElementEnter();
    // Idle step on the row page: the current stored row is put through an edit once, so that its
    // frames and filters follow it.
    void SettleRowOnRowPage();
    // A click into the grid of the table page while the grid has no focus.
    void ctDBGridCellClick();
    // The key hooks of the form's edits: a typed key marks the form changed and formats the
    // number being typed; the date separator and the decimal comma are taken care of.
    void EditKeyUp(QLineEdit* edit);
    bool EditKeyPress(QLineEdit* edit, QKeyEvent* key);

    // ---- source of financing (budget mode) and the information page ----
    QWidget* ctPanelIFin = nullptr;
    QComboBox* ctDBComboBoxIFin = nullptr;
    bool HOperForcePending = false;  // the operation is applied again at the next idle step
    void ctDBComboBoxIFinChange();
    QLineEdit* ctDBEditInputDate = nullptr;
    QLineEdit* ctDBEditInputTime = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameUser = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDocType = nullptr;

    // The list that opened the form (the journal of documents), or none.
    void SetListLink(TJournalDoc* list);
    // True when a data set of the document or the form itself holds what is not written.
    bool HasUnwrittenChanges() const;
    bool HeaderReadOnly() const;
    // The rows cannot be changed: no rows, a read-only row set or a read-only header.
    bool RowsReadOnly() const;
    // A row's sums that a calculation gives: each column with its value before and after.
    using TSumChanges = QList<std::pair<const char*, std::pair<double, double>>>;
    // Writes into the current record of `set` the columns whose value, rounded by `round`, changes;
    // the set goes into edit once, and true tells that it did. Columns the set lacks are left out.
    static bool EditChangedSums(TDnDataSet* set, const TSumChanges& changes, double (*round)(const char*, double));
    // Runs `eachRow` on every row of the document, the rows' controls still until the end and the
    // current row brought back; `*walking` is true meanwhile (the row handlers' "all rows" mode).
    void WalkRows(const std::function<void()>& eachRow, bool* walking = nullptr);
    // Commits the typed text of the focused edit; false (with the message at the field) when it does
    // not read as the column's value.
    bool CommitEdits();
    // Shows the journal record's values in the edits.
    void ShowValues();

    // Called first by a form's destructor (the base's and any form's that handles its edits' leaving):
    // the focused control of the form leaves it without a signal, so that no edit writes into the
    // rows or reads the document of a form that is going.
    static void ReleaseFocus(QWidget* form);
    bool IsDestroying() const { return FDestroying; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Binds an edit to a column of a data set (text shown, typed text checked and written).
    void BindEdit(QLineEdit* edit, TDnDataSet* set, const QString& key);
    // The grid's column without a field shows, on the user's form colour, the icon that iconOfRow
    // names for each grid row (none for an empty name).
    void ShowRowIcons(std::function<QString(int row)> iconOfRow);

private:
    struct TBinding
    {
        QLineEdit* Edit;
        TDnDataSet* Set;
        QString Key;
    };
    QList<TBinding> FBindings;
    bool CommitEdit(const TBinding& b);
    // Shows the values of the current record in the edits bound to `only` (every edit for null);
    // an edit holding typed text keeps it.
    void ShowBoundValues(const TDnDataSet* only);
    bool FPosting = false;
    bool FCreated = false;
    bool FDestroying = false;
    bool FVidUchFollowsEntity = false;
    int FRowPOperId = 0;
    std::unique_ptr<TAnalitDocumentContext> FAnalitContext;
    void SetupHeaderPanelsByOptions();
    bool GridEditingAllowed() const;
    bool HandleGridCellKey(int key, Qt::KeyboardModifiers modifiers);
    TAnalitFrame* FirstContextFrame() const;
    void FocusMoved(QWidget* old, QWidget* now);
    int FSortedColumn = -1;
    QHash<QCheckBox*, QString> FChecks;
    void BuildHeaderPanels(QWidget* parent, QFormLayout* form);
    void BindCheck(QCheckBox* box, TDnDataSet* set, const QString& key);
    void EditExited(QLineEdit* edit);
    int FOperationId = -1;
    QHash<QString, cds::Value> FOperation;
    const cds::Field* BoundField(QLineEdit* edit) const;
    void MoveRow(bool next);
    bool FGridFocusedAtPress = true;
    void BuildLayout();
    // The window of the list the form was opened from (none in manual-entry mode).
    TCustomMDIForm* ListWindow() const;
    void UpdateListRow();
};

// Registers a form class with the document form factory for every key of that class.
template <typename Form>
void RegisterDocumentFormClass(const QString& className)
{
    FormDocumentFactory().Register(className, [](const TDocFormParams& params) -> QWidget* {
        auto* form = new Form(params);
        form->ShowInMainWindow();
        return form;
    });
}
