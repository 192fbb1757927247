// The payment analysis of sales on both storages, opened by its menu command over a world of its
// own (2025): the sectors "Софт", "1С8" and another, employees, customers with their responsible
// employees, items of several activity kinds, sales documents (posted and unposted, before, in and
// after the period, one of total 0) and the entries of the customers' account " 62.01". The
// spreading of the opening balance and the payments over the rows worked out by hand; the account's
// balance and payments per contract checked against hledger over the exported entries; the built
// sheet read back through python3-xlrd; the controls' rules, the missing kind and account, the
// period check and a user break.

#include "tFormWorld.h"
#include "tJournalBalances.h"
#include "tReportRows.h"
#include "tStockSheets.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/budgetreports/uR9999RepForm.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QTemporaryDir>

namespace {

using tReports::Rows;
using tReports::Sorted;

struct TPaymentTag;

template <bool Dbf>
class TPaymentSuite : public tFormWorld::TWorldSuite<Dbf, TPaymentTag>
{
protected:
    using Base = tFormWorld::TWorldSuite<Dbf, TPaymentTag>;
    using Base::Account;
    using Base::Book;
    using Base::KindId;
    using Base::World;

    QStringList FormClasses() const override { return {QStringLiteral("TR9999RepForm")}; }

    // A sales document: its journal record, header and rows ({item, employee, sum}); named in the
    // world.
    void Sale(const char* name, const QDate& date, bool posted, const char* sector, const char* customer, const char* contract,
              double total, const QList<std::tuple<const char*, const char*, double>>& rows)
    {
        auto& w = World();
        auto& host = this->Host();
        const QString kind = TR9999RepForm::SalesKind;
        const int id = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                                   {{QStringLiteral("IDCODE_"), KindId("ВЫБЫТИЕ_ТОВАРОВ")}, {QStringLiteral("DOCDATE_"), date},
                                    {QStringLiteral("DOCNUM_"), QString::fromUtf8(name)}, {QStringLiteral("ISPOST_"), posted ? QStringLiteral("1") : QStringLiteral("0")},
                                    {QStringLiteral("IDURL_"), w.Entity}, {QStringLiteral("IDUA_"), w[sector]}, {QStringLiteral("DOCSUM_"), total},
                                    {QStringLiteral("DEL_"), QStringLiteral("0")}});
        EXPECT_GT(id, 0) << name;
        host.AddRow(QStringLiteral("ДОКУМЕНТ.") + kind,
                    {{QStringLiteral("CONNECT_"), id}, {QStringLiteral("IDKAG_"), w[customer]}, {QStringLiteral("IDDOG_"), w[contract]}});
        for (const auto& [item, employee, sum] : rows)
            host.AddRow(QStringLiteral("ДОК.ТАБЛИЦА.") + kind, {{QStringLiteral("CONNECT_"), id}, {QStringLiteral("IDNOM_"), w[item]},
                                                              {QStringLiteral("IDLK_"), employee ? w[employee] : 0}, {QStringLiteral("SUM_"), sum}});
        w.Ids.insert(QString::fromUtf8(name), id);
    }

    // An entry between " 62.01" (a customer and contract) and another account, in a sector.
    void Entry(const QDate& date, bool sale, const char* customer, const char* contract, const char* sector, double sum)
    {
        auto& w = World();
        const int account = w[" 62.01"], other = sale ? w["90.98"] : w["51.98"];
        const QString dt = sale ? QStringLiteral("DT") : QStringLiteral("CT"), ct = sale ? QStringLiteral("CT") : QStringLiteral("DT");
        QVariantMap v{{QStringLiteral("DOCDATE_"), date},
                      {QStringLiteral("IDACC") + dt + QLatin1Char('_'), account},
                      {QStringLiteral("IDACC") + ct + QLatin1Char('_'), other},
                      {QStringLiteral("IDANL1") + dt + QLatin1Char('_'), w[customer]},
                      {QStringLiteral("IDANL2") + dt + QLatin1Char('_'), w[contract]},
                      {QStringLiteral("SUM_"), sum},
                      {QStringLiteral("DOCNUM_"), QStringLiteral("Р")},
                      {QStringLiteral("CONNECT_"), 9300 + w.Ids.size()},
                      {QStringLiteral("IDCODE_"), KindId("ВЫБЫТИЕ_ТОВАРОВ")},
                      {QStringLiteral("IDUA_"), w[sector]},
                      {QStringLiteral("VIDUCHDT_"), QStringLiteral("БУ")},
                      {QStringLiteral("VIDUCHCT_"), QStringLiteral("БУ")}};
        this->PostedEntry(v);
        w.Ids.insert(QStringLiteral("entry%1").arg(w.Ids.size()), 0);
    }

