/*
 * Writes accounting entries to an hledger journal, runs the hledger program on that file and
 * parses its CSV output, so that the engine's rows and acts are compared with an independent
 * calculation. The TJournal constructor writes the file once, and each later query starts a new
 * hledger process over it. Account names are the key that joins both sides: the journal writer and
 * RowBalances build them with the same two functions, while the check of an act selects accounts
 * by the counterparty part of the name. A change to the name format therefore has to suit the
 * writer, the row conversion and the filters together.
 */
#include "tHledger.h"

#include "engine/settlements/uRegisterKAG.h"
#include "engine/settlements/uRegisterKAGSverka.h"

#include <QFile>
#include <cstdlib>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tHledger {

namespace {

// These texts must equal the AccDescr of the engine's rows, because RowBalances builds its names
// from AccDescr. An account not listed is named by its numeric id.
QString CodeOf(int account)
{
    using namespace tSettlements;
    switch (account) {
    case Acc51: return QStringLiteral("51");
    case Acc6001: return QStringLiteral("60.01");
    case Acc62: return QStringLiteral("62");
    case Acc68: return QStringLiteral("68");
    case Acc90: return QStringLiteral("90");
    case Acc76: return QStringLiteral("76");
    case Acc69: return QStringLiteral("69");
    default: return QString::number(account);
    }
}

// Only 62 and 60.01 take a counterparty and contract from analytics 0 and 1, and 68 takes a tax
// from analytic 0. Entity 1, Acc62 and {3, 13} give "u1-62-k3-d13"; Acc51 gives just "u1-51".
QString SideName(int url, int account, const std::array<int, 5>& anl)
{
    using namespace tSettlements;
    const QString code = CodeOf(account);
    if (account == Acc62 || account == Acc6001)
        return SettlementAccount(url, code, anl[0], anl[1]);
    if (account == Acc68)
        return TaxAccount(url, code, anl[0]);
    return QStringLiteral("u%1-%2").arg(url).arg(code);
}

// CSV fields of one line (quoted, comma separated).
QStringList CsvFields(const QString& line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    // A quote switches the state and is itself dropped, so "a,b","5" gives the two fields a,b and
    // 5.
    for (QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted) {
            fields << current;
            current.clear();
        } else
            current += c;
    }
    // No comma follows the last field, so it is added here; an empty line gives one empty field.
    fields << current;
    return fields;
}

TMoney Amount(QString text)
{
    text.remove(QLatin1Char(','));
    text = text.trimmed();
    if (text.isEmpty())
        return 0;
    return MoneyOf(text.toDouble());
}

}  // namespace

QString SettlementAccount(int url, const QString& code, int kag, int dog)
{
    return QStringLiteral("u%1-%2-k%3-d%4").arg(url).arg(code).arg(kag).arg(dog);
}

QString TaxAccount(int url, const QString& code, int tax)
{
    return QStringLiteral("u%1-%2-t%3").arg(url).arg(code).arg(tax);
}

// One entry becomes one transaction with two opposite postings, which hledger accepts as balanced.
// Debit is written positive and credit negative, the sign by which Register later tells them
// apart.
TJournal::TJournal(const std::vector<tSettlements::TEntry>& entries)
{
    FileName = FDir.path() + QStringLiteral("/book.journal");
    QFile f(FileName);
    f.open(QIODevice::WriteOnly);
    QString text;
    for (const tSettlements::TEntry& e : entries) {
        const QString amount = QString::number(e.Sum, 'f', 2);
        // The document number stands in hledger's transaction code, which returns as the "code"
        // column and lets Register group by document.
        text += e.Date.toString(Qt::ISODate) + QStringLiteral(" (%1) doc\n").arg(e.Doc);
        // hledger needs at least two spaces between account and amount; with one, the amount would
        // be read as part of the name.
        text += QStringLiteral("    ") + SideName(e.Url, e.Debit, e.DtAnl) + QStringLiteral("    ") + amount + QLatin1Char('\n');
        text += QStringLiteral("    ") + SideName(e.Url, e.Credit, e.CtAnl) + QStringLiteral("    -") + amount + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // The file closes when f goes out of scope, so the text is flushed before a query reads it.
    f.write(text.toUtf8());
}

bool TJournal::Available() const
{
    return !QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty();
}

// Waits up to two minutes and returns standard output only. Empty parts are skipped, so the final
// newline adds no extra record.
QStringList TJournal::Run(const QStringList& arguments) const
{
    QProcess p;
    p.start(QStringLiteral("hledger"), QStringList{QStringLiteral("-f"), FileName} + arguments);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::map<QString, TMoney> TJournal::Balances(const QDate& endExclusive) const
{
    std::map<QString, TMoney> result;
    // Without --no-total the total line would enter the map as one more account, and --flat gives
    // full account names.
    const QStringList lines = Run({QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("--no-total"),
                                   QStringLiteral("-e"), endExclusive.toString(Qt::ISODate), QStringLiteral("-O"),
                                   QStringLiteral("csv")});
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = CsvFields(lines[i]);
        if (f.size() >= 2)
            result[f[0]] = Amount(f[1]);
    }
    return result;
}

// The expression may match anywhere in a name, and the balances of all matching accounts are
// added.
TMoney TJournal::Balance(const QString& accountRegex, const QDate& endExclusive) const
{
    TMoney sum = 0;
    for (const auto& [name, value] : Balances(endExclusive))
        if (QRegularExpression(accountRegex).match(name).hasMatch())
            sum += value;
    return sum;
}

TJournal::TTurnover TJournal::Register(const QString& accountRegex, const QDate& begin, const QDate& endExclusive) const
{
    TTurnover t;
    const QStringList lines = Run({QStringLiteral("register"), QStringLiteral("acct:") + accountRegex, QStringLiteral("-b"),
                                   begin.toString(Qt::ISODate), QStringLiteral("-e"), endExclusive.toString(Qt::ISODate),
                                   QStringLiteral("-O"), QStringLiteral("csv")});
    // "txnidx","date","code","description","account","amount","total"
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = CsvFields(lines[i]);
        if (f.size() < 7)
            continue;
        const TMoney v = Amount(f[5]);
        // The first posting of a document creates its pair with both sums at zero.
        auto& doc = t.ByDocument[f[2].toInt()];
        if (v > 0) {
            t.Debit += v;
            doc.first += v;
        } else {
            // v is negative or zero here, so subtracting it makes the credit positive: -30 adds
            // 30.
            t.Credit -= v;
            doc.second -= v;
        }
    }
    return t;
}

