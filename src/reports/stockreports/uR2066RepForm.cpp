/*
 * Builds a statement of asset values and depreciation before and after a revaluation. The controls
 * are kept in the parameter record: StoreOwnControls writes them there and the run reads its
 * switches and filters back from it. Choosing another kind of asset takes effect in
 * ApplyAssetKind, which narrows the account choice to the kind. The run restores each card that
 * passes the filters to the day before the chosen date, gets its revaluation from CardRevaluation
 * and adds it to an asset row and up to three total rows in a sorted map, which is then written to
 * the report table.
 */
#include "reports/stockreports/uR2066RepForm.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uAssetLevelControls.h"
#include "reports/stockreports/uAssetRevaluation.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/fill/uStockCards.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <tuple>

namespace {

// Named once because the list offers it, KindAccountCode maps it and the run refuses it.
const QString kEquipmentKind = QStringLiteral("Оборудование");
// Both lists keep the order account, budget code, group. The frames, the check boxes and the
// arrays of the run use the same index, so a change of order has to be made in each of them.
const char* const kRevaluationNoKeys[3] = {"_ISNOACC_", "_ISNOKBK_", "_ISNOGROUP_"};
const char* const kRevaluationFilterKeys[3] = {"_ISFILACC_", "_ISFILKBK_", "_ISFILGROU_"};

// A row of the statement: account, budget code, group, asset, revalued; a total row has the asset 0
// and -1 for the dimensions it sums over, so that a card without a code or a group adds to each
// total once.
using TRevaluationKey = std::tuple<int, int, int, int, int>;
struct TRevaluationSums
{
    double Before = 0, After = 0, DepreciationBefore = 0, DepreciationAfter = 0;
    // The coefficients and the year are assigned on asset rows, not summed; total rows leave them
    // at 0.
    double Koef = 0, KoefP = 0, Koef2003 = 0;
    int Year = 0;
};

}  // namespace

// The texts must match the items of the kind list letter for letter; any other text gives an empty
// code.
QString TR2066RepForm::KindAccountCode(const QString& kind)
{
    if (kind == QStringLiteral("Основные средства"))
        return QStringLiteral("101");
    if (kind == QStringLiteral("Нематериальные активы"))
        return QStringLiteral("102");
    if (kind == kEquipmentKind)
        return QStringLiteral("105.04");
    return {};
}

