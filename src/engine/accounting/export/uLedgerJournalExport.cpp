/*
 * Exports the posted accounting entries as a plain-text ledger journal, one dated transaction per
 * entry with its postings and tags. ReadEntries copies the rows into memory and sorts them, then
 * TWriter turns each into text, taking account codes from the chart and names from reference books
 * that TBookColumn reads on first use. Text gathers in a buffer that goes to the device in
 * portions, so the last Flush must be forced. Escaped encodes what the format would misread.
 * WriteFile wraps all this in a file that replaces the old one only on success.
 */
#include "engine/accounting/export/uLedgerJournalExport.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <vector>

// Names the commodity on every main posting. Amounts in another currency are written as separate
// postings with their own symbol.
const QString TLedgerJournalExport::kNationalCommodity = QStringLiteral("RUB");

namespace uLedgerJournalExport {

using namespace TotalsFields;

const QString kEntriesKey = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
// ReadEntries looks its fields up by these names, so a column it is to use must be listed here as
// well.
const QString kEntryColumns = QStringLiteral(
    "ID_,CONNECT_,DOCDATE_,DOCNUM_,IDCODE_,DESCR_,IDURL_,IDCUR_,SUM_,SUMCUR_,COL_,ISPOST_,DEL_,"
    "IDACCDT_,IDANL1DT_,IDANL2DT_,IDANL3DT_,IDANL4DT_,IDANL5DT_,VIDUCHDT_,"
    "IDACCCT_,IDANL1CT_,IDANL2CT_,IDANL3CT_,IDANL4CT_,IDANL5CT_,VIDUCHCT_");
// The kind of a side of ordinary accounting (kept blank).
const QString kOrdinaryKind = QStringLiteral("БУ");
// The bytes written before they go to the device.
constexpr int kFlushBytes = 1 << 20;

// Account 0 means the entry has no such side, and an analytic of 0 means that position is not
// filled.
struct TSide
{
    int Account = 0;
    std::array<int, 5> Analytics{};
    QString Kind;
};

// Holds plain copies of the values, so the entries stay usable after the data set in ReadEntries
// is gone.
struct TEntry
{
    int Id = 0, Document = 0, DocumentKind = 0, LegalEntity = 0, Currency = 0;
    QDate Date;
    QString Number, Description;
    TMoney Sum = 0, SumCur = 0, Quantity = 0;
    TSide Debit, Credit;
};

// The posted entries, by date and id.
bool ReadEntries(std::vector<TEntry>& entries, QString& error)
{
    TDnDataSet set(nullptr, kEntriesKey);
    if (!set.IsReady) {
        error = QStringLiteral("В словаре нет журнала проводок");
        return false;
    }
    set.FieldList = kEntryColumns;
    if (!set.Open()) {
        error = QStringLiteral("Журнал проводок не открывается");
        return false;
    }
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // Fields are found once, before the loop; the same pointers then give the values of whichever
    // record the cursor is on.
    auto f = [c](const char* name) { return c->FindField(QString::fromLatin1(name)); };
    const cds::Field *id = f("ID_"), *connect = f("CONNECT_"), *date = f("DOCDATE_"), *number = f("DOCNUM_"),
                     *kind = f("IDCODE_"), *descr = f("DESCR_"), *url = f("IDURL_"), *cur = f("IDCUR_"), *sum = f("SUM_"),
                     *sumCur = f("SUMCUR_"), *col = f("COL_"), *posted = f("ISPOST_"), *deleted = f("DEL_");
    struct TSideFields
    {
        const cds::Field* Account;
        std::array<const cds::Field*, 5> Analytics;
        const cds::Field* Kind;
    };
    // The suffix selects the side: with "DT" the names are "IDACCDT_", "VIDUCHDT_" and "IDANL1DT_"
    // to "IDANL5DT_".
    auto sideFields = [c](const QString& side) {
        TSideFields s{c->FindField(QStringLiteral("IDACC%1_").arg(side)), {}, c->FindField(QStringLiteral("VIDUCH%1_").arg(side))};
        for (int i = 0; i < 5; ++i)
            s.Analytics[i] = c->FindField(QStringLiteral("IDANL%1%2_").arg(i + 1).arg(side));
        return s;
    };
    const TSideFields dt = sideFields(QStringLiteral("DT")), ct = sideFields(QStringLiteral("CT"));
    auto readSide = [](const TSideFields& s) {
        TSide side;
        side.Account = Int(s.Account);
        for (int i = 0; i < 5; ++i)
            side.Analytics[i] = Int(s.Analytics[i]);
        side.Kind = Text(s.Kind);
        if (side.Kind.isEmpty())
            side.Kind = kOrdinaryKind;
        return side;
    };
    entries.reserve(std::size_t(set.RecordCount()));
    for (c->First(); !c->Eof(); c->Next()) {
        // Without the ISPOST_ column nothing is exported, since no row can be shown to be posted.
        // Without DEL_ no row is taken as deleted.
        if (!posted || !RefFlagOf(posted->AsValue()) || (deleted && RefFlagOf(deleted->AsValue())))
            continue;
        TEntry e;
        e.Id = Int(id);
        e.Document = Int(connect);
        e.DocumentKind = Int(kind);
        e.LegalEntity = Int(url);
        e.Currency = Int(cur);
        e.Date = date ? date->AsValue().toDate() : QDate();
        e.Number = Text(number);
        e.Description = Text(descr);
        e.Sum = Money(sum);
        e.SumCur = Money(sumCur);
        e.Quantity = Money(col);
        e.Debit = readSide(dt);
        e.Credit = readSide(ct);
        entries.push_back(std::move(e));
    }
    // The id settles the order within a day, so repeated exports of the same data come out alike.
    // Entries without a date sort before all dated ones, which lets Write stop before the first
    // transaction.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Date != b.Date ? a.Date < b.Date : a.Id < b.Id; });
    return true;
}

// Walks the rows of a set (which the console may share) while `row` returns true; the set is
// left on the record it was on.
template <typename F>
void Walk(cds::ClientDataSet* c, F row)
{
    // The position is saved because the set may be shared: moving its cursor for good would shift
    // the record other users of the set are on.
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof() && row(); c->Next()) {
    }
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
}

