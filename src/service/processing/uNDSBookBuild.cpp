/*
 * Builds purchase or sales book documents, as FBookKind says, with one book per legal entity and
 * stage. Stages 0 and 1 walk one selection of journal documents for the main book and its
 * additional sheets; stage 2 walks accounting entries and writes storno rows for advance invoices
 * into the opposite book. Each source goes through WriteToBook, which runs as one unit of RunUnit:
 * find or create the book, add rows, bring the totals along, and keep all of it or nothing.
 * FBookDocs, FBooks and FNpp hold the ids, open books and next row numbers by legal entity, and
 * start empty at each stage. After a stage its books are read back and recalculated.
 */
#include "service/processing/uNDSBookBuild.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uAccount.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "service/processing/uProcessingRows.h"
#include "shell/console/uAppConsole.h"

#include <QScopeGuard>
#include <QTime>

namespace {

const QString kReceivedInvoice = QStringLiteral("СФ_ПОЛУЧЕННЫЙ");
const QString kIssuedInvoice = QStringLiteral("СФ_ВЫДАННЫЙ");

// The document kinds that enter the main purchase book directly, without being invoices.
// IsDocumentEligible lets them in at stage 0 only, and WriteBookRow chooses the accounts of a row
// by this list and the next.
const QStringList& PurchaseSources()
{
    static const QStringList kinds{QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ПОСТУПЛЕНИЕ_ОС")};
    return kinds;
}

const QStringList& SalesSources()
{
    static const QStringList kinds{QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("РЕАЛИЗАЦИЯ_ОС")};
    return kinds;
}

bool IsInvoice(const QString& kind)
{
    return VatBookLine::IsInvoiceKind(kind);
}

QString TextOf(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// Null counts as zero, so a document without a VAT amount is not taken for a negative one.
double NumberOf(const cds::Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

int IdOf(const cds::Value& v)
{
    return RefIdOf(v);
}

// Whether the set's table has the column of a key ("_SUM_").
bool HasTableColumn(TDnDataSet* set, const QString& key)
{
    // Drops the leading underscore, so "_SUM_" is looked up as "SUM_". A missing set has no
    // columns.
    return set && set->Columns.FindByName(key.mid(1).toUpper());
}

// Sets a column of the current record when the set has it.
void Put(TDnDataSet* set, const char* key, const cds::Value& value)
{
    const QString k = QString::fromLatin1(key);
    // A column the table lacks is passed over silently, which lets the same code fill tables with
    // different columns. A misspelt key therefore shows only as a column left unfilled.
    if (HasTableColumn(set, k))
        set->SetFieldValue(k, value);
}

// A column the header does not have reads as null, just like an unfilled one, so callers need not
// know which kinds have which columns.
cds::Value HeaderOrNull(TDocument& d, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return HasTableColumn(d.Header, k) ? d.HeaderValue(k) : cds::Value();
}

// The accounts and analytics of a row's side `to` from the header columns of side `from` of p.
void CopyAccounts(TDnDataSet* r, TDocument& p, const char* to, const char* from)
{
    for (int n = 0; n <= 5; ++n) {
        // Pass 0 copies the account, passes 1 to 5 its analytics. With to "KS" and from "DS", pass
        // 2 copies _IDANL2DS_ to _IDANL2KS_.
        const QString t = n == 0 ? QStringLiteral("_IDACC%1_").arg(QLatin1String(to)) : QStringLiteral("_IDANL%1%2_").arg(n).arg(QLatin1String(to));
        const QString f = n == 0 ? QStringLiteral("_IDACC%1_").arg(QLatin1String(from)) : QStringLiteral("_IDANL%1%2_").arg(n).arg(QLatin1String(from));
        const cds::Value v = HeaderOrNull(p, f.toLatin1().constData());
        // A null is written as 0, so the row holds no null among these ids.
        if (HasTableColumn(r, t))
            r->SetFieldValue(t, v.isNull() ? cds::Value(0) : v);
    }
}

// The eleven amounts of a row, each times the sign.
void PutAmounts(TDnDataSet* r, const VatBookLine::TAmounts& a, double s)
{
    Put(r, "_SUMFREE18_", cds::Value(s * a.Free18));
    Put(r, "_SUMNDS18_", cds::Value(s * a.Vat18));
    Put(r, "_SUMFREE10_", cds::Value(s * a.Free10));
    Put(r, "_SUMNDS10_", cds::Value(s * a.Vat10));
    Put(r, "_SUMFREED_", cds::Value(s * a.FreeOther));
    Put(r, "_SUMNDSD_", cds::Value(s * a.VatOther));
    Put(r, "_STNDSDOP_", cds::Value(s * a.OtherRate));
    Put(r, "_SUMFREE0_", cds::Value(s * a.Free0));
    Put(r, "_SUMFREE_", cds::Value(s * a.Exempt));
    Put(r, "_SUM_", cds::Value(s * a.Sum));
    Put(r, "_NDS_", cds::Value(s * a.Vat));
}

// The columns every new row of a book starts with.
bool InsertBookRow(TDocument& book, int npp)
{
    // Leaves the row inserted but not posted: the caller fills in the rest and posts it.
    TDnDataSet* r = book.Rows;
    if (!r->Insert())
        return false;
    Put(r, "_CONNECT_", cds::Value(book.ConnectId));
    Put(r, "_NPP_", cds::Value(npp));
    Put(r, "_GTD_", cds::Value(QString()));
    Put(r, "_COUNTRY_", cds::Value(QString()));
    return true;
}

// The safe answer to a question nobody sees: the button that changes nothing.
int SafeAnswer(int flags)
{
    // The order of the tests is the order of preference: Yes, No and Cancel give Cancel, while Yes
    // and No give No. A box with none of the three gets its first button, and one with no buttons
    // listed gets OK.
    const QList<int> buttons = MessageBoxButtons(flags);
    if (buttons.contains(IDABORT))
        return IDABORT;
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    if (buttons.contains(IDNO))
        return IDNO;
    return buttons.isEmpty() ? IDOK : buttons.first();
}

}  // namespace

// Called inside a unit, with 1 after its rows and with 2 after the totals are applied. A
// std::exception thrown from it makes the unit fail, as one thrown by the work itself does.
std::function<void(int step)> TNDSBookBuild::StepHook;

TNDSBookBuild::TNDSBookBuild(QObject* owner) : TProcessing(owner)
{
    // The order is binding: the index of a stage here is the number that StageBookKind and the
    // checks of FStage use.
    Stages = {QStringLiteral("Формирование книги покупок (продаж)"), QStringLiteral("Формирование доп.листов книги покупок (продаж)"),
              QStringLiteral("Формирование сторнировочных записей")};
}

TNDSBookBuild::~TNDSBookBuild() = default;

QString TNDSBookBuild::MainBookKind() const
{
    // 0 stands for purchases, and any other value reads as sales here and in the methods below.
    // Values other than 0 and 1 are turned away in IsDocumentEligible.
    return FBookKind == 0 ? QStringLiteral("КНИГА_ПОКУПОК") : QStringLiteral("КНИГА_ПРОДАЖ");
}

QString TNDSBookBuild::ExtraSheetKind() const
{
    return FBookKind == 0 ? QStringLiteral("КНИГА_ПОКУПОК_ДОП_ЛИСТ") : QStringLiteral("КНИГА_ПРОДАЖ_ДОП_ЛИСТ");
}

QString TNDSBookBuild::StornoBookKind() const
{
    // The storno rows of one book's run go into the other book.
    return FBookKind == 0 ? QStringLiteral("КНИГА_ПРОДАЖ_СТОРНО") : QStringLiteral("КНИГА_ПОКУПОК_СТОРНО");
}

QString TNDSBookBuild::AdvanceInvoiceKind() const
{
    return FBookKind == 0 ? kReceivedInvoice : kIssuedInvoice;
}

QString TNDSBookBuild::AdvanceInvoiceBook() const
{
    return FBookKind == 0 ? QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ") : QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ");
}

QString TNDSBookBuild::StageBookKind(int stage) const
{
    // Any stage other than 0 and 1 gives the storno book.
    return stage == 0 ? MainBookKind() : stage == 1 ? ExtraSheetKind() : StornoBookKind();
}

// Builds the filter on the invoice date. Either end of the period may be open, and with both open
// the result is empty, meaning no restriction by date.
QString TNDSBookBuild::InvoiceDateCondition(const QDate& begin, const QDate& end)
{
    // A date can be valid for QDate and still be the zero date that stands for an unfilled one, so
    // both are tested.
    const bool hasBegin = begin.isValid() && !IsZeroDate(begin);
    const bool hasEnd = end.isValid() && !IsZeroDate(end);
    auto quoted = [](const QDate& d) { return QLatin1Char('"') + FormatShortDate(d) + QLatin1Char('"'); };
    if (hasBegin && hasEnd)
        return QStringLiteral("(SFDATE_ >= %1) and (SFDATE_ <= %2)").arg(quoted(begin), quoted(end));
    if (hasBegin)
        return QStringLiteral("(SFDATE_ >= %1)").arg(quoted(begin));
    // With only an upper end, documents without an invoice date are excluded explicitly.
    if (hasEnd)
        return QStringLiteral("(SFDATE_ is not null) and (SFDATE_ <= %1)").arg(quoted(end));
    return QString();
}

double TNDSBookBuild::DocumentNetAmount(TDocument& document)
{
    return VatBookLine::DocumentNetAmount(document);
}

VatBookLine::TAmounts TNDSBookBuild::SplitByVatRate(TDocument& document)
{
    return VatBookLine::DocumentAmounts(document, true, true);
}

// ---- preparation ----------------------------------------------------------------------------

bool TNDSBookBuild::Prepare()
{
    // The object can be run again, so everything left from the previous run goes first, including
    // the messages and the lists of books made.
    FDocJournal.reset();
    FEntryJournal.reset();
    FAdvanceInvoices.reset();
    FInvoiceSearch.reset();
    FBookDocs.clear();
    FBooks.clear();
    FNpp.clear();
    FAdvancePairs.clear();
    Messages.clear();
    for (QList<int>& books : BookDocuments)
        books.clear();
    // Checked before any data set is created, so a refused period costs nothing.
    if (!CheckPeriodInTotalsRange())
        return false;
    ShowOperation(QStringLiteral("[Идет настройка выборок]"));
    TAppConsole* console = AppConsole();
    // Read once per run; WriteBookRow uses it to decide where the accounts of a source document's
    // row come from.
    FBudget = console && console->BudgetMode();
    FDocJournal = std::make_unique<TJournalDoc>(nullptr, QString());
    FEntryJournal = std::make_unique<TJournalEntries>(nullptr, -1);
    FAdvanceInvoices = std::make_unique<TDnDataSet>(nullptr, AdvanceInvoiceBook());
    FInvoiceSearch = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    // Kept from run to run, unlike the sets above, since AddStornoRow sets its account id before
    // each use.
    if (!FAccount)
        FAccount = std::make_unique<TAccount>();
    return FDocJournal->MainDataSet && FEntryJournal->MainDataSet && FAdvanceInvoices->IsReady && FInvoiceSearch->IsReady;
}

bool TNDSBookBuild::Finish()
{
    // FSelection points into one of the two journals and does not own it, so it is cleared before
    // they are freed. Messages and BookDocuments stay filled for whoever reads the result.
    FSelection = nullptr;
    FBooks.clear();
    FNpp.clear();
    FDocJournal.reset();
    FEntryJournal.reset();
    FAdvanceInvoices.reset();
    FInvoiceSearch.reset();
    if (!Messages.isEmpty())
        if (TAppConsole* console = AppConsole())
            console->ShowMonitor();
    return true;
}

// Finds the operation whose ids go into the new books and their rows. A missing document kind is a
// failure that ends the opening of the stage, but a kind without an operation is only reported:
// the books are then made with zeros.
bool TNDSBookBuild::ReadOperation(const QString& bookKind, bool withDebit)
{
    // Zeroed first, so that nothing from the previous stage's operation survives an early return.
    FOperationId = FOperationAccount = FOperationDebitAccount = FOperationDebitAnalytic1 = 0;
    TAppConsole* console = AppConsole();
    TDnDataSet* kinds = DocumentKinds();
    if (!console || !kinds || !kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(bookKind), false, cds::LocateDefault)) {
        AddMessage(QStringLiteral("Не найден вид документа %1!").arg(bookKind));
        return false;
    }
    const int kindId = IdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    // The operation of the book's kind with the least id, as the book of operations lists them.
    const QList<TProcessingRow> operations = ProcessingRows::Read(
        console->DataSetByName(QStringLiteral("HOperDataSet")),
        {QStringLiteral("ID_"), QStringLiteral("OWNER_"), QStringLiteral("ELEMENT_"), QStringLiteral("DEL_"), QStringLiteral("IDACCFKS_"),
         QStringLiteral("IDACCBS_"), QStringLiteral("IDANL1BS_")});
    const TProcessingRow* first = nullptr;
    for (const TProcessingRow& op : operations) {
        if (op.Int(QStringLiteral("OWNER_")) != kindId || op.Text(QStringLiteral("ELEMENT_")) != QLatin1String("1"))
            continue;
        // Operations with DEL_ set are passed over only when the debit side is wanted.
        if (withDebit && op.Text(QStringLiteral("DEL_")) == QLatin1String("1"))
            continue;
        // Keeps the least id whatever the order of reading: 14, 9, 21 ends with 9. The pointer
        // leads into the list above, which must therefore outlive it.
        if (!first || op.Int(QStringLiteral("ID_")) < first->Int(QStringLiteral("ID_")))
            first = &op;
    }
    if (!first) {
        AddMessage(QStringLiteral("Для вида документа \"%1\" не задана хозяйственная операция: книги формируются без нее.").arg(bookKind));
        return true;
    }
    FOperationId = int(first->Int(QStringLiteral("ID_")));
    FOperationAccount = int(first->Int(QStringLiteral("IDACCFKS_")));
    if (withDebit) {
        FOperationDebitAccount = int(first->Int(QStringLiteral("IDACCBS_")));
        FOperationDebitAnalytic1 = int(first->Int(QStringLiteral("IDANL1BS_")));
    }
    return true;
}

// ---- stages 0 and 1: the main book and its additional sheets -------------------------------

bool TNDSBookBuild::OpenStage0()
{
    // Only stage 0 filters and opens the journal. Stage 1 walks the same selection again, and the
    // two differ in which documents AddBookRows accepts.
    if (FStage == 0) {
        ShowOperation(QStringLiteral("[Открывается справочник операций]"));
        ShowOperation(QStringLiteral("[Открывается журнал документов]"));
        TDnDataSet* journal = FDocJournal->MainDataSet;
        const QString dates = InvoiceDateCondition(FBeginDate, FEndDate);
        journal->AddCondition(dates.isEmpty() ? QString() : QLatin1Char('(') + dates + QLatin1Char(')'), true);
        if (LegalEntityId != 0)
            journal->AddCondition(journal->IdTerm(QStringLiteral("IDURL_"), LegalEntityId));
        journal->AddCondition(QStringLiteral("DEL_='0'"));
        journal->AddCondition(QStringLiteral("ISPOST_='1'"));
        if (!journal->Open())
            return false;
        // Rows are numbered in the order the documents are met, so this index is also the order of
        // the book: by invoice date, then by number.
        journal->SetIndexFields(QStringLiteral("_SFDATE_;SFNUM_"));
    }
    FSelection = FDocJournal->MainDataSet;
    // Follows the selection because each stage writes a different book kind and so needs its own
    // operation.
    if (!ReadOperation(StageBookKind(FStage), true))
        return false;
    // The maps are keyed by legal entity alone. Kept over from the previous stage, they would send
    // this stage's rows into a book of the wrong kind.
    FBookDocs.clear();
    FBooks.clear();
    FNpp.clear();
    return true;
}

bool TNDSBookBuild::IsDocumentEligible(int stage)
{
    if (FBookKind != 0 && FBookKind != 1)
        return false;
    // An entry counts when its debit and credit accounts form a pair read by OpenStage2 and the
    // pair belongs to the side being built: "0" for purchases, "1" for sales.
    if (stage == 2) {
        const QPair<int, int> pair{IdOf(FSelection->GetFieldValue(QStringLiteral("_IDACCDT_"))),
                                   IdOf(FSelection->GetFieldValue(QStringLiteral("_IDACCCT_")))};
        const auto it = FAdvancePairs.constFind(pair);
        return it != FAdvancePairs.constEnd() && *it == (FBookKind == 0 ? QLatin1String("0") : QLatin1String("1"));
    }
    TDnDataSet* kinds = DocumentKinds();
    const int kindId = IdOf(FSelection->GetFieldValue(QStringLiteral("_IDCODE_")));
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), false, cds::LocateDefault))
        return false;
    const QString kind = TextOf(kinds->GetFieldValue(QStringLiteral("_KIND_")));
    // The invoices of the other side come into this book only when their VAT is negative;
    // AddBookRows then looks at them more closely.
    const bool negativeVat = NumberOf(FSelection->GetFieldValue(QStringLiteral("_DOCNDS_"))) < 0;
    const QString own = FBookKind == 0 ? kReceivedInvoice : kIssuedInvoice;
    const QString other = FBookKind == 0 ? kIssuedInvoice : kReceivedInvoice;
    if (kind == own || (kind == other && negativeVat))
        return true;
    // Documents that are not invoices go into the main book only, never onto additional sheets.
    return stage == 0 && (FBookKind == 0 ? PurchaseSources() : SalesSources()).contains(kind);
}

