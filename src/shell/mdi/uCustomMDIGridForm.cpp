/*
 * Gives a list window its grid, buttons, actions and find dialog, and ties them to one data set
 * bound through SetGridDataSet; until that call the data handlers return early. Key presses on the
 * grid pass through the event filter to HandleGridKey, which edits, closes, toggles a flag or
 * chooses a reference. The idle handler keeps the write action and the grid's read-only state in
 * step with the data. Searching moves the data set's cursor and then synchronises the grid.
 * Filtering fills a work table, opens a separate window over it, waits in a thread and ends in
 * ApplyFilter.
 */
#include "shell/mdi/uCustomMDIGridForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uColumnSetupForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uSetFilterForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------
// The find dialog

TDnFindDialog::TDnFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ctFindDialog"));
    setWindowTitle(QStringLiteral("Поиск"));
    // Commands of the program do not run while a search is open: the dialog blocks input to the
    // program's window (menus, tool bars, shortcuts, the other windows) until it is closed.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Образец:"), this));
    FText = new QLineEdit(this);
    row->addWidget(FText, 1);
    auto* find = new QPushButton(QStringLiteral("Найти далее"), this);
    // As the default button it is also pressed by Enter in the text field.
    find->setDefault(true);
    row->addWidget(find);
    layout->addLayout(row);
    FCase = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    FWord = new QCheckBox(QStringLiteral("Только слово целиком"), this);
    layout->addWidget(FWord);
    layout->addWidget(FCase);
    auto* box = new QGroupBox(QStringLiteral("Направление"), this);
    // SetHideUpDown looks the box up by this object name, so the two strings must stay equal.
    box->setObjectName(QStringLiteral("ctDirection"));
    auto* dir = new QHBoxLayout(box);
    FUp = new QRadioButton(QStringLiteral("Вверх"), box);
    FDown = new QRadioButton(QStringLiteral("Вниз"), box);
    // Radio buttons with the same parent exclude each other, so checking one clears the other;
    // SetDown relies on this.
    FDown->setChecked(true);
    dir->addWidget(FUp);
    dir->addWidget(FDown);
    layout->addWidget(box);
    // The dialog does no searching itself and stays open after a click, so each click asks the
    // owner for the next match.
    connect(find, &QPushButton::clicked, this, &TDnFindDialog::Find);
}

QString TDnFindDialog::FindText() const { return FText->text(); }
void TDnFindDialog::SetFindText(const QString& text) { FText->setText(text); }
bool TDnFindDialog::MatchCase() const { return FCase->isChecked(); }
void TDnFindDialog::SetMatchCase(bool on) { FCase->setChecked(on); }
bool TDnFindDialog::WholeWord() const { return FWord->isChecked(); }
void TDnFindDialog::SetWholeWord(bool on) { FWord->setChecked(on); }
bool TDnFindDialog::Down() const { return FDown->isChecked(); }
void TDnFindDialog::SetDown(bool on) { (on ? FDown : FUp)->setChecked(true); }

void TDnFindDialog::SetHideUpDown(bool on)
{
    // Stored as well as shown, because the search reads the flag: while the direction is hidden it
    // goes down and closes the dialog on a match.
    FHideUpDown = on;
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctDirection")))
        box->setVisible(!on);
}

// ---------------------------------------------------------------------------------------------

