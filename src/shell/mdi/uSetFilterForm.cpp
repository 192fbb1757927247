/*
 * Shows a grid of filter parameters with a from and a to value each, and turns such rows into a
 * condition text. The FilterText functions check and format what is typed and build the condition;
 * the cell delegate calls them while a value cell is edited. The form adapts the grid to the
 * current row, because a reference row is picked from a book and stores an id beside its text,
 * while other rows are typed. The outcome is left in the data set's CurrentId, 0 for applied and
 * -1 for cancelled or reset, and the destructor signals CloseEvent to release whoever waits for
 * the window.
 */
#include "shell/mdi/uSetFilterForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace FilterText {

namespace {
const QChar kDecimal = QLatin1Char('.');
}

QString ValueText(const QString& fieldType, const QString& text)
{
    // The first letter of the type decides, in either case, and an empty type counts as text.
    const QChar kind = fieldType.isEmpty() ? QLatin1Char('C') : fieldType.at(0).toUpper();
    // Quotes inside the text are doubled so that they do not end the literal: O'Neil becomes
    // 'O''Neil'.
    auto quoted = [](QString t) { return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    if (kind == QLatin1Char('C'))
        return quoted(text);
    if (kind == QLatin1Char('L')) {
        // Any other text means no. Build leaves out blank cells before it calls this, so an unset
        // flag does not turn into '0'.
        const QString u = text.trimmed().toUpper();
        return u == QStringLiteral("ДА") || u == QLatin1String("TRUE") ? QStringLiteral("'1'") : QStringLiteral("'0'");
    }
    if (kind == QLatin1Char('N')) {
        QString t = text;
        t.remove(cds::ThousandSeparator());
        t.remove(QLatin1Char(' '));
        t = t.trimmed();
        // Separators and spaces are gone by now, so "1 500" is tested as "1500". A match is
        // written without quotes, with a decimal comma turned into a dot.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+([.,][0-9]+)?$"));
        if (number.match(t).hasMatch())
            return QString(t).replace(QLatin1Char(','), QLatin1Char('.'));
        return quoted(t);   // refused by the condition's binding, never part of the text
    }
    if (kind == QLatin1Char('D')) {
        // Typed as dd.mm.yyyy, dd/mm/yyyy or ddmmyyyy; written in the quoted form the conditions read.
        const QString d = NormalizedDate(text);
        return quoted(d.isEmpty() ? text.trimmed() : d);
    }
    return text;
}

QString Build(const QList<TFilterRow>& rows, const QString& baseFilter)
{
    auto filled = [](const cds::Value& v) { return !v.isNull() && !v.toString().trimmed().isEmpty(); };
    // An id of 0 means nothing chosen, the value that cmdResetExecute and a cleared cell store.
    auto idSet = [](const cds::Value& v) { return !v.isNull() && v.toInt() != 0; };
    QString r;
    for (const TFilterRow& row : rows) {
        const QString c = row.Code.trimmed();
        QString part;
        if (!row.TypeText.trimmed().isEmpty()) {
            // For reference rows the ids are compared, not the shown texts. With Id1 = 5 alone the
            // part is " and (CODE=5)"; with Id2 = 9 as well it is " and (CODE>=5) and (CODE<=9)".
            if (idSet(row.Id1))
                part += QStringLiteral(" and (") + c + (idSet(row.Id2) ? QStringLiteral(">=") : QStringLiteral("=")) +
                        QString::number(row.Id1.toInt()) + QLatin1Char(')');
            if (idSet(row.Id2))
                part += QStringLiteral(" and (") + c + QStringLiteral("<=") + QString::number(row.Id2.toInt()) + QLatin1Char(')');
        } else {
            const bool isDate = row.FieldType.startsWith(QLatin1Char('D'), Qt::CaseInsensitive);
            if (filled(row.Descr1)) {
                // A single from value means equality, except for dates, where it opens a range:
                // 01.02.2024 alone selects that day and everything later.
                const QString op = filled(row.Descr2) || isDate ? QStringLiteral(">=") : QStringLiteral("=");
                part += QStringLiteral(" and (") + c + op + ValueText(row.FieldType, row.Descr1.toString()) + QLatin1Char(')');
            }
            if (filled(row.Descr2))
                part += QStringLiteral(" and (") + c + QStringLiteral("<=") + ValueText(row.FieldType, row.Descr2.toString()) +
                        QLatin1Char(')');
        }
        r += part;
    }
    // Each part starts with " and ", which is 5 characters long; the first one is cut off here.
    // Changing that prefix means changing this number.
    if (!r.trimmed().isEmpty())
        r = r.mid(5);
    // The base filter is joined as it stands, and it is the whole result when no row is filled.
    if (!baseFilter.isEmpty())
        r = r.isEmpty() ? baseFilter : r + QStringLiteral(" and ") + baseFilter;
    return r;
}

QString FormatNumberInput(const QString& text, int caret, int* newCaret)
{
    const QChar group = cds::ThousandSeparator();
    // The old number of separators is kept for the caret. Typing 4 into "123.00" gives "1234.00"
    // with the caret at 4; one separator is added by the formatting, so the caret moves to 5 and
    // stays behind the 4.
    const int s = int(text.count(group));
    QString u;
    bool hasDecimal = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isDigit())
            u += ch;
        else if (ch == QLatin1Char('-') && i == 0)
            u += ch;
        else if (ch == kDecimal && !hasDecimal) {
            hasDecimal = true;
            u += ch;
        }
    }
    // These beginnings are left as typed, because formatting them would get in the way of the next
    // key: a lone "-", or "0" and "." on the way to "0.5".
    if (u != QLatin1String("-") && !u.trimmed().isEmpty() && !u.startsWith(QLatin1Char('0')) && !u.startsWith(kDecimal)) {
        const int dot = int(u.indexOf(kDecimal));
        const int after = dot < 0 ? int(u.size()) : int(u.size()) - dot - 1;
        // With two decimals already there, a digit typed after the dot pushes the last one out:
        // "1.00" becomes "1.500" and then "1.50".
        if (after > 2)
            u.chop(1);
        const double v = u.toDouble();
        u = cds::FormatNumber(v, QStringLiteral("#,##0.00")).trimmed();
    }
    if (newCaret)
        *newCaret = caret + int(u.count(group)) - s;
    return u;
}

