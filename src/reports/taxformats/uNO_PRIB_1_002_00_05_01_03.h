#pragma once
// The profit-tax return, version 5.01: the title, section 1 with its advance payments, sheet 02 with
// its appendices 1 to 5, and sheets 03 to 07. Versions 5.02 and 5.03 are told as its changes.

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_PRIB_1_002_00_05_01_03 {

// The format's table, the base of the later versions' tables.
QString Table();
// The format's classes.
const TaxXml::TFormat& Format();
// A new document: its root "Файл" of class TXMLFilePRB.
std::unique_ptr<TaxXml::TElement> NewFilePRB();

}  // namespace uNO_PRIB_1_002_00_05_01_03
