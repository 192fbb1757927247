// A month of stock documents through the goods form, on embedded Firebird and on a dBASE folder:
// for goods and for materials, of two items each, a receipt and a disposal are typed into the form
// and written, posted from the journal of documents, printed through their forms and read back
// with xlrd; the entries are the ones written out below by hand, the receipt makes a stock card and
// the disposal takes from it; the bookkeeping totals equal `hledger balance` over the posted
// entries, and the stock accounts' balances by item, amount and quantity, equal hledger's with the
// item as a sub-account and the quantity as a commodity; after unposting the cards and the totals
// are back where they were. The fixed-asset kinds and the bills
// go the same way through the form: written, posted with the entry of their operation, printed
// (through the document's title page where the kind has no form of its own) and unposted.

#include "docforms/goods/uD1301DocForm.h"
#include "docforms/entries/uFormsRegistration.h"

#include "tDocumentFixture.h"
#include "docforms/entries/tFormsFixture.h"
#include "docforms/entries/tFormsPosting.h"
#include "tPostingFixture.h"

#include "docforms/cash/uCashFormKit.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/journals/uJournalsRegistration.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "windows/registers/uRegisterForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cctype>

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

template <bool Dbf>
class GoodsEndToEnd : public TEndToEndSuite<Dbf>
{
public:
    // A tag of its own for each run of a test of the suite.
    QString NextSuffix()
    {
        static int serial = 0;
        return QString::number(++serial);
    }
    // A counterparty, a warehouse and its person, tagged.
    std::tuple<int, int, int> Parties(const QString& tag)
    {
        const int counterparty = this->Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("П-") + tag,
                                               QStringLiteral("Контрагент ") + tag);
        const int warehouse = this->Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("С-") + tag,
                                            QStringLiteral("Склад ") + tag);
        const int person = this->Element(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("М-") + tag,
                                         QStringLiteral("Кладовщик ") + tag, {{QStringLiteral("OWNER_"), warehouse}});
        return {counterparty, warehouse, person};
    }
    // A business operation of the kind moving the register (none when empty), showing the row's
    // debit frame, with one entry template; a side given by an account code ("08.04") is that
    // account, else the side's code.
    int Operation(const QString& kind, const QString& name, const QString& registerName, bool credit,
                  const char* formula, const char* debit, const char* creditSide)
    {
        return AddOperation(this->Host(), kind, name,
                            {{QStringLiteral("REGSCLAD_"), registerName},
                             {QStringLiteral("REGSCCT_"), credit ? QStringLiteral("1") : QStringLiteral("0")}},
                            formula, debit, creditSide);
    }
};

using GoodsEndToEndFb = GoodsEndToEnd<false>;
using GoodsEndToEndDbf = GoodsEndToEnd<true>;

// One category of stock: its receipt and disposal, accounts, register and printed forms with the
// lines they print for the month's documents ("%1" the item's name, "%2" its code).
struct TStockCase
{
    const char* Category;      // the operation's register name
    const char* ReceiptKind;
    const char* DisposalKind;
    const char* ItemBook;
    const char* CardTable;
    const char* Stock;         // stock account
    const char* Supplier;      // the receipt's counter account
    const char* Expense;       // the disposal's counter account
    bool DisposalVat;          // the disposal is sold with VAT included in the price
    const char* ReceiptPrint;  // templates of the printed forms
    const char* DisposalPrint;
    std::initializer_list<const char*> ReceiptLines;
    std::initializer_list<const char*> DisposalLines;
};

const TStockCase kCases[] = {
    {"Товары", "ПОСТУПЛЕНИЕ_ТОВАРОВ", "ВЫБЫТИЕ_ТОВАРОВ", "СПРАВОЧНИК.НОМЕНКЛАТУРА", "РЕГИСТР.НОМЕНКЛАТУРА", "41.01", "60.01",
     "90.02.1", true, "ПРИХОДНЫЙ_ОРДЕР_МПЗ", "ТОРГ_12",
     {"1.00|%1|10.00|120.50||1205.00|1205.00", "|Итого|||||1205.00"},
     {"1.00|%1||%2|0.00|0.00|4.00|150.00|500.00|20.00|100.00|600.00", "|||Итого|0.00|0.00|4.00|X|500.00|X|100.00|600.00",
      "Всего по накладной|0.00|0.00|4.00|X|500.00|X|100.00|600.00", "Всего отпущено на сумму|||Шестьсот рублей 00 копеек"}},
    {"Материалы", "ПОСТУПЛЕНИЕ_МПЗ", "ВЫБЫТИЕ_МПЗ", "СПРАВОЧНИК.МАТЕРИАЛЫ", "РЕГИСТР.МАТЕРИАЛЫ", "10.01", "60.01", "91.02",
     false, "ПРИХОДНЫЙ_ОРДЕР_МПЗ", "ТРЕБОВАНИЕ_НАКЛАДНАЯ",
     {"1.00|%1|10.00|120.50||1205.00|1205.00", "|Итого|||||1205.00"},
     {"1.00|10.01|%1|4.00|150.00|600.00|482.00", "||Итого||||482.00"}},
};

// The printed lines expected, of the item.
QStringList Lines(std::initializer_list<const char*> lines, const QString& name, const QString& code)
{
    QStringList result;
    for (const char* l : lines)
        result << QString::fromUtf8(l).replace(QStringLiteral("%1"), name).replace(QStringLiteral("%2"), code);
    return result;
}

int Acc(const char* code)
{
    return AccountIdByCode(QLatin1Char(' ') + QString::fromUtf8(code));
}

// The item's cards at the warehouse: "quantity:value" of each, sorted.
QStringList Cards(const QString& table, int item)
{
    QStringList cards;
    TDnDataSet set(nullptr, table, -1);
    if (!set.Open())
        return {QStringLiteral("cannot open")};
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        if (RefIdOf(v("IDNOM_")) != item || FormText(v("DEL_")) == QLatin1String("1"))
            continue;
        cards << QStringLiteral("%1:%2").arg(v("ECOL_").toDouble(), 0, 'f', 3).arg(v("ESUMSEB_").toDouble(), 0, 'f', 2);
    }
    cards.sort();
    return cards;
}

