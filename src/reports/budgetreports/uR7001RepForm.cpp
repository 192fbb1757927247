/*
 * Fills the report table of one of six registers, chosen by the report key, with one row per entry
 * that passes the method's checks. FormCreate shows the panels the key needs and loads the books,
 * accounts and classification table that the fill methods read later. Ticks and report type reach
 * a run through the parameter row, not straight from the controls, so a run stores the lists
 * first, then calls StartRun, one fill method and FinishRun. A fill method hands one or two
 * conditions to OpenTaxEntries and walks Entries, opening each report row with AddRow and closing
 * it with LinkRow.
 */
#include "reports/budgetreports/uR7001RepForm.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/registers/uNUchet.h"
#include "platform/cds/uClientDataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These keys must match ReportKey exactly for cmdGetReportExecute to find a fill method.
// FormCreate also tests parts of them, "_ИМУЩЕСТВ" for the two property registers and "_ДС" for
// the two cash ones, so a new key containing either part would get those panels or accounts too.
const QString kReceipts = QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА");
const QString kDisposals = QStringLiteral("ОТЧЕТ.НР_ВЫБЫТИЕ_ИМУЩЕСТВА");
const QString kCashIn = QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ДС");
const QString kCashOut = QStringLiteral("ОТЧЕТ.НР_ВЫБЫТИЕ_ДС");
const QString kWages = QStringLiteral("ОТЧЕТ.НР_ОПЛАТА_ТРУДА");
const QString kDirect = QStringLiteral("ОТЧЕТ.НР_ПРЯМЫЕ_РАСХОДЫ_ПРОИЗВОДСТВА");
const QString kGroupsBook = QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ");
const QString kConditionsBook = QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ");

// The accounts of each condition of disposal, in the order the conditions are looked at.
struct TDisposalKind
{
    // Kind and codes are Cyrillic UTF-8 literals, so they have to be read with QString::fromUtf8.
    // Kind is compared with TBookRow::Kind exactly, including case.
    const char* Kind;
    std::initializer_list<const char*> Codes;
};
// Read in both directions: ChosenDisposalAccounts goes from the ticked conditions to the accounts,
// ConditionIdByAccount from an account back to its condition. An account listed under two
// conditions would be reported under the first one that is in the book.
const TDisposalKind kDisposalKinds[] = {
    {"СПИСАНИЕ_ИМУЩЕСТВА_ЗА_НЕПРИГОДНОСТЬЮ", {"Н99.01"}},
    {"ДРУГИЕ_СУЩЕСТВЕННЫЕ_УСЛОВИЯ", {"Н91.02.7", "Н91.02.9"}},
    {"ПО_ДОГОВОРУ_ЗАЙМА", {"Н58.03"}},
    {"ВКЛАД_В_ПРОСТОЕ_ТОВАРИЩЕСТВО", {"Н58.04"}},
    {"НЕДОСТАЧИ_И_ПОТЕРИ", {"Н94"}},
    {"ПЕРЕДАЧА_ОБОСОБЛЕННОМУ_ПОДРАЗДЕЛЕНИЮ", {"Н79.02"}},
};

// Limits one side of an entry to tax accounting. Only the first two letters of the side are used:
// "DT_" gives a test on VIDUCHDT_. The outer parentheses let callers join the text to "and"
// without a space.
QString TaxSide(const QString& side)
{
    return QStringLiteral("(VIDUCH") + side.left(2) + QStringLiteral("_ = ") + SqlText::Quote(QStringLiteral("НУ")) + QLatin1Char(')');
}

// Turns a single account id into a list for IdInCondition. An id of 0 means the account was not
// found and gives an empty list, so 0 is never searched for as if it were an account.
QList<int> One(int id)
{
    return id == 0 ? QList<int>() : QList<int>{id};
}

// The rows of a book of tax accounting: the module's open set when there is one, else read here.
QList<TR7001RepForm::TBookRow> ReadBook(const QString& tableKey, TDnDataSet* kept)
{
    QList<TR7001RepForm::TBookRow> rows;
    // Rows whose id is not above 0 are left out, which lets the rest of the form use 0 for "no
    // condition" or "no group".
    auto read = [&rows](TDnDataSet& set) {
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            if (RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))) > 0)
                rows.append({RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))), set.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed(),
                             set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed()});
    };
    // The module's set is shared, and reading it moves its cursor. The current id is noted before
    // the walk and located again afterwards, so that other users of the set find it on the record
    // where they left it.
    if (kept && kept->ctClientDataSet1 && kept->ctClientDataSet1->Active()) {
        const int at = kept->GetCurrentId();
        read(*kept);
        kept->LocateRecord(QStringLiteral("_ID_"), cds::Value(at), true, cds::LocateDefault);
    } else {
        // A set opened here lives only for this block. If it is not valid or does not open, the
        // book is returned empty and the check list built from it has no lines.
        TDnDataSet set(nullptr, tableKey);
        if (set.IsValid() && set.Open())
            read(set);
    }
    return rows;
}

}  // namespace

