// A month of materials documents through their forms, on embedded Firebird and on a dBASE folder:
// two menu requisitions whose products are picked from the materials register ("Подбор") and the
// monthly amortization of materials in use filled from it ("Заполнить"), written, posted from the
// journal of documents with the entries written out below by hand, printed through their forms
// (the amortization, which has no form of its own, through the document's title page) and
// unposted again. The requisitions take their products from the register's card and unposting
// gives them back; the totals of the month equal `hledger balance` over the posted entries, and the
// materials account's balance by item, amount and quantity, equals hledger's. The three kinds of
// strict-reporting forms go the same way: written, posted with their operation's entry, printed
// through their own forms and unposted.

#include "docforms/materials/uD0403DocForm.h"
#include "docforms/materials/uD0404DocForm.h"
#include "docforms/materials/uD2501DocForm.h"
#include "docforms/materials/uMatFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tFormsPosting.h"
#include "tPostingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest/QTest>

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

template <bool Dbf>
class MatEndToEnd : public TEndToEndSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TEndToEndSuite<Dbf>::SetUp();
        RegisterMatForms();
        RegisterRegisterWindows();
    }

public:
    // A business operation of the kind with one entry template (sides as AddOperation has them);
    // `stock`: the operation takes the rows' products from the materials register and writes them
    // off at their cost.
    int Operation(const QString& kind, const QString& name, bool stock, const char* formula, const char* debit, const char* credit)
    {
        const QString flag = stock ? QStringLiteral("1") : QStringLiteral("0");
        return AddOperation(this->Host(), kind, name,
                            {{QStringLiteral("REGSCLAD_"), stock ? QStringLiteral("Материалы") : QString()},
                             {QStringLiteral("REGSCCT_"), flag},
                             {QStringLiteral("ISSPISAN_"), flag}},
                            formula, debit, credit);
    }
};
using MatEndToEndFb = MatEndToEnd<false>;
using MatEndToEndDbf = MatEndToEnd<true>;

int Acc(const char* code)
{
    return AccountIdByCode(QLatin1Char(' ') + QString::fromUtf8(code));
}

// The card's closing quantity and cost, "quantity:cost".
QString CardState(int card)
{
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), -1);
    set.AddCondition(QStringLiteral("ID_=%1").arg(card), true);
    if (!set.Open() || set.RecordCount() == 0)
        return QStringLiteral("no card");
    return QStringLiteral("%1:%2")
        .arg(set.GetFieldValue(QStringLiteral("_ECOL_")).toDouble(), 0, 'f', 3)
        .arg(set.GetFieldValue(QStringLiteral("_ESUMSEB_")).toDouble(), 0, 'f', 2);
}

