/*
 * Builds one of two purchase registers for a period from a single parameter form. A run first
 * copies the parameters into fields, then empties and orders the report table, and after that one
 * builder fills it; the helpers read those fields, so they give right answers only once a run has
 * set them. The standard register walks the document journal and turns the rows of accepted
 * receipts, and optionally of advance reports, into lines. The contract register writes a line per
 * contract and then goes through the accounting entries to add up what was paid. Account codes are
 * cached for the length of a run, and the larger data sets are opened for the run and freed after
 * it.
 */
#include "reports/budgetreports/uR2071RepForm.h"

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
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

using namespace BudgetRow;

namespace {

const QString kStandardOrder = QStringLiteral("_DATEZ_;NOMDESCR_");
// The contract register looks its lines up by this key while adding payments, with the
// counterparty first and the contract second, so the order of the two fields must match the
// FindKey call in BuildContractRegister.
const QString kContractOrder = QStringLiteral("_IDKAG_;IDDOC_");
const QString kAdvanceReport = QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ");

// The kind code of a document kind id ("ПОСТУПЛЕНИЕ_МПЗ"); empty when the catalogue lacks it.
QString KindCodeOf(int kindId)
{
    TDnDataContext* context = DnDataContext();
    TDnDataSet* kinds = context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")) : nullptr;
    if (kindId == 0 || !kinds || !kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), true, cds::LocateDefault))
        return QString();
    // The text is read out at once, so callers don't depend on where the shared catalogue's cursor
    // stands later.
    return TextOf(*kinds, "_KIND_");
}

}  // namespace

const QString TR2071RepForm::StandardKey = QStringLiteral("ОТЧЕТ.РЕЕСТР_ЗАКУПОК");
const QString TR2071RepForm::ContractKey = QStringLiteral("ОТЧЕТ.РЕЕСТР_ЗАКУПОК_ТАРЕН");

TR2071RepForm::TR2071RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2071RepForm::~TR2071RepForm()
{
    // Deleting null pointers does nothing, so this holds whether or not a run has opened the sets.
    FreeRunSets();
}