TR7001RepForm::TR7001RepForm(const TMDIFormParams& params, QWidget* parent) : TTaxRegisterForm(params, parent)
{
    FormCreate();
}

// A panel that stayed hidden belongs to another register and its list was never filled. Saving it
// would find 0 of 0 lines ticked, take that for "all" and blank the stored filter. isHidden asks
// for the panel's own flag, so the test also works when the form itself is no longer on screen.
TR7001RepForm::~TR7001RepForm()
{
    // Closing keeps the ticked lines and the parameter row.
    if (ctPanelUPV && !ctPanelUPV->isHidden())
        SaveCheckList(ctCheckListBoxUPV, QStringLiteral("_FLTRUPV_"));
    if (ctPanelGVR && !ctPanelGVR->isHidden())
        SaveCheckList(ctCheckListBoxGVR, QStringLiteral("_FLTRGVR_"));
    // Comes after the lists, so that the ticks they have just posted are already in the parameter
    // row.
    WriteParamRow();
}

void TR7001RepForm::FormCreate()
{
    PrepareTaxForm();
    const QString key = ReportKey();
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // Builds a collapsible check list: a header with caption and button, and the list below it.
    // Panel and list both start hidden; FormCreate shows the panel for the registers that use it,
    // and the button opens the list. The header's object name must contain "Header", because
    // ToggleCheckList looks for that word.
    auto checkPanel = [this](const char* panelName, const char* headerName, const char* labelName, const char* buttonName,
                             const char* listName, const QString& caption, QFrame*& panel, QFrame*& header, QLabel*& label,
                             QPushButton*& button, QListWidget*& list) {
        panel = NewPanel(ctPanelMain, panelName);
        header = new QFrame(panel);
        header->setObjectName(QString::fromLatin1(headerName));
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(caption, header);
        label->setObjectName(QString::fromLatin1(labelName));
        button = new QPushButton(QStringLiteral("Изменить..."), header);
        button->setObjectName(QString::fromLatin1(buttonName));
        row->addWidget(label, 1);
        row->addWidget(button);
        list = new QListWidget(panel);
        list->setObjectName(QString::fromLatin1(listName));
        list->hide();
        panel->layout()->addWidget(header);
        panel->layout()->addWidget(list);
        panel->hide();
    };
    checkPanel("ctPanelUPV", "ctPanelUPVHeader", "ctLabelUPV", "ctDnButtonUPV", "ctCheckListBoxUPV",
               QStringLiteral("НУ Условия поступления и выбытия:"), ctPanelUPV, ctPanelUPVHeader, ctLabelUPV, ctDnButtonUPV,
               ctCheckListBoxUPV);
    ctPanelRepType = NewPanel(ctPanelMain, "ctPanelRepType");
    ctComboBoxRepType = NewLabelledCombo(ctPanelRepType, "ctLabelRepType", QStringLiteral("Тип отчета:"), "ctComboBoxRepType",
                                         {QStringLiteral("Прямые расходы текущего периода"), QStringLiteral("Прямые расходы с учетом распределения"),
                                          QStringLiteral("Прямые расходы, подлежащие распределению")},
                                         &ctLabelRepType);
    ctPanelRepType->hide();
    checkPanel("ctPanelGVR", "ctPanelGVRHeader", "ctLabelGVR", "ctDnButtonGVR", "ctCheckListBoxGVR",
               QStringLiteral("НУ группы виды расходов:"), ctPanelGVR, ctPanelGVRHeader, ctLabelGVR, ctDnButtonGVR, ctCheckListBoxGVR);
    if (main) {
        main->addWidget(ctPanelUPV);
        main->addWidget(ctPanelRepType);
        main->addWidget(ctPanelGVR, 1);
        main->addStretch(0);
    }
    connect(ctDnButtonUPV, &QPushButton::clicked, this, [this] { ctDnButtonUPVClick(); });
    connect(ctDnButtonGVR, &QPushButton::clicked, this, [this] { ctDnButtonGVRClick(); });

    TNUchet* module = TNUchet::Current();
    Conditions = ReadBook(kConditionsBook, module ? module->ReceiptDisposalConditions : nullptr);
    ExpenseGroups = ReadBook(kGroupsBook, module ? module->ExpenseKindGroups : nullptr);
    // NpvId and PropertyAccounts are set only for the two property registers. In the other four
    // NpvId stays 0 and the account list empty.
    if (key.contains(QStringLiteral("_ИМУЩЕСТВ"))) {
        ctPanelUPV->show();
        NpvId = AccountIdByCode(QStringLiteral("НПВ"));
        PropertyAccounts = ChartIdsByCodes(CodeList({"Н01", "Н04", "Н08", "Н07", "Н10", "Н21", "Н41", "Н43"}));
        FillCheckList(ctCheckListBoxUPV, QStringLiteral("_FLTRUPV_"), Conditions);
    }
    if (key.contains(QStringLiteral("_ДС"))) {
        CashAccounts = ChartIdsByCodes(CodeList({" 50", " 51", " 52", " 55"}));
        const QList<TBookRow> kinds = ReadBook(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"), nullptr);
        // Gives the id of the first row of that kind, ignoring case, or 0 when there is none. It
        // holds the local list by reference and so can be called only inside this block.
        auto kindId = [&kinds](const QString& kind) {
            for (const TBookRow& r : kinds)
                if (r.Kind.compare(kind, Qt::CaseInsensitive) == 0)
                    return r.Id;
            return 0;
        };
        // Receipts and disposals use different tables, but FillCashMovements reads whichever one
        // is in Classification. The choice here must therefore agree with the flag
        // cmdGetReportExecute passes to it.
        Classification = key == kCashIn ? CashReceiptTable(CashAccounts, ChartIdsByCodes, kindId)
                                        : CashDisposalTable(CashAccounts, ChartIdsByCodes, kindId);
    }
    if (key == kWages) {
        Classification = WageExpenseTable(ChartIdsByCodes, [this](const QString& kind) { return GroupIdByKind(kind); });
    }
    if (key == kDirect) {
        ctPanelRepType->show();
        ctPanelGVR->show();
        const int type = ParamId(QStringLiteral("_REPTYPE_"));
        // A stored type outside 0 to 2 is shown as the first line, so the combo box is never left
        // without a selection.
        ctComboBoxRepType->setCurrentIndex(type >= 0 && type <= 2 ? type : 0);
        FillCheckList(ctCheckListBoxGVR, QStringLiteral("_FLTRGVR_"), ExpenseGroups);
    }
    // Connected only after the stored type has been set above. Connected earlier, restoring the
    // selection would itself write to the parameter row.
    connect(ctComboBoxRepType, &QComboBox::currentIndexChanged, this, [this](int i) { ctComboBoxRepTypeChange(i); });
}

// Stores the new report type at once; FillDirectCosts later reads it from the parameter row, not
// from the combo box. An index of -1 means nothing is selected and is not stored.
void TR7001RepForm::ctComboBoxRepTypeChange(int index)
{
    if (index < 0 || !ParamRecord)
        return;
    // Edit is called only from the browse state. A row already being edited or inserted keeps its
    // pending changes, and they are posted together with this one.
    if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    ParamRecord->SetFieldValue(QStringLiteral("_REPTYPE_"), cds::Value(index), true);
    ParamRecord->Post();
}

void TR7001RepForm::ctDnButtonUPVClick()
{
    ToggleCheckList(ctCheckListBoxUPV);
}

void TR7001RepForm::ctDnButtonGVRClick()
{
    ToggleCheckList(ctCheckListBoxGVR);
}

// Used by the fill methods during a run, so each part that is not a number is reported to the user
// there. FillCheckList parses the same text without collecting the rejected parts and so reports
// nothing while the form opens.
QList<int> TR7001RepForm::StoredIds(const QString& fieldKey)
{
    QStringList rejected;
    const QList<int> ids = ParseIdList(ParamText(fieldKey), &rejected);
    for (const QString& part : rejected)
        AddMessageLine(QStringLiteral("Отчет \"") + (Report ? Report->Title : QString()) + QStringLiteral("\": в сохраненном отборе \"")
                       + part + QStringLiteral("\" не является кодом элемента и пропущено"));
    return ids;
}

void TR7001RepForm::FillCheckList(QListWidget* list, const QString& fieldKey, const QList<TBookRow>& book)
{
    list->clear();
    const QList<int> stored = ParseIdList(ParamText(fieldKey));
    // No stored ids means no filter, so every line starts ticked. With "3,7" stored, only the rows
    // with ids 3 and 7 are ticked, and a row added to the book since then appears unticked.
    const bool all = stored.isEmpty();
    for (const TBookRow& row : book) {
        // Passing the list to the constructor adds the item to it and makes the list its owner.
        // The book id goes into Qt::UserRole, where SaveCheckList reads it back.
        auto* item = new QListWidgetItem(row.Descr, list);
        item->setData(Qt::UserRole, row.Id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(all || stored.contains(row.Id) ? Qt::Checked : Qt::Unchecked);
    }
}

void TR7001RepForm::SaveCheckList(QListWidget* list, const QString& fieldKey)
{
    if (!list || !ParamRecord || !ParamRecord->ctClientDataSet1 || !ParamRecord->ctClientDataSet1->Active())
        return;
    QList<int> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids.append(list->item(i)->data(Qt::UserRole).toInt());
    // When every line is ticked the field is left blank rather than filled with all the ids, so
    // rows added to the book later are included too. With 6 lines, ticking those with ids 4 and 9
    // stores "4,9"; ticking all 6 stores nothing.
    const QString value = ids.size() == list->count() ? QString() : JoinIds(ids);
    // An unchanged choice leaves the row alone, which avoids an edit and post on each run and on
    // closing.
    if (ParamText(fieldKey) == value)
        return;
    if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    ParamRecord->SetFieldValue(fieldKey, cds::Value(value), true);
    ParamRecord->Post();
}

// Opens or closes the list under its header. A panel without a header child is left as it is,
// since a list hidden there would have no button to bring it back.
void TR7001RepForm::ToggleCheckList(QListWidget* list)
{
    auto* panel = qobject_cast<QFrame*>(list->parentWidget());
    if (!panel)
        return;
    bool hasHeader = false;
    for (QObject* child : panel->children())
        if (child->objectName().toUpper().contains(QStringLiteral("HEADER")))
            hasHeader = true;
    if (!hasHeader)
        return;
    // isHidden reports the list's own flag, not whether it can be seen on screen, so the toggle
    // does not depend on the state of the parent widgets.
    list->setVisible(list->isHidden());
}

void TR7001RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR7001RepForm::cmdGetReportExecute()
{
    // The fill methods read the filter from the parameter row, so the ticks must be stored before
    // the run starts. Otherwise the report would use the previous choice.
    if (!ctPanelUPV->isHidden())
        SaveCheckList(ctCheckListBoxUPV, QStringLiteral("_FLTRUPV_"));
    if (!ctPanelGVR->isHidden())
        SaveCheckList(ctCheckListBoxGVR, QStringLiteral("_FLTRGVR_"));
    if (!StartRun())
        return;
    const QString key = ReportKey();
    try {
        if (key == kReceipts)
            FillPropertyReceipts();
        else if (key == kDisposals)
            FillPropertyDisposals();
        else if (key == kCashIn || key == kCashOut)
            FillCashMovements(key == kCashOut);
        else if (key == kWages)
            FillWageExpenses();
        else if (key == kDirect)
            FillDirectCosts();
        else {
            // A key with no fill method drops the entries and ends without FinishRun.
            Entries.reset();
            return;
        }
    } catch (...) {
        // Releases the entries before the exception goes on to the caller, so a failed run does
        // not keep them.
        Entries.reset();
        throw;
    }
    // Also reached when a fill method returns early because OpenTaxEntries or StepProgress gave
    // false. The rows posted up to that point stay in the report table.
    FinishRun();
}

// Opens a new report row and leaves it unposted. The caller writes the remaining fields and must
// end with LinkRow, so no early return or skip may come between the two calls.
void TR7001RepForm::AddRow(const QDate& date)
{
    ReportTable->Insert();
    ReportTable->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date), true);
}

