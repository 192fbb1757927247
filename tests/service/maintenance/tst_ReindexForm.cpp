// The dialog of the commands "Переиндексация", "Оптимизация БД" and "Копия данных", offscreen:
// its caption and check box by the command, the refusal outside exclusive mode, the copy and the
// restore from it run from its buttons, and the closing message after every run.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uDbfArchive.h"
#include "service/maintenance/uInitDataBase.h"
#include "service/maintenance/uReindexForm.h"
#include "shell/console/uDataBaseOperations.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tst_reindexform {

using namespace tRestructFixture;

// Two small tables, each with an ID_ column and an index on it, are enough for the restructure,
// the packing and the copy to have real tables to work on.
std::vector<TTab> Dictionary()
{
    return {{20, "SPR0001", "СПРАВОЧНИК.ТЕСТ", {{"ID_", "N", 9, 0, nullptr}, {"CODE_", "C", 10, 0, "''"}}, {{"ID", "ID_"}}},
            {3, "SET0003", "СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ", {{"ID_", "N", 9, 0, nullptr}, {"CODE_", "C", 20, 0, "''"}}, {{"ID", "ID_"}}}};
}

// Writes the dictionary before connecting, then runs the restructure so that the tables exist when
// a dialog opens. The check inside is an EXPECT because gtest's ASSERT macros need a function
// returning void; a failed restructure is reported, yet the calling test goes on.
std::unique_ptr<TTestConsole> DbfConsole(TProgramFolder& folder)
{
    folder.WriteDictionary(Dictionary());
    auto console = folder.Connect(QStringLiteral("DBF"));
    // Lives until the function returns, so it covers the restructure and is gone before a test
    // scripts answers of its own.
    TScriptedMessageBoxes quiet;
    EXPECT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    return console;
}

struct TCaptionCase
{
    int Tag;
    const char* Caption;
    // Expected visibility of the local-path check box and the restore button alike.
    bool CopyControls;
};

class ReindexFormCaption : public ::testing::TestWithParam<TCaptionCase>
{
};

TEST_P(ReindexFormCaption, CaptionAndCopyControlsFollowTheCommand)
{
    // Declared before the console, so it is destroyed after it.
    TProgramFolder folder(false);
    auto console = DbfConsole(folder);
    TReindexForm form(nullptr, console.get());
    // The command number has to be set before FormShow, after which the caption and the controls
    // are checked.
    form.setProperty("Tag", GetParam().Tag);
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(GetParam().Caption));
    // The form itself is never shown, so isVisible() would be false for every control;
    // isVisibleTo(&form) tells whether the control would appear along with the form.
    EXPECT_EQ(form.ctCheckBoxIsPathLocal->isVisibleTo(&form), GetParam().CopyControls);
    EXPECT_EQ(form.ctBitBtnRestore->isVisibleTo(&form), GetParam().CopyControls);
    EXPECT_EQ(form.ctStaticTextTableName->text(), QStringLiteral("..."));
}

INSTANTIATE_TEST_SUITE_P(Tags, ReindexFormCaption,
                         ::testing::Values(TCaptionCase{101, "Переиндексация таблиц", false}, TCaptionCase{102, "Оптимизация таблиц", false},
                                           TCaptionCase{105, "Архивация таблиц", true}));

// Tags 101 and 102 are both refused in shared mode with a single message; tag 102 is then run
// again on the same console with exclusive mode on.
TEST(ReindexForm, ReindexAndOptimisationNeedExclusiveMode)
{
    TProgramFolder folder(false);
    auto console = DbfConsole(folder);
    for (int tag : {101, 102}) {
        TReindexForm form(nullptr, console.get());
        form.setProperty("Tag", tag);
        form.FormShow();
        TScriptedMessageBoxes answers({IDOK});
        form.ctBitBtnExecute->click();
        // An ASSERT, since the next lines index the first message and must not run on an empty
        // list.
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Требуется работа в монопольном режиме"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Система"));
    }
    // In exclusive mode the optimisation of a folder packs and reindexes it and ends with the
    // closing message.
    console->Config()->ExclusiveMode = true;
    TReindexForm form(nullptr, console.get());
    form.setProperty("Tag", 102);
    form.FormShow();
    TScriptedMessageBoxes answers({IDOK});
    form.ctBitBtnExecute->click();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Процесс завершен!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Оптимизация таблиц"));
}

TEST(ReindexForm, TheCopyRunsInSharedModeAndItsArchiveRestoresFromTheButton)
{
    TProgramFolder folder(false);
    auto console = DbfConsole(folder);
    TReindexForm form(nullptr, console.get());
    form.setProperty("Tag", 105);
    form.FormShow();
    {
        // The inner block ends this script before the restore installs its own.
        TScriptedMessageBoxes answers({IDOK});
        form.ctBitBtnExecute->click();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Процесс завершен!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Архивация таблиц"));
    }
    const QString zip = TDataCopy::DbfCopyName(folder.DbfFolder(), QDate::currentDate());
    // An empty result from Verify is what counts as a sound archive here.
    ASSERT_TRUE(DbfArchive::Verify(zip).isEmpty());
    EXPECT_TRUE(form.ctBitBtnClose->isEnabled());
    EXPECT_EQ(form.ctGaugeProcess->value(), form.ctGaugeProcess->maximum());
    // Stands in for the file dialog. The chooser is static and the lambda holds zip by reference,
    // so it is cleared right after the click, before zip goes out of scope.
    TReindexForm::CopyFileChooser() = [&](QWidget*, const QString&) { return zip; };
    // IDYES answers the question asked first and IDOK the closing message, which is therefore
    // Asked()[1].
    TScriptedMessageBoxes answers({IDYES, IDOK});
    form.ctBitBtnRestore->click();
    TReindexForm::CopyFileChooser() = nullptr;
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_TRUE(answers.Asked()[1].Text.startsWith(QStringLiteral("Копия проверена и восстановлена"))) << answers.Asked()[1].Text.toStdString();
    // The restore also leaves a request file, whose name is derived from the cleaned folder path.
    EXPECT_TRUE(QFile::exists(DataBaseOperations::RestoreRequestName(QDir::cleanPath(folder.DbfFolder()))));
}

}  // namespace tst_reindexform
