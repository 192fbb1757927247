/*
 * Runs the window over one record of a reference book: LoadControls fills the bound controls from
 * the record and StoreControls reads them back, both walking the same binding list. A write goes
 * from button or key through an action to the form's own checks, then to storing the controls, the
 * insert checks, posting and saving through the book, and ends by refreshing the calling list and
 * reloading the controls. FIsModified, the data set's pending changes and the focused edit
 * together decide whether the write is enabled and whether closing asks a question. Key handling
 * is installed at the first show, when controls added after this constructor exist too.
 */
#include "windows/elementforms/uCustomElementRefForm.h"

#include <algorithm>

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uWindowServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Values are read and set by a key with a leading underscore, while bindings and FindField use the
// name without it: "CODE_" gives "_CODE_".
QString Key(const QString& column)
{
    return QLatin1Char('_') + column;
}

}  // namespace

// A book that is not a TReferenceCustom leaves FReference null. The window is still built, with
// its bound controls disabled, and the methods that touch the record test for null first.
TCustomElementRefForm::TCustomElementRefForm(const QString& kind, QObject* book, const QString& caption, int imageIndex,
                                             QWidget* parent)
    : TCustomMDIForm(book, caption, imageIndex,
                     qobject_cast<TReferenceCustom*>(book) ? qobject_cast<TReferenceCustom*>(book)->WindowName : QString(),
                     QStringLiteral("FORM_ELEMENT_") + kind, QString(), 0, parent)
    , Kind(kind)
    , FReference(qobject_cast<TReferenceCustom*>(book))
{
    // The window frees itself once a close is accepted, so a plain pointer to it must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    if (ctActionToolBar)
        ctActionToolBar->hide();

    auto* actions = new QObject(this);
    actions->setObjectName(QStringLiteral("ctActionManager"));
    cmdWrite = AddWindowAction(actions, "cmdWrite", QStringLiteral("Записать"), QStringLiteral("F2"), "");
    cmdExit = AddWindowAction(actions, "cmdExit", QStringLiteral("Закрыть"), QString(), "");
    auto* list = new QObject(this);
    list->setObjectName(QStringLiteral("ActionList1"));
    cmdCustomElementWrite = AddWindowAction(list, "cmdCustomElementWrite", QStringLiteral("Записать"), QString(), "");
    cmdCustomElementExit = AddWindowAction(list, "cmdCustomElementExit", QStringLiteral("Закрыть"), QString(), "");
    // The two write actions differ: cmdWrite runs CheckBeforeWrite first, cmdCustomElementWrite
    // goes straight to the common write. Both exit actions share one handler.
    connect(cmdWrite, &QAction::triggered, this, [this] { cmdWriteExecute(); });
    connect(cmdExit, &QAction::triggered, this, [this] { cmdCustomElementExitExecute(); });
    connect(cmdCustomElementWrite, &QAction::triggered, this, [this] { cmdCustomElementWriteExecute(); });
    connect(cmdCustomElementExit, &QAction::triggered, this, [this] { cmdCustomElementExitExecute(); });

    // The card's body is the window's main panel: a card larger than the area scrolls, its
    // buttons staying in sight below it.
    QWidget* body = ctPanelMain;
    auto* layout = new QVBoxLayout(body);
    ctPanelCode = new QFrame(body);
    ctPanelCode->setObjectName(QStringLiteral("ctPanelCode"));
    auto* codeRow = new QHBoxLayout(ctPanelCode);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(new QLabel(QStringLiteral("Код"), ctPanelCode));
    ctDBEditCode = new QLineEdit(ctPanelCode);
    ctDBEditCode->setObjectName(QStringLiteral("ctDBEditCode"));
    ctDBEditCode->setMaximumWidth(160);
    codeRow->addWidget(ctDBEditCode);
    codeRow->addWidget(new QLabel(QStringLiteral("Наименование"), ctPanelCode));
    ctDBEditDescr = new QLineEdit(ctPanelCode);
    ctDBEditDescr->setObjectName(QStringLiteral("ctDBEditDescr"));
    codeRow->addWidget(ctDBEditDescr, 1);
    layout->addWidget(ctPanelCode);
    ctPageControl = new QTabWidget(body);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    ctTabSheetCommonInfo = new QWidget;
    ctTabSheetCommonInfo->setObjectName(QStringLiteral("ctTabSheetCommonInfo"));
    // The layout installs itself on the page passed as its parent, so no pointer is kept; it is
    // reached through the page's layout().
    new QVBoxLayout(ctTabSheetCommonInfo);
    ctPageControl->addTab(ctTabSheetCommonInfo, QString());
    ctPageControl->tabBar()->hide();
    layout->addWidget(ctPageControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Without a bottom panel the buttons are parented to the body and laid out as its last row.
    QWidget* buttonsParent = ctPanelBottom ? static_cast<QWidget*>(ctPanelBottom) : body;
    ctBitBtnOK = new QPushButton(QStringLiteral("Записать"), buttonsParent);
    ctBitBtnOK->setObjectName(QStringLiteral("ctBitBtnOK"));
    ctBitBtnCancel = new QPushButton(QStringLiteral("Закрыть"), buttonsParent);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    buttons->addWidget(ctBitBtnOK);
    buttons->addWidget(ctBitBtnCancel);
    if (ctPanelBottom) {
        if (!ctPanelBottom->layout())
            new QHBoxLayout(ctPanelBottom);
        ctPanelBottom->layout()->setContentsMargins(6, 2, 6, 2);
        ctPanelBottom->layout()->addItem(buttons);
        // The panel serves as a parking place for the focus: showEvent and the common write send
        // it here when no edit is to have it.
        ctPanelBottom->setFocusPolicy(Qt::StrongFocus);
    } else {
        layout->addLayout(buttons);
    }
    // The buttons trigger the actions instead of calling the handlers, so a click and the F2 key
    // take the same path.
    connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);
    // The empty tool bar takes no room.
    if (ControlBar1)
        ControlBar1->hide();

    // Binding comes before LoadControls, because Bind only registers a control and shows nothing.
    // A derived form that binds more controls has to load again afterwards.
    Bind(ctDBEditCode, QStringLiteral("CODE_"), TBindKind::Text);
    Bind(ctDBEditDescr, QStringLiteral("DESCR_"), TBindKind::Text);
    LoadControls();
    // The window layout of the kind, except for the books whose forms lay themselves out.
    static const QStringList ownLayout = {QStringLiteral("СПРАВОЧНИК.ФИЗ_ЛИЦА"), QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"),
                                          QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ")};
    if (!FReference || !ownLayout.contains(FReference->TableKey))
        LoadFormSettings();
}

TCustomElementRefForm::~TCustomElementRefForm()
{
    SaveFormSettings();
}

// Gives 0 without a book. That is none of the modes, so the "mode > 2" tests for a new record fail
// as they should.
int TCustomElementRefForm::ElementMode() const
{
    return FReference ? FReference->ElementFormMode : 0;
}

// A null caller is ignored and an earlier one kept. The name is stored beside the guarded pointer
// because RefreshCaller compares it with the object's current name before using the caller.
void TCustomElementRefForm::SetCaller(QObject* caller)
{
    if (!caller)
        return;
    FCaller = caller;
    FCallerName = caller->objectName();
}

void TCustomElementRefForm::ShowInvalidValue(const QString& text)
{
    const QString t = text.trimmed();
    ShowMessageBox(t.isEmpty() ? QStringLiteral("Недопустимое значение реквизита!")
                               : QStringLiteral("Недопустимое значение реквизита \n") + t + QStringLiteral(" !"),
                   QStringLiteral("Контроль данных"), MB_ICONERROR);
}

// Registers the control and arranges for user changes to set FIsModified. Line edits, check boxes,
// combo boxes and radio buttons offer signals that fire for user actions only, so values set by
// code do not mark the form.
void TCustomElementRefForm::Bind(QWidget* control, const QString& column, TBindKind kind)
{
    TBinding b;
    b.Control = control;
    b.Column = column;
    b.Kind = kind;
    FBindings << b;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textEdited, this, [this] { FIsModified = true; });
    else if (auto* check = qobject_cast<QCheckBox*>(control))
        connect(check, &QCheckBox::clicked, this, [this] { FIsModified = true; });
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            // textChanged fires for text set by code as well, so only a change made while the memo
            // has the focus counts. The date edit below is guarded in the same way.
            if (memo->hasFocus())
                FIsModified = true;
        });
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::activated, this, [this] { FIsModified = true; });
    else if (kind == TBindKind::Radio)
        for (QRadioButton* button : control->findChildren<QRadioButton*>())
            connect(button, &QRadioButton::clicked, this, [this] { FIsModified = true; });
    else if (auto* date = qobject_cast<QDateEdit*>(control))
        connect(date, &QDateEdit::userDateChanged, this, [this, date] {
            if (date->hasFocus())
                FIsModified = true;
        });
    // Bind sets the enabled state in both directions: a control disabled earlier becomes enabled
    // when the record is writable. A form that wants a bound control disabled must do that after
    // binding it.
    const bool readOnly = !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
    control->setEnabled(!readOnly);
}

