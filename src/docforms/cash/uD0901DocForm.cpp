/*
 * Edits an advance report: a header with opening, turnover and closing balances, and rows whose
 * type decides how each is shown and counted. A row's type is taken from its sub-operation in
 * POperChanged, and RowType turns it into labels, visible panels, enabled edits and a grid icon.
 * RecalcDocumentTotals walks the rows and gathers opening, paid-back and paid-out sums into
 * members, from which UpdateAdvanceBalances writes the header's texts and derives the closing
 * balance. Rows can also be filled from a basis document or, for the opening balance, from the
 * bookkeeping totals. Walks over the rows keep the current record with a bookmark and hold the
 * controls still meanwhile.
 */
#include "docforms/cash/uD0901DocForm.h"

#include "docforms/cash/uCashFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uImages.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace CashFormKit;

namespace {

// The header keeps its balances as texts.
double Money(const cds::Value& v)
{
    // An empty or unreadable text counts as 0, so a header that was never calculated can still
    // enter the balance formula.
    return Text(v).toDouble();
}

// Balances are stored with two decimals, so 12.5 becomes "12.50". A value that is already there is
// not written again, but an empty text is replaced even by zero, which would otherwise compare as
// equal and leave the field blank.
void WriteMoney(TDnDataSet* header, const QString& key, double value)
{
    const double rounded = RoundByFactor(100, value);
    if (Text(header->GetFieldValue(key)).isEmpty() || Money(header->GetFieldValue(key)) != rounded)
        WriteValue(header, key, cds::Value(QString::number(rounded, 'f', 2)));
}

}  // namespace

// The single place that says how a row type looks and behaves; ApplyRowTypeLayout and RowIconAt
// both ask it. An empty type counts as "0", and a type outside "0" to "5" gets the last return, so
// there is always a usable answer. Types "1" and "5" differ in the last flag alone.
TD0901DocForm::TRowType TD0901DocForm::RowType(const QString& typeOper)
{
    const QString t = typeOper.trimmed().isEmpty() ? QStringLiteral("0") : typeOper.trimmed();
    const QString entries = QStringLiteral("ENTRIES"), byHand = QStringLiteral("ENTRIESBYHAND");
    const QString comment = QStringLiteral("Комментарий:"), whom = QStringLiteral("Кому, за что:");
    const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    if (t == QStringLiteral("4"))
        return {entries, comment, one, zero, false, false, true};
    if (t == QStringLiteral("0"))
        return {entries, QStringLiteral("Получено от кого:"), one, zero, false, true, true};
    if (t == QStringLiteral("1"))
        return {byHand, whom, zero, one, true, false, true};
    if (t == QStringLiteral("5"))
        return {byHand, whom, zero, one, true, false, false};
    if (t == QStringLiteral("2"))
        return {byHand, comment, zero, one, false, true, true};
    if (t == QStringLiteral("3"))
        return {entries, comment, one, zero, false, true, true};
    return {entries, comment, zero, one, false, false, true};
}

// The position in this list is also the id of the radio button, and it differs from the type code:
// position 0 is type "4", position 1 is type "0". Code that needs the type must go through the
// second member of the pair.
const QList<QPair<QString, QString>>& TD0901DocForm::TypeItems()
{
    static const QList<QPair<QString, QString>> items = {
        {QStringLiteral("Остаток на начало"), QStringLiteral("4")}, {QStringLiteral("Получено"), QStringLiteral("0")},
        {QStringLiteral("Израсходовано"), QStringLiteral("1")},     {QStringLiteral("Израсходовано, услуги"), QStringLiteral("5")},
        {QStringLiteral("Внесено"), QStringLiteral("2")},           {QStringLiteral("Выдано"), QStringLiteral("3")}};
    return items;
}

// The opening balance is netted first, then turnover is applied, and a positive result is a
// remainder while a negative one is an overspend. With 0 at the start, 5000 received and 5600
// spent, x is -600, so EndDebet is 0 and EndCredit is 600. If 600 was then paid out, Owed is -600
// + 600 = 0.
TD0901DocForm::TBalances TD0901DocForm::Balances(double startDebet, double startCredit, double received, double spent,
                                                 double paidBack, double paidOut)
{
    // Rounding before the sign test keeps a tiny floating-point remainder from showing up as a
    // balance on one side.
    const double x = RoundByFactor(100, startDebet - startCredit + received - spent);
    TBalances b;
    b.EndDebet = x >= 0 ? x : 0;
    b.EndCredit = x < 0 ? -x : 0;
    b.Owed = RoundByFactor(100, x - paidBack + paidOut);
    return b;
}

