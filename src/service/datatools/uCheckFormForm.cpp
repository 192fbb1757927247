/*
 * Lets the user compare report forms in a current folder with pattern copies and edit the current
 * one. The two folder fields feed the list of forms; a list row, or one of the two file buttons,
 * loads workbooks into the pattern and current views, from which comparing and saving work. The
 * loaded file names are the shared state: a name is set after its file has been read and cleared
 * when the views are emptied, and an empty name blocks comparing or saving. Loading, comparing,
 * saving and editing end in a recalculation of the button states. With synchronous viewing on,
 * cell and sheet moves in one view are copied to the other under a guard against echoes.
 */
#include "service/datatools/uCheckFormForm.h"

#include "core/util/uFileUtils.h"
#include "core/util/uMessageBox.h"
#include "platform/sheetview/uSheetWidget.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "service/datatools/uFormCompare.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace uCheckFormForm {

const QString kPatternCaption = QStringLiteral(" Форма шаблона");
const QString kCurrentCaption = QStringLiteral(" Текущая форма");

QString WithSeparator(const QString& folder)
{
    return AddTrailingBackslash(folder);
}

// The parent owns the button. The name is read as Latin-1, so it has to stay plain ASCII; the hint
// may be any text.
QToolButton* PathButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    return b;
}

}  // namespace uCheckFormForm

using namespace uCheckFormForm;

