// The forms of a budget institution's ledger and contracts on stored documents: the balance
// reformation's entries with the working numbers of both sides, the reconciliation of a register
// with the ledger in the order of its items, the estimate assignments under the title of their
// classification, the strict-reporting forms, the execution of a state contract, the breakdowns of
// a request and of a contract by months or quarters, and the information on a budget obligation.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"

#include <tuple>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// The column is chosen by the last character of the trimmed account number: 3, 4 and 5 pick the
// column of the same number, and whatever else ends the number, or an empty number, falls to
// column 2. The breakdown by quarters further down relies on the same rule. Its rows print the
// columns 2 to 5 after the label, so the account ending in 4 fills the third amount, "1
// квартал|0.00|0.00|300.00|0.00", while the account ending in the letter Б fills the first, "2
// квартал|70.00|0.00|0.00|0.00".
TEST(BreakdownColumns, TheLastDigitOfTheAccountNumberPicksTheColumn)
{
    // Each pair is a number and the column expected for it. The endings 0, 1 and 7 stand for the
    // digits without a column of their own, the two Cyrillic endings for numbers that close with a
    // letter, and the empty text for a row without an account; all of them give 2. The last pair
    // has blanks on both sides: were they not dropped first, its last character would be a blank
    // and the answer 2 instead of 3. A new column needs a pair here as well as a change to the
    // pairs whose ending it takes over.
    const std::pair<const char*, int> cases[] = {
        {"40702810000000000004", 4}, {"40702810000000000005", 5}, {"40702810000000000002", 2},
        {"40702810000000000003", 3}, {"40702810000000000007", 2}, {"40702810000000000001", 2},
        {"40702810000000000000", 2}, {"4070281000000000000А", 2}, {"40702810-Б", 2},
        {"", 2},                     {"  40702810000000000003  ", 3}};
    // The literals are UTF-8 bytes and two of them end in a Cyrillic letter, which takes two
    // bytes, so they are decoded with fromUtf8 before the last character is looked at. The check
    // is an EXPECT and does not stop the loop: a wrong rule reports all the numbers it breaks in
    // one run. The number is streamed into the message because the line of the failure is the same
    // for the whole table.
    for (const auto& [number, column] : cases)
        EXPECT_EQ(SettlementAccountColumn(QString::fromUtf8(number)), column) << number;
}

