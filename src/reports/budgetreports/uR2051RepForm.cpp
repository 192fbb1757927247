/*
 * Sets up the form, then makes two walks over the year's collected entries and folds them into
 * ReportTable. The first walk turns credits of the obligation accounts into journal rows; the
 * second adds payments to rows that already exist, so the order of the walks matters. Each entry
 * side is read into a TSide, whose fields supply the table key. FContracts, the account lists and
 * the contract book id are loaded once in FormCreate and shared by both walks.
 */
#include "reports/budgetreports/uR2051RepForm.h"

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
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The values handed to FindKey in AddObligation and AddPayment follow this order: contract, source
// of finance, KBK, КОСГУ, account. A change here has to be made in both calls.
const QString kJournalRowKey = QStringLiteral("_IDDOG_;IFIN_;IDKBK_;IDKOSGU_;IDACC_");
const QString kJournalDebit = QStringLiteral("DT_"), kJournalCredit = QStringLiteral("CT_");
// The payment note is spread over 15 text fields of 250 characters, which gives room for 3750
// characters in a row.
constexpr int kNotePieces = 15, kNotePiece = 250;

QString NoteKey(int n)
{
    return QStringLiteral("_PRIM%1_").arg(n);
}

}  // namespace

TR2051RepForm::TR2051RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2051RepForm::~TR2051RepForm() = default;

