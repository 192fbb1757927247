/*
 * Manages the parameters and the run of the journal-order and of two budget journals, with one
 * parameter record per journal or account and detail. Choosing another of these leads to
 * SwitchParameterRecord, which saves the record being left, finds or inserts the next one and
 * reloads the controls. The idle handler detects new choices by comparing the frames with
 * JournalId and AccountId. A run passes the stored settings, the totals and a row selection to one
 * of three builders, then BuildFromTemplate produces the report. The journal-order builder stays a
 * member because the report borrows its table and lists.
 */
#include "reports/ledger/uR2011RepForm.h"

#include "reports/ledger/uBudgetJournalBuilder.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uJournalOrderBuilder.h"
#include "reports/ledger/uMolJournalBuilder.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uUsers.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace uR2011RepForm {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");
const QString kOrderKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР");
const QString kOperationsKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ");
const QString kOtherKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПРОЧИЕ");
// These captions are also data: they are combo box items, are stored in the record's detail field
// and select branches by comparison. A changed caption would no longer match the records already
// stored under it.
const QString kForm0511802 = QStringLiteral("Журнал (ф. 0511802)");
const QString kOtherJournal = QStringLiteral("Журнал прочие");
const QString kAnalytics = QStringLiteral("Аналитика");
const QString kRefused = QStringLiteral("Отчет не сформирован");
// The eight columns of the journal-order: debit and credit of the opening balance, the turnover,
// the closing balance and the turnover by correspondent accounts.
const char* const kColumnKeys[8] = {"_ISBSALDOD_", "_ISBSALDOC_", "_ISOBOROTD_", "_ISOBOROTC_",
                                    "_ISESALDOD_", "_ISESALDOC_", "_ISACOBORD_", "_ISACOBORC_"};

// Builds a row of radio buttons whose group ids are the item positions, starting at 0.
// StoreSettings saves those ids, so reordering the items changes the meaning of stored values. The
// group is returned through buttons and belongs to the box.
QGroupBox* RadioGroup(QWidget* parent, const QString& name, const QString& caption, const QStringList& items, QButtonGroup*& buttons)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(name + QString::number(i));
        buttons->addButton(b, i);
        row->addWidget(b);
    }
    return box;
}

// Checks the button for a stored number without raising the button's signals. Text that is not a
// number counts as 0, and a number out of range goes to the nearest end: "5" in a group of three
// checks button 2. The group must hold at least one button, since the upper bound is its size
// minus one.
void CheckButton(QButtonGroup* buttons, const QString& value)
{
    const int id = std::clamp(value.toInt(), 0, int(buttons->buttons().size()) - 1);
    if (QAbstractButton* b = buttons->button(id)) {
        const QSignalBlocker block(b);
        b->setChecked(true);
    }
}

}  // namespace uR2011RepForm

using namespace uR2011RepForm;

TR2011RepForm::TR2011RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2011RepForm::~TR2011RepForm()
{
    // The child controls still exist here, because Qt deletes them in the base destructor, so
    // FormDestroy can read them and save what they hold.
    FormDestroy();
}

// The order matters: FormCreate falls back on the first item, so the account detail is the
// starting one. The two budget journals are appended at the end and leave the other positions
// unchanged.
QStringList TR2011RepForm::DetailItems(bool budgetItems)
{
    QStringList items = {QStringLiteral("Счет"), kAnalytics, QStringLiteral("Проводка"), QStringLiteral("Документ"),
                         QStringLiteral("Дата"), QStringLiteral("Месяц"), QStringLiteral("Юр. лицо")};
    if (budgetItems)
        items << kForm0511802 << kOtherJournal;
    return items;
}

// Maps the detail to the template that shows it; several details share one. The form type counts
// only for form 0511802 and the currency flag only for the other journal. For example, the month
// and the date both give the template by date, while the account, the legal entity and any unknown
// text end at the template by account.
QString TR2011RepForm::TemplateKeyOf(const QString& detail, const QString& formType, bool inCurrency)
{
    if (detail == kAnalytics)
        return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ");
    if (detail == QStringLiteral("Проводка") || detail == QStringLiteral("Документ"))
        return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ");
    if (detail == QStringLiteral("Дата") || detail == QStringLiteral("Месяц"))
        return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ");
    if (detail == kForm0511802)
        return formType == kOne ? QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072") : QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802");
    if (detail == kOtherJournal)
        return inCurrency ? QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА") : QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ");
    return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ");
}

// A batch run takes its choice from the caller's record. The form then neither loads the user's
// last period nor saves anything when it closes. BatchMode is a separate flag, which holds back
// ApplyUpdates.
bool TR2011RepForm::InBatch() const
{
    return Report && Report->BatchRun;
}