// The id of the item's first card.
int CardId(const QString& table, int item)
{
    TDnDataSet set(nullptr, table, -1);
    if (!set.Open())
        return 0;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        if (RefIdOf(c->FieldByName(QStringLiteral("IDNOM_"))->AsValue()) == item)
            return RefIdOf(c->FieldByName(QStringLiteral("ID_"))->AsValue());
    return 0;
}

// The header of a new document of the kind typed into the goods form: operation, number, date,
// counterparty (and its contract, when given), warehouse and person, with or without VAT included.
QPointer<TD1301DocForm> TypeHeader(const QString& kind, const QString& operation, const QString& number, const QString& date,
                                   int counterparty, int warehouse, int person, bool vat, int contract = 0)
{
    QPointer<TD1301DocForm> form = OpenDocument<TD1301DocForm>(kind, 0);
    if (!form) {
        ADD_FAILURE() << "no goods form";
        return form;
    }
    TScriptedMessageBoxes unexpected;
    TypeDocumentHeader(form, number, date, operation);
    form->ctRefChoiceFrameKAG->TakeFoundElement(counterparty);
    if (contract)
        form->ctRefChoiceFrameDog->TakeFoundElement(contract);
    if (warehouse) {
        form->ctRefChoiceFrameSclad->TakeFoundElement(warehouse);
        form->ctRefChoiceFrameMOL->TakeFoundElement(person);
    }
    form->ApplicationEvents1Idle();
    {
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(vat ? QStringLiteral("1") : QStringLiteral("0")));
        j->SetFieldValue(QStringLiteral("_ISVTCNDS_"), cds::Value(vat ? QStringLiteral("1") : QStringLiteral("0")));
        j->Post();
        form->ShowValues();
        form->ApplicationEvents1Idle();
    }
    EXPECT_TRUE(unexpected.Asked().empty());
    return form;
}

// A document of the kind typed into the goods form and written: operation, number, date,
// counterparty, warehouse and person in the header, one row of the item with its quantity, price
// (for a disposal the item's card and its stock price), the counter account typed; the journal
// record's id.
template <typename T>
int TypeDocument(T& t, const QString& kind, const QString& operation, const QString& number, const QString& date,
                 int counterparty, int warehouse, int person, int item, const char* quantity, const char* price,
                 int card, double stockPrice, const char* counter, bool vat, int contract = 0)
{
    QPointer<TD1301DocForm> form = TypeHeader(kind, operation, number, date, counterparty, warehouse, person, vat, contract);
    if (!form)
        return 0;
    TScriptedMessageBoxes unexpected;
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    EXPECT_EQ(form->Document->Rows->RecordCount(), 1);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    form->ApplicationEvents1Idle();
    // A disposal's item is taken from the book ("из справочника" ticked) and its stock price from
    // the item's card, as the selection from the register gives them.
    if (form->ctDBCheckBoxFromReference->isEnabled() && !form->ctDBCheckBoxFromReference->isChecked())
        form->ctDBCheckBoxFromReference->click();
    form->ctRefChoiceFrameNom->TakeFoundElement(item);
    if (card) {
        TDnDataSet* rows = form->Document->Rows;
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(card));
        rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(stockPrice));
        rows->SetFieldValue(QStringLiteral("_SNUEDSEB_"), cds::Value(stockPrice));
        rows->Post();
    }
    Type(form, "ctDBEditCol", QString::fromLatin1(quantity));
    Type(form, form->ctGroupBoxPrihod->isVisibleTo(form) ? "ctDBEditSumEdPrihod" : "ctDBEditSumEd", QString::fromLatin1(price));
    form->ctAnalitFrameEltKS->TypeAccountCode(QString::fromUtf8(counter));
    form->ApplicationEvents1Idle();
    return WriteAndClose(form, unexpected);
}

