#pragma once
// The land-tax return: from "Файл" down to the tax benefits of one land plot.

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_ZEMND_1_075_00_05_01_01 {

// The format's classes.
const TaxXml::TFormat& Format();
// A new document: its root "Файл".
std::unique_ptr<TaxXml::TElement> NewFile();

}  // namespace uNO_ZEMND_1_075_00_05_01_01
