#pragma once
// TJournalDocForm: the list window of a journal of documents. The journal records shown as a grid
// with a state icon per row, narrowed by document kind, legal entity and sector; from here users
// create, open, copy, mark for deletion, post and unpost, print and inspect documents, and in
// choice mode another form picks one document. The payment control and the fixed-asset usage
// list (uPaymentControl), the register of documents (uDocRegister) and the interchange commands
// of "ЖУРНАЛ.ДОКУМЕНТЫ_ИМПОРТА" are commands of this window too.

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QPointer>

class QComboBox;
class QMenu;
class QFileDialog;
class TDnButton;
class TJournalDoc;
class TDocument;
class TDNReport;
#include <functional>

class TJournalDocForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TJournalDocForm(TJournalDoc* journal, const QString& caption, QWidget* parent = nullptr);
    ~TJournalDocForm() override;

    // Makes this window the journal's window (once at the start of the program).
    static void Register();

    // ---- components ----
    QComboBox* ctComboBoxDoc = nullptr;
    TDnButton* ctBitBtnChoose = nullptr;
    TDnButton* ctBitBtngetReportDI = nullptr;
    TDnButton* ctDnButtonReportKind = nullptr;
    TDnButton* ctDnButtonUpload = nullptr;
    TDnButton* ctDnButtonLoad = nullptr;
    TDnButton* ctDnButtonCheckVNO = nullptr;
    QMenu* ctPopupMenu = nullptr;
    QMenu* ctPopupMenuReportKind = nullptr;
    QObject* ctActionManager = nullptr;
    QAction *cmdAddElement = nullptr, *cmdEdit = nullptr, *cmdView = nullptr, *cmdCopy = nullptr, *cmdDelete = nullptr,
            *cmdRefresh = nullptr, *cmdMakeActions = nullptr, *cmdEntries = nullptr, *cmdDocOsn = nullptr,
            *cmdLinkedDoc = nullptr, *cmdPrint = nullptr, *cmdPrintReestr = nullptr, *cmdPrintBuhSpravka = nullptr,
            *cmdFilter = nullptr, *cmdFilterQuick = nullptr, *cmdGetURL = nullptr, *cmdGetUA = nullptr,
            *cmdClearFilter = nullptr, *cmdSorting = nullptr, *cmdColumnsSetup = nullptr, *cmdAbout = nullptr,
            *cmdFind = nullptr, *cmdFindNext = nullptr, *cmdFindCustom = nullptr, *cmdCheckWidthColumn = nullptr,
            *cmdCheckOplata = nullptr, *cmdSetOplata = nullptr, *cmdCheckInDocument = nullptr, *cmdWrite = nullptr,
            *cmdExit = nullptr, *cmdChoose = nullptr, *cmdGetReportDI = nullptr, *cmdReportKind = nullptr,
            *cmdUploadDoc = nullptr, *cmdLoad = nullptr, *cmdCheckVNO = nullptr;

    // ---- state ----
    bool Chosen = false;
    int IconNotPosted = -1, IconPosted = -1, IconDeleted = -1;
    bool KindComboInUse = false;
    bool WriteRight = false;
    QPointer<TJournalDoc> Journal;

    // ---- the list ----
    // The fixed part of the filter: kind, legal entity and sector clauses; rewrites the caption's
    // legal-entity suffix.
    QString BuildFilter();
    // Sets the data set's filter: the command's clause joined to the fixed part.
    void SetListFilter(const QString& clause = QString());
    // The kinds the combo and "Новый документ" offer, as "DESCR_=ID_" lines.
    QStringList KindLines();
    void ctComboBoxDocChange();
    void EditCurrentRow() override;
    void ApplicationEvents1Idle() override;
    // The icon name of a row's state.
    static QString StateIconName(const QString& posted, const QString& deleted);
    // The order keys of a clicked column ("" when nothing happens).
    static QString SortOrderFor(const QString& fieldName);
    void SortByColumn(int index);

    // ---- commands ----
    // Opens a document in its form (1 edit, 2 view, 4 new, 5 copy); false when nothing opened.
    bool OpenDocument(int mode, int kindId, int documentId);
    void ReportDamagedDocument(TDnDataSet* journalRecords);
    void cmdAddElementExecute();
    void cmdEditExecute();
    void cmdCopyExecute();
    void cmdDeleteExecute();
    void cmdRefreshExecute();
    void cmdMakeActionsExecute();
    void cmdEntriesExecute();
    void cmdDocOsnExecute();
    void cmdPrintExecute();
    void cmdPrintReestrExecute();
    void cmdPrintBuhSpravkaExecute();
    void cmdFilterQuickExecute();
    void cmdGetURLExecute();
    void cmdGetUAExecute();
    void cmdClearFilterExecute();
    void cmdChooseExecute();
    void cmdCheckOplataExecute();
    void cmdSetOplataExecute();
    void cmdCheckInDocumentExecute();
    // The fixed-asset usage of the current document (uPaymentControl); see there.
    bool AnalyseAssetUsage(bool warnMode);

    // ---- interchange documents ----
    bool IsInterchangeJournal() const;
    void BuildReportKindMenu();
    void cmdReportKindExecute();
    void cmdGetReportDIExecute(QAction* item = nullptr);
    void RunInterchangeReport(const QString& reportKey, const QString& title);
    void cmdUploadDocExecute();
    void cmdLoadExecute();
    void cmdCheckVNOExecute();

    // The current row's values.
    int CurrentId();
    int CurrentKindId();
    QString CurrentText(const QString& key);

    void ApplyFilter() override;

    // Routes that later subsystems (and tests) take over: running an interchange report with its
    // parameter form, the file choice of "Загрузить", entering a document on the basis of another.
    static std::function<bool(TDNReport&)>& RunReportRoute();
    static std::function<QString(QWidget*)>& OpenFileRoute();
    static std::function<void(TDocument*)>& EnterOnBasisRoute();
    static void EnterDocumentOnBasis(TDocument* document);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The idle step's focus rule: the grid takes the focus back unless an input control (edit,
    // combo box, check box, radio button, button, list) or the bottom panel holds it, or the kind
    // combo is in use.
    void ReturnFocusToGrid();

private:
    void SetUpActions();
    void SetUpButtons();
    void SetUpKindCombo();
    void SetUpInterchange();
    bool DeleteDocumentPhysically(int id, int kindId);
    QString FQuickClause;
    QString FFindText;
};

namespace uJournalDocForm {
// The chooser of a legal entity or sector filter: "all" first, the elements of the console's
// cached book that are not marked deleted, "none" last; the chosen id, or -1 when cancelled.
int ChooseFilterValue(const QString& all, const QString& cachedSet, const QString& none, const QString& caption);
}  // namespace uJournalDocForm