std::map<QString, TMoney> RowBalances(const std::vector<TKagRow>& rows)
{
    std::map<QString, TMoney> ours;
    for (const TKagRow& r : rows) {
        const QString name = r.IdNalog != 0 ? TaxAccount(r.IdUrl, r.AccDescr, r.IdNalog)
                                            : SettlementAccount(r.IdUrl, r.AccDescr, r.IdKag, r.IdDog);
        // Debit 30 and credit 100 give -70 here, while SumPod must be the unsigned 70.
        ours[name] += r.SumDt - r.SumCt;
        EXPECT_EQ(r.SumPod, std::abs(r.SumDt - r.SumCt)) << name.toStdString();
        EXPECT_EQ(r.KagDescr, r.IdNalog != 0 ? QStringLiteral("налог") : QStringLiteral("K%1").arg(r.IdKag));
    }
    return ours;
}

// Section 1 between dashes is the account code: "u1-60.01-k3-d13" gives "60.01". RowBalances keeps
// zero sums, so for the maps to be equal a settled account must have no row.
std::map<QString, TMoney> SettlementBalances(const std::map<QString, TMoney>& balances)
{
    std::map<QString, TMoney> wanted;
    for (const auto& [name, value] : balances)
        if (value != 0 && QStringList{"62", "60.01", "68"}.contains(name.section(QLatin1Char('-'), 1, 1)))
            wanted[name] = value;
    return wanted;
}

std::set<int> ExpectActEqualsJournal(const TRegisterKAGSverka& act, const TJournal& journal, int kag, const QDate& begin,
                                     const QDate& end)
{
    auto find = [&act](QChar type) -> const TActLine* {
        for (const TActLine& l : act.Lines)
            if (l.TypeRec == type)
                return &l;
        return nullptr;
    };
    // The dashes on both sides keep counterparty 1 apart from 12. The pattern spans legal
    // entities, accounts and contracts.
    const QString subject = QStringLiteral("-k%1-").arg(kag);
    const TActLine* open = find(QLatin1Char('0'));
    const TActLine* turn = find(QLatin1Char('2'));
    const TActLine* close = find(QLatin1Char('3'));
    if (!open || !turn || !close) {
        ADD_FAILURE() << "the act has no balance or turnover line";
        return {};
    }
    EXPECT_EQ(open->SumDt - open->SumCt, journal.Balance(subject, begin));
    // hledger's end date is exclusive, so the day after `end` is passed to include `end` itself.
    EXPECT_EQ(close->SumDt - close->SumCt, journal.Balance(subject, end.addDays(1)));
    const TJournal::TTurnover t = journal.Register(subject, begin, end.addDays(1));
    EXPECT_EQ(turn->SumDt, t.Debit);
    EXPECT_EQ(turn->SumCt, t.Credit);
    EXPECT_EQ(open->Descr, QStringLiteral("Сальдо на ") + begin.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(close->Descr, QStringLiteral("Сальдо на ") + end.toString(QStringLiteral("dd.MM.yyyy")));
    // As text, these times sort after any valid clock time, with turnover just before closing.
    EXPECT_EQ(turn->EntrTime, QStringLiteral("59:59:58"));
    EXPECT_EQ(close->EntrTime, QStringLiteral("59:59:59"));
    // One line per document and contract, each equal to hledger's postings of that document.
    std::map<int, std::pair<TMoney, TMoney>> ours;
    std::set<int> documents;
    for (const TActLine& l : act.Lines)
        if (l.TypeRec == QLatin1Char('1')) {
            // A document may have several lines, one per contract, while hledger's sums are per
            // document, so they are added first.
            ours[l.IdDoc].first += l.SumDt;
            ours[l.IdDoc].second += l.SumCt;
            documents.insert(l.IdDoc);
        }
    EXPECT_EQ(ours, t.ByDocument);
    // The order: opening first, documents by date, turnover and closing last.
    EXPECT_EQ(act.Lines.front().TypeRec, QLatin1Char('0'));
    EXPECT_EQ(act.Lines[act.Lines.size() - 2].TypeRec, QLatin1Char('2'));
    EXPECT_EQ(act.Lines.back().TypeRec, QLatin1Char('3'));
    // Only neighbouring document lines are compared: the opening line and the last two are left
    // out. Adding 2 to i avoids an unsigned subtraction.
    for (size_t i = 2; i + 2 < act.Lines.size(); ++i)
        EXPECT_LE(act.Lines[i - 1].EntrDate, act.Lines[i].EntrDate);
    return documents;
}

}  // namespace tHledger
