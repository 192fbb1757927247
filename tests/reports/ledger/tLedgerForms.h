#pragma once
// What the tests of the ledger report forms share: the forms' suite on both storages with a small
// chart (active, passive and active-passive accounts, a group kept by counterparty, an off-balance
// and a currency account) and the counterparties' book, entries posted through the totals book of
// pDnTotals, flags of the chart and rows of the visibility book set, and the built sheet read back.

#include "tLedgerSheets.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/references/uAccount.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QLineEdit>

#include <tuple>

namespace tReports {

// The catalogue id of the counterparties' book, the analytics of the suppliers' accounts.
constexpr int kCounterparties = 40;
// The catalogue id of the currencies' book.
constexpr int kCurrencies = 405;
// The catalogue ids of the budget classification codes and of КОСГУ.
constexpr int kKbk = 1001;
constexpr int kKosgu = 1009;
// The catalogue id of the legal entities' settlement and personal accounts.
constexpr int kPersonalAccounts = 116;

// A chart with active, passive and active-passive accounts, a group with two sub-accounts kept by
// counterparty, an off-balance, a currency and a quantity account, and accounts of the budget chart
// kept by budget classification code and КОСГУ, the cash account (in currency too), the personal
// accounts' account kept by personal account and the income settlements kept by counterparty too.
const char* const kLedgerChart =
    "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
    "41,Товары,,0,1,0,0,0,0,0,0,0,0,\n"
    "51,Расчетные счета,,0,1,0,0,0,0,0,0,0,0,\n"
    "60,Расчеты с поставщиками,,1,3,0,0,0,40,0,0,0,0,\n"
    "60.01,Расчеты с поставщиками,60,0,3,0,0,0,40,0,0,0,0,\n"
    "60.02,Авансы выданные,60,0,3,0,0,0,40,0,0,0,0,\n"
    "80,Уставный капитал,,0,2,0,0,0,0,0,0,0,0,\n"
    "01,Имущество в пользовании,,0,1,0,0,1,0,0,0,0,0,\n"
    "52,Валютные счета,,0,1,0,1,0,0,0,0,0,0,\n"
    "76,Прочие расчеты,,0,3,0,0,0,0,0,0,0,0,\n"
    "10,Материалы,,0,1,1,0,0,0,0,0,0,0,\n"
    "201.11,Денежные средства на лицевых счетах,,0,1,0,0,0,1001,1009,0,0,0,\n"
    "401.10,Доходы текущего финансового года,,0,2,0,0,0,1001,1009,0,0,0,\n"
    "17,Поступления денежных средств,,0,1,0,0,1,1001,1009,0,0,0,\n"
    "201.34,Касса,,0,1,0,1,0,0,0,0,0,0,\n"
    "201.01,Денежные средства на лицевых счетах,,0,1,0,0,0,116,0,0,0,0,\n"
    "205.21,Расчеты по доходам,,0,3,0,0,0,1001,1009,40,0,0,\n";

template <typename B>
class TLedgerFormSuite : public TLedgerSuite<B::value>
{
protected:
    static void SetUpTestSuite()
    {
        TLedgerSuite<B::value>::SetUpTestSuite();
        TReportDb* db = TLedgerSuite<B::value>::Db;
        if (!db->Failure.isEmpty())
            return;
        // The suite's own chart in place of the reports' one, the counterparties' and currencies' books
        // in the catalogue.
        const QString file = db->Dir.path() + QStringLiteral("/ledger-chart.csv");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(kLedgerChart);
        f.close();
        for (const auto& [id, key, name] : {std::tuple{kCounterparties, "СПРАВОЧНИК.КОНТРАГЕНТЫ", "Контрагенты"},
                                            std::tuple{kCurrencies, "СПРАВОЧНИК.ВАЛЮТА", "Валюты"},
                                            std::tuple{kKbk, "СПРАВОЧНИК.КБК", "КБК"},
                                            std::tuple{kKosgu, "СПРАВОЧНИК.КОСГУ", "КОСГУ"},
                                            std::tuple{kPersonalAccounts, "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "Расчетные счета ЮЛ"}})
            db->AddCatalogueBook(id, QString::fromUtf8(key), QString::fromUtf8(name));
        db->ReplaceChart(file);
    }

    void SetUp() override
    {
        TLedgerSuite<B::value>::SetUp();
        RegisterReports();
        RegisterLedgerReports();
        RegisterTurnoverBalanceSheets();
    }

    void TearDown() override
    {
        CloseReportWindows();
        FormReportFactory().FallbackCreator = nullptr;
        for (const char* form : {"TR2001RepForm", "TR2002RepForm", "TR2003RepForm", "TR2004RepForm", "TR2005RepForm", "TR2006RepForm", "TR2012RepForm", "TR2013RepForm", "TR2014RepForm", "TR2015RepForm", "TR2016RepForm", "TR2017RepForm", "TR2018RepForm", "TR2019RepForm", "TR2021RepForm", "TR2040RepForm"})
            FormReportFactory().Register(QString::fromLatin1(form), {});
        RegisterObjectKind(QStringLiteral("TDNReport"), {});
        TLedgerSuite<B::value>::TearDown();
    }

    // The configuration emptied but for the chart, with the program's template of the report in the
    // forms folder and its catalogue row.
    void Reset(const QString& reportKey, const QString& templateCode)
    {
        this->Db->Clear();
        this->CopyProgramTemplate(templateCode);
        this->AddTemplateRow(reportKey, templateCode);
    }

    // The entries of `book` posted in place of any before (the accounts by code of the suite's chart,
    // or of the chart file given), by the road given or else the storage's usual one.
    void Post(TTotalsBook& book, QString chartFile = QString(), QString road = QString())
    {
        if (chartFile.isEmpty())
            chartFile = this->Db->Dir.path() + QStringLiteral("/ledger-chart.csv");
        TDnStorage* storage = DnDataContext()->Storage();
        for (const char* table : {"ЖУРНАЛ.ПРОВОДКИ", "РЕГИСТР.БУХИТОГИ"}) {
            TDnDataSet set(nullptr, QString::fromUtf8(table), -1);
            storage->ExecSQL(QStringLiteral("DELETE FROM ") + set.TableName + QStringLiteral(" WHERE ID_ > 0 OR ID_ <= 0"));
        }
        if (storage->InTransaction())
            storage->Commit();
        ASSERT_TRUE(book.ReadChart(chartFile)) << book.Error.toStdString();
        TBookkeepingTotals totals;
        totals.Quiet = true;
        if (road.isEmpty())
            road = B::value ? QStringLiteral("standalone") : QStringLiteral("statements");
        ASSERT_TRUE(book.StoreAndPost(totals, road))
            << book.Error.toStdString();
    }

    // A flag of an account of the chart set ("1") or cleared, the console's chart read again.
    void SetAccountFlag(const QString& code, const QString& column, bool on)
    {
        SetAccountField(code, column, on ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // A field of an account of the chart written, the console's chart read again.
    void SetAccountField(const QString& code, const QString& column, const QString& value)
    {
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1);
        ASSERT_TRUE(chart.Open());
        ASSERT_TRUE(chart.LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, 0)) << code.toStdString();
        chart.Edit();
        chart.SetFieldValue(QLatin1Char('_') + column, cds::Value(value));
        chart.Post();
        ASSERT_TRUE(chart.ApplyUpdates(false));
        ASSERT_TRUE(this->Db->Host->Reload()) << this->Db->Host->Error.toStdString();
    }

    // An element (or a group) of a book with its code, name and group.
    int AddElement(const QString& book, const QString& code, const QString& name, int parent = 0, bool group = false)
    {
        return this->Db->AddRow(book, {{QStringLiteral("_CODE_"), cds::Value(code)},
                                       {QStringLiteral("_DESCR_"), cds::Value(name)},
                                       {QStringLiteral("_PARENT_"), cds::Value(parent)},
                                       {QStringLiteral("_ELEMENT_"), cds::Value(group ? QStringLiteral("0") : QStringLiteral("1"))},
                                       {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
    }

    // An active record of the visibility book for an account, with its flags (field key, "1"/"0").
    void AddVisibility(const QString& code, const std::vector<std::pair<const char*, const char*>>& flags)
    {
        TFields row = {{QStringLiteral("_IDACC_"), cds::Value(AccountIdByCode(code))},
                       {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                       {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}};
        for (const auto& [key, value] : flags)
            row.push_back({QString::fromLatin1(key), cds::Value(QString::fromLatin1(value))});
        this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"), row);
    }

    // A row of a table deleted by its id in the database, as another program would; a deleted
    // account leaves the chart the console reads.
    void DeleteById(const QString& tableKey, int id)
    {
        TDnStorage* storage = DnDataContext()->Storage();
        TDnDataSet set(nullptr, tableKey, -1);
        storage->ExecSQL(QStringLiteral("DELETE FROM ") + set.TableName + QStringLiteral(" WHERE ID_ = ") + QString::number(id));
        if (storage->InTransaction())
            storage->Commit();
        if (tableKey == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"))
            ASSERT_TRUE(this->Db->Host->Reload()) << this->Db->Host->Error.toStdString();
    }

    // "Отчет" of a form over a period ending before it begins, then broken by Ctrl+C while it shows
    // its progress: a message each and no book. The period then typed is the one the form shows when
    // `open` opens it again; the form opened again is returned.
    template <typename TForm, typename FOpen>
    TForm* ExpectNoBookForAWrongPeriodOrABreakAndThePeriodKept(TForm* form, FOpen open)
    {
        const QString begin = form->ctDBEditBDate->text(), end = form->ctDBEditEDate->text();
        form->ctDBEditBDate->setText(end);
        form->ctDBEditEDate->setText(begin);
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
        EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
        EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
        form->ctDBEditBDate->setText(QStringLiteral("01.04.2024"));
        form->ctDBEditEDate->setText(QStringLiteral("30.06.2024"));
        form->StoreControls();
        CloseReportWindows();
        form = open();
        if (form) {
            EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.04.2024"));
            EXPECT_EQ(form->ctDBEditEDate->text(), QStringLiteral("30.06.2024"));
        }
        return form;
    }

    // The rouble, the accounting currency, and the dollar (returned) in the currencies' book.
    int RoubleAndDollar()
    {
        const int rouble = AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("643"), QStringLiteral("Рубль"));
        this->Shell.General[QStringLiteral("_IDCUR_")] = QString::number(rouble);
        return AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("840"), QStringLiteral("Доллар США"));
    }

    // A counterparty, or a group of them, in a group (0: at the top).
    int Counterparty(const QString& code, const QString& name, int parent = 0, bool group = false)
    {
        return AddElement(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), code, name, parent, group);
    }
};

// The forms' suite in budget mode, the general options back as they were after each test.
template <typename B>
class TBudgetLedgerFormSuite : public TLedgerFormSuite<B>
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
        this->Shell.General.clear();
        TLedgerFormSuite<B>::TearDown();
    }
};

// An entry between accounts of the chart (by code) with the first analytic value of each side.
inline TBookEntry Entry(const QDate& date, const QString& debit, const QString& credit, double amount, int debitAnl = 0,
                        int creditAnl = 0)
{
    TBookEntry e;
    e.Date = date;
    e.Debit = debit;
    e.Credit = credit;
    e.Amount = MoneyOf(amount);
    e.DtAnl[0] = debitAnl;
    e.CtAnl[0] = creditAnl;
    return e;
}

// An entry of the budget chart with the classification code and КОСГУ of each side.
inline TBookEntry BudgetEntry(const QDate& date, const QString& debit, const QString& credit, double amount,
                              const std::array<int, 2>& debitAnl, const std::array<int, 2>& creditAnl)
{
    TBookEntry e = Entry(date, debit, credit, amount, debitAnl[0], creditAnl[0]);
    e.DtAnl[1] = debitAnl[1];
    e.CtAnl[1] = creditAnl[1];
    return e;
}

// The suppliers' book of the analyses' and the card's tests (the counterparties k1..k3): goods owed
// to k1 in January; in February k1 paid and an advance to k2, 20 of it moved to k3 between the
// sub-accounts; in March goods of k2 and of k3.
inline std::vector<TBookEntry> SuppliersEntries(int k1, int k2, int k3)
{
    return {Entry(QDate(2024, 1, 15), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
            Entry(QDate(2024, 2, 5), QStringLiteral("60.01"), QStringLiteral("51"), 300, k1, 0),
            Entry(QDate(2024, 2, 10), QStringLiteral("60.02"), QStringLiteral("51"), 120, k2, 0),
            Entry(QDate(2024, 2, 10), QStringLiteral("60.01"), QStringLiteral("60.02"), 20, k3, k2),
            Entry(QDate(2024, 3, 1), QStringLiteral("41"), QStringLiteral("60.02"), 50, 0, k2),
            Entry(QDate(2024, 3, 3), QStringLiteral("41"), QStringLiteral("60.01"), 70, 0, k3)};
}

// The dollar account's entries beside the suppliers' book: 52 opens February with 4400 roubles ($50),
// takes 9000 ($100) from 51 and 500 roubles from 76, gives 4500 ($50) back to 51.
inline std::vector<TBookEntry> DollarEntries(int dollar)
{
    auto inDollars = [dollar](TBookEntry e, double amount) {
        e.Currency = dollar;
        e.AmountCur = MoneyOf(amount);
        return e;
    };
    return {inDollars(Entry(QDate(2024, 1, 20), QStringLiteral("52"), QStringLiteral("51"), 4400), 50),
            inDollars(Entry(QDate(2024, 2, 10), QStringLiteral("52"), QStringLiteral("51"), 9000), 100),
            Entry(QDate(2024, 2, 11), QStringLiteral("52"), QStringLiteral("76"), 500),
            inDollars(Entry(QDate(2024, 2, 20), QStringLiteral("51"), QStringLiteral("52"), 4500), 50)};
}

// The cash account's book in dollars and roubles: $50 (4400) in March; in April $100 (9000) from
// 201.11 and 500 roubles from 401.10 on the 5th, $50 (4600) paid to 76 on the 8th.
inline std::vector<TBookEntry> CashEntries(int dollar)
{
    auto inDollars = [dollar](TBookEntry e, double amount) {
        e.Currency = dollar;
        e.AmountCur = MoneyOf(amount);
        return e;
    };
    return {inDollars(Entry(QDate(2024, 3, 15), QStringLiteral("201.34"), QStringLiteral("80"), 4400), 50),
            inDollars(Entry(QDate(2024, 4, 5), QStringLiteral("201.34"), QStringLiteral("201.11"), 9000), 100),
            Entry(QDate(2024, 4, 5), QStringLiteral("201.34"), QStringLiteral("401.10"), 500),
            inDollars(Entry(QDate(2024, 4, 8), QStringLiteral("76"), QStringLiteral("201.34"), 4600), 50)};
}

// The rows of the sheets' report table, sorted: account code (or "Итого"), the analytic text (with
// "@currency/kind" on rows of one currency, currency amounts or quantities) and the six amounts.
inline QStringList TableRows(TDnDataSet& t)
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        QStringList cells = {t.GetFieldValue(QStringLiteral("_CODEACC_")).toString().trimmed(),
                             t.GetFieldValue(QStringLiteral("_CODEANL_")).toString().trimmed()};
        const int currency = t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        const QString kind = t.GetFieldValue(QStringLiteral("_ISCUR_")).toString().trimmed();
        if (currency != 0 || kind != QStringLiteral("0"))
            cells[1] += QLatin1Char('@') + QString::number(currency) + QLatin1Char('/') + kind;
        for (const char* key : {"_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_", "_OBOROTCT_", "_ESALDODT_", "_ESALDOCT_"})
            cells << QString::number(t.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// The rows of the account analyses, sorted: kind, account, its analytic text, correspondent, its analytic
// text, debit and credit (and the currency amounts when asked).
inline QStringList AnalysisRows(TDnDataSet& t, bool currency = false)
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        QStringList cells;
        for (const char* key : {"_TYPE_", "_CODEACC_", "_CODEANL_", "_CODEACCK_", "_CODEANLK_"})
            cells << t.GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
        for (const char* key : {"_SUMDT_", "_SUMCT_", "_SUMCURDT_", "_SUMCURCT_"})
            if (currency || QByteArray(key).indexOf("CUR") < 0)
                cells << QString::number(t.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// The built book of the report written as .xls and read back by xlrd holds what the editor shows,
// cell by cell (the first `cols` columns).
inline void ExpectXlsReadBack(TDNReportCustom& report, const QString& folder, int cols = 7)
{
    auto* editor = qobject_cast<TTableEditorForm*>(report.LastEditor.data());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(XlrdRows(editor->Book(), folder, cols), BookRows(editor->Book(), cols));
}

// The line of the sheet shown in the editor that begins with the text.
inline QString SheetLine(TDNReportCustom& report, const QString& first)
{
    auto* editor = qobject_cast<TTableEditorForm*>(report.LastEditor.data());
    if (!editor)
        return QStringLiteral("no sheet window");
    for (const QString& line : BookRows(editor->Book()))
        if (line.startsWith(first + QLatin1Char('|')))
            return line;
    return QStringLiteral("no line ") + first;
}
}  // namespace tReports
