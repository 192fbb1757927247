// A new goods receipt of the demo organisation typed into the goods form as its user types it:
// the operation "Поступление товаров от поставщика", the supplier, contract, warehouse and
// storekeeper, two goods found in the book by their codes with their quantities and prices,
// "Записать", then "Провести". The rows take their stock account and analytics from the item and
// the operation and their VAT rate from the item, whether VAT was ticked before the goods were
// chosen or after; the posted receipt has its entries on 41.01, 60.01 and 19.03, and the totals
// and the goods register follow. A receipt whose row is left without its account is refused with
// the row and the account named, and stays unposted. While the receipt is typed the counterparty and
// contract stay open once the operation is chosen, the row shows its item, the header's sum and
// quantity follow the rows, "Новая строка" adds a row from every page and a changed price
// recalculates its row without a question.

#include "programs/demo/uDemoBook.h"

#include "tDocumentFixture.h"
#include "docforms/entries/tFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "docforms/goods/uD1301DocForm.h"
#include "docforms/goods/uGoodsRegistration.h"
#include "engine/documents/uDocument.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <map>

namespace tDemoGoodsReceipt {

using namespace tFormsFixture;

const QString kOperation = QStringLiteral("Поступление товаров от поставщика");

class DemoGoodsReceipt : public tDocumentFixture::TDocumentsSuite<false>
{
protected:
    void SetUp() override
    {
        TDocumentsSuite<false>::SetUp();
        RegisterDocumentForms();
        RegisterGoodsForms();
        auto& host = Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        static bool built = false;
        if (!built) {
            TDemoBook book(QStringLiteral(DN_SOURCE_DIR "/data/demo"));
            ASSERT_TRUE(book.Build()) << book.Error.toStdString();
            built = true;
        }
    }
    void TearDown() override { CloseForms(); }
};

// The id of a book's row by its code.
int IdOf(const QString& table, const QString& code)
{
    TDnDataSet set(nullptr, table);
    if (!set.Open())
        return 0;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
        if (FormText(set.GetFieldValue(QStringLiteral("_CODE_"))) == code)
            return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

// The form made the active window again (a choice takes the activation away).
void Activate(TD1301DocForm* form)
{
    QApplication::setActiveWindow(form);
    form->ApplicationEvents1Idle();
}

// A new goods receipt of the demo in its form up to its operation: the organisation, number, date
// and the operation chosen.
QPointer<TD1301DocForm> ReceiptWithOperation(const QString& number)
{
    auto* doc = new TDocument(nullptr, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domNew))
        return nullptr;
    QPointer<TD1301DocForm> form = LastOf<TD1301DocForm>(before);
    if (!form)
        return form;
    Choose(form->ctRefChoiceFrameURL, QStringLiteral("Вектор-Трейд"));
    Type(form, "ctDBEditDocNum", number);
    Type(form, "ctDBEditDocDate", QStringLiteral("24.03.2025"));
    QComboBox* operations = form->ctEnumChoiceFrameHOper->ctDBComboBox;
    const int index = operations->findText(kOperation);
    EXPECT_GE(index, 0);
    operations->setCurrentIndex(index);
    emit operations->activated(index);
    Activate(form);
    return form;
}

// The supplier ТехСнаб with its contract, the warehouse and its storekeeper chosen.
void ChooseParties(TD1301DocForm* form)
{
    Choose(form->ctRefChoiceFrameKAG, QStringLiteral("ТехСнаб"));
    Choose(form->ctRefChoiceFrameDog, QStringLiteral("П-14/25"));
    Choose(form->ctRefChoiceFrameSclad, QStringLiteral("Основной склад"));
    Choose(form->ctRefChoiceFrameMOL, QStringLiteral("Кузнецова"));
    Activate(form);
}

// A new goods receipt of the demo in its form: the organisation, number, date, the operation, the supplier ТехСнаб
// with its contract, the warehouse and its storekeeper; VAT ticked when asked.
QPointer<TD1301DocForm> NewReceipt(const QString& number, bool vat)
{
    QPointer<TD1301DocForm> form = ReceiptWithOperation(number);
    if (!form)
        return form;
    ChooseParties(form);
    EXPECT_TRUE(form->ctDBCheckBoxDocNDS->isEnabled());
    if (vat)
        form->ctDBCheckBoxDocNDS->click();
    return form;
}

// The page of the document's header, where "Записать" and "Провести" are pressed.
void ToHeader(TD1301DocForm* form)
{
    form->ctPageControl->setCurrentIndex(0);
    Activate(form);
}

// "Новая строка", the item found by its code, its quantity and price typed.
void AddItem(TD1301DocForm* form, const QString& code, const QString& quantity, const QString& price)
{
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    Activate(form);
    QAction* add = form->Commands->Action(QStringLiteral("cmdAddElement"));
    ASSERT_TRUE(add && add->isEnabled());
    add->trigger();
    Choose(form->ctRefChoiceFrameNom, code);
    Activate(form);
    Type(form, "ctDBEditCol", quantity);
    Type(form, "ctDBEditSumEdPrihod", price);
}

// The document's entries: "debit[analytics 1,2]>credit[analytics 1,2]:sum:posted", sorted.
QStringList EntriesOf(int documentId)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(documentId), QStringLiteral("="), QStringLiteral("and"), true);
    QStringList entries;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
        auto side = [&set](const char* s) {
            const QString suffix = QString::fromLatin1(s);
            return AccountCodeById(RefIdOf(set.GetFieldValue(QStringLiteral("_IDACC") + suffix))).trimmed() +
                   QStringLiteral("[%1,%2]").arg(RefIdOf(set.GetFieldValue(QStringLiteral("_IDANL1") + suffix)))
                       .arg(RefIdOf(set.GetFieldValue(QStringLiteral("_IDANL2") + suffix)));
        };
        entries << side("DT_") + QLatin1Char('>') + side("CT_") + QLatin1Char(':') +
                       QString::number(set.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2) + QLatin1Char(':') +
                       FormText(set.GetFieldValue(QStringLiteral("_ISPOST_")));
    }
    entries.sort();
    return entries;
}

