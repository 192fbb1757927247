// The account of settlement funds and the account card on both storages: the section of every row,
// the running balances by currency and account kind, the entry texts with their analytics; the
// program's own templates read back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

using namespace tReports;

namespace {

// The type parameter only carries a storage constant in B::value, which selects the base suite.
// Since that base depends on a template parameter, the tests have to reach inherited members such
// as Report, Db and Forms through this->.
template <typename B>
class AccountCards : public TLedgerSuite<B::value>
{
};
// Each TYPED_TEST below runs once for every type in LedgerStorages, so an expectation written here
// has to hold for both storages.
TYPED_TEST_SUITE(AccountCards, LedgerStorages);

// A row of the settlement funds: kind, currency, date, document, correspondent account, amounts.
TFields Funds(const char* type, int cur, QDate date, const char* doc, const char* cor, double dt, double ct,
              const TFields& more = {})
{
    // The row holds amounts but no balance, so the balances the test expects after each entry come
    // from the fill routine's own arithmetic. Optional fields such as analytics codes go in
    // through more.
    return With({{QStringLiteral("_TYPE_"), cds::Value(QString::fromUtf8(type))},
                 {QStringLiteral("_IDCUR_"), cds::Value(cur)},
                 {QStringLiteral("_DOCDATE_"), cds::Value(date)},
                 {QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(doc))},
                 {QStringLiteral("_CODEACCK_"), cds::Value(QString::fromUtf8(cor))},
                 {QStringLiteral("_SUMDT_"), cds::Value(dt)},
                 {QStringLiteral("_SUMCT_"), cds::Value(ct)}},
                more);
}

// A row of the account card.
TFields Card(int typ, QDate date, const char* doc, const char* descr, const char* dt, const char* ct, double sumDt,
             double sumCt, double saldo, const TFields& more = {})
{
    // Unlike Funds, this row brings its balance ready made in _SALDO_, signed: positive for debit,
    // negative for credit. The routine only has to turn the sign into a side letter and print the
    // absolute amount.
    return With({{QStringLiteral("_TYP_"), cds::Value(typ)},
                 {QStringLiteral("_DOCDATE_"), cds::Value(date)},
                 {QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(doc))},
                 {QStringLiteral("_DESCR_"), cds::Value(QString::fromUtf8(descr))},
                 {QStringLiteral("_CODEACCDT_"), cds::Value(QString::fromUtf8(dt))},
                 {QStringLiteral("_CODEACCCT_"), cds::Value(QString::fromUtf8(ct))},
                 {QStringLiteral("_SUMDT_"), cds::Value(sumDt)},
                 {QStringLiteral("_SUMCT_"), cds::Value(sumCt)},
                 {QStringLiteral("_SALDO_"), cds::Value(saldo)}},
                more);
}

}  // namespace

// Checks the netting rule by itself, with no report or storage involved, which is why this is a
// plain TEST and not a typed one.
TEST(AccountCardsNetting, BalancesGoToTheSideOfTheAccountKind)
{
    // Kinds "1" and "2" keep the net on one fixed side and let the sign show an inverted balance:
    // 30 against 100 gives -70 on the debit of an active account. Kind "3" moves it to the credit
    // as a positive 70 instead. The empty kind must leave 100 and 30 as they were.
    const struct
    {
        const char* Kind;
        double D, C, WantD, WantC;
    } cases[] = {
        {"1", 100, 30, 70, 0},   {"1", 30, 100, -70, 0},  // active: always the debit, also below zero
        {"2", 100, 30, 0, -70},  {"2", 30, 100, 0, 70},   // passive: always the credit
        {"3", 100, 30, 70, 0},   {"3", 30, 100, 0, 70},   // active-passive: the side of the balance
        {"3", 50, 50, 0, 0},     {"", 100, 30, 100, 30},  // any other kind leaves both
    };
    for (const auto& c : cases) {
        // The function overwrites both amounts in place, so it gets copies; the originals are
        // still needed for the failure text below.
        double d = c.D, k = c.C;
        NetBalanceByActivity(QString::fromUtf8(c.Kind), d, k);
        // Exact comparison of doubles works here because the amounts are whole numbers, and their
        // differences are represented exactly.
        EXPECT_EQ(d, c.WantD) << c.Kind << ' ' << c.D << ' ' << c.C;
        EXPECT_EQ(k, c.WantC) << c.Kind << ' ' << c.D << ' ' << c.C;
    }
}

