// "Общие настройки" and "Пользовательские настройки" on both storages: the controls bound to their
// columns, "Записать" read back by isql-fb / python3-dbfread, the chart boxes and the budget
// groups, the closing question, read-only without the write right, folders stored with a trailing
// separator (or refused), and the console taking the values over when the window closes.

#include "tSettingsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "service/settings/uCommonOptions.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "shell/protocol/uJournalProtocol.h"
#include "shell/protocol/uJournalProtocolForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tDocumentFixture;

namespace {

// A window of the mode, closed (and destroyed) by Close().
struct TOptionsWindow
{
    // The form is created without a parent and shown at once, since isVisible() on its controls is
    // true only while the window itself is on show.
    explicit TOptionsWindow(bool common)
    {
        Form = new TCommonOptionsForm(nullptr, common ? QStringLiteral("Общие настройки") : QStringLiteral("Пользовательские настройки"),
                                      -1, common ? QStringLiteral("CommonOptions") : QStringLiteral("LocalOptions"), QString());
        Form->show();
    }
    // The end of a block closes the window, and the checks after such blocks rely on it. If
    // unsaved changes remain, closing brings up the question, so a test that leaves some scripts
    // an answer and closes beforehand.
    ~TOptionsWindow() { Close(); }
    void Close()
    {
        if (!Form)
            return;
        Form->close();
        // Deferred deletion waits for an event loop, and none runs here, so the event is delivered
        // by hand. After that Form is null and a second Close() does nothing; a close refused by
        // Cancel leaves Form set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename T>
    T* Get(const char* name) const
    {
        // ASSERT cannot be used in a function that returns a value, so a missing control is
        // reported by name and null is returned.
        T* control = Form ? Form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Type(const char* edit, const QString& text) const
    {
        auto* e = Get<QLineEdit>(edit);
        e->setFocus();
        // insert() replaces the selection, so selecting everything first makes the new text take
        // the place of the old one instead of joining it.
        e->selectAll();
        e->insert(text);   // as typed: the edit is marked modified and its validator applies
        // Qt sends this signal on Enter or when the focus leaves, and neither happens here. It is
        // emitted by hand as the end of the typing.
        emit e->editingFinished();
    }
    // A guarded pointer, which becomes null when the form is destroyed; the tests use that to tell
    // a closed window from one that stayed.
    QPointer<TCommonOptionsForm> Form;
};

}  // namespace

template <bool Dbf>
class CommonOptions : public tSettingsFixture::TSettingsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tSettingsFixture::TSettingsSuite<Dbf>::SetUp();
        TCommonOptionsForm::ChooseFolderHook = nullptr;
    }
    void TearDown() override
    {
        // The hook is static and outlives the test, while the function put into it in the folder
        // test holds references to that test's locals. It has to be gone before another test can
        // call it.
        TCommonOptionsForm::ChooseFolderHook = nullptr;
        tSettingsFixture::TSettingsSuite<Dbf>::TearDown();
    }
    // The stored options record: the columns joined by "|", read by the storage's own reader.
    QStringList StoredOptions(const QStringList& columns)
    {
        if (Dbf)
            return DbfRows(this->Db->Location() + QStringLiteral("/PARM0001.DBF"), columns);
        // Each column is wrapped because one null would make the whole joined row null in SQL.
        QStringList terms;
        for (const QString& c : columns)
            terms << QStringLiteral("COALESCE(") + c + QStringLiteral(", '')");
        return IsqlRows(this->Host(), QStringLiteral("SELECT 'R|' || ") + terms.join(QStringLiteral(" || '|' || "))
                                           + QStringLiteral(" FROM PARM0001"));
    }
    void SetStoredOption(const QString& key, const QString& value)
    {
        TDnDataSet* options = this->Host().DataSetByName(QStringLiteral("OptionsDataSet"));
        ASSERT_TRUE(options && options->RecordCount() > 0);
        options->Edit();
        options->SetFieldValue(key, cds::Value(value), true);
        options->Post();
        ASSERT_TRUE(options->ApplyUpdates(false));
    }
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
// Googletest passes types to a typed suite, not values. This class turns std::true_type into
// CommonOptions<true>, the DBF storage, and std::false_type into the SQL one.
template <typename T>
class CommonOptionsOn : public CommonOptions<T::value>
{
};
TYPED_TEST_SUITE(CommonOptionsOn, Storages);

TYPED_TEST(CommonOptionsOn, WrittenRecordIsStoredAndTakenOverByTheConsole)
{
    auto& host = this->Host();
    ASSERT_FALSE(host.BudgetModeOn);
    {
        TOptionsWindow w(true);
        ASSERT_TRUE(w.Form);
        // The pages of the mode only, the first one shown.
        auto* pages = w.template Get<QTabWidget>("ctPageControl");
        ASSERT_EQ(pages->count(), 2);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("Блок 1"));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Блок 2"));
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_TRUE(w.Get<QLabel>("ctLabelExeVer")->text().startsWith(QStringLiteral("Версия программы: ")));
        // Nothing has been changed yet. The same action is checked again after the edits and after
        // the write, so it has to follow the state of the record both ways.
        EXPECT_FALSE(w.Form->cmdWrite->isEnabled());

        w.Type("ctDBEditMaxLevel", QStringLiteral("4"));
        w.Type("ctDBEditCleanPeriod", QStringLiteral("90"));
        w.Get<QCheckBox>("ctDBCheckBoxIsBudjet")->click();
        w.Get<QCheckBox>("ctDBCheckBoxIsNU")->click();
        w.Get<QRadioButton>("ctDBRadioGroupOrgType2")->click();
        // Called by hand in place of an idle event loop; the enabled state of the write action is
        // brought up to date here.
        w.Form->ApplicationEvents1Idle();
        EXPECT_TRUE(w.Form->cmdWrite->isEnabled());
        ASSERT_TRUE(w.Form->cmdWriteExecute());
        EXPECT_FALSE(w.Form->cmdWrite->isEnabled());
        // Not taken over before the window closes.
        EXPECT_FALSE(host.BudgetModeOn);
    }
    // The console's flags follow the record, and the chart is the budget one.
    EXPECT_TRUE(host.BudgetModeOn);
    EXPECT_TRUE(host.TaxAccountingOn);
    ASSERT_NE(host.ChartOfAccountsBook, nullptr);
    EXPECT_EQ(host.ChartOfAccountsBook->TableKey, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    {
        // The book is asked for by its ordinary key and answers with the budget one, so callers
        // need not know the mode.
        TReference chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("REFCHART"));
        EXPECT_EQ(chart.TableKey, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    }
    const QStringList rows = this->StoredOptions({QStringLiteral("MAXLEVEL_"), QStringLiteral("CLPERIOD_"), QStringLiteral("ISBUDJET_"),
                                                   QStringLiteral("ISNU_"), QStringLiteral("ORGTYPE_")});
    ASSERT_EQ(rows.size(), 1);
    const QStringList v = rows.first().split(QLatin1Char('|'));
    ASSERT_EQ(v.size(), 5) << rows.first().toStdString();
    // Numbers are compared as numbers because the two readers may write them differently, 4 or
    // 4.0. For the same reason a logical value may be 1 or True.
    EXPECT_EQ(v[0].toDouble(), 4);
    EXPECT_EQ(v[1].toDouble(), 90);
    EXPECT_TRUE(v[2] == QStringLiteral("1") || v[2] == QStringLiteral("True")) << v[2].toStdString();
    EXPECT_TRUE(v[3] == QStringLiteral("1") || v[3] == QStringLiteral("True")) << v[3].toStdString();
    EXPECT_EQ(v[4], QStringLiteral("2"));

    // Back to the ordinary configuration through the same window.
    {
        TOptionsWindow w(true);
        // click() toggles, so this relies on both boxes having been loaded as ticked from the
        // record written above. The flags checked after the block show that the takeover works in
        // both directions.
        w.Get<QCheckBox>("ctDBCheckBoxIsBudjet")->click();
        w.Get<QCheckBox>("ctDBCheckBoxIsNU")->click();
        ASSERT_TRUE(w.Form->cmdWriteExecute());
    }
    EXPECT_FALSE(host.BudgetModeOn);
    EXPECT_FALSE(host.TaxAccountingOn);
    EXPECT_EQ(host.ChartOfAccountsBook->TableKey, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
}

TYPED_TEST(CommonOptionsOn, UserOptionsAreStoredAndTheDefaultsTakenOver)
{
    auto& host = this->Host();
    const int entity = host.AddLegalEntity(QStringLiteral("НС-"), QString());
    const int user = this->UseNewUser({{QStringLiteral("DESCR_"), QStringLiteral("Настройщик")}, {QStringLiteral("CODE_"), QStringLiteral("0042")}});
    ASSERT_GT(user, 0);
    // Set to 0 so that the id found after the window has closed can come only from the choice made
    // in it.
    host.DefaultLegalEntityId = 0;
    {
        TOptionsWindow w(false);
        auto* pages = w.template Get<QTabWidget>("ctPageControl");
        ASSERT_EQ(pages->count(), 2);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("Блок 01"));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Блок 02"));
        auto* url = w.template Get<TEnumChoiceFrame>("ctEnumChoiceFrameDefUrl");
        const int chosen = url->ctDBComboBox->findText(QStringLiteral("Организация НС-"));
        // findText gives -1 for a missing text, and the first line is refused too, so the
        // organisation has to be a real choice further down the list.
        ASSERT_GT(chosen, 0);
        url->ctDBComboBox->setCurrentIndex(chosen);
        // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the signal
        // is emitted by hand to make the frame take the choice.
        emit url->ctDBComboBox->activated(chosen);
        w.Get<QRadioButton>("ctDBRadioGroupTabPos3")->click();
        w.Get<QCheckBox>("ctDBCheckBoxIsDelDoc")->click();
        ASSERT_TRUE(w.Form->cmdWriteExecute());
    }
    EXPECT_EQ(host.DefaultLegalEntityId, entity);
    QStringList rows;
    if (TypeParam::value)
        rows = DbfRows(this->Db->Location() + QStringLiteral("/SET0003.DBF"), {QStringLiteral("ID_"), QStringLiteral("IDDEFURL_"),
                                                                             QStringLiteral("TABPOS_"), QStringLiteral("ISDELDOC_")});
    else
        rows = IsqlRows(host, QStringLiteral("SELECT 'R|' || ID_ || '|' || IDDEFURL_ || '|' || TABPOS_ || '|' || ISDELDOC_ FROM SET0003"));
    // The separator belongs to the prefix: without it user 4 would also match the row of user 42.
    // Other users may have rows in this table, so only this one is picked out.
    const QString prefix = QString::number(user) + QLatin1Char('|');
    QString mine;
    for (const QString& r : rows)
        if (r.startsWith(prefix))
            mine = r;
    const QStringList v = mine.split(QLatin1Char('|'));
    ASSERT_EQ(v.size(), 4) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(v[1].toInt(), entity);
    EXPECT_EQ(v[2].trimmed(), QStringLiteral("3"));
    EXPECT_TRUE(v[3] == QStringLiteral("1") || v[3] == QStringLiteral("True")) << v[3].toStdString();
}

TYPED_TEST(CommonOptionsOn, FoldersAreStoredWithATrailingSeparatorOrRefused)
{
    this->UseNewUser({{QStringLiteral("DESCR_"), QStringLiteral("Архивариус")}});
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("Архив/копии"));   // made when missing
    QStringList titles;
    QString answer = archive;
    // Stands in for the folder dialog. Since answer is captured by reference, the test changes the
    // reply between two clicks just by assigning to it, and titles records which dialogs were
    // asked for and in what order.
    TCommonOptionsForm::ChooseFolderHook = [&](const QString&, const QString& title) {
        titles << title;
        return answer;
    };
    {
        TOptionsWindow w(false);
        w.Form->ctDnButtonArchDirClick();
        EXPECT_EQ(w.Form->ctDBEditArchDir->text(), archive + QLatin1Char('/'));
        EXPECT_TRUE(QFileInfo(archive).isDir());
        // A folder that cannot be made is reported and nothing is stored.
        answer = QStringLiteral("/proc/нет/такого");
        // The scripted answer has to exist before the click, which shows the message and waits for
        // its reply.
        TScriptedMessageBoxes boxes{IDOK};
        w.Form->ctSpeedButtonRefDistClick();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Не удалось создать каталог"))) << boxes.Asked()[0].Text.toStdString();
        EXPECT_EQ(w.Form->ctDBEditRefDist->text(), QString());
        ASSERT_TRUE(w.Form->cmdWriteExecute());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Каталог архивных копий"), QStringLiteral("Каталог шаблонов справочников")}));
    // Reads the user's record again, so that the check is about the value stored and not the one
    // left from before the window.
    this->UserSet()->Refresh();
    EXPECT_EQ(this->UserSet()->GetFieldValue(QStringLiteral("_ARCHDIR_")).toString().trimmed(), archive + QLatin1Char('/'));
}

TYPED_TEST(CommonOptionsOn, ClosingWithUnsavedChangesAsks)
{
    const QStringList before = this->StoredOptions({QStringLiteral("MAXLEVEL_")});
    {
        TOptionsWindow w(true);
        w.Type("ctDBEditMaxLevel", QStringLiteral("7"));
        {
            // Cancel keeps the window.
            TScriptedMessageBoxes boxes{IDCANCEL};
            w.Form->close();
            // Delivered after the refused close as well: had the form been marked for deletion in
            // spite of Cancel, it would go now and the next check would fail.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(w.Form);
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Общие настройки"));
        }
        // No closes without writing.
        TScriptedMessageBoxes boxes{IDNO};
        w.Close();
        EXPECT_FALSE(w.Form);
    }
    EXPECT_EQ(this->StoredOptions({QStringLiteral("MAXLEVEL_")}), before);
    {
        // Yes writes.
        TOptionsWindow w(true);
        w.Type("ctDBEditMaxLevel", QStringLiteral("6"));
        // Closed explicitly while the scripted answer is in force. At the end of the block the
        // boxes are destroyed before the window, being declared later, so leaving the close to the
        // destructor would put the question without an answer.
        TScriptedMessageBoxes boxes{IDYES};
        w.Close();
    }
    const QStringList after = this->StoredOptions({QStringLiteral("MAXLEVEL_")});
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().toDouble(), 6);
}

