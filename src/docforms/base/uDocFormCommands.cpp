/*
 * Builds the commands of a document form from a table and keeps them usable while the form works.
 * StandardCommand makes table entries, and TDocFormCommands turns them into actions for the menu,
 * the tool bar, the popup menu and the bottom buttons; its Idle then repeats the enabled state of
 * the base commands they mirror. The table and the list of actions share one index, so both must
 * keep the same order. TFillBusy blocks the form during a long filling through Hold and Release,
 * which outrank the mirrored state. The remaining functions add panels and fill or check reference
 * fields of a record.
 */
#include "docforms/base/uDocFormCommands.h"

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocumentHeaderCommands.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uCustomMDIForm.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QVBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// One row of the table below. Captions are UTF-8 and the other texts Latin-1, which decides how
// StandardCommand converts them; an empty shortcut or icon means the command has none.
struct TStandard
{
    // Serves as the search key and later as the object name of the action, so
    // TDocFormCommands::Action finds the command by the same text.
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    const char* Icon;
};

// The standard commands of document forms: caption, shortcut, icon.
const TStandard kStandard[] = {
    {"cmdWrite", "Записать", "F2", ""},
    {"cmdMakeActions", "Провести", "F3", "TECHNICAL"},
    {"cmdExit", "Закрыть", "", ""},
    {"cmdAddElement", "Новая строка", "Ins", "ELTINSERT"},
    {"cmdEdit", "Изменить", "F4", "ELTEDIT"},
    {"cmdCopy", "Копировать строку", "F9", "ELTCOPY"},
    {"cmdDelete", "Удалить", "Del", "ELTDELETE"},
    {"cmdRefresh", "Обновить", "F12", "REFRESH"},
    {"cmdDefNpp", "Перенумеровать", "", ""},
    {"cmdColumnsSetup", "Настроить колонки", "", ""},
    {"cmdCheckSumInDocument", "Пересчитать сумму", "", ""},
    {"cmdPrintDocument", "Печать документа", "F5", "PRINTER"},
    {"cmdEntries", "Проводки документа", "F6", "JURENT"},
    {"cmdPrintBuhSpravka", "Бухгалтерская справка", "Ctrl+F5", "PRINTBUHSPR"},
    {"cmdDocOsn", "Ввести на основании", "", ""},
    {"cmdAbout", "Описание", "", "ABOUT"},
};

// "Описание": what the document of the form is, by its kind.
void ShowDocumentDescription(TCustomDocumentForm* f)
{
    // Without a document or a kind title, the window title alone is shown.
    QString text = f->windowTitle();
    if (f->Document && !f->Document->KindTitle.isEmpty())
        text = f->Document->KindTitle + QStringLiteral("\r") + text;
    ShowMessageBox(text, QStringLiteral("Описание"), MB_ICONINFORMATION);
}

}  // namespace

// Looks the name up in the standard table. A name that is not there still gives a working command,
// with the name itself as caption and with no shortcut or icon, so a form can add commands of its
// own.
TDocFormCommand StandardCommand(const char* name, int group, int toolBarPlace, std::function<void()> handler,
                                QAction* mirror)
{
    for (const TStandard& s : kStandard)
        if (qstrcmp(s.Name, name) == 0)
            return {s.Name,  QString::fromUtf8(s.Caption), QString::fromLatin1(s.Shortcut), QString::fromLatin1(s.Icon),
                    group,   toolBarPlace,                 std::move(handler),              mirror};
    return {name, QString::fromLatin1(name), QString(), QString(), group, toolBarPlace, std::move(handler), mirror};
}

