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
  <FIELD attrname="IDJE_" fieldtype="i8"/>
  <FIELD attrname="PRIORITET_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="IDACC_" fieldtype="i8"/>
  <FIELD attrname="NOBALANCE_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISBUDJET_" fieldtype="string.uni" WIDTH="1"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="1" DESCR_="Журнал-ордер № 1 (касса)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="90" IDACC_="71" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="2" DESCR_="Журнал-ордер № 2 (расчетные счета)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="89" IDACC_="76" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="3" DESCR_="Журнал-ордер № 3 (валютные и специальные счета)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="88" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="4" DESCR_="Журнал-ордер № 4 (кредиты и займы)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="70" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="5" DESCR_="Журнал-ордер № 5 (финансовые вложения)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="60" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="6" DESCR_="Журнал-ордер № 6 (расчеты с поставщиками)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="80" IDACC_="89" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="7" DESCR_="Журнал-ордер № 7 (расчеты с подотчетными лицами)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="79" IDACC_="124" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="8" DESCR_="Журнал-ордер № 8 (расчеты с покупателями и прочие расчеты)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="78" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="9" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="10" DESCR_="Журнал-ордер № 10 (затраты на производство)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="40" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="10" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="10/1" DESCR_="Журнал-ордер № 10/1 (налоги, сборы и оплата труда)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="75" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="11" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="11" DESCR_="Журнал-ордер № 11 (продукция и продажи)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="50" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="12" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="12" DESCR_="Журнал-ордер № 12 (капитал и резервы)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="30" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="13" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="13" DESCR_="Журнал-ордер № 13 (внеоборотные активы)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="20" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
  <ROW ID_="14" CONNECT_="0" OWNER_="0" PARENT_="0" CODE_="15" DESCR_="Журнал-ордер № 15 (прочие доходы и расходы, прибыли и убытки)" ELEMENT_="1" DEL_="0" LVL_="1" IDJE_="0" PRIORITET_="45" IDACC_="0" NOBALANCE_="0" ISBUDJET_="1"/>
</ROWDATA>
</DATAPACKET>