void TR2071RepForm::FormCreate()
{
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ctRefChoiceFrameKAG = NewPanelChoiceFrame(*this, ctPanelKAG, "ctPanelKAG", "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"),
                                              QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), true);

    TypeFormButtons = NewParamRadioGroup(*this, ctDBRadioGroupTypeForm, "ctDBRadioGroupTypeForm", QStringLiteral(" Тип формы "),
                                         {QStringLiteral("Типовая"), QStringLiteral("для Тарена")}, QStringLiteral("_TYPEFORM_"),
                                         [this] { ApplicationEvents1Idle(); });

    ctPanelParam = new QFrame(ctPanelMain);
    ctPanelParam->setObjectName(QStringLiteral("ctPanelParam"));
    auto* params = new QVBoxLayout(ctPanelParam);
    params->setContentsMargins(0, 0, 0, 0);
    auto box = [this, params](QCheckBox*& target, const char* name, const QString& caption) {
        target = new QCheckBox(caption, ctPanelParam);
        target->setObjectName(QString::fromLatin1(name));
        params->addWidget(target);
    };
    box(ctDBCheckBoxGK, "ctDBCheckBoxGK", QStringLiteral("Включать госконтракты"));
    box(ctDBCheckBoxAvOth, "ctDBCheckBoxAvOth", QStringLiteral("Включать поступление через подотчетных лиц"));
    box(ctDBCheckBoxSUM, "ctDBCheckBoxSUM", QStringLiteral("Анализировать сумму"));
    ctPanelSUM = new QFrame(ctPanelParam);
    ctPanelSUM->setObjectName(QStringLiteral("ctPanelSUM"));
    auto* sumRow = new QHBoxLayout(ctPanelSUM);
    sumRow->setContentsMargins(0, 0, 0, 0);
    sumRow->addWidget(new QLabel(QStringLiteral("Максимальная сумма сделки:"), ctPanelSUM));
    ctDBEditMaxSum = new QLineEdit(ctPanelSUM);
    ctDBEditMaxSum->setObjectName(QStringLiteral("ctDBEditMaxSum"));
    sumRow->addWidget(ctDBEditMaxSum);
    params->addWidget(ctPanelSUM);
    const QList<TParamCheckBox> boxes{{ctDBCheckBoxGK, QStringLiteral("_ISGK_")},
                                      {ctDBCheckBoxAvOth, QStringLiteral("_ISAVOTC_")},
                                      {ctDBCheckBoxSUM, QStringLiteral("_ISSUM_")}};
    // The boxes are filled before their signals are connected. Otherwise loading would write back
    // to the parameter record and run ApplicationEvents1Idle, which uses ctPanelOrder before it
    // has been created further down.
    LoadParamCheckBoxes(ParamRecord, boxes);
    // The list is captured by value because the handlers outlive this method. A toggle of one box
    // stores all three.
    for (const TParamCheckBox& b : boxes)
        connect(b.Box, &QAbstractButton::toggled, this, [this, boxes] {
            StoreParamCheckBoxes(ParamRecord, boxes);
            ApplicationEvents1Idle();
        });
    if (ParamRecordReady(ParamRecord))
        ctDBEditMaxSum->setText(QString::number(ParamRecord->GetFieldValue(QStringLiteral("_MAXSUM_")).toDouble(), 'f', 2));
    connect(ctDBEditMaxSum, &QLineEdit::editingFinished, this, [this] {
        if (!ParamRecordReady(ParamRecord))
            return;
        QString text = ctDBEditMaxSum->text().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_MAXSUM_"), cds::Value(text.toDouble()));
        ParamRecord->Post();
    });

    ctPanelOrder = new QFrame(ctPanelMain);
    ctPanelOrder->setObjectName(QStringLiteral("ctPanelOrder"));
    auto* orderRow = new QHBoxLayout(ctPanelOrder);
    orderRow->setContentsMargins(0, 0, 0, 0);
    orderRow->addWidget(new QLabel(QStringLiteral("Сортировать по:"), ctPanelOrder));
    ctComboBoxOrder = new QComboBox(ctPanelOrder);
    ctComboBoxOrder->setObjectName(QStringLiteral("ctComboBoxOrder"));
    ctComboBoxOrder->addItems({QStringLiteral("Контрагенту"), QStringLiteral("Дате договора")});
    // Position 1 is the date order, and BuildContractRegister tests for that index, so the items
    // can't be reordered on their own. The choice is kept in the combo box alone and not in the
    // parameter record.
    ctComboBoxOrder->setCurrentIndex(1);
    orderRow->addWidget(ctComboBoxOrder);

    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelKAG);
        main->addWidget(ctDBRadioGroupTypeForm);
        main->addWidget(ctPanelParam);
        main->addWidget(ctPanelOrder);
        main->addStretch(1);
    }
    ApplicationEvents1Idle();
}

// Shows the controls that fit the form type chosen. With no radio button checked the group returns
// -1, and then both the parameter panel and the order panel are hidden. It also runs directly
// after toggles, so the form follows a click without waiting for idle time.
void TR2071RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    const int type = TypeFormButtons ? TypeFormButtons->checkedId() : 0;
    ctPanelParam->setVisible(type == 0);
    ctPanelOrder->setVisible(type == 1);
    TDnDataContext* context = DnDataContext();
    ctDBCheckBoxGK->setVisible(context && context->BudgetMode());
    // The limit's panel depends on its own check box as well as on the form type, so switching
    // types doesn't bring it back for an unticked box.
    ctPanelSUM->setVisible(type == 0 && ctDBCheckBoxSUM->isChecked());
}