// Binds a standard name to the form's method and to the base action whose enabled state it
// follows. A name without a branch here gets an empty handler, and its action does nothing when
// triggered.
TDocFormCommand StandardCommand(TCustomDocumentForm* f, const char* name, int group, int toolBarPlace)
{
    const QString n = QString::fromLatin1(name);
    std::function<void()> run;
    QAction* mirror = nullptr;
    // Wraps an existing action instead of a method. The pointer is taken when the table is built,
    // so HeaderCommands has to exist by then; with a null pointer the command stays visible but
    // has no effect.
    auto trigger = [](QAction* a) { return [a] { if (a) a->trigger(); }; };
    if (n == QLatin1String("cmdWrite")) {
        run = [f] { f->cmdWriteExecute(); };
        mirror = f->cmdCustomElementWrite;
    } else if (n == QLatin1String("cmdMakeActions")) {
        run = [f] { f->cmdCustomMakeActionsExecute(); };
        mirror = f->cmdCustomMakeActions;
    } else if (n == QLatin1String("cmdExit")) {
        // There is no mirror here, so Idle leaves the command's enabled state alone unless it is
        // held.
        run = [f] { f->cmdCustomElementExitExecute(); };
    } else if (n == QLatin1String("cmdAddElement")) {
        run = [f] { f->cmdCustomAddElementExecute(); };
        mirror = f->cmdCustomAddElement;
    } else if (n == QLatin1String("cmdEdit")) {
        run = [f] { f->cmdCustomEditExecute(); };
        mirror = f->cmdCustomEdit;
    } else if (n == QLatin1String("cmdCopy")) {
        run = [f] { f->cmdCustomCopyExecute(); };
        mirror = f->cmdCustomCopy;
    } else if (n == QLatin1String("cmdDelete")) {
        run = [f] { f->cmdCustomDeleteExecute(); };
        mirror = f->cmdCustomDelete;
    } else if (n == QLatin1String("cmdRefresh")) {
        run = [f] { f->cmdCustomRefreshExecute(); };
    } else if (n == QLatin1String("cmdDefNpp")) {
        run = [f] { f->cmdCustomDefNppExecute(); };
        mirror = f->cmdCustomDefNpp;
    } else if (n == QLatin1String("cmdColumnsSetup")) {
        // The grid and the rows are read at the moment of the click, so a document assigned after
        // the table was built is still the one used.
        run = [f] { SetupGridColumnsFor(f->ctDBGrid, f->Document ? f->Document->Rows : nullptr); };
    } else if (n == QLatin1String("cmdCheckSumInDocument")) {
        run = [f] { f->RecalcDocumentTotals(false); };
        mirror = f->cmdCustomCheckSumInDocument;
    } else if (n == QLatin1String("cmdPrintDocument")) {
        run = trigger(f->HeaderCommands ? f->HeaderCommands->cmdCustomPrintDocument : nullptr);
    } else if (n == QLatin1String("cmdEntries")) {
        run = trigger(f->HeaderCommands ? f->HeaderCommands->cmdCustomEntries : nullptr);
    } else if (n == QLatin1String("cmdPrintBuhSpravka")) {
        run = trigger(f->HeaderCommands ? f->HeaderCommands->cmdCustomPrintBuhSpravka : nullptr);
    } else if (n == QLatin1String("cmdDocOsn")) {
        run = [f] { f->cmdCustomDocOsnExecute(); };
        mirror = f->cmdCustomDocOsn;
    } else if (n == QLatin1String("cmdAbout")) {
        run = [f] { ShowDocumentDescription(f); };
    }
    return StandardCommand(name, group, toolBarPlace, std::move(run), mirror);
}

// The two numbers are the menu group and the tool bar place, where 0 keeps a command off the bar.
// These places give add, edit, copy and delete (10 to 13), then refresh (20), then posting (40),
// with separators between the three parts.
QList<TDocFormCommand> StandardTableCommands(TCustomDocumentForm* f)
{
    return {StandardCommand(f, "cmdWrite", 1, 0),        StandardCommand(f, "cmdMakeActions", 1, 40),
            StandardCommand(f, "cmdExit", 1, 0),         StandardCommand(f, "cmdAddElement", 2, 10),
            StandardCommand(f, "cmdEdit", 2, 11),        StandardCommand(f, "cmdCopy", 2, 12),
            StandardCommand(f, "cmdDelete", 2, 13),      StandardCommand(f, "cmdRefresh", 3, 20),
            StandardCommand(f, "cmdDefNpp", 3, 0),       StandardCommand(f, "cmdColumnsSetup", 3, 0)};
}

