/*
 * Builds the turnover book in passes that share member state: the entries are folded into the
 * report table while the column lists and FPrint are gathered, the book table is shaped from those
 * lists, turnovers and opening balances accumulate in FRows, and the months are then written with
 * carried balances and printed one account at a time. The order matters, because the book's
 * columns are fixed when its table is created, and FPrint takes accounts from both the turnovers
 * and the opening balances before rows are written. FRows sums whole-number amounts, which become
 * doubles when they are stored in a table field. A pass that is interrupted returns false and the
 * run ends there.
 */
#include "reports/ledger/uR2013RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uAccountCodeList.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDNReportCustom.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace uR2013RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// CollectTurnovers inserts its folded rows in this same key order. The correspondent comes before
// the side, so the debit and credit rows of one correspondent within a month are neighbours, which
// lets FillTurnovers reuse the chain it has just looked up.
const QString kTurnoverIndex = QStringLiteral("_IDACC_;YEAR_;MONTH_;IDACCKS_;ISCREDIT_");

// The kind is the second part of the FRows key and the TYPE_ field of the book. Total rows carry
// year 0 and month 0, so it is the larger kind value that sorts them after the months of their
// account.
enum TBookRowKind { kMonthRow = 0, kTotalRow = 1 };

// The book's column of a correspondent: prefix ("D" or "C"), the code without points, "_".
QString CorrespondentColumn(const QString& prefix, const QString& code)
{
    // For example "D" and "60.1" give "D601_". CreateBookTable defines the field under this name,
    // while WriteBookRows addresses it through SetFieldValue with one more underscore in front,
    // "_D601_"; both sides must go on using this function or the names drift apart.
    return prefix + QString(code).remove(QLatin1Char('.')) + QLatin1Char('_');
}

}  // namespace uR2013RepForm

using namespace uR2013RepForm;

TR2013RepForm::TR2013RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2013RepForm::~TR2013RepForm()
{
    // The report may still point at FBook and the two used-column lists. They are members of this
    // class and are destroyed before the base part of the form, so the pointers are withdrawn
    // first.
    FormDestroy();
    SaveParamRecordOnClose(*this);
}

void TR2013RepForm::FormCreate()
{
    // The cast gives null when the panel has no vertical box layout. The controls are still
    // created then, because the rest of the form uses them, and just their placement is skipped.
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelAcc = new QFrame(ctPanelMain);
    ctPanelAcc->setObjectName(QStringLiteral("ctPanelAcc"));
    auto* acc = new QHBoxLayout(ctPanelAcc);
    acc->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameAcc = NewAccountChoiceFrame(*this, ctPanelAcc);
    ctRefChoiceFrameAcc->ctLabel->setText(QStringLiteral("Счет"));
    acc->addWidget(ctRefChoiceFrameAcc);

    ctDBCheckBoxSSVisible = new QCheckBox(QStringLiteral("Видимость субсчетов"), ctPanelMain);
    ctDBCheckBoxSSVisible->setObjectName(QStringLiteral("ctDBCheckBoxSSVisible"));

    // The two check box pointers are taken by reference, so the call fills the form's members as
    // well as returning the group box. The boxes must exist before FlagBoxes is called, since that
    // copies the pointers.
    auto group = [this](const char* name, const QString& caption, QCheckBox*& debit, QCheckBox*& credit,
                        const char* debitName, const char* creditName) {
        auto* box = new QGroupBox(caption, ctPanelMain);
        box->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(box);
        debit = new QCheckBox(QStringLiteral("Дебет"), box);
        debit->setObjectName(QString::fromLatin1(debitName));
        credit = new QCheckBox(QStringLiteral("Кредит"), box);
        credit->setObjectName(QString::fromLatin1(creditName));
        row->addWidget(debit);
        row->addWidget(credit);
        return box;
    };
    ctGroupBoxBSaldo = group("ctGroupBoxBSaldo", QStringLiteral(" Сальдо на начало "), ctDBCheckBoxBSaldoD, ctDBCheckBoxBSaldoC,
                             "ctDBCheckBoxBSaldoD", "ctDBCheckBoxBSaldoC");
    ctGroupBoxOborot = group("ctGroupBoxOborot", QStringLiteral(" Обороты за период "), ctDBCheckBoxOborotD, ctDBCheckBoxOborotC,
                             "ctDBCheckBoxOborotD", "ctDBCheckBoxOborotC");
    ctGroupBoxESaldo = group("ctGroupBoxESaldo", QStringLiteral("Сальдо на конец "), ctDBCheckBoxESaldoD, ctDBCheckBoxESaldoC,
                             "ctDBCheckBoxESaldoD", "ctDBCheckBoxESaldoC");
    ctGroupBoxAcOborot = group("ctGroupBoxAcOborot", QStringLiteral("Обороты по счетам "), ctDBCheckBoxAcOborD, ctDBCheckBoxAcOborC,
                               "ctDBCheckBoxAcOborD", "ctDBCheckBoxAcOborC");
    // All nine boxes share one handler, and a toggle of one of them stores the whole set in the
    // parameter record.
    for (const TParamCheckBox& b : FlagBoxes())
        connect(b.Box, &QAbstractButton::toggled, this, [this] { StoreSettings(); });
    if (main) {
        main->addWidget(ctPanelAcc);
        main->addWidget(ctDBCheckBoxSSVisible);
        auto* groups = new QHBoxLayout;
        groups->addWidget(ctGroupBoxBSaldo);
        groups->addWidget(ctGroupBoxOborot);
        groups->addWidget(ctGroupBoxESaldo);
        groups->addWidget(ctGroupBoxAcOborot);
        main->addLayout(groups);
        main->addStretch(1);
    }
    // No reset and no settings here.
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);
    LoadSettings();
}

