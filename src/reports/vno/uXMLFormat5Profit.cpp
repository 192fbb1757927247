/*
 * Fills the profit-tax return of three editions from tables instead of from code per sheet. Each
 * sheet gets its own TProfitFiller: kRoutes turns the sheet's name into a section, Block finds or
 * adds the element that section writes to, and Write walks the rows of kFields and applies the
 * rule of the edition. Appendices and continuation sheets attach to items made by earlier sheets,
 * so main sheets must come first in the workbook. ProfitSheetTags reads the same tables without a
 * workbook and tells which tags a sheet uses.
 */
#include "reports/vno/uXMLFormat5Profit.h"

#include "reports/taxformats/uTaxXmlModel.h"
#include "reports/vno/uXMLFormat5.h"

#include <QStringList>

using TaxXml::TElement;

namespace {

constexpr auto ProfitName = TaxName;

// The order carries meaning: RouteOf tests Section >= Sheet02 to find the sections whose names are
// checked for a continuation mark. A new section belongs before or after Sheet02 accordingly.
enum class TSection {
    Title, Advance, Monthly, Particular, Sheet02, App1, App2, App3, App4, App5, Dividends, Securities, Register, Sheet04, Sheet05, Sheet06, Sheet07, Appendix
};

// One attribute (or several of the same kind) of a sheet's block, and how each edition writes it.
// Rules:
//   "if"            written when its tag has a value
//   "always"        written in any case (an empty text, 0)
//   "c", "c1", "c2" written when its tag has a value, read on that continuation sheet only
//   "today"         today's date; the tag is not read
//   "diff"          the first amount minus the second, when either has a value
//   "signed"        the first amount, then minus the second; the second wins
//   "make <sheets>" the element is created on those sheets ("main", "c", "c1", "c2") even when no
//                   attribute of it is written
//   "rows <n>"      numbered rows "_01" … "_<n>" of the element, each written when every tag of the
//                   row has a value; "rows <n> key": when the first has one, the others when
//                   filled; "rows <n> pairs": a code and its amount, twice (income, expense), the
//                   row written when either code has a value, each amount with its code
//   "scan", "scan both"  rows found by walking the sheet's lines: a line of the first tag, with
//                   the next line of the second tag (required with "both"); "scan insert": a line
//                   of the first tag starts a row put before the rows of earlier sheets, the next
//                   lines (at most as many as the other tags, up to the next first tag) fill it
//                   by their names
//   "-"             not written
// Rules other than "c…" and "make" read the main sheet only.
struct TField
{
    TSection Section;
    // Steps are separated by "/", as in "СвНП/НПЮЛ"; Path walks them from the block.
    const char* Element;     // below the block, "" for the block itself
    // Matched with the tags by position: the second attribute is read from the second tag. Where
    // the tag list is shorter, the attribute's own name serves as the tag.
    const char* Attributes;  // blank-separated
    // With "|" the edition picks its part: "|ВнеРеалДох258|ВнеРеалДохВРасх" is empty for 5.01,
    // which falls back to the attribute's name, and gives "ВнеРеалДох258" for 5.02 and
    // "ВнеРеалДохВРасх" for 5.03.
    const char* Tags;        // "" the attributes' names; else blank-separated; the editions apart by "|"
    // An 'n' value that is no number is written as 0 with a note and does not end the export. For
    // 'r' the tags are ignored: Rows builds the tag names from the attributes.
    char Type;               // 't' text, 'n' number, 'r' rows of a text and a number
    // Indexed by the edition number that the FillPRIB functions pass: 0, 1, 2.
    const char* Rule[3];     // 5.01, 5.02, 5.03
    // Written only when: "A B" one of the tags has a value; "A=v" the tag's value is v; "A!=v" the
    // tag has a value other than v.
    const char* When = "";
};

using T = TSection;
#define IF3 {"if", "if", "if"}
#define ALWAYS3 {"always", "always", "always"}

// When editions treat an attribute differently it has several rows, each with "-" for the editions
// it does not serve. "КБК" of "ФедБдж" in section 1.1 is such a case: 5.01 writes it when filled,
// the later editions write it in any case, provided one of the two payment sums has a value. When
// changing a rule, look for the sibling row, since an attribute active in two rows of one edition
// is written twice and the lower row wins.
const TField kFields[] = {
    // ---- title sheet ----
    {T::Title, "", "ДатаДок", "", 't', {"if", "today", "today"}},
    {T::Title, "", "Период ОтчетГод КодНО НомКорр ПоМесту", "", 't', {"if", "always", "always"}},
    {T::Title, "СвНП", "ОКВЭД", "", 't', {"if", "always", "always"}},
    {T::Title, "СвНП", "Тлф", "", 't', IF3},
    {T::Title, "СвНП/НПЮЛ", "НаимОрг ИННЮЛ КПП", "НПЮЛ_НаимОрг ИНН КПП", 't', {"if", "always", "always"}},
    {T::Title, "СвНП/НПЮЛ/СвРеоргЮЛ", "ФормРеорг", "", 't', {"-", "-", "if"}},
    {T::Title, "СвНП/НПЮЛ/СвРеоргЮЛ", "ИННЮЛ КПП", "ИННР КППР", 't', {"-", "-", "always"}, "ФормРеорг!=0"},
    {T::Title, "Подписант/ФИО", "Фамилия Имя Отчество", "", 't', {"if", "-", "-"}},
    {T::Title, "Подписант", "ПрПодп", "", 't', {"if", "always", "always"}},
    {T::Title, "Подписант/ФИО", "Фамилия Имя Отчество", "", 't', {"-", "always", "always"}},
    {T::Title, "Подписант/СвПред", "НаимОрг", "СвПред_НаимОрг", 't', {"if", "-", "-"}, "ПрПодп=2"},
    {T::Title, "Подписант/СвПред", "НаимДок", "", 't', {"if", "always", "always"}, "ПрПодп=2"},
    {T::Title, "Подписант/СвПред", "НаимОрг", "СвПред_НаимОрг", 't', {"-", "if", "if"}, "ПрПодп=2"},
    {T::Title, "Прибыль/НалПУ", "", "", 't', {"make main", "-", "-"}},
    // ---- section 1.1: advance payments and tax to pay ----
    {T::Advance, "", "ТипНП", "", 't', ALWAYS3},
    {T::Advance, "", "ОКАТО", "", 't', {"if", "always", "always"}},
    {T::Advance, "ФедБдж", "КБК", "ФедБдж_КБК", 't', {"if", "-", "-"}},
    {T::Advance, "ФедБдж", "КБК", "ФедБдж_КБК", 't', {"-", "always", "always"}, "ФедБдж_НалПУ1 ФедБдж_НалПУ2"},
    {T::Advance, "ФедБдж", "НалПУ", "ФедБдж_НалПУ1 ФедБдж_НалПУ2", 'n', {"diff", "signed", "signed"}},
    {T::Advance, "СубБдж", "КБК", "СубБдж_КБК", 't', {"if", "-", "-"}},
    {T::Advance, "СубБдж", "КБК", "СубБдж_КБК", 't', {"-", "always", "always"}, "СубБдж_НалПУ1 СубБдж_НалПУ2"},
    {T::Advance, "СубБдж", "НалПУ", "СубБдж_НалПУ1 СубБдж_НалПУ2", 'n', {"diff", "signed", "signed"}},
    // ---- section 1.2: monthly advance payments ----
    {T::Monthly, "", "ТипНП", "", 't', ALWAYS3},
    {T::Monthly, "", "КварталИсч", "", 't', {"-", "-", "always"}},
    {T::Monthly, "", "ОКАТО", "", 't', {"if", "always", "always"}},
    {T::Monthly, "ФедБдж", "КБК", "ФедБдж_КБК", 't', {"if", "-", "-"}},
    {T::Monthly, "ФедБдж", "КБК", "ФедБдж_КБК", 't', {"-", "always", "always"}, "ФедБдж_АвПлат1 ФедБдж_АвПлат2 ФедБдж_АвПлат3"},
    {T::Monthly, "ФедБдж", "АвПлат1 АвПлат2 АвПлат3", "ФедБдж_АвПлат1 ФедБдж_АвПлат2 ФедБдж_АвПлат3", 'n', IF3},
    {T::Monthly, "СубБдж", "КБК", "СубБдж_КБК", 't', {"if", "-", "-"}},
    {T::Monthly, "СубБдж", "КБК", "СубБдж_КБК", 't', {"-", "always", "always"}, "СубБдж_АвПлат1 СубБдж_АвПлат2 СубБдж_АвПлат3"},
    {T::Monthly, "СубБдж", "АвПлат1 АвПлат2 АвПлат3", "СубБдж_АвПлат1 СубБдж_АвПлат2 СубБдж_АвПлат3", 'n', IF3},
    // ---- section 1.3: tax on particular incomes ----
    {T::Particular, "", "ВидПлат", "", 't', ALWAYS3},
    {T::Particular, "", "ОКАТО КБК", "", 't', {"if", "always", "always"}},
    {T::Particular, "УплСрок", "Срок НалПУ", "", 'r', {"scan", "rows 22", "rows 22"}},
    // ---- sheet 02: the tax calculation ----
    {T::Sheet02, "", "ТипНП", "", 't', ALWAYS3},
    {T::Sheet02, "", "ДохРеал ДохВнереал РасхУмРеал РасхВнереал Убытки ПрибУб ДохИсклПриб ПрибБРСт0 СумЛьгот НалБаза УбытУмНБ НалБазаИсч НалБазаИсчСуб", "", 'n', IF3},
    {T::Sheet02, "", "СтавНалВсего СтавНалФБ СтавНалСуб СтавНалСуб284", "", 't', IF3},
    {T::Sheet02, "", "НалИсчисл НалИсчислФБ НалИсчислСуб", "", 'n', IF3},
    {T::Sheet02, "",
     "АвНачисл АвНачислФБ АвНачислСуб НалВыпл311 НалВыпл311ФБ НалВыпл311Суб НалДоплФБ НалДоплСуб НалУменФБ НалУменСуб АвПлатМес АвПлатМесФБ АвПлатМесСуб",
     "", 'n', {"if", "c", "c"}},
    {T::Sheet02, "", "АвПлатУпл1Кв АвПлатУпл1КвФБ АвПлатУпл1КвСуб", "", 'n', {"-", "-", "c"}},
    // ---- appendix 1 to sheet 02: income ----
    {T::App1, "", "ТипНП", "", 't', {"-", "-", "always"}},
    {T::App1, "", "СумДохНеУчНБ", "", 'n', {"if", "-", "-"}},
    {T::App1, "ДохРеал", "", "", 't', {"-", "make main", "make main"}},
    {T::App1, "ДохВнеРеал", "", "", 't', {"-", "make main", "make main"}},
    {T::App1, "ДохРеал", "ВырРеалПред ВырРеалОпер32 ВырРеалИтог", "", 'n', IF3},
    {T::App1, "ДохРеал/ВырРеал", "ВырРеалВс ВырРеалТовСоб ВырРеалТовПок ВырРеалИмПрав ВырРеалИмПроч", "", 'n', IF3},
    {T::App1, "ДохРеал/ВырРеалЦБ", "ВырРеалЦБВс ОтклВырЦБМин ОтклВырЦБРасч", "", 'n', IF3},
    {T::App1, "ДохВнеРеал", "ВнеРеалДохВс ВнеРеалДохПр ВнеРеалДохСт ВнеРеалДохБезв", "", 'n', IF3},
    {T::App1, "ДохВнеРеал", "ВнеРеалДохИзл", "ВнеРеалДохИзлМПЗ", 'n', {"-", "if", "if"}},
    {T::App1, "ДохВнеРеал", "ВнеРеалДохВРасх", "|ВнеРеалДох258|ВнеРеалДохВРасх", 'n', {"-", "if", "if"}},
    {T::App1, "ДохВнеРеал", "ВнеРеалДохРынЦБДД", "", 'n', {"-", "-", "if"}},
    // ---- appendix 2: expenses ----
    {T::App2, "", "ТипНП", "", 't', {"-", "-", "always"}},
    {T::App2, "РасхРеал", "", "", 't', {"-", "make main c", "make main c1"}},
    {T::App2, "СумАморт", "", "", 't', {"-", "make c", "make c1"}},
    {T::App2, "РасхВнеРеал", "", "", 't', {"-", "make c", "make c1"}},
    {T::App2, "УбытПриравн", "", "", 't', {"-", "make c", "make c2"}},
    {T::App2, "РасхРеал", "ПрямРасхРеал РеалИмущПрав", "", 'n', IF3},
    {T::App2, "РасхРеал", "ПриобрРеалИмущ", "|ПриобРеалИмущ|ПриобРеалИмущ", 'n', IF3},
    {T::App2, "РасхРеал", "АктивРеалПред", "", 'n', IF3},
    {T::App2, "РасхРеал/ПрямРасхТорг", "ПрямРасхТоргВс РеалПокТов", "", 'n', IF3},
    {T::App2, "РасхРеал/КосвРасх", "КосвРасхВс Налоги", "", 'n', IF3},
    {T::App2, "РасхРеал/КосвРасх", "НИОКР НИОКРнеПолРез РасхКапВл", "", 'n', {"if", "-", "-"}},
    {T::App2, "РасхРеал/КосвРасх", "РасхКапВл10 РасхКапВл30", "", 'n', {"-", "if", "if"}},
    {T::App2, "РасхРеал/КосвРасх", "РасхТрудИнв РасхОргИнв РасхЗемУчВс РасхЗемУчСрокНП РасхЗемУч30пр РасхЗемУчСрокРас РасхЗемУчСрокАр", "", 'n', IF3},
    {T::App2, "РасхРеал/КосвРасх", "НИОКР НИОКРнеПолРез НИОКРПер НИОКРПерНеРез", "", 'n', {"-", "if", "if"}},
    {T::App2, "РасхРеал", "ПриобРеалЦБ", "", 'n', {"if", "c", "c1"}},
    {T::App2, "РасхРеал", "СумОтклЦен", "", 'n', {"-", "-", "c1"}},
    {T::App2, "РасхРеал", "РасхОпер32 УбытПрошОбсл УбытРеалАмИм УбытРеалЗемУч НадбПокПред РасхПризнИтого", "", 'n', {"if", "c", "c1"}},
    {T::App2, "СумАморт", "СумАмортПер СумАмортПерНмА", "", 'n', {"if", "-", "-"}},
    {T::App2, "СумАморт", "СумАмортПерЛ СумАмортПерНмАЛ СумАмортПерН СумАмортПерНмАН", "", 'n', {"-", "c", "c1"}},
    {T::App2, "СумАморт", "МетодНачАморт", "", 't', {"-", "c", "c1"}},
    {T::App2, "РасхВнеРеал", "РасхВнеРеалВс РасхВнереалПрДО РасхВнереалРзрв УбытРеалПравТр РасхЛиквОС РасхШтраф", "", 'n', {"if", "c", "c1"}},
    {T::App2, "РасхВнеРеал", "РасхРынЦБДД", "", 'n', {"-", "-", "c1"}},
    {T::App2, "УбытПриравн", "УбытПриравнВс УбытПрошПер СумБезнадДолг", "", 'n', {"if", "c", "c2"}},
    // ---- appendix 3: particular operations ----
    {T::App3, "", "ТипНП", "", 't', {"-", "-", "always"}},
    {T::App3, "", "КолОбРеалАИ КолОбРеалАИУб ВыручРеалАИ ОстСтРеалАИ ПрибРеалАИ УбытРеалАИ ВыручРеалПТФУ СтоимРеалПТФУ УбытРеалПТФУ", "", 'n', IF3},
    {T::App3, "", "ВыручРеалТов РасхРеалТов УбытОбОбсл УбытОбОбслНеобл ДохДоговДУИ РасхДоговДУИ УбытДоговДУИ ЦенаРеалПравЗУ", "", 'n', {"if", "c", "c"}},
    {T::App3, "", "СумНевозмЗатрЗУ", "СумНевозмЗатрЗу", 'n', {"if", "c", "c"}},
    {T::App3, "", "УбытРеалЗУ", "", 'n', {"if", "c", "c"}},
    {T::App3, "", "ВыручРеалДол СтоимРеалДол УбытРеалИмПр ЦенаПриобрПр СтоимЧАПр НадбПокупПр СкидПокупПр", "", 'n', {"if", "-", "-"}},
    {T::App3, "", "ВыручОп302Ит РасхОп302Ит УбытОп302", "", 'n', {"if", "c", "c"}},
    {T::App3, "ВыручРеалПТ", "ВыручРеалПТДоСр ВыручРеалПТПосСр", "", 'n', IF3},
    {T::App3, "СтоимРеалПТ", "СтоимРеалПТДоСр СтоимРеалПТПосСр", "", 'n', IF3},
    {T::App3, "УбытРеалПТ", "Убыт1Соот269 Убыт1Прев269 Убыт2РеалПТ Убыт2ВнРасх", "", 'n', IF3},
    // ---- appendix 4: losses carried forward ----
    {T::App4, "", "ТипНП", "", 't', {"-", "-", "always"}},
    {T::App4, "", "ОстУбытНачВс ОстУбытНачДо2002 ОстУбытНачПос2002 НалБаза УбытУмНалБаза ОстУбытКонВс ОстУбытКонДо2002 ОстУбытКонПос2002", "", 'n', IF3},
    {T::App4, "ОстУбытНачПерГод", "Год ОстУбыт", "", 'r', {"scan both", "rows 10", "rows 10"}},
    // ---- appendix 5: distribution among the regions ----
    {T::App5, "", "ТипНП", "", 't', {"-", "-", "always"}},
    {T::App5, "", "ОбРасч", "", 't', ALWAYS3},
    {T::App5, "", "НаимОП КППОП ОбязУплНалОП", "", 't', {"if", "always", "always"}},
    {T::App5, "", "НалБазаОрг НалБазаБезЛиквОП", "", 'n', IF3},
    {T::App5, "", "ДоляНалБаз", "", 't', IF3},
    {T::App5, "", "НалБазаДоля", "", 'n', IF3},
    {T::App5, "", "СтавНалСубРФ", "", 't', IF3},
    {T::App5, "", "СумНал НалНачислСубРФ НалВыплВнеРФ", "", 'n', IF3},
    {T::App5, "", "СумНалП", "СумНалП1 СумНалП2", 'n', {"diff", "signed", "signed"}},
    {T::App5, "", "МесАвПлат МесАвПлат1КвСлед", "", 'n', IF3},
    // ---- sheet 04: income taxed at special rates ----
    {T::Sheet04, "", "ВидДоход", "", 't', ALWAYS3},
    {T::Sheet04, "", "НалБаза", "", 'n', {"if", "always", "always"}},
    {T::Sheet04, "", "ДохУмНалБаз", "", 'n', IF3},
    {T::Sheet04, "", "СтавНал НалИсчисл", "", 'n', {"if", "always", "always"}},
    {T::Sheet04, "", "НалДивНеРФПред НалДивНеРФ НалНачислПред НалНачислПосл", "", 'n', IF3},
    // ---- sheet 05: tax base of particular operations ----
    {T::Sheet05, "", "ВидОпер", "", 't', ALWAYS3},
    {T::Sheet05, "", "ДохВыбытПогаш", "", 'n', {"if", "always", "always"}},
    {T::Sheet05, "", "СумОтклРЦ", "", 'n', {"if", "if", "-"}},
    {T::Sheet05, "", "СумОтклМинЦ", "СумОтклРЦ", 'n', {"-", "-", "if"}},
    {T::Sheet05, "", "РасхПриобРеал", "", 'n', IF3},
    {T::Sheet05, "", "СумОтклМаксЦ", "", 'n', {"-", "-", "if"}},
    {T::Sheet05, "", "Прибыль", "", 'n', {"if", "always", "always"}},
    {T::Sheet05, "", "КорПриб НалБазаБезУбПред СумУбытПред СумУбытУменНБ СумНеучУбытПер", "", 'n', IF3},
    {T::Sheet05, "", "СумУбытЗСДо2010", "", 'n', {"-", "-", "if"}},
    {T::Sheet05, "", "НалБаза", "", 'n', {"if", "always", "always"}},
    // ---- sheet 03: dividends ----
    {T::Dividends, "", "ВидДив", "", 't', ALWAYS3},
    {T::Dividends, "", "НалПер ОтчетГод", "", 't', {"if", "always", "always"}},
    {T::Dividends, "", "СумДивРаспр СтавНал", "", 'n', {"if", "-", "-"}},
    {T::Dividends, "", "ДивВсего", "", 'n', {"-", "always", "always"}},
    {T::Dividends, "", "НалИсчисл НалДивПред НалДивПосл", "", 'n', IF3},
    {T::Dividends, "УменДив", "УменДивВс УменДивИнОрг УменДивФЛНеРез УменДивНАПред УменДивНАТекущ", "", 'n', {"if", "-", "-"}},
    {T::Dividends, "РаспрДив", "ДивРАВс ДивРО9 ДивРО0", "", 'n', {"if", "-", "-"}},
    {T::Dividends, "РаспрДив", "УвДивРО9 УвДивРО0", "", 't', {"if", "-", "-"}},
    {T::Dividends, "НалБаза2752", "НалБаза2752Вс НалБаза2752РО9 НалБаза2752РО0 ДивРаспрНеПлат ДивРаспрФЛРез", "", 'n', {"if", "-", "-"}},
    {T::Dividends, "ДивИОФЛНеРез", "ДивИнОрг ДивФЛНеРез ДивИсч0 ДивИсч5 ДивИсч10 ДивИсчСв10", "", 'n', {"-", "if", "if"}},
    {T::Dividends, "ДивРА", "ДивРАВс", "", 'n', {"-", "if", "if"}},
    {T::Dividends, "ДивРА", "ДивРАНеНП", "", 'n', {"-", "if", "-"}},
    {T::Dividends, "ДивРА/ДивРАНП", "ДивРАНПВс ДивРО9 ДивРО0 ДивФЛРез", "", 'n', {"-", "if", "-"}},
    {T::Dividends, "ДивРА", "ДивРО9 ДивРО0 ДивФЛРез", "", 'n', {"-", "-", "if"}},
    {T::Dividends, "ДивРА", "ДивНеНП", "ДивРАНеНП", 'n', {"-", "-", "if"}},
    {T::Dividends, "ДивНА", "ДивНАПред ДивНАТекущ", "", 'n', {"-", "if", "-"}},
    {T::Dividends, "ДивНА", "ДивНАдоРас", "ДивНАПред", 'n', {"-", "-", "if"}},
    {T::Dividends, "ДивНА", "ДивНАдоРас0", "", 'n', {"-", "-", "if"}},
    {T::Dividends, "ДивНал", "ДивНалВс ДивНал9 ДивНал0", "", 'n', {"-", "if", "if"}},
    // ---- sheet 03: income on securities (5.01 tags carry the prefix "НалДохЦБ_") ----
    {T::Securities, "", "ВидДоход", "НалДохЦБ_ВидДоход||", 't', ALWAYS3},
    {T::Securities, "", "НалБаза СтавНал НалИсчисл", "НалДохЦБ_НалБаза НалДохЦБ_СтавНал НалДохЦБ_НалИсчисл||", 'n', {"if", "always", "always"}},
    {T::Securities, "", "НалНачислПред НалНачислПосл", "НалДохЦБ_НалНачислПред НалДохЦБ_НалНачислПосл||", 'n', IF3},
    // ---- sheet 03: the register of dividend payments ----
    {T::Register, "", "ДатаПерДив", "", 't', {"always", "always", "always"}},
    {T::Register, "", "СумДив", "", 'n', {"if", "always", "always"}},
    {T::Register, "", "СумНал", "", 'n', {"if", "always", "always"}},
    {T::Register, "СвПолуч", "НаимПолуч", "", 't', {"if", "always", "always"}},
    {T::Register, "СвПолуч", "ФИОРук", "", 't', {"if", "-", "-"}},
    {T::Register, "СвПолуч", "Тлф", "", 't', IF3},
    {T::Register, "СвПолуч/МНПолуч", "Индекс", "", 't', IF3},
    {T::Register, "СвПолуч/МНПолуч", "КодРегион", "", 't', {"if", "always", "always"}},
    {T::Register, "СвПолуч/МНПолуч", "Район Город НаселПункт Улица Дом Корпус Кварт", "", 't', IF3},
    {T::Register, "СвПолуч/ФИОРук", "Фамилия Имя", "", 't', {"-", "always", "always"}, "Фамилия"},
    {T::Register, "СвПолуч/ФИОРук", "Отчество", "", 't', {"-", "if", "if"}, "Фамилия"},
    // ---- sheet 06: non-state pension funds, a line "П06<line>03" per attribute ----
    {T::Sheet06, "", "СумПенсРез", "П0601203", 'n', {"if", "if", "if"}},
    {T::Sheet06, "", "ПроцДохРазмРез", "П0602303", 't', {"if", "if c1", "if c1"}},
    {T::Sheet06, "", "НалБаза", "П0605303", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ДоходНПФ", "ДоходНПФВс", "П0600103", 'n', {"if", "always", "always"}},
    {T::Sheet06, "ДоходНПФ", "РеалЦБРын", "П0600203", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ОтклВырЦБРын", "П0600303", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "РеалЦБНеРын", "П0600403", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ОтклВырЦБНеРын", "П0600503", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ПроцГосЦБ", "П0600603", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ПроцЦБЭм2007", "П0600703", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ДолУчДрОрг", "П0600803", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ПроцГосЦБУдНА", "П0600903", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ПроцМунЦБ2007НА", "П0601003", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФ", "ДрИнвВлож", "П0601103", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФСтРеф", "ДоходНПФСтРефВс", "П0601303", 'n', {"if", "always", "always"}},
    {T::Sheet06, "ДоходНПФСтРеф", "ЦБРын", "П0601403", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФСтРеф", "ЦБНеРын", "П0601503", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФСтРеф", "ПроцГосЦБ", "П0601603", 'n', {"if", "if", "if"}},
    {T::Sheet06, "ДоходНПФСтРеф", "ПроцЦБЭм2007", "П0601703", 'n', {"if", "if", "if c1"}},
    {T::Sheet06, "ДоходНПФСтРеф", "ДрИнвВлож", "П0601803", 'n', {"if", "if", "if c1"}},
    {T::Sheet06, "Расход", "РасходВс", "П0601903", 'n', {"if", "always c1", "always c1"}},
    {T::Sheet06, "Расход", "ВлЦБРын", "П0602003", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "Расход", "ВлЦБНеРын", "П0602103", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "Расход", "ДрИнвВлож", "П0602203", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ОтчРазмРезУставВс", "П0602403", 'n', {"if", "always c1", "always c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ЦБРын", "П0602503", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ЦБНеРын", "П0602603", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ПроцЦБ", "П0602703", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ПроцЦБЭм2007", "П0602803", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ДолУчДрОрг", "П0602903", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ПроцЦБУдНА", "П0603003", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ПроцЦБЭм2007УдНА", "П0603103", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ОтчРазмРезУстав", "ДрИнвВлож", "П0603203", 'n', {"if", "if c1", "if c1"}},
    {T::Sheet06, "ПрибУб", "ПрибЦБРын", "П0603303", 'n', {"if", "if c1", "if c2"}},
    {T::Sheet06, "ПрибУб", "СумИсклПрибЦБРын", "П0603403", 'n', {"if", "if c1", "if c2"}},
    {T::Sheet06, "ПрибУб", "ПрибЦБНеРын", "П0603503", 'n', {"if", "if c1", "if c2"}},
    {T::Sheet06, "ПрибУб", "СумИсклПрибЦБНеРын", "П0603603", 'n', {"if", "if c1", "if c2"}},
    {T::Sheet06, "ПрибУб", "ДохПроцЦБ", "П0603703", 'n', {"if", "if c1", "if c2"}},
    {T::Sheet06, "ПрибУб", "ДохПроцЭм2007", "П0603803", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ПрибУб", "ДрИнвВлож", "П0603903", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ПрибУб", "СумИсклДрИнвВлож", "П0604003", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргРын", "НалБаза", "П0604103", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргРын", "СумУбПред", "П0604203", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргРын", "СумУбПриз", "П0604303", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргРын", "СумНеучУбыт", "П0604403", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргНеРын", "НалБаза", "П0604503", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргНеРын", "СумУбПред", "П0604603", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргНеРын", "СумУбПриз", "П0604703", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ВлЦБОргНеРын", "СумНеучУбыт", "П0604803", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ДрИнвВлож", "НалБаза", "П0604903", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ДрИнвВлож", "СумУбПред", "П0605003", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ДрИнвВлож", "СумУбПриз", "П0605103", 'n', {"if", "if c2", "if c2"}},
    {T::Sheet06, "ДрИнвВлож", "СумНеучУбыт", "П0605203", 'n', {"if", "if c2", "if c2"}},
    // ---- sheet 07: use of targeted funds ----
    {T::Sheet07, "", "СтИмущСрдИт", "", 'n', {"if", "always", "always"}},
    {T::Sheet07, "", "СумСрокНеИстИт СумИспНазнИт СумНеИспИт", "", 'n', IF3},
    {T::Sheet07, "СвЦелСред", "КодВидПост ДатаПост СтИмущСрд СумИспНазн СрокИспол СумСрокНеИст СумНеИсп", "", 'r', {"scan insert", "-", "-"}},
    {T::Sheet07, "СвЦелСред", "КодВидПост ДатаПост СрокИспол СтИмущСрд СумСрокНеИст СумИспНазн СумНеИсп", "", 'r', {"-", "rows 9 key", "rows 9 key"}},
    // ---- the appendix to the return (5.03): income and expenses not counted in the tax base ----
    {T::Appendix, "СвЦелСред", "КодВидДоход СумДоход КодВидРасход СумРасход", "", 'r', {"-", "-", "rows 20 pairs"}},
};

#undef IF3
#undef ALWAYS3

// The keys of the sheet names, tried in this order: a continuation key before the main key of its
// section. Kind "" is a main sheet; nullptr: the edition has no such sheet.
struct TRoute
{
    TSection Section;
    // Compared with the sheet word of a rule: a field ruled "c1" is read where the route's kind is
    // "c1". A main sheet's empty kind matches rules that name no sheet.
    const char* Kind;
    // Searched as a part of the sheet's name, so a name may carry more text around the key.
    const char* Key[3];
};

// The first match wins, so a key contained in another must stand after it. "Лист02(прод)" also
// contains "Лист02", and in 5.01 "Лист03_В" also contains "Лист03", which is why Register precedes
// Dividends. MainSheetIndex relies on each section with a continuation row having a main row too.
// Securities has no 5.01 key because that edition keeps it on the dividends sheet, which Fill
// handles apart.
const TRoute kRoutes[] = {
    {T::Title, "", {"Лист01", "Лист01", "Лист01"}},
    {T::Advance, "", {"Разд1_1_1", "Разд_1_1_1", "Разд_1_1_1"}},
    {T::Monthly, "", {"Разд1_1_2", "Разд_1_1_2", "Разд_1_1_2"}},
    {T::Particular, "", {"Разд1_1_3", "Разд_1_1_3", "Разд_1_1_3"}},
    {T::Sheet02, "c", {nullptr, "Лист02(прод)", "Лист02_прод"}},
    {T::Sheet02, "", {"Лист02", "Лист02", "Лист02"}},
    {T::App1, "", {"Прил1_Л02", "Прил_1_Л02", "Прил_1_Л02"}},
    {T::App2, "c", {nullptr, "Прил_2_Л02(прод)", nullptr}},
    {T::App2, "c1", {nullptr, nullptr, "Прил_2_Л02_1прод"}},
    {T::App2, "c2", {nullptr, nullptr, "Прил_2_Л02_2прод"}},
    {T::App2, "", {"Прил2_Л02", "Прил_2_Л02", "Прил_2_Л02"}},
    {T::App3, "c", {nullptr, "Прил_3_Л02(прод)", "Прил_3_Л02_прод"}},
    {T::App3, "", {"Прил3_Л02", "Прил_3_Л02", "Прил_3_Л02"}},
    {T::App4, "", {"Прил4_Л02", "Прил_4_Л02", "Прил_4_Л02"}},
    {T::App5, "", {"Прил5_Л02", "Прил_5_Л02", "Прил_5_Л02"}},
    {T::Register, "", {"Лист03_В", "Лист03(РазделВ)", "Лист03_РазделВ"}},
    {T::Dividends, "", {"Лист03", "Лист03(РазделА)", "Лист03_РазделА"}},
    {T::Securities, "", {nullptr, "Лист03(РазделБ)", "Лист03_РазделБ"}},
    {T::Sheet04, "", {"Лист04", "Лист04", "Лист04"}},
    {T::Sheet05, "", {"Лист05", "Лист05", "Лист05"}},
    {T::Sheet06, "c1", {nullptr, "Лист06(прод1)", "Лист06_1прод"}},
    {T::Sheet06, "c2", {nullptr, "Лист06(прод2)", "Лист06_2прод"}},
    {T::Sheet06, "", {"Лист06", "Лист06", "Лист06"}},
    {T::Sheet07, "", {"Лист07", "Лист07", "Лист07"}},
    {T::Appendix, "", {nullptr, nullptr, "Приложение"}},
};

// The element that a sheet-02 appendix fills in its "РасчНал" item.
const char* AppendixElement(TSection s)
{
    // Block calls this for appendices 1 to 4 only. Appendix 5 adds to a list instead of filling
    // one element and returns before the call, so the null result is not dereferenced.
    switch (s) {
    case T::App1: return "ДохРеалВнеРеал";
    case T::App2: return "РасхРеалВнеРеал";
    case T::App3: return "РасчРасхОпер";
    case T::App4: return "УбытУменНБ";
    default: return nullptr;
    }
}

// The route of a sheet by its name in an edition, or nothing.
const TRoute* RouteOf(const QString& name, int edition)
{
    for (const TRoute& r : kRoutes) {
        const char* key = r.Key[edition];
        // A null key means that the edition has no such sheet; it must be tested before the key is
        // turned into a string.
        if (!key || !name.contains(ProfitName(key)))
            continue;
        // Keeps a continuation sheet that has no route of its own from being taken for a main
        // sheet and adding a second block. The first edition has no continuation keys, and the
        // sections before Sheet02 are not tested.
        if (*r.Kind == 0 && edition > 0 && r.Section >= T::Sheet02) {
            // A main key never takes a continuation sheet.
            const bool strict = edition == 1 || r.Section == T::Sheet02 || r.Section == T::App5;
            if (name.contains(strict ? QStringLiteral("(прод)") : QStringLiteral("прод")))
                continue;
        }
        return &r;
    }
    return nullptr;
}

// The rule by which a field is read on a sheet of a kind ("" main, "c", "c1", "c2"): "if",
// "always", "today", "diff", "signed", a rows or scan rule; empty when the field is not read there.
QString RuleOn(const TField& f, int edition, const QString& kind)
{
    // Write deals with "make" itself before it asks here, so for this function such a row, like
    // "-", reads nothing.
    QString rule = ProfitName(f.Rule[edition]);
    if (rule == u'-' || rule.startsWith(QLatin1String("make")))
        return QString();
    // The sheet the value is read on: "c", "c1", "c2" alone or after "if"/"always".
    QString where;
    // A bare "c", "c1" or "c2" is short for "if" on that sheet. Any new rule word starting with
    // "c" would be caught by this test.
    if (rule.startsWith(u'c')) {
        where = rule;
        rule = QStringLiteral("if");
    } else if (rule.startsWith(QLatin1String("if ")) || rule.startsWith(QLatin1String("always "))) {
        where = rule.section(u' ', 1);
        // Splits "always c1" into the sheet "c1" and the rule "always".
        rule = rule.section(u' ', 0, 0);
    }
    // For a rule without a sheet word the place stays empty and equals the kind of a main sheet.
    // So "always c1" gives "always" on kind "c1" and nothing on the main sheet, while "rows 9 key"
    // is passed on whole for the main sheet alone.
    return where == kind ? rule : QString();
}

QStringList TagsOf(const TField& f, int edition)
{
    const QStringList attributes = ProfitName(f.Attributes).split(u' ', Qt::SkipEmptyParts);
    const QString tags = ProfitName(f.Tags);
    // "НалДохЦБ_ВидДоход||" gives the prefixed tag for edition 0 and an empty part for 1 and 2,
    // which then read the attribute's own name.
    const QString mine = tags.contains(u'|') ? tags.section(u'|', edition, edition) : tags;
    return mine.isEmpty() ? attributes : mine.split(u' ', Qt::SkipEmptyParts);
}

// The suffix of numbered row n of a tag: "_01" …
QString RowSuffix(int n)
{
    // Padded to two digits: row 7 is "_07" and row 22 is "_22".
    return QStringLiteral("_%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Serves one sheet and is then thrown away. It keeps references to the writer and the root, so
// both must outlive it, and it reads the writer's current lines, which must be those of the sheet
// it was given. Kind is set by Fill and is read by Block and Write, so neither may run before the
// route is known.
class TProfitFiller
{
public:
    TProfitFiller(TTaxReturnWriter& writer, const QString& sheetName, TElement& root, int edition)
        : W(writer), Name(sheetName), Root(root), E(edition)
    {
    }

    void Fill()
    {
        const TRoute* route = Route();
        if (!route) {
            // An unknown sheet is noted and passed over; the export goes on with the next one.
            W.NoteSheet(QStringLiteral("в имени листа нет раздела декларации, лист не выгружен"));
            return;
        }
        Kind = QLatin1String(route->Kind);
        if (E == 0 && route->Section == T::Dividends) {
            // 5.01 keeps the dividends and the income on securities on one sheet, each with its guard.
            bool any = false;
            // Each part is written on its own when its guard tag is filled, so the sheet can add a
            // dividends item, a securities item or both. Write takes the section from this loop,
            // not from the route, which here is the dividends one.
            for (const TSection part : {T::Dividends, T::Securities})
                if (Filled(ProfitName(GuardOf(part)))) {
                    Write(part, Sheet03Item(part));
                    any = true;
                }
            if (!any)
                W.NoteSheet(QStringLiteral("не заполнены показатели «ВидДив» и «НалДохЦБ_ВидДоход», лист не выгружен"));
            return;
        }
        // A null block means that the sheet is skipped, and the reason has been noted on the way:
        // by Guard, by MainSheetIndex or by Block itself.
        TElement* block = Block(*route);
        if (block)
            Write(route->Section, *block);
    }

private:
    TTaxReturnWriter& W;
    QString Name;
    TElement& Root;
    int E;
    QString Kind;

    // Goes through GetSheetValue, so asking whether a tag is filled also checks its value and
    // throws if the file cannot carry it.
    bool Filled(const QString& tag) const { return !W.GetSheetValue(tag).isEmpty(); }

    const TRoute* Route() const { return RouteOf(Name, E); }

    TElement& Profit() { return Root.Child(ProfitName("Документ")).Child(ProfitName("Прибыль")); }

    // The guard tag of a block of sheet 03.
    const char* GuardOf(TSection part) const
    {
        // Whatever is neither dividends nor securities is treated as the register, so pass only
        // the three sections of sheet 03. The register hangs on the payment date in 5.01 and on
        // the sum in the later editions.
        if (part == T::Dividends)
            return "ВидДив";
        if (part == T::Securities)
            return E == 0 ? "НалДохЦБ_ВидДоход" : "ВидДоход";
        return E == 0 ? "ДатаПерДив" : "СумДив";
    }

    TElement& Sheet03Item(TSection part)
    {
        // Each call adds a new item to the list. Callers test the guard first, or an empty item
        // would stay in the return.
        const char* list = part == T::Dividends ? "НалДохДив" : part == T::Securities ? "НалДохЦБ" : "РеестрСумДив";
        return Profit().Child(ProfitName("НалУдНА")).List(ProfitName(list)).Add();
    }

    // What the main sheet of a continuation sheet registered under its name: the continuation
    // suffix removed from this sheet's name. Nothing, with a note, when it is not registered.
    std::optional<QString> MainSheetIndex(const TRoute& route)
    {
        const TRoute* main = nullptr;
        for (const TRoute& r : kRoutes)
            if (r.Section == route.Section && *r.Kind == 0)
                main = &r;
        // The suffix is what the continuation key has beyond the main key: "Прил_2_Л02_1прод"
        // without "Прил_2_Л02" leaves "_1прод". Taking it out of the sheet's name gives the main
        // sheet's name, so "Прил_2_Л02_1прод_A" looks for "Прил_2_Л02_A" and several sets of
        // sheets stay apart. A copy of Name is changed, as the note and later steps need the
        // original.
        const QString suffix = ProfitName(route.Key[E]).remove(ProfitName(main->Key[E]));
        // Finds a name only if the main sheet came earlier and passed its guard, because Block
        // registers it after that test.
        const std::optional<QString> index = W.ItemIndex(QString(Name).remove(suffix));
        if (!index)
            W.NoteSheet(QStringLiteral("лист продолжения стоит раньше своего основного листа или тот не заполнен, лист не выгружен"));
        return index;
    }

    // The "РасчНал" item of a continuation sheet.
    TElement* ContinuedItem(const TRoute& route)
    {
        // The stored text is the position of the calculation in "РасчНал", written by Block when
        // the main sheet was handled.
        const std::optional<QString> index = MainSheetIndex(route);
        return index ? &Profit().List(ProfitName("РасчНал")).Item(index->toInt()) : nullptr;
    }

    // The "РасчНал" item an appendix adds to: the first with its "ТипНП".
    TElement* ItemOfType(const QString& type)
    {
        TaxXml::TList calculations = Profit().List(ProfitName("РасчНал"));
        // 5.01 keeps no item index, so the tree itself is searched. The later editions use the
        // entry that sheet 02 made under its type; when two sheets 02 share a type, the index
        // gives the first.
        if (E == 0)
            return calculations.FindByText(ProfitName("ТипНП"), type);
        const std::optional<QString> index = W.ItemIndex(type);
        return index ? &calculations.Item(index->toInt()) : nullptr;
    }

    bool Guard(const char* tag)
    {
        if (Filled(ProfitName(tag)))
            return true;
        // A missing guard value costs the return this sheet but does not end the export. The note
        // is the sign of it that the caller gets.
        W.NoteSheet(QStringLiteral("не заполнен показатель «%1», лист не выгружен").arg(ProfitName(tag)));
        return false;
    }

    TElement* Block(const TRoute& route)
    {
        switch (route.Section) {
        case T::Title:
            return &Root.Child(ProfitName("Документ"));
        case T::Advance:
        case T::Monthly:
        case T::Particular: {
            // The guard runs before Add, so an unfilled sheet leaves no empty item. Each filled
            // one adds its own item, and repeated sheets of a section become repeated items.
            if (!Guard(route.Section == T::Particular ? "ВидПлат" : "ТипНП"))
                return nullptr;
            const char* list = route.Section == T::Advance ? "НалПУАв" : route.Section == T::Monthly ? "НалПУМес" : "НалПУПроц";
            return &Profit().Child(ProfitName("НалПУ")).List(ProfitName(list)).Add();
        }
        case T::Sheet04:
        case T::Sheet05: {
            const bool rates = route.Section == T::Sheet04;
            if (!Guard(rates ? "ВидДоход" : "ВидОпер"))
                return nullptr;
            return &Profit().List(ProfitName(rates ? "НалДохСтав" : "НалБазОпОсоб")).Add();
        }
        case T::Dividends:
        case T::Securities:
        case T::Register:
            if (!Guard(GuardOf(route.Section)))
                return nullptr;
            return &Sheet03Item(route.Section);
        case T::Sheet06:
            // One element for all sheets 06: a continuation sheet writes only after its main sheet
            // had line 012.
            if (E > 0 && Kind.isEmpty()) {
                if (!Guard("П0601203"))
                    return nullptr;
                // The "0" is a mere mark. Sheets 06 share one element, so the continuation sheets
                // ask only whether their main sheet's name is present and do not use the value.
                W.AddItemIndex(Name, QStringLiteral("0"));
            } else if (E > 0 && !MainSheetIndex(route)) {
                return nullptr;
            }
            return &Profit().Child(ProfitName("ДохРасНалБазаНПФ"));
        case T::Sheet07:
            // The later editions write this total in any case, so without the guard an empty sheet
            // would put a 0 into the return. In 5.01 it is written when filled, and the sheet is
            // taken without a guard.
            if (E > 0 && !Guard("СтИмущСрдИт"))
                return nullptr;
            return &Profit().Child(ProfitName("ЦелИспИмущ"));
        case T::Appendix:
            // No guard here: the sheet's element is asked for even when none of its rows turns out
            // to be filled.
            return &Profit().Child(ProfitName("ДохНеУчНБ_РасхУчОКН"));
        case T::Sheet02: {
            // A continuation sheet adds no calculation of its own; it writes further attributes
            // into the item of its main sheet.
            if (!Kind.isEmpty())
                return ContinuedItem(route);
            if (!Guard("ТипНП"))
                return nullptr;
            TaxXml::TList calculations = Profit().List(ProfitName("РасчНал"));
            TElement& item = calculations.Add();
            if (E > 0) {
                // The item has just been added at the end, so its position is the count minus one:
                // the second accepted sheet 02 gets "1".
                const QString index = QString::number(calculations.Count() - 1);
                // The position is stored under two keys. Continuation sheets find it by the main
                // sheet's name, and the appendices find it by the value of "ТипНП". Both kinds of
                // key share one list.
                W.AddItemIndex(Name, index);
                W.AddItemIndex(W.GetSheetValue(ProfitName("ТипНП")), index);
            }
            return &item;
        }
        default:
            break;
        }
        TElement* item = nullptr;
        // From here on come the appendices to sheet 02. A continuation sheet is tied to its main
        // sheet by name and so needs no "ТипНП"; a main sheet is tied to a calculation by that
        // tag.
        if (!Kind.isEmpty()) {
            item = ContinuedItem(route);
        } else {
            if (!Guard("ТипНП"))
                return nullptr;
            item = ItemOfType(W.GetSheetValue(ProfitName("ТипНП")));
            // Appendices add to a calculation that exists already, so a sheet 02 of the same type
            // must stand earlier in the workbook; otherwise the appendix is skipped with a note.
            if (!item) {
                W.NoteSheet(QStringLiteral("нет листа 02 с типом налогоплательщика «%1», лист не выгружен").arg(W.GetSheetValue(ProfitName("ТипНП"))));
                return nullptr;
            }
            // Appendices 2 and 3 are the ones with continuation sheets, so only they register
            // their names. The value is the position of the calculation, because ContinuedItem
            // looks for a "РасчНал" item and not for the appendix's element.
            if (E > 0 && (route.Section == T::App2 || route.Section == T::App3))
                W.AddItemIndex(Name, QString::number(IndexOf(*item)));
        }
        if (!item)
            return nullptr;
        // Has two guards: "ТипНП" has already chosen the calculation, and "ОбРасч" must be filled
        // before a region is added. Each sheet becomes one more item of the list.
        if (route.Section == T::App5) {
            if (!Guard("ОбРасч"))
                return nullptr;
            return &item->List(ProfitName("РаспрНалСубРФ")).Add();
        }
        // The element is asked for by name, so a continuation sheet ends in the same element as
        // its main sheet and adds attributes beside those already written.
        return &item->Child(ProfitName(AppendixElement(route.Section)));
    }

    int IndexOf(const TElement& item)
    {
        // Compares addresses, not contents, because two calculations may hold equal values. The
        // caller passes an element taken from this same list.
        TaxXml::TList calculations = Profit().List(ProfitName("РасчНал"));
        for (int i = 0; i < calculations.Count(); ++i)
            if (&calculations.Item(i) == &item)
                return i;
        return 0;
    }

    static TElement& Path(TElement& block, const char* path)
    {
        // An empty path gives the block itself. Elements on the way come into being as they are
        // asked for, so call this only once something is to be written; the "make" rules use it
        // for that effect alone.
        TElement* e = &block;
        for (const QString& step : ProfitName(path).split(u'/', Qt::SkipEmptyParts))
            e = &e->Child(step);
        return *e;
    }

    bool Applies(const QString& when) const
    {
        if (when.isEmpty())
            return true;
        // Has to be tested before "=", which "!=" also contains.
        if (when.contains(QStringLiteral("!="))) {
            const QString v = W.GetSheetValue(when.section(QStringLiteral("!="), 0, 0));
            // An empty value does not satisfy "!=": with "ФормРеорг!=0" a value of "1" passes,
            // while "0" and an empty tag do not.
            return !v.isEmpty() && v != when.section(QStringLiteral("!="), 1);
        }
        if (when.contains(u'='))
            return W.GetSheetValue(when.section(u'=', 0, 0)) == when.section(u'=', 1);
        // Without a sign the condition is a list of tags, and one filled tag is enough.
        for (const QString& tag : when.split(u' ', Qt::SkipEmptyParts))
            if (Filled(tag))
                return true;
        return false;
    }

    // The last argument makes a value that is no number count as 0 with a note, where
    // GetSheetInteger would end the export.
    qint64 Number(const QString& tag) { return W.IntegerOf(tag, W.GetSheetValue(tag), true); }

    void Put(TElement& e, const QString& attribute, const QString& tag, char type)
    {
        // Under an "always" rule the tag may be empty: a number is then written as 0 and a text as
        // an empty string.
        if (type == 'n')
            e.SetInt(attribute, Number(tag));
        else
            e.SetText(attribute, W.GetSheetValue(tag));
    }

    // A signed payment: the sum to pay and the sum to reduce.
    void Signed(TElement& block, const TField& f, const QString& attribute, const QStringList& tags, bool difference)
    {
        // Reads two tags by index, so a row with the rule "diff" or "signed" must name exactly a
        // pair: the sum to pay, then the sum to reduce. Returning before Path keeps an empty
        // payment element out of the return.
        const bool pay = Filled(tags[0]), reduce = Filled(tags[1]);
        if (!pay && !reduce)
            return;
        TElement& e = Path(block, f.Element);
        if (pay && reduce)
            W.NoteSheet(QStringLiteral("заполнены и сумма к уплате («%1»), и сумма к уменьшению («%2»)").arg(tags[0], tags[1]));
        if (difference) {
            // An empty tag counts as 0: 100 to pay and 30 to reduce give 70, and 30 to reduce
            // alone gives -30.
            e.SetInt(attribute, Number(tags[0]) - Number(tags[1]));
            return;
        }
        // Both sums go to the same attribute and the second write replaces the first: with 100 to
        // pay and 30 to reduce the result is -30, not 70. The note above tells the user that both
        // were filled.
        if (pay)
            e.SetInt(attribute, Number(tags[0]));
        if (reduce)
            e.SetInt(attribute, -Number(tags[1]));
    }

    // A value of a row by the kind the binding gives its attribute.
    void PutRowValue(TElement& row, const QString& attribute, const QString& tag, const QString& value)
    {
        // One row mixes texts and numbers, and the field's type 'r' does not tell them apart, so
        // the element's class is asked. An attribute that the class does not know is handed over
        // as text.
        const TaxXml::TMember* member = row.Class().Attribute(attribute);
        if (member && member->Kind == TaxXml::TMemberKind::Integer)
            row.SetInt(attribute, W.IntegerOf(tag, value, true));
        else
            row.SetText(attribute, value);
    }

    void Rows(TElement& block, const TField& f, const QStringList& attributes, const QString& rule)
    {
        // The special forms are tested before the general ones: "scan insert" also starts with
        // "scan", and "rows 20 pairs" and "rows 9 key" would otherwise fall through to the plain
        // numbered rows at the end, which handle two columns.
        if (rule == QLatin1String("scan insert")) {
            const auto& lines = W.SheetValues();
            // Starts at 0 for each sheet, so this sheet's rows keep their own order but stand
            // before those of earlier sheets: a1, a2 followed by a sheet with b1, b2 gives b1, b2,
            // a1, a2.
            int position = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].first != attributes[0])
                    continue;
                TElement& row = block.List(ProfitName(f.Element)).Insert(position++);
                row.SetText(attributes[0], lines[i].second);
                // Takes at most as many following lines as there are other attributes: with seven
                // attributes, six lines. A line with a foreign tag is not written but uses up one
                // of the six, and the next first tag ends the row early. The index test below
                // drops foreign names, for which indexOf gives -1.
                for (qsizetype j = i + 1; j < lines.size() && j <= i + attributes.size() - 1 && lines[j].first != attributes[0]; ++j)
                    if (attributes.indexOf(lines[j].first) > 0)
                        PutRowValue(row, lines[j].first, lines[j].first, lines[j].second);
            }
            return;
        }
        if (rule.endsWith(QLatin1String("pairs"))) {
            // The number of rows is the second word of the rule: "rows 20 pairs" tries "_01" to
            // "_20". Gaps are passed over, so the rows in the return follow each other without
            // empty ones.
            for (int n = 1; n <= rule.section(u' ', 1, 1).toInt(); ++n) {
                const QString suffix = RowSuffix(n);
                const bool income = Filled(attributes[0] + suffix), expense = Filled(attributes[2] + suffix);
                if (!income && !expense)
                    continue;
                TElement& row = block.List(ProfitName(f.Element)).Add();
                // 0 and 2 are the places of the codes in the attribute list, each followed by its
                // amount. Only a pair whose code is filled is written; its amount goes with it and
                // becomes 0 when empty. An amount without its code is left out.
                for (int pair : {0, 2})
                    if (pair == 0 ? income : expense) {
                        row.SetText(attributes[pair], W.GetSheetValue(attributes[pair] + suffix));
                        row.SetInt(attributes[pair + 1], Number(attributes[pair + 1] + suffix));
                    }
            }
            return;
        }
        if (rule.endsWith(QLatin1String("key"))) {
            for (int n = 1; n <= rule.section(u' ', 1, 1).toInt(); ++n) {
                const QString suffix = RowSuffix(n);
                // The first attribute decides on the whole row: without it the other columns of
                // that number are not read. When it is filled, the loop below writes it along with
                // the other filled columns.
                if (!Filled(attributes[0] + suffix))
                    continue;
                TElement& row = block.List(ProfitName(f.Element)).Add();
                for (const QString& attribute : attributes)
                    if (Filled(attribute + suffix))
                        PutRowValue(row, attribute, attribute + suffix, W.GetSheetValue(attribute + suffix));
            }
            return;
        }
        if (rule.startsWith(QLatin1String("scan"))) {
            // Several cells may carry the same tag: the sheet's lines are walked one by one.
            const bool both = rule.endsWith(QLatin1String("both"));
            // Reads the lines directly, because GetSheetValue returns the first line of a tag and
            // would hide the repeats.
            const auto& lines = W.SheetValues();
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].first != attributes[0])
                    continue;
                // The partner must be the very next line. The lines Срок, НалПУ, Срок, Срок, НалПУ
                // give three rows, the second without an amount; under "scan both" such a lone
                // first tag makes no row at all.
                const bool next = i + 1 < lines.size() && lines[i + 1].first == attributes[1];
                if (both && !next)
                    continue;
                TElement& row = block.List(ProfitName(f.Element)).Add();
                row.SetText(attributes[0], lines[i].second);
                if (next)
                    row.SetInt(attributes[1], W.IntegerOf(attributes[1], lines[i + 1].second, true));
            }
            return;
        }
        const int count = rule.section(u' ', 1, 1).toInt();
        for (int n = 1; n <= count; ++n) {
            const QString suffix = RowSuffix(n);
            // Plain rows need both columns; a row with one of them filled is passed over without a
            // note.
            if (!Filled(attributes[0] + suffix) || !Filled(attributes[1] + suffix))
                continue;
            TElement& row = block.List(ProfitName(f.Element)).Add();
            row.SetText(attributes[0], W.GetSheetValue(attributes[0] + suffix));
            row.SetInt(attributes[1], Number(attributes[1] + suffix));
        }
    }

