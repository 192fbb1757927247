/*
 * Runs a report on the movements of one chosen account: its opening balance, entries, turnover and
 * closing balance, in national amounts and per foreign currency. The constructor builds the
 * controls and binds the parameter record; after that, idle processing keeps the record, the
 * account and the enabled controls in step. A run fixes the account, currency and analytic filter
 * in members first, because both later walks read them. Folded totals rows then give the balance
 * and turnover lines, kept entries give the entry lines, and the report is built from the table
 * only if neither walk fails.
 */
#include "reports/ledger/uR2016RepForm.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2016RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// The number is written as text into _TYPE_ of every line. With single digits, text order matches
// the order of the values: opening, entries, turnover, closing.
enum TFundsLine { kFundsOpening = 0, kFundsEntry = 1, kFundsTurnover = 2, kFundsClosing = 3 };

const QString kFundsLineKey = QStringLiteral("_TYPE_;IDCUR_");

}  // namespace uR2016RepForm

using namespace uR2016RepForm;

TR2016RepForm::TR2016RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
    FormShow();
}

TR2016RepForm::~TR2016RepForm()
{
    FinishAccountParamRecord(*this, FRecord);
}

void TR2016RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    FSide = new TAccount(this);
    QFrame* options = NewAnalitOptionsRow(*this, ctAnalitFrame);
    // The filter boxes beside the analytic rows.
    AddAnalitFilterColumn(options, QStringLiteral("ctPanelAnl"), QStringLiteral("ctDBCheckBoxIsFiltr"), ctPanelAnl,
                          ctDBCheckBoxIsFiltr, [this] { StoreSettings(); });
    ctPanelCur = NewCurrencyPanel(*this, RefChoiceFrame1);
    RefChoiceFrame1->setObjectName(QStringLiteral("RefChoiceFrame1"));
    if (main) {
        main->addWidget(options);
        main->addWidget(ctPanelCur);
        main->addStretch(1);
    }
    // The panel is only hidden, not left out, so the rest of the form can use RefChoiceFrame1
    // whatever the option says.
    ctPanelCur->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() == QStringLiteral("1"));
    // The settings belong to the account: no reset to defaults, no visibility book.
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);

    // The record is started before the boxes are loaded from it, and the synchronisation comes
    // last because it enables controls that must already exist.
    StartAccountParamRecord(*this, FRecord);
    LoadSettings();
    SyncParameters();
}

void TR2016RepForm::FormShow()
{
    // The filter boxes of the analytic rows the frame shows, each beside its row.
    PlaceAnalitFilterPanels(*ctAnalitFrame, ctPanelAnl);
}

QList<TParamCheckBox> TR2016RepForm::FilterBoxes() const
{
    QList<TParamCheckBox> boxes;
    // Arrays count levels from 0 and field keys from 1: the box at index 0 is stored under the key
    // of level 1, the one at index 4 under that of level 5.
    for (int i = 0; i < 5; ++i)
        boxes.push_back({ctDBCheckBoxIsFiltr[size_t(i)], ParamLevelKey("ISFILTR", i + 1)});
    return boxes;
}

void TR2016RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, FilterBoxes());
}

void TR2016RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, FilterBoxes());
}

void TR2016RepForm::ApplicationEvents1Idle()
{
    HoldReportUntilAccountChosen(*this, [this] { SyncParameters(); });
    TCustomReportForm::ApplicationEvents1Idle();
}

// Called from idle processing, at the end of form creation and through the callback given to the
// run. It must stay cheap and repeatable: record and account are switched only when the chosen id
// differs from the bound one.
void TR2016RepForm::SyncParameters()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int id = ChosenParamAccount(*this);
    if (id != FRecord.Bound) {
        // The record of the new account is selected before the boxes are loaded, as they show that
        // account's own settings. Setting Bound stops the next idle pass from selecting and
        // loading again, which would overwrite a box just changed.
        SelectAccountParamRecord(*this, FRecord, id);
        FRecord.Bound = id;
        Account->SetAccountId(id);
        LoadSettings();
    }
    KeepAccountParamValues(*this, FRecord);
    for (int level = 1; level <= 5; ++level) {
        // A level can be filtered only if the account keeps analytics on it. An account with kinds
        // on levels 1 and 2 leaves indexes 0 and 1 enabled and 2 to 4 disabled; with no account
        // chosen all five are disabled.
        const bool kept = id != 0 && Account->GetSubcontoKind(level) != 0;
        ctPanelAnl[size_t(level - 1)]->setEnabled(kept);
        ctDBCheckBoxIsFiltr[size_t(level - 1)]->setEnabled(kept);
    }
    RefChoiceFrame1->setEnabled(id != 0 && Account->IsCurrency);
}

