/*
 * Turns the ticked options into one report run: the boxes go to the parameter record, the run
 * reads them back into its own fields, the totals are calculated and rolled up, and each folded
 * row is spread over report rows keyed by account, analytic values, currency and currency flag.
 * PlaceFoldedRows chooses the accounts and hands the row on through FRow and the shared Account,
 * which AddTotalsRow and InsertSheetRow read, so both must be set first. ExpandBalances comes
 * after the placing, because it walks the finished table and overwrites balances there.
 */
#include "reports/ledger/uR2001RepForm.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace uR2001RepForm {

// Ties a box's object name and UTF-8 caption to its record field. FormCreate pairs the entries
// with the form's members by position, while FlagBoxes finds the boxes by Name.
struct TFlag
{
    const char* Name;
    const char* Caption;
    const char* Key;
};
// The check boxes of the panel and the parameter record's fields they store.
const TFlag kFlags[] = {
    {"ctDBCheckBoxSubSh", "[Данные по субсчетам]", "_ISSUBSH_"},
    {"ctDBCheckBoxSB", "[Данные по субконто]", "_ISSUBCONT_"},
    {"ctDBCheckBoxCur", "[Данные по валютам]", "_ISCUR_"},
    {"ctDBCheckBoxRSaldo", "[Развернутое сальдо]", "_ISRSALDO_"},
    {"ctDBCheckBoxNoBalans", "[Данные по забалансовым счетам]", "_ISNOBALAN_"},
};

using TotalsFields::Money;
using TotalsFields::Int;
using TotalsFields::Text;

// Shared by both walks of a run, the placing of rows and the expanding of balances.
const QString kProgress = QStringLiteral("Выполнено - ");

}  // namespace uR2001RepForm

using namespace uR2001RepForm;

TR2001RepForm::TR2001RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

void TR2001RepForm::FormCreate()
{
    ctPanelFiltr = new QFrame(ctPanelMain);
    ctPanelFiltr->setObjectName(QStringLiteral("ctPanelFiltr"));
    auto* panel = new QVBoxLayout(ctPanelFiltr);
    panel->setContentsMargins(0, 4, 0, 0);
    // Must keep the order of kFlags: entry 2, for example, is both the "_ISCUR_" field and
    // ctDBCheckBoxCur.
    QCheckBox** boxes[] = {&ctDBCheckBoxSubSh, &ctDBCheckBoxSB, &ctDBCheckBoxCur, &ctDBCheckBoxRSaldo, &ctDBCheckBoxNoBalans};
    for (size_t i = 0; i < std::size(kFlags); ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kFlags[i].Caption), ctPanelFiltr);
        box->setObjectName(QString::fromLatin1(kFlags[i].Name));
        panel->addWidget(box);
        // A toggle stores all the boxes, not just the one clicked. Loading ticks them without
        // their signals, so it does not come back here.
        connect(box, &QCheckBox::toggled, this, [this] { StoreFlags(); });
        *boxes[i] = box;
    }
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelFiltr);
        main->addStretch(1);
    }
    // Currencies only where currency accounting is kept.
    ctDBCheckBoxCur->setEnabled(ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() != QStringLiteral("0"));
    // Must follow the loop above, since the boxes are looked up by the object names given there.
    LoadFlags();
    // "Сброс" takes the record's defaults: the boxes show them.
    connect(cmdReset, &QAction::triggered, this, [this] { LoadFlags(); });
}

// The list is made anew on each call; findChild searches the whole form, so the object names must
// stay unique in it.
QList<TParamCheckBox> TR2001RepForm::FlagBoxes()
{
    QList<TParamCheckBox> boxes;
    for (const TFlag& flag : kFlags)
        boxes.push_back({findChild<QCheckBox*>(QString::fromLatin1(flag.Name)), QString::fromLatin1(flag.Key)});
    return boxes;
}

void TR2001RepForm::LoadFlags()
{
    LoadParamCheckBoxes(ParamRecord, FlagBoxes());
}

void TR2001RepForm::StoreFlags()
{
    StoreParamCheckBoxes(ParamRecord, FlagBoxes());
}

void TR2001RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Moves the shared Account even when the answer is false. An id of 0 or an account with a blank
// code counts as not found.
bool TR2001RepForm::SetFormAccount(int id)
{
    Account->SetAccountId(id);
    return id != 0 && !Account->Code.trimmed().isEmpty();
}

