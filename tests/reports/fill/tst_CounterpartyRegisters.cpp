// The print-outs of the register of settlements on both storages, through the program's own
// templates: the register's group lines (net balance per counterparty, contract and tax), the
// inventory's debtors' and creditors' sheets of the forms ИНВ-17, 0504089 and 511838, and the
// reconciliation act in both modes with its debt line; the register rows live in a data set held
// in memory, and the stored register tables stay empty. Read back from the book and, written as
// .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uCounterpartyRegisters.h"

#include <QTimer>

using namespace tReports;

namespace {

// These ids are shared by the directory rows added in SetUp and the register rows built by Row, so
// the two sides must agree on them. In a register row 0 stands for no counterparty, contract or
// tax, so none of these ids may be 0.
enum : int { Kag1 = 11, Kag2 = 12, Kag3 = 13, Dog1 = 21, Tax1 = 31 };

// The print-outs are built from rows in memory, while the names they show come from directory rows
// in the suite's database. The base depends on the template parameter, so its members have to be
// reached through this-> or the qualified base name.
template <typename B>
class CounterpartyRegisters : public TLedgerSuite<B::value>
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rows below are added through the suite's Db. The
        // fill routines are registered here as well, before a test builds its first report.
        TLedgerSuite<B::value>::SetUp();
        RegisterCounterpartyRegisters();
        // _ID_ is written explicitly instead of being left to the table, so the rows can be
        // referred to by the enum's ids.
        auto add = [](const char* table, int id, const QString& code, const QString& descr) {
            Db()->AddRow(QString::fromUtf8(table), {{QStringLiteral("_ID_"), cds::Value(id)},
                                                  {QStringLiteral("_CODE_"), cds::Value(code)},
                                                  {QStringLiteral("_DESCR_"), cds::Value(descr)}});
        };
        add("СПРАВОЧНИК.КОНТРАГЕНТЫ", Kag1, QStringLiteral("К1"), QStringLiteral("ООО Ромашка"));
        add("СПРАВОЧНИК.КОНТРАГЕНТЫ", Kag2, QStringLiteral("К2"), QStringLiteral("АО Василек"));
        add("СПРАВОЧНИК.КОНТРАГЕНТЫ", Kag3, QStringLiteral("К3"), QStringLiteral("ИП Лютиков"));
        add("СПРАВОЧНИК.ДОГОВОРЫ", Dog1, QStringLiteral("Д1"), QStringLiteral("Договор поставки"));
        add("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ", Tax1, QStringLiteral("НДС"), QStringLiteral("Налог на добавленную стоимость"));
    }
    // Being static, this can be called from the lambda in SetUp, which captures nothing.
    static TReportDb* Db() { return TReportSuite<B::value>::Db; }

    // A report of the key over rows held in memory and a filter record of the table (not stored).
    std::unique_ptr<TDNReport> Report(const QString& key, const QString& code, const QString& rowsTable,
                                      const QString& filterTable, const std::vector<TFields>& rows,
                                      const TFields& filter = {})
    {
        // The template is copied under the same code that is set as TemplateName below, so the
        // report is built from the program's own form.
        this->CopyProgramTemplate(code);
        auto report = std::make_unique<TDNReport>(nullptr, key, QStringLiteral("Отчет"), 0, true);
        // release() gives up the smart pointers' ownership: from here on the report holds both
        // data sets as raw pointers. The rows go to MainDataSet and the filter record to DataSet2.
        report->MainDataSet = OpenRowsInMemory(rowsTable).release();
        report->DataSet2 = OpenRowsInMemory(filterTable).release();
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(report->MainDataSet && report->DataSet2);
        AddRows(*report, rows);
        report->DataSet2->Insert();
        // The default period is the first quarter of 2024. The register heads it as "за I Квартал
        // 2024 г.", and the debt line of the act uses its end date.
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 1, 1)));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 3, 31)));
        // The caller's fields are set after the default dates, so a filter that names _BDATE_ or
        // _EDATE_ replaces them.
        for (const auto& [k, v] : filter)
            report->DataSet2->SetFieldValue(k, v);
        report->DataSet2->Post();
        report->TemplateName = code;
        return report;
    }
    std::unique_ptr<TDNReport> Register(const std::vector<TFields>& rows)
    {
        return Report(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"), QStringLiteral("РЕГИСТР_КОНТРАГЕНТЫ"),
                      QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ"), rows);
    }
    // Called after the builds to show that neither the rows nor the filter record leaked from
    // memory into storage. It covers the tables of both the register and the reconciliation,
    // whichever the test used.
    void ExpectStoredTablesEmpty()
    {
        for (const char* table : {"РЕГИСТР.КОНТРАГЕНТЫ", "РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА", "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ",
                                  "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА"})
            EXPECT_EQ(Db()->RowCount(QString::fromUtf8(table)), 0) << table;
    }
};
TYPED_TEST_SUITE(CounterpartyRegisters, LedgerStorages);