// A column of a reference book by element id, the whole book read once when first asked.
class TBookColumn
{
public:
    // The order of the columns is the order of preference: a later one is used when those before
    // it are empty.
    TBookColumn(QString tableKey, QStringList columns) : FTableKey(std::move(tableKey)), FColumns(std::move(columns)) {}
    // The first non-empty column of the element; empty when the book or the element is missing.
    QString Value(int id)
    {
        if (!FRead)
            Read();
        return FValues.value(id);
    }

private:
    QString FTableKey;
    QStringList FColumns;
    bool FRead = false;
    QHash<int, QString> FValues;
    void Read()
    {
        // Set before the attempt, so a book that is missing or does not open is tried once and
        // afterwards gives empty values.
        FRead = true;
        TDnDataContext* ctx = DnDataContext();
        TDnDataSet* cached = ctx ? ctx->CachedDataSet(FTableKey) : nullptr;
        // Declared outside the branch so that a set opened here lives until the walk is over. A
        // cached set stays the property of the context.
        std::unique_ptr<TDnDataSet> own;
        if (!cached || !cached->ctClientDataSet1->Active()) {
            // A configuration made for the totals alone has no such book: the catalogue of books
            // does not list it.
            if (!Catalogued())
                return;
            own = std::make_unique<TDnDataSet>(nullptr, FTableKey);
            if (!own->IsReady || !own->Open())
                return;
            cached = own.get();
        }
        cds::ClientDataSet* c = cached->ctClientDataSet1;
        const cds::Field* id = c->FindField(QStringLiteral("ID_"));
        Walk(c, [&] {
            for (const QString& column : FColumns)
                if (const QString v = Text(c->FindField(column)); !v.isEmpty()) {
                    // The first non-empty column is stored and the rest are skipped. An element
                    // with all columns empty is not stored, so Value returns an empty string for
                    // it.
                    FValues.insert(Int(id), v);
                    break;
                }
            return true;
        });
    }
    // No catalogue, or one that is not open, counts as the book not being listed, and Read then
    // makes no attempt to open it.
    bool Catalogued() const
    {
        TDnDataContext* ctx = DnDataContext();
        TDnDataSet* catalogue = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")) : nullptr;
        if (!catalogue || !catalogue->ctClientDataSet1->Active())
            return false;
        cds::ClientDataSet* c = catalogue->ctClientDataSet1;
        const cds::Field* kind = c->FindField(QStringLiteral("KIND_"));
        bool found = false;
        // The assignment inside the condition both records the result and ends the walk at the
        // first match.
        Walk(c, [&] { return !(found = Text(kind) == FTableKey); });
        return found;
    }
};

