// The journal window of reporting forms offscreen, driven by its commands' object names, on both
// storages: a run from the journal shows the saved workbook in the spreadsheet editor, "Отмена"
// stops it keeping the earlier workbook, the questions and checks before a run, new and copied
// rows, and the export mark that needs a workbook.

#include "tExtReportsFixture.h"
#include "tGridColumn.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTemplateLayout.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/extreports/uJournalForm.h"
#include "windows/extreports/uJournalFormForm.h"
#include "windows/extreports/uExtReportsRegistration.h"
#include "windows/journals/uAccountingListForm.h"
#include "reports/vno/uVNOBuild.h"
#include "reports/vno/uVNOCalculation.h"
#include "tScreenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

using namespace tVNO;

namespace {

TYPED_TEST_SUITE(JournalFormForm, TVNOStorages);

TYPED_TEST(JournalFormForm, RunFromTheJournalShowsTheSavedWorkbookInTheEditor)
{
    this->SetBudget(true);
    this->StandOn(100);
    auto* run = this->Window->template findChild<QAction*>(QStringLiteral("cmdGetReport"));
    ASSERT_NE(run, nullptr);
    run->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    ASSERT_TRUE(QFile::exists(this->Workbook(100)));
    auto* editor = qobject_cast<TTableEditorForm*>(this->Window->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Отчет о финансовых результатах"));
    EXPECT_EQ(editor->FileName, this->Workbook(100));
    // The editor shows the computed values (the calculation's own tests work them out by hand).
    TF1Book61& book = editor->Book();
    book.SetSheet(1);
    EXPECT_EQ(book.EntryRC(3, 1), QStringLiteral("Расходы"));
    EXPECT_EQ(book.EntryRC(3, 2), QStringLiteral("400"));
    EXPECT_EQ(book.EntryRC(4, 2), QStringLiteral("1185"));
    // The journal and the filled workbook as pictures, where pictures are asked for.
    if (!ScreenshotFolder().isEmpty()) {
        const QString kind = QString::fromLatin1(TypeParam::Storage());
        editor->resize(820, 420);
        this->Window->show();
        editor->show();
        EXPECT_TRUE(SaveScreenshot(editor, QStringLiteral("vno104-editor-") + kind + QStringLiteral(".png")));
        EXPECT_TRUE(SaveScreenshot(this->Window, QStringLiteral("vno104-journal-") + kind + QStringLiteral(".png")));
    }
    // The journal stands on its row; "Открыть отчет" is enabled now that the workbook is there.
    EXPECT_EQ(this->Window->CurrentRowId(), 100);
    this->Window->ApplicationEvents1Idle();
    EXPECT_TRUE(this->Window->cmdOpenForm->isEnabled());
    EXPECT_FALSE(this->Window->cmdIsBreak->isEnabled());

    // Once the workbook is there the user is asked; "Нет" computes nothing.
    const QByteArray first = this->Saved();
    QFile::remove(this->Workbook(100));
    this->WriteOldWorkbook();
    this->Boxes.Queue(IDNO);
    run->trigger();
    EXPECT_EQ(this->AskedTexts(), "Контроль: Отчет уже сформирован. Данные отчета буду потеряны. Продожить?");
    EXPECT_EQ(this->Saved(), QByteArray("earlier"));
    // "Да" replaces it.
    this->Boxes.Queue(IDYES);
    run->trigger();
    EXPECT_EQ(this->Saved().size(), first.size());
    EXPECT_NE(this->Saved(), QByteArray("earlier"));
}

TYPED_TEST(JournalFormForm, CancelStopsTheRunAndKeepsTheEarlierWorkbook)
{
    this->StandOn(100);
    this->WriteOldWorkbook();
    this->Boxes.Queue(IDYES); // the workbook is there: go on
    this->Boxes.Queue(IDOK);  // the break is told
    QPointer<TJournalFormForm> window = this->Window;
    // "Отмена" comes through the window's messages that the status line lets in.
    bool closed = true;
    QTimer::singleShot(0, window, [window, &closed] {
        EXPECT_TRUE(window->Calculating());
        closed = window->FormCloseQuery();
        window->template findChild<QAction*>(QStringLiteral("cmdIsBreak"))->trigger();
    });
    this->Window->cmdGetReport->trigger();
    EXPECT_FALSE(closed); // the window stays while it computes
    ASSERT_TRUE(window);
    EXPECT_FALSE(this->Window->Calculating());
    EXPECT_EQ(this->AskedTexts(), "Контроль: Отчет уже сформирован. Данные отчета буду потеряны. Продожить?\n"
                                  "Обработка: Процесс прерван пользователем!");
    EXPECT_EQ(this->Saved(), QByteArray("earlier"));
    EXPECT_EQ(this->Window->LastEditor.data(), nullptr);
    EXPECT_EQ(this->Window->cmdIsBreak->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    // Without a run "Отмена" does nothing.
    this->Window->cmdIsBreak->trigger();
    EXPECT_EQ(this->Boxes.Asked().size(), 2u);
}

TYPED_TEST(JournalFormForm, ChecksBeforeARun)
{
    // In budget mode a form by source of finance needs the row's source.
    this->SetBudget(true);
    ASSERT_TRUE(this->Db->WriteJournalRow(101, 10, {{"_FILENAME_", S("0503_F121_101")}}));
    this->Window->cmdRefresh->trigger();
    this->StandOn(101);
    this->Boxes.Queue(IDOK);
    this->Window->cmdGetReport->trigger();
    EXPECT_EQ(this->AskedTexts(), "Контроль: Не выбран источник финансирования!");
    EXPECT_FALSE(QFile::exists(this->Workbook(101)));
    // A row whose file name would leave the output folder is refused before any file is touched.
    ASSERT_TRUE(this->Db->WriteJournalRow(102, 10, {{"_FILENAME_", S("../0503_F121_102")}, {"_IFIN_", S("БТ")}}));
    this->Window->cmdRefresh->trigger();
    this->StandOn(102);
    this->Boxes.Queue(IDOK);
    this->Window->cmdGetReport->trigger();
    ASSERT_EQ(this->Boxes.Asked().size(), 2u);
    EXPECT_TRUE(this->Boxes.Asked().back().Text.startsWith(QStringLiteral("Недопустимое имя"))) << this->AskedTexts();
    EXPECT_FALSE(QFile::exists(this->Output.filePath(QStringLiteral("../0503_F121_102.VTS"))));
}

TYPED_TEST(JournalFormForm, NewAndCopiedRowsAndTheExportMark)
{
    TJournalFormForm::ChooseFormHook() = [] { return 10; };
    this->Window->template findChild<QAction*>(QStringLiteral("cmdAddElement"))->trigger();
    TJournalFormForm::ChooseFormHook() = nullptr;
    const int made = this->Window->CurrentRowId();
    EXPECT_NE(made, 100);
    ASSERT_GT(made, 0);
    EXPECT_EQ(this->Window->GridDataSet->GetFieldValue(QStringLiteral("_FILENAME_")).toString(),
              QStringLiteral("0503_F121_%1").arg(made));
    // The copy of row 100 takes its source of finance and gets its own file name.
    this->StandOn(100);
    this->Window->template findChild<QAction*>(QStringLiteral("cmdCopy"))->trigger();
    const int copy = this->Window->CurrentRowId();
    EXPECT_NE(copy, 100);
    EXPECT_NE(copy, made);
    EXPECT_EQ(this->Window->GridDataSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), QStringLiteral("УС"));

    // The export mark needs the row's workbook.
    this->StandOn(100);
    SelectGridColumn(this->Window->ctDBGrid, QStringLiteral("ISOUT_"));
    ASSERT_EQ(this->Window->ctDBGrid->SelectedField()->FieldName(), QStringLiteral("ISOUT_"));
    this->Boxes.Queue(IDOK);
    EXPECT_FALSE(this->Window->ToggleFlagField());
    EXPECT_EQ(this->AskedTexts(), "Выгружать нельзя: Для этой формы нет сформированного файла!");
    this->WriteOldWorkbook();
    EXPECT_TRUE(this->Window->ToggleFlagField());
    EXPECT_TRUE(this->Db->Rows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), {"ID", "ISOUT"}).contains(QStringLiteral("ID=100 ISOUT=1")));
}