// The account comes in twice, as an id and as its code text, and nothing here checks that they
// match, so the caller must keep them in step. The last three amounts default to 0 because the
// plain register doesn't print them; the inventory sheets show them in columns 4 to 6.
TFields Row(int kag, int dog, int tax, int acc, const QString& code, double dt, double ct, double pod = 0, double npod = 0,
            double prosr = 0)
{
    return {{QStringLiteral("_IDKAG_"), cds::Value(kag)},     {QStringLiteral("_IDDOG_"), cds::Value(dog)},
            {QStringLiteral("_IDNALOG_"), cds::Value(tax)},   {QStringLiteral("_IDACC_"), cds::Value(acc)},
            {QStringLiteral("_ACCDESCR_"), cds::Value(code)}, {QStringLiteral("_SUMDT_"), cds::Value(dt)},
            {QStringLiteral("_SUMCT_"), cds::Value(ct)},      {QStringLiteral("_SUMPOD_"), cds::Value(pod)},
            {QStringLiteral("_SUMNPOD_"), cds::Value(npod)},  {QStringLiteral("_SUMPROSR_"), cds::Value(prosr)}};
}

// Rows as the register window sorts them: by counterparty, contract and account.
std::vector<TFields> RegisterRows()
{
    // Rows of one counterparty stay next to each other. The first three give Kag1 a debit of 100 +
    // 50 + 0 = 150 and a credit of 0 + 80 + 30 = 110. Its row without a contract comes before the
    // contract's rows, so the contract heading appears in the middle of the group.
    return {Row(Kag1, 0, 0, Acc51, QStringLiteral("51"), 100, 0),
            Row(Kag1, Dog1, 0, Acc51, QStringLiteral("51"), 50, 80),
            Row(Kag1, Dog1, 0, Acc10111, QStringLiteral("10111"), 0, 30),
            Row(Kag2, 0, 0, Acc51, QStringLiteral("51"), 0, 40),
            Row(Kag2, 0, 0, 0, QString(), 5, 0),   // neither account nor КБК: counted, not listed
            Row(0, 0, Tax1, Acc01, QStringLiteral("01"), 0, 25)};
}

