// The window of a reporting form offscreen, opened from the journal and driven by object names, on
// both storages: the row written with the time of input and its file name (and not again without
// edits), bad input kept in the window, the missing source of finance, the part choice of the
// hand-filled forms, and "Сформировать" into the spreadsheet editor.

#include "tExtReportsFixture.h"

#include "shell/dialogs/uDnButton.h"
#include "windows/extreports/uR2130RepForm.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

using namespace tVNO;

namespace {

TYPED_TEST_SUITE(R2130RepForm, TVNOStorages);

TYPED_TEST(R2130RepForm, WritesTheRowOnceWithItsFileNameAndTimeOfInput)
{
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->SaveFormName, QStringLiteral("VNO_"));
    EXPECT_EQ(form->OwnerJournal.data(), this->Journal);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(this->Action(form, "cmdCustomElementWrite")->isEnabled());
    EXPECT_TRUE(this->Action(form, "cmdCustomGetReport")->isEnabled());
    // An opened row keeps its form.
    EXPECT_FALSE(form->ctRefChoiceFrameForm->ctDBEdit->isEnabled());

    auto* comment = form->template findChild<QLineEdit*>(QStringLiteral("ctDBEditComment"));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->maxLength(), 64);
    comment->setFocus();
    this->Type(comment, QStringLiteral("Уточненный"));
    form->ApplicationEvents1Idle();
    // "Записать" and "Отчет" exclude each other.
    EXPECT_TRUE(this->Action(form, "cmdCustomElementWrite")->isEnabled());
    EXPECT_FALSE(this->Action(form, "cmdCustomGetReport")->isEnabled());
    EXPECT_FALSE(this->Action(form, "cmdGetReport")->isEnabled());
    this->Action(form, "cmdWrit")->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    EXPECT_EQ(this->Stored(100, "COMMENT"), QStringLiteral("COMMENT=Уточненный"));
    EXPECT_EQ(this->Stored(100, "FILENAME"), QStringLiteral("FILENAME=0503_F121_100"));
    EXPECT_TRUE(this->Stored(100, "INPDATE").contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))))
        << this->Stored(100, "INPDATE").toStdString();
    EXPECT_NE(this->Stored(100, "INPTIME"), QStringLiteral("INPTIME="));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(this->Action(form, "cmdCustomElementWrite")->isEnabled());

    // A second write without edits changes nothing.
    {
        TDnDataSet rows(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
        ASSERT_TRUE(rows.Open());
        ASSERT_TRUE(rows.LocateRecord(QStringLiteral("_ID_"), cds::Value(100)));
        rows.Edit();
        rows.SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(QStringLiteral("01:02:03")));
        rows.Post();
        ASSERT_TRUE(rows.ApplyUpdates());
    }
    EXPECT_TRUE(form->cmdCustomElementWriteExecute());
    EXPECT_EQ(this->Stored(100, "INPTIME"), QStringLiteral("INPTIME=01:02:03"));
}

TYPED_TEST(R2130RepForm, BadInputIsToldAndKeptInTheWindow)
{
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    // The separator key of a date is swallowed: the edit puts its own.
    form->ctDBEditBDate->setFocus();
    form->ctDBEditBDate->selectAll();
    QTest::keyClicks(form->ctDBEditBDate, QStringLiteral("15.02.2024"));
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("15.02.2024"));
    // A comma typed in a number edit is the decimal point.
    form->ctDBEditDelta->setFocus();
    form->ctDBEditDelta->clear();
    QTest::keyClicks(form->ctDBEditDelta, QStringLiteral("12,5"));
    EXPECT_EQ(form->ctDBEditDelta->text(), QStringLiteral("12.5"));
    // Letters in a number: told, nothing written, the typing stays.
    QTest::keyClicks(form->ctDBEditDelta, QStringLiteral("x"));
    this->Boxes.Queue(IDOK);
    EXPECT_FALSE(form->cmdCustomElementWriteExecute());
    EXPECT_EQ(this->AskedTexts(), "Контроль данных: Неверное число: 12.5x");
    EXPECT_EQ(form->ctDBEditDelta->text(), QStringLiteral("12.5x"));
    EXPECT_EQ(this->Stored(100, "BDATE"), QStringLiteral("BDATE=2024-01-01"));
    // Corrected, the row is written with both.
    form->ctDBEditDelta->setText(QStringLiteral("12.5"));
    EXPECT_TRUE(form->cmdCustomElementWriteExecute());
    EXPECT_EQ(this->Stored(100, "BDATE"), QStringLiteral("BDATE=2024-02-15"));
    EXPECT_EQ(this->Stored(100, "DELTA"), QStringLiteral("DELTA=12.5"));
}

