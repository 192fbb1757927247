/*
 * Builds the analysis page with its two extra grids and redirects the row commands to whichever of
 * them has the focus. A derived form adds its boxes with AddAnalyseGrid, then places them with
 * AddAnalysePage; MakeCommands wraps the add and delete handlers so that the extra tables are
 * tried before the main one. CostIdle then corrects the command states on idle, and the event
 * filter passes the grids' keys to ExtraGridKeyDown. Both grids must exist before CostIdle or a
 * row command runs, because their pointers are used there unchecked.
 */
#include "docforms/closing/uCostDocumentForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

// Both edits are handed back through the pointer arguments and belong to the panel, so the caller
// must not delete them.
QFormLayout* AddCostRowPanel(TCustomDocumentForm* form, QLineEdit** npp, QLineEdit** sum)
{
    QFormLayout* layout = AddRowPanel(form);
    QWidget* panel = layout->parentWidget();
    for (auto [edit, name, caption] : {std::tuple{npp, "ctDBEditNpp", "№ п/п"}, std::tuple{sum, "ctDBEditEltSum", "Сумма"}}) {
        *edit = new QLineEdit(panel);
        (*edit)->setObjectName(QString::fromLatin1(name));
        layout->addRow(QString::fromUtf8(caption), *edit);
    }
    return layout;
}

TCostDocumentForm::TCostDocumentForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // The page has no parent until AddAnalysePage puts it into ctPageControl, which then owns it.
    ctTabSheetAnalyse = new QWidget;
    ctTabSheetAnalyse->setObjectName(QStringLiteral("ctTabSheetAnalyse"));
    ctSplitter = new QSplitter(Qt::Horizontal, ctTabSheetAnalyse);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
}

TCostDocumentForm::~TCostDocumentForm() = default;

// Stores the new grid through the pointer argument, so passing the address of ctDBGridOther or
// ctDBGridOtherDop is what makes the focus and key handling recognise it. The event filter
// installed here is what brings the grid's keys to this form.
QGroupBox* TCostDocumentForm::AddAnalyseGrid(const QString& caption, const char* name, TDnDBGrid** grid, TDnDataSet* set,
                                             const QStringList& columns)
{
    auto* group = new QGroupBox(caption, ctSplitter);
    auto* layout = new QVBoxLayout(group);
    *grid = new TDnDBGrid(group);
    (*grid)->setObjectName(QString::fromLatin1(name));
    layout->addWidget(*grid);
    if (set)
        (*grid)->SetDataSet(set->ctClientDataSet1);
    ctSplitter->addWidget(group);
    // The text of a reference in place of its id, then the figures.
    if ((*grid)->Model()) {
        (*grid)->ClearColumns();
        // A name starting with "ID" is first tried as its description column: "IDX" becomes
        // "IDDESCR_IDX", 160 wide. If AddColumn refuses that, or the name has another start, the
        // column itself is added.
        for (const QString& column : columns)
            if (!(column.startsWith(QLatin1String("ID")) && (*grid)->AddColumn(QStringLiteral("IDDESCR_") + column, 160)))
                (*grid)->AddColumn(column, 0);
    }
    (*grid)->installEventFilter(this);
    return group;
}

QWidget* TCostDocumentForm::AddAnalysePage(QWidget* below)
{
    auto* page = new QVBoxLayout(ctTabSheetAnalyse);
    // Index 1 is the second box, which takes the spare width; the call has no effect on a box not
    // yet added, so both boxes come first.
    ctSplitter->setStretchFactor(1, 1);
    page->addWidget(ctSplitter, 1);
    if (below)
        page->addWidget(below);
    if (ctPageControl)
        ctPageControl->addTab(ctTabSheetAnalyse, QStringLiteral("Анализ"));
    return ctTabSheetAnalyse;
}

