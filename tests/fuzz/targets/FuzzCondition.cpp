// Condition texts: any text parses or is refused with ConditionError naming a position within
// the text; a condition that parses binds to a row layout or is refused the same way, and then
// evaluates on any row.
#include "FuzzTargets.h"
#include "platform/cds/uCdsCondition.h"

using namespace cds;

namespace fuzz {

namespace {

class TRow : public RowAccessor
{
public:
    TRow(const FieldDefs& defs, std::vector<Value> values) : FDefs(defs), FValues(std::move(values)) {}
    int ColumnIndex(QStringView name) const override { return FindFieldDef(FDefs, name); }
    FieldType ColumnType(int c) const override { return FDefs[size_t(c)].type; }
    Value ColumnValue(int c) const override { return FValues[size_t(c)]; }

private:
    const FieldDefs& FDefs;
    std::vector<Value> FValues;
};

const FieldDefs& Layout()
{
    static const FieldDefs defs = {{"ID_", FieldType::Integer},   {"CODE_", FieldType::String, 10},
                                   {"DOCDATE_", FieldType::Date}, {"SUM_", FieldType::Float},
                                   {"ACTIVE_", FieldType::Boolean}, {"STAMP_", FieldType::DateTime},
                                   {"NOTE_", FieldType::Memo}};
    return defs;
}

} // namespace

void FuzzCondition(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TRow full(Layout(), {Value(qint64(5)), Value(QStringLiteral("  01")), Value(QDate(2008, 3, 15)), Value(1234.5),
                               Value(true), Value(QDateTime(QDate(2008, 3, 15), QTime(10, 30))), Value(QStringLiteral("Ёлка"))});
    const TRow empty(Layout(), std::vector<Value>(Layout().size()));
    Condition c;
    try {
        c = Condition::Parse(text);
        c.Bind(full);
    } catch (const ConditionError& e) {
        if (e.position() < 0 || e.position() > text.size())
            FuzzFail(QStringLiteral("condition: error position %1 outside the text of %2").arg(e.position()).arg(text.size()));
        return;
    }
    (void)c.Evaluate(full);
    (void)c.Evaluate(empty);
    (void)c.ColumnNames();
}

} // namespace fuzz
