/*
 * Describes one tax declaration's XML as a text table and creates empty documents from it. The
 * text is put together from a common title part and the blocks specific to this declaration,
 * turned into a format object on first use, and that shared object serves each new document.
 */
#include "reports/taxformats/uNO_IMUD_1_084_00_05_01_01.h"

#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_IMUD_1_084_00_05_01_01 {

namespace {

QString Table()
{
    QString t = TaxXml::TitleTable({QStringLiteral("TXMLFileImuD"), QStringLiteral("TXMLDocyment"), QStringLiteral("TXMLFIOTip"), false,
                                    QStringLiteral("ИмущНД"), QStringLiteral("TXMLImuND")});
    // This piece ends inside the TXMLStoimMes block, so the monthly lines must follow directly,
    // with the same two-space indent. Month 3, padded to two digits, adds "c ОстСтом0103
    // TXMLOstStoimMes".
    t += QStringLiteral(R"(TXMLImuND collection count
  * СумНалПУ TXMLSumNaPU
TXMLSumNaPU
  t КБК
  t ОКАТО
  i НалПУ
  c РасОбДеятРФ TXMLRasObDeatRF
  c РасОБНедИО TXMLRasOBNedIO
TXMLRasObDeatRF collection count
  * РасОб TXMLRasObRF
TXMLRasObRF
  t ВидИмущ
  c ДанРас TXMLDanRasRF
  c НалПер TXMLNalPerRF
TXMLDanRasRF
  i СтИмущ
  t КодНалЛьг
  i СтИмущНеобл
  t ДолСт
  t КодЛгПНС
  t НалСтав
  c СтоимМес TXMLStoimMes
TXMLStoimMes
)");
    // The first of each month, then the thirty-first of December.
    for (int month = 1; month <= 12; ++month)
        t += QStringLiteral("  c ОстСтом01%1 TXMLOstStoimMes\n").arg(month, 2, 10, QLatin1Char('0'));
    // Starts with the last line of the block still open, before the next block's heading.
    t += QStringLiteral(R"(  c ОстСтом3112 TXMLOstStoimMes
TXMLOstStoimMes
  i СтОст
  i СтЛьгИмущ
TXMLNalPerRF
  i НалБаза
  i СумНалИсчисл
  i СумАвИсчисл
  t КодЛгУмен
  i СумЛгУмен
  i СумНалПред
TXMLRasOBNedIO collection
  * РасОб TXMLRasObIO
TXMLRasObIO
  c ДанРас TXMLDanRasIO
  c НалПер TXMLNalPerIO
TXMLDanRasIO
  i СтИмущ
  i СтИмущНеобл
  t КодНалЛьг
  t ДолСт
  t КодЛгПНС
  t НалСтав
  t КоэфК
TXMLNalPerIO
  i НалБаза
  i СумНалИсчисл
  i СумАвИсчисл
  t КодЛгУмен
  i СумЛгУмен
)");
    return t;
}

}  // namespace

const TaxXml::TFormat& Format()
{
    // Being a function static, the format is built once and lives until the program ends, so the
    // returned reference stays valid.
    static const TaxXml::TFormat format(QStringLiteral("uNO_IMUD_1_084_00_05_01_01"), Table());
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFileImuD()
{
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_IMUD_1_084_00_05_01_01
