/*
 * Builds a report on settlements under contracts, with subtotals over up to five levels:
 * counterparty, contract, year, КБК and КОСГУ. A run copies the parameters into FRun, lets
 * ReadBooks load the books into maps, and calculates totals on accounts 206 and 302. FillFinancing
 * then adds the planned sums in budget mode, and FillSettlements the opening balances and the
 * entries, whose keys RowKeys finds and filters. Both write through AddIndicatorRows, which keeps
 * the subtotals as it goes. FRun has to be filled before ReadBooks, and ReadBooks has to run
 * before the two fills.
 */
#include "reports/budgetreports/uR2070RepForm.h"

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/budgetreports/uTaxRegisterForm.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order of the key columns is the order of the levels. AddIndicatorRows passes its five key
// values to FindKey in this same order.
const QString kRowKey = QStringLiteral("_IDKAG_;IDDOG_;PERIOD_;IDKBK_;IDKOSGU_");
const QString kContracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
const QString kParties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kKbk = QStringLiteral("СПРАВОЧНИК.КБК");
const QString kKosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");
const QString kUnknown = QStringLiteral("не определено");

// The kinds of amounts and their columns.
const char* ColumnOfKind(int kind)
{
    // Kinds 3 and 7 are the amounts from before the first year of the report, 4 and 8 those of its
    // years. The earlier kind is the later one less one, and FillSettlements relies on that step.
    // Kind 8 is served by the default.
    switch (kind) {
    case 2: return "_SUMPLAN_";
    case 3: return "_BSUMOBJZ_";
    case 4: return "_SUMOBJZ_";
    case 7: return "_BSUMKASS_";
    default: return "_SUMKASS_";
    }
}

}  // namespace

const QStringList& TR2070RepForm::LevelCaptions()
{
    // The position of a caption is the index of its level in FRun.Shown. LevelName counts the same
    // levels from 1.
    static const QStringList captions = {QStringLiteral("Контрагенты"), QStringLiteral("Договор"), QStringLiteral("Период"),
                                         QStringLiteral("КБК"), QStringLiteral("КОСГУ")};
    return captions;
}

TR2070RepForm::TR2070RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2070RepForm::~TR2070RepForm() = default;

