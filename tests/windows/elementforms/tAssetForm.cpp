// The element form of non-financial assets opened from its book's window: the account codes each
// choice admits, the card number, full name, unit cost and amortization group taken from other
// fields, the depreciation methods refused by asset type and accounting, the lock of the key
// fields and the question on closing without the required accounts.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "windows/elementforms/uR0102RefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace {

// Checks the asset form at three levels: static rules called with plain values, handlers called on
// an open form, and rows read back after a write. A form is opened by placing the book's list on
// an inserted row; the tests then change the record or a control, call the handler themselves and
// look at the resulting record, controls or filters. Questions are answered by scripted message
// boxes, which must exist before the call that asks. Commercial and budget accounting have
// separate fixtures, each inserting its own rows once, while the closing of windows after a test
// is shared.
const QString kAssets = QStringLiteral("СПРАВОЧНИК.ОС");

// Reads the record behind the form, not the control, so a test sees what a handler has really
// stored. Trimming removes blank padding before the comparison.
QString AssetText(TR0102RefForm* form, const char* key)
{
    return form->FReference->MainDataSet->GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
}

}  // namespace

TEST(AssetAccounts, BudgetDepreciationAndOffBalanceCodesFollowTheAssetAccount)
{
    // No single formula covers these pairs. 101.34 and 108.51 keep their tail and give 104.34 and
    // 104.51, while 101.09.2 gives 104.08.2 and 108.03.1 gives 104.12.1: the middle part is mapped
    // and only the last part kept. Without an asset account the whole group 104 is the answer.
    const QList<std::pair<QString, QString>> amortization = {
        {"108.03.1", "104.12.1"}, {"108.51", "104.51"},   {"108.02.1", "104.11.1"}, {"108.01", "104.10"},
        {"102.01.3", "104.09.3"}, {"101.09.2", "104.08.2"}, {"101.34", "104.34"},   {"", "104"}};
    for (const auto& [asset, code] : amortization)
        EXPECT_EQ(TR0102RefForm::BudgetAmortizationCode(asset), code) << asset.toStdString();
    // The second argument replaces the group part and the rest of the asset account is kept:
    // 101.34 with А21 gives А21.34. With no asset account the given code comes back unchanged.
    EXPECT_EQ(TR0102RefForm::BudgetOffBalanceCode(QStringLiteral("101.34"), QStringLiteral("А21")), QStringLiteral("А21.34"));
    EXPECT_EQ(TR0102RefForm::BudgetOffBalanceCode(QString(), QStringLiteral("С01")), QStringLiteral("С01"));
    // The lists as the chart spells them (leading blanks, Cyrillic letters).
    EXPECT_EQ(TR0102RefForm::AssetAccountCodes(false),
              (QStringList{" 01", " 03", " 04", "001", "011", " 10.09"}));
    // Only the number of budget codes is checked, so a code exchanged for another would not be
    // noticed here.
    EXPECT_EQ(TR0102RefForm::AssetAccountCodes(true).size(), 22);
    // Commercial accounting offers a fixed choice of several accounts for this asset account,
    // whereas budget accounting admits just the one derived from it.
    EXPECT_EQ(TR0102RefForm::AmortizationAccountCodes(false, QStringLiteral(" 01")), (QStringList{" 02", " 05", "010"}));
    EXPECT_EQ(TR0102RefForm::AmortizationAccountCodes(true, QStringLiteral("108.03.1")), (QStringList{"104.12.1"}));
    EXPECT_EQ(TR0102RefForm::TaxAmortizationAccountCodes(true), (QStringList{"Н05"}));
    EXPECT_EQ(TR0102RefForm::TaxAmortizationAccountCodes(false), (QStringList{"Н05.02", "Н05.04"}));
}