TR2066RepForm::TR2066RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // The base form's labels are found by their captions, so a caption changed there would simply
    // go unnoticed here. The statement needs one date, hence the end date is hidden.
    for (QLabel* label : ctPanelDate->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Период с"))
            label->setText(QStringLiteral("Переоценка по состоянию на"));
        else if (label->text() == QStringLiteral("по"))
            label->hide();
    }
    ctDBEditEDate->hide();
    auto* grid = new QGridLayout;
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(ctPanelMain);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    ctDBComboBoxVidNfa = combo("ctDBComboBoxVidNfa", {QStringLiteral("Основные средства"), QStringLiteral("Нематериальные активы"), kEquipmentKind});
    // The kind list has no change signal connected; IdleStep picks up a new choice.
    ctDBComboBoxVidNfa->installEventFilter(this);
    ctDBComboBoxIndex = combo("ctDBComboBoxIndex", {QStringLiteral("Наименование"), QStringLiteral("Инв. номер")});
    grid->addWidget(new QLabel(QStringLiteral("Вид НФА:"), ctPanelMain), 0, 0);
    grid->addWidget(ctDBComboBoxVidNfa, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сортировка:"), ctPanelMain), 1, 0);
    grid->addWidget(ctDBComboBoxIndex, 1, 1);
    ctDBCheckBoxIsFull = new QCheckBox(QStringLiteral("Полная форма"), ctPanelMain);
    ctDBCheckBoxIsFull->setObjectName(QStringLiteral("ctDBCheckBoxIsFull"));
    grid->addWidget(ctDBCheckBoxIsFull, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Не учитывать"), ctPanelMain), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Фильтр"), ctPanelMain), 3, 3);
    const char* frames[3] = {"ctRefChoiceFrameAcc", "ctRefChoiceFrameKBK", "ctRefChoiceFrameGroup"};
    const QString captions[3] = {QStringLiteral("Счет:"), QStringLiteral("КБК:"), QStringLiteral("Группа:")};
    const QString fields[3] = {QStringLiteral("IDACC_"), QStringLiteral("IDKBK_"), QStringLiteral("IDGROUP_")};
    const QString books[3] = {QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("СПРАВОЧНИК.КБК"),
                              QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ")};
    // Pointers to the members let one loop create the three frames and store each in its own
    // field.
    TRefChoiceFrame** own[3] = {&ctRefChoiceFrameAcc, &ctRefChoiceFrameKBK, &ctRefChoiceFrameGroup};
    const char* noNames[3] = {"ctDBCheckBoxNoAcc", "ctDBCheckBoxNoKBK", "ctDBCheckBoxNoGroup"};
    const char* filterNames[3] = {"ctDBCheckBoxFilAcc", "ctDBCheckBoxFilKBK", "ctDBCheckBoxFilGroup"};
    // Each dimension takes one grid row, 4 to 6: the frame over the first two columns, then the
    // box that leaves the dimension out and the box that filters by it.
    for (int i = 0; i < 3; ++i) {
        *own[i] = NewStockChoiceFrame(*this, ctPanelMain, frames[i], captions[i], fields[i], books[i], i == 0);
        grid->addWidget(*own[i], 4 + i, 0, 1, 2);
        NoBoxes[i] = new QCheckBox(ctPanelMain);
        NoBoxes[i]->setObjectName(QString::fromLatin1(noNames[i]));
        FilterBoxes[i] = new QCheckBox(ctPanelMain);
        FilterBoxes[i]->setObjectName(QString::fromLatin1(filterNames[i]));
        grid->addWidget(NoBoxes[i], 4 + i, 2);
        grid->addWidget(FilterBoxes[i], 4 + i, 3);
        connect(NoBoxes[i], &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
        connect(FilterBoxes[i], &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    }
    if (main) {
        main->addLayout(grid);
        main->addStretch(1);
    }
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    if (ParamRecordReady(ParamRecord)) {
        TDnDataSet& p = *ParamRecord;
        // Only empty fields get a default, so an earlier choice of kind and sorting survives.
        if (ParamText(ParamRecord, QStringLiteral("_VIDNFA_")).isEmpty())
            WriteParam(ParamRecord, QStringLiteral("_VIDNFA_"), QStringLiteral("Основные средства"));
        if (ParamText(ParamRecord, QStringLiteral("_INDEX_")).isEmpty())
            WriteParam(ParamRecord, QStringLiteral("_INDEX_"), QStringLiteral("Наименование"));
        // Every opening starts from the revaluation as of 01.01.2007.
        if (p.ctClientDataSet1->State() == cds::DataSetState::Browse)
            p.Edit();
        p.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2007, 1, 1)));
        p.Post();
        LoadControls();
        ctDBComboBoxVidNfa->setCurrentText(ParamText(ParamRecord, QStringLiteral("_VIDNFA_")));
        ctDBComboBoxIndex->setCurrentText(ParamText(ParamRecord, QStringLiteral("_INDEX_")));
        ctDBCheckBoxIsFull->setChecked(ParamFlag(ParamRecord, QStringLiteral("_ISFULL_")));
        LoadParamCheckBoxes(ParamRecord, Boxes());
    }
    // Connected after the loading above, so that filling these two controls does not write them
    // back to the record halfway through.
    connect(ctDBComboBoxIndex, &QComboBox::currentTextChanged, this, [this] { StoreOwnControls(); });
    connect(ctDBCheckBoxIsFull, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    // Comes last because it stores the controls: before the loading it would have overwritten the
    // saved settings with the initial ones.
    ApplyAssetKind();
}

TR2066RepForm::~TR2066RepForm() = default;

// Loading and storing both use this list, so a box cannot be read from one field and written to
// another.
QList<TParamCheckBox> TR2066RepForm::Boxes()
{
    QList<TParamCheckBox> boxes;
    for (int i = 0; i < 3; ++i)
        boxes << TParamCheckBox{NoBoxes[i], QString::fromLatin1(kRevaluationNoKeys[i])} << TParamCheckBox{FilterBoxes[i], QString::fromLatin1(kRevaluationFilterKeys[i])};
    return boxes;
}

