/*
 * Builds the analysis of one account: opening, correspondence, turnover and closing rows, broken
 * down by up to five levels of analytics. The run first turns the stored parameters into per-level
 * switches, then has the totals calculated and rolled up. One pass over the rolled-up totals and
 * one over the collected entries add their amounts to rows held in memory, which are written to
 * the report table only after both passes are through. The passes hand data down through members:
 * the current totals row or entry, its mapped values and the account being written on must be set
 * before the row writers are called. The settings are kept per account, so a change of account
 * rebinds the parameter record and reloads the boxes.
 */
#include "reports/ledger/uR2015RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceCustom.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2015RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// The key of a row of the analysis: the row's account and its analytics, the kind of row, the
// correspondent and its analytics.
const QString kAnalysisKey = QStringLiteral("_IDACC_;IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_;TYPE_;IDACCK_;"
                                            "IDANL1K_;IDANL2K_;IDANL3K_;IDANL4K_;IDANL5K_");

// The number is stored as text in _TYPE_, which stands in the key after the row's own analytics.
// Within one account and one set of analytics the key therefore puts opening first, then the
// correspondents, the turnover and the closing balance; renumbering would change that order.
enum TRowType { kOpeningRow = 1, kCorrespondenceRow = 2, kTurnoverRow = 3, kClosingRow = 4 };

// The captions of the four switches of a level, over their columns.
const char* const kSwitchCaptions[] = {" Включить ", " Фильтр ", " По группам ", " Свернуть "};

// The text of a value that its book no longer holds.
const QString kMissingValue = QStringLiteral("не заполнено");

// The levels of `values` (as the side's account keeps them) put on the levels of `kinds` by the kind
// of analytics: a level the side lacks, or leaves empty, is undetermined (-1).
std::array<int, 5> MapByKind(const std::array<int, 5>& kinds, const TTotalsChartAccount* side, const std::array<int, 5>& values)
{
    // Example: kinds {7, 3, 0, 0, 0}, a side that keeps {3, 7, 0, 0, 0} and values {11, 22, 0, 0,
    // 0} give {22, 11, 0, 0, 0}. Without a side every level that has a kind becomes -1.
    std::array<int, 5> out{};
    for (size_t i = 0; i < 5; ++i) {
        if (kinds[i] == 0)
            continue;
        int value = 0;
        if (side) {
            // The same position is tried before the search. An account with one kind on two levels
            // would otherwise get the value of the first of them on both.
            if (side->Kinds[i] == kinds[i]) {
                value = values[i];
            } else {
                for (size_t j = 0; j < 5; ++j)
                    if (side->Kinds[j] == kinds[i]) {
                        value = values[j];
                        break;
                    }
            }
        }
        // Zero is reserved for a level that takes no part, and the loops that write rows skip it.
        // An empty value on a kept level must differ from that, so it becomes -1 and still gets a
        // row of its own.
        out[i] = value == 0 ? -1 : value;
    }
    return out;
}

}  // namespace uR2015RepForm

using namespace uR2015RepForm;

TR2015RepForm::TR2015RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
    FormShow();
}

TR2015RepForm::~TR2015RepForm()
{
    FinishAccountParamRecord(*this, FRecord);
}

void TR2015RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // A second account object for the correspondents' texts. Its analytic references are recreated
    // for one correspondent after another, while those of Account have to stay on the analysed
    // account for the whole run.
    FCorr = new TAccount(this);

    // The account and its analytics on the left, the four switches beside each analytic row.
    QFrame* options = NewAnalitOptionsRow(*this, ctAnalitFrame);
    auto* row = qobject_cast<QHBoxLayout*>(options->layout());

    auto* levels = new QFrame(options);
    levels->setObjectName(QStringLiteral("ctPanelLevels"));
    auto* column = new QVBoxLayout(levels);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    for (const char* caption : kSwitchCaptions) {
        auto* label = new QLabel(QString::fromUtf8(caption), levels);
        label->setAlignment(Qt::AlignCenter);
        head->addWidget(label, 1);
    }
    column->addLayout(head);
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        auto* panel = new QFrame(levels);
        panel->setObjectName(QStringLiteral("ctPanelAnl") + n);
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        // Makes one switch of the level; the level number ends the object name, as in
        // ctDBCheckBoxOnAnl3. A toggle stores all the boxes of the form, not just the one clicked.
        auto box = [&](const QString& name) {
            auto* b = new QCheckBox(panel);
            b->setObjectName(name + n);
            // Each box under the middle of its caption.
            line->addWidget(b, 1, Qt::AlignHCenter);
            connect(b, &QCheckBox::toggled, this, [this] { StoreSettings(); });
            return b;
        };
        ctDBCheckBoxOnAnl[size_t(i)] = box(QStringLiteral("ctDBCheckBoxOnAnl"));
        ctDBCheckBoxIsFilter[size_t(i)] = box(QStringLiteral("ctDBCheckBoxIsFilter"));
        ctDBCheckBoxIsWithGr[size_t(i)] = box(QStringLiteral("ctDBCheckBoxIsWithGr"));
        ctDBCheckBoxOnlyGr[size_t(i)] = box(QStringLiteral("ctDBCheckBoxOnlyGr"));
        // Disabled until SyncAccount finds that the chosen account keeps this level.
        panel->setEnabled(false);
        column->addWidget(panel);
        ctPanelAnl[size_t(i)] = panel;
    }
    column->addStretch(1);
    row->addWidget(levels);

    ctPanelCur = NewCurrencyPanel(*this, ctRefChoiceFrameCur);

    ctPanelSS = new QFrame(ctPanelMain);
    ctPanelSS->setObjectName(QStringLiteral("ctPanelSS"));
    auto* ss = new QVBoxLayout(ctPanelSS);
    ss->setContentsMargins(0, 0, 0, 0);
    ctDBCheckBoxISSS = new QCheckBox(QStringLiteral("По субсчетам"), ctPanelSS);
    ctDBCheckBoxISSS->setObjectName(QStringLiteral("ctDBCheckBoxISSS"));
    ctDBCheckBoxISKSS = new QCheckBox(QStringLiteral("По кор. субсчетам и аналитике"), ctPanelSS);
    ctDBCheckBoxISKSS->setObjectName(QStringLiteral("ctDBCheckBoxISKSS"));
    for (QCheckBox* b : {ctDBCheckBoxISSS, ctDBCheckBoxISKSS}) {
        ss->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    }
    ctPanelSS->setEnabled(false);

    if (main) {
        main->addWidget(options);
        main->addWidget(ctPanelCur);
        main->addWidget(ctPanelSS);
        main->addStretch(1);
    }
    // Only the exact answer "0" hides the currency panel; an option that is not set leaves it
    // visible.
    ctPanelCur->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() != QStringLiteral("0"));
    // The settings belong to the account: no reset to defaults; the visibility book stays at hand.
    ctBitBtnReset->hide();
    cmdReset->setVisible(false);

    // The record is started only when all the controls exist, because LoadSettings goes through
    // every box listed by SettingBoxes and SyncAccount enables the panels.
    StartAccountParamRecord(*this, FRecord);
    LoadSettings();
    SyncAccount();
}