// A menu requisition typed into its form and written: the warehouse and person, one row whose
// product is picked from the register window (Enter on the card it stands on), the category of
// persons fed and the quantity typed first; the journal record's id.
int TypeRequisition(const QString& operation, const QString& number, const QString& date, int warehouse, int person,
                    int category, const char* quantity)
{
    QPointer<TD0404DocForm> form = OpenDocument<TD0404DocForm>(QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ"), 0);
    if (!form) {
        ADD_FAILURE() << "no menu requisition form";
        return 0;
    }
    TScriptedMessageBoxes unexpected;
    TypeDocumentHeader(form, number, date, operation);
    form->ctRefChoiceFrameSclad->TakeFoundElement(warehouse);
    form->ctRefChoiceFrameMOL->TakeFoundElement(person);
    form->ApplicationEvents1Idle();
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    EXPECT_EQ(form->Document->Rows->RecordCount(), 1);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    form->ctEnumChoiceFrameCatDov->TakeFoundElement(category);
    Type(form, "ctDBEditCol", QString::fromLatin1(quantity));
    form->ApplicationEvents1Idle();
    // "Подбор": the register window stands on the warehouse's card; Enter takes it.
    CommandOf(form->Commands.get(), QStringLiteral("Подбор"))->trigger();
    QApplication::processEvents();
    QWidget* window = form->FRegister.Window();
    if (!window) {
        ADD_FAILURE() << "no register window";
        return 0;
    }
    QTest::keyClick(window->findChild<TDnDBGrid*>(QStringLiteral("ctDBGrid")), Qt::Key_Return);
    QApplication::processEvents();
    delete window;
    form->ApplicationEvents1Idle();
    return WriteAndClose(form, unexpected);
}

// The month's amortization typed into its form: written, then filled from the register.
int FillAmortization(const QString& operation, const QString& number, const QString& date)
{
    QPointer<TD0403DocForm> form = OpenDocument<TD0403DocForm>(QStringLiteral("АМОРТИЗАЦИЯ_МПЗ"), 0);
    if (!form) {
        ADD_FAILURE() << "no amortization form";
        return 0;
    }
    TypeDocumentHeader(form, number, date, operation);
    {
        TScriptedMessageBoxes boxes({IDYES});
        if (!Press(form, "ctBitBtnCountAm")) {
            ADD_FAILURE() << "not filled";
            return 0;
        }
    }
    TScriptedMessageBoxes unexpected;
    return WriteAndClose(form, unexpected);
}

template <typename T>
void MaterialsMonth(T& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    auto& host = t.Host();
    static int serial = 0;
    const QString tag = QString::number(++serial);
    const int stock = Acc("10.01"), inUse = Acc("10.11"), kitchen = Acc("20"), costs = Acc("26");
    for (int account : {stock, inUse, kitchen, costs})
        ASSERT_GT(account, 0);
    const QList<int> accounts{stock, inUse, kitchen, costs};
    const std::map<int, qint64> before = Totals(accounts);
    const int warehouse = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("ПБ-") + tag, QStringLiteral("Пищеблок ") + tag);
    const int person = t.Element(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("КЛ-") + tag, QStringLiteral("Кладовщик ") + tag,
                                 {{QStringLiteral("OWNER_"), warehouse}});
    const int category = t.Element(QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ"), QStringLiteral("Д-") + tag,
                                   QStringLiteral("Дети ") + tag);
    const int buckwheat = t.Element(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Г-") + tag, QStringLiteral("Гречка ") + tag,
                                    {{QStringLiteral("IDACCNOM_"), stock}});
    const int apron = t.Element(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Ф-") + tag, QStringLiteral("Фартук ") + tag);
    // Ten kilograms of buckwheat at 100 in the pantry; an apron of 1200 in use since January for a
    // year, its cost going to 26.
    const int card = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                 {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDSCLAD_"), warehouse},
                                  {QStringLiteral("IDMOL_"), person}, {QStringLiteral("IDNOM_"), buckwheat},
                                  {QStringLiteral("IDACC_"), stock}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                                  {QStringLiteral("BCOL_"), 10.0}, {QStringLiteral("BSUMSEB_"), 1000.0}, {QStringLiteral("ECOL_"), 10.0},
                                  {QStringLiteral("ESUMSEB_"), 1000.0}, {QStringLiteral("ESUMEDSEB_"), 100.0},
                                  {QStringLiteral("POSTNUM_"), QStringLiteral("П-") + tag}});
    const int apronCard = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                      {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDNOM_"), apron},
                                       {QStringLiteral("IDACC_"), inUse}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                                       {QStringLiteral("DEXPIN_"), QDate(2024, 1, 10)}, {QStringLiteral("DEXPMONTH_"), 12},
                                       {QStringLiteral("BCOL_"), 1.0}, {QStringLiteral("BSUMSEB_"), 1200.0}, {QStringLiteral("ECOL_"), 1.0},
                                       {QStringLiteral("IDACCZT_"), costs}});
    ASSERT_GT(apronCard, 0);

    const QString menu = QStringLiteral("Питание ") + tag;
    const QString wear = QStringLiteral("Износ спецодежды ") + tag;
    t.Operation(QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ"), menu, true, "СЕБ.СУМ.", "20", "СчТЧ");
    t.Operation(QStringLiteral("АМОРТИЗАЦИЯ_МПЗ"), wear, false, "ДОК.СУМ.", "КСчТЧ", "СчТЧ");

    // Two days of the menu: four kilograms, then three.
    QList<int> requisitions;
    for (const auto& [number, date, quantity, entry, left] :
         {std::tuple{"МТ-1-", "03.06.2024", "4", "20>10.01:400.00:P:", "6.000:600.00"},
          std::tuple{"МТ-2-", "04.06.2024", "3", "20>10.01:300.00:P:", "3.000:300.00"}}) {
        SCOPED_TRACE(number);
        const int id = TypeRequisition(menu, QString::fromUtf8(number) + tag, QString::fromUtf8(date), warehouse, person, category,
                                       quantity);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";
        PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
        EXPECT_EQ(EntriesOf(id), QStringList{QString::fromUtf8(entry) + menu});
        EXPECT_EQ(CardState(card), QString::fromUtf8(left)) << "the products leave the card";
        requisitions << id;
    }
    const QStringList menuSheet = PrintThroughForm<TD0404DocForm>(t, QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ"), requisitions[0], "МЕНЮ_ТРЕБОВАНИЕ");
    // The first day's requisition printed: its category with the cost of the day, the product
    // with the quantity issued.
    const QStringList menuLines{QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ № МТ-1-") + tag, QStringLiteral("на 03.06.2024"),
                                QStringLiteral("Дети %1|0.00|0.00|0.00|0.00|400.00").arg(tag), QStringLiteral("Итого|||0.00|0.00|400.00"),
                                QStringLiteral("Гречка %1||4.00|0.00").arg(tag)};
    EXPECT_EQ(Among(menuSheet, menuLines), menuLines) << menuSheet.join(QLatin1Char('\n')).toStdString();

    // The month's amortization: the apron's twelfth.
    const QString number = QStringLiteral("АМ-") + tag;
    const int amortization = FillAmortization(wear, number, QStringLiteral("28.06.2024"));
    ASSERT_GT(amortization, 0);
    PostFromJournal(amortization, {IDYES}, {QStringLiteral("Провести документ?")});
    EXPECT_EQ(EntriesOf(amortization), QStringList{QStringLiteral("26>10.11:100.00:P:") + wear});
    const QStringList titleSheet =
        PrintThroughForm<TD0403DocForm>(t, QStringLiteral("АМОРТИЗАЦИЯ_МПЗ"), amortization, "ЗАГОЛОВОК");
    const QStringList titleLines{QStringLiteral("ДОКУМЕНТ № %1 от 28.06.2024").arg(number), QStringLiteral("Сумма документа|100.00"),
                                 QStringLiteral("Сумма прописью|Сто рублей 00 копеек")};
    EXPECT_EQ(Among(titleSheet, titleLines), titleLines) << titleSheet.join(QLatin1Char('\n')).toStdString();

    // The month's totals equal hledger's balances of the posted entries and move as written.
    {
        const std::map<int, qint64> now = Totals(accounts);
        EXPECT_EQ(now.at(stock) - before.at(stock), -7000000);
        EXPECT_EQ(now.at(kitchen) - before.at(kitchen), 7000000);
        EXPECT_EQ(now.at(inUse) - before.at(inUse), -1000000);
        EXPECT_EQ(now.at(costs) - before.at(costs), 1000000);
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(tPostingFixture::RegisterNetTurnovers(), hledger);
        const TItemBalances items = HledgerItemBalances(t.Forms.path(), {stock}, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(RegisterItemBalances({stock}), items);
    }

    // Unposted from the journal of documents: no entries, the products back on the card and the
    // totals where they were.
    PostFromJournal(amortization, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    EXPECT_TRUE(EntriesOf(amortization).isEmpty());
    for (int id : requisitions) {
        PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
        EXPECT_TRUE(EntriesOf(id).isEmpty());
    }
    EXPECT_EQ(CardState(card), QStringLiteral("10.000:1000.00"));
    EXPECT_EQ(Totals(accounts), before);
}

// One kind of strict-reporting forms: its operation's entry, its printed form and the lines it
// prints ("%1" the document's number, "%2" the tag of the run).
struct TFormsCase
{
    const char* Kind;
    const char* Debit;
    const char* Credit;
    const char* Print;
    std::initializer_list<const char*> Lines;
};

const TFormsCase kFormsCases[] = {
    {"ПОСТУПЛЕНИЕ_БСО", "10.06", "60.01", "ПРИХОДНЫЙ_ОРДЕР_БСО",
     {"ПРИХОДНЫЙ ОРДЕР № %1", "на приемку бланков строгой отчетности от 05.06.2024", "1.00|Квитанция %2|АБ|0001|0040|40.00|100.00",
      "|Итого|||||100.00"}},
    {"ПЕРЕМЕЩЕНИЕ_БСО", "10.06", "10.06", "ТРЕБОВАНИЕ_НАКЛАДНАЯ_БСО",
     {"ТРЕБОВАНИЕ-НАКЛАДНАЯ № %1", "на бланки строгой отчетности от 05.06.2024", "1.00|Квитанция %2|АБ|0001|0040|40.00|100.00",
      "|Итого|||||100.00"}},
    {"СПИСАНИЕ_БСО", "26", "10.06", "АКТ_СПИСАНИЯ_БСО",
     {"АКТ О СПИСАНИИ № %1", "бланков строгой отчетности от 05.06.2024", "1.00|Квитанция %2|АБ|0001|0040|40.00|100.00"}},
};

// A document of strict-reporting forms typed into its form and written: the warehouse and person
// (and the receiving ones of a transfer), the kind of forms, one row of the forms element with
// its numbers 0001 to 0040 at 2.50; the journal record's id.
int TypeFormsDocument(const QString& kind, const QString& operation, const QString& number, int warehouse, int person,
                      int formsKind, int element)
{
    QPointer<TD2501DocForm> form = OpenDocument<TD2501DocForm>(kind, 0);
    if (!form) {
        ADD_FAILURE() << "no strict-reporting forms form";
        return 0;
    }
    TScriptedMessageBoxes unexpected;
    TypeDocumentHeader(form, number, QStringLiteral("05.06.2024"), operation);
    form->ctRefChoiceFrameSclad->TakeFoundElement(warehouse);
    form->ctRefChoiceFrameMOL->TakeFoundElement(person);
    if (form->IsTransfer) {
        form->ctRefChoiceFrameNaSclad->TakeFoundElement(warehouse);
        form->ctRefChoiceFrameNaMOL->TakeFoundElement(person);
    } else {
        SetValue(form->Document->Header, "_IDVIDBSO_", cds::Value(formsKind));
    }
    form->ApplicationEvents1Idle();
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->ApplicationEvents1Idle();
    CommandOf(form->Commands.get(), QStringLiteral("Новая строка"))->trigger();
    EXPECT_EQ(form->Document->Rows->RecordCount(), 1);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    TDnDataSet* rows = form->Document->Rows;
    if (form->IsTransfer)
        SetValue(rows, "_IDVIDBSO_", cds::Value(formsKind));
    SetValue(rows, "_IDBSO_", cds::Value(element));
    form->ctRefChoiceFrameBSOExit();
    Type(form, "ctDBEditBNum", QStringLiteral("0001"));
    Type(form, "ctDBEditENum", QStringLiteral("0040"));
    Type(form, "ctDBEditSumSeb", QStringLiteral("2.50"));
    form->ApplicationEvents1Idle();
    return WriteAndClose(form, unexpected);
}

template <typename T>
void StrictFormsKinds(T& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    auto& host = t.Host();
    static int serial = 0;
    const QString tag = QString::number(++serial);
    QList<int> accounts;
    for (const TFormsCase& c : kFormsCases)
        for (const char* code : {c.Debit, c.Credit}) {
            ASSERT_GT(Acc(code), 0) << code;
            accounts << Acc(code);
        }
    const std::map<int, qint64> before = Totals(accounts);
    const int warehouse = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("БС-") + tag, QStringLiteral("Бухгалтерия ") + tag);
    const int person = t.Element(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("БМ-") + tag, QStringLiteral("Кассир ") + tag,
                                 {{QStringLiteral("OWNER_"), warehouse}});
    // The kind of forms: a group of the forms book owning its elements.
    const int formsKind = host.AddRow(QStringLiteral("СПРАВОЧНИК.БСО"),
                                      {{QStringLiteral("DESCR_"), QStringLiteral("Квитанции ") + tag}, {QStringLiteral("ELEMENT_"), QStringLiteral("0")}});
    const int element = host.AddRow(QStringLiteral("СПРАВОЧНИК.БСО"),
                                    {{QStringLiteral("OWNER_"), formsKind}, {QStringLiteral("DESCR_"), QStringLiteral("Квитанция ") + tag},
                                     {QStringLiteral("SERIE_"), QStringLiteral("АБ")}, {QStringLiteral("SUMSEB_"), 2.5}});
    QList<int> posted;
    for (const TFormsCase& c : kFormsCases) {
        SCOPED_TRACE(c.Kind);
        const QString kind = QString::fromUtf8(c.Kind);
        const QString operation = QStringLiteral("Бланки ") + kind + QLatin1Char(' ') + tag;
        t.Operation(kind, operation, false, "ДОК.СУМ.", c.Debit, c.Credit);
        const QString number = QStringLiteral("Б-") + tag + QLatin1Char('-') + QString::number(posted.size() + 1);
        const int id = TypeFormsDocument(kind, operation, number, warehouse, person, formsKind, element);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";
        PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
        EXPECT_EQ(EntriesOf(id), QStringList{QStringLiteral("%1>%2:100.00:P:%3").arg(QString::fromUtf8(c.Debit), QString::fromUtf8(c.Credit), operation)});
        const QStringList sheet = PrintThroughForm<TD2501DocForm>(t, kind, id, c.Print);
        QStringList lines;
        for (const char* line : c.Lines)
            lines << QString::fromUtf8(line).replace(QStringLiteral("%1"), number).replace(QStringLiteral("%2"), tag);
        EXPECT_EQ(Among(sheet, lines), lines) << sheet.join(QLatin1Char('\n')).toStdString();
        // The write-off act has no total line.
        EXPECT_EQ(sheet.contains(QStringLiteral("|Итого|||||100.00")), kind != QStringLiteral("СПИСАНИЕ_БСО"));
        posted << id;
    }
    {
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(tPostingFixture::RegisterNetTurnovers(), hledger);
        const std::map<int, qint64> now = Totals(accounts);
        EXPECT_EQ(now.at(Acc("10.06")) - before.at(Acc("10.06")), 0);
        EXPECT_EQ(now.at(Acc("60.01")) - before.at(Acc("60.01")), -1000000);
        EXPECT_EQ(now.at(Acc("26")) - before.at(Acc("26")), 1000000);
    }
    for (int id : posted) {
        PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
        EXPECT_TRUE(EntriesOf(id).isEmpty());
    }
    EXPECT_EQ(Totals(accounts), before);
}

}  // namespace

TEST_F(MatEndToEndFb, StrictFormsAreWrittenPostedPrintedAndUnposted) { StrictFormsKinds(*this); }
TEST_F(MatEndToEndDbf, StrictFormsAreWrittenPostedPrintedAndUnposted) { StrictFormsKinds(*this); }

TEST_F(MatEndToEndFb, RequisitionsAndAmortizationAreWrittenPostedPrintedAndUnposted) { MaterialsMonth(*this); }
TEST_F(MatEndToEndDbf, RequisitionsAndAmortizationAreWrittenPostedPrintedAndUnposted) { MaterialsMonth(*this); }
