// The journal of other operations and the journals of forms 0511802 and 0504072 on both storages:
// groups of analytic objects with their totals, balances and their totals by form, the summaries of
// entries with their credit-account totals; the program's templates read back from the book and,
// written as .xls, by xlrd.

#include "tLedgerSheets.h"

using namespace tReports;

namespace {

// The storage choice comes from the type parameter: each TYPED_TEST below runs once for every type
// in LedgerStorages, so an expected text has to hold on each of them.
template <typename B>
class OperationsJournals : public TLedgerSuite<B::value>
{
};
TYPED_TEST_SUITE(OperationsJournals, LedgerStorages);

// One row of a journal's source table, defaulting to a plain entry: Type "1", ForJe "1", no
// objects, no currency. The tests use Type "0" for opening balances and "2" for closing ones.
// ForJe "0" marks a row that is printed but left out of the totals and the summary.
struct TOp
{
    int Anl3 = 0, Anl4 = 0, Anl5 = 0;
    const char *Code3 = "", *Code4 = "", *Code5 = "";
    QDate Date;
    const char* Num = "";
    const char *Dt = "", *KbkDt = "", *Ct = "";
    double Sum = 0;
    const char* ForJe = "1";
    double SumCur = 0;
    const char* Cur = "";
    const char* Type = "1";
    int AccDt = 0;
};

// Turns an operation into the named fields that AddRows takes. The texts go through fromUtf8
// because codes such as "О1" are Cyrillic literals; reading them as Latin-1 would garble them and
// no expected line would match.
TFields Row(const TOp& o)
{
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

// Fills what the document rows have in common. SumCur, Cur, Type and AccDt keep their defaults, so
// a currency row or a balance row has to set them on the result before passing it to Row.
TOp Op(int anl3, const char* code3, int anl4, const char* code4, int anl5, const char* code5, QDate date, const char* num,
       const char* dt, const char* kbk, const char* ct, double sum, const char* forJe)
{
    TOp o;
    o.Anl3 = anl3, o.Code3 = code3, o.Anl4 = anl4, o.Code4 = code4, o.Anl5 = anl5, o.Code5 = code5;
    o.Date = date, o.Num = num, o.Dt = dt, o.KbkDt = kbk, o.Ct = ct, o.Sum = sum, o.ForJe = forJe;
    return o;
}

const QString kFooter = QStringLiteral("Исполнитель|Бухгалтер||____________|Иванов");

}  // namespace

TYPED_TEST(OperationsJournals, OtherOperationsAreGroupedByObjectsAndSummarisedByCreditAccount)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ"));
    // The rows go in exactly opposite to the order they are printed in, from 14 January back to 10
    // January, so a report that just kept the order of insertion would fail.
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
    // Only rows with ForJe "1" are added up. О1 gets 50 + 20 = 70, without the 30 of document 3,
    // and the journal gets 100 + 50 + 20 + 5 = 175. In the summary documents 1 and 2 share one
    // line, 100 + 50 = 150, while K2 keeps document 5 on its own line; together they make 155 for
    // account 60.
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
    // The same nine columns are read a second time from the written .xls, so a value that is right
    // in the book but lost on writing is caught too.
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 9), expected);
    // the summary's filter does not outlive the routine
    EXPECT_EQ(report->MainDataSet->RecordCount(), 5);
}

TYPED_TEST(OperationsJournals, TheCurrencyJournalAddsEveryCurrencyAmountAndSplitsTheSummaryByCurrency)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ_ВАЛ"));
    // All rows share the date, the accounts and the absence of objects, so the currency is the
    // only thing that can split them in the summary.
    auto op = [](const char* num, const char* cur, double sum, double sumCur, const char* forJe) {
        TOp o = Op(0, "", 0, "", 0, "", QDate(2024, 2, 1), num, "20", "", "60", sum, forJe);
        o.Cur = cur;
        o.SumCur = sumCur;
        return Row(o);
    };
    AddRows(*report, {op("1", "USD", 10, 1, "1"), op("2", "USD", 20, 2, "0"), op("3", "EUR", 30, 3, "1")});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    const QStringList rows = BookRows(*report->Book, 10);
    // Takes the lines after the last document. If that document's line is missing, indexOf gives
    // -1 and mid(0) returns the whole sheet, so the comparison below fails and shows everything.
    const QStringList tail = rows.mid(rows.indexOf(QStringLiteral("01.02.2024|3|20|||60|||30.00|3.00")) + 1);
    // Document 2 has ForJe "0": its 20 stays out of the sum, 10 + 30 = 40, but its currency amount
    // counts, 1 + 2 + 3 = 6. The summary leaves the document out altogether, so USD shows 10.00
    // and 1.00.
    EXPECT_EQ(tail, (QStringList{QStringLiteral("Итого по журналу||||||||40.00|6.00"), QStringLiteral("Свод проводок"),
                                 QStringLiteral("||Дебет|КБК|КОСГУ|Кредит|КБК|КОСГУ|Сумма|Сумма в валюте"),
                                 QStringLiteral("|EUR|20|||60|||30.00|3.00"), QStringLiteral("|USD|20|||60|||10.00|1.00"),
                                 QStringLiteral("Главный бухгалтер||____________")}));
    // Compares the whole sheet, so the lines above the tail, which have no expected text of their
    // own, are at least checked against the .xls.
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 10), rows);
}

