/*
 * Loads the price list's choices from the parameter record into controls, writes them back as they
 * change and turns them into the rows of the report. cmdGetReportExecute stores the controls, runs
 * the base form's step and calls Compute, which reads the whole book into memory, marks the items
 * the filters drop, consults the register when asked, walks the tree and fills ReportTable; the
 * report is built only if Compute returns true. The report type selects the book, the account
 * codes and the visible item panel. The ticked types are saved only when the form closes, but
 * Compute reads them from the list itself.
 */
#include "reports/stockreports/uR2032RepForm.h"

#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"
#include "reports/stockreports/uStockSheetRows.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "engine/registers/uRegister.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QVBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace uR2032RepForm {

// The position picks the price field: Compute adds one to the index, so "Розничная" at index 3
// reads _P_SUM4_. Reordering the texts would show prices under the wrong name, and a seventh text
// would also need a wider clamp in Compute.
const QStringList kCostTypes = {QStringLiteral("Базовая"),  QStringLiteral("Мелкооптовая"),  QStringLiteral("Оптовая"),
                                QStringLiteral("Розничная"), QStringLiteral("Специальная 1"), QStringLiteral("Специальная 2")};
// The position of a type is both its bit in _NOMKIND_ and the number matched against _KIND_ of the
// book, so the order must not change. The eight types just fill the low byte that FormCreate
// tests.
const QStringList kNomTypes = {QStringLiteral("Товар"),  QStringLiteral("Продукция"),   QStringLiteral("Полуфабрикат"),
                               QStringLiteral("Работа"), QStringLiteral("Услуга"),      QStringLiteral("Услуга ЕНВД"),
                               QStringLiteral("Поср.услуга"), QStringLiteral("Затрата")};

// The codes only narrow the choice in the account frame; with no account chosen, Compute puts no
// account condition on the register. The leading blank of codes such as " 10" and " 41" is part of
// the text.
QStringList PriceAccountCodes(bool materials, bool budget)
{
    if (materials)
        return budget ? QStringList{QStringLiteral("105"), QStringLiteral("А02.02"), QStringLiteral("А02.03")}
                      : QStringList{QStringLiteral(" 10"), QStringLiteral("002.01")};
    return budget ? QStringList{QStringLiteral("105.07")}
                  : QStringList{QStringLiteral(" 21"), QStringLiteral(" 41"), QStringLiteral(" 43"), QStringLiteral("002.02"),
                                QStringLiteral("004")};
}

// Whether a number passes a filter of the list "нет", "= 0", "<> 0", "> 0", "< 0" by its position.
bool PassesFilter(int filter, double value)
{
    // Position 0 and the -1 of a box without a selection both reach the default and let everything
    // pass. The comparison with zero is exact, so a remainder of 0.001 counts as "<> 0" and "> 0".
    switch (filter) {
    case 1: return value == 0;
    case 2: return value != 0;
    case 3: return value > 0;
    case 4: return value < 0;
    default: return true;
    }
}

// One record of the book, group or item. The whole book is kept, dropped items included, so the
// tree can be linked whatever order the records are read in.
struct TPriceItem
{
    // A Level of 0 or less counts as not given, and Compute then derives it from the chain of
    // parents.
    int Parent = 0, Level = 0, Unit = 0;
    bool Group = false;
    QString Code, Descr;
    double Price = 0;
    bool Listed = true;   // an item the book's filters keep
};

// A row of the price list.
struct TPriceRow
{
    // Npp is the place in the printed order, not the order in which rows are collected. Type is 7
    // for an item and the tree level for a group.
    int Npp = 0, Type = 0, Unit = 0;
    QString Descr, Code;
    double Cost = 0;
};

}  // namespace uR2032RepForm

using namespace uR2032RepForm;

TR2032RepForm::TR2032RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2032RepForm::~TR2032RepForm()
{
    FAccountCodes.clear();
}

