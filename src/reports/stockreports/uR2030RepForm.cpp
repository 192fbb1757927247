/*
 * The form of the stock balance and turnover sheet, for materials or for goods. FormCreate builds
 * the controls, restores them from the parameter record and then connects the signals that store
 * each change back; IdleStep keeps visibility and dependent choices in line with the detail and
 * the warehouse. A run goes from cmdGetReportExecute, which turns the controls into
 * TStockSheetOptions, to Compute, which passes the register's cards and movements to
 * TStockSheetRows, then to WriteRows, and ends with the captions and the building of the report.
 * FBalanceMode, set once at creation, selects the sheet of balances on one date, without
 * turnovers.
 */
#include "reports/stockreports/uR2030RepForm.h"

#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "engine/registers/uRegister.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "core/references/uReference.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace uR2030RepForm {

const QString kBalanceKey = QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ");

// Ties a check box member to its object name, its caption and its field in the parameter record.
// The member pointer lets one table serve the set-up in FormCreate as well as loading and storing.
struct TFlag
{
    QCheckBox* TR2030RepForm::*Box;
    const char* Name;
    const char* Caption;
    const char* Key;
};
// A box added here must be created in FormCreate before the loop over this table, which uses each
// pointer without a check.
const TFlag kFlags[] = {
    {&TR2030RepForm::ctDBCheckBoxMOL, "ctDBCheckBoxMOL", "Детализация по МОЛ", "_MOLDETEIL_"},
    {&TR2030RepForm::ctDBCheckBoxIsDate, "ctDBCheckBoxIsDate", "Дата поступления", "_ISDATE_"},
    {&TR2030RepForm::ctDBCheckBoxIsNum, "ctDBCheckBoxIsNum", "Номер партии", "_ISNUM_"},
    {&TR2030RepForm::ctDBCheckBoxOnlyGroup, "ctDBCheckBoxOnlyGroup", "Только группы", "_ONLYGROUP_"},
    {&TR2030RepForm::ctDBCheckBoxIsScCart, "ctDBCheckBoxIsScCart", "В разрезе складских карточек", "_ISSCCART_"},
    {&TR2030RepForm::ctDBCheckBoxIsKBK, "ctDBCheckBoxIsKBK", "Развернуть", "_ISKBK_"},
};

int IdParam(TDnDataSet* record, const char* key)
{
    return StockId(*record, key);
}

// The layout comes back through the reference so that the caller can fill the panel; it belongs to
// the panel.
QFrame* NewPanel(QWidget* parent, const char* name, QBoxLayout*& layout, bool vertical = true)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(panel)) : static_cast<QBoxLayout*>(new QHBoxLayout(panel));
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& caption, QBoxLayout*& layout)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout = new QVBoxLayout(box);
    return box;
}

}  // namespace uR2030RepForm

using namespace uR2030RepForm;

TR2030RepForm::TR2030RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2030RepForm::~TR2030RepForm()
{
    FAccountCodes.clear();
}

bool TR2030RepForm::Goods() const
{
    // The button with id 1 is goods, id 0 materials. Before the group is built the answer is
    // materials.
    return VariantButtons && VariantButtons->checkedId() == 1;
}

