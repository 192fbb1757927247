// The budget classification code opened from its book's window: the code is composed of the codes
// of the parts of the chosen kind, and a code of other than 17 characters (blanks aside) is
// refused; a new group and the code of twenty zeros are not checked.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uR1001RefForm.h"
#include "platform/cds/uClientDataSet.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

TEST(KbkCode, SeventeenCharactersBesideTheBlanks)
{
    // The parts of the accepted code have 3, 4, 7 and 3 characters, which make 17 with or without
    // blanks between them. The refused ones miss by one on either side, with 16 and 18, and the
    // empty code has 0.
    const QList<std::pair<QString, bool>> cases = {
        {"000 0102 1234567 121", true}, {"00001021234567121", true}, {"000 0102 1234567 12", false},
        {"000 0102 1234567 1211", false}, {"", false}};
    for (const auto& [code, ok] : cases)
        EXPECT_EQ(TR1001RefForm::HasKbkLength(code), ok) << code.toStdString();
}

class KbkForm : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        static bool rows = false;
        if (!rows) {
            // One row for each part of a code, with lengths that add up to 17 for both kinds: 3 +
            // 4 + 7 + 3 for expenses and 3 + 14 for incomes.
            Config->Exec({QStringLiteral("INSERT INTO SET0101 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9801, '000', 'Администратор', '1')"),
                          QStringLiteral("INSERT INTO SET0099 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9802, '0102', 'Раздел 0102', '1')"),
                          QStringLiteral("INSERT INTO SET0150 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9803, '1234567', 'Статья', '1')"),
                          QStringLiteral("INSERT INTO SET0038 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9804, '121', 'Фонд оплаты', '1')"),
                          QStringLiteral("INSERT INTO SET0063 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9805, '10102010010000', 'НДФЛ', '1')")});
            rows = true;
            // Groups of one level, for the new group of the length test.
            Config->Exec({QStringLiteral("UPDATE SET0001 SET LEVEL_ = 1 WHERE ID_ = %1").arg(BookKBK)});
            // The level is also put into the console's catalogue data set, since the UPDATE above
            // changes only the stored row and not the copy already loaded.
            if (TDnDataSet* catalogue = Config->Console->DataSetByName(QStringLiteral("RefDataSet")))
                if (catalogue->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(BookKBK)), true)) {
                    catalogue->Edit();
                    catalogue->SetFieldValue(QStringLiteral("_LEVEL_"), cds::Value(qint64(1)), true);
                    catalogue->Post();
                }
        }
    }

    // Picks the kind of classification by a click, so the handlers that switch the visible parts
    // and rebuild the code are run.
    static void Choose(TR1001RefForm* form, const QString& value)
    {
        for (auto* b : form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupVidKlass"))->findChildren<QRadioButton*>())
            if (b->property("Value").toString() == value)
                b->click();
    }

    // Stores a part's identifier in the current record and then rebuilds the code. The column is
    // given without the leading underscore that data set fields carry, so "IDPPP_" sets "_IDPPP_".
    // BuildCode is called by hand because the value bypasses the choice frame.
    static void Part(TR1001RefForm* form, const char* column, int id)
    {
        TDnDataSet* set = form->FReference->MainDataSet;
        set->Edit();
        set->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(column), cds::Value(qint64(id)), true);
        set->Post();
        form->BuildCode();
    }
};

TEST_F(KbkForm, TheCodeIsComposedOfThePartsOfItsKind)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.КБК"));
    ASSERT_NE(list, nullptr);
    auto* form = qobject_cast<TR1001RefForm*>(list->OpenElement(4));
    ASSERT_NE(form, nullptr);
    Choose(form, QStringLiteral("0"));
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameRazdel"))->isHidden());
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameVidDoh"))->isHidden());
    Part(form, "IDPPP_", 9801);
    Part(form, "IDRAZDEL_", 9802);
    Part(form, "IDCELST_", 9803);
    Part(form, "IDVIDR_", 9804);
    // The codes of the four parts are joined in order with one blank between them; the label
    // beside a part shows its description.
    EXPECT_EQ(form->ctDBEditCode->text(), QStringLiteral("000 0102 1234567 121"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("ctStaticTextCelst"))->text(), QStringLiteral("Статья"));
    // Incomes: the administrator and the kind of income.
    Choose(form, QStringLiteral("1"));
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameRazdel"))->isHidden());
    Part(form, "IDVIDDOH_", 9805);
    EXPECT_EQ(form->ctDBEditCode->text(), QStringLiteral("000 10102010010000"));
    form->ctDBEditDescr->setText(QStringLiteral("НДФЛ"));
    ASSERT_TRUE(form->cmdWriteExecute());
    // The identifier is read before the form closes and is then used to find the stored row.
    const int id = form->FReference->GetCurrentItem(false);
    form->close();
    list->close();
    Flush();
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.КБК"), id, QStringLiteral("CODE_,VIDKLASS_,IDPPP_,IDVIDDOH_")),
              QStringLiteral("000 10102010010000|1|9801|9805"));
}

TEST_F(KbkForm, ACodeOfAnotherLengthIsRefused)
{
    struct TCase
    {
        int Mode;
        QString Code;
        bool Written;
    };
    // The first two codes have 16 and 18 characters and are refused in mode 4, a new element.
    // Twenty zeros pass in the same mode although they are 20 long, and mode 3, a new group,
    // accepts a code as short as "01".
    const QList<TCase> cases = {{4, "000 0102 1234567 12", false}, {4, "000 0102 1234567 1212", false},
                                {4, "00000000000000000000", true}, {3, "01", true}};
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code.toStdString());
        TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.КБК"));
        ASSERT_NE(list, nullptr);
        auto* form = qobject_cast<TR1001RefForm*>(list->OpenElement(c.Mode));
        ASSERT_NE(form, nullptr);
        form->ctDBEditCode->setText(c.Code);
        form->ctDBEditDescr->setText(QStringLiteral("Код %1").arg(++n));
        // The form is marked by hand so that the write does not depend on whether setText counts
        // as an edit.
        form->MarkModified();
        // The answer is queued before the write, as a refusal shows a message box that would
        // otherwise wait for a user.
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_EQ(form->cmdWriteExecute(), c.Written);
        if (c.Written) {
            // An accepted code raises no message, so the queued answer is left over and has to be
            // dropped.
            boxes.DiscardPending();
            EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.КБК"), form->FReference->GetCurrentItem(false), QStringLiteral("CODE_")), c.Code);
        } else {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Длина кода КБК должна быть 17 символов"));
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
            // A refusal leaves the typed code in the field for the user to correct.
            EXPECT_EQ(form->ctDBEditCode->text(), c.Code);
        }
        {
            // Closing gets its own script, separate from the answers of the write. The modified
            // flag is cleared so that the refused code is abandoned, and an answer that was not
            // used is discarded.
            TScriptedMessageBoxes closing{IDNO};
            form->FIsModified = false;
            form->close();
            RunCloseQueue();
            closing.DiscardPending();
        }
        // The list is closed after its element form, and the flush ends the case before the next
        // one opens the same book.
        list->close();
        Flush();
    }
}
