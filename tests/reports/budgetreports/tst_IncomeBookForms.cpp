// The book of income and expenses under the simplified tax over a year (2024) of documents typed
// into their forms and posted from the journal of documents, on both storages: a legal entity of
// its own on the simplified system (income less expenses) whose business operations post, beside
// the bookkeeping entry, an entry on the simplified-tax accounts ("У01" for income, "У02.02" for
// expenses) — cash receipt and expense orders, payment orders (one paying tax to " 68"), a bank
// statement with a receipt and a payment, an advance report, a goods receipt and a sale, a
// materials disposal, a negative cash order (a reversal), and a month close written through the
// document engine whose entry is made for the disposal; a fixed asset paid by two payment orders and
// put into use after the transition beside one bought before it. The book for the first quarter,
// the half year, nine months and the year: the quarter totals against hledger's turnovers of the
// same posted entries, the detail rows and section II written out by hand, and the built book's
// sheets of sections I and II read back with python3-xlrd.

#include "tIncomeBookFixture.h"
#include "tDocumentFixture.h"
#include "tBookXls.h"
#include "tFormsPosting.h"

#include "core/util/uMessageBox.h"
#include "docforms/bank/uBankFormsRegistration.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "docforms/cash/uCashFormsRegistration.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uD1301DocForm.h"
#include "docforms/goods/uGoodsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uTableEditorForm.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"

#include <QCheckBox>
#include <QLabel>

using namespace tTaxForms;
using namespace tIncomeBook;

namespace {

struct TTypedYear
{
    bool Built = false;
    int Entity = 0;
    QHash<QString, int> Ids;
    int operator[](const char* name) const { return Ids.value(QString::fromUtf8(name)); }
};

// An entry template of a business operation: the level ("1" each row, "0" the header), the formula,
// the sides (an account of the chart by its code, "У01" or " 62.01", else a side's code "СчТЧ"),
// whether the entry keeps the row it was made for, and whether it is made only for a legal entity
// on the simplified system.
struct TUsnEntryTemplate
{
    const char* Level;
    const char* Formula;
    const char* Debit;
    const char* Credit;
    bool Grid;
    bool Simplified;
    QList<int> DebitAnalytics = {};   // the debit side's analytics the template fixes
};

template <typename B>
class IncomeBookForms : public TIncomeBookSuite<B>
{
protected:
    static TTypedYear& Year()
    {
        static TTypedYear year;
        return year;
    }

    void SetUp() override
    {
        TIncomeBookSuite<B>::SetUp();
        RegisterDocumentForms();
        RegisterEntryForms();
        RegisterGoodsForms();
        RegisterCashForms();
        RegisterBankForms();
        RegisterJournalWindows();
        TJournalDocForm::Register();
        if (!Year().Built) {
            Year().Built = true;
            BuildYear();
        }
        this->TakeMessages();
    }

    void TearDown() override
    {
        tFormsFixture::CloseForms();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TJournalDocForm*>(w))
                delete w;
        TIncomeBookSuite<B>::TearDown();
    }