// Builds the header first, then the row page, then the commands, and lays the row out last,
// because ApplyRowTypeLayout touches widgets from all of those steps. Binding is done only where
// the document has a header or rows, so the widgets exist even without data.
TD0901DocForm::TD0901DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();

    // The sums and VAT are the rows'; outside budget mode only the debit frame of the header shows.
    for (QWidget* w : {ctPanelDocSum, ctPanelDocNalog, static_cast<QWidget*>(ctDBEditDocSumRur), static_cast<QWidget*>(ctDBEditDocNDSRur)})
        if (w)
            w->hide();
    ctPanelAccount->setVisible(!budget);
    for (TAnalitFrame* f : {ctAnalitFrameKS, ctAnalitFrameDS, ctAnalitFrameNS})
        f->hide();
    ctAnalitFrameBS->setVisible(!budget);

    ctRefChoiceFrameLK = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLK", QStringLiteral("Подотч.лицо:"), header,
                                     QStringLiteral("IDKAG_"));
    ctDBEditNazn = AddEdit(ctPanelHeader, form, "ctDBEditNazn", QStringLiteral("Назначение аванса:"));
    ctDBEditPrilDocCol = AddEdit(ctPanelHeader, form, "ctDBEditPrilDocCol", QStringLiteral("Приложение"));
    ctDBEditPrilDocList = AddEdit(ctPanelHeader, form, "ctDBEditPrilDocList", QStringLiteral("документов на"));
    auto* sums = new QWidget(ctPanelHeader);
    auto* grid = new QGridLayout(sums);
    grid->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    // Makes one titled box with its edits and places it in the next grid column. The edits are
    // returned through pointers to the form's members and are closed to typing, since their values
    // are calculated.
    auto group = [&](const char* name, const QString& caption, const QList<std::tuple<QLineEdit**, const char*, QString>>& edits) {
        auto* box = new QGroupBox(caption, sums);
        box->setObjectName(QString::fromLatin1(name));
        auto* boxForm = new QFormLayout(box);
        for (const auto& [edit, editName, label] : edits) {
            *edit = AddEdit(box, boxForm, editName, label);
            (*edit)->setEnabled(false);
            (*edit)->setReadOnly(true);
        }
        grid->addWidget(box, 0, column++);
    };
    group("ctGroupBoxBSaldo", QStringLiteral("На начало "),
          {{&ctDBEditBSaldoDebet, "ctDBEditBSaldoDebet", QStringLiteral("Остаток:")},
           {&ctDBEditBSaldoCredit, "ctDBEditBSaldoCredit", QStringLiteral("Перерасход:")}});
    group("ctGroupBoxOborot", QStringLiteral("По документу "),
          {{&ctDBEditOborotDebet, "ctDBEditOborotDebet", QStringLiteral("Получено:")},
           {&ctDBEditOborotCredit, "ctDBEditOborotCredit", QStringLiteral("Израсх.(уч.):")}});
    group("ctGroupBoxESaldo", QStringLiteral("На конец "),
          {{&ctDBEditESaldoDebet, "ctDBEditESaldoDebet", QStringLiteral("Остаток:")},
           {&ctDBEditESaldoCredit, "ctDBEditESaldoCredit", QStringLiteral("Перерасход:")}});
    group("ctGroupBoxItog", QStringLiteral(" Расчеты "),
          {{&ctDBEditItog1, "ctDBEditItog1", QStringLiteral("Внесено:")},
           {&ctDBEditItog2, "ctDBEditItog2", QStringLiteral("Выдано:")},
           {&ctDBEditItog3, "ctDBEditItog3", QStringLiteral("Итого:")}});
    if (form)
        form->addRow(sums);
    ctDBCheckBoxIsChkIFin = new QCheckBox(QStringLiteral("Без учета источника финансирования"), ctPanelHeader);
    ctDBCheckBoxIsChkIFin->setObjectName(QStringLiteral("ctDBCheckBoxIsChkIFin"));
    ctDBCheckBoxIsChkIFin->setVisible(budget);
    if (form)
        form->addRow(ctDBCheckBoxIsChkIFin);
    auto* previous = new QWidget(ctPanelHeader);
    auto* previousLayout = new QHBoxLayout(previous);
    previousLayout->setContentsMargins(0, 0, 0, 0);
    ctSpeedButtonOstPrAvans = new QToolButton(previous);
    ctSpeedButtonOstPrAvans->setObjectName(QStringLiteral("ctSpeedButtonOstPrAvans"));
    ctSpeedButtonOstPrAvans->setText(QStringLiteral("Остаток пред.аванса"));
    ctSpeedButtonOstPrAvans->setToolTip(QStringLiteral("Остаток пред.аванса"));
    // The button follows the header's state when the form is built; cmdOstPrAvansExecute checks
    // again before it changes anything.
    ctSpeedButtonOstPrAvans->setEnabled(!HeaderReadOnly());
    previousLayout->addWidget(ctSpeedButtonOstPrAvans);
    previousLayout->addWidget(new QLabel(QStringLiteral("на дату:"), previous));
    ctInitDateFrameOstDate = new QLineEdit(previous);
    ctInitDateFrameOstDate->setObjectName(QStringLiteral("ctInitDateFrameOstDate"));
    previousLayout->addWidget(ctInitDateFrameOstDate);
    if (form)
        form->addRow(previous);
    connect(ctSpeedButtonOstPrAvans, &QToolButton::clicked, this, [this] { cmdOstPrAvansExecute(); });
    if (header) {
        // The calculated edits are bound like the typed ones, so ShowValues is enough to show what
        // UpdateAdvanceBalances has written.
        for (auto [edit, key] : {std::pair{ctDBEditNazn, "_NAZN_"}, std::pair{ctDBEditPrilDocCol, "_PRILDOC1_"},
                                 std::pair{ctDBEditPrilDocList, "_PRILDOC2_"}, std::pair{ctDBEditBSaldoDebet, "_BSDEBET_"},
                                 std::pair{ctDBEditBSaldoCredit, "_BSCREDIT_"}, std::pair{ctDBEditOborotDebet, "_DTSUM_"},
                                 std::pair{ctDBEditOborotCredit, "_CTSUM_"}, std::pair{ctDBEditESaldoDebet, "_ESDEBET_"},
                                 std::pair{ctDBEditESaldoCredit, "_ESCREDIT_"}, std::pair{ctDBEditItog1, "_ITOGVN_"},
                                 std::pair{ctDBEditItog2, "_ITOGVID_"}, std::pair{ctDBEditItog3, "_ITOGOST_"},
                                 std::pair{ctInitDateFrameOstDate, "_OSTDATE_"}})
            BindEdit(edit, header, QString::fromLatin1(key));
        // Only a user's click writes the mark. It is read later by cmdOstPrAvansExecute, where "1"
        // leaves out the filter by source of financing.
        connect(ctDBCheckBoxIsChkIFin, &QCheckBox::clicked, this, [this](bool on) {
            WriteValue(Document->Header, QStringLiteral("_ISCHKIFIN_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
            Modified = true;
        });
    }

    // The row page.
    QFormLayout* row = AddRowPanel(this);
    QWidget* rowPanel = row->parentWidget();
    ctEnumChoiceFramePOper = new TEnumChoiceFrame(rowPanel);
    ctEnumChoiceFramePOper->setObjectName(QStringLiteral("ctEnumChoiceFramePOper"));
    ctEnumChoiceFramePOper->ctLabel->setText(QStringLiteral("Операция:"));
    ctEnumChoiceFramePOper->TableKey = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА");
    row->addRow(ctEnumChoiceFramePOper);
    ctDBRadioGroupTypeOper = new QGroupBox(QStringLiteral(" Тип строки отчета "), rowPanel);
    ctDBRadioGroupTypeOper->setObjectName(QStringLiteral("ctDBRadioGroupTypeOper"));
    auto* radios = new QGridLayout(ctDBRadioGroupTypeOper);
    TypeOperButtons = new QButtonGroup(ctDBRadioGroupTypeOper);
    for (int i = 0; i < TypeItems().size(); ++i) {
        auto* r = new QRadioButton(TypeItems().at(i).first, ctDBRadioGroupTypeOper);
        // The object name carries the type code, while the group id below is the position in the
        // list.
        r->setObjectName(QStringLiteral("ctRadioTypeOper") + TypeItems().at(i).second);
        r->setEnabled(false);   // the type is the sub-operation's
        TypeOperButtons->addButton(r, i);
        // The buttons fill the grid downwards, three to a column: position 4 lands in row 1 of
        // column 1.
        radios->addWidget(r, i % 3, i / 3);
    }
    row->addRow(ctDBRadioGroupTypeOper);
    QFormLayout* izr = AddFormPanel(rowPanel, row, "ctPanelIzr", &ctPanelIzr);
    ctDBEditEltSumIzr = AddEdit(ctPanelIzr, izr, "ctDBEditEltSumIzr", QStringLiteral("Факт.израсходовано:"));
    ctDBEditEltNdsIzr = AddEdit(ctPanelIzr, izr, "ctDBEditEltNdsIzr", QStringLiteral("НДС:"));
    ctDBEditEltSum = AddEdit(rowPanel, row, "ctDBEditEltSum", QStringLiteral("Сумма (учтено):"));
    ctDBEditEltNds = AddEdit(rowPanel, row, "ctDBEditEltNds", QStringLiteral("НДС:"));
    ctDBEditSvDocNum = AddEdit(rowPanel, row, "ctDBEditSvDocNum", QStringLiteral("Документ:"));
    ctDBEditSvDocDate = AddEdit(rowPanel, row, "ctDBEditSvDocDate", QStringLiteral("от"));
    ctLabelSvDocComment = new QLabel(QStringLiteral("Комментарий:"), rowPanel);
    ctLabelSvDocComment->setObjectName(QStringLiteral("ctLabelSvDocComment"));
    ctDBEditSvDocComment = new QLineEdit(rowPanel);
    ctDBEditSvDocComment->setObjectName(QStringLiteral("ctDBEditSvDocComment"));
    row->addRow(ctLabelSvDocComment, ctDBEditSvDocComment);
    ctDBEditNpp = AddEdit(rowPanel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    QFormLayout* osn = AddFormPanel(rowPanel, row, "ctPanelDocOsn", &ctPanelDocOsn);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(ctPanelDocOsn);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    osn->addRow(QStringLiteral("Основание:"), ctDocChoiceFrameDocOsn);
    QFormLayout* dop = AddFormPanel(rowPanel, row, "ctPanelDopSum", &ctPanelDopSum);
    ctDBEditEltDopSum = AddEdit(ctPanelDopSum, dop, "ctDBEditEltDopSum", QStringLiteral("Сумма (2-й проводки):"));
    // Hidden for now; the ApplyRowTypeLayout call at the end of the constructor decides by the
    // type of the current row.
    ctPanelDopSum->hide();
    if (rows) {
        ctEnumChoiceFramePOper->Bind(rows, QStringLiteral("IDPOPER_"));
        ctEnumChoiceFramePOper->OpenReference();
        // The choice is tied to the document's operation, whose id owns the sub-operations offered
        // for a row.
        ctEnumChoiceFramePOper->SetOwnerId(RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))));
        // The activated signal comes from a choice made by the user and not from setting the index
        // in code, so showing a row does not count as changing its sub-operation.
        connect(ctEnumChoiceFramePOper->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this,
                [this](int) { POperChanged(false); });
        for (auto [edit, key] : {std::pair{ctDBEditEltSumIzr, "_SUMIZR_"}, std::pair{ctDBEditEltNdsIzr, "_NDSIZR_"},
                                 std::pair{ctDBEditEltSum, "_SUM_"}, std::pair{ctDBEditEltNds, "_NDS_"},
                                 std::pair{ctDBEditSvDocNum, "_SVDOCNUM_"}, std::pair{ctDBEditSvDocDate, "_SVDOCDATE_"},
                                 std::pair{ctDBEditSvDocComment, "_SVDOCCOMM_"}, std::pair{ctDBEditNpp, "_NPP_"},
                                 std::pair{ctDBEditEltDopSum, "_SUMDOP_"}})
            BindEdit(edit, rows, QString::fromLatin1(key));
        RecalcRowVatOnLeaving(this, {ctDBEditEltSum, ctDBEditEltNds, ctDBEditEltDopSum}, false);
        ctDocChoiceFrameDocOsn->DataSource = rows;
        ctDocChoiceFrameDocOsn->DataField = QStringLiteral("IDDOCOSN_");
        ctDocChoiceFrameDocOsn->OwnerJournalRecord = journal;
        ctDocChoiceFrameDocOsn->Init(QString(), objectName(), false);
        // The number after each kind is the index that comes back as ChosenKindIndex. DocOsnChosen
        // relies on 3 being the request for a cash expense, so these numbers must not be reordered
        // on one side only.
        QStringList kinds = {QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР=0"), QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР=1"),
                             QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ=2")};
        if (budget)
            kinds << QStringLiteral("ЗАЯВКА_НА_КАССОВЫЙ_РАСХОД=3");
        ctDocChoiceFrameDocOsn->DocKinds = kinds;
        // On focus the event filter renews the search condition from the accountable person then
        // in the header.
        ctDocChoiceFrameDocOsn->ctDBEdit->installEventFilter(this);
        // Any move of the cursor changes the layout at once, including moves made by clicking in
        // the grid; the heavier POperChanged is left to the timer that MoveToRow starts.
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ApplyRowTypeLayout(); });
    }
    ctDBEditEltSumIzr->installEventFilter(this);

    QList<TDocFormCommand> table = DocumentCommands(
        this, {TDocFormCommand{"cmdOstPrAvans", QStringLiteral("Остаток пред.аванса"), QString(), QString(), 4, 0,
                               [this] { cmdOstPrAvansExecute(); }, nullptr}});
    // The standard table already holds the command for adding a row. Its handler is replaced
    // before the table is handed to TDocFormCommands, so a new row also gets its tax kind and
    // layout.
    for (TDocFormCommand& c : table)
        if (qstrcmp(c.Name, "cmdAddElement") == 0)
            c.Handler = [this] { cmdAddElementExecute(); };
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    SetSideMarks(this, true, false);

    // The grid's column without a field shows the icon of each row's type on the user's form colour.
    EntriesImageIndex = ImageIndexByName(QStringLiteral("ENTRIES"));
    ByHandImageIndex = ImageIndexByName(QStringLiteral("ENTRIESBYHAND"));
    ShowRowIcons([this](int row) { return RowIconAt(row); });
    // After a row move the new row's type, frames and accounts follow once the move has settled.
    ctTimer1->setInterval(50);
    // Each start of the single-shot timer begins the 50 ms again, so quick stepping through rows
    // ends in one POperChanged for the row where the user stops.
    ctTimer1->setSingleShot(true);
    connect(ctTimer1, &QTimer::timeout, this, [this] { POperChanged(true); });

    ApplyRowTypeLayout();
    ApplicationEvents1Idle();
}