void TR2070RepForm::FormCreate()
{
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    TDnDataContext* context = DnDataContext();
    FBudget = context && context->BudgetMode();

    ctPanelLabel = new QFrame(ctPanelMain);
    ctPanelLabel->setObjectName(QStringLiteral("ctPanelLabel"));
    auto* header = new QHBoxLayout(ctPanelLabel);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new QLabel(QStringLiteral("Показатель"), ctPanelLabel), 1);
    header->addWidget(new QLabel(QStringLiteral("Не учитывать"), ctPanelLabel));
    header->addWidget(new QLabel(QStringLiteral("Фильтр"), ctPanelLabel));

    QList<TParamCheckBox>& boxes = FBoxes;
    // The panel must already have its layout, which is why ctGroupBoxStatus gets one before its
    // first box. The list that grows here is the one the record is loaded from and stored to, so a
    // box made another way would not be kept.
    auto box = [this, &boxes](QWidget* panel, QCheckBox*& target, const char* name, const QString& caption, const char* field) {
        target = new QCheckBox(caption, panel);
        target->setObjectName(QString::fromLatin1(name));
        panel->layout()->addWidget(target);
        boxes << TParamCheckBox{target, QString::fromLatin1(field)};
    };
    auto level = [&](QFrame*& panel, TRefChoiceFrame*& frame, const char* panelName, const char* frameName, const QString& caption,
                     const char* field, const QString& book, bool groups, QCheckBox*& vis, const char* visName, const char* visField,
                     QCheckBox*& filter, const char* filterName, const char* filterField) {
        frame = NewPanelChoiceFrame(*this, panel, panelName, frameName, caption, QString::fromLatin1(field), book, groups);
        // The two check boxes stand in the columns of the header, beside the frame.
        if (auto* row = qobject_cast<QBoxLayout*>(panel->layout()))
            row->setDirection(QBoxLayout::LeftToRight);
        box(panel, vis, visName, QString(), visField);
        box(panel, filter, filterName, QString(), filterField);
    };
    level(ctPanelKag, ctRefChoiceFrameKag, "ctPanelKag", "ctRefChoiceFrameKag", QStringLiteral("КАГ"), "IDKAG_", kParties, false,
          ctDBCheckBoxKAGVIS, "ctDBCheckBoxKAGVIS", "_KAGVIS_", ctDBCheckBoxKAGF, "ctDBCheckBoxKAGF", "_KAGF_");
    level(ctPanelDOG, ctRefChoiceFrameDog, "ctPanelDOG", "ctRefChoiceFrameDog", QStringLiteral("Договор"), "IDDOG_", kContracts, true,
          ctDBCheckBoxDOGVIS, "ctDBCheckBoxDOGVIS", "_DOGVIS_", ctDBCheckBoxDOGF, "ctDBCheckBoxDOGF", "_DOGF_");
    level(ctPanelKBK, ctRefChoiceFrameKBK, "ctPanelKBK", "ctRefChoiceFrameKBK", QStringLiteral("КБК"), "IDKBK_", kKbk, false,
          ctDBCheckBoxKBKVIS, "ctDBCheckBoxKBKVIS", "_KBKVIS_", ctDBCheckBoxKBKF, "ctDBCheckBoxKBKF", "_KBKF_");
    level(ctPanelKOSGU, ctRefChoiceFrameKOSGU, "ctPanelKOSGU", "ctRefChoiceFrameKOSGU", QStringLiteral("КОСГУ"), "IDKOSGU_", kKosgu, true,
          ctDBCheckBoxKOSGUVIS, "ctDBCheckBoxKOSGUVIS", "_KOSGUVIS_", ctDBCheckBoxKOSGUF, "ctDBCheckBoxKOSGUF", "_KOSGUF_");
    ctPanelPeriod = new QFrame(ctPanelMain);
    ctPanelPeriod->setObjectName(QStringLiteral("ctPanelPeriod"));
    auto* period = new QHBoxLayout(ctPanelPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(new QLabel(QStringLiteral(" Период"), ctPanelPeriod), 1);
    box(ctPanelPeriod, ctDBCheckBoxIsPeriod, "ctDBCheckBoxIsPeriod", QString(), "_ISPERIOD_");
    // The year has no filter: its box stands in the column "Не учитывать".
    period->addSpacing(ctDBCheckBoxIsPeriod->sizeHint().width() + period->spacing());
    // The contracts offered are the chosen counterparty's, none while none is chosen.
    FollowOwner(ctRefChoiceFrameDog, [this] {
        const int party = ParamRecordReady(ParamRecord) ? RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDKAG_"))) : 0;
        return party != 0 ? party : -99;
    });

    DocTypeButtons = NewParamRadioGroup(*this, ctDBRadioGroupDocType, "ctDBRadioGroupDocType", QStringLiteral(" Отбор договоров "),
                                        {QStringLiteral("Все договора"), QStringLiteral("Госконракты")}, QStringLiteral("_DOGTYPE_"),
                                        [this] { ApplicationEvents1Idle(); });
    ctGroupBoxStatus = new QGroupBox(QStringLiteral(" Статус контракта "), ctPanelMain);
    ctGroupBoxStatus->setObjectName(QStringLiteral("ctGroupBoxStatus"));
    ctGroupBoxStatus->setLayout(new QHBoxLayout);
    box(ctGroupBoxStatus, ctDBCheckBoxIsGKVIsp, "ctDBCheckBoxIsGKVIsp", QStringLiteral("В исполнении"), "_ISGKVISP_");
    box(ctGroupBoxStatus, ctDBCheckBoxIsGKVip, "ctDBCheckBoxIsGKVip", QStringLiteral("Исполнен"), "_ISGKVIP_");
    box(ctGroupBoxStatus, ctDBCheckBoxRas, "ctDBCheckBoxRas", QStringLiteral("Расторгнут"), "_ISGKRAS_");
    // Loading comes before connecting, so that setting the boxes does not store them back. By this
    // point the list is complete; the handlers below capture a copy of it, and a box added later
    // would be missing from what they store.
    LoadParamCheckBoxes(ParamRecord, boxes);
    for (const TParamCheckBox& b : boxes)
        connect(b.Box, &QAbstractButton::toggled, this, [this, boxes] {
            StoreParamCheckBoxes(ParamRecord, boxes);
            ApplicationEvents1Idle();
        });

    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctPanelLabel, ctPanelKag, ctPanelDOG, ctPanelPeriod, ctPanelKBK, ctPanelKOSGU,
                                                         ctDBRadioGroupDocType, ctGroupBoxStatus})
            main->addWidget(w);
        main->addStretch(1);
    }
    // The hidden controls cannot be changed by the user, so a choice of state contracts left in
    // the record is set back to "0" here.
    if (!FBudget) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctPanelKBK, ctPanelKOSGU, ctDBRadioGroupDocType, ctGroupBoxStatus})
            w->hide();
        if (ParamRecordReady(ParamRecord)) {
            WriteParam(ParamRecord, QStringLiteral("_DOGTYPE_"), QStringLiteral("0"));
            ParamRecord->Post();
        }
    }
    ApplicationEvents1Idle();
}

