// The journal of reporting forms end to end on both storages: opened by the runner with the user's
// legal entity, filtered and sorted; marks set, written and found again after reopening; a workbook
// opened in the editor; a row deleted with its workbook and another restored; the rows handed to the
// external report, the export and the control ratios through recording routes; the write right.

#include "tJournalOfFormsFixture.h"

#include "core/util/uImages.h"

#include <QScopeGuard>
#include <QTest>

#include "core/util/uWindowNames.h"
#include "shell/mdi/uSetFilterForm.h"

using namespace tJournalOfForms;

namespace {

template <class TDbf>
class JournalOfFormsE2E : public JournalOfForms<TDbf>
{
};
TYPED_TEST_SUITE(JournalOfFormsE2E, TStorages);

TYPED_TEST(JournalOfFormsE2E, OpensFiltersAndSorts)
{
    const TIds& D = this->D;
    this->Host().DefaultLegalEntityId = D.L1;
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("JURFORM"));
    // The user's legal entity: its rows in date order, the last one current, its name in the caption.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Журнал внешней отчетности [Юр.лицо: Организация ФА-]"));
    EXPECT_EQ(this->Shown(w), (QList<int>{this->R5, this->R1, this->R2}));
    EXPECT_EQ(w->CurrentRowId(), this->R2);
    // A second call brings the window to the front.
    EXPECT_EQ(this->OpenJournal(), w);

    // Rows without a legal entity; the chooser lists "all" first and "none" last.
    this->Chosen = {QStringLiteral("-2")};
    this->Run(w, "cmdGetURL");
    ASSERT_GE(this->ChooserLines.size(), 4);
    EXPECT_EQ(this->ChooserLines.first(), QStringLiteral("ВСЕ ЮРИДИЧЕСКИЕ ЛИЦА=-1"));
    EXPECT_EQ(this->ChooserLines.last(), QStringLiteral("ЮР.ЛИЦА НЕ ОПРЕДЕЛЕНЫ=-2"));
    EXPECT_TRUE(this->ChooserLines.contains(QStringLiteral("Организация ФБ-=%1").arg(D.L2)));
    EXPECT_EQ(this->Shown(w), QList<int>{this->R6});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Журнал внешней отчетности"));
    // A cancelled choice shows every legal entity; a sector narrows them.
    this->Run(w, "cmdGetURL");
    EXPECT_EQ(this->Shown(w).size(), 6);
    this->Chosen = {QString::number(D.S1)};
    this->Run(w, "cmdGetUA");
    EXPECT_EQ(this->ChooserLines.first(), QStringLiteral("ВСЕ СЕКТОРЫ=-1"));
    EXPECT_EQ(this->ChooserLines.last(), QStringLiteral("СЕКТОР НЕ ОПРЕДЕЛЕН=-2"));
    EXPECT_EQ(this->Shown(w), (QList<int>{this->R5, this->R1, this->R3}));

    // The quick filter on a text value with a quote, joined with the sector's condition.
    this->StandOn(w, this->R3);
    this->SelectColumn(w, QStringLiteral("FORMNUM_"));
    this->Run(w, "cmdFilterQuick");
    EXPECT_EQ(w->GridDataSet->Filter, QStringLiteral("(FORMNUM_='7''А') and (IDUA_=%1)").arg(D.S1));
    EXPECT_EQ(this->Shown(w), QList<int>{this->R3});
    // On the form's column it filters by the form; "Отменить фильтр" leaves the base filter.
    this->Run(w, "cmdClearFilter");
    this->StandOn(w, this->R1);
    this->SelectColumn(w, QStringLiteral("IDFORM_"));
    this->Run(w, "cmdFilterQuick");
    EXPECT_EQ(this->Shown(w), (QList<int>{this->R5, this->R1}));
    this->Run(w, "cmdClearFilter");
    EXPECT_EQ(this->Shown(w), (QList<int>{this->R5, this->R1, this->R3}));