TEST(AssetAccounts, UsefulLifeCountsStartedYears)
{
    // The expected values are months divided by twelve, rounded up. The pairs stand on both sides
    // of each step: 12 gives 1 and 13 gives 2, 24 gives 2 and 25 gives 3, 120 gives 10 and 121
    // gives 11.
    const QList<std::pair<int, int>> cases = {{1, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}, {120, 10}, {121, 11}};
    for (const auto& [months, years] : cases)
        EXPECT_EQ(TR0102RefForm::YearsOfLife(months), years) << months;
}

TEST(AssetAccounts, MethodsRefusedByTypeAndAccounting)
{
    // The three texts are compared whole, so a case checks the reason given and not only that
    // there was a refusal.
    const QString intangible = QStringLiteral("Выбранный способ амортизации не применяется для НМА!");
    const QString budget = QStringLiteral("Выбранный способ амортизации не применяется в бюджете!");
    const QString commercial = QStringLiteral("Выбранный способ амортизации не применяется в хозрасчете!");
    // Tax chooses between the tax method and the accounting one, Method is the number stored in
    // the record, and an empty Refusal means that the method is allowed.
    struct TCase
    {
        QString Type;
        bool Budget, Tax;
        int Method;
        QString Refusal;
    };
    // The asset type is judged before the accounting: НМА with method 2 is refused as intangible
    // even in budget mode, where ОС may use it. For ОС the mode decides: 2 and 3 are refused in
    // commercial accounting, 5 in budget accounting.
    const QList<TCase> cases = {
        {"НМА", false, false, 0, ""},         {"НМА", false, false, 1, ""},        {"НМА", true, false, 2, intangible},
        {"НМА", false, false, 5, intangible}, {"ОС", true, false, 5, budget},      {"ОС", false, false, 5, ""},
        {"ОС", false, false, 2, commercial},  {"ОС", false, false, 3, commercial}, {"ОС", true, false, 2, ""},
        {"ОС", true, false, 3, ""},           {"НМА", true, true, 2, intangible},  {"ОС", false, true, 2, commercial},
        {"ОС", true, true, 2, ""},            {"НПА", false, true, 3, ""},         {"НМА", false, true, 1, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TR0102RefForm::MethodRefusal(c.Type, c.Budget, c.Tax, c.Method), c.Refusal)
            << c.Type.toStdString() << c.Budget << c.Tax << c.Method;
}

// The asset forms of a started configuration: an asset opened from the book's window, the forms
// closed after each test whatever they ask.
template <bool Budget>
class TAssetSuite : public TReferencesSuiteOf<Budget>
{
protected:
    using Suite = TReferencesSuiteOf<Budget>;

    // Gives null when the list does not open or the element form is of another class, so callers
    // assert the result. The list has to be placed on the record first, because mode 1 opens the
    // element the list stands on.
    static TR0102RefForm* Open(int id)
    {
        TReferenceForm* list = Suite::OpenBook(kAssets);
        if (!list)
            return nullptr;
        list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        return qobject_cast<TR0102RefForm*>(list->OpenElement(1));
    }

    void TearDown() override
    {
        QWidget* main = Suite::Main;
        if (auto* area = main->findChild<QMdiArea*>()) {
            // The script has to live until the close queue has run, since a form may ask only
            // then.
            TScriptedMessageBoxes boxes;  // the question about missing accounts: close
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* form = qobject_cast<TCustomElementRefForm*>(sub->widget())) {
                    // One answer is queued for each element form, whether it will ask or not;
                    // those left over are dropped at the end.
                    boxes.Queue(IDYES);
                    // Clearing the flag and cancelling the updates keeps a test's unwritten
                    // changes from raising a question about saving or reaching the store.
                    form->FIsModified = false;
                    if (form->FReference && form->FReference->MainDataSet)
                        form->FReference->MainDataSet->CancelUpdates();
                    // The controls still hold the texts typed by the test, so they are filled
                    // again from the restored record.
                    form->LoadControls();
                }
            area->closeAllSubWindows();
            // Runs the queued part of closing here, while the scripted answers still exist.
            RunCloseQueue();
            boxes.DiscardPending();
        }
        // The base class cleans up last, when the windows over its configuration are gone.
        Suite::TearDown();
    }

    // Puts a value into the record and then shows it in the controls, so that record and controls
    // agree before a handler is called. No field handler is called here; a test that needs its
    // effect calls it afterwards.
    static void Set(TR0102RefForm* form, const char* key, const cds::Value& value)
    {
        TDnDataSet* set = form->FReference->MainDataSet;
        set->Edit();
        set->SetFieldValue(QString::fromLatin1(key), value, true);
        set->Post();
        form->LoadControls();
    }
};