    void Build() override
    {
        auto& w = World();
        const QString sectors = QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), people = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
        const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
        Book("soft", sectors, {{QStringLiteral("DESCR_"), QStringLiteral("Софт")}});
        Book("1c8", sectors, {{QStringLiteral("DESCR_"), QStringLiteral("1С8")}});
        Book("other", sectors, {{QStringLiteral("DESCR_"), QStringLiteral("Прочее")}});
        Book("ivanov", people, {{QStringLiteral("DESCR_"), QStringLiteral("Иванов И.И.")}});
        Book("petrov", people, {{QStringLiteral("DESCR_"), QStringLiteral("Петров П.П.")}});
        Book("sidorov", people, {{QStringLiteral("DESCR_"), QStringLiteral("Сидоров С.С.")}});
        // Customer A: manager Иванов, 1С manager Петров; customer B: manager Сидоров and no 1С one.
        Book("cust_a", parties, {{QStringLiteral("CODE_"), QStringLiteral("К-А")}, {QStringLiteral("DESCR_"), QStringLiteral("ООО Альфа")},
                                 {QStringLiteral("IDOKAG_"), w["ivanov"]}, {QStringLiteral("ID1CKAG_"), w["petrov"]}});
        Book("cust_b", parties, {{QStringLiteral("CODE_"), QStringLiteral("К-Б")}, {QStringLiteral("DESCR_"), QStringLiteral("ООО Бета")},
                                 {QStringLiteral("IDOKAG_"), w["sidorov"]}});
        for (const char* c : {"dog_a", "dog_b", "dog_zero", "dog_other"})
            Book(c, contracts, {{QStringLiteral("CODE_"), QString::fromUtf8(c)}, {QStringLiteral("DESCR_"), QStringLiteral("Договор ") + QString::fromUtf8(c)}});
        Book("lic", QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("DESCR_"), QStringLiteral("Лицензия")}, {QStringLiteral("VIDDEYAT_"), 1}});
        Book("its", QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("DESCR_"), QStringLiteral("ИТС")}, {QStringLiteral("VIDDEYAT_"), 2}});
        Book("hours", QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("DESCR_"), QStringLiteral("Доп. часы")}, {QStringLiteral("VIDDEYAT_"), 4}});
        // The customers' account of the seeded chart (customer and contract as its analytics).
        TDnDataSet* chart = ReferenceServices()->ChartOfAccounts()->MainDataSet;
        ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(TR9999RepForm::CustomerAccountCode), true, cds::LocateDefault));
        w.Ids.insert(TR9999RepForm::CustomerAccountCode, RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_"))));
        Account("90.98", 0, {});
        Account("51.98", 0, {});

        auto d = [](int month, int day) { return QDate(2025, month, day); };
        // Before the period (February): sales of A and B, one of B under the contract whose only
        // document totals 0, and one in a sector not analysed.
        Entry(d(1, 15), true, "cust_a", "dog_a", "soft", 250);
        Entry(d(1, 20), true, "cust_b", "dog_b", "1c8", 300);
        Entry(d(1, 21), true, "cust_b", "dog_zero", "1c8", 80);
        Entry(d(1, 22), true, "cust_a", "dog_other", "other", 999);
        // Payments in the period.
        Entry(d(2, 10), false, "cust_a", "dog_a", "soft", 100);
        Entry(d(2, 12), false, "cust_b", "dog_b", "1c8", 60);

        Sale("S1", d(1, 10), true, "soft", "cust_a", "dog_a", 1000, {{"lic", nullptr, 600}, {"its", "petrov", 400}});
        Sale("S2", d(2, 5), true, "1c8", "cust_b", "dog_b", 500, {{"lic", nullptr, 300}, {"hours", "ivanov", 200}});
        Sale("S3", d(1, 25), false, "soft", "cust_a", "dog_a", 200, {{"its", nullptr, 200}});
        Sale("S4", d(3, 5), true, "soft", "cust_a", "dog_a", 700, {{"lic", nullptr, 700}});   // after the period
        Sale("S5", d(1, 5), true, "1c8", "cust_b", "dog_zero", 0, {{"lic", nullptr, 0}});
    }