TYPED_TEST(CommonOptionsOn, ChartBoxesAndBudgetGroups)
{
    TOptionsWindow w(true);
    auto* budget = w.template Get<QCheckBox>("ctDBCheckBoxIsBudjet");
    auto* au = w.template Get<QCheckBox>("ctDBCheckBoxISAU");
    auto* bu = w.template Get<QCheckBox>("ctDBCheckBoxIsBU");
    auto* bt = w.template Get<QCheckBox>("ctDBCheckBoxIsBT");
    // Controls on a page that is not current report themselves invisible. With the second page in
    // front, isVisible() tells whether the budget groups are shown.
    w.Form->ctPageControl->setCurrentIndex(1);
    w.Form->ApplicationEvents1Idle();
    EXPECT_FALSE(w.Get<QGroupBox>("ctGroupBoxPS")->isVisible());
    EXPECT_FALSE(w.Get<QCheckBox>("ctDBCheckBoxOnlyBTAkt")->isVisible());
    budget->click();
    w.Form->ApplicationEvents1Idle();
    EXPECT_TRUE(w.Get<QGroupBox>("ctGroupBoxPS")->isVisible());
    EXPECT_TRUE(w.Get<QCheckBox>("ctDBCheckBoxOnlyBTAkt")->isVisible());
    // Each box ticked leaves the other two disabled; unticked, all three enabled again.
    for (QCheckBox* box : {bu, bt, au}) {
        // The order differs from that of the inner loops, so each box is once the ticked one.
        // While bu is ticked only bu stays enabled, which leaves a way to untick it.
        box->click();
        w.Form->ApplicationEvents1Idle();
        for (QCheckBox* other : {au, bu, bt})
            EXPECT_EQ(other->isEnabled(), other == box) << other->objectName().toStdString();
        box->click();
        w.Form->ApplicationEvents1Idle();
        for (QCheckBox* other : {au, bu, bt})
            EXPECT_TRUE(other->isEnabled());
    }
    // The budget box is still ticked, so closing asks. The answer No drops the change and leaves
    // the stored record as it was.
    TScriptedMessageBoxes boxes{IDNO};
    w.Close();
}