// Commercial accounting, with two amortization groups and one asset that has neither code nor
// name, so that the first values entered have empty fields to fill.
class AssetForms : public TAssetSuite<false>
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // SetUp runs before each test, but the rows have fixed ids and may be inserted only once.
        // The flag lasts for the whole run, so later tests find asset 9481 as the earlier ones
        // left it and must set the fields they depend on.
        static bool rows = false;
        if (!rows) {
            rows = true;
            // The two groups meet at 2 years. The tests expect 9491 for one or two started years
            // and 9492 for three, so the shared bound belongs to the lower group.
            Config->Exec({
                QStringLiteral("INSERT INTO SET0025 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BYEAR_, EYEAR_) VALUES (9491, 0, '1', 'Первая группа', '1', 1, '2')"),
                QStringLiteral("INSERT INTO SET0025 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BYEAR_, EYEAR_) VALUES (9492, 0, '2', 'Вторая группа', '1', 2, '3')"),
                QStringLiteral("INSERT INTO SET0102 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, TYPENFA_, AMSPOSOB_, NAMSPOSOB_) VALUES "
                               "(9481, 0, '', '', '1', 'ОС', '0', '0')"),
            });
        }
    }

};

TEST_F(AssetForms, CardNumberFullNameAndUnitCostAreTakenFromTheirFields)
{
    TR0102RefForm* form = Open(9481);
    ASSERT_NE(form, nullptr);
    form->ctDBEditCode->setText(QStringLiteral("12"));
    // Setting the text from code moves no focus, so the handler for leaving the field is called
    // directly. The asset has no card number yet and takes the code.
    form->CodeLeft();
    EXPECT_EQ(AssetText(form, "_CODEDOP_"), QStringLiteral("12"));
    form->ctDBEditCode->setText(QStringLiteral("13"));
    form->CodeLeft();
    EXPECT_EQ(AssetText(form, "_CODEDOP_"), QStringLiteral("12"));  // a card number there is kept
    form->ctDBEditDescr->setText(QStringLiteral("Станок"));
    // The full name was empty as well, so it takes the short one; here the control is checked, not
    // the record.
    form->NameLeft();
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ctDBEditFullDescr"))->text(), QStringLiteral("Станок"));
    struct TCase
    {
        QString Cost, Quantity, Unit;
    };
    // The quotient is rounded to two decimals: 1000 / 3 gives 333.33. A quantity of zero gives a
    // unit cost of zero instead of a division, and 100 / 8 gives 12.5.
    for (const TCase& c : QList<TCase>{{"1000", "3", "333.33"}, {"1000", "0", "0"}, {"100", "8", "12.5"}}) {
        form->findChild<QLineEdit*>(QStringLiteral("ctDBEditPS"))->setText(c.Cost);
        form->findChild<QLineEdit*>(QStringLiteral("ctDBEditCol"))->setText(c.Quantity);
        form->UnitCostEntered(false);
        EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_SUMEDPS_")).toDouble(), c.Unit.toDouble())
            << c.Cost.toStdString() << "/" << c.Quantity.toStdString();
    }
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditNuPS"))->setText(QStringLiteral("90"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditCol"))->setText(QStringLiteral("4"));
    // With true the tax cost is divided by the same quantity and stored in its own field: 90 / 4
    // is 22.5. The accounting unit cost uses the other pair of fields.
    form->UnitCostEntered(true);
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_SUMNUEDPS_")).toDouble(), 22.5);
    // The book numbers nothing automatically: the new-number button keeps the card number.
    ASSERT_NE(form->ctSpeedButtonNewNum, nullptr);
    form->ctSpeedButtonNewNum->click();
    EXPECT_EQ(AssetText(form, "_CODEDOP_"), QStringLiteral("12"));
    ASSERT_TRUE(form->cmdWriteExecute());
    Flush();
    // The stored code is 13 and the card number 12, so the two stay independent after the first
    // copy.
    EXPECT_EQ(Stored(kAssets, 9481, QStringLiteral("CODE_,CODEDOP_,DESCR_,FULLDESCR_")), QStringLiteral("13|12|Станок|Станок"));
}

