// The element form of items of nomenclature and of materials opened from their books' windows:
// the kind choice following the item's type, the materials' layout, the captions of the price
// types, the chosen-items flag by the option, and an item written through the form as isql-fb
// reads it.

#include "windows/references/tReferencesFixture.h"
#include "windows/elementforms/tIndependentReaders.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uR0202RefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace {

const QString kNom = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
const QString kMat = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");

// Clicks the option whose "Value" property equals the value, so the form's click handlers run as
// they do for a user. A value that no option has clicks nothing. The group must exist, so this
// cannot be used on the materials form, which has none.
void ChooseType(QWidget* form, const QString& value)
{
    for (auto* b : form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupKind"))->findChildren<QRadioButton*>())
        if (b->property("Value").toString() == value)
            b->click();
}

}  // namespace

class ItemForms : public TReferencesSuite
{
protected:
    // The rows have fixed identifiers and outlive a single test, so a static flag lets them be
    // inserted once per process. Tests that change item 9401 therefore leave it changed for those
    // that run later.
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        static bool rows = false;
        if (!rows) {
            rows = true;
            // The kinds cover the cases of the type test: a group (9410), one goods kind (9411)
            // and two service kinds (9412 and 9413), two being needed to tell a kept kind from the
            // first one found. Item 9401 starts as goods with kind 9411.
            Config->Exec({
                QStringLiteral("INSERT INTO SET0035 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (9410, 0, 'ГВ', 'Группа видов', '0', '')"),
                QStringLiteral("INSERT INTO SET0035 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (9411, 0, 'ВТ', 'Вид товара', '1', '0')"),
                QStringLiteral("INSERT INTO SET0035 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (9412, 0, 'ВУ', 'Вид услуги', '1', '4')"),
                QStringLiteral("INSERT INTO SET0035 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (9413, 0, 'ВУ2', 'Вид услуги 2', '1', '4')"),
                QStringLiteral("INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_, IDVIDNOM_) VALUES "
                               "(9401, 0, 'Н1', 'Гвозди', '1', '0', 9411)"),
                QStringLiteral("INSERT INTO SET0201 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (9451, 0, 'М1', 'Доска', '1')"),
            });
        }
    }

    // Opens the book's list, moves its data set to the identifier and opens the element form from
    // there; the form works on the record that is current in the list. With the identifier left at
    // 0 the cursor stays where it is, which suits a new item. The result is null when the list
    // does not open or the form is of another class, so callers assert it.
    static TR0202RefForm* Open(const QString& key, int mode, int id = 0)
    {
        TReferenceForm* list = OpenBook(key);
        if (!list)
            return nullptr;
        if (id != 0)
            list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        return qobject_cast<TR0202RefForm*>(list->OpenElement(mode));
    }

    // Drops whatever a test left unsaved and closes each window. The modified flag is cleared and
    // the cached updates are cancelled before the windows are told to close, so that an unfinished
    // edit neither holds up the closing nor stays in the data set. It does nothing to windows when
    // there is no MDI area, but the close queue is still run.
    static void CloseAll()
    {
        if (auto* area = Main->findChild<QMdiArea*>()) {
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* form = qobject_cast<TCustomElementRefForm*>(sub->widget())) {
                    form->FIsModified = false;
                    if (form->FReference && form->FReference->MainDataSet)
                        form->FReference->MainDataSet->CancelUpdates();
                }
            area->closeAllSubWindows();
        }
        RunCloseQueue();
    }

    // The windows go first, while the base suite's state that they use is still in place.
    void TearDown() override
    {
        CloseAll();
        TReferencesSuite::TearDown();
    }

    // Changes the option in its table and then refreshes the console's data set, because a direct
    // UPDATE does not pass through the rows that the data set has already read. The value stays
    // for later tests, so a test that sets it has to put it back.
    static void SetOption(const QString& value)
    {
        Config->Exec({QStringLiteral("UPDATE PARM0001 SET ISNMINVIB_='") + value + QLatin1Char('\'')});
        Config->Console->DataSetByName(QStringLiteral("OptionsDataSet"))->Refresh();
    }

    // The condition of the kind choice.
    static QString KindFilter(TR0202RefForm* form)
    {
        // A missing frame gives a text that no expected condition equals, so the comparison fails
        // with a readable message instead of a null dereference.
        auto* frame = form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameVidNom"));
        return frame ? frame->BaseFilter : QStringLiteral("<no frame>");
    }
};