// Withdraws what was lent to the report and frees the book. It serves both the destructor and the
// end of a run, so it has to tolerate being called again when there is no book. Each pointer is
// cleared only if it is still the one this form lent, which leaves alone a data set or list that
// was put there by someone else.
void TR2013RepForm::FormDestroy()
{
    if (Report) {
        if (Report->DataSet3 == FBook.get())
            Report->DataSet3 = nullptr;
        if (Report->ReportList1 == &FUsedDebit)
            Report->ReportList1 = nullptr;
        if (Report->ReportList2 == &FUsedCredit)
            Report->ReportList2 = nullptr;
    }
    // The book is freed last, once the report no longer refers to it.
    FBook.reset();
}

// The one table of box and field pairs, used for loading as well as storing, so the two directions
// cannot disagree on a key. A new check box has to be added here to be remembered.
QList<TParamCheckBox> TR2013RepForm::FlagBoxes() const
{
    return {{ctDBCheckBoxSSVisible, QStringLiteral("_ISSUBSH_")}, {ctDBCheckBoxBSaldoD, QStringLiteral("_ISBSALDOD_")},
            {ctDBCheckBoxBSaldoC, QStringLiteral("_ISBSALDOC_")},    {ctDBCheckBoxOborotD, QStringLiteral("_ISOBOROTD_")},
            {ctDBCheckBoxOborotC, QStringLiteral("_ISOBOROTC_")},    {ctDBCheckBoxESaldoD, QStringLiteral("_ISESALDOD_")},
            {ctDBCheckBoxESaldoC, QStringLiteral("_ISESALDOC_")},    {ctDBCheckBoxAcOborD, QStringLiteral("_ISACOBORD_")},
            {ctDBCheckBoxAcOborC, QStringLiteral("_ISACOBORC_")}};
}

void TR2013RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, FlagBoxes());
}

void TR2013RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, FlagBoxes());
}

void TR2013RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Climbs from parent to parent, so an account 60.1.2 under 60.1 under 60 gives the id of 60, and a
// top-level account gives itself. The climb stops after 64 steps; parents that form a loop
// therefore end with a nonzero ParentId and give 0, the same answer as a broken chain.
int TR2013RepForm::TopAccount(int accountId) const
{
    const TTotalsChart& chart = Totals->Chart();
    const TTotalsChartAccount* a = chart.Find(accountId);
    for (int guard = 0; a && a->ParentId != 0 && guard < 64; ++guard)
        a = chart.Find(a->ParentId);
    return a && a->ParentId == 0 ? a->Id : 0;
}

// The codes run from the account up to its root. For 60.1.2 the result is 60.1.2, 60.1, 60 when
// sub-accounts are visible and just 60 when they are not. A parent missing from the chart ends the
// walk, so with sub-accounts hidden the list can come back empty.
QStringList TR2013RepForm::AccountChain(int accountId)
{
    QStringList codes;
    const TTotalsChart& chart = Totals->Chart();
    for (const TTotalsChartAccount* a = chart.Find(accountId); a; a = a->ParentId ? chart.Find(a->ParentId) : nullptr) {
        if (FSubAccountsVisible || a->ParentId == 0)
            codes << a->Code.trimmed();
        if (codes.size() > 64)
            break;
    }
    return codes;
}