    // Sorting by the number's title, then by the time's (after the input date); the title in brackets.
    this->Chosen = {QStringLiteral("-1")};
    this->Run(w, "cmdGetUA");
    const int number = this->SelectColumn(w, QStringLiteral("FORMNUM_"));
    const QString title = w->ctDBGrid->ColumnTitle(number);
    this->Run(w, "cmdSorting");
    EXPECT_EQ(w->GridDataSet->ctClientDataSet1->IndexFieldNames(), QStringLiteral("FORMNUM_"));
    EXPECT_EQ(this->Shown(w), (QList<int>{this->R2, this->R4, this->R1, this->R6, this->R5, this->R3}));
    EXPECT_EQ(w->ctDBGrid->ColumnTitle(number), QLatin1Char('[') + title + QLatin1Char(']'));
    const int time = this->SelectColumn(w, QStringLiteral("FORMTIME_"));
    emit w->ctDBGrid->TitleClicked(time);
    EXPECT_EQ(w->GridDataSet->ctClientDataSet1->IndexFieldNames(), QStringLiteral("INPDATE_;FORMTIME_"));
    EXPECT_EQ(w->ctDBGrid->ColumnTitle(number), title);
    EXPECT_EQ(this->Asked(), "");
}

TYPED_TEST(JournalOfFormsE2E, MarksAreWrittenAndFoundAfterReopening)
{
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(this->Shown(w).size(), 6);
    // F125 is exported from its data rows: marked without a workbook, and written at once.
    this->StandOn(w, this->R2);
    this->SelectColumn(w, QStringLiteral("ISOUT_"));
    EXPECT_TRUE(w->ToggleFlagField());
    EXPECT_FALSE(w->GridDataSet->HasChanges());
    // A deleted row and a row without a workbook are refused; the value stays.
    this->StandOn(w, this->R5);
    this->SelectColumn(w, QStringLiteral("ISCHECK_"));
    this->Boxes.Queue(IDOK);
    EXPECT_FALSE(w->ToggleFlagField());
    this->StandOn(w, this->R6);
    this->SelectColumn(w, QStringLiteral("ISOUT_"));
    this->Boxes.Queue(IDOK);
    EXPECT_FALSE(w->ToggleFlagField());
    EXPECT_EQ(this->Asked(), "Выгружать нельзя: Форма помечена на удаление!\n"
                             "Выгружать нельзя: Для этой формы нет сформированного файла!");
    // R1's mark is written at once; beside another pending change (a removal) R3's waits for "Записать".
    this->MarkTwoForCheck(w, this->R1, this->R3);
    EXPECT_TRUE(this->StoredMarks().contains(this->Mark(this->R3, 0, 0, 0)));
    this->Run(w, "cmdWrite");
    EXPECT_FALSE(w->GridDataSet->HasChanges());
    // Turning a mark off needs no workbook.
    this->StandOn(w, this->R2);
    this->SelectColumn(w, QStringLiteral("ISOUT_"));
    QFile::remove(this->WorkbookOf(QStringLiteral("0503_F125_r2")));
    EXPECT_TRUE(w->ToggleFlagField());
    EXPECT_TRUE(w->ToggleFlagField());

    this->CloseJournal(w);
    w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    this->StandOn(w, this->R3);
    EXPECT_EQ(w->GridDataSet->GetFieldValue(QStringLiteral("_ISCHECK_")).toString(), QStringLiteral("1"));
    this->StandOn(w, this->R2);
    EXPECT_EQ(w->GridDataSet->GetFieldValue(QStringLiteral("_ISOUT_")).toString(), QStringLiteral("1"));
    this->CloseJournal(w);
    EXPECT_EQ(this->StoredMarks(), (QStringList{this->Mark(this->R1, 0, 1, 0), this->Mark(this->R2, 1, 0, 0),
                                                this->Mark(this->R3, 0, 1, 0), this->Mark(this->R4, 0, 0, 0),
                                                this->Mark(this->R5, 0, 0, 1)}));
    EXPECT_EQ(this->Boxes.Asked().size(), 3u) << this->Asked();

    // The journal of one legal entity with its marks and a deleted row, as a picture when
    // DN_SCREENSHOT_DIR names a folder.
    if (const QString pictures = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        this->Host().DefaultLegalEntityId = this->D.L1;
        CreateIconNameList();
        FillImageListFromGraphics(this->Host().AppIcons);
        const auto icons = qScopeGuard([this] {
            this->Host().AppIcons.Clear();
            FreeIconNameList();
        });
        w = this->OpenJournal();
        ASSERT_NE(w, nullptr);
        for (const char* field : {"FORMNUM_", "ISOUT_", "ISCHECK_"})
            this->SelectColumn(w, QString::fromLatin1(field));
        this->StandOn(w, this->R1);
        this->Main->show();
        w->parentWidget()->resize(900, 330);
        QApplication::processEvents();
        const QString kind = TypeParam::value ? QStringLiteral("dbf") : QStringLiteral("fb");
        EXPECT_TRUE(this->Main->grab().save(pictures + QStringLiteral("/journal101-") + kind + QStringLiteral(".png")));
    }
}

