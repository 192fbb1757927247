/*
 * Builds a book of blanks for one account and period: receipts, write-offs and transfers read from
 * a journal, framed for each blank by an opening and a closing row. The form keeps its choices in
 * ParamRecord, and a run copies them into the account, dates and chosen ids that the row-building
 * methods share. The reference books are loaded next, because both the filters and the names
 * depend on them. Journal records then become movement rows, account balances are added to the
 * frame rows when grouping is on, and the report is built last from the filled table.
 */
#include "reports/stockreports/uR2036RepForm.h"

#include "reports/stockreports/uJournalRecords.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These strings serve three purposes: they find the document kinds in the catalogue, complete the
// names of the header and line tables, and are written to _DOCTYPE_. Changing one changes all
// three.
const QString kReceipt = QStringLiteral("ПОСТУПЛЕНИЕ_БСО");
const QString kWriteOff = QStringLiteral("СПИСАНИЕ_БСО");
const QString kTransfer = QStringLiteral("ПЕРЕМЕЩЕНИЕ_БСО");

// The first three fields are the key EnsureFrameRow searches by, so they must stay first and in
// this order. Within a blank, _TYPE_ puts the opening row (0) before the movements (1) and the
// closing row (2) after them, whatever order they were inserted in; movements then run by date.
const QString kIndex = QStringLiteral("_IDVIDBSO_;IDBSO_;TYPE_;DOCDATE_;IDDOC_;DOCNUM_");

}  // namespace

TR2036RepForm::TR2036RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ctPanelAcc = NewStockPanel(ctPanelMain, "ctPanelAcc");
    ctRefChoiceFrameAcc = NewStockChoiceFrame(*this, ctPanelAcc, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"), QStringLiteral("IDACC_"),
                                              QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctPanelAcc->layout()->addWidget(ctRefChoiceFrameAcc);
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes({QStringLiteral("А03")});
    ctRefChoiceFrameVidBSO = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameVidBSO", QStringLiteral("Вид бланка:"),
                                                 QStringLiteral("IDVIDBSO_"), QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), true);
    // Only the kinds of blanks among the enumerations' values (none when the enumeration is missing).
    if (ctRefChoiceFrameVidBSO->Reference) {
        const int kinds = ShellServices()->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_БЛАНКОВ_СТР_ОТЧ"));
        ctRefChoiceFrameVidBSO->BaseFilter = QStringLiteral("CONNECT_ = ") + QString::number(kinds != 0 ? kinds : -99);
        ctRefChoiceFrameVidBSO->ApplyBaseFilter();
    }
    ctRefChoiceFrameBSO = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameBSO", QStringLiteral("Бланк:"), QStringLiteral("IDBSO_"),
                                              QStringLiteral("СПРАВОЧНИК.БСО"), true);
    ctRefChoiceFrameSclad = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), QStringLiteral("IDSCLAD_"),
                                                QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), true);
    ctRefChoiceFrameMOL = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"), QStringLiteral("IDMOL_"),
                                              QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), true);
    ctDBCheckBoxIsGroup = new QCheckBox(QStringLiteral("Сгруппировать по бланкам"), ctPanelMain);
    ctDBCheckBoxIsGroup->setObjectName(QStringLiteral("ctDBCheckBoxIsGroup"));
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctPanelAcc, ctRefChoiceFrameVidBSO, ctRefChoiceFrameBSO, ctRefChoiceFrameSclad,
                                                          ctRefChoiceFrameMOL, ctDBCheckBoxIsGroup})
            main->addWidget(w);
        main->addStretch(1);
    }
    if (ParamRecordReady(ParamRecord))
        LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsGroup, QStringLiteral("_ISGROUP_")}});
    // Connected only after the stored value has been loaded, so that loading the box does not
    // write the parameter back.
    connect(ctDBCheckBoxIsGroup, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    OnStockFrameEnter(this, ctRefChoiceFrameBSO, [this] { ctRefChoiceFrameBSOEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameAcc, [this] { ctRefChoiceFrameBSOEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL, [this] { ctRefChoiceFrameMOLEnter(); });
    // Sets the report button's state at once instead of leaving it until the first idle call.
    IdleStep();
}

void TR2036RepForm::StoreOwnControls()
{
    if (ParamRecordReady(ParamRecord))
        StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsGroup, QStringLiteral("_ISGROUP_")}});
}

