/*
 * Turns two CSV files into accounts and entries in memory, stores them through the data layer,
 * posts the entries into the totals and prints the results as CSV. Reading goes through a common
 * line splitter and field checkers, which throw on a bad value; the two readers catch that and
 * turn it into an error text with file, line and field. The chart must be read before the entries,
 * whose account codes are checked against it. Storing numbers the accounts by their position in
 * the list, and posting works out the same numbers again, so that list must stay unchanged between
 * the two steps.
 */
#include "programs/pDnTotals/uTotalsBook.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <map>

namespace uTotalsBook {

// Fields are read by position, so the order here is the file format: kind1 to kind5 are fields 8
// to 12 and turnover_only is field 13. Names must stay in lower case, because the header is
// lowered before it is compared.
const QStringList kChartColumns = {"code", "name", "parent", "group", "activity", "quantity", "currency",
                                   "offbalance", "kind1", "kind2", "kind3", "kind4", "kind5", "turnover_only"};
// The debit and credit sides are two blocks of the same shape, seven fields each, starting at 2
// and 9. ReadEntries reads both with one loop and relies on that.
const QStringList kEntryColumns = {"date", "time", "debit", "dt_a1", "dt_a2", "dt_a3", "dt_a4", "dt_a5", "dt_kind",
                                   "credit", "ct_a1", "ct_a2", "ct_a3", "ct_a4", "ct_a5", "ct_kind", "amount",
                                   "amount_cur", "quantity", "currency", "legal_entity", "sector", "posted"};

// The lines of a UTF-8 file without the header; the header must be the expected one.
bool ReadLines(const QString& fileName, const QStringList& header, std::vector<std::pair<int, QStringList>>& rows,
               QString& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: файл не открывается").arg(fileName);
        return false;
    }
    // The text is cut into lines before quotes are looked at, so a quoted field cannot contain a
    // line break.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = SplitCsvLine(line);
        if (first) {
            first = false;
            QStringList h;
            for (const QString& f : fields)
                h << f.trimmed().toLower();
            // Compared whole and in order, after trimming and lowering each name; a missing, extra
            // or moved column refuses the file.
            if (h != header) {
                error = QStringLiteral("%1:%2: заголовок должен быть \"%3\"").arg(fileName).arg(i + 1).arg(header.join(QLatin1Char(',')));
                return false;
            }
            continue;
        }
        // This equality is what lets the readers take fields by fixed index without checking the
        // range again.
        if (fields.size() != header.size()) {
            error = QStringLiteral("%1:%2: полей %3, ожидается %4").arg(fileName).arg(i + 1).arg(fields.size()).arg(header.size());
            return false;
        }
        rows.emplace_back(i + 1, fields);
    }
    // Still set only when no line with text was found. A file with a header and no rows is
    // accepted and gives an empty list.
    if (first) {
        error = QStringLiteral("%1: нет строки заголовка").arg(fileName);
        return false;
    }
    return true;
}

// Leaves by exception, so it may be called only where TBookError is caught, as in the try blocks
// of ReadChart and ReadEntries. The noreturn mark lets FlagField and KindField end with this call
// and no return value.
[[noreturn]] void Refuse(const QString& file, int line, const QString& field, const QString& what)
{
    throw TBookError{QStringLiteral("%1:%2: поле %3: %4").arg(file).arg(line).arg(field, what)};
}

// Reads an identifier or small number. Empty text means 0, which the rest of the code uses for
// "none"; a negative number, other text or a value too large for int is refused.
int IntField(const QString& file, int line, const QString& field, const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0)
        Refuse(file, line, field, QStringLiteral("неверная сумма \"%1\"").arg(text));
    return v;
}

// Only "1" and "0" are accepted, and empty counts as 0; words such as "yes" are refused instead of
// being taken for false.
bool FlagField(const QString& file, int line, const QString& field, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return false;
    if (t == QLatin1String("1"))
        return true;
    Refuse(file, line, field, QStringLiteral("ожидается 1 или 0, а не \"%1\"").arg(text));
}

