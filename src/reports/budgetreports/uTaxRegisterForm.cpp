/*
 * Carries a tax register from its stored parameter row to a finished report table. RunRegister
 * frames a run: StartRun drops the previous entries, totals and book caches and reopens the report
 * table, the register's fill selects data and appends rows, and FinishRun numbers the rows and
 * calls the build. Inside fill, OpenTaxEntries has to precede ReadEntries, because it creates the
 * data set that ReadEntries walks. Book lookups share caches that last until the next StartRun, so
 * a book column is loaded once however many entries refer to it. The free functions turn stored
 * ids, dates and decimals into plain values, SQL text and small panel controls.
 */
#include "reports/budgetreports/uTaxRegisterForm.h"

#include "reports/budgetreports/uBudgetFormControls.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/util/uExceptions.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

QList<int> ParseIdList(const QString& text, QStringList* rejected)
{
    QList<int> ids;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        bool ok = false;
        const int id = part.toInt(&ok);
        // Writing the number back and comparing it refuses spellings that toInt accepts, such as
        // "007" or "+5", as well as zero and negatives. "12, x,007" gives 12 and rejects "x" and
        // "007". Repeated ids are kept, and blank parts are dropped without being reported.
        if (ok && id > 0 && QString::number(id) == part)
            ids.append(id);
        else if (rejected && !part.isEmpty())
            rejected->append(part);
    }
    return ids;
}

QString JoinIds(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString IdInCondition(const QString& column, const QList<int>& ids)
{
    // SQL does not allow "in ()", so an empty list needs a condition of its own. Column "IDACCDT_"
    // with ids 3 and 5 gives "(IDACCDT_ in (3,5))".
    if (ids.isEmpty())
        return SqlText::Nothing();
    return QLatin1Char('(') + column + QStringLiteral(" in (") + JoinIds(ids) + QStringLiteral("))");
}

// The chart returns its ids as one text, which ParseIdList splits. Without reference services or a
// chart the list is empty, and IdInCondition then selects nothing rather than everything.
QList<int> ChartIdsByCodes(const QStringList& codes)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart)
        return {};
    QString list;
    chart->ElementIdsByCodes(codes, false, list);
    return ParseIdList(list);
}

QDate DateOf(TDnDataSet& set, const QString& key)
{
    const QDate d = set.GetFieldValue(key).toDate();
    // Folding the zero date into an invalid QDate lets callers test isValid() alone.
    return IsZeroDate(d) ? QDate() : d;
}

int AverageMonthsBetween(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    // The sign is dropped, so the order of the dates does not matter. 365 days make 11.99 and give
    // 11 months, while 366 days make 12.02 and give 12. A missing date has already returned 0.
    return int(std::trunc(std::fabs(double(from.daysTo(to))) / 30.4375));
}

double DecimalOf(const cds::Value& v)
{
    QString text = v.toString().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

QFrame* NewPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // NewLabelledCombo adds its row through panel->layout(), so the layout has to exist before
    // controls are placed on the panel.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

QComboBox* NewLabelledCombo(QWidget* panel, const char* labelName, const QString& caption, const char* comboName,
                            const QStringList& items, QLabel** label)
{
    auto* holder = new QFrame(panel);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(caption, holder);
    text->setObjectName(QString::fromLatin1(labelName));
    auto* combo = new QComboBox(holder);
    combo->setObjectName(QString::fromLatin1(comboName));
    combo->addItems(items);
    row->addWidget(text);
    row->addWidget(combo, 1);
    // The panel must already have a layout, as those from NewPanel do. Adding the holder also
    // makes the panel its parent, so the label and combo live as long as the panel.
    panel->layout()->addWidget(holder);
    if (label)
        *label = text;
    return combo;
}

TTaxRegisterForm::TTaxRegisterForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent) {}

TTaxRegisterForm::~TTaxRegisterForm() = default;

QString TTaxRegisterForm::ReportKey() const
{
    return Report ? Report->ReportKey : QString();
}

int TTaxRegisterForm::ParamId(const QString& key) const
{
    // Without a parameter row the result is 0, the same as no choice made, and OpenTaxEntries then
    // leaves that filter out.
    return ParamRecord ? RefIdOf(ParamRecord->GetFieldValue(key)) : 0;
}

QDate TTaxRegisterForm::ParamDate(const QString& key) const
{
    return ParamRecord ? DateOf(*ParamRecord, key) : QDate();
}