void TR2015RepForm::FormShow()
{
    // The level rows the frame shows (the levels the configuration keeps), each as high as its row.
    for (int i = 0; i < 5; ++i) {
        ctPanelAnl[size_t(i)]->setVisible(i < ctAnalitFrame->MaxLevel);
        ctPanelAnl[size_t(i)]->setFixedHeight(ctAnalitFrame->ctDBEdit[size_t(i)]->sizeHint().height());
    }
}

// The single place where a box is tied to its parameter field. Loading and storing both use this
// list, so a switch added here is covered in both directions; at present it holds two common boxes
// and four for each of the five levels.
QList<TParamCheckBox> TR2015RepForm::SettingBoxes()
{
    QList<TParamCheckBox> boxes = {{ctDBCheckBoxISSS, QStringLiteral("_ISSUBSH_")}, {ctDBCheckBoxISKSS, QStringLiteral("_ISKSUBSH_")}};
    for (int i = 0; i < 5; ++i) {
        boxes.push_back({ctDBCheckBoxOnAnl[size_t(i)], ParamLevelKey("ISONANL", i + 1)});
        boxes.push_back({ctDBCheckBoxIsFilter[size_t(i)], ParamLevelKey("ISFILTER", i + 1)});
        boxes.push_back({ctDBCheckBoxIsWithGr[size_t(i)], ParamLevelKey("ISWITHGR", i + 1)});
        boxes.push_back({ctDBCheckBoxOnlyGr[size_t(i)], ParamLevelKey("ISONLYGR", i + 1)});
    }
    return boxes;
}

void TR2015RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, SettingBoxes());
    ctRefChoiceFrameCur->FieldGetText();
}

void TR2015RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, SettingBoxes());
}