// The decimals the journal of entries keeps: amounts to the kopeck, quantities to four places.
constexpr int kAmountDecimals = 2;
constexpr int kQuantityDecimals = 4;

// A number with at most `decimals` places, "." as the separator; exact. A number with more
// places is refused rather than rounded where it is stored; zeros past the kept places lose
// nothing ("12.3400" is 12.34) and are taken.
TMoney AmountField(const QString& file, int line, const QString& field, const QString& text, int decimals)
{
    // At most 12 whole digits, so the value times 10000 stays below 10^16 and fits 64 bits. A
    // point needs digits on both sides: "5." and ".5" do not match, nor does a comma as separator.
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d{1,12})(?:\\.(\\d+))?$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const auto m = re.match(t);
    if (!m.hasMatch())
        Refuse(file, line, field, QStringLiteral("неверная сумма \"%1\"").arg(text));
    QString frac = m.captured(3);
    // Only zeros beyond the kept places are cut, so a non-zero digit there survives and is refused
    // below. With two decimals "12.3400" becomes "34" and passes, while "12.345" keeps "345" and
    // is refused.
    while (frac.size() > decimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (frac.size() > decimals)
        Refuse(file, line, field,
               QStringLiteral("\"%1\": знаков после точки больше, чем хранит журнал проводок (%2), число было бы округлено")
                   .arg(t)
                   .arg(decimals));
    // Padding to four digits matches the scale of 10000: for "12.5" the fraction "5" becomes
    // "5000", and 12 * 10000 + 5000 = 125000. It counts on decimals being no more than 4.
    while (frac.size() < 4)
        frac += QLatin1Char('0');
    const TMoney v = m.captured(2).toLongLong() * 10000 + frac.toLongLong();
    // The sign is captured apart from the digits and applied last, so "-0.5" gives -5000; read
    // from the whole part, which is 0, the minus would be lost.
    return m.captured(1).isEmpty() ? v : -v;
}

// Takes one of four fixed marks, compared exactly and with case, or empty text for an entry
// without a mark. Anything else is refused before it can reach the journal.
QString KindField(const QString& file, int line, const QString& field, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("НУ") || t == QStringLiteral("ПР") || t == QStringLiteral("ВР")
        || t == QStringLiteral("БУ"))
        return t;
    Refuse(file, line, field, QStringLiteral("неизвестный вид учета \"%1\"").arg(text));
}

QString Money2(TMoney v)
{
    return MoneyText(v, 2);
}

}  // namespace uTotalsBook

using namespace uTotalsBook;

// Walks the line once, with one flag telling whether it is inside quotes. The line a,"b,""c""",
// gives three fields: a, then b,"c", then an empty one. Spaces are kept, and trimming is left to
// the callers.
QStringList SplitCsvLine(const QString& line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one quote character; the extra step of
                // the index keeps its second half from closing the field.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    current += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            // Quotes may open in the middle of a field as well, and an unclosed one runs to the
            // end of the line, so later commas no longer split.
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            fields << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last field has no comma after it and is added here; even an empty line yields one empty
    // field.
    fields << current;
    return fields;
}

