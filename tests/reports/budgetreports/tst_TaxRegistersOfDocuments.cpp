// The tax registers over documents written and posted on both storages, each through its
// operation's entry templates, so that the journal, the totals and the fixed-asset register hold
// what posting makes of them. October 2024 of the test's own legal entity: a materials receipt
// and a write-off, cash orders, a bank statement and typical operations (wages accrued to cost
// accounts, an insurance premium paid and premiums written off), over which the registers of
// business operations and of intermediate calculations are computed; goods received and sold,
// over which the property registers are computed; a fixed asset and an intangible asset
// accepted, depreciated month by month, moved to another expense account, given a new
// coefficient and excluded from depreciation and back, over which the information registers and
// the amortisation register are computed. Every row is worked out by hand, every register's
// total equals hledger's turnover of the same accounts over the exported entries, and the built
// sheets are read back through python3-xlrd.

#include "tTaxRegisterFixture.h"

#include "engine/documents/uDocument.h"
#include "reports/budgetreports/uR7001RepForm.h"
#include "reports/budgetreports/uR7002RepForm.h"
#include "reports/budgetreports/uR7003RepForm.h"
#include "core/references/uRefValues.h"
#include "reports/workbook/uDNReportCustom.h"
#include "tDocumentFixture.h"

#include <QComboBox>
#include <QListWidget>

using namespace tTaxForms;

namespace {

// One side of a document line: the account's code as the chart keeps it and its analytics.
struct TDocSide
{
    QString Code;
    QList<int> Analytics;
};

// A line of a document: amount, quantity, text, the sides and the accounting kind of each side.
struct TDocLine
{
    double Sum = 0, Quantity = 0;
    QString Descr;
    TDocSide Debit, Credit;
    QString KindDt = QStringLiteral("НУ"), KindCt = QStringLiteral("НУ");
};

// A line of the built sheet holds every part.
void ExpectSheetHas(const QStringList& sheet, const QStringList& parts)
{
    EXPECT_TRUE(AnyLineHas(sheet, parts)) << parts.join(QLatin1Char(' ')).toStdString() << "\n" << sheet.join(QLatin1Char('\n')).toStdString();
}

template <typename B>
class TaxRegistersOfDocuments : public TTaxFormSuite<B::value>
{
protected:
    const QString Begin = QStringLiteral("01.10.2024"), End = QStringLiteral("31.10.2024");

