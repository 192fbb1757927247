#pragma once
// The land-tax advance-payment calculation: the tree of the return under "ЗемНалАв", with the advance
// in place of the tax in "СумНалИсчисл".

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_ZEMA_1_074_00_05_01_01 {

// The format's classes.
const TaxXml::TFormat& Format();
// A new document: its root "Файл".
std::unique_ptr<TaxXml::TElement> NewFile();

}  // namespace uNO_ZEMA_1_074_00_05_01_01
