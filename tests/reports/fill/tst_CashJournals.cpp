// The journals of operations of the cash account and of personal accounts on both storages: the
// template reshaped to the correspondent accounts found (at least ten columns, numbered on), the
// debit and credit tables with their totals, currency rows, a break; the program's templates read
// back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

using namespace tReports;

namespace {

// Each test fills a journal from hand-made rows and compares the finished book row by row, read
// directly and again through xlrd. Journal prepares the report: parameters, correspondent lists,
// balances and an empty table. Doc makes the rows, and BuildReport runs the fill routine over
// them. The identifiers in the lists and the column names in the table have to agree, or an
// account has no amounts to show. The break test swaps the registered routine for a wrapper and
// puts the real one back afterwards.
template <typename B>
class CashJournals : public TLedgerSuite<B::value>
{
protected:
    // The report with the table its form builds: one column per correspondent account.
    std::unique_ptr<TDNReport> Journal(const QString& key, const QString& code, int currency)
    {
        auto report = this->Report(key, code);
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc51)));
        report->DataSet2->SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
        report->DataSet2->Post();
        // The identifier after the equals sign ties an account to its column: =2, =4 and =9 go
        // with D2, D4 and D9 of the table below, and =3 in the credit list with C3. Adding an
        // account here means adding its column there and its value in Doc.
        Debit = {QStringLiteral("20.01               =2"), QStringLiteral("10111               =4"),
                 QStringLiteral("60                  =9")};
        Credit = {QStringLiteral("20.01.01            =3")};
        // The report takes the addresses of the lists, which is why they are members of the
        // fixture: as locals of this method they would be gone before BuildReport runs.
        report->ReportList1 = &Debit;
        report->ReportList2 = &Credit;
        // The figures are given, not computed from the rows. They suit the first test, where 1000
        // + 170 debit - 30 credit = 1140; the currency test has no credit amount and still prints
        // 1140.00.
        report->OpeningBalance = 1000;
        report->Turnover = 170;
        report->ClosingBalance = 1140;
        TDnDataSet* t = report->MainDataSet;
        // Fields are defined without the leading underscore and written with it: DOCDATE here is
        // _DOCDATE in Doc.
        cds::FieldDefs defs = {{QStringLiteral("DOCDATE"), cds::FieldType::Date},
                               {QStringLiteral("DOCNUM"), cds::FieldType::String, 12},
                               {QStringLiteral("TYPE"), cds::FieldType::Integer}};
        for (const char* column : {"D2", "D4", "D9", "DITOG", "C3", "CITOG"})
            defs.push_back({QString::fromLatin1(column), cds::FieldType::Float});
        // The order matters: the definitions come first, the report's data set takes its structure
        // from them, and only then is the in-memory table created and ready for rows.
        t->ctClientDataSet1->SetFieldDefs(defs);
        t->LoadStructureFromFieldDefs();
        t->ctClientDataSet1->CreateDataSet();
        return report;
    }
    QStringList Debit, Credit;
};
TYPED_TEST_SUITE(CashJournals, LedgerStorages);

// One operation as a table row. The debit total is the sum of the three accounts, so {100, 0, 50}
// gives 150, while the credit total equals the single credit amount. Type 0 is the main row of an
// operation and type 1 its currency row.
TFields Doc(QDate date, const char* num, int type, std::array<double, 3> debit, double credit)
{
    return {{QStringLiteral("_DOCDATE"), cds::Value(date)},
            {QStringLiteral("_DOCNUM"), cds::Value(QString::fromUtf8(num))},
            {QStringLiteral("_TYPE"), cds::Value(type)},
            {QStringLiteral("_D2"), cds::Value(debit[0])},
            {QStringLiteral("_D4"), cds::Value(debit[1])},
            {QStringLiteral("_D9"), cds::Value(debit[2])},
            {QStringLiteral("_DITOG"), cds::Value(debit[0] + debit[1] + debit[2])},
            {QStringLiteral("_C3"), cds::Value(credit)},
            {QStringLiteral("_CITOG"), cds::Value(credit)}};
}

}  // namespace