template <typename T>
void StockMonth(T& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    auto& host = t.Host();
    const QString suffix = t.NextSuffix();
    const auto [counterparty, warehouse, person] = t.Parties(QStringLiteral("С-") + suffix);
    ASSERT_GT(person, 0);
    QList<int> accounts;
    for (const TStockCase& c : kCases)
        for (const char* code : {c.Stock, c.Supplier, c.Expense}) {
            ASSERT_GT(Acc(code), 0) << code;
            accounts << Acc(code);
        }
    const std::map<int, qint64> before = Totals(accounts);

    struct TPosted
    {
        const TStockCase* Case;
        int Item, Receipt, Disposal;
        QString Received;                // the card after the receipt
        std::pair<qint64, qint64> Left;  // the item's balance after the month: amount, quantity
    };
    QList<TPosted> posted;
    QList<int> stockAccounts;
    for (const TStockCase& c : kCases) {
        SCOPED_TRACE(c.Category);
        const QString category = QString::fromUtf8(c.Category);
        const int stock = Acc(c.Stock);
        stockAccounts << stock;
        // The stock account keeps its balances by item at the first level of its analytics.
        ASSERT_EQ(AccountSubcontoKind(stock, 1), CatalogueIdOfKey(QString::fromUtf8(c.ItemBook))) << c.Stock;
        const QString inName = QStringLiteral("Приход ") + category + QLatin1Char(' ') + suffix;
        const QString outName = QStringLiteral("Расход ") + category + QLatin1Char(' ') + suffix;
        t.Operation(QString::fromUtf8(c.ReceiptKind), inName, category, false, "СЕБ.СУМ.", "СчТЧ", "КСчТЧ");
        t.Operation(QString::fromUtf8(c.DisposalKind), outName, category, true, "СЕБ.СУМ.", "КСчТЧ", "СчТЧ");

        // Two items: of the first ten received at 120.50, four taken out at the same stock price
        // and sold at 150; of the second five received at 80, three taken out.
        struct TMove
        {
            const char* Code;
            const char *Received, *Price, *Taken;
            double StockPrice;
            const char *ReceiptSum, *DisposalSum, *ReceivedCard, *LeftCard;
            std::pair<qint64, qint64> Left;
        };
        const TMove moves[] = {
            {"И-", "10", "120.50", "4", 120.5, "1205.00", "482.00", "10.000:1205.00", "6.000:723.00", {7230000, 60000}},
            {"И2-", "5", "80", "3", 80.0, "400.00", "240.00", "5.000:400.00", "2.000:160.00", {1600000, 20000}}};
        for (const TMove& m : moves) {
            const QString code = QString::fromUtf8(m.Code) + suffix;
            const QString itemName = category + QStringLiteral(" образец ") + code;
            const int item = t.Element(QString::fromUtf8(c.ItemBook), code, itemName,
                                       {{QStringLiteral("IDACCNOM_"), stock}, {QStringLiteral("STNDS_"), 20}});
            ASSERT_GT(item, 0);
            const int receipt = TypeDocument(t, QString::fromUtf8(c.ReceiptKind), inName, QStringLiteral("ПР-") + code,
                                             QStringLiteral("03.06.2024"), counterparty, warehouse, person, item, m.Received,
                                             m.Price, 0, 0, c.Supplier, false);
            ASSERT_GT(receipt, 0);
            EXPECT_TRUE(EntriesOf(receipt).isEmpty()) << "no entries before posting";
            PostFromJournal(receipt, {IDYES}, {QStringLiteral("Провести документ?")});
            EXPECT_EQ(EntriesOf(receipt), QStringList{QStringLiteral("%1>%2:%3:P:%4").arg(QString::fromUtf8(c.Stock),
                                                                                        QString::fromUtf8(c.Supplier),
                                                                                        QString::fromUtf8(m.ReceiptSum), inName)});
            EXPECT_EQ(Cards(QString::fromUtf8(c.CardTable), item), QStringList{QString::fromUtf8(m.ReceivedCard)});

            const int card = CardId(QString::fromUtf8(c.CardTable), item);
            ASSERT_GT(card, 0) << "the receipt's card";
            const int disposal = TypeDocument(t, QString::fromUtf8(c.DisposalKind), outName, QStringLiteral("РС-") + code,
                                              QStringLiteral("17.06.2024"), counterparty, warehouse, person, item, m.Taken,
                                              "150", card, m.StockPrice, c.Expense, c.DisposalVat);
            ASSERT_GT(disposal, 0);
            PostFromJournal(disposal, {IDYES}, {QStringLiteral("Провести документ?")});
            EXPECT_EQ(EntriesOf(disposal), QStringList{QStringLiteral("%1>%2:%3:P:%4").arg(QString::fromUtf8(c.Expense),
                                                                                         QString::fromUtf8(c.Stock),
                                                                                         QString::fromUtf8(m.DisposalSum), outName)});
            EXPECT_EQ(Cards(QString::fromUtf8(c.CardTable), item), QStringList{QString::fromUtf8(m.LeftCard)});
            posted << TPosted{&c, item, receipt, disposal, QString::fromUtf8(m.ReceivedCard), m.Left};
        }

        // The first item's documents printed through the kinds' forms: the item's row, the
        // totals, the VAT and the amount in words.
        const TPosted& first = posted.at(posted.size() - 2);
        const QString code = QStringLiteral("И-") + suffix;
        const QString itemName = category + QStringLiteral(" образец ") + code;
        const QStringList receiptSheet =
            PrintThroughForm<TD1301DocForm>(t, QString::fromUtf8(c.ReceiptKind), first.Receipt, c.ReceiptPrint);
        const QStringList receiptLines = Lines(c.ReceiptLines, itemName, code);
        EXPECT_EQ(Among(receiptSheet, receiptLines), receiptLines) << receiptSheet.join(QLatin1Char('\n')).toStdString();
        const QStringList disposalSheet =
            PrintThroughForm<TD1301DocForm>(t, QString::fromUtf8(c.DisposalKind), first.Disposal, c.DisposalPrint);
        const QStringList disposalLines = Lines(c.DisposalLines, itemName, code);
        EXPECT_EQ(Among(disposalSheet, disposalLines), disposalLines) << disposalSheet.join(QLatin1Char('\n')).toStdString();
    }

    // The month's totals equal hledger's balances of the posted entries, and move as written.
    {
        const std::map<int, qint64> now = Totals(accounts);
        const TStockCase& goods = kCases[0];
        const TStockCase& materials = kCases[1];
        EXPECT_EQ(now.at(Acc(goods.Stock)) - before.at(Acc(goods.Stock)), 7230000 + 1600000);
        EXPECT_EQ(now.at(Acc(materials.Stock)) - before.at(Acc(materials.Stock)), 7230000 + 1600000);
        EXPECT_EQ(now.at(Acc(goods.Supplier)) - before.at(Acc(goods.Supplier)), -2 * (12050000 + 4000000));
        EXPECT_EQ(now.at(Acc(goods.Expense)) - before.at(Acc(goods.Expense)), 4820000 + 2400000);
        EXPECT_EQ(now.at(Acc(materials.Expense)) - before.at(Acc(materials.Expense)), 4820000 + 2400000);
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(tPostingFixture::RegisterNetTurnovers(), hledger);
    }
    // The stock accounts' balances by item, amount and quantity, equal hledger's over the entries
    // with the item as a sub-account and the quantity as a commodity: what is left of each item.
    {
        QString error;
        const TItemBalances hledger = HledgerItemBalances(t.Forms.path(), stockAccounts, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const TItemBalances ours = RegisterItemBalances(stockAccounts);
        EXPECT_EQ(ours, hledger);
        for (const TPosted& p : posted) {
            const auto found = ours.find({Acc(p.Case->Stock), p.Item});
            ASSERT_NE(found, ours.end()) << p.Case->Category << " " << p.Item;
            EXPECT_EQ(found->second, p.Left) << p.Case->Category << " " << p.Item;
        }
    }

    // Unposted from the journal of documents, disposals first: no entries, the cards empty and
    // the totals back.
    for (const TPosted& p : posted) {
        SCOPED_TRACE(p.Case->Category);
        PostFromJournal(p.Disposal, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
        EXPECT_EQ(Cards(QString::fromUtf8(p.Case->CardTable), p.Item), QStringList{p.Received});
        PostFromJournal(p.Receipt, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
        EXPECT_TRUE(EntriesOf(p.Receipt).isEmpty());
        EXPECT_TRUE(EntriesOf(p.Disposal).isEmpty());
        for (const QString& card : Cards(QString::fromUtf8(p.Case->CardTable), p.Item))
            EXPECT_EQ(card, QStringLiteral("0.000:0.00"));
    }
    EXPECT_EQ(Totals(accounts), before);
    // Nothing is left of the month's items, by the register as by hledger.
    QString error;
    const TItemBalances hledger = HledgerItemBalances(t.Forms.path(), stockAccounts, &error);
    const TItemBalances ours = RegisterItemBalances(stockAccounts);
    EXPECT_EQ(ours, hledger);
    for (const TPosted& p : posted)
        EXPECT_EQ(ours.find({Acc(p.Case->Stock), p.Item}), ours.end()) << p.Case->Category << " " << p.Item;
}

TEST_F(GoodsEndToEndFb, StockIsReceivedDisposedPrintedAndUnpostedThroughTheForm) { StockMonth(*this); }
TEST_F(GoodsEndToEndDbf, StockIsReceivedDisposedPrintedAndUnpostedThroughTheForm) { StockMonth(*this); }

// The fixed-asset kinds and the bills: one document of each typed into the form (two of the item at
// 500 without VAT), written, posted from the journal of documents with the entry its operation's
// template gives, printed through its form (the kinds without a form of their own through the
// document's title page), and unposted.
struct TDocumentCase
{
    const char* Kind;
    const char* Debit;   // the operation's template: an account code, or the row's typed account "КСчТЧ"
    const char* Credit;
    const char* Typed;   // the row's counter account typed into its frame
    const char* Print;   // the printed form
    std::initializer_list<const char*> Lines;  // "%1" the item's name, "%2" its code, "%3" the number
};

// The lines of the title page and of the bill to pay ("%3" the document's number).
const std::initializer_list<const char*> kTitleLines = {"ДОКУМЕНТ № %3 от 05.06.2024", "Сумма документа|1000.00",
                                                        "В том числе НДС|0.00", "Сумма прописью|Одна тысяча рублей 00 копеек"};
const std::initializer_list<const char*> kBillLines = {
    "Счет на оплату № %3 от 05.06.2024", "1.00|%1|2.00|500.00|1000.00|0.00", "|||Итого:|1000.00", "|||В том числе НДС:|0.00",
    "|||Всего к оплате:|1000.00", "Всего наименований 1, количество 2, на сумму 1000.00 руб."};

const TDocumentCase kDocumentCases[] = {
    {"ПОСТУПЛЕНИЕ_ОС", "08.04", "КСчТЧ", "60.01", "ЗАГОЛОВОК_ДОКУМЕНТА",
     kTitleLines},
    {"РЕАЛИЗАЦИЯ_ОС", "КСчТЧ", "91.01", "62.01", "ТОРГ_12",
     {"1.00|%1||%2|0.00|0.00|2.00|500.00|1000.00|0.00|0.00|1000.00", "Всего по накладной|0.00|0.00|2.00|X|1000.00|X|0.00|1000.00",
      "Всего отпущено на сумму|||Одна тысяча рублей 00 копеек"}},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ", "41.01", "КСчТЧ", "60.01", "ЗАГОЛОВОК_ДОКУМЕНТА",
     kTitleLines},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ", "10.01", "КСчТЧ", "60.01", "ЗАГОЛОВОК_ДОКУМЕНТА",
     kTitleLines},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_ОС", "08.04", "КСчТЧ", "60.01", "ЗАГОЛОВОК_ДОКУМЕНТА",
     kTitleLines},
    {"СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ", "КСчТЧ", "90.01.1", "62.01", "СЧЕТ_ВЫДАННЫЙ", kBillLines},
    {"СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ", "КСчТЧ", "91.01", "62.01", "СЧЕТ_ВЫДАННЫЙ", kBillLines},
    {"СЧЕТ_ВЫДАННЫЙ_ОС", "КСчТЧ", "91.01", "62.01", "ЗАГОЛОВОК_ДОКУМЕНТА",
     kTitleLines},
};

