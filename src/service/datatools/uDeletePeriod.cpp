/*
 * Carries out the deletion of a period as stages that depend on each other's results. Prepare
 * clears the results of the last run and settles whether this one may start. The recalculation
 * stages move the stock balances and then store the new date in the options, which stage 2
 * compares with its own date before it deletes. Stage 2 also collects the journal ids by kind in
 * DeletedIds, and stage 3 uses them to find dependent rows, so the stages must run in order on the
 * same object.
 */
#include "service/datatools/uDeletePeriod.h"

#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "service/datatools/uCellValues.h"
#include "shell/console/uAppConsole.h"

#include <QScopeGuard>

#include <stdexcept>

namespace uDeletePeriod {

const QString kPeriodJournal = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
const QString kPeriodEntries = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
const QString kPeriodTotals = QStringLiteral("РЕГИСТР.БУХИТОГИ");

// The document kind of a document table ("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ" -> "ПОСТУПЛЕНИЕ_ТОВАРОВ"); empty for other tables.
QString KindOfTable(const QString& key)
{
    for (const char* prefix : {"ДОКУМЕНТ.", "ДОК.ДОПДОП.", "ДОК.ДОП.", "ДОК.ТАБЛИЦА."}) {
        // The prefix is converted first so that its size counts characters; in UTF-8 a Cyrillic
        // letter takes two bytes and the cut would land too far right.
        const QString p = QString::fromUtf8(prefix);
        if (key.startsWith(p))
            return key.mid(p.size());
    }
    return {};
}

}  // namespace uDeletePeriod

using namespace uDeletePeriod;

TDeletePeriod::TDeletePeriod(QObject* owner) : TProcessing(owner)
{
    // The position in the list matches the number in RunStage0 to RunStage3.
    Stages = {QStringLiteral("Установка даты начала расчета остатков материалов"),
              QStringLiteral("Установка даты начала расчета остатков номенклатуры"), QStringLiteral("Удаление журнала документов"),
              QStringLiteral("Удаление остальных данных периода")};
}

// Joins ids until the next one would pass the limit. With a limit of 5 the ids 1, 22, 333 give
// "1,22" (4 characters) and "333", because 4 + 1 + 3 is 8. An empty input gives no chunk.
QStringList TDeletePeriod::Chunks(const std::vector<qint64>& ids, int limit)
{
    QStringList chunks;
    QString current;
    for (qint64 id : ids) {
        const QString text = QString::number(id);
        // The 1 counts the comma. An empty chunk takes its first id whatever its length, so an id
        // longer than the limit stands alone instead of being cut.
        if (!current.isEmpty() && current.size() + 1 + text.size() > limit) {
            chunks << current;
            current.clear();
        }
        current += (current.isEmpty() ? QString() : QStringLiteral(",")) + text;
    }
    if (!current.isEmpty())
        chunks << current;
    return chunks;
}

void TDeletePeriod::Message(const QString& line)
{
    Lines << line;
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(line);
}

QDate TDeletePeriod::OptionDate(const QString& key) const
{
    TAppConsole* console = AppConsole();
    return console ? console->OptionByKey(key).toDate() : QDate();
}

// Writes one field of the current options record and sends it to the database at once. On failure
// the reason is in Error and the caller ends its stage.
bool TDeletePeriod::WriteOption(const QString& key, const cds::Value& value)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* options = console ? console->DataSetByName(QStringLiteral("OptionsDataSet")) : nullptr;
    if (!options || options->RecordCount() == 0) {
        Error = QStringLiteral("Не открыты общие настройки.");
        return false;
    }
    options->Edit();
    options->SetFieldValue(key, value);
    options->Post();
    if (!options->ApplyUpdates(false)) {
        Error = QStringLiteral("Общие настройки не записаны.");
        return false;
    }
    return true;
}

