/*
 * Fills one in-memory table from two sources and prints it by type, code and КОСГУ. The ticks are
 * read into members first, since they decide which account lists are selected, whether balances
 * are rolled up and which rows AddEntrySide may write. The kept entries go through AddEntrySide,
 * the rolled-up balances through AddBalance, and both end in AddToRow. FCodes is shared by these
 * methods and is set only while the two walks run. The sheet is built after both walks have
 * finished whole.
 */
#include "reports/budgetreports/uR2055RepForm.h"

#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace uR2055RepForm {

// Both tables are indexed by the sub-account number less one, so their order is part of the rule.
// KosguOfSubAccount has the bounds 10 and 24 written into it, which are the lengths of these
// tables; a change here needs the same change there.
const char* const kIncomeKosgu[] = {"110", "120", "130", "140", "151", "152", "153", "160", "170", "180"};
const char* const kExpenseKosgu[] = {"211", "212", "213", "221", "222", "223", "224", "225", "226", "241", "242", "251",
                                     "252", "253", "261", "262", "263", "290", "310", "320", "330", "340", "520", "530"};
const QString kProgressText = QStringLiteral("Обработка - ");

// The type of a code's class: 2 expenses, 1 income, 3 sources of financing; 0 for no class.
int TypeOfClass(int kbkClass)
{
    // Type 3 covers receipts and disposals alike at this point. AddEntrySide splits it into row
    // types 3 and 4 by the list that holds the account.
    switch (kbkClass) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
    case 3:
        return 3;
    default:
        return 0;
    }
}

}  // namespace uR2055RepForm

using namespace uR2055RepForm;

TR2055RepForm::TR2055RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

void TR2055RepForm::FormCreate()
{
    ctLabelDate = ShowEndDateOnly(*this);
    ctGroupBoxTypeS = new QGroupBox(QStringLiteral(" Тип сметы "), ctPanelMain);
    ctGroupBoxTypeS->setObjectName(QStringLiteral("ctGroupBoxTypeS"));
    auto* group = new QVBoxLayout(ctGroupBoxTypeS);
    // The table keeps the addresses of the member pointers, so that the loop below can create each
    // box and set its member in one step.
    const struct
    {
        QCheckBox** Box;
        const char* Name;
        const char* Caption;
        const char* Key;
    } boxes[] = {{&ctDBCheckBoxIsDohod, "ctDBCheckBoxIsDohod", "Доходы", "_ISDOHOD_"},
                 {&ctDBCheckBoxIsRashod, "ctDBCheckBoxIsRashod", "Расходы", "_ISRASHOD_"},
                 {&ctDBCheckBoxVIF, "ctDBCheckBoxVIF", "Выбытие ИФ ДБ", "_ISVIF_"},
                 {&ctDBCheckBoxPIF, "ctDBCheckBoxPIF", "Поступление ИФ ДБ", "_ISPIF_"}};
    QList<TParamCheckBox> bound;
    for (const auto& b : boxes) {
        *b.Box = new QCheckBox(QString::fromUtf8(b.Caption), ctGroupBoxTypeS);
        (*b.Box)->setObjectName(QString::fromLatin1(b.Name));
        group->addWidget(*b.Box);
        bound.push_back({*b.Box, QString::fromLatin1(b.Key)});
    }
    // The boxes are loaded before their signals are connected, so that setting them from the
    // record does not write the record back. The handlers capture a copy of the list because the
    // local one ends with this method.
    LoadParamCheckBoxes(ParamRecord, bound);
    for (const TParamCheckBox& b : bound)
        connect(b.Box, &QCheckBox::toggled, this, [this, bound] { StoreParamCheckBoxes(ParamRecord, bound); });
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctGroupBoxTypeS);
        main->addStretch(1);
    }

    FIncomeEstimate = BudgetAccountList({QStringLiteral("СМТ.ДП")});
    FExpenseEstimate = BudgetAccountList({QStringLiteral("СМТ.РВ")});
    FReceivables = BudgetAccountList({QStringLiteral("205")});
    FAdvances = BudgetAccountList({QStringLiteral("206"), QStringLiteral("208")});
    FPayables = BudgetAccountList({QStringLiteral("302")});
    FTaxPayables = BudgetAccountList({QStringLiteral("303.02"), QStringLiteral("303.06")});
    FCashReceipts = BudgetAccountList({QStringLiteral("210.02"), QStringLiteral("А17.01"), QStringLiteral("А17.07"), QStringLiteral(" 17.01"),
                                       QStringLiteral(" 17.07")});
    FCashDisposals = BudgetAccountList({QStringLiteral("304.05"), QStringLiteral("А18.01"), QStringLiteral("А18.07"), QStringLiteral(" 18.01"),
                                        QStringLiteral(" 18.07")});
    FIncomeAccounts = BudgetAccountList({QStringLiteral("401.01")});
    FLimits = BudgetAccountList({QStringLiteral("501.15.1")});
    FObligations = BudgetAccountList({QStringLiteral("502.10")});
    FPeriodCloseKind = DocumentKindIdOf(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
}

