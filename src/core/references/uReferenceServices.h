#pragma once
// What the reference books and accounts need of the running program beyond the data layer's
// view (TDnDataContext): the main window that owns every book, the chart of accounts kept by the
// console, the user's rights, the list of open selection windows, the protocol of edits, the
// console's price and financing services, and the windows that later subsystems register (the
// reference-book window, the value chooser). The console installs its implementation; until then
// a default answers as a program without a console would (every right granted, nothing cached).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class TDnDataSet;
class TReference;
class TReferenceCustom;

class TReferenceServices
{
public:
    virtual ~TReferenceServices() = default;

    // The application's main window: the owner of every reference book; none before it exists.
    virtual QObject* MainWindow() { return nullptr; }
    // The console's chart of accounts; none before the console has opened it.
    virtual TReference* ChartOfAccounts() { return nullptr; }
    // The console's use of the chart-of-accounts snapshot file.
    virtual void SetChartSnapshotOn(bool on) { Q_UNUSED(on); }

    // Rights of the current user on an object key (a rights check that refuses shows its own
    // message).
    virtual bool CheckReadRight(const QString& key) { Q_UNUSED(key); return true; }
    virtual bool HasWriteRight(const QString& key) { Q_UNUSED(key); return true; }
    virtual bool HasFullRights() { return true; }
    virtual void RefreshUserRights() {}
    // The console's copy of a dictionary table ("СТРУКТУРА.БД", ...) is read again.
    virtual void ReloadDictionaryTable(const QString& key) { Q_UNUSED(key); }

    // The window names of the open selection windows; only the last one may choose.
    QStringList SelectionWindows;

    // Protocol of reference edits: step 0 before the saving, step 1 after it.
    virtual void LogReferenceEdit(TReferenceCustom* book, int step) { Q_UNUSED(book); Q_UNUSED(step); }

    // Lets the user pick one line of a "text=value" list; the value, or "" when cancelled. A list
    // of one line is taken without asking.
    virtual QString ChooseValueFromList(const QStringList& lines, const QString& caption);

    // The console's accounting services used by the books.
    virtual int AccountForFinancingSource(int accountId, const QString& source)
    {
        Q_UNUSED(source);
        return accountId;
    }
    virtual QString PriceTypeSuffix(int priceTypeId) { Q_UNUSED(priceTypeId); return QStringLiteral("1_"); }
    virtual double ItemPrice(TDnDataSet* item, int priceTypeId, int currencyId, double rate, bool withVat,
                             double vatRate, double cost, bool useCost);
};

// The services in use: the console's, or the default. Never null.
TReferenceServices* ReferenceServices();
// Installs the console's services (null restores the default); returns the previous ones.
TReferenceServices* SetReferenceServices(TReferenceServices* services);

// The reference-book window, registered by the window's own subsystem: creates and shows the
// window of the book with the caption given; the window's objectName is the book's window name.
using TReferenceFormFactory = std::function<QWidget*(TReferenceCustom* book, const QString& caption)>;
TReferenceFormFactory SetReferenceFormFactory(TReferenceFormFactory factory);
const TReferenceFormFactory& ReferenceFormFactory();
