/*
 * Builds the balance and turnover report of one chosen account, whose settings are kept in a
 * parameter record of its own. SyncAccount, called on creation, on idle and before a run, notices
 * a changed account, switches the record and reloads the boxes. A run stores the boxes, calculates
 * and rolls up the totals, then passes each folded row through FilterValues, which fills FValues,
 * and AddTotalsRow, which writes it per target account, level and group. During the run Account
 * stays on the chosen account and its analytic books, while FTarget moves over the accounts that
 * receive rows; the two must not be swapped.
 */
#include "reports/ledger/uR2002RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2002RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// ("IDANL", 3) gives "_IDANL3_". Levels count from 1 in the keys and from 0 in the form's arrays.
QString LevelKey(const char* prefix, int level)
{
    return QStringLiteral("_%1%2_").arg(QString::fromLatin1(prefix)).arg(level);
}

// Both serve as switch values in the parameter record and as row kinds in the _ISCUR_ column of
// the report table.
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

}  // namespace uR2002RepForm

using namespace uR2002RepForm;

TR2002RepForm::TR2002RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2002RepForm::~TR2002RepForm()
{
    // Done in the destructor's body, while the form's members and its base part, which the call is
    // given, still exist.
    FinishAccountParamRecord(*this, FRecord);
}

void TR2002RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // A second account object, so that looking at a receiving account does not disturb Account and
    // its analytic books. The form owns it as parent.
    FTarget = new TAccount(this);

    ctAnalitFrame = NewAccountAnalitFrame(*this, ctPanelMain);

    ctDBCheckBoxIsSS = new QCheckBox(QStringLiteral("По субсчетам"), ctPanelMain);
    ctDBCheckBoxIsSS->setObjectName(QStringLiteral("ctDBCheckBoxIsSS"));
    ctDBCheckBoxIsRSaldo = new QCheckBox(QStringLiteral("Развернуть сальдо"), ctPanelMain);
    ctDBCheckBoxIsRSaldo->setObjectName(QStringLiteral("ctDBCheckBoxIsRSaldo"));
    // Hiding the box does not clear its field, so the run tests budget mode again before it
    // expands balances.
    ctDBCheckBoxIsRSaldo->setVisible(!ShellServices()->BudgetMode());

    // One row of four switches per analytic level, under the column captions.
    QFrame* levels = NewLevelSwitchRows(ctPanelMain, {QStringLiteral("Не учитывать"), QStringLiteral("Фильтр"), QStringLiteral("По группам"), QStringLiteral("Свернуть")},
                                        {QStringLiteral("ctDBCheckBoxIsNoSubc"), QStringLiteral("ctDBCheckBoxIsFilter"), QStringLiteral("ctDBCheckBoxIsGr"), QStringLiteral("ctDBCheckBoxIsNoAnl")},
                                        ctPanelAnl, {&ctDBCheckBoxIsNoSubc, &ctDBCheckBoxIsFilter, &ctDBCheckBoxIsGr, &ctDBCheckBoxIsNoAnl},
                                        [this] { StoreSettings(); });

    ctGroupBoxVisible = new QGroupBox(QStringLiteral(" Видимость "), ctPanelMain);
    ctGroupBoxVisible->setObjectName(QStringLiteral("ctGroupBoxVisible"));
    auto* visible = new QHBoxLayout(ctGroupBoxVisible);
    ctDBCheckBoxSum = new QCheckBox(QStringLiteral("Сумма"), ctGroupBoxVisible);
    ctDBCheckBoxSum->setObjectName(QStringLiteral("ctDBCheckBoxSum"));
    ctDBCheckBoxCol = new QCheckBox(QStringLiteral("Количество"), ctGroupBoxVisible);
    ctDBCheckBoxCol->setObjectName(QStringLiteral("ctDBCheckBoxCol"));
    visible->addWidget(ctDBCheckBoxSum);
    visible->addWidget(ctDBCheckBoxCol);
    // The level switches got the same handler from NewLevelSwitchRows above; these four are
    // connected here.
    for (QCheckBox* b : {ctDBCheckBoxIsSS, ctDBCheckBoxIsRSaldo, ctDBCheckBoxSum, ctDBCheckBoxCol})
        connect(b, &QCheckBox::toggled, this, [this] { StoreSettings(); });

    if (main) {
        main->addWidget(ctAnalitFrame);
        main->addWidget(ctDBCheckBoxIsSS);
        main->addWidget(ctDBCheckBoxIsRSaldo);
        main->addWidget(levels);
        main->addWidget(ctGroupBoxVisible);
        main->addStretch(1);
    }
    // The settings belong to the account: no reset to defaults, no visibility book.
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);

    // Taken before SyncAccount turns to the account's own record, so that FRecord holds the period
    // the form was opened with.
    if (ParamRecordReady(ParamRecord)) {
        FRecord.PeriodStart = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        FRecord.PeriodEnd = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    }
    // A batch run, like the user's choice, takes up the given account's own record (below, by
    // SyncAccount): the account's switches and visibility as last set, with what the caller gave.
    LoadSettings();
    // Needs the boxes, the level panels and FRecord's period in place, as it enables and reloads
    // the controls.
    SyncAccount();
}