// Drops every entry of the control, so LoadControls and StoreControls pass it by from then on. The
// widget itself is not touched and keeps its last contents.
void TCustomElementRefForm::Unbind(QWidget* control)
{
    FBindings.erase(std::remove_if(FBindings.begin(), FBindings.end(), [control](const TBinding& b) { return b.Control == control; }),
                    FBindings.end());
}

// Whether the box is ticked depends on CheckedValue, so the controls are loaded again: with a
// checked value of "2" a stored "2" now shows as ticked. The reload covers all bindings and
// replaces typing not yet stored, so call this while the form is being set up.
void TCustomElementRefForm::SetCheckValues(QWidget* control, const QString& checked, const QString& unchecked)
{
    for (TBinding& b : FBindings)
        if (b.Control == control) {
            b.CheckedValue = checked;
            b.UncheckedValue = unchecked;
        }
    LoadControls();
}

void TCustomElementRefForm::LoadControls()
{
    if (!FReference || !FReference->MainDataSet)
        return;
    TDnDataSet* set = FReference->MainDataSet;
    for (const TBinding& b : FBindings) {
        // A column the book's table lacks is skipped, and its control stays as it is.
        // StoreControls makes the same test, so such a control is never written.
        if (!set->ctClientDataSet1->FindField(b.Column))
            continue;
        const cds::Value v = set->GetFieldValue(Key(b.Column));
        // With signals blocked, showing a value is not taken for an edit. Other listeners of the
        // control hear nothing either, so code that depends on its value must be run separately
        // after a load.
        const QSignalBlocker block(b.Control);
        switch (b.Kind) {
        case TBindKind::Text:
        case TBindKind::Number:
            static_cast<QLineEdit*>(b.Control)->setText(b.Kind == TBindKind::Text ? v.toString().trimmed() : v.toString());
            break;
        case TBindKind::Check:
            static_cast<QCheckBox*>(b.Control)->setChecked(v.toString().trimmed() == b.CheckedValue);
            break;
        case TBindKind::Memo:
            static_cast<QPlainTextEdit*>(b.Control)->setPlainText(v.toString());
            break;
        case TBindKind::Date:
            static_cast<QDateEdit*>(b.Control)->setDate(v.toDate());
            break;
        case TBindKind::Combo:
            // findText gives -1 for a text that is not among the items, and the box then shows no
            // choice. StoreControls skips index -1, so the stored value survives.
            static_cast<QComboBox*>(b.Control)->setCurrentIndex(static_cast<QComboBox*>(b.Control)->findText(v.toString().trimmed()));
            break;
        case TBindKind::Radio:
            for (QRadioButton* button : b.Control->findChildren<QRadioButton*>()) {
                const QSignalBlocker blockButton(button);
                // An exclusive group does not let its checked button be unchecked by code.
                // Switching exclusiveness off for the moment allows a state with no button
                // checked, as when "3" is stored and the buttons carry "1" and "2".
                button->setAutoExclusive(false);
                button->setChecked(button->property("Value").toString() == v.toString().trimmed());
                button->setAutoExclusive(true);
            }
            break;
        }
    }
}

