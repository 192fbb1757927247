// The book of income and expenses under the simplified tax on both storages: a legal entity on the
// simplified system (income less expenses, transition on 1 January 2024) with a year of documents
// written through the document engine — cash orders, a payment order paying tax, a bank statement
// with a receipt and a payment, an advance report, a goods receipt with VAT, a sale, a materials
// disposal with a month-close entry made for it, a reversal, fixed assets bought after and before the
// transition — and their entries on the simplified-tax accounts posted into the totals. The form is
// opened by its menu command and driven through its controls; section I's rows and section II's
// figures are worked out by hand, the quarter totals checked against hledger over the exported
// entries, and the built book's sheets read back with python3-xlrd.

#include "tIncomeBookFixture.h"
#include "tDocumentFixture.h"
#include "tBookXls.h"

#include "reports/budgetreports/uIncomeBookRules.h"
#include "reports/budgetreports/uR8000RepForm.h"
#include "reports/fill/uIncomeExpenseBook.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/console/uAppConsole.h"

#include "reports/workbook/uTableEditorForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

using namespace tTaxForms;
using namespace tIncomeBook;
using tDocumentFixture::NewDocument;
using tDocumentFixture::SetValue;

namespace {

struct TBookWorld
{
    bool Built = false;
    int Entity = 0;
    QHash<QString, int> Ids;
    int operator[](const char* name) const { return Ids.value(QString::fromUtf8(name)); }
};

template <typename B>
class R8000RepForm : public TIncomeBookSuite<B>
{
protected:
    static TBookWorld& Usn()
    {
        static TBookWorld world;
        return world;
    }

    void SetUp() override
    {
        TIncomeBookSuite<B>::SetUp();
        if (!Usn().Built)
            BuildUsn();
        this->TakeMessages();
    }

    // A document written through the document engine: header values and rows; the rows' ids by number.
    int Document(const char* name, const QString& kind, const QDate& date, const QString& number,
                 const std::vector<std::pair<const char*, cds::Value>>& header,
                 const std::vector<std::vector<std::pair<const char*, cds::Value>>>& rows = {},
                 const std::vector<std::pair<const char*, cds::Value>>& journal = {})
    {
        auto doc = NewDocument(kind, date, number, this->EntityId);
        EXPECT_TRUE(doc) << kind.toStdString();
        if (!doc)
            return 0;
        for (const auto& [key, value] : header)
            SetValue(doc->Header, key, value);
        for (const auto& [key, value] : journal)
            SetValue(doc->JournalRecord, key, value);
        int npp = 0;
        for (const auto& row : rows)
            this->Row(*doc, ++npp, row);
        const int id = this->Write(*doc);
        EXPECT_GT(id, 0) << name;
        Usn().Ids.insert(QString::fromUtf8(name), id);
        if (!rows.empty()) {
            TDnDataSet r(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind);
            r.AddCondition(r.IdTerm(QStringLiteral("CONNECT_"), id), true);
            EXPECT_TRUE(r.Open());
            r.SetIndexFields(QStringLiteral("_NPP_"));
            int n = 0;
            for (r.First(); !r.ctClientDataSet1->Eof(); r.Next())
                Usn().Ids.insert(QString::fromUtf8(name) + QStringLiteral(".") + QString::number(++n),
                                 RefIdOf(r.GetFieldValue(QStringLiteral("_ID_"))));
        }
        return id;
    }

    // An entry of a document (and row) on the accounts, posted into the totals.
    int UEntry(const QDate& date, const QString& debit, QList<int> dtAnl, const QString& credit, double sum, const QString& descr,
               int document, int row = 0, int parentDocument = 0)
    {
        QVariantMap v{{QStringLiteral("DOCDATE_"), date},
                      {QStringLiteral("IDACCDT_"), AccountIdByCode(debit)},
                      {QStringLiteral("IDACCCT_"), AccountIdByCode(credit)},
                      {QStringLiteral("SUM_"), sum},
                      {QStringLiteral("DESCR_"), descr},
                      {QStringLiteral("CONNECT_"), document},
                      {QStringLiteral("IDGRID_"), row},
                      {QStringLiteral("IDDOCPRNT_"), parentDocument}};
        for (int i = 0; i < dtAnl.size(); ++i)
            v.insert(QStringLiteral("IDANL%1DT_").arg(i + 1), dtAnl[i]);
        return this->PostedEntry(v);
    }

    void BuildUsn();

