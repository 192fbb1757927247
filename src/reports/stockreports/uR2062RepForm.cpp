/*
 * Runs one parameter form in two modes: the turnover statement with opening and closing passes,
 * and the balance statement with an opening pass alone. Control values are written to the
 * parameter record as they change and once more when the report is asked for; the run then reads
 * that record into a TRun and no longer looks at the controls. Compute tests each card first as a
 * whole, then in its state on a given date, and gathers balances and movements in memory. The
 * report table is filled only after the passes have finished, and the report is built from it
 * last.
 */
#include "reports/stockreports/uR2062RepForm.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uAssetLevelControls.h"
#include "reports/stockreports/uAssetRowKeys.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QVBoxLayout>

namespace uR2062RepForm {

// Compared with the report's key once, in the constructor, to choose the mode, and written back to
// the report before a balance statement is built.
const QString kBalanceKey = QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС");

QCheckBox* NewFlag(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

double ParamNumber(TDnDataSet* record, const char* key)
{
    return StockNumber(*record, key);
}

// An amount typed into an edit: blanks dropped, a comma for the decimal point; 0 for no number.
double TypedAmount(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    // "1 234,50" becomes "1234.50" and gives 1234.5. A text with both signs, such as "1,234.50",
    // turns into "1.234.50", which is no number and gives 0.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// Zero is shown as an empty edit, which TypedAmount reads back as 0, so an unset bound survives
// the round trip. Other values are rounded to two decimals: a stored 12.346 is shown as 12.35, and
// the next StoreOwnControls writes 12.35 to the record.
QString AmountText(double v)
{
    return v == 0 ? QString() : QString::number(v, 'f', 2);
}

}  // namespace uR2062RepForm

using namespace uR2062RepForm;

TR2062RepForm::TR2062RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    const bool budget = ShellServices()->BudgetMode();
    // The mode is settled here for the life of the form; the controls shown, the account codes,
    // the date check and the passes of Compute all depend on it.
    FBalanceStatement = Report && Report->ReportKey == kBalanceKey;

    Levels.Build(*this, 6);
    ctPanelLabel = Levels.Header;
    ctDBCheckBoxIsNoBalans = NewFlag(ctPanelLabel, "ctDBCheckBoxIsNoBalans", QStringLiteral("Забаланс"));
    Levels.HeaderLayout->insertWidget(0, ctDBCheckBoxIsNoBalans);
    // The index is the level's position: account, budget code, classifier code, department,
    // person, asset. RunSettings reads levels.Filters by the same positions, so a change of order
    // has to be made in both places.
    ctPanelAcc = Levels.Panels[0];
    ctPanelKBK = Levels.Panels[1];
    ctPanelOKOF = Levels.Panels[2];
    ctPanelSclad = Levels.Panels[3];
    ctPanelMol = Levels.Panels[4];
    ctPanelNom = Levels.Panels[5];
    ctRefChoiceFrameAcc = Levels.Frames[0];
    ctRefChoiceFrameKBK = Levels.Frames[1];
    ctRefChoiceFrameOKOF = Levels.Frames[2];
    ctRefChoiceFrameSclad = Levels.Frames[3];
    ctRefChoiceFrameMOL = Levels.Frames[4];
    ctRefChoiceFrameNom = Levels.Frames[5];

    ctGroupBoxSum = new QGroupBox(QStringLiteral(" Балансовая стоимость "), ctPanelMain);
    ctGroupBoxSum->setObjectName(QStringLiteral("ctGroupBoxSum"));
    auto* sum = new QHBoxLayout(ctGroupBoxSum);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(ctGroupBoxSum);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    ctDBEditSumMin = edit("ctDBEditSumMin");
    ctDBEditSumMax = edit("ctDBEditSumMax");
    ctDBCheckBoxFltrSum = NewFlag(ctGroupBoxSum, "ctDBCheckBoxFltrSum", QStringLiteral("Фильтр"));
    sum->addWidget(new QLabel(QStringLiteral("от"), ctGroupBoxSum));
    sum->addWidget(ctDBEditSumMin);
    sum->addWidget(new QLabel(QStringLiteral("до"), ctGroupBoxSum));
    sum->addWidget(ctDBEditSumMax);
    sum->addWidget(ctDBCheckBoxFltrSum);

    // With any other layout the cast gives null; the group box then still exists as a child of the
    // panel but is not placed in a layout.
    if (main) {
        main->addWidget(ctGroupBoxSum);
        main->addStretch(1);
    }
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    // The edits are created in both modes, so loading and storing need no special case. In the
    // turnover mode they are merely hidden, and RunSettings ignores the range.
    ctGroupBoxSum->setVisible(FBalanceStatement);
    if (FBalanceStatement)
        ShowAssetStartDateOnly(*this);
    if (budget && ParamRecordReady(ParamRecord))
        ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    // The record is loaded before the signals are connected. Otherwise the first box toggled by
    // loading would call StoreOwnControls while the amount edits are still empty, and the stored
    // bounds would be overwritten with 0.
    LoadOwnControls();
    SetAccountCodeList(ctDBCheckBoxIsNoBalans->isChecked());
    // These account ids are needed only by the turnover pass, which tells AssetCardTurnovers for
    // each card whether its account is among them. The leading blank in " 01" is part of the code
    // searched for.
    const QList<int> fixed = StockAccountIds(StockAccountIdList(0, {budget ? QStringLiteral("101") : QStringLiteral(" 01")}));
    FFixedAssetAccounts = QSet<int>(fixed.begin(), fixed.end());

    // Takes in every check box that exists under the form at this moment, those of the base form
    // included; a box created later would need its own connection.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    // This box now has two connections. Qt calls them in the order they were made, so the flag is
    // stored before the account list is rebuilt.
    connect(ctDBCheckBoxIsNoBalans, &QCheckBox::toggled, this, [this] { ctDBCheckBoxIsNoBalansExit(); });
    for (QLineEdit* e : {ctDBEditSumMin, ctDBEditSumMax})
        connect(e, &QLineEdit::editingFinished, this, [this] { StoreOwnControls(); });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    OnStockFrameEnter(this, ctRefChoiceFrameSclad, [this] { ctRefChoiceFrameScladctDBEditEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL, [this] { ctRefChoiceFrameMOLEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameNom, [this] { ctRefChoiceFrameMOLEnter(); });
    // Sets the state of the report button at once instead of leaving it to the first idle event.
    IdleStep();
}

TR2062RepForm::~TR2062RepForm()
{
    FAccountCodes.clear();
}

// Loading and storing share this list, so a box added here with its field is covered in both
// directions.
QList<TParamCheckBox> TR2062RepForm::FlagBoxes()
{
    QList<TParamCheckBox> boxes = Levels.FlagBoxes();
    boxes.push_back({ctDBCheckBoxIsNoBalans, QStringLiteral("_ISNOBALAN_")});
    boxes.push_back({ctDBCheckBoxFltrSum, QStringLiteral("_ISFLTRSUM_")});
    return boxes;
}

void TR2062RepForm::LoadOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    LoadParamCheckBoxes(ParamRecord, FlagBoxes());
    ctDBEditSumMin->setText(AmountText(ParamNumber(ParamRecord, "_SUMMIN_")));
    ctDBEditSumMax->setText(AmountText(ParamNumber(ParamRecord, "_SUMMAX_")));
}

void TR2062RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    StoreParamCheckBoxes(ParamRecord, FlagBoxes());
    for (const auto& [edit, key] : {std::pair{ctDBEditSumMin, "_SUMMIN_"}, std::pair{ctDBEditSumMax, "_SUMMAX_"}}) {
        const double v = TypedAmount(edit->text());
        // An unchanged amount is skipped, so that leaving an edit without a change does not by
        // itself put the record into edit state.
        if (ParamNumber(ParamRecord, key) == v)
            continue;
        // Edit is called only from the browse state, because the flags or the first amount may
        // already have opened the record for editing.
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QString::fromLatin1(key), cds::Value(v));
    }
    // One Post closes whatever edit is open, for flags and amounts together; a record still in
    // browse state is not posted.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

bool TR2062RepForm::EveryLevelLeftOut()
{
    return Levels.EveryLevelLeftOut(ShellServices()->BudgetMode());
}

void TR2062RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

void TR2062RepForm::IdleStep()
{
    HoldReportDisabled = EveryLevelLeftOut();
    // During a run the button is left alone, so an idle event cannot enable it again; the hold
    // flag itself is still brought up to date.
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2062RepForm::SetAccountCodeList(bool offBalance)
{
    // The codes are kept in the field even when the frame has no reference yet, because
    // ctDBComboBoxIFinChange filters by them again later.
    FAccountCodes = AssetStatementAccountCodes(offBalance, ShellServices()->BudgetMode(), FBalanceStatement);
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
}

void TR2062RepForm::ctDBCheckBoxIsNoBalansExit()
{
    SetAccountCodeList(ctDBCheckBoxIsNoBalans->isChecked());
}

void TR2062RepForm::ctDBComboBoxIFinChange()
{
    FilterRefFrameByIFin(ctRefChoiceFrameAcc, ctDBComboBoxIFin->currentText(), FAccountCodes);
}

void TR2062RepForm::ctRefChoiceFrameScladctDBEditEnter()
{
    FilterAssetDepartments(ParamRecord, ctRefChoiceFrameSclad);
}

void TR2062RepForm::ctRefChoiceFrameMOLEnter()
{
    FilterAssetPersons(ParamRecord, ctRefChoiceFrameMOL);
}

void TR2062RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Dereferences ParamRecord unchecked, so the caller must have tested ParamRecordReady. An id of 0
// means "no filter" throughout the result.
TR2062RepForm::TRun TR2062RepForm::RunSettings()
{
    TRun r;
    TDnDataSet& p = *ParamRecord;
    auto flag = [&p](const char* key) { return StockText(p, key) == QStringLiteral("1"); };
    const TAssetLevelSettings levels = ReadAssetLevelSettings(p, 6, ShellServices()->BudgetMode());
    r.Sheet.Levels = levels.Levels;
    r.OkofByGroup = levels.OkofByGroup;
    r.Sheet.OffBalance = flag("_ISNOBALAN_");
    // The account filter holds whether or not the account level is grouped.
    r.AccountFilter = flag("_ISFLTRACC_") ? StockId(p, "_IDACC_") : 0;
    // Without an account filter the set stays empty, and IsCardSelected does not consult it. With
    // one, a card on a subordinate account passes too.
    if (r.AccountFilter != 0)
        r.FilterAccounts = AssetAccountTree(r.AccountFilter);
    r.KbkFilter = levels.Filters[1];
    r.OkofFilter = levels.Filters[2];
    r.Sheet.DepartmentFilter = levels.Filters[3];
    r.Sheet.PersonFilter = levels.Filters[4];
    r.AssetFilter = levels.Filters[5];
    r.LegalEntity = levels.LegalEntity;
    r.Ifin = levels.Ifin;
    r.Sheet.BalanceStatement = FBalanceStatement;
    r.SumRange = FBalanceStatement && flag("_ISFLTRSUM_");
    r.SumMin = StockNumber(p, "_SUMMIN_");
    r.SumMax = StockNumber(p, "_SUMMAX_");
    r.Begin = StockDate(p, "_BDATE_");
    r.End = StockDate(p, "_EDATE_");
    return r;
}

void TR2062RepForm::cmdGetReportExecute()
{
    // An edit reports its text only when editing finishes, so the controls are stored again here;
    // everything after this point works from the record.
    StoreOwnControls();
    // The balance statement shows only the start date, so there is no range to check.
    if (!FBalanceStatement && IsDateRangeWrong())
        return;
    // The idle step disables the button in this case, but it runs only from time to time and for
    // the active window, so the condition is tested again before the run.
    if (EveryLevelLeftOut()) {
        ShowMessageBoxStr(QStringLiteral("Не выбрана детализация отчета!"), QStringLiteral("Внимание!"), MB_ICONERROR);
        return;
    }
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    TRun run = RunSettings();
    if (!run.Begin.isValid())
        return;
    TAssetBooks books;
    // An off-balance account chosen as filter admits off-balance cards in IsCardSelected even when
    // the off-balance box is not ticked.
    run.Sheet.FilterAccountOffBalance = run.AccountFilter != 0 && books.AccountOffBalance(run.AccountFilter);
    // The depreciation statement of the period: the account chosen begins with "104".
    run.Sheet.Depreciation = StockText(*ParamRecord, "_ISFLTRACC_") == QStringLiteral("1")
                             && books.AccountCode(StockId(*ParamRecord, "_IDACC_")).left(3) == QStringLiteral("104");
    TStatusLineReset statusReset;
    // A run broken off returns before WriteRows, so no partial set of rows is written and no
    // report is built.
    if (!Compute(run))
        return;
    Report->ReportKey = FBalanceStatement ? kBalanceKey : QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС");
    Report->BuildReport(true);
}

// Tests what concerns the card as a whole, mostly by its current state; CardPassesFilters then
// tests the state on a date. Both passes give the same start date, so they work on the same set of
// cards.
bool TR2062RepForm::IsCardSelected(const TRun& run, const TAssetBooks& books, const TAssetCard& card, const QDate& start) const
{
    if (card.Partial || !books.AssetInFilter(card.Asset, run.AssetFilter))
        return false;
    const TAssetBooks::TAsset* asset = books.Asset(card.Asset);
    if (!asset || !books.OkofInFilter(asset->Okof, run.OkofFilter))
        return false;
    if (run.KbkFilter != 0 && card.Current.Kbk != run.KbkFilter)
        return false;
    const TAssetCardState& c = card.Current;
    // A card in state "5" stays only if its disposal date is valid and not before the start. With
    // a start of 1 March, a disposal on 1 or 20 March keeps the card; one on 28 February, or a
    // missing date, drops it.
    if (c.State == QStringLiteral("5") && !(c.Disposed.isValid() && c.Disposed >= start))
        return false;
    if (run.AccountFilter != 0) {
        // The account compared must be of the same kind as the one chosen: in a depreciation
        // statement the filter is a "104" account, which is matched against the asset's
        // depreciation account and not the card's own.
        const int account = run.Sheet.Depreciation ? books.DepreciationAccountOf(card.Asset)
                            : run.Sheet.OffBalance  ? books.OffBalanceAccountOf(card.Asset)
                                                    : card.Account;
        if (!run.FilterAccounts.contains(account))
            return false;
    }
    if (c.State != QStringLiteral("7") && !c.OffBalance.isValid())
        return true;
    // A card in state "7" or with an off-balance date needs one of three grounds: an off-balance
    // statement, an off-balance filter account, or a date not before the start. With a start of 1
    // March, a card taken off on 10 March passes on the last ground, as it still belonged to the
    // opening balance.
    return run.Sheet.OffBalance || run.Sheet.FilterAccountOffBalance || (c.OffBalance.isValid() && c.OffBalance >= start);
}

// Without the card filters only the legal entity and the Ifin are tested. Compute uses that weaker
// form to decide whether a card's movements are to be read.
bool TR2062RepForm::CardPassesFilters(const TRun& run, const TAssetCardState& s, bool withCardFilters) const
{
    if (run.LegalEntity != 0 && s.LegalEntity != run.LegalEntity)
        return false;
    // The match is a substring search, and QString::contains finds an empty string in any text, so
    // an empty Ifin has to be refused explicitly.
    if (!run.Ifin.isEmpty() && (s.Ifin.isEmpty() || !run.Ifin.contains(s.Ifin)))
        return false;
    if (!withCardFilters)
        return true;
    // Both bounds are inclusive, and an upper bound of 0 means no limit. With 1000 and 0, a value
    // of 999.99 is dropped while 1000 and 5000000 pass; with both at 0 there is no range at all.
    if (run.SumRange && (run.SumMin != 0 || run.SumMax != 0)) {
        if (s.BookValue < run.SumMin)
            return false;
        if (run.SumMax != 0 && s.BookValue > run.SumMax)
            return false;
    }
    if (run.Sheet.Depreciation && s.Depreciation == 0)
        return false;
    // Judged by the state on the date asked for, so a card that reached state "7" during the
    // period fails for the opening balance and can pass for the closing one.
    if (run.Sheet.OffBalance && s.State != QStringLiteral("7"))
        return false;
    if (run.Sheet.DepartmentFilter != 0 && s.Department != run.Sheet.DepartmentFilter)
        return false;
    return run.Sheet.PersonFilter == 0 || s.Person == run.Sheet.PersonFilter;
}

TAssetCardKeys TR2062RepForm::CardKeys(const TRun& run, const TAssetBooks& books, const TAssetCard& card,
                                       const TAssetCardState& s) const
{
    TAssetCardKeys k = AssetCardKeys(books, card, s, run.OkofByGroup);
    // The row is placed under the account the statement is about, replacing the one AssetCardKeys
    // supplied.
    if (run.Sheet.OffBalance)
        k.Account = books.OffBalanceAccountOf(card.Asset);
    else if (run.Sheet.Depreciation)
        k.Account = books.DepreciationAccountOf(card.Asset);
    return k;
}

bool TR2062RepForm::Compute(const TRun& run)
{
    TAssetBooks books;
    // The cards are read once and serve both passes; each pass only asks them for their state on
    // another date.
    const std::vector<TAssetCard> cards = ReadAssetCards([&books](int op) { return books.IsDepreciationOperation(op); });
    TAssetSheetRows rows(run.Sheet);
    const int count = static_cast<int>(cards.size());
    // Opening balances (the balance statement's only pass): the state at the end of the day before.
    int number = 0;
    for (const TAssetCard& card : cards) {
        if (!StockProgress(*this, QStringLiteral("Сальдо на начало"), ++number, count))
            return false;
        if (!IsCardSelected(run, books, card, run.Begin))
            continue;
        // The opening state is that of the evening before: a start of 1 April gives the end of 31
        // March. This holds for the date of the balance statement as well.
        const TAssetCardState s = card.StateAt(run.Begin.addDays(-1));
        // The last argument of AddBalance tells the opening balance (false) from the closing one
        // (true).
        if (CardPassesFilters(run, s, true))
            rows.AddBalance(CardKeys(run, books, card, s), {s.State, s.Quantity, s.BookValue, s.Depreciation, s.Residual, s.Stocked, s.InService},
                            false);
    }
    if (!FBalanceStatement) {
        TAssetTurnoverMode mode;
        mode.Begin = run.Begin;
        mode.End = run.End;
        mode.Depreciation = run.Sheet.Depreciation;
        mode.OffBalance = run.Sheet.OffBalance;
        number = 0;
        for (const TAssetCard& card : cards) {
            if (!StockProgress(*this, QStringLiteral("Сальдо на конец"), ++number, count))
                return false;
            if (!IsCardSelected(run, books, card, run.Begin))
                continue;
            const TAssetCardState s = card.StateAt(run.End);
            // The keys are formed before the filters are tested, because the movements below need
            // them even when the closing balance is not added.
            const TAssetCardKeys keys = CardKeys(run, books, card, s);
            if (CardPassesFilters(run, s, true))
                rows.AddBalance(keys, {s.State, s.Quantity, s.BookValue, s.Depreciation, s.Residual, s.Stocked, s.InService}, true);
            // A card that moved from department 10 to 20 fails a filter on 10 at the end of the
            // period, yet it has a movement out of 10. It is therefore not dropped here; the rows
            // object received the department and person filters with run.Sheet.
            if (!CardPassesFilters(run, s, false))
                continue;
            // The only setting of the mode that differs from card to card, so it must be set
            // before each call of AssetCardTurnovers.
            mode.FixedAssetAccount = FFixedAssetAccounts.contains(card.Account);
            for (const TAssetMovement& m : AssetCardTurnovers(card.HistoryUpTo(run.End), mode))
                rows.AddMovement(keys, m);
        }
    }
    WriteRows(rows, books);
    return true;
}

void TR2062RepForm::WriteRows(const TAssetSheetRows& rows, const TAssetBooks& books)
{
    TDnDataSet& t = *ReportTable;
    // The exception leaves cmdGetReportExecute before BuildReport, so no statement is built from a
    // table that did not open.
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDACC_;IDKBK_;IDOKOF_;IDSCLAD_;IDMOL_;IDNOM_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    auto set = [&w](const char* key, const cds::Value& value) { w.Set(key, value); };
    int npp = 0;
    for (const TAssetSheetRow& r : rows.Rows()) {
        t.Insert();
        set("_NPP_", cds::Value(++npp));
        WriteAssetRowKey(w, books, r.Key, AssetUnknownText(), QStringLiteral("нет"));
        set("_BSALDOK_", cds::Value(r.BCol));
        set("_BSALDOS_", cds::Value(r.BSum));
        set("_ESALDOK_", cds::Value(r.ECol));
        set("_ESALDOS_", cds::Value(r.ESum));
        set("_DTOBORK_", cds::Value(r.DtCol));
        set("_DTOBORS_", cds::Value(r.DtSum));
        set("_CTOBORK_", cds::Value(r.CtCol));
        set("_CTOBORS_", cds::Value(r.CtSum));
        // An invalid date is not written, so the field keeps the value the inserted record gave
        // it.
        if (r.Stocked.isValid())
            set("_DATEVV_", cds::Value(r.Stocked));
        if (r.InService.isValid())
            set("_DATEEX_", cds::Value(r.InService));
        // Depreciation and residual value are filled in only for the balance statement; the
        // turnover statement leaves both fields unset.
        if (FBalanceStatement) {
            set("_SUMAM_", cds::Value(r.Depreciation));
            set("_SUMOS_", cds::Value(r.Residual));
        }
        t.Post();
    }
}
