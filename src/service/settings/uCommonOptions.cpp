/*
 * Builds and runs the options window, which edits either the common options of the configuration
 * or the options of the current user, depending on the window name. The Add... helpers put a
 * control on a page and, if the record has its column, note the pair in FBindings. ShowValues
 * fills the bound controls from the record, and StoreValue and StoreText post a user's change back
 * into it. Posted changes stay in the client data set until cmdWriteExecute applies them. When the
 * window is destroyed the rest is dropped, and TakeOver makes the console read the stored options
 * again.
 */
#include "service/settings/uCommonOptions.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "service/settings/uBottomButtons.h"
#include "service/settings/uDnCFGBDE.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "shell/protocol/uJournalProtocol.h"
#include "shell/startup/uUsers.h"
#include "windows/references/uInitDateFrame.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace uCommonOptions {

// The window name that switches the form to the common options; any other name gives the options
// of the current user.
const QString kCommonWindow = QStringLiteral("CommonOptions");
// Serves both as the right asked for before editing and as the help context of the common mode.
const QString kRight = QStringLiteral("ОБЩИЕ_НАСТРОЙКИ");

// GetFieldValue, SetFieldValue and PadValue are called with a leading underscore, while FindField
// and the bindings use the bare name: "BYEAR_" becomes "_BYEAR_".
QString Key(const QString& column)
{
    return QLatin1Char('_') + column;
}

// The parent must have no layout yet or a form layout. On a widget that already has a layout of
// another kind Qt would not install the new one, and the rows would not be laid out.
QFormLayout* FormOf(QWidget* parent)
{
    if (auto* form = qobject_cast<QFormLayout*>(parent->layout()))
        return form;
    return new QFormLayout(parent);
}

// The group gets a form layout of its own at once, so the Add... helpers called with the group as
// parent put their rows inside it and not on the page.
QGroupBox* AddGroup(QWidget* page, const char* name, const QString& title)
{
    auto* group = new QGroupBox(title, page);
    group->setObjectName(QString::fromLatin1(name));
    new QFormLayout(group);
    FormOf(page)->addRow(group);
    return group;
}

}  // namespace uCommonOptions

using namespace uCommonOptions;

// When set, ChooseFolder calls this in place of the path dialog, with the stored folder and the
// title; an empty result counts as no choice.
TCommonOptionsForm::TFolderChooser TCommonOptionsForm::ChooseFolderHook;

// The order matters: the mode picks the table, the open record decides which controls are bound,
// and the pages must stand before values are shown. An empty saveFormName falls back to the window
// name, so the settings are kept under that name.
TCommonOptionsForm::TCommonOptionsForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                       const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, saveFormName.isEmpty() ? windowName : saveFormName,
                     QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before the data set is created, because the table, the help context, the pages and the
    // later TakeOver all depend on it.
    CommonMode = windowName == kCommonWindow;
    TAppConsole* console = AppConsole();
    DataSet = new TDnDataSet(this, CommonMode ? QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ") : TUsers::UsersKey);
    // Narrows the users' table to the record of the current user. The condition is added before
    // Open; without a console the id is 0.
    if (!CommonMode)
        DataSet->AddCondition(QStringLiteral("(ID_ = ") + QString::number(console ? console->CurrentUserId() : 0)
                                  + QLatin1Char(')'),
                              true);
    if (console)
        setProperty("HelpContext", console->HelpContextByKind(CommonMode ? kRight : QStringLiteral("ПОЛЬЗОВАТЕЛЬСКИЕ_НАСТРОЙКИ")));
    // Has to come before the pages are built: HasColumn looks the fields up in this data set, and
    // the version labels and the warehouse of the MOL list read their values while the pages are
    // being made.
    DataSet->Open();
    if (CommonMode) {
        // The options of a configuration that has none yet: the first record with the defaults.
        if (DataSet->ctClientDataSet1->Active() && DataSet->ctClientDataSet1->IsEmpty()) {
            // Done before the read-only switch below, so the first record is created even when the
            // window is opened by a user without the write right.
            DataSet->Insert();
            DataSet->Post();
        }
        // The rest of the form needs no check of the right: ShowValues locks the controls, and
        // StoreText, cmdWriteExecute and HasSomethingToWrite refuse as soon as the data set is
        // read-only.
        if (!ShellServices()->HasWriteRight(kRight))
            DataSet->ctClientDataSet1->SetReadOnly(true);
    }

    ctPageControl = new QTabWidget(ctPanelMain);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    auto* body = new QVBoxLayout(ctPanelMain);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(ctPageControl);
    if (CommonMode)
        BuildCommonPages();
    else
        BuildLocalPages();

    cmdWrite = AddWindowAction(this, "cmdWrite", QStringLiteral("Записать"), QStringLiteral("F2"), "SAVE");
    cmdExit = AddWindowAction(this, "cmdExit", QStringLiteral("Закрыть"), QString(), "EXIT");
    if (QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"))) {
        menu->addAction(cmdWrite);
        menu->addAction(cmdExit);
    }
    ctBitBtnOK = AddBottomButton(this, "ctBitBtnOK", QStringLiteral("Записать"), cmdWrite);
    ctBitBtnCancel = AddBottomButton(this, "ctBitBtnCancel", QStringLiteral("Закрыть"), cmdExit);
    connect(cmdWrite, &QAction::triggered, this, [this] { cmdWriteExecute(); });
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);

    // The values are filled in before currentChanged is connected, so neither this nor the choice
    // of the first page runs FormShow.
    ShowValues();
    ChoosePages();
    // Turning a page puts the focus on its first edit. FShowing keeps FormShow from being entered
    // again while it is running.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] {
        if (!FShowing)
            FormShow();
    });
    // Without stored settings for this window its size is taken from the pages.
    if (!LoadFormSettings())
        FitToPageControl();
    // Building and filling the window must not count as an edit, so the flag is cleared last, just
    // before the idle step sets the state of the write button.
    Modified = false;
    ApplicationEvents1Idle();
}