    // The form of the menu command over the fixture's entity, with the end of the period, the
    // from-the-start-of-the-year flag and every part of the book ticked.
    TR8000RepForm* OpenBook(const QDate& end, bool fromYearStart) { return this->OpenIncomeBook(Usn().Entity, end, fromYearStart); }
};
TYPED_TEST_SUITE(R8000RepForm, Storages);

template <typename B>
void R8000RepForm<B>::BuildUsn()
{
    Usn().Built = true;
    auto& ids = Usn().Ids;
    const int entity = this->EntityId;
    Usn().Entity = entity;
    {
        TDnDataSet e(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        e.AddCondition(e.IdTerm(QStringLiteral("ID_"), entity), true);
        ASSERT_TRUE(e.Open());
        ASSERT_EQ(e.RecordCount(), 1);
        e.Edit();
        e.SetFieldValue(QStringLiteral("_ISRNOUSN_"), cds::Value(QStringLiteral("1")));
        e.SetFieldValue(QStringLiteral("_USNTYPE_"), cds::Value(QStringLiteral("1")));
        e.SetFieldValue(QStringLiteral("_ISUSNVNDS_"), cds::Value(QStringLiteral("0")));
        e.SetFieldValue(QStringLiteral("_USNDATEP_"), cds::Value(QDate(2024, 1, 1)));
        ASSERT_TRUE(e.Post());
        ASSERT_TRUE(e.ApplyUpdates(false));
    }
    const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    this->SimplifiedChart();
    const auto book = [&](const char* name, const QString& table, QVariantMap values) {
        values.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
        values.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        ids.insert(QString::fromUtf8(name), this->Host().AddRow(table, values));
    };
    book("buyer", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Покупатель")}});
    book("seller", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Продавец")}});
    book("contract", contracts, {{QStringLiteral("DESCR_"), QStringLiteral("Договор 12")}, {QStringLiteral("OWNER_"), ids["buyer"]}});
    book("staff", QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Сидоров Иван")}});
    book("lathe", QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("DESCR_"), QStringLiteral("Станок")}, {QStringLiteral("CODE_"), QStringLiteral("0001")},
                                                     {QStringLiteral("SROKPI_"), 60}, {QStringLiteral("SUMNUPS_"), 60000}});
    book("van", QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("DESCR_"), QStringLiteral("Фургон")}, {QStringLiteral("CODE_"), QStringLiteral("0002")},
                                                   {QStringLiteral("SROKPI_"), 40}, {QStringLiteral("SUMNUPS_"), 0}});
    using cds::Value;
    const int buyer = ids["buyer"], seller = ids["seller"], contract = ids["contract"];
    const auto acc = [](const char* code) { return Value(AccountIdByCode(QString::fromUtf8(code))); };
    const auto d = [](int m, int day) { return QDate(2025, m, day); };
    const QString in = QStringLiteral("У07.03"), out = QStringLiteral("У07.01");

    // The first quarter.
    const int pko = this->Document("pko", QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), d(1, 15), QStringLiteral("1"),
                                   {{"_IDACCKS_", acc(" 62.01")}, {"_IDANL1KS_", Value(buyer)}});
    UEntry(d(1, 15), in, {}, QStringLiteral("У01"), 10000, QStringLiteral("Выручка"), pko);
    const int tax = this->Document("tax", QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), d(2, 20), QStringLiteral("2"), {{"_IDACCKS_", acc(" 68")}});
    UEntry(d(2, 20), QStringLiteral("У02.02"), {}, out, 1500, QStringLiteral("Налог на имущество"), tax);
    const int goods = this->Document("goods", QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), d(3, 10), QStringLiteral("3"), {}, {},
                                     {{"_IDKAG_", Value(seller)}, {"_IDDOG_", Value(contract)}});
    UEntry(d(3, 10), QStringLiteral("У02.02"), {}, out, 3000, QStringLiteral("Оплата по счету"), goods);
    UEntry(d(3, 10), in, {}, QStringLiteral("НДС"), 500, QStringLiteral("Оплата по счету"), goods);
    const int rko = this->Document("rko", QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), d(3, 25), QStringLiteral("4"),
                                   {{"_IDACCKS_", acc(" 60.01")}, {"_IDANL1KS_", Value(seller)}, {"_OSNOVAN_", Value(QStringLiteral("Возврат аванса"))}});
    UEntry(d(3, 25), QStringLiteral("У02.02"), {}, out, -200, QStringLiteral("Возврат"), rko);
    // The second quarter.
    const int bank = this->Document("bank", QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), d(4, 10), QStringLiteral("5"), {},
                                    {{{"_ISCREDIT_", Value(QStringLiteral("0"))}, {"_IDACCKS_", acc(" 62.01")}, {"_IDANL1KS_", Value(buyer)}, {"_SUM_", Value(7000.0)}},
                                     {{"_ISCREDIT_", Value(QStringLiteral("1"))}, {"_IDACCKS_", acc(" 60.01")}, {"_IDANL1KS_", Value(seller)}, {"_SUM_", Value(800.0)}}});
    UEntry(d(4, 10), in, {}, QStringLiteral("У01"), 7000, QStringLiteral("Оплата покупателя"), bank, ids["bank.1"]);
    UEntry(d(4, 10), QStringLiteral("У02.02"), {}, out, 800, QStringLiteral("Оплата поставщику"), bank, ids["bank.2"]);
    const int advance = this->Document("advance", QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), d(5, 15), QStringLiteral("6"),
                                       {{"_IDACCBS_", acc(" 71.01")}, {"_IDANL1BS_", Value(ids["staff"])}},
                                       {{{"_IDACCKS_", acc(" 60.01")}, {"_IDANL1KS_", Value(seller)}, {"_SUM_", Value(1200.0)}}});
    UEntry(d(5, 15), QStringLiteral("У02.02"), {}, out, 1200, QStringLiteral("Канцтовары"), advance, ids["advance.1"]);
    // An entry whose document is in no journal: named in the message list and counted nowhere.
    ids.insert(QStringLiteral("lost"), UEntry(d(5, 20), in, {}, QStringLiteral("У01"), 1234567.5, QStringLiteral("Потерянная"), 999999));
    // The third quarter.
    const int sale = this->Document("sale", QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), d(7, 5), QStringLiteral("7"), {},
                                    {{{"_IDACCKS_", acc(" 62.01")}, {"_IDANL1KS_", Value(buyer)}, {"_IDANL2KS_", Value(contract)}, {"_SUM_", Value(5000.0)}}});
    UEntry(d(7, 5), in, {}, QStringLiteral("У01"), 5000, QStringLiteral("Реализация"), sale, ids["sale.1"]);
    const int mpz = this->Document("mpz", QStringLiteral("ВЫБЫТИЕ_МПЗ"), d(8, 10), QStringLiteral("8"), {},
                                   {{{"_IDACCKS_", acc(" 20.01")}, {"_SUM_", Value(600.0)}}});
    UEntry(d(8, 10), QStringLiteral("У02.02"), {}, out, 600, QStringLiteral("Списание материалов"), mpz, ids["mpz.1"]);
    // The month close of August, written through the document engine, recognises more of the disposal.
    const int close = this->Document("close", QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), d(8, 31), QStringLiteral("9"), {});
    UEntry(d(8, 31), QStringLiteral("У02.02"), {}, out, 400, QStringLiteral("Закрытие месяца"), close, ids["mpz.1"], mpz);
    // The fourth quarter: the fixed assets' expenses.
    const int lathe = ids["lathe"], van = ids["van"];
    const int take = this->Document("take", QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), d(10, 15), QStringLiteral("10"), {});
    UEntry(d(10, 15), QStringLiteral("У02.01"), {lathe}, out, 60000, QStringLiteral("Расходы на приобретение ОС Станок"), take);
    UEntry(d(12, 30), QStringLiteral("У02.01"), {van}, out, 15000, QStringLiteral("Расходы на приобретение ОС Фургон"), take);
    // The van was half taken to expenses in the year of the transition.
    UEntry(QDate(2024, 12, 31), QStringLiteral("У02.01"), {van}, out, 25000, QStringLiteral("Расходы 2024"), 0);
    // Payments for the assets: the lathe in two quarters, the van by the balance carried over.
    UEntry(d(4, 20), QStringLiteral("У07.02"), {seller, contract, lathe}, in, 40000, QStringLiteral("Оплата станка"), bank);
    UEntry(d(8, 10), QStringLiteral("У07.02"), {seller, contract, lathe}, in, 20000, QStringLiteral("Оплата станка"), bank);
    UEntry(QDate(2024, 1, 1), QStringLiteral("У07.02"), {seller, contract, van}, in, 50000, QStringLiteral("Сальдо 15.03.2023"), 0);
    // The cards: the lathe accepted after the transition, put into use in July; the van before it.
    const auto card = [&](const char* name, int asset, QDate accepted, QDate inUse, double residual) {
        ids.insert(QString::fromUtf8(name), this->AssetCard(entity, asset, accepted, inUse, residual));
    };
    card("card_lathe", lathe, d(4, 10), d(7, 15), 0);
    card("card_van", van, QDate(2023, 6, 1), QDate(2023, 7, 1), 100000);
}