// Builds the list aside in two passes and replaces Accounts only when the whole file has passed,
// so a refused file leaves the earlier chart in place.
bool TTotalsBook::ReadChart(const QString& fileName)
{
    Error.clear();
    std::vector<std::pair<int, QStringList>> rows;
    if (!ReadLines(fileName, kChartColumns, rows, Error))
        return false;
    std::vector<TBookAccount> accounts;
    QHash<QString, int> codes;
    try {
        for (const auto& [line, f] : rows) {
            TBookAccount a;
            a.Code = f.at(0).trimmed();
            // An over-long code is refused, while an over-long name is merely cut to 150
            // characters: a cut code could coincide with another one and would no longer match the
            // entries.
            if (a.Code.isEmpty() || a.Code.size() > 20)
                Refuse(fileName, line, QStringLiteral("code"), QStringLiteral("пустой или длиннее 20 знаков код"));
            if (codes.contains(a.Code))
                Refuse(fileName, line, QStringLiteral("code"), QStringLiteral("код %1 повторяется").arg(a.Code));
            a.Name = f.at(1).trimmed().left(150);
            a.Parent = f.at(2).trimmed();
            a.Group = FlagField(fileName, line, QStringLiteral("group"), f.at(3));
            a.Activity = IntField(fileName, line, QStringLiteral("activity"), f.at(4));
            // An empty activity reads as 0 and is refused here, so this column is mandatory.
            if (a.Activity < 1 || a.Activity > 3)
                Refuse(fileName, line, QStringLiteral("activity"), QStringLiteral("ожидается 1, 2 или 3"));
            a.Quantity = FlagField(fileName, line, QStringLiteral("quantity"), f.at(5));
            a.Currency = FlagField(fileName, line, QStringLiteral("currency"), f.at(6));
            a.OffBalance = FlagField(fileName, line, QStringLiteral("offbalance"), f.at(7));
            for (int i = 0; i < 5; ++i)
                a.Kinds[i] = IntField(fileName, line, kChartColumns.at(8 + i), f.at(8 + i));
            // A string of level digits, kept as text: "13" marks levels 1 and 3, and StoreChart
            // later looks for each digit in it.
            a.TurnoverOnly = f.at(13).trimmed();
            for (QChar ch : a.TurnoverOnly)
                if (ch < QLatin1Char('1') || ch > QLatin1Char('5'))
                    Refuse(fileName, line, QStringLiteral("turnover_only"), QStringLiteral("ожидаются уровни 1..5"));
            codes.insert(a.Code, line);
            accounts.push_back(a);
        }
        // Parents are checked only after all codes are known, so a child may stand above its
        // parent in the file. Accounts and rows were filled in step, so index i gives the line
        // number for the message.
        for (std::size_t i = 0; i < accounts.size(); ++i)
            if (!accounts[i].Parent.isEmpty() && !codes.contains(accounts[i].Parent))
                Refuse(fileName, rows[i].first, QStringLiteral("parent"),
                       QStringLiteral("неизвестный счет \"%1\"").arg(accounts[i].Parent));
    } catch (const TBookError& e) {
        Error = e.Message;
        return false;
    }
    Accounts = std::move(accounts);
    return true;
}

