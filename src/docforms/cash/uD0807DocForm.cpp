/*
 * Shows one cash book sheet and works out its place in the year's book. CalcCashBookPages reads
 * two stored sets, the page counts of the sheets and the journal, and writes the resulting numbers
 * into the header, from which ShowSheetValues fills the edits and check boxes. That pair runs in
 * this order when the form opens and again when DateTimeEditExit finds a changed date or time. The
 * event filter remembers the text found on entering those edits, so leaving them untouched starts
 * no recount. Printing goes to the shared header commands, after which the header is read again if
 * nothing is waiting to be written.
 */
#include "docforms/cash/uD0807DocForm.h"

#include "docforms/cash/uCashFormKit.h"

#include "docforms/base/uDocumentHeaderCommands.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTime>

namespace {

// Text columns may carry padding, so values are trimmed here before they are compared with "1",
// with an empty text or with another time.
QString SheetText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

bool SheetHasColumn(TDnDataSet* set, const QString& column)
{
    return set && set->Columns.FindByName(column);
}

// A page count as the printed form stores it (a text column); anything else counts 0.
int PageCount(const cds::Value& v)
{
    // A text such as " 12 " gives 12, while an empty one fails the conversion and gives 0, so a
    // sheet without a stored count adds nothing to the numbering.
    bool ok = false;
    const int n = SheetText(v).toInt(&ok);
    return ok ? n : 0;
}

// A time typed into the sheet: empty, "чч:мм" or "чч:мм:сс".
bool IsTimeText(const QString& text)
{
    // An empty time is accepted because CalcCashBookPages can work without one: it then counts the
    // other sheets of the same date too.
    return text.isEmpty() || QTime::fromString(text, QStringLiteral("hh:mm:ss")).isValid() ||
           QTime::fromString(text, QStringLiteral("hh:mm")).isValid();
}

const QString kSheetTitle = QStringLiteral("Контроль документа");

}  // namespace

