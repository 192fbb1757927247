// The configuration dialog: adding, changing, renaming, deleting and running configurations of
// config.ini, with the refusals of the dialog.
#include "tPictureColours.h"

#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "shell/console/uAppConfig.h"
#include "shell/dialogs/uCFGSelectForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tCFGSelectForm {

// Drives the dialog through its actions and public fields, without showing it except in the last
// test. Each test has its own folder, so the configurations written by one are not seen by
// another.
class CFGSelectForm : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    std::unique_ptr<TAppConfig> Config(const QStringList& params = {})
    {
        return std::make_unique<TAppConfig>(Dir.path(), params);
    }
    // Writes a complete configuration together with the folders it names. CFGExtra is there so
    // that a test can see whether a key foreign to the dialog survives a save.
    void AddSection(TAppConfig& cfg, const QString& name)
    {
        const QString root = Dir.filePath(name);
        for (const char* sub : {"Data", "Frm", "Out", "Set"})
            QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(sub));
        cfg.WriteConfiguration(name, {QStringLiteral("CFGName=") + name, QStringLiteral("CFGDBCommon=") + root + QStringLiteral("/Data"),
                                      QStringLiteral("CFGForms=") + root + QStringLiteral("/Frm"),
                                      QStringLiteral("CFGIniCommon=") + root + QStringLiteral("/Set"),
                                      QStringLiteral("CFGFormsOut=") + root + QStringLiteral("/Out"), QStringLiteral("CFGDBcType=DBF"),
                                      QStringLiteral("CFGExtra=kept")});
    }
    // MatchFixedString ignores case. The actions are refreshed by hand because no event loop runs
    // to do it. The assertion leaves only this helper, not the test that called it.
    static void Select(TCFGSelectForm& form, const QString& name)
    {
        const auto items = form.LstBxAlias->findItems(name, Qt::MatchFixedString);
        ASSERT_FALSE(items.isEmpty());
        form.LstBxAlias->setCurrentItem(items.first());
        form.ActnLstUpdate();
    }
};

TEST_F(CFGSelectForm, EmptyConfigAllowsOnlyAddAndExit)
{
    auto cfg = Config();
    TCFGSelectForm form(*cfg, {});
    EXPECT_EQ(form.LstBxAlias->count(), 0);
    EXPECT_TRUE(form.cmdAdd->isEnabled());
    EXPECT_TRUE(form.cmdExit->isEnabled());
    EXPECT_FALSE(form.cmdRun->isEnabled());
    EXPECT_FALSE(form.cmdEdit->isEnabled());
    EXPECT_FALSE(form.cmdDel->isEnabled());
    EXPECT_FALSE(form.cmdSave->isEnabled());
    // 350 is the height with the editor closed; the tests that open it expect 520.
    EXPECT_EQ(form.height(), 350);
}

// The typed name differs from the existing one only in the case of its first letter, so names must
// be compared without regard to case.
TEST_F(CFGSelectForm, AddingUnderAnExistingNameIsRefused)
{
    auto cfg = Config();
    AddSection(*cfg, QStringLiteral("Основная"));
    TCFGSelectForm form(*cfg, {});
    form.cmdAdd->trigger();
    // EditMode is 1 while adding, 2 while changing and 0 when nothing is being edited.
    EXPECT_EQ(form.EditMode, 1);
    EXPECT_EQ(form.height(), 520);
    // A new configuration does not start blank: the editor comes filled with a database type and
    // with folders below the program's own.
    EXPECT_TRUE(form.EditorLines().contains(QStringLiteral("CFGDBcType=DBF")));
    EXPECT_TRUE(form.EditorLines().contains(QStringLiteral("CFGIniCommon=") + cfg->ProgramDir + QStringLiteral("Setup/Global")));
    form.SetEditorValue(QStringLiteral("CFGName"), QStringLiteral("основная"));
    TScriptedMessageBoxes answers({IDOK});
    form.cmdSave->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Конфигурация с таким именем уже существует"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(cfg->ConfigurationList(), QStringList{QStringLiteral("Основная")});
    // The refusal leaves the dialog in adding mode, so the name can be corrected without typing
    // the rest again.
    EXPECT_EQ(form.EditMode, 1);
}

