#pragma once
// The VAT return: from "Файл" down to the operation rows of the sections on the zero rate and on
// operations not taxed.

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_NDS_1_003_00_05_01_01 {

// The format's classes.
const TaxXml::TFormat& Format();
// A new document: its root "Файл".
std::unique_ptr<TaxXml::TElement> NewFile();

}  // namespace uNO_NDS_1_003_00_05_01_01