TCustomMDIGridForm::TCustomMDIGridForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                       const QString& windowName, const QString& saveFormName, const QString& fileName,
                                       int dnMDITag, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    auto* main = new QVBoxLayout(ctPanelMain);
    main->setContentsMargins(0, 0, 0, 0);
    ctDBGrid = new TDnDBGrid(ctPanelMain);
    main->addWidget(ctDBGrid);
    // The window sees the grid's key presses before the grid does and can consume them.
    ctDBGrid->installEventFilter(this);
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TCustomMDIGridForm::ctDBGridTitleClick);
    // A click on a row header selects the marker and a click on a cell takes it back. While the
    // flag is set, the idle pass makes an editable grid read-only and Enter calls EditCurrentRow.
    connect(ctDBGrid->verticalHeader(), &QHeaderView::sectionClicked, this, [this] { FMarkerSelected = true; });
    connect(ctDBGrid, &QAbstractItemView::clicked, this, [this] {
        FMarkerSelected = false;
        if (cds::Field* f = ctDBGrid->SelectedField())
            ctDBGrid->setToolTip(f->DisplayText());
    });
    // The cell button chooses a reference only when neither the data set nor the window's design
    // forbids changes.
    connect(ctDBGrid, &TDnDBGrid::EditButtonClicked, this, [this] {
        if (GridDataSet && !GridDataSet->ctClientDataSet1->ReadOnly() && !IsGridReadOnly)
            ChooseGridCellReference(ctDBGrid, GridDataSet, false);
    });

    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->setContentsMargins(8, 2, 8, 2);
    ctBitBtnOK = new TDnButton(ctPanelBottom);
    ctBitBtnOK->setObjectName(QStringLiteral("ctBitBtnOK"));
    ctBitBtnOK->setText(QStringLiteral("Записать"));
    ctBitBtnOK->setFixedSize(97, 25);
    ctBitBtnCancel = new TDnButton(ctPanelBottom);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    ctBitBtnCancel->setText(QStringLiteral("Закрыть"));
    ctBitBtnCancel->setFixedSize(90, 25);
    bottom->addWidget(ctBitBtnOK);
    bottom->addWidget(ctBitBtnCancel);
    bottom->addStretch();

    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    auto makeAction = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, ActionList1);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("Category", QStringLiteral("Действия"));
        // Adding the action to the window itself lets its shortcut work without a menu or tool
        // bar, as Shift+F5 does for printing.
        addAction(a);
        return a;
    };
    cmdCustomGridWrite = makeAction("cmdCustomGridWrite", QStringLiteral("Записать"));
    cmdCustomGridExit = makeAction("cmdCustomGridExit", QStringLiteral("Закрыть"));
    cmdCustomPrint = makeAction("cmdCustomPrint", QString());
    cmdCustomPrint->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    cmdBreak = makeAction("cmdBreak", QString());
    connect(cmdCustomGridWrite, &QAction::triggered, this, &TCustomMDIGridForm::cmdCustomGridWriteExecute);
    connect(cmdCustomGridExit, &QAction::triggered, this, &TCustomMDIGridForm::cmdCustomGridExitExecute);
    // The hook is looked up at each trigger, so it may be plugged in after the window was built;
    // while it is empty the command does nothing.
    connect(cmdCustomPrint, &QAction::triggered, this, [this] {
        if (GridPrintHook())
            GridPrintHook()(this);
    });
    connect(cmdBreak, &QAction::triggered, this, &TCustomMDIGridForm::cmdBreakExecute);
    // Both buttons only trigger their actions, so a click and the command run the same code.
    connect(ctBitBtnOK, &QPushButton::clicked, cmdCustomGridWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdCustomGridExit, &QAction::trigger);

    ctFindDialog = new TDnFindDialog(this);
    connect(ctFindDialog, &TDnFindDialog::Find, this, &TCustomMDIGridForm::ctFindDialogFind);
    // Every end of the dialog arrives here, by its close button, Escape or close(), so the
    // window's CanClose is given back each time.
    connect(ctFindDialog, &QDialog::finished, this, &TCustomMDIGridForm::ctFindDialogClose);

    // The creation handler of the list.
    BaseFilter.clear();
    LastFindText.clear();
    ToggleFields.clear();
    cmdCustomGridWrite->setEnabled(false);
    ctDBGrid->SetMarkerWidth(20);
}

TCustomMDIGridForm::~TCustomMDIGridForm() = default;