bool TDeletePeriod::Prepare()
{
    TProcessing::Prepare();
    // Cleared before the checks below, so a refused run does not show the ids, lines or error of
    // the previous one.
    DeletedIds.clear();
    Lines.clear();
    Error.clear();
    TAppConsole* console = AppConsole();
    if (!console || !console->HasFullRights()) {
        ShowMessageBox(QStringLiteral("Обработка невозможна! Права на обработку имеет только администратор!"), QStringLiteral("Контроль"),
                       MB_ICONERROR);
        return false;
    }
    // Deleting without the stock balances moved to the date is refused before anything changes: the
    // date must be the start of the balances already, or become it in this run.
    if ((SetDateMPZ || DeletePeriod)
        && (!StartDate().isValid() || (DeletePeriod && !SetDateMPZ && StartDate() != OptionDate(QStringLiteral("_BDATESCRD_"))))) {
        // With balances starting on 1 January 2023 and a run date of 1 January 2024, deletion
        // alone ends here; together with SetDateMPZ it goes on, because stage 1 will store the new
        // date. An invalid date is refused in both cases.
        ShowMessageBox(QStringLiteral("Обработка невозможна!\rДата начала расчета остатков\rне совпадает с датой начала работы с системой!"),
                       QStringLiteral("Контроль"), MB_ICONERROR);
        return false;
    }
    // BeforeChanges is called only if one of the two flags is set, since otherwise the stages
    // change nothing. A callback that was not assigned counts as consent.
    return !(SetDateMPZ || DeletePeriod) || !BeforeChanges || BeforeChanges();
}

bool TDeletePeriod::RecalcCards(int stage)
{
    const QDate d = StartDate();
    // Nothing to move when the balances already start at this date. This is also why stage 0 must
    // not store the date: stage 1 would then find it equal and skip the goods.
    if (!SetDateMPZ || d == OptionDate(QStringLiteral("_BDATESCRD_"))) {
        ShowOperation(QString());
        return true;
    }
    const QString key = stage == 0 ? QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ") : QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    ShowOperation(QStringLiteral("[Открывается регистр складских карточек]"));
    TRegister reg(nullptr, false, false, key);
    TRegisterOb moves(nullptr, false, false, -1, key);
    reg.Movements = moves.MainDataSet;
    ShowOperation(QStringLiteral("[Открывается оборотный регистр]"));
    if (!reg.MainDataSet || !reg.Movements || !reg.Movements->Open() || !reg.MainDataSet->Open())
        return false;
    reg.Movements->SetIndexFields(QStringLiteral("_CONNECT_"));
    reg.MainDataSet->SetIndexFields(QStringLiteral("_ID_"));
    // Still the old start date at this point, in both stages; the new one is passed to
    // CalcCardBalances as d.
    reg.StartBalanceDate = OptionDate(QStringLiteral("_BDATESCRD_"));
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    cds::ClientDataSet* cards = reg.MainDataSet->ctClientDataSet1;
    const bool ok = RunInOneTransaction([&] {
        for (cards->First(); !cards->Eof(); cards->Next()) {
            reg.FindCardMovements(true);
            if (reg.CalcCardBalances(true, false, d, QDate::currentDate()))
                ShowModifiedCounter(++FModifiedCount);
            // Changes are sent in batches, once more than 30 are pending, so they do not pile up
            // over a large register. The rest goes out after the loop, and a failed batch stops
            // the walk.
            if (reg.MainDataSet->ChangeCount() > 30 && !reg.MainDataSet->ApplyUpdates(false))
                return false;
        }
        return reg.MainDataSet->ChangeCount() == 0 || reg.MainDataSet->ApplyUpdates(false);
    });
    if (!ok) {
        Error = QStringLiteral("Карточки регистра %1 не записаны.").arg(key);
        return false;
    }
    // The balances of both registers start at the date once the goods are done.
    return stage == 0 || WriteOption(QStringLiteral("_BDATESCRD_"), cds::Value(d));
}

