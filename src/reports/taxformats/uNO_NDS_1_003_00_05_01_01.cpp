#include "reports/taxformats/uNO_NDS_1_003_00_05_01_01.h"

#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_NDS_1_003_00_05_01_01 {

namespace {

// The items of the three lists ("СумУплНА", "СумВосУпл", "НалВычПред0") carry the attributes the
// filler sets, in its order; their children are named as in the published VAT return 5.01: the
// seller of a tax agent's payment, an organisation "СведПродЮЛ" or a person "СведПродФЛ" with
// "ФИОПрод", the object's address "АдрМННед" and the yearly rows "СведНалГод" of a restored tax,
// and the operation rows "СумОпер5" of section 5.
QString Table()
{
    QString t = TaxXml::TitleTable({QStringLiteral("TXMLFile"), QStringLiteral("TXMLDocument"), QStringLiteral("TXMLFIO"), true,
                                    QStringLiteral("НДС"), QStringLiteral("TXMLNDS")});
    t += QStringLiteral(R"(TXMLNDS
  c СумУплНП TXMLSumUplNP
  l СумУплНА TXMLSumUplNA TXMLSumUplNAList
  c СумУпл164 TXMLSumUpl164
  c НалПодтв0 TXMLNalPodtv0
  l НалВычПред0 TXMLNalVichPred0 TXMLNalVichPred0List
  c НалНеПодтв0 TXMLNalNePodtv0
  c ОперНеНал TXMLOperNeNal
TXMLSumUplNP
  t ОКАТО
  t КБК
  i СумПУ_173.5
  i СумПУ_173.1
TXMLSumUplNA
  t КППИно
  t КБК
  t ОКАТО
  i СумИсчисл
  t КодОпер
  i СумИсчислОтгр
  i СумИсчислОпл
  i СумИсчислНА
  c СведПродЮЛ TXMLSvedProdUL
  c СведПродФЛ TXMLSvedProdFL
TXMLSvedProdUL
  t НаимПрод
  t ИННЮЛПрод
TXMLSvedProdFL
  t ИННФЛПрод
  c ФИОПрод TXMLFIO
TXMLSumUpl164
  i НалПУ164
  c СумНалОб TXMLSumNalOb
  c СумНалВыч TXMLSumNalVich
  l СумВосУпл TXMLSumVosUpl TXMLSumVosUplList
  c СумВычИн TXMLSumVichIn
TXMLSumNalOb
  i НалВосстОбщ
  c РеалТов18 TXMLSvedSumNal
  c РеалТов10 TXMLSvedSumNal
  c РеалТов118 TXMLSvedSumNal
  c РеалТов110 TXMLSvedSumNal
  c РеалПредИК TXMLSvedSumNal
  c ВыпСМРСоб TXMLSvedSumNal
  c ОплПредПост TXMLSvedSumNal
  c ОплНОТовар TXMLSvedSumNal
  c СумНалВосст TXMLSumNalVosst
TXMLSvedSumNal
  i НалБаза
  i СумНал
TXMLSumNalVosst
  i СумНалВс
  i СумНалСтав0
  i СумНал170
TXMLSumNalVich
  i НалВычОбщ
  i НалПредНППок
  i НалИсчСМР
  i НалИсчПрод
  i НалУплПокНА
  c НалВыч171 TXMLNalVich171
  c НалВычТамож TXMLNalVichTamog
TXMLNalVich171
  i НалВыч171Общ
  i НалВычКапСтр
TXMLNalVichTamog
  i НалВычВс
  i НалУплТО
  i НалУплНО
TXMLSumVosUpl collection
  t НаимНедв
  t КодОпНедв
  d ДатаВводОН
  d ДатаНачАмОтч
  i СтВводОН
  i НалВычОН
  c АдрМННед TXMLAdrON
  * СведНалГод TXMLSvedNalGod
TXMLAdrON
  t Индекс
  t КодРегион
  t Район
  t Город
  t НаселПункт
  t Улица
  t Дом
  t Корпус
  t Кварт
TXMLSvedNalGod
  t ГодОтч
  d ДатаИсп170
  t ДоляНеОбл
  i НалГод
TXMLSumVichIn collection
  * СведНалГодИ TXMLSvedNalGodI
TXMLSvedNalGodI
  t КППИнУч
  i СумНалИсч
  i СумНалВыч
TXMLNalPodtv0 collection
  i СумУменИтог
  * СумОпер4 TXMLSumOper4
TXMLSumOper4
  t КодОпер
  i НалБаза
  i НалВычПод
  i НалНеПод
  i НалВосст
TXMLNalVichPred0 collection
  t ОтчетГод
  t Период
  i СумУменПод
  i СумУменНеПод
  * СумОпер5 TXMLSumOper5
TXMLSumOper5
  t КодОпер
  i НалБазаПод
  i НалВычПод
  i НалБазаНеПод
  i НалВычНеПод
TXMLNalNePodtv0 collection
  i НалБазаИт
  i СумНал164Ит
  i НалВычНеПодИт
  i НалИсчислИт
  * СумОпер6 TXMLSumOper6
TXMLSumOper6
  t КодОпер
  i НалБаза
  i СумНал164
  i НалВычНеПод
TXMLOperNeNal collection
  i ОплПостСв6Мес
  * СумОпер7 TXMLSumOper7
TXMLSumOper7
  t КодОпер
  i СтРеалТов
  i СтПриобТов
  i НалНеВыч
)");
    return t;
}

}  // namespace

const TaxXml::TFormat& Format()
{
    static const TaxXml::TFormat format(QStringLiteral("uNO_NDS_1_003_00_05_01_01"), Table());
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFile()
{
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_NDS_1_003_00_05_01_01
