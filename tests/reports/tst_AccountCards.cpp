// The account of settlement funds and the account card on both storages: the section of every row,
// the running balances by currency and account kind, the entry texts with their analytics; the
// program's own templates read back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

using namespace tReports;

namespace {

// Fills data sets with rows, builds a report from them and compares the resulting sheet, cell by
// cell, with the expected lines. A report's name and template lead BuildReport to a registered
// fill routine, which reads the rows and parameters and writes the book; most tests read that book
// both directly and through a saved file. The table of fill routines is shared by all tests, so
// one that replaces a routine must put the usual ones back. The database belongs to the fixture
// and is cleared wherever a loop builds a second report.
template <typename B>
class AccountCards : public TLedgerSuite<B::value>
{
};
// Runs each TYPED_TEST below once for every storage in the list. The base class depends on the
// template parameter, which is why the tests reach its members through this->.
TYPED_TEST_SUITE(AccountCards, LedgerStorages);

// A row of the settlement funds: kind, currency, date, document, correspondent account, amounts.
TFields Funds(const char* type, int cur, QDate date, const char* doc, const char* cor, double dt, double ct,
              const TFields& more = {})
{
    // The kind is a text here: "0" opening balance, "1" entry, "2" turnovers, "3" closing balance.
    // Currency 0 marks the main rows; the others are printed as "в валюте". Fields given in more
    // are joined to these.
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
    // The kind is a number here: 0 opening balance, 1 entry, 2 turnovers of a day, 3 turnovers of
    // the period, 4 closing balance. The balance is signed: above zero it is printed as debit,
    // below zero as credit without its sign.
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

// Plain arithmetic with no data behind it, so it is not repeated for each storage.
TEST(AccountCardsNetting, BalancesGoToTheSideOfTheAccountKind)
{
    const struct
    {
        const char* Kind;
        // Two amounts go in and two are expected back. For kind "2", 100 and 30 give 30 - 100 =
        // -70 on the credit side and zero on the debit side.
        double D, C, WantD, WantC;
    } cases[] = {
        {"1", 100, 30, 70, 0},   {"1", 30, 100, -70, 0},  // active: always the debit, also below zero
        {"2", 100, 30, 0, -70},  {"2", 30, 100, 0, 70},   // passive: always the credit
        {"3", 100, 30, 70, 0},   {"3", 30, 100, 0, 70},   // active-passive: the side of the balance
        {"3", 50, 50, 0, 0},     {"", 100, 30, 100, 30},  // any other kind leaves both
    };
    for (const auto& c : cases) {
        // Copies are needed because the function changes both amounts in place, while the messages
        // below still print the originals.
        double d = c.D, k = c.C;
        NetBalanceByActivity(QString::fromUtf8(c.Kind), d, k);
        EXPECT_EQ(d, c.WantD) << c.Kind << ' ' << c.D << ' ' << c.C;
        EXPECT_EQ(k, c.WantC) << c.Kind << ' ' << c.D << ' ' << c.C;
    }
}

TYPED_TEST(AccountCards, SettlementFundsKeepRunningBalancesByCurrency)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("УЧЕТ_СРЕДСТВ"));
    report->DataSet2->Edit();
    // The account is a parameter of the report, kept in a second data set and not in the rows.
    // Edit and Post must enclose the change.
    report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc51)));
    report->DataSet2->Post();
    report->ReportText1 = QStringLiteral("Банк: Сбербанк");
    const TFields analytics = {{QStringLiteral("_CODEANL1_"), cds::Value(QStringLiteral("A1"))},
                               {QStringLiteral("_CODEANL2K_"), cds::Value(QStringLiteral("K2"))}};
    // The rows are listed from last to first, and the sheet is expected from opening to closing
    // with entries by date. The main balance runs 100 + 50 = 150, then 150 - 30 = 120. Currency 2
    // runs apart from it, 10 + 5 = 15, and currency 3 gives 0 - 4 = -4, which stays in the debit
    // column as for an active account.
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
    // Fatal checks, because everything after them reads the book through its pointer.
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    // Confirms that the report's name and template led to the intended routine, not merely that
    // some book was made.
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillSettlementFunds"));
    // Each line is one row with its cells joined by a bar, and empty cells at the end are dropped.
    // The analytic codes get rows of their own under their entry, in the column of the
    // correspondent account.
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
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 7), expected);
    // One step of progress for each of the nine rows added above.
    EXPECT_EQ(report->ProgressCount, 9);
}

