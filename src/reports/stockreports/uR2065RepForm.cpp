/*
 * Drives the inventory card of a fixed asset from the choice of the asset to the built report.
 * IdleStep notices a new asset, sets FGroup from the asset's book and has ResetPeriod store fresh
 * dates in the parameter record, which the run reads. A run opens the asset's register cards with
 * their history and restores card states in memory. It then either gathers one card's earlier
 * records into the parameter record and the report table, or adds the cards up in FGroupRows and
 * writes that map out. FReg and FBooks are set just for the run, and the collecting methods need
 * them.
 */
#include "reports/stockreports/uR2065RepForm.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/fill/uStockCards.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// FGroup picks between these two keys just before BuildReport.
const QString kSingleKey = QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031");
const QString kGroupKey = QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// Both walks of the history test for this operation kind: it gives a row of type 3 on the single
// card and a row of kind 0 in group accounting.
const QString kRevaluation = QStringLiteral("ПЕРЕОЦЕНКА_ОС");

// A card gone from the books: disposed of or put off balance.
bool IsGone(TDnDataSet& card)
{
    // The answer holds for the day of the last RestoreCardState, since it reads the card's fields
    // as they stand.
    const QString state = StockText(card, "_CONDITION_");
    return state == QStringLiteral("5") || state == QStringLiteral("7");
}

// Editing starts only from the browse state, so several calls in a row share one edit; the caller
// has to post it.
void SetParam(TDnDataSet& p, const QString& key, const cds::Value& value)
{
    if (p.ctClientDataSet1->State() == cds::DataSetState::Browse)
        p.Edit();
    p.SetFieldValue(key, value);
}

}  // namespace

TR2065RepForm::TR2065RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelNom = NewStockPanel(ctPanelMain, "ctPanelNom");
    ctRefChoiceFrameNom = NewStockChoiceFrame(*this, ctPanelNom, "ctRefChoiceFrameNom", QStringLiteral("ОС:"), QStringLiteral("IDNOM_"),
                                              QStringLiteral("СПРАВОЧНИК.ОС"), false);
    ctPanelNom->layout()->addWidget(ctRefChoiceFrameNom);
    ctPanelPeriod = new QFrame(ctPanelMain);
    ctPanelPeriod->setObjectName(QStringLiteral("ctPanelPeriod"));
    auto* period = new QHBoxLayout(ctPanelPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    ctDBEditPeriod = new QLineEdit(ctPanelPeriod);
    ctDBEditPeriod->setObjectName(QStringLiteral("ctDBEditPeriod"));
    ctDBEditPeriod->setInputMask(QStringLiteral("99.99.9999"));
    period->addWidget(new QLabel(QStringLiteral("на"), ctPanelPeriod));
    period->addWidget(ctDBEditPeriod, 1);
    if (main) {
        main->addWidget(ctPanelNom);
        main->addWidget(ctPanelPeriod);
        main->addStretch(1);
    }
    ctPanelIFin->hide();
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    // The card date is the begin date of the period: the two edits show one field.
    SyncPeriodEdit(false);
    connect(ctDBEditPeriod, &QLineEdit::textChanged, this, [this] { SyncPeriodEdit(true); });
    // Text set by the program raises no editingFinished, so leaving the one-date edit has to call
    // the begin date's exit handler itself.
    connect(ctDBEditPeriod, &QLineEdit::editingFinished, this, [this] { ctDBEditBDateExit(); });
    connect(ctDBEditBDate, &QLineEdit::textChanged, this, [this] { SyncPeriodEdit(false); });
    // Until the first idle moment the one-date panel stands.
    ctPanelDate->hide();
}

TR2065RepForm::~TR2065RepForm() = default;

// Copies the edit just changed into the other one; fromPeriod tells which of the two is the
// source.
void TR2065RepForm::SyncPeriodEdit(bool fromPeriod)
{
    QLineEdit* from = fromPeriod ? ctDBEditPeriod : ctDBEditBDate;
    QLineEdit* to = fromPeriod ? ctDBEditBDate : ctDBEditPeriod;
    if (to->text() == from->text())
        return;
    // Without the block the target's textChanged would call straight back here. Other listeners of
    // the target's signals are not told of the copy either.
    const QSignalBlocker block(to);
    to->setText(from->text());
}

void TR2065RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    // Idle moments count only while this window is active. cmdGetReportExecute calls IdleStep
    // itself and so does not depend on this test.
    if (IsActiveWindow())
        IdleStep();
}