// Adds the drill-down to the entry's document and posts the row. It reads the current entry, so
// Entries must not have moved since AddRow.
void TR7001RepForm::LinkRow()
{
    ReportTable->SetFieldValue(QStringLiteral("_FORMPARAM_"), cds::Value(QStringLiteral("IDDOC")), true);
    ReportTable->SetFieldValue(QStringLiteral("_FORMVALUE_"), cds::Value(EntryId(QStringLiteral("_CONNECT_"))), true);
    ReportTable->Post();
}

QString TR7001RepForm::DocumentKindName()
{
    return BookNames(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")).value(EntryId(QStringLiteral("_IDCODE_")));
}

// Takes two groups of tax entries: those crediting "НПВ", which are receipts, and those debiting
// it against "Н10" or "Н41", which are returns of stock. On the "НПВ" side the first analytic is
// the counterparty, the second the contract and the third the condition of receipt, so both the
// filter and the texts follow that side.
void TR7001RepForm::FillPropertyReceipts()
{
    const QList<int> chosen = StoredIds(QStringLiteral("_FLTRUPV_"));
    // Judged by the stored text and not by the parsed ids, so text whose parts were all rejected
    // still counts as a filter.
    const bool filtered = !ParamText(QStringLiteral("_FLTRUPV_")).isEmpty();
    const QList<int> npv = One(NpvId);
    QString c1 = IdInCondition(QStringLiteral("IDACCCT_"), npv) + QStringLiteral("and") + TaxSide(QStringLiteral("CT_"));
    QString c2 = IdInCondition(QStringLiteral("IDACCDT_"), npv) + QStringLiteral("and") + TaxSide(QStringLiteral("DT_"));
    if (filtered) {
        c1 += QStringLiteral("and") + IdInCondition(QStringLiteral("IDANL3CT_"), chosen);
        c2 += QStringLiteral("and") + IdInCondition(QStringLiteral("IDANL3DT_"), chosen);
    }
    c2 += QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCCT_"), ChartIdsByCodes(CodeList({"Н10", "Н41"})));
    if (!OpenTaxEntries(c1, c2))
        return;
    const QString contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), counterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    TDnDataSet& e = *Entries;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        double amount = e.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        double quantity = e.GetFieldValue(QStringLiteral("_COL_")).toDouble();
        // An entry with an amount but no quantity, or the reverse, still gets a row; only one with
        // neither is passed over.
        if (amount == 0 && quantity == 0)
            continue;
        // A receipt has "НПВ" on the credit; a return of stock on the debit, with its signs turned.
        const bool returned = NpvId != 0 && EntryId(QStringLiteral("_IDACCDT_")) == NpvId;
        const QString npvSide = returned ? QStringLiteral("DT_") : QStringLiteral("CT_");
        const QString ownSide = returned ? QStringLiteral("CT_") : QStringLiteral("DT_");
        // A return of 3 units for 150 is written as -3 and -150, so it lowers the totals of the
        // receipts. An entry with "НПВ" on both sides counts as a return, because the debit is
        // tested first.
        if (returned) {
            amount = -amount;
            quantity = -quantity;
        }
        AddRow(e.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate());
        ReportTable->SetFieldValue(QStringLiteral("_IDUPV_"), cds::Value(EntryAnalytic(3, npvSide)), true);
        WriteClippedText(*ReportTable, QStringLiteral("_REASON_"),
                         BookNames(counterparties).value(EntryAnalytic(1, npvSide)) + QLatin1Char('(')
                             + BookNames(contracts).value(EntryAnalytic(2, npvSide)) + QLatin1Char(')'));
        WriteClippedText(*ReportTable, QStringLiteral("_DESCR_"), DocumentKindName());
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(amount), true);
        ReportTable->SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity), true);
        const int own = EntryId(QStringLiteral("_IDACC") + ownSide);
        // The object is named only when the account opposite "НПВ" is a property account, where
        // the first analytic is taken as the object. For other accounts the field is not written.
        if (PropertyAccounts.contains(own))
            WriteClippedText(*ReportTable, QStringLiteral("_OBJDESCR_"), BookNames(AnalyticBook(own, 1)).value(EntryAnalytic(1, ownSide)));
        LinkRow();
    }
}