TYPED_TEST(AccountCards, SettlementFundsOfAnAccountOutsideTheChartGiveAnEmptyBook)
{
    // Zero stands for no account chosen, 999 for a number that the chart does not have.
    for (int account : {0, 999}) {
        this->Db->Clear();
        auto report = this->Report(QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("УЧЕТ_СРЕДСТВ"));
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
        report->DataSet2->Post();
        // There is a row with an amount, so an empty sheet can only be due to the account.
        AddRows(*report, {Funds("0", 0, QDate(), "", "", 100, 0)});
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        // Joining the rows accepts both a sheet without rows and one whose rows are all blank.
        EXPECT_EQ(BookRows(*report->Book, 7).join(QString()), QString()) << account;
        EXPECT_TRUE(this->TakeMessages().isEmpty());
    }
}

TYPED_TEST(AccountCards, ABrokenSettlementFundsRunStillEndsWithTheFooter)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("УЧЕТ_СРЕДСТВ"));
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc51)));
    report->DataSet2->Post();
    AddRows(*report, {Funds("0", 0, QDate(), "", "", 100, 0), Funds("1", 0, QDate(2024, 1, 10), "П1", "20.01", 50, 0)});
    // Filled inside the routine below, right after the sheet is written, so the check does not
    // depend on what BuildReport does with the book of a broken run.
    QStringList seen;
    // Registering under the usual name replaces the routine. The wrapper marks the report as
    // broken before the normal filling starts, which must then skip the body and still write the
    // footer.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillSettlementFunds"), [&](TDNReport& r) {
        r.Broken = true;
        FillSettlementFunds(r);
        seen = BookRows(*r.Book, 7);
    });
    report->BuildReport(false);
    // Puts the usual routines back. It must come before the fatal check, which would leave the
    // test at once: the wrapper holds a reference to the local list and must not be called after
    // this test ends.
    RegisterAccountCards();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), QStringLiteral("Исполнитель|Бухгалтер||____________|Иванов"));
    // The opening balance row was supplied, so its absence shows that the sections were skipped.
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("Сальдо на начало")));
}

