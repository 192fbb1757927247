// The forms of the tax-accounting settings (the analysis rule's options by account and analysed
// level, the direct expense's cost items by expense kind), the deferred expense (payroll-tax page,
// tax amounts, accounts copied from the expense account) and the allocation of indirect costs
// (balance, the label of the third account, group names, the bases' window, names and marks).

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/util/uWindowNames.h"
#include "windows/elementforms/uR0320RefForm.h"
#include "windows/elementforms/uR0804RefForm.h"
#include "windows/elementforms/uTaxSettingRefForm.h"
#include "engine/registers/uNUchet.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <functional>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

namespace {

// The window of the form as the user sees it, saved when pictures are asked for.
void Picture(QWidget* form, const QString& name)
{
    // The picture directory comes from the environment. When it is unset or empty the function
    // returns before touching the form, so a plain test run writes no files.
    const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Queued layout and repaint events are handled first, otherwise the grab could show the window
    // as it was before the last changes.
    QCoreApplication::processEvents();
    // A form placed in a subwindow has that subwindow as its parent, so grabbing the parent brings
    // the frame and title into the picture. A form without a parent is grabbed itself.
    QWidget* window = form->parentWidget() ? form->parentWidget() : form;
    // QPixmap::save() does not create directories: if the one named in the variable is absent it
    // returns false and the test is marked failed, but it runs on.
    EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

}  // namespace

// Fixture for both accounting modes; the aliases below instantiate it with false and true. The
// base depends on the template parameter, so inherited names are not found by plain lookup inside
// the class and have to be written as Suite::Name or brought in with using. Tests derived from an
// alias can call them directly.
template <bool Budget>
class TaxSettingFormsOf : public TReferencesSuiteOf<Budget>
{
protected:
    using Suite = TReferencesSuiteOf<Budget>;
    using Suite::Config;
    void SetUp() override
    {
        // Either no configuration object or one that recorded a failure ends the set-up here.
        // GTEST_SKIP returns from SetUp and the test body is not run, so the tests may rely on the
        // rows below.
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // A static local in a member of a class template exists once per instantiation. The rows
        // are therefore inserted once for the ordinary suite and once for the budget suite, and
        // all tests of a suite share them, including whatever an earlier test wrote.
        static bool rows = false;
        if (!rows) {
            // The ids are tied to each other and to the expected values below. Cost item 601
            // belongs to expense kind 501 and item 602 to kind 502. Deferred expense 801 has the
            // sum 10000 from which the payroll taxes are counted, and row 701 carries tax account
            // 21. Rule 901 stores its groups as '502,501', deliberately not in id order, so that
            // the order of the names shown can be told from the order stored.
            Config->Exec({QStringLiteral("INSERT INTO SET0085 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (501, 0, '1', 'Материальные', '1', 'МАТЕРИАЛЬНЫЕ')"),
                          QStringLiteral("INSERT INTO SET0085 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (502, 0, '2', 'Реклама', '1', 'РЕКЛАМА')"),
                          QStringLiteral("INSERT INTO SET0128 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDVIDRASH_) VALUES (601, 0, 'С1', 'Сырье', '1', 501)"),
                          QStringLiteral("INSERT INTO SET0128 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDVIDRASH_) VALUES (602, 0, 'С2', 'Плакаты', '1', 502)"),
                          QStringLiteral("INSERT INTO SET0117 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, NSR_, SUMRASH_) VALUES (801, 0, '1', 'Отпускные', '1', '1', 10000)"),
                          QStringLiteral("INSERT INTO SET0082 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDACCNU_) VALUES (701, 0, '1', 'Расчеты', '1', 21)"),
                          QStringLiteral("INSERT INTO SET0115 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, FLTRGVR_) VALUES (901, 0, 'П0', 'Цех', '1', '502,501')")});
            rows = true;
        }
    }

    // Opens the book and starts a new element in it. The list is handed back through the reference
    // because the caller has to close it after the form. The result is null when the book does not
    // open or when the window is not of class Form, so callers assert it before use.
    template <class Form>
    static Form* NewElement(const QString& key, TReferenceForm*& list)
    {
        list = Suite::OpenBook(key);
        // Mode 4 starts a new row; the tests that edit an existing row locate it first and pass 1.
        return list ? qobject_cast<Form*>(list->OpenElement(4)) : nullptr;
    }