// Runs from the constructor. The contract reference and the account lists it loads stay for the
// life of the form, so repeated reports reuse them.
void TR2051RepForm::FormCreate()
{
    ctPanelIFin->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    // The journal counts from 1 January of its end's year: a period over two years moves to the later.
    if (ParamRecordReady(ParamRecord)) {
        const QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        const QDate end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
        if (begin.isValid() && end.isValid() && begin.year() != end.year()) {
            // For example, 01.10.2023 to 31.03.2024 becomes 01.01.2024 to 31.03.2024. The edit's
            // text is set as well, so that the form shows the date just posted.
            ParamRecord->Edit();
            ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(end.year(), 1, 1)));
            ParamRecord->Post();
            ctDBEditBDate->setText(QDate(end.year(), 1, 1).toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    ctRefChoiceFramePodr = NewPanelChoiceFrame(*this, ctPanelPodr, "ctPanelPodr", "ctRefChoiceFramePodr",
                                               QStringLiteral("Подразделение:"), QStringLiteral("IDPODR_"),
                                               QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    FollowEntityOwner(*this, ctRefChoiceFramePodr);
    ctPanelParam = new QFrame(ctPanelMain);
    ctPanelParam->setObjectName(QStringLiteral("ctPanelParam"));
    auto* params = new QVBoxLayout(ctPanelParam);
    ctDBCheckBoxParam = new QCheckBox(QStringLiteral("Развернуть по подразделениям"), ctPanelParam);
    ctDBCheckBoxParam->setObjectName(QStringLiteral("ctDBCheckBoxParam"));
    ctDBCheckBoxNoPost = new QCheckBox(QStringLiteral("Обрабатывать не проведенные"), ctPanelParam);
    ctDBCheckBoxNoPost->setObjectName(QStringLiteral("ctDBCheckBoxNoPost"));
    params->addWidget(ctDBCheckBoxParam);
    params->addWidget(ctDBCheckBoxNoPost);
    ctPanelParam->hide();
    // Pairs each check box with its parameter field, so that the boxes start with the values kept
    // in the record.
    const QList<TParamCheckBox> boxes{{ctDBCheckBoxParam, QStringLiteral("_ISRAZV_")}, {ctDBCheckBoxNoPost, QStringLiteral("_ISNOPOST_")}};
    LoadParamCheckBoxes(ParamRecord, boxes);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelPodr);
        main->addWidget(ctPanelParam);
        main->addStretch(1);
    }

    // FContracts stays null when the reference can't be opened, and AddObligation then adds no
    // rows. The index on _ID_ is what lets FindKey there look a contract up by its id alone.
    FContracts = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    if (!FContracts->IsReady || !FContracts->Open())
        FContracts.reset();
    else
        FContracts->SetIndexFields(QStringLiteral("_ID_"));
    // The same obligation code is loaded in two forms: the list answers whether an account belongs
    // to it, while FObligationOrder gives AddPayment a sequence of ids to try.
    FObligationAccounts = BudgetAccountList({QStringLiteral("502.10")});
    FObligationOrder = ChartIdsByCodes({QStringLiteral("502.10")});
    FPaymentAccounts = BudgetAccountList({QStringLiteral("304.05"), QStringLiteral("А18.01"), QStringLiteral(" 18.01")});
    FContractsBookId = ShellServices()->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // A kind id of 0 switches off the skipping of period-close documents during the walks.
    FPeriodCloseKind = DocumentKindIdOf(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
}

void TR2051RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2051RepForm::cmdGetReportExecute()
{
    if (!StartBudgetRun(*this, true, true))
        return;
    // A department of 0 means no restriction. It is read once here and tested in AddObligation;
    // payments need no test of their own because they only join rows that passed it.
    FDepartment = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDPODR_")));
    if (!OpenReportTableAfresh(*ReportTable, kJournalRowKey))
        return;
    // An empty list selects nothing: no member of the condition is left empty.
    const QString accounts = AccountsCondition({&FPaymentAccounts, &FObligationAccounts});
    if (!CollectYearEntries(*this, false, [&](TBookkeepingTotals& t) { t.ExtraCondition = QStringLiteral(" and ") + accounts; }))
        return;

    // Builds the visitor for one walk: true gives the obligation pass, false the payment pass.
    // Both share the period-close test and the reading of the credit side.
    auto visit = [this](bool obligations) {
        return [this, obligations](cds::ClientDataSet* e) {
            if (FPeriodCloseKind != 0 && EntryIdOf(e, QStringLiteral("IDCODE_")) == FPeriodCloseKind)
                return;
            const QDate date = e->FindField(QStringLiteral("DOCDATE_"))->AsValue().toDate();
            const double sum = EntryAmountOf(e, QStringLiteral("SUM_"));
            TSide s;
            ReadEntrySide(e, kJournalCredit, s);
            // Only credits of the obligation accounts are taken in this pass; the debit side of
            // the entry is not looked at.
            if (obligations) {
                if (FObligationAccounts.Contains(s.Account))
                    AddObligation(s, date, sum);
                return;
            }
            // The two sides are tested separately, so an entry with payment accounts on both sides
            // is passed to AddPayment twice, with opposite signs.
            if (FPaymentAccounts.Contains(s.Account))
                AddPayment(s, kJournalCredit, date, sum);
            // The debit side keeps the credit side's contract when its account has none.
            ReadEntrySide(e, kJournalDebit, s);
            if (FPaymentAccounts.Contains(s.Account))
                AddPayment(s, kJournalDebit, date, sum);
        };
    };
    // All obligation rows must exist before the first payment is placed, since AddPayment never
    // inserts. The && also keeps the second walk from starting when the first was not completed.
    const bool whole = WalkKeptEntries(*this, *Totals, QStringLiteral("Обработка БО - "), visit(true))
                       && WalkKeptEntries(*this, *Totals, QStringLiteral("Обработка оплаты - "), visit(false));
    if (!whole || Broken)
        return;
    // Cleared first, so that a run without a legal entity, or with one that isn't found, doesn't
    // keep the name from an earlier run.
    Report->ReportText2.clear();
    if (RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_"))) != 0) {
        TDnDataSet entity(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        entity.AddCondition(entity.IdTerm(QStringLiteral("ID_"), RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")))), true);
        if (entity.IsReady && entity.Open() && entity.RecordCount() > 0)
            Report->ReportText2 = entity.GetFieldValue(QStringLiteral("_DESCRPRNT_")).toString().trimmed();
    }
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Fills s from the columns whose names end in the given side, such as IDACCDT_ or IDACCCT_. When
// the account is not in the chart, only Account is changed. Contract is written only when the
// account has a contract analytic, so a caller that reuses s carries the former contract over.
void TR2051RepForm::ReadEntrySide(cds::ClientDataSet* e, const QString& side, TSide& s)
{
    const int account = EntryIdOf(e, QStringLiteral("IDACC") + side);
    const TTotalsChartAccount* chart = Totals->Chart().Find(account);
    s.Account = account;
    if (!chart)
        return;
    s.IFin = chart->IFin.trimmed();
    s.Kbk = EntryIdOf(e, QStringLiteral("IDANL1") + side);
    s.Kosgu = EntryIdOf(e, QStringLiteral("IDANL2") + side);
    // The contract's place among the analytics depends on the account: a level of 3 on the credit
    // side, for example, reads IDANL3CT_. Level 0 means the account has no contract analytic.
    if (const int n = ChartAnalyticLevel(Totals->Chart(), account, FContractsBookId); n != 0)
        s.Contract = EntryIdOf(e, QStringLiteral("IDANL%1").arg(n) + side);
}

// Adds one obligation to the row of its key, creating the row when needed. Entries without a
// contract, with a contract missing from the reference, or of another department than the chosen
// one are left out.
void TR2051RepForm::AddObligation(const TSide& s, const QDate& date, double amount)
{
    // FindKey also positions FContracts on the contract, and the reads of _IDPODR_ and _OWNER_
    // below depend on that position.
    if (!FContracts || s.Contract == 0 || !FContracts->FindKey({cds::Value(s.Contract)}))
        return;
    if (FDepartment != 0 && RefIdOf(FContracts->GetFieldValue(QStringLiteral("_IDPODR_"))) != FDepartment)
        return;
    TDnDataSet& t = *ReportTable;
    if (t.FindKey({cds::Value(s.Contract), cds::Value(s.IFin), cds::Value(s.Kbk), cds::Value(s.Kosgu), cds::Value(s.Account)})) {
        t.Edit();
    } else {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(RefIdOf(FContracts->GetFieldValue(QStringLiteral("_OWNER_")))));
        t.SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(s.Contract));
        t.SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(s.Kbk));
        t.SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(s.Kosgu));
        // Written only when the row is created, so it holds the date of the first obligation met
        // in the walk; later ones add to the sum alone.
        t.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(date));
        t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(s.Account));
        t.SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(s.IFin));
        t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(0.0));
        t.SetFieldValue(QStringLiteral("_SUMISP_"), cds::Value(0.0));
    }
    // Serves both branches because a new row starts from 0. Rounding after each addition keeps
    // floating-point residue from building up over many entries.
    t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(KopeckRounded(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() + amount)));
    t.Post();
}