TYPED_TEST(JournalFormForm, OpenShowsTheWorkbookInHandTableModeForHandTables)
{
    // A form "F769" is edited as a hand table; the ordinary form is not.
    ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(11)}, {"_CODE_", S("0503_F769")}, {"_DESCR_", S("Сведения 769")}},
                                    {}, {}));
    ASSERT_TRUE(this->Db->WriteJournalRow(103, 11, {{"_FILENAME_", S("0503_F769_103")}}));
    this->Window->cmdRefresh->trigger();
    struct TCase
    {
        int Row;
        const char* File;
        bool HandTable;
    };
    for (const TCase& c : {TCase{100, "0503_F121_100.VTS", false}, TCase{103, "0503_F769_103.VTS", true}}) {
        QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/F169R.vts"), this->Output.filePath(QString::fromLatin1(c.File)));
        this->StandOn(c.Row);
        this->Window->ApplicationEvents1Idle();
        ASSERT_TRUE(this->Window->cmdOpenForm->isEnabled());
        this->Window->template findChild<QAction*>(QStringLiteral("cmdOpenForm"))->trigger();
        auto* editor = qobject_cast<TTableEditorForm*>(this->Window->LastEditor.data());
        ASSERT_NE(editor, nullptr) << c.File;
        EXPECT_EQ(editor->HandTableMode, c.HandTable) << c.File;
        EXPECT_EQ(editor->FileName, this->Output.filePath(QString::fromLatin1(c.File)));
    }
    EXPECT_EQ(this->AskedTexts(), "");
}

}  // namespace

