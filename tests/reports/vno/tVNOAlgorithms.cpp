// The algorithms of a reporting form over values and detail rows set by hand: reference texts,
// conditions, sums by sign, lines without values, data analysis, and references that would never
// end.

#include "tVNOFixture.h"

#include "reports/vno/uVNOAlgorithms.h"

#include <QElapsedTimer>

using namespace tVNO;

namespace {

// The fixture holds the form in memory: the helpers append to Calc, and a test then gives Calc to
// an evaluator, which leaves its messages and hidden rows in that same Calc.
class VNOAlgorithms : public TVNOSuite<false>
{
protected:
    // Room for every row a test adds: the references the helpers return stay valid.
    VNOAlgorithms()
    {
        // A test that needs more than 16 variables or algorithms has to raise these numbers,
        // because growth past the reserved room moves the elements.
        Calc.Variables.reserve(16);
        Calc.Algorithms.reserve(16);
    }
    TVNOCalculation Calc;
    TVNOVariable& AddVar(const char* code, double value, int section = 0)
    {
        TVNOVariable v;
        // Ids are the position plus one, so the first variable gets 1.
        v.Id = int(Calc.Variables.size()) + 1;
        v.Code = QString::fromUtf8(code);
        v.Itog = MoneyOf(value);
        v.NumSect = section;
        Calc.Variables << v;
        return Calc.Variables.last();
    }
    TVNOAlgorithm& AddAlg(const char* code, const char* text, double itog = 0)
    {
        TVNOAlgorithm a;
        a.Id = int(Calc.Algorithms.size()) + 1;
        a.Code = QString::fromUtf8(code);
        a.Text = QString::fromUtf8(text);
        a.Itog = itog;
        Calc.Algorithms << a;
        return Calc.Algorithms.last();
    }
    // A detail row of a variable in section 7 keyed by an account code.
    void AddRow(const char* variable, const char* account, double sum)
    {
        TVNODetailRow r;
        r.NumSect = 7;
        // AddVar must have run for this code first, as the result of the lookup is dereferenced at
        // once.
        r.IdVar = Calc.VariableByCode(QString::fromUtf8(variable))->Id;
        r.Codes[0] = QString::fromUtf8(account);
        // The running number also goes into the map key, so a second row of the same variable and
        // account is stored beside the first one.
        r.Dim[0] = int(Calc.Details.size()) + 1;
        r.Sum = MoneyOf(sum);
        std::array<int, 14> key{};
        key[0] = 7;
        key[1] = r.IdVar;
        key[2] = r.Dim[0];
        Calc.Details[key] = r;
    }
    static QString Key(const char* account)
    {
        // One filled bracket and eleven empty ones: Key("2") is [2] followed by eleven [].
        return QLatin1Char('[') + QString::fromUtf8(account) + QLatin1Char(']') + QStringLiteral("[]").repeated(11);
    }
};

TEST_F(VNOAlgorithms, ReferencesBecomeNumberTexts)
{
    EXPECT_EQ(TVNOAlgorithmEvaluator::VariableText(MoneyOf(-5.0)), QStringLiteral("(-5.00)"));
    EXPECT_EQ(TVNOAlgorithmEvaluator::VariableText(MoneyOf(1234.5)), QStringLiteral("1234.50"));
    EXPECT_EQ(TVNOAlgorithmEvaluator::NumberText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(TVNOAlgorithmEvaluator::NumberText(-0.125), QStringLiteral("(-0.125)"));

    AddVar("A", -5);
    AddAlg("B", "1", 2.5);
    // -5 + 2.5 = -2.5: the reference to B brings its stored Itog of 2.5, not the 1 its text would
    // give.
    AddAlg("C", "[A]+<B>");
    // An unknown code counts as 0 in both kinds of reference, which leaves 1.
    AddAlg("MISSING", "[НЕТ]+<НЕТ>+1");
    AddAlg("COND_TRUE", "[A]*2").Condition = QStringLiteral("[A]=(-5)");
    AddAlg("COND_FALSE", "[A]*2").Condition = QStringLiteral("[A]=5");
    AddAlg("COND_TWO", "[A]*2").Condition = QStringLiteral("[A]+7"); // 2 is not "true"
    TVNOAlgorithmEvaluator e(Calc);
    EXPECT_EQ(e.Evaluate(*Calc.AlgorithmByCode(QStringLiteral("C")), QString()), -2.5);
    EXPECT_EQ(e.Evaluate(*Calc.AlgorithmByCode(QStringLiteral("MISSING")), QString()), 1.0);
    EXPECT_EQ(e.Evaluate(*Calc.AlgorithmByCode(QStringLiteral("COND_TRUE")), QString()), -10.0);
    EXPECT_EQ(e.Evaluate(*Calc.AlgorithmByCode(QStringLiteral("COND_FALSE")), QString()), 0.0);
    EXPECT_EQ(e.Evaluate(*Calc.AlgorithmByCode(QStringLiteral("COND_TWO")), QString()), 0.0);
}

TEST_F(VNOAlgorithms, SumsOfDetailRowsBySignAndByLine)
{
    AddVar("D", 0, 7);
    AddRow("D", "1", 10);
    AddRow("D", "2", -4);
    AddRow("D", "3", 6);
    TVNOAlgorithm& pos = AddAlg("POS", "[D]");
    pos.IsSum = true;
    // With IsSum the condition filters the rows: 10 + 6 = 16 here, and -4 alone for NEG.
    pos.Condition = QStringLiteral(">0");
    TVNOAlgorithm& neg = AddAlg("NEG", "[D]");
    neg.IsSum = true;
    neg.Condition = QStringLiteral("<0");
    // Without a condition each row is taken: (10 - 4 + 6) * 2 = 24.
    TVNOAlgorithm& all = AddAlg("ALL", "[D]*2");
    all.IsSum = true;
    TVNOAlgorithm& line = AddAlg("LINE", "[D]+1");
    // This one is no sum, so the key picks a single row: -4 + 1 = -3 for account 2.
    line.IsNonOl = true;
    TVNOAlgorithmEvaluator e(Calc);
    EXPECT_EQ(e.Evaluate(pos, QString()), 16.0);
    EXPECT_EQ(e.Evaluate(neg, QString()), -4.0);
    EXPECT_EQ(e.Evaluate(all, QString()), 24.0);
    EXPECT_EQ(e.Evaluate(line, Key("2")), -3.0);
    // A line stays suppressed while every sectioned reference of a zero-excluding algorithm is 0.
    e.RowSuppressed = true;
    // No row has account 9, so [D] is 0 and the flag stays; account 1 brings 10 and clears it.
    e.Evaluate(line, Key("9"));
    EXPECT_TRUE(e.RowSuppressed);
    e.Evaluate(line, Key("1"));
    EXPECT_FALSE(e.RowSuppressed);
    e.RowSuppressed = true;
    line.IsNonOl = false;
    // Without IsNonOl even a reference worth 0 clears the flag.
    e.Evaluate(line, Key("9"));
    EXPECT_FALSE(e.RowSuppressed);
}

TEST_F(VNOAlgorithms, DataAnalysisHidesLinesWithinTheTolerance)
{
    AddVar("A", 0, 7);
    AddVar("B", 0, 7);
    const std::tuple<const char*, double, double> lines[] = {
        {"1", 105, 100}, {"2", 150, 100}, {"3", 5, 0}, {"4", 89, 100}};
    for (const auto& [key, a, b] : lines) {
        AddRow("A", key, a);
        AddRow("B", key, b);
    }
    TVNOAlgorithm& analysis = AddAlg("AN", "([A]-[B]) / [B]");
    analysis.IsAnaliz = true;
    analysis.NumSect = 7;
    // The tolerance is in percent and the deviation counts by size: (89 - 100) / 100 is -11 %,
    // beyond 10.
    Calc.Journal.Delta = 10;
    TVNOAlgorithmEvaluator e(Calc);
    // The analysis returns 0; its outcome is the Hidden flag of the detail rows.
    EXPECT_EQ(e.Evaluate(analysis, QString()), 0.0);
    std::set<QString> visible;
    for (const auto& [k, row] : Calc.Details)
        if (!row.Hidden)
            visible.insert(row.Codes[0]);
    // 5 % is within 10 %, a zero denominator hides; 50 % and 11 % stay.
    EXPECT_EQ(visible, (std::set<QString>{QStringLiteral("2"), QStringLiteral("4")}));
}

TEST_F(VNOAlgorithms, EndlessReferencesEndWithAMessage)
{
    AddVar("D", 0, 7);
    AddRow("D", "1", 10);
    AddAlg("X", "<Y>+[D]");
    AddAlg("Y", "<X>+1");
    AddAlg("SELF", "<SELF>+1");
    // The closing sign comes before the opening one, so the text holds no well-formed reference.
    AddAlg("BACKWARDS", "1>2<3");
    TVNOAlgorithmEvaluator e(Calc);
    QElapsedTimer timer;
    timer.start();
    for (const char* code : {"X", "SELF", "BACKWARDS"}) {
        // Cleared for each code, so the size below counts the messages of one evaluation.
        Calc.Messages.clear();
        EXPECT_EQ(e.Evaluate(*Calc.AlgorithmByCode(QString::fromUtf8(code)), Key("1")), 0.0) << code;
        ASSERT_EQ(Calc.Messages.size(), 1) << code;
        EXPECT_TRUE(Calc.Messages[0].startsWith(QStringLiteral("Алгоритм ") + QString::fromUtf8(code))) << code;
    }
    // The bound covers the three codes together and catches a recursion that does end, but only
    // after very many steps.
    EXPECT_LT(timer.elapsed(), 1000);
}

}  // namespace