// Gives the accounts of the ticked conditions in the order of kDisposalKinds. A condition missing
// from the book counts as not ticked, and a code missing from the chart is dropped. With only
// "ПО_ДОГОВОРУ_ЗАЙМА" ticked, the result is the id of "Н58.03" alone.
QList<int> TR7001RepForm::ChosenDisposalAccounts()
{
    const QList<int> stored = StoredIds(QStringLiteral("_FLTRUPV_"));
    const bool all = ParamText(QStringLiteral("_FLTRUPV_")).isEmpty();
    QList<int> ids;
    for (const TDisposalKind& k : kDisposalKinds) {
        bool ticked = false;
        for (const TBookRow& row : Conditions)
            if (row.Kind == QString::fromUtf8(k.Kind) && (all || stored.contains(row.Id)))
                ticked = true;
        if (!ticked)
            continue;
        for (const char* code : k.Codes)
            if (const int id = AccountIdByCode(QString::fromUtf8(code)); id != 0)
                ids.append(id);
    }
    return ids;
}

// Finds the condition that a disposal account stands for: the id of "Н91.02.9" leads to the row
// "ДРУГИЕ_СУЩЕСТВЕННЫЕ_УСЛОВИЯ". The result is 0 when the account is not in the table or its
// condition is not in the book.
int TR7001RepForm::ConditionIdByAccount(int accountId)
{
    // A code missing from the chart also yields 0, so without this test an entry with no account
    // would match the first such code.
    if (accountId == 0)
        return 0;
    for (const TDisposalKind& k : kDisposalKinds)
        for (const char* code : k.Codes)
            if (AccountIdByCode(QString::fromUtf8(code)) == accountId)
                for (const TBookRow& row : Conditions)
                    if (row.Kind == QString::fromUtf8(k.Kind))
                        return row.Id;
    return 0;
}