// The order is fixed: the choice frames close their references while the data set they are bound
// to still exists, then the data set goes, and only then does the console read the options.
TCommonOptionsForm::~TCommonOptionsForm()
{
    for (TEnumChoiceFrame* frame : findChildren<TEnumChoiceFrame*>())
        frame->CloseReference();
    SaveFormSettings();
    // What was not written is dropped with the record.
    delete DataSet;
    // Cleared because the methods of the form test DataSet before use; a late call must find null
    // and not a deleted object.
    DataSet = nullptr;
    // Runs on each closing, even if nothing was written; the console then simply reads the stored
    // values again.
    TakeOver();
}

// Hands over the options of the window's own mode only. Without a console there is nobody to take
// them, and nothing happens.
void TCommonOptionsForm::TakeOver()
{
    if (TAppConsole* console = AppConsole()) {
        if (CommonMode)
            TakeOverCommonOptions(*console);
        else
            TakeOverUserOptions(*console);
    }
}

// ---- pages ----

void TCommonOptionsForm::BuildCommonPages()
{
    // The order of the calls here is the order of the rows on the page and of the entries in
    // FBindings; FormShow relies on the latter to find the first edit of a page.
    ctCommonTS1 = new QWidget;
    ctCommonTS1->setObjectName(QStringLiteral("ctCommonTS1"));
    ctPageControl->addTab(ctCommonTS1, QStringLiteral("Блок 1"));
    AddEdit(ctCommonTS1, "ctDBEditMaxLevel", QStringLiteral("MAXLEVEL_"), QStringLiteral("Кол-во уровней аналитики:"), true);
    AddEdit(ctCommonTS1, "ctDBEditBYear", QStringLiteral("BYEAR_"), QStringLiteral("Год начала работы с системой:"), true);
    AddEnum(ctCommonTS1, "ctEnumChoiceFrameCurrency", QStringLiteral("IDCUR_"), QStringLiteral("Базовая валюта:"));
    QGroupBox* period = AddGroup(ctCommonTS1, "ctGroupBoxPeriod", QStringLiteral(" Текущий период "));
    AddDate(period, "ctInitDateFrameBItog", QStringLiteral("BDATEITOG_"), QStringLiteral("c"));
    AddDate(period, "ctInitDateFrameEItog", QStringLiteral("EDATEITOG_"), QStringLiteral("по"));
    AddDate(ctCommonTS1, "ctInitDateFrameSCardDate", QStringLiteral("BDATESCRD_"),
            QStringLiteral("Начальные остатки в регистрах на дату:"));
    AddCheck(ctCommonTS1, "ctDBCheckBoxIsAfterEntries", QStringLiteral("ISAFTEREN_"),
             QStringLiteral("Формировать отложенные проводки документом"));
    AddCheck(ctCommonTS1, "ctDBCheckBoxIsColEntries", QStringLiteral("ISCOLENTR_"),
             QStringLiteral("Формировать отложенные колич.проводки"));
    AddCheck(ctCommonTS1, "ctDBCheckBoxIsCur", QStringLiteral("ISCUR_"), QStringLiteral("Валютный учет"));
    AddCheck(ctCommonTS1, "ctDBCheckBoxIsUA", QStringLiteral("ISUA_"), QStringLiteral("Работа с сектором"));
    AddEdit(ctCommonTS1, "ctDBEditCleanPeriod", QStringLiteral("CLPERIOD_"),
            QStringLiteral("Минимальный период хранения данных в протоколе действий пользователей (дней):"), true);
    AddCheck(ctCommonTS1, "ctDBCheckBoxIsNU", QStringLiteral("ISNU_"), QStringLiteral("Налоговый учет"));
    AddCheck(ctCommonTS1, "ctDBCheckBoxIsKAGInSc", QStringLiteral("ISKAGINSC_"),
             QStringLiteral("Учитывать контрагента и договор в складских карточках"));
    ctLabelExeVer = new QLabel(QStringLiteral("Версия программы: "), ctCommonTS1);
    ctLabelExeVer->setObjectName(QStringLiteral("ctLabelExeVer"));
    ctLabelSysVer = new QLabel(QStringLiteral("Версия структур данных: "), ctCommonTS1);
    ctLabelSysVer->setObjectName(QStringLiteral("ctLabelSysVer"));
    FormOf(ctCommonTS1)->addRow(ctLabelExeVer);
    FormOf(ctCommonTS1)->addRow(ctLabelSysVer);
    // The version labels are not bound: they are read once while the page is built and are never
    // written back. If the column is missing, the caption stands alone.
    if (HasColumn(QStringLiteral("EXEVER_")))
        ctLabelExeVer->setText(ctLabelExeVer->text()
                               + DataSet->GetFieldValue(QStringLiteral("_EXEVER_")).toString().trimmed());
    if (HasColumn(QStringLiteral("SYSVER_"))) {
        const cds::Value v = DataSet->GetFieldValue(QStringLiteral("_SYSVER_"));
        // The column may hold a date and time or only a date. A date alone, say 5 March, becomes 5
        // March 00:00; an invalid or zero date leaves the label without a value.
        QDateTime stamp = v.toDateTime();
        if (!stamp.isValid() && v.toDate().isValid())
            stamp = QDateTime(v.toDate(), QTime(0, 0));
        if (stamp.isValid() && !IsZeroDate(stamp.date()))
            ctLabelSysVer->setText(ctLabelSysVer->text() + FormatUtcAsLocal(stamp));
    }

    ctCommonTS2 = new QWidget;
    ctCommonTS2->setObjectName(QStringLiteral("ctCommonTS2"));
    ctPageControl->addTab(ctCommonTS2, QStringLiteral("Блок 2"));
    // Kept in a member because ApplicationEvents1Idle reads it to show or hide the chart group and
    // the "only budget assets" box.
    ctDBCheckBoxIsBudjet = AddCheck(ctCommonTS2, "ctDBCheckBoxIsBudjet", QStringLiteral("ISBUDJET_"),
                                    QStringLiteral("Бюджетная конфигурация"));
    QGroupBox* cash = AddGroup(ctCommonTS2, "ctGroupBoxCashBook", QStringLiteral(" В кассовой книге "));
    AddCheck(cash, "ctDBCheckBoxIsKKKag", QStringLiteral("ISKKKAG_"), QStringLiteral("Контрагент"));
    AddCheck(cash, "ctDBCheckBoxIsKKOsn", QStringLiteral("ISKKOSN_"), QStringLiteral("Основание"));
    AddCheck(cash, "ctDBCheckBoxIsKKComm", QStringLiteral("ISKKCOMM_"), QStringLiteral("Комментарий"));
    AddCheck(cash, "ctDBCheckBoxIsOtKogo", QStringLiteral("ISOTKOGO_"), QStringLiteral("Принято / получено"));
    AddCheck(ctCommonTS2, "ctDBCheckBoxIsEntInPp", QStringLiteral("ISENTINPP_"),
             QStringLiteral("Не формировать проводки в пл.поручениях"));
    AddCheck(ctCommonTS2, "ctDBCheckBoxIsEntInBv", QStringLiteral("ISENTINBV_"),
             QStringLiteral("Не формировать расх.проводки в б.выписках"));
    AddCheck(ctCommonTS2, "ctDBCheckBoxIsIFin05", QStringLiteral("ISIFIN05_"),
             QStringLiteral("Работа с бюджетным планом счетов до 2011 года"));
    AddCheck(ctCommonTS2, "ctDBCheckBoxIsNomInVib", QStringLiteral("ISNMINVIB_"),
             QStringLiteral("Анализ входимости номенклатуры в выборке"));
    // The stored value is the position of the caption, counted from 0: the first is 0 and
    // "Независимая организация" is 3. Reordering the captions or inserting one in the middle would
    // change the meaning of records already written.
    AddRadioGroup(ctCommonTS2, "ctDBRadioGroupOrgType", QStringLiteral("ORGTYPE_"), QStringLiteral("Тип организации"),
                  {QStringLiteral("Головная организация"), QStringLiteral("Подведоственное учреждение (Дебетон+)"),
                   QStringLiteral("Подведоственное учреждение (Остальное)"), QStringLiteral("Независимая организация")});
    ctDBCheckBoxOnlyBTAkt = AddCheck(ctCommonTS2, "ctDBCheckBoxOnlyBTAkt", QStringLiteral("ONLYBTAKT_"),
                                     QStringLiteral("Только бюджетные активы"));
    // The three boxes of this group exclude one another; the rule is kept in
    // ApplicationEvents1Idle, not by the boxes themselves.
    ctGroupBoxPS = AddGroup(ctCommonTS2, "ctGroupBoxPS", QStringLiteral(" План счетов "));
    ctDBCheckBoxISAU = AddCheck(ctGroupBoxPS, "ctDBCheckBoxISAU", QStringLiteral("ISAU_"),
                                QStringLiteral("Автономного учреждения"));
    ctDBCheckBoxIsBU = AddCheck(ctGroupBoxPS, "ctDBCheckBoxIsBU", QStringLiteral("ISBU_"),
                                QStringLiteral("Бюджетного учреждения"));
    ctDBCheckBoxIsBT = AddCheck(ctGroupBoxPS, "ctDBCheckBoxIsBT", QStringLiteral("ISBT_"),
                                QStringLiteral("Казенного учреждения"));
}