// The same rows are built three times: for a period, in budget mode and without a start date. Each
// build gets a new report, as a report keeps its own book and filter record.
TYPED_TEST(CounterpartyRegisters, GroupLinesNetTheirRowsAndTheTotalCountsEveryRow)
{
    auto report = this->Register(RegisterRows());
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    // Shows that the report's key led to this fill routine and not to another one.
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillCounterpartyRegister"));
    // Group lines are net and account lines are gross. Kag2 has 5 - 40 = -35, printed as a credit
    // of 35, although the row of 5 has no line of its own. The total adds the gross columns: debit
    // 100 + 50 + 5 = 155, credit 80 + 30 + 40 + 25 = 175. Adding up the nets would give 40 and 60
    // instead.
    const QStringList expected = {
        QStringLiteral("РАСЧЕТЫ С КОНТРАГЕНТАМИ"),
        QStringLiteral("за I Квартал 2024 г."),
        QString(),
        QStringLiteral("Контрагент, договор, налог|Счет|КБК|Дебет|Кредит"),
        // the counterparty's balance covers its contracts: 150 - 110
        QStringLiteral("ООО Ромашка|||40.00|0.00"),
        QStringLiteral("|51||100.00|0.00"),
        // the contract's balance covers only its rows: 50 - 110
        QStringLiteral("  Договор: Договор поставки|||0.00|60.00"),
        QStringLiteral("|51||50.00|80.00"),
        QStringLiteral("|10111||0.00|30.00"),
        QStringLiteral("АО Василек|||0.00|35.00"),
        QStringLiteral("|51||0.00|40.00"),
        QStringLiteral("|||0.00|25.00"),
        QStringLiteral("  Налог: Налог на добавленную стоимость|||0.00|25.00"),
        QStringLiteral("|01||0.00|25.00"),
        QStringLiteral("Итого|||155.00|175.00"),
    };
    EXPECT_EQ(BookRows(*report->Book, 5), expected);
    // The .xls file must give the same text as the book in memory, so one expected list serves
    // both readings.
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 5), expected);
    this->ExpectStoredTablesEmpty();

    // In budget mode the source of finance heads the register.
    this->Shell.Budget = true;
    // Shell.Budget is set before the build and stays set until the test clears it, so the order of
    // these blocks matters.
    auto budget = this->Register(RegisterRows());
    ASSERT_TRUE(budget->BuildReport(false));
    const QStringList rows = BookRows(*budget->Book, 5);
    // Stops the test before rows[3] is indexed in a list that is too short.
    ASSERT_GE(rows.size(), 5);
    EXPECT_EQ(rows[3], QStringLiteral("Источник финансирования: По всем источникам"));
    // Budget mode adds two rows to the heading and leaves the number of body lines as it was: 15
    // rows become 17.
    EXPECT_EQ(rows.size(), expected.size() + 2);

    // Without a start date the register is the balance on its end date.
    this->Shell.Budget = false;
    auto balance = this->Register(RegisterRows());
    // Register has already posted the filter record, so it is put back into edit mode to empty the
    // start date and posted again before the build.
    balance->DataSet2->Edit();
    balance->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate()));
    balance->DataSet2->Post();
    ASSERT_TRUE(balance->BuildReport(false));
    // value(1) returns an empty string when the row is absent, so a missing heading fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(BookRows(*balance->Book, 5).value(1), QStringLiteral("на 31.03.2024"));
}

// The routine runs directly on a book created here, without BuildReport, so the unfinished book is
// still there to read after the break.
TYPED_TEST(CounterpartyRegisters, ABreakEndsTheRegisterWithoutItsTotal)
{
    auto report = this->Register(RegisterRows());
    // Ctrl+C arrives with the first progress step.
    QTimer::singleShot(0, [&report] { report->Broken = true; });
    report->Book = DnF1Book::Create1(nullptr, QStringLiteral("РЕГИСТР_КОНТРАГЕНТЫ"), report.get(), true, false);
    ASSERT_TRUE(report->Book->Created);
    // A zero timer fires only when events are processed. Broken can therefore be set during the
    // fill only if the routine processes events at its progress steps, and the routine must then
    // look at the flag before it writes a line.
    FillCounterpartyRegister(*report);
    const QStringList rows = BookRows(*report->Book, 5);
    // These are the title, the period, an empty row and the column header, the first four rows of
    // the full register.
    EXPECT_EQ(rows.size(), 4);   // the heading and the header only
    EXPECT_FALSE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("Итого")));
}

// The inventory rows: a debtor, a creditor, a tax creditor and a settled row that is on neither sheet.
std::vector<TFields> InventoryRows()
{
    // The side is decided by debit minus credit: 100 - 30 = 70 makes Kag1 a debtor, 10 - 60 = -50
    // makes Kag2 a creditor, 0 - 25 = -25 makes the tax a creditor, and 20 - 20 = 0 leaves Kag3
    // out. In the first three rows _SUMPOD_ and _SUMNPOD_ add up to that balance, as in 60 + 10 =
    // 70.
    return {Row(Kag1, 0, 0, Acc51, QStringLiteral("51"), 100, 30, 60, 10, 5),
            Row(Kag2, Dog1, 0, Acc10111, QStringLiteral("10111"), 10, 60, 50),
            Row(0, 0, Tax1, Acc01, QStringLiteral("01"), 0, 25, 25),
            Row(Kag3, 0, 0, Acc51, QStringLiteral("51"), 20, 20, 0)};
}