// The kind and the sorting are stored as the texts shown in their lists, the full form as "1" or
// "0".
void TR2066RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    WriteParam(ParamRecord, QStringLiteral("_VIDNFA_"), ctDBComboBoxVidNfa->currentText());
    WriteParam(ParamRecord, QStringLiteral("_INDEX_"), ctDBComboBoxIndex->currentText());
    WriteParam(ParamRecord, QStringLiteral("_ISFULL_"), ctDBCheckBoxIsFull->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The edit opened by the writes above is finished before the check boxes are stored.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    StoreParamCheckBoxes(ParamRecord, Boxes());
}

bool TR2066RepForm::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down on the closed kind list change nothing.
    if (IsClosedListArrowKey(ctDBComboBoxVidNfa, watched, event))
        return true;
    return TCustomReportForm::eventFilter(watched, event);
}

void TR2066RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

void TR2066RepForm::IdleStep()
{
    // While the list is dropped down the choice is not settled, so the kind is applied once it has
    // closed. FKind holds the kind last applied.
    if (!ctDBComboBoxVidNfa->view()->isVisible() && ctDBComboBoxVidNfa->currentText() != FKind)
        ApplyAssetKind();
}

// Remembers the kind first, which stops IdleStep from applying it again, then fits the account
// choice to it.
void TR2066RepForm::ApplyAssetKind()
{
    FKind = ctDBComboBoxVidNfa->currentText();
    StoreOwnControls();
    const QString code = KindAccountCode(FKind);
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes({code});
    const QList<int> ids = StockAccountIds(StockAccountIdList(0, {code}));
    // Without an account for the code there is nothing to offer, and the chosen account stays.
    if (!ParamRecordReady(ParamRecord) || ids.isEmpty() || ids.first() <= 0)
        return;
    const int chosen = StockId(*ParamRecord, "_IDACC_");
    // An account that belongs to the kind is kept. After a switch from code 101 to 102 the old
    // account is not in the list, so the first account of 102 takes its place.
    if (chosen == 0 || !ids.contains(chosen))
        ctRefChoiceFrameAcc->TakeFoundElement(ids.first());
}