// Finds the icon for a grid row by its record id, without moving the cursor, so painting the grid
// does not change the current row. An inactive set, an absent column or a row without a record
// gives an empty name.
QString TD0901DocForm::RowIconAt(int row) const
{
    cds::ClientDataSet* set = ctDBGrid ? ctDBGrid->DataSet() : nullptr;
    const cds::Field* type = set && set->Active() ? set->FindField(u"TYPEOPER_") : nullptr;
    const qint64 id = set ? set->RecordIdAt(row) : -1;
    if (!type || id < 0)
        return QString();
    // A blank type is passed on as it is, and RowType treats it as "0".
    return RowType(type->ValueOfRecord(id).toString().trimmed()).Icon;
}

void TD0901DocForm::cmdCustomPriorExecute()
{
    MoveToRow(false);
}

void TD0901DocForm::cmdCustomNextExecute()
{
    MoveToRow(true);
}

void TD0901DocForm::MoveToRow(bool next)
{
    // The layout is refreshed even if there turns out to be no row to move from; with no rows it
    // falls back to the look of type "0".
    ApplyRowTypeLayout();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return;
    if (next)
        TCustomDocumentForm::cmdCustomNextExecute();
    else
        TCustomDocumentForm::cmdCustomPriorExecute();
    // The sub-operation, type and accounts of the new row are taken up when the timer fires, not
    // inside the move itself.
    ctTimer1->start();
}

