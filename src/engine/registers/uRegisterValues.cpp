/*
 * Reads data-set columns by key through one chain: HasColumn checks, Field fetches and the typed
 * readers convert, so a missing column or an empty set reaches the converters as a null.
 * TColumnFields takes the same path with field positions remembered for loops. The remaining
 * functions keep no state: they round, classify valuation methods and document kinds, and build
 * SQL condition parts.
 */
#include "engine/registers/uRegisterValues.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"

#include <cmath>

namespace uRegisterValues {

namespace {
// Keys may come with or without the leading underscore: the column list is searched by the bare
// name, while GetFieldValue is given the underscored form from KeyOf.
QString ColumnOf(const QString& key)
{
    return key.startsWith(QLatin1Char('_')) ? key.mid(1) : key;
}
QString KeyOf(const QString& key)
{
    return key.startsWith(QLatin1Char('_')) ? key : QLatin1Char('_') + key;
}
}  // namespace

bool HasColumn(TDnDataSet* set, const QString& key)
{
    return set && set->IsReady && set->Columns.FindByName(ColumnOf(key)) != nullptr;
}

cds::Value Field(TDnDataSet* set, const QString& key)
{
    if (!HasColumn(set, key) || !set->ctClientDataSet1 || set->ctClientDataSet1->RecordCount() == 0)
        return {};
    return set->GetFieldValue(KeyOf(key));
}

// Keeps the pointer without owning the set, so the set has to outlive this object. A set that is
// not ready leaves the index empty, and Value then gives null.
TColumnFields::TColumnFields(TDnDataSet* set) : FSet(set)
{
    if (!set || !set->IsReady)
        return;
    FTable = set->TableName;
    const cds::ClientDataSet* rows = set->ctClientDataSet1;
    for (qsizetype i = 0; i < set->Columns.size(); ++i) {
        const QString& name = set->Columns.at(i).Field_Name;
        const cds::Field* f = rows ? rows->FindField(name) : nullptr;
        FIndex.insert(name, f ? f->Index() : -1);
    }
}

bool TColumnFields::Describes(const TDnDataSet* set) const
{
    return set == FSet && set && set->TableName == FTable;
}

cds::Value TColumnFields::Value(const QString& column) const
{
    const auto it = FIndex.constFind(column);
    const cds::ClientDataSet* rows = FSet ? FSet->ctClientDataSet1 : nullptr;
    if (it == FIndex.constEnd() || !rows || rows->RecordCount() == 0)
        return {};
    // A remembered position is used only after the field there proves to have the expected name;
    // otherwise the value is looked up by key.
    if (*it >= 0 && *it < rows->FieldCount()) {
        const cds::Field* f = rows->Fields(*it);
        if (f->FieldName().compare(column, Qt::CaseInsensitive) == 0)
            return TDnDataSet::FieldValue(*f);
    }
    return FSet->GetFieldValue(KeyOf(column));
}

int IntOf(TDnDataSet* set, const QString& key)
{
    return RefIdOf(Field(set, key));
}

double NumOf(TDnDataSet* set, const QString& key)
{
    return ValueNum(Field(set, key));
}

QString TextOf(TDnDataSet* set, const QString& key)
{
    const cds::Value v = Field(set, key);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QDate DateOf(TDnDataSet* set, const QString& key)
{
    return ValueDate(Field(set, key));
}

double ValueNum(const cds::Value& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QDate ValueDate(const cds::Value& v)
{
    if (v.isNull())
        return {};
    // Text returns from this branch, so the year limit at the end applies to non-text values only.
    if (v.isText()) {
        const QString t = v.toString().trimmed();
        QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d;
    }
    if (v.isNumber())
        return {};
    bool ok = false;
    const QDate d = v.toDate(&ok);
    return ok && d.isValid() && d.year() > 1900 ? d : QDate();
}

// The factor is ten to the power of the decimals kept: 100 for two, 10000 for four, 1000000 for
// six.
double R2(double v) { return RoundByFactor(100, v); }
double R4(double v) { return RoundByFactor(10000, v); }
double R6(double v) { return RoundByFactor(1000000, v); }

bool SameUnitCost(double a, double b)
{
    // Rounding comes before comparing: 1.0000004 equals 1.0 (both 1000000), but differs from
    // 1.0000006, which becomes 1000001.
    return std::llround(a * 1e6) == std::llround(b * 1e6);
}

bool SplitsByUnitCost(const QString& m)
{
    // Read together, the four functions give the table: "1" and "2" split by cost and receipt
    // date, "3" by cost alone, "4" by cost, date and number; other codes recompute the cost.
    return m == QLatin1String("1") || m == QLatin1String("2") || m == QLatin1String("3") || m == QLatin1String("4");
}
bool SplitsByReceiptDate(const QString& m)
{
    return m == QLatin1String("1") || m == QLatin1String("2") || m == QLatin1String("4");
}
bool SplitsByReceiptNumber(const QString& m)
{
    return m == QLatin1String("4");
}
bool RecomputesUnitCost(const QString& m)
{
    return !SplitsByUnitCost(m);
}

bool IsStockReceipt(const QString& kind)
{
    static const QStringList kinds{QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
                                   QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ"), QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ")};
    return kinds.contains(kind);
}

bool IsStockDisposal(const QString& kind)
{
    static const QStringList kinds{QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
                                   QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"), QStringLiteral("СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ"),
                                   QStringLiteral("АМОРТИЗАЦИЯ_МПЗ")};
    return kinds.contains(kind);
}

bool TakesFromCard(TDnDataSet* movement)
{
    // A missing ISCORR_ column reads as empty text and so counts as no correction; a missing
    // ISCREDIT_ gives false.
    return TextOf(movement, "_ISCREDIT_") == QLatin1String("1") && TextOf(movement, "_ISCORR_") != QLatin1String("1");
}

QString DateCondition(const QString& column, const QDate& date)
{
    if (!date.isValid())
        return QLatin1Char('(') + column + QStringLiteral(" is null)");
    return QLatin1Char('(') + column + QLatin1Char('=') + SqlText::Value(cds::Value(date)) + QLatin1Char(')');
}

QString TextCondition(const QString& column, const QString& text)
{
    const QString eq = QLatin1Char('(') + column + QLatin1Char('=') + SqlText::Quote(text) + QLatin1Char(')');
    if (!text.isEmpty())
        return eq;
    // The outer brackets hold the OR together when the part is joined to others with AND.
    return QStringLiteral("(") + eq + QStringLiteral(" or (") + column + QStringLiteral(" is null))");
}

}  // namespace uRegisterValues
