/*
 * Keeps the kind of funds, the account choice and the parameter record in step, then builds the
 * card from the entries of one year. The kind fixes both the account offered and the side of the
 * entry that is read. Changes arrive through the combo box's signal or through the idle handler,
 * and both lead to ApplyFundsKind, which uses FKind to act once per change. A report run collects
 * totals up to the end of the card's month, and the walk then drops what is not before the card's
 * date and folds the rest through AddCardAmount.
 */
#include "reports/budgetreports/uR2052RepForm.h"

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// AddCardAmount passes its FindKey values in this order: account, KBK, КОСГУ.
const QString kCardRowKey = QStringLiteral("_IDACC_;IDKBK_;IDKOSGU_");

}  // namespace

// The position in this list carries meaning: FundsKindAccount uses it as an index and
// FundsKindReadsDebit singles out entry 1. The texts are also what _VIDSR_ stores, so a reworded
// entry no longer matches records saved before.
const QStringList& TR2052RepForm::FundsKinds()
{
    static const QStringList kinds = {QStringLiteral("Полученные ЛБО (501.15)"), QStringLiteral("Переданные ЛБО (501.14)"),
                                      QStringLiteral("Полученные ассигнования (503.15)")};
    return kinds;
}

// Matches the kind by position, so the two lists must stay the same length and order. A text that
// isn't one of the kinds gives an empty code, on which ApplyFundsKind stops.
QString TR2052RepForm::FundsKindAccount(const QString& kind)
{
    static const QStringList accounts = {QStringLiteral("501.15.1"), QStringLiteral("501.14.1"), QStringLiteral("503.15.1")};
    const int i = FundsKinds().indexOf(kind);
    return i < 0 ? QString() : accounts.at(i);
}

// Only the limits handed on, entry 1, are read from the credit side. Any other text, even one not
// in the list, reads the debit.
bool TR2052RepForm::FundsKindReadsDebit(const QString& kind)
{
    return kind != FundsKinds().at(1);
}

TR2052RepForm::TR2052RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2052RepForm::~TR2052RepForm() = default;

void TR2052RepForm::FormCreate()
{
    ctLabelDate = ShowEndDateOnly(*this);
    if (ctLabelDate)
        ctLabelDate->setText(QStringLiteral("Карточка учета ЛБО на"));
    ctRefChoiceFrameLS = NewPanelChoiceFrame(*this, ctPanelLS, "ctPanelLS", "ctRefChoiceFrameLS", QStringLiteral("Лиц. счет:"),
                                             QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));

    ctPanelVidSr = new QFrame(ctPanelMain);
    ctPanelVidSr->setObjectName(QStringLiteral("ctPanelVidSr"));
    auto* row = new QHBoxLayout(ctPanelVidSr);
    row->setContentsMargins(0, 0, 0, 0);
    ctLabelVidSr = new QLabel(QStringLiteral("Вид средств:"), ctPanelVidSr);
    ctLabelVidSr->setObjectName(QStringLiteral("ctLabelVidSr"));
    ctDBComboBoxVidSr = new QComboBox(ctPanelVidSr);
    ctDBComboBoxVidSr->setObjectName(QStringLiteral("ctDBComboBoxVidSr"));
    ctDBComboBoxVidSr->addItems(FundsKinds());
    // Routes the combo box's key presses through eventFilter of this form.
    ctDBComboBoxVidSr->installEventFilter(this);
    row->addWidget(ctLabelVidSr);
    row->addWidget(ctDBComboBoxVidSr, 1);

    ctRefChoiceFrameAcc = NewPanelChoiceFrame(*this, ctPanelAcc, "ctPanelAcc", "ctRefChoiceFrameAcc", QStringLiteral("Код счета:"),
                                              QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelLS);
        main->addWidget(ctPanelVidSr);
        main->addWidget(ctPanelAcc);
        main->addStretch(1);
    }

    // The kind as the record keeps it; a new record starts with the limits received.
    QString kind = ParamText(ParamRecord, QStringLiteral("_VIDSR_"));
    if (kind.isEmpty() && ParamRecordReady(ParamRecord)) {
        kind = FundsKinds().first();
        WriteParam(ParamRecord, QStringLiteral("_VIDSR_"), kind);
        ParamRecord->Post();
    }
    // The index is set before the signal is connected, so showing the stored kind doesn't write
    // the record again. A stored text that is not in the list shows the first kind.
    const int i = FundsKinds().indexOf(kind);
    ctDBComboBoxVidSr->setCurrentIndex(i < 0 ? 0 : i);
    connect(ctDBComboBoxVidSr, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (ParamRecordReady(ParamRecord)) {
            WriteParam(ParamRecord, QStringLiteral("_VIDSR_"), text);
            ParamRecord->Post();
        }
        ApplyFundsKind();
    });
    // Called directly because the selection above was made before the connection and raised no
    // handler.
    ApplyFundsKind();
}