TYPED_TEST(CounterpartyRegisters, InventorySheetsOfDebtorsAndCreditorsPerForm)
{
    // Key selects the report and Code its template. Footer tells whether the form prints signature
    // lines below the creditors' total.
    struct TCase
    {
        const char* Key;
        const char* Code;
        bool Footer;
    };
    const TCase cases[] = {{"РЕГИСТР.ФОРМА_ИНВ_17", "ИНВ-17", true},
                           {"РЕГИСТР.ФОРМА_0504089", "ФОРМА_0504089", false},
                           {"РЕГИСТР.ФОРМА_511838", "ФОРМА_511838", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        auto report = this->Report(QString::fromUtf8(c.Key), QString::fromUtf8(c.Code), QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"),
                                   QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ"), InventoryRows());
        ASSERT_TRUE(report->BuildReport(false));
        DnF1Book& book = *report->Book;
        ASSERT_EQ(book.NumSheets(), 2);
        EXPECT_EQ(book.SheetName(1), QStringLiteral("Дебет"));
        EXPECT_EQ(book.SheetName(2), QStringLiteral("Кредит"));
        // ИНВ-17 puts the name before the account and the other two forms do the reverse. For
        // example, line() gives "ООО Ромашка|51|..." for ИНВ-17 and "51|ООО Ромашка|..." for
        // 0504089.
        const bool accountFirst = QString::fromUtf8(c.Code) != QStringLiteral("ИНВ-17");
        auto line = [accountFirst](const QString& name, const QString& account, const QString& rest) {
            return (accountFirst ? account + QLatin1Char('|') + name : name + QLatin1Char('|') + account) + QLatin1Char('|') + rest;
        };
        for (int sheet = 1; sheet <= 2; ++sheet) {
            // BookRows reads the current sheet, so the sheet is selected first. The book counts
            // sheets from 1 and XlrdRows from 0, hence sheet - 1 below.
            book.SetSheet(sheet);
            const QStringList rows = BookRows(book, 6);
            const QString text = rows.join(QLatin1Char('\n'));
            const QStringList xls = XlrdRows(book, this->Forms.path(), 6, sheet - 1);
            EXPECT_EQ(xls, rows);
            int at = -1;
            if (sheet == 1) {
                // The row is searched for instead of being expected at a fixed index, because the
                // headings above it differ from form to form. The checks that follow are relative
                // to the row found.
                at = int(rows.indexOf(line(QStringLiteral("ООО Ромашка"), QStringLiteral("51"), QStringLiteral("70.00|60.00|10.00|5.00"))));
                ASSERT_GE(at, 0) << text.toStdString();
                EXPECT_EQ(rows[at + 1], QStringLiteral("Итого||70.00|60.00|10.00|5.00"));
                // The total is the last row of the debtors' sheet: a footer, where the form has
                // one, belongs to the creditors' sheet alone.
                EXPECT_EQ(at + 2, rows.size());
                EXPECT_FALSE(text.contains(QStringLiteral("Василек")));
            } else {
                at = int(rows.indexOf(line(QStringLiteral("АО Василек"), QStringLiteral("10111"), QStringLiteral("50.00|50.00|0.00|0.00"))));
                ASSERT_GE(at, 0) << text.toStdString();
                // The tax has no counterparty, so its own name takes the name column. Together
                // with Kag2 it gives the creditors' total of 50 + 25 = 75, free of the debtor's
                // 70.
                EXPECT_EQ(rows[at + 1], line(QStringLiteral("Налог на добавленную стоимость"), QStringLiteral("01"),
                                             QStringLiteral("25.00|25.00|0.00|0.00")));
                // the totals started again for the creditors
                EXPECT_EQ(rows[at + 2], QStringLiteral("Итого||75.00|75.00|0.00|0.00"));
                EXPECT_FALSE(text.contains(QStringLiteral("Ромашка")));
                EXPECT_EQ(text.contains(QStringLiteral("Председатель комиссии")), c.Footer);
                // Without a footer the total, at at + 2, is the last row, so the size is exactly
                // at + 3.
                EXPECT_EQ(rows.size() > at + 3, c.Footer);
                // the creditors' title: a section of its own, or the first row of 0504089's header
                EXPECT_TRUE(text.contains(QStringLiteral("2. ")));
                EXPECT_EQ(rows.first().startsWith(QStringLiteral("2. ")), true) << rows.first().toStdString();
            }
            // the settled row is on neither sheet
            EXPECT_FALSE(text.contains(QStringLiteral("Лютиков")));
        }
    }
    this->ExpectStoredTablesEmpty();
}

TEST(ReconciliationDebt, TheTextNamesTheCreditorOrSaysThereIsNone)
{
    const QDate end(2024, 3, 31);
    const QString own = QStringLiteral("ООО Своя"), kag = QStringLiteral("ООО Ромашка");
    // An excess of debit is owed to the own side and an excess of credit to the counterparty. So
    // 1234567.89 - 0.5 = 1234567.39 favours the first name and 1244.5 - 10 = 1234.5 the second.
    // Equal sums mean no debt even when they aren't zero, and one kopeck is already a debt.
    const std::vector<std::tuple<double, double, QString>> cases = {
        {0, 0, QStringLiteral("На 31.03.2024 г. задолженность отсутствует")},
        {150.5, 150.5, QStringLiteral("На 31.03.2024 г. задолженность отсутствует")},
        {1234567.89, 0.5, QStringLiteral("На 31.03.2024 г. задолженность в пользу ООО Своя 1 234 567,39 руб.")},
        {10, 1244.5, QStringLiteral("На 31.03.2024 г. задолженность в пользу ООО Ромашка 1 234,50 руб.")},
        {0, 0.01, QStringLiteral("На 31.03.2024 г. задолженность в пользу ООО Ромашка 0,01 руб.")},
    };
    for (const auto& [d, c, text] : cases)
        EXPECT_EQ(ReconciliationDebtText(end, d, c, own, kag), text) << d << " " << c;
}

// The act's lines as the reconciliation window builds them: opening balance, documents, turnover
// and closing balance.
std::vector<TFields> ActLines()
{
    auto line = [](const QString& descr, double dt, double ct) {
        return TFields{{QStringLiteral("_DESCR_"), cds::Value(descr)}, {QStringLiteral("_SUMDT_"), cds::Value(dt)},
                       {QStringLiteral("_SUMCT_"), cds::Value(ct)}};
    };
    // The turnover and closing lines are ready-made and not calculated by the act, so changed
    // documents need changed lines here: 100 + 1200 - 300 = 1000. The double space in "ПП:
    // оплата" is intended to reach the print-out unchanged, as the test expects it there.
    return {line(QStringLiteral("Сальдо на 01.01.2024"), 100, 0),
            line(QStringLiteral("Док.№ 5 от 10.02.2024 (Реализация услуг)"), 1200, 0),
            line(QStringLiteral("Б.выписка 7 от 20.02.2024 ПП:  оплата"), 0, 300),
            line(QStringLiteral("Оборот за период"), 1200, 300),
            line(QStringLiteral("Сальдо на 31.03.2024"), 1000, 0)};
}

TYPED_TEST(CounterpartyRegisters, ReconciliationActInBothModes)
{
    struct TCase
    {
        bool Agreed;
        const char* Fio;
        const char* Post;
    };
    // The first case is the one-sided act with an empty signatory, the second the agreed act with
    // a name and a post.
    for (const TCase& c : {TCase{false, "", ""}, TCase{true, "Иванов И.И.", "Директор"}}) {
        SCOPED_TRACE(c.Agreed);
        auto report = this->Report(QStringLiteral("РЕГИСТР.АКТ_СВЕРКИ"), QStringLiteral("АКТ_СВЕРКИ"),
                                   QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"),
                                   QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА"), ActLines(),
                                   {{QStringLiteral("_ISSOGL_"), cds::Value(c.Agreed ? QStringLiteral("1") : QStringLiteral("0"))},
                                    {QStringLiteral("_IDURL_"), cds::Value(1)},
                                    {QStringLiteral("_IDKAG_"), cds::Value(Kag1)},
                                    {QStringLiteral("_OTKAGFIO_"), cds::Value(QString::fromUtf8(c.Fio))},
                                    {QStringLiteral("_OTKAGDLJ_"), cds::Value(QString::fromUtf8(c.Post))}});
        // The names of both sides come from these two texts, so they must be set before the build.
        report->ReportText1 = QStringLiteral("ООО Своя");
        report->ReportText2 = QStringLiteral("ООО Ромашка");
        ASSERT_TRUE(report->BuildReport(false));
        // The act is two tables of four columns side by side, so eight columns are read. Empty
        // cells at the end of a row leave no separators in the text, which is why a one-sided line
        // ends after its fourth column.
        const QStringList rows = BookRows(*report->Book, 8);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8), rows);
        const QString text = rows.join(QLatin1Char('\n'));
        EXPECT_TRUE(rows.contains(QStringLiteral("между ООО Своя и ООО Ромашка"))) << text.toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("По данным ООО Своя||||По данным ООО Ромашка"))) << text.toStdString();
        const int first = int(rows.indexOf(QStringLiteral("№ п/п|Наименование операции, документы|Дебет|Кредит|№ п/п|"
                                                          "Наименование операции, документы|Дебет|Кредит")));
        ASSERT_GE(first, 0) << text.toStdString();
        const QStringList own = {QStringLiteral("1|Сальдо на 01.01.2024|100.00|0.00"),
                                 QStringLiteral("2|Док.№ 5 от 10.02.2024 (Реализация услуг)|1200.00|0.00"),
                                 QStringLiteral("3|Б.выписка 7 от 20.02.2024 ПП:  оплата|0.00|300.00"),
                                 QStringLiteral("4|Оборот за период|1200.00|300.00"),
                                 QStringLiteral("5|Сальдо на 31.03.2024|1000.00|0.00")};
        for (int i = 0; i < own.size(); ++i) {
            const QString expected =
                c.Agreed ? own[i] + QLatin1Char('|') + own[i] : own[i];   // the agreed act repeats the own figures
            EXPECT_EQ(rows.value(first + 1 + i), expected);
        }
        // The debt from the last line's pair, in favour of the own side.
        const QString debt = QStringLiteral("На 31.03.2024 г. задолженность в пользу ООО Своя 1 000,00 руб.");
        EXPECT_TRUE(rows.contains(c.Agreed ? debt + QStringLiteral("||||") + debt : debt)) << text.toStdString();
        // Seventeen underscores are the line printed for a signatory's name or post that the
        // filter leaves empty.
        const QString blank(17, QLatin1Char('_'));
        // The + operators bind tighter than the conditional, so the second choice is the whole of
        // "(" + blank + ")".
        EXPECT_TRUE(text.contains(c.Agreed ? QStringLiteral("(Иванов И.И.)") : QStringLiteral("(") + blank + QLatin1Char(')')))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.Agreed ? QStringLiteral("Директор") : blank));
    }
    this->ExpectStoredTablesEmpty();
}