// Runs the work in one transaction with message boxes answered automatically, and returns false
// when the work fails or throws a std::exception.
bool TNDSBookBuild::RunUnit(const std::function<bool()>& work)
{
    // Questions are not answered unseen: each gets the answer that changes nothing and its text
    // goes to the message list.
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
        AddMessage(r.Text);
        return SafeAnswer(r.CallerFlags ? r.CallerFlags : r.Flags);
    });
    // The guard puts the earlier presenter back on every way out, including an exception that the
    // catch below does not take.
    const auto restore = qScopeGuard([&previous] { SetMessageBoxPresenter(previous); });
    // Copied before the work, so that a book registered by a unit that then fails can be forgotten
    // again.
    const QMap<int, int> books = FBookDocs;
    bool ok = false;
    try {
        ok = RunInOneTransaction(work);
    } catch (const std::exception& e) {
        AddMessage(QString::fromUtf8(e.what()));
        ok = false;
    }
    // A book made by a unit that was rolled back does not exist.
    if (!ok)
        FBookDocs = books;
    return ok;
}

// The return value is false in every case; the outcome shows in the counters and the end of the
// run in stop. Records that are not eligible change neither counter.
bool TNDSBookBuild::ProcessRecord0(bool& stop)
{
    // A break stops the run between two units.
    stop = FBreak;
    if (stop)
        return false;
    if (!IsDocumentEligible(FStage))
        return false;
    const QString number = TextOf(FSelection->GetFieldValue(QStringLiteral("_DOCNUM_")));
    const QDate date = FSelection->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    ShowState(QStringLiteral("ДОКУМЕНТ: N. ") + number + QStringLiteral(" от ") + FormatShortDate(date));
    const int id = IdOf(FSelection->GetFieldValue(QStringLiteral("_ID_")));
    const int kindId = IdOf(FSelection->GetFieldValue(QStringLiteral("_IDCODE_")));
    std::unique_ptr<TDocument> d;
    if (DocumentKindKnown(kindId)) {
        // Silences the messages of loading for this block; a document that fails to load is
        // reported once, below.
        TMessagesSuppressor quiet;
        d.reset(TDocument::CreateByKindId(nullptr, kindId, id));
    }
    bool written = false;
    if (d && d->Loaded && d->JournalRecord && d->JournalRecord->RecordCount() > 0)
        written = AddBookRows(*d, FStage);
    else
        AddMessage(QStringLiteral("Документ № %1 от %2 не загружен и в книгу не включен.").arg(number, FormatShortDate(date)));
    // A document turned down by AddBookRows and one that could not be loaded or written are
    // counted alike, as not modified.
    ++(written ? FModifiedCount : FNotModifiedCount);
    return false;
}