// Builds the controls first, then settles the detail, the period and the journal in that order,
// because the record lookup for a given journal needs the detail and carries the period over.
// Signals are connected before the combo box is filled, so the steps that fill it block them.
void TR2011RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    const bool budget = ShellServices()->BudgetMode();
    // 2: a sector panel the base hid is shown, disabled.
    if (ShellServices()->GeneralOption(QStringLiteral("_ISUA_")).trimmed() != kOne && ctPanelUA) {
        ctPanelUA->setVisible(true);
        ctPanelUA->setEnabled(false);
    }

    ctRefChoiceFrameJe = new TRefChoiceFrame(ctPanelMain);
    ctRefChoiceFrameJe->setObjectName(QStringLiteral("ctRefChoiceFrameJe"));
    ctRefChoiceFrameJe->ctLabel->setText(QStringLiteral("Журнал:"));
    ctRefChoiceFrameJe->RefTableKey = QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ");
    ctRefChoiceFrameJe->IncludeGroup = true;
    ctRefChoiceFrameAcc = new TRefChoiceFrame(ctPanelMain);
    ctRefChoiceFrameAcc->setObjectName(QStringLiteral("ctRefChoiceFrameAcc"));
    ctRefChoiceFrameAcc->ctLabel->setText(QStringLiteral("Счет:"));
    ctRefChoiceFrameAcc->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    ctRefChoiceFrameAcc->IncludeGroup = true;
    if (ParamRecordReady(ParamRecord)) {
        ctRefChoiceFrameJe->SetDataSource(ParamRecord, QStringLiteral("IDJE_"));
        ctRefChoiceFrameAcc->SetDataSource(ParamRecord, QStringLiteral("IDACC_"));
    }
    ctRefChoiceFrameJe->Init();
    ctRefChoiceFrameAcc->Init();

    ctGroupBoxDetail = new QGroupBox(QStringLiteral(" Детализация "), ctPanelMain);
    ctGroupBoxDetail->setObjectName(QStringLiteral("ctGroupBoxDetail"));
    auto* detailRow = new QHBoxLayout(ctGroupBoxDetail);
    ctDBComboBoxDetail = new QComboBox(ctGroupBoxDetail);
    ctDBComboBoxDetail->setObjectName(QStringLiteral("ctDBComboBoxDetail"));
    ctDBComboBoxDetail->installEventFilter(this);
    detailRow->addWidget(ctDBComboBoxDetail);
    ctDBRadioGroupFormTyp = RadioGroup(ctPanelMain, QStringLiteral("ctDBRadioGroupFormTyp"), QStringLiteral(" Тип формы "),
                                       {QStringLiteral("0511802"), QStringLiteral("0504071")}, FormTypButtons);
    ctCheckBoxInMOL = new QCheckBox(QStringLiteral("В разрезе МОЛ"), ctPanelMain);
    ctCheckBoxInMOL->setObjectName(QStringLiteral("ctCheckBoxInMOL"));
    ctCheckBoxInMOL->hide();
    ctCheckBoxOptions = new QCheckBox(QStringLiteral("Подробно"), ctPanelMain);
    ctCheckBoxOptions->setObjectName(QStringLiteral("ctCheckBoxOptions"));

    // The working panel: analytics and the extra options.
    ctPanelWorking = new QFrame(ctPanelMain);
    ctPanelWorking->setObjectName(QStringLiteral("ctPanelWorking"));
    auto* working = new QVBoxLayout(ctPanelWorking);
    working->setContentsMargins(0, 0, 0, 0);
    auto* analytics = new QGroupBox(QStringLiteral("Аналитика (детализация)"), ctPanelWorking);
    analytics->setObjectName(QStringLiteral("ctPanelAnalytics"));
    auto* analyticsRow = new QHBoxLayout(analytics);
    ctAnalitFrame = new TAnalitFrame(analytics);
    ctAnalitFrame->setObjectName(QStringLiteral("ctAnalitFrame"));
    if (ParamRecordReady(ParamRecord))
        ctAnalitFrame->SetDataSource(ParamRecord, QStringLiteral("IDACCSH_"),
                                     {QStringLiteral("IDANL1_"), QStringLiteral("IDANL2_"), QStringLiteral("IDANL3_"),
                                      QStringLiteral("IDANL4_"), QStringLiteral("IDANL5_")});
    // The account of the analytics is a column of no book of its own: the chart is named here.
    ctAnalitFrame->ctAccountFrame->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    ctAnalitFrame->Init();
    ctAnalitFrame->SetAllowGroups(true);
    // The frame is tied to the form's own Account object. Code that changes the account therefore
    // sets Account first and refreshes the frame's texts afterwards, as SwitchParameterRecord
    // does.
    ctAnalitFrame->BindAccount(Account);
    // The account of the analytics follows the journal or the account chosen.
    ctAnalitFrame->ctAccountFrame->EnableChoice(false);
    analyticsRow->addWidget(ctAnalitFrame, 1);
    // Captions, object names and arrays run in parallel, one entry per kind of switch. Another
    // kind needs an entry in each of the three lists and in SettingBoxes, otherwise it is neither
    // loaded nor stored.
    QFrame* levels = NewLevelSwitchRows(analytics, {QStringLiteral("Включить"), QStringLiteral("Фильтр"), QStringLiteral("По группам"), QStringLiteral("Свернуть")},
                                        {QStringLiteral("ctCheckBoxOnAnl"), QStringLiteral("ctCheckBoxFilter"), QStringLiteral("ctCheckBoxWithGr"), QStringLiteral("ctCheckBoxOnlyGr")},
                                        ctPanelAnl, {&ctCheckBoxOnAnl, &ctCheckBoxFilter, &ctCheckBoxWithGr, &ctCheckBoxOnlyGr},
                                        [this] { StoreSettings(); });
    analyticsRow->addWidget(levels);
    working->addWidget(analytics);

    ctDBCheckBoxTurnOffOnAccount = new QCheckBox(QStringLiteral("Свернуть по счетам в документе:"), ctPanelWorking);
    ctDBCheckBoxTurnOffOnAccount->setObjectName(QStringLiteral("ctDBCheckBoxTurnOffOnAccount"));
    ctDBCheckBoxTurnOffOnAccount->setLayoutDirection(Qt::RightToLeft);
    connect(ctDBCheckBoxTurnOffOnAccount, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    working->addWidget(ctDBCheckBoxTurnOffOnAccount);
    const QStringList ssItems = {QStringLiteral("Нет"), QStringLiteral("Полная"), QStringLiteral("По группе")};
    auto* subRow = new QHBoxLayout;
    ctDBRadioGroupDetailOnSs = RadioGroup(ctPanelWorking, QStringLiteral("ctDBRadioGroupDetailOnSs"),
                                          QStringLiteral(" Детализация по субсчетам "), ssItems, DetailOnSsButtons);
    ctDBRadioGroupDetailOnKSs = RadioGroup(ctPanelWorking, QStringLiteral("ctDBRadioGroupDetailOnKSs"),
                                           QStringLiteral(" Детализация по корр.субсчетам "), ssItems, DetailOnKSsButtons);
    subRow->addWidget(ctDBRadioGroupDetailOnSs);
    subRow->addWidget(ctDBRadioGroupDetailOnKSs);
    working->addLayout(subRow);

    ctPanelColumnVisible = new QFrame(ctPanelWorking);
    ctPanelColumnVisible->setObjectName(QStringLiteral("ctPanelColumnVisible"));
    auto* columns = new QGridLayout(ctPanelColumnVisible);
    columns->addWidget(new QLabel(QStringLiteral("Дебет"), ctPanelColumnVisible), 0, 1);
    columns->addWidget(new QLabel(QStringLiteral("Кредит"), ctPanelColumnVisible), 0, 2);
    const char* const rows[4] = {"Сальдо на начало:", "Обороты за период:", "Сальдо на конец:", "Обороты по счетам:"};
    for (int r = 0; r < 4; ++r) {
        columns->addWidget(new QLabel(QString::fromUtf8(rows[r]), ctPanelColumnVisible), r + 1, 0);
        for (int side = 0; side < 2; ++side) {
            // Debit sits at the even index and credit at the odd one, matching the order of
            // kColumnKeys. Row 3, credit, gives 3 * 2 + 1 = 7, the turnover by correspondent
            // accounts on the credit side.
            const int k = r * 2 + side;
            auto* b = new QCheckBox(ctPanelColumnVisible);
            b->setObjectName(QStringLiteral("ctCheckBoxColumn") + QString::fromLatin1(kColumnKeys[k]).remove(QLatin1Char('_')));
            connect(b, &QCheckBox::toggled, this, [this] { StoreSettings(); });
            ctCheckBoxColumn[size_t(k)] = b;
            columns->addWidget(b, r + 1, side + 1);
        }
    }
    working->addWidget(ctPanelColumnVisible);

    ctPanelCur = new QFrame(ctPanelWorking);
    ctPanelCur->setObjectName(QStringLiteral("ctPanelCur"));
    auto* curRow = new QHBoxLayout(ctPanelCur);
    curRow->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameCur = new TRefChoiceFrame(ctPanelCur);
    ctRefChoiceFrameCur->setObjectName(QStringLiteral("ctRefChoiceFrameCur"));
    ctRefChoiceFrameCur->ctLabel->setText(QStringLiteral("Валюта:"));
    ctRefChoiceFrameCur->RefTableKey = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    if (ParamRecordReady(ParamRecord))
        ctRefChoiceFrameCur->SetDataSource(ParamRecord, QStringLiteral("IDCUR_"));
    ctRefChoiceFrameCur->Init();
    curRow->addWidget(ctRefChoiceFrameCur);
    ctPanelInCur = new QFrame(ctPanelWorking);
    ctPanelInCur->setObjectName(QStringLiteral("ctPanelInCur"));
    auto* inCurRow = new QHBoxLayout(ctPanelInCur);
    inCurRow->setContentsMargins(0, 0, 0, 0);
    ctDBCheckBoxInCur = new QCheckBox(QStringLiteral("В валюте"), ctPanelInCur);
    ctDBCheckBoxInCur->setObjectName(QStringLiteral("ctDBCheckBoxInCur"));
    connect(ctDBCheckBoxInCur, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    inCurRow->addWidget(ctDBCheckBoxInCur);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(ctPanelInCur);
    currencyRow->addWidget(ctPanelCur, 1);
    working->addLayout(currencyRow);
    // 3: no currency accounting, no currency panels.
    if (ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() == kZero) {
        ctPanelCur->hide();
        ctPanelInCur->hide();
    }
    // idClicked is raised by user clicks only, so CheckButton can set a button while a record is
    // loading without storing half-loaded settings.
    for (QButtonGroup* g : {FormTypButtons, DetailOnSsButtons, DetailOnKSsButtons})
        connect(g, &QButtonGroup::idClicked, this, [this] { StoreSettings(); });

    if (main) {
        main->addWidget(ctRefChoiceFrameJe);
        main->addWidget(ctRefChoiceFrameAcc);
        auto* kindRow = new QHBoxLayout;
        kindRow->addWidget(ctGroupBoxDetail, 1);
        kindRow->addWidget(ctDBRadioGroupFormTyp);
        main->addLayout(kindRow);
        auto* optionsRow = new QHBoxLayout;
        optionsRow->addWidget(ctCheckBoxInMOL);
        optionsRow->addStretch(1);
        optionsRow->addWidget(ctCheckBoxOptions);
        main->addLayout(optionsRow);
        main->addWidget(ctPanelWorking);
        main->addStretch(1);
    }
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);
    connect(ctDBComboBoxDetail, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxDetailChange(); });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });

    // 5, 6: the detail items; the journal-order never lists the budget journals.
    const QString key = Report ? Report->ReportKey : QString();
    BudgetItems = budget && key != kOrderKey;
    if (Report && key == kOrderKey)
        Report->ReportText1.clear();
    {
        // Adding the first item makes it current and would raise currentTextChanged on the slot
        // connected above.
        const QSignalBlocker block(ctDBComboBoxDetail);
        ctDBComboBoxDetail->addItems(DetailItems(BudgetItems));
    }
    const bool record = ParamRecordReady(ParamRecord);
    // 7: a batch run may name a template key.
    if (InBatch() && record) {
        if (key == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"))
            Report->ReportKey = kOperationsKey;
        else if (key == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"))
            Report->ReportKey = kOtherKey;
        else if (key == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072")) {
            Report->ReportKey = kOperationsKey;
            // Form type "1" is what makes TemplateKeyOf return the 0504072 template again once the
            // report key has been replaced by the general one.
            WriteParam(ParamRecord, QStringLiteral("_FORMTYP_"), kOne);
            ParamRecord->Post();
        }
    }
    // 8: the journals of operations fix their detail.
    const QString fixed = Report && Report->ReportKey == kOperationsKey ? kForm0511802
                          : Report && Report->ReportKey == kOtherKey    ? kOtherJournal
                                                                        : QString();
    QString detail = record ? ParamText(ParamRecord, QStringLiteral("_DETAIL_")) : QString();
    // A fixed detail is taken, and the box locked, only when the list offers it. With no fixed
    // detail the form starts at the first item, whatever the record holds. A stored detail is kept
    // in one case: a fixed detail exists but is not in the list, and the stored one is.
    if (!fixed.isEmpty() && ctDBComboBoxDetail->findText(fixed) >= 0) {
        detail = fixed;
        Report->ReportText1.clear();
        ctDBComboBoxDetail->setEnabled(false);
    } else if (fixed.isEmpty() || ctDBComboBoxDetail->findText(detail) < 0) {
        detail = ctDBComboBoxDetail->itemText(0);
    }
    {
        const QSignalBlocker block(ctDBComboBoxDetail);
        ctDBComboBoxDetail->setCurrentText(detail);
    }
    // Read back from the combo box, so CurrentDetail is a text the list really contains; setting
    // an unknown text would have left the box as it was.
    CurrentDetail = ctDBComboBoxDetail->currentText();

    if (record) {
        PeriodStart = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        PeriodEnd = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
        if (InBatch()) {
            // The caller's record is the run's own.
            JournalId = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDJE_")));
            // A journal takes precedence: if the record names both, the account is dropped.
            AccountId = JournalId != 0 ? 0 : RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
            FBoundJournal = JournalId;
            FBoundAccount = AccountId;
            FBoundDetail = ParamText(ParamRecord, QStringLiteral("_DETAIL_"));
        } else {
            // Notes the key the opened record belongs to. The frames write new choices into this
            // same record, so SwitchParameterRecord and FormDestroy need these values to put its
            // own key back. A negative FBoundJournal turns that step off.
            FBoundJournal = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDJE_")));
            FBoundAccount = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
            FBoundDetail = ParamText(ParamRecord, QStringLiteral("_DETAIL_"));
        }
    }
    // 14: the period the user worked with last.
    if (!InBatch() && record) {
        TUsers* users = ShellUsers();
        const QDate start = users ? users->UserFieldByKey(QStringLiteral("_BDATEJO_")).toDate() : QDate();
        const QDate end = users ? users->UserFieldByKey(QStringLiteral("_EDATEJO_")).toDate() : QDate();
        // Each end of the period is settled on its own: the user's last date, then the general
        // option in dd.MM.yyyy form, then the record's date further down.
        PeriodStart = start.isValid() ? start : QDate::fromString(ShellServices()->GeneralOption(QStringLiteral("_BDATEITOG_")).trimmed(), QStringLiteral("dd.MM.yyyy"));
        PeriodEnd = end.isValid() ? end : QDate::fromString(ShellServices()->GeneralOption(QStringLiteral("_EDATEITOG_")).trimmed(), QStringLiteral("dd.MM.yyyy"));
        // Only dates that come from the user's fields are written to the record. If the user has a
        // start but no end, _BDATE_ is overwritten, _EDATE_ stays, and PeriodEnd is taken from the
        // general option.
        if (start.isValid() || end.isValid()) {
            // Edit is called from browse state only; a record already being edited or inserted
            // stays in that state. The same test guards the other writes in this form.
            if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
                ParamRecord->Edit();
            if (start.isValid())
                ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(start));
            if (end.isValid())
                ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(end));
            // isHidden is true only for a panel hidden explicitly. isVisible would not do here,
            // because it is also false for every control of a form that has not been shown yet.
            if (ctPanelCur->isHidden()) {
                ParamRecord->SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(0));
                ParamRecord->SetFieldValue(QStringLiteral("_INCUR_"), cds::Value(kZero));
            }
            ParamRecord->Post();
            LoadControls();
        }
        if (!PeriodStart.isValid())
            PeriodStart = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        if (!PeriodEnd.isValid())
            PeriodEnd = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    }
    // 10: the journals book opens the report with its journal chosen.
    if (Report && !Report->ObjectIdText.isEmpty()) {
        JournalId = Report->ObjectIdText.toInt();
        AccountId = 0;
        // Moves to the parameter record of this journal, using the CurrentDetail settled above,
        // and then shows the journal in the frame.
        SyncFrames();
        ctRefChoiceFrameJe->setEnabled(false);
        Report->ObjectIdText.clear();
    }
    // 11: the detail box is hidden for the journal of form 0511802, the form type shown only for it.
    ctGroupBoxDetail->setVisible(CurrentDetail != kForm0511802);
    ctDBRadioGroupFormTyp->setVisible(CurrentDetail == kForm0511802);
    // 12: the working panel closed; groups may be chosen.
    ctCheckBoxOptions->setChecked(false);
    ctPanelWorking->setVisible(false);
    // 13: in budget accounting the accounts of the record's source of finance.
    if (budget && record)
        FilterRefFrameByIFin(ctRefChoiceFrameAcc, ParamText(ParamRecord, QStringLiteral("_IFIN_")), {});
    connect(ctCheckBoxOptions, &QCheckBox::toggled, this, [this](bool on) {
        ctPanelWorking->setVisible(on);
        adjustSize();
    });
    LoadSettings();
    // The opened record may still hold the ids of an earlier choice. Clearing the frames keeps
    // SyncSelection from taking those ids for a new choice at the first idle call.
    if (record && JournalId == 0 && AccountId == 0 && !InBatch()) {
        ctRefChoiceFrameJe->SyncToID(0);
        ctRefChoiceFrameAcc->SyncToID(0);
    }
    FormShow();
}

