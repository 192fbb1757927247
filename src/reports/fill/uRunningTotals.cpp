#include "reports/fill/uRunningTotals.h"

#include "core/util/uAmounts.h"
#include "platform/cds/uCdsTypes.h"
#include "reports/workbook/uDnF1Book.h"

#include <cmath>

namespace {

// The book keeps a floating-point value to six decimals (RoundByFactor(1000000, ...)); below
// this size a sum so kept reads back as itself when it is kept again, so writing it once gives
// the text the book's own adding would have given.
constexpr double kKeptExactly = 1e9;

double Kept(double value)
{
    return RoundByFactor(1000000, value);
}

} // namespace

TRunningTotals::TRunningTotals(DnF1Book& book) : FBook(book) {}

TRunningTotals::~TRunningTotals()
{
    try {
        WriteAll();
    } catch (...) {
        // a failure here has been reported by the book; nothing is left to write to
    }
}

void TRunningTotals::Set(const QString& name, double amount)
{
    FBook.SetValue(name, cds::Value(amount));
    TTotal& total = FTotals[name];
    total.Sum = Kept(amount);
    total.Pending = false;
    total.InBook = !std::isfinite(total.Sum) || std::abs(total.Sum) >= kKeptExactly;
}

void TRunningTotals::Add(const QString& name, double amount)
{
    const auto found = FTotals.find(name);
    if (found != FTotals.end() && !found->InBook && std::isfinite(amount)) {
        const double sum = Kept(found->Sum + amount);
        if (std::isfinite(sum) && std::abs(sum) < kKeptExactly) {
            found->Sum = sum;
            found->Pending = true;
            return;
        }
    }
    // a total the routine never set, or one too large to keep here: the book adds it
    if (found != FTotals.end()) {
        Write(name, *found);
        found->InBook = true;
    }
    FBook.SetValue(name, cds::Value(amount), QStringLiteral("+"));
}

int TRunningTotals::OutputSection(const QString& section)
{
    const TF1Book61* layout = FBook.Template();
    const bool readsAny = layout && layout->Formats().HoldsValidationTexts();
    static const QStringList none;
    const QStringList& names = readsAny ? none : NamesOf(section);
    for (auto it = FTotals.begin(); it != FTotals.end(); ++it)
        if (it->Pending && (readsAny || names.contains(it.key(), Qt::CaseInsensitive)))
            Write(it.key(), *it);
    return FBook.OutputSection(section);
}

void TRunningTotals::WriteAll()
{
    for (auto it = FTotals.begin(); it != FTotals.end(); ++it)
        Write(it.key(), *it);
}

void TRunningTotals::Write(const QString& name, TTotal& total)
{
    if (!total.Pending)
        return;
    total.Pending = false;
    FBook.SetValue(name, cds::Value(total.Sum));
}

const QStringList& TRunningTotals::NamesOf(const QString& section)
{
    auto found = FSectionNames.find(section);
    if (found == FSectionNames.end()) {
        QStringList names;
        FBook.ListSectionValueNames(section, names);
        found = FSectionNames.insert(section, names);
    }
    return *found;
}