const QStringList kBookColumns = {QStringLiteral("_KVARTAL_"), QStringLiteral("_ITOG_"), QStringLiteral("_DOCDATE_"), QStringLiteral("_DOCNUM_"),
                                  QStringLiteral("_DOCDESCR_"), QStringLiteral("_DOHODNU_"), QStringLiteral("_RASHODNU_"), QStringLiteral("_NDS_")};

// The quarter totals of a report table: quarter -> "income|expenses" in kopecks.
QMap<int, QString> QuarterTotals(TDnDataSet& t)
{
    QMap<int, QString> totals;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        if (t.GetFieldValue(QStringLiteral("_ITOG_")).toInt() == 1)
            totals[t.GetFieldValue(QStringLiteral("_KVARTAL_")).toInt()] =
                QString::number(qRound64(TableAmount(t.GetFieldValue(QStringLiteral("_DOHODNU_"))) * 100)) + QLatin1Char('|')
                + QString::number(qRound64(TableAmount(t.GetFieldValue(QStringLiteral("_RASHODNU_"))) * 100));
    return totals;
}

TYPED_TEST(R8000RepForm, TheYearsBookFromTheDocumentsAndTheirEntries)
{
    TR8000RepForm* form = this->OpenBook(QDate(2025, 12, 31), true);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctStaticTextPeriod->text(), QStringLiteral("2025 г."));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    QStringList lines;
    int shown = 0;
    TAppConsole* console = AppConsole();
    ASSERT_NE(console, nullptr);
    const auto previous = console->MonitorHook;
    const auto previousShow = console->ShowMonitorHook;
    console->MonitorHook = [&lines](const QString& line) { lines << line; };
    console->ShowMonitorHook = [&shown] { ++shown; };
    form->cmdGetReport->trigger();
    console->MonitorHook = previous;
    console->ShowMonitorHook = previousShow;
    ASSERT_FALSE(form->Broken);
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.КУДИР_2013"));
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("11111"));
    EXPECT_EQ(form->Report->ReportText1, QStringLiteral("2025 г."));
    const auto& w = this->Usn();
    const QString lost = QStringLiteral("Не найден документ ID 999999 проводка ID ") + QString::number(w["lost"])
                         + QStringLiteral(" сумма 1 234 567.50 исключена из расчета");
    EXPECT_EQ(lines.filter(QStringLiteral("Не найден")), QStringList{lost});
    EXPECT_GE(shown, 1);
    const QString q = QStringLiteral("\"");
    EXPECT_EQ(Rows(*form->ReportTable, kBookColumns),
              (QStringList{
                  QStringLiteral("1|0|15.01.2025|1|Поступление в кассу:  \"ООО Покупатель\".|10000.00|0.00|0"),
                  QStringLiteral("1|0|20.02.2025|2|Уплата налогов - \"") + AccountNameOf(" 68") + q + QStringLiteral(".|0.00|1500.00|0"),
                  QStringLiteral("1|0|10.03.2025|3|Оплата по счету(услугам), \"ООО Продавец\", \"Договор 12\"|0.00|3000.00|500"),
                  QStringLiteral("1|0|25.03.2025|4|Выдача из кассы:  \"ООО Продавец\". (Сторно)|0.00|-200.00|0"),
                  QStringLiteral("1|1||||10000.00|4300.00|500"),
                  QStringLiteral("2|0|10.04.2025|5|Поступление на р\\с:  \"ООО Покупатель\".|7000.00|0.00|0"),
                  QStringLiteral("2|0|10.04.2025|5|Списание с р\\с :  \"ООО Продавец\".|0.00|800.00|0"),
                  QStringLiteral("2|0|15.05.2025|6|Представлен авансовый отчет: Сидоров Иван, назначение аванса - оплата поставщику  \"ООО Продавец\"")
                      + AccountNameOf(" 60.01") + QStringLiteral("|0.00|1200.00|0"),
                  QStringLiteral("2|1||||7000.00|2000.00|0"),
                  QStringLiteral("3|0|05.07.2025|7|Реализация товаров (работ, услуг) покупателю ООО Покупатель по договору Договор 12.|5000.00|0.00|0"),
                  QStringLiteral("3|0|10.08.2025|8|Материалы переданы в производство.|0.00|1000.00|0"),
                  QStringLiteral("3|1||||5000.00|1000.00|0"),
                  QStringLiteral("4|0|15.10.2025|10|Расходы на приобретение ОС Станок|0.00|75000.00|0"),
                  QStringLiteral("4|1||||0.00|75000.00|0"),
              }));
    // Every quarter's totals against hledger's turnovers of the same posted entries of the legal
    // entity (the entry of the missing document left out of the book).
    QTemporaryDir dir;
    const QString journal = ExportJournal(dir.path());
    ASSERT_FALSE(journal.isEmpty());
    QMap<int, QString> expected;
    for (int quarter = 1; quarter <= 4; ++quarter) {
        const QDate from(2025, quarter * 3 - 2, 1), to = from.addMonths(3);
        QString error;
        qint64 income = -HledgerTurnover(journal, {QStringLiteral("У01")}, QString(), -1, from, to, &error, w.Entity);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        if (quarter == 2)
            income -= 123456750;
        // a reversal is a negative debit: hledger counts it on the credit side
        const QStringList costs = {QStringLiteral("У02.01"), QStringLiteral("У02.02"), QStringLiteral("У02.04")};
        const qint64 expenses = HledgerTurnover(journal, costs, QString(), 1, from, to, &error, w.Entity)
                                + HledgerTurnover(journal, costs, QString(), -1, from, to, &error, w.Entity);
        expected[quarter] = QString::number(income) + QLatin1Char('|') + QString::number(expenses);
    }
    EXPECT_EQ(QuarterTotals(*form->ReportTable), expected);
    // Section II worked out by hand.
    TDnDataSet* assets = form->FixedAssetTable();
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(Rows(*assets, {QStringLiteral("_NAMEOS_"), QStringLiteral("_DATEEX_"), QStringLiteral("_SUMPS_"),
                             QStringLiteral("_SROKPI_"), QStringLiteral("_SUMOST_"), QStringLiteral("_COLKV_"), QStringLiteral("_SUMKV_"), QStringLiteral("_SUMPER_"), QStringLiteral("_SUMBPER_"),
                             QStringLiteral("_SUMNOT_"), QStringLiteral("_COLKVR_")}),
              (QStringList{
                  QStringLiteral("Станок, инв.N 0001|15.07.2025|40000.00|0|0.00|2.000|20000.00|40000.00|0.00|0.00|2.000"),
                  QStringLiteral("Фургон, инв.N 0002|01.07.2023|50000.00|4|100000.00|4.000|3750.00|15000.00|25000.00|35000.00|0.000"),
              }));
    // The payment dates (the second payment's quarter count equals the first's), the shares in
    // percent of the year and of the quarter.
    QStringList shares;
    for (assets->First(); !assets->ctClientDataSet1->Eof(); assets->Next())
        shares << assets->GetFieldValue(QStringLiteral("_DATEOPL_")).toString() + QLatin1Char('|')
                      + QString::number(assets->GetFieldValue(QStringLiteral("_DOLPER_")).toDouble()) + QLatin1Char('/')
                      + QString::number(assets->GetFieldValue(QStringLiteral("_DOLKV_")).toDouble());
    EXPECT_EQ(shares, (QStringList{QStringLiteral("20.04.2025\r\n10.08.2025|100/50"), QStringLiteral("31.12.2023|30/7.5")}));

    // Every sheet of the built book read back: the title page, section I with its rows and the
    // quarter totals, section II with its assets, sections III and IV.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    QList<QStringList> sheets;
    for (int sheet = 0; sheet < 5; ++sheet)
        sheets << XlrdRows(editor->Book(), out.path(), 10, sheet);
    const auto has = [&sheets](int sheet, const QString& words) {
        return std::any_of(sheets[sheet].begin(), sheets[sheet].end(), [&](const QString& l) { return l.contains(words); });
    };
    const auto all = [&sheets](int sheet) { return sheets[sheet].join(QLatin1Char('\n')).toStdString(); };
    EXPECT_TRUE(has(0, QStringLiteral("КНИГА"))) << all(0);
    for (const QString& words : {QStringLiteral("Поступление в кассу:  \"ООО Покупатель\".|10000.00"),
                                 QStringLiteral("Материалы переданы в производство.|0.00|1000.00"),
                                 QStringLiteral("Итого за I квартал|10000.00|4300.00"), QStringLiteral("Итого за год|22000.00|82300.00")})
        EXPECT_TRUE(has(1, words)) << words.toStdString() << "\n" << all(1);
    EXPECT_TRUE(has(2, QStringLiteral("Станок, инв.N 0001"))) << all(2);
    EXPECT_TRUE(has(2, QStringLiteral("3750.00"))) << all(2);
}