// Needs ReadChart first: codes are resolved against Accounts. As with the chart, Entries is
// replaced only when every line has passed.
bool TTotalsBook::ReadEntries(const QString& fileName)
{
    Error.clear();
    std::vector<std::pair<int, QStringList>> rows;
    if (!ReadLines(fileName, kEntryColumns, rows, Error))
        return false;
    // Holds pointers into Accounts, valid because that vector is not changed while this method
    // runs.
    QHash<QString, const TBookAccount*> codes;
    for (const TBookAccount& a : Accounts)
        codes.insert(a.Code, &a);
    std::vector<TBookEntry> entries;
    entries.reserve(rows.size());
    static const QRegularExpression timeRe(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    try {
        for (const auto& [line, f] : rows) {
            TBookEntry e;
            e.Date = QDate::fromString(f.at(0).trimmed(), Qt::ISODate);
            if (!e.Date.isValid())
                Refuse(fileName, line, QStringLiteral("date"), QStringLiteral("неверная дата \"%1\"").arg(f.at(0)));
            e.Time = f.at(1).trimmed();
            if (!e.Time.isEmpty() && !timeRe.match(e.Time).hasMatch())
                Refuse(fileName, line, QStringLiteral("time"), QStringLiteral("неверное время \"%1\"").arg(f.at(1)));
            for (int s = 0; s < 2; ++s) {
                // Debit starts at field 2 and credit at 9. From there the code is at base, the
                // five analytics at base + 1 to base + 5 and the kind at base + 6, which makes 2
                // to 8 and 9 to 15.
                const int base = s == 0 ? 2 : 9;
                const QString code = f.at(base).trimmed();
                if (!code.isEmpty()) {
                    const TBookAccount* a = codes.value(code);
                    if (!a)
                        Refuse(fileName, line, kEntryColumns.at(base), QStringLiteral("неизвестный счет \"%1\"").arg(code));
                    // Entries may name only accounts that are not groups.
                    if (a->Group)
                        Refuse(fileName, line, kEntryColumns.at(base), QStringLiteral("счет \"%1\" является группой").arg(code));
                }
                (s == 0 ? e.Debit : e.Credit) = code;
                for (int i = 0; i < 5; ++i)
                    (s == 0 ? e.DtAnl : e.CtAnl)[i] = IntField(fileName, line, kEntryColumns.at(base + 1 + i), f.at(base + 1 + i));
                (s == 0 ? e.DtKind : e.CtKind) = KindField(fileName, line, kEntryColumns.at(base + 6), f.at(base + 6));
            }
            // One empty side is accepted and is stored with account 0; an entry with both sides
            // empty is refused.
            if (e.Debit.isEmpty() && e.Credit.isEmpty())
                Refuse(fileName, line, QStringLiteral("debit"), QStringLiteral("нет ни дебета, ни кредита"));
            e.Amount = AmountField(fileName, line, QStringLiteral("amount"), f.at(16), kAmountDecimals);
            e.AmountCur = AmountField(fileName, line, QStringLiteral("amount_cur"), f.at(17), kAmountDecimals);
            e.Quantity = AmountField(fileName, line, QStringLiteral("quantity"), f.at(18), kQuantityDecimals);
            e.Currency = IntField(fileName, line, QStringLiteral("currency"), f.at(19));
            e.LegalEntity = IntField(fileName, line, QStringLiteral("legal_entity"), f.at(20));
            e.Sector = IntField(fileName, line, QStringLiteral("sector"), f.at(21));
            e.Posted = FlagField(fileName, line, QStringLiteral("posted"), f.at(22));
            entries.push_back(e);
        }
    } catch (const TBookError& e) {
        Error = e.Message;
        return false;
    }
    Entries = std::move(entries);
    return true;
}

// Writes Accounts as new rows, with identifiers counted from 1 in list order. Rows are gathered in
// the data set first and sent by one ApplyUpdates at the end, so an account refused by Post
// returns before that call is reached.
bool TTotalsBook::StoreChart()
{
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    if (!chart.IsReady) {
        Error = QStringLiteral("В словаре нет плана счетов");
        return false;
    }
    chart.AddCondition(SqlText::Nothing(), true);
    if (!chart.Open()) {
        Error = QStringLiteral("План счетов не открывается");
        return false;
    }
    // Filled before any row is written, because a parent may come later in the list than its child
    // and its number is needed at once.
    QHash<QString, int> ids;
    for (std::size_t i = 0; i < Accounts.size(); ++i)
        ids.insert(Accounts[i].Code, int(i) + 1);
    auto flag = [](bool on) { return cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")); };
    for (std::size_t i = 0; i < Accounts.size(); ++i) {
        const TBookAccount& a = Accounts[i];
        chart.Insert();
        chart.SetFieldValue(QStringLiteral("_ID_"), cds::Value(int(i) + 1));
        chart.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(a.Code));
        chart.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(a.Name));
        // An empty parent is not found among the codes, which are never empty, and so gives 0 for
        // an account at the top level.
        chart.SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(ids.value(a.Parent, 0)));
        // The stored flag is the reverse of the one in the file: group 1 is written as 0, and
        // group 0 as 1.
        chart.SetFieldValue(QStringLiteral("_ELEMENT_"), flag(!a.Group));
        chart.SetFieldValue(QStringLiteral("_DEL_"), flag(false));
        chart.SetFieldValue(QStringLiteral("_ACTIVITY_"), cds::Value(QString::number(a.Activity)));
        chart.SetFieldValue(QStringLiteral("_QUANTITY_"), flag(a.Quantity));
        chart.SetFieldValue(QStringLiteral("_VALUTA_"), flag(a.Currency));
        chart.SetFieldValue(QStringLiteral("_NOBALANCE_"), flag(a.OffBalance));
        for (int k = 0; k < 5; ++k) {
            chart.SetFieldValue(QStringLiteral("_IDSC%1_").arg(k + 1), cds::Value(a.Kinds[k]));
            // With "13" in turnover_only, k = 0 and k = 2 give "1" and the other three levels give
            // "0".
            chart.SetFieldValue(QStringLiteral("_SC%1O_").arg(k + 1),
                                flag(a.TurnoverOnly.contains(QString::number(k + 1))));
        }
        if (!chart.Post()) {
            Error = QStringLiteral("Счет %1 не записан").arg(a.Code);
            return false;
        }
    }
    if (!chart.ApplyUpdates(false)) {
        Error = QStringLiteral("План счетов не записан");
        return false;
    }
    return true;
}

