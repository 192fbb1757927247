#pragma once
// The property-tax return ("IMUD"): the title sheet ("Титул"), section 1 ("Раздел_1": the sums per
// budget code and territory, КБК1…КБК7) and section 2 ("Раздел_2": the calculation per kind of
// property, with its thirteen residual values), and the real estate of foreign organisations
// ("Раздел_3"), each section 2 and 3 sheet added to the section 1 item of its territory.

#include <QString>

class TTaxReturnWriter;
namespace TaxXml {
class TElement;
}

void FillIMUD(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
