// The element forms of the external reporting: the reporting form (its template name and template
// opened in design mode with the form's names, the default accounts, the copy of another form's
// variables and algorithms in batches) and report visibility laid out by the chosen account.

#include "windows/templateforms/tTemplateFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "windows/journals/uInterchange.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/templateforms/uR0015RefForm.h"
#include "windows/templateforms/uR0020RefForm.h"
#include "windows/templateforms/uTemplateForms.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTemplateFieldPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tTemplateFormsFixture;

namespace {

// These keys match the tables filled in SetUp: forms are in SET0020, variables in SET0022 and
// algorithms in SET0021.
const QString kForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
const QString kVariables = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ");
const QString kAlgorithms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ");
const QString kVisibility = QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ");

// The codes of a book's rows owned by a form, in id order.
QStringList OwnedCodes(const QString& key, int owner)
{
    TDnDataSet set(nullptr, key, -1);
    QStringList codes;
    // The list is empty both when the condition can't be applied and when the owner has no rows.
    if (!set.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(owner)), QStringLiteral("="), QStringLiteral("and"), true))
        return codes;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    // The order by id is what gives first(), last() and whole-list comparisons a meaning: V1 to
    // V120 sorted by code would put V10 before V2.
    rows->SetIndexFieldNames(QStringLiteral("ID_"));
    for (rows->First(); !rows->Eof(); rows->Next())
        codes << rows->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
    return codes;
}

}  // namespace

// The name is what follows the first underscore, and later underscores stay: 0503_F168_S gives
// F168_S. A code without one is used whole, and the result is cut to 100 characters, so 150
// letters after "x_" become 100.
TEST(ReportingFormTemplate, NameFromTheCode)
{
    EXPECT_EQ(TR0020RefForm::TemplateNameOf(QStringLiteral("0503_F168")), QStringLiteral("F168"));
    EXPECT_EQ(TR0020RefForm::TemplateNameOf(QStringLiteral("0503_F168_S")), QStringLiteral("F168_S"));
    EXPECT_EQ(TR0020RefForm::TemplateNameOf(QStringLiteral("0503130")), QStringLiteral("0503130"));
    EXPECT_EQ(TR0020RefForm::TemplateNameOf(QStringLiteral("x_") + QString(150, u'A')), QString(100, u'A'));
    EXPECT_EQ(TR0020RefForm::TemplateNameOf(QString()), QString());
}

TEST(ReportingFormTemplate, FixedNames)
{
    // The names listed for every reporting form: eight, and four groups of five analytics.
    QStringList names = TVNOReport::FixedPrintNames();
    // 8 + 4 * 5 = 28. The four numbered groups are the analytics and their names, once plain and
    // once with the prefix К.
    EXPECT_EQ(names.size(), 28);
    // removeDuplicates returns how many entries it dropped, so 0 means that the names are distinct
    // and the list is unchanged for the loop below.
    EXPECT_EQ(names.removeDuplicates(), 0);
    for (const char* n : {"Дата", "Счет", "КСчет", "Период", "Источник", "Бюджет", "Исполнитель", "ИсполнительДолжность", "Аналитика1",
                          "Аналитика5", "Анл1_Наименование", "Анл5_Наименование", "КАналитика3", "КАнл5_Наименование"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(n))) << n;
}

