#pragma once
// The profit-tax return, version 5.03: version 5.02 with its changes. The reorganised organisation
// "СвРеоргЮЛ", "ТипНП" on the appendices of sheet 02, "РаспрНалСубРФ" under "Прибыль" as well as
// under each "РасчНал", and the collection "ДохНеУчНБ_РасхУчОКН" of its own "СвЦелСред".

#include "reports/taxformats/uTaxXmlModel.h"

namespace uNO_PRIB_1_002_00_05_03_01 {

QString Table();
const TaxXml::TFormat& Format();
// A new document: its root "Файл" of class TXMLFile.
std::unique_ptr<TaxXml::TElement> NewFile();

}  // namespace uNO_PRIB_1_002_00_05_03_01