    // A document of the kind with its header's values and its lines, written and then posted by
    // an operation whose entry template makes one entry of each line (its sides and kinds, the
    // line's amount and quantity); the document's id.
    int Posted(const char* kind, const QDate& date, const QString& number, const QList<TDocLine>& lines,
               const QList<std::pair<const char*, cds::Value>>& header = {}, int operationId = 0,
               const QList<QList<std::pair<const char*, cds::Value>>>& rowValues = {})
    {
        const QString k = QString::fromUtf8(kind);
        auto& host = this->Host();
        const int operation =
            operationId != 0 ? operationId : host.AddRowEntryOperation(k, QStringLiteral("Налоговые регистры: ") + k, QStringLiteral("ДОК.СУМ."));
        EXPECT_NE(operation, 0) << kind;
        auto doc = tDocumentFixture::NewDocument(k, date, number, this->EntityId);
        if (!doc->Loaded) {
            ADD_FAILURE() << kind << " does not open";
            return 0;
        }
        tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(operation));
        for (const auto& [key, value] : header)
            tDocumentFixture::SetValue(doc->Header, key, value);
        int npp = 0;
        for (const TDocLine& l : lines) {
            TDnDataSet* rows = doc->Rows;
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(l.Sum));
            rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(l.Quantity));
            rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(l.Descr));
            rows->SetFieldValue(QStringLiteral("_VIDUCHBS_"), cds::Value(l.KindDt));
            rows->SetFieldValue(QStringLiteral("_VIDUCHKS_"), cds::Value(l.KindCt));
            rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(l.KindDt));
            for (const auto& [side, suffix] : {std::pair{&l.Debit, QStringLiteral("BS_")}, std::pair{&l.Credit, QStringLiteral("KS_")}}) {
                const int account = AccountIdByCode(side->Code);
                EXPECT_NE(account, 0) << side->Code.toStdString();
                rows->SetFieldValue(QStringLiteral("_IDACC") + suffix, cds::Value(account));
                for (int i = 0; i < side->Analytics.size(); ++i)
                    rows->SetFieldValue(QStringLiteral("_IDANL%1").arg(i + 1) + suffix, cds::Value(side->Analytics.at(i)));
            }
            for (const auto& [key, value] : rowValues.value(npp - 1))
                rows->SetFieldValue(QString::fromUtf8(key), value);
            rows->Post();
        }
        doc->RecalcDocSumFromRows(false);
        if (!doc->ApplyDocument()) {
            ADD_FAILURE() << kind << " " << number.toStdString() << " is not written: " << this->TakeMessages().join(QLatin1Char('\n')).toStdString();
            return 0;
        }
        const int id = doc->ConnectId;
        doc.reset();
        TDocument stored(nullptr, k, id);
        EXPECT_TRUE(stored.Loaded && stored.Post(true)) << kind << " " << number.toStdString() << " is not posted: "
                                                        << this->TakeMessages().join(QLatin1Char('\n')).toStdString();
        return id;
    }

    // A warehouse of the test's legal entity with its person, as a header's or a row's values.
    QList<std::pair<const char*, cds::Value>> Place()
    {
        auto& host = this->Host();
        const QString code = QString::number(this->EntityId);
        const int warehouse = host.AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), QStringLiteral("Склад цеха")},
            {QStringLiteral("IDURL_"), this->EntityId}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
        const int person = host.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), QStringLiteral("Антонов")},
            {QStringLiteral("IDSCLAD_"), warehouse}, {QStringLiteral("OWNER_"), warehouse}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
            {QStringLiteral("DEL_"), QStringLiteral("0")}});
        EXPECT_NE(warehouse, 0);
        EXPECT_NE(person, 0);
        return {{"_IDSCLAD_", cds::Value(warehouse)}, {"_IDMOL_", cds::Value(person)}};
    }

    // The month's documents of the test's legal entity; their ids by name.
    QHash<QString, int> PostMonth()
    {
        const TTaxWorld& w = this->World();
        const int kag = w["kag"], dog = w["dog"], mat = w["mat"], emp = w["emp"];
        const QString bu = QStringLiteral("БУ");
        auto d = [](int day) { return QDate(2024, 10, day); };
        QHash<QString, int> docs;
        // The materials' warehouse of the entity and its person.
        const QList<std::pair<const char*, cds::Value>> store = Place();
        docs[QStringLiteral("receipt")] = Posted("ПОСТУПЛЕНИЕ_МПЗ", d(2), QStringLiteral("ПМ-11"),
            {{450, 3, QStringLiteral("Краска от поставщика"), {QStringLiteral(" 10.01"), {mat}}, {QStringLiteral(" 60.01"), {kag, dog}}, bu, bu},
             {450, 3, QStringLiteral("Краска от поставщика"), {QStringLiteral("Н10.01"), {mat}}, {QStringLiteral("НПВ"), {kag, dog, w["u_buy"]}}}},
            store);
        docs[QStringLiteral("writeoff")] = Posted("ВЫБЫТИЕ_МПЗ", d(10), QStringLiteral("ВМ-11"),
            {{150, 1, QStringLiteral("Порча краски"), {QStringLiteral("Н99.01"), {}}, {QStringLiteral("Н10.01"), {mat}}}}, store);
        docs[QStringLiteral("pko")] = Posted("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", d(3), QStringLiteral("ПКО-11"),
            {{1200, 0, QStringLiteral("Оплата покупателя"), {QStringLiteral(" 50.01"), {}}, {QStringLiteral(" 62.01"), {kag, dog}}, bu, bu}});
        docs[QStringLiteral("rko")] = Posted("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", d(4), QStringLiteral("РКО-11"),
            {{300, 0, QStringLiteral("Страховой взнос"), {QStringLiteral(" 76.01"), {kag, dog}}, {QStringLiteral(" 50.01"), {}}, bu, bu}});
        docs[QStringLiteral("bank")] = Posted("БАНКОВСКАЯ_ВЫПИСКА", d(7), QStringLiteral("ВБ-11"),
            {{800, 0, QStringLiteral("Продажа программы"), {QStringLiteral(" 51"), {}}, {QStringLiteral(" 91.01"), {w["pdr_nma"]}}, bu, bu},
             {500, 0, QStringLiteral("Наличные в кассу"), {QStringLiteral(" 50.01"), {}}, {QStringLiteral(" 51"), {}}, bu, bu}});
        docs[QStringLiteral("premium")] = Posted("ТИПОВАЯ_ОПЕРАЦИЯ", d(1), QStringLiteral("СВ-11"),
            {{20000, 0, QStringLiteral("Взнос по полису НС"), {QStringLiteral("Н97.02"), {w["rbp4"], emp}}, {QStringLiteral(" 51"), {}}, QStringLiteral("НУ"), bu}});
        docs[QStringLiteral("wages")] = Posted("ТИПОВАЯ_ОПЕРАЦИЯ", d(31), QStringLiteral("ЗП-11"),
            {{30000, 0, QStringLiteral("Зарплата цеха"), {QStringLiteral("Н20.01"), {w["cs_w"]}}, {QStringLiteral("Н70"), {emp}}},
             {5000, 0, QStringLiteral("Зарплата водителя"), {QStringLiteral("Н44.01"), {w["cs_tr"]}}, {QStringLiteral("Н70"), {emp}}}});
        docs[QStringLiteral("insurance")] = Posted("ТИПОВАЯ_ОПЕРАЦИЯ", d(31), QStringLiteral("СП-11"),
            {{12000, 0, QStringLiteral("Списание взноса НС"), {QStringLiteral("Н26.02"), {w["cs_ins4"]}}, {QStringLiteral("Н97.02"), {w["rbp4"], emp}}},
             {500, 0, QStringLiteral("Списание взноса жизни"), {QStringLiteral("Н26.02"), {w["cs_ins2"]}}, {QStringLiteral("Н97.02"), {w["rbp2"], emp}}}});
        return docs;
    }

    // An operation of the kind that moves the fixed-asset register, with its entry templates: each
    // (formula, debit, credit), a side either a row's shortcut ("СчТЧ") or a fixed tax account; the
    // fixed tax accounts and the rows' tax accounts ("ЗНуСчТЧ") are sides of tax accounting.
    int AssetOperation(const char* kind, const QList<std::tuple<QString, QString, QString>>& templates)
    {
        auto& host = this->Host();
        const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                          {{QStringLiteral("OWNER_"), host.KindId(QString::fromUtf8(kind))}, {QStringLiteral("DESCR_"), QString::fromUtf8(kind)},
                                           {QStringLiteral("REGSCLAD_"), QStringLiteral("ОС")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
        for (const auto& [formula, debit, credit] : templates) {
            QVariantMap v{{QStringLiteral("OWNER_"), operation}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                          {QStringLiteral("DESCR_"), QStringLiteral("По строке")}, {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                          {QStringLiteral("ALGORITM_"), formula}};
            for (const auto& [code, side] : {std::pair{debit, QStringLiteral("DT_")}, std::pair{credit, QStringLiteral("CT_")}}) {
                const bool fixed = code.startsWith(QStringLiteral("Н"));
                v.insert((fixed ? QStringLiteral("IDACC") : QStringLiteral("SHACC")) + side, fixed ? QVariant(AccountIdByCode(code)) : QVariant(code));
                if (fixed || code.contains(QStringLiteral("Ну")))
                    v.insert(QStringLiteral("VIDUCH") + side, QStringLiteral("НУ"));
            }
            host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), v);
        }
        return operation;
    }

    // The form of a menu command over the month and the test's legal entity, run.
    template <typename TForm>
    TForm* Run(int command, const std::function<void(TForm*)>& prepare = nullptr)
    {
        TForm* form = this->template Open<TForm>(command, Begin, End);
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameURL->TakeFoundElement(this->EntityId);
        if (prepare)
            prepare(form);
        form->cmdGetReport->trigger();
        return form;
    }

    // Every line of the form's check lists ticked.
    static void TickAll(TR7001RepForm* form)
    {
        for (QListWidget* list : {form->ctCheckListBoxUPV, form->ctCheckListBoxGVR})
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::Checked);
    }

    // hledger's turnover, in kopecks, of the accounts over the month (or the period) and the test's
    // legal entity.
    qint64 Hledger(const QStringList& codes, const QString& kind, int side, const QDate& begin = QDate(2024, 10, 1),
                   const QDate& end = QDate(2024, 11, 1))
    {
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        EXPECT_FALSE(journal.isEmpty());
        QString error;
        const qint64 sum = HledgerTurnover(journal, codes, kind, side, begin, end, &error, this->EntityId);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }

    // The name of a kind of document.
    static QString KindName(const char* kind)
    {
        TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
        kinds.Open();
        kinds.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kind)), true, cds::LocateDefault);
        return kinds.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    }
};
TYPED_TEST_SUITE(TaxRegistersOfDocuments, Storages);