TYPED_TEST(JournalOfFormsE2E, OpensAWorkbookInTheEditor)
{
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    this->StandOn(w, this->R4);
    this->Run(w, "cmdOpenForm");
    auto* editor = qobject_cast<TTableEditorForm*>(w->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Сведения о задолженности 769"));
    EXPECT_TRUE(editor->objectName().startsWith(QLatin1Char('B')));
    EXPECT_TRUE(editor->HandTableMode);
    EXPECT_EQ(editor->FileName, this->WorkbookOf(QStringLiteral("0503_F769_r4")));
    TF1Book61& book = editor->Book();
    EXPECT_EQ(book.EntryRC(1, 1), QStringLiteral("Показатель"));
    EXPECT_EQ(book.EntryRC(2, 1), QStringLiteral("0503_F769_r4"));
    // A file name that leaves the forms-out folder is never opened; the user is told why.
    this->StandOn(w, this->R6);
    w->ApplicationEvents1Idle();
    EXPECT_FALSE(w->cmdOpenForm->isEnabled());
    this->Boxes.Queue(IDOK);
    w->cmdOpenFormExecute();
    EXPECT_EQ(w->LastEditor.data(), editor);
    ASSERT_EQ(this->Boxes.Asked().size(), 1u);
    EXPECT_TRUE(this->Boxes.Asked().front().Text.startsWith(QStringLiteral("Недопустимое имя файла"))) << this->Asked();
}

TYPED_TEST(JournalOfFormsE2E, DeletesARowWithItsWorkbookOnceWrittenAndRestoresAnother)
{
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    const QString r1 = this->WorkbookOf(QStringLiteral("0503_F121_r1"));
    this->StandOn(w, this->R1);
    this->Boxes.Queue(IDYES); // the row
    this->Boxes.Queue(IDYES); // its workbook
    this->Run(w, "cmdDelete");
    EXPECT_EQ(this->Asked(), "Режим удаления: Удалить информацию?\nУдаление: Удалить файл сформированной формы?");
    // Until the removal is written the workbook stays.
    EXPECT_TRUE(QFile::exists(r1));
    EXPECT_EQ(w->FilesToDelete(), QStringList{r1});
    // The deleted row is restored.
    this->StandOn(w, this->R5);
    this->Boxes.Queue(IDYES);
    this->Run(w, "cmdDelete");
    EXPECT_EQ(this->Boxes.Asked().back().Text, QStringLiteral("Восстановить информацию?"));
    EXPECT_EQ(this->Boxes.Asked().back().Caption, QStringLiteral("Режим восстановления"));
    this->Run(w, "cmdWrite");
    EXPECT_FALSE(QFile::exists(r1));
    EXPECT_TRUE(w->FilesToDelete().isEmpty());
    // Deleting with "Нет" to the file keeps it; closing without writing keeps the row as well.
    const QString r3 = this->WorkbookOf(QStringLiteral("0503_F169R_r3"));
    this->StandOn(w, this->R3);
    this->Boxes.Queue(IDYES);
    this->Boxes.Queue(IDNO);
    this->Run(w, "cmdDelete");
    EXPECT_TRUE(w->FilesToDelete().isEmpty());
    this->StandOn(w, this->R4);
    this->Boxes.Queue(IDYES);
    this->Boxes.Queue(IDYES);
    this->Run(w, "cmdDelete");
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_FALSE(w->GridDataSet->HasChanges());
    this->CloseJournal(w);
    EXPECT_TRUE(QFile::exists(r3));
    EXPECT_TRUE(QFile::exists(this->WorkbookOf(QStringLiteral("0503_F769_r4"))));
    EXPECT_EQ(this->StoredMarks(), (QStringList{this->Mark(this->R2, 0, 0, 0), this->Mark(this->R3, 0, 0, 0),
                                                this->Mark(this->R4, 0, 0, 0), this->Mark(this->R5, 0, 0, 0),
                                                this->Mark(this->R6, 0, 0, 0)}));
}

TYPED_TEST(JournalOfFormsE2E, HandsTheRowsOverThroughTheRoutes)
{
    struct TCall
    {
        int Mode, Row, Form;
        QString Code, Name;
        int LegalEntity;
    };
    QList<TCall> calls;
    TVNOReport::Route() = [&calls](TVNOReport& report, int mode) {
        auto* journal = qobject_cast<TJournalForm*>(report.parent());
        calls << TCall{mode, report.JournalRowId, report.FormId, report.ReportName, report.FormName,
                       journal ? journal->LegalEntityFilter : 0};
        return false;
    };
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    this->Chosen = {QString::number(this->D.L2)};
    this->Run(w, "cmdGetURL");
    this->StandOn(w, this->R3);
    this->Run(w, "cmdEdit");
    this->Run(w, "cmdCopy");
    TJournalFormForm::ChooseFormHook() = [this] { return this->D.F125; };
    this->Run(w, "cmdAddElement");
    ASSERT_EQ(calls.size(), 3);
    const QString f169 = QStringLiteral("Сведения о задолженности");
    EXPECT_EQ((std::tuple(calls[0].Mode, calls[0].Row, calls[0].Form, calls[0].Code, calls[0].Name, calls[0].LegalEntity)),
              (std::tuple(1, this->R3, this->D.F169R, QStringLiteral("0503_F169R"), f169, this->D.L2)));
    EXPECT_EQ((std::tuple(calls[1].Mode, calls[1].Row, calls[1].Form, calls[1].Code)),
              (std::tuple(5, this->R3, this->D.F169R, QStringLiteral("0503_F169R"))));
    EXPECT_EQ((std::tuple(calls[2].Mode, calls[2].Row, calls[2].Form, calls[2].Code, calls[2].LegalEntity)),
              (std::tuple(4, 0, this->D.F125, QStringLiteral("0503_F125"), this->D.L2)));

    // Without the export the user is told; with it the export gets the window, and the journal's
    // order and filter come back after it.
    this->Boxes.Queue(IDOK);
    this->Run(w, "cmdOutFile");
    ASSERT_EQ(this->Boxes.Asked().size(), 1u);
    EXPECT_TRUE(this->Boxes.Asked().front().Text.contains(QStringLiteral("недоступен"))) << this->Asked();
    emit w->ctDBGrid->TitleClicked(this->SelectColumn(w, QStringLiteral("FORMNUM_")));
    const QString filter = w->GridDataSet->Filter;
    bool handed = false;
    TJournalFormForm::UploadRoute() = [&handed, w](TJournalFormForm& source) {
        handed = &source == w && source.FormsBook && source.Journal && source.GridDataSet == source.Journal->MainDataSet;
        source.GridDataSet->SetIndexFields(QStringLiteral("_ID_"));
        source.GridDataSet->SetFilter(QStringLiteral("(ISOUT_='1')"));
    };
    this->Run(w, "cmdOutFile");
    EXPECT_TRUE(handed);
    EXPECT_EQ(w->GridDataSet->ctClientDataSet1->IndexFieldNames(), QStringLiteral("FORMNUM_"));
    EXPECT_EQ(w->GridDataSet->Filter, filter);
    EXPECT_EQ(this->Shown(w), (QList<int>{this->R4, this->R3}));
}

TYPED_TEST(JournalOfFormsE2E, ControlRatiosOfTwoMarkedFormsInBudgetMode)
{
    // A commercial configuration has no "Контроль показателей".
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->cmdCheckVNO->isVisible());
    EXPECT_TRUE(w->ctBitBtnCheckVNO->isHidden());
    this->CloseJournal(w);

    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->cmdCheckVNO->isVisible());
    EXPECT_FALSE(w->ctBitBtnCheckVNO->isHidden());
    // Without the check the user is told.
    this->Boxes.Queue(IDOK);
    this->Run(w, "cmdCheckVNO");
    ASSERT_EQ(this->Boxes.Asked().size(), 1u);
    // The check runs in journal mode over the stored marks, the pending one written first.
    QStringList marked;
    int runs = 0;
    VNOJournalCheckRoute() = [&] {
        ++runs;
        for (const QString& row : this->StoredMarks())
            if (row.section(QLatin1Char('|'), 2, 2) == QLatin1String("1"))
                marked << row.section(QLatin1Char('|'), 0, 0);
    };
    this->MarkTwoForCheck(w, this->R1, this->R4);
    this->Run(w, "cmdCheckVNO");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(marked, (QStringList{QString::number(this->R1), QString::number(this->R4)}));
    EXPECT_FALSE(w->GridDataSet->HasChanges());
}