void TR2011RepForm::FormShow()
{
    // Gives each row of level switches the height of the analytics edit beside it, so that the
    // five rows line up. A batch run skips this.
    if (!InBatch())
        for (int i = 0; i < 5; ++i)
            ctPanelAnl[size_t(i)]->setFixedHeight(ctAnalitFrame->ctDBEdit[size_t(i)]->sizeHint().height());
    ctPanelWorking->setVisible(ctCheckBoxOptions->isChecked());
    UpdateControls();
}

// Saves what the next opening will need, in a fixed order: the period to the user's fields, the
// settings and the original key to the current record, and the period to the records without a
// journal or account. The last step reopens ParamRecord under another condition, so the current
// record has to be posted and applied before it.
void TR2011RepForm::FormDestroy()
{
    // Done before the early return, so the report is left without pointers into the builder in a
    // batch run as well.
    ReleaseLent();
    if (InBatch() || !Report)
        return;
    // The period as last typed.
    TakePeriodFromRecord(true);
    if (TUsers* users = ShellUsers()) {
        if (PeriodStart.isValid())
            users->SetUserFieldByKey(QStringLiteral("_BDATEJO_"), cds::Value(PeriodStart));
        if (PeriodEnd.isValid())
            users->SetUserFieldByKey(QStringLiteral("_EDATEJO_"), cds::Value(PeriodEnd));
    }
    // The record left keeps its own key and what the user set in it.
    if (ParamRecordReady(ParamRecord)) {
        StoreControls();
        // The frames may have written another journal or account into the record. Left so, it
        // would be stored under a key that belongs to a different choice. The record is put into
        // edit only when one of the two ids really differs.
        if (FBoundJournal >= 0 && (RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDJE_"))) != FBoundJournal
                                   || RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))) != FBoundAccount)) {
            if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
                ParamRecord->Edit();
            ParamRecord->SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(FBoundJournal));
            ParamRecord->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(FBoundAccount));
        }
        if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
            ParamRecord->Post();
        if (!Report->BatchMode)
            ParamRecord->ApplyUpdates(false);
        // The records the report opens first keep the period too (a user without a record of
        // his own still finds it).
        ParamRecord->AddCondition(ParamRecord->IdTerm(QStringLiteral("IDJE_"), 0) + QStringLiteral(" and ")
                                      + ParamRecord->IdTerm(QStringLiteral("IDACC_"), 0),
                                  true);
        if (ParamRecord->Open()) {
            // Only the two dates change here. The condition is on the journal and account ids, so
            // these edits do not affect which records it selects.
            for (ParamRecord->First(); !ParamRecord->ctClientDataSet1->Eof(); ParamRecord->Next()) {
                ParamRecord->Edit();
                if (PeriodStart.isValid())
                    ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(PeriodStart));
                if (PeriodEnd.isValid())
                    ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(PeriodEnd));
                ParamRecord->Post();
            }
            if (!Report->BatchMode)
                ParamRecord->ApplyUpdates(false);
        }
    }
}

