/*
 * Spreads what customers owe and pay over the rows of their sales documents, so that balances and
 * turnovers can be shown by employee, customer, contract and item. PrepareRun loads the parameters
 * and the document tables into memory; TotalsPass then brings the opening balance and credit of
 * the customers' account, and DocumentsPass the documents themselves. Both set the current
 * amounts, sector and total in members and go through SpreadContractDocuments to AddReportAmounts,
 * which gathers everything in FReport for WriteReportTable. These members are the arguments of the
 * inner steps and must be set for each totals row or document.
 */
#include "reports/budgetreports/uR9999RepForm.h"

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/budgetreports/uTaxRegisterForm.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace BudgetRow;

namespace {

// The same order as the parts of the key in FReport: customer, contract, employee, item.
const QString kReportIndex = QStringLiteral("_IDKAG_;IDDOG_;IDLK_;IDNOM_");
const QString kUndefined = QStringLiteral(" Неопределено");
// Sector names are compared as text: these two decide both which sectors the form offers and how a
// customer's responsible employee is found, so renaming one in the book changes both.
const QString kSoft = QStringLiteral("Софт");
const QString k1C8 = QStringLiteral("1С8");

TDnDataSet* Counterparties()
{
    TDnDataContext* context = DnDataContext();
    return context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")) : nullptr;
}

// Moves the cursor of the cached set and leaves it on the customer found; callers read the fields
// straight after. Ids of 0 and below fail without a search, which covers the -1 of a dimension
// that is not broken down.
bool LocateCounterparty(int id)
{
    TDnDataSet* parties = Counterparties();
    return id > 0 && parties && parties->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault);
}

// The activity kinds and the breakdowns: check box, caption, parameter field.
struct TBoxDef
{
    QCheckBox* TR9999RepForm::*Box;
    const char* Name;
    const char* Caption;
    const char* Field;
};
// The index is the number of the activity kind: PrepareRun puts it into FKinds, and IsChosenKind
// compares it with the item's _VIDDEYAT_. An item with 3 there belongs to "Сопровождение". Entries
// must therefore keep their places, and the loop in PrepareRun counts exactly six.
const TBoxDef kKindBoxes[] = {
    {&TR9999RepForm::ctDBCheckBoxIsNo, "ctDBCheckBoxIsNo", "Неопределено", "_ISNO_"},
    {&TR9999RepForm::ctDBCheckBoxIsProd, "ctDBCheckBoxIsProd", "Продажа", "_ISPROD_"},
    {&TR9999RepForm::ctDBCheckBoxIsITS, "ctDBCheckBoxIsITS", "ИТС", "_ISITS_"},
    {&TR9999RepForm::ctDBCheckBoxIsSopr, "ctDBCheckBoxIsSopr", "Сопровождение", "_ISSOPR_"},
    {&TR9999RepForm::ctDBCheckBoxIsDC, "ctDBCheckBoxIsDC", "Доп. часы", "_ISDC_"},
    {&TR9999RepForm::ctDBCheckBoxIsVnedr, "ctDBCheckBoxIsVnedr", "Внедрение", "_ISVNEDR_"},
};
const TBoxDef kBreakdownBoxes[] = {
    {&TR9999RepForm::ctDBCheckBoxIsLK, "ctDBCheckBoxIsLK", "Сотрудник", "_ISLK_"},
    {&TR9999RepForm::ctDBCheckBoxIsKag, "ctDBCheckBoxIsKag", "Контрагент", "_ISKAG_"},
    {&TR9999RepForm::ctDBCheckBoxIsDog, "ctDBCheckBoxIsDog", "Договор", "_ISDOG_"},
    {&TR9999RepForm::ctDBCheckBoxIsNom, "ctDBCheckBoxIsNom", "Номенклатура", "_ISNOM_"},
};

}  // namespace

// The leading space is part of the code looked up in the chart of accounts.
const QString TR9999RepForm::CustomerAccountCode = QStringLiteral(" 62.01");
// Names three things at once: the document kind, its header table and its row table.
const QString TR9999RepForm::SalesKind = QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ");

