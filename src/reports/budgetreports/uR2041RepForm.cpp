/*
 * Collects cash orders from the journal and writes them as rows of a report. Controls are saved to
 * the parameter record, and a run reads its settings back from there, not from the widgets.
 * Compute then filters journal records, using document headers and, when an account is chosen, the
 * accounts of the orders' entries. Its result in FLines is what WriteLines puts into the report
 * table, so the two must run in that order.
 */
#include "reports/budgetreports/uR2041RepForm.h"

#include "reports/stockreports/uJournalRecords.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Each name serves twice: as the kind looked up in the document catalogue and, after "ДОКУМЕНТ.",
// as the name of the header table.
const QString kReceipt = QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
const QString kExpense = QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР");

}  // namespace

TR2041RepForm::TR2041RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ctPanelVidParam = NewStockPanel(ctPanelMain, "ctPanelVidParam");
    ctDBRadioGroupVid = NewStockRadioGroup(ctPanelVidParam, "ctDBRadioGroupVid", QStringLiteral(" Виды ордеров "),
                                           {QStringLiteral("Кассовые ордера"), QStringLiteral("Кассовые ордера (фондовые)")}, VidButtons);
    ctGroupBoxParam = new QGroupBox(QStringLiteral(" Параметры "), ctPanelVidParam);
    ctGroupBoxParam->setObjectName(QStringLiteral("ctGroupBoxParam"));
    auto* box = new QVBoxLayout(ctGroupBoxParam);
    ctDBCheckBoxPrintTit = new QCheckBox(QStringLiteral("Титульный лист"), ctGroupBoxParam);
    ctDBCheckBoxPrintTit->setObjectName(QStringLiteral("ctDBCheckBoxPrintTit"));
    ctDBCheckBoxIsNoTime = new QCheckBox(QStringLiteral("Без учета времени"), ctGroupBoxParam);
    ctDBCheckBoxIsNoTime->setObjectName(QStringLiteral("ctDBCheckBoxIsNoTime"));
    box->addWidget(ctDBCheckBoxPrintTit);
    box->addWidget(ctDBCheckBoxIsNoTime);
    ctPanelVidParam->layout()->addWidget(ctDBRadioGroupVid);
    ctPanelVidParam->layout()->addWidget(ctGroupBoxParam);
    // The account panel is built in every mode and only hidden in budget mode, so its pointers are
    // valid either way.
    ctPanelAcc = NewStockPanel(ctPanelMain, "ctPanelAcc");
    ctRefChoiceFrameAcc = NewStockChoiceFrame(*this, ctPanelAcc, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"), QStringLiteral("IDACC_"),
                                              QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctPanelAcc->layout()->addWidget(ctRefChoiceFrameAcc);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelVidParam);
        main->addWidget(ctPanelAcc);
        main->addStretch(1);
    }
    // In budget accounting orders of every account count: the account is not offered.
    if (ShellServices()->BudgetMode())
        ctPanelAcc->hide();
    else if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes({QStringLiteral(" 50")});
    // Stored values are loaded before the signals are connected below, so filling the controls
    // does not write them back to the record.
    if (ParamRecordReady(ParamRecord)) {
        LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxPrintTit, QStringLiteral("_PRINTTIT_")}, {ctDBCheckBoxIsNoTime, QStringLiteral("_ISNOTIME_")}});
        // Anything but "1", an empty field included, selects the first kind.
        if (QAbstractButton* b = VidButtons->button(ParamText(ParamRecord, QStringLiteral("_VID_")) == QStringLiteral("1") ? 1 : 0))
            b->setChecked(true);
    }
    for (QCheckBox* b : {ctDBCheckBoxPrintTit, ctDBCheckBoxIsNoTime})
        connect(b, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    connect(VidButtons, &QButtonGroup::idClicked, this, [this] { StoreOwnControls(); });
}

void TR2041RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    // With no button checked checkedId is -1, which is stored as "0".
    WriteParam(ParamRecord, QStringLiteral("_VID_"), VidButtons->checkedId() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxPrintTit, QStringLiteral("_PRINTTIT_")}, {ctDBCheckBoxIsNoTime, QStringLiteral("_ISNOTIME_")}});
}

void TR2041RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2041RepForm::cmdGetReportExecute()
{
    // Saved first, because the parameters below are read from the record.
    StoreOwnControls();
    if (!BeginReportRun(*this))
        return;
    TDnDataSet& p = *ParamRecord;
    // In budget mode the account choice is hidden, so a value left in the record is ignored; 0
    // means no narrowing.
    FAccount = ShellServices()->BudgetMode() ? 0 : StockId(p, "_IDACC_");
    // A named object that lives until the function ends, by whichever way it leaves.
    TStatusLineReset statusReset;
    // A broken run returns here, before the report table is touched.
    if (!Compute(StockDate(p, "_BDATE_"), StockDate(p, "_EDATE_"), StockId(p, "_IDURL_"), StockText(p, "_ISNOTIME_") == QStringLiteral("1"),
                 StockText(p, "_VID_") == QStringLiteral("1")))
        return;
    WriteLines();
    Report->BuildReport(true);
}

// Climbs from the given account through its parents until it meets the chosen one: if account 7
// has parent 5 and 5 is chosen, 7 matches. The search moves the current record of the shared chart
// of accounts.
bool TR2041RepForm::AccountMatches(int accountId) const
{
    if (FAccount == 0 || accountId == FAccount)
        return true;
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart)
        return false;
    // Remembers visited accounts so that a loop among parents ends the climb instead of running
    // forever.
    QSet<int> seen;
    for (int id = accountId; id != 0 && !seen.contains(id);) {
        seen.insert(id);
        // The id is read back after the search, so landing on another record is not taken for a
        // hit.
        if (!chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, 0) || RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_"))) != id)
            return false;
        id = RefIdOf(chart->GetFieldValue(QStringLiteral("_PARENT_")));
        if (id == FAccount)
            return true;
    }
    return false;
}

