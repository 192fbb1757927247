/*
 * Modal pickers for one line of a list, several checked lines, reference records and a date, plus
 * a small date-entry widget that uses the date picker. Each free function fills a form on its
 * stack, runs it through RunModal and reads the widgets afterwards; result 1 means the choice was
 * accepted, and the other results take the function's fallback. RunModal is the common gate, so a
 * runner set with SetModalRunner replaces the real event loop for all these dialogs. The check
 * list form reacts to item changes, which is why code that fills or alters the list in bulk blocks
 * its signals first.
 */
#include "shell/dialogs/uChoiceDialogs.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/dialogs/uDnButton.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace uChoiceDialogs {

// Held as a function-local static, so it exists at first use whatever the start-up order. While it
// is empty, RunModal shows dialogs for real.
TModalRunner& Runner()
{
    static TModalRunner runner;
    return runner;
}

// The parent owns the button. The object name is read as Latin-1 and the text as UTF-8, so
// Cyrillic captions belong in the text only.
TDnButton* MakeButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new TDnButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    return b;
}

// Enter chooses (result 1), Escape closes (result 2); true when the key was one of them.
bool ChooseOrClose(QDialog& dialog, QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        dialog.done(1);
        return true;
    }
    // Handled here because QDialog itself would answer Escape with result 0 instead of 2.
    if (event->key() == Qt::Key_Escape) {
        dialog.done(2);
        return true;
    }
    return false;
}

// The dialog is released before the caller goes on.
void ProcessMessagesBriefly()
{
    // Keeps pumping for about 5 ms instead of a single pass, so events posted by the first
    // handlers are also handled. Slots anywhere in the application can run here.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5)
        QCoreApplication::processEvents();
}

}  // namespace uChoiceDialogs

// Returns the runner that was active before, so that the caller can put it back; setting an empty
// one returns to QDialog::exec.
TModalRunner SetModalRunner(TModalRunner runner)
{
    TModalRunner previous = uChoiceDialogs::Runner();
    uChoiceDialogs::Runner() = std::move(runner);
    return previous;
}

// A runner gets the fully filled form and its return value is taken as the dialog's result, so it
// must return 1 for the form's contents to be used.
int RunModal(QDialog& dialog)
{
    return uChoiceDialogs::Runner() ? uChoiceDialogs::Runner()(dialog) : dialog.exec();
}

// ---- one line of a list ---------------------------------------------------------------------

TChoiceListBoxForm::TChoiceListBoxForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChoiceListBoxForm"));
    setWindowTitle(QStringLiteral("Выбор"));
    resize(343, 280);
    ctListBox = new QListWidget(this);
    ctListBox->setObjectName(QStringLiteral("ctListBox"));
    ctListBox->setGeometry(0, 0, 241, 271);
    ctBitBtnChoose = uChoiceDialogs::MakeButton(this, "ctBitBtnChoose", "Выбрать");
    ctBitBtnExit = uChoiceDialogs::MakeButton(this, "ctBitBtnExit", "Закрыть");
    ctBitBtnChoose->setGeometry(250, 8, 88, 28);
    ctBitBtnExit->setGeometry(250, 40, 88, 28);
    connect(ctBitBtnChoose, &QPushButton::clicked, this, [this] { done(1); });
    connect(ctBitBtnExit, &QPushButton::clicked, this, [this] { done(2); });
    connect(ctListBox, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
}

void TChoiceListBoxForm::keyPressEvent(QKeyEvent* event)
{
    if (!uChoiceDialogs::ChooseOrClose(*this, event))
        QDialog::keyPressEvent(event);
}