bool TD0807DocForm::CalcCashBookPages(TDocument* sheet)
{
    // The checks that follow return true because there is nothing to number; false is kept for
    // sets that could not be opened. The two callers in this form ignore the result and show
    // whatever the header holds.
    TDnDataSet* journal = sheet ? sheet->JournalRecord : nullptr;
    TDnDataSet* header = sheet ? sheet->Header : nullptr;
    if (!journal || !header || journal->RecordCount() == 0 || journal->ctClientDataSet1->ReadOnly() ||
        header->ctClientDataSet1->ReadOnly())
        return true;
    const QDate date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    if (!date.isValid())
        return true;
    // The sheet's own record is skipped by this id in the loop below, otherwise a sheet that has
    // already been printed would push its own first page forward.
    const int self = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    const QString time = SheetText(journal->GetFieldValue(QStringLiteral("_DOCTIME_")));
    const int entity = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    const int sector = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_")));

    // The pages each sheet printed, by its journal record.
    TDnDataSet sheets(nullptr, QStringLiteral("ДОКУМЕНТ.КАССОВАЯ_КНИГА"));
    if (!sheets.IsReady || !sheets.Open())
        return false;
    // The page counts are loaded once and looked up by journal id, which spares a query for each
    // journal record. Should an id occur twice, the later row replaces the earlier.
    QHash<int, int> pages;
    for (sheets.First(); !sheets.ctClientDataSet1->Eof(); sheets.Next())
        pages.insert(RefIdOf(sheets.GetFieldValue(QStringLiteral("_CONNECT_"))),
                     PageCount(sheets.GetFieldValue(QStringLiteral("_ALLPAGE_"))));

    // The sheets of the year up to this one's date; the dates go to the data layer as dates.
    TDnDataSet records(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!records.IsReady)
        return false;
    // (A condition added without opening reports nothing; the opening tells.)
    records.AddFieldCondition(QStringLiteral("_IDCODE_"), cds::Value(sheet->KindId));
    // Numbering restarts each year, so the range runs from 1 January to the sheet's own date, both
    // ends included.
    records.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(QDate(date.year(), 1, 1)), QStringLiteral(">="));
    records.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(date), QStringLiteral("<="));
    // Zero means the sheet has no legal entity, and the condition is then left out, so sheets of
    // every entity count. The sector below follows the same rule.
    if (entity != 0)
        records.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(entity));
    if (sector != 0)
        records.AddFieldCondition(QStringLiteral("_IDUA_"), cds::Value(sector));
    if (!records.Open())
        return false;
    // The deletion mark is tested only if the journal set has such a column; without it no record
    // is skipped as deleted.
    const bool hasDel = SheetHasColumn(&records, QStringLiteral("DEL_"));
    const QDate monthStart(date.year(), date.month(), 1);
    int year = 0, month = 0;
    for (records.First(); !records.ctClientDataSet1->Eof(); records.Next()) {
        const int id = RefIdOf(records.GetFieldValue(QStringLiteral("_ID_")));
        if (id == self || (hasDel && SheetText(records.GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1")))
            continue;
        const QDate other = records.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        // The query limits by date only, so sheets of the same day are ordered here by time,
        // compared as text. For a sheet at 10:00, one at 14:30 is passed over and one at 09:15
        // counts.
        if (!time.isEmpty() && other == date && SheetText(records.GetFieldValue(QStringLiteral("_DOCTIME_"))) > time)
            continue;
        const auto found = pages.constFind(id);
        // A journal record with no entry among the loaded page counts contributes no pages.
        if (found == pages.cend())
            continue;
        // Earlier sheets of 3 pages in January and 2 in February give a February sheet year = 5
        // and month = 2, hence first page 6. No upper bound is needed for the month, since the
        // query already ends at the sheet's date.
        year += found.value();
        if (other >= monthStart)
            month += found.value();
    }

    header->Edit();
    const QString lastDay = SheetText(header->GetFieldValue(QStringLiteral("_ISLASTDAY_")));
    if (date == QDate(date.year(), date.month(), date.daysInMonth()) && lastDay != QStringLiteral("1"))
        header->SetFieldValue(QStringLiteral("_ISLASTDAY_"), cds::Value(QStringLiteral("1")));
    // This comes after the last-day test on purpose of its result: a sheet that has no number yet
    // ends with the mark "0" even when its date closes the month.
    if (SheetText(journal->GetFieldValue(QStringLiteral("_DOCNUM_"))).isEmpty())
        header->SetFieldValue(QStringLiteral("_ISLASTDAY_"), cds::Value(QStringLiteral("0")));
    // The fields are compared before writing, so a sheet whose numbers still hold gets no new
    // value for them.
    if (RefIdOf(header->GetFieldValue(QStringLiteral("_FIRSTPAGE_"))) != year + 1)
        header->SetFieldValue(QStringLiteral("_FIRSTPAGE_"), cds::Value(year + 1));
    // An empty text also reads as 0 pages, so it is tested separately; otherwise the first sheet
    // of a month would keep a blank instead of "0".
    if (PageCount(header->GetFieldValue(QStringLiteral("_ALLPAGEM_"))) != month ||
        SheetText(header->GetFieldValue(QStringLiteral("_ALLPAGEM_"))).isEmpty())
        header->SetFieldValue(QStringLiteral("_ALLPAGEM_"), cds::Value(QString::number(month)));
    header->Post();
    return true;
}

TD0807DocForm::TD0807DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());

    // The sheet has no operation, accounts, sums or VAT of its own.
    ctPanelAccount->hide();
    ctEnumChoiceFrameHOper->hide();
    // The list may hold null pointers, hence the test inside the loop.
    for (QWidget* w : std::initializer_list<QWidget*>{ctPanelDocSum, ctPanelDocNalog, ctPanelIFin, ctDBEditCurCurs})
        if (w)
            w->hide();
    for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS}) {
        f->Done();
        f->hide();
    }
    for (QLineEdit* e : {ctDBEditDocSumRur, ctDBEditDocNDSRur})
        e->hide();

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(ctPanelHeader);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ctDBEditFPage = edit("ctDBEditFPage");
    ctDBEditAllPage = edit("ctDBEditAllPage");
    // The total is not typed by hand: printing stores it, and cmdPrintDocumentExecute brings it
    // onto the form.
    ctDBEditAllPage->setReadOnly(true);
    if (form) {
        form->addRow(QStringLiteral("№ первого листа:"), ctDBEditFPage);
        form->addRow(QStringLiteral("Всего листов:"), ctDBEditAllPage);
    }
    ctGroupBoxOst = new QGroupBox(QStringLiteral(" Остаток (на зарплату) "), ctPanelHeader);
    ctGroupBoxOst->setObjectName(QStringLiteral("ctGroupBoxOst"));
    auto* ost = new QFormLayout(ctGroupBoxOst);
    ctDBEditOstBt = new QLineEdit(ctGroupBoxOst);
    ctDBEditOstBt->setObjectName(QStringLiteral("ctDBEditOstBt"));
    ctDBEditOstPd = new QLineEdit(ctGroupBoxOst);
    ctDBEditOstPd->setObjectName(QStringLiteral("ctDBEditOstPd"));
    ost->addRow(QStringLiteral("Бюджет:"), ctDBEditOstBt);
    ost->addRow(QStringLiteral("Не бюджет:"), ctDBEditOstPd);
    ctDBCheckBoxIsAnalit = new QCheckBox(QStringLiteral("Без аналитики"), ctPanelHeader);
    ctDBCheckBoxIsAnalit->setObjectName(QStringLiteral("ctDBCheckBoxIsAnalit"));
    ctDBCheckBoxIsLastDay = new QCheckBox(QStringLiteral("Посл.день месяца"), ctPanelHeader);
    ctDBCheckBoxIsLastDay->setObjectName(QStringLiteral("ctDBCheckBoxIsLastDay"));
    QFormLayout* acc = AddFormPanel(ctPanelHeader, form, "ctPanelAccBs", &ctPanelAccBs);
    ctRefChoiceFrameAccBs = new TRefChoiceFrame(ctPanelAccBs);
    ctRefChoiceFrameAccBs->setObjectName(QStringLiteral("ctRefChoiceFrameAccBs"));
    acc->addRow(QStringLiteral("Счёт:"), ctRefChoiceFrameAccBs);
    QFormLayout* fond = AddFormPanel(ctPanelHeader, form, "ctPanelIsFond", &ctPanelIsFond);
    ctDBCheckBoxIsFond = new QCheckBox(QStringLiteral("Фондовая"), ctPanelIsFond);
    ctDBCheckBoxIsFond->setObjectName(QStringLiteral("ctDBCheckBoxIsFond"));
    fond->addRow(ctDBCheckBoxIsFond);
    if (form) {
        form->addRow(ctGroupBoxOst);
        form->addRow(ctDBCheckBoxIsAnalit);
        form->addRow(ctDBCheckBoxIsLastDay);
    }

    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    // The two panels exclude each other: budget mode shows the "Фондовая" box, any other mode
    // shows the account. Without a console the form behaves as outside budget mode.
    ctPanelIsFond->setVisible(budget);
    ctPanelAccBs->setVisible(!budget);
    if (header) {
        BindEdit(ctDBEditFPage, header, QStringLiteral("_FIRSTPAGE_"));
        BindEdit(ctDBEditAllPage, header, QStringLiteral("_ALLPAGE_"));
        BindEdit(ctDBEditOstBt, header, QStringLiteral("_OSTBTZP_"));
        BindEdit(ctDBEditOstPd, header, QStringLiteral("_OSTPDZP_"));
        if (!budget) {
            ctRefChoiceFrameAccBs->SetDataSource(header, QStringLiteral("IDACCBS_"));
            ctRefChoiceFrameAccBs->Init();
            // The filter lets the form narrow the choice of accounts at the moment the edit gets
            // the focus.
            ctRefChoiceFrameAccBs->ctDBEdit->installEventFilter(this);
        }
        const bool readOnly = HeaderReadOnly();
        for (auto [box, key] : {std::pair{ctDBCheckBoxIsAnalit, "_ISNOANLT_"}, std::pair{ctDBCheckBoxIsLastDay, "_ISLASTDAY_"},
                                std::pair{ctDBCheckBoxIsFond, "_ISFOND_"}}) {
            box->setEnabled(!readOnly);
            const QString k = QString::fromLatin1(key);
            // The signal is clicked, which setChecked does not emit, so ShowSheetValues can set
            // the boxes without writing the same values back into the header.
            connect(box, &QCheckBox::clicked, this, [this, k](bool on) {
                TDnDataSet* h = Document->Header;
                if (!h || h->ctClientDataSet1->ReadOnly())
                    return;
                h->Edit();
                h->SetFieldValue(k, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
                h->Post();
                Modified = true;
            });
        }
    }
    // The date and time edits renumber the sheet when their text really changed.
    for (QLineEdit* e : {ctDBEditDocDate, ctDBEditDocTime}) {
        if (!e)
            continue;
        // The connections already made from this signal to the form are dropped first, because
        // DateTimeEditExit commits the edits itself and must be the only one to answer.
        disconnect(e, &QLineEdit::editingFinished, this, nullptr);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { DateTimeEditExit(e); });
        e->installEventFilter(this);
    }

    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0)
          << StandardCommand("cmdPrintDocument", 4, 30, [this] { cmdPrintDocumentExecute(); })
          << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 5, 31);
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);

    // Numbering precedes showing, so the form opens with up-to-date page numbers. The idle step
    // comes last, when Commands already exists.
    CalcCashBookPages(Document);
    FEnteredText.clear();
    ShowSheetValues();
    ApplicationEvents1Idle();
}

