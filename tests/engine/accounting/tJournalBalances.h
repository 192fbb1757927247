#pragma once
// The balances that hledger and ledger compute over a journal the entries were exported to: per
// account as the engine names it, in kopecks, for one commodity, a period and a tag.

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

namespace tJournalBalances {

using TBalances = std::map<QString, qint64>;   // account -> kopecks, debit positive

inline const QStringList& Engines()
{
    static const QStringList engines = {QStringLiteral("hledger"), QStringLiteral("ledger")};
    return engines;
}

// The balances that are not zero.
inline TBalances WithoutZeros(TBalances balances)
{
    for (auto it = balances.begin(); it != balances.end();)
        it = it->second == 0 ? balances.erase(it) : std::next(it);
    return balances;
}

inline bool Installed(const QString& engine)
{
    return !QStandardPaths::findExecutable(engine).isEmpty();
}

// Calls `f(engine)` for each engine that is installed; false when neither is.
template <typename F>
bool EachInstalled(F f)
{
    bool ran = false;
    for (const QString& engine : Engines())
        if (Installed(engine)) {
            ran = true;
            f(engine);
        }
    return ran;
}

// What is asked besides the file: the commodity as the journal writes it (RUB, "840"), postings dated in [Begin, End) (open ends when
// null), a tag with its value (the value matched whole, a regular expression), and the side: 1 only
// the debit postings (a positive amount), -1 only the credit ones, 0 both.
struct TQuery
{
    QString Commodity = QStringLiteral("RUB");
    QDate Begin, End;
    QString Tag, Value;
    int Side = 0;
    // Units counted per unit of the commodity: kopecks; 10000 for quantities kept to four places.
    int Scale = 100;
    // A second tag with its value, both tags required (hledger only).
    QString Tag2, Value2;
    // The balances by the value of this tag in place of the account (hledger only).
    QString Pivot;
};

// The engine's standard output for the arguments; empty with `error` set when it fails.
inline QByteArray Output(const QString& engine, const QStringList& args, QString* error)
{
    QProcess p;
    // The journal is UTF-8; hledger reads a file in the locale's encoding.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(engine, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = engine + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return p.readAllStandardOutput();
}

// The engine's balance report over the file, the accounts flat (each with its own postings);
// accounts whose balance is zero are left out. Empty with `error` set when the engine fails.
inline TBalances Balances(const QString& engine, const QString& file, const TQuery& q, QString* error)
{
    const bool hledger = engine == QLatin1String("hledger");
    QStringList args{QStringLiteral("-f"), file, QStringLiteral("balance"), QStringLiteral("--flat")};
    if (q.Begin.isValid())
        args << QStringLiteral("-b") << q.Begin.toString(Qt::ISODate);
    if (q.End.isValid())
        args << QStringLiteral("-e") << q.End.toString(Qt::ISODate);
    if (hledger) {
        args << QStringLiteral("-N") << QStringLiteral("-O") << QStringLiteral("csv")
             << QStringLiteral("cur:^%1$").arg(QRegularExpression::escape(QString(q.Commodity).remove(QLatin1Char('"'))));
        if (!q.Tag.isEmpty())
            args << QStringLiteral("tag:%1=^%2$").arg(q.Tag, q.Value);
        if (!q.Tag2.isEmpty())
            args << QStringLiteral("tag:%1=^%2$").arg(q.Tag2, q.Value2);
        if (q.Side != 0)
            args << (q.Side > 0 ? QStringLiteral("amt:>0") : QStringLiteral("amt:<0"));
        if (!q.Pivot.isEmpty())
            args << QStringLiteral("--pivot") << q.Pivot;
    } else {
        args << QStringLiteral("--no-total") << QStringLiteral("--format")
             << QStringLiteral("%(account)|%(quantity(display_total))\n") << QStringLiteral("-l")
             << (QStringLiteral("commodity == \"%1\"").arg(QString(q.Commodity).replace(QLatin1Char('"'), QStringLiteral("\\\"")))
                 + (q.Side > 0 ? QStringLiteral(" and amount > 0") : q.Side < 0 ? QStringLiteral(" and amount < 0") : QString()));
        if (!q.Tag.isEmpty())
            args << QStringLiteral("%%1=^%2$").arg(q.Tag, q.Value);
    }
    QString failure;
    const QByteArray output = Output(engine, args, &failure);
    if (!failure.isEmpty()) {
        *error = failure;
        return {};
    }
    TBalances result;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString account, amount;
        if (hledger) {
            // "account","balance": the amount as "-1200.50 RUB".
            const QStringList cells = QString(line).remove(QLatin1Char('"')).split(QLatin1Char(','));
            if (cells.size() != 2 || cells[0] == QLatin1String("account"))
                continue;
            account = cells[0];
            amount = cells[1].section(QLatin1Char(' '), 0, 0);
        } else {
            account = line.section(QLatin1Char('|'), 0, 0);
            amount = line.section(QLatin1Char('|'), 1);
        }
        // An unbalanced posting's account, "(001)", is the account.
        if (account.startsWith(QLatin1Char('(')) && account.endsWith(QLatin1Char(')')))
            account = account.mid(1, account.size() - 2);
        result[account] += qRound64(amount.trimmed().toDouble() * q.Scale);
    }
    return WithoutZeros(std::move(result));
}