// Builds the widgets first, connects their signals next, and sets the folders last. The
// connections dereference the views and their books, so both panes must exist by then. The closing
// idle call gives Compare and Save their initial disabled state, as no file is loaded yet.
TCheckFormForm::TCheckFormForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("CheckFormForm"), QString(), 0, parent)
{
    uXlsBinding::RegisterFileFormats();
    if (ctActionMainMenuBar)
        ctActionMainMenuBar->hide();
    if (ControlBar1)
        ControlBar1->hide();
    if (!ctPanelMain->layout())
        new QVBoxLayout(ctPanelMain);
    // The cast is unchecked: if the base class already gave ctPanelMain a layout, it has to be a
    // QVBoxLayout.
    auto* main = static_cast<QVBoxLayout*>(ctPanelMain->layout());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Путь к текущим формам"), ctPanelMain));
    ctLabeledEditCurrentFormPath = new QLineEdit(ctPanelMain);
    ctLabeledEditCurrentFormPath->setObjectName(QStringLiteral("ctLabeledEditCurrentFormPath"));
    top->addWidget(ctLabeledEditCurrentFormPath, 1);
    ctButtonNewPath = PathButton(ctPanelMain, "ctButtonNewPath", QStringLiteral("Путь к локальным формам"));
    top->addWidget(ctButtonNewPath);
    top->addWidget(new QLabel(QStringLiteral("Путь к шаблонам форм "), ctPanelMain));
    ctLabeledEditPatternFormPath = new QLineEdit(ctPanelMain);
    ctLabeledEditPatternFormPath->setObjectName(QStringLiteral("ctLabeledEditPatternFormPath"));
    top->addWidget(ctLabeledEditPatternFormPath, 1);
    ctButtonOldPath = PathButton(ctPanelMain, "ctButtonOldPath", QStringLiteral("Путь к шаблонам форм"));
    top->addWidget(ctButtonOldPath);
    ctCheckBoxSyncView = new QCheckBox(QStringLiteral("Синхронный просмотр"), ctPanelMain);
    ctCheckBoxSyncView->setObjectName(QStringLiteral("ctCheckBoxSyncView"));
    // Checked before the toggled signal is connected, so ctCheckBoxSyncViewClick does not run
    // while the views are still missing.
    ctCheckBoxSyncView->setChecked(true);
    top->addWidget(ctCheckBoxSyncView);
    main->addLayout(top);

    auto* body = new QSplitter(Qt::Horizontal, ctPanelMain);
    ctStringGrid = new QTableWidget(0, 2, body);
    ctStringGrid->setObjectName(QStringLiteral("ctStringGrid"));
    ctStringGrid->setHorizontalHeaderLabels({QStringLiteral("Форма"), QStringLiteral("Статус")});
    ctStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ctStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctStringGrid->verticalHeader()->hide();
    // Stays hidden until cmdMakeFormListExecute has filled it for the first time.
    ctStringGrid->hide();
    auto* forms = new QWidget(body);
    auto* formsLayout = new QVBoxLayout(forms);
    formsLayout->setContentsMargins(0, 0, 0, 0);
    ctSplitterBetween = new QSplitter(Qt::Vertical, forms);
    ctSplitterBetween->setObjectName(QStringLiteral("ctSplitterBetween"));
    // The label, button and view are taken as references to pointers, so each call fills the
    // form's own fields. The splitter stacks panes in call order, which puts the pattern above the
    // current form.
    auto pane = [&](QLabel*& label, QToolButton*& button, TSheetWidget*& view, const QString& text, const char* labelName,
                    const char* buttonName, const char* viewName) {
        auto* w = new QWidget(ctSplitterBetween);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* head = new QHBoxLayout;
        label = new QLabel(text, w);
        label->setObjectName(QLatin1String(labelName));
        button = PathButton(w, buttonName, QString());
        head->addWidget(label, 1);
        head->addWidget(button);
        l->addLayout(head);
        view = new TSheetWidget(w);
        view->setObjectName(QLatin1String(viewName));
        l->addWidget(view, 1);
    };
    pane(ctLabelPattern, ctButtonOpenPattern, ctBookPattern, kPatternCaption, "ctLabelPattern", "ctButtonOpenPattern", "ctBookPattern");
    pane(ctLabelCurrent, ctButtonOpenCurrent, ctBookCurrent, kCurrentCaption, "ctLabelCurrent", "ctButtonOpenCurrent", "ctBookCurrent");
    ctBookPattern->Book()->SetAllowInCellEditing(false);
    formsLayout->addWidget(ctSplitterBetween, 1);
    ctListBoxDifferences = new QListWidget(forms);
    ctListBoxDifferences->setObjectName(QStringLiteral("ctListBoxDifferences"));
    ctListBoxDifferences->setMaximumHeight(140);
    ctListBoxDifferences->hide();
    formsLayout->addWidget(ctListBoxDifferences);
    body->addWidget(ctStringGrid);
    body->addWidget(forms);
    // Index 1 is the forms pane, because the list was added before it; changing the order of the
    // addWidget calls would give the stretch to the list.
    body->setStretchFactor(1, 3);
    main->addWidget(body, 1);

    cmdMakeFormList = new QAction(QStringLiteral("Список форм"), this);
    cmdMakeFormList->setObjectName(QStringLiteral("cmdMakeFormList"));
    cmdMakeFormList->setToolTip(QStringLiteral("Создать список форм"));
    cmdCompare = new QAction(QStringLiteral("Сравнить формы"), this);
    cmdCompare->setObjectName(QStringLiteral("cmdCompare"));
    cmdSaveEdit = new QAction(QStringLiteral("Сохранить"), this);
    cmdSaveEdit->setObjectName(QStringLiteral("cmdSaveEdit"));
    cmdSaveEdit->setToolTip(QStringLiteral("Сохранить изменения"));
    cmdClose = new QAction(QStringLiteral("Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape closes the window only while the focus is in it or in one of its children. The
    // shortcut works through the addAction loop below, which attaches the action to the form.
    cmdClose->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (QAction* a : {cmdMakeFormList, cmdCompare, cmdSaveEdit, cmdClose})
        addAction(a);
    if (!ctPanelBottom->layout())
        new QHBoxLayout(ctPanelBottom);
    // Text and hint are copied once, and the click is forwarded to the action. The enabled state
    // is not linked, so code that enables or disables one of these commands has to do it for the
    // action and for the button.
    auto button = [&](TDnButton*& b, const char* name, QAction* action) {
        b = new TDnButton(ctPanelBottom);
        b->setObjectName(QLatin1String(name));
        b->setText(action->text());
        b->setToolTip(action->toolTip());
        ctPanelBottom->layout()->addWidget(b);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
    };
    button(ctBitBtnMakeFormList, "ctBitBtnMakeFormList", cmdMakeFormList);
    button(ctBitBtnCompare, "ctBitBtnCompare", cmdCompare);
    button(ctBitBtnSave, "ctBitBtnSave", cmdSaveEdit);
    // The stretch is added between Save and Close, which pushes Close to the far end of the panel.
    if (auto* bottom = qobject_cast<QBoxLayout*>(ctPanelBottom->layout()))
        bottom->addStretch();
    button(ctBitBtnClose, "ctBitBtnClose", cmdClose);

    connect(cmdMakeFormList, &QAction::triggered, this, [this] { cmdMakeFormListExecute(); });
    connect(cmdCompare, &QAction::triggered, this, &TCheckFormForm::cmdCompareExecute);
    connect(cmdSaveEdit, &QAction::triggered, this, [this] { cmdSaveEditExecute(); });
    connect(cmdClose, &QAction::triggered, this, &QWidget::close);
    connect(ctButtonNewPath, &QToolButton::clicked, this, &TCheckFormForm::cmdSetNewPathExecute);
    connect(ctButtonOldPath, &QToolButton::clicked, this, &TCheckFormForm::cmdSetOldPathExecute);
    connect(ctButtonOpenCurrent, &QToolButton::clicked, this, &TCheckFormForm::cmdOpenCurrentFormExecute);
    connect(ctButtonOpenPattern, &QToolButton::clicked, this, &TCheckFormForm::cmdOpenPatternFormExecute);
    // Typing in a folder field changes the folder at once, character by character, and no trailing
    // separator is added to typed text.
    connect(ctLabeledEditCurrentFormPath, &QLineEdit::textChanged, this, [this](const QString& t) { FCurrentFolder = t; });
    connect(ctLabeledEditPatternFormPath, &QLineEdit::textChanged, this, [this](const QString& t) { FPatternFolder = t; });
    connect(ctStringGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ctStringGridDblClick(); });
    connect(ctCheckBoxSyncView, &QCheckBox::toggled, this, &TCheckFormForm::ctCheckBoxSyncViewClick);
    // The views are connected in both directions, so a move made by the program in one view could
    // come back from the other; FSyncing in the two follow methods breaks that loop.
    connect(ctBookCurrent, &TSheetWidget::SelChange, this, [this] { Follow(ctBookCurrent, ctBookPattern); });
    connect(ctBookPattern, &TSheetWidget::SelChange, this, [this] { Follow(ctBookPattern, ctBookCurrent); });
    connect(ctBookCurrent, &TSheetWidget::SheetChanged, this, [this] { FollowSheet(ctBookCurrent, ctBookPattern); });
    connect(ctBookPattern, &TSheetWidget::SheetChanged, this, [this] { FollowSheet(ctBookPattern, ctBookCurrent); });
    // An edit in the current form can turn its Modified flag on, so the state of Save is
    // recalculated on each change.
    connect(ctBookCurrent->Book(), &TF1Book61::Changed, this, [this] { ApplicationEvents1Idle(); });

    TAppConsole* console = AppConsole();
    TAppConfig* config = console ? console->Config() : nullptr;
    const QString programDir = config ? config->ProgramDir : QCoreApplication::applicationDirPath();
    // Without a configuration the current folder starts empty and the patterns are looked for
    // beside the executable. For example, a program folder /opt/app gives /opt/app/templates plus
    // the trailing separator.
    SetFolders(config ? config->FormsDir : QString(), WithSeparator(QDir(programDir).filePath(QStringLiteral("templates"))));
    if (!LoadFormSettings())
        FitToMainPanel();
    ApplicationEvents1Idle();
}

// Settings are saved here because the child widgets still exist at this point; the base class
// destructors delete them afterwards.
TCheckFormForm::~TCheckFormForm()
{
    SaveFormSettings();
}

// The setText calls normally update the fields through textChanged, but that signal is not sent
// when the text is unchanged, so the fields are also assigned directly. Callers pass the other
// folder's own field by reference, which works because the same value is written back to it.
void TCheckFormForm::SetFolders(const QString& current, const QString& pattern)
{
    ctLabeledEditCurrentFormPath->setText(current);
    ctLabeledEditPatternFormPath->setText(pattern);
    FCurrentFolder = current;
    FPatternFolder = pattern;
}

// Compare needs both files loaded; Save needs a current file and unsaved changes in its book. With
// only a pattern open both commands are off. Call this after any change to the file names or the
// Modified flag.
void TCheckFormForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    const bool compare = !FCurrentFile.isEmpty() && !FPatternFile.isEmpty();
    cmdCompare->setEnabled(compare);
    ctBitBtnCompare->setEnabled(compare);
    const bool save = !FCurrentFile.isEmpty() && ctBookCurrent->Book()->Modified();
    cmdSaveEdit->setEnabled(save);
    ctBitBtnSave->setEnabled(save);
}