// Follows one account in three currencies. Currency 0 goes 100 + 50 = 150, then 150 - 30 = 120.
// Currency 2 goes 10 + 5 = 15. Currency 3 has no opening row, so its credit of 4 gives 0 - 4 = -4,
// which stays in the debit column.
TYPED_TEST(AccountCards, SettlementFundsKeepRunningBalancesByCurrency)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("УЧЕТ_СРЕДСТВ"));
    // The account is a report parameter kept in DataSet2. The heading "Счет 51 Расчетный счет" in
    // the expected rows depends on it.
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc51)));
    report->DataSet2->Post();
    report->ReportText1 = QStringLiteral("Банк: Сбербанк");
    // One debit-side and one credit-side code. Under the entry П1 each takes a line of its own in
    // the third column. The currency row В1 gets the same codes to prove that they are left out
    // there.
    const TFields analytics = {{QStringLiteral("_CODEANL1_"), cds::Value(QStringLiteral("A1"))},
                               {QStringLiteral("_CODEANL2K_"), cds::Value(QStringLiteral("K2"))}};
    // The rows are listed in exactly the opposite order to the one expected in the book: closing
    // balance first, opening balance last, and later dates before earlier ones. The printed order
    // therefore can't be a plain copy of this list.
    AddRows(*report, {
        Funds("3", 0, QDate(), "", "", 120, 0),
        Funds("2", 2, QDate(), "", "", 5, 0),
        Funds("2", 0, QDate(), "", "", 50, 30),
        // a currency without an opening balance starts from zero
        Funds("1", 3, QDate(2024, 2, 6), "В2", "", 0, 4),
        Funds("1", 2, QDate(2024, 2, 5), "В1", "", 5, 0, analytics),
        Funds("1", 0, QDate(2024, 1, 20), "П2", "60", 0, 30),
        Funds("1", 0, QDate(2024, 1, 10), "П1", "20.01", 50, 0, analytics),
        Funds("0", 2, QDate(), "", "", 10, 0),
        Funds("0", 0, QDate(), "", "", 100, 0),
    });
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    // Proves that the report name led to the intended fill routine, so the rows compared below are
    // that routine's work.
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillSettlementFunds"));
    // One string per book row, with the cells joined by a bar and the empty cells at the end of a
    // row dropped. "||A1" is thus a text in the third column, and the two-level heading leaves
    // gaps where a caption spans several columns.
    const QStringList expected = {
        QStringLiteral("Карточка учета средств и расчетов"),
        QStringLiteral("на 31.03.2024"),
        QStringLiteral("Счет 51 Расчетный счет"),
        QStringLiteral("за I Квартал 2024 г."),
        QStringLiteral("Банк: Сбербанк"),
        QStringLiteral("Дата|Номер документа|Корреспондирующий счет|Сумма||Сальдо"),
        QStringLiteral("|||Дебет|Кредит|Дебет|Кредит"),
        QStringLiteral("Сальдо на начало|||||100.00|0.00"),
        QStringLiteral("в валюте|||||10.00|0.00"),
        QStringLiteral("10.01.2024|П1|20.01|50.00|0.00|150.00|0.00"),
        QStringLiteral("||A1"),
        QStringLiteral("||K2"),
        QStringLiteral("20.01.2024|П2|60|0.00|30.00|120.00|0.00"),
        // currency rows: their own running balance and never an analytic line
        QStringLiteral("|в валюте||5.00|0.00|15.00|0.00"),
        QStringLiteral("|в валюте||0.00|4.00|-4.00|0.00"),
        QStringLiteral("Обороты за период|||50.00|30.00"),
        QStringLiteral("в валюте|||5.00|0.00"),
        QStringLiteral("Сальдо на конец|||||120.00|0.00"),
        QStringLiteral("Исполнитель|Бухгалтер||____________|Иванов"),
    };
    EXPECT_EQ(BookRows(*report->Book, 7), expected);
    // The same expectation is applied to the saved .xls as read by xlrd, so a difference between
    // the book in memory and the written file fails here.
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 7), expected);
    // Nine rows were added above, and progress advances once for each, whether it is a balance, an
    // entry or a turnover.
    EXPECT_EQ(report->ProgressCount, 9);
}

// An unknown account is not treated as an error: the build succeeds, a book exists, its cells hold
// no text and the user gets no message. The opening balance row is there to show that data alone
// does not cause output.
TYPED_TEST(AccountCards, SettlementFundsOfAnAccountOutsideTheChartGiveAnEmptyBook)
{
    for (int account : {0, 999}) {
        // Both accounts run inside one test, on one fixture, so the database is emptied before
        // each pass to keep the previous report's data out.
        this->Db->Clear();
        auto report = this->Report(QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("УЧЕТ_СРЕДСТВ"));
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
        report->DataSet2->Post();
        AddRows(*report, {Funds("0", 0, QDate(), "", "", 100, 0)});
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        // Joining with an empty separator makes the check independent of the number of rows: blank
        // rows are accepted, but a single character in one of the seven columns fails it.
        EXPECT_EQ(BookRows(*report->Book, 7).join(QString()), QString()) << account;
        EXPECT_TRUE(this->TakeMessages().isEmpty());
    }
}