TD0901DocForm::~TD0901DocForm()
{
    // The frames are children of the form and still exist here, since the base class destroys them
    // only after this body. That makes this the place to close what they opened.
    if (ctEnumChoiceFramePOper)
        ctEnumChoiceFramePOper->CloseReference();
    if (ctDocChoiceFrameDocOsn)
        ctDocChoiceFrameDocOsn->Done();
}

bool TD0901DocForm::cmdWriteExecute()
{
    // The amounts of an advance report always include their VAT.
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    // The mark is written only when it is not set yet, so saving a report that already has it
    // leaves this field of the journal alone. It has to be in place before the base class writes
    // the document.
    if (journal && !journal->ctClientDataSet1->ReadOnly() && !Flag(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))))
        WriteValue(journal, QStringLiteral("_ISVTCNDS_"), cds::Value(QStringLiteral("1")));
    return TCustomDocumentForm::cmdWriteExecute();
}

// Passes the accountable person and a settlement account on to the journal record. The account is
// that of the first row of type "1"; with no such row, or no rows at all, it stays 0.
bool TD0901DocForm::SyncJournalRecord()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const int person = Document && Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
    int account = 0;
    if (rows && rows->RecordCount() > 0) {
        // The first spent row names the account of the settlement.
        cds::ClientDataSet* c = rows->ctClientDataSet1;
        // The search moves the real cursor of the rows, so the current record is marked first and
        // restored afterwards. With the controls disabled, the grid does not follow the walk.
        const cds::Bookmark mark = c->GetBookmark();
        rows->SetControlsEnabled(false);
        for (c->First(); !c->Eof(); c->Next())
            if (Text(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("1")) {
                account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")));
                // Leaving the loop here is what makes the first matching row decide; later ones
                // may name other accounts.
                break;
            }
        if (c->BookmarkValid(mark))
            c->GotoBookmark(mark);
        rows->SetControlsEnabled(true);
    }
    return UpdateJournalCounterparty(ctRefChoiceFrameLK->DisplayText(), person, 0, account);
}

