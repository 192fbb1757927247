#pragma once
// The filter window of the list windows: for each filterable column of a list a single value or a
// from-to range. It is a modeless MDI window; the list window applies the filter when it closes.
// A small thread waits for the window's end (an in-process event set by the window's
// destruction); its end runs the list window's filter builder on the main thread, bound to the
// list window so that it never runs on a closed one.

#include "platform/cds/uCdsTypes.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QDate>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

class QAction;
class TDnButton;
class TDnDataSet;
class TDnDBGrid;

// One row of the filter work table.
struct TFilterRow
{
    QString Code;        // the list's column name
    QString FieldType;   // "C", "N", "D", "L"
    int FieldDec = 0;
    QString TypeText;    // the reference book behind the column; empty for a plain column
    cds::Value Descr1, Descr2, Id1, Id2;
};

namespace FilterText {
// A from or to value as the condition language reads it, by the column's type letter: texts
// quoted, flags '1' or '0', numbers without group separators, dates quoted as dd.MM.yyyy.
QString ValueText(const QString& fieldType, const QString& text);
// The filter of the rows, ANDed with the base filter.
QString Build(const QList<TFilterRow>& rows, const QString& baseFilter);
// The text of a number cell with two decimals while it is typed, and the caret after it.
QString FormatNumberInput(const QString& text, int caret, int* newCaret);
// The text of a date cell while it is typed: digits and separators, at most ten characters.
QString FormatDateInput(const QString& text);
// A typed date: dd.mm.yyyy, dd/mm/yyyy (day and month of one or two digits) or ddmmyyyy.
bool ParseDate(const QString& text, QDate* date);
// The typed date as dd.MM.yyyy; empty when it is not a date.
QString NormalizedDate(const QString& text);
// Characters allowed in the value cells of a row of that type.
bool AllowedChar(const QString& fieldType, QChar c);
}

// The event of one filter window: set once by the window, waited for by its thread.
class TFilterCloseEvent
{
public:
    void Set();
    void Wait();
    bool IsSet() const;

private:
    mutable std::mutex FMutex;
    std::condition_variable FCondition;
    bool FSet = false;
};

class TWaitThread : public QThread
{
    Q_OBJECT
public:
    std::shared_ptr<TFilterCloseEvent> Event;
    QString WindowName;

protected:
    void run() override;
};

class TSetFilterForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TSetFilterForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                   const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TSetFilterForm() override;

    TDnDataSet* FilterDataSet = nullptr;
    std::shared_ptr<TFilterCloseEvent> CloseEvent;

    QObject* ctActionManager = nullptr;
    QAction* cmdExit = nullptr;
    QAction* cmdOk = nullptr;
    QAction* cmdReset = nullptr;
    TDnButton* cmdBitBtnOK = nullptr;
    TDnButton* cmdBitBtnReset = nullptr;
    TDnButton* cmdBitBtnCancel = nullptr;
    TDnDBGrid* ctDBGrid = nullptr;

    // Binds the work table and its grid.
    void SetFilterDataSet(TDnDataSet* dataSet);
    // The current row changed: buttons for a reference row, a "ДА"/"НЕТ" list for a flag row.
    void ctDataSourceDataChange();

    void cmdOkExecute();
    void cmdExitExecute();
    void cmdResetExecute();
    void ChooseReference(bool clear);
    // Whether the current row is a reference row.
    bool IsReferenceRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