void TR2071RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Takes a snapshot of the parameters, prepares the table and hands over to the builder of the
// chosen type. The builders' results aren't used here: cleanup is the same whether the report was
// built, the run was stopped or nothing was found.
void TR2071RepForm::cmdGetReportExecute()
{
    if (!StartBudgetRun(*this, true, false))
        return;
    TDnDataSet& p = *ParamRecord;
    FAvOtc = ParamFlag(ParamRecord, QStringLiteral("_ISAVOTC_"));
    FBySum = ParamFlag(ParamRecord, QStringLiteral("_ISSUM_"));
    FMaxSum = p.GetFieldValue(QStringLiteral("_MAXSUM_")).toDouble();
    FSupplier = RefIdOf(p.GetFieldValue(QStringLiteral("_IDKAG_")));
    FEntity = RefIdOf(p.GetFieldValue(QStringLiteral("_IDURL_")));
    FBegin = p.GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    FEnd = p.GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    FIFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    // Codes remembered from an earlier run are dropped, so changes made to the chart of accounts
    // since then are seen.
    FAccountCodes.clear();
    const bool contracts = TypeFormButtons->checkedId() == 1;
    // The order is chosen before filling because the contract register searches the table by its
    // index while it runs; the standard one needs the date and name order for output.
    if (!OpenReportTableAfresh(*ReportTable, contracts ? kContractOrder : kStandardOrder))
        return;
    if (contracts)
        BuildContractRegister();
    else
        BuildStandardRegister();
    FreeRunSets();
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// The pointers are set to null as well as deleted: AddItemLine opens the asset book only when
// FAssets is null, and the destructor calls this again.
void TR2071RepForm::FreeRunSets()
{
    delete FAssets;
    FAssets = nullptr;
    delete FContracts;
    FContracts = nullptr;
    delete FEntries;
    FEntries = nullptr;
}

// Limits a journal to the run's period, legal entity and source of finance. Both end dates are
// included; an entity of 0 or an empty source adds no condition. The document journal and the
// entry journal share it, so both registers treat the period alike.
void TR2071RepForm::AddPeriodConditions(TDnDataSet& set)
{
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FBegin), QStringLiteral(">="));
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FEnd), QStringLiteral("<="));
    if (FEntity != 0)
        set.AddCondition(set.IdTerm(QStringLiteral("IDURL_"), FEntity));
    // The source of finance is the user's text: it reaches the selection as a bound value.
    if (!FIFin.isEmpty())
        set.AddCondition(set.TextTerm(QStringLiteral("IFIN_"), set.PadValue(QStringLiteral("_IFIN_"), FIFin)));
}

