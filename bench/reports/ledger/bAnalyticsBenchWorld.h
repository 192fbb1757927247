#pragma once
// The world of the ledger benchmarks over an account kept by three analytic levels: a settlements
// account 76 (counterparty, classification code, КОСГУ) settling with ten accounts over a year of
// 100,000 posted entries, every one of them touching it; 30 counterparties in 5 groups, 10
// classification codes and 6 КОСГУ codes; the same entries exported as a journal with the analytics
// as sub-account levels ("analytics.journal" of the forms folder), for hledger's balance --tree.

#include "bench/reports/ledger/bReportBenchWorld.h"
#include "engine/accounting/export/uLedgerJournalExport.h"

#include <QRandomGenerator>

#include <tuple>

namespace bAnalyticsBenchWorld {

constexpr int kEntries = 100000;

// The world with the template of the report under test (key, code, description).
struct TAnalyticsWorld : TReportBenchWorld
{
    TAnalyticsWorld(const QString& key, const QString& code, const QString& description)
    {
        if (!Failure.isEmpty())
            return;
        AddTemplate(key, code, description);
        // The three books of the account's levels: 30 counterparties in 5 groups, 10 classification
        // codes, 6 КОСГУ codes.
        const std::tuple<int, const char*, const char*, int> books[] = {{40, "СПРАВОЧНИК.КОНТРАГЕНТЫ", "Контрагенты", 30},
                                                                        {1001, "СПРАВОЧНИК.КБК", "КБК", 10},
                                                                        {1009, "СПРАВОЧНИК.КОСГУ", "КОСГУ", 6}};
        // The currencies' book, for the form's currency choice.
        Db.AddCatalogueBook(405, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("Валюты"));
        std::array<std::vector<int>, 3> values;
        for (size_t b = 0; b < 3; ++b) {
            const auto& [id, key, name, count] = books[b];
            const QString table = QString::fromUtf8(key);
            Db.AddCatalogueBook(id, table, QString::fromUtf8(name));
            auto add = [&](const QString& code, const QString& descr, int parent, bool group) {
                return Db.AddRow(table, {{QStringLiteral("_CODE_"), cds::Value(code)},
                                         {QStringLiteral("_DESCR_"), cds::Value(descr)},
                                         {QStringLiteral("_PARENT_"), cds::Value(parent)},
                                         {QStringLiteral("_ELEMENT_"), cds::Value(group ? QStringLiteral("0") : QStringLiteral("1"))},
                                         {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
            };
            const int groups = b == 0 ? 5 : 0;
            std::vector<int> parents;
            for (int g = 1; g <= groups; ++g)
                parents.push_back(add(QStringLiteral("G%1").arg(g), QStringLiteral("Группа %1").arg(g), 0, true));
            for (int v = 1; v <= count; ++v)
                values[b].push_back(add(QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')), QStringLiteral("%1 %2").arg(QString::fromUtf8(name)).arg(v),
                                        parents.empty() ? 0 : parents[size_t(v % groups)], false));
        }
        // The settlements account and ten accounts it settles with.
        QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
                                       "76,Расчеты с разными дебиторами и кредиторами,,0,3,0,0,0,40,1001,1009,0,0,\n");
        QStringList others;
        for (int a = 50; a < 60; ++a) {
            chart += QStringLiteral("%1,Счет %1,,0,3,0,0,0,0,0,0,0,0,\n").arg(a);
            others << QString::number(a);
        }
        TTotalsBook book;
        if (!UseChart(chart, book))
            return;
        QRandomGenerator random(100015);
        for (int i = 0; i < kEntries; ++i) {
            TBookEntry e;
            e.Date = QDate(2024, 1, 1).addDays(random.bounded(366));
            const QString other = others[random.bounded(others.size())];
            const bool debit = random.bounded(2) == 0;
            e.Debit = debit ? QStringLiteral("76") : other;
            e.Credit = debit ? other : QStringLiteral("76");
            std::array<int, 5>& anl = debit ? e.DtAnl : e.CtAnl;
            for (size_t b = 0; b < 3; ++b)
                anl[b] = values[b][size_t(random.bounded(int(values[b].size())))];
            e.Amount = MoneyOf(double(1 + random.bounded(10000000)) / 100);
            book.Entries.push_back(e);
        }
        TBookkeepingTotals totals;
        totals.Quiet = true;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Failure = book.Error;
            return;
        }
        // The same entries as the totals tool exports them, the analytics as levels below the account.
        TLedgerJournalExport exporter;
        exporter.AnalyticsAsAccounts = true;
        if (!exporter.WriteFile(Forms.filePath(QStringLiteral("analytics.journal"))))
            Failure = exporter.Error;
        RegisterReports();
        RegisterLedgerReports();
    }
};

}  // namespace bAnalyticsBenchWorld
