/*
 * Runs a budget accounting conversion as a list of separately chosen stages, each recorded per
 * year of DocumentsDate so that a repeat run skips it. RunChosen drives it: for a chosen stage it
 * looks for the record, asks for consent, then calls RunStage and WriteRecord inside one
 * transaction callback and refreshes the console's data. Stages read reference tables through
 * ForEachRow, look accounts up in a TChartRows filled from the chart, and change tables through
 * the shared Replacement member. Outcomes collect in Results, Error and Messages. View and the
 * console may both be absent, and the code tests for them before use.
 */
#include "service/budgetconv/uConvertPSBudjet.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QDateTime>
#include <QScopeGuard>

#include <exception>

namespace uConvertPSBudjet {

// Table keys given to ForEachRow and TDnDataSet: the chart of accounts, and the parameter table
// that holds the stage records.
const QString kChartKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
const QString kRecordsKey = QStringLiteral("РАБОЧАЯ.ЛОКАЛЬНЫЕ_ПАРАМЕТРЫ");

QString Text(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QLatin1String(key)).toString().trimmed();
}

int Id(TDnDataSet& set, const char* key)
{
    return RefIdOf(set.GetFieldValue(QLatin1String(key)));
}

}  // namespace uConvertPSBudjet

// Ids as a comma list for an IN condition.
QString IdList(const QList<int>& ids)
{
    // An empty list gives an empty string, which would make an invalid "in ()", so a caller has to
    // test the result before putting it into a statement.
    QStringList parts;
    parts.reserve(ids.size());
    for (const int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

namespace uConvertPSBudjet {

// The name is stored in the database and built from the stage number, for example
// ПереходПСБюджет.3 for item 3. Renumbering the stages would make existing records vouch for
// different ones.
QString RecordName(int item)
{
    return QStringLiteral("ПереходПСБюджет.%1").arg(item);
}

}  // namespace uConvertPSBudjet

using namespace uConvertPSBudjet;

// ---- the chart as read -------------------------------------------------------------------

bool TChartRows::Read(const QString& tableKey)
{
    // All three maps are rebuilt together, so the object can be read again without keeping
    // accounts from the previous read.
    FById.clear();
    FByCode.clear();
    FChildren.clear();
    TAppConsole* console = AppConsole();
    const bool snapshot = console && console->ChartSnapshotOn();
    if (console)
        console->SetChartSnapshotOn(false);
    // Snapshot mode is off only while the rows are read. The guard puts the earlier setting back
    // on every way out, including an exception from the row callback.
    auto restore = qScopeGuard([&] {
        if (console)
            console->SetChartSnapshotOn(snapshot);
    });
    return TConvertPSBudjet::ForEachRow(tableKey, QString(), QString(), [this](TDnDataSet& set) {
        TChartAccount a;
        a.Id = Id(set, "_ID_");
        a.Parent = Id(set, "_PARENT_");
        a.Code = Text(set, "_CODE_");
        a.IFin = Text(set, "_IFIN_");
        a.Element = RefFlagOf(set.GetFieldValue(QStringLiteral("_ELEMENT_")));
        a.NoBalance = RefFlagOf(set.GetFieldValue(QStringLiteral("_NOBALANCE_")));
        // Kinds is filled from index 1, so that Kinds[2] holds _IDSC2_ and the index equals the
        // number in the column name.
        for (int n = 1; n <= 5; ++n)
            a.Kinds[size_t(n)] = RefIdOf(set.GetFieldValue(QStringLiteral("_IDSC%1_").arg(n)));
        Put(a);
    });
}

const TChartAccount* TChartRows::ById(int id) const
{
    auto it = FById.constFind(id);
    return it == FById.constEnd() ? nullptr : &it.value();
}

// Goes from code to id to account. The argument is trimmed because the codes loaded by Read were
// trimmed by Text.
const TChartAccount* TChartRows::ByCode(const QString& code) const
{
    auto it = FByCode.constFind(code.trimmed());
    return it == FByCode.constEnd() ? nullptr : ById(it.value());
}

// Gives direct children only, in the order they were put; an unknown id gives an empty list.
QList<int> TChartRows::Children(int id) const
{
    return FChildren.value(id);
}

// Collects the element accounts under a group, level by level, or just the id itself when it is
// already an element. If group 10 holds element 11 and group 12, and 12 holds element 13, the
// queue goes 11, 12, then 13, and the result is 11, 13. An unknown id gives an empty list.
QList<int> TChartRows::ElementIds(int id) const
{
    QList<int> out;
    const TChartAccount* a = ById(id);
    if (!a)
        return out;
    if (a->Element) {
        out << id;
        return out;
    }
    QList<int> pending = Children(id);
    // Visited ids are remembered so that a parent loop in the data can't keep the queue going
    // forever or list an account twice.
    QSet<int> seen{id};
    while (!pending.isEmpty()) {
        const int next = pending.takeFirst();
        if (seen.contains(next))
            continue;
        seen.insert(next);
        const TChartAccount* c = ById(next);
        if (!c)
            continue;
        if (c->Element)
            out << next;
        else
            pending << Children(next);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Adds an account or replaces the one with the same id, keeping the three maps in step. The old
// parent and code links are dropped first, since the new values may differ and the old ones can no
// longer be found after the insert.
void TChartRows::Put(const TChartAccount& account)
{
    if (const TChartAccount* old = ById(account.Id)) {
        FChildren[old->Parent].removeAll(account.Id);
        // The code entry is removed only if it points to this account; with duplicate codes it may
        // belong to another.
        if (FByCode.value(old->Code) == account.Id)
            FByCode.remove(old->Code);
    }
    FById.insert(account.Id, account);
    // With duplicate codes the first account put keeps the code, and ByCode goes on returning that
    // one.
    if (!FByCode.contains(account.Code))
        FByCode.insert(account.Code, account.Id);
    FChildren[account.Parent] << account.Id;
}

void TChartRows::Remove(int id)
{
    const TChartAccount* a = ById(id);
    if (!a)
        return;
    // The pointer refers to the entry inside FById, so the parent and code links are cleared
    // through it before that entry is removed.
    FChildren[a->Parent].removeAll(id);
    if (FByCode.value(a->Code) == id)
        FByCode.remove(a->Code);
    FById.remove(id);
}

// ---- the run -----------------------------------------------------------------------------

const QString TConvertPSBudjet::RecordKind = QStringLiteral("ОБРАБОТКА.ПЕРЕХОД_НА_НОВЫЙ_ПС_БЮДЖЕТ");

// The position in this list is the stage number used by RunStage, ConfirmStage, Chosen, Results
// and the stored record names, so the order must stay the same in all of them.
QStringList TConvertPSBudjet::StageCaptions()
{
    return {QStringLiteral("Конвертация счетов"),
            QStringLiteral("Замена операций в журнале документов"),
            QStringLiteral("Замена оборотных КОСГУ"),
            QStringLiteral("Сброс сальдо на начало года"),
            QStringLiteral("Создание документов по вводу остатков ОС"),
            QStringLiteral("Создание документов по вводу остатков материалов"),
            QStringLiteral("Замена ИФ в документах ввода остатков"),
            QStringLiteral("Перевод ОС в особо ценные")};
}

TConvertPSBudjet::TConvertPSBudjet(QObject* owner) : TProcessing(owner)
{
    // The year of this date decides which records count as done and where the opening balances
    // start; today is only the starting value.
    DocumentsDate = QDate::currentDate();
}

void TConvertPSBudjet::Gauge(int maximum, int position)
{
    // Without a view there is nothing to show and the stages run on unchanged.
    if (!View)
        return;
    View->SetGaugeMaximum(maximum);
    View->SetGaugePosition(position);
    View->ProcessEvents();
}

void TConvertPSBudjet::Message(const QString& line)
{
    Messages << line;
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(line);
}

// Opens a table, optionally filtered and ordered, and passes each fetched row to the callback.
// False means the set wasn't ready or didn't open; a table without matching rows still returns
// true. The callback gets the same set object each time, so it must copy out what it needs to
// keep.
bool TConvertPSBudjet::ForEachRow(const QString& tableKey, const QString& condition, const QString& order,
                                  const std::function<void(TDnDataSet&)>& row)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return false;
    if (!condition.isEmpty())
        set.AddCondition(condition, true);
    if (!order.isEmpty())
        set.OrderColumns = order;
    if (!set.Open())
        return false;
    set.First();
    while (set.Fetch())
        row(set);
    return true;
}

bool TConvertPSBudjet::StageRecorded(int item)
{
    // Name and year are matched by the query, the kind by the callback. For item 3 and a date in
    // 2024 the condition is (PARAM_ = 'ПереходПСБюджет.3') and (INTVALUE_ = 2024).
    bool found = false;
    ForEachRow(kRecordsKey,
               QStringLiteral("(PARAM_ = '%1') and (INTVALUE_ = %2)").arg(RecordName(item)).arg(DocumentsDate.year()), QString(),
               [&](TDnDataSet& set) {
                   if (Text(set, "_KIND_") == RecordKind)
                       found = true;
               });
    return found;
}

// Adds the row that StageRecorded later finds, so name, kind and year must be written exactly as
// they are compared there. The caption and time in _STRVALUE_ are not compared.
bool TConvertPSBudjet::WriteRecord(int item)
{
    TDnDataSet set(nullptr, kRecordsKey);
    if (!set.IsReady)
        return false;
    // The impossible condition opens the set without loading existing records, since it is needed
    // only for an insert.
    set.AddCondition(QStringLiteral("(1=0)"), true);
    if (!set.Open() || !set.Insert())
        return false;
    set.SetFieldValue(QStringLiteral("_PARAM_"), cds::Value(RecordName(item)), true);
    set.SetFieldValue(QStringLiteral("_KIND_"), cds::Value(RecordKind), true);
    set.SetFieldValue(QStringLiteral("_INTVALUE_"), cds::Value(DocumentsDate.year()), true);
    set.SetFieldValue(QStringLiteral("_STRVALUE_"),
                      cds::Value(StageCaptions().value(item) + QStringLiteral(": ")
                                 + QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))),
                      true);
    return set.Post() && set.ApplyUpdates(false);
}

// Only stages 0 and 3 need consent; the others go straight ahead. Stage 3 asks because it deletes
// the totals of earlier periods.
bool TConvertPSBudjet::ConfirmStage(int item)
{
    if (item == 3) {
        const QDate first(DocumentsDate.year(), 1, 1);
        const QString day = first.toString(QStringLiteral("dd.MM.yyyy"));
        return ShowMessageBox(QStringLiteral("Будут удалены бухгалтерские итоги периодов до %1 и обнулено сальдо на начало "
                                             "периодов с %1.\nПродолжить?")
                                  .arg(day),
                              QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION)
               == IDYES;
    }
    if (item == 0)
        return ConfirmAccountConversion();
    return true;
}

bool TConvertPSBudjet::RunStage(int item)
{
    switch (item) {
    case 0: return ConvertAccounts();
    case 1: return ReplaceOperations();
    case 2: return ReplaceKosguOfAutonomous();
    case 3: return ResetOpeningBalances();
    case 4: return CreateAssetsOpeningDocs();
    case 5: return CreateMaterialsOpeningDocs();
    case 6: return ReplaceFinanceSourceInOpeningDocs();
    case 7: return MoveAssetsToEspeciallyValuable();
    default: return false;
    }
}

// Goes through the chosen stages in number order. A stage that is declined or returns false is
// marked Failed and the loop moves on, while an exception or a refusal from BeforeChanges ends the
// run with false. True therefore means the loop reached its end, not that each stage succeeded;
// Results tells that.
bool TConvertPSBudjet::RunChosen()
{
    Results.fill(TStageResult::NotChosen);
    Error.clear();
    const QStringList captions = StageCaptions();
    bool asked = false;
    FRunning = true;
    if (View)
        View->RunStateChanged(true);
    // Clears the running state on every return, including the early ones, so the view isn't left
    // showing a run in progress.
    auto running = qScopeGuard([this] {
        FRunning = false;
        if (View) {
            View->SetGaugePosition(0);
            View->RunStateChanged(false);
        }
    });
    for (int item = 0; item < kStageCount; ++item) {
        if (!Chosen[size_t(item)])
            continue;
        if (View)
            View->TickStage(item, false);
        // This check comes before any question, so a run whose chosen stages are all recorded asks
        // nothing and never calls BeforeChanges.
        if (StageRecorded(item)) {
            Results[size_t(item)] = TStageResult::Recorded;
            Message(QStringLiteral("Этап \"%1\" уже выполнен за %2 год").arg(captions[item]).arg(DocumentsDate.year()));
            if (View)
                View->TickStage(item, true);
            continue;
        }
        // BeforeChanges is called at most once per run, just before the first stage that would
        // really change data. When no handler is set, the run goes on.
        if (!asked) {
            asked = true;
            if (BeforeChanges && !BeforeChanges()) {
                Error = QStringLiteral("Обработка не начата: нет копии данных.");
                return false;
            }
        }
        if (!ConfirmStage(item)) {
            Results[size_t(item)] = TStageResult::Failed;
            continue;
        }
        ShowOperation(captions[item]);
        bool done = false;
        try {
            // The stage and its record share one callback, and the record is written only if the
            // stage returned true. Writing it elsewhere could leave a converted stage without a
            // record, to be converted again, or a record without its changes.
            done = RunInOneTransaction([&] {
                // Replacement is shared by all stages, so templates left by the previous one must
                // not reach this one.
                Replacement.ClearTemplates();
                return RunStage(item) && WriteRecord(item);
            });
        } catch (const std::exception& e) {
            Error = QStringLiteral("Этап \"%1\" не выполнен, его изменения отменены:\n%2")
                        .arg(captions[item], QString::fromUtf8(e.what()));
        }
        // Done after failures as well as successes, so the console rereads its data whichever way
        // the stage ended.
        if (TAppConsole* console = AppConsole()) {
            console->RefreshChartOfAccounts();
            console->RefreshCachedDataSets();
        }
        ShowState(QString());
        if (!Error.isEmpty()) {
            Results[size_t(item)] = TStageResult::Failed;
            Message(Error);
            ShowMessageBox(Error, QStringLiteral("Ошибка"), MB_ICONERROR);
            return false;
        }
        Results[size_t(item)] = done ? TStageResult::Done : TStageResult::Failed;
        if (View)
            View->TickStage(item, done);
    }
    return true;
}

// ---- item 1: operations of the journal ---------------------------------------------------

bool TConvertPSBudjet::ReplaceOperations()
{
    ShowOperation(QStringLiteral("Замена операций"));
    QList<std::pair<int, int>> pairs;
    ForEachRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QString(), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        ShowState(QStringLiteral("[Анализ операции - %1]").arg(Text(set, "_DESCR_")));
        const int id = Id(set, "_ID_");
        const int replacement = Id(set, "_IDCONOP_");
        // An operation with no replacement, or one that names itself, stays as it is.
        if (replacement != 0 && replacement != id)
            pairs << std::make_pair(id, replacement);
    });
    // Every operation is replaced as its own row says, all at once: the documents of an operation
    // replaced first are parked under its negative id, so that a later pair (two operations that
    // replace each other, a chain) never moves them a second time.
    for (const auto& [from, to] : pairs)
        Replacement.RunStatement(QStringLiteral("update JURN0001 set IDHOPER_ = ? WHERE (IDHOPER_ = ?)"), {-from, from});
    // With the pairs 5 to 7 and 7 to 5, the first pass leaves documents under -5 and -7, and this
    // one moves -5 to 7 and -7 to 5. Direct updates would send 5 to 7 and then all of them back to
    // 5. This relies on real operation ids being positive.
    for (const auto& [from, to] : pairs)
        Replacement.RunStatement(QStringLiteral("update JURN0001 set IDHOPER_ = ? WHERE (IDHOPER_ = ?)"), {to, -from});
    return true;
}