QString TTaxRegisterForm::ParamText(const QString& key) const
{
    return ParamRecord ? ParamRecord->GetFieldValue(key).toString().trimmed() : QString();
}

void TTaxRegisterForm::AddMessageLine(const QString& line)
{
    if (TDnDataContext* context = DnDataContext())
        context->AddMessage(line);
}

void TTaxRegisterForm::WriteParamRow()
{
    if (!ParamRecord || !ParamRecord->ctClientDataSet1 || !ParamRecord->ctClientDataSet1->Active())
        return;
    // A row still being edited or inserted is posted first, so that its values count as changes in
    // the check that follows.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    // In batch mode the changes stay in the data set and are not written to the database.
    if (ParamRecord->HasChanges() && !(Report && Report->BatchMode))
        ParamRecord->ApplyUpdates(false);
}

void TTaxRegisterForm::PrepareTaxForm()
{
    // The report opened the parameter set on the rows of its key and made one when there was none:
    // that row is written now, so that every key keeps exactly one stored row.
    if (ParamRecord && ParamRecord->ctClientDataSet1 && ParamRecord->ctClientDataSet1->Active()) {
        const QString key = ReportKey();
        if (!ParamRecord->LocateRecord(QStringLiteral("_REPKIND_"), cds::Value(key), true, cds::LocateDefault)) {
            // A current row whose key is still blank is taken over and given this report key. A
            // row that belongs to another key is left alone and a new one is inserted.
            if (ParamRecord->RecordCount() > 0 && ParamText(QStringLiteral("_REPKIND_")).isEmpty())
                ParamRecord->Edit();
            else
                ParamRecord->Insert();
            ParamRecord->SetFieldValue(QStringLiteral("_REPKIND_"), cds::Value(key));
        }
        WriteParamRow();
    }
    QString printFormKey = ReportKey();
    // The hook runs before the layout is loaded because SettingsName decides which layout that is.
    // While the name stays empty, neither loading nor fitting to the main panel takes place.
    if (TDNReportCustom::ChooseTemplateHook)
        TDNReportCustom::ChooseTemplateHook(printFormKey, SettingsName);
    if (!SettingsName.isEmpty()) {
        SaveFormName = SettingsName;
        if (!LoadFormSettings(SettingsName))
            FitToMainPanel();
    }
    ctPanelIFin->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
}

// Use the returned reference before asking for another book: inserting a new key into the QHash
// can move the stored values. The same holds for BookColumn.
const QHash<int, QString>& TTaxRegisterForm::BookNames(const QString& tableKey)
{
    auto it = FNames.find(tableKey);
    if (it != FNames.end())
        return *it;
    QHash<int, QString>& names = FNames[tableKey];
    for (const auto& [id, value] : BookColumn(tableKey, QStringLiteral("_DESCR_")).asKeyValueRange())
        names.insert(id, value.toString().trimmed());
    return names;
}

const QHash<int, cds::Value>& TTaxRegisterForm::BookColumn(const QString& tableKey, const QString& fieldKey)
{
    const QString key = tableKey + QLatin1Char('|') + fieldKey;
    auto it = FColumns.find(key);
    if (it != FColumns.end())
        return *it;
    // The empty entry goes into the cache before the book is opened, so a book or column that
    // cannot be read yields an empty map and is not tried again in this run.
    QHash<int, cds::Value>& values = FColumns[key];
    if (tableKey.isEmpty())
        return values;
    TDnDataSet book(nullptr, tableKey);
    if (!book.IsValid() || book.FieldNameByKey(fieldKey).isEmpty() || !book.Open()
        || !book.ctClientDataSet1->FindField(book.FieldNameByKey(fieldKey)))
        return values;
    for (book.First(); !book.ctClientDataSet1->Eof(); book.ctClientDataSet1->Next())
        values.insert(RefIdOf(book.GetFieldValue(QStringLiteral("_ID_"))), book.GetFieldValue(fieldKey));
    return values;
}

QString TTaxRegisterForm::AnalyticBook(int accountId, int position)
{
    const auto key = std::make_pair(accountId, position);
    auto it = FAnalyticBooks.find(key);
    // Account 0 gets an empty book key without a lookup, and empty answers are cached like the
    // others.
    if (it == FAnalyticBooks.end())
        it = FAnalyticBooks.emplace(key, accountId == 0 ? QString() : TDnDataSet::AnalyticsBookKey(accountId, position)).first;
    return it->second;
}