// Stores every entry and posts those marked as posted, in one transaction. Once that has started,
// failures do not return at once: they clear ok, and the method runs on to its end so that bulk
// mode, the transaction and the lock are all closed.
bool TTotalsBook::StoreAndPost(TBookkeepingTotals& totals, const QString& road)
{
    if (road != QLatin1String("statements") && road != QLatin1String("standalone") && road != QLatin1String("bulk")) {
        Error = QStringLiteral("Неизвестный способ проведения \"%1\" (statements, standalone, bulk)").arg(road);
        return false;
    }
    TDnDataContext* ctx = DnDataContext();
    // Repeats the numbering of StoreChart, position plus one, without reading the base; it is
    // right only for the chart that was stored from this same list.
    QHash<QString, int> ids;
    for (std::size_t i = 0; i < Accounts.size(); ++i)
        ids.insert(Accounts[i].Code, int(i) + 1);
    // The posting lock before the transaction, held until it ends: another program's posting
    // is committed and seen before ours reads a row, and ours before the next one reads.
    auto* console = dynamic_cast<TAppConsoleCustom*>(ctx);
    if (console && !console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind)) {
        Error = QStringLiteral("Проводки не записаны: бухгалтерские итоги проводит другой пользователь");
        return false;
    }
    // Tells whether this call has to finish the transaction; when it is false, the finishing below
    // is skipped.
    const bool own = ctx->StartTransaction();
    bool ok = true;
    if (road == QLatin1String("bulk"))
        ok = totals.BeginBulkPosting();
    const std::size_t chunk = 5000;
    // Works in portions with a fresh data set for each, so only 5000 rows at most are held in it:
    // 12,000 entries go as 0 to 4999, 5000 to 9999 and 10,000 to 11,999.
    for (std::size_t from = 0; ok && from < Entries.size(); from += chunk) {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        set.FieldList = QStringLiteral(
            "ID_,DOCDATE_,DOCTIME_,IDACCDT_,IDANL1DT_,IDANL2DT_,IDANL3DT_,IDANL4DT_,IDANL5DT_,VIDUCHDT_,IDACCCT_,"
            "IDANL1CT_,IDANL2CT_,IDANL3CT_,IDANL4CT_,IDANL5CT_,VIDUCHCT_,SUM_,SUMCUR_,COL_,IDCUR_,IDURL_,IDUA_,"
            "ISPOST_,DEL_,ISHAND_,NPP_");
        // The posting loop below walks the whole set, so the set must hold nothing but this
        // portion's rows.
        set.AddCondition(SqlText::Nothing(), true);
        if (!set.Open()) {
            ok = false;
            break;
        }
        const std::size_t to = std::min(Entries.size(), from + chunk);
        for (std::size_t i = from; i < to; ++i) {
            const TBookEntry& e = Entries[i];
            set.Insert();
            set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(e.Date));
            set.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(e.Time));
            for (int s = 0; s < 2; ++s) {
                const QString side = s == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
                // A side without an account is not found in ids and is stored as 0.
                set.SetFieldValue(QStringLiteral("_IDACC") + side, cds::Value(ids.value(s == 0 ? e.Debit : e.Credit, 0)));
                for (int k = 0; k < 5; ++k)
                    set.SetFieldValue(QStringLiteral("_IDANL%1").arg(k + 1) + side,
                                      cds::Value((s == 0 ? e.DtAnl : e.CtAnl)[k]));
                set.SetFieldValue(QStringLiteral("_VIDUCH") + side, cds::Value(s == 0 ? e.DtKind : e.CtKind));
            }
            set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(e.Amount)));
            set.SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(MoneyToDouble(e.AmountCur)));
            set.SetFieldValue(QStringLiteral("_COL_"), cds::Value(MoneyToDouble(e.Quantity)));
            set.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(e.Currency));
            set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(e.LegalEntity));
            set.SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(e.Sector));
            set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(e.Posted ? QStringLiteral("1") : QStringLiteral("0")));
            set.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            set.SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
            // Numbered through the whole book, not within the portion: the first row of the second
            // portion gets 5001.
            set.SetFieldValue(QStringLiteral("_NPP_"), cds::Value(int(i) + 1));
            if (!set.Post()) {
                ok = false;
                break;
            }
        }
        // The portion is written before any of its rows is posted, so a failed write adds nothing
        // from this portion to the totals.
        if (!ok || !set.ApplyUpdates(false)) {
            Error = QStringLiteral("Проводки не записаны");
            ok = false;
            break;
        }
        cds::ClientDataSet* c = set.ctClientDataSet1;
        cds::Field* posted = c->FindField(QStringLiteral("ISPOST_"));
        for (c->First(); ok && !c->Eof(); c->Next()) {
            // Entries marked 0 stay in the journal but do not touch the totals.
            if (posted->AsValue().toString().trimmed() != QLatin1String("1"))
                continue;
            try {
                // This road posts the two sides by separate calls, and the second is not tried
                // when the first fails. The standalone and bulk roads share one call per entry and
                // differ in the bulk mode opened before the loop and closed after it.
                if (road == QLatin1String("statements"))
                    ok = totals.PostEntrySideDirect(&set, true, true) && totals.PostEntrySideDirect(&set, true, false);
                else
                    ok = totals.PostEntryRecord(&set, true);
            } catch (const std::exception& ex) {
                // An exception becomes an ordinary failure, so control still reaches the code that
                // ends the transaction and releases the lock.
                totals.LastError = QString::fromUtf8(ex.what());
                ok = false;
            }
            if (!ok)
                Error = QStringLiteral("Проводка %1 не проведена: %2").arg(c->RecNo()).arg(totals.LastError);
        }
    }
    if (road == QLatin1String("bulk"))
        ok = totals.EndBulkPosting(ok) && ok;
    if (!ok)
        ctx->MarkTransactionFailed();
    if (own)
        ok = ctx->FinishTransaction() && ok;
    if (console)
        console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind);
    return ok;
}