TYPED_TEST(AccountCards, TheAccountCardPrintsEntriesWithTheirBalanceSideAndAnalytics)
{
    // An empty filter text must leave out the whole row, not print "Отбор:" with nothing after it.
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
        // A code is printed only when its identifier is there too. The second debit analytic has a
        // code but no identifier, so "не задана" must not appear. The expected order is debit 1
        // and 3, then credit 2, each on a new line of the description cell.
        const TFields analytics = {{QStringLiteral("_IDANL1DT_"), cds::Value(7)},
                                   {QStringLiteral("_CODANL1DT_"), cds::Value(QStringLiteral("У1"))},
                                   {QStringLiteral("_IDANL3DT_"), cds::Value(9)},
                                   {QStringLiteral("_CODANL3DT_"), cds::Value(QStringLiteral("Н3"))},
                                   {QStringLiteral("_CODANL2DT_"), cds::Value(QStringLiteral("не задана"))},
                                   {QStringLiteral("_IDANL2CT_"), cds::Value(4)},
                                   {QStringLiteral("_CODANL2CT_"), cds::Value(QStringLiteral("К2"))}};
        // The signed balance decides the side: 150 prints as "Д" and 150.00, -150 as "К" and
        // 150.00, and 0 leaves the side blank. Day totals come from rows of kind 2 and are not
        // worked out: 11.01 has no such row and gets no total. Kind 7 is unknown and is passed
        // over without stopping the card, and the spaces around "Выпуск" are cut.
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

TYPED_TEST(AccountCards, TheCard0512026HasAColumnPerCorrespondentAndItsTotals)
{
    // The detail "Дата" drops the description column, which moves every later column one place to
    // the left.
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
        // Each group ends with a percent sign and its parts are split by bars: a heading, a name
        // and a number. The first group becomes the line "ЮРЛИЦА: ООО Ромашка (7)".
        report->ReportText1 = QStringLiteral("ЮРЛИЦА|ООО Ромашка|7|%КАССЫ|Главная|1|%");
        // The slash becomes a dot in the brackets of the title: "Счет 20111 (1.20111.20111)".
        report->ReportText2 = QStringLiteral("1.20111/20111");
        // The text before the equals sign is the column's heading, and the text after it names the
        // column of the table: "6_11" in the debit list leads to D6_11, and "3_5" in the credit
        // list to C3_5. Spaces around a heading are cut.
        QStringList debit = {QStringLiteral("51 Банк=6_11"), QStringLiteral("60=9_0")};
        QStringList credit = {QStringLiteral(" 20.01.01 У1 =3_5")};
        report->ReportList1 = &debit;
        report->ReportList2 = &credit;
        // The table the card's form hands over.
        auto* rows = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0512026"), -1);
        // Fields are defined here without the leading underscore and addressed with it later:
        // TYPE_ is set as _TYPE_, D6_11 as _D6_11.
        cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                               {QStringLiteral("DOCDATE_"), cds::FieldType::Date},
                               {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20},
                               {QStringLiteral("DESCR_"), cds::FieldType::String, 50}};
        for (const char* column : {"DITOG_", "CITOG_", "ESALDOD_", "ESALDOC_", "D6_11", "D9_0", "C3_5"})
            defs.push_back({QString::fromLatin1(column), cds::FieldType::Float});
        // The order matters: the fields are described first, then the structure is loaded from
        // them, and only then is the data set created and able to take rows.
        rows->ctClientDataSet1->SetFieldDefs(defs);
        rows->LoadStructureFromFieldDefs();
        rows->ctClientDataSet1->CreateDataSet();
        auto add = [&](int type, QDate date, const char* num, const char* descr, std::array<double, 5> a, double saldo) {
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
            rows->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
            rows->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(num)));
            rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QString::fromUtf8(descr)));
            // Must stay in the order of the five amounts passed to add: both totals first, then
            // one amount for each correspondent.
            const char* keys[5] = {"_DITOG_", "_CITOG_", "_D6_11", "_D9_0", "_C3_5"};
            for (int i = 0; i < 5; ++i)
                rows->SetFieldValue(QString::fromLatin1(keys[i]), cds::Value(a[size_t(i)]));
            rows->SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(saldo));
            rows->Post();
        };
        // Opening balance, two entries and closing balance, where 100 + 50 - 30 = 120. No row
        // holds the period's totals, so the expected "Итого" line (50, 0, 50, 30, 30) has to be
        // summed from the entries.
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
        // The variable entry adds the one extra bar for the description column, so the same list
        // serves both cases.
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
        // Building the report uses up this text, so it has to be set again before another build.
        EXPECT_TRUE(report->ReportText1.isEmpty());
        // The report holds bare pointers to the two local lists. It was declared before them and
        // is destroyed after them, so the pointers are cleared while the lists still exist.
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
    // The report is created directly here and not through the fixture's helper, so the routines
    // are registered and the template is tied to the report's name by hand.
    RegisterAccountCards();
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("КАРТОЧКА_БЕЗ_ФИЛЬТРА"));
    auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("Карточка"), 0, false);
    // A filter text is given on purpose: it is what makes the card ask for the section that this
    // template lacks.
    report->ReportText1 = QStringLiteral("Участок: У1");
    report->ReportText2 = QStringLiteral("51");
    AddRows(*report, {Card(1, QDate(2024, 1, 10), "12", "Выпуск", "51", "10", 50, 0, 50),
                      Card(9, QDate(), "", "вид не известен", "", "", 0, 0, 0)});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    // Exactly one message is expected, so the row of unknown kind 9 must be passed over silently.
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Ошибка: Секция \"Фильтр\" отсутствует!")});
    // The other sections keep their order and no gap is left for the lost one. The title takes the
    // account from the report's text, and the table row takes the document number from its field.
    EXPECT_EQ(BookRows(*report->Book, 2), (QStringList{QStringLiteral("Карточка 51"), QStringLiteral("-"),
                                                       QStringLiteral("Дата|Сумма"), QStringLiteral("12|50")}));
}