// Decides whether and with what sign a document enters the book of the stage, then writes its one
// or two rows as a single unit.
bool TNDSBookBuild::AddBookRows(TDocument& d, int stage)
{
    const bool invoice = IsInvoice(d.Kind);
    // The additional-sheet split and the negative invoices of the other side, before anything is written.
    if (invoice) {
        const bool extra = TextOf(HeaderOrNull(d, "_ISDOPLIST_")) == QLatin1String("1");
        // Splits the shared selection between the stages: an invoice marked for an additional
        // sheet passes at stage 1 only, an unmarked one at stage 0 only.
        if (extra != (stage == 1))
            return false;
        if (NumberOf(d.JournalValue(QStringLiteral("_DOCNDS_"))) < 0) {
            const bool correction = TextOf(HeaderOrNull(d, "_ISCORECT_")) == QLatin1String("1");
            const QString own = FBookKind == 0 ? kReceivedInvoice : kIssuedInvoice;
            // For negative VAT the two sides are treated as opposites: an invoice of the own side
            // is dropped if it is a correction, one of the other side if it is not. So when
            // purchases are built, an issued correction with VAT -180 goes in and a received one
            // stays out.
            if (d.Kind == own ? correction : !correction)
                return false;
        }
    }
    const bool corrected = invoice && TextOf(HeaderOrNull(d, "_ISISPRAV_")) == QLatin1String("1");
    std::unique_ptr<TDocument> corrects;
    if (corrected) {
        const int basis = IdOf(HeaderOrNull(d, "_IDDOCOSN_"));
        if (basis != 0) {
            TMessagesSuppressor quiet;
            corrects = std::make_unique<TDocument>(nullptr, QString(), basis);
        }
        // Without the document it corrects, the reversing row could not be written. The invoice is
        // left out altogether, since its new amounts alone would count on top of the old ones.
        if (!corrects || !corrects->Loaded || !corrects->JournalRecord || corrects->JournalRecord->RecordCount() == 0) {
            AddMessage(QStringLiteral("Исправленная СФ № %1 от %2: не найден исправляемый документ! СФ в книгу не включена.")
                           .arg(TextOf(d.JournalValue(QStringLiteral("_DOCNUM_"))),
                                FormatShortDate(d.JournalValue(QStringLiteral("_DOCDATE_")).toDate())));
            return false;
        }
    }
    // An invoice from the other side has negative amounts here, so the sign is turned: VAT of -180
    // on an issued invoice enters the purchase book as 180.
    const bool negated = (FBookKind == 0 && d.Kind == kIssuedInvoice) || (FBookKind == 1 && d.Kind == kReceivedInvoice);
    const int legalEntity = IdOf(d.JournalValue(QStringLiteral("_IDURL_")));
    return WriteToBook(legalEntity, StageBookKind(stage), [&](TDocument& book) -> bool {
        // First the corrected document with reversed amounts, then the invoice itself. For a sum
        // corrected from 1000 to 1200 the rows are -1000 and 1200, and the book grows by 200. Both
        // belong to one unit, so neither remains without the other.
        if (corrects && !WriteBookRow(book, d, *corrects, -1, true))
            return false;
        return WriteBookRow(book, d, d, negated ? -1 : 1, false);
    });
}

