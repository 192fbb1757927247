#include "platform/dbase/uDbfKeySearch.h"

#include "platform/dbase/uDbfCodePage.h"
#include "platform/dbase/uDbfTable.h"
#include <QDateTime>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>

namespace dbase {

namespace dbfkeys {

// The bytes one part of a key takes when its field equals the literal as a condition compares
// them: exactly (Low == High, the prefix goes on) or a range of them (the last part used).
struct TPart
{
    QByteArray Low, High;
    bool Exact = false;
    bool None = false;  // no stored value equals the literal
};

std::optional<TPart> PartOf(const TDbfFieldDef& f, const cds::Value& literal)
{
    switch (f.Type) {
    case 'C': {
        // Texts compare with trailing blanks ignored; a text field is read without its trailing
        // blanks and zero bytes, which its key keeps. A number literal compares as numbers.
        if (!literal.isText())
            return std::nullopt;
        QString text = literal.rawText();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        if (text.endsWith(QChar(u'\0')) || !DbfCanEncode(text))
            return std::nullopt;
        const QByteArray bytes = DbfEncode(text);
        if (bytes.size() > f.Length)
            return TPart{{}, {}, false, true};
        if (bytes.size() == f.Length)
            return TPart{bytes, bytes, true, false};
        return TPart{bytes, bytes + ' ', false, false};
    }
    case 'D': {
        // A date field against a date and time: equal only at midnight of its day.
        bool ok = false;
        const QDateTime at = literal.isText() ? literal.toDateTime(&ok) : QDateTime();
        if (!ok || !at.date().isValid() || at.date().toJulianDay() == 0)
            return std::nullopt;
        if (at.time().msecsSinceStartOfDay() != 0)
            return TPart{{}, {}, false, true};
        const QByteArray day = DbfDateKey(at.date());
        return TPart{day, day, true, false};
    }
    case 'N': case 'F': case 'I': case '+': case 'O': {
        // A whole-number column compares its value rounded: every value within a half of the
        // literal (and the rounding of both to doubles) may match.
        bool ok = false;
        const double v = literal.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        const double slack = 0.5 + std::fabs(v) * 4 * DBL_EPSILON;
        const double inf = std::numeric_limits<double>::infinity();
        return TPart{DbfNumberKey(std::nextafter(v - slack, -inf)), DbfNumberKey(std::nextafter(v + slack, inf)), false, false};
    }
    default:
        return std::nullopt;
    }
}

std::atomic<quint64> Examined{0};

} // namespace dbfkeys

quint64 DbfRecordsExamined() { return dbfkeys::Examined.load(std::memory_order_relaxed); }
void DbfCountExamined(quint64 records) { dbfkeys::Examined.fetch_add(records, std::memory_order_relaxed); }

std::optional<TDbfKeyRange> DbfKeyRangeOf(const TDbfTable& table, const TDbfIndexSet& set,
                                          const std::vector<TDbfEquality>& equalities)
{
    if (equalities.empty())
        return std::nullopt;
    std::vector<int> fieldOf;
    for (const auto& e : equalities)
        fieldOf.push_back(table.FieldIndex(e.Column));
    std::optional<TDbfKeyRange> best;
    size_t bestParts = 0;
    for (size_t t = 0; t < set.Tags().size(); ++t) {
        const std::vector<int>& fields = set.Tags()[t].Expr->Fields();
        TDbfKeyRange range;
        range.Tag = int(t);
        size_t parts = 0;
        for (const int field : fields) {
            const auto eq = std::find(fieldOf.begin(), fieldOf.end(), field);
            if (eq == fieldOf.end())
                break;
            const auto part = dbfkeys::PartOf(table.Fields()[size_t(field)], equalities[size_t(eq - fieldOf.begin())].Literal);
            if (!part)
                break;
            if (part->None) {
                range.Empty = true;
                return range;
            }
            ++parts;
            range.Low += part->Low;
            range.High += part->High;
            if (!part->Exact)
                break;
        }
        if (parts > bestParts) {
            bestParts = parts;
            best = std::move(range);
        }
    }
    return best;
}

void DbfVisitCandidates(TDbfTable& table, TDbfTransaction* tr, const std::vector<TDbfEquality>& equalities,
                        const std::function<void(const TDbfRecord&)>& visitRecord)
{
    auto visit = [&](const TDbfRecord& r) {
        DbfCountExamined();
        visitRecord(r);
    };
    const std::map<uint32_t, QByteArray>* staged = tr ? &tr->Staged() : nullptr;
    std::optional<TDbfKeyRange> range;
    table.ScanKeys(
        [&](const TDbfIndexSet& set) {
            range = DbfKeyRangeOf(table, set, equalities);
            return range;
        },
        [&](const TDbfRecord& r) {
            if (!staged || !staged->count(r.RecNo()))
                visit(r);
            return true;
        });
    if (!staged || staged->empty())
        return;
    if (!range) {
        for (const auto& [r, img] : *staged)
            visit(TDbfRecord(&table, img.constData(), r));
        return;
    }
    for (const uint32_t r : tr->StagedInRange(*range))
        visit(TDbfRecord(&table, staged->at(r).constData(), r));
}

} // namespace dbase