template <typename T>
void AssetsAndBills(T& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const QString suffix = t.NextSuffix();
    const auto [counterparty, warehouse, person] = t.Parties(QStringLiteral("О-") + suffix);
    ASSERT_GT(person, 0);
    QList<int> accounts;
    for (const TDocumentCase& c : kDocumentCases)
        for (const char* code : {c.Debit, c.Credit, c.Typed})
            if (std::isdigit(uchar(*code))) {
                ASSERT_GT(Acc(code), 0) << code;
                accounts << Acc(code);
            }
    const std::map<int, qint64> before = Totals(accounts);

    QList<std::pair<const TDocumentCase*, int>> posted;
    int n = 0;
    for (const TDocumentCase& c : kDocumentCases) {
        SCOPED_TRACE(c.Kind);
        const QString kind = QString::fromUtf8(c.Kind);
        const TGoodsKind what = TD1301DocForm::KindOf(kind);
        const QString tag = suffix + QLatin1Char('-') + QString::number(++n);
        const QString itemName = QStringLiteral("Предмет ") + tag;
        const int item = t.Element(what.ItemBook, QStringLiteral("П-") + tag, itemName);
        ASSERT_GT(item, 0);
        const QString operation = QStringLiteral("Операция ") + tag;
        t.Operation(kind, operation, QString(), false, "ДОК.СУМ.", c.Debit, c.Credit);
        const QString number = QStringLiteral("Д-") + tag;
        // A fixed-asset receipt has no warehouse.
        const bool stored = !(what.FixedAssets && what.Receipt);
        const int id = TypeDocument(t, kind, operation, number, QStringLiteral("05.06.2024"), counterparty,
                                    stored ? warehouse : 0, stored ? person : 0, item, "2", "500", 0, 0, c.Typed, false);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";
        PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
        // A side of the template's own account, or the account typed into the row.
        auto side = [&](const char* code) { return QString::fromUtf8(std::isdigit(uchar(*code)) ? code : c.Typed); };
        EXPECT_EQ(EntriesOf(id), QStringList{QStringLiteral("%1>%2:1000.00:P:%3").arg(side(c.Debit), side(c.Credit), operation)});

        const QStringList sheet = PrintThroughForm<TD1301DocForm>(t, kind, id, c.Print);
        QStringList lines = Lines(c.Lines, itemName, QStringLiteral("П-") + tag);
        lines.replaceInStrings(QStringLiteral("%3"), number);
        EXPECT_EQ(Among(sheet, lines), lines) << sheet.join(QLatin1Char('\n')).toStdString();
        posted << std::pair{&c, id};
    }

    // The totals equal hledger's balances of the posted entries.
    {
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(tPostingFixture::RegisterNetTurnovers(), hledger);
        EXPECT_EQ(Totals(accounts).at(Acc("62.01")) - before.at(Acc("62.01")), 4 * 10000000);
        EXPECT_EQ(Totals(accounts).at(Acc("60.01")) - before.at(Acc("60.01")), -4 * 10000000);
    }
    // Unposted from the journal of documents: no entries, the totals back.
    for (const auto& [c, id] : posted) {
        SCOPED_TRACE(c->Kind);
        PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
        EXPECT_TRUE(EntriesOf(id).isEmpty());
    }
    EXPECT_EQ(Totals(accounts), before);
}