bool TR2071RepForm::BuildStandardRegister()
{
    QList<int> kinds;
    QStringList names{QStringLiteral("ПОСТУПЛЕНИЕ_ОС"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ")};
    if (FAvOtc)
        names << kAdvanceReport;
    // Set even when advance reports are left out, because IsSettlementAccount compares against it.
    // If the catalogue lacks the kind this is 0, which can't equal a listed kind, since zero ids
    // aren't added below.
    FAdvanceKind = DocumentKindIdOf(kAdvanceReport);
    for (const QString& name : names)
        if (const int id = DocumentKindIdOf(name))
            kinds << id;
    // With no known kind there is nothing to select by, so the run ends before the journal is
    // opened and no report is built.
    if (kinds.isEmpty())
        return false;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    AddPeriodConditions(journal);
    journal.AddCondition(IdInCondition(QStringLiteral("IDCODE_"), kinds));
    journal.SetOrderBy(QStringLiteral("_ID_"));
    if (!journal.Open() || journal.RecordCount() == 0)
        return false;
    const int total = journal.RecordCount();
    int done = 0;
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.ctClientDataSet1->Next()) {
        if (!ShowProgress(QStringLiteral("Анализ документов - %1%").arg(Percent(++done, total))))
            return false;
        // Documents with any other _ISPOST_ value still count towards the progress but give no
        // lines.
        if (TextOf(journal, "_ISPOST_") == QStringLiteral("1"))
            AddDocumentRows(IntOf(journal, "_ID_"), IntOf(journal, "_IDCODE_"));
    }
    if (Broken)
        return false;
    // The key is set on each run because the same form object may have built the other register
    // before.
    Report->ReportKey = StandardKey;
    Report->BuildReport(true);
    return true;
}

// Adds the lines of one document. The header and the rows live in books named after the kind, so
// "ПОСТУПЛЕНИЕ_МПЗ" is read from "ДОКУМЕНТ.ПОСТУПЛЕНИЕ_МПЗ" and "ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ",
// both tied to the journal id through _CONNECT_. The date and number come from the journal record.
void TR2071RepForm::AddDocumentRows(int documentId, int kindId)
{
    const QString kind = KindCodeOf(kindId);
    if (kind.isEmpty())
        return;
    TDnDataSet header(nullptr, QStringLiteral("ДОКУМЕНТ.") + kind);
    header.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(documentId));
    if (!header.Open() || header.RecordCount() == 0)
        return;
    const int supplier = IntOf(header, "_IDKAG_");
    if (!IsSupplierChosen(supplier))
        return;
    const bool advance = kindId == FAdvanceKind;
    // A receipt has one settlement account in its header, so it is accepted or refused as a whole.
    // An advance report carries an account in each row and is tested row by row below.
    if (!advance && !IsSettlementAccount(IntOf(header, "_IDACCKS_"), kindId))
        return;
    // A separate data set is used so that the caller's cursor, which is walking the same journal,
    // stays where it is.
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(documentId));
    if (!journal.Open() || journal.RecordCount() == 0)
        return;
    const QDate date = journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    const QString number = TextOf(journal, "_DOCNUM_");

    TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind);
    rows.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(documentId));
    rows.SetOrderBy(QStringLiteral("_ID_"));
    if (!rows.Open())
        return;
    TDnDataSet& t = *ReportTable;
    for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.ctClientDataSet1->Next()) {
        if (advance) {
            const QString operation = TextOf(rows, "_TYPEOPER_");
            if (operation != QStringLiteral("1") && operation != QStringLiteral("5"))
                continue;
        }
        // The limit applies to a single row, not to the document's total, and an equal amount
        // passes. With a limit of 100000, two rows of 60000 both stay, while one of 100000.01 is
        // skipped.
        if (FBySum && AmountOf(rows, "_SUM_") > FMaxSum)
            continue;
        if (!advance) {
            // On success the report table is left in an inserted, unposted record, which the lines
            // below fill and PutLine posts. On failure nothing has been inserted, so skipping the
            // row leaves no half-made line.
            if (!AddItemLine(kindId, IntOf(rows, "_IDNOM_")))
                continue;
            t.SetFieldValue(QStringLiteral("_COL_"), rows.GetFieldValue(QStringLiteral("_COL_")));
            t.SetFieldValue(QStringLiteral("_SUMED_"), rows.GetFieldValue(QStringLiteral("_SUMEDFREE_")));
            t.SetFieldValue(QStringLiteral("_SUM_"), rows.GetFieldValue(QStringLiteral("_SUM_")));
        } else {
            // Tested before Insert for the same reason: a refused row must not leave an open
            // record behind.
            if (!IsSettlementAccount(IntOf(rows, "_IDACCBS_"), kindId))
                continue;
            t.Insert();
            t.SetFieldValue(QStringLiteral("_NOMDESCR_"), cds::Value(TextOf(rows, "_SVDOCCOMM_")));
            t.SetFieldValue(QStringLiteral("_SUM_"), rows.GetFieldValue(QStringLiteral("_SUMIZR_")));
        }
        PutLine(documentId, date, number, supplier);
    }
}

