// The journal of other operations and the journals of forms 0511802 and 0504072 on both storages:
// groups of analytic objects with their totals, balances and their totals by form, the summaries of
// entries with their credit-account totals; the program's templates read back from the book and,
// written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/workbook/uTableEditorForm.h"

using namespace tReports;

namespace {

// Typed fixture: each test body below is compiled and run once per storage listed in
// LedgerStorages, with B::value choosing the storage for TLedgerSuite. The base class depends on
// the template parameter, so its members must be reached through this->, or the names are not
// found.
template <typename B>
class OperationsJournals : public TLedgerSuite<B::value>
{
};
TYPED_TEST_SUITE(OperationsJournals, LedgerStorages);

// One row of the operations data set, with defaults describing an ordinary operation that counts
// towards the totals. A test fills in what matters to it and leaves the rest. Ids and codes of the
// three analytic levels go in pairs; id 0 with an empty code means there is no object at that
// level.
struct TOp
{
    int Anl3 = 0, Anl4 = 0, Anl5 = 0;
    const char *Code3 = "", *Code4 = "", *Code5 = "";
    QDate Date;
    const char* Num = "";
    const char *Dt = "", *KbkDt = "", *Ct = "";
    double Sum = 0;
    // With "1" the amount enters the totals and the summary of entries; with "0" the operation is
    // still printed but leaves both unchanged. The exception is the currency column of the
    // currency journal, whose total takes both kinds.
    const char* ForJe = "1";
    double SumCur = 0;
    const char* Cur = "";
    // Tells the unified forms what the row is: "0" comes out as an opening balance, "1" as an
    // operation and "2" as a closing balance.
    const char* Type = "1";
    // Filled for balances on the debit side, together with Dt. Credit balances and ordinary
    // operations leave it at 0.
    int AccDt = 0;
};

TFields Row(const TOp& o)
{
    // The credit side gets an account but no KBK field, and neither side gets KOSGU, which is why
    // those cells are empty in the expected rows. Text goes through fromUtf8 because the literals
    // hold Cyrillic.
    return {{QStringLiteral("_IDANL3_"), cds::Value(o.Anl3)},
            {QStringLiteral("_IDANL4_"), cds::Value(o.Anl4)},
            {QStringLiteral("_IDANL5_"), cds::Value(o.Anl5)},
            {QStringLiteral("_CODEANL3_"), cds::Value(QString::fromUtf8(o.Code3))},
            {QStringLiteral("_CODEANL4_"), cds::Value(QString::fromUtf8(o.Code4))},
            {QStringLiteral("_CODEANL5_"), cds::Value(QString::fromUtf8(o.Code5))},
            {QStringLiteral("_DOCDATE_"), cds::Value(o.Date)},
            {QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(o.Num))},
            {QStringLiteral("_CODEACCDT_"), cds::Value(QString::fromUtf8(o.Dt))},
            {QStringLiteral("_CODANLDT1_"), cds::Value(QString::fromUtf8(o.KbkDt))},
            {QStringLiteral("_CODEACCCT_"), cds::Value(QString::fromUtf8(o.Ct))},
            {QStringLiteral("_SUM_"), cds::Value(o.Sum)},
            {QStringLiteral("_FORJE_"), cds::Value(QString::fromUtf8(o.ForJe))},
            {QStringLiteral("_SUMCUR_"), cds::Value(o.SumCur)},
            {QStringLiteral("_CODECUR_"), cds::Value(QString::fromUtf8(o.Cur))},
            {QStringLiteral("_TYPE_"), cds::Value(QString::fromUtf8(o.Type))},
            {QStringLiteral("_IDACCDT_"), cds::Value(o.AccDt)}};
}

// Shorthand for the fields most tests vary, in the order of the printed line: objects, date and
// number, accounts, amount. Currency, type and debit account id keep the defaults of TOp, so a
// caller needing them changes the returned value before passing it to Row.
TOp Op(int anl3, const char* code3, int anl4, const char* code4, int anl5, const char* code5, QDate date, const char* num,
       const char* dt, const char* kbk, const char* ct, double sum, const char* forJe)
{
    TOp o;
    o.Anl3 = anl3, o.Code3 = code3, o.Anl4 = anl4, o.Code4 = code4, o.Anl5 = anl5, o.Code5 = code5;
    o.Date = date, o.Num = num, o.Dt = dt, o.KbkDt = kbk, o.Ct = ct, o.Sum = sum, o.ForJe = forJe;
    return o;
}

// The signature line as BookRows returns it, with cells joined by a bar. Tests use it as the
// expected last row and, after a break, as the row that must not be there. The currency journal
// ends with a different signature line.
const QString kFooter = QStringLiteral("Исполнитель|Бухгалтер||____________|Иванов");

}  // namespace