// An interrupted run skips the data rows but still closes the sheet with the signatures, unlike
// the card of form 0504054 at the end, where a break leaves the footer out.
TYPED_TEST(AccountCards, ABrokenSettlementFundsRunStillEndsWithTheFooter)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("УЧЕТ_СРЕДСТВ"));
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc51)));
    report->DataSet2->Post();
    AddRows(*report, {Funds("0", 0, QDate(), "", "", 100, 0), Funds("1", 0, QDate(2024, 1, 10), "П1", "20.01", 50, 0)});
    QStringList seen;
    // The wrapper takes the place of the registered routine so that Broken is already set when the
    // real one starts. It also reads the book while the routine is still running inside
    // BuildReport, so the check does not depend on what BuildReport leaves behind after a break.
    // For that reason its result is not asserted either.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillSettlementFunds"), [&](TDNReport& r) {
        r.Broken = true;
        FillSettlementFunds(r);
        seen = BookRows(*r.Book, 7);
    });
    report->BuildReport(false);
    // Puts the real routines back. The wrapper holds a reference to the local variable seen, so it
    // must not stay registered after this test; the call comes before the first ASSERT because a
    // failed one returns at once.
    RegisterAccountCards();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), QStringLiteral("Исполнитель|Бухгалтер||____________|Иванов"));
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("Сальдо на начало")));
}

// Covers the side letter of the balance and the text of an entry. The balances 150, -150 and 0
// print as "Д|150.00", "К|150.00" and an empty side with 0.00.
TYPED_TEST(AccountCards, TheAccountCardPrintsEntriesWithTheirBalanceSideAndAnalytics)
{
    // The second case has an empty filter, and then the "Отбор:" row must disappear altogether
    // instead of leaving a blank row behind.
    const struct
    {
        QString Filter;
        bool FilterRow;
    } cases[] = {{QStringLiteral("Участок: У1"), true}, {QString(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Filter.toStdString());
        this->Db->Clear();
        auto report = this->Report(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("КАРТОЧКА_СЧЕТА"));
        report->ReportText1 = c.Filter;
        report->ReportText2 = QStringLiteral("20.01.01");
        // Three codes come with an id and are expected under the description in the order У1, Н3,
        // К2, debit before credit. The second debit code "не задана" has no _IDANL2DT_ beside it
        // and must not appear in the text.
        const TFields analytics = {{QStringLiteral("_IDANL1DT_"), cds::Value(7)},
                                   {QStringLiteral("_CODANL1DT_"), cds::Value(QStringLiteral("У1"))},
                                   {QStringLiteral("_IDANL3DT_"), cds::Value(9)},
                                   {QStringLiteral("_CODANL3DT_"), cds::Value(QStringLiteral("Н3"))},
                                   {QStringLiteral("_CODANL2DT_"), cds::Value(QStringLiteral("не задана"))},
                                   {QStringLiteral("_IDANL2CT_"), cds::Value(4)},
                                   {QStringLiteral("_CODANL2CT_"), cds::Value(QStringLiteral("К2"))}};
        // The list also holds edge cases: a description with outer spaces that must be trimmed, an
        // entry without a description, and a row of the unknown kind 7 that must leave no trace in
        // the book. The turnover rows of kinds 2 and 3 have no text, so their captions, one of
        // them with the date, come from the report.
        AddRows(*report, {
            Card(0, QDate(), "", "Сальдо на начало", "", "", 100, 0, 0),
            Card(1, QDate(2024, 1, 10), "12", "  Выпуск  ", "20.01.01", "10", 50, 0, 150, analytics),
            Card(1, QDate(2024, 1, 10), "13", "Списание", "90", "20.01.01", 0, 300, -150),
            Card(2, QDate(2024, 1, 10), "", "", "", "", 50, 300, 0),
            Card(1, QDate(2024, 1, 11), "14", "", "20.01.01", "60", 150, 0, 0),
            Card(3, QDate(), "", "", "", "", 200, 300, 0),
            Card(7, QDate(), "", "вид не известен", "", "", 1, 1, 0),
            Card(4, QDate(), "", "Сальдо на конец", "", "", 0, 0, 0),
        });
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillAccountCard"));
        // Built in steps because the filter row sits between the title and the performer and
        // exists in one case only.
        QStringList expected = {QStringLiteral("Карточка счета 20.01.01 за I Квартал 2024 г.")};
        if (c.FilterRow)
            expected << QStringLiteral("Отбор: Участок: У1");
        expected << QStringLiteral("Исполнитель: Иванов")
                 << QStringLiteral("Дата|Документ|Содержание операции|Счет||Сумма||Сальдо")
                 << QStringLiteral("|||Дебет|Кредит|Дебет|Кредит|Д/К|Сумма")
                 << QStringLiteral("||Сальдо на начало|||100.00|0.00")
                 << QStringLiteral("10.01.2024|12|Выпуск\nУ1\nН3\nК2|20.01.01|10|50.00|0.00|Д|150.00")
                 << QStringLiteral("10.01.2024|13|Списание|90|20.01.01|0.00|300.00|К|150.00")
                 << QStringLiteral("||Обороты за 10.01.2024|||50.00|300.00")
                 << QStringLiteral("11.01.2024|14||20.01.01|60|150.00|0.00||0.00")
                 << QStringLiteral("||Обороты за период|||200.00|300.00")
                 << QStringLiteral("||Сальдо на конец|||0.00|0.00");
        EXPECT_EQ(BookRows(*report->Book, 9), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 9), expected);
    }
}