// Completes the record that the caller has already inserted and posts it. It doesn't insert by
// itself, so it must follow an Insert on the report table.
void TR2071RepForm::PutLine(int documentId, const QDate& date, const QString& number, int counterpartyId)
{
    TDnDataSet& t = *ReportTable;
    t.SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(documentId));
    t.SetFieldValue(QStringLiteral("_DATEZ_"), cds::Value(date));
    t.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(number));
    t.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(counterpartyId));
    t.Post();
}

// Accepts a counterparty if none is chosen, if it is the chosen one, or if the chosen one is a
// group somewhere above it. With group 10 chosen, a counterparty 57 whose parent is 23, itself
// under 10, is accepted on the second step. Reaching parent 0 or an id the book lacks means
// refusal.
bool TR2071RepForm::IsSupplierChosen(int counterpartyId)
{
    if (FSupplier == 0 || counterpartyId == FSupplier)
        return true;
    TDnDataContext* context = DnDataContext();
    TDnDataSet* parties = context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")) : nullptr;
    if (!parties)
        return false;
    QSet<int> seen;
    int id = counterpartyId;
    // Up the groups; a loop in the book ends the walk.
    while (id != 0 && !seen.contains(id)) {
        seen.insert(id);
        if (!parties->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault))
            return false;
        id = IntOf(*parties, "_PARENT_");
        if (id == FSupplier)
            return true;
    }
    return false;
}

// Gives the account's code through a cache and returns false when it is empty. Empty results are
// remembered too, so an id without an account is searched for once per run and not for every row.
bool TR2071RepForm::AccountCode(int accountId, QString& code)
{
    const auto known = FAccountCodes.constFind(accountId);
    if (known == FAccountCodes.constEnd()) {
        TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
        QString found;
        if (accountId != 0 && chart && chart->MainDataSet
            && chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, cds::LocateDefault))
            found = chart->MainDataSet->GetFieldValue(QStringLiteral("_CODE_")).toString();
        FAccountCodes.insert(accountId, found);
        code = found;
    } else {
        code = *known;
    }
    return !code.isEmpty();
}

// Decides by the account's code whether a document or row belongs in the standard register. The
// numbers are looked for anywhere in the code, so a prefix in front of them doesn't matter. A code
// with 302 is accepted for every kind, before the other tests.
bool TR2071RepForm::IsSettlementAccount(int accountId, int kindId)
{
    QString code;
    if (!AccountCode(accountId, code))
        return false;
    if (code.contains(QStringLiteral("302")))
        return true;
    const bool advance = kindId == FAdvanceKind;
    // With advance reports included, receipts booked through 208 are taken as well, whatever the
    // subaccount: 208.01 passes here although the list below would refuse it for an advance
    // report.
    if (FAvOtc && !advance && code.contains(QStringLiteral("208")))
        return true;
    if (!FAvOtc || !advance)
        return false;
    // Only rows of advance reports get this far. They are accepted by exclusion: 208.21 passes,
    // 208.22 doesn't, and neither does an account without a code, which was refused above.
    for (const char* excluded : {"208.01", "208.02", "208.19", "208.20", "208.22"})
        if (code.contains(QString::fromLatin1(excluded)))
            return false;
    return true;
}

// Finds the item's name in the book that belongs to the receipt's kind and starts a report line
// with it. Any other kind, a zero item or an id not in the book returns false with the table
// untouched.
bool TR2071RepForm::AddItemLine(int kindId, int itemId)
{
    const QString kind = KindCodeOf(kindId);
    TDnDataSet* items = nullptr;
    TDnDataContext* context = DnDataContext();
    if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ОС")) {
        // The asset book is opened at the first asset receipt and then reused for the rest of the
        // run. This object owns it, unlike the two cached books below, which belong to the context
        // and must not be deleted here.
        if (!FAssets) {
            FAssets = new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ВНА"));
            FAssets->SetIndexFields(QStringLiteral("_ID_"));
            FAssets->Open();
        }
        items = FAssets;
    } else if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ")) {
        items = context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")) : nullptr;
    } else if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ")) {
        items = context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")) : nullptr;
    }
    if (!items || itemId == 0 || !items->LocateRecord(QStringLiteral("_ID_"), cds::Value(itemId), true, cds::LocateDefault))
        return false;
    const QString name = TextOf(*items, "_DESCR_");
    ReportTable->Insert();
    ReportTable->SetFieldValue(QStringLiteral("_NOMDESCR_"), cds::Value(name));
    return true;
}