TYPED_TEST(OperationsJournals, OtherOperationsAreGroupedByObjectsAndSummarisedByCreditAccount)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ"));
    // The rows go in from the latest date to the earliest, the reverse of the expected print, so
    // the test passes only if the routine sorts them itself.
    AddRows(*report, {
        Row(Op(2, "О2", 0, "", 0, "", QDate(2024, 1, 14), "5", "20", "K2", "60", 5, "1")),
        Row(Op(1, "О1", 2, "П2", 1, "Р1", QDate(2024, 1, 13), "4", "10", "", "51", 20, "1")),
        Row(Op(1, "О1", 1, "П1", 0, "", QDate(2024, 1, 12), "3", "20", "", "51", 30, "0")),
        Row(Op(1, "О1", 1, "П1", 0, "", QDate(2024, 1, 11), "2", "20", "", "60", 50, "1")),
        // without an object: no group, and the first group's total does not take it
        Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 10), "1", "20", "", "60", 100, "1")),
    });
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillOtherOperationsJournal"));
    // Tracing the totals: П1 has 50 and 30, but the 30 is marked "0", so its total is 50. П2 has
    // 20, so О1 comes to 50 + 20 = 70. The journal total adds the ungrouped 100 and О2's 5: 100 +
    // 70 + 5 = 175. In the summary, 20/60 without KBK joins 100 and 50 into 150, K2 stays a
    // separate line of 5, and account 60 totals 155.
    const QStringList expected = {
        QStringLiteral("Журнал операций по прочим операциям за I Квартал 2024 г."),
        QString(),
        QStringLiteral("Документ||Дебет|||Кредит|||Сумма"),
        QStringLiteral("Дата|Номер|Счет|КБК|КОСГУ|Счет|КБК|КОСГУ"),
        QStringLiteral("10.01.2024|1|20|||60|||100.00"),
        QStringLiteral("Объект: О1"),
        QStringLiteral("  П1"),
        QStringLiteral("11.01.2024|2|20|||60|||50.00"),
        // not for the journal: printed, not added
        QStringLiteral("12.01.2024|3|20|||51|||30.00"),
        QStringLiteral("Итого по П1||||||||50.00"),
        QStringLiteral("  П2"),
        QStringLiteral("    Р1"),
        QStringLiteral("13.01.2024|4|10|||51|||20.00"),
        // a new first-level object closes the inner groups first, innermost first
        QStringLiteral("Итого по Р1||||||||20.00"),
        QStringLiteral("Итого по П2||||||||20.00"),
        QStringLiteral("Итого по О1||||||||70.00"),
        QStringLiteral("Объект: О2"),
        QStringLiteral("14.01.2024|5|20|K2||60|||5.00"),
        QStringLiteral("Итого по О2||||||||5.00"),
        QStringLiteral("Итого по журналу||||||||175.00"),
        QStringLiteral("Свод проводок"),
        QStringLiteral("||Дебет|КБК|КОСГУ|Кредит|КБК|КОСГУ|Сумма"),
        // a credit account of one line has no total; one of two lines has
        QStringLiteral("||10|||51|||20.00"),
        QStringLiteral("||20|||60|||150.00"),
        QStringLiteral("||20|K2||60|||5.00"),
        QStringLiteral("||Итого по счету 60||||||155.00"),
        kFooter,
    };
    EXPECT_EQ(BookRows(*report->Book, 9), expected);
    // The same list is expected from the file as from the book in memory, so a difference here
    // alone points to the writing or reading of the .xls and not to the fill routine.
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 9), expected);
    // the summary's filter does not outlive the routine
    EXPECT_EQ(report->MainDataSet->RecordCount(), 5);
}

TYPED_TEST(OperationsJournals, TheCurrencyJournalAddsEveryCurrencyAmountAndSplitsTheSummaryByCurrency)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ_ВАЛ"));
    // The three operations share date, accounts and analytics, so currency is the one thing that
    // can split them into separate summary lines.
    auto op = [](const char* num, const char* cur, double sum, double sumCur, const char* forJe) {
        TOp o = Op(0, "", 0, "", 0, "", QDate(2024, 2, 1), num, "20", "", "60", sum, forJe);
        o.Cur = cur;
        o.SumCur = sumCur;
        return Row(o);
    };
    // Rouble total: 10 + 30 = 40, because operation 2 is marked "0". Currency total: 1 + 2 + 3 =
    // 6, because the mark is ignored there. The summary leaves operation 2 out of both columns, so
    // USD shows 10 and 1. EUR is added last but expected first, which pins the ordering by
    // currency code.
    AddRows(*report, {op("1", "USD", 10, 1, "1"), op("2", "USD", 20, 2, "0"), op("3", "EUR", 30, 3, "1")});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    const QStringList rows = BookRows(*report->Book, 10);
    // Keeps what follows the last operation line. If that line is missing, indexOf gives -1 and
    // mid(0) returns the whole book, so the comparison below fails and shows all the rows.
    const QStringList tail = rows.mid(rows.indexOf(QStringLiteral("01.02.2024|3|20|||60|||30.00|3.00")) + 1);
    EXPECT_EQ(tail, (QStringList{QStringLiteral("Итого по журналу||||||||40.00|6.00"), QStringLiteral("Свод проводок"),
                                 QStringLiteral("||Дебет|КБК|КОСГУ|Кредит|КБК|КОСГУ|Сумма|Сумма в валюте"),
                                 QStringLiteral("|EUR|20|||60|||30.00|3.00"), QStringLiteral("|USD|20|||60|||10.00|1.00"),
                                 QStringLiteral("Главный бухгалтер||____________")}));
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 10), rows);
}