void TR2001RepForm::cmdGetReportExecute()
{
    if (IsDateRangeWrong())
        return;
    // The flags below and SetTotalsFromParams read the record, not the boxes, so the boxes are
    // stored first.
    StoreFlags();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecord || !ReportTable || !Totals)
        return;
    // Comes before the flags because the analytics flag also depends on the visibility book.
    OpenShowReference();
    // Just a trimmed "1" counts as set; a blank field or any other text is off.
    auto flag = [this](const char* key) {
        return ParamRecord->GetFieldValue(QString::fromLatin1(key)).toString().trimmed() == QStringLiteral("1");
    };
    FBySubAccounts = flag("_ISSUBSH_");
    // With an empty book the sheet has account rows only, even if the analytics box is ticked.
    FAnalyticsShown = flag("_ISSUBCONT_") && !VisibilityBookEmpty;
    FWithCurrencies = flag("_ISCUR_");
    FWithOffBalance = flag("_ISNOBALAN_");
    FExpandedBalance = flag("_ISRSALDO_");
    // A blank or non-numeric option gives 0, and then any non-zero currency counts as foreign in
    // AddTotalsRow.
    FAccountingCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();

    // The report table afresh, never written to the database.
    if (!OpenReportTableAfresh(*ReportTable, kSheetRowKey))
        return;

    SetTotalsFromParams(*Totals, *ParamRecord);
    // Set after SetTotalsFromParams so that these values are the ones in force. Without currencies
    // the type is limited to "С"; with them it is left empty, as rows of type "В" are needed too.
    Totals->CurrencyId = 0;
    Totals->TotalsType = FWithCurrencies ? QString() : QStringLiteral("С");
    Totals->CalculateTotals(false, false);
    Totals->RollUpShownAnalytics(qobject_cast<TReference*>(VisibilityBook), FAnalyticsShown);
    // A broken or cancelled calculation ends the run before any row is placed.
    if (Broken || Totals->Cancelled)
        return;

    if (!PlaceFoldedRows())
        return;
    if (FExpandedBalance && !ExpandBalances())
        return;
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

bool TR2001RepForm::PlaceFoldedRows()
{
    return WalkFoldedRows(*this, Totals->RollUpResult, kProgress, [this](const TRegisterFields& f) {
        // Quantity rows have no place on this sheet.
        if (Text(f.Type) == QStringLiteral("К"))
            return;
        FRowAccount = Int(f.IdAcc);
        if (!SetFormAccount(FRowAccount))
            return;
        // Tested on the row's own account, before the climb; the parents that receive the row are
        // not tested again.
        if ((Account->IsOffBalance && !FWithOffBalance) || Account->IsTechnical)
            return;
        // Points at the walk's own row, so it is valid just until this callback ends and is
        // cleared there.
        FRow = &f;
        const QList<int> targets = PlacementAccounts(*Account, FRowAccount, FBySubAccounts);
        for (qsizetype i = 0; i < targets.size(); ++i) {
            SetFormAccount(targets[i]);
            if (FBySubAccounts) {
                // An account the visibility book hides hands the row to its shown parent, and the
                // climb goes on from there.
                ApplyAccountVisibility();
                // With targets {10, 7, 3}, if 10 is hidden and Account moves to 7, indexOf gives
                // 1: account 7 gets the row once and the loop goes on with 3. A shown account
                // outside the list gives -1, and max keeps the loop from going back.
                i = std::max(i, targets.indexOf(Account->AccountId));
            }
            AddTotalsRow();
        }
        FRow = nullptr;
    });
}

void TR2001RepForm::AddTotalsRow()
{
    const TRegisterFields& f = *FRow;
    // The row's values belong to the levels of FRowAccount, while Account may by now be a parent,
    // so they are mapped anew for each target.
    MapAnalitValues(Account, FRowAccount, Int(f.IdAnl[0]), Int(f.IdAnl[1]), Int(f.IdAnl[2]), Int(f.IdAnl[3]),
                    Int(f.IdAnl[4]));
    int currency = Int(f.IdCur);
    const QString currencyFlag = Text(f.Type) == QStringLiteral("В") ? QStringLiteral("1") : QStringLiteral("0");
    // The currency is kept when currencies are asked for, the target account keeps them and it is
    // not the accounting currency; otherwise the row counts as having none.
    if (!(FWithCurrencies && Account->IsCurrency && currency != FAccountingCurrency))
        currency = 0;
    // Amounts in a currency are shown only per foreign currency.
    if (currency == 0 && currencyFlag == QStringLiteral("1"))
        return;
    const bool noTurnover = Money(f.ROborotDt) == 0 && Money(f.ROborotCt) == 0;
    bool turnoverOnly = false;
    std::array<int, 5> anl{};
    // Level 0 is the account row, and anl fills up as the levels go on. Values 12 and 30 on levels
    // 1 and 2 give rows keyed {0,0}, {12,0} and {12,30}; a level passed over leaves its 0 in the
    // key.
    for (int level = 0; level <= 5; ++level) {
        if (level > 0) {
            if (!FAnalyticsShown)
                break;
            const int value = Account->GetSubcontoValue(level);
            if (Account->GetSubcontoKind(level) == 0 || value == 0 || !IsCurrentAnalitShown(level))
                continue;
            anl[size_t(level - 1)] = value;
            // Once set it stays set for the deeper levels, since their rows lie under the
            // turnovers-only value.
            if (!turnoverOnly)
                turnoverOnly = Account->TurnoversOnlyBySubconto[size_t(level - 1)];
        }
        if (turnoverOnly && noTurnover)
            continue;
        // Folded rows with the same key meet in one report row; the callback fills the descriptive
        // columns when that row is new.
        auto place = [&](int rowCurrency, const QString& rowFlag) {
            EditSheetRow(*ReportTable, Account->AccountId, anl, rowCurrency, rowFlag,
                         [&] { InsertSheetRow(anl, rowCurrency, level, rowFlag); });
            AddFoldedAmounts(*ReportTable, f, Account->Activity, turnoverOnly, true);
            ReportTable->Post();
        };
        // A "С" row in foreign currency 5 goes to the total row (0, "0") and to (5, "0"); a "В"
        // row goes to (5, "1") alone, so amounts in different currencies are not summed.
        if (currencyFlag == QStringLiteral("0"))
            place(0, QStringLiteral("0"));
        if (currency != 0)
            place(currency, currencyFlag);
    }
}

