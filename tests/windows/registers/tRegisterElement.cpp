// The materials and goods card window offscreen: a begin amount corrected by hand recomputes the
// unit cost on the user's yes (never for batch-valued items), the write reaches the database, the
// register list without re-reading and the protocol; a card that is gone is told, not opened.

#include "tRegFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegisterElement.h"
#include "windows/registers/uRegisterElementForm.h"

#include <QLineEdit>
#include <QPointer>

using namespace tRegForms;

namespace {

// Runs under both suites of the fixture header, TRegFormsSuite<false> and TRegFormsSuite<true>.
// Members of the base are reached through "this->" because the base depends on T.
template <typename T>
class RegisterElement : public T
{
protected:
    // The begin and end figures agree with each other, 4 units for 40 at 10 each, so a later
    // difference can only come from what the test changes.
    int MakeCard(int item)
    {
        return this->Card(kMaterials, {{QStringLiteral("IDNOM"), cds::Value(item)},
                                       {QStringLiteral("BCOL"), cds::Value(4.0)},
                                       {QStringLiteral("BSUMSEB"), cds::Value(40.0)},
                                       {QStringLiteral("BSUMEDSEB"), cds::Value(10.0)},
                                       {QStringLiteral("ECOL"), cds::Value(4.0)},
                                       {QStringLiteral("ESUMSEB"), cds::Value(40.0)},
                                       {QStringLiteral("ESUMEDSEB"), cds::Value(10.0)}});
    }
};

TYPED_TEST_SUITE(RegisterElement, Suites);

TYPED_TEST(RegisterElement, ACorrectedBeginAmountRecomputesTheUnitCostAndReachesListAndProtocol)
{
    const int id = this->MakeCard(3);
    // The valuation method of item 3. The question about the unit cost depends on it, so it is set
    // before the card is opened.
    this->Db()->Services.Methods[3] = QStringLiteral("5");
    TRegister list(nullptr, true, false, kMaterials);
    list.Services = &this->Db()->Services;
    ASSERT_TRUE(list.Open());
    // Set before the card is written, so that the check further down proves the write puts its
    // values into a read-only list and leaves it read-only.
    list.MainDataSet->ctClientDataSet1->SetReadOnly(true);
    auto* card = new TRegisterElement(&list, kMaterials, id, true, false);
    ASSERT_TRUE(card->Valid);
    QPointer<TRegisterElementForm> form = new TRegisterElementForm(card, QStringLiteral("Карточка"), 0,
                                                                   QStringLiteral("REGISTERELEMENT_"), QStringLiteral("REGISTERELEMENT"));
    QLineEdit* amount = form->Edits.value(QStringLiteral("_BSUMSEB_"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), QStringLiteral("40.00"));
    EXPECT_TRUE(form->Edits.value(QStringLiteral("_SHOTCODE_"))->isReadOnly());
    amount->setText(QStringLiteral("50"));
    // QLineEdit::setText clears the modified flag and does not emit editingFinished. The test does
    // both by hand to look like typing followed by leaving the field.
    amount->setModified(true);
    {
        // The scripted yes holds only inside this block. Any message during the write below would
        // go unanswered by it.
        TScriptedMessageBoxes yes({IDYES});
        emit amount->editingFinished();
        ASSERT_EQ(yes.Asked().size(), 1u);
        EXPECT_EQ(yes.Asked()[0].Text, QStringLiteral("Пересчитать цену единицы?"));
        EXPECT_EQ(yes.Asked()[0].Caption, QStringLiteral("Контроль сумм"));
    }
    // 50 / 4 units = 12.5, shown with six decimals, while the amount field above shows two.
    EXPECT_EQ(form->Edits.value(QStringLiteral("_BSUMEDSEB_"))->text(), QStringLiteral("12.500000"));
    // The idle handler is called directly, since no event loop runs here; the write button is
    // checked after it.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdWrite->isEnabled());
    EXPECT_TRUE(form->cmdWriteExecute());
    const auto rows = this->Db()->Rows(kMaterials);
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(rows.first(), "BSUMSEB_"), 50);
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(rows.first(), "BSUMEDSEB_"), 12.5);
    // The end amount keeps its 40: correcting the begin amount does not carry over to the end
    // balance.
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(rows.first(), "ESUMSEB_"), 40);
    // The list shows the new values without re-reading and stays read-only.
    ASSERT_TRUE(list.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault));
    EXPECT_DOUBLE_EQ(list.MainDataSet->GetFieldValue(QStringLiteral("_BSUMSEB_")).toDouble(), 50);
    EXPECT_TRUE(list.MainDataSet->ctClientDataSet1->ReadOnly());
    // The new values must not count as pending changes of the list, or a later write of the list
    // could save them a second time.
    EXPECT_EQ(list.MainDataSet->ChangeCount(), 0);
    const auto protocol = this->Db()->Rows(QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"));
    // The protocol table is emptied before each test, so exactly one row means the write was
    // logged once.
    ASSERT_EQ(protocol.size(), 1);
    EXPECT_EQ(tRegisterFixture::Text(protocol.first(), "EVENT_"), QStringLiteral("Изменение"));
    EXPECT_EQ(tRegisterFixture::Text(protocol.first(), "OBJTYPE_"), QStringLiteral("Регистр Мат."));
    // The window goes before the local list, because its card holds a pointer to that list.
    delete form.data();
}