// Takes back the lists and the table lent to the report, then destroys the builder that owns them.
// The pointers are cleared first because they would dangle after the reset. Each one is compared
// before clearing, so a list or dataset from elsewhere stays in place. Calling it again without a
// builder changes nothing.
void TR2011RepForm::ReleaseLent()
{
    if (Report) {
        if (FBuilder && Report->ReportList1 == &FBuilder->CreditList)
            Report->ReportList1 = nullptr;
        if (FBuilder && Report->ReportList2 == &FBuilder->DebitList)
            Report->ReportList2 = nullptr;
        if (FBuilder && Report->DataSet3 == FBuilder->Table.get())
            Report->DataSet3 = nullptr;
    }
    FBuilder.reset();
}

// Copies the record's dates to PeriodStart and PeriodEnd; an invalid date leaves the earlier
// value. With typed set, the controls are stored into the record first, so a date still only in
// its edit is included. The idle handler passes false and just reads the record.
void TR2011RepForm::TakePeriodFromRecord(bool typed)
{
    if (!ParamRecordReady(ParamRecord))
        return;
    if (typed)
        StoreControls();
    const QDate start = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    if (start.isValid())
        PeriodStart = start;
    if (end.isValid())
        PeriodEnd = end;
}

// The one list of check boxes and their fields, used both to load and to store, so the two
// directions cannot drift apart. It pairs 2 + 8 + 5 * 4 = 30 boxes. The boxes for the detailed
// options and for the materially responsible person are not in it, so their state is not kept in
// the record.
QList<TParamCheckBox> TR2011RepForm::SettingBoxes()
{
    QList<TParamCheckBox> boxes = {{ctDBCheckBoxTurnOffOnAccount, QStringLiteral("_ISTURNACC_")},
                                   {ctDBCheckBoxInCur, QStringLiteral("_INCUR_")}};
    for (int k = 0; k < 8; ++k)
        boxes.push_back({ctCheckBoxColumn[size_t(k)], QString::fromLatin1(kColumnKeys[k])});
    for (int i = 0; i < 5; ++i) {
        // Field keys count levels from 1 and the arrays from 0: index 0 belongs to the key of
        // level 1.
        boxes.push_back({ctCheckBoxOnAnl[size_t(i)], ParamLevelKey("ISONANL", i + 1)});
        boxes.push_back({ctCheckBoxFilter[size_t(i)], ParamLevelKey("ISFILTER", i + 1)});
        boxes.push_back({ctCheckBoxWithGr[size_t(i)], ParamLevelKey("ISWITHGR", i + 1)});
        boxes.push_back({ctCheckBoxOnlyGr[size_t(i)], ParamLevelKey("ISONLYGR", i + 1)});
    }
    return boxes;
}

void TR2011RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, SettingBoxes());
    if (!ParamRecordReady(ParamRecord))
        return;
    CheckButton(FormTypButtons, ParamText(ParamRecord, QStringLiteral("_FORMTYP_")));
    CheckButton(DetailOnSsButtons, ParamText(ParamRecord, QStringLiteral("_ISONSS_")));
    CheckButton(DetailOnKSsButtons, ParamText(ParamRecord, QStringLiteral("_ISONKSS_")));
}