TYPED_TEST(R2130RepForm, MissingSourceOfFinanceStopsTheRun)
{
    this->SetBudget(true);
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->ctPanelIFin->isVisibleTo(form));
    EXPECT_EQ(form->ctDBComboBoxIFin->currentText(), QStringLiteral("УС"));
    EXPECT_EQ(form->ctDBComboBoxIFin->itemText(0), QString());
    form->ctDBComboBoxIFin->setCurrentIndex(0);
    this->Boxes.Queue(IDOK);
    EXPECT_FALSE(form->cmdGetReportExecute());
    EXPECT_EQ(this->AskedTexts(), "Контроль: Не выбран источник финансирования!");
    EXPECT_EQ(this->Stored(100, "IFIN"), QStringLiteral("IFIN=УС"));
    EXPECT_FALSE(QFile::exists(this->Workbook(100)));
}

TYPED_TEST(R2130RepForm, ComputesTheFormAndViewsItsWorkbook)
{
    this->SetBudget(true);
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(this->Action(form, "cmdOpen")->isEnabled());
    this->Action(form, "cmdGetReport")->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    ASSERT_TRUE(QFile::exists(this->Workbook(100)));
    auto* editor = qobject_cast<TTableEditorForm*>(form->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    TF1Book61& book = editor->Book();
    book.SetSheet(1);
    EXPECT_EQ(book.EntryRC(3, 2), QStringLiteral("400"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(this->Action(form, "cmdOpen")->isEnabled());
    // A second run asks before it replaces the workbook.
    this->Boxes.Queue(IDNO);
    EXPECT_FALSE(form->cmdGetReportExecute());
    EXPECT_EQ(this->AskedTexts(), "Контроль: Отчет уже сформирован. Данные отчета буду потеряны. Продожить?");
    // "Просмотр" opens the saved workbook.
    form->LastEditor.clear();
    this->Action(form, "cmdOpen")->trigger();
    ASSERT_NE(qobject_cast<TTableEditorForm*>(form->LastEditor.data()), nullptr);
    EXPECT_EQ(qobject_cast<TTableEditorForm*>(form->LastEditor.data())->FileName, this->Workbook(100));
}

// The idle step also ticks inside the run's own event processing: the window's own commands and
// their buttons stay held as the base's are, Ctrl+C still breaks the run, and all come back after it.
TYPED_TEST(R2130RepForm, AnIdleTickDuringARunLeavesItsBreakAndItsHeldCommands)
{
    this->SetBudget(true);
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    this->Action(form, "cmdGetReport")->trigger();
    ASSERT_TRUE(QFile::exists(this->Workbook(100)));
    auto states = [&] {
        form->ApplicationEvents1Idle();
        QStringList s;
        for (const char* name : {"cmdGetReport", "cmdClose", "cmdOpen"})
            s << QString::fromLatin1(name) + QLatin1Char('=') + QString::number(this->Action(form, name)->isEnabled());
        for (const char* name : {"ctBitBtnGetReport", "ctBitBtnOpen", "ctBitBtnClose"})
            s << QString::fromLatin1(name) + QLatin1Char('=') +
                     QString::number(form->template findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled());
        s << QStringLiteral("may close=%1").arg(form->CanClose);
        return s.join(QLatin1Char(' '));
    };
    EXPECT_EQ(states(), QStringLiteral("cmdGetReport=1 cmdClose=1 cmdOpen=1 ctBitBtnGetReport=1 ctBitBtnOpen=1 "
                                       "ctBitBtnClose=1 may close=1"));
    QString during;
    bool breakable = false;
    QTimer::singleShot(0, form, [&] {
        during = states();
        breakable = this->Action(form, "cmdIsBreak")->isEnabled();
        this->Action(form, "cmdIsBreak")->trigger();
    });
    this->Boxes.Queue(IDYES);
    this->Boxes.Queue(IDOK);
    EXPECT_FALSE(form->cmdGetReportExecute());
    EXPECT_EQ(during, QStringLiteral("cmdGetReport=0 cmdClose=0 cmdOpen=0 ctBitBtnGetReport=0 ctBitBtnOpen=0 "
                                     "ctBitBtnClose=0 may close=0"));
    EXPECT_TRUE(breakable);
    EXPECT_EQ(this->AskedTexts(), "Контроль: Отчет уже сформирован. Данные отчета буду потеряны. Продожить?\n"
                                  "Обработка: Процесс прерван пользователем!");
    EXPECT_EQ(states(), QStringLiteral("cmdGetReport=1 cmdClose=1 cmdOpen=1 ctBitBtnGetReport=1 ctBitBtnOpen=1 "
                                       "ctBitBtnClose=1 may close=1"));
}

TYPED_TEST(R2130RepForm, HandFilledFormsChooseTheirPart)
{
    struct TCase
    {
        int FormId;
        const char* Code;
        const char* Hand;
        const char* Parts; // the part captions, "" when the choice is hidden
        bool Data;         // "Данные" shown
    };
    const TCase cases[] = {{21, "0503_F125", "1", "Доходы|Расходы|КИФ", true},
                           {22, "0503_F169", "1", "Дебиторская зад.|Кредиторская зад.", true},
                           {23, "0503_F725", "1", "", true},
                           {24, "0503_F169", "0", "", false}};
    int row = 200;
    for (const TCase& c : cases) {
        ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(c.FormId)}, {"_CODE_", S(c.Code)}, {"_ISHAND_", S(c.Hand)},
                                         {"_DESCR_", S(c.Code)}},
                                        {}, {}));
        ASSERT_TRUE(this->Db->WriteJournalRow(++row, c.FormId, {{"_FORMPART_", cds::Value(2)}}));
        TR2130RepForm* form = this->OpenRow(row);
        ASSERT_NE(form, nullptr) << c.Code;
        QStringList parts;
        for (QRadioButton* b : form->ctDBRadioGroupFormPart->template findChildren<QRadioButton*>())
            parts << b->text() + (b->isChecked() ? QStringLiteral("*") : QString());
        EXPECT_EQ(form->ctDBRadioGroupFormPart->isHidden(), QString::fromUtf8(c.Parts).isEmpty()) << c.Code;
        if (!form->ctDBRadioGroupFormPart->isHidden())
            EXPECT_EQ(parts.join(QLatin1Char('|')).remove(QLatin1Char('*')), QString::fromUtf8(c.Parts)) << c.Code;
        EXPECT_EQ(!form->ctBitBtnShowDataForm->isHidden(), c.Data) << c.Code;
        // The stored part is the chosen one.
        if (!form->ctDBRadioGroupFormPart->isHidden())
            EXPECT_TRUE(parts.value(1).endsWith(QLatin1Char('*'))) << parts.join(QLatin1Char('|')).toStdString();
        delete form;
    }
}