TD0807DocForm::~TD0807DocForm()
{
    // Closing the window moves the focus out of the edits: nothing is committed any more.
    for (QLineEdit* e : {ctDBEditDocDate, ctDBEditDocTime})
        if (e)
            disconnect(e, nullptr, this, nullptr);
}

// ShowValues serves the bound edits; the three check boxes are not bound, so they are set from the
// header's "1" marks here.
void TD0807DocForm::ShowSheetValues()
{
    ShowValues();
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->RecordCount() == 0)
        return;
    ctDBCheckBoxIsAnalit->setChecked(SheetText(header->GetFieldValue(QStringLiteral("_ISNOANLT_"))) == QStringLiteral("1"));
    ctDBCheckBoxIsLastDay->setChecked(SheetText(header->GetFieldValue(QStringLiteral("_ISLASTDAY_"))) == QStringLiteral("1"));
    ctDBCheckBoxIsFond->setChecked(SheetText(header->GetFieldValue(QStringLiteral("_ISFOND_"))) == QStringLiteral("1"));
}

bool TD0807DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

bool TD0807DocForm::SyncJournalRecord()
{
    return false;
}

void TD0807DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    CashFormKit::FollowIdle(this, Commands.get(), nullptr);
}

bool TD0807DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // The text is remembered on entering and the event is still passed on, so the edit behaves as
    // usual. The cast holds because both watched objects are line edits.
    if (e->type() == QEvent::FocusIn && (watched == ctDBEditDocDate || watched == ctDBEditDocTime))
        FEnteredText = static_cast<QLineEdit*>(watched)->text().trimmed();
    if (e->type() == QEvent::FocusIn && ctRefChoiceFrameAccBs && watched == ctRefChoiceFrameAccBs->ctDBEdit)
        ctRefChoiceFrameAccBsEnter();
    return TCustomDocumentForm::eventFilter(watched, e);
}

