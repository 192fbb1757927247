#include "reports/taxformats/uTaxXmlTables.h"

namespace TaxXml {

QString TitleTable(const TTitleNames& n)
{
    QString t = n.RootClass + QStringLiteral(R"(
  t ИдФайл
  t ВерсПрог
  t ВерсФорм
  c Документ )") + n.DocumentClass + u'\n' + n.DocumentClass + QStringLiteral(R"(
  t КНД
  d ДатаДок
  t Период
  t ОтчетГод
  t КодНО
  t НомКорр
  t ПоМесту
  c СвНП TXMLSvNP
  c Подписант TXMLPodpisant
  c )") + n.BodyName + u' ' + n.BodyClass + QStringLiteral(R"(
TXMLSvNP
  t ОКВЭД
  t Тлф
  c НПЮЛ TXMLNPUL
)");
    if (n.WithNPFL)
        t += QStringLiteral("  c НПФЛ TXMLNPFL\n");
    t += QStringLiteral(R"(TXMLNPUL
  t НаимОрг
  t ИННЮЛ
  t КПП
)");
    if (n.WithNPFL)
        t += QStringLiteral("TXMLNPFL\n  t ИННФЛ\n  c ФИО ") + n.FioClass + u'\n';
    t += n.FioClass + QStringLiteral(R"(
  t Фамилия
  t Имя
  t Отчество
TXMLPodpisant
  t ПрПодп
  c ФИО )") + n.FioClass + QStringLiteral(R"(
  c СвПред TXMLSvPred
TXMLSvPred
  t НаимДок
  t НаимОрг
)");
    return t;
}

QString TransportTable(const QString& opisPerSvedClass, const QString& sumNalUplClass)
{
    return QStringLiteral(R"(TXMLFile
  t ИдФайл
  t ВерсФорм
  t ТипИнф
  t ВерсПрог
  i КолДок
  c ИдОтпр TXMLIdOtpr
  l Документ TXMLDocument TXMLDocumentList
TXMLIdOtpr
  t ДолжОтв
  t Тлф
  t E-mail
  c ФИООтв TXMLFIOTip
TXMLFIOTip
  t Фамилия
  t Имя
  t Отчество
TXMLDocument
  t ИдДок
  c СвНП TXMLSvNP
  c ОписПерСвед TXMLOpisPerSved
  c СодПерСвед TXMLSodPerSved
TXMLSvNP
  c НПЮЛ TXMLNPUL
TXMLNPUL
  t НаимОрг
  t ИННЮЛ
  t КПП
  t ОКВЭД
  t Тлф
  c СвРукОрг TXMLFIOTip
  c СвПред TXMLSvPred
TXMLSvPred
  t НаимДокПред
  c ФИОПред TXMLFIOTip
)") + opisPerSvedClass
           + QStringLiteral(R"(
TXMLSodPerSved collection
  * СумНалУпл TXMLSumNalUpl
)") + sumNalUplClass
           + QStringLiteral(R"(
TXMLRaschNalTC
  t КодВидТС
  t ИдНомТС
  t МаркаТС
  t РегЗнакТС
  t НалБаза
  t ОКЕИНалБаза
  i СрокИспольз
  t Коэф3623
  t НалСтавка
  i СумИсчисл
  t КодНалЛьг
  i СумНалЛьг
  i СумИсчислУпл
)");
}

QString LandTable(const QString& bodyName, const QString& bodyClass, const QString& taxAttributes)
{
    return TitleTable({QStringLiteral("TXMLFile"), QStringLiteral("TXMLDocument"), QStringLiteral("TXMLFIOTip"), true, bodyName, bodyClass})
           + bodyClass + QStringLiteral(R"( collection
  * СумНалПУ TXMLSumNalPU
TXMLSumNalPU collection
  t НаимСРП
  * СумПУ TXMLSumPU
TXMLSumPU collection
  t КБК
  t ОКАТО
  i НалПУ
  * РасчПлатЗН TXMLRaschPlataZN
TXMLRaschPlataZN
  t НомКадастрЗУ
  t КатегорЗем
  t ПерСтр
  t СтКадастрЗУ
  t ДоляЗУ
  t НалСтав
  c ОпрНалБаза TXMLOprNalBaza
  c СумНалИсчисл TXMLSumNalIschisl
TXMLOprNalBaza
  i КолМесЛьгот
  t К1
  i НалБаза
  c Льгот387_2Сум TXMLSumNeObl
  c Льгот391_5 TXMLSumNeObl
  c Льгот387_2Пл TXMLLgot387_2Pl
  c Льгот387_2Осв TXMLSumLgot
  c Льгот395 TXMLSumLgot
TXMLSumNeObl
  t КодНалЛьгот
  i СумНеОбл
TXMLLgot387_2Pl
  t КодНалЛьгот
  t ДоляПлЗУ
TXMLSumLgot
  t КодНалЛьгот
  i СумЛьг
TXMLSumNalIschisl
  i КолМесВлЗУ
  t К2
)") + taxAttributes + QStringLiteral(R"(  i СумАвУплат
  c Льгот387_2УмСум TXMLSumLgot
  c Льгот387_2СнСтав TXMLSumLgot
)");
}

}  // namespace TaxXml