class ReportingForms : public TTemplateFormsSuite
{
protected:
    void SetUp() override
    {
        // The flag is shared by all tests of the suite and goes to SetUpRows with the inserts. The
        // list itself is built again for each test.
        static bool rows = false;
        {
            // Form 3420 owns one live algorithm row, S010, and one marked deleted, S020; T010
            // belongs to 3430. Together they show that the designer's names are filtered by owner
            // and by deletion mark. Form 3450 starts without rows, as the target of the copy.
            QStringList inserts = {
                QStringLiteral("INSERT INTO SET0020 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BDATE_) VALUES (3420, 0, '0503_F168', 'Сведения F168', '1', '01.01.2005')"),
                QStringLiteral("INSERT INTO SET0020 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BDATE_) VALUES (3430, 0, '0503_F999', 'Без шаблона', '1', '01.01.2005')"),
                QStringLiteral("INSERT INTO SET0020 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BDATE_) VALUES (3450, 0, '0503_K', 'Копия', '1', '01.01.2005')"),
                QStringLiteral("INSERT INTO SET0021 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ITOG_) VALUES (3421, 3420, 'S010', 'Строка 010', '1', 15)"),
                QStringLiteral("INSERT INTO SET0021 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, DEL_, ITOG_) VALUES (3422, 3420, 'S020', 'Удалена', '1', '1', 7)"),
                QStringLiteral("INSERT INTO SET0021 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ITOG_) VALUES (3423, 3430, 'T010', 'Чужая', '1', 3)"),
            };
            // The source form 2102 with three variables and two algorithms; 120 variables of a form 3440.
            for (int i = 1; i <= 3; ++i)
                inserts << QStringLiteral("INSERT INTO SET0022 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDACCBS_, TYPE_) VALUES (%1, 2102, 'P%2', "
                                          "'Переменная %2', '1', 21, 'Оборот')")
                               .arg(3400 + i)
                               .arg(i * 10, 3, 10, QLatin1Char('0'));
            // The ids are 3411 and 3412. The copy test uses 3412 as the upper bound of the source
            // ids, so adding algorithms here means changing that check too.
            for (int i = 1; i <= 2; ++i)
                inserts << QStringLiteral("INSERT INTO SET0021 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ALGORITM_) VALUES (%1, 2102, 'A%2', "
                                          "'Алгоритм %2', '1', '[P010] + [P020]')")
                               .arg(3410 + i)
                               .arg(i);
            // Ids 3501 to 3620 carry V1 to V120, so id order is number order. The owner 3440 has
            // no row among the forms inserted here; the batch copy is called with bare owner ids.
            for (int i = 1; i <= 120; ++i)
                inserts << QStringLiteral("INSERT INTO SET0022 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (%1, 3440, 'V%2', 'В', '1')")
                               .arg(3500 + i)
                               .arg(i);
            SetUpRows(inserts, rows);
        }
    }

    static QString Forms() { return Config->Dir.path() + QStringLiteral("/forms"); }

    // The key is a parameter because this suite opens elements of two books, the reporting forms
    // and the report visibility.
    template <class Form>
    static Form* OpenElement(const QString& key, TReferenceForm*& list, int id)
    {
        return OpenElementOf<Form>(key, list, id);
    }

    static void Close(QWidget* form, TReferenceForm* list) { CloseBoth(form, list); }

    static QList<TTableEditorForm*> Editors() { return Main->findChildren<TTableEditorForm*>(); }
};