// The recomputed price is amount / quantity, compared with the stored one. With method "5", 50 / 4
// = 12.5 differs from 10 and is asked. With "0", 10 / 3 equals the stored 3.333333 to six decimals
// and is not. Methods "1" and "4" do not ask although 12.5 differs from 10. With no quantity the
// price is 0, which is asked against a stored 10 but not against a stored 0.
TYPED_TEST(RegisterElement, TheUnitCostQuestionFollowsTheValuationMethodAndTheQuantity)
{
    struct TCase
    {
        const char* Method;
        double Quantity, Amount, Stored;
        bool Asked;
        // Compared only when Asked is true; in the other cases the value is not checked.
        double Unit;
    };
    const TCase cases[] = {
        {"5", 4, 50, 10, true, 12.5},   {"0", 3, 10, 3.333333, false, 3.333333}, {"1", 4, 50, 10, false, 0},
        {"4", 4, 50, 10, false, 0},     {"5", 0, 50, 10, true, 0},                {"5", 0, 50, 0, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Method) + " " + std::to_string(c.Quantity) + " " + std::to_string(c.Stored));
        // Leaves each case with a single card, its own.
        tRegForms::ClearTables({kMaterials});
        const int id = this->Card(kMaterials, {{QStringLiteral("IDNOM"), cds::Value(9)},
                                               {QStringLiteral("BCOL"), cds::Value(c.Quantity)},
                                               {QStringLiteral("BSUMSEB"), cds::Value(c.Amount)},
                                               {QStringLiteral("BSUMEDSEB"), cds::Value(c.Stored)}});
        this->Db()->Services.Methods[9] = QString::fromLatin1(c.Method);
        TRegister list(nullptr, false, false, kMaterials);
        list.Services = &this->Db()->Services;
        TRegisterElement card(&list, kMaterials, id, false, false);
        // The start value -1 is no possible answer, so the case that expects 0 proves that the
        // method has set the result.
        double unit = -1;
        EXPECT_EQ(card.UnitCostToAsk(true, false, unit), c.Asked);
        if (c.Asked)
            EXPECT_DOUBLE_EQ(unit, c.Unit);
    }
}

// A card knows the register it belongs to: the write-off method is asked for goods or materials.
TYPED_TEST(RegisterElement, ACardOfTheGoodsRegisterIsAGoodsCard)
{
    for (const auto& [key, goods] : {std::pair{kMaterials, false}, std::pair{kGoods, true}}) {
        SCOPED_TRACE(key.toStdString());
        // There is no list and no card is stored here under this id, so the answer can come only
        // from the register key.
        TRegisterElement card(nullptr, key, 4242, false, false);
        EXPECT_EQ(card.IsGoods(), goods);
    }
}

TYPED_TEST(RegisterElement, ACardThatIsGoneIsToldAndNoWindowOpens)
{
    TRegisterElement card(nullptr, kMaterials, 4242, true, false);
    TScriptedMessageBoxes ok({IDOK});
    // The card is missing, so the call must return false after one message. That message needs a
    // scripted answer, because the fixture's own boxes expect none.
    EXPECT_FALSE(card.ShowCard(2));
    ASSERT_EQ(ok.Asked().size(), 1u);
    EXPECT_EQ(ok.Asked()[0].Text, QStringLiteral("Ошибка доступа к регистру!\rОбновите выборку!"));
    EXPECT_EQ(ok.Asked()[0].Caption, QStringLiteral("Регистр"));
}

}  // namespace
