/*
 * Finds a one-argument mathematical function by name in a constant table, where several names may
 * lead to the same function, so the Russian and Latin spellings compute alike. An argument outside
 * a function's domain is not checked here: the result is simply NaN or infinity, which the
 * evaluator's contract turns into error code 8.
 */
#include "core/formula/UserFunctions.h"

#include <cmath>
#include <numbers>

namespace UserFunctions {

// The trigonometric functions take radians.
long double Sine(long double x) { return std::sin(x); }
long double Cosine(long double x) { return std::cos(x); }
long double Tangent(long double x) { return std::tan(x); }
long double Cotangent(long double x) { return 1.0L / std::tan(x); }
long double DecimalLog(long double x) { return std::log10(x); }
long double NaturalLog(long double x) { return std::log(x); }
long double SquareRoot(long double x) { return std::sqrt(x); }
long double Exponent(long double x) { return std::exp(x); }
long double Zero(long double) { return 0.0L; }
long double Pi(long double) { return std::numbers::pi_v<long double>; }

struct TEntry
{
    const char16_t* Name;
    TUserFunction Function;
};

const TEntry Table[] = {
    {u"СИНУС", Sine},     {u"SIN", Sine},        {u"КОСИНУС", Cosine}, {u"COS", Cosine},
    {u"TG", Tangent},     {u"CTG", Cotangent},   {u"LOG", DecimalLog}, {u"LN", NaturalLog},
    {u"КОРЕНЬ", SquareRoot}, {u"SQRT", SquareRoot}, {u"ЭКСП", Exponent}, {u"EXP", Exponent},
    {u"NULL", Zero},      {u"ПИ", Pi},
};

} // namespace UserFunctions

TUserFunction FindUserFunction(const QString& name)
{
    // The comparison is case-sensitive: "sin" does not find "SIN".
    for (const UserFunctions::TEntry& entry : UserFunctions::Table)
        if (name == QStringView(entry.Name))
            return entry.Function;
    return nullptr;
}