// The lowest matching position wins. An empty tableKey would match the first position whose book
// key is empty, so pass a real key.
int TTaxRegisterForm::AnalyticPosition(int accountId, const QString& tableKey)
{
    for (int p = 1; p <= 5; ++p)
        if (AnalyticBook(accountId, p) == tableKey)
            return p;
    return 0;
}

int TTaxRegisterForm::GroupIdByKind(const QString& kind)
{
    return IdByKind(QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"), kind);
}

int TTaxRegisterForm::IdByKind(const QString& tableKey, const QString& kind)
{
    // The map is walked in hash order, so the answer is definite only while a kind occurs once in
    // the book.
    for (const auto& [id, value] : BookColumn(tableKey, QStringLiteral("_KIND_")).asKeyValueRange())
        if (value.toString().trimmed().compare(kind, Qt::CaseInsensitive) == 0)
            return id;
    return 0;
}

TRefChoiceFrame* TTaxRegisterForm::NewChoiceFrame(QFrame*& panel, const char* panelName, const char* frameName, const QString& caption,
                                                  const QString& field, const QString& book)
{
    TRefChoiceFrame* frame = NewPanelChoiceFrame(*this, panel, panelName, frameName, caption, field, book);
    // The panel starts hidden, so a form that wants the frame has to show it.
    panel->hide();
    return frame;
}

int TTaxRegisterForm::EntryId(const QString& key) const
{
    return Entries ? RefIdOf(Entries->GetFieldValue(key)) : 0;
}

int TTaxRegisterForm::EntryAnalytic(int position, const QString& side) const
{
    // Positions outside 1 to 5 give 0 before a column name is built, so the 0 that
    // AnalyticPosition returns for "not kept" can be passed straight in.
    if (position < 1 || position > 5)
        return 0;
    return EntryId(QStringLiteral("_IDANL") + QString::number(position) + side);
}

bool TTaxRegisterForm::StartRun()
{
    TCustomReportForm::cmdGetReportExecute();
    Entries.reset();
    Totals.reset();
    // The caches are emptied so that changes made to the books since the last run are seen.
    FNames.clear();
    FGroupColumns.clear();
    FColumns.clear();
    FAnalyticBooks.clear();
    if (!Report || !ReportTable || !ParamRecord)
        return false;
    if (!OpenReportTableAfresh(*ReportTable, QString()))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    ReportTable->FreeLookupDataSets();
    return true;
}

void TTaxRegisterForm::FinishRun()
{
    Entries.reset();
    Totals.reset();
    if (Broken || !Report) {
        if (Report)
            Report->Broken = true;
    } else if (ReportTable) {
        if (ReportTable->IndexFields.isEmpty())
            ReportTable->SetIndexFields(QStringLiteral("_DATE_"));
        // The rows numbered in their order, anew in each kind of row.
        int number = 0;
        QString kind;
        for (ReportTable->First(); !ReportTable->ctClientDataSet1->Eof(); ReportTable->ctClientDataSet1->Next()) {
            const QString rowKind = ReportTable->GetFieldValue(QStringLiteral("_ROWTYPE_")).toString().trimmed();
            // The number restarts whenever the kind changes from the row before. Kinds A, A, B
            // give 1, 2, 1, but A, B, A give 1, 1, 1, so rows of one kind must stand together in
            // the index order to be numbered through.
            number = rowKind == kind ? number + 1 : 1;
            kind = rowKind;
            ReportTable->Edit();
            ReportTable->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(number), true);
            ReportTable->Post();
        }
    }
    if (Report) {
        Report->TemplateName = SettingsName;
        // This call is made after a broken run too, with Report->Broken set beforehand.
        Report->BuildReport(true);
    }
}

void TTaxRegisterForm::RunRegister(const std::function<void()>& fill)
{
    if (!StartRun())
        return;
    try {
        fill();
    } catch (...) {
        // An exception from fill releases the run's data sets and goes on to the caller. FinishRun
        // is skipped, so nothing is numbered or built.
        Totals.reset();
        Entries.reset();
        throw;
    }
    FinishRun();
}

