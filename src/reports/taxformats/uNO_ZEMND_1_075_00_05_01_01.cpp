/*
 * Builds the land-tax return's format once from the shared LandTable and starts documents on it.
 */
#include "reports/taxformats/uNO_ZEMND_1_075_00_05_01_01.h"

#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_ZEMND_1_075_00_05_01_01 {

const TaxXml::TFormat& Format()
{
    // Each sum line keeps its indent and line break, which the table's parser needs to read it as
    // a member.
    static const TaxXml::TFormat format(QStringLiteral("uNO_ZEMND_1_075_00_05_01_01"),
                                        TaxXml::LandTable(QStringLiteral("ЗемНалНД"), QStringLiteral("TXMLZmlNalND"), QStringLiteral("  i СумНалИсчисл\n  i СумНалУплат\n")));
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFile()
{
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_ZEMND_1_075_00_05_01_01