TYPED_TEST(JournalOfFormsE2E, ChangesNeedTheWriteRightAndOpeningTheReadRight)
{
    this->Host().ReadRightHook = [](const QString& key) { return key != kJournal; };
    EXPECT_EQ(this->OpenJournal(), nullptr);
    this->Host().ReadRightHook = nullptr;
    this->Host().WriteRightHook = [](const QString& key) { return key != kJournal; };
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    this->StandOn(w, this->R1);
    w->ApplicationEvents1Idle();
    for (QAction* a : {w->cmdAddElement, w->cmdCopy, w->cmdDelete, w->cmdGetReport, w->cmdWrite})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    EXPECT_TRUE(w->cmdOpenForm->isEnabled());
    this->SelectColumn(w, QStringLiteral("ISCHECK_"));
    EXPECT_FALSE(w->ToggleFlagField());
    w->cmdDeleteExecute();
    EXPECT_FALSE(w->GridDataSet->HasChanges());
    EXPECT_EQ(this->Asked(), "");
}

}  // namespace

namespace {

TYPED_TEST(JournalOfFormsE2E, CommandsKeysAndTheStatesAroundThem)
{
    // The journal asked for a row stands on it.
    auto* journal = new TJournalForm(nullptr, true, false);
    ASSERT_TRUE(journal->ShowForm(this->R3));
    TJournalFormForm* w = this->Main->template findChild<TJournalFormForm*>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CurrentRowId(), this->R3);
    struct TKey
    {
        const char* Command;
        QKeySequence Key;
    };
    for (const TKey& k : {TKey{"cmdAddElement", QKeySequence(Qt::Key_Insert)}, TKey{"cmdEdit", QKeySequence(Qt::Key_F4)},
                          TKey{"cmdCopy", QKeySequence(Qt::Key_F9)}, TKey{"cmdDelete", QKeySequence(Qt::Key_Delete)},
                          TKey{"cmdRefresh", QKeySequence(Qt::Key_F12)}, TKey{"cmdGetReport", QKeySequence(Qt::Key_F11)},
                          TKey{"cmdOpenForm", QKeySequence(Qt::Key_F6)}, TKey{"cmdOutFile", QKeySequence(Qt::Key_F8)},
                          TKey{"cmdPrint", QKeySequence(Qt::Key_F5)}, TKey{"cmdFind", QKeySequence(Qt::CTRL | Qt::Key_F7)},
                          TKey{"cmdFindNext", QKeySequence(Qt::Key_F7)},
                          TKey{"cmdFindCustom", QKeySequence(Qt::SHIFT | Qt::Key_F7)},
                          TKey{"cmdWrite", QKeySequence(Qt::Key_F2)}, TKey{"cmdIsBreak", QKeySequence(Qt::CTRL | Qt::Key_C)},
                          TKey{"cmdCheckVNO", QKeySequence()}, TKey{"cmdGetURL", QKeySequence()}})
        EXPECT_EQ(this->Action(w, k.Command)->shortcut(), k.Key) << k.Command;
    // The popup menu holds the commands of "Действия".
    EXPECT_TRUE(w->ctPopupMenu->actions().contains(w->cmdDelete));