TYPED_TEST(OperationsJournals, NothingForTheSummaryPrintsOnlyTheFooter)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ"));
    // The single operation is marked "0": its 100 is printed, the journal total stays 0.00 and no
    // entry is left to summarise.
    AddRows(*report, {Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 10), "1", "20", "", "60", 100, "0"))});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList rows = BookRows(*report->Book, 9);
    // Taking the last two rows together proves that the footer follows the total directly, with
    // neither the summary's caption nor its column header in between.
    EXPECT_EQ(rows.mid(rows.size() - 2), (QStringList{QStringLiteral("Итого по журналу||||||||0.00"), kFooter}));
}

TYPED_TEST(OperationsJournals, TheUnifiedFormsKeepTheirBalanceTotals)
{
    // Both forms get the same rows, and the fields here hold just the parts of the print that
    // differ. For 0504072 the balances keep their sides: 100 and 40 at the start, 130 and 50 at
    // the end. For 0511802 the two sides are added in the debit column, 100 + 40 = 140 and 130 +
    // 50 = 180, while the lines of those balances show 0.00.
    const struct
    {
        QString Key, Code;
        QStringList Opening, Closing, Totals;
    } cases[] = {
        {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"), QStringLiteral("ЖУРНАЛ_0504072"),
         {QStringLiteral("Остаток на начало||20||||||100.00|0.00"), QStringLiteral("Остаток на начало||20||||||15.00|0.00"),
          QStringLiteral("Остаток на начало|||||60|||0.00|40.00")},
         {QStringLiteral("Остаток на конец||20||||||130.00|0.00"), QStringLiteral("Остаток на конец|||||60|||0.00|50.00")},
         {QStringLiteral("Остаток на начало||||||||100.00|40.00"), QStringLiteral("Остаток на 01.04.2024||||||||130.00|50.00")}},
        // the form's balances without analytics go to the debit totals whatever their side
        {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"), QStringLiteral("ЖУРНАЛ_0511802"),
         {QStringLiteral("Остаток на начало||20||||||0.00|0.00"), QStringLiteral("Остаток на начало||20||||||15.00|0.00"),
          QStringLiteral("Остаток на начало|||||60|||0.00|0.00")},
         {QStringLiteral("Остаток на конец||20||||||0.00|0.00"), QStringLiteral("Остаток на конец|||||60|||0.00|0.00")},
         {QStringLiteral("Остаток на начало||||||||140.00|0.00"), QStringLiteral("Остаток на 01.04.2024||||||||180.00|0.00")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key.toStdString());
        // Both cases run inside one test on the same storage, so it has to be emptied here, or the
        // first form's rows and template could reach the second.
        this->Db->Clear();
        auto report = this->Report(c.Key, c.Code);
        report->ReportText1 = QStringLiteral("№ 5");
        // Builds a balance row: no date or number, ForJe "0", and an account on one side. The
        // analytic object is given by id and code, and id 0 makes a balance without analytics, the
        // kind that enters the totals.
        auto balance = [](const char* type, int accDt, int anl3, const char* code3, const char* dt, const char* ct, double sum) {
            TOp o = Op(anl3, code3, 0, "", 0, "", QDate(), "", dt, "", ct, sum, "0");
            o.Type = type;
            o.AccDt = accDt;
            return Row(o);
        };
        // Closing balances come first, then operations from late to early, then opening balances,
        // so the printed order has to come from the routine. Turnover is 30 + 12 + 8 = 50, and the
        // summary joins 30 and 12 into 42 for 20/60. Operation 2 has a zero amount and therefore
        // appears neither in the journal nor in the summary.
        AddRows(*report, {
            balance("2", 0, 0, "", "", "60", 50),
            balance("2", Acc20, 0, "", "20", "", 130),
            Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 13), "4", "10", "", "51", 8, "1")),
            Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 12), "3", "20", "", "60", 12, "1")),
            Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 11), "2", "20", "", "60", 0, "1")),   // no amount: nothing
            Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 10), "1", "20", "", "60", 30, "1")),
            balance("0", 0, 0, "", "", "60", 40),
            balance("0", Acc20, 7, "X7", "20", "", 15),   // with analytics: printed, in no total
            balance("0", Acc20, 0, "", "20", "", 100),
        });
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillOperationsJournalForm"));
        // mid(7) cuts the seven characters of the prefix "ЖУРНАЛ_" off the template code, leaving
        // the form number that the heading prints. The "№ 5" comes from ReportText1.
        QStringList expected = {QStringLiteral("ЖУРНАЛ ОПЕРАЦИЙ № 5||||||||Форма по ОКУД ") + c.Code.mid(7),
                                QStringLiteral("за I Квартал 2024 г."), QStringLiteral("Главный администратор||||||||по БК"),
                                QStringLiteral("Документ||Дебет|||Кредит|||Сумма"),
                                QStringLiteral("Дата|Номер|Счет|КБК|КОСГУ|Счет|КБК|КОСГУ|по дебету|по кредиту")};
        // Fixes the order of the sections: opening balances, operations by date, closing balances,
        // turnover, balance totals, summary. The closing total is dated 01.04.2024, the day after
        // the quarter ends.
        expected << c.Opening
                 << QStringLiteral("10.01.2024|1|20|||60|||30.00") << QStringLiteral("12.01.2024|3|20|||60|||12.00")
                 << QStringLiteral("13.01.2024|4|10|||51|||8.00") << c.Closing
                 << QStringLiteral("Итого оборотов||||||||50.00") << c.Totals << QStringLiteral("Свод проводок")
                 << QStringLiteral("||10|||51|||8.00") << QStringLiteral("||20|||60|||42.00")
                 << QStringLiteral("Итого по своду||||||||50.00") << kFooter;
        EXPECT_EQ(BookRows(*report->Book, 10), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 10), expected);
        // All nine source rows must be visible again, including the zero operation that was not
        // printed; a filter left on by the routine would lower the count.
        EXPECT_EQ(report->MainDataSet->RecordCount(), 9);
    }
}

