/*
 * Runs a card over one chosen account, with the settings kept in the parameter record and mirrored
 * in the controls. A run takes its settings in BeginCardRun, fills the work table and the totals
 * in PrepareCardRun, makes the card table in CreateCardTable, folds work lines into card lines in
 * FillCardTable and prints in BuildCard. Each step relies on what the earlier ones left in
 * FChosen, FByEntry, FFilter and FCard, so the order matters. The form owns the card table while
 * the report only points to it, so that pointer is cleared before the table is freed.
 */
#include "reports/ledger/uMultiColumnCard.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace uMultiColumnCard {

// These texts are both the choices in the list and the values stored in DETAIL_, so a record saved
// with a text changed here would fall back to the entry mode in LoadSettings.
const QString kCardByEntry = QStringLiteral("Проводка");
const QString kCardByDate = QStringLiteral("Дата");

}  // namespace uMultiColumnCard

using namespace uMultiColumnCard;

TMultiColumnCardForm::TMultiColumnCardForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    ctPanelIFin->hide();
    FOptionsRow = NewAnalitOptionsRow(*this, ctAnalitFrame);
    AddAnalitFilterColumn(FOptionsRow, QStringLiteral("ctPanelFltr"), QStringLiteral("ctDBCheckBoxFltr"), ctPanelFltr,
                          ctDBCheckBoxFltr, [this] { StoreSettings(); });
    // "Детализация:": a line per entry or per date.
    auto* detail = new QFrame(ctPanelMain);
    detail->setObjectName(QStringLiteral("ctPanelDetailMode"));
    auto* row = new QHBoxLayout(detail);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Детализация:"), detail));
    ctDBComboBoxDetail = new QComboBox(detail);
    ctDBComboBoxDetail->setObjectName(QStringLiteral("ctDBComboBoxDetail"));
    ctDBComboBoxDetail->addItems({kCardByEntry, kCardByDate});
    // Connected after addItems, which already changes the current text; the other way round,
    // filling the list would store the settings.
    connect(ctDBComboBoxDetail, &QComboBox::currentTextChanged, this, [this] { StoreSettings(); });
    row->addWidget(ctDBComboBoxDetail, 1);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(FOptionsRow);
        main->addWidget(detail);
    }
    ctBitBtnConditions->hide();
    cmdOpenShowRef->setVisible(false);
    connect(cmdReset, &QAction::triggered, this, [this] { LoadSettings(); });
}

TMultiColumnCardForm::~TMultiColumnCardForm()
{
    // The report keeps no reference to the card table that goes with the form.
    ReleaseCardTable();
    SaveParamRecordOnClose(*this);
}

void TMultiColumnCardForm::ReleaseCardTable()
{
    // Only a reference to this form's own table is cleared; another data set in DataSet3 stays.
    // The table itself is freed by FCard, not here.
    if (Report && FCard && Report->DataSet3 == FCard.get())
        Report->DataSet3 = nullptr;
}

// Joins the derived form's boxes with the five filter boxes, so that loading and storing cover the
// same set. Level 1 is element 0 of the array and has the key "_ISFILTER1_".
QList<TParamCheckBox> TMultiColumnCardForm::AllBoxes() const
{
    QList<TParamCheckBox> boxes = FBoxes;
    for (int n = 1; n <= 5; ++n)
        boxes.push_back({ctDBCheckBoxFltr[size_t(n - 1)], ParamLevelKey("ISFILTER", n)});
    return boxes;
}

void TMultiColumnCardForm::LoadSettings()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    LoadParamCheckBoxes(ParamRecord, AllBoxes());
    // A card is always detailed by entry or by date; a record without either starts by entry.
    QString mode = ParamText(ParamRecord, QStringLiteral("_DETAIL_"));
    // The default is written to the record as well as shown, because BeginCardRun reads the mode
    // from the record and not from the list.
    if (mode != kCardByEntry && mode != kCardByDate) {
        mode = kCardByEntry;
        WriteParam(ParamRecord, QStringLiteral("_DETAIL_"), mode);
        ParamRecord->Post();
    }
    // Without the blocker, showing the loaded mode would call StoreSettings while the settings are
    // still being loaded.
    const QSignalBlocker blocker(ctDBComboBoxDetail);
    ctDBComboBoxDetail->setCurrentText(mode);
}

void TMultiColumnCardForm::StoreSettings()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    StoreParamCheckBoxes(ParamRecord, AllBoxes());
    WriteParam(ParamRecord, QStringLiteral("_DETAIL_"), ctDBComboBoxDetail->currentText());
    // StoreParamCheckBoxes posts its own changes, so the record is open here only if the mode
    // differed, or if it had been left in another state.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