void TD0807DocForm::DateTimeEditExit(QLineEdit* edit)
{
    // A refusal hands the focus back to the edit; the other edit losing it then must not commit again.
    if (FLeaving)
        return;
    // The local object clears the flag on every way out, including the early returns. Without it
    // one refusal would leave the flag set and later edits would be ignored.
    FLeaving = true;
    struct TLeft
    {
        bool& Flag;
        ~TLeft() { Flag = false; }
    } left{FLeaving};
    const QString text = edit->text().trimmed();
    // The time is checked before CommitEdits, so "25:00" is refused with a message and ShowValues
    // puts the stored time back in its place.
    if (edit == ctDBEditDocTime && !IsTimeText(text)) {
        ShowMessageBox(QStringLiteral("Неверное время: \"") + text + QStringLiteral("\"!"), kSheetTitle, MB_ICONERROR);
        edit->setModified(false);
        ShowValues();
        edit->setFocus();
        return;
    }
    // A text that is not a date is refused by the edit and leaves the sheet as it was.
    if (!CommitEdits())
        return;
    if (text == FEnteredText)
        return;
    // Pressing Enter and then leaving the edit both finish the editing; storing the new text now
    // makes the second pass stop at the comparison above.
    FEnteredText = text;
    CalcCashBookPages(Document);
    ShowSheetValues();
}

void TD0807DocForm::ctRefChoiceFrameAccBsEnter()
{
    // The restriction is set on each entry to the edit. The leading space belongs to the account
    // code and must stay.
    ctRefChoiceFrameAccBs->IncludeGroup = true;
    ctRefChoiceFrameAccBs->FilterAccountsByCodes({QStringLiteral(" 50")});
}

void TD0807DocForm::cmdPrintDocumentExecute()
{
    // The shared command does the printing; what follows only brings the form up to date.
    if (HeaderCommands)
        HeaderCommands->cmdCustomPrintDocumentExecute();
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    // The page count that printing stored shows once nothing is left unwritten.
    if (header && journal && !header->HasChanges() && !journal->HasChanges()) {
        // Refreshing reads the stored header again, so it is done only when neither the header nor
        // the journal record has pending changes that it could discard.
        header->Refresh();
        ShowSheetValues();
    }
}
