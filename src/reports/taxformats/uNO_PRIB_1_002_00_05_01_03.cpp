/*
 * Describes the profit-tax return as text, one class after another, and turns that text into the
 * TFormat from which documents are made. Table joins the title part with the classes from
 * "Прибыль" down, Format parses the result once and keeps it, and NewFilePRB creates an empty root
 * on it. The text also goes unparsed to the 5.02 unit, whose result is in turn the base of 5.03,
 * so a class renamed, dropped or reordered here reaches those two formats as well. Their change
 * lists name classes and members by the exact spelling used here.
 */
#include "reports/taxformats/uNO_PRIB_1_002_00_05_01_03.h"

#include "reports/taxformats/uTaxXmlTables.h"

namespace uNO_PRIB_1_002_00_05_01_03 {

// "ФедБдж" and "СубБдж" have one class per parent: TXMLPUAvTip under "НалПУАв", TXMLPUMesTip
// under "НалПУМес". The integer attribute of "ДохРеалВнеРеал" carries the income left out of the
// tax base ("СумДохНеУчНБ"). The rates and shares ("СтавНал…", "ДоляНалБаз", "ПроцДохРазмРез") and
// the years are text; "СтавНал" of sheets 03 and 04 is an integer.
QString Table()
{
    // The title part has to come first, because the TFormat constructor takes the first class of
    // the text as the root. The last two arguments name the element "Прибыль" and its class
    // TXMLPribil, which opens the text appended below, so both spellings must agree: a reference
    // to a class that the text does not declare stops the format with an exception when it is
    // first used.
    QString t = TaxXml::TitleTable({QStringLiteral("TXMLFilePRB"), QStringLiteral("TXMLDokyment"), QStringLiteral("TXMLFIOTip"), false,
                                    QStringLiteral("Прибыль"), QStringLiteral("TXMLPribil")});
    // A line that starts at the margin opens a class and an indented one adds a member to it, so
    // the spaces carry meaning, and the text before this must end with a line break or the header
    // TXMLPribil would be lost in the line above. Members are numbered in the order of their
    // lines: in TXMLUbitUmenNB the eight sums take 0 to 7 and "ОстУбытНачПерГод" takes 8. A class
    // may be used above its own header, since references are resolved after the last line, but a
    // second header of the same name is refused.
    t += QStringLiteral(R"(TXMLPribil
  c НалПУ TXMLNalPU
  l РасчНал TXMLRaschNal TXMLRaschNalList
  c НалУдНА TXMLNalUdNa
  l НалДохСтав TXMLNalDohStav TXMLNalDohStavList
  l НалБазОпОсоб TXMLNalBazOpOsob TXMLNalBazOpOsobList
  c ДохРасНалБазаНПФ TXMLDohRasNalBazaNP
  c ЦелИспИмущ TXMLCelIspImu
TXMLNalPU
  l НалПУАв TXMLNalPUAv TXMLNalPUAvList
  l НалПУМес TXMLNAlPUMes TXMLNAlPUMesList
  l НалПУПроц TXMLNAlPUProc TXMLNAlPUProcList
TXMLNalPUAv
  t ТипНП
  t ОКАТО
  c ФедБдж TXMLPUAvTip
  c СубБдж TXMLPUAvTip
TXMLPUAvTip
  t КБК
  i НалПУ
TXMLNAlPUMes
  t ТипНП
  t ОКАТО
  c ФедБдж TXMLPUMesTip
  c СубБдж TXMLPUMesTip
TXMLPUMesTip
  t КБК
  i АвПлат1
  i АвПлат2
  i АвПлат3
TXMLNAlPUProc
  t ВидПлат
  t ОКАТО
  t КБК
  l УплСрок TXMLUplSrok TXMLUplSrokList
TXMLUplSrok
  t Срок
  i НалПУ
TXMLRaschNal
  t ТипНП
  i ДохРеал
  i ДохВнереал
  i РасхУмРеал
  i РасхВнереал
  i Убытки
  i ПрибУб
  i ДохИсклПриб
  i ПрибБРСт0
  i СумЛьгот
  i НалБаза
  i УбытУмНБ
  i НалБазаИсч
  i НалБазаИсчСуб
  t СтавНалВсего
  t СтавНалФБ
  t СтавНалСуб
  t СтавНалСуб284
  i НалИсчисл
  i НалИсчислФБ
  i НалИсчислСуб
  i АвНачисл
  i АвНачислФБ
  i АвНачислСуб
  i НалВыпл311
  i НалВыпл311ФБ
  i НалВыпл311Суб
  i НалДоплФБ
  i НалДоплСуб
  i НалУменФБ
  i НалУменСуб
  i АвПлатМес
  i АвПлатМесФБ
  i АвПлатМесСуб
  c ДохРеалВнеРеал TXMLDohRealVneReal
  c РасхРеалВнеРеал TXMLRashRealVneReal
  c РасчРасхОпер TXMLRaschRashOper
  c УбытУменНБ TXMLUbitUmenNB
  l РаспрНалСубРФ TXMLRasprNalSubRF TXMLRasprNalSubRFList
TXMLDohRealVneReal
  i СумДохНеУчНБ
  c ДохРеал TXMLDohReal
  c ДохВнеРеал TXMLDohVneReal
TXMLDohReal
  i ВырРеалПред
  i ВырРеалОпер32
  i ВырРеалИтог
  c ВырРеал TXMLVirReal
  c ВырРеалЦБ TXMLVirRealCB
TXMLVirReal
  i ВырРеалВс
  i ВырРеалТовСоб
  i ВырРеалТовПок
  i ВырРеалИмПрав
  i ВырРеалИмПроч
TXMLVirRealCB
  i ВырРеалЦБВс
  i ОтклВырЦБМин
  i ОтклВырЦБРасч
TXMLDohVneReal
  i ВнеРеалДохВс
  i ВнеРеалДохПр
  i ВнеРеалДохСт
  i ВнеРеалДохБезв
TXMLRashRealVneReal
  c РасхРеал TXMLRashReal
  c СумАморт TXMLSumAmort
  c РасхВнеРеал TXMLRashVneReal
  c УбытПриравн TXMLUbitPriravn
TXMLRashReal
  i ПрямРасхРеал
  i РеалИмущПрав
  i ПриобрРеалИмущ
  i АктивРеалПред
  i ПриобРеалЦБ
  i РасхОпер32
  i УбытПрошОбсл
  i УбытРеалАмИм
  i УбытРеалЗемУч
  i НадбПокПред
  i РасхПризнИтого
  c ПрямРасхТорг TXMLPramRashTorg
  c КосвРасх TXMLKosvRash
TXMLPramRashTorg
  i ПрямРасхТоргВс
  i РеалПокТов
TXMLKosvRash
  i КосвРасхВс
  i Налоги
  i НИОКР
  i НИОКРнеПолРез
  i РасхКапВл
  i РасхТрудИнв
  i РасхОргИнв
  i РасхЗемУчВс
  i РасхЗемУчСрокНП
  i РасхЗемУч30пр
  i РасхЗемУчСрокРас
  i РасхЗемУчСрокАр
TXMLSumAmort
  i СумАмортПер
  i СумАмортПерНмА
TXMLRashVneReal
  i РасхВнеРеалВс
  i РасхВнереалПрДО
  i РасхВнереалРзрв
  i УбытРеалПравТр
  i РасхЛиквОС
  i РасхШтраф
TXMLUbitPriravn
  i УбытПриравнВс
  i УбытПрошПер
  i СумБезнадДолг
TXMLRaschRashOper
  i КолОбРеалАИ
  i КолОбРеалАИУб
  i ВыручРеалАИ
  i ОстСтРеалАИ
  i ПрибРеалАИ
  i УбытРеалАИ
  i ВыручРеалПТФУ
  i СтоимРеалПТФУ
  i УбытРеалПТФУ
  i ВыручРеалТов
  i РасхРеалТов
  i УбытОбОбсл
  i УбытОбОбслНеобл
  i ДохДоговДУИ
  i РасхДоговДУИ
  i УбытДоговДУИ
  i ЦенаРеалПравЗУ
  i СумНевозмЗатрЗУ
  i УбытРеалЗУ
  i ВыручРеалДол
  i СтоимРеалДол
  i УбытРеалИмПр
  i ЦенаПриобрПр
  i СтоимЧАПр
  i НадбПокупПр
  i СкидПокупПр
  i ВыручОп302Ит
  i РасхОп302Ит
  i УбытОп302
  c ВыручРеалПТ TXMLViruchRealPT
  c СтоимРеалПТ TXMLStoimRealPT
  c УбытРеалПТ TXMLUbitRealPT
TXMLViruchRealPT
  i ВыручРеалПТДоСр
  i ВыручРеалПТПосСр
TXMLStoimRealPT
  i СтоимРеалПТДоСр
  i СтоимРеалПТПосСр
TXMLUbitRealPT
  i Убыт1Соот269
  i Убыт1Прев269
  i Убыт2РеалПТ
  i Убыт2ВнРасх
TXMLUbitUmenNB collection
  i ОстУбытНачВс
  i ОстУбытНачДо2002
  i ОстУбытНачПос2002
  i НалБаза
  i УбытУмНалБаза
  i ОстУбытКонВс
  i ОстУбытКонДо2002
  i ОстУбытКонПос2002
  * ОстУбытНачПерГод TXMLOstUbitNalPerGod
TXMLOstUbitNalPerGod
  t Год
  i ОстУбыт
TXMLRasprNalSubRF
  t ОбРасч
  t НаимОП
  t КППОП
  t ОбязУплНалОП
  i НалБазаОрг
  i НалБазаБезЛиквОП
  t ДоляНалБаз
  i НалБазаДоля
  t СтавНалСубРФ
  i СумНал
  i НалНачислСубРФ
  i НалВыплВнеРФ
  i СумНалП
  i МесАвПлат
  i МесАвПлат1КвСлед
TXMLNalUdNa
  l НалДохДив TXMLNalDohDiv TXMLNalDohDivList
  l НалДохЦБ TXMLNalDohCB TXMLNalDohCBList
  l РеестрСумДив TXMLReestrSumDiv TXMLReestrSumDivList
TXMLNalDohDiv
  t ВидДив
  t НалПер
  t ОтчетГод
  i СумДивРаспр
  i СтавНал
  i НалИсчисл
  i НалДивПред
  i НалДивПосл
  c УменДив TXMLUmenDiv
  c РаспрДив TXMLRasprDiv
  c НалБаза2752 TXMLNalBaza2752
TXMLUmenDiv
  i УменДивВс
  i УменДивИнОрг
  i УменДивФЛНеРез
  i УменДивНАПред
  i УменДивНАТекущ
TXMLRasprDiv
  i ДивРАВс
  i ДивРО9
  i ДивРО0
  t УвДивРО9
  t УвДивРО0
TXMLNalBaza2752
  i НалБаза2752Вс
  i НалБаза2752РО9
  i НалБаза2752РО0
  i ДивРаспрНеПлат
  i ДивРаспрФЛРез
TXMLNalDohCB
  t ВидДоход
  i НалБаза
  i СтавНал
  i НалИсчисл
  i НалНачислПред
  i НалНачислПосл
TXMLReestrSumDiv
  d ДатаПерДив
  i СумДив
  i СумНал
  c СвПолуч TXMLSvPoluch
TXMLSvPoluch
  t НаимПолуч
  t ФИОРук
  t Тлф
  c МНПолуч TXMLAdrRFTip
TXMLAdrRFTip
  t Индекс
  t КодРегион
  t Район
  t Город
  t НаселПункт
  t Улица
  t Дом
  t Корпус
  t Кварт
TXMLNalDohStav
  t ВидДоход
  i НалБаза
  i ДохУмНалБаз
  i СтавНал
  i НалИсчисл
  i НалДивНеРФПред
  i НалДивНеРФ
  i НалНачислПред
  i НалНачислПосл
TXMLNalBazOpOsob
  t ВидОпер
  i ДохВыбытПогаш
  i СумОтклРЦ
  i РасхПриобРеал
  i Прибыль
  i КорПриб
  i НалБазаБезУбПред
  i СумУбытПред
  i СумУбытУменНБ
  i СумНеучУбытПер
  i НалБаза
TXMLDohRasNalBazaNP
  i СумПенсРез
  t ПроцДохРазмРез
  i НалБаза
  c ДоходНПФ TXMLDohodNPF
  c ДоходНПФСтРеф TXMLDohodNPFStRef
  c Расход TXMLRashod
  c ОтчРазмРезУстав TXMLOtchRazmRezUstav
  c ПрибУб TXMLPribUb
  c ВлЦБОргРын TXMLDanVidVl
  c ВлЦБОргНеРын TXMLDanVidVl
  c ДрИнвВлож TXMLDanVidVl
TXMLDohodNPF
  i ДоходНПФВс
  i РеалЦБРын
  i ОтклВырЦБРын
  i РеалЦБНеРын
  i ОтклВырЦБНеРын
  i ПроцГосЦБ
  i ПроцЦБЭм2007
  i ДолУчДрОрг
  i ПроцГосЦБУдНА
  i ПроцМунЦБ2007НА
  i ДрИнвВлож
TXMLDohodNPFStRef
  i ДоходНПФСтРефВс
  i ЦБРын
  i ЦБНеРын
  i ПроцГосЦБ
  i ПроцЦБЭм2007
  i ДрИнвВлож
TXMLRashod
  i РасходВс
  i ВлЦБРын
  i ВлЦБНеРын
  i ДрИнвВлож
TXMLOtchRazmRezUstav
  i ОтчРазмРезУставВс
  i ЦБРын
  i ЦБНеРын
  i ПроцЦБ
  i ПроцЦБЭм2007
  i ДолУчДрОрг
  i ПроцЦБУдНА
  i ПроцЦБЭм2007УдНА
  i ДрИнвВлож
TXMLPribUb
  i ПрибЦБРын
  i СумИсклПрибЦБРын
  i ПрибЦБНеРын
  i СумИсклПрибЦБНеРын
  i ДохПроцЦБ
  i ДохПроцЭм2007
  i ДрИнвВлож
  i СумИсклДрИнвВлож
TXMLDanVidVl
  i НалБаза
  i СумУбПред
  i СумУбПриз
  i СумНеучУбыт
TXMLCelIspImu collection
  i СтИмущСрдИт
  i СумСрокНеИстИт
  i СумИспНазнИт
  i СумНеИспИт
  * СвЦелСред TXMLSvCelSred
TXMLSvCelSred
  t КодВидПост
  d ДатаПост
  t СрокИспол
  i СтИмущСрд
  i СумСрокНеИст
  i СумИспНазн
  i СумНеИсп
)");
    return t;
}

const TaxXml::TFormat& Format()
{
    // Built on the first call and shared from then on. Elements keep a pointer to this object, and
    // FormatOf recognises a document by its address, so returning a copy or a freshly built format
    // would leave its documents unmatched. If the table is faulty the constructor throws, the
    // static stays uninitialised and the next call tries again.
    static const TaxXml::TFormat format(QStringLiteral("uNO_PRIB_1_002_00_05_01_03"), Table());
    return format;
}

std::unique_ptr<TaxXml::TElement> NewFilePRB()
{
    // Only the root exists at first; "Документ" and what lies below it appear when Child or a
    // list's Add asks for them. The function keeps the parameterless form that the NewFile pointer
    // of TFormatInfo expects.
    return TaxXml::NewDocument(Format());
}

}  // namespace uNO_PRIB_1_002_00_05_01_03
