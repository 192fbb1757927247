/*
 * Checks the chart map, which pairs old accounts with new ones, and copies the old reference books
 * behind its analytics. CheckChartMapping stops at the first position that has no source or rule,
 * while CopyAnalyticsBooks walks the same rows and copies each book once, either by column name or
 * by copy rules. Rows marked for whole copying go to CopyOldAccount, and CopyOldRecord moves a
 * single row for both ways of copying by name. All of them share the cursor of upgrade.ChartMap,
 * so rows are found again by id after calls that may move it. New ids are kept with KeepId before
 * CommitWithIds writes them.
 */
#include "service/migration/uTransferBooks.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uOldTables.h"
#include "service/migration/uUpgrade.h"

#include <QSet>

#include <algorithm>

namespace {

// Indexed by the old analytics position less one, so a position must be checked to lie between 1
// and 3 before it is used here.
const char* const kDosFiles[] = {"DBBS0020.DBF", "DBBS0040.DBF", "DBBS0050.DBF"};

QString N(int n)
{
    return QString::number(n);
}

// Reads the current row of the chart map, so the caller must have moved to it with GoToRow.
// Columns are named without the leading underscore, which is added here: "IDACC_" becomes
// "_IDACC_".
int RowInt(TUpgrade& u, const QString& column)
{
    return MigrationInt(u.ChartMap, QLatin1Char('_') + column);
}

QString RowText(TUpgrade& u, const QString& column)
{
    return MigrationText(u.ChartMap, QLatin1Char('_') + column);
}

// The old catalogue code of an old analytics kind (Windows): the code of "SET0001.DBF".
QString OldBookCode(TUpgrade& u, int oldKind)
{
    // Moves the cursor of the old catalogue table. The result is empty if the table does not open
    // or the kind is not in it, and callers take that as a book that cannot be found.
    TOldTable* catalogue = u.OpenOldTable(QStringLiteral("SET0001.DBF"));
    if (!catalogue || !catalogue->LocateAll({QStringLiteral("ID_")}, {N(oldKind)}))
        return {};
    return OldValueText(OldFieldValue(*catalogue, QStringLiteral("CODE_"))).trimmed();
}

// The ids are gathered before any work starts, because the loops over them move the cursor of the
// map and could not rely on Fetch to carry on from the right row.
QList<int> ChartRowIds(TUpgrade& u)
{
    QList<int> ids;
    u.ChartMap->First();
    while (u.ChartMap->Fetch())
        ids << RowInt(u, QStringLiteral("ID_"));
    return ids;
}

bool GoToRow(TUpgrade& u, int id)
{
    return u.ChartMap->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
}

// The file of a book copied as it stands (the old and the new account use the same book): the
// old rows are inserted with their columns by name and their ids kept, once.
bool CopyBookByName(TUpgrade& u, const QString& file, const QString& bookKey)
{
    TOldTable* old = u.OpenOldTable(file);
    // A file that does not open without leaving an error text counts as nothing to copy, not as a
    // failure.
    if (!old)
        return u.LastError.isEmpty();
    TDnDataSet rows(nullptr, bookKey);
    if (!rows.IsReady)
        return false;
    // The set is only for inserting. Asking for id 0 opens it without loading the rows of the
    // book.
    rows.AddCondition(rows.IdTerm(QStringLiteral("ID_"), 0), true);
    if (!rows.Open())
        return false;
    const auto copied = u.CopiedIds(file);
    // A filter left over from another use of the table would hide rows from the loop.
    old->ClearFilter();
    int pending = 0;
    for (bool more = old->First(); more && !u.StopFlag; more = old->Next()) {
        const auto before = copied.find(old->RecNo());
        // An old row is passed over only if its copy still exists; if the copy has since gone, the
        // row is copied again.
        if (before != copied.end() && TUpgrade::RowLives(bookKey, before->first))
            continue;
        // The value -1 keeps the row's own CONNECT_ instead of replacing it.
        if (!TransferBooks::CopyOldRecord(u, &rows, *old, -1, QString(), QString()))
            return false;
        u.KeepId(file, old->RecNo(), MigrationInt(&rows, QStringLiteral("_ID_")), bookKey);
        // Commits when the counter reaches 51. The commit after the loop writes the rest, also
        // when StopFlag has ended the loop early.
        if (++pending > 50) {
            if (!u.CommitWithIds({&rows}))
                return false;
            pending = 0;
        }
    }
    if (!u.CommitWithIds({&rows}))
        return false;
    u.MonitorMessage(file + QStringLiteral(" скопирован"));
    return true;
}

}  // namespace