// The March turnover (debit less credit, kopecks) of the accounts in the bookkeeping totals.
std::map<QString, qint64> MarchTurnovers(const QStringList& codes)
{
    std::map<QString, qint64> result;
    for (const QString& code : codes)
        result[code] = 0;
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    if (!set.Open())
        return result;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
        const QString code = AccountCodeById(RefIdOf(set.GetFieldValue(QStringLiteral("_IDACC_")))).trimmed();
        if (FormText(set.GetFieldValue(QStringLiteral("_TYPE_"))) != QStringLiteral("С") || !codes.contains(code))
            continue;
        result[code] += qRound64(set.GetFieldValue(QStringLiteral("_OBDT3_")).toDouble() * 100) -
                        qRound64(set.GetFieldValue(QStringLiteral("_OBCT3_")).toDouble() * 100);
    }
    return result;
}

// The quantity the goods register holds of the item.
double InRegister(int item)
{
    TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"));
    double quantity = 0;
    if (cards.Open())
        for (cards.First(); !cards.ctClientDataSet1->Eof(); cards.ctClientDataSet1->Next())
            if (RefIdOf(cards.GetFieldValue(QStringLiteral("_IDNOM_"))) == item)
                quantity += cards.GetFieldValue(QStringLiteral("_ECOL_")).toDouble();
    return quantity;
}

QString PostedState(int documentId)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    return journal.Open() && journal.LocateRecord(QStringLiteral("_ID_"), cds::Value(documentId), false, cds::LocateDefault)
               ? FormText(journal.GetFieldValue(QStringLiteral("_ISPOST_")))
               : QStringLiteral("not found");
}

const QStringList kAccounts = {QStringLiteral("41.01"), QStringLiteral("60.01"), QStringLiteral("19.03")};

