// The materials forms side by side with their references, in one run.
//
// Menu requisition: DN_BENCH_MENU_ROWS rows (2,000 by default) in memory; ours: the form switches
// "(В т.ч." and recalculates every row (question answered Yes). Reference: the same arithmetic in a
// plain loop over the rows held in a vector (the raw limit).
//
// Amortization: DN_BENCH_CARDS cards (20,000 by default) of the materials register with ten
// movements each, in an embedded Firebird documents configuration. Ours: "Заполнить" of a new
// amortization document (one row per card, each written at once). Reference: isql-fb computing
// the same balances and monthly shares in one grouped query.

#include "bench/uBenchDocForm.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "docforms/materials/uD0403DocForm.h"
#include "docforms/materials/uD0404DocForm.h"
#include "docforms/materials/uMatFormsRegistration.h"
#include "tDocumentsHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTemporaryDir>

#include <cmath>

namespace bMatForms {

// The materials database shared by the benchmarks here. Dir precedes Host, so the file's directory
// outlives the host that uses it.
struct TBase
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Cards = 0;
    bool Ok = false;

    TBase()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("m.fdb")));
        if (!Host->Open(true))
            return;
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("МТ-"), QString());
        Host->DefaultLegalEntityId = Entity;
        const int item = Host->AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                      {{QStringLiteral("CODE_"), QStringLiteral("М-1")}, {QStringLiteral("DESCR_"), QStringLiteral("Халат")}});
        Cards = BenchCount("DN_BENCH_CARDS", 20000);
        const QString db = Host->Config()->DBName;
        // The cards are loaded by isql-fb, so the host lets go of the file first and reconnects
        // once the script has succeeded.
        Host->CloseDatabase();
        // Cards in use since January (every tenth put into use in May: no row), ten movements each
        // (the last after the document's date).
        const QString script = QStringLiteral(
            "SET TERM ^ ;\n"
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE k INTEGER; BEGIN\n"
            "  WHILE (i < %1) DO BEGIN\n"
            "    INSERT INTO REG0004 (ID_, CONNECT_, IDURL_, IDNOM_, IDACC_, DEXPIN_, DEXPMONTH_, BCOL_, BSUMSEB_, BSUMAM_, IDACCZT_)\n"
            "    VALUES (1000000 + :i, 0, %2, %3, 21, IIF(MOD(:i, 10) = 0, '2024-05-03', '2024-01-10'), 12, 1,\n"
            "            1200 + MOD(:i, 100), MOD(:i, 7) * 100, 44);\n"
            "    k = 0;\n"
            "    WHILE (k < 10) DO BEGIN\n"
            "      INSERT INTO REGO0004 (ID_, CONNECT_, DOCDATE_, SUMAM_) VALUES (2000000 + :i * 10 + :k, 1000000 + :i,\n"
            "        IIF(:k = 9, '2024-06-01', '2024-02-01'), 10);\n"
            "      k = k + 1;\n"
            "    END\n"
            "    i = i + 1;\n"
            "  END\n"
            "END^\n"
            "SET TERM ; ^\nCOMMIT;\nQUIT;\n")
                                   .arg(Cards)
                                   .arg(Entity)
                                   .arg(item);
        // RunIsql returns the error text, so anything but an empty string means the cards were not
        // loaded, and Ok stays false.
        if (!RunIsql(db, script).isEmpty())
            return;
        Host->OpenDatabase();
        RegisterDocumentForms();
        RegisterMatForms();
        Ok = true;
    }
};

TBase& Base()
{
    static TBase base;
    return base;
}

// Creates a form of the given kind and sets entity, date and _ISNDS_ in its journal record. The
// result is null if no form could be made, so callers must check it. The date 2024-05-15 is
// repeated as a literal in the isql-fb query below; change both together.
template <typename Form>
QPointer<Form> NewForm(const QString& kind)
{
    QPointer<Form> form = uBenchDocForm::NewDocumentForm<Form>(kind);
    if (form && form->Document->JournalRecord) {
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Base().Entity));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 5, 15)));
        j->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("1")));
        j->Post();
    }
    return form;
}

// Uses one form for all passes: the rows are entered before the loop, and each pass clicks the
// check box once, which flips the mode and recalculates them.
void BM_Menu_RecalcAfterVatSwitch(benchmark::State& state)
{
    if (!Base().Ok) {
        state.SkipWithError("no database");
        return;
    }
    QPointer<TD0404DocForm> form = NewForm<TD0404DocForm>(QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ"));
    if (!form) {
        state.SkipWithError("no form");
        return;
    }
    TDnDataSet* rows = form->Document->Rows;
    const int count = BenchCount("DN_BENCH_MENU_ROWS", 2000);
    for (int r = 0; r < count; ++r) {
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r + 1));
        rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(1.0 + r % 9));
        // The remainder is taken first and then multiplied, so prices run from 10.00 to 14.44 in
        // steps of 0.37. Row r = 5 costs 10 + 5 * 0.37 = 11.85.
        rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(10.0 + r % 13 * 0.37));
        rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(r % 2 ? 18.0 : 10.0));
        rows->Post();
    }
    // Both are called by hand before the loop, which keeps their work out of the measured clicks.
    form->ShowValues();
    form->ApplicationEvents1Idle();
    // Starts with no answers. Each pass queues one Yes just before its click, since every switch
    // asks again.
    TScriptedMessageBoxes yes;
    for (auto _ : state) {
        yes.Queue(IDYES);
        form->ctDBCheckBoxDocNDSVtc->click();
    }
    double sum = 0;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        sum += rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    state.counters["sum"] = sum;
    state.counters["rows"] = count;
    delete form.data();
}