void TCommonOptionsForm::BuildLocalPages()
{
    ctLocalTS1 = new QWidget;
    ctLocalTS1->setObjectName(QStringLiteral("ctLocalTS1"));
    ctPageControl->addTab(ctLocalTS1, QStringLiteral("Блок 01"));
    // AddEnum only binds the frame; its reference is opened later by ShowValues. That is why
    // TableKey, the filter and the owner can still be set on the returned frame here.
    AddEnum(ctLocalTS1, "ctEnumChoiceFrameDefUrl", QStringLiteral("IDDEFURL_"), QStringLiteral("Юр.лицо:"));
    AddEnum(ctLocalTS1, "ctEnumChoiceFrameDefUA", QStringLiteral("IDDEFUA_"), QStringLiteral("Сектор:"))->TableKey =
        QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА");
    QGroupBox* journals = AddGroup(ctLocalTS1, "ctGroupBoxJournals", QStringLiteral(" Период в журналах "));
    AddDate(journals, "ctInitDateFrameBJur", QStringLiteral("BDATEJUR_"), QStringLiteral("c"));
    AddDate(journals, "ctInitDateFrameEJur", QStringLiteral("EDATEJUR_"), QStringLiteral("по"));
    QGroupBox* totals = AddGroup(ctLocalTS1, "ctGroupBoxBI", QStringLiteral(" Период в БИ "));
    AddDate(totals, "ctInitDateFrameBBI", QStringLiteral("BDATEBI_"), QStringLiteral("c"));
    TEnumChoiceFrame* materials = AddEnum(ctLocalTS1, "ctEnumChoiceFrameDefMatGrp", QStringLiteral("IDDEFGMAT_"),
                                          QStringLiteral("Группа материалов:"));
    materials->TableKey = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    TEnumChoiceFrame* nomenclature = AddEnum(ctLocalTS1, "ctEnumChoiceFrameDefNomGrp", QStringLiteral("IDDEFGNOM_"),
                                             QStringLiteral("Группа номенклатуры:"));
    nomenclature->TableKey = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
    // These two defaults name a group, not an element, so the lists include groups and are
    // narrowed to records whose ELEMENT_ is '0'. ShowValues applies the filter after opening the
    // reference.
    for (TEnumChoiceFrame* groups : {materials, nomenclature}) {
        groups->IncludeGroups = true;
        groups->FilterText = QStringLiteral("ELEMENT_ = '0'");
    }
    AddEnum(ctLocalTS1, "ctEnumChoiceFrameDefVNom", QStringLiteral("IDDEFVNOM_"), QStringLiteral("Вид доменклатуры:"))
        ->TableKey = QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ");
    AddEnum(ctLocalTS1, "ctEnumChoiceFrameDefSclad", QStringLiteral("IDDEFSCLD_"), QStringLiteral("Склад:"))->TableKey =
        QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
    TEnumChoiceFrame* mol = AddEnum(ctLocalTS1, "ctEnumChoiceFrameDefMol", QStringLiteral("IDDEFMOL_"), QStringLiteral("МОЛ:"));
    mol->TableKey = QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ");
    // The list depends on the warehouse in the record. This gives the owner for the first opening;
    // the event filter installed below brings it up to date when the list gets the focus, as the
    // warehouse may have been changed meanwhile.
    mol->OwnerId = RefIdOf(DataSet->GetFieldValue(QStringLiteral("_IDDEFSCLD_")));
    mol->ctDBComboBox->installEventFilter(this);
    AddCheck(ctLocalTS1, "ctDBCheckBoxIsDogIsSt", QStringLiteral("ISDOGISST_"), QStringLiteral("Договоры = счета"));
    AddCheck(ctLocalTS1, "ctDBCheckBoxIsDelDoc", QStringLiteral("ISDELDOC_"), QStringLiteral("Удалять документы сразу"));

    ctLocalTS2 = new QWidget;
    ctLocalTS2->setObjectName(QStringLiteral("ctLocalTS2"));
    ctPageControl->addTab(ctLocalTS2, QStringLiteral("Блок 02"));
    QGroupBox* entries = AddGroup(ctLocalTS2, "ctGroupBoxPathEntries", QStringLiteral(" Файл импорта проводок "));
    ctSpeedButtonPathEntries = AddPathRow(entries, "ctDBEditPathEntries", "ctSpeedButtonPathEntries",
                                          QStringLiteral("PATHENTR_"), &ctDBEditPathEntries);
    ctPanelKSBU = new QWidget(ctLocalTS2);
    ctPanelKSBU->setObjectName(QStringLiteral("ctPanelKSBU"));
    // The panel must have this layout before AddCheck is called. AddCheck adds a form row only to
    // a parent with no layout or a form layout, so here it leaves the box unplaced and the panel
    // adds it itself.
    new QVBoxLayout(ctPanelKSBU);
    ctPanelKSBU->layout()->setContentsMargins(0, 0, 0, 0);
    FormOf(ctLocalTS2)->addRow(ctPanelKSBU);
    QCheckBox* ksbu = AddCheck(ctPanelKSBU, "ctDBCheckBoxIsKSBU", QStringLiteral("ISKSBU_"),
                               QStringLiteral("Счета в отчетах в формате КСБУ"));
    ctPanelKSBU->layout()->addWidget(ksbu);
    // The whole panel is hidden outside the budget mode, but the box is bound all the same and its
    // value is still shown and kept.
    ctPanelKSBU->setVisible(ShellServices()->BudgetMode());
    QGroupBox* refDist = AddGroup(ctLocalTS2, "ctGroupBoxRefDist", QStringLiteral(" Каталог шаблонов справочников "));
    ctSpeedButtonRefDist = AddPathRow(refDist, "ctDBEditRefDist", "ctSpeedButtonRefDist", QStringLiteral("PATHRDIST_"),
                                      &ctDBEditRefDist);
    QGroupBox* look = AddGroup(ctLocalTS2, "ctGroupBoxDocLook", QStringLiteral(" Интерфейс документов "));
    // The positions are stored as numbers in this order: 0 for top, 1 right, 2 bottom, 3 left.
    AddRadioGroup(look, "ctDBRadioGroupTabPos", QStringLiteral("TABPOS_"), QStringLiteral(" Позиция табуляторов "),
                  {QStringLiteral("Сверху"), QStringLiteral("Справа"), QStringLiteral("Снизу"), QStringLiteral("Слева")});
    AddCheck(look, "ctDBCheckBoxIsNoBtn", QStringLiteral("ISNOBTN_"), QStringLiteral("Выключить кнопки"));
    AddCheck(look, "ctDBCheckBoxIsRefTree", QStringLiteral("ISREFTREE_"), QStringLiteral("Дерево в справочниках"));
    AddCheck(look, "ctDBCheckBoxIsGridMPZ", QStringLiteral("ISGRIDMPZ_"), QStringLiteral("Ред.счет МПЗ в таблице"));
    AddCheck(look, "ctDBCheckBoxIsScIcons", QStringLiteral("ISSCICONS_"), QStringLiteral("Не масштабировать пиктограммы"));
    QGroupBox* arch = AddGroup(ctLocalTS2, "ctGroupBoxArchDir", QStringLiteral(" Каталог архивных копий "));
    ctDnButtonArchDir = AddPathRow(arch, "ctDBEditArchDir", "ctDnButtonArchDir", QStringLiteral("ARCHDIR_"), &ctDBEditArchDir);
    ctSpeedButtonBDECFG = new QPushButton(QStringLiteral("..."), ctLocalTS2);
    ctSpeedButtonBDECFG->setObjectName(QStringLiteral("ctSpeedButtonBDECFG"));
    ctSpeedButtonBDECFG->setToolTip(QStringLiteral("Записать рекомендуемые настройки таблиц dBASE"));
    FormOf(ctLocalTS2)->addRow(QStringLiteral("Настройки dBASE по умолчанию:"), ctSpeedButtonBDECFG);
    // AddPathRow leaves its button unconnected, because a file and a folder are chosen by
    // different handlers.
    connect(ctSpeedButtonPathEntries, &QPushButton::clicked, this, &TCommonOptionsForm::ctSpeedButtonPathEntriesClick);
    connect(ctSpeedButtonRefDist, &QPushButton::clicked, this, &TCommonOptionsForm::ctSpeedButtonRefDistClick);
    connect(ctDnButtonArchDir, &QPushButton::clicked, this, &TCommonOptionsForm::ctDnButtonArchDirClick);
    connect(ctSpeedButtonBDECFG, &QPushButton::clicked, this, &TCommonOptionsForm::ctSpeedButtonBDECFGClick);
}