TYPED_TEST(OperationsJournals, ABreakInTheSummaryRemovesItsFilter)
{
    // The two keys lead to two different fill routines, each with a summary of its own, so the
    // removal of the filter is checked in both.
    for (const auto& [key, code] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"), QStringLiteral("ЖУРНАЛ_0504072")},
             {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ")}}) {
        SCOPED_TRACE(key.toStdString());
        this->Db->Clear();
        auto report = this->Report(key, code);
        // The third row is marked "0" and has no place in the summary, so a summary filter left
        // behind would show two records and not three. The other two have different credit
        // accounts and would give two summary lines, the one for 51 first.
        AddRows(*report, {Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 10), "1", "20", "", "60", 30, "1")),
                          Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 11), "2", "20", "", "51", 30, "1")),
                          Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 12), "3", "20", "", "60", 30, "0"))});
        report->ProgressCaption = QStringLiteral("Журнал");
        // Ctrl+C arrives while the summary shows its first row's progress (the journal took three).
        TDNReport* r = report.get();
        // The status callback is used as a hook into the middle of the run. Counts 1 to 3 belong
        // to the journal's rows, so the condition first holds at 4, on the first row of the
        // summary. Adding or removing a source row shifts this number.
        this->Db->Host->OnStatusText = [r](const QString&) {
            if (r->ProgressCount >= 4)
                r->Broken = true;
        };
        QStringList seen;
        // Stays -1 if the wrapper below is not called, so the later comparison with 3 also proves
        // that the routine ran.
        int rowsAfter = -1;
        const QString routine = TDNReport::FillRoutineOf(key);
        // Replaces the registered routine with a wrapper that calls the real one and then records
        // the book and the record count. Recording inside the wrapper catches the state exactly as
        // the routine left it, before BuildReport does anything further with a broken report.
        TDNReport::RegisterFillRoutine(routine, [&](TDNReport& rep) {
            if (key.endsWith(QStringLiteral("0504072")))
                FillOperationsJournalForm(rep);
            else
                FillOtherOperationsJournal(rep);
            seen = BookRows(*rep.Book, 10);
            rowsAfter = rep.MainDataSet->RecordCount();
        });
        report->BuildReport(false);
        // The callback holds a raw pointer to this iteration's report, while the host belongs to
        // the fixture and lives on, so it must be cleared before the report is destroyed.
        this->Db->Host->OnStatusText = nullptr;
        // Puts the real routines back. The wrapper refers to locals of this iteration by
        // reference, so it must not stay registered. This comes before the assertions because a
        // failing ASSERT leaves the test at once.
        RegisterOperationsJournals();
        EXPECT_EQ(rowsAfter, 3);
        ASSERT_FALSE(seen.isEmpty());
        // The break has to stop the routine before the signature line, and the next check shows
        // that the row being processed at the break was not written either.
        EXPECT_NE(seen.last(), kFooter);
        EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("||20|||51|||30.00")));
    }
}

// ---------------------------------------------------------------------------------------------
// The journal of settlements with counterparties and its summary book