TEST_F(GoodsEndToEndFb, AssetsAndBillsAreWrittenPostedPrintedAndUnpostedThroughTheForm) { AssetsAndBills(*this); }
TEST_F(GoodsEndToEndDbf, AssetsAndBillsAreWrittenPostedPrintedAndUnpostedThroughTheForm) { AssetsAndBills(*this); }

// The journal of documents files a goods document under the counterparty and contract typed into
// its header, whatever the kind: the counter accounts are the rows', so no account side of the
// header names them. A document written again without its contract loses it in the journal too.
struct TPartyCase
{
    const char* Kind;
    const char* Typed;  // the row's counter account
    bool Contract;      // the contract typed into the header
};

const TPartyCase kPartyCases[] = {
    {"ПОСТУПЛЕНИЕ_ТОВАРОВ", "60.01", true},        {"ВЫБЫТИЕ_ТОВАРОВ", "90.02.1", true},
    {"ПОСТУПЛЕНИЕ_МПЗ", "60.01", true},            {"ВЫБЫТИЕ_МПЗ", "91.02", true},
    {"ПОСТУПЛЕНИЕ_ОС", "60.01", true},             {"РЕАЛИЗАЦИЯ_ОС", "62.01", true},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ", "60.01", true},     {"СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ", "60.01", true},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_ОС", "60.01", true},         {"СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ", "62.01", true},
    {"СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ", "62.01", true},    {"СЧЕТ_ВЫДАННЫЙ_ОС", "62.01", true},
    {"ПОСТУПЛЕНИЕ_ТОВАРОВ", "60.01", false},
};

// The journal record's counterparty and contract: "counterparty/contract".
QString JournalParty(int id)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1);
    journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
    if (!journal.Open() || journal.RecordCount() != 1)
        return QStringLiteral("no journal record");
    return QStringLiteral("%1/%2").arg(RefIdOf(journal.GetFieldValue(QStringLiteral("_IDKAG_"))))
        .arg(RefIdOf(journal.GetFieldValue(QStringLiteral("_IDDOG_"))));
}

template <typename T>
void JournalParties(T& t)
{
    const QString suffix = t.NextSuffix();
    const auto [counterparty, warehouse, person] = t.Parties(QStringLiteral("Ж-") + suffix);
    const int contract = t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Д-") + suffix,
                                   QStringLiteral("Договор поставки ") + suffix, {{QStringLiteral("OWNER_"), counterparty}});
    ASSERT_GT(contract, 0);
    int n = 0;
    for (const TPartyCase& c : kPartyCases) {
        SCOPED_TRACE(c.Kind);
        const QString kind = QString::fromUtf8(c.Kind);
        const TGoodsKind what = TD1301DocForm::KindOf(kind);
        const QString tag = suffix + QLatin1Char('-') + QString::number(++n);
        const int item = t.Element(what.ItemBook, QStringLiteral("Ж-") + tag, QStringLiteral("Предмет ") + tag);
        ASSERT_GT(item, 0);
        const QString operation = QStringLiteral("Операция ") + tag;
        t.Operation(kind, operation, QString(), false, "ДОК.СУМ.", "КСчТЧ", "КСчТЧ");
        const bool stored = !(what.FixedAssets && what.Receipt);
        const int id = TypeDocument(t, kind, operation, QStringLiteral("Ж-") + tag, QStringLiteral("07.06.2024"), counterparty,
                                    stored ? warehouse : 0, stored ? person : 0, item, "1", "100", 0, 0, c.Typed, false,
                                    c.Contract ? contract : 0);
        ASSERT_GT(id, 0);
        EXPECT_EQ(JournalParty(id).toStdString(), QStringLiteral("%1/%2").arg(counterparty).arg(c.Contract ? contract : 0).toStdString());
        if (!c.Contract)
            continue;
        // Written again with the contract taken out of the header.
        QPointer<TD1301DocForm> form = OpenDocument<TD1301DocForm>(kind, id);
        ASSERT_TRUE(form);
        TScriptedMessageBoxes unexpected;
        form->ctRefChoiceFrameDog->TakeFoundElement(0);
        form->ApplicationEvents1Idle();
        ASSERT_EQ(WriteAndClose(form, unexpected), id);
        EXPECT_EQ(JournalParty(id).toStdString(), QStringLiteral("%1/0").arg(counterparty).toStdString());
    }
}

