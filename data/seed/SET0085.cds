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
  <FIELD attrname="DT_" fieldtype="string.uni" WIDTH="10"/>
  <FIELD attrname="FIELD_NAME" fieldtype="string.uni" WIDTH="31"/>
  <FIELD attrname="IDGVR_" fieldtype="i8"/>
  <FIELD attrname="IDVIDRASH_" fieldtype="i8"/>
  <FIELD attrname="ISGVR_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="SUM_" fieldtype="r8" DECIMALS="2"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0001" DESCR_="Расходы на оплату труда" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОПЛАТА_ТРУДА" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0002" DESCR_="Страховые взносы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ЕСН" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0003" DESCR_="Расходы, не принимаемые для целей налогообложения" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="НЕ_ПРИНИМАЕМЫЕ" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0004" DESCR_="Расходы на рекламу нормируемые" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0005" DESCR_="Добровольное страхование по договорам долгосрочного страхования жизни работников" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0006" DESCR_="Добровольное личное страхование, предусматривающее оплату медицинских расходов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0007" DESCR_="Добровольное личное страхование на случай смерти или утраты трудоспособности" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0008" DESCR_="Представительские расходы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
  <ROW ID_="9" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="0009" DESCR_="Транспортные расходы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ТРАНСПОРТНЫЕ_РАСХОДЫ" DT_="" FIELD_NAME="" IDGVR_="0" IDVIDRASH_="0" ISGVR_="1" SUM_="0"/>
</ROWDATA>
</DATAPACKET>
