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
  <FIELD attrname="CODEOKEI_" fieldtype="string.uni" WIDTH="3"/>
  <FIELD attrname="OE1_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="OE2_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="OE5_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="RE1_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="RE2_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="RE5_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ROD_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="CURS_" fieldtype="r8" DECIMALS="4"/>
  <FIELD attrname="DATECURS_" fieldtype="date"/>
  <FIELD attrname="KRATN_" fieldtype="i8"/>
  <FIELD attrname="IDCUR_" fieldtype="i8"/>
  <FIELD attrname="CODECUR_" fieldtype="string.uni" WIDTH="50"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="643" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="643" DESCR_="Российский рубль" ELEMENT_="1" DEL_="0" LVL_="1" CODEOKEI_="" OE1_="рубль" OE2_="рубля" OE5_="рублей" RE1_="копейка" RE2_="копейки" RE5_="копеек" ROD_="" CURS_="1" KRATN_="1" IDCUR_="0" CODECUR_="RUB"/>
  <ROW ID_="840" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="840" DESCR_="Доллар США" ELEMENT_="1" DEL_="0" LVL_="1" CODEOKEI_="" OE1_="доллар" OE2_="доллара" OE5_="долларов" RE1_="цент" RE2_="цента" RE5_="центов" ROD_="" CURS_="0" KRATN_="1" IDCUR_="0" CODECUR_="USD"/>
  <ROW ID_="978" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="978" DESCR_="Евро" ELEMENT_="1" DEL_="0" LVL_="1" CODEOKEI_="" OE1_="евро" OE2_="евро" OE5_="евро" RE1_="цент" RE2_="цента" RE5_="центов" ROD_="" CURS_="0" KRATN_="1" IDCUR_="0" CODECUR_="EUR"/>
</ROWDATA>
</DATAPACKET>