// Without the from-the-start-of-the-year flag each period lists only its last quarter's documents,
// and has a totals row for every quarter from the first, the empty ones too.
TYPED_TEST(R8000RepForm, EachPeriodListsItsLastQuarterWithTheTotalsOfEveryQuarter)
{
    struct TCase
    {
        QDate End;
        const char* Caption;
        QStringList Details;   // quarter|date|number of the detail rows
        QStringList Totals;    // quarter|income|expenses
    };
    const std::vector<TCase> cases = {
        {QDate(2025, 3, 31), "1 Квартал 2025 г.", {"1|15.01.2025|1", "1|20.02.2025|2", "1|10.03.2025|3", "1|25.03.2025|4"}, {"1|10000.00|4300.00"}},
        {QDate(2025, 6, 30), "1 Полугодие 2025 г.", {"2|10.04.2025|5", "2|10.04.2025|5", "2|15.05.2025|6"},
         {"1|10000.00|4300.00", "2|7000.00|2000.00"}},
        {QDate(2025, 9, 30), "9 Месяцев 2025 г.", {"3|05.07.2025|7", "3|10.08.2025|8"},
         {"1|10000.00|4300.00", "2|7000.00|2000.00", "3|5000.00|1000.00"}},
        // a year without documents: four empty quarters
        {QDate(2026, 12, 31), "2026 г.", {}, {"1|0.00|0.00", "2|0.00|0.00", "3|0.00|0.00", "4|0.00|0.00"}},
    };
    for (const TCase& c : cases) {
        tReports::CloseReportWindows();
        TR8000RepForm* form = this->OpenBook(c.End, false);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ctStaticTextPeriod->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(form->ParamDate(QStringLiteral("_BDATE_")), FirstDayOfQuarter(c.End));
        form->cmdGetReport->trigger();
        ASSERT_FALSE(form->Broken);
        QStringList details, totals;
        for (const QString& row : Rows(*form->ReportTable, {QStringLiteral("_ITOG_"), QStringLiteral("_KVARTAL_"), QStringLiteral("_DOCDATE_"),
                                                            QStringLiteral("_DOCNUM_"), QStringLiteral("_DOHODNU_"), QStringLiteral("_RASHODNU_")})) {
            const QStringList f = row.split(QLatin1Char('|'));
            if (f[0] == QStringLiteral("0"))
                details << QStringList(f.mid(1, 3)).join(QLatin1Char('|'));
            else
                totals << f[1] + QLatin1Char('|') + f[4] + QLatin1Char('|') + f[5];
        }
        EXPECT_EQ(details, c.Details) << c.Caption;
        EXPECT_EQ(totals, c.Totals) << c.Caption;
        EXPECT_EQ(form->Report->ReportText1, QString::fromUtf8(c.Caption));
    }
    // Cash-out orders described by their basis.
    tReports::CloseReportWindows();
    TR8000RepForm* form = this->OpenBook(QDate(2025, 3, 31), false);
    ASSERT_NE(form, nullptr);
    form->ctDBCheckBoxIsRKOOSN->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DOCNUM_"), QStringLiteral("_DOCDESCR_")}).filter(QStringLiteral("4|")),
              QStringList{QStringLiteral("4|Выдача из кассы: Возврат аванса (Сторно)")});
    form->ctDBCheckBoxIsRKOOSN->setChecked(false);
}