// The form is opened on a template that exists, then given a code without one, then a damaged
// file, and in the end its default accounts are written. The order matters, since the last file
// check leaves the template deleted.
TEST_F(ReportingForms, TemplateOpenedInDesignModeWithTheFormsNames)
{
    // The template of 0503_F168 is F168, found under its upper-case extension.
    TF1Book61 book;
    book.SetTextRC(1, 1, QStringLiteral("&Дата&"));
    // The file must be on disk before the form is opened, because the open command is expected to
    // be enabled without an idle pass.
    book.WriteEx(Forms() + QStringLiteral("/F168.VTS"), F1::FileVTS);
    TReferenceForm* list = nullptr;
    auto* form = OpenElement<TR0020RefForm>(kForms, list, 3420);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->TemplateName(), QStringLiteral("F168"));
    // The accounts panel is shown for F168; the form with the code 0503_F999 in the next test has
    // it hidden.
    EXPECT_TRUE(form->Control<QGroupBox>("ctPanelAcc")->isVisibleTo(form));
    EXPECT_FALSE(form->Control<QLineEdit>("ctDBEditSrcAcc")->isEnabled());
    ASSERT_TRUE(form->cmdOpenShablon->isEnabled());

    const int before = Editors().size();
    ASSERT_TRUE(form->cmdOpenShablonExecute());
    ASSERT_EQ(Editors().size(), before + 1);
    TTableEditorForm* editor = Editors().last();
    // Both pointers are asserted because the lines below go through them.
    ASSERT_NE(form->FReport, nullptr);
    ASSERT_NE(form->FReport->Algorithms, nullptr);
    // Three algorithm rows are inserted for this purpose, but one is marked deleted and one has
    // another owner, so a single record remains.
    EXPECT_EQ(form->FReport->Algorithms->RecordCount(), 1);
    EXPECT_EQ(form->FReport->FormId, 3420);
    QStringList names;
    // ctListBoxVar is the designer's list of names that can be placed on the sheet. It must hold
    // the fixed names together with the codes of this form's own rows.
    for (int i = 0; i < editor->ctPanelHelp->ctListBoxVar->count(); ++i)
        names << editor->ctPanelHelp->ctListBoxVar->item(i)->text();
    for (const QString& n : TVNOReport::FixedPrintNames())
        EXPECT_TRUE(names.contains(n)) << n.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("S010")));
    EXPECT_FALSE(names.contains(QStringLiteral("S020")));  // marked deleted
    EXPECT_FALSE(names.contains(QStringLiteral("T010")));  // another form's
    // PrintValues pairs a name in KIND with its text in VALUE. S010 was inserted with ITOG_ 15,
    // which has to arrive here as "15".
    cds::ClientDataSet* values = form->FReport->PrintValues;
    ASSERT_TRUE(values->Locate(QStringLiteral("KIND"), {cds::Value(QStringLiteral("S010"))}));
    EXPECT_EQ(values->FieldByName(QStringLiteral("VALUE"))->AsString(), QStringLiteral("15"));
    editor->close();
    // Without this the closed editor could still be counted, and the comparison with the earlier
    // number after the damaged file would fail.
    RunCloseQueue();

    // Another code: the open command follows its template at the next idle pass.
    form->ctDBEditCode->setText(QStringLiteral("0503_F999"));
    // The template name is worked out from the text in the edit box, as nothing has been written
    // yet: 0503_F999 gives F999, for which there is no file.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdOpenShablon->isEnabled());
    form->ctDBEditCode->setText(QStringLiteral("0503_F168"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdOpenShablon->isEnabled());

    // A damaged template is reported, no window opens.
    QFile damaged(Forms() + QStringLiteral("/F168.VTS"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Any content that isn't a workbook will do. The file keeps its name, so the command is still
    // offered and the failure shows up while reading.
    damaged.write("not a workbook");
    damaged.close();
    {
        TMessages messages;
        EXPECT_FALSE(form->cmdOpenShablonExecute());
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_TRUE(messages.Shown.first().startsWith(QStringLiteral("Ошибка|Не удалось прочитать файл шаблона"))) << messages.Shown.first().toStdString();
    }
    EXPECT_EQ(Editors().size(), before);
    QFile::remove(Forms() + QStringLiteral("/F168.VTS"));

    // The default accounts: written into the record, saved with "Записать".
    // (by the general option of the account 201.35)
    const QString accounts = TR0020RefForm::DefaultAccounts(ShellServices()->GeneralOption(QStringLiteral("_ISIFIN05_")) == QLatin1String("1"));
    // The expected list is built from the same option the form is meant to consult, so the test
    // holds for either setting of it.
    form->cmdAccExecute();
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditSrcAcc")->text(), QStringLiteral("101"));
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditDstAcc")->text(), accounts);
    // The command has to mark the element as changed; otherwise the write below would have nothing
    // to save.
    EXPECT_TRUE(form->WriteNeeded());
    ASSERT_TRUE(form->cmdWriteExecute());
    // Stored joins the values of several fields with "|", hence the separator after 101.
    EXPECT_EQ(Stored(kForms, 3420, QStringLiteral("SRCACC_,DSTACC_")),
              QStringLiteral("101|") + accounts);
    Close(form, list);
}

// The code 0503_F999 leads to the name F999, and no such template is written by these tests.
TEST_F(ReportingForms, WithoutTemplateNothingOpens)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenElement<TR0020RefForm>(kForms, list, 3430);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->cmdOpenShablon->isEnabled());
    EXPECT_FALSE(form->Control<QGroupBox>("ctPanelAcc")->isVisibleTo(form));
    Close(form, list);
}

