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
    TTotal& total = FTotals[Ref(name).Place];
    total.Sum = Kept(amount);
    total.Pending = false;
    total.InBook = !std::isfinite(total.Sum) || std::abs(total.Sum) >= kKeptExactly;
}

TRunningTotals::TRef TRunningTotals::Ref(const QString& name)
{
    auto place = FPlaces.constFind(name);
    if (place == FPlaces.cend()) {
        // a total the routine has not set is added in the book until it is set
        place = FPlaces.insert(name, FTotals.size());
        FTotals.push_back(TTotal{name, 0, false, true});
    }
    return TRef{*place};
}

void TRunningTotals::Add(TRef ref, double amount)
{
    TTotal& total = FTotals[ref.Place];
    if (!total.InBook && std::isfinite(amount)) {
        const double sum = Kept(total.Sum + amount);
        if (std::isfinite(sum) && std::abs(sum) < kKeptExactly) {
            total.Sum = sum;
            total.Pending = true;
            return;
        }
    }
    // a total the routine never set, or one too large to keep here: the book adds it
    Write(total);
    total.InBook = true;
    FBook.SetValue(total.Name, cds::Value(amount), QStringLiteral("+"));
}

int TRunningTotals::OutputSection(const QString& section)
{
    const TF1Book61* layout = FBook.Template();
    if (layout && layout->Formats().HoldsValidationTexts())
        WriteAll();
    else
        for (size_t place : NamedIn(section))
            Write(FTotals[place]);
    return FBook.OutputSection(section);
}

void TRunningTotals::WriteAll()
{
    for (TTotal& total : FTotals)
        Write(total);
}

void TRunningTotals::Write(TTotal& total)
{
    if (!total.Pending)
        return;
    total.Pending = false;
    FBook.SetValue(total.Name, cds::Value(total.Sum));
}

const std::vector<size_t>& TRunningTotals::NamedIn(const QString& section)
{
    auto found = FSections.find(section);
    if (found == FSections.end()) {
        TSection named;
        FBook.ListSectionValueNames(section, named.Names);
        found = FSections.insert(section, named);
    }
    // the totals set since the section was last output are looked for in its names
    TSection& known = *found;
    for (; known.Known < FTotals.size(); ++known.Known)
        if (known.Names.contains(FTotals[known.Known].Name, Qt::CaseInsensitive))
            known.Named.push_back(known.Known);
    return known.Named;
}