// The columns of this form depend on the data: one per correspondent account on each side,
// followed by that side's total. The description column is optional as well, so the sheet is seven
// or eight columns wide.
TYPED_TEST(AccountCards, TheCard0512026HasAColumnPerCorrespondentAndItsTotals)
{
    // With the detail "Дата" the column "Содержание" is dropped and everything to its right moves
    // one column left; with an empty detail it is kept.
    const struct
    {
        QString Detail;
        bool EntryColumn;
    } cases[] = {{QString(), true}, {QStringLiteral("Дата"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Detail.toStdString());
        this->Db->Clear();
        auto report = this->Report(QStringLiteral("ОТЧЕТ.КАРТОЧКА_0512026"), QStringLiteral("КАРТОЧКА_0512026"));
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_DETAIL_"), cds::Value(c.Detail));
        report->DataSet2->Post();
        // Each filter group is a name, a text and a code separated by bars and closed by a percent
        // sign. "ЮРЛИЦА|ООО Ромашка|7|%" becomes the row "ЮРЛИЦА: ООО Ромашка (7)", so two groups
        // give two rows.
        report->ReportText1 = QStringLiteral("ЮРЛИЦА|ООО Ромашка|7|%КАССЫ|Главная|1|%");
        report->ReportText2 = QStringLiteral("1.20111/20111");
        // Each item pairs a caption with the tail of a field name: "51 Банк=6_11" heads the column
        // filled from D6_11, and the credit item "3_5" reads C3_5. The spaces around the credit
        // caption must be gone in the heading.
        QStringList debit = {QStringLiteral("51 Банк=6_11"), QStringLiteral("60=9_0")};
        QStringList credit = {QStringLiteral(" 20.01.01 У1 =3_5")};
        report->ReportList1 = &debit;
        report->ReportList2 = &credit;
        // The table the card's form hands over.
        auto* rows = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0512026"), -1);
        // Fields are defined without the leading underscore but addressed with it below, so TYPE_
        // here is _TYPE_ in SetFieldValue. The definitions have to be complete before the
        // structure is loaded and the data set is created.
        cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                               {QStringLiteral("DOCDATE_"), cds::FieldType::Date},
                               {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20},
                               {QStringLiteral("DESCR_"), cds::FieldType::String, 50}};
        for (const char* column : {"DITOG_", "CITOG_", "ESALDOD_", "ESALDOC_", "D6_11", "D9_0", "C3_5"})
            defs.push_back({QString::fromLatin1(column), cds::FieldType::Float});
        rows->ctClientDataSet1->SetFieldDefs(defs);
        rows->LoadStructureFromFieldDefs();
        rows->ctClientDataSet1->CreateDataSet();
        // The array follows the order of keys: debit total, credit total, then the three
        // correspondent columns. The balance goes to the debit side; _ESALDOC_ is left unset, and
        // the sheet is expected to show 0.00 for it.
        auto add = [&](int type, QDate date, const char* num, const char* descr, std::array<double, 5> a, double saldo) {
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
            rows->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
            rows->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(num)));
            rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QString::fromUtf8(descr)));
            const char* keys[5] = {"_DITOG_", "_CITOG_", "_D6_11", "_D9_0", "_C3_5"};
            for (int i = 0; i < 5; ++i)
                rows->SetFieldValue(QString::fromLatin1(keys[i]), cds::Value(a[size_t(i)]));
            rows->SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(saldo));
            rows->Post();
        };
        // Opening balance, two entries and closing balance: 100 + 50 - 30 = 120. There is no
        // turnover row among them, so the "Итого за" line with 50 on the debit and 30 on the
        // credit has to be summed up by the routine.
        add(0, QDate(), "", "", {0, 0, 0, 0, 0}, 100);
        add(1, QDate(2024, 1, 10), "1", "Поступление", {50, 0, 50, 0, 0}, 0);
        add(1, QDate(2024, 1, 11), "2", "Выдача", {0, 30, 0, 0, 30}, 0);
        add(2, QDate(), "", "", {0, 0, 0, 0, 0}, 120);
        report->DataSet3 = rows;
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillCard0512026"));
        // Two debit correspondents widen the debit columns; one credit correspondent keeps its heading.
        const QString entry = c.EntryColumn ? QStringLiteral("|") : QString();
        // The variable entry adds one empty cell where the description column exists, which keeps
        // the captions and balances under the right columns in both cases. Balances stand in the
        // total columns, so 100.00 comes after the two empty debit correspondents. The date in the
        // title, 01.04.2024, is the day after the period ends.
        const QStringList expected = {
            QStringLiteral("Карточка учета средств и расчетов|||||Форма по ОКУД 0512026"),
            QStringLiteral("Счет 20111 (1.20111.20111)"), QStringLiteral("за I Квартал 2024 г."),
            QStringLiteral("Остаток на 01.04.2024"), QStringLiteral("ЮРЛИЦА: ООО Ромашка (7)"),
            QStringLiteral("КАССЫ: Главная (1)"),
            QStringLiteral("Дата|Документ|") + (c.EntryColumn ? QStringLiteral("Содержание|") : QString())
                + QStringLiteral("Дебет счета||Итого по дебету|Кредит счета|Итого по кредиту"),
            QStringLiteral("||") + entry + QStringLiteral("51 Банк|60||20.01.01 У1"),
            QStringLiteral("Остаток на 01.01.2024 г.||") + entry + QStringLiteral("||100.00||0.00"),
            QStringLiteral("10.01.2024|1|") + (c.EntryColumn ? QStringLiteral("Поступление|") : QString())
                + QStringLiteral("50.00|0.00|50.00|0.00|0.00"),
            QStringLiteral("11.01.2024|2|") + (c.EntryColumn ? QStringLiteral("Выдача|") : QString())
                + QStringLiteral("0.00|0.00|0.00|30.00|30.00"),
            QStringLiteral("Итого за I Квартал 2024 г.||") + entry + QStringLiteral("50.00|0.00|50.00|30.00|30.00"),
            QStringLiteral("Остаток на 31.03.2024 г.||") + entry + QStringLiteral("||120.00||0.00"),
        };
        EXPECT_EQ(BookRows(*report->Book, 8), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8), expected);
        // The filter text is used up while the report is built, so a second build would need it
        // set again.
        EXPECT_TRUE(report->ReportText1.isEmpty());
        // The report keeps plain pointers to the two local lists. They are destroyed before the
        // report, which was declared earlier, so the pointers are cleared while both are still
        // alive.
        report->ReportList1 = nullptr;
        report->ReportList2 = nullptr;
    }
}

