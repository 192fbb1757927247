/*
 * Builds the element windows of the reference books from tables. One table maps an element kind to
 * a form class, another lists the controls of that class; RegisterElementForms puts a maker for
 * each kind into the factory, and the maker goes through CreateElementForm, which picks a class
 * with its own rules or the plain TDataElementRefForm. The constructor of TDataElementRefForm
 * turns the list into pages, groups and controls over the current record of
 * FReference->MainDataSet, and its other methods serve the classes derived from it. Two pieces of
 * state are shared by the whole process: the field lists added at run time and the list of open
 * rows. Kinds have to be registered, and field lists added, before a form that needs them is
 * opened.
 */
#include "windows/elementforms/uElementForms.h"

#include "windows/elementforms/uAccountRuleRefForm.h"
#include "windows/elementforms/uNamedRowRefForm.h"
#include "windows/elementforms/uR0001RefForm.h"
#include "windows/elementforms/uR0002RefForm.h"
#include "windows/elementforms/uR0003RefForm.h"
#include "windows/elementforms/uR0006RefForm.h"
#include "windows/elementforms/uDocNumeratorForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "windows/elementforms/uR0009RefForm.h"
#include "windows/elementforms/uR0010RefForm.h"
#include "windows/elementforms/uR0013RefForm.h"
#include "windows/elementforms/uR0026RefForm.h"
#include "windows/elementforms/uR0027RefForm.h"
#include "windows/elementforms/uS0001RefForm.h"
#include "windows/elementforms/uS0002RefForm.h"
#include "windows/elementforms/uS0003RefForm.h"
#include "windows/elementforms/uR1001RefForm.h"
#include "windows/elementforms/uR1014RefForm.h"
#include "windows/elementforms/uR0320RefForm.h"
#include "windows/elementforms/uR0804RefForm.h"
#include "windows/elementforms/uTaxSettingRefForm.h"
#include "windows/elementforms/uR0501RefForm.h"
#include "windows/elementforms/uFormColumns.h"
#include "windows/elementforms/uR0502RefForm.h"
#include "windows/elementforms/uR0503RefForm.h"
#include "windows/elementforms/uPersonRefForm.h"
#include "windows/elementforms/uR0505RefForm.h"
#include "windows/elementforms/uR0202RefForm.h"
#include "windows/elementforms/uR0102RefForm.h"
#include "windows/elementforms/uR0602RefForm.h"
#include "windows/elementforms/uR0921RefForm.h"

#include "core/data/uDataContext.h"
#include "core/references/uAccount.h"
#include "core/references/uReferenceCustom.h"
#include "shell/console/uAppConsole.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uDnButton.h"
#include "windows/references/uRefElementFactory.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "core/util/uMessageBox.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uReference.h"
#include "core/util/uWindowNames.h"
#include "windows/references/uRefInformationFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QHash>
#include <QTabBar>
#include <QTabWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QFileInfo>
#include <QUrl>