// Each item is "shown text=value"; the list shows the left part and the right part is returned. A
// single item is returned at once without a dialog. Without a choice the result is -1 for integers
// and an empty string otherwise. In integer mode a value that is not a number throws EDnError,
// even for that single item.
QVariant ChooseValueFromList(const QStringList& items, bool asInteger, int width, const QString& caption)
{
    auto valueOf = [asInteger](const QString& line) -> QVariant {
        // Splits at the first '=': "Red=5" gives "5" and "a=b=c" gives "b=c". Without '=' indexOf
        // is -1, so mid(0) returns the whole line, and left(-1) below likewise shows the whole
        // line.
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        if (!asInteger)
            return value;
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        if (!ok)
            throw EDnError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        return n;
    };
    if (items.size() == 1)
        return valueOf(items.first());
    QVariant result = asInteger ? QVariant(-1) : QVariant(QString());
    {
        // The inner block destroys the form before ProcessMessagesBriefly runs, so the pending
        // events are handled with the dialog already gone.
        TChoiceListBoxForm form;
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        for (const QString& line : items)
            form.ctListBox->addItem(line.left(line.indexOf(QLatin1Char('='))));
        // 20 pixels a line plus 40, kept within 200 to 350: 5 items give 140 and so 200, 12 give
        // 280, 20 give 440 and so 350. The list itself is made 40 lower than the form.
        const int height = std::clamp(20 * int(items.size()) + 40, 200, 350);
        int formWidth = form.width();
        if (width != 0) {
            formWidth += width - form.ctListBox->width();
            form.ctListBox->resize(width, form.ctListBox->height());
        }
        form.resize(formWidth, height);
        form.ctListBox->resize(form.ctListBox->width(), height - 40);
        // Preselects the first line so that Enter works at once. An empty list still has row -1,
        // which the check after RunModal catches.
        form.ctListBox->setCurrentRow(0);
        const int modal = RunModal(form);
        if (modal == 1 && form.ctListBox->currentRow() >= 0)
            result = valueOf(items.at(form.ctListBox->currentRow()));
    }
    uChoiceDialogs::ProcessMessagesBriefly();
    return result;
}

// ---- several values of a check list ---------------------------------------------------------

TChoiceCheckListBoxForm::TChoiceCheckListBoxForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChoiceCheckListBoxForm"));
    setWindowTitle(QStringLiteral("Выбор секций для печати"));
    resize(374, 295);
    ctCheckListBox = new QListWidget(this);
    ctCheckListBox->setObjectName(QStringLiteral("ctCheckListBox"));
    ctBitBtnChoose = uChoiceDialogs::MakeButton(this, "ctBitBtnChoose", "Применить");
    ctBitBtnExit = uChoiceDialogs::MakeButton(this, "ctBitBtnExit", "Отмена");
    ctBitBtnAll = uChoiceDialogs::MakeButton(this, "ctBitBtnAll", "Все");
    ctBitBtnClear = uChoiceDialogs::MakeButton(this, "ctBitBtnClear", "Очистить");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {static_cast<QPushButton*>(ctBitBtnChoose), static_cast<QPushButton*>(ctBitBtnExit),
                           static_cast<QPushButton*>(ctBitBtnAll), static_cast<QPushButton*>(ctBitBtnClear)})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ctCheckListBox, 1);
    layout->addLayout(buttons);
    connect(ctBitBtnChoose, &QPushButton::clicked, this, [this] { done(1); });
    connect(ctBitBtnExit, &QPushButton::clicked, this, [this] { done(2); });
    connect(ctBitBtnAll, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(ctBitBtnClear, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
    // Fires for a toggle by mouse as well as by Space, so ItemClicked sees both.
    connect(ctCheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemClicked(ctCheckListBox->row(item)); });
}

