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
  <FIELD attrname="IDDOC_" fieldtype="i8"/>
  <FIELD attrname="KIND_" fieldtype="string.uni" WIDTH="60"/>
  <FIELD attrname="ISBUDJET_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="IDHOPER_" fieldtype="i8"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="21" PARENT_="0" CODE_="0001" DESCR_="Авансовый отчет (123н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_123Н" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="21" PARENT_="0" CODE_="0002" DESCR_="Авансовый отчет (123н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_123Н" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="22" PARENT_="0" CODE_="0003" DESCR_="Авансовый отчет (70н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_70Н" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="22" PARENT_="0" CODE_="0004" DESCR_="Авансовый отчет (70н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_70Н" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="25" PARENT_="0" CODE_="0005" DESCR_="Акт о передаче лицензии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="25" PARENT_="0" CODE_="0006" DESCR_="Акт о передаче лицензии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="25" PARENT_="0" CODE_="0007" DESCR_="Акт о передаче лицензии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="25" PARENT_="0" CODE_="0008" DESCR_="Акт о передаче лицензии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="9" CONNECT_="0" OWNER_="26" PARENT_="0" CODE_="0009" DESCR_="Акт о передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="АКТ_ПЕРЕДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="10" CONNECT_="0" OWNER_="26" PARENT_="0" CODE_="0010" DESCR_="Акт о передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="АКТ_ПЕРЕДАЧИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="11" CONNECT_="0" OWNER_="26" PARENT_="0" CODE_="0011" DESCR_="Акт о передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="9" KIND_="АКТ_ПЕРЕДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="12" CONNECT_="0" OWNER_="26" PARENT_="0" CODE_="0012" DESCR_="Акт о передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="9" KIND_="АКТ_ПЕРЕДАЧИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="13" CONNECT_="0" OWNER_="27" PARENT_="0" CODE_="0013" DESCR_="Акт о передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="14" CONNECT_="0" OWNER_="27" PARENT_="0" CODE_="0014" DESCR_="Акт о передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="15" CONNECT_="0" OWNER_="29" PARENT_="0" CODE_="0015" DESCR_="Акт о приеме-передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="АКТ_ПРИЕМА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="16" CONNECT_="0" OWNER_="29" PARENT_="0" CODE_="0016" DESCR_="Акт о приеме-передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="АКТ_ПРИЕМА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="17" CONNECT_="0" OWNER_="30" PARENT_="0" CODE_="0017" DESCR_="Акт о приеме-передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="АКТ_ПРИЕМА_ГРУППОВОЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="18" CONNECT_="0" OWNER_="30" PARENT_="0" CODE_="0018" DESCR_="Акт о приеме-передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="АКТ_ПРИЕМА_ГРУППОВОЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="19" CONNECT_="0" OWNER_="32" PARENT_="0" CODE_="0019" DESCR_="Акт о списании материальных запасов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_СПИСАНИЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="20" CONNECT_="0" OWNER_="32" PARENT_="0" CODE_="0020" DESCR_="Акт о списании материальных запасов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_СПИСАНИЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="21" CONNECT_="0" OWNER_="32" PARENT_="0" CODE_="0021" DESCR_="Акт о списании материальных запасов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_СПИСАНИЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="22" CONNECT_="0" OWNER_="32" PARENT_="0" CODE_="0022" DESCR_="Акт о списании материальных запасов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_СПИСАНИЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="23" CONNECT_="0" OWNER_="33" PARENT_="0" CODE_="0023" DESCR_="Акт о списании бланков строгой отчетности (0504816)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="75" KIND_="АКТ_СПИСАНИЯ_БСО" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="24" CONNECT_="0" OWNER_="33" PARENT_="0" CODE_="0024" DESCR_="Акт о списании бланков строгой отчетности (0504816)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="75" KIND_="АКТ_СПИСАНИЯ_БСО" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="25" CONNECT_="0" OWNER_="34" PARENT_="0" CODE_="0025" DESCR_="Акт о списании объекта основных средств (ОС-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="9" KIND_="АКТ_СПИСАНИЯ_ОС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="26" CONNECT_="0" OWNER_="34" PARENT_="0" CODE_="0026" DESCR_="Акт о списании объекта основных средств (ОС-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="9" KIND_="АКТ_СПИСАНИЯ_ОС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="27" CONNECT_="0" OWNER_="35" PARENT_="0" CODE_="0027" DESCR_="Акт о списании материальных запасов (по себестоимости)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="28" CONNECT_="0" OWNER_="35" PARENT_="0" CODE_="0028" DESCR_="Акт о списании материальных запасов (по себестоимости)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="29" CONNECT_="0" OWNER_="35" PARENT_="0" CODE_="0029" DESCR_="Акт о списании материальных запасов (по себестоимости)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="30" CONNECT_="0" OWNER_="35" PARENT_="0" CODE_="0030" DESCR_="Акт о списании материальных запасов (по себестоимости)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="31" CONNECT_="0" OWNER_="36" PARENT_="0" CODE_="0031" DESCR_="Акт об оказании услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_ОБ_ОКАЗАНИИ_УСЛУГ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="32" CONNECT_="0" OWNER_="36" PARENT_="0" CODE_="0032" DESCR_="Акт об оказании услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_ОБ_ОКАЗАНИИ_УСЛУГ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="33" CONNECT_="0" OWNER_="36" PARENT_="0" CODE_="0033" DESCR_="Акт об оказании услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_ОБ_ОКАЗАНИИ_УСЛУГ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="34" CONNECT_="0" OWNER_="36" PARENT_="0" CODE_="0034" DESCR_="Акт об оказании услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_ОБ_ОКАЗАНИИ_УСЛУГ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="35" CONNECT_="0" OWNER_="37" PARENT_="0" CODE_="0035" DESCR_="Акцепт платежного требования" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="41" KIND_="АКЦЕПТ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="36" CONNECT_="0" OWNER_="37" PARENT_="0" CODE_="0036" DESCR_="Акцепт платежного требования" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="41" KIND_="АКЦЕПТ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="37" CONNECT_="0" OWNER_="55" PARENT_="0" CODE_="0037" DESCR_="Выписка банка" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="45" KIND_="БАНКОВСКАЯ_ВЫПИСКА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="38" CONNECT_="0" OWNER_="55" PARENT_="0" CODE_="0038" DESCR_="Выписка банка" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="45" KIND_="БАНКОВСКАЯ_ВЫПИСКА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="39" CONNECT_="0" OWNER_="56" PARENT_="0" CODE_="0039" DESCR_="Ведомость выдачи материальных ценностей (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ВЕДОМОСТЬ_ВЫДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="40" CONNECT_="0" OWNER_="56" PARENT_="0" CODE_="0040" DESCR_="Ведомость выдачи материальных ценностей (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ВЕДОМОСТЬ_ВЫДАЧИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="41" CONNECT_="0" OWNER_="56" PARENT_="0" CODE_="0041" DESCR_="Ведомость выдачи материальных ценностей (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="ВЕДОМОСТЬ_ВЫДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="42" CONNECT_="0" OWNER_="56" PARENT_="0" CODE_="0042" DESCR_="Ведомость выдачи материальных ценностей (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="ВЕДОМОСТЬ_ВЫДАЧИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="43" CONNECT_="0" OWNER_="58" PARENT_="0" CODE_="0043" DESCR_="Ведомость переоценки основных средств" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="15" KIND_="ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="44" CONNECT_="0" OWNER_="58" PARENT_="0" CODE_="0044" DESCR_="Ведомость переоценки основных средств" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="15" KIND_="ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="45" CONNECT_="0" OWNER_="59" PARENT_="0" CODE_="0045" DESCR_="Ведомость по подотчетным лицам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="46" CONNECT_="0" OWNER_="59" PARENT_="0" CODE_="0046" DESCR_="Ведомость по подотчетным лицам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="47" CONNECT_="0" OWNER_="62" PARENT_="0" CODE_="0047" DESCR_="Сведения об исполнении контракта" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="67" KIND_="ГОСКОНТРАКТ_ИСПОЛНЕНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="48" CONNECT_="0" OWNER_="62" PARENT_="0" CODE_="0048" DESCR_="Сведения об исполнении контракта" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="67" KIND_="ГОСКОНТРАКТ_ИСПОЛНЕНИЕ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="49" CONNECT_="0" OWNER_="63" PARENT_="0" CODE_="0049" DESCR_="Сведения о государственном контракте" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="65" KIND_="ГОСКОНТРАКТ_РЕГИСТРАЦИЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="50" CONNECT_="0" OWNER_="63" PARENT_="0" CODE_="0050" DESCR_="Сведения о государственном контракте" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="65" KIND_="ГОСКОНТРАКТ_РЕГИСТРАЦИЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="51" CONNECT_="0" OWNER_="72" PARENT_="0" CODE_="0051" DESCR_="Задолженность учреждений по коммунальным услугам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="52" CONNECT_="0" OWNER_="72" PARENT_="0" CODE_="0052" DESCR_="Задолженность учреждений по коммунальным услугам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="53" CONNECT_="0" OWNER_="73" PARENT_="0" CODE_="0053" DESCR_="Задолженность и потребление коммунальных услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="54" CONNECT_="0" OWNER_="73" PARENT_="0" CODE_="0054" DESCR_="Задолженность и потребление коммунальных услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="55" CONNECT_="0" OWNER_="74" PARENT_="0" CODE_="0055" DESCR_="Использование лимитов потребления" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="56" CONNECT_="0" OWNER_="74" PARENT_="0" CODE_="0056" DESCR_="Использование лимитов потребления" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="57" CONNECT_="0" OWNER_="75" PARENT_="0" CODE_="0057" DESCR_="Лимиты потребления электрической и тепловой энергии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="58" CONNECT_="0" OWNER_="75" PARENT_="0" CODE_="0058" DESCR_="Лимиты потребления электрической и тепловой энергии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="59" CONNECT_="0" OWNER_="76" PARENT_="0" CODE_="0059" DESCR_="Лимиты потребления по поставщикам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="60" CONNECT_="0" OWNER_="76" PARENT_="0" CODE_="0060" DESCR_="Лимиты потребления по поставщикам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="61" CONNECT_="0" OWNER_="78" PARENT_="0" CODE_="0061" DESCR_="Расчет потребности в коммунальных услугах" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_РАСЧЕТ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="62" CONNECT_="0" OWNER_="78" PARENT_="0" CODE_="0062" DESCR_="Расчет потребности в коммунальных услугах" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="74" KIND_="ОТЧЕТ.ДИ_КХ_РАСЧЕТ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="63" CONNECT_="0" OWNER_="79" PARENT_="0" CODE_="0063" DESCR_="Лимиты потребления по статьям" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="64" CONNECT_="0" OWNER_="79" PARENT_="0" CODE_="0064" DESCR_="Лимиты потребления по статьям" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="65" CONNECT_="0" OWNER_="81" PARENT_="0" CODE_="0065" DESCR_="Проект лимитов потребления коммунальных услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="66" CONNECT_="0" OWNER_="81" PARENT_="0" CODE_="0066" DESCR_="Проект лимитов потребления коммунальных услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="72" KIND_="ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="67" CONNECT_="0" OWNER_="84" PARENT_="0" CODE_="0067" DESCR_="Доверенность (М-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="2" KIND_="ДОВЕРЕННОСТЬ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="68" CONNECT_="0" OWNER_="84" PARENT_="0" CODE_="0068" DESCR_="Доверенность (М-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="2" KIND_="ДОВЕРЕННОСТЬ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="69" CONNECT_="0" OWNER_="99" PARENT_="0" CODE_="0069" DESCR_="Заголовок" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="23" KIND_="ЗАГОЛОВОК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="70" CONNECT_="0" OWNER_="99" PARENT_="0" CODE_="0070" DESCR_="Заголовок" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="23" KIND_="ЗАГОЛОВОК" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="71" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0071" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="1" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="72" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0072" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="1" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="73" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0073" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="18" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="74" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0074" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="18" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="75" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0075" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="20" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="76" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0076" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="20" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="77" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0077" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="22" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="78" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0078" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="22" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="79" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0079" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="28" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="80" CONNECT_="0" OWNER_="100" PARENT_="0" CODE_="0080" DESCR_="Документ (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="28" KIND_="ЗАГОЛОВОК_ДОКУМЕНТА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="81" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0081" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="8" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="82" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0082" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="8" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="83" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0083" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="10" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="84" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0084" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="10" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="85" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0085" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="12" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="86" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0086" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="12" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="87" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0087" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="16" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="88" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0088" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="16" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="89" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0089" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="78" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="90" CONNECT_="0" OWNER_="101" PARENT_="0" CODE_="0090" DESCR_="Документ лицевого счета (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="78" KIND_="ЗАГОЛОВОК_ЛС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="91" CONNECT_="0" OWNER_="102" PARENT_="0" CODE_="0091" DESCR_="Операция с ОС (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="7" KIND_="ЗАГОЛОВОК_ОС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="92" CONNECT_="0" OWNER_="102" PARENT_="0" CODE_="0092" DESCR_="Операция с ОС (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="7" KIND_="ЗАГОЛОВОК_ОС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="93" CONNECT_="0" OWNER_="102" PARENT_="0" CODE_="0093" DESCR_="Операция с ОС (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="13" KIND_="ЗАГОЛОВОК_ОС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="94" CONNECT_="0" OWNER_="102" PARENT_="0" CODE_="0094" DESCR_="Операция с ОС (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="13" KIND_="ЗАГОЛОВОК_ОС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="95" CONNECT_="0" OWNER_="102" PARENT_="0" CODE_="0095" DESCR_="Операция с ОС (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="17" KIND_="ЗАГОЛОВОК_ОС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="96" CONNECT_="0" OWNER_="102" PARENT_="0" CODE_="0096" DESCR_="Операция с ОС (заголовок)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="17" KIND_="ЗАГОЛОВОК_ОС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="97" CONNECT_="0" OWNER_="103" PARENT_="0" CODE_="0097" DESCR_="Расчет расходов УСН за месяц" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="38" KIND_="ЗАКРЫТИЕ_ПЕРИОДА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="98" CONNECT_="0" OWNER_="103" PARENT_="0" CODE_="0098" DESCR_="Расчет расходов УСН за месяц" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="38" KIND_="ЗАКРЫТИЕ_ПЕРИОДА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="99" CONNECT_="0" OWNER_="104" PARENT_="0" CODE_="0099" DESCR_="Справка о зачете авансов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="34" KIND_="ЗАЧЕТ_АВАНСОВ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="100" CONNECT_="0" OWNER_="104" PARENT_="0" CODE_="0100" DESCR_="Справка о зачете авансов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="34" KIND_="ЗАЧЕТ_АВАНСОВ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="101" CONNECT_="0" OWNER_="104" PARENT_="0" CODE_="0101" DESCR_="Справка о зачете авансов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="36" KIND_="ЗАЧЕТ_АВАНСОВ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="102" CONNECT_="0" OWNER_="104" PARENT_="0" CODE_="0102" DESCR_="Справка о зачете авансов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="36" KIND_="ЗАЧЕТ_АВАНСОВ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="103" CONNECT_="0" OWNER_="105" PARENT_="0" CODE_="0103" DESCR_="Заявка на кассовый расход (0531801)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ЗАЯВКА_КРС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="104" CONNECT_="0" OWNER_="105" PARENT_="0" CODE_="0104" DESCR_="Заявка на кассовый расход (0531801)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ЗАЯВКА_КРС" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="105" CONNECT_="0" OWNER_="106" PARENT_="0" CODE_="0105" DESCR_="Заявка на кассовый расход в ОФК" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="53" KIND_="ЗАЯВКА_В_ОФК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="106" CONNECT_="0" OWNER_="106" PARENT_="0" CODE_="0106" DESCR_="Заявка на кассовый расход в ОФК" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="53" KIND_="ЗАЯВКА_В_ОФК" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="107" CONNECT_="0" OWNER_="107" PARENT_="0" CODE_="0107" DESCR_="Сведения об изменении бюджетного обязательства" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="6" KIND_="ИЗМЕНЕНИЕ_БО" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="108" CONNECT_="0" OWNER_="107" PARENT_="0" CODE_="0108" DESCR_="Сведения об изменении бюджетного обязательства" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="6" KIND_="ИЗМЕНЕНИЕ_БО" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="109" CONNECT_="0" OWNER_="130" PARENT_="0" CODE_="0109" DESCR_="Лист кассовой книги (КО-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="61" KIND_="КАССОВАЯ_КНИГА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="110" CONNECT_="0" OWNER_="130" PARENT_="0" CODE_="0110" DESCR_="Лист кассовой книги (КО-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="61" KIND_="КАССОВАЯ_КНИГА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="111" CONNECT_="0" OWNER_="134" PARENT_="0" CODE_="0111" DESCR_="Меню-требование на выдачу продуктов питания (0504202)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="25" KIND_="МЕНЮ_ТРЕБОВАНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="112" CONNECT_="0" OWNER_="134" PARENT_="0" CODE_="0112" DESCR_="Меню-требование на выдачу продуктов питания (0504202)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="25" KIND_="МЕНЮ_ТРЕБОВАНИЕ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="113" CONNECT_="0" OWNER_="135" PARENT_="0" CODE_="0113" DESCR_="Накладная на отпуск материалов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="114" CONNECT_="0" OWNER_="135" PARENT_="0" CODE_="0114" DESCR_="Накладная на отпуск материалов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="НАКЛАДНАЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="115" CONNECT_="0" OWNER_="135" PARENT_="0" CODE_="0115" DESCR_="Накладная на отпуск материалов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="116" CONNECT_="0" OWNER_="135" PARENT_="0" CODE_="0116" DESCR_="Накладная на отпуск материалов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="НАКЛАДНАЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="117" CONNECT_="0" OWNER_="136" PARENT_="0" CODE_="0117" DESCR_="Ведомость начисления родительской платы" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="69" KIND_="НАЧИСЛЕНИЕ_РП" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="118" CONNECT_="0" OWNER_="136" PARENT_="0" CODE_="0118" DESCR_="Ведомость начисления родительской платы" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="69" KIND_="НАЧИСЛЕНИЕ_РП" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="119" CONNECT_="0" OWNER_="137" PARENT_="0" CODE_="0119" DESCR_="Незавершенное производство" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="31" KIND_="НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="120" CONNECT_="0" OWNER_="137" PARENT_="0" CODE_="0120" DESCR_="Незавершенное производство" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="31" KIND_="НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="121" CONNECT_="0" OWNER_="166" PARENT_="0" CODE_="0121" DESCR_="Объявление на взнос наличными" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="55" KIND_="ОБЪЯВЛЕНИЕ_В_БАНК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="122" CONNECT_="0" OWNER_="166" PARENT_="0" CODE_="0122" DESCR_="Объявление на взнос наличными" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="55" KIND_="ОБЪЯВЛЕНИЕ_В_БАНК" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="123" CONNECT_="0" OWNER_="171" PARENT_="0" CODE_="0123" DESCR_="Накладная на внутреннее перемещение ОС (ОС-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ОС-2" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="124" CONNECT_="0" OWNER_="171" PARENT_="0" CODE_="0124" DESCR_="Накладная на внутреннее перемещение ОС (ОС-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ОС-2" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="125" CONNECT_="0" OWNER_="178" PARENT_="0" CODE_="0125" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="49" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="126" CONNECT_="0" OWNER_="178" PARENT_="0" CODE_="0126" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="49" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="127" CONNECT_="0" OWNER_="178" PARENT_="0" CODE_="0127" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="57" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="128" CONNECT_="0" OWNER_="178" PARENT_="0" CODE_="0128" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="57" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="129" CONNECT_="0" OWNER_="179" PARENT_="0" CODE_="0129" DESCR_="Приходный кассовый ордер (КО-1, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="49" KIND_="ПКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="130" CONNECT_="0" OWNER_="179" PARENT_="0" CODE_="0130" DESCR_="Приходный кассовый ордер (КО-1, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="49" KIND_="ПКО_ШКОЛЫ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="131" CONNECT_="0" OWNER_="179" PARENT_="0" CODE_="0131" DESCR_="Приходный кассовый ордер (КО-1, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="57" KIND_="ПКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="132" CONNECT_="0" OWNER_="179" PARENT_="0" CODE_="0132" DESCR_="Приходный кассовый ордер (КО-1, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="57" KIND_="ПКО_ШКОЛЫ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="133" CONNECT_="0" OWNER_="180" PARENT_="0" CODE_="0133" DESCR_="Платежное поручение (0401060)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="134" CONNECT_="0" OWNER_="180" PARENT_="0" CODE_="0134" DESCR_="Платежное поручение (0401060)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="135" CONNECT_="0" OWNER_="181" PARENT_="0" CODE_="0135" DESCR_="Платежное поручение (0401060) с расшифровкой" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="136" CONNECT_="0" OWNER_="181" PARENT_="0" CODE_="0136" DESCR_="Платежное поручение (0401060) с расшифровкой" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="137" CONNECT_="0" OWNER_="183" PARENT_="0" CODE_="0137" DESCR_="Приходный ордер на приемку бланков строгой отчетности (0504207)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="71" KIND_="ПРИХОДНЫЙ_ОРДЕР_БСО" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="138" CONNECT_="0" OWNER_="183" PARENT_="0" CODE_="0138" DESCR_="Приходный ордер на приемку бланков строгой отчетности (0504207)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="71" KIND_="ПРИХОДНЫЙ_ОРДЕР_БСО" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="139" CONNECT_="0" OWNER_="184" PARENT_="0" CODE_="0139" DESCR_="Приходный ордер (М-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="19" KIND_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="140" CONNECT_="0" OWNER_="184" PARENT_="0" CODE_="0140" DESCR_="Приходный ордер (М-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="19" KIND_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="141" CONNECT_="0" OWNER_="184" PARENT_="0" CODE_="0141" DESCR_="Приходный ордер (М-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="27" KIND_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="142" CONNECT_="0" OWNER_="184" PARENT_="0" CODE_="0142" DESCR_="Приходный ордер (М-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="27" KIND_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="143" CONNECT_="0" OWNER_="185" PARENT_="0" CODE_="0143" DESCR_="Платежное требование (0401061)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="39" KIND_="ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="144" CONNECT_="0" OWNER_="185" PARENT_="0" CODE_="0144" DESCR_="Платежное требование (0401061)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="39" KIND_="ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="145" CONNECT_="0" OWNER_="187" PARENT_="0" CODE_="0145" DESCR_="Расшифровка к договору" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ДОГОВОРУ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="146" CONNECT_="0" OWNER_="187" PARENT_="0" CODE_="0146" DESCR_="Расшифровка к договору" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ДОГОВОРУ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="147" CONNECT_="0" OWNER_="188" PARENT_="0" CODE_="0147" DESCR_="Расшифровка к заявке" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ЗАЯВКЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="148" CONNECT_="0" OWNER_="188" PARENT_="0" CODE_="0148" DESCR_="Расшифровка к заявке" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ЗАЯВКЕ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="149" CONNECT_="0" OWNER_="189" PARENT_="0" CODE_="0149" DESCR_="Расшифровка к договору по кварталам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ДОГОВОРУ_ПО_КВАРТАЛАМ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="150" CONNECT_="0" OWNER_="189" PARENT_="0" CODE_="0150" DESCR_="Расшифровка к договору по кварталам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ДОГОВОРУ_ПО_КВАРТАЛАМ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="151" CONNECT_="0" OWNER_="190" PARENT_="0" CODE_="0151" DESCR_="Расшифровка к договору по месяцам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ДОГОВОРУ_ТАРЕН" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="152" CONNECT_="0" OWNER_="190" PARENT_="0" CODE_="0152" DESCR_="Расшифровка к договору по месяцам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="4" KIND_="РАСШИФРОВКА_К_ДОГОВОРУ_ТАРЕН" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="153" CONNECT_="0" OWNER_="195" PARENT_="0" CODE_="0153" DESCR_="Журнал проводок реформации баланса" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="44" KIND_="ЖУРНАЛ_ПРОВОДОК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="154" CONNECT_="0" OWNER_="195" PARENT_="0" CODE_="0154" DESCR_="Журнал проводок реформации баланса" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="44" KIND_="ЖУРНАЛ_ПРОВОДОК" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="155" CONNECT_="0" OWNER_="196" PARENT_="0" CODE_="0155" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="156" CONNECT_="0" OWNER_="196" PARENT_="0" CODE_="0156" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="157" CONNECT_="0" OWNER_="196" PARENT_="0" CODE_="0157" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="59" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="158" CONNECT_="0" OWNER_="196" PARENT_="0" CODE_="0158" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="59" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="159" CONNECT_="0" OWNER_="197" PARENT_="0" CODE_="0159" DESCR_="Расходный кассовый ордер (КО-2, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="РКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="160" CONNECT_="0" OWNER_="197" PARENT_="0" CODE_="0160" DESCR_="Расходный кассовый ордер (КО-2, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="РКО_ШКОЛЫ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="161" CONNECT_="0" OWNER_="197" PARENT_="0" CODE_="0161" DESCR_="Расходный кассовый ордер (КО-2, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="59" KIND_="РКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="162" CONNECT_="0" OWNER_="197" PARENT_="0" CODE_="0162" DESCR_="Расходный кассовый ордер (КО-2, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="59" KIND_="РКО_ШКОЛЫ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="163" CONNECT_="0" OWNER_="198" PARENT_="0" CODE_="0163" DESCR_="Квитанции на оплату родительской платы" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="69" KIND_="РП_КВИТАНЦИИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="164" CONNECT_="0" OWNER_="198" PARENT_="0" CODE_="0164" DESCR_="Квитанции на оплату родительской платы" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="69" KIND_="РП_КВИТАНЦИИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="165" CONNECT_="0" OWNER_="199" PARENT_="0" CODE_="0165" DESCR_="Компенсация родительской платы" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="69" KIND_="РП_КОМПЕНСАЦИЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="166" CONNECT_="0" OWNER_="199" PARENT_="0" CODE_="0166" DESCR_="Компенсация родительской платы" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="69" KIND_="РП_КОМПЕНСАЦИЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="167" CONNECT_="0" OWNER_="200" PARENT_="0" CODE_="0167" DESCR_="Сведения о бюджетном обязательстве" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="6" KIND_="СВЕДЕНИЯ_О_БО" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="168" CONNECT_="0" OWNER_="200" PARENT_="0" CODE_="0168" DESCR_="Сведения о бюджетном обязательстве" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="6" KIND_="СВЕДЕНИЯ_О_БО" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="169" CONNECT_="0" OWNER_="202" PARENT_="0" CODE_="0169" DESCR_="Сверка регистров и бухгалтерских итогов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="40" KIND_="СВЕРКА_РЕГИСТРОВ_И_БИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="170" CONNECT_="0" OWNER_="202" PARENT_="0" CODE_="0170" DESCR_="Сверка регистров и бухгалтерских итогов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="40" KIND_="СВЕРКА_РЕГИСТРОВ_И_БИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="171" CONNECT_="0" OWNER_="207" PARENT_="0" CODE_="0171" DESCR_="Расчет себестоимости продукции" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="35" KIND_="СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="172" CONNECT_="0" OWNER_="207" PARENT_="0" CODE_="0172" DESCR_="Расчет себестоимости продукции" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="35" KIND_="СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="173" CONNECT_="0" OWNER_="211" PARENT_="0" CODE_="0173" DESCR_="Сметные назначения" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="14" KIND_="СМЕТНЫЕ_НАЗНАЧЕНИЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="174" CONNECT_="0" OWNER_="211" PARENT_="0" CODE_="0174" DESCR_="Сметные назначения" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="14" KIND_="СМЕТНЫЕ_НАЗНАЧЕНИЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="175" CONNECT_="0" OWNER_="213" PARENT_="0" CODE_="0175" DESCR_="Счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="32" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="176" CONNECT_="0" OWNER_="213" PARENT_="0" CODE_="0176" DESCR_="Счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="32" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="177" CONNECT_="0" OWNER_="214" PARENT_="0" CODE_="0177" DESCR_="Корректировочный счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="32" KIND_="СФ_КОРРЕКТИРОВАЧНЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="178" CONNECT_="0" OWNER_="214" PARENT_="0" CODE_="0178" DESCR_="Корректировочный счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="32" KIND_="СФ_КОРРЕКТИРОВАЧНЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="179" CONNECT_="0" OWNER_="214" PARENT_="0" CODE_="0179" DESCR_="Корректировочный счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="30" KIND_="СФ_КОРРЕКТИРОВАЧНЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="180" CONNECT_="0" OWNER_="214" PARENT_="0" CODE_="0180" DESCR_="Корректировочный счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="30" KIND_="СФ_КОРРЕКТИРОВАЧНЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="181" CONNECT_="0" OWNER_="215" PARENT_="0" CODE_="0181" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="182" CONNECT_="0" OWNER_="215" PARENT_="0" CODE_="0182" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="183" CONNECT_="0" OWNER_="215" PARENT_="0" CODE_="0183" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="184" CONNECT_="0" OWNER_="215" PARENT_="0" CODE_="0184" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="185" CONNECT_="0" OWNER_="215" PARENT_="0" CODE_="0185" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="186" CONNECT_="0" OWNER_="215" PARENT_="0" CODE_="0186" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="187" CONNECT_="0" OWNER_="216" PARENT_="0" CODE_="0187" DESCR_="Счет-фактура полученный" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="30" KIND_="СФ_ПОЛУЧЕННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="188" CONNECT_="0" OWNER_="216" PARENT_="0" CODE_="0188" DESCR_="Счет-фактура полученный" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="30" KIND_="СФ_ПОЛУЧЕННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="189" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0189" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="24" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="190" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0190" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="24" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="191" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0191" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="26" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="192" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0192" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="26" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="193" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0193" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="194" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0194" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="195" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0195" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="196" CONNECT_="0" OWNER_="217" PARENT_="0" CODE_="0196" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="197" CONNECT_="0" OWNER_="219" PARENT_="0" CODE_="0197" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТОРГ_12" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="198" CONNECT_="0" OWNER_="219" PARENT_="0" CODE_="0198" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТОРГ_12" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="199" CONNECT_="0" OWNER_="219" PARENT_="0" CODE_="0199" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТОРГ_12" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="200" CONNECT_="0" OWNER_="219" PARENT_="0" CODE_="0200" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТОРГ_12" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="201" CONNECT_="0" OWNER_="219" PARENT_="0" CODE_="0201" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="ТОРГ_12" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="202" CONNECT_="0" OWNER_="219" PARENT_="0" CODE_="0202" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="ТОРГ_12" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="203" CONNECT_="0" OWNER_="220" PARENT_="0" CODE_="0203" DESCR_="Требование-накладная на бланки строгой отчетности (0504204)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="73" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ_БСО" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="204" CONNECT_="0" OWNER_="220" PARENT_="0" CODE_="0204" DESCR_="Требование-накладная на бланки строгой отчетности (0504204)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="73" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ_БСО" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="205" CONNECT_="0" OWNER_="221" PARENT_="0" CODE_="0205" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="206" CONNECT_="0" OWNER_="221" PARENT_="0" CODE_="0206" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="207" CONNECT_="0" OWNER_="221" PARENT_="0" CODE_="0207" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="208" CONNECT_="0" OWNER_="221" PARENT_="0" CODE_="0208" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="209" CONNECT_="0" OWNER_="221" PARENT_="0" CODE_="0209" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="210" CONNECT_="0" OWNER_="221" PARENT_="0" CODE_="0210" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="211" CONNECT_="0" OWNER_="222" PARENT_="0" CODE_="0211" DESCR_="Товарно-транспортная накладная (1-Т)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТТН" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="212" CONNECT_="0" OWNER_="222" PARENT_="0" CODE_="0212" DESCR_="Товарно-транспортная накладная (1-Т)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТТН" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="213" CONNECT_="0" OWNER_="222" PARENT_="0" CODE_="0213" DESCR_="Товарно-транспортная накладная (1-Т)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТТН" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="214" CONNECT_="0" OWNER_="222" PARENT_="0" CODE_="0214" DESCR_="Товарно-транспортная накладная (1-Т)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТТН" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="215" CONNECT_="0" OWNER_="225" PARENT_="0" CODE_="0215" DESCR_="Заявка на возврат" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="79" KIND_="ФК_ЗАЯВКА_НА_ВОЗВРАТ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="216" CONNECT_="0" OWNER_="225" PARENT_="0" CODE_="0216" DESCR_="Заявка на возврат" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="79" KIND_="ФК_ЗАЯВКА_НА_ВОЗВРАТ" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="217" CONNECT_="0" OWNER_="226" PARENT_="0" CODE_="0217" DESCR_="Уведомление об уточнении вида и принадлежности платежа" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="77" KIND_="ФК_УТОЧНЕНИЕ_ВИДА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="218" CONNECT_="0" OWNER_="226" PARENT_="0" CODE_="0218" DESCR_="Уведомление об уточнении вида и принадлежности платежа" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="77" KIND_="ФК_УТОЧНЕНИЕ_ВИДА" ISBUDJET_="0" IDHOPER_="0"/>
  <ROW ID_="219" CONNECT_="0" OWNER_="228" PARENT_="0" CODE_="0219" DESCR_="Сведения об изменении остатков валюты баланса (0503173)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="44" KIND_="ФОРМА_173" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="220" CONNECT_="0" OWNER_="228" PARENT_="0" CODE_="0220" DESCR_="Сведения об изменении остатков валюты баланса (0503173)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="44" KIND_="ФОРМА_173" ISBUDJET_="0" IDHOPER_="0"/>
</ROWDATA>
</DATAPACKET>