TYPED_TEST(CommonOptionsOn, ReadOnlyWithoutTheWriteRightAndNumbersRefuseText)
{
    auto& host = this->Host();
    {
        TOptionsWindow w(true);
        // A number edit takes no letters.
        auto* level = w.template Get<QLineEdit>("ctDBEditMaxLevel");
        level->setFocus();
        level->selectAll();
        // insert() goes through the validator of the edit, as typing does; setText() would bypass
        // it and prove nothing.
        level->insert(QStringLiteral("пять"));
        EXPECT_FALSE(level->text().contains(QStringLiteral("пять")));
        w.Close();
    }
    // Only the key of the common options is refused. The hook is set after the first window has
    // closed, so that one still had the right.
    host.WriteRightHook = [](const QString& key) { return key != QStringLiteral("ОБЩИЕ_НАСТРОЙКИ"); };
    TOptionsWindow w(true);
    w.Form->FormShow();
    EXPECT_FALSE(w.Get<QLineEdit>("ctDBEditMaxLevel")->isEnabled());
    EXPECT_FALSE(w.Get<QCheckBox>("ctDBCheckBoxIsCur")->isEnabled());
    w.Form->ApplicationEvents1Idle();
    EXPECT_FALSE(w.Form->cmdWrite->isEnabled());
    // A disabled action does not prevent a direct call, so the command itself has to refuse the
    // write too.
    EXPECT_FALSE(w.Form->cmdWriteExecute());
}