    // Puts a value straight into the form's current row, passing by the controls. No enter or exit
    // handler of a field is run by the test this way, which is why the tests call those handlers
    // themselves afterwards. Edit() has to come before the assignment and Post() after it.
    static void SetValue(TCustomElementRefForm* form, const QString& column, const cds::Value& value)
    {
        TDnDataSet* set = form->FReference->MainDataSet;
        set->Edit();
        set->SetFieldValue(column, value, true);
        set->Post();
    }

    // Reads the row being edited, not the stored table; Stored() is used for that after a write.
    // Ids come back as double too and are cast to int by the callers, which is exact for numbers
    // of this size.
    static double Value(TCustomElementRefForm* form, const QString& column)
    {
        return form->FReference->MainDataSet->GetFieldValue(column).toDouble();
    }

    // A rule written from its window, its bases' window opened twice, a base named by its account.
    void AllocationRuleAndBase()
    {
        // Shared body of one ordinary and one budget test. A failed ASSERT_ leaves just this
        // function, not its caller, so code added after the call in a test would still run.
        const QString key = QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ");
        TReferenceForm* list = Suite::OpenBook(key);
        ASSERT_NE(list, nullptr);
        auto* form = qobject_cast<TR0320RefForm*>(list->OpenElement(4));
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->ctLabelAccDTE, nullptr);
        EXPECT_EQ(form->ctLabelAccDTE->text(), QStringLiteral("Счет распределения ЕНВД:"));
        auto* limit = form->template Control<QCheckBox>("ctDBCheckBoxBrLimit");
        ASSERT_NE(limit, nullptr);
        // click() is used rather than setChecked() because it also emits clicked(), as a user's
        // click does. The second click below brings the first label back and leaves the limit
        // switched off for the rule that is written.
        limit->click();
        EXPECT_EQ(form->ctLabelAccDTE->text(), QStringLiteral("Счет расп. сверх лимита:"));
        limit->click();
        EXPECT_EQ(form->ctLabelAccDTE->text(), QStringLiteral("Счет распределения ЕНВД:"));
        // The group names are shown read-only; without tax accounting nothing can be chosen.
        ASSERT_NE(form->ctEditGVR, nullptr);
        EXPECT_TRUE(form->ctEditGVR->isReadOnly());
        EXPECT_FALSE(form->template Control<QPushButton>("ctDnButtonGVR")->isEnabled());
        // The button is found by its caption, so the order of the buttons does not matter. A
        // caption that matches nothing would click nothing; the stored CHKSALDO_ checked below is
        // what shows the choice arrived.
        for (QRadioButton* b : form->template Control<QGroupBox>("ctDBRadioGroupChkSaldo")->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("Кт-Дт"))
                b->click();
        form->ctDBEditCode->setText(QStringLiteral("П1"));
        // Both modes run this code and would save under the same file name, the second replacing
        // the first.
        if (!Budget)
            Picture(form, QStringLiteral("allocation_rule"));
        form->ctDBEditDescr->setText(QStringLiteral("Общепроизводственные"));
        // The rule has to be written before its bases are opened: the id read on the next line is
        // the owner that the bases' list and the stored base are compared with.
        ASSERT_TRUE(form->cmdWriteExecute());
        const int rule = form->FReference->GetCurrentItem(false);
        // Stored() gives the columns joined by a bar. The 4 is what the "Кт-Дт" button stores, and
        // the second column follows the mode: "4|1" in budget mode, "4|0" otherwise.
        EXPECT_EQ(Suite::Stored(key, rule, QStringLiteral("CHKSALDO_,ISBUDJET_")), Budget ? QStringLiteral("4|1") : QStringLiteral("4|0"));
        // "База распределения" twice: one window of the bases, named after the book.
        auto* bases = form->template Control<QPushButton>("ctBitBtnBR");
        ASSERT_NE(bases, nullptr);
        bases->click();
        bases->click();
        const QString name = MakeWindowName(QStringLiteral("REF"), QString::number(CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА"))));
        int open = 0;
        // A subwindow can be without a widget, hence the null test before the name is read.
        // Counting the matches, rather than stopping at the first, is what shows that the second
        // click opened no second window.
        for (QMdiSubWindow* w : MainMdiArea()->subWindowList())
            if (w->widget() && w->widget()->objectName() == name)
                ++open;
        EXPECT_EQ(open, 1) << name.toStdString();
        TReferenceForm* baseList = Suite::FindForm(name);
        ASSERT_NE(baseList, nullptr);
        EXPECT_EQ(baseList->Book->OwnerId, rule);
        // A base written without a name is named by its account.
        auto* base = qobject_cast<TR0320RefForm*>(baseList->OpenElement(4));
        // A base uses the same C++ class as the rule, so the cast cannot tell the two windows
        // apart; FormClass does.
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->FormClass, QStringLiteral("TR0321RefForm"));
        // The account and the code are filled in and the name is left empty, so the "60.01"
        // expected in DESCR_ can have come from the account alone.
        base->template Control<TAnalitFrame>("ctAnalitFrameBS")->TypeAccountCode(QStringLiteral("60.01"));
        base->ctDBEditCode->setText(QStringLiteral("Б1"));
        base->MarkModified();
        ASSERT_TRUE(base->cmdWriteExecute());
        // For a rule with id 12 the expected text is "60.01|12|0", or "60.01|12|1" in budget mode.
        EXPECT_EQ(Suite::Stored(QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА"), base->FReference->GetCurrentItem(false),
                                QStringLiteral("DESCR_,OWNER_,ISBUDJET_")),
                  QStringLiteral("60.01|%1|%2").arg(rule).arg(Budget ? 1 : 0));
        // Windows are closed from the innermost outwards: the base, its list, the rule, the rules'
        // list. Both elements have been written by now, so no answer to a question about saving is
        // scripted.
        base->close();
        baseList->close();
        form->close();
        list->close();
        Suite::Flush();
    }
};

using TaxSettingForms = TaxSettingFormsOf<false>;
using TaxSettingFormsBudget = TaxSettingFormsOf<true>;


TEST_F(TaxSettingForms, AnAnalysisRuleKeepsOnlyTheOptionsItsAccountAndLevelAdmit)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ");
    TReferenceForm* list = nullptr;
    auto* form = NewElement<TTaxSettingRefForm>(key, list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR1207RefForm"));
    // The name cannot be typed here: it is built from the two accounts on writing, as the "10 ->
    // 205.11" checked below shows.
    EXPECT_FALSE(form->ctDBEditDescr->isEnabled());
    auto* bu = form->Control<TAnalitFrame>("ctAnalitFrameBUAccount");
    auto* nu = form->Control<TAnalitFrame>("ctAnalitFrameNUAccount");
    ASSERT_TRUE(bu && nu);
    EXPECT_NE(form->Control<QGroupBox>("ctGroupBoxAnalyse"), nullptr);
    // "10": nomenclature on level 1 (its book has the nomenclature type), materials on level 2.
    bu->TypeAccountCode(QStringLiteral("10"));
    nu->TypeAccountCode(QStringLiteral("205.11"));
    // Called after a change of account, level or option and before the enabled states are read;
    // the checks that follow look at its result.
    form->UpdateAnalysisControls();
    auto box = [form](const char* name) { return form->Control<QCheckBox>(name); };
    for (int n = 1; n <= 5; ++n) {
        // The byte array behind constData() is a temporary that lives until the end of this full
        // expression. That covers the call of box(), but the pointer must not be kept in a
        // variable. For account 10 the boxes 1 and 2 are enabled and 3 to 5 are not.
        auto* level = box(QStringLiteral("ctDBCheckBoxAnl%1").arg(n).toLatin1().constData());
        ASSERT_NE(level, nullptr) << n;
        EXPECT_EQ(level->isEnabled(), n <= 2) << n;
    }
    // No level analysed: nothing about its value may be asked.
    EXPECT_EQ(form->AnalysedLevel(), 0);
    for (const char* name : {"ctDBCheckBoxIsAnl", "ctDBCheckBoxIsNuAcc", "ctDBCheckBoxIsTypeNom", "ctDBCheckBoxIsGVR", "ctDBCheckBoxIsVPDR"})
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    // Level 1: its book has the type but no expense kind, no tax account, no other-income kind.
    box("ctDBCheckBoxAnl1")->setChecked(true);
    form->UpdateAnalysisControls();
    EXPECT_EQ(form->AnalysedLevel(), 1);
    const struct
    {
        const char* Name;
        bool Enabled;
    } options[] = {{"ctDBCheckBoxIsAnl", true},  {"ctDBCheckBoxIsTypeNom", true}, {"ctDBCheckBoxIsNuAcc", false},
                   {"ctDBCheckBoxIsGVR", false}, {"ctDBCheckBoxIsVPDR", false}};
    for (const auto& o : options)
        EXPECT_EQ(box(o.Name)->isEnabled(), o.Enabled) << o.Name;
    // Two conditions apply to the type group: the level must admit a type, and the box for the
    // type must be ticked. At this point the first holds and the second does not.
    EXPECT_FALSE(form->Control<QWidget>("ctDBRadioGroupTypeNom")->isEnabled());
    box("ctDBCheckBoxIsTypeNom")->setChecked(true);
    form->UpdateAnalysisControls();
    EXPECT_TRUE(form->Control<QWidget>("ctDBRadioGroupTypeNom")->isEnabled());
    // The index counts from zero, so this is the fifth button, and the value expected in TYPENOM_
    // after the write is 4.
    form->Control<QGroupBox>("ctDBRadioGroupTypeNom")->findChildren<QRadioButton*>().at(4)->click();  // "Услуга"
    // Options that cannot apply, ticked all the same, are stored as not set.
    box("ctDBCheckBoxIsAnl")->setChecked(true);
    // setChecked() works on disabled boxes as well, which lets the test set up a state a user
    // could not click together. Level 3 does not exist for account 10 and the expense kind does
    // not apply to level 1, so both ticks and the id 501 have to be gone after the write.
    box("ctDBCheckBoxAnl3")->setChecked(true);
    box("ctDBCheckBoxIsGVR")->setChecked(true);
    SetValue(form, QStringLiteral("_IDGVR_"), cds::Value(qint64(501)));
    form->ctDBEditCode->setText(QStringLiteral("Р1"));
    form->UpdateAnalysisControls();
    Picture(form, QStringLiteral("analysis_rule"));
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = form->FReference->GetCurrentItem(false);
    // Read column by column: the accounts 10 and 205.11 have the ids 40 and 41; level 1 is kept
    // and level 3 dropped; the analytic's value and the type stay with type 4; the expense kind's
    // flag and its id 501 are both stored as 0.
    EXPECT_EQ(Stored(key, id, QStringLiteral("CODE_,DESCR_,IDACCBU_,IDACCNU_,ISANL1_,ISANL3_,ISANL_,ISTYPENOM_,TYPENOM_,ISGVR_,IDGVR_")),
              QStringLiteral("Р1|10 -> 205.11|40|41|1|0|1|1|4|0|0"));
    // The name built on writing also has to reach the window, not just the table.
    EXPECT_EQ(form->ctDBEditDescr->text(), QStringLiteral("10 -> 205.11"));
    // No level any more: the value of the analytic and the type are not kept.
    box("ctDBCheckBoxAnl1")->setChecked(false);
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored(key, id, QStringLiteral("ISANL1_,ISANL_,ISTYPENOM_,TYPENOM_")), QStringLiteral("0|0|0|0"));
    form->close();
    list->close();
    Flush();
}

