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
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0101" DESCR_="Документы по НФА (ОС, НМА, НПА)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ОС"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0201" DESCR_="Документы по материалам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.МАТЕРИАЛЫ"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0202" DESCR_="Документы по номенклатуре" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.НОМЕНКЛАТУРА"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0301" DESCR_="Платежные документы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0302" DESCR_="Банковские выписки" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.БАНКОВСКИЕ_ВЫПИСКИ"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0303" DESCR_="Кассовые документы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.КАССА"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0304" DESCR_="Авансовые отчеты" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.АВАНСОВЫЕ_ОТЧЕТЫ"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0305" DESCR_="Доверенности" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ДОВЕРЕННОСТИ"/>
  <ROW ID_="9" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0306" DESCR_="Санкционирование расходов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.САНКЦИОНИРОВАНИЕ_РАСХОДОВ"/>
  <ROW ID_="10" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0307" DESCR_="Госконтракты" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ГОСКОНТРАКТЫ"/>
  <ROW ID_="11" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0401" DESCR_="Счета на оплату полученные" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.СЧЕТА_ПОЛУЧЕННЫЕ"/>
  <ROW ID_="12" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0402" DESCR_="Счета на оплату выданные" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.СЧЕТА_ВЫДАННЫЕ"/>
  <ROW ID_="13" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0403" DESCR_="Счета-фактуры полученные" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.СФ_ПОЛУЧЕННЫЕ"/>
  <ROW ID_="14" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0404" DESCR_="Счета-фактуры выданные" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.СФ_ВЫДАННЫЕ"/>
  <ROW ID_="15" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0405" DESCR_="Книга покупок" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.КНИГА_ПОКУПОК"/>
  <ROW ID_="16" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0406" DESCR_="Книга продаж" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.КНИГА_ПРОДАЖ"/>
  <ROW ID_="17" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0501" DESCR_="Регламентные документы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.РЕГЛАМЕНТ"/>
  <ROW ID_="18" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0601" DESCR_="Операции" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ОПЕРАЦИИ"/>
  <ROW ID_="19" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0602" DESCR_="Типовые операции" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ТИПОВЫЕ_ОПЕРАЦИИ"/>
  <ROW ID_="20" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0701" DESCR_="Зачет авансов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ЗАЧЕТ_АВАНСОВ"/>
  <ROW ID_="21" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0801" DESCR_="Документы импорта" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ДОКУМЕНТЫ_ИМПОРТА"/>
  <ROW ID_="22" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="2400" DESCR_="Родительская плата" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.РОДИТЕЛЬСКАЯ_ПЛАТА"/>
  <ROW ID_="23" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="2500" DESCR_="Бланки строгой отчетности" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.БСО"/>
  <ROW ID_="24" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="2600" DESCR_="Документы для казначейства" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЖУРНАЛ.ФК"/>
</ROWDATA>
</DATAPACKET>