    int Operation(const QString& kind, const QString& name, const std::vector<TUsnEntryTemplate>& templates)
    {
        auto& host = this->Host();
        const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), host.KindId(kind)},
                                                                                {QStringLiteral("DESCR_"), name},
                                                                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                                {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                                {QStringLiteral("ISBALGVIS_"), QStringLiteral("1")}});
        for (const TUsnEntryTemplate& t : templates) {
            QVariantMap entry{{QStringLiteral("OWNER_"), operation},
                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                              {QStringLiteral("DEL_"), QStringLiteral("0")},
                              {QStringLiteral("DESCR_"), name},
                              {QStringLiteral("ISLOCAL_"), QString::fromLatin1(t.Level)},
                              {QStringLiteral("ALGORITM_"), QString::fromUtf8(t.Formula)},
                              {QStringLiteral("ISGRID_"), t.Grid ? QStringLiteral("1") : QStringLiteral("0")}};
            if (t.Simplified)
                entry.insert(QStringLiteral("SNO_"), QStringLiteral("2"));
            for (auto [side, text] : {std::pair{"DT_", t.Debit}, std::pair{"CT_", t.Credit}}) {
                const QString code = QString::fromUtf8(text);
                if (code.startsWith(QLatin1Char(' ')) || code.startsWith(QStringLiteral("У")))
                    entry.insert(QStringLiteral("IDACC") + QString::fromLatin1(side), AccountIdByCode(code));
                else
                    entry.insert(QStringLiteral("SHACC") + QString::fromLatin1(side), code);
            }
            for (int n = 0; n < t.DebitAnalytics.size(); ++n)
                entry.insert(QStringLiteral("IDANL%1DT_").arg(n + 1), t.DebitAnalytics[n]);
            host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), entry);
        }
        return operation;
    }

    // A new document of the kind typed into its form: the legal entity, number, date and operation,
    // then what `type` types; written with "OK" (no question may be asked) and posted from the
    // journal of documents. Its id, named in the year.
    int Typed(const char* name, const QString& kind, const QString& number, const QString& date, int operation,
              const std::function<void(TCustomDocumentForm*)>& type)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        TScriptedMessageBoxes unexpected;
        if (!OpenDocumentForm(new TDocument(nullptr, kind, 0, true, false), domNew)) {
            ADD_FAILURE() << name << ": the form did not open";
            return 0;
        }
        QPointer<TCustomDocumentForm> form = tFormsFixture::LastOf<TCustomDocumentForm>(before);
        if (!form) {
            ADD_FAILURE() << name << ": no form";
            return 0;
        }
        TDnDataSet* journal = form->Document->JournalRecord;
        tDocumentFixture::SetValue(journal, "_IDURL_", cds::Value(Year().Entity));
        tFormsFixture::Type(form, "ctDBEditDocNum", number);
        tFormsFixture::Type(form, "ctDBEditDocDate", date);
        tDocumentFixture::SetValue(journal, "_IDHOPER_", cds::Value(operation));
        form->ApplicationEvents1Idle();
        type(form);
        form->ApplicationEvents1Idle();
        const int id = tFormsPosting::WriteAndClose(form, unexpected);
        EXPECT_GT(id, 0) << name;
        Year().Ids.insert(QString::fromUtf8(name), id);
        EXPECT_EQ(tFormsPosting::MakeActionsFromJournal(id, {IDYES}), QStringList{QStringLiteral("Провести документ?")}) << name;
        return id;
    }

    // A row added in the form with its sides and sum; the row's id once written is read afterwards.
    static void TypeRow(TCustomDocumentForm* form, int balance, QList<int> balanceAnalytics, int counter, QList<int> counterAnalytics,
                        double sum, const std::vector<std::pair<const char*, cds::Value>>& more = {})
    {
        tFormsPosting::NewRow(form);
        TDnDataSet* rows = form->Document->Rows;
        for (const auto& [key, value] : more)
            tDocumentFixture::SetValue(rows, key, value);
        tDocumentFixture::SetValue(rows, "_IDACCBS_", cds::Value(balance));
        for (int i = 0; i < balanceAnalytics.size(); ++i)
            tDocumentFixture::SetValue(rows, QStringLiteral("_IDANL%1BS_").arg(i + 1).toUtf8().constData(), cds::Value(balanceAnalytics[i]));
        tDocumentFixture::SetValue(rows, "_IDACCKS_", cds::Value(counter));
        for (int i = 0; i < counterAnalytics.size(); ++i)
            tDocumentFixture::SetValue(rows, QStringLiteral("_IDANL%1KS_").arg(i + 1).toUtf8().constData(), cds::Value(counterAnalytics[i]));
        tDocumentFixture::SetValue(rows, "_SUM_", cds::Value(sum));
        form->RecalcDocumentTotals(false);
    }

    // The rows' ids of a written document by their order.
    void RowIds(const char* name, const QString& kind)
    {
        TDnDataSet r(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind);
        r.AddCondition(r.IdTerm(QStringLiteral("CONNECT_"), Year()[name]), true);
        ASSERT_TRUE(r.Open());
        r.SetIndexFields(QStringLiteral("_NPP_;ID_"));
        int n = 0;
        for (r.First(); !r.ctClientDataSet1->Eof(); r.Next())
            Year().Ids.insert(QString::fromUtf8(name) + QLatin1Char('.') + QString::number(++n), RefIdOf(r.GetFieldValue(QStringLiteral("_ID_"))));
    }

    void BuildYear();

    TR8000RepForm* OpenBook(const QDate& end, bool fromYearStart) { return this->OpenIncomeBook(Year().Entity, end, fromYearStart); }
};

TYPED_TEST_SUITE(IncomeBookForms, Storages);