// The option exchanges accounts within the list and leaves its length alone: both variants have 20
// entries.
TEST_F(ReportingForms, DefaultAccountsByOption)
{
    EXPECT_TRUE(TR0020RefForm::DefaultAccounts(true).contains(QStringLiteral("101.10;102.01;102.02;102.03;103.01;")));
    EXPECT_TRUE(TR0020RefForm::DefaultAccounts(false).endsWith(QStringLiteral("105.06;105.07")));
    EXPECT_EQ(TR0020RefForm::DefaultAccounts(true).split(u';').size(), 20);
    EXPECT_EQ(TR0020RefForm::DefaultAccounts(false).split(u';').size(), 20);
}

// The same command is tried with no source chosen, with variables alone, with both kinds, and on a
// form that has no id yet. The outcome is read from the database through OwnedCodes and not from
// the form.
TEST_F(ReportingForms, VariablesAndAlgorithmsCopiedFromAnotherForm)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenElement<TR0020RefForm>(kForms, list, 3450);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->ctCheckBoxVar, nullptr);
    // No form chosen: nothing copied (the rows of owner 0 are not taken).
    form->ctCheckBoxVar->setChecked(true);
    // Both boxes are ticked, so the refusal below can come from nothing but the missing source
    // form.
    form->ctCheckBoxAlg->setChecked(true);
    {
        TMessages messages;
        EXPECT_FALSE(form->cmdMakeAlgoritmFromShablonExecute());
        EXPECT_EQ(messages.Shown, QStringList{QStringLiteral("Копирование|Не выбрана форма-шаблон.")});
    }
    TDnDataSet* set = form->FReference->MainDataSet;
    // The source is set in the data set directly, past the controls, so LoadControls must follow
    // to bring the form in line with the record.
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDFRMCOPY_"), cds::Value(qint64(2102)), true);
    set->Post();
    form->LoadControls();
    // Variables only, then both: rows are added each time.
    form->ctCheckBoxAlg->setChecked(false);
    // The three variables P010, P020 and P030 are copied, while the unticked algorithms must stay
    // empty.
    ASSERT_TRUE(form->cmdMakeAlgoritmFromShablonExecute());
    EXPECT_EQ(OwnedCodes(kVariables, 3450), (QStringList{"P010", "P020", "P030"}));
    EXPECT_TRUE(OwnedCodes(kAlgorithms, 3450).isEmpty());
    form->ctCheckBoxAlg->setChecked(true);
    ASSERT_TRUE(form->cmdMakeAlgoritmFromShablonExecute());
    // Copying adds and does not look for codes already there: 3 variables from the first run and 3
    // from this one make 6. The algorithms were ticked for the first time, so there are 2.
    EXPECT_EQ(OwnedCodes(kVariables, 3450).size(), 6);
    EXPECT_EQ(OwnedCodes(kAlgorithms, 3450), (QStringList{"A1", "A2"}));
    // The source is untouched; the copies carry the values with their own ids.
    EXPECT_EQ(OwnedCodes(kVariables, 2102), (QStringList{"P010", "P020", "P030"}));
    TDnDataSet copies(nullptr, kAlgorithms, -1);
    copies.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(3450)), QStringLiteral("="), QStringLiteral("and"), true);
    for (copies.ctClientDataSet1->First(); !copies.ctClientDataSet1->Eof(); copies.ctClientDataSet1->Next()) {
        EXPECT_EQ(copies.GetFieldValue(QStringLiteral("_ALGORITM_")).toString(), QStringLiteral("[P010] + [P020]"));
        // 3412 is the highest id among the source algorithms, so a greater id proves that the copy
        // got its own and did not take over the source's.
        EXPECT_GT(copies.GetFieldValue(QStringLiteral("_ID_")).toInt(), 3412);
    }
    Close(form, list);

    // A new form not yet written gets nothing.
    form = OpenElement<TR0020RefForm>(kForms, list, 0);
    ASSERT_NE(form, nullptr);
    // The variable must be pointed at the new form's data set, since the one it held belonged to
    // the form just closed.
    set = form->FReference->MainDataSet;
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDFRMCOPY_"), cds::Value(qint64(2102)), true);
    set->Post();
    form->LoadControls();
    form->ctCheckBoxVar->setChecked(true);
    {
        TMessages messages;
        EXPECT_FALSE(form->cmdMakeAlgoritmFromShablonExecute());
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_TRUE(messages.Shown.first().startsWith(QStringLiteral("Копирование|Форма еще не записана.")));
    }
    // A copy made for an unwritten form would have ended up under owner 0, so that is where rows
    // are looked for.
    EXPECT_TRUE(OwnedCodes(kVariables, 0).isEmpty());
    Close(form, list);
}