TYPED_TEST(TaxRegistersOfDocuments, BusinessOperationsOfPostedDocuments)
{
    const TTaxWorld& w = this->World();
    const QHash<QString, int> docs = this->PostMonth();
    ASSERT_EQ(docs.size(), 8);
    for (auto it = docs.begin(); it != docs.end(); ++it)
        ASSERT_NE(it.value(), 0) << it.key().toStdString();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const bool ledger = tJournalBalances::Installed(QStringLiteral("hledger"));
    auto id = [&docs](const char* name) { return QString::number(docs.value(QString::fromUtf8(name))); };

    // Property: the receipt on "НПВ" with its condition and quantity; the write-off on the account
    // of the condition of disposal ticked (every condition ticked).
    TR7001RepForm* form = this->template Run<TR7001RepForm>(201, &TestFixture::TickAll);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns),
              QStringList{QStringLiteral("02.10.2024|%1|ООО Поставщик(Договор 7)|%2|Краска|3.000|450.00|IDDOC|%3")
                              .arg(w["u_buy"]).arg(this->KindName("ПОСТУПЛЕНИЕ_МПЗ"), id("receipt"))});
    if (ledger)
        EXPECT_EQ(-this->Hledger({QStringLiteral("НПВ")}, QStringLiteral("НУ"), 0), SumColumn(*form->ReportTable));
    ExpectSheetHas(BuiltSheet(form, 7), {QStringLiteral("Краска"), QStringLiteral("450")});
    delete form;

    form = this->template Run<TR7001RepForm>(202, &TestFixture::TickAll);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns),
              QStringList{QStringLiteral("10.10.2024|%1|ВМ-11 от 10.10.2024|%2|Краска|1.000|150.00|IDDOC|%3")
                              .arg(w["u_unfit"]).arg(this->KindName("ВЫБЫТИЕ_МПЗ"), id("writeoff"))});
    if (ledger)
        EXPECT_EQ(this->Hledger({QStringLiteral("Н99.01")}, QStringLiteral("НУ"), 1), SumColumn(*form->ReportTable));
    delete form;

    // Cash: the orders and the statement's lines classified by their correspondent accounts.
    const QStringList cashColumns = {QStringLiteral("_DATE_"), QStringLiteral("_REASON_"), QStringLiteral("_VIDRASDOH_"),
                                     QStringLiteral("_OBJREASON_"), QStringLiteral("_SUM_"), QStringLiteral("_FORMVALUE_")};
    const QString on = QStringLiteral(" на основании: ");
    const QString paid = QStringLiteral("В счет оплаты за ранее переданное имущество, работы, услуги, права");
    const QString inner = QStringLiteral("Внутреннее перемещение (из кассы в банк и т.п.)");
    // An entry of a document line is described by the line's text.
    const QString bank = this->KindName("БАНКОВСКАЯ_ВЫПИСКА") + QStringLiteral(" №ВБ-11|");
    const QStringList cash = {QStringLiteral("50"), QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("55")};
    form = this->template Run<TR7001RepForm>(203);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, cashColumns)),
              Sorted({QStringLiteral("03.10.2024|ООО Поставщик, Договор 7, Оплата покупателя") + on + this->KindName("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")
                          + QStringLiteral(" №ПКО-11|") + paid + QStringLiteral("||1200.00|") + id("pko"),
                      QStringLiteral("07.10.2024|Продажа программы") + on + bank + paid + QStringLiteral("||800.00|") + id("bank"),
                      QStringLiteral("07.10.2024|Наличные в кассу") + on + bank + inner + QStringLiteral("||500.00|") + id("bank")}));
    if (ledger)
        EXPECT_EQ(this->Hledger(cash, QString(), 1), SumColumn(*form->ReportTable));
    ExpectSheetHas(BuiltSheet(form, 7), {QStringLiteral("Оплата покупателя"), QStringLiteral("1200")});
    // An empty start of the period is an open bound: the entity has no earlier entries.
    const QStringList october = Rows(*form->ReportTable, cashColumns);
    form->ctDBEditBDate->setText(QString());
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, cashColumns), october);
    delete form;

    form = this->template Run<TR7001RepForm>(204);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, cashColumns)),
              Sorted({QStringLiteral("04.10.2024|ООО Поставщик, Договор 7, Страховой взнос") + on + this->KindName("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР")
                          + QStringLiteral(" №РКО-11||Имущественное и личное страхование|300.00|") + id("rko"),
                      QStringLiteral("07.10.2024|Наличные в кассу") + on + bank + inner + QStringLiteral("||500.00|") + id("bank"),
                      QStringLiteral("01.10.2024|Взнос по полису НС") + on + this->KindName("ТИПОВАЯ_ОПЕРАЦИЯ")
                          + QStringLiteral(" №СВ-11|Прочие расходы, связанные с движением задолженности||20000.00|") + id("premium")}));
    if (ledger)
        EXPECT_EQ(-this->Hledger(cash, QString(), -1), SumColumn(*form->ReportTable));
    delete form;

    // Wages accrued to cost accounts, by the group of the debit's cost item.
    const QString emp = QString::number(w["emp"]);
    form = this->template Run<TR7001RepForm>(205);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_IDSOTR_"), QStringLiteral("_OBJDESCR_"),
                                               QStringLiteral("_SUM_"), QStringLiteral("_FORMVALUE_")})),
              Sorted({QStringLiteral("31.10.2024|") + emp + QStringLiteral("|Без расходов|30000.00|") + id("wages"),
                      QStringLiteral("31.10.2024|") + emp + QStringLiteral("|Транспортные расходы|5000.00|") + id("wages")}));
    if (ledger)
        EXPECT_EQ(-this->Hledger({QStringLiteral("Н70")}, QStringLiteral("НУ"), -1), SumColumn(*form->ReportTable));
    delete form;

    // Direct costs of the period, every group ticked.
    form = this->template Run<TR7001RepForm>(206, [](TR7001RepForm* f) {
        f->ctComboBoxRepType->setCurrentIndex(0);
        TestFixture::TickAll(f);
    });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_VIDRASDOH_"), QStringLiteral("_DESCR_"), QStringLiteral("_SUM_")}),
              QStringList{QStringLiteral("31.10.2024|Расходы на оплату труда|Зарплата цеха|30000.00")});
    if (ledger)
        EXPECT_EQ(this->Hledger({QStringLiteral("Н20.01")}, QStringLiteral("НУ"), 1), SumColumn(*form->ReportTable));
    ExpectSheetHas(BuiltSheet(form, 7), {QStringLiteral("Зарплата цеха"), QStringLiteral("30000")});
}

