#pragma once
// A return built from lines of values, one tab-separated line per attribute: the element's path
// below "Файл" (list items numbered from 1: "Документ/НДС/СумУплНА[2]/СведПродЮЛ"; an empty path or
// "Файл" for the root), the attribute's name and its value. An item number one past the list's
// end adds an item. Empty lines and lines starting with "#" are skipped.
//
// Every line goes through the element classes, so a misspelt element or attribute, an item number
// that skips items or a value the file cannot carry stops the build with the line and the field.

#include "reports/taxformats/uTaxXmlFormats.h"

namespace TaxXml {

class EValuesError : public EDnError
{
public:
    using EDnError::EDnError;
};

// Applies the lines (UTF-8 text) to a return; raises EValuesError naming the line and the field.
void ApplyValues(TElement& root, const QString& text);

// The return of a format from the lines, started as the writer starts it. When the lines give no
// "ИдФайл" and the format carries the tax office, the identifier is made by the rule from the
// return's tax office, INN and KPP with the given date.
std::unique_ptr<TElement> ReturnFromValues(const TFormatInfo& info, const QString& text, const QDate& date);

}  // namespace TaxXml