TEST_F(GoodsEndToEndFb, TheJournalRecordTakesTheHeadersCounterpartyAndContract) { JournalParties(*this); }
TEST_F(GoodsEndToEndDbf, TheJournalRecordTakesTheHeadersCounterpartyAndContract) { JournalParties(*this); }

// The roads by which a disposal's rows come: the card picked in the stock register window
// ("Подбор"), the cards with a balance ("Заполнить"), the rows of a basis document, the lines of a
// ";" file. Each disposal is written, posted from the journal of documents with the entries its
// operation's templates give (written out below by hand) and the movements the stock register's
// posting gives (read back from the register), and unposted.
enum class TRoad { Pick, Fill, Basis, File };

struct TRoadCase
{
    const char* Name;
    TRoad Road;
    const char* Kind;
    const char* ItemBook;
    const char* CardTable;
    const char* Stock;
    const char* Expense;
    // The entries of the posted disposal ("%1" the operation's name) and its movements
    // ("card quantity cost"), the card left after it.
    std::initializer_list<const char*> Entries;
    const char* Movement;
    const char* LeftCard;
};

const TRoadCase kRoads[] = {
    {"card pick", TRoad::Pick, "ВЫБЫТИЕ_МПЗ", "СПРАВОЧНИК.МАТЕРИАЛЫ", "РЕГИСТР.МАТЕРИАЛЫ", "10.01", "91.02",
     {"91.02>10.01:482.00:P:%1"}, "out 4.000 482.00", "6.000:723.00"},
    {"fill", TRoad::Fill, "ВЫБЫТИЕ_МПЗ", "СПРАВОЧНИК.МАТЕРИАЛЫ", "РЕГИСТР.МАТЕРИАЛЫ", "10.01", "91.02",
     {"91.02>10.01:1205.00:P:%1"}, "out 10.000 1205.00", "0.000:0.00"},
    {"basis", TRoad::Basis, "ВЫБЫТИЕ_МПЗ", "СПРАВОЧНИК.МАТЕРИАЛЫ", "РЕГИСТР.МАТЕРИАЛЫ", "10.01", "91.02",
     {"91.02>10.01:482.00:P:%1"}, "out 4.000 482.00", "6.000:723.00"},
    // A line of the file names no card and carries no stock cost: the register takes the quantity
    // out of the item's card at no cost.
    {"file", TRoad::File, "ВЫБЫТИЕ_ТОВАРОВ", "СПРАВОЧНИК.НОМЕНКЛАТУРА", "РЕГИСТР.НОМЕНКЛАТУРА", "41.01", "90.02.1",
     {"62.01>90.01.1:600.00:P:%1"}, "out 4.000 0.00", "6.000:1205.00"},
};

// The stock register's movements of the document: "out|in quantity cost" of each, sorted.
QStringList Movements(const QString& cardTable, int documentId)
{
    QStringList result;
    std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, cardTable + QStringLiteral("_ОБОРОТЫ")));
    set->AddFieldCondition(QStringLiteral("_IDDOC_"), cds::Value(documentId));
    if (!set->Open())
        return {QStringLiteral("cannot open")};
    cds::ClientDataSet* c = set->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        const bool out = FormText(v("ISCREDIT_")) == QLatin1String("1");
        result << QStringLiteral("%1 %2 %3")
                      .arg(out ? QStringLiteral("out") : QStringLiteral("in"))
                      .arg((out ? v("CREDCOL_") : v("DEBCOL_")).toDouble(), 0, 'f', 3)
                      .arg(v("SUMSEB_").toDouble(), 0, 'f', 2);
    }
    result.sort();
    return result;
}