    void Write(TSection section, TElement& block)
    {
        // The "make" rules spell the main sheet as "main", while its kind is the empty string.
        const QString sheet = Kind.isEmpty() ? QStringLiteral("main") : Kind;
        for (const TField& f : kFields) {
            if (f.Section != section)
                continue;
            // Tested before the rule is looked at, so a condition would hold back a "make" row as
            // well.
            if (!Applies(ProfitName(f.When)))
                continue;
            const QString declared = ProfitName(f.Rule[E]);
            if (declared.startsWith(QLatin1String("make"))) {
                // The first word is "make" and the rest are sheet kinds: "make main c1" creates
                // the element on the main sheet and on "c1". Continuing afterwards matters, since
                // such a row has no value to write.
                if (declared.split(u' ').mid(1).contains(sheet))
                    Path(block, f.Element);
                continue;
            }
            const QString rule = RuleOn(f, E, Kind);
            if (rule.isEmpty())
                continue;
            const QStringList attributes = ProfitName(f.Attributes).split(u' ', Qt::SkipEmptyParts);
            const QStringList tags = TagsOf(f, E);
            // Must come before the loop over attributes: these rules join two tags into one
            // attribute, whereas the loop pairs one tag with each.
            if (rule == QLatin1String("diff") || rule == QLatin1String("signed")) {
                Signed(block, f, attributes[0], tags, rule == QLatin1String("diff"));
                continue;
            }
            if (f.Type == 'r') {
                // Gets the attributes and not the tags, as row tags are formed from the attribute
                // names.
                Rows(block, f, attributes, rule);
                continue;
            }
            for (qsizetype i = 0; i < attributes.size(); ++i) {
                // Falls back to the attribute's name when the row lists fewer tags than
                // attributes.
                const QString tag = tags.value(i, attributes[i]);
                // Each branch calls Path only when it is about to write, so an element whose tags
                // are all empty is not created here; where it is wanted regardless, a "make" row
                // asks for it.
                if (rule == QLatin1String("today"))
                    Path(block, f.Element).SetText(attributes[i], W.Today.toString(QStringLiteral("dd.MM.yyyy")));
                else if (rule == QLatin1String("always") || Filled(tag))
                    Put(Path(block, f.Element), attributes[i], tag, f.Type);
            }
        }
    }
};

}  // namespace

