// The element form of a reporting-form variable: the description built from the settings, the
// analytic filters in their stored form, the settings that exclude each other, and
// "Использовать доп. настройку" kept as the advanced settings are.

#include "windows/templateforms/tTemplateFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/templateforms/uR0022RefForm.h"
#include "windows/templateforms/uTemplateForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "shell/dialogs/uChoiceDialogs.h"

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tTemplateFormsFixture;

// Pins the text built from a variable's settings: account and analytics joined by commas, the kind
// with the correspondent account in brackets, then source and side. Spaces inside an analytic
// become commas, so "Склад 1" gives "Склад,1", while the kind "Сальдо на начало" keeps its spaces.
// An empty analytic still holds its place, as in "60.01,,Б". An empty source adds no second space,
// and with nothing set the result is "() " with its trailing space.
TEST(VariableDescription, FromTheSettings)
{
    struct Case
    {
        const char* Account;
        QStringList Analytics;
        const char* Kind;
        const char* Corr;
        QStringList CorrAnalytics;
        const char* Source;
        const char* Side;
        const char* Expected;
    } cases[] = {
        {"101.01", {"Склад 1"}, "Оборот", "201.11", {}, "БТ", "Дебет", "101.01,Склад,1 (Оборот 201.11) БТ Дебет"},
        {"60.01", {"А", "Б"}, "Сальдо на начало", "", {}, "", "Кредит", "60.01,А,Б (Сальдо на начало) Кредит"},
        {"60.01", {"", "Б"}, "Оборот", "", {}, "", "Дебет", "60.01,,Б (Оборот) Дебет"},
        {"101", {}, "Оборот", "60", {"Поставщик 1"}, "ВБ", "Дебет - Кредит", "101 (Оборот 60,Поставщик,1) ВБ Дебет - Кредит"},
        {"", {}, "", "", {}, "", "", "() "},
    };
    // The expected text is streamed as well, so that a failure names the row of the table it came
    // from.
    for (const Case& c : cases)
        EXPECT_EQ(TR0022RefForm::Description(QString::fromUtf8(c.Account), c.Analytics, QString::fromUtf8(c.Kind), QString::fromUtf8(c.Corr),
                                             c.CorrAnalytics, QString::fromUtf8(c.Source), QString::fromUtf8(c.Side)),
                  QString::fromUtf8(c.Expected))
            << c.Expected;
}

// A stored filter is a sign, a column name and, optionally, the chosen ids: "+IDSCLAD_ in(3,4)".
// Plus selects and minus excludes. The test first takes such a text apart, then changes its
// column, ids and sign one at a time, checking what each change keeps of the rest.
TEST(VariableFilter, StoredForm)
{
    EXPECT_EQ(TR0022RefForm::DopAnlFieldName(QStringLiteral("+IDSCLAD_ in(3,4)")), QStringLiteral("IDSCLAD_"));
    EXPECT_EQ(TR0022RefForm::DopAnlFieldName(QStringLiteral("-IDMOL_")), QStringLiteral("IDMOL_"));
    // The sign may be absent when the name is read.
    EXPECT_EQ(TR0022RefForm::DopAnlFieldName(QStringLiteral("IDMOL_ in(1)")), QStringLiteral("IDMOL_"));
    // A lone sign, or a name without the closing underscore, gives no column. QString() compares
    // equal to any empty string, so null and empty results both pass.
    EXPECT_EQ(TR0022RefForm::DopAnlFieldName(QStringLiteral("+")), QString());
    EXPECT_EQ(TR0022RefForm::DopAnlFieldName(QStringLiteral("+ABC")), QString());
    EXPECT_EQ(TR0022RefForm::DopAnlIds(QStringLiteral("+IDSCLAD_ in(3,4)")), QStringLiteral("3,4"));
    EXPECT_EQ(TR0022RefForm::DopAnlIds(QStringLiteral("+IDSCLAD_")), QString());

    // Changing the column keeps the sign but drops the ids, which were chosen for the old column.
    // An empty column empties the whole filter, sign included.
    struct Case
    {
        const char* Value;
        const char* Column;
        const char* Expected;
    } columns[] = {{"-IDSCLAD_ in(3)", "IDMOL_", "-IDMOL_"},  // an excluding filter stays excluding, its ids go
                   {"+IDSCLAD_ in(3)", "IDMOL_", "+IDMOL_"},
                   {"", "IDMOL_", "+IDMOL_"},
                   {"-", "IDMOL_", "+IDMOL_"},               // a sign without a column selects
                   {"-IDSCLAD_", "", ""}};
    for (const Case& c : columns)
        EXPECT_EQ(TR0022RefForm::DopAnlWithColumn(QString::fromUtf8(c.Value), QString::fromUtf8(c.Column)), QString::fromUtf8(c.Expected))
            << c.Value;

    // The chosen ids arrive with a comma after each one, and the last comma must not reach the
    // brackets: "3,4," is stored as "in(3,4)". A zero among them displaces the others, so "0,5,"
    // is stored as "in(0)".
    struct Ids
    {
        const char* Value;
        const char* Chosen;
        const char* Expected;
    } ids[] = {{"-IDSCLAD_", "3,4,", "+IDSCLAD_ in(3,4)"},  // choosing values makes it selecting
               {"+IDSCLAD_ in(3)", "0,5,", "+IDSCLAD_ in(0)"},
               {"+IDSCLAD_ in(3)", "", "+IDSCLAD_ in(3)"}};  // nothing checked: unchanged
    for (const Ids& c : ids)
        EXPECT_EQ(TR0022RefForm::DopAnlWithIds(QString::fromUtf8(c.Value), QString::fromUtf8(c.Chosen)), QString::fromUtf8(c.Expected)) << c.Value;

    // Only the sign changes; column and ids stay. An empty filter becomes a bare "-", which the
    // column change above then treats as selecting.
    EXPECT_EQ(TR0022RefForm::DopAnlWithSign(QStringLiteral("+IDSCLAD_ in(3)"), true), QStringLiteral("-IDSCLAD_ in(3)"));
    EXPECT_EQ(TR0022RefForm::DopAnlWithSign(QStringLiteral("-IDSCLAD_"), false), QStringLiteral("+IDSCLAD_"));
    EXPECT_EQ(TR0022RefForm::DopAnlWithSign(QString(), true), QStringLiteral("-"));
}