// The period steps by quarters; the section IV box is offered for periods from 2013 and the columns
// 4 and 6 group before; "Отчет" needs a legal entity and a part of the book; the older edition's key.
TYPED_TEST(R8000RepForm, ThePeriodStepsByQuartersAndTheOptionsFollowTheEdition)
{
    TR8000RepForm* form = this->OpenBook(QDate(2025, 9, 30), true);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ParamDate(QStringLiteral("_BDATE_")), QDate(2025, 1, 1));
    form->ctUpDownPeriodDown->click();
    EXPECT_EQ(form->ParamDate(QStringLiteral("_EDATE_")), QDate(2024, 12, 31));
    EXPECT_EQ(form->ctStaticTextPeriod->text(), QStringLiteral("2024 г."));
    form->DBCheckBox1->setChecked(false);
    EXPECT_EQ(form->ParamDate(QStringLiteral("_BDATE_")), QDate(2024, 10, 1));
    form->ctUpDownPeriodUp->click();
    EXPECT_EQ(form->ParamDate(QStringLiteral("_EDATE_")), QDate(2025, 3, 31));
    EXPECT_EQ(form->ParamDate(QStringLiteral("_BDATE_")), QDate(2025, 1, 1));
    EXPECT_EQ(form->ctStaticTextPeriod->text(), QStringLiteral("1 Квартал 2025 г."));
    form->ctUpDownPeriodDown->click();
    form->ctUpDownPeriodDown->click();
    EXPECT_EQ(form->ctStaticTextPeriod->text(), QStringLiteral("9 Месяцев 2024 г."));
    EXPECT_FALSE(form->ctDBCheckBoxRazdel4->isHidden());
    EXPECT_TRUE(form->ctGroupBoxVidForm->isHidden());

    form->ctDBEditEDate->setText(QStringLiteral("30.06.2012"));
    form->PeriodEndEdited();
    EXPECT_EQ(form->ctStaticTextPeriod->text(), QStringLiteral("1 Полугодие 2012 г."));
    EXPECT_TRUE(form->ctDBCheckBoxRazdel4->isHidden());
    EXPECT_FALSE(form->ctGroupBoxVidForm->isHidden());
    EXPECT_EQ(form->ctDBComboBoxVidForm->currentText(), QStringLiteral("Включать в бланк отчета и заполнять"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.КУДИР"));
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("11111"));

    for (QCheckBox* b : {form->ctDBCheckBoxTityl, form->ctDBCheckBoxRazdel1, form->ctDBCheckBoxRazdel2, form->ctDBCheckBoxRazdel3,
                         form->ctDBCheckBoxRazdel4})
        b->setChecked(false);
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->ctDBCheckBoxRazdel3->setChecked(true);
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->ctRefChoiceFrameURL->TakeFoundElement(0);
    form->UpdateControls();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    // a legal entity the record names that is not on the simplified system, or one deleted, has no book
    auto& host = this->Host();
    const int general = host.AddLegalEntity(QStringLiteral("ОСН-"), QString());
    const int deleted = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE_"), QStringLiteral("UD")},
        {QStringLiteral("DESCR_"), QStringLiteral("Организация УСН удаленная")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
        {QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("1")}});
    for (int entity : {general, deleted}) {
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        form->UpdateControls();
        EXPECT_FALSE(form->cmdGetReport->isEnabled()) << entity;
        // the handler itself builds nothing either
        const QPointer<QWidget> built = form->Report->LastEditor.data();
        form->cmdGetReportExecute();
        EXPECT_EQ(form->Report->LastEditor.data(), built.data()) << entity;
    }
    form->ctRefChoiceFrameURL->TakeFoundElement(this->Usn().Entity);
    form->UpdateControls();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    // only legal entities on the simplified system that are not deleted are offered
    EXPECT_EQ(form->ctRefChoiceFrameURL->BaseFilter, QStringLiteral("ISRNOUSN_='1' AND DEL_='0'"));
}