// Works in two passes: the first reads every control and collects the values that differ, the
// second writes them. The first unreadable number ends the call before the record is put into
// edit.
bool TCustomElementRefForm::StoreControls()
{
    if (!FReference || !FReference->MainDataSet)
        return false;
    TDnDataSet* set = FReference->MainDataSet;
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    // A read-only record has nothing to store, which counts as success so that callers can go on.
    if (cds->ReadOnly())
        return true;
    // Every value is read first: a value that does not read leaves the record untouched.
    QList<QPair<QString, cds::Value>> values;
    for (const TBinding& b : FBindings) {
        if (!cds->FindField(b.Column))
            continue;
        cds::Value v;
        switch (b.Kind) {
        case TBindKind::Text:
            v = cds::Value(static_cast<QLineEdit*>(b.Control)->text());
            break;
        // Accepts a comma or a dot as decimal sign and spaces between digits: "1 234,5" becomes
        // "1234.5" and reads as 1234.5. An empty field means 0, while "12a" is reported, gets the
        // focus back and stops the store.
        case TBindKind::Number: {
            QString text = static_cast<QLineEdit*>(b.Control)->text().trimmed();
            text.replace(QLatin1Char(','), QLatin1Char('.'));
            text.remove(QLatin1Char(' '));
            bool ok = true;
            const double d = text.isEmpty() ? 0.0 : text.toDouble(&ok);
            if (!ok) {
                ShowInvalidValue(static_cast<QLineEdit*>(b.Control)->text());
                b.Control->setFocus();
                return false;
            }
            // An integer column takes the whole part only: 12.7 is stored as 12.
            v = cds->FindField(b.Column)->DataType() == cds::FieldType::Integer ? cds::Value(qint64(d)) : cds::Value(d);
            break;
        }
        case TBindKind::Check:
            v = cds::Value(static_cast<QCheckBox*>(b.Control)->isChecked() ? b.CheckedValue : b.UncheckedValue);
            break;
        case TBindKind::Memo:
            v = cds::Value(static_cast<QPlainTextEdit*>(b.Control)->toPlainText());
            break;
        case TBindKind::Date:
            v = cds::Value(static_cast<QDateEdit*>(b.Control)->date());
            break;
        case TBindKind::Combo:
            // With no item chosen the column is left alone, not cleared.
            if (static_cast<QComboBox*>(b.Control)->currentIndex() < 0)
                continue;
            v = cds::Value(static_cast<QComboBox*>(b.Control)->currentText());
            break;
        case TBindKind::Radio: {
            QString value;
            bool any = false;
            for (QRadioButton* button : b.Control->findChildren<QRadioButton*>())
                if (button->isChecked()) {
                    value = button->property("Value").toString();
                    any = true;
                }
            // The same holds for a radio group without a checked button: the record keeps its
            // value.
            if (!any)
                continue;
            v = cds->FindField(b.Column)->DataType() == cds::FieldType::Integer ? cds::Value(value.toLongLong()) : cds::Value(value);
            break;
        }
        }
        const cds::Value old = set->GetFieldValue(Key(b.Column));
        // Text, radio and combo values are compared trimmed, since LoadControls matches or shows
        // them trimmed. A stored "abc " shown as "abc" is therefore no change, and merely opening
        // a record does not make it dirty. The other kinds are compared as values.
        const bool same = (b.Kind == TBindKind::Text || b.Kind == TBindKind::Radio || b.Kind == TBindKind::Combo) ? old.toString().trimmed() == v.toString().trimmed()
                                                                                    : old == v;
        if (!same)
            values.append({Key(b.Column), v});
    }
    // Returning before Edit keeps an unchanged record out of the edit state.
    if (values.isEmpty())
        return true;
    set->Edit();
    for (const auto& [key, v] : values)
        set->SetFieldValue(key, v, true);
    return true;
}