// Loading and storing share this list, so a switch added here is both shown and saved. The order
// of the entries does not matter, as each box carries its own key.
QList<TParamCheckBox> TR2002RepForm::SettingBoxes()
{
    QList<TParamCheckBox> boxes = {{ctDBCheckBoxIsSS, QStringLiteral("_ISSUBSH_")},
                                   {ctDBCheckBoxIsRSaldo, QStringLiteral("_ISRSALDO_")},
                                   {ctDBCheckBoxSum, QStringLiteral("_ISSUMVIS_")},
                                   {ctDBCheckBoxCol, QStringLiteral("_ISCOLVIS_")}};
    for (int i = 0; i < 5; ++i) {
        boxes.push_back({ctDBCheckBoxIsNoSubc[size_t(i)], LevelKey("ISNOSUBC", i + 1)});
        boxes.push_back({ctDBCheckBoxIsFilter[size_t(i)], LevelKey("ISFILTER", i + 1)});
        boxes.push_back({ctDBCheckBoxIsGr[size_t(i)], LevelKey("ISGRANL", i + 1)});
        boxes.push_back({ctDBCheckBoxIsNoAnl[size_t(i)], LevelKey("ISNOANL", i + 1)});
    }
    return boxes;
}

void TR2002RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, SettingBoxes());
}

void TR2002RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, SettingBoxes());
}

// Gives 0 both for no account and for a record that is not ready, so callers need one test.
int TR2002RepForm::ChosenAccount() const
{
    return ParamRecordReady(ParamRecord) ? RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))) : 0;
}