TR9999RepForm::TR9999RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

void TR9999RepForm::FormCreate()
{
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ctPanelIFin->hide();

    QStringList ids;
    TDnDataSet sectors(nullptr, QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"));
    if (sectors.IsReady && sectors.Open())
        for (sectors.First(); !sectors.ctClientDataSet1->Eof(); sectors.ctClientDataSet1->Next()) {
            const int id = IntOf(sectors, "_ID_");
            const QString name = TextOf(sectors, "_DESCR_");
            FSectorNames.insert(id, name);
            if (name == kSoft || name == k1C8)
                ids << QString::number(id);
        }
    SectorIds = ids.join(QLatin1Char(','));
    // With ids 3 and 7 the filter reads ID_ in (3,7). When neither sector is found no filter is
    // set, as an empty list would not make a valid condition.
    if (!SectorIds.isEmpty())
        ctEnumChoiceFrameUA->SetFilterText(QStringLiteral("ID_ in (") + SectorIds + QLatin1Char(')'));

    ctRefChoiceFrameLK = NewPanelChoiceFrame(*this, ctPanelLK, "ctPanelLK", "ctRefChoiceFrameLK", QStringLiteral("Сотрудник:"),
                                             QStringLiteral("IDLK_"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));

    auto group = [this](QGroupBox*& box, const char* name, const QString& caption, const auto& defs) {
        box = new QGroupBox(caption, ctPanelMain);
        box->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(box);
        QList<TParamCheckBox> bound;
        for (const TBoxDef& d : defs) {
            QCheckBox*& target = this->*(d.Box);
            target = new QCheckBox(QString::fromUtf8(d.Caption), box);
            target->setObjectName(QString::fromLatin1(d.Name));
            layout->addWidget(target);
            bound.append({target, QString::fromLatin1(d.Field)});
        }
        // Loaded before the signals are connected, so setting the stored ticks neither writes them
        // back nor runs the handlers.
        LoadParamCheckBoxes(ParamRecord, bound);
        for (const TParamCheckBox& b : bound)
            connect(b.Box, &QAbstractButton::toggled, this, [this, b] {
                StoreParamCheckBoxes(ParamRecord, {b});
                // The first character is dropped: _ISKAG_ arrives as ISKAG_, the form in which the
                // handler compares it.
                ctDataSourceDataChange(b.Key.mid(1));
                ApplicationEvents1Idle();
            });
    };
    group(ctGroupBoxVid, "ctGroupBoxVid", QStringLiteral(" Вид деятельности "), kKindBoxes);
    group(ctctGroupBoxVidForm, "ctctGroupBoxVidForm", QStringLiteral(" Содержание отчета "), kBreakdownBoxes);

    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelLK);
        main->addWidget(ctGroupBoxVid);
        main->addWidget(ctctGroupBoxVidForm);
        main->addStretch(1);
    }
    ApplicationEvents1Idle();
}

void TR9999RepForm::ctDataSourceDataChange(const QString& field)
{
    if (field != QStringLiteral("ISKAG_") || ctDBCheckBoxIsKag->isChecked())
        return;
    // Without the customers there are neither contracts nor items to break down by.
    for (QCheckBox* box : {ctDBCheckBoxIsDog, ctDBCheckBoxIsNom}) {
        // The signals are held back so that the two boxes do not each store and refresh in the
        // middle of this change; the stores they would have made are done together below.
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsDog, QStringLiteral("_ISDOG_")}, {ctDBCheckBoxIsNom, QStringLiteral("_ISNOM_")}});
}

