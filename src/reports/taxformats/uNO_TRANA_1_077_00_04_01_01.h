#pragma once
// The transport-tax advance calculation, format version 4.01: the tree of the return with the period
// in "ОписПерСвед" and the one sum "СумУплБюдж" in "СумНалУпл".

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_TRANA_1_077_00_04_01_01 {

// The format's classes.
const TaxXml::TFormat& Format();
// A new document: its root "Файл".
std::unique_ptr<TaxXml::TElement> NewFile();

}  // namespace uNO_TRANA_1_077_00_04_01_01