// Keeps the form in step with the record between user actions. Nothing is synchronised during a
// run, which would otherwise have its record and Account changed under it.
void TR2002RepForm::ApplicationEvents1Idle()
{
    if (ParamRecordReady(ParamRecord) && !Running) {
        SyncAccount();
        // The command is held with no account, or with both amounts and quantities hidden; one of
        // the two being visible is enough. Set before the base handler runs.
        HoldReportDisabled = ChosenAccount() == 0
                             || (!ParamFlag(ParamRecord, QStringLiteral("_ISSUMVIS_"))
                                 && !ParamFlag(ParamRecord, QStringLiteral("_ISCOLVIS_")));
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

void TR2002RepForm::SyncAccount()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int id = ChosenAccount();
    // Comes before the test for a change, so it also runs when the account is the same, and before
    // the switch to another record.
    KeepAccountParamValues(*this, FRecord);
    // Bound is the account the form is already set up for; this makes the repeated idle calls
    // cheap.
    if (id == FRecord.Bound)
        return;
    SelectAccountRecord(id);
    FRecord.Bound = id;
    // Must precede the tests below, which ask Account for its kind and levels.
    Account->SetAccountId(id);
    // Sub-accounts only under a group; the switches of the levels the account keeps.
    ctDBCheckBoxIsSS->setEnabled(id != 0 && !Account->IsElement);
    // A level the account lacks is also marked as not counted in the record, so that the roll-up,
    // the filter and the parameter text leave it out. With no account the panels are disabled but
    // the record is left alone.
    for (int level = 1; level <= 5; ++level) {
        const bool kept = id != 0 && Account->GetSubcontoKind(level) != 0;
        ctPanelAnl[size_t(level - 1)]->setEnabled(kept);
        if (!kept && id != 0)
            WriteParam(ParamRecord, LevelKey("ISNOSUBC", level), kOne);
    }
    // WriteParam puts the record in edit just when a value changes, so there may be nothing to
    // post.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    // After the post, so that the boxes show the switches set above.
    LoadSettings();
    // Visibility is not tested here; the next idle call adds that condition.
    HoldReportDisabled = id == 0;
    cmdGetReport->setEnabled(!HoldReportDisabled && !Running);
}

// The callback fills in a new record. With neither visibility field set, the report command would
// stay held.
void TR2002RepForm::SelectAccountRecord(int accountId)
{
    // A new account shows amounts.
    SelectAccountParamRecord(*this, FRecord, accountId,
                             [this] { ParamRecord->SetFieldValue(QStringLiteral("_ISSUMVIS_"), cds::Value(kOne)); });
}

// Lists the counted levels by their labels, with the filter's text in brackets: levels A and B
// with a filter x on B give "A; B (x)". The texts come from the analytic frame's controls, not
// from the record.
QString TR2002RepForm::DescribeParameters() const
{
    QString text;
    for (int level = 1; level <= 5; ++level) {
        if (ParamFlag(ParamRecord, LevelKey("ISNOSUBC", level)))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += ctAnalitFrame->ctLabel[size_t(level - 1)]->text();
        if (ParamFlag(ParamRecord, LevelKey("ISFILTER", level)))
            text += QStringLiteral(" (") + ctAnalitFrame->ctDBEdit[size_t(level - 1)]->text() + QLatin1Char(')');
    }
    return text;
}

void TR2002RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2002RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    // A click or a batch run may come before an idle call has noticed a new account.
    SyncAccount();
    // No account: nothing to build (the command is held for the user; a batch run ends quietly).
    if (ChosenAccount() == 0 || IsDateRangeWrong())
        return;
    // After SyncAccount, which has loaded the boxes from this account's record; stored earlier,
    // they could carry the previous account's ticks into it.
    StoreSettings();
    // Checked before the run starts, so that nothing of a run is left behind.
    FAmountsShown = ParamFlag(ParamRecord, QStringLiteral("_ISSUMVIS_"));
    FQuantitiesShown = ParamFlag(ParamRecord, QStringLiteral("_ISCOLVIS_"));
    if (!FAmountsShown && !FQuantitiesShown) {
        ShowMessageBox(QStringLiteral("Не задана видимость отчета!"), QStringLiteral("Внимание!"), MB_ICONERROR);
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
        return;
    }
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    FChosen = ChosenAccount();
    Account->SetAccountId(FChosen);
    // An account deleted from the chart since it was chosen gives nothing.
    if (FChosen == 0 || Account->Code.trimmed().isEmpty())
        return;
    Report->ReportText2 = Account->Code.trimmed();
    FBySubAccounts = ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));
    // A stored "1" is ignored in budget mode, where the box is hidden.
    FExpandedBalance = ParamFlag(ParamRecord, QStringLiteral("_ISRSALDO_")) && !ShellServices()->BudgetMode();
    // The record's switch says "do not count", so its sense is turned round here.
    for (int level = 1; level <= 5; ++level)
        FCounted[size_t(level - 1)] = !ParamFlag(ParamRecord, LevelKey("ISNOSUBC", level));
    Report->ReportText1 = DescribeParameters();
    FAccountingCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();

    // The report table afresh, never written to the database.
    if (!OpenReportTableAfresh(*ReportTable, kSheetRowKey))
        return;

    SetTotalsFromParams(*Totals, *ParamRecord);
    // Set after the general parameters, so that the chosen account is the one the totals are
    // calculated for.
    Totals->SetAccountById(FChosen);
    Totals->CurrencyId = 0;
    // No type is singled out: amounts, currency amounts and quantities may all come, and
    // AddTotalsRow sorts them by type.
    Totals->TotalsType.clear();
    Totals->CalculateTotals(false, false);
    if (Broken || Totals->Cancelled)
        return;
    // Levels that are not counted are folded away here, so rows differing only in them are summed
    // before any placing.
    Totals->RollUp(true, FCounted[0], FCounted[1], FCounted[2], FCounted[3], FCounted[4], FExpandedBalance);
    if (Broken || Totals->Cancelled)
        return;

    // The books of the chosen account's analytics, for the texts of the rows.
    Account->CreateSubcontoReferences(FChosen);
    const bool placed = WalkFoldedRows(*this, Totals->RollUpResult, QStringLiteral("Сальдо - "), [this](const TRegisterFields& f) {
        const int rowAccount = Int(f.IdAcc);
        // Set here to check that the row's account exists and to find its targets; AddTotalsRow
        // then moves it to each target.
        FTarget->SetAccountId(rowAccount);
        if (rowAccount == 0 || FTarget->Code.trimmed().isEmpty())
            return;
        FRow = &f;
        // Mapped onto the chosen account, not the row's, because the kinds, filters and groups
        // below are all asked of Account.
        MapAnalitValues(Account, rowAccount, Int(f.IdAnl[0]), Int(f.IdAnl[1]), Int(f.IdAnl[2]), Int(f.IdAnl[3]),
                        Int(f.IdAnl[4]));
        if (FilterValues()) {
            // The targets are listed once, before AddTotalsRow starts to move FTarget. A row on
            // the chosen account itself is placed without the sub-accounts option.
            for (int target : PlacementAccounts(*FTarget, rowAccount, FBySubAccounts && rowAccount != FChosen, FChosen))
                AddTotalsRow(target);
        }
        FRow = nullptr;
    });
    // Clears the last row's values from Account, also when the walk was broken.
    Account->SetSubcontoValues(0, 0, 0, 0, 0);
    if (!placed)
        return;
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