void TChoiceCheckListBoxForm::SetAllChecked(bool checked)
{
    // Without the blocker each setCheckState would call ItemClicked through itemChanged. Only the
    // widget's own signals are silenced; the model still refreshes the view.
    const QSignalBlocker block(ctCheckListBox);
    for (int i = 0; i < ctCheckListBox->count(); ++i)
        ctCheckListBox->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Keeps at most one item checked in single-choice mode, with Remembered as the checked row or -1
// for none. With row 2 remembered, checking row 5 unchecks row 2 and remembers 5; unchecking row 5
// then matches Remembered and resets it to -1. It runs after the item's state has changed.
void TChoiceCheckListBoxForm::ItemClicked(int row)
{
    if (!SingleChoice || row < 0)
        return;
    // Unchecking the old row below would otherwise re-enter this method through itemChanged.
    const QSignalBlocker block(ctCheckListBox);
    if (row == Remembered) {
        Remembered = -1;
        return;
    }
    if (Remembered >= 0)
        ctCheckListBox->item(Remembered)->setCheckState(Qt::Unchecked);
    Remembered = ctCheckListBox->item(row)->checkState() == Qt::Checked ? row : -1;
}

void TChoiceCheckListBoxForm::keyPressEvent(QKeyEvent* event)
{
    // The toggle raises itemChanged, so the single-choice rule applies here too. With no current
    // item the key is still consumed.
    if (event->key() == Qt::Key_Space) {
        if (QListWidgetItem* item = ctCheckListBox->currentItem())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        event->accept();
        return;
    }
    if (!uChoiceDialogs::ChooseOrClose(*this, event))
        QDialog::keyPressEvent(event);
}

namespace uChoiceDialogs {

// The item is appended to the list, which owns it. Setting its flags and state after that raises
// itemChanged, so callers block the list's signals while adding.
void AddCheckItem(QListWidget* list, const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Selects the first checked item (the first item when none is).
void SelectFirstChecked(QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
            list->setCurrentRow(i);
            list->scrollToItem(list->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

}  // namespace uChoiceDialogs

// The excluded sections start unchecked. Only result 1 rewrites the list, in the order of the
// sections: with A, B, C and B excluded, unchecking C as well gives B, C. Names that are not among
// the sections are dropped then. With another result the list stays as it was.
int SelectPrintSections(const QStringList& sections, QStringList& excluded)
{
    TChoiceCheckListBoxForm form;
    form.ctBitBtnAll->setVisible(false);
    form.ctBitBtnClear->setVisible(false);
    {
        const QSignalBlocker block(form.ctCheckListBox);
        for (const QString& s : sections)
            uChoiceDialogs::AddCheckItem(form.ctCheckListBox, s, !excluded.contains(s));
    }
    const int result = RunModal(form);
    if (result == 1) {
        excluded.clear();
        for (int i = 0; i < form.ctCheckListBox->count(); ++i)
            if (form.ctCheckListBox->item(i)->checkState() != Qt::Checked)
                excluded << sections.at(i);
    }
    return result;
}

// Returns the checked values in list order, each followed by the separator: checking 1 and 3 with
// a comma gives "1,3,". When the dialog is not accepted, the given selection comes back in the
// same form, including entries that are not in the list. An empty value list gives an empty string
// without a dialog, whatever the selection.
QString ChooseCheckedValues(const QStringList& values, const QStringList& selection, const QString& caption,
                            const QString& buttonText, const QString& separator, const QStringList* shownTexts, bool several)
{
    if (values.isEmpty())
        return QString();
    TChoiceCheckListBoxForm form;
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    if (!buttonText.isEmpty())
        form.ctBitBtnChoose->setText(buttonText);
    // The shown texts replace the values on screen only if there is one for each value; the result
    // is built from the values either way.
    const bool shown = shownTexts && shownTexts->size() == values.size();
    if (shown)
        form.resize(500, form.height());
    form.SingleChoice = !several;
    {
        const QSignalBlocker block(form.ctCheckListBox);
        for (int i = 0; i < values.size(); ++i) {
            bool checked = selection.contains(values.at(i));
            if (checked && !several) {
                // In single-choice mode only the first match in list order stays checked: values
                // a, b, c with selection c, b check b. Remembered is set by hand because the
                // blocked signals keep ItemClicked from doing it.
                checked = form.Remembered < 0;
                if (checked)
                    form.Remembered = i;
            }
            uChoiceDialogs::AddCheckItem(form.ctCheckListBox, shown ? shownTexts->at(i) : values.at(i), checked);
        }
    }
    uChoiceDialogs::SelectFirstChecked(form.ctCheckListBox);
    QString result;
    if (RunModal(form) == 1) {
        for (int i = 0; i < values.size(); ++i)
            if (form.ctCheckListBox->item(i)->checkState() == Qt::Checked)
                result += values.at(i) + separator;
        // A lone checked empty value leaves just the separator, which counts as no choice.
        if (result == separator)
            result.clear();
    } else {
        for (const QString& s : selection)
            result += s + separator;
    }
    return result;
}

// Lets the user check records of a data set and returns their ids joined by commas, in _CODE_
// order and not in the order of the ids passed in. The names parameter works both ways: on entry
// it holds the field to look up, on return the quoted names. If the dialog is not accepted, the
// ids come back unchanged but names is empty; a data set without records gives an empty result.
QString ChooseReferenceRecords(TDnDataSet* dataSet, const QString& ids, const QString& tableKey, const QString& caption,
                               const QString& buttonText, QString& names, int width, int height)
{
    std::unique_ptr<TDnDataSet> own;
    TDnDataSet* set = dataSet;
    if (!set) {
        // With no data set passed in, one is opened for the table key and freed on every way out,
        // the exception included.
        own.reset(new TDnDataSet(nullptr, tableKey));
        if (!own->IsReady || !own->Open())
            throw EDnError(QStringLiteral("Невозможно открыть выборку! ") + tableKey);
        set = own.get();
    }
    // Must be taken before names is cleared, as the same parameter carries the result.
    const QString nameKey = names.left(100);
    names.clear();
    const QString previousOrder = set->IndexFields;
    set->SetIndexFields(QStringLiteral("_CODE_"));
    struct TRecord { QString Id; QString Text; };
    // Copied out so that row i of the list matches records[i] whatever the data set's position is
    // later.
    std::vector<TRecord> records;
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    for (cds->First(); !cds->Eof(); cds->Next())
        records.push_back({set->GetFieldValue(QStringLiteral("_ID_")).toString(),
                           set->GetFieldValue(QStringLiteral("_CODE_")).toString() + QLatin1Char(' ')
                               + set->GetFieldValue(QStringLiteral("_DESCR_")).toString()});
    QString result = ids;
    if (!records.empty()) {
        TChoiceCheckListBoxForm form;
        if (width > 0 && height > 0)
            form.resize(width, height);
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        if (!buttonText.isEmpty())
            form.ctBitBtnChoose->setText(buttonText);
        // Commas on both sides make whole ids match: with "12,3" the search for ",2," finds
        // nothing, while ",3," is found. The ids must therefore have no spaces around the commas.
        const QString wanted = QLatin1Char(',') + ids + QLatin1Char(',');
        {
            const QSignalBlocker block(form.ctCheckListBox);
            for (const TRecord& r : records)
                uChoiceDialogs::AddCheckItem(form.ctCheckListBox, r.Text, wanted.contains(QLatin1Char(',') + r.Id + QLatin1Char(',')));
        }
        uChoiceDialogs::SelectFirstChecked(form.ctCheckListBox);
        if (RunModal(form) == 1) {
            QStringList chosen, chosenNames;
            for (size_t i = 0; i < records.size(); ++i)
                if (form.ctCheckListBox->item(int(i))->checkState() == Qt::Checked) {
                    chosen << records[i].Id;
                    // Names are collected only when a field was given, in the same order as the
                    // ids, giving for example "A", "B" with the quotes.
                    if (!nameKey.isEmpty())
                        chosenNames << QLatin1Char('"')
                                           + set->LookupFieldValue(nameKey, QStringLiteral("_ID_"), cds::Value(records[i].Id.toLongLong())).toString()
                                           + QLatin1Char('"');
                }
            result = chosen.join(QLatin1Char(','));
            names = chosenNames.join(QStringLiteral(", "));
        }
    } else {
        result.clear();
    }
    // The caller's order back: it is held as field names, not as keys to resolve.
    if (dataSet) {
        set->IndexFields = previousOrder;
        set->ctClientDataSet1->SetIndexFieldNames(previousOrder);
    }
    return result;
}

// ---- the calendar ---------------------------------------------------------------------------

TDateForm::TDateForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DateForm"));
    setWindowTitle(QStringLiteral("Дата"));
    ctMonthCalendar = new QCalendarWidget(this);
    ctMonthCalendar->setObjectName(QStringLiteral("ctMonthCalendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ctMonthCalendar);
    connect(ctMonthCalendar, &QCalendarWidget::clicked, this, &TDateForm::CalendarClicked);
    connect(ctMonthCalendar, &QCalendarWidget::activated, this, &TDateForm::CalendarDoubleClicked);
    connect(ctMonthCalendar, &QCalendarWidget::currentPageChanged, this, &TDateForm::MonthChanged);
}

// ClickState is 0 after a page change, 1 after the first click that follows and 2 from then on;
// CalendarDoubleClicked reads it.
void TDateForm::CalendarClicked()
{
    ClickState = ClickState == 0 ? 1 : 2;
}

// An activation while ClickState is 1 does not close the dialog but moves the state to 2. So after
// a page change, the first click followed by an activation leaves the calendar open, and the next
// activation accepts the date.
void TDateForm::CalendarDoubleClicked()
{
    if (ClickState != 1)
        done(1);
    ClickState = 2;
}

void TDateForm::MonthChanged()
{
    ClickState = 0;
}

void TDateForm::keyPressEvent(QKeyEvent* event)
{
    if (!uChoiceDialogs::ChooseOrClose(*this, event))
        QDialog::keyPressEvent(event);
}

void TDateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Selecting a date before the show can turn the page and reset the state to 0; with 2 the
    // first double-click accepts.
    ClickState = 2;
}

// Opens at the given screen position, on today's date if the given one is invalid. Unless the
// dialog is accepted, the given date is returned as it was, even an invalid one.
QDate PickDate(int top, int left, const QDate& date)
{
    TDateForm form;
    form.ctMonthCalendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    form.move(left, top);
    // Set here as well because a replacement runner need not show the form, and then showEvent
    // would not run.
    form.ClickState = 2;
    if (RunModal(form) == 1)
        return form.ctMonthCalendar->selectedDate();
    return date;
}

// ---- the date-entry frame -------------------------------------------------------------------

TInitDateStringFrame::TInitDateStringFrame(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("InitDateStringFrame"));
    resize(171, 29);
    ctLabel = new QLabel(this);
    ctLabel->setObjectName(QStringLiteral("ctLabel"));
    ctMaskEdit = new QLineEdit(this);
    ctMaskEdit->setObjectName(QStringLiteral("ctMaskEdit"));
    ctMaskEdit->setInputMask(DateMask());
    ctSpeedButton = uChoiceDialogs::MakeButton(this, "ctSpeedButton", "...");
    // Clicking the button leaves the focus in the edit, so the click itself does not set off the
    // check made on FocusOut.
    ctSpeedButton->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ctLabel);
    layout->addWidget(ctMaskEdit, 1);
    layout->addWidget(ctSpeedButton);
    connect(ctSpeedButton, &QPushButton::clicked, this, &TInitDateStringFrame::OpenCalendar);
    // The filter sees the edit's keys before the edit does, which lets eventFilter replace Space
    // and Delete.
    ctMaskEdit->installEventFilter(this);
}

QString TInitDateStringFrame::DateMask()
{
    return QStringLiteral("99.99.0000; ");
}

// An empty or unfinished entry, such as "12.05.", gives an invalid date.
QDate TInitDateStringFrame::Date() const
{
    return QDate::fromString(ctMaskEdit->text().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

void TInitDateStringFrame::SetDate(const QDate& date)
{
    ctMaskEdit->setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

// Opens the calendar just below the edit. PickDate returns the old date on cancel, so comparing
// the two covers cancelling as well as choosing the same day; neither notifies the parent.
void TInitDateStringFrame::OpenCalendar()
{
    const QDate before = Date();
    const QPoint at = ctMaskEdit->mapToGlobal(QPoint(-2, ctMaskEdit->height()));
    const QDate chosen = PickDate(at.y(), at.x(), before);
    if (chosen != before && chosen.isValid()) {
        SetDate(chosen);
        // Posted and not sent, so the parent handles it later from the event loop, with the new
        // date already in the edit. The event queue owns the event.
        if (parentWidget())
            QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::Type(QEvent::User + DateChosenEvent)));
    }
}

// Accepts an empty field or a real date. "31.02.2024" has digits but is no date, so the user gets
// a message, the field is cleared and the result is false.
bool TInitDateStringFrame::CheckText()
{
    const QString text = ctMaskEdit->text();
    QString digits = text;
    // With this mask the text of an empty field still holds its two dots, so they are removed
    // before testing for emptiness.
    digits.remove(QLatin1Char('.'));
    if (digits.trimmed().isEmpty() || Date().isValid())
        return true;
    ShowMessageBox(QStringLiteral("Не верно задана дата!"), QStringLiteral("Ошибка ввода"), MB_ICONERROR);
    ctMaskEdit->clear();
    return false;
}

// Returning true keeps a key from the edit: Space opens the calendar and plain Delete clears the
// whole field, not one character. FocusOut is only observed and still reaches the edit.
bool TInitDateStringFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctMaskEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space) {
                OpenCalendar();
                return true;
            }
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                ctMaskEdit->clear();
                return true;
            }
            if (key->text() == QLatin1String("."))
                return true;   // the mask supplies the separators
        } else if (event->type() == QEvent::FocusOut) {
            CheckText();
        }
    }
    return QWidget::eventFilter(watched, event);
}