// Adds up the calculated rows under a text key made of the columns the report shows, then prints
// one line per key. The map keeps keys in text order, so account "10" comes before "9". When the
// rows are not available nothing is printed, not even the header.
void TTotalsBook::PrintTotals(TBookkeepingTotals& totals, const QString& kind, QTextStream& out)
{
    cds::ClientDataSet* rows = totals.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!rows->Active() || !f.Bind(rows))
        return;
    const QString wanted = totals.TotalsType;
    const bool byRow = kind == QLatin1String("rows");
    const bool byAnalytics = kind == QLatin1String("analytics");
    struct TSums { std::array<TMoney, 6> V{}; };
    std::map<QString, TSums> groups;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString type = f.Type->AsValue().toString().trimmed();
        // The filter works only for these three types; with another value in TotalsType rows of
        // all types are printed, kept apart by the type in the key.
        if ((wanted == QStringLiteral("С") || wanted == QStringLiteral("К") || wanted == QStringLiteral("В")) && type != wanted)
            continue;
        const int account = RefIdOf(f.IdAcc->AsValue());
        const TTotalsChartAccount* a = totals.Chart().Find(account);
        // An account missing from the chart is shown by its number, so its sums are not lost from
        // the report.
        QString key = (a ? a->Code : QString::number(account));
        if (byRow || byAnalytics)
            for (int i = 0; i < 5; ++i)
                key += QLatin1Char(',') + QString::number(RefIdOf(f.IdAnl[i]->AsValue()));
        if (byRow)
            key += QStringLiteral(",%1,%2,%3,%4")
                       .arg(RefIdOf(f.IdUrl->AsValue()))
                       .arg(RefIdOf(f.IdUa->AsValue()))
                       .arg(f.VidUch->AsValue().toString().trimmed())
                       .arg(f.Period->AsValue().toDate().year());
        // Type and currency close every key, so sums of different types or currencies are never
        // added together. The parts of the key must follow the same order as the header built
        // below.
        key += QStringLiteral(",%1,%2").arg(type).arg(RefIdOf(f.IdCur->AsValue()));
        TSums& s = groups[key];
        // Each column is summed by itself, and debit is not set off against credit: an account
        // with a debit balance of 100 on one analytic and a credit of 30 on another shows 100 and
        // 30, not 70. The order matches the last six names of the header.
        const cds::Field* cols[6] = {f.RSaldoBDt, f.RSaldoBCt, f.ROborotDt, f.ROborotCt, f.RSaldoEDt, f.RSaldoECt};
        for (int i = 0; i < 6; ++i)
            s.V[i] += MoneyOf(cols[i]->AsValue());
    }
    QString header = QStringLiteral("account");
    if (byRow || byAnalytics)
        header += QStringLiteral(",a1,a2,a3,a4,a5");
    if (byRow)
        header += QStringLiteral(",legal_entity,sector,kind,year");
    header += QStringLiteral(",type,currency,opening_dt,opening_ct,turnover_dt,turnover_ct,closing_dt,closing_ct");
    out << header << '\n';
    for (const auto& [key, s] : groups) {
        out << key;
        for (TMoney v : s.V)
            out << ',' << Money2(v);
        out << '\n';
    }
}