// Returns the number that the storage call gives back, which stage 2 counts as deleted rows. Rows
// without a date go too, while a row dated exactly on the start date stays. The console is used
// without a test because Prepare refuses a run that has none.
int TDeletePeriod::DeleteBefore(const QString& tableName, const QString& column)
{
    TAppConsole* console = AppConsole();
    const QDate d = StartDate();
    if (console->DatabaseKind() == QLatin1String("INTERBASE"))
        return console->Storage()->ExecSQLParams(
            QStringLiteral("DELETE FROM %1 WHERE (%2 is null) or (%2 < ?)").arg(tableName, column), {QVariant(d)});
    return console->Storage()->ExecSQL(
        QStringLiteral("DELETE FROM %1 WHERE (%2 is null) or (%2<%3)").arg(tableName, column, SqlText::Value(cds::Value(d))));
}

bool TDeletePeriod::RunStage2()
{
    if (!DeletePeriod) {
        ShowOperation(QString());
        return true;
    }
    const QDate d = StartDate();
    // Checked again after Prepare, because a run with SetDateMPZ was let through on the promise
    // that stage 1 would store this date.
    if (d != OptionDate(QStringLiteral("_BDATESCRD_"))) {
        ShowMessageBox(QStringLiteral("Обработка невозможна!\rДата начала расчета остатков\rне совпадает с датой начала работы с системой!"),
                       QStringLiteral("Контроль"), MB_ICONERROR);
        return false;
    }
    TAppConsole* console = AppConsole();
    ShowOperation(QStringLiteral("[Открывается журнал документов]"));
    TDnDataSet journal(nullptr, kPeriodJournal);
    // The same condition as in DeleteBefore, so the ids collected here belong to the rows that the
    // statement below removes.
    journal.AddCondition(QStringLiteral("(DOCDATE_ is null) or (DOCDATE_<%1)").arg(SqlText::Value(cds::Value(d))), true);
    const bool wasUnrestricted = console->NoRestrictionsOn;
    // DeleteBefore adds no restriction of its own. If the read were narrowed, documents would be
    // deleted whose ids stage 3 does not know. The guard puts the former setting back on every
    // return.
    console->NoRestrictionsOn = true;
    auto restore = qScopeGuard([&] { console->NoRestrictionsOn = wasUnrestricted; });
    if (!journal.IsReady || !journal.Open())
        return false;
    cds::ClientDataSet* c = journal.ctClientDataSet1;
    const int count = c->RecordCount();
    int row = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        // The ids have to be read before the delete, as nothing else keeps them. The key is the
        // document kind's number, which stage 3 looks up through _ID_ of DocDataSet.
        DeletedIds[int(CellInt(c, QStringLiteral("IDCODE_")))].push_back(CellInt(c, QStringLiteral("ID_")));
        if (++row % 300 == 0) {
            console->ShowStatusText(QStringLiteral("%1/%2").arg(row).arg(count));
            if (View)
                View->ProcessEvents();
        }
    }
    ShowOperation(QStringLiteral("[Выполняется запрос на удаление...]"));
    int deleted = 0;
    const bool ok = RunInOneTransaction([&] {
        deleted = DeleteBefore(journal.TableName, QStringLiteral("DOCDATE_"));
        return true;
    });
    if (!ok) {
        Error = QStringLiteral("Журнал документов не удален.");
        return false;
    }
    ShowModifiedCounter(FModifiedCount += deleted);
    return true;
}


// Deletes the rows whose CONNECT_ is among the ids, one statement for each chunk. It starts no
// transaction of its own; RunStage3 calls it inside one.
bool TDeletePeriod::DeleteByConnect(const QString& tableKey, const QString& tableName, const std::vector<qint64>& ids)
{
    QStringList chunks = Chunks(ids);
    int remaining = 0;
    for (const QString& chunk : chunks)
        remaining += chunk.size() + 1;
    // A countdown in characters of id text, shown in front of each statement. For "1,22" and "333"
    // it starts at 5 + 4 - 1 = 8, the length of "1,22,333", then shows 3 for the second chunk.
    remaining = std::max(0, remaining - 1);
    for (const QString& chunk : chunks) {
        QList<cds::Value> values;
        for (const QString& id : chunk.split(QLatin1Char(',')))
            values << cds::Value(id.toLongLong());
        const QString statement = QStringLiteral("DELETE FROM %1 WHERE %2").arg(tableName, SqlText::InList(QStringLiteral("CONNECT_"), values));
        Message(QStringLiteral("%1 - %2").arg(remaining).arg(statement));
        AppConsole()->Storage()->ExecSQL(statement);
        remaining = std::max(0, remaining - int(chunk.size()) - 1);
        if (View)
                View->ProcessEvents();
    }
    Q_UNUSED(tableKey);
    return true;
}