// The header's account is decisive when it is given: if it does not match, the entries are not
// consulted.
bool TR2041RepForm::OrderOfTheAccount(int record, bool receipt, int headerAccount)
{
    if (FAccount == 0)
        return true;
    if (headerAccount != 0)
        return AccountMatches(headerAccount);
    // An order whose header names no account is of the cash account its entries debit (a receipt)
    // or credit (an expense).
    for (const int account : (receipt ? FDebited : FCredited).values(record))
        if (AccountMatches(account))
            return true;
    return false;
}

void TR2041RepForm::ReadOrderEntries(const QDate& begin, const QDate& end, int legalEntity)
{
    // Cleared before any early return, so nothing remains from a previous run with another account
    // or period.
    FDebited.clear();
    FCredited.clear();
    // With no account chosen OrderOfTheAccount accepts every order without these tables, so the
    // entries need not be read.
    if (FAccount == 0)
        return;
    TDnDataSet e(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    if (!e.IsReady)
        return;
    if (legalEntity != 0)
        e.AddCondition(e.IdTerm(QStringLiteral("IDURL_"), legalEntity));
    if (begin.isValid())
        e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(begin), QStringLiteral(">="));
    if (end.isValid())
        e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
    // If the entries cannot be opened both tables stay empty, and orders without an account in the
    // header are then left out.
    if (!e.Open())
        return;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.Next()) {
        // The key must be the id of the journal record, since OrderOfTheAccount looks accounts up
        // by it. One record can have several entries, hence a multi-hash.
        const int record = StockId(e, "_CONNECT_");
        FDebited.insert(record, StockId(e, "_IDACCDT_"));
        FCredited.insert(record, StockId(e, "_IDACCCT_"));
    }
}

bool TR2041RepForm::Compute(const QDate& begin, const QDate& end, int legalEntity, bool byNumber, bool fund)
{
    FLines.clear();
    // For the fund variety the receipt kind becomes "ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"; the same
    // suffix goes into the header table's name.
    const QString suffix = fund ? QStringLiteral("_ФОНД") : QString();
    const QSet<int> receipts = CatalogueIdsByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), kReceipt + suffix);
    const QSet<int> expenses = CatalogueIdsByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), kExpense + suffix);
    // A kind missing from the catalogue contributes nothing; its headers are not read.
    std::unique_ptr<TDocumentRows> receiptHeaders, expenseHeaders;
    if (!receipts.isEmpty())
        receiptHeaders = std::make_unique<TDocumentRows>(QStringLiteral("ДОКУМЕНТ.") + kReceipt + suffix);
    if (!expenses.isEmpty())
        expenseHeaders = std::make_unique<TDocumentRows>(QStringLiteral("ДОКУМЕНТ.") + kExpense + suffix);
    const std::vector<TJournalRecord> records = ReadJournalRecords(QStringLiteral("ЖУРНАЛ.КАССА"), legalEntity, begin, end, byNumber);
    // Must come before the loop, which consults these tables for each order without a header
    // account.
    ReadOrderEntries(begin, end, legalEntity);
    const int count = int(records.size());
    int number = 0, receiptCount = 0, expenseCount = 0;
    for (const TJournalRecord& r : records) {
        // Lines gathered so far stay in FLines when the run is broken; the false result keeps the
        // caller from writing them.
        if (!StockProgress(*this, QStringLiteral("Обработка журнала"), ++number, count))
            return false;
        // Period and entity are checked again on each record, although they were also passed to
        // the reading call.
        if ((begin.isValid() && r.Date < begin) || (end.isValid() && r.Date > end) || !r.Posted || r.Deleted)
            continue;
        if (legalEntity != 0 && r.LegalEntity != legalEntity)
            continue;
        const bool receipt = receipts.contains(r.Kind);
        if (!receipt && !expenses.contains(r.Kind))
            continue;
        TDocumentRows* headers = receipt ? receiptHeaders.get() : expenseHeaders.get();
        // Find has to succeed before the header's account is read here and its text below, as both
        // come from the order it located.
        if (!headers || !headers->Find(r.Id) || !OrderOfTheAccount(r.Id, receipt, headers->Id("_IDACCBS_")))
            continue;
        TCashOrderLine line;
        line.Receipt = receipt;
        // Counted only after every filter has passed, so skipped orders leave no gaps in either
        // sequence.
        line.Sequence = receipt ? ++receiptCount : ++expenseCount;
        line.Date = r.Date;
        line.Number = r.Number;
        line.Counterpart = headers->Text("_OTKOGO_");
        // A sum of 100 with VAT of 20 gives 120 when VAT is not included and 100 when it is.
        line.Amount = r.Sum + (r.VatIncluded ? 0 : r.Vat);
        FLines.push_back(line);
    }
    return true;
}

// Rows keep the order of FLines, and _NPP_ numbers them from 1 across both kinds; the per-kind
// Sequence is not written to the table.
void TR2041RepForm::WriteLines()
{
    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_NPP_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    int n = 0;
    for (const TCashOrderLine& line : FLines) {
        t.Insert();
        w.Set("_NPP_", cds::Value(++n));
        w.Set("_DOCDATE_", cds::Value(line.Date));
        w.Text("_DOCNUM_", line.Number);
        w.Text("_OTKOGO_", line.Counterpart);
        // Exactly one of the two columns is filled. The amount is stored as text with a point and
        // two decimals whatever the locale, so 1500 becomes "1500.00".
        w.Text(line.Receipt ? "_PD_" : "_RD_", QString::number(line.Amount, 'f', 2));
        t.Post();
    }
}