// The row is added in any case. If the record lacks the column, the edit stays visible but
// disabled and gets no binding, so nothing tries to read or store it.
QLineEdit* TCommonOptionsForm::AddEdit(QWidget* page, const char* name, const QString& column, const QString& caption,
                                       bool numeric)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    // The upper limit of nine digits fits a 32-bit int, which matters because ShowValues reads
    // numeric columns with toInt().
    if (numeric) {
        // Whole numbers only: typed letters never reach the record.
        edit->setValidator(new QIntValidator(0, 999999999, edit));
        edit->setMaximumWidth(120);
    }
    FormOf(page)->addRow(caption, edit);
    if (!HasColumn(column)) {
        edit->setEnabled(false);
        return edit;
    }
    FBindings.append({edit, column, TBindKind::Edit});
    edit->installEventFilter(this);
    // The signal also comes when the user merely passes through the edit. The test of isModified()
    // keeps such a visit from putting the record into editing and posting it unchanged.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
        if (edit->isModified())
            StoreValue({edit, column, TBindKind::Edit});
    });
    // textEdited is raised by typing and not by setText, so ShowValues does not mark the window as
    // modified. The write button thus becomes available while the text is still being typed.
    connect(edit, &QLineEdit::textEdited, this, [this] { Modified = true; });
    return edit;
}