// The file is spoilt after the dialog has read it, so the damage can only be noticed at the moment
// of saving.
TEST_F(CFGSelectForm, SavingIntoAFileThatBecameUnusableIsReportedAndChangesNothing)
{
    auto cfg = Config();
    AddSection(*cfg, QStringLiteral("Основная"));
    TCFGSelectForm form(*cfg, {});
    form.cmdAdd->trigger();
    form.SetEditorValue(QStringLiteral("CFGName"), QStringLiteral("Вторая"));
    // Another program has meanwhile written something that is not a file of settings.
    const QByteArray garbage("\x01\x02\xFF[SETUP]\x00\x10", 9);
    {
        // The inner scope closes the file, so the bytes are on disk before the save looks at them.
        QFile f(cfg->FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    TScriptedMessageBoxes answers({IDOK});
    form.cmdSave->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.contains(cfg->FileName())) << answers.Asked()[0].Text.toStdString();
    EXPECT_TRUE(answers.Asked()[0].Text.contains(QStringLiteral("двоичные данные")));
    EXPECT_TRUE(answers.Asked()[0].Text.endsWith(QStringLiteral("Конфигурация не сохранена.")));
    EXPECT_EQ(form.EditMode, 1);   // the edit stays open
    // Read back without text conversion and compared byte by byte: a refused save must not repair,
    // extend or empty the file.
    QFile f(cfg->FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}

// Saves twice, first under the old name and then under a new one.
TEST_F(CFGSelectForm, RenamingKeepsOtherKeysAndRemovesTheOldSection)
{
    auto cfg = Config();
    AddSection(*cfg, QStringLiteral("Старая"));
    TCFGSelectForm form(*cfg, {});
    Select(form, QStringLiteral("Старая"));
    form.cmdEdit->trigger();
    EXPECT_EQ(form.EditMode, 2);
    // Saving the unchanged name of the configuration being changed is allowed.
    TScriptedMessageBoxes none;
    // The name is already in the list, but it belongs to the entry being changed, so the check for
    // duplicates must not count it. No answers are scripted, as no question is expected.
    form.cmdSave->trigger();
    EXPECT_EQ(cfg->ConfigurationList(), QStringList{QStringLiteral("Старая")});
    EXPECT_EQ(cfg->ReadString(QStringLiteral("Старая"), QStringLiteral("CFGExtra"), QString()), QStringLiteral("kept"));
    // The first save ended the edit, so the entry is selected and opened anew.
    Select(form, QStringLiteral("Старая"));
    form.cmdEdit->trigger();
    form.SetEditorValue(QStringLiteral("CFGName"), QStringLiteral("Новая"));
    // The literal stands for a path ending in two backslashes. Both are cut on saving, although
    // the rest of the path uses forward slashes, and "/tmp/формы" is stored.
    form.SetEditorValue(QStringLiteral("CFGForms"), QStringLiteral("/tmp/формы\\\\"));
    form.cmdSave->trigger();
    // The list holds the new name alone, which shows that the old section was removed and not
    // copied. The selection has to follow the new name.
    EXPECT_EQ(cfg->ConfigurationList(), QStringList{QStringLiteral("Новая")});
    EXPECT_EQ(form.SelectedName(), QStringLiteral("Новая"));
    EXPECT_EQ(cfg->ReadString(QStringLiteral("Новая"), QStringLiteral("CFGForms"), QString()), QStringLiteral("/tmp/формы"));
    EXPECT_EQ(form.EditMode, 0);
}

// All separators at the end go, not just one: three backslashes after C:\Data leave C:\Data. A
// path without any is returned unchanged, and an empty one stays empty.
TEST_F(CFGSelectForm, TrailingSeparatorsTable)
{
    struct TCase { const char* Typed; const char* Kept; };
    const TCase cases[] = {{"C:\\Data\\", "C:\\Data"}, {"C:\\Data\\\\\\", "C:\\Data"}, {"/srv/db/", "/srv/db"}, {"/srv/db", "/srv/db"}, {"", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(TCFGSelectForm::WithoutTrailingSeparators(QString::fromUtf8(c.Typed)), QString::fromUtf8(c.Kept)) << c.Typed;
}

// The same deletion is tried twice, answered with No and then with Yes, and only the second may
// change the file and the list.
TEST_F(CFGSelectForm, DeletingNeedsTheConfirmation)
{
    auto cfg = Config();
    AddSection(*cfg, QStringLiteral("Первая"));
    TCFGSelectForm form(*cfg, {});
    Select(form, QStringLiteral("Первая"));
    {
        // The scope ends this script before the next one is installed, so each answer serves its
        // own deletion.
        TScriptedMessageBoxes answers({IDNO});
        form.cmdDel->trigger();
        EXPECT_EQ(answers.Asked().at(0).Text, QStringLiteral("Действительно хотите удалить запись?"));
        EXPECT_EQ(answers.Asked().at(0).Caption, QStringLiteral("Подтвердите удаление записи"));
    }
    EXPECT_EQ(cfg->ConfigurationList().size(), 1);
    Select(form, QStringLiteral("Первая"));
    TScriptedMessageBoxes answers({IDYES});
    form.cmdDel->trigger();
    EXPECT_TRUE(cfg->ConfigurationList().isEmpty());
    EXPECT_EQ(form.LstBxAlias->count(), 0);
}

// The third start parameter only contains "rest" within a longer word, and that is enough to have
// the exclusive box ticked before the user does anything.
TEST_F(CFGSelectForm, RunOpensTheConfigurationAndRestMeansExclusive)
{
    auto cfg = Config({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("fullrest")});
    AddSection(*cfg, QStringLiteral("Рабочая"));
    TCFGSelectForm form(*cfg, {});
    EXPECT_TRUE(form.ExclusivMode->isChecked());
    Select(form, QStringLiteral("Рабочая"));
    form.cmdRun->trigger();
    // Running closes the dialog as accepted, leaves the section open in the configuration object
    // and writes the ticked box to SETUP, where it can be read back.
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(cfg->OpenedSection(), QStringLiteral("Рабочая"));
    EXPECT_EQ(cfg->CurrentSectionName(), QStringLiteral("Рабочая"));
    EXPECT_TRUE(cfg->ReadBool(QStringLiteral("SETUP"), QStringLiteral("ExclusiveMode"), false));
}

// Detailed mode opens the same larger window as editing does, but EditMode stays 0 and the table
// accepts no typing.
TEST_F(CFGSelectForm, DetailedModeShowsValuesReadOnly)
{
    auto cfg = Config();
    AddSection(*cfg, QStringLiteral("Рабочая"));
    TCFGSelectForm form(*cfg, {});
    Select(form, QStringLiteral("Рабочая"));
    form.FullMode->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly and the test does not
    // depend on which signal it is connected to.
    form.FullModeCheck();
    EXPECT_EQ(form.EditMode, 0);
    EXPECT_EQ(form.VlLstEdtrEdit->rowCount(), 6);
    // The first column shows a caption for the reader instead of the key name CFGName.
    EXPECT_EQ(form.VlLstEdtrEdit->item(0, 0)->text(), QStringLiteral("Название"));
    EXPECT_EQ(form.VlLstEdtrEdit->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(form.height(), 520);
}

// The dialog as a user first sees it: the program's own picture (not a plain box) and every text
// whole, the program's title and each of the maker's contacts.
TEST_F(CFGSelectForm, ShowsTheProgramsPictureAndItsTextsWhole)
{
    auto cfg = Config();
    AddSection(*cfg, QStringLiteral("DEMO"));
    const TMakerContacts& maker = MakerContacts();
    TCFGSelectForm form(*cfg, {QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"), QStringLiteral("1.0.0.1"),
                               QStringLiteral("Все права защищены."), maker.WebSite, maker.EMail, maker.Telephone});
    // Labels get their final size and visibility only once the window is shown and its events are
    // processed; measuring earlier would prove nothing.
    form.show();
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        // Hidden and empty labels have no text that could be cut.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        texts << label->text();
        // A label smaller than its size hint in either direction would cut its text.
        EXPECT_GE(label->width(), label->sizeHint().width()) << "cut: " << label->text().toStdString();
        EXPECT_GE(label->height(), label->sizeHint().height()) << "cut: " << label->text().toStdString();
    }
    // The texts are searched as one string, so a contact may be part of a longer label. The line
    // break between labels keeps a match from running across two of them.
    for (const QString& whole : {QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"), maker.WebSite, maker.EMail})
        EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(whole)) << whole.toStdString();
    // A plain box would have only a few colours, so more than 16 different ones are taken as proof
    // of a real picture.
    EXPECT_GT(tPictureColours::DistinctColours(form.Logotype->pixmap()), 16) << "the picture is a plain box";
}

}  // namespace tCFGSelectForm
