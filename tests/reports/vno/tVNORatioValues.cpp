// The pieces of a control ratio's formula: sums written as operands without binary noise, a cell
// value in a row-group expression as a number or as a quoted text (never as code), side 2 joined
// with its third operand, and the selection of rows by form, source, rows and filter.

#include "reports/vno/uVNORatioCheck.h"
#include "reports/vno/uVNORatioValues.h"

#include <gtest/gtest.h>

TEST(VNORatioValues, SumsAsOperands)
{
    const struct {
        qint64 Sum;
        const char* Text;
    } cases[] = {{100000, "10"}, {25000, "2.5"}, {-32500, "(-3.25)"}, {0, "0"}, {1, "0.0001"},
                 {TVNORatioValues::Fixed(0.1) + TVNORatioValues::Fixed(0.2), "0.3"}};
    for (const auto& c : cases)
        EXPECT_EQ(TVNORatioValues::SumText(c.Sum), QString::fromUtf8(c.Text)) << c.Sum;
}

TEST(VNORatioValues, OperandsOfRowGroupsAndTheThirdOperand)
{
    EXPECT_EQ(TVNORatioCheck::ExpressionOperand(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(TVNORatioCheck::ExpressionOperand(QStringLiteral("-5.5")), QStringLiteral("(-5.5)"));
    // Texts are literals, whatever they look like.
    EXPECT_EQ(TVNORatioCheck::ExpressionOperand(QStringLiteral("1+1")), QStringLiteral("\"1+1\""));
    EXPECT_EQ(TVNORatioCheck::ExpressionOperand(QStringLiteral("А\"Б")), QStringLiteral("\"А\"\"Б\""));
    EXPECT_EQ(TVNORatioCheck::JoinThirdOperand(QStringLiteral("10-2.5"), QStringLiteral("-"), QStringLiteral("3")),
              QStringLiteral("(10-2.5)-(3)"));
    // An operand that could not be computed leaves the side empty.
    EXPECT_EQ(TVNORatioCheck::JoinThirdOperand(QString(), QStringLiteral("+"), QStringLiteral("3")), QString());
    EXPECT_EQ(TVNORatioCheck::JoinThirdOperand(QStringLiteral("1"), QStringLiteral("+"), QString()), QString());
}

TEST(VNORatioValues, RowsSelectedByFormSourceRowsAndFilter)
{
    TVNORatioValues values;
    values.KeepColumns({QStringLiteral("IDKOSGU_")});
    // Without a data set the further columns are the ones kept only when rows bring them; here the
    // rows are added by hand with no further columns.
    values.AddRow({QStringLiteral("Стр010"), 5, 1, 10, QStringLiteral("БТ"), TVNORatioValues::Fixed(1.1)});
    values.AddRow({QStringLiteral("Стр010"), 5, 2, 11, QStringLiteral("ВБ"), TVNORatioValues::Fixed(2.2)});
    values.AddRow({QStringLiteral("Стр010"), 7, 1, 10, QStringLiteral("БТ"), TVNORatioValues::Fixed(4)});
    values.AddRow({QStringLiteral("Стр020"), 5, 1, 10, QStringLiteral("БТ"), TVNORatioValues::Fixed(8)});
    TVNORatioValues::TSelection all;
    EXPECT_EQ(values.Sum(QStringLiteral("Стр010"), all), TVNORatioValues::Fixed(7.3));
    TVNORatioValues::TSelection form5;
    form5.Form = 5;
    EXPECT_EQ(values.Sum(QStringLiteral("Стр010"), form5), TVNORatioValues::Fixed(3.3));
    form5.IFin = QStringLiteral("ВБ");
    EXPECT_EQ(values.Sum(QStringLiteral("Стр010"), form5), TVNORatioValues::Fixed(2.2));
    TVNORatioValues::TSelection rows;
    rows.NumRows = QSet<int>{10};
    EXPECT_EQ(values.Sum(QStringLiteral("Стр010"), rows), TVNORatioValues::Fixed(5.1));
    TVNORatioValues::TSelection documents;
    documents.Connects = QSet<int>{2};
    EXPECT_EQ(values.Sum(QStringLiteral("Стр010"), documents), TVNORatioValues::Fixed(2.2));
    EXPECT_EQ(values.Sum(QStringLiteral("Стр999"), all), 0);
    EXPECT_EQ(values.RowsOfForm(5), (std::vector<int>{0, 3, 1}));
    // A filter naming a column the rows do not have is refused with the parser's message.
    cds::Condition filter = cds::Condition::Parse(QStringLiteral("NOCOLUMN_ = 1"));
    QString error;
    EXPECT_FALSE(values.Bind(filter, error));
    EXPECT_FALSE(error.isEmpty());
}