void TR9999RepForm::ApplicationEvents1Idle()
{
    const bool byCustomer = ctDBCheckBoxIsKag && ctDBCheckBoxIsKag->isChecked();
    if (ctDBCheckBoxIsDog) {
        ctDBCheckBoxIsDog->setEnabled(byCustomer);
        ctDBCheckBoxIsNom->setEnabled(byCustomer);
    }
    if (!Running && ctDBCheckBoxIsKag) {
        bool kind = false;
        for (const TBoxDef& d : kKindBoxes)
            kind = kind || (this->*(d.Box))->isChecked();
        const bool entity = ParamRecordReady(ParamRecord) && RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_"))) != 0;
        // A run needs a legal entity, a breakdown by employee or customer, and at least one
        // activity kind. Contract and item do not count as a breakdown here, since they work only
        // within the customer.
        HoldReportDisabled = !(entity && (ctDBCheckBoxIsLK->isChecked() || byCustomer) && kind);
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

void TR9999RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR9999RepForm::cmdGetReportExecute()
{
    // Brings HoldReportDisabled up to date, so that the test below rests on the choices as they
    // stand now.
    ApplicationEvents1Idle();
    if (HoldReportDisabled || !StartBudgetRun(*this, true, true))
        return;
    if (PrepareRun() && TotalsPass() && DocumentsPass() && !Broken) {
        WriteReportTable();
        Report->BuildReport(true);
    }
    FreeRunSets();
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

void TR9999RepForm::FreeRunSets()
{
    FJournal.clear();
    FJournalOrder.clear();
    FHeaders.clear();
    FContractDocuments.clear();
    FRows.clear();
    FEmployees.clear();
    FItemKinds.clear();
    FItemNames.clear();
    FReport.clear();
}

bool TR9999RepForm::PrepareRun()
{
    FreeRunSets();
    TDnDataSet* p = ParamRecord;
    FEntity = RefIdOf(p->GetFieldValue(QStringLiteral("_IDURL_")));
    FSector = RefIdOf(p->GetFieldValue(QStringLiteral("_IDUA_")));
    FEmployee = RefIdOf(p->GetFieldValue(QStringLiteral("_IDLK_")));
    FBegin = p->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    FEnd = p->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    FByEmployee = ParamFlag(p, QStringLiteral("_ISLK_"));
    FByCustomer = ParamFlag(p, QStringLiteral("_ISKAG_"));
    // The contract and item ticks count only together with the customer's, even if the record
    // still holds them as set.
    FByContract = FByCustomer && ParamFlag(p, QStringLiteral("_ISDOG_"));
    FByItem = FByCustomer && ParamFlag(p, QStringLiteral("_ISNOM_"));
    FKinds.clear();
    for (int kind = 0; kind < 6; ++kind)
        if (ParamFlag(p, QString::fromLatin1(kKindBoxes[kind].Field)))
            FKinds.insert(kind);
    FSectors.clear();
    if (FSector != 0)
        FSectors.insert(FSector);
    else
        for (const QString& id : SectorIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
            FSectors.insert(id.toInt());

    if (!OpenReportTableAfresh(*ReportTable, kReportIndex))
        return false;
    const int kindId = DocumentKindIdOf(SalesKind);
    if (kindId == 0) {
        ShowMessageBoxStr(QStringLiteral("Тип документов \"ВЫБЫТИЕ_ТОВАРОВ\" отсутствует"), QStringLiteral("Операция прервана"), MB_ICONERROR);
        return false;
    }
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet
        || !chart->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(CustomerAccountCode), true, cds::LocateDefault)) {
        // Without the customers' account there is nothing to analyse: said, not passed over.
        ShowMessageBoxStr(QStringLiteral("Счет \"") + CustomerAccountCode + QStringLiteral("\" отсутствует в плане счетов"),
                          QStringLiteral("Операция прервана"), MB_ICONERROR);
        return false;
    }
    // Reads the record on which the search above left the chart, so nothing may move that set in
    // between.
    FAccountId = IntOf(*chart->MainDataSet, "_ID_");

    // Only the columns the run reads: the rows of a year's sales are many and wide.
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.FieldList = QStringLiteral("ID_,IDUA_,DOCSUM_,DOCDATE_,ISPOST_,DOCNUM_");
    journal.AddCondition(QStringLiteral("(DEL_ <> '1')"), true);
    journal.AddCondition(journal.IdTerm(QStringLiteral("IDCODE_"), kindId));
    if (FEntity != 0)
        journal.AddCondition(journal.IdTerm(QStringLiteral("IDURL_"), FEntity));
    if (FSector != 0)
        journal.AddCondition(journal.IdTerm(QStringLiteral("IDUA_"), FSector));
    // There is no lower bound: documents before the period are needed both for the opening amounts
    // of unposted sales and as part of the base over which balances are spread.
    journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FEnd), QStringLiteral("<="));
    journal.SetOrderBy(QStringLiteral("_ID_"));
    if (!journal.Open())
        return false;
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.ctClientDataSet1->Next()) {
        TJournalRecord r;
        r.Sector = IntOf(journal, "_IDUA_");
        r.Total = journal.GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
        r.Date = journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        r.Posted = TextOf(journal, "_ISPOST_") == QStringLiteral("1");
        r.Number = TextOf(journal, "_DOCNUM_");
        const int id = IntOf(journal, "_ID_");
        FJournal.insert(id, r);
        FJournalOrder << id;
    }

    // Headers and rows are read for all sales documents; those that are deleted, later than the
    // period or of another entity drop out because their ids are not in FJournal.
    TDnDataSet headers(nullptr, QStringLiteral("ДОКУМЕНТ.") + SalesKind);
    headers.FieldList = QStringLiteral("CONNECT_,IDKAG_,IDDOG_");
    headers.SetOrderBy(QStringLiteral("_CONNECT_"));
    if (!headers.Open())
        return false;
    for (headers.First(); !headers.ctClientDataSet1->Eof(); headers.ctClientDataSet1->Next()) {
        const int document = IntOf(headers, "_CONNECT_");
        const std::pair<int, int> key{IntOf(headers, "_IDKAG_"), IntOf(headers, "_IDDOG_")};
        FHeaders.insert(document, key);
        FContractDocuments[key] << document;
    }
    TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + SalesKind);
    rows.FieldList = QStringLiteral("CONNECT_,IDNOM_,IDLK_,SUM_");
    rows.SetOrderBy(QStringLiteral("_CONNECT_"));
    if (!rows.Open())
        return false;
    for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.ctClientDataSet1->Next())
        FRows[IntOf(rows, "_CONNECT_")].append({IntOf(rows, "_IDNOM_"), IntOf(rows, "_IDLK_"), rows.GetFieldValue(QStringLiteral("_SUM_")).toDouble()});

    TDnDataSet employees(nullptr, QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));
    employees.FieldList = QStringLiteral("ID_,DESCR_");
    // The employees and items books may fail to open without ending the run: unknown employees
    // show as kUndefined, and rows whose item is unknown are passed over by IsChosenKind.
    if (employees.IsReady && employees.Open())
        for (employees.First(); !employees.ctClientDataSet1->Eof(); employees.ctClientDataSet1->Next())
            FEmployees.insert(IntOf(employees, "_ID_"), TextOf(employees, "_DESCR_"));
    TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    items.FieldList = QStringLiteral("ID_,CODE_,DESCR_,VIDDEYAT_");
    if (items.IsReady && items.Open())
        for (items.First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
        {
            const int id = IntOf(items, "_ID_");
            FItemKinds.insert(id, items.GetFieldValue(QStringLiteral("_VIDDEYAT_")).toInt());
            FItemNames.insert(id, {TextOf(items, "_CODE_"), TextOf(items, "_DESCR_")});
        }
    return true;
}