// The table is taken by value, so the appended commands and the replaced handlers do not touch the
// caller's list.
void TCostDocumentForm::MakeCommands(QList<TDocFormCommand> table, const QString& analyseCaption, std::function<void()> analyse,
                                     const QString& fillCaption, std::function<void()> fill)
{
    table << TDocFormCommand{"cmdAnalyseZatrati", analyseCaption, QString(), QString(), -1, 0, std::move(analyse), nullptr}
          << TDocFormCommand{"cmdFillDocument", fillCaption, QString(), QString(), -1, 0, std::move(fill), nullptr};
    // Handlers are wrapped before the table goes to TDocFormCommands below, so the commands are
    // built with the wrapped versions. A true result from AddExtraRow or DeleteExtraRow means the
    // request is settled and the main table's handler must not run.
    for (TDocFormCommand& c : table) {
        if (qstrcmp(c.Name, "cmdAddElement") == 0) {
            // Copied out first, because the lambda replaces the very handler it has to call.
            std::function<void()> base = c.Handler;
            c.Handler = [this, base] {
                if (!AddExtraRow())
                    base();
            };
        } else if (qstrcmp(c.Name, "cmdDelete") == 0) {
            std::function<void()> base = c.Handler;
            c.Handler = [this, base] {
                if (!DeleteExtraRow())
                    base();
            };
        }
    }
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    cmdAnalyseZatrati = Commands->Action(QStringLiteral("cmdAnalyseZatrati"));
    cmdFillDocument = Commands->Action(QStringLiteral("cmdFillDocument"));
    ctBitBtnAnalyse = new QPushButton(analyseCaption, this);
    ctBitBtnAnalyse->setObjectName(QStringLiteral("ctBitBtnAnalyse"));
    ctBitBtnFillDocument = new QPushButton(fillCaption, this);
    ctBitBtnFillDocument->setObjectName(QStringLiteral("ctBitBtnFillDocument"));
    if (auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout())) {
        form->addRow(ctBitBtnAnalyse);
        form->addRow(ctBitBtnFillDocument);
    }
    // The buttons go through the actions instead of calling the handlers, so a click does nothing
    // while the action is disabled, even if the button still looks enabled.
    for (auto [button, action] : {std::pair{ctBitBtnAnalyse, cmdAnalyseZatrati}, std::pair{ctBitBtnFillDocument, cmdFillDocument}})
        connect(button, &QPushButton::clicked, this, [action] {
            if (action && action->isEnabled())
                action->trigger();
        });
}

// cmdMakeActions is included so that posting can be held along with the two long-running commands.
QList<QAction*> TCostDocumentForm::RunCommands() const
{
    return {cmdAnalyseZatrati, cmdFillDocument, Commands->Action(QStringLiteral("cmdMakeActions"))};
}

QList<QWidget*> TCostDocumentForm::ExtraGrids() const
{
    return {ctDBGridOther, ctDBGridOtherDop};
}

// Commands->Idle sets the general states first and the steps below adjust them, so the order
// matters. The analysis, fill and read-only states are refreshed even for an inactive window; the
// focus rules apply only to the active one.
void TCostDocumentForm::CostIdle(bool run)
{
    if (!Commands)
        return;
    const bool active = isActiveWindow();
    Commands->Idle(active, {ctDBGrid, ctDBGridOther, ctDBGridOtherDop});
    // An action that is held stays disabled whatever `run` says, so the idle step cannot re-enable
    // it in the middle of a run.
    for (QAction* a : {cmdAnalyseZatrati, cmdFillDocument})
        if (a)
            a->setEnabled(run && !Commands->Held(a));
    for (QPushButton* b : {ctBitBtnAnalyse, ctBitBtnFillDocument})
        if (b)
            b->setEnabled(run);
    // The products or base grid can be edited again after a key made it read-only.
    const bool editable = !HeaderReadOnly();
    // Equal values mean the grid is in the wrong state: ReadOnly true with editable true gives
    // SetReadOnly(false). The setter is not called when the state already fits.
    if (ctDBGridOther->ReadOnly() == editable)
        ctDBGridOther->SetReadOnly(!editable);
    if (!active)
        return;
    // "Новая строка" and "Удалить" also serve the extra grids; no posting from ctDBGridOther.
    QWidget* focus = QApplication::focusWidget();
    auto within = [focus](QWidget* w) { return focus && w && (focus == w || w->isAncestorOf(focus)); };
    const bool analysePage = ctPageControl && ctPageControl->currentWidget() == ctTabSheetAnalyse;
    // Only widens what Idle decided: an action already enabled is left alone, and a held one is
    // not revived.
    if (QAction* add = Commands->Action(QStringLiteral("cmdAddElement")); add && !add->isEnabled() && !Commands->Held(add))
        add->setEnabled(within(ctDBGridOther) || within(ctDBGridOtherDop));
    // Goes by the page shown, not by the grid in focus, unlike the add command above.
    if (QAction* del = Commands->Action(QStringLiteral("cmdDelete")); del && !del->isEnabled() && !Commands->Held(del))
        del->setEnabled(analysePage);
    // Overrides Idle in the other direction, switching posting off while the focus is in
    // ctDBGridOther.
    if (QAction* post = Commands->Action(QStringLiteral("cmdMakeActions")); post && within(ctDBGridOther))
        post->setEnabled(false);
}

