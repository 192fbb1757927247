<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
  <FIELD attrname="ID_" fieldtype="i8"/>
  <FIELD attrname="CONNECT_" fieldtype="i8"/>
  <FIELD attrname="IDCUR_" fieldtype="i8"/>
  <FIELD attrname="ISBUDJET_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ORGTYPE_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISBT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISKAGINSC_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISUA_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISAU_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISCUR_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISIFIN05_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="MAXLEVEL_" fieldtype="i8"/>
  <FIELD attrname="BDATEITOG_" fieldtype="date"/>
  <FIELD attrname="EDATEITOG_" fieldtype="date"/>
  <FIELD attrname="ISSOPR_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="SYSVER_" fieldtype="date"/>
  <FIELD attrname="BDATESCRD_" fieldtype="date"/>
  <FIELD attrname="ISBU_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNMINVIB_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ONLYBTAKT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="BYEAR_" fieldtype="i8"/>
  <FIELD attrname="ISNU_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="EXEVER_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="CLPERIOD_" fieldtype="i8"/>
  <FIELD attrname="ISKKCOMM_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISKKKAG_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISKKOSN_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISOTKOGO_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISENTINPP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISAUTONOM_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISENTINBV_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="PERIOD_" fieldtype="i8"/>
  <FIELD attrname="DOCPREFIX_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="DOCSUFFIX_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="IDDEFLS_" fieldtype="i8"/>
  <FIELD attrname="IDDEFUA_" fieldtype="i8"/>
  <FIELD attrname="IDDEFURL_" fieldtype="i8"/>
  <FIELD attrname="ISAFTEREN_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISCOLENTR_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISSCICONS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="NOIFINBS_" fieldtype="string.uni" WIDTH="1"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" IDCUR_="643" ISBUDJET_="0" ORGTYPE_="" ISBT_="0" ISKAGINSC_="0" ISUA_="0" ISAU_="0" ISCUR_="0" ISIFIN05_="0" MAXLEVEL_="3" ISSOPR_="0" ISBU_="0" ISNMINVIB_="0" ONLYBTAKT_="0" BYEAR_="0" ISNU_="0" EXEVER_="" CLPERIOD_="0" ISKKCOMM_="0" ISKKKAG_="0" ISKKOSN_="0" ISOTKOGO_="0" ISENTINPP_="0" ISAUTONOM_="0" ISENTINBV_="0" PERIOD_="0" DOCPREFIX_="" DOCSUFFIX_="" IDDEFLS_="0" IDDEFUA_="0" IDDEFURL_="0" ISAFTEREN_="0" ISCOLENTR_="0" ISSCICONS_="0" NOIFINBS_="0"/>
</ROWDATA>
</DATAPACKET>