// Goods bought from the supplier and sold to a buyer, each line of the documents an entry of its
// own: the receipt on "Н41" against "НПВ" (the supplier, the contract, bought for payment); the
// sale's revenue on "НПВ" (the buyer, the contract, for payment) against the revenue from goods
// bought, which names the goods as its second analytic, and the goods sold written off "Н41" to
// the cost of sales; the bookkeeping lines beside them.
TYPED_TEST(TaxRegistersOfDocuments, GoodsReceivedAndSoldOnPostedDocuments)
{
    const TTaxWorld& w = this->World();
    auto& host = this->Host();
    const QString code = QString::number(this->EntityId);
    auto element = [&host](const char* table, QVariantMap values) {
        values.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
        values.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        const int id = host.AddRow(QString::fromUtf8(table), values);
        EXPECT_GT(id, 0) << table;
        return id;
    };
    const int goods = element("СПРАВОЧНИК.НОМЕНКЛАТУРА", {{QStringLiteral("CODE_"), QStringLiteral("Т-") + code}, {QStringLiteral("DESCR_"), QStringLiteral("Чайник")}});
    const int buyer = element("СПРАВОЧНИК.КОНТРАГЕНТЫ", {{QStringLiteral("CODE_"), QStringLiteral("П-") + code}, {QStringLiteral("DESCR_"), QStringLiteral("ООО Покупатель")}});
    const int sold = element("СПРАВОЧНИК.ДОГОВОРЫ", {{QStringLiteral("DESCR_"), QStringLiteral("Договор 12")}, {QStringLiteral("OWNER_"), buyer}});
    const int kag = w["kag"], dog = w["dog"], paid = w["u_buy"];
    const QString bu = QStringLiteral("БУ");
    const QList<std::pair<const char*, cds::Value>> store = this->Place();
    const int receipt = this->Posted("ПОСТУПЛЕНИЕ_ТОВАРОВ", QDate(2024, 10, 5), QStringLiteral("ПТ-11"),
        {{1000, 4, QStringLiteral("Чайники от поставщика"), {QStringLiteral(" 41.01"), {goods}}, {QStringLiteral(" 60.01"), {kag, dog}}, bu, bu},
         {1000, 4, QStringLiteral("Чайники от поставщика"), {QStringLiteral("Н41"), {goods}}, {QStringLiteral("НПВ"), {kag, dog, paid}}}},
        store);
    const int sale = this->Posted("ВЫБЫТИЕ_ТОВАРОВ", QDate(2024, 10, 21), QStringLiteral("РТ-11"),
        {{1500, 3, QStringLiteral("Продажа чайников"), {QStringLiteral(" 62.01"), {buyer, sold}}, {QStringLiteral(" 90.01.1"), {goods}}, bu, bu},
         {750, 3, QStringLiteral("Себестоимость чайников"), {QStringLiteral(" 90.02.1"), {goods}}, {QStringLiteral(" 41.01"), {goods}}, bu, bu},
         {1500, 3, QStringLiteral("Продажа чайников"), {QStringLiteral("НПВ"), {buyer, sold, paid}}, {QStringLiteral("Н90.01.2"), {0, goods}}},
         {750, 3, QStringLiteral("Себестоимость чайников"), {QStringLiteral("Н90.02"), {0, goods}}, {QStringLiteral("Н41"), {goods}}}},
        store);
    ASSERT_NE(receipt, 0);
    ASSERT_NE(sale, 0);
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const bool ledger = tJournalBalances::Installed(QStringLiteral("hledger"));

    // The receipt: the goods (the first analytic of "Н41") on "НПВ" of the supplier; the sale,
    // credited to the revenue rather than to the goods' account, is no return of stock.
    TR7001RepForm* form = this->template Run<TR7001RepForm>(201, &TestFixture::TickAll);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns),
              QStringList{QStringLiteral("05.10.2024|%1|ООО Поставщик(Договор 7)|%2|Чайник|4.000|1000.00|IDDOC|%3")
                              .arg(paid).arg(this->KindName("ПОСТУПЛЕНИЕ_ТОВАРОВ")).arg(receipt)});
    if (ledger) {
        EXPECT_EQ(-this->Hledger({QStringLiteral("НПВ")}, QStringLiteral("НУ"), -1), SumColumn(*form->ReportTable));
        EXPECT_EQ(this->Hledger({QStringLiteral("Н41")}, QStringLiteral("НУ"), 1), SumColumn(*form->ReportTable));
    }
    ExpectSheetHas(BuiltSheet(form, 7), {QStringLiteral("Чайник"), QStringLiteral("1000")});
    delete form;

    // The sale: "НПВ" of the buyer debited, the goods named by the revenue's second analytic; the
    // cost written off "Н41" is no disposal on "НПВ" nor on the account of a condition.
    form = this->template Run<TR7001RepForm>(202, &TestFixture::TickAll);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns),
              QStringList{QStringLiteral("21.10.2024|%1|РТ-11 от 21.10.2024|%2|Чайник|3.000|1500.00|IDDOC|%3")
                              .arg(paid).arg(this->KindName("ВЫБЫТИЕ_ТОВАРОВ")).arg(sale)});
    if (ledger) {
        EXPECT_EQ(this->Hledger({QStringLiteral("НПВ")}, QStringLiteral("НУ"), 1), SumColumn(*form->ReportTable));
        EXPECT_EQ(-this->Hledger({QStringLiteral("Н90.01")}, QStringLiteral("НУ"), -1), SumColumn(*form->ReportTable));
    }
    ExpectSheetHas(BuiltSheet(form, 7), {QStringLiteral("РТ-11"), QStringLiteral("1500")});
}

