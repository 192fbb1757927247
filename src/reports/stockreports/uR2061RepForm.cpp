/*
 * Lays out the parameter form for a list of fixed-asset receipts or disposals over a period and
 * fills its table. Changes to the controls are saved in the parameter record; the idle step reads
 * that record to drop choices that no longer fit together and to enable the controls that depend
 * on them. A run saves the controls once more, then turns the flags into filters and row levels,
 * gathers the matching movements of the cards into keyed rows and only after that writes them to
 * the report table.
 */
#include "reports/stockreports/uR2061RepForm.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uAssetLevelControls.h"
#include "reports/stockreports/uAssetMovementRows.h"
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

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace uR2061RepForm {

const int kColumnWidth = AssetLevelColumnWidth;

// The box gets no text of its own, because the captions over the two columns say what it does.
QCheckBox* NewFlag(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A row of a chooser and its "Не учитывать" and "Фильтр" boxes (either may be absent).
QFrame* NewLevelRow(QWidget* parent, const char* name, TRefChoiceFrame* frame, QCheckBox* leftOut, QCheckBox* filter)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // The chooser was created under the main panel and moves into the row here, so hiding the row
    // hides it too.
    frame->setParent(panel);
    frame->ctLabel->setFixedWidth(76);
    row->addWidget(frame, 1);
    AddAssetLevelCell(panel, row, leftOut);
    AddAssetLevelCell(panel, row, filter);
    return panel;
}

QComboBox* NewCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

// The texts themselves are stored in _OPTIONS_, and the first one is the default for a record
// without an option.
const QStringList kOptions = {QStringLiteral("по номенклатуре"), QStringLiteral("в разрезе дней")};

}  // namespace uR2061RepForm

using namespace uR2061RepForm;