void TR2065RepForm::IdleStep()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int asset = StockId(*ParamRecord, "_IDNOM_");
    // FAsset starts at 0, so an empty form keeps its dates until an asset is chosen. Clearing the
    // choice later is a change too and leads back to the one-date card.
    if (asset == FAsset)
        return;
    TBookLookup assets(QStringLiteral("СПРАВОЧНИК.ОС"), -1, false);
    // No asset, or one not found in the book, counts as kept one by one.
    FGroup = asset != 0 && assets.Locate(asset) && assets.Text(QStringLiteral("_ISCOLUT_")) == QStringLiteral("1");
    ctPanelDate->setVisible(FGroup);
    ctPanelPeriod->setVisible(!FGroup);
    ResetPeriod();
}

// For an asset chosen on 15.03.2024 group accounting gets 01.01.2024 to 15.03.2024, while the
// single card gets 15.03.2024 as its begin date and leaves the end date as it was.
void TR2065RepForm::ResetPeriod()
{
    TDnDataSet& p = *ParamRecord;
    const QDate today = QDate::currentDate();
    if (FGroup) {
        SetParam(p, QStringLiteral("_BDATE_"), cds::Value(QDate(today.year(), 1, 1)));
        SetParam(p, QStringLiteral("_EDATE_"), cds::Value(today));
    } else {
        SetParam(p, QStringLiteral("_BDATE_"), cds::Value(today));
    }
    SetParam(p, QStringLiteral("_SUMAM_"), cds::Value(0.0));
    SetParam(p, QStringLiteral("_BSUMAM_"), cds::Value(0.0));
    SetParam(p, QStringLiteral("_EDATEAM_"), cds::Value(DnZeroDate));
    p.Post();
    LoadControls();
    // The explicit copy makes the two edits agree whatever signals the reload raised.
    SyncPeriodEdit(false);
    // Remembering the asset ends the change: until this line IdleStep would see a new asset and
    // reset the period again.
    FAsset = StockId(p, "_IDNOM_");
}

