/*
 * Compares obligations, payments and limits for one personal account, and allows a report only
 * when that account passes IsSpendingUnitAccount. The run makes two walks: Obligations creates the
 * rows, then PaymentsAndLimits fills further columns of rows already there. Both read the entry
 * through FEntries, which the walk's callback sets, and hand their amounts to AddAmount. That
 * method keeps rows of two types, one by detail and contract and one total per KBK and КОСГУ.
 */
#include "reports/budgetreports/uR2053RepForm.h"

#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// AddAmount gives FindKey its values in this order: KBK, КОСГУ, detail, type, contract. The type
// is passed as text, "1" or "2".
const QString kObligationRowKey = QStringLiteral("_IDKBK_;IDKOSGU_;IDDKOSGU_;TYPE_;IDDOG_");
const QString kDebit = QStringLiteral("DT_"), kCredit = QStringLiteral("CT_");
// These marks pick the sum column in AddAmount and decide whether a missing row may be created.
const QString kObligation = QStringLiteral("БО"), kPayment = QStringLiteral("ОПЛ"), kLimit = QStringLiteral("ЛБО");

// Rounds to two decimals, halves away from zero, so that a sum such as 0.1 + 0.2 is stored as the
// nearest double to 0.30.
double Cents(double v)
{
    return std::round(v * 100) / 100;
}

}  // namespace

TR2053RepForm::TR2053RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2053RepForm::~TR2053RepForm() = default;

void TR2053RepForm::FormCreate()
{
    ctPanelIFin->hide();
    ctLabelDate = ShowEndDateOnly(*this);
    ctRefChoiceFrameLS = NewPanelChoiceFrame(*this, ctPanelLS, "ctPanelLS", "ctRefChoiceFrameLS", QStringLiteral("Л/счет:"),
                                             QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    FollowEntityOwner(*this, ctRefChoiceFrameLS);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelLS);
        main->addStretch(1);
    }

    auto* shell = ShellServices();
    const int kindsBook = shell->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_Л_СЧ_КАЗНАЧЕЙСТВА"));
    // Without a valid book id the data set is made with -1 and dropped again below.
    // FTreasuryAccountKinds is then null, and IsSpendingUnitAccount no longer tests the account's
    // kind.
    FTreasuryAccountKinds = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), kindsBook > 0 ? kindsBook : -1);
    if (!FTreasuryAccountKinds->IsReady || kindsBook <= 0 || !FTreasuryAccountKinds->Open())
        FTreasuryAccountKinds.reset();
    else
        FTreasuryAccountKinds->SetIndexFields(QStringLiteral("_ID_"));
    // These ids tell which analytic is meant. The level it occupies differs by account, so it is
    // looked up for each entry through FLevels.
    FContractsBookId = shell->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    FPersonalAccountsBookId = shell->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    FKosguDetailsBookId = shell->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"));
    FObligationAccounts = BudgetAccountList({QStringLiteral("502.10")});
    FPaymentAccounts = BudgetAccountList({QStringLiteral("304.05"), QStringLiteral("А18.01"), QStringLiteral(" 18.01")});
    FLimitAccounts = BudgetAccountList({QStringLiteral("501.15.1"), QStringLiteral("СМТ.РВ.2")});
    FPeriodCloseKind = DocumentKindIdOf(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
}

// Tells whether a report may be made for the personal account. No account, an account that can't
// be read and one with no _IDKAZN_ are refused. Of the kinds found in the enumeration, only the
// two named at the end pass.
bool TR2053RepForm::IsSpendingUnitAccount(int accountId)
{
    if (accountId == 0)
        return false;
    TDnDataSet account(nullptr, QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    account.AddCondition(account.IdTerm(QStringLiteral("ID_"), accountId), true);
    if (!account.Open() || account.RecordCount() == 0)
        return false;
    if (RefIdOf(account.GetFieldValue(QStringLiteral("_IDKAZN_"))) == 0)
        return false;
    const int kind = RefIdOf(account.GetFieldValue(QStringLiteral("_IDVIDLS_")));
    // A kind missing from the enumeration passes.
    if (!FTreasuryAccountKinds || !FTreasuryAccountKinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kind), true, cds::LocateDefault))
        return true;
    // Trimming and upper case make the comparison independent of how the name's letters and outer
    // spaces were entered.
    const QString name = FTreasuryAccountKinds->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed().toUpper();
    return name == QStringLiteral("СЧЕТ РАСПОРЯДИТЕЛЯ") || name == QStringLiteral("СЧЕТ БЮДЖЕТОПОЛУЧАТЕЛЯ");
}

