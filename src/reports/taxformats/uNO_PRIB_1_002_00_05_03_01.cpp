/*
 * Derives the profit-tax format 5.03 by applying a list of changes to the table of 5.02, which is
 * itself derived from 5.01. The merged text is parsed once, by Format, and NewFile starts
 * documents on it, so a change in either earlier table can show up here too.
 */
#include "reports/taxformats/uNO_PRIB_1_002_00_05_03_01.h"

#include "reports/taxformats/uNO_PRIB_1_002_00_05_02_01.h"
#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_PRIB_1_002_00_05_03_01 {

// The changes against version 5.02. "ТипНП" comes first on the appendices of sheet 02 and on
// "РаспрНалСубРФ", which "Прибыль" lists as well; "СвЦелСред" has two classes: seven attributes
// under "ЦелИспИмущ" (TXMLSvCelSred), four under "ДохНеУчНБ_РасхУчОКН" (TXMLSvCelSped_1).
QString Table()
{
    // The edits below the renames use the new names, as with TXMLRasprNalSubRFTip. TXMLDivRA is
    // written out whole and without its child "ДивРАНП" because TXMLDivRANP is removed: a member
    // left pointing at a removed class would make the TFormat constructor throw.
    return TaxXml::ChangedTable(uNO_PRIB_1_002_00_05_02_01::Table(), QStringLiteral(R"(rename TXMLNalBazaOpOsob TXMLNalBazOpOsob
rename TXMLNalBazaOpOsobList TXMLNalBazOpOsobList
rename TXMLRasprNalSubRF TXMLRasprNalSubRFTip
rename TXMLRasprNalSubRFList TXMLRasprNalSubRFTipList
edit TXMLNPUL
  c СвРеоргЮЛ TXMLSvReorgUL
TXMLSvReorgUL
  t ФормРеорг
  t ИННЮЛ
  t КПП
edit TXMLPribil
  after РасчНал
  l РаспрНалСубРФ TXMLRasprNalSubRFTip TXMLRasprNalSubRFTipList
  last
  c ДохНеУчНБ_РасхУчОКН TXMLDohNeUshNB_RashUshOKN
edit TXMLNalPUMes
  after ТипНП
  t КварталИсч
edit TXMLRaschNal
  after АвПлатМесСуб
  i АвПлатУпл1Кв
  i АвПлатУпл1КвФБ
  i АвПлатУпл1КвСуб
edit TXMLDohRealVneReal
  first
  t ТипНП
edit TXMLDohVneReal
  i ВнеРеалДохРынЦБДД
edit TXMLRashRealVneReal
  first
  t ТипНП
edit TXMLRashReal
  after ПриобРеалЦБ
  i СумОтклЦен
edit TXMLRashVneReal
  i РасхРынЦБДД
edit TXMLRaschRashOper
  first
  t ТипНП
edit TXMLUbitUmenNB
  first
  t ТипНП
edit TXMLRasprNalSubRFTip
  first
  t ТипНП
remove TXMLDivRANP
TXMLDivRA
  i ДивРАВс
  i ДивРО9
  i ДивРО0
  i ДивФЛРез
  i ДивНеНП
TXMLDivNA
  i ДивНАдоРас
  i ДивНАдоРас0
edit TXMLNalBazOpOsob
  drop СумОтклРЦ
  after ДохВыбытПогаш
  i СумОтклМинЦ
  after РасхПриобРеал
  i СумОтклМаксЦ
  after СумНеучУбытПер
  i СумУбытЗСДо2010
edit TXMLRashod
  after ВлЦБРын
  i СумОтклЦБРын
  after ВлЦБНеРын
  i СумОтклЦБНеРын
TXMLDohNeUshNB_RashUshOKN collection
  * СвЦелСред TXMLSvCelSped_1
TXMLSvCelSped_1
  t КодВидДоход
  i СумДоход
  t КодВидРасход
  i СумРасход
)"));
}

const TaxXml::TFormat& Format()
{
    // One object per program run, since FormatOf tells this version from the other two by address.
    static const TaxXml::TFormat format(QStringLiteral("uNO_PRIB_1_002_00_05_03_01"), Table());
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFile()
{
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_PRIB_1_002_00_05_03_01