namespace {

// An operation of the counterparty journal. It has no defaults, so each row in the tests spells
// out all seven values, and grouping goes by the counterparty code alone, without an id.
struct TKagOp
{
    const char* Kag;
    QDate Date;
    const char *Num, *Dt, *Ct;
    double Sum;
    const char* ForJe;
};

TFields KagRow(const TKagOp& o)
{
    return {{QStringLiteral("_CODEKAG_"), cds::Value(QString::fromUtf8(o.Kag))},
            {QStringLiteral("_DOCDATE_"), cds::Value(o.Date)},
            {QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(o.Num))},
            {QStringLiteral("_CODEACCDT_"), cds::Value(QString::fromUtf8(o.Dt))},
            {QStringLiteral("_CODEACCCT_"), cds::Value(QString::fromUtf8(o.Ct))},
            {QStringLiteral("_SUM_"), cds::Value(o.Sum)},
            {QStringLiteral("_FORJE_"), cds::Value(QString::fromUtf8(o.ForJe))}};
}

// A row of the summary table: code, section, contract, account (id 0 for a heading row), opening
// balance, turnovers with their correspondent columns, closing balance.
struct TSumRow
{
    const char *Kbk, *Razdel, *Dog, *Acc;
    int IdAcc;
    // Opening debit and credit, debit and credit turnover, closing debit and credit. SummaryTable
    // copies them by position, so the order here and in its two arrays must change together.
    double BD, BC, DItog, CItog, ED, EC;
    // Amounts by correspondent account, keyed by field name without the leading underscore.
    // Columns left out of a row are stored as 0.
    std::vector<std::pair<const char*, double>> Columns;
};

// The summary table the journal's form hands over as the report's third data set.
TDnDataSet* SummaryTable(TDNReport& report, const QStringList& columns, const std::vector<TSumRow>& rows)
{
    // An in-memory table of its own layout (the report table's key is the journal's own set).
    auto* set = new TDnDataSet(&report, QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), -1);
    // Fields are defined without a leading underscore, but SetFieldValue below addresses them with
    // one: CODEKBK_ here is _CODEKBK_ there.
    cds::FieldDefs defs = {{QStringLiteral("CODEKBK_"), cds::FieldType::String, 30},
                           {QStringLiteral("CODERAZDEL_"), cds::FieldType::String, 20},
                           {QStringLiteral("CODEDOG_"), cds::FieldType::String, 50},
                           {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                           {QStringLiteral("IDACC_"), cds::FieldType::Integer}};
    for (const char* column : {"BSALDOD_", "BSALDOC_", "DITOG_", "CITOG_", "ESALDOD_", "ESALDOC_"})
        defs.push_back({QString::fromLatin1(column), cds::FieldType::Float});
    // The layout depends on the caller: one Float field per correspondent account, named D or C
    // plus the number that follows the equals sign in the report's debit or credit list.
    for (const QString& column : columns)
        defs.push_back({column, cds::FieldType::Float});
    // The order matters: the definitions are set first, the wrapper's structure is loaded from
    // them, and then the table is created. Rows can be inserted only after that.
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    for (const TSumRow& row : rows) {
        set->Insert();
        set->SetFieldValue(QStringLiteral("_CODEKBK_"), cds::Value(QString::fromUtf8(row.Kbk)));
        set->SetFieldValue(QStringLiteral("_CODERAZDEL_"), cds::Value(QString::fromUtf8(row.Razdel)));
        set->SetFieldValue(QStringLiteral("_CODEDOG_"), cds::Value(QString::fromUtf8(row.Dog)));
        set->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(QString::fromUtf8(row.Acc)));
        set->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(row.IdAcc));
        // Parallel arrays: position i of one belongs to position i of the other, and the loop
        // bound of 6 must match the length of both.
        const double amounts[] = {row.BD, row.BC, row.DItog, row.CItog, row.ED, row.EC};
        const char* keys[] = {"_BSALDOD_", "_BSALDOC_", "_DITOG_", "_CITOG_", "_ESALDOD_", "_ESALDOC_"};
        for (int i = 0; i < 6; ++i)
            set->SetFieldValue(QString::fromLatin1(keys[i]), cds::Value(amounts[i]));
        // Each account column gets a zero before the row's own amounts are written, so an unlisted
        // column holds a number and not an empty value. The row 302.21 lists just D7, for example,
        // and is expected to print 0.00 for account 201.34.
        for (const QString& column : columns)
            set->SetFieldValue(QLatin1Char('_') + column, cds::Value(0.0));
        for (const auto& [column, amount] : row.Columns)
            set->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(column), cds::Value(amount));
        set->Post();
    }
    return set;
}

}  // namespace