void TD0901DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    FollowIdle(this, Commands.get(), nullptr);
}

// Runs after the base calculation and adds what this report needs: the sums by row type. A
// read-only journal record stops it before any row is touched.
void TD0901DocForm::RecalcDocumentTotals(bool fromVatChange)
{
    TCustomDocumentForm::RecalcDocumentTotals(fromVatChange);
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    // The four sums start from zero on each pass, because they are members and would otherwise
    // grow with every recalculation. From here on they no longer hold kNotComputed, so
    // UpdateAdvanceBalances will write them.
    FBSDebet = FBSCredit = FItogVn = FItogVid = 0;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const cds::Bookmark mark = c->GetBookmark();
    rows->SetControlsEnabled(false);
    for (c->First(); !c->Eof(); c->Next()) {
        // The VAT is recalculated for the row under the cursor, which is why the loop moves
        // through the set and reads the sum only afterwards.
        RecalcVAT(true, false);
        // A row left in editing by the recalculation is posted before the cursor goes on; an
        // untouched row is not posted.
        if (c->State() != cds::DataSetState::Browse)
            rows->Post();
        const QString type = Text(rows->GetFieldValue(QStringLiteral("_TYPEOPER_")));
        const double sum = rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        if (type == QStringLiteral("2"))
            FItogVn += sum;
        else if (type == QStringLiteral("3"))
            FItogVid += sum;
        else if (type == QStringLiteral("4")) {
            // An opening row carries its side in its sign. A sum of 200 adds 200 to FBSDebet, and
            // a sum of -150 adds 150 to FBSCredit, so both members stay at zero or above.
            if (sum > 0)
                FBSDebet += sum;
            else
                FBSCredit -= sum;
        }
    }
    // The record may no longer be reachable after the walk, so the bookmark is tested before the
    // cursor goes back.
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    rows->SetControlsEnabled(true);
    UpdateAdvanceBalances();
}

// Works in two steps: the sums gathered from the rows are written to the header, then the header
// is read back and the closing figures follow from it. It needs a header record and a journal
// record open for writing.
void TD0901DocForm::UpdateAdvanceBalances()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly() ||
        header->RecordCount() == 0)
        return;
    // While the sums still hold kNotComputed, the balances stored in the header are kept and serve
    // as the input below, instead of being overwritten.
    if (FBSDebet != kNotComputed) {
        WriteMoney(header, QStringLiteral("_BSDEBET_"), FBSDebet);
        WriteMoney(header, QStringLiteral("_BSCREDIT_"), FBSCredit);
    }
    if (FItogVn != kNotComputed) {
        WriteMoney(header, QStringLiteral("_ITOGVN_"), FItogVn);
        WriteMoney(header, QStringLiteral("_ITOGVID_"), FItogVid);
    }
    // Opening and settlement figures are texts and go through Money, while the turnovers are read
    // as numbers. Reading all of them from the header gives one path for both fresh and stored
    // sums.
    const TBalances b = Balances(Money(header->GetFieldValue(QStringLiteral("_BSDEBET_"))),
                                 Money(header->GetFieldValue(QStringLiteral("_BSCREDIT_"))),
                                 header->GetFieldValue(QStringLiteral("_DTSUM_")).toDouble(),
                                 header->GetFieldValue(QStringLiteral("_CTSUM_")).toDouble(),
                                 Money(header->GetFieldValue(QStringLiteral("_ITOGVN_"))),
                                 Money(header->GetFieldValue(QStringLiteral("_ITOGVID_"))));
    // One of the two closing fields is always "0.00", as Balances puts the result on a single
    // side.
    WriteMoney(header, QStringLiteral("_ESDEBET_"), b.EndDebet);
    WriteMoney(header, QStringLiteral("_ESCREDIT_"), b.EndCredit);
    WriteMoney(header, QStringLiteral("_ITOGOST_"), b.Owed);
    // The edits show the new texts only after this call.
    ShowValues();
}

void TD0901DocForm::POperChanged(bool force)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return;
    // While the drop-down list is open the choice is not final, so the row is left alone.
    if (ctEnumChoiceFramePOper->ctDBComboBox->view() && ctEnumChoiceFramePOper->ctDBComboBox->view()->isVisible())
        return;
    // The base class handles the new sub-operation first; the type is worked out afterwards from
    // the id the row holds then.
    TCustomDocumentForm::POperChanged(force);
    // The row's type is its sub-operation's.
    QString type = QStringLiteral("0");
    const int sub = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_")));
    if (sub != 0) {
        TDnDataSet subs(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"));
        // The last argument opens the set together with its condition, so the result tells whether
        // the reading succeeded. If it failed, or the sub-operation is not found, the type stays
        // "0".
        if (subs.IsReady && subs.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(sub), QStringLiteral("="),
                                                   QStringLiteral("and"), true) &&
            subs.RecordCount() > 0) {
            subs.First();
            const QString t = Text(subs.GetFieldValue(QStringLiteral("_TYPEOPER_")));
            // A sub-operation with a blank type also leaves the default, so the row always
            // receives a definite code.
            if (!t.isEmpty())
                type = t;
        }
    }
    // The type is written only when it differs, so merely stepping over rows does not set Modified
    // at this point.
    if (!rows->ctClientDataSet1->ReadOnly() && Text(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))) != type) {
        WriteValue(rows, QStringLiteral("_TYPEOPER_"), cds::Value(type));
        Modified = true;
    }
    ApplyRowTypeLayout();
}

void TD0901DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    ctDBEditEltNds->setEnabled(false);
    // The layout is applied after the base class has prepared the page, so the row type has the
    // last word on the VAT edits.
    ApplyRowTypeLayout();
}