// Adds the rows that the callback writes to the legal entity's book, creating the book when
// needed. The callback must take its row numbers from FNextNpp and add its amounts to FUnitSum and
// FUnitVat, because the totals are brought forward from those two alone.
bool TNDSBookBuild::WriteToBook(int legalEntity, const QString& bookKind, const std::function<bool(TDocument&)>& rows)
{
    bool made = false;
    const bool ok = RunUnit([&]() -> bool {
        // The book stays open between units: reading it whole for every source would make the
        // build grow with the square of the book's rows.
        auto open = FBooks.find(legalEntity);
        if (open == FBooks.end()) {
            std::unique_ptr<TDocument> book = BookOf(legalEntity, bookKind, made);
            if (!book)
                return false;
            open = FBooks.emplace(legalEntity, std::move(book)).first;
        }
        TDocument& book = *open->second;
        // Reset for each unit, so they hold only what its own rows add.
        FUnitSum = FUnitVat = 0;
        // The rows' numbers go on from the book's last one, counted here instead of sorting the
        // book's rows for every new row.
        auto npp = FNpp.find(legalEntity);
        if (npp == FNpp.end())
            npp = FNpp.emplace(legalEntity, book.NextRowNpp()).first;
        // A working copy, stored back only after the book is applied. If the next number is 8 and
        // the unit writes two rows, they get 8 and 9, and 10 is kept for the next unit.
        FNextNpp = npp->second;
        if (!rows(book))
            return false;
        if (StepHook)
            StepHook(1);
        // The book's totals follow its rows in the same unit: the unit's rows are added to them (a
        // book is kept in the national currency), as summing every row again would give, without
        // walking the whole book for every source.
        TDnDataSet* j = book.JournalRecord;
        j->Edit();
        auto add = [j](const QString& key, double amount) {
            // Rounded to two decimals at every addition, so that binary fractions do not pile up
            // over a long run. A total whose column the journal lacks is passed over.
            if (HasTableColumn(j, key))
                j->SetFieldValue(key, cds::Value(RoundByFactor(100, NumberOf(j->GetFieldValue(key)) + amount)));
        };
        add(QStringLiteral("_DOCSUM_"), FUnitSum);
        add(QStringLiteral("_DOCSUMRUR_"), FUnitSum);
        add(QStringLiteral("_DOCNDS_"), FUnitVat);
        add(QStringLiteral("_DOCNDSRUR_"), FUnitVat);
        if (!j->Post() || !book.ApplyDocument(false))
            return false;
        npp->second = FNextNpp;
        if (StepHook)
            StepHook(2);
        // Registered last, when the rows and totals are written. RunUnit takes the entry back if
        // the unit fails after this.
        if (made)
            FBookDocs.insert(legalEntity, book.ConnectId);
        return true;
    });
    // After a unit that was rolled back the open book may hold what was not written: it is read
    // afresh by the next unit.
    if (!ok) {
        FBooks.erase(legalEntity);
        FNpp.erase(legalEntity);
    }
    return ok;
}