// Also false while the buttons do not exist yet or none is checked (checkedId is then -1), so
// goods are the default.
bool TR2032RepForm::Materials() const
{
    return RepTypeButtons && RepTypeButtons->checkedId() == 1;
}

// Row i of the list gives bit i: "Товар" (0) and "Услуга" (4) ticked give 1 + 16 = 17. Nothing
// ticked gives 0, which Compute takes as no restriction by type.
int TR2032RepForm::TickedTypes() const
{
    int bits = 0;
    for (int i = 0; i < ctCheckListBoxNomTypes->count(); ++i)
        if (ctCheckListBoxNomTypes->item(i)->checkState() == Qt::Checked)
            bits |= 1 << i;
    return bits;
}

// Works in a fixed order: create the controls, load them from the record, connect the signals,
// then apply the report type. Connecting before loading would let the first box that changes call
// StoreOwnControls, which writes all the controls and would overwrite saved choices not yet
// loaded.
void TR2032RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    const bool budget = ShellServices()->BudgetMode();
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ShowEndDateOnly(*this, QStringLiteral("На дату:"));

    ctDBCheckBoxUseRegister = new QCheckBox(QStringLiteral("Использовать регистр"), ctPanelMain);
    ctDBCheckBoxUseRegister->setObjectName(QStringLiteral("ctDBCheckBoxUseRegister"));
    // The group and the box come in as references to the member pointers, so the call itself fills
    // the form's fields.
    auto combo = [this](QGroupBox*& group, const char* groupName, const QString& caption, QComboBox*& box, const char* name,
                        const QStringList& items) {
        group = new QGroupBox(caption, ctPanelMain);
        group->setObjectName(QString::fromLatin1(groupName));
        box = new QComboBox(group);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        (new QVBoxLayout(group))->addWidget(box);
    };
    combo(ctGroupBoxCost, "ctGroupBoxCost", QStringLiteral(" Анализ сумм "), ctDBComboBoxCost, "ctDBComboBoxCost", StockFilterTexts());
    combo(ctGroupBoxCount, "ctGroupBoxCount", QStringLiteral("Анализ кол-ва"), ctDBComboBoxCount, "ctDBComboBoxCount", StockFilterTexts());
    combo(ctGroupBoxCostType, "ctGroupBoxCostType", QStringLiteral("Тип цен:"), ctDBComboBoxCostType, "ctDBComboBoxCostType", kCostTypes);
    ctDBRadioGroupRepType = NewStockRadioGroup(ctPanelMain, "ctDBRadioGroupRepType", QStringLiteral("Тип отчета"),
                                               {QStringLiteral("По номенклатуре"), QStringLiteral("По материалам")}, RepTypeButtons);
    ctRefChoiceFrameAcc = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"), QStringLiteral("IDACC_"),
                                              QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctRefChoiceFrameSclad = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"),
                                                QStringLiteral("IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), false);
    NewStockItemPanels(*this, QStringLiteral("Материалы:"), ctPanelMAT, ctRefChoiceFrameMAT, ctPanelNom, ctRefChoiceFrameNom);
    ctGroupBoxNomTypes = new QGroupBox(QStringLiteral("Типы номенклатуры"), ctPanelNom);
    ctGroupBoxNomTypes->setObjectName(QStringLiteral("ctGroupBoxNomTypes"));
    ctCheckListBoxNomTypes = new QListWidget(ctGroupBoxNomTypes);
    ctCheckListBoxNomTypes->setObjectName(QStringLiteral("ctCheckListBoxNomTypes"));
    ctCheckListBoxNomTypes->setFlow(QListView::LeftToRight);
    ctCheckListBoxNomTypes->setWrapping(true);
    for (const QString& type : kNomTypes) {
        auto* item = new QListWidgetItem(type, ctCheckListBoxNomTypes);
        item->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(ctGroupBoxNomTypes))->addWidget(ctCheckListBoxNomTypes);
    ctPanelNom->layout()->addWidget(ctGroupBoxNomTypes);
    auto* comment = new QFrame(ctPanelMain);
    comment->setObjectName(QStringLiteral("ctPanelComment"));
    auto* cl = new QHBoxLayout(comment);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("Примечание:"), comment));
    ctDBEditComment = new QLineEdit(comment);
    ctDBEditComment->setObjectName(QStringLiteral("ctDBEditComment"));
    cl->addWidget(ctDBEditComment);
    if (main) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctDBRadioGroupRepType, ctDBCheckBoxUseRegister, ctGroupBoxCost, ctGroupBoxCount,
                                                          ctGroupBoxCostType, ctRefChoiceFrameAcc, ctRefChoiceFrameSclad, ctPanelMAT,
                                                          ctPanelNom, comment})
            main->addWidget(w);
        main->addStretch(1);
    }

    // Without a usable record the controls keep their initial state and only the report type is
    // set, because Materials needs a checked button.
    if (ParamRecordReady(ParamRecord)) {
        // Every opening starts at today.
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate::currentDate()));
        ParamRecord->Post();
        ctDBEditEDate->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        // A saved position outside the box's list falls back to the first entry, so a stale number
        // cannot leave the box empty.
        auto index = [this](QComboBox* box, const char* key) {
            const int i = StockId(*ParamRecord, key);
            box->setCurrentIndex(i >= 0 && i < box->count() ? i : 0);
        };
        index(ctDBComboBoxCost, "_ANLCOST_");
        index(ctDBComboBoxCount, "_ANLCOUNT_");
        index(ctDBComboBoxCostType, "_COSTTYPE_");
        // Anything but "1", a blank included, selects the goods. Checking a button in code does
        // not raise idClicked, hence the direct call of ctDBRadioGroupRepTypeChange at the end.
        RepTypeButtons->button(ParamText(ParamRecord, QStringLiteral("_REPTYPE_")) == QStringLiteral("1") ? 1 : 0)->setChecked(true);
        ctDBCheckBoxUseRegister->setChecked(ParamText(ParamRecord, QStringLiteral("_USEREG_")) == QStringLiteral("1"));
        ctDBEditComment->setText(ParamText(ParamRecord, QStringLiteral("_COMMENT_")));
        const int kinds = StockId(*ParamRecord, "_NOMKIND_");
        // A set whose low byte is empty leaves every type unticked.
        if ((kinds & 0xff) != 0)
            for (int i = 0; i < ctCheckListBoxNomTypes->count(); ++i)
                ctCheckListBoxNomTypes->item(i)->setCheckState(kinds & (1 << i) ? Qt::Checked : Qt::Unchecked);
        // Set before the closing call of ctDBRadioGroupRepTypeChange, which filters the accounts
        // of this frame.
        if (budget)
            ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    } else {
        RepTypeButtons->button(0)->setChecked(true);
    }
    connect(RepTypeButtons, &QButtonGroup::idClicked, this, [this] {
        StoreOwnControls();
        ctDBRadioGroupRepTypeChange();
    });
    for (QComboBox* box : {ctDBComboBoxCost, ctDBComboBoxCount, ctDBComboBoxCostType})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { StoreOwnControls(); });
    connect(ctDBCheckBoxUseRegister, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    connect(ctDBEditComment, &QLineEdit::editingFinished, this, [this] { StoreOwnControls(); });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    ctDBRadioGroupRepTypeChange();
}

