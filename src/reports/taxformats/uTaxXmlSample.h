#pragma once
// Complete samples of the tax-return formats: every element and every attribute of a format
// reached, with realistic requisites (an organisation's INN and KPP, a person's INN, the tax
// office, the year, the dates) and a name holding the characters that XML escapes. Repeated
// elements get two items each; a 4.01 return keeps its one "Документ". The samples feed the
// schema checks and the benchmarks.

#include "reports/taxformats/uTaxXmlFormats.h"

namespace TaxXml {

std::unique_ptr<TElement> BuildSample(const TFormatInfo& info);

}  // namespace TaxXml