public:
    // The form over February 2025 with the kinds and breakdowns ticked as given ("1"/"0" strings
    // in the order of the boxes), no sector and no employee.
    TR9999RepForm* Form(const char* kinds, const char* breakdown)
    {
        TR9999RepForm* form = this->template Open<TR9999RepForm>(9999, QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        if (!form)
            return nullptr;
        const QList<QCheckBox*> kindBoxes{form->ctDBCheckBoxIsNo,  form->ctDBCheckBoxIsProd, form->ctDBCheckBoxIsITS,
                                          form->ctDBCheckBoxIsSopr, form->ctDBCheckBoxIsDC,   form->ctDBCheckBoxIsVnedr};
        const QList<QCheckBox*> breakdownBoxes{form->ctDBCheckBoxIsLK, form->ctDBCheckBoxIsKag, form->ctDBCheckBoxIsDog,
                                               form->ctDBCheckBoxIsNom};
        for (int i = 0; i < kindBoxes.size(); ++i)
            kindBoxes[i]->setChecked(kinds[i] == '1');
        for (int i = 0; i < breakdownBoxes.size(); ++i)
            breakdownBoxes[i]->setChecked(breakdown[i] == '1');
        form->ctRefChoiceFrameLK->TakeFoundElement(0);
        SetSector(form, 0);
        form->ApplicationEvents1Idle();
        return form;
    }

    static void SetSector(TR9999RepForm* form, int sector)
    {
        form->ParamRecord->Edit();
        form->ParamRecord->SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(sector));
        form->ParamRecord->Post();
    }
};

template <typename B>
class R9999RepForm : public TPaymentSuite<B::value>
{
};
using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(R9999RepForm, Storages);

const QStringList kKeyColumns = {QStringLiteral("_IDKAG_"), QStringLiteral("_IDDOG_"), QStringLiteral("_IDLK_"), QStringLiteral("_IDNOM_")};
const QStringList kAmountColumns = {QStringLiteral("_BSALDO_"), QStringLiteral("_DOBOROT_"), QStringLiteral("_KOBOROT_"), QStringLiteral("_ESALDO_")};

// The table's rows: the key with the world's names for ids, the names printed, the four amounts.
QStringList Lines(TDnDataSet& t, const tFormWorld::TWorld& w)
{
    // The names each key column's ids may have (ids are counted per book).
    const QList<QStringList> books = {{QStringLiteral("cust_a"), QStringLiteral("cust_b")},
                                      {QStringLiteral("dog_a"), QStringLiteral("dog_b"), QStringLiteral("dog_zero"), QStringLiteral("dog_other")},
                                      {QStringLiteral("ivanov"), QStringLiteral("petrov"), QStringLiteral("sidorov")},
                                      {QStringLiteral("lic"), QStringLiteral("its"), QStringLiteral("hours")}};
    QStringList lines;
    for (const QString& row : Rows(t, kKeyColumns + QStringList{QStringLiteral("_KAGCODE_"), QStringLiteral("_LKFIO_")} + kAmountColumns, kAmountColumns)) {
        QStringList cells = row.split(QLatin1Char('|'));
        for (int i = 0; i < 4; ++i)
            for (const QString& name : books[i])
                if (cells[i].toInt() > 0 && w.Ids.value(name) == cells[i].toInt())
                    cells[i] = name;
        lines << cells.join(QLatin1Char('|'));
    }
    return Sorted(lines);
}

QString XlsText(TR9999RepForm* form)
{
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    if (!editor)
        return QStringLiteral("no editor");
    QTemporaryDir out;
    return tReports::XlrdShownRows(editor->Book(), out.path(), 8).join(QLatin1Char('\n'));
}

}  // namespace