TYPED_TEST(AccountCards, ATemplateWithoutASectionIsReportedAndTheRestIsOutput)
{
    // A template of the card without its filter section: the user is told, the card goes on.
    this->WriteTemplate(QStringLiteral("КАРТОЧКА_БЕЗ_ФИЛЬТРА"),
                        {{QStringLiteral("Заголовок1"), {{QStringLiteral("Карточка &Счет&")}}},
                         {QStringLiteral("Заголовок2"), {{QStringLiteral("-")}}},
                         {QStringLiteral("Шапка"), {{QStringLiteral("Дата"), QStringLiteral("Сумма")}}},
                         {QStringLiteral("Таблица"), {{QStringLiteral("<_DOCNUM_>"), QStringLiteral("&Сальдо&")}}}});
    // The report below is constructed directly instead of through this->Report, so the fill
    // routines are registered and the template is attached to the report name by hand.
    RegisterAccountCards();
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("КАРТОЧКА_БЕЗ_ФИЛЬТРА"));
    auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("Карточка"), 0, false);
    // A filter text that is not empty is what makes the card ask for the section the template
    // lacks.
    report->ReportText1 = QStringLiteral("Участок: У1");
    report->ReportText2 = QStringLiteral("51");
    AddRows(*report, {Card(1, QDate(2024, 1, 10), "12", "Выпуск", "51", "10", 50, 0, 50),
                      Card(9, QDate(), "", "вид не известен", "", "", 0, 0, 0)});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    // Exactly one message is expected. The missing section is reported once, while the second row,
    // of unknown kind 9, is passed over in silence.
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Ошибка: Секция \"Фильтр\" отсутствует!")});
    // The sections before and after the missing one are still printed. "12|50" shows a field in
    // angle brackets and a computed value between ampersands filled in the same row.
    EXPECT_EQ(BookRows(*report->Book, 2), (QStringList{QStringLiteral("Карточка 51"), QStringLiteral("-"),
                                                       QStringLiteral("Дата|Сумма"), QStringLiteral("12|50")}));
}