bool TMultiColumnCardForm::DetailChosen() const
{
    return ctDBComboBoxDetail->currentText() == kCardByEntry || ctDBComboBoxDetail->currentText() == kCardByDate;
}

// Compares the chosen account with the last one taken, FSynced, and does nothing when they are
// equal. FSynced starts at -1, so the first call goes through even with no account chosen (0).
void TMultiColumnCardForm::SyncAccount()
{
    const int id = ChosenParamAccount(*this);
    if (id == FSynced)
        return;
    // Refuses() judges the account held in Account, so it has to be set before the question is
    // asked.
    Account->SetAccountId(id);
    const bool refused = id != 0 && Refuses();
    if (refused) {
        // A refused account is cleared in the frame, the record and Account together; one left
        // behind would disagree with the others.
        ctAnalitFrame->ctAccountFrame->SyncToID(0);
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(0));
        Account->SetAccountId(0);
    }
    // The book behind a level depends on the account, so a filter flag set for the previous
    // account has no meaning for the new one.
    for (int n = 1; n <= 5; ++n)
        WriteParam(ParamRecord, ParamLevelKey("ISFILTER", n), QStringLiteral("0"));
    for (const QString& key : FResetOnAccount)
        WriteParam(ParamRecord, key, QStringLiteral("0"));
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    // Brings the cleared flags into the check boxes with their signals blocked, so nothing is
    // stored back.
    LoadSettings();
    for (int n = 1; n <= 5; ++n)
        ctDBCheckBoxFltr[size_t(n - 1)]->setEnabled(Account->AccountId != 0 && Account->GetSubcontoKind(n) != 0);
    // After a refusal the record holds 0, so 0 is remembered and the next call with no account
    // returns at once.
    FSynced = refused ? 0 : id;
}

bool TMultiColumnCardForm::BeginCardRun(const std::function<void()>& sync)
{
    FChosen = StartAccountRun(*this, sync, [this] { StoreSettings(); });
    if (FChosen == 0)
        return false;
    // Anything other than the date text counts as by entry, the same default as in LoadSettings.
    FByEntry = ParamText(ParamRecord, QStringLiteral("_DETAIL_")) != kCardByDate;
    return true;
}

bool TMultiColumnCardForm::PrepareCardRun(const cds::FieldDefs& fields, const QString& index)
{
    // Needs Account already set to the chosen account, since the filter is loaded against its
    // levels.
    FFilter.Load(*ParamRecord, "ISFILTER", *Account);
    // The entries' texts as long as the card's.
    cds::FieldDefs work = {{QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("IDENT_"), cds::FieldType::Integer},
                           {QStringLiteral("CODEJE_"), cds::FieldType::String, 20},
                           {QStringLiteral("DESCR_"), cds::FieldType::String, 200},
                           {QStringLiteral("FNAME_"), cds::FieldType::String, 40},
                           {QStringLiteral("SUM_"), cds::FieldType::Float, 0, 2}};
    work.insert(work.end(), fields.begin(), fields.end());
    if (!RebuildTableInMemory(*ReportTable, work, index))
        return false;
    // The totals of the account over the record's period, legal entity and sector, whatever the
    // source of finance.
    SetTotalsFromParams(*Totals, *ParamRecord);
    // Has to follow SetTotalsFromParams, so that a source of finance taken from the record does
    // not narrow the totals.
    Totals->SetIFinFilter(QString());
    Totals->SetAccountById(FChosen);
    Totals->CalculateTotals(false, true);
    return !Broken && !Totals->Cancelled;
}

TDnDataSet& TMultiColumnCardForm::CreateCardTable(const QString& tableKey, const cds::FieldDefs& defs)
{
    // The card table of the previous run goes before the new one is made.
    ReleaseCardTable();
    // The reset frees the previous table, so references obtained from an earlier call or from
    // CardTable() are no longer valid.
    FCard.reset(new TDnDataSet(nullptr, tableKey, -1));
    RebuildTableInMemory(*FCard, defs, QString());
    if (Report)
        Report->DataSet3 = FCard.get();
    return *FCard;
}

// Leaves the new line unposted: FillCardTable adds the amounts to it and posts it when the next
// line starts or the walk ends. The card table needs an IDANL field for each level that may
// filter; level 3 goes to "_IDANL3_".
void TMultiColumnCardForm::StartCardLine(const cds::Value& type, const QDate& date)
{
    TDnDataSet& card = *FCard;
    card.Insert();
    card.SetFieldValue(QStringLiteral("_TYPE_"), type);
    card.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date));
    for (int n = 1; n <= 5; ++n)
        if (FFilter.On[size_t(n - 1)])
            card.SetFieldValue(QStringLiteral("_IDANL%1_").arg(n), cds::Value(FFilter.Value[size_t(n - 1)]));
}

