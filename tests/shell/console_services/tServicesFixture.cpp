/*
 * Builds a small working configuration on disk for the tests, as a Firebird or a dBASE database,
 * and keeps a console connected to it. One list of table specifications drives the structure: the
 * same column text becomes dictionary rows, CREATE TABLE statements and dBASE field definitions.
 * The constructor works in a fixed order: folders, dictionary, configuration entries, connection,
 * tables, rows. Rows are written once as INSERT statements; for dBASE that text is taken apart
 * again and appended field by field. Exceptions from connecting and filling end up as text in
 * Failure, so a test goes on through Start, which does nothing more unless that text is empty.
 */
#include "tServicesFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/tConsoleFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tServicesFixture {

namespace {

// Columns are written as NAME:TYPE:LENGTH with an optional fourth part for decimals, and a single
// space separates one column from the next. The type is one letter: N number, C text, L logical, D
// date. These nine columns open every table marked Reference, so a change here reaches the
// dictionary and the tables of both database kinds at once.
const char* const kRef = "ID_:N:9 CONNECT_:N:9 OWNER_:N:9 PARENT_:N:9 CODE_:C:20 DESCR_:C:150 ELEMENT_:L:1 DEL_:L:1 LVL_:N:9";

// One table described once for both engines. The dictionary rows and the real tables are derived
// from the same record, which is what keeps them in agreement; a column added by hand in just one
// of those places would break that.
struct TTableSpec
{
    // Goes into the dictionary as KIND_, and is converted from UTF-8 because it is Cyrillic.
    const char* Key;
    // The physical table name that the INSERT statements use. It is converted as Latin-1, so it
    // has to stay plain ASCII.
    const char* Code;
    // ID_ of the table in Sys0001 and OWNER_ of its columns in Sys0002, so two tables must not
    // share a value. 17 is taken by the users table, which is described apart from this list.
    int Id;
    bool Reference;     // starts with the columns of every reference book
    // The table's own columns, in the notation of kRef. An empty string is allowed for a reference
    // book that has no more than the common nine; a table without Reference has to list its ID_
    // here itself.
    const char* Columns;
};

// The order matters only for numbering: column ids in the dictionary run on from table to table,
// so an entry put in the middle shifts the ids of the columns after it. A repeated Code would make
// the second CREATE TABLE fail in Firebird. As every entry also becomes a dBASE table, column
// names should keep to ten characters and text columns to 254, the classic limits of that format.
const TTableSpec kTables[] = {
    {"ПАРАМЕТРЫ.ОБЩИЕ", "PARM0001", 52, false,
     "ID_:N:9 CONNECT_:N:9 EXEVER_:C:20 SYSVER_:D:8 IDCUR_:N:9 ISBUDJET_:L:1 ISBT_:L:1 ISBU_:L:1 ISAU_:L:1 "
     "ISIFIN05_:L:1 ISNU_:L:1 ISNMINVIB_:L:1 BDATEITOG_:D:8 EDATEITOG_:D:8 ISSOPR_:L:1 ORGTYPE_:C:1"},
    {"СПРАВОЧНИК.СПРАВОЧНИКИ", "SET0001", 1, true,
     "KIND_:C:60 SKIND_:C:60 LEVEL_:N:2 LISTMODE_:L:1 PRESENT_:C:1 AUTONUM_:C:20 UNICODE_:C:1 TYPECODE_:C:1 "
     "LENCODE_:N:4 ROCHOOSE_:L:1 ACCTMASK_:C:40 ISSHABLON_:L:1"},
    {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "SET0002", 2, true,
     "IDSC1_:N:9 IDSC2_:N:9 IDSC3_:N:9 IDSC4_:N:9 IDSC5_:N:9 SC1S_:L:1 SC2S_:L:1 SC3S_:L:1 SC4S_:L:1 SC5S_:L:1 "
     "SC1O_:L:1 SC2O_:L:1 SC3O_:L:1 SC4O_:L:1 SC5O_:L:1 RAZVSALDO_:L:1 ACTIVITY_:C:1 VALUTA_:L:1 QUANTITY_:L:1 "
     "NOBALANCE_:L:1 NBTECH_:L:1 NBNU_:L:1 IFIN_:C:2 NOUSE_:L:1 ISNOBT_:L:1 ISNOBU_:L:1 ISNOAVT_:L:1"},
    {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ", "SET0011", 11, true,
     "IDSC1_:N:9 IDSC2_:N:9 IDSC3_:N:9 IDSC4_:N:9 IDSC5_:N:9 SC1S_:L:1 SC2S_:L:1 SC3S_:L:1 SC4S_:L:1 SC5S_:L:1 "
     "SC1O_:L:1 SC2O_:L:1 SC3O_:L:1 SC4O_:L:1 SC5O_:L:1 RAZVSALDO_:L:1 ACTIVITY_:C:1 VALUTA_:L:1 QUANTITY_:L:1 "
     "NOBALANCE_:L:1 NBTECH_:L:1 NBNU_:L:1 IFIN_:C:2 NOUSE_:L:1 ISNOBT_:L:1 ISNOBU_:L:1 ISNOAVT_:L:1"},
    {"СПРАВОЧНИК.ТЕСТ", "SPR0003", 3, true, "REFOWNER_:N:9"},
    {"СПРАВОЧНИК.ПЛОСКИЙ", "SPR0015", 15, true, "NUM_:C:10"},
    {"СПРАВОЧНИК.ДОКУМЕНТЫ", "SET0004", 4, true, "KIND_:C:60 TYPEEDIT_:L:1 CHECKNUM_:L:1 ISTURNOFF_:L:1 ISRNDSUM_:L:1 ISCOPYGRD_:L:1"},
    // Business operations and their entry templates (the columns their element forms edit).
    {"СПРАВОЧНИК.ОПЕРАЦИИ", "SET0009", 9, true,
     "ISBUDJET_:L:1 ISCNTNDS_:L:1 ISUSLUGA_:L:1 REGSCLAD_:C:50 REGSCCT_:L:1 TYPEOPER_:C:20 IDFROMOP_:N:9 IDACCBS_:N:9 "
     "IDANL1BS_:N:9 IDANL2BS_:N:9 IDANL3BS_:N:9 IDANL4BS_:N:9 IDANL5BS_:N:9 IDACCFBS_:N:9 ACCDOBS_:C:50 ACCDOKS_:C:50 "
     "ISVNPER_:L:1 ISZAVANS_:L:1 ISSPISAN_:L:1 ISINEXP_:L:1 ISOUTEXP_:L:1 ISCORUA_:L:1 ISSTORNO_:L:1 ISRTNEXP_:L:1 ISVIDANO_:L:1 "
     "ISTN_:L:1 ISNOMFP_:L:1 ISKAGOUT_:L:1 ISDOPVIS_:L:1 ISBALGVIS_:L:1 ISCORGVIS_:L:1 ISDOPGVIS_:L:1 ISNUVIS_:L:1 ISNUGVIS_:L:1 "
     "NOIFINBS_:L:1 ACCDODS_:C:50 ACCDONS_:C:50 ACCDOXS_:C:50 NU01_:C:50 NU02_:C:50 NUKFSEB_:N:15:2 "
     "IDACCDS_:N:9 IDANL1DS_:N:9 IDANL2DS_:N:9 IDANL3DS_:N:9 IDANL4DS_:N:9 IDANL5DS_:N:9 "
     "IDACCXS_:N:9 IDANL1XS_:N:9 IDANL2XS_:N:9 IDANL3XS_:N:9 IDANL4XS_:N:9 IDANL5XS_:N:9 "
     "IDACCNS_:N:9 IDANL1NS_:N:9 IDANL2NS_:N:9 IDANL3NS_:N:9 IDANL4NS_:N:9 IDANL5NS_:N:9"},
    {"СПРАВОЧНИК.ПРОВОДКИ", "SET0010", 10, true,
     "ISLOCAL_:C:1 ISAFTER_:L:1 SNO_:C:1 ISNU_:L:1 ALGORITM_:C:60 SHACCDT_:C:10 SHACCCT_:C:10 IDACCDT_:N:9 IDANL1DT_:N:9 "
     "IDANL2DT_:N:9 IDANL3DT_:N:9 IDANL4DT_:N:9 IDANL5DT_:N:9 IDACCCT_:N:9 IDANL1CT_:N:9 IDANL2CT_:N:9 IDANL3CT_:N:9 "
     "IDANL4CT_:N:9 IDANL5CT_:N:9 ISFRAMEDT_:L:1 ISFRAMECT_:L:1 VIDUCHDT_:C:2 VIDUCHCT_:C:2 "
     "ISNOTGRID_:L:1 ISCORUA_:L:1 ISPBU18_:L:1 ISGRID_:L:1 ISTONPRDT_:L:1 ISGETNUDT_:L:1 ISGETVUDT_:L:1 ISKDPDT_:L:1 ISGETIFDT_:L:1 "
     "ISTONPRCT_:L:1 ISGETNUCT_:L:1 ISGETVUCT_:L:1 ISKDPCT_:L:1 ISGETIFCT_:L:1"},
    {"ДОКУМЕНТ_НУМЕРАТОР", "DOCNUMER", 50, false, "ID_:N:9 IDTYPEDOC_:N:9 IDURL_:N:9 CURNUM_:N:9"},
    {"СПРАВОЧНИК.ЮРЛИЦА", "SET0153", 153, true,
     "DOCPREFIX_:C:20 DOCSUFFIX_:C:20 IDDEFLS_:N:9 IDPPP_:N:9 METODTOV_:C:1 METODTMC_:C:1 "
     "ISRNOOB_:L:1 ISRNOUSN_:L:1 ISRNOENVD_:L:1 ENVDBASE_:C:1 FIODIR_:C:100 IDDIR_:N:9 IDKBK_:N:9 IDKBKVB_:N:9"},
    {"СПРАВОЧНИК.УПР_АНАЛИТИКА", "SET0154", 154, true, ""},
    {"СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН", "SET0105", 105, true, "KIND_:C:60 HELPCONT_:N:9 ISREAD_:L:1 ISWRITE_:L:1"},
    {"СПРАВОЧНИК.НОМЕНКЛАТУРА", "SET0202", 202, true,
     "ISINVIB_:L:1 IDVIDNOM_:N:9 IDACCNOM_:N:9 KIND_:C:60 STNDS_:N:6:2 P_SUM1_:N:15:2 P_SUM2_:N:15:2 P_SUM3_:N:15:2 "
     "P_MARG2_:N:15:2 P_MARG3_:N:15:2 P_ONSC2_:C:1 P_ONSC3_:C:1 P_NDSVTC1_:C:1 P_NDSVTC2_:C:1 P_NDSVTC3_:C:1 "
     "IDP_CUR1_:N:9 IDP_CUR2_:N:9 IDP_CUR3_:N:9 "
     "NETTO_:N:15:4 GRUPIMU_:C:50 NOINPLIST_:C:50 PLANSEB_:N:15:2 TNPERCENT_:N:9:2 COUNTRY_:C:50 KOEFF_:N:15:4"},
    {"СПРАВОЧНИК.МАТЕРИАЛЫ", "SET0201", 201, true, "IDVIDNOM_:N:9 IDACCNOM_:N:9 GRUPIMU_:C:1"},
    {"СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ", "SET0035", 35, true, "METODSPIS_:C:1 KIND_:C:60"},
    {"СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ", "SET0036", 36, true, "METODSPIS_:C:1"},
    {"СПРАВОЧНИК.ОС", "SET0102", 102, true, "IDACCNOM_:N:9 SROKPI_:N:4 IDAMGROUP_:N:9 GRUPIMU_:C:1 "
     "CODEDOP_:C:50 FULLDESCR_:C:150 IDOKOF_:N:9 TYPENFA_:C:3 IFIN_:C:2 SUMPS_:N:15:2 SUMNUPS_:N:15:2 COLPS_:N:15:4 "
     "SUMEDPS_:N:15:2 SUMNUEDPS_:N:15:2 ISCLOSED_:L:1 ISCOLUT_:L:1 AMSPOSOB_:C:1 NAMSPOSOB_:C:50 IDACCAM_:N:9 IDACCZB_:N:9 "
     "IDACCNAM_:N:9 CHARACT_:C:50"},
    {"СПРАВОЧНИК.ОКОФ", "SET4101", 4101, true, "IDAGROUP_:N:9"},
    {"СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС", "SET4107", 4107, true, "BDATE_:D:8 SUM_:N:15:2 COL_:N:15:4"},
    {"СПРАВОЧНИК.КОНТРАГЕНТЫ", "SET0066", 66, true, "IDDEFLS_:N:9 DESCRPRNT_:C:150 IDFIZL_:N:9 INN_:C:12 DATEESOPR_:D:8 "
     "DESCRFULL_:C:150 DESCRV_:C:150 DESCRP_:C:150 TYPEKAG_:C:50 IDLK_:N:9 IDDETI_:N:9 KPP_:C:9 ADRURL_:C:50 FIODIR_:C:100 DOGDIR_:C:250"},
    {"СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП", "SET0599", 599, true, "OKVED_:C:50 PRIMPP_:C:250"},
    {"СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ", "SET0024", 3024, true, "DATESF_:D:8 ISNOSF_:L:1"},
    {"СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ", "SET0023", 3023, true, "DATESF_:D:8 ISNOSF_:L:1"},
    {"СПРАВОЧНИК.НАСТРОЙКА_КОСГУ", "SET1014", 1014, true,
     "IDACC_:N:9 IDDTKOSGU_:N:9 IDCTKOSGU_:N:9 KOSGULIST_:C:50 KOSGULST2_:C:50 ISBTFKR_:L:1 ISBTKD_:L:1 "
     "ISBTKIVF_:L:1 ISBTKIVNF_:L:1 ISPDFKR_:L:1 ISPDKD_:L:1 ISPDKIVF_:L:1 ISPDKIVNF_:L:1 ISCSFKR_:L:1 "
     "ISCSKD_:L:1 ISCSKIVF_:L:1 ISCSKIVNF_:L:1"},
    {"СПРАВОЧНИК.КОСГУ", "SET1009", 1009, true, ""},
    {"СПРАВОЧНИК.КБК", "SET0061", 61, true,
     "VIDKLASS_:C:1 IDPPP_:N:9 IDRAZDEL_:N:9 IDCELST_:N:9 IDVIDR_:N:9 IDVIDDOH_:N:9 IDINFIN_:N:9 IDOUTFIN_:N:9 DOPCODE_:C:50 "
     "OLDCODE_:C:50 IFIN_:C:2"},
    // The classifiers a КБК is composed of.
    {"СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "SET0099", 3099, true, ""},
    {"СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "SET0150", 3150, true, ""},
    {"СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "SET0038", 3038, true, ""},
    {"СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ", "SET0063", 3063, true, ""},
    {"СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ", "SET0058", 3058, true, ""},
    {"СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ", "SET0014", 14, true, "IDDEBET_:N:9 IDCREDIT_:N:9 ISBUDJET_:L:1 DEBST_:C:20 CREDST_:C:20"},
    {"СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА", "SET1017", 1017, true, "IFIN_:C:2 IDKBK_:N:9 IDKOSGU_:N:9 SUM_:N:15:2"},
    {"СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА", "SET1018", 1018, true,
     "VIDNOM_:C:1 IDMAT_:N:9 IDNOM_:N:9 IDOS_:N:9 OKP_:C:20 IDEIZM_:N:9 CENA_:N:15:2 COL_:N:15:3 SUM_:N:15:2"},
    {"СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ", "SET2003", 2003, true,
     "IDACCSR_:N:9 IDANL1SR_:N:9 IDANL2SR_:N:9 IDANL3SR_:N:9 IDANL4SR_:N:9 IDANL5SR_:N:9 IDACCDT_:N:9 ACCSR_:C:20 ACCDT_:C:20"},
    {"СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ", "SET0028", 28, true, "FILETYPE_:C:10 FILENAME_:C:200 ISEXTPROG_:L:1"},
    {"СПРАВОЧНИК.БСО", "SET0701", 701, true, "SERIE_:C:10 BNUM_:C:20 ENUM_:C:20 SUMSEB_:N:15:2"},
    {"СПРАВОЧНИК.ТАРИФЫ_КХ", "SET0030", 30, true,
     "IDKAG_:N:9 TAXTYPE_:C:1 TAXDESCR_:C:60 PERCENT1_:N:15:2 PERCENT2_:N:15:2 PERCENT3_:N:15:2 PERCENT4_:N:15:2 "
     "IDLIMIT_:N:9 TAXYEAR_:N:9 TAXEXIST_:N:15:4 PROGINDEX_:N:15:4 TAXNEW_:N:15:4 TAXPROG_:N:15:4"},
    {"П_РЕКВИЗИТЫ.ВАЛЮТА", "PREK0001", 63, false, "ID_:N:9 CONNECT_:N:9 IDCUR_:N:9 CURSDATE_:D:8 CURS_:N:15:4 KRATN_:N:9"},
    {"СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА", "SET0013", 13, true,
     "ISCREDIT_:L:1 TYPEOPER_:C:2 TYPEOPERD_:C:50 ISDOPGVIS_:L:1 ISBALGVIS_:L:1 ISCORGVIS_:L:1 ISNUGVIS_:L:1 "
     "IDACCBS_:N:9 IDANL1BS_:N:9 IDANL2BS_:N:9 IDANL3BS_:N:9 IDANL4BS_:N:9 IDANL5BS_:N:9 "
     "IDACCKS_:N:9 IDANL1KS_:N:9 IDANL2KS_:N:9 IDANL3KS_:N:9 IDANL4KS_:N:9 IDANL5KS_:N:9 "
     "IDACCDS_:N:9 IDANL1DS_:N:9 IDANL2DS_:N:9 IDANL3DS_:N:9 IDANL4DS_:N:9 IDANL5DS_:N:9 "
     "IDACCNS_:N:9 IDANL1NS_:N:9 IDANL2NS_:N:9 IDANL3NS_:N:9 IDANL4NS_:N:9 IDANL5NS_:N:9 "
     "IDACCFBS_:N:9 IDACCFKS_:N:9 IDACCFDS_:N:9 IDACCFNS_:N:9 ACCDOBS_:C:50 ACCDOKS_:C:50 ACCDODS_:C:50 ACCDONS_:C:50"},
    {"СПРАВОЧНИК.СКЛАДЫ", "SET0203", 203, true, ""},
    {"СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", "SET0204", 204, true, "IDLK_:N:9"},
    {"СПРАВОЧНИК.ПОДР_НФА", "SET0103", 103, true, ""},
    {"СПРАВОЧНИК.МОЛ_В_ПОДР_НФА", "SET0104", 104, true, ""},
    {"СПРАВОЧНИК.ВАЛЮТА", "SET0405", 405, true,
     "CODEOKEI_:C:3 ROD_:C:1 OE1_:C:50 OE2_:C:50 OE5_:C:50 RE1_:C:50 RE2_:C:50 RE5_:C:50 CURS_:N:15:4 DATECURS_:D:8 KRATN_:N:9"},
    {"СПРАВОЧНИК.БАНКИ", "SET0402", 402, true, "TOWN_:C:50 CORRST_:C:50 BIK_:C:9"},
    {"СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "SET0119", 119, true,
     "STHET_:C:50 IDKAZN_:N:9 STHETKAZN_:C:50 IDBANK_:N:9 IDBANKCOR_:N:9 "
     "ISKAZN_:L:1 ISBANKDOP_:L:1 FILIAL_:C:50 FILIALV_:C:50 MEMOKAG_:C:250 MEMOSH_:C:250 MEMOSH1_:C:250 BUDGLEVEL_:C:50 BUDGET_:C:50 NAMEFO_:C:150 FIELDLEN_:C:50"},
    {"СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА", "SET0503", 503, true,
     "STHET_:C:50 IDKAZN_:N:9 STHETKAZN_:C:50 IDBANK_:N:9 IDBANKCOR_:N:9 "
     "ISKAZN_:L:1 ISBANKDOP_:L:1 FILIAL_:C:50 FILIALV_:C:50 MEMOKAG_:C:250"},
    {"СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ", "SET0018", 18, true, "KIND_:C:60 IDREF_:N:9 ISTURNOFF_:L:1 TYPE_:C:20 IDDOC_:N:9"},
    {"СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ", "SET0019", 19, true, "IDDOC_:N:9 IDHOPER_:N:9 ISBUDJET_:L:1"},
    {"СПРАВОЧНИК.ППП", "SET0101", 101, true, "FULLDESCR_:C:150"},
    {"СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "SET0147", 147, true,
     "IDTUL_:N:9 ULSER_:C:50 ULNOM_:C:50 ULDATE_:D:8 ULUVD_:C:50 INN_:C:12 DATEROJD_:D:8 ADRES_:C:250 DESCRPRNT_:C:150"},
    {"СПРАВОЧНИК.УД_ЛИЧНОСТИ", "SET1101", 1101, true, ""},
    {"СПРАВОЧНИК.СОТРУДНИКИ", "SET0606", 606, true, "IDFIZL_:N:9 TABN_:C:50 IDDOLJN_:N:9"},
    {"ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН", "ENUM0001", 700, true, "VALUE_:C:10"},
    {"СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ", "SET0604", 604, true, ""},
    // Cost items of three kinds, revaluation coefficients, children.
    {"СПРАВОЧНИК.СЗ_ОБЩИЙ", "SET0128", 128, true, "IDVIDRASH_:N:9 ENVDTYPE_:C:50 IDDKOSGU_:N:9"},
    {"СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО", "SET0129", 129, true, "IDVIDRASH_:N:9 ISBRKZ_:L:1"},
    {"СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ", "SET0127", 127, true, "IDVIDRASH_:N:9 ISESN_:L:1"},
    {"СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ", "SET0123", 123, true, "IDVIDRASH_:N:9 ISSPOT_:L:1"},
    {"СПРАВОЧНИК.СЗ_СТРОИТЕЛЬСТВО", "SET0131", 131, true, "IDVIDRASH_:N:9"},
    {"СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ", "SET0069", 69, true,
     "F2002_1_:C:50 F2002_2_:C:50 F2002_3_:C:50 F2002_4_:C:50 F2002_5_:C:50 F2002_6_:C:50 F2002_7_:C:50 "
     "F2006_1_:C:50 F2006_2_:C:50 F2006_3_:C:50 F2006_4_:C:50 F2006_5_:C:50 PRIZNAK_:C:1"},
    {"СПРАВОЧНИК.ДЕТИ", "SET0046", 46, true,
     "IDFIZL_:N:9 IDPLAT_:N:9 VAROPL_:C:1 PROPL_:N:15:2 FIXSTAVKA_:N:15:2 DAYSTAVKA_:N:15:2 DATEP_:D:8 DATEV_:D:8 PRKOMP_:N:15:2"},
    // Settings named after what they name: default analytics, warehouses of departments, operations.
    {"СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ", "SET0026", 26, true, "IDACC_:N:9 IDANL1_:N:9 IDANL2_:N:9 IDANL3_:N:9 IDANL4_:N:9 IDANL5_:N:9"},
    {"СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ", "SET0134", 134, true, "IDSCLD_:N:9"},
    {"СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ", "SET0076", 76, true,
     "IDACCOLD_:N:9 IDANL1OLD_:N:9 IDANL2OLD_:N:9 IDANL3OLD_:N:9 IDANL4OLD_:N:9 IDANL5OLD_:N:9 "
     "IDACCNEW_:N:9 IDANL1NEW_:N:9 IDANL2NEW_:N:9 IDANL3NEW_:N:9 IDANL4NEW_:N:9 IDANL5NEW_:N:9 "
     "IDACCTR_:N:9 IDANL1TR_:N:9 IDANL2TR_:N:9 IDANL3TR_:N:9 IDANL4TR_:N:9 IDANL5TR_:N:9"},
    // Tax-accounting settings, deferred expenses and the allocation of indirect costs.
    {"СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ", "SET0117", 3117, true,
     "NSR_:C:50 SPR_:C:50 SPISBDATE_:D:8 SPISEDATE_:D:8 PRIZNDATE_:D:8 SUMRASH_:N:15:2 IDACCBU_:N:9 IDANL1BU_:N:9 IDANL2BU_:N:9 IDANL3BU_:N:9 IDANL4BU_:N:9 IDANL5BU_:N:9 IDACCNU_:N:9 IDANL1NU_:N:9 IDANL2NU_:N:9 IDANL3NU_:N:9 IDANL4NU_:N:9 IDANL5NU_:N:9 IDVR_:N:9 IDACCESN_:N:9 IDANL1ESN_:N:9 IDANL2ESN_:N:9 IDANL3ESN_:N:9 IDANL4ESN_:N:9 IDANL5ESN_:N:9 IDACCNAL_:N:9 IDANL1NAL_:N:9 IDANL2NAL_:N:9 IDANL3NAL_:N:9 IDANL4NAL_:N:9 IDANL5NAL_:N:9 IDNUVNACH_:N:9 PRCESNFB_:N:15:2 SUMESNFB_:N:15:2 PRCESNFSS_:N:15:2 SUMESNFSS_:N:15:2 PRCESNTFM_:N:15:2 SUMESNTFM_:N:15:2 PRCESNFFM_:N:15:2 SUMESNFFM_:N:15:2 PRCPFNC_:N:15:2 SUMPFNC_:N:15:2 PRCPFSC_:N:15:2 SUMPFSC_:N:15:2 PRCNSPZ_:N:15:2 SUMNSPZ_:N:15:2"},
    {"СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ", "SET0079", 3079, true,
     "IDACCBU_:N:9 IDANL1BU_:N:9 IDANL2BU_:N:9 IDANL3BU_:N:9 IDANL4BU_:N:9 IDANL5BU_:N:9 IDACCNU_:N:9 IDANL1NU_:N:9 IDANL2NU_:N:9 IDANL3NU_:N:9 IDANL4NU_:N:9 IDANL5NU_:N:9 IDACCBUKS_:N:9 ISANL1_:L:1 ISANL2_:L:1 ISANL3_:L:1 ISANL4_:L:1 ISANL5_:L:1 ISANL_:L:1 ISNUACC_:L:1 ISTYPENOM_:L:1 TYPENOM_:C:50 ISGVR_:L:1 IDGVR_:N:9 ISVPDR_:L:1 IDVPDR_:N:9 ISPLENVD_:L:1 ISRUOR_:L:1 ISPRRASH_:L:1"},
    {"СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ", "SET0086", 3086, true, "IDACC_:N:9 IDGVR_:N:9 IDSZ_:N:9 BDATE_:D:8 EDATE_:D:8"},
    {"СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ", "SET0085", 3085, true, "KIND_:C:60"},
    {"СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ", "SET0082", 3082, true, "IDACCNU_:N:9 KIND_:C:60"},
    {"СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ", "SET0080", 3080, true, ""},
    {"СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ", "SET0087", 3087, true, "IDACCNU_:N:9 KIND_:C:60"},
    {"СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ", "SET0081", 3081, true, "IDACCNU_:N:9 KIND_:C:60"},
    {"СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ", "SET0115", 3115, true,
     "IDACCKZ_:N:9 IDANL1KZ_:N:9 IDANL2KZ_:N:9 IDANL3KZ_:N:9 IDANL4KZ_:N:9 IDANL5KZ_:N:9 IDACCDT_:N:9 IDANL1DT_:N:9 IDANL2DT_:N:9 IDANL3DT_:N:9 IDANL4DT_:N:9 IDANL5DT_:N:9 IDACCDTE_:N:9 IDANL1DTE_:N:9 IDANL2DTE_:N:9 IDANL3DTE_:N:9 IDANL4DTE_:N:9 IDANL5DTE_:N:9 FLTRGVR_:C:250 EXCLGVR_:L:1 ISBUDJET_:L:1 CHKSALDO_:N:15:2 ISBRLIMIT_:L:1 ISBRSZLNK_:L:1 ISKZGVR_:L:1"},
    {"СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА", "SET0116", 3116, true,
     "IDACCBS_:N:9 IDANL1BS_:N:9 IDANL2BS_:N:9 IDANL3BS_:N:9 IDANL4BS_:N:9 IDANL5BS_:N:9 IDACCKS_:N:9 IDANL1KS_:N:9 IDANL2KS_:N:9 IDANL3KS_:N:9 IDANL4KS_:N:9 IDANL5KS_:N:9 TYPEOB_:C:50 ISBUDJET_:L:1 ISVNOM0_:L:1 ISVNOM7_:L:1 SUM_:N:15:2"},
    // The books of the reference window's filter panels and related books, with their filter rows.
    {"СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД", "SET0138", 138, true,
     "IDFIZL_:N:9 TABN_:C:50 IDKPP_:N:9 IDLK_:N:9 IDOTD_:N:9 IDBRIG_:N:9 ISNOTWORK_:L:1"},
    {"СПРАВОЧНИК.ОТДЕЛЫ", "SET0092", 92, true, ""},
    {"СПРАВОЧНИК.БРИГАДЫ", "SET0093", 93, true, ""},
    {"РАБОЧАЯ.ФИЛЬТР_СОТРУДНИКИ_В_ПОДРАЗД", "WORK0028", 5028, false,
     "ID_:N:9 CONNECT_:N:9 IDUSER_:N:9 IDBRIG_:N:9 IDKPP_:N:9 IDOTD_:N:9 OWNER_:N:9 ISNOTWORK_:L:1"},
    {"СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ", "SET0020", 20, true,
     "BDATE_:D:8 EDATE_:D:8 FILENAME_:C:250 SRCACC_:C:50 DSTACC_:C:250 IDFRMCOPY_:N:9 USE00_:L:1 ISHAND_:L:1 "
     "FORMDATE_:D:8 FORMTYP_:C:1 ISIFIN_:L:1"},
    // The variables, algorithms and control ratios of the reporting forms, and report visibility.
    {"СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ", "SET0021", 21, true,
     "ALGORITM_:C:250 INDEX_:C:50 CONDITION_:C:250 ISSUM_:L:1 ISNONOL_:L:1 ISANALIZ_:L:1 NUMSECT_:C:20 ITOG_:N:15:2"},
    {"СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ", "SET0022", 22, true,
     "IDACCBS_:N:9 IDANL1BS_:N:9 IDANL2BS_:N:9 IDANL3BS_:N:9 IDANL4BS_:N:9 IDANL5BS_:N:9 IDACCKS_:N:9 IDANL1KS_:N:9 IDANL2KS_:N:9 IDANL3KS_:N:9 IDANL4KS_:N:9 IDANL5KS_:N:9 TYPE_:C:20 PARAMETR_:C:20 IFIN_:C:2 "
     "NUMSECT_:C:20 ADVOPT_:L:1 EXCLIFIN_:C:250 KOSGU_:C:250 EXCLKOSGU_:L:1 KS_:C:250 EXCLKS_:L:1 EXCLALLKS_:L:1 SS_:C:250 "
     "EXCLSS_:L:1 IDUA_:N:9 IDURL_:N:9 DOPDATE_:N:1 IDKOSGU_:N:9 DETKS_:L:1 DOPANL1BS_:C:250 DOPANL2BS_:C:250 "
     "DOPANL3BS_:C:250 DOPANL4BS_:C:250 DOPANL5BS_:C:250 ISVALSUM_:L:1 DETACC_:L:1 DETANL1_:L:1 DETANL2_:L:1 DETANL3_:L:1 "
     "DETANL4_:L:1 DETANL5_:L:1 DETACCKS_:L:1 DETANL1KS_:L:1 DETANL2KS_:L:1 DETANL3KS_:L:1 DETANL4KS_:L:1 DETANL5KS_:L:1"},
    {"СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН", "SET0149", 149, true,
     "IFIN_:C:2 IDFORM1_:N:9 FORMULA1_:C:250 DFORMULA1_:C:253 DESCR1_:C:150 FILTER1_:C:250 ISIFIN1_:L:1 IDFORM2_:N:9 "
     "FORMULA2_:C:250 DFORMULA2_:C:253 DESCR2_:C:150 FILTER2_:C:250 ISIFIN2_:L:1 ZNAK_:C:1 IDFORM3_:N:9 FORMULA3_:C:250 "
     "DFORMULA3_:C:253 FILTER3_:C:250"},
    {"СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ", "SET0032", 32, true,
     "IDACC_:N:9 ISSHOWSS_:L:1 ISSHOWANL_:L:1 ISSHOWAN1_:L:1 ISSHOWAN2_:L:1 ISSHOWAN3_:L:1 ISSHOWAN4_:L:1 ISSHOWAN5_:L:1 "
     "ISONLYG1_:L:1 ISONLYG2_:L:1 ISONLYG3_:L:1 ISONLYG4_:L:1 ISONLYG5_:L:1"},
    {"РАБОЧАЯ.ФИЛЬТР_ВНО", "WORK0011", 5011, false, "ID_:N:9 CONNECT_:N:9 IDUSER_:N:9 MONTH_:C:20 YEAR_:C:4"},
    {"СПРАВОЧНИК.ДОГОВОРЫ", "SET0047", 47, true, "DOGDATE_:D:8 IDURL_:N:9 IDKAG_:N:9 "
     "ISAVANS_:L:1 ISDOGDS_:L:1 ISDOGPOST_:L:1 IDDOGPOST_:N:9 IDKAGPOST_:N:9 COMMENT_:C:250 FILENAME_:C:250 SPOSOBRAZ_:C:50 DOGSUM_:N:15:2 GKNUM_:C:20"},
    {"СПРАВОЧНИК.ПРАВА_ДОСТУПА", "SET0108", 108, true, "KIND_:C:60 HELPCONT_:N:9 ISREAD_:L:1 ISWRITE_:L:1"},
    {"СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ", "SET0042", 42, true, ""},
    {"СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ", "SET0025", 25, true, "BYEAR_:N:4 EYEAR_:C:50"},
    {"СПРАВОЧНИК.ФИЗ_ЛИЦА", "SET0146", 146, true, "TABN_:C:50"},
    {"СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО", "SET0136", 136, true, "IDURLNFA_:N:9 IDSCLDNFA_:N:9 IDMOLNFA_:N:9"},
    {"РЕГИСТР.ОС", "REG0006", 5106, false, "ID_:N:9 CONNECT_:N:9 IDURL_:N:9 IDSCLAD_:N:9 IDMOL_:N:9"},
    {"СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА", "SET0157", 157, true,
     "ISARCHIVE_:L:1 IDFIZL_:N:9 IDVRABOT_:N:9 IDPODR_:N:9 IDURL_:N:9 ISREGACT_:L:1"},
    {"СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ", "SET0155", 155, true,
     "IDURL_:N:9 IDUA_:N:9 IDKAG_:N:9 IDSTATUS_:N:9 IDTYPEDOG_:N:9 IDOKAG_:N:9 BPERDOG_:C:50 EPERDOG_:C:50 "
     "DOGDIR_:C:250 VDC_:C:50 VFC_:C:50 VOC_:C:50 VFC1_:C:50 VFC2_:C:50 VFC12_:C:50 BPERITS_:C:50 EPERITS_:C:50 DATEK_:D:8"},
    {"РАБОЧАЯ.ФИЛЬТР_РЕЕСТР_ДОГОВОРОВ", "WORK0027", 5027, false,
     "ID_:N:9 CONNECT_:N:9 IDUSER_:N:9 IDURL_:N:9 IDUA_:N:9 IDKAG_:N:9 IDSTATUS_:N:9 IDTYPEDOG_:N:9 IDOKAG_:N:9 ISACTIVE_:L:1 BPERIOD_:D:8"},
    {"РАБОЧАЯ.ФИЛЬТР_КАРТОЧЕК_РАСЧЕТА", "WORK0012", 5012, false,
     "ID_:N:9 CONNECT_:N:9 IDUSER_:N:9 FLTRTYPE_:C:2 IDURL_:N:9 IDPODR_:N:9 IDFIZL_:N:9 IDVRABOT_:N:9 ISARCHIVE_:C:1"},
    {"СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ", "SET0055", 55, true, "ISBUDJET_:L:1"},
    {"ТАБЛИЦА.ПРОВОДКИ_ТЕСТ", "ENT0001", 900, false,
     "ID_:N:9 CONNECT_:N:9 IDACCDT_:N:9 IDANL1DT_:N:9 IDANL2DT_:N:9 IDANL3DT_:N:9 IDANL4DT_:N:9 IDANL5DT_:N:9"},
};

// A column specification after parsing, the common input of SqlType, DbfField and WriteDictionary.
struct TColumn
{
    QString Name, Type;
    // Len is the length as written in the specification. For text it is the real width; for
    // numbers it reaches only the dictionary, because both engines get fixed widths chosen by
    // whether Dec is above zero.
    int Len = 0, Dec = 0;
};

// Turns the column text into records, in the order written. For example "STNDS_:N:6:2" gives the
// name STNDS_, type N, length 6 and 2 decimals, while "NUM_:C:10" gives type C, length 10 and 0
// decimals.
QList<TColumn> ColumnsOf(const TTableSpec& t)
{
    QString text = QString::fromUtf8(t.Columns);
    // The common columns go in front, so they hold the same first nine places in every reference
    // book. In SPR0015, for instance, the table's own NUM_ comes tenth. The space is added here
    // because kRef does not end with one.
    if (t.Reference)
        text = QString::fromLatin1(kRef) + QLatin1Char(' ') + text;
    QList<TColumn> columns;
    // Skipping empty parts matters for books whose own column text is empty: the text then ends
    // with the joining space, and without the flag a nameless tenth column would appear and fail
    // at the missing type part below.
    for (const QString& c : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList p = c.split(QLatin1Char(':'));
        // The first three parts are required, as at() has no fallback for a missing index. Only
        // the decimals may be left out, and then count as 0.
        columns << TColumn{p.at(0), p.at(1), p.at(2).toInt(), p.size() > 3 ? p.at(3).toInt() : 0};
    }
    return columns;
}

// The users table as a new database creates it, with the access group and the position.
QList<TColumn> UserColumns()
{
    // Reference is off although the columns look like those of a book, because CODE_ and DESCR_
    // have other widths here (4 and 64 instead of 20 and 150). The table stays out of kTables
    // since Firebird creates it together with the database, and a CREATE TABLE for it would be a
    // second one.
    TTableSpec users{"СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ", "SET0003", 17, false,
                     "ID_:N:9 CONNECT_:N:9 OWNER_:N:9 PARENT_:N:9 CODE_:C:4 DESCR_:C:64 ELEMENT_:L:1 DEL_:L:1 LVL_:N:9 PASSWORD_:C:64 "
                     "ISADMIN_:L:1 IDGROUP_:N:9 DLJ_:C:100"};
    return ColumnsOf(users);
}

// Gives the Firebird type of a column with its default. The defaults do real work: most INSERT
// statements of FillRows name just a few columns, and the numbers, flags and texts left out become
// 0, '0' and '' instead of NULL. The clauses have to stand in the order character set, DEFAULT,
// COLLATE, which is the order Firebird's grammar asks for.
QString SqlType(const TColumn& c)
{
    const QString charset = QStringLiteral(" CHARACTER SET WIN1251");
    const QString collate = QStringLiteral(" COLLATE PXW_CYRL");
    // Flags are one character, '0' or '1', not a Boolean. The row statements therefore write them
    // as quoted digits, and DbfValue turns the same digits into true or false for dBASE.
    if (c.Type == QLatin1String("L"))
        return QStringLiteral("CHAR(1)") + charset + QStringLiteral(" DEFAULT '0'") + collate;
    // Dates get no default, so a date that an INSERT leaves out is NULL.
    if (c.Type == QLatin1String("D"))
        return QStringLiteral("DATE");
    // The written length is not used. CURS_:N:15:4 becomes NUMERIC(15,4), STNDS_:N:6:2 becomes
    // NUMERIC(15,2), and DOPDATE_:N:1 becomes INTEGER like any whole number; nine digits fit a
    // 32-bit integer.
    if (c.Type == QLatin1String("N"))
        return (c.Dec > 0 ? QStringLiteral("NUMERIC(15,%1)").arg(c.Dec) : QStringLiteral("INTEGER")) + QStringLiteral(" DEFAULT 0");
    // Text is what remains after the three tests above, so an unknown type letter would also
    // arrive here. CHAR pads with blanks to its full length, hence values read back can carry
    // trailing blanks.
    return QStringLiteral("CHAR(%1)").arg(c.Len) + charset + QStringLiteral(" DEFAULT ''") + collate;
}

// Makes text fit for a double-quoted XML attribute. The ampersand is replaced first; in the other
// order the one inside a fresh &quot; would be escaped again. So a"b&c becomes a&quot;b&amp;c. The
// copy is needed because replace changes the string it is called on.
QString Attr(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('"'), QStringLiteral("&quot;"));
}

// The dBASE counterpart of SqlType. The two must make the same choice for each type letter, or the
// same test would see different columns in the two configurations.
dbase::TDbfFieldDef DbfField(const TColumn& c)
{
    if (c.Type == QLatin1String("L"))
        return dbase::TDbfFieldDef::Logical(c.Name);
    if (c.Type == QLatin1String("D"))
        return dbase::TDbfFieldDef::Date(c.Name);
    // Numbers are 15 characters wide with decimals and 9 without, whatever the specification says.
    // The width counts the sign and the decimal point too, so with 2 decimals twelve characters
    // are left before the point, and the largest whole number is 999999999.
    if (c.Type == QLatin1String("N"))
        return dbase::TDbfFieldDef::Numeric(c.Name, c.Dec > 0 ? 15 : 9, c.Dec);
    return dbase::TDbfFieldDef::Char(c.Name, c.Len);
}

// The values of "(v1, 'text', ...)" as written in the fixture's statements.
QStringList SplitValues(const QString& text)
{
    // The caller passes the text between the outer brackets, without the brackets themselves.
    // Quotes stay on the values, so that DbfValue can still tell the word NULL from a text and
    // knows what to strip.
    QStringList values;
    QString current;
    // True while the scan is inside a quoted text. Quotes are the only protection for a comma: one
    // inside a function call would end the value, so the statements have to use plain literals.
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A doubled quote inside a text stands for one quote: it is added once and its partner is
        // skipped, and the text goes on. The test for quoted keeps the empty text '' out of this
        // branch, as its first quote opens the text and its second closes it.
        if (ch == QLatin1Char('\'') && quoted && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
            current += ch;
            ++i;
        } else if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            current += ch;
        } else if (ch == QLatin1Char(',') && !quoted) {
            // Blanks around a value are cut, those within quotes are not. The account code ' 00'
            // thus keeps its leading blank, because the quote is still the first character when
            // trimmed runs.
            values << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last value has no comma after it and is added here. An empty input therefore yields one
    // empty value, not an empty list.
    values << current.trimmed();
    return values;
}

// Converts one SQL literal to the value type of the dBASE field it goes to. The field decides, not
// the look of the literal: '1' becomes true in a logical field, 1 in a whole-number field and the
// text 1 in a character field.
QVariant DbfValue(const dbase::TDbfFieldDef& f, const QString& literal)
{
    // An unquoted NULL, in either case of letters, gives an invalid QVariant. The quoted text
    // 'NULL' does not match, since its quotes are still there.
    if (literal.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    QString text = literal;
    // Removes the first and the last character, which are the quotes; '' becomes an empty text.
    // Unquoted literals such as numbers pass through as they are.
    if (text.startsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    switch (f.Type) {
    case 'L':
        // Only the digit 1 counts as true. Words such as true or T, and an empty text, give false.
        return QVariant(text == QLatin1String("1"));
    case 'D':
        // Day first with dots: '10.01.2024' is 10 January 2024. Firebird reads a dotted date the
        // same way, so one statement serves both engines. Text of another form gives an invalid
        // date instead of an error.
        return QVariant(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")));
    case 'N':
        // Fields with decimals take a double, as 90.5 for CURS_, the others an int. Text that is
        // no number, or a fraction meant for a whole-number field, becomes 0 without any message.
        return f.Decimals > 0 ? QVariant(text.toDouble()) : QVariant(text.toInt());
    default:
        return QVariant(text);
    }
}

} // namespace

// The source tree of the tests (programs built without it have no shipped configurations).
#ifdef DN_SOURCE_DIR
#define DN_FIXTURE_SOURCE_DIR DN_SOURCE_DIR
#else
// The value has to be a string literal, because it is joined with "/data/..." at compile time. A
// dot means the working directory of the test program; if there is no data folder below it, the
// file lists are empty and nothing is copied.
#define DN_FIXTURE_SOURCE_DIR "."
#endif

// With shipped set, the dictionary comes from the source tree and the work ends after Connect;
// budget then has no effect, as no rows are inserted. Otherwise the fixture writes its own
// dictionary and afterwards creates and fills the tables. A step that fails leaves its reason in
// Failure and the object stays usable enough to be asked for it.
TConfiguration::TConfiguration(const QString& kind, bool budget, bool shipped) : Kind(kind)
{
    const QDir root(Dir.path());
    // The folders have to exist first: QFile::copy below does not create "seed" itself, and the
    // configuration entries point to "db", "dbf", "forms", "out" and "settings".
    for (const char* sub : {"db", "dbf", "forms", "out", "settings", "user", "seed"})
        root.mkpath(QString::fromLatin1(sub));
    if (shipped) {
        // The dictionary and seed rows of data/: the database is made by a restructuring.
        const QDir dict(QStringLiteral(DN_FIXTURE_SOURCE_DIR "/data/dictionary"));
        // The dictionary files land directly in the root folder, the same place where
        // WriteDictionary puts its Sys files, so the console finds a dictionary there in both
        // cases.
        for (const QString& f : dict.entryList({QStringLiteral("*.cds")}, QDir::Files))
            QFile::copy(dict.filePath(f), root.filePath(f));
        const QDir seed(QStringLiteral(DN_FIXTURE_SOURCE_DIR "/data/seed"));
        // Seed files go to a folder of their own, apart from the dictionary files, which have the
        // same extension.
        for (const QString& f : seed.entryList({QStringLiteral("*.cds")}, QDir::Files))
            QFile::copy(seed.filePath(f), root.filePath(QStringLiteral("seed/") + f));
    } else {
        // Must happen before the console is made and connected below, since the dictionary is
        // expected in the folder by then.
        WriteDictionary();
    }
    // This object serves only to write the two configuration entries. Both are written whatever
    // Kind is, and the choice between them is made later by OpenConfiguration.
    TAppConfig cfg(Dir.path(), {});
    // The settings that both entries share, kept in one string and split at the semicolons into
    // three lines when added. Each %1 is replaced by the same folder path.
    const QString common = QStringLiteral("CFGForms=%1/forms;CFGFormsOut=%1/out;CFGIniCommon=%1/settings").arg(Dir.path());
    // The entries differ in the database type and the folder of the common database: INTERBASE in
    // "db" here, DBF in "dbf" in the next one.
    cfg.WriteConfiguration(QStringLiteral("IB"), QStringList{QStringLiteral("CFGName=Firebird"), QStringLiteral("CFGDBcType=INTERBASE"),
                                                             QStringLiteral("CFGDBCommon=") + Dir.path() + QStringLiteral("/db")}
                                                     + common.split(QLatin1Char(';')));
    cfg.WriteConfiguration(QStringLiteral("DBF"), QStringList{QStringLiteral("CFGName=dBASE"), QStringLiteral("CFGDBcType=DBF"),
                                                              QStringLiteral("CFGDBCommon=") + Dir.path() + QStringLiteral("/dbf")}
                                                      + common.split(QLatin1Char(';')));
    Console = std::make_unique<TServicesConsole>();
    // A second configuration object on the same folder, made after the entries have been written
    // and owned by the console from here on. It receives the argument createdb, whereas the one
    // that wrote the entries had none.
    Console->SetConfig(std::make_unique<TAppConfig>(Dir.path(), QStringList{QStringLiteral("createdb")}));
    // Only the exact text DBF selects dBASE; any other Kind opens the Firebird entry. The other
    // methods make the same comparison, so the statements always go the way of the configuration
    // opened here.
    if (!Console->Config()->OpenConfiguration(Kind == QLatin1String("DBF") ? QStringLiteral("DBF") : QStringLiteral("IB"))) {
        Failure = QStringLiteral("configuration not opened");
        return;
    }
    // The user folder and the user name are set before Connect, so that they are in place for
    // whatever the connection does with them.
    Console->Config()->UserDir = UserFolder();
    Console->CurrentUserName = QStringLiteral("Иванов");
    // Nothing derived from std::exception leaves the constructor from here on; its text goes to
    // Failure instead. Firebird errors have a handler of their own, placed first, because their
    // message comes from Text() and not from what().
    try {
        // Declared inside the try block so that it exists during Connect, CreateTables and
        // FillRows and is gone when the constructor is done or a handler runs.
        TScriptedMessageBoxes boxes;
        if (!Console->Connect()) {
            Failure = QStringLiteral("not connected");
            return;
        }
        // The tables come first and are committed by their own call, as the INSERT statements of
        // FillRows need them to exist.
        if (!shipped) {
            CreateTables();
            FillRows(budget);
        }
    } catch (const EFirebirdError& e) {
        Failure = e.Text();
    } catch (const std::exception& e) {
        Failure = QString::fromUtf8(e.what());
    }
}

TConfiguration::~TConfiguration()
{
    // The console is destroyed in the body, that is before any member is. Its database connection
    // and open tables are thus gone before Dir, whatever the order in which the members are
    // declared.
    Console.reset();
}

// Writes the three Sys files that describe the tables to the console. The rows are produced from
// kTables through ColumnsOf, just as the tables are in CreateTables, so that the dictionary and
// the database match column for column.
void TConfiguration::WriteDictionary()
{
    QStringList tables, columns;
    // Runs through all tables without a restart, the users table included, so each column has an
    // id of its own. PARM0001 has 16 columns and takes 1 to 16; ID_ of SET0001, the next table, is
    // 17.
    int columnId = 1;
    for (const TTableSpec& t : kTables) {
        // The two texts are passed in one arg call, which fills %2 and %3 in a single pass; text
        // put in for one marker is not searched for the other.
        tables << QStringLiteral("<ROW ID_=\"%1\" CODE_=\"%2\" KIND_=\"%3\" TABLETYPE_=\"2\"/>")
                      .arg(t.Id)
                      .arg(QString::fromLatin1(t.Code), Attr(QString::fromUtf8(t.Key)));
        // The place of a column within its table, starting again at 1 for each one. It is written
        // with three digits, so that sorting as text keeps the declared order: "010" follows
        // "009", while "10" would come before "9".
        int order = 1;
        // OWNER_ ties the column to the ID_ of its table row. The length written is the one of the
        // specification, so STNDS_ is described with length 6 although both engines store it 15
        // wide.
        for (const TColumn& c : ColumnsOf(t))
            columns << QStringLiteral("<ROW ID_=\"%1\" OWNER_=\"%2\" CODE_=\"%3\" FIELD_NAME=\"%4\" FIELD_TYPE=\"%5\" "
                                      "FIELD_LEN_=\"%6\" FIELD_DEC_=\"%7\"/>")
                           .arg(columnId++)
                           .arg(t.Id)
                           .arg(QString::number(order++).rightJustified(3, QLatin1Char('0')), c.Name, c.Type)
                           .arg(c.Len)
                           .arg(c.Dec);
    }
    // The users table that every new database has, with the access group and position of the
    // user form.
    tables << QStringLiteral("<ROW ID_=\"17\" CODE_=\"SET0003\" KIND_=\"СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ\" TABLETYPE_=\"2\"/>");
    {
        // A second numbering for this table alone, while columnId simply goes on. The decimals are
        // a fixed 0 because none of the users columns has a fourth part; one that had would need
        // them passed here as in the loop above.
        int order = 1;
        for (const TColumn& c : UserColumns())
            columns << QStringLiteral("<ROW ID_=\"%1\" OWNER_=\"17\" CODE_=\"%2\" FIELD_NAME=\"%3\" FIELD_TYPE=\"%4\" FIELD_LEN_=\"%5\" "
                                      "FIELD_DEC_=\"0\"/>")
                           .arg(columnId++)
                           .arg(QString::number(order++).rightJustified(3, QLatin1Char('0')), c.Name, c.Type)
                           .arg(c.Len);
    }
    // The field list has to name the attributes used in the rows. The widths fit the values: table
    // codes have up to 8 characters of the 20, and KIND_ takes the long Cyrillic keys.
    tConsoleFixture::WriteCds(Dir.path() + QStringLiteral("/Sys0001.cds"),
             {QStringLiteral("<FIELD attrname=\"ID_\" fieldtype=\"i8\"/>"),
              QStringLiteral("<FIELD attrname=\"CODE_\" fieldtype=\"string.uni\" WIDTH=\"20\"/>"),
              QStringLiteral("<FIELD attrname=\"KIND_\" fieldtype=\"string.uni\" WIDTH=\"60\"/>"),
              QStringLiteral("<FIELD attrname=\"TABLETYPE_\" fieldtype=\"i8\"/>")},
             tables);
    // CODE_ is 4 wide, enough for the three-digit order numbers made above, and FIELD_TYPE holds
    // the single type letter.
    tConsoleFixture::WriteCds(Dir.path() + QStringLiteral("/Sys0002.cds"),
             {QStringLiteral("<FIELD attrname=\"ID_\" fieldtype=\"i8\"/>"), QStringLiteral("<FIELD attrname=\"OWNER_\" fieldtype=\"i8\"/>"),
              QStringLiteral("<FIELD attrname=\"CODE_\" fieldtype=\"string.uni\" WIDTH=\"4\"/>"),
              QStringLiteral("<FIELD attrname=\"FIELD_NAME\" fieldtype=\"string.uni\" WIDTH=\"31\"/>"),
              QStringLiteral("<FIELD attrname=\"FIELD_TYPE\" fieldtype=\"string.uni\" WIDTH=\"1\"/>"),
              QStringLiteral("<FIELD attrname=\"FIELD_LEN_\" fieldtype=\"i8\"/>"), QStringLiteral("<FIELD attrname=\"FIELD_DEC_\" fieldtype=\"i8\"/>")},
             columns);
    // Written with its fields and no rows, so the file is there to be read although the fixture
    // describes nothing in it.
    tConsoleFixture::WriteCds(Dir.path() + QStringLiteral("/Sys0003.cds"),
             {QStringLiteral("<FIELD attrname=\"ID_\" fieldtype=\"i8\"/>"), QStringLiteral("<FIELD attrname=\"OWNER_\" fieldtype=\"i8\"/>"),
              QStringLiteral("<FIELD attrname=\"CODE_\" fieldtype=\"string.uni\" WIDTH=\"20\"/>")},
             {});
}

// Adds numbered elements to the flat book for tests that need many rows. Number 42 gets the id
// 10042, the code 000042 and a description ending in 42, and both engines get the same content.
// Zero or a negative count adds nothing. The ids always start at 10001 and the table has no key,
// so a second call would insert the same ids again.
void TConfiguration::FillFlatBook(int rows)
{
    if (Kind == QLatin1String("DBF")) {
        QStringList inserts;
        // One statement per row, because ExecDbf understands single INSERT statements with literal
        // values and not the block used for Firebird.
        for (int i = 1; i <= rows; ++i)
            inserts << QStringLiteral("INSERT INTO SPR0015 (ID_, CONNECT_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, LVL_) "
                                      "VALUES (%1, 0, 0, 0, '%2', 'Элемент номер %3', '1', '0', 0)")
                           .arg(i + 10000)
                           .arg(i, 6, 10, QLatin1Char('0'))
                           .arg(i);
        ExecDbf(inserts);
        return;
    }
    // A single block that loops inside the server, which saves one statement per row. LPAD fills
    // the code with zeros to six places, as the field width of arg does in the branch above; this
    // agrees up to 999999 rows.
    Exec({QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                         "INSERT INTO SPR0015 (ID_, CONNECT_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, LVL_) "
                         "VALUES (:I + 10000, 0, 0, 0, LPAD(:I, 6, '0'), 'Элемент номер ' || :I, '1', '0', 0); "
                         "I = I + 1; END END")
              .arg(rows)});
}

// Runs the statements in the given order on whichever database is open. This is the one entrance
// for SQL here, so callers need not know the kind, as long as their INSERT statements keep to the
// form that ExecDbf can read.
void TConfiguration::Exec(const QStringList& statements)
{
    if (Kind == QLatin1String("DBF")) {
        ExecDbf(statements);
        return;
    }
    // One transaction covers the whole list, and Commit is reached only if every statement
    // succeeded. Firebird lets a new table be used only after the commit, so a CREATE TABLE and
    // the INSERTs into it must go in separate calls, as CreateTables and FillRows do.
    TFbTransaction tr(Console->FIBDatabase);
    tr.Start();
    for (const QString& sql : statements)
        FbExecute(tr, sql);
    tr.Commit();
}

void TConfiguration::ExecDbf(const QStringList& statements)
{
    // The folder's SQL has no INSERT of values: rows are appended to the tables directly, every
    // field not given gets the empty value of its type (0, "0", blanks), as the restructuring
    // leaves new columns.
    static const QRegularExpression insert(QStringLiteral("^INSERT INTO (\\w+) \\((.*?)\\) VALUES \\((.*)\\)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // The pattern above takes the shortest column list but the longest value list, up to the last
    // bracket. A bracket inside a text is therefore harmless: 'Контрагенты (доп.)' stays whole and
    // does not end the values early.
    dbase::TDbfDatabase& db = *Console->DtbsCommon;
    for (const QString& sql : statements) {
        const auto m = insert.match(sql);
        // What does not match goes to the database's own SQL unchanged. The match depends on
        // capital letters and on single spaces between the words, so an INSERT written differently
        // also takes this way and is not split into fields.
        if (!m.hasMatch()) {
            db.ExecSQL(sql);
            continue;
        }
        dbase::TDbfTable& table = db.Table(m.captured(1));
        const QStringList columns = m.captured(2).split(QLatin1Char(','));
        // Values and columns are paired by position, so both lists must have the same length; a
        // shorter value list would be read past its end at values.at below.
        const QStringList values = SplitValues(m.captured(3));
        std::vector<std::pair<int, QVariant>> row;
        // The loop follows the fields of the table, not the columns of the statement, so a
        // statement may name them in any order. For the SPR0003 row with id 102 it collects 102
        // for ID_, 0 for the missing CONNECT_ and OWNER_, 101 for PARENT_, the two texts, true for
        // ELEMENT_ and false for the missing DEL_.
        for (int i = 0; i < int(table.Fields().size()); ++i) {
            const dbase::TDbfFieldDef& f = table.Fields()[i];
            // Stays -1 when the statement does not name the field. Names are compared without
            // regard to case and to the blanks left by the split at commas; a column that matches
            // no field adds nothing to the row.
            int given = -1;
            for (int c = 0; c < columns.size(); ++c)
                if (columns.at(c).trimmed().compare(f.Name, Qt::CaseInsensitive) == 0)
                    given = c;
            // Missing numbers and flags are filled in to match the defaults that SqlType gives in
            // Firebird. Missing texts and dates get no entry in the row at all.
            if (given >= 0)
                row.emplace_back(i, DbfValue(f, values.at(given)));
            else if (f.Type == 'N')
                row.emplace_back(i, QVariant(0));
            else if (f.Type == 'L')
                row.emplace_back(i, QVariant(false));
        }
        // Each row has its own transaction, tied to its table, unlike the single one of Exec. If a
        // later statement fails, the rows before it are already in the files.
        dbase::TDbfTransaction tr(table);
        tr.Append(row);
        tr.Commit();
    }
    // The tables stay open from statement to statement and are closed together once the list is
    // done. An exception on the way skips this call.
    db.CloseTables();
}

// Creates the structure that WriteDictionary described. The two kinds differ in the users table:
// in the dBASE folder it is created in full, in Firebird it exists already and is only given the
// two columns it lacks.
void TConfiguration::CreateTables()
{
    if (Kind == QLatin1String("DBF")) {
        for (const TTableSpec& t : kTables) {
            // Field definitions are collected in the order of ColumnsOf, so the numbering in the
            // dictionary follows the order in the file.
            std::vector<dbase::TDbfFieldDef> fields;
            for (const TColumn& c : ColumnsOf(t))
                fields.push_back(DbfField(c));
            Console->DtbsCommon->CreateTable(QString::fromLatin1(t.Code), fields);
        }
        // The users table, which a new Firebird database gets with its creation.
        std::vector<dbase::TDbfFieldDef> users;
        for (const TColumn& c : UserColumns())
            users.push_back(DbfField(c));
        Console->DtbsCommon->CreateTable(QStringLiteral("SET0003"), users);
        return;
    }
    // The columns of the user form that a new database's users table has not.
    Exec({QStringLiteral("ALTER TABLE SET0003 ADD IDGROUP_ INTEGER DEFAULT 0, ADD DLJ_ CHAR(100) CHARACTER SET WIN1251 DEFAULT ''")});
    // The change to SET0003 above has been committed by its own Exec call; the statements
    // collected here follow in a second one.
    QStringList ddl;
    for (const TTableSpec& t : kTables) {
        QStringList cols;
        for (const TColumn& c : ColumnsOf(t))
            cols << c.Name + QLatin1Char(' ') + SqlType(c);
        // For SPR0015 this yields CREATE TABLE SPR0015 (ID_ INTEGER DEFAULT 0, and so on up to
        // NUM_ CHAR(10) with its character set, default and collation. No keys or constraints are
        // added, so the database does not check that ids are unique or that references lead
        // anywhere.
        ddl << QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(t.Code), cols.join(QStringLiteral(", ")));
    }
    Exec(ddl);
}

// Inserts the data that the tests look up by fixed ids. First come the parameters and the
// catalogue of books, then the chart of accounts in two tables, then the elements of the books.
// The tests rely on these numbers and texts, so new rows should take unused ids and leave the
// present ones as they are.
void TConfiguration::FillRows(bool budget)
{
    // Builds the catalogue row of one book. The last three parameters are optional and concern few
    // books: the book that owns it, a second kind, and the mask of account codes for the two
    // charts.
    auto book = [](int id, const char* kind, const char* descr, int level, const char* present, const char* autonum,
                   const char* unique, int owner = 0, const char* skind = "", const char* mask = "") {
        // %1 occurs twice, so the id also becomes the code of the book. Each arg call fills the
        // lowest markers still open, which is why the calls below must follow the order of the
        // numbers. Qt reads up to two digits after the percent sign, so %10 is not taken for %1
        // followed by a zero.
        return QStringLiteral("INSERT INTO SET0001 (ID_, CODE_, KIND_, DESCR_, ELEMENT_, LEVEL_, PRESENT_, AUTONUM_, UNICODE_, "
                              "OWNER_, SKIND_, ACCTMASK_) VALUES (%1, '%1', '%2', '%3', '1', %4, '%5', '%6', '%7', %8, '%9', '%10')")
            .arg(id)
            .arg(QString::fromUtf8(kind), QString::fromUtf8(descr))
            .arg(level)
            .arg(QString::fromLatin1(present), QString::fromLatin1(autonum), QString::fromLatin1(unique))
            .arg(owner)
            .arg(QString::fromUtf8(skind), QString::fromLatin1(mask));
    };
    // The budget flag changes one value here, ISBUDJET_ of the parameters. Book ids are a
    // numbering of their own, apart from the table ids of kTables: 17 is the budget chart here but
    // the users table in the dictionary. Books 122 and 123 name 63, the reporting forms, as owner.
    // BookShared belongs to BookTest and has no table under its own kind, so its elements lie in
    // SPR0003.
    QStringList rows = {
        QStringLiteral("INSERT INTO PARM0001 (ID_, IDCUR_, ISBUDJET_, ISIFIN05_, BDATEITOG_, EDATEITOG_) VALUES "
                       "(1, 1, '%1', '1', '01.01.2024', '31.12.2024')")
            .arg(budget ? QLatin1Char('1') : QLatin1Char('0')),
        book(BookCatalogue, "СПРАВОЧНИК.СПРАВОЧНИКИ", "Справочники", 0, "2", "0", "0"),
        book(BookChart, "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "План счетов", 3, "0", "0", "2", 0, "", "##.##"),
        book(17, "СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ", "План счетов бюджет", 3, "0", "0", "2", 0, "", "###.##.#"),
        book(BookTest, "СПРАВОЧНИК.ТЕСТ", "Тестовый справочник", 3, "2", "1", "1"),
        book(BookCurrency, "СПРАВОЧНИК.ВАЛЮТА", "Валюты", 0, "0", "0", "0"),
        book(BookKBK, "СПРАВОЧНИК.КБК", "КБК", 0, "0", "0", "0"),
        book(BookKOSGU, "СПРАВОЧНИК.КОСГУ", "КОСГУ", 0, "0", "0", "0"),
        book(BookNom, "СПРАВОЧНИК.НОМЕНКЛАТУРА", "Номенклатура", 2, "1", "0", "0"),
        book(BookMat, "СПРАВОЧНИК.МАТЕРИАЛЫ", "Материалы", 2, "1", "0", "0"),
        book(BookKag, "СПРАВОЧНИК.КОНТРАГЕНТЫ", "Контрагенты", 2, "1", "0", "0"),
        book(BookPersons, "СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "Физические лица", 0, "1", "0", "0"),
        book(BookEmployees, "СПРАВОЧНИК.СОТРУДНИКИ", "Сотрудники", 0, "1", "0", "0"),
        book(BookShared, "СПРАВОЧНИК.ТЕСТ_ОБЩИЙ", "Общий", 0, "2", "2", "2", BookTest, "СПРАВОЧНИК.ТЕСТ"),
        book(BookPriceTypes, "ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН", "Типы цен", 0, "1", "0", "0"),
        book(BookEntities, "СПРАВОЧНИК.ЮРЛИЦА", "Юридические лица", 1, "1", "0", "0"),
        book(BookFlat, "СПРАВОЧНИК.ПЛОСКИЙ", "Плоский", 0, "0", "2", "2"),
        book(BookBanks, "СПРАВОЧНИК.БАНКИ", "Банки", 0, "1", "0", "0"),
        book(18, "СПРАВОЧНИК.ППП", "ППП", 0, "0", "0", "0"),
        book(19, "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ", "Подразделения", 0, "1", "0", "0"),
        book(20, "СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ", "Корректные проводки", 0, "0", "0", "0"),
        book(21, "СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА", "Финансирование госконтракта", 0, "0", "0", "0"),
        book(22, "СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА", "Предмет госконтракта", 0, "0", "0", "0"),
        book(23, "СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ", "Соответствие планов счетов", 0, "0", "0", "0"),
        book(24, "СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ", "Справочная информация", 0, "0", "0", "0"),
        book(25, "СПРАВОЧНИК.БСО", "Бланки строгой отчетности", 0, "0", "0", "0"),
        book(26, "СПРАВОЧНИК.ТАРИФЫ_КХ", "Тарифы КХ", 0, "0", "0", "0"),
        book(27, "СПРАВОЧНИК.СЗ_ОБЩИЙ", "Статьи затрат", 0, "0", "0", "0"),
        book(28, "СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО", "СЗ производство", 0, "0", "0", "0"),
        book(29, "СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ", "СЗ общехозяйственные", 0, "0", "0", "0"),
        book(30, "СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ", "СЗ издержек обращения", 0, "0", "0", "0"),
        book(31, "СПРАВОЧНИК.СЗ_СТРОИТЕЛЬСТВО", "СЗ строительство", 0, "0", "0", "0"),
        book(32, "СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА", "Операции таблица", 0, "0", "0", "0"),
        book(33, "СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ", "Коэффициенты переоценки", 0, "0", "0", "0"),
        book(34, "СПРАВОЧНИК.ДЕТИ", "Дети", 0, "0", "0", "0"),
        book(35, "СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ", "Аналитика по умолчанию", 0, "0", "0", "0"),
        book(36, "СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ", "Склады подразделений", 0, "0", "0", "0"),
        book(37, "СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ", "Настройка операций", 0, "0", "0", "0"),
        book(38, "СПРАВОЧНИК.СКЛАДЫ", "Склады", 0, "0", "0", "0"),
        book(39, "СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ", "Расходы будущих периодов", 0, "0", "0", "0"),
        book(40, "СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ", "Анализ счетов бух.учета", 0, "0", "0", "0"),
        book(41, "СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ", "Прямые расходы осн.производства", 0, "0", "0", "0"),
        book(42, "СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ", "Группы видов расходов", 0, "0", "0", "0"),
        book(43, "СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ", "Правила распределения косвенных затрат", 0, "0", "0", "0"),
        book(44, "СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА", "База распределения", 0, "0", "0", "0"),
        book(45, "СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ", "Виды расходов", 0, "0", "0", "0"),
        book(46, "СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ", "Виды начислений", 0, "0", "0", "0"),
        book(47, "СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ", "Виды прочих доходов и расходов", 0, "0", "0", "0"),
        // filter panels and related books of the reference window
        book(60, "СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД", "Сотрудники в подразделениях", 0, "1", "0", "0"),
        book(61, "СПРАВОЧНИК.ОТДЕЛЫ", "Отделы", 0, "1", "0", "0"),
        book(62, "СПРАВОЧНИК.БРИГАДЫ", "Бригады", 0, "1", "0", "0"),
        book(63, "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ", "Формы внешней отчетности", 1, "1", "0", "0"),
        book(64, "СПРАВОЧНИК.ДОГОВОРЫ", "Договоры", 0, "1", "0", "0"),
        book(65, "СПРАВОЧНИК.ПРАВА_ДОСТУПА", "Права доступа", 2, "1", "0", "0"),
        book(66, "СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ", "Группы пользователей", 0, "1", "0", "0"),
        book(67, "СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ", "Амортизационные группы", 0, "1", "0", "0"),
        book(68, "СПРАВОЧНИК.ОС", "Основные средства", 2, "1", "0", "0"),
        book(69, "СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН", "Шаблон прав доступа", 2, "1", "0", "0"),
        book(70, "СПРАВОЧНИК.ФИЗ_ЛИЦА", "ФИЗ лица", 1, "1", "0", "0"),
        book(71, "СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ", "Реестр договоров", 0, "1", "0", "0"),
        book(72, "СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА", "Карточки расчета", 0, "1", "0", "0"),
        book(73, "СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО", "Соответствие ЦМО", 0, "0", "0", "0"),
        book(74, "СПРАВОЧНИК.ОПЕРАЦИИ", "Хозяйственные операции", 0, "0", "0", "0"),
        book(75, "СПРАВОЧНИК.ПРОВОДКИ", "Шаблоны проводок", 0, "0", "0", "0"),
        book(76, "СПРАВОЧНИК.ДОКУМЕНТЫ", "Документы", 0, "0", "0", "0"),
        book(77, "СПРАВОЧНИК.НАСТРОЙКА_КОСГУ", "Настройка КОСГУ", 0, "0", "0", "2"),
        book(78, "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "Подразделы", 0, "0", "0", "0"),
        book(79, "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "Целевые статьи", 0, "0", "0", "0"),
        book(80, "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "Виды расходов", 0, "0", "0", "0"),
        book(81, "СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ", "Классификация доходов", 0, "0", "0", "0"),
        book(82, "СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ", "Источники финансирования", 0, "0", "0", "0"),
        book(83, "СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ", "Пользователи", 0, "0", "0", "2"),
        book(84, "СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ", "Журналы проводок", 0, "1", "0", "0"),
        // print templates, report visibility and the books of the reporting forms
        book(120, "СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ", "Формы печати", 0, "0", "0", "2"),
        book(121, "СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ", "Видимость в отчетах", 0, "0", "0", "2"),
        book(122, "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ", "Переменные форм", 0, "0", "0", "0", 63),
        book(123, "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ", "Алгоритмы форм", 0, "0", "0", "0", 63),
        book(124, "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН", "Контрольные соотношения", 0, "0", "0", "0"),
        book(125, "СПРАВОЧНИК.УПР_АНАЛИТИКА", "Управленческая аналитика", 0, "0", "0", "0"),
        // Settlement accounts and the additional data of counterparties.
        book(461, "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА", "Расчетные счета", 0, "1", "0", "0"),
        book(462, "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "Расчетные счета ЮЛ", 0, "1", "0", "0"),
        book(463, "СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП", "Контрагенты (доп.)", 0, "1", "0", "0"),
        book(464, "СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ", "Авансовые счета-фактуры", 0, "1", "0", "0"),
        book(465, "СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ", "Авансовые СФ полученные", 0, "1", "0", "0"),
        book(466, "СПРАВОЧНИК.УД_ЛИЧНОСТИ", "Удостоверения личности", 0, "1", "0", "0"),
        book(467, "СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ", "Виды номенклатуры", 0, "1", "0", "0"),
        book(468, "СПРАВОЧНИК.ОКОФ", "ОКОФ", 0, "1", "0", "0"),
        book(469, "СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС", "Комплектация ОС", 0, "1", "0", "0"),
    };
    // The chart (and the same accounts in the budget chart).
    const QStringList accounts = {
        "1, 0, ' 00', 'Вспомогательный', '1', 0, 0, '3', '', '0', '0', '0', '0'",
        "10, 0, '101', 'Основные средства', '0', 0, 0, '1', '', '0', '0', '0', '0'",
        "11, 10, '101.11.1', 'ОС бюджет', '1', 5, 6, '1', 'БТ', '0', '0', '0', '0'",
        "12, 10, '101.11.3', 'ОС приносящая', '1', 5, 6, '1', 'ВР', '0', '0', '0', '0'",
        "20, 0, '60', 'Расчеты с поставщиками', '0', 0, 0, '3', '', '0', '0', '0', '0'",
        "21, 20, '60.01', 'Поставщики', '1', 9, 3, '2', '', '0', '1', '1', '1'",
        "22, 20, '60.02', 'Авансы', '1', 3, 6, '3', '', '0', '0', '1', '0'",
        "30, 0, 'А01', 'Забалансовый', '1', 0, 0, '1', '', '1', '0', '0', '0'",
        "40, 0, '10', 'Товары', '1', 7, 8, '1', '', '0', '0', '0', '0'",
        "41, 0, '205.11', 'Доходы', '1', 0, 0, '1', '', '0', '0', '0', '0'",
    };
    // Both charts get the same ten accounts with the same ids, so a reference such as account 21
    // leads to the same code in either table. Each text above must have 13 values in the order of
    // the columns named here. For 21 that is parent 20, code '60.01', 9 and 3 for IDSC1_ and
    // IDSC2_, and '1' for RAZVSALDO_, SC2S_ and NBNU_.
    for (const char* table : {"SET0002", "SET0011"})
        for (const QString& a : accounts)
            rows << QStringLiteral("INSERT INTO %1 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDSC1_, IDSC2_, ACTIVITY_, IFIN_, "
                                   "NOBALANCE_, RAZVSALDO_, SC2S_, NBNU_) VALUES (%2)")
                        .arg(QString::fromLatin1(table), a);
    // The rows refer to each other by id. Counterparty 1001 leads through IDDEFLS_ to account 850
    // and on to the banks 900 and 901, and through IDFIZL_ to person 1100 with document kind 1200.
    // Some references lead nowhere: bank 999 of account 801, document kind 9999 of person 1101 and
    // account 999 of the last ENT0001 row have no row behind them. Columns left out rely on the
    // defaults described at SqlType and ExecDbf.
    rows += QStringList{
        // the test book: groups 100 > 101, elements at every depth; a second book shares its table
        "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (100, 0, '01', 'Группа 1', '0')",
        "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (101, 100, '02', 'Группа 1.1', '0')",
        "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (102, 101, '007', 'Элемент А', '1')",
        "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (103, 100, '008', 'Элемент Б', '1')",
        "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (104, 0, '009', 'Элемент В', '1')",
        "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (105, 0, 'Б15', 'Элемент Г', '1')",
        "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (106, 0, '', '', '1')",
        "INSERT INTO SPR0003 (ID_, CONNECT_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (200, 12, 0, 'S1', 'Общий 1', '1')",
        "INSERT INTO SPR0003 (ID_, CONNECT_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (201, 12, 0, 'S09', 'Общий 2', '1')",
        "INSERT INTO SET0061 (ID_, CODE_, DESCR_, ELEMENT_, VIDKLASS_) VALUES (300, '000 0102 1234567 121', 'КБК 1', '1', '0')",
        "INSERT INTO SET0061 (ID_, CODE_, DESCR_, ELEMENT_, VIDKLASS_) VALUES (301, '000 0103 7654321 211', 'КБК 2', '1', '2')",
        "INSERT INTO SET1009 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (400, '211', 'Заработная плата', '1')",
        "INSERT INTO SET1009 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (401, '212', 'Прочие выплаты', '1')",
        "INSERT INTO SET1009 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (402, '000', 'Без КОСГУ', '1')",
        "INSERT INTO SET1014 (ID_, ELEMENT_, IDACC_, IDDTKOSGU_, IDCTKOSGU_, KOSGULIST_, KOSGULST2_, ISBTFKR_, ISBTKIVF_, ISCSKD_) "
        "VALUES (450, '1', 10, 400, 401, '[211]', '[212]', '1', '1', '1')",
        "INSERT INTO SET1014 (ID_, ELEMENT_, IDACC_, IDDTKOSGU_, IDCTKOSGU_, KOSGULIST_, KOSGULST2_) "
        "VALUES (451, '1', 20, 0, 401, '[211]', '')",
        "INSERT INTO SET0405 (ID_, CODE_, DESCR_, ELEMENT_, CODEOKEI_, ROD_, OE1_, OE2_, OE5_, RE1_, RE2_, RE5_) VALUES "
        "(1, 'РУБ', 'Российский рубль', '1', '643', '0', 'рубль', 'рубля', 'рублей', 'копейка', 'копейки', 'копеек')",
        "INSERT INTO SET0405 (ID_, CODE_, DESCR_, ELEMENT_, CODEOKEI_) VALUES (2, 'USD', 'Доллар США', '1', '840')",
        "INSERT INTO SET0405 (ID_, CODE_, DESCR_, ELEMENT_, CODEOKEI_, ROD_, OE1_, OE2_, OE5_, RE1_, RE2_, RE5_) VALUES "
        "(3, 'EUR', 'Евро', '1', '978', '1', 'марка', 'марки', 'марок', 'копейка', 'копейки', 'копеек')",
        "INSERT INTO PREK0001 (ID_, IDCUR_, CURSDATE_, CURS_, KRATN_) VALUES (1, 2, '10.01.2024', 90.5, 1)",
        "INSERT INTO PREK0001 (ID_, IDCUR_, CURSDATE_, CURS_, KRATN_) VALUES (2, 2, '20.01.2024', 91, 1)",
        "INSERT INTO PREK0001 (ID_, IDCUR_, CURSDATE_, CURS_, KRATN_) VALUES (3, 3, '15.01.2024', 100, 1)",
        "INSERT INTO PREK0001 (ID_, IDCUR_, CURSDATE_, CURS_, KRATN_) VALUES (4, 3, '01.02.2024', 50, 2)",
        "INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDACCNOM_, ISINVIB_) VALUES (500, 0, 'Г1', 'Товары', '0', 40, '1')",
        "INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDACCNOM_, IDVIDNOM_, STNDS_, P_SUM1_, P_SUM2_, P_SUM3_, "
        "P_MARG2_, P_MARG3_, P_ONSC3_, P_NDSVTC1_, P_NDSVTC2_, P_NDSVTC3_, IDP_CUR1_, IDP_CUR2_, IDP_CUR3_, ISINVIB_) VALUES "
        "(501, 500, 'Т1', 'Товар 1', '1', 0, 600, 20, 100, 0, 0, 10, 50, '1', '1', '0', '1', 0, 0, 2, '1')",
        "INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDACCNOM_, IDVIDNOM_, STNDS_, P_SUM1_, P_SUM2_, "
        "P_NDSVTC2_, IDP_CUR1_, IDP_CUR2_) VALUES (502, 500, 'Т2', 'Товар 2', '1', 11, 0, 20, 0, 120, '1', 0, 3)",
        "INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDACCNOM_, IDVIDNOM_, STNDS_, P_SUM1_, P_NDSVTC1_, "
        "P_NDSVTC2_, P_MARG2_, IDP_CUR1_, IDP_CUR2_) VALUES (503, 500, 'Т3', 'Товар 3', '1', 0, 0, 20, 100, '0', '0', 0, 3, 2)",
        "INSERT INTO SET0035 (ID_, CODE_, DESCR_, ELEMENT_, METODSPIS_) VALUES (600, '1', 'Вид 1', '1', '5')",
        "INSERT INTO SET0153 (ID_, CODE_, DESCR_, ELEMENT_, DOCPREFIX_, DOCSUFFIX_, IDDEFLS_, IDPPP_, METODTOV_, METODTMC_) "
        "VALUES (700, '1', 'ООО Первое', '1', 'АБ-###', '/К', 800, 750, '0', '1')",
        "INSERT INTO SET0153 (ID_, CODE_, DESCR_, ELEMENT_, DOCPREFIX_) VALUES (701, '2', 'ООО Второе', '1', 'Н')",
        "INSERT INTO SET0153 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (702, '0', 'Группа ЮЛ', '0')",
        "INSERT INTO SET0101 (ID_, CODE_, DESCR_, ELEMENT_, FULLDESCR_) VALUES (750, '12345', 'ППП', '1', 'Получатель полный')",
        "INSERT INTO SET0119 (ID_, CODE_, ELEMENT_, STHET_, IDBANK_, IDBANKCOR_) VALUES (800, '1', '1', '40702810000000000001', 900, 0)",
        "INSERT INTO SET0119 (ID_, CODE_, ELEMENT_, STHET_, IDBANK_, IDBANKCOR_) VALUES (801, '2', '1', '40702810000000000002', 999, 0)",
        "INSERT INTO SET0503 (ID_, CODE_, ELEMENT_, STHET_, IDKAZN_, STHETKAZN_, IDBANK_, IDBANKCOR_) VALUES "
        "(850, '1', '1', '03100643000000010000', 1000, '40102810000000000003', 900, 901)",
        "INSERT INTO SET0402 (ID_, CODE_, DESCR_, ELEMENT_, TOWN_, CORRST_, BIK_) VALUES "
        "(900, '1', 'Банк А', '1', 'Москва', '30101810000000000225', '044525225')",
        "INSERT INTO SET0402 (ID_, CODE_, DESCR_, ELEMENT_, TOWN_, CORRST_, BIK_) VALUES (901, '2', 'Банк Б', '1', 'Тула', '', '047003001')",
        "INSERT INTO SET0066 (ID_, CODE_, DESCR_, ELEMENT_, DESCRPRNT_) VALUES (1000, '1', 'Казначейство', '1', 'УФК по г. Москве')",
        "INSERT INTO SET0066 (ID_, CODE_, DESCR_, ELEMENT_, IDDEFLS_, IDFIZL_) VALUES (1001, '2', 'Поставщик', '1', 850, 1100)",
        // the journals of entries of ordinary accounting (their mark is "1"): a folder with a journal
        "INSERT INTO SET0055 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, ISBUDJET_) VALUES (3500, 0, '1', 'Журналы-ордера', '0', '1')",
        "INSERT INTO SET0055 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, ISBUDJET_) VALUES (3501, 3500, '01', 'Касса', '1', '1')",
        "INSERT INTO SET0147 (ID_, CODE_, DESCR_, ELEMENT_, IDTUL_, ULSER_, ULNOM_, ULDATE_, ULUVD_) VALUES "
        "(1100, '1', 'Петров', '1', 1200, '45 01', '123456', '15.03.2005', 'ОВД Тверского р-на')",
        "INSERT INTO SET0147 (ID_, CODE_, DESCR_, ELEMENT_, IDTUL_, ULSER_, ULNOM_, ULUVD_) VALUES "
        "(1101, '2', 'Сидоров', '1', 9999, '11 22', '654321', 'ОВД')",
        "INSERT INTO SET1101 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (1200, '1', 'Паспорт моряка', '1')",
        "INSERT INTO SET0606 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_) VALUES (1300, '1', 'Сидоров', '1', 1101)",
        "INSERT INTO ENUM0001 (ID_, CODE_, DESCR_, ELEMENT_, VALUE_) VALUES (1401, '1', 'Закупочная', '1', '1')",
        "INSERT INTO ENUM0001 (ID_, CODE_, DESCR_, ELEMENT_, VALUE_) VALUES (1403, '3', 'Оптовая', '1', '3')",
        "INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, KIND_, IDREF_) VALUES (1500, 'Rep001', 'Отчет А', '1', 'ОТЧЕТ.А', 0)",
        "INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, KIND_, IDREF_) VALUES (1501, 'Ref003', 'Печать справочника', '1', 'СПР.3', 3)",
        "INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, KIND_, IDREF_) VALUES (1502, 'Doc1', 'Накладная', '1', 'ДОК.1', 0)",
        "INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, KIND_, IDREF_) VALUES (1503, 'Doc2', 'Накладная с НДС', '1', 'ДОК.2', 0)",
        "INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, DEL_, KIND_, IDREF_) VALUES (1504, 'Old', 'Удаленный', '1', '1', 'ОТЧЕТ.А', 0)",
        "INSERT INTO SET0019 (ID_, ELEMENT_, OWNER_, IDDOC_, IDHOPER_, ISBUDJET_) VALUES (1600, '1', 1502, 50, 0, '1')",
        "INSERT INTO SET0019 (ID_, ELEMENT_, OWNER_, IDDOC_, IDHOPER_, ISBUDJET_) VALUES (1601, '1', 1503, 50, 7, '1')",
        "INSERT INTO SET0019 (ID_, ELEMENT_, OWNER_, IDDOC_, IDHOPER_, ISBUDJET_) VALUES (1602, '1', 1502, 51, 7, '1')",
        "INSERT INTO SET0105 (ID_, CODE_, ELEMENT_, KIND_, HELPCONT_) VALUES (1700, '1', '1', 'ОТЧЕТ.А', 77)",
        "INSERT INTO SET0604 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (1800, 700, '1', 'Бухгалтерия', '1')",
        "INSERT INTO SET0604 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (1801, 701, '1', 'Склад', '1')",
        // employees in departments of the entity 700: sections of the department 1800, a brigade
        "INSERT INTO SET0092 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (1900, 1800, '1', 'Расчетный отдел', '1')",
        "INSERT INTO SET0092 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (1901, 1800, '2', 'Кассовый отдел', '1')",
        "INSERT INTO SET0093 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (1950, 1900, '1', 'Участок 1', '1')",
        "INSERT INTO SET0138 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDKPP_, IDOTD_, IDBRIG_, ISNOTWORK_) VALUES "
        "(2000, 700, '1', 'Иванов', '1', 1800, 1900, 1950, '0')",
        "INSERT INTO SET0138 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDKPP_, IDOTD_, IDBRIG_, ISNOTWORK_) VALUES "
        "(2001, 700, '2', 'Петрова', '1', 1800, 1900, 0, '0')",
        "INSERT INTO SET0138 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDKPP_, IDOTD_, IDBRIG_, ISNOTWORK_) VALUES "
        "(2002, 700, '3', 'Сидорова', '1', 1800, 1901, 0, '1')",
        "INSERT INTO SET0138 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDKPP_, IDOTD_, IDBRIG_, ISNOTWORK_) VALUES "
        "(2003, 701, '4', 'Кузнецов', '1', 1801, 0, 0, '0')",
        // contracts of the supplier with both legal entities, and of the treasury
        "INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDURL_, DOGDATE_) VALUES (2200, 1001, '1', 'Поставка', '1', 700, '10.01.2024')",
        "INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDURL_) VALUES (2201, 1000, '2', 'Казначейский', '1', 700)",
        "INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDURL_) VALUES (2202, 1001, '3', 'Поставка 2', '1', 701)",
        // the contract register: contracts of two legal entities over different periods
        "INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, IDKAG_, BPERDOG_, EPERDOG_) VALUES "
        "(2700, '1', 'Сопровождение 2023', '1', 700, 1001, '01.01.2023', '31.12.2023')",
        "INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, IDKAG_, BPERDOG_, EPERDOG_) VALUES "
        "(2701, '2', 'Сопровождение 2024', '1', 700, 1000, '15.03.2024', '31.12.2024')",
        "INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, IDKAG_, BPERDOG_, EPERDOG_) VALUES "
        "(2702, '3', 'Поставка 2024', '1', 701, 1001, '01.01.2024', '31.12.2024')",
        // payroll cards: active and archived of the first legal entity, one of the second
        "INSERT INTO SET0157 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDPODR_, IDFIZL_, ISARCHIVE_, ISREGACT_) VALUES "
        "(2800, 700, '1', 'Петров', '1', 1800, 1100, '0', '0')",
        "INSERT INTO SET0157 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDPODR_, IDFIZL_, ISARCHIVE_, ISREGACT_) VALUES "
        "(2801, 700, '2', 'Сидоров', '1', 1800, 1101, '1', '0')",
        "INSERT INTO SET0157 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDPODR_, IDFIZL_, ISARCHIVE_, ISREGACT_) VALUES "
        "(2802, 701, '3', 'Петров', '1', 1801, 1100, '0', '0')",
        // persons of the payroll: a folder and three persons
        "INSERT INTO SET0146 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (2600, 0, '0', 'Уволенные', '0', 1)",
        "INSERT INTO SET0146 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (2601, 0, '1', 'Аксенов', '1')",
        "INSERT INTO SET0146 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (2602, 0, '2', 'Белова', '1')",
        "INSERT INTO SET0146 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (2603, 2600, '3', 'Власов', '1')",
        // reporting forms: a folder and forms valid over different periods
        "INSERT INTO SET0020 (ID_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (2100, '1', 'Годовые', '0', 1)",
        "INSERT INTO SET0020 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BDATE_) VALUES (2101, 2100, '0503130', 'Баланс', '1', '01.01.2005')",
        "INSERT INTO SET0020 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BDATE_, EDATE_) VALUES "
        "(2102, 2100, '0503121', 'Отчет до 2008', '1', '01.01.2005', '31.12.2007')",
        "INSERT INTO SET0020 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, BDATE_) VALUES (2103, 2100, '0503737', 'Отчет с апреля 2008', '1', '01.04.2008')",
        "INSERT INTO ENT0001 (ID_, IDACCDT_, IDANL1DT_, IDANL2DT_) VALUES (1, 21, 1001, 0)",
        "INSERT INTO ENT0001 (ID_, IDACCDT_, IDANL1DT_, IDANL2DT_) VALUES (2, 21, 1001, 102)",
        "INSERT INTO ENT0001 (ID_, IDACCDT_, IDANL1DT_, IDANL2DT_) VALUES (3, 30, 0, 0)",
        "INSERT INTO ENT0001 (ID_, IDACCDT_, IDANL1DT_, IDANL2DT_) VALUES (4, 999, 1, 1)",
    };
    // In Firebird the whole list succeeds or fails together, and the first bad statement ends the
    // constructor's work with its message in Failure.
    Exec(rows);
}

// To be called once the object is constructed. Its result covers both stages: false means that the
// setup failed or that the console could not create its data module.
bool TConfiguration::Start()
{
    // The order of the two tests matters: with a failure recorded the console may be without an
    // open configuration or a connection, and DataModuleCreate is then not called. When it is
    // DataModuleCreate that returns false, Failure stays empty.
    return Failure.isEmpty() && Console->DataModuleCreate();
}

}  // namespace tServicesFixture