// ---------------------------------------------------------------------------------------------
// The card of form 0504054: analytic columns spread over pages

namespace {

// Holds what differs between the cases; the date, the document number and the analytic values are
// derived from the row's position in Card54Table.
struct TCard54Row
{
    int Type;
    const char* Descr;
    double Sum;
};

// The table the card's form hands over: one F<id> column per analytic value; the row's value of
// analytic id n is n + the row's number / 100, its total the row's sum.
TDnDataSet* Card54Table(TDNReport& report, int columns, const std::vector<TCard54Row>& rows)
{
    auto* set = new TDnDataSet(&report, QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0504054"), -1);
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("CODEJE_"), cds::FieldType::String, 20},
                           {QStringLiteral("DESCR_"), cds::FieldType::String, 200},
                           {QStringLiteral("SUM_"), cds::FieldType::Float},
                           {QStringLiteral("ITOG_"), cds::FieldType::Float},
                           {QStringLiteral("IDANL3_"), cds::FieldType::Integer}};
    // The number in the field name is the analytic id that ReportList1 gives after the equals
    // sign. With zero columns the table has no such field at all.
    for (int id = 1; id <= columns; ++id)
        defs.push_back({QStringLiteral("F") + QString::number(id), cds::FieldType::Float});
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    // Counted from 1 and also used as the day of January 2024, so a table may have at most 31 rows
    // before the date becomes invalid.
    int n = 0;
    for (const TCard54Row& row : rows) {
        ++n;
        set->Insert();
        set->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(row.Type));
        set->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(QDate(2024, 1, n)));
        set->SetFieldValue(QStringLiteral("_CODEJE_"), cds::Value(QString::number(n)));
        set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QString::fromUtf8(row.Descr)));
        set->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(row.Sum));
        set->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(row.Sum));
        // The value tells both its column and its row: id 5 in the second row is 5.02. A value
        // printed under the wrong caption or taken from another row is therefore noticed at once.
        for (int id = 1; id <= columns; ++id)
            set->SetFieldValue(QStringLiteral("_F") + QString::number(id), cds::Value(id + n / 100.0));
        set->Post();
    }
    return set;
}

}  // namespace

