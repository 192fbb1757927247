// The breakdown of an external report row.
#include "shell/mainwindow/uObjectOpeners.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// Rows and variables in memory; the rows "data set" stands on one row at a time.
class TMemorySource : public TBreakdownSource
{
public:
    QHash<QString, QString> Algorithms;   // code (upper case) -> algorithm
    QHash<QString, QString> Variables;    // code (upper case) -> description
    QString Current;
    int Locates = 0;

    QString CurrentRowCode() override { return Current; }
    bool LocateRow(const QString& code) override
    {
        ++Locates;
        if (!Algorithms.contains(code.toUpper()))
            return false;
        Current = code.toUpper();
        return true;
    }
    QString CurrentRowAlgorithm() override { return Algorithms.value(Current); }
    double CurrentRowTotal() override { return 0; }
    bool VariableLine(const QString& code, QString& line) override
    {
        if (!Variables.contains(code.toUpper()))
            return false;
        line = BreakdownLine(Variables.value(code.toUpper()), QStringLiteral("1.5"), QStringLiteral("7"),
                             QStringLiteral("0"));
        return true;
    }
};

QStringList Descriptions(const QStringList& lines)
{
    QStringList d;
    for (const QString& l : lines)
        d << l.section(QChar(1), 0, 0);
    return d;
}

}  // namespace

TEST(Breakdown, VariablesAndOperators)
{
    TMemorySource source;
    source.Variables = {{QStringLiteral("A"), QStringLiteral("Переменная А")},
                        {QStringLiteral("B"), QStringLiteral("Переменная Б")}};
    source.Algorithms = {{QStringLiteral("010"), QStringLiteral("[A]+[b]*2-[C]/[A")}};
    ASSERT_TRUE(source.LocateRow(QStringLiteral("010")));
    QStringList lines;
    ExpandBreakdownAlgorithm(source.CurrentRowAlgorithm(), lines, source);
    EXPECT_EQ(Descriptions(lines), (QStringList{QStringLiteral("Переменная А"), QStringLiteral("+ плюс"),
                                                QStringLiteral("Переменная Б"), QStringLiteral("* умножить"),
                                                QStringLiteral("- минус"), QStringLiteral("/ поделить")}));
    EXPECT_EQ(lines[0], QStringLiteral("Переменная А\x01" "1.5\x01" "7\x01" "0\x01"));
    EXPECT_EQ(lines[1], QStringLiteral("+ плюс\x01\x01\x01\x01"));
}

TEST(Breakdown, RowReferencesAreFollowedAndCannotLoop)
{
    TMemorySource source;
    source.Variables = {{QStringLiteral("A"), QStringLiteral("А")}, {QStringLiteral("B"), QStringLiteral("Б")},
                        {QStringLiteral("C"), QStringLiteral("В")}};
    source.Algorithms = {
        {QStringLiteral("010"), QStringLiteral("<010>[A]+<020>")},   // itself first: nothing
        {QStringLiteral("020"), QStringLiteral("[B]+<030>")},
        {QStringLiteral("030"), QStringLiteral("[C]-<010>-<020>")},   // back to rows being expanded
    };
    ASSERT_TRUE(source.LocateRow(QStringLiteral("010")));
    QStringList lines;
    ExpandBreakdownAlgorithm(source.CurrentRowAlgorithm(), lines, source);
    EXPECT_EQ(Descriptions(lines),
              (QStringList{QStringLiteral("А"), QStringLiteral("+ плюс"), QStringLiteral("Б"), QStringLiteral("+ плюс"),
                           QStringLiteral("В"), QStringLiteral("- минус"), QStringLiteral("- минус")}));
    EXPECT_LT(source.Locates, 10);
}

// The row last expanded is the row the data set stands on: a second reference right after it is
// taken for a reference to the current row and skipped, as the stored algorithms expect.
TEST(Breakdown, ReferenceToTheRowJustExpandedIsSkipped)
{
    TMemorySource source;
    source.Variables = {{QStringLiteral("A"), QStringLiteral("А")}};
    source.Algorithms = {{QStringLiteral("1"), QStringLiteral("<2>+<2>")}, {QStringLiteral("2"), QStringLiteral("[A]")}};
    ASSERT_TRUE(source.LocateRow(QStringLiteral("1")));
    QStringList lines;
    ExpandBreakdownAlgorithm(source.CurrentRowAlgorithm(), lines, source);
    EXPECT_EQ(Descriptions(lines), (QStringList{QStringLiteral("А"), QStringLiteral("+ плюс")}));
}