void TR2015RepForm::ApplicationEvents1Idle()
{
    // Skipped during a run: SyncAccount may rebind the parameter record and move Account, and the
    // passes over the totals and entries still rely on both.
    if (ParamRecordReady(ParamRecord) && !Running) {
        SyncAccount();
        HoldReportDisabled = ChosenParamAccount(*this) == 0;
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

// Can be called again and again from the idle handler, because everything after the comparison
// with FRecord.Bound happens only when the account has changed. An id of 0 counts as a change too
// and leaves the level, sub-account and currency controls disabled.
void TR2015RepForm::SyncAccount()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int id = ChosenParamAccount(*this);
    KeepAccountParamValues(*this, FRecord);
    if (id == FRecord.Bound)
        return;
    // The kinds are asked by id, since Account still stands on the previous account here. The
    // result is needed both by the callback for a new record and for enabling the level panels.
    std::array<bool, 5> kept{};
    for (int level = 1; level <= 5; ++level)
        kept[size_t(level - 1)] = id != 0 && AccountSubcontoKind(id, level) != 0;
    // A new record breaks the account down by every level it keeps.
    SelectAccountParamRecord(*this, FRecord, id, [this, kept] {
        for (int level = 1; level <= 5; ++level)
            if (kept[size_t(level - 1)])
                ParamRecord->SetFieldValue(ParamLevelKey("ISONANL", level), cds::Value(QStringLiteral("1")));
    });
    FRecord.Bound = id;
    // Has to come before the lines below, which read IsElement and IsCurrency of the new account.
    Account->SetAccountId(id);
    for (int level = 1; level <= 5; ++level)
        ctPanelAnl[size_t(level - 1)]->setEnabled(kept[size_t(level - 1)]);
    ctPanelSS->setEnabled(id != 0);
    // Sub-accounts only under a group; a currency only for an account kept in currency.
    ctDBCheckBoxISSS->setEnabled(id != 0 && !Account->IsElement);
    ctPanelCur->setEnabled(id != 0 && Account->IsCurrency);
    // Comes last, when the record of the new account is selected, so that the boxes show its
    // switches and not those of the previous account.
    LoadSettings();
}

// Names the filters that the rows themselves do not show: levels with a filter value that are not
// broken down. The parts are joined as "book: value; book: value", with the value text taken from
// the analytics frame as it is displayed.
QString TR2015RepForm::BuildFilterCaption()
{
    // An option that is missing, not a number, zero or negative ends up as 0 and then means all
    // five levels; anything above 5 is cut to 5.
    int maxLevel = std::clamp(ShellServices()->GeneralOption(QStringLiteral("_MAXLEVEL_")).trimmed().toInt(), 0, 5);
    if (maxLevel == 0)
        maxLevel = 5;
    QStringList parts;
    for (int level = 1; level <= maxLevel; ++level) {
        const int kind = Account->GetSubcontoKind(level);
        if (kind == 0 || ParamFlag(ParamRecord, ParamLevelKey("ISONANL", level))
            || !ParamFlag(ParamRecord, ParamLevelKey("ISFILTER", level))
            || RefIdOf(ParamRecord->GetFieldValue(ParamLevelKey("IDANL", level))) == 0)
            continue;
        QString book = DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(kind), QStringLiteral("KIND_")).toString().trimmed();
        book.remove(QStringLiteral("СПРАВОЧНИК."));
        parts << book + QStringLiteral(": ") + ctAnalitFrame->ctDBEdit[size_t(level - 1)]->text().trimmed();
    }
    return parts.join(QStringLiteral("; "));
}