TEST_F(AssetForms, UsefulLifeTakesItsGroupAndAsksBeforeReplacingAnother)
{
    TR0102RefForm* form = Open(9481);
    ASSERT_NE(form, nullptr);
    // Zero stands for no group. It is set explicitly because the record is shared with the other
    // tests.
    Set(form, "_IDAMGROUP_", cds::Value(qint64(0)));
    auto* life = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditSrokPI"));
    ASSERT_NE(life, nullptr);
    life->setText(QStringLiteral("0"));
    form->UsefulLifeLeft();
    EXPECT_EQ(AssetText(form, "_IDAMGROUP_"), QStringLiteral("0"));  // no life: nothing looked up
    life->setText(QStringLiteral("12"));
    form->UsefulLifeLeft();  // no group yet: taken without a question
    EXPECT_EQ(AssetText(form, "_IDAMGROUP_"), QStringLiteral("9491"));
    struct TCase
    {
        // The button pressed and the group the record must hold afterwards.
        int Answer;
        QString Group;
    };
    // 25 months are three started years, which belong to 9492, so an asset in 9491 does not match.
    // No leaves the group as it was, Yes replaces it.
    for (const TCase& c : QList<TCase>{{IDNO, "9491"}, {IDYES, "9492"}}) {
        // Each pass starts from the group that does not match, so its result does not depend on
        // the answer given before.
        Set(form, "_IDAMGROUP_", cds::Value(qint64(9491)));
        life->setText(QStringLiteral("25"));
        // The answer is scripted before the handler runs, and the count below proves that it asked
        // exactly once.
        TScriptedMessageBoxes boxes({c.Answer});
        form->UsefulLifeLeft();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // The question names the group found for the life entered, not the one the asset has now.
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Амортизационная группа не соответствует сроку полезного использования\r\n"
                                                         "Заменить на \"Вторая группа\" ?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль"));
        EXPECT_EQ(AssetText(form, "_IDAMGROUP_"), c.Group);
    }
    // 13 months are two started years: the first group (more than 1, at most 2 years).
    Set(form, "_IDAMGROUP_", cds::Value(qint64(0)));
    life->setText(QStringLiteral("13"));
    // No answer is scripted: with no group in the record the found one is taken silently, as for
    // 12 months above.
    form->UsefulLifeLeft();
    EXPECT_EQ(AssetText(form, "_IDAMGROUP_"), QStringLiteral("9491"));
}