namespace {

TEST(JournalFormRules, SortKeysAndTheBaseFilter)
{
    struct TCase
    {
        const char* Field;
        const char* Key;
    };
    for (const TCase& c : {TCase{"", ""}, TCase{"IDCODE_IDFORM_", "_IDFORM_"}, TCase{"IDDESCR_IDURL_", "_IDURL_"},
                           TCase{"FORMTIME_", "_INPDATE_;FORMTIME_"}, TCase{"INPTIME_", "_INPDATE_;INPTIME_"},
                           TCase{"FORMNUM_", "_FORMNUM_"}, TCase{"formdate_", "_FORMDATE_"}})
        EXPECT_EQ(TJournalFormForm::SortKeyOf(QString::fromLatin1(c.Field)), QString::fromLatin1(c.Key)) << c.Field;
    struct TFilter
    {
        int LegalEntity, Sector;
        const char* Text;
    };
    for (const TFilter& c : {TFilter{-1, -1, ""}, TFilter{3, -1, "(IDURL_=3)"}, TFilter{3, 4, "(IDURL_=3) and (IDUA_=4)"},
                             TFilter{-2, 5, "(IDUA_=5) and (IDURL_=0)"}, TFilter{-2, -2, "(IDURL_=0) and (IDUA_=0)"}})
        EXPECT_EQ(TAccountingListForm::LegalEntityConditions(c.LegalEntity, c.Sector), QString::fromLatin1(c.Text))
            << c.LegalEntity << " " << c.Sector;
}

TYPED_TEST(JournalFormForm, OnlyCancelActsWhileAFormIsComputed)
{
    this->StandOn(100);
    this->Boxes.Queue(IDOK); // the break is told
    QPointer<TJournalFormForm> window = this->Window;
    bool flags = false, closable = true, toggled = true;
    QStringList enabled;
    QTimer::singleShot(0, window, [&, window] {
        window->ApplicationEvents1Idle();
        for (QAction* a : window->ctActionManager->findChildren<QAction*>())
            if (a->isEnabled())
                enabled << a->objectName();
        closable = window->FormCloseQuery();
        toggled = window->ToggleFlagField();
        window->cmdIsBreak->trigger();
        // Both break flags: the calculation's and its bookkeeping totals'.
        TVNOBuild* build = window->RunningBuild();
        flags = build && build->Running && build->Running->Cancelled && build->Running->Totals().Cancelled;
    });
    this->Window->cmdGetReport->trigger();
    ASSERT_TRUE(window);
    EXPECT_TRUE(flags);
    EXPECT_FALSE(closable);
    EXPECT_FALSE(toggled);
    EXPECT_EQ(enabled, QStringList{QStringLiteral("cmdIsBreak")});
    EXPECT_EQ(this->AskedTexts(), "Обработка: Процесс прерван пользователем!");
    // Afterwards the command and closing are back.
    EXPECT_EQ(this->Window->RunningBuild(), nullptr);
    this->Window->ApplicationEvents1Idle();
    EXPECT_TRUE(this->Window->cmdGetReport->isEnabled());
    EXPECT_FALSE(this->Window->cmdIsBreak->isEnabled());
    EXPECT_TRUE(this->Window->FormCloseQuery());
}

TYPED_TEST(JournalFormForm, OrganisationType2RebuildsOnlyTheFormsOf125And169)
{
    ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(12)}, {"_CODE_", S("0503_F125")}, {"_DESCR_", S("Справка 125")}},
                                    {}, {}));
    ASSERT_TRUE(this->Db->WriteJournalRow(105, 12, {{"_FILENAME_", S("0503_F125_105")}}));
    this->Window->cmdRefresh->trigger();
    this->Window->OrgType = 2;
    struct TCase
    {
        int Row;
        bool Workbook, Enabled;
    };
    for (const TCase& c : {TCase{100, false, true}, TCase{100, true, false}, TCase{105, true, true}}) {
        QFile::remove(this->Workbook(100));
        if (c.Workbook)
            this->WriteOldWorkbook();
        QFile(this->Output.filePath(QStringLiteral("0503_F125_105.VTS"))).open(QIODevice::WriteOnly);
        this->StandOn(c.Row);
        this->Window->ApplicationEvents1Idle();
        EXPECT_EQ(this->Window->cmdGetReport->isEnabled(), c.Enabled) << c.Row << " " << c.Workbook;
    }
}