// The filter names a tax and no counterparty, which switches the act to its tax heading. The act
// has no lines at all, so the debt text has to cope with an empty data set.
TYPED_TEST(CounterpartyRegisters, TaxActHasTheTaxHeadingAndNoCounterpartyName)
{
    auto report = this->Report(QStringLiteral("РЕГИСТР.АКТ_СВЕРКИ"), QStringLiteral("АКТ_СВЕРКИ"),
                               QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"),
                               QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА"), {},
                               {{QStringLiteral("_IDURL_"), cds::Value(1)}, {QStringLiteral("_IDNALOG_"), cds::Value(Tax1)}});
    report->ReportText1 = QStringLiteral("ООО Своя");
    // This text says of itself that it must not get in: it is set so that the check below fails if
    // the tax act prints the second side's name.
    report->ReportText2 = QStringLiteral("не должно попасть");
    ASSERT_TRUE(report->BuildReport(false));
    const QString text = BookRows(*report->Book, 8).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("расчетов по налогам и сборам за I Квартал 2024 г."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("между")));
    EXPECT_FALSE(text.contains(QStringLiteral("не должно попасть")));
    // no lines: the debt is none
    EXPECT_TRUE(text.contains(QStringLiteral("На 31.03.2024 г. задолженность отсутствует")));
}

}  // namespace