std::function<void(TCustomMDIGridForm*)>& TCustomMDIGridForm::GridPrintHook()
{
    // One hook serves all list windows. Being a local static it is created at the first call,
    // whatever the start-up order, and the reference lets the caller assign it.
    static std::function<void(TCustomMDIGridForm*)> hook;
    return hook;
}

void TCustomMDIGridForm::SetGridDataSet(TDnDataSet* dataSet)
{
    // Null is accepted and leaves the grid without data.
    GridDataSet = dataSet;
    ctDBGrid->SetDataSet(dataSet ? dataSet->ctClientDataSet1 : nullptr);
    // Each cursor move makes an editable grid read-only at Eof and editable elsewhere. The design
    // flag is tested inside the handler, so it may be set after the binding.
    if (dataSet)
        connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) {
            // The end of the list: a read-only grid at the last record adds no row.
            if (!IsGridReadOnly && GridDataSet)
                ctDBGrid->SetReadOnly(GridDataSet->ctClientDataSet1->Eof());
        });
}

QMenu* TCustomMDIGridForm::CreateGridPopupMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ctPopupMenu"));
    ctDBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ctDBGrid, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) {
        // Emptiness is tested at the moment of the request, so actions can be added after the menu
        // was created.
        if (!menu->isEmpty())
            menu->popup(ctDBGrid->viewport()->mapToGlobal(at));
    });
    return menu;
}

void TCustomMDIGridForm::SetGridReadOnlyDesign(bool readOnly)
{
    // The flag is kept apart from the grid's own property because the idle pass and the cursor
    // handler rewrite that property; they leave it alone while the flag is set.
    IsGridReadOnly = readOnly;
    ctDBGrid->SetReadOnly(readOnly);
    if (readOnly)
        ctDBGrid->setTabKeyNavigation(false);
}

void TCustomMDIGridForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    if (!GridDataSet)
        return;
    // Pending changes are polled at idle time, so code that edits the data need not update the
    // write action itself.
    cmdCustomGridWrite->setEnabled(GridDataSet->HasChanges());
    if (!IsGridReadOnly)
        ctDBGrid->SetReadOnly(FMarkerSelected);
}

bool TCustomMDIGridForm::FormCloseQuery()
{
    // The base class decides first; its refusal ends the matter before the user is asked anything.
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    // The save question appears only while windows are being closed and changes are pending. Yes
    // writes them, Cancel keeps the window open, and No lets it close.
    if (WindowServices()->ClosingWindows() && GridDataSet && GridDataSet->HasChanges()) {
        cmdCustomGridWrite->setEnabled(true);
        const int answer = AskSaveChanges(windowTitle());
        if (answer == IDYES) {
            cmdCustomGridWriteExecute();
        } else if (answer == IDCANCEL) {
            // The whole close queue stops, and with it a requested end of the program.
            WindowServices()->CloseRefused();
            // The answer No: a data set of the CDS storage kind has its file name cleared before
            // the window closes; other kinds need no step here.
            return false;
        } else if (GridDataSet->StorageKind == QLatin1String("CDS")) {
            GridDataSet->ctClientDataSet1->SetFileName(QString());
        }
    }
    return true;
}

void TCustomMDIGridForm::cmdCustomGridWriteExecute()
{
    if (GridDataSet)
        GridDataSet->ApplyUpdates(false);
}

void TCustomMDIGridForm::cmdCustomGridExitExecute()
{
    close();
}