bool TR9999RepForm::TotalsPass()
{
    SetTotalsFromParams(*Totals, *ParamRecord);
    Totals->SetIFinFilter(QString());
    Totals->SectorId = FSector;
    Totals->SetAccountById(FAccountId);
    Totals->CalculateTotals(false, false);
    if (Broken || Totals->Cancelled)
        return false;
    cds::ClientDataSet* rows = Totals->MainDataSet ? Totals->MainDataSet->ctClientDataSet1 : nullptr;
    TRegisterFields f;
    // Having no totals is not a failure: the documents pass may still have sales to show.
    if (!rows || !rows->Active() || !f.Bind(rows))
        return true;
    const int total = rows->RecordCount();
    int done = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (!ShowProgress(QStringLiteral("Анализ БИ - %1%").arg(Percent(done++, total))))
            return false;
            if (f.Type->AsValue().toString().trimmed() != Totals->TotalsType)
            continue;
        FCurrentSector = RefIdOf(f.IdUa->AsValue());
        if (!InSectors(FCurrentSector))
            continue;
        // Only the opening balance and the credit are taken from the totals. The debit stays 0
        // here because DocumentsPass brings it from the sales documents; taking it in both passes
        // would count sales twice.
        FOpening = MoneyToDouble(MoneyOf(f.RSaldoBDt->AsValue()));
        FCredit = MoneyToDouble(MoneyOf(f.ROborotCt->AsValue()));
        FDebit = 0;
        FTotal = 0;
        if (FOpening == 0 && FCredit == 0)
            continue;
        FCustomer = RefIdOf(f.IdAnl[0]->AsValue());
        FContract = RefIdOf(f.IdAnl[1]->AsValue());
        FCurrentEmployee = 0;
        FItem = 0;
        // 0 stands for no single document: the amount belongs to the customer and contract as a
        // whole.
        SpreadContractDocuments(0);
    }
    return !Broken;
}