// Brings the row page in line with the type of the current row and can be called at any time, with
// or without rows. It changes widgets only and writes nothing to the document.
void TD0901DocForm::ApplyRowTypeLayout()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const bool any = rows && rows->RecordCount() > 0;
    // Without a row the type is empty and the page takes the look of type "0".
    const TRowType type = RowType(any ? Text(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))) : QString());
    ctPanelIzr->setVisible(type.ShowsSpent);
    ctPanelDocOsn->setVisible(type.ShowsBasis);
    ctPanelDopSum->setVisible(type.ShowsSpent);
    const bool writable = rows && !rows->ctClientDataSet1->ReadOnly();
    // Both conditions are needed: the type must allow VAT and the rows must be open for writing.
    ctDBEditEltNds->setEnabled(type.VatEnabled && writable);
    ctDBEditEltNdsIzr->setEnabled(type.VatEnabled && writable);
    // The side is set on the two account frames from the row type, so it has to be renewed
    // whenever another row becomes current.
    ctAnalitFrameEltBS->KOSGUSide = type.DebitSide;
    ctAnalitFrameEltKS->KOSGUSide = type.CreditSide;
    ctLabelSvDocComment->setText(type.CommentLabel);
    ShowRowType();
}

void TD0901DocForm::ShowRowType()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // No rows leave the text empty and no button checked, whereas a row with a blank type is shown
    // as "0", the same reading RowType gives it.
    QString stored = rows && rows->RecordCount() > 0 ? Text(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))) : QString();
    if (rows && rows->RecordCount() > 0 && stored.isEmpty())
        stored = QStringLiteral("0");
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // loop. Otherwise the state with no button checked could not be reached again.
    TypeOperButtons->setExclusive(false);
    for (int i = 0; i < TypeItems().size(); ++i)
        TypeOperButtons->button(i)->setChecked(TypeItems().at(i).second == stored);
    TypeOperButtons->setExclusive(true);
}

void TD0901DocForm::cmdAddElementExecute()
{
    // The row must exist before the tax kind can be set on it, and the layout comes last so that
    // it reflects the finished row.
    cmdCustomAddElementExecute();
    TakeSimplifiedTaxKind(this);
    ApplyRowTypeLayout();
}

// Offers the accounted sum as the amount actually spent when the user enters that edit. With 500
// in SUM_ and 0 in SUMIZR_ the field becomes 500; an amount already typed is kept.
void TD0901DocForm::ctDBEditEltSumIzrEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    if (rows->GetFieldValue(QStringLiteral("_SUMIZR_")).toDouble() == 0)
        WriteValue(rows, QStringLiteral("_SUMIZR_"), rows->GetFieldValue(QStringLiteral("_SUM_")));
    // The VAT is filled on its own condition, so it can be taken over even if the spent sum was
    // entered earlier.
    if (rows->GetFieldValue(QStringLiteral("_NDSIZR_")).toDouble() == 0)
        WriteValue(rows, QStringLiteral("_NDSIZR_"), rows->GetFieldValue(QStringLiteral("_NDS_")));
    ShowValues();
}

bool TD0901DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctDBEditEltSumIzr)
            ctDBEditEltSumIzrEnter();
        if (ctDocChoiceFrameDocOsn && watched == ctDocChoiceFrameDocOsn->ctDBEdit) {
            const int person = Document && Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
            // The condition is rebuilt on each entry because the person may have been changed
            // since. With no person chosen it is empty and does not narrow the list.
            ctDocChoiceFrameDocOsn->Condition = person != 0 ? QStringLiteral("IDKAG_=") + QString::number(person) : QString();
            ctDocChoiceFrameDocOsn->ConditionNotForPayments = true;
        }
    }
    // The event is passed on in every case; the preparation above only precedes the usual
    // handling.
    return TCustomDocumentForm::eventFilter(watched, e);
}

bool TD0901DocForm::event(QEvent* e)
{
    if (e->type() == TDocBasisChosenEvent::EventType) {
        // The choice frame reports a chosen basis through its own event type. It is fully handled
        // here, hence true, and other events go to the base class.
        DocOsnChosen();
        return true;
    }
    return TCustomDocumentForm::event(e);
}