// Checks how columns are dealt out to pages, then the headings, numbering, values and row heights
// of each page. Sheet lines count from 0 and book rows from 1, and the index arithmetic below
// relies on BookRows giving one line per book row.
TYPED_TEST(AccountCards, TheCard0504054SpreadsItsAnalyticColumnsOverPages)
{
    // A sheet has 13 columns. The first page spends 5 on fixed ones and has 8 left, a continuation
    // spends 1 and has 12 left, and the total needs the 13th on the last page. So 7 columns fit on
    // one page, 8 fill it and push the total to a second, and 20 split into 8 and 12 with a third
    // page for the total alone.
    const struct
    {
        int Columns;
        std::vector<int> PerPage;   // analytic columns on each page; the last page also has the total
    } cases[] = {{7, {7}}, {8, {8, 0}}, {20, {8, 12, 0}}, {0, {0}}};
    // The first entry has a description of several lines, which makes its row taller than its
    // neighbours; the row height check below needs that. Kind 99 must be skipped without a
    // message, and the debit rows come before the credit ones.
    const std::vector<TCard54Row> rows = {
        {11, "Остаток на начало", 10},
        {20, "Поступление по договору поставки\nот 09.01.2024 № 15\nсчет-фактура № 7", 30},
        {20, "Возврат", 5},
        {99, "вид не известен", 0},
        {30, "Оборот по дебету", 35},
        {40, "Списание", 12},
        {50, "Оборот по кредиту", 12},
        {61, "Остаток на конец", 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Columns);
        this->Db->Clear();
        auto report = this->Report(QStringLiteral("ОТЧЕТ.КАРТОЧКА_0504054"), QStringLiteral("КАРТОЧКА_0504054"));
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_ISDETAIL3_"), cds::Value(QStringLiteral("1")));
        report->DataSet2->Post();
        report->ReportText1 = QStringLiteral("ЮРЛИЦА|ООО Ромашка|7|%");
        report->ReportText2 = QStringLiteral("1.20111/20111");
        QStringList analytics;
        for (int id = 1; id <= c.Columns; ++id)
            analytics << QStringLiteral("Объект ") + QString::number(id) + QLatin1Char('=') + QString::number(id);
        report->ReportList1 = &analytics;
        report->DataSet3 = Card54Table(*report, c.Columns, rows);
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillCard0504054"));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        DnF1Book& book = *report->Book;
        const QStringList sheet = BookRows(book, 13);
        const QStringList xls = XlrdRows(book, this->Forms.path(), 13);
        EXPECT_EQ(xls, sheet);
        // The first page's title, the filter and the first heading.
        ASSERT_GE(sheet.size(), 8);
        // The heading in sheet[6] depends on the number of columns, so here it stands for itself;
        // its fixed part is checked right after this and the rest in the page loop.
        EXPECT_EQ(sheet.mid(0, 8),
                  (QStringList{QStringLiteral("МНОГОГРАФНАЯ КАРТОЧКА||||||||||||Форма по ОКУД 0504054"),
                               QStringLiteral("Счет 1.20111.20111"), QStringLiteral("за I Квартал 2024 г."),
                               QStringLiteral("ЮРЛИЦА: ООО Ромашка (7)"), QStringLiteral("Дата составления 01.04.2024"),
                               QStringLiteral("Дебет счета 20111"), sheet[6], QStringLiteral("1|2|3|4|5|6|7|8|9|10|11|12")}));
        EXPECT_TRUE(sheet[6].startsWith(QStringLiteral("№ п/п|Дата|Номер|Содержание операции|Сумма")));
        // Pages: the rows of each page between the headings; every page shows its own analytic columns
        // (in both its debit and its credit heading), the last one the total column.
        std::vector<QStringList> headings;
        // Keeps the 1-based book row of each heading. As a 0-based index into sheet the same
        // number points to the line below the heading, which holds the column numbers.
        std::vector<int> headingRows;
        for (int i = 0; i < sheet.size(); ++i)
            if (sheet[i].startsWith(QStringLiteral("№ п/п"))) {
                headings.push_back(sheet[i].split(QLatin1Char('|')));
                headingRows.push_back(i + 1);
            }
        // Each page repeats its heading for the debit and the credit side, so page p owns the
        // headings 2p and 2p + 1.
        ASSERT_EQ(headings.size(), c.PerPage.size() * 2);
        // The number of analytic columns already shown on earlier pages. With 20 columns it is 0,
        // 8 and 20 at the start of the three pages, so the second page begins with "Объект 9".
        int id = 0;
        // The first page's numbers end at 12, and each later page takes 13 more: 13 to 25, then 26
        // to 38.
        int numberFrom = 13;
        for (size_t page = 0; page < c.PerPage.size(); ++page) {
            SCOPED_TRACE(page);
            const int firstCol = page == 0 ? 6 : 2;
            const bool last = page + 1 == c.PerPage.size();
            QStringList expected = page == 0 ? QStringList{QStringLiteral("№ п/п"), QStringLiteral("Дата"), QStringLiteral("Номер"),
                                                           QStringLiteral("Содержание операции"), QStringLiteral("Сумма")}
                                             : QStringList{QStringLiteral("№ п/п")};
            for (int k = 0; k < c.PerPage[page]; ++k)
                expected << QStringLiteral("Объект ") + QString::number(id + k + 1);
            // The total stays in the 13th column however few analytics the last page has, so the
            // captions are padded with blanks up to 12. With no analytics on a continuation that
            // makes eleven blanks between "№ п/п" and "Итого".
            if (last) {
                while (expected.size() < 12)
                    expected << QString();
                expected << QStringLiteral("Итого");
            }
            EXPECT_EQ(headings[page * 2], expected);
            EXPECT_EQ(headings[page * 2 + 1], expected);
            // The first entry row of the page: each analytic value under its own caption, the total last.
            const int entry = headingRows[page * 2] + 3;   // after the column numbers and the opening balance
            // The first entry is the second row of the table, hence the 0.02. On the second page
            // of the 20 column case the first cell must read 9.02.
            for (int k = 0; k < c.PerPage[page]; ++k)
                EXPECT_EQ(book.TextRC(entry, firstCol + k), QString::number(id + k + 1 + 0.02, 'f', 2));
            if (last)
                EXPECT_EQ(book.TextRC(entry, 13), QStringLiteral("30.00"));
            if (page > 0) {
                // The column numbers go on from the previous page.
                QStringList numbers;
                for (int n = numberFrom; n < numberFrom + 13; ++n)
                    numbers << QString::number(n);
                EXPECT_EQ(sheet[headingRows[page * 2]], numbers.join(QLatin1Char('|')));
                numberFrom += 13;
                // The continuation's title and rows are as tall as the first page's.
                const int first = headingRows[0] + 3, here = headingRows[page * 2] + 3;
                // A continuation has no description column, so its rows would not grow by
                // themselves. Equal heights are needed for the pages to line up when laid side by
                // side.
                EXPECT_EQ(book.RowHeight(here), book.RowHeight(first));
                EXPECT_EQ(book.RowHeight(here + 1), book.RowHeight(first + 1));
                // The row number is repeated in the first column of a continuation. It is 2 for
                // the first entry, since the opening balance counts as row 1.
                EXPECT_EQ(book.TextRC(here, 1), QStringLiteral("2"));
            }
            id += c.PerPage[page];
        }
        // The rows of the first page: the balance, two debit entries, the debit turnover, the credit side
        // after a page break, the closing balance, the footer.
        const int top = headingRows[0];
        // Relative to the heading, +1 is the opening balance, +2 the first entry and +3 the
        // second. The debit turnover follows directly at +4, which shows that the row of unknown
        // kind 99 took no space in the sheet.
        EXPECT_EQ(sheet[top + 1].section(QLatin1Char('|'), 0, 4), QStringLiteral("|||Остаток на начало|10.00"));
        EXPECT_EQ(sheet[top + 3].section(QLatin1Char('|'), 0, 4), QStringLiteral("3|03.01.2024|3|Возврат|5.00"));
        EXPECT_EQ(sheet[top + 4].section(QLatin1Char('|'), 0, 4), QStringLiteral("|||Оборот по дебету|35.00"));
        EXPECT_EQ(sheet[top + 5], QStringLiteral("Кредит счета 20111"));
        EXPECT_TRUE(sheet.contains(QStringLiteral("Исполнитель||Бухгалтер||____________|Иванов")));
        EXPECT_TRUE(report->ReportText1.isEmpty());
        report->ReportList1 = nullptr;
    }
}