bool TR2002RepForm::FilterValues()
{
    // Once per folded row, so that a row placed on several accounts is filtered and collapsed once.
    // The mapped values taken first: looking groups up sets the books up anew, which clears them.
    const std::array<int, 5> mapped = Account->SubcontoValues;
    for (int level = 1; level <= 5; ++level) {
        int value = FCounted[size_t(level - 1)] ? mapped[size_t(level - 1)] : 0;
        if (value != 0 && !CheckAnalitFilter(level, value))
            return false;
        // AddTotalsRow reads these and not Account's values, so the group look-ups there cannot
        // spoil them. On a false answer the array may be half filled, but the row is then not
        // placed.
        FValues[size_t(level - 1)] = value;
    }
    return true;
}

// May change value as well as judge it. With filter 40, value 40 passes as it is; 57 passes if it
// lies in group 40, and becomes 40 when collapsing is on; a value outside the group fails.
bool TR2002RepForm::CheckAnalitFilter(int level, int& value) const
{
    const int filter = RefIdOf(ParamRecord->GetFieldValue(LevelKey("IDANL", level)));
    const bool collapse = ParamFlag(ParamRecord, LevelKey("ISNOANL", level));
    if (value == 0 && filter == 0)
        return true;
    if (ParamFlag(ParamRecord, LevelKey("ISFILTER", level))) {
        // A filter switched on with nothing chosen lets no value through.
        if (filter == 0)
            return false;
        if (value == filter)
            return true;
        // -1 is not looked up in the groups; it passes just when the filter equals it.
        if (value == -1 || !Account->IsSubcontoInGroup(level, value, filter))
            return false;
        if (collapse)
            value = filter;
        return true;
    }
    if (collapse && ParamFlag(ParamRecord, LevelKey("ISGRANL", level)) && value != -1)
        value = Account->GetSubcontoParent(level, value);
    return true;
}

void TR2002RepForm::AddTotalsRow(int target)
{
    const TRegisterFields& f = *FRow;
    FTarget->SetAccountId(target);
    int currency = Int(f.IdCur);
    // Decided per target: the same row may keep its currency on one account and lose it on another
    // that keeps none.
    if (!FTarget->IsCurrency || currency == FAccountingCurrency)
        currency = 0;
    const QString type = Text(f.Type);
    // "В" becomes "1", "К" becomes "2" and the rest "0"; the kind is part of the row's key, so the
    // three are not summed together.
    const QString kind = type == QStringLiteral("В") ? kOne : type == QStringLiteral("К") ? QStringLiteral("2") : kZero;
    // A currency amount left without a foreign currency has no row to go to.
    if (currency == 0 && kind == kOne)
        return;
    // Kinds "0" and "1" depend on amounts being visible; kind "2" needs both visible quantities
    // and a target account that keeps them.
    if (kind != QStringLiteral("2") ? !FAmountsShown : !(FTarget->IsQuantity && FQuantitiesShown))
        return;
    const bool noTurnover = Money(f.ROborotDt) == 0 && Money(f.ROborotCt) == 0;
    std::array<int, 5> w{};
    // A field because AddLevelRow reads it too; cleared for each target, since accounts differ in
    // their turnovers-only levels.
    FTurnoverOnly = false;
    for (int level = 0; level <= 5; ++level) {
        // A group among the sub-accounts has its account row only.
        if (level == 1 && FBySubAccounts && !FTarget->IsElement)
            break;
        const int value = level > 0 ? FValues[size_t(level - 1)] : 0;
        if (level > 0) {
            if (Account->GetSubcontoKind(level) == 0 || value == 0)
                continue;
            w[size_t(level - 1)] = value;
            // Taken from the receiving account, though the level's kind comes from the chosen one.
            // Once set, it holds for the deeper levels.
            FTurnoverOnly = FTurnoverOnly || FTarget->TurnoversOnlyBySubconto[size_t(level - 1)];
        }
        if (FTurnoverOnly && noTurnover)
            continue;
        AddLevelRow(w, currency, level, kind);
        // Groups are climbed for real values on levels with grouping on; the account row and -1
        // have none to climb.
        if (level == 0 || value == -1 || !ParamFlag(ParamRecord, LevelKey("ISGRANL", level)))
            continue;
        // Every group above the value gets a row of the same amounts.
        for (int group = Account->GetSubcontoParent(level, value); group != 0;
             group = Account->GetSubcontoParent(level, group)) {
            // Value 57 in group 40, itself in group 8, gives rows for 57, 40 and 8; a parent of 0
            // ends the climb.
            w[size_t(level - 1)] = group;
            AddLevelRow(w, currency, level, kind);
        }
        // Puts the value back after the climb, so that deeper levels are keyed under it and not
        // under its topmost group.
        w[size_t(level - 1)] = value;
    }
}

