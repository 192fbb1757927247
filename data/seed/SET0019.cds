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
  <ROW ID_="1" CONNECT_="0" OWNER_="7" PARENT_="0" CODE_="0001" DESCR_="Авансовый отчет (123н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_123Н" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="8" PARENT_="0" CODE_="0002" DESCR_="Авансовый отчет (70н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_70Н" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="9" PARENT_="0" CODE_="0003" DESCR_="Акцепт платежного требования" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="41" KIND_="АКЦЕПТ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="13" PARENT_="0" CODE_="0004" DESCR_="Ведомость по подотчетным лицам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="14" PARENT_="0" CODE_="0005" DESCR_="Доверенность (М-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="2" KIND_="ДОВЕРЕННОСТЬ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="22" PARENT_="0" CODE_="0006" DESCR_="Заявка на кассовый расход в ОФК" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="53" KIND_="ЗАЯВКА_В_ОФК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="26" PARENT_="0" CODE_="0007" DESCR_="Лист кассовой книги (КО-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="61" KIND_="КАССОВАЯ_КНИГА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="28" PARENT_="0" CODE_="0008" DESCR_="Объявление на взнос наличными" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="55" KIND_="ОБЪЯВЛЕНИЕ_В_БАНК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="9" CONNECT_="0" OWNER_="31" PARENT_="0" CODE_="0009" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="49" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="10" CONNECT_="0" OWNER_="32" PARENT_="0" CODE_="0010" DESCR_="Платежное поручение (0401060)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="11" CONNECT_="0" OWNER_="33" PARENT_="0" CODE_="0011" DESCR_="Платежное поручение (0401060) с расшифровкой" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="12" CONNECT_="0" OWNER_="34" PARENT_="0" CODE_="0012" DESCR_="Платежное требование (0401061)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="39" KIND_="ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="13" CONNECT_="0" OWNER_="35" PARENT_="0" CODE_="0013" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="14" CONNECT_="0" OWNER_="39" PARENT_="0" CODE_="0014" DESCR_="Заявка на возврат" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="79" KIND_="ФК_ЗАЯВКА_НА_ВОЗВРАТ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="15" CONNECT_="0" OWNER_="40" PARENT_="0" CODE_="0015" DESCR_="Уведомление об уточнении вида и принадлежности платежа" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="77" KIND_="ФК_УТОЧНЕНИЕ_ВИДА" ISBUDJET_="1" IDHOPER_="0"/>
</ROWDATA>
</DATAPACKET>