void TR2055RepForm::ApplicationEvents1Idle()
{
    // The button's state is left alone during a run. Otherwise a ready record and at least one
    // ticked kind are needed, the same conditions that cmdGetReportExecute tests again before it
    // starts.
    if (!Running) {
        HoldReportDisabled = !ParamRecordReady(ParamRecord)
                             || !(ParamFlag(ParamRecord, QStringLiteral("_ISDOHOD_")) || ParamFlag(ParamRecord, QStringLiteral("_ISRASHOD_"))
                                  || ParamFlag(ParamRecord, QStringLiteral("_ISPIF_")) || ParamFlag(ParamRecord, QStringLiteral("_ISVIF_")));
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

// Characters 5 and 6 are read as a number from 1. "206.05" gives 5 and so "222" on the expense
// side, while "205.05" gives "151" on the income side. Numbers 11 to 24 exist for expenses only:
// "206.14" gives "253". A code shorter than six characters or with no number there comes back
// unchanged, and AddBalance then looks that text up as a КОСГУ code.
QString TR2055RepForm::KosguOfSubAccount(const QString& accountCode, bool income)
{
    bool ok = false;
    const int number = accountCode.mid(4, 2).toInt(&ok);
    if (ok && accountCode.size() >= 6 && number >= 1) {
        if (number <= 10)
            return QString::fromLatin1(income ? kIncomeKosgu[number - 1] : kExpenseKosgu[number - 1]);
        if (!income && number <= 24)
            return QString::fromLatin1(kExpenseKosgu[number - 1]);
    }
    return accountCode;
}

void TR2055RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2055RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    FIncome = ParamFlag(ParamRecord, QStringLiteral("_ISDOHOD_"));
    FExpenses = ParamFlag(ParamRecord, QStringLiteral("_ISRASHOD_"));
    FReceipts = ParamFlag(ParamRecord, QStringLiteral("_ISPIF_"));
    FDisposals = ParamFlag(ParamRecord, QStringLiteral("_ISVIF_"));
    if (!(FIncome || FExpenses || FReceipts || FDisposals))
        return;
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    // The table in memory with numeric amount columns (the stored table declares some as text).
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::String, 1}, {QStringLiteral("IDKBK_"), cds::FieldType::Integer},
                           {QStringLiteral("IDKOSGU_"), cds::FieldType::Integer}};
    for (const char* column : {"SMETA_", "KASSA_", "DOHOD_", "LBO_", "BO_", "DEBETOR_", "KREDITOR_"})
        defs.push_back({QString::fromLatin1(column), cds::FieldType::Float});
    if (!RebuildTableInMemory(*ReportTable, defs, QStringLiteral("TYPE_;IDKBK_;IDKOSGU_")))
        return;
    // The sheet prints the codes of the books the two ids name.
    ReportTable->SetFieldReference(QStringLiteral("IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК"));
    ReportTable->SetFieldReference(QStringLiteral("IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    ReportTable->FreeLookupDataSets();

    // Only the lists that the ticked kinds need go into the condition and into the message about
    // missing accounts. AddBalance does not test the ticks itself, so which balances reach it
    // depends on this selection.
    QList<const TBudgetAccountList*> lists;
    if (FIncome || FReceipts)
        lists << &FIncomeEstimate << &FCashReceipts;
    if (FIncome)
        lists << &FReceivables << &FIncomeAccounts;
    if (FExpenses || FDisposals)
        lists << &FExpenseEstimate << &FCashDisposals << &FLimits;
    if (FExpenses)
        lists << &FAdvances << &FPayables << &FTaxPayables << &FObligations;
    SayMissingAccounts(windowTitle(), lists);

    const QString accounts = AccountsCondition(lists);
    if (!CollectYearEntries(*this, true, [&](TBookkeepingTotals& t) { t.ExtraCondition = QStringLiteral(" and ") + accounts; }))
        return;
    // Balances are placed in rows of type 1 and 2 only, so receipts and disposals alone need no
    // roll-up.
    const bool balances = FIncome || FExpenses;
    if (balances)
        Totals->RollUp(true, true, true, false, false, false, false);
    if (Broken || Totals->Cancelled)
        return;

    // FCodes borrows this local object. It must be cleared before the method ends, and
    // AddEntrySide and AddBalance may not be called outside the two walks.
    TBookCodes codes;
    FCodes = &codes;
    bool whole = WalkKeptEntries(*this, *Totals, kProgressText, [this](cds::ClientDataSet* e) {
        auto value = [e](const QString& column) { const cds::Field* f = e->FindField(column); return f ? TotalsFields::Int(f) : 0; };
        const TMoney sum = TotalsFields::Money(e->FindField(QStringLiteral("SUM_")));
        if (sum == 0 || (FPeriodCloseKind != 0 && value(QStringLiteral("IDCODE_")) == FPeriodCloseKind))
            return;
        for (const QString side : {QStringLiteral("DT_"), QStringLiteral("CT_")})
            AddEntrySide(value(QStringLiteral("IDACC") + side), value(QStringLiteral("IDANL1") + side), value(QStringLiteral("IDANL2") + side),
                         side == QStringLiteral("CT_"), sum);
    });
    if (whole && balances)
        whole = WalkFoldedRows(*this, Totals->RollUpResult, kProgressText, [this](const TRegisterFields& f) { AddBalance(f); });
    FCodes = nullptr;
    if (!whole || Broken)
        return;

    // An empty section for each kind ticked that has no rows.
    TDnDataSet& t = *ReportTable;
    // The numbers are the row types that AddEntrySide writes. The search starts from the first row
    // for each kind, because inserting a row moves the cursor. The inserted row carries its type
    // alone, without codes or amounts.
    const std::pair<bool, int> kinds[] = {{FIncome, 1}, {FExpenses, 2}, {FReceipts, 3}, {FDisposals, 4}};
    for (const auto& [ticked, type] : kinds) {
        if (!ticked)
            continue;
        bool found = false;
        for (t.First(); !t.ctClientDataSet1->Eof() && !found; t.Next())
            found = t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() == QString::number(type);
        if (found)
            continue;
        t.Insert();
        t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
        t.Post();
    }
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// One side of an entry gives at most one amount. The class of the code gives the type, the
// account's list gives the column, and the ticks decide whether the row is written. The order of
// the rules matters where an account stands in more than one list.
void TR2055RepForm::AddEntrySide(int account, int kbk, int kosgu, bool credit, qint64 sum)
{
    if (account == 0)
        return;
    const int type = TypeOfClass(FCodes->KbkClass(kbk));
    if (type == 0)
        return;
    // The first list that holds the account decides: the types it takes, the kinds it needs, the
    // column and the side that is negated.
    const struct
    {
        const TBudgetAccountList* List;
        bool IncomeSide;      // income estimate's kinds, else the expense estimate's
        bool IncomeOnly;      // type 1 only
        bool NegatedOnCredit;
        const char* Column;
    } rules[] = {{&FIncomeEstimate, true, false, true, "_SMETA_"}, {&FExpenseEstimate, false, false, false, "_SMETA_"},
                 {&FCashReceipts, true, false, true, "_KASSA_"},  {&FCashDisposals, false, false, false, "_KASSA_"},
                 {&FIncomeAccounts, true, true, false, "_DOHOD_"}, {&FLimits, false, false, true, "_LBO_"},
                 {&FObligations, false, false, false, "_BO_"}};
    for (const auto& r : rules) {
        if (!r.List->Contains(account))
            continue;
        int written = 0;
        if (r.IncomeSide) {
            if (type == 1 && FIncome)
                written = 1;
            else if (type == 3 && FReceipts && !r.IncomeOnly)
                written = 3;
        } else {
            if (type == 2 && FExpenses)
                written = 2;
            else if (type == 3 && FDisposals)
                written = 4;
        }
        // The amount is negated when the side equals the rule's flag. For cash receipts the flag
        // is true: a debit of 500 gives +500 and a credit -500. For cash disposals it is false: a
        // credit of 500 gives +500 and a debit -500.
        if (written != 0)
            AddToRow(written, kbk, kosgu, QString::fromLatin1(r.Column), MoneyToDouble(credit == r.NegatedOnCredit ? -sum : sum));
        // The search ends at the first list that holds the account even when nothing was written,
        // so an unticked kind does not fall through to a later rule.
        return;
    }
}

// Places one closing balance. The code comes from the first analytic, but the КОСГУ is derived
// from the account's own code and not from the second analytic as for entries. Codes of type 3
// match no branch and add nothing.
void TR2055RepForm::AddBalance(const TRegisterFields& f)
{
    const int kbk = TotalsFields::Int(f.IdAnl[0]);
    const int type = TypeOfClass(FCodes->KbkClass(kbk));
    if (type == 0)
        return;
    const int account = TotalsFields::Int(f.IdAcc);
    const TMoney debitMinusCredit = TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt);
    Account->SetAccountId(account);
    const QString code = Account->Code.trimmed();
    // The sign of the net picks the column and the amount is written without its sign. An advance
    // on 206.05 with a debit of 300 gives 300 in _DEBETOR_ under КОСГУ 222; with a credit of 300
    // it gives 300 in _KREDITOR_. A zero net or a КОСГУ code missing from the book adds no row.
    auto place = [&](int rowType, const QString& kosguCode, TMoney net, const char* positive, const char* negative) {
        const int kosgu = FCodes->IdByCode(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosguCode);
        if (net == 0 || kosgu == 0)
            return;
        AddToRow(rowType, kbk, kosgu, QString::fromLatin1(net > 0 ? positive : negative), MoneyToDouble(net > 0 ? net : -net));
    };
    if (FReceivables.Contains(account)) {
        if (type == 1)
            place(1, KosguOfSubAccount(code, true), debitMinusCredit, "_DEBETOR_", "_KREDITOR_");
    } else if (FAdvances.Contains(account)) {
        if (type == 2)
            place(2, KosguOfSubAccount(code, false), debitMinusCredit, "_DEBETOR_", "_KREDITOR_");
    } else if (FPayables.Contains(account)) {
        // Payables are turned round first, so that a credit balance is positive and goes to
        // _KREDITOR_, while an overpayment goes to _DEBETOR_.
        if (type == 2)
            place(2, KosguOfSubAccount(code, false), -debitMinusCredit, "_KREDITOR_", "_DEBETOR_");
    } else if (FTaxPayables.Contains(account)) {
        if (type == 2)
            place(2, QStringLiteral("213"), -debitMinusCredit, "_KREDITOR_", "_DEBETOR_");
    }
}

void TR2055RepForm::AddToRow(int type, int kbk, int kosgu, const QString& column, double amount)
{
    // These are the seven amount columns that cmdGetReportExecute declares, here with the leading
    // underscore. The two lists have to be kept in step.
    static const QStringList columns = {QStringLiteral("_SMETA_"), QStringLiteral("_KASSA_"),   QStringLiteral("_DOHOD_"),   QStringLiteral("_LBO_"),
                                        QStringLiteral("_BO_"),    QStringLiteral("_DEBETOR_"), QStringLiteral("_KREDITOR_")};
    AddToEstimateRow(*ReportTable, type, kbk, kosgu, column, amount, columns);
}