// Controls are built, then loaded from the parameter record, and only then connected, so that
// loading does not trigger the save handlers. The closing IdleStep brings the dependent filters
// and enabled states into line with the loaded values.
TR2061RepForm::TR2061RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    const bool budget = ShellServices()->BudgetMode();
    FPlaces = std::make_unique<TAssetPlaces>();
    // Button 1 stands for disposals. Any other id counts as receipts throughout this form,
    // including the -1 that the group returns when nothing is checked.
    ctDBRadioGroupVid = NewStockRadioGroup(ctPanelMain, "ctDBRadioGroupVid", QStringLiteral(" Вид движения "),
                                           {QStringLiteral("Приход"), QStringLiteral("Расход")}, VidButtons);
    auto* choices = new QFrame(ctPanelMain);
    auto* choiceRow = new QHBoxLayout(choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    ctDBComboBoxOptions = NewCombo(choices, "ctDBComboBoxOptions", kOptions);
    ctComboBoxSort = NewCombo(choices, "ctComboBoxSort", {QStringLiteral("Наименованию"), QStringLiteral("Инв. номеру")});
    choiceRow->addWidget(new QLabel(QStringLiteral(" Движение: "), choices));
    choiceRow->addWidget(ctDBComboBoxOptions, 1);
    choiceRow->addWidget(new QLabel(QStringLiteral(" Сортировать по: "), choices));
    choiceRow->addWidget(ctComboBoxSort, 1);

    auto* header = new QFrame(ctPanelMain);
    header->setObjectName(QStringLiteral("ctPanelLabel"));
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the two captions to the right, over the columns of check boxes.
    head->addStretch(1);
    for (const char* caption : {"Не учитывать", "Фильтр"}) {
        auto* label = new QLabel(QString::fromUtf8(caption), header);
        label->setFixedWidth(kColumnWidth);
        label->setAlignment(Qt::AlignCenter);
        head->addWidget(label);
    }

    auto frame = [this](const char* name, const char* caption, const char* field, const char* book, bool groups) {
        return NewStockChoiceFrame(*this, ctPanelMain, name, QString::fromUtf8(caption), QString::fromLatin1(field),
                                   QString::fromUtf8(book), groups);
    };
    ctRefChoiceFrameHOper = frame("ctRefChoiceFrameHOper", "Хоз.опер:", "IDHOPER_", "СПРАВОЧНИК.ОПЕРАЦИИ", false);
    ctRefChoiceFrameACC = frame("ctRefChoiceFrameACC", "Счет:", "IDACC_", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true);
    ctRefChoiceFrameKBK = frame("ctRefChoiceFrameKBK", "КБК:", "IDKBK_", "СПРАВОЧНИК.КБК", false);
    ctRefChoiceFrameSclad = frame("ctRefChoiceFrameSclad", "Склад:", "IDSCLAD1_", "СПРАВОЧНИК.ПОДР_НФА", false);
    // Boxes ending in U leave a level out of the rows, those ending in F make the chosen value a
    // filter. The operation is not part of the row key, so it has a filter box only.
    ctDBCheckBoxHOperF = NewFlag(ctPanelMain, "ctDBCheckBoxHOperF");
    ctDBCheckBoxACCU = NewFlag(ctPanelMain, "ctDBCheckBoxACCU");
    ctDBCheckBoxACCF = NewFlag(ctPanelMain, "ctDBCheckBoxACCF");
    ctDBCheckBoxKBKU = NewFlag(ctPanelMain, "ctDBCheckBoxKBKU");
    ctDBCheckBoxKBKF = NewFlag(ctPanelMain, "ctDBCheckBoxKBKF");
    ctDBCheckBoxScladU = NewFlag(ctPanelMain, "ctDBCheckBoxScladU");
    ctDBCheckBoxScladF = NewFlag(ctPanelMain, "ctDBCheckBoxScladF");
    QFrame* operRow = NewLevelRow(ctPanelMain, "ctPanelHOper", ctRefChoiceFrameHOper, nullptr, ctDBCheckBoxHOperF);
    QFrame* accRow = NewLevelRow(ctPanelMain, "ctPanelACC", ctRefChoiceFrameACC, ctDBCheckBoxACCU, ctDBCheckBoxACCF);
    ctPanelKBK = NewLevelRow(ctPanelMain, "ctPanelKBK", ctRefChoiceFrameKBK, ctDBCheckBoxKBKU, ctDBCheckBoxKBKF);
    QFrame* scladRow = NewLevelRow(ctPanelMain, "ctPanelSclad", ctRefChoiceFrameSclad, ctDBCheckBoxScladU, ctDBCheckBoxScladF);

    ctGroupBoxMol = new QGroupBox(QStringLiteral(" МОЛ "), ctPanelMain);
    ctGroupBoxMol->setObjectName(QStringLiteral("ctGroupBoxMol"));
    auto* mol = new QVBoxLayout(ctGroupBoxMol);
    ctRefChoiceFrameMol1 = NewStockChoiceFrame(*this, ctGroupBoxMol, "ctRefChoiceFrameMol1", QStringLiteral("с"), QStringLiteral("IDMOL1_"),
                                               QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), false);
    ctRefChoiceFrameMOL2 = NewStockChoiceFrame(*this, ctGroupBoxMol, "ctRefChoiceFrameMOL2", QStringLiteral("по"), QStringLiteral("IDMOL2_"),
                                               QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), false);
    mol->addWidget(ctRefChoiceFrameMol1);
    mol->addWidget(ctRefChoiceFrameMOL2);

    if (main) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctDBRadioGroupVid, choices, header, operRow, accRow, ctPanelKBK, scladRow, ctGroupBoxMol})
            main->addWidget(w);
        main->addStretch(1);
    }
    ctPanelUA->hide();
    // Outside budget mode the row is hidden, not absent: its boxes still exist and are still
    // loaded and stored with the others.
    ctPanelKBK->setVisible(budget);
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();

    // The leading blank in codes such as " 01" belongs to the string handed to the account filter;
    // "01" would be a different string.
    FAccountCodes = budget ? QStringList{QStringLiteral("101"),    QStringLiteral("102"),    QStringLiteral("108"),    QStringLiteral("А01"),
                                         QStringLiteral("А02"),    QStringLiteral("А23"),    QStringLiteral("С01"),    QStringLiteral("А21"),
                                         QStringLiteral("А22.01"), QStringLiteral(" 01"),    QStringLiteral(" 02.01"), QStringLiteral(" 13.01"),
                                         QStringLiteral(" 21"),    QStringLiteral(" 22.01"), QStringLiteral(" 23"),    QStringLiteral(" 25"),
                                         QStringLiteral(" 26")}
                           : QStringList{QStringLiteral(" 01"), QStringLiteral(" 04"), QStringLiteral("001")};
    if (budget && ParamRecordReady(ParamRecord))
        ctRefChoiceFrameACC->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    if (ctRefChoiceFrameACC->Reference)
        ctRefChoiceFrameACC->FilterAccountsByCodes(FAccountCodes);

    // The operations of the document kinds of each movement: receipts by acceptance, modernisation
    // and revaluation, disposals by write-off, internal transfers both.
    QStringList receipts, disposals;
    TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    // If the book of documents cannot be opened, both operation conditions stay empty.
    if (kinds.IsValid() && kinds.Open()) {
        for (kinds.First(); !kinds.ctClientDataSet1->Eof(); kinds.ctClientDataSet1->Next()) {
            const QString kind = StockText(kinds, "_KIND_");
            // Operations are picked by the document kind that owns them. Kinds with ids 7 and 9
            // join into "(OWNER_=7) or (OWNER_=9)".
            const QString item = QStringLiteral("(OWNER_=") + QString::number(StockId(kinds, "_ID_")) + QLatin1Char(')');
            if (kind == QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС") || kind == QStringLiteral("МОДЕРНИЗАЦИЯ_ОС") || kind == QStringLiteral("ПЕРЕОЦЕНКА_ОС")
                || kind == QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"))
                receipts << item;
            // A separate test and not an else, because an internal transfer has to land in both
            // lists.
            if (kind == QStringLiteral("СПИСАНИЕ_ОС") || kind == QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"))
                disposals << item;
        }
    }
    FReceiptOperations = receipts.join(QStringLiteral(" or "));
    FDisposalOperations = disposals.join(QStringLiteral(" or "));

    if (ParamRecordReady(ParamRecord)) {
        // The default goes into the record itself, so the record and the combo box agree before
        // the user touches anything.
        if (ParamText(ParamRecord, QStringLiteral("_OPTIONS_")).isEmpty()) {
            WriteParam(ParamRecord, QStringLiteral("_OPTIONS_"), kOptions.first());
            ParamRecord->Post();
        }
        LoadParamCheckBoxes(ParamRecord, FlagBoxes());
        // An unknown text gives -1, which is raised to 0, the first option.
        const int option = kOptions.indexOf(ParamText(ParamRecord, QStringLiteral("_OPTIONS_")));
        ctDBComboBoxOptions->setCurrentIndex(std::max(option, 0));
        const int sort = StockId(*ParamRecord, "_SORT_");
        // Only a stored 1 selects the inventory number; every other value falls back to the name.
        ctComboBoxSort->setCurrentIndex(sort == 1 ? 1 : 0);
        if (QAbstractButton* b = VidButtons->button(ParamText(ParamRecord, QStringLiteral("_VID_")) == QStringLiteral("1") ? 1 : 0))
            b->setChecked(true);
    }
    // Takes in every check box under the form, not just those of FlagBoxes. That costs nothing in
    // logic, as StoreOwnControls writes the whole set whichever box was toggled.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    // idClicked comes from user clicks only, so setting a button in code does not save anything.
    connect(VidButtons, &QButtonGroup::idClicked, this, [this] { StoreOwnControls(); });
    connect(ctDBComboBoxOptions, &QComboBox::currentIndexChanged, this, [this] { StoreOwnControls(); });
    connect(ctComboBoxSort, &QComboBox::currentIndexChanged, this, [this] { ctComboBoxSortExit(); });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    OnStockFrameEnter(this, ctRefChoiceFrameSclad, [this] { FilterAssetDepartments(ParamRecord, ctRefChoiceFrameSclad); });
    OnStockFrameEnter(this, ctRefChoiceFrameMol1, [this] { FilterAssetPersons(ParamRecord, ctRefChoiceFrameMol1, "_IDSCLAD1_"); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL2, [this] { FilterAssetPersons(ParamRecord, ctRefChoiceFrameMOL2, "_IDSCLAD1_"); });
    // Runs after the connections, so a filter box unchecked here is saved through its toggled
    // signal.
    IdleStep();
}

TR2061RepForm::~TR2061RepForm()
{
    FAccountCodes.clear();
}

// The one table that ties boxes to fields. Loading and storing both use it, so a box added here is
// handled in both directions.
QList<TParamCheckBox> TR2061RepForm::FlagBoxes()
{
    return {{ctDBCheckBoxHOperF, QStringLiteral("_ISHOPERF_")}, {ctDBCheckBoxACCU, QStringLiteral("_ISACCU_")},
            {ctDBCheckBoxACCF, QStringLiteral("_ISACCF_")},     {ctDBCheckBoxKBKU, QStringLiteral("_ISKBKU_")},
            {ctDBCheckBoxKBKF, QStringLiteral("_ISKBKF_")},     {ctDBCheckBoxScladU, QStringLiteral("_ISSCLADU_")},
            {ctDBCheckBoxScladF, QStringLiteral("_ISSCLADF_")}};
}

// Saves the flags, the movement and the option together. The sort order is not among them;
// ctComboBoxSortExit stores it as soon as it changes.
void TR2061RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    StoreParamCheckBoxes(ParamRecord, FlagBoxes());
    WriteParam(ParamRecord, QStringLiteral("_VID_"), VidButtons->checkedId() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // An empty combo box leaves the stored option as it is.
    if (!ctDBComboBoxOptions->currentText().isEmpty())
        WriteParam(ParamRecord, QStringLiteral("_OPTIONS_"), ctDBComboBoxOptions->currentText());
    // Posts only if the writes took the record out of browse state.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

void TR2061RepForm::ctComboBoxSortExit()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    // Stored as the item's index, 0 for the name and 1 for the inventory number, unlike the
    // option, which is stored as text. Reordering the items would change the meaning of saved
    // values.
    WriteParamNumber(ParamRecord, "_SORT_", ctComboBoxSort->currentIndex());
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

// Passes the form's own code list again, so that the new IFin narrows the accounts within those
// codes.
void TR2061RepForm::ctDBComboBoxIFinChange()
{
    FilterRefFrameByIFin(ctRefChoiceFrameACC, ctDBComboBoxIFin->currentText(), FAccountCodes);
}

void TR2061RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// The order matters: the first call may clear ids that the second reads. Reversed, a control would
// stay enabled for a cleared choice until the next idle step.
void TR2061RepForm::IdleStep()
{
    SyncDependentChoices();
    UpdateFilterControls();
}

// Finds changes by comparing the record and the radio buttons with the values remembered from the
// last call, so each change is handled once. The check of the person range has no such memory and
// runs on every call.
void TR2061RepForm::SyncDependentChoices()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    TDnDataSet& p = *ParamRecord;
    QList<std::pair<const char*, TRefChoiceFrame*>> cleared;
    const int kind = VidButtons->checkedId() == 1 ? 1 : 0;
    if (kind != FKind) {
        ctRefChoiceFrameHOper->BaseFilter = OperationCondition(kind == 0);
        ctRefChoiceFrameHOper->ApplyBaseFilter();
        // An operation chosen for the other movement no longer fits.
        const int operation = StockId(p, "_IDHOPER_");
        // The search comes after the new filter is applied, so an operation of the other movement
        // is not found and gets cleared.
        if (operation != 0 && ctRefChoiceFrameHOper->Reference
            && !ctRefChoiceFrameHOper->Reference->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(operation), true, 0))
            cleared.push_back({"_IDHOPER_", ctRefChoiceFrameHOper});
        FKind = kind;
    }
    const TAssetPlaces& owners = *FPlaces;
    const int entity = StockId(p, "_IDURL_");
    if (entity != FLegalEntity) {
        FLegalEntity = entity;
        const int department = StockId(p, "_IDSCLAD1_");
        // A department owned by the new legal entity is kept; only one owned by another is
        // dropped.
        if (department != 0 && owners.DepartmentOwner(department) != entity)
            cleared.push_back({"_IDSCLAD1_", ctRefChoiceFrameSclad});
    }
    const int department = StockId(p, "_IDSCLAD1_");
    if (department != FDepartment) {
        FDepartment = department;
        const int first = StockId(p, "_IDMOL1_");
        if (first != 0 && owners.PersonOwner(first) != department)
            cleared.push_back({"_IDMOL1_", ctRefChoiceFrameMol1});
    }
    const int first = StockId(p, "_IDMOL1_"), last = StockId(p, "_IDMOL2_");
    // The range is ordered by person code, not by id. Dropping the upper person also ends the
    // error; otherwise the message would come back on every idle step.
    if (first != 0 && last != 0 && owners.PersonCode(first) > owners.PersonCode(last)) {
        ShowMessageBoxStr(QStringLiteral("Неверно задан диапазон МОЛ!"), QStringLiteral("Внимание!"), MB_ICONERROR);
        cleared.push_back({"_IDMOL2_", ctRefChoiceFrameMOL2});
    } else if (first == 0 && last != 0) {
        cleared.push_back({"_IDMOL2_", ctRefChoiceFrameMOL2});
    }
    // Clearing waits until here, so its effects show in the next calls. Say department 12 with
    // persons 5 and 9, and a new legal entity that does not own 12: this call clears 12, the next
    // sees department 0 and clears 5, and the one after finds no lower person and clears 9.
    for (const auto& [key, frame] : cleared)
        ClearChosenId(ParamRecord, frame, QString::fromLatin1(key));
}

// A filter box can be used only while its field holds a chosen id, so a checked filter always has
// a value behind it after this step.
void TR2061RepForm::UpdateFilterControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    TDnDataSet& p = *ParamRecord;
    const struct
    {
        QCheckBox* Box;
        const char* Field;
    } filters[] = {{ctDBCheckBoxHOperF, "_IDHOPER_"}, {ctDBCheckBoxACCF, "_IDACC_"}, {ctDBCheckBoxKBKF, "_IDKBK_"}, {ctDBCheckBoxScladF, "_IDSCLAD1_"}};
    for (const auto& f : filters) {
        const bool chosen = StockId(p, f.Field) != 0;
        f.Box->setEnabled(chosen);
        // Unchecking fires toggled, and StoreOwnControls then saves the flag as off.
        if (!chosen && f.Box->isChecked())
            f.Box->setChecked(false);
    }
    // The choosers open one after another: legal entity, department, first person, last person.
    // Each needs the one before it.
    ctRefChoiceFrameSclad->setEnabled(StockId(p, "_IDURL_") != 0);
    ctRefChoiceFrameMol1->setEnabled(StockId(p, "_IDSCLAD1_") != 0);
    ctRefChoiceFrameMOL2->setEnabled(StockId(p, "_IDMOL1_") != 0);
}