// Writes all the form's own choices at once, whichever control changed, except the ticked types,
// which FormClose writes. It posts the record but does not call ApplyUpdates.
void TR2032RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    WriteParamNumber(ParamRecord, "_ANLCOST_", ctDBComboBoxCost->currentIndex());
    WriteParamNumber(ParamRecord, "_ANLCOUNT_", ctDBComboBoxCount->currentIndex());
    WriteParamNumber(ParamRecord, "_COSTTYPE_", ctDBComboBoxCostType->currentIndex());
    WriteParam(ParamRecord, QStringLiteral("_REPTYPE_"), Materials() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteParam(ParamRecord, QStringLiteral("_USEREG_"), ctDBCheckBoxUseRegister->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteParam(ParamRecord, QStringLiteral("_COMMENT_"), ctDBEditComment->text());
    // Post is called only when the writes have left the record in an editing state.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

// Saves the ticked types, which have no change handler of their own, and then applies the updates
// of the record, including those StoreOwnControls has only posted.
void TR2032RepForm::FormClose()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    WriteParamNumber(ParamRecord, "_NOMKIND_", TickedTypes());
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    ParamRecord->ApplyUpdates(false);
}

void TR2032RepForm::closeEvent(QCloseEvent* e)
{
    // The base form decides first; if it refuses to close, the form stays open and nothing is
    // saved yet.
    TCustomReportForm::closeEvent(e);
    if (e->isAccepted())
        FormClose();
}

// Runs on each click of the report type and once at the end of FormCreate. FAccountCodes must be
// renewed before the frame is filtered, and ctDBComboBoxIFinChange later reuses the same codes.
void TR2032RepForm::ctDBRadioGroupRepTypeChange()
{
    ctPanelMAT->setVisible(Materials());
    ctPanelNom->setVisible(!Materials());
    FAccountCodes = PriceAccountCodes(Materials(), ShellServices()->BudgetMode());
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
}

void TR2032RepForm::ctDBComboBoxIFinChange()
{
    FilterRefFrameByIFin(ctRefChoiceFrameAcc, ctDBComboBoxIFin->currentText(), FAccountCodes);
}

void TR2032RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// The controls are stored first because Compute takes part of its input from the record. An
// EDnError from Compute leaves this method before BuildReport.
void TR2032RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    TStatusLineReset statusReset;
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QStringLiteral("Обработка данных"));
    if (!Compute())
        return;
    Report->BuildReport(true);
}