bool TCustomMDIGridForm::ToggleFlagField()
{
    if (!GridDataSet || GridDataSet->ctClientDataSet1->ReadOnly())
        return false;
    // Only a stored text field of size 1 can be a flag; calculated fields and longer texts are
    // refused.
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || f->DataType() != cds::FieldType::String || f->Size() != 1 || f->Kind() != cds::FieldKind::Data)
        return false;
    // Names are listed in brackets so that one name cannot match inside another: "[ACT]" is not
    // found in "[ACTIVE]". The comparison is case-sensitive.
    if (!ToggleFields.contains(QLatin1Char('[') + f->FieldName() + QLatin1Char(']')))
        return false;
    // Read before Edit, because the toggle itself is a change. With earlier unsaved edits the
    // toggle joins them and waits for the user to write; otherwise it is written at once and the
    // result is that of the write.
    const bool hadChanges = GridDataSet->HasChanges();
    GridDataSet->Edit();
    // "0" becomes "1" and anything else becomes "0", an empty value included.
    f->SetValue(f->AsString() != QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1"));
    GridDataSet->Post();
    return hadChanges ? true : GridDataSet->ApplyUpdates();
}

void TCustomMDIGridForm::ctDBGridTitleClick(int index)
{
    // The old mark is removed before the new one is set, so a second click on the same column does
    // not double the brackets. "[Name]" has 6 characters and mid(1, 4) gives "Name". Columns count
    // from 1.
    for (int i = 1; i <= ctDBGrid->ColumnCount(); ++i) {
        const QString t = ctDBGrid->ColumnTitle(i);
        if (t.startsWith(QLatin1Char('[')))
            ctDBGrid->SetColumnTitle(i, t.mid(1, t.size() - 2));
    }
    // An index below 1 only removes the mark.
    if (index >= 1)
        ctDBGrid->SetColumnTitle(index, QLatin1Char('[') + ctDBGrid->ColumnTitle(index) + QLatin1Char(']'));
}

bool TCustomMDIGridForm::HandleGridKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!GridDataSet)
        return false;
    cds::ClientDataSet* set = GridDataSet->ctClientDataSet1;
    const bool editing = ctDBGrid->IsEditing();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An open cell editor keeps Enter for itself.
        if (editing)
            return false;
        // Where cells cannot be edited, Enter opens the row instead. EditCurrentRow does nothing
        // in this class; a descendant overrides it, and the key counts as used either way.
        if (FMarkerSelected || ctDBGrid->ReadOnly() || set->ReadOnly()) {
            EditCurrentRow();
            return true;
        }
        ctDBGrid->edit(ctDBGrid->currentIndex());
        return true;
    case Qt::Key_Escape:
        // Escape closes the window only when it has no edit or new record to cancel. False is
        // returned in both cases, so the key travels on.
        if (!editing && set->State() != cds::DataSetState::Insert)
            cmdCustomGridExitExecute();
        return false;
    case Qt::Key_Space:
    case Qt::Key_Delete: {
        cds::Field* f = ctDBGrid->SelectedField();
        // Columns named IDCODE_ or IDDESCR_ plus a field name show a reference whose id is held in
        // that field. Space chooses the element there and Delete clears it.
        const bool reference = f && f->FieldName().startsWith(QLatin1String("ID"), Qt::CaseInsensitive) &&
                               (f->FieldName().startsWith(QLatin1String("IDCODE_"), Qt::CaseInsensitive) ||
                                f->FieldName().startsWith(QLatin1String("IDDESCR_"), Qt::CaseInsensitive));
        if (reference && !set->ReadOnly() && !IsGridReadOnly) {
            ChooseGridCellReference(ctDBGrid, GridDataSet, key == Qt::Key_Delete);
            return true;
        }
        // On other columns Space tries the flag toggle; a false result hands the key on to the
        // grid.
        if (key == Qt::Key_Space)
            return ToggleFlagField();
        return false;
    }
    case Qt::Key_Plus:
        // Only the plus of the numeric pad starts editing; the one on the main keyboard stays an
        // ordinary character.
        if (modifiers & Qt::KeypadModifier) {
            ctDBGrid->edit(ctDBGrid->currentIndex());
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TCustomMDIGridForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctDBGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab on the last column leaves the grid for the first visible and enabled button found.
        // Column indexes start at 1, so the last one equals the count. Without such a button the
        // key is handled as usual.
        if (key->key() == Qt::Key_Tab && ctDBGrid->SelectedIndex() == ctDBGrid->ColumnCount()) {
            for (TDnButton* b : findChildren<TDnButton*>())
                if (b->isVisible() && b->isEnabled()) {
                    b->setFocus();
                    return true;
                }
        }
        if (HandleGridKey(key->key(), key->modifiers()))
            return true;
    }
    return TCustomMDIForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Searching