// Returning true swallows the key. Alt with an arrow is let through, so the list can still be
// opened from the keyboard, and once it is open the arrows work as usual.
bool TR2052RepForm::eventFilter(QObject* watched, QEvent* event)
{
    // The kind changes only through the opened list: Up and Down on the closed list do nothing.
    if (watched == ctDBComboBoxVidSr && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        if (arrow && !(key->modifiers() & Qt::AltModifier) && !ctDBComboBoxVidSr->view()->isVisible())
            return true;
    }
    return TCustomReportForm::eventFilter(watched, event);
}

// Does nothing when the kind is already applied. Without Account it returns before FKind is
// changed, so the idle handler tries again later.
void TR2052RepForm::ApplyFundsKind()
{
    const QString kind = ctDBComboBoxVidSr->currentText();
    if (kind == FKind || !Account)
        return;
    FKind = kind;
    const QString code = FundsKindAccount(kind);
    if (code.isEmpty())
        return;
    Account->SetAccountCode(code);
    ctRefChoiceFrameAcc->FilterAccountsByCodes({code});
    if (!ParamRecordReady(ParamRecord))
        return;
    const int chosen = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    // An account already chosen is kept when it falls under the kind's account, so a narrower
    // choice survives reopening the form. Otherwise the kind's own account replaces it.
    if (chosen != 0 && Account->AccountId != 0 && Account->ContainsAccount(chosen))
        return;
    ParamRecord->Edit();
    ParamRecord->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(Account->AccountId));
    ParamRecord->Post();
    // The choice frame is synchronised after the post, so that it shows the account the record now
    // holds.
    ctRefChoiceFrameAcc->SyncToID(Account->AccountId);
}

// Catches changes that didn't come through the combo box's handler: a kind that is not applied
// yet, and an account chosen in the frame, which is copied from the record into Account.
void TR2052RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (!ctDBComboBoxVidSr->view()->isVisible() && ctDBComboBoxVidSr->currentText() != FKind)
        ApplyFundsKind();
    if (Account && ParamRecordReady(ParamRecord)) {
        const int chosen = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
        if (chosen != Account->AccountId)
            Account->SetAccountId(chosen);
    }
}