bool TR9999RepForm::DocumentsPass()
{
    const int total = int(FJournalOrder.size());
    int done = 0;
    for (int id : FJournalOrder) {
        if (!ShowProgress(QStringLiteral("Анализ документов - %1%").arg(Percent(done++, total))))
            return false;
        const TJournalRecord& r = FJournal[id];
        if (!InSectors(r.Sector))
            continue;
        // For a period from 1 April, a sale of 1000 on 10 April is debit 1000; one on 20 March is
        // opening 1000 if unposted and is skipped if posted. FTotal equals the amount, so the
        // share of each row comes out as the row's own sum.
        FOpening = FDebit = FCredit = 0;
        if (r.Date >= FBegin)
            FDebit = FTotal = r.Total;
        else if (r.Posted)
            continue;   // already in the opening balance of the totals
        else
            FOpening = FTotal = r.Total;
        FCurrentSector = r.Sector;
        SpreadContractDocuments(id);
    }
    return !Broken;
}

void TR9999RepForm::SpreadContractDocuments(int documentId)
{
    // A document replaces the current customer and contract with those of its header; one without
    // a header adds nothing.
    if (documentId != 0) {
        const auto header = FHeaders.constFind(documentId);
        if (header == FHeaders.constEnd())
            return;
        FCustomer = header->first;
        FContract = header->second;
        SpreadDocumentRows(documentId);
        return;
    }
    // The amount of the customer and contract is spread over all their sales documents of the run
    // by each row's share of those documents' total, so that the shares add up to the amount once.
    QList<int> documents;
    // Example: an amount of 300 and documents of 1000 and 500 with rows of 600, 400 and 500. The
    // total is 1500 and the rows get 120, 80 and 100. Rows later dropped by the employee or kind
    // filter take their share with them; it is not moved to the rest.
    double total = 0;
    const auto found = FContractDocuments.find({FCustomer, FContract});
    if (found != FContractDocuments.end())
        for (int document : found->second)
            if (DocumentTotal(document)) {
                // DocumentTotal has just put this document's total into FTotal, which serves here
                // only as its result; the sum over the documents replaces it below.
                documents << document;
                total += FTotal;
            }
    // Rounded before the comparison so that the tiny remainder of adding doubles, such as 0.1 +
    // 0.2 - 0.3 leaves, does not pass for a total to divide by.
    FTotal = KopeckRounded(total);
    if (FTotal != 0) {
        for (int document : documents)
            SpreadDocumentRows(document);
        return;
    }
    // Nothing to spread over: the amount stays whole on the customer's and contract's row, and
    // the documents are named.
    SayNotSpread(documents);
    // Such an amount has no item and so no known activity kind: it counts as "Неопределено", and
    // has no employee either.
    if (FEmployee != 0 || !FKinds.contains(0))
        return;
    FCurrentEmployee = 0;
    FItem = 0;
    // FTotal is 0 at this point, so AddReportAmounts takes the amount whole and does not use this
    // value.
    FRowSum = 0;
    AddReportAmounts();
}