void TCustomMDIGridForm::ctFindDialogShow()
{
    // The text of the previous search is offered again, unless ctDBGridColExit has cleared it.
    ctFindDialog->SetFindText(LastFindText);
    IsFindShown = true;
}

void TCustomMDIGridForm::ctFindDialogClose()
{
    // Undoes what ShowFindDialog set: the text is kept for the next showing and the window may
    // close again.
    LastFindText = ctFindDialog->FindText();
    CanClose = true;
    IsFindShown = false;
}

void TCustomMDIGridForm::ShowFindDialog(bool upDown)
{
    // Cleared before the dialog appears and set again by ctFindDialogClose. The direction must be
    // set up before showing too, since it decides how the search behaves.
    CanClose = false;
    ctFindDialog->SetHideUpDown(!upDown);
    ctFindDialogShow();
    ctFindDialog->show();
}

void TCustomMDIGridForm::FindNextOrAsk()
{
    // The closed dialog still holds its text and options, so a repeat searches on from the current
    // record without showing it.
    if (!ctFindDialog->FindText().isEmpty()) {
        ctFindDialogFind();
        return;
    }
    // With no text yet, the dialog opens in its one-time mode and its first search starts from the
    // top.
    ctFindDialog->Tag = 1;
    ShowFindDialog(false);
}

void TCustomMDIGridForm::ctDBGridColExit()
{
    // Both copies of the text must go: the dialog's is used by a repeated search, and LastFindText
    // would be put back at the next showing.
    LastFindText.clear();
    ctFindDialog->SetFindText(QString());
}