// The journal's text of one configuration.
class TWriter
{
public:
    // The writer keeps a reference to the device, which must outlive it. The chart is loaded here
    // because Code, AccountName and Posting look accounts up in it.
    TWriter(QIODevice& out, bool analyticsAsAccounts) : FOut(out), FAnalyticsAsAccounts(analyticsAsAccounts)
    {
        FChart.Load();
        if (TDnDataContext* ctx = DnDataContext())
            FNational = ctx->GeneralOption(QStringLiteral("_IDCUR_")).toInt();
    }

    bool Header()
    {
        // A line that begins with a semicolon is a comment in the journal format. It records which
        // of the two analytics layouts the file uses.
        FText += QStringLiteral("; Проведенные проводки: сумма в %1, аналитики %2\n\n")
                     .arg(TLedgerJournalExport::kNationalCommodity,
                          FAnalyticsAsAccounts ? QStringLiteral("как субсчета") : QStringLiteral("в метках a1..a5"));
        return Flush(false);
    }

    bool Entry(const TEntry& e)
    {
        FText += e.Date.toString(Qt::ISODate);
        FText += QStringLiteral(" * (%1)").arg(e.Id);
        // An entry without its own description gets the document kind and number: kind "АКТ" and
        // number 5 give "АКТ № 5". With no kind either, the description is left out.
        const QString kind = e.DocumentKind != 0 ? FDocumentKinds.Value(e.DocumentKind) : QString();
        QString description = e.Description;
        if (description.isEmpty() && !kind.isEmpty())
            description = e.Number.isEmpty() ? kind : kind + QStringLiteral(" № ") + e.Number;
        if (!description.isEmpty())
            FText += QLatin1Char(' ') + TLedgerJournalExport::Escaped(description);
        FText += QLatin1Char('\n');
        if (!kind.isEmpty())
            Tag(4, QStringLiteral("doc"), kind);
        if (!e.Number.isEmpty())
            Tag(4, QStringLiteral("docnum"), e.Number);
        if (e.Document != 0)
            Tag(4, QStringLiteral("docid"), QString::number(e.Document));
        if (e.LegalEntity != 0)
            Tag(4, QStringLiteral("entity"), QString::number(e.LegalEntity));
        // An entry with one side only cannot sum to zero, so its posting goes in parentheses,
        // which the format reads as a virtual posting outside the balance check.
        const bool balanced = e.Debit.Account != 0 && e.Credit.Account != 0;
        if (e.Debit.Account != 0)
            Posting(e, e.Debit, e.Credit, 1, balanced);
        // The credit side takes the sign -1: for a sum of 100 the two postings carry 100 and -100
        // and cancel out.
        if (e.Credit.Account != 0)
            Posting(e, e.Credit, e.Debit, -1, balanced);
        FText += QLatin1Char('\n');
        return Flush(false);
    }

