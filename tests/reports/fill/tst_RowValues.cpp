// Named values set on every row: the book reads what setting each of them afresh would have left,
// whatever is written into it between, and a value set again unchanged leaves the table untouched.

#include "reports/fill/uRowValues.h"

#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Drives TRowValues over a DnF1Book in an environment that SetUp installs before any book is
// built, with a comma as decimal separator. The first test sends the same steps through the row
// values into one book and straight into a second, and compares the texts read from both. The
// second watches the value table's change stamp around a repeated set, and the last counts the
// messages raised by a text that does not fit.
class RowValuesTest : public ::testing::Test
{
protected:
    // Declared before Environment and so destroyed after it: the directory outlives the scope
    // whose paths point into it.
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    void SetUp() override
    {
        TDnF1BookEnvironment e;
        // The lambdas keep their own copy of the path, since this local is gone once SetUp
        // returns.
        const QString forms = Forms.path();
        e.FormsDir = [forms] { return forms + u'/'; };
        e.DecimalSeparator = [] { return QChar(u','); };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
    }
};

// A step: a value set through the row values (Direct false) or straight into the book.
struct TStep
{
    QString Name;
    cds::Value Value;
    bool Direct = false;
};

TEST_F(RowValuesTest, TheBookReadsWhatSettingEveryValueAfreshWouldLeave)
{
    const QString side = QStringLiteral("Тип_Сальдо"), sum = QStringLiteral("Сальдо");
    const QString longText(2500, u'ж');
    // Several cases pair values that a loose comparison takes for equal: 0.0 == -0.0 holds in C++,
    // and 1, 1.0 and the text "1" differ only in type.
    const std::vector<std::pair<const char*, std::vector<TStep>>> cases = {
        {"the same text twice, then another", {{side, QStringLiteral("Д")}, {side, QStringLiteral("Д")}, {side, QStringLiteral("К")}}},
        {"written straight into the book between", {{side, QStringLiteral("Д")}, {side, QStringLiteral("К"), true}, {side, QStringLiteral("Д")}}},
        {"a running total added in the book between",
         {{sum, cds::Value(2.5)}, {sum, cds::Value(1.0), true}, {sum, cds::Value(2.5)}}},
        {"another spelling of the name between",
         {{sum, cds::Value(2.5)}, {QStringLiteral("САЛЬДО"), cds::Value(7.0)}, {sum, cds::Value(2.5)}}},
        {"a whole number, then the same as a fraction, then a text", {{sum, cds::Value(1)}, {sum, cds::Value(1.0)}, {sum, QStringLiteral("1")}}},
        {"a zero and a negative zero", {{sum, cds::Value(0.0)}, {sum, cds::Value(-0.0)}, {sum, cds::Value(0.0)}}},
        {"an empty text after a null", {{side, cds::Value()}, {side, QString()}, {side, cds::Value()}}},
        {"a long text kept whole", {{side, longText}, {side, longText}, {side, longText + u'ы'}}},
    };
    for (const auto& [what, steps] : cases) {
        SCOPED_TRACE(what);
        DnF1Book kept(nullptr, QString(), nullptr, false, false), reference(nullptr, QString(), nullptr, false, false);
        TRowValues values(kept);
        for (size_t i = 0; i < steps.size(); ++i) {
            const TStep& s = steps[i];
            if (s.Direct) {
                // the book's own adding, as a running total or another part of the routine writes
                kept.SetValue(s.Name, s.Value, QStringLiteral("+"));
                reference.SetValue(s.Name, s.Value, QStringLiteral("+"));
            } else {
                values.Set(s.Name, s.Value);
                reference.SetValue(s.Name, s.Value);
            }
            // Both names are read after each step, also the one the case does not set, so a write
            // under the wrong name shows too.
            for (const QString& name : {side, sum})
                ASSERT_EQ(kept.GetValue(name).toString(), reference.GetValue(name).toString()) << "after step " << i;
        }
    }
}

TEST_F(RowValuesTest, AValueSetAgainUnchangedLeavesTheTableAlone)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    TRowValues values(book);
    const QString name = QStringLiteral("Счет_Дебет");
    values.Set(name, QStringLiteral("51"));
    // Taken after the first set, which has to write. The later change to 52 proves that the stamp
    // does move on a write.
    const auto stamp = book.ValueTable->ChangeStamp();
    values.Set(name, QStringLiteral("51"));
    EXPECT_EQ(book.ValueTable->ChangeStamp(), stamp);
    EXPECT_EQ(book.GetValue(name).toString(), QStringLiteral("51"));
    values.Set(name, QStringLiteral("52"));
    EXPECT_NE(book.ValueTable->ChangeStamp(), stamp);
    EXPECT_EQ(book.GetValue(name).toString(), QStringLiteral("52"));
}

// The repeat may not be skipped as unchanged here, or the count would stop at 1.
TEST_F(RowValuesTest, ATextCutOnEverySetIsReportedOnEverySet)
{
    int messages = 0;
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&messages](const TMessageBoxRequest&) {
        ++messages;
        return int(IDOK);
    });
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    TRowValues values(book);
    const QString tooLong(4000, u'ж');
    values.Set(QStringLiteral("Содержание"), tooLong);
    values.Set(QStringLiteral("Содержание"), tooLong);
    // Put back before the function returns, because the counting presenter holds a reference to
    // the local counter.
    SetMessageBoxPresenter(previous);
    EXPECT_EQ(messages, 2);
}

} // namespace