void TR2065RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2065RepForm::cmdGetReportExecute()
{
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    // An asset chosen just before the click may not have had its idle moment yet; FGroup and the
    // dates must belong to it before the run reads them.
    IdleStep();
    // The range is checked for group accounting alone, because the single card does not use the
    // end date.
    if (FGroup && IsDateRangeWrong())
        return;
    const int asset = StockId(*ParamRecord, "_IDNOM_");
    TBookLookup assets(QStringLiteral("СПРАВОЧНИК.ОС"), -1, false);
    if (asset != 0 && assets.Locate(asset)) {
        // The useful life from the asset's book is the starting value; CollectCardHistory replaces
        // it when the card has records before the card date.
        SetParam(*ParamRecord, QStringLiteral("_SROKPI_"), cds::Value(assets.Text(QStringLiteral("_SROKPI_")).toInt()));
        ParamRecord->Post();
    }
    TCustomReportForm::cmdGetReportExecute();
    TStatusLineReset statusReset;
    TDnDataSet& p = *ParamRecord;
    FBegin = StockDate(p, "_BDATE_");
    FEnd = StockDate(p, "_EDATE_");
    // The restore and the start of the year in CollectCardHistory need a valid date, so an empty
    // one becomes today.
    if (!FBegin.isValid())
        FBegin = QDate::currentDate();

    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDURL_;IDACC_;IDKBK_;IDSCLAD_;IDMOL_;TYPE_;DOCDATE_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    t.ctClientDataSet1->SetLogChanges(false);

    // The register's cards of the asset and the history of every card; the restored states stay in
    // memory.
    TRegister reg(nullptr, false, false, QStringLiteral("РЕГИСТР.ОС"));
    TRegisterOSOb history(nullptr, false, false, -1, QStringLiteral("РЕГИСТР.ОС"));
    if (!reg.Valid || !history.MainDataSet || !history.MainDataSet->IsValid())
        throw EDnError(QStringLiteral("Регистр основных средств не открывается."));
    // The condition narrows the cards to the asset. The history gets no such condition, which is
    // why its readers first position it with FindCardHistory and stop at the next card.
    reg.AddCondition(reg.MainDataSet->IdTerm(QStringLiteral("IDNOM_"), asset), true);
    if (!history.MainDataSet->Open() || !reg.MainDataSet->Open())
        throw EDnError(QStringLiteral("Регистр основных средств не открывается."));
    history.MainDataSet->ctClientDataSet1->SetLogChanges(false);
    reg.MainDataSet->ctClientDataSet1->SetLogChanges(false);
    // This order decides which card is printed one by one: the first that is not partial.
    reg.MainDataSet->SetIndexFields(QStringLiteral("_ID_"));
    reg.History = history.MainDataSet;
    const TAssetBooks books;
    FReg = &reg;
    FBooks = &books;
    // A run stopped with Ctrl+C returns without emptying the map, so leftovers are dropped here.
    FGroupRows.clear();
    // Puts the borrowed pointers back on each way out, exceptions included. It is declared after
    // the register, the history and the books and is therefore destroyed first, while they still
    // exist; otherwise the form and the report would keep pointers to dead objects.
    struct TRunEnd
    {
        TR2065RepForm* Form;
        TRegister& Reg;
        TDnDataSet* Cards;
        TDnDataSet* History;
        ~TRunEnd()
        {
            Form->FReg = nullptr;
            Form->FBooks = nullptr;
            Reg.History = nullptr;
            if (Form->Report) {
                Form->Report->DataSet3 = Cards;
                Form->Report->DataSet4 = History;
            }
        }
    } runEnd{this, reg, Report->DataSet3, Report->DataSet4};

    TDnDataSet& cards = *reg.MainDataSet;
    const int count = cards.RecordCount();
    int number = 0, printed = 0;
    for (cards.First(); !cards.ctClientDataSet1->Eof(); cards.ctClientDataSet1->Next()) {
        if (!StockProgress(*this, QStringLiteral("Обработка регистра"), ++number, count))
            return;   // Ctrl+C: nothing built
        if (StockText(cards, "_ISPARTIAL_") == QStringLiteral("1"))
            continue;
        if (FGroup) {
            // A card already gone before the period has no movements to collect. The balances also
            // leave the card restored to the end date, and the movement rows take their entity,
            // account and budget code from that state.
            if (AddGroupBalances())
                AddGroupMovements();
            continue;
        }
        // From here on it is the single card: the first suitable one is restored, its history
        // collected and the loop left, with the restored state still in the card set.
        reg.RestoreCardState(FBegin, QString(), true);
        if (!CollectCardHistory())
            return;
        printed = StockId(cards, "_ID_");
        break;
    }
    if (Report->Broken)
        return;
    if (FGroup) {
        WriteGroupRows();
        Report->ReportKey = kGroupKey;
        Report->BuildReport(true);
        return;
    }
    Report->ReportKey = kSingleKey;
    // When no card qualified, the report is still built, on the data sets it already had.
    if (printed != 0) {
        // The fill walks the cards it is given: the printed one, restored to the card date.
        cards.SetFilter(QStringLiteral("ID_=") + QString::number(printed));
        cards.First();
        Report->DataSet3 = &cards;
        Report->DataSet4 = history.MainDataSet;
    }
    Report->BuildReport(true);
}