// The copy is called directly with source owner, target owner and book. It returns the number of
// rows copied and adds the size of each batch to the list passed in.
TEST_F(ReportingForms, CopyAppliesInBatches)
{
    QList<int> applied;
    EXPECT_EQ(TR0020RefForm::CopyFromTemplateForm(3440, 3441, kVariables, &applied), 120);
    // A batch is sent once it holds 51 rows, and the remainder goes last: 51 + 51 + 18 = 120.
    EXPECT_EQ(applied, (QList<int>{51, 51, 18}));
    const QStringList codes = OwnedCodes(kVariables, 3441);
    // The size is asserted first because first() and last() need a list that isn't empty. The two
    // ends then show that the order survived the batch borders.
    ASSERT_EQ(codes.size(), 120);
    EXPECT_EQ(codes.first(), QStringLiteral("V1"));
    EXPECT_EQ(codes.last(), QStringLiteral("V120"));
    // Nothing to copy: nothing written.
    applied.clear();
    // Owner 3999 has no variables. The batch list must stay empty, with no entry of size 0.
    EXPECT_EQ(TR0020RefForm::CopyFromTemplateForm(3999, 3441, kVariables, &applied), 0);
    EXPECT_TRUE(applied.isEmpty());
}

// The chosen account decides which flags make sense. A leaf account with two analytics and a
// synthetic one without any are tried on the same element, which is then saved, and a second
// element for that account is refused.
TEST_F(ReportingForms, VisibilityLaidOutByTheAccount)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenElement<TR0015RefForm>(kVisibility, list, 0);
    ASSERT_NE(form, nullptr);
    TDnDataSet* set = form->FReference->MainDataSet;
    // Every flag is set to "1" first, so a "0" found later can only come from SetVisibleAnalytics.
    // The lambda captures form and set by reference, which lets it serve the second form after
    // both are reassigned.
    auto choose = [&](int account) {
        set->Edit();
        set->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(qint64(account)), true);
        set->SetFieldValue(QStringLiteral("_ISSHOWSS_"), cds::Value(QStringLiteral("1")), true);
        for (int n = 1; n <= 5; ++n) {
            set->SetFieldValue(QStringLiteral("_ISSHOWAN%1_").arg(n), cds::Value(QStringLiteral("1")), true);
            set->SetFieldValue(QStringLiteral("_ISONLYG%1_").arg(n), cds::Value(QStringLiteral("1")), true);
        }
        set->SetFieldValue(QStringLiteral("_ISSHOWANL_"), cds::Value(QStringLiteral("1")), true);
        set->Post();
        form->LoadControls();
        form->SetVisibleAnalytics();
    };
    // 60.01: a leaf account with analytics on levels 1 and 2.
    choose(21);
    // The captions aren't fixed texts: they are the names of the books behind the two analytics,
    // read here from the same book of books.
    const QString first = Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), 9, QStringLiteral("DESCR_"));
    const QString second = Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), 3, QStringLiteral("DESCR_"));
    EXPECT_TRUE(form->ctDBCheckBoxVisibleAn[0]->isVisibleTo(form));
    EXPECT_EQ(form->ctDBCheckBoxVisibleAn[0]->text(), first);
    EXPECT_TRUE(form->ctDBCheckBoxVisibleAn[1]->isVisibleTo(form));
    EXPECT_EQ(form->ctDBCheckBoxVisibleAn[1]->text(), second);
    // "Только группы" beside each level the account has.
    for (int n = 1; n <= 2; ++n) {
        EXPECT_TRUE(form->ctDBCheckBoxOnlyGr[n - 1]->isVisibleTo(form)) << n;
        EXPECT_EQ(form->ctDBCheckBoxOnlyGr[n - 1]->text(), QStringLiteral("Только группы")) << n;
        EXPECT_TRUE(form->ctDBCheckBoxOnlyGr[n - 1]->isChecked()) << n;
    }
    // Hiding the box isn't enough: the "1" set by choose must be cleared in the record too, or the
    // element would be saved with flags for levels the account lacks.
    for (int n = 3; n <= 5; ++n) {
        EXPECT_FALSE(form->ctDBCheckBoxVisibleAn[n - 1]->isVisibleTo(form)) << n;
        EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISSHOWAN%1_").arg(n)).toString(), QStringLiteral("0")) << n;
        EXPECT_FALSE(form->ctDBCheckBoxOnlyGr[n - 1]->isVisibleTo(form)) << n;
        EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISONLYG%1_").arg(n)).toString(), QStringLiteral("0")) << n;
    }
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISSHOWAN1_")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(form->ctDBCheckBoxVisibleSubconto->isEnabled());
    // The flag makes no sense for a leaf account, so its box is disabled and the value reset,
    // though the caption stays bold.
    EXPECT_FALSE(form->ctDBCheckBoxShowSS->isEnabled());
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISSHOWSS_")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(form->ctDBCheckBoxShowSS->font().bold());

    // 101: a synthetic account without analytics.
    choose(10);
    // The reverse of the leaf account: this flag keeps its "1" and the analytics box is disabled.
    EXPECT_TRUE(form->ctDBCheckBoxShowSS->isEnabled());
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISSHOWSS_")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(form->ctDBCheckBoxVisibleSubconto->isEnabled());
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(form->ctDBCheckBoxVisibleAn[n - 1]->isVisibleTo(form)) << n;
        // The captions left by the previous account must be cleared as well; levels 1 and 2 had
        // book names a moment ago.
        EXPECT_EQ(form->ctDBCheckBoxVisibleAn[n - 1]->text(), QString()) << n;
        EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISSHOWAN%1_").arg(n)).toString(), QStringLiteral("0")) << n;
    }
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISSHOWANL_")).toString(), QStringLiteral("0"));

    // Written under the account's code and name.
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    // The id is read after the write, since the element was opened as a new one with id 0.
    const int id = set->GetFieldValue(QStringLiteral("_ID_")).toInt();
    EXPECT_EQ(Stored(kVisibility, id, QStringLiteral("CODE_,DESCR_,ISSHOWSS_")), QStringLiteral("101|Основные средства|1"));
    Close(form, list);

    // A second element for the same account is refused.
    form = OpenElement<TR0015RefForm>(kVisibility, list, 0);
    ASSERT_NE(form, nullptr);
    // Reassigning set also redirects the choose lambda to the new form's data set.
    set = form->FReference->MainDataSet;
    choose(10);
    form->MarkModified();
    {
        TMessages messages;
        // The code is taken from the account, so choosing 101 again gives the code of the element
        // saved above, and the write fails as a duplicate.
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_FALSE(messages.Shown.isEmpty());
        EXPECT_TRUE(messages.Shown.first().contains(QStringLiteral("Такой код уже существует!"))) << messages.Shown.first().toStdString();
    }
    Close(form, list);
}