// Works in two passes: contracts become lines with nothing paid, then entries of the period add to
// the paid amount of the line they match. The second pass creates no lines, so payments on
// contracts refused in the first are ignored.
bool TR2071RepForm::BuildContractRegister()
{
    FContracts = new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    FContracts->SetOrderBy(QStringLiteral("_ID_"));
    if (!FContracts->Open())
        return false;
    TDnDataSet& c = *FContracts;
    TDnDataSet& t = *ReportTable;
    int total = c.RecordCount(), done = 0;
    for (c.First(); !c.ctClientDataSet1->Eof(); c.ctClientDataSet1->Next()) {
        if (!ShowProgress(QStringLiteral("Анализ документов - %1%").arg(Percent(++done, total))))
            return false;
        // Records marked "0" in _ELEMENT_ and contracts with a _GKREESNUM_ value are left out.
        if (TextOf(c, "_ELEMENT_") == QStringLiteral("0") || !TextOf(c, "_GKREESNUM_").isEmpty())
            continue;
        if (FEntity != 0 && IntOf(c, "_IDURL_") != FEntity)
            continue;
        // Only an explicit "0" in _ISDOGPOST_ excludes a contract; an empty value keeps it.
        if (!IsSupplierChosen(IntOf(c, "_OWNER_")) || TextOf(c, "_ISDOGPOST_") == QStringLiteral("0"))
            continue;
        const double sum = AmountOf(c, "_DOGSUM_");
        const QDate concluded = c.GetFieldValue(QStringLiteral("_DOGDATE_")).toDate();
        const QDate until = c.GetFieldValue(QStringLiteral("_DODATE_")).toDate();
        // A contract stays if it was concluded by the end of the period and either of its dates
        // reaches the start. For the year 2023, one concluded on 10.05.2022 and running until
        // 15.01.2023 stays, while one that ended on 30.11.2022 or was concluded on 03.01.2024
        // goes. An invalid QDate compares below any valid one, so a contract from before the
        // period with no end date is left out.
        if (sum == 0 || (concluded < FBegin && until < FBegin) || concluded > FEnd)
            continue;
        const double quantity = AmountOf(c, "_COL_");
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(IntOf(c, "_ID_")));
        t.SetFieldValue(QStringLiteral("_DATEZ_"), cds::Value(concluded));
        t.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(TextOf(c, "_CODE_")));
        t.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(IntOf(c, "_OWNER_")));
        t.SetFieldValue(QStringLiteral("_NOMDESCR_"), cds::Value(TextOf(c, "_COMMENT_")));
        t.SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity));
        // The price is derived from the contract's sum: 1200 for a quantity of 4 gives 300.
        // Without a positive quantity it is 0, which avoids dividing by zero.
        t.SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(quantity > 0 ? sum / quantity : 0.0));
        t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
        t.SetFieldValue(QStringLiteral("_SUMOPL_"), cds::Value(0.0));
        t.Post();
    }

    FEntries = new TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    // The same period limits the entries, so the paid amount covers the payments of the period,
    // not of the contract's whole life.
    AddPeriodConditions(*FEntries);
    FEntries->SetOrderBy(QStringLiteral("_ID_"));
    if (!FEntries->Open())
        return false;
    TDnDataSet& e = *FEntries;
    const int parties = ShellServices()->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    const int contracts = ShellServices()->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    TAnalyticLevels levels(*this);
    total = e.RecordCount();
    done = 0;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!ShowProgress(QStringLiteral("Оплата - %1%").arg(Percent(++done, total))))
            return false;
        const int debit = IntOf(e, "_IDACCDT_"), credit = IntOf(e, "_IDACCCT_");
        const int side = SettlementSide(debit, credit);
        // An entry counts when exactly one side is a settlement account and the opposite side
        // passes as a payment account.
        if (side == 0 || !IsPaymentAccount(side == 1 ? credit : debit))
            continue;
        const QString suffix = side == 1 ? QStringLiteral("DT_") : QStringLiteral("CT_");
        const int account = side == 1 ? debit : credit;
        const int partyLevel = levels.Of(account, parties), contractLevel = levels.Of(account, contracts);
        // The counterparty and the contract are read from numbered analytic columns of the
        // settlement side: level 2 on the debit is "_IDANL2DT_". An account that doesn't hold both
        // books at levels 1 to 5 can't be tied to a line.
        if (partyLevel < 1 || partyLevel > 5 || contractLevel < 1 || contractLevel > 5)
            continue;
        const int party = RefIdOf(e.GetFieldValue(QStringLiteral("_IDANL%1").arg(partyLevel) + suffix));
        const int contract = RefIdOf(e.GetFieldValue(QStringLiteral("_IDANL%1").arg(contractLevel) + suffix));
        if (!t.FindKey({cds::Value(party), cds::Value(contract)}))
            continue;
        const double sum = AmountOf(e, "_SUM_");
        t.Edit();
        // A settlement account on the debit side adds to the paid amount and one on the credit
        // side takes away, so 500 paid and 80 returned leave 420.
        t.SetFieldValue(QStringLiteral("_SUMOPL_"), cds::Value(AmountOf(t, "_SUMOPL_") + (side == 1 ? sum : -sum)));
        t.Post();
    }
    if (Broken)
        return false;
    // The index may change only now, since FindKey in the loop above relies on the counterparty
    // and contract key. For the other choice the lines are already in counterparty order.
    if (ctComboBoxOrder->currentIndex() == 1)
        t.SetIndexFields(kStandardOrder);
    Report->ReportKey = ContractKey;
    Report->BuildReport(true);
    return true;
}