// Returns false only when the report was broken off. A card without history is fine and leaves the
// parameter record as it is.
bool TR2065RepForm::CollectCardHistory()
{
    TDnDataSet& p = *ParamRecord;
    TDnDataSet& h = *FReg->History;
    TDnDataSet& t = *ReportTable;
    const int card = StockId(*FReg->MainDataSet, "_ID_");
    const QDate yearStart(FBegin.year(), 1, 1);
    if (!FindCardHistory(h, card))
        return true;
    double previousValue = 0, previousDepreciation = 0, depreciation = StockNumber(p, "_SUMAM_");
    int life = 0;
    bool anyBefore = false;
    // Records of one card lie together in the history, so a different _CONNECT_ ends the walk.
    for (; !h.ctClientDataSet1->Eof() && StockId(h, "_CONNECT_") == card; h.ctClientDataSet1->Next()) {
        if (Report->Broken)
            return false;
        const QDate date = StockDate(h, "_DOCDATE_");
        // An undated record or one on or after the card date is passed over, not taken as the end
        // of the card's records.
        if (!date.isValid() || date >= FBegin)
            continue;
        anyBefore = true;
        life = StockId(h, "_SROKPI_");
        const double am = StockNumber(h, "_SUMAM_");
        // A zero never replaces a known figure. With a card date of 15.02.2024, 100 recorded on
        // 31.12.2023 and 110 on 31.01.2024 give _BSUMAM_ 100, _SUMAM_ 110 and _EDATEAM_
        // 31.01.2024.
        if (am != 0 && am != depreciation) {
            depreciation = am;
            SetParam(p, QStringLiteral("_SUMAM_"), cds::Value(am));
            if (date < yearStart)
                SetParam(p, QStringLiteral("_BSUMAM_"), cds::Value(am));
            SetParam(p, QStringLiteral("_EDATEAM_"), cds::Value(date));
        }
        const double value = StockNumber(h, "_SUMBS_");
        if (value == previousValue)
            continue;
        const QString kind = FBooks->OperationKind(StockId(h, "_IDHOPER_"));
        // A write-off counts here only while its _DOCDATE5_ holds no valid date. If the value goes
        // from 1000 to 1200 by a modernisation, the row has type 1 and the sum 200; a partial
        // write-off down to 1100 then gives type 1 and -100.
        const bool modernisation = kind == QStringLiteral("МОДЕРНИЗАЦИЯ_ОС")
                                   || (kind == QStringLiteral("СПИСАНИЕ_ОС") && !StockDate(h, "_DOCDATE5_").isValid());
        if (modernisation || kind == kRevaluation) {
            t.Insert();
            TReportTableWriter w(t);
            w.Set("_CONNECT_", cds::Value(card));
            w.Text("_TYPE_", modernisation ? QStringLiteral("1") : QStringLiteral("3"));
            w.Set("_DOCDATE_", cds::Value(date));
            w.Text("_DOCNUM_", StockText(h, "_DOCNUM_"));
            w.Set("_SUM_", cds::Value(value - previousValue));
            if (!modernisation) {
                w.Set("_SUMAM_", cds::Value(am - previousDepreciation));
                w.Text("_MARKER_", StockText(h, "_MARKER_"));
                w.Set("_KOEFF1_", cds::Value(StockNumber(h, "_KOEFF1_")));
                w.Set("_KOEFF2_", cds::Value(StockNumber(h, "_KOEFF2_")));
            }
            t.Post();
        }
        // This runs for each change of value, also one that writes no row, such as the first
        // receipt; the next difference would otherwise be measured from too old a value.
        previousValue = value;
        previousDepreciation = am;
    }
    // The useful life of the last record before the card date, wherever the card's history ends.
    if (anyBefore && life != StockId(p, "_SROKPI_"))
        SetParam(p, QStringLiteral("_SROKPI_"), cds::Value(life));
    // SetParam may not have been called at all, and then there is nothing to post.
    if (p.ctClientDataSet1->State() != cds::DataSetState::Browse)
        p.Post();
    return true;
}

bool TR2065RepForm::AddGroupBalances()
{
    TDnDataSet& card = *FReg->MainDataSet;
    // The opening balance is the state at the end of the day before: a period from 01.01.2024
    // opens with 31.12.2023.
    FReg->RestoreCardState(FBegin.addDays(-1), QString(), true);
    const bool onBooks = !IsGone(card);
    const double q0 = onBooks ? StockNumber(card, "_ECOL_") : 0, s0 = onBooks ? StockNumber(card, "_SUMBS_") : 0;
    const int d0 = StockId(card, "_IDSCLAD_"), m0 = StockId(card, "_IDMOL_");
    // A card already gone still gives its group an opening row, with zeros.
    AccumulateGroupRow(1, d0, FBegin, q0, s0, m0);
    if (!onBooks)
        return false;
    // The second restore overwrites the card's fields, so the opening place and figures had to be
    // copied out before it.
    FReg->RestoreCardState(FEnd, QString(), true);
    const bool still = !IsGone(card);
    const double q1 = still ? StockNumber(card, "_ECOL_") : 0, s1 = still ? StockNumber(card, "_SUMBS_") : 0;
    const int d1 = StockId(card, "_IDSCLAD_"), m1 = StockId(card, "_IDMOL_");
    // Zero rows give both places an opening and a closing row. For a card moved from department 5
    // to 8, department 5 closes with 0, department 8 opens with 0, and the closing balance goes to
    // 8.
    if (d1 != d0 || m1 != m0) {
        AccumulateGroupRow(4, d0, FEnd, 0, 0, m0);
        AccumulateGroupRow(1, d1, FBegin, 0, 0, m1);
    }
    AccumulateGroupRow(4, d1, FEnd, q1, s1, m1);
    return true;
}