// Unlike an edit, a box is stored in the record at each click. The signal is clicked, which comes
// from the user and not from setChecked, so showing values stores nothing.
QCheckBox* TCommonOptionsForm::AddCheck(QWidget* parent, const char* name, const QString& column, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    // On a page or a group it is a row of the form; a panel of its own places it itself.
    if (!parent->layout() || qobject_cast<QFormLayout*>(parent->layout()))
        FormOf(parent)->addRow(box);
    if (!HasColumn(column)) {
        box->setEnabled(false);
        return box;
    }
    FBindings.append({box, column, TBindKind::Check});
    box->installEventFilter(this);
    connect(box, &QCheckBox::clicked, this, [this, box, column] {
        Modified = true;
        StoreValue({box, column, TBindKind::Check});
    });
    return box;
}

// Each button's id in the group is its index in the captions, and that id is what gets stored.
// Object names follow the same count: name0, name1 and so on.
QButtonGroup* TCommonOptionsForm::AddRadioGroup(QWidget* parent, const char* name, const QString& column,
                                                const QString& title, const QStringList& captions)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(QString::fromLatin1(name));
    auto* rows = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), frame);
        button->setObjectName(QString::fromLatin1(name) + QString::number(i));
        rows->addWidget(button);
        group->addButton(button, i);
    }
    FormOf(parent)->addRow(frame);
    // The binding holds only the frame, so StoreValue and ShowValues find the buttons through this
    // map by column name.
    FRadioGroups.insert(column, group);
    if (!HasColumn(column)) {
        frame->setEnabled(false);
        return group;
    }
    FBindings.append({frame, column, TBindKind::Radio});
    connect(group, &QButtonGroup::idClicked, this, [this, frame, column] {
        Modified = true;
        StoreValue({frame, column, TBindKind::Radio});
    });
    return group;
}

// The frame writes its column itself, so no signal sets Modified here; a changed date is noticed
// through DataSet->HasChanges(). cmdWriteExecute also calls FieldSetText on each frame before
// writing.
TInitDateFrame* TCommonOptionsForm::AddDate(QWidget* parent, const char* name, const QString& column, const QString& caption)
{
    auto* frame = new TInitDateFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->ctLabel->setText(caption);
    FormOf(parent)->addRow(frame);
    if (HasColumn(column)) {
        frame->SetDataSource(DataSet, column);
        FBindings.append({frame, column, TBindKind::Date});
    } else {
        frame->setEnabled(false);
    }
    return frame;
}

// Binds the frame but does not open its reference, so the caller can still set TableKey,
// FilterText, IncludeGroups and OwnerId. ShowValues opens it on first use.
TEnumChoiceFrame* TCommonOptionsForm::AddEnum(QWidget* parent, const char* name, const QString& column, const QString& caption)
{
    auto* frame = new TEnumChoiceFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->ctLabel->setText(caption);
    FormOf(parent)->addRow(frame);
    if (HasColumn(column)) {
        frame->Bind(DataSet, column);
        FBindings.append({frame, column, TBindKind::Enum});
        // activated is raised only by a user's choice, not when the frame's text is set by the
        // program.
        connect(frame->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { Modified = true; });
    } else {
        frame->setEnabled(false);
    }
    return frame;
}

// Returns the button for the caller to connect and hands the edit back through the last argument,
// which is set even when the column is missing. The row is a plain widget holding both, so they
// take one row of the form.
QPushButton* TCommonOptionsForm::AddPathRow(QWidget* parent, const char* editName, const char* buttonName,
                                            const QString& column, QLineEdit** edit)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    *edit = new QLineEdit(row);
    (*edit)->setObjectName(QString::fromLatin1(editName));
    (*edit)->setMinimumWidth(320);
    auto* button = new QPushButton(QStringLiteral("..."), row);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setMaximumWidth(32);
    line->addWidget(*edit, 1);
    line->addWidget(button);
    FormOf(parent)->addRow(row);
    if (HasColumn(column)) {
        // The lambdas outlive this call, so they capture the edit itself and not the address of
        // the caller's pointer.
        QLineEdit* e = *edit;
        FBindings.append({e, column, TBindKind::Edit});
        e->installEventFilter(this);
        connect(e, &QLineEdit::editingFinished, this, [this, e, column] {
            if (e->isModified())
                StoreValue({e, column, TBindKind::Edit});
        });
        connect(e, &QLineEdit::textEdited, this, [this] { Modified = true; });
    } else {
        // Disabling the row disables the button along with the edit, so no path can be chosen for
        // a column that does not exist.
        row->setEnabled(false);
    }
    return button;
}

// Takes the bare name without the leading underscore. It lets the same pages work over a table
// that lacks some of the columns: their controls are shown disabled.
bool TCommonOptionsForm::HasColumn(const QString& column) const
{
    return DataSet && DataSet->ctClientDataSet1->FindField(column) != nullptr;
}

// Finds bound controls only; for a column missing from the record the result is null, although its
// disabled control is on the page.
QWidget* TCommonOptionsForm::ControlOf(const QString& column) const
{
    for (const TBinding& b : FBindings)
        if (b.Column == column)
            return b.Control;
    return nullptr;
}

// ---- values ----