void TR2070RepForm::ApplicationEvents1Idle()
{
    if (!Running) {
        const bool allLeftOut = ctDBCheckBoxKAGVIS->isChecked() && ctDBCheckBoxDOGVIS->isChecked() && ctDBCheckBoxIsPeriod->isChecked()
                                && ctDBCheckBoxKBKVIS->isChecked() && ctDBCheckBoxKOSGUVIS->isChecked();
        HoldReportDisabled = allLeftOut;
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
    // The statuses apply to state contracts alone, which is button 1. Outside budget mode the
    // group stays hidden as FormCreate left it, so its visibility is not touched.
    if (FBudget)
        ctGroupBoxStatus->setVisible(DocTypeButtons->checkedId() == 1);
}

void TR2070RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Loads what the filters and keys look up, so that the walks need not search the books row by row.
// The maps are cleared first, which lets a second run see changed books. A book that cannot be
// opened leaves its map empty, and the lookups then give their defaults.
void TR2070RepForm::ReadBooks()
{
    FContracts.clear();
    FSelected.clear();
    FExecutionKind.clear();
    FKosguParent.clear();
    FKosguOfAccount.clear();
    FNames.clear();
    TDnDataSet contracts(nullptr, kContracts);
    if (contracts.IsReady && contracts.Open())
        for (contracts.First(); !contracts.ctClientDataSet1->Eof(); contracts.Next()) {
            TContract c;
            c.Owner = RefIdOf(contracts.GetFieldValue(QStringLiteral("_OWNER_")));
            c.Parent = RefIdOf(contracts.GetFieldValue(QStringLiteral("_PARENT_")));
            // A group is marked "0"; other values, an empty one included, count as a contract. A
            // contract is a state one when its registry number is not blank.
            c.Element = contracts.GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() != QStringLiteral("0");
            c.State = !contracts.GetFieldValue(QStringLiteral("_GKREESNUM_")).toString().trimmed().isEmpty();
            FContracts.insert(RefIdOf(contracts.GetFieldValue(QStringLiteral("_ID_"))), c);
        }
    // The filtered book: the chosen contract (with its members when it is a group), or the
    // counterparty's contracts, or all of them.
    for (auto it = FContracts.cbegin(); it != FContracts.cend(); ++it) {
        // A chosen contract takes precedence over a chosen counterparty here; RowKeys and
        // FillFinancing test the counterparty again. If 10 is a group with the members 11 and 12,
        // choosing 10 selects all three; if 10 is a contract itself, it selects 10 alone. Members
        // are looked for one level down.
        bool in = true;
        if (FRun.Contract != -1)
            in = it.key() == FRun.Contract || (!FContracts.value(FRun.Contract).Element && it->Parent == FRun.Contract);
        else if (FRun.Counterparty != -1)
            in = it->Owner == FRun.Counterparty;
        if (in)
            FSelected.insert(it.key());
    }
    if (FBudget) {
        TDnDataSet execution(nullptr, QStringLiteral("ДОКУМЕНТ.ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"));
        if (execution.IsReady && execution.Open()) {
            execution.SetIndexFields(QStringLiteral("_IDDOG_"));
            for (execution.First(); !execution.ctClientDataSet1->Eof(); execution.Next()) {
                const int contract = RefIdOf(execution.GetFieldValue(QStringLiteral("_IDDOG_")));
                // The first document found for a contract decides its status. A type that is not a
                // number is stored as -1, so that ContractStatusPos can tell it from a contract
                // without a document.
                if (!FExecutionKind.contains(contract)) {
                    bool ok = false;
                    const int type = execution.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed().toInt(&ok);
                    FExecutionKind.insert(contract, ok ? type : -1);
                }
            }
        }
        TDnDataSet kosgu(nullptr, kKosgu);
        if (kosgu.IsReady && kosgu.Open())
            for (kosgu.First(); !kosgu.ctClientDataSet1->Eof(); kosgu.Next())
                FKosguParent.insert(RefIdOf(kosgu.GetFieldValue(QStringLiteral("_ID_"))), RefIdOf(kosgu.GetFieldValue(QStringLiteral("_PARENT_"))));
        TDnDataSet settings(nullptr, QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"));
        if (settings.IsReady && settings.Open())
            for (settings.First(); !settings.ctClientDataSet1->Eof(); settings.Next()) {
                const int account = RefIdOf(settings.GetFieldValue(QStringLiteral("_IDACC_")));
                // The first setting of an account wins. KosguOfAccount applies it to the accounts
                // below as well, unless a nearer one has its own.
                if (account != 0 && !FKosguOfAccount.contains(account))
                    FKosguOfAccount.insert(account, RefIdOf(settings.GetFieldValue(QStringLiteral("_IDRKOSGU_"))));
            }
    }
}

bool TR2070RepForm::IsStateContract(int contract) const
{
    return FContracts.contains(contract) && FContracts.value(contract).State;
}

// Gives the place of the contract's status in FRun.Status, counted from 1. No document means in
// execution, 1; type 0 gives 2, fulfilled; type 1 gives 3, terminated. The result 0 must be tested
// before the string is indexed, as IsChosenState does.
int TR2070RepForm::ContractStatusPos(int contract) const
{
    if (!FExecutionKind.contains(contract))
        return 1;
    // A kind outside the three statuses selects nothing.
    const int type = FExecutionKind.value(contract);
    return type >= 0 && type <= 1 ? type + 2 : 0;
}

// A chosen КОСГУ takes in the codes below it: the search climbs from the given code through its
// parents until it meets the chosen one. The set of ids already met ends the climb if the parents
// form a ring.
bool TR2070RepForm::IsKosguInFilter(int kosgu) const
{
    if (FRun.Kosgu == -1 || kosgu == FRun.Kosgu)
        return true;
    QSet<int> seen;
    for (int id = FKosguParent.value(kosgu); id != 0 && !seen.contains(id); id = FKosguParent.value(id)) {
        if (id == FRun.Kosgu)
            return true;
        seen.insert(id);
    }
    return false;
}

// Member contracts are counted under their parent. With 11 under 10, no filter gives 10, filter 10
// gives 10, filter 11 gives 11 itself, and filter 12 gives 0, which RowKeys drops. A contract
// without a parent comes back even when another one is chosen; the FSelected test in RowKeys
// removes it.
int TR2070RepForm::MainContract(int contract) const
{
    if (FRun.Contract != -1 && contract == FRun.Contract)
        return contract;
    if (!FContracts.contains(contract))
        return contract;
    const int parent = FContracts.value(contract).Parent;
    if (parent == 0)
        return contract;
    return FRun.Contract == -1 || parent == FRun.Contract ? parent : 0;
}

// Climbs the chart from the account to the nearest one with a setting, and gives 0 if there is
// none. It needs the chart of Totals, so it can be used only within a run.
int TR2070RepForm::KosguOfAccount(int account)
{
    TTotalsChart& chart = Totals->Chart();
    QSet<int> seen;
    for (int id = account; id != 0 && !seen.contains(id); id = chart.Find(id) ? chart.Find(id)->ParentId : 0) {
        if (FKosguOfAccount.contains(id))
            return FKosguOfAccount.value(id);
        seen.insert(id);
    }
    return 0;
}

// True for an account that is one of the codes or stands below it. A code the chart does not have
// is passed over, and account 0 never matches.
bool TR2070RepForm::IsUnderCodes(int account, const QStringList& codes)
{
    TTotalsChart& chart = Totals->Chart();
    for (const QString& code : codes) {
        const int id = chart.IdByCode(code);
        if (id != 0 && account != 0 && (account == id || chart.IsUnder(account, id)))
            return true;
    }
    return false;
}

int TR2070RepForm::AnalyticPosition(int account, int book)
{
    return ChartAnalyticLevel(Totals->Chart(), account, book);
}

void TR2070RepForm::cmdGetReportExecute()
{
    // The sheet reads the levels' flags from the record: each is written, ticked or not.
    if (ParamRecordReady(ParamRecord))
        for (const TParamCheckBox& b : FBoxes)
            if (ParamText(ParamRecord, b.Key).isEmpty()) {
                WriteParam(ParamRecord, b.Key, b.Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
                ParamRecord->Post();
            }
    if (!StartBudgetRun(*this, true, true))
        return;
    TDnDataSet& p = *ParamRecord;
    // The record starts from its defaults, because the КБК and КОСГУ filters are set below in
    // budget mode only and must not keep values from an earlier run.
    FRun = TRun();
    const QDate begin = p.GetFieldValue(QStringLiteral("_BDATE_")).toDate(), end = p.GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    FRun.FirstYear = begin.year();
    FRun.LastYear = end.year();
    FRun.IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    FRun.StateOnly = FBudget && ParamText(ParamRecord, QStringLiteral("_DOGTYPE_")) == QStringLiteral("1");
    // One character for each status, in the order ContractStatusPos numbers them: "101" lets
    // through contracts in execution and terminated ones.
    if (FRun.StateOnly)
        FRun.Status = QString(ParamFlag(ParamRecord, QStringLiteral("_ISGKVISP_")) ? '1' : '0')
                      + QChar(ParamFlag(ParamRecord, QStringLiteral("_ISGKVIP_")) ? '1' : '0')
                      + QChar(ParamFlag(ParamRecord, QStringLiteral("_ISGKRAS_")) ? '1' : '0');
    // The boxes say what to leave out, so their values are turned round. Outside budget mode the
    // last two levels are never shown.
    FRun.Shown = {!ParamFlag(ParamRecord, QStringLiteral("_KAGVIS_")), !ParamFlag(ParamRecord, QStringLiteral("_DOGVIS_")),
                  !ParamFlag(ParamRecord, QStringLiteral("_ISPERIOD_")), FBudget && !ParamFlag(ParamRecord, QStringLiteral("_KBKVIS_")),
                  FBudget && !ParamFlag(ParamRecord, QStringLiteral("_KOSGUVIS_"))};
    // No filter is -1 and not 0, because 0 is what RowKeys gets for an account that lacks the
    // analytic.
    auto filter = [&](const char* flag, const char* field) {
        return ParamFlag(ParamRecord, QString::fromLatin1(flag)) ? RefIdOf(p.GetFieldValue(QString::fromLatin1(field))) : -1;
    };
    FRun.Counterparty = filter("_KAGF_", "_IDKAG_");
    FRun.Contract = filter("_DOGF_", "_IDDOG_");
    if (FBudget) {
        FRun.Kbk = filter("_KBKF_", "_IDKBK_");
        FRun.Kosgu = filter("_KOSGUF_", "_IDKOSGU_");
    }
    if (!OpenReportTableAfresh(*ReportTable, kRowKey))
        return;
    auto* shell = ShellServices();
    FKbkBook = shell->ReferenceIdByKind(kKbk);
    FPartiesBook = shell->ReferenceIdByKind(kParties);
    FContractsBook = shell->ReferenceIdByKind(kContracts);
    ReadBooks();

    TBookkeepingTotals& totals = *Totals;
    totals.ClearParams();
    QList<int> settlement = ChartIdsByCodes({QStringLiteral("206"), QStringLiteral("302")});
    std::sort(settlement.begin(), settlement.end());
    totals.ExtraCondition = QStringLiteral(" and ") + IdInCondition(QStringLiteral("IDACC_"), settlement);
    totals.LegalEntityId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDURL_")));
    totals.SetIFinFilter(FRun.IFin);
    totals.SectorId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDUA_")));
    totals.PeriodStart = begin;
    totals.PeriodEnd = end;
    totals.CurrencyId = 0;
    totals.CalculateTotals(false, true);
    // The condition belongs to this calculation alone and is taken off before the object is used
    // further.
    totals.ExtraCondition.clear();
    if (Broken || totals.Cancelled)
        return;
    // A break builds nothing: the rows collected so far are not the report.
    if (!FillFinancing() || !FillSettlements() || Broken)
        return;
    DescribeLevels();
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Adds the planned sums as kind 2. False means that the walk was broken off; a missing plan book
// or a run outside budget mode gives true, since the report is then complete without a plan.
bool TR2070RepForm::FillFinancing()
{
    if (!FBudget)
        return true;
    QHash<int, QList<int>> schedules;
    TDnDataSet plan(nullptr, QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"));
    if (!plan.IsReady || !plan.Open())
        return true;
    plan.SetIndexFields(QStringLiteral("_OWNER_"));
    // A set has no fixed order, so the ids are sorted to walk the contracts the same way each
    // time.
    QList<int> contracts(FSelected.cbegin(), FSelected.cend());
    std::sort(contracts.begin(), contracts.end());
    int number = 0;
    for (int id : contracts) {
        if (!ShowWalkProgress(*this, QStringLiteral("Финансирование - "), ++number, contracts.size()))
            return false;
        const TContract c = FContracts.value(id);
        // Only main contracts are planned.
        if (c.Parent != 0 || (FRun.Contract != -1 && id != FRun.Contract) || (FRun.Counterparty != -1 && c.Owner != FRun.Counterparty)
            || !IsChosenState(id))
            continue;
        const int counterparty = FRun.Shown[0] ? c.Owner : 0;
        if (!plan.FindKey({cds::Value(id)}))
            continue;
        // The index on _OWNER_ keeps the lines of one contract together, so the walk can stop at
        // the first line of another owner.
        for (; !plan.ctClientDataSet1->Eof() && RefIdOf(plan.GetFieldValue(QStringLiteral("_OWNER_"))) == id; plan.Next()) {
            bool ok = false;
            const int year = plan.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed().toInt(&ok);
            const int kbk = RefIdOf(plan.GetFieldValue(QStringLiteral("_IDKBK_"))), kosgu = RefIdOf(plan.GetFieldValue(QStringLiteral("_IDKOSGU_")));
            // The line's code holds the year as a number. Lines with another text there, or with a
            // year outside the report, are left out.
            if (!ok || year < FRun.FirstYear || year > FRun.LastYear)
                continue;
            if (!FRun.IFin.isEmpty() && plan.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed() != FRun.IFin)
                continue;
            if ((FRun.Kbk != -1 && kbk != FRun.Kbk) || !IsKosguInFilter(kosgu))
                continue;
            AddIndicatorRows(counterparty, id, plan.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), year, 2, kosgu, kbk);
        }
    }
    return true;
}

// Finds the four keys of a settlement and applies the filters; false means that the row is not
// wanted, and the keys may then be set in part. The reader and the suffix let one method serve
// both sources: "_" reads IDACC_ and IDANL2_ of a balance, "DT_" reads IDACCDT_ and IDANL2DT_ of
// an entry.
bool TR2070RepForm::RowKeys(const std::function<int(const QString&)>& column, const QString& suffix, int& counterparty,
                            int& contract, int& kbk, int& kosgu)
{
    const int account = column(QStringLiteral("IDACC") + suffix);
    auto analytic = [&](int book) {
        // The place of a book among the analytics differs by account, so it is looked up for each.
        // Zero means the account does not carry the book.
        const int n = AnalyticPosition(account, book);
        return n != 0 ? column(QStringLiteral("IDANL%1").arg(n) + suffix) : 0;
    };
    kbk = 0;
    kosgu = 0;
    if (FBudget) {
        kbk = analytic(FKbkBook);
        if (FRun.Kbk != -1 && kbk != FRun.Kbk)
            return false;
        kosgu = KosguOfAccount(account);
        if (!IsKosguInFilter(kosgu))
            return false;
    }
    counterparty = analytic(FPartiesBook);
    if (FRun.Counterparty != -1 && counterparty != FRun.Counterparty)
        return false;
    contract = MainContract(analytic(FContractsBook));
    // Settlements without a contract end here too: their contract stays 0 through MainContract.
    if (contract == 0 || !FSelected.contains(contract))
        return false;
    return IsChosenState(contract);
}

bool TR2070RepForm::IsChosenState(int contract) const
{
    if (!FRun.StateOnly)
        return true;
    const int pos = ContractStatusPos(contract);
    return IsStateContract(contract) && pos != 0 && FRun.Status.at(pos - 1) != QLatin1Char('0');
}

// Adds the balances at the start of the period and then the entries of the period. The entries
// alone would miss what was owed or paid before it. False comes back when a walk is broken off,
// and the caller then builds no sheet.
bool TR2070RepForm::FillSettlements()
{
    // The opening balances, summed per account and analytics.
    struct TOpening
    {
        std::array<int, 6> Key{};
        double Dt = 0, Ct = 0;
    };
    QList<TOpening> openings;
    QHash<QString, int> places;
    if (TDnDataSet* rows = Totals->MainDataSet; rows && rows->ctClientDataSet1 && rows->ctClientDataSet1->Active()) {
        cds::ClientDataSet* r = rows->ctClientDataSet1;
        for (r->First(); !r->Eof(); r->Next()) {
            TOpening o;
            o.Key[0] = EntryIdOf(r, QStringLiteral("IDACC_"));
            QString text = QString::number(o.Key[0]);
            for (int n = 1; n <= 5; ++n) {
                o.Key[n] = EntryIdOf(r, QStringLiteral("IDANL%1_").arg(n));
                text += QLatin1Char(':') + QString::number(o.Key[n]);
            }
            // Rows with the same account and analytics are joined before the amounts are tested,
            // since the zero and sign tests below must see the whole balance and not its parts.
            auto it = places.find(text);
            if (it == places.end()) {
                it = places.insert(text, openings.size());
                openings << o;
            }
            openings[*it].Dt += EntryAmountOf(r, QStringLiteral("RSALDOBDT_"));
            openings[*it].Ct += EntryAmountOf(r, QStringLiteral("RSALDOBCT_"));
        }
    }
    int number = 0;
    for (const TOpening& o : openings) {
        if (!ShowWalkProgress(*this, QStringLiteral("Сальдо - "), ++number, openings.size()))
            return false;
        if (KopeckRounded(o.Dt) == 0 && KopeckRounded(o.Ct) == 0)
            continue;
        int counterparty = 0, contract = 0, kbk = 0, kosgu = 0;
        auto column = [&o](const QString& name) {
            if (name == QStringLiteral("IDACC_"))
                return o.Key[0];
            // The digit after "IDANL" is the index into the key: "IDANL3_" reads Key[3]. Index 0
            // is kept for the account.
            return o.Key[name.mid(5, 1).toInt()];
        };
        if (!RowKeys(column, QStringLiteral("_"), counterparty, contract, kbk, kosgu))
            continue;
        // An account under 302 gives its credit as an earlier obligation, kind 3; the others,
        // under 206, give their debit as earlier cash, kind 7. A negative credit means more was
        // paid than owed: -150 becomes 150 of kind 7.
        int kind = IsUnderCodes(o.Key[0], {QStringLiteral("302")}) ? 3 : 7;
        double amount = kind == 7 ? o.Dt : o.Ct;
        if (kind == 3 && amount < 0) {
            kind = 7;
            amount = -amount;
        }
        AddIndicatorRows(counterparty, contract, amount, FRun.FirstYear, kind, kosgu, kbk);
    }

    TDnDataSet* kept = Totals->CollectedEntries;
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    const QStringList settlementCodes{QStringLiteral("206"), QStringLiteral("302")};
    const QStringList obligationCorrespondents{QStringLiteral("105"), QStringLiteral("106"), QStringLiteral("210.01"), QStringLiteral("401")};
    return WalkKeptEntries(*this, *Totals, QStringLiteral("Обороты - "), [&](cds::ClientDataSet* e) {
        const int dt = EntryIdOf(e, QStringLiteral("IDACCDT_")), ct = EntryIdOf(e, QStringLiteral("IDACCCT_"));
        if (dt == 0 || ct == 0)
            return;
        const bool debitSettles = IsUnderCodes(dt, settlementCodes), creditSettles = IsUnderCodes(ct, settlementCodes);
        // Exactly one side must be a settlement account. An entry between two of them, such as 302
        // against 206, is left out, as is one that touches neither.
        if (debitSettles == creditSettles)
            return;
        const int side = debitSettles ? 1 : 2;
        const QString suffix = side == 1 ? QStringLiteral("DT_") : QStringLiteral("CT_");
        const int correspondent = side == 1 ? ct : dt;
        int counterparty = 0, contract = 0, kbk = 0, kosgu = 0;
        if (!RowKeys([e](const QString& name) { return EntryIdOf(e, name); }, suffix, counterparty, contract, kbk, kosgu))
            return;
        // The correspondent tells an obligation from cash. Debit 401, credit 302 for 1000 gives
        // kind 4 and +1000; debit 302, credit 304.05 for 1000 gives kind 8 and +1000. The opposite
        // side reverses the sign: debit 302, credit 401 gives -1000 of kind 4.
        int kind = IsUnderCodes(correspondent, obligationCorrespondents) ? 4 : 8;
        double amount = EntryAmountOf(e, QStringLiteral("SUM_"));
        if ((kind == 4 && side == 1) || (kind == 8 && side == 2))
            amount = -amount;
        int year = e->FindField(QStringLiteral("DOCDATE_"))->AsValue().toDate().year();
        // The year is that of the document's date. If it is earlier than the report's first year,
        // the amount moves into the first year and into the column for earlier amounts: kind 4
        // becomes 3 and kind 8 becomes 7.
        if (year < FRun.FirstYear) {
            year = FRun.FirstYear;
            --kind;
        }
        AddIndicatorRows(counterparty, contract, amount, year, kind, kosgu, kbk);
    });
}

// Adds the amount to one row per shown level, so the subtotals grow together with the details.
// With the first three levels shown and the values 5, 10 and 2024, it goes to the keys
// (5,0,0,0,0), (5,10,0,0,0) and (5,10,2024,0,0). A hidden level stays 0 in the key, which joins
// the amounts it would have split. The first shown level gets its row even when its value is 0.
void TR2070RepForm::AddIndicatorRows(int counterparty, int contract, double amount, int year, int kind, int kosgu, int kbk)
{
    TDnDataSet& t = *ReportTable;
    const QString column = QString::fromLatin1(ColumnOfKind(kind));
    std::array<int, 5> key{};
    const std::array<int, 5> values{counterparty, contract, year, kbk, kosgu};
    const std::array<const char*, 5> idColumns{"_IDKAG_", "_IDDOG_", "_PERIOD_", "_IDKBK_", "_IDKOSGU_"};
    bool added = false;
    for (int level = 0; level < 5; ++level) {
        if (!FRun.Shown[level])
            continue;
        // A level without a value (no КОСГУ) would be the row of the level above it once more:
        // the amount is not counted twice.
        if (added && values[level] == 0)
            continue;
        added = true;
        key[level] = values[level];
        if (t.FindKey({cds::Value(key[0]), cds::Value(key[1]), cds::Value(key[2]), cds::Value(key[3]), cds::Value(key[4])})) {
            t.Edit();
        } else {
            t.Insert();
            for (int i = 0; i < 5; ++i) {
                t.SetFieldValue(QString::fromLatin1(idColumns[i]), cds::Value(key[i]));
                if (i <= level && FRun.Shown[i])
                    t.SetFieldValue(QStringLiteral("_NAME%1_").arg(i + 1), cds::Value(LevelName(i + 1, key[i])));
            }
            // A new row gets zeros in the five amount columns, so that its unused columns are
            // numbers and not empty.
            for (int k : {2, 3, 4, 7, 8})
                t.SetFieldValue(QString::fromLatin1(ColumnOfKind(k)), cds::Value(0.0));
        }
        // Rounding after each addition keeps the small errors of double from building up over many
        // entries.
        t.SetFieldValue(column, cds::Value(KopeckRounded(t.GetFieldValue(column).toDouble() + amount)));
        t.Post();
    }
}

// Gives the printed name of a level's value: the description for parties and contracts, the code
// for КБК and КОСГУ. A year needs no book: 2024 gives "2024 год" and 0 an empty text.
QString TR2070RepForm::LevelName(int level, int id)
{
    if (level == 3)
        return id != 0 ? QString::number(id) + QStringLiteral(" год") : QString();
    // Ids of different books may coincide, so the level goes into the upper half of the key. The
    // cast to quint32 keeps a negative id from spilling into that half.
    const qint64 key = (qint64(level) << 32) | quint32(id);
    auto it = FNames.find(key);
    if (it != FNames.end())
        return *it;
    QString name = kUnknown;
    if (id != 0) {
        const QString book = level == 1 ? kParties : level == 2 ? kContracts : level == 4 ? kKbk : kKosgu;
        TDnDataSet set(nullptr, book);
        set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
        if (set.IsReady && set.Open() && set.RecordCount() > 0) {
            const QString text = set.GetFieldValue(level <= 2 ? QStringLiteral("_DESCR_") : QStringLiteral("_CODE_")).toString().trimmed();
            name = text;
        }
    }
    // Failed lookups are kept as well, so an unknown id is searched for once in a run. ReadBooks
    // empties the map.
    FNames.insert(key, name);
    return name;
}

// Joins the captions of the shown levels in their fixed order into the report's second text. It
// runs before BuildReport so that the text is already set when the sheet is built.
void TR2070RepForm::DescribeLevels()
{
    QStringList shown;
    for (int i = 0; i < 5; ++i)
        if (FRun.Shown[i])
            shown << LevelCaptions().at(i);
    Report->ReportText2 = shown.join(QStringLiteral("; "));
}
