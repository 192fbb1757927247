/*
 * Builds a register of posted payment orders for one chosen account. The idle handler holds the
 * report button back until an account is chosen; a click stores the check box, repeats that test
 * and passes the parameters to Compute. Compute walks the journal, filters the records and feeds
 * AddOrderAmount, which adds an amount both to the order's row and to a total row of the same
 * code. The shared report table is keyed by document and code, where document 0 marks a total and
 * code 0 the whole order.
 */
#include "reports/budgetreports/uR2042RepForm.h"

#include "reports/stockreports/uJournalRecords.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TR2042RepForm::TR2042RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ctPanelIFin->hide();
    ctPanelLS = NewStockPanel(ctPanelMain, "ctPanelLS");
    ctRefChoiceFrameLS = NewStockChoiceFrame(*this, ctPanelLS, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), QStringLiteral("IDLS_"),
                                             QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), false);
    ctPanelLS->layout()->addWidget(ctRefChoiceFrameLS);
    ctPanelOptions = NewStockPanel(ctPanelMain, "ctPanelOptions");
    ctDBCheckBoxIsKek = new QCheckBox(QStringLiteral("Выводить данные по КЭК"), ctPanelOptions);
    ctDBCheckBoxIsKek->setObjectName(QStringLiteral("ctDBCheckBoxIsKek"));
    ctPanelOptions->layout()->addWidget(ctDBCheckBoxIsKek);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelLS);
        main->addWidget(ctPanelOptions);
        main->addStretch(1);
    }
    ctPanelOptions->setVisible(ShellServices()->BudgetMode());
    // Loaded before the connect below, so that setting the box from the parameters does not fire
    // StoreOwnControls.
    if (ParamRecordReady(ParamRecord))
        LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsKek, QStringLiteral("_ISKEK_")}});
    connect(ctDBCheckBoxIsKek, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    OnStockFrameEnter(this, ctRefChoiceFrameLS, [this] { ctRefChoiceFrameLSEnter(); });
    if (Report)
        Report->ReportText2 = windowTitle();
    IdleStep();
}

void TR2042RepForm::StoreOwnControls()
{
    if (ParamRecordReady(ParamRecord))
        StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsKek, QStringLiteral("_ISKEK_")}});
}

void TR2042RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

void TR2042RepForm::IdleStep()
{
    // The report is held without a ready parameter record or with account id 0.
    // cmdGetReportExecute relies on this flag before it dereferences ParamRecord. During a run the
    // button is left alone.
    HoldReportDisabled = !ParamRecordReady(ParamRecord) || StockId(*ParamRecord, "_IDLS_") == 0;
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2042RepForm::ctRefChoiceFrameLSEnter()
{
    // Read anew on entry to the frame, so the list follows a legal entity changed since the last
    // visit.
    const int owner = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDURL_") : 0;
    if (ctRefChoiceFrameLS->Reference)
        ctRefChoiceFrameLS->Reference->SetOwnerFilter(owner != 0 ? owner : -99);
}

void TR2042RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2042RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    // Brings HoldReportDisabled up to date, since the parameters may have changed after the last
    // idle call.
    IdleStep();
    if (HoldReportDisabled || !BeginReportRun(*this))
        return;
    TDnDataSet& p = *ParamRecord;
    TStatusLineReset statusReset;
    if (!Compute(StockDate(p, "_BDATE_"), StockDate(p, "_EDATE_"), StockId(p, "_IDURL_"), StockId(p, "_IDLS_"),
                 StockText(p, "_ISKEK_") == QStringLiteral("1")))
        return;
    Report->BuildReport(true);
}

QString TR2042RepForm::CodeOf(int kosgu) const
{
    if (kosgu == 0)
        return QString();
    if (kosgu == kNoCode)
        return QStringLiteral("Без КОСГУ");
    return FCodes.value(kosgu, QStringLiteral("Не определен"));
}

void TR2042RepForm::AddOrderAmount(int document, int kosgu, double amount, const QString& number, const QDate& date, int counterparty,
                                   int legalEntity)
{
    TDnDataSet& t = *ReportTable;
    TReportTableWriter w(t);
    // Document 0 is the total of this code, the second pass the order's own row. Orders of 100 and
    // 50 with code 0 leave (0,0) at 150. An existing row gains nothing but the amount, so a total
    // row keeps the legal entity and counterparty of the order that created it.
    for (const int doc : {0, document}) {
        if (t.FindKey({cds::Value(doc), cds::Value(kosgu)})) {
            t.Edit();
        } else {
            t.Insert();
            w.Set("_IDDOC_", cds::Value(doc));
            w.Text("_DOCNUM_", doc == 0 ? QStringLiteral("ИТОГ") : number);
            // Total rows are dated the day after the period, after every order in date order.
            w.Set("_DOCDATE_", cds::Value(doc == 0 ? FEnd.addDays(1) : date));
            w.Set("_IDURL_", cds::Value(legalEntity));
            w.Set("_IDKAG_", cds::Value(counterparty));
            w.Set("_IDKEK_", cds::Value(kosgu));
            w.Text("_CODEKEK_", CodeOf(kosgu));
        }
        w.Set("_SUM_", cds::Value(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() + amount));
        t.Post();
    }
}

