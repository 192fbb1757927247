/*
 * Collects the settings of the depreciation statement and turns the asset cards into rows of the
 * report table. The controls and the run meet in ParamRecord: the check boxes are stored there,
 * and cmdGetReportExecute reads the settings back from it into a TRun that the later steps only
 * read. Compute passes the cards through two filters, first by their current state and then by
 * their state at the end of the period, adds up the survivors in TAssetDepreciationRows and writes
 * the result. The report is built only after Compute has returned true.
 */
#include "reports/stockreports/uR2063RepForm.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uAssetDepreciationRows.h"
#include "reports/stockreports/uAssetRowKeys.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the level controls first, because the frame pointers below are taken out of Levels, and
// connects the signals only once the stored values are in the check boxes.
TR2063RepForm::TR2063RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    const bool budget = ShellServices()->BudgetMode();
    Levels.Build(*this, 5);
    ctDBCheckBoxIsFull = new QCheckBox(QStringLiteral("Полная ведомость"), Levels.Header);
    ctDBCheckBoxIsFull->setObjectName(QStringLiteral("ctDBCheckBoxIsFull"));
    Levels.HeaderLayout->insertWidget(0, ctDBCheckBoxIsFull);
    // The frame indexes match those of run.Levels.Filters: 0 is the account, 3 the department and
    // 4 the person.
    ctRefChoiceFrameAcc = Levels.Frames[0];
    ctRefChoiceFrameSclad = Levels.Frames[3];
    ctRefChoiceFrameMOL = Levels.Frames[4];
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout()))
        main->addStretch(1);
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    FAccountCodes = budget ? QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("108")}
                           : QStringList{QStringLiteral(" 01"), QStringLiteral(" 04")};
    if (budget && ParamRecordReady(ParamRecord))
        ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
    // Has to come before the toggled signals are connected: otherwise the first box to change
    // would store the whole set, including boxes not loaded yet, over the saved values.
    if (ParamRecordReady(ParamRecord))
        LoadParamCheckBoxes(ParamRecord, FlagBoxes());
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    OnStockFrameEnter(this, ctRefChoiceFrameSclad, [this] { ctRefChoiceFrameScladEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL, [this] { ctRefChoiceFrameMOLEnter(); });
    IdleStep();
}

TR2063RepForm::~TR2063RepForm()
{
    FAccountCodes.clear();
}

// Pairs each box with its parameter field. Loading and storing both go through this list, so a box
// added here is covered in both directions.
QList<TParamCheckBox> TR2063RepForm::FlagBoxes()
{
    QList<TParamCheckBox> boxes = Levels.FlagBoxes();
    boxes.push_back({ctDBCheckBoxIsFull, QStringLiteral("_ISFULL_")});
    return boxes;
}

void TR2063RepForm::StoreOwnControls()
{
    if (ParamRecordReady(ParamRecord))
        StoreParamCheckBoxes(ParamRecord, FlagBoxes());
}

void TR2063RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// Blocks the report button while no level takes part. During a run the button is left alone, so
// that an idle pass does not enable it again too early.
void TR2063RepForm::IdleStep()
{
    HoldReportDisabled = Levels.EveryLevelLeftOut(ShellServices()->BudgetMode());
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2063RepForm::ctDBComboBoxIFinChange()
{
    FilterRefFrameByIFin(ctRefChoiceFrameAcc, ctDBComboBoxIFin->currentText(), FAccountCodes);
}

// The list is filtered on entering the frame, so it follows what ParamRecord holds at that moment.
void TR2063RepForm::ctRefChoiceFrameScladEnter()
{
    FilterAssetDepartments(ParamRecord, ctRefChoiceFrameSclad);
}

void TR2063RepForm::ctRefChoiceFrameMOLEnter()
{
    FilterAssetPersons(ParamRecord, ctRefChoiceFrameMOL);
}

void TR2063RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Stores the boxes first, since the run takes its settings from ParamRecord and not from the
// controls.
void TR2063RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    if (IsDateRangeWrong())
        return;
    // Repeats the test of IdleStep, because this public method can be reached without the button
    // and the button's state is only as fresh as the last idle pass.
    if (Levels.EveryLevelLeftOut(ShellServices()->BudgetMode())) {
        ShowMessageBoxStr(QStringLiteral("Не выбрана детализация отчета!"), QStringLiteral("Внимание!"), MB_ICONERROR);
        return;
    }
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    TRun run;
    TDnDataSet& p = *ParamRecord;
    run.Levels = ReadAssetLevelSettings(p, 5, ShellServices()->BudgetMode());
    // A filter of 0 means nothing was chosen. Accounts then stays empty, and IsCardSelected skips
    // the account test.
    if (run.Levels.Filters[0] != 0)
        run.Accounts = AssetAccountTree(run.Levels.Filters[0]);
    run.Begin = StockDate(p, "_BDATE_");
    run.End = StockDate(p, "_EDATE_");
    run.Full = StockText(p, "_ISFULL_") == QStringLiteral("1");
    if (!run.Begin.isValid() || !run.End.isValid())
        return;
    TStatusLineReset statusReset;
    if (!Compute(run))
        return;
    Report->BuildReport(true);
}