// Each test opens the same variable, row 3601 of owner 2101. SetUp does not put the row back
// between tests, so a test that needs a particular setting should set it itself or depend only on
// the inserted values.
class VariableForm : public TTemplateFormsSuite
{
protected:
    void SetUp() override
    {
        // Static, because GoogleTest makes a new fixture object for each test; a plain member
        // would be false again and the insert would be repeated with the same id.
        static bool rows = false;
        SetUpRows({QStringLiteral("INSERT INTO SET0022 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDACCBS_, IDACCKS_, TYPE_, PARAMETR_) "
                                         "VALUES (3601, 2101, 'V1', '', '1', 10, 20, 'Оборот', 'Дебет')")},
                  rows);
    }

    TR0022RefForm* Open(TReferenceForm*& list)
    {
        // The owner filter must match the OWNER_ of the inserted row, or the row would not be
        // found in the list.
        return OpenElementOf<TR0022RefForm>(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"), list, 3601,
                                            [](TReference* book) { book->SetOwnerFilter(2101); });
    }

    static void Set(TR0022RefForm* form, const QString& key, const cds::Value& value) { SetRecord(form, key, value); }

    // The values come back joined by "|" in the order of the columns asked for, so an empty column
    // shows as nothing between two bars.
    static QString Stored3601(const QString& columns)
    {
        return Stored(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"), 3601, columns);
    }

    static void Close(QWidget* form, TReferenceForm* list) { CloseBoth(form, list); }
};

// Follows the values that a write derives or cleans up: DESCR_ from the settings, ADVOPT_ from
// whether an advanced setting is left, and the analytic filters from the levels of the account.
TEST_F(VariableForm, DescriptionAndAdvancedFlagWritten)
{
    TReferenceForm* list = nullptr;
    TR0022RefForm* form = Open(list);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctDBEditDescr->isEnabled());
    // Nothing has been edited yet, so the form is marked as modified by hand before the write.
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    // The row was inserted with an empty DESCR_, so this text comes from the write. Account ids 10
    // and 20 appear in it by their codes, 101 and 60.
    EXPECT_EQ(Stored3601(QStringLiteral("DESCR_,ADVOPT_")), QStringLiteral("101 (Оборот 60) Дебет|0"));