QString FormatDateInput(const QString& text)
{
    // Only what a date can be made of: day and month of two digits each, separated or not, then
    // the year. Whether it is a date is checked when the cell is left, never while it is typed.
    QString u;
    for (const QChar ch : text) {
        if (!(ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('/')))
            continue;
        // Ten characters are the length of dd.mm.yyyy; whatever follows is dropped.
        if (u.size() >= 10)
            break;
        u += ch;
    }
    return u;
}

bool ParseDate(const QString& text, QDate* date)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('/'), QLatin1Char('.'));
    QDate d;
    if (t.contains(QLatin1Char('.'))) {
        const QStringList parts = t.split(QLatin1Char('.'));
        // Day and month may have one digit, the year needs four: "1/2/2024" is 1 February 2024,
        // while "1.2.24" is refused. Parts that are not numbers become 0 and so give an invalid
        // date.
        if (parts.size() == 3 && !parts[0].isEmpty() && parts[0].size() <= 2 && !parts[1].isEmpty() && parts[1].size() <= 2
            && parts[2].size() == 4)
            d = QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    } else if (t.size() == 8) {
        d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    }
    // This also catches days that do not exist, such as 31.02.2024. The caller's date is then left
    // untouched, and a null pointer is fine when just the check is wanted.
    if (!d.isValid())
        return false;
    if (date)
        *date = d;
    return true;
}