bool TCustomMDIGridForm::ctFindDialogFind()
{
    if (!GridDataSet || !GridDataSet->ctClientDataSet1->Active())
        return false;
    cds::ClientDataSet* set = GridDataSet->ctClientDataSet1;
    // Override cursors stack, so each way out below has to restore this one.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    cds::Field* field = nullptr;
    const QStringList indexFields = set->CurrentIndexFields();
    // With whole rows selected there is no single cell to name the field, so the first field of
    // the current index is searched; otherwise it is the selected column. No field means no
    // search.
    if (ctDBGrid->selectionBehavior() == QAbstractItemView::SelectRows) {
        if (!indexFields.isEmpty())
            field = set->FindField(indexFields.first());
    } else {
        field = ctDBGrid->SelectedField();
    }
    if (!field) {
        QApplication::restoreOverrideCursor();
        return false;
    }
    // Zero means "do not cut the pattern" and is used for fields that are not text. For a text
    // field of size 3, "ABCD" is cut to "ABC".
    const int size = cds::IsTextType(field->DataType()) ? field->Size() : 0;
    const cds::Bookmark mark = set->GetBookmark();
    // Keeps the grid from following every step of the scan. No return may be added between here
    // and EnableControls.
    set->DisableControls();
    bool fromTop = false;
    if (ctFindDialog->Tag == 1) {
        // The mark is used up at once, so the next search continues from the current record.
        ctFindDialog->Tag = 0;
        fromTop = true;
        set->First();
    }
    QString pattern = ctFindDialog->FindText();
    if (size != 0)
        pattern = pattern.left(size);
    const bool matchCase = ctFindDialog->MatchCase();
    // Case is ignored by raising both the pattern and each value to upper case.
    if (!matchCase)
        pattern = pattern.toUpper();
    auto matches = [&]() {
        QString value = field->AsString();
        if (!matchCase)
            value = value.toUpper();
        // A whole word here means the entire field value without outer spaces: "pump" matches "
        // pump " but not "pump 2".
        return ctFindDialog->WholeWord() ? value.trimmed() == pattern.trimmed() : value.contains(pattern);
    };
    bool found = false;
    // When the current index consists of just the searched field, a key lookup comes first and a
    // hit spares the scan.
    if (indexFields.size() == 1 && indexFields.first().compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
        found = set->FindKey({cds::Value(ctFindDialog->FindText())});
        if (!found) {
            // The scan below continues from the cursor, so after a failed lookup the cursor goes
            // back to where the search began.
            if (fromTop)
                set->First();
            else if (set->BookmarkValid(mark))
                set->GotoBookmark(mark);
        }
    }
    if (!found) {
        // After First the current record has not been examined yet, so it is tested before any
        // move. In a continued search it is skipped, otherwise a repeat would find the same record
        // again.
        if (fromTop && !set->IsEmpty())
            found = matches();
        int moves = 0;
        // A hidden direction box may still have "up" checked from an earlier search, so the
        // one-time mode goes down regardless.
        const bool down = ctFindDialog->Down() || ctFindDialog->HideUpDown();
        TDnDataContext* ctx = DnDataContext();
        while (!found) {
            if (down) {
                set->Next();
                if (set->Eof())
                    break;
            } else {
                set->Prior();
                if (set->Bof())
                    break;
            }
            ++moves;
            // The counter is shown at every 500th record only; 1200 moves give two updates.
            if (ctx && moves % 500 == 0)
                ctx->SetStatusText(QStringLiteral("Запись: ") + QString::number(moves));
            found = matches();
        }
    }
    if (DnDataContext())
        DnDataContext()->SetStatusText(QString());
    // Restored before the message box, which would otherwise appear under the busy cursor.
    QApplication::restoreOverrideCursor();
    if (!found) {
        ShowMessageBoxStr(QStringLiteral("Информация не найдена!"), QStringLiteral("Поиск"), MB_ICONWARNING);
        // A search without a match leaves the user on the record where it began.
        if (set->BookmarkValid(mark))
            set->GotoBookmark(mark);
    } else if (ctFindDialog->HideUpDown()) {
        // Closing the dialog runs ctFindDialogClose, which saves the text and lets the window
        // close again.
        ctFindDialog->close();
    }
    set->EnableControls();
    // The cursor moved while the controls were disabled, so the grid is brought to the current
    // record explicitly.
    ctDBGrid->SyncFromDataSet();
    return found;
}

// ---------------------------------------------------------------------------------------------
// Columns, filter, sizing

void SetupGridColumnsFor(TDnDBGrid* grid, TDnDataSet* dataSet)
{
    if (!grid || !dataSet)
        return;
    QStringList list;
    QList<int> widths;
    // The shown columns come first, in grid order, so that entry i of the list belongs to width i.
    // Columns the data set permits but the grid lacks follow, and "shown" is the boundary between
    // them.
    for (const TGridColumn& c : grid->Columns()) {
        list << c.FieldName;
        widths << c.Width;
    }
    const int shown = int(list.size());
    for (const TStructureTableCollectionItem& c : dataSet->Columns)
        if (!list.contains(c.Field_Name, Qt::CaseInsensitive) && c.IsColumn == QLatin1String("1"))
            list << c.Field_Name;
    // The chooser changes the list in place; this copy keeps the old order needed to look up
    // widths.
    const QStringList before = list;
    // Any result other than 1 leaves the grid as it was.
    if (EditColumnSetup(list, shown, dataSet) != 1)
        return;
    grid->ClearColumns();
    for (const QString& name : list) {
        const int at = int(before.indexOf(name));
        // Kept columns get their old width back and added ones get 0. With widths 80 and 120 and a
        // third name at position 2, the test 2 < 2 fails and the width is 0.
        grid->AddColumn(name, at >= 0 && at < widths.size() ? widths[at] : 0);
    }
}