    // Only the sector among the advanced settings: the flag is set; cleared again: unset.
    Set(form, QStringLiteral("_IDUA_"), cds::Value(qint64(5)));
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored3601(QStringLiteral("ADVOPT_")), QStringLiteral("1"));
    // Zero counts as no sector, so the flag goes back to 0.
    Set(form, QStringLiteral("_IDUA_"), cds::Value(qint64(0)));
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored3601(QStringLiteral("ADVOPT_")), QStringLiteral("0"));

    // A filter on a level the account has not is dropped; on a level it has, with values, kept.
    Set(form, QStringLiteral("_DOPANL1BS_"), cds::Value(QStringLiteral("+IDSCLAD_ in(3)")));
    ASSERT_TRUE(form->cmdWriteExecute());
    // The dropped filter does not count as an advanced setting either, hence the 0.
    EXPECT_EQ(Stored3601(QStringLiteral("DOPANL1BS_,ADVOPT_")), QStringLiteral("|0"));
    // Account 21 has the levels that account 10 lacks. The first filter is entered again because
    // the write above stored it empty.
    Set(form, QStringLiteral("_IDACCBS_"), cds::Value(qint64(21)));
    Set(form, QStringLiteral("_DOPANL1BS_"), cds::Value(QStringLiteral("+IDSCLAD_ in(3)")));
    Set(form, QStringLiteral("_DOPANL2BS_"), cds::Value(QStringLiteral("-IDMOL_")));  // no values: dropped
    ASSERT_TRUE(form->cmdWriteExecute());
    // The second value is empty because "-IDMOL_" names no ids; the first filter alone is enough
    // to set the flag.
    EXPECT_EQ(Stored3601(QStringLiteral("DOPANL1BS_,DOPANL2BS_,ADVOPT_")), QStringLiteral("+IDSCLAD_ in(3)||1"));
    // (The panels are on a page not shown.)
    EXPECT_FALSE(form->ctPanelDopAnl[0]->isHidden());
    // isHidden reads the panel's own state, whereas isVisible would be false for all three while
    // their page is not shown. Two panels are open for account 21 and the third is hidden.
    EXPECT_FALSE(form->ctPanelDopAnl[1]->isHidden());
    EXPECT_TRUE(form->ctPanelDopAnl[2]->isHidden());
    // The edit shows the column alone; the sign goes to the exclusion box.
    EXPECT_EQ(form->ctEditDopAnlRef[0]->text(), QStringLiteral("IDSCLAD_"));
    EXPECT_FALSE(form->ctCheckBoxDopAnlExcl[0]->isChecked());
    // The exclusion box sets the sign.
    form->ctCheckBoxDopAnlExcl[0]->setChecked(true);
    // The command counts levels from 1 and the arrays of controls from 0, so level 1 belongs to
    // box 0 and to DOPANL1BS_.
    form->cmdDopAnlExclExecute(1);
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored3601(QStringLiteral("DOPANL1BS_")), QStringLiteral("-IDSCLAD_ in(3)"));
    Close(form, list);
}

// The enabled states are worked out in the idle handler from the record, so each step changes the
// record and then calls the handler directly instead of waiting for the event loop.
TEST_F(VariableForm, SettingsThatExcludeEachOther)
{
    TReferenceForm* list = nullptr;
    TR0022RefForm* form = Open(list);
    ASSERT_NE(form, nullptr);
    auto* source = form->Control<QComboBox>("ctDBComboBoxIFIN");
    auto* excluded = form->Control<QLineEdit>("ctDBEditAdvOptExcludeIFIN");
    ASSERT_TRUE(source && excluded);
    // Excluded sources listed: the source cannot be chosen.
    Set(form, QStringLiteral("_IFIN_"), cds::Value(QString()));
    // The source was emptied first, since a chosen source would win over the excluded ones, as the
    // next step shows.
    Set(form, QStringLiteral("_EXCLIFIN_"), cds::Value(QStringLiteral("ВБ;ВР;")));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(source->isEnabled());
    // A source chosen: the excluded sources are emptied at the next idle pass.
    Set(form, QStringLiteral("_IFIN_"), cds::Value(QStringLiteral("БТ")));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(excluded->isEnabled());
    // Disabling the edit is not enough: the column itself must be emptied, or the old "ВБ;ВР;"
    // would be written beside the chosen source.
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_EXCLIFIN_")).toString(), QString());
    // "Исключить все" disables the list of correspondent accounts and its "Исключить".
    Set(form, QStringLiteral("_EXCLALLKS_"), cds::Value(QStringLiteral("1")));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->Control<QWidget>("ctDBEditAdvOptKS")->isEnabled());
    EXPECT_FALSE(form->Control<QWidget>("ctDBCheckBoxAdvOptExcludeKS")->isEnabled());
    // The correspondent detail and the detail by correspondent account.
    Set(form, QStringLiteral("_DETKS_"), cds::Value(QStringLiteral("1")));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->Control<QWidget>("ctPanelDetalKS")->isEnabled());
    // The two settings block each other, so the first is cleared before the other direction is
    // tried. One detailed analytic, here the second, is enough to disable the check box.
    Set(form, QStringLiteral("_DETKS_"), cds::Value(QStringLiteral("0")));
    Set(form, QStringLiteral("_DETANL2KS_"), cds::Value(QStringLiteral("1")));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->Control<QWidget>("ctPanelDetalKS")->isEnabled());
    EXPECT_FALSE(form->Control<QWidget>("DBCheckBox1")->isEnabled());
    Close(form, list);
}