TYPED_TEST(R9999RepForm, SpreadsTheBalanceAndPaymentsOverTheSalesRows)
{
    // Every breakdown; the kinds of the items sold and "Неопределено".
    TR9999RepForm* form = this->Form("111010", "1111");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctctGroupBoxVidForm->title(), QStringLiteral(" Содержание отчета "));
    EXPECT_EQ(form->ctDBCheckBoxIsKag->text(), QStringLiteral("Контрагент"));
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    QStringList messages;
    this->Host().MonitorHook = [&messages](const QString& line) {
        if (line.startsWith(QStringLiteral("Анализ оплаты:")))
            messages << line;
    };
    form->cmdGetReport->trigger();
    this->Host().MonitorHook = nullptr;
    // A's opening 250 and payment 100 over S1 (600, 400) and the unposted S3 (200), 1200 in all;
    // S4 is after the period. S3 adds its 200 to the opening balance as well. B's 300 and 60 over
    // S2 (300, 200), which is a sale of the period (500). Rows without an employee take the
    // customer's manager of the document's sector ("Софт": Иванов; "1С8": the 1С manager, else the
    // manager: Сидоров). B's 80 under the contract whose only document totals 0 stays whole on the
    // contract's row. The sale in the other sector is not analysed.
    const QStringList expected = {
        QStringLiteral("cust_a|dog_a|ivanov|its|К-А ООО Альфа|Иванов И.И.|241.67|0.00|16.67|225.00"),
        QStringLiteral("cust_a|dog_a|ivanov|lic|К-А ООО Альфа|Иванов И.И.|125.00|0.00|50.00|75.00"),
        QStringLiteral("cust_a|dog_a|petrov|its|К-А ООО Альфа|Петров П.П.|83.33|0.00|33.33|50.00"),
        QStringLiteral("cust_b|dog_b|ivanov|hours|К-Б ООО Бета|Иванов И.И.|120.00|200.00|24.00|296.00"),
        QStringLiteral("cust_b|dog_b|sidorov|lic|К-Б ООО Бета|Сидоров С.С.|180.00|300.00|36.00|444.00"),
        QStringLiteral("cust_b|dog_zero|0|0|К-Б ООО Бета|Неопределено|80.00|0.00|0.00|80.00"),
    };
    const auto& w = this->World();
    EXPECT_EQ(Lines(*form->ReportTable, w), expected);
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("К-Б ООО Бета"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Договор dog_zero"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("№ S5 от 05.01.2025"))) << messages[0].toStdString();

    // hledger over the exported entries: per contract the balance of " 62.01" before February and
    // the payments of February are what the rows of the contract add up to (less the unposted S3).
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QTemporaryDir out;
        const QString journal = tReports::ExportJournal(out.path());
        QString error;
        const auto sums = tJournalBalances::PostingsByTag(journal, QStringLiteral("62\\.01"), QStringLiteral("a2"), QDate(2025, 2, 1),
                                                          QDate(2025, 2, 28), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const auto at = [&sums](int contract, int i) { return sums.count(contract) ? sums.at(contract)[size_t(i)] : -1; };
        EXPECT_EQ(at(w["dog_a"], 0), 25000);
        EXPECT_EQ(at(w["dog_a"], 2), 10000);
        EXPECT_EQ(at(w["dog_b"], 0), 30000);
        EXPECT_EQ(at(w["dog_b"], 2), 6000);
        EXPECT_EQ(at(w["dog_zero"], 0), 8000);
        EXPECT_EQ(at(w["dog_other"], 0), 99900);   // the other sector's: not in the report
        double opening = 0, credit = 0;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            opening += t.GetFieldValue(QStringLiteral("_BSALDO_")).toDouble();
            credit += t.GetFieldValue(QStringLiteral("_KOBOROT_")).toDouble();
        }
        EXPECT_EQ(qRound64(opening * 100), at(w["dog_a"], 0) + at(w["dog_b"], 0) + at(w["dog_zero"], 0) + 20000);
        EXPECT_EQ(qRound64(credit * 100), at(w["dog_a"], 2) + at(w["dog_b"], 2));
    }

    const QString xls = XlsText(form);
    EXPECT_TRUE(xls.contains(QStringLiteral("Иванов И.И."))) << xls.toStdString();
    EXPECT_TRUE(xls.contains(QStringLiteral("К-Б ООО Бета"))) << xls.toStdString();
    // The whole: the opening 630 of the account and the unposted 200, the sales 500, the payments 160.
    EXPECT_TRUE(xls.contains(QStringLiteral("Всего||830.00|500.00|160.00|1170.00"))) << xls.toStdString();
    // The rows name their contract and item.
    EXPECT_TRUE(xls.contains(QStringLiteral("|Договор dog_a / ИТС|241.67|0.00|16.67|225.00"))) << xls.toStdString();
}