// The lower bound for the menu form: the same row count, quantities, prices and rates, but with no
// data set, form or question involved.
void BM_Raw_MenuArithmetic(benchmark::State& state)
{
    struct TRow
    {
        double Col, Price, Rate, Sum, Vat, PriceFree, SumFree;
    };
    const int count = BenchCount("DN_BENCH_MENU_ROWS", 2000);
    std::vector<TRow> rows(count);
    // Rounding to two decimals removes the binary remainder of the multiplication by 0.37 before
    // the first pass.
    for (int r = 0; r < count; ++r)
        rows[r] = {1.0 + r % 9, std::round((10.0 + r % 13 * 0.37) * 100) / 100, r % 2 ? 18.0 : 10.0, 0, 0, 0, 0};
    bool included = false;
    for (auto _ : state) {
        // Flipping the mode on every pass makes prices go up and come back down, where repeating
        // one direction would let them grow or shrink without end.
        included = !included;
        for (TRow& x : rows) {
            // The order matters, as each line uses the results above it. Row 0 has quantity 1,
            // price 10 and rate 10. With tax included the price becomes 11, the sum 11, the tax 11
            // / 110 * 10 = 1 and the tax-free price and sum 10. The next pass brings the price
            // back to 11 / 110 * 100 = 10. Quantities are 1 to 9, so the division by Col never
            // meets zero.
            x.Price = RoundByFactor(100, included ? x.Price * (x.Rate + 100) / 100 : x.Price / (x.Rate + 100) * 100);
            x.Sum = RoundByFactor(100, x.Col * x.Price);
            x.Vat = RoundByFactor(100, included ? x.Sum / (x.Rate + 100) * x.Rate : x.Sum * x.Rate / 100);
            x.PriceFree = RoundByFactor(100, included ? (x.Sum - x.Vat) / x.Col : x.Sum / x.Col);
            x.SumFree = included ? x.Sum - x.Vat : x.Sum;
        }
        // Makes the compiler treat the rows as used, so that it cannot drop the loop.
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = count;
}

// Times the fill command only. A new document is made for each pass, and reading its rows back for
// the counters is done with the timer paused.
void BM_Amortization_Fill(benchmark::State& state)
{
    if (!Base().Ok) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD0403DocForm> form = NewForm<TD0403DocForm>(QStringLiteral("АМОРТИЗАЦИЯ_МПЗ"));
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        TScriptedMessageBoxes yes({IDYES});
        state.ResumeTiming();
        form->cmdFillDocumentExecute();
        state.PauseTiming();
        double sum = 0;
        TDnDataSet* rows = form->Document->Rows;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
            sum += rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        state.counters["rows"] = rows->RecordCount();
        state.counters["sum"] = sum;
        delete form.data();
        // The loop has to end with a running timer, because the library pauses it itself after the
        // last pass.
        state.ResumeTiming();
    }
    // The size of the register, not the number of rows filled: it also counts the tenth of the
    // cards put into use in May.
    state.counters["cards"] = Base().Cards;
}

void BM_Isql_GroupedShares(benchmark::State& state)
{
    if (!Base().Ok) {
        state.SkipWithError("no database");
        return;
    }
    const QString db = Base().Host->Config()->DBName;
    Base().Host->CloseDatabase();
    // M is the monthly share and L what is still to be written off at the document's date; the
    // smaller of the two is taken, so a card is never written off beyond its cost. Card 6 costs
    // 1206 with 600 written off: M is 100.5, L is 1206 - 600 - 90 = 516, so 100.5 counts. Cards
    // put into use from 1 May on are left out, which leaves 18,000 of the default 20,000.
    const QString script = QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT COUNT(*), SUM(IIF(S.M < S.L, S.M, S.L)) FROM (\n"
        "  SELECT ROUND(C.BSUMSEB_ / C.DEXPMONTH_, 2) AS M, C.BSUMSEB_ - C.BSUMAM_ - COALESCE(SUM(O.SUMAM_), 0) AS L\n"
        "  FROM REG0004 C LEFT JOIN REGO0004 O ON O.CONNECT_ = C.ID_ AND O.DOCDATE_ <= '2024-05-15'\n"
        "  WHERE C.IDURL_ = %1 AND C.DEXPMONTH_ > 0 AND C.DEXPIN_ < '2024-05-01'\n"
        "  GROUP BY C.ID_, C.BSUMSEB_, C.BSUMAM_, C.DEXPMONTH_) S WHERE S.L > 0;\nQUIT;\n")
                               .arg(Base().Entity);
    for (auto _ : state) {
        QString out;
        const QString error = RunIsql(db, script, &out);
        if (!error.isEmpty()) {
            state.SkipWithError("isql-fb failed or missing");
            // Goes on to the OpenDatabase call below, which a return would miss.
            break;
        }
        // The output holds the count and then the sum. After simplified() they are one space
        // apart, and section 1 is the sum: "18000 1234.5" gives 1234.5.
        state.counters["out"] = out.simplified().section(QLatin1Char(' '), 1, 1).toDouble();
    }
    Base().Host->OpenDatabase();
}

BENCHMARK(BM_Menu_RecalcAfterVatSwitch)->Unit(benchmark::kMillisecond)->Iterations(4);
// Has no fixed iteration count, unlike the others: a pass is short, so the library chooses how
// many to run.
BENCHMARK(BM_Raw_MenuArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Amortization_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_GroupedShares)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bMatForms

int main(int argc, char** argv)
{
    // Pairs each form benchmark with its own reference. The names are plain strings and must
    // follow any renaming of the functions.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Menu_RecalcAfterVatSwitch", "BM_Raw_MenuArithmetic", "the same arithmetic in a plain loop over the rows");
        r.PrintRatio("BM_Amortization_Fill", "BM_Isql_GroupedShares", "isql-fb computing the balances and shares in one grouped query");
    });
}
