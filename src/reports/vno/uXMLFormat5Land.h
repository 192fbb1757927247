#pragma once
// The land-tax advance calculation ("ZEMA") and return ("ZEMND"): the title sheet
// ("Титульный_Лист"), section 1 ("Разд_1": the sums per budget code, КБК_1…КБК_5) and section 2
// ("Разд_2": one land plot, added to the section 1 item of its budget code through the writer's
// list of items). The two differ only in the sums of the calculated tax.

#include <QString>

class TTaxReturnWriter;
namespace TaxXml {
class TElement;
}

// The title sheet of the 5.01 returns of one document: "ДатаДок" today, the period, the tax
// office, the correction number ("0" when empty), the taxpayer (an organisation by a ten-digit INN,
// else a person) and the signer with the representative's document when the signer is not the head.
void FillTitleSheet(TTaxReturnWriter& writer, TaxXml::TElement& root);

void FillZEMA(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
void FillZEMND(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
