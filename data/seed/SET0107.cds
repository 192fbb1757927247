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
  <FIELD attrname="IDANL1_" fieldtype="i8"/>
  <FIELD attrname="IDANL3_" fieldtype="i8"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="01" DESCR_="Прибыль (убыток) от продаж" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ" IDANL1_="0" IDANL3_="0"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="02" DESCR_="Сальдо прочих доходов и расходов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="САЛЬДО_ПД_И_ПР" IDANL1_="0" IDANL3_="0"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="03" DESCR_="Чрезвычайные доходы и расходы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЧРЕЗВЫЧАЙНЫЕ_ДОХОДЫ_И_РАСХОДЫ" IDANL1_="0" IDANL3_="0"/>
</ROWDATA>
</DATAPACKET>
