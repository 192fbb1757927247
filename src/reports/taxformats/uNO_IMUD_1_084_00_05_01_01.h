#pragma once
// The property-tax return: from "Файл" down to the dated residual values of an object.

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_IMUD_1_084_00_05_01_01 {

// The format's classes.
const TaxXml::TFormat& Format();
// A new document: its root "Файл".
std::unique_ptr<TaxXml::TElement> NewFileImuD();

}  // namespace uNO_IMUD_1_084_00_05_01_01