void TR2013RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    if (IsDateRangeWrong())
        return;
    // The sub-account flag is read below from the record and not from the check box, so the boxes
    // have to be stored first.
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    FSubAccountsVisible = ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));
    if (!OpenReportTableAfresh(*ReportTable, kTurnoverIndex))
        return;
    SetTotalsFromParams(*Totals, *ParamRecord);
    // Zero stands for no chosen account, and the passes below then skip their IsUnder test and
    // take every account.
    FChosen = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    Totals->SetAccountById(FChosen);
    const QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    // Just the month and year of each bound are kept. They set the range of rows in WriteBookRows,
    // and the first pair is also the key under which FillOpeningBalances files the opening balance
    // and PrintAccounts finds an account.
    FFirstMonth = begin.month();
    FFirstYear = begin.year();
    FLastMonth = end.month();
    FLastYear = end.year();
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;
    // The column lists and FPrint outlive a run, since PrintedAccounts hands the latter out
    // afterwards, so they are emptied here at the start of the next one.
    FDebitColumns.clear();
    FCreditColumns.clear();
    FPrint.clear();
    FRows.clear();
    if (!CollectTurnovers())
        return;

    // The book, and the lists of the account printed, are the report's only while it builds.
    const auto lend = qScopeGuard([this] {
        // The guard is set up before CreateBookTable lends the book, so each return below,
        // including an interrupted pass, withdraws the pointers and frees the book. Book() is null
        // again from then on.
        FormDestroy();
        FRows.clear();
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
    });
    CreateBookTable();
    FBook->SetIndexFields(QStringLiteral("_IDACC_;TYPE_;YEAR_;MONTH_"));
    if (!FillTurnovers() || !FillOpeningBalances())
        return;
    WriteBookRows();
    // PrintAccounts looks accounts up by code, kind, year and month, so the index has to lead with
    // the code before it starts. It is switched after the rows are written.
    FBook->SetIndexFields(QStringLiteral("_CODEACC_;TYPE_;YEAR_;MONTH_"));
    PrintAccounts();
}

bool TR2013RepForm::CollectTurnovers()
{
    TDnDataSet* kept = Totals->CollectedEntries;
    // Having no collected entries is not a failure: the run goes on, and accounts with nothing but
    // an opening balance are still printed.
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* entries = kept->ctClientDataSet1;
    const cds::Field* debitField = entries->FindField(QStringLiteral("IDACCDT_"));
    const cds::Field* creditField = entries->FindField(QStringLiteral("IDACCCT_"));
    const cds::Field* sumField = entries->FindField(QStringLiteral("SUM_"));
    const cds::Field* dateField = entries->FindField(QStringLiteral("DOCDATE_"));
    const TTotalsChart& chart = Totals->Chart();
    // (book account, year, month, correspondent, side) -> amount, written in the table's key order.
    std::map<std::tuple<int, int, int, int, int>, TMoney> folded;
    const int count = entries->RecordCount();
    int number = 0;
    for (entries->First(); !entries->Eof(); entries->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Анализ данных "), ++number, count))
            return false;
        const TMoney amount = Money(sumField);
        // Zero entries are dropped before they can add a column or put an account in the print
        // list.
        if (amount == 0)
            continue;
        const QDate date = dateField ? dateField->AsValue().toDate() : QDate();
        const int debit = Int(debitField), credit = Int(creditField);
        // An entry between two accounts of the chosen one counts on both sides.
        for (int side = 0; side < 2; ++side) {
            // Side 0 books the entry to its debit account and side 1 to its credit account. With
            // no account chosen, an entry of 100 with debit 60.1 and credit 51 adds 100 to account
            // 60, correspondent 51, side 0, and 100 to account 51, correspondent 60.1, side 1.
            const int own = side == 0 ? debit : credit;
            const int other = side == 0 ? credit : debit;
            if (FChosen != 0 && !chart.IsUnder(own, FChosen))
                continue;
            // The book is kept by top-level account, while the correspondent keeps its own id
            // until FillTurnovers expands it. An account whose root cannot be found has no page to
            // go to and is left out.
            const int top = TopAccount(own);
            if (top == 0)
                continue;
            // The chain of the correspondent is walked just when its key first appears, not for
            // each further entry. Correspondent 0 keeps its folded row and so counts in the
            // turnover totals, but gets no column of its own.
            const auto [at, inserted] = folded.try_emplace({top, date.year(), date.month(), other, side}, 0);
            at->second += amount;
            if (inserted && other != 0)
                for (const QString& code : AccountChain(other))
                    AddAccountCode(side == 0 ? FDebitColumns : FCreditColumns, code);
            AddAccountCode(FPrint, chart.Find(top)->Code.trimmed());
        }
    }
    TDnDataSet& t = *ReportTable;
    // The map iterates by account, year, month, correspondent and side, which is the field order
    // of kTurnoverIndex.
    for (const auto& [key, amount] : folded) {
        const auto& [top, year, month, other, side] = key;
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(top));
        t.SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(year));
        t.SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(month));
        t.SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(other));
        t.SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(side == 0 ? QStringLiteral("0") : QStringLiteral("1")));
        t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(amount)));
        t.Post();
    }
    return true;
}

