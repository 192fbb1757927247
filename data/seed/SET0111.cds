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
  <FIELD attrname="ENVDTYPE_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="IDACC_" fieldtype="i8"/>
  <FIELD attrname="IDANL1_" fieldtype="i8"/>
  <FIELD attrname="IDUA_" fieldtype="i8"/>
  <FIELD attrname="IDVIDRASH_" fieldtype="i8"/>
  <FIELD attrname="IDVPDR_" fieldtype="i8"/>
  <FIELD attrname="KIND_" fieldtype="string.uni" WIDTH="60"/>
  <FIELD attrname="VIDUCH_" fieldtype="string.uni" WIDTH="2"/>
  <FIELD attrname="ISPRINNU_" fieldtype="string.uni" WIDTH="1"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="01" DESCR_="Расходы на услуги банков" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="0" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="02" DESCR_="Проценты к получению" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="0" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="03" DESCR_="Проценты к уплате" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="0" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="04" DESCR_="Штрафы, пени, неустойки" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="0" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="05" DESCR_="Доходы по деятельности, облагаемой ЕНВД" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="1" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="06" DESCR_="Расходы по деятельности, облагаемой ЕНВД" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="1" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="07" DESCR_="Курсовые разницы" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="2" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="08" DESCR_="Прочие доходы и расходы, общие для видов деятельности" ELEMENT_="1" DEL_="0" LVL_="1" ENVDTYPE_="2" IDACC_="0" IDANL1_="0" IDUA_="0" IDVIDRASH_="0" IDVPDR_="0" KIND_="" VIDUCH_="" ISPRINNU_="1"/>
</ROWDATA>
</DATAPACKET>