    bool Flush(bool always)
    {
        // The limit is compared with the number of characters, while Cyrillic letters take two
        // bytes each in UTF-8, so a portion can be larger than the constant.
        if (!always && FText.size() < kFlushBytes)
            return true;
        const QByteArray bytes = FText.toUtf8();
        // The buffer is emptied before the write is known to have worked, so a false result means
        // the text is lost and the export has to stop.
        FText.clear();
        return FOut.write(bytes) == bytes.size();
    }

private:
    QIODevice& FOut;
    bool FAnalyticsAsAccounts;
    TTotalsChart FChart;
    int FNational = 0;
    TBookColumn FDocumentKinds{QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), {QStringLiteral("KIND_")}};
    TBookColumn FCurrencies{QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), {QStringLiteral("CODECUR_"), QStringLiteral("CODE_")}};
    // Finished symbols by currency id, so the quoting in Commodity is worked out once per
    // currency.
    QHash<int, QString> FCommodities;
    QString FText;

    void Tag(int indent, const QString& name, const QString& value)
    {
        FText += QString(indent, QLatin1Char(' '));
        FText += QStringLiteral("; ") + name + QStringLiteral(": ") + TLedgerJournalExport::Escaped(value) + QLatin1Char('\n');
    }

    // An account's code (an account missing from the chart by its id).
    QString Code(int account) const
    {
        const TTotalsChartAccount* a = FChart.Find(account);
        // An account 42 missing from the chart is written as "ID42", so its postings are still
        // exported.
        return a ? a->Code.trimmed() : QStringLiteral("ID%1").arg(account);
    }

    // The account of a side: its code, and with analytics as accounts the levels it keeps.
    QString AccountName(const TSide& s) const
    {
        QString name = TLedgerJournalExport::Escaped(Code(s.Account));
        if (!FAnalyticsAsAccounts)
            return name;
        int levels = 0;
        const TTotalsChartAccount* a = FChart.Find(s.Account);
        // The depth is the last position that either the chart defines or the entry fills. With
        // kinds at positions 1 and 3 and analytics 7, 0, 0, the name ends in ":7:0:0". The zeros
        // keep each value at its own level.
        for (int i = 0; i < 5; ++i)
            if ((a && a->Kinds[i] != 0) || s.Analytics[i] != 0)
                levels = i + 1;
        for (int i = 0; i < levels; ++i)
            name += QLatin1Char(':') + QString::number(s.Analytics[i]);
        return name;
    }

    // A commodity symbol: plain when it is letters only, otherwise between double quotes.
    QString Commodity(int currency)
    {
        auto found = FCommodities.constFind(currency);
        if (found != FCommodities.constEnd())
            return *found;
        QString code = FCurrencies.Value(currency);
        // Quotes delimit the symbol, so they cannot stay inside it. A currency without a code uses
        // its id: 12 becomes "12" in quotes, because digits are not letters.
        code.remove(QLatin1Char('"'));
        if (code.isEmpty())
            code = QString::number(currency);
        bool letters = true;
        for (QChar ch : code)
            letters = letters && ch.isLetter();
        const QString symbol = letters ? code : QLatin1Char('"') + code + QLatin1Char('"');
        FCommodities.insert(currency, symbol);
        return symbol;
    }

    // Must follow directly after the posting line it describes, since the format attaches indented
    // comments to the posting above them.
    void PostingTags(const TEntry& e, const TSide& own, const TSide& other)
    {
        Tag(8, QStringLiteral("kind"), own.Kind);
        // Names the account of the opposite side, which is absent in a one-sided entry.
        if (other.Account != 0)
            Tag(8, QStringLiteral("corr"), Code(other.Account));
        // With analytics as accounts the values are already in the account name, so the numbered
        // tags are left out.
        if (!FAnalyticsAsAccounts) {
            for (int i = 0; i < 5; ++i)
                if (own.Analytics[i] != 0)
                    Tag(8, QStringLiteral("a%1").arg(i + 1), QString::number(own.Analytics[i]));
            // The correspondent side's analytics, so that a posting is found by the values the
            // other side keeps (its КОСГУ, its counterparty).
            if (other.Account != 0)
                for (int i = 0; i < 5; ++i)
                    if (other.Analytics[i] != 0)
                        Tag(8, QStringLiteral("other%1").arg(i + 1), QString::number(other.Analytics[i]));
        }
        // The quantity carries no sign, so both postings of an entry show the same value.
        if (e.Quantity != 0)
            Tag(8, QStringLiteral("qty"), MoneyText(e.Quantity));
    }

    void Posting(const TEntry& e, const TSide& own, const TSide& other, int sign, bool balanced)
    {
        const QString account = AccountName(own);
        // At least two spaces must stand between account and amount, because a single space can be
        // part of an account name.
        FText += QStringLiteral("    ") + (balanced ? account : QLatin1Char('(') + account + QLatin1Char(')'));
        FText += QStringLiteral("    ") + MoneyText(sign * e.Sum, 2) + QLatin1Char(' ') + TLedgerJournalExport::kNationalCommodity
                 + QLatin1Char('\n');
        PostingTags(e, own, other);
        // The amount in the entry's currency, on an account kept in currency.
        const TTotalsChartAccount* a = FChart.Find(own.Account);
        // The currency amount is an extra posting in parentheses, so it stays out of the balance
        // of the main postings. It is skipped for the national currency, for a zero amount and for
        // accounts not kept in currency.
        if (a && a->Currency && e.Currency != 0 && e.Currency != FNational && e.SumCur != 0) {
            FText += QStringLiteral("    (") + account + QStringLiteral(")    ") + MoneyText(sign * e.SumCur, 2) + QLatin1Char(' ')
                     + Commodity(e.Currency) + QLatin1Char('\n');
            // The tags are repeated so that a search by tag finds the currency posting too.
            PostingTags(e, own, other);
        }
    }
};

}  // namespace uLedgerJournalExport

