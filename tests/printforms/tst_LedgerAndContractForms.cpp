// The forms of a budget institution's ledger and contracts on stored documents: the balance
// reformation's entries with the working numbers of both sides, the reconciliation of a register
// with the ledger in the order of its items, the estimate assignments under the title of their
// classification, the strict-reporting forms, the execution of a state contract, the breakdowns of
// a request and of a contract by months or quarters, and the information on a budget obligation.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Prints stored documents through the print fixture and compares the rows of the printed sheet
// with the expected ones. A test fills the catalogues and the chart with Code and Account, builds
// a document from NewDocument, SetValue and Row, stores it with Write, prints it by id with
// PrintQuietly and often cuts out the table with Between. The host's budget mode is shared state,
// switched on before each suite test and off after it. The test bodies stand in one macro,
// expanded for both values of the Dbf parameter. The test right here needs no document: it calls
// the column rule directly.
TEST(BreakdownColumns, TheLastDigitOfTheAccountNumberPicksTheColumn)
{
    // The last character decides after outer blanks are dropped: 3, 4 and 5 pick the column of
    // that number, and anything else falls back to 2, be it another digit, a letter or an empty
    // number. So "  40702810000000000003  " gives 3, while a number ending in 7 gives 2. The
    // columns count the row's label as column 1: in the breakdown by quarters an account ending in
    // 4 prints "1 квартал|0.00|0.00|300.00|0.00", its sum in the fourth cell, and the account
    // ending in a letter prints "2 квартал|70.00|0.00|0.00|0.00", in the second.
    const std::pair<const char*, int> cases[] = {
        {"40702810000000000004", 4}, {"40702810000000000005", 5}, {"40702810000000000002", 2},
        {"40702810000000000003", 3}, {"40702810000000000007", 2}, {"40702810000000000001", 2},
        {"40702810000000000000", 2}, {"4070281000000000000А", 2}, {"40702810-Б", 2},
        {"", 2},                     {"  40702810000000000003  ", 3}};
    // fromUtf8 turns the two bytes of a Cyrillic letter into one character, so the last character
    // is the letter and not half of it. EXPECT lets the remaining cases run after a failure, and
    // the number in the message tells which one failed.
    for (const auto& [number, column] : cases)
        EXPECT_EQ(SettlementAccountColumn(QString::fromUtf8(number)), column) << number;
}

