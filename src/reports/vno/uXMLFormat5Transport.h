#pragma once
// The transport-tax advance calculation ("TRANA") and return ("TRAND"), format 4.01: every title
// sheet ("Титульный_лист") starts a document of its own, section 1 sheets ("Разд_1") add the sums
// per territory to the last document and section 2 sheets ("Разд_2") their vehicles ("_01",
// "_02", … up to the first number without a kind of vehicle) to the item of their territory.

#include <QString>

class TTaxReturnWriter;
namespace TaxXml {
class TElement;
}

void FillTRANA(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
void FillTRAND(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