template <typename B>
void IncomeBookForms<B>::BuildYear()
{
    auto& host = this->Host();
    auto& ids = Year().Ids;
    const int entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE_"), QStringLiteral("UF")},
                                                                         {QStringLiteral("DESCR_"), QStringLiteral("ООО «Упрощенка»")},
                                                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                         {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                         {QStringLiteral("ISRNOUSN_"), QStringLiteral("1")},
                                                                         {QStringLiteral("USNTYPE_"), QStringLiteral("1")},
                                                                         {QStringLiteral("ISUSNVNDS_"), QStringLiteral("0")},
                                                                         {QStringLiteral("USNDATEP_"), QDate(2024, 1, 1)}});
    ASSERT_GT(entity, 0);
    Year().Entity = entity;
    const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    this->SimplifiedChart();
    const auto element = [&](const char* name, const QString& table, QVariantMap values) {
        values.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
        values.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        const int id = host.AddRow(table, values);
        ids.insert(QString::fromUtf8(name), id);
        return id;
    };
    const int buyer = element("buyer", parties, {{QStringLiteral("DESCR_"), QStringLiteral("АО Заказчик")}});
    const int seller = element("seller", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Снабженец")}});
    const int sale = element("saleContract", contracts, {{QStringLiteral("DESCR_"), QStringLiteral("Договор продажи 5")}, {QStringLiteral("OWNER_"), buyer}});
    const int supply = element("supplyContract", contracts, {{QStringLiteral("DESCR_"), QStringLiteral("Договор поставки 8")}, {QStringLiteral("OWNER_"), seller}});
    const int staff = element("staff", QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Кузнецов Павел")}});
    // The own bank account and a cash-flow item (the bank account's analytics), the tax paid, the
    // warehouse and its person of the goods and materials.
    const int own = element("own", QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), {{QStringLiteral("STHET_"), QStringLiteral("40702810000000000024")},
                                                                                 {QStringLiteral("IDURL_"), entity},
                                                                                 {QStringLiteral("DESCR_"), QStringLiteral("Расчетный счет")}});
    const int item = element("item", QStringLiteral("СПРАВОЧНИК.ДВИЖЕНИЕ_ДЕН_СРЕДСТВ"), {{QStringLiteral("DESCR_"), QStringLiteral("Оплата поставщикам")}});
    const int taxItem = element("taxItem", QStringLiteral("СПРАВОЧНИК.ДВИЖЕНИЕ_ДЕН_СРЕДСТВ"), {{QStringLiteral("DESCR_"), QStringLiteral("Уплата налогов")}});
    const int taxPaid = tFormsPosting::AddTax(host, QStringLiteral("Налог УСН"), entity);
    const int store = element("store", QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Склад магазина")}, {QStringLiteral("IDURL_"), entity}});
    const int keeper = element("keeper", QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {{QStringLiteral("DESCR_"), QStringLiteral("Орлов")}, {QStringLiteral("OWNER_"), store},
                                                                                   {QStringLiteral("IDSCLAD_"), store}});
    const auto acc = [](const char* code) { return AccountIdByCode(QString::fromUtf8(code)); };
    const auto atStore = [&](TCustomDocumentForm* f) {
        tDocumentFixture::SetValue(f->Document->Header, "_IDSCLAD_", cds::Value(store));
        tDocumentFixture::SetValue(f->Document->Header, "_IDMOL_", cds::Value(keeper));
    };
    const int cash = acc(" 50.01"), bank = acc(" 51"), buyers = acc(" 62.01"), sellers = acc(" 60.01");
    using cds::Value;

    // The operations: the bookkeeping entry of each row (or of the header) and the simplified-tax
    // entry beside it, income on "У01", expenses on "У02.02".
    const TUsnEntryTemplate rowIn{"1", "ДОК.СУМ.", "У07.03", "У01", true, true}, rowOut{"1", "ДОК.СУМ.", "У02.02", "У07.01", true, true};
    const int opCashIn = Operation(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("Оплата от покупателя"),
                                   {{"1", "ДОК.СУМ.", "СчТЧ", "КСчТЧ", true, false}, rowIn});
    const int opCashOut = Operation(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("Оплата поставщику наличными"),
                                    {{"1", "ДОК.СУМ.", "КСчТЧ", "СчТЧ", true, false}, rowOut});
    const int opTax = Operation(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("Уплата налога"),
                                {{"0", "ДОК.СУМ.", "КСчЗЧ", "СчЗЧ", false, false}, {"0", "ДОК.СУМ.", "У02.02", "У07.01", false, true}});
    const int opPay = Operation(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("Оплата поставщику"),
                                {{"0", "ДОК.СУМ.", "КСчЗЧ", "СчЗЧ", false, false}, {"0", "ДОК.СУМ.", "У02.02", "У07.01", false, true}});
    const int opBank = Operation(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QStringLiteral("Выписка банка"),
                                 {{"1", "IIF(КРЕДИТ.,0,ДОК.СУМ.)", "СчТЧ", "КСчТЧ", true, false},
                                  {"1", "IIF(КРЕДИТ.,ДОК.СУМ.,0)", "КСчТЧ", "СчТЧ", true, false},
                                  {"1", "IIF(КРЕДИТ.,0,ДОК.СУМ.)", "У07.03", "У01", true, true},
                                  {"1", "IIF(КРЕДИТ.,ДОК.СУМ.,0)", "У02.02", "У07.01", true, true}});
    const auto direction = [&](const QString& descr, bool outgoing) {
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), {{QStringLiteral("OWNER_"), opBank}, {QStringLiteral("DESCR_"), descr},
                                                                          {QStringLiteral("ISCREDIT_"), outgoing ? QStringLiteral("1") : QStringLiteral("0")}});
    };
    const int bankIn = direction(QStringLiteral("Поступление"), false), bankOut = direction(QStringLiteral("Списание"), true);
    const int opAdvance = Operation(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), QStringLiteral("Авансовый отчет"),
                                    {{"1", "ДОК.СУМ.", "КСчТЧ", "СчТЧ", true, false}, rowOut});
    const int opReceipt = Operation(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("Покупка товаров"),
                                    {{"1", "ДОК.СУМ.", "СчТЧ", "КСчТЧ", false, false}, {"1", "ДОК.СУМ.", "У02.02", "У07.01", false, true}});
    const int opSale = Operation(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Продажа товаров"),
                                 {{"1", "ДОК.СУМ.", "КСчТЧ", "СчТЧ", true, false}, rowIn});
    const int opMaterials = Operation(QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("Материалы в производство"),
                                      {{"1", "ДОК.СУМ.", "КСчТЧ", "СчТЧ", true, false}, rowOut});

    // The first quarter: cash in from the buyer, tax paid, cash out to the supplier.
    Typed("cashIn", QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("Ф-1"), QStringLiteral("15.01.2024"), opCashIn,
          [&](TCustomDocumentForm* f) {
              tDocumentFixture::SetValue(f->Document->JournalRecord, "_IDKAG_", Value(buyer));
              TypeRow(f, cash, {}, buyers, {buyer, sale}, 12000);
          });
    Typed("tax", QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("Ф-2"), QStringLiteral("20.02.2024"), opTax, [&](TCustomDocumentForm* f) {
        tDocumentFixture::SetValue(f->Document->Header, "_IDACCBS_", Value(bank));
        tDocumentFixture::SetValue(f->Document->Header, "_IDANL1BS_", Value(own));
        tDocumentFixture::SetValue(f->Document->Header, "_IDANL2BS_", Value(taxItem));
        tDocumentFixture::SetValue(f->Document->Header, "_IDACCKS_", Value(acc(" 68")));
        tDocumentFixture::SetValue(f->Document->Header, "_IDANL1KS_", Value(taxPaid));
        tDocumentFixture::SetValue(f->Document->JournalRecord, "_DOCSUM_", Value(1500.0));
    });
    Typed("cashOut", QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("Ф-3"), QStringLiteral("25.03.2024"), opCashOut,
          [&](TCustomDocumentForm* f) {
              tDocumentFixture::SetValue(f->Document->JournalRecord, "_IDKAG_", Value(seller));
              TypeRow(f, cash, {}, sellers, {seller, supply}, 700);
          });
    // The second quarter: the bank statement's receipt and payment, a payment order to the
    // supplier, the advance report.
    Typed("bank", QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QStringLiteral("Ф-4"), QStringLiteral("10.04.2024"), opBank, [&](TCustomDocumentForm* f) {
        TypeRow(f, bank, {}, buyers, {buyer, sale}, 9000, {{"_IDPOPER_", Value(bankIn)}, {"_ISCREDIT_", Value(QStringLiteral("0"))}});
        TypeRow(f, bank, {}, sellers, {seller, supply}, 2500, {{"_IDPOPER_", Value(bankOut)}, {"_ISCREDIT_", Value(QStringLiteral("1"))}});
    });
    RowIds("bank", QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"));
    // A payment to the supplier from the bank account: the header's sides and the sum.
    const auto payment = [&](double sum) {
        return [&, sum](TCustomDocumentForm* f) {
            const std::pair<const char*, int> sides[] = {{"_IDACCBS_", bank},     {"_IDANL1BS_", own},    {"_IDANL2BS_", item},
                                                         {"_IDACCKS_", sellers}, {"_IDANL1KS_", seller}, {"_IDANL2KS_", supply}};
            for (const auto& [key, id] : sides)
                tDocumentFixture::SetValue(f->Document->Header, key, Value(id));
            tDocumentFixture::SetValue(f->Document->JournalRecord, "_DOCSUM_", Value(sum));
        };
    };
    Typed("pay", QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("Ф-5"), QStringLiteral("20.05.2024"), opPay, payment(1800));
    Typed("advance", QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), QStringLiteral("Ф-6"), QStringLiteral("28.06.2024"), opAdvance, [&](TCustomDocumentForm* f) {
        tDocumentFixture::SetValue(f->Document->Header, "_IDACCBS_", Value(acc(" 71.01")));
        tDocumentFixture::SetValue(f->Document->Header, "_IDANL1BS_", Value(staff));
        TypeRow(f, acc(" 71.01"), {staff}, sellers, {seller}, 450);
    });
    // The third quarter: goods bought and sold, materials to production and the month close.
    Typed("receipt", QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("Ф-7"), QStringLiteral("05.07.2024"), opReceipt,
          [&](TCustomDocumentForm* f) {
              // The counterparty and the contract chosen in the goods form's frames.
              auto* goods = qobject_cast<TD1301DocForm*>(f);
              ASSERT_NE(goods, nullptr);
              goods->ctRefChoiceFrameKAG->TakeFoundElement(seller);
              goods->ctRefChoiceFrameKAGExit();
              goods->ctRefChoiceFrameDog->TakeFoundElement(supply);
              goods->ctRefChoiceFrameDogExit();
              atStore(f);
              TypeRow(f, acc(" 41.01"), {}, sellers, {seller, supply}, 3000);
          });
    Typed("sale", QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Ф-8"), QStringLiteral("15.08.2024"), opSale, [&](TCustomDocumentForm* f) {
        tDocumentFixture::SetValue(f->Document->JournalRecord, "_IDKAG_", Value(buyer));
        atStore(f);
        TypeRow(f, acc(" 41.01"), {}, buyers, {buyer, sale}, 8000);
    });
    const int materials = Typed("materials", QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("Ф-9"), QStringLiteral("20.09.2024"), opMaterials,
                                [&](TCustomDocumentForm* f) {
                                    atStore(f);
                                    TypeRow(f, acc(" 10.01"), {}, acc(" 20.01"), {}, 600);
                                });
    RowIds("materials", QStringLiteral("ВЫБЫТИЕ_МПЗ"));
    {
        auto close = tDocumentFixture::NewDocument(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), QDate(2024, 9, 30), QStringLiteral("Ф-10"), entity);
        ASSERT_TRUE(close);
        const int id = this->Write(*close);
        ASSERT_GT(id, 0);
        ids.insert(QStringLiteral("close"), id);
        const int own = this->EntityId;
        this->EntityId = entity;
        ids.insert(QStringLiteral("closeEntry"),
                   this->PostedEntry({{QStringLiteral("DOCDATE_"), QDate(2024, 9, 30)}, {QStringLiteral("IDACCDT_"), acc("У02.02")},
                                      {QStringLiteral("IDACCCT_"), acc("У07.01")}, {QStringLiteral("SUM_"), 250.0},
                                      {QStringLiteral("DESCR_"), QStringLiteral("Закрытие месяца")}, {QStringLiteral("CONNECT_"), id},
                                      {QStringLiteral("IDGRID_"), ids["materials.1"]}, {QStringLiteral("IDDOCPRNT_"), materials}}));
        this->EntityId = own;
    }
    // Fixed assets. A press bought after the transition (cap of its cost 30,000), paid by two
    // payment orders typed into their form, in May and in August, put into use in July; a crane
    // bought before the transition (two years of useful life, no cap), whose payment is a balance
    // carried over ("Сальдо" with the date of the payment). Their costs taken to expenses on
    // "У02.01" by the month closes of September and December.
    const QString assets = QStringLiteral("СПРАВОЧНИК.ОС");
    const int press = element("press", assets, {{QStringLiteral("DESCR_"), QStringLiteral("Пресс")}, {QStringLiteral("CODE_"), QStringLiteral("0101")},
                                                {QStringLiteral("SROKPI_"), 48}, {QStringLiteral("SUMNUPS_"), 30000}});
    const int crane = element("crane", assets, {{QStringLiteral("DESCR_"), QStringLiteral("Кран")}, {QStringLiteral("CODE_"), QStringLiteral("0102")},
                                                {QStringLiteral("SROKPI_"), 24}, {QStringLiteral("SUMNUPS_"), 0}});
    const int opAssetPay = Operation(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("Оплата пресса"),
                                     {{"0", "ДОК.СУМ.", "КСчЗЧ", "СчЗЧ", false, false},
                                      {"0", "ДОК.СУМ.", "У07.02", "У07.03", false, true, {seller, supply, press}}});
    for (const auto& [name, number, date, sum] : {std::tuple{"pressPay1", "Ф-5а", "15.05.2024", 20000.0}, std::tuple{"pressPay2", "Ф-8а", "10.08.2024", 10000.0}})
        Typed(name, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QString::fromUtf8(number), QString::fromLatin1(date), opAssetPay, payment(sum));
    this->AssetCard(entity, press, QDate(2024, 5, 20), QDate(2024, 7, 1), 0);
    this->AssetCard(entity, crane, QDate(2023, 3, 1), QDate(2023, 4, 1), 12000);
    {
        auto closeDec = tDocumentFixture::NewDocument(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), QDate(2024, 12, 31), QStringLiteral("Ф-12"), entity);
        ASSERT_TRUE(closeDec);
        const int december = this->Write(*closeDec);
        ASSERT_GT(december, 0);
        const int own = this->EntityId;
        this->EntityId = entity;
        const auto post = [&](const QDate& date, const QString& debit, int debitAnalytic, const QString& credit, double sum, const QString& descr,
                              int document, int anl3) {
            QVariantMap v{{QStringLiteral("DOCDATE_"), date}, {QStringLiteral("IDACCDT_"), AccountIdByCode(debit)},
                          {QStringLiteral("IDACCCT_"), AccountIdByCode(credit)}, {QStringLiteral("SUM_"), sum},
                          {QStringLiteral("DESCR_"), descr}, {QStringLiteral("CONNECT_"), document}};
            if (anl3) {
                v.insert(QStringLiteral("IDANL1DT_"), seller);
                v.insert(QStringLiteral("IDANL2DT_"), supply);
                v.insert(QStringLiteral("IDANL3DT_"), anl3);
            } else {
                v.insert(QStringLiteral("IDANL1DT_"), debitAnalytic);
            }
            this->PostedEntry(v);
        };
        post(QDate(2024, 1, 1), QStringLiteral("У07.02"), 0, QStringLiteral("У07.03"), 12000, QStringLiteral("Сальдо 10.03.2023"), 0, crane);
        post(QDate(2024, 9, 30), QStringLiteral("У02.01"), press, QStringLiteral("У07.01"), 30000, QStringLiteral("Расходы на приобретение ОС Пресс"),
             ids["close"], 0);
        post(QDate(2024, 12, 31), QStringLiteral("У02.01"), crane, QStringLiteral("У07.01"), 12000, QStringLiteral("Расходы на приобретение ОС Кран"),
             december, 0);
        this->EntityId = own;
    }
    // The fourth quarter: cash in again.
    Typed("cashIn2", QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("Ф-11"), QStringLiteral("10.10.2024"), opCashIn,
          [&](TCustomDocumentForm* f) {
              tDocumentFixture::SetValue(f->Document->JournalRecord, "_IDKAG_", Value(buyer));
              TypeRow(f, cash, {}, buyers, {buyer, sale}, 4000);
          });
    // A reversal: the cash paid to the supplier in March corrected by a negative order.
    Typed("cashBack", QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("Ф-13"), QStringLiteral("15.11.2024"), opCashOut,
          [&](TCustomDocumentForm* f) {
              tDocumentFixture::SetValue(f->Document->JournalRecord, "_IDKAG_", Value(seller));
              TypeRow(f, cash, {}, sellers, {seller, supply}, -300);
          });
}