// Feeds both the state of the write commands and the question on closing. A read-only record never
// needs a write, whatever was typed.
bool TCustomElementRefForm::WriteNeeded() const
{
    if (!FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly())
        return false;
    if (FIsModified || FReference->MainDataSet->HasChanges(false))
        return true;
    // Typing in a line edit that was never bound does not set FIsModified. Qt's own modified flag
    // catches it, but only while that edit has the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit) && edit->isModified())
        return true;
    return false;
}

bool TCustomElementRefForm::cmdWriteExecute()
{
    // The checks run before the controls are stored: they see the new input in the controls while
    // the record may still hold the old values.
    if (!CheckBeforeWrite())
        return false;
    return cmdCustomElementWriteExecute();
}

// The common write. It returns false without saving when the book is missing or read-only, a value
// does not read, the code of a new record is taken or CanWrite refuses; the window then stays open
// with the input in place.
bool TCustomElementRefForm::cmdCustomElementWriteExecute()
{
    if (!FReference || !FReference->MainDataSet)
        return false;
    TDnDataSet* set = FReference->MainDataSet;
    // The right to write is the record's: a book open read-only for the user saves nothing,
    // whatever controls are enabled.
    if (set->ctClientDataSet1->ReadOnly()) {
        ShowMessageBox(QStringLiteral("Недостаточно прав для записи в справочник!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
        return false;
    }
    if (!StoreControls())
        return false;
    IsWriteProcess = true;
    // The guard lowers IsWriteProcess on every way out, early returns and exceptions included. A
    // plain assignment at the end would be missed by the returns below.
    struct TEnd { bool& Flag; ~TEnd() { Flag = false; } } end{IsWriteProcess};
    const int mode = ElementMode();
    // Modes 3 to 5 insert a record. A new group gets _ELEMENT_ "0" and a new element "1", while a
    // copy (mode 5) keeps the value it was copied with.
    if (mode > 2) {
        set->Edit();
        if (mode == 3)
            set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("0")), true);
        else if (mode == 4)
            set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
        set->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), true);
        set->Post();
        // The code is read back from the posted record, so the uniqueness test sees what would be
        // saved. On a duplicate the mode stays above 2, and the next attempt runs the same test
        // again.
        const QString code = set->GetFieldValue(QStringLiteral("_CODE_")).toString();
        if (!FReference->IsCodeUnique(code)) {
            ShowMessageBox(QStringLiteral("Такой код уже существует!"), QStringLiteral("Режим вставки"), MB_ICONERROR);
            if (ctDBEditCode && ctDBEditCode->isVisible())
                ctDBEditCode->setFocus();
            else if (ctPanelBottom)
                ctPanelBottom->setFocus();
            return false;
        }
    }
    set->Post();
    if (!CanWrite())
        return false;
    FReference->GetCurrentItem(false);
    const bool saved = FReference->SaveLogged();
    if (saved) {
        for (const TBinding& b : FBindings)
            if (auto* edit = qobject_cast<QLineEdit*>(b.Control))
                edit->setModified(false);
        // A new record is an edited one from now on: a second write must not insert again.
        if (mode > 2)
            FReference->ElementFormMode = 1;
    }
    RefreshCaller();
    FReference->ModifyOpenDataSets();
    if (saved)
        FIsModified = false;
    else
        ShowMessageBox(QStringLiteral("Ошибка записи информации!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
    // Shows what the record holds after the write, which may differ from what was typed.
    LoadControls();
    if (ctPanelBottom)
        ctPanelBottom->setFocus();
    return saved;
}

// Brings the list that opened the form up to date and puts it on this record. It does nothing when
// the caller is gone, has changed its name, shows another table or has unsaved changes of its own.
void TCustomElementRefForm::RefreshCaller()
{
    auto* caller = qobject_cast<TReferenceCustom*>(FCaller.data());
    if (!caller || caller->objectName() != FCallerName || !caller->MainDataSet || !FReference)
        return;
    if (caller->TableKey != FReference->TableKey || caller->MainDataSet->HasChanges(false))
        return;
    const int mode = ElementMode();
    // In modes up to 2 a list of 10000 records or more is not reloaded; one of 9999 still is.
    if (mode <= 2 && caller->MainDataSet->ctClientDataSet1->RecordCount() >= 10000)
        return;
    const qint64 id = FReference->MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt();
    const qint64 parent = FReference->MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")).toInt();
    caller->SelectedId = int(id);
    caller->RefreshAll();
    // Outside list mode the groups above the record are brought in before it is located. A parent
    // of 0 means there are none to bring in.
    if (!caller->ListMode && parent > 0)
        caller->IncludeParentGroups(int(parent));
    caller->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id));
}