TEST_F(TaxSettingForms, ADirectExpenseOffersTheItemsOfItsKindAndDropsAnotherKindsItem)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ");
    {
        TReferenceForm* list = nullptr;
        auto* form = NewElement<TTaxSettingRefForm>(key, list);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->FormClass, QStringLiteral("TR1206RefForm"));
        auto* items = form->Control<TRefChoiceFrame>("ctRefChoiceFrameSZ");
        ASSERT_NE(items, nullptr);
        // The filter is worked out when the item field is entered, so the handler is called again
        // after the kind changes. Without a kind the filter is empty and does not narrow the
        // items; with kind 501 it becomes "IDVIDRASH_=501", which of the two seeded items admits
        // 601.
        form->ctRefChoiceFrameSZEnter();
        EXPECT_TRUE(items->BaseFilter.isEmpty());
        SetValue(form, QStringLiteral("_IDGVR_"), cds::Value(qint64(501)));
        form->ctRefChoiceFrameSZEnter();
        EXPECT_EQ(items->BaseFilter, QStringLiteral("IDVIDRASH_=501"));
        // Has to be declared before close(), which is what raises the question.
        TScriptedMessageBoxes notSaved{IDNO};   // "Сохранить изменения?" of the new row
        form->close();
        list->close();
        Flush();
    }
    // The kind is 501 in all three cases. Item 602 belongs to kind 502 and is reset to 0, while
    // 601 belongs to 501 and stays. The name is taken from the kind when none was typed, so an
    // empty one turns into "Материальные" and "Свой" is left alone.
    const struct
    {
        int Item;
        QString Typed;
        int KeptItem;
        QString Name;
    } cases[] = {{602, QString(), 0, QStringLiteral("Материальные")},  // another kind's item dropped, named after the kind
                 {601, QString(), 601, QStringLiteral("Материальные")},  // an item of the kind stays
                 {602, QStringLiteral("Свой"), 0, QStringLiteral("Свой")}};  // a typed name stays
    int written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString() + " " + std::to_string(c.Item));
        TReferenceForm* list = nullptr;
        auto* form = NewElement<TTaxSettingRefForm>(key, list);
        ASSERT_NE(form, nullptr);
        // The item goes in before the kind, which gives the state left when the kind is changed
        // after an item was chosen. Nothing is adjusted until the exit handler of the kind is
        // called below.
        SetValue(form, QStringLiteral("_IDSZ_"), cds::Value(qint64(c.Item)));
        SetValue(form, QStringLiteral("_IDGVR_"), cds::Value(qint64(501)));
        form->ctDBEditDescr->setText(c.Typed);
        form->ctRefChoiceFrameGVRExit();
        EXPECT_EQ(int(Value(form, QStringLiteral("_IDSZ_"))), c.KeptItem);
        EXPECT_EQ(form->ctDBEditDescr->text(), c.Name);
        // The rows stay in the table, so every pass needs a code of its own: ПР1, ПР2, ПР3.
        form->ctDBEditCode->setText(QStringLiteral("ПР%1").arg(++written));
        ASSERT_TRUE(form->cmdWriteExecute());
        EXPECT_EQ(Stored(key, form->FReference->GetCurrentItem(false), QStringLiteral("IDGVR_,IDSZ_,DESCR_")),
                  QStringLiteral("501|%1|%2").arg(c.KeptItem).arg(c.Name));
        form->close();
        list->close();
        Flush();
    }
}

