// The analyses of one account on both storages: group sections on account, currency, analytic value
// and correspondent account changes, and the analysis by dates; the program's own templates read
// back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

using namespace tReports;

namespace {

// A row of the analysis: account, currency, analytic code (and its sort code), kind, correspondent
// account id and code, its analytic code, debit and credit, in currency.
TFields Move(int currency, const char* analytic, const char* sortCode, int type, int cor, const char* corCode,
             const char* corAnalytic, double dt, double ct = 0, double curDt = 0)
{
    // The account is fixed to 20, so sections can change only on currency, analytic value or
    // correspondent. The correspondent's analytic code also serves as its own sort code, while the
    // row's analytic takes a separate one, which lets two rows show the same text and still sort
    // apart. Credit in currency is not set, so the last column is expected as 0.00.
    return {{QStringLiteral("_IDACC_"), cds::Value(int(Acc20))},
            {QStringLiteral("_CODEACC_"), cds::Value(QStringLiteral("20"))},
            {QStringLiteral("_IDCUR_"), cds::Value(currency)},
            {QStringLiteral("_CODEANL_"), cds::Value(QString::fromUtf8(analytic))},
            {QStringLiteral("_CODEANL1_"), cds::Value(QString::fromUtf8(sortCode))},
            {QStringLiteral("_TYPE_"), cds::Value(type)},
            {QStringLiteral("_IDACCK_"), cds::Value(cor)},
            {QStringLiteral("_CODEACCK_"), cds::Value(QString::fromUtf8(corCode))},
            {QStringLiteral("_CODEANLK_"), cds::Value(QString::fromUtf8(corAnalytic))},
            {QStringLiteral("_CODEANL1K_"), cds::Value(QString::fromUtf8(corAnalytic))},
            {QStringLiteral("_SUMDT_"), cds::Value(dt)},
            {QStringLiteral("_SUMCT_"), cds::Value(ct)},
            {QStringLiteral("_SUMCURDT_"), cds::Value(curDt)}};
}

// Typed tests take a type while the ledger suite takes a bool, so B wraps the storage flag. The
// base depends on B, which is why its members are reached through this->.
template <typename B>
class AccountAnalyses : public TLedgerSuite<B::value>
{
};
TYPED_TEST_SUITE(AccountAnalyses, LedgerStorages);

}  // namespace

// Feeds the same nine rows to both report keys and compares the whole sheet, so a missing,
// repeated or misplaced section heading shows up as a differing line.
TYPED_TEST(AccountAnalyses, GroupSectionsOpenOnEveryChangeAndTheAccountSectionAsAsked)
{
    const struct
    {
        // Options goes into ReportText1: bracketed marks for the plain analysis, the filter's text
        // for the one with analytics.
        QString Key, Code, Options;
        QStringList Head;
        bool AccountSection;
    } cases[] = {
        {QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("АНАЛИЗ_СЧЕТА"), QStringLiteral("[1][3]"),
         {QStringLiteral("Анализ счета 20 за I Квартал 2024 г.")}, true},
        {QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("АНАЛИЗ_СЧЕТА"), QStringLiteral("[4]"),
         {QStringLiteral("Анализ счета 20 за I Квартал 2024 г.")}, true},
        {QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("АНАЛИЗ_СЧЕТА"), QStringLiteral("[2][3]"),
         {QStringLiteral("Анализ счета 20 за I Квартал 2024 г.")}, false},
        // with analytics the account section is always there and the filter is printed
        {QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"), QStringLiteral("АНАЛИЗ_СЧЕТА_АН"), QStringLiteral("Участок: У1"),
         {QStringLiteral("Анализ счета по аналитике 20 за I Квартал 2024 г."), QStringLiteral("Участок: У1")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Key + QLatin1Char(' ') + c.Options).toStdString());
        // The four cases share one SetUp and one database, so the tables have to be emptied
        // between them.
        this->Db->Clear();
        auto report = this->Report(c.Key, c.Code);
        report->ReportText1 = c.Options;
        report->ReportText2 = QStringLiteral("20");
        // The rows go in roughly backwards, yet are expected by currency, sort code, kind and
        // correspondent analytic. Kind 1 prints as the opening balance (100), 2 as a
        // correspondent's turnover, 3 as the total turnover (50) and 4 as the closing balance
        // (150). Sort codes "a" and "b" both show as У1, so the block of 7 comes before the one of
        // 8.
        AddRows(*report, {
            Move(2, "У1", "b", 1, 0, "", "", 8, 0, 8),
            Move(2, "У1", "a", 4, 0, "", "", 7, 0, 7),
            Move(2, "У1", "a", 1, 0, "", "", 7, 0, 7),
            Move(0, "", "", 4, 0, "", "", 150),
            Move(0, "", "", 3, 0, "", "", 50),
            Move(0, "", "", 2, Acc2001, "20.01", "Б2", 20),
            Move(0, "", "", 2, Acc2001, "20.01", "Б1", 30),
            Move(0, "", "", 2, 0, "", "", 0, 5),   // no correspondent: nothing
            Move(0, "", "", 1, 0, "", "", 100),
        });
        // A fatal assertion leaves the whole test, so the remaining cases are not run after a
        // failure here.
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        // Both report keys must end up in the same fill routine.
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillAccountAnalysis"));
        QStringList expected = c.Head;
        expected << QStringLiteral("Кор. счет|Дебет|Кредит|Дебет (вал.)|Кредит (вал.)");
        if (c.AccountSection)
            expected << QStringLiteral("Счет 20");
        // The account heading is not repeated when the currency changes from 0 to 2; only the
        // currency and analytic headings follow. Currency 0 gets no currency heading at all.
        expected << QStringLiteral("Сальдо на начало|100.00|0.00|0.00|0.00")
                 << QStringLiteral(" 20.01|30.00|0.00|0.00|0.00")
                 << QStringLiteral("    Б1|30.00|0.00|0.00|0.00")
                 << QStringLiteral("    Б2|20.00|0.00|0.00|0.00")
                 << QStringLiteral("Оборот|50.00|0.00|0.00|0.00")
                 << QStringLiteral("Сальдо на конец|150.00|0.00|0.00|0.00")
                 // after a closing balance the same currency and analytic value open again
                 << QStringLiteral("В валюте") << QStringLiteral("  У1")
                 << QStringLiteral("Сальдо на начало|7.00|0.00|7.00|0.00")
                 << QStringLiteral("Сальдо на конец|7.00|0.00|7.00|0.00")
                 << QStringLiteral("В валюте") << QStringLiteral("  У1")
                 << QStringLiteral("Сальдо на начало|8.00|0.00|8.00|0.00");
        EXPECT_EQ(BookRows(*report->Book, 5), expected);
        // The same list must survive the trip through an .xls file.
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 5), expected);
        // Progress counts rows read, not rows printed: the credit of 5 without a correspondent is
        // among the nine.
        EXPECT_EQ(report->ProgressCount, 9);
    }
}