void TR2015RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Prepares the parameters, has the base class start the run, calculates the totals, collects the
// rows in memory, writes them and builds the report. Each stage relies on the one before it, and a
// stage that is broken off ends the run without building the report.
void TR2015RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    // The idle handler may not have run since the account was chosen, so the record is brought
    // into line with the account before anything is read from it.
    SyncAccount();
    if (ChosenParamAccount(*this) == 0)
        return;
    // Unattended, every level the account keeps is broken down.
    if (Report && Report->BatchRun) {
        for (int level = 1; level <= 5; ++level)
            if (Account->GetSubcontoKind(level) != 0)
                WriteParam(ParamRecord, ParamLevelKey("ISONANL", level), QStringLiteral("1"));
        if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
            ParamRecord->Post();
        // The boxes must take over the flags just written to the record. StoreSettings below
        // writes the boxes back, and with boxes left as they were it would overwrite the flags set
        // for the unattended run.
        LoadSettings();
    }
    if (IsDateRangeWrong())
        return;
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    // The helpers below use the report table and the totals without checking them again, so a run
    // that lacks either, or the report, must stop here.
    if (!Report || !ReportTable || !Totals)
        return;
    OpenShowReference();
    FChosen = ChosenParamAccount(*this);
    Account->SetAccountId(FChosen);
    TTotalsChart& chart = Totals->Chart();
    const TTotalsChartAccount* chosen = chart.Find(FChosen);
    // An account deleted from the chart since it was chosen gives nothing.
    if (!chosen || Account->Code.trimmed().isEmpty())
        return;
    const int baseCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    FCurrency = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDCUR_")));
    // Choosing the accounting currency means no restriction. With accounting currency 1, a choice
    // of 1 becomes 0 and all currencies pass, while a choice of 3 stays 3 and only rows and
    // entries of currency 3 are taken.
    if (FCurrency == baseCurrency)
        FCurrency = 0;
    FBySubAccounts = ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));
    FByCorrespondent = ParamFlag(ParamRecord, QStringLiteral("_ISKSUBSH_"));
    // The chosen account's kinds set the layout of the analytic columns. Values of its
    // sub-accounts are moved onto these levels by kind, even when a sub-account keeps them in
    // another order.
    FKinds = chosen->Kinds;
    std::array<bool, 5> rolledUp{};
    for (int level = 1; level <= 5; ++level) {
        const size_t i = size_t(level - 1);
        FFilterValue[i] = RefIdOf(ParamRecord->GetFieldValue(ParamLevelKey("IDANL", level)));
        // The switches of a level the account does not keep change nothing; a filter needs a value.
        const bool kept = FKinds[i] != 0;
        // The switches depend on each other: groups count only on a level that is broken down, and
        // collapsing only together with groups. A stored "Свернуть" without "По группам" has no
        // effect. The filter does not depend on the breakdown.
        FIncluded[i] = kept && ParamFlag(ParamRecord, ParamLevelKey("ISONANL", level));
        FFiltered[i] = kept && FFilterValue[i] != 0 && ParamFlag(ParamRecord, ParamLevelKey("ISFILTER", level));
        FWithGroups[i] = FIncluded[i] && ParamFlag(ParamRecord, ParamLevelKey("ISWITHGR", level));
        FCollapsed[i] = FWithGroups[i] && ParamFlag(ParamRecord, ParamLevelKey("ISONLYGR", level));
        // A level kept for turnovers only is summed away unless it is broken down or filtered by.
        rolledUp[i] = !chosen->TurnoverOnly[i] || FIncluded[i] || FFiltered[i];
    }
    // These caches last for one run. Several are keyed by level and value, and the same level can
    // mean a different book for the next account; the others hold texts and visibility settings
    // that may be edited between runs.
    FInFilter.clear();
    FParents.clear();
    FTexts.clear();
    FCorrTexts.clear();
    FCorrShown.clear();
    FCorrCollapsed.clear();
    // The rows of a run go with it, also when it is broken.
    struct TRowsOfTheRun
    {
        TR2015RepForm& Form;
        ~TRowsOfTheRun()
        {
            Form.FRowIndex.clear();
            Form.FRows.clear();
        }
    } rowsOfTheRun{*this};
    Account->CreateSubcontoReferences(FChosen);

    // The report table afresh, never written to the database.
    if (!OpenReportTableAfresh(*ReportTable, uR2015RepForm::kAnalysisKey))
        return;
    const QString caption = BuildFilterCaption();

    SetTotalsFromParams(*Totals, *ParamRecord);
    Totals->SetAccountById(FChosen);
    // Set after the parameters have been passed on, so that the adjusted currency is the one used,
    // with 0 standing for the accounting currency.
    Totals->CurrencyId = FCurrency;
    Totals->TotalsType.clear();
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;
    Totals->RollUp(true, rolledUp[0], rolledUp[1], rolledUp[2], rolledUp[3], rolledUp[4], false);
    if (Broken || Totals->Cancelled)
        return;
    // Both passes add to the same rows in memory. When either is broken off, nothing of this run
    // has been written to the report table yet.
    if (!AddBalanceRows() || !AddEntryRows())
        return;
    // The account's own three rows stand even when nothing moved it and it has no balance.
    FRowAccount = FChosen;
    // EditRow creates a row only if its key is new, so sums already collected are left as they
    // are. FRowAccount has to be set first, because EditRow takes the account part of the key from
    // it.
    for (int type : {uR2015RepForm::kOpeningRow, uR2015RepForm::kTurnoverRow, uR2015RepForm::kClosingRow})
        EditRow(type, {}, 0, {});
    if (!WriteRows())
        return;

    Account->SetAccountId(FChosen);
    Report->ReportText1 = caption;
    Report->ReportText2 = Account->Code.trimmed();
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Returns false when the row or entry must be dropped. The filter is tested first, on the original
// value, because the next step clears the value of a level that is not broken down. Example: with
// filter 40 and value 57 lying inside group 40, the entry passes; the value then becomes 0 if the
// level is not included, or its direct parent, say 52, if the level is collapsed.
bool TR2015RepForm::ApplyLevelRules(int level, int& value)
{
    const size_t i = size_t(level - 1);
    if (FFiltered[i] && value != FFilterValue[i]) {
        // An undetermined value (-1) lies in no group, so a filtered level rejects it without
        // asking the book.
        if (value <= 0)
            return false;
        const QPair<int, int> key(level, value);
        auto found = FInFilter.constFind(key);
        if (found == FInFilter.constEnd())
            found = FInFilter.insert(key, Account->IsSubcontoInGroup(level, value, FFilterValue[i]));
        if (!*found)
            return false;
    }
    if (!FIncluded[i])
        value = 0;
    // Collapsed to its group; a value outside every group stays itself.
    if (value > 0 && FCollapsed[i]) {
        if (const int group = GroupOf(level, value))
            value = group;
    }
    return true;
}

// Gives the direct parent only; callers climb step by step. A result of 0 is remembered as well,
// so a value outside every group is looked up once per run.
int TR2015RepForm::GroupOf(int level, int value)
{
    if (value <= 0)
        return 0;
    const QPair<int, int> key(level, value);
    auto found = FParents.constFind(key);
    if (found == FParents.constEnd())
        found = FParents.insert(key, Account->GetSubcontoParent(level, value));
    return *found;
}

// Fills FValues for the row writers. On false some levels may already be overwritten while the
// rest still hold the previous row's values, so the caller must not write anything from them.
bool TR2015RepForm::TakeValues(int accountId, const std::array<int, 5>& values)
{
    const std::array<int, 5> mapped = MapByKind(FKinds, Totals->Chart().Find(accountId), values);
    for (int level = 1; level <= 5; ++level) {
        int value = mapped[size_t(level - 1)];
        if (FKinds[size_t(level - 1)] != 0 && !ApplyLevelRules(level, value))
            return false;
        FValues[size_t(level - 1)] = value;
    }
    return true;
}

// Lists the accounts that get the amounts of `accountId`, from the account itself up to the chosen
// one. For a chain 12, 11, 10 with 10 chosen, the result is 12, 11, 10 by sub-accounts and just 10
// otherwise; an account outside the chosen one gives an empty list.
QList<int> TR2015RepForm::WrittenAccounts(int accountId)
{
    TTotalsChart& chart = Totals->Chart();
    QList<int> accounts;
    if (!chart.IsUnder(accountId, FChosen))
        return accounts;
    // The step limit ends the climb if the parent ids form a circle.
    for (int id = accountId, guard = 0; id != 0 && guard < 64; ++guard) {
        const TTotalsChartAccount* a = chart.Find(id);
        if (!a)
            break;
        if (FBySubAccounts || id == FChosen)
            accounts << id;
        if (id == FChosen)
            break;
        id = a->ParentId;
    }
    return accounts;
}