bool TTaxRegisterForm::OpenTaxEntries(const QString& c1, const QString& c2, const QString& c3)
{
    Entries = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    TDnDataSet& e = *Entries;
    if (!e.IsValid())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    // This list has to cover the columns that ReadEntries looks up. A column added there must be
    // added here as well.
    if (EntryColumnsOnly)
        e.FieldList = QStringLiteral("ID_,DOCDATE_,DOCTIME_,IDACCDT_,IDACCCT_,IDANL1DT_,IDANL2DT_,IDANL3DT_,IDANL4DT_,IDANL5DT_,IDANL1CT_,"
                                     "IDANL2CT_,IDANL3CT_,IDANL4CT_,IDANL5CT_,SUM_,COL_,DESCR_,DOCNUM_,CONNECT_,IDCODE_");
    // The period and the chosen entity and sector: values bound by the data layer.
    if (const QDate b = ParamDate(QStringLiteral("_BDATE_")); b.isValid())
        e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(b), QStringLiteral(">="));
    if (const QDate d = ParamDate(QStringLiteral("_EDATE_")); d.isValid())
        e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(d), QStringLiteral("<="));
    if (const int entity = ParamId(QStringLiteral("_IDURL_")); entity != 0)
        e.AddCondition(e.IdTerm(QStringLiteral("IDURL_"), entity));
    if (const int sector = ParamId(QStringLiteral("_IDUA_")); sector != 0)
        e.AddCondition(e.IdTerm(QStringLiteral("IDUA_"), sector));
    QString alternatives;
    for (const QString& c : {c1, c2, c3}) {
        if (c.isEmpty())
            continue;
        // Brackets keep any "and" or "or" inside an alternative to itself. With c1 "A", c2 empty
        // and c3 "B" the text is "  (A)or(B)". If all three are empty no condition is added, and
        // the period, entity and sector alone select the entries.
        alternatives += alternatives.isEmpty() ? QStringLiteral("  (") + c + QLatin1Char(')') : QStringLiteral("or(") + c + QLatin1Char(')');
    }
    if (!alternatives.isEmpty())
        e.AddCondition(alternatives);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QStringLiteral("Открывается ") + e.TableKey);
    if (!e.Open())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    e.ctClientDataSet1->SetLogChanges(false);
    // The id settles the order of entries that share a date, so ReadEntries returns them in a
    // fixed sequence.
    e.SetIndexFields(QStringLiteral("_DOCDATE_;ID_"));
    e.First();
    ProgressCount = 0;
    ProgressTotal = e.RecordCount();
    return ProgressTotal > 0;
}

bool TTaxRegisterForm::StepProgress()
{
    ++ProgressCount;
    // The product is taken in 64 bits because count times 100 would overflow an int beyond about
    // 21 million rows. Row 50 of 200 shows 25%.
    const int percent = ProgressTotal > 0 ? int(qint64(ProgressCount) * 100 / ProgressTotal) : 0;
    return ShowProgress(QStringLiteral("Отчет - ") + QString::number(percent) + QLatin1Char('%'));
}

std::vector<TTaxEntry> TTaxRegisterForm::ReadEntries()
{
    std::vector<TTaxEntry> list;
    if (!Entries || !Entries->ctClientDataSet1 || !Entries->ctClientDataSet1->Active())
        return list;
    cds::ClientDataSet* set = Entries->ctClientDataSet1;
    // The fields are looked up once before the loop, which spares a search by name for every
    // entry.
    auto field = [set](const char* name) { return set->FindField(QString::fromUtf8(name)); };
    cds::Field *id = field("ID_"), *date = field("DOCDATE_"), *time = field("DOCTIME_"), *debit = field("IDACCDT_"),
               *credit = field("IDACCCT_"), *sum = field("SUM_"), *col = field("COL_"), *descr = field("DESCR_"),
               *number = field("DOCNUM_"), *document = field("CONNECT_"), *kind = field("IDCODE_");
    std::array<cds::Field*, 5> dt{}, ct{};
    for (int p = 0; p < 5; ++p) {
        dt[size_t(p)] = set->FindField(QStringLiteral("IDANL%1DT_").arg(p + 1));
        ct[size_t(p)] = set->FindField(QStringLiteral("IDANL%1CT_").arg(p + 1));
    }
    list.reserve(size_t(Entries->RecordCount()));
    for (Entries->First(); !set->Eof(); set->Next()) {
        TTaxEntry e;
        e.Id = TotalsFields::Int(id);
        const QDate d = date ? date->AsValue().toDate() : QDate();
        e.Date = IsZeroDate(d) ? QDate() : d;
        e.Time = TotalsFields::Text(time);
        e.Debit = TotalsFields::Int(debit);
        e.Credit = TotalsFields::Int(credit);
        for (size_t p = 0; p < 5; ++p) {
            e.DebitAnalytics[p] = TotalsFields::Int(dt[p]);
            e.CreditAnalytics[p] = TotalsFields::Int(ct[p]);
        }
        // Rounding is needed because 19.99 * 100 comes out just under 1999 in a double and cutting
        // it off would lose a kopeck. Whole kopecks also add up without drift.
        e.Kopecks = sum ? qRound64(sum->AsValue().toDouble() * 100) : 0;
        e.Quantity = col ? col->AsValue().toDouble() : 0;
        e.Descr = TotalsFields::Text(descr);
        e.DocNum = TotalsFields::Text(number);
        e.Document = TotalsFields::Int(document);
        e.DocumentKind = TotalsFields::Int(kind);
        list.push_back(std::move(e));
    }
    return list;
}