TYPED_TEST(CommonOptionsOn, WritingIsARowOfTheProtocol)
{
    struct TShell : TShellServices
    {
        TCustomJournalProtocol* Protocol = nullptr;
        TCustomJournalProtocol* SessionProtocol() override { return Protocol; }
    } shell;
    TJournalProtocol protocol(nullptr, false, false, true);
    ASSERT_TRUE(protocol.IsOpened());
    shell.Protocol = &protocol;
    // The address of a local object is handed over, so the earlier services must be back before
    // shell and protocol are destroyed. Only EXPECT is used up to that point, because a failing
    // ASSERT would return from the test and skip the restoring.
    TShellServices* previous = SetShellServices(&shell);
    // A new data set is opened for each count, so the rows come from the storage and not from a
    // copy read earlier. When the book does not open, the count is 0.
    auto rowsOfOptions = [] {
        TDnDataSet rows(nullptr, ProtocolText::ProtocolKey, -1);
        int n = 0;
        if (rows.IsReady && rows.Open())
            for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.Next())
                if (rows.GetFieldValue(QStringLiteral("_OBJTYPE_")).toString().trimmed() == QStringLiteral("Общие настройки"))
                    ++n;
        return n;
    };
    const int before = rowsOfOptions();
    {
        TOptionsWindow w(true);
        w.Type("ctDBEditBYear", QStringLiteral("2019"));
        EXPECT_TRUE(w.Form->cmdWriteExecute());
    }
    SetShellServices(previous);
    EXPECT_EQ(rowsOfOptions(), before + 1);
    EXPECT_TRUE(protocol.OpenRowIds().isEmpty());   // begun before the write, ended after it
}

