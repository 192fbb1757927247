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
  <FIELD attrname="ISLOCAL_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISPBU18_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISCORUA_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ALGORITM_" fieldtype="string.uni" WIDTH="4000"/>
  <FIELD attrname="ISAFTER_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISGRID_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNOTGRID_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNU_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="SNO_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="IDACCCT_" fieldtype="i8"/>
  <FIELD attrname="IDACCDT_" fieldtype="i8"/>
  <FIELD attrname="IDANL1CT_" fieldtype="i8"/>
  <FIELD attrname="IDANL1DT_" fieldtype="i8"/>
  <FIELD attrname="IDANL2CT_" fieldtype="i8"/>
  <FIELD attrname="IDANL2DT_" fieldtype="i8"/>
  <FIELD attrname="IDANL3CT_" fieldtype="i8"/>
  <FIELD attrname="IDANL3DT_" fieldtype="i8"/>
  <FIELD attrname="IDANL4CT_" fieldtype="i8"/>
  <FIELD attrname="IDANL4DT_" fieldtype="i8"/>
  <FIELD attrname="IDANL5CT_" fieldtype="i8"/>
  <FIELD attrname="IDANL5DT_" fieldtype="i8"/>
  <FIELD attrname="IDFROMOP_" fieldtype="i8"/>
  <FIELD attrname="ISFRAMECT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISFRAMEDT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISGETIFCT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISGETIFDT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISGETNUCT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISGETNUDT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISGETVUCT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISGETVUDT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISKDPCT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISKDPDT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISTONPRCT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISTONPRDT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="SHACCCT_" fieldtype="string.uni" WIDTH="10"/>
  <FIELD attrname="SHACCDT_" fieldtype="string.uni" WIDTH="10"/>
  <FIELD attrname="VIDUCHCT_" fieldtype="string.uni" WIDTH="2"/>
  <FIELD attrname="VIDUCHDT_" fieldtype="string.uni" WIDTH="2"/>
  <FIELD attrname="CT_" fieldtype="string.uni" WIDTH="10"/>
  <FIELD attrname="DT_" fieldtype="string.uni" WIDTH="10"/>
  <FIELD attrname="IDCORUA_" fieldtype="i8"/>
  <FIELD attrname="IDGRID_" fieldtype="i8"/>
  <FIELD attrname="IDHOOLD_" fieldtype="i8"/>
  <FIELD attrname="IDHOPER_" fieldtype="i8"/>
  <FIELD attrname="IDUA_" fieldtype="i8"/>
  <FIELD attrname="ISBUDJET_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISRNOOB_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISRNOUSN_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="TYPEOPER_" fieldtype="string.uni" WIDTH="2"/>
  <FIELD attrname="ACCDOBS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDODS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDOKS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDONS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDOXS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="IDACCFBS_" fieldtype="i8"/>
  <FIELD attrname="IDACCFDS_" fieldtype="i8"/>
  <FIELD attrname="IDACCFKS_" fieldtype="i8"/>
  <FIELD attrname="IDACCFNS_" fieldtype="i8"/>
  <FIELD attrname="IDACCFXS_" fieldtype="i8"/>
  <FIELD attrname="IDACCKS_" fieldtype="i8"/>
  <FIELD attrname="IDANL3KS_" fieldtype="i8"/>
  <FIELD attrname="IDCONOP_" fieldtype="i8"/>
  <FIELD attrname="IDENTOP_" fieldtype="i8"/>
  <FIELD attrname="IDUPIV_" fieldtype="i8"/>
  <FIELD attrname="ISBALGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISCNTNDS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISCORGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISDOPGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISDOPVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISINEXP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISKAGOUT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNOMFP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNUGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNUVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISOUTEXP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISRTNEXP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISSPISAN_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISSTORNO_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISTN_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISUSLUGA_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISVIDANO_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISVNPER_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISZAVANS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="NOIFINBS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="NU01_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="NU02_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="NUKFSEB_" fieldtype="r8" DECIMALS="2"/>
  <FIELD attrname="REGSCCT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="REGSCLAD_" fieldtype="string.uni" WIDTH="50"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="1" PARENT_="0" CODE_="0001" DESCR_="Закрытие месяца" ELEMENT_="1" DEL_="0" LVL_="1" ISLOCAL_="1" ISPBU18_="0" ISCORUA_="0" ALGORITM_="ДОК.СУМ." ISAFTER_="0" ISGRID_="0" ISNOTGRID_="0" ISNU_="0" SNO_="" IDACCCT_="0" IDACCDT_="0" IDANL1CT_="0" IDANL1DT_="0" IDANL2CT_="0" IDANL2DT_="0" IDANL3CT_="0" IDANL3DT_="0" IDANL4CT_="0" IDANL4DT_="0" IDANL5CT_="0" IDANL5DT_="0" IDFROMOP_="0" ISFRAMECT_="0" ISFRAMEDT_="0" ISGETIFCT_="0" ISGETIFDT_="0" ISGETNUCT_="0" ISGETNUDT_="0" ISGETVUCT_="0" ISGETVUDT_="0" ISKDPCT_="0" ISKDPDT_="0" ISTONPRCT_="0" ISTONPRDT_="0" SHACCCT_="КСчТЧ" SHACCDT_="СчТЧ" VIDUCHCT_="" VIDUCHDT_="" CT_="" DT_="" IDCORUA_="0" IDGRID_="0" IDHOOLD_="0" IDHOPER_="0" IDUA_="0" ISBUDJET_="0" ISRNOOB_="0" ISRNOUSN_="0" TYPEOPER_="" ACCDOBS_="" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" IDACCFBS_="0" IDACCFDS_="0" IDACCFKS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCKS_="0" IDANL3KS_="0" IDCONOP_="0" IDENTOP_="0" IDUPIV_="0" ISBALGVIS_="0" ISCNTNDS_="0" ISCORGVIS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISINEXP_="0" ISKAGOUT_="0" ISNOMFP_="0" ISNUGVIS_="0" ISNUVIS_="0" ISOUTEXP_="0" ISRTNEXP_="0" ISSPISAN_="0" ISSTORNO_="0" ISTN_="0" ISUSLUGA_="0" ISVIDANO_="0" ISVNPER_="0" ISZAVANS_="0" NOIFINBS_="0" NU01_="" NU02_="" NUKFSEB_="0" REGSCCT_="0" REGSCLAD_=""/>
  <ROW ID_="2" CONNECT_="0" OWNER_="2" PARENT_="0" CODE_="0002" DESCR_="Закрытие месяца" ELEMENT_="1" DEL_="0" LVL_="1" ISLOCAL_="1" ISPBU18_="0" ISCORUA_="0" ALGORITM_="ДОК.СУМ." ISAFTER_="0" ISGRID_="0" ISNOTGRID_="0" ISNU_="0" SNO_="" IDACCCT_="0" IDACCDT_="0" IDANL1CT_="0" IDANL1DT_="0" IDANL2CT_="0" IDANL2DT_="0" IDANL3CT_="0" IDANL3DT_="0" IDANL4CT_="0" IDANL4DT_="0" IDANL5CT_="0" IDANL5DT_="0" IDFROMOP_="0" ISFRAMECT_="0" ISFRAMEDT_="0" ISGETIFCT_="0" ISGETIFDT_="0" ISGETNUCT_="0" ISGETNUDT_="0" ISGETVUCT_="0" ISGETVUDT_="0" ISKDPCT_="0" ISKDPDT_="0" ISTONPRCT_="0" ISTONPRDT_="0" SHACCCT_="КСчТЧ" SHACCDT_="СчТЧ" VIDUCHCT_="" VIDUCHDT_="" CT_="" DT_="" IDCORUA_="0" IDGRID_="0" IDHOOLD_="0" IDHOPER_="0" IDUA_="0" ISBUDJET_="0" ISRNOOB_="0" ISRNOUSN_="0" TYPEOPER_="" ACCDOBS_="" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" IDACCFBS_="0" IDACCFDS_="0" IDACCFKS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCKS_="0" IDANL3KS_="0" IDCONOP_="0" IDENTOP_="0" IDUPIV_="0" ISBALGVIS_="0" ISCNTNDS_="0" ISCORGVIS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISINEXP_="0" ISKAGOUT_="0" ISNOMFP_="0" ISNUGVIS_="0" ISNUVIS_="0" ISOUTEXP_="0" ISRTNEXP_="0" ISSPISAN_="0" ISSTORNO_="0" ISTN_="0" ISUSLUGA_="0" ISVIDANO_="0" ISVNPER_="0" ISZAVANS_="0" NOIFINBS_="0" NU01_="" NU02_="" NUKFSEB_="0" REGSCCT_="0" REGSCLAD_=""/>
  <ROW ID_="3" CONNECT_="0" OWNER_="3" PARENT_="0" CODE_="0003" DESCR_="Распределение косвенных затрат" ELEMENT_="1" DEL_="0" LVL_="1" ISLOCAL_="1" ISPBU18_="0" ISCORUA_="0" ALGORITM_="ДОК.СУМ." ISAFTER_="0" ISGRID_="0" ISNOTGRID_="0" ISNU_="0" SNO_="" IDACCCT_="0" IDACCDT_="0" IDANL1CT_="0" IDANL1DT_="0" IDANL2CT_="0" IDANL2DT_="0" IDANL3CT_="0" IDANL3DT_="0" IDANL4CT_="0" IDANL4DT_="0" IDANL5CT_="0" IDANL5DT_="0" IDFROMOP_="0" ISFRAMECT_="0" ISFRAMEDT_="0" ISGETIFCT_="0" ISGETIFDT_="0" ISGETNUCT_="0" ISGETNUDT_="0" ISGETVUCT_="0" ISGETVUDT_="0" ISKDPCT_="0" ISKDPDT_="0" ISTONPRCT_="0" ISTONPRDT_="0" SHACCCT_="КСчТЧ" SHACCDT_="СчТЧ" VIDUCHCT_="" VIDUCHDT_="" CT_="" DT_="" IDCORUA_="0" IDGRID_="0" IDHOOLD_="0" IDHOPER_="0" IDUA_="0" ISBUDJET_="0" ISRNOOB_="0" ISRNOUSN_="0" TYPEOPER_="" ACCDOBS_="" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" IDACCFBS_="0" IDACCFDS_="0" IDACCFKS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCKS_="0" IDANL3KS_="0" IDCONOP_="0" IDENTOP_="0" IDUPIV_="0" ISBALGVIS_="0" ISCNTNDS_="0" ISCORGVIS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISINEXP_="0" ISKAGOUT_="0" ISNOMFP_="0" ISNUGVIS_="0" ISNUVIS_="0" ISOUTEXP_="0" ISRTNEXP_="0" ISSPISAN_="0" ISSTORNO_="0" ISTN_="0" ISUSLUGA_="0" ISVIDANO_="0" ISVNPER_="0" ISZAVANS_="0" NOIFINBS_="0" NU01_="" NU02_="" NUKFSEB_="0" REGSCCT_="0" REGSCLAD_=""/>
  <ROW ID_="4" CONNECT_="0" OWNER_="4" PARENT_="0" CODE_="0004" DESCR_="Себестоимость продукции" ELEMENT_="1" DEL_="0" LVL_="1" ISLOCAL_="1" ISPBU18_="0" ISCORUA_="0" ALGORITM_="ДОК.СУМ." ISAFTER_="0" ISGRID_="0" ISNOTGRID_="0" ISNU_="0" SNO_="" IDACCCT_="0" IDACCDT_="0" IDANL1CT_="0" IDANL1DT_="0" IDANL2CT_="0" IDANL2DT_="0" IDANL3CT_="0" IDANL3DT_="0" IDANL4CT_="0" IDANL4DT_="0" IDANL5CT_="0" IDANL5DT_="0" IDFROMOP_="0" ISFRAMECT_="0" ISFRAMEDT_="0" ISGETIFCT_="0" ISGETIFDT_="0" ISGETNUCT_="0" ISGETNUDT_="0" ISGETVUCT_="0" ISGETVUDT_="0" ISKDPCT_="0" ISKDPDT_="0" ISTONPRCT_="0" ISTONPRDT_="0" SHACCCT_="КСчТЧ" SHACCDT_="СчТЧ" VIDUCHCT_="" VIDUCHDT_="" CT_="" DT_="" IDCORUA_="0" IDGRID_="0" IDHOOLD_="0" IDHOPER_="0" IDUA_="0" ISBUDJET_="0" ISRNOOB_="0" ISRNOUSN_="0" TYPEOPER_="" ACCDOBS_="" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" IDACCFBS_="0" IDACCFDS_="0" IDACCFKS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCKS_="0" IDANL3KS_="0" IDCONOP_="0" IDENTOP_="0" IDUPIV_="0" ISBALGVIS_="0" ISCNTNDS_="0" ISCORGVIS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISINEXP_="0" ISKAGOUT_="0" ISNOMFP_="0" ISNUGVIS_="0" ISNUVIS_="0" ISOUTEXP_="0" ISRTNEXP_="0" ISSPISAN_="0" ISSTORNO_="0" ISTN_="0" ISUSLUGA_="0" ISVIDANO_="0" ISVNPER_="0" ISZAVANS_="0" NOIFINBS_="0" NU01_="" NU02_="" NUKFSEB_="0" REGSCCT_="0" REGSCLAD_=""/>
</ROWDATA>
</DATAPACKET>