// Storing first turns typed values into pending changes of the record, which WriteNeeded then
// reports when the window is asked to close.
void TCustomElementRefForm::cmdCustomElementExitExecute()
{
    if (FReference && FReference->MainDataSet && !FReference->MainDataSet->ctClientDataSet1->ReadOnly())
        StoreControls();
    close();
}

// A close that does not come from the exit command has stored nothing yet. FIsModified raises the
// question in that case, and cmdWriteExecute stores the controls itself.
bool TCustomElementRefForm::FormCloseQuery()
{
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    // A failed write keeps the window open with the user's typing.
    return AskToSaveChanges(WriteNeeded(), [this] { return cmdWriteExecute(); });
}

// The state is worked out anew at each idle pass, so WriteNeeded has to stay cheap. While the
// actions are disabled, F2 does nothing.
void TCustomElementRefForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    const bool enabled = WriteNeeded();
    cmdWrite->setEnabled(enabled);
    cmdCustomElementWrite->setEnabled(enabled);
    ctBitBtnOK->setEnabled(enabled);
}

// Puts the focus into the first usable line edit. isVisibleTo also passes over edits on a page
// that is not the current one.
void TCustomElementRefForm::showEvent(QShowEvent* e)
{
    TCustomMDIForm::showEvent(e);
    InstallKeys();
    const bool readOnly = !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
    if (!readOnly)
        for (QLineEdit* edit : findChildren<QLineEdit*>())
            if (edit->isEnabled() && edit->isVisibleTo(this)) {
                edit->setFocus();
                return;
            }
    if (ctPanelBottom)
        ctPanelBottom->setFocus();
}

// Runs once and covers the widgets existing at the first show. One created later has no filter, so
// Enter and Escape pressed in it do not come through here.
void TCustomElementRefForm::InstallKeys()
{
    if (FKeysInstalled)
        return;
    FKeysInstalled = true;
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TCustomElementRefForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(watched);
        // Enter moves on to the next control like Tab, but only from single-line fields, check
        // boxes and dates. A memo keeps Enter for its line breaks and a button for its own
        // handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier
            && (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QDateEdit*>(w))) {
            focusNextChild();
            return true;
        }
        // Deletion on close is deferred by Qt, so the form and the watched widget still exist when
        // the filter returns.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            cmdCustomElementExitExecute();
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}
