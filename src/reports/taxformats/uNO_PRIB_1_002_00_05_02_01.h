#pragma once
// The profit-tax return, version 5.02: version 5.01 with its changes. "НалПУПроц" is the collection
// of its "УплСрок", "НалДохДив" is rebuilt, "ФИОРук" of "СвПолуч" is an element, and some
// appendices of sheet 02 change their attributes.

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_PRIB_1_002_00_05_02_01 {

// The format's table, the base of version 5.03.
QString Table();
const TaxXml::TFormat& Format();
// A new document: its root "Файл" of class TXMLFile.
std::unique_ptr<TaxXml::TElement> NewFile();

}  // namespace uNO_PRIB_1_002_00_05_02_01