TYPED_TEST(CommonOptionsOn, EmptyOptionsTableGetsItsFirstRecord)
{
    auto& host = this->Host();
    // The old values are kept for two uses: they are typed into the new record below, and the
    // result is compared with them.
    const QStringList before = this->StoredOptions({QStringLiteral("MAXLEVEL_"), QStringLiteral("BYEAR_")});
    ASSERT_EQ(before.size(), 1);
    host.Exec(QStringLiteral("DELETE FROM PARM0001 WHERE ID_ > -1"));
    ASSERT_TRUE(this->StoredOptions({QStringLiteral("MAXLEVEL_")}).isEmpty());
    {
        TOptionsWindow w(true);
        // The new record is a change to write: the window asks for it.
        w.Form->ApplicationEvents1Idle();
        // The window was opened on an empty table and nothing has been typed yet, so the change
        // can only be the record that it added itself.
        EXPECT_TRUE(w.Form->cmdWrite->isEnabled());
        // The edits get back the level and the year that the deleted record held, so the table
        // ends with the same two values as before.
        w.Type("ctDBEditMaxLevel", before.first().section(QLatin1Char('|'), 0, 0).trimmed());
        w.Type("ctDBEditBYear", before.first().section(QLatin1Char('|'), 1, 1).trimmed());
        ASSERT_TRUE(w.Form->cmdWriteExecute());
    }
    const QStringList after = this->StoredOptions({QStringLiteral("MAXLEVEL_"), QStringLiteral("BYEAR_")});
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().section(QLatin1Char('|'), 0, 0).toDouble(), before.first().section(QLatin1Char('|'), 0, 0).toDouble());
    // The host's own data set has to see the single new record too, not just the reader of the
    // storage.
    EXPECT_EQ(host.DataSetByName(QStringLiteral("OptionsDataSet"))->RecordCount(), 1);
}