// Joins two sources: debits of "НПВ", which carry the condition as their third analytic, and
// debits of the chosen disposal accounts against property, where the account itself tells the
// condition. The ticks therefore filter the first by analytic and the second by account.
void TR7001RepForm::FillPropertyDisposals()
{
    const QList<int> chosen = StoredIds(QStringLiteral("_FLTRUPV_"));
    QString c1 = IdInCondition(QStringLiteral("IDACCDT_"), One(NpvId)) + QStringLiteral("and") + TaxSide(QStringLiteral("DT_"));
    if (!ParamText(QStringLiteral("_FLTRUPV_")).isEmpty())
        c1 += QStringLiteral("and") + IdInCondition(QStringLiteral("IDANL3DT_"), chosen);
    const QList<int> disposal = ChosenDisposalAccounts();
    // Stays blank when no ticked condition has an account, leaving only the entries on "НПВ".
    QString c2;
    if (!disposal.isEmpty())
        c2 = IdInCondition(QStringLiteral("IDACCDT_"), disposal) + QStringLiteral("and") + TaxSide(QStringLiteral("DT_")) + QStringLiteral("and")
             + IdInCondition(QStringLiteral("IDACCCT_"), PropertyAccounts);
    if (!OpenTaxEntries(c1, c2))
        return;
    const QList<int> sales = ChartIdsByCodes(CodeList({"Н90"}));
    TDnDataSet& e = *Entries;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        const double quantity = e.GetFieldValue(QStringLiteral("_COL_")).toDouble();
        // Disposals are listed by quantity: an entry with an amount but no quantity is passed over
        // here, while FillPropertyReceipts would keep it.
        if (quantity == 0)
            continue;
        const int debit = EntryId(QStringLiteral("_IDACCDT_"));
        const int credit = EntryId(QStringLiteral("_IDACCCT_"));
        int condition = 0;
        // The check for 0 matters when "НПВ" is not in the chart: an entry without a debit account
        // would otherwise be taken for one on "НПВ".
        if (NpvId != 0 && debit == NpvId)
            condition = EntryAnalytic(3, QStringLiteral("DT_"));
        else if (disposal.contains(debit))
            condition = ConditionIdByAccount(debit);
        const QDate date = e.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        AddRow(date);
        ReportTable->SetFieldValue(QStringLiteral("_IDUPV_"), cds::Value(condition), true);
        WriteClippedText(*ReportTable, QStringLiteral("_REASON_"),
                         e.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed() + QStringLiteral(" от ")
                             + date.toString(QStringLiteral("dd.MM.yyyy")));
        WriteClippedText(*ReportTable, QStringLiteral("_DESCR_"), DocumentKindName());
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), e.GetFieldValue(QStringLiteral("_SUM_")), true);
        ReportTable->SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity), true);
        // Tells which analytic of the credit account holds the object: the first for property
        // accounts, the second for those found under "Н90". With 0 the object is not written.
        const int position = PropertyAccounts.contains(credit) ? 1 : sales.contains(credit) ? 2 : 0;
        if (position != 0)
            WriteClippedText(*ReportTable, QStringLiteral("_OBJDESCR_"),
                             BookNames(AnalyticBook(credit, position)).value(EntryAnalytic(position, QStringLiteral("CT_"))));
        LinkRow();
    }
}