// First filter, working on the card's current state and on the asset's book record. It runs before
// the state at the end of the period is restored, so rejected cards cost no StateAt call.
bool TR2063RepForm::IsCardSelected(const TRun& run, const TAssetBooks& books, const TAssetCard& card) const
{
    const TAssetCardState& c = card.Current;
    if (card.Partial || (run.Levels.Filters[1] != 0 && c.Kbk != run.Levels.Filters[1]))
        return false;
    const TAssetBooks::TAsset* asset = books.Asset(card.Asset);
    // An asset missing from the book is tested with classifier code 0 here; the last line of the
    // method rejects it in any case.
    if (!books.OkofInFilter(asset ? asset->Okof : 0, run.Levels.Filters[2]))
        return false;
    // A card in state "5" still counts if it was disposed of on or after the first day of the
    // period. For a period starting 1 March, a disposal on 10 March keeps the card, one on 28
    // February drops it, and so does a missing date.
    if (c.State == QStringLiteral("5") && !(c.Disposed.isValid() && c.Disposed >= run.Begin))
        return false;
    // The same rule for off balance: either the state "7" or a date is enough to trigger the test,
    // and only a valid date not before the start of the period lets the card through.
    if ((c.State == QStringLiteral("7") || c.OffBalance.isValid()) && !(c.OffBalance.isValid() && c.OffBalance >= run.Begin))
        return false;
    if (!run.Accounts.isEmpty() && !run.Accounts.contains(card.Account))
        return false;
    // Methods "0" (none) and "3" (written off when put into service) accrue nothing to list.
    return asset && asset->Method != QStringLiteral("0") && asset->Method != QStringLiteral("3");
}

// Second filter, on the state restored for the end of the period: an asset moved during the period
// is judged by the department and person it had on the last day.
bool TR2063RepForm::CardPassesFilters(const TRun& run, const TAssetCardState& s) const
{
    if (run.Levels.LegalEntity != 0 && s.LegalEntity != run.Levels.LegalEntity)
        return false;
    // With a source filter set, a card that has no source of its own is refused.
    if (!run.Levels.Ifin.isEmpty() && (s.Ifin.isEmpty() || !run.Levels.Ifin.contains(s.Ifin)))
        return false;
    if (s.State == QStringLiteral("0"))
        return false;
    if (run.Levels.Filters[3] != 0 && s.Department != run.Levels.Filters[3])
        return false;
    return run.Levels.Filters[4] == 0 || s.Person == run.Levels.Filters[4];
}

// Returns false when the user breaks off the run. The report table is opened only after the card
// loop, so a broken run does not touch it.
bool TR2063RepForm::Compute(const TRun& run)
{
    TAssetBooks books;
    const std::vector<TAssetCard> cards = ReadAssetCards({});
    TAssetDepreciationRows rows(run.Levels.Levels, run.Full, IsWholeMonth(run.Begin, run.End));
    // Cleared up front, so that Mismatches() never shows lines of an earlier run, even if this one
    // is broken off.
    FMismatches.clear();
    const int count = static_cast<int>(cards.size());
    int number = 0;
    for (const TAssetCard& card : cards) {
        if (!StockProgress(*this, QStringLiteral("Сальдо на конец"), ++number, count))
            return false;
        if (!IsCardSelected(run, books, card))
            continue;
        const TAssetCardState s = card.StateAt(run.End);
        if (!CardPassesFilters(run, s))
            continue;
        const TAssetCardKeys keys = AssetCardKeys(books, card, s, run.Levels.OkofByGroup);
        const TAssetBooks::TAsset* asset = books.Asset(card.Asset);
        TAssetDepreciationCard d;
        // The opening figure is the state on the day before the period: for a start on 1 March,
        // the last day of February. Depreciation booked on the first day thus belongs to the
        // period.
        d.Opening = card.StateAt(run.Begin.addDays(-1)).Depreciation;
        d.Closing = s.Depreciation;
        d.BookValue = s.BookValue;
        d.Replacement = s.Replacement;
        d.Month = s.MonthDepreciation;
        d.UsefulLife = s.UsefulLife;
        d.Stocked = s.Stocked;
        d.InService = s.InService;
        bool mismatch = false;
        if (rows.AddCard(keys, d, &mismatch) && mismatch)
            FMismatches << QStringLiteral("Инв. ном. ") + (asset ? asset->Code : QString()) + QStringLiteral(" обнаружено несоответствие");
    }
    if (!FMismatches.isEmpty()) {
        // The monitor can be shown only if the data context is the console; the cast gives null
        // otherwise, and the lines are still sent.
        if (auto* console = dynamic_cast<TAppConsole*>(DnDataContext()))
            console->ShowMonitor();
        for (const QString& line : FMismatches)
            ShellServices()->AddMonitorMessage(line);
    }

    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDACC_;IDKBK_;IDOKOF_;IDSCLAD_;IDMOL_;IDNOM_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    auto set = [&w](const char* key, const cds::Value& value) { w.Set(key, value); };
    for (const TAssetDepreciationRow& r : rows.Rows()) {
        t.Insert();
        // A returned asset marks a row for a single asset. For other rows the group, useful life
        // and dates stay unset, and only the sums below are written.
        if (const TAssetBooks::TAsset* a = WriteAssetRowKey(w, books, r.Key, QString(), QString())) {
            set("_IDAMGROUP_", cds::Value(a->DepreciationGroup));
            set("_SROKPI_", cds::Value(r.UsefulLife));
            // Invalid dates are not written, so the field stays as Insert left it.
            if (r.Stocked.isValid())
                set("_DATAP_", cds::Value(r.Stocked));
            if (r.InService.isValid())
                set("_DATAE_", cds::Value(r.InService));
        }
        set("_SUMBS_", cds::Value(r.BookValue));
        set("_SUMVS_", cds::Value(r.Replacement));
        set("_SUMAMR_", cds::Value(r.Opening));
        set("_SUMAMP_", cds::Value(r.Closing));
        set("_SUMAMM_", cds::Value(r.Period));
        set("_SUMOS_", cds::Value(r.Residual));
        t.Post();
    }
    return true;
}