// The columns are the union over all accounts of the run: debit correspondents and their total,
// then credit correspondents and theirs, between the opening and closing balances. PrintAccounts
// narrows them for each account. The column lists must be complete by now, because a code added
// later would have no field to be written to.
void TR2013RepForm::CreateBookTable()
{
    FBook = std::make_unique<TDnDataSet>(nullptr, ReportTable->TableKey, -1);
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("IDACC_"), cds::FieldType::Integer},
                           {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                           {QStringLiteral("BCODEACC_"), cds::FieldType::String, 20},
                           {QStringLiteral("YEAR_"), cds::FieldType::Integer},
                           {QStringLiteral("MONTH_"), cds::FieldType::Integer},
                           {QStringLiteral("BSALDOD_"), cds::FieldType::Float},
                           {QStringLiteral("BSALDOC_"), cds::FieldType::Float}};
    for (const QString& code : FDebitColumns)
        defs.push_back({CorrespondentColumn(QStringLiteral("D"), code), cds::FieldType::Float});
    defs.push_back({QStringLiteral("ITOGD_"), cds::FieldType::Float});
    for (const QString& code : FCreditColumns)
        defs.push_back({CorrespondentColumn(QStringLiteral("C"), code), cds::FieldType::Float});
    for (const char* name : {"ITOGC_", "ESALDOD_", "ESALDOC_"})
        defs.push_back({QString::fromLatin1(name), cds::FieldType::Float});
    FBook->ctClientDataSet1->SetFieldDefs(defs);
    FBook->LoadStructureFromFieldDefs();
    FBook->ctClientDataSet1->CreateDataSet();
    // The book is scratch data that lives for one run, so no change log is kept for its inserts.
    FBook->ctClientDataSet1->SetLogChanges(false);
    Report->DataSet3 = FBook.get();
}

bool TR2013RepForm::FillTurnovers()
{
    TDnDataSet& t = *ReportTable;
    const int count = t.RecordCount();
    int number = 0;
    // Correspondent 0 is a real case in the table, so the starting value has to be one that
    // differs from it.
    int lastCorrespondent = -1;
    QStringList columns;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Заполнение оборотов "), ++number, count))
            return false;
        const int top = RefIdOf(t.GetFieldValue(QStringLiteral("_IDACC_")));
        const int correspondent = RefIdOf(t.GetFieldValue(QStringLiteral("_IDACCKS_")));
        const bool credit = t.GetFieldValue(QStringLiteral("_ISCREDIT_")).toString().trimmed() == QStringLiteral("1");
        const int year = t.GetFieldValue(QStringLiteral("_YEAR_")).toInt();
        const int month = t.GetFieldValue(QStringLiteral("_MONTH_")).toInt();
        const TMoney amount = MoneyOf(t.GetFieldValue(QStringLiteral("_SUM_")));
        // The chain is looked up again only when the correspondent changes, which saves a second
        // walk for the credit row that follows a debit row. Correspondent 0 yields no columns.
        if (correspondent != lastCorrespondent) {
            lastCorrespondent = correspondent;
            columns = correspondent != 0 ? AccountChain(correspondent) : QStringList();
        }
        // Each turnover goes into two book rows, that of its month and the account's total under
        // year 0 and month 0. Turnovers of 100 in one month and 50 in the next leave month rows of
        // 100 and 50 and a total row of 150.
        for (const auto& key : {std::tuple{top, int(kMonthRow), year, month}, std::tuple{top, int(kTotalRow), 0, 0}}) {
            TBookRow& row = FRows[key];
            // With sub-accounts visible the amount is added to the column of the correspondent and
            // of each parent, so 100 against 60.1 shows under both 60.1 and 60. The columns
            // therefore overlap and cannot be added up to the turnover, which is why that is
            // summed separately, once per table row.
            for (const QString& code : columns)
                (credit ? row.Credit : row.Debit)[code] += amount;
            (credit ? row.TurnoverCredit : row.TurnoverDebit) += amount;
        }
    }
    return true;
}