// Fills the current row from the basis document just chosen: sums, number, date and comment. It
// reads the id the choice has already put in the row, and does nothing if that id is 0 or the rows
// are read-only.
void TD0901DocForm::DocOsnChosen()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!journal || !rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    const int basisId = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDOCOSN_")));
    if (basisId == 0)
        return;
    // The amounts of an advance report include their VAT.
    WriteValue(journal, QStringLiteral("_ISVTCNDS_"), cds::Value(QStringLiteral("1")));
    // The basis is loaded as a document of its own and is released on every return from this
    // method. Whatever the row needs is copied out before that.
    std::unique_ptr<TDocument> basis(new TDocument(nullptr, QString(), basisId, false, false));
    if (!basis->Loaded || !basis->JournalRecord || basis->JournalRecord->RecordCount() == 0)
        return;
    const int person = Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
    // The basis must belong to the report's accountable person, and payment orders are exempt from
    // this test. For the other kinds a mismatch gives a message, and the row's reference goes back
    // to 0 together with the frame.
    if (basis->Kind != QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ") && person != RefIdOf(basis->JournalValue(QStringLiteral("_IDKAG_")))) {
        ShowMessageBox(CounterpartyMismatchText(), QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(0));
        ctDocChoiceFrameDocOsn->ShowDocument(0);
        return;
    }
    // The whole sums of the basis (the row's own are replaced).
    const TBasisSums sums = BasisSums({}, true, journal->GetFieldValue(QStringLiteral("_CURS_")).toDouble(),
                                      {basis->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(),
                                       basis->JournalValue(QStringLiteral("_DOCCOL_")).toDouble(),
                                       basis->JournalValue(QStringLiteral("_DOCNDS_")).toDouble()},
                                      Flag(basis->JournalValue(QStringLiteral("_ISVTCNDS_"))),
                                      basis->JournalValue(QStringLiteral("_CURS_")).toDouble());
    QString comment = basis->KindTitle;
    // The kind alone does not tell a payment order from a cash expense request, so the index set
    // in the constructor's list decides the wording.
    if (basis->Kind == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ") && ctDocChoiceFrameDocOsn->ChosenKindIndex == 3)
        comment = QStringLiteral("Заявка на кассовый расход");
    rows->Edit();
    // All fields are set within one edit and posted together, after the checks on the basis have
    // passed.
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sums.Sum));
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(sums.Count));
    rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(sums.Vat));
    // The number, like the comment below, goes through PadValue for its column before it is
    // stored.
    rows->SetFieldValue(QStringLiteral("_SVDOCNUM_"), cds::Value(rows->PadValue(QStringLiteral("_SVDOCNUM_"),
                                                                                Text(basis->JournalValue(QStringLiteral("_DOCNUM_"))))));
    rows->SetFieldValue(QStringLiteral("_SVDOCDATE_"), basis->JournalValue(QStringLiteral("_DOCDATE_")));
    rows->SetFieldValue(QStringLiteral("_SVDOCCOMM_"), cds::Value(rows->PadValue(QStringLiteral("_SVDOCCOMM_"), comment)));
    rows->Post();
    Modified = true;
    // The frame is shown the basis explicitly, and ShowValues then refreshes the bound edits.
    ctDocChoiceFrameDocOsn->ShowDocument(basisId);
    ShowValues();
}

// Finds the latest earlier report of the same person and document kind. An invalid date means that
// there is none, or that the journal could not be read; the caller treats both alike.
QDate TD0901DocForm::PreviousReportDate(int personId, int kindId, int selfId, const QDate& date)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!journal.IsReady)
        return QDate();
    // Only the columns needed for the search are requested, as the journal may hold many documents
    // of one person.
    journal.FieldList = QStringLiteral("ID_,IDKAG_,DOCDATE_,DOCNUM_,IDCODE_");
    journal.AddFieldCondition(QStringLiteral("_IDKAG_"), cds::Value(personId));
    journal.AddFieldCondition(QStringLiteral("_IDCODE_"), cds::Value(kindId));
    if (!journal.Open())
        return QDate();
    QDate previous;
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next()) {
        const QDate d = journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        // A report of the same date still counts as previous, but the report itself is excluded by
        // its id and later ones by their date.
        if (!d.isValid() || d > date || RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_"))) == selfId)
            continue;
        // The records come in no assumed order, so the greatest date is kept: 10 March, 5 April
        // and 20 March give 5 April.
        if (!previous.isValid() || d > previous)
            previous = d;
    }
    return previous;
}

