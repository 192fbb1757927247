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
  <FIELD attrname="IDHOPER_" fieldtype="i8"/>
  <FIELD attrname="IDACCFBS_" fieldtype="i8"/>
  <FIELD attrname="TYPEOPER_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="IDACCKS_" fieldtype="i8"/>
  <FIELD attrname="ISINEXP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISOUTEXP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISVNPER_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="REGSCCT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="DOCDATE_" fieldtype="date"/>
  <FIELD attrname="IDACCFKS_" fieldtype="i8"/>
  <FIELD attrname="IDANL1KS_" fieldtype="i8"/>
  <FIELD attrname="ISCORGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="IDCONOP_" fieldtype="i8"/>
  <FIELD attrname="ISNOMFP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="REGSCLAD_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="IDUPIV_" fieldtype="i8"/>
  <FIELD attrname="IDURL_" fieldtype="i8"/>
  <FIELD attrname="ISBALGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISBUDJET_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISCNTNDS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISDOPGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISDOPVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNUGVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISNUVIS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="NOIFINBS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="NU01_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="NU02_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDOBS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="IDACCFDS_" fieldtype="i8"/>
  <FIELD attrname="IDACCFNS_" fieldtype="i8"/>
  <FIELD attrname="IDACCFXS_" fieldtype="i8"/>
  <FIELD attrname="IDACCOPER_" fieldtype="i8"/>
  <FIELD attrname="IDANL3KS_" fieldtype="i8"/>
  <FIELD attrname="IDENTOP_" fieldtype="i8"/>
  <FIELD attrname="ISRTNEXP_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISSTORNO_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISUSLUGA_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISVIDANO_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISZAVANS_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ONLYBTAKT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="CREDCOL_" fieldtype="r8" DECIMALS="4"/>
  <FIELD attrname="DATE_" fieldtype="date"/>
  <FIELD attrname="DEBCOL_" fieldtype="r8" DECIMALS="4"/>
  <FIELD attrname="DOCNUM_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="IDACCBS_" fieldtype="i8"/>
  <FIELD attrname="IDANL1BS_" fieldtype="i8"/>
  <FIELD attrname="IDANL2BS_" fieldtype="i8"/>
  <FIELD attrname="IDANL2KS_" fieldtype="i8"/>
  <FIELD attrname="IDANL3BS_" fieldtype="i8"/>
  <FIELD attrname="IDANL4BS_" fieldtype="i8"/>
  <FIELD attrname="IDANL4KS_" fieldtype="i8"/>
  <FIELD attrname="IDANL5BS_" fieldtype="i8"/>
  <FIELD attrname="IDANL5KS_" fieldtype="i8"/>
  <FIELD attrname="IDCODEOLD_" fieldtype="i8"/>
  <FIELD attrname="IDCUR_" fieldtype="i8"/>
  <FIELD attrname="IDFROMOP_" fieldtype="i8"/>
  <FIELD attrname="IDNOMFP_" fieldtype="i8"/>
  <FIELD attrname="IDNOM_" fieldtype="i8"/>
  <FIELD attrname="IDUA_" fieldtype="i8"/>
  <FIELD attrname="IFIN_" fieldtype="string.uni" WIDTH="2"/>
  <FIELD attrname="KAGNAME_" fieldtype="string.uni" WIDTH="150"/>
  <FIELD attrname="REASON_" fieldtype="string.uni" WIDTH="250"/>
  <FIELD attrname="ROWTYPE_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="SNUEDSEB_" fieldtype="r8" DECIMALS="6"/>
  <FIELD attrname="SNUSEB_" fieldtype="r8" DECIMALS="2"/>
  <FIELD attrname="SUM5_" fieldtype="r8" DECIMALS="2"/>
  <FIELD attrname="SUMSEB_" fieldtype="r8" DECIMALS="2"/>
  <FIELD attrname="ACCDODS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDOKS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDONS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ACCDOXS_" fieldtype="string.uni" WIDTH="50"/>
  <FIELD attrname="ISCORUA_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISKAGOUT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISSPISAN_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="ISTN_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="NUKFSEB_" fieldtype="r8" DECIMALS="2"/>
  <FIELD attrname="IDACCDS_" fieldtype="i8"/>
  <FIELD attrname="IDANL1DS_" fieldtype="i8"/>
  <FIELD attrname="IDANL2DS_" fieldtype="i8"/>
  <FIELD attrname="IDANL3DS_" fieldtype="i8"/>
  <FIELD attrname="IDANL4DS_" fieldtype="i8"/>
  <FIELD attrname="IDANL5DS_" fieldtype="i8"/>
  <FIELD attrname="IDACCXS_" fieldtype="i8"/>
  <FIELD attrname="IDANL1XS_" fieldtype="i8"/>
  <FIELD attrname="IDANL2XS_" fieldtype="i8"/>
  <FIELD attrname="IDANL3XS_" fieldtype="i8"/>
  <FIELD attrname="IDANL4XS_" fieldtype="i8"/>
  <FIELD attrname="IDANL5XS_" fieldtype="i8"/>
  <FIELD attrname="IDACCNS_" fieldtype="i8"/>
  <FIELD attrname="IDANL1NS_" fieldtype="i8"/>
  <FIELD attrname="IDANL2NS_" fieldtype="i8"/>
  <FIELD attrname="IDANL3NS_" fieldtype="i8"/>
  <FIELD attrname="IDANL4NS_" fieldtype="i8"/>
  <FIELD attrname="IDANL5NS_" fieldtype="i8"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="38" PARENT_="0" CODE_="0001" DESCR_="Закрытие месяца" ELEMENT_="1" DEL_="0" LVL_="1" IDHOPER_="0" IDACCFBS_="0" TYPEOPER_="" IDACCKS_="0" ISINEXP_="0" ISOUTEXP_="0" ISVNPER_="0" REGSCCT_="0" IDACCFKS_="0" IDANL1KS_="0" ISCORGVIS_="0" IDCONOP_="0" ISNOMFP_="0" REGSCLAD_="" IDUPIV_="0" IDURL_="0" ISBALGVIS_="0" ISBUDJET_="0" ISCNTNDS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISNUGVIS_="0" ISNUVIS_="0" NOIFINBS_="0" NU01_="" NU02_="" ACCDOBS_="" IDACCFDS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCOPER_="0" IDANL3KS_="0" IDENTOP_="0" ISRTNEXP_="0" ISSTORNO_="0" ISUSLUGA_="0" ISVIDANO_="0" ISZAVANS_="0" ONLYBTAKT_="0" CREDCOL_="0" DEBCOL_="0" DOCNUM_="" IDACCBS_="0" IDANL1BS_="0" IDANL2BS_="0" IDANL2KS_="0" IDANL3BS_="0" IDANL4BS_="0" IDANL4KS_="0" IDANL5BS_="0" IDANL5KS_="0" IDCODEOLD_="0" IDCUR_="0" IDFROMOP_="0" IDNOMFP_="0" IDNOM_="0" IDUA_="0" IFIN_="" KAGNAME_="" REASON_="" ROWTYPE_="" SNUEDSEB_="0" SNUSEB_="0" SUM5_="0" SUMSEB_="0" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" ISCORUA_="0" ISKAGOUT_="0" ISSPISAN_="0" ISTN_="0" NUKFSEB_="0" IDACCDS_="0" IDANL1DS_="0" IDANL2DS_="0" IDANL3DS_="0" IDANL4DS_="0" IDANL5DS_="0" IDACCXS_="0" IDANL1XS_="0" IDANL2XS_="0" IDANL3XS_="0" IDANL4XS_="0" IDANL5XS_="0" IDACCNS_="0" IDANL1NS_="0" IDANL2NS_="0" IDANL3NS_="0" IDANL4NS_="0" IDANL5NS_="0"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="42" PARENT_="0" CODE_="0002" DESCR_="Закрытие месяца" ELEMENT_="1" DEL_="0" LVL_="1" IDHOPER_="0" IDACCFBS_="0" TYPEOPER_="" IDACCKS_="0" ISINEXP_="0" ISOUTEXP_="0" ISVNPER_="0" REGSCCT_="0" IDACCFKS_="0" IDANL1KS_="0" ISCORGVIS_="0" IDCONOP_="0" ISNOMFP_="0" REGSCLAD_="" IDUPIV_="0" IDURL_="0" ISBALGVIS_="0" ISBUDJET_="0" ISCNTNDS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISNUGVIS_="0" ISNUVIS_="0" NOIFINBS_="0" NU01_="" NU02_="" ACCDOBS_="" IDACCFDS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCOPER_="0" IDANL3KS_="0" IDENTOP_="0" ISRTNEXP_="0" ISSTORNO_="0" ISUSLUGA_="0" ISVIDANO_="0" ISZAVANS_="0" ONLYBTAKT_="0" CREDCOL_="0" DEBCOL_="0" DOCNUM_="" IDACCBS_="0" IDANL1BS_="0" IDANL2BS_="0" IDANL2KS_="0" IDANL3BS_="0" IDANL4BS_="0" IDANL4KS_="0" IDANL5BS_="0" IDANL5KS_="0" IDCODEOLD_="0" IDCUR_="0" IDFROMOP_="0" IDNOMFP_="0" IDNOM_="0" IDUA_="0" IFIN_="" KAGNAME_="" REASON_="" ROWTYPE_="" SNUEDSEB_="0" SNUSEB_="0" SUM5_="0" SUMSEB_="0" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" ISCORUA_="0" ISKAGOUT_="0" ISSPISAN_="0" ISTN_="0" NUKFSEB_="0" IDACCDS_="0" IDANL1DS_="0" IDANL2DS_="0" IDANL3DS_="0" IDANL4DS_="0" IDANL5DS_="0" IDACCXS_="0" IDANL1XS_="0" IDANL2XS_="0" IDANL3XS_="0" IDANL4XS_="0" IDANL5XS_="0" IDACCNS_="0" IDANL1NS_="0" IDANL2NS_="0" IDANL3NS_="0" IDANL4NS_="0" IDANL5NS_="0"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="33" PARENT_="0" CODE_="0003" DESCR_="Распределение косвенных затрат" ELEMENT_="1" DEL_="0" LVL_="1" IDHOPER_="0" IDACCFBS_="0" TYPEOPER_="" IDACCKS_="0" ISINEXP_="0" ISOUTEXP_="0" ISVNPER_="0" REGSCCT_="0" IDACCFKS_="0" IDANL1KS_="0" ISCORGVIS_="0" IDCONOP_="0" ISNOMFP_="0" REGSCLAD_="" IDUPIV_="0" IDURL_="0" ISBALGVIS_="0" ISBUDJET_="0" ISCNTNDS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISNUGVIS_="0" ISNUVIS_="0" NOIFINBS_="0" NU01_="" NU02_="" ACCDOBS_="" IDACCFDS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCOPER_="0" IDANL3KS_="0" IDENTOP_="0" ISRTNEXP_="0" ISSTORNO_="0" ISUSLUGA_="0" ISVIDANO_="0" ISZAVANS_="0" ONLYBTAKT_="0" CREDCOL_="0" DEBCOL_="0" DOCNUM_="" IDACCBS_="0" IDANL1BS_="0" IDANL2BS_="0" IDANL2KS_="0" IDANL3BS_="0" IDANL4BS_="0" IDANL4KS_="0" IDANL5BS_="0" IDANL5KS_="0" IDCODEOLD_="0" IDCUR_="0" IDFROMOP_="0" IDNOMFP_="0" IDNOM_="0" IDUA_="0" IFIN_="" KAGNAME_="" REASON_="" ROWTYPE_="" SNUEDSEB_="0" SNUSEB_="0" SUM5_="0" SUMSEB_="0" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" ISCORUA_="0" ISKAGOUT_="0" ISSPISAN_="0" ISTN_="0" NUKFSEB_="0" IDACCDS_="0" IDANL1DS_="0" IDANL2DS_="0" IDANL3DS_="0" IDANL4DS_="0" IDANL5DS_="0" IDACCXS_="0" IDANL1XS_="0" IDANL2XS_="0" IDANL3XS_="0" IDANL4XS_="0" IDANL5XS_="0" IDACCNS_="0" IDANL1NS_="0" IDANL2NS_="0" IDANL3NS_="0" IDANL4NS_="0" IDANL5NS_="0"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="35" PARENT_="0" CODE_="0004" DESCR_="Себестоимость продукции" ELEMENT_="1" DEL_="0" LVL_="1" IDHOPER_="0" IDACCFBS_="0" TYPEOPER_="" IDACCKS_="0" ISINEXP_="0" ISOUTEXP_="0" ISVNPER_="0" REGSCCT_="0" IDACCFKS_="0" IDANL1KS_="0" ISCORGVIS_="0" IDCONOP_="0" ISNOMFP_="0" REGSCLAD_="" IDUPIV_="0" IDURL_="0" ISBALGVIS_="0" ISBUDJET_="0" ISCNTNDS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISNUGVIS_="0" ISNUVIS_="0" NOIFINBS_="0" NU01_="" NU02_="" ACCDOBS_="" IDACCFDS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCOPER_="0" IDANL3KS_="0" IDENTOP_="0" ISRTNEXP_="0" ISSTORNO_="0" ISUSLUGA_="0" ISVIDANO_="0" ISZAVANS_="0" ONLYBTAKT_="0" CREDCOL_="0" DEBCOL_="0" DOCNUM_="" IDACCBS_="0" IDANL1BS_="0" IDANL2BS_="0" IDANL2KS_="0" IDANL3BS_="0" IDANL4BS_="0" IDANL4KS_="0" IDANL5BS_="0" IDANL5KS_="0" IDCODEOLD_="0" IDCUR_="0" IDFROMOP_="0" IDNOMFP_="0" IDNOM_="0" IDUA_="0" IFIN_="" KAGNAME_="" REASON_="" ROWTYPE_="" SNUEDSEB_="0" SNUSEB_="0" SUM5_="0" SUMSEB_="0" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" ISCORUA_="0" ISKAGOUT_="0" ISSPISAN_="0" ISTN_="0" NUKFSEB_="0" IDACCDS_="0" IDANL1DS_="0" IDANL2DS_="0" IDANL3DS_="0" IDANL4DS_="0" IDANL5DS_="0" IDACCXS_="0" IDANL1XS_="0" IDANL2XS_="0" IDANL3XS_="0" IDANL4XS_="0" IDANL5XS_="0" IDACCNS_="0" IDANL1NS_="0" IDANL2NS_="0" IDANL3NS_="0" IDANL4NS_="0" IDANL5NS_="0"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="31" PARENT_="0" CODE_="0005" DESCR_="Незавершенное производство" ELEMENT_="1" DEL_="0" LVL_="1" IDHOPER_="0" IDACCFBS_="0" TYPEOPER_="" IDACCKS_="0" ISINEXP_="0" ISOUTEXP_="0" ISVNPER_="0" REGSCCT_="0" IDACCFKS_="0" IDANL1KS_="0" ISCORGVIS_="0" IDCONOP_="0" ISNOMFP_="0" REGSCLAD_="" IDUPIV_="0" IDURL_="0" ISBALGVIS_="0" ISBUDJET_="0" ISCNTNDS_="0" ISDOPGVIS_="0" ISDOPVIS_="0" ISNUGVIS_="0" ISNUVIS_="0" NOIFINBS_="0" NU01_="" NU02_="" ACCDOBS_="" IDACCFDS_="0" IDACCFNS_="0" IDACCFXS_="0" IDACCOPER_="0" IDANL3KS_="0" IDENTOP_="0" ISRTNEXP_="0" ISSTORNO_="0" ISUSLUGA_="0" ISVIDANO_="0" ISZAVANS_="0" ONLYBTAKT_="0" CREDCOL_="0" DEBCOL_="0" DOCNUM_="" IDACCBS_="0" IDANL1BS_="0" IDANL2BS_="0" IDANL2KS_="0" IDANL3BS_="0" IDANL4BS_="0" IDANL4KS_="0" IDANL5BS_="0" IDANL5KS_="0" IDCODEOLD_="0" IDCUR_="0" IDFROMOP_="0" IDNOMFP_="0" IDNOM_="0" IDUA_="0" IFIN_="" KAGNAME_="" REASON_="" ROWTYPE_="" SNUEDSEB_="0" SNUSEB_="0" SUM5_="0" SUMSEB_="0" ACCDODS_="" ACCDOKS_="" ACCDONS_="" ACCDOXS_="" ISCORUA_="0" ISKAGOUT_="0" ISSPISAN_="0" ISTN_="0" NUKFSEB_="0" IDACCDS_="0" IDANL1DS_="0" IDANL2DS_="0" IDANL3DS_="0" IDANL4DS_="0" IDANL5DS_="0" IDACCXS_="0" IDANL1XS_="0" IDANL2XS_="0" IDANL3XS_="0" IDANL4XS_="0" IDANL5XS_="0" IDACCNS_="0" IDANL1NS_="0" IDANL2NS_="0" IDANL3NS_="0" IDANL4NS_="0" IDANL5NS_="0"/>
</ROWDATA>
</DATAPACKET>
