#include "reports/taxformats/uNO_PRIB_1_002_00_05_02_01.h"

#include "reports/taxformats/uNO_PRIB_1_002_00_05_01_03.h"
#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_PRIB_1_002_00_05_02_01 {

// The classes this version renames, and its changes: "НалПУПроц" becomes the collection of its
// "УплСрок", "ДохРеалВнеРеал" loses its attribute, four appendices change their attributes,
// "НалДохДив" gets four new children in place of its three, and "ФИОРук" of "СвПолуч" becomes an
// element of the class of "ФИО".
QString Table()
{
    return TaxXml::ChangedTable(uNO_PRIB_1_002_00_05_01_03::Table(), QStringLiteral(R"(rename TXMLFilePRB TXMLFile
rename TXMLDokyment TXMLDocument
rename TXMLNAlPUMes TXMLNalPUMes
rename TXMLNAlPUMesList TXMLNalPUMesList
rename TXMLNAlPUProc TXMLNalPUProc
rename TXMLNAlPUProcList TXMLNalPUProcList
rename TXMLPramRashTorg TXMLPrjmRashTorg
rename TXMLOstUbitNalPerGod TXMLOstUbitNachPerGod
rename TXMLNalUdNa TXMLNalUdNA
rename TXMLNalBazOpOsob TXMLNalBazaOpOsob
rename TXMLNalBazOpOsobList TXMLNalBazaOpOsobList
rename TXMLDohRasNalBazaNP TXMLDohRachNalBazaNPF
rename TXMLCelIspImu TXMLCelIspImug
TXMLNalPUProc collection
  t ВидПлат
  t ОКАТО
  t КБК
  * УплСрок TXMLUplSrok
edit TXMLDohRealVneReal
  drop СумДохНеУчНБ
edit TXMLDohVneReal
  i ВнеРеалДохИзл
  i ВнеРеалДохВРасх
edit TXMLKosvRash
  drop РасхКапВл
  drop НИОКР
  drop НИОКРнеПолРез
  after Налоги
  i РасхКапВл10
  i РасхКапВл30
  last
  i НИОКР
  i НИОКРнеПолРез
  i НИОКРПер
  i НИОКРПерНеРез
TXMLSumAmort
  i СумАмортПерЛ
  i СумАмортПерНмАЛ
  i СумАмортПерН
  i СумАмортПерНмАН
  t МетодНачАморт
edit TXMLRaschRashOper
  drop ВыручРеалДол
  drop СтоимРеалДол
  drop УбытРеалИмПр
  drop ЦенаПриобрПр
  drop СтоимЧАПр
  drop НадбПокупПр
  drop СкидПокупПр
edit TXMLNalDohDiv
  drop СумДивРаспр
  drop СтавНал
  drop УменДив
  drop РаспрДив
  drop НалБаза2752
  after ОтчетГод
  i ДивВсего
  last
  c ДивИОФЛНеРез TXMLDivIOFLNeRez
  c ДивРА TXMLDivRA
  c ДивНА TXMLDivNA
  c ДивНал TXMLDivNal
remove TXMLUmenDiv
remove TXMLRasprDiv
remove TXMLNalBaza2752
TXMLDivIOFLNeRez
  i ДивИнОрг
  i ДивФЛНеРез
  i ДивИсч0
  i ДивИсч5
  i ДивИсч10
  i ДивИсчСв10
TXMLDivRA
  i ДивРАВс
  i ДивРАНеНП
  c ДивРАНП TXMLDivRANP
TXMLDivRANP
  i ДивРАНПВс
  i ДивРО9
  i ДивРО0
  i ДивФЛРез
TXMLDivNA
  i ДивНАПред
  i ДивНАТекущ
TXMLDivNal
  i ДивНалВс
  i ДивНал9
  i ДивНал0
edit TXMLSvPoluch
  drop ФИОРук
  last
  c ФИОРук TXMLFIOTip
)"));
}

const TaxXml::TFormat& Format()
{
    static const TaxXml::TFormat format(QStringLiteral("uNO_PRIB_1_002_00_05_02_01"), Table());
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFile()
{
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_PRIB_1_002_00_05_02_01
