/*
 * Swaps one element id for another in the tables of the data dictionary. Run first reads two maps,
 * account to level and book to owner, then walks the dictionary's table list. For each table
 * CandidateColumns names the columns that may hold the old id, and ReplaceInTable changes them,
 * either with SQL statements through ReplaceBySql or row by row through a data set. The first
 * failure stops the walk, with the reason in Error. CandidateColumns depends on the owner map that
 * Run fills, so before Run it reports no owner columns.
 */
#include "service/datatools/uAnalitReplacement.h"

#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "service/datatools/uCellValues.h"
#include "shell/console/uAppConsole.h"

#include <QScopeGuard>
#include <QSet>

#include <array>
#include <map>

#include <stdexcept>

// FBookKey has to be set before the body runs, because the catalogue id is looked up by it. An id
// of 0 switches off the account levels and the owner column, as both tests require a nonzero
// FCatalogueId; only columns typed with the book's key can then be changed.
TAnalitReplacement::TAnalitReplacement(TAppConsole& console, const QString& code, qint64 oldId, qint64 newId)
    : FConsole(console), FCode(code), FBookKey(BookKeyOf(code)), FOld(oldId), FNew(newId)
{
    FCatalogueId = console.ReferenceIdByKind(FBookKey);
}

QString TAnalitReplacement::BookKeyOf(const QString& code)
{
    // Every code other than "KAG" falls through to the КБК book, and Title makes the same choice.
    return code == QLatin1String("KAG") ? QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ") : QStringLiteral("СПРАВОЧНИК.КБК");
}

QString TAnalitReplacement::Title() const
{
    return QStringLiteral("Замена ") + (FCode == QLatin1String("KAG") ? QStringLiteral("КАГ ") : QStringLiteral("КБК "))
           + QStringLiteral(" ID %1 на %2").arg(FOld).arg(FNew);
}

void TAnalitReplacement::Message(const QString& line)
{
    // The line is kept in Lines even when no callback is set.
    Lines << line;
    if (OnMessage)
        OnMessage(line);
}

int TAnalitReplacement::SubcontoPositionOfBook(qint64 accountId) const
{
    // Gives 1 to 5 for an account that keeps the book, and 0 for an empty or unknown account,
    // which ReplaceInTable takes as nothing to look at.
    return accountId == 0 ? 0 : FPositions.value(accountId, 0);
}