void TR2065RepForm::AddGroupMovements()
{
    TDnDataSet& h = *FReg->History;
    const int card = StockId(*FReg->MainDataSet, "_ID_");
    if (!FindCardHistory(h, card))
        return;
    // The last known value, quantity, depreciation, department and person; movements are
    // differences from them. With no record before the period they stay 0, so a first receipt
    // enters in full.
    double v = 0, c = 0, a = 0;
    int d = 0, m = 0;
    for (; !h.ctClientDataSet1->Eof() && StockId(h, "_CONNECT_") == card; h.ctClientDataSet1->Next()) {
        const QDate date = StockDate(h, "_DOCDATE_");
        const double value = StockNumber(h, "_SUMBS_"), quantity = StockNumber(h, "_ECOL_"), am = StockNumber(h, "_SUMAM_");
        const int department = StockId(h, "_IDSCLAD_"), person = StockId(h, "_IDMOL_");
        if (date > FEnd)
            continue;
        // Records before the period only move the baseline forward.
        if (date < FBegin) {
            v = value, a = am, c = quantity, d = department, m = person;
            continue;
        }
        if (FBooks->OperationKind(StockId(h, "_IDHOPER_")) == kRevaluation) {
            AccumulateGroupRow(0, d, date, quantity - c, value - v, m);
            v = value, c = quantity;
            continue;
        }
        // Taking over the record's place here keeps a first receipt from being counted again below
        // as a transfer from place 0.
        if (value != v || quantity != c) {
            d = department, m = person;
            AccumulateGroupRow(-1, d, date, quantity - c, value - v, m);
            v = value, c = quantity;
        }
        if (am != a) {
            d = department, m = person, a = am;
            AccumulateGroupRow(-2, d, date, 0, am, m);
        }
        if (department != d || person != m) {
            // A transfer: a disposal from the old group and a receipt into the new one.
            AccumulateGroupRow(-1, d, date, -quantity, -value, m);
            // The disposal above needed the old place, so the new one is taken over only now.
            v = value, c = quantity, d = department, m = person;
            AccumulateGroupRow(-1, d, date, c, v, m);
        }
        // What the record still carries is written off in full, and later records of the card are
        // ignored.
        if (const QString state = StockText(h, "_CONDITION_"); state == QStringLiteral("5") || state == QStringLiteral("7")) {
            AccumulateGroupRow(-1, d, date, -quantity, -value, m);
            return;
        }
    }
}

// Adds a figure to the row of its group. Kind 1 is the opening balance, 4 the closing one, 0 a
// revaluation, -1 a movement whose sign is still to be judged and -2 depreciation.
void TR2065RepForm::AccumulateGroupRow(int kind, int department, const QDate& date, double quantity, double amount, int person)
{
    TDnDataSet& card = *FReg->MainDataSet;
    const int entity = StockId(card, "_IDURL_"), account = StockId(card, "_IDACC_"), kbk = StockId(card, "_IDKBK_");
    if (kind == -2) {
        // The empty date in the key gives a group a single depreciation row, whose figure is
        // replaced, not added to.
        TGroupRow& row = FGroupRows[TGroupKey{entity, account, kbk, department, person, -2, QDate()}];
        row.Depreciation = amount;
        row.Date = date;
        return;
    }
    if (kind == -1) {
        // A movement of 3 pieces and 900 becomes a receipt, kind 2; one of -2 and -300 becomes a
        // disposal, kind 3, with 2 and 300.
        kind = 2;
        if (amount < 0 || quantity < 0) {
            kind = 3;
            amount = std::abs(amount);
            quantity = std::abs(quantity);
        }
    }
    // Cards of one group with the same kind and date merge into one row. A new key starts from
    // zeros, so even a call with zero figures creates its row.
    TGroupRow& row = FGroupRows[TGroupKey{entity, account, kbk, department, person, kind, date}];
    row.Date = date;
    row.Sum += amount;
    row.Quantity += quantity;
}

void TR2065RepForm::WriteGroupRows()
{
    TDnDataSet& t = *ReportTable;
    TReportTableWriter w(t);
    for (const auto& [key, row] : FGroupRows) {
        const auto& [entity, account, kbk, department, person, kind, date] = key;
        t.Insert();
        w.Set("_IDURL_", cds::Value(entity));
        w.Set("_IDACC_", cds::Value(account));
        w.Set("_IDKBK_", cds::Value(kbk));
        w.Set("_IDSCLAD_", cds::Value(department));
        w.Set("_IDMOL_", cds::Value(person));
        w.Text("_TYPE_", QString::number(kind));
        if (row.Date.isValid())
            w.Set("_DOCDATE_", cds::Value(row.Date));
        // A depreciation row carries no quantity or sum, and the other kinds carry no
        // depreciation.
        if (kind == -2) {
            w.Set("_SUMAM_", cds::Value(row.Depreciation));
        } else {
            w.Set("_COL_", cds::Value(row.Quantity));
            w.Set("_SUM_", cds::Value(row.Sum));
            if (kind != 0)
                w.Text("_MARKER_", QStringLiteral("1"));
        }
        t.Post();
    }
    FGroupRows.clear();
}
