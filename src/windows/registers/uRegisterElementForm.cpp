/*
 * Builds the window of a materials or goods card and keeps its fields, the card's data set and the
 * write command in step. TCardWindowParts and the free functions work on a form and a data set
 * passed to them; TRegisterElementForm adds the fields and the unit cost check. Values reach the
 * fields through ShowValues, and typed text comes back through TakeEdit when a field is left and
 * again before a check or a write. The idle handler switches the write command, and closing asks
 * about unsaved changes.
 */
#include "windows/registers/uRegisterElementForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegisterElement.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

// Must run before anything that uses cmdWrite, cmdExit or the two buttons. The actions get no
// handlers here; the window connects its own, and the buttons trigger the actions so that both
// ways lead to the same handler.
void TCardWindowParts::MakeCardCommands(TCustomMDIForm* form, QHBoxLayout* bottom)
{
    ctActionManager = new QObject(form);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    auto make = [form, this](const char* name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, ctActionManager);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // Limits F2 and F12 to the window that holds the focus, so several open cards do not
        // compete for the same keys. This context works through the widget the action is added to,
        // hence the addAction below.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        form->addAction(a);
        return a;
    };
    cmdWrite = make("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2));
    cmdExit = make("cmdExit", QStringLiteral("Закрыть"), QKeySequence());
    cmdRefresh = make("cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12));
    QMenu* menu = form->ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdWrite, cmdRefresh, cmdExit});
    ctPopupMenu = new QMenu(form);
    TWindowServices::FillPopupMenu(ctPopupMenu, menu->actions());
    form->ctActionToolBar->hide();
    ctBitBtnOK = new TDnButton(form->ctPanelBottom);
    ctBitBtnOK->setObjectName(QStringLiteral("ctBitBtnOK"));
    ctBitBtnOK->setText(QStringLiteral("Записать"));
    ctBitBtnCancel = new TDnButton(form->ctPanelBottom);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    ctBitBtnCancel->setText(QStringLiteral("Закрыть"));
    bottom->addWidget(ctBitBtnOK);
    bottom->addWidget(ctBitBtnCancel);
    QObject::connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    QObject::connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);
}

void TCardWindowParts::ShowCardEdits(TDnDataSet* set)
{
    for (auto it = Edits.cbegin(); it != Edits.cend(); ++it) {
        // Keys carry a leading underscore that the field names lack: "_BCOL_" is looked up as
        // "BCOL_". An edit whose field is absent from the table keeps its text.
        if (!set->ctClientDataSet1->FindField(it.key().mid(1)))
            continue;
        it.value()->setText(CardValueText(set, it.key(), it.value()->property("Decimals").toInt()));
        // A field counts as typed in only after the user changes it, which TakeCardEdit and
        // UpdateWriteCommand rely on.
        it.value()->setModified(false);
    }
}

void TCardWindowParts::UpdateWriteCommand(TDnDataSet* set)
{
    if (!cmdWrite || !set)
        return;
    bool typed = false;
    // Catches text in a field that still has the focus and so has not reached the data set yet.
    for (QLineEdit* e : Edits)
        typed = typed || e->isModified();
    cmdWrite->setEnabled(set->HasChanges() || Edited || typed);
    ctBitBtnOK->setEnabled(cmdWrite->isEnabled());
}

// Returns whether the window may close. Yes returns the result of the write, so a failed write
// keeps the window open; No lets it close without writing; Cancel keeps it open.
bool TCardWindowParts::AskToWriteOnClose(bool canClose, const QString& title, const std::function<bool()>& write)
{
    if (!canClose || !cmdWrite->isEnabled())
        return true;
    const int answer = AskSaveChanges(title);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return write();
    return true;
}

namespace uRegisterElementForm {

// Enter in a control of a card window is Tab; Esc closes the window.
class TCardKeys : public QObject
{
public:
    TCardKeys(TCustomMDIForm* form, QAction* exit) : QObject(form), FExit(exit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        // The keypad modifier is let through so that Enter on the numeric pad works too;
        // combinations with Shift, Ctrl or Alt go on to the control.
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The control gets Tab instead: leaving it finishes its edit.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // sendEvent delivers at once, so an event on the stack is enough. The Tab passes
            // through this same filter again and is let through, as it is neither Enter nor Esc.
            QCoreApplication::sendEvent(watched, &tab);
            return true;
        }
        if (key->key() == Qt::Key_Escape && FExit) {
            FExit->trigger();
            return true;
        }
        return false;
    }

private:
    // Becomes null if the action is destroyed first; Esc then goes on to the control.
    QPointer<QAction> FExit;
};

} // namespace uRegisterElementForm

