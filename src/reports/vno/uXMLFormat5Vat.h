#pragma once
// The VAT return ("NDS", format 5.01): the title sheet ("Титульный_лист"), section 1 (the tax to
// pay or to refund), section 2 (one payment of a tax agent per sheet, with its seller), section 3
// (the tax on the rates of article 164 with its appendices 1 and 2) and sections 4 to 7 (the
// operations at the zero rate and those not taxed). Tables repeat a row of tags with the suffix
// "_01", "_02" …; a sheet whose key tag is empty, or whose name names no section, fills nothing
// and is named in the writer's notes.

#include <QString>

class TTaxReturnWriter;
namespace TaxXml {
class TElement;
}

void FillNDS(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