QStringList TAnalitReplacement::CandidateColumns(const QString& tableKey, const QString& physicalName)
{
    // Keys are compared exactly, the physical name without regard to case. An empty list makes Run
    // skip the table.
    if (tableKey == QStringLiteral("ЗАМЕНА_АНАЛИТИК") || tableKey == QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ")
        || tableKey == QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ") || physicalName.toUpper().startsWith(QLatin1String("REP")))
        return {};
    const TDictTableRow* table = FConsole.Dictionary().FindTable(tableKey);
    if (!table)
        return {};
    QStringList columns;
    const bool interbase = FConsole.DatabaseKind() == QLatin1String("INTERBASE");
    for (const auto& column : FConsole.Dictionary().BuildDescriptions(table->ID_, interbase)) {
        const QString name = column.Field_Name.toUpper();
        // An IDACC column is taken whatever its type, because it is not changed itself: it leads
        // to the analytics column whose name has the same ending. Names are upper-cased first, so
        // the prefix tests here and the cut at position 5 later work on one spelling.
        if ((name.startsWith(QLatin1String("IDACC")) || column.TypeTXT.trimmed() == FBookKey) && !columns.contains(name))
            columns << name;
    }
    // A book whose elements belong to elements of the replaced book: its owner column.
    if (physicalName.toUpper().startsWith(QLatin1String("SET")) && FCatalogueOwners.value(tableKey, 0) == FCatalogueId
        && FCatalogueId != 0 && !columns.contains(QStringLiteral("OWNER_")))
        columns << QStringLiteral("OWNER_");
    return columns;
}

// RowsChanged grows over all tables of one run, so it is reset here and not per table. Both maps
// must be filled before the table loop, since the column choice and the account conditions read
// them.
bool TAnalitReplacement::Run()
{
    Error.clear();
    RowsChanged = 0;
    // The chart's levels of the book, and the books' owners from the catalogue, read once.
    FPositions.clear();
    if (TReference* chart = FConsole.ChartOfAccountsBook; chart && chart->MainDataSet) {
        cds::ClientDataSet* c = chart->MainDataSet->ctClientDataSet1;
        // The chart's data set belongs to the console and is only borrowed, so its current row is
        // remembered and put back after the scan.
        const cds::Bookmark mark = c->GetBookmark();
        // Each account gets one level, the first of the five whose IDSCn_ cell holds the book's
        // catalogue id. An account with the id in IDSC3_ is stored as account -> 3; accounts
        // without the book are not stored at all.
        for (c->First(); !c->Eof(); c->Next())
            for (int n = 1; n <= 5; ++n)
                if (CellInt(c, QStringLiteral("IDSC%1_").arg(n)) == FCatalogueId && FCatalogueId != 0) {
                    FPositions.insert(CellInt(c, QStringLiteral("ID_")), n);
                    break;
                }
        if (c->BookmarkValid(mark))
            c->GotoBookmark(mark);
    }
    FCatalogueOwners.clear();
    {
        TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
        // If the catalogue cannot be opened the owner map stays empty, and no OWNER_ column is
        // proposed.
        if (catalogue.IsReady && catalogue.Open()) {
            cds::ClientDataSet* c = catalogue.ctClientDataSet1;
            for (c->First(); !c->Eof(); c->Next())
                FCatalogueOwners.insert(CellText(c, QStringLiteral("KIND_")), CellInt(c, QStringLiteral("OWNER_")));
        }
    }
    const bool wasUnrestricted = FConsole.NoRestrictionsOn;
    FConsole.NoRestrictionsOn = true;
    // The guard puts the flag back on each way out, including the early returns below and an
    // exception.
    auto restore = qScopeGuard([&] { FConsole.NoRestrictionsOn = wasUnrestricted; });
    cds::ClientDataSet* tables = FConsole.ClientDataSetSys1;
    if (!tables) {
        Error = QStringLiteral("Словарь данных не загружен.");
        return false;
    }
    const int count = tables->RecordCount();
    int position = 0;
    // The loop moves the dictionary's own cursor, so nothing called inside it may leave
    // ClientDataSetSys1 on another row: Next continues from wherever the cursor stands.
    for (tables->First(); !tables->Eof(); tables->Next(), ++position) {
        const QString key = CellText(tables, QStringLiteral("KIND_"));
        const QString description = CellText(tables, QStringLiteral("DESCR_"));
        // Progress is reported before the skip tests, so the position also advances over tables
        // that are left alone. Positions count from 0; the closing call after the loop passes
        // count for both numbers and thereby fills the gauge.
        if (OnTable)
            OnTable(description, position, count);
        if (key.isEmpty())
            continue;
        const QStringList columns = CandidateColumns(key, CellText(tables, QStringLiteral("CODE_")));
        if (columns.isEmpty())
            continue;
        Message(description);
        if (!ReplaceInTable(key, columns))
            return false;
    }
    if (OnTable)
        OnTable(QString(), count, count);
    return true;
}

// For each target column the ids of the matching rows are read first, then one UPDATE with the
// same condition changes them. The ids are collected in notes and reported only at the end.
bool TAnalitReplacement::ReplaceBySql(const QString& tableKey, const QString& tableName, const QStringList& columns)
{
    const TDictTableRow* table = FConsole.Dictionary().FindTable(tableKey);
    // Holds the column names the table really has, so that no statement names an analytics column
    // that is absent. ReplaceInTable does the same with FindField.
    QSet<QString> present;
    if (table)
        for (const auto& column : FConsole.Dictionary().BuildDescriptions(table->ID_, true))
            present.insert(column.Field_Name.toUpper());
    // The accounts whose level n keeps the book, as the statements list them.
    std::array<QStringList, 6> accounts;
    // Levels run from 1 to 5 and index the array directly, leaving slot 0 empty. Accounts 12 and
    // 15 at level 3 both land in accounts[3] and later give "IN (12,15)".
    for (auto it = FPositions.cbegin(); it != FPositions.cend(); ++it)
        accounts[size_t(it.value())] << QString::number(it.key());
    // Keyed by row id, so a row changed in several columns counts once, and the messages come out
    // in ascending id order.
    std::map<qint64, QStringList> notes;
    TDnStorage* storage = FConsole.Storage();
    // A table without rows names nobody: one look instead of a statement pair per column.
    try {
        if (storage->SelectParams(QStringLiteral("SELECT FIRST 1 ID_ FROM ") + tableName, {}).empty())
            return true;
    } catch (const std::exception& e) {
        Error = QStringLiteral("Таблица %1: %2").arg(tableKey, QString::fromUtf8(e.what()));
        return false;
    }
    // Only when StartTransaction returns true does this method finish the transaction itself.
    const bool own = FConsole.StartTransaction();
    bool ok = true;
    try {
        for (const QString& column : columns) {
            std::vector<std::pair<QString, QString>> targets;   // column changed, condition besides its value
            if (column.startsWith(QLatin1String("IDACC"))) {
                // One account column can lead to five targets, each limited to the accounts that
                // keep the book at that level. With IDACCX_ and level 2 the target is IDANL2X_.
                for (int n = 1; n <= 5; ++n) {
                    const QString target = QStringLiteral("IDANL%1%2").arg(n).arg(column.mid(5));
                    // A level without accounts is skipped, since an empty "IN ()" is not valid
                    // SQL.
                    if (!accounts[size_t(n)].isEmpty() && present.contains(target))
                        targets.emplace_back(target, QStringLiteral(" AND %1 IN (%2)").arg(column, accounts[size_t(n)].join(QLatin1Char(','))));
                }
            } else {
                targets.emplace_back(column, QString());
            }
            for (const auto& [target, condition] : targets) {
                const QString where = QStringLiteral(" WHERE %1 = ?").arg(target) + condition;
                // The ids must be read before the UPDATE: afterwards the rows no longer hold the
                // old id and the condition would not find them.
                for (const QVariantList& row : storage->SelectParams(QStringLiteral("SELECT ID_ FROM ") + tableName + where, {QVariant(FOld)})) {
                    QStringList& changed = notes[row.value(0).toLongLong()];
                    if (!changed.contains(target))
                        changed << target;
                }
                // Parameters bind in the order of the question marks: the new id belongs to SET,
                // the old one to WHERE.
                storage->ExecSQLParams(QStringLiteral("UPDATE %1 SET %2 = ?").arg(tableName, target) + where, {QVariant(FNew), QVariant(FOld)});
            }
        }
    } catch (const std::exception& e) {
        Error = QStringLiteral("Таблица %1: %2").arg(tableKey, QString::fromUtf8(e.what()));
        ok = false;
        FConsole.MarkTransactionFailed();
    }
    // Finishing is also called after a failure, when the transaction is already marked as failed.
    // Testing ok last keeps the first error text from being overwritten.
    if (own && !FConsole.FinishTransaction() && ok) {
        Error = QStringLiteral("Таблица %1: изменения не записаны.").arg(tableKey);
        ok = false;
    }
    if (!ok)
        return false;
    // Counting and messages wait until the transaction step has succeeded, so a failed table adds
    // nothing here.
    for (const auto& [id, changed] : notes) {
        ++RowsChanged;
        Message(QStringLiteral("ID = %1 ").arg(id) + changed.join(QLatin1Char(' ')));
    }
    return true;
}

// Chooses the way of working for one table. True also covers tables with nothing to do; false
// means Error is set and Run must stop.
bool TAnalitReplacement::ReplaceInTable(const QString& tableKey, const QStringList& columns)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return true;
    // The statement path selects rows by ID_, so a table without that column is handled row by row
    // even on this storage.
    if (set.StorageKind == QLatin1String("INTERBASE") && set.Columns.FindByName(QStringLiteral("ID_")))
        return ReplaceBySql(tableKey, set.TableName, columns);
    try {
        if (!set.Open())
            return true;   // a table the storage does not hold (yet) names nobody
    } catch (const std::exception& e) {
        Error = QStringLiteral("Таблица %1 не открывается: %2").arg(tableKey, QString::fromUtf8(e.what()));
        return false;
    }
    cds::ClientDataSet* c = set.ctClientDataSet1;
    const bool own = FConsole.StartTransaction();
    bool ok = true;
    try {
        const int rows = c->RecordCount();
        int row = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            if (OnRows)
                OnRows(++row, rows);
            QStringList changed;
            for (const QString& column : columns) {
                QString target = column;
                if (column.startsWith(QLatin1String("IDACC"))) {
                    // The row's own account decides which analytics column counts, the counterpart
                    // of the IN condition in ReplaceBySql. If the account in IDACCX_ has level 3,
                    // the cell checked is IDANL3X_.
                    const int n = SubcontoPositionOfBook(CellInt(c, column));
                    if (n == 0)
                        continue;
                    target = QStringLiteral("IDANL%1%2").arg(n).arg(column.mid(5));
                    if (!c->FindField(target))
                        continue;
                }
                // All columns are compared before the row is edited, so one Edit and Post covers
                // them. The same target reached twice is listed once.
                if (CellInt(c, target) == FOld && !changed.contains(target))
                    changed << target;
            }
            if (changed.isEmpty())
                continue;
            set.Edit();
            for (const QString& column : changed)
                set.SetFieldValue(QLatin1Char('_') + column, cds::Value(FNew));
            // Refused writes are thrown so that they reach the one handler below, which builds
            // Error and marks the transaction as failed.
            if (!set.Post())
                throw std::runtime_error(QStringLiteral("строка не записана").toStdString());
            ++RowsChanged;
            const QString id = c->FindField(QStringLiteral("ID_")) ? QString::number(CellInt(c, QStringLiteral("ID_"))) : QString();
            Message(QStringLiteral("ID = ") + id + QLatin1Char(' ') + changed.join(QLatin1Char(' ')));
            // Changes are sent as soon as more than 50 are waiting, that is from the 51st on; what
            // is left after the last row goes out behind the loop. The batches share the table's
            // transaction.
            if (set.ChangeCount() > 50 && !set.ApplyUpdates(false))
                throw std::runtime_error(QStringLiteral("изменения не записаны").toStdString());
        }
        if (set.ChangeCount() > 0 && !set.ApplyUpdates(false))
            throw std::runtime_error(QStringLiteral("изменения не записаны").toStdString());
    } catch (const std::exception& e) {
        Error = QStringLiteral("Таблица %1: %2").arg(tableKey, QString::fromUtf8(e.what()));
        // Adds the data set's list of refused records, each on its own line, to the general
        // reason.
        if (!set.RefusedRecords.isEmpty())
            Error += QStringLiteral("\r\n") + set.RefusedRecords.join(QStringLiteral("\r\n"));
        ok = false;
        FConsole.MarkTransactionFailed();
    }
    if (own && !FConsole.FinishTransaction() && ok) {
        Error = QStringLiteral("Таблица %1: изменения не записаны.").arg(tableKey);
        ok = false;
    }
    // Tells the listener that the rows of this table are finished, after success and after failure
    // alike.
    if (OnRows)
        OnRows(0, 0);
    return ok;
}