TYPED_TEST(R2130RepForm, BudgetAttributesAreStoredWithTheRow)
{
    this->SetBudget(true);
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    // Each list offers its own enumeration after the empty line; a choice is written as the element's id.
    auto choose = [&form](const char* frame, const char* text) {
        auto* f = form->template findChild<TEnumChoiceFrame*>(QString::fromLatin1(frame));
        const int i = f ? f->ctDBComboBox->findText(QString::fromUtf8(text)) : -1;
        if (i < 0)
            return false;
        f->ctDBComboBox->setCurrentIndex(i);
        emit f->ctDBComboBox->activated(i);
        return true;
    };
    EXPECT_EQ(form->ctEnumChoiceFrameKvf->ctDBComboBox->count(), 3);
    ASSERT_TRUE(choose("ctEnumChoiceFramePrp", "Второй признак"));
    ASSERT_TRUE(choose("ctEnumChoiceFrameKvf", "Внебюджетная деятельность"));
    ASSERT_TRUE(choose("ctEnumChoiceFrameTPO", "Получатель средств"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(this->Action(form, "cmdCustomElementWrite")->isEnabled());
    this->Action(form, "cmdWrit")->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    // The stored row, read afresh.
    EXPECT_EQ(this->Stored(100, "IDPRP"), QStringLiteral("IDPRP=%1").arg(Prp02));
    EXPECT_EQ(this->Stored(100, "IDKVF"), QStringLiteral("IDKVF=%1").arg(KvfOutside));
    EXPECT_EQ(this->Stored(100, "IDTPO"), QStringLiteral("IDTPO=%1").arg(Tpo01));
    delete form;
    // The same row as the independent tools read it (the embedded database let go meanwhile).
    const bool embedded = this->Db->Kind == QLatin1String("INTERBASE");
    if (embedded)
        this->Db->Host->CloseDatabase();
    QStringList stored = ReadBackByTools(*this->Db, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), QStringLiteral("ID_"), 100,
                                         {QStringLiteral("IDPRP_"), QStringLiteral("IDKVF_"), QStringLiteral("IDTPO_")});
    if (embedded)
        this->Db->Host->OpenDatabase();
    for (QString& row : stored) {
        QStringList ids = row.split(QLatin1Char('|'));
        for (QString& id : ids)
            id = QString::number(qint64(id.trimmed().toDouble()));
        row = ids.join(QLatin1Char('|'));
    }
    EXPECT_EQ(stored, QStringList{QStringLiteral("%1|%2|%3").arg(Prp02).arg(KvfOutside).arg(Tpo01)});

    // Opened again, the window shows them; clearing one stores 0 and keeps the others.
    form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctEnumChoiceFramePrp->ctDBComboBox->currentText(), QStringLiteral("Второй признак"));
    EXPECT_EQ(form->ctEnumChoiceFrameKvf->ctDBComboBox->currentText(), QStringLiteral("Внебюджетная деятельность"));
    EXPECT_EQ(form->ctEnumChoiceFrameTPO->ctDBComboBox->currentText(), QStringLiteral("Получатель средств"));
    ASSERT_TRUE(choose("ctEnumChoiceFramePrp", ""));
    EXPECT_TRUE(form->cmdCustomElementWriteExecute());
    EXPECT_EQ(this->Stored(100, "IDPRP"), QStringLiteral("IDPRP=0"));
    EXPECT_EQ(this->Stored(100, "IDKVF"), QStringLiteral("IDKVF=%1").arg(KvfOutside));
    delete form;

    // Outside budget accounting ПРП and КВФ are not shown, and a write keeps what they hold.
    this->SetBudget(false);
    form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelPrp->isHidden());
    EXPECT_TRUE(form->ctPanelKvf->isHidden());
    EXPECT_FALSE(form->ctPanelTPO->isHidden());
    EXPECT_EQ(form->ctEnumChoiceFrameTPO->ctDBComboBox->currentText(), QStringLiteral("Получатель средств"));
    ASSERT_TRUE(choose("ctEnumChoiceFrameTPO", ""));
    EXPECT_TRUE(form->cmdCustomElementWriteExecute());
    EXPECT_EQ(this->Stored(100, "IDTPO"), QStringLiteral("IDTPO=0"));
    EXPECT_EQ(this->Stored(100, "IDKVF"), QStringLiteral("IDKVF=%1").arg(KvfOutside));
}