// Helpers shared by the form tests. The base class depends on the template parameter, so its
// members are reached with this-> here; inside the macro the suites are concrete classes and the
// tests call Host() or NewDocument() plainly. The members are protected because TEST_F derives a
// class from the suite for each test, and that class has to reach them.
template <bool Dbf>
class LedgerForms : public TPrintSuite<Dbf>
{
protected:
    // Adds a row to a catalogue and returns its id, which the tests put into document fields such
    // as _IDANL1BS_. There is no search for an existing code, unlike in Account: a second call
    // with the same code asks for a second row. The estimate test relies on this, adding "075
    // 07020000000 111" in each round with another VIDKLASS_ and referring to the row by the id it
    // got, not by the code.
    int Code(const char* book, const QString& code, const QVariantMap& more = {})
    {
        // The code is stored just as given, blanks included, and the forms differ in how they
        // print it. The estimate assignments turn "075 07020000000 111" into 07507020000000111,
        // and the request breakdown likewise drops the blanks, but the obligation information
        // prints "075 07020000000 225" as it stands. A test of the blanks therefore has to pass
        // them here.
        QVariantMap values{{QStringLiteral("CODE_"), code}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        // insert replaces a value under the same key, so more can override CODE_ and ELEMENT_ as
        // well as add fields. The estimate test adds VIDKLASS_ this way: "0" prints the title
        // РАСХОДЫ, "1" prints ДОХОДЫ, and with "2" the account decides, СМТ.ДП.1 giving
        // ПОСТУПЛЕНИЯ and СМТ.РВ.1 giving ВЫБЫТИЕ.
        for (auto it = more.begin(); it != more.end(); ++it)
            values.insert(it.key(), it.value());
        // The tests also use the id to make a reference that finds nothing: kbk + 1000 in the
        // estimate, ink + paper + 1000 in the reconciliation. This holds as long as the catalogue
        // has no row with so high an id. Such a reference prints as empty text and raises no
        // message. When it stands in the first row of the estimate, the title and the words of the
        // total are empty too, even though the second row refers to a КБК that exists.
        return this->Host().AddRow(QString::fromUtf8(book), values);
    }
    // The forms are a budget institution's.
    void SetUp() override
    {
        // The base goes first: the next line already uses the host, which belongs to the base
        // fixture.
        TPrintSuite<Dbf>::SetUp();
        // Set before the test body runs, so catalogues, documents and prints of a test all meet
        // the same mode.
        this->Host().BudgetModeOn = true;
    }
    // An account of the chart, made the first time a test asks for it.
    int Account(const QString& code, const QString& source, const QString& first = QString(), const QString& second = QString())
    {
        // An id of 0 stands for an account that is not in the chart. A known account is returned
        // as it is, and source, first and second are then ignored, so two calls in one test with
        // the same code but other books would both get the account of the first call.
        const int known = this->AccountId(code);
        // first and second name the catalogues behind the account's two classifications; an empty
        // name leaves one out. This shows in the reconciliation. Account 105.36 has
        // СПРАВОЧНИК.МАТЕРИАЛЫ as its second, so its rows print the item's code and name and stand
        // in the order М-1, М-2, though the document lists М-2 first. Account 209.36 has no second
        // one: the same item ids print as empty cells and the rows keep the document's order.
        return known != 0 ? known : this->ChartAccount(code, false, 0, source, first, second);
    }
    // Runs in the reverse order of SetUp: the flag is cleared while the host can still be used,
    // and only then does the base take its own things down. Swapping the two lines would touch the
    // host after the base has finished with it.
    void TearDown() override
    {
        this->Host().BudgetModeOn = false;   // a budget test's mode ends with it, failed or not
        TPrintSuite<Dbf>::TearDown();
    }
    // Prints the document with the chosen template; no message expected.
    TPrinted PrintQuietly(int id, const QString& kind, const QString& form)
    {
        // The template name has to be in place before Print, which is given only the id and the
        // kind of document. It stays set afterwards, so each print must name its own form. The
        // breakdown test prints one stored document twice this way, first as РАСШ_ПО_КВАРТАЛАМ and
        // then as РАСШ_ПО_МЕСЯЦАМ.
        this->Choice = form;
        // Print gets an id and not the document object, so the document must have gone through
        // Write, and values set on it later would not be passed along. Fields a test leaves out
        // matter as well: an obligation without _BDATE_ and _EDATE_ prints its term from the basis
        // date to the end of that year, "с 14.03.2024 по 31.12.2024", although the document itself
        // is dated 20.03.2024.
        TPrinted printed = this->Print(id, kind);
        // Taken once, after the print, and kept: both checks below and their failure texts read
        // the same list.
        const QStringList m = this->TakeMessages();
        // EXPECT and not ASSERT, because ASSERT leaves with a bare return, which does not compile
        // in a function that returns a value. The test goes on after a failure here, which is why
        // the callers repeat ASSERT_TRUE(printed.Shown) before they read the sheet. The messages
        // are joined into the failure text since they may tell why nothing was shown.
        EXPECT_TRUE(printed.Shown) << m.join('\n').toStdString();
        // A form that is shown but also raises a message fails too. So a reference that is not
        // found, a missing КОСГУ or a row with a zero sum has to be handled by the form silently.
        EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString();
        // The result carries both the text of the sheet and the book behind it. The reformation
        // test uses the two: it compares the text first, then writes the book to an Excel file and
        // to a PDF and looks for the same working numbers there. Those later checks are passed
        // over when the Excel rows or the PDF text come back empty, but the PDF file itself must
        // be made.
        return printed;
    }
    // The rows of the sheet between the first row holding `from` and the first later row holding
    // `to` (both left out).
    QStringList Between(const TPrinted& printed, const QString& from, const QString& to)
    {
        // Stays empty when no row holds `from`, so a missing heading shows up as a plain
        // difference from the expected rows.
        QStringList lines;
        bool inside = false;
        // A row of the sheet is one line of the text, with its cells joined by "|". A mark may
        // therefore span cells, as "Количество|Сумма" does, which picks the lower line of a table
        // heading. Marks are matched as parts of a line, with case: "Итого" would also stop at
        // "Итого расходов", so the estimate test, which expects its total row, ends at
        // "Руководитель" instead.
        for (const QString& line : printed.Text().split('\n')) {
            // The order of the three checks matters. The end is tested before the row is taken,
            // which leaves the `to` row out, and it counts only once inside, so the same words
            // above the heading do no harm.
            if (inside && line.contains(to))
                break;
            // Rows are taken whole and in the order of the sheet, empty cells included. That lets
            // a test compare the complete table, and an extra row fails it as surely as a missing
            // one: the reformation expects a single row from a document of two, since the second
            // has a sum of 0.
            if (inside)
                lines << line;
            // Stands last so that the `from` row is not collected itself, and a row holding both
            // marks opens the stretch without closing it at once. Once inside, a further row with
            // `from` is an ordinary row and is collected.
            if (!inside && line.contains(from))
                inside = true;
        }
        // When `to` does not occur, the rows run to the end of the sheet. The reconciliation asks
        // for this on purpose with "\x01", a character its text does not hold, as nothing follows
        // its table. Its expected list thus also requires that no row, not even an empty one,
        // comes after the last item.
        return lines;
    }
};

using LedgerFormsFb = LedgerForms<false>;
using LedgerFormsDbf = LedgerForms<true>;

#define LEDGER_FORM_TESTS(Suite)                                                                                       \
    TEST_F(Suite, ReformationListsTheEntriesWithWorkingNumbersOfBothSidesAndSkipsZeroSums)                             \
    {                                                                                                                  \
        const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");     \
        const int kbk = Code("СПРАВОЧНИК.КБК", QStringLiteral("07507020000000000130"));                                \
        const int kosgu130 = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("130"));                                         \
        const int result = Account(QStringLiteral("401.10"), QStringLiteral("ВБ"), kbkBook, kosguBook); \
        const int earlier = Account(QStringLiteral("401.30"), QStringLiteral("ВБ"), kbkBook, kosguBook);\
        auto doc = NewDocument(QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), QDate(2024, 1, 9), QStringLiteral("3"), EntityId); \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(1250.0));                                                       \
        Row(*doc, 1, {{"_IDACCBS_", Value(result)}, {"_IDANL1BS_", Value(kbk)}, {"_IDANL2BS_", Value(kosgu130)},        \
                      {"_IDACCKS_", Value(earlier)}, {"_IDANL1KS_", Value(kbk)}, {"_SUM_", Value(1250.0)}});          \
        Row(*doc, 2, {{"_IDACCBS_", Value(earlier)}, {"_IDACCKS_", Value(result)}, {"_SUM_", Value(0.0)}});            \
        const int id = Write(*doc);                                                                                    \
        TPrinted printed = PrintQuietly(id, QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), QStringLiteral("РЕФОРМАЦИЯ"));  \
        ASSERT_TRUE(printed.Shown);                                                                                    \
        const QString text = printed.Text();                                                                           \
        /* the КБК's first 17 digits, the financing digit, the account and the КОСГУ ("000" without one) */          \
        EXPECT_EQ(Between(printed, QStringLiteral("Счет по кредиту"), QStringLiteral("Итого")),                          \
                  QStringList{QStringLiteral("1|Реформация остатков баланса на счетах по учету средств от ПД|"                 \
                                             "07507020000000000.2.40110.130|07507020000000000.2.40130.000|1250.00")})  \
            << text.toStdString();                                                                                     \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("reformation"));                         \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("07507020000000000.2.40110.130"))) << xls.join('\n').toStdString(); \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("reformation"));                            \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("07507020000000000.2.40130.000"))) << pdfText.toStdString();  \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 1")));                                            \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, ReconciliationFollowsTheItemOrderWithKbkCodeAndName)                                                 \
    {                                                                                                                  \
        const int kbk = Code("СПРАВОЧНИК.КБК", QStringLiteral("07507020000000000340"));                                \
        const int paper = Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("CODE_"), QStringLiteral("М-1")}, \
            {QStringLiteral("DESCR_"), QStringLiteral("Бумага")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        const int ink = Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("CODE_"), QStringLiteral("М-2")}, \
            {QStringLiteral("DESCR_"), QStringLiteral("Тонер")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});  \
        const int stock = Account(QStringLiteral("105.36"), QStringLiteral("ВБ"), QStringLiteral("СПРАВОЧНИК.КБК"),                  \
                                       QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"));                                         \
        const int plain = Account(QStringLiteral("209.36"), QStringLiteral("ВБ"), QStringLiteral("СПРАВОЧНИК.КБК")); \
        for (const bool ordered : {true, false}) {                                                                     \
            SCOPED_TRACE(ordered ? "materials account" : "account without items");                                     \
            const int account = ordered ? stock : plain;                                                               \
            auto doc = NewDocument(QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), QDate(2024, 2, 1), QStringLiteral("4"), EntityId); \
            SetValue(doc->Header, "_IDACCBS_", Value(account));                                                        \
            Row(*doc, 1, {{"_IDACCBS_", Value(account)}, {"_IDANL1BS_", Value(kbk)}, {"_IDANL2BS_", Value(ink)},       \
                          {"_SUM_", Value(30.0)}, {"_SUMREG_", Value(30.0)}});                                         \
            Row(*doc, 2, {{"_IDACCBS_", Value(account)}, {"_IDANL1BS_", Value(kbk)}, {"_IDANL2BS_", Value(paper)},     \
                          {"_SUM_", Value(20.0)}, {"_SUMREG_", Value(25.0)}});                                         \
            Row(*doc, 3, {{"_IDACCBS_", Value(account)}, {"_IDANL2BS_", Value(ink + paper + 1000)},                    \
                          {"_SUM_", Value(5.0)}});                                                                     \
            const int id = Write(*doc);                                                                                \
            TPrinted printed = PrintQuietly(id, QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ")); \
            ASSERT_TRUE(printed.Shown);                                                                                \
            const QStringList lines = Between(printed, QStringLiteral("Количество|Сумма"), QStringLiteral("\x01"));    \
            const QStringList expected = ordered                                                                       \
                ? QStringList{QStringLiteral("07507020000000000340|М-1|Бумага|0|25.00|0|20.00"),                        \
                              QStringLiteral("07507020000000000340|М-2|Тонер|0|30.00|0|30.00"),                         \
                              /* an item that is not found, and no КБК: empty texts */                                \
                              QStringLiteral("|||0|0.00|0|5.00")}                                                      \
                : QStringList{QStringLiteral("07507020000000000340|||0|30.00|0|30.00"),                                 \
                              QStringLiteral("07507020000000000340|||0|25.00|0|20.00"),                                 \
                              QStringLiteral("|||0|0.00|0|5.00")};                                                     \
            EXPECT_EQ(lines, expected) << printed.Text().toStdString();                                                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, EstimateAssignmentsTitleFollowsTheKindOfTheFirstClassification)                                      \
    {                                                                                                                  \
        const int kosgu = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("211"), {{QStringLiteral("DESCR_"), QStringLiteral("Заработная плата")}}); \
        const int income = Account(QStringLiteral("СМТ.ДП.1"), QString());                             \
        const int outgo = Account(QStringLiteral("СМТ.РВ.1"), QString());                               \
        struct TCase { const char* Kind; int Account; bool Found; const char* Title; const char* Total; };             \
        const TCase cases[] = {                                                                                        \
            {"0", 0, true, "РАСХОДЫ", "Итого расходов"},                                                               \
            {"1", 0, true, "ДОХОДЫ", "Итого доходов"},                                                                 \
            {"2", income, true, "ПОСТУПЛЕНИЯ", "Итого поступления"},                                                   \
            {"2", outgo, true, "ВЫБЫТИЕ", "Итого выбытие"},                                                            \
            {"0", 0, false, "", ""},                                                                                   \
        };                                                                                                             \
        int number = 0;                                                                                                \
        for (const TCase& c : cases) {                                                                                 \
            SCOPED_TRACE(c.Title);                                                                                     \
            const int kbk = Code("СПРАВОЧНИК.КБК", QStringLiteral("075 07020000000 111"),                         \
                                 {{QStringLiteral("VIDKLASS_"), QString::fromUtf8(c.Kind)}});                          \
            auto doc = NewDocument(QStringLiteral("СМЕТНЫЕ_НАЗНАЧЕНИЯ"), QDate(2024, 1, 15), QString::number(++number), EntityId); \
            SetValue(doc->JournalRecord, "_DOCSUM_", Value(700.0));                                                    \
            Row(*doc, 1, {{"_IDACCBS_", Value(c.Account)}, {"_IDANL1BS_", Value(c.Found ? kbk : kbk + 1000)},         \
                          {"_IDANL2BS_", Value(kosgu)}, {"_SUM_", Value(500.0)}});                                      \
            Row(*doc, 2, {{"_IDACCBS_", Value(c.Account)}, {"_IDANL1BS_", Value(kbk)}, {"_SUM_", Value(200.0)}});      \
            const int id = Write(*doc);                                                                                \
            TPrinted printed = PrintQuietly(id, QStringLiteral("СМЕТНЫЕ_НАЗНАЧЕНИЯ"), QStringLiteral("СМЕТНЫЕ_НАЗНАЧЕНИЯ")); \
            ASSERT_TRUE(printed.Shown);                                                                                \
            const QStringList lines = Between(printed, QStringLiteral("Наименование показателя"), QStringLiteral("Руководитель")); \
            const QString kbkText = c.Found ? QStringLiteral("07507020000000111|") : QStringLiteral("|");            \
            EXPECT_EQ(lines, (QStringList{QString::fromUtf8(c.Title),                                                  \
                                          kbkText + QStringLiteral("211|Заработная плата|500.00"),                     \
                                          QStringLiteral("07507020000000111|||200.00"),                             \
                                          QString::fromUtf8(c.Total) + QStringLiteral("|||700.00")}))                   \
                << printed.Text().toStdString();                                                                       \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, StrictReportingFormsPrintALinePerRowAndTheWriteOffActNoTotal)                                        \
    {                                                                                                                  \
        const int blank = Host().AddRow(QStringLiteral("СПРАВОЧНИК.БСО"), {{QStringLiteral("DESCR_"), QStringLiteral("Квитанция")}, \
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        const std::pair<const char*, const char*> forms[] = {{"ПОСТУПЛЕНИЕ_БСО", "ПРИХОДНЫЙ_ОРДЕР_БСО"},               \
                                                             {"ПЕРЕМЕЩЕНИЕ_БСО", "ТРЕБОВАНИЕ_НАКЛАДНАЯ_БСО"},          \
                                                             {"СПИСАНИЕ_БСО", "АКТ_СПИСАНИЯ_БСО"}};                    \
        for (const auto& [kind, form] : forms) {                                                                       \
            SCOPED_TRACE(form);                                                                                        \
            auto doc = NewDocument(QString::fromUtf8(kind), QDate(2024, 3, 4), QStringLiteral("12"), EntityId);       \
            SetValue(doc->JournalRecord, "_DOCSUM_", Value(15.0));                                                     \
            Row(*doc, 1, {{"_IDBSO_", Value(blank)}, {"_SERIE_", Value(QStringLiteral("АБ"))}, {"_BNUM_", Value(QStringLiteral("000101"))}, \
                          {"_ENUM_", Value(QStringLiteral("000150"))}, {"_COL_", Value(50.0)}, {"_SUM_", Value(10.0)}}); \
            Row(*doc, 2, {{"_IDBSO_", Value(blank)}, {"_SERIE_", Value(QStringLiteral("АВ"))}, {"_BNUM_", Value(QStringLiteral("000001"))}, \
                          {"_ENUM_", Value(QStringLiteral("000025"))}, {"_COL_", Value(25.0)}, {"_SUM_", Value(5.0)}}); \
            const int id = Write(*doc);                                                                                \
            TPrinted printed = PrintQuietly(id, QString::fromUtf8(kind), QString::fromUtf8(form));                     \
            ASSERT_TRUE(printed.Shown);                                                                                \
            const bool act = QString::fromUtf8(form) == QStringLiteral("АКТ_СПИСАНИЯ_БСО");                           \
            QStringList expected{QStringLiteral("1|Квитанция|АБ|000101|000150|50|10.00"),                              \
                                 QStringLiteral("2|Квитанция|АВ|000001|000025|25|5.00")};                              \
            if (!act)                                                                                                  \
                expected << QStringLiteral("|Итого|||||15.00");                                                        \
            EXPECT_EQ(Between(printed, QStringLiteral("Наименование бланка"), QStringLiteral("________________")),     \
                      expected) << printed.Text().toStdString();                                                       \
            EXPECT_EQ(printed.Text().contains(QStringLiteral("Итого")), !act);                                         \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, ContractExecutionPrintsTheVariantOfItsKindWithItsBasis)                                              \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), QDate(2024, 5, 6), QStringLiteral("7"), EntityId); \
        SetValue(doc->Header, "_TYPE_", Value(1));                                                                     \
        SetValue(doc->Header, "_DATEOS_", Value(QDate(2024, 5, 2)));                                                   \
        SetValue(doc->Header, "_NUMOS_", Value(QStringLiteral("15-р")));                                              \
        SetValue(doc->Header, "_DESCROS_", Value(QStringLiteral("Соглашение сторон")));                               \
        SetValue(doc->Header, "_SUMOPL_", Value(4000.0));                                                              \
        const int id = Write(*doc);                                                                                    \
        TPrinted printed = PrintQuietly(id, QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ")); \
        ASSERT_TRUE(printed.Shown);                                                                                    \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("2. Расторжение контракта"))) << text.toStdString();                  \
        EXPECT_TRUE(text.contains(QStringLiteral("Основание расторжения|02.05.2024, N 15-р, Соглашение сторон")));     \
        EXPECT_TRUE(text.contains(QStringLiteral("|4000.00")));                                                        \
        EXPECT_FALSE(text.contains(QStringLiteral("1. Исполнение")));                                                  \
        EXPECT_FALSE(text.contains(QStringLiteral("3. Иные")));                                                        \
        EXPECT_TRUE(text.contains(QStringLiteral("Руководитель")));                                                    \
    }                                                                                                                  \
    TEST_F(Suite, RequestBreakdownNamesTheFundsAndPrintsKbkWithoutBlanks)                                              \
    {                                                                                                                  \
        const int kbk = Code("СПРАВОЧНИК.КБК", QStringLiteral("075 07020000000 226"));                            \
        const int kosgu = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("226"));                                            \
        const std::pair<const char*, const char*> kinds[] = {                                                          \
            {"1", "Средства от приносящей доход деятельности"},                                                        \
            {"2", "Средства дополнительного бюджетного финансирования"},                                               \
            {"", "средства бюджета"}};                                                                                 \
        int number = 0;                                                                                                \
        for (const auto& [code, words] : kinds) {                                                                      \
            auto doc = NewDocument(QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), QDate(2024, 4, 1), QString::number(++number), EntityId); \
            SetValue(doc->Header, "_VIDSR_", Value(QString::fromUtf8(code)));                                          \
            SetValue(doc->JournalRecord, "_DOCSUM_", Value(300.0));                                                    \
            Row(*doc, 1, {{"_IDANL1BS_", Value(kbk)}, {"_IDANL2BS_", Value(kosgu)}, {"_NOTE_", Value(QStringLiteral("связь"))}, \
                          {"_SUM_", Value(300.0)}});                                                                   \
            const int id = Write(*doc);                                                                                \
            TPrinted printed = PrintQuietly(id, QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), QStringLiteral("РАСШ_К_ЗАЯВКЕ")); \
            ASSERT_TRUE(printed.Shown);                                                                                \
            const QString text = printed.Text();                                                                       \
            EXPECT_TRUE(text.contains(QStringLiteral("Вид средств|") + QString::fromUtf8(words))) << text.toStdString(); \
            EXPECT_TRUE(text.contains(QStringLiteral("07507020000000226|226|связь|300.00"))) << text.toStdString(); \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, BreakdownByQuartersAddsUpAcrossPagesAndByMonthsTakesEachRowsOwn)                                     \
    {                                                                                                                  \
        const int first = OwnAccount(0, QStringLiteral("40702810000000000004"), QString(), QString());                \
        const int odd = OwnAccount(0, QStringLiteral("4070281000000000000Б"), QString(), QString());                  \
        auto doc = NewDocument(QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), QDate(2024, 4, 2), QStringLiteral("21"), EntityId); \
        Row(*doc, 1, {{"_IDANL3BS_", Value(first)}, {"_SUM_", Value(600.0)}, {"_SUM01_", Value(100.0)},                \
                      {"_SUM3_", Value(200.0)}, {"_SUM12_", Value(300.0)}});                                           \
        Row(*doc, 2, {{"_IDANL3BS_", Value(first)}, {"_SUM_", Value(50.0)}, {"_SUM02_", Value(50.0)}});                \
        Row(*doc, 3, {{"_IDANL3BS_", Value(odd)}, {"_SUM_", Value(70.0)}, {"_SUM4_", Value(70.0)}});                   \
        const int id = Write(*doc);                                                                                    \
        TPrinted quarters = PrintQuietly(id, QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"),                                 \
                                         QStringLiteral("РАСШ_ПО_КВАРТАЛАМ"));                       \
        ASSERT_TRUE(quarters.Shown);                                                                                   \
        QStringList firstQuarters, lastPage;                                                                           \
        for (const QString& line : quarters.Text().split('\n'))                                                        \
            if (line.contains(QStringLiteral(" квартал|")))                                                            \
                firstQuarters << line;                                                                                 \
        /* three pages of four quarters; column 4 runs on, the odd account goes to column 2 */                        \
        ASSERT_EQ(firstQuarters.size(), 12) << quarters.Text().toStdString();                                          \
        EXPECT_EQ(firstQuarters.mid(0, 4), (QStringList{QStringLiteral("1 квартал|0.00|0.00|300.00|0.00"),              \
                                                        QStringLiteral("2 квартал|0.00|0.00|0.00|0.00"),                \
                                                        QStringLiteral("3 квартал|0.00|0.00|0.00|0.00"),                \
                                                        QStringLiteral("4 квартал|0.00|0.00|300.00|0.00")}));           \
        EXPECT_EQ(firstQuarters.at(4), QStringLiteral("1 квартал|0.00|0.00|350.00|0.00"));                              \
        EXPECT_EQ(firstQuarters.at(9), QStringLiteral("2 квартал|70.00|0.00|0.00|0.00")) << quarters.Text().toStdString(); \
        EXPECT_TRUE(quarters.Text().contains(QStringLiteral("Счет 4070281000000000000Б"))) << quarters.Text().toStdString(); \
        EXPECT_TRUE(quarters.Text().contains(QStringLiteral("Счет 40702810000000000004")));                             \
        TPrinted months = PrintQuietly(id, QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"),                                   \
                                       QStringLiteral("РАСШ_ПО_МЕСЯЦАМ"));                                \
        ASSERT_TRUE(months.Shown);                                                                                     \
        QStringList januaries, marches;                                                                                \
        for (const QString& line : months.Text().split('\n')) {                                                        \
            if (line.startsWith(QStringLiteral("Январь|")))                                                            \
                januaries << line;                                                                                     \
            if (line.startsWith(QStringLiteral("Март|")))                                                              \
                marches << line;                                                                                       \
        }                                                                                                              \
        /* each row sets its own months: the second row's January is 0 again */                                     \
        EXPECT_EQ(januaries, (QStringList{QStringLiteral("Январь|0.00|0.00|100.00|0.00"),                              \
                                          QStringLiteral("Январь|0.00|0.00|0.00|0.00"),                                 \
                                          QStringLiteral("Январь|0.00|0.00|0.00|0.00")})) << months.Text().toStdString(); \
        EXPECT_EQ(marches.value(0), QStringLiteral("Март|0.00|0.00|200.00|0.00"));                                     \
    }                                                                                                                  \
    TEST_F(Suite, ObligationInformationRunsFromTheBasisDateToTheEndOfItsYear)                                          \
    {                                                                                                                  \
        const int kbk = Code("СПРАВОЧНИК.КБК", QStringLiteral("075 07020000000 225"));                            \
        const int kosgu = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("225"));                                            \
        struct TCase { QDate Start, End; const char* Period; };                                                        \
        const TCase cases[] = {                                                                                        \
            {QDate(), QDate(), "с 14.03.2024 по 31.12.2024"},                                                          \
            {QDate(2024, 4, 1), QDate(2024, 9, 30), "с 01.04.2024 по 30.09.2024"}};                                    \
        int number = 0;                                                                                                \
        for (const TCase& c : cases) {                                                                                 \
            auto doc = NewDocument(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), QDate(2024, 3, 20), QString::number(++number), EntityId); \
            SetValue(doc->Header, "_DATDOCOSN_", Value(QDate(2024, 3, 14)));                                           \
            SetValue(doc->Header, "_NUMDOCOSN_", Value(QStringLiteral("К-9")));                                       \
            if (c.Start.isValid()) {                                                                                   \
                SetValue(doc->Header, "_BDATE_", Value(c.Start));                                                      \
                SetValue(doc->Header, "_EDATE_", Value(c.End));                                                        \
            }                                                                                                          \
            Row(*doc, 1, {{"_IDANL1BS_", Value(kbk)}, {"_IDANL2BS_", Value(kosgu)}, {"_SUM_", Value(900.0)}});         \
            const int id = Write(*doc);                                                                                \
            TPrinted printed = PrintQuietly(id, QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), QStringLiteral("СВЕДЕНИЯ_О_БО")); \
            ASSERT_TRUE(printed.Shown);                                                                                \
            const QString text = printed.Text();                                                                       \
            EXPECT_TRUE(text.contains(QStringLiteral("Срок исполнения обязательства|") + QString::fromUtf8(c.Period))) \
                << text.toStdString();                                                                                 \
            /* the КБК as it is stored */                                                                            \
            EXPECT_TRUE(text.contains(QStringLiteral("075 07020000000 225|225||900.00"))) << text.toStdString();  \
            EXPECT_TRUE(text.contains(QStringLiteral("Вид средств|средства бюджета")));                               \
        }                                                                                                              \
    }

// Each line makes eight tests. TEST_F builds a class name out of the suite's name, so it needs a
// plain identifier, hence the aliases in place of LedgerForms<false>. A failure inside the macro
// is reported with the number of the line that expands it, not of the check. The SCOPED_TRACE
// texts and the printed sheet in the messages are what lead to the failing case, so a new check in
// a loop should bring one of them.
LEDGER_FORM_TESTS(LedgerFormsFb)
LEDGER_FORM_TESTS(LedgerFormsDbf)
