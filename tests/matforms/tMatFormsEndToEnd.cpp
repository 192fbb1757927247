// A month of materials documents through their forms, on embedded Firebird and on a dBASE folder:
// two menu requisitions whose products are picked from the materials register ("Подбор") and the
// monthly amortization of materials in use filled from it ("Заполнить"), written, posted from the
// journal of documents with the entries written out below by hand, printed through their forms
// (the amortization, which has no form of its own, through the document's title page) and
// unposted again. The requisitions take their products from the register's card and unposting
// gives them back; the totals of the month equal `hledger balance` over the posted entries, and the
// materials account's balance by item, amount and quantity, equals hledger's.

#include "matforms/uD0403DocForm.h"
#include "matforms/uD0404DocForm.h"
#include "matforms/uMatFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tFormsPosting.h"
#include "tPostingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "documents/uDocument.h"
#include "references/uRefChoiceFrame.h"
#include "regforms/uRegFormsRegistration.h"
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

}  // namespace

TEST_F(MatEndToEndFb, RequisitionsAndAmortizationAreWrittenPostedPrintedAndUnposted) { MaterialsMonth(*this); }
TEST_F(MatEndToEndDbf, RequisitionsAndAmortizationAreWrittenPostedPrintedAndUnposted) { MaterialsMonth(*this); }