TEST_F(AssetForms, ARefusedMethodIsReportedAndReplacedByNone)
{
    TR0102RefForm* form = Open(9481);
    ASSERT_NE(form, nullptr);
    // Refused is the outcome expected in commercial accounting for this type and method.
    struct TCase
    {
        QString Type;
        int Method;
        bool Refused;
    };
    const QList<TCase> cases = {{"ОС", 2, true}, {"ОС", 3, true}, {"ОС", 1, false}, {"НМА", 4, true}, {"НМА", 1, false}};
    for (const TCase& c : cases) {
        Set(form, "_TYPENFA_", cds::Value(c.Type));
        // Choosing a method only stores its number and moves the combo box, even for a method that
        // is not allowed. The refusal comes from CheckMethod, so the state is checked both before
        // and after it.
        form->MethodChosen(false, c.Method);
        EXPECT_EQ(AssetText(form, "_AMSPOSOB_"), QString::number(c.Method));
        EXPECT_EQ(form->ctComboBoxAmortization->currentIndex(), c.Method);
        // For an allowed method nothing is queued, and the count of zero below shows that nothing
        // was asked.
        TScriptedMessageBoxes boxes;
        if (c.Refused)
            boxes.Queue(IDOK);
        EXPECT_EQ(form->CheckMethod(false), !c.Refused);
        EXPECT_EQ(boxes.Asked().size(), c.Refused ? 1u : 0u) << c.Type.toStdString() << c.Method;
        // A refused method falls back to 0 in the record and in the combo box together, so what is
        // shown and what would be written agree.
        EXPECT_EQ(AssetText(form, "_AMSPOSOB_"), c.Refused ? QStringLiteral("0") : QString::number(c.Method));
        EXPECT_EQ(form->ctComboBoxAmortization->currentIndex(), c.Refused ? 0 : c.Method);
    }
    // The tax method 2 is refused in commercial accounting.
    Set(form, "_TYPENFA_", cds::Value(QStringLiteral("ОС")));
    // True addresses the tax method, which has its own field; the type was set back to ОС above
    // because the last case left НМА.
    form->MethodChosen(true, 2);
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(form->CheckMethod(true));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Выбранный способ амортизации не применяется в хозрасчете!"));
    EXPECT_EQ(AssetText(form, "_NAMSPOSOB_"), QStringLiteral("0"));
}

TEST_F(AssetForms, TheLockDisablesTheKeyFieldsAtOnceAndMethodsEnableTheirAccounts)
{
    TR0102RefForm* form = Open(9481);
    ASSERT_NE(form, nullptr);
    auto* lock = form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsClosed"));
    ASSERT_NE(lock, nullptr);
    // These names are looked up among the form's children, so they must match the object names the
    // form gives its controls.
    const QStringList keys = {"ctDBEditPS", "ctDBEditNuPS", "ctDBEditCol", "ctDBEditSrokPI", "ctDBComboBoxTypeNFA", "ctRefChoiceFrameAccNom"};
    // The unlocked pass comes second: it shows that the fields become usable again and leaves the
    // form unlocked for the method cases below.
    for (const bool locked : {true, false}) {
        lock->setChecked(locked);  // a click, not written yet
        form->SetEnabledControls();
        for (const QString& name : keys)
            EXPECT_EQ(form->findChild<QWidget*>(name)->isEnabled(), !locked) << name.toStdString();
        EXPECT_EQ(form->ctComboBoxAmortization->isEnabled(), !locked);
    }
    // The four flags tell which fields a method opens: the depreciation account, the yearly wear,
    // the off-balance account and the stock item.
    struct TCase
    {
        int Method;
        bool Amortization, Wear, OffBalance, Stock;
    };
    // Methods 1 and 2 both open the depreciation account, 3 the off-balance account, 4 the yearly
    // wear, 5 the stock item and 0 none of them. Methods that commercial accounting refuses can be
    // tried too, because choosing one does not check it.
    for (const TCase& c : QList<TCase>{{0, false, false, false, false}, {1, true, false, false, false}, {2, true, false, false, false},
                                        {3, false, false, true, false}, {4, false, true, false, false}, {5, false, false, false, true}}) {
        form->MethodChosen(false, c.Method);
        form->SetEnabledControls();
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameAccAmortization"))->isEnabled(), c.Amortization) << c.Method;
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctDBEditYearIznos"))->isEnabled(), c.Wear) << c.Method;
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameAccZB"))->isEnabled(), c.OffBalance) << c.Method;
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameMPZ"))->isEnabled(), c.Stock) << c.Method;
        // This check box has a rule of its own: method 1 alone disables it.
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctDBCheckBoxIsColit"))->isEnabled(), c.Method != 1) << c.Method;
    }
}

