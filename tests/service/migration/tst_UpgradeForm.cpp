// The window "Переход на конфигурацию" offscreen, driven by its controls' names: who may open it,
// its tabs, menu and keys, the settings kept between openings, a DOS chart loaded and worked on
// in the grid, a copy rule made on the tab "Справочники", saved, shown again after reopening and
// run, and the order in which "Обработать" runs the chart tab's stages.

#include "tMigrationFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uChartMapping.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uRegisterTransfer.h"
#include "service/migration/uUpgradeForm.h"
#include "service/migration/uUpgradeRun.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/startup/uUsers.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

// With M118_SHOTS set, the window is saved there as "<name>.png" (for a look at its tabs).
void Shot(QWidget& window, const char* name)
{
    const QString folder = qEnvironmentVariable("M118_SHOTS");
    // An unset variable and an empty one both read as an empty string, so an ordinary run returns
    // here and the window is never shown by this helper.
    if (folder.isEmpty())
        return;
    window.resize(1100, 520);
    window.show();
    // Showing only queues the layout and paint events. They are handled here so that the picture
    // is taken of a window already laid out at 1100 by 520.
    QCoreApplication::processEvents();
    window.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// The suite runs once for each type in Storages, whose boolean value goes on to TMigrationSuite. A
// test body works through the window's public controls and uses the helpers below to open the
// form, find actions and place the grid's cursor.
template <class T>
class UpgradeForm : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        // The hook is static, so it holds for each form a test opens, not for one of them. It
        // answers true and leaves its text argument untouched.
        TUpgrade::VerifiedCopyHook() = [](QString&) { return true; };
    }
    void TearDown() override
    {
        // Only one test sets this hook, but it is taken out here because a failed ASSERT leaves
        // the test body early, while TearDown still runs. Otherwise the next test would get a file
        // chosen without asking.
        TUpgradeForm::ChooseFileHook() = nullptr;
        TUpgrade::VerifiedCopyHook() = nullptr;
        TMigrationSuite<T::value>::TearDown();
    }
    // The form has no parent, so the returned pointer is its only owner. Letting the pointer go
    // destroys the form, and the reopening tests use exactly that as closing the window. The two
    // callbacks are replaced after construction, because Upgrade belongs to the form.
    std::unique_ptr<TUpgradeForm> Open()
    {
        auto form = std::make_unique<TUpgradeForm>(nullptr, QStringLiteral("Переход на конфигурацию"), -1,
                                                   QStringLiteral("UPGRMFORM"), QStringLiteral("UPGRMFORM"));
        form->Upgrade->OnMessage = [](const QString&) {};
        form->Upgrade->OnStatus = [](const QString&) {};
        return form;
    }
    static QAction* Action(TUpgradeForm& form, const char* name)
    {
        // The search goes by object name through all levels of children and gives null when
        // nothing matches. Callers that trigger the result at once depend on the name being right.
        return form.findChild<QAction*>(QString::fromLatin1(name));
    }
    // Selects the grid's column of a field on the row whose field has the text.
    static void Select(TUpgradeForm& form, const QString& rowField, const QString& rowText, const QString& column)
    {
        // Field names come in without the leading underscore that the dataset's columns carry:
        // OLDDESCR_ is looked up as _OLDDESCR_, while the grid's own fields are compared as given.
        // A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(form.Upgrade->ChartMap->LocateRecord(QLatin1Char('_') + rowField, cds::Value(rowText), true));
        // The dataset has moved to the row on its own; the grid has to follow before a column is
        // chosen, or the selected cell would lie on the earlier row.
        form.ctDBGrid->SyncFromDataSet();
        // A column may have no field behind it, so the pointer is tested before its name is read.
        for (int i = 0; i < form.ctDBGrid->ColumnCount(); ++i)
            if (form.ctDBGrid->FieldOfIndex(i) && form.ctDBGrid->FieldOfIndex(i)->FieldName() == column) {
                form.ctDBGrid->SetSelectedIndex(i);
                return;
            }
        ADD_FAILURE() << "no column " << column.toStdString();
    }
    // Texts are given in list order and not sorted, because the two lists of a copy rule are
    // paired line by line and their order is what the tests check.
    static QStringList Items(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};