TEST_F(ItemForms, TheKindChoiceFollowsTheItemsType)
{
    TR0202RefForm* form = Open(kNom, 1, 9401);
    ASSERT_NE(form, nullptr);
    // Groups and the kinds of the type "Товар".
    EXPECT_EQ(KindFilter(form), QStringLiteral("(ELEMENT_='0') or (KIND_='0')"));
    // Applying the condition while the form opens must not count as an edit by the user.
    EXPECT_FALSE(form->FIsModified);
    struct TCase
    {
        QString Type;
        QString Filter;
        qint64 Kind;  // the item's kind after the type was left
    };
    // The cases form one chain, each starting from the kind that the previous one left: 9411
    // becomes 9412, stays 9412, returns to 9411 and ends as 0. Their order matters, as the second
    // case proves nothing unless the first has just chosen the same type.
    const QList<TCase> cases = {
        {"4", "(ELEMENT_='0') or (KIND_='4')", 9412},  // a goods kind gives way to the first service kind
        {"4", "(ELEMENT_='0') or (KIND_='4')", 9412},  // the same type again: the kind stays
        {"0", "(ELEMENT_='0') or (KIND_='0')", 9411},
        {"7", "(ELEMENT_='0') or (KIND_='7')", 0},  // no kind of this type: none, never the group
    };
    for (const TCase& c : cases) {
        ChooseType(form, c.Type);
        EXPECT_EQ(KindFilter(form), c.Filter) << c.Type.toStdString();
        EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_IDVIDNOM_")).toInt(), c.Kind) << c.Type.toStdString();
        EXPECT_TRUE(form->FIsModified);
    }
    // A kind chosen within the type is kept when the type is left again.
    ChooseType(form, QStringLiteral("4"));
    TDnDataSet* set = form->FReference->MainDataSet;
    // The kind is set to the second service kind directly in the data set, past the choice frame.
    // The first one, 9412, would not do here: it is also what a fresh search for type 4 finds, so
    // keeping it and replacing it would look the same.
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDVIDNOM_"), cds::Value(qint64(9413)), true);
    set->Post();
    // Called directly because no focus moves in the test. Kind 9413 has type 4, which matches the
    // item, so it has to survive.
    form->ctDBRadioGroupKindExit();
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_IDVIDNOM_")).toInt(), 9413);
    // The write goes through the form, and the stored row is compared only after the flush;
    // "4|9413" shows that type and kind were saved together.
    ASSERT_TRUE(form->cmdWriteExecute());
    Flush();
    EXPECT_EQ(Stored(kNom, 9401, QStringLiteral("KIND_,IDVIDNOM_")), QStringLiteral("4|9413"));
}