// The filter object belongs to the form, so it lives as long as the window. Null entries in the
// list are skipped.
void TCardWindowParts::InstallCardKeys(TCustomMDIForm* form, const QList<QWidget*>& controls)
{
    auto* keys = new uRegisterElementForm::TCardKeys(form, cmdExit);
    for (QWidget* w : controls)
        if (w)
            w->installEventFilter(keys);
}

void TCardWindowParts::ShowFocusedControl(TCustomMDIForm* form)
{
    QWidget* focused = QApplication::focusWidget();
    // This runs on every idle pass, so it acts only when the focus has moved to another control.
    // Without the comparison the text would be selected again while the user types, and the next
    // key would replace it.
    if (!focused || !form->isAncestorOf(focused) || focused == LastFocused)
        return;
    LastFocused = focused;
    // The status line tells the user what the field is for (its hint); the control's own name is
    // the program's business.
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(focused->toolTip());
    auto* edit = qobject_cast<QLineEdit*>(focused);
    if (edit && edit->objectName() != QLatin1String("ctDBEdit") && Edits.values().contains(edit))
        edit->selectAll();
}

// Decimals of 0 or more mark a number, so 12.5 with 2 gives "12.50"; -1 leaves the choice between
// date and text to the value itself. Null gives an empty text.
QString CardValueText(TDnDataSet* set, const QString& key, int decimals)
{
    const cds::Value v = set->GetFieldValue(key);
    if (v.isNull())
        return {};
    if (decimals >= 0)
        return QString::number(v.toDouble(), 'f', decimals);
    const QDate d = v.toDate();
    // 30.12.1899 is the zero of the TDateTime type and stands for no date, so it is shown as
    // empty.
    if (d.isValid())
        return d == QDate(1899, 12, 30) ? QString() : d.toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString().trimmed();
}

bool TakeCardEdit(TDnDataSet* set, const QString& key, QLineEdit* e)
{
    // An untouched field is not written back, because its text may be rounded: a stored 33.3333334
    // shown as 33.333333 keeps its digits.
    if (!set || !e || !e->isModified() || set->ctClientDataSet1->ReadOnly())
        return false;
    if (set->ctClientDataSet1->State() == cds::DataSetState::Browse)
        set->Edit();
    const int decimals = e->property("Decimals").toInt();
    QString text = e->text().trimmed();
    if (decimals >= 0) {
        // Spaces, non-breaking spaces and the decimal comma are accepted: "1 234,50" becomes
        // "1234.50". Text that is not a number, an empty one included, is stored as 0.
        text.remove(QLatin1Char(' ')).remove(QChar(0xA0)).replace(QLatin1Char(','), QLatin1Char('.'));
        set->SetFieldValue(key, cds::Value(text.toDouble()));
    } else if (set->GetFieldValue(key).toDate().isValid() || key.contains(QLatin1String("DATE"))) {
        // The key test lets an empty field such as _GODNDATE_ take a date although it holds none
        // yet. Text that does not fit the pattern, an empty one included, stores null.
        const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        set->SetFieldValue(key, d.isValid() ? cds::Value(d) : cds::Value());
    } else {
        set->SetFieldValue(key, cds::Value(text), true);
    }
    set->Post();
    // The same edit may be offered again by the write or the cost check; with the flag cleared,
    // that second call does nothing.
    e->setModified(false);
    return true;
}