QString NormalizedDate(const QString& text)
{
    QDate d;
    // An empty result stands for "not a date", so callers have to tell an empty input apart
    // themselves, as setModelData does.
    return ParseDate(text, &d) ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool AllowedChar(const QString& fieldType, QChar c)
{
    const QChar kind = fieldType.isEmpty() ? QLatin1Char('C') : fieldType.at(0).toUpper();
    if (kind == QLatin1Char('N'))
        return c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') || c.isDigit();
    if (kind == QLatin1Char('D'))
        return c == QLatin1Char('.') || c == QLatin1Char('/') || c.isDigit();
    const ushort u = c.unicode();
    // The range from '+' to '9' covers + , - . / and the digits. From 97 upward everything passes,
    // which takes in small Latin letters and Cyrillic; quotes, brackets and the underscore are
    // refused.
    return c == QLatin1Char(' ') || (u >= '+' && u <= '9') || (u >= 'A' && u <= 'Z') || u >= 97;
}

} // namespace FilterText

// ---------------------------------------------------------------------------------------------

void TFilterCloseEvent::Set()
{
    {
        // The flag changes under the mutex, so a waiter cannot miss it between testing it and
        // going to sleep. The lock is released before the waiters are woken.
        std::lock_guard<std::mutex> lock(FMutex);
        FSet = true;
    }
    FCondition.notify_all();
}

void TFilterCloseEvent::Wait()
{
    std::unique_lock<std::mutex> lock(FMutex);
    // The predicate covers a Set that came before the wait as well as a wake-up without cause. The
    // flag is not taken back, so later waits return at once.
    FCondition.wait(lock, [this] { return FSet; });
}

bool TFilterCloseEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FSet;
}

void TWaitThread::run()
{
    if (Event)
        Event->Wait();
    // Drops the thread's hold on the event as soon as the wait is over, not when the thread object
    // goes.
    Event.reset();
}

// ---------------------------------------------------------------------------------------------

namespace uSetFilterForm {

// The editor of the value cells: the characters of the row's type, and the typed number or date
// formatted as it goes.
class TFilterCellDelegate : public TDnDBGridDelegate
{
public:
    TFilterCellDelegate(TSetFilterForm* form, TDnDBGrid* grid) : TDnDBGridDelegate(grid), FForm(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = TDnDBGridDelegate::createEditor(parent, option, index);
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit || !FForm->FilterDataSet)
            return w;
        // Type and decimals are read from the current row once, when the editor opens, and copied
        // into the handler below.
        const QString type = FForm->FilterDataSet->GetFieldValue(QStringLiteral("_field_type")).toString().trimmed();
        const int dec = int(FForm->FilterDataSet->GetFieldValue(QStringLiteral("_field_dec_")).toInt());
        // textEdited reports the user's changes but not setText, so the corrections made in the
        // handler do not call it again. With the editor as context the connection ends when the
        // editor does.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, type, dec](const QString& text) {
            QString clean;
            for (QChar c : text)
                if (FilterText::AllowedChar(type, c) || c == cds::ThousandSeparator())
                    clean += c;
            if (type == QLatin1String("N") && dec != 0) {
                int caret = 0;
                const QString u = FilterText::FormatNumberInput(clean, edit->cursorPosition(), &caret);
                edit->setText(u);
                edit->setCursorPosition(std::clamp(caret, 0, int(u.size())));
            } else if (type == QLatin1String("D")) {
                // The caret is read first because setText moves it to the end. For the same reason
                // the text is replaced only when it has changed, so that typing inside a date does
                // not jump.
                const int caret = edit->cursorPosition();
                const QString u = FilterText::FormatDateInput(clean);
                if (u != text) {
                    edit->setText(u);
                    edit->setCursorPosition(std::min(caret, int(u.size())));
                }
            } else if (clean != text) {
                edit->setText(clean);
            }
        });
        return w;
    }

    // A date cell is checked when it is left: a date is stored as dd.mm.yyyy; anything else keeps
    // the cell's value and is told after the editor has closed (never from inside its handlers).
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        const QString type = FForm->FilterDataSet
                                 ? FForm->FilterDataSet->GetFieldValue(QStringLiteral("_field_type")).toString().trimmed()
                                 : QString();
        if (!edit || type != QLatin1String("D")) {
            TDnDBGridDelegate::setModelData(editor, model, index);
            return;
        }
        const QString typed = edit->text().trimmed();
        const QString date = FilterText::NormalizedDate(typed);
        // An emptied cell is stored as empty, which takes the date out of the filter; it is not
        // treated as a wrong date.
        if (typed.isEmpty() || !date.isEmpty()) {
            model->setData(index, date, Qt::EditRole);
            return;
        }
        // The form is the timer's context, so no message appears once the form is gone.
        QTimer::singleShot(0, FForm, [] {
            ShowMessageBoxStr(QStringLiteral("Не верно задана дата!"), QStringLiteral("Ошибка ввода"), MB_ICONERROR);
        });
    }