// The last argument is the edition, which indexes Rule, Key and the "|" parts of the tags: 0 for
// 5.01, 1 for 5.02, 2 for 5.03.
void FillPRIB501(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    TProfitFiller(writer, sheetName, root, 0).Fill();
}

void FillPRIB502(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    TProfitFiller(writer, sheetName, root, 1).Fill();
}

void FillPRIB503(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    TProfitFiller(writer, sheetName, root, 2).Fill();
}

// Lists the tags that a sheet of this name is read for, in the order of the field table and
// without repeats. It uses RouteOf, RuleOn and TagsOf like the filler does, so a change in the
// tables reaches both. A name without a route gives an empty list. The edition must be 0, 1 or 2,
// as it indexes the tables unchecked.
QStringList ProfitSheetTags(int edition, const QString& sheetName)
{
    QStringList tags;
    const TRoute* route = RouteOf(sheetName, edition);
    if (!route)
        return tags;
    const QString kind = QLatin1String(route->Kind);
    auto add = [&tags](const QString& tag) {
        if (!tags.contains(tag))
            tags << tag;
    };
    for (const TField& f : kFields) {
        // The 5.01 dividends sheet is also read for the securities fields, as in Fill, though its
        // route names the dividends section alone.
        const bool securities = edition == 0 && route->Section == T::Dividends && f.Section == T::Securities;
        if (f.Section != route->Section && !securities)
            continue;
        const QString rule = RuleOn(f, edition, kind);
        // "today" writes the date without reading a tag; an empty rule means that the field is not
        // read on this kind of sheet.
        if (rule.isEmpty() || rule == QLatin1String("today"))
            continue;
        // The tags of a condition are read as well. Cutting at "!" and then at "=" turns
        // "ФормРеорг!=0" into "ФормРеорг" and "ПрПодп=2" into "ПрПодп"; a plain list gives each of
        // its tags.
        for (const QString& when : ProfitName(f.When).split(u' ', Qt::SkipEmptyParts))
            add(when.section(u'!', 0, 0).section(u'=', 0, 0));
        const QStringList names = TagsOf(f, edition);
        if (f.Type == 'r' && rule.startsWith(QLatin1String("rows"))) {
            const int count = rule.section(u' ', 1, 1).toInt();
            // A plain "rows 22" has no third word and reads two columns, which makes 44 tags. With
            // "key" or "pairs" all columns count: "rows 9 key" over seven names gives 63 and "rows
            // 20 pairs" over four gives 80.
            const qsizetype columns = rule.section(u' ', 2).isEmpty() ? 2 : names.size();
            for (int n = 1; n <= count; ++n)
                for (qsizetype i = 0; i < columns; ++i)
                    add(names[i] + RowSuffix(n));
            continue;
        }
        // The scan rules end here too: their tags repeat on the sheet without a number, so the
        // bare names are listed.
        for (const QString& name : names)
            add(name);
    }
    return tags;
}