// ---- item 2: turnover KOSGU of autonomous institutions -----------------------------------

bool TConvertPSBudjet::ReplaceKosguOfAutonomous()
{
    ShowOperation(QStringLiteral("Замена КОСГУ для автономных учреждений"));
    int zero = 0;
    // Takes the lowest id among the elements with code 000; groups with that code are passed over.
    ForEachRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("(CODE_ = '000')"), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        if (!zero && RefFlagOf(set.GetFieldValue(QStringLiteral("_ELEMENT_"))))
            zero = Id(set, "_ID_");
    });
    if (zero == 0) {
        ShowMessageBox(QStringLiteral("В справочнике КОСГУ отсутсвует элемент с кодом 000!\nОбработка прекращена"),
                       QStringLiteral("Замена КОСГУ"), MB_ICONERROR);
        return false;
    }
    Replacement.ClearTemplates();
    Replacement.TableScope = 1;
    TChartRows chart;
    chart.Read(kChartKey);
    TAppConsole* console = AppConsole();
    const int kosguBook = console ? console->ReferenceIdByName(QStringLiteral("KOSGURefID")) : 0;
    QString list;
    // Sends one update for the account ids gathered so far and empties the list for the next
    // batch. It must not run on an empty list, which the final call tests for.
    auto flush = [&] {
        Replacement.MainTemplate = QStringLiteral("update [DS] set IDANL2_ = %1 WHERE IDACC_ in (%2)").arg(zero).arg(list);
        Replacement.ExecuteReplacement(QString());
        list.clear();
    };
    ForEachRow(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), QString(), QStringLiteral("CODE_"), [&](TDnDataSet& set) {
        ShowState(QStringLiteral("[Анализ счета - %1]").arg(Text(set, "_CODE_")));
        const int debitKosgu = Id(set, "_IDDTKOSGU_");
        // Rows without a debit KOSGU, or already set to the 000 element, need no replacement.
        if (debitKosgu == 0 || debitKosgu == zero)
            return;
        const TChartAccount* account = chart.ById(Id(set, "_IDACC_"));
        // The settings row must still agree with the chart: the same code under the account id,
        // and KOSGU as the second analytic, because the update writes to IDANL2_. A zero kosguBook
        // is refused explicitly, or it would match accounts whose second kind is empty.
        if (!account || account->Code != Text(set, "_CODE_") || account->Kinds[2] != kosguBook || kosguBook == 0)
            return;
        // A settings row may name a group, so it is expanded to the element accounts below it.
        const QString ids = IdList(chart.ElementIds(account->Id));
        if (ids.isEmpty())
            return;
        list += (list.isEmpty() ? QString() : QStringLiteral(",")) + ids;
        // The limit is in characters, not ids, and is tested after the append, so a batch can run
        // past 1000 by the length of the last group added.
        if (list.size() > 1000)
            flush();
    });
    if (!list.isEmpty())
        flush();
    return true;
}