TEST_F(AssetForms, ClosingWithoutTheRequiredAccountsAsksFirst)
{
    TR0102RefForm* form = Open(9481);
    ASSERT_NE(form, nullptr);
    form->MethodChosen(false, 1);  // linear: the depreciation account is required
    // With tax method 0 no tax depreciation account is reported as missing, so the list below
    // holds two names and not three.
    form->MethodChosen(true, 0);
    form->SetEnabledControls();
    EXPECT_EQ(form->MissingAccounts(), (QStringList{"Cчет учета", "Счет начисления амортизации"}));
    {
        // The block ends this script before TearDown sets up its own for the real closing.
        TScriptedMessageBoxes boxes({IDNO});
        // The close query is called directly, so answering No can be seen as a false result and as
        // a form that is still open.
        EXPECT_FALSE(form->FormCloseQuery());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // The names come in the order of the missing list, each on its own line, with a bare
        // carriage return between them.
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не выбраны:\rCчет учета\rСчет начисления амортизации\rЗакрыть?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль"));
    }
    EXPECT_TRUE(form->isVisible());
}

TEST_F(AssetForms, TheClassifierGivesItsGroupAndComponentsOpenOnce)
{
    // The first classifier entry leads to group 9492 and the second to none. Of the components,
    // 9497 belongs to the opened asset and 9498 to another owner, so a list without the owner
    // condition would show both.
    Config->Exec({
        QStringLiteral("INSERT INTO SET4101 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDAGROUP_) VALUES (9495, 0, 'ОК1', 'Машины', '1', 9492)"),
        QStringLiteral("INSERT INTO SET4101 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDAGROUP_) VALUES (9496, 0, 'ОК2', 'Без группы', '1', 0)"),
        QStringLiteral("INSERT INTO SET4107 (ID_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (9497, 9481, 0, '1', 'Мотор', '1')"),
        QStringLiteral("INSERT INTO SET4107 (ID_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (9498, 1, 0, '2', 'Чужой', '1')"),
    });
    TR0102RefForm* form = Open(9481);
    ASSERT_NE(form, nullptr);
    // Before is the group in the record when the classifier field is left, After the one expected
    // then.
    struct TCase
    {
        qint64 Classifier, Before;
        QString After;
    };
    // The classifier's group replaces another one without a question, unlike the group found by
    // useful life: 9491 becomes 9492. An entry without a group changes nothing, so 9491 stays.
    for (const TCase& c : QList<TCase>{{9495, 0, "9492"}, {9495, 9491, "9492"}, {9496, 9491, "9491"}}) {
        Set(form, "_IDAMGROUP_", cds::Value(c.Before));
        Set(form, "_IDOKOF_", cds::Value(c.Classifier));
        // Storing the classifier id alone does not change the group; the handler for leaving the
        // field does.
        form->OkofLeft();
        EXPECT_EQ(AssetText(form, "_IDAMGROUP_"), c.After) << c.Classifier << " " << c.Before;
    }
    // "Комплектация" twice: one window of the asset's own components.
    ASSERT_NE(form->cmdOpenRefComplectation, nullptr);
    form->cmdOpenRefComplectation->trigger();
    form->cmdOpenRefComplectation->trigger();
    const QString windowName = MakeWindowName(QStringLiteral("REF"), QStringLiteral("469"));
    TReferenceForm* list = FindForm(windowName);
    ASSERT_NE(list, nullptr);
    // The exact list is compared, so the component of the other owner must be absent.
    EXPECT_EQ(ShownIds(list), QList<int>{9497});
    // The search by name returns one form even if two were open, so the windows of that name are
    // counted separately.
    int windows = 0;
    for (QMdiSubWindow* sub : Main->findChild<QMdiArea*>()->subWindowList())
        windows += sub->widget() && sub->widget()->objectName() == windowName ? 1 : 0;
    EXPECT_EQ(windows, 1);
}