// Places a payment on an existing obligation row and extends that row's note. When no obligation
// account gives a matching key, the payment changes nothing.
void TR2051RepForm::AddPayment(const TSide& s, const QString& side, const QDate& date, double amount)
{
    // A credit of a payment account counts as paid, and a debit takes the amount back: credits of
    // 500 and a debit of 100 leave 400 in _SUMISP_.
    const double signedAmount = side == kJournalDebit ? -amount : amount;
    TDnDataSet& t = *ReportTable;
    // A payment counts once: on the first obligation row of its key, in the order of the accounts.
    for (int account : FObligationOrder) {
        if (!t.FindKey({cds::Value(s.Contract), cds::Value(s.IFin), cds::Value(s.Kbk), cds::Value(s.Kosgu), cds::Value(account)}))
            continue;
        t.Edit();
        // Each payment overwrites the date, so the row ends with the date of the last payment met
        // in the walk.
        t.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(date));
        t.SetFieldValue(QStringLiteral("_SUMISP_"),
                        cds::Value(KopeckRounded(t.GetFieldValue(QStringLiteral("_SUMISP_")).toDouble() + signedAmount)));
        // The pieces are joined, extended by one line and cut again, because a line may cross a
        // piece boundary. A debit of 100.50 on 5 March 2024 adds "05.03.24--100.50": the first
        // dash separates, the second is the sign.
        QString note;
        for (int n = 1; n <= kNotePieces; ++n)
            note += t.GetFieldValue(NoteKey(n)).toString();
        note += QLatin1Char('\n') + date.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char('-') + QString::number(signedAmount, 'f', 2);
        // The note beyond the fifteen pieces is dropped.
        for (int n = 1; n <= kNotePieces; ++n)
            t.SetFieldValue(NoteKey(n), cds::Value(note.mid((n - 1) * kNotePiece, kNotePiece)));
        t.Post();
        return;
    }
}