// One form class serves both books, so each is opened in turn and the same controls are looked up
// by name. A control that does not belong to the book must be absent altogether, not merely
// hidden: the lookup has to return null.
TEST_F(ItemForms, MaterialsShowNoTypePlannedCostMarginOrWeightFactor)
{
    struct TCase
    {
        QString Book;
        bool Nomenclature;
        QString KindLabel;
    };
    const QList<TCase> cases = {{kNom, true, "Вид номенклат.:"}, {kMat, false, "Вид материала:"}};
    for (const TCase& c : cases) {
        TR0202RefForm* form = Open(c.Book, 1, c.Nomenclature ? 9401 : 9451);
        ASSERT_NE(form, nullptr) << c.Book.toStdString();
        EXPECT_EQ(form->Materials(), !c.Nomenclature);
        EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupKind")) != nullptr, c.Nomenclature);
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ctDBEditPlanSeb")) != nullptr, c.Nomenclature);
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ctDBEditTnPercent")) != nullptr, c.Nomenclature);
        EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxOther")) != nullptr, c.Nomenclature);
        EXPECT_EQ(form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameVidNom"))->ctLabel->text(), c.KindLabel);
        // Both have the three pages, the common one in front, and the account choice takes groups.
        auto* pages = form->findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->count(), 3);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("Общее"));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Цены"));
        EXPECT_EQ(pages->tabText(2), QStringLiteral("Дополнительно"));
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_TRUE(form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameAccNom"))->IncludeGroup);
        EXPECT_NE(form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxNoInPList")), nullptr);
        // The form is closed before the next book is opened, so the two cases do not share open
        // windows.
        CloseAll();
    }
}

TEST_F(ItemForms, PriceRowsAreCaptionedByThePriceTypes)
{
    // The price types are loaded before the form is opened, so the captions are there for it to
    // take.
    Config->Console->LoadPriceTypes();
    TR0202RefForm* form = Open(kNom, 1, 9401);
    ASSERT_NE(form, nullptr);
    // Types 1 and 3 are named in the enumeration; the others keep their default names.
    const QStringList expected = {"Закупочная", "Мелкооптовая", "Оптовая", "Розничная", "Специальная 1", "Специальная 2"};
    // Price types count from 1 and the list from 0, so type 3 is compared with element 2,
    // "Оптовая".
    for (int n = 1; n <= 6; ++n) {
        ASSERT_NE(form->PriceCaption(n), nullptr) << n;
        EXPECT_EQ(form->PriceCaption(n)->text(), expected.at(n - 1)) << n;
    }
}

TEST_F(ItemForms, TheChosenItemsFlagIsShownOnlyWithItsOption)
{
    struct TCase
    {
        QString Option;
        bool Shown;
    };
    for (const TCase& c : QList<TCase>{{"0", false}, {"1", true}}) {
        // The option is set before the form opens, and each case opens a new form, so the flag is
        // judged by the state at opening.
        SetOption(c.Option);
        TR0202RefForm* form = Open(kNom, 1, 9401);
        ASSERT_NE(form, nullptr);
        auto* flag = form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsInVib"));
        ASSERT_NE(flag, nullptr);
        // The check uses isHidden, which tells whether the control itself was hidden. A test of
        // isVisible would also fail for a shown control on a page that is not in front.
        EXPECT_EQ(!flag->isHidden(), c.Shown) << c.Option.toStdString();
        CloseAll();
    }
    SetOption(QStringLiteral("0"));
}

// Fills text fields, check boxes and radio groups through their controls, writes the item and
// compares one row read outside the program. This covers the whole way from a control to its
// column.
TEST_F(ItemForms, ANewItemWrittenThroughTheFormIsReadBackByIsql)
{
    TR0202RefForm* form = Open(kNom, 4);
    ASSERT_NE(form, nullptr);
    form->ctDBEditCode->setText(QStringLiteral("У7"));
    form->ctDBEditDescr->setText(QStringLiteral("Монтаж"));
    ChooseType(form, QStringLiteral("4"));
    // Fractions are typed with a decimal comma, as text, so the form's own conversion is tested
    // too.
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditNetto"))->setText(QStringLiteral("1,5"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditSum2"))->setText(QStringLiteral("250,75"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditMargin3"))->setText(QStringLiteral("12"));
    form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxNDSVtc2"))->setChecked(true);
    form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxNoInPList"))->setChecked(true);
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditPlanSeb"))->setText(QStringLiteral("100"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditCountry"))->setText(QStringLiteral("Китай"));
    for (auto* b : form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupGrupImu"))->findChildren<QRadioButton*>())
        if (b->property("Value").toString() == QLatin1String("3"))
            b->click();
    ASSERT_TRUE(form->cmdWriteExecute());
    // The identifier is taken while the form still exists, since closing destroys the only route
    // to it.
    const int id = form->FReference->GetCurrentItem(false);
    ASSERT_NE(id, 0);
    // The forms are closed before isql runs, because reading the rows closes the console's
    // database.
    CloseAll();
    // Fractions are scaled to whole numbers so that the comparison does not depend on how isql
    // prints decimals: 1,5 times 10 gives 15 and 250,75 times 100 gives 25075. A null in any
    // joined column makes the whole SQL text null; the line then lacks its "R|" mark, the row is
    // missing from the result and the test fails.
    EXPECT_EQ(IsqlRows(*Config->Console,
                       QStringLiteral("SELECT 'R|' || TRIM(CODE_) || '|' || TRIM(DESCR_) || '|' || TRIM(KIND_) || '|' || CAST(NETTO_ * 10 AS INTEGER) "
                                      "|| '|' || CAST(P_SUM2_ * 100 AS INTEGER) || '|' || CAST(P_MARG3_ AS INTEGER) || '|' || TRIM(P_NDSVTC2_) "
                                      "|| '|' || TRIM(NOINPLIST_) || '|' || CAST(PLANSEB_ AS INTEGER) || '|' || TRIM(COUNTRY_) || '|' || TRIM(GRUPIMU_) "
                                      "FROM SET0202 WHERE ID_ = %1")
                           .arg(id)),
              QStringList{QStringLiteral("У7|Монтаж|4|15|25075|12|1|1|100|Китай|3")});
}