TYPED_TEST(TaxRegistersOfDocuments, IntermediateCalculationsOfPostedDocuments)
{
    const TTaxWorld& w = this->World();
    const QHash<QString, int> docs = this->PostMonth();
    for (auto it = docs.begin(); it != docs.end(); ++it)
        ASSERT_NE(it.value(), 0) << it.key().toStdString();
    const bool ledger = tJournalBalances::Installed(QStringLiteral("hledger"));
    const QString emp = QString::number(w["emp"]);

    // The premium paid under the contract of kind 4 (15.03.2025 to 14.03.2026: 13 months).
    TR7002RepForm* form = this->template Run<TR7002RepForm>(302);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_IDSOTR_"), QStringLiteral("_DOPDATE_"), QStringLiteral("_COL_"),
                                         QStringLiteral("_SUM_")}),
              QStringList{QStringLiteral("01.10.2024|") + emp + QStringLiteral("|14.03.2026|13.000|20000.00")});
    if (ledger)
        EXPECT_EQ(this->Hledger({QStringLiteral("Н97.02")}, QStringLiteral("НУ"), 1), SumColumn(*form->ReportTable));
    delete form;

    // The premiums written off on one day to one employee: kind 2 and kind 4, the latter capped.
    form = this->template Run<TR7002RepForm>(303);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_IDSOTR_"), QStringLiteral("_SUM1_"), QStringLiteral("_SUM2_"),
                                         QStringLiteral("_SUM3_"), QStringLiteral("_SUM4_")}),
              QStringList{QStringLiteral("31.10.2024|") + emp + QStringLiteral("|500.00|0.00|12000.00|10000.00")});
    if (ledger)
        EXPECT_EQ(-this->Hledger({QStringLiteral("Н97.02")}, QStringLiteral("НУ"), -1),
                  SumColumn(*form->ReportTable, QStringLiteral("_SUM1_")) + SumColumn(*form->ReportTable, QStringLiteral("_SUM3_")));
    ExpectSheetHas(BuiltSheet(form, 8), {QStringLiteral("12000"), QStringLiteral("10000")});
    delete form;

    // October's wage base is the wage of the workshop (the driver's cost item is of no insurance
    // or wage group); the premiums go into the cost accounts by their groups.
    form = this->template Run<TR7002RepForm>(304);
    ASSERT_NE(form, nullptr);
    QStringList keys = {QStringLiteral("_DATE_"), QStringLiteral("_SUM_")};
    for (int n = 1; n <= 8; ++n)
        keys << QStringLiteral("_SUM%1_").arg(n);
    EXPECT_EQ(Rows(*form->ReportTable, keys), QStringList{QStringLiteral("01.10.2024|30000.00|900.00|500.00|3600.00|0.00|12000.00|0.00|0.00|0.00")});
    if (ledger) {
        EXPECT_EQ(this->Hledger({QStringLiteral("Н20")}, QStringLiteral("НУ"), 1), SumColumn(*form->ReportTable));
        EXPECT_EQ(-this->Hledger({QStringLiteral("Н97.02")}, QStringLiteral("НУ"), -1),
                  SumColumn(*form->ReportTable, QStringLiteral("_SUM2_")) + SumColumn(*form->ReportTable, QStringLiteral("_SUM5_")));
    }
    delete form;

    // Work in progress: the wage of the workshop on "Н20.01" from the tax totals the posting made.
    form = this->template Run<TR7002RepForm>(305);
    ASSERT_NE(form, nullptr);
    keys = QStringList{QStringLiteral("_DATE_"), QStringLiteral("_SUM_")};
    for (int n = 1; n <= 6; ++n)
        keys << QStringLiteral("_SUM%1_").arg(n);
    EXPECT_EQ(Rows(*form->ReportTable, keys), QStringList{QStringLiteral("01.10.2024|0.00|0.00|30000.00|0.00|0.00|0.00|30000.00")});
    if (ledger)
        EXPECT_EQ(this->Hledger({QStringLiteral("Н20.01"), QStringLiteral("Н23.01")}, QStringLiteral("НУ"), 0),
                  SumColumn(*form->ReportTable, QStringLiteral("_SUM2_")));
}