// The budget chart of the test configuration with the accounts an asset of the group "101" leads
// to: its depreciation, off-balance and tax depreciation accounts.
class AssetFormsBudget : public TAssetSuite<true>
{
protected:
    // This suite has a configuration of its own and therefore its own flag for inserting the rows
    // once.
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        static bool rows = false;
        if (!rows) {
            rows = true;
            QStringList statements;
            // Each text holds the id, parent id, code, name, element mark and source of financing,
            // in the column order of the statement below. Parents decide the groups tested later:
            // 9813 lies under 10, the group 101, and 9818 under 9819. The asset accounts and those
            // derived from them carry equal sources, ВБ or БТ.
            const QStringList accounts = {
                "9810, 0, '104', 'Амортизация', '0', ''",          "9811, 9810, '104.34', 'Амортизация прочих ОС', '1', 'ВБ'",
                "9812, 9810, '104.12.1', 'Амортизация НМА', '1', 'БТ'", "9813, 10, '101.34', 'Прочие ОС', '1', 'ВБ'",
                "9814, 0, 'А21', 'ОС в эксплуатации', '0', ''",     "9815, 9814, 'А21.34', 'Прочие ОС в эксплуатации', '1', 'ВБ'",
                "9816, 0, 'Н05', 'Налоговая амортизация', '1', ''", "9817, 0, '108', 'Имущество казны', '0', ''",
                "9819, 9817, '108.03', 'НМА казны', '0', ''",       "9818, 9819, '108.03.1', 'НМА казны бюджетные', '1', 'БТ'",
            };
            for (const QString& a : accounts)
                statements << QStringLiteral("INSERT INTO SET0011 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IFIN_) VALUES (%1)").arg(a);
            // The asset starts without an account, so the source of financing seen later can only
            // come from the account chosen in the test.
            statements << QStringLiteral("INSERT INTO SET0102 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, TYPENFA_, AMSPOSOB_, NAMSPOSOB_) VALUES "
                                         "(9881, 0, 'Б1', 'Забор', '1', 'ОС', '0', '0')");
            Config->Exec(statements);
            // The accounts were inserted by SQL, past the console, so it has to refresh its chart
            // before the forms look up codes in it.
            Config->Console->RefreshChartOfAccounts();
        }
    }

    // The choice of the frame as it stands once the user enters it.
    static QString Entered(TR0102RefForm* form, const char* frameName)
    {
        // The marker text contains no filter condition, so a missing frame fails a check for one
        // and shows up in the failure message.
        auto* frame = form->findChild<TRefChoiceFrame*>(QString::fromLatin1(frameName));
        if (!frame || !frame->ctDBEdit)
            return QStringLiteral("<no frame>");
        // The filter is read after the edit has received a focus event. Sending the event directly
        // does not depend on which window is active, and sendEvent returns only when it has been
        // handled, so the filter can be read on the next line.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(frame->ctDBEdit, &in);
        return frame->BaseFilter;
    }
};