// Writes every box and radio group at once, whichever control triggered it, and posts the record.
// A group with no checked button reports -1, which is stored as 0.
void TR2011RepForm::StoreSettings()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    StoreParamCheckBoxes(ParamRecord, SettingBoxes());
    WriteParam(ParamRecord, QStringLiteral("_FORMTYP_"), QString::number(std::max(0, FormTypButtons->checkedId())));
    WriteParam(ParamRecord, QStringLiteral("_ISONSS_"), QString::number(std::max(0, DetailOnSsButtons->checkedId())));
    WriteParam(ParamRecord, QStringLiteral("_ISONKSS_"), QString::number(std::max(0, DetailOnKSsButtons->checkedId())));
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

// Reads one field of a journal through a dataset opened for this call alone. Id 0, a book that is
// not ready, a failed open and an unknown id all return an empty value, so callers need no check
// of their own before converting it.
cds::Value TR2011RepForm::JournalField(int journalId, const QString& fieldKey)
{
    if (journalId == 0)
        return {};
    TDnDataSet journals(nullptr, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), 0);
    if (!journals.IsReady)
        return {};
    journals.AddCondition(journals.IdTerm(QStringLiteral("ID_"), journalId), true);
    if (!journals.Open() || journals.RecordCount() == 0)
        return {};
    journals.First();
    return journals.GetFieldValue(fieldKey);
}

// The value comes from the radio buttons, not from the record, so it includes a click that has not
// been stored yet.
QString TR2011RepForm::FormTypeOfRecord() const
{
    return QString::number(std::max(0, FormTypButtons->checkedId()));
}

bool TR2011RepForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctDBComboBoxDetail && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ctDBComboBoxDetailKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return TCustomReportForm::eventFilter(watched, event);
}

// Returns true for keys that eventFilter must swallow: Up and Down while the list is closed.
// Otherwise each press would change the detail and switch the parameter record. With Alt held the
// key passes, so Alt+Down can still open the list, and inside an open list the arrows work as
// usual.
bool TR2011RepForm::ctDBComboBoxDetailKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool dropped = ctDBComboBoxDetail->view() && ctDBComboBoxDetail->view()->isVisible();
    return (key == Qt::Key_Up || key == Qt::Key_Down) && !dropped && !(modifiers & Qt::AltModifier);
}

void TR2011RepForm::ctDBComboBoxDetailChange()
{
    if ((JournalId == 0 && AccountId == 0) || ctDBComboBoxDetail->currentText() == CurrentDetail)
        return;
    ApplyDetailChange();
}

// Switching is put off while the list is open, so moving through the items does not save and
// reopen records. The idle handler calls this again once the list has closed.
void TR2011RepForm::ApplyDetailChange()
{
    if (ctDBComboBoxDetail->view() && ctDBComboBoxDetail->view()->isVisible()) {
        PendingDetailChange = true;
        return;
    }
    PendingDetailChange = false;
    // By the time the list closes the user may be back at the old item, and then no switch is
    // needed.
    if (ctDBComboBoxDetail->currentText() == CurrentDetail)
        return;
    CurrentDetail = ctDBComboBoxDetail->currentText();
    SwitchParameterRecord();
    UpdateControls();
}

// The source of finance narrows the accounts on offer, so this applies only in budget mode and not
// while a journal is chosen.
void TR2011RepForm::ctDBComboBoxIFinChange()
{
    if (!ShellServices()->BudgetMode() || !ParamRecordReady(ParamRecord) || (JournalId != 0 && AccountId == 0))
        return;
    FilterRefFrameByIFin(ctRefChoiceFrameAcc, ctDBComboBoxIFin->currentText(), {});
    // The account may not belong to the new source, in which case the frame comes back empty.
    // AccountId is cleared with it, so SyncSelection sees no difference and the analytics do not
    // keep the dropped account.
    if (ctRefChoiceFrameAcc->FieldValue() == 0) {
        AccountId = 0;
        ctAnalitFrame->ctAccountFrame->SyncToID(0);
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
    }
}