TBookkeepingTotals* TTaxRegisterForm::OpenTaxTotals(const QString& c, const QString& kind)
{
    Totals = std::make_unique<TBookkeepingTotals>(nullptr);
    TBookkeepingTotals& t = *Totals;
    t.Quiet = true;
    SetTotalsFromParams(t, *ParamRecord);
    t.AccountingKind = kind;
    // The condition is appended after "and", so c must not be empty: that would leave "and ()".
    t.ExtraCondition = QStringLiteral(" and (") + c + QLatin1Char(')');
    if (!t.PeriodEnd.isValid())
        return nullptr;
    t.CalculateTotals(false, false);
    TDnDataSet* rows = t.MainDataSet;
    if (Broken || !rows || !rows->ctClientDataSet1 || !rows->ctClientDataSet1->Active() || rows->RecordCount() == 0)
        return nullptr;
    ProgressCount = 0;
    ProgressTotal = rows->RecordCount();
    // The form owns the object, and the next call replaces it. Check the returned pointer rather
    // than Totals, which stays set even when this method returns null.
    return &t;
}

int TTaxRegisterForm::DebitExpenseGroup(int debit, const std::array<int, 5>& analytics)
{
    for (int p = 1; p <= 3; ++p) {
        const QString book = AnalyticBook(debit, p);
        if (book.isEmpty())
            continue;
        const QString key = book + QStringLiteral("|group");
        auto it = FGroupColumns.find(key);
        if (it == FGroupColumns.end()) {
            TDnDataSet probe(nullptr, book);
            QString column;
            // IDGVR_ is tried first, so it wins in a book that has both columns. If neither is
            // there, the empty name is cached and the book is not probed again.
            for (const QString& name : {QStringLiteral("IDGVR_"), QStringLiteral("IDVIDRASH_")})
                if (probe.IsValid() && !probe.GetFieldProperty(QStringLiteral("FIELD_NAME"), name).isEmpty()) {
                    column = name;
                    break;
                }
            it = FGroupColumns.insert(key, column);
        }
        if (it->isEmpty())
            continue;
        // The first book with a group column decides, even if its element has no group; later
        // positions are then not searched. With analytics {7, 40, 0}, no group column in the first
        // book and IDVIDRASH_ in the second, the group is read from element 40.
        return RefIdOf(BookColumn(book, QLatin1Char('_') + *it).value(analytics[size_t(p - 1)]));
    }
    return 0;
}

QString TTaxRegisterForm::EntryDocumentText(const TTaxEntry& e)
{
    // A document kind not found in the book leaves its name blank, and a missing date leaves a gap
    // after "от".
    return BookNames(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")).value(e.DocumentKind) + QStringLiteral(" №") + e.DocNum + QStringLiteral(" от ")
           + (e.Date.isValid() ? e.Date.toString(QStringLiteral("dd.MM.yyyy")) : QString()) + QLatin1Char(' ') + e.Time;
}

bool TTaxRegisterForm::AppendRows(const std::vector<TRegisterRow>& rows)
{
    TDnDataSet& t = *ReportTable;
    ProgressCount = 0;
    ProgressTotal = int(rows.size());
    for (const TRegisterRow& row : rows) {
        // Rows posted before a break stay in the report table. The count starts anew here, so the
        // percentage refers to the appending and not to the reading before it.
        if (!StepProgress())
            return false;
        t.Insert();
        for (const auto& [key, value] : row) {
            if (value.kind() == cds::Value::Kind::Text)
                WriteClippedText(t, key, value.toString());
            else
                t.SetFieldValue(key, value, true);
        }
        t.Post();
    }
    return true;
}
