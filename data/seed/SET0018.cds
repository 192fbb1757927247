<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
  <FIELD attrname="ID_" fieldtype="i8"/>
  <FIELD attrname="CONNECT_" fieldtype="i8"/>
  <FIELD attrname="OWNER_" fieldtype="i8"/>
  <FIELD attrname="PARENT_" fieldtype="i8"/>
  <FIELD attrname="CODE_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="DESCR_" fieldtype="string.uni" WIDTH="150"/>
  <FIELD attrname="ELEMENT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="DEL_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="LVL_" fieldtype="i8"/>
  <FIELD attrname="KIND_" fieldtype="string.uni" WIDTH="60"/>
  <FIELD attrname="ISTURNOFF_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="IDDOC_" fieldtype="i8"/>
  <FIELD attrname="IDREF_" fieldtype="i8"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="JURDOC10" DESCR_="Реестр документов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.РЕЕСТР_ДОКУМЕНТОВ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="JURDOC11" DESCR_="Реестр задолженности по менеджерам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.РЕЕСТР_ДОКУМЕНТОВ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="JURENT10" DESCR_="Бухгалтерская справка" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРОВОДКИ.БУХСПРАВКА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="JURENT11" DESCR_="Бухгалтерская справка (валютная)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРОВОДКИ.БУХСПРАВКА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="JURENT20" DESCR_="Журнал проводок" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРОВОДКИ.ЖУРНАЛ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="JURENT30" DESCR_="Журнал проводок переноса сальдо" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРОВОДКИ.ПЕРЕНОС_САЛЬДО" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="Set0000" DESCR_="Справочник (общая форма)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="СПРАВОЧНИК.ОБЩАЯ_ФОРМА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АВАНСОВЫЙ_ОТЧЕТ_123Н" DESCR_="Авансовый отчет (123н)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АВАНСОВЫЙ_ОТЧЕТ_123Н" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="9" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АВАНСОВЫЙ_ОТЧЕТ_70Н" DESCR_="Авансовый отчет (70н)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АВАНСОВЫЙ_ОТЧЕТ_70Н" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="10" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_0504835" DESCR_="Акт о результатах инвентаризации (ф. 0504835)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АКТ_0504835" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="11" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_ИНВ_ДС" DESCR_="Акт инвентаризации денежных средств (ИНВ-15)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="12" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_ЛИЦЕНЗИИ" DESCR_="Акт о передаче лицензии" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="13" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_ПЕРЕДАЧИ" DESCR_="Акт о передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_ПЕРЕДАЧИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="14" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_ПЕРЕДАЧИ_ГРУПП" DESCR_="Акт о передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="15" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_ПЕРЕОЦЕНКИ" DESCR_="Акт о результатах переоценки" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="16" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_ПРИЕМА" DESCR_="Акт о приеме-передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_ПРИЕМА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="17" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_ПРИЕМА_ГРУППОВОЙ" DESCR_="Акт о приеме-передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_ПРИЕМА_ГРУППОВОЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="18" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_СВЕРКИ" DESCR_="Акт сверки" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РЕГИСТР.АКТ_СВЕРКИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="19" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_СПИСАНИЯ" DESCR_="Акт о списании материальных запасов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_СПИСАНИЯ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="20" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_СПИСАНИЯ_ОС" DESCR_="Акт о списании объекта основных средств (ОС-4)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_СПИСАНИЯ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="21" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_СПИСАНИЯ_СЕБ" DESCR_="Акт о списании материальных запасов (по себестоимости)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="22" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКТ_УСЛУГ" DESCR_="Акт об оказании услуг" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКТ_ОБ_ОКАЗАНИИ_УСЛУГ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="23" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АКЦЕПТ" DESCR_="Акцепт платежного требования" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="АКЦЕПТ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="24" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АМОРТИЗАЦИЯ_ОС" DESCR_="Ведомость амортизации ОС" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="25" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_ОПЛАТЫ" DESCR_="Анализ оплаты" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="26" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_ПО_ДАТАМ" DESCR_="Анализ счета по датам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="27" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_ПРИБЫЛИ" DESCR_="Анализ прибыли" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_ПРИБЫЛИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="28" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_СПИСАНИЯ" DESCR_="Анализ списания материалов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_СПИСАНИЯ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="29" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_СЧЕТА" DESCR_="Анализ счета" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="30" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_СЧЕТА_АН" DESCR_="Анализ счета по аналитике" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="31" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ВЕДОМОСТЬ_ВЫДАЧИ" DESCR_="Ведомость выдачи материальных ценностей (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ВЕДОМОСТЬ_ВЫДАЧИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="32" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ" DESCR_="Ведомость выдачи материальных ценностей на нужды учреждения (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="33" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" DESCR_="Ведомость переоценки основных средств" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="34" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ВЕДОМОСТЬ_ПОДОТЧ" DESCR_="Ведомость по подотчетным лицам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="35" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ГК_0504072" DESCR_="Главная книга (ф. 0504072)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="36" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ГК_0511811" DESCR_="Главная книга (ф. 0511811)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="37" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ГЛАВНАЯ_КНИГА" DESCR_="Главная книга по синтетическим счетам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="38" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ГЛАВНАЯ_КНИГА_АН" DESCR_="Главная книга по аналитическим счетам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="39" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ДВИЖЕНИЕ_ОС" DESCR_="Ведомость движения ОС" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="40" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ДВИЖЕНИЕ_ТМЦ" DESCR_="Ведомость движения ТМЦ по номенклатуре" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="41" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ДВИЖЕНИЕ_ТМЦ_АН" DESCR_="Ведомость движения ТМЦ по аналитике" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="42" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ДВИЖЕНИЕ_ТМЦ_ДАТЫ" DESCR_="Ведомость движения ТМЦ по датам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="43" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ДИ_ПЛАТЕЖИ" DESCR_="Импортированные платежные документы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="44" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ДИ_СПРАВКА_ЛС" DESCR_="Справки по лицевым счетам учреждений" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="45" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ДОВЕРЕННОСТЬ_М2" DESCR_="Доверенность (М-2)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ДОВЕРЕННОСТЬ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="46" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_0504072" DESCR_="Журнал операций (ф. 0504072)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="47" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_0511802" DESCR_="Журнал операций (ф. 0511802)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="48" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_БО" DESCR_="Журнал регистрации бюджетных обязательств (ф. 0504064)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="49" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_КАССА" DESCR_="Журнал операций по счету «Касса»" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="50" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_КО" DESCR_="Журнал регистрации кассовых ордеров (КО-3)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="51" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_КОНТРАГЕНТЫ" DESCR_="Журнал операций расчетов с контрагентами" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="52" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_ЛС" DESCR_="Журнал операций по лицевым счетам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="53" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_ОРДЕР" DESCR_="Журнал-ордер" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="54" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_ОРДЕР_АН" DESCR_="Журнал-ордер по аналитике" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="55" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_ОРДЕР_ДАТА" DESCR_="Журнал-ордер по датам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="56" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_ОРДЕР_ДОК" DESCR_="Журнал-ордер по документам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="57" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_ПРОЧИЕ" DESCR_="Журнал операций по прочим операциям" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="58" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_ПРОЧИЕ_ВАЛ" DESCR_="Журнал операций по прочим операциям в валюте" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="59" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЖУРНАЛ_СФ" DESCR_="Журнал учета счетов-фактур" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ЖУРНАЛ_СФ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="60" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЗАЯВКА_КРС" DESCR_="Заявка на кассовый расход (0531801)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЗАЯВКА_КРС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="61" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ЗАЯВКА_ОФК" DESCR_="Заявка на кассовый расход в ОФК" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЗАЯВКА_В_ОФК" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="62" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ-17" DESCR_="Форма ИНВ-17" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РЕГИСТР.ФОРМА_ИНВ_17" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="63" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_19" DESCR_="Сличительная ведомость (ИНВ-19)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВ_19" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="64" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_КАРТОЧКА_0504032" DESCR_="Инвентарная карточка группового учета (ф. 0504032)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="65" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_ОПИСЬ_0504087" DESCR_="Инвентаризационная опись (ф. 0504087)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="66" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_ОПИСЬ_0511834" DESCR_="Инвентаризационная опись (ф. 0511834)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0511834" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="67" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_ОПИСЬ_НМА" DESCR_="Инвентаризационная опись НМА (ИНВ-1а)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_НМА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="68" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_ОПИСЬ_ОС" DESCR_="Инвентаризационная опись основных средств (ИНВ-1)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="69" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_ОПИСЬ_ТМЦ" DESCR_="Инвентаризационная опись ТМЦ (ИНВ-3)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="70" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВ_СПИСОК_НФА" DESCR_="Инвентарный список НФА (ф. 0504034)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="71" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИНВЕНТАРИЗАЦИЯ_ДС" DESCR_="Результаты инвентаризации денежных средств" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ДС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="72" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ" DESCR_="Исполнение ЛБО (типовая форма)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="73" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ИСПОЛНЕНИЕ_ЛБО_СПЕЦ" DESCR_="Исполнение ЛБО (нетиповая форма)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="74" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КАРТОЧКА_0504054" DESCR_="Многографная карточка (ф. 0504054)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КАРТОЧКА_0504054" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="75" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КАРТОЧКА_0512026" DESCR_="Карточка учета средств и расчетов (ф. 0512026)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КАРТОЧКА_0512026" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="76" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КАРТОЧКА_СЧЕТА" DESCR_="Карточка счета" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КАРТОЧКА_СЧЕТА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="77" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КАРТОЧКА_УЧЕТА_ЛБО" DESCR_="Карточка учета лимитов бюджетных обязательств (ф. 0504062)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="78" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КНИГА_БСО" DESCR_="Книга учета бланков строгой отчетности (ф. 0504045)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КНИГА_УЧЕТА_БСО" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="79" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КНИГА_ПОКУПОК" DESCR_="Книга покупок" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КНИГА_ПОКУПОК" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="80" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КНИГА_ПРОДАЖ" DESCR_="Книга продаж" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КНИГА_ПРОДАЖ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="81" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КО-4" DESCR_="Лист кассовой книги (КО-4)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="КАССОВАЯ_КНИГА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="82" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КОНТРОЛЬ_БО" DESCR_="Ведомость контроля бюджетных обязательств" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="83" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КУДИР" DESCR_="Книга учета доходов и расходов (УСН, до 2013 года)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КУДИР" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="84" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="КУДИР_2013" DESCR_="Книга учета доходов и расходов (УСН, с 2013 года)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КУДИР_2013" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="85" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НАКЛАДНАЯ" DESCR_="Накладная на отпуск материалов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="НАКЛАДНАЯ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="86" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_АМОРТИЗАЦИЯ_НМА" DESCR_="Регистр-расчет амортизации НМА" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_АМОРТИЗАЦИЯ_НМА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="87" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_АМОРТИЗАЦИЯ_ОС" DESCR_="Регистр-расчет амортизации ОС" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_АМОРТИЗАЦИЯ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="88" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ВЫБЫТИЕ_ДС" DESCR_="Регистр учета выбытия денежных средств" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ВЫБЫТИЕ_ДС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="89" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ВЫБЫТИЕ_ИМУЩЕСТВА" DESCR_="Регистр учета выбытия имущества" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ВЫБЫТИЕ_ИМУЩЕСТВА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="90" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ДВИЖЕНИЕ_МПЗ" DESCR_="Регистр учета движения МПЗ" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ДВИЖЕНИЕ_МПЗ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="91" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ДЕБ_КРЕД" DESCR_="Регистр учета дебиторской и кредиторской задолженности" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ДЕБ_КРЕД_ЗАДОЛЖЕННОСТЬ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="92" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ДОГОВОРЫ_СТРАХ" DESCR_="Регистр учета договоров добровольного страхования" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ДОГОВОРЫ_ДОБР_СТРАХ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="93" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ИНФОРМАЦИЯ_НМА" DESCR_="Информационный регистр: нематериальные активы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="94" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ИНФОРМАЦИЯ_ОС" DESCR_="Информационный регистр: основные средства" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="95" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ОПЛАТА_ТРУДА" DESCR_="Регистр учета расходов на оплату труда" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ОПЛАТА_ТРУДА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="96" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ОСТАТКИ_НЗП" DESCR_="Регистр-расчет остатков незавершенного производства" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ОСТАТКИ_НЗП" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="97" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ПОСТУПЛЕНИЕ_ДС" DESCR_="Регистр учета поступления денежных средств" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ДС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="98" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ПОСТУПЛЕНИЕ_ИМУЩ" DESCR_="Регистр учета поступления имущества" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="99" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ПРОЧИЕ_РАСХОДЫ" DESCR_="Регистр учета прочих расходов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ПРОЧИЕ_РАСХОДЫ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="100" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_ПРЯМЫЕ_РАСХОДЫ" DESCR_="Регистр учета прямых расходов производства" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_ПРЯМЫЕ_РАСХОДЫ_ПРОИЗВОДСТВА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="101" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_РАСХОДЫ_СТРАХ" DESCR_="Регистр-расчет расходов на добровольное страхование" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_РАСХОДЫ_ДОБР_СТРАХ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="102" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_РАСХОДЫ_СТРАХ_РАБ" DESCR_="Регистр-расчет расходов на страхование работников" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_РАСХОДЫ_СТРАХ_РАБ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="103" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_РБП" DESCR_="Регистр учета расходов будущих периодов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_РБП" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="104" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="НР_СПИСАННЫЕ_МПЗ" DESCR_="Регистр учета списанных МПЗ" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.НР_СПИСАННЫЕ_МПЗ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="105" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОБОРОТЫ_ОС" DESCR_="Оборотная ведомость ОС" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="106" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОБОРОТЫ_СЧЕТА" DESCR_="Обороты счета" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОБОРОТЫ_СЧЕТА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="107" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОБОРОТЫ_ТМЦ" DESCR_="Развернутая оборотная ведомость ТМЦ" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="108" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОБОРОТЫ_ТМЦ_КОЛ" DESCR_="Количественная оборотная ведомость ТМЦ" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="109" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОБЪЯВЛЕНИЕ_В_БАНК" DESCR_="Объявление на взнос наличными" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОБЪЯВЛЕНИЕ_В_БАНК" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="110" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОПИСЬ_БСО" DESCR_="Инвентаризационная опись БСО и ДД" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="111" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОПИСЬ_ДС" DESCR_="Инвентаризационная опись денежных средств" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="112" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОПИСЬ_КАРТОЧЕК" DESCR_="Опись инвентарных карточек (ф. 0504033)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="113" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОПИСЬ_СЧЕТА" DESCR_="Инвентаризационная опись остатков на счетах" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_СЧЕТА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="114" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОС-2" DESCR_="Накладная на внутреннее перемещение ОС (ОС-2)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОС-2" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="115" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОСВ" DESCR_="Оборотно-сальдовая ведомость" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="116" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОСВ_ЕПС" DESCR_="Оборотная ведомость по счетам ЕПС" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОСВ_ПО_ЕПС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="117" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОСВ_СЧЕТ" DESCR_="Оборотно-сальдовая ведомость по счету" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="118" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОСТАТКИ_ОС" DESCR_="Ведомость остатков ОС" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="119" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОСТАТКИ_ТМЦ" DESCR_="Ведомость остатков ТМЦ" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="120" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПЕРЕОЦЕНКА_НФА" DESCR_="Ведомость переоценки НФА" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="121" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПКО" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="122" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПКО_ШКОЛЫ" DESCR_="Приходный кассовый ордер (КО-1, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПКО_ШКОЛЫ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="123" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПП_0401060" DESCR_="Платежное поручение (0401060)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="124" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПП_0401060_2" DESCR_="Платежное поручение (0401060) с расшифровкой" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="125" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПРАЙС_ЛИСТ" DESCR_="Прайс-лист" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ПРАЙС_ЛИСТ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="126" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" DESCR_="Приходный ордер (М-4)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="127" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ПТ_0401061" DESCR_="Платежное требование (0401061)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="128" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="РАСЧЕТЫ_ДЕТИ" DESCR_="Ведомость по расчетам с родителями" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="129" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="РЕГИСТР_КОНТРАГЕНТЫ" DESCR_="Расчеты с контрагентами" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РЕГИСТР.КОНТРАГЕНТЫ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="130" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="РЕЕСТР_ЗАКУПОК" DESCR_="Реестр закупок" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.РЕЕСТР_ЗАКУПОК" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="131" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="РЕЕСТР_ЗАКУПОК_ТАРЕН" DESCR_="Реестр закупок (региональная форма)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.РЕЕСТР_ЗАКУПОК_ТАРЕН" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="132" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="РЕЕСТР_ПП" DESCR_="Реестр платежных поручений" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="133" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="РКО" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="134" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="РКО_ШКОЛЫ" DESCR_="Расходный кассовый ордер (КО-2, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РКО_ШКОЛЫ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="135" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СВЕРКА_РЕГИСТРА" DESCR_="Сверка оборотного регистра и проводок" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="136" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СВОД_КОНТРАГЕНТЫ" DESCR_="Свод операций по расчетам с контрагентами" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СВОД_ОПЕРАЦИЙ_ПО_РАСЧЕТУ_С_КОНТРАГЕНТАМИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="137" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СВОД_ОБОРОТЫ_ТМЦ" DESCR_="Сводная оборотная ведомость ТМЦ" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="138" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СВОД_ПЕРЕОЦЕНКИ" DESCR_="Сводная ведомость переоценки" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="139" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СВОДНЫЕ_ПРОВОДКИ" DESCR_="Сводные проводки" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="140" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СКЛАДСКАЯ_КАРТОЧКА" DESCR_="Складская карточка (М-17)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="141" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СМЕТА" DESCR_="Смета доходов и расходов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СМЕТА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="142" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СМЕТА_ИСПОЛНЕНИЕ" DESCR_="Отчет об исполнении сметы доходов и расходов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="143" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СПР_КОНТРАГЕНТЫ" DESCR_="Список контрагентов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="СПРАВОЧНИК.КОНТРАГЕНТЫ" ISTURNOFF_="0" IDDOC_="0" IDREF_="64"/>
  <ROW ID_="144" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СФ_ВЫДАННЫЙ" DESCR_="Счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="СФ_ВЫДАННЫЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="145" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СФ_КОРРЕКТИРОВАЧНЫЙ" DESCR_="Корректировочный счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="СФ_КОРРЕКТИРОВАЧНЫЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="146" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СФ_ПО_ДОКУМЕНТУ" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="СФ_ВЫДАННЫЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="147" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СФ_ПОЛУЧЕННЫЙ" DESCR_="Счет-фактура полученный" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="СФ_ПОЛУЧЕННЫЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="148" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СЧЕТ_ВЫДАННЫЙ" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="СЧЕТ_ВЫДАННЫЙ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="149" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ТОРГ_12" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ТОРГ_12" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="150" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="151" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ТТН" DESCR_="Товарно-транспортная накладная (1-Т)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ТТН" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="152" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="УЧЕТ_СРЕДСТВ" DESCR_="Карточка учета средств и расчетов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="153" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ФК_ВОЗВРАТ" DESCR_="Заявка на возврат" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ФК_ЗАЯВКА_НА_ВОЗВРАТ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="154" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ФК_УТОЧНЕНИЕ" DESCR_="Уведомление об уточнении вида и принадлежности платежа" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ФК_УТОЧНЕНИЕ_ВИДА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="155" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ФОРМА_0504089" DESCR_="Форма 0504089" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РЕГИСТР.ФОРМА_0504089" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="156" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ФОРМА_511838" DESCR_="Форма 511838" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РЕГИСТР.ФОРМА_511838" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="157" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ШАХМАТКА" DESCR_="Шахматная ведомость" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ШАХМАТКА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
</ROWDATA>
</DATAPACKET>