void TCommonOptionsForm::ShowValues()
{
    // Without an open record the controls stay as they were built. Otherwise all bound controls
    // are filled again, also after a path has been chosen.
    if (!DataSet || !DataSet->ctClientDataSet1->Active() || DataSet->ctClientDataSet1->IsEmpty())
        return;
    const bool readOnly = DataSet->ctClientDataSet1->ReadOnly();
    for (const TBinding& b : FBindings) {
        const cds::Value v = DataSet->GetFieldValue(Key(b.Column));
        // The bound control raises no signals while it is filled, so showing a value is not
        // mistaken for a change made by the user.
        const QSignalBlocker blocker(b.Control);
        switch (b.Kind) {
        case TBindKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(b.Control);
            const cds::Field* f = DataSet->ctClientDataSet1->FindField(b.Column);
            // A numeric column is shown as a whole number; text loses the blanks around it, since
            // StoreText pads text to the column before storing it.
            edit->setText(f && cds::IsNumericType(f->DataType()) ? QString::number(v.toInt()) : v.toString().trimmed());
            edit->setModified(false);
            edit->setReadOnly(readOnly);
            break;
        }
        case TBindKind::Check:
            static_cast<QCheckBox*>(b.Control)->setChecked(RefFlagOf(v));
            b.Control->setEnabled(!readOnly);
            break;
        case TBindKind::Radio: {
            QButtonGroup* group = FRadioGroups.value(b.Column);
            bool ok = false;
            // The button is looked up by the stored number: " 2 " checks the third one. Empty
            // text, text that is no number or an unknown number checks no button.
            const int id = v.toString().trimmed().toInt(&ok);
            if (QAbstractButton* button = ok ? group->button(id) : nullptr)
                button->setChecked(true);
            b.Control->setEnabled(!readOnly);
            break;
        }
        case TBindKind::Date:
            static_cast<TInitDateFrame*>(b.Control)->FieldGetText();
            break;
        case TBindKind::Enum: {
            auto* frame = static_cast<TEnumChoiceFrame*>(b.Control);
            // The reference is opened once, at the first showing; later calls only refresh the
            // text. Filter and owner are set after opening, and an owner of 0 means the list is
            // not narrowed by one.
            if (!frame->Reference) {
                frame->OpenReference();
                if (!frame->FilterText.isEmpty())
                    frame->SetFilterText(frame->FilterText);
                if (frame->OwnerId)
                    frame->SetOwnerId(frame->OwnerId);
            }
            frame->FieldGetText();
            frame->setEnabled(!readOnly);
            break;
        }
        }
    }
}

// Puts one value into the record and posts it in the client data set; the table itself is written
// only by ApplyUpdates in cmdWriteExecute. Returns false when there is no data set, it is
// read-only or the post fails.
bool TCommonOptionsForm::StoreText(const QString& column, const QString& text)
{
    if (!DataSet || DataSet->ctClientDataSet1->ReadOnly())
        return false;
    DataSet->Edit();
    const cds::Field* f = DataSet->ctClientDataSet1->FindField(column);
    // For a numeric column the text is converted: "007" is stored as 7, and empty text gives 0
    // because toLongLong returns 0 when it cannot convert.
    if (f && cds::IsNumericType(f->DataType()))
        DataSet->SetFieldValue(Key(column), cds::Value(text.trimmed().toLongLong()), true);
    else
        DataSet->SetFieldValue(Key(column), cds::Value(DataSet->PadValue(Key(column), text)), true);
    return DataSet->Post();
}

// Copies the state of one control into the record. Dates and choices report success without doing
// anything here, as their frames have already written the column.
bool TCommonOptionsForm::StoreValue(const TBinding& b)
{
    switch (b.Kind) {
    case TBindKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(b.Control);
        if (!StoreText(b.Column, edit->text()))
            return false;
        // Cleared only after a successful store. A failed edit stays marked, so cmdWriteExecute
        // tries it again and HasSomethingToWrite still sees it while it has the focus.
        edit->setModified(false);
        return true;
    }
    case TBindKind::Check:
        return StoreText(b.Column, static_cast<QCheckBox*>(b.Control)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    case TBindKind::Radio: {
        // checkedId() is -1 while no button is checked; nothing is stored then, so the column
        // keeps its value.
        const int id = FRadioGroups.value(b.Column)->checkedId();
        return id >= 0 && StoreText(b.Column, QString::number(id));
    }
    case TBindKind::Date:
    case TBindKind::Enum:
        return true;   // the frames write their columns themselves
    }
    return false;
}

// Looks in three places: the flag set by user actions, changes posted but not yet applied, and
// text being typed in the focused edit of this window, which has not reached the record yet.
bool TCommonOptionsForm::HasSomethingToWrite() const
{
    if (!DataSet || DataSet->ctClientDataSet1->ReadOnly())
        return false;
    if (Modified || DataSet->HasChanges())
        return true;
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return edit && isAncestorOf(edit) && edit->isModified();
}

// Collects everything still held by the controls, posts the record, then applies it to the table.
// Returns whether the table was written, which FormCloseQuery uses when the user closes with
// unsaved changes.
bool TCommonOptionsForm::cmdWriteExecute()
{
    if (!DataSet || DataSet->ctClientDataSet1->ReadOnly())
        return false;
    // Text still being typed goes into the record first.
    for (const TBinding& b : FBindings)
        if (b.Kind == TBindKind::Edit && static_cast<QLineEdit*>(b.Control)->isModified())
            StoreValue(b);
    // Date text that has not yet been taken over goes into the record here, before the state is
    // checked and the record posted.
    for (TInitDateFrame* frame : findChildren<TInitDateFrame*>())
        frame->FieldSetText();
    // A frame may have left the record in editing. It is posted so that the protocol and
    // ApplyUpdates both work on the finished record.
    const cds::DataSetState state = DataSet->ctClientDataSet1->State();
    if (state == cds::DataSetState::Edit || state == cds::DataSetState::Insert)
        DataSet->Post();
    // The protocol is called on both sides of the write: with 0 while the changes are still
    // pending and with 1 after ApplyUpdates, whether or not that succeeded. Without a session
    // protocol the write goes on unlogged.
    TCustomJournalProtocol* protocol = ShellServices()->SessionProtocol();
    if (protocol)
        protocol->LogDataSetEdit(DataSet, windowTitle(), 0);
    const bool written = DataSet->ApplyUpdates();
    if (protocol)
        protocol->LogDataSetEdit(DataSet, windowTitle(), 1);
    // After a failed write the flag stays set, so the window still offers to write and still asks
    // on closing.
    if (written)
        Modified = false;
    if (ctPanelBottom)
        ctPanelBottom->setFocus();
    // Called directly so that the buttons show the new state at once and do not wait for the next
    // idle event.
    ApplicationEvents1Idle();
    return written;
}