TYPED_TEST(R9999RepForm, BreakdownsKindsSectorAndEmployee)
{
    const auto& w = this->World();
    struct TCase
    {
        const char* Name;
        const char* Kinds;
        const char* Breakdown;
        const char* Sector;
        const char* Employee;
        QStringList Expected;   // key and the four amounts
    };
    const QList<TCase> cases = {
        {"only the customers: one row each", "111010", "0100", nullptr, nullptr,
         {QStringLiteral("cust_a|-1|-1|-1|450.00|0.00|100.00|350.00"), QStringLiteral("cust_b|-1|-1|-1|380.00|500.00|60.00|820.00")}},
        {"one employee: the rows of his and the customers he manages", "111010", "1000", nullptr, "ivanov",
         {QStringLiteral("-1|-1|ivanov|-1|486.67|200.00|90.67|596.00")}},
        {"the sector 1С8 only", "111010", "0100", "1c8", nullptr, {QStringLiteral("cust_b|-1|-1|-1|380.00|500.00|60.00|820.00")}},
        {"only ИТС, by item: the undefined amount left out", "001000", "0101", nullptr, nullptr,
         {QStringLiteral("cust_a|-1|-1|its|325.00|0.00|50.00|275.00")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TR9999RepForm* form = this->Form(c.Kinds, c.Breakdown);
        ASSERT_NE(form, nullptr);
        if (c.Sector)
            this->SetSector(form, w[c.Sector]);
        if (c.Employee)
            form->ctRefChoiceFrameLK->TakeFoundElement(w[c.Employee]);
        form->cmdGetReport->trigger();
        QStringList got;
        for (const QString& line : Lines(*form->ReportTable, w)) {
            QStringList cells = line.split(QLatin1Char('|'));
            cells.removeAt(4);
            cells.removeAt(4);
            got << cells.join(QLatin1Char('|'));
        }
        EXPECT_EQ(got, c.Expected);
        this->TakeMessages();
        form->close();
        tReports::CloseReportWindows();
    }
}

TYPED_TEST(R9999RepForm, ContractAndItemOnlyWithTheCustomer)
{
    TR9999RepForm* form = this->Form("010000", "0111");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctDBCheckBoxIsDog->isEnabled());
    form->ctDBCheckBoxIsKag->setChecked(false);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctDBCheckBoxIsDog->isChecked());
    EXPECT_FALSE(form->ctDBCheckBoxIsNom->isChecked());
    EXPECT_FALSE(form->ctDBCheckBoxIsDog->isEnabled());
    EXPECT_FALSE(form->ctDBCheckBoxIsNom->isEnabled());
    EXPECT_EQ(ParamText(form->ParamRecord, QStringLiteral("_ISDOG_")), QStringLiteral("0"));
    EXPECT_EQ(ParamText(form->ParamRecord, QStringLiteral("_ISNOM_")), QStringLiteral("0"));
    // Neither the employee nor the customer: "Отчет" stays disabled; no kind ticked either.
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->ctDBCheckBoxIsLK->setChecked(true);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->ctDBCheckBoxIsProd->setChecked(false);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->ctDBCheckBoxIsProd->setChecked(true);
    form->ctRefChoiceFrameURL->TakeFoundElement(0);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
}

TYPED_TEST(R9999RepForm, MissingKindOrAccountWrongPeriodAndBreakBuildNothing)
{
    // The catalogue without the sales kind, the chart without " 62.01": said, nothing built.
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    ASSERT_NE(chart, nullptr);
    TDnDataSet* kinds = DnDataContext()->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    ASSERT_NE(kinds, nullptr);
    struct TCase
    {
        TDnDataSet* Set;
        QString Code;
        QString Key;
        QString Message;
    };
    const QList<TCase> cases = {
        {kinds, TR9999RepForm::SalesKind, QStringLiteral("_KIND_"),
         QStringLiteral("Операция прервана: Тип документов \"ВЫБЫТИЕ_ТОВАРОВ\" отсутствует")},
        {chart->MainDataSet, TR9999RepForm::CustomerAccountCode, QStringLiteral("_CODE_"),
         QStringLiteral("Операция прервана: Счет \" 62.01\" отсутствует в плане счетов")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        TR9999RepForm* form = this->Form("111111", "1100");
        ASSERT_NE(form, nullptr);
        // The code changed in memory only, and the change undone after the run.
        ASSERT_EQ(c.Set->ChangeCount(), 0);
        ASSERT_TRUE(c.Set->LocateRecord(c.Key, cds::Value(c.Code), true, cds::LocateDefault));
        c.Set->Edit();
        c.Set->SetFieldValue(c.Key, cds::Value(c.Code + QStringLiteral("Х")));
        c.Set->Post();
        form->cmdGetReport->trigger();
        c.Set->CancelUpdates();
        EXPECT_TRUE(c.Set->LocateRecord(c.Key, cds::Value(c.Code), true, cds::LocateDefault));
        EXPECT_EQ(this->TakeMessages(), QStringList{c.Message});
        EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
        form->close();
        tReports::CloseReportWindows();
    }

    TR9999RepForm* form = this->Form("111111", "1100");
    ASSERT_NE(form, nullptr);
    form->ctDBEditBDate->setText(QStringLiteral("01.03.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    form->close();
    tReports::CloseReportWindows();

    TR9999RepForm* broken = this->Form("111111", "1100");
    ASSERT_NE(broken, nullptr);
    QMetaObject::invokeMethod(broken->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    broken->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(broken->Report->LastEditor.data(), nullptr);
}
