// The general ledgers of budget accounting on both storages, opened by their menu commands in budget
// mode and driven through their controls. A small budget book worked out by hand: income of two
// classification codes, an off-balance side, КОСГУ kept for turnovers only on the income account;
// a period starting in February so that the year columns are counted from 1 January.
// The ledger of forms 0511811/0504072 with its journal rows and year columns, the synthetic ledger
// with its column pairs and its rows per journal and date, the analytic ledger by account, КБК and
// КОСГУ with the grand total and a КБК chosen.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uGeneralLedgers.h"
#include "reports/ledger/uR2040RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>

#include <map>

using namespace tReports;

namespace {

QString Pair(TDnDataSet& t, const char* debit, const char* credit)
{
    return QString::number(t.GetFieldValue(QString::fromLatin1(debit)).toDouble(), 'f', 2) + QLatin1Char('/')
           + QString::number(t.GetFieldValue(QString::fromLatin1(credit)).toDouble(), 'f', 2);
}

// The report table's rows, sorted: chart code, КБК, КОСГУ, kind, then the amounts as debit/credit
// pairs: opening, turnover, closing and, with `year`, the year's opening and turnover.
QStringList LedgerRows(TDnDataSet& t, bool year)
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        QStringList cells;
        for (const char* key : {"_CODEACC1_", "_CODEKBK_", "_CODEKOSGU_", "_TYPE_"})
            cells << t.GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
        cells << Pair(t, "_BSALDODT_", "_BSALDOCT_") << Pair(t, "_OBOROTDT_", "_OBOROTCT_") << Pair(t, "_ESALDODT_", "_ESALDOCT_");
        if (year)
            cells << Pair(t, "_SALDODTY_", "_SALDOCTY_") << Pair(t, "_OBOROTDTY_", "_OBOROTCTY_");
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

template <typename B>
class R2040RepForm : public TLedgerFormSuite<B>
{
protected:
    void SetUp() override
    {
        TLedgerFormSuite<B>::SetUp();
        this->Shell.Budget = true;
    }
    void TearDown() override
    {
        this->Shell.Budget = false;
        TLedgerFormSuite<B>::TearDown();
    }

    int K1 = 0, K2 = 0;