namespace TransferBooks {

// Builds the message for codes 1 to 5; another code gives an empty text. The account names come
// from the current row of the chart map, so the caller must stand on the row that failed.
QString MappingErrorText(TUpgrade& upgrade, int code, int position, const QString& oldCode)
{
    // The order is fixed by the codes: code 1 takes the first text and code 5 the last.
    static const char* const texts[] = {"Не задано соответствие аналитик для:", "Не задано правило копирования для:",
                                        "Не найден справочник копирования для:", "Не задана аналитика по умолчанию для:",
                                        "Недопускается задание счета группы"};
    if (code < 1 || code > 5)
        return {};
    QString text = QString::fromUtf8(texts[code - 1]);
    // Position 0 stands for a fault of the account itself, so no analytics position is named.
    if (position != 0)
        text += QStringLiteral("\r\nАналитика ") + N(position) + QStringLiteral(" счета ")
                + RowText(upgrade, QStringLiteral("IDCODE_IDACC_"));
    if (upgrade.IsDos)
        text += QStringLiteral("\r\n(Аналитика ") + oldCode + QStringLiteral(" счет ") + RowText(upgrade, QStringLiteral("OLDACC_"))
                + QLatin1Char('.') + RowText(upgrade, QStringLiteral("OLDACCSS_")) + QLatin1Char(')');
    // Only a missing rule can be put right on the spot, so only this message ends with a question.
    if (code == 2)
        text += QStringLiteral("\r\nЗадать правило?");
    return text;
}

// Returns the first problem found, with its code, position and text. For a missing rule the result
// also carries the file, the old code and the new book that the rule has to join.
TCheckResult CheckChartMapping(TUpgrade& upgrade)
{
    TCheckResult r;
    if (!upgrade.ChartMap || !upgrade.ChartMap->IsReady)
        return r;
    const QList<int> rows = ChartRowIds(upgrade);
    upgrade.StartProgress(int(rows.size()), QStringLiteral("Проверка - "));
    // The text is built from r.OldCode, so each caller has to set or clear that field first.
    // Progress is likewise ended before each call, as the function returns straight after it.
    auto fail = [&](int code, int position) {
        r.Code = code;
        r.Position = position;
        r.Text = MappingErrorText(upgrade, code, position, r.OldCode);
        return r;
    };
    for (int id : rows) {
        if (upgrade.StopFlag)
            break;
        upgrade.StepProgress(false);
        GoToRow(upgrade, id);
        // Such an account is copied whole together with its books, so it needs no mapping of its
        // analytics.
        if (RowText(upgrade, QStringLiteral("ISCOPYACC_")) == QLatin1String("1"))
            continue;
        const int account = RowInt(upgrade, QStringLiteral("IDACC_"));
        {
            TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
            chart.AddCondition(chart.IdTerm(QStringLiteral("ID_"), account), true);
            // A row with _ELEMENT_ "0" is a group of accounts, and a mapping must lead to a single
            // account.
            if (account != 0 && chart.Open() && chart.RecordCount() > 0
                && MigrationText(&chart, QStringLiteral("_ELEMENT_")) == QLatin1String("0")) {
                r.OldCode.clear();
                upgrade.EndProgress();
                return fail(5, 0);
            }
        }
        for (int n = 1; n <= TUpgrade::AnalyticsPositions && !upgrade.StopFlag; ++n) {
            const int kind = RowInt(upgrade, QStringLiteral("IDSC%1_").arg(n));
            // A position needs a source only if the new account has an analytics kind there and no
            // fixed default value has been given for it.
            if (kind == 0 || RowInt(upgrade, QStringLiteral("IDANL%1_").arg(n)) != 0)
                continue;
            // Names the old position that feeds new position n. Example for Windows data:
            // POSITION2_ = 1 means that the second new analytics takes its values from the old
            // kind in IDSC1OLD_.
            const int k = RowInt(upgrade, QStringLiteral("POSITION%1_").arg(n));
            r.OldCode.clear();
            if (k < 1 || k > 3) {
                upgrade.EndProgress();
                return fail(1, n);
            }
            QString key;
            if (upgrade.IsDos) {
                r.OldCode = RowText(upgrade, QStringLiteral("OLDSC%1_").arg(k));
                if (r.OldCode.isEmpty()) {
                    upgrade.EndProgress();
                    return fail(1, n);
                }
                // Old books of the DOS data share a file, so the rule is tied to the file and the
                // old code together. In the Windows branch the file alone is enough.
                r.RuleFile = QString::fromLatin1(kDosFiles[k - 1]);
                r.RuleConnect = r.OldCode;
                key = CopyRules::RuleKey(r.RuleFile, r.OldCode, true);
            } else {
                const int oldKind = RowInt(upgrade, QStringLiteral("IDSC%1OLD_").arg(k));
                // The same kind on both sides is copied by column name and needs no rule. As kind
                // is not 0 here, an old kind of 0 goes on to the next test.
                if (oldKind == kind)
                    continue;
                if (oldKind == 0) {
                    upgrade.EndProgress();
                    return fail(4, n);
                }
                const QString code = OldBookCode(upgrade, oldKind);
                if (code.isEmpty()) {
                    upgrade.EndProgress();
                    return fail(3, n);
                }
                r.RuleFile = code + QStringLiteral(".DBF");
                r.RuleConnect.clear();
                key = CopyRules::RuleKey(r.RuleFile, QString(), false);
            }
            if (CopyRules::RulePairs(upgrade, key).isEmpty()) {
                r.RuleBook = TUpgrade::BookKeyOfKind(kind);
                // The rule lookup may have moved the chart map, and the message is read from its
                // current row, so the row is found again first.
                GoToRow(upgrade, id);
                upgrade.EndProgress();
                return fail(2, n);
            }
            GoToRow(upgrade, id);
        }
    }
    upgrade.EndProgress();
    // These fields still hold the last position checked. They are cleared so that a result without
    // an error does not point at a rule.
    r.OldCode.clear();
    r.RuleFile.clear();
    r.RuleConnect.clear();
    return r;
}

// Goes on after a book that fails, reports it through MonitorMessage and returns false at the end,
// so one bad book does not keep the others from being copied.
bool CopyAnalyticsBooks(TUpgrade& upgrade)
{
    if (!upgrade.ChartMap || !upgrade.ChartMap->IsReady)
        return false;
    // Many accounts use the same book, so each source is remembered and copied once in a run.
    QSet<QString> handled;
    bool ok = true;
    for (int id : ChartRowIds(upgrade)) {
        if (upgrade.StopFlag)
            break;
        GoToRow(upgrade, id);
        if (RowText(upgrade, QStringLiteral("ISCOPYACC_")) == QLatin1String("1")) {
            if (!upgrade.IsDos)
                CopyOldAccount(upgrade, RowInt(upgrade, QStringLiteral("IDACCOLD_")));
            continue;
        }
        for (int n = 1; n <= TUpgrade::AnalyticsPositions; ++n) {
            // Copying the book of the previous position may have moved the map, so the row is
            // found again before its columns are read.
            GoToRow(upgrade, id);
            const int kind = RowInt(upgrade, QStringLiteral("IDSC%1_").arg(n));
            if (kind == 0 || RowInt(upgrade, QStringLiteral("IDANL%1_").arg(n)) != 0)
                continue;
            const int k = RowInt(upgrade, QStringLiteral("POSITION%1_").arg(n));
            QString file, key;
            int oldKind = 0;
            if (upgrade.IsDos) {
                if (k < 1 || k > 3)
                    break;
                file = QString::fromLatin1(kDosFiles[k - 1]);
                key = RowText(upgrade, QStringLiteral("OLDSC%1_").arg(k));
            } else {
                if (k < 1 || k > 3)
                    continue;
                oldKind = RowInt(upgrade, QStringLiteral("IDSC%1OLD_").arg(k));
                const QString code = OldBookCode(upgrade, oldKind);
                if (code.isEmpty())
                    continue;
                file = code + QStringLiteral(".DBF");
                key = N(oldKind);
            }
            // For DOS data the old code is part of the key, because one file holds several books:
            // codes 01 and 02 in DBBS0020.DBF give "DBBS0020.DBF=01" and "DBBS0020.DBF=02", and
            // both are copied.
            const QString handledKey = file.toUpper() + QLatin1Char('=') + key;
            if (handled.contains(handledKey))
                continue;
            // Marked before the copy, so a book that fails is reported once and not tried again
            // for each account that uses it. The first account to reach a book also supplies its
            // grouping option and its account code and name.
            handled.insert(handledKey);
            const bool intoGroups = RowText(upgrade, QStringLiteral("CPYTOGRP%1_").arg(n)) == QLatin1String("1");
            if (!upgrade.IsDos && oldKind == kind) {
                // The same book on both sides: its rows come over by name through the data layer.
                if (!CopyBookByName(upgrade, file, TUpgrade::BookKeyOfKind(kind))) {
                    upgrade.MonitorMessage(QStringLiteral("Не удалось скопировать ") + file);
                    ok = false;
                }
                continue;
            }
            // The old code picks one book out of the shared DOS file; in Windows data the file is
            // the whole book, so no code is passed.
            const auto result = CopyRules::CopyReferenceBook(
                upgrade, file, upgrade.IsDos ? key : QString(), false, intoGroups, 0,
                RowText(upgrade, QStringLiteral("CODEOLD_")), RowText(upgrade, QStringLiteral("DESCROLD_")));
            if (!result.Error.isEmpty()) {
                upgrade.MonitorMessage(result.Error);
                ok = false;
            }
        }
    }
    return ok;
}

// Copies one old Windows account with its analytics kinds and their values, and returns the id of
// the new account. It returns 0 if the account has no row in the map, is already mapped, or cannot
// be read or written.
int CopyOldAccount(TUpgrade& upgrade, int oldAccountId)
{
    if (upgrade.IsDos || !upgrade.ChartMap)
        return 0;
    TOldTable* accounts = upgrade.OpenOldTable(QStringLiteral("SET0002.DBF"));
    TOldTable* catalogue = upgrade.OpenOldTable(QStringLiteral("SET0001.DBF"));
    if (!accounts || !catalogue)
        return 0;
    TDnDataSet* map = upgrade.ChartMap;
    if (!map->LocateRecord(QStringLiteral("_IDACCOLD_"), cds::Value(oldAccountId), true))
        return 0;
    const int mapRow = MigrationInt(map, QStringLiteral("_ID_"));
    // A row that already has a new account is left alone, so a mapping made earlier is not
    // overwritten.
    if (MigrationInt(map, QStringLiteral("_IDACC_")) != 0)
        return 0;
    if (!accounts->LocateAll({QStringLiteral("ID_")}, {N(oldAccountId)}))
        return 0;
    const QString chartKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    TDnDataSet chart(nullptr, chartKey);
    chart.AddCondition(chart.IdTerm(QStringLiteral("ID_"), 0), true);
    if (!chart.IsReady || !chart.Open())
        return 0;
    const uint32_t accountRec = accounts->RecNo();
    int account = upgrade.CopiedId(accounts->Name, accountRec);
    // A living copy from an earlier run is used again; only the map is then brought up to date.
    if (!TUpgrade::RowLives(chartKey, account)) {
        // Connect 0 replaces the old value of CONNECT_, which is a number from the old data.
        if (!CopyOldRecord(upgrade, &chart, *accounts, 0, QString(), QString()))
            return 0;
        account = MigrationInt(&chart, QStringLiteral("_ID_"));
        upgrade.KeepId(accounts->Name, accountRec, account, chartKey);
        if (!upgrade.CommitWithIds({&chart}))
            return 0;
    }
    // The map row is found by its saved id, since copying the account translates account columns
    // and may have moved the cursor.
    GoToRow(upgrade, mapRow);
    map->Edit();
    map->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account), true);
    map->Post();
    map->ApplyUpdates(false);

    const QString catalogueKey = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
    const QString valuesKey = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");
    for (int n = 1; n <= TUpgrade::AnalyticsPositions; ++n) {
        // The work on the previous position may have moved the old account table, so the account
        // is located again before its next kind is read.
        accounts->LocateAll({QStringLiteral("ID_")}, {N(oldAccountId)});
        const int oldKind = OldFieldValue(*accounts, QStringLiteral("IDSC%1_").arg(n)).toInt();
        if (oldKind == 0 || !catalogue->LocateAll({QStringLiteral("ID_")}, {N(oldKind)}))
            continue;
        TDnDataSet books(nullptr, catalogueKey);
        books.AddCondition(books.IdTerm(QStringLiteral("ID_"), 0), true);
        if (!books.IsReady || !books.Open())
            continue;
        const uint32_t kindRec = catalogue->RecNo();
        int kind = upgrade.CopiedId(catalogue->Name, kindRec);
        // Several accounts can share a kind. Once its copy lives in the new catalogue, the later
        // ones only take over its id.
        const bool newKind = !TUpgrade::RowLives(catalogueKey, kind);
        if (newKind) {
            if (!CopyOldRecord(upgrade, &books, *catalogue, 0, QString(), QString()))
                continue;
            kind = MigrationInt(&books, QStringLiteral("_ID_"));
            upgrade.KeepId(catalogue->Name, kindRec, kind, catalogueKey);
            if (!upgrade.CommitWithIds({&books}))
                continue;
        }
        GoToRow(upgrade, mapRow);
        map->Edit();
        map->SetFieldValue(QStringLiteral("_IDSC%1_").arg(n), cds::Value(kind), true);
        map->Post();
        map->ApplyUpdates(false);
        TDnDataSet newAccount(nullptr, chartKey);
        newAccount.AddCondition(newAccount.IdTerm(QStringLiteral("ID_"), account), true);
        if (newAccount.Open() && newAccount.RecordCount() > 0) {
            newAccount.Edit();
            // The account row was copied by column name, so a kind brought over that way is still
            // an old id. The new id has to replace it here as well as in the map.
            newAccount.SetFieldValue(QStringLiteral("_IDSC%1_").arg(n), cds::Value(kind), true);
            newAccount.Post();
            newAccount.ApplyUpdates(false);
        }
        // The values: an enumeration's rows of "SET0004.DBF", or the old book's own file.
        const QString code = OldValueText(OldFieldValue(*catalogue, QStringLiteral("CODE_"))).trimmed();
        // Example: a code such as "ENUM7" takes its values from SET0004.DBF, limited to this kind,
        // while a code "ABC" takes all the rows of ABC.DBF.
        const bool isEnum = code.toUpper().contains(QStringLiteral("ENUM"));
        TOldTable* values = upgrade.OpenOldTable(isEnum ? QStringLiteral("SET0004.DBF") : code + QStringLiteral(".DBF"));
        if (!values)
            break;
        // The filter column depends on the table at hand: CONNECT_ if it has that field, otherwise
        // OWNER_.
        if (isEnum)
            values->SetFilter(values->HasField(QStringLiteral("CONNECT_")) ? QStringLiteral("CONNECT_") : QStringLiteral("OWNER_"),
                              N(oldKind));
        else
            values->ClearFilter();
        TDnDataSet rows(nullptr, valuesKey);
        rows.AddCondition(rows.IdTerm(QStringLiteral("ID_"), 0), true);
        if (!rows.IsReady || !rows.Open())
            break;
        const auto copied = upgrade.CopiedIds(values->Name);
        for (bool more = values->First(); more; more = values->Next()) {
            const auto before = copied.find(values->RecNo());
            if (before != copied.end() && TUpgrade::RowLives(valuesKey, before->first))
                continue;
            // The new kind id goes into CONNECT_, which ties each value to its book in the new
            // catalogue. Values from a book's own file go into the same enumerations book as those
            // from SET0004.DBF.
            if (!CopyOldRecord(upgrade, &rows, *values, kind, QString(), QString()))
                break;
            upgrade.KeepId(values->Name, values->RecNo(), MigrationInt(&rows, QStringLiteral("_ID_")), valuesKey);
            if (!upgrade.CommitWithIds({&rows}))
                break;
        }
        // The filter must not outlive this position, or a later reader of the table would see only
        // the values of this kind.
        values->ClearFilter();
    }
    // Leaves the map on the row of this account, where the caller can read the new ids.
    GoToRow(upgrade, mapRow);
    return account;
}