TYPED_TEST(R8000RepForm, CtrlCBuildsNothing)
{
    TR8000RepForm* form = this->OpenBook(QDate(2025, 12, 31), true);
    ASSERT_NE(form, nullptr);
    for (const char* prefix : {"Раздел 1 - ", "Раздел 2 - "}) {
        form->Broken = false;
        auto& host = this->Host();
        host.StatusPanelHook = [&](int panel, const QString& text) {
            // The idle check that the progress line's event processing may run: the run ending
            // after it must leave "Отчет" enabled for the next run.
            form->ApplicationEvents1Idle();
            if (panel == 1 && text.startsWith(QString::fromUtf8(prefix)) && !form->Broken)
                form->cmdIsBreak->trigger();
        };
        ASSERT_TRUE(form->cmdGetReport->isEnabled()) << prefix;
        form->cmdGetReport->trigger();
        host.StatusPanelHook = nullptr;
        EXPECT_TRUE(form->Broken) << prefix;
        EXPECT_TRUE(form->Report->LastEditor.isNull()) << prefix;
        EXPECT_EQ(form->Report->DataSet3, nullptr);
    }
}

// The legal entity's options decide what is read: income only takes no expense and no VAT entries,
// VAT left out takes none of "НДС", the columns 4 and 6 left unfilled take no "У03"/"У05"/"У04"
// entries; without a transition date every asset counts as acquired after it (the van's payment of
// an earlier year then gives it no row).
TYPED_TEST(R8000RepForm, TheEntitysOptionsDecideWhatIsRead)
{
    const int entity = this->Usn().Entity;
    const auto option = [entity](const char* key, const cds::Value& value) {
        TDnDataSet e(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        e.AddCondition(e.IdTerm(QStringLiteral("ID_"), entity), true);
        ASSERT_TRUE(e.Open());
        e.Edit();
        e.SetFieldValue(QString::fromLatin1(key), value);
        ASSERT_TRUE(e.Post());
        ASSERT_TRUE(e.ApplyUpdates(false));
    };
    struct TCase
    {
        const char* Type;
        const char* VatOut;
        QDate Transition;
        const char* Totals;   // the year's income|expenses|VAT
        QStringList Assets;
    };
    const std::vector<TCase> cases = {
        {"0", "0", QDate(2024, 1, 1), "22000.00|0.00|0.00", {QStringLiteral("Станок, инв.N 0001"), QStringLiteral("Фургон, инв.N 0002")}},
        {"1", "1", QDate(2024, 1, 1), "22000.00|82300.00|0.00", {QStringLiteral("Станок, инв.N 0001"), QStringLiteral("Фургон, инв.N 0002")}},
        {"1", "0", QDate(), "22000.00|82300.00|500.00", {QStringLiteral("Станок, инв.N 0001")}},
    };
    for (const TCase& c : cases) {
        option("_USNTYPE_", cds::Value(QString::fromLatin1(c.Type)));
        option("_ISUSNVNDS_", cds::Value(QString::fromLatin1(c.VatOut)));
        option("_USNDATEP_", c.Transition.isValid() ? cds::Value(c.Transition) : cds::Value());
        tReports::CloseReportWindows();
        TR8000RepForm* form = this->OpenBook(QDate(2025, 12, 31), true);
        ASSERT_NE(form, nullptr);
        form->cmdGetReport->trigger();
        double income = 0, expenses = 0, vat = 0;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
            if (t.GetFieldValue(QStringLiteral("_ITOG_")).toInt() == 1) {
                income += TableAmount(t.GetFieldValue(QStringLiteral("_DOHODNU_")));
                expenses += TableAmount(t.GetFieldValue(QStringLiteral("_RASHODNU_")));
                vat += t.GetFieldValue(QStringLiteral("_NDS_")).toDouble();
            }
        EXPECT_EQ(QStringLiteral("%1|%2|%3").arg(income, 0, 'f', 2).arg(expenses, 0, 'f', 2).arg(vat, 0, 'f', 2), QString::fromLatin1(c.Totals))
            << c.Type << c.VatOut;
        ASSERT_NE(form->FixedAssetTable(), nullptr);
        EXPECT_EQ(Rows(*form->FixedAssetTable(), {QStringLiteral("_NAMEOS_")}), c.Assets) << c.Type << c.VatOut;
    }
    option("_USNTYPE_", cds::Value(QStringLiteral("1")));
    option("_ISUSNVNDS_", cds::Value(QStringLiteral("0")));
    option("_USNDATEP_", cds::Value(QDate(2024, 1, 1)));

    // The columns 4 and 6 left unfilled in the older edition read only the income for the tax.
    tReports::CloseReportWindows();
    TR8000RepForm* form = this->OpenBook(QDate(2012, 12, 31), true);
    ASSERT_NE(form, nullptr);
    form->ctDBComboBoxVidForm->setCurrentIndex(2);
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ParamText(QStringLiteral("_VIDFORM_")), QStringLiteral("Не включать в бланк отчета"));
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.КУДИР"));
    // the stored choice put back, as the entity's options are
    form->ctDBComboBoxVidForm->setCurrentIndex(0);
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ParamText(QStringLiteral("_VIDFORM_")), QStringLiteral("Включать в бланк отчета и заполнять"));
}