// Prints the register as stored, without conditions or grouping, in 46 columns: the 22 named below
// and twelve months each of OBDT and OBCT.
void TTotalsBook::PrintRawRows(QTextStream& out)
{
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    if (!set.IsReady || !set.Open())
        return;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // The output follows this order and not the one in which the rows were stored.
    c->SetIndexFieldNames(QStringLiteral("MDXKEY_;PERIOD_;TYPE_;IDCUR_"));
    QStringList names = {"IDURL_", "IDUA_", "VIDUCH_", "PERIOD_", "TYPE_", "IDCUR_", "IDACC_", "CONNECT_", "MDXKEY_",
                         "KEYNOOBAN_", "IDSC1_", "IDSC2_", "IDSC3_", "IDSC4_", "IDSC5_", "IDANL1_", "IDANL2_", "IDANL3_",
                         "IDANL4_", "IDANL5_", "ISOBOROT_", "SALDOB_"};
    for (int m = 1; m <= 12; ++m)
        names << QStringLiteral("OBDT%1_").arg(m);
    for (int m = 1; m <= 12; ++m)
        names << QStringLiteral("OBCT%1_").arg(m);
    out << names.join(QLatin1Char(',')) << '\n';
    for (c->First(); !c->Eof(); c->Next()) {
        QStringList values;
        for (const QString& n : names) {
            const cds::Field* fl = c->FindField(n);
            // A field absent from the set still takes its place with a default value, so the
            // others stay under their names in the header.
            const cds::Value v = fl ? fl->AsValue() : cds::Value();
            if (fl && fl->DataType() == cds::FieldType::Float)
                values << Money2(MoneyOf(v));
            else if (v.kind() == cds::Value::Kind::Date || v.kind() == cds::Value::Kind::DateTime)
                values << v.toDate().toString(Qt::ISODate);
            else
                values << v.toString().trimmed();
        }
        out << values.join(QLatin1Char(',')) << '\n';
    }
}
