#pragma once
// The shared choice dialogs: one line of a name=value list (TChoiceListBoxForm), several values
// of a check list (TChoiceCheckListBoxForm), a date of a calendar (TDateForm), and the date-entry
// frame of parameter forms (TInitDateStringFrame). Each dialog is filled, shown modally and
// freed by one function.

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QListWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class TDnButton;
class TDnDataSet;

// Runs a dialog modally; tests install their own runner (it works the dialog's controls and
// returns the modal result). An empty function restores QDialog::exec.
using TModalRunner = std::function<int(QDialog& dialog)>;
TModalRunner SetModalRunner(TModalRunner runner);
int RunModal(QDialog& dialog);

class TChoiceListBoxForm : public QDialog
{
    Q_OBJECT
public:
    explicit TChoiceListBoxForm(QWidget* parent = nullptr);
    QListWidget* ctListBox = nullptr;
    TDnButton* ctBitBtnChoose = nullptr;
    TDnButton* ctBitBtnExit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// One line of "name=value" lines: the value of the chosen line (an integer when asked), -1 or the
// empty text when nothing was chosen. A list of one line gives its value without a dialog.
// The dialog's title is the caption when one is given.
QVariant ChooseValueFromList(const QStringList& items, bool asInteger, int width = 0, const QString& caption = QString());

class TChoiceCheckListBoxForm : public QDialog
{
    Q_OBJECT
public:
    explicit TChoiceCheckListBoxForm(QWidget* parent = nullptr);
    QListWidget* ctCheckListBox = nullptr;
    TDnButton* ctBitBtnChoose = nullptr;
    TDnButton* ctBitBtnExit = nullptr;
    TDnButton* ctBitBtnAll = nullptr;
    TDnButton* ctBitBtnClear = nullptr;
    // Single choice: at most one item stays checked (the remembered one).
    bool SingleChoice = false;
    int Remembered = -1;
    void SetAllChecked(bool checked);
    // The click rule of the single choice, for an item whose check the user just changed.
    void ItemClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Print sections: every section is offered, checked unless excluded; after OK the excluded list
// holds the unchecked sections. The modal result.
int SelectPrintSections(const QStringList& sections, QStringList& excluded);
// Several values of a list: every checked value followed by the separator (empty when none);
// after a cancel the old selection in the same form.
QString ChooseCheckedValues(const QStringList& values, const QStringList& selection, const QString& caption,
                            const QString& buttonText, const QString& separator, const QStringList* shownTexts, bool several);
// Records of a reference book: the checked ids joined by ","; names receives on entry the field
// key that names a record and on return the names of the chosen records in double quotes.
QString ChooseReferenceRecords(TDnDataSet* dataSet, const QString& ids, const QString& tableKey, const QString& caption,
                               const QString& buttonText, QString& names, int width = 0, int height = 0);

class TDateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDateForm(QWidget* parent = nullptr);
    QCalendarWidget* ctMonthCalendar = nullptr;
    // 0 the month changed, 1 one click after it, 2 otherwise.
    int ClickState = 2;
    void CalendarClicked();
    void CalendarDoubleClicked();
    void MonthChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// A date from the calendar placed at (left, top); the given date after a cancel. A null date
// opens the calendar at today.
QDate PickDate(int top, int left, const QDate& date);

// The message the date frame posts to its owner after a date was chosen in the calendar.
constexpr int DateChosenEvent = 1024 + 100;

class TInitDateStringFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TInitDateStringFrame(QWidget* owner);
    QLabel* ctLabel = nullptr;
    QLineEdit* ctMaskEdit = nullptr;
    TDnButton* ctSpeedButton = nullptr;

    // The edit mask of the program's date format: "99.99.0000; ".
    static QString DateMask();
    // The typed date (null when none).
    QDate Date() const;
    void SetDate(const QDate& date);
    // Opens the calendar below the edit.
    void OpenCalendar();
    // Leaving the edit: a text that is neither a date nor empty is reported and cleared.
    bool CheckText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