QFormLayout* AddRowPanel(TCustomDocumentForm* form)
{
    auto* rowLayout = qobject_cast<QVBoxLayout*>(form->ctTabSheetGridElement->layout());
    auto* panel = new QWidget(form->ctTabSheetGridElement);
    panel->setObjectName(QStringLiteral("ctPanelEltSum"));
    auto* layout = new QFormLayout(panel);
    // The panel goes before the last item of the layout, which stays at the bottom. In an empty
    // layout the index is -1, and Qt then appends the panel.
    if (rowLayout)
        rowLayout->insertWidget(rowLayout->count() - 1, panel);
    return layout;
}

// Returns the layout for adding fields and hands the panel itself back through the last parameter,
// so that the caller can show or hide it as a whole. When into is null, placing the panel is the
// caller's task.
QFormLayout* AddFormPanel(QWidget* parent, QFormLayout* into, const char* name, QWidget** panel)
{
    *panel = new QWidget(parent);
    (*panel)->setObjectName(QString::fromLatin1(name));
    auto* layout = new QFormLayout(*panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (into)
        into->addRow(*panel);
    return layout;
}

TDocFormCommands::TDocFormCommands(TCustomMDIForm* form, const QList<TDocFormCommand>& table) : FForm(form), FTable(table)
{
    // The actions belong to this object and it belongs to the form, so they are destroyed together
    // with the form.
    ctActionManager = new QObject(form);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    // Collects non-empty shortcuts alone; otherwise each base command without a key would match in
    // the check that follows the loop.
    QList<QKeySequence> keys;
    for (const TDocFormCommand& c : FTable) {
        auto* a = new QAction(c.Caption, ctActionManager);
        a->setObjectName(QString::fromLatin1(c.Name));
        if (!c.Shortcut.isEmpty()) {
            a->setShortcut(QKeySequence(c.Shortcut));
            // The key works while the focus is in this form or its children, so several open forms
            // can use the same key without ambiguity.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            keys << a->shortcut();
        }
        // A command without an icon gets -1, and the property is set in either case.
        const int image = c.Icon.isEmpty() ? -1 : ImageIndexByName(c.Icon);
        a->setProperty("ImageIndex", image);
        if (!c.Icon.isEmpty()) {
            const QPixmap p = LoadGraphicsImage(c.Icon, true);
            if (!p.isNull())
                a->setIcon(QIcon(p));
        }
        // The handler is copied into the connection, and the form is its context, so the
        // connection ends when the form is destroyed.
        if (c.Handler)
            QObject::connect(a, &QAction::triggered, form, [h = c.Handler] { h(); });
        // Adding the action to the form makes its shortcut work there, even for a command that
        // appears in no menu or tool bar.
        form->addAction(a);
        FActions << a;
        // Remembered because Idle switches the key of this command on and off as the focus moves.
        if (QLatin1String(c.Name) == QLatin1String("cmdDelete"))
            FDelete = a;
        // Until the first idle step of an active form the command is as its base command.
        if (c.Mirror)
            a->setEnabled(c.Mirror->isEnabled());
    }
    // Base commands give up the keys of the form's own commands (one key, one command).
    for (QAction* base : form->findChildren<QAction*>())
        if (!FActions.contains(base) && keys.contains(base->shortcut()))
            base->setShortcut(QKeySequence());

    // "Действия": the table's order, a separator between groups.
    form->ctActionMainMenuBar->show();
    Actions = form->ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    int group = 0;
    for (int i = 0; i < FTable.size(); ++i) {
        if (FTable[i].Group < 0)
            continue;   // a button's command only
        // Compares with the group of the last command added, so commands of one group should stand
        // together in the table. Groups 1, 1, 2, 3 give two separators, and there is none before
        // the first command.
        if (!Actions->isEmpty() && FTable[i].Group != group)
            Actions->addSeparator();
        group = FTable[i].Group;
        Actions->addAction(FActions[i]);
    }
    // The tool bar: by place, a separator between the tens.
    QList<int> order;
    // Collects table indexes rather than actions, because the place is needed both for sorting and
    // for the separators.
    for (int i = 0; i < FTable.size(); ++i)
        if (FTable[i].ToolBarPlace > 0)
            order << i;
    // A stable sort keeps commands with equal places in the table's order.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return FTable[a].ToolBarPlace < FTable[b].ToolBarPlace; });
    form->ctActionToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int k = 0; k < order.size(); ++k) {
        // Integer division finds the tens: 13 and 20 give 1 and 2, so a separator comes between
        // them, while 10 and 13 stay together.
        if (k > 0 && FTable[order[k]].ToolBarPlace / 10 != FTable[order[k - 1]].ToolBarPlace / 10)
            form->ctActionToolBar->addSeparator();
        form->ctActionToolBar->addAction(FActions[order[k]]);
    }
    ctPopupMenu = new QMenu(form);
    ctPopupMenu->setObjectName(QStringLiteral("ctPopupMenu"));
    // The popup menu is built from the actions of the menu, so commands with a negative group are
    // missing from it too.
    TWindowServices::FillPopupMenu(ctPopupMenu, Actions->actions());
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the form's coordinates and must be converted for the popup. The
    // lambda uses this object, which therefore has to live as long as the menu can be requested.
    QObject::connect(form, &QWidget::customContextMenuRequested, ctPopupMenu,
                     [this, form](const QPoint& at) { ctPopupMenu->popup(form->mapToGlobal(at)); });
}