// Walks the dictionary and picks the tables to clear by their key. Entries go by date and by
// document id, turnovers and totals by date, document tables by the ids of their own kind.
bool TDeletePeriod::RunStage3()
{
    if (!DeletePeriod) {
        ShowOperation(QString());
        return true;
    }
    TAppConsole* console = AppConsole();
    TDnDataSet* kinds = console->DataSetByName(QStringLiteral("DocDataSet"));
    // Every deleted document, whatever its kind: the entries it posted go with it.
    std::vector<qint64> all;
    for (const auto& [kind, ids] : DeletedIds)
        all.insert(all.end(), ids.begin(), ids.end());
    // DeletedIds is ordered by kind, so the joined list is not ascending: kind 1 with 5, 9 and
    // kind 2 with 3 give 5, 9, 3. Sorting makes the chunks run upwards through the ids.
    std::sort(all.begin(), all.end());
    for (const TDictTableRow& table : console->Dictionary().Tables()) {
        const QString& key = table.KIND_;
        const QString kind = KindOfTable(key);
        const bool dated = key == kPeriodEntries || key == QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ") || key == QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ");
        if (kind.isEmpty() && !dated && key != kPeriodTotals)
            continue;
        TDnDataSet probe(nullptr, key);
        if (!probe.IsReady || probe.StorageKind == QLatin1String("CDS"))
            continue;
        ShowState(QStringLiteral("ОБРАБАТЫВАЕТСЯ: ") + key);
        std::vector<qint64> ids;
        if (key == kPeriodEntries) {
            ids = all;
        } else if (!kind.isEmpty() && kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind))) {
            // The table key carries the kind as text while DeletedIds is keyed by number; the
            // located DocDataSet record translates one into the other.
            const auto it = DeletedIds.find(int(kinds->GetFieldValue(QStringLiteral("_ID_")).toInt()));
            if (it != DeletedIds.end())
                ids = it->second;
        }
        // A document table without ids has nothing to delete. Dated tables and totals go on even
        // then, because their deletion by date does not need ids.
        if (kind.isEmpty() == false && ids.empty())
            continue;
        QString failure;
        const bool ok = RunInOneTransaction([&] {
            // Caught inside the lambda so that an exception becomes a false result for the
            // transaction, with its text kept for Error below.
            try {
                if (dated || key == kPeriodTotals) {
                    ShowOperation(QStringLiteral("[Выполняется запрос на удаление...]"));
                    DeleteBefore(probe.TableName, key == kPeriodTotals ? QStringLiteral("PERIOD_") : QStringLiteral("DOCDATE_"));
                    ShowOperation(QStringLiteral("[Обрабатываются записи выборки...]"));
                }
                // For the entries this follows the deletion by date and removes what that left:
                // entries of deleted documents that carry a later date themselves.
                if (!ids.empty())
                    DeleteByConnect(key, probe.TableName, ids);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
                return false;
            }
            return true;
        });
        if (!ok) {
            Error = QStringLiteral("Таблица %1 (%2): данные периода не удалены. %3").arg(key, probe.TableName, failure);
            Message(Error);
            return false;
        }
    }
    // Reached only after all the tables went through, so a failed run does not change the year. It
    // is written only when it differs: a start date of 15 March 2024 stores 2024.
    const int year = StartDate().year();
    if (console->OptionByKey(QStringLiteral("_BYEAR_")).toInt() != year && !WriteOption(QStringLiteral("_BYEAR_"), cds::Value(qint64(year))))
        return false;
    return true;
}
