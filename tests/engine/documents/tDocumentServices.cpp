// The services around a document: the print values of every print form key, the VAT rate of a
// contract, the correspondent account of an invoice, the printing and register stand-ins, and the
// journal of documents as a list and in choice mode.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uJournalDoc.h"
#include "core/util/uDates.h"
#include "engine/documents/uPrintDocument.h"
#include "engine/registers/uNUchet.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "engine/registers/uRegister.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace tDocumentServices {

using namespace tDocumentFixture;

QStringList Declared(TDocument& doc)
{
    // Moves the cursor of PrintValues to its end and returns the KIND values in the order of the
    // set. The callers sort them or compare the count where that order is not what they check.
    QStringList names;
    for (doc.PrintValues->First(); !doc.PrintValues->Eof(); doc.PrintValues->Next())
        names << doc.PrintValues->FieldByName(QStringLiteral("KIND"))->AsString();
    return names;
}

TEST(DocumentPrintValues, EveryKeyDeclaresItsListAfterTheExecutor)
{
    // Count leaves out the executor, which stands first in every list, so a list has Count + 1
    // names: НАКЛАДНАЯ has 3 and yields 4. First and Last are the names at place 1 and at the end,
    // the same name when Count is 1. An unknown key has Count 0 and yields the executor alone.
    struct TCase { const char* Key; int Count; const char* First; const char* Last; };
    const TCase cases[] = {
        {"ПРИХОДНЫЙ_ОРДЕР_МПЗ", 4, "СуммаДокумента", "КОСГУ"},
        {"НАКЛАДНАЯ", 3, "СуммаДокумента", "Код"},
        {"АКТ_СПИСАНИЯ", 9, "Номер_пп", "КСБУСчетКредита"},
        {"АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ", 9, "Номер_пп", "КСБУСчетКредита"},
        {"ТРЕБОВАНИЕ_НАКЛАДНАЯ", 5, "СуммаДокумента", "На_МОЛ_Должность"},
        {"ВЕДОМОСТЬ_ВЫДАЧИ", 4, "СчетДебета", "Колонка"},
        {"СФ_ВЫДАННЫЙ", 21, "Грузоотправитель", "ДатаИзменения"},
        {"СФ_ПОЛУЧЕННЫЙ", 14, "Грузополучатель", "ДатаИзменения"},
        {"СФ_КОРРЕКТИРОВАЧНЫЙ", 38, "Продавец", "ИП9В"},
        {"ТОРГ_12", 22, "СуммаДокумента", "Грузополучатель_ОКПО"},
        {"ТТН", 17, "СуммаДокумента", "Грузополучатель_ОКПО"},
        {"АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ", 7, "Номер_пп", "ДоговорРодительДата"},
        {"ФК_УТОЧНЕНИЕ_ВИДА", 11, "ИННЮрлица", "Сумма"},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", 30, "ДатаДокумента", "Аванс"},
        {"ЗАЯВКА_КРС", 30, "ДатаДокумента", "Аванс"},
        {"ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ", 15, "ВидПлатежа", "БИКБанкаПолучателя"},
        {"АКЦЕПТ", 10, "БанкПлательщик", "БИКБанкаПолучателя"},
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", 9, "СуммаДокумента", "КОСГУКТ"},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", 9, "СуммаДокумента", "КОСГУКТ"},
        {"ПКО_ШКОЛЫ", 9, "СуммаДокумента", "КОСГУКТ"},
        {"РКО_ШКОЛЫ", 9, "СуммаДокумента", "КОСГУКТ"},
        {"ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ", 12, "СуммаДокумента", "АдминистраторНаименование"},
        {"ЗАЯВКА_В_ОФК", 13, "КБК", "ИсточникСредств"},
        {"ОБЪЯВЛЕНИЕ_В_БАНК", 9, "СуммаДокумента", "Сумма4"},
        {"КАССОВАЯ_КНИГА", 40, "СумНачБюджет", "КодВалюты"},
        {"ДОВЕРЕННОСТЬ", 2, "Плательщик", "Банк"},
        {"АВАНСОВЫЙ_ОТЧЕТ_70Н", 48, "АдминистраторКод", "ДатаОрдера"},
        {"АВАНСОВЫЙ_ОТЧЕТ_123Н", 48, "АдминистраторКод", "ДатаОрдера"},
        {"СЧЕТ_ВЫДАННЫЙ", 11, "Всего", "БанкПлательщика"},
        {"АКТ_ОБ_ОКАЗАНИИ_УСЛУГ", 6, "Итого", "ВсегоНДС"},
        {"АКТ_ПРИЕМА", 4, "Счет", "Норма"},
        {"АКТ_ПРИЕМА_ГРУППОВОЙ", 4, "Счет", "Норма"},
        {"АКТ_ПЕРЕДАЧИ", 12, "Счет", "Дата_списания"},
        {"АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ", 12, "Счет", "Дата_списания"},
        {"АКТ_СПИСАНИЯ_ОС", 5, "Номер_пп", "Причина"},
        {"РАСШИФРОВКА_К_ДОГОВОРУ", 3, "КБК", "ВидСредств"},
        {"РАСШИФРОВКА_К_ЗАЯВКЕ", 3, "КБК", "ВидСредств"},
        {"РАСШИФРОВКА_К_ДОГОВОРУ_ТАРЕН", 58, "КБК", "СУММА125"},
        {"РАСШИФРОВКА_К_ДОГОВОРУ_ПО_КВАРТАЛАМ", 22, "КБК", "СУММА45"},
        {"СВЕДЕНИЯ_О_БО", 11, "КППКонтрагента", "ДатаКонца"},
        {"ИЗМЕНЕНИЕ_БО", 18, "КППКонтрагента", "ДатаОсн"},
        {"ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ", 7, "ИТОГ01", "ДатаПереоценки"},
        {"ГОСКОНТРАКТ_РЕГИСТРАЦИЯ", 30, "Способ_Размещения", "Код_ОКП"},
        {"ГОСКОНТРАКТ_ИСПОЛНЕНИЕ", 1, "Основание", "Основание"},
        {"НАЧИСЛЕНИЕ_РП", 14, "СуммаКвитанции", "Счет"},
        {"РП_КОМПЕНСАЦИЯ", 7, "ПроцентКомпенсации", "Дата"},
        {"РП_КВИТАНЦИИ", 15, "Недоимка", "КССчет"},
        {"СМЕТНЫЕ_НАЗНАЧЕНИЯ", 5, "КБК", "Итог"},
        {"ФК_ЗАЯВКА_НА_ВОЗВРАТ", 14, "СуммаДокумента", "ИсточникСредств"},
        {"СВЕРКА_РЕГИСТРОВ_И_БИ", 3, "КБК", "Наименование"},
        {"ЖУРНАЛ_ПРОВОДОК", 3, "КСБУДебета", "Содержание"},
        {"НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО", 5, "СчетНП", "ИтогоСумма"},
        {"СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ", 9, "Тип", "ИтогоСумма"},
        {"ФОРМА_173", 5, "Счет", "ИтогоСальдоКонец"},
        {"МЕНЮ_ТРЕБОВАНИЕ", 10, "Стоимость_плановая", "Сумма_Факт"},
        {"НЕИЗВЕСТНЫЙ_КЛЮЧ", 0, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        const QStringList names = DocumentPrintValueNames(QString::fromUtf8(c.Key));
        // Has to stop on a wrong size, since at(1) below relies on the list being that long.
        ASSERT_EQ(names.size(), c.Count + 1);
        EXPECT_EQ(names.first(), QStringLiteral("ДокИсполнитель"));
        // The set drops repeated names, so equal sizes mean that there were none. It tells upper
        // from lower case, as the lists do.
        EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << "no name twice";
        if (c.Count > 0) {
            EXPECT_EQ(names.at(1), QString::fromUtf8(c.First));
            EXPECT_EQ(names.last(), QString::fromUtf8(c.Last));
        }
    }
    // Keys that share a list declare the same names; names are compared exactly.
    const QStringList cash = DocumentPrintValueNames(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
    for (const char* key : {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПКО_ШКОЛЫ", "РКО_ШКОЛЫ"})
        EXPECT_EQ(DocumentPrintValueNames(QString::fromUtf8(key)), cash) << key;
    // АКЦЕПТ spells the name with a capital Л and ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ with a small one. A name
    // looked up in the spelling of the other form is not found, so neither spelling can be changed
    // on its own.
    EXPECT_TRUE(DocumentPrintValueNames(QStringLiteral("АКЦЕПТ")).contains(QStringLiteral("ИННЮрЛица")));
    EXPECT_TRUE(DocumentPrintValueNames(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")).contains(QStringLiteral("ИННЮрлица")));
    EXPECT_FALSE(DocumentPrintValueNames(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")).contains(QStringLiteral("ИННЮрЛица")));
    const QStringList tariff = DocumentPrintValueNames(QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ_ТАРЕН"));
    // Place 0 is the executor, so mid(11, 5) starts at the eleventh value of the form. The last
    // digit runs from 2 to 5 before the number ahead of it grows. With 01 to 12 ahead and four
    // digits each, that makes 48 names at places 11 to 58, which agrees with the Count of 58 and
    // the last name СУММА125.
    EXPECT_EQ(tariff.mid(11, 5), (QStringList{QStringLiteral("СУММА012"), QStringLiteral("СУММА013"), QStringLiteral("СУММА014"),
                                              QStringLiteral("СУММА015"), QStringLiteral("СУММА022")}));
    const QStringList quarters = DocumentPrintValueNames(QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ_ПО_КВАРТАЛАМ"));
    // Here the first digit runs fastest, from 1 to 4, and the second grows after it, the reverse
    // of the list above. Second digits 2 to 5 make 16 names at places 7 to 22, which agrees with
    // the Count of 22 and the last name СУММА45.
    EXPECT_EQ(quarters.mid(7, 5), (QStringList{QStringLiteral("СУММА12"), QStringLiteral("СУММА22"), QStringLiteral("СУММА32"),
                                               QStringLiteral("СУММА42"), QStringLiteral("СУММА13")}));
}

template <typename T>
void PrintValuesOnADocument(T& t)
{
    // The suite object is not needed: documents find their configuration through the globals that
    // SharedDb set when the suite started.
    Q_UNUSED(t);
    auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 9, 1), QStringLiteral("1"), 0);
    doc->DefinePrintValues(QStringLiteral("ДОВЕРЕННОСТЬ"));
    QStringList declared = Declared(*doc);
    // Sorted because the order inside the document's set is not under test here, only which names
    // are there.
    declared.sort();
    EXPECT_EQ(declared, (QStringList{QStringLiteral("Банк"), QStringLiteral("ДокИсполнитель"), QStringLiteral("Плательщик")}));
    // A second declaration leaves the first list in place.
    doc->DefinePrintValues(QStringLiteral("ТОРГ_12"));
    // ТОРГ_12 alone would give 23 names, so a size of 3 shows that the second call neither
    // replaced the list nor added to it.
    EXPECT_EQ(Declared(*doc).size(), 3);
    auto other = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 9, 1), QStringLiteral("2"), 0);
    // An unknown form key is no error and still declares the executor.
    other->DefinePrintValues(QStringLiteral("НЕТ_ТАКОЙ_ФОРМЫ"));
    EXPECT_EQ(Declared(*other), QStringList{QStringLiteral("ДокИсполнитель")});
}

using FbServices = TDocumentsSuite<false>;
using DbfServices = TDocumentsSuite<true>;

TEST_F(FbServices, PrintValuesAreDeclaredOnceOnADocument) { PrintValuesOnADocument(*this); }
TEST_F(DbfServices, PrintValuesAreDeclaredOnceOnADocument) { PrintValuesOnADocument(*this); }

template <typename T>
void ContractVat(T& t)
{
    Q_UNUSED(t);
    // Each instance of the template has its own counter, so the first run in either suite uses
    // contract 4001. The other contracts are offsets from it: 5001 has a receipt without VAT and
    // 6001 has no documents.
    static int contract = 4000;
    ++contract;
    // Writes one document with the sum, VAT and contract in its journal record and returns its id.
    // The flag tells whether the sum already contains the VAT. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    auto add = [](const char* kind, const QDate& date, double sum, double vat, bool vatIncluded, int forContract) {
        auto doc = NewDocument(QString::fromUtf8(kind), date, QStringLiteral("Д-") + QString::number(date.day()), 0);
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(sum));
        SetValue(doc->JournalRecord, "_DOCNDS_", cds::Value(vat));
        SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(vatIncluded ? QStringLiteral("1") : QStringLiteral("0")));
        SetValue(doc->JournalRecord, "_IDDOG_", cds::Value(forContract));
        EXPECT_TRUE(doc->ApplyDocument(false));
        return doc->ConnectId;
    };
    // The sum includes its VAT, so the base is 1180 - 180 = 1000 and the rate 180 / 1000, or 18
    // percent. The next receipt has its VAT on top: 90 / 500, again 18. Taken together it is 270 /
    // 1500, also 18.
    add("ПОСТУПЛЕНИЕ_ТОВАРОВ", QDate(2024, 10, 1), 1180, 180, true, contract);
    // The id is kept because the rate comes with the id of the last document, and this receipt is
    // both dated and written after the first.
    const int later = add("ПОСТУПЛЕНИЕ_МПЗ", QDate(2024, 10, 5), 500, 90, false, contract);
    // The only disposal of the contract; with the VAT on top of the sum, 60 / 300 gives 20
    // percent.
    add("ВЫБЫТИЕ_ТОВАРОВ", QDate(2024, 10, 7), 300, 60, false, contract);
    // Belongs to the contract but is neither a receipt nor a disposal. Counted with the receipts
    // it would make the rate 369 / 2499, about 14.8.
    add("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", QDate(2024, 10, 8), 999, 99, false, contract);
    // A receipt without VAT has a rate of 0, just like a contract without documents; the id of the
    // last document is what tells the two apart.
    add("ПОСТУПЛЕНИЕ_ОС", QDate(2024, 10, 9), 100, 0, false, contract + 1000);
    auto doc = NewDocument(QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"), QDate(2024, 10, 10), QStringLiteral("1"), 0);
    // A negative Last is a mark and not an id: -1 asks for a rate of 20 and some document, -2 for
    // a rate of 0 and some document. Rate and Last are compared as written only when Last is 0 or
    // a real id.
    struct TCase { bool Receipt; int Contract; double Rate; int Last; };
    const TCase cases[] = {
        {true, contract, 18.00, later},
        {false, contract, 25.00, -1},          // the disposal alone: 60 / (300 - 0) ... on top: 20.00
        {true, contract + 1000, 0, -2},         // a receipt without VAT
        {true, contract + 2000, 0, 0},          // no documents
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Contract);
        // Starts at a value that no case expects, so in the exact comparison a call that leaves it
        // alone fails even where 0 is right.
        int last = -99;
        const double rate = doc->ContractVatRate(c.Receipt, c.Contract, last);
        if (c.Last == -1) {
            EXPECT_DOUBLE_EQ(rate, 20.00);
            EXPECT_NE(last, 0);
        } else if (c.Last == -2) {
            EXPECT_DOUBLE_EQ(rate, 0);
            EXPECT_NE(last, 0);
        } else {
            EXPECT_DOUBLE_EQ(rate, c.Rate);
            EXPECT_EQ(last, c.Last);
        }
    }
    // Asked together (more contracts than one condition takes, the known ones last and repeated),
    // the contracts answer as each alone.
    QList<int> many;
    // With contract 4001 these are the ids 9002 to 11501, none of them given to a document here.
    for (int i = 1; i <= 2500; ++i)
        many << contract + 5000 + i;
    many << contract << contract + 1000 << contract + 2000 << contract;
    const auto together = doc->ContractVatRates(true, many);
    // The 2500 contracts without documents and the four entries after them make 2504, and the
    // repeated one counts once. The size matters for the checks below: value() answers a default
    // for a missing key, so it is the count that shows that contracts without documents are in the
    // result too.
    EXPECT_EQ(together.size(), 2503);
    EXPECT_DOUBLE_EQ(together.value(contract).Rate, 18.00);
    EXPECT_EQ(together.value(contract).LastDocumentId, later);
    EXPECT_DOUBLE_EQ(together.value(contract + 1000).Rate, 0);
    EXPECT_NE(together.value(contract + 1000).LastDocumentId, 0);
    EXPECT_EQ(together.value(contract + 2000).LastDocumentId, 0);
    EXPECT_EQ(together.value(contract + 5001).LastDocumentId, 0);
    const auto disposals = doc->ContractVatRates(false, {contract});
    EXPECT_DOUBLE_EQ(disposals.value(contract).Rate, 20.00);
}

TEST_F(FbServices, ContractVatRateOverReceiptsOrDisposals) { ContractVat(*this); }
TEST_F(DbfServices, ContractVatRateOverReceiptsOrDisposals) { ContractVat(*this); }

template <typename T>
void InvoiceAccount(T& t)
{
    TAppConsole& console = t.Host();
    // The code is looked up with its leading space, as the other account codes here are written.
    const int a9103 = AccountIdByCode(QStringLiteral(" 91.03"));
    // 0 means that the chart has no such account; the invoice is then expected to take the
    // console's Account9102Id.
    const int expected9101 = a9103 != 0 ? a9103 : console.Account9102Id;
    struct TCase
    {
        const char* Source;
        int RowAccount;       // the source row's IDACCBS_
        int Account;          // IDACCKS_ expected on the invoice
        const char* Analytic; // the source column expected in IDANL1KS_
    };
    // The receipts have no account in their row and expect a fixed one of the console, with
    // ПОСТУПЛЕНИЕ_ОС differing from the other two. A disposal goes by the account of its row:
    // Account9003Id is right both for Account900101Id and for a row without an account, but the
    // analytic then comes from different columns.
    const TCase cases[] = {
        {"ПОСТУПЛЕНИЕ_ТОВАРОВ", 0, console.Account1903Id, "H_IDANL1KS_"},
        {"ПОСТУПЛЕНИЕ_МПЗ", 0, console.Account1903Id, "H_IDANL1KS_"},
        {"ПОСТУПЛЕНИЕ_ОС", 0, console.Account1901Id, "H_IDANL1KS_"},
        {"ВЫБЫТИЕ_ТОВАРОВ", console.Account9101Id, expected9101, "R_IDANL1BS_"},
        {"ВЫБЫТИЕ_ТОВАРОВ", console.Account900101Id, console.Account9003Id, "R_IDANL1BS_"},
        {"ВЫБЫТИЕ_ТОВАРОВ", 0, console.Account9003Id, "R_IDANL1DS_"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        // Both disposals that read R_IDANL1BS_ take their row account from the console, so 0 here
        // means that the account is missing. The last case has 0 on purpose and is told apart by
        // its IDANL1DS_ column.
        if (QString::fromLatin1(c.Analytic) == QLatin1String("R_IDANL1BS_") && c.RowAccount == 0)
            continue;   // the chart has no such account
        auto source = NewDocument(QString::fromUtf8(c.Source), QDate(2024, 11, 1), QStringLiteral("И-1"), 0);
        // 71, 72 and 73 mark the three possible source columns, so the number found on the invoice
        // tells which one it was copied from.
        if (source->Header->Columns.FindByName(QStringLiteral("IDANL1KS_")))
            SetValue(source->Header, "_IDANL1KS_", cds::Value(71));
        // The added row is current from here on, which the SetValue calls below rely on.
        AddRow(*source, 1, 10, 1, 0);
        // Source kinds differ in their columns, so a value is set only where its column exists.
        if (source->Rows->Columns.FindByName(QStringLiteral("IDACCBS_")))
            SetValue(source->Rows, "_IDACCBS_", cds::Value(c.RowAccount));
        for (const char* column : {"IDANL1BS_", "IDANL1DS_"})
            if (source->Rows->Columns.FindByName(QString::fromLatin1(column)))
                SetValue(source->Rows, (QLatin1Char('_') + QString::fromLatin1(column)).toLatin1().constData(),
                         cds::Value(QString::fromLatin1(column) == QLatin1String("IDANL1BS_") ? 72 : 73));
        auto invoice = NewDocument(QStringLiteral("СФ_ВЫДАННЫЙ"), QDate(2024, 11, 1), QStringLiteral("СФ-1"), 0);
        // Neither document has been written, so the account and the analytic have to come from the
        // source's sets in memory.
        SetInvoiceCorrAccount(invoice.get(), source.get(), false);
        EXPECT_EQ(RefIdOf(invoice->HeaderValue(QStringLiteral("_IDACCKS_"))), c.Account);
        const QString from = QString::fromLatin1(c.Analytic);
        const int expected = from == QLatin1String("H_IDANL1KS_") ? 71 : from == QLatin1String("R_IDANL1BS_") ? 72 : 73;
        // mid(2) cuts the prefix: H_IDANL1KS_ is the column IDANL1KS_ of the header, R_IDANL1BS_
        // is IDANL1BS_ of the rows. A source without the column was given no mark, and the
        // invoice's analytic is then expected to stay 0.
        const bool sourceHas = from.startsWith(QLatin1Char('H'))
                                   ? source->Header->Columns.FindByName(from.mid(2)) != nullptr
                                   : source->Rows->Columns.FindByName(from.mid(2)) != nullptr;
        EXPECT_EQ(RefIdOf(invoice->HeaderValue(QStringLiteral("_IDANL1KS_"))), sourceHas ? expected : 0);
    }
    // Other kinds change nothing.
    auto other = NewDocument(QStringLiteral("АКЦЕПТ"), QDate(2024, 11, 1), QStringLiteral("А-1"), 0);
    auto invoice = NewDocument(QStringLiteral("СФ_ВЫДАННЫЙ"), QDate(2024, 11, 1), QStringLiteral("СФ-2"), 0);
    SetInvoiceCorrAccount(invoice.get(), other.get(), false);
    EXPECT_EQ(RefIdOf(invoice->HeaderValue(QStringLiteral("_IDACCKS_"))), 0);
}

TEST_F(FbServices, InvoiceCorrespondentAccountBySourceKind) { InvoiceAccount(*this); }
TEST_F(DbfServices, InvoiceCorrespondentAccountBySourceKind) { InvoiceAccount(*this); }

template <typename T>
void StandIns(T& t)
{
    // Tax accounting: the legal entity's option; no mapping rule yet.
    const int usn = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                    {{QStringLiteral("CODE_"), QStringLiteral("U")}, {QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}});
    const int general = t.Host().AddLegalEntity(QStringLiteral("О"), QString());
    // The answer follows ISRNOUSN_ of the legal entity, which is 1 on the first and not given on
    // the second. An id for which no record is made, 987654, answers false and is no error.
    EXPECT_TRUE(TNUchet::IsSimplifiedRegime(usn));
    EXPECT_FALSE(TNUchet::IsSimplifiedRegime(general));
    EXPECT_FALSE(TNUchet::IsSimplifiedRegime(987654));
    TNUchet tax;
    EXPECT_EQ(tax.GetNprAccount(QStringLiteral(" 20.01"), 1, 2, 3), 0);
    // Starts non-empty, so the check below shows that GetVidUch clears its argument and does not
    // merely leave it alone.
    QString kind = QStringLiteral("x");
    tax.GetVidUch({1, 0, 0, 0, 0, 0}, kind);
    EXPECT_TRUE(kind.isEmpty());
    tax.MapToTaxAccount({1, 0, 0, 0, 0, 0}, general, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(tax.Account->AccountId, 0);
}

TEST_F(FbServices, TaxAccountingStandIn) { StandIns(*this); }
TEST_F(DbfServices, TaxAccountingStandIn) { StandIns(*this); }

// A new account written through a plain data set of the chart, while the console reads the chart
// from its copy in the user's folder: it comes back with its id, is in the chart's table of the
// database and in the console's chart.
template <typename T>
void ChartAccountOfAPlainSet(T& t)
{
    // The test is about writing past the copy, so it has no meaning when the copy is not in use.
    ASSERT_TRUE(t.Host().ChartSnapshotOn());
    static int serial = 0;
    // The serial gives each run a code of its own: the first adds 00.91 with its leading space,
    // the next 00.92. A repeated code would make the lookup by code ambiguous.
    const QString code = QStringLiteral(" 00.9%1").arg(++serial);
    const int id = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {{QStringLiteral("CODE_"), code},
                                                                           {QStringLiteral("DESCR_"), QStringLiteral("Новый счет")},
                                                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    ASSERT_GT(id, 0);
    EXPECT_EQ(AccountIdByCode(code), id);
    // The set settles where it reads from when it is constructed, so the snapshot is off for that
    // one line only. Its ChartSnapshot stays false after the switch is back on, and the Open below
    // reads the database.
    t.Host().SetChartSnapshotOn(false);
    TDnDataSet live(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    t.Host().SetChartSnapshotOn(true);
    EXPECT_FALSE(live.ChartSnapshot);
    live.AddCondition(QStringLiteral("ID_ = %1").arg(id), true);
    ASSERT_TRUE(live.Open());
    ASSERT_EQ(live.RecordCount(), 1);
    // Trimmed on both sides because the code starts with a space and a stored text may be padded.
    EXPECT_EQ(live.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed(), code.trimmed());
}

TEST_F(FbServices, ANewAccountOfAPlainSetComesBackWithItsId) { ChartAccountOfAPlainSet(*this); }
TEST_F(DbfServices, ANewAccountOfAPlainSetComesBackWithItsId) { ChartAccountOfAPlainSet(*this); }

// A stand-in of the journal's window: chooses the row of `choose` (or nothing when 0) soon after
// it opens, then closes.
struct TChoiceWindow
{
    static void Install(int choose)
    {
        // The id is captured by value, since the factory is kept after Install returns.
        TJournalDoc::SetWindowFactory([choose](TJournalDoc& journal, const QString& caption) -> QObject* {
            auto* window = new QWidget;
            window->setObjectName(journal.WindowName);
            window->setWindowTitle(caption);
            // The window is the timer's context, so the handler is dropped if the window dies
            // first. The handler runs from an event loop, which ShowForm has to be running by then
            // in choice mode. The journal is held by reference and must outlive it.
            QTimer::singleShot(30, window, [window, &journal, choose] {
                if (choose != 0 && journal.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(choose), false,
                                                                      cds::LocateDefault)) {
                    // The located row is made the current item before Chosen announces a choice;
                    // the test reads the id back with GetCurrentItem(true).
                    journal.GetCurrentItem(false);
                    journal.Chosen = true;
                } else {
                    journal.MainDataSet->CurrentId = -1;
                }
                // The window reports nothing else, so its deletion is what ends the choice.
                // deleteLater puts that off until this handler has returned.
                window->deleteLater();
            });
            return window;
        });
    }
};

template <typename T>
void JournalOfDocuments(T& t)
{
    Q_UNUSED(t);
    // Each end of the period appears only if it is set, and a null QDate and DnZeroDate both count
    // as not set. With neither end the suffix is empty, without even the brackets.
    EXPECT_EQ(TJournalDoc::PeriodSuffix(QDate(2009, 1, 1), QDate(2009, 12, 31)), QStringLiteral("<с 01.01.2009 по 31.12.2009>"));
    EXPECT_EQ(TJournalDoc::PeriodSuffix(QDate(), QDate(2009, 12, 31)), QStringLiteral("<по 31.12.2009>"));
    EXPECT_EQ(TJournalDoc::PeriodSuffix(QDate(), QDate()), QString());
    EXPECT_EQ(TJournalDoc::PeriodSuffix(DnZeroDate, DnZeroDate), QString());
    EXPECT_EQ(TJournalDoc::PeriodSuffix(QDate(2009, 1, 1), DnZeroDate), QStringLiteral("<с 01.01.2009>"));
    TJournalDoc general(nullptr, QString());
    ASSERT_TRUE(general.Loaded);
    EXPECT_EQ(general.Caption, QStringLiteral("Общий журнал документов"));
    EXPECT_EQ(general.WindowName, QStringLiteral("JURDOC_0"));
    EXPECT_EQ(general.RightsKey(), QStringLiteral("ЖУРНАЛ.ОБЩИЙ"));
    // A journal key without a row in the book of journals selects the records of journal 0.
    TJournalDoc keyed(nullptr, QStringLiteral("ЖУРНАЛ.НЕТ_ТАКОГО"));
    EXPECT_EQ(keyed.ConnectId, 0);
    // The trailing underscore keeps this window apart from JURDOC_0 of the general journal,
    // although both names carry the number 0.
    EXPECT_EQ(keyed.WindowName, QStringLiteral("JURDOC_0_"));
    EXPECT_EQ(keyed.RightsKey(), QStringLiteral("ЖУРНАЛ.НЕТ_ТАКОГО"));
    // A journal of the book: its id, its window name and its name as the caption.
    TJournalDoc cash(nullptr, QStringLiteral("ЖУРНАЛ.КАССА"));
    EXPECT_GT(cash.ConnectId, 0);
    EXPECT_EQ(cash.WindowName, QStringLiteral("JURDOC_%1_").arg(cash.ConnectId));
    EXPECT_TRUE(cash.Caption.startsWith(QStringLiteral("Кассовые документы")));

    // The list of all documents that other code walks.
    auto doc = NewDocument(QStringLiteral("АКЦЕПТ"), QDate(2024, 12, 2), QStringLiteral("Ж-1"), 0);
    ASSERT_TRUE(doc->ApplyDocument(false));
    // Narrows the general journal to the document just written, so the count is known even though
    // the shared database holds documents of other tests. The choice below locates its row in this
    // same set.
    general.MainDataSet->AddCondition(QStringLiteral("ID_=") + QString::number(doc->ConnectId), true);
    ASSERT_TRUE(general.MainDataSet->Open());
    EXPECT_EQ(general.MainDataSet->RecordCount(), 1);
    // A document created by the journal remembers it and shares its account object.
    TDocument owned(&general, QString(), doc->ConnectId);
    // The document was made with an empty kind and an id, so it has to learn its kind from the
    // stored record. Since it uses the journal's account object, it must not outlive the journal;
    // being declared later, it is destroyed first.
    EXPECT_EQ(owned.JournalDoc.data(), &general);
    EXPECT_EQ(owned.DocAccount, general.Account);

    // Without its window the journal says so.
    TJournalDoc::SetWindowFactory({});
    {
        // The factory is static and was emptied just before, whatever an earlier test left in it.
        // The one OK answers the box that ShowForm shows in place of a window.
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(general.ShowForm(false, -1, QString()));
        EXPECT_EQ(boxes.Asked().size(), 1u);
    }
    // Choice mode waits for the window: a chosen row is the current item; closing chooses nothing.
    TChoiceWindow::Install(doc->ConnectId);
    EXPECT_TRUE(general.ShowForm(true, -1, QString()));
    EXPECT_EQ(general.GetCurrentItem(true), doc->ConnectId);
    TChoiceWindow::Install(0);
    EXPECT_FALSE(general.ShowForm(true, -1, QString()));
    TJournalDoc::SetWindowFactory({});

    // The menu's journal commands reach the journal through the object runner.
    TJournalDoc::Register();
    // Finds the class by the name under which Register has just entered it, so the order of these
    // two calls matters.
    const TObjectKind* kind = FindObjectKind(QStringLiteral("TJournalDoc"));
    ASSERT_NE(kind, nullptr);
    TOpenRequest request;
    request.Key = QStringLiteral("ЖУРНАЛ.КАССА");
    // The created object is owned here through a plain QObject pointer. The qobject_cast below
    // yields null for any other class, and the ASSERT then stops the test before the journal is
    // used.
    std::unique_ptr<QObject> created(kind->Create(request));
    auto* journal = qobject_cast<TJournalDoc*>(created.get());
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->Loaded);
    EXPECT_EQ(journal->JournalKey, QStringLiteral("ЖУРНАЛ.КАССА"));
    EXPECT_TRUE(journal->GridLookups);
}

TEST_F(FbServices, JournalOfDocumentsAsAListAndInChoiceMode) { JournalOfDocuments(*this); }
TEST_F(DbfServices, JournalOfDocumentsAsAListAndInChoiceMode) { JournalOfDocuments(*this); }

}  // namespace tDocumentServices