// The pairs of top-level accounts (a code up to its first "."), "debit_credit": the postings of the
// first account tagged with the second as correspondent, less the reverse (with q.Side, only the
// debit or credit postings); pairs whose amount is zero are left out.
inline TBalances TopLevelPairs(const QString& engine, const QString& file, TQuery q, QString* error)
{
    auto top = [](const QString& code) { return code.section(QLatin1Char('.'), 0, 0); };
    QSet<QString> tops;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = file + QStringLiteral(": ") + f.errorString();
        return {};
    }
    static const QRegularExpression corr(QStringLiteral("; corr: (\\S+)"));
    for (auto it = corr.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
        tops.insert(top(it.next().captured(1)));
    TBalances pairs;
    q.Tag = QStringLiteral("corr");
    for (const QString& credit : tops) {
        q.Value = QRegularExpression::escape(credit) + QStringLiteral("(\\..*)?");
        for (const auto& [account, kopecks] : Balances(engine, file, q, error))
            pairs[top(account) + QLatin1Char('_') + credit] += kopecks;
    }
    return WithoutZeros(std::move(pairs));
}

// The amounts of a posting of hledger's JSON register summed, in kopecks (or cents).
inline qint64 PostingCents(const QJsonObject& posting)
{
    qint64 sum = 0;
    for (const QJsonValue& amount : posting.value(QStringLiteral("pamount")).toArray()) {
        const QJsonObject quantity = amount.toObject().value(QStringLiteral("aquantity")).toObject();
        qint64 cents = qint64(quantity.value(QStringLiteral("decimalMantissa")).toDouble()) * 100;
        for (int places = quantity.value(QStringLiteral("decimalPlaces")).toInt(); places > 0; --places)
            cents /= 10;
        sum += cents;
    }
    return sum;
}

// One posting of hledger's register: its transaction's date, its account, its tags and its amount
// in kopecks (or cents).
struct TRegisterPosting
{
    QDate Date;
    QString Account;
    std::map<QString, QString> Tags;
    qint64 Cents = 0;
};

// hledger's register of the accounts matching the pattern in one commodity up to the end of `end`
// (every posting when `end` is not given), posting by posting. Empty with `error` set when hledger
// fails.
inline std::vector<TRegisterPosting> RegisterPostings(const QString& file, const QString& accounts, const QDate& end, QString* error,
                                                      const QString& commodity = QStringLiteral("RUB"))
{
    QStringList args = {QStringLiteral("-f"), file, QStringLiteral("register"), accounts,
                        QStringLiteral("cur:^%1$").arg(QRegularExpression::escape(commodity)), QStringLiteral("-O"), QStringLiteral("json")};
    if (end.isValid())
        args << QStringLiteral("-e") << end.addDays(1).toString(Qt::ISODate);
    const QByteArray output = Output(QStringLiteral("hledger"), args, error);
    std::vector<TRegisterPosting> postings;
    QDate date;
    for (const QJsonValue& value : QJsonDocument::fromJson(output).array()) {
        const QJsonArray row = value.toArray();
        if (!row.at(0).isNull())
            date = QDate::fromString(row.at(0).toString(), Qt::ISODate);
        const QJsonObject posting = row.at(3).toObject();
        TRegisterPosting p;
        p.Date = date;
        p.Account = posting.value(QStringLiteral("paccount")).toString();
        for (const QJsonValue& tag : posting.value(QStringLiteral("ptags")).toArray())
            p.Tags[tag.toArray().at(0).toString()] = tag.toArray().at(1).toString();
        p.Cents = PostingCents(posting);
        postings.push_back(std::move(p));
    }
    return postings;
}

