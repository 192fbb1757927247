// The payment analysis on both storages with the program's template: the groupings the user ticks
// (employee and counterparty groups only under a finer grouping, counterparty totals only without the
// employee), the detail section of each grouping, the kinds of activity and the sector in the heading,
// totals equal to the sums of the rows, and a break. Read back from the book and by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uPaymentAnalysis.h"

using namespace tReports;

namespace {

// The literals hold UTF-8 Cyrillic, so they are decoded explicitly before being stored.
cds::Value PayText(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

template <typename B>
class PaymentAnalysis : public TLedgerSuite<B::value>
{
protected:
    // Prepares a report with the given flags set to "1"; flags not named are not written. The real
    // fill routine is registered first, so a report made here starts from it whatever a test
    // registered before. A sector of 0 means that none is chosen.
    std::unique_ptr<TDNReport> Analysis(const std::vector<const char*>& ticked, int sector = 0)
    {
        RegisterPaymentAnalysis();
        auto report = this->Report(QStringLiteral("ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ"), QStringLiteral("АНАЛИЗ_ОПЛАТЫ"));
        report->DataSet2->Edit();
        for (const char* flag : ticked)
            report->DataSet2->SetFieldValue(QString::fromLatin1(flag), PayText("1"));
        report->DataSet2->SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(sector));
        report->DataSet2->Post();
        // The four amounts derive from one base, so a balance line stays consistent: opening 10,
        // debit 1, credit 2, closing 10 + 1 - 2 = 9 for base 1. Sums of rows can then be written
        // as PaySums of the summed bases.
        const auto row = [](int employee, const char* name, int counterparty, const char* code, const char* contract, double base) {
            return TFields{{QStringLiteral("_IDLK_"), cds::Value(employee)},   {QStringLiteral("_LKFIO_"), PayText(name)},
                           {QStringLiteral("_IDKAG_"), cds::Value(counterparty)}, {QStringLiteral("_KAGCODE_"), PayText(code)},
                           {QStringLiteral("_DESCR_"), PayText(contract)},          {QStringLiteral("_BSALDO_"), cds::Value(10 * base)},
                           {QStringLiteral("_DOBOROT_"), cds::Value(base)},   {QStringLiteral("_KOBOROT_"), cds::Value(2 * base)},
                           {QStringLiteral("_ESALDO_"), cds::Value(9 * base)}};
        };
        // written out of order: the routine sorts by employee's name and counterparty's code
        AddRows(*report, {row(2, "Борисов", 10, "К-1", "Договор 3", 3), row(1, "Андреев", 11, "К-2", "Договор 2", 2),
                          row(1, "Андреев", 10, "К-1", "Договор 1", 1)});
        return report;
    }
};
TYPED_TEST_SUITE(PaymentAnalysis, LedgerStorages);

// Expected text of the four amount cells for a base. For the grand total the bases 1, 2 and 3 add
// up to 6, giving 60.00|6.00|12.00|54.00.
QString PaySums(double base)
{
    return QStringLiteral("%1|%2|%3|%4").arg(QString::number(10 * base, 'f', 2), QString::number(base, 'f', 2),
                                             QString::number(2 * base, 'f', 2), QString::number(9 * base, 'f', 2));
}

}  // namespace