    // The budget book: 1,000 of code k1 earned in January, 500 more in February with 77 received
    // off-balance, 200 of code k2 in February.
    void PostBudgetBook(const QString& reportKey, const QString& templateCode)
    {
        this->Db->Clear();
        for (const auto& [key, code] : {std::pair{reportKey, templateCode}}) {
            this->CopyProgramTemplate(code);
            this->AddTemplateRow(key, code);
        }
        const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
        K1 = this->AddElement(kbkBook, QStringLiteral("000 11302 99404 130"), QStringLiteral("Платные услуги"));
        K2 = this->AddElement(kbkBook, QStringLiteral("000 11800 00000 440"), QStringLiteral("Прочие"));
        const int income = this->AddElement(kosguBook, QStringLiteral("130"), QStringLiteral("Доходы от оказания услуг"));
        const int in = this->AddElement(kosguBook, QStringLiteral("510"), QStringLiteral("Поступление средств"));
        ASSERT_NO_FATAL_FAILURE(this->SetAccountField(QStringLiteral("201.11"), QStringLiteral("IFIN_"), QStringLiteral("ВБ")));
        ASSERT_NO_FATAL_FAILURE(this->SetAccountField(QStringLiteral("401.10"), QStringLiteral("IFIN_"), QStringLiteral("ВБ")));
        ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("401.10"), QStringLiteral("SC2O_"), true));
        TTotalsBook book;
        book.Entries = {BudgetEntry(QDate(2024, 1, 10), QStringLiteral("201.11"), QStringLiteral("401.10"), 1000, {K1, in}, {K1, income}),
                        BudgetEntry(QDate(2024, 2, 5), QStringLiteral("201.11"), QStringLiteral("401.10"), 500, {K1, in}, {K1, income}),
                        BudgetEntry(QDate(2024, 2, 20), QStringLiteral("201.11"), QStringLiteral("401.10"), 200, {K2, in}, {K2, income}),
                        BudgetEntry(QDate(2024, 2, 21), QStringLiteral("17"), QStringLiteral("401.10"), 77, {K1, in}, {K1, income})};
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }

        // A generated budget year: entries from October of the year before to December between 201.11,
    // 205.21 and 401.10, each side with one of three КБК and three КОСГУ codes; the journal the
    // totals tool exports beside it. The codes by id in Kbk and Kosgu.
    std::map<int, QString> Kbk, Kosgu;
    QString PostBudgetYear()
    {
        this->Db->Clear();
        for (const auto& [key, code] : {std::pair{QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072"), QStringLiteral("ГК_0504072")},
                                        std::pair{QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ"), QStringLiteral("ГЛАВНАЯ_КНИГА_АН")},
                                        std::pair{QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ"), QStringLiteral("ГЛАВНАЯ_КНИГА")}}) {
            this->CopyProgramTemplate(code);
            this->AddTemplateRow(key, code);
        }
        Kbk.clear();
        Kosgu.clear();
        for (const char* code : {"000 11302 99404 130", "000 11800 00000 440", "000 07010 00000 244"})
            Kbk[this->AddElement(QStringLiteral("СПРАВОЧНИК.КБК"), QString::fromLatin1(code), QString::fromLatin1(code))] =
                QString::fromLatin1(code).remove(QLatin1Char(' '));
        for (const char* code : {"130", "510", "610"})
            Kosgu[this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QString::fromLatin1(code), QString::fromLatin1(code))] = QString::fromLatin1(code);
        QList<int> kbk, kosgu;
        for (const auto& [id, code] : Kbk)
            kbk << id;
        for (const auto& [id, code] : Kosgu)
            kosgu << id;
        // The accounts of a source of finance, balances kept by КОСГУ too: the analytic ledger
        // expands them by КОСГУ.
        for (const char* code : {"201.11", "205.21", "401.10"}) {
            this->SetAccountField(QString::fromLatin1(code), QStringLiteral("IFIN_"), QStringLiteral("ВБ"));
            this->SetAccountFlag(QString::fromLatin1(code), QStringLiteral("SC2O_"), false);
        }
        const std::pair<const char*, const char*> pairs[] = {{"201.11", "401.10"}, {"205.21", "401.10"}, {"201.11", "205.21"}, {"401.10", "201.11"}};
        TTotalsBook book;
        QRandomGenerator random(20241219);
        for (int i = 0; i < 300; ++i) {
            const auto& [debit, credit] = pairs[random.bounded(4)];
            const int code = kbk[random.bounded(kbk.size())];
            book.Entries.push_back(BudgetEntry(QDate(2023, 10, 1).addDays(random.bounded(457)), QString::fromLatin1(debit),
                                               QString::fromLatin1(credit), double(1 + random.bounded(1000000)) / 100,
                                               {code, kosgu[random.bounded(kosgu.size())]}, {code, kosgu[random.bounded(kosgu.size())]}));
        }
        this->Post(book);
        const QString file = this->Forms.path() + QStringLiteral("/budget-year.journal");
        TLedgerJournalExport exporter;
        EXPECT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
        return file;
    }

    // The form of a menu command (801, 905, 906) with the period set.
    TR2040RepForm* Open(int command, const QDate& begin, const QDate& end)
    {
        RunReportByNumber(nullptr, command, 0, false);
        auto* form = qobject_cast<TR2040RepForm*>(OpenReportForm());
        if (form) {
            form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
            form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        }
        return form;
    }
};
TYPED_TEST_SUITE(R2040RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2040RepForm, AnalyticLedgerByAccountKbkAndKosgu)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    ASSERT_NO_FATAL_FAILURE(this->PostBudgetBook(QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ"), QStringLiteral("ГЛАВНАЯ_КНИГА_АН")));
    const QString zero = QStringLiteral("00000000000000000"), c1 = QStringLiteral("0001130299404130"), c2 = QStringLiteral("0001180000000440");
    const struct
    {
        const char* Name;
        bool Kosgu;
        bool ChooseK2;
        QStringList Rows;
    } cases[] = {
        {"by account and КБК", false, false,
         {"201.11|" + zero + "|000|0|1000.00/0.00|700.00/0.00|1700.00/0.00", "201.11|" + c1 + "|000|1|1000.00/0.00|500.00/0.00|1500.00/0.00",
          "201.11|" + c2 + "|000|1|0.00/0.00|200.00/0.00|200.00/0.00", "401.10|" + zero + "|000|0|0.00/1000.00|0.00/777.00|0.00/1777.00",
          "401.10|" + c1 + "|000|1|0.00/1000.00|0.00/577.00|0.00/1577.00", "401.10|" + c2 + "|000|1|0.00/0.00|0.00/200.00|0.00/200.00",
          "999.99.9.999|||5|1000.00/1000.00|700.00/777.00|1700.00/1777.00"}},
        // КОСГУ rows under each КБК row, sub-accounts forced on.
        {"expanded by КОСГУ", true, false,
         {"201.11|" + zero + "|000|0|1000.00/0.00|700.00/0.00|1700.00/0.00", "201.11|" + c1 + "|000|1|1000.00/0.00|500.00/0.00|1500.00/0.00",
          "201.11|" + c1 + "|510|2|1000.00/0.00|500.00/0.00|1500.00/0.00", "201.11|" + c2 + "|000|1|0.00/0.00|200.00/0.00|200.00/0.00",
          "201.11|" + c2 + "|510|2|0.00/0.00|200.00/0.00|200.00/0.00", "401.10|" + zero + "|000|0|0.00/1000.00|0.00/777.00|0.00/1777.00",
          "401.10|" + c1 + "|000|1|0.00/1000.00|0.00/577.00|0.00/1577.00", "401.10|" + c1 + "|130|2|0.00/1000.00|0.00/577.00|0.00/1577.00",
          "401.10|" + c2 + "|000|1|0.00/0.00|0.00/200.00|0.00/200.00", "401.10|" + c2 + "|130|2|0.00/0.00|0.00/200.00|0.00/200.00",
          "999.99.9.999|||5|1000.00/1000.00|700.00/777.00|1700.00/1777.00"}},
        // One КБК: no account rows, the total of that code alone.
        {"КБК chosen", false, true,
         {"201.11|" + c2 + "|000|1|0.00/0.00|200.00/0.00|200.00/0.00", "401.10|" + c2 + "|000|1|0.00/0.00|0.00/200.00|0.00/200.00",
          "999.99.9.999|||5|0.00/0.00|200.00/200.00|200.00/200.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2040RepForm* form = this->Open(906, QDate(2024, 2, 1), QDate(2024, 2, 29));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Variant(), TR2040RepForm::kAnalyticLedger);
        EXPECT_FALSE(form->ctPanelOptions2->isHidden());
        EXPECT_TRUE(form->ctPanelOptions1->isHidden());
        form->ctDBCheckBoxIsSS2->setChecked(false);
        form->ctDBCheckBoxIsKOSGU->setChecked(c.Kosgu);
        form->ApplicationEvents1Idle();
        // "Развернуть по КОСГУ" forces "Данные по субсчетам" and disables it.
        EXPECT_EQ(form->ctDBCheckBoxIsSS2->isChecked(), c.Kosgu);
        EXPECT_EQ(form->ctDBCheckBoxIsSS2->isEnabled(), !c.Kosgu);
        form->ctRefChoiceFrameKBK->TakeFoundElement(c.ChooseK2 ? this->K2 : 0);
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(LedgerRows(*form->ReportTable, false), c.Rows);
        EXPECT_NE(form->Report->LastEditor.data(), nullptr);
        CloseReportWindows();
    }
}

// Forms 0511811 and 0504072: rows by account, КБК, КОСГУ (none with balances where КОСГУ serves
// turnovers only) and journal of entries; the period starts in February, so the year columns are
// counted from 1 January. The form type chooses the element key; "Титульный лист" is shown only for
// form 0504072.
TYPED_TEST(R2040RepForm, FormLedgerWithJournalRowsAndYearColumns)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    ASSERT_NO_FATAL_FAILURE(this->PostBudgetBook(QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072"), QStringLiteral("ГК_0504072")));
    this->CopyProgramTemplate(QStringLiteral("ГК_0511811"));
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811"), QStringLiteral("ГК_0511811"));
    const QString zero = QStringLiteral("00000000000000000"), c1 = QStringLiteral("0001130299404130"), c2 = QStringLiteral("0001180000000440");
    const QStringList expected = {
        "201.11|" + zero + "|000|0|1000.00/0.00|700.00/0.00|1700.00/0.00|0.00/0.00|1700.00/0.00",
        "201.11|" + c1 + "|000|1|1000.00/0.00|500.00/0.00|1500.00/0.00|0.00/0.00|1500.00/0.00",
        "201.11|" + c1 + "|510|2|1000.00/0.00|500.00/0.00|1500.00/0.00|0.00/0.00|1500.00/0.00",
        "201.11|" + c1 + "|510|3|0.00/0.00|500.00/0.00|0.00/0.00|0.00/0.00|0.00/0.00",
        "201.11|" + c2 + "|000|1|0.00/0.00|200.00/0.00|200.00/0.00|0.00/0.00|200.00/0.00",
        "201.11|" + c2 + "|510|2|0.00/0.00|200.00/0.00|200.00/0.00|0.00/0.00|200.00/0.00",
        "201.11|" + c2 + "|510|3|0.00/0.00|200.00/0.00|0.00/0.00|0.00/0.00|0.00/0.00",
        "401.10|" + zero + "|000|0|0.00/1000.00|0.00/777.00|0.00/1777.00|0.00/0.00|0.00/1777.00",
        "401.10|" + c1 + "|000|1|0.00/1000.00|0.00/577.00|0.00/1577.00|0.00/0.00|0.00/1577.00",
        "401.10|" + c1 + "|130|2|0.00/0.00|0.00/577.00|0.00/0.00|0.00/0.00|0.00/1577.00",
        "401.10|" + c1 + "|130|3|0.00/0.00|0.00/577.00|0.00/0.00|0.00/0.00|0.00/0.00",
        "401.10|" + c2 + "|000|1|0.00/0.00|0.00/200.00|0.00/200.00|0.00/0.00|0.00/200.00",
        "401.10|" + c2 + "|130|2|0.00/0.00|0.00/200.00|0.00/0.00|0.00/0.00|0.00/200.00",
        "401.10|" + c2 + "|130|3|0.00/0.00|0.00/200.00|0.00/0.00|0.00/0.00|0.00/0.00"};
    for (const bool form0504072 : {true, false}) {
        SCOPED_TRACE(form0504072);
        TR2040RepForm* form = this->Open(801, QDate(2024, 2, 1), QDate(2024, 2, 29));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Variant(), TR2040RepForm::kFormLedger);
        EXPECT_FALSE(form->ctDBRadioGroupFormTyp->isHidden());
        (form0504072 ? form->ctRadioForm0504072 : form->ctRadioForm0511811)->setChecked(true);
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->ctPanelPrintTit->isHidden(), !form0504072);
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(LedgerRows(*form->ReportTable, true), expected);
        auto* report = qobject_cast<TDNReport*>(form->Report.data());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillGeneralLedgerForm"));
        // The element key served the build only.
        EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА"));
        EXPECT_NE(form->Report->LastEditor.data(), nullptr);
        CloseReportWindows();
    }
}

TEST(R2040ColumnSuffix, SixthCharacterFirstForLongCodes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"101.11", "0.10111"}, {"101", "0.10100"}, {"20111.3", "3.20111"}, {"401.10", "0.40110"}, {"2011133.45", "3.20111345"}};
    for (const auto& [code, suffix] : cases)
        EXPECT_EQ(TR2040RepForm::ColumnSuffix(QString::fromLatin1(code)), QString::fromLatin1(suffix)) << code;
}

// The synthetic ledger: a debit/credit column pair per account (none for accounts with a source of
// finance without "Данные по субсчетам", while ITOG_ still takes every debit amount), the opening,
// turnover and closing rows, turnover rows per journal of entries and, "по датам", per date with a
// daily row. The off-balance side of an entry counts nowhere, its other side does.
TYPED_TEST(R2040RepForm, SyntheticLedgerByJournalAndDate)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    ASSERT_NO_FATAL_FAILURE(this->PostBudgetBook(QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ"), QStringLiteral("ГЛАВНАЯ_КНИГА")));
    const struct
    {
        const char* Name;
        bool SubAccounts, ByDates;
        QStringList Columns, Rows;
    } cases[] = {
        {"accounts of a source without sub-accounts", false, false, {},
         {"0|0||0|1000.00", "1|0||0|700.00", "2|0||0|700.00", "3|0||0|1700.00"}},
        {"with sub-accounts", true, false, {"201.11=0.20111", "401.10=0.40110"},
         {"0|0||0|1000.00|1000.00/0.00|0.00/1000.00", "1|0||0|700.00|700.00/0.00|0.00/777.00", "2|0||0|700.00|700.00/0.00|0.00/777.00",
          "3|0||0|1700.00|1700.00/0.00|0.00/1777.00"}},
        {"by dates", true, true, {"201.11=0.20111", "401.10=0.40110"},
         {"0|0||0|1000.00|1000.00/0.00|0.00/1000.00", "1|0|05.02.2024|0|500.00|500.00/0.00|0.00/500.00",
          "1|0|20.02.2024|0|200.00|200.00/0.00|0.00/200.00", "1|0|21.02.2024|0|0.00|0.00/0.00|0.00/77.00",
          "1|1|05.02.2024|0|500.00|500.00/0.00|0.00/500.00", "1|1|20.02.2024|0|200.00|200.00/0.00|0.00/200.00",
          "1|1|21.02.2024|0|0.00|0.00/0.00|0.00/77.00", "2|0||0|700.00|700.00/0.00|0.00/777.00",
          "3|0||0|1700.00|1700.00/0.00|0.00/1777.00"}},
    };
    const QString key = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ");
    QStringList sections = TDNReport::TemplateSectionsOf(key);
    sections.removeAll(QStringLiteral("ДокИсполнитель"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2040RepForm* form = this->Open(905, QDate(2024, 2, 1), QDate(2024, 2, 29));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Variant(), TR2040RepForm::kSyntheticLedger);
        EXPECT_FALSE(form->ctPanelOptions1->isHidden());
        form->ctDBCheckBoxIsSS->setChecked(c.SubAccounts);
        form->ctDBCheckBoxIsDate->setChecked(c.ByDates);
        QStringList columns, rows;
        bool lent = false;
        TDNReport::RegisterFillRoutine(QStringLiteral("FillGeneralLedger"), [&](TDNReport& r) {
            lent = r.DataSet3 && r.ReportList1;
            if (!lent)
                return;
            QStringList suffixes;
            for (const QString& entry : *r.ReportList1) {
                columns << entry.section(QLatin1Char('='), 0, 0).trimmed() + QLatin1Char('=') + entry.section(QLatin1Char('='), 1);
                suffixes << entry.section(QLatin1Char('='), 1);
            }
            TDnDataSet& t = *r.DataSet3;
            for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
                const cds::Value day = t.ctClientDataSet1->FindField(QStringLiteral("DATE_"))->AsValue();
                const QDate date = day.isNull() ? QDate() : day.toDate();
                QStringList cells = {t.GetFieldValue(QStringLiteral("_TYPE_")).toString(), t.GetFieldValue(QStringLiteral("_TYPER_")).toString(),
                                     date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                                     t.GetFieldValue(QStringLiteral("_IDJE_")).toString(),
                                     QString::number(t.GetFieldValue(QStringLiteral("_ITOG_")).toDouble(), 'f', 2)};
                for (const QString& s : suffixes)
                    cells << QString::number(t.GetFieldValue(QStringLiteral("_D") + s).toDouble(), 'f', 2) + QLatin1Char('/')
                                 + QString::number(t.GetFieldValue(QStringLiteral("_C") + s).toDouble(), 'f', 2);
                rows << cells.join(QLatin1Char('|'));
            }
            FillGeneralLedger(r);
        }, sections);
        form->cmdGetReport->trigger();
        RegisterGeneralLedgers();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        ASSERT_TRUE(lent);
        rows.sort();
        EXPECT_EQ(columns, c.Columns);
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(form->Report->DataSet3, nullptr);
        EXPECT_EQ(form->Report->ReportList1, nullptr);
        EXPECT_EQ(form->LedgerTable(), nullptr);
        EXPECT_NE(form->Report->LastEditor.data(), nullptr);
        CloseReportWindows();
    }
}

namespace {

// hledger's numbers of the budget ledgers over the exported year, keyed as the ledgers' rows:
// "account|КБК|КОСГУ" ("" for a level above) -> opening (debit less credit), debit and credit
// turnovers, closing, the year's opening and the year's debit and credit turnovers, in kopecks.
using TLedgerNumbers = std::map<QString, std::array<qint64, 7>>;

TLedgerNumbers HledgerLedger(const QString& file, const QDate& begin, const QDate& end, const std::map<int, QString>& kbk,
                             const std::map<int, QString>& kosgu, QString* error)
{
    TLedgerNumbers numbers;
    const QDate yearStart(begin.year(), 1, 1);
    // The queries: each with its period, side and column.
    const struct
    {
        QDate From, To;
        int Side, Column;
    } columns[] = {{{}, begin, 0, 0},          {begin, end.addDays(1), 1, 1}, {begin, end.addDays(1), -1, 2}, {{}, end.addDays(1), 0, 3},
                   {{}, yearStart, 0, 4},      {yearStart, end.addDays(1), 1, 5}, {yearStart, end.addDays(1), -1, 6}};
    auto ask = [&](const QString& tag, const QString& value, const QString& tag2, const QString& value2, const QString& suffix) {
        for (const auto& c : columns) {
            tJournalBalances::TQuery q;
            q.Begin = c.From;
            q.End = c.To;
            q.Side = c.Side;
            q.Tag = tag;
            q.Value = value;
            q.Tag2 = tag2;
            q.Value2 = value2;
            for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), file, q, error))
                numbers[account + suffix][size_t(c.Column)] = c.Side < 0 ? -kopecks : kopecks;
        }
    };
    ask({}, {}, {}, {}, QStringLiteral("||"));
    for (const auto& [k, kCode] : kbk) {
        ask(QStringLiteral("a1"), QString::number(k), {}, {}, QLatin1Char('|') + kCode + QLatin1Char('|'));
        for (const auto& [s, sCode] : kosgu)
            ask(QStringLiteral("a1"), QString::number(k), QStringLiteral("a2"), QString::number(s),
                QLatin1Char('|') + kCode + QLatin1Char('|') + sCode);
    }
    return numbers;
}

