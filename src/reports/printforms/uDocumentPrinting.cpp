/*
 * Prints one stored document. Run loads it, lets the console choose a template and form key,
 * creates a workbook from them, fills it and hands it to an editor window or to an installed hook.
 * The members Document and Book are set only while Run is working, and the field readers and value
 * setters lean on them, so the fill routines are meant to be reached through Run. The form key
 * picks the fill routine from a table; a key without one gets just its title section. The rest
 * supports the filling: checks of reference paths against the data dictionary, merging of equal
 * goods lines and small code-to-text conversions.
 */
#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uRowsReadOnce.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"

#include <memory>

namespace {

// The hook sits in a function-local static, so it is built on first use and shared by all print
// objects of the process, not kept per instance.
TDocumentPrinting::TShowHook& ShowHookRef()
{
    static TDocumentPrinting::TShowHook hook;
    return hook;
}


}  // namespace

TDocumentPrinting::TDocumentPrinting(QObject* owner) : QObject(owner) {}

TDocumentPrinting::~TDocumentPrinting() = default;

// Same arrangement as the show hook: one clock for the whole process, empty until SetClock
// installs one.
static TDocumentPrinting::TClock& ClockRef()
{
    static TDocumentPrinting::TClock clock;
    return clock;
}

// Swaps the clock and hands back the one before it, so a caller can restore it by passing the
// result in again. Passing an empty clock brings back the system date.
TDocumentPrinting::TClock TDocumentPrinting::SetClock(TClock clock)
{
    TClock previous = std::move(ClockRef());
    // The old clock has just been moved out, so it must be overwritten at once; nothing may call
    // it between these two lines.
    ClockRef() = std::move(clock);
    return previous;
}

// With a clock installed its date wins; otherwise the local system date is used.
QDate TDocumentPrinting::Today()
{
    return ClockRef() ? ClockRef()() : QDate::currentDate();
}

