// The correspondence rules of the debts fill, side by side in one run: 100,000 distinct
// correspondences (debit and credit account codes with their КОСГУ codes) each matched against the
// 84 rules by MatchDebtsRule, against a plain in-memory loop doing the same substring tests over the
// same rules on byte strings prepared once (the raw limit). Both must give the same rule numbers.

#include "bench/uBenchMain.h"

#include "engine/interchange/uDebtsFill.h"


#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace bDebtsRules {

struct TCorrespondence
{
    QString Debit, DebitKosgu, Credit, CreditKosgu;
};

// Built once, on the first call, and then shared, so both benchmarks match the same data in the
// same order. The seed is fixed. The four draws inside the tuple may be evaluated in any order, so
// another compiler may give another set, but still one common to both loops.
const std::vector<TCorrespondence>& Correspondences()
{
    static const std::vector<TCorrespondence> all = [] {
        static const char* const accounts[] = {"401.20.2", "401.10.1", "302.11.1", "302.12.1", "302.21.1", "302.22.1", "302.34.1",
                                               "303.01.1", "303.02.1", "206.31.2", "206.22.2", "208.34.1", "208.22.1", "105.36.1",
                                               "105.02.1", "201.11.1", "304.05.1", "304.02.1", "106.31.1", "109.61.1"};
        std::mt19937 random(107);
        std::uniform_int_distribution<int> account(0, int(std::size(accounts)) - 1), kosgu(100, 999);
        std::set<std::tuple<int, int, int, int>> seen;
        std::vector<TCorrespondence> out;
        out.reserve(100000);
        while (out.size() < 100000) {
            const auto key = std::tuple(account(random), kosgu(random), account(random), kosgu(random));
            // Repeats are drawn again. With 20 accounts and 900 codes on each side there are 324
            // million combinations, so 100,000 distinct ones are found with few retries.
            if (!seen.insert(key).second)
                continue;
            out.push_back({QString::fromLatin1(accounts[std::get<0>(key)]), QString::number(std::get<1>(key)),
                           QString::fromLatin1(accounts[std::get<2>(key)]), QString::number(std::get<3>(key))});
        }
        return out;
    }();
    return all;
}

// Rule numbers from the last iteration of BM_MatchDebtsRule, -1 or another negative for no match.
// The plain loop compares its own with them; it stays empty when that benchmark was not run.
std::vector<int> FExpected;

void BM_MatchDebtsRule(benchmark::State& state)
{
    const auto& all = Correspondences();
    // The result is dropped: the call stands here so that any work of the first use falls outside
    // the timed loop.
    Interchange::DebtsRules();
    for (auto _ : state) {
        std::vector<int> got;
        got.reserve(all.size());
        for (const TCorrespondence& c : all)
            got.push_back(Interchange::MatchDebtsRule(c.Debit, c.DebitKosgu, c.Credit, c.CreditKosgu, false));
        benchmark::DoNotOptimize(got.data());
        FExpected = std::move(got);
    }
    state.counters["matched"] = double(std::count_if(FExpected.begin(), FExpected.end(), [](int r) { return r >= 0; }));
}

// The raw limit: the same tests on byte strings prepared once, no text built while matching.
void BM_PlainLoopOverTheSameRules(benchmark::State& state)
{
    struct TRule
    {
        std::string Debit, DebitKosgu, Credit, CreditKosgu, Except;
    };
    std::vector<TRule> rules;
    for (const Interchange::TDebtsRule& r : Interchange::DebtsRules())
        rules.push_back({r.Debit.toStdString(), r.DebitKosgu.toStdString(), r.Credit.toStdString(), r.CreditKosgu.toStdString(),
                         r.Except.toStdString()});
    struct TInput
    {
        std::string Debit, DebitKosgu, Credit, CreditKosgu;
    };
    std::vector<TInput> inputs;
    for (const TCorrespondence& c : Correspondences())
        inputs.push_back({c.Debit.toStdString(), c.DebitKosgu.toStdString(), c.Credit.toStdString(), c.CreditKosgu.toStdString()});
    // The test for an empty text is needed because find() reports an empty string as found at
    // position 0.
    auto within = [](std::string_view text, std::string_view in) { return !text.empty() && in.find(text) != std::string_view::npos; };
    std::vector<int> got;
    for (auto _ : state) {
        got.clear();
        got.reserve(inputs.size());
        for (const TInput& c : inputs) {
            int match = -1;
            const std::string_view debit(c.Debit), credit(c.Credit);
            // Cuts the last two characters, so "302.34.1" becomes "302.34". The size test stops
            // the unsigned subtraction from wrapping on shorter text, which gives an empty view
            // that within() rejects.
            const std::string_view debitUp = debit.substr(0, debit.size() >= 2 ? debit.size() - 2 : 0);
            const std::string_view creditUp = credit.substr(0, credit.size() >= 2 ? credit.size() - 2 : 0);
            for (size_t i = 0; i < rules.size(); ++i) {
                const TRule& r = rules[i];
                // An empty rule field sets no condition. The direction of the search differs: a
                // rule's account is sought inside the entry's account, so "302" would accept
                // "302.34.1", while the entry's КОСГУ and its shortened accounts are sought inside
                // the rule's text.
                if ((!r.Debit.empty() && !within(r.Debit, debit)) || (!r.Credit.empty() && !within(r.Credit, credit)) ||
                    (!r.DebitKosgu.empty() && !within(c.DebitKosgu, r.DebitKosgu)) ||
                    (!r.CreditKosgu.empty() && !within(c.CreditKosgu, r.CreditKosgu)) ||
                    (!r.Except.empty() && (within(debitUp, r.Except) || within(creditUp, r.Except))))
                    continue;
                // The first fitting rule wins, so the order of the rules is part of the result.
                // The number is the zero-based index.
                match = int(i);
                break;
            }
            got.push_back(match);
        }
        benchmark::DoNotOptimize(got.data());
    }
    // Compared after the loop, so the check costs no measured time. Without expected numbers there
    // is nothing to compare and the check is passed over.
    if (!FExpected.empty() && got != FExpected)
        state.SkipWithError("the plain loop and MatchDebtsRule disagree");
}

BENCHMARK(BM_MatchDebtsRule)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoopOverTheSameRules)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bDebtsRules

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_MatchDebtsRule", "BM_PlainLoopOverTheSameRules", "a plain in-memory loop over the same 84 rules");
    });
}