// Gives the legal entity's book for this stage, opening the one already made or creating a new
// one. Null means failure, and made is true only for a book newly created and numbered.
std::unique_ptr<TDocument> TNDSBookBuild::BookOf(int legalEntity, const QString& bookKind, bool& made)
{
    made = false;
    // Reached when the id is known but the open copy is gone, as after a failed unit: the book is
    // then loaded again instead of a second one being made.
    if (FBookDocs.contains(legalEntity)) {
        auto book = std::make_unique<TDocument>(nullptr, bookKind, FBookDocs.value(legalEntity));
        return book->Loaded && book->JournalRecord->RecordCount() > 0 ? std::move(book) : nullptr;
    }
    auto book = std::make_unique<TDocument>(nullptr, bookKind, 0);
    if (!book->Loaded || !book->JournalRecord || !book->Header || !book->Rows) {
        AddMessage(QStringLiteral("Не найден вид документа %1!").arg(bookKind));
        return nullptr;
    }
    TAppConsole* console = AppConsole();
    const QDate today = QDate::currentDate();
    const QString now = FormatTimeText(QTime::currentTime());
    TDnDataSet* j = book->JournalRecord;
    // The journal record comes first because posting it yields the id that ties the header, the
    // rows and the extra sets to the document.
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(book->KindId));
    j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(book->KindJournalId));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
    Put(j, "_IDUSER_", cds::Value(console ? console->CurrentUserId() : 0));
    // A book is dated with the day it is built, not with a day of its period; ExistingBooks allows
    // for that.
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(today));
    Put(j, "_INPDATE_", cds::Value(today));
    Put(j, "_DOCTIME_", cds::Value(now));
    Put(j, "_INPTIME_", cds::Value(now));
    Put(j, "_IDHOPER_", cds::Value(FOperationId));
    Put(j, "_IDACCOPER_", cds::Value(FOperationAccount));
    Put(j, "_ISNDS_", cds::Value(QStringLiteral("1")));
    j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
    // The totals start at zero because WriteToBook adds each unit to what is already there.
    for (const char* key : {"_DOCSUM_", "_DOCNDS_", "_DOCCOL_"})
        Put(j, key, cds::Value(0.0));
    if (!j->Post())
        return nullptr;
    const int id = IdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    book->ConnectId = id;
    book->Header->Insert();
    book->Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    if (!book->Header->Post())
        return nullptr;
    // The sets were opened for a document without an id, so they have to be pointed at the new one
    // before any row is added. Extra sets that the kind does not have are null.
    for (TDnDataSet* set : {book->Rows, book->Extra1, book->Extra2, book->Extra3})
        if (set)
            set->ConnectId = id;
    // Numbered in the legal entity's numbering of the kind, under the kind's numbering lock.
    if (!WriteNumberedDocument(book.get())) {
        AddMessage(QStringLiteral("Документ \"%1\" для юр. лица с кодом %2 не записан: не удалось присвоить номер.")
                       .arg(book->KindTitle.isEmpty() ? bookKind : book->KindTitle)
                       .arg(legalEntity));
        return nullptr;
    }
    made = true;
    return book;
}

