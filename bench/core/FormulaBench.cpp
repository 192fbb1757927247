/*
 * Times formula evaluation, amounts in words and rounding. The formula benchmarks build one
 * TFormula and its text before the loop, then set the text and read the result in each pass, so
 * both steps are measured. DoNotOptimize keeps the compiler from dropping results that nobody
 * uses.
 */
#include "core/formula/FormulUtil.h"
#include "core/util/uAmounts.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FormulaArithmetic(benchmark::State& state)
{
    TFormula formula;
    const QString text = QStringLiteral("(1234,56 - 1000) * 0,18 / (1 + 0,18) + КОРЕНЬ(16) - 2*(-3)");
    for (auto _ : state) {
        formula.SetText(text);
        benchmark::DoNotOptimize(formula.Value());
    }
}
BENCHMARK(BM_FormulaArithmetic);

void BM_FormulaLogical(benchmark::State& state)
{
    TFormula formula;
    // Comes out true: 20 >= 20 holds, and 2 = 3 is false, which НЕ turns to true.
    const QString text = QStringLiteral("100 * 0.2 >= 20 И (5 < 3 ИЛИ НЕ 2 = 3)");
    for (auto _ : state) {
        formula.SetText(text);
        benchmark::DoNotOptimize(formula.LogicalResult());
    }
}
BENCHMARK(BM_FormulaLogical);

void BM_FormulaLongSum(benchmark::State& state)
{
    TFormula formula;
    QString text = QStringLiteral("1.5");
    // Counting starts at 1 because the text already holds one term: 190 terms, with the sum 285.
    for (int i = 1; i < 190; ++i)
        text += QStringLiteral("+1.5");
    for (auto _ : state) {
        formula.SetText(text);
        benchmark::DoNotOptimize(formula.Value());
    }
}
BENCHMARK(BM_FormulaLongSum);

void BM_AmountInWords(benchmark::State& state)
{
    const TUnitForms rouble{QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей")};
    const TUnitForms kopeck{QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек")};
    double amount = 0;
    for (auto _ : state) {
        // The amount grows with each pass, so the words are not built for one constant input.
        benchmark::DoNotOptimize(AmountInWords(true, rouble, 123456789.01 + amount, kopeck));
        amount += 1.01;
    }
}
BENCHMARK(BM_AmountInWords);

void BM_RoundByFactor(benchmark::State& state)
{
    double value = 0.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RoundByFactor(100, value));
        value += 0.001;
    }
}
BENCHMARK(BM_RoundByFactor);

} // namespace
