/*
 * Keeps the copy rules in the settings set and carries them out. A rule is looked up by its key as
 * a list of record numbers in the order of the row texts, and reading, clearing and saving all
 * start from that lookup. The copy takes the rule's pairs and the book id kept beside them,
 * empties the book when asked, finds or makes a group, then inserts a row for each old row not yet
 * copied. New rows and the ids given to their old rows are committed in the same batches, which is
 * what lets a repeated copy tell the finished rows from the rest. The lookup moves the settings
 * set's current row and clears its filter, so callers must not count on either.
 */
#include "service/migration/uCopyRules.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uOldTables.h"
#include "service/migration/uUpgrade.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Null until a hook is set, and then the steps of a copy pass without a call.
void (*gStepHook)(const char*) = nullptr;

void Step(const char* step)
{
    if (gStepHook)
        gStepHook(step);
}

const QString kNr = QStringLiteral("DBNR0910.DBF");

bool IsNr(const QString& file)
{
    return file.compare(kNr, Qt::CaseInsensitive) == 0;
}

// The rows of the rule in the settings set, by their texts.
QList<int> RuleRecNos(TUpgrade& upgrade, const QString& key)
{
    QList<QPair<QString, int>> rows;
    TDnDataSet* s = upgrade.Settings;
    // The filter goes first, so that the record numbers collected below count over the unfiltered
    // set, the one they are later used on.
    s->SetFilter(QString());
    cds::ClientDataSet* set = s->ctClientDataSet1;
    set->First();
    while (!set->Eof()) {
        if (s->GetFieldValue(QStringLiteral("_PARAM_")).toString().trimmed() == key)
            rows.append({s->GetFieldValue(QStringLiteral("_STRVALUE_")).toString(), set->RecNo()});
        set->Next();
    }
    // Equal texts keep the order of the set, so the first row, which supplies the book id, does
    // not change from one reading to the next.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<int> out;
    for (const auto& r : rows)
        out << r.second;
    return out;
}

// The next code after the text: its number plus one, as long as it was.
QString NextCode(const QString& code)
{
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    // A code that is not a number grows by a digit: "A7" gives "A71".
    if (!ok)
        return code.trimmed() + QStringLiteral("1");
    const QString next = QString::number(n + 1);
    // Leading zeros lost in the number are put back: "0099" becomes 100 and then "0100", while
    // "999" simply grows to "1000".
    return next.length() < code.trimmed().length() ? next.rightJustified(code.trimmed().length(), QLatin1Char('0')) : next;
}

bool CommitBatch(TUpgrade& upgrade, TDnDataSet* rows)
{
    // The book's rows and the ids of their old rows go in one transaction.
    return upgrade.CommitWithIds({rows}, [] { Step("written"); });
}

}  // namespace