bool TR2013RepForm::FillOpeningBalances()
{
    TDnDataSet* rows = Totals->MainDataSet;
    if (!rows || !rows->ctClientDataSet1 || !rows->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    TRegisterFields f;
    // Missing balance fields are treated like missing balances, and the book is then built from
    // the turnovers alone.
    if (!f.Bind(c))
        return true;
    const TTotalsChart& chart = Totals->Chart();
    const int count = c->RecordCount();
    int number = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Заполнение сальдо "), ++number, count))
            return false;
        // Amounts only: quantity and currency rows have balances of their own.
        const QString type = Text(f.Type);
        if (type == QStringLiteral("К") || type == QStringLiteral("В"))
            continue;
        // A row with neither balance is skipped, so it does not bring an account without turnovers
        // into the print.
        const TMoney debit = Money(f.RSaldoBDt), credit = Money(f.RSaldoBCt);
        if (debit == 0 && credit == 0)
            continue;
        const int account = Int(f.IdAcc);
        if (FChosen != 0 && !chart.IsUnder(account, FChosen))
            continue;
        const int top = TopAccount(account);
        if (top == 0)
            continue;
        // The balance is filed under the first month and under the total row only. The later
        // months take their opening from the running balance in WriteBookRows, so filing it there
        // as well would have no effect on them.
        for (const auto& key : {std::tuple{top, int(kMonthRow), FFirstYear, FFirstMonth}, std::tuple{top, int(kTotalRow), 0, 0}}) {
            TBookRow& row = FRows[key];
            row.OpeningDebit += debit;
            row.OpeningCredit += credit;
        }
        // An account with an opening balance and no entries has not been listed by
        // CollectTurnovers, so it joins the print list here.
        AddAccountCode(FPrint, chart.Find(top)->Code.trimmed());
    }
    return true;
}

void TR2013RepForm::WriteBookRows()
{
    TDnDataSet& b = *FBook;
    const TTotalsChart& chart = Totals->Chart();
    for (const QString& code : FPrint) {
        const int top = chart.IdByCode(code);
        if (top == 0)
            continue;
        // CollapseMoney in the lambda below works with the shared Account object, so that has to
        // stand on the account being written.
        Account->SetAccountId(top);
        QString number;
        Account->GetBudgetAccountNumber(top, 0, 0, false, number);
        // Writes one book row and hands back its closing balance. The opening sums come by value
        // because CollapseMoney changes them in place; the closing sums are references, through
        // which the month loop receives the next month's opening.
        auto write = [&](int kind, int year, int month, const TBookRow& row, qint64 openingDebit, qint64 openingCredit,
                         qint64& closingDebit, qint64& closingCredit) {
            b.Insert();
            b.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(kind));
            b.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(top));
            WriteClippedText(b, QStringLiteral("_CODEACC_"), code);
            WriteClippedText(b, QStringLiteral("_BCODEACC_"), number);
            b.SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(year));
            b.SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(month));
            CollapseMoney(*Account, openingDebit, openingCredit);
            b.SetFieldValue(QStringLiteral("_BSALDOD_"), cds::Value(MoneyToDouble(openingDebit)));
            b.SetFieldValue(QStringLiteral("_BSALDOC_"), cds::Value(MoneyToDouble(openingCredit)));
            for (const auto& [column, amount] : row.Debit)
                b.SetFieldValue(QLatin1Char('_') + CorrespondentColumn(QStringLiteral("D"), column), cds::Value(MoneyToDouble(amount)));
            for (const auto& [column, amount] : row.Credit)
                b.SetFieldValue(QLatin1Char('_') + CorrespondentColumn(QStringLiteral("C"), column), cds::Value(MoneyToDouble(amount)));
            b.SetFieldValue(QStringLiteral("_ITOGD_"), cds::Value(MoneyToDouble(row.TurnoverDebit)));
            b.SetFieldValue(QStringLiteral("_ITOGC_"), cds::Value(MoneyToDouble(row.TurnoverCredit)));
            // The turnovers are added side by side and netted afterwards. An opening of 100 debit
            // with turnovers of 30 debit and 50 credit gives 130 and 50, which an account that
            // nets to one side closes as 80 debit.
            closingDebit = openingDebit + row.TurnoverDebit;
            closingCredit = openingCredit + row.TurnoverCredit;
            CollapseMoney(*Account, closingDebit, closingCredit);
            b.SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(MoneyToDouble(closingDebit)));
            b.SetFieldValue(QStringLiteral("_ESALDOC_"), cds::Value(MoneyToDouble(closingCredit)));
            b.Post();
        };
        // Every month of the period, each opening with the closing balance of the month before.
        const TBookRow none;
        qint64 runningDebit = 0, runningCredit = 0;
        bool first = true;
        for (int year = FFirstYear; year <= FLastYear; ++year) {
            // The first and last years are cut to the period and the years between run in full. A
            // period from November to February gives months 11 to 12 in the first year and 1 to 2
            // in the second, four rows in all.
            const int from = year == FFirstYear ? FFirstMonth : 1;
            const int to = year == FLastYear ? FLastMonth : 12;
            for (int month = from; month <= to; ++month) {
                const auto found = FRows.find({top, int(kMonthRow), year, month});
                // A month without movement still gets a row, from the empty one, and passes its
                // opening balance on as its closing one.
                const TBookRow& row = found != FRows.end() ? found->second : none;
                // Only the first month opens with the balance collected from the totals; after it
                // the running pair takes over.
                const qint64 openingDebit = first ? row.OpeningDebit : runningDebit;
                const qint64 openingCredit = first ? row.OpeningCredit : runningCredit;
                write(kMonthRow, year, month, row, openingDebit, openingCredit, runningDebit, runningCredit);
                first = false;
            }
        }
        const auto total = FRows.find({top, int(kTotalRow), 0, 0});
        if (total != FRows.end()) {
            // The total row needs somewhere to put its closing balance, but nothing follows that
            // would carry it on.
            qint64 d = 0, c = 0;
            write(kTotalRow, 0, 0, total->second, total->second.OpeningDebit, total->second.OpeningCredit, d, c);
        }
    }
}