// Takes the balance of the person's previous advance from the bookkeeping totals and adds it to
// this report as opening rows. The steps are to settle the date, find the account and its
// analytics, ask for closing balances, and insert one row for each balance that is not zero. Up to
// the insertion the user can still decline, or a missing account or person can stop it, without
// any row being added.
void TD0901DocForm::cmdOstPrAvansExecute()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!journal || !header || !rows || HeaderReadOnly() || rows->ctClientDataSet1->ReadOnly())
        return;
    // A balance date still being typed must reach the header before it is read below.
    if (!CommitEdits())
        return;
    const QString title = QStringLiteral("Контроль данных");
    if (ShowMessageBox(QStringLiteral("Определить суммы остатков предыдущего аванса?"), title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The zero date stands for an empty one in the data, so it is turned into an invalid date and
    // a single isValid test covers both.
    auto validDate = [](const QDate& d) { return d.isValid() && d != DnZeroDate ? d : QDate(); };
    QDate balanceDate = validDate(header->GetFieldValue(QStringLiteral("_OSTDATE_")).toDate());
    const int person = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    const QDate date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    // The search is skipped without a person, as it would otherwise look for reports that have
    // none.
    const QDate previous = person != 0 ? PreviousReportDate(person, Document->KindId, RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))), date)
                                       : QDate();
    if (!previous.isValid() && !balanceDate.isValid()) {
        ShowMessageBox(QStringLiteral("Не обнаружен предыдущий авансовый отчет!\rЗадайте дату расчета остатка предыдущего аванса!"),
                       title, MB_ICONERROR);
        return;
    }
    // A date entered by the user has priority. The date of the previous report is used, and stored
    // in the header, only if none was entered; if both exist and differ, the user must confirm the
    // entered one.
    if (previous.isValid() && !balanceDate.isValid()) {
        balanceDate = previous;
        WriteValue(header, QStringLiteral("_OSTDATE_"), cds::Value(balanceDate));
        ShowValues();
    } else if (previous.isValid() && previous != balanceDate) {
        const QString text = QStringLiteral("Дата предыдущего аванса ") + previous.toString(DnShortDateFormat) + QLatin1Char('\r') +
                             QStringLiteral(" не совпадает с датой расчета остатков ") + balanceDate.toString(DnShortDateFormat) +
                             QLatin1Char('\r') + QStringLiteral("Рассчитать остатки на дату") +
                             balanceDate.toString(DnShortDateFormat) + QStringLiteral(" ?");
        if (ShowMessageBox(text, title, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    int currency = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCUR_")));
    // The journal's currency comes first; the general option is the fallback for a document that
    // has none.
    if (currency == 0 && console)
        currency = console->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();

    TBookkeepingTotals totals;
    totals.Quiet = true;
    int account = totals.SetAccountByCode(budget ? QStringLiteral("208") : QStringLiteral(" 71"));
    // The account is looked up by its code for the current mode; if there is no such code, the
    // account of the document's operation is tried. The leading space in " 71" is part of the
    // code.
    if (account == 0)
        account = totals.SetAccountById(RefIdOf(OperationValue(QStringLiteral("_IDACCFBS_"))));
    if (account == 0 || person == 0) {
        ShowMessageBox(QStringLiteral("Не определен счет ав.отчетов или контрагент!"), title, MB_ICONERROR);
        return;
    }
    TTotalsChart& chart = totals.Chart();
    // The chart is needed to learn which reference book stands at each analytic level, so it is
    // loaded here if that has not been done yet.
    if (!chart.Loaded())
        chart.Load();
    const TTotalsChartAccount* acc = chart.Find(account);
    const int kosguBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    const int partyBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    // Levels are counted from 1, so 0 can mean that the account has no such level.
    int kosguLevel = 0, partyLevel = 0;
    // The loop does not run if the account is not in the chart; both levels then stay 0 and the
    // check below ends the command. Where a book appears on two levels, the first one is taken.
    for (int k = 0; acc && k < 5; ++k) {
        if (acc->Kinds[size_t(k)] == kosguBook && kosguBook != 0 && kosguLevel == 0)
            kosguLevel = k + 1;
        if (acc->Kinds[size_t(k)] == partyBook && partyBook != 0 && partyLevel == 0)
            partyLevel = k + 1;
    }
    // An account that does not keep its balances by person would give everybody's balance.
    if (partyLevel == 0) {
        ShowMessageBox(QStringLiteral("Не определен счет ав.отчетов или контрагент!"), title, MB_ICONERROR);
        return;
    }
    std::array<int, 5> analytics{};
    // The person goes into the slot of the counterparty level and the others stay 0. With
    // partyLevel 2 the array is {0, person, 0, 0, 0}.
    analytics[size_t(partyLevel - 1)] = person;
    totals.SetAnalytics(analytics[0], analytics[1], analytics[2], analytics[3], analytics[4]);
    // The balances are limited to the journal's source of financing unless the header's mark asks
    // to disregard it.
    if (!Flag(header->GetFieldValue(QStringLiteral("_ISCHKIFIN_"))))
        totals.SetIFinFilter(Text(journal->GetFieldValue(QStringLiteral("_IFIN_"))));
    totals.LegalEntityId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    totals.SectorId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_")));
    totals.CurrencyId = currency;
    totals.TotalsType = Document->IsDocDefaultCurrency() ? QString() : QStringLiteral("В");
    TDnDataSet* result =
        totals.ClosingBalances(balanceDate, {kosguLevel != 1, kosguLevel != 2, kosguLevel != 3, kosguLevel != 4, kosguLevel != 5});
    if (!result)
        return;

    // The sub-operation of opening rows.
    int openingSub = 0;
    {
        // The set lives in a block of its own, so it is gone before the rows are filled.
        TDnDataSet subs(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"));
        const int operation = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDHOPER_")));
        if (subs.IsReady && operation != 0) {
            // Only sub-operations of the document's own operation are searched, and the first of
            // type "4" is taken. If there is none, openingSub stays 0 and the rows are inserted
            // with that value.
            subs.AddOwnerCondition(operation);
            if (subs.Open())
                for (subs.First(); !subs.ctClientDataSet1->Eof(); subs.Next())
                    if (Text(subs.GetFieldValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("4")) {
                        openingSub = RefIdOf(subs.GetFieldValue(QStringLiteral("_ID_")));
                        break;
                    }
        }
    }
    double debit = 0, credit = 0;
    // The id of the journal record ties every inserted row to this document.
    const int connect = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    rows->SetControlsEnabled(false);
    cds::ClientDataSet* r = result->ctClientDataSet1;
    for (r->First(); !r->Eof(); r->Next()) {
        // Rounding comes before the zero test, so a balance of less than half a cent does not
        // produce an empty-looking row.
        const double e = RoundByFactor(100, TBookkeepingTotals::ClosingBalance(*result));
        if (e == 0)
            continue;
        if (e > 0)
            debit += e;
        else
            credit -= e;
        // The row number is asked for before Insert, while the set still holds only the existing
        // rows.
        const int npp = Document->NextRowNpp();
        const int rowAccount = RefIdOf(result->GetFieldValue(QStringLiteral("_IDACC_")));
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
        rows->SetFieldValue(QStringLiteral("_TYPEOPER_"), cds::Value(QStringLiteral("4")));
        rows->SetFieldValue(QStringLiteral("_IDPOPER_"), cds::Value(openingSub));
        // The sum keeps its sign: a debt of the person stays positive and an overspend negative.
        // RecalcDocumentTotals relies on that to divide opening rows between the two sides.
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(e));
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(rowAccount));
        // The five analytics of the balance are copied level by level, IDANL1_ to IDANL1BS_ and so
        // on, which is why a balance split by analytics needs several rows.
        for (int k = 1; k <= 5; ++k)
            rows->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(k), result->GetFieldValue(QStringLiteral("_IDANL%1_").arg(k)));
        // In budget mode the second analytic is replaced by the default for the account. This has
        // to follow the copying loop, which would otherwise overwrite it.
        if (budget && console) {
            int slot = 0, kosgu = 0;
            console->DefaultKOSGUForAccount(rowAccount, true, slot, kosgu);
            rows->SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(kosgu));
        }
        rows->Post();
    }
    rows->SetControlsEnabled(true);
    WriteMoney(header, QStringLiteral("_BSDEBET_"), debit);
    WriteMoney(header, QStringLiteral("_BSCREDIT_"), credit);
    Modified = true;
    // The recalculation goes through the rows again, the new ones included, and derives the
    // closing balance and the amount owed. The layout is applied last, for the row that is then
    // current.
    RecalcDocumentTotals(false);
    ApplyRowTypeLayout();
}