// Empties both books but leaves the file names and labels alone, so a caller must reset those
// itself, or Compare and Save would still refer to the former files. Modified is reset after the
// release so that an emptied book does not count as edited, and the ban on editing the pattern is
// set again.
void TCheckFormForm::ClearViews()
{
    for (TSheetWidget* view : {ctBookPattern, ctBookCurrent}) {
        view->Book()->ReleaseControl();
        view->Book()->SetModified(false);
        view->RefreshView();
    }
    ctBookPattern->Book()->SetAllowInCellEditing(false);
}

// Collects the rows first and touches the window only on success: after a failure the previous
// list, the open pair and the file names stay as they were. An empty result is a success too; it
// shows a table without rows and the message that no differences were found.
bool TCheckFormForm::cmdMakeFormListExecute()
{
    QList<TFormListRow> rows;
    QString error;
    // The progress callback processes events, so a second click could start another scan inside
    // this one; the action and its button are both disabled to prevent that.
    cmdMakeFormList->setEnabled(false);
    ctBitBtnMakeFormList->setEnabled(false);
    TAppConsole* console = AppConsole();
    const bool ok = MakeFormList(FCurrentFolder, FPatternFolder, rows, error, [console](int percent) {
        if (console)
            console->ShowStatusText(QStringLiteral("Проверка - %1%").arg(percent));
        QCoreApplication::processEvents();
    });
    if (console)
        console->ShowStatusText(QString());
    if (!ok) {
        ShowMessageBox(error, windowTitle(), MB_ICONERROR);
    } else {
        // The open pair belonged to the old list. Emptying the views and clearing both names keeps
        // Compare and Save off until a form is opened again.
        ClearViews();
        FCurrentFile.clear();
        FPatternFile.clear();
        ctLabelPattern->setText(kPatternCaption);
        ctLabelCurrent->setText(kCurrentCaption);
        ctStringGrid->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            auto* item = new QTableWidgetItem(rows[i].Name);
            // OpenRow reads these two names back from column 0: UserRole holds the current
            // folder's name, UserRole + 1 the pattern folder's. The displayed name is not used for
            // opening.
            item->setData(Qt::UserRole, rows[i].CurrentName);
            item->setData(Qt::UserRole + 1, rows[i].PatternName);
            ctStringGrid->setItem(i, 0, item);
            ctStringGrid->setItem(i, 1, new QTableWidgetItem(rows[i].Status));
        }
        ctStringGrid->resizeColumnsToContents();
        // The minimum width follows the resized columns, so it must be computed after
        // resizeColumnsToContents: columns 300 pixels wide in total give 324.
        ctStringGrid->setMinimumWidth(ctStringGrid->horizontalHeader()->length() + 24);
        ctStringGrid->show();
        ShowMessageBox(rows.isEmpty() ? QStringLiteral("Расхождений не найдено") : QStringLiteral("Имеются расхождения"), windowTitle(),
                       MB_ICONINFORMATION);
    }
    cmdMakeFormList->setEnabled(true);
    ctBitBtnMakeFormList->setEnabled(true);
    ApplicationEvents1Idle();
    return ok;
}