void TR2001RepForm::InsertSheetRow(const std::array<int, 5>& anl, int currency, int level, const QString& currencyFlag)
{
    TDnDataSet& t = *ReportTable;
    t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(Account->AccountId));
    t.SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(Account->Code));
    if (level == 0)
        t.SetFieldValue(QStringLiteral("_LVL_"), cds::Value(Account->Level));
    t.SetFieldValue(QStringLiteral("_FORMPARAM_"), cds::Value(QStringLiteral("IDACC")));
    t.SetFieldValue(QStringLiteral("_FORMVALUE_"), cds::Value(Account->AccountId));
    for (int n = 1; n <= 5; ++n)
        t.SetFieldValue(QStringLiteral("_IDANL%1_").arg(n), cds::Value(anl[size_t(n - 1)]));
    t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
    t.SetFieldValue(QStringLiteral("_ISCUR_"), cds::Value(currencyFlag));
    // With analytics shown, an account row goes on and gets an empty _CODEANL_, as its anl is all
    // zeros.
    if (!FAnalyticsShown && level == 0)
        return;
    // The texts of the analytic values: keep the mapped values, which setting up the books resets.
    const std::array<int, 5> mapped = Account->SubcontoValues;
    Account->CreateSubcontoReferences(-1);
    // AddTotalsRow still reads these values for the deeper levels after this insert; without
    // restoring them, those levels would get no rows.
    Account->SubcontoValues = mapped;
    QString last;
    for (int n = 1; n <= 5; ++n) {
        const int value = anl[size_t(n - 1)];
        if (value == 0)
            continue;
        QString text;
        Account->GetSubcontoText(-1, n, value, false, false, false, false, 0, text);
        t.SetFieldValue(QStringLiteral("_CODEANL%1_").arg(n), cds::Value(text));
        // The deepest value wins: {12,0,30,0,0} fills _CODEANL1_ and _CODEANL3_, and _CODEANL_
        // takes the text of 30.
        last = text;
    }
    t.SetFieldValue(QStringLiteral("_CODEANL_"), cds::Value(last));
}

bool TR2001RepForm::ExpandBalances()
{
    TDnDataSet& t = *ReportTable;
    cds::ClientDataSet* rows = t.ctClientDataSet1;
    const int count = rows->RecordCount();
    int number = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Rows already done stay expanded on a break, but the caller then builds no report.
        if (!ShowWalkProgress(*this, kProgress, ++number, count))
            return false;
        // Account rows only: a row of an analytic value keeps its own balance.
        bool analytic = false;
        for (int n = 1; n <= 5; ++n)
            analytic = analytic || RefIdOf(t.GetFieldValue(QStringLiteral("_IDANL%1_").arg(n))) != 0;
        if (analytic)
            continue;
        if (!SetFormAccount(RefIdOf(t.GetFieldValue(QStringLiteral("_IDACC_")))))
            continue;
        const auto& s = Account->ExpandedBalanceBySubconto;
        // An account set to expand neither by sub-accounts nor by any analytic level keeps the
        // balance placed earlier.
        if (!Account->ExpandedBalanceBySubAccounts && !(s[0] || s[1] || s[2] || s[3] || s[4]))
            continue;
        // Turns the row's flag back into the totals type, the reverse of the mapping in
        // AddTotalsRow.
        const QString type = t.GetFieldValue(QStringLiteral("_ISCUR_")).toString().trimmed() == QStringLiteral("1")
                                 ? QStringLiteral("В")
                                 : QStringLiteral("С");
        double openingDebit = 0, openingCredit = 0, closingDebit = 0, closingCredit = 0;
        Totals->ExpandedBalance(Account->AccountId, RefIdOf(t.GetFieldValue(QStringLiteral("_IDCUR_"))), type,
                                Account->ExpandedBalanceBySubAccounts, s[0], s[1], s[2], s[3], s[4], openingDebit,
                                openingCredit, closingDebit, closingCredit);
        // Just the four balance columns are replaced; the turnovers and the key columns stay as
        // placed.
        t.Edit();
        t.SetFieldValue(QStringLiteral("_BSALDODT_"), cds::Value(openingDebit));
        t.SetFieldValue(QStringLiteral("_BSALDOCT_"), cds::Value(openingCredit));
        t.SetFieldValue(QStringLiteral("_ESALDODT_"), cds::Value(closingDebit));
        t.SetFieldValue(QStringLiteral("_ESALDOCT_"), cds::Value(closingCredit));
        t.Post();
    }
    return true;
}