TRegisterElementForm::TRegisterElementForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                           const QString& windowName, const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    // Closing destroys the window, and its destructor then deletes the card.
    setAttribute(Qt::WA_DeleteOnClose);
    Card = qobject_cast<TRegisterElement*>(ownerAggregate);
    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->setContentsMargins(8, 2, 8, 2);
    MakeCardCommands(this, bottom);
    bottom->addStretch();
    connect(cmdWrite, &QAction::triggered, this, &TRegisterElementForm::cmdWriteExecute);
    connect(cmdExit, &QAction::triggered, this, [this] {
        ApplicationEvents1Idle();
        close();
    });
    connect(cmdRefresh, &QAction::triggered, this, [this] {
        // Refreshing is skipped while there is something to write, so that re-reading does not
        // replace the user's corrections.
        if (Card && !cmdWrite->isEnabled()) {
            Card->MainDataSet->Refresh();
            ShowValues();
        }
    });
    // Without a card the window keeps its commands but gets no fields; the methods below check
    // Card for this reason.
    if (!Card || !Card->MainDataSet)
        return;

    const bool readOnly = Card->MainDataSet->ctClientDataSet1->ReadOnly();
    const bool goods = Card->IsGoods();
    auto* main = new QVBoxLayout(ctPanelMain);
    // Makes one titled box of labelled edits and enters each edit in Edits under its underscored
    // key. The box is returned so that the ones that may be hidden can be kept.
    auto group = [this, main](const QString& title, const QList<TCardColumn>& columns) {
        auto* box = new QGroupBox(title, ctPanelMain);
        auto* form = new QFormLayout(box);
        for (const TCardColumn& c : columns) {
            auto* edit = new QLineEdit(box);
            const QString key = QLatin1Char('_') + QString::fromLatin1(c.Key);
            edit->setObjectName(QStringLiteral("ctDBEdit") + QString::fromLatin1(c.Key).remove(QLatin1Char('_')));
            edit->setProperty("Decimals", c.Decimals);
            edit->setReadOnly(!c.Editable);
            Edits.insert(key, edit);
            form->addRow(QString::fromUtf8(c.Caption), edit);
            // textEdited comes from the user's typing and not from setText, so ShowValues does not
            // mark the card as edited.
            if (c.Editable)
                connect(edit, &QLineEdit::textEdited, this, [this] { Edited = true; });
        }
        main->addWidget(box);
        return box;
    };
    group(QStringLiteral(" Карточка "),
          {{"SHOTCODE_", "№", false, -1}, {"POSTDATE_", "Поступило:", false, -1}, {"COUNTRY_", "Страна:", false, -1},
           {"GTD_", "ГТД:", false, -1}, {"IDDESCR_IDURL_", "Юр.лицо:", false, -1}, {"IDDESCR_IDSCLAD_", "Склад:", false, -1},
           {"IDDESCR_IDMOL_", "МОЛ:", false, -1}, {"IDDESCR_IDNOM_", "Наименов.:", false, -1},
           {"IDDESCR_IDGROUP_", "Группа:", false, -1}, {"IDCODE_IDACC_", "Счет:", false, -1}});
    group(QStringLiteral(" На начало "), {{"BSUMEDSEB_", "Цена:", true, 6}, {"BCOL_", "Кол-во:", true, 4}, {"BSUMSEB_", "Сумма:", true, 2}});
    group(QStringLiteral(" На конец "), {{"ESUMEDSEB_", "Цена:", true, 6}, {"ECOL_", "Кол-во:", true, 4}, {"ESUMSEB_", "Сумма:", true, 2}});
    ctGroupBoxNU = group(QStringLiteral(" На начало (НУ) / на конец (НУ) "),
                         {{"BSNUEDSEB_", "Цена (нач.):", true, 6}, {"BSNUSEB_", "Сумма (нач.):", true, 2},
                          {"ESNUEDSEB_", "Цена (кон.):", true, 6}, {"ESNUSEB_", "Сумма (кон.):", true, 2}});
    ctPanelKagDogIn = group(QString(), {{"IDDESCR_IDKAGIN_", "Контраг.:", false, -1}, {"IDDESCR_IDDOGIN_", "Договор:", false, -1}});
    group(QStringLiteral(" Разное "), {{"GODNDATE_", "Годно до:", true, -1}});
    ctGroupBoxExp = group(QStringLiteral(" Эксплуатация "),
                          {{"DEXPIN_", "Дата ввода:", false, -1}, {"DEXPMONTH_", "Срок (мес.):", false, 0},
                           {"DEXPOUT_", "В эксплуатации до:", false, -1}, {"BSUMAM_", "Списано на начало:", true, 2},
                           {"ESUMAM_", "Списано на конец:", true, 2}});
    main->addStretch(1);
    TRegisterServices* services = Card->OwnerRegister ? Card->OwnerRegister->Services : nullptr;
    // A card opened without a list has no services, so the options come back empty and both
    // optional groups stay hidden.
    auto option = [services](const char* key) {
        return services ? services->GeneralOption(QString::fromLatin1(key)).trimmed() : QString();
    };
    ctGroupBoxNU->setVisible(option("_ISNU_") == QLatin1String("1"));
    ctPanelKagDogIn->setVisible(option("_ISKAGINSC_") == QLatin1String("1"));
    TDnDataSet* set = Card->MainDataSet;
    bool inUse = false;
    // One nonzero sum or term, or a real date of entry, is enough to show the group, and then only
    // for materials.
    for (const char* key : {"_BSUMAM_", "_ESUMAM_", "_DEXPMONTH_"})
        inUse = inUse || set->GetFieldValue(QString::fromLatin1(key)).toDouble() != 0;
    const QDate in = set->GetFieldValue(QStringLiteral("_DEXPIN_")).toDate();
    inUse = inUse || (in.isValid() && in != QDate(1899, 12, 30));
    ctGroupBoxExp->setVisible(!goods && inUse);
    for (QLineEdit* e : Edits)
        if (readOnly)
            e->setEnabled(false);
    // Leaving an amount checks the unit cost (the written-off sums check the tax begin unit cost).
    const QList<std::tuple<const char*, bool, bool>> checks{{"_BSUMSEB_", true, false}, {"_ESUMSEB_", false, false},
                                                           {"_BSNUSEB_", true, true},   {"_BSUMAM_", true, true},
                                                           {"_ESUMAM_", true, true},    {"_ESNUSEB_", false, true}};
    // Each key must be among the columns created above, otherwise Edits.value gives null and there
    // is nothing to connect.
    for (const auto& [key, begin, tax] : checks) {
        QLineEdit* e = Edits.value(QString::fromLatin1(key));
        // Plain copies are made because a lambda cannot capture structured bindings before C++20.
        const bool b = begin, t = tax;
        connect(e, &QLineEdit::editingFinished, this, [this, b, t] { CheckUnitCost(b, t); });
    }
    // These connections come after the cost checks, so for an amount field CheckUnitCost runs
    // first. It takes the edits itself, and TakeEdit then finds nothing left to do.
    for (auto it = Edits.cbegin(); it != Edits.cend(); ++it) {
        const QString key = it.key();
        if (!it.value()->isReadOnly())
            connect(it.value(), &QLineEdit::editingFinished, this, [this, key] { TakeEdit(key); }, Qt::DirectConnection);
    }
    QList<QWidget*> controls;
    for (QLineEdit* e : Edits)
        controls << e;
    InstallCardKeys(this, controls);
    // Needs the filled Edits, so it follows the creation of the groups.
    ShowValues();
    if (!LoadFormSettings())
        FitToMainPanel();
}