void TR2011RepForm::ApplicationEvents1Idle()
{
    // Nothing is synchronised during a run: a changed journal or account would switch the record
    // under the totals and the builder in use.
    if (ParamRecordReady(ParamRecord) && !Running) {
        TakePeriodFromRecord(false);
        if (PendingDetailChange)
            ApplyDetailChange();
        SyncSelection();
        HoldReportDisabled = JournalId == 0 && AccountId == 0;
        cmdGetReport->setEnabled(!HoldReportDisabled);
        // The journal "7" in form 0511802 may be built by materially responsible person.
        const bool mol = OffersMolJournal();
        ctCheckBoxInMOL->setVisible(mol);
        // The tick is removed with the box, so it does not reappear already set when such a
        // journal is chosen later.
        if (!mol)
            ctCheckBoxInMOL->setChecked(false);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

// Finds new choices by comparing the frames with the ids held by the form. With account 15 held
// and journal 3 just chosen, JournalId becomes 3, AccountId becomes 0, and SyncFrames changes the
// record and both frames. Clearing a frame only sets its id to 0 and leaves the current record in
// place.
void TR2011RepForm::SyncSelection()
{
    ctPanelCur->setEnabled(ctDBCheckBoxInCur->isChecked());
    if (ctPanelWorking->isVisible() != ctCheckBoxOptions->isChecked())
        ctPanelWorking->setVisible(ctCheckBoxOptions->isChecked());
    // A journal chosen drops the account, an account the journal; a choice cleared is only noted.
    const int journal = ctRefChoiceFrameJe->FieldValue();
    if (journal != JournalId) {
        JournalId = journal;
        if (journal != 0) {
            AccountId = 0;
            SyncFrames();
            UpdateControls();
            // The account frame has just been set to 0, so there is no account choice left to
            // compare in this pass.
            return;
        }
    }
    const int account = ctRefChoiceFrameAcc->FieldValue();
    if (account != AccountId) {
        AccountId = account;
        if (account != 0) {
            JournalId = 0;
            SyncFrames();
            UpdateControls();
        }
    }
}

// The record is switched first, because both frames are bound to it and have to be set against the
// record of the new choice.
void TR2011RepForm::SyncFrames()
{
    SwitchParameterRecord();
    ctRefChoiceFrameJe->SyncToID(JournalId);
    ctRefChoiceFrameAcc->SyncToID(AccountId);
}

// Expects JournalId, AccountId and CurrentDetail to hold the new choice and FBoundJournal,
// FBoundAccount and FBoundDetail the old one. It restores and saves the old record, opens or
// inserts the new one, carries over the period, entity, sector and source of finance, and reloads
// the controls. Callers then run UpdateControls, which depends on the Account set here.
void TR2011RepForm::SwitchParameterRecord()
{
    TDnDataSet* record = ParamRecord;
    if (!ParamRecordReady(record))
        return;
    // 1, 2: the form type and the account of the analytics.
    QString formType = kZero;
    int analyticsAccount = 0;
    if (JournalId != 0) {
        // A journal brings its own account for the analytics; a choice by account uses that
        // account itself.
        analyticsAccount = RefIdOf(JournalField(JournalId, QStringLiteral("_IDACC_")));
        if (CurrentDetail == kForm0511802)
            formType = FormTypeOfRecord();
    } else {
        analyticsAccount = AccountId;
    }
    // 3: what the record left carries over, the period as typed.
    TakePeriodFromRecord(true);
    // Read before the dataset moves on: after Open the fields belong to another record, and
    // LoadControls refreshes the controls from it.
    const cds::Value entity = record->GetFieldValue(QStringLiteral("_IDURL_"));
    const cds::Value sector = record->GetFieldValue(QStringLiteral("_IDUA_"));
    const QString source = ctDBComboBoxIFin->currentText();
    const bool budget = ShellServices()->BudgetMode();
    // The record left gets its own journal, account and detail back (the frames wrote the new
    // choice into it).
    if (FBoundJournal >= 0) {
        if (record->ctClientDataSet1->State() == cds::DataSetState::Browse)
            record->Edit();
        record->SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(FBoundJournal));
        record->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(FBoundAccount));
        record->SetFieldValue(QStringLiteral("_DETAIL_"), cds::Value(FBoundDetail));
    }
    // Pending changes have to be posted and applied now, since the new condition and Open replace
    // the rows held by the dataset.
    if (record->ctClientDataSet1->State() != cds::DataSetState::Browse)
        record->Post();
    if (!Report || !Report->BatchMode)
        record->ApplyUpdates(false);

    // 4: the record of the choice, selected with bound values.
    const QString choice = JournalId != 0 ? record->IdTerm(QStringLiteral("IDJE_"), JournalId)
                                          : record->IdTerm(QStringLiteral("IDJE_"), 0) + QStringLiteral(" and ")
                                                + record->IdTerm(QStringLiteral("IDACC_"), AccountId);
    record->AddCondition(choice + QStringLiteral(" and ") + record->TextTerm(QStringLiteral("DETAIL_"), CurrentDetail), true);
    if (!record->Open())
        return;
    if (record->RecordCount() == 0) {
        // 5: a new record with the choice and what is carried over.
        record->Insert();
        record->SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(JournalId));
        record->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(AccountId));
        record->SetFieldValue(QStringLiteral("_DETAIL_"), cds::Value(CurrentDetail));
        record->SetFieldValue(QStringLiteral("_IDACCSH_"), cds::Value(analyticsAccount));
        record->SetFieldValue(QStringLiteral("_FORMTYP_"), cds::Value(formType));
        // A new journal-order shows every column; the user switches off what is not wanted.
        for (const char* key : kColumnKeys)
            record->SetFieldValue(QString::fromLatin1(key), cds::Value(kOne));
        // A new record by analytics starts with every level the account keeps switched on. With no
        // level on, the run would be refused for lack of analytics.
        if (CurrentDetail == kAnalytics) {
            Account->SetAccountId(analyticsAccount);
            for (int level = 1; level <= 5; ++level)
                if (analyticsAccount != 0 && Account->GetSubcontoKind(level) != 0)
                    record->SetFieldValue(ParamLevelKey("ISONANL", level), cds::Value(kOne));
        }
    } else {
        // 6: an existing record takes what is carried over.
        record->First();
        record->Edit();
        // The stored form type is replaced by the one worked out above, so the buttons as they
        // stand now win over what this record held.
        record->SetFieldValue(QStringLiteral("_FORMTYP_"), cds::Value(formType));
        if (RefIdOf(record->GetFieldValue(QStringLiteral("_IDACCSH_"))) != analyticsAccount)
            record->SetFieldValue(QStringLiteral("_IDACCSH_"), cds::Value(analyticsAccount));
    }
    record->SetFieldValue(QStringLiteral("_IDURL_"), entity);
    record->SetFieldValue(QStringLiteral("_IDUA_"), sector);
    if (PeriodStart.isValid())
        record->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(PeriodStart));
    if (PeriodEnd.isValid())
        record->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(PeriodEnd));
    if (budget)
        record->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(source));
    record->Post();
    // From here on this is the record to protect: the next switch or the closing of the form
    // writes this key back.
    FBoundJournal = JournalId;
    FBoundAccount = AccountId;
    FBoundDetail = CurrentDetail;
    // 7: left in edit, the controls show it.
    record->Edit();
    LoadControls();
    LoadSettings();
    ctRefChoiceFrameURL->SyncToID(RefIdOf(entity));
    ctRefChoiceFrameCur->SyncToID(RefIdOf(record->GetFieldValue(QStringLiteral("_IDCUR_"))));
    // Account must be on the right account before the frame's texts are refreshed, since the frame
    // is bound to it. UpdateControls reads the same object afterwards.
    Account->SetAccountId(analyticsAccount);
    ctAnalitFrame->ctAccountFrame->SyncToID(analyticsAccount);
    ctAnalitFrame->ctAccountFrame->FieldGetText();
    ctAnalitFrame->RefreshAnalitTexts();
}

// Enables what the current detail and account can use. It reads CurrentDetail and Account, so it
// has to follow any change of either. Disabling a switch does not clear it; the value stays in the
// record.
void TR2011RepForm::UpdateControls()
{
    const int account = Account ? Account->AccountId : 0;
    const bool form0511802 = CurrentDetail == kForm0511802;
    const bool otherJournal = CurrentDetail == kOtherJournal;
    ctPanelInCur->setEnabled(!form0511802 && ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() != kZero);
    for (int level = 1; level <= 5; ++level) {
        // A level is usable only if the account keeps a book there. The switch for adding groups
        // also needs the detail by analytics, while the one for folding works in all but form
        // 0511802.
        const bool kept = account != 0 && Account->GetSubcontoKind(level) != 0;
        ctPanelAnl[size_t(level - 1)]->setEnabled(kept);
        ctCheckBoxWithGr[size_t(level - 1)]->setEnabled(kept && CurrentDetail == kAnalytics);
        ctCheckBoxOnlyGr[size_t(level - 1)]->setEnabled(kept && !form0511802);
    }
    ctPanelColumnVisible->setVisible(!form0511802);
    ctDBRadioGroupDetailOnSs->setEnabled(CurrentDetail == QStringLiteral("Счет"));
    ctDBRadioGroupDetailOnKSs->setEnabled(!form0511802 && !otherJournal);
    ctDBCheckBoxTurnOffOnAccount->setEnabled(form0511802 || otherJournal);
}

void TR2011RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Only shows the message; the caller has to return by itself.
void TR2011RepForm::RefuseRun(const QString& text)
{
    ShowMessageBoxStr(text, kRefused, MB_ICONERROR);
}