// A database restructured from an earlier version has the columns of the three attributes but not
// the catalogue rows of their enumerations: opening the window names each missing book, the lists
// hold the empty line only, and the row is still written with its stored attributes kept.
TYPED_TEST(R2130RepForm, WithoutTheAttributesInTheCatalogueTheRowIsStillWritten)
{
    this->SetBudget(true);
    ASSERT_TRUE(this->Db->WriteJournalRow(101, 10, {{"_IDKVF_", cds::Value(KvfOutside)}}));
    // The suite's database is shared: the rows come back when the test ends, however it ends.
    QList<TValues> removed;
    const auto restore = qScopeGuard([this, &removed] {
        for (const TValues& row : removed)
            EXPECT_TRUE(this->Db->InsertRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), row));
        this->Db->Host->Reload();
    });
    {
        TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
        ASSERT_TRUE(catalogue.Open());
        for (int id : {int(KindPrp), int(KindKvf), int(KindTpo)}) {
            ASSERT_TRUE(catalogue.LocateRecord(QStringLiteral("_ID_"), cds::Value(id)));
            TValues row;
            for (const char* column : {"_ID_", "_CODE_", "_DESCR_", "_KIND_", "_SKIND_", "_ELEMENT_", "_DEL_"})
                row[QString::fromLatin1(column)] = catalogue.GetFieldValue(QString::fromLatin1(column));
            ASSERT_TRUE(catalogue.MarkDeleted(QStringLiteral("1"), true));
            ASSERT_TRUE(!catalogue.HasChanges() || catalogue.ApplyUpdates(false));
            removed << row;
        }
    }
    this->Db->Host->Reload();
    for (int i = 0; i < 3; ++i)
        this->Boxes.Queue(IDOK);
    TR2130RepForm* form = this->OpenRow(101);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(this->AskedTexts(), "Нет такого справочника!: ПЕРЕЧИСЛЕНИЕ.ВНО_ПРП\n"
                                  "Нет такого справочника!: ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ\n"
                                  "Нет такого справочника!: ПЕРЕЧИСЛЕНИЕ.ВНО_ТПО");
    for (TEnumChoiceFrame* frame : {form->ctEnumChoiceFramePrp, form->ctEnumChoiceFrameKvf, form->ctEnumChoiceFrameTPO})
        EXPECT_EQ(frame->ctDBComboBox->count(), 1) << frame->objectName().toStdString();
    form->ctDBEditComment->setFocus();
    this->Type(form->ctDBEditComment, QStringLiteral("Старая база"));
    EXPECT_TRUE(form->cmdCustomElementWriteExecute());
    EXPECT_EQ(this->Boxes.Asked().size(), 3u);
    EXPECT_EQ(this->Stored(101, "COMMENT"), QStringLiteral("COMMENT=Старая база"));
    EXPECT_EQ(this->Stored(101, "IDKVF"), QStringLiteral("IDKVF=%1").arg(KvfOutside));
}