void TCustomMDIGridForm::SetupGridColumns()
{
    SetupGridColumnsFor(ctDBGrid, GridDataSet);
}

void TCustomMDIGridForm::ShowFilterForm()
{
    if (!GridDataSet)
        return;
    // The work table is built once per window and kept, so its rows are still there when the
    // filter window is opened again.
    if (!FilterDataSet) {
        FilterDataSet = new TDnDataSet(this, QStringLiteral("РАБОЧАЯ.ФИЛЬТР"), 0, false, false);
        if (!FilterDataSet->IsReady || !FilterDataSet->Open()) {
            // The pointer is reset so that the next call tries afresh instead of using a table
            // that failed to open.
            delete FilterDataSet;
            FilterDataSet = nullptr;
            return;
        }
        for (const TStructureTableCollectionItem& c : GridDataSet->Columns) {
            // Each column marked "1" for filtering becomes one row of conditions.
            if (c.IsFilter != QLatin1String("1"))
                continue;
            FilterDataSet->Insert();
            FilterDataSet->SetFieldValue(QStringLiteral("_code_"), c.Field_Name);
            FilterDataSet->SetFieldValue(QStringLiteral("_column_"), c.Column);
            FilterDataSet->SetFieldValue(QStringLiteral("_field_type"), c.Field_Type);
            FilterDataSet->SetFieldValue(QStringLiteral("_field_dec_"), c.Field_Dec);
            FilterDataSet->SetFieldValue(QStringLiteral("_typetext_"), c.TypeTXT, true);
            FilterDataSet->Post();
        }
    }
    FilterDataSet->First();
    // Reset before the window opens: ApplyFilter takes a value still at -1 to mean that nothing is
    // to be applied.
    FilterDataSet->CurrentId = -1;
    const QString name = ActivateOpenWindow(objectName(), QStringLiteral("WRK"), QString(), QString());
    if (name.isEmpty())
        return;
    auto* form = new TSetFilterForm(this, windowTitle() + QStringLiteral(" [Установка фильтра]"), 0, name,
                                    QStringLiteral("FILTERFORM_"), QString(), 0);
    form->SetFilterDataSet(FilterDataSet);
    // The filter window and the waiting thread live independently of each other, so the event they
    // share is held by a shared pointer.
    auto event = std::make_shared<TFilterCloseEvent>();
    form->CloseEvent = event;
    auto* thread = new TWaitThread;
    thread->Event = event;
    thread->WindowName = objectName();
    // The thread object has no parent and disposes of itself when it ends.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Bound to this window: a closed list window never receives the end.
    const QString listName = objectName();
    // With this window as context the handler runs in the window's own thread, so it may touch the
    // grid and data set.
    connect(thread, &QThread::finished, this, [this, listName] {
        if (IsMDIChildOpen(listName) || !MainMdiArea())
            ApplyFilter();
    });
    form->ShowInMainWindow();
    // Started last, after the connections are made, so its end cannot be missed.
    thread->start();
}

void TCustomMDIGridForm::ApplyFilter()
{
    if (!FilterDataSet || !GridDataSet)
        return;
    if (FilterDataSet->CurrentId == -1)
        return;
    const QString filter = FilterText::Build(FilterFormRows(), BaseFilter);
    GridDataSet->SetFilter(filter, QStringLiteral("and"));
    // If no filter is in force after the user's conditions were set, the window's own base filter
    // is set alone, so the list stays restricted to it.
    if (!GridDataSet->ctClientDataSet1->Filtered() && !BaseFilter.isEmpty())
        GridDataSet->SetFilter(BaseFilter, QStringLiteral("and"));
}