private:
    TSetFilterForm* FForm;
};

} // namespace uSetFilterForm

TSetFilterForm::TSetFilterForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                               const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    auto makeAction = [this](const char* name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, ctActionManager);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        addAction(a);
        return a;
    };
    cmdExit = makeAction("cmdExit", QStringLiteral("Закрыть"), QStringLiteral("Закрыть"));
    cmdOk = makeAction("cmdOk", QStringLiteral("Применить"), QStringLiteral("Отфильтровать информацию"));
    cmdReset = makeAction("cmdReset", QStringLiteral("Сброс"), QStringLiteral("Очистить значения полей формы"));
    connect(cmdExit, &QAction::triggered, this, &TSetFilterForm::cmdExitExecute);
    connect(cmdOk, &QAction::triggered, this, &TSetFilterForm::cmdOkExecute);
    connect(cmdReset, &QAction::triggered, this, &TSetFilterForm::cmdResetExecute);
    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdExit, cmdOk, cmdReset});

    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->setContentsMargins(5, 2, 5, 2);
    auto makeButton = [this, bottom](const char* name, QAction* action, int width) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        // The text is copied once; a later change of the action's text does not reach the button.
        b->setText(action->text());
        b->setFixedSize(width, 25);
        // The click goes through the action, so button and menu item end in the same slot.
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        bottom->addWidget(b);
        return b;
    };
    cmdBitBtnOK = makeButton("cmdBitBtnOK", cmdOk, 112);
    cmdBitBtnReset = makeButton("cmdBitBtnReset", cmdReset, 76);
    cmdBitBtnCancel = makeButton("cmdBitBtnCancel", cmdExit, 103);
    bottom->addStretch();

    auto* main = new QVBoxLayout(ctPanelMain);
    main->setContentsMargins(0, 0, 0, 0);
    ctDBGrid = new TDnDBGrid(ctPanelMain);
    ctDBGrid->setItemDelegate(new uSetFilterForm::TFilterCellDelegate(this, ctDBGrid));
    ctDBGrid->installEventFilter(this);
    main->addWidget(ctDBGrid);
    connect(ctDBGrid, &TDnDBGrid::EditButtonClicked, this, [this] { ChooseReference(false); });

    // The window's own creation: no tool bars; its place is kept like a list window's.
    ControlBar1->hide();
    ctActionToolBar->hide();
    // A usable place the first time, then the place the user gave it last.
    const QRect first(170, 60, 700, 360);
    if (!LoadFormSettings())
        FrameWidget()->setGeometry(first);
}

TSetFilterForm::~TSetFilterForm()
{
    // The place is saved before the event is set, so a thread released by it finds the settings
    // already written.
    SaveFormSettings();
    if (CloseEvent)
        CloseEvent->Set();
}