// Drives the choice commands with a scripted dialog and checks what is offered, how the chosen
// lines are turned into stored codes, and that the write keeps them.
TEST_F(VariableForm, ListsChosenInTheCheckList)
{
    TReferenceForm* list = nullptr;
    TR0022RefForm* form = Open(list);
    ASSERT_NE(form, nullptr);
    // Checks the lines whose text begins with one of the given texts.
    auto check = [](QStringList texts, QStringList* offered) {
        // The texts are captured by value because the runner is called after check has returned.
        // The list behind offered is only pointed to and must outlive the runner.
        return [texts, offered](QDialog& dialog) {
            // The cast is unchecked, so this runner may be installed only for commands that open
            // the check-list dialog.
            auto& checks = static_cast<TChoiceCheckListBoxForm&>(dialog);
            for (int i = 0; i < checks.ctCheckListBox->count(); ++i) {
                QListWidgetItem* item = checks.ctCheckListBox->item(i);
                if (offered)
                    offered->append(item->text());
                bool on = false;
                for (const QString& t : texts)
                    on = on || item->text().startsWith(t);
                // Lines that do not match are unchecked explicitly, so marks already in the dialog
                // cannot affect the result.
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }
            // 1 is QDialog::Accepted, as if OK had been pressed.
            return 1;
        };
    };
    // The sub-accounts below the account 60, every depth, in code order.
    Set(form, QStringLiteral("_IDACCBS_"), cds::Value(qint64(20)));
    QStringList offered;
    TModalRunner previous = SetModalRunner(check({QStringLiteral("60.01"), QStringLiteral("60.02")}, &offered));
    form->cmdChooseAdvOptExecute(QStringLiteral("cmdChooseSS"));
    // The comparison covers the order too. The third account is offered though it is not going to
    // be chosen.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("60.01 Поставщики"), QStringLiteral("60.02 Авансы"),
                                    QStringLiteral("60.03 Товары поставщиков")}));
    // Only the code of each line is kept, with a semicolon after it: "60.01 Поставщики" becomes
    // "60.01;".
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditAdvOptSS")->text(), QStringLiteral("60.01;60.02;"));
    // The excluded sources from the fixed list.
    offered.clear();
    // The runner appends, so the list was cleared to count only this dialog's lines.
    SetModalRunner(check({QStringLiteral("Внебюджет"), QStringLiteral("Средства ОМС")}, &offered));
    form->cmdChooseAdvOptExecute(QStringLiteral("cmdChooseIFIN"));
    EXPECT_EQ(offered.size(), 7);
    // The sources are offered by name but stored by short code: "Внебюджет" as "ВБ" and "Средства
    // ОМС" as "МС".
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditAdvOptExcludeIFIN")->text(), QStringLiteral("ВБ;МС;"));
    // Another name chooses nothing; a level book without referring columns offers no field.
    SetModalRunner([](QDialog&) {
        ADD_FAILURE() << "no dialog expected";
        return 0;
    });
    form->cmdChooseAdvOptExecute(QStringLiteral("cmdChooseAdvOpt"));
    form->cmdDopAnlChooseRefExecute(1);
    form->cmdDopAnlChooseValuesExecute(1);
    // The runner is global, so the previous one is put back before the test goes on.
    SetModalRunner(previous);
    ASSERT_TRUE(form->cmdWriteExecute());
    // The filter column stays empty, as its two commands chose nothing; the sub-accounts and
    // excluded sources set the flag.
    EXPECT_EQ(Stored3601(QStringLiteral("SS_,EXCLIFIN_,DOPANL1BS_,ADVOPT_")), QStringLiteral("60.01;60.02;|ВБ;МС;||1"));
    Close(form, list);
}
