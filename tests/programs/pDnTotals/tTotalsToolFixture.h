#pragma once
// What the totals tool's process tests share: the chart of accounts and seeded books of entries as
// the tool reads them, and a run of the tool.

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

namespace tTotalsToolFixture {

inline const char* const kChart =
    "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
    "10,Материалы,,0,1,1,0,0,5,0,0,0,0,\n"
    "50,Касса,,0,1,0,0,0,0,0,0,0,0,\n"
    "51,Расчетный счет,,0,1,0,0,0,0,0,0,0,0,\n"
    "60,Поставщики,,1,2,0,0,0,0,0,0,0,0,\n"
    "60.01,Поставщики расчеты,60,0,2,0,0,0,9,3,0,0,0,2\n"
    "60.02,Авансы,60,0,3,0,0,0,9,0,0,0,0,\n"
    "99,Прибыли,,0,3,0,0,0,0,0,0,0,0,\n";

inline const char* const kEntriesHeader =
    "date,time,debit,dt_a1,dt_a2,dt_a3,dt_a4,dt_a5,dt_kind,credit,ct_a1,ct_a2,ct_a3,ct_a4,ct_a5,ct_kind,amount,amount_cur,"
    "quantity,currency,legal_entity,sector,posted\n";

// A book of `count` entries drawn from the seed over two years (the earlier one carried into the
// totals year), the accounts, analytics values and legal entities of both books overlapping.
inline QByteArray Book(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    const char* accounts[] = {"10", "50", "51", "60.01", "60.02", "99"};
    QByteArray text = kEntriesHeader;
    for (int i = 0; i < count; ++i) {
        const QString debit = QString::fromLatin1(accounts[random.bounded(6)]);
        QString credit = QString::fromLatin1(accounts[random.bounded(6)]);
        if (credit == debit)
            credit = QStringLiteral("99");
        const QDate date(2023 + random.bounded(2), 1 + random.bounded(12), 1 + random.bounded(28));
        auto analytics = [&](const QString& account) {
            return account == QLatin1String("10") || account.startsWith(QLatin1String("60"))
                       ? QStringLiteral("%1,%2,0,0,0,").arg(1 + random.bounded(4)).arg(account == QLatin1String("60.01") ? 1 + random.bounded(3) : 0)
                       : QStringLiteral("0,0,0,0,0,");
        };
        text += (date.toString(Qt::ISODate) + QStringLiteral(",,") + debit + QLatin1Char(',') + analytics(debit) + QLatin1Char(',')
                 + credit + QLatin1Char(',') + analytics(credit) + QLatin1Char(',')
                 + QStringLiteral("%1.%2,0,%3,0,%4,0,1\n")
                       .arg(1 + random.bounded(100000))
                       .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
                       .arg(random.bounded(5))
                       .arg(1 + random.bounded(2)))
                    .toUtf8();
    }
    return text;
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A run of the tool to its end: the exit code (-1 when it did not end by itself) and its output.
struct TRun
{
    int Code = -1;
    QString Out, Err;
};

inline TRun Tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(DN_TOTALS_TOOL), args);
    TRun r;
    if (!p.waitForFinished(600000))
        return r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace tTotalsToolFixture