void TSetFilterForm::SetFilterDataSet(TDnDataSet* dataSet)
{
    FilterDataSet = dataSet;
    ctDBGrid->SetDataSet(dataSet ? dataSet->ctClientDataSet1 : nullptr);
    ctDBGrid->ClearColumns();
    // The order counts: titles are numbered from 1 in the order of adding, and eventFilter relies
    // on the parameter column being number 1 when it refuses typing.
    ctDBGrid->AddColumn(QStringLiteral("column_"), 207);
    ctDBGrid->AddColumn(QStringLiteral("descr1_"), 224);
    ctDBGrid->AddColumn(QStringLiteral("descr2_"), 222);
    ctDBGrid->SetColumnTitle(1, QStringLiteral("Параметр"));
    ctDBGrid->SetColumnTitle(2, QStringLiteral("с"));
    ctDBGrid->SetColumnTitle(3, QStringLiteral("по"));
    if (dataSet) {
        if (cds::Field* f = dataSet->ctClientDataSet1->FindField(u"column_"))
            f->readOnly = true;
        cds::ClientDataSet* set = dataSet->ctClientDataSet1;
        // Each of these signals can mean another current row or other contents, and the grid's
        // editing setup depends on that row.
        connect(set, &cds::ClientDataSet::CursorMoved, this, [this](int) { ctDataSourceDataChange(); });
        connect(set, &cds::ClientDataSet::RecordChanged, this, [this](int) { ctDataSourceDataChange(); });
        connect(set, &cds::ClientDataSet::DataSetChanged, this, &TSetFilterForm::ctDataSourceDataChange);
    }
    ctDataSourceDataChange();
}

void TSetFilterForm::ctDataSourceDataChange()
{
    if (!FilterDataSet || !FilterDataSet->ctClientDataSet1->Active())
        return;
    // A reference row is chosen through the cells' buttons, a flag row from "ДА" and "НЕТ".
    const bool reference = IsReferenceRow();
    const bool flag = FilterDataSet->GetFieldValue(QStringLiteral("_field_type")).toString().trimmed() == QLatin1String("L");
    // Buttons and pick lists belong to a column, not to a cell, so they are set anew for the
    // current row. The empty list matters: without it the choices of a flag row would remain on
    // the next row.
    for (const QString& column : {QStringLiteral("descr1_"), QStringLiteral("descr2_")}) {
        ctDBGrid->SetEllipsisField(column, reference);
        ctDBGrid->SetPickList(column, flag ? QStringList{QStringLiteral("ДА"), QStringLiteral("НЕТ")} : QStringList());
    }
    // This blocks the cell editor for reference rows, whose id and text ChooseReference writes
    // straight to the data set.
    ctDBGrid->SetReadOnly(reference);
    ctDBGrid->viewport()->update();
}

bool TSetFilterForm::IsReferenceRow() const
{
    return FilterDataSet && !FilterDataSet->GetFieldValue(QStringLiteral("_typetext_")).toString().trimmed().isEmpty();
}

void TSetFilterForm::cmdOkExecute()
{
    if (FilterDataSet) {
        // An open edit is posted first, so that the row being worked on is part of the applied
        // filter.
        if (FilterDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse)
            FilterDataSet->Post();
        FilterDataSet->CurrentId = 0;
    }
    close();
}

void TSetFilterForm::cmdExitExecute()
{
    if (FilterDataSet)
        FilterDataSet->CurrentId = -1;
    close();
}

void TSetFilterForm::cmdResetExecute()
{
    if (!FilterDataSet)
        return;
    cds::ClientDataSet* set = FilterDataSet->ctClientDataSet1;
    // The controls are held while the cursor runs through the rows, otherwise the grid would
    // follow each step.
    set->DisableControls();
    for (set->First(); !set->Eof(); set->Next()) {
        set->Edit();
        // Zero ids and empty texts are what Build takes for unset, so after this no row adds a
        // condition. The window stays open, and a following cmdOkExecute turns CurrentId from -1
        // to 0.
        set->FieldByName(u"ID1_")->SetValue(0);
        set->FieldByName(u"ID2_")->SetValue(0);
        set->FieldByName(u"DESCR1_")->SetValue(QString());
        set->FieldByName(u"DESCR2_")->SetValue(QString());
        set->Post();
    }
    set->First();
    FilterDataSet->CurrentId = -1;
    set->EnableControls();
}