void TR2052RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2052RepForm::cmdGetReportExecute()
{
    // Only the card's date is asked for: no period to check.
    if (!StartBudgetRun(*this, false, true) || !Account)
        return;
    TDnDataSet& p = *ParamRecord;
    // The date is kept in a field because AddCardAmount needs it to tell the card's month from the
    // rest of the year.
    FCardDate = p.GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    if (!FCardDate.isValid())
        return;
    const int personalAccount = RefIdOf(p.GetFieldValue(QStringLiteral("_IDLS_")));
    const int formAccount = RefIdOf(p.GetFieldValue(QStringLiteral("_IDACC_")));
    // Brings Account in line with the record before the walk, which tests every entry's account
    // with ContainsAccount.
    Account->SetAccountId(formAccount);
    if (!OpenReportTableAfresh(*ReportTable, kCardRowKey))
        return;

    TBookkeepingTotals& totals = *Totals;
    totals.ClearParams();
    totals.SetAccountById(formAccount);
    totals.LegalEntityId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDURL_")));
    totals.SetIFinFilter(p.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed());
    totals.SectorId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDUA_")));
    // For a card on 15.03.2024 the totals cover 01.01.2024 to 31.03.2024. The walk narrows this to
    // entries dated 14.03.2024 or earlier.
    totals.PeriodStart = QDate(FCardDate.year(), 1, 1);
    totals.PeriodEnd = QDate(FCardDate.year(), FCardDate.month(), FCardDate.daysInMonth());
    // A form without an account (a chart without the kind's account) reads nothing.
    if (formAccount == 0 || totals.Account->AccountId == 0) {
        // The table was just opened afresh, so the report is built without rows instead of being
        // refused.
        Report->BuildReport(true);
        return;
    }
    totals.CalculateTotals(false, true);
    if (Broken || totals.Cancelled)
        return;

    const QString side = FundsKindReadsDebit(ctDBComboBoxVidSr->currentText()) ? QStringLiteral("DT_") : QStringLiteral("CT_");
    // AddCardAmount takes its printed codes from FCodes, so the object has to exist for the whole
    // walk; it is released right after it.
    FCodes = std::make_unique<TBookCodes>();
    const bool whole = WalkKeptEntries(*this, totals, QStringLiteral("Обработка - "), [&](cds::ClientDataSet* e) {
        // The card counts up to the day before its date.
        const QDate date = e->FindField(QStringLiteral("DOCDATE_"))->AsValue().toDate();
        const double sum = EntryAmountOf(e, QStringLiteral("SUM_"));
        if (!date.isValid() || date >= FCardDate || sum == 0)
            return;
        const int account = EntryIdOf(e, QStringLiteral("IDACC") + side);
        // The personal account is compared with the third analytic of the side being read. When
        // none is chosen, the test is skipped.
        if (personalAccount != 0 && EntryIdOf(e, QStringLiteral("IDANL3") + side) != personalAccount)
            return;
        if (account == 0 || !Account->ContainsAccount(account))
            return;
        AddCardAmount(account, EntryIdOf(e, QStringLiteral("IDANL1") + side), EntryIdOf(e, QStringLiteral("IDANL2") + side), date, sum);
    });
    FCodes.reset();
    if (!whole || Broken)
        return;
    Report->BuildReport(true);
}

// Finds or creates the row of the key and adds the amount to it. It may be called only during the
// walk, while FCodes and FCardDate are set.
void TR2052RepForm::AddCardAmount(int account, int kbk, int kosgu, const QDate& date, double amount)
{
    TDnDataSet& t = *ReportTable;
    if (t.FindKey({cds::Value(account), cds::Value(kbk), cds::Value(kosgu)})) {
        t.Edit();
    } else {
        // An account missing from the chart still gets its row, with an empty code.
        const TTotalsChartAccount* chart = Totals->Chart().Find(account);
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
        t.SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(kbk));
        t.SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(kosgu));
        t.SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(chart ? chart->Code : QString()));
        t.SetFieldValue(QStringLiteral("_CODEKBK_"), cds::Value(FCodes->Code(QStringLiteral("СПРАВОЧНИК.КБК"), kbk)));
        t.SetFieldValue(QStringLiteral("_CODEKOSGU_"), cds::Value(FCodes->Code(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu)));
        t.SetFieldValue(QStringLiteral("_SUMG_"), cds::Value(0.0));
        t.SetFieldValue(QStringLiteral("_SUMM_"), cds::Value(0.0));
    }
    // _SUMG_ gathers the whole year and _SUMM_ only the card's month. For a card on 15.03.2024,
    // 1000 on 10 February and 200 on 5 March give 1200 and 200. On a card dated the 1st, _SUMM_
    // stays 0, as no earlier day belongs to that month.
    t.SetFieldValue(QStringLiteral("_SUMG_"), cds::Value(KopeckRounded(t.GetFieldValue(QStringLiteral("_SUMG_")).toDouble() + amount)));
    if (date.year() == FCardDate.year() && date.month() == FCardDate.month())
        t.SetFieldValue(QStringLiteral("_SUMM_"), cds::Value(KopeckRounded(t.GetFieldValue(QStringLiteral("_SUMM_")).toDouble() + amount)));
    t.Post();
}
