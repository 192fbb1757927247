/*
 * Builds the land-tax advance format once from the shared LandTable, giving it the main element,
 * its class and one sum attribute, and starts documents on it.
 */
#include "reports/taxformats/uNO_ZEMA_1_074_00_05_01_01.h"

#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_ZEMA_1_074_00_05_01_01 {

const TaxXml::TFormat& Format()
{
    static const TaxXml::TFormat format(QStringLiteral("uNO_ZEMA_1_074_00_05_01_01"),
                                        TaxXml::LandTable(QStringLiteral("ЗемНалАв"), QStringLiteral("TXMLZemNalAv"), QStringLiteral("  i СумАвИсчисл\n")));
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFile()
{
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_ZEMA_1_074_00_05_01_01