void TR2016RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2016RepForm::cmdGetReportExecute()
{
    // An account deleted from the chart since it was chosen gives nothing.
    FChosen = StartAccountRun(*this, [this] { SyncParameters(); }, [this] { StoreSettings(); });
    if (FChosen == 0)
        return;
    // Two different sources share one key: the general option gives the base currency, the
    // parameter record the currency chosen for this report.
    FBaseCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    FCurrency = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDCUR_")));
    // Zero means no currency restriction in both walks, so choosing the base currency equals
    // choosing none: entries in foreign currencies still count with their national amounts.
    if (FCurrency == FBaseCurrency)
        FCurrency = 0;
    FFilter.Load(*ParamRecord, "ISFILTR", *Account);
    Account->CreateSubcontoReferences(FChosen);
    if (!OpenReportTableAfresh(*ReportTable, kFundsLineKey))
        return;
    SetTotalsFromParams(*Totals, *ParamRecord);
    // Account and currency are set after the record's parameters, so the calculation gets the
    // values of this run, with the base currency already turned into 0.
    Totals->SetAccountById(FChosen);
    Totals->CurrencyId = FCurrency;
    Totals->TotalsType.clear();
    FTexts.Start(*FSide, Totals->Chart());
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;
    // The entries are not walked when the balance walk fails, and no report is built from a partly
    // filled table.
    if (!AddBalances() || !AddEntries())
        return;
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

bool TR2016RepForm::AddBalances()
{
    TTotalsChart& chart = Totals->Chart();
    return WalkFoldedRows(*this, Totals->MainDataSet, QStringLiteral("Сальдо - "), [&](const TRegisterFields& f) {
        const QString type = Text(f.Type);
        const int currency = Int(f.IdCur);
        const int account = Int(f.IdAcc);
        if (type == QStringLiteral("К"))
            return;
        const bool foreign = currency != 0 && currency != FBaseCurrency;
        // Rows of this type count only for an account that is found in the chart, keeps currency,
        // and has a row currency other than the base one.
        if (type == QStringLiteral("В")) {
            const TTotalsChartAccount* acc = chart.Find(account);
            if (!acc || !acc->Currency || !foreign)
                return;
        }
        // The restriction covers national rows too: with a currency chosen, the national line sums
        // only the rows of that currency.
        if (FCurrency != 0 && currency != FCurrency)
            return;
        if (!chart.IsUnder(account, FChosen))
            return;
        std::array<int, 5> values{};
        for (int i = 0; i < 5; ++i)
            values[size_t(i)] = Int(f.IdAnl[size_t(i)]);
        if (!FFilter.Passes(values))
            return;
        // The national amounts of every currency on the national line, the currency amounts on the
        // currency's own.
        AddBalanceLines(f, type == QStringLiteral("В") ? currency : 0);
    });
}

void TR2016RepForm::AddBalanceLines(const TRegisterFields& f, int line)
{
    TDnDataSet& t = *ReportTable;
    // This array and the next run in parallel: the pair at an index belongs to the kind at the
    // same index, so they must be reordered together.
    const std::pair<const cds::Field*, const cds::Field*> amounts[] = {
        {f.RSaldoBDt, f.RSaldoBCt}, {f.ROborotDt, f.ROborotCt}, {f.RSaldoEDt, f.RSaldoECt}};
    const TFundsLine kinds[] = {kFundsOpening, kFundsTurnover, kFundsClosing};
    for (int i = 0; i < 3; ++i) {
        const QString type = QString::number(int(kinds[i]));
        if (t.FindKey({cds::Value(type), cds::Value(line)})) {
            t.Edit();
        } else {
            t.Insert();
            t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
            t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(line));
        }
        // The stored amount is turned back into money before adding, so the addition itself is not
        // done on doubles.
        auto add = [&t](const QString& key, const cds::Field* amount) {
            t.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(key)) + Money(amount))));
        };
        add(QStringLiteral("_SUMDT_"), amounts[i].first);
        add(QStringLiteral("_SUMCT_"), amounts[i].second);
        t.Post();
    }
}

