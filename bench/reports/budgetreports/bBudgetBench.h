#pragma once
// What the budget-report benchmarks share: the end of a world's making, its entries exported as the
// journal hledger reads, the report forms registered and no sheet built by the runs.

#include "bench/uBenchReportForm.h"
#include "bench/uBenchTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "reports/budgetreports/uBudgetReportsRegistration.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"

// The world's entries written as "entries.journal" of its folder (named in `journal`; Error set when
// not written), the report forms registered; the runs end with the report table.
inline void FinishBudgetBenchWorld(TBenchHostWorld& world, QString& journal)
{
    TLedgerJournalExport exporter;
    journal = world.Dir.filePath(QStringLiteral("entries.journal"));
    if (!exporter.WriteFile(journal))
        world.Error = exporter.Error;
    RegisterReports();
    RegisterBudgetReports();
    TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code.clear(); };
}

// Rows written by the insert statement, the values of each by its number, committed every 5,000;
// then the legal entity's entries posted into the totals in bulk. The failure's text, empty on success.
inline QString WriteRowsAndPostEntries(const QString& insert, int count, const std::function<QVariantList(int)>& values, int entity)
{
    TDnStorage* storage = DnDataContext()->Storage();
    for (int i = 0; i < count; ++i) {
        storage->ExecSQLParams(insert, values(i));
        if (i % 5000 == 4999 && storage->InTransaction())
            storage->Commit();
    }
    if (storage->InTransaction())
        storage->Commit();
    return PostEntriesInBulk(entity);
}

// A world of a budget benchmark: its accounts written into the chart and rows of its books.
struct TBudgetBenchWorld : TBenchHostWorld
{
    QHash<QString, int> Accounts;

    // An element account of the chart with the books of its analytics (and its source of
    // finance when given); its id.
    int ChartAccount(const QString& code, const QStringList& books, const QString& source = QString())
    {
        TDnDataSet* chart = Host->ChartOfAccounts()->MainDataSet;
        chart->Insert();
        chart->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
        chart->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Счет ") + code));
        chart->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        if (!source.isEmpty())
            chart->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(source));
        for (int n = 0; n < books.size(); ++n)
            chart->SetFieldValue(QStringLiteral("_IDSC%1_").arg(n + 1), cds::Value(CatalogueIdOfKey(books[n])));
        chart->Post();
        chart->ApplyUpdates(false);
        const int id = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
        Host->RefreshChartOfAccounts();
        Accounts.insert(code, id);
        return id;
    }

    // Elements of a book, the values of each row by its number; their ids.
    QList<int> Rows(const QString& table, int count, const std::function<QVariantMap(int)>& values)
    {
        QList<QVariantMap> rows;
        for (int i = 0; i < count; ++i) {
            QVariantMap v = values(i);
            v.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
            v.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
            rows << v;
        }
        return Host->AddRows(table, rows);
    }
};