// Reads a file into one view and reports whether it worked. A read error is caught and shown here,
// and the label keeps its text; the callers record the file name only on true.
bool TCheckFormForm::LoadView(TSheetWidget* view, QLabel* label, const QString& caption, const QString& fileName)
{
    TF1Book61* book = view->Book();
    int type = 0;
    try {
        book->ReadEx(fileName, type);
    } catch (const std::exception& e) {
        ShowMessageBox(QStringLiteral("Форма \"%1\" не читается: %2").arg(fileName, QString::fromUtf8(e.what())), windowTitle(), MB_ICONERROR);
        return false;
    }
    // The view itself decides about editing: the current form may be edited, the pattern may not.
    book->SetAllowInCellEditing(view == ctBookCurrent);
    book->SetShowRowHeading(true);
    book->SetShowColHeading(true);
    book->SetShowGridLines(true);
    // Reset after the read and the display settings, so that opening a form does not by itself
    // enable Save.
    book->SetModified(false);
    view->RefreshView();
    label->setText(caption + QStringLiteral(" - ") + fileName);
    // The listed differences describe the previous pair and no longer apply once either side is
    // replaced.
    ctListBoxDifferences->hide();
    return true;
}

void TCheckFormForm::LoadPattern(const QString& fileName)
{
    if (LoadView(ctBookPattern, ctLabelPattern, kPatternCaption, fileName))
        FPatternFile = fileName;
    ApplicationEvents1Idle();
}