bool TR2016RepForm::AddEntries()
{
    TTotalsChart& chart = Totals->Chart();
    return WalkKeptEntries(*this, *Totals, QStringLiteral("Проводки - "), [&](cds::ClientDataSet* entries) {
        // An entry is skipped only when both amounts are zero; one with just a currency amount
        // still gives its lines.
        if (Money(entries->FindField(QStringLiteral("SUM_"))) == 0 && Money(entries->FindField(QStringLiteral("SUMCUR_"))) == 0)
            return;
        const int currency = Int(entries->FindField(QStringLiteral("IDCUR_")));
        if (FCurrency != 0 && currency != FCurrency)
            return;
        // An entry between two sub-accounts of the account gives a line for each side.
        for (const bool credit : {false, true}) {
            const QString side = credit ? QStringLiteral("CT_") : QStringLiteral("DT_");
            std::array<int, 5> values{};
            for (int n = 1; n <= 5; ++n)
                values[size_t(n - 1)] = Int(entries->FindField(QStringLiteral("IDANL%1").arg(n) + side));
            // Each side is tested by its own account and its own analytic values, so one side may
            // pass while the other is dropped. Debit under the chosen account and credit outside
            // it gives the debit line alone.
            if (chart.IsUnder(Int(entries->FindField(QStringLiteral("IDACC") + side)), FChosen) && FFilter.Passes(values))
                AddEntryLine(entries, credit);
        }
    });
}

// Writes the national line of one side of an entry and, for a foreign currency, a second line with
// the currency amount. The amount goes to the debit or credit column according to the side.
void TR2016RepForm::AddEntryLine(cds::ClientDataSet* entries, bool creditSide)
{
    auto field = [entries](const QString& name) { return entries->FindField(name); };
    const int debitAccount = Int(field(QStringLiteral("IDACCDT_"))), creditAccount = Int(field(QStringLiteral("IDACCCT_")));
    int journal = 0;
    QString journalCode;
    GetEntryJournal(debitAccount, creditAccount, journal, journalCode);
    const QString sumKey = creditSide ? QStringLiteral("_SUMCT_") : QStringLiteral("_SUMDT_");
    TDnDataSet& t = *ReportTable;
    // Starts a row and fills what both lines share; the row stays open, so the caller must add the
    // amount and post it.
    auto common = [&](int currency) {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(int(kFundsEntry))));
        t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
        t.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(Int(field(QStringLiteral("ID_")))));
        t.SetFieldValue(QStringLiteral("_DOCDATE_"), field(QStringLiteral("DOCDATE_"))->AsValue());
        WriteClippedText(t, QStringLiteral("_DOCNUM_"), Text(field(QStringLiteral("DOCNUM_"))));
        t.SetFieldValue(QStringLiteral("_ISKR_"), cds::Value(creditSide ? QStringLiteral("1") : QStringLiteral("0")));
    };
    common(0);
    t.SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(journal));
    t.SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(Int(field(QStringLiteral("IDCODE_")))));
    t.SetFieldValue(sumKey, cds::Value(MoneyToDouble(Money(field(QStringLiteral("SUM_"))))));
    for (const bool own : {true, false}) {
        // The side under report fills the columns ending in "_", its correspondent those ending in
        // "K_". For a credit line, own reads CT_ into _CODEACC_ and the other pass reads DT_ into
        // _CODEACCK_; for a debit line the two swap.
        const QString side = (own == creditSide) ? QStringLiteral("CT_") : QStringLiteral("DT_");
        const QString suffix = own ? QStringLiteral("_") : QStringLiteral("K_");
        const int account = Int(field(QStringLiteral("IDACC") + side));
        WriteClippedText(t, QStringLiteral("_CODEACC") + suffix, FTexts.AccountCode(account));
        for (int n = 1; n <= 5; ++n) {
            const QString text = FTexts.AnalitText(account, n, Int(field(QStringLiteral("IDANL%1").arg(n) + side)));
            if (!text.isEmpty())
                WriteClippedText(t, QStringLiteral("_CODEANL%1").arg(n) + suffix, text);
        }
    }
    t.Post();
    // The currency amount of an entry in a foreign currency on the currency's own line.
    const int currency = Int(field(QStringLiteral("IDCUR_")));
    // An entry in the base currency or with currency 0 ends with its national line. The currency
    // line carries no account codes, analytic texts or journal, only the shared fields and the
    // amount.
    if (currency != 0 && currency != FBaseCurrency) {
        common(currency);
        t.SetFieldValue(sumKey, cds::Value(MoneyToDouble(Money(field(QStringLiteral("SUMCUR_"))))));
        t.Post();
    }
}