// Writes one to two rows with amounts, and for a quantity it may add an amount row without any.
// Kind "0" in currency 5 goes to currencies 5 and 0; kind "1" stays in its own currency, as sums
// of different currencies cannot be added.
void TR2002RepForm::AddLevelRow(const std::array<int, 5>& w, int currency, int level, const QString& kind)
{
    TDnDataSet& t = *ReportTable;
    auto add = [&](int rowCurrency) {
        EditSheetRow(t, FTarget->AccountId, w, rowCurrency, kind, [&] { InsertSheetRow(w, kind, level, rowCurrency); });
        // With expanded balances the netting is left off, so that debit and credit balances stay
        // side by side.
        AddFoldedAmounts(t, *FRow, FTarget->Activity, FTurnoverOnly, !FExpandedBalance);
        t.Post();
    };
    add(currency);
    // The total of all currencies beside each currency.
    if (kind == kZero && currency != 0)
        add(0);
    // An amount row beside every quantity row.
    if (FAmountsShown && kind == QStringLiteral("2")) {
        // The same order as the arguments of EditSheetRow: account, five values, currency, kind.
        // It has to match the table's key.
        const std::vector<cds::Value> key = {cds::Value(FTarget->AccountId), cds::Value(w[0]), cds::Value(w[1]),
                                             cds::Value(w[2]),             cds::Value(w[3]), cds::Value(w[4]),
                                             cds::Value(0),                cds::Value(kZero)};
        // An existing amount row is left as it is. A new one gets no amounts here; an amount row
        // with the same key that comes later adds to it.
        if (!t.FindKey(key)) {
            t.Insert();
            InsertSheetRow(w, kZero, level, 0);
            t.Post();
        }
    }
}

void TR2002RepForm::InsertSheetRow(const std::array<int, 5>& w, const QString& kind, int level, int currency)
{
    TDnDataSet& t = *ReportTable;
    t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(FTarget->AccountId));
    // The chosen account's own row is the report's total; its rows on analytic levels keep the
    // account code.
    const bool total = FTarget->AccountId == FChosen && level == 0;
    t.SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(total ? QStringLiteral("Итого") : FTarget->Code.trimmed()));
    t.SetFieldValue(QStringLiteral("_ISITOG_"), cds::Value(total ? kOne : kZero));
    for (int n = 1; n <= 5; ++n)
        t.SetFieldValue(QStringLiteral("_IDANL%1_").arg(n), cds::Value(w[size_t(n - 1)]));
    t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
    t.SetFieldValue(QStringLiteral("_ISCUR_"), cds::Value(kind));
    if (level == 0)
        return;
    QString last;
    for (int n = 1; n <= 5; ++n) {
        const int value = w[size_t(n - 1)];
        if (value == 0)
            continue;
        QString text, path;
        Account->DescribeSubconto(n, value, text, path);
        WriteClippedText(t, QStringLiteral("_CODEANL%1_").arg(n), path);
        // Overwritten on each pass, so the deepest value remains, indented by one space per level
        // above it: level 3 gets two spaces.
        last = QString(n - 1, QLatin1Char(' ')) + text;
    }
    WriteClippedText(t, QStringLiteral("_CODEANL_"), last);
}