// The book's form on nine months with every part ticked, and the built book. With DN_SHOTS set to a
// folder the form and the section I sheet are written there as pictures.
TYPED_TEST(R8000RepForm, TheFormOnNineMonthsAndTheBuiltBook)
{
    TR8000RepForm* form = this->OpenBook(QDate(2025, 9, 30), true);
    ASSERT_NE(form, nullptr);
    form->resize(820, 420);
    EXPECT_EQ(form->ctStaticTextPeriod->text(), QStringLiteral("9 Месяцев 2025 г."));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    // The form as the user sees it before the run.
    const QString shots = qEnvironmentVariable("DN_SHOTS");
    if (!shots.isEmpty())
        form->grab().save(QDir(shots).filePath(QStringLiteral("income-book-form.png")));
    form->cmdGetReport->trigger();
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    if (!shots.isEmpty()) {
        editor->Book().SetSheet(2);
        editor->resize(1100, 600);
        editor->grab().save(QDir(shots).filePath(QStringLiteral("income-book-section1.png")));
    }
}

// A chart without "У07.02" has no payments for section II: no table is made and the fill prints
// the section's empty frame; section I is as before.
TYPED_TEST(R8000RepForm, AChartWithoutAssetPaymentsPrintsSectionTwoEmpty)
{
    const auto recode = [this](const QString& from, const QString& to) {
        TDnDataSet* chart = this->Host().ChartOfAccounts()->MainDataSet;
        if (!chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(from), false, cds::LocateDefault))
            return false;
        chart->Edit();
        chart->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(to));
        const bool ok = chart->Post() && chart->ApplyUpdates(false);
        this->Host().RefreshChartOfAccounts();
        return ok;
    };
    ASSERT_TRUE(recode(QStringLiteral("У07.02"), QStringLiteral("У07.92")));
    TR8000RepForm* form = this->OpenBook(QDate(2025, 12, 31), true);
    if (form)
        form->cmdGetReport->trigger();
    ASSERT_TRUE(recode(QStringLiteral("У07.92"), QStringLiteral("У07.02")));
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->Broken);
    EXPECT_EQ(form->FixedAssetTable(), nullptr);
    EXPECT_EQ(form->Report->DataSet3, nullptr);
    EXPECT_EQ(QuarterTotals(*form->ReportTable).value(4), QStringLiteral("0|7500000"));
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList sheet = XlrdRows(editor->Book(), out.path(), 10, 2);
    const QString text = sheet.join(QLatin1Char('\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("Станок"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Итого за отчетный (налоговый) период"))) << text.toStdString();
}

// An entry whose document kind is unknown, whose document row is not there or whose document has
// no header counts nowhere, and no message is given.
TYPED_TEST(R8000RepForm, EntriesOfDocumentsThatCannotBeReadCountNowhere)
{
    auto& host = this->Host();
    const int entity = this->Usn().Entity;
    const auto journal = [&](const char* number, int kind) {
        return host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDURL_"), entity}, {QStringLiteral("DOCDATE_"), QDate(2027, 2, 1)},
                                                               {QStringLiteral("DOCNUM_"), QString::fromUtf8(number)}, {QStringLiteral("IDCODE_"), kind}});
    };
    const int cashIn = this->KindId("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
    ASSERT_GT(cashIn, 0);
    const int unknownKind = journal("Н-1", 0);
    const int noHeader = journal("Н-2", cashIn);
    auto order = tDocumentFixture::NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2027, 2, 1), QStringLiteral("Н-3"), entity);
    ASSERT_TRUE(order);
    const int noRow = this->Write(*order);
    const int own = this->EntityId;
    this->EntityId = entity;
    for (const auto& [document, row] : {std::pair{unknownKind, 0}, std::pair{noHeader, 0}, std::pair{noRow, 987654}})
        this->UEntry(QDate(2027, 2, 1), QStringLiteral("У07.03"), {}, QStringLiteral("У01"), 100, QStringLiteral("Выручка"), document, row);
    this->EntityId = own;
    QStringList lines;
    TAppConsole* console = AppConsole();
    ASSERT_NE(console, nullptr);
    const auto previous = console->MonitorHook;
    console->MonitorHook = [&lines](const QString& line) { lines << line; };
    TR8000RepForm* form = this->OpenBook(QDate(2027, 3, 31), true);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    console->MonitorHook = previous;
    ASSERT_FALSE(form->Broken);
    EXPECT_EQ(Rows(*form->ReportTable, kBookColumns), QStringList{QStringLiteral("1|1||||0.00|0.00|0")});
    EXPECT_TRUE(lines.filter(QStringLiteral("Не найден")).isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(IncomeBookRules, PeriodsAmountsSharesAndPaymentDates)
{
    EXPECT_EQ(IncomeBookSteppedEnd(QDate(2025, 1, 1), QDate(2025, 9, 30), false), QDate(2024, 12, 31));
    EXPECT_EQ(IncomeBookSteppedEnd(QDate(2025, 7, 1), QDate(2025, 9, 30), true), QDate(2025, 12, 31));
    EXPECT_EQ(IncomeBookSteppedEnd(QDate(2025, 10, 1), QDate(2025, 12, 31), true), QDate(2026, 3, 31));
    EXPECT_EQ(IncomeBookReportKey(QDate(2012, 10, 1)), QStringLiteral("ОТЧЕТ.КУДИР"));
    EXPECT_EQ(IncomeBookReportKey(QDate(2013, 1, 1)), QStringLiteral("ОТЧЕТ.КУДИР_2013"));
    // the same under every locale
    for (const char* locale : {"C", "ru_RU"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(IncomeBookAmount(1234567.5), QStringLiteral("1 234 567.50"));
        EXPECT_EQ(IncomeBookAmount(-1000), QStringLiteral("-1 000.00"));
        EXPECT_EQ(IncomeBookAmount(999.994), QStringLiteral("999.99"));
        EXPECT_EQ(IncomeBookAmount(0), QStringLiteral("0.00"));
    }
    QLocale::setDefault(QLocale::c());
    QString first, second;
    SplitIncomeBookText(QString(260, QLatin1Char('a')) + QString(300, QLatin1Char('b')), first, second);
    EXPECT_EQ(first.size(), 250);
    EXPECT_EQ(second, QString(10, QLatin1Char('a')) + QString(240, QLatin1Char('b')));

    // useful life of 40 months is 4 years: 50, 30, 20 % from the transition year, then nothing
    EXPECT_EQ(UsefulLifeYears(40), 4);
    EXPECT_EQ(UsefulLifeYears(36), 3);
    EXPECT_EQ(UsefulLifeYears(0), 0);
    struct TShare { int Life, Year, Share; };
    for (const TShare& c : std::vector<TShare>{{3, 2024, 100}, {3, 2025, 0}, {4, 2024, 50}, {4, 2025, 30}, {4, 2026, 20},
                                                {4, 2027, 0}, {15, 2024, 50}, {16, 2024, 10}, {16, 2030, 10}})
        EXPECT_EQ(PreTransitionShare(c.Life, c.Year, 2024), c.Share) << c.Life << " " << c.Year;
    const QDate transition(2024, 1, 1);
    EXPECT_EQ(AssetPaymentDate(QDate(2024, 1, 1), QStringLiteral("Сальдо 01.01.2008"), QDate()), QDate(2008, 1, 1));
    EXPECT_EQ(AssetPaymentDate(QDate(2024, 1, 1), QStringLiteral("Сальдо 01.01.2008"), transition), QDate(2023, 12, 31));
    EXPECT_EQ(AssetPaymentDate(QDate(2025, 5, 5), QStringLiteral("Сальдо на дату"), transition), QDate(2025, 5, 5));
    EXPECT_EQ(AssetPaymentDate(QDate(2025, 5, 5), QStringLiteral("Оплата 01.01.2008"), transition), QDate(2025, 5, 5));
}

TEST(IncomeBookRules, EntriesCountByTheFirstRuleTheirAccountsMatch)
{
    TIncomeBookAccounts a;
    a.U01 = 1, a.U02_01 = 2, a.U02_02 = 3, a.U02_04 = 4, a.U03 = 5, a.U04 = 6, a.U05 = 7, a.Nds = 8;
    struct TCase
    {
        int Debit, Credit;
        const char* Descr;
        const char* Amounts;   // income, for the tax, imputed, expenses, for the tax, VAT
        const char* Text;
    };
    const std::vector<TCase> cases = {
        {3, 1, "Выручка", "0 100 0 0 0 0", ""},   // income wins over the expense debit
        {9, 5, "", "100 0 0 0 0 0", ""},
        {9, 7, "", "0 0 100 0 0 0", ""},
        {6, 9, "", "0 0 0 100 0 0", ""},
        {3, 9, "Входной НДС", "0 0 0 0 100 0", "Принят к расходам НДС, предъявленный поставщиком"},
        {4, 9, "Лицензия", "0 0 0 0 100 0", ""},
        {2, 9, " Станок ", "0 0 0 0 100 0", "Станок"},
        {9, 8, "НДС", "0 0 0 0 0 100", ""},
        {9, 9, "", "0 0 0 0 0 0", ""},
    };
    for (const TCase& c : cases) {
        QString text;
        const TIncomeBookAmounts r = ClassifyIncomeBookEntry(a, c.Debit, c.Credit, 100, QString::fromUtf8(c.Descr), text);
        const QString amounts = QStringLiteral("%1 %2 %3 %4 %5 %6").arg(r.Income).arg(r.IncomeForTax).arg(r.ImputedIncome).arg(r.Expenses)
                                    .arg(r.ExpensesForTax).arg(r.Vat);
        EXPECT_EQ(amounts, QString::fromUtf8(c.Amounts)) << c.Debit << "/" << c.Credit;
        EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Debit << "/" << c.Credit;
    }
    // an account the chart lacks (id 0) matches nothing
    TIncomeBookAccounts none;
    QString text;
    EXPECT_TRUE(ClassifyIncomeBookEntry(none, 0, 0, 100, QString(), text).IsZero());
}

}  // namespace