// No value means that persons are not filtered, whereas an empty set would reject every movement.
// Person 5 alone gives {5}; an upper person without a lower one is ignored.
std::optional<QSet<int>> TR2061RepForm::PersonRange() const
{
    TDnDataSet& p = *ParamRecord;
    const int first = StockId(p, "_IDMOL1_"), last = StockId(p, "_IDMOL2_");
    if (first == 0)
        return std::nullopt;
    if (last == 0)
        return QSet<int>{first};
    return FPlaces->PersonsInRange(StockId(p, "_IDSCLAD1_"), first, last);
}

void TR2061RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// The controls are saved first because Compute takes most of its settings from the record. If the
// run cannot begin, the method ends before the record is read or the table opened.
void TR2061RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    if (!BeginReportRun(*this))
        return;
    // Lives to the end of the method, so its destructor also runs on an early return or an
    // exception.
    TStatusLineReset statusReset;
    if (!Compute())
        return;
    Report->BuildReport(true);
}

// Works in two passes: movements are gathered into rows in memory, then written out. A run broken
// during the first pass returns false before the report table is opened.
bool TR2061RepForm::Compute()
{
    TDnDataSet& p = *ParamRecord;
    // Only the text "1" counts as set; an empty field is off.
    auto flag = [&p](const char* key) { return StockText(p, key) == QStringLiteral("1"); };
    const bool budget = ShellServices()->BudgetMode();
    TAssetMovementMode mode;
    mode.Begin = StockDate(p, "_BDATE_");
    mode.End = StockDate(p, "_EDATE_");
    mode.Receipts = VidButtons->checkedId() != 1;
    mode.Operation = flag("_ISHOPERF_") ? StockId(p, "_IDHOPER_") : 0;
    // Leaving a level out wins over filtering by it. With account 40 chosen and both boxes checked
    // the result is 0, no filter; with only the filter box checked it is 40. The budget code and
    // the department follow the same rule.
    const int account = !flag("_ISACCU_") && flag("_ISACCF_") ? StockId(p, "_IDACC_") : 0;
    const QSet<int> accounts = account != 0 ? AssetAccountTree(account) : QSet<int>();
    // Outside budget mode the budget code has no panel: a code left in the record from budget mode
    // must not drop every card.
    const int kbk = budget && !flag("_ISKBKU_") && flag("_ISKBKF_") ? StockId(p, "_IDKBK_") : 0;
    const int department = !flag("_ISSCLADU_") && flag("_ISSCLADF_") ? StockId(p, "_IDSCLAD1_") : 0;
    const std::optional<QSet<int>> persons = PersonRange();
    const int entity = StockId(p, "_IDURL_");
    const QString ifin = StockText(p, "_IFIN_");

    TAssetBooks books;
    const std::vector<TAssetCard> cards = ReadAssetCards({});
    // Tells the collector which of account, budget code and department to keep as levels of the
    // rows.
    TAssetMovementRows rows(!flag("_ISACCU_"), budget && !flag("_ISKBKU_"), !flag("_ISSCLADU_"));
    const int count = static_cast<int>(cards.size());
    int number = 0;
    for (const TAssetCard& card : cards) {
        if (!StockProgress(*this, QStringLiteral("Сальдо на начало"), ++number, count))
            return false;
        const TAssetCardState& c = card.Current;
        // The chosen IFin text must contain the card's own, so "2;4" accepts a card with "4". An
        // empty one is rejected explicitly, since any string contains the empty string. A card in
        // state 5 is skipped if it was disposed of before the period or has no disposal date.
        if (card.Partial || (entity != 0 && c.LegalEntity != entity) || (!ifin.isEmpty() && (c.Ifin.isEmpty() || !ifin.contains(c.Ifin)))
            || (kbk != 0 && c.Kbk != kbk) || (c.State == QStringLiteral("5") && !(c.Disposed.isValid() && c.Disposed >= mode.Begin)))
            continue;
        for (const TAssetMoved& m : AssetCardMovements(card.History, mode)) {
            // Department and person are tested on each movement, not on the card, because one card
            // can have movements in different places.
            if ((department != 0 && m.Department != department) || (persons && !persons->contains(m.Person)))
                continue;
            // An off-balance movement goes under the asset's off-balance account, or 0 when the
            // books do not know the asset; other movements use the card's account. The account
            // filter is applied to the result.
            const int at = m.OffBalance ? (books.Asset(card.Asset) ? books.Asset(card.Asset)->OffBalance : 0) : card.Account;
            if (account != 0 && !accounts.contains(at))
                continue;
            // m.Record is an index into the card's history, so it is valid only for the same list
            // that was given to AssetCardMovements.
            rows.Post(at, c.Kbk, card.Asset, m, card.History[m.Record]);
        }
    }

    TDnDataSet& t = *ReportTable;
    // The fields are named in the same order as the parts of the row key below.
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDACC_;IDKBK_;IDSCLAD_;IDMOL_;IDNOM_;IDDOC_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    auto set = [&w](const char* key, const cds::Value& value) { w.Set(key, value); };
    for (const TAssetMovementRow& r : rows.Rows()) {
        t.Insert();
        // The names are bound by position, so their order has to match the key's; a swap would put
        // ids into the wrong columns.
        const auto& [acc, code, dep, person, asset, doc] = r.Key;
        set("_IDACC_", cds::Value(acc));
        set("_IDKBK_", cds::Value(code));
        set("_IDSCLAD_", cds::Value(dep));
        set("_IDMOL_", cds::Value(person));
        set("_IDNOM_", cds::Value(asset));
        set("_IDDOC_", cds::Value(doc));
        // An id of 0 has no entry to look up, so its text is left unset; the same goes for the
        // levels below.
        if (acc != 0)
            w.Text("_CODEACC_", books.AccountCode(acc, QString()));
        if (code != 0)
            w.Text("_CODEKBK_", books.KbkCode(code, QString()));
        if (dep != 0)
            w.Text("_CODESCLAD_", books.DepartmentName(dep, QString()));
        if (person != 0)
            w.Text("_CODEMOL_", books.PersonName(person, QString()));
        // The pointer is null both for a row without an asset and for an asset the books do not
        // know; the id is written either way.
        if (const TAssetBooks::TAsset* a = asset != 0 ? books.Asset(asset) : nullptr) {
            w.Text("_DESCRNOM_", a->Descr);
            w.Text("_CODENOM_", a->Code);
            w.Text("_INVNOM_", a->InventoryNumber);
        }
        // A row may have no history record behind it; then the document fields and the operation
        // stay unset, but the amounts below are still written.
        if (r.Record) {
            w.Text("_DOCNUM_", r.Record->DocNum);
            if (r.Record->Date.isValid())
                set("_DOCDATE_", cds::Value(r.Record->Date));
            set("_IDHOPER_", cds::Value(r.Record->Operation));
        }
        set("_SUM_", cds::Value(r.Value));
        set("_COL_", cds::Value(r.Quantity));
        set("_SUMAM_", cds::Value(r.Depreciation));
        t.Post();
    }
    return true;
}
