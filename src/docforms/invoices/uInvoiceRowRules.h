#pragma once
// The arithmetic of an invoice's rows, run as the rows' values change (typed into an edit or the
// grid, or written by a fill): quantity or price gives the amount and, for a row without a rate,
// the document's rate; amount or rate gives the VAT on top of the amount; the VAT gives the total.
// Each rule writes through TDnDataSet::SetFieldValue, so the rules it sets off run in turn and a
// new quantity carries through to the total. A change of a single value runs its rule; a record
// that changes several values at once (a cancelled edit, another record) only becomes the new
// starting point.

#include <QHash>
#include <QObject>
#include <QPointer>

#include "platform/cds/uCdsTypes.h"

class TDnDataSet;
class TDocument;

class TInvoiceRowRules : public QObject
{
    Q_OBJECT
public:
    TInvoiceRowRules(TDocument* document, QObject* parent = nullptr);

    // The columns whose change runs a rule.
    static const QStringList& Columns();
    // Runs the rule of the column (key "_COL_" etc.) on the current row, which is being edited.
    void Apply(const QString& key);
    // Writes a value of the current row (being edited) as the data layer does; a value of the
    // chain runs its rule even when it stays the same, as a typed value does, and also while the
    // rows' views are held still.
    void Write(const QString& key, const cds::Value& value);
    // The current row's values become the starting point (no rule runs).
    void Resync();

private:
    void RecordChanged();
    double Value(const QString& key) const;
    TDocument* FDocument = nullptr;
    QPointer<TDnDataSet> FRows;
    QHash<QString, double> FValues;
    int FSession = 0;
    int FWriting = 0;  // a value written by Write: its rule is run by the writer  // 0 browsing, 1 editing a stored row, 2 inserting
};