// Works like SetClock: returns the former hook for restoring, and an empty hook makes ShowBook
// open a window again.
TDocumentPrinting::TShowHook TDocumentPrinting::SetShowHook(TShowHook hook)
{
    TShowHook previous = std::move(ShowHookRef());
    ShowHookRef() = std::move(hook);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Reading the document

cds::Value TDocumentPrinting::JournalField(const QString& key) const
{
    // Each of these readers gives a default value instead of failing when the document or the set
    // it reads is absent, so a fill routine can ask without checking first.
    return Document && Document->JournalRecord ? Document->JournalRecord->GetFieldValue(key) : cds::Value();
}

cds::Value TDocumentPrinting::HeaderField(const QString& key) const
{
    return Document && Document->Header ? Document->Header->GetFieldValue(key) : cds::Value();
}

cds::Value TDocumentPrinting::RowField(const QString& key) const
{
    TDnDataSet* rows = Document ? Document->MainDataSet : nullptr;
    // Reads the row the main set currently stands on and does not move it. The record count is
    // checked first because an empty set has no current row to read.
    return rows && rows->RecordCount() > 0 ? rows->GetFieldValue(key) : cds::Value();
}

QString TDocumentPrinting::HeaderText(const QString& key) const
{
    const cds::Value v = HeaderField(key);
    // A null field becomes an empty text. Unlike PathText and TrimmedText, the text is not trimmed
    // here.
    return v.isNull() ? QString() : v.toString();
}

bool TDocumentPrinting::HasRows() const
{
    return Document && Document->MainDataSet && Document->MainDataSet->RecordCount() > 0;
}

bool TDocumentPrinting::BudgetMode() const
{
    TAppConsole* console = AppConsole();
    return console && console->BudgetMode();
}

QString TDocumentPrinting::Option(const QString& key) const
{
    TAppConsole* console = AppConsole();
    // Trimmed so that callers can compare directly with texts such as "1". Without a console the
    // option reads as empty, which counts as switched off in such a comparison.
    return console ? console->OptionByKey(key).toString().trimmed() : QString();
}

// The table a column of a book refers to, by the column's key as a path step ("КОД"), as the
// dictionary describes it; none (nullopt) when the book or the column is not described. The
// steps worked out are kept (per thread) while the dictionary holds the same contents.
std::optional<QString> TDocumentPrinting::ReferencedTable(const QString& table, const QString& step)
{
    TDnDataContext* context = DnDataContext();
    // A blank table name means the previous step led to a column that refers to no table, so a
    // further step from it cannot be resolved.
    if (DataLayer::IsBlank(table) || !context)
        return std::nullopt;
    const TDataDictionary& dictionary = context->Dictionary();
    struct TKept
    {
        // The steps are valid for one dictionary object at one revision. Both are compared, since
        // another dictionary may carry the same revision number and the same object may be changed
        // in place.
        const TDataDictionary* Dictionary = nullptr;
        quint64 Revision = 0;
        std::map<std::pair<QString, QString>, std::optional<QString>> Steps;
    };
    thread_local TKept kept;
    if (kept.Dictionary != &dictionary || kept.Revision != dictionary.Revision()) {
        kept.Steps.clear();
        kept.Dictionary = &dictionary;
        kept.Revision = dictionary.Revision();
    }
    const auto key = std::make_pair(table, step);
    // Failed steps are kept too, as nullopt, so an undescribed column is looked up once per
    // revision and not on every print.
    if (auto known = kept.Steps.find(key); known != kept.Steps.end())
        return known->second;
    // Two outcomes must stay apart: nullopt says the table or column is not described, while an
    // empty text says the column exists but refers to no table. The second is fine as the last
    // step of a path, yet stops any step after it.
    std::optional<QString> next;
    if (const TDictTableRow* row = dictionary.FindTable(table)) {
        const TStructureTableCollection columns = dictionary.BuildDescriptions(row->ID_, false);
        bool unresolved = false;
        const QString name = DataDictionary::ResolveFieldKey(columns, step, &unresolved);
        if (!unresolved && !name.isEmpty()) {
            const TStructureTableCollectionItem* item = columns.FindByName(name);
            next = item ? item->TypeTXT : QString();
        }
    }
    kept.Steps.emplace(key, next);
    return next;
}

// Checks a path such as A[B][C] without reading data: A must be a column of the set, B a column of
// the table A refers to, and C a column of the table B refers to. The answer is kept per table key
// and path, so sets of the same table share it.
bool TDocumentPrinting::PathResolves(TDnDataSet* set, const QString& path)
{
    const QString cacheKey = set->TableKey + QLatin1Char('|') + path;
    auto known = FResolvedPaths.find(cacheKey);
    if (known != FResolvedPaths.end())
        return known->second;
    bool ok = false;
    // The lambda is called on the spot so that each failure can simply return: ok stays false and
    // the result is still stored below, failures included.
    [&] {
        // With no bracket, open is -1: the whole path is the column name and the loop below is
        // never entered, so a plain column resolves by itself.
        const int open = int(path.indexOf(QLatin1Char('[')));
        const QString base = open < 0 ? path : path.left(open);
        bool unresolved = false;
        const QString column = DataDictionary::ResolveFieldKey(set->Columns, base, &unresolved);
        if (unresolved || column.isEmpty())
            return;
        const TStructureTableCollectionItem* item = set->Columns.FindByName(column);
        QString refTable = item ? item->TypeTXT : QString();
        for (int pos = open; pos >= 0 && pos < path.size();) {
            const int close = int(path.indexOf(QLatin1Char(']'), pos + 1));
            // An opening bracket without its closing one makes the whole path unresolved.
            if (close < 0)
                return;
            // For A[КОД] the opening bracket is at 1 and the closing one at 5, so mid(2, 3) takes
            // КОД, the text between them.
            const std::optional<QString> next = ReferencedTable(refTable, path.mid(pos + 1, close - pos - 1));
            if (!next)
                return;
            refTable = *next;
            pos = int(path.indexOf(QLatin1Char('['), close));
        }
        ok = true;
    }();
    FResolvedPaths[cacheKey] = ok;
    return ok;
}

QString TDocumentPrinting::PathText(TDnDataSet* set, const QString& path)
{
    // The path is checked before the value is read, so a field the dictionary does not describe
    // prints as empty text. The order also matters for speed: an absent or empty set never reaches
    // the check.
    if (!set || set->RecordCount() == 0 || !PathResolves(set, path))
        return {};
    const cds::Value v = set->GetDisplayValue(path);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// ---------------------------------------------------------------------------------------------
// Named values

void TDocumentPrinting::SetValue(const QString& name, const cds::Value& value)
{
    // Needs a created Book, as do AddValue and Output. Only Declared copes with its absence and
    // answers false.
    Book->SetValue(name, value);
}

void TDocumentPrinting::AddValue(const QString& name, const cds::Value& value)
{
    Book->SetValue(name, value, QStringLiteral("+"));
}

bool TDocumentPrinting::Declared(const QString& name) const
{
    return Book && Book->ValueExists(name);
}

void TDocumentPrinting::Output(const QString& section, bool fit)
{
    Book->OutputSection(section, false, false, false, fit);
}

// ---------------------------------------------------------------------------------------------
// The print

bool TDocumentPrinting::Run(int documentId, const QString& kindKey, int operationId)
{
    TAppConsole* console = AppConsole();
    if (!console)
        return false;
    // Becomes true only after ShowBook has returned, so every early exit and every caught error
    // reports that nothing was shown.
    bool shown = false;
    // The books' rows the form names are read once for the whole print.
    const TRowsReadOnce rowsReadOnce;
    std::unique_ptr<TDocument> document;
    {
        // The document's sets serve print after print: each reads what the prints before asked of it.
        const TDnDataSet::TReadUsedColumns usedColumns;
        // The reading scope covers just the construction of the document; it has ended before the
        // document is used further.
        document.reset(new TDocument(this, kindKey, documentId, true, false));
    }
    Document = document.get();
    // Cleans up on every way out, early returns and exceptions included. It is declared after the
    // document and the read-once scope, so it is destroyed before them: the book, which was
    // created with the document, goes first, and the Document member is cleared before the object
    // it points to is deleted.
    struct TRelease
    {
        TDocumentPrinting* Self;
        ~TRelease()
        {
            if (Self->Book) {
                DnF1Book::Cleanup(Self->Book);
                delete Self->Book;
                Self->Book = nullptr;
            }
            Self->Document = nullptr;
        }
    } release{this};
    try {
        // A document that did not load ends the print without a message here; the message below is
        // for one that loaded but has no journal record.
        if (!Document->Loaded)
            return false;
        if (!Document->JournalRecord || Document->JournalRecord->RecordCount() == 0) {
            // Deleted meanwhile (or never written): nothing to print.
            ShowMessageBox(QStringLiteral("Документ не найден: он удален или еще не записан."),
                           QStringLiteral("Печать документа"), MB_ICONWARNING);
            return false;
        }
        // Done before the template is chosen and the book is created, so that the book is given a
        // document whose lines are already merged.
        if (Option(QStringLiteral("_ISSOPR_")) == QLatin1String("1") && kindKey == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"))
            MergeGoodsLines();
        // Cleared first because the members keep the choice of an earlier print. If no choice is
        // made now, they stay empty and the check below ends the print quietly.
        TemplateName.clear();
        PrintFormKey.clear();
        console->ChoosePrintTemplate(Document->KindId, operationId, QStringLiteral("DOC"), PrintFormKey, TemplateName);
        if (TemplateName.isEmpty() || PrintFormKey.isEmpty())
            return false;
        Document->DefinePrintValues(PrintFormKey);
        ReadDocumentCurrency();
        // Set before the fill routine runs; if it is false afterwards, the filled book is
        // discarded and Run returns false without a message.
        ShowResult = true;
        Book = DnF1Book::Create1(this, TemplateName, Document, true, false);
        if (!Book->Created)
            return false;
        Book->CurrencyId = CurrencyId;
        Book->CurrencyText = CurrencyCode;
        // The performer line depends on an option of the document's legal entity. Its value is set
        // before the form is filled, but its section is put out after the fill routine, so it
        // closes the form, and only if the template has such a section.
        bool performer = false;
        const int legalEntity = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
        if (console->LegalEntityOptionByKey(legalEntity, QStringLiteral("_ISPINDOC_")).toString().trimmed()
            == QLatin1String("1")) {
            performer = true;
            SetValue(QStringLiteral("ДокИсполнитель"),
                     cds::Value(QStringLiteral("Исполнитель  ______________________  ") + console->CurrentUserName));
        }
        SetCommonValues();
        // The common values are already set at this point, so a routine may overwrite them, and
        // the plain title section can use them as they are.
        if (TFillRoutine routine = RoutineOf(PrintFormKey))
            (this->*routine)();
        else
            Output(QStringLiteral("Заголовок"));
        if (performer && Book->SectionExists(QStringLiteral("ДокИсполнитель")))
            Output(QStringLiteral("ДокИсполнитель"));
        if (ShowResult) {
            ShowBook();
            shown = true;
        }
    } catch (const std::exception& e) {
        // The program's own exception carries its message as a QString; for other standard
        // exceptions what() is read as UTF-8. Exceptions not derived from std::exception pass
        // through to the caller, with the cleanup above still done during unwinding.
        const EDnError* own = dynamic_cast<const EDnError*>(&e);
        const QString reason = own ? own->Message() : QString::fromUtf8(e.what());
        ShowMessageBox(QStringLiteral("Ошибка при печати документа:\r\n") + reason, QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        shown = false;
    }
    return shown;
}

// Each value is worked out only if the template declares its name, which spares the sum, ИНН and
// КПП lookups for forms that don't print them.
void TDocumentPrinting::SetCommonValues()
{
    // Two form keys get the ИНН and КПП texts in a separate mode. A further form that needs it has
    // to be added to this list.
    const bool taxMode = IsOneOf(PrintFormKey, {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ЗАЯВКА_КРС"});
    if (Declared(QStringLiteral("ДатаДокумента")))
        SetValue(QStringLiteral("ДатаДокумента"), cds::Value(DocumentDateText(QStringLiteral("DOCDATE"), true)));
    if (Declared(QStringLiteral("СуммаДокумента")))
        SetValue(QStringLiteral("СуммаДокумента"), cds::Value(DocumentSum(QStringLiteral("DOC"))));
    if (Declared(QStringLiteral("СуммаДокументаР")))
        SetValue(QStringLiteral("СуммаДокументаР"), cds::Value(DocumentSum(QStringLiteral("DOC"))));
    const QString own = QStringLiteral("ЛИЦЕВОЙСЧЕТ");
    const QString party = QStringLiteral("ЛСКОНТРАГЕНТА");
    const QString partyBook = QStringLiteral("КОНТРАГЕНТ");
    if (Declared(QStringLiteral("КППЮрлица")))
        SetValue(QStringLiteral("КППЮрлица"), cds::Value(KPPText(own, QString(), taxMode, true)));
    if (Declared(QStringLiteral("ИННЮрлица")))
        SetValue(QStringLiteral("ИННЮрлица"), cds::Value(INNText(own, QString(), taxMode, true)));
    if (Declared(QStringLiteral("КППКонтрагента")))
        SetValue(QStringLiteral("КППКонтрагента"), cds::Value(KPPText(party, partyBook, taxMode, false)));
    if (Declared(QStringLiteral("ИННКонтрагента")))
        SetValue(QStringLiteral("ИННКонтрагента"), cds::Value(INNText(party, partyBook, taxMode, false)));
}

// Looks the key up from top to bottom and returns the first match, so a key listed twice would use
// its earlier row. Keys must match exactly, case included. To add a form, add a row here; several
// keys may share a routine.
TDocumentPrinting::TFillRoutine TDocumentPrinting::RoutineOf(const QString& key)
{
    struct TRow
    {
        // The key arrays live as long as the static table only because TRow is an aggregate
        // initialised in braces, which extends their lifetime. Giving TRow a constructor would
        // leave these lists pointing at destroyed arrays.
        std::initializer_list<const char*> Keys;
        TFillRoutine Routine;
    };
    static const TRow rows[] = {
        {{"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПКО_ШКОЛЫ", "РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РКО_ШКОЛЫ"},
         &TDocumentPrinting::FillCashOrder},
        {{"ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ"}, &TDocumentPrinting::FillCashOrder},
        {{"КАССОВАЯ_КНИГА"}, &TDocumentPrinting::FillCashBook},
        {{"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ЗАЯВКА_КРС"}, &TDocumentPrinting::FillPaymentOrder},
        {{"ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ", "АКЦЕПТ"}, &TDocumentPrinting::FillPaymentOrder},
        {{"ЗАЯВКА_В_ОФК"}, &TDocumentPrinting::FillTreasuryCashApplication},
        {{"ОБЪЯВЛЕНИЕ_В_БАНК"}, &TDocumentPrinting::FillCashDepositAnnouncement},
        {{"ДОВЕРЕННОСТЬ"}, &TDocumentPrinting::FillPowerOfAttorney},
        {{"АВАНСОВЫЙ_ОТЧЕТ_70Н", "АВАНСОВЫЙ_ОТЧЕТ_123Н"}, &TDocumentPrinting::FillAdvanceReport},
        {{"ФК_УТОЧНЕНИЕ_ВИДА"}, &TDocumentPrinting::FillPaymentClarification},
        {{"ФК_ЗАЯВКА_НА_ВОЗВРАТ"}, &TDocumentPrinting::FillRefundApplication},
        {{"НАКЛАДНАЯ"}, &TDocumentPrinting::FillWaybill},
        {{"ТОРГ_12"}, &TDocumentPrinting::FillTorg12},
        {{"ТТН"}, &TDocumentPrinting::FillTransportWaybill},
        {{"ПРИХОДНЫЙ_ОРДЕР_МПЗ"}, &TDocumentPrinting::FillStockReceiptOrder},
        {{"ТРЕБОВАНИЕ_НАКЛАДНАЯ"}, &TDocumentPrinting::FillRequisition},
        {{"АКТ_СПИСАНИЯ", "АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ"}, &TDocumentPrinting::FillWriteOffAct},
        {{"ВЕДОМОСТЬ_ВЫДАЧИ"}, &TDocumentPrinting::FillIssueSheet},
        {{"СФ_ВЫДАННЫЙ", "СФ_ПОЛУЧЕННЫЙ"}, &TDocumentPrinting::FillInvoice},
        {{"СФ_КОРРЕКТИРОВАЧНЫЙ"}, &TDocumentPrinting::FillCorrectiveInvoice},
        {{"СЧЕТ_ВЫДАННЫЙ"}, &TDocumentPrinting::FillCustomerBill},
        {{"АКТ_ОБ_ОКАЗАНИИ_УСЛУГ"}, &TDocumentPrinting::FillServiceAct},
        {{"АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ"}, &TDocumentPrinting::FillLicenceTransferAct},
        {{"АКТ_СПИСАНИЯ_ОС"}, &TDocumentPrinting::FillAssetWriteOffAct},
        {{"ОС-2"}, &TDocumentPrinting::FillFormOS2},
        {{"АКТ_ПРИЕМА", "АКТ_ПЕРЕДАЧИ"}, &TDocumentPrinting::FillAssetAct},
        {{"АКТ_ПРИЕМА_ГРУППОВОЙ", "АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ"}, &TDocumentPrinting::FillGroupAssetAct},
        {{"ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"}, &TDocumentPrinting::FillRevaluationSheet},
        {{"ЗАГОЛОВОК_ОС"}, &TDocumentPrinting::FillAssetOperationTitle},
        {{"ЖУРНАЛ_ПРОВОДОК"}, &TDocumentPrinting::FillReformationEntries},
        {{"СВЕРКА_РЕГИСТРОВ_И_БИ"}, &TDocumentPrinting::FillRegisterReconciliation},
        {{"ЗАКРЫТИЕ_ПЕРИОДА"}, &TDocumentPrinting::FillSimplifiedTaxExpenses},
        {{"НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО"}, &TDocumentPrinting::FillWorkInProgress},
        {{"СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ"}, &TDocumentPrinting::FillCostOfOutput},
        {{"СМЕТНЫЕ_НАЗНАЧЕНИЯ"}, &TDocumentPrinting::FillEstimateAssignments},
        {{"ФОРМА_173"}, &TDocumentPrinting::FillForm173},
        {{"МЕНЮ_ТРЕБОВАНИЕ"}, &TDocumentPrinting::FillMenuRequirement},
        {{"ПРИХОДНЫЙ_ОРДЕР_БСО", "АКТ_СПИСАНИЯ_БСО", "ТРЕБОВАНИЕ_НАКЛАДНАЯ_БСО"}, &TDocumentPrinting::FillStrictReportingForms},
        {{"ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"}, &TDocumentPrinting::FillContractRegistration},
        {{"ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"}, &TDocumentPrinting::FillContractExecution},
        {{"РАСШИФРОВКА_К_ДОГОВОРУ_ТАРЕН", "РАСШИФРОВКА_К_ДОГОВОРУ_ПО_КВАРТАЛАМ"}, &TDocumentPrinting::FillContractBreakdownByPeriods},
        {{"РАСШИФРОВКА_К_ЗАЯВКЕ"}, &TDocumentPrinting::FillRequestBreakdown},
        {{"РАСШИФРОВКА_К_ДОГОВОРУ"}, &TDocumentPrinting::FillContractBreakdown},
        {{"СВЕДЕНИЯ_О_БО"}, &TDocumentPrinting::FillObligationInfo},
        {{"ИЗМЕНЕНИЕ_БО"}, &TDocumentPrinting::FillObligationChange},
        {{"НАЧИСЛЕНИЕ_РП", "РП_КОМПЕНСАЦИЯ", "РП_КВИТАНЦИИ"}, &TDocumentPrinting::FillParentalFee},
    };
    for (const TRow& row : rows)
        if (IsOneOf(key, row.Keys))
            return row.Routine;
    // Every other form is one title section filled from placeholders and the common values.
    return nullptr;
}

void TDocumentPrinting::ShowBook()
{
    // The sheet keeps the kind's key (what the form's routines and the saved books know it by);
    // the window shows the kind's name.
    if (Book->NumSheets() == 1) {
        // Tabs are hidden and the sheet renamed for single-sheet books only; sheet numbers start
        // at 1. A book with several sheets keeps the names and tabs it has.
        Book->SetShowTabs(false);
        Book->SetSheetName(1, Document->Kind);
    }
    const QString caption = Document->KindTitle.trimmed().isEmpty() ? Document->Kind : Document->KindTitle.trimmed();
    // An installed hook takes the place of the window entirely. Run deletes the book soon after
    // this returns, so a hook has to take what it needs from it during the call.
    if (ShowHookRef()) {
        ShowHookRef()(*Book, caption);
        return;
    }
    TMDIFormParams params;
    params.Owner = nullptr;   // the window keeps nothing of the print
    params.Caption = caption;
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    // The serial number gives each printed book a window name of its own, while the name for saved
    // settings below is the same for all of them.
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    QWidget* window = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
    // The factory returns a general widget; if it is not the expected editor, or there is none,
    // the book is simply not passed on.
    if (auto* editor = qobject_cast<TTableEditorForm*>(window))
        editor->ShowBook(*Book);
}

// ---------------------------------------------------------------------------------------------
// Goods lines

void TDocumentPrinting::MergeGoodsLines()
{
    // Replaces the document's lines with a set in which lines equal in _IDNOM_, _SUMED_ and
    // _IDEIZM_ are joined. Two lines with the same three values and _COL_ of 2 and 3 become one
    // with _COL_ 5. If the new set can't be made or opened, the document keeps its own lines.
    TDnDataSet* rows = Document->Rows;
    if (!rows)
        return;
    TDnDataSet* merged = TDnDataSet::CreateForTable(this, rows->TableKey, 0);
    if (!merged || !merged->IsReady || !merged->Open())
        return;
    // The merged set exists for printing only, so it needs no log of changes.
    merged->ctClientDataSet1->SetLogChanges(false);
    merged->SetIndexFields(QStringLiteral("_IDNOM_;SUMED_;IDEIZM_"));
    // These columns are summed; every other column of a merged line keeps the value of the first
    // line that had the key.
    static const char* const added[] = {"_BOX_", "_COL_", "_NETTO_", "_SUMBMRG_", "_SUM_", "_NDS_", "_SUMFREE_"};
    int count = 0;
    cds::ClientDataSet* source = rows->ctClientDataSet1;
    for (source->First(); !source->Eof(); source->Next()) {
        // The parts stand in the order of the index fields set above, and the two have to be
        // changed together.
        const std::vector<cds::Value> key = {cds::Value(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")))),
                                             cds::Value(rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble()),
                                             cds::Value(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDEIZM_"))))};
        if (merged->FindKey(key, true)) {
            merged->Edit();
            for (const char* name : added) {
                const QString k = QString::fromUtf8(name);
                // The client data set knows its fields without the leading underscore of the
                // column keys, hence mid(1): _COL_ is looked up as COL_. A column absent from
                // either set is skipped.
                if (merged->ctClientDataSet1->FindField(k.mid(1)) && source->FindField(k.mid(1)))
                    merged->SetFieldValue(k, cds::Value(merged->GetFieldValue(k).toDouble() + rows->GetFieldValue(k).toDouble()));
            }
        } else {
            ++count;
            merged->Insert();
            for (int i = 0; i < source->FieldCount(); ++i) {
                const QString name = source->Fields(i)->FieldName();
                if (name == QLatin1String("NPP_") || !merged->ctClientDataSet1->FindField(name))
                    continue;
                merged->SetFieldValue(QLatin1Char('_') + name, source->Fields(i)->AsValue());
            }
            merged->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(count));
        }
        merged->Post();
    }
    // While merging, the set is ordered by the search key. Switching to the line number brings
    // back the order of first appearance before anything is printed.
    merged->SetIndexFields(QStringLiteral("_NPP_"));
    merged->ctClientDataSet1->First();
    // The main set may be the very set deleted below, so both pointers of the document are moved
    // to the merged set first. Pointers to the old lines taken before this call are invalid
    // afterwards.
    if (Document->MainDataSet == rows)
        Document->MainDataSet = merged;
    Document->Rows = merged;
    delete rows;
}

// ---------------------------------------------------------------------------------------------

bool IsOneOf(const QString& key, std::initializer_list<const char*> keys)
{
    // The keys are UTF-8 literals and are converted for each comparison; the match is exact, with
    // no trimming or case folding.
    for (const char* k : keys)
        if (key == QString::fromUtf8(k))
            return true;
    return false;
}

QString TrimmedText(const cds::Value& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

QString SupportingDocumentKind(const QString& code)
{
    static const char* const kinds[] = {"государственный контракт", "договор", "счет", "накладная",
                                        "акт выполненных работ", "счет-фактура", "другое"};
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    // Codes count from 1 and the array from 0, so " 3 " gives kinds[2], "счет". Text that isn't a
    // number, or a number outside 1 to 7, gives an empty text. A new kind needs the upper bound
    // changed as well.
    return ok && n >= 1 && n <= 7 ? QString::fromUtf8(kinds[n - 1]) : QString();
}

QString FinancingDigit(const QString& source)
{
    // Spaces around the code are ignored, but case is not. Several codes can share a digit, as ПД
    // and ВБ both give 2, so the code can't be recovered from the digit. An unknown or empty code
    // gives an empty text, not a default digit.
    const QString s = source.trimmed();
    if (s == QStringLiteral("БТ"))
        return QStringLiteral("1");
    if (s == QStringLiteral("ПД") || s == QStringLiteral("ВБ"))
        return QStringLiteral("2");
    if (s == QStringLiteral("ВР"))
        return QStringLiteral("3");
    if (s == QStringLiteral("НО") || s == QStringLiteral("СГ"))
        return QStringLiteral("4");
    if (s == QStringLiteral("СИ"))
        return QStringLiteral("5");
    if (s == QStringLiteral("БИ"))
        return QStringLiteral("6");
    if (s == QStringLiteral("МС"))
        return QStringLiteral("7");
    return {};
}