bool TR2015RepForm::AddBalanceRows()
{
    TTotalsChart& chart = Totals->Chart();
    const int baseCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    const bool walked = WalkFoldedRows(*this, Totals->RollUpResult, QStringLiteral("Сальдо - "), [&](const TRegisterFields& f) {
        const QString type = Text(f.Type);
        if (type == QStringLiteral("К"))
            return;
        const int account = Int(f.IdAcc);
        const TTotalsChartAccount* a = chart.Find(account);
        if (!a)
            return;
        const int currency = Int(f.IdCur);
        // A row of type "В" goes to the currency columns instead of the main ones. It counts only
        // for an account kept in currency, and only with a currency that is set and is not the
        // accounting currency.
        FCurrencyRow = type == QStringLiteral("В");
        if (FCurrencyRow && (!a->Currency || currency == baseCurrency || currency == 0))
            return;
        if (FCurrency != 0 && currency != FCurrency)
            return;
        std::array<int, 5> values{};
        for (size_t i = 0; i < 5; ++i)
            values[i] = Int(f.IdAnl[i]);
        if (!TakeValues(account, values))
            return;
        // Points at the callback's argument and is valid only inside this call, so it is cleared
        // again once the row has been written on all its accounts.
        FRow = &f;
        for (int target : WrittenAccounts(account)) {
            FRowAccount = target;
            WriteBalanceLevels();
        }
        FRow = nullptr;
    });
    return walked;
}

// Adds one totals row to the grand total and to every depth of the breakdown. With values {5, 0,
// 8, 0, 0} the keys are all zeros, then {5}, then {5, 0, 8}, each with an opening, a turnover and
// a closing row. A level with value 0 is skipped but does not stop the deeper ones.
void TR2015RepForm::WriteBalanceLevels()
{
    TTotalsChart& chart = Totals->Chart();
    const TTotalsChartAccount* r = chart.Find(FRowAccount);
    const TTotalsChartAccount* own = chart.Find(Int(FRow->IdAcc));
    const bool noTurnover = Money(FRow->ROborotDt) == 0 && Money(FRow->ROborotCt) == 0;
    std::array<int, 5> k{};
    // Once set it stays set for the deeper levels, because their keys contain the turnover-only
    // level too.
    FTurnoverOnly = false;
    auto write = [&] {
        for (int type : {uR2015RepForm::kOpeningRow, uR2015RepForm::kTurnoverRow, uR2015RepForm::kClosingRow}) {
            AddBalanceAmounts(EditRow(type, k, 0, {}), type);
        }
    };
    for (int d = 0; d <= 5; ++d) {
        int value = 0;
        if (d > 0) {
            const size_t i = size_t(d - 1);
            value = FValues[i];
            if (FKinds[i] == 0 || value == 0)
                continue;
            k[i] = value;
            // A level the row's account (or the account it is written on) keeps for turnovers only.
            FTurnoverOnly = FTurnoverOnly || (r && r->TurnoverOnly[i]) || (own && own->TurnoverOnly[i]);
        }
        // Below a turnover-only level the balances are left out, so without turnover the three
        // rows would be created with nothing in them.
        if (FTurnoverOnly && noTurnover)
            continue;
        write();
        if (d == 0 || value <= 0 || !FWithGroups[size_t(d - 1)])
            continue;
        // The same amounts for every group above the value, up to the top group.
        QList<int> seen;
        // For value 57 in group 52, itself in group 40, the amounts are repeated under 52 and 40.
        // The list of visited groups ends the climb if the groups form a circle.
        for (int group = GroupOf(d, value); group > 0 && !seen.contains(group); group = GroupOf(d, group)) {
            seen << group;
            k[size_t(d - 1)] = group;
            write();
        }
        // Puts the value back in place of the last group, so that the deeper levels are written
        // under the value itself.
        k[size_t(d - 1)] = value;
    }
}

void TR2015RepForm::AddBalanceAmounts(TRowSums& sums, int type)
{
    // A level kept for turnovers only has no balances.
    if (FTurnoverOnly && type != uR2015RepForm::kTurnoverRow)
        return;
    const TRegisterFields& f = *FRow;
    // The four sums are debit, credit, currency debit and currency credit; a currency row starts
    // at index 2, any other at 0. The amounts are added, not assigned, because several totals rows
    // can end up under one key.
    const size_t side = FCurrencyRow ? 2 : 0;
    const cds::Field* debit = type == uR2015RepForm::kOpeningRow ? f.RSaldoBDt : type == uR2015RepForm::kTurnoverRow ? f.ROborotDt : f.RSaldoEDt;
    const cds::Field* credit = type == uR2015RepForm::kOpeningRow ? f.RSaldoBCt : type == uR2015RepForm::kTurnoverRow ? f.ROborotCt : f.RSaldoECt;
    sums[side] += Money(debit);
    sums[side + 1] += Money(credit);
}