namespace CopyRules {

void SetStepHook(void (*hook)(const char*))
{
    gStepHook = hook;
}

QString RuleKey(const QString& file, const QString& connect, bool dos)
{
    if (!dos)
        return file;
    QString c = connect;
    // "DBNR0910.DBF" with no connect value gives the key "DBNR0910.DBF=999999"; a connect value
    // that is given stays, even for this file.
    if (c.isEmpty() && IsNr(file))
        c = QStringLiteral("999999");
    return file + QLatin1Char('=') + c;
}

QString ExtraKey(const QString& file, const QString& connect)
{
    return IsNr(file) ? QStringLiteral("######") : connect;
}

int CodeLength(const QString& text)
{
    // "12" gives 12; "0", "-3" and "abc" all give 0, which makes the copy drop the old code
    // instead of cutting it.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QStringList RulePairs(TUpgrade& upgrade, const QString& key, int* bookId)
{
    QStringList pairs;
    if (bookId)
        *bookId = 0;
    if (!upgrade.Settings || !upgrade.Settings->IsReady)
        return pairs;
    const QList<int> recNos = RuleRecNos(upgrade, key);
    cds::ClientDataSet* set = upgrade.Settings->ctClientDataSet1;
    for (int i = 0; i < recNos.size(); ++i) {
        set->SetRecNo(recNos[i]);
        // Saving writes the same book id into each row of the rule, so the first row is enough to
        // know the book.
        if (i == 0 && bookId)
            *bookId = int(upgrade.Settings->GetFieldValue(QStringLiteral("_INTVALUE_")).toInt());
        pairs << upgrade.Settings->GetFieldValue(QStringLiteral("_STRVALUE_")).toString();
    }
    return pairs;
}

bool ClearRule(TUpgrade& upgrade, const QString& key)
{
    if (!upgrade.Settings || !upgrade.Settings->IsReady)
        return false;
    TDnDataSet* s = upgrade.Settings;
    // Record numbers go stale once a row is deleted, so the rule is looked up again after each
    // deletion and the first hit removed, until none is left.
    for (;;) {
        const QList<int> recNos = RuleRecNos(upgrade, key);
        if (recNos.isEmpty())
            break;
        s->ctClientDataSet1->SetRecNo(recNos.first());
        if (!s->MarkDeleted(QStringLiteral("1"), true))
            return false;
    }
    // A rule that had no rows counts as cleared, which lets a rule be saved for the first time.
    return !s->HasChanges() || s->ApplyUpdates(false);
}

bool SaveRule(TUpgrade& upgrade, const QString& key, int bookId, QStringList oldLines, QStringList newLines)
{
    if (oldLines.isEmpty() || newLines.isEmpty() || !upgrade.Settings || !upgrade.Settings->IsReady)
        return false;
    // Going from the end keeps the indexes still to be visited valid after a removal. A side
    // shorter than the other reads as empty there: old {"CODE", ""} with new {"CODE_"} loses its
    // second line.
    for (int i = std::max(oldLines.size(), newLines.size()) - 1; i >= 0; --i)
        if (oldLines.value(i).isEmpty() && newLines.value(i).isEmpty()) {
            if (i < oldLines.size())
                oldLines.removeAt(i);
            if (i < newLines.size())
                newLines.removeAt(i);
        }
    // The old rule is removed only after the list checks above, so a call refused for an empty
    // list leaves it as it was.
    if (!ClearRule(upgrade, key))
        return false;
    TDnDataSet* s = upgrade.Settings;
    // Lists of unequal length are filled up with empty text: old {"CODE"} and new {"CODE_",
    // "DESCR_"} are kept as "CODE=CODE_" and "=DESCR_". The copy passes over the second, as it has
    // no old side.
    const int count = int(std::max(oldLines.size(), newLines.size()));
    for (int i = 0; i < count; ++i) {
        if (!s->Insert())
            return false;
        s->SetFieldValue(QStringLiteral("_KIND_"), cds::Value(TUpgrade::ChartMapKey), true);
        s->SetFieldValue(QStringLiteral("_PARAM_"), cds::Value(key), true);
        s->SetFieldValue(QStringLiteral("_INTVALUE_"), cds::Value(bookId), true);
        s->SetFieldValue(QStringLiteral("_STRVALUE_"), cds::Value(oldLines.value(i) + QLatin1Char('=') + newLines.value(i)), true);
        s->SetFieldValue(QStringLiteral("_IDOBJ_"), cds::Value(0), true);
        if (!s->Post())
            return false;
    }
    return s->ApplyUpdates(false);
}

QStringList BookColumns(const QString& bookKey)
{
    QStringList out;
    TDnDataContext* ctx = DnDataContext();
    const int id = TUpgrade::DictionaryTableId(bookKey);
    if (!ctx || id == 0)
        return out;
    static const QStringList left = {QStringLiteral("ID_"),      QStringLiteral("CONNECT_"), QStringLiteral("PARENT_"),
                                     QStringLiteral("ELEMENT_"), QStringLiteral("DEL_"),     QStringLiteral("LVL_")};
    for (const TStructureTableCollectionItem& column : ctx->Dictionary().BuildDescriptions(id, false)) {
        const QString name = column.Field_Name.toUpper();
        if (left.contains(name))
            continue;
        // The owner column is hidden only when its description names no type; otherwise a rule may
        // fill it.
        if (name == QLatin1String("OWNER_") && column.TypeTXT.isEmpty())
            continue;
        out << name;
    }
    return out;
}

QStringList OldFields(const TOldTable& table, const TOldTable* extra, const QString& extraKey)
{
    QStringList out = table.FieldNames();
    if (extra && !extraKey.isEmpty()) {
        // Locating moves the current row of the extra table, hence the cast. Its fields are
        // offered only when a row for the key exists, without the two that form the key.
        auto* e = const_cast<TOldTable*>(extra);
        if (e->LocateAll({QStringLiteral("CONNECT")}, {extraKey}))
            for (const QString& f : extra->FieldNames())
                if (f != QLatin1String("CODE") && f != QLatin1String("CONNECT"))
                    out << f;
    }
    return out;
}

// Returns early with an empty Error where there is simply nothing to do, for instance no rule or
// no old rows for the connect value, so Copied and Skipped have to be read along with it.
TCopyResult CopyReferenceBook(TUpgrade& upgrade, const QString& file, const QString& connect, bool clearBefore,
                              bool intoGroups, int codeLength, const QString& groupCode, const QString& groupName)
{
    TCopyResult result;
    const bool dos = upgrade.IsDos;
    int bookId = 0;
    const QStringList pairs = RulePairs(upgrade, RuleKey(file, connect, dos), &bookId);
    if (pairs.isEmpty()) {
        upgrade.MonitorMessage(QStringLiteral("Не задано правило копирования для ") + file + QLatin1Char('(') + connect
                               + QLatin1Char(')'));
        return result;
    }
    result.BookKey = TUpgrade::DictionaryTableKey(bookId);
    if (result.BookKey.isEmpty())
        return result;
    TOldTable* old = upgrade.OpenOldTable(file);
    if (!old || old->RecordCount() == 0) {
        result.Error = upgrade.LastError;
        return result;
    }
    bool codeFlag = false, connectFlag = false;
    TOldTable* extra = nullptr;
    if (dos) {
        codeFlag = old->HasField(QStringLiteral("CODE"));
        // "DBNR0910.DBF" is treated as having a connect value even without the field. Its rows are
        // then read unfiltered, but its codes are padded and its extra attributes looked up like
        // those of the other files.
        connectFlag = old->HasField(QStringLiteral("CONNECT")) || IsNr(file);
        if (old->HasField(QStringLiteral("CONNECT"))) {
            old->SetFilter(QStringLiteral("CONNECT"), connect);
            if (old->VisibleCount() == 0)
                return result;
        } else {
            old->ClearFilter();
        }
        extra = upgrade.OpenOldTable(QStringLiteral("DBBS0030.DBF"));
    } else {
        old->ClearFilter();
    }
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(nullptr, result.BookKey));
    if (!book || !book->IsReady() || !book->MainDataSet)
        return result;
    book->LogEdits = false;
    TDnDataSet* rows = book->MainDataSet;

    if (clearBefore) {
        QString copyError;
        auto& copy = TUpgrade::VerifiedCopyHook();
        // Nothing is deleted until the hook has reported a verified copy; a hook that was never
        // set refuses the clearing as well.
        if (!copy || !copy(copyError)) {
            result.Error = QStringLiteral("Справочник не очищен: не удалось сделать проверенную копию данных. ") + copyError;
            return result;
        }
        // Only the book's own rows (its connect or owner); the identifier counter goes on.
        if (!rows->Open()) {
            result.Error = QStringLiteral("Не удалось открыть справочник ") + result.BookKey;
            return result;
        }
        rows->First();
        while (rows->RecordCount() > 0)
            if (!rows->MarkDeleted(QStringLiteral("1"), true))
                break;
        // The kept ids of the book are dropped in the same commit as its rows. Failure here ends
        // the copy before a new row is inserted.
        if (!upgrade.ForgetIdsOfBook(result.BookKey) || !CommitBatch(upgrade, rows)) {
            result.Error = QStringLiteral("Не удалось очистить справочник ") + result.BookKey;
            return result;
        }
    }

    // The rows of the book that exist: a copy run again skips old rows copied into them.
    QSet<int> living;
    {
        TDnDataSet ids(nullptr, result.BookKey);
        if (ids.IsReady && ids.Open()) {
            ids.First();
            while (ids.Fetch())
                living.insert(int(ids.GetFieldValue(QStringLiteral("_ID_")).toInt()));
        }
    }

    int groupId = 0;
    // Groups need a book that has group levels and, in DOS format, a CONNECT field to name the
    // group.
    const bool groups = intoGroups && book->GroupLevels != 0 && (!dos || old->HasField(QStringLiteral("CONNECT")));
    if (groups) {
        const QString code = dos ? connect : groupCode;
        rows->AddCondition(rows->TextTerm(QStringLiteral("CODE_"), code), true);
        rows->Open();
        // The group is inserted only when no row has its code, and is written at once, outside the
        // batches, because the copied rows take its id as parent. A Windows code "10" with the
        // name "Materials" is described as "10 Materials".
        if (rows->RecordCount() == 0 && rows->Insert()) {
            rows->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
            rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(dos ? connect : code + QLatin1Char(' ') + groupName), true);
            rows->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(1), true);
            rows->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("0")), true);
            rows->Post();
            book->ApplyUpdatesLogged(false);
        }
        groupId = int(rows->GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    // The set is reopened on id 0, so that it serves for inserting and does not carry the rows the
    // book already has.
    rows->AddCondition(rows->IdTerm(QStringLiteral("ID_"), 0), true);
    rows->Open();
    cds::ClientDataSet* set = rows->ctClientDataSet1;
    const bool hasUrl = set->FindField(QStringLiteral("IDURL_")) != nullptr;

    const QString caption = (dos ? connect : file) + QStringLiteral(" -> ") + result.BookKey;
    upgrade.MonitorMessage(caption);
    upgrade.StartProgress(old->VisibleCount(), caption + QStringLiteral(" - "));
    QString prefix = connect;
    // Zeros are removed wherever they stand, not just in front: connect "0102" gives the prefix
    // "12".
    prefix.remove(QLatin1Char('0'));
    const QString extraKey = ExtraKey(file, connect);
    const QHash<uint32_t, QPair<int, QString>> copied = upgrade.CopiedIds(file);
    QString lastAutoCode;
    int pending = 0;
    // A stop ends the loop between two rows, and what has been inserted so far is still committed
    // below.
    for (bool more = old->First(); more && !upgrade.StopFlag; more = old->Next()) {
        upgrade.StepProgress();
        const uint32_t recNo = old->RecNo();
        const auto before = copied.find(recNo);
        // An old row is skipped only if its kept id belongs to this book and still exists there; a
        // copy deleted from the book since then is made again.
        if (before != copied.end() && before->second == result.BookKey && living.contains(before->first)) {
            ++result.Skipped;
            continue;
        }
        if (!rows->Insert())
            break;
        if (groupId != 0)
            rows->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(groupId), true);
        if (hasUrl)
            rows->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(upgrade.LegalEntity), true);
        for (const QString& pair : pairs) {
            // The first "=" parts the sides; a pair with no "=" or nothing before it is skipped.
            const int eq = int(pair.indexOf(QLatin1Char('=')));
            if (eq <= 0)
                continue;
            const QString oldSide = pair.left(eq);
            const QString column = pair.mid(eq + 1).left(100).trimmed().toUpper();
            cds::Field* field = column.isEmpty() ? nullptr : set->FindField(column);
            if (!field)
                continue;
            const QString key = QLatin1Char('_') + column;
            // The value already in the column is read first, because several pairs may fill one
            // column. Numbers are summed, 10 and 5 giving 15, and texts joined without a space in
            // the order of the pairs. The code and fixed texts replace the value instead.
            const cds::Value current = rows->GetFieldValue(key);
            auto add = [&](const QVariant& value) {
                if (current.isNumber() || field->DataType() == cds::FieldType::Integer
                    || field->DataType() == cds::FieldType::Float)
                    rows->SetFieldValue(key, cds::Value(current.toDouble() + value.toDouble()), true);
                else
                    rows->SetFieldValue(key, cds::Value(current.toString() + OldValueText(value)), true);
            };
            if (oldSide.compare(QLatin1String("CODE"), Qt::CaseInsensitive) == 0 && codeFlag) {
                QString code = OldValueText(OldFieldValue(*old, QStringLiteral("CODE"))).trimmed();
                // The last characters of the code count: "1234" with length 3 gives "234". With a
                // connect value the code is also padded, so "7" with length 4 gives "0007", and
                // "120007" in a group of connect "0102". Length 0 leaves it empty, or just the
                // prefix in a group.
                code = codeLength > 0 ? code.right(codeLength) : QString();
                if (connectFlag) {
                    code = code.rightJustified(codeLength, QLatin1Char('0'));
                    if (groups)
                        code = prefix + code;
                }
                rows->SetFieldValue(key, cds::Value(code), true);
            } else if (old->HasField(oldSide)) {
                add(OldFieldValue(*old, oldSide));
            } else if (connectFlag && extra && extra->HasField(oldSide)) {
                // The lookup code keeps its leading spaces, unlike the one written to the book. A
                // table without a CODE field uses a right-aligned "1".
                const QString code = old->HasField(QStringLiteral("CODE"))
                                         ? OldValueText(OldFieldValue(*old, QStringLiteral("CODE")))
                                         : QStringLiteral("       1");
                if (extra->LocateAll({QStringLiteral("CONNECT"), QStringLiteral("CODE")}, {extraKey, code}))
                    add(OldFieldValue(*extra, oldSide));
            } else if (!oldSide.isEmpty()) {
                // A left side found in neither table is a fixed text. An extra attribute with no
                // row for this element does not get here, so its name is not written as text.
                rows->SetFieldValue(key, cds::Value(oldSide), true);
            }
        }
        if (rows->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed().isEmpty()) {
            QString code;
            book->NextAutoCode(QStringLiteral("CODE_"), code);
            // Rows of the current batch may not be known to the numbering yet. If it offers "0007"
            // again after "0007" was given, the next code is worked out here as "0008"; a higher
            // offer is taken as it is.
            if (!lastAutoCode.isEmpty() && (code.isEmpty() || code.toLongLong() <= lastAutoCode.toLongLong()))
                code = NextCode(lastAutoCode);
            if (!code.isEmpty()) {
                lastAutoCode = code;
                rows->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
            }
        }
        if (!rows->Post())
            break;
        const int newId = int(rows->GetFieldValue(QStringLiteral("_ID_")).toInt());
        // The id is kept before the commit that writes the row, so both go in together.
        upgrade.KeepId(file, recNo, newId, result.BookKey);
        ++result.Copied;
        // The counter is raised before the test, so a batch closes at 51 rows.
        if (++pending > 50) {
            if (!CommitBatch(upgrade, rows)) {
                result.Error = QStringLiteral("Не удалось записать справочник ") + result.BookKey;
                upgrade.EndProgress();
                return result;
            }
            pending = 0;
            Step("batch");
        }
    }
    // Takes the rows left over from the last full batch, also after a stop or a refused insert.
    if (!CommitBatch(upgrade, rows))
        result.Error = QStringLiteral("Не удалось записать справочник ") + result.BookKey;
    Step("done");
    upgrade.EndProgress();
    return result;
}

}  // namespace CopyRules