TEST_F(TaxSettingForms, ADeferredExpenseOnLabourShowsItsPayrollTaxesAndCountsThem)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
    {
        // Another purpose: no payroll-tax page.
        TReferenceForm* list = nullptr;
        auto* form = NewElement<TR0804RefForm>(key, list);
        ASSERT_NE(form, nullptr);
        // The page is hidden, not removed: the count stays 3, so the page indexes used below mean
        // the same pages whatever the row's purpose.
        ASSERT_EQ(form->ctPageControl->count(), 3);
        EXPECT_TRUE(form->ctPageControl->isTabVisible(1));
        EXPECT_FALSE(form->ctPageControl->isTabVisible(2));
        EXPECT_EQ(form->ctPageControl->tabText(1), QStringLiteral("Отнесение расходов"));
        TScriptedMessageBoxes notSaved{IDNO};   // "Сохранить изменения?" of the new row
        form->close();
        list->close();
        Flush();
    }
    TReferenceForm* list = OpenBook(key);
    ASSERT_NE(list, nullptr);
    // OpenElement(1) opens the current row, so the cursor is moved to row 801 first. The list's
    // data-change handler is then called directly so that the list takes note of the move before
    // the element is opened.
    ASSERT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(801)), true));
    list->ctListDataSourceDataChange();
    auto* form = qobject_cast<TR0804RefForm*>(list->OpenElement(1));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPageControl->isTabVisible(2));
    EXPECT_EQ(form->ctPageControl->tabText(2), QStringLiteral("Налоги с ФОТ"));
    EXPECT_EQ(form->ctPageControl->currentIndex(), 0);
    // 20 % of 10,000 into an empty amount; an amount typed stays.
    form->Control<QLineEdit>("ctDBEditPrcESNFB")->setText(QStringLiteral("20"));
    form->ctDBEditCountSumESNEnter();
    EXPECT_DOUBLE_EQ(Value(form, QStringLiteral("_SUMESNFB_")), 2000);
    EXPECT_DOUBLE_EQ(Value(form, QStringLiteral("_SUMESNFSS_")), 0);
    // One call goes through several amounts. The typed 1500 is kept although 20 % would give 2000,
    // and the empty FSS amount becomes 10000 × 2.9 / 100 = 290. The rate is typed with a decimal
    // comma.
    form->Control<QLineEdit>("ctDBEditSumESNFB")->setText(QStringLiteral("1500"));
    form->Control<QLineEdit>("ctDBEditPrcESNFSS")->setText(QStringLiteral("2,9"));
    form->ctDBEditCountSumESNEnter();
    EXPECT_DOUBLE_EQ(Value(form, QStringLiteral("_SUMESNFB_")), 1500);
    EXPECT_DOUBLE_EQ(Value(form, QStringLiteral("_SUMESNFSS_")), 290);
    // A rate that does not read: the common message, nothing counted, the typing kept.
    {
        // The second character is the letter o, not a zero, so the text is not a number.
        form->Control<QLineEdit>("ctDBEditPrcESNTFM")->setText(QStringLiteral("2o"));
        TScriptedMessageBoxes boxes{IDOK};
        form->ctDBEditCountSumESNEnter();
        // A fatal check, because the lines below index the first recorded box.
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недопустимое значение реквизита \n2o !"));
        EXPECT_DOUBLE_EQ(Value(form, QStringLiteral("_SUMESNTFM_")), 0);
        EXPECT_EQ(form->Control<QLineEdit>("ctDBEditPrcESNTFM")->text(), QStringLiteral("2o"));
        // A readable rate is put back so that the bad text is not met again by the later steps and
        // the write.
        form->Control<QLineEdit>("ctDBEditPrcESNTFM")->setText(QStringLiteral("0"));
    }
    // The payroll-tax accounts take the expense account with its analytics once.
    SetValue(form, QStringLiteral("_IDACCBU_"), cds::Value(qint64(21)));
    SetValue(form, QStringLiteral("_IDANL1BU_"), cds::Value(qint64(1001)));
    SetValue(form, QStringLiteral("_IDANL2BU_"), cds::Value(qint64(102)));
    // The argument is the middle part of the target fields' names: "ESN" fills _IDACCESN_,
    // _IDANL1ESN_ and _IDANL2ESN_ from the matching fields ending in BU_.
    form->CopyExpenseAccount(QStringLiteral("ESN"));
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDACCESN_"))), 21);
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDANL1ESN_"))), 1001);
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDANL2ESN_"))), 102);
    // The expense account changes to 22 after the first copy. The ESN account is already filled
    // and keeps 21, whereas the NAL account is still empty and takes 22.
    SetValue(form, QStringLiteral("_IDACCBU_"), cds::Value(qint64(22)));
    form->CopyExpenseAccount(QStringLiteral("ESN"));
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDACCESN_"))), 21);
    form->CopyExpenseAccount(QStringLiteral("NAL"));
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDACCNAL_"))), 22);
    for (int page : {0, 1, 2}) {
        form->ctPageControl->setCurrentIndex(page);
        Picture(form, QStringLiteral("deferred_expense_%1").arg(page));
    }
    ASSERT_TRUE(form->cmdWriteExecute());
    // The rate typed as "2,9" reads back as 2.9, and the amounts and accounts are those left by
    // the steps above: the typed 1500, the counted 290, ESN on 21 and NAL on 22.
    EXPECT_EQ(Stored(key, 801, QStringLiteral("SUMESNFB_,SUMESNFSS_,PRCESNFSS_,IDACCESN_,IDANL1ESN_,IDACCNAL_")),
              QStringLiteral("1500|290|2.9|21|1001|22"));
    form->close();
    list->close();
    Flush();
}