// Compares each work line only with the one before it, so the work table's index must keep the
// lines of a group together. Entries 7, 7 and 9 of one day and type give two card lines by entry,
// but one by date.
bool TMultiColumnCardForm::FillCardTable(const std::function<void(TDnDataSet& work)>& start,
                                         const std::function<QStringList(const QString& column)>& totals)
{
    TDnDataSet& t = *ReportTable;
    TDnDataSet& card = *FCard;
    const bool typed = t.ctClientDataSet1->FindField(QStringLiteral("TYPE_")) != nullptr;
    const int count = t.RecordCount();
    int number = 0;
    QString lastType;
    int lastEntry = -1;
    QDate lastDate;
    bool open = false;
    QHash<QString, QStringList> keys;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Обороты - "), ++number, count))
            return false;
        const QString type = typed ? t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() : QString();
        const int entry = t.GetFieldValue(QStringLiteral("_IDENT_")).toInt();
        const QDate date = t.GetFieldValue(QStringLiteral("_DATE_")).toDate();
        // `open` makes the first work line start a card line whatever its values, and keeps an
        // empty work table from posting anything.
        if (!open || type != lastType || (FByEntry ? entry != lastEntry : date != lastDate)) {
            if (open)
                card.Post();
            // The callback must leave the card on a newly inserted line, as StartCardLine does,
            // because the amounts below go to the current line.
            start(t);
            open = true;
        }
        lastType = type;
        lastEntry = entry;
        lastDate = date;
        const QString name = t.GetFieldValue(QStringLiteral("_FNAME_")).toString().trimmed();
        const TMoney sum = MoneyOf(t.GetFieldValue(QStringLiteral("_SUM_")));
        // The card fields a column's amounts go to, made once per column.
        auto found = keys.constFind(name);
        // `totals` is asked once for each distinct name, so its answer must depend on the name
        // alone. It should not return the name itself, or the amount would be added to that field
        // twice. A name "A_" with the total "B_" gives the keys "_A_" and "_B_".
        if (found == keys.constEnd()) {
            QStringList fields;
            for (const QString& field : QStringList{name} + totals(name))
                fields << QLatin1Char('_') + field;
            found = keys.insert(name, fields);
        }
        for (const QString& key : *found)
            card.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(card.GetFieldValue(key)) + sum)));
    }
    // The last card line has no successor to post it.
    if (open)
        card.Post();
    return true;
}

// Needs Report to exist and the run's FFilter and FChosen to be set. The captions are written
// straight into the report's texts through references, so they must be complete before
// BuildReport.
void TMultiColumnCardForm::BuildCard(QStringList* columns, QStringList* secondColumns)
{
    // The lists go back when the build ends, however it ends.
    const auto lent = qScopeGuard([report = QPointer<TDNReportCustom>(Report)] {
        if (report) {
            report->ReportList1 = nullptr;
            report->ReportList2 = nullptr;
        }
    });
    Report->ReportList1 = columns;
    Report->ReportList2 = secondColumns;
    QString& accountText = Report->ReportText2;
    QString& filterText = Report->ReportText1;
    auto levelText = [&](int n, const QString& none) {
        return FFilter.On[size_t(n - 1)] ? ctAnalitFrame->ctDBEdit[size_t(n - 1)]->text().trimmed() : none;
    };
    filterText.clear();
    for (int n = 3; n <= 5; ++n) {
        if (!FFilter.On[size_t(n - 1)])
            continue;
        QString book = DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(Account->GetSubcontoKind(n)), QStringLiteral("KIND_"))
                           .toString()
                           .trimmed();
        book.remove(QStringLiteral("СПРАВОЧНИК."));
        cds::Value descr, code;
        Account->GetSubcontoField(n, FFilter.Value[size_t(n - 1)], QStringLiteral("_DESCR_"), true, descr);
        Account->GetSubcontoField(n, FFilter.Value[size_t(n - 1)], QStringLiteral("_CODE_"), true, code);
        // One filtered level gives "book|name|code|%", and several follow one another without a
        // further separator; with no filter on levels 3 to 5 the text stays empty.
        filterText += book + QLatin1Char('|') + descr.toString().trimmed() + QLatin1Char('|') + code.toString().trimmed() + QStringLiteral("|%");
    }
    QString number;
    Account->GetBudgetAccountNumber(FChosen, 0, 0, false, number);
    // With levels 1 and 2 unfiltered, the number "10536" gives "000.00000000000000/10536.000".
    accountText = levelText(1, QStringLiteral("000.00000000000000")) + QLatin1Char('/') + number.trimmed() + QLatin1Char('.')
                  + levelText(2, QStringLiteral("000"));
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}
