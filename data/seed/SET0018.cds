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
  <ROW ID_="3" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_ПО_ДАТАМ" DESCR_="Анализ счета по датам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_СЧЕТА" DESCR_="Анализ счета" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="АНАЛИЗ_СЧЕТА_АН" DESCR_="Анализ счета по аналитике" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОСВ" DESCR_="Оборотно-сальдовая ведомость" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="ОСВ_СЧЕТ" DESCR_="Оборотно-сальдовая ведомость по счету" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="СВОДНЫЕ_ПРОВОДКИ" DESCR_="Сводные проводки" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ" ISTURNOFF_="0" IDDOC_="0" IDREF_="0"/>
</ROWDATA>
</DATAPACKET>