void TR9999RepForm::SayNotSpread(const QList<int>& documents)
{
    const QString party = DimensionName(QStringLiteral("KAG"), FCustomer).trimmed();
    QString contract = QString::number(FContract);
    TDnDataSet contracts(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    contracts.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(FContract));
    if (FContract > 0 && contracts.IsReady && contracts.Open() && contracts.RecordCount() > 0)
        contract = TextOf(contracts, "_DESCR_");
    QString text = QStringLiteral("Анализ оплаты: контрагент ") + party + QStringLiteral(", договор ") + contract
                   + QStringLiteral(": сумма не распределена по строкам, ");
    if (documents.isEmpty()) {
        text += QStringLiteral("документов \"ВЫБЫТИЕ_ТОВАРОВ\" нет");
    } else {
        QStringList names;
        for (int document : documents) {
            // Each of these documents is in FJournal, since only those accepted by DocumentTotal
            // were collected.
            const TJournalRecord& r = FJournal[document];
            names << QStringLiteral("№ ") + r.Number + QStringLiteral(" от ") + r.Date.toString(QStringLiteral("dd.MM.yyyy"));
        }
        text += QStringLiteral("сумма документов равна 0 (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    TTaxRegisterForm::AddMessageLine(text);
}

void TR9999RepForm::SpreadDocumentRows(int documentId)
{
    const int defaultEmployee = ResponsibleEmployee(FCustomer, FCurrentSector);
    const auto rows = FRows.constFind(documentId);
    if (rows == FRows.constEnd())
        return;
    for (const TSalesRow& row : *rows) {
        if (!IsChosenKind(row.Item))
            continue;
        // The employee of the row goes first, and the customer's responsible one fills in for 0.
        // The filter is applied to the result, so a row without an employee can still match the
        // chosen one through its customer.
        const int employee = row.Employee != 0 ? row.Employee : defaultEmployee;
        if (FEmployee != 0 && employee != FEmployee)
            continue;
        FItem = row.Item;
        FCurrentEmployee = employee;
        FRowSum = row.Sum;
        AddReportAmounts();
    }
}

void TR9999RepForm::AddReportAmounts()
{
    // -1 marks a dimension that is not broken down, so its values fold into one line; 0 is a value
    // of its own, meaning that none is known. By customer alone, the rows of customer 5 meet in
    // the key 5, -1, -1, -1 whatever their contract, employee and item.
    const TKey key{FByCustomer ? FCustomer : -1, FByContract ? FContract : -1, FByEmployee ? FCurrentEmployee : -1,
                   FByItem ? FItem : -1};
    TAmounts& a = FReport[key];
    // A share of the amount by the row's part of the total; with no total the amount as it is.
    const auto share = [this](double amount) { return FTotal != 0 ? RoundByFactor(100, amount / FTotal * FRowSum) : amount; };
    // The closing amount takes the same rounded shares as the other columns, so in a line it
    // equals opening plus debit less credit: 100, 50 and 120 give 30.
    if (FOpening != 0) {
        const double s = share(FOpening);
        a.Opening += s;
        a.Closing += s;
    }
    if (FDebit != 0) {
        const double s = share(FDebit);
        a.Debit += s;
        a.Closing += s;
    }
    if (FCredit != 0) {
        const double s = share(FCredit);
        a.Credit += s;
        a.Closing -= s;
    }
}

void TR9999RepForm::WriteReportTable()
{
    // The sheet names the contract and the item of a row by its code and name.
    QHash<int, std::pair<QString, QString>> contractNames;
    if (FByContract) {
        TDnDataSet contracts(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
        if (contracts.IsReady && contracts.Open())
            for (contracts.First(); !contracts.ctClientDataSet1->Eof(); contracts.ctClientDataSet1->Next())
                contractNames.insert(IntOf(contracts, "_ID_"), {TextOf(contracts, "_CODE_"), TextOf(contracts, "_DESCR_")});
    }
    TDnDataSet& t = *ReportTable;
    for (const auto& [key, a] : FReport) {
        const auto [customer, contract, employee, item] = key;
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(customer));
        t.SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(contract));
        t.SetFieldValue(QStringLiteral("_IDLK_"), cds::Value(employee));
        t.SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(item));
        t.SetFieldValue(QStringLiteral("_KAGCODE_"), cds::Value(DimensionName(QStringLiteral("KAG"), customer)));
        t.SetFieldValue(QStringLiteral("_LKFIO_"), cds::Value(DimensionName(QStringLiteral("LK"), employee)));
        const auto contractName = contractNames.value(contract, {QString(), contract > 0 ? kUndefined.trimmed() : QString()});
        // For an id of 0 the two names differ: a missing contract leaves blanks, while a missing
        // item, as on an amount that was not spread, shows "Неопределено" when items are broken
        // down.
        const auto itemName = FItemNames.value(item, {QString(), item > 0 || FByItem ? kUndefined.trimmed() : QString()});
        // The code is the item's whenever items are shown; with contracts shown as well, the name
        // joins both with a slash and the contract's code does not appear.
        QString code = FByItem ? itemName.first : contractName.first;
        QString name = FByItem ? itemName.second : contractName.second;
        if (FByItem && FByContract)
            name = contractName.second + QStringLiteral(" / ") + itemName.second;
        t.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
        t.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(name));
        t.SetFieldValue(QStringLiteral("_BSALDO_"), cds::Value(KopeckRounded(a.Opening)));
        t.SetFieldValue(QStringLiteral("_DOBOROT_"), cds::Value(KopeckRounded(a.Debit)));
        t.SetFieldValue(QStringLiteral("_KOBOROT_"), cds::Value(KopeckRounded(a.Credit)));
        t.SetFieldValue(QStringLiteral("_ESALDO_"), cds::Value(KopeckRounded(a.Closing)));
        t.Post();
    }
}