// Writes one row. The amounts and details come from p, the marks of correction from d; the two are
// the same document except on the reversal pass, where p is the document being corrected. The row
// is posted here, while the book's totals are left to WriteToBook.
bool TNDSBookBuild::WriteBookRow(TDocument& book, TDocument& d, TDocument& p, int sign, bool reversalPass)
{
    const bool pInvoice = IsInvoice(p.Kind);
    const bool dInvoice = IsInvoice(d.Kind);
    const VatBookLine::TAmounts a = SplitByVatRate(p);
    TDnDataSet* r = book.Rows;
    // The number is used up even if the insertion fails, which does no harm, as a failed unit
    // drops its count.
    if (!InsertBookRow(book, FNextNpp++))
        return false;
    Put(r, "_ITEMDATE_", p.JournalValue(QStringLiteral("_SFDATE_")));
    Put(r, "_SFNUM_", p.JournalValue(QStringLiteral("_SFNUM_")));
    Put(r, "_SFDATE_", p.JournalValue(QStringLiteral("_SFDATE_")));
    Put(r, "_IDKAG_", HeaderOrNull(p, "_IDKAG_"));
    Put(r, "_IDDOG_", HeaderOrNull(p, "_IDDOG_"));
    Put(r, "_ISAVANS_", cds::Value(pInvoice && TextOf(HeaderOrNull(p, "_ISAVANS_")) == QLatin1String("1") ? QStringLiteral("1")
                                                                                                         : QStringLiteral("0")));
    if (pInvoice)
        Put(r, "_DLDATE_", HeaderOrNull(p, "_DLDATE_"));
    Put(r, "_IDDOCOSN_", cds::Value(p.ConnectId));
    // The row's mark is "1" where the document's own is "0"; in other cases the column is left as
    // inserted.
    if (TextOf(HeaderOrNull(p, "_ISMAKEENT_")) == QLatin1String("0"))
        Put(r, "_ISMAKEENT_", cds::Value(QStringLiteral("1")));
    for (const char* key : {"_OPLDATE_", "_OPRDATE_", "_SFPNUM_", "_SFPDATE_", "_NDSCODE_", "_PDNUM_", "_PDDATE_"}) {
        const cds::Value v = HeaderOrNull(p, key);
        // Only filled values are copied, so that a null does not overwrite what the new row
        // already has.
        if (!v.isNull())
            Put(r, key, v);
    }
    if (pInvoice) {
        Put(r, "_NUMCOR_", HeaderOrNull(p, "_DOCOSNNUM_"));
        Put(r, "_DATECOR_", HeaderOrNull(p, "_DOCOSNDAT_"));
    }
    if (dInvoice) {
        const bool correction = TextOf(HeaderOrNull(d, "_ISCORECT_")) == QLatin1String("1");
        const bool corrected = TextOf(HeaderOrNull(d, "_ISISPRAV_")) == QLatin1String("1");
        // A corrected invoice is marked "1" and takes precedence over the mark "2" of a
        // correction. On the reversal pass the first test is off, so that row gets "2" or no mark
        // at all.
        if (corrected && !reversalPass)
            Put(r, "_ISCORECT_", cds::Value(QStringLiteral("1")));
        else if (correction)
            Put(r, "_ISCORECT_", cds::Value(QStringLiteral("2")));
        if (pInvoice && correction && sign < 0)
            Put(r, "_ISSTORNO_", cds::Value(QStringLiteral("1")));
        // The number and date of the correction belong to the new row only; the reversing row
        // describes the earlier document and goes without them.
        if (corrected && !reversalPass) {
            Put(r, "_NUMISM_", HeaderOrNull(p, "_ISPRAVNUM_"));
            Put(r, "_DATEISM_", HeaderOrNull(p, "_ISPAVDATE_"));
        }
    }
    PutAmounts(r, a, sign);
    // Must take the same sign as the row, or the totals would drift from the rows: a sum of 1000
    // written with sign -1 lowers the book by 1000.
    FUnitSum += sign * a.Sum;
    FUnitVat += sign * a.Vat;

    // The accounts of the row by the kind of the document written.
    const bool source = PurchaseSources().contains(p.Kind) || SalesSources().contains(p.Kind);
    bool corrAccount = false;
    if (source && FBudget) {
        CopyAccounts(r, p, "BS", "XS");
        // The credit side is taken from the document's DS account when it has one, otherwise from
        // its BS account.
        CopyAccounts(r, p, "KS", IdOf(HeaderOrNull(p, "_IDACCDS_")) != 0 ? "DS" : "BS");
    } else if (source) {
        // Outside budget mode the debit side is that of the operation found by ReadOperation, or
        // zeros when there was none. The other account is set after the row is posted.
        Put(r, "_IDACCBS_", cds::Value(FOperationDebitAccount));
        Put(r, "_IDANL1BS_", cds::Value(FOperationDebitAnalytic1));
        corrAccount = true;
    } else if (pInvoice) {
        CopyAccounts(r, p, "BS", "BS");
        CopyAccounts(r, p, "KS", "KS");
    }
    if (!r->Post())
        return false;
    if (corrAccount) {
        // The document's rows may stand anywhere after the amounts were computed, so they are set
        // back to the first one before the account is looked up.
        if (p.Rows && p.Rows->RecordCount() > 0)
            p.Rows->First();
        SetInvoiceCorrAccount(&book, &p, true);
    }
    return true;
}

bool TNDSBookBuild::RecalcBooks()
{
    // Each unit already brought its book's totals in line with its rows; a book is read back to
    // make sure nothing differs (a second look costs one reading per book).
    for (auto it = FBookDocs.constBegin(); it != FBookDocs.constEnd(); ++it) {
        const int id = it.value();
        // The id is recorded before the check, so a book whose totals could not be recalculated is
        // still listed for its stage.
        BookDocuments[FStage].append(id);
        const bool ok = RunUnit([&]() -> bool {
            TDocument book(nullptr, StageBookKind(FStage), id);
            if (!book.Loaded)
                return false;
            return book.RecalcDocSumFromRows(false) && book.ApplyDocument(false);
        });
        // Such a book is reported and the others go on; the method returns true regardless, so the
        // stage does not fail over totals.
        if (!ok)
            AddMessage(QStringLiteral("Итоги книги с кодом %1 не пересчитаны.").arg(id));
    }
    return true;
}

