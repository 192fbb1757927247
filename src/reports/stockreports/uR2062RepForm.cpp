#include "reports/stockreports/uR2062RepForm.h"

#include "reports/stockreports/uAssetCards.h"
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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace uR2062RepForm {

const QString kBalanceKey = QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС");

// The grouping levels from the top: panel, frame, caption, element field, book, the flag fields of
// "Не учитывать" and "Фильтр", and the names of their check boxes.
struct TLevel
{
    QFrame* TR2062RepForm::*Panel;
    TRefChoiceFrame* TR2062RepForm::*Frame;
    const char* PanelName;
    const char* FrameName;
    const char* Caption;
    const char* Field;
    const char* Book;
    bool Groups;
    const char* NoKey;
    const char* FilterKey;
    const char* NoName;
    const char* FilterName;
};
const TLevel kLevels[6] = {
    {&TR2062RepForm::ctPanelAcc, &TR2062RepForm::ctRefChoiceFrameAcc, "ctPanelAcc", "ctRefChoiceFrameAcc", "Счет:", "IDACC_",
     "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true, "_ISNOACC_", "_ISFLTRACC_", "ctDBCheckBoxNoAcc", "ctDBCheckBoxFltrAcc"},
    {&TR2062RepForm::ctPanelKBK, &TR2062RepForm::ctRefChoiceFrameKBK, "ctPanelKBK", "ctRefChoiceFrameKBK", "КБК:", "IDKBK_",
     "СПРАВОЧНИК.КБК", false, "_ISNOKBK_", "_ISFLTRKBK_", "ctDBCheckBoxNoKBK", "ctDBCheckBoxFltrKBK"},
    {&TR2062RepForm::ctPanelOKOF, &TR2062RepForm::ctRefChoiceFrameOKOF, "ctPanelOKOF", "ctRefChoiceFrameOKOF", "ОКОФ:", "IDOKOF_",
     "СПРАВОЧНИК.ОКОФ", true, "_ISNOOKOF_", "_ISFLTROKO_", "ctDBCheckBoxNoOKOF", "ctDBCheckBoxFltrOKOF"},
    {&TR2062RepForm::ctPanelSclad, &TR2062RepForm::ctRefChoiceFrameSclad, "ctPanelSclad", "ctRefChoiceFrameSclad", "Склад:",
     "IDSCLAD_", "СПРАВОЧНИК.ПОДР_НФА", false, "_ISNOSCLAD_", "_ISFLTRSCL_", "ctDBCheckBoxNoSclad", "ctDBCheckBoxFltrSclad"},
    {&TR2062RepForm::ctPanelMol, &TR2062RepForm::ctRefChoiceFrameMOL, "ctPanelMol", "ctRefChoiceFrameMOL", "МОЛ:", "IDMOL_",
     "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА", false, "_ISNOMOL_", "_ISFLTRMOL_", "ctDBCheckBoxNoMol", "ctDBCheckBoxFltrMol"},
    {&TR2062RepForm::ctPanelNom, &TR2062RepForm::ctRefChoiceFrameNom, "ctPanelNom", "ctRefChoiceFrameNom", "ОС:", "IDNOM_",
     "СПРАВОЧНИК.ОС", true, "_ISNOOS_", "_ISFLTRNOM_", "ctDBCheckBoxNoNom", "ctDBCheckBoxFltrNom"},
};
const int kColumnWidth = 90;

QCheckBox* NewFlag(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel* NewColumnLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(kColumnWidth);
    label->setAlignment(Qt::AlignCenter);
    return label;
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
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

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
    FBalanceStatement = Report && Report->ReportKey == kBalanceKey;

    // The header strip: the columns' captions and "Забаланс".
    ctPanelLabel = NewStockPanel(ctPanelMain, "ctPanelLabel");
    delete ctPanelLabel->layout();
    auto* head = new QHBoxLayout(ctPanelLabel);
    head->setContentsMargins(0, 0, 0, 0);
    ctDBCheckBoxIsNoBalans = NewFlag(ctPanelLabel, "ctDBCheckBoxIsNoBalans", QStringLiteral("Забаланс"));
    head->addWidget(ctDBCheckBoxIsNoBalans);
    head->addStretch(1);
    for (const char* caption : {"Не учитывать", "Фильтр", "Группы"})
        head->addWidget(NewColumnLabel(ctPanelLabel, QString::fromUtf8(caption)));

    for (int i = 0; i < 6; ++i) {
        const TLevel& lv = kLevels[i];
        auto* panel = new QFrame(ctPanelMain);
        panel->setObjectName(QString::fromLatin1(lv.PanelName));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        this->*lv.Panel = panel;
        TRefChoiceFrame* frame = NewStockChoiceFrame(*this, panel, lv.FrameName, QString::fromUtf8(lv.Caption),
                                                     QString::fromLatin1(lv.Field), QString::fromUtf8(lv.Book), lv.Groups);
        this->*lv.Frame = frame;
        frame->ctLabel->setFixedWidth(52);
        row->addWidget(frame, 1);
        NoBoxes[i] = NewFlag(panel, lv.NoName);
        FilterBoxes[i] = NewFlag(panel, lv.FilterName);
        for (QCheckBox* box : {NoBoxes[i], FilterBoxes[i]}) {
            auto* cell = new QFrame(panel);
            cell->setFixedWidth(kColumnWidth);
            auto* c = new QHBoxLayout(cell);
            c->setContentsMargins(0, 0, 0, 0);
            c->addWidget(box, 0, Qt::AlignCenter);
            row->addWidget(cell);
        }
        auto* last = new QFrame(panel);
        last->setFixedWidth(kColumnWidth);
        auto* c = new QHBoxLayout(last);
        c->setContentsMargins(0, 0, 0, 0);
        if (i == 2) {
            ctDBCheckBoxGrOKOF = NewFlag(last, "ctDBCheckBoxGrOKOF");
            c->addWidget(ctDBCheckBoxGrOKOF, 0, Qt::AlignCenter);
        }
        row->addWidget(last);
    }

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

    if (main) {
        main->addWidget(ctPanelLabel);
        for (const TLevel& lv : kLevels)
            main->addWidget(this->*lv.Panel);
        main->addWidget(ctGroupBoxSum);
        main->addStretch(1);
    }
    ctPanelUA->hide();
    ctPanelKBK->setVisible(budget);
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ctGroupBoxSum->setVisible(FBalanceStatement);
    if (FBalanceStatement) {
        // One date: the first caption becomes "На", the end date goes.
        for (QLabel* label : ctPanelDate->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Период с"))
                label->setText(QStringLiteral("На"));
            else if (label->text() == QStringLiteral("по"))
                label->hide();
        }
        ctDBEditEDate->hide();
    }
    if (budget && ParamRecordReady(ParamRecord))
        ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    LoadOwnControls();
    SetAccountCodeList(ctDBCheckBoxIsNoBalans->isChecked());
    const QList<int> fixed = StockAccountIds(StockAccountIdList(0, {budget ? QStringLiteral("101") : QStringLiteral(" 01")}));
    FFixedAssetAccounts = QSet<int>(fixed.begin(), fixed.end());

    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    connect(ctDBCheckBoxIsNoBalans, &QCheckBox::toggled, this, [this] { ctDBCheckBoxIsNoBalansExit(); });
    for (QLineEdit* e : {ctDBEditSumMin, ctDBEditSumMax})
        connect(e, &QLineEdit::editingFinished, this, [this] { StoreOwnControls(); });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    OnStockFrameEnter(this, ctRefChoiceFrameSclad, [this] { ctRefChoiceFrameScladctDBEditEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL, [this] { ctRefChoiceFrameMOLEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameNom, [this] { ctRefChoiceFrameMOLEnter(); });
    IdleStep();
}

TR2062RepForm::~TR2062RepForm()
{
    FAccountCodes.clear();
}

QList<TParamCheckBox> TR2062RepForm::FlagBoxes()
{
    QList<TParamCheckBox> boxes;
    for (int i = 0; i < 6; ++i) {
        boxes.push_back({NoBoxes[i], QString::fromLatin1(kLevels[i].NoKey)});
        boxes.push_back({FilterBoxes[i], QString::fromLatin1(kLevels[i].FilterKey)});
    }
    boxes.push_back({ctDBCheckBoxGrOKOF, QStringLiteral("_ISGROKOF_")});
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
        if (ParamNumber(ParamRecord, key) == v)
            continue;
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QString::fromLatin1(key), cds::Value(v));
    }
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

bool TR2062RepForm::EveryLevelLeftOut()
{
    const bool budget = ShellServices()->BudgetMode();
    for (int i = 0; i < 6; ++i)
        if (!NoBoxes[i]->isChecked() && (i != 1 || budget))
            return false;
    return true;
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
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2062RepForm::SetAccountCodeList(bool offBalance)
{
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
    const int entity = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDURL_") : 0;
    if (ctRefChoiceFrameSclad->Reference)
        ctRefChoiceFrameSclad->Reference->SetOwnerFilter(entity != 0 ? entity : -99);
}

void TR2062RepForm::ctRefChoiceFrameMOLEnter()
{
    const int department = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDSCLAD_") : 0;
    if (ctRefChoiceFrameMOL->Reference)
        ctRefChoiceFrameMOL->Reference->SetOwnerFilter(department != 0 ? department : -99);
}

void TR2062RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

TR2062RepForm::TRun TR2062RepForm::RunSettings()
{
    TRun r;
    TDnDataSet& p = *ParamRecord;
    auto flag = [&p](const char* key) { return StockText(p, key) == QStringLiteral("1"); };
    const bool budget = ShellServices()->BudgetMode();
    for (int i = 0; i < 6; ++i)
        r.Sheet.Levels[i] = !flag(kLevels[i].NoKey) && (i != 1 || budget);
    auto filter = [&](int level) {
        return r.Sheet.Levels[level] && flag(kLevels[level].FilterKey) ? StockId(p, QByteArray("_").append(kLevels[level].Field).constData()) : 0;
    };
    r.OkofByGroup = r.Sheet.Levels[2] && flag("_ISGROKOF_");
    r.Sheet.OffBalance = flag("_ISNOBALAN_");
    r.AccountFilter = flag("_ISFLTRACC_") ? StockId(p, "_IDACC_") : 0;
    if (r.AccountFilter != 0) {
        const QList<int> ids = StockAccountIds(StockAccountIdList(r.AccountFilter, {}));
        r.FilterAccounts = QSet<int>(ids.begin(), ids.end());
    }
    r.KbkFilter = filter(1);
    r.OkofFilter = filter(2);
    r.Sheet.DepartmentFilter = filter(3);
    r.Sheet.PersonFilter = filter(4);
    r.AssetFilter = filter(5);
    r.Sheet.BalanceStatement = FBalanceStatement;
    r.LegalEntity = StockId(p, "_IDURL_");
    r.Ifin = StockText(p, "_IFIN_");
    r.SumRange = FBalanceStatement && flag("_ISFLTRSUM_");
    r.SumMin = StockNumber(p, "_SUMMIN_");
    r.SumMax = StockNumber(p, "_SUMMAX_");
    r.Begin = StockDate(p, "_BDATE_");
    r.End = StockDate(p, "_EDATE_");
    return r;
}

void TR2062RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    if (!FBalanceStatement && IsDateRangeWrong())
        return;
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
    run.Sheet.FilterAccountOffBalance = run.AccountFilter != 0 && books.AccountOffBalance(run.AccountFilter);
    // The depreciation statement of the period: the account chosen begins with "104".
    run.Sheet.Depreciation = StockText(*ParamRecord, "_ISFLTRACC_") == QStringLiteral("1")
                             && books.AccountCode(StockId(*ParamRecord, "_IDACC_")).left(3) == QStringLiteral("104");
    TStatusLineReset statusReset;
    if (!Compute(run))
        return;
    Report->ReportKey = FBalanceStatement ? kBalanceKey : QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС");
    Report->BuildReport(true);
}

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
    if (c.State == QStringLiteral("5") && !(c.Disposed.isValid() && c.Disposed >= start))
        return false;
    if (run.AccountFilter != 0) {
        const int account = run.Sheet.Depreciation ? books.DepreciationAccountOf(card.Asset)
                            : run.Sheet.OffBalance  ? books.OffBalanceAccountOf(card.Asset)
                                                    : card.Account;
        if (!run.FilterAccounts.contains(account))
            return false;
    }
    if (c.State != QStringLiteral("7") && !c.OffBalance.isValid())
        return true;
    return run.Sheet.OffBalance || run.Sheet.FilterAccountOffBalance || (c.OffBalance.isValid() && c.OffBalance >= start);
}

bool TR2062RepForm::CardPassesFilters(const TRun& run, const TAssetCardState& s, bool withCardFilters) const
{
    if (run.LegalEntity != 0 && s.LegalEntity != run.LegalEntity)
        return false;
    if (!run.Ifin.isEmpty() && (s.Ifin.isEmpty() || !run.Ifin.contains(s.Ifin)))
        return false;
    if (!withCardFilters)
        return true;
    if (run.SumRange && (run.SumMin != 0 || run.SumMax != 0)) {
        if (s.BookValue < run.SumMin)
            return false;
        if (run.SumMax != 0 && s.BookValue > run.SumMax)
            return false;
    }
    if (run.Sheet.Depreciation && s.Depreciation == 0)
        return false;
    if (run.Sheet.OffBalance && s.State != QStringLiteral("7"))
        return false;
    if (run.Sheet.DepartmentFilter != 0 && s.Department != run.Sheet.DepartmentFilter)
        return false;
    return run.Sheet.PersonFilter == 0 || s.Person == run.Sheet.PersonFilter;
}

TAssetCardKeys TR2062RepForm::CardKeys(const TRun& run, const TAssetBooks& books, const TAssetCard& card,
                                       const TAssetCardState& s) const
{
    TAssetCardKeys k;
    k.Account = run.Sheet.OffBalance     ? books.OffBalanceAccountOf(card.Asset)
                : run.Sheet.Depreciation ? books.DepreciationAccountOf(card.Asset)
                                         : card.Account;
    k.Kbk = s.Kbk;
    const TAssetBooks::TAsset* asset = books.Asset(card.Asset);
    k.Okof = asset ? asset->Okof : 0;
    if (k.Okof == 0)
        k.Okof = -1;
    else if (run.OkofByGroup)
        k.Okof = books.RootOkofGroup(k.Okof);
    k.Department = s.Department;
    k.Person = s.Person;
    k.Asset = card.Asset;
    return k;
}

bool TR2062RepForm::Compute(const TRun& run)
{
    TAssetBooks books;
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
        const TAssetCardState s = card.StateAt(run.Begin.addDays(-1));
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
            const TAssetCardKeys keys = CardKeys(run, books, card, s);
            if (CardPassesFilters(run, s, true))
                rows.AddBalance(keys, {s.State, s.Quantity, s.BookValue, s.Depreciation, s.Residual, s.Stocked, s.InService}, true);
            if (!CardPassesFilters(run, s, false))
                continue;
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
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDACC_;IDKBK_;IDOKOF_;IDSCLAD_;IDMOL_;IDNOM_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    auto set = [&w](const char* key, const cds::Value& value) { w.Set(key, value); };
    int npp = 0;
    for (const TAssetRow& r : rows.Rows()) {
        t.Insert();
        set("_NPP_", cds::Value(++npp));
        const auto& [account, kbk, okof, department, person, asset] = r.Key;
        set("_IDACC_", cds::Value(account));
        set("_IDKBK_", cds::Value(kbk));
        set("_IDOKOF_", cds::Value(okof));
        set("_IDSCLAD_", cds::Value(department));
        set("_IDMOL_", cds::Value(person));
        set("_IDNOM_", cds::Value(asset));
        if (account != 0)
            w.Text("_CODEACC_", books.AccountCode(account));
        if (kbk != 0)
            w.Text("_CODEKBK_", books.KbkCode(kbk));
        if (okof != 0)
            w.Text("_CODEOKOF_", books.OkofCode(okof));
        if (department != 0)
            w.Text("_CODESCLAD_", books.DepartmentName(department));
        if (person != 0)
            w.Text("_CODEMOL_", books.PersonName(person));
        if (const TAssetBooks::TAsset* a = asset != 0 ? books.Asset(asset) : nullptr) {
            w.Text("_CODENOM_", a->Descr);
            w.Text("_INVNOM_", a->Code.isEmpty() ? QStringLiteral("нет") : a->Code);
        }
        set("_BSALDOK_", cds::Value(r.BCol));
        set("_BSALDOS_", cds::Value(r.BSum));
        set("_ESALDOK_", cds::Value(r.ECol));
        set("_ESALDOS_", cds::Value(r.ESum));
        set("_DTOBORK_", cds::Value(r.DtCol));
        set("_DTOBORS_", cds::Value(r.DtSum));
        set("_CTOBORK_", cds::Value(r.CtCol));
        set("_CTOBORS_", cds::Value(r.CtSum));
        if (r.Stocked.isValid())
            set("_DATEVV_", cds::Value(r.Stocked));
        if (r.InService.isValid())
            set("_DATEEX_", cds::Value(r.InService));
        if (FBalanceStatement) {
            set("_SUMAM_", cds::Value(r.Depreciation));
            set("_SUMOS_", cds::Value(r.Residual));
        }
        t.Post();
    }
}