// The simplified-tax entries the posting made: "debit>credit:sum" by account codes, sorted.
QStringList SimplifiedEntries(int entity)
{
    TDnDataSet e(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    e.AddCondition(e.IdTerm(QStringLiteral("IDURL_"), entity), true);
    if (!e.Open())
        return {QStringLiteral("no journal")};
    QStringList lines;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.Next()) {
        const QString debit = tFormsPosting::Code(RefIdOf(e.GetFieldValue(QStringLiteral("_IDACCDT_"))));
        const QString credit = tFormsPosting::Code(RefIdOf(e.GetFieldValue(QStringLiteral("_IDACCCT_"))));
        if (debit.startsWith(QStringLiteral("У")) || credit.startsWith(QStringLiteral("У")))
            lines << debit + QLatin1Char('>') + credit + QLatin1Char(':') + QString::number(e.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2);
    }
    lines.sort();
    return lines;
}

TYPED_TEST(IncomeBookForms, TheBookOfAYearOfDocumentsTypedIntoTheirForms)
{
    const auto& y = this->Year();
    ASSERT_GT(y.Entity, 0);
    // The posting made the simplified-tax entries beside the bookkeeping ones.
    QStringList posted{QStringLiteral("У02.01>У07.01:12000.00"), QStringLiteral("У02.01>У07.01:30000.00"), QStringLiteral("У07.02>У07.03:10000.00"),
                       QStringLiteral("У07.02>У07.03:12000.00"), QStringLiteral("У07.02>У07.03:20000.00"),
                       QStringLiteral("У02.02>У07.01:-300.00"), QStringLiteral("У02.02>У07.01:1500.00"), QStringLiteral("У02.02>У07.01:1800.00"), QStringLiteral("У02.02>У07.01:250.00"),
                           QStringLiteral("У02.02>У07.01:2500.00"), QStringLiteral("У02.02>У07.01:3000.00"), QStringLiteral("У02.02>У07.01:450.00"),
                           QStringLiteral("У02.02>У07.01:600.00"), QStringLiteral("У02.02>У07.01:700.00"), QStringLiteral("У07.03>У01:12000.00"),
                           QStringLiteral("У07.03>У01:4000.00"), QStringLiteral("У07.03>У01:8000.00"), QStringLiteral("У07.03>У01:9000.00")};
    posted.sort();
    EXPECT_EQ(SimplifiedEntries(y.Entity).join(QLatin1Char('\n')).toStdString(), posted.join(QLatin1Char('\n')).toStdString());

    QTemporaryDir dir;
    const QString journal = ExportJournal(dir.path());
    ASSERT_FALSE(journal.isEmpty());
    QStringList expected;
    for (int quarter = 1; quarter <= 4; ++quarter) {
        const QDate from(2024, quarter * 3 - 2, 1), to = from.addMonths(3);
        QString error;
        const qint64 income = -HledgerTurnover(journal, {QStringLiteral("У01")}, QString(), -1, from, to, &error, y.Entity);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // a reversal is a negative debit: hledger counts it on the credit side
        const QStringList costs = {QStringLiteral("У02.01"), QStringLiteral("У02.02"), QStringLiteral("У02.04")};
        const qint64 expenses = HledgerTurnover(journal, costs, QString(), 1, from, to, &error, y.Entity)
                                + HledgerTurnover(journal, costs, QString(), -1, from, to, &error, y.Entity);
        expected << QStringLiteral("%1|%2|%3").arg(quarter).arg(income).arg(expenses);
    }
    // The quarters written out by hand agree with hledger.
    EXPECT_EQ(expected.join(QLatin1Char(' ')).toStdString(), "1|1200000|220000 2|900000|475000 3|800000|3385000 4|400000|1170000");

    // Each period lists its last quarter and totals every quarter from the first.
    struct TPeriod
    {
        QDate End;
        const char* Caption;
        QStringList Details;   // number|text|income|expenses
    };
    const QString q = QStringLiteral("\"");
    const std::vector<TPeriod> periods = {
        {QDate(2024, 3, 31), "1 Квартал 2024 г.",
         {QStringLiteral("Ф-1|Поступление в кассу:  \"АО Заказчик\", \"Договор продажи 5\".|12000.00|0.00"),
          QStringLiteral("Ф-2|Уплата налогов - \"") + AccountNameOf(" 68") + q + QStringLiteral(".|0.00|1500.00"),
          QStringLiteral("Ф-3|Выдача из кассы:  \"ООО Снабженец\", \"Договор поставки 8\".|0.00|700.00")}},
        {QDate(2024, 6, 30), "1 Полугодие 2024 г.",
         {QStringLiteral("Ф-4|Поступление на р\\с:  \"АО Заказчик\", \"Договор продажи 5\".|9000.00|0.00"),
          QStringLiteral("Ф-4|Списание с р\\с :  \"ООО Снабженец\", \"Договор поставки 8\".|0.00|2500.00"),
          QStringLiteral("Ф-5|Списание с р\\с : Оплата поставщикам - Аналитика платежа:  \"ООО Снабженец\", \"Договор поставки 8\".|0.00|1800.00"),
          QStringLiteral("Ф-6|Представлен авансовый отчет: Кузнецов Павел, назначение аванса - оплата поставщику  \"ООО Снабженец\"")
              + AccountNameOf(" 60.01") + QStringLiteral("|0.00|450.00")}},
        {QDate(2024, 9, 30), "9 Месяцев 2024 г.",
         // The goods form files the receipt's journal record under the supplier and the contract
         // chosen in its header: the content names both.
         {QStringLiteral("Ф-7|Покупка товаров(услугам), \"ООО Снабженец\", \"Договор поставки 8\"|0.00|3000.00"),
          QStringLiteral("Ф-8|Реализация товаров (работ, услуг) покупателю АО Заказчик по договору Договор продажи 5.|8000.00|0.00"),
          QStringLiteral("Ф-9|Материалы переданы в производство.|0.00|850.00"),
          QStringLiteral("Ф-10|Расходы на приобретение ОС Пресс|0.00|30000.00")}},
        {QDate(2024, 12, 31), "2024 г.",
         {QStringLiteral("Ф-11|Поступление в кассу:  \"АО Заказчик\", \"Договор продажи 5\".|4000.00|0.00"),
          QStringLiteral("Ф-13|Выдача из кассы:  \"ООО Снабженец\", \"Договор поставки 8\". (Сторно)|0.00|-300.00"),
          QStringLiteral("Ф-12|Расходы на приобретение ОС Кран|0.00|12000.00")}},
    };
    const QStringList allTotals = {QStringLiteral("1|12000.00|2200.00"), QStringLiteral("2|9000.00|4750.00"), QStringLiteral("3|8000.00|33850.00"),
                                   QStringLiteral("4|4000.00|11700.00")};
    for (std::size_t p = 0; p < periods.size(); ++p) {
        const TPeriod& c = periods[p];
        tReports::CloseReportWindows();
        TR8000RepForm* form = this->OpenBook(c.End, false);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ctStaticTextPeriod->text(), QString::fromUtf8(c.Caption));
        form->cmdGetReport->trigger();
        ASSERT_FALSE(form->Broken);
        EXPECT_TRUE(this->TakeMessages().filter(QStringLiteral("Не найден")).isEmpty());
        QStringList details, totals;
        for (const QString& row : Rows(*form->ReportTable, {QStringLiteral("_ITOG_"), QStringLiteral("_KVARTAL_"), QStringLiteral("_DOCNUM_"),
                                                            QStringLiteral("_DOCDESCR_"), QStringLiteral("_DOHODNU_"), QStringLiteral("_RASHODNU_")})) {
            const QStringList f = row.split(QLatin1Char('|'));
            if (f[0] == QStringLiteral("0"))
                details << QStringList(f.mid(2)).join(QLatin1Char('|'));
            else
                totals << f[1] + QLatin1Char('|') + f[4] + QLatin1Char('|') + f[5];
        }
        EXPECT_EQ(details.join(QLatin1Char('\n')).toStdString(), c.Details.join(QLatin1Char('\n')).toStdString()) << c.Caption;
        EXPECT_EQ(totals.join(QLatin1Char('\n')).toStdString(), allTotals.mid(0, int(p) + 1).join(QLatin1Char('\n')).toStdString()) << c.Caption;
        // The quarter totals against hledger's.
        for (int quarter = 1; quarter <= int(p) + 1; ++quarter) {
            const QStringList mine = totals.value(quarter - 1).split(QLatin1Char('|'));
            const QStringList theirs = expected.value(quarter - 1).split(QLatin1Char('|'));
            ASSERT_EQ(mine.size(), 3);
            EXPECT_EQ(qRound64(mine[1].toDouble() * 100), theirs[1].toLongLong()) << c.Caption << " " << quarter;
            EXPECT_EQ(qRound64(mine[2].toDouble() * 100), theirs[2].toLongLong()) << c.Caption << " " << quarter;
        }
    }

    // The year from its start: every document's row, read back from the built book's section I.
    tReports::CloseReportWindows();
    TR8000RepForm* form = this->OpenBook(QDate(2024, 12, 31), true);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    ASSERT_FALSE(form->Broken);
    QStringList all;
    for (const TPeriod& c : periods)
        all << c.Details;
    QStringList details;
    for (const QString& row : Rows(*form->ReportTable, {QStringLiteral("_ITOG_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_DOCDESCR_"),
                                                        QStringLiteral("_DOHODNU_"), QStringLiteral("_RASHODNU_")}))
        if (row.startsWith(QStringLiteral("0|")))
            details << row.mid(2);
    EXPECT_EQ(details.join(QLatin1Char('\n')).toStdString(), all.join(QLatin1Char('\n')).toStdString());
    // Section II worked out by hand: the crane, bought before the transition with two years of
    // useful life, wholly in the transition year over four quarters, no cap of its cost; the press
    // from July, the quarter of its use, over two quarters, its cost that of the first payment.
    TDnDataSet* assets = form->FixedAssetTable();
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(Rows(*assets, {QStringLiteral("_NAMEOS_"), QStringLiteral("_DATEEX_"), QStringLiteral("_SUMPS_"), QStringLiteral("_SROKPI_"),
                             QStringLiteral("_SUMOST_"), QStringLiteral("_COLKV_"), QStringLiteral("_SUMKV_"), QStringLiteral("_SUMPER_"),
                             QStringLiteral("_SUMBPER_"), QStringLiteral("_SUMNOT_"), QStringLiteral("_COLKVR_")})
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              "Кран, инв.N 0102|01.04.2023|12000.00|2|12000.00|4.000|3000.00|12000.00|0.00|0.00|0.000\n"
              "Пресс, инв.N 0101|01.07.2024|20000.00|0|0.00|2.000|10000.00|20000.00|0.00|0.00|2.000");
    QStringList shares;
    for (assets->First(); !assets->ctClientDataSet1->Eof(); assets->Next())
        shares << assets->GetFieldValue(QStringLiteral("_DATEOPL_")).toString() + QLatin1Char('|')
                      + QString::number(assets->GetFieldValue(QStringLiteral("_DOLPER_")).toDouble()) + QLatin1Char('/')
                      + QString::number(assets->GetFieldValue(QStringLiteral("_DOLKV_")).toDouble());
    EXPECT_EQ(shares.join(QLatin1Char(' ')).toStdString(), "31.12.2023|100/25 15.05.2024\r\n10.08.2024|100/50");

    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList sheet = XlrdRows(editor->Book(), out.path(), 10, 1);
    const auto has = [&sheet](const QString& words) {
        return std::any_of(sheet.begin(), sheet.end(), [&](const QString& l) { return l.contains(words); });
    };
    for (const QString& words : {QStringLiteral("Уплата налогов - \"") + AccountNameOf(" 68") + q + QStringLiteral(".|0.00|1500.00"),
                                 QStringLiteral("Материалы переданы в производство.|0.00|850.00"), QStringLiteral("Итого за I квартал|12000.00|2200.00"),
                                 QStringLiteral("Итого за полугодие|21000.00|6950.00"), QStringLiteral("Итого за год|33000.00|52500.00")})
        EXPECT_TRUE(has(words)) << words.toStdString() << "\n" << sheet.join(QLatin1Char('\n')).toStdString();
    const QString second = XlrdRows(editor->Book(), out.path(), 10, 2).join(QLatin1Char('\n'));
    for (const char* words : {"Кран, инв.N 0102", "Пресс, инв.N 0101", "10000.00"})
        EXPECT_TRUE(second.contains(QString::fromUtf8(words))) << words << "\n" << second.toStdString();
}

}  // namespace