// ---- window ----

void TCommonOptionsForm::ChoosePages()
{
    // Only the pages of the mode exist; the first of them is shown.
    ctPageControl->setCurrentIndex(0);
}

// The focus can be placed only now that the window is being shown; the constructor merely selects
// the page.
void TCommonOptionsForm::showEvent(QShowEvent* e)
{
    TCustomMDIForm::showEvent(e);
    FormShow();
}

// Places the focus for the current page, both when the window is shown and when the page is
// turned.
void TCommonOptionsForm::FormShow()
{
    FShowing = true;
    if (ctPanelBottom)
        ctPanelBottom->setFocus();
    QWidget* page = ctPageControl->currentWidget();
    const bool readOnly = !DataSet || DataSet->ctClientDataSet1->ReadOnly();
    if (page) {
        // FBindings is in the order of building, so the first edit found on the page is its
        // topmost one; it gets the focus and the loop ends. In read-only mode the loop goes on
        // instead and disables all edits of the page.
        for (const TBinding& b : FBindings) {
            if (b.Kind != TBindKind::Edit || !page->isAncestorOf(b.Control))
                continue;
            if (readOnly) {
                b.Control->setEnabled(false);
                continue;
            }
            if (b.Control->isEnabled())
                b.Control->setFocus();
            break;
        }
    }
    // Only the flag is reset. Changes already posted to the record still count, because
    // HasSomethingToWrite also asks DataSet->HasChanges().
    Modified = false;
    FShowing = false;
}

// Keeps the controls in step with each other and the write button in step with the data. Besides
// the idle event, the constructor and cmdWriteExecute call it, so it must be cheap and harmless to
// repeat.
void TCommonOptionsForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    if (CommonMode && ctDBCheckBoxIsBudjet) {
        const bool budget = ctDBCheckBoxIsBudjet->isChecked();
        ctGroupBoxPS->setVisible(budget);
        ctDBCheckBoxOnlyBTAkt->setVisible(budget);
        const bool readOnly = !DataSet || DataSet->ctClientDataSet1->ReadOnly();
        // A box can be used only while the other two are clear. With only "Бюджетного учреждения"
        // checked the other two are disabled, and it must be cleared before another can be chosen.
        const bool au = ctDBCheckBoxISAU->isChecked(), bu = ctDBCheckBoxIsBU->isChecked(), bt = ctDBCheckBoxIsBT->isChecked();
        ctDBCheckBoxIsBT->setEnabled(!readOnly && !bu && !au);
        ctDBCheckBoxIsBU->setEnabled(!readOnly && !bt && !au);
        ctDBCheckBoxISAU->setEnabled(!readOnly && !bt && !bu);
    }
    cmdWrite->setEnabled(HasSomethingToWrite());
    ctBitBtnOK->setEnabled(cmdWrite->isEnabled());
    QWidget* active = QApplication::focusWidget();
    // The text is selected once, when the focus arrives. Without remembering the last widget each
    // idle event would select it again, and the next typed character would replace what was just
    // entered.
    if (active != FLastActive) {
        FLastActive = active;
        auto* edit = qobject_cast<QLineEdit*>(active);
        if (edit && isAncestorOf(edit) && edit->objectName() != QLatin1String("ctDBEdit"))
            edit->selectAll();
    }
}

// The base class may refuse first. The write is passed as a function, so it runs only if it is
// asked for, and its result tells whether the data was written.
bool TCommonOptionsForm::FormCloseQuery()
{
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    return AskToSaveChanges(HasSomethingToWrite(), [this] { return cmdWriteExecute(); });
}

void TCommonOptionsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TCustomMDIForm::keyPressEvent(e);
}

// Watches the bound edits and check boxes and the list of the MOL frame. Returning true ends the
// handling of a key here; everything else goes on to the base class.
bool TCommonOptionsForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // The responsible person of the warehouse the record names.
        auto* mol = findChild<TEnumChoiceFrame*>(QStringLiteral("ctEnumChoiceFrameDefMol"));
        if (mol && watched == mol->ctDBComboBox && DataSet) {
            // The warehouse is read from the record at the moment the list gets the focus. The
            // owner is set again only if it differs, so returning to the list with the same
            // warehouse does not rebuild it.
            const int warehouse = RefIdOf(DataSet->GetFieldValue(QStringLiteral("_IDDEFSCLD_")));
            if (mol->OwnerId != warehouse)
                mol->SetOwnerId(warehouse);
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Enter moves on as Tab does in the edits, check boxes and lists.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier
            && (qobject_cast<QLineEdit*>(watched) || qobject_cast<QCheckBox*>(watched))) {
            // The key is consumed here and never reaches the edit, so its editingFinished has to
            // be raised by hand. The store clears the modified mark, and the second signal, raised
            // as the focus leaves, then stores nothing.
            if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->isModified())
                emit edit->editingFinished();
            focusNextChild();
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

// ---- folders and files ----

QString TCommonOptionsForm::PrepareFolder(const QString& chosen, QString* problem)
{
    // Turns the chosen text into a folder that exists, can be written to and ends with a
    // separator. On Windows " D:/arch " becomes "D:\arch\". An empty result means failure, with
    // the reason in *problem.
    QString folder = QDir::fromNativeSeparators(chosen.trimmed());
    if (folder.isEmpty()) {
        *problem = QStringLiteral("Каталог не выбран.");
        return {};
    }
    // mkpath creates missing parent folders too. It also fails when a file of that name is in the
    // way, which gives the same message.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        *problem = QStringLiteral("Не удалось создать каталог ") + QDir::toNativeSeparators(folder) + QLatin1Char('.');
        return {};
    }
    // A folder the program cannot write into is of no use for templates or copies.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("dnprobe_XXXXXX")));
    // Opening is what creates the file, under a unique name. QTemporaryFile removes it when probe
    // goes out of scope, so the test leaves nothing in the folder.
    if (!probe.open()) {
        *problem = QStringLiteral("Нет права записи в каталог ") + QDir::toNativeSeparators(folder) + QLatin1Char('.');
        return {};
    }
    // The stored path ends with exactly one added separator at most; a root such as "D:/" already
    // has one and is left alone.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QDir::toNativeSeparators(folder);
}