qint64 Kopecks(TDnDataSet& t, const char* key)
{
    return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100);
}

// The rows of the analytic ledger and of the form ledger by account, КБК and КОСГУ in the keys of
// HledgerLedger (the journal rows and the grand total left out; the year columns with `year`).
TLedgerNumbers LedgerNumbers(TDnDataSet& t, bool year)
{
    TLedgerNumbers numbers;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int type = t.GetFieldValue(QStringLiteral("_TYPE_")).toInt();
        if (type > 2)
            continue;
        const QString key = t.GetFieldValue(QStringLiteral("_CODEACC1_")).toString().trimmed() + QLatin1Char('|')
                            + (type >= 1 ? t.GetFieldValue(QStringLiteral("_CODEKBK_")).toString().trimmed() : QString()) + QLatin1Char('|')
                            + (type == 2 ? t.GetFieldValue(QStringLiteral("_CODEKOSGU_")).toString().trimmed() : QString());
        numbers[key] = {Kopecks(t, "_BSALDODT_") - Kopecks(t, "_BSALDOCT_"), Kopecks(t, "_OBOROTDT_"), Kopecks(t, "_OBOROTCT_"),
                        Kopecks(t, "_ESALDODT_") - Kopecks(t, "_ESALDOCT_"),
                        year ? Kopecks(t, "_SALDODTY_") - Kopecks(t, "_SALDOCTY_") : 0, year ? Kopecks(t, "_OBOROTDTY_") : 0,
                        year ? Kopecks(t, "_OBOROTCTY_") : 0};
    }
    return numbers;
}