// Turns the level switches into detail lines for the builders. Budget journals start at level 3,
// the others at level 1, and account 0 gives no lines. TemplateKey must be set beforehand, because
// it limits the number of lines. As a side effect Account is left on the analytics account.
std::vector<TAnalitDetailLine> TR2011RepForm::BuildAnalitDetail(int analyticsAccount, bool budgetKind)
{
    std::vector<TAnalitDetailLine> lines;
    Account->SetAccountId(analyticsAccount);
    for (int level = budgetKind ? 3 : 1; level <= 5 && analyticsAccount != 0; ++level) {
        const bool on = ParamFlag(ParamRecord, ParamLevelKey("ISONANL", level));
        const bool withGroups = ParamFlag(ParamRecord, ParamLevelKey("ISWITHGR", level));
        const bool onlyGroups = ParamFlag(ParamRecord, ParamLevelKey("ISONLYGR", level));
        const int kind = Account->GetSubcontoKind(level);
        if ((!on && !withGroups && !onlyGroups) || kind == 0)
            continue;
        // Folding to groups wins over adding them when both are on. A level with only the first
        // switch on gets an empty mode.
        lines.push_back({kind, onlyGroups ? QStringLiteral("ONLYGRUP") : withGroups ? QStringLiteral("WITHGRUP") : QString()});
        // Form 0511802 takes one analytics level: with levels 3 and 5 on, only level 3 is used.
        // The 0504072 template can take all three.
        if (TemplateKey == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"))
            break;
    }
    return lines;
}

// Adds one filter to the caption in ReportText1, separated by "; " from those before it. Level 100
// stands for the currency, where kind only has to be non-zero; levels 1 to 5 look up kind as an id
// in the catalogue of books. The values shown are the texts of the edits, so the frames must match
// the record by then.
void TR2011RepForm::AppendFilterCaption(int kind, int level)
{
    if (kind == 0 || !Report)
        return;
    QString text;
    if (level == 100) {
        text = QStringLiteral("Валюта: ") + ctRefChoiceFrameCur->ctDBEdit->text().trimmed();
    } else {
        TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), 0);
        if (!catalogue.IsReady)
            return;
        catalogue.AddCondition(catalogue.IdTerm(QStringLiteral("ID_"), kind), true);
        if (!catalogue.Open() || catalogue.RecordCount() == 0)
            return;
        catalogue.First();
        QString name = catalogue.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
        if (name.isEmpty())
            return;
        // Makes a readable name from the book's key: "СПРАВОЧНИК.ПЛАН_СЧЕТОВ" becomes "ПЛАН
        // СЧЕТОВ".
        name.remove(QStringLiteral("СПРАВОЧНИК.")).replace(QLatin1Char('_'), QLatin1Char(' '));
        text = name + QStringLiteral(": ") + ctAnalitFrame->ctDBEdit[size_t(level - 1)]->text().trimmed();
    }
    if (!Report->ReportText1.isEmpty())
        text = QStringLiteral("; ") + text;
    Report->ReportText1 += text;
}

// Collects the levels that have a book, the filter switch and a value; a level lacking one of
// these is passed over. The caller must have reset the analytics of the totals first, since a
// reset afterwards would erase the values set here. The account is read through a local object, so
// the form's own Account is not moved.
void TR2011RepForm::BuildAnalitFilter(TJournalRowSelection& selection, int analyticsAccount)
{
    selection.AnalitFilter.clear();
    if (analyticsAccount == 0)
        return;
    TAccount analytics;
    analytics.SetAccountId(analyticsAccount);
    for (int level = 1; level <= 5; ++level) {
        const int kind = analytics.GetSubcontoKind(level);
        const int value = RefIdOf(ParamRecord->GetFieldValue(ParamLevelKey("IDANL", level)));
        if (kind == 0 || !ParamFlag(ParamRecord, ParamLevelKey("ISFILTER", level)) || value == 0)
            continue;
        // Only a run by account has its account set in the totals, so a run by journal relies on
        // the row selection alone.
        if (AccountId != 0 && Totals->Account) {
            cds::Value element;
            analytics.GetSubcontoField(level, value, QStringLiteral("_ELEMENT_"), false, element);
            // An element fixes the totals to itself; a group is left to the row test.
            if (element.toString().trimmed() == kOne)
                Totals->Account->SetSubcontoValue(level, value);
        }
        AppendFilterCaption(kind, level);
        selection.AnalitFilter.push_back({kind, value});
    }
}

// Stores or reads the parameters, lets the base form prepare the run, then sets up the totals and
// the row selection and picks a builder. A journal by materially responsible person branches off
// first, the budget journals after the totals, and the rest is the journal-order. Any refusal,
// cancellation or break returns without building a report.
void TR2011RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord) || IsDateRangeWrong())
        return;
    if (InBatch()) {
        // The caller may have changed the record since the form was created, so both ids are read
        // again. The detail goes the other way, from the form into the record.
        AccountId = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
        JournalId = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDJE_")));
        if (AccountId == 0 && JournalId == 0)
            return;
        WriteParam(ParamRecord, QStringLiteral("_DETAIL_"), CurrentDetail);
        ParamRecord->Post();
    } else {
        StoreSettings();
    }
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    ReleaseLent();
    // Whatever ends the run: the lists and the table lent to the report are taken back.
    const auto cleanUp = qScopeGuard([this] {
        ReleaseLent();
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
        Running = false;
    });
    Running = true;
    if (JournalId == 0 && AccountId == 0) {
        RefuseRun(QStringLiteral("Не заданы номер журнал или счет"));
        return;
    }
    if (!ShowProgress(QStringLiteral("Настройка параметров")))
        return;
    const bool budgetKind = CurrentDetail == kForm0511802 || CurrentDetail == kOtherJournal;
    Report->ReportText1.clear();
    const bool inCurrency = ParamFlag(ParamRecord, QStringLiteral("_INCUR_"));
    const int currency = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDCUR_")));
    // The stored number is the position of the radio button: 0 shows no correspondent
    // sub-accounts, 1 sets WithParents and 2 sets TopLevelOnly, so the two flags are never both
    // true.
    WithParents = ParamText(ParamRecord, QStringLiteral("_ISONKSS_")) == kOne;
    TopLevelOnly = ParamText(ParamRecord, QStringLiteral("_ISONKSS_")) == QStringLiteral("2");
    int subAccountLevel = ParamText(ParamRecord, QStringLiteral("_ISONSS_")).toInt();
    // Outside budget mode level 2 is always kept in the totals. In budget mode it is kept only if
    // its switch is on, otherwise rows that differ only there are rolled up.
    const bool keepLevel2 = !ShellServices()->BudgetMode() || ParamFlag(ParamRecord, QStringLiteral("_ISONANL2_"));
    if (!budgetKind && inCurrency && currency == 0) {
        RefuseRun(QStringLiteral("Не выбрана валюта отчета"));
        return;
    }
    // Set before BuildAnalitDetail, which reads it to decide how many levels to take.
    TemplateKey = TemplateKeyOf(CurrentDetail, ParamText(ParamRecord, QStringLiteral("_FORMTYP_")), inCurrency);
    // By account the stored 0, 1 or 2 becomes 1, 2 or 3. With any other detail the number is
    // passed on as stored.
    if (CurrentDetail == QStringLiteral("Счет"))
        ++subAccountLevel;
    // The totals of the period with its entries kept, and the row test of the run.
    SetTotalsFromParams(*Totals, *ParamRecord);
    TJournalRowSelection selection(Totals->Chart());
    selection.JournalId = JournalId;
    selection.AccountId = AccountId;
    selection.InCurrency = inCurrency;
    selection.GroupAccount = Account;
    // Lets the row selection ask this form for the journal of an entry. The callback keeps a
    // pointer to the form, so the selection must not outlive it. The code returned along with the
    // journal is not used.
    selection.EntryJournalOf = [this](int debit, int credit) {
        int journal = 0;
        QString code;
        GetEntryJournal(debit, credit, journal, code);
        return journal;
    };
    selection.LoadJournals();
    // Taken before the currency and analytics steps, so those settings have no effect on this
    // journal.
    if (IsMolJournal()) {
        BuildMolJournal(selection);
        return;
    }
    const int analyticsAccount = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACCSH_")));
    const std::vector<TAnalitDetailLine> detail = BuildAnalitDetail(analyticsAccount, budgetKind);
    if (CurrentDetail == kAnalytics && detail.empty()) {
        RefuseRun(QStringLiteral("Не задана аналитика отчета"));
        return;
    }
    // All five analytics are zeroed so that nothing remains from the parameters; BuildAnalitFilter
    // then sets the filtered ones.
    if (AccountId != 0) {
        Totals->SetAccountById(AccountId);
        if (Totals->Account)
            Totals->Account->SetSubcontoValues(0, 0, 0, 0, 0);
    }
    BuildAnalitFilter(selection, analyticsAccount);
    if (inCurrency)
        Totals->CurrencyId = currency;
    const int accountingCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    // TotalsType is cleared for a currency other than the accounting one and for a budget journal
    // in currency. With accounting currency 1, choosing 2 clears it, while choosing 1 does so only
    // in a budget journal.
    if ((Totals->CurrencyId != 0 && Totals->CurrencyId != accountingCurrency) || (budgetKind && inCurrency))
        Totals->TotalsType.clear();
    if (inCurrency && Totals->CurrencyId != 0)
        AppendFilterCaption(1, 100);
    if (!CalculateTotalsRolledUp(keepLevel2, true))
        return;

    if (budgetKind) {
        BuildBudgetJournal(selection, detail, inCurrency);
        return;
    }
    // Kept in the member rather than in a local variable, since the report will point into it.
    // ReleaseLent above has already removed the builder of the previous run.
    FBuilder = std::make_unique<TJournalOrderBuilder>(*this, *Totals, selection, *Account);
    FBuilder->Detail = CurrentDetail;
    FBuilder->InCurrency = inCurrency;
    FBuilder->SubAccountLevel = subAccountLevel;
    FBuilder->WithParents = WithParents;
    FBuilder->TopAccountsOnly = TopLevelOnly;
    FBuilder->ParamAccount = AccountId;
    FBuilder->ParamLegalEntity = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    FBuilder->PeriodStart = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    FBuilder->DetailLines = detail;
    if (!FBuilder->Build(ReportTable->TableKey) || Broken)
        return;
    // The report gets plain pointers while the builder keeps ownership. Whatever is lent here also
    // needs its release in ReleaseLent.
    Report->DataSet3 = FBuilder->Table.get();
    Report->ReportList1 = &FBuilder->CreditList;
    Report->ReportList2 = &FBuilder->DebitList;
    BuildFromTemplate();
}