// Two goods received from ТехСнаб: 2 МФУ at 15,000 and 3 printers at 8,400. VAT of 20 % ticked
// before the goods comes on top of the prices; ticked after them, it is taken out of the prices
// typed (the form keeps a row's total when its VAT is switched). Each row is kept on 41.01 by its
// item and the warehouse, owed to the supplier on 60.01 by its contract, and its VAT goes to
// 19.03; the posted receipt is marked in the journal, its March turnovers are in the totals and
// its goods in the register.
TEST_F(DemoGoodsReceipt, ReceiptTypedIntoTheFormPostsItsEntriesIntoTheTotalsAndTheRegister)
{
    struct TCase
    {
        const char* Name;
        const char* Number;
        bool VatBefore;   // VAT ticked before the goods are chosen
        bool VatAfter;    // after, the rows recalculated as the form asks
        double Rate;
        qint64 Mfu, Printers, Vat;   // the entries' amounts, kopecks
    };
    const TCase cases[] = {
        {"VAT ticked before the goods", "ТС-90", true, false, 20, 3000000, 2520000, 600000 + 504000},
        {"VAT ticked after the goods", "ТС-91", false, true, 20, 2500000, 2100000, 500000 + 420000},
        {"without VAT", "ТС-92", false, false, 0, 3000000, 2520000, 0},
    };
    const int mfu = IdOf(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("Т-001"));
    const int printer = IdOf(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("Т-002"));
    const int store = IdOf(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("01"));
    const int supplier = IdOf(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("002"));
    const int contract = IdOf(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("П-14/25"));
    ASSERT_TRUE(mfu && printer && store && supplier && contract);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::map<QString, qint64> before = MarchTurnovers(kAccounts);
        const double mfuBefore = InRegister(mfu), printerBefore = InRegister(printer);
        TScriptedMessageBoxes boxes;
        QPointer<TD1301DocForm> form = NewReceipt(QString::fromUtf8(c.Number), c.VatBefore);
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(AddItem(form, QStringLiteral("Т-001"), QStringLiteral("2"), QStringLiteral("15000")));
        ASSERT_NO_FATAL_FAILURE(AddItem(form, QStringLiteral("Т-002"), QStringLiteral("3"), QStringLiteral("8400")));
        // The form with its two rows, pictured when asked.
        if (const QString shot = qEnvironmentVariable("DN_DEMO_RECEIPT_SHOT"); !shot.isEmpty() && &c == cases) {
            const int page = form->ctPageControl->currentIndex();
            form->ctPageControl->setCurrentIndex(1);   // "Таблица"
            form->window()->grab().save(shot);
            form->ctPageControl->setCurrentIndex(page);
        }
        if (c.VatAfter) {
            boxes.Queue(IDYES);   // "Пересчитать суммы по документу?"
            form->ctDBCheckBoxDocNDS->click();
        }
        // Each row: its item's stock account, the item and the warehouse on it, the supplier and
        // the contract on the credit and VAT accounts, the item's rate.
        TDnDataSet* rows = form->Document->Rows;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->ctClientDataSet1->Next()) {
            const int item = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
            auto side = [rows](const char* s) {
                const QString suffix = QString::fromLatin1(s);
                return AccountCodeById(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC") + suffix))).trimmed() +
                       QStringLiteral("[%1,%2]").arg(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1") + suffix)))
                           .arg(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2") + suffix)));
            };
            EXPECT_EQ(AccountCodeById(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_")))).trimmed(), QStringLiteral("41.01"));
            EXPECT_EQ(side("BS_"), QStringLiteral("41.01[%1,%2]").arg(item).arg(store));
            EXPECT_EQ(side("KS_"), QStringLiteral("60.01[%1,%2]").arg(supplier).arg(contract));
            EXPECT_EQ(side("DS_"), QStringLiteral("19.03[%1,%2]").arg(supplier).arg(contract));
            EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_STNDS_")).toDouble(), c.Rate);
        }
        ToHeader(form);
        ASSERT_TRUE(Press(form, "ctBitBtnOK"));
        const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
        ASSERT_GT(id, 0);
        EXPECT_EQ(PostedState(id), QStringLiteral("0"));
        ASSERT_TRUE(Press(form, "ctBitBtnPost"));
        for (const auto& asked : boxes.Asked())
            if (asked.Text != QStringLiteral("Пересчитать суммы по документу?"))
                ADD_FAILURE() << "asked: " << asked.Text.toStdString();
        boxes.DiscardPending();

        EXPECT_EQ(PostedState(id), QStringLiteral("1"));
        auto amount = [](qint64 kopecks) { return QString::number(kopecks / 100.0, 'f', 2); };
        QStringList expected = {
            QStringLiteral("41.01[%1,%2]>60.01[%3,%4]:%5:1").arg(mfu).arg(store).arg(supplier).arg(contract).arg(amount(c.Mfu)),
            QStringLiteral("41.01[%1,%2]>60.01[%3,%4]:%5:1").arg(printer).arg(store).arg(supplier).arg(contract).arg(amount(c.Printers))};
        if (c.Vat)
            expected << QStringLiteral("19.03[%1,%2]>60.01[%1,%2]:%3:1").arg(supplier).arg(contract).arg(amount(c.Vat));
        expected.sort();
        EXPECT_EQ(EntriesOf(id).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        const std::map<QString, qint64> after = MarchTurnovers(kAccounts);
        EXPECT_EQ(after.at(QStringLiteral("41.01")) - before.at(QStringLiteral("41.01")), c.Mfu + c.Printers);
        EXPECT_EQ(after.at(QStringLiteral("19.03")) - before.at(QStringLiteral("19.03")), c.Vat);
        EXPECT_EQ(after.at(QStringLiteral("60.01")) - before.at(QStringLiteral("60.01")), -(c.Mfu + c.Printers + c.Vat));
        EXPECT_EQ(InRegister(mfu) - mfuBefore, 2);
        EXPECT_EQ(InRegister(printer) - printerBefore, 3);
    }
}

// The receipt's row left without its account (the user cleared "Счет"): "Провести" is refused
// with the row and the account named; the receipt stays unposted in the journal, without
// entries, and neither the totals nor the register move.
TEST_F(DemoGoodsReceipt, ReceiptWhoseRowLacksItsAccountIsRefusedAndStaysUnposted)
{
    const int scanner = IdOf(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("Т-003"));
    const std::map<QString, qint64> before = MarchTurnovers(kAccounts);
    const double inRegister = InRegister(scanner);
    TScriptedMessageBoxes boxes;
    QPointer<TD1301DocForm> form = NewReceipt(QStringLiteral("ТС-93"), true);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(AddItem(form, QStringLiteral("Т-003"), QStringLiteral("1"), QStringLiteral("5000")));
    form->ctAnalitFrameEltBS->TypeAccountCode(QString());
    EXPECT_EQ(RefIdOf(form->Document->Rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), 0);
    ToHeader(form);
    ASSERT_TRUE(Press(form, "ctBitBtnOK"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(boxes.Asked().empty());

    boxes.Queue(IDOK);
    ASSERT_TRUE(Press(form, "ctBitBtnPost"));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption.toStdString(), "Режим проведения");
    EXPECT_EQ(boxes.Asked()[0].Text.toStdString(),
              "Документ не проведен: не заполнены счета, по которым формируются его проводки!\r\n"
              "В строке № 1 не заполнен счет «Счет» (дебет проводки «Поступление товаров от поставщика»)");
    EXPECT_TRUE(form) << "the form stays open";
    EXPECT_EQ(PostedState(id), QStringLiteral("0"));
    EXPECT_TRUE(EntriesOf(id).isEmpty()) << EntriesOf(id).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(MarchTurnovers(kAccounts), before);
    EXPECT_EQ(InRegister(scanner), inRegister);
}

// The receipt typed as a user types it, watched at each step: the operation chosen, "Контрагент" and
// "Договор" stay open (its accounts 60.01 and 19.03 are kept by counterparty and contract); the
// item chosen shows in "Номенкл."; the header's "Сумма" and "Кол-во" follow each row as its
// quantity and price are left; "Новая строка" adds the second row from the header's page; the
// first row's price changed recalculates its total and the header without any question.
TEST_F(DemoGoodsReceipt, TypingAReceiptKeepsItsFieldsOpenAndItsTotalsCurrentWithoutQuestions)
{
    TScriptedMessageBoxes boxes;
    QPointer<TD1301DocForm> form = ReceiptWithOperation(QStringLiteral("ТС-95"));
    ASSERT_TRUE(form);
    for (QWidget* panel : {form->ctPanelKAG, form->ctPanelDog})
        EXPECT_TRUE(panel->isEnabled()) << panel->objectName().toStdString();
    ChooseParties(form);
    EXPECT_TRUE(form->ctPanelKAG->isEnabled());
    EXPECT_TRUE(form->ctPanelDog->isEnabled());

    // The number an edit of the header shows.
    auto shown = [&form](const char* edit) {
        auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(edit));
        return e ? e->text().remove(QChar(0x00a0)).remove(u' ').replace(u',', u'.').toDouble() : -1.0;
    };
    ASSERT_NO_FATAL_FAILURE(AddItem(form, QStringLiteral("Т-001"), QStringLiteral("2"), QStringLiteral("15000")));
    EXPECT_TRUE(form->ctRefChoiceFrameNom->ctDBEdit->text().contains(QStringLiteral("МФУ лазерное А4")))
        << form->ctRefChoiceFrameNom->ctDBEdit->text().toStdString();
    EXPECT_DOUBLE_EQ(shown("ctDBEditDocSum"), 30000.0);
    EXPECT_DOUBLE_EQ(shown("ctDBEditDocCol"), 2.0);

    // The second row from the header's page.
    ToHeader(form);
    QAction* add = form->Commands->Action(QStringLiteral("cmdAddElement"));
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isEnabled());
    add->trigger();
    ASSERT_EQ(form->Document->Rows->RecordCount(), 2);
    Choose(form->ctRefChoiceFrameNom, QStringLiteral("Т-002"));
    Activate(form);
    EXPECT_TRUE(form->ctRefChoiceFrameNom->ctDBEdit->text().contains(QStringLiteral("Принтер лазерный А4")))
        << form->ctRefChoiceFrameNom->ctDBEdit->text().toStdString();
    Type(form, "ctDBEditCol", QStringLiteral("3"));
    Type(form, "ctDBEditSumEdPrihod", QStringLiteral("8400"));
    EXPECT_DOUBLE_EQ(shown("ctDBEditDocSum"), 55200.0);
    EXPECT_DOUBLE_EQ(shown("ctDBEditDocCol"), 5.0);

    // The first row's price changed: its total and the header follow, nothing is asked.
    form->Document->Rows->First();
    Activate(form);
    Type(form, "ctDBEditSumEdPrihod", QStringLiteral("16000"));
    EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 32000);
    EXPECT_DOUBLE_EQ(shown("ctDBEditDocSum"), 57200.0);
    for (const auto& asked : boxes.Asked())
        ADD_FAILURE() << "asked: " << asked.Text.toStdString();
}

}  // namespace tDemoGoodsReceipt