// One method serves both directions by swapping sides. For disposals cash is on the credit and the
// debit is classified; for receipts it is the other way round. Unlike the other fill methods it
// adds no TaxSide condition.
void TR7001RepForm::FillCashMovements(bool disposals)
{
    const QString cashSide = disposals ? QStringLiteral("CT_") : QStringLiteral("DT_");
    const QString otherSide = disposals ? QStringLiteral("DT_") : QStringLiteral("CT_");
    if (!OpenTaxEntries(IdInCondition(QStringLiteral("IDACC") + cashSide, CashAccounts)))
        return;
    const QString contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), counterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    const QString otherKinds = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ");
    TDnDataSet& e = *Entries;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        const cds::Value amount = e.GetFieldValue(QStringLiteral("_SUM_"));
        const cds::Value currency = e.GetFieldValue(QStringLiteral("_SUMCUR_"));
        // An entry with only a currency amount is kept, and so is one with only a rouble amount.
        if (amount.toDouble() == 0 && currency.toDouble() == 0)
            continue;
        const int corr = EntryId(QStringLiteral("_IDACC") + otherSide);
        const int n = AnalyticPosition(corr, contracts);
        const int m = AnalyticPosition(corr, counterparties);
        // Starts with the contract, preceded by the counterparty when the account has both
        // analytics. A counterparty without a contract is not named in the text, yet it still
        // counts in the classification below through the last argument of FindCashFlowRow.
        QString basis;
        if (n != 0) {
            basis = BookNames(contracts).value(EntryAnalytic(n, otherSide));
            if (m != 0)
                basis = BookNames(counterparties).value(EntryAnalytic(m, otherSide)) + QStringLiteral(", ") + basis + QStringLiteral(", ");
        }
        basis += e.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QStringLiteral(" на основании: ") + DocumentKindName()
                 + QStringLiteral(" №") + e.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed();
        // The kind comes from the item of other income and expenses in the entry, and stays 0 when
        // the opposite account has no such analytic.
        int kind = 0;
        if (const int k = AnalyticPosition(corr, otherKinds); k != 0)
            kind = RefIdOf(BookColumn(otherKinds, QStringLiteral("_IDVPDR_")).value(EntryAnalytic(k, otherSide)));
        const int index = FindCashFlowRow(Classification, corr, kind, m != 0);
        // An entry that no classification row fits is still reported, with the texts of an empty
        // row, so its amounts are not lost from the register.
        const TVRDDS row = index >= 0 ? Classification[size_t(index)] : TVRDDS{};
        AddRow(e.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate());
        WriteClippedText(*ReportTable, QStringLiteral("_REASON_"), basis);
        WriteClippedText(*ReportTable, QStringLiteral("_VIDRASDOH_"), row.Descr);
        if (disposals)
            WriteClippedText(*ReportTable, QStringLiteral("_OBJREASON_"), row.Extra);
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), amount, true);
        ReportTable->SetFieldValue(QStringLiteral("_SUMCUR_"), currency, true);
        LinkRow();
    }
}