// Calculates the totals, then merges the rows over the analytics levels that are not kept. Levels
// 3 to 5 are kept or dropped together. Both steps can be interrupted, so each is followed by a
// check, and false tells the caller to stop without a report.
bool TR2011RepForm::CalculateTotalsRolledUp(bool keepLevel2, bool keepLevels3To5)
{
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return false;
    Totals->RollUp(true, true, keepLevel2, keepLevels3To5, keepLevels3To5, keepLevels3To5, false);
    return !Broken && !Totals->Cancelled;
}

// The journal's code is read last, after the cheaper tests, because it opens a dataset and the
// idle handler asks this question repeatedly.
bool TR2011RepForm::OffersMolJournal()
{
    return ShellServices()->BudgetMode() && CurrentDetail == kForm0511802 && JournalId != 0
           && JournalField(JournalId, QStringLiteral("_CODE_")).toString().trimmed() == QStringLiteral("7");
}

// The tick alone is not enough: the choice may have changed before the idle handler removed it.
bool TR2011RepForm::IsMolJournal()
{
    return ctCheckBoxInMOL->isChecked() && OffersMolJournal();
}

// Builds form 0511802 by materially responsible person. It calculates its own totals with levels 3
// to 5 rolled up, so it must be called before the caller does so. The row builder is local and is
// passed to the journal builder, so it is declared first and outlives it.
void TR2011RepForm::BuildMolJournal(TJournalRowSelection& selection)
{
    // The period's posted entries kept, the totals by account and the first two analytics.
    if (!CalculateTotalsRolledUp(true, false))
        return;
    TemplateKey = TemplateKeyOf(kForm0511802, ParamText(ParamRecord, QStringLiteral("_FORMTYP_")), false);
    TBudgetJournalBuilder rows(*this, *Totals, selection, *Account, *ReportTable);
    rows.TemplateKey = TemplateKey;
    TMolJournalBuilder builder(*this, *Totals, selection, rows, *ReportTable);
    builder.LegalEntity = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    builder.IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    builder.PeriodStart = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    builder.PeriodEnd = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    builder.Fold = ParamFlag(ParamRecord, QStringLiteral("_ISTURNACC_"));
    // In a spreadsheet page header &P and &N stand for the page number and the number of pages, so
    // they must stay in the text as they are.
    Report->ReportText2 = ctRefChoiceFrameURL->ctDBEdit->text().trimmed() + QStringLiteral("  Журнал операций № ")
                          + JournalField(JournalId, QStringLiteral("_CODE_")).toString().trimmed() + QStringLiteral("  лист &P листов &N");
    if (!builder.Build() || Broken)
        return;
    BuildFromTemplate();
}

// The last step of all three kinds of run; TemplateKey and the data for the report have to be
// ready before it is called.
void TR2011RepForm::BuildFromTemplate()
{
    // The element key picks the template and the fill step; the report's own key comes back.
    const QString reportKey = Report->ReportKey;
    Report->ReportKey = TemplateKey;
    Report->BuildReport(true);
    if (Report)
        Report->ReportKey = reportKey;
}

// Fills ReportTable for form 0511802, form 0504072 or the other journal, from totals already
// calculated. Its builder can be local because the rows go to the form's own table and nothing is
// lent to the report.
void TR2011RepForm::BuildBudgetJournal(TJournalRowSelection& selection, const std::vector<TAnalitDetailLine>& detail, bool inCurrency)
{
    TBudgetJournalBuilder builder(*this, *Totals, selection, *Account, *ReportTable);
    builder.TemplateKey = TemplateKey;
    builder.Fold = ParamFlag(ParamRecord, QStringLiteral("_ISTURNACC_"));
    builder.InCurrency = inCurrency;
    builder.DetailLines = detail;
    // Empty when the run is by account, because JournalField returns nothing for journal 0; the
    // header then shows no number. For the 0504072 template neither branch below applies and
    // ReportText2 is left as it was.
    const QString journal = JournalField(JournalId, QStringLiteral("_CODE_")).toString().trimmed();
    // The page header of form 0511802; the journal of other operations shows the journal's code.
    if (TemplateKey == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"))
        Report->ReportText2 = ctRefChoiceFrameURL->ctDBEdit->text().trimmed() + QStringLiteral("  Журнал операций № ") + journal
                              + QStringLiteral("  лист &P листов &N");
    else if (CurrentDetail == kOtherJournal)
        Report->ReportText2 = journal;
    if (!builder.Build() || Broken)
        return;
    BuildFromTemplate();
}