// Enables the report button according to the chosen personal account. The state is left alone
// while a report is running, and it is set before the base class's idle handler is called.
void TR2053RepForm::ApplicationEvents1Idle()
{
    if (!Running) {
        HoldReportDisabled = !ParamRecordReady(ParamRecord)
                             || !IsSpendingUnitAccount(RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDLS_"))));
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

// The owner filter is renewed on entry, so the list follows the legal entity chosen at that
// moment.
void TR2053RepForm::ctRefChoiceFrameLSEnter()
{
    if (ctRefChoiceFrameLS->Reference)
        ctRefChoiceFrameLS->Reference->SetOwnerFilter(EntityOwnerOf(*this));
}

void TR2053RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2053RepForm::cmdGetReportExecute()
{
    // The button's state is refreshed only on idle, so the account is checked again at the start
    // of the run.
    if (!ParamRecordReady(ParamRecord) || !IsSpendingUnitAccount(RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDLS_")))))
        return;
    // The base class's part runs first; the objects used below are tested only after it.
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecord || !ReportTable || !Totals)
        return;
    FPersonalAccount = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDLS_")));
    if (!OpenReportTableAfresh(*ReportTable, kObligationRowKey))
        return;
    SayMissingAccounts(windowTitle(), {&FObligationAccounts, &FPaymentAccounts, &FLimitAccounts});
    const QString accounts = AccountsCondition({&FObligationAccounts, &FPaymentAccounts, &FLimitAccounts});
    if (!CollectYearEntries(*this, false, [&](TBookkeepingTotals& t) { t.ExtraCondition = QStringLiteral(" and ") + accounts; }))
        return;

    // Both helpers must exist before the walks start: Side, Contract and Detail use FLevels, and
    // AddAmount uses FCodes.
    FLevels = std::make_unique<TAnalyticLevels>(*this);
    FCodes = std::make_unique<TBookCodes>();
    // Obligations go first because payments and limits only join existing rows. The && stops the
    // run before the second walk when the first was cut short.
    const bool whole =
        WalkKeptEntries(*this, *Totals, QStringLiteral("Обработка БО - "), [this](cds::ClientDataSet* e) { FEntries = e; Obligations(); })
        && WalkKeptEntries(*this, *Totals, QStringLiteral("Обработка - "), [this](cds::ClientDataSet* e) { FEntries = e; PaymentsAndLimits(); });
    // The entry pointer is meant for the walk alone. Once it is null, EntryInt answers 0.
    FEntries = nullptr;
    if (!whole || Broken)
        return;
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// A missing column reads as 0, the same as an empty reference.
int TR2053RepForm::EntryInt(const QString& column) const
{
    const cds::Field* f = FEntries ? FEntries->FindField(column) : nullptr;
    return f ? TotalsFields::Int(f) : 0;
}

// Levels outside 1 to 5 give 0. Callers can therefore pass on the level 0 of an account that lacks
// the analytic without testing it.
int TR2053RepForm::Analytic(int level, const QString& side) const
{
    return level >= 1 && level <= 5 ? EntryInt(QStringLiteral("IDANL%1").arg(level) + side) : 0;
}

// Reads one side of the current entry. Account is filled only when the side carries the chosen
// personal account; otherwise it stays 0, and the callers' account lists are tested against that
// 0. An account without a personal account analytic gives an entirely empty side.
TR2053RepForm::TSide TR2053RepForm::Side(const QString& side)
{
    TSide s;
    const int account = EntryInt(QStringLiteral("IDACC") + side);
    const int level = FLevels->Of(account, FPersonalAccountsBookId);
    if (level == 0)
        return s;
    s.Kbk = Analytic(1, side);
    s.Kosgu = Analytic(2, side);
    if (Analytic(level, side) == FPersonalAccount)
        s.Account = account;
    return s;
}

int TR2053RepForm::Contract(int account, const QString& side)
{
    // An account without a contract analytic counts as contract 0.
    return Analytic(FLevels->Of(account, FContractsBookId), side);
}

// Looks for the КОСГУ detail on the given side first and on the opposite side when that has none.
// The first non-zero value wins, and 0 means neither side has one.
int TR2053RepForm::Detail(const QString& side)
{
    for (const QString& s : {side, side == kDebit ? kCredit : kDebit}) {
        const int account = EntryInt(QStringLiteral("IDACC") + s);
        if (account == 0)
            continue;
        if (const int detail = Analytic(FLevels->Of(account, FKosguDetailsBookId), s); detail != 0)
            return detail;
    }
    return 0;
}

// Visitor of the first walk. It takes only credits of the obligation accounts and passes the
// document number on for the rows it creates.
void TR2053RepForm::Obligations()
{
    if (FPeriodCloseKind != 0 && EntryInt(QStringLiteral("IDCODE_")) == FPeriodCloseKind)
        return;
    const TSide credit = Side(kCredit);
    if (!FObligationAccounts.Contains(credit.Account))
        return;
    const cds::Field* number = FEntries->FindField(QStringLiteral("DOCNUM_"));
    AddAmount(kObligation, credit, Detail(kCredit), Contract(credit.Account, kCredit),
              MoneyToDouble(TotalsFields::Money(FEntries->FindField(QStringLiteral("SUM_")))),
              number ? number->AsValue().toString().trimmed() : QString());
}

// Visitor of the second walk. The sides have opposite signs: a payment account adds on credit and
// subtracts on debit, a limit account the reverse. A limit debited with 1000 and credited with 200
// shows 800.
void TR2053RepForm::PaymentsAndLimits()
{
    if (FPeriodCloseKind != 0 && EntryInt(QStringLiteral("IDCODE_")) == FPeriodCloseKind)
        return;
    const double sum = MoneyToDouble(TotalsFields::Money(FEntries->FindField(QStringLiteral("SUM_"))));
    const TSide credit = Side(kCredit);
    if (FPaymentAccounts.Contains(credit.Account))
        AddAmount(kPayment, credit, Detail(kCredit), Contract(credit.Account, kCredit), sum, QString());
    // Limits are passed with no detail or contract, since AddAmount puts them only on the total
    // row.
    if (FLimitAccounts.Contains(credit.Account))
        AddAmount(kLimit, credit, 0, 0, -sum, QString());
    const TSide debit = Side(kDebit);
    if (FPaymentAccounts.Contains(debit.Account))
        AddAmount(kPayment, debit, Detail(kDebit), Contract(debit.Account, kDebit), -sum, QString());
    if (FLimitAccounts.Contains(debit.Account))
        AddAmount(kLimit, debit, 0, 0, sum, QString());
}

// Adds an amount to the type 1 row of its detail and contract and to the type 2 row, where both
// are 0. Obligations of 100 on contract 7 and 50 on contract 9, with the same KBK, КОСГУ and
// detail, give type 1 rows of 100 and 50 and one type 2 row of 150.
void TR2053RepForm::AddAmount(const QString& kind, const TSide& side, int detail, int contract, double amount, const QString& number)
{
    TDnDataSet& t = *ReportTable;
    const QString column = kind == kObligation ? QStringLiteral("_SUMBO_") : kind == kPayment ? QStringLiteral("_SUMOPLBO_") : QStringLiteral("_SUMLBO_");
    // Limits start at type 2, so a type 1 row never receives one.
    for (int type = kind == kLimit ? 2 : 1; type <= 2; ++type) {
        const int rowDetail = type == 1 ? detail : 0, rowContract = type == 1 ? contract : 0;
        if (t.FindKey({cds::Value(side.Kbk), cds::Value(side.Kosgu), cds::Value(rowDetail), cds::Value(QString::number(type)), cds::Value(rowContract)})) {
            t.Edit();
        } else if (kind != kObligation) {
            // Payments and limits count only where an obligation of the key was accepted.
            return;
        } else {
            t.Insert();
            t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
            t.SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(rowContract));
            // Set only on insertion, so a row keeps the number of the obligation that created it,
            // even when later ones add to its sum.
            t.SetFieldValue(QStringLiteral("_NUMBO_"), cds::Value(number));
            t.SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(side.Kbk));
            t.SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(side.Kosgu));
            t.SetFieldValue(QStringLiteral("_IDDKOSGU_"), cds::Value(rowDetail));
            if (side.Kbk != 0)
                t.SetFieldValue(QStringLiteral("_CODEKBK_"), cds::Value(FCodes->PrintedKbkCode(side.Kbk)));
            if (side.Kosgu != 0)
                t.SetFieldValue(QStringLiteral("_CODEKOSGU_"), cds::Value(FCodes->Code(QStringLiteral("СПРАВОЧНИК.КОСГУ"), side.Kosgu)));
            if (rowDetail != 0) {
                // The detail code "000" is printed as blank, though the row keeps its detail id
                // and stays separate from rows without a detail.
                const QString code = FCodes->Code(QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), rowDetail);
                t.SetFieldValue(QStringLiteral("_CODDKOSGU_"), cds::Value(code == QStringLiteral("000") ? QString() : code));
            }
            // All three sums start at 0, because payments and limits later add to columns that the
            // obligation itself doesn't fill.
            for (const char* key : {"_SUMBO_", "_SUMOPLBO_", "_SUMLBO_"})
                t.SetFieldValue(QString::fromLatin1(key), cds::Value(0.0));
        }
        t.SetFieldValue(column, cds::Value(Cents(t.GetFieldValue(column).toDouble() + amount)));
        t.Post();
    }
}
