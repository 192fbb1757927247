#pragma once
// One row of a fixed-asset operation as values, and the rules that keep its accounting (БУ) and tax
// (НУ) sums consistent while the user types: quantity, sums, book cost, residual, written-off value,
// modernisation, capital investments, commissioning and the taking of a register card.
//
// The form reads the current row into a TAssetRow, applies a rule and writes back only the values
// that changed; the rules themselves need no screen and no database.

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

class TDnDataSet;

// A column key from a literal ("_SUMBS_").
inline QString AssetKey(const char* key) { return QString::fromLatin1(key); }

class TAssetRow
{
public:
    TAssetRow() = default;
    // The current record of the set: every column, by its key ("_SUMBS_").
    static TAssetRow Read(TDnDataSet* set);
    // Only the columns of those keys (a key the set lacks is left out).
    static TAssetRow Read(TDnDataSet* set, const QStringList& keys);
    // The keys of every column of the set.
    static QStringList Keys(TDnDataSet* set);
    // Edit, the changed values, post; nothing when nothing changed. False when the set refused.
    bool Write(TDnDataSet* set) const;
    // The changed values into the set's current record, in the state it is in (a row being inserted).
    void Apply(TDnDataSet* set) const;

    double N(const QString& key) const;
    QString T(const QString& key) const;
    QDate D(const QString& key) const;
    bool Flag(const QString& key) const { return T(key) == QLatin1String("1"); }
    bool Has(const QString& key) const { return FValues.contains(key); }
    cds::Value V(const QString& key) const { return FValues.value(key); }
    // Sets the value; only a value that differs from the held one counts as a change.
    void Set(const QString& key, const cds::Value& value);
    void SetN(const QString& key, double value) { Set(key, cds::Value(value)); }
    const QSet<QString>& Changed() const { return FChanged; }
    const QHash<QString, cds::Value>& Values() const { return FValues; }

private:
    QHash<QString, cds::Value> FValues;
    QSet<QString> FChanged;
};

namespace AssetRowRules {

// The quantity left after it was entered with oldQuantity: the card quantity follows it and every
// sum of the row is scaled by the ratio (a zero quantity on either side scales nothing).
void QuantityLeft(TAssetRow& row, double oldQuantity);
// The operation's accounting sum left. bookCostFollows: an acceptance whose sum is typed (the book
// cost and residual become the sum); otherwise the card's sums are scaled to it, with a partial
// write-off the tax sums too.
void AccountingSumLeft(TAssetRow& row, bool bookCostFollows, bool partialWriteOff);
void TaxSumLeft(TAssetRow& row, bool bookCostFollows);
// The card's book cost left: the unit cost of the card follows it.
void BookCostLeft(TAssetRow& row, bool tax);
// Depreciation or written-off value left: the residual follows.
void ResidualLeft(TAssetRow& row, bool tax);
// Entering a written-off edit of a write-off: the residual of both accountings is proposed.
void ProposeWrittenOff(TAssetRow& row);
// The month's depreciation left (depreciation documents): the operation sums are the month's.
void MonthDepreciationLeft(TAssetRow& row);
// Whole months between the first days of the months after the two dates (days / 30.4375, truncated).
int WholeMonthsServed(const QDate& commissioned, const QDate& documentDate);
// Modernisation sums left: the book cost grows by them, the useful life shortens by the months served.
void ModernisationLeft(TAssetRow& row, int cardUsefulLife, const QDate& documentDate);
// Capital investments included in expenses stay within a tenth of the tax cost (of the tax
// modernisation sum for modernisation); the warning otherwise, empty when they do.
QString CapitalInvestmentsWarning(const TAssetRow& row, bool modernisation);
// "Ввести в эксплуатацию" ticked (intoOperation) or unticked on the row, with the card's depreciation
// methods in accounting and tax, the document's date and number.
void ApplyCommissioning(TAssetRow& row, bool intoOperation, const QString& amMethod, const QString& taxAmMethod,
                        const QDate& docDate, const QString& docNum);

// The kinds' differences when a register card becomes the row.
struct TCardTaking
{
    bool PartialWriteOff = false;
    bool WriteOff = false;
    bool Depreciation = false;
    bool Revaluation = false;
    bool CorrectionOrDepreciationPlace = false;  // take the card's department and person
};
// The row takes the card's state (every value the row also has, as the register keeps it) and
// derives its operation sums from it.
void TakeRegisterCard(TAssetRow& row, const TAssetRow& card, int cardId, const TCardTaking& how);

}  // namespace AssetRowRules
