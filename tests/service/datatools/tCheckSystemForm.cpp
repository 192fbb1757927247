// The window "Проверка целостности системы" offscreen, driven by its controls' names: the options'
// enabling rules, a run that ticks its items and ends with "Проверка произведена!", a run with
// repairs that takes the verified copy first (and does nothing when the copy fails and the user
// says no), and the optimisation the main window runs after a dBASE counter was found behind.

#include "tDataTools.h"
#include "tDocumentFixture.h"

#include "core/util/uMessageBox.h"
#include "service/datatools/uCheckSystem.h"
#include "service/datatools/uVerifiedCopy.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uShellServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScopeGuard>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace tDocumentFixture;
using namespace tDataTools;

namespace tCheckSystemForm {

// Typed over the storage as well: T::value true is dBASE, false Firebird, and several expectations
// below differ by it. Box and Ticked reach the window through its widgets, so the tests see what a
// user would see.
template <typename T>
class CheckSystemWindow : public TDocumentsSuite<T::value>
{
public:
    void TearDown() override
    {
        // The hooks refer to locals of the finished test. OptimiseAfterCheck belongs to the shared
        // shell services and is left true by a dBASE run, so without the reset it would carry over
        // into later tests.
        VerifiedCopyHook() = nullptr;
        this->Host().MonitorHook = nullptr;
        ShellServices()->OptimiseAfterCheck = false;
    }
    static QCheckBox* Box(TCheckSystemForm& form, const char* name)
    {
        // Looks up by object name and type; a name that matches no check box gives null, so the
        // strings in the tests must follow the window's object names exactly.
        return form.findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    static QStringList Ticked(TCheckSystemForm& form)
    {
        QStringList items;
        for (int i = 0; i < form.ctCheckListBox->count(); ++i)
            if (form.ctCheckListBox->item(i)->checkState() == Qt::Checked)
                items << form.ctCheckListBox->item(i)->text();
        return items;
    }
};

using Storages = ::testing::Types<std::true_type, std::false_type>;
TYPED_TEST_SUITE(CheckSystemWindow, Storages);

// Checks that child options are available just while their parent is ticked, and that unticking
// the parent clears them as well as disabling them. A child left ticked but disabled could
// otherwise still ask for repairs.
TYPED_TEST(CheckSystemWindow, OptionsFollowTheirParents)
{
    TCheckSystemForm form;
    EXPECT_TRUE(this->Box(form, "ctCheckBoxIsCheckID")->isChecked());
    EXPECT_TRUE(this->Box(form, "ctCheckBoxIsCheckFiles")->isChecked());
    // the dBASE-only repair of ids
    EXPECT_EQ(this->Box(form, "ctCheckBoxIsDelError")->isEnabled(), TypeParam::value);
    struct TRule
    {
        const char* Parent;
        std::vector<const char*> Children;
    };
    std::vector<TRule> rules = {{"ctCheckBoxIsCheckAnalit", {"ctCheckBoxIsCheckAnalitInDocument", "ctCheckBoxIsCheckDefAnalit", "ctCheckBoxIsCheckAnalitValid"}},
                                {"ctCheckBoxIsCheckReferences", {"ctCheckBoxIsNullRefIfNotFound"}}};
    // On Firebird the repair of ids stays disabled whatever its parent says, so the rule holds for
    // dBASE alone.
    if (TypeParam::value)
        rules.push_back({"ctCheckBoxIsCheckID", {"ctCheckBoxIsDelError"}});
    for (const TRule& rule : rules) {
        QCheckBox* parent = this->Box(form, rule.Parent);
        parent->setChecked(true);
        for (const char* child : rule.Children) {
            EXPECT_TRUE(this->Box(form, child)->isEnabled()) << child;
            // Ticked on purpose while enabled: otherwise the isChecked test after the parent is
            // cleared would pass without proving anything.
            this->Box(form, child)->setChecked(true);
        }
        parent->setChecked(false);
        for (const char* child : rule.Children) {
            EXPECT_FALSE(this->Box(form, child)->isEnabled()) << child;
            EXPECT_FALSE(this->Box(form, child)->isChecked()) << child;
        }
    }
    // The loop has cleared each parent and child it went through, among them the option to null
    // missing references, so nothing that alters rows is left.
    EXPECT_FALSE(form.Options().ChangesRows());
    // A click on an item's tick is undone: only the run ticks.
    form.ctCheckListBox->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(this->Ticked(form), QStringList());
}

// Puts one table's id counter one step behind, then runs checks that report without taking the
// copy. The single finding must reach both the message list and the window's own list.
TYPED_TEST(CheckSystemWindow, RunTicksItsStepsAndReportsToTheMessageList)
{
    auto& host = this->Host();
    // A counter behind its table: the finding goes to the message list.
    const QString key = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    const int number = host.Dictionary().FindTable(key)->ID_;
    const int counter = host.NextTableId(number, false);
    // Keeps the lowered counter at 1 or more.
    ASSERT_GT(counter, 1);
    // If the counter was 5, it becomes 4 while the largest id is still 5; the run must report 4
    // against 5 and set it back to 5.
    host.SetTableIdCounter(number, counter - 1);
    QStringList monitor;
    host.MonitorHook = [&](const QString& line) { monitor << line; };

    TCheckSystemForm form;
    this->Box(form, "ctCheckBoxIsCheckAnalit")->setChecked(true);
    this->Box(form, "ctCheckBoxIsCheckReferences")->setChecked(true);
    int copies = 0;
    VerifiedCopyHook() = [&](QString&) { return ++copies, true; };
    // On dBASE a second box advises optimising the databases, so two answers are scripted there
    // and one on Firebird.
    TScriptedMessageBoxes answers(TypeParam::value ? std::initializer_list<int>{IDOK, IDOK} : std::initializer_list<int>{IDOK});
    form.ctBitBtnCheck->click();
    EXPECT_EQ(copies, 0);   // nothing of these options changes rows
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Проверка произведена!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Проверка системы"));
    if (TypeParam::value) {
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Произведите оптимизацию баз данных системы!"));
    }
    EXPECT_EQ(this->Ticked(form).size(), 6);
    const QString table = TDnDataSet(nullptr, key).TableName;
    // Compares the whole list, so any further finding would fail the test too. Both occurrences of
    // %3 are filled by the one third argument.
    EXPECT_EQ(monitor, QStringList{QStringLiteral("Таблица %1. Счетчик идентификаторов %2 меньше наибольшего идентификатора %3: установлен %3")
                                       .arg(table)
                                       .arg(counter - 1)
                                       .arg(counter)});
    EXPECT_EQ(form.Findings(), monitor);
    SavePicture(&form, QStringLiteral("check-system") + (TypeParam::value ? QStringLiteral("-dbf") : QString()));
    form.reject();
    // The main window optimises the database once this window has gone (dBASE only).
    EXPECT_EQ(ShellServices()->OptimiseAfterCheck, TypeParam::value);
}

// Runs the same window twice: first with a copy that fails and a user who declines, then with a
// copy that succeeds. The first pass must leave no step ticked.
TYPED_TEST(CheckSystemWindow, RunWithRepairsTakesTheCopyFirst)
{
    TCheckSystemForm form;
    this->Box(form, "ctCheckBoxIsCheckReferences")->setChecked(true);
    this->Box(form, "ctCheckBoxIsNullRefIfNotFound")->setChecked(true);
    ASSERT_TRUE(form.Options().ChangesRows());
    // The hook returns its reason through the reference parameter; the window is expected to show
    // that text inside its question.
    VerifiedCopyHook() = [&](QString& error) {
        error = QStringLiteral("Нет места на диске");
        return false;
    };
    {
        // The inner block ends this set of scripted answers before the next one is created for the
        // second run.
        TScriptedMessageBoxes answers({IDNO});
        EXPECT_FALSE(form.cmdCheckSystemExecute());
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Копия данных не создана!\r\nНет места на диске\r\nОбработка изменит данные")));
        EXPECT_EQ(this->Ticked(form), QStringList());   // nothing ran
    }
    int copies = 0;
    VerifiedCopyHook() = [&](QString&) { return ++copies, true; };
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_TRUE(form.cmdCheckSystemExecute());
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Проверка произведена!"));
}

// Two legal entities get a journal row and an entry each, and the first also a bank account.
// Deleting the first must remove exactly its rows, after the question and the copy, and leave the
// second's alone.
TYPED_TEST(CheckSystemWindow, LegalEntityDataGoesOnlyForAnAdministratorAfterTheQuestion)
{
    auto& host = this->Host();
    const cds::Value wasSupport = host.OptionByKey(QStringLiteral("_ISSOPR_"));
    SetGeneralOption(host, QStringLiteral("_ISSOPR_"), cds::Value(QStringLiteral("1")));
    // FullRightsHook is not among the things TearDown resets, and the option is stored in the
    // shared configuration, so the test restores both itself, also after a failed ASSERT.
    auto restore = qScopeGuard([&] {
        host.FullRightsHook = nullptr;
        SetGeneralOption(host, QStringLiteral("_ISSOPR_"), wasSupport);
    });
    host.FullRightsHook = [] { return false; };
    {
        TCheckSystemForm form;
        // isHidden tells whether the box itself was hidden; isVisible would be false anyway, as
        // the window is never shown.
        EXPECT_TRUE(this->Box(form, "ctCheckBoxIsDelURL")->isHidden());   // no administrator
    }
    host.FullRightsHook = nullptr;
    const int gone = host.AddLegalEntity(QStringLiteral("Х-"), QString());
    const int kept = host.AddLegalEntity(QStringLiteral("К-"), QString());
    const int kind = host.KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
    const int journal = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDCODE_"), kind}, {QStringLiteral("IDURL_"), gone},
                                                                       {QStringLiteral("DOCDATE_"), QDate(2025, 4, 1)}});
    const int keptJournal = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDCODE_"), kind}, {QStringLiteral("IDURL_"), kept},
                                                                           {QStringLiteral("DOCDATE_"), QDate(2025, 4, 1)}});
    host.AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), {{QStringLiteral("CONNECT_"), journal}, {QStringLiteral("IDURL_"), gone}, {QStringLiteral("SUM_"), 1.0}});
    const int keptEntry = host.AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), {{QStringLiteral("CONNECT_"), keptJournal}, {QStringLiteral("IDURL_"), kept},
                                                                        {QStringLiteral("SUM_"), 2.0}});
    host.AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), {{QStringLiteral("OWNER_"), gone}, {QStringLiteral("CODE_"), QStringLiteral("40702")}});

    TCheckSystemForm form;
    QCheckBox* box = this->Box(form, "ctCheckBoxIsDelURL");
    ASSERT_FALSE(box->isHidden());
    // This box and the next are ticked when the window opens; clearing them leaves the deletion as
    // the one job of the run.
    this->Box(form, "ctCheckBoxIsCheckID")->setChecked(false);
    this->Box(form, "ctCheckBoxIsCheckFiles")->setChecked(false);
    box->setChecked(true);
    // findData gives -1 for an id that is not in the list, which would deselect the combo box on
    // the next line.
    ASSERT_GE(form.ctComboBoxURL->findData(gone), 0);
    form.ctComboBoxURL->setCurrentIndex(form.ctComboBoxURL->findData(gone));
    int copies = 0;
    VerifiedCopyHook() = [&](QString&) { return ++copies, true; };
    const QString journalTable = TableOf(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")), entriesTable = TableOf(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")),
                  accountsTable = TableOf(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ")), entitiesTable = TableOf(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    {
        TScriptedMessageBoxes answers({IDNO});
        EXPECT_FALSE(form.cmdCheckSystemExecute());
        ASSERT_EQ(answers.Asked().size(), 1u);
        const QString question = answers.Asked()[0].Text;
        EXPECT_TRUE(question.startsWith(QStringLiteral("Удалить данные юридического лица %1?").arg(form.ctComboBoxURL->currentText())));
        // The first entity has exactly one row in each of the four tables, its own record
        // included, so the question must state a count of 1 for each.
        for (const QString& table : {journalTable, entriesTable, accountsTable, entitiesTable})
            EXPECT_TRUE(question.contains(table + QStringLiteral(": 1"))) << question.toStdString();
        // The refusal comes before the copy is made, so declining costs nothing.
        EXPECT_EQ(copies, 0);
    }
    // The first answer accepts the deletion, the second closes the closing message.
    TScriptedMessageBoxes answers({IDYES, IDOK});
    EXPECT_TRUE(form.cmdCheckSystemExecute());
    EXPECT_EQ(copies, 1);
    for (const QString& table : {journalTable, entriesTable, accountsTable, entitiesTable})
        EXPECT_TRUE(form.Findings().contains(QStringLiteral("Таблица %1. Удалено 1").arg(table))) << form.Findings().join(QLatin1Char('\n')).toStdString();
    const QStringList entries = StoredRows(host, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), {QStringLiteral("ID_"), QStringLiteral("IDURL_")});
    EXPECT_TRUE(entries.contains(QStringLiteral("%1|%2").arg(keptEntry).arg(kept)));
    for (const QString& r : entries)
        EXPECT_NE(r.section(QLatin1Char('|'), 1, 1).toInt(), gone) << r.toStdString();
    EXPECT_FALSE(StoredRows(host, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {QStringLiteral("ID_")}).contains(QString::number(gone)));
    EXPECT_TRUE(StoredRows(host, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {QStringLiteral("ID_")}).contains(QString::number(kept)));
    // The kept entity's entry and journal row outlive the run by design, so the test removes them
    // itself.
    host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(entriesTable).arg(keptEntry));
    host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(journalTable).arg(keptJournal));
}

}  // namespace tCheckSystemForm