void TDocFormCommands::BindBottomButtons(TCustomDocumentForm* form)
{
    for (auto [button, name] : {std::pair{form->ctBitBtnOK, "cmdWrite"}, std::pair{form->ctBitBtnCancel, "cmdExit"},
                                std::pair{form->ctBitBtnPost, "cmdMakeActions"}}) {
        // A form whose table lacks the command keeps the button's former behaviour, since the loop
        // goes on before anything is disconnected.
        QAction* a = Action(QString::fromLatin1(name));
        if (!button || !a)
            continue;
        // Removes the earlier click handlers; without this one click would run both the old
        // handler and the action.
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QPushButton::clicked, a, &QAction::trigger);
        // The button follows the action from now on, and the line below sets the initial state,
        // for which no signal comes.
        QObject::connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
        button->setEnabled(a->isEnabled());
        FButtons.append({button, a});
    }
}

// An action sends no change signal when it is set to the state it already has, so a button
// switched directly by other code would stay out of step. This call brings the buttons back to
// their actions.
void TDocFormCommands::SyncButtons()
{
    for (const auto& [button, action] : FButtons)
        if (button)
            button->setEnabled(action->isEnabled());
}

// Searches by object name, which is the command's name in the table, and gives null when the table
// has no such command.
QAction* TDocFormCommands::Action(const QString& name) const
{
    for (QAction* a : FActions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TDocFormCommands::Idle(bool formActive, TDnDBGrid* grid)
{
    Idle(formActive, QList<TDnDBGrid*>{grid});
}

void TDocFormCommands::Idle(bool formActive, const QList<TDnDBGrid*>& grids)
{
    // A form in the background keeps its last state until it becomes active again.
    if (!formActive)
        return;
    if (FDelete) {
        QWidget* focused = QApplication::focusWidget();
        // The focus may be on the grid or on a widget inside it. A grid whose cell is being edited
        // does not count, so that Del removes characters in the editor and not the row.
        const bool inGrid = focused && std::any_of(grids.begin(), grids.end(), [focused](TDnDBGrid* grid) {
                                return grid && (focused == grid || grid->isAncestorOf(focused)) && !grid->IsEditing();
                            });
        const QKeySequence del(Qt::Key_Delete);
        // The shortcut is changed only when it differs from the wanted one, which spares a change
        // signal on each idle step.
        if (inGrid && FDelete->shortcut() != del)
            FDelete->setShortcut(del);
        else if (!inGrid && !FDelete->shortcut().isEmpty())
            FDelete->setShortcut(QKeySequence());
    }
    for (int i = 0; i < FTable.size(); ++i) {
        QAction* a = FActions[i];
        // Held commands are tested first; otherwise the mirror would enable them in the middle of
        // a filling.
        if (Held(a))
            a->setEnabled(false);
        else if (FTable[i].Mirror)
            a->setEnabled(FTable[i].Mirror->isEnabled());
    }
}

void TDocFormCommands::Hold(const QList<QAction*>& actions)
{
    for (QAction* a : actions)
        if (a) {
            // An action held twice is listed twice and needs two releases, because Release removes
            // one entry at a time.
            FHeld << a;
            a->setEnabled(false);
        }
}

// Does not enable anything. A mirrored command gets its state back at the next Idle of the active
// form; one without a mirror has to be enabled by the caller, as TFillBusy does.
void TDocFormCommands::Release(const QList<QAction*>& actions)
{
    for (QAction* a : actions)
        FHeld.removeOne(a);
}

bool TDocFormCommands::Held(QAction* action) const
{
    return FHeld.contains(action);
}

// ---------------------------------------------------------------------------------------------

TFillBusy::TFillBusy(TCustomMDIForm* form, TDocFormCommands* commands, const QList<QAction*>& held, TDnDataSet* rows,
                     const QList<QWidget*>& frozen)
    : FForm(form), FCommands(commands), FRows(rows)
{
    // The form cannot be closed while it is being filled. The former value is remembered, so
    // nested objects restore it correctly when they are destroyed in reverse order.
    if (form) {
        FCouldClose = form->CanClose;
        form->CanClose = false;
    }
    QList<QAction*> actions;
    for (QAction* a : held)
        if (a) {
            FHeld << a;
            actions << a;
        }
    // Holding through the commands object keeps Idle from enabling the actions again. Without that
    // object they are merely disabled.
    if (FCommands)
        FCommands->Hold(actions);
    else
        for (QAction* a : actions)
            a->setEnabled(false);
    if (FRows)
        FRows->SetControlsEnabled(false);
    // Only widgets that were enabled are remembered, so one that was disabled before the filling
    // remains disabled after it.
    for (QWidget* w : frozen)
        if (w && w->isEnabled()) {
            FFrozen << w;
            w->setEnabled(false);
        }
}

TFillBusy::~TFillBusy()
{
    // Actions destroyed in the meantime have become null pointers and are dropped from the list.
    QList<QAction*> actions;
    for (const QPointer<QAction>& a : FHeld)
        if (a)
            actions << a.data();
    // The commands and the rows are touched only while the form still exists, since their lifetime
    // is tied to it.
    if (FCommands && FForm)
        FCommands->Release(actions);
    // Enables the actions whatever their state was before. For mirrored ones the next Idle sets
    // the proper state, and those still held by someone else are disabled again there.
    for (QAction* a : actions)
        a->setEnabled(true);
    if (FRows && FForm)
        FRows->SetControlsEnabled(true);
    for (const QPointer<QWidget>& w : FFrozen)
        if (w)
            w->setEnabled(true);
    if (FForm)
        FForm->CanClose = FCouldClose;
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(QString());
}

QString TFillBusy::ProgressText(int done, int count)
{
    // Rounds down, so 199 of 200 shows 99% and the full 100% appears when the work is done. A
    // count of zero gives 100% and avoids the division.
    const int percent = count > 0 ? int(std::floor(double(done) / double(count) * 100.0)) : 100;
    return QStringLiteral("Выполнено - %1%").arg(percent);
}

void TFillBusy::Progress(int done, int count)
{
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(ProgressText(done, count));
}

// ---------------------------------------------------------------------------------------------

void RestrictChoiceToOwner(TRefChoiceFrame* frame, int ownerId)
{
    // An owner of 0 is replaced by -99, so the filter is still set to a definite value when no
    // owner has been chosen.
    if (frame && frame->Reference)
        frame->Reference->SetOwnerFilter(ownerId == 0 ? -99 : ownerId);
}

// Offers the default of the legal entity for an empty field and returns true only if the record
// was changed. A value already chosen is kept, and a read-only header is left alone.
bool TakeDefaultSettlementAccount(TDnDataSet* header, const QString& fieldKey, int legalEntityId, TRefChoiceFrame* frame)
{
    if (!header || header->ctClientDataSet1->ReadOnly() || RefIdOf(header->GetFieldValue(fieldKey)) != 0)
        return false;
    TAppConsole* console = AppConsole();
    const int account = console ? RefIdOf(console->LegalEntityOptionByKey(legalEntityId, QStringLiteral("_IDDEFLS_"))) : 0;
    if (account == 0)
        return false;
    header->Edit();
    header->SetFieldValue(fieldKey, cds::Value(account));
    header->Post();
    // The frame is synchronised after the post, so it shows the value that the record already
    // holds.
    if (frame)
        frame->SyncToID(account);
    return true;
}

namespace {

// Gives 0 for an empty id, an unavailable table and an element that is not found, so the caller
// cannot tell these cases apart.
int OwnerOfElement(const QString& tableKey, int id)
{
    if (id == 0)
        return 0;
    TDnDataSet set(nullptr, tableKey, -1, false, false);
    if (!set.IsReady)
        return 0;
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
    return set.RecordCount() > 0 ? RefIdOf(set.GetFieldValue(QStringLiteral("_OWNER_"))) : 0;
}

}  // namespace

bool ClearPersonOfAnotherWarehouse(TDnDataSet* header, const QString& personKey, const QString& warehouseKey,
                                   TRefChoiceFrame* personFrame)
{
    if (!header || header->ctClientDataSet1->ReadOnly())
        return false;
    const int person = RefIdOf(header->GetFieldValue(personKey));
    if (person == 0)
        return false;
    const QString book = QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ");
    // The person's owner is the warehouse. A person who is not found has owner 0, and so is
    // cleared when a warehouse is set and kept when the warehouse is empty as well.
    if (OwnerOfElement(book, person) == RefIdOf(header->GetFieldValue(warehouseKey)))
        return false;
    header->Edit();
    header->SetFieldValue(personKey, cds::Value(0));
    header->Post();
    if (personFrame)
        personFrame->SyncToID(0);
    return true;
}

bool TakeTheOnlyElement(TDnDataSet* set, const QString& fieldKey, const QString& tableKey, int ownerId,
                        TRefChoiceFrame* frame)
{
    // A filled field is respected, so repeated calls after each change of the owner do not replace
    // the user's choice.
    if (!set || set->ctClientDataSet1->ReadOnly() || RefIdOf(set->GetFieldValue(fieldKey)) != 0)
        return false;
    TDnDataSet book(nullptr, tableKey, -1, false, false);
    if (!book.IsReady)
        return false;
    book.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(ownerId), QStringLiteral("="), QStringLiteral("and"), true);
    // With no element there is nothing to take, and with two or more the choice is left to the
    // user.
    if (book.RecordCount() != 1)
        return false;
    const int id = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
    set->Edit();
    set->SetFieldValue(fieldKey, cds::Value(id));
    set->Post();
    if (frame)
        frame->SyncToID(id);
    return true;
}

bool CheckReferenceWriteRight(const QString& tableKey)
{
    TShellServices* shell = ShellServices();
    // Without shell services there is nobody to ask, and the answer is yes.
    return !shell || shell->CheckWriteAccess(tableKey);
}

void LogReferenceChange(const QString& tableKey, int elementId, const QString& description)
{
    TShellServices* shell = ShellServices();
    // The event is written only if the session's protocol is a journal protocol; otherwise the
    // call does nothing. For element 25 the text ends with " ID_=25".
    auto* protocol = shell ? dynamic_cast<TJournalProtocol*>(shell->SessionProtocol()) : nullptr;
    if (protocol)
        protocol->LogEvent(QStringLiteral("Изменение"), tableKey, 1, -1,
                           description + QStringLiteral(" ID_=") + QString::number(elementId));
}