bool TR9999RepForm::DocumentTotal(int documentId)
{
    const auto r = FJournal.constFind(documentId);
    if (r == FJournal.constEnd())
        return false;
    // The total is handed back through FTotal, which keeps its earlier value when the document is
    // not in FJournal.
    FTotal = r->Total;
    return true;
}

bool TR9999RepForm::IsChosenKind(int itemId)
{
    const auto kind = FItemKinds.constFind(itemId);
    // An item missing from the book has no kind and is refused even when "Неопределено" is ticked;
    // that kind covers items whose number is 0.
    return kind != FItemKinds.constEnd() && FKinds.contains(*kind);
}

int TR9999RepForm::ResponsibleEmployee(int customerId, int sectorId)
{
    const QString sector = FSectorNames.value(sectorId);
    if (sector.isEmpty() || !LocateCounterparty(customerId))
        return 0;
    TDnDataSet& parties = *Counterparties();
    const int manager = IntOf(parties, "_IDOKAG_");
    // For k1C8 the customer's _ID1CKAG_ goes first: with 12 there and 7 in _IDOKAG_ the result is
    // 12, with 0 there it is 7. For kSoft it is 7 in both cases, and for other sectors 0.
    if (sector == k1C8) {
        const int manager1C = IntOf(parties, "_ID1CKAG_");
        return manager1C != 0 ? manager1C : manager;
    }
    return sector == kSoft ? manager : 0;
}

QString TR9999RepForm::DimensionName(const QString& kind, int id)
{
    // A kind other than KAG is taken for an employee. A customer id of 0, or the -1 used when
    // customers are not broken down, gives kUndefined.
    if (kind == QStringLiteral("KAG")) {
        if (!LocateCounterparty(id))
            return kUndefined;
        TDnDataSet& parties = *Counterparties();
        return TextOf(parties, "_CODE_") + QLatin1Char(' ') + TextOf(parties, "_DESCR_");
    }
    const auto name = FEmployees.constFind(id);
    return name != FEmployees.constEnd() ? *name : kUndefined;
}