// The numbers without the rows that hold nothing.
template <typename M>
M WithoutZeros(M rows)
{
    for (auto it = rows.begin(); it != rows.end();)
        it = it->second == typename M::mapped_type{} ? rows.erase(it) : std::next(it);
    return rows;
}

std::string Text(const TLedgerNumbers& numbers)
{
    QStringList lines;
    for (const auto& [key, n] : numbers) {
        QStringList cells{key};
        for (qint64 v : n)
            cells << QString::number(v);
        lines << cells.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// A generated budget year whose period starts in April: the analytic ledger (expanded by КОСГУ),
// the ledger of form 0504072 with its year columns counted from 1 January, and the synthetic ledger
// hold hledger's balances and turnovers per account, КБК and КОСГУ over the exported entries; each
// built book read back from .xls by xlrd shows what the sheet shows.
TYPED_TEST(R2040RepForm, ThreeLedgersOfAGeneratedYearEqualHledgersBalancesAndTurnovers)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    const QString file = this->PostBudgetYear();
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    QString error;
    TLedgerNumbers expected = HledgerLedger(file, begin, end, this->Kbk, this->Kosgu, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_GT(expected.size(), 30u);

    // The analytic ledger: no year columns.
    TLedgerNumbers withoutYear = expected;
    for (auto& [key, n] : withoutYear)
        n[4] = n[5] = n[6] = 0;
    withoutYear = WithoutZeros(withoutYear);
    {
        TR2040RepForm* form = this->Open(906, begin, end);
        ASSERT_NE(form, nullptr);
        form->ctDBCheckBoxIsSS2->setChecked(false);
        form->ctDBCheckBoxIsKOSGU->setChecked(false);
        form->ctDBCheckBoxIsKOSGU->setChecked(true);
        form->ApplicationEvents1Idle();
        form->ctRefChoiceFrameKBK->TakeFoundElement(0);
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(Text(WithoutZeros(LedgerNumbers(*form->ReportTable, false))), Text(withoutYear));
        // The built book as .xls, read back by xlrd.
        ExpectXlsReadBack(*form->Report, this->Forms.path(), 12);
        CloseReportWindows();
    }
    // The ledger of form 0504072 with the year columns; its journal rows add up to their КОСГУ row's turnovers.
    {
        TR2040RepForm* form = this->Open(801, begin, end);
        ASSERT_NE(form, nullptr);
        form->ctRadioForm0504072->setChecked(true);
        form->ApplicationEvents1Idle();
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        TDnDataSet& t = *form->ReportTable;
        EXPECT_EQ(Text(WithoutZeros(LedgerNumbers(t, true))), Text(WithoutZeros(expected)));
        std::map<QString, std::array<qint64, 2>> journals, kosguRows;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const int type = t.GetFieldValue(QStringLiteral("_TYPE_")).toInt();
            if (type != 2 && type != 3)
                continue;
            const QString key = t.GetFieldValue(QStringLiteral("_CODEACC1_")).toString().trimmed() + QLatin1Char('|')
                                + t.GetFieldValue(QStringLiteral("_CODEKBK_")).toString().trimmed() + QLatin1Char('|')
                                + t.GetFieldValue(QStringLiteral("_CODEKOSGU_")).toString().trimmed();
            auto& sums = type == 3 ? journals[key] : kosguRows[key];
            sums[0] += Kopecks(t, "_OBOROTDT_");
            sums[1] += Kopecks(t, "_OBOROTCT_");
        }
        EXPECT_FALSE(journals.empty());
        EXPECT_EQ(journals, WithoutZeros(kosguRows));
        // The built book as .xls, read back by xlrd.
        ExpectXlsReadBack(*form->Report, this->Forms.path(), 12);
        CloseReportWindows();
    }
    // The synthetic ledger with sub-accounts: each account's column pair on the opening, turnover and
    // closing rows.
    {
        TR2040RepForm* form = this->Open(905, begin, end);
        ASSERT_NE(form, nullptr);
        form->ctDBCheckBoxIsSS->setChecked(true);
        form->ctDBCheckBoxIsDate->setChecked(false);
        const QString key = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ");
        QStringList sections = TDNReport::TemplateSectionsOf(key);
        sections.removeAll(QStringLiteral("ДокИсполнитель"));
        TLedgerNumbers synthetic;
        TDNReport::RegisterFillRoutine(QStringLiteral("FillGeneralLedger"), [&](TDNReport& r) {
            if (!r.DataSet3 || !r.ReportList1)
                return;
            TDnDataSet& t = *r.DataSet3;
            for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
                const int type = t.GetFieldValue(QStringLiteral("_TYPE_")).toInt();
                if (type == 1 && t.GetFieldValue(QStringLiteral("_TYPER_")).toInt() != 0)
                    continue;
                for (const QString& entry : *r.ReportList1) {
                    const QString suffix = entry.section(QLatin1Char('='), 1);
                    const qint64 d = qRound64(t.GetFieldValue(QStringLiteral("_D") + suffix).toDouble() * 100);
                    const qint64 c = qRound64(t.GetFieldValue(QStringLiteral("_C") + suffix).toDouble() * 100);
                    auto& n = synthetic[entry.section(QLatin1Char('='), 0, 0).trimmed() + QStringLiteral("||")];
                    if (type == 0)
                        n[0] = d - c;
                    else if (type == 1) {
                        n[1] = d;
                        n[2] = c;
                    } else if (type == 3)
                        n[3] = d - c;
                }
            }
            FillGeneralLedger(r);
        }, sections);
        form->cmdGetReport->trigger();
        RegisterGeneralLedgers();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        TLedgerNumbers accounts;
        for (const auto& [k, n] : withoutYear)
            if (k.endsWith(QStringLiteral("||")))
                accounts[k] = n;
        EXPECT_EQ(accounts.size(), 3u);
        EXPECT_EQ(Text(synthetic), Text(accounts));
        // The built book as .xls, read back by xlrd.
        ExpectXlsReadBack(*form->Report, this->Forms.path(), 12);
        CloseReportWindows();
    }
}