// The order matters: first all controls, then the values from the parameter record, then the
// signals of the variant group and the combo boxes, so that filling these does not store
// half-restored choices.
void TR2030RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    QBoxLayout* l = nullptr;

    ctDBRadioGroupVariant = NewVariantGroup(ctPanelMain, VariantButtons);

    ctPanelOborot = NewGroup(ctPanelMain, "ctPanelOborot", QStringLiteral(" Детализация "), l);
    ctDBComboBoxOptions = new QComboBox(ctPanelOborot);
    ctDBComboBoxOptions->setObjectName(QStringLiteral("ctDBComboBoxOptions"));
    ctDBComboBoxOptions->addItems(StockDetailTexts());
    l->addWidget(ctDBComboBoxOptions);

    ctPanelMOL = NewPanel(ctPanelMain, "ctPanelMOL", l);
    ctDBCheckBoxMOL = new QCheckBox(ctPanelMOL);
    l->addWidget(ctDBCheckBoxMOL);

    ctPanelCenKol = NewPanel(ctPanelMain, "ctPanelCenKol", l, false);
    QBoxLayout* g = nullptr;
    // Adds one titled filter combo to ctPanelCenKol. It puts the group into `l`, which must still
    // be that panel's layout when the helper is called, while `g` is replaced by the new group's
    // own layout.
    auto filter = [&](const char* groupName, const QString& caption, const char* comboName, QComboBox*& combo) {
        QGroupBox* group = NewGroup(ctPanelCenKol, groupName, caption, g);
        combo = new QComboBox(group);
        combo->setObjectName(QString::fromLatin1(comboName));
        combo->addItems(StockFilterTexts());
        g->addWidget(combo);
        l->addWidget(group);
        return group;
    };
    ctGroupBoxCena = filter("ctGroupBoxCena", QStringLiteral(" Анализ сумм "), "ctDBComboBoxCena", ctDBComboBoxCena);
    ctGroupBoxCol = filter("ctGroupBoxCol", QStringLiteral(" Анализ кол-ва "), "ctDBComboBoxCol", ctDBComboBoxCol);

    ctGroupBoxVisible = NewGroup(ctPanelMain, "ctGroupBoxVisible", QStringLiteral(" Видимость в отчете "), g);
    ctDBCheckBoxIsDate = new QCheckBox(ctGroupBoxVisible);
    ctDBCheckBoxIsNum = new QCheckBox(ctGroupBoxVisible);
    ctDBCheckBoxOnlyGroup = new QCheckBox(ctGroupBoxVisible);
    ctDBCheckBoxIsScCart = new QCheckBox(ctGroupBoxVisible);
    for (QCheckBox* box : {ctDBCheckBoxIsDate, ctDBCheckBoxIsNum, ctDBCheckBoxOnlyGroup, ctDBCheckBoxIsScCart})
        g->addWidget(box);

    ctRefChoiceFrameSclad = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"),
                                                QStringLiteral("IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), false);
    ctRefChoiceFrameAcc = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"),
                                              QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctGroupBoxMol = NewGroup(ctPanelMain, "ctGroupBoxMol", QStringLiteral(" МОЛ "), g);
    ctRefChoiceFrameMOL1 = NewStockChoiceFrame(*this, ctGroupBoxMol, "ctRefChoiceFrameMOL1", QStringLiteral("с"),
                                               QStringLiteral("IDMOL1_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), false);
    ctRefChoiceFrameMOL2 = NewStockChoiceFrame(*this, ctGroupBoxMol, "ctRefChoiceFrameMOL2", QStringLiteral("по"),
                                               QStringLiteral("IDMOL2_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), false);
    g->addWidget(ctRefChoiceFrameMOL1);
    g->addWidget(ctRefChoiceFrameMOL2);
    // The lists of persons depend on the warehouse chosen at the moment, so their filter is set
    // each time a frame is entered and not once here.
    OnStockFrameEnter(this, ctRefChoiceFrameMOL1, [this] { ctRefChoiceFrameMOL1Enter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL2, [this] { ctRefChoiceFrameMOL2Enter(); });

    ctPanelMAT = NewPanel(ctPanelMain, "ctPanelMAT", l);
    ctRefChoiceFrameMAT = NewStockChoiceFrame(*this, ctPanelMAT, "ctRefChoiceFrameMAT", QStringLiteral("Номенклатура:"),
                                              QStringLiteral("IDMAT_"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), true);
    l->addWidget(ctRefChoiceFrameMAT);
    ctPanelNom = NewPanel(ctPanelMain, "ctPanelNom", l);
    ctRefChoiceFrameNom = NewStockChoiceFrame(*this, ctPanelNom, "ctRefChoiceFrameNom", QStringLiteral("Номенклатура:"),
                                              QStringLiteral("IDNOM_"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), true);
    l->addWidget(ctRefChoiceFrameNom);
    ctPanelNom->hide();

    // The budget code and "Развернуть" in place of the sector.
    ctEnumChoiceFrameUA->hide();
    ctRefChoiceFrameKBK = NewStockChoiceFrame(*this, ctPanelUA, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"),
                                              QStringLiteral("IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК"), false);
    ctDBCheckBoxIsKBK = new QCheckBox(ctPanelUA);
    ctPanelUA->layout()->addWidget(ctRefChoiceFrameKBK);
    ctPanelUA->layout()->addWidget(ctDBCheckBoxIsKBK);
    // A change of any flag stores all the form's own controls, not just that flag, so the variant
    // buttons and the combo boxes must already exist when these signals are connected.
    for (const TFlag& f : kFlags) {
        QCheckBox* box = this->*f.Box;
        box->setObjectName(QString::fromLatin1(f.Name));
        box->setText(QString::fromUtf8(f.Caption));
        connect(box, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    }
    const bool budget = ShellServices()->BudgetMode();
    ctPanelUA->setVisible(budget);

    if (main) {
        // The order of this list is the order of the panels on the form from top to bottom.
        for (QWidget* w : std::initializer_list<QWidget*>{ctDBRadioGroupVariant, ctPanelOborot, ctPanelMOL, ctPanelCenKol,
                                                          ctGroupBoxVisible, ctRefChoiceFrameSclad, ctRefChoiceFrameAcc,
                                                          ctGroupBoxMol, ctPanelMAT, ctPanelNom})
            main->addWidget(w);
        main->addStretch(1);
    }
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();

    // Remembered now because a run assigns Report->ReportKey anew, after which the key could no
    // longer be relied on to tell the mode.
    FBalanceMode = Report && Report->ReportKey == kBalanceKey;
    if (ParamRecordReady(ParamRecord))
        FWarehouse = IdParam(ParamRecord, "_IDSCLAD_");
    if (FBalanceMode) {
        ctPanelOborot->hide();
        ShowEndDateOnly(*this, QStringLiteral("На"));
        // The detail combo is hidden in this mode, so the first detail stands for the choice
        // throughout.
        FDetailText = StockDetailTexts().first();
    } else if (ParamRecordReady(ParamRecord)) {
        // A parameter record without a detail gets the first one before the controls are loaded,
        // so that the record and the combo box agree from the start.
        if (ParamText(ParamRecord, QStringLiteral("_OPTIONS_")).isEmpty()) {
            WriteParam(ParamRecord, QStringLiteral("_OPTIONS_"), StockDetailTexts().first());
            ParamRecord->Post();
        }
    }
    LoadOwnControls();
    // Taken after loading, so that the panels follow the restored detail and not the combo's
    // initial entry.
    if (!FBalanceMode)
        FDetailText = ctDBComboBoxOptions->currentText();

    if (budget && ParamRecordReady(ParamRecord))
        ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    // Restoring the variant raised no click, so the panels and the account filter are set by a
    // direct call.
    ctRadioGroupVariantClick();
    // idClicked comes from the user's clicks and not from setChecked. The variant is stored first,
    // then the item panel and the list of accounts are switched.
    connect(VariantButtons, &QButtonGroup::idClicked, this, [this] {
        StoreOwnControls();
        ctRadioGroupVariantClick();
    });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    for (QComboBox* combo : {ctDBComboBoxOptions, ctDBComboBoxCena, ctDBComboBoxCol})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { StoreOwnControls(); });
    // Sets the visibility and the state of the report button at once, without waiting for the
    // application to become idle.
    IdleStep();
}

// The same list goes to LoadParamCheckBoxes and StoreParamCheckBoxes, so a flag is read from the
// field it was written to.
QList<TParamCheckBox> TR2030RepForm::FlagBoxes()
{
    QList<TParamCheckBox> boxes;
    for (const TFlag& f : kFlags)
        boxes.push_back({this->*f.Box, QString::fromLatin1(f.Key)});
    return boxes;
}

void TR2030RepForm::LoadOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    LoadParamCheckBoxes(ParamRecord, FlagBoxes());
    // With the signals blocked, restoring one control cannot start StoreOwnControls, which would
    // write the old choices of the others over the values still to be read.
    const QSignalBlocker b1(VariantButtons), b2(ctDBComboBoxOptions), b3(ctDBComboBoxCena), b4(ctDBComboBoxCol);
    if (QAbstractButton* b = VariantButtons->button(IdParam(ParamRecord, "_VARIANT_") == 1 ? 1 : 0))
        b->setChecked(true);
    // The detail is stored as its text. A text that is not in the list gives -1 and falls back to
    // the first entry.
    const int option = StockDetailTexts().indexOf(ParamText(ParamRecord, QStringLiteral("_OPTIONS_")));
    ctDBComboBoxOptions->setCurrentIndex(option < 0 ? 0 : option);
    // The filters keep the position of their choice.
    auto filter = [this](QComboBox* combo, const char* key) {
        // A stored position outside the list falls back to the first entry: with 4 entries, 3 is
        // kept and 4 becomes 0.
        const int i = IdParam(ParamRecord, key);
        combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : 0);
    };
    filter(ctDBComboBoxCena, "_CENA_");
    filter(ctDBComboBoxCol, "_COL_");
}

// Writes all the form's own controls into the parameter record in one go; it is the handler behind
// the flags, the variant and the combo boxes, and a run calls it before it starts.
void TR2030RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    StoreParamCheckBoxes(ParamRecord, FlagBoxes());
    auto number = [this](const char* key, int value) { WriteParamNumber(ParamRecord, key, value); };
    number("_VARIANT_", Goods() ? 1 : 0);
    number("_CENA_", ctDBComboBoxCena->currentIndex());
    number("_COL_", ctDBComboBoxCol->currentIndex());
    // In balance mode the hidden combo is not the user's choice, so the stored detail is left as
    // it is.
    if (!FBalanceMode && !ctDBComboBoxOptions->currentText().isEmpty())
        WriteParam(ParamRecord, QStringLiteral("_OPTIONS_"), ctDBComboBoxOptions->currentText());
    // Post only when the writes above have left the record in a state other than browsing, that
    // is, with something pending.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

void TR2030RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    // The base form's idle work runs in any case; this form's own is done only while its window is
    // active.
    if (IsActiveWindow())
        IdleStep();
}

// Brings the panels, the persons and the report button in line with the current choices. It runs
// again and again while the application is idle, so it acts on the parameter record only when
// something has to be cleared.
void TR2030RepForm::IdleStep()
{
    // While the drop-down list is open the former detail stays in force, so the panels do not jump
    // as the user moves through the entries.
    if (!FBalanceMode && !ctDBComboBoxOptions->view()->isVisible() && ctDBComboBoxOptions->currentText() != FDetailText)
        FDetailText = ctDBComboBoxOptions->currentText();
    const TStockDetail detail = StockDetailOf(FDetailText);
    const bool known = FBalanceMode || StockDetailTexts().contains(FDetailText);
    // The summary offers only the split by person; the other details offer the filters and the
    // extra columns instead. A text that is no known detail hides all three panels.
    ctPanelMOL->setVisible(known && detail == TStockDetail::Summary);
    ctPanelCenKol->setVisible(known && detail != TStockDetail::Summary);
    ctGroupBoxVisible->setVisible(known && detail != TStockDetail::Summary);
    ctGroupBoxCena->setVisible(detail != TStockDetail::Quantity);
    ctDBCheckBoxOnlyGroup->setVisible(detail == TStockDetail::Expanded || detail == TStockDetail::Quantity);
    if (ParamRecordReady(ParamRecord)) {
        const int warehouse = IdParam(ParamRecord, "_IDSCLAD_");
        // A person is chosen within a warehouse, so the first person is cleared when the warehouse
        // is changed or empty. Going from warehouse 5 to 8 clears it once and remembers 8, and the
        // next pass leaves a new choice alone.
        if (warehouse == 0 || warehouse != FWarehouse) {
            if (IdParam(ParamRecord, "_IDMOL1_") != 0)
                ClearChosenId(ParamRecord, ctRefChoiceFrameMOL1, QStringLiteral("_IDMOL1_"));
            FWarehouse = warehouse;
        }
        // The end of the range has no meaning without its start. This check follows the clearing
        // of the first person, so that both can go in the same pass.
        if (IdParam(ParamRecord, "_IDMOL1_") == 0 && IdParam(ParamRecord, "_IDMOL2_") != 0)
            ClearChosenId(ParamRecord, ctRefChoiceFrameMOL2, QStringLiteral("_IDMOL2_"));
        ctRefChoiceFrameMOL1->setEnabled(IdParam(ParamRecord, "_IDSCLAD_") != 0);
        ctRefChoiceFrameMOL2->setEnabled(IdParam(ParamRecord, "_IDMOL1_") != 0);
    }
    // Without a detail there is nothing to build. The button is left alone during a run, whose own
    // handling of it must not be undone from here.
    HoldReportDisabled = !FBalanceMode && ctDBComboBoxOptions->currentText().isEmpty();
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2030RepForm::ctDBComboBoxIFinChange()
{
    FilterRefFrameByIFin(ctRefChoiceFrameAcc, ctDBComboBoxIFin->currentText(), FAccountCodes);
}

// Switches between the materials and the goods field and limits the accounts to those of the
// variant. FAccountCodes is kept because ctDBComboBoxIFinChange filters by the same codes.
void TR2030RepForm::ctRadioGroupVariantClick()
{
    const bool goods = Goods();
    ctPanelMAT->setVisible(!goods);
    ctPanelNom->setVisible(goods);
    FAccountCodes = StockSheetAccountCodes(goods, ShellServices()->BudgetMode());
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
}

void TR2030RepForm::ctRefChoiceFrameMOL1Enter()
{
    const int warehouse = ParamRecordReady(ParamRecord) ? IdParam(ParamRecord, "_IDSCLAD_") : 0;
    // Without a warehouse the owner passed is -99 and not 0. The same rule holds for the second
    // person's frame.
    if (ctRefChoiceFrameMOL1->Reference)
        ctRefChoiceFrameMOL1->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -99);
}

void TR2030RepForm::ctRefChoiceFrameMOL2Enter()
{
    const int warehouse = ParamRecordReady(ParamRecord) ? IdParam(ParamRecord, "_IDSCLAD_") : 0;
    if (ctRefChoiceFrameMOL2->Reference)
        ctRefChoiceFrameMOL2->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -99);
}

QString TR2030RepForm::MolCondition()
{
    return StockPersonRange(ParamRecord);
}

void TR2030RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2030RepForm::cmdGetReportExecute()
{
    // Stored first, because the run takes part of its choices from the parameter record and part
    // from the controls, and the two must agree.
    StoreOwnControls();
    // The balance sheet has only an end date, so there is no range to check.
    if (!FBalanceMode && IsDateRangeWrong())
        return;
    // IdleStep disables the button on the same condition; the check here covers a run started
    // before the next idle pass.
    if (!FBalanceMode && ctDBComboBoxOptions->currentText().isEmpty())
        return;
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    QDate begin, end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    // The balance on a date is the one at the end of the day before: for 1 April the closing
    // balance of 31 March is taken. `begin` stays an invalid date in this mode.
    if (FBalanceMode)
        end = end.addDays(-1);
    else
        begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const TStockDetail detail = StockDetailOf(FBalanceMode ? StockDetailTexts().first() : FDetailText);
    const bool summary = detail == TStockDetail::Summary;
    const bool budget = ShellServices()->BudgetMode();
    TStockSheetOptions o;
    o.BalanceMode = FBalanceMode;
    o.Detail = detail;
    // The warehouse is kept apart in the rows when one is chosen, and in the summary in any case.
    // A person needs a choice at either end of the range, or the summary with its check box on.
    o.KeepWarehouse = IdParam(ParamRecord, "_IDSCLAD_") != 0 || summary;
    o.KeepPerson = IdParam(ParamRecord, "_IDMOL1_") != 0 || IdParam(ParamRecord, "_IDMOL2_") != 0
                   || (summary && ctDBCheckBoxMOL->isChecked());
    // Choosing one budget code keeps the code in the rows, but only the "Развернуть" box also asks
    // for totals by code. Outside budget mode both stay off, whatever the record holds.
    o.KeepKbk = budget && (IdParam(ParamRecord, "_IDKBK_") != 0 || ctDBCheckBoxIsKBK->isChecked());
    o.KbkTotals = budget && ctDBCheckBoxIsKBK->isChecked();
    // The summary hides these controls, but they keep their former values, so they must not be
    // read for it. The same goes for the filter by sums when the detail is by quantity.
    if (!summary) {
        o.QuantityFilter = ctDBComboBoxCol->currentText();
        if (detail != TStockDetail::Quantity)
            o.SumFilter = ctDBComboBoxCena->currentText();
        o.ByDate = ctDBCheckBoxIsDate->isChecked();
        o.ByNum = ctDBCheckBoxIsNum->isChecked();
        o.ByCard = ctDBCheckBoxIsScCart->isChecked();
    }
    // The box may still be checked from another detail that showed it, so the detail is tested as
    // well.
    o.OnlyGroups = (detail == TStockDetail::Expanded || detail == TStockDetail::Quantity) && ctDBCheckBoxOnlyGroup->isChecked();
    Account->SetAccountId(IdParam(ParamRecord, "_IDACC_"));
    // Whatever happens in the run, the status line is left empty.
    TStatusLineReset statusReset;
    // On false the run was broken off by its progress, and no report is built.
    if (!Compute(o, begin, end))
        return;
    // The key has to be in place before BuildReport, since it depends on the mode and the detail
    // of this run.
    Report->ReportKey = StockDetailReportKey(FBalanceMode, detail);
    SetReportCaptions();
    Report->BuildReport(true);
}

// Passes each selected card with its balances, and outside balance mode its movements, to
// TStockSheetRows, then writes the finished rows. Returns false when a progress call asks to stop.
// ReportTable is touched only at the end, so a run broken off leaves it as it was.
bool TR2030RepForm::Compute(const TStockSheetOptions& options, const QDate& begin, const QDate& end)
{
    const bool goods = Goods();
    const QString key = goods ? QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА") : QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    TStockBooks books(goods);
    TStockSheetRows rows(options, books);
    TStockRegisterRun run(key);
    TRegister& reg = run.Reg;
    TDnDataSet* cards = run.Cards();
    // The chosen item is held in a different parameter for each variant, while both registers are
    // read below by the same card field _IDNOM_.
    const int chosenItem = IdParam(ParamRecord, goods ? "_IDNOM_" : "_IDMAT_");
    const int chosenAccount = IdParam(ParamRecord, "_IDACC_");
    const QSet<int> accounts = AddStockCardConditions(*cards, ParamRecord, books, chosenItem);
    const QString persons = MolCondition();
    if (!persons.isEmpty())
        cards->AddCondition(persons);

    // The loop below reads a card's movements as one unbroken stretch, which needs them ordered by
    // _CONNECT_, the card they belong to.
    run.OpenMovements(QStringLiteral("_CONNECT_"));
    run.OpenCards();

    TDnDataSet* mv = run.Movements();
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int count = c->RecordCount();
    int number = 0;
    std::vector<TStockMovement> movements;
    for (c->First(); !c->Eof(); c->Next()) {
        if (!StockProgress(*this, QStringLiteral("Обработка регистра"), ++number, count))
            return false;
        const int account = IdParam(cards, "_IDACC_");
        const int item = IdParam(cards, "_IDNOM_");
        // A chosen account stands for the set returned with the card conditions, so a card passes
        // when its account is in that set and not only when it equals the choice.
        if (chosenAccount != 0 && !accounts.contains(account))
            continue;
        if (!books.IsItemInSelection(item, chosenItem))
            continue;
        // The movements are set to the current card before its balances are worked out for the
        // period. The card's opening and closing fields are read only after that, so the two calls
        // must stay ahead of the block below.
        reg.FindCardMovements(true);
        reg.CalcCardBalances(true, false, begin, end);
        TStockCard card;
        card.Id = IdParam(cards, "_ID_");
        card.Account = account;
        card.Item = item;
        card.Group = IdParam(cards, "_IDGROUP_");
        card.Kbk = IdParam(cards, "_IDKBK_");
        card.Warehouse = IdParam(cards, "_IDSCLAD_");
        card.Person = IdParam(cards, "_IDMOL_");
        card.PostDate = StockDate(*cards, "_POSTDATE_");
        card.PostNum = StockText(*cards, "_POSTNUM_");
        card.BCol = StockNumber(*cards, "_BCOL_");
        card.BSum = StockNumber(*cards, "_BSUMSEB_");
        card.ECol = StockNumber(*cards, "_ECOL_");
        card.ESum = StockNumber(*cards, "_ESUMSEB_");
        card.EUnit = StockNumber(*cards, "_ESUMEDSEB_");
        // The position of the card's row is kept, because the turnovers are added to it in a
        // second step.
        const int row = rows.AddCardRow(card);
        // The balance sheet shows no turnovers, so the movements need not be read a second time.
        if (options.BalanceMode)
            continue;
        movements.clear();
        // Looked up again, because the calculation of the balances works with the same movements
        // and may have left the data set elsewhere. A card without movements passes on an empty
        // list.
        if (reg.FindCardMovements(true)) {
            // Ends at the first row of another card, which is enough because the rows are ordered
            // by card.
            for (; !mv->ctClientDataSet1->Eof() && IdParam(mv, "_CONNECT_") == card.Id; mv->ctClientDataSet1->Next()) {
                TStockMovement m;
                m.Doc = IdParam(mv, "_IDDOC_");
                // An empty field counts as no, just like "0"; any other text counts as yes.
                m.InBt = StockText(*mv, "_ISINBT_") != QStringLiteral("0") && !StockText(*mv, "_ISINBT_").isEmpty();
                m.Date = StockDate(*mv, "_DOCDATE_");
                m.Credit = StockText(*mv, "_ISCREDIT_") == QStringLiteral("1");
                m.Sum = StockNumber(*mv, "_SUMSEB_");
                m.DebCol = StockNumber(*mv, "_DEBCOL_");
                m.CredCol = StockNumber(*mv, "_CREDCOL_");
                m.AccKs = IdParam(mv, "_IDACCKS_");
                m.DocNum = StockText(*mv, "_DOCNUM_");
                movements.push_back(m);
            }
        }
        rows.AddCardTurnovers(row, movements, begin, end);
    }
    // Shared by both passes over the collected rows, so either of them can be stopped by the
    // user's progress window as the reading of the register can.
    auto progress = [this](int n, int total) { return StockProgress(*this, QStringLiteral("Заполнение таблицы"), n, total); };
    if (!rows.RunTablePass(progress))
        return false;
    std::vector<TStockRow> result;
    if (!rows.Result(result, progress))
        return false;
    WriteRows(result);
    return true;
}

// Fills the emptied report table with one record for each row, in the order given. A table that
// does not open ends the run with an exception, so no report is built over old rows.
void TR2030RepForm::WriteRows(const std::vector<TStockRow>& rows)
{
    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_NPP_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    auto set = [&w](const char* key, const cds::Value& value) { w.Set(key, value); };
    auto text = [&w](const char* key, const QString& value) { w.Text(key, value); };
    for (const TStockRow& r : rows) {
        t.Insert();
        set("_NPP_", cds::Value(r.Npp));
        set("_IDSCLAD_", cds::Value(r.Warehouse));
        text("_CODESCLAD_", r.CodeWarehouse);
        set("_IDMOL_", cds::Value(r.Person));
        text("_CODEMOL_", r.CodePerson);
        set("_IDACC_", cds::Value(r.Account));
        text("_CODEACC_", r.CodeAccount);
        set("_IDKBK_", cds::Value(r.Kbk));
        text("_CODEKBK_", r.CodeKbk);
        set("_IDNOM_", cds::Value(r.Item));
        // The sheets show the item number under "Код" and the name under "Наименование".
        text("_CODENOM_", r.ItemName);
        text("_NOMNOMER_", r.ItemNumber);
        text("_FULLNOMER_", r.FullNumber);
        text("_GROUP_", r.GroupName);
        set("_IDEIZM_", cds::Value(r.Unit));
        // An invalid date is left out so that the field stays empty; the document date below is
        // treated the same way.
        if (r.PostDate.isValid())
            set("_POSTDATE_", cds::Value(r.PostDate));
        text("_POSTNUM_", r.PostNum);
        set("_SUMSEB_", cds::Value(r.UnitCost));
        set("_IDSCCART_", cds::Value(r.Card));
        set("_BCOL_", cds::Value(StockValue(r.BCol)));
        set("_BSUMSEB_", cds::Value(StockValue(r.BSum)));
        set("_DEBCOL_", cds::Value(StockValue(r.DCol)));
        set("_DEBSUM_", cds::Value(StockValue(r.DSum)));
        set("_CREDCOL_", cds::Value(StockValue(r.CCol)));
        set("_CREDSUM_", cds::Value(StockValue(r.CSum)));
        set("_ECOL_", cds::Value(StockValue(r.ECol)));
        set("_ESUMSEB_", cds::Value(StockValue(r.ESum)));
        set("_ISKBK_", cds::Value(QString::number(r.Kind)));
        set("_DETEIL_", cds::Value(r.Detail));
        set("_IDACCKS_", cds::Value(r.AccKs));
        text("_CODEACCKS_", r.CodeAccKs);
        set("_IDDOC_", cds::Value(r.Doc));
        text("_DOCNUM_", r.DocNum);
        if (r.DocDate.isValid())
            set("_DOCDATE_", cds::Value(r.DocDate));
        t.Post();
    }
}

// Sets the two texts of the sheet: the variant, and the filters in force. With an account and a
// warehouse chosen the second reads like "Счет: 10.01; Склад: Основной;", the leading blank being
// trimmed at the end. A filter that is not set adds nothing.
void TR2030RepForm::SetReportCaptions()
{
    const bool goods = Goods();
    Report->ReportText2 = goods ? QStringLiteral("по номенклатуре") : QStringLiteral("по материалам");
    QString filter;
    if (IdParam(ParamRecord, "_IDKBK_") != 0)
        filter += QStringLiteral(" КБК: ") + ctRefChoiceFrameKBK->DisplayText().trimmed() + QLatin1Char(';');
    if (const int account = IdParam(ParamRecord, "_IDACC_"); account != 0) {
        // The text shown in the frame is the starting value. In budget mode with the option
        // _ISKSBU_ on, it is handed to GetBudgetAccountNumber, which can put the full budget
        // number in its place.
        QString text = ctRefChoiceFrameAcc->DisplayText().trimmed();
        if (ShellServices()->BudgetMode() && ShellServices()->UserOption(QStringLiteral("_ISKSBU_")).trimmed() == QStringLiteral("1"))
            Account->GetBudgetAccountNumber(account, 0, 0, false, text);
        filter += QStringLiteral(" Счет: ") + text + QLatin1Char(';');
    }
    if (IdParam(ParamRecord, "_IDSCLAD_") != 0)
        filter += QStringLiteral(" Склад: ") + ctRefChoiceFrameSclad->DisplayText().trimmed() + QLatin1Char(';');
    // Each variant has its own item frame and parameter, and the frame hidden by the other variant
    // may still hold an earlier choice.
    TRefChoiceFrame* item = goods ? ctRefChoiceFrameNom : ctRefChoiceFrameMAT;
    if (IdParam(ParamRecord, goods ? "_IDNOM_" : "_IDMAT_") != 0)
        filter += QStringLiteral(" Номенклатура: ") + item->DisplayText().trimmed() + QLatin1Char(';');
    Report->ReportText1 = filter.trimmed();
}