void TSetFilterForm::ChooseReference(bool clear)
{
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !FilterDataSet || !IsReferenceRow())
        return;
    const QString valueColumn = f->FieldName().toUpper();
    if (valueColumn != QLatin1String("DESCR1_") && valueColumn != QLatin1String("DESCR2_"))
        return;
    // The last two characters link the columns: "DESCR1_" gives "1_" and so "ID1_". New value
    // columns have to keep this pattern.
    const QString idColumn = QStringLiteral("ID") + valueColumn.right(2);
    cds::ClientDataSet* set = FilterDataSet->ctClientDataSet1;
    if (clear) {
        // Id and text are cleared in one edit. Build compares the id, so an emptied text alone
        // would leave the condition in force.
        set->Edit();
        set->FieldByName(idColumn)->SetValue(0);
        set->FieldByName(valueColumn)->SetValue(QString());
        set->Post();
        return;
    }
    const QString tableKey = FilterDataSet->GetFieldValue(QStringLiteral("_typetext_")).toString().trimmed();
    const QString name = ActivateOpenWindow(objectName(), idColumn, QString(), QString());
    if (name.isEmpty())
        return;
    // The form may be destroyed while the choice window is open, so the weak pointer is tested
    // before the form's data is touched again.
    QPointer<TSetFilterForm> self(this);
    std::unique_ptr<TReference> ref(TReference::CreateForTable(this, tableKey, name, false, false));
    if (!ref || !ref->IsReady())
        return;
    ref->ChoiceOwner = this;
    // The current id is passed along; when nothing is chosen the row keeps its id and text.
    const bool chosen = ref->Execute(true, int(set->FieldByName(idColumn)->AsInteger()));
    if (chosen && self) {
        const bool byCode = ref->Presentation == QLatin1String("0");
        set->Edit();
        // Id and text come from the same chosen element and are posted together, so the cell shows
        // what the condition uses. The text is the code or the name, depending on the reference's
        // presentation.
        set->FieldByName(idColumn)->SetValue(ref->GetCurrentItem());
        set->FieldByName(valueColumn)->SetValue(
            ref->GetFieldValue(byCode ? QStringLiteral("_CODE_") : QStringLiteral("_DESCR_")).toString());
        set->Post();
    }
}

bool TSetFilterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctDBGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the plain Delete below, which does not look at modifiers and would clear
        // the reference value on Ctrl+Delete.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;   // no row is deleted
        if (key->key() == Qt::Key_Escape) {
            cmdExitExecute();
            return true;
        }
        // Has to stand before the typing test at the end, which would swallow the space as a
        // printable character.
        if (IsReferenceRow() && key->key() == Qt::Key_Space) {
            ChooseReference(false);
            return true;
        }
        if (IsReferenceRow() && key->key() == Qt::Key_Delete) {
            ChooseReference(true);
            return true;
        }
        // Columns count from 1, so this is the last one; Tab then leaves the grid for the apply
        // button.
        if (key->key() == Qt::Key_Tab && ctDBGrid->SelectedIndex() == ctDBGrid->ColumnCount()) {
            cmdBitBtnOK->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
            ctDBGrid->edit(ctDBGrid->currentIndex());   // the "+" of the keypad opens the cell editor
            return true;
        }
        // Reference rows are chosen, never typed; the parameter column is never edited.
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint();
        // Swallowing the key keeps the grid from opening an editor on it. Keys without printable
        // text, such as the arrows, go on to the base class.
        if (typing && (IsReferenceRow() || ctDBGrid->SelectedIndex() <= 1))
            return true;
    }
    return TCustomMDIForm::eventFilter(watched, event);
}