TYPED_TEST(JournalFormForm, AMissingFormAndAWorkbookThatCannotGoAreTold)
{
    // A row whose form has left the forms book opens no editor.
    ASSERT_TRUE(this->Db->WriteJournalRow(106, 999, {{"_FILENAME_", S("0503_F121_106")}}));
    QFile(this->Workbook(106)).open(QIODevice::WriteOnly);
    this->Window->cmdRefresh->trigger();
    this->StandOn(106);
    this->Boxes.Queue(IDOK);
    this->Window->ApplicationEvents1Idle();
    this->Window->cmdOpenForm->trigger();
    EXPECT_EQ(this->Window->LastEditor.data(), nullptr);
    ASSERT_EQ(this->Boxes.Asked().size(), 1u);
    EXPECT_TRUE(this->Boxes.Asked().back().Text.startsWith(QStringLiteral("Ошибка доступа к отчету!"))) << this->AskedTexts();
    // A workbook that cannot be deleted (a folder stands under its name) is named to the user after
    // the row's removal is written.
    ASSERT_TRUE(QDir(this->Output.path()).mkdir(QStringLiteral("0503_F121_100.VTS")));
    this->StandOn(100);
    this->Boxes.Queue(IDYES);
    this->Boxes.Queue(IDYES);
    this->Boxes.Queue(IDOK);
    this->Window->ApplicationEvents1Idle();
    this->Window->cmdDelete->trigger();
    this->Window->ApplicationEvents1Idle();
    this->Window->cmdWrite->trigger();
    ASSERT_EQ(this->Boxes.Asked().size(), 4u) << this->AskedTexts();
    EXPECT_EQ(this->Boxes.Asked().back().Text,
              QStringLiteral("Не удалось удалить файл сформированной формы:\r") + this->Workbook(100));
    EXPECT_FALSE(this->Db->Rows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), {"ID"}).contains(QStringLiteral("ID=100")));
}

}  // namespace

namespace {

TYPED_TEST(JournalFormForm, TheExportMarkGoesByTheFormCodeNotByTheFileName)
{
    // A file name that merely holds "125" (a row id) does not stand for a workbook.
    ASSERT_TRUE(this->Db->WriteJournalRow(1250, 10, {{"_FILENAME_", S("0503_F121_1250")}}));
    this->Window->cmdRefresh->trigger();
    this->StandOn(1250);
    SelectGridColumn(this->Window->ctDBGrid, QStringLiteral("ISOUT_"));
    this->Boxes.Queue(IDOK);
    EXPECT_FALSE(this->Window->ToggleFlagField());
    EXPECT_EQ(this->AskedTexts(), "Выгружать нельзя: Для этой формы нет сформированного файла!");
}

}  // namespace