TYPED_TEST(PaymentAnalysis, EachGroupingPrintsItsGroupsDetailAndTotals)
{
    const QString total = QStringLiteral("Всего||") + PaySums(6);
    // A ticked level becomes a group heading when a finer one is ticked too; otherwise its name
    // moves into the first cell of the detail line. Without the employee the rows keep their order
    // by employee, so counterparty К-1 opens twice, once for contract 1 and again for contract 3,
    // each time with its own total. With nothing ticked just the grand total is left.
    const struct
    {
        std::vector<const char*> Ticked;
        QStringList Body;   // after the heading and the column header
    } cases[] = {
        {{"_ISLK_", "_ISKAG_", "_ISDOG_", "_ISNOM_"},
         {QStringLiteral("Сотрудник: Андреев"), QStringLiteral("Контрагент: К-1"), QStringLiteral("|Договор 1|") + PaySums(1),
          QStringLiteral("Контрагент: К-2"), QStringLiteral("|Договор 2|") + PaySums(2),
          QStringLiteral("Итого по сотруднику|Андреев|") + PaySums(3), QStringLiteral("Сотрудник: Борисов"),
          QStringLiteral("Контрагент: К-1"), QStringLiteral("|Договор 3|") + PaySums(3),
          QStringLiteral("Итого по сотруднику|Борисов|") + PaySums(3), total}},
        {{"_ISKAG_", "_ISDOG_"},
         {QStringLiteral("Контрагент: К-1"), QStringLiteral("|Договор 1|") + PaySums(1), QStringLiteral("Итого по контрагенту|К-1|") + PaySums(1),
          QStringLiteral("Контрагент: К-2"), QStringLiteral("|Договор 2|") + PaySums(2), QStringLiteral("Итого по контрагенту|К-2|") + PaySums(2),
          QStringLiteral("Контрагент: К-1"), QStringLiteral("|Договор 3|") + PaySums(3), QStringLiteral("Итого по контрагенту|К-1|") + PaySums(3),
          total}},
        {{"_ISLK_", "_ISKAG_"},
         {QStringLiteral("Сотрудник: Андреев"), QStringLiteral("К-1|Договор 1|") + PaySums(1), QStringLiteral("К-2|Договор 2|") + PaySums(2),
          QStringLiteral("Итого по сотруднику|Андреев|") + PaySums(3), QStringLiteral("Сотрудник: Борисов"),
          QStringLiteral("К-1|Договор 3|") + PaySums(3), QStringLiteral("Итого по сотруднику|Борисов|") + PaySums(3), total}},
        {{"_ISLK_"},
         {QStringLiteral("Андреев|Договор 1|") + PaySums(1), QStringLiteral("Андреев|Договор 2|") + PaySums(2),
          QStringLiteral("Борисов|Договор 3|") + PaySums(3), total}},
        {{}, {total}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ticked.size());
        this->Db->Clear();
        auto report = this->Analysis(c.Ticked);
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillPaymentAnalysis"));
        const QStringList rows = BookRows(*report->Book, 6);
        ASSERT_GE(rows.size(), 4);
        EXPECT_EQ(rows[2], QStringLiteral("Виды деятельности:"));
        // Comparing with a string_view compares the characters. With a plain literal, find would
        // compare pointers, and equal texts could be missed.
        const bool byItem = std::find(c.Ticked.begin(), c.Ticked.end(), std::string_view("_ISNOM_")) != c.Ticked.end();
        EXPECT_EQ(rows[3].section(QLatin1Char('|'), 1, 1), byItem ? QStringLiteral("Договор / номенклатура") : QStringLiteral("Наименование"));
        // Rows 0 to 3 are the heading and the column header, checked separately above, so the body
        // starts at 4. No sector is chosen in these cases; a sector line would move everything
        // down by one.
        EXPECT_EQ(rows.mid(4), c.Body);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 6).mid(4), c.Body);
    }
}

TYPED_TEST(PaymentAnalysis, TheHeadingNamesTheKindsOfActivityAndTheSector)
{
    // AddRow returns the new row's id, which the report receives as its sector and must turn back
    // into the description.
    const int sector = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), {{QStringLiteral("_DESCR_"), PayText("Сектор продаж")}});
    auto report = this->Analysis({"_ISPROD_", "_ISITS_", "_ISDC_"}, sector);
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 6);
    // The names of the ticked kinds are joined with commas. value() gives an empty string for a
    // row that does not exist, so a short book fails the comparison without an index out of range.
    EXPECT_EQ(rows.value(2), QStringLiteral("Виды деятельности:|Продажа, ИТС, Доп. часы"));
    EXPECT_EQ(rows.value(3), QStringLiteral("Сектор:|Сектор продаж"));
    // a sector missing from the book: no line
    this->Db->Clear();
    // The storage has just been emptied and the id is shifted by 50, so the lookup finds no row;
    // the report must still be built, without messages.
    auto missing = this->Analysis({}, sector + 50);
    ASSERT_TRUE(missing->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_FALSE(BookRows(*missing->Book, 6).join(QLatin1Char('\n')).contains(QStringLiteral("Сектор:")));
}

TYPED_TEST(PaymentAnalysis, ABreakLeavesOutTheTotals)
{
    auto report = this->Analysis({"_ISLK_", "_ISKAG_"});
    QStringList seen;
    // The break is set before the routine starts, so it stands from the first row on. The rows are
    // copied inside the wrapper, right after the routine returns.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillPaymentAnalysis"), [&](TDNReport& r) {
        r.Broken = true;
        FillPaymentAnalysis(r);
        seen = BookRows(*r.Book, 6);
    });
    report->BuildReport(false);
    // Restores the real routine, since the wrapper holds a reference to a local variable of this
    // test.
    RegisterPaymentAnalysis();
    ASSERT_FALSE(seen.isEmpty());
    // The column header is the last row left, so neither detail lines, employee totals nor the
    // grand total were written after the break.
    EXPECT_TRUE(seen.last().startsWith(QStringLiteral("Код|")));
}