// Spreads the collected entries over the correspondence rows. No collected entries is not a
// failure: the result is true and the report consists of the balance and turnover rows. False
// means only that the walk was broken off.
bool TR2015RepForm::AddEntryRows()
{
    TDnDataSet* kept = Totals->CollectedEntries;
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* entries = kept->ctClientDataSet1;
    FEntry = {};
    // The fields are looked up once before the walk and read again for each record. They belong to
    // the entries' data set, so FEntry is emptied on both ways out of the loop.
    FEntry.Sum = entries->FindField(QStringLiteral("SUM_"));
    FEntry.SumCur = entries->FindField(QStringLiteral("SUMCUR_"));
    FEntry.Cur = entries->FindField(QStringLiteral("IDCUR_"));
    for (int side = 0; side < 2; ++side) {
        // Index 0 is the debit side and 1 the credit side, giving names such as IDACCDT_ and
        // IDANL3CT_.
        const QString suffix = side == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
        FEntry.Acc[size_t(side)] = entries->FindField(QStringLiteral("IDACC") + suffix);
        for (int n = 1; n <= 5; ++n)
            FEntry.Anl[size_t(side)][size_t(n - 1)] = entries->FindField(QStringLiteral("IDANL%1").arg(n) + suffix);
    }
    TTotalsChart& chart = Totals->Chart();
    const int count = entries->RecordCount();
    int number = 0;
    for (entries->First(); !entries->Eof(); entries->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Проводки - "), ++number, count)) {
            FEntry = {};
            return false;
        }
        if (Money(FEntry.Sum) == 0 && Money(FEntry.SumCur) == 0)
            continue;
        if (FCurrency != 0 && Int(FEntry.Cur) != FCurrency)
            continue;
        // An entry between two sub-accounts of the account counts on both sides.
        for (const bool debit : {true, false}) {
            const TTotalsChartAccount* side = chart.Find(Int(FEntry.Acc[debit ? 0 : 1]));
            if (side && chart.IsUnder(side->Id, FChosen))
                TakeEntrySide(debit, *side);
        }
    }
    FEntry = {};
    return true;
}

// Handles the entry as seen from one of its sides: `own` indexes the analysed account, `other` the
// correspondent. The filters apply to the own analytics alone; those of the correspondent are
// passed on unchanged.
void TR2015RepForm::TakeEntrySide(bool debit, const TTotalsChartAccount& account)
{
    const size_t own = debit ? 0 : 1, other = debit ? 1 : 0;
    std::array<int, 5> values{}, corrValues{};
    for (size_t i = 0; i < 5; ++i) {
        values[i] = Int(FEntry.Anl[own][i]);
        corrValues[i] = Int(FEntry.Anl[other][i]);
    }
    if (!TakeValues(account.Id, values))
        return;
    FDebitSide = debit;
    // Currency amounts belong to an account kept in currency.
    FSideCurrency = account.Currency;
    const int correspondent = Int(FEntry.Acc[other]);
    for (int target : WrittenAccounts(account.Id)) {
        FRowAccount = target;
        WriteEntrySide(correspondent, corrValues);
    }
}

// Writes the entry for its correspondent and, when correspondents are detailed, for each parent as
// well. A correspondent that is not in the chart gives an empty chain and no row.
void TR2015RepForm::WriteEntrySide(int correspondent, const std::array<int, 5>& corrValues)
{
    TTotalsChart& chart = Totals->Chart();
    // The correspondent and its parents up to the top of the chart.
    QList<int> chain;
    for (int id = correspondent, guard = 0; id != 0 && guard < 64; ++guard) {
        const TTotalsChartAccount* a = chart.Find(id);
        if (!a)
            break;
        chain << id;
        id = a->ParentId;
    }
    if (chain.isEmpty())
        return;
    const TTotalsChartAccount* side = chart.Find(correspondent);
    // The analytics belong to the entry's own correspondent, so for a parent they are first moved
    // to the parent's levels by kind. The lookup of `k` succeeds, as the chain and the collapsing
    // use only ids already found in the chart.
    auto write = [&](int k) {
        const TTotalsChartAccount* c = chart.Find(k);
        WriteCorrespondentRows(k, ApplyCorrespondentVisibility(k, MapByKind(c->Kinds, side, corrValues)));
    };
    if (!FByCorrespondent) {
        // Without the correspondent's sub-accounts only its top-level account (none when its chain
        // breaks off before the top).
        if (chart.Find(chain.last())->ParentId == 0)
            write(chain.last());
        return;
    }
    for (qsizetype i = 0; i < chain.size(); ++i) {
        // Example: in the chain 12, 11, 10 account 12 collapses to 11. The index moves on to 11,
        // that row is written, and the loop continues with 10; without the jump 11 would receive
        // the amounts twice.
        const int k = CollapseCorrespondent(chain[i]);
        // An account collapsed to a parent is that parent's row, written once.
        i = std::max(i, chain.indexOf(k));
        write(k);
    }
}