void TCheckFormForm::LoadCurrent(const QString& fileName)
{
    if (LoadView(ctBookCurrent, ctLabelCurrent, kCurrentCaption, fileName))
        FCurrentFile = fileName;
    ApplicationEvents1Idle();
}

// Clears both sides before loading, so nothing of the previous pair remains when a form exists in
// one folder only. For a row with an empty current name, the pattern is loaded, the current view
// stays empty and Compare stays disabled.
void TCheckFormForm::OpenRow(int row)
{
    // The table reports row -1 when no row is current, and that is ignored here.
    if (row < 0 || row >= ctStringGrid->rowCount())
        return;
    ClearViews();
    ctLabelPattern->setText(kPatternCaption + QStringLiteral(" - "));
    ctLabelCurrent->setText(kCurrentCaption + QStringLiteral(" - "));
    FCurrentFile.clear();
    FPatternFile.clear();
    // LoadView also hides the list, but only after a successful read; here it disappears even if
    // neither file loads.
    ctListBoxDifferences->hide();
    // Each folder's file as it is spelt there (names match without regard to case).
    const QString currentName = ctStringGrid->item(row, 0)->data(Qt::UserRole).toString();
    const QString patternName = ctStringGrid->item(row, 0)->data(Qt::UserRole + 1).toString();
    // QDir joins the parts correctly with or without a trailing separator, which matters because
    // the folder may have been typed by hand.
    if (!patternName.isEmpty())
        LoadPattern(QDir(FPatternFolder).filePath(patternName));
    if (!currentName.isEmpty())
        LoadCurrent(QDir(FCurrentFolder).filePath(currentName));
    ApplicationEvents1Idle();
}

void TCheckFormForm::ctStringGridDblClick()
{
    OpenRow(ctStringGrid->currentRow());
}

// The current form is passed first and the pattern second. Each line reported during the
// comparison goes to the console's monitor, if there is one, and the returned lines fill the list,
// which stays hidden when there are none.
void TCheckFormForm::cmdCompareExecute()
{
    // Repeats the condition of the button, because the method is public and can be called without
    // it.
    if (FCurrentFile.isEmpty() || FPatternFile.isEmpty())
        return;
    FBreak = false;
    ctListBoxDifferences->clear();
    TAppConsole* console = AppConsole();
    const QStringList lines = CompareBooks(*ctBookCurrent->Book(), *ctBookPattern->Book(), [console](const QString& line) {
        if (console)
            console->AddMonitorMessage(line);
    }, &FBreak);
    ctListBoxDifferences->addItems(lines);
    ctListBoxDifferences->setVisible(!lines.isEmpty());
    ctBookCurrent->RefreshView();
    ApplicationEvents1Idle();
}