TEST_F(TaxSettingForms, AnAllocationRuleStoresItsBalanceAndOpensItsOwnBases)
{
    // Ordinary mode: both the rule and its base are expected with ISBUDJET_ 0.
    AllocationRuleAndBase();
}

TEST_F(TaxSettingFormsBudget, InBudgetModeRulesAndBasesAreMarkedBudget)
{
    // Same steps with the template parameter true: ISBUDJET_ is expected to be 1 for the rule and
    // for its base.
    AllocationRuleAndBase();
}

TEST_F(TaxSettingForms, TheGroupNamesOfARuleAreTheListedGroupsQuoted)
{
    TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"), 0);
    // The names come out in the order of this data set, not in that of the ids asked for:
    // "502,501" gives "Материальные" (501) before "Реклама" (502).
    groups.SetOrderBy(QStringLiteral("_ID_"));
    ASSERT_TRUE(groups.Open());
    // The list is taken apart at the commas and a piece counts if it is an id. In "x, 502" the x
    // is dropped and the space before 502 does no harm; the third case has no comma and its one
    // piece is not a number, so no name is left.
    const struct
    {
        QString Ids, Names;
    } cases[] = {{QStringLiteral("502,501"), QStringLiteral("\"Материальные\", \"Реклама\"")},
                 {QStringLiteral("501"), QStringLiteral("\"Материальные\"")},
                 // What is not an id is left out, never put into a condition.
                 {QStringLiteral("501) or (1=1"), QString()},
                 {QStringLiteral("x, 502"), QStringLiteral("\"Реклама\"")},
                 {QString(), QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(TR0320RefForm::GroupNames(&groups, c.Ids), c.Names) << c.Ids.toStdString();
}

// With tax accounting on: the tax account of a deferred expense from its expense kind (not when the
// field is left for the bottom panel), the names of a rule's groups; off: the names stay empty and
// the ids stay stored.
TEST_F(TaxSettingForms, WithTaxAccountingTheExpenseKindGivesTheTaxAccountAndARuleShowsItsGroups)
{
    const QString rules = QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ");
    // Opens the window of the stored rule 901. Null means that the book did not open, that the row
    // was not found or that the window has another class; the callers assert the result before
    // they use the list.
    auto openRule = [this, &rules](TReferenceForm*& list) -> TR0320RefForm* {
        list = OpenBook(rules);
        if (!list || !list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(901)), true))
            return nullptr;
        list->ctListDataSourceDataChange();
        return qobject_cast<TR0320RefForm*>(list->OpenElement(1));
    };
    {
        TReferenceForm* list = nullptr;
        TR0320RefForm* rule = openRule(list);
        ASSERT_NE(rule, nullptr);
        EXPECT_TRUE(rule->ctEditGVR->text().isEmpty());
        rule->close();
        list->close();
        Flush();
        // Opening and closing the rule without its group names must not clear the ids behind them.
        EXPECT_EQ(Stored(rules, 901, QStringLiteral("FLTRGVR_")), QStringLiteral("502,501"));
    }
    // Tax accounting switched on for this test: the option and the console's module.
    TDnDataSet* options = DnDataContext()->CachedDataSet(QStringLiteral("OptionsDataSet"));
    ASSERT_NE(options, nullptr);
    auto setOption = [options](const char* value) {
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ISNU_"), cds::Value(QString::fromLatin1(value)));
        options->Post();
    };
    // The option is set before the module is opened, and the module is made current after that.
    // The IsDisabled() check below confirms that tax accounting is on before anything depends on
    // it.
    setOption("1");
    TNUchet module;
    module.Open();
    TNUchet::SetCurrent(&module);
    // Undoes the switch in its destructor, so it also happens when a failed ASSERT_ returns early.
    // It is declared after the module and therefore destroyed before it: the current module is
    // reset to null while the object still exists, and no pointer to a dead local stays behind.
    // Keep this order of declarations.
    struct TOff
    {
        std::function<void()> Do;
        ~TOff() { Do(); }
    } off{[&] {
        TNUchet::SetCurrent(nullptr);
        setOption("0");
    }};
    ASSERT_FALSE(module.IsDisabled());
    {
        TReferenceForm* list = nullptr;
        TR0320RefForm* rule = openRule(list);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->ctEditGVR->text(), QStringLiteral("\"Материальные\", \"Реклама\""));
        EXPECT_TRUE(rule->Control<QPushButton>("ctDnButtonGVR")->isEnabled());
        // "...": the groups offered checked as stored; "Реклама" alone chosen.
        QStringList offered;
        // Stands in for the user in the modal dialog, so it has to be installed before the click
        // that opens it. It writes to a local through a reference, hence the previous runner is
        // put back straight after the click.
        TModalRunner previous = SetModalRunner([&offered](QDialog& dialog) {
            auto& checks = static_cast<TChoiceCheckListBoxForm&>(dialog);
            EXPECT_EQ(checks.windowTitle(), QStringLiteral("Вид расхода"));
            EXPECT_EQ(checks.ctBitBtnChoose->text(), QStringLiteral("Выбрать"));
            for (int i = 0; i < checks.ctCheckListBox->count(); ++i) {
                QListWidgetItem* item = checks.ctCheckListBox->item(i);
                // The state is noted before the next line changes it; the " +" marks a group that
                // was offered checked.
                offered << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral(" +") : QString());
                item->setCheckState(item->text().endsWith(QStringLiteral("Реклама")) ? Qt::Checked : Qt::Unchecked);
            }
            // 1 is QDialog::Accepted, so the choice is taken over.
            return 1;
        });
        rule->Control<QPushButton>("ctDnButtonGVR")->click();
        SetModalRunner(previous);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("1 Материальные +"), QStringLiteral("2 Реклама +")}));
        EXPECT_EQ(rule->ctEditGVR->text(), QStringLiteral("\"Реклама\""));
        ASSERT_TRUE(rule->cmdWriteExecute());
        // Row 901 keeps 502 from here on, because the rows are inserted once per suite. A test
        // that expects '502,501' in it would have to come earlier or set the value itself.
        EXPECT_EQ(Stored(rules, 901, QStringLiteral("FLTRGVR_")), QStringLiteral("502"));
        rule->close();
        list->close();
        Flush();
    }
    TReferenceForm* list = nullptr;
    auto* form = NewElement<TR0804RefForm>(QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"), list);
    ASSERT_NE(form, nullptr);
    // The expense account is 21, the same as the tax account of row 701 set as the kind below, so
    // the analytics 1001 and 102 can be expected on the tax side too.
    SetValue(form, QStringLiteral("_IDACCBU_"), cds::Value(qint64(21)));
    SetValue(form, QStringLiteral("_IDANL1BU_"), cds::Value(qint64(1001)));
    SetValue(form, QStringLiteral("_IDANL2BU_"), cds::Value(qint64(102)));
    SetValue(form, QStringLiteral("_IDVR_"), cds::Value(qint64(701)));
    // Leaving the kind for "Закрыть" fills nothing; leaving it for another field fills the account.
    form->activateWindow();
    form->ctPageControl->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* kind = form->Control<TRefChoiceFrame>("ctRefChoiceFrameVR");
    ASSERT_NE(kind, nullptr);
    kind->ctDBEdit->setFocus();
    QCoreApplication::processEvents();
    // The focus goes from the kind to the bottom button through real events, since the rule tested
    // here is about where the focus goes. The tax account must still be 0 afterwards.
    form->ctBitBtnCancel->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDACCNU_"))), 0);
    // The handler is called directly this time. The tax account 21 comes from row 701, and the
    // analytics match those set for the expense account.
    form->ctRefChoiceFrameVRExit();
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDACCNU_"))), 21);
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDANL1NU_"))), 1001);
    EXPECT_EQ(int(Value(form, QStringLiteral("_IDANL2NU_"))), 102);
    // The new row was never written, so closing asks. Tax accounting is still on while the windows
    // close; it is switched off when the test's locals are destroyed.
    TScriptedMessageBoxes notSaved{IDNO};   // "Сохранить изменения?" of the new row
    form->close();
    list->close();
    Flush();
}