// Returns 1 when the debit alone is a settlement account (206 or 302), 2 when the credit alone is,
// and 0 otherwise.
int TR2071RepForm::SettlementSide(int debitAccountId, int creditAccountId)
{
    if (debitAccountId == 0 || creditAccountId == 0)
        return 0;
    int side = 0;
    const int accounts[2] = {debitAccountId, creditAccountId};
    for (int i = 1; i <= 2; ++i) {
        QString code;
        // If the credit has no code, a debit match still stands here, but the caller then drops
        // the entry because IsPaymentAccount refuses an account without a code.
        if (!AccountCode(accounts[i - 1], code))
            break;
        // A second match resets the result to 0. Debit 302.34 with credit 201.11 gives 1, while
        // debit 302.34 with credit 206.34 gives 0, as such an entry only moves an amount between
        // settlement accounts.
        if (code.contains(QStringLiteral("206")) || code.contains(QStringLiteral("302")))
            side = side == 0 ? i : 0;
    }
    return side;
}

// Works by exclusion: any account with a code counts as the paying side unless it contains 105,
// 106 or 401.
bool TR2071RepForm::IsPaymentAccount(int accountId)
{
    QString code;
    if (accountId == 0 || !AccountCode(accountId, code))
        return false;
    if (code.contains(QStringLiteral("105")) || code.contains(QStringLiteral("106")))
        return false;
    // When the run is limited to the source "БТ", codes with 201.1 or 201.2 are refused too, so
    // 201.11 counts for other sources and for a run without one, but not here.
    if (FIFin == QStringLiteral("БТ") && (code.contains(QStringLiteral("201.1")) || code.contains(QStringLiteral("201.2"))))
        return false;
    return !code.contains(QStringLiteral("401"));
}
