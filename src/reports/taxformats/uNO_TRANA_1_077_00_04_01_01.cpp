/*
 * Builds the transport-tax format once, from the shared TransportTable and two class texts of its
 * own, one for the period and one for the sum with its "РасчНалТС" items, and starts new documents
 * with just a root.
 */
#include "reports/taxformats/uNO_TRANA_1_077_00_04_01_01.h"

#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_TRANA_1_077_00_04_01_01 {

const TaxXml::TFormat& Format()
{
    static const TaxXml::TFormat format(QStringLiteral("uNO_TRANA_1_077_00_04_01_01"), TaxXml::TransportTable(QStringLiteral(R"(TXMLOpisPerSved
  t КНД
  t ВидДок
  t ПериодОтч
  t ГодПериодОтч
  d ДатаДок)"),
                                                                                                          QStringLiteral(R"(TXMLSumNalUpl collection
  t КБК
  t ОКАТО
  i СумУплБюдж
  * РасчНалТС TXMLRaschNalTC)")));
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFile()
{
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_TRANA_1_077_00_04_01_01
