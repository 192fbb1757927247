#pragma once
// Small helpers of the registers: column values by key with missing columns read as null, the
// roundings of register arithmetic, the valuation-method table and the condition parts that
// select cards (every value through the data layer's quoting helper).

#include <QDate>
#include <QHash>
#include <QString>

#include "platform/cds/uCdsTypes.h"

class TDnDataSet;
namespace cds { class Field; }

namespace uRegisterValues {

// Whether the set has the column of the key ("_IDNOM_" or "IDNOM_").
bool HasColumn(TDnDataSet* set, const QString& key);
// The column's value; null when the set or the column is missing.
cds::Value Field(TDnDataSet* set, const QString& key);
int IntOf(TDnDataSet* set, const QString& key);
double NumOf(TDnDataSet* set, const QString& key);
QString TextOf(TDnDataSet* set, const QString& key);
QDate DateOf(TDnDataSet* set, const QString& key);
inline int IntOf(TDnDataSet* set, const char* key) { return IntOf(set, QString::fromLatin1(key)); }
inline double NumOf(TDnDataSet* set, const char* key) { return NumOf(set, QString::fromLatin1(key)); }
inline QString TextOf(TDnDataSet* set, const char* key) { return TextOf(set, QString::fromLatin1(key)); }
inline QDate DateOf(TDnDataSet* set, const char* key) { return DateOf(set, QString::fromLatin1(key)); }
// The columns of a set and the places of their fields, found by name once, for loops over every
// column of a set: Has and Value answer as HasColumn and Field do. The places stay good while the
// set is opened again with the same fields; a field found elsewhere is read by its key.
class TColumnFields
{
public:
    explicit TColumnFields(TDnDataSet* set);
    bool Has(const QString& column) const { return FIndex.contains(column); }
    cds::Value Value(const QString& column) const;
    // Whether these are the columns of the set as it is (the same table).
    bool Describes(const TDnDataSet* set) const;

private:
    TDnDataSet* FSet;
    QString FTable;
    QHash<QString, int> FIndex;   // the set's columns and the indexes of their fields (-1: none)
};
double ValueNum(const cds::Value& v);
// A date value; a null, zero or unreadable value gives the null date. Texts "dd.MM.yyyy" and
// "yyyy-MM-dd" read too.
QDate ValueDate(const cds::Value& v);

double R2(double v);
double R4(double v);
double R6(double v);
// Unit costs compared as fixed-point values at 6 decimals.
bool SameUnitCost(double a, double b);

// The valuation-method table.
bool SplitsByUnitCost(const QString& method);
bool SplitsByReceiptDate(const QString& method);
bool SplitsByReceiptNumber(const QString& method);
bool RecomputesUnitCost(const QString& method);

// Document kinds the stock posting tells apart.
bool IsStockReceipt(const QString& kind);
bool IsStockDisposal(const QString& kind);

// A movement that takes from its card: ISCREDIT_ "1" and not a correction.
bool TakesFromCard(TDnDataSet* movement);

// "(COLUMN=<date>)" or "(COLUMN is null)" for the null date.
QString DateCondition(const QString& column, const QDate& date);
// "(COLUMN=<quoted text>)"; an empty text also matches a null column.
QString TextCondition(const QString& column, const QString& text);

}  // namespace uRegisterValues