// Ten analytic columns would need a second page, 8 and then 2 with the total. The break comes
// during the first one, so the test shows that it ends the current page and also keeps the next
// from being started.
TYPED_TEST(AccountCards, ABreakStopsEveryPageOfTheCard0504054)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.КАРТОЧКА_0504054"), QStringLiteral("КАРТОЧКА_0504054"));
    QStringList analytics;
    for (int id = 1; id <= 10; ++id)
        analytics << QStringLiteral("Объект ") + QString::number(id) + QLatin1Char('=') + QString::number(id);
    report->ReportList1 = &analytics;
    report->DataSet3 = Card54Table(*report, 10, {{11, "Остаток", 1}, {20, "Приход", 2}, {30, "Оборот", 2}});
    report->ProgressCaption = QStringLiteral("Карточка");
    TDNReport* r = report.get();
    // The status text callback is the way into the running routine: it raises Broken once two rows
    // have been counted.
    this->Db->Host->OnStatusText = [r](const QString&) {
        if (r->ProgressCount >= 2)
            r->Broken = true;
    };
    QStringList seen;
    // The sheet is copied as soon as the routine returns, still inside BuildReport, so the rows
    // seen are those present at the moment of the break.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCard0504054"), [&](TDNReport& rep) {
        FillCard0504054(rep);
        seen = BookRows(*rep.Book, 13);
    });
    report->BuildReport(false);
    // The callback holds a raw pointer to the report and the wrapper a reference to seen. Both are
    // removed before the first ASSERT, which could otherwise leave the test with them still in
    // place.
    this->Db->Host->OnStatusText = nullptr;
    RegisterAccountCards();
    ASSERT_FALSE(seen.isEmpty());
    // The first page stopped after its second row: no footer, no further page.
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("Исполнитель")));
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("продолжение")));
    // The second row is still written in full before the routine stops, so the break takes effect
    // between rows and not in the middle of one.
    EXPECT_TRUE(seen.last().startsWith(QStringLiteral("2|02.01.2024|2|Приход"))) << seen.last().toStdString();
    report->ReportList1 = nullptr;
}