TYPED_TEST(R2130RepForm, SourceListDropsDownAsTheUserTypes)
{
    this->SetBudget(true);
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    auto* combo = form->template findChild<TDnComboBox*>(QStringLiteral("ctDBComboBoxIFin"));
    ASSERT_NE(combo, nullptr);
    form->resize(600, 500);
    form->show();
    combo->setFocus();
    EXPECT_EQ(combo->maxVisibleItems(), 12);
    EXPECT_EQ(combo->currentText(), QStringLiteral("УС"));
    // No console runs here to give the book of sources: the list gets the standard ones after the
    // row's own.
    combo->addItems({QStringLiteral("БТ"), QStringLiteral("ВБ"), QStringLiteral("ВР"), QStringLiteral("МС")});
    // Keys as the keyboard delivers them: to the open list while one is dropped down.
    auto type = [combo](const QString& text, Qt::Key key) {
        for (const QChar c : text) {
            QWidget* popup = QApplication::activePopupWidget();
            QWidget* to = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : combo;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &press);
        }
        if (key != Qt::Key_unknown) {
            QWidget* popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : combo, key);
        }
    };

    // A typed letter drops the list down on the first line that begins with it; the value stays
    // until the line is taken.
    type(QStringLiteral("В"), Qt::Key_unknown);
    ASSERT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(combo->view()->currentIndex().data().toString(), QStringLiteral("ВБ"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("УС"));
    // Lines of one height, drawn by the list itself: the current one on the highlight, the others on
    // the list's background, the text from the left edge.
    const int current = combo->view()->currentIndex().row();
    const int other = combo->findText(QStringLiteral("МС"));
    ASSERT_GE(other, 0);
    EXPECT_EQ(combo->view()->itemDelegate(), combo->ItemDelegate());
    for (int row = 0; row < combo->count(); ++row)
        EXPECT_EQ(combo->view()->sizeHintForRow(row), combo->view()->sizeHintForRow(0)) << row;
    EXPECT_GE(combo->view()->sizeHintForRow(0), 16);
    const QImage shot = combo->view()->viewport()->grab().toImage();
    const auto at = [&](int row) {
        const QRect r = combo->view()->visualRect(combo->model()->index(row, 0));
        return shot.pixelColor(r.left() + 1, r.center().y());
    };
    EXPECT_EQ(at(current), combo->view()->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(at(other), combo->view()->palette().color(QPalette::Active, QPalette::Base));

    // The second letter goes on looking; Enter takes the line.
    type(QStringLiteral("Р"), Qt::Key_Return);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->currentText(), QStringLiteral("ВР"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdWrit->isEnabled());
    // Escape closes the list and keeps the value.
    type(QStringLiteral("М"), Qt::Key_Escape);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->currentText(), QStringLiteral("ВР"));
    form->cmdWrit->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    EXPECT_EQ(this->Stored(100, "IFIN"), QStringLiteral("IFIN=ВР"));
}