bool TNDSBookBuild::AfterLoop0()
{
    return RecalcBooks();
}

// ---- stage 2: storno rows of advance invoices -----------------------------------------------

bool TNDSBookBuild::OpenStage2()
{
    ShowOperation(QStringLiteral("[Открывается справочник проводок авансов]"));
    {
        // The set is needed only to fill the map, so it lives in a block of its own. A pair of
        // accounts met twice keeps the value read last.
        TDnDataSet pairs(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"));
        if (!pairs.IsReady || !pairs.Open())
            return false;
        for (const TProcessingRow& row :
             ProcessingRows::Read(&pairs, {QStringLiteral("IDDEBET_"), QStringLiteral("IDCREDIT_"), QStringLiteral("ISBUYER_")}))
            FAdvancePairs.insert({int(row.Int(QStringLiteral("IDDEBET_"))), int(row.Int(QStringLiteral("IDCREDIT_")))},
                                 row.Text(QStringLiteral("ISBUYER_")));
    }
    ShowOperation(QStringLiteral("[Открывается журнал проводок]"));
    TDnDataSet* entries = FEntryJournal->MainDataSet;
    const QString period = PeriodCondition();
    entries->AddCondition(period.isEmpty() ? QString() : QLatin1Char('(') + period + QLatin1Char(')'), true);
    if (LegalEntityId != 0)
        entries->AddCondition(entries->IdTerm(QStringLiteral("IDURL_"), LegalEntityId));
    if (!entries->Open())
        return false;
    // The rows of the storno book follow this order, by date and number of the document.
    entries->SetIndexFields(QStringLiteral("_DOCDATE_;DOCNUM_"));
    FSelection = entries;
    // The storno book takes the operation of its kind without a debit account.
    if (!ReadOperation(StornoBookKind(), false))
        return false;
    // The books of the earlier stages are of other kinds and must not receive storno rows.
    FBookDocs.clear();
    FBooks.clear();
    FNpp.clear();
    return true;
}

bool TNDSBookBuild::ProcessRecord2(bool& stop)
{
    stop = FBreak;
    if (stop)
        return false;
    // The eligibility test needs the accounts of the entry alone, so it comes before the searches
    // of AddStornoRow, which open several sets per entry.
    if (!IsDocumentEligible(2))
        return false;
    ShowState(QStringLiteral("ДОКУМЕНТ: N. ") + TextOf(FSelection->GetFieldValue(QStringLiteral("_DOCNUM_"))) + QStringLiteral(" от ") +
              FormatShortDate(FSelection->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate()));
    ++(AddStornoRow() ? FModifiedCount : FNotModifiedCount);
    return false;
}

// Goes from the entry to its document, then through the analytics to the record of the advance
// invoice and on to the invoice document. That invoice's amounts, cut down to the share the entry
// covers, become one row of the storno book.
bool TNDSBookBuild::AddStornoRow()
{
    TDnDataSet* e = FSelection;
    const double entryAmount = NumberOf(e->GetFieldValue(QStringLiteral("_SUM_")));
    const int entryDocument = IdOf(e->GetFieldValue(QStringLiteral("_CONNECT_")));
    // The journal record of the entry's document.
    TDnDataSet entryJournal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    entryJournal.AddCondition(entryJournal.IdTerm(QStringLiteral("ID_"), entryDocument), true);
    if (entryDocument == 0 || !entryJournal.Open() || entryJournal.RecordCount() == 0)
        return false;
    // The book is chosen by the legal entity of the entry's document, and the invoice is searched
    // for within the same entity.
    const int legalEntity = IdOf(entryJournal.GetFieldValue(QStringLiteral("_IDURL_")));
    const QDate entryDate = entryJournal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();

    // The advance invoice element: on the analytic of the debit account that keeps the book, else
    // on the credit account's.
    int element = 0;
    // The debit side is tried first. The search ends at the first account that keeps the book of
    // advance invoices, even if no element is filled in there. If the credit account keeps it as
    // its third analytic, _IDANL3CT_ is read.
    for (const char* side : {"DT", "CT"}) {
        FAccount->SetAccountId(IdOf(e->GetFieldValue(QStringLiteral("_IDACC%1_").arg(QLatin1String(side)))));
        const int n = FAccount->SubcontoIndexByKey(AdvanceInvoiceBook());
        if (n >= 1 && n <= 5) {
            element = IdOf(e->GetFieldValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(QLatin1String(side))));
            break;
        }
    }
    if (element == 0)
        return false;
    FAdvanceInvoices->AddCondition(FAdvanceInvoices->IdTerm(QStringLiteral("ID_"), element), true);
    if (!FAdvanceInvoices->Open() || FAdvanceInvoices->RecordCount() == 0)
        return false;
    const QString code = TextOf(FAdvanceInvoices->GetFieldValue(QStringLiteral("_CODE_")));
    const QDate invoiceDate = FAdvanceInvoices->GetFieldValue(QStringLiteral("_DATESF_")).toDate();
    const int basis = IdOf(FAdvanceInvoices->GetFieldValue(QStringLiteral("_IDDOCOSN_")));

    // The advance invoice document: by number and date, else by its basis document; values bound.
    TDnDataSet* s = FInvoiceSearch.get();
    TDnDataSet* kinds = DocumentKinds();
    const int invoiceKind = kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(AdvanceInvoiceKind()), false, cds::LocateDefault)
                                ? IdOf(kinds->GetFieldValue(QStringLiteral("_ID_")))
                                : 0;
    auto search = [&](bool byNumber) {
        if (byNumber) {
            // The number is padded for its column before the comparison, since the code was
            // trimmed when it was read.
            s->AddCondition(s->TextTerm(QStringLiteral("DOCNUM_"), s->PadValue(QStringLiteral("_DOCNUM_"), code)), true);
            s->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(invoiceDate));
        } else {
            s->AddCondition(s->IdTerm(QStringLiteral("IDDOCOSN_"), basis), true);
        }
        // Both ways of searching are held to the kind of the advance invoice and to the legal
        // entity, as a number or a basis document alone could match other documents.
        s->AddCondition(s->IdTerm(QStringLiteral("IDCODE_"), invoiceKind));
        s->AddCondition(s->IdTerm(QStringLiteral("IDURL_"), legalEntity));
        return s->Open() && s->RecordCount() > 0;
    };
    // Number and date come first; the basis document is tried only if they find nothing or the
    // date is missing, and only if a basis is given.
    bool found = invoiceDate.isValid() && search(true);
    if (!found && basis != 0)
        found = search(false);
    if (!found) {
        AddMessage(QStringLiteral("Не обнаружена авансовая СФ № ") + code + QStringLiteral(" от ") + FormatShortDate(invoiceDate) +
                   QStringLiteral("! СФ не будет сторнирована!"));
        return false;
    }
    // If several documents match, the first one is taken.
    s->First();
    const int invoiceId = IdOf(s->GetFieldValue(QStringLiteral("_ID_")));
    std::unique_ptr<TDocument> invoice;
    {
        TMessagesSuppressor quiet;
        invoice = std::make_unique<TDocument>(nullptr, AdvanceInvoiceKind(), invoiceId);
    }
    if (!invoice->Loaded || invoice->JournalRecord->RecordCount() == 0)
        return false;

    VatBookLine::TAmounts a = SplitByVatRate(*invoice);
    const double whole = a.Sum + a.Vat;
    // The share of the invoice that the entry covers, tax included. With a sum of 100000, VAT of
    // 18000 and an entry of 59000 it is 0.5, so the row gets 50000 and 9000. An invoice of zero
    // gives 0 instead of a division by zero.
    const double ratio = whole == 0 ? 0 : entryAmount / whole;
    // OtherRate is missing from the list on purpose of the arithmetic: it is a rate, which a
    // smaller share does not change. Each amount is rounded on its own, so the parts may differ
    // from the total by a hundredth.
    for (double* v : {&a.Free18, &a.Vat18, &a.Free10, &a.Vat10, &a.FreeOther, &a.VatOther, &a.Free0, &a.Exempt, &a.Sum, &a.Vat})
        *v = RoundByFactor(100, *v * ratio);

    return WriteToBook(legalEntity, StornoBookKind(), [&](TDocument& book) -> bool {
        TDnDataSet* r = book.Rows;
        if (!InsertBookRow(book, FNextNpp++))
            return false;
        Put(r, "_ITEMDATE_", cds::Value(entryDate));
        // In a sales run the invoice is named by its own journal number and date, in a purchase
        // run by the number and date kept in its header.
        if (FBookKind == 1) {
            Put(r, "_SFNUM_", invoice->JournalValue(QStringLiteral("_DOCNUM_")));
            Put(r, "_SFDATE_", invoice->JournalValue(QStringLiteral("_DOCDATE_")));
        } else {
            Put(r, "_SFNUM_", HeaderOrNull(*invoice, "_SFPNUM_"));
            Put(r, "_SFDATE_", HeaderOrNull(*invoice, "_SFPDATE_"));
        }
        Put(r, "_IDKAG_", HeaderOrNull(*invoice, "_IDKAG_"));
        Put(r, "_IDDOG_", HeaderOrNull(*invoice, "_IDDOG_"));
        Put(r, "_ISAVANS_", cds::Value(QStringLiteral("1")));
        // The basis of the row is the entry's document; the advance invoice itself is kept apart
        // in _IDAVSFOSN_.
        Put(r, "_IDDOCOSN_", cds::Value(entryDocument));
        Put(r, "_IDAVSFOSN_", cds::Value(invoiceId));
        Put(r, "_ISMAKEENT_", cds::Value(QStringLiteral("0")));
        for (const char* key : {"_OPLDATE_", "_NDSCODE_"}) {
            const cds::Value v = HeaderOrNull(*invoice, key);
            if (!v.isNull())
                Put(r, key, v);
        }
        // Written with sign 1: the amounts go in as computed, because the row stands in the
        // opposite book instead of being negative in its own.
        PutAmounts(r, a, 1);
        FUnitSum += a.Sum;
        FUnitVat += a.Vat;
        CopyAccounts(r, *invoice, "BS", "BS");
        CopyAccounts(r, *invoice, "KS", "KS");
        return r->Post();
    });
}