// Takes credits of "Н70" and "Н97.01" but leaves out transfers that would count twice. If 120 goes
// from "Н70" to "Н97.01" and 10 of it is later written off to a cost account, only the 10 gets a
// row now and the rest follows as it is written off. Debits of "Н69" are left out of both
// conditions.
void TR7001RepForm::FillWageExpenses()
{
    const QList<int> a = ChartIdsByCodes(CodeList({"Н97.01"}));
    const QList<int> b = ChartIdsByCodes(CodeList({"Н69"}));
    const QList<int> c = ChartIdsByCodes(CodeList({"Н70"}));
    const QString c1 = IdInCondition(QStringLiteral("IDACCCT_"), c) + QStringLiteral("and") + TaxSide(QStringLiteral("CT_"))
                       + QStringLiteral("and not ") + IdInCondition(QStringLiteral("IDACCDT_"), b + a);
    const QString c2 = IdInCondition(QStringLiteral("IDACCCT_"), a) + QStringLiteral("and") + TaxSide(QStringLiteral("CT_"))
                       + QStringLiteral("and not ") + IdInCondition(QStringLiteral("IDACCDT_"), b);
    if (!OpenTaxEntries(c1, c2))
        return;
    const QString employees = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), accruals = QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ");
    TDnDataSet& e = *Entries;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        const int debit = EntryId(QStringLiteral("_IDACCDT_"));
        // Analytics are numbered from 1 and the array from 0, hence the shift by one. All five are
        // passed because the place of the expense group depends on the debit account.
        std::array<int, 5> analytics{};
        for (int p = 1; p <= 5; ++p)
            analytics[size_t(p - 1)] = EntryAnalytic(p, QStringLiteral("DT_"));
        const int group = DebitExpenseGroup(debit, analytics);
        const int index = FindWageRow(Classification, debit, group);
        const TVRDDS row = index >= 0 ? Classification[size_t(index)] : TVRDDS{};
        QString groupText;
        // A classification row marked "GVR" is completed with the name of the entry's expense
        // group; other rows use their own text alone.
        if (row.Extra == QStringLiteral("GVR"))
            for (const TBookRow& r : ExpenseGroups)
                if (r.Id == group)
                    groupText = r.Descr;
        const int credit = EntryId(QStringLiteral("_IDACCCT_"));
        AddRow(e.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate());
        // The employee and the kind of accrual are looked up on the credit account and written
        // only if it has those analytics, as "Н70" and "Н97.01" may be set up differently.
        if (const int n = AnalyticPosition(credit, employees); n != 0)
            ReportTable->SetFieldValue(QStringLiteral("_IDSOTR_"), cds::Value(EntryAnalytic(n, QStringLiteral("CT_"))), true);
        if (const int m = AnalyticPosition(credit, accruals); m != 0)
            WriteClippedText(*ReportTable, QStringLiteral("_VIDRASDOH_"), BookNames(accruals).value(EntryAnalytic(m, QStringLiteral("CT_"))));
        WriteClippedText(*ReportTable, QStringLiteral("_OBJDESCR_"), row.Descr + groupText);
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), e.GetFieldValue(QStringLiteral("_SUM_")), true);
        LinkRow();
    }
}