// Writes the current book over the file it was loaded from. On failure the Modified flag is kept,
// so Save stays enabled and the user can try again; it is reset only after the file has been
// written.
bool TCheckFormForm::cmdSaveEditExecute()
{
    if (FCurrentFile.isEmpty())
        return false;
    QString error;
    if (!SaveBookReplacing(*ctBookCurrent->Book(), FCurrentFile, error)) {
        ShowMessageBox(error, windowTitle(), MB_ICONERROR);
        return false;
    }
    ctBookCurrent->Book()->SetModified(false);
    ApplicationEvents1Idle();
    return true;
}

void TCheckFormForm::cmdSetNewPathExecute()
{
    // The dialog changes its argument, so it works on a copy; the folder is replaced only when the
    // result is 1, and the pattern folder is passed through unchanged.
    QString path = FCurrentFolder;
    if (SelectPathDialog(path, QStringLiteral("Путь к текущим формам"), true, 0) == 1)
        SetFolders(WithSeparator(path), FPatternFolder);
}

void TCheckFormForm::cmdSetOldPathExecute()
{
    QString path = FPatternFolder;
    if (SelectPathDialog(path, QStringLiteral("Путь к папке шаблонов форм"), true, 0) == 1)
        SetFolders(FCurrentFolder, WithSeparator(path));
}

// A cancelled dialog returns an empty name and changes nothing. The pattern side is left alone, so
// a pair picked by hand can be compared without making the list.
void TCheckFormForm::cmdOpenCurrentFormExecute()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), FCurrentFolder, QStringLiteral("Формы (*.xls *.vts)"));
    if (!file.isEmpty())
        LoadCurrent(file);
}

void TCheckFormForm::cmdOpenPatternFormExecute()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), FPatternFolder, QStringLiteral("Формы (*.xls *.vts)"));
    if (!file.isEmpty())
        LoadPattern(file);
}

// Copies the active cell from one view to the other, provided both show the same sheet number.
// With both on sheet 1, choosing row 5, column 3 moves the other view there; if the other view is
// on sheet 2, it does not move.
void TCheckFormForm::Follow(TSheetWidget* from, TSheetWidget* to)
{
    if (!ctCheckBoxSyncView->isChecked() || FSyncing || from->Book()->Sheet() != to->Book()->Sheet())
        return;
    // Moving the target can raise its own SelChange, which calls Follow in the opposite direction;
    // the flag makes that nested call return at once.
    FSyncing = true;
    int row = 1, col = 1;
    from->Book()->GetActiveCell(row, col);
    to->Book()->SetActiveCell(row, col);
    to->ShowActiveCell();
    to->RefreshView();
    FSyncing = false;
}

// Sheets count from 1, so a number above NumSheets has no counterpart. Going to sheet 3 while the
// other book has 2 sheets leaves that view where it is, and Follow then also stops because the
// sheet numbers differ.
void TCheckFormForm::FollowSheet(TSheetWidget* from, TSheetWidget* to)
{
    if (!ctCheckBoxSyncView->isChecked() || FSyncing || from->Book()->Sheet() > to->Book()->NumSheets())
        return;
    FSyncing = true;
    to->SetSheet(from->Book()->Sheet());
    FSyncing = false;
}

// When synchronous viewing is switched on, the pattern leads: the current view goes to the
// pattern's sheet and to the first cell of its selection. If the current book has fewer sheets,
// both views stay where they are until the next move. FSyncing keeps the jump from being echoed to
// the pattern.
void TCheckFormForm::ctCheckBoxSyncViewClick()
{
    if (!ctCheckBoxSyncView->isChecked())
        return;
    TF1Book61* pattern = ctBookPattern->Book();
    if (pattern->Sheet() <= ctBookCurrent->Book()->NumSheets()) {
        FSyncing = true;
        ctBookCurrent->SetSheet(pattern->Sheet());
        ctBookCurrent->Book()->SetActiveCell(pattern->SelStartRow(), pattern->SelStartCol());
        ctBookCurrent->RefreshView();
        FSyncing = false;
    }
}

// Stores a creator under the window's class name, so the key must match the name by which the
// window is requested. The creator shows the form in the main window before returning it.
void TCheckFormForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TCheckFormForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TCheckFormForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