// The fixture is a template over the storage flag it hands to TPrintSuite, so one set of helpers
// serves both suites named below. Since the base depends on Dbf, its members are not found by
// plain lookup here and have to be reached through this->. The test bodies need no such prefix:
// TEST_F derives them from a concrete instance of the template. The usual path of a test is to
// fill the books with Code and Account, write a document that refers to the returned ids, print it
// with PrintQuietly and compare a part of the sheet taken by Between.
template <bool Dbf>
class LedgerForms : public TPrintSuite<Dbf>
{
protected:
    // Adds one entry to a reference book and returns its id, which the tests then store in fields
    // such as _IDANL1BS_. Unlike Account it does not look for an entry with the same code: each
    // call makes a new row. The estimate test depends on this, as it asks for the code "075
    // 07020000000 111" in each turn of its loop with another VIDKLASS_ and needs a separate entry
    // for each kind. Looking the code up first would hand it the entry of the first turn, and the
    // title would no longer follow the case.
    int Code(const char* book, const QString& code, const QVariantMap& more = {})
    {
        // The code goes in exactly as given, blanks included, because the forms are told apart by
        // how they print it. For "075 07020000000 226" the request breakdown is expected to show
        // 07507020000000226, while for "075 07020000000 225" the information on an obligation must
        // show the stored text with its blanks. Tidying the code here would make both pass without
        // testing either. ELEMENT_ gets "1" as in the rows the tests add to the books directly, so
        // entries made in either way agree in that field.
        QVariantMap values{{QStringLiteral("CODE_"), code}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        // The extra fields are laid over the defaults, and QVariantMap::insert replaces the value
        // of a key that is already there, so a test may also override CODE_ or ELEMENT_. The order
        // matters: with the defaults put in last they would win. The estimate test passes
        // VIDKLASS_ this way, and the title follows it: "0" gives РАСХОДЫ, "1" ДОХОДЫ, and "2" is
        // settled by the account, ПОСТУПЛЕНИЯ for СМТ.ДП.1 and ВЫБЫТИЕ for СМТ.РВ.1. If the first
        // row's entry is not found, the title is empty, although the second row's is found.
        for (auto it = more.begin(); it != more.end(); ++it)
            values.insert(it.key(), it.value());
        // The id is the only link between the book and the document rows, so tests for an entry
        // that cannot be found start from it and move well past the ids just made: kbk + 1000 in
        // the estimate form, ink + paper + 1000 in the reconciliation. The forms must print empty
        // texts for such an id and still keep the row with its sum, as in "|||0|0.00|0|5.00".
        // Adding more than a thousand rows to those books between the two steps could turn the
        // made-up id into a real one.
        return this->Host().AddRow(QString::fromUtf8(book), values);
    }
    // The forms are a budget institution's.
    void SetUp() override
    {
        // The base set-up runs first and the mode is switched on after it, so nothing the base
        // does can undo the switch. From here on the helpers and the whole test body, from the
        // accounts and documents they make to the printing, work with the flag on. A suite that
        // overrides SetUp again has to call this one, or its forms are printed outside the budget
        // mode.
        TPrintSuite<Dbf>::SetUp();
        this->Host().BudgetModeOn = true;
    }
    // An account of the chart, made the first time a test asks for it.
    int Account(const QString& code, const QString& source, const QString& first = QString(), const QString& second = QString())
    {
        // AccountId is read here as giving 0 for a code that the chart does not hold; any other
        // value is the id of an account already there. That account is returned as it is, and
        // source, first and second are then ignored. Two calls with one code and different books
        // therefore give the same account with the properties it got first. A test that needs
        // other analytics has to take another code, as the reconciliation does with 105.36 and
        // 209.36, rather than ask for the same one again.
        const int known = this->AccountId(code);
        // The two books set what the account is broken down by, and the forms depend on it. The
        // reconciliation writes the same item ids under both its accounts: 105.36, made with КБК
        // and МАТЕРИАЛЫ, prints "М-1|Бумага" ahead of "М-2|Тонер" although the rows were entered
        // the other way round, while 209.36, made with КБК alone, leaves code and name empty and
        // keeps the order of entry. The source shows in the working number: accounts asked for
        // with ВБ are expected with the digit 2, as in "07507020000000000.2.40110.130".
        return known != 0 ? known : this->ChartAccount(code, false, 0, source, first, second);
    }
    // GoogleTest calls TearDown also after a fatal failure, because ASSERT_ returns from the test
    // body alone. That is what the tests count on: many of them leave early at
    // ASSERT_TRUE(printed.Shown), and a reset written at the end of the body would be passed over
    // then. It has to stay here, paired with the switch in SetUp, for the flag not to reach a test
    // that expects the ordinary mode.
    void TearDown() override
    {
        // The steps run in the reverse order of SetUp: the flag is put back while the base has not
        // yet begun its own tear-down, and the base comes last. Host() is an inherited member, so
        // it should not be used after the base has finished. The value is set to false outright
        // and not restored from a saved one, which means that a suite built on this fixture cannot
        // carry the mode over from outside.
        this->Host().BudgetModeOn = false;   // a budget test's mode ends with it, failed or not
        TPrintSuite<Dbf>::TearDown();
    }
    // Prints the document with the chosen template; no message expected.
    TPrinted PrintQuietly(int id, const QString& kind, const QString& form)
    {
        // The template is set before Print, which gets the kind but not the form. The kind alone
        // does not settle it: РАСШИФРОВКА_К_ДОГОВОРУ is printed here with four templates and
        // РЕФОРМАЦИЯ_БАЛАНСА with two. The choice stays in the fixture afterwards, so each call
        // sets it anew. One test prints the same document twice: by quarters the sums run on, 100
        // + 200 = 300 in the first quarter and 300 + 50 = 350 on the next page, while by months
        // the second row's January is 0.00 again.
        this->Choice = form;
        // The id is the one Write returned, so the form is made from the stored document and not
        // from the data sets the test filled; a field set after Write would not show. The kind
        // must be the one the document was created with. The result is handed back even when
        // nothing was shown, which is why the tests repeat the check as ASSERT_TRUE(printed.Shown)
        // before they read the text or dereference Book for the XLS and PDF output.
        TPrinted printed = this->Print(id, kind);
        // The messages are collected after the print, so they include what the printing itself
        // reported, and they are kept in a variable because both checks below quote them: if the
        // form is not shown, the message is usually the quickest way to the reason. The checks are
        // EXPECT and cannot be ASSERT, since GoogleTest's fatal assertions return without a value
        // and this function returns one. A form that is shown but also reports something fails
        // too; a test that expects a message has to call Print itself.
        const QStringList m = this->TakeMessages();
        EXPECT_TRUE(printed.Shown) << m.join('\n').toStdString();
        EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString();
        return printed;
    }
    // The rows of the sheet between the first row holding `from` and the first later row holding
    // `to` (both left out).
    QStringList Between(const TPrinted& printed, const QString& from, const QString& to)
    {
        // The list stays empty in two cases: no row holds the start text, or the end row follows
        // it directly. The result does not tell them apart. The menu form without items expects
        // the empty list between "Наименование продукта" and "Кладовщик", and there the block
        // above, which ends at the same "Наименование продукта", is compared first. Tests with a
        // non-empty expectation have no such question, as a heading that is not printed leaves
        // them with nothing to match.
        QStringList lines;
        // The flag splits the walk into two states. Until the start row is met, rows are passed
        // over and the end text is not looked for; after it, rows are gathered and the start text
        // is not looked for. It is never set back, so one call yields one block. A sheet with
        // several blocks under headings of their own needs a call for each, as the contract
        // registration does for the budget sources, the other sources and the subjects.
        bool inside = false;
        // Each line of the text is one row of the sheet with its cells joined by "|", so a
        // comparison covers the order and the number of the cells too. In the menu form
        // "Воспитанники|120.00|50|6000.00|0|650.00" holds the norm of 120 times 50 persons, no
        // staff, and the issued 150 + 500; the staff row adds 100 and the total is 750.00. The
        // loop runs over the list returned by split, which owns its strings and lives as long as
        // the loop, although the text it was cut from is already gone.
        for (const QString& line : printed.Text().split('\n')) {
            // The end text is tested before the row is stored, so the closing row stays out, and
            // only once inside, so the same words higher up on the sheet do no harm. Any row that
            // contains the text closes the block, even in the middle of a cell. The
            // strict-reporting test therefore stops at the signature line and not at "Итого", as
            // the total row belongs to what it compares. The reconciliation passes the character
            // \x01, which its rows do not hold, to read on to the last row of the sheet.
            if (inside && line.contains(to))
                break;
            // Rows are taken whole and unfiltered, so an extra row, even an empty one, breaks the
            // comparison. That is how the skipped entries are proved: the reformation writes a
            // second row with the sum 0.0 and expects one line between the headings. Likewise the
            // contract registration adds a financing row of 999 marked DEL_ "1" and expects 50.00
            // for that classification in 2024 and 100 + 50 = 150.00 in the total.
            if (inside)
                lines << line;
            // The start is looked for after the other two steps, so the flag acts from the next
            // row on and the heading itself is left out. Done at the top of the loop, it would put
            // the heading into the list, and a row that holds both texts would open and close the
            // block at once. The match is by part of the row, and it may span cells:
            // "Количество|Сумма" finds two neighbouring column headings, which tells their row
            // from others that hold just one of the words.
            if (!inside && line.contains(from))
                inside = true;
        }
        // Reaching this point without the break means that the end text was not found after the
        // start; the list then runs to the last row and no error is raised here. In a test that
        // names a real closing row this shows up as surplus rows in the comparison. For that
        // reason the tests stream the whole printed text into the failure message, where it can be
        // seen whether the closing row was renamed or not printed.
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
            Row(*doc, 1, {{"_IDBSO_", Value(blank)}, {"_CODE_", Value(QStringLiteral("АБ"))}, {"_BNUM_", Value(QStringLiteral("000101"))}, \
                          {"_ENUM_", Value(QStringLiteral("000150"))}, {"_COL_", Value(50.0)}, {"_SUM_", Value(10.0)}}); \
            Row(*doc, 2, {{"_IDBSO_", Value(blank)}, {"_CODE_", Value(QStringLiteral("АВ"))}, {"_BNUM_", Value(QStringLiteral("000001"))}, \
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
    }                                                                                                                 \
    TEST_F(Suite, Form173PrintsBudgetAndOtherSourcesOnTwoPagesWithTheResultLast)                                     \
    {                                                                                                                  \
        const int assets = Account(QStringLiteral("201.11.1"), QStringLiteral("БТ"));                                  \
        const int other = Account(QStringLiteral("201.12.1"), QStringLiteral("БТ"));                                   \
        const int debts = Account(QStringLiteral("302.11.1"), QStringLiteral("БТ"));                                   \
        const int result = Account(QStringLiteral("401.30.1"), QStringLiteral("БТ"));                                 \
        const int own = Account(QStringLiteral("201.11.2"), QStringLiteral("ВБ"));                                     \
        const int ownResult = Account(QStringLiteral("401.30.2"), QStringLiteral("ВБ"));                               \
        /* last year's entry gives the opening balances of the year */                                                 \
        PostedEntry({{QStringLiteral("DOCDATE_"), QDate(2023, 12, 15)}, {QStringLiteral("DOCNUM_"), QStringLiteral("1")}, \
                     {QStringLiteral("CONNECT_"), 9801}, {QStringLiteral("IDCODE_"), Host().KindId(QStringLiteral("ОПЕРАЦИЯ"))}, \
                     {QStringLiteral("IDACCDT_"), assets}, {QStringLiteral("IDACCCT_"), debts}, {QStringLiteral("SUM_"), 1000.0}}); \
        auto doc = NewDocument(QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), QDate(2024, 1, 20), QStringLiteral("173"), EntityId); \
        const std::tuple<int, int, double> rows[] = {{assets, result, 300}, {debts, assets, 100}, {own, ownResult, 50},  \
                                                     {assets, debts, 0},    {other, debts, 70},   {debts, other, 70}};     \
        int npp = 0;                                                                                                   \
        for (const auto& [debit, credit, sum] : rows)                                                                  \
            Row(*doc, ++npp, {{"_IDACCBS_", Value(debit)}, {"_IDACCKS_", Value(credit)}, {"_SUM_", Value(sum)}});       \
        const int id = Write(*doc);                                                                                    \
        TPrinted printed = PrintQuietly(id, QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), QStringLiteral("ФОРМА_173"));        \
        ASSERT_TRUE(printed.Shown);                                                                                    \
        QStringList lines;                                                                                             \
        for (const QString& line : printed.Text().split('\n'))                                                         \
            if (line.contains(QStringLiteral(".000|")) || line.startsWith(QStringLiteral("Итого по разделу")))          \
                lines << line;                                                                                         \
        /* budget page: assets up by 200 (other assets net 0: no line), debts, and the result last */                \
        EXPECT_EQ(lines, (QStringList{QStringLiteral("1.20111.000|1000.00|1200.00"),                                    \
                                      QStringLiteral("Итого по разделу 1|1000.00|1200.00"),                             \
                                      QStringLiteral("1.30211.000|-1000.00|-900.00"),                                   \
                                      QStringLiteral("1.40130.000|0.00|-300.00"),                                       \
                                      QStringLiteral("Итого по разделу 2|-1000.00|-1200.00"),                           \
                                      QStringLiteral("2.20111.000|0.00|50.00"),                                         \
                                      QStringLiteral("Итого по разделу 1|0.00|50.00"),                                  \
                                      QStringLiteral("2.40130.000|0.00|-50.00"),                                        \
                                      QStringLiteral("Итого по разделу 2|0.00|-50.00")}))                               \
            << printed.Text().toStdString();                                                                           \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("form173"));                                \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        if (!PdfText(pdf).isEmpty()) {                                                                                 \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 2"))) << PdfInfo(pdf).toStdString();              \
            EXPECT_TRUE(PdfPageText(pdf, 2).contains(QStringLiteral("2.20111.000")));                                  \
            EXPECT_FALSE(PdfPageText(pdf, 1).contains(QStringLiteral("2.20111.000")));                                 \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, MenuRequirementCostsPerCategoryAndSplitsEachItemBetweenPersonsFedAndStaff)                           \
    {                                                                                                                  \
        auto category = [&](const char* name, const char* staff, double cost) {                                        \
            return Host().AddRow(QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ"),                               \
                                 {{QStringLiteral("DESCR_"), QString::fromUtf8(name)}, {QStringLiteral("ISPERSON_"), QString::fromUtf8(staff)}, \
                                  {QStringLiteral("SUMPIT_"), cost}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        };                                                                                                             \
        const int pupils = category("Воспитанники", "0", 120), staff = category("Персонал", "1", 90);                  \
        auto item = [&](const char* name) {                                                                            \
            return Host().AddRow(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("DESCR_"), QString::fromUtf8(name)}, \
                                                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        };                                                                                                             \
        const int milk = item("Молоко"), bread = item("Хлеб");                                                         \
        for (const bool withRows : {true, false}) {                                                                    \
            SCOPED_TRACE(withRows ? "with rows" : "without rows");                                                     \
            auto doc = NewDocument(QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ"), QDate(2024, 4, 3), withRows ? QStringLiteral("5") : QStringLiteral("6"), EntityId); \
            ASSERT_NE(doc->Extra1, nullptr);                                                                           \
            int n = 0;                                                                                                 \
            for (const auto& [id, count] : {std::pair{pupils, 50.0}, std::pair{staff, 5.0}}) {                         \
                doc->Extra1->Insert();                                                                                 \
                doc->Extra1->SetFieldValue(QStringLiteral("_CONNECT_"), Value(doc->ConnectId));                        \
                doc->Extra1->SetFieldValue(QStringLiteral("_NPP_"), Value(++n));                                       \
                doc->Extra1->SetFieldValue(QStringLiteral("_IDCATDOV_"), Value(id));                                   \
                doc->Extra1->SetFieldValue(QStringLiteral("_COL_"), Value(count));                                     \
                doc->Extra1->Post();                                                                                   \
            }                                                                                                          \
            if (withRows) {                                                                                            \
                Row(*doc, 1, {{"_IDNOM_", Value(bread)}, {"_NOMNAME_", Value(QStringLiteral("Хлеб"))}, {"_IDCATDOV_", Value(pupils)}, \
                              {"_COL_", Value(5.0)}, {"_SUM_", Value(150.0)}});                                         \
                Row(*doc, 2, {{"_IDNOM_", Value(milk)}, {"_NOMNAME_", Value(QStringLiteral("Молоко"))}, {"_IDCATDOV_", Value(pupils)}, \
                              {"_COL_", Value(10.0)}, {"_SUM_", Value(500.0)}});                                        \
                Row(*doc, 3, {{"_IDNOM_", Value(milk)}, {"_NOMNAME_", Value(QStringLiteral("Молоко"))}, {"_IDCATDOV_", Value(staff)}, \
                              {"_COL_", Value(2.0)}, {"_SUM_", Value(100.0)}});                                         \
            }                                                                                                          \
            const int id = Write(*doc);                                                                                \
            TPrinted printed = PrintQuietly(id, QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ"), QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ"));  \
            ASSERT_TRUE(printed.Shown);                                                                                \
            const QString fact = withRows ? QStringLiteral("650.00") : QStringLiteral("0.00");                         \
            EXPECT_EQ(Between(printed, QStringLiteral("Численность персонала"), QStringLiteral("Наименование продукта")), \
                      (QStringList{QStringLiteral("Воспитанники|120.00|50|6000.00|0|") + fact,                          \
                                   QStringLiteral("Персонал|0.00|0|0.00|5|") + (withRows ? QStringLiteral("100.00") : QStringLiteral("0.00")), \
                                   QStringLiteral("Итого|||6000.00|5|") + (withRows ? QStringLiteral("750.00") : QStringLiteral("0.00"))})) \
                << printed.Text().toStdString();                                                                       \
            /* one line per item in the item order, quantities of the persons fed and of the staff */                \
            const QStringList items = Between(printed, QStringLiteral("Наименование продукта"), QStringLiteral("Кладовщик")); \
            EXPECT_EQ(items, withRows ? (QStringList{QStringLiteral("Молоко||10|2"), QStringLiteral("Хлеб||5|0")}) \
                                      : QStringList{}) << printed.Text().toStdString();                                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, ContractRegistrationFinancesByYearAndClassificationAndListsItsSubjects)                              \
    {                                                                                                                  \
        const int contract = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),                                      \
            {{QStringLiteral("DESCR_"), QStringLiteral("Госконтракт 17")}, {QStringLiteral("SPOSOBRAZ_"), QStringLiteral("5")}, \
             {QStringLiteral("GKDATE_"), QDate(2024, 2, 1)}, {QStringLiteral("GKNUM_"), QStringLiteral("17")},           \
             {QStringLiteral("GKDESCR_"), QStringLiteral("Протокол")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        const int kbk1 = Code("СПРАВОЧНИК.КБК", QStringLiteral("075 07020000000 225"));                                \
        const int kbk2 = Code("СПРАВОЧНИК.КБК", QStringLiteral("075 07020000000 226"));                                \
        const int k225 = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("225")), k226 = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("226")), \
                  k310 = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("310"));                                             \
        auto finance = [&](const char* source, const char* year, int kbk, int kosgu, double sum, const char* deleted) { \
            Host().AddRow(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"),                                     \
                          {{QStringLiteral("OWNER_"), contract}, {QStringLiteral("IFIN_"), QString::fromUtf8(source)},   \
                           {QStringLiteral("CODE_"), QString::fromUtf8(year)}, {QStringLiteral("IDKBK_"), kbk},         \
                           {QStringLiteral("IDKOSGU_"), kosgu}, {QStringLiteral("SUM_"), sum},                          \
                           {QStringLiteral("DEL_"), QString::fromUtf8(deleted)}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        };                                                                                                             \
        finance("БТ", "2025", kbk1, k225, 200, "0");                                                                   \
        finance("БТ", "2024", kbk1, k225, 100, "0");                                                                   \
        finance("БТ", "2024", kbk2, k226, 50, "0");                                                                    \
        finance("БТ", "2024", kbk2, k226, 999, "1");                                                                   \
        finance("ВБ", "2024", 0, k310, 30, "0");                                                                       \
        const int unit = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{QStringLiteral("CODE_"), QStringLiteral("796")}, \
            {QStringLiteral("DESCR_"), QStringLiteral("шт")}, {QStringLiteral("KIND_"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ")}, \
            {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                                                       \
        for (const auto& [name, deleted] : {std::pair{"Ремонт кровли", "0"}, std::pair{"Снятый предмет", "1"}})         \
            Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"),                                           \
                          {{QStringLiteral("OWNER_"), contract}, {QStringLiteral("DESCR_"), QString::fromUtf8(name)},    \
                           {QStringLiteral("OKP_"), QStringLiteral("45.22")}, {QStringLiteral("CENA_"), 100.0},         \
                           {QStringLiteral("COL_"), 3.0}, {QStringLiteral("IDEIZM_"), unit}, {QStringLiteral("SUM_"), 300.0}, \
                           {QStringLiteral("DEL_"), QString::fromUtf8(deleted)}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        auto doc = NewDocument(QStringLiteral("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"), QDate(2024, 2, 5), QStringLiteral("8"), EntityId); \
        SetValue(doc->Header, "_IDDOG_", Value(contract));                                                             \
        const int id = Write(*doc);                                                                                    \
        TPrinted printed = PrintQuietly(id, QStringLiteral("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"), QStringLiteral("ГК_РЕГИСТРАЦИЯ")); \
        ASSERT_TRUE(printed.Shown);                                                                                    \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("(первичные)"))) << text.toStdString();                                \
        EXPECT_TRUE(text.contains(QStringLiteral("Способ размещения заказа|5|запрос котировок")));                     \
        EXPECT_TRUE(text.contains(QStringLiteral("Основание заключения контракта|01.02.2024, N 17, Протокол")));       \
        const QString century = QString::number(TDocumentPrinting::Today().year()).left(2);                           \
        const QString empty = QStringLiteral("на ") + century + QStringLiteral("__ г.");                              \
        EXPECT_EQ(Between(printed, QStringLiteral("Финансирование за счет средств бюджета"), QStringLiteral("Финансирование за счет других")), \
                  (QStringList{QStringLiteral("КБК и КОСГУ|на 2024 г|на 2025 г|") + QStringList(4, empty).join('|'),   \
                               QStringLiteral("07507020000000225225|100.00|200.00|0.00|0.00|0.00|0.00"),               \
                               QStringLiteral("07507020000000226226|50.00|0.00|0.00|0.00|0.00|0.00"),                  \
                               QStringLiteral("Итого|150.00|200.00|0.00|0.00|0.00|0.00")})) << text.toStdString();    \
        EXPECT_EQ(Between(printed, QStringLiteral("Финансирование за счет других"), QStringLiteral("Предмет контракта")), \
                  (QStringList{QStringLiteral("КОСГУ|на 2024 г|") + QStringList(5, empty).join('|'),                  \
                               QStringLiteral("310|30.00|0.00|0.00|0.00|0.00|0.00"),                                   \
                               QStringLiteral("Итого|30.00|0.00|0.00|0.00|0.00|0.00")})) << text.toStdString();       \
        EXPECT_EQ(Between(printed, QStringLiteral("Наименование|№|Код ОКП"), QStringLiteral("Сведения представлены")), \
                  (QStringList{QStringLiteral("Ремонт кровли|1|45.22|100.00|3|796|300.00"),                            \
                               QStringLiteral("Итого||||||300.00")})) << text.toStdString();                           \
    }                                                                                                                  \
    TEST_F(Suite, ContractBreakdownPrintsAColumnPerRowAndAtLeastThree)                                                 \
    {                                                                                                                  \
        const int kbk = Code("СПРАВОЧНИК.КБК", QStringLiteral("07507020000000000310"));                                \
        const int kosgu = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("310"));                                            \
        const int account = Account(QStringLiteral("506.10"), QStringLiteral("БТ"), QStringLiteral("СПРАВОЧНИК.КБК"), \
                                    QStringLiteral("СПРАВОЧНИК.КОСГУ"));                                               \
        auto doc = NewDocument(QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), QDate(2024, 4, 5), QStringLiteral("22"), EntityId); \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(300.0));                                                        \
        Row(*doc, 1, {{"_IDACCBS_", Value(account)}, {"_IDANL1BS_", Value(kbk)}, {"_IDANL2BS_", Value(kosgu)},          \
                      {"_NOTE_", Value(QStringLiteral("Мебель"))}, {"_SUM_", Value(300.0)}});                           \
        const int id = Write(*doc);                                                                                    \
        TPrinted printed = PrintQuietly(id, QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), QStringLiteral("РАСШ_К_ДОГОВОРУ")); \
        ASSERT_TRUE(printed.Shown);                                                                                    \
        const QString text = printed.Text();                                                                           \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("Строка|"))), (QStringList{QStringLiteral("Строка"), QStringLiteral("1"), \
                                                                                       QStringLiteral("—"), QStringLiteral("—")})) \
            << text.toStdString();                                                                                     \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("Сумма, руб.|"))),                                        \
                  (QStringList{QStringLiteral("Сумма, руб."), QStringLiteral("300.00"), QStringLiteral("—"), QStringLiteral("—")})); \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("КБК|"))).value(1), QStringLiteral("07507020000000000310")); \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("КОСГУ|"))).value(1), QStringLiteral("310"));             \
        EXPECT_EQ(printed.FindRow(QStringLiteral("Итого по договору")), 21) << text.toStdString();                     \
    }

// Both uses define the same tests; the names do not clash because GoogleTest registers them under
// the suite's name. What is expected has to hold for either storage, so a difference between the
// two shows as a failure in one suite alone. An expanded macro stands on a single line, and
// failures inside it are reported at the line of the use. The streamed texts and the SCOPED_TRACE
// labels are then what leads to the check and the case, so a new check or loop in the macro should
// bring its own.
LEDGER_FORM_TESTS(LedgerFormsFb)
LEDGER_FORM_TESTS(LedgerFormsDbf)