TYPED_TEST(R2130RepForm, PopUpMenuHoldsTheCommandsOfActions)
{
    TR2130RepForm* form = this->OpenRow(100);
    ASSERT_NE(form, nullptr);
    auto* popup = form->template findChild<QMenu*>(QStringLiteral("ctPopupMenu"));
    ASSERT_NE(popup, nullptr);
    QMenu* actions = nullptr;
    for (QAction* a : form->ctActionMainMenuBar->actions())
        if (a->text() == QStringLiteral("Действия"))
            actions = a->menu();
    ASSERT_NE(actions, nullptr);
    // The same commands in the same order, the separator included.
    QStringList texts;
    for (QAction* a : popup->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts.join(QLatin1Char('|')), QStringLiteral("Записать|Закрыть|-|Сформировать|Открыть"));
    for (int i = 0; i < popup->actions().size(); ++i)
        if (!popup->actions()[i]->isSeparator())
            EXPECT_EQ(popup->actions()[i], actions->actions().value(i)) << i;

    // A right click where no control has a menu of its own opens it.
    form->resize(600, 500);
    form->show();
    QWidget* panel = form->ctPanelFormDate;
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), panel->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(panel, &click);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();

    // Enabled as the window's commands: "Записать" once something is typed, and then not "Сформировать".
    auto enabled = [popup] {
        QStringList on;
        for (QAction* a : popup->actions())
            if (!a->isSeparator())
                on << a->text() + (a->isEnabled() ? QStringLiteral("=1") : QStringLiteral("=0"));
        return on.join(QLatin1Char(' ')).toStdString();
    };
    form->ApplicationEvents1Idle();
    EXPECT_EQ(enabled(), "Записать=0 Закрыть=1 Сформировать=1 Открыть=0");
    form->ctDBEditComment->setFocus();
    this->Type(form->ctDBEditComment, QStringLiteral("Из меню"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(enabled(), "Записать=1 Закрыть=1 Сформировать=0 Открыть=0");
    popup->actions().first()->trigger();
    EXPECT_EQ(this->Stored(100, "COMMENT"), QStringLiteral("COMMENT=Из меню"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(enabled(), "Записать=0 Закрыть=1 Сформировать=1 Открыть=0");
}

TEST(VNOReportWindowRules, FactoryActivityAndSources)
{
    EXPECT_EQ(TFormVNOReportFactory::ClassOfKey(QStringLiteral("etREP9001RepForm")), QStringLiteral("TR9001RepFrom"));
    for (const char* key : {"etREGL130RepForm", "etREGL121RepForm", "", "et0503_F125RepForm"})
        EXPECT_EQ(TFormVNOReportFactory::ClassOfKey(QString::fromUtf8(key)), QStringLiteral("TR2130RepForm")) << key;

    struct TActivity
    {
        const char* IFin;
        bool IFin05;
        const char* Text;
    };
    for (const TActivity& c : {TActivity{"БТ", false, "бюджетная деятельность"},
                               TActivity{"ВБ", true, "внебюджетная деятельность"},
                               TActivity{"ВБ", false, "приносящая доход деятельность"},
                               TActivity{"ПД", false, "приносящая доход деятельность"},
                               TActivity{"СИ", false, "субсидии на иные цели"},
                               TActivity{"", false, "по всем видам деятельности"},
                               TActivity{"XX", true, "по всем видам деятельности"}})
        EXPECT_EQ(TR2130RepForm::ActivityText(QString::fromUtf8(c.IFin), c.IFin05), QString::fromUtf8(c.Text)) << c.IFin;

    const QStringList book = {QStringLiteral("БТ"), QStringLiteral("ПД")};
    const QStringList composite = {QStringLiteral("УС"), QStringLiteral("ЦС"), QStringLiteral("ВР")};
    EXPECT_EQ(TCustomVNOReportForm::FinancingSources(QStringLiteral("0503_F779"), true, book), composite);
    EXPECT_EQ(TCustomVNOReportForm::FinancingSources(QStringLiteral("0503_F773"), true, book), composite);
    EXPECT_EQ(TCustomVNOReportForm::FinancingSources(QStringLiteral("0503_F779"), false, book),
              QStringList({QString(), QStringLiteral("БТ"), QStringLiteral("ПД")}));
    EXPECT_EQ(TCustomVNOReportForm::FinancingSources(QStringLiteral("0503_F121"), true, book),
              QStringList({QString(), QStringLiteral("БТ"), QStringLiteral("ПД")}));
}

}  // namespace