// Thirteen columns: the number, the document or date, ten accounts and the total. The credit table
// has the same width and goes on from 14 to 26.
const QString kNumbers = QStringLiteral("1|2|3|4|5|6|7|8|9|10|11|12|13");
const QString kCreditNumbers = QStringLiteral("14|15|16|17|18|19|20|21|22|23|24|25|26");

// Documents 1 and 3 have debit amounts and document 2 only a credit one. Each table numbers its
// own rows, so document 3 is number 2 in the debit table and document 2 is number 1 in the credit
// table.
TYPED_TEST(CashJournals, TheTemplateIsWidenedToTheAccountsAndBothTablesAreFilled)
{
    // With currency 0 the expected currency line has its fixed words only, with no name or code
    // between them.
    auto report = this->Journal(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"), QStringLiteral("ЖУРНАЛ_КАССА"), 0);
    AddRows(*report, {Doc(QDate(2024, 1, 10), "1", 0, {100, 0, 50}, 0),
                      // a payment: only in the credit table
                      Doc(QDate(2024, 1, 11), "2", 0, {0, 0, 0}, 30),
                      Doc(QDate(2024, 1, 12), "3", 0, {0, 20, 0}, 0)});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillCashOperationsJournal"));
    // Three debit accounts: ten account columns numbered 3 to 12, the total 13; the credit table
    // numbers on from 14.
    const QStringList expected = {
        QStringLiteral("Журнал операций по счету «Касса»"), QStringLiteral("за I Квартал 2024 г."),
        QStringLiteral("Счет 51 Расчетный счет"), QString(), QStringLiteral("Валюта:   (код  по ОКВ)"),
        QStringLiteral("Остаток на начало периода|||1000.00"),
        QStringLiteral("№ п/п|Документ|С кредита счетов||||||||||Итого по дебету"), QStringLiteral("||в дебет счета 51"),
        QStringLiteral("||20.01|10111|60"), QString(), kNumbers,
        QStringLiteral("1|10.01.2024 № 1|100.00|0.00|50.00||||||||150.00"),
        QStringLiteral("2|12.01.2024 № 3|0.00|20.00|0.00||||||||20.00"),
        QStringLiteral("|Итого по дебету|100.00|20.00|50.00||||||||170.00"),
        QStringLiteral("Оборот по дебету|||170.00"), QStringLiteral("Остаток на конец периода|||1140.00"),
        QStringLiteral("№ п/п|Документ|В дебет счетов||||||||||Итого по кредиту"), QStringLiteral("||с кредита счета 51"),
        QStringLiteral("||20.01.01"), QString(), kCreditNumbers,
        QStringLiteral("1|11.01.2024 № 2|30.00||||||||||30.00"),
        QStringLiteral("|Итого по кредиту|30.00||||||||||30.00"),
        QStringLiteral("Исполнитель|Бухгалтер|____________|Иванов")};
    // Empty cells at the end of a row are left out, those before a total are kept: three debit
    // amounts are followed by seven empty account columns and then 150.00, one credit amount by
    // nine.
    EXPECT_EQ(BookRows(*report->Book, 26), expected);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 26), expected);
}