// hledger's postings of the accounts matching the pattern in roubles up to the end date, summed by the
// value of a tag (0 for postings without it): per value the balance before the begin date, the
// debit and the credit turnovers from it on (both positive) and the closing balance, in kopecks.
// Empty with `error` set when hledger fails.
inline std::map<int, std::array<qint64, 4>> PostingsByTag(const QString& file, const QString& accounts, const QString& tag,
                                                          const QDate& begin, const QDate& end, QString* error)
{
    const QByteArray output =
        Output(QStringLiteral("hledger"), {QStringLiteral("-f"), file, QStringLiteral("register"), accounts, QStringLiteral("cur:RUB"),
                                           QStringLiteral("-e"), end.addDays(1).toString(Qt::ISODate), QStringLiteral("-O"), QStringLiteral("json")},
               error);
    std::map<int, std::array<qint64, 4>> sums;
    if (!error->isEmpty())
        return sums;
    QDate date;
    for (const QJsonValue& row : QJsonDocument::fromJson(output).array()) {
        const QJsonArray r = row.toArray();
        if (!r.at(0).isNull())
            date = QDate::fromString(r.at(0).toString(), Qt::ISODate);
        const QJsonObject posting = r.at(3).toObject();
        int value = 0;
        for (const QJsonValue& t : posting.value(QStringLiteral("ptags")).toArray())
            if (t.toArray().at(0).toString() == tag)
                value = t.toArray().at(1).toString().toInt();
        const qint64 cents = PostingCents(posting);
        std::array<qint64, 4>& s = sums[value];
        if (date < begin)
            s[0] += cents;
        else
            s[cents > 0 ? 1 : 2] += cents > 0 ? cents : -cents;
        s[3] += cents;
    }
    return sums;
}

// hledger's register of the accounts matching the pattern in one commodity up to the end of `end`:
// the balance at the end of each day of [begin, end] with postings, in kopecks (or cents).
inline std::map<QDate, qint64> RegisterByDay(const QString& file, const QString& accounts, const QString& commodity, const QDate& begin,
                                             const QDate& end, QString* error)
{
    const QByteArray output = Output(QStringLiteral("hledger"),
                                     {QStringLiteral("-f"), file, QStringLiteral("register"), accounts,
                                      QStringLiteral("cur:^%1$").arg(QRegularExpression::escape(QString(commodity).remove(QLatin1Char('"')))),
                                      QStringLiteral("-e"), end.addDays(1).toString(Qt::ISODate), QStringLiteral("-O"), QStringLiteral("json")},
                                     error);
    std::map<QDate, qint64> days;
    qint64 balance = 0;
    QDate date;
    for (const QJsonValue& value : QJsonDocument::fromJson(output).array()) {
        const QJsonArray row = value.toArray();
        if (!row.at(0).isNull())
            date = QDate::fromString(row.at(0).toString(), Qt::ISODate);
        balance += PostingCents(row.at(3).toObject());
        if (date >= begin)
            days[date] = balance;
    }
    return days;
}

// hledger's debit and credit turnovers (both positive, in kopecks or cents) of the accounts matching the
// pattern in one commodity on each day of [begin, end] with postings, of the postings whose tag matches
// the value when a tag is given: one register for the whole period.
inline std::map<QDate, std::pair<qint64, qint64>> DailyTurnovers(const QString& file, const QString& accounts, const QString& commodity,
                                                                 const QDate& begin, const QDate& end, QString* error,
                                                                 const QString& tag = QString(), const QString& value = QString())
{
    QStringList args = {QStringLiteral("-f"), file, QStringLiteral("register"), accounts,
                        QStringLiteral("cur:^%1$").arg(QRegularExpression::escape(QString(commodity).remove(QLatin1Char('"')))),
                        QStringLiteral("-b"), begin.toString(Qt::ISODate), QStringLiteral("-e"), end.addDays(1).toString(Qt::ISODate),
                        QStringLiteral("-O"), QStringLiteral("json")};
    if (!tag.isEmpty())
        args << QStringLiteral("tag:%1=^%2$").arg(tag, value);
    const QByteArray output = Output(QStringLiteral("hledger"), args, error);
    std::map<QDate, std::pair<qint64, qint64>> days;
    QDate date;
    for (const QJsonValue& row : QJsonDocument::fromJson(output).array()) {
        const QJsonArray r = row.toArray();
        if (!r.at(0).isNull())
            date = QDate::fromString(r.at(0).toString(), Qt::ISODate);
        // Each posting on its side (a posting of the account is one amount in one commodity here).
        const qint64 cents = PostingCents(r.at(3).toObject());
        (cents > 0 ? days[date].first : days[date].second) += cents > 0 ? cents : -cents;
    }
    return days;
}

// The commodity a journal names the currency amounts of the account's postings in (its first such
// posting, "(code)    amount commodity"); empty when the account has none.
inline QString CurrencyCommodity(const QString& file, const QString& account)
{
    QFile journal(file);
    if (!journal.open(QIODevice::ReadOnly))
        return {};
    const QString posting = QLatin1Char('(') + account + QLatin1Char(')');
    for (const QString& line : QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(posting))
            return line.trimmed().section(QLatin1Char(' '), -1).remove(QLatin1Char('"'));
    return {};
}

// One line per account, for messages.
inline QString Text(const TBalances& balances)
{
    QStringList lines;
    for (const auto& [account, value] : balances)
        lines << QStringLiteral("%1: %2").arg(account).arg(value);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tJournalBalances