namespace {

using K = TCustomElementRefForm::TBindKind;

// The left name is the kind the factory is asked for, the right one the form class that serves it,
// and several kinds may share a class: etR0301RefForm to etR0310RefForm all give TR0301RefForm.
// The digits of the two need not agree, so read the pair and do not derive one from the other:
// etR0104RefForm gives TR0204RefForm and etR0405RefForm gives TR0008RefForm. RegisterElementForms
// makes one factory entry per row, so a kind missing here gets no entry from it.
const QList<TElementFormKey> kKeys{
    {"etDirElement", "TDirRefForm"},
    {"etR0004RefForm", "TDirRefForm"},
    {"etR0025RefForm", "TDirRefForm"},
    {"etR0103RefForm", "TDirRefForm"},
    {"etR0403RefForm", "TDirRefForm"},
    {"etR0598RefForm", "TDirRefForm"},
    {"etR0603RefForm", "TDirRefForm"},
    {"etR0608RefForm", "TDirRefForm"},
    {"etR0609RefForm", "TDirRefForm"},
    {"etR0901RefForm", "TDirRefForm"},
    {"etR0902RefForm", "TDirRefForm"},
    {"etR0903RefForm", "TDirRefForm"},
    {"etR1009RefForm", "TDirRefForm"},
    {"etR1011RefForm", "TDirRefForm"},
    {"etR1016RefForm", "TDirRefForm"},
    {"etR1019RefForm", "TDirRefForm"},
    {"etR1101RefForm", "TDirRefForm"},
    {"etR1209RefForm", "TDirRefForm"},
    {"etDirNomElement", "TDirNomRefForm"},
    {"etS0001RefForm", "TS0001RefForm"},
    {"etS0002RefForm", "TS0002RefForm"},
    {"etS0003RefForm", "TS0003RefForm"},
    {"etR0001RefForm", "TR0001RefForm"},
    {"etR0002RefForm", "TR0002RefForm"},
    {"etR2002RefForm", "TR0002RefForm"},
    {"etR0003RefForm", "TR0003RefForm"},
    {"etR0005RefForm", "TR0005RefForm"},
    {"etR0006RefForm", "TR0006RefForm"},
    {"etR0007RefForm", "TR0007RefForm"},
    {"etR0009RefForm", "TR0009RefForm"},
    {"etR0010RefForm", "TR0010RefForm"},
    {"etR0012RefForm", "TR0012RefForm"},
    {"etR0013RefForm", "TR0013RefForm"},
    {"etR0014RefForm", "TR0014RefForm"},
    {"etR0015RefForm", "TR0015RefForm"},
    {"etR0016RefForm", "TR0016RefForm"},
    {"etR0017RefForm", "TR0017RefForm"},
    {"etR0018RefForm", "TR0018RefForm"},
    {"etR0019RefForm", "TR0019RefForm"},
    {"etR0020RefForm", "TR0020RefForm"},
    {"etR0021RefForm", "TR0021RefForm"},
    {"etR0022RefForm", "TR0022RefForm"},
    {"etR0023RefForm", "TR0023RefForm"},
    {"etR0024RefForm", "TR0024RefForm"},
    {"etR0026RefForm", "TR0026RefForm"},
    {"etR0027RefForm", "TR0027RefForm"},
    {"etR0028RefForm", "TR0028RefForm"},
    {"etR0029RefForm", "TR0029RefForm"},
    {"etR0030RefForm", "TR0030RefForm"},
    {"etR0031RefForm", "TR0031RefForm"},
    {"etR0101RefForm", "TR0101RefForm"},
    {"etR0102RefForm", "TR0102RefForm"},
    {"etR0104RefForm", "TR0204RefForm"},
    {"etR0204RefForm", "TR0204RefForm"},
    {"etR0105RefForm", "TR0105RefForm"},
    {"etR0106RefForm", "TR0106RefForm"},
    {"etR0107RefForm", "TR0107RefForm"},
    {"etR0108RefForm", "TR0205RefForm"},
    {"etR0205RefForm", "TR0205RefForm"},
    {"etR0206RefForm", "TR0205RefForm"},
    {"etR0109RefForm", "TR0109RefForm"},
    {"etR0201RefForm", "TR0202RefForm"},
    {"etR0202RefForm", "TR0202RefForm"},
    {"etR0203RefForm", "TR0203RefForm"},
    {"etR0301RefForm", "TR0301RefForm"},
    {"etR0302RefForm", "TR0301RefForm"},
    {"etR0303RefForm", "TR0301RefForm"},
    {"etR0304RefForm", "TR0301RefForm"},
    {"etR0305RefForm", "TR0301RefForm"},
    {"etR0306RefForm", "TR0301RefForm"},
    {"etR0307RefForm", "TR0301RefForm"},
    {"etR0308RefForm", "TR0301RefForm"},
    {"etR0309RefForm", "TR0301RefForm"},
    {"etR0310RefForm", "TR0301RefForm"},
    {"etR0320RefForm", "TR0320RefForm"},
    {"etR0321RefForm", "TR0321RefForm"},
    {"etR0401RefForm", "TR0401RefForm"},
    {"etR0402RefForm", "TR0402RefForm"},
    {"etR0405RefForm", "TR0008RefForm"},
    {"etR0501RefForm", "TR0501RefForm"},
    {"etR0502RefForm", "TR0502RefForm"},
    {"etR0503RefForm", "TR0503RefForm"},
    {"etR0611RefForm", "TR0503RefForm"},
    {"etR0505RefForm", "TR0505RefForm"},
    {"etR0506RefForm", "TR0505RefForm"},
    {"etR0599RefForm", "TR0599RefForm"},
    {"etR0602RefForm", "TR0602RefForm"},
    {"etR0604RefForm", "TR0604RefForm"},
    {"etR0605RefForm", "TR0605RefForm"},
    {"etR0606RefForm", "TR0606RefForm"},
    {"etR0607RefForm", "TR0607RefForm"},
    {"etR0610RefForm", "TR0610RefForm"},
    {"etR0612RefForm", "TR0612RefForm"},
    {"etR0613RefForm", "TR0613RefForm"},
    {"etR0701RefForm", "TR0701RefForm"},
    {"etR0702RefForm", "TR0702RefForm"},
    {"etR0801RefForm", "TR0801RefForm"},
    {"etR0802RefForm", "TR0801RefForm"},
    {"etR0803RefForm", "TR0803RefForm"},
    {"etR0804RefForm", "TR0804RefForm"},
    {"etR0805RefForm", "TR0805RefForm"},
    {"etR0910RefForm", "TR0910RefForm"},
    {"etR0920RefForm", "TR0920RefForm"},
    {"etR0921RefForm", "TR0921RefForm"},
    {"etR0922RefForm", "TR0922RefForm"},
    {"etR0924RefForm", "TR0924RefForm"},
    {"etR0925RefForm", "TR0925RefForm"},
    {"etR1001RefForm", "TR1001RefForm"},
    {"etR1020RefForm", "TR1001RefForm"},
    {"etR1002RefForm", "TR1002RefForm"},
    {"etR1003RefForm", "TR1002RefForm"},
    {"etR1004RefForm", "TR1002RefForm"},
    {"etR1005RefForm", "TR1002RefForm"},
    {"etR1013RefForm", "TR1002RefForm"},
    {"etR1006RefForm", "TR1006RefForm"},
    {"etR1007RefForm", "TR1006RefForm"},
    {"etR1008RefForm", "TR1006RefForm"},
    {"etR1010RefForm", "TR1010RefForm"},
    {"etR1012RefForm", "TR1012RefForm"},
    {"etR1014RefForm", "TR1014RefForm"},
    {"etR1015RefForm", "TR1015RefForm"},
    {"etR1017RefForm", "TR1017RefForm"},
    {"etR1018RefForm", "TR1018RefForm"},
    {"etR1102RefForm", "TR1102RefForm"},
    {"etR1103RefForm", "TR1103RefForm"},
    {"etR1201RefForm", "TR1201RefForm"},
    {"etR1202RefForm", "TR1201RefForm"},
    {"etR1203RefForm", "TR1201RefForm"},
    {"etR1204RefForm", "TR1201RefForm"},
    {"etR1205RefForm", "TR1201RefForm"},
    {"etR1208RefForm", "TR1201RefForm"},
    {"etR1206RefForm", "TR1206RefForm"},
    {"etR1207RefForm", "TR1207RefForm"},
    {"etR2001RefForm", "TR2001RefForm"},
    {"etR2003RefForm", "TR2003RefForm"},
    {"etR2004RefForm", "TR2004RefForm"},
};

// Joins a form class to the rows of its window. The link to kKeys is by text alone: nothing at
// compile time checks that a class named there has an entry here or the other way round, so a
// renamed class has to be renamed in both lists.
struct TClassFields
{
    // Compared as Latin-1 text with the requested class, so it has to be plain ASCII and match
    // letter for letter. A misspelt name is not reported: ElementFormFields finds nothing and the
    // window opens with the base's own controls alone.
    const char* FormClass;
    QList<TElementFieldDescr> Fields;
};

// The order of rows is the order on screen, and it matters in two more ways. Rows of one group
// have to stand together, because a row of another group or of none closes the frame and the next
// row of the first group would open a second one. A check box that shows or hides another control
// has to come before it, as ISASKAG_ does before IDKAG_ in TR0203RefForm. A row with an empty
// column makes or captions a page. Classes without an entry, such as TR0005RefForm, get no
// controls from this table.
const QList<TClassFields> kFields{
    // The business operation (its rules: TR0009RefForm).
    {"TR0009RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общее"},
      {"ISBUDJET_", K::Check, "ctDBCheckBoxIsBudjet", "Бюджетная операция", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISCNTNDS_", K::Check, "ctDBCheckBoxIsCntNDS", "Рассчитывать НДС", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISUSLUGA_", K::Check, "ctDBCheckBoxIsUsluga", "Работа, услуга", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISVNPER_", K::Check, "ctDBCheckBoxIsVnPer", "Внутр.перемещение", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISZAVANS_", K::Check, "ctDBCheckBoxIsZAvans", "Контроль расчетов", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISSPISAN_", K::Check, "ctDBCheckBoxIsSpisan", "Списание", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISINEXP_", K::Check, "ctDBCheckBoxIsInExp", "Ввод в эксплуатацию", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISOUTEXP_", K::Check, "ctDBCheckBoxIsOutExp", "Списание из эксплуатации", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISCORUA_", K::Check, "ctDBCheckBoxIsCorUA", "Использовать корр.сектор", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISSTORNO_", K::Check, "ctDBCheckBoxIsStorno", "Сторнировка", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISRTNEXP_", K::Check, "ctDBCheckBoxIsRtnExp", "Возврат из эксплуатации", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISVIDANO_", K::Check, "ctDBCheckBoxIsVidano", "Выдано на нужды", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISTN_", K::Check, "ctDBCheckBoxIsTN", "Торговая наценка", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"ISNOMFP_", K::Check, "ctDBCheckBoxIsNomFP", "Выбор ном. для печати", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelDop="},
      {"REGSCLAD_", K::Combo, "ctDBComboBoxRegSclad", "Склад:", ";Материалы;Товары;ОС", "", "", "", "ctTabSheetCommonInfo=Общее", "ctGroupBoxReg= Регистры "},
      {"REGSCCT_", K::Check, "ctDBCheckBoxRegScCt", "Расход", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctGroupBoxReg= Регистры "},
      {"ISKAGOUT_", K::Check, "ctDBCheckBoxIsKagOut", "Вн.перемещение на КАГ и договор:", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctGroupBoxReg= Регистры "},
      {"ISDOPVIS_", K::Check, "ctDBCheckBoxIsDopVis", "Видимость доп.счета", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelVis="},
      {"ISBALGVIS_", K::Check, "ctDBCheckBoxIsBalGVis", "Видимость счета в таблице", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelVis="},
      {"ISCORGVIS_", K::Check, "ctDBCheckBoxIsCorGVis", "Видимость к/с в таблице", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelVis="},
      {"ISDOPGVIS_", K::Check, "ctDBCheckBoxIsDopGVis", "Видимость д/с в таблице", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelVis="},
      {"ISNUVIS_", K::Check, "ctDBCheckBoxIsNUVis", "Видимость НУ счета", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelVis="},
      {"ISNUGVIS_", K::Check, "ctDBCheckBoxIsNUGVis", "Видимость НУ счета в табл.", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelVis="},
      {"NOIFINBS_", K::Check, "ctDBCheckBoxNoIFinBS", "Не учитывать ИФ в счете", "", "", "", "", "ctTabSheetCommonInfo=Общее", "ctPanelVis="},
      {"TYPEOPER_", K::Text, "ctDBEditTypeOper", "Тип операции:", "", "", "", "", "ctTabSheetCommonInfo=Общее"},
      {"IDACCBS_", K::Analit, "ctAnalitFrameBS", "Сч.", "IDANL1BS_;IDANL2BS_;IDANL3BS_;IDANL4BS_;IDANL5BS_", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCKS_", K::Analit, "ctAnalitFrameKS", "К.Сч.", "IDANL1KS_;IDANL2KS_;IDANL3KS_;IDANL4KS_;IDANL5KS_", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCDS_", K::Analit, "ctAnalitFrameDS", "Дп.Сч.", "IDANL1DS_;IDANL2DS_;IDANL3DS_;IDANL4DS_;IDANL5DS_", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCXS_", K::Analit, "ctAnalitFrameXS", "Ндс.Сч.", "IDANL1XS_;IDANL2XS_;IDANL3XS_;IDANL4XS_;IDANL5XS_", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCNS_", K::Analit, "ctAnalitFrameNS", "НУ.Сч.", "IDANL1NS_;IDANL2NS_;IDANL3NS_;IDANL4NS_;IDANL5NS_", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCFBS_", K::Ref, "ctRefChoiceFrameFltrAccount", "Счет:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " Ограничения "},
      {"IDACCFKS_", K::Ref, "ctRefChoiceFrameCorFltrAccount", "Корр.счет:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " Ограничения "},
      {"IDACCFDS_", K::Ref, "ctRefChoiceFrameDopFltrAccount", "Доп.счет:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " Ограничения "},
      {"IDACCFXS_", K::Ref, "ctRefChoiceFrameXFltrAccount", "Счет НДС:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " Ограничения "},
      {"IDACCFNS_", K::Ref, "ctRefChoiceFrameNUFltrAccount", "Счет НУ:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " Ограничения "},
      {"IDFROMOP_", K::Ref, "ctRefChoiceFrameFromOp", "Скопировать проводки из операции:", "СПРАВОЧНИК.ОПЕРАЦИИ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов"},
      {"IDENTOP_", K::Ref, "ctRefChoiceFrameEntOp", "Использовать проводки из операции:", "СПРАВОЧНИК.ОПЕРАЦИИ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов"},
      {"IDCONOP_", K::Ref, "ctRefChoiceFrameConOp", "Заменить на операцию:", "СПРАВОЧНИК.ОПЕРАЦИИ", "", "", "", "ctTabSheetTurnAccount=Настройка счетов"},
      {"ACCDOBS_", K::Text, "ctDBEditDOAccount", "Счет: ", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Дополнительные ограничения "},
      {"ACCDOKS_", K::Text, "ctDBEditDOCorAccount", "Корр.счет:", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Дополнительные ограничения "},
      {"ACCDODS_", K::Text, "ctDBEditDODopAccount", "Доп.счет:", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Дополнительные ограничения "},
      {"ACCDONS_", K::Text, "ctDBEditDONUAccount", "Счет НУ: ", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Дополнительные ограничения "},
      {"ACCDOXS_", K::Text, "ctDBEditDOXAccount", "Счет НДС: ", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Дополнительные ограничения "},
      {"NU01_", K::Combo, "ctDBComboBoxNU01", "Счет для определения:", ";BS;KS;DS", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Параметры для определения счета НУ "},
      {"NU02_", K::Combo, "ctDBComboBoxNU02", "Доп.счет (Кт.):", ";BS;KS;DS", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Параметры для определения счета НУ "},
      {"IDUPIV_", K::Ref, "ctRefChoiceFrameUPIV", "Усл.поступл.:", "СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Параметры для определения счета НУ "},
      {"NUKFSEB_", K::Number, "ctDBEditNUKfSeb", "Коэфф-т себестоимости НУ:", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения", " Дополнительно "}}},
    // The entry template (its rules: TR0010RefForm).
    {"TR0010RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ISLOCAL_", K::Radio, "ctDBRadioGroupIsLocal", " Сумма из ", "Заголовка документа=0;Табличной части=1;Дополнительной части=2", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ISAFTER_", K::Radio, "ctDBRadioGroupIsAfter", " Формировать ", "При проведении=0;В спец.режиме=1", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ISNOTGRID_", K::Check, "ctDBCheckBoxIsNotGrid", "Формировать при отсутствии таблицы", "", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ISNU_", K::Check, "ctDBCheckBoxIsNU", "Проводка нал.учета", "", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ISCORUA_", K::Check, "ctDBCheckBoxIsCorUA", "Использовать корр.сектор", "", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"SNO_", K::Radio, "ctDBRadioGroupSNO", "Проводка относится к системе налогообложения", "Любой=0;Общей=1;Упрощенной=2", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ISPBU18_", K::Check, "ctDBCheckBoxPBU18", "Проводка ПБУ18", "", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ISGRID_", K::Check, "ctDBCheckBoxIsGrid", "Не сворачивать", "", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"ALGORITM_", K::Text, "ctDBEditAlgoritm", "Алгоритм:", "", "", "", "", "ctTabSheetCommonInfo=Настройка"},
      {"SHACCDT_", K::Combo, "ctDBComboBoxDebetShablon", "Шаблон:", ";СчЗЧ;КСчЗЧ;ДСчЗЧ;НСчЗЧ;НуСчЗЧ;СчТЧ;КСчТЧ;ДСчТЧ;НСчТЧ;НуСчТЧ;ЗСчТЧ;ЗНуСчТЧ;СчДЧ;КСчДЧ;ДСчДЧ", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"IDACCDT_", K::Analit, "ctAnalitFrameDebet", "", "IDANL1DT_;IDANL2DT_;IDANL3DT_;IDANL4DT_;IDANL5DT_", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"ISFRAMEDT_", K::Check, "ctDBCheckBoxIsFrameDt", "Счет из документа", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"VIDUCHDT_", K::Combo, "ctDBComboBoxVidUchDT", "Вид Учета:", ";НУ;ВР;ПР;--;ПН;НП;РП;ЕН", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"ISTONPRDT_", K::Check, "ctDBCheckBoxIsToNPRDt", "Преобразовать в НПР.хх", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"ISGETNUDT_", K::Check, "ctDBCheckBoxIsGetNUDt", "Преобраховать в Н.хх", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"ISGETVUDT_", K::Check, "ctDBCheckBoxIsGetVUDt", "Определить вид учета", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"ISKDPDT_", K::Check, "ctDBCheckBoxIsKDPDt", "КАГ и Договор прихода", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"ISGETIFDT_", K::Check, "ctDBCheckBoxIsGetIFDt", "Проверять ИФ", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxDebet=Дебет"},
      {"SHACCCT_", K::Combo, "ctDBComboBoxCreditShablon", "Шаблон:", ";СчЗЧ;КСчЗЧ;ДСчЗЧ;НСчЗЧ;НуСчЗЧ;СчТЧ;КСчТЧ;ДСчТЧ;НСчТЧ;НуСчТЧ;ЗСчТЧ;ЗНуСчТЧ;СчДЧ;КСчДЧ;ДСчДЧ", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"IDACCCT_", K::Analit, "ctAnalitFrameCredit", "", "IDANL1CT_;IDANL2CT_;IDANL3CT_;IDANL4CT_;IDANL5CT_", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"ISFRAMECT_", K::Check, "ctDBCheckBoxIsFrameCt", "Счет из документа", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"VIDUCHCT_", K::Combo, "ctDBComboBoxVidUchCT", "Вид Учета:", ";НУ;ВР;ПР;--;ПН;НП;РП;ЕН", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"ISTONPRCT_", K::Check, "ctDBCheckBoxIsToNPRCt", "Преобразовать в НПР.хх", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"ISGETNUCT_", K::Check, "ctDBCheckBoxIsGetNUCt", "Преобразовать в Н.хх", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"ISGETVUCT_", K::Check, "ctDBCheckBoxIsGetVUCt", "Определить вид учета", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"ISKDPCT_", K::Check, "ctDBCheckBoxIsKDPCt", "КАГ и Договор прихода", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"},
      {"ISGETIFCT_", K::Check, "ctDBCheckBoxIsGetIFCt", "Проверять ИФ", "", "", "", "", "ctTabSheetAccountInfo=Шаблоны", "ctGroupBoxCredit=Кредит"}}},
    // The document kind (its rules: TR0006RefForm); the three switches of the payroll edition.
    {"TR0006RefForm",
     {{"IDJURDOC_", K::Enum, "ctEnumChoiceFrameJournal", "Журнал:", "СПРАВОЧНИК.ЖУРНАЛЫ"},
      {"TYPEEDIT_", K::Check, "ctDBCheckBoxTypeEdit", "Редактировать в сетке"},
      {"KIND_", K::Text, "ctDBEditKind", "Описатель"},
      {"CHECKNUM_", K::Check, "ctDBCheckBoxCheckNum", "Проверять уникальность номера"},
      {"ISTURNOFF_", K::Check, "ctDBCheckBoxIsTurnOff", "Отключено", "", "", "", "", "", "", "lort"},
      {"ISRNDSUM_", K::Check, "ctDBCheckBoxIsRndSum", "Округлять суммы до целых рублей", "", "", "", "", "", "ctPanelZDn=", "lort"},
      {"ISCOPYGRD_", K::Check, "ctDBCheckBoxIsCopyGrid", "Копировать табличную часть", "", "", "", "", "", "ctPanelZDn=", "lort"}}},
    // The currency (its rates window: TR0006RefForm's "Курсы").
    {"TR0008RefForm",
     {{"CURS_", K::Number, "ctDBEditCurs", "Курс:"},
      {"DATECURS_", K::Date, "ctDBEditDateCurs", "на дату "},
      {"ROD_", K::Radio, "ctDBRadioGroupRod", " Род ", "Женский=0;Мужской=1"},
      {"KRATN_", K::Number, "ctDBEditKratn", "Кратность:"},
      {"OE1_", K::Text, "ctDBEditOE1", "Один:", "", "", "", "", "", " Основные единицы "},
      {"OE2_", K::Text, "ctDBEditOE2", "Два:", "", "", "", "", "", " Основные единицы "},
      {"OE5_", K::Text, "ctDBEditOE5", "Пять:", "", "", "", "", "", " Основные единицы "},
      {"RE1_", K::Text, "ctDBEditRE1", "Один:", "", "", "", "", "", " Разменные единицы "},
      {"RE2_", K::Text, "ctDBEditRE2", "Два:", "", "", "", "", "", " Разменные единицы "},
      {"RE5_", K::Text, "ctDBEditRE5", "Пять:", "", "", "", "", "", " Разменные единицы "},
      {"CODEOKEI_", K::Text, "ctDBEditOKEI", "Код ОКЕИ:"}}},
    // The КОСГУ setting of an account (its rules: TR1014RefForm).
    {"TR1014RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Настройка КОСГУ"},
      {"IDACC_", K::Ref, "ctRefChoiceFrameAccount", "Счет:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ"},
      {"IDDTKOSGU_", K::Ref, "ctRefChoiceFrameDtKosgu", "КОСГУ Дт.:", "СПРАВОЧНИК.КОСГУ"},
      {"IDCTKOSGU_", K::Ref, "ctRefChoiceFrameCtKosgu", "КОСГУ Кт.:", "СПРАВОЧНИК.КОСГУ"},
      {"KOSGULIST_", K::Text, "ctDBEditKOSGUList", "Список КОСГУ:"},
      {"IDRKOSGU_", K::Ref, "ctRefChoiceFrameRepKOSGU", "КОСГУ для отчетов.:", "СПРАВОЧНИК.КОСГУ", "", "", "", "", "ctPanelRepKOSGU=", "notlort"},
      {"ISBTFKR_", K::Check, "ctDBCheckBoxBTFKR", "ФКР,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKBT= БТ "},
      {"ISBTKD_", K::Check, "ctDBCheckBoxBTKD", "КД,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKBT= БТ "},
      {"ISBTKIVF_", K::Check, "ctDBCheckBoxBTKIVF", "КИВФ,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKBT= БТ "},
      {"ISBTKIVNF_", K::Check, "ctDBCheckBoxBTKIVNF", "КИВнешФ.", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKBT= БТ "},
      {"ISPDFKR_", K::Check, "ctDBCheckBoxPDFKR", "ФКР,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKPD= ВБ "},
      {"ISPDKD_", K::Check, "ctDBCheckBoxPDKD", "КД,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKPD= ВБ "},
      {"ISPDKIVF_", K::Check, "ctDBCheckBoxPDKIVF", "КИВФ,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKPD= ВБ "},
      {"ISPDKIVNF_", K::Check, "ctDBCheckBoxPDKIVNF", "КИВнешФ.", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKPD= ВБ "},
      {"ISCSFKR_", K::Check, "ctDBCheckBoxCSFKR", "ФКР,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKCS= ВР "},
      {"ISCSKD_", K::Check, "ctDBCheckBoxCSKD", "КД,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKCS= ВР "},
      {"ISCSKIVF_", K::Check, "ctDBCheckBoxCSKIVF", "КИВФ,", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKCS= ВР "},
      {"ISCSKIVNF_", K::Check, "ctDBCheckBoxCSKIVNF", "КИВнешФ.", "", "", "", "", "ctTabSheetKBK=Настройка КБК", "ctGroupBoxKBKCS= ВР "}}},
    // The budget classification code (its rules: TR1001RefForm).
    {"TR1001RefForm",
     {{"DOPCODE_", K::Text, "ctDBEditDopCode", "Детализация:"},
      {"VIDKLASS_", K::Radio, "ctDBRadioGroupVidKlass", " Классификатор ",
       "Классификация расходов=0;Классификация доходов=1;Ист.внутреннего финанс.дефицитов бюджетов=2;"
       "Ист.внешнего финанс.дефицитов бюджетов=3"},
      {"IDPPP_", K::Ref, "ctRefChoiceFramePPP", "Администратор:", "СПРАВОЧНИК.ППП", "", "", "", "", "ctPanelKBK="},
      {"IDRAZDEL_", K::Ref, "ctRefChoiceFrameRazdel", "Раздел:", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "", "", "", "", "ctPanelKBK="},
      {"IDCELST_", K::Ref, "ctRefChoiceFrameCelst", "Целевая статья:", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "", "", "", "", "ctPanelKBK="},
      {"IDVIDR_", K::Ref, "ctRefChoiceFrameVidr", "Вид расходов:", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "", "", "", "", "ctPanelKBK="},
      {"IDVIDDOH_", K::Ref, "ctRefChoiceFrameVidDoh", "Вид доходов:", "СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ", "", "", "", "", "ctPanelKBK="},
      {"IDINFIN_", K::Ref, "ctRefChoiceFrameInFin", "Источник фин.:", "СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ", "", "", "", "", "ctPanelKBK="},
      {"IDOUTFIN_", K::Ref, "ctRefChoiceFrameOutFin", "Источник фин.:", "СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ", "", "", "", "", "ctPanelKBK="},
      {"IDSMETA_", K::Ref, "ctRefChoiceFrameSmeta", "Смета:", "", "", "", "", "", "ctPanelSmeta=", "notlort"},
      {"OLDCODE_", K::Text, "ctDBEditOldCode", "Старый код КБК:", "", "СПРАВОЧНИК.КБК", "", "", "", "ctPanelOldCode=", "notlort"},
      {"IFIN_", K::Combo, "ctDBComboBoxIFin", "При переходе на план счетов 2011 года заменять источник финансирования БТ на:",
       ";ВБ;СГ;СИ;БИ;МС", "СПРАВОЧНИК.КБК", "", "", "", "ctPanelFfin=", "notlort"}}},
    // The user (its rules and the password: TR0003RefForm).
    {"TR0003RefForm",
     {{"IDGROUP_", K::Ref, "ctRefChoiceFrameGroupUsers", "Группа доступа:", "СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ", "", "", "", "", "ctPanelGroupUsers="},
      {"DLJ_", K::Text, "ctDBEditDlj", "Должность:", "", "", "", "", "", "ctPanelDLJ="},
      {"ISADMIN_", K::Check, "ctDBCheckBoxIsAdmin", "Администратор"}}},
    // The catalogue entry (its rules: TR0001RefForm).
    {"TR0001RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения"},
      {"KIND_", K::Text, "ctDBEditKind", "Описатель"},
      {"SKIND_", K::Combo, "ctDBComboBoxSkind", "Шаблон описателя"},
      {"LENCODE_", K::Number, "ctDBEditLenCode", "Длина кода"},
      {"AUTONUM_", K::Radio, "DBRadioGroup1", " Автонумерация ", "Нет=0;По группе=1;По справочнику=2"},
      {"UNICODE_", K::Radio, "DBRadioGroup2", "Уникальность", "Нет=0;По группе=1;По справочнику=2"},
      {"TYPECODE_", K::Radio, "DBRadioGroup3", "Тип кода", "Числовой=0;Символьный=1"},
      {"PRESENT_", K::Radio, "DBRadioGroup4", "Представление", "В виде кода=0;В виде наименования=1;Код + наименование=2"},
      {"ACCTMASK_", K::Text, "ctDBEditMask", "Маска счета", "", "", "", "", "", "ctPanel4="},
      {"OWNER_", K::Ref, "ctRefChoiceFrameOwner", "Справочник-владелец", "СПРАВОЧНИК.СПРАВОЧНИКИ"},
      {"LEVEL_", K::Number, "ctDBEditLevel", "Вложенность"},
      {"LISTMODE_", K::Check, "ctDBCheckBoxListMode", "Режим вывода списка при выборе"},
      {"ROCHOOSE_", K::Check, "ctDBCheckBoxReadOnly", "Не корректировать при выборе "},
      {"ISSHABLON_", K::Check, "ctDBCheckBoxIsShablon", "Является шаблоном"}}},
    // The account form (its rules: TR0002RefForm): the analytics rows are laid out as a table.
    {"TR0002RefForm",
     {{"IDSC1_", K::Ref, "RefChoiceFrame1", "1-я", "СПРАВОЧНИК.СПРАВОЧНИКИ", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC1S_", K::Check, "DBCheckBoxS1", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC1O_", K::Check, "DBCheckBoxO1", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"IDSC2_", K::Ref, "RefChoiceFrame2", "2-я", "СПРАВОЧНИК.СПРАВОЧНИКИ", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC2S_", K::Check, "DBCheckBoxS2", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC2O_", K::Check, "DBCheckBoxO2", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"IDSC3_", K::Ref, "RefChoiceFrame3", "3-я", "СПРАВОЧНИК.СПРАВОЧНИКИ", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC3S_", K::Check, "DBCheckBoxS3", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC3O_", K::Check, "DBCheckBoxO3", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"IDSC4_", K::Ref, "RefChoiceFrame4", "4-я", "СПРАВОЧНИК.СПРАВОЧНИКИ", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC4S_", K::Check, "DBCheckBoxS4", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC4O_", K::Check, "DBCheckBoxO4", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"IDSC5_", K::Ref, "RefChoiceFrame5", "5-я", "СПРАВОЧНИК.СПРАВОЧНИКИ", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC5S_", K::Check, "DBCheckBoxS5", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"SC5O_", K::Check, "DBCheckBoxO5", "", "", "", "", "", "", "ctPanelHeader=Аналитика счета"},
      {"VALUTA_", K::Check, "DBCheckBoxValuta", "Валютный учет"},
      {"QUANTITY_", K::Check, "DBCheckBoxQuantity", "Количественный учет"},
      {"NOBALANCE_", K::Check, "DBCheckBoxNoBalance", "Забалансовый"},
      {"IFIN_", K::Combo, "ctDBComboBoxIFin", "Ист.финансирования:", "", "", "", "", "", "", "budget"},
      {"RAZVSALDO_", K::Check, "ctDBCheckBoxRazvSaldo", "Разв.сальдо по субсч."},
      {"IDJE_", K::Enum, "ctEnumChoiceFrameJE", "Журнал:", "СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"},
      {"NOUSE_", K::Check, "ctDBCheckBoxNoUse", "Не используется"},
      {"NBTECH_", K::Check, "ctDBCheckBoxTech", "Технический"},
      {"NBNU_", K::Check, "ctDBCheckBoxNU", "Налоговый"},
      {"ACCINKPZ_", K::Text, "ctDBEditAccInKpz", "Счет в ШПЗ:", "", "", "", "", "", "ctGroupBoxZDn= Коды ", "lort"},
      {"ACCFOROUT_", K::Text, "ctDBEditAccForOut", "Счет и с/с для выгрузки:", "", "", "", "", "", "ctGroupBoxZDn= Коды ", "lort"},
      {"ASSFOROUT_", K::Text, "ctDBEditAssForOut", "/", "", "", "", "", "", "ctGroupBoxZDn= Коды ", "lort"},
      {"ISNOAVT_", K::Check, "ctDBCheckBoxIsNoAVT", "из конфигурации для автономного учреждения", "", "", "", "", "", "ctGroupBoxBTOption= Исключить счет ", "budget"},
      {"ISNOBT_", K::Check, "ctDBCheckBoxIsNoBT", "из конфигурации для казенного учреждения", "", "", "", "", "", "ctGroupBoxBTOption= Исключить счет ", "budget"},
      {"ISNOBU_", K::Check, "ctDBCheckBoxIsNoBU", "из конфигурации для бюджетного учреждения", "", "", "", "", "", "ctGroupBoxBTOption= Исключить счет ", "budget"}}},
    {"TR0402RefForm",
     {{"TOWN_", K::Text, "ctDBEditTown", "Местонахожд.:"},
      {"ADRES_", K::Text, "ctDBEditAdres", "Адрес:"},
      {"PHONE_", K::Text, "ctDBEditPhone", "Телефоны:"},
      {"BIK_", K::Text, "ctDBEditBIK", "БИК:"},
      {"CORRST_", K::Text, "ctDBEditCorrSt", "Корр.счет:"}}},
    {"TR0107RefForm",
     {{"BDATE_", K::Date, "ctDBDateEditBDate", "Дата:"},
      {"SUM_", K::Number, "ctDBEditSum", "Сумма:"},
      {"COL_", K::Number, "ctDBEditCol", "Количество:"}}},
    {"TR0106RefForm",
     {{"BYEAR_", K::Number, "ctDBEditBYear", "Срок использования от (лет):"},
      {"EYEAR_", K::Number, "ctDBEditEYear", "до (лет включительно):"}}},
    {"TR0203RefForm",
     {{"ISASKAG_", K::Check, "ctDBCheckBoxIsAsKAG", "Использовать склад для учета МПЗ, переданных контрагентам"},
      {"ISVNUSRED_", K::Check, "ctDBCheckBoxIsVnuSred", "Средняя цена с учетом склада и МОЛ"},
      {"IDKAG_", K::Ref, "ctPanelKAG", "Контрагент:", "", "", "", "ctDBCheckBoxIsAsKAG"}}},
    {"TR0205RefForm",
     {{"KIND_", K::Radio, "ctDBRadioGroupKind", " Тип ",
       "Товар=0;Продукция=1;Полуфабрикат=2;Работа=3;Услуга=4;Услуга ЕНВД=5;Поср.услуга в торговле=6;Затрата=7",
       "СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"},
      {"METODSPIS_", K::Radio, "ctDBRadioGroupMetodSpisan", " Метод списания ",
       "Не определен=0;ФИФО=1;ЛИФО=2;Фактические цены=3;Партии=4;Средневзвешенная оценка (за месяц)=5;"
       "Среднескользящая оценка=6;Учетные цены=7",
       "", "СПРАВОЧНИК.ВИДЫ_НФА"}}},
    {"TR0610RefForm",
     {{"REGNOM_", K::Text, "ctDBEditRegNom", "Рег.номер:"},
      {"PERIOD_", K::Radio, "ctDBRadioGroupPeriod", " Периодичность ", "Месяц=0;Квартал=1;Полугодие=2;Год=3"},
      {"OTER_", K::Text, "ctDBEditOter", "Очередн.платежа:"},
      {"SROKUPL_", K::Text, "ctDBEditSrokUpl", "Срок уплаты:"},
      {"STATUSPL_", K::Text, "ctDBEditStatusPl", "Статус плательщика:"},
      {"OKATO_", K::Text, "ctDBEditOKATO", "ОКАТО:"},
      {"OKTMO_", K::Text, "ctDBEditOKTMO", "ОКТМО:"},
      {"INN_", K::Text, "ctDBEditINN", "ИНН:"},
      {"KPP_", K::Text, "ctDBEditKPP", "КПП:"},
      {"IDKBKD_", K::Ref, "ctRefChoiceFrameKBK", "КБК:"},
      {"IDPPP_", K::Ref, "ctRefChoiceFramePPP", "Администратор:"},
      {"IDKAG_", K::Ref, "ctRefChoiceFrameKAG", "Получатель:"},
      {"IDACCNN_", K::Ref, "ctRefChoiceFrameAccNN", "Счет начисления налога:"}}},
    // The setting books shown by accounting mode (their rules: TAccountRuleRefForm).
    {"TR0014RefForm",
     {{"IDDEBET_", K::Ref, "ctRefChoiceFrameDebetAccount", "Дебет:"},
      {"IDCREDIT_", K::Ref, "ctRefChoiceFrameCreditAccount", "Кредит:"}}},
    {"TR0017RefForm",
     {{"IDDEBET_", K::Ref, "ctRefChoiceFrameDebetAccount", "Дебет:"},
      {"IDCREDIT_", K::Ref, "ctRefChoiceFrameCreditAccount", "Кредит:"},
      {"ISBUYER_", K::Check, "ctDBCheckBoxIsBuyer", "Расчеты с покупателями"}}},
    {"TR0018RefForm", {{"IDDEBET_", K::Ref, "ctRefChoiceFrameDebetAccount", "Счет расчетов:"}}},
    {"TR0007RefForm",
     {{"PRIORITET_", K::Number, "ctDBEditPrioritet", "Приоритет:"},
      {"IDACC_", K::Ref, "ctRefChoiceFrameAcc", "Счет шаблона:"}}},
    {"TR0016RefForm",
     {{"IDDOCSR_", K::Ref, "ctRefChoiceFrameDocSr", "Документ:", "", "", "", "", "", " Источник "},
      {"IDOPERSR_", K::Ref, "ctRefChoiceFrameOperSr", "Операция:", "", "", "", "", "", " Источник "},
      {"IDDOCDST_", K::Ref, "ctRefChoiceFrameDocDst", "Документ:", "", "", "", "", "", " Приемник "},
      {"IDOPERDST_", K::Ref, "ctRefChoiceFrameOperDst", "Операция:", "", "", "", "", "", " Приемник "}}},
    {"TR0019RefForm",
     {{"IDDOC_", K::Ref, "ctRefChoiceFrameDoc", "Документ:", "", "", "", "", "", " Настройка  "},
      {"IDHOPER_", K::Ref, "ctRefChoiceFrameHOper", "Операция:", "", "", "", "", "", " Настройка  "}}},
    // Budget obligations and state contracts (their rules: TNamedRowRefForm).
    {"TR1015RefForm",
     {{"DATEDOC_", K::Date, "ctDBEditDateDoc", "от"},
      {"COMMENT_", K::Text, "ctDBEditComment", "Коментарий:"},
      {"OWNER_", K::Ref, "ctRefChoiceFrameURL", "Юр.лицо:"},
      {"IDKBK_", K::Ref, "ctRefChoiceFrameKBK", "КБК:"},
      {"IDKOSGU_", K::Ref, "ctRefChoiceFrameKOSGU", "КОСГУ:"},
      {"IDKAG_", K::Ref, "ctRefChoiceFrameKAG", "Контрагент:"},
      {"IDDOG_", K::Ref, "ctRefChoiceFrameDog", "По договору:"},
      {"BOSUM_", K::Number, "ctDBEditBOSum", "Сумма БО:"}}},
    {"TR1017RefForm",
     {{"IFIN_", K::Combo, "ctDBComboBoxIfin", "КВД:", "БТ;ВБ;ВР"},
      {"IDKBK_", K::Ref, "ctRefChoiceFrameKBK", "КБК:"},
      {"IDKOSGU_", K::Ref, "ctRefChoiceFrameKOSGU", "КОСГУ:"},
      {"SUM_", K::Number, "ctDBEditSum", "Сумма:"}}},
    {"TR1018RefForm",
     {{"VIDNOM_", K::Radio, "ctDBRadioGroupVidNom", " Вид ", "Материалы=0;Номенклатура=1;Основные средства=2"},
      {"IDMAT_", K::Ref, "ctRefChoiceFrameMAT", "Номенклатура:"},
      {"IDNOM_", K::Ref, "ctRefChoiceFrameNOM", "Номенклатура:"},
      {"IDOS_", K::Ref, "ctRefChoiceFrameOS", "Номенклатура:"},
      {"OKP_", K::Text, "ctDBEditOKP", "КодОКП"},
      {"IDEIZM_", K::Enum, "ctEnumChoiceFrameEIZM", "Ед. Изм."},
      {"CENA_", K::Number, "ctDBEditCena", "Цена"},
      {"COL_", K::Number, "ctDBEditCol", "Количество"},
      {"SUM_", K::Number, "ctDBEditSum", "Сумма"}}},
    // Settings named after accounts, warehouses or persons (their rules: TNamedRowRefForm).
    {"TR0023RefForm",
     {{"IDACC_", K::Analit, "ctAnalitFrameAcc", "Счет:", "IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_", "", "", "", "", " Счет "},
      {"APOS1_", K::Number, "ctDBEditPos1", "Позиц. 1:", "", "", "", "", "", " Импорт "},
      {"ALEN1_", K::Number, "ctDBEditLen1", "Длина 1:", "", "", "", "", "", " Импорт "},
      {"APOS2_", K::Number, "ctDBEditPos2", "Позиц. 2:", "", "", "", "", "", " Импорт "},
      {"ALEN2_", K::Number, "ctDBEditLen2", "Длина 2:", "", "", "", "", "", " Импорт "},
      {"APOS3_", K::Number, "ctDBEditPos3", "Позиц. 3:", "", "", "", "", "", " Импорт "},
      {"ALEN3_", K::Number, "ctDBEditLen3", "Длина 3:", "", "", "", "", "", " Импорт "},
      {"APOS4_", K::Number, "ctDBEditPos4", "Позиц. 4:", "", "", "", "", "", " Импорт "},
      {"ALEN4_", K::Number, "ctDBEditLen4", "Длина 4:", "", "", "", "", "", " Импорт "},
      {"APOS5_", K::Number, "ctDBEditPos5", "Позиц. 5:", "", "", "", "", "", " Импорт "},
      {"ALEN5_", K::Number, "ctDBEditLen5", "Длина 5:", "", "", "", "", "", " Импорт "}}},
    {"TR0024RefForm",
     {{"IDACC_", K::Analit, "ctAnalitFrameAcc", "Счет:", "IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_", "", "", "", "", " Счет "}}},
    {"TR0612RefForm", {{"IDSCLD_", K::Ref, "ctRefChoiceFrameSclad", "Склад продукции:"}}},
    {"TR2001RefForm",
     {{"IDURLNFA_", K::Ref, "ctRefChoiceFrameNFAURL", "ЮЛ:", "", "", "", "", "", " НФА "},
      {"IDSCLDNFA_", K::Ref, "ctRefChoiceFrameNFASclad", "Склад:", "", "", "", "", "", " НФА "},
      {"IDMOLNFA_", K::Ref, "ctRefChoiceFrameNFAMol", "МОЛ:", "", "", "", "", "", " НФА "},
      {"IDSCLDMPZ_", K::Ref, "ctRefChoiceFrameMPZSclad", "Склад:", "", "", "", "", "", " МПЗ "},
      {"IDMOLMPZ_", K::Ref, "ctRefChoiceFrameMPZMol", "МОЛ:", "", "", "", "", "", " МПЗ "}}},
    {"TR2003RefForm",
     {{"IDACCSR_", K::Analit, "ctAnalitFrameSource", "Счет:", "IDANL1SR_;IDANL2SR_;IDANL3SR_;IDANL4SR_;IDANL5SR_", "", "", "", "", " До обновления "},
      {"IDACCDT_", K::Ref, "ctRefChoiceFrameAccDest", "Счет:", "", "", "", "", "", " После обновления "}}},
    {"TR2004RefForm",
     {{"IDACCOLD_", K::Analit, "ctAnalitFrameOld", "Счет:", "IDANL1OLD_;IDANL2OLD_;IDANL3OLD_;IDANL4OLD_;IDANL5OLD_", "", "", "", "", " Старый счет "},
      {"IDACCNEW_", K::Analit, "ctAnalitFrameNew", "Счет:", "IDANL1NEW_;IDANL2NEW_;IDANL3NEW_;IDANL4NEW_;IDANL5NEW_", "", "", "", "", " Новый счет "},
      {"IDACCTR_", K::Analit, "ctAnalitFrameTr", "Счет:", "IDANL1TR_;IDANL2TR_;IDANL3TR_;IDANL4TR_;IDANL5TR_", "", "", "", "", " Транзитный счет "}}},
    // The register of contracts and its companion books (the register's rules: TR0921RefForm).
    {"TR0921RefForm",
     {{"DOGDATE_", K::Date, "ctDBEditDogDate", "от"},
      {"IDKAG_", K::Ref, "ctRefChoiceFrameKAG", "с", "СПРАВОЧНИК.КОНТРАГЕНТЫ"},
      {"BPERDOG_", K::Text, "ctDBEditBperDog", "Период действия  с"},
      {"EPERDOG_", K::Text, "ctDBEditEPerDog", "по"},
      {"IDSTATUS_", K::Enum, "ctEnumChoiceFrameStatus", "Статус:"},
      {"IDTYPEDOG_", K::Enum, "ctEnumChoiceFrameTypeDog", "Тип договора:"},
      {"IDUA_", K::Enum, "ctEnumChoiceFrameUA", "Сектор:", "", "", "", "", "", "ctPanelUA="},
      {"IDURL_", K::Ref, "ctRefChoiceFrameURL", "Юр.лицо:", "СПРАВОЧНИК.ЮРЛИЦА"},
      {"IDNOM_", K::Ref, "ctRefChoiceFrameNom", "Название ПП:", "СПРАВОЧНИК.НОМЕНКЛАТУРА"},
      {"SUMDOG_", K::Number, "ctDBEditSumDog", "Сумма:"},
      {"IDOKAG_", K::Ref, "ctRefChoiceFrameSotr", "Внедренец:", "СПРАВОЧНИК.СОТРУДНИКИ"},
      {"COMMENT_", K::Memo, "ctDBMemoComment", "Комментарий:"},
      {"DOGDIR_", K::Text, "ctDBEditFile", "Ссылка на файл:"},
      {"IDTYPEITS_", K::Enum, "ctEnumChoiceFrameTypeITS", "Вид подписки:", "", "", "", "", "", "ctGroupBoxITS= Информация по ИТС "},
      {"ISMOPOL_", K::Check, "ctDBCheckBoxMoPol", "Помесячная оплата контрагента", "", "", "", "", "", "ctGroupBoxITS= Информация по ИТС "},
      {"ISMOPOST_", K::Check, "ctDBCheckBoxMoPost", "Помесячная оплата поставщику", "", "", "", "", "", "ctGroupBoxITS= Информация по ИТС "},
      {"VDC_", K::Text, "ctDBEditVDC", "По договору:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC1_", K::Text, "ctDBEditVFC01", " 1:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC2_", K::Text, "ctDBEditVFC02", " 2:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC3_", K::Text, "ctDBEditVFC03", " 3:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC4_", K::Text, "ctDBEditVFC04", " 4:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC5_", K::Text, "ctDBEditVFC05", " 5:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC6_", K::Text, "ctDBEditVFC06", " 6:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC7_", K::Text, "ctDBEditVFC07", " 7:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC8_", K::Text, "ctDBEditVFC08", " 8:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC9_", K::Text, "ctDBEditVFC09", " 9:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC10_", K::Text, "ctDBEditVFC10", "10:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC11_", K::Text, "ctDBEditVFC11", "11:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC12_", K::Text, "ctDBEditVFC12", "12:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VFC_", K::Text, "ctDBEditVFC", "Отработано:", "", "", "", "", "", "ctGroupBoxHours= Часы "},
      {"VOC_", K::Text, "ctDBEditVOC", "Остаток:", "", "", "", "", "", "ctGroupBoxHours= Часы "}}},
    {"TR0920RefForm",
     {{"DESCR_", K::Memo, "ctDBMemoDescr", "", "", "", "", "", "", " Задача "},
      {"BDATE_", K::Date, "ctDBEditBDate", "Постановки:", "", "", "", "", "", " Даты "},
      {"EDATEP_", K::Date, "ctDBEditEDateP", "Окончание (план):", "", "", "", "", "", " Даты "},
      {"EDATEF_", K::Date, "ctDBEditEDateF", "Окончание (факт):", "", "", "", "", "", " Даты "},
      {"ISEND_", K::Check, "ctDBCheckBoxIsEnd", "Выполнено"},
      {"IDKAG_", K::Ref, "ctRefChoiceFrameKAG", "Контрагент:", "СПРАВОЧНИК.КОНТРАГЕНТЫ"},
      {"IDSOTR_", K::Ref, "ctRefChoiceFrameSotr", "Сотрудник:", "СПРАВОЧНИК.СОТРУДНИКИ"},
      {"COMMENT_", K::Memo, "ctDBMemoComment", "", "", "", "", "", "", " Замечания "}}},
    {"TR0910RefForm",
     {{"CRM_", K::Text, "ctDBEditCRM", "Количество рабочих мест:"},
      {"COMMENT_", K::Memo, "ctDBMemoCommtnt", "", "", "", "", "", "", " Примечание "}}},
    {"TR0922RefForm",
     {{"DATE_", K::Date, "ctDBEditDogDate", "Дата контакта:"},
      {"INN_", K::Text, "ctDBEditINN", "ИНН:"},
      {"DLJCON_", K::Text, "ctDBEditDlj", "Телефон:"},
      {"FIOCON_", K::Text, "ctDBEditFIO", "Гл.  бухгалтер:", "", "", "", "", "", " Контактное лицо "},
      {"FIOZP_", K::Text, "ctDBEditZP", "Зарплатчик:", "", "", "", "", "", " Контактное лицо "},
      {"ISSAMUCH_", K::Check, "ctDBCheckBoxSamUch", "Не ведут учет самостоятельно"},
      {"IDCB_", K::Ref, "ctRefChoiceFrameCB", "Обслуживающая орг-ия:", "СПРАВОЧНИК.КОНТРАГЕНТЫ"},
      {"IDPPBUH_", K::Ref, "ctRefChoiceFrameBuh", "Бухгалтерия:", "СПРАВОЧНИК.НОМЕНКЛАТУРА", "", "", "", "", " Программные продукты "},
      {"IDPPZP_", K::Ref, "ctRefChoiceFrameZP", "Зарплата:", "СПРАВОЧНИК.НОМЕНКЛАТУРА", "", "", "", "", " Программные продукты "},
      {"BUHGOOD_", K::Combo, "ctDBComboBoxBuh", "Бухгалтерия:", ";----;Да;Средне;Нет", "", "", "", "", " Удовлетворены "},
      {"ZPGOOD_", K::Combo, "ctDBComboBoxZp", "Зарплата:", ";----;Да;Средне;Нет", "", "", "", "", " Удовлетворены "},
      {"POK1S_", K::Check, "ctDBCheckBoxPok1S", "Покупка", "", "", "", "", "", " Заинтересовало "},
      {"SOPR1S_", K::Check, "ctDBCheckBoxSopr1S", "Сопровождение", "", "", "", "", "", " Заинтересовало "},
      {"POKZP_", K::Check, "ctDBCheckBoxPokZP", "ЗП покупка", "", "", "", "", "", " Заинтересовало "},
      {"ISACTIV_", K::Check, "ctDBCheckBoxIsActiv", "Заинтересовало", "", "", "", "", "", " Заинтересовало "},
      {"NOTE_", K::Memo, "ctDBMemoNote", "", "", "", "", "", "", " Примечание "},
      {"DATEC_", K::Date, "CtDBEditDateC", "Дата следующего контакта:"}}},
    // The legal entity (its rules: TR0602RefForm).
    {"TR0602RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения"},
      {"DESCRFULL_", K::Text, "ctDBEditDescrFull", "Полное:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Наименование ", ""},
      {"DESCRPRNT_", K::Text, "ctDBEditDescrPrnt", "Для печати:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Наименование ", ""},
      {"ADRURL_", K::Text, "ctDBEditAdrUrl", "Юридический:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Адрес ", ""},
      {"ADRFACT_", K::Text, "ctDBEditAdrFact", "Фактический:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Адрес ", ""},
      {"ADR10_", K::Text, "ctDBEditAdr10", "Телефоны:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Адрес ", ""},
      {"INN_", K::Text, "ctDBEditInn", "ИНН:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"KPP_", K::Text, "ctDBEditKpp", "КПП:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"STRNOM_", K::Text, "ctDBEditStrnom", "Рег.№ ПФР:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKATO_", K::Text, "ctDBEditOkato", "ОКАТО:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKPO_", K::Text, "ctDBEditOkpo", "ОКПО:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKDP_", K::Text, "ctDBEditOkdp", "ОКДП:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKONH_", K::Text, "ctDBEditOkonh", "ОКОНХ:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKVED_", K::Text, "ctDBEditOkved", "ОКВЭД:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKVEDDESC_", K::Text, "ctDBEditOkveddesc", "Вид деятельности:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKOPF_", K::Text, "ctDBEditOkopf", "ОКОПФ:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKOPFDESC_", K::Text, "ctDBEditOkopfdesc", "Орг.-правовая форма:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKFS_", K::Text, "ctDBEditOkfs", "ОКФС:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKFSDESC_", K::Text, "ctDBEditOkfsdesc", "Форма собственности:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"OKTMO_", K::Text, "ctDBEditOktmo", "ОКТМО:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Коды ", ""},
      {"IDDEFLS_", K::Ref, "ctRefChoiceFrameLS", "Осн.л.счет:", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "", "ctTabSheetCommonInfo=Общие сведения", "", ""},
      {"OGRN_", K::Text, "ctDBEditOgrn", "ОГРН:", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Государственная регистрация ", ""},
      {"OGRNDATE_", K::Date, "ctDBDateEditOGRNDate", "Дата регистрации: ", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Государственная регистрация ", ""},
      {"OGRNMNSN_", K::Text, "ctDBEditOgrnmnsn", "Налоговый орган: ", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Государственная регистрация ", ""},
      {"OGRNMNSC_", K::Text, "ctDBEditOgrnmnsc", "Код нал.органа:", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Государственная регистрация ", ""},
      {"SVID01_", K::Text, "ctDBEditSvid01", "Серия, номер:", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Свидетельство ", ""},
      {"SVID02_", K::Date, "ctDBEditSvid02", "Дата регистрации: ", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Свидетельство ", ""},
      {"SVID03_", K::Text, "ctDBEditSvid03", "Налоговый орган: ", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Свидетельство ", ""},
      {"SVID04_", K::Text, "ctDBEditSvid04", "Код нал.органа:", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Свидетельство ", ""},
      {"MNSNAME_", K::Text, "ctDBEditMnsname", "Налоговый орган: ", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Отчетность в ", ""},
      {"MNSCODE_", K::Text, "ctDBEditMnscode", "Код нал.органа:", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Отчетность в ", ""},
      {"TYPENP_", K::Text, "ctDBEditTypenp", "Налогоплательщика:  ", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Тип ", ""},
      {"TYPESTRAH_", K::Text, "ctDBEditTypestrah", "Страхователя:", "", "", "", "", "ctTabSheetGosReg=Регистрация", " Тип ", ""},
      {"ISRNOOB_", K::Check, "ctDBCheckBoxRNOOB", "Общий", "", "", "", "", "ctTabSheetGosReg=Регистрация", "ctGroupBoxRNO= Режим налогообложения ", ""},
      {"ISRNOENVD_", K::Check, "ctDBCheckBoxRNOENVD", "ЕНВД", "", "", "", "", "ctTabSheetGosReg=Регистрация", "ctGroupBoxRNO= Режим налогообложения ", ""},
      {"ISRNOUSN_", K::Check, "ctDBCheckBoxRNOUSN", "УСН", "", "", "", "", "ctTabSheetGosReg=Регистрация", "ctGroupBoxRNO= Режим налогообложения ", ""},
      {"FIODIR_", K::Text, "ctDBEditFiodir", "Ф.И.О.:", "", "", "", "", "ctTabSheetFIO=Ответственные лица", " Директор ", ""},
      {"DLJDIR_", K::Text, "ctDBEditDljdir", "Должность:", "", "", "", "", "ctTabSheetFIO=Ответственные лица", " Директор ", ""},
      {"IDDIR_", K::Ref, "ctRefChoiceFrameDir", "Физ.лицо:", "СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "", "", "", "ctTabSheetFIO=Ответственные лица", " Директор ", ""},
      {"FIOBUH_", K::Text, "ctDBEditFiobuh", "Ф.И.О.:", "", "", "", "", "ctTabSheetFIO=Ответственные лица", " Гл.бухгалтер ", ""},
      {"DLJBUH_", K::Text, "ctDBEditDljbuh", "Должность:", "", "", "", "", "ctTabSheetFIO=Ответственные лица", " Гл.бухгалтер ", ""},
      {"IDBUH_", K::Ref, "ctRefChoiceFrameBuh", "Физ.лицо:", "СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "", "", "", "ctTabSheetFIO=Ответственные лица", " Гл.бухгалтер ", ""},
      {"FIOKASS_", K::Text, "ctDBEditFiokass", "Ф.И.О.:", "", "", "", "", "ctTabSheetFIO=Ответственные лица", " Кассир  ", ""},
      {"DLJKASS_", K::Text, "ctDBEditDljkass", "Должность:", "", "", "", "", "ctTabSheetFIO=Ответственные лица", " Кассир  ", ""},
      {"IDKASS_", K::Ref, "ctRefChoiceFrameKass", "Физ.лицо:", "СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "", "", "", "ctTabSheetFIO=Ответственные лица", " Кассир  ", ""},
      {"METODOV_", K::Radio, "ctDBRadioGroupMetodOV", " Метод определения выручки ", "По отгрузке=0;По оплате=1", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"METODTMC_", K::Radio, "ctDBRadioGroupMetodTMC", " Метод расчета себестоимости ТМЦ ", "Не определен=0;ФИФО=1;ЛИФО=2;Фактические цены=3;Партии=4;Средневзвешенная оценка (за месяц)=5;Среднескользящая оценка=6;Учетные цены=7", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISTMCNOTM_", K::Check, "ctDBCheckBoxTMCNoTm", "Ср.скользящая без учета времени", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"METODTOV_", K::Radio, "ctDBRadioGroupMetodTOV", " Метод списания товаров ", "Не определен=0;ФИФО=1;ЛИФО=2;Фактические цены=3;Партии=4;Средневзвешенная оценка (за месяц)=5;Среднескользящая оценка=6;Учетные цены=7", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISTOVNOTM_", K::Check, "ctDBCheckBoxTovNoTm", "Ср.скользящая без учета времени", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ENVDMETH_", K::Radio, "ctDBRadioGroupENVDMethod", " Метод ", "поквартально=0;нарастающим итогом=1", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "ctGroupBoxRashodiENVD= Распределение расходов ЕНВД ", ""},
      {"ENVDBASE_", K::Radio, "ctDBRadioGroupENVDBase", " База ", "Доходы от реализации=0;Доходы от реализации и внереализ.=1", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "ctGroupBoxRashodiENVD= Распределение расходов ЕНВД ", ""},
      {"ISOSKOP_", K::Check, "ctDBCheckBoxOSKop", "ОС без учета копеек", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISKPPKV_", K::Check, "ctDBCheckBoxKPPKv", "Кн.покупок (продаж) поквартально", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISRUOR_", K::Check, "ctDBCheckBoxRUOR", "Раздельный учет опт / розница", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISRUSP_", K::Check, "ctDBCheckBoxRUSP", "Раздельный учет склад / переработка", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISUPST_", K::Check, "ctDBCheckBoxUPST", "Учитывать покупную стоимость товаров", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISPBU18_", K::Check, "ctDBCheckBoxPBU18", "Применять ПБУ 18/02", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"ISDIRCOST_", K::Check, "ctDBCheckBoxDirCost", "Применять директ-костинг", "", "", "", "", "ctTabSheetUtPolitic=Учетная политика", "", ""},
      {"IDSRF_", K::Ref, "ctRefChoiceFrameSRF", "Субъект федерации (регион):", "", "", "", "", "ctTabSheetBudjet=Бюджет", "", ""},
      {"IDPPP_", K::Ref, "ctRefChoiceFramePPP", "Главный распорядитель (по ППП):", "СПРАВОЧНИК.ППП", "", "", "", "ctTabSheetBudjet=Бюджет", "", ""},
      {"CODERPBS_", K::Text, "ctDBEditCoderpbs", "Код РПБС (по реестру получателей бюджетных средств):", "", "", "", "", "ctTabSheetBudjet=Бюджет", " Коды ", ""},
      {"CODEVSO_", K::Text, "ctDBEditCodevso", "Код, присвоенный вышестоящим органом для сдачи отчетности:", "", "", "", "", "ctTabSheetBudjet=Бюджет", " Коды ", ""},
      {"OKATOUH_", K::Text, "ctDBEditOkatouh", "ОКАТО Учредителя", "", "", "", "", "ctTabSheetBudjet=Бюджет", " Коды ", ""},
      {"IDKBK_", K::Ref, "ctRefChoiceFrameKBKBT", "ФКР:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBT= БТ ", "budget"},
      {"IDKBK2_", K::Ref, "ctRefChoiceFrameKBKBT2", "КД:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBT= БТ ", "budget"},
      {"IDKBK3_", K::Ref, "ctRefChoiceFrameKBKBT3", "КИВФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBT= БТ ", "budget"},
      {"IDKBK4_", K::Ref, "ctRefChoiceFrameKBKBT4", "КИВнешФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBT= БТ ", "budget"},
      {"IDKBKVB_", K::Ref, "ctRefChoiceFrameKBKVB", "ФКР:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVB= ВБ ", "budget"},
      {"IDKBKVB2_", K::Ref, "ctRefChoiceFrameKBKVB2", "КД:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVB= ВБ ", "budget"},
      {"IDKBKVB3_", K::Ref, "ctRefChoiceFrameKBKVB3", "КИВФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVB= ВБ ", "budget"},
      {"IDKBKVB4_", K::Ref, "ctRefChoiceFrameKBKVB4", "КИВнешФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVB= ВБ ", "budget"},
      {"IDKBKVR_", K::Ref, "ctRefChoiceFrameKBKVR", "ФКР:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVR= ВР ", "budget"},
      {"IDKBKVR2_", K::Ref, "ctRefChoiceFrameKBKVR2", "КД:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVR= ВР ", "budget"},
      {"IDKBKVR3_", K::Ref, "ctRefChoiceFrameKBKVR3", "КИВФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVR= ВР ", "budget"},
      {"IDKBKVR4_", K::Ref, "ctRefChoiceFrameKBKVR4", "КИВнешФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKVR= ВР ", "budget"},
      {"IDKBKSG_", K::Ref, "ctRefChoiceFrameKBKSG", "ФКР:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSG= СГ ", "budget"},
      {"IDKBKSG2_", K::Ref, "ctRefChoiceFrameKBKSG2", "КД:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSG= СГ ", "budget"},
      {"IDKBKSG3_", K::Ref, "ctRefChoiceFrameKBKSG3", "КИВФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSG= СГ ", "budget"},
      {"IDKBKSG4_", K::Ref, "ctRefChoiceFrameKBKSG4", "КИВнешФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSG= СГ ", "budget"},
      {"IDKBKSI_", K::Ref, "ctRefChoiceFrameKBKSI", "ФКР:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSI= СИ ", "budget"},
      {"IDKBKSI2_", K::Ref, "ctRefChoiceFrameKBKSI2", "КД:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSI= СИ ", "budget"},
      {"IDKBKSI3_", K::Ref, "ctRefChoiceFrameKBKSI3", "КИВФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSI= СИ ", "budget"},
      {"IDKBKSI4_", K::Ref, "ctRefChoiceFrameKBKSI4", "КИВнешФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKSI= СИ ", "budget"},
      {"IDKBKBI_", K::Ref, "ctRefChoiceFrameKBKBI", "ФКР:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBI= БИ ", "budget"},
      {"IDKBKBI2_", K::Ref, "ctRefChoiceFrameKBKBI2", "КД:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBI= БИ ", "budget"},
      {"IDKBKBI3_", K::Ref, "ctRefChoiceFrameKBKBI3", "КИВФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBI= БИ ", "budget"},
      {"IDKBKBI4_", K::Ref, "ctRefChoiceFrameKBKBI4", "КИВнешФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKBI= БИ ", "budget"},
      {"IDKBKMS_", K::Ref, "ctRefChoiceFrameKBKMS", "ФКР:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKMS= МС ", "budget"},
      {"IDKBKMS2_", K::Ref, "ctRefChoiceFrameKBKMS2", "КД:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKMS= МС ", "budget"},
      {"IDKBKMS3_", K::Ref, "ctRefChoiceFrameKBKMS3", "КИВФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKMS= МС ", "budget"},
      {"IDKBKMS4_", K::Ref, "ctRefChoiceFrameKBKMS4", "КИВнешФ:", "СПРАВОЧНИК.КБК", "", "", "", "ctTabSheetBudjet=Бюджет", "ctGroupBoxKBKMS= МС ", "budget"},
      {"DOCPREFIX_", K::Text, "ctDBEditDocPrefix", "Префикс № документов:", "", "", "", "", "ctTabSheetOthers=Дополнительно", "", ""},
      {"DOCSUFFIX_", K::Text, "ctDBEditDocSuffix", "Суффикс № документов:", "", "", "", "", "ctTabSheetOthers=Дополнительно", "", ""},
      {"USNUVNUM_", K::Text, "ctDBEditUSNUvNum", "Серия, номер:", "", "", "", "", "ctTabSheetUSN=УСН", " Уведомление о переходе на УСН ", ""},
      {"USNUVDATE_", K::Date, "ctDBDateEditUSNUvDate", "Дата уведомления: ", "", "", "", "", "ctTabSheetUSN=УСН", " Уведомление о переходе на УСН ", ""},
      {"ISUSNAV_", K::Check, "ctDBCheckBoxUSNAv", "Признавать авансы доходами в момент получения", "", "", "", "", "ctTabSheetUSN=УСН", " Настройки УСН ", ""},
      {"ISUSNVNDS_", K::Check, "ctDBCheckBoxUSNVNds", "Выделять НДС (расходы по НДС принимать обособленно)", "", "", "", "", "ctTabSheetUSN=УСН", " Настройки УСН ", ""},
      {"USNTYPE_", K::Radio, "ctDBRadioGroupUSNType", " Режим налогообложения ", "доходы=0;доходы-расходы=1", "", "", "", "ctTabSheetUSN=УСН", "", ""}}},
    // Advance invoices (their rules: TR0505RefForm).
    {"TR0505RefForm",
     {{"DATESF_", K::Date, "ctDBEditSFDate", "дата"},
      {"OWNER_", K::Ref, "ctRefChoiceFrameDOG", "по договору", "СПРАВОЧНИК.ДОГОВОРЫ"},
      {"ISNOSF_", K::Check, "ctDBCheckBoxNoMakeSF", "Не формировать СФ"}}},
    // The books about people (their rules: TPersonRefForm).
    {"TR0605RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Информация"},
      {"INN_", K::Text, "ctDBEditINN", "ИНН:", "", "", "", "", "", " Информация "},
      {"DATEROJD_", K::Date, "ctDBDateEditDateRojd", "Дата рождения:", "", "", "", "", "", " Информация "},
      {"ADRES_", K::Text, "ctDBEditAdres", "Адрес:", "", "", "", "", "", " Информация "},
      {"DESCRPRNT_", K::Text, "ctDBEditDescrPrnt", "Ф.И.О. для печати:", "", "", "", "", "", "ctGroupBoxPrint="},
      {"IDTUL_", K::Enum, "ctEnumChoiceFrameTUL", "Тип документа:", "СПРАВОЧНИК.УД_ЛИЧНОСТИ", "", "", "", "ctTabSheetULInfo=Уд.личности"},
      {"ULSER_", K::Text, "ctDBEditULSer", "Серия:", "", "", "", "", "ctTabSheetULInfo=Уд.личности"},
      {"ULNOM_", K::Text, "ctDBEditULNom", "№", "", "", "", "", "ctTabSheetULInfo=Уд.личности"},
      {"ULUVD_", K::Text, "ctDBEditULUVD", "Кем выдан:", "", "", "", "", "ctTabSheetULInfo=Уд.личности"},
      {"ULDATE_", K::Date, "ctDBDateEditULDate", "Дата выдачи:", "", "", "", "", "ctTabSheetULInfo=Уд.личности"},
      {"ULUVDCODE_", K::Text, "ctDBEditULUVDCode", "Код подразделения:", "", "", "", "", "ctTabSheetULInfo=Уд.личности"}}},
    {"TR0606RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Информация"},
      {"IDFIZL_", K::Ref, "ctRefChoiceFrameTNFIZL", "Ф.И.О.:", "СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "", "", "", "", " Сотрудник  "},
      {"TABN_", K::Text, "ctDBEditTabN", "Таб.№:", "", "", "", "", "", " Сотрудник  "},
      {"IDDOLJN_", K::Ref, "ctRefChoiceFrameDoljn", "Должность:", "", "", "", "", "", "ctGroupBoxDoljn="}}},
    {"TR0607RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Информация"},
      {"IDFIZL_", K::Ref, "ctRefChoiceFrameTNFIZL", "Физ.лицо:", "СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "", "", "", "", " Сотрудник  "},
      {"IDLK_", K::Ref, "ctRefChoiceFrameTNLK", "Л.карточка:", "СПРАВОЧНИК.СОТРУДНИКИ", "", "", "", "", " Сотрудник  "},
      {"IDKPP_", K::Ref, "ctRefChoiceFrameTnInKpp", "Подразд.:", "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ", "", "", "", "", " Работает в "},
      {"IDOTD_", K::Ref, "ctRefChoiceFrameTnInOtd", "Отдел:", "СПРАВОЧНИК.ОТДЕЛЫ", "", "", "", "", " Работает в "},
      {"IDBRIG_", K::Ref, "ctRefChoiceFrameTnInBrig", "Бригада:", "СПРАВОЧНИК.БРИГАДЫ", "", "", "", "", " Работает в "},
      {"ISNOTWORK_", K::Check, "DBCheckBox1", "Выбыл из подразделения:", "", "", "", "", "", " Работает в "}}},
    {"TR0204RefForm",
     {{"IDLK_", K::Ref, "ctRefChoiceFrameLK", "Л.карточка:", "СПРАВОЧНИК.СОТРУДНИКИ"}}},
    // The counterparty (its rules: TR0501RefForm).
    {"TR0501RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения"},
      {"DESCRFULL_", K::Text, "ctDBEditDescrFull", "Полное:", "", "", "", "", "", " Наименование "},
      {"DESCRPRNT_", K::Text, "ctDBEditDescrPrnt", "Для печати:", "", "", "", "", "", " Наименование "},
      {"ADRURL_", K::Text, "ctDBEditAdrUrl", "Юридический:", "", "", "", "", "", " Адрес "},
      {"ADRFACT_", K::Text, "ctDBEditAdrFact", "Фактический:", "", "", "", "", "", " Адрес "},
      {"ADR10_", K::Text, "ctDBEditAdr10", "Телефоны:", "", "", "", "", "", " Адрес "},
      {"EMAIL_", K::Text, "ctDBEditEmail", "E-mail:", "", "", "", "", "", " Адрес "},
      {"INN_", K::Text, "ctDBEditINN", "ИНН:", "", "", "", "", "", " Коды "},
      {"KPP_", K::Text, "ctDBEditKPP", "КПП:", "", "", "", "", "", " Коды "},
      {"OKATO_", K::Text, "ctDBEditOKATO", "ОКАТО:", "", "", "", "", "", " Коды "},
      {"OKPO_", K::Text, "ctDBEditOKPO", "ОКПО:", "", "", "", "", "", " Коды "},
      {"OKDP_", K::Text, "ctDBEditOKDP", "ОКДП:", "", "", "", "", "", " Коды "},
      {"OKONH_", K::Text, "ctDBEditOKONH", "ОКОНХ:", "", "", "", "", "", " Коды "},
      {"UFK_", K::Text, "ctDBEditUFK", "УФК:", "", "", "", "", "", " Коды "},
      {"OGRN_", K::Text, "ctDBEditOGRN", "ОГРН:", "", "", "", "", "", " Коды "},
      {"TYPEKAG_", K::Radio, "ctDBRadioGroupTypeKAG", " Тип контрагента ",
       "Юридическое лицо=0;Собственное юр.лицо=1;ИП (предприниматель)=2;Физическое лицо=3;Сотрудник=4;Дети=5"},
      {"IDDEFLS_", K::Ref, "ctRefChoiceFrameDefLS", "Осн.л.счет:", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА", "", "", "", "", "ctPanelLS="},
      {"DESCRV_", K::Text, "ctDBEditDescrV", "Выдать кому:", "", "", "", "", "", "ctGroupBoxDescrDop="},
      {"DESCRP_", K::Text, "ctDBEditDescrP", "Получить от кого:", "", "", "", "", "", "ctGroupBoxDescrDop="},
      {"IDOKAG_", K::Ref, "ctRefChoiceFrameOKAG", "Менеджер:", "", "", "", "", "", "ctGroupBoxOKAG="},
      {"ID1CKAG_", K::Ref, "ctRefChoiceFrame1CKAG", "Менеджер1C:", "", "", "", "", "", "ctGroupBoxOKAG=", "support"},
      {"ISSOPR_", K::Check, "ctDBCheckBoxIsSopr", "Сопровождается", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"ISTEHNO_", K::Check, "ctDBCheckBoxIsTehno", "Техно", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"ISVNEDR_", K::Check, "ctDBCheckBoxIsVnedr", "Внедряется", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"IS1C_", K::Check, "ctDBCheckBoxIs1C", "1C", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"SUMSOPR_", K::Number, "ctDBEditSumSopr", "Сумма:", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"DATEESOPR_", K::Date, "ctDBDateEditDateESopr", "До:", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"IDOBJ1_", K::Ref, "ctRefChoiceFrameObj1", "Объект1:", "СПРАВОЧНИК.ОБЪЕКТЫ_СОПРОВОЖДЕНИЯ", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"IDOBJ2_", K::Ref, "ctRefChoiceFrameObj2", "Объект2:", "СПРАВОЧНИК.ОБЪЕКТЫ_СОПРОВОЖДЕНИЯ", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"DOGDIR_", K::Text, "ctDBEditDogDir", "Каталог:", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"KXZCODE_", K::Text, "ctDBEditKXZCode", "Код в ШЗ:", "", "", "", "", "", "", "lort"},
      {"IDDEFDOG_", K::Ref, "ctRefChoiceFrameDefDog", "Осн.договор:", "СПРАВОЧНИК.ДОГОВОРЫ", "", "", "", "", "", "lort"},
      {"FIODIR_", K::Text, "ctDBEditFIODir", "Ф.И.О.:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " Директор "},
      {"DLJDIR_", K::Text, "ctDBEditDljDir", "Должность:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " Директор "},
      {"OSNDIR_", K::Text, "ctDBEditOsnDir", "Действует на основании:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " Директор "},
      {"DIRTEL_", K::Text, "ctDBEditDirTel", "Телефон:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " Директор "},
      {"FIOBUH_", K::Text, "ctDBEditFIOBuh", "Ф.И.О.:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " Гл.бухгалтер "},
      {"DLJBUH_", K::Text, "ctDBEditDljBuh", "Должность:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " Гл.бухгалтер "},
      {"BUHTEL_", K::Text, "ctDBEditBuhTel", "Телефон:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " Гл.бухгалтер "},
      {"FIOOL_", K::Text, "ctDBEditFIOOL", "Ф.И.О.:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " ЗП основное ", "support"},
      {"DLJOL_", K::Text, "ctDBEditDljOL", "Должность:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " ЗП основное ", "support"},
      {"OLTEL_", K::Text, "ctDBEditOLTel", "Телефон:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " ЗП основное ", "support"},
      {"FIOOL2_", K::Text, "ctDBEditFIOOL2", "Ф.И.О.:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " ЗП дополнительно ", "support"},
      {"DLJOL2_", K::Text, "ctDBEditDljOL2", "Должность:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " ЗП дополнительно ", "support"},
      {"OLTEL2_", K::Text, "ctDBEditOLTel2", "Телефон:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " ЗП дополнительно ", "support"},
      {"FIOOL1C_", K::Text, "ctDBEditFIOOL1C", "Ф.И.О.:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " 1С ", "support"},
      {"DLJOL1C_", K::Text, "ctDBEditDljOL1C", "Должность:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " 1С ", "support"},
      {"OLTEL1C_", K::Text, "ctDBEditOLTel1C", "Телефон:", "", "", "", "", "ctTabSheetResponsible=Ответственные лица", " 1С ", "support"},
      {"IDLK_", K::Ref, "ctRefChoiceFrameLK", "Л.карточка:", "СПРАВОЧНИК.СОТРУДНИКИ", "", "", "", "ctTabSheetFizL=Физ.лица", "ctGroupBoxTN= Физическое лицо "},
      {"IDFIZL_", K::Ref, "ctRefChoiceFrameFizL", "Физ.лицо:", "СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "", "", "", "ctTabSheetFizL=Физ.лица", "ctGroupBoxTN= Физическое лицо "},
      {"IDDETI_", K::Ref, "ctRefChoiceFrameDeti", "Ребенок:", "СПРАВОЧНИК.ДЕТИ", "", "", "", "ctTabSheetFizL=Физ.лица", "ctGroupBoxTN= Физическое лицо ", "budget,notlort"}}},
    // The contract (its rules: TR0502RefForm).
    {"TR0502RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Договор"},
      {"DOGDATE_", K::Date, "ctDBDateEditDogDate", "от", "", "", "", "", "", "ctPanelNumDate="},
      {"OWNER_", K::Ref, "ctRefChoiceFrameKAG", "с", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "", "", "", "", "ctPanelNumDate="},
      {"ISAVANS_", K::Check, "ctDBCheckBoxIsAvans", "Для авансов (технический)"},
      {"ISDOGDS_", K::Check, "ctDBCheckBoxIsDogDS", "Договор доставки", "", "", "", "", "", "", "commercial"},
      {"ISDOGPOST_", K::Check, "ctDBCheckBoxIsDogPost", "Договор поставки", "", "", "", "", "", "", "budget"},
      {"COMMENT_", K::Text, "ctDBEditComment", "Содержание:", "", "", "", "", "", "ctPanelComment="},
      {"BDATE_", K::Date, "ctDBDateEditBDate", "Срок действия c :", "", "", "", "", "", "ctPanelOther="},
      {"DODATE_", K::Date, "ctDBDateEditDoDate", "по", "", "", "", "", "", "ctPanelOther="},
      {"DOGSUM_", K::Number, "ctDBEditDogSum", "Сумма договора:", "", "", "", "", "", "ctPanelOther="},
      {"COL_", K::Number, "ctDBEditCol", "Кол-во:", "", "", "", "", "", "ctPanelOther=", "budget"},
      {"IDUSLOPL_", K::Ref, "ctRefChoiceFrameUslOpl", "Условия оплаты:", "", "", "", "", "", "ctPanelOther="},
      {"IDURL_", K::Ref, "ctRefChoiceFrameURL", "Юр.лицо:", "СПРАВОЧНИК.ЮРЛИЦА", "", "", "", "", "ctPanelOther="},
      {"IDPODR_", K::Ref, "ctRefChoiceFramePodr", "Подразделение:", "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ", "", "", "", "", "ctPanelOther="},
      {"IDOKAG_", K::Ref, "ctRefChoiceFrameOKAG", "Менеджер:", "", "", "", "", "", "ctPanelOther="},
      {"PRIMPP_", K::Text, "ctDBEditPrimPP", "Примечание в ПП:", "", "", "", "", "", " Дополнительно "},
      {"IDDOGPOST_", K::Ref, "ctRefChoiceFrameDogPost", "Договор:", "СПРАВОЧНИК.ДОГОВОРЫ", "", "", "", "", "ctGroupBoxPost= Поставка материалов "},
      {"IDKAGPOST_", K::Ref, "ctRefChoiceFrameKagPost", "Контрагент:", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "", "", "", "", "ctGroupBoxPost= Поставка материалов "},
      {"DOGTYPE_", K::Combo, "ctDBComboBoxDogType", "Тип договора:", ";Продажа;Сопровождение;ИТС", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"IDOBJ_", K::Ref, "ctRefChoiceFrameObj", "Объект:", "СПРАВОЧНИК.ОБЪЕКТЫ_СОПРОВОЖДЕНИЯ", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"ITSYPE_", K::Text, "ctDBEditItsType", "Тип ИТС:", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение ", "support"},
      {"FILENAME_", K::Text, "ctDBEditFileName", "Файл:", "", "", "", "", "", "ctGroupBoxSopr= Сопровождение "},
      {"OWNER_", K::Ref, "ctRefChoiceFrameKAGGK", "Контрагент:", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "", "", "", "ctTabSheetGK=Реестр госконтрактов", "", "budget"},
      {"AUKDATE_", K::Date, "ctDBDateEditAukDate", "Дата проведения аукциона, подведения итогов конкурса или итогов запроса котировок", "", "", "", "", "ctTabSheetGK=Реестр госконтрактов", "", "budget"},
      {"GKNUMIZV_", K::Text, "ctDBEditGKNumIzv", "Номер извещения о прведении торгов", "", "", "", "", "ctTabSheetGK=Реестр госконтрактов", "", "budget"},
      {"GKDESCR_", K::Text, "ctDBEditGKDescr", "Наименование:", "", "", "", "", "ctTabSheetGK=Реестр госконтрактов", " Реквизиты документа, подтверждающие основание заключения контракта ", "budget"},
      {"GKDATE_", K::Date, "ctDBDateEditGKDate", "Дата:", "", "", "", "", "ctTabSheetGK=Реестр госконтрактов", " Реквизиты документа, подтверждающие основание заключения контракта ", "budget"},
      {"GKNUM_", K::Text, "ctDBEditGKNum", "Номер:", "", "", "", "", "ctTabSheetGK=Реестр госконтрактов", " Реквизиты документа, подтверждающие основание заключения контракта ", "budget"},
      {"GKDATEREG_", K::Date, "ctDBDateEditGKDateReg", "Дата регистрации сведений о контракте:", "", "", "", "", "ctTabSheetGK=Реестр госконтрактов", " Регистрация сведений о контракте уполномоченным органом ", "budget"},
      {"GKREESNUM_", K::Text, "ctDBEditGKReesNum", "Номер реестровой записи:", "", "", "", "", "ctTabSheetGK=Реестр госконтрактов", " Регистрация сведений о контракте уполномоченным органом ", "budget"}}},
    // The settlement accounts of counterparties and of the legal entities (its rules: TR0503RefForm).
    {"TR0503RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общее"},
      {"IDKAZN_", K::Ref, "ctRefChoiceFrameKazn", "", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "", "", "", "", "ctGroupBoxBank= Расчетный счет "},
      {"IDBANK_", K::Ref, "ctRefChoiceFrameBank", "Банк:", "СПРАВОЧНИК.БАНКИ", "", "", "", "", "ctGroupBoxBank= Расчетный счет "},
      {"STHETKAZN_", K::Text, "ctDBEditSthetKazn", "Р/С:", "", "", "", "", "", "ctGroupBoxBank= Расчетный счет "},
      {"STHET_", K::Text, "ctDBEditSthet", "Р/С:", "", "", "", "", "", "ctGroupBoxBank= Расчетный счет "},
      {"IDVIDLS_", K::Ref, "ctRefChoiceFrameVidLS", "Вид ЛС:", "", "", "", "", "", "ctGroupBoxBank= Расчетный счет "},
      {"CODERPBS_", K::Text, "ctDBEditCodeRPBS", "Код РПБС", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "", "ctGroupBoxBank= Расчетный счет ", "budget"},
      {"TYPELS_", K::Radio, "ctDBRadioGroupTypeLS", " Тип счета ", "Рублевый=0;Валютный=1"},
      {"VIDLS_", K::Radio, "ctDBRadioGroupVidLS", " Вид счета ", "Расчетный=0;Ссудный=1;Депозитный=2;Иное=3"},
      {"OWNER_", K::Ref, "ctRefChoiceFrameOwner", "Контрагент:", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctPanelOwner="},
      {"ISKAZN_", K::Check, "ctDBCheckBoxIsKazn", "Расчеты через казначейство"},
      {"ISBANKDOP_", K::Check, "ctDBCheckBoxIsBankDop", "Дополнительные реквизиты банка"},
      {"FILIAL_", K::Text, "ctDBEditFilial", "Филиал", "", "", "", "", "", "ctGroupBoxBankDop= Банк (доп.) "},
      {"FILIALV_", K::Text, "ctDBEditFilialV", "в", "", "", "", "", "", "ctGroupBoxBankDop= Банк (доп.) "},
      {"IDBANKCOR_", K::Ref, "ctRefChoiceFrameBankCor", "Банк-корреспондент (непрямые расчеты)", "СПРАВОЧНИК.БАНКИ", "", "", "", "", "ctGroupBoxBankDop= Банк (доп.) "},
      {"STHETOPEN_", K::Text, "ctDBEditSthetOpen", "Счет открыт:", "", "", "", "", "", "ctPanelDate="},
      {"STHETCLOS_", K::Text, "ctDBEditSthetClos", "Счет закрыт:", "", "", "", "", "", "ctPanelDate="},
      {"MEMOKAG_", K::Memo, "ctDBMemoKAG", "", "", "", "", "", "ctTabSheetSettings=Настройка", "ctGroupBoxKAG= Корреспондент (получатель) "},
      {"DATEPROP_", K::Check, "ctDBCheckBoxDateProp", "Указывать в дате документа месяц прописью", "", "", "", "", "ctTabSheetSettings=Настройка", " Разное "},
      {"BEZKOP_", K::Check, "ctDBCheckBoxBezKop", "Указывать сумму без копеек, если она в целых рублях", "", "", "", "", "ctTabSheetSettings=Настройка", " Разное "},
      {"KPPINPP_", K::Check, "ctDBCheckBoxKPPinPP", "Всегда указывать КПП в платежных документах", "", "", "", "", "ctTabSheetSettings=Настройка", " Разное "},
      {"FULLKBK_", K::Check, "ctDBCheckBoxFullKBK", "Показывать КБК по внебюджету", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetSettings=Настройка", " Разное ", "budget"},
      {"ISFINUPR_", K::Check, "ctDBCheckBoxIsFinUpr", "Счет в ФинУправ.", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetSettings=Настройка", " Разное ", "budget"},
      {"ALLKBK_", K::Check, "ctDBCheckBoxAllKBK", "Не удалять повторяющиеся комбинации в КБК", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetSettings=Настройка", " Разное ", "budget"},
      {"INN_", K::Text, "ctDBEditINN", "ИНН:", "", "", "", "", "ctTabSheetSettings=Настройка", " ИНН, КПП контрагента (не обязательны для заполнения) "},
      {"KPP_", K::Text, "ctDBEditKPP", "КПП:", "", "", "", "", "ctTabSheetSettings=Настройка", " ИНН, КПП контрагента (не обязательны для заполнения) "},
      {"ISNOKBK_", K::Radio, "ctDBRadioGroupIsNoKBK", " КБК при выгрузке ПП ", "использовать=0;исключать=1;заменять \"0\"=2", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetSettings=Настройка", "", "budget"},
      {"FIELDLEN_", K::Text, "ctDBEditFieldLen", "Максимальная длина поля \"Назначение платежа\" (символов)", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetPurpose=Назначение платежа"},
      {"DECSEP_", K::Text, "ctDBEditDecSep", "Разделитель копеек", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetPurpose=Назначение платежа"},
      {"VIDKOP_", K::Check, "ctDBCheckBoxVidKop", "Печать \"00\" копеек", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetPurpose=Назначение платежа"},
      {"BUDGLEVEL_", K::Radio, "ctDBRadioGroupBudgLevel", " Уровень бюджета ",
       "федеральный бюджет=1;бюджет субъекта РФ=2;местный бюджет=3;бюджет Государственного внебюджетного фонда=4;"
       "бюджет территориального государственного внебюджетного фонда=5;средства юридического лица (автономного учреждения)=6",
       "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetBudget=Бюджетные реквизиты", "", "budget"},
      {"BUDGET_", K::Text, "ctDBEditBudget", " Бюджет ", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetBudget=Бюджетные реквизиты", "", "budget"},
      {"NAMEFO_", K::Text, "ctDBEditNameFO", "Финансовый орган ", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetBudget=Бюджетные реквизиты", "", "budget"},
      {"OKPOFO_", K::Text, "ctDBEditOKPOFO", "ОКПО:", "", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetBudget=Бюджетные реквизиты", "", "budget"},
      {"IDPPP_", K::Ref, "ctRefChoiceFramePPP", "Код главы по бюджетной классификации:", "СПРАВОЧНИК.ППП", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "", "", "ctTabSheetBudget=Бюджетные реквизиты", "", "budget"}}},
    // Additional data of a counterparty: three pages (its code and name are the counterparty's).
    {"TR0599RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения"},
      {"OKVED_", K::Text, "ctDBEditOKVED", "ОКВЭД:", "", "", "", "", "", " Коды "},
      {"OKVEDDESC_", K::Text, "ctDBEditOKVEDDescr", "Вид деятельности:", "", "", "", "", "", " Коды "},
      {"OKOPF_", K::Text, "ctDBEditOKOPF", "ОКОПФ:", "", "", "", "", "", " Коды "},
      {"OKOPFDESC_", K::Text, "ctDBEditOKOPFDescr", "Орг.-правовая форма:", "", "", "", "", "", " Коды "},
      {"OKFS_", K::Text, "ctDBEditOKFS", "ОКФС:", "", "", "", "", "", " Коды "},
      {"OKFSDESC_", K::Text, "ctDBEditOKFSDescr", "Форма собственности:", "", "", "", "", "", " Коды "},
      {"OGRN_", K::Text, "ctDBEditOGRN", "ОГРН:", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Государственная регистрация "},
      {"OGRNDATE_", K::Date, "ctDBDateEditOGRNDate", "Дата регистрации: ", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Государственная регистрация "},
      {"OGRNMNSN_", K::Text, "ctDBEditOGRNMNSN", "Налоговый орган: ", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Государственная регистрация "},
      {"OGRNMNSC_", K::Text, "ctDBEditOGRNMNSC", "Код нал.органа:", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Государственная регистрация "},
      {"SVID01_", K::Text, "ctDBEditSvid01", "Серия, номер:", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Свидетельство "},
      {"SVID02_", K::Date, "ctDBDateEditSvid02", "Дата регистрации: ", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Свидетельство "},
      {"SVID03_", K::Text, "ctDBEditSvid03", "Налоговый орган: ", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Свидетельство "},
      {"SVID04_", K::Text, "ctDBEditSvid04", "Код нал.органа:", "", "", "", "", "ctTabSheetRegistration=Регистрация", " Свидетельство "},
      {"PRIMPP_", K::Text, "ctDBEditPrimPP", "Примечание в ПП:", "", "", "", "", "ctTabSheetOthers=Дополнительно", " Дополнительно "}}},
    // Other income and expenses, reserves: the tax panel only outside budget mode.
    {"TR0801RefForm",
     {{"IDVPDR_", K::Ref, "ctRefChoiceFrameVidRash", "Вид:"},
      {"ENVDTYPE_", K::Radio, "ctDBRadioGroupENVD", "Отнесение расходов к ЕНВД", "Не относятся=0;Относятся=1;Распределяются=2", "", "", "", "", "", "commercial"},
      {"ISPRINNU_", K::Check, "ctDBCheckBoxIsPrinNU", "Расходы принимаются к налоговому учету", "", "", "", "", "", "", "commercial"}}},
    // Information files, blanks, money documents, tariffs (their rules: TNamedRowRefForm).
    {"TR0028RefForm",
     {{"FILETYPE_", K::Combo, "ctDBComboBoxFileType", "Тип файла:", ";VTS;XLS;RTF;TXT;TXTDOS"},
      {"FILENAME_", K::Text, "ctDBEditileName", "Имя файла:"},
      {"ISEXTPROG_", K::Check, "ctDBCheckBoxIsExtProg", "Редактировать внешней програмой"}}},
    {"TR0805RefForm", {{"KIND_", K::Text, "ctDBEditKind", "Описатель:"}}},
    {"TR0604RefForm", {{"ISADMPODR_", K::Check, "ctDBCheckBoxIsAdmPodr", "Административное подразделение"}}},
    {"TR0701RefForm",
     {{"OWNER_", K::Ref, "ctRefChoiceFrameVidBSO", "Вид бланков:"},
      {"SERIE_", K::Text, "ctDBEditSerie", "Серия:"},
      {"BNUM_", K::Text, "ctDBEditBNum", "Начальный номер:"},
      {"ENUM_", K::Text, "ctDBEditENum", "Конечный номер:"},
      {"SUMSEB_", K::Number, "ctDBEditSumSeb", "Цена:"}}},
    {"TR0702RefForm",
     {{"OWNER_", K::Ref, "ctRefChoiceFrameVidBSO", "Вид средств:"},
      {"SUMSEB_", K::Number, "ctDBEditSumSeb", "Номинал:"},
      {"IDEIZM_", K::Enum, "ctEnumChoiceFrameEdIzm", "Ед.измерения"}}},
    {"TR0029RefForm",
     {{"KIND_", K::Text, "ctDBEditKind", "Описатель:"},
      {"IDKAG_", K::Ref, "ctRefChoiceFrameKAG", "Основной поставщик:"},
      {"TAXLIMIT_", K::Number, "ctDBEditTaxLimit", "Тариф большой энергетики:"},
      {"IDEDIZM_", K::Ref, "ctRefChoiceFrameEdIzm", "Ед. измерения:"}}},
    {"TR0030RefForm",
     {{"IDKAG_", K::Ref, "ctRefChoiceFrameKAG", "Поставщик:"},
      {"TAXTYPE_", K::Radio, "ctDBRadioGroupTaxType", "Тип тирифа",
       "Обычный тариф=0;Теплоэнергия от котельных=1;Теплоэнергия для общежитий=2;Рыночный тариф электроэнергии=3"},
      {"PERCENT1_", K::Number, "ctDBEditPercent1", "1-ый квартал:", "", "", "", "", "", "Процент выставлений по рыночному тарифу элетроэнергии"},
      {"PERCENT2_", K::Number, "ctDBEditPercent2", "2-ый квартал:", "", "", "", "", "", "Процент выставлений по рыночному тарифу элетроэнергии"},
      {"PERCENT3_", K::Number, "ctDBEditPercent3", "3-ый квартал:", "", "", "", "", "", "Процент выставлений по рыночному тарифу элетроэнергии"},
      {"PERCENT4_", K::Number, "ctDBEditPercent4", "4-ый квартал:", "", "", "", "", "", "Процент выставлений по рыночному тарифу элетроэнергии"},
      {"IDLIMIT_", K::Ref, "ctRefChoiceFrameLimit", "Вид Лимита:"},
      {"TAXYEAR_", K::Number, "ctDBEditTaxYear", "Год действия:"},
      {"TAXEXIST_", K::Number, "ctDBEditTaxExist", "Действующий тариф:"},
      {"PROGINDEX_", K::Number, "ctDBEditProgIndex", "Прогнозный идекс:"},
      {"TAXNEW_", K::Number, "ctDBEditTaxNew", "Утвержденный тариф:"},
      {"TAXPROG_", K::Number, "ctDBEditTaxProg", "Прогнозный тариф:"}}},
    // The cost items of the ten kinds of cost accounts: one form, the extra column of each book.
    {"TR0301RefForm",
     {{"IDVIDRASH_", K::Enum, "ctEnumChoiceFrameVidRash", "Вид расходов:"},
      {"ENVDTYPE_", K::Radio, "ctDBRadioGroupENVD", "Отнесение расходов к ЕНВД", "Не относятся=0;Относятся=1;Распределяются=2",
       "СПРАВОЧНИК.СЗ_ОБЩИЙ", "", "", "", "", "commercial"},
      {"IDDKOSGU_", K::Ref, "ctRefChoiceFrameDKOSGU", "Детализация КОСГУ:", "", "СПРАВОЧНИК.СЗ_ОБЩИЙ", "", "", "", "", "budget"},
      {"ISBRKZ_", K::Check, "ctDBCheckBoxIsSame", "База распределения косвенных расходов", "", "СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"},
      {"ISESN_", K::Check, "ctDBCheckBoxIsSame", "Расходы по ЕСН", "", "СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ"},
      {"ISSPOT_", K::Check, "ctDBCheckBoxIsSame", "Списывать пропорц.остатку товаров", "", "СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ"}}},
    // The operations of table rows (their rules: TR0013RefForm).
    {"TR0013RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общее"},
      {"ISCREDIT_", K::Check, "ctDBCheckBoxDopVisible", "Признак расхода"},
      {"TYPEOPER_", K::Text, "ctDBEditTypeOper", "Тип операции (внутренний):"},
      {"TYPEOPERD_", K::Text, "ctDBEditTypeOperDop", "Тип операции (дополнительный):"},
      {"ISDOPGVIS_", K::Check, "ctDBCheckBoxDop2Visible", "Видимость д/с в таблице"},
      {"ISBALGVIS_", K::Check, "ctDBCheckBoxBal2Visible", "Видимость счета в таблице"},
      {"ISCORGVIS_", K::Check, "ctDBCheckBoxCor2Visible", "Видимость к/с в таблице"},
      {"ISNUGVIS_", K::Check, "ctDBCheckBoxNU2Visible", "Видимость НУ счета в табл."},
      {"IDACCBS_", K::Analit, "ctAnalitFrameBS", "Счет", "IDANL1BS_;IDANL2BS_;IDANL3BS_;IDANL4BS_;IDANL5BS_", "", "", "",
       "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCKS_", K::Analit, "ctAnalitFrameKS", "К.Сч.", "IDANL1KS_;IDANL2KS_;IDANL3KS_;IDANL4KS_;IDANL5KS_", "", "", "",
       "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCDS_", K::Analit, "ctAnalitFrameDS", "Дп.Сч.", "IDANL1DS_;IDANL2DS_;IDANL3DS_;IDANL4DS_;IDANL5DS_", "", "", "",
       "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCNS_", K::Analit, "ctAnalitFrameNS", "НУ.Сч.", "IDANL1NS_;IDANL2NS_;IDANL3NS_;IDANL4NS_;IDANL5NS_", "", "", "",
       "ctTabSheetTurnAccount=Настройка счетов", " По умолчанию "},
      {"IDACCFBS_", K::Ref, "ctRefChoiceFrameFltrAccount", "Счет:", "", "", "", "", "ctTabSheetTurnAccount=Настройка счетов", " Ограничения "},
      {"IDACCFKS_", K::Ref, "ctRefChoiceFrameCorFltrAccount", "Корр.счет:", "", "", "", "", "ctTabSheetTurnAccount=Настройка счетов",
       " Ограничения "},
      {"IDACCFDS_", K::Ref, "ctRefChoiceFrameDopFltrAccount", "Доп.счет:", "", "", "", "", "ctTabSheetTurnAccount=Настройка счетов",
       " Ограничения "},
      {"IDACCFNS_", K::Ref, "ctRefChoiceFrameNUFltrAccount", "НУ.счет:", "", "", "", "", "ctTabSheetTurnAccount=Настройка счетов",
       " Ограничения "},
      {"ACCDOBS_", K::Text, "ctDBEditDOAccount", "Счет: ", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения",
       " Дополнительные ограничения "},
      {"ACCDOKS_", K::Text, "ctDBEditDOCorAccount", "Корр.счет:", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения",
       " Дополнительные ограничения "},
      {"ACCDODS_", K::Text, "ctDBEditDODopAccount", "Доп.счет:", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения",
       " Дополнительные ограничения "},
      {"ACCDONS_", K::Text, "ctDBEditDONUAccount", "Счет НУ: ", "", "", "", "", "ctTabSheetDopFilters=Доп.ограничения",
       " Дополнительные ограничения "}}},
    // Revaluation coefficients: the coefficient edits are bound by the chosen year (TNamedRowRefForm).
    {"TR0109RefForm", {{"PRIZNAK_", K::Check, "ctDBCheckoxDown", "Понижающий"}}},
    // A child attending the institution, its payer and fee terms (rules: TNamedRowRefForm).
    {"TR0613RefForm",
     {{"IDFIZL_", K::Ref, "ctRefChoiceFrameFIZL", "Ф.И.О.", "", "", "", "", "", " Личные данные ребенка "},
      {"IDPLAT_", K::Ref, "RefChoiceFrame1", "Плательщик:"},
      {"VAROPL_", K::Radio, "ctDBRadioGroupVarOpl", " Вариант оплаты ",
       "Процент от основной ставки=0;Фиксированная ставка за месяц=1;Ставка за день=2"},
      {"PROPL_", K::Number, "ctDBEditPrOpl", "Процент от основной ставки:"},
      {"FIXSTAVKA_", K::Number, "ctDBEditFixStavka", "Фиксированная ставка за месяц:"},
      {"DAYSTAVKA_", K::Number, "ctDBEditDayStavka_", "Ставка за день:"},
      {"DATEP_", K::Date, "ctDBDateEditDateP", "Поступления:", "", "", "", "", "", " Даты "},
      {"DATEV_", K::Date, "ctDBDateEditDateV", "Выбытия:", "", "", "", "", "", " Даты "},
      {"PRKOMP_", K::Number, "ctDBEditPrKomp", "Процент компенсации:"}}},
    // Deferred income and expenses (the expense's rules: TR0804RefForm).
    {"TR0803RefForm",
     {{"SPISBDATE_", K::Date, "ctInitDateFrameBDateSpis", "Дата начала: ", "", "", "", "", "", " Списание: "},
      {"SPISEDATE_", K::Date, "ctInitDateFrameEDateSpis", "Дата окончания: ", "", "", "", "", "", " Списание: "}}},
    {"TR0804RefForm",
     {{"SPISBDATE_", K::Date, "ctInitDateFrameBDateSpis", "Дата начала: ", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Списание "},
      {"SPISEDATE_", K::Date, "ctInitDateFrameEDateSpis", "Дата окончания: ", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Списание "},
      {"PRIZNDATE_", K::Date, "ctInitDateFrameDatePriznan", "Дата признания:", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Расходы "},
      {"SUMRASH_", K::Number, "ctDBEditAllSum", "Общая сумма: ", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения", " Расходы "},
      {"NSR_", K::Radio, "ctDBRadioGroupNSR", " Назначение статьи расходов ",
       "Прочие расходы=0;На оплату труда=1;Долгосрочное страхование жизни=2;Страхование на оплату медицинских расходов=3;"
       "Страхование на случай смерти и утраты работоспособности=4", "", "", "", "ctTabSheetCommonInfo=Общие сведения"},
      {"SPR_", K::Radio, "ctDBRadioGroupSPR", " Способ признания расходов ", "По месяцам=0;По календарным дням=1;В особом порядке=2",
       "", "", "", "ctTabSheetCommonInfo=Общие сведения"},
      {"IDACCBU_", K::Analit, "ctAnalitFrameAccBU", "Счет ЗТ:", "IDANL1BU_;IDANL2BU_;IDANL3BU_;IDANL4BU_;IDANL5BU_", "", "", "", "ctTabSheetRashod=Отнесение расходов", "Бухгалтерский учет"},
      {"IDACCNU_", K::Analit, "ctAnalitFrameAccNU", "Счет НУ.:", "IDANL1NU_;IDANL2NU_;IDANL3NU_;IDANL4NU_;IDANL5NU_", "", "", "", "ctTabSheetRashod=Отнесение расходов", "Налоговый учет"},
      {"IDVR_", K::Ref, "ctRefChoiceFrameVR", "Вид расх.", "СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ", "", "", "", "ctTabSheetRashod=Отнесение расходов", "Налоговый учет"},
      {"IDACCESN_", K::Analit, "ctAnalitFrameAccESN", "Сч.ЕСН:", "IDANL1ESN_;IDANL2ESN_;IDANL3ESN_;IDANL4ESN_;IDANL5ESN_", "", "", "", "ctTabSheetFOT=Налоги с ФОТ"},
      {"IDACCNAL_", K::Analit, "ctAnalitFrameAccNal", "Сч.Нал.:", "IDANL1NAL_;IDANL2NAL_;IDANL3NAL_;IDANL4NAL_;IDANL5NAL_", "", "", "", "ctTabSheetFOT=Налоги с ФОТ"},
      {"IDNUVNACH_", K::Ref, "ctRefChoiceFrameNUVNach", "Вид нач.(НУ):", "СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ", "", "", "", "ctTabSheetFOT=Налоги с ФОТ"},
      {"PRCESNFB_", K::Number, "ctDBEditPrcESNFB", "ЕСН ФБ: % ставка", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"SUMESNFB_", K::Number, "ctDBEditSumESNFB", "Сумма налога", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"PRCESNFSS_", K::Number, "ctDBEditPrcESNFSS", "ЕСН ФСС: % ставка", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"SUMESNFSS_", K::Number, "ctDBEditSumESNFSS", "Сумма налога", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"PRCESNTFM_", K::Number, "ctDBEditPrcESNTFM", "ЕСН ТФОМС: % ставка", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"SUMESNTFM_", K::Number, "ctDBEditSumESNTFM", "Сумма налога", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"PRCESNFFM_", K::Number, "ctDBEditPrcESNFFM", "ЕСН ФФОМС: % ставка", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"SUMESNFFM_", K::Number, "ctDBEditSumESNFFM", "Сумма налога", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"PRCPFNC_", K::Number, "ctDBEditPrcPFNC", "ПФ нак.часть: % ставка", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"SUMPFNC_", K::Number, "ctDBEditSumPFNC", "Сумма налога", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"PRCPFSC_", K::Number, "ctDBEditPrcPFSC", "ПФ страх.часть: % ставка", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"SUMPFSC_", K::Number, "ctDBEditSumPFSC", "Сумма налога", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"PRCNSPZ_", K::Number, "ctDBEditPrcNSPZ", "ФСС НС и ПЗ: % ставка", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
      {"SUMNSPZ_", K::Number, "ctDBEditSumNSPZ", "Сумма налога", "", "", "", "", "ctTabSheetFOT=Налоги с ФОТ", " Налоги с ФОТ к распределению "},
     }},
    // Tax-accounting settings (their rules: TTaxSettingRefForm).
    {"TR1201RefForm",
     {{"IDACCNU_", K::Ref, "ctRefChoiceFrameDebetAccount", "Счет расчетов:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ"},
      {"KIND_", K::Text, "ctDBEditKind", "Описатель:"}}},
    {"TR1206RefForm",
     {{"IDACC_", K::Ref, "ctRefChoiceFrameAccount", "Счет :", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ"},
      {"IDGVR_", K::Ref, "ctRefChoiceFrameGVR", "Вид расходов:", "СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"},
      {"IDSZ_", K::Ref, "ctRefChoiceFrameSZ", "Статья затрат:", "СПРАВОЧНИК.СЗ_ОБЩИЙ"},
      {"BDATE_", K::Date, "ctDBEditBDate", "С даты: ", "", "", "", "", "", " Диапазон действия "},
      {"EDATE_", K::Date, "ctDBEditEDate", "по дату: ", "", "", "", "", "", " Диапазон действия "}}},
    {"TR1207RefForm",
     {{"IDACCBU_", K::Analit, "ctAnalitFrameBUAccount", "Счет БУ:", "IDANL1BU_;IDANL2BU_;IDANL3BU_;IDANL4BU_;IDANL5BU_"},
      {"ISANL1_", K::Check, "ctDBCheckBoxAnl1", ""},
      {"ISANL2_", K::Check, "ctDBCheckBoxAnl2", ""},
      {"ISANL3_", K::Check, "ctDBCheckBoxAnl3", ""},
      {"ISANL4_", K::Check, "ctDBCheckBoxAnl4", ""},
      {"ISANL5_", K::Check, "ctDBCheckBoxAnl5", ""},
      {"IDACCNU_", K::Analit, "ctAnalitFrameNUAccount", "Счет НУ:", "IDANL1NU_;IDANL2NU_;IDANL3NU_;IDANL4NU_;IDANL5NU_"},
      {"IDACCBUKS_", K::Ref, "ctRefChoiceFrameBUKSAccount", "Корр. Счет БУ:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ"},
      {"ISANL_", K::Check, "ctDBCheckBoxIsAnl", "Значение аналитики БУ", "", "", "", "", "", " Анализировать "},
      {"ISNUACC_", K::Check, "ctDBCheckBoxIsNuAcc", "Счет НУ из аналитики счета БУ", "", "", "", "", "", " Анализировать "},
      {"ISTYPENOM_", K::Check, "ctDBCheckBoxIsTypeNom", "Тип номенклатуры", "", "", "", "", "", " Анализировать "},
      {"TYPENOM_", K::Radio, "ctDBRadioGroupTypeNom", " Тип ном-ры ",
       "Товар=0;Продукция=1;Полуфабрикат=2;Работа=3;Услуга=4;Услуга ЕНВД=5;Поср.услуга в торговле=6", "", "", "", "", " Анализировать "},
      {"ISGVR_", K::Check, "ctDBCheckBoxIsGVR", "Группа видов расходов", "", "", "", "", "", " Анализировать "},
      {"IDGVR_", K::Ref, "ctRefChoiceFrameGVR", "Группа видов расх.:", "СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ", "", "", "", "", " Анализировать "},
      {"ISVPDR_", K::Check, "ctDBCheckBoxIsVPDR", "Вид прочих доходов и расходов", "", "", "", "", "", " Анализировать "},
      {"IDVPDR_", K::Ref, "ctRefChoiceFrameVPDR", "Вид прочих дох./расх.:", "СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ", "", "", "", "", " Анализировать "},
      {"ISPLENVD_", K::Check, "ctDBCheckBoxIsPlEnvd", "Плательщик ЕНВД", "", "", "", "", "", " Анализировать "},
      {"ISRUOR_", K::Check, "ctDBCheckBoxIsRazdOR", "Раздельный учет опт/розница", "", "", "", "", "", " Анализировать "},
      {"ISPRRASH_", K::Check, "ctDBCheckBoxIsPrRash", "Анализировать прямые расходы", "", "", "", "", "", " Анализировать "}}},
    // Allocation of indirect costs (their rules: TR0320RefForm).
    {"TR0320RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Счета"},
      {"IDACCKZ_", K::Analit, "ctAnalitFrameAccKZ", "Счет КЗ:", "IDANL1KZ_;IDANL2KZ_;IDANL3KZ_;IDANL4KZ_;IDANL5KZ_", "", "", "", "", "Счет косвенных затрат"},
      {"IDACCDT_", K::Analit, "ctAnalitFrameAccDT", "Счет Дт.:", "IDANL1DT_;IDANL2DT_;IDANL3DT_;IDANL4DT_;IDANL5DT_", "", "", "", "", "Счет распределения"},
      {"IDACCDTE_", K::Analit, "ctAnalitFrameAccDTE", "Счет Дт.:", "IDANL1DTE_;IDANL2DTE_;IDANL3DTE_;IDANL4DTE_;IDANL5DTE_", "", "", "", "", "Счет распределения"},
      {"ISESN_", K::Check, "ctDBCheckBoxIsESN", "Учесть только расходы по ЕСН", "", "", "", "", "", " Метод директ-костинг "},
      {"ISNOESN_", K::Check, "ctDBCheckBoxIsNoESN", "Не учитывать расходы по ЕСН", "", "", "", "", "", " Метод директ-костинг "},
      {"EXCLGVR_", K::Check, "ctDBCheckBoxGVR", "Исключить", "", "", "", "", "", "Группа видов расходов (НУ)"},
      {"ISKFNUVD_", K::Check, "ctDBCheckBoxKfNuVd", "Налогового учета", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "Применять коэффициент распределения "},
      {"ISKFTR_", K::Check, "ctDBCheckBoxKfTr", "Транспортных расходов", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "Применять коэффициент распределения "},
      {"ISKOEFF_", K::Check, "ctDBCheckBoxKoeff", "Общий", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "Применять коэффициент распределения "},
      {"ISBRPODR_", K::Check, "ctDBCheckBoxBrPodr", "Подразделение", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISBRVN_", K::Check, "ctDBCheckBoxBrVn", "Вид номенклатуры", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISSRPODR_", K::Check, "ctDBCheckBoxSrPodr", "Коэфф-ты счета распределения по участкам", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISBRNOM_", K::Check, "ctDBCheckBoxBrNom", "Номенклатуру", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISBRSZ_", K::Check, "ctDBCheckBoxBrSZ", "Статью затрат", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISBRCOL_", K::Check, "ctDBCheckBoxBrCol", "База распределения по количеству", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISNOTLINK_", K::Check, "ctDBCheckBoxNotLink", "База и КЗ не связаны", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISBRNATUR_", K::Check, "ctDBCheckBoxBrNatur", "Распределение по натуральным показателям", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISBRLIMIT_", K::Check, "ctDBCheckBoxBrLimit", "Распределять в пределах базы", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISBRSZLNK_", K::Check, "ctDBCheckBoxBrSzLnk", "Свзять БР и КЗ по статье затрат", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении базы распределения учитывать"},
      {"ISKZPODR_", K::Check, "ctDBCheckBoxKzPodr", "Подразделение", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении косвенных затрат учитывать"},
      {"ISKZGVR_", K::Check, "ctDBCheckBoxKzGVR", "Группу видов расходов (НУ)", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении косвенных затрат учитывать"},
      {"ISKZSZ_", K::Check, "ctDBCheckBoxKzSZ", "Статью затрат производства", "", "", "", "", "ctTabSheetSettings=Настройки распределения", "При определении косвенных затрат учитывать"},
      {"CHKSALDO_", K::Radio, "ctDBRadioGroupChkSaldo", "Учитывать сальдо", "Нет=0;Дт=1;Кт=2;Дт-Кт=3;Кт-Дт=4", "", "", "", "ctTabSheetSettings=Настройки распределения"}}},
    {"TR0321RefForm",
     {{"IDACCBS_", K::Analit, "ctAnalitFrameBS", "Счет:", "IDANL1BS_;IDANL2BS_;IDANL3BS_;IDANL4BS_;IDANL5BS_"},
      {"IDACCKS_", K::Analit, "ctAnalitFrameKS", "К. Счет", "IDANL1KS_;IDANL2KS_;IDANL3KS_;IDANL4KS_;IDANL5KS_"},
      {"TYPEOB_", K::Radio, "ctDBRadioGroupTypeOb", " Оборот ", "Дебет=0;Кредит=1;Дебет - Кредит=2"},
      {"ISVNOM0_", K::Check, "ctDBCheckBoxVNom0", "Товар", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISVNOM1_", K::Check, "ctDBCheckBoxVNom1", "Продукция", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISVNOM2_", K::Check, "ctDBCheckBoxVNom2", "Полуфабрикат", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISVNOM3_", K::Check, "ctDBCheckBoxVNom3", "Работа", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISVNOM4_", K::Check, "ctDBCheckBoxVNom4", "Услуга", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISVNOM5_", K::Check, "ctDBCheckBoxVNom5", "Услуга ЕНВД", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISVNOM6_", K::Check, "ctDBCheckBoxVNom6", "Поср.услуга в торговле", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISVNOM7_", K::Check, "ctDBCheckBoxVNom7", "Затрата", "", "", "", "", "", " Учет вида номенклатуры "},
      {"ISMINUS_", K::Check, "ctDBCheckBoxIsMinus", "Отрицательный знак", "", "", "", "", "", " Настройки "},
      {"ISOSPZ_", K::Check, "ctDBCheckBoxIsOsPZ", "Отдельные статьи прямых затрат", "", "", "", "", "", " Настройки "},
      {"ISUVNZT_", K::Check, "ctDBCheckBoxIsUvnZt", "Не учитывать ном-ру 'затрата'", "", "", "", "", "", " Настройки "},
      {"ISADMPODR_", K::Check, "ctDBCheckBoxIsAdmPodr", "Не учитывать адм.подразделения", "", "", "", "", "", " Настройки "},
      {"ISENVD_", K::Check, "ctDBCheckBoxIsEnvd", "База в части ЕНВД", "", "", "", "", "", " Настройки "},
      {"ISSEB_", K::Check, "ctDBCheckBoxIsSeb", "Себестоимость", "", "", "", "", "", " Настройки "},
      {"SUM_", K::Number, "ctDBEditSum", "Сумма в нат. ед.:"}}},
    // Items of nomenclature and materials (its rules and the price table: TR0202RefForm).
    {"TR0202RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общее"},
      {"IDEIZM_", K::Enum, "ctEnumChoiceFrameEdIzm", "Ед.изм.:"},
      {"NETTO_", K::Number, "ctDBEditNetto", "Вес.единицы:"},
      {"EDINBOX_", K::Number, "ctDBEditEdInBox", "Ед. в упаковке:"},
      {"KIND_", K::Radio, "ctDBRadioGroupKind", " Тип ",
       "Товар=0;Продукция=1;Полуфабрикат=2;Работа=3;Услуга=4;Услуга ЕНВД=5;Поср.услуга в торговле=6;Затрата=7", "", "СПРАВОЧНИК.МАТЕРИАЛЫ"},
      {"IDVIDNOM_", K::Ref, "ctRefChoiceFrameVidNom", "Вид номенклат.:", "СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ", "", "", "", "", "ctPanelVidNom="},
      {"STNDS_", K::Number, "ctDBEditNDS", "НДС (%):", "", "", "", "", "", "ctGroupBoxNalog= Налоги "},
      {"IDACCNOM_", K::Ref, "ctRefChoiceFrameAccNom", "Счет учета:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "", "ctPanelAccount="},
      {"GRUPIMU_", K::Radio, "ctDBRadioGroupGrupImu", " Группа имущества ",
       "особо ценное движимое  =2;иное движимое=3;предметы лизинга=4"},
      {"NOINPLIST_", K::Check, "ctDBCheckBoxNoInPList", "Не включать в прайс-лист", "", "", "", "", "ctTabSheetPrices=Цены"},
      {"PLANSEB_", K::Number, "ctDBEditPlanSeb", "Учетная цена(плановая с/с): ", "", "", "СПРАВОЧНИК.МАТЕРИАЛЫ", "", "ctTabSheetPrices=Цены"},
      {"TNPERCENT_", K::Number, "ctDBEditTnPercent", "Торговая наценка:", "", "", "СПРАВОЧНИК.МАТЕРИАЛЫ", "", "ctTabSheetPrices=Цены"},
      {"COUNTRY_", K::Text, "ctDBEditCountry", "Страна происх.:", "", "", "", "", "ctTabSheetOther=Дополнительно"},
      {"GTD_", K::Text, "ctDBEditGTD", "Номер ГТД:", "", "", "", "", "ctTabSheetOther=Дополнительно"},
      {"SERTIF_", K::Text, "ctDBEditSertif", "Сертификат:", "", "", "", "", "ctTabSheetOther=Дополнительно"},
      {"KOEFF_", K::Number, "ctDBEditKoeff", "Весовой коэфф.(для расч.себ.прод.):", "", "", "СПРАВОЧНИК.МАТЕРИАЛЫ", "", "ctTabSheetOther=Дополнительно", "ctGroupBoxOther= Прочее "},
      {"ISINVIB_", K::Check, "ctDBCheckBoxIsInVib", "Использовать в постоянно открытой выборке", "", "", "СПРАВОЧНИК.МАТЕРИАЛЫ", "", "ctTabSheetOther=Дополнительно", "ctPanelIsInVib="}}},
    // Non-financial assets (its rules: TR0102RefForm).
    {"TR0102RefForm",
     {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Общие сведения"},
      {"CODEDOP_", K::Text, "ctDBEditCodeDop", "№ инв.карточки::", "", "", "", "", "", "ctPanelCodeDop="},
      {"FULLDESCR_", K::Text, "ctDBEditFullDescr", "Наим.(полное):"},
      {"IDOKOF_", K::Ref, "ctRefChoiceFrameOKOF", "ОКОФ:", "СПРАВОЧНИК.ОКОФ"},
      {"ISCOLUT_", K::Check, "ctDBCheckBoxIsColit", "Количественный учет"},
      {"TYPENFA_", K::Combo, "ctDBComboBoxTypeNFA", "Тип НФА:", "ОС;НМА;НПА"},
      {"IFIN_", K::Combo, "ctDBComboBoxIFin", "ИФ:", "", "", "", "", "", "ctPanelIFin=", "budget"},
      {"IDACCNOM_", K::Ref, "ctRefChoiceFrameAccNom", "Счет учета:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ"},
      {"IDKBK_", K::Ref, "ctRefChoiceFrameKBK", "КБК:", "СПРАВОЧНИК.КБК", "", "", "", "", "ctPanelKBK=", "budget"},
      {"IDVIDNOM_", K::Ref, "ctRefChoiceFrameVidNFA", "Вид НФА:", "СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"},
      {"SUMPS_", K::Number, "ctDBEditPS", "Перв.ст-ть:", "", "", "", "", "", "ctPanelCost="},
      {"SUMNUPS_", K::Number, "ctDBEditNuPS", "НУ:", "", "", "", "", "", "ctPanelCost="},
      {"COLPS_", K::Number, "ctDBEditCol", "Кол-во:", "", "", "", "", "", "ctPanelCost="},
      {"SUMEDPS_", K::Number, "ctDBEditEdPS", "Ст-ть ед.:", "", "", "", "", "", "ctPanelCost="},
      {"SUMNUEDPS_", K::Number, "ctDBEditNuEdPS", "НУ:", "", "", "", "", "", "ctPanelCost="},
      {"ISCLOSED_", K::Check, "ctDBCheckBoxIsClosed", "Ограничения корректировки"},
      {"ISSUMUT_", K::Check, "ctDBCheckBoxIsSumUt", "Только суммовой учет"},
      {"GRUPIMU_", K::Radio, "ctDBRadioGroupGrupImu", " Группа имущества ",
       "недвижимое=1;особо ценное движимое=2;иное движимое=3;предметы лизинга=4"},
      {"AMSPOSOB_", K::Radio, "ctDBRadioGroupSposob", " Способ амортизации (списания)  ",
       "Не начислять=0;Линейный способ=1;100 % при вводе в эксплуатацию=2;Списывать при вводе в эксплуатацию=3;"
       "Начислять износ (1 раз в год)=4;Учитывать в составе МПЗ=5", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxBU= Бухгалтерский учет "},
      {"IDACCAM_", K::Ref, "ctRefChoiceFrameAccAmortization", "Счет начисления амортизации:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxBU= Бухгалтерский учет "},
      {"SROKPI_", K::Number, "ctDBEditSrokPI", "Срок пол.исп.(мес.):", "", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxBU= Бухгалтерский учет "},
      {"IDACCZB_", K::Ref, "ctRefChoiceFrameAccZB", "Счет учета за балансом:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxBU= Бухгалтерский учет "},
      {"PRIZNOS_", K::Text, "ctDBEditYearIznos", "% износа:", "", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxBU= Бухгалтерский учет "},
      {"IDMPZ_", K::Ref, "ctRefChoiceFrameMPZ", "МПЗ:", "СПРАВОЧНИК.МАТЕРИАЛЫ", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxBU= Бухгалтерский учет "},
      {"SPECKF_", K::Number, "ctDBEditSpecKF", "Коэф. по  ОС введ. в эксп. до 01.01.2002:", "", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxBU= Бухгалтерский учет "},
      {"NAMSPOSOB_", K::Radio, "ctDBRadioGroupNalogSposob", " Способ амортизации (списания) ",
       "Не начислять=0;Линейный способ=1;100% при вводе в эксплуатацию=2;Включить в состав расходов=3", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxNU= Налоговый учет "},
      {"IDACCNAM_", K::Ref, "ctRefChoiceFrameNalogAccAmortization", "Счет начисления амортизации:", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxNU= Налоговый учет "},
      {"NSROKPI_", K::Number, "ctDBEditNUSrokPI", "Срок пол.исп.(мес.):", "", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxNU= Налоговый учет "},
      {"NSPECKF_", K::Text, "ctDBEditNSpecKf", "Спец. коэф.:", "", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxNU= Налоговый учет "},
      {"IDAMGROUP_", K::Ref, "ctRefChoiceFrameAmGroup", "Ам.группа:", "СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ", "", "", "", "ctTabSheetAmortization=Амортизация", "ctGroupBoxNU= Налоговый учет "},
      {"FACTORY_", K::Text, "ctDBEditFactory", "Завод, изготовитель:", "", "", "", "", "ctTabSheetIndividual=Характеристики"},
      {"PASSPORT_", K::Text, "ctDBEditPassport", "Паспорт, модель, ...:", "", "", "", "", "ctTabSheetIndividual=Характеристики"},
      {"FACTNUM_", K::Text, "ctDBEditFactNum", "Заводской номер:", "", "", "", "", "ctTabSheetIndividual=Характеристики"},
      {"PURPOSE_", K::Text, "ctDBEditPurpose", "Назначение объекта:", "", "", "", "", "ctTabSheetIndividual=Характеристики"},
      {"FACTDATE_", K::Date, "ctDBDateEditFactDate", "Дата выпуска:", "", "", "", "", "ctTabSheetIndividual=Характеристики"},
      {"CHARACT_", K::Memo, "ctDBMemoCharacteristic", "Характеристики:", "", "", "", "", "ctTabSheetIndividual=Характеристики"}}},
    {"TR0101RefForm", {{"IDVIDNOM_", K::Ref, "ctRefChoiceFrameVidNFA", "Вид НФА:"}}},
    {"TR0105RefForm", {{"IDPGROUP_", K::Ref, "ctRefChoiceFramePGroup", "Гр.переоценки:"}}},
    // The data dictionary's table, column and index descriptors (their rules: TS0001RefForm,
    // TS0002RefForm, TS0003RefForm).
    {"TS0001RefForm",
     {{"KIND_", K::Text, "ctDBEditKind", "Описатель"},
      {"TABLETYPE_", K::Radio, "ctDBRadioGroupTypeTable", "Тип таблицы", "Системная=1;Общая=2;Локальная=3"}}},
    {"TS0002RefForm",
     {{"KIND_", K::Text, "ctDBEditKind", "Описатель"},
      {"FIELD_NAME", K::Text, "ctDBEditFieldName", "Имя поля"},
      {"FIELD_TYPE", K::Radio, "ctDBRadioGroupFieldType", " Тип ", "Символьное=C;Числовое=N;Логическое=L;Дата=D;Мемо=M;Булево=B"},
      {"FIELD_LEN_", K::Number, "ctDBEditFieldLen", "Длина поля"},
      {"FIELD_DEC_", K::Number, "ctDBEditFieldDec", "Точность"},
      {"DEFVALUE_", K::Text, "ctDBEditDefvalue", "По умолчанию"},
      {"TYPETXT_", K::Combo, "ctDBComboBoxTypeTxt", "Тип значения"},
      {"ISJINFO_", K::Check, "ctDBCheckBoxIsJInfo", "В журнал документов"},
      {"COLUMN_", K::Text, "ctDBEditColumn", "Заголовок"},
      {"ISFILTER_", K::Check, "ctDBCheckBoxIsFilter", "Входит в фильтр"},
      {"ISCOLUMN_", K::Check, "ctDBCheckBoxIsColumn", "Видимость в таблице"},
      {"ISPADL_", K::Check, "ctDBCheckBoxIsPadl", "Выравнивать вправо"},
      {"PERIODIC_", K::Check, "ctDBCheckBoxIsColumnEditInGrid", "Редактировать в таблице в документах"},
      {"ISDEFCOL_", K::Check, "ctDBCheckBoxIsDefCol", "Колонка по умолчанию"}}},
    {"TS0003RefForm",
     {{"DESC_", K::Check, "ctDBCheckBoxDesc", "Упорядочить по убыванию"}, {"EXPRES_", K::Check, "ctDBCheckBoxExpres", "Составной индекс"}}},
    // Access rights and the rights template (their rules: TR0026RefForm, TR0027RefForm).
    {"TR0026RefForm",
     {{"ISREAD_", K::Check, "ctDBCheckBoxRead", "Доступ, чтение"}, {"ISWRITE_", K::Check, "ctDBCheckBoxWrite", "Корректировка"}}},
    {"TR0027RefForm",
     {{"KIND_", K::Text, "ctDBEditKind", "Описатель"},
      {"HELPCONT_", K::Number, "ctDBEditHelpContext", "Контекст Help-а:"},
      {"ISREAD_", K::Check, "ctDBCheckBoxIsRead", "Чтение", "", "", "", "", "", "ctGroupBoxKadrReadWrite= Кадры (доступ) ", "lort"},
      {"ISWRITE_", K::Check, "ctDBCheckBoxIsWrite", "Запись", "", "", "", "", "", "ctGroupBoxKadrReadWrite= Кадры (доступ) ", "lort"}}},
    {"TDirNomRefForm",
     {{"IDACCNOM_", K::Ref, "ctRefChoiceFrameAccNom", "Счет учета:"},
      {"IDVIDNOM_", K::Ref, "ctRefChoiceFrameVidNom", "Вид МПЗ.:"}}},
};

}  // namespace

// Hands out the table itself by reference, not a copy. The list is a namespace-level object filled
// while the program starts, and the language does not fix that moment against the static objects
// of other source files, so it should be read from code that runs after start-up and not from
// another static initialiser.
const QList<TElementFormKey>& ElementFormKeys()
{
    // The reference stays valid for the life of the program, since kKeys is constant and never
    // rebuilt; a caller may keep it.
    return kKeys;
}

namespace {
// The run-time counterpart of kFields: form class to field list. AddElementFormFields is its one
// writer and ElementFormFields its reader. Being inside a function, the table exists from the
// first call on, so a list can be added even from another file's static initialiser, which would
// not hold for a plain namespace-level object.
QHash<QString, QList<TElementFieldDescr>>& AddedFields()
{
    // One table for the whole process, empty until something is added and never cleared here. A
    // list added once therefore holds for each form of that class opened later, whatever book it
    // is opened from.
    static QHash<QString, QList<TElementFieldDescr>> fields;
    // A reference to the live table is returned; AddElementFormFields relies on this, since
    // inserting into a copy would be lost at once.
    return fields;
}
}  // namespace

// Gives a form class its list at run time. In spite of the name the list replaces and does not
// extend: a second call for the same class drops the first list, and an added list hides the
// class's entry in kFields completely. Forms already open keep their controls, because the list is
// read once, in the constructor.
void AddElementFormFields(const QString& formClass, const QList<TElementFieldDescr>& fields)
{
    // The descriptions hold plain character pointers, and the table copies the pointers and not
    // the text. The text behind them has to live as long as the entry does; string literals meet
    // this, the buffer of a temporary string would not.
    AddedFields().insert(formClass, fields);
}

// Finds the list of a class in two steps, the lists added at run time first and the built-in table
// second, and returns it by value. The copy is cheap, as QList shares its data until someone
// writes to it, and the caller may walk it while the tables change.
QList<TElementFieldDescr> ElementFormFields(const QString& formClass)
{
    // Presence is tested and not emptiness, so an empty list that was added on purpose also wins:
    // the form then has no described controls even if kFields holds some for it.
    if (AddedFields().contains(formClass))
        return AddedFields().value(formClass);
    // A straight search in which the first match wins, so a second entry for the same class would
    // never be reached. The search runs once per opened window, which keeps its cost out of sight.
    for (const TClassFields& c : kFields)
        if (formClass == QLatin1String(c.FormClass))
            return c.Fields;
    // A class that neither table knows is no error. The constructor then runs its loop zero times
    // and leaves the window with what the base provides; TDirRefForm, which serves many kinds, has
    // no entry in kFields.
    return {};
}

// Makes the whole body of the window in one pass over the field list. Each row is first checked
// against the book and the program's mode, then gets its page, then its group, then its control,
// and at the end the control is tied to the record. Pages and groups come into being at the first
// row that needs them, so one that has all its rows filtered out never appears. The record's
// values are loaded once, after the last control stands. Without a book the controls are still
// made, but the choice frames stay unbound and disabled.
TDataElementRefForm::TDataElementRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption,
                                         int imageIndex)
    : TCustomElementRefForm(kind, book, caption, imageIndex)
{
    FormClass = formClass;
    // Read once and kept as a local copy. The text pointers inside are used only during this
    // constructor by the code here; names and captions are turned into QString before they go to
    // the widgets.
    const QList<TElementFieldDescr> fields = ElementFormFields(formClass);
    // The key of the opened book, which decides the rows limited to certain books: one class may
    // serve several books and differ by a row or two. Without a book the key is empty; rows
    // limited to some books are then left out, while lists of books to hide from have no effect.
    const QString bookKey = FReference ? FReference->TableKey : QString();
    // Tells whether the book is in a list of keys joined by semicolons. Whole keys are compared,
    // so a key that is the beginning of another one does not match it. Empty parts are dropped,
    // which makes an empty list match nothing, not even an empty book key; the filter further down
    // depends on that.
    auto listed = [&bookKey](const char* list) {
        return QString::fromUtf8(list).split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(bookKey);
    };
    // Pages by object name ("ctTabSheetCommonInfo" is the base's first page), each with one column
    // of rows; a group is a framed column of rows inside its page.
    QHash<QString, QFormLayout*> pages;
    // Returns the column of rows of a page and creates the page on first mention. The text is
    // "name=caption"; an empty text means the base's first page. For "ctTabSheetGK=Реестр
    // госконтрактов" the first call adds a tab with that caption and later calls find it by the
    // name "ctTabSheetGK". The caption of an added page is thus taken from its first mention, and
    // other wording in later rows changes nothing.
    auto pageLayout = [this, &pages](const QString& page) -> QFormLayout* {
        // The first equals sign divides name and caption. When there is none the result is -1, and
        // QString::left with a negative length returns the whole text, so a bare name still works
        // and later serves as its own caption.
        const int eq = page.indexOf(QLatin1Char('='));
        const QString name = page.isEmpty() ? QStringLiteral("ctTabSheetCommonInfo") : page.left(eq);
        // The base's page exists already, so its caption can only be changed, and this happens on
        // each row that carries one. Rows with an empty page text leave the caption alone. This
        // test has to stand before the lookup below, because that page is usually found there and
        // the function returns early.
        if (eq > 0 && name == ctTabSheetCommonInfo->objectName())
            ctPageControl->setTabText(0, page.mid(eq + 1));
        // QHash::value gives a null pointer for a name it does not hold, so the test covers both
        // looking up and finding nothing.
        if (QFormLayout* form = pages.value(name))
            return form;
        // The base's page is the starting assumption and is kept for the first call with its name;
        // another name replaces it with a new widget below.
        QWidget* sheet = ctTabSheetCommonInfo;
        if (name != ctTabSheetCommonInfo->objectName()) {
            // Made without a parent because addTab takes the page over. The object name is set so
            // that code which looks children up by name can find the page.
            sheet = new QWidget;
            sheet->setObjectName(name);
            // The outer layout has to exist before the tab is used: the lines below, the stretch
            // at the end of the constructor and FitBodyToRoom all expect a page to hold a box
            // layout with the form of rows inside it.
            new QVBoxLayout(sheet);
            ctPageControl->addTab(sheet, eq > 0 ? page.mid(eq + 1) : name);
            // With a second page the user needs the tabs to reach it, so the bar is made visible
            // whatever its state was before.
            ctPageControl->tabBar()->show();
        }
        auto* form = new QFormLayout;
        // The cast is unchecked, so each page that comes here must have a box layout. That holds
        // for the pages made above; for the first page it is a demand on the base class. Adding
        // the form to the page's layout also gives it its parent widget, which the main loop asks
        // for.
        static_cast<QBoxLayout*>(sheet->layout())->addLayout(form);
        // Stored under the bare name without the caption, so that rows with different caption
        // text, or none, still meet on the same page.
        pages.insert(name, form);
        return form;
    };
    // Creates the rows of the first page in advance. That page exists in any case, and this way
    // its layout is there even when the list is empty or its rows all name other pages.
    pageLayout(QString());
    // The frame that is open for rows at the moment, carried from one row to the next. Skipped
    // rows and rows that merely caption a page leave it as it is, so a row filtered out in the
    // middle of a group does not split the frame.
    QGroupBox* group = nullptr;
    // Page text and group text of the open frame. Both are kept because the same title occurs on
    // different pages: " Разное " or " Коды " on another page must not continue a frame that
    // stands elsewhere.
    QString groupKey;
    // May be null, and each use below allows for it. With neither a data context nor a console the
    // form shows the rows for commercial use outside ЛОРТ, without the support rows.
    TDnDataContext* ctx = DnDataContext();
    // Read once for the whole window; the words "budget" and "commercial" are the two answers to
    // this one question, so a row marked with both would never be shown.
    const bool budget = ctx && ctx->BudgetMode();
    TAppConsole* console = AppConsole();
    // Depends on the console and not on the data context, so it can be true or false in either
    // accounting mode; that is why a row may combine it with the mode.
    const bool lort = console && console->ApplicationKind == QStringLiteral("ЛОРТ");
    // The support rows need the general option to be exactly "1" after trimming, and they are off
    // in ЛОРТ whatever the option says. A row marked "lort,support" could therefore never appear.
    const bool support = !lort && ctx && ctx->GeneralOption(QStringLiteral("_ISSOPR_")).trimmed() == QLatin1String("1");
    // Every condition of the list holds ("budget,notlort").
    auto shownNow = [budget, lort, support](const char* when) {
        // An empty list gives no parts and the row is shown. A word that matches none of the known
        // ones fails the test, so a misspelt condition hides its row without any message. A new
        // condition needs its word added here before a row may use it.
        for (const QString& w : QString::fromLatin1(when).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!((w == QLatin1String("budget") && budget) || (w == QLatin1String("commercial") && !budget)
                  || (w == QLatin1String("lort") && lort) || (w == QLatin1String("notlort") && !lort)
                  || (w == QLatin1String("support") && support)))
                return false;
        // Reached when no word has failed. For "budget,notlort" in budget mode outside ЛОРТ both
        // words pass and the row is shown; in ЛОРТ the second word fails and the loop has already
        // returned.
        return true;
    };
    // The text members of a description are dereferenced without a null test, so each must point
    // to a string, an empty one at least. An empty string is the sign for "not given" all through
    // the loop.
    for (const TElementFieldDescr& f : fields) {
        // Three filters in turn: the row is limited to other books, the row is hidden for this
        // book, or a condition does not hold. Skipping comes before anything is created, so a page
        // or frame named by skipped rows alone is never made. TR0301RefForm depends on this: three
        // of its check boxes carry the same object name, and each is limited to a different book,
        // so at most one of them exists.
        if ((*f.OnlyFor && !listed(f.OnlyFor)) || listed(f.HiddenFor) || !shownNow(f.When))
            continue;
        // Such a row creates or captions its page and nothing else. It passes the filters above
        // first, so a caption can also depend on the book or the mode. Since the open group is not
        // reset, the row does not end a frame.
        if (!*f.Column) {  // a page's caption alone
            pageLayout(QString::fromUtf8(f.Page));
            continue;
        }
        // For an empty page text this is the first page again, so rows without a page return there
        // even after rows of other pages.
        QFormLayout* form = pageLayout(QString::fromUtf8(f.Page));
        // A layout nested in another reports the widget of the outermost one, so this is the page
        // itself. It becomes the parent of the control, unless a group takes its place below.
        QWidget* sheet = form->parentWidget();
        // Built from the page text as written. The first page can be written as an empty text or
        // by its name, and the two give different keys though the page is the same; rows of one
        // group should therefore write the page in the same way.
        const QString thisGroup = QString::fromUtf8(f.Page) + QLatin1Char('|') + QString::fromUtf8(f.Group);
        if (*f.Group) {
            // A new frame is opened when none is open or when page or group differ from the row
            // before. Take rows with the groups A, A, B, A: they give three frames, the last one a
            // second A, because closed frames are not searched for.
            if (!group || groupKey != thisGroup) {
                // "ctGroupBoxName=Title" names the group; a bare title leaves it unnamed.
                const QString groupText = QString::fromUtf8(f.Group);
                // Only a text starting with "ct" is split, so a plain title may contain an equals
                // sign. "ctGroupBoxReg= Регистры " gives the name ctGroupBoxReg and the title with
                // its spaces; "ctPanelDop=" gives a name and an empty title, that is, a frame
                // without a heading that code can still find by name.
                const int eq = groupText.startsWith(QLatin1String("ct")) ? groupText.indexOf(QLatin1Char('=')) : -1;
                group = new QGroupBox(eq > 0 ? groupText.mid(eq + 1) : groupText, sheet);
                if (eq > 0)
                    group->setObjectName(groupText.left(eq));
                // Installed on the frame by its constructor. It is the layout that the rows are
                // put in further down, and AddButtonBeside later recognises a grouped edit by it.
                new QFormLayout(group);
                // The frame takes a full row of the page, across both the label and the field
                // column, at the place of its first row.
                form->addRow(group);
                groupKey = thisGroup;
            }
            // The unchecked cast is right as long as frames get their layout in the branch above
            // and nowhere else in this loop. From here on "form" means the rows of the frame and
            // no longer those of the page.
            form = static_cast<QFormLayout*>(group->layout());
            sheet = group;
        } else {
            // A row without a group ends the open frame. Should the next row name the same group
            // again, it gets a frame of its own.
            group = nullptr;
        }
        // Each branch of the switch has to set this, because the lines after it use the control
        // without a test. A new member of TBindKind therefore needs its branch here, and also a
        // decision in the two tests by kind below the switch.
        QWidget* control = nullptr;
        switch (f.Kind) {
        case K::Text:
        case K::Number:
            // Numbers are typed in the same plain edit as text; nothing is restricted here. The
            // kind handed to Bind later is what tells the two apart.
            control = new QLineEdit(sheet);
            break;
        case K::Check:
            // The box carries its caption itself, which is why the row gets no label further down.
            // Some rows have an empty caption, such as the boxes of the analytics table in
            // TR0002RefForm.
            control = new QCheckBox(QString::fromUtf8(f.Caption), sheet);
            break;
        case K::Memo:
            // Filled and read through Bind like the line edits. Most memo rows have no caption,
            // since the title of their group does that work.
            control = new QPlainTextEdit(sheet);
            break;
        case K::Combo: {
            auto* combo = new QComboBox(sheet);
            // (An empty item stands for no value: ";VTS;XLS" begins with one.)
            combo->addItems(QString::fromUtf8(f.Items).split(QLatin1Char(';')));
            control = combo;
            break;
        }
        case K::Radio: {
            // The group of buttons is itself a framed box, so its caption becomes the title of
            // that box, and the box as a whole is the control that is bound and named.
            auto* radio = new QGroupBox(QString::fromUtf8(f.Caption), sheet);
            auto* column = new QVBoxLayout(radio);
            // Each part is "caption=value". Empty parts are dropped, so a stray semicolon does not
            // make an empty button. The buttons share one parent, and Qt then lets only one of
            // them be on at a time.
            for (const QString& item : QString::fromUtf8(f.Items).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // The last equals sign is taken, so a caption may contain one itself while the
                // value may not. For "100 % при вводе в эксплуатацию=2" the caption is the text
                // before the sign and the value is "2".
                const int eq = item.lastIndexOf(QLatin1Char('='));
                auto* button = new QRadioButton(item.left(eq), radio);
                // The stored value stays text and is independent of the button's position. That
                // allows codes such as "C" and "N" in TS0002RefForm and lists that do not start at
                // 0, as the one beginning with 2 for GRUPIMU_ in TR0202RefForm.
                button->setProperty("Value", item.mid(eq + 1));
                column->addWidget(button);
            }
            control = radio;
            break;
        }
        case K::Ref: {
            // A choice frame works on the record by itself: it gets the data set and the column
            // here and is left out of Bind later. It is created in any case, so that the window
            // looks the same when the column is missing.
            auto* frame = new TRefChoiceFrame(sheet);
            frame->ctLabel->setText(QString::fromUtf8(f.Caption));
            // Null when the form was opened without a book or the book has no data set. The frame
            // then stays a caption with an empty edit and is disabled below.
            TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
            // A description may name a column that this book's table lacks, since a class can
            // serve several books. Binding is then left out, and without the mark set below the
            // destructor leaves the frame alone too.
            if (set && set->ctClientDataSet1->FindField(QString::fromLatin1(f.Column))) {
                // The book named by the description where the dictionary names none.
                if (*f.Items && set->GetFieldProperty(QStringLiteral("TypeTXT"), QString::fromLatin1(f.Column)).trimmed().isEmpty())
                    frame->RefTableKey = QString::fromUtf8(f.Items);
                // The book's key has to be settled by now, so the fallback above comes first; then
                // the frame learns its column, and Init follows. The analytics branch keeps the
                // same order.
                frame->SetDataSource(set, QString::fromLatin1(f.Column));
                frame->Init();
                // Notes that Init was called, for the destructor, which calls Done on marked
                // frames and no others.
                frame->setProperty("Initialised", true);
            }
            // Set after Init and outside the test, so every frame made here has it. A choice
            // changes the record and not a bound control, so the form has to be told that there is
            // something to save.
            frame->OnChoose = [this](TRefChoiceFrame*) { MarkModified(); };
            control = frame;
            break;
        }
        case K::Enum: {
            // A drop-down list of a whole book. Unlike the reference frame it is opened and closed
            // by separate calls, OpenReference here and CloseReference in the destructor.
            auto* frame = new TEnumChoiceFrame(sheet);
            frame->ctLabel->setText(QString::fromUtf8(f.Caption));
            TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
            if (set && set->ctClientDataSet1->FindField(QString::fromLatin1(f.Column))) {
                // The order of preference is the reverse of that for a reference frame: here the
                // description wins and the dictionary is asked only when the description names no
                // book. Naming a book in an enum row therefore overrides the dictionary, while in
                // a reference row it only fills a gap.
                frame->TableKey = *f.Items ? QString::fromUtf8(f.Items)
                                           : set->GetFieldProperty(QStringLiteral("TypeTXT"), QString::fromLatin1(f.Column)).trimmed();
                frame->Bind(set, QString::fromLatin1(f.Column));
                // A column whose book nobody names stays an empty list.
                if (!frame->TableKey.isEmpty()) {
                    // The list is opened before the text is fetched, so that the entry belonging
                    // to the stored value can be looked up in it.
                    frame->OpenReference();
                    frame->FieldGetText();
                }
                // Set even when no book was named and nothing was opened, so the destructor calls
                // CloseReference for such a frame as well.
                frame->setProperty("Initialised", true);
            }
            // A choice (the frame writes it into the record) marks the form modified.
            connect(frame->ctDBComboBox, &QComboBox::activated, this, [this] { MarkModified(); });
            control = frame;
            break;
        }
        case K::Analit: {
            // An account together with its analytic values. The row's column holds the account,
            // and its item list holds the columns of the values.
            auto* frame = new TAnalitFrame(sheet);
            TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
            if (set && set->ctClientDataSet1->FindField(QString::fromLatin1(f.Column))) {
                // The account is one of the chart's, whether or not the dictionary names the book.
                if (frame->ctAccountFrame && frame->ctAccountFrame->RefTableKey.isEmpty()
                    && set->GetFieldProperty(QStringLiteral("TypeTXT"), QString::fromLatin1(f.Column)).trimmed().isEmpty())
                    frame->ctAccountFrame->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
                // The item list names the value columns in their order, "IDANL1BS_;IDANL2BS_;..."
                // giving five columns for five levels. The order carries the meaning, and empty
                // parts are not dropped, so a stray semicolon would shift or add a level.
                frame->SetDataSource(set, QString::fromLatin1(f.Column), QString::fromLatin1(f.Items).split(QLatin1Char(';')));
                frame->Init();
                // Pairs with Done in the destructor. The reference frame inside this one is not
                // marked by the code here, so it is not finished a second time when the destructor
                // goes through the reference frames.
                frame->setProperty("Initialised", true);
                // The frame's account object: the analytic levels of the chosen account.
                frame->BindAccount(new TAccount(frame));
            }
            // An empty caption leaves the label as the frame made it; TR0010RefForm uses that,
            // where the frame's group is already titled.
            if (*f.Caption && frame->ctAccountFrame && frame->ctAccountFrame->ctLabel)
                frame->ctAccountFrame->ctLabel->setText(QString::fromUtf8(f.Caption));
            if (frame->ctAccountFrame)
                frame->ctAccountFrame->OnChoose = [this](TRefChoiceFrame*) { MarkModified(); };
            control = frame;
            break;
        }
        case K::Date: {
            auto* date = new QDateEdit(sheet);
            // Fixed and not taken from the system's regional settings, so a date looks the same on
            // each machine.
            date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            date->setCalendarPopup(true);
            control = date;
            break;
        }
        }
        // The name from the description is how the rest of the code gets at a control:
        // ShownWhenTicked, WatchEntering and AddAccountListButtons all look for it. Changing a
        // name in kFields can therefore switch off a rule without a compile error.
        control->setObjectName(QString::fromLatin1(f.ObjectName));
        // These kinds bring their own caption and take the full width of the row; adding the
        // caption as a label as well would show it twice. The others get a label to their left
        // from the form layout.
        if (f.Kind == K::Check || f.Kind == K::Radio || f.Kind == K::Ref || f.Kind == K::Analit || f.Kind == K::Enum)
            form->addRow(control);
        else
            form->addRow(QString::fromUtf8(f.Caption), control);
        // The three frames write into the record themselves, so just their state is set: usable
        // when there is a record set that may be written. The remaining controls go through Bind,
        // which connects them to their column for LoadControls and StoreControls.
        if (f.Kind == K::Ref || f.Kind == K::Analit || f.Kind == K::Enum)
            control->setEnabled(FReference && FReference->MainDataSet && !FReference->MainDataSet->ctClientDataSet1->ReadOnly());
        else
            Bind(control, QString::fromLatin1(f.Column), f.Kind);
        if (*f.ShownWhenTicked)
            if (auto* check = findChild<QCheckBox*>(QString::fromLatin1(f.ShownWhenTicked))) {
                // Hiding is explicit, and FitBodyToRoom can tell it from a control that merely has
                // not been shown yet, so a control hidden by its box is not brought back when the
                // sizes are measured.
                control->setVisible(check->isChecked());
                connect(check, &QCheckBox::toggled, control, &QWidget::setVisible);
            }
    }
    // The stretch takes the spare height at the bottom, so the rows of a short page stay together
    // at the top. It has to follow the last row: layouts keep the order in which things are added,
    // and a form added after it would be pushed to the bottom edge.
    for (int i = 0; i < ctPageControl->count(); ++i)
        static_cast<QBoxLayout*>(ctPageControl->widget(i)->layout())->addStretch(1);
    // Comes last, when each control has its name, its binding and its links. While this
    // constructor runs the object is not yet of the derived class, so code that a derived form
    // wants to run on loading has to be started from its own constructor.
    LoadControls();
}

// The way for a rule to change the record behind the controls. What the user has typed is stored
// first, then the change is made, then the controls are filled again from the record. Without the
// first step the reload would wipe the typing; without the last the controls would show old values
// and the next store would put them back. The function passed in does its own editing and posting
// as it needs, and nothing here marks the form modified.
void TDataElementRefForm::ChangeRecord(const std::function<void(TDnDataSet*)>& change)
{
    // No book, no data set or a read-only one: the change is dropped without a message, and the
    // function is not called.
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly())
        return;
    // A value that cannot be stored stops the whole operation, leaving the record as the change
    // would have found it and the typing on screen.
    if (!StoreControls())
        return;
    change(set);
    LoadControls();
}

// Enlarges the form and then the subwindow around it to what their contents ask for. Both steps
// take the larger of the present and the wanted size, so a window the user has made bigger is
// never shrunk. A form that is not directly inside an MDI subwindow just resizes itself.
void TDataElementRefForm::FitToContents()
{
    // The form goes first, because the size wanted by the frame is worked out from its contents.
    resize(size().expandedTo(sizeHint()));
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(frame->size().expandedTo(frame->sizeHint()));
}

// Makes a window that is too tall for the room fit by putting rows side by side. First controls
// not yet shown are made to count in the sizes, then the excess height is found, then pages that
// are too high are handed to FormColumns::FlowIntoColumns with the height and width they may use.
// When the wanted height already fits, no row is moved.
void TDataElementRefForm::FitBodyToRoom(const QSize& room)
{
    // A control made while its page was on screen stays hidden until the page shows again, and
    // would not count in the sizes measured now: it is marked shown (it shows with its page), and
    // the page's layouts measure again.
    for (int i = 0; ctPageControl && i < ctPageControl->count(); ++i) {
        // Each page is treated, not just the current one, because the height of the window follows
        // the tallest page, which may be one the user has not opened yet.
        QWidget* sheet = ctPageControl->widget(i);
        bool marked = false;
        // Three conditions pick the controls: hidden at present, never shown or hidden by an
        // explicit call, and no window of its own. The second one protects controls that a rule or
        // an unticked box has hidden on purpose; the third keeps pop-ups from opening.
        for (QWidget* control : sheet->findChildren<QWidget*>())
            if (control->isHidden() && !control->testAttribute(Qt::WA_WState_ExplicitShowHide) && !control->isWindow()) {
                control->setVisible(true);
                marked = true;
            }
        // Cached sizes are discarded only on pages where something was changed.
        if (!marked)
            continue;
        // A layout remembers the size it worked out before. The nested ones are told first, the
        // layouts of the enclosing widgets follow in the next loop.
        for (QLayout* layout : sheet->findChildren<QLayout*>())
            layout->invalidate();
        // Climbs from the page up to this form, the form included, since its own sizeHint is asked
        // for next; each widget on the way would otherwise answer from its stored measure.
        for (QWidget* w = sheet; w; w = w == this ? nullptr : w->parentWidget()) {
            if (w->layout())
                w->layout()->invalidate();
            w->updateGeometry();
        }
    }
    // The height by which the window would overshoot. With a wanted height of 900 and a room of
    // 700 it is 200.
    const int excess = sizeHint().height() - room.height();
    if (excess <= 0 || !ctPageControl)
        return;
    // Every page is brought within the height the tallest page leaves the others.
    int tallest = 0, widest = 0;
    // The tallest page sets the height of the page control and the widest one its width, and these
    // may be two different pages.
    for (int i = 0; i < ctPageControl->count(); ++i) {
        tallest = std::max(tallest, ctPageControl->widget(i)->sizeHint().height());
        widest = std::max(widest, ctPageControl->widget(i)->sizeHint().width());
    }
    // What is left for a page when the whole excess comes out of the pages; buttons and other
    // parts keep their height. With a tallest page of 620 and an excess of 200 it is 420, so a
    // page of 500 has to lose 80 and one of 400 is left as it is.
    const int pageHeight = tallest - excess;
    // The width a page may take: the room less the page control's frame and the body's margins.
    int width = room.width() - (ctPageControl->sizeHint().width() - widest);
    if (QLayout* body = ctPanelMain ? ctPanelMain->layout() : nullptr)
        width -= body->contentsMargins().left() + body->contentsMargins().right();
    for (int i = 0; i < ctPageControl->count(); ++i) {
        QWidget* sheet = ctPageControl->widget(i);
        auto* column = qobject_cast<QBoxLayout*>(sheet->layout());
        // Measured for each page against the common limit, so short pages keep their single column
        // even when a neighbour is split.
        const int over = sheet->sizeHint().height() - pageHeight;
        // A page whose layout is not a box layout is passed over; it cannot be split in the way
        // used here.
        if (!column || over <= 0)
            continue;
        // The page's own margins lie inside the width worked out above, so they are taken off
        // before the width is passed on.
        const QMargins margins = column->contentsMargins();
        for (int k = 0; k < column->count(); ++k)
            if (auto* form = qobject_cast<QFormLayout*>(column->itemAt(k)->layout())) {
                // The rows may be as high as they are now less the page's overshoot, so whatever
                // else stands on the page keeps its height. A form of 480 on a page that is 80 too
                // high is given 400.
                FormColumns::FlowIntoColumns(column, form, form->sizeHint().height() - over, width - margins.left() - margins.right());
                // The window is measured now, before it is shown: the widgets up to its frame
                // forget the sizes they measured before (a group may have put its rows in columns
                // even where the page's rows stay in one).
                for (QWidget* w = sheet; w; w = w == parentWidget() ? nullptr : w->parentWidget()) {
                    if (w->layout())
                        w->layout()->invalidate();
                    w->updateGeometry();
                }
                // Only the first form of rows on a page is divided. Leaving the loop here also
                // means that the layout, which has just been rearranged, is not walked any
                // further.
                break;
            }
    }
}

// Puts the fitting off until control returns to the event loop, when the work that led to the call
// is finished and the sizes asked for are the final ones. The timer is tied to this form, so if
// the form is destroyed first the call is dropped.
void TDataElementRefForm::FitWhenShown()
{
    QTimer::singleShot(0, this, [this] { FitToContents(); });
}

// Makes the title of a group bold and keeps its contents regular. A widget passes its font on to
// its children, so making the box bold alone would turn each label and edit in it bold as well.
void TDataElementRefForm::BoldTitle(QGroupBox* box)
{
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    // Works on the children present now. A control added to the box later takes over the bold
    // font, so call this after the box has been filled.
    for (QWidget* child : box->findChildren<QWidget*>()) {
        // The child's own font is the starting point, so its family and size stay and the weight
        // alone is set back.
        QFont regular = child->font();
        regular.setBold(false);
        child->setFont(regular);
    }
}

// Takes the name as it stands in the table, "DESCR_", without the leading underscore that the
// field keys of GetFieldValue carry. A null set counts as having no columns, so a caller need not
// test it first.
bool TDataElementRefForm::HasColumn(TDnDataSet* set, const QString& column)
{
    return set && set->ctClientDataSet1->FindField(column) != nullptr;
}

// Puts a small "..." button to the right of an edit that already stands in a row. The edit is
// taken out of its cell and goes back together with the button in a horizontal line, so the label
// and the position of the row stay as they were. The edit has to be placed in a form layout
// beforehand, otherwise no layout positions the button. The caller connects the click.
QPushButton* TDataElementRefForm::AddButtonBeside(QWidget* edit, const QString& objectName)
{
    auto* button = new QPushButton(QStringLiteral("..."), edit->parentWidget());
    button->setObjectName(objectName);
    button->setFixedWidth(28);
    // Copies the state at this moment and does not follow the edit afterwards; a caller with a
    // different rule sets it again, as AddAccountListButtons does.
    button->setEnabled(edit->isEnabled());
    // The edit's row is in the form layout of its page or group (a page nests it in a column).
    QList<QFormLayout*> forms;
    // An edit in a group has the form layout directly on its parent. An edit on a page has the
    // page as its parent, whose layout is a column with the form one level down, hence the search
    // through the items.
    if (auto* own = qobject_cast<QFormLayout*>(edit->parentWidget()->layout()))
        forms << own;
    else if (QLayout* sheet = edit->parentWidget()->layout())
        for (int i = 0; i < sheet->count(); ++i)
            if (auto* form = qobject_cast<QFormLayout*>(sheet->itemAt(i)->layout()))
                forms << form;
    // The candidates are tried until one knows the edit, and at most one row is rebuilt.
    for (QFormLayout* form : forms) {
        int row = -1;
        QFormLayout::ItemRole role;
        // Leaves the row at -1 when the edit is not in this form. The role has to be received, but
        // it is not used, since an edit with a label stands in the field column.
        form->getWidgetPosition(edit, &row, &role);
        if (row < 0)
            continue;
        auto* line = new QHBoxLayout;
        // The cell has to be emptied first: a form layout refuses to put an item into an occupied
        // cell. Removing takes the edit out of the layout without deleting it.
        form->removeWidget(edit);
        // The stretch of 1 lets the edit take the spare width while the button keeps its fixed
        // one.
        line->addWidget(edit, 1);
        line->addWidget(button);
        form->setLayout(row, QFormLayout::FieldRole, line);
        break;
    }
    return button;
}

// Lets a rule list the names in braces as plain literals; the names are converted and passed to
// the version that does the work. They have to be Latin-1, as the object names in kFields are.
void TDataElementRefForm::WatchEntering(std::initializer_list<const char*> frames)
{
    QStringList names;
    for (const char* name : frames)
        names << QString::fromLatin1(name);
    WatchEntering(names);
}

// Asks for FrameEntered to be called when the user goes into one of these frames, so that a rule
// can prepare the offered values just before the choice. Names without a frame are skipped, which
// allows one list for books that lack some of the rows. The frames have to exist already, so call
// it after the constructor of this class has run.
void TDataElementRefForm::WatchEntering(const QStringList& frames)
{
    for (const QString& name : frames)
        if (auto* frame = findChild<TRefChoiceFrame*>(name)) {
            // The mark is what eventFilter looks for, as the form may receive events of other
            // watched objects as well.
            frame->setProperty("WatchEntering", true);
            frame->installEventFilter(this);
            // Focus and clicks go to the edit and the button inside the frame and not to the frame
            // itself, so these are watched too. Installing the same filter twice does no harm; Qt
            // keeps one.
            if (frame->ctDBEdit)
                frame->ctDBEdit->installEventFilter(this);
            if (frame->ctSpeedButton)
                frame->ctSpeedButton->installEventFilter(this);
        }
}

// Turns focus or a mouse press in a watched frame into a call of FrameEntered. The event itself is
// never swallowed here: it goes on to the base class and then to its target, so by then the rule
// has already prepared the frame. One entry can give several calls, a click bringing both a press
// and a focus event, so FrameEntered has to bear being repeated.
bool TDataElementRefForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) {
        // The event names the inner edit or button, so the search climbs from it through its
        // parents to the marked frame.
        QObject* o = watched;
        // The climb ends below this form. An object outside any marked frame gives null, and
        // nothing is called.
        while (o && !(qobject_cast<TRefChoiceFrame*>(o) && o->property("WatchEntering").toBool()))
            o = o->parent() && o->parent() != this ? o->parent() : nullptr;
        if (auto* frame = qobject_cast<TRefChoiceFrame*>(o))
            FrameEntered(frame);
    }
    return TCustomElementRefForm::eventFilter(watched, e);
}

// Runs the form's last additions to the record before the common write. False stops the write and
// is returned when there is no record to work on. Otherwise FillBeforeWrite is called, which is
// the hook where a derived form completes the record, and its work is taken as done, as it has no
// way to report a refusal here.
bool TDataElementRefForm::CheckBeforeWrite()
{
    if (!FReference || !FReference->MainDataSet)
        return false;
    TDnDataSet* set = FReference->MainDataSet;
    if (set->ctClientDataSet1->ReadOnly())
        return true;  // the common write refuses it with its message
    // Raised around FillBeforeWrite and nothing else, so that code started by the changes made
    // there can tell them from the user's. It is down again before the write itself takes place.
    IsWriteProcess = true;
    // Lowers the flag when the function is left, also if FillBeforeWrite throws. The member is a
    // reference, so it is the form's own flag that is reset and not a copy.
    struct TEnd { bool& Flag; ~TEnd() { Flag = false; } } end{IsWriteProcess};
    FillBeforeWrite(set);
    return true;
}

// Finishes the choice frames that the constructor set up. This has to happen here, while the
// frames are still whole: the base destructors delete the child widgets after this body has ended.
// Frames that never got a column carry no mark and are left alone.
TDataElementRefForm::~TDataElementRefForm()
{
    for (TAnalitFrame* frame : findChildren<TAnalitFrame*>())
        if (frame->property("Initialised").toBool())
            frame->Done();
    // These were opened with OpenReference and are closed by its counterpart, not by Done.
    for (TEnumChoiceFrame* frame : findChildren<TEnumChoiceFrame*>())
        if (frame->property("Initialised").toBool())
            frame->CloseReference();
    // The search goes to any depth, so it also meets the account frames inside the analytics
    // frames. The code here marks just the frames it made itself, so those inner ones are not
    // finished through this loop.
    for (TRefChoiceFrame* frame : findChildren<TRefChoiceFrame*>())
        if (frame->property("Initialised").toBool())
            frame->Done();
}

// Remembers the present values of columns that a user without full rights may not change;
// GuardedColumnsKept compares with them later. Call it when the record is loaded and before the
// user can type. Calling it again for a column takes the value of that moment as the new one to
// keep.
void TDataElementRefForm::GuardColumns(const QStringList& columns)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // Kept as trimmed text, so padding at the ends does not count as a change. A column the table
    // lacks is stored as an empty text and reads as empty again later, which makes it count as
    // unchanged.
    for (const QString& column : columns)
        FGuarded.insert(column, RecordValue(set, column).toString().trimmed());
}

// Tells whether the columns remembered by GuardColumns are still as they were. The answer is yes
// at once when there is no record, when the record cannot be written, or when the user has full
// rights. Otherwise the typing is stored first, since a change still sitting in an edit would go
// unnoticed, and the record is compared column by column. The first difference shows the message
// and ends the check, so the user sees it once.
bool TDataElementRefForm::GuardedColumnsKept(const QString& message)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly() || UserHasFullRights())
        return true;
    // A value that cannot be stored gives the answer no as well, without the message of this
    // check.
    if (!StoreControls())
        return false;
    for (auto it = FGuarded.cbegin(); it != FGuarded.cend(); ++it)
        if (ElementMode() > 2 || RecordValue(set, it.key()).toString().trimmed() != it.value()) {
            ShowMessageBox(message, QStringLiteral("Контроль данных"), MB_ICONERROR);
            return false;
        }
    return true;
}

// Adds a choice button to each of the account-list edits that the form has and calls the given
// function with the number of the clicked one. The numbers 1 to 5 belong to the places in the
// table and not to the buttons actually made: TR0013RefForm has no edit for the fifth, and its
// four buttons still report 1 to 4. The function is copied into each connection, so it has to hold
// whatever it needs.
void TDataElementRefForm::AddAccountListButtons(const std::function<void(int tag)>& choose)
{
    static const std::pair<const char*, const char*> edits[] = {{"ctDBEditDOAccount", "ctButtonAccount"},
                                                                {"ctDBEditDOCorAccount", "ctButtonCorAccount"},
                                                                {"ctDBEditDODopAccount", "ctButtonDopAccount"},
                                                                {"ctDBEditDONUAccount", "ctButtonNUAccount"},
                                                                {"ctDBEditDOXAccount", "ctButtonXAccount"}};
    // Found out once for all the buttons. A missing book or data set counts as read-only, because
    // there would be nothing to write the chosen accounts to.
    const bool readOnly = !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
    // The bound is the length of the table above; a pair added there needs it raised.
    for (int i = 0; i < 5; ++i) {
        auto* edit = Control<QLineEdit>(edits[i].first);
        // Forms without this edit go on to the next pair, and the number of that next pair does
        // not change.
        if (!edit)
            continue;
        QPushButton* button = AddButtonBeside(edit, QString::fromLatin1(edits[i].second));
        // Copied into the connection below, so each button keeps its own number after the loop has
        // moved on.
        const int tag = i + 1;
        button->setProperty("Tag", tag);
        // Replaces the state that AddButtonBeside copied from the edit; here the record alone
        // decides.
        button->setEnabled(!readOnly);
        connect(button, &QPushButton::clicked, this, [choose, tag] { choose(tag); });
    }
}

// Without reference services the answer is yes, and GuardedColumnsKept then compares nothing. Code
// that starts forms without these services, for instance on its own, works with full rights as far
// as this check goes.
bool UserHasFullRights()
{
    TReferenceServices* services = ReferenceServices();
    return !services || services->HasFullRights();
}

// Reads a value without requiring the column to exist: a null set or an unknown column gives an
// empty value. Keys may come with or without the leading underscore, which is taken off for the
// test of existence, as the table itself knows "DESCR_" and not "_DESCR_". The read then uses the
// key just as it was given.
cds::Value RecordValue(TDnDataSet* set, const QString& key)
{
    if (!set || !set->ctClientDataSet1->FindField(key.startsWith(QLatin1Char('_')) ? key.mid(1) : key))
        return cds::Value();
    return set->GetFieldValue(key);
}

// The trimmed text of RecordValue. An empty result can mean an empty value, a missing column or no
// data set; use HasColumn where the difference matters.
QString RecordText(TDnDataSet* set, const QString& key)
{
    return RecordValue(set, key).toString().trimmed();
}

// Joins account codes into the stored form, in which each code is followed by a semicolon, the
// last one too. The codes "50", "" and " 51 " give "50;51;". Blank codes are dropped, since they
// would leave two semicolons in a row.
QString TDataElementRefForm::AccountList(const QStringList& codes)
{
    QString list;
    for (const QString& c : codes)
        if (!c.trimmed().isEmpty())
            list += c.trimmed() + QLatin1Char(';');
    return list;
}

// Lets the user tick accounts of the chart for a column that holds a list of codes. The typed text
// is stored, the chart is read, the stored list is shown as ticked, and the new list goes into the
// record and back to the edit. The key has to begin with an underscore, because its first
// character is cut off to find the column. Nothing is written when the list has not changed or is
// too long for the column.
void TDataElementRefForm::ChooseAccountList(const QString& column)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (column.isEmpty() || !set || set->ctClientDataSet1->ReadOnly())
        return;
    // The typing in the edit counts as the current list.
    if (!StoreControls())
        return;
    // The chart in the order of its codes, with every account's name for the eye.
    QStringList codes, shown;
    // A data set of its own on the stack, so walking through the chart does not move the cursor of
    // any open book, and it is gone when the function ends.
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), 0);
    chart.SetOrderBy(QStringLiteral("_CODE_"));
    chart.SetFetchAll(true);
    // If the chart cannot be opened both lists stay empty and the choice is still shown, with no
    // accounts in it.
    if (chart.Open())
        for (chart.First(); !chart.ctClientDataSet1->Eof(); chart.Next()) {
            const QString code = chart.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
            codes << code;
            shown << code + QLatin1Char(' ') + chart.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        }
    const QString stored = set->GetFieldValue(column).toString().trimmed();
    // Skipping empty parts makes the semicolon at the end harmless: "50;51;" gives two codes and
    // not three.
    const QStringList selection = stored.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString chosen = ChooseCheckedValues(codes, selection, QStringLiteral("Выбор счетов"), QStringLiteral("Выбрать"),
                                               QStringLiteral(";"), &shown, true);
    // Compared as text, so the same accounts written in another order or form count as a change
    // and are stored again.
    if (chosen == stored)
        return;
    // The field is looked up for its declared length. If it is not found the length is not
    // checked.
    const cds::Field* field = set->ctClientDataSet1->FindField(column.mid(1));
    // Tests text columns with a known length. For a length of 20 the list
    // "50.01;51.01;60.01;62.01;" has 24 characters and is refused as a whole; cutting it would
    // leave half a code at the end. The record keeps its old list.
    if (field && field->DataType() == cds::FieldType::String && field->Size() > 0 && chosen.size() > field->Size()) {
        ShowInvalidValue(chosen);
        return;
    }
    // The value goes into the record directly, past the bound edit, so the record is put into
    // editing before and posted after.
    set->Edit();
    set->SetFieldValue(column, cds::Value(chosen), true);
    set->Post();
    MarkModified();
    // The edit still shows the old text at this point. Without loading it again the next
    // StoreControls would put that text back over the new list.
    LoadControls();
}

// Opens another book filtered to the rows owned by the current record, with the record's name in
// brackets in its title. The book is looked for among the open windows first, by its catalogue
// number and not by the owner. One that is already open comes to the front with the filter it has.
// Without a data set nothing happens.
void TDataElementRefForm::OpenOwnedBook(const QString& tableKey)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    // The owner's id is read before the window is opened, so the filter holds for this record even
    // if the cursor of the book behind the form moves on later.
    const int owner = set->GetFieldValue(QStringLiteral("_ID_")).toInt();
    const QString windowName = ActivateOpenWindow(QStringLiteral("REF"), QString::number(CatalogueIdOfKey(tableKey)), QString(), QString());
    if (windowName.isEmpty())
        return;  // already open: brought to the front
    // Created without a parent, so until Execute succeeds this function has to delete it; both
    // early ends below do so. Deleting a null pointer is allowed, so the two failures share one
    // branch.
    TReference* book = TReference::CreateForTable(nullptr, tableKey, windowName);
    if (!book || !book->IsReady()) {
        delete book;
        return;
    }
    // The filter is set before Execute, so that the rows of other owners are not shown first.
    book->SetOwnerFilter(owner);
    // After a successful Execute the book is left to its window and must not be deleted here. A
    // refusal means no window took it over, and it is removed.
    if (!book->Execute(false, -1, QStringLiteral(" [") + set->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']')))
        delete book;
}

// Reads a column of the element chosen in a frame, for instance to copy a name or a code into the
// form. Empty when the frame is missing, has no book or holds no choice, the value 0 standing for
// that. Though the method is const, it may move the cursor of the frame's book.
QString TDataElementRefForm::ChosenField(TRefChoiceFrame* frame, const QString& key) const
{
    if (!frame || !frame->Reference || frame->FieldValue() == 0)
        return QString();
    // The cursor of the frame's book may stand on another row than the chosen one. It is brought
    // to the chosen row first, since GetFieldValue reads the row it stands on; when it is already
    // there the search is saved.
    if (frame->Reference->GetCurrentItem(false) != frame->FieldValue())
        frame->SyncToID(frame->FieldValue());
    return frame->Reference->GetFieldValue(key).toString().trimmed();
}

// Limits what a frame offers to the rows of one owner, taken from a column of the current record,
// so that contracts, say, are offered for the chosen counterparty. The key needs its leading
// underscore, and the form must have a book with a data set. The owner is read now and not
// followed: call it again whenever the owner column may have changed, for which FrameEntered is a
// suitable moment.
void TDataElementRefForm::RestrictToOwner(TRefChoiceFrame* frame, const QString& ownerColumn)
{
    if (!frame || !frame->Reference)
        return;
    // A record without the owner column is treated like one with no owner chosen.
    const int owner = FReference->MainDataSet->ctClientDataSet1->FindField(ownerColumn.mid(1))
                          ? FReference->MainDataSet->GetFieldValue(ownerColumn).toInt()
                          : 0;
    // No owner chosen: an owner no row has, so that nothing is offered.
    frame->Reference->OwnerId = owner != 0 ? owner : -99;
}

namespace {
// The rows that are open for editing, as pairs of book key and id, shared by all forms of this
// process. It knows nothing of other running copies of the program. MarkRowOpen writes it and
// IsRowOpen reads it.
QList<QPair<QString, int>>& OpenRows()
{
    // A list and not a set, so the same row can stand in it twice; MarkRowOpen depends on that.
    static QList<QPair<QString, int>> rows;
    return rows;
}
}  // namespace

// Notes that a row was opened or closed. Calls have to come in pairs: each opening adds an entry
// and each closing takes one away, so a row opened twice still counts as open after the first
// closing. A closing without an opening finds nothing and does no harm, but a forgotten one leaves
// the row marked until the program ends.
void MarkRowOpen(const QString& book, int id, bool open)
{
    // A row with no id yet cannot be told from another new one, so 0 is never entered, neither on
    // opening nor on closing.
    if (id == 0)
        return;
    if (open)
        OpenRows().append({book, id});
    else
        OpenRows().removeOne({book, id});
}

// True while at least one opening of the row has not been matched by a closing. For the id 0 the
// answer is no in each case, because such rows are never entered. The book key has to be written
// just as it was for MarkRowOpen.
bool IsRowOpen(const QString& book, int id)
{
    return OpenRows().contains({book, id});
}

// Opens a file named in a record with the program the desktop has for it. The checks go from the
// cheapest to the one that needs the user: there is a file, it is not a program, the user agrees.
// True means that the opener reported success; a refusal at any step gives false, and the first
// two also show a message.
bool OpenLinkedFile(const QString& path, const QString& title)
{
    // Built from the path as stored, while the test for an empty name uses a trimmed copy. A
    // relative path is resolved against the current directory of the program, and the messages
    // show the full result, so the user sees which file is meant.
    const QFileInfo info(path);
    // Only an existing file that is no program is handed to the desktop: the stored name is
    // anybody's typing and must never start a program.
    if (path.trimmed().isEmpty() || !info.exists() || !info.isFile()) {
        ShowMessageBox(QStringLiteral("Файл не найден!"), QStringLiteral("Ошибка"), MB_ICONWARNING);
        return false;
    }
    // The check gets the absolute path, the same one that is shown and opened afterwards, so the
    // three cannot speak of different files.
    if (RefInformationFile::IsProgram(info.absoluteFilePath())) {
        ShowMessageBox(QStringLiteral("Файл \"") + info.absoluteFilePath() + QStringLiteral("\" является программой и не будет открыт!"),
                       QStringLiteral("Ошибка"), MB_ICONWARNING);
        return false;
    }
    // Asked after the checks, so the user is never asked about a file that would be refused
    // anyway. Any answer but yes returns false without a message.
    if (ShowMessageBox(QStringLiteral("Открыть файл\n") + info.absoluteFilePath() + QStringLiteral(" ?"), title, MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return false;
    // DesktopOpener returns the function that does the opening, and the second pair of brackets
    // calls it. The path is turned into a file address by Qt, which takes care of spaces and other
    // special characters in it.
    return RefInformationFile::DesktopOpener()(QUrl::fromLocalFile(info.absoluteFilePath()));
}

// Reads one value of one row of any book by its id, without a form or an open book. Empty for the
// id 0, an empty key, a book that cannot be opened and a row that does not exist, so the caller
// cannot tell these from an empty value. Each call opens a data set and queries again; for several
// values of one row a data set of the caller's own costs less.
QString ElementValue(const QString& book, int id, const QString& key)
{
    if (id == 0 || book.isEmpty())
        return QString();
    // Separate from the data sets behind the windows, so no cursor on screen moves, and it is
    // closed when the function returns.
    TDnDataSet set(nullptr, book, 0);
    if (!set.IsReady)
        return QString();
    // The condition on the id is set before Open, so at most the wanted row is read and not the
    // whole book.
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)));
    if (!set.Open() || set.ctClientDataSet1->IsEmpty())
        return QString();
    return set.GetFieldValue(key).toString().trimmed();
}

// Adds a button for an action to the row of buttons at the bottom and returns it, or null when the
// window has no write button or its panel no box layout; a caller has to allow for null. The text
// is copied from the action once, so later changes of the action's text or state do not show on
// the button. A disabled action ignores the click all the same.
QPushButton* TDataElementRefForm::AddBottomButton(QAction* action, const QString& objectName)
{
    if (!ctBitBtnOK)
        return nullptr;
    auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout());
    if (!panel)
        return nullptr;
    // Its parent is the button panel from the start, so it is already among the panel's children
    // when they are counted below.
    auto* button = new QPushButton(action->text(), ctBitBtnOK->parentWidget());
    button->setObjectName(objectName);
    // The click goes through the action and not straight to its code, so a menu entry or shortcut
    // of the same action behaves alike.
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Left of the write and close buttons, after the buttons added before it.
    panel->insertWidget(ctBitBtnOK->parentWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly).size() - 3, button);
    return button;
}

// Chooses the class that carries the rules of a form. Each candidate is asked through its Serves
// whether it knows the form class, and the first that does is created; a class nobody claims gets
// the plain TDataElementRefForm, which shows and stores its fields with no rules of its own. A new
// class with rules needs its test before the last line, and no earlier test may claim the same
// name. The result is never null and belongs to the caller.
TDataElementRefForm* CreateElementForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption,
                                       int imageIndex)
{
    // One class may serve a whole family of form names, which is why the name is passed on to the
    // constructor: it selects the field list there.
    if (TAccountRuleRefForm::Serves(formClass))
        return new TAccountRuleRefForm(formClass, kind, book, caption, imageIndex);
    if (TNamedRowRefForm::Serves(formClass))
        return new TNamedRowRefForm(formClass, kind, book, caption, imageIndex);
    if (TR0001RefForm::Serves(formClass))
        return new TR0001RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0002RefForm::Serves(formClass))
        return new TR0002RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0003RefForm::Serves(formClass))
        return new TR0003RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0006RefForm::Serves(formClass))
        return new TR0006RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0009RefForm::Serves(formClass))
        return new TR0009RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0010RefForm::Serves(formClass))
        return new TR0010RefForm(formClass, kind, book, caption, imageIndex);
    if (TR1001RefForm::Serves(formClass))
        return new TR1001RefForm(formClass, kind, book, caption, imageIndex);
    if (TR1014RefForm::Serves(formClass))
        return new TR1014RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0013RefForm::Serves(formClass))
        return new TR0013RefForm(formClass, kind, book, caption, imageIndex);
    if (TTaxSettingRefForm::Serves(formClass))
        return new TTaxSettingRefForm(formClass, kind, book, caption, imageIndex);
    if (TR0804RefForm::Serves(formClass))
        return new TR0804RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0320RefForm::Serves(formClass))
        return new TR0320RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0026RefForm::Serves(formClass))
        return new TR0026RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0027RefForm::Serves(formClass))
        return new TR0027RefForm(formClass, kind, book, caption, imageIndex);
    if (TS0001RefForm::Serves(formClass))
        return new TS0001RefForm(formClass, kind, book, caption, imageIndex);
    if (TS0002RefForm::Serves(formClass))
        return new TS0002RefForm(formClass, kind, book, caption, imageIndex);
    if (TS0003RefForm::Serves(formClass))
        return new TS0003RefForm(formClass, kind, book, caption, imageIndex);
    // Counterparties, contracts, settlement accounts, the books about people, advance invoices, legal entities,
    // the register of contracts.
    if (TR0501RefForm::Serves(formClass))
        return new TR0501RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0502RefForm::Serves(formClass))
        return new TR0502RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0503RefForm::Serves(formClass))
        return new TR0503RefForm(formClass, kind, book, caption, imageIndex);
    if (TPersonRefForm::Serves(formClass))
        return new TPersonRefForm(formClass, kind, book, caption, imageIndex);
    if (TR0505RefForm::Serves(formClass))
        return new TR0505RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0602RefForm::Serves(formClass))
        return new TR0602RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0921RefForm::Serves(formClass))
        return new TR0921RefForm(formClass, kind, book, caption, imageIndex);
    // Items of nomenclature and materials, non-financial assets.
    if (TR0202RefForm::Serves(formClass))
        return new TR0202RefForm(formClass, kind, book, caption, imageIndex);
    if (TR0102RefForm::Serves(formClass))
        return new TR0102RefForm(formClass, kind, book, caption, imageIndex);
    // The fallback takes the same arguments as the others, so a form class needs no code of its
    // own until it gets a rule; entries in kKeys and kFields are enough.
    return new TDataElementRefForm(formClass, kind, book, caption, imageIndex);
}

// Enters a maker for each kind in kKeys into the element factory and the maker of the currency
// rates window into the MDI form factory. It has to run before the first of these windows is asked
// for. No form is built here: the makers just keep the names and build when they are called.
void RegisterElementForms()
{
    for (const TElementFormKey& k : kKeys) {
        // Turned into QString here, and the maker below keeps its own copies: these locals end
        // with each turn of the loop, long before a form is asked for.
        const QString kind = QString::fromLatin1(k.Kind);
        const QString formClass = QString::fromLatin1(k.FormClass);
        TRefElementFactory::Register(kind, [kind, formClass](QObject* book, const QString& caption, int image, QObject* source) -> QWidget* {
            auto* form = CreateElementForm(formClass, kind, book, caption, image);
            // The object that asked for the form is handed over after construction, so neither the
            // constructor of the form nor that of a derived class can use the caller yet. The
            // pointer needs no test, as CreateElementForm returns a form in each case.
            form->SetCaller(source);
            return form;
        });
    }
    // The rates of a currency, opened from the currencies' book window as well as from the element form.
    MDIFormFactory().Register(QStringLiteral("TCurCursForm"), [](const TMDIFormParams& p) -> QWidget* {
        // The owner arrives as a general object and has to be a reference book. The cast gives
        // null for anything else, also for a missing owner, and no window is made then.
        auto* book = qobject_cast<TReferenceCustom*>(p.Owner);
        if (!book)
            return nullptr;
        // The book is needed because the rates shown belong to its current record; the names and
        // the caption come from the caller's parameters unchanged.
        auto* form = new TCurCursForm(book, p.Caption, p.WindowName, p.SaveFormName);
        // The window shows itself before it is returned, so whoever asked the factory for it gets
        // a form that is already in the main window.
        form->ShowInMainWindow();
        return form;
    });
}