// The base step runs first, so within this call the button state set by IdleStep is the one that
// stays.
void TR2036RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// A report needs a ready parameter record and a chosen account. The hold flag is refreshed even
// during a run, but the button is left alone then; cmdGetReportExecute tests the same flag.
void TR2036RepForm::IdleStep()
{
    HoldReportDisabled = !ParamRecordReady(ParamRecord) || StockId(*ParamRecord, "_IDACC_") == 0;
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

// The kind is read each time the frame is entered, so the list of blanks follows the latest
// choice. With no kind chosen the owner becomes -99 rather than the filter being lifted.
void TR2036RepForm::ctRefChoiceFrameBSOEnter()
{
    const int kind = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDVIDBSO_") : 0;
    if (ctRefChoiceFrameBSO->Reference)
        ctRefChoiceFrameBSO->Reference->SetOwnerFilter(kind != 0 ? kind : -99);
}

// Works as for the blanks, with the chosen warehouse as the owner of the persons listed.
void TR2036RepForm::ctRefChoiceFrameMOLEnter()
{
    const int store = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDSCLAD_") : 0;
    if (ctRefChoiceFrameMOL->Reference)
        ctRefChoiceFrameMOL->Reference->SetOwnerFilter(store != 0 ? store : -99);
}

void TR2036RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2036RepForm::ReadBooks()
{
    FBooks.clear();
    const std::pair<const char*, QString> books[] = {{"БСО", QStringLiteral("СПРАВОЧНИК.БСО")},
                                                     {"ВИДБСО", QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ")},
                                                     {"СКЛАД", QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")},
                                                     {"МОЛ", QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ")}};
    for (const auto& [choice, table] : books) {
        // The entry is created before the table is opened, so a table that fails to open leaves an
        // empty book. Names from it then come out empty, and MatchesChoice can accept only the
        // chosen id itself, not its descendants.
        TBook& book = FBooks[QString::fromUtf8(choice)];
        TDnDataSet set(nullptr, table);
        if (!set.IsReady || !set.Open())
            continue;
        for (set.First(); !set.ctClientDataSet1->Eof(); set.Next()) {
            const int id = StockId(set, "_ID_");
            book.Parent.insert(id, StockId(set, "_PARENT_"));
            book.Name.insert(id, StockText(set, "_DESCR_"));
        }
    }
}

// Tells whether an id is the chosen one or lies beneath it, by climbing the parents in the book.
// With 5 chosen and 12 having parent 5, the first step compares 12, the second compares 5 and
// succeeds. No choice (0) accepts everything, even id 0; with a choice made, id 0 is refused.
bool TR2036RepForm::MatchesChoice(const QString& choice, int id) const
{
    const int chosen = FChosen.value(choice);
    if (chosen == 0)
        return true;
    const TBook book = FBooks.value(choice);
    // The limit of 64 steps ends the climb if the parents form a loop.
    for (int step = 0; id != 0 && step < 64; ++step) {
        if (id == chosen)
            return true;
        if (!book.Parent.contains(id))
            return false;
        id = book.Parent.value(id);
    }
    return false;
}

bool TR2036RepForm::AccountMatches(int accountId) const
{
    TTotalsChart chart;
    chart.Load();
    return accountId != 0 && chart.IsUnder(accountId, FAccount);
}

// Finds or creates the single row of this type for a kind and blank, and leaves the table standing
// on it. AddBalances relies on that position when it edits straight after the call. The comment
// text is written only on creation, so repeated calls are harmless.
void TR2036RepForm::EnsureFrameRow(int kind, int blank, int type, const QString& comment)
{
    TDnDataSet& t = *ReportTable;
    if (t.FindKey({cds::Value(kind), cds::Value(blank), cds::Value(type)}))
        return;
    TReportTableWriter w(t);
    t.Insert();
    w.Set("_TYPE_", cds::Value(type));
    w.Set("_IDVIDBSO_", cds::Value(kind));
    w.Text("_VIDBSO_", FBooks.value(QStringLiteral("ВИДБСО")).Name.value(kind));
    w.Set("_IDBSO_", cds::Value(blank));
    w.Text("_COMMENT_", comment);
    t.Post();
}

// Turns one document into movement rows, one or two for each line that passes the choices. The
// header decides the direction, and the lines give the blank, its numbers and the quantity.
void TR2036RepForm::AddDocumentMovements(const QString& kind, int record, const QDate& date, const QString& number, TDocumentRows& headers,
                                         TDocumentRows& lines)
{
    // Find also positions the header reader, so it must come before the Id calls here and below.
    if (!headers.Find(record) || !AccountMatches(headers.Id("_IDACCBS_")))
        return;
    const int store = headers.Id("_IDSCLAD_"), person = headers.Id("_IDMOL_"), headerKind = headers.Id("_IDVIDBSO_");
    const bool transfer = kind == kTransfer;
    bool receipt = false, issue = false;
    // The two ends of a transfer are tested separately: the destination makes it a receipt, the
    // source an issue. With no warehouse or person chosen both hold, and each line gives two rows.
    // The kind of blank is tested later, since a transfer carries it on its lines.
    if (transfer) {
        receipt = MatchesChoice(QStringLiteral("СКЛАД"), headers.Id("_IDNASCLAD_")) && MatchesChoice(QStringLiteral("МОЛ"), headers.Id("_IDNAMOL_"));
        issue = MatchesChoice(QStringLiteral("СКЛАД"), store) && MatchesChoice(QStringLiteral("МОЛ"), person);
    } else {
        // Here the kind stands in the header, so a mismatch drops the whole document.
        const bool matches = MatchesChoice(QStringLiteral("СКЛАД"), store) && MatchesChoice(QStringLiteral("МОЛ"), person)
                             && MatchesChoice(QStringLiteral("ВИДБСО"), headerKind);
        receipt = matches && kind == kReceipt;
        issue = matches && kind == kWriteOff;
    }
    if (!receipt && !issue)
        return;
    const TBook persons = FBooks.value(QStringLiteral("МОЛ"));
    const QString from = persons.Name.value(person);
    TDnDataSet& t = *ReportTable;
    TReportTableWriter w(t);
    const int count = lines.Count(record);
    for (int i = 0; i < count && lines.Go(record, i); ++i) {
        int blankKind = headerKind;
        if (transfer) {
            blankKind = lines.Id("_IDVIDBSO_");
            if (!MatchesChoice(QStringLiteral("ВИДБСО"), blankKind))
                continue;
        }
        const int blank = lines.Id("_IDBSO_");
        if (!MatchesChoice(QStringLiteral("БСО"), blank))
            continue;
        // The frame rows are requested only after the line has passed the choices, so a blank with
        // movements gets both of them even when balances are not added.
        EnsureFrameRow(blankKind, blank, 0, QStringLiteral("Остаток на ") + FBegin.toString(QStringLiteral("dd.MM.yyyy")));
        EnsureFrameRow(blankKind, blank, 2, QStringLiteral("Итог на ") + FEnd.toString(QStringLiteral("dd.MM.yyyy")));
        // The header's person is the recipient in a receipt and the sender otherwise, hence the
        // arrow before the name in the first case and after it in the others.
        QString route;
        if (kind == kReceipt)
            route = QStringLiteral("-> ") + from;
        else if (kind == kWriteOff)
            route = from + QStringLiteral(" -> ") + lines.Text("_KOMU_");
        else
            route = from + QStringLiteral(" -> ") + persons.Name.value(headers.Id("_IDNAMOL_"));
        // The issue first when a transfer both leaves and enters the chosen places.
        for (const bool in : {false, true}) {
            // Incoming rows fill the _DT fields and outgoing rows the _CT fields. A transfer of 10
            // within the chosen places gives a row with _CTCOL_ 10, then one with _DTCOL_ 10.
            if ((in && !receipt) || (!in && !issue))
                continue;
            t.Insert();
            w.Set("_TYPE_", cds::Value(1));
            w.Set("_IDVIDBSO_", cds::Value(blankKind));
            w.Text("_VIDBSO_", FBooks.value(QStringLiteral("ВИДБСО")).Name.value(blankKind));
            w.Set("_IDBSO_", cds::Value(blank));
            w.Set("_IDDOC_", cds::Value(record));
            w.Set("_DOCDATE_", cds::Value(date));
            w.Text("_DOCNUM_", number);
            w.Text("_DOCTYPE_", kind);
            w.Text("_COMMENT_", route);
            // The printed book shows the route with a dash: its cells take "<" and ">" for markup.
            QString printed = route;
            // The spaced arrow must be replaced first: "A -> B" becomes "A - B", and the second
            // replacement then strips only a leading arrow, "-> A" to "A". In the opposite order
            // "A -> B" would shrink to "A B".
            w.Text("_DESCR_", printed.replace(QStringLiteral(" -> "), QStringLiteral(" - ")).replace(QStringLiteral("-> "), QString()));
            w.Set(in ? "_DTCOL_" : "_CTCOL_", cds::Value(lines.Number("_COL_")));
            w.Text(in ? "_DTBNUM_" : "_CTBNUM_", lines.Text("_BNUM_"));
            w.Text(in ? "_DTENUM_" : "_CTENUM_", lines.Text("_ENUM_"));
            w.Text(in ? "_DTSERIE_" : "_CTSERIE_", lines.Text("_CODE_") + QStringLiteral(" N"));
            t.Post();
        }
    }
}

// Adds the account's opening and closing balances to the frame rows. False means only that the
// user broke off the run; when the calculation yields no open data set the result is true and the
// report is still built.
bool TR2036RepForm::AddBalances()
{
    TBookkeepingTotals totals(this);
    totals.Quiet = true;
    SetTotalsFromParams(totals, *ParamRecord);
    // The account, type and dates are assigned after the general parameters, so the values fixed
    // for this run prevail.
    if (totals.Account)
        totals.Account->SetAccountId(FAccount);
    totals.TotalsType = QStringLiteral("К");
    totals.PeriodStart = FBegin;
    totals.PeriodEnd = FEnd;
    totals.CalculateTotals(false, false);
    TDnDataSet* rows = totals.MainDataSet;
    if (!rows || !rows->ctClientDataSet1 || !rows->ctClientDataSet1->Active())
        return true;
    TDnDataSet& t = *ReportTable;
    const int count = rows->RecordCount();
    int number = 0;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        if (!StockProgress(*this, QStringLiteral("Расчет сальдо"), ++number, count))
            return false;
        const double bdt = StockNumber(*rows, "_RSALDOBDT_"), bct = StockNumber(*rows, "_RSALDOBCT_");
        const double edt = StockNumber(*rows, "_RSALDOEDT_"), ect = StockNumber(*rows, "_RSALDOECT_");
        // Rows with all four balances zero are passed over, so they create no frame rows for
        // blanks that have neither balance nor movement.
        if ((bdt == 0 && bct == 0 && edt == 0 && ect == 0) || StockText(*rows, "_TYPE_") != QStringLiteral("К"))
            continue;
        const int kind = StockId(*rows, "_IDANL1_"), blank = StockId(*rows, "_IDANL2_");
        if (!MatchesChoice(QStringLiteral("ВИДБСО"), kind) || !MatchesChoice(QStringLiteral("БСО"), blank))
            continue;
        EnsureFrameRow(kind, blank, 0, QStringLiteral("Остаток на ") + FBegin.toString(QStringLiteral("dd.MM.yyyy")));
        t.Edit();
        // The net debit balance is added to what the row already holds, since several totals rows
        // may fall on one kind and blank: 10 debit less 3 credit gives 7, and a further 5 debit
        // makes 12. An excess of credit gives a negative figure. The row is posted before the next
        // EnsureFrameRow call, which moves the table.
        t.SetFieldValue(QStringLiteral("_DTCOL_"), cds::Value(StockNumber(t, "_DTCOL_") + bdt - bct));
        t.Post();
        EnsureFrameRow(kind, blank, 2, QStringLiteral("Итог на ") + FEnd.toString(QStringLiteral("dd.MM.yyyy")));
        t.Edit();
        t.SetFieldValue(QStringLiteral("_DTCOL_"), cds::Value(StockNumber(t, "_DTCOL_") + edt - ect));
        t.Post();
    }
    return true;
}

void TR2036RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    // The hold flag is recomputed here because the parameters may have changed since the last idle
    // step.
    IdleStep();
    if (HoldReportDisabled || !BeginReportRun(*this))
        return;
    TDnDataSet& p = *ParamRecord;
    FBegin = StockDate(p, "_BDATE_");
    FEnd = StockDate(p, "_EDATE_");
    FAccount = StockId(p, "_IDACC_");
    // The keys must match those used in ReadBooks and in the MatchesChoice calls. An unknown key
    // reads as 0, which would silently lift the restriction.
    FChosen = {{QStringLiteral("БСО"), StockId(p, "_IDBSO_")},
               {QStringLiteral("ВИДБСО"), StockId(p, "_IDVIDBSO_")},
               {QStringLiteral("СКЛАД"), StockId(p, "_IDSCLAD_")},
               {QStringLiteral("МОЛ"), StockId(p, "_IDMOL_")}};
    const int legalEntity = StockId(p, "_IDURL_");
    const QString ifin = StockText(p, "_IFIN_");
    TStatusLineReset statusReset;
    // The flag tells a missing journal from an empty one: with an empty journal the run goes on
    // and the report is still built.
    bool journal = false;
    const std::vector<TJournalRecord> records = ReadJournalRecords(QStringLiteral("ЖУРНАЛ.БСО"), legalEntity, FBegin, FEnd, false, &journal);
    // Without the journal there is nothing to read the documents from.
    if (!journal) {
        ShowMessageBoxStr(QStringLiteral("Журнал \"ЖУРНАЛ.БСО\" не найден: книга не построена."), QStringLiteral("Внимание!"), MB_ICONERROR);
        return;
    }
    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, kIndex))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    // Must come before the documents are walked, as the choices and the names in the rows are
    // looked up in these books.
    ReadBooks();
    // Maps catalogue ids to document kinds; several ids may lead to one kind. Journal records
    // whose kind is not in the map are skipped below.
    std::map<int, QString> kinds;
    for (const QString& kind : {kReceipt, kWriteOff, kTransfer})
        for (const int id : CatalogueIdsByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), kind))
            kinds[id] = kind;
    // One header reader and one line reader per kind are kept for the whole walk and shared by its
    // documents, instead of being made anew for each record.
    std::map<QString, std::pair<std::unique_ptr<TDocumentRows>, std::unique_ptr<TDocumentRows>>> tables;
    for (const QString& kind : {kReceipt, kWriteOff, kTransfer})
        tables[kind] = {std::make_unique<TDocumentRows>(QStringLiteral("ДОКУМЕНТ.") + kind),
                        std::make_unique<TDocumentRows>(QStringLiteral("ДОК.ТАБЛИЦА.") + kind)};
    const int count = int(records.size());
    int number = 0;
    for (const TJournalRecord& r : records) {
        // Breaking off leaves without building the report, though the table may already hold some
        // of the rows.
        if (!StockProgress(*this, QStringLiteral("Анализ документов"), ++number, count))
            return;
        // Only posted, undeleted documents count, and an empty _IFIN_ puts no restriction on the
        // record's own value.
        if (!r.Posted || r.Deleted || (!ifin.isEmpty() && r.IFin != ifin))
            continue;
        const auto kind = kinds.find(r.Kind);
        if (kind == kinds.end())
            continue;
        auto& [headers, lines] = tables[kind->second];
        AddDocumentMovements(kind->second, r.Id, r.Date, r.Number, *headers, *lines);
    }
    // Balances are added only when grouping by blank is on. They reuse the frame rows made by the
    // documents and create those of blanks that had no movement in the period.
    if (StockText(p, "_ISGROUP_") == QStringLiteral("1") && !AddBalances())
        return;
    Report->BuildReport(true);
}
