#pragma once
// The transport-tax return, format version 4.01: the sender, the list of "Документ" and the tax of each vehicle.

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_TRAND_1_054_00_04_01_01 {

// The format's classes.
const TaxXml::TFormat& Format();
// A new document: its root "Файл".
std::unique_ptr<TaxXml::TElement> NewFile();

}  // namespace uNO_TRAND_1_054_00_04_01_01