// Adds to target a copy of the row on which source stands, matching columns by name. It posts but
// does not commit: the caller keeps the new id and commits. It returns false if the insert or the
// post fails.
bool CopyOldRecord(TUpgrade& upgrade, TDnDataSet* target, const TOldTable& source, int connect, const QString& kind,
                   const QString& creditKind)
{
    cds::ClientDataSet* set = target->ctClientDataSet1;
    if (!target->Insert())
        return false;
    const int count = std::min(int(source.FieldNames().size()), set->FieldCount());
    auto has = [&](const QString& name) { return set->FindField(name) != nullptr; };
    for (int i = 0; i < count; ++i) {
        const QString name = source.FieldNames().at(i).toUpper();
        // The new row gets an id of its own. Analytics columns are passed over here because they
        // can only be translated together with their account, further down.
        if (name == QLatin1String("ID_") || name.contains(QStringLiteral("IDANL")))
            continue;
        if (name == QLatin1String("CONNECT_") && connect != -1)
            continue;
        // A column that is not an account is copied unchanged if the target has one of the same
        // name; otherwise it is dropped.
        if (!name.contains(QStringLiteral("IDACC"))) {
            if (has(name))
                target->SetFieldValue(QLatin1Char('_') + name, cds::Value::fromVariant(OldFieldValue(source, name)), true);
            continue;
        }
        const int oldAccount = OldFieldValue(source, name).toInt();
        if (oldAccount == 0 || !has(name))
            continue;
        // What follows "IDACC" links an account to its analytics: "IDACCDB_" gives "DB_", so its
        // analytics are "IDANL1DB_" and onwards, and plain "IDACC_" goes with "IDANL1_".
        const QString suffix = name.mid(5);
        TNewAccountKey key{};
        if (has(QStringLiteral("IDANL1") + suffix)) {
            // The key is the old account followed by its five analytics, in this order. The
            // translated key has the same layout, with the new account at index 0 and the
            // analytics from index 1. If there is no translation, the columns stay unset, so no
            // old id gets into the new data.
            QVariantList oldKey{oldAccount};
            for (int a = 1; a <= 5; ++a)
                oldKey << OldFieldValue(source, QStringLiteral("IDANL%1").arg(a) + suffix);
            if (upgrade.TranslateOldAccount(oldKey, key)) {
                target->SetFieldValue(QLatin1Char('_') + name, cds::Value(key[0]), true);
                for (int a = 1; a <= TUpgrade::AnalyticsPositions; ++a)
                    target->SetFieldValue(QStringLiteral("_IDANL%1").arg(a) + suffix, cds::Value(key[size_t(a)]), true);
            }
        } else if (upgrade.TranslateOldAccount({oldAccount}, key)) {
            target->SetFieldValue(QLatin1Char('_') + name, cds::Value(key[0]), true);
        }
    }
    // Set after the loop, which leaves CONNECT_ out whenever the caller gives a value.
    if (connect != -1 && has(QStringLiteral("CONNECT_")))
        target->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect), true);
    // These columns also come after the loop, so the caller's kinds replace any old text copied by
    // name. The first two take kind, and VIDUCHKS_ takes creditKind.
    if (has(QStringLiteral("VIDUCH_")))
        target->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(kind), true);
    if (has(QStringLiteral("VIDUCHBS_")))
        target->SetFieldValue(QStringLiteral("_VIDUCHBS_"), cds::Value(kind), true);
    if (has(QStringLiteral("VIDUCHKS_")))
        target->SetFieldValue(QStringLiteral("_VIDUCHKS_"), cds::Value(creditKind), true);
    return target->Post();
}

}  // namespace TransferBooks