TEST_F(AssetFormsBudget, AccountChoicesFollowTheAssetAccountAndItsSourceOfFinancing)
{
    TR0102RefForm* form = Open(9881);
    ASSERT_NE(form, nullptr);
    // The source of financing and the budget code are kept in budget mode.
    ASSERT_NE(form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxIFin")), nullptr);
    EXPECT_NE(form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameKBK")), nullptr);
    EXPECT_EQ(TR0102RefForm::DefaultOffBalanceCode(), QStringLiteral("А21"));
    // The asset account gives the record its source.
    form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameAccNom"))->SyncToID(9813);
    Set(form, "_IDACCNOM_", cds::Value(qint64(9813)));
    // Leaving the account field copies the source of financing from the account into the record:
    // 9813 has ВБ.
    form->AccountLeft();
    EXPECT_EQ(AssetText(form, "_IFIN_"), QStringLiteral("ВБ"));
    // Each choice restricted to the accounts derived from 101.34, within its source; the tax
    // depreciation account without one.
    struct TCase
    {
        const char* Frame;
        QString Admits;
        bool WithSource;
    };
    // Each id follows from 101.34: its own group is 10, the depreciation account 104.34 is 9811
    // and the off-balance account А21.34 is 9815. The tax account Н05 is 9816 whatever the asset
    // account.
    const QList<TCase> cases = {
        {"ctRefChoiceFrameAccNom", "(ID_ = 10)", true},          // the group 101 and its subtree
        {"ctRefChoiceFrameAccAmortization", "(ID_ = 9811)", true},  // 104.34
        {"ctRefChoiceFrameAccZB", "(ID_ = 9815)", true},         // А21.34
        {"ctRefChoiceFrameNalogAccAmortization", "(ID_ = 9816)", false},  // Н05
    };
    for (const TCase& c : cases) {
        const QString filter = Entered(form, c.Frame);
        EXPECT_TRUE(filter.contains(c.Admits)) << c.Frame << ": " << filter.toStdString();
        // The comparison works both ways: the source must be in the filter where it is expected
        // and absent where it is not.
        EXPECT_EQ(filter.contains(QStringLiteral("(IFIN_='ВБ')")), c.WithSource) << c.Frame << ": " << filter.toStdString();
    }
    // 9812 lies in the same group 104 but belongs to 108.03.1, so admitting the whole group would
    // be wrong here.
    EXPECT_FALSE(Entered(form, "ctRefChoiceFrameAccAmortization").contains(QStringLiteral("(ID_ = 9812)")));
    // An intangible asset of the treasury (108.03.1) is depreciated on 104.12.1.
    Set(form, "_IDACCNOM_", cds::Value(qint64(9818)));
    form->AccountLeft();
    EXPECT_EQ(AssetText(form, "_IFIN_"), QStringLiteral("БТ"));
    const QString assets = Entered(form, "ctRefChoiceFrameAccNom");
    // The asset choice follows the group of the new account: 9819 is the parent of 9818, as 10 was
    // the parent of 9813.
    EXPECT_TRUE(assets.contains(QStringLiteral("(ID_ = 9819)"))) << assets.toStdString();
    // The account frame is moved to the new account before the depreciation choice is entered, as
    // was done for 9813 above.
    form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameAccNom"))->SyncToID(9818);
    const QString treasury = Entered(form, "ctRefChoiceFrameAccAmortization");
    EXPECT_TRUE(treasury.contains(QStringLiteral("(ID_ = 9812)"))) << treasury.toStdString();
    EXPECT_TRUE(treasury.contains(QStringLiteral("(IFIN_='БТ')"))) << treasury.toStdString();
    // In budget mode an asset is not kept among the stocks; writing off at commissioning is allowed.
    form->MethodChosen(false, 5);
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(form->CheckMethod(false));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Выбранный способ амортизации не применяется в бюджете!"));
    }
    // The refused method was replaced by 0 as in commercial accounting; only the reason given
    // differs.
    EXPECT_EQ(AssetText(form, "_AMSPOSOB_"), QStringLiteral("0"));
    // Accounting method 3 and tax method 2 are both refused for ОС in the commercial suite and
    // must pass here without a message.
    form->MethodChosen(false, 3);
    form->MethodChosen(true, 2);
    {
        TScriptedMessageBoxes boxes;
        EXPECT_TRUE(form->CheckMethod(false));
        EXPECT_TRUE(form->CheckMethod(true));
        EXPECT_TRUE(boxes.Asked().empty());
    }
    ASSERT_TRUE(form->cmdWriteExecute());
    Flush();
    // The account, the source taken from it and both methods are stored together, which shows that
    // nothing was reset on writing.
    EXPECT_EQ(Stored(kAssets, 9881, QStringLiteral("IDACCNOM_,IFIN_,AMSPOSOB_,NAMSPOSOB_")), QStringLiteral("9818|БТ|3|2"));
}