// An account with its own record in the visibility book stays itself. Otherwise the nearest parent
// with a record decides, and "0" in _ISSHOWSS_ puts the account on that parent's row; parents
// further up are not asked.
int TR2015RepForm::CollapseCorrespondent(int correspondent)
{
    if (!VisibilityBook || VisibilityBookEmpty)
        return correspondent;
    auto found = FCorrCollapsed.constFind(correspondent);
    if (found != FCorrCollapsed.constEnd())
        return *found;
    auto hasRecord = [this](int id) { return VisibilityBook->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(id), true, 0); };
    int result = correspondent;
    TTotalsChart& chart = Totals->Chart();
    if (!hasRecord(correspondent)) {
        const TTotalsChartAccount* a = chart.Find(correspondent);
        for (int parent = a ? a->ParentId : 0, guard = 0; parent != 0 && guard < 64; ++guard) {
            const TTotalsChartAccount* p = chart.Find(parent);
            if (!p)
                break;
            if (hasRecord(parent)) {
                // Reads the record that hasRecord has just located, so no other lookup in the
                // visibility book may come in between.
                if (VisibilityBook->GetFieldValue(QStringLiteral("_ISSHOWSS_")).toString().trimmed() == QStringLiteral("0"))
                    result = parent;
                break;
            }
            parent = p->ParentId;
        }
    }
    FCorrCollapsed.insert(correspondent, result);
    return result;
}

// Sets the levels that are not to be shown to 0, which WriteCorrespondentRows skips. Without
// detailed correspondents or without a filled visibility book all levels are 0, leaving one row
// for the correspondent as a whole.
std::array<int, 5> TR2015RepForm::ApplyCorrespondentVisibility(int correspondent, const std::array<int, 5>& values)
{
    std::array<int, 5> shownValues{};
    if (!FByCorrespondent || !VisibilityBook || VisibilityBookEmpty)
        return shownValues;
    auto found = FCorrShown.constFind(correspondent);
    if (found == FCorrShown.constEnd()) {
        std::array<bool, 5> shown{};
        for (int level = 1; level <= 5; ++level)
            shown[size_t(level - 1)] = IsAnalitShown(correspondent, level);
        found = FCorrShown.insert(correspondent, shown);
    }
    for (size_t i = 0; i < 5; ++i)
        if ((*found)[i])
            shownValues[i] = values[i];
    return shownValues;
}

// Combines every depth of the own analytics with every depth of the correspondent's. Own values
// {5, 8} and correspondent values {3} give 3 x 2 = 6 rows, each carrying the full amount of the
// entry, so rows of different depths must not be added together.
void TR2015RepForm::WriteCorrespondentRows(int correspondent, const std::array<int, 5>& corrValues)
{
    const TTotalsChartAccount* c = Totals->Chart().Find(correspondent);
    std::array<int, 5> own{};
    for (int i = 0; i <= 5; ++i) {
        if (i > 0) {
            if (FKinds[size_t(i - 1)] == 0 || FValues[size_t(i - 1)] == 0)
                continue;
            own[size_t(i - 1)] = FValues[size_t(i - 1)];
        }
        std::array<int, 5> corr{};
        for (int j = 0; j <= 5; ++j) {
            if (j > 0) {
                if (c->Kinds[size_t(j - 1)] == 0 || corrValues[size_t(j - 1)] == 0)
                    continue;
                corr[size_t(j - 1)] = corrValues[size_t(j - 1)];
            }
            AddEntryAmounts(EditRow(uR2015RepForm::kCorrespondenceRow, own, correspondent, corr));
        }
    }
}

// Debit amounts go to index 0 and credit amounts to 1; the currency amount goes two places
// further, to 2 or 3.
void TR2015RepForm::AddEntryAmounts(TRowSums& sums)
{
    const size_t side = FDebitSide ? 0 : 1;
    sums[side] += Money(FEntry.Sum);
    if (FSideCurrency)
        sums[side + 2] += Money(FEntry.SumCur);
}

// Finds or creates the row for the account in FRowAccount and the given key. FRowIndex holds
// positions in FRows, so rows must not be removed or reordered during a run. The returned
// reference is meant for immediate use, before another call can make FRows grow.
TR2015RepForm::TRowSums& TR2015RepForm::EditRow(int type, const std::array<int, 5>& own, int correspondent,
                                                const std::array<int, 5>& corr)
{
    TRowKey key;
    key.Account = FRowAccount;
    key.Type = type;
    key.Correspondent = correspondent;
    key.Own = own;
    key.Corr = corr;
    auto found = FRowIndex.constFind(key);
    if (found == FRowIndex.constEnd()) {
        found = FRowIndex.insert(key, qsizetype(FRows.size()));
        FRows.push_back({key, TRowSums{}});
    }
    return FRows[size_t(*found)].second;
}

bool TR2015RepForm::WriteRows()
{
    TDnDataSet& t = *ReportTable;
    static const QString kSums[] = {QStringLiteral("_SUMDT_"), QStringLiteral("_SUMCT_"), QStringLiteral("_SUMCURDT_"),
                                    QStringLiteral("_SUMCURCT_")};
    const int count = int(FRows.size());
    int number = 0;
    for (const auto& [key, sums] : FRows) {
        // Progress is reported, and a break noticed, once per thousand rows. Rows posted before a
        // break remain in the report table, but the report is not built from them.
        if (++number % 1000 == 0 && !ShowWalkProgress(*this, QStringLiteral("Запись - "), number, count))
            return false;
        // The append methods take the account from this member, which still holds the last account
        // of the collecting stage until it is set here.
        FRowAccount = key.Account;
        t.Insert();
        if (key.Type == uR2015RepForm::kCorrespondenceRow)
            AppendCorrespondentRow(key.Own, key.Correspondent, key.Corr);
        else
            AppendAnalysisRow(key.Type, key.Own);
        for (size_t i = 0; i < 4; ++i)
            t.SetFieldValue(kSums[i], cds::Value(MoneyToDouble(sums[i])));
        t.Post();
    }
    return true;
}