TYPED_TEST(AccountAnalyses, TheAnalysisByDatesPrintsItsFourKindsOfRows)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ"), QStringLiteral("АНАЛИЗ_ПО_ДАТАМ"));
    report->DataSet2->Edit();
    // The parameter record names the account by id, while the rows below carry only its code.
    report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc51)));
    report->DataSet2->Post();
    auto row = [](QDate date, int type, const char* code, double dt, double ct) {
        return TFields{{QStringLiteral("_DATE_"), cds::Value(date)},
                       {QStringLiteral("_TYPE_"), cds::Value(type)},
                       {QStringLiteral("_CODE_"), cds::Value(QString::fromUtf8(code))},
                       {QStringLiteral("_SUMDT_"), cds::Value(dt)},
                       {QStringLiteral("_SUMCT_"), cds::Value(ct)}};
    };
    // Three rows share 31 March, so their order rests on the kind: 2, 3, then 5. The amounts
    // deliberately do not add up (opening 30 and movement 40, but turnover 70 and closing 40),
    // which shows that each line prints its own row's figures.
    AddRows(*report, {row(QDate(2024, 3, 31), 5, "51.01", 1, 1), row(QDate(2024, 3, 31), 3, "51", 40, 10),
                      row(QDate(2024, 3, 31), 2, "51", 70, 10), row(QDate(2024, 2, 5), 1, "51", 40, 0),
                      row(QDate(2024, 1, 1), 0, "51", 30, 0)});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    const QStringList expected = {QStringLiteral("Анализ счета 51 по датам за I Квартал 2024 г."),
                                  QString(),
                                  QStringLiteral("Дата|Счет|Дебет|Кредит"),
                                  QStringLiteral("Сальдо на начало|51|30.00|0.00"),
                                  QStringLiteral("05.02.2024|51|40.00|0.00"),
                                  QStringLiteral("Оборот|51|70.00|10.00"),
                                  QStringLiteral("Сальдо на конец|51|40.00|10.00")};
    EXPECT_EQ(BookRows(*report->Book, 4), expected);
    // a row of another kind prints nothing but still sets the account
    EXPECT_EQ(report->Book->GetValue(QStringLiteral("Счет")).toString(), QStringLiteral("51.01"));
    EXPECT_TRUE(this->Db->Host->StatusTexts.contains(QStringLiteral("Формирование отчёта - 100%")));
}