void TR7001RepForm::FillDirectCosts()
{
    const QString costItems = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
    QString f;
    // The ticks name expense groups while entries carry cost items. The groups are therefore
    // turned into the items whose _IDVIDRASH_ is one of them, and the first debit analytic is
    // limited to those items.
    if (!ParamText(QStringLiteral("_FLTRGVR_")).isEmpty()) {
        const QList<int> groups = StoredIds(QStringLiteral("_FLTRGVR_"));
        QList<int> items;
        for (const auto& [id, group] : BookColumn(costItems, QStringLiteral("_IDVIDRASH_")).asKeyValueRange())
            if (groups.contains(RefIdOf(group)))
                items.append(id);
        // Sorting gives the same choice the same condition text, whatever order the book's column
        // is walked in.
        std::sort(items.begin(), items.end());
        f = QStringLiteral("and") + IdInCondition(QStringLiteral("IDANL1DT_"), items);
    }
    const QList<int> k = ChartIdsByCodes(CodeList({"Н25.01"}));
    const int type = ParamId(QStringLiteral("_REPTYPE_"));
    // Type 2 looks at what was gathered on "Н25.01" itself; types 0 and 1 look at the four
    // production accounts.
    const QList<int> d = type == 2 ? k : ChartIdsByCodes(CodeList({"Н20.01", "Н23.01", "Н28.01", "Н29.01"}));
    const QString base = IdInCondition(QStringLiteral("IDACCDT_"), d) + QStringLiteral("and") + TaxSide(QStringLiteral("DT_")) + f;
    QString c1, c2;
    // Type 0 uses this condition alone, so costs that reached production from "Н25.01" are left
    // out. Type 2 uses only the second condition, and type 1 fills both.
    if (type != 2)
        c1 = base + QStringLiteral("and not ") + IdInCondition(QStringLiteral("IDACCCT_"), k);
    if (type != 0)
        c2 = base;
    if (!OpenTaxEntries(c1, c2))
        return;
    TDnDataSet& e = *Entries;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        const int debit = EntryId(QStringLiteral("_IDACCDT_"));
        const QString book = AnalyticBook(debit, 1);
        // The group is read through the cost item, from the book that the debit account has as its
        // first analytic. An account without that analytic gives 0, and the row is written with a
        // blank group name.
        const int group = book.isEmpty() ? 0 : RefIdOf(BookColumn(book, QStringLiteral("_IDVIDRASH_")).value(EntryAnalytic(1, QStringLiteral("DT_"))));
        QString groupName;
        for (const TBookRow& r : ExpenseGroups)
            if (r.Id == group && group != 0)
                groupName = r.Descr;
        AddRow(e.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate());
        WriteClippedText(*ReportTable, QStringLiteral("_VIDRASDOH_"), groupName);
        WriteClippedText(*ReportTable, QStringLiteral("_DESCR_"), e.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), e.GetFieldValue(QStringLiteral("_SUM_")), true);
        LinkRow();
    }
}