// The assets' documents of the test's legal entity: a warehouse with its person, the operations
// of acceptance and depreciation with their entries (the accounting one from the rows, the tax one
// on "Н01.01"/"Н08.04" and on the row's tax expense account against "Н02.01").
template <typename B>
class TaxAssetsOfDocuments : public TaxRegistersOfDocuments<B>
{
protected:
    QList<std::pair<const char*, cds::Value>> PlaceValues;
    int Accept = 0, Depreciate = 0;

    void SetUp() override
    {
        TaxRegistersOfDocuments<B>::SetUp();
        PlaceValues = this->Place();
        Accept = this->AssetOperation("ПРИНЯТИЕ_К_УЧЕТУ_ОС", {{QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ")},
                                                             {QStringLiteral("ДОК.СУМ."), QStringLiteral("Н01.01"), QStringLiteral("Н08.04")}});
        Depreciate = this->AssetOperation("АМОРТИЗАЦИЯ_ОС", {{QStringLiteral("ДОК.СУМ."), QStringLiteral("ЗНуСчТЧ"), QStringLiteral("Н02.01")}});
    }

    // An asset of the kind ("ОС", "НМА") depreciated linearly.
    int Asset(const QString& name, const QString& kind)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE_"), name.left(3) + QString::number(this->EntityId)},
            {QStringLiteral("DESCR_"), name}, {QStringLiteral("TYPENFA_"), kind}, {QStringLiteral("NAMSPOSOB_"), QStringLiteral("1")},
            {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    }

    // A document of the asset: its line's amount (the acceptance's cost, the month's depreciation)
    // and the asset's tax state after it: book value 36000 accepted on 15.10.2024 for 24 months,
    // the accumulated depreciation, the special coefficient, the expense account with its cost
    // item and the exclusion from depreciation.
    int Post(const char* kind, const QDate& date, const QString& number, int asset, double sum, double amortised, const char* coefficient,
             const char* expense, bool excluded)
    {
        const bool accept = QByteArray(kind) == "ПРИНЯТИЕ_К_УЧЕТУ_ОС";
        QList<std::pair<const char*, cds::Value>> state = {
            {"_IDNOM_", cds::Value(asset)}, {"_ECOL_", cds::Value(1.0)}, {"_CONDITION_", cds::Value(QStringLiteral("1"))},
            {"_DOCDATE0_", cds::Value(QDate(2024, 10, 15))}, {"_DOCCODE0_", cds::Value(QStringLiteral("ОС-11"))},
            {"_DOCDATE1_", cds::Value(QDate(2024, 10, 15))}, {"_SUMBS_", cds::Value(36000.0)}, {"_SUMNUBS_", cds::Value(36000.0)},
            {"_SUMNUAM_", cds::Value(amortised)}, {"_NSPECKF_", cds::Value(QString::fromUtf8(coefficient))},
            {"_NAMSPOSOB_", cds::Value(QStringLiteral("1"))}, {"_SROKPI_", cds::Value(24)}, {"_NSROKPI_", cds::Value(24)},
            {"_IDACCNZT_", cds::Value(AccountIdByCode(QString::fromUtf8(expense)))}, {"_IDANL1NZT_", cds::Value(this->World()["cs_mat"])},
            {"_ISNONAMOR_", cds::Value(excluded ? QStringLiteral("1") : QStringLiteral("0"))}};
        const QString bu = QStringLiteral("БУ");
        const TDocLine line{sum, 1, QStringLiteral("Объект"), {QStringLiteral(" 01.01"), {}}, {accept ? QStringLiteral(" 08.04") : QStringLiteral(" 02.01"), {}}, bu, bu};
        // The acceptance names the place in its header, the depreciation in its rows.
        state += PlaceValues;
        return this->Posted(kind, date, number, {line}, accept ? PlaceValues : QList<std::pair<const char*, cds::Value>>{}, accept ? Accept : Depreciate,
                            {state});
    }

    // The information register of the asset over October 2024 to February 2025, run.
    TR7003RepForm* Information(int command, int asset)
    {
        TR7003RepForm* form = this->template Open<TR7003RepForm>(command, this->Begin, QStringLiteral("28.02.2025"));
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameURL->TakeFoundElement(this->EntityId);
        form->ctRefChoiceFrameOSNMA->TakeFoundElement(asset);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(TaxAssetsOfDocuments, Storages);


TYPED_TEST(TaxAssetsOfDocuments, FixedAssetAcceptedDepreciatedMovedToAnotherAccountAndExcluded)
{
    const int press = this->Asset(QStringLiteral("Пресс"), QStringLiteral("ОС"));
    QHash<QString, int> docs;
    docs["accept"] = this->Post("ПРИНЯТИЕ_К_УЧЕТУ_ОС", QDate(2024, 10, 15), QStringLiteral("ОС-11"), press, 36000, 0, "1", "Н20.01", false);
    docs["nov"] = this->Post("АМОРТИЗАЦИЯ_ОС", QDate(2024, 11, 30), QStringLiteral("А-11"), press, 1000, 1000, "1", "Н20.01", false);
    docs["dec"] = this->Post("АМОРТИЗАЦИЯ_ОС", QDate(2024, 12, 31), QStringLiteral("А-12"), press, 1000, 2000, "1", "Н26.02", false);
    docs["off"] = this->Post("АМОРТИЗАЦИЯ_ОС", QDate(2025, 1, 31), QStringLiteral("А-13"), press, 0, 2000, "1", "Н26.02", true);
    docs["on"] = this->Post("АМОРТИЗАЦИЯ_ОС", QDate(2025, 2, 28), QStringLiteral("А-14"), press, 0, 2000, "1", "Н26.02", false);
    for (auto it = docs.begin(); it != docs.end(); ++it)
        ASSERT_NE(it.value(), 0) << it.key().toStdString();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    auto id = [&docs](const char* name) { return QString::number(docs.value(QString::fromUtf8(name))); };

    TR7003RepForm* form = this->Information(401, press);
    ASSERT_NE(form, nullptr);
    // Accepted after the period's start: no depreciation before it. The new expense account marks
    // the column of its list (Н20.01 the first, Н26.02 the second); each month of depreciation its
    // ordinal month of use and the accumulated amount; the exclusion opened and closed.
    EXPECT_EQ(Rows(*form->ReportTable, kAssetInfoColumns),
              (QStringList{
                  QStringLiteral("1|15.10.2024||||0.00|0.00|0.00|0.00|0.00|0.000|0"),
                  QStringLiteral("2|15.10.2024|||Н20.01, \"Сырье\", \"\", \"\"|0.00|1.00|0.00|0.00|0.00|0.000|") + id("accept"),
                  QStringLiteral("2|31.12.2024|||Н26.02, \"Сырье\", \"\", \"\"|0.00|0.00|1.00|0.00|0.00|0.000|") + id("dec"),
                  QStringLiteral("3|15.10.2024||Документ №ОС-11||1.00|0.00|0.00|0.00|0.00|0.000|") + id("accept"),
                  QStringLiteral("4|15.10.2024||Документ №ОС-11||36000.00|36000.00|0.00|0.00|0.00|0.000|") + id("accept"),
                  QStringLiteral("5|31.01.2025|28.02.2025|Документ №А-13|Документ №А-14|0.00|0.00|0.00|0.00|0.00|0.000|") + id("on"),
                  QStringLiteral("6|||||0.00|0.00|0.00|0.00|0.00|0.000|0"),
                  QStringLiteral("7|30.11.2024||||1000.00|1000.00|0.00|0.00|1000.00|1.000|") + id("nov"),
                  QStringLiteral("7|31.12.2024||||1000.00|0.00|1000.00|0.00|2000.00|2.000|") + id("dec"),
              }));
    // The months of depreciation are the tax entries their documents made.
    qint64 months = 0;
    for (form->ReportTable->First(); !form->ReportTable->ctClientDataSet1->Eof(); form->ReportTable->Next())
        if (form->ReportTable->GetFieldValue(QStringLiteral("_ROWTYPE_")).toInt() == 7)
            months += qRound64(form->ReportTable->GetFieldValue(QStringLiteral("_SUM_")).toDouble() * 100);
    EXPECT_EQ(months, 200000);
    if (tJournalBalances::Installed(QStringLiteral("hledger")))
        EXPECT_EQ(-this->Hledger({QStringLiteral("Н02")}, QStringLiteral("НУ"), -1, QDate(2024, 10, 1), QDate(2025, 3, 1)), months);
    ExpectSheetHas(BuiltSheet(form, 8), {QStringLiteral("2000")});
}

TYPED_TEST(TaxAssetsOfDocuments, IntangibleAcceptedAndAmortisedWithANewCoefficient)
{
    const int licence = this->Asset(QStringLiteral("Лицензия"), QStringLiteral("НМА"));
    QHash<QString, int> docs;
    docs["accept"] = this->Post("ПРИНЯТИЕ_К_УЧЕТУ_ОС", QDate(2024, 10, 15), QStringLiteral("НА-11"), licence, 36000, 0, "1", "Н26.02", false);
    docs["nov"] = this->Post("АМОРТИЗАЦИЯ_ОС", QDate(2024, 11, 30), QStringLiteral("НА-12"), licence, 1000, 1000, "1", "Н26.02", false);
    docs["dec"] = this->Post("АМОРТИЗАЦИЯ_ОС", QDate(2024, 12, 31), QStringLiteral("НА-13"), licence, 1000, 2000, "1.5", "Н26.02", false);
    for (auto it = docs.begin(); it != docs.end(); ++it)
        ASSERT_NE(it.value(), 0) << it.key().toStdString();
    auto id = [&docs](const char* name) { return QString::number(docs.value(QString::fromUtf8(name))); };

    TR7003RepForm* info = this->Information(402, licence);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Rows(*info->ReportTable, kAssetInfoColumns),
              (QStringList{
                  QStringLiteral("1|15.10.2024||||0.00|0.00|0.00|0.00|0.00|0.000|0"),
                  QStringLiteral("2|15.10.2024||Документ №НА-11||1.00|0.00|0.00|0.00|0.00|0.000|") + id("accept"),
                  QStringLiteral("2|31.12.2024||Документ №НА-13||1.50|0.00|0.00|0.00|0.00|0.000|") + id("dec"),
                  QStringLiteral("3|||||0.00|0.00|0.00|0.00|0.00|0.000|0"),
                  QStringLiteral("4|30.11.2024||||1000.00|1000.00|0.00|0.00|0.00|1.000|") + id("nov"),
                  QStringLiteral("4|31.12.2024||||1000.00|2000.00|0.00|0.00|0.00|2.000|") + id("dec"),
              }));
    delete info;

    // The amortisation register of the period: the months to the end of the useful life
    // (15.10.2026) in months of 30.4375 days, 684 and 653 days.
    TR7002RepForm* form = this->template Open<TR7002RepForm>(301, this->Begin, QStringLiteral("28.02.2025"));
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameURL->TakeFoundElement(this->EntityId);
    form->cmdGetReport->trigger();
    const QString card = QString::number(RefIdOf(form->ReportTable->GetFieldValue(QStringLiteral("_FORMVALUE_"))));
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DESCR_"), QStringLiteral("_DATE_"), QStringLiteral("_SUM_"), QStringLiteral("_STRING_"),
                                         QStringLiteral("_SUM1_"), QStringLiteral("_SUM2_"), QStringLiteral("_COL_"), QStringLiteral("_FORMPARAM_")}),
              (QStringList{QStringLiteral("Лицензия|30.11.2024|1000.00|Линейный способ|1.50|36000.00|22.000|IDREG=РЕГИСТР.ОС"),
                           QStringLiteral("Лицензия|31.12.2024|1000.00|Линейный способ|1.50|36000.00|21.000|IDREG=РЕГИСТР.ОС")}));
    if (tJournalBalances::Installed(QStringLiteral("hledger")))
        EXPECT_EQ(-this->Hledger({QStringLiteral("Н02")}, QStringLiteral("НУ"), -1, QDate(2024, 10, 1), QDate(2025, 3, 1)), SumColumn(*form->ReportTable));
    ExpectSheetHas(BuiltSheet(form, 8), {QStringLiteral("Лицензия"), QStringLiteral("1000")});
    // An empty start is the zero date, before every change; an empty end selects nothing.
    const QStringList period = Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_SUM_")});
    form->ctDBEditBDate->setText(QString());
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_SUM_")}), period);
    form->ctDBEditEDate->setText(QString());
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
}

}  // namespace