TYPED_TEST_SUITE(UpgradeForm, Storages);

TYPED_TEST(UpgradeForm, OnlyAnAdministratorInExclusiveModeMayOpenIt)
{
    QString why;
    // The current users object and the exclusive flag outlive this test, so both are remembered
    // and put back at the end. The checks between are EXPECT, not ASSERT, so that a failure still
    // reaches the restoring lines.
    TUsers* before = ShellUsers();
    TUsers users(this->Host());
    SetShellUsers(&users);
    const bool exclusive = this->Host().Config()->ExclusiveMode;
    users.IsAdmin = false;
    EXPECT_FALSE(TUpgradeForm::MayOpen(why));
    EXPECT_EQ(why, QStringLiteral("Переход на конфигурацию доступен только администратору."));
    users.IsAdmin = true;
    // The user is an administrator from here on, so a refusal can come only from the mode, and the
    // text tells which of the two conditions failed.
    this->Host().Config()->ExclusiveMode = false;
    EXPECT_FALSE(TUpgradeForm::MayOpen(why));
    EXPECT_EQ(why, QStringLiteral("Требуется работа в монопольном режиме!"));
    this->Host().Config()->ExclusiveMode = true;
    EXPECT_TRUE(TUpgradeForm::MayOpen(why));
    this->Host().Config()->ExclusiveMode = exclusive;
    // The local users object is about to go out of scope; without this the shell would keep a
    // pointer to a destroyed object.
    SetShellUsers(before);
}