using namespace uLedgerJournalExport;

// Replaces characters that have a meaning in the format with the percent codes of their UTF-8
// bytes: "a: b" becomes "a%3A b". The percent sign is encoded as well, so the text can be decoded
// without ambiguity.
QString TLedgerJournalExport::Escaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const bool first = i == 0, last = i + 1 == text.size();
        bool special = ch == QLatin1Char('%') || ch == QLatin1Char(';') || ch == QLatin1Char(':') || ch == QLatin1Char(',')
                       || ch.category() == QChar::Other_Control;
        // A single inner space stays. Leading, trailing and repeated ones are encoded, so "a  b"
        // becomes "a %20b" and a name never holds the double space that would end it.
        if (ch.isSpace())
            special = special || ch != QLatin1Char(' ') || first || last || text.at(i - 1).isSpace();
        // These signs matter only at the start of a text, where they would be read as a code, a
        // virtual account or a status mark.
        if (first)
            special = special || ch == QLatin1Char('(') || ch == QLatin1Char('[') || ch == QLatin1Char('*') || ch == QLatin1Char('!');
        if (!special) {
            result += ch;
            continue;
        }
        // The cast to an unsigned byte is needed because char may be signed, and a negative value
        // would turn into a long hexadecimal number.
        for (const char byte : QString(ch).toUtf8())
            result += QLatin1Char('%') + QStringLiteral("%1").arg(uint(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

// Written counts the entries handed to the writer, some of which may still be in its buffer when
// the device fails; only a true result means the whole text was accepted.
bool TLedgerJournalExport::Write(QIODevice& out)
{
    Error.clear();
    Written = 0;
    std::vector<TEntry> entries;
    if (!ReadEntries(entries, Error))
        return false;
    TWriter writer(out, AnalyticsAsAccounts);
    bool ok = writer.Header();
    for (const TEntry& e : entries) {
        // A transaction cannot be written without its date.
        if (!e.Date.isValid()) {
            // Undated entries come first in the sorted list, so at this point the heading is still
            // in the buffer and nothing has reached the device.
            Error = QStringLiteral("Проводка %1 не выгружена: у нее нет даты").arg(e.Id);
            return false;
        }
        ok = ok && writer.Entry(e);
        if (!ok)
            break;
        ++Written;
    }
    // Sends the remainder that stayed below the portion size; without it a short journal would be
    // empty.
    ok = ok && writer.Flush(true);
    if (!ok)
        Error = QStringLiteral("Журнал не записан: ") + out.errorString();
    return ok;
}

bool TLedgerJournalExport::WriteFile(const QString& fileName)
{
    // QSaveFile writes to a temporary file and puts it in place on commit. Leaving early after a
    // failed Write drops the temporary file and keeps an existing export intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = QStringLiteral("%1: файл не создается (%2)").arg(fileName, file.errorString());
        return false;
    }
    if (!Write(file))
        return false;
    if (!file.commit()) {
        Error = QStringLiteral("%1: файл не записан (%2)").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
