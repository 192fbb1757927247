#pragma once
// What the benchmarks of the month close share: sizes from the environment, the seeded chart as a
// totals book's accounts, and a new month-close document to fill.

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "programs/pDnTotals/uTotalsBook.h"

#include <QDate>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace uCloseBench {

// A positive whole number from the environment, else the fallback.
inline int EnvCount(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

// The book's accounts at the positions of their ids, as the seeded chart numbers them; the reason
// when the chart does not open.
inline QString ChartIntoBook(TTotalsBook& book)
{
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    if (!chart.Open())
        return QStringLiteral("the chart does not open");
    for (chart.ctClientDataSet1->First(); !chart.ctClientDataSet1->Eof(); chart.ctClientDataSet1->Next()) {
        const int id = RefIdOf(chart.GetFieldValue(QStringLiteral("_ID_")));
        if (id <= 0)
            continue;
        if (int(book.Accounts.size()) < id)
            book.Accounts.resize(size_t(id));
        book.Accounts[size_t(id - 1)].Code = chart.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
    }
    return QString();
}

// The journal record of a new month-close document of the legal entity and date, posted into the
// document's sets (nothing written), the rows tied to it.
inline void StartClose(TDocument& doc, int legalEntity, const QDate& date)
{
    TDnDataSet* j = doc.JournalRecord;
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
    j->Post();
    doc.ConnectId = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    doc.Rows->ConnectId = doc.ConnectId;
}

// The header of a new cost document started by StartClose: one row with the values given (field
// key, value), the rows and the extra tables tied to the journal record.
inline void StartHeader(TDocument& doc, const std::vector<std::pair<QString, cds::Value>>& values)
{
    TDnDataSet* h = doc.Header;
    h->Insert();
    h->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
    for (const auto& [key, value] : values)
        h->SetFieldValue(key, value);
    h->Post();
    for (TDnDataSet* set : {doc.Rows, doc.Extra1, doc.Extra2, doc.Extra3})
        if (set)
            set->ConnectId = doc.ConnectId;
}

// Times the Run of an analysis (TIndirectCostAnalysis, TDirectCostAnalysis ...) over a new document
// of the world each iteration, the document made outside the timing; `afterRun` reads what the run
// made, also outside it. A refused run ends the benchmark with its reason.
template <class TAnalysis, class TWorld, class TAfterRun>
void TimeAnalysisRuns(benchmark::State& state, TWorld& w, TAfterRun afterRun)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TDocument> doc = w.NewDocument();
        TAnalysis a(doc.get());
        state.ResumeTiming();
        QString error;
        if (!a.Run(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        afterRun(a);
        state.ResumeTiming();
    }
}

}  // namespace uCloseBench