QList<TFilterRow> TCustomMDIGridForm::FilterFormRows(QStringList* titles) const
{
    QList<TFilterRow> rows;
    if (!FilterDataSet)
        return rows;
    cds::ClientDataSet* set = FilterDataSet->ctClientDataSet1;
    // The loop moves the work table's own cursor, although the method is const; it is put back to
    // the first record afterwards. Titles, when asked for, are appended in the same order as the
    // rows.
    for (set->First(); !set->Eof(); set->Next()) {
        TFilterRow r;
        r.Code = set->FieldByName(u"code_")->AsString();
        r.FieldType = set->FieldByName(u"field_type")->AsString().trimmed();
        r.FieldDec = int(set->FieldByName(u"field_dec_")->AsInteger());
        r.TypeText = set->FieldByName(u"typetext_")->AsString();
        r.Descr1 = set->FieldByName(u"DESCR1_")->AsValue();
        r.Descr2 = set->FieldByName(u"DESCR2_")->AsValue();
        r.Id1 = set->FieldByName(u"ID1_")->AsValue();
        r.Id2 = set->FieldByName(u"ID2_")->AsValue();
        rows << r;
        if (titles)
            *titles << set->FieldByName(u"column_")->AsString();
    }
    set->First();
    return rows;
}

void TCustomMDIGridForm::FitToGridColumns()
{
    if (IsMaximized())
        return;
    int sum = 0;
    for (const TGridColumn& c : ctDBGrid->Columns())
        sum += c.Width;
    // Columns of 80 and 120 with a marker of 20 ask for 264. In a grid 500 wide that is taken; in
    // one 240 wide the result stays 240, so columns that do not fit never widen the window.
    const int gridWidth = std::min(sum + 44 + ctDBGrid->MarkerWidth(), ctDBGrid->width());
    int width = gridWidth;
    // isVisibleTo counts the panel even when the window itself is not on screen yet.
    if (QWidget* f = findChild<QWidget*>(QStringLiteral("ctPanelFilter")); f && f->isVisibleTo(this))
        width += f->width();
    QWidget* frame = FrameWidget();
    frame->resize(width + 10, frame->height());
}

// ---------------------------------------------------------------------------------------------

void ChooseGridCellReference(TDnDBGrid* grid, TDnDataSet* dataSet, bool clear)
{
    if (!grid || !dataSet)
        return;
    cds::Field* f = grid->SelectedField();
    if (!f)
        return;
    // The id field's name is what follows the prefix: IDCODE_GOODS and IDDESCR_GOODS both lead to
    // GOODS, the prefixes being 7 and 8 characters long. Other columns are left alone.
    QString idColumn = f->FieldName();
    if (idColumn.startsWith(QLatin1String("IDCODE_"), Qt::CaseInsensitive))
        idColumn = idColumn.mid(7);
    else if (idColumn.startsWith(QLatin1String("IDDESCR_"), Qt::CaseInsensitive))
        idColumn = idColumn.mid(8);
    else
        return;
    cds::Field* id = dataSet->ctClientDataSet1->FindField(idColumn);
    if (!id)
        return;
    // Clearing stores 0 as the id and opens no window.
    if (clear) {
        dataSet->Edit();
        id->SetValue(0);
        dataSet->Post();
        return;
    }
    const QString tableKey = dataSet->GetFieldProperty(QStringLiteral("TypeTXT"), idColumn);
    QWidget* window = OwnerWindowOf(grid);
    const QString name = ActivateOpenWindow(window->objectName(), idColumn, QString(), QString());
    if (name.isEmpty() || tableKey.isEmpty())
        return;
    // The window may be destroyed while the choice is open; the pointer then turns null and the
    // result is dropped.
    QPointer<QWidget> alive(window);
    std::unique_ptr<TReference> ref(TReference::CreateForTable(window, tableKey, name, true, false));
    if (!ref || !ref->IsReady())
        return;
    ref->ChoiceOwner = window;
    // The current id is handed in, and only a confirmed choice is written back to the record.
    const bool chosen = ref->Execute(true, int(id->AsInteger()));
    if (chosen && alive) {
        dataSet->Edit();
        id->SetValue(ref->GetCurrentItem());
        dataSet->Post();
    }
}