// Returning true stops the key before the grid sees it; other keys, and events of other widgets,
// go on to the base form.
bool TCostDocumentForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* grid = qobject_cast<TDnDBGrid*>(watched);
    if (event->type() == QEvent::KeyPress && grid && (grid == ctDBGridOther || grid == ctDBGridOtherDop))
        if (ExtraGridKeyDown(grid, static_cast<QKeyEvent*>(event)))
            return true;
    return TCustomDocumentForm::eventFilter(watched, event);
}

bool TCostDocumentForm::ExtraGridKeyDown(TDnDBGrid* grid, QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    cds::ClientDataSet* set = grid->DataSet();
    switch (event->key()) {
    // The key still reaches the grid afterwards. With 5 records, Down on record 5 sets read-only,
    // while on record 4 it just moves; an empty table counts as being on the last row.
    case Qt::Key_Down:
        // Down on the last row adds no row: the grid is read-only there.
        if (set && set->Active() && (set->RecordCount() == 0 || set->RecNo() >= set->RecordCount()))
            grid->SetReadOnly(true);
        return false;
    case Qt::Key_Delete:
        return ctrl;   // Ctrl+Del deletes nothing here
    // Only a plain Tab is handled here; with Shift, Ctrl or Alt it keeps its usual meaning.
    case Qt::Key_Tab:
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        grid->SetReadOnly(true);
        // With 4 columns, a selected index of 4 goes to the cancel button and an index of 3 to the
        // other grid. Without that button the focus moves to the other grid in both cases.
        if (grid == ctDBGridOther) {
            if (grid->SelectedIndex() >= grid->ColumnCount() && ctBitBtnCancel)
                ctBitBtnCancel->setFocus(Qt::TabFocusReason);
            else
                ctDBGridOtherDop->setFocus(Qt::TabFocusReason);
        } else {
            ctDBGridOther->setFocus(Qt::TabFocusReason);
        }
        return true;
    default:
        return false;
    }
}

// Triggers the write action instead of writing directly, so a disabled action also blocks the
// write. Nothing reports whether the write succeeded.
void TCostDocumentForm::WriteIfNeeded()
{
    if (QAction* write = Commands->Action(QStringLiteral("cmdWrite")); write && write->isEnabled() && Modified)
        write->trigger();
}

// Gives two answers: `focused` tells whether an extra grid has the focus, the result which table
// may be changed. Focused with a null result means the header is read-only or there is no
// document, and the callers then report the request as handled so that the main table is not
// changed instead.
TDnDataSet* TCostDocumentForm::FocusedExtraTable(bool& focused) const
{
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a cell editor inside the grid, so descendants count as well.
    const bool other = focus && (focus == ctDBGridOther || ctDBGridOther->isAncestorOf(focus));
    const bool dop = focus && (focus == ctDBGridOtherDop || ctDBGridOtherDop->isAncestorOf(focus));
    focused = other || dop;
    if (!focused || HeaderReadOnly() || !Document)
        return nullptr;
    return other ? Document->Extra1 : Document->Extra2;
}

bool TCostDocumentForm::AddExtraRow()
{
    bool focused = false;
    TDnDataSet* set = FocusedExtraTable(focused);
    if (!set)
        return focused;
    // The link to the document's journal id is set before InitExtraRow, so an override finds it
    // filled and adds only its own fields.
    set->Insert();
    set->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(RefIdOf(Document->JournalValue(QStringLiteral("_ID_")))));
    InitExtraRow(set);
    Modified = true;
    return true;
}

bool TCostDocumentForm::DeleteExtraRow()
{
    bool focused = false;
    TDnDataSet* set = FocusedExtraTable(focused);
    if (!set)
        return focused;
    // On an empty table nothing is deleted and Modified keeps its value, yet the result is still
    // true, which keeps the main table's delete from running.
    if (set->RecordCount() > 0) {
        set->ctClientDataSet1->Delete();
        Modified = true;
    }
    return true;
}