// The card has no parent object, so the window is what frees it. Card may already be gone, hence
// the test.
TRegisterElementForm::~TRegisterElementForm()
{
    SaveFormSettings();
    if (Card)
        delete Card.data();
}

void TRegisterElementForm::ShowValues()
{
    ShowCardEdits(Card->MainDataSet);
}

void TRegisterElementForm::TakeEdit(const QString& key)
{
    if (Card && TakeCardEdit(Card->MainDataSet, key, Edits.value(key)))
        Edited = true;
}

// If the begin price is 10 and the quantity 4, changing the sum from 40 to 50 gives a unit cost of
// 12.5. On Yes, 12.5 goes to _BSUMEDSEB_ and the fields are shown anew; on No the stored price
// stays.
void TRegisterElementForm::CheckUnitCost(bool begin, bool tax)
{
    if (!Card)
        return;
    // The check reads amount and quantity from the data set, so what was typed must get there
    // first.
    for (auto it = Edits.cbegin(); it != Edits.cend(); ++it)
        TakeEdit(it.key());
    double unit = 0;
    if (!Card->UnitCostToAsk(begin, tax, unit))
        return;
    // The message box takes the focus away; the control the user had moved to gets it back at the
    // end, whatever the answer.
    QWidget* focused = focusWidget();
    if (ShowMessageBox(QStringLiteral("Пересчитать цену единицы?"), QStringLiteral("Контроль сумм"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        TDnDataSet* set = Card->MainDataSet;
        const QString key = (begin ? QStringLiteral("_B") : QStringLiteral("_E")) + QLatin1Char('S')
                            + (tax ? QStringLiteral("NU") : QStringLiteral("UM")) + QStringLiteral("EDSEB_");
        if (set->ctClientDataSet1->State() == cds::DataSetState::Browse)
            set->Edit();
        set->SetFieldValue(key, cds::Value(unit));
        set->Post();
        ShowValues();
    }
    if (focused)
        focused->setFocus();
}

bool TRegisterElementForm::cmdWriteExecute()
{
    if (!Card)
        return false;
    // F2 can be pressed while the cursor is still in a field, before its editingFinished has come,
    // so the typed text is collected here.
    for (auto it = Edits.cbegin(); it != Edits.cend(); ++it)
        TakeEdit(it.key());
    const bool ok = Card->Write();
    // Cleared after a failed write as well: Write has then cancelled the changes, and ShowValues
    // brings back what the data set holds.
    Edited = false;
    ShowValues();
    ApplicationEvents1Idle();
    return ok;
}

// Also called directly before closing and after a write, where the state of the write command must
// be right at once and not at the next idle pass.
void TRegisterElementForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    if (Card)
        UpdateWriteCommand(Card->MainDataSet);
    ShowFocusedControl(this);
}

bool TRegisterElementForm::FormCloseQuery()
{
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    // AskToWriteOnClose judges by whether cmdWrite is enabled, so the command is updated first to
    // count text typed just before closing.
    ApplicationEvents1Idle();
    return AskToWriteOnClose(CanClose, windowTitle(), [this] { return cmdWriteExecute(); });
}

// Must run before a card is shown, since ShowRegisterCard returns false for a window class that is
// not registered. The Owner passed in is the card itself, which the constructor casts back.
void TRegisterElementForm::Install()
{
    MDIFormFactory().Register(QStringLiteral("TRegisterElementForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TRegisterElementForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