TYPED_TEST(OperationsJournals, TheCounterpartyJournalShowsItsSummaryBookThenTheJournal)
{
    // The summary is a separate book with its own template, so it needs both the template file and
    // a template row under its own key, besides those of the journal.
    this->CopyProgramTemplate(QStringLiteral("СВОД_КОНТРАГЕНТЫ"));
    this->AddTemplateRow(kCounterpartySummaryKey, QStringLiteral("СВОД_КОНТРАГЕНТЫ"));
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"), QStringLiteral("ЖУРНАЛ_КОНТРАГЕНТЫ"));
    report->Title = QStringLiteral("Журнал операций расчетов с поставщиками и подрядчиками");
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_VARIANT_"), cds::Value(0));
    report->DataSet2->Post();
    // These two texts appear in the headings of both books, as the KBK selection and the list of
    // subaccounts.
    report->ReportText1 = QStringLiteral("0702");
    report->ReportText2 = QStringLiteral("302.11, 302.21");
    // Each entry is an account and, after the equals sign, the number of its column: "201.11   =7"
    // is headed 201.11 and takes its amounts from D7. The extra spaces check that the account is
    // trimmed before printing.
    QStringList debit = {QStringLiteral("201.11   =7"), QStringLiteral("201.34=8")};
    QStringList credit = {QStringLiteral("401.20 =9")};
    // The report keeps pointers to these local lists, so they have to live until BuildReport
    // returns. They are destroyed before the report, which is why the pointers are reset at the
    // end of the test.
    report->ReportList1 = &debit;
    report->ReportList2 = &credit;
    // The rows are added in reverse order. Group lines show the amounts of the first row in their
    // group, so section R1 and contract D1 of K1 print the heading row's 100, 37, 5 and 132. The
    // section total adds account lines instead: D7 is 20 + 7 = 27 and debit is 30 + 7 = 37, so the
    // 999 must not show up anywhere.
    report->DataSet3 = SummaryTable(*report, {"D7", "D8", "C9"}, {
        {"K2", "R1", "D1", "302.11", 5, 0, 0, 0, 4, 0, 4, {{"C9", 4}}},
        {"K1", "R2", "D1", "302.11", 5, 0, 0, 1, 0, 1, 0, {{"D8", 1}}},
        {"K1", "R1", "D2", "302.21", 6, 0, 0, 7, 0, 7, 0, {{"D7", 7}}},
        {"K1", "R1", "D1", "302.11", 5, 10, 0, 30, 5, 35, 0, {{"D7", 20}, {"D8", 10}, {"C9", 5}}},
        // a heading row: opens its groups, prints no line and adds nothing
        {"K1", "R1", "D1", "", 0, 100, 0, 37, 5, 132, 0, {{"D7", 999}, {"C9", 999}}},
    });
    // К1 has 100 and 50 that count and 30 that does not, giving 150; with К2's 20 the journal
    // comes to 170. The numbers 1, 3, 2 follow the dates, which shows that sorting within a
    // counterparty goes by date and not by document number.
    AddRows(*report, {KagRow({"К2", QDate(2024, 1, 15), "4", "302.11", "201.11", 20, "1"}),
                      KagRow({"К1", QDate(2024, 1, 12), "2", "302.11", "201.11", 50, "1"}),
                      KagRow({"К1", QDate(2024, 1, 11), "3", "302.21", "201.34", 30, "0"}),
                      KagRow({"К1", QDate(2024, 1, 10), "1", "302.11", "201.11", 100, "1"})});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillCounterpartyOperationsJournal"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());

    // The summary went to its own window under its own caption; two debit columns, one credit column.
    auto* editor = qobject_cast<TTableEditorForm*>(report->LastEditor.data());
    // qobject_cast gives null both when no window was opened and when it is of another class, so
    // the test stops here before the pointer is used.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Свод операций по расчетам с поставщиками и подрядчиками"));
    // Ten columns: account, two opening balances, two debit accounts, debit total, one credit
    // account, credit total and two closing balances. Group lines leave the account columns empty.
    const QStringList summary = {
        QStringLiteral("Свод операций по расчетам с поставщиками и подрядчиками"),
        QStringLiteral("за I Квартал 2024 г."),
        QStringLiteral("(Отбор по КБК 0702)"),
        QStringLiteral("Субсчета: 302.11, 302.21"),
        QStringLiteral("Счет|Остаток на начало||Дебет с кредита счетов||Итого по дебету|"
                       "Кредит в дебет счетов|Итого по кредиту|Остаток на конец"),
        QStringLiteral("|Дебет|Кредит|201.11|201.34||401.20||Дебет|Кредит"),
        QStringLiteral("КБК K1"),
        QStringLiteral("Раздел R1|100.00|0.00|||37.00||5.00|132.00|0.00"),
        QStringLiteral("Договор D1|100.00|0.00|||37.00||5.00|132.00|0.00"),
        QStringLiteral("302.11|10.00|0.00|20.00|10.00|30.00|5.00|5.00|35.00|0.00"),
        QStringLiteral("Договор D2|0.00|0.00|||7.00||0.00|7.00|0.00"),
        QStringLiteral("302.21|0.00|0.00|7.00|0.00|7.00|0.00|0.00|7.00|0.00"),
        QStringLiteral("Итого|||27.00|10.00|37.00|5.00|5.00"),
        QStringLiteral("Раздел R2|0.00|0.00|||1.00||0.00|1.00|0.00"),
        QStringLiteral("Договор D1|0.00|0.00|||1.00||0.00|1.00|0.00"),
        QStringLiteral("302.11|0.00|0.00|0.00|1.00|1.00|0.00|0.00|1.00|0.00"),
        QStringLiteral("Итого|||0.00|1.00|1.00|0.00|0.00"),
        QStringLiteral("КБК K2"),
        QStringLiteral("Раздел R1|0.00|0.00|||0.00||4.00|0.00|4.00"),
        QStringLiteral("Договор D1|0.00|0.00|||0.00||4.00|0.00|4.00"),
        QStringLiteral("302.11|0.00|0.00|0.00|0.00|0.00|4.00|4.00|0.00|4.00"),
        QStringLiteral("Итого|||0.00|0.00|0.00|4.00|4.00"),
        kFooter,
    };
    EXPECT_EQ(BookRows(editor->Book(), 10), summary);
    EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 10), summary);

    // The journal: counterparties with their totals, then the summary of the operations that count.
    const QStringList journal = {
        QStringLiteral("Журнал операций расчетов с поставщиками и подрядчиками за I Квартал 2024 г."),
        QStringLiteral("(Отбор по КБК 0702)"),
        QStringLiteral("Субсчета: 302.11, 302.21"),
        QString(),
        QStringLiteral("Документ||Дебет|||Кредит|||Сумма"),
        QStringLiteral("Дата|Номер|Счет|КБК|КОСГУ|Счет|КБК|КОСГУ"),
        QStringLiteral("Контрагент: К1"),
        QStringLiteral("10.01.2024|1|302.11|||201.11|||100.00"),
        QStringLiteral("11.01.2024|3|302.21|||201.34|||30.00"),
        QStringLiteral("12.01.2024|2|302.11|||201.11|||50.00"),
        QStringLiteral("Итого по К1||||||||150.00"),
        QStringLiteral("Контрагент: К2"),
        QStringLiteral("15.01.2024|4|302.11|||201.11|||20.00"),
        QStringLiteral("Итого по К2||||||||20.00"),
        QStringLiteral("Итого по журналу||||||||170.00"),
        QStringLiteral("||302.11|||201.11|||170.00"),
        QStringLiteral("||Итого по своду проводок||||||170.00"),
        kFooter,
    };
    EXPECT_EQ(BookRows(*report->Book, 9), journal);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 9), journal);
    // No filter outlives the routine.
    EXPECT_EQ(report->MainDataSet->RecordCount(), 4);
    // The summary window remains after BuildReport, so the test deletes it itself.
    delete editor;
    report->ReportList1 = nullptr;
    report->ReportList2 = nullptr;
}