    // Space on a mark column flips it.
    this->StandOn(w, this->R1);
    this->SelectColumn(w, QStringLiteral("ISCHECK_"));
    QTest::keyClick(w->ctDBGrid, Qt::Key_Space);
    EXPECT_EQ(w->GridDataSet->GetFieldValue(QStringLiteral("_ISCHECK_")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(this->StoredMarks().contains(this->Mark(this->R1, 0, 1, 0)));

    // New, copy and edit wait for the unsaved changes.
    this->StandOn(w, this->R6);
    this->Boxes.Queue(IDYES);
    this->Run(w, "cmdDelete");
    w->ApplicationEvents1Idle();
    EXPECT_FALSE(w->cmdAddElement->isEnabled() || w->cmdCopy->isEnabled() || w->cmdEdit->isEnabled());
    EXPECT_TRUE(w->cmdWrite->isEnabled());
    this->Run(w, "cmdWrite");

    // While the find dialog is open no command acts.
    this->Run(w, "cmdFind");
    EXPECT_TRUE(w->IsFindShown);
    w->ApplicationEvents1Idle();
    EXPECT_FALSE(w->cmdDelete->isEnabled() || w->cmdWrite->isEnabled() || w->cmdGetURL->isEnabled());
    w->cmdDelete->setEnabled(true);
    w->cmdDelete->trigger();
    EXPECT_FALSE(w->GridDataSet->HasChanges());
    w->ctFindDialogClose();
    w->ctFindDialog->hide();

    // "Установить фильтр" opens the filter window over the legal entity's condition.
    this->Chosen = {QString::number(this->D.L2)};
    this->Run(w, "cmdGetURL");
    this->Run(w, "cmdFilter");
    EXPECT_EQ(w->BaseFilter, QStringLiteral("(IDURL_=%1)").arg(this->D.L2));
    EXPECT_EQ(this->Main->template findChildren<TSetFilterForm*>().size(), 1);
    // Closed without applying, the journal keeps its filter.
    w->ApplyFilter();
    EXPECT_EQ(this->Shown(w), (QList<int>{this->R3, this->R4}));

    // An empty journal: "Изменить" does nothing; the other commands say why.
    w->Journal->LegalEntityFilter = 999999;
    w->cmdClearFilterExecute();
    EXPECT_TRUE(this->Shown(w).isEmpty());
    TVNOReport::Route() = [](TVNOReport&, int) {
        ADD_FAILURE() << "no row to open";
        return false;
    };
    w->EditCurrentRow();
    this->Boxes.Queue(IDOK);
    w->cmdDeleteExecute();
    EXPECT_EQ(this->Boxes.Asked().back().Text, QStringLiteral("В журнале нет ни одной формы."));
    EXPECT_EQ(this->Boxes.Asked().size(), 2u) << this->Asked();
}

TYPED_TEST(JournalOfFormsE2E, ARowOpenInItsWindowComesToTheFront)
{
    int opened = 0;
    QMdiArea* area = this->Main->template findChild<QMdiArea*>();
    TVNOReport::Route() = [&opened, area](TVNOReport& report, int) {
        ++opened;
        auto* window = new QWidget;
        window->setObjectName(report.WindowName);
        area->addSubWindow(window)->show();
        report.WindowHandle = window;
        return true;
    };
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    this->StandOn(w, this->R3);
    this->Run(w, "cmdEdit");
    this->Run(w, "cmdEdit");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(IsMDIChildOpen(QStringLiteral("JURFORM_VNOREPORT_%1_").arg(this->R3)));
    // Another row opens its own.
    this->StandOn(w, this->R4);
    this->Run(w, "cmdEdit");
    EXPECT_EQ(opened, 2);
}

}  // namespace

namespace {

TYPED_TEST(JournalOfFormsE2E, AFailedWriteKeepsTheChangesAndTheWorkbook)
{
    TJournalFormForm* w = this->OpenJournal();
    ASSERT_NE(w, nullptr);
    // Another user removes R1 meanwhile.
    {
        TDnDataSet other(nullptr, kJournal);
        ASSERT_TRUE(other.IsReady && other.Open());
        ASSERT_TRUE(other.LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(this->R1))));
        other.ctClientDataSet1->Delete();
        ASSERT_TRUE(other.ApplyUpdates());
    }
    this->StandOn(w, this->R3);
    this->Boxes.Queue(IDYES);
    this->Boxes.Queue(IDYES);
    this->Run(w, "cmdDelete");
    this->StandOn(w, this->R1);
    this->SelectColumn(w, QStringLiteral("ISCHECK_"));
    // The mark waits beside the removal; "Записать" is refused for the row that is gone.
    EXPECT_TRUE(w->ToggleFlagField());
    this->Boxes.Queue(IDOK);
    this->Run(w, "cmdWrite");
    ASSERT_EQ(this->Boxes.Asked().size(), 3u) << this->Asked();
    EXPECT_TRUE(this->Boxes.Asked().back().Text.contains(QStringLiteral("Не удалось записать информацию!"))) << this->Asked();
    // Nothing is lost: the changes wait for another try, R3 and its workbook are still there.
    const QString r3 = this->WorkbookOf(QStringLiteral("0503_F169R_r3"));
    EXPECT_TRUE(w->GridDataSet->HasChanges());
    EXPECT_EQ(w->FilesToDelete(), QStringList{r3});
    EXPECT_TRUE(QFile::exists(r3));
    EXPECT_TRUE(this->StoredMarks().contains(this->Mark(this->R3, 0, 0, 0)));
}

}  // namespace