// ---- item 3: opening balances ------------------------------------------------------------

bool TConvertPSBudjet::ResetOpeningBalances()
{
    // For a date in 2024 the border is 1 January 2024: rows of earlier periods are deleted, and
    // rows from that day on stay but get a zero SALDOB_.
    const QDate first(DocumentsDate.year(), 1, 1);
    ShowState(QStringLiteral("[Удаление данных прошлых периодов]"));
    Replacement.RunStatement(QStringLiteral("DELETE FROM REG0001 WHERE PERIOD_ < ?"), {first});
    ShowState(QStringLiteral("[Сброс сальдо]"));
    Replacement.RunStatement(QStringLiteral("UPDATE REG0001 SET SALDOB_ = 0 WHERE PERIOD_ >= ?"), {first});
    return true;
}

// ---- item 6: БТ accounts of the opening-balance documents --------------------------------

bool TConvertPSBudjet::ReplaceFinanceSourceInOpeningDocs()
{
    TChartRows chart;
    chart.Read(kChartKey);
    QList<TChartAccount> accounts = chart.Accounts();
    // Pairs are built and applied in code order, which also sets the order of the progress
    // messages.
    std::sort(accounts.begin(), accounts.end(), [](const TChartAccount& a, const TChartAccount& b) { return a.Code < b.Code; });
    QList<std::pair<int, int>> pairs;
    for (const TChartAccount& a : accounts) {
        if (!a.Element || a.IFin != QStringLiteral("БТ"))
            continue;
        ShowState(QStringLiteral("[Анализ счета - %1]").arg(a.Code));
        const TChartAccount* sibling = nullptr;
        // The replacement is looked for among accounts with the same parent. If several have СГ,
        // the lowest id wins, so the choice doesn't depend on the order of the children.
        for (const int id : chart.Children(a.Parent)) {
            const TChartAccount* c = chart.ById(id);
            if (c && c->IFin == QStringLiteral("СГ") && (!sibling || c->Id < sibling->Id))
                sibling = c;
        }
        if (sibling)
            pairs << std::make_pair(a.Id, sibling->Id);
    }
    // Returning false keeps the stage from being recorded, so it can be run again once the chart
    // has suitable accounts.
    if (pairs.isEmpty()) {
        ShowMessageBox(QStringLiteral("Отсутствуют счета для замены"), QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    struct TColumns
    {
        const char* Table;
        QStringList Columns;
    };
    // The account columns to rewrite in each table. Each column gets its own update, because one
    // row may hold the old account in several of them.
    const QList<TColumns> tables = {
        {"SET0102", {"IDACCNOM_", "IDACCAM_", "IDACCNAM_", "IDACCZB_"}},
        {"SET0201", {"IDACCNOM_"}},
        {"SET0202", {"IDACCNOM_"}},
        {"DOCH0102", {"IDACCBS_", "IDACCDS_", "IDACCKS_"}},
        {"DOCT0102", {"IDACC_", "IDACCBS_", "IDACCDS_", "IDACCKS_", "IDACCNS_", "IDACCNZT_", "IDACCXS_", "IDACCZT_"}},
        {"DOCH0401", {"IDACCBS_", "IDACCDS_", "IDACCKS_", "IDACCNS_", "IDACCXS_"}},
        {"DOCT0401", {"IDACC_", "IDACCBS_", "IDACCDS_", "IDACCKS_", "IDACCNS_"}},
    };
    // One pass is enough here, unlike in ReplaceOperations: the replaced accounts all have БТ and
    // the new ones СГ, so no target is itself replaced by a later pair.
    for (const auto& [from, to] : pairs) {
        ShowState(QStringLiteral("[Замена счета - %1]").arg(chart.ById(from)->Code));
        for (const TColumns& t : tables)
            for (const QString& column : t.Columns)
                Replacement.RunStatement(QStringLiteral("update %1 set %2 = ? WHERE (%2 = ?)").arg(QLatin1String(t.Table), column), {to, from});
    }
    // The source text stored in the rows is changed separately from the account ids; these two
    // updates match on that text alone and don't use the pairs.
    Replacement.RunStatement(QStringLiteral("update JURN0001 set IFIN_ = ? WHERE (IFIN_ = ?)"), {QStringLiteral("СГ"), QStringLiteral("БТ")});
    Replacement.RunStatement(QStringLiteral("update SET0102 set IFIN_ = ? WHERE (IFIN_ = ?)"), {QStringLiteral("СГ"), QStringLiteral("БТ")});
    return true;
}

// ---- item 7: fixed assets to the especially valuable group -------------------------------

void TConvertPSBudjet::MoveAccountToGroupTwo(const TChartRows& chart, int account, int asset, const QString& column)
{
    const TChartAccount* a = chart.ById(account);
    if (!a || a->Code.size() < 5 || a->Code[4] == QLatin1Char('2'))
        return;
    // Code 010134000 splits into 0101, 3 and 4000 and becomes 010124000. At most ten characters
    // are kept after the replaced one.
    const QString code = a->Code.left(4) + QLatin1Char('2') + a->Code.mid(5, 10);
    const TChartAccount* twin = chart.ByCode(code);
    if (!twin)
        return;
    // Templates from the previous account are cleared first, then both are set for this asset: the
    // card one finds it by ID_, the main one by the analytic column passed in.
    Replacement.ClearTemplates();
    Replacement.CardTemplate = QStringLiteral("update [DS] set IDACC_ = %1 WHERE (IDACC_ = %2) and (ID_ = %3)").arg(twin->Id).arg(account).arg(asset);
    Replacement.MainTemplate =
        QStringLiteral("update [DS] set IDACC_ = %1 WHERE (IDACC_ = %2) and (%3 = %4)").arg(twin->Id).arg(account).arg(column).arg(asset);
    Replacement.TableScope = 10;
    Replacement.ExecuteReplacement(QStringLiteral("OS"));
}

bool TConvertPSBudjet::MoveAssetsToEspeciallyValuable()
{
    TChartRows chart;
    chart.Read(kChartKey);
    struct TAsset
    {
        int Id, Nom, Am, Zb;
        QString Code;
    };
    // The assets are gathered before any update, so the reading set is closed by the time the
    // tables change, and the total is known for the gauge.
    QList<TAsset> assets;
    ForEachRow(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("(GRUPIMU_ = '2') and (ELEMENT_ = '1') and (DEL_ = '0')"), QStringLiteral("ID_"),
               [&](TDnDataSet& set) {
                   assets << TAsset{Id(set, "_ID_"), Id(set, "_IDACCNOM_"), Id(set, "_IDACCAM_"), Id(set, "_IDACCZB_"), Text(set, "_CODE_")};
               });
    int n = 0;
    for (const TAsset& a : assets) {
        Gauge(int(assets.size()), ++n);
        ShowRecordCounter(n);
        ShowState(QStringLiteral("[Анализ ОС - %1]").arg(a.Code));
        // The three accounts of an asset are handled independently, so one without a twin doesn't
        // stop the others. The first two look for the asset in IDANL3_, the last in IDANL1_.
        MoveAccountToGroupTwo(chart, a.Nom, a.Id, QStringLiteral("IDANL3_"));
        MoveAccountToGroupTwo(chart, a.Am, a.Id, QStringLiteral("IDANL3_"));
        MoveAccountToGroupTwo(chart, a.Zb, a.Id, QStringLiteral("IDANL1_"));
    }
    return true;
}