void TR2066RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2066RepForm::cmdGetReportExecute()
{
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    // The run takes the flags and filters from the parameter record, so the controls must be
    // stored before it.
    StoreOwnControls();
    TCustomReportForm::cmdGetReportExecute();
    if (FKind == kEquipmentKind) {
        ShowMessageBox(QStringLiteral("Ведомость переоценки для оборудования не строится."), QStringLiteral("Внимание!"), MB_ICONWARNING);
        return;
    }
    TDnDataSet& p = *ParamRecord;
    const bool budget = ShellServices()->BudgetMode();
    bool dropped[3], filtered[3];
    for (int i = 0; i < 3; ++i) {
        // A dimension left out is neither totalled nor filtered. The budget code, index 1, is also
        // left out outside budget mode, whatever its box says.
        dropped[i] = ParamFlag(ParamRecord, QString::fromLatin1(kRevaluationNoKeys[i])) || (i == 1 && !budget);
        // Leaving out wins over filtering: with both account boxes checked the filter stays 0 and
        // the accounts of the whole kind are taken.
        filtered[i] = !dropped[i] && ParamFlag(ParamRecord, QString::fromLatin1(kRevaluationFilterKeys[i]));
    }
    // Zero means no filter, so a checked filter box with nothing chosen restricts nothing.
    const int accountFilter = filtered[0] ? StockId(p, "_IDACC_") : 0;
    const int kbkFilter = filtered[1] ? StockId(p, "_IDKBK_") : 0;
    const int groupFilter = filtered[2] ? StockId(p, "_IDGROUP_") : 0;
    // The statement looks at the end of the day before: 01.01.2007 gives 31.12.2006, and the
    // revaluation looked for is that of 2006.
    const QDate day = StockDate(p, "_BDATE_").addDays(-1);
    const bool full = ParamFlag(ParamRecord, QStringLiteral("_ISFULL_"));

    // The revaluation operations.
    const TAssetBooks books;
    // Without revaluation operations in the books the run ends before the report table is touched.
    if (!RevaluationOperationsFound(books, QStringLiteral("Ведомость не построена.")))
        return;
    // A filtered account replaces the kind's code; otherwise the accounts come from that code.
    const QList<int> accountIds =
        StockAccountIds(StockAccountIdList(accountFilter, accountFilter != 0 ? QStringList() : QStringList{KindAccountCode(FKind)}));
    const QSet<int> accounts(accountIds.begin(), accountIds.end());
    TStatusLineReset statusReset;
    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDACC_;IDKBK_;IDGROUP_;IDOS_;ISPER_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));

    TAssetHistoryRun run;
    TRegister& reg = run.Reg;
    TBookLookup assets(QStringLiteral("СПРАВОЧНИК.ОС"), -1, false);
    TBookLookup okof(QStringLiteral("СПРАВОЧНИК.ОКОФ"), -1, false);
    TBookLookup groups(QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"), -1, false);
    // The group is reached in two steps, from the asset to its _IDOKOF_ and from there to
    // _IDPGROUP_. A missing link on the way gives 0, meaning no group.
    auto groupOf = [&](int asset) {
        if (!assets.Locate(asset))
            return 0;
        const int code = assets.Text(QStringLiteral("_IDOKOF_")).toInt();
        return code != 0 && okof.Locate(code) ? okof.Text(QStringLiteral("_IDPGROUP_")).toInt() : 0;
    };
    std::map<TRevaluationKey, TRevaluationSums> rows;
    TDnDataSet& card = run.Cards();
    const int entity = StockId(p, "_IDURL_");
    const QString ifin = StockText(p, "_IFIN_");
    const int count = card.RecordCount();
    int number = 0;
    for (card.First(); !card.ctClientDataSet1->Eof(); card.ctClientDataSet1->Next()) {
        if (!StockProgress(*this, QStringLiteral("Сальдо на конец"), ++number, count))
            return;   // Ctrl+C: nothing built
        const int asset = StockId(card, "_IDNOM_");
        // These tests read the card as the register holds it, and only cards that pass are
        // restored. An entity of 0 in the parameters lets every entity through.
        if ((entity != 0 && entity != StockId(card, "_IDURL_")) || !accounts.contains(StockId(card, "_IDACC_"))
            || StockText(card, "_ISPARTIAL_") == QStringLiteral("1") || (kbkFilter != 0 && kbkFilter != StockId(card, "_IDKBK_")))
            continue;
        // The card's source must occur inside the parameter's text, so "12" admits cards with "1"
        // or "2". Once a source is set, a card without one is left out.
        if (!ifin.isEmpty() && (StockText(card, "_IFIN_").isEmpty() || !ifin.contains(StockText(card, "_IFIN_"))))
            continue;
        const int group = groupOf(asset);
        if (groupFilter != 0 && group != groupFilter)
            continue;
        reg.RestoreCardState(day, QString(), true);
        const QString state = StockText(card, "_CONDITION_");
        // Left out are cards gone from the books by that day, states 5 and 7, and cards in state 0
        // without a book value.
        if ((state == QStringLiteral("0") && StockNumber(card, "_SUMBS_") == 0) || state == QStringLiteral("5") || state == QStringLiteral("7"))
            continue;
        // The card's history up to the day: the revaluation of the day's year and the state before it.
        const TCardRevaluation s = CardRevaluation(run.Records(), StockId(card, "_ID_"), day, books);
        const bool revalued = s.Revalued;
        const double vb = s.Before, ab = s.DepreciationBefore;
        // A card without a revaluation shows the same figures before and after, so the totals of
        // the full form still add up.
        const double va = revalued ? s.After : vb, aa = revalued ? s.DepreciationAfter : ab;
        // Cards not revalued appear in the full form only; a card with no value before is left out
        // of both forms.
        if (vb == 0 || (!revalued && !full))
            continue;
        // A dimension left out becomes 0, which merges its values into one. In total rows -1
        // stands for a dimension summed over, so the two cannot be mixed up.
        const int account = dropped[0] ? 0 : StockId(card, "_IDACC_");
        const int kbk = dropped[1] ? 0 : StockId(card, "_IDKBK_");
        // The pointer returned stays valid while further rows are added, because a std::map does
        // not move its elements.
        auto add = [&](const TRevaluationKey& key) {
            TRevaluationSums& r = rows[key];
            r.Before += vb;
            r.After += va;
            r.DepreciationBefore += ab;
            r.DepreciationAfter += aa;
            return &r;
        };
        // Several cards of one asset under the same key add up in one row, while the coefficients
        // and the year are those of the last of them. The group stays in this key even when its
        // totals are left out.
        TRevaluationSums* row = add(TRevaluationKey{account, kbk, group, asset, revalued ? 1 : 0});
        row->Koef = s.Koef;
        row->KoefP = s.KoefP;
        row->Koef2003 = s.Koef2003;
        row->Year = StockDate(card, "_DOCDATE0_").year();
        // A card on account 12, code 34 and group 5 adds to the totals {12, -1, -1}, {12, 34, -1}
        // and {12, 34, 5}. With the budget code left out, the second is not made and the third
        // becomes {12, 0, 5}.
        if (!dropped[0])
            add(TRevaluationKey{account, -1, -1, 0, 0});
        if (!dropped[1])
            add(TRevaluationKey{account, kbk, -1, 0, 0});
        if (!dropped[2])
            add(TRevaluationKey{account, kbk, group, 0, 0});
    }
    // A report broken off during the walk is not built from a part of the cards.
    if (Report->Broken)
        return;

    TReportTableWriter w(t);
    // The key order puts a total before the rows it sums, since -1 comes before real ids and the
    // asset 0 before real assets.
    for (const auto& [key, sums] : rows) {
        const auto& [account, kbk, group, asset, revalued] = key;
        t.Insert();
        w.Set("_IDACC_", cds::Value(account));
        if (account != 0)
            w.Text("_CODEACC_", books.AccountCode(account, QString()));
        // Neither 0, no code or code left out, nor -1, a total over codes, is written; the same
        // holds for the group below.
        if (kbk > 0) {
            w.Set("_IDKBK_", cds::Value(kbk));
            w.Text("_CODEKBK_", books.KbkCode(kbk, QString()));
        }
        if (group > 0) {
            w.Set("_IDGROUP_", cds::Value(group));
            if (groups.Locate(group))
                w.Text("_GROUP_", groups.Text(QStringLiteral("_DESCR_")));
        }
        w.Set("_SUMBS_", cds::Value(sums.Before));
        w.Set("_SUMBSVS_", cds::Value(sums.After));
        w.Set("_SUMAM_", cds::Value(sums.DepreciationBefore));
        w.Set("_SUMAMVS_", cds::Value(sums.DepreciationAfter));
        w.Text("_ISPER_", revalued ? QStringLiteral("1") : QStringLiteral("0"));
        // Asset details go to asset rows alone; if the asset is missing from its book, the row
        // keeps its id and figures but has no number or name.
        if (asset != 0) {
            w.Set("_IDOS_", cds::Value(asset));
            if (assets.Locate(asset)) {
                w.Text("_INVNOM_", assets.Text(QStringLiteral("_CODE_")));
                w.Text("_NAME_", assets.Text(QStringLiteral("_DESCR_")));
                w.Set("_IDOKOF_", cds::Value(assets.Text(QStringLiteral("_IDOKOF_")).toInt()));
            }
            w.Set("_YEAR_", cds::Value(sums.Year));
            w.Set("_KOEFP_", cds::Value(sums.Koef));
            w.Set("_KOEFPP_", cds::Value(sums.KoefP));
            w.Set("_KOEFP2003_", cds::Value(sums.Koef2003));
            w.Text("_ELEMENT_", QStringLiteral("1"));
        } else {
            w.Text("_ELEMENT_", QString());   // a total row (the column's default marks an element)
        }
        t.Post();
    }
    // The filters in use, named on the statement.
    QStringList filters;
    // The wording comes from the choice frames, and just the filters really applied are listed,
    // joined by semicolons. With no filter the text is empty.
    if (accountFilter != 0)
        filters << QStringLiteral("Счет: ") + ctRefChoiceFrameAcc->ctDBEdit->text();
    if (kbkFilter != 0)
        filters << QStringLiteral("КБК: ") + ctRefChoiceFrameKBK->ctDBEdit->text();
    if (groupFilter != 0)
        filters << QStringLiteral("Группа: ") + ctRefChoiceFrameGroup->ctDBEdit->text();
    Report->ReportText1 = filters.join(QStringLiteral("; "));
    Report->BuildReport(true);
}