TYPED_TEST(OperationsJournals, NothingForTheSummaryPrintsOnlyTheFooter)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ"));
    AddRows(*report, {Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 10), "1", "20", "", "60", 100, "0"))});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList rows = BookRows(*report->Book, 9);
    // The last two lines must be neighbours: the journal's total, zero because the only row has
    // ForJe "0", and then the footer, with no summary heading between them.
    EXPECT_EQ(rows.mid(rows.size() - 2), (QStringList{QStringLiteral("Итого по журналу||||||||0.00"), kFooter}));
}

TYPED_TEST(OperationsJournals, TheUnifiedFormsKeepTheirBalanceTotals)
{
    // Both forms get the same rows and differ only in their balances. The first keeps the sides
    // apart, 100 and 40 at the start, 130 and 50 at the end. The second puts both sides into the
    // debit total, 100 + 40 = 140 and 130 + 50 = 180, and prints 0.00 on the account lines without
    // analytics. The closing total is dated 1 April, the day after the quarter ends.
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
        // The loop runs both forms against one fixture, so the database is emptied before each of
        // them.
        this->Db->Clear();
        auto report = this->Report(c.Key, c.Code);
        report->ReportText1 = QStringLiteral("№ 5");
        // A balance row has no date and no number, and its side follows from which of the two
        // accounts is filled. ForJe is "0", so it reaches neither the turnover nor the summary.
        auto balance = [](const char* type, int accDt, int anl3, const char* code3, const char* dt, const char* ct, double sum) {
            TOp o = Op(anl3, code3, 0, "", 0, "", QDate(), "", dt, "", ct, sum, "0");
            o.Type = type;
            o.AccDt = accDt;
            return Row(o);
        };
        // Again the reverse of the printed order. The turnover is 30 + 12 + 8 = 50; the two
        // entries 20/60 make one summary line of 42.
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
        // mid(7) drops the seven characters of "ЖУРНАЛ_", which leaves the form's number, for
        // example 0504072.
        QStringList expected = {QStringLiteral("ЖУРНАЛ ОПЕРАЦИЙ № 5||||||||Форма по ОКУД ") + c.Code.mid(7),
                                QStringLiteral("за I Квартал 2024 г."), QStringLiteral("Главный администратор||||||||по БК"),
                                QStringLiteral("Документ||Дебет|||Кредит|||Сумма"),
                                QStringLiteral("Дата|Номер|Счет|КБК|КОСГУ|Счет|КБК|КОСГУ|по дебету|по кредиту")};
        expected << c.Opening
                 << QStringLiteral("10.01.2024|1|20|||60|||30.00") << QStringLiteral("12.01.2024|3|20|||60|||12.00")
                 << QStringLiteral("13.01.2024|4|10|||51|||8.00") << c.Closing
                 << QStringLiteral("Итого оборотов||||||||50.00") << c.Totals << QStringLiteral("Свод проводок")
                 << QStringLiteral("||10|||51|||8.00") << QStringLiteral("||20|||60|||42.00")
                 << QStringLiteral("Итого по своду||||||||50.00") << kFooter;
        EXPECT_EQ(BookRows(*report->Book, 10), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 10), expected);
        // All nine rows must be visible again, including the balances and the entry without an
        // amount; a filter left on the table would give a smaller count.
        EXPECT_EQ(report->MainDataSet->RecordCount(), 9);
    }
}

TYPED_TEST(OperationsJournals, ABreakInTheSummaryRemovesItsFilter)
{
    for (const auto& [key, code] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"), QStringLiteral("ЖУРНАЛ_0504072")},
             {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ")}}) {
        SCOPED_TRACE(key.toStdString());
        this->Db->Clear();
        auto report = this->Report(key, code);
        // The summary takes two of the three rows, so a filter that stays on would show as a count
        // of 2 instead of 3.
        AddRows(*report, {Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 10), "1", "20", "", "60", 30, "1")),
                          Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 11), "2", "20", "", "51", 30, "1")),
                          Row(Op(0, "", 0, "", 0, "", QDate(2024, 1, 12), "3", "20", "", "60", 30, "0"))});
        report->ProgressCaption = QStringLiteral("Журнал");
        // Ctrl+C arrives while the summary shows its first row's progress (the journal took three).
        TDNReport* r = report.get();
        // The hook holds a plain pointer to the report, so it has to be removed before the report
        // is destroyed at the end of the loop body.
        this->Db->Host->OnStatusText = [r](const QString&) {
            if (r->ProgressCount >= 4)
                r->Broken = true;
        };
        QStringList seen;
        // Stays -1 if the fill routine never runs, so the check for 3 cannot pass by accident.
        int rowsAfter = -1;
        const QString routine = TDNReport::FillRoutineOf(key);
        // Replaces the report's own routine by one that calls it and then looks at the book and
        // the row count at once, before BuildReport goes on. It captures locals of this loop by
        // reference, so it must not stay registered after the iteration.
        TDNReport::RegisterFillRoutine(routine, [&](TDNReport& rep) {
            if (key.endsWith(QStringLiteral("0504072")))
                FillOperationsJournalForm(rep);
            else
                FillOtherOperationsJournal(rep);
            seen = BookRows(*rep.Book, 10);
            rowsAfter = rep.MainDataSet->RecordCount();
        });
        report->BuildReport(false);
        this->Db->Host->OnStatusText = nullptr;
        // Puts the real routines back in place of the one that refers to this iteration's
        // variables. This comes before the checks because a failed ASSERT leaves the test at once.
        RegisterOperationsJournals();
        EXPECT_EQ(rowsAfter, 3);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_NE(seen.last(), kFooter);
        // The two leading bars tell a summary line from a document line: document 2 prints
        // "|2|20|||51|||30.00", which does not contain the text sought. So only a summary line
        // written after the break would fail here.
        EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("||20|||51|||30.00")));
    }
}
