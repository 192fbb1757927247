// The balance transfer journal for the new chart: two entry lines per 2009 balance, sides by the
// balance's sign, the counter account by the source of finance; rows of other years, types or a zero
// balance left out; an account without an operation-code setting stops the journal.

#include "tJournalsFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uRefValues.h"
#include "windows/journals/uNewChartOpeningEntries.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDir>

using namespace tJournals;

namespace {

class BalanceTransfer : public JournalsSuite
{
protected:
    int Register(int account, double saldo, const QDate& period, const QString& type)
    {
        // Each row its own analytic key: the register holds one row per key, period, type and currency.
        static int rows = 0;
        return Host().AddRow(QStringLiteral("РЕГИСТР.БУХИТОГИ"),
                             {{QStringLiteral("IDACC_"), account}, {QStringLiteral("IDURL_"), D.L2},
                              {QStringLiteral("MDXKEY_"), QStringLiteral("_%1_r%2_").arg(account).arg(++rows)},
                              {QStringLiteral("PERIOD_"), period}, {QStringLiteral("TYPE_"), type},
                              {QStringLiteral("SALDOB_"), saldo}});
    }
    QStringList Rows(DnF1Book* book)
    {
        const QString path = QDir(Forms->path()).filePath(QStringLiteral("перенос.xls"));
        uXlsBinding::WriteBookFile(*book, path, F1::FileExcel97);
        return XlrdRows(path, 10);
    }
};

}  // namespace

TEST_F(BalanceTransfer, TwoLinesPerBalanceWithTheSidesOfItsSign)
{
    TBookkeepingTotals totals(nullptr, true, false);
    ASSERT_TRUE(totals.Loaded);
    ASSERT_TRUE(totals.MainDataSet->Open());
    Host().AddRow(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"),
                  {{QStringLiteral("IDACCDT_"), D.A10}, {QStringLiteral("ACCSR_"), QStringLiteral("10501")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    Host().AddRow(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"),
                  {{QStringLiteral("IDACCDT_"), D.A50}, {QStringLiteral("ACCSR_"), QStringLiteral("20134")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    // An account with a new code but without its operation-code setting: nothing at all.
    const int debit = Register(D.A10, 500, QDate(2009, 1, 1), QStringLiteral("С"));
    totals.MainDataSet->Refresh();
    {
        TScriptedMessageBoxes none;
        EXPECT_FALSE(FillNewChartOpeningEntries(&totals));
    }
    const int k1 = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QStringLiteral("211")},
                                                                      {QStringLiteral("DEL_"), QStringLiteral("0")}});
    const int k2 = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QStringLiteral("212")},
                                                                      {QStringLiteral("DEL_"), QStringLiteral("0")}});
    for (int account : {D.A10, D.A50})
        Host().AddRow(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"),
                      {{QStringLiteral("CODE_"), QString::number(account)}, {QStringLiteral("IDACC_"), account},
                       {QStringLiteral("IDDTKOSGU_"), k1}, {QStringLiteral("IDCTKOSGU_"), k2}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    Register(D.A50, -300, QDate(2009, 1, 1), QStringLiteral("С"));
    // Left out: another year, another type, a zero balance.
    Register(D.A50, 70, QDate(2010, 1, 1), QStringLiteral("С"));
    Register(D.A50, 80, QDate(2009, 1, 1), QStringLiteral("К"));
    Register(D.A10, 0, QDate(2009, 1, 1), QStringLiteral("С"));
    totals.MainDataSet->Refresh();
    DnF1Book* book = FillNewChartOpeningEntries(&totals);
    ASSERT_TRUE(book);
    const QStringList rows = Rows(book);
    DnF1Book::Cleanup(book);
    delete book;
    QStringList lines;
    for (const QString& r : rows)
        if (r.section(QLatin1Char('|'), 0, 0).endsWith(QStringLiteral(".00")))
            lines << r;
    // Neither account has a source of finance "БТ": the counter account of the others.
    const QString counter = QStringLiteral("00000000000000000.2.40103.000");
    ASSERT_EQ(lines.size(), 4) << rows.join(QLatin1Char('\n')).toStdString();
    // Each balance gives its two lines one after the other, numbered on.
    QStringList pairs;
    for (int i = 0; i < 4; i += 2) {
        EXPECT_EQ(lines[i].section(QLatin1Char('|'), 0, 0), QStringLiteral("%1.00").arg(i + 1));
        EXPECT_EQ(lines[i + 1].section(QLatin1Char('|'), 0, 0), QStringLiteral("%1.00").arg(i + 2));
        pairs << lines[i].section(QLatin1Char('|'), 1) + QStringLiteral(" / ") + lines[i + 1].section(QLatin1Char('|'), 1);
    }
    pairs.sort();
    QStringList expected = {
        // 10.01 debit 500: the composed number on the credit side, then the working number on the debit side.
        QStringLiteral("%1||||.10501.211||||500.00 / 10.01||||%1||||500.00").arg(counter),
        // 50.01 credit 300: the amount positive, the sides exchanged, the other default code.
        QStringLiteral(".20134.212||||%1||||300.00 / %1||||50.01||||300.00").arg(counter)};
    expected.sort();
    EXPECT_EQ(pairs, expected);
    Q_UNUSED(debit);
}