bool TR2042RepForm::Compute(const QDate& begin, const QDate& end, int legalEntity, int account, bool byCode)
{
    FEnd = end;
    TDnDataSet& t = *ReportTable;
    // The key order, document then code, is the order in which the FindKey calls pass their
    // values.
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDDOC_;IDKEK_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    const QSet<int> kinds = CatalogueIdsByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    // With no kind to look for the table stays empty, and true still lets the empty report be
    // built.
    if (kinds.isEmpty())
        return true;
    FCodes.clear();
    {
        TDnDataSet codes(nullptr, QStringLiteral("СПРАВОЧНИК.КОСГУ"));
        if (codes.IsReady && codes.Open())
            for (codes.First(); !codes.ctClientDataSet1->Eof(); codes.Next())
                FCodes.insert(RefIdOf(codes.GetFieldValue(QStringLiteral("_ID_"))), StockText(codes, "_CODE_"));
    }
    TDocumentRows headers(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    TDocumentRows lines(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    const std::vector<TJournalRecord> records =
        ReadJournalRecords(QStringLiteral("ЖУРНАЛ.ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"), legalEntity, begin, end, false);
    const int count = int(records.size());
    int number = 0;
    TReportTableWriter w(t);
    for (const TJournalRecord& r : records) {
        // Counted before the filters, so skipped records move the progress too. A false answer
        // abandons the run, and cmdGetReportExecute then builds no report.
        if (!StockProgress(*this, QStringLiteral("Обработка журнала"), ++number, count))
            return false;
        // Both ends of the period are included, and an invalid date leaves that end open.
        if ((begin.isValid() && r.Date < begin) || (end.isValid() && r.Date > end) || !kinds.contains(r.Kind) || !r.Posted || r.Deleted)
            continue;
        if (legalEntity != 0 && r.LegalEntity != legalEntity)
            continue;
        // Find also places headers on this order; the purpose texts and codeOf(headers) below read
        // from that place.
        if (!headers.Find(r.Id) || headers.Id("_IDLS_") != account)
            continue;
        AddOrderAmount(r.Id, 0, r.Sum, r.Number, r.Date, r.Counterparty, r.LegalEntity);
        // The order's row is already posted, so it is looked up again to take the purpose texts.
        // The total row gets none.
        if (t.FindKey({cds::Value(r.Id), cds::Value(0)})) {
            t.Edit();
            w.Text("_NAZNPL1_", headers.Value(QStringLiteral("_NAZNPL01_")).toString());
            w.Text("_NAZNPL2_", headers.Value(QStringLiteral("_NAZNPL02_")).toString());
            w.Text("_NAZNPL3_", headers.Value(QStringLiteral("_NAZNPL03_")).toString());
            t.Post();
        }
        if (!byCode)
            continue;
        // The code of a line, or of the header when the order has no lines, on the side the line
        // (header) keeps its account: the other side when it has one, else the balance side.
        auto codeOf = [](TDocumentRows& rows) {
            const int kosgu = rows.Id("_IDACCDS_") != 0 ? rows.Id("_IDANL2DS_") : rows.Id("_IDANL2BS_");
            // Code 0 belongs to the order's whole amount; a line left at 0 would be added to that
            // row and count twice.
            return kosgu != 0 ? kosgu : kNoCode;
        };
        const int n = lines.Count(r.Id);
        if (n == 0) {
            AddOrderAmount(r.Id, codeOf(headers), r.Sum, r.Number, r.Date, r.Counterparty, r.LegalEntity);
            continue;
        }
        // Order 7 of 100 with lines of 60 under code 5 and 40 without a code gives (7,0)=100,
        // (7,5)=60 and (7,-1)=40, and adds the same amounts to (0,0), (0,5) and (0,-1).
        for (int i = 0; i < n && lines.Go(r.Id, i); ++i)
            AddOrderAmount(r.Id, codeOf(lines), lines.Number("_SUM_"), r.Number, r.Date, r.Counterparty, r.LegalEntity);
    }
    return true;
}