TYPED_TEST(CommonOptionsOn, AutonomousChartTakesTheKosgu000AndKeysMoveOn)
{
    auto& host = this->Host();
    const int kosgu = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QStringLiteral("000")},
                                                                     {QStringLiteral("DESCR_"), QStringLiteral("Без КОСГУ")},
                                                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    ASSERT_GT(kosgu, 0);
    // Ticked first and unticked after. The click depends on the current state of the box, so the
    // loop works whatever the record held at the start.
    for (const bool autonomous : {true, false}) {
        TOptionsWindow w(true);
        if (autonomous != w.Get<QCheckBox>("ctDBCheckBoxISAU")->isChecked())
            w.Get<QCheckBox>("ctDBCheckBoxISAU")->click();
        ASSERT_TRUE(w.Form->cmdWriteExecute());
        w.Close();
        // Checked after the close, when the console takes the values over: the id of the row 000
        // with the autonomous chart on, and 0 with it off.
        EXPECT_EQ(host.FixedKosguId, autonomous ? kosgu : 0);
    }
    // Enter in an edit moves on as Tab does and keeps what was typed; Esc closes the window.
    TOptionsWindow w(true);
    auto* level = w.template Get<QLineEdit>("ctDBEditMaxLevel");
    level->setFocus();
    level->selectAll();
    level->insert(QStringLiteral("3"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once, without an event loop, so its effect can be checked in
    // the next line.
    QCoreApplication::sendEvent(level, &enter);
    // Enter has passed the text on to the data set, which clears the modified mark; the 3 is then
    // read from the field itself.
    EXPECT_FALSE(level->isModified());
    EXPECT_EQ(w.Form->DataSet->GetFieldValue(QStringLiteral("_MAXLEVEL_")).toInt(), 3);
    // The 3 has not been written, so Esc leads to the closing question. Exactly one question and a
    // destroyed form show that Esc takes the ordinary way of closing.
    TScriptedMessageBoxes boxes{IDNO};
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Form, &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.Form);
    EXPECT_EQ(boxes.Asked().size(), 1u);
}