TYPED_TEST(CashJournals, ACurrencyJournalHasItsCurrencyRowsAndTotals)
{
    const int dollar = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"),
                                        {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("USD"))},
                                         {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Доллар США"))},
                                         {QStringLiteral("_CODEOKEI_"), cds::Value(QStringLiteral("840"))}});
    // The general currency gets an identifier other than the dollar's, so the journal's currency
    // differs from it and the currency rows are expected.
    this->Shell.General[QStringLiteral("_IDCUR_")] = QString::number(dollar + 100);
    auto report = this->Journal(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ"), QStringLiteral("ЖУРНАЛ_ЛС"), dollar);
    // The currency balances are separate from the rouble ones set in Journal: 10 + 2 = 12, printed
    // in the column before 1000.00, 170.00 and 1140.00.
    report->OpeningBalanceCur = 10;
    report->TurnoverCur = 2;
    report->ClosingBalanceCur = 12;
    // The first two rows are one operation, alike in date and number but not in type. Their totals
    // are kept apart: 150 + 20 = 170 in roubles and 10 + 5 = 15 in currency.
    AddRows(*report, {Doc(QDate(2024, 1, 10), "1", 0, {100, 0, 50}, 0), Doc(QDate(2024, 1, 10), "1", 1, {10, 0, 5}, 0),
                      Doc(QDate(2024, 1, 12), "3", 0, {0, 20, 0}, 0)});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    this->Shell.General.clear();
    const QStringList expected = {
        QStringLiteral("Журнал операций по лицевым счетам"), QStringLiteral("за I Квартал 2024 г."),
        QStringLiteral("Счет 51 Расчетный счет"), QString(), QString(),
        QStringLiteral("Валюта: Доллар США USD (код 840 по ОКВ)"), QStringLiteral("Остаток на начало периода|||1000.00"),
        QStringLiteral("№ п/п|Дата|С кредита счетов||||||||||Итого по дебету"), QStringLiteral("||в дебет счета 51"),
        QStringLiteral("||20.01|10111|60"), QString(), kNumbers,
        QStringLiteral("1|10.01.2024|100.00|0.00|50.00||||||||150.00"),
        // the currency row of the same operation; the number moved on only after the first row
        QStringLiteral("|в валюте|10.00|0.00|5.00||||||||15.00"),
        QStringLiteral("2|12.01.2024|0.00|20.00|0.00||||||||20.00"),
        QStringLiteral("|Итого по дебету|100.00|20.00|50.00||||||||170.00"),
        QStringLiteral("|в валюте|10.00|0.00|5.00||||||||15.00"),
        QStringLiteral("Оборот по дебету||2.00|170.00"), QStringLiteral("Остаток на начало периода||10.00|1000.00"),
        QStringLiteral("Остаток на конец периода||12.00|1140.00"),
        QStringLiteral("№ п/п|Дата|В дебет счетов||||||||||Итого по кредиту"), QStringLiteral("||с кредита счета 51"),
        QStringLiteral("||20.01.01"), QString(), kCreditNumbers,
        // no credit amount: the plain total, also in a currency journal
        QStringLiteral("|Итого по кредиту"), QStringLiteral("Исполнитель|Бухгалтер|____________|Иванов")};
    EXPECT_EQ(BookRows(*report->Book, 26), expected);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 26), expected);
}

TYPED_TEST(CashJournals, ABreakInTheDebitWalkOutputsNothingMore)
{
    auto report = this->Journal(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"), QStringLiteral("ЖУРНАЛ_КАССА"), 0);
    // The row has both a debit and a credit amount, so without the break both tables would have
    // something to print.
    AddRows(*report, {Doc(QDate(2024, 1, 10), "1", 0, {100, 0, 50}, 30)});
    QStringList seen;
    // The wrapper takes the routine's registered name, sets the break before the real routine
    // starts and reads the book while still inside the call, so the check does not depend on what
    // BuildReport does with a broken report.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCashOperationsJournal"), [&](TDNReport& r) {
        r.Broken = true;
        FillCashOperationsJournal(r);
        seen = BookRows(*r.Book, 26);
    });
    report->BuildReport(false);
    // Puts the real routine back. The wrapper refers to the local list, so it must not stay
    // registered after this test.
    RegisterCashJournals();
    // An empty list would mean that the wrapper never ran, and last() must not be called on it.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), kNumbers);
}

// A line without an equals sign is dropped, so three lines give two pairs. Spaces go from inside
// the code as well as around it: "90 01" becomes 9001.
TEST(CashJournalLists, CorrespondentLinesAreCodeAndIdentifier)
{
    const auto lines = CorrespondentLines({QStringLiteral("20.01               =2"), QStringLiteral("без знака"),
                                           QStringLiteral("90 01 = 15")});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<QString, QString>{QStringLiteral("20.01"), QStringLiteral("2")}));
    EXPECT_EQ(lines[1], (std::pair<QString, QString>{QStringLiteral("9001"), QStringLiteral("15")}));
}