TYPED_TEST(UpgradeForm, AFirstOpeningIsEmptyAndAReopeningRestoresWhatWasSet)
{
    {
        std::unique_ptr<TUpgradeForm> form = this->Open();
        QTabWidget* tabs = form->ctPageControl;
        ASSERT_EQ(tabs->count(), 5);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("План счетов"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Операции"));
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("Справочники"));
        EXPECT_EQ(tabs->tabText(3), QStringLiteral("Регистры"));
        EXPECT_EQ(tabs->tabText(4), QStringLiteral("Настройки"));
        struct TKey { const char* Action; const char* Key; };
        // The shortcut is compared as a QKeySequence built from the text, so the check does not
        // depend on how Qt spells the key. The action's name is added to the failure message,
        // since the same lines serve four actions.
        for (const TKey& k : {TKey{"cmdProcess", "F5"}, TKey{"cmdWrite", "F2"}, TKey{"cmdCopy", "F9"}, TKey{"cmdAddField", "Ins"}}) {
            QAction* a = this->Action(*form, k.Action);
            ASSERT_NE(a, nullptr) << k.Action;
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(k.Key))) << k.Action;
        }
        QMenu* menu = form->findChild<QMenu*>(QStringLiteral("ctMenuActions"));
        ASSERT_NE(menu, nullptr);
        QStringList captions;
        // Separators have no caption of their own; they are written as "-" so that one list checks
        // both the items and their grouping.
        for (QAction* a : menu->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Загрузить"), QStringLiteral("Обработать"), QStringLiteral("Очистить"),
                                         QStringLiteral("-"), QStringLiteral("Настройка колонок"), QStringLiteral("-"),
                                         QStringLiteral("Записать"), QStringLiteral("Закрыть")}));
        // Windows format, empty fields, unticked boxes.
        EXPECT_FALSE(form->ctCheckBoxIsDos->isChecked());
        EXPECT_TRUE(form->ctEditPathBase->text().isEmpty());
        EXPECT_TRUE(form->ctEditURL->text().isEmpty());
        EXPECT_EQ(form->ctComboBoxOldRef->count(), 0);
        for (const auto& [name, box] : form->SettingBoxes())
            EXPECT_FALSE(box->isChecked()) << name.toStdString();
        EXPECT_FALSE(form->ctComboBoxOldConnect->isVisible() && form->isVisible());

        form->ctEditPathBase->setText(DosFolder());
        // Setting the text from code does not emit editingFinished in Qt, so the signal is sent by
        // hand, as if the user had left the field. The same is done for the register folder.
        emit form->ctEditPathBase->editingFinished();
        form->ctEditPathReg->setText(WinFolder());
        emit form->ctEditPathReg->editingFinished();
        // The box was checked to be off above, so one click turns it on. A click also emits
        // clicked, which setChecked would not; the second tab's caption is then expected to change
        // to "Субконто".
        form->ctCheckBoxIsDos->click();
        form->ctMaskEditBDate->setText(QStringLiteral("31.12.06"));
        form->ctMaskEditEDate->setText(QStringLiteral("31.12.07"));
        form->ctCheckBoxDoCopyRef->setChecked(true);
        form->ctCheckBoxPostDocuments->setChecked(true);
        form->ctEditURL->setText(QStringLiteral("Школа № 1"));
        // The edit shows only the name; the identifier travels in the property "Tag". Both parts
        // are stored, as URL|17|Школа № 1, and the reopened form gives 17 back as LegalEntity.
        form->ctEditURL->setProperty("Tag", 17);
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Субконто"));
        const QStringList files = [&] {
            QStringList out;
            for (int i = 0; i < form->ctComboBoxOldRef->count(); ++i)
                out << form->ctComboBoxOldRef->itemText(i);
            return out;
        }();
        // The list offers the chart table of the DOS folder but leaves out an account's own file
        // such as BS#92##1.DBF.
        EXPECT_TRUE(files.contains(QStringLiteral("DBBS0010.DBF")));
        EXPECT_FALSE(files.contains(QStringLiteral("BS#92##1.DBF")));
    }
    // Written when the window closed.
    const QStringList stored = StoredRows(*this, TUpgrade::SettingsKey,
                                          {QStringLiteral("PARAM_"), QStringLiteral("INTVALUE_"), QStringLiteral("STRVALUE_")});
    // Each row reads as name, integer, text. Tick boxes use the integer (DOCOPYREF 1, DOCHECK 0),
    // dates and folders use the text, and the legal entity uses both. Boxes that were not touched
    // are stored too, as 0. The cost account's identifier depends on the database, so it is looked
    // up by code instead of being written as a number.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("BDATE|0|31.12.06"), QStringLiteral("DOCHECK|0|"), QStringLiteral("DOCOPYENTRIES|0|"),
                                   QStringLiteral("DOCOPYHOP|0|"), QStringLiteral("DOCOPYREF|1|"), QStringLiteral("DOCOPYSALDO|0|"),
                                   QStringLiteral("EDATE|0|31.12.07"), QStringLiteral("ISDOS|1|"), QStringLiteral("MAKEENTRIESNU|0|"),
                                   QStringLiteral("PATH|0|") + DosFolder(), QStringLiteral("POSTDOCUMENTS|1|"),
                                   // The register tab's choices: the cost account " 20" by default.
                                   QStringLiteral("REGCOSTACC|%1|").arg(TRegisterTransfer::AccountByCode(QStringLiteral("20"))),
                                   QStringLiteral("REGCOSTANL1|0|"), QStringLiteral("REGCOSTANL2|0|"), QStringLiteral("REGCOSTANL3|0|"),
                                   QStringLiteral("REGDOGIN|0|"), QStringLiteral("REGEIZM|0|"), QStringLiteral("REGKAGIN|0|"),
                                   QStringLiteral("REGPATH|0|") + WinFolder(), QStringLiteral("REGTRIGACC|0|"),
                                   QStringLiteral("URL|17|Школа № 1")}));
    // The first form was destroyed at the end of its block, so what this one shows can have come
    // only from the stored rows.
    std::unique_ptr<TUpgradeForm> form = this->Open();
    EXPECT_TRUE(form->ctCheckBoxIsDos->isChecked());
    EXPECT_TRUE(form->Upgrade->IsDos);
    EXPECT_EQ(form->ctEditPathBase->text(), DosFolder());
    EXPECT_EQ(form->ctEditPathReg->text(), WinFolder());
    EXPECT_EQ(form->ctMaskEditBDate->text(), QStringLiteral("31.12.06"));
    // The stored text keeps the two-digit year; it is read as 2006, not 1906, and the run object
    // gets a real date beside the text in the field.
    EXPECT_EQ(form->Upgrade->BeginDate, QDate(2006, 12, 31));
    EXPECT_EQ(form->ctEditURL->text(), QStringLiteral("Школа № 1"));
    EXPECT_EQ(form->Upgrade->LegalEntity, 17);
    EXPECT_TRUE(form->ctCheckBoxDoCopyRef->isChecked());
    EXPECT_TRUE(form->ctCheckBoxPostDocuments->isChecked());
    EXPECT_FALSE(form->ctCheckBoxDoCheck->isChecked());
    // The caption follows the restored format without another click on the box.
    EXPECT_EQ(form->ctPageControl->tabText(1), QStringLiteral("Субконто"));
}