// Stores a folder for the column only after PrepareFolder has accepted it; a cancelled choice or a
// refused folder leaves the record as it was.
void TCommonOptionsForm::ChooseFolder(const QString& column, const QString& title)
{
    if (!DataSet || DataSet->ctClientDataSet1->ReadOnly())
        return;
    const QString start = DataSet->GetFieldValue(Key(column)).toString().trimmed();
    QString chosen;
    // The hook and the dialog both start from the stored folder. The dialog changes path in place,
    // so the result is taken only when it returns 1.
    if (ChooseFolderHook) {
        chosen = ChooseFolderHook(start, title);
    } else {
        QString path = start;
        if (SelectPathDialog(path, title, false, 0) == 1)
            chosen = path;
    }
    if (chosen.trimmed().isEmpty())
        return;
    QString problem;
    const QString folder = PrepareFolder(chosen, &problem);
    if (folder.isEmpty()) {
        ShowMessageBox(problem, QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    // The path goes into the record first, and ShowValues then brings it to the edit. setText does
    // not raise textEdited, so Modified is set here by hand.
    StoreText(column, folder);
    Modified = true;
    ShowValues();
}

void TCommonOptionsForm::ctSpeedButtonRefDistClick()
{
    ChooseFolder(QStringLiteral("PATHRDIST_"), QStringLiteral("Каталог шаблонов справочников"));
}

void TCommonOptionsForm::ctDnButtonArchDirClick()
{
    ChooseFolder(QStringLiteral("ARCHDIR_"), QStringLiteral("Каталог архивных копий"));
}

// The counterpart of ChooseFolder for a file: the path is stored as chosen, without PrepareFolder,
// which would create a folder of that name.
void TCommonOptionsForm::ctSpeedButtonPathEntriesClick()
{
    if (!DataSet || DataSet->ctClientDataSet1->ReadOnly())
        return;
    const QString stored = DataSet->GetFieldValue(QStringLiteral("_PATHENTR_")).toString().trimmed();
    // With nothing stored the dialog starts in the program folder. Choosing the stored path again
    // changes nothing and leaves the window unmodified.
    QString path = stored.isEmpty() ? ShellServices()->ProgramFolder() : stored;
    if (SelectPathDialog(path, QStringLiteral("Файл проводок для импорта"), true, 1) != 1 || path == stored)
        return;
    StoreText(QStringLiteral("PATHENTR_"), path);
    Modified = true;
    ShowValues();
}

void TCommonOptionsForm::ctSpeedButtonBDECFGClick()
{
    try {
        // The work is done by the constructor, so the object is not used further. An EDnError it
        // throws becomes a message box and the options window stays open.
        TDnCFGBDE defaults(ShellServices()->ProgramFolder());
    } catch (const EDnError& e) {
        ShowMessageBox(e.Message(), QStringLiteral("Ошибка"), MB_ICONERROR);
    }
}

// Must run before the factory is asked for this class name. The created window is not owned by the
// caller: WA_DeleteOnClose makes it delete itself when closed.
void TCommonOptionsForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TCommonOptionsForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TCommonOptionsForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}

// ---- the console takes the options over ----

void TakeOverCommonOptions(TAppConsole& console)
{
    // The window wrote through a data set of its own, so the console's set is refreshed before the
    // first option is read from it.
    if (TDnDataSet* options = console.DataSetByName(QStringLiteral("OptionsDataSet")))
        options->Refresh();
    const bool budget = RefFlagOf(console.OptionByKey(QStringLiteral("_ISBUDJET_")));
    console.KosguBySource = RefFlagOf(console.OptionByKey(QStringLiteral("_ISIFIN05_")));
    console.TaxAccountingOn = RefFlagOf(console.OptionByKey(QStringLiteral("_ISNU_")));
    // Reset first, so that it stays 0 when ISAU_ is off, the KOSGU book is not there or it has no
    // record with the code "000".
    console.FixedKosguId = 0;
    if (RefFlagOf(console.OptionByKey(QStringLiteral("_ISAU_")))) {
        TDnDataSet* kosgu = console.DataSetByName(QStringLiteral("KOSGUDataSet"));
        if (kosgu && kosgu->LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("000")), true,
                                         cds::LocateCaseInsensitive, true))
            console.FixedKosguId = RefIdOf(kosgu->GetFieldValue(QStringLiteral("_ID_")));
    }
    // This function runs each time the common options window closes; the chart of accounts is
    // exchanged only when the budget mode has really changed.
    if (budget == console.BudgetModeOn)
        return;
    // The other mode keeps another chart of accounts: it is read from its own table (not from the
    // copy of the chart left in the user's folder) and becomes the console's chart; the old one
    // goes once the windows that still show it have let it go.
    console.BudgetModeOn = budget;
    console.EditionTitle = budget ? QStringLiteral("Бухгалтерия для бюджетных учреждений")
                                  : QStringLiteral("Бухгалтерия для хозрасчетных организаций");
    // Cleared before the chart is opened below, so that the copy made for the former mode is not
    // taken for the new one.
    console.ChartSnapshot = false;
    // The pointer is kept because the next line overwrites the member. The new chart is in place
    // before the old one is given up, so the console does not point to a deleted book.
    TReference* old = console.ChartOfAccountsBook;
    console.ChartOfAccountsBook = console.OpenCachedReference(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("_ID_"));
    if (old)
        old->deleteLater();
    // Comes last, when the console already holds the chart of the new mode; called earlier it
    // would save the old chart.
    console.SaveChartSnapshot();
}

// The users' data is refreshed before the defaults are read, through the shell's user list if
// there is one, otherwise through the console's own data set. The legal entity and the sector are
// then copied into the console.
void TakeOverUserOptions(TAppConsole& console)
{
    if (TUsers* users = ShellUsers())
        users->Refresh();
    else if (console.UserDataSet)
        console.UserDataSet->Refresh();
    console.DefaultLegalEntityId = RefIdOf(console.UserOptionByKey(QStringLiteral("_IDDEFURL_")));
    console.DefaultUaId = RefIdOf(console.UserOptionByKey(QStringLiteral("_IDDEFUA_")));
}
