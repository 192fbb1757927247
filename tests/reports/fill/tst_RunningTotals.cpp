// Running totals kept by a fill routine: the book's values read exactly as if every amount had been
// added in the book itself, small and large totals, set anew on the way, in either notation.

#include "reports/fill/uRunningTotals.h"

#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Reference.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct TCase
{
    const char* What;
    double Start;
    std::vector<double> Amounts;
};

class RunningTotalsTest : public ::testing::TestWithParam<char>
{
protected:
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    void SetUp() override
    {
        TDnF1BookEnvironment e;
        const QString forms = Forms.path();
        const QChar separator = QChar::fromLatin1(GetParam());
        e.FormsDir = [forms] { return forms + u'/'; };
        e.DecimalSeparator = [separator] { return separator; };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
    }
};

TEST_P(RunningTotalsTest, ValuesReadAsTheBooksOwnAdding)
{
    std::vector<double> thirds(30, 1.0 / 3), tenths(100, 0.1), crossing = {999999999.5, 0.25, 0.25, 0.3333333, 4e9, -1.0 / 7};
    std::vector<double> mixed;
    for (int i = 0; i < 200; ++i)
        mixed.push_back((i % 2 ? -1 : 1) * (double(i % 997) + 0.25) / (i % 3 + 1));
    const TCase cases[] = {
        {"tenths", 0, tenths},
        {"thirds", 0, thirds},
        {"signs and divisions", 12.5, mixed},
        {"a total crossing a billion", 0, crossing},
        {"a large start", 3e9 + 0.123457, {0.1, 0.2, 1.0 / 3}},
        {"a negative large total", -2.5e9, {-0.000001, 1.0 / 9, -1e9}},
        // sums whose six decimals do not read back as themselves when kept once more
        {"a large total kept twice would move", 4470763983.037762, {405.9, 546.45}},
        {"crossing into such a total", 4295960000.0 - 1e9, {1e9, 632.664985, 546.45}},
    };
    const QString name = QStringLiteral("Итог");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        DnF1Book kept(nullptr, QString(), nullptr, false, false), added(nullptr, QString(), nullptr, false, false);
        TRunningTotals totals(kept);
        totals.Set(name, c.Start);
        added.SetValue(name, cds::Value(c.Start));
        for (size_t i = 0; i < c.Amounts.size(); ++i) {
            totals.Add(name, c.Amounts[i]);
            added.SetValue(name, cds::Value(c.Amounts[i]), QStringLiteral("+"));
            if (i % 7 == 0 || i + 1 == c.Amounts.size()) {
                totals.WriteAll();
                ASSERT_EQ(kept.GetValue(name).toString(), added.GetValue(name).toString()) << "after amount " << i;
            }
        }
        // set anew in the middle of a walk: the adding starts again from the new amount
        totals.Add(name, 0.5);
        totals.Set(name, 2.25);
        added.SetValue(name, cds::Value(2.25));
        totals.Add(name, 0.125);
        added.SetValue(name, cds::Value(0.125), QStringLiteral("+"));
        totals.WriteAll();
        EXPECT_EQ(kept.GetValue(name).toString(), added.GetValue(name).toString());
    }
}

TEST_P(RunningTotalsTest, ATotalNotWrittenWaitsAndIsWrittenWhenTheTotalsEnd)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    const QString sep(QChar::fromLatin1(GetParam()));
    {
        TRunningTotals totals(book);
        totals.Set(QStringLiteral("Сумма"), 0);
        totals.Add(QStringLiteral("Сумма"), 1.25);
        totals.Add(QStringLiteral("Сумма"), 1.25);
        EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("0"));
        // a total the routine never set is added in the book as it goes
        totals.Add(QStringLiteral("Другая"), 0.5);
        totals.Add(QStringLiteral("Другая"), 0.25);
        EXPECT_EQ(book.GetValue(QStringLiteral("Другая")).toString(), QStringLiteral("0") + sep + QStringLiteral("75"));
    }
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("2") + sep + QStringLiteral("5"));
}

// A section's totals are written before it is output, also those set after its first output; a
// section that names none of them leaves them waiting.
TEST_P(RunningTotalsTest, ASectionHasTheTotalsItNamesWrittenBeforeItIsOutput)
{
    {
        TF1Book61 layout;
        layout.InitializeControl();
        layout.SetTextRC(1, 1, QStringLiteral("Шапка"));
        layout.SetTextRC(2, 1, QStringLiteral("&СУММА&"));
        layout.SetTextRC(2, 2, QStringLiteral("&Позже&"));
        layout.SetDefinedName(QStringLiteral("Шапка"), F1Ref::NameSheetPrefix(QStringLiteral("Лист1"))
                                                          + F1Ref::RangeText(TF1Range(1, 1, 1, F1::MaxCol)));
        layout.SetDefinedName(QStringLiteral("Строка"), F1Ref::NameSheetPrefix(QStringLiteral("Лист1"))
                                                           + F1Ref::RangeText(TF1Range(2, 1, 2, F1::MaxCol)));
        layout.WriteEx(QDir(Forms.path()).filePath(QStringLiteral("ИТОГИ.vts")), F1::FileVTS);
    }
    DnF1Book book(nullptr, QStringLiteral("ИТОГИ"), nullptr, false, false);
    ASSERT_TRUE(book.Created);
    const QString sep(QChar::fromLatin1(GetParam()));
    TRunningTotals totals(book);
    totals.Set(QStringLiteral("Сумма"), 0);
    totals.Add(QStringLiteral("Сумма"), 1.5);
    totals.OutputSection(QStringLiteral("Строка"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("1") + sep + QStringLiteral("5"));
    // a total set after the section's first output, named in it
    totals.Set(QStringLiteral("Позже"), 0);
    totals.Add(QStringLiteral("Позже"), 0.25);
    totals.Add(QStringLiteral("Сумма"), 1);
    totals.OutputSection(QStringLiteral("Строка"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Позже")).toString(), QStringLiteral("0") + sep + QStringLiteral("25"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("2") + sep + QStringLiteral("5"));
    // the heading names neither
    totals.Add(QStringLiteral("Сумма"), 1);
    totals.Add(QStringLiteral("Позже"), 1);
    totals.OutputSection(QStringLiteral("Шапка"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("2") + sep + QStringLiteral("5"));
    totals.OutputSection(QStringLiteral("Строка"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("3") + sep + QStringLiteral("5"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Позже")).toString(), QStringLiteral("1") + sep + QStringLiteral("25"));
}

INSTANTIATE_TEST_SUITE_P(Separators, RunningTotalsTest, ::testing::Values('.', ','));

} // namespace