TYPED_TEST(OperationsJournals, TheCounterpartyJournalsTitlesColumnsAndEmptySummary)
{
    // Title is not set in this test, so both headings have to follow from the variant. Variant 2
    // uses one title for both books, variant 1 has a separate one for the summary, and variant 3
    // has none.
    const struct
    {
        int Variant;
        QString Title, SummaryTitle;
        bool Credit;
    } cases[] = {
        {2, QStringLiteral("Журнал взаиморасчетов"), QStringLiteral("Журнал взаиморасчетов"), true},
        {1, QStringLiteral("Журнал операций расчетов с дебиторами по доходам"),
         QStringLiteral("Свод операций по расчетам с дебиторами по доходам"), false},
        {3, QString(), QString(), false},
    };
    this->CopyProgramTemplate(QStringLiteral("СВОД_КОНТРАГЕНТЫ"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Variant);
        this->Db->Clear();
        this->AddTemplateRow(kCounterpartySummaryKey, QStringLiteral("СВОД_КОНТРАГЕНТЫ"));
        auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"), QStringLiteral("ЖУРНАЛ_КОНТРАГЕНТЫ"));
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_VARIANT_"), cds::Value(c.Variant));
        report->DataSet2->Post();
        QStringList debit = {QStringLiteral("201.11=7")};
        // In the cases without credit accounts the table still has C9 and C10 filled. Columns are
        // therefore chosen by the list, while the credit total of 2.00 comes from the row's own
        // turnover and is printed either way.
        QStringList credit = c.Credit ? QStringList{QStringLiteral("401.20=9"), QStringLiteral("401.10=10")} : QStringList();
        report->ReportList1 = &debit;
        report->ReportList2 = &credit;
        report->DataSet3 = SummaryTable(*report, {"D7", "C9", "C10"},
                                        {{"K1", "R1", "D1", "302.11", 5, 0, 0, 3, 2, 1, 0, {{"D7", 3}, {"C9", 1}, {"C10", 1}}}});
        // Operations of which none enters the totals: zero totals and no summary of entries.
        AddRows(*report, {KagRow({"К1", QDate(2024, 1, 10), "1", "302.11", "201.11", 100, "0"})});
        ASSERT_TRUE(report->BuildReport(false));
        auto* editor = qobject_cast<TTableEditorForm*>(report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QStringList summary = BookRows(editor->Book(), 10);
        ASSERT_GE(summary.size(), 8);
        EXPECT_EQ(summary[0], c.SummaryTitle);
        if (c.Credit) {
            // Two credit accounts: exactly two credit columns.
            EXPECT_EQ(summary[5], QStringLiteral("|Дебет|Кредит|201.11||401.20|401.10||Дебет|Кредит"));
            // Row 9 is the first account line, after the KBK, section and contract lines. It
            // reads: opening 0 and 0, debit 3 with total 3, credit 1 and 1 with total 2, closing 3
            // - 2 = 1.
            EXPECT_EQ(summary[9], QStringLiteral("302.11|0.00|0.00|3.00|3.00|1.00|1.00|2.00|1.00|0.00"));
        } else {
            // No credit account: the credit columns are gone.
            EXPECT_EQ(summary[4], QStringLiteral("Счет|Остаток на начало||Дебет с кредита счетов|Итого по дебету|"
                                                 "Итого по кредиту|Остаток на конец"));
            EXPECT_EQ(summary[5], QStringLiteral("|Дебет|Кредит|201.11|||Дебет|Кредит"));
            EXPECT_EQ(summary[9], QStringLiteral("302.11|0.00|0.00|3.00|3.00|2.00|1.00|0.00"));
        }
        const QStringList journal = BookRows(*report->Book, 9);
        // Variant 3 leaves just the period, preceded by a space; trimming both sides keeps that
        // space out of the comparison.
        EXPECT_EQ(journal.first().trimmed(), (c.Title + QStringLiteral(" за I Квартал 2024 г.")).trimmed());
        // Four adjacent rows: the operation is printed, both totals are zero, and the footer comes
        // next, so no summary of entries was written.
        EXPECT_EQ(journal.mid(journal.size() - 4),
                  (QStringList{QStringLiteral("10.01.2024|1|302.11|||201.11|||100.00"),
                               QStringLiteral("Итого по К1||||||||0.00"), QStringLiteral("Итого по журналу||||||||0.00"),
                               kFooter}));
        // The window and the lists belong to one iteration, so they are released here before the
        // next case creates its own.
        delete editor;
        report->ReportList1 = nullptr;
        report->ReportList2 = nullptr;
    }
}

TYPED_TEST(OperationsJournals, ABreakInTheCounterpartySummaryEndsTheWholeJournal)
{
    this->CopyProgramTemplate(QStringLiteral("СВОД_КОНТРАГЕНТЫ"));
    this->AddTemplateRow(kCounterpartySummaryKey, QStringLiteral("СВОД_КОНТРАГЕНТЫ"));
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"), QStringLiteral("ЖУРНАЛ_КОНТРАГЕНТЫ"));
    QStringList debit = {QStringLiteral("201.11=7")};
    report->ReportList1 = &debit;
    // Three account lines give the summary enough steps to be interrupted at the second one with
    // work still left.
    report->DataSet3 = SummaryTable(*report, {"D7"},
                                    {{"K1", "R1", "", "302.11", 5, 0, 0, 3, 0, 3, 0, {{"D7", 3}}},
                                     {"K1", "R1", "", "302.21", 6, 0, 0, 4, 0, 4, 0, {{"D7", 4}}},
                                     {"K1", "R1", "", "302.31", 7, 0, 0, 5, 0, 5, 0, {{"D7", 5}}}});
    AddRows(*report, {KagRow({"К1", QDate(2024, 1, 10), "1", "302.11", "201.11", 100, "1"})});
    report->ProgressCaption = QStringLiteral("Журнал");
    TDNReport* r = report.get();
    // The summary is filled before the journal, so a count of 2 is reached while its second row is
    // being processed.
    this->Db->Host->OnStatusText = [r](const QString&) {
        if (r->ProgressCount >= 2)
            r->Broken = true;
    };
    QStringList journal;
    // As in the previous break test, the wrapper runs the real routine and copies the journal's
    // rows the moment it returns.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCounterpartyOperationsJournal"), [&](TDNReport& rep) {
        FillCounterpartyOperationsJournal(rep);
        journal = BookRows(*rep.Book, 9);
    });
    report->BuildReport(false);
    this->Db->Host->OnStatusText = nullptr;
    // The wrapper refers to the local list by reference, so the real routines are registered again
    // before the checks.
    RegisterOperationsJournals();
    // The summary was not shown and the journal got nothing.
    EXPECT_EQ(report->LastEditor.data(), nullptr);
    // Joining the rows and testing for empty text accepts a book with blank rows and fails on any
    // printed cell; the message then shows what was written.
    EXPECT_TRUE(journal.join(QString()).isEmpty()) << journal.join(QLatin1Char('\n')).toStdString();
    report->ReportList1 = nullptr;
}