// Fills the part common to all kinds of row. The correspondent's key fields get explicit zeros;
// AppendCorrespondentRow calls this method first and then replaces them.
void TR2015RepForm::AppendAnalysisRow(int type, const std::array<int, 5>& own)
{
    TDnDataSet& t = *ReportTable;
    const TTotalsChartAccount* r = Totals->Chart().Find(FRowAccount);
    t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(FRowAccount));
    WriteClippedText(t, QStringLiteral("_CODEACC_"), r ? r->Code.trimmed() : QString());
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
    t.SetFieldValue(QStringLiteral("_IDACCK_"), cds::Value(0));
    for (int n = 1; n <= 5; ++n)
        t.SetFieldValue(QStringLiteral("_IDANL%1K_").arg(n), cds::Value(0));
    WriteOwnTexts(own);
}

void TR2015RepForm::AppendCorrespondentRow(const std::array<int, 5>& own, int correspondent, const std::array<int, 5>& corr)
{
    AppendAnalysisRow(uR2015RepForm::kCorrespondenceRow, own);
    TDnDataSet& t = *ReportTable;
    const TTotalsChartAccount* c = Totals->Chart().Find(correspondent);
    t.SetFieldValue(QStringLiteral("_IDACCK_"), cds::Value(correspondent));
    WriteClippedText(t, QStringLiteral("_CODEACCK_"), c ? c->Code.trimmed() : QString());
    QString last;
    for (int n = 1; n <= 5; ++n) {
        const int value = corr[size_t(n - 1)];
        t.SetFieldValue(QStringLiteral("_IDANL%1K_").arg(n), cds::Value(value));
        if (value == 0)
            continue;
        const QString text = CorrespondentText(correspondent, n, value);
        WriteClippedText(t, QStringLiteral("_CODEANL%1K_").arg(n), text);
        // Each filled level overwrites the previous one, so _CODEANLK_ shows the deepest value,
        // indented by level: 8 spaces for level 2. The indent is larger than that of the own
        // analytics, which starts at 0.
        last = QString(n + 6, QLatin1Char(' ')) + text;
    }
    WriteClippedText(t, QStringLiteral("_CODEANLK_"), last);
}

// The level columns receive the full path of the value, while _CODEANL_ gets the plain text of the
// deepest filled level, indented by one space per level above it. Only 0 is skipped; an
// undetermined -1 is described like any other value.
void TR2015RepForm::WriteOwnTexts(const std::array<int, 5>& own)
{
    TDnDataSet& t = *ReportTable;
    QString last;
    for (int n = 1; n <= 5; ++n) {
        const int value = own[size_t(n - 1)];
        t.SetFieldValue(QStringLiteral("_IDANL%1_").arg(n), cds::Value(value));
        if (value == 0)
            continue;
        const QPair<QString, QString>& texts = ValueTexts(n, value);
        WriteClippedText(t, QStringLiteral("_CODEANL%1_").arg(n), texts.second);
        last = QString(n - 1, QLatin1Char(' ')) + texts.first;
    }
    WriteClippedText(t, QStringLiteral("_CODEANL_"), last);
}

// Looks up the text (first) and the path (second) of a value once per run. The reference points
// into FTexts, so the caller should be done with it before asking for the next value.
const QPair<QString, QString>& TR2015RepForm::ValueTexts(int level, int value)
{
    const QPair<int, int> key(level, value);
    auto found = FTexts.find(key);
    if (found == FTexts.end()) {
        QString text, path;
        Account->DescribeSubconto(level, value, text, path);
        // A value deleted from its book since it was used.
        if (text.trimmed().isEmpty())
            text = path = kMissingValue;
        found = FTexts.insert(key, {text.trimmed(), path.trimmed()});
    }
    return *found;
}

// Remembered by kind and value, not by account and level, so correspondents that use the same book
// share one lookup.
QString TR2015RepForm::CorrespondentText(int correspondent, int level, int value)
{
    const TTotalsChartAccount* c = Totals->Chart().Find(correspondent);
    const int kind = c ? c->Kinds[size_t(level - 1)] : 0;
    const QPair<int, int> key(kind, value);
    auto found = FCorrTexts.constFind(key);
    if (found == FCorrTexts.constEnd()) {
        QString text;
        // FCorr may still be set up for another correspondent, so its references are renewed
        // before the text of this level is asked for.
        FCorr->CreateSubcontoReferences(correspondent);
        FCorr->GetSubcontoText(-1, level, value, false, false, false, false, 0, text);
        if (text.trimmed().isEmpty())
            text = kMissingValue;
        found = FCorrTexts.insert(key, text.trimmed());
    }
    return *found;
}