void TR2013RepForm::PrintAccounts()
{
    TDnDataSet& b = *FBook;
    // The budget account number heads the page only when budget mode is on and the user's option
    // asks for it too.
    const bool budgetCodes = ShellServices()->BudgetMode()
                             && ShellServices()->UserOption(QStringLiteral("_ISKSBU_")).trimmed() == QStringLiteral("1");
    const TTotalsChart& chart = Totals->Chart();
    for (int i = 0; i < FPrint.size(); ++i) {
        const QString& code = FPrint[i];
        if (!ShowProgress(QStringLiteral("Печать счета ") + code))
            return;
        const int top = chart.IdByCode(code);
        // The columns with an amount in some month of this account.
        FUsedDebit.clear();
        FUsedCredit.clear();
        for (const auto& [key, row] : FRows) {
            // Total rows are passed over because amounts can cancel out in them. A correspondent
            // with 100 in one month and -100 in the next totals zero, yet its column is needed for
            // the two months.
            if (std::get<0>(key) != top || std::get<1>(key) != kMonthRow)
                continue;
            for (const auto& [column, amount] : row.Debit)
                if (amount != 0)
                    AddAccountCode(FUsedDebit, column);
            for (const auto& [column, amount] : row.Credit)
                if (amount != 0)
                    AddAccountCode(FUsedCredit, column);
        }
        // Besides checking that the account was written, this makes its first month the current
        // record of the book, from which the heading below is read.
        if (!b.FindKey({cds::Value(code), cds::Value(int(kMonthRow)), cds::Value(FFirstYear), cds::Value(FFirstMonth)}))
            continue;
        // Each account has its own set of used columns, so its build starts from a freshly loaded
        // template.
        Report->ReloadTemplate();
        Report->ReportText1 = b.GetFieldValue(budgetCodes ? QStringLiteral("_BCODEACC_") : QStringLiteral("_CODEACC_")).toString().trimmed();
        // The report receives pointers to the lists and not copies. The same two lists are
        // refilled for the next account, so they must not change until BuildReport has returned.
        Report->ReportList1 = &FUsedDebit;
        Report->ReportList2 = &FUsedCredit;
        // The argument is true for the last account in the list. A build that fails or is stopped
        // ends the printing of the remaining ones.
        if (!Report->BuildReport(i == FPrint.size() - 1))
            return;
    }
}