template <typename T>
void DisposalRoads(T& t)
{
    RegisterRegisterWindows();
    auto& host = t.Host();
    const QString suffix = t.NextSuffix();
    QTemporaryDir files;
    int n = 0;
    for (const TRoadCase& c : kRoads) {
        SCOPED_TRACE(c.Name);
        const QString tag = suffix + QLatin1Char('-') + QString::number(++n);
        // A warehouse of its own: "Заполнить" takes every card of it.
        const auto [counterparty, warehouse, person] = t.Parties(QStringLiteral("Д-") + tag);
        ASSERT_GT(person, 0);
        const QString kind = QString::fromUtf8(c.Kind);
        const QString cardTable = QString::fromUtf8(c.CardTable);
        const int stock = Acc(c.Stock);
        const QString code = QStringLiteral("Д") + tag;
        const QString itemName = QStringLiteral("Запас ") + tag;
        const int item = t.Element(QString::fromUtf8(c.ItemBook), code, itemName,
                                   {{QStringLiteral("IDACCNOM_"), stock}, {QStringLiteral("STNDS_"), 20}});
        ASSERT_GT(item, 0);
        // The card: ten at 120.50 on the warehouse, the item its stock account's first analytic.
        const int card = host.AddRow(cardTable, {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDSCLAD_"), warehouse},
                                                 {QStringLiteral("IDMOL_"), person}, {QStringLiteral("IDNOM_"), item},
                                                 {QStringLiteral("IDACC_"), stock}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                 {QStringLiteral("BCOL_"), 10.0}, {QStringLiteral("BSUMSEB_"), 1205.0},
                                                 {QStringLiteral("BSUMEDSEB_"), 120.5}, {QStringLiteral("ECOL_"), 10.0},
                                                 {QStringLiteral("ESUMSEB_"), 1205.0}, {QStringLiteral("ESUMEDSEB_"), 120.5}});
        ASSERT_GT(card, 0);
        const bool goods = c.Road == TRoad::File;
        const QString operation = QStringLiteral("Выбытие ") + tag;
        // The operation takes out of the register of the kind, from the stock account: the header's
        // (the imported rows take it) and the one whose cards "Заполнить" takes.
        AddOperation(host, kind, operation,
                     {{QStringLiteral("REGSCLAD_"), goods ? QStringLiteral("Товары") : QStringLiteral("Материалы")},
                      {QStringLiteral("REGSCCT_"), QStringLiteral("1")},
                      {QStringLiteral("IDACCBS_"), stock},
                      {QStringLiteral("IDACCFBS_"), stock}},
                     goods ? "ДОК.СУМ." : "СЕБ.СУМ.", goods ? "62.01" : c.Expense, goods ? "90.01.1" : "СчТЧ");

        // A basis: an earlier disposal of four of the card, written, not posted.
        int basis = 0;
        if (c.Road == TRoad::Basis) {
            QPointer<TD1301DocForm> first = TypeHeader(kind, operation, QStringLiteral("О-") + tag, QStringLiteral("10.06.2024"),
                                                       counterparty, warehouse, person, false);
            ASSERT_TRUE(first);
            AddRow(*first->Document, 1, 0, 0, 0);
            TDnDataSet* rows = first->Document->Rows;
            SetValue(rows, "_IDNOM_", cds::Value(item));
            SetValue(rows, "_IDACC_", cds::Value(stock));
            SetValue(rows, "_IDACCBS_", cds::Value(stock));
            SetValue(rows, "_IDANL1BS_", cds::Value(item));
            SetValue(rows, "_IDREG_", cds::Value(card));
            SetValue(rows, "_COL_", cds::Value(4.0));
            SetValue(rows, "_SUMEDSEB_", cds::Value(120.5));
            SetValue(rows, "_SUMSEB_", cds::Value(482.0));
            first->RecalcDocumentTotals(false);
            basis = WriteAndClose(first);
            ASSERT_GT(basis, 0);
        }

        QPointer<TD1301DocForm> form = TypeHeader(kind, operation, QStringLiteral("Р-") + tag, QStringLiteral("17.06.2024"),
                                                  counterparty, warehouse, person, false);
        ASSERT_TRUE(form);
        TDnDataSet* rows = form->Document->Rows;
        switch (c.Road) {
        case TRoad::Pick: {
            // A new row; "Подбор" from its item frame; the card chosen in the window; four of it.
            form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
            form->cmdAddElementExecute();
            form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
            form->ApplicationEvents1Idle();
            form->ctRefChoiceFrameNom->ctSpeedButton->click();
            QCoreApplication::processEvents();
            QWidget* window = CashFormKit::WindowNamed(form->objectName() + QStringLiteral("_REGISTER_MN01"));
            ASSERT_TRUE(window) << "the register window";
            TRegisterChosenEvent chosen(card, 0);
            QCoreApplication::sendEvent(form, &chosen);
            EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(), 10) << "the whole balance at first";
            Type(form, "ctDBEditCol", QStringLiteral("4"));
            form->ApplicationEvents1Idle();
            delete window;
            break;
        }
        case TRoad::Fill: {
            TScriptedMessageBoxes boxes({IDYES});
            form->ctPageControl->setCurrentWidget(form->ctTabSheetHeader);
            form->ApplicationEvents1Idle();
            QAction* fill = CommandOf(form->Commands.get(), QStringLiteral("Заполнить"));
            ASSERT_TRUE(fill && fill->isEnabled());
            fill->trigger();
            break;
        }
        case TRoad::Basis: {
            TScriptedMessageBoxes boxes({IDYES});
            SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(basis));
            TDocBasisChosenEvent chosen(0, 0);
            QCoreApplication::sendEvent(form, &chosen);
            EXPECT_EQ(boxes.Pending(), 0);
            break;
        }
        case TRoad::File: {
            const QString path = files.filePath(QStringLiteral("sale%1.txt").arg(n));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QStringEncoder encode("windows-1251");
            f.write(encode(QStringLiteral("Код;Наименование;Кол;Цена;Сумма;Ставка;НДС;Всего;ГТД;Страна\r\n") + code + QLatin1Char(';') +
                           itemName + QStringLiteral(";4;150;600;0;0;600;;Россия\r\n")));
            f.close();
            SetValue(form->Document->Header, "_PTHIMPORT_", cds::Value(path));
            TScriptedMessageBoxes boxes({IDYES, IDYES, IDOK});
            form->ApplicationEvents1Idle();
            QAction* import = CommandOf(form->Commands.get(), QStringLiteral("Импорт данных"));
            ASSERT_TRUE(import && import->isEnabled());
            import->trigger();
            EXPECT_EQ(boxes.Pending(), 0);
            break;
        }
        }
        ASSERT_EQ(rows->RecordCount(), 1);
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), item);
        const int id = WriteAndClose(form);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";
        EXPECT_TRUE(Movements(cardTable, id).isEmpty()) << "no movements before posting";

        PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
        QStringList entries;
        for (const char* e : c.Entries)
            entries << QString::fromUtf8(e).arg(operation);
        EXPECT_EQ(EntriesOf(id), entries);
        EXPECT_EQ(Movements(cardTable, id), QStringList{QString::fromUtf8(c.Movement)});
        EXPECT_EQ(Cards(cardTable, item), QStringList{QString::fromUtf8(c.LeftCard)});

        PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
        EXPECT_TRUE(EntriesOf(id).isEmpty());
        EXPECT_TRUE(Movements(cardTable, id).isEmpty());
        EXPECT_EQ(Cards(cardTable, item), QStringList{QStringLiteral("10.000:1205.00")});
    }
}