// Returns false only when the user breaks off the register run or the tree walk, both of which
// come before ReportTable is opened. A book or a report table that does not open raises EDnError
// instead.
bool TR2032RepForm::Compute()
{
    TDnDataSet* p = ParamRecord;
    const bool materials = Materials();
    const QString book = materials ? QStringLiteral("МАТЕРИАЛЫ") : QStringLiteral("НОМЕНКЛАТУРА");
    // The clamp turns a missing selection (-1) into the first price, _P_SUM1_.
    const QString priceKey = QStringLiteral("_P_SUM%1_").arg(std::clamp(ctDBComboBoxCostType->currentIndex(), 0, 5) + 1);
    const int countFilter = ctDBComboBoxCount->currentIndex();
    const int costFilter = ctDBComboBoxCost->currentIndex();
    QDate date = p->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    // The date matters only for the end quantities, so it is replaced by today, in the record too,
    // only when a quantity filter is set.
    if (countFilter > 0 && (!date.isValid() || date.year() <= 1900)) {
        date = QDate::currentDate();
        p->Edit();
        p->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(date));
        p->Post();
        p->ApplyUpdates(false);
    }
    const int entity = StockId(*p, "_IDURL_");
    const int account = StockId(*p, "_IDACC_");
    const int warehouse = StockId(*p, "_IDSCLAD_");
    const QString ifin = ParamText(p, QStringLiteral("_IFIN_"));
    // The tick alone does not restrict the list: at least one register condition must be set as
    // well. Without the tick, the quantity filter and the other conditions have no effect.
    const bool useRegister = (countFilter > 0 || entity != 0 || account != 0 || warehouse != 0 || !ifin.isEmpty())
                             && ctDBCheckBoxUseRegister->isChecked();
    const int chosen = StockId(*p, materials ? "_IDMAT_" : "_IDNOM_");
    const int types = materials ? 0 : TickedTypes();

    // The book with its filters: items marked out of the price list, by price and by type.
    QHash<int, TPriceItem> items;
    QHash<int, QList<int>> children;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.") + book);
        if (!set.IsValid() || !set.Open())
            throw EDnError(QStringLiteral("Справочник ") + book + QStringLiteral(" не открывается."));
        for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
            TPriceItem e;
            const int id = StockId(set, "_ID_");
            e.Parent = StockId(set, "_PARENT_");
            e.Level = StockId(set, "_LVL_");
            e.Unit = StockId(set, "_IDEIZM_");
            e.Group = StockText(set, "_ELEMENT_") == QStringLiteral("0");
            e.Code = StockText(set, "_CODE_");
            e.Descr = StockText(set, "_DESCR_");
            e.Price = StockNumber(set, priceKey.toLatin1().constData());
            // Groups skip the filters, since walk decides whether they appear by what is listed
            // below them.
            if (!e.Group) {
                const QString out = StockText(set, "_NOINPLIST_");
                // With types at 17 an item of kind 4 passes (17 & 16) and one of kind 1 does not
                // (17 & 2). A blank _KIND_ converts to 0 and so counts as "Товар".
                e.Listed = (out.isEmpty() || out == QStringLiteral("0")) && PassesFilter(costFilter, e.Price)
                           && (types == 0 || (types & (1 << StockText(set, "_KIND_").toInt())));
            }
            items.insert(id, e);
        }
    }
    // A record whose parent is not in the book is hung under 0, the root, so it is still reached
    // when the whole book is listed.
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        children[items.contains(it->Parent) ? it->Parent : 0].append(it.key());
    for (QList<int>& list : children)
        std::sort(list.begin(), list.end(), [&items](int a, int b) {
            const TPriceItem& x = items[a];
            const TPriceItem& y = items[b];
            return x.Group != y.Group ? x.Group : x.Code < y.Code;
        });
    // Gives 0 for an id outside the book, the stored level when there is one, and otherwise 1 plus
    // the number of ancestors. The bound of 256 ends the count if parents form a loop.
    auto level = [&items](int id) {
        const auto it = items.constFind(id);
        if (it == items.constEnd())
            return 0;
        if (it->Level > 0)
            return it->Level;
        int depth = 1;
        for (int parent = it->Parent; items.contains(parent) && depth < 256; parent = items[parent].Parent)
            ++depth;
        return depth;
    };

    // The items with a card in the register and the end quantities up to the date.
    QSet<int> withCard;
    QHash<int, double> quantities;
    if (useRegister) {
        // The conditions are added before OpenCards so that the run below sees only the matching
        // cards.
        TStockRegisterRun run(QStringLiteral("РЕГИСТР.") + book);
        TDnDataSet* cards = run.Cards();
        if (entity != 0)
            cards->AddCondition(QStringLiteral("IDURL_ = ") + QString::number(entity));
        if (warehouse != 0)
            cards->AddCondition(QStringLiteral("IDSCLAD_ = ") + QString::number(warehouse));
        // The source of finance is a text of the record: quoted by the data layer, never pasted in.
        if (!ifin.isEmpty())
            cards->AddFieldCondition(QStringLiteral("_IFIN_"), cds::Value(ifin));
        if (account != 0)
            cards->AddCondition(QStringLiteral("IDACC_ in (") + StockAccountIdList(account, {}) + QLatin1Char(')'));
        run.OpenMovements(QStringLiteral("_CONNECT_"));
        run.OpenCards();
        cds::ClientDataSet* c = cards->ctClientDataSet1;
        const int count = c->RecordCount();
        int number = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            if (!StockProgress(*this, QStringLiteral("Обработка регистра"), ++number, count))
                return false;
            const int item = StockId(*cards, "_IDNOM_");
            withCard.insert(item);
            // Without a quantity filter the presence of a card is enough, and the costly balance
            // calculation is skipped.
            if (countFilter == 0)
                continue;
            run.Reg.FindCardMovements(true);
            run.Reg.CalcCardBalances(true, false, date, date);
            // An item may have several cards, for instance in different warehouses, and the filter
            // looks at their sum: 5 and -5 give 0 and pass "= 0".
            quantities[item] += StockNumber(*cards, "_ECOL_");
        }
    }
    // The card test comes before the quantity test, so an item without a card is left out even
    // under "= 0", although its missing quantity would read as 0.
    auto keep = [&](int id, const TPriceItem& e) {
        if (!e.Listed)
            return false;
        if (useRegister && !withCard.contains(id))
            return false;
        return !useRegister || countFilter == 0 || PassesFilter(countFilter, quantities.value(id));
    };

    // The tree from the chosen group (or the whole book): a group before everything below it and
    // only when something below it is listed.
    std::vector<TPriceRow> rows;
    int counter = 1, visited = 0;
    const int total = int(items.size());
    bool broken = false;
    // Numbers are taken only for items that are kept, so walk can tell from the counter whether a
    // group has any rows.
    auto addItem = [&](int id, const TPriceItem& e, int groupLevel) {
        if (!keep(id, e))
            return;
        TPriceRow r;
        r.Npp = counter++;
        r.Type = 7;
        // Items directly in a group of level 1 get no blanks, those in a group of level 3 get six.
        r.Descr = QString(3 * std::max(0, groupLevel - 1), QLatin1Char(' ')) + e.Descr;
        r.Code = e.Code;
        r.Unit = e.Unit;
        r.Cost = e.Price;
        rows.push_back(r);
    };
    // Recursive: the number of a group is reserved before its children are visited, but its row is
    // added after them, once it is known that something below is listed. With 2 reserved for a
    // group, its two items take 3 and 4 and the group's row is then added as 2.
    std::function<void(int)> walk = [&](int id) {
        const int reserved = counter++;
        const int groupLevel = id != 0 && items.contains(id) ? level(id) : 0;
        for (int child : children.value(id)) {
            // The flag stops the callers as well: after a break in a subgroup, each outer loop
            // returns at its next child.
            if (broken || (broken = !StockProgress(*this, QStringLiteral("Обработка данных"), ++visited, total)))
                return;
            const TPriceItem& e = items[child];
            if (e.Group)
                walk(child);
            else
                addItem(child, e, groupLevel);
        }
        // A counter still at reserved + 1 means nothing below was listed, so the number is given
        // back and the next row takes it. The root 0 never gets a row.
        if (id == 0 || !items.contains(id) || counter == reserved + 1) {
            --counter;
            return;
        }
        TPriceRow r;
        r.Npp = reserved;
        r.Type = groupLevel;
        r.Descr = items[id].Descr;
        rows.push_back(r);
    };
    // A chosen item still has to pass keep, so the list may come out empty. A chosen id that is
    // not in the book lists the whole book.
    if (const auto it = items.constFind(chosen); it != items.constEnd() && !it->Group)
        addItem(chosen, *it, level(it->Parent));   // a chosen item lists itself alone
    else
        walk(items.contains(chosen) ? chosen : 0);
    if (broken)
        return false;

    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_NPP_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    // The rows arrive with groups after their contents, so the printed order rests on _NPP_ and
    // not on the order of insertion.
    for (const TPriceRow& r : rows) {
        t.Insert();
        w.Set("_NPP_", cds::Value(r.Npp));
        w.Text("_DESCR_", r.Descr);
        w.Text("_NN_", r.Code);
        w.Set("_TYPE_", cds::Value(QString::number(r.Type)));
        w.Set("_IDEIZM_", cds::Value(r.Unit));
        w.Set("_COST_", cds::Value(r.Cost));
        t.Post();
    }
    return true;
}