bool TNDSBookBuild::AfterLoop2()
{
    return RecalcBooks();
}

// ---- what the window asks -------------------------------------------------------------------

int TNDSBookBuild::ExistingBooks() const
{
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds)
        return 0;
    QList<int> kindIds;
    // Counts the main books and the additional sheets; storno books are not included.
    for (const QString& kind : {MainBookKind(), ExtraSheetKind()})
        if (kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), false, cds::LocateDefault))
            kindIds << IdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    int count = 0;
    for (int kindId : kindIds) {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        journal.AddCondition(journal.IdTerm(QStringLiteral("IDCODE_"), kindId), true);
        if (LegalEntityId != 0)
            journal.AddCondition(journal.IdTerm(QStringLiteral("IDURL_"), LegalEntityId));
        journal.AddCondition(QStringLiteral("DEL_='0'"));
        // Only the start of the period limits the search. Books carry the date they were built,
        // which may lie after the period's end, so an upper limit could miss them.
        if (FBeginDate.isValid() && !IsZeroDate(FBeginDate))
            journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FBeginDate), QStringLiteral(">="));
        if (journal.Open())
            count += journal.RecordCount();
    }
    return count;
}

void TNDSBookBuild::AddMessage(const QString& text)
{
    // Kept in the list even when there is no console, and Finish opens the monitor if the list is
    // not empty.
    Messages << text;
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(text);
}