TEST_F(GoodsEndToEndFb, DisposalsFilledByEachRoadArePostedAndUnposted) { DisposalRoads(*this); }
TEST_F(GoodsEndToEndDbf, DisposalsFilledByEachRoadArePostedAndUnposted) { DisposalRoads(*this); }

}  // namespace

namespace {

// A receipt of materials in budget mode, typed into the form: the source of finance "ВБ" chosen in
// the header takes the item's stock account of that source (the item keeps the group 105.36), the
// row's budget code chosen on the page "Элемент", the supplier's account typed on the row; written,
// posted from the journal of documents with the entry written out below by hand — budget code and
// КОСГУ of each side, the counterparty on the credit side — the stock card made, and unposted.
template <typename T>
void BudgetReceipt(T& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const QString suffix = t.NextSuffix();
    const auto [counterparty, warehouse, person] = t.Parties(QStringLiteral("Б-") + suffix);
    ASSERT_GT(person, 0);
    const int group = host.BudgetAccount(QStringLiteral("105.36")), stock = host.BudgetAccount(QStringLiteral("105.36.2"));
    const int supplier = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    ASSERT_TRUE(group && stock && supplier && kbk);
    const QString operation = QStringLiteral("Приход материалов (бюджет) ") + suffix;
    // The row's credit frame shown: the supplier's account is typed on the row.
    AddOperation(host, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), operation,
                 {{QStringLiteral("REGSCLAD_"), QStringLiteral("Материалы")},
                  {QStringLiteral("REGSCCT_"), QStringLiteral("0")},
                  {QStringLiteral("ISCORGVIS_"), QStringLiteral("1")}},
                 "СЕБ.СУМ.", "СчТЧ", "КСчТЧ");
    const QString code = QStringLiteral("БМ-") + suffix;
    const int item = t.Element(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), code, QStringLiteral("Бумага ") + code,
                               {{QStringLiteral("IDACCNOM_"), group}});
    ASSERT_GT(item, 0);

    QPointer<TD1301DocForm> form = OpenDocument<TD1301DocForm>(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), 0);
    ASSERT_TRUE(form);
    TScriptedMessageBoxes unexpected;
    TypeDocumentHeader(form, QStringLiteral("БП-") + suffix, QStringLiteral("04.06.2024"), operation);
    EXPECT_EQ(FormText(form->Document->JournalValue(QStringLiteral("_ISNDS_"))), QStringLiteral("0")) << "a budget document starts without VAT";
    {
        QComboBox* source = form->ctDBComboBoxIFin;
        const int index = source->findText(QStringLiteral("ВБ"));
        ASSERT_GE(index, 0);
        source->setCurrentIndex(index);
        emit source->activated(index);
        form->ApplicationEvents1Idle();
    }
    form->ctRefChoiceFrameKAG->TakeFoundElement(counterparty);
    form->ctRefChoiceFrameSclad->TakeFoundElement(warehouse);
    form->ctRefChoiceFrameMOL->TakeFoundElement(person);
    form->ApplicationEvents1Idle();

    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    ASSERT_EQ(form->Document->Rows->RecordCount(), 1);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    form->ApplicationEvents1Idle();
    if (form->ctDBCheckBoxFromReference->isEnabled() && !form->ctDBCheckBoxFromReference->isChecked())
        form->ctDBCheckBoxFromReference->click();
    form->ctRefChoiceFrameNom->TakeFoundElement(item);
    TDnDataSet* rows = form->Document->Rows;
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))), stock) << "the item's account of the source ВБ";
    form->ctAnalitFrameEltKS->TypeAccountCode(QStringLiteral("302.34.2"));
    // The row's budget code goes into the budget-code analytics of both row frames.
    form->ctRefChoiceFrameKBK->TakeFoundElement(kbk);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))), kbk);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1KS_"))), kbk);
    Type(form, "ctDBEditCol", QStringLiteral("10"));
    Type(form, form->ctGroupBoxPrihod->isVisibleTo(form) ? "ctDBEditSumEdPrihod" : "ctDBEditSumEd", QStringLiteral("120.50"));
    form->ApplicationEvents1Idle();
    const int id = WriteAndClose(form, unexpected);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";

    PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
    const QString budgetCode = tDocumentsHost::TDocumentsHost::ExpenseCode();
    EXPECT_EQ(EntriesOf(id, 3), QStringList{QStringLiteral("105.36.2[%1/340/]>302.34.2[%1/734/П-Б-%2]:1205.00:P:%3")
                                                .arg(budgetCode, suffix, operation)});
    EXPECT_EQ(Cards(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), item), QStringList{QStringLiteral("10.000:1205.00")});
    {
        // The stock by budget code, as the totals keep it and as hledger sums the entries (the
        // budget accounts keep no quantities in the totals: amounts compared).
        QString error;
        const TItemBalances ledger = HledgerItemBalances(t.Forms.path(), {stock}, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const TItemBalances ours = RegisterItemBalances({stock});
        ASSERT_TRUE(ledger.count({stock, kbk}) && ours.count({stock, kbk}));
        EXPECT_EQ(ledger.at({stock, kbk}).first, 12050000);
        EXPECT_EQ(ours.at({stock, kbk}).first, ledger.at({stock, kbk}).first);
    }
    PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    EXPECT_TRUE(EntriesOf(id).isEmpty());
    for (const QString& card : Cards(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), item))
        EXPECT_EQ(card, QStringLiteral("0.000:0.00"));
}

}  // namespace

TEST_F(GoodsEndToEndFb, AReceiptInBudgetModeIsPostedWithItsBudgetCodeAndKOSGU) { BudgetReceipt(*this); }
TEST_F(GoodsEndToEndDbf, AReceiptInBudgetModeIsPostedWithItsBudgetCodeAndKOSGU) { BudgetReceipt(*this); }