TYPED_TEST(UpgradeForm, ADosChartIsLoadedWorkedOnAndItsAnalyticsRuleMadeSavedAndRun)
{
    std::unique_ptr<TUpgradeForm> form = this->Open();
    TDnDataSet* map = form->Upgrade->ChartMap;
    // The hook stands in for the file dialog, so each "Загрузить" in this test reads the same
    // chart of five rows.
    TUpgradeForm::ChooseFileHook() = [] { return DosFolder() + QStringLiteral("DBBS0010.DBF"); };
    {
        // The scripted boxes answer from the list in order and record what was asked. OK agrees to
        // empty the table before loading.
        TScriptedMessageBoxes answers({IDOK});
        this->Action(*form, "cmdLoad")->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Очистить таблицу?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Подтверждение"));
    }
    EXPECT_EQ(map->RecordCount(), 5);
    EXPECT_TRUE(form->ctCheckBoxIsDos->isChecked());
    EXPECT_EQ(form->ctPageControl->tabText(1), QStringLiteral("Субконто"));
    EXPECT_GT(form->ctComboBoxOldRef->count(), 0);

    // Cancel keeps the table; "Загрузить" then adds to it.
    {
        TScriptedMessageBoxes answers({IDCANCEL});
        this->Action(*form, "cmdLoad")->trigger();
    }
    // Five rows were there and five more are added: loading does not merge accounts that are
    // already in the table.
    EXPECT_EQ(map->RecordCount(), 10);
    {
        TScriptedMessageBoxes answers({IDOK});
        this->Action(*form, "cmdClear")->trigger();
    }
    EXPECT_EQ(map->RecordCount(), 0);
    {
        TScriptedMessageBoxes answers({IDOK});
        this->Action(*form, "cmdLoad")->trigger();
    }
    ASSERT_EQ(map->RecordCount(), 5);

    // "Копировать счет" and "Удалить запись", each after its question.
    {
        // One answer for each question, used in order. The count goes from 5 to 6 on the copy and
        // back to 5 on the deletion, so the later checks again work on five rows.
        TScriptedMessageBoxes answers({IDYES, IDYES});
        this->Action(*form, "cmdCopy")->trigger();
        EXPECT_EQ(map->RecordCount(), 6);
        this->Action(*form, "cmdDelete")->trigger();
        EXPECT_EQ(map->RecordCount(), 5);
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Скопировать запись?"));
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Удалить запись?"));
    }

    // Space on the transfer flag: gray turns green.
    this->Select(*form, QStringLiteral("OLDDESCR_"), QStringLiteral("Расчеты с поставщиками"), QStringLiteral("ISTRANSL_"));
    EXPECT_EQ(form->CurrentRowColour(), QColor(128, 128, 128));
    // The toggle acts on the selected grid cell, so the row and the column ISTRANSL_ had to be
    // selected first. The value is then read from the dataset to show that the change is not only
    // on the screen.
    EXPECT_TRUE(form->ToggleFlagField());
    EXPECT_EQ(MigrationText(map, QStringLiteral("_ISTRANSL_")), QStringLiteral("1"));
    EXPECT_EQ(form->CurrentRowColour(), QColor(0, 128, 0));

    // Every row marked: the marker column shows the four colours.
    map->First();
    // The walk edits and posts row by row and leaves the dataset past the supplier row, which is
    // why the later steps select that row again.
    while (map->Fetch()) {
        map->Edit();
        map->SetFieldValue(QStringLiteral("_ISTRANSL_"), cds::Value(QStringLiteral("1")));
        map->Post();
    }
    form->RefreshRowColours();
    // The mark alone does not make a row green. With all five marked the colours are gray, yellow,
    // green, yellow and red in row order, so they also depend on the rest of the row's mapping.
    EXPECT_EQ(form->RowColours, (QList<QColor>{QColor(128, 128, 128), QColor(255, 255, 0), QColor(0, 128, 0),
                                               QColor(255, 255, 0), QColor(255, 0, 0)}));
    Shot(*form, "chart");

    // A double click on the old analytics opens its old table filtered by the connect name, on
    // the old account the account's own file.
    this->Select(*form, QStringLiteral("OLDDESCR_"), QStringLiteral("Расчеты с поставщиками"), QStringLiteral("OLDSC1_"));
    // The handler is called directly and decides by the selected column: for OLDSC1_ it opens
    // DBBS0020.DBF, for OLDACC_ below it opens the file named from account 92 and subaccount 1,
    // BS#92##1.DBF.
    form->ctDBGridDblClick();
    EXPECT_EQ(form->ctPageControl->currentIndex(), 1);
    EXPECT_EQ(form->ctGridOldTable->rowCount(), 2);
    EXPECT_EQ(form->ctGridOldTable->property("File").toString(), QStringLiteral("DBBS0020.DBF"));
    this->Select(*form, QStringLiteral("OLDDESCR_"), QStringLiteral("Расчеты с поставщиками"), QStringLiteral("OLDACC_"));
    form->ctDBGridDblClick();
    EXPECT_EQ(form->ctGridOldTable->property("File").toString(), QStringLiteral("BS#92##1.DBF"));
    EXPECT_EQ(form->ctGridOldTable->rowCount(), 2);

    // The cell button of the old analytics: the rule of its old table and connect, the new book
    // of the position it feeds.
    map->Edit();
    // The first old analytics is sent to position 1 with the group flag on. The button handler
    // below takes the new book from the position and ticks ctCheckBoxAddToGroup from the flag, so
    // both must be posted before it is called.
    map->SetFieldValue(QStringLiteral("_POSITION1_"), cds::Value(QStringLiteral("1")));
    map->SetFieldValue(QStringLiteral("_CPYTOGRP1_"), cds::Value(QStringLiteral("1")));
    map->Post();
    this->Select(*form, QStringLiteral("OLDDESCR_"), QStringLiteral("Расчеты с поставщиками"), QStringLiteral("OLDSC1_"));
    form->ctDBGridEditButtonClick();
    EXPECT_EQ(form->ctPageControl->currentIndex(), 2);
    EXPECT_EQ(form->ctComboBoxOldRef->currentText(), QStringLiteral("DBBS0020.DBF"));
    // The rule is identified by table and connect together, here DBBS0020.DBF and 0102, so one old
    // table can have several rules.
    EXPECT_EQ(form->ctComboBoxOldConnect->currentText(), QStringLiteral("0102"));
    EXPECT_TRUE(form->ctCheckBoxAddToGroup->isChecked());
    EXPECT_EQ(form->ctComboBoxNewRef->currentText(), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    EXPECT_EQ(this->Items(form->ctListBoxOldRefFields),
              (QStringList{QStringLiteral("CONNECT"), QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("NAME2"),
                           QStringLiteral("SUMMA"), QStringLiteral("INN"), QStringLiteral("ADDR")}));
    EXPECT_TRUE(this->Items(form->ctListBoxNewRefFields).contains(QStringLiteral("INN_")));

    // The lists edited into the rule NAME=DESCR_, CODE=CODE_, INN=INN_ and saved.
    form->ctListBoxOldRefFields->clear();
    form->ctListBoxOldRefFields->addItems({QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("INN")});
    form->ctListBoxNewRefFields->clear();
    // Lines pair by position, and this list starts in the wrong order on purpose: NAME stands
    // against CODE_ and CODE against DESCR_. Moving the first line down later puts the pairs
    // right.
    form->ctListBoxNewRefFields->addItems({QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("INN_")});
    // A line typed in with Ins and taken out with Delete.
    form->ctListBoxOldRefFields->setFocus();
    // The last line is made current, and the typed one is then expected after it.
    form->ctListBoxOldRefFields->setCurrentRow(2);
    {
        TScriptedMessageBoxes none;
        // The runner takes the place of showing the dialog, which would otherwise wait for a user.
        // It fills the first edit found and returns 1, the value of QDialog::Accepted. The former
        // runner is put back right after the call, before any check.
        auto previous = SetModalRunner([](QDialog& dialog) {
            if (auto* edit = dialog.findChild<QLineEdit*>())
                edit->setText(QStringLiteral("NAME2"));
            return 1;
        });
        form->cmdAddFieldExecute();
        SetModalRunner(previous);
    }
    EXPECT_EQ(this->Items(form->ctListBoxOldRefFields),
              (QStringList{QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("INN"), QStringLiteral("NAME2")}));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine.
    // The line just added is the current one, and so it is NAME2 that goes.
    QCoreApplication::sendEvent(form->ctListBoxOldRefFields, &del);
    EXPECT_EQ(this->Items(form->ctListBoxOldRefFields), (QStringList{QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("INN")}));
    form->ctListBoxNewRefFields->setCurrentRow(0);
    this->Action(*form, "cmdNewRefMoveDown")->trigger();
    EXPECT_EQ(this->Items(form->ctListBoxNewRefFields),
              (QStringList{QStringLiteral("DESCR_"), QStringLiteral("CODE_"), QStringLiteral("INN_")}));
    this->Action(*form, "cmdSaveRefSettings")->trigger();
    Shot(*form, "rule");
    // The rule's key joins table and connect with "=". The pairs come back in alphabetical order,
    // not in the order of the lists, so the reopened form below shows CODE, INN, NAME.
    EXPECT_EQ(CopyRules::RulePairs(*form->Upgrade, QStringLiteral("DBBS0020.DBF=0102")), (QStringList{QStringLiteral("CODE=CODE_"), QStringLiteral("INN=INN_"),
                                                           QStringLiteral("NAME=DESCR_")}));
    form->ctCheckBoxAddToGroup->setChecked(false);
    form->ctCheckBoxClearBefore->setChecked(true);
    // "Обработать" works on the tab that is open: index 2 runs the copy rule, while index 0 would
    // run the chart's stages.
    form->ctPageControl->setCurrentIndex(2);
    this->Action(*form, "cmdProcess")->trigger();
    // Exactly two rows are expected, so nothing else may remain in the book after the run. An
    // empty old INN stays empty, as for 0007.
    EXPECT_EQ(StoredRows(*this, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                         {QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("INN_")}),
              (QStringList{QStringLiteral("0007|ЗАО Лютик|"), QStringLiteral("0012|ООО Ромашка|7701000001")}));
    // The edits of the mapping are written to storage before the form goes; the form opened next
    // has its own dataset and reads them from there.
    ASSERT_TRUE(map->ApplyUpdates(false));
    form.reset();

    // Reopened: the mapping and the rule are there.
    form = this->Open();
    EXPECT_EQ(form->Upgrade->ChartMap->RecordCount(), 5);
    // The rule is loaded by table and connect alone, without selecting a grid cell first. Each
    // left field must still stand beside its partner, NAME on the third line with DESCR_ on the
    // third.
    form->LoadCopyRule(QStringLiteral("DBBS0020.DBF"), QStringLiteral("0102"), QString());
    EXPECT_EQ(this->Items(form->ctListBoxOldRefFields), (QStringList{QStringLiteral("CODE"), QStringLiteral("INN"), QStringLiteral("NAME")}));
    EXPECT_EQ(this->Items(form->ctListBoxNewRefFields), (QStringList{QStringLiteral("CODE_"), QStringLiteral("INN_"), QStringLiteral("DESCR_")}));
    EXPECT_EQ(form->ctComboBoxNewRef->currentText(), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    const QStringList stored = StoredRows(*this, TUpgrade::ChartMapKey,
                                          {QStringLiteral("OLDACC_"), QStringLiteral("OLDACCSS_"), QStringLiteral("ISTRANSL_"),
                                           QStringLiteral("POSITION1_"), QStringLiteral("CPYTOGRP1_")});
    // This is the supplier row after all the steps: account 92, subaccount 1, marked, position 1,
    // group flag 1.
    EXPECT_TRUE(stored.contains(QStringLiteral("92|1|1|1|1"))) << stored.join(QLatin1Char(';')).toStdString();
}

TYPED_TEST(UpgradeForm, TheChartTabRunsItsStagesInOrderOnlyOverMarkedRows)
{
    QStringList ran;
    std::vector<std::pair<QString, UpgradeRun::TStageRun>> previous;
    // The table of stages is shared by all forms, and SetStage returns the function it replaces.
    // Each is kept with its name so that the end of the test can put it back.
    for (const char* name : {"CheckChartMapping", "CopyAnalyticsBooks", "TransferDosEntries", "TransferOperations",
                             "TransferBalances", "TransferDocuments"})
        previous.emplace_back(QString::fromLatin1(name), UpgradeRun::SetStage(QString::fromLatin1(name), [&ran, name](TUpgradeForm& f) {
                                  // Each substitute notes its name and how many rows the chart
                                  // shows at that moment, for example CheckChartMapping:3, so one
                                  // list proves both the order and the filter. Returning true lets
                                  // the run go on to the next stage.
                                  ran << QString::fromLatin1(name) + QLatin1Char(':') + QString::number(f.Upgrade->ChartMap->RecordCount());
                                  return true;
                              }));
    std::unique_ptr<TUpgradeForm> form = this->Open();
    QString error;
    ASSERT_EQ(::ChartMapping::LoadChart(*form->Upgrade, WinFolder() + QStringLiteral("SET0002.DBF"), error), 4);
    form->SetSourceFormat(false);
    form->ctMaskEditBDate->setText(QStringLiteral("31.12.06"));
    form->ctMaskEditEDate->setText(QStringLiteral("31.12.07"));
    // All boxes are ticked so that no stage is left out because of a setting; what is missing from
    // the result is then due to the source format alone.
    for (const auto& [name, box] : form->SettingBoxes())
        box->setChecked(true);
    form->ctPageControl->setCurrentIndex(0);
    this->Action(*form, "cmdProcess")->trigger();
    // Windows: three rows are marked and hold entries.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("CheckChartMapping:3"), QStringLiteral("CopyAnalyticsBooks:3"),
                                QStringLiteral("TransferOperations:3"), QStringLiteral("TransferBalances:3"),
                                QStringLiteral("TransferDocuments:3")}));
    // The start date 31.12.06 gives 01.01.2007 as the balance period, across the turn of the year.
    EXPECT_EQ(form->Upgrade->BalancePeriod, QDate(2007, 1, 1));
    // The filter on marked rows lasts only for the run; afterwards all four rows are visible
    // again.
    EXPECT_EQ(form->Upgrade->ChartMap->RecordCount(), 4);
    // A date that cannot be read stops the run before anything runs.
    ran.clear();
    // Neither the day nor the month exists, so the text cannot become a date. One message is
    // expected, and the list emptied above must stay empty.
    form->ctMaskEditBDate->setText(QStringLiteral("32.13.06"));
    {
        TScriptedMessageBoxes answers({IDOK});
        this->Action(*form, "cmdProcess")->trigger();
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
    EXPECT_TRUE(ran.isEmpty());
    // DOS: the entries stage in place of the Windows ones.
    EXPECT_EQ(UpgradeRun::PlannedStages([](const QString& s) { return s != QLatin1String("DOCHECK"); }, true),
              (QStringList{QStringLiteral("CopyAnalyticsBooks"), QStringLiteral("TransferDosEntries")}));
    // The substitutes hold a reference to the local list, so the real stages must be back before
    // the test ends, or a later run would write into a destroyed object.
    for (auto& [name, run] : previous)
        UpgradeRun::SetStage(name, run);
}

}  // namespace
