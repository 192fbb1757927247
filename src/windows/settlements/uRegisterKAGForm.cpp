/*
 * Shows a settlements register in an editable grid beside a filter panel, with totals underneath.
 * The constructor builds the panels, then loads the register's filter and reference books and
 * shows its rows. Filter edits go into FilterSet and are committed before the register reloads its
 * filter to fill, reset or print. Amounts typed in the grid go straight into the register's rows,
 * and the register recounts the totals from them. When a document is the caller, its parameters
 * set the filter first, part of the selection is locked, and the answer goes back as a posted
 * message.
 */
#include "windows/settlements/uRegisterKAGForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uWindowNames.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uSettlementsPrinting.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Register and ShowForm both pass this constant, so the class name that is registered and the one
// that is opened stay the same.
const QString kRegisterFormClass = QStringLiteral("TRegisterKAGForm");

// The edit is owned by its parent panel. Of the six totals only the document's amount is made
// writable; the others are filled by CountTotals.
QLineEdit* TotalEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(130);
    return edit;
}

TMoney TypedAmount(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0xA0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? MoneyOf(v) : 0;
}

}  // namespace

// The order is a contract: the header labels, the texts built in ShowRows and the name lookup in
// CellEdited all rely on the same positions. A new column has to be added in all of them at the
// same index.
const QStringList& TRegisterKAGForm::Columns()
{
    static const QStringList columns = {QStringLiteral("KAGDESCR_"), QStringLiteral("IDDOG_"),   QStringLiteral("ACCDESCR_"),
                                        QStringLiteral("SUMDT_"),    QStringLiteral("SUMCT_"),   QStringLiteral("SUMPOD_"),
                                        QStringLiteral("SUMNPOD_"),  QStringLiteral("SUMPROSR_"), QStringLiteral("SUMPAY_")};
    return columns;
}

TRegisterKAGForm::TRegisterKAGForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                   const QString& windowName, const QString& saveFormName, const QString& fileName,
                                   int dnMDITag, QWidget* parent)
    : TSettlementsWindow(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    // The cast gives null when the owner is absent or of another class, which is why the handlers
    // test Register_ before using it.
    Register_ = qobject_cast<TRegisterKAG*>(ownerAggregate);
    // The window becomes the register's parent, so the register is deleted together with the
    // window.
    if (Register_)
        Register_->setParent(this);
    cmdCountTotal = MakeAction("cmdCountTotal", QStringLiteral("Итоги"), {}, "");
    cmdSetFormFilter->setText(QStringLiteral("Фильтр"));
    connect(cmdSetFormFilter, &QAction::triggered, this, [this] { FillTable(false); });
    connect(cmdClearFormFilter, &QAction::triggered, this, [this] { FillTable(true); });
    connect(cmdFillDocument, &QAction::triggered, this, &TRegisterKAGForm::SendToDocument);
    connect(cmdCountTotal, &QAction::triggered, this, &TRegisterKAGForm::CountTotals);
    connect(cmdPrint, &QAction::triggered, this, &TRegisterKAGForm::Print);

    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdWrite, cmdPrint});
    menu->addSeparator();
    menu->addActions({cmdComission, cmdAbout});
    menu->addSeparator();
    menu->addAction(cmdExit);
    ctActionToolBar->addActions({cmdPrint, cmdComission});
    ArrangeToolBars();

    // The type, the " Учесть " group and the " Форма " radio group at the top of the filter panel.
    ctDBRadioGroupFltrType = new QLabel(ctPanelFilter);
    ctDBRadioGroupFltrType->setObjectName(QStringLiteral("ctDBRadioGroupFltrType"));
    FilterLayout->insertWidget(0, ctDBRadioGroupFltrType);
    ctGroupBoxChk = new QGroupBox(QStringLiteral(" Учесть "), ctPanelFilter);
    ctGroupBoxChk->setObjectName(QStringLiteral("ctGroupBoxChk"));
    auto* chk = new QGridLayout(ctGroupBoxChk);
    // The names given to AddFlag have no leading underscore, while the code that writes FilterSet
    // directly uses one: ISCHKACC_ here is _ISCHKACC_ in the form handler below.
    ctCheckAcc = AddFlag(ctGroupBoxChk, "ctDBCheckBoxChkAcc", QStringLiteral("Счет"), "ISCHKACC_");
    ctCheckDog = AddFlag(ctGroupBoxChk, "ctDBCheckBoxChkDog", QStringLiteral("Договор"), "ISCHKDOG_");
    ctCheckKbk = AddFlag(ctGroupBoxChk, "ctDBCheckBoxChkKbk", QStringLiteral("КБК"), "ISCHKKBK_");
    ctCheckUa = AddFlag(ctGroupBoxChk, "ctDBCheckBoxChkUa", QStringLiteral("Сектор"), "ISCHKUA_");
    chk->addWidget(ctCheckAcc, 0, 0);
    chk->addWidget(ctCheckDog, 0, 1);
    chk->addWidget(ctCheckKbk, 1, 0);
    chk->addWidget(ctCheckUa, 1, 1);
    FilterLayout->addWidget(ctGroupBoxChk);
    ctDBRadioGroupPrntType = new QGroupBox(QStringLiteral(" Форма "), ctPanelFilter);
    ctDBRadioGroupPrntType->setObjectName(QStringLiteral("ctDBRadioGroupPrntType"));
    auto* forms = new QHBoxLayout(ctDBRadioGroupPrntType);
    PrntTypeButtons = new QButtonGroup(this);
    const QStringList formNames = {QStringLiteral("Ф.0504089"), QStringLiteral("ИНВ.17"), QStringLiteral("Произв.")};
    // The button id is the position in formNames, and the same number is stored as text in
    // _PRNTTYPE_. Reordering the names would change the meaning of filters already saved.
    for (int i = 0; i < formNames.size(); ++i) {
        auto* b = new QRadioButton(formNames[i], ctDBRadioGroupPrntType);
        PrntTypeButtons->addButton(b, i);
        forms->addWidget(b);
    }
    // Writes the chosen form into the filter. Id 1 stores "1" in _PRNTTYPE_, sets _ISCHKACC_ to
    // "1" and the other three flags to "0"; id 2 leaves the four flags as the user set them.
    // idClicked comes only from a user's click, so checking a button from code does not write the
    // filter back.
    connect(PrntTypeButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (!FilterSet || Filling)
            return;
        FilterSet->Edit();
        FilterSet->SetFieldValue(QStringLiteral("_PRNTTYPE_"), cds::Value(QString::number(id)));
        // The official forms keep the accounts apart and fold the rest.
        if (id != 2) {
            FilterSet->SetFieldValue(QStringLiteral("_ISCHKACC_"), cds::Value(QStringLiteral("1")));
            for (const char* f : {"_ISCHKDOG_", "_ISCHKKBK_", "_ISCHKUA_"})
                FilterSet->SetFieldValue(QString::fromLatin1(f), cds::Value(QStringLiteral("0")));
        }
        FilterSet->Post();
        FormChanged = true;
        // The flags were changed in the dataset and not in the check boxes, so the controls are
        // synchronised after the post.
        SyncFrames();
    });
    FilterLayout->addWidget(ctDBRadioGroupPrntType);
    auto* buttons = new QHBoxLayout;
    ctButtonFilter = new TDnButton(ctPanelFilter);
    ctButtonFilter->setObjectName(QStringLiteral("ctButtonFilter"));
    ctButtonFilter->setText(QStringLiteral("Фильтр"));
    connect(ctButtonFilter, &QPushButton::clicked, cmdSetFormFilter, &QAction::trigger);
    // The button only triggers the action and has no link to its state, so the enabled state is
    // copied whenever the action changes.
    connect(cmdSetFormFilter, &QAction::changed, ctButtonFilter, [this] { ctButtonFilter->setEnabled(cmdSetFormFilter->isEnabled()); });
    ctButtonClear = new TDnButton(ctPanelFilter);
    ctButtonClear->setObjectName(QStringLiteral("ctButtonClear"));
    ctButtonClear->setText(QStringLiteral("Сброс"));
    connect(ctButtonClear, &QPushButton::clicked, cmdClearFormFilter, &QAction::trigger);
    buttons->addWidget(ctButtonFilter);
    buttons->addWidget(ctButtonClear);
    FilterLayout->addLayout(buttons);
    // The commission of the inventory, printed on its signature lines.
    AddComissionFrame("ctRefChoiceFrameComItem0", QStringLiteral("Председатель:"), "IDLK0_");
    // The number forms both the object name and the filter field: i = 2 gives
    // ctRefChoiceFrameComItem2 and IDLK2_. The temporary byte arrays live until the call ends, so
    // the pointers passed are valid during the call but must not be kept after it.
    for (int i = 1; i <= 3; ++i)
        AddComissionFrame(QByteArray("ctRefChoiceFrameComItem" + QByteArray::number(i)).constData(),
                          QStringLiteral("Чл.комиссии:"), QByteArray("IDLK" + QByteArray::number(i) + "_").constData());

    // The totals under the grid.
    ctPanelTotalSum = new QFrame(ctPanelGridBottom);
    ctPanelTotalSum->setObjectName(QStringLiteral("ctPanelTotalSum"));
    auto* sum = new QHBoxLayout(ctPanelTotalSum);
    ctEditTotalDebet = TotalEdit(ctPanelTotalSum, "ctEditTotalDebet", true);
    ctEditTotalCredit = TotalEdit(ctPanelTotalSum, "ctEditTotalCredit", true);
    ctEditTotalSaldo = TotalEdit(ctPanelTotalSum, "ctEditTotalSaldo", true);
    ctEditTotalSaldo->setToolTip(QStringLiteral("'-' - должны мы, '+' - должны нам."));
    // The labels are created without a parent; adding them to the panel's layout gives them one.
    sum->addWidget(new QLabel(QStringLiteral("Дебет:")));
    sum->addWidget(ctEditTotalDebet);
    sum->addWidget(new QLabel(QStringLiteral("Кредит:")));
    sum->addWidget(ctEditTotalCredit);
    sum->addWidget(new QLabel(QStringLiteral("=")));
    sum->addWidget(ctEditTotalSaldo);
    sum->addStretch();
    ctPanelGridBottom->layout()->addWidget(ctPanelTotalSum);
    ctPanelTotalPay = new QFrame(ctPanelGridBottom);
    ctPanelTotalPay->setObjectName(QStringLiteral("ctPanelTotalPay"));
    auto* pay = new QHBoxLayout(ctPanelTotalPay);
    ctEditTotalDocument = TotalEdit(ctPanelTotalPay, "ctEditTotalDocument", false);
    ctEditTotalSumPay = TotalEdit(ctPanelTotalPay, "ctEditTotalSumPay", true);
    ctEditTotalNotPay = TotalEdit(ctPanelTotalPay, "ctEditTotalNotPay", true);
    pay->addWidget(new QLabel(QStringLiteral("По документу:")));
    pay->addWidget(ctEditTotalDocument);
    pay->addWidget(new QLabel(QStringLiteral("Заплатить:")));
    pay->addWidget(ctEditTotalSumPay);
    pay->addWidget(new QLabel(QStringLiteral("=")));
    pay->addWidget(ctEditTotalNotPay);
    pay->addStretch();
    // CountTotals rewrites this same field, but setText does not emit editingFinished, so the
    // recount does not call itself.
    connect(ctEditTotalDocument, &QLineEdit::editingFinished, this, &TRegisterKAGForm::CountTotals);
    ctPanelGridBottom->layout()->addWidget(ctPanelTotalPay);

    for (QAction* a : {cmdWrite, cmdExit, cmdFillDocument, cmdCountTotal})
        AddBottomButton(a);

    ctDBGrid->setColumnCount(int(Columns().size()));
    ctDBGrid->setHorizontalHeaderLabels({QStringLiteral("Контрагент"), QStringLiteral("Договор"), QStringLiteral("Счет"),
                                         QStringLiteral("Дебет"), QStringLiteral("Кредит"), QStringLiteral("Подтв. долг"),
                                         QStringLiteral("Неподтв. долг"), QStringLiteral("Просроч. долг"),
                                         QStringLiteral("К оплате")});
    // cellChanged also fires when code puts an item into the grid, so ShowRows raises FShowing
    // while it fills the cells.
    connect(ctDBGrid, &QTableWidget::cellChanged, this, &TRegisterKAGForm::CellEdited);

    // Without a register the window keeps its controls but no filter is opened and no rows are
    // shown.
    if (!Register_)
        return;
    TRegisterKAG* reg = Register_;
    reg->LoadFilter();
    OpenFilter(QString::fromUtf8(TRegisterKAG::kFilterTable), reg->FltrType, reg->UserId);
    // The books must be loaded before the account list and the options below, which are both given
    // them.
    reg->Books.Load();
    FillAccountList(reg->Books, reg->Filter);
    // Type "0" is analysis; the other types work with a document, so only they get the command
    // that answers it, the pay panel and the recount command.
    const bool pays = reg->FltrType != QLatin1String("0");
    const QStringList types = {QStringLiteral("Анализ"), QStringLiteral("Получить"), QStringLiteral("Заплатить")};
    // The type's number is the index into the names: "2" gives "Заплатить". An index outside the
    // list gives an empty name.
    ctDBRadioGroupFltrType->setText(QStringLiteral(" Тип регистра: ") + types.value(reg->FltrType.toInt()));
    cmdFillDocument->setEnabled(pays);
    ctPanelTotalPay->setVisible(pays);
    cmdCountTotal->setVisible(pays);
    // The lookup gives null for a number that has no button, and then no form is checked.
    if (QAbstractButton* b = PrntTypeButtons->button(reg->Filter.PrntType.toInt()))
        b->setChecked(true);
    EnableByOptions(reg->Books, reg->Filter.IdCur);
    ctCheckUa->setEnabled(reg->Books.SectorsOn);
    ctCheckKbk->setEnabled(reg->Books.BudgetMode);
    FormChanged = true;
    ShowRows();
}

// Supplies two factories: one builds the window from the MDI parameters, the other builds a
// register for a table key. That register starts with a null owner and gets its parent in the
// window's constructor.
void TRegisterKAGForm::Register()
{
    RegisterSettlementWindow(
        kRegisterFormClass,
        QStringLiteral("TRegisterKAG"),
        [](const TMDIFormParams& p) {
            return new TRegisterKAGForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName, p.FileName, p.Tag);
        },
        [](const QString& tableKey) { return new TRegisterKAG(nullptr, tableKey); });
}

bool TRegisterKAGForm::ShowForm(TRegisterKAG* reg, const QString& suffix, int imageIndex)
{
    return ShowSettlementWindow(kRegisterFormClass, reg, suffix, imageIndex);
}

void TRegisterKAGForm::Print()
{
    if (!Register_ || !FilterSet || Filling)
        return;
    // Committing first puts the current state of the panel into FilterSet, which the printing is
    // given along with the register.
    CommitFilter();
    PrintRegister(*Register_, *FilterSet, true);
}

// Both commands run inside RunLocked and start by committing the panel and reloading the
// register's filter, so the register works with what the user sees. Resetting returns before Fill
// and so leaves no message; filling passes on the register's last message and its result.
void TRegisterKAGForm::FillTable(bool clear)
{
    if (!Register_)
        return;
    TRegisterKAG* reg = Register_;
    RunLocked([this, reg, clear](QString& message) {
        CommitFilter();
        reg->LoadFilter();
        if (clear) {
            // The choice frames are set to id 0 before the register resets its filter; the refresh
            // and SyncFrames that follow bring the panel in line with the reset selection.
            for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameKBK, ctRefChoiceFrameKAG, ctRefChoiceFrameDOG})
                frame->SyncToID(0);
            reg->ResetFilter();
            FilterSet->Refresh();
            SyncFrames();
            FormChanged = true;
            return true;
        }
        const bool ok = reg->Fill();
        message = reg->LastMessage;
        return ok;
    });
    if (clear)
        FormChanged = true;
}

// The order matters: the register takes the document's parameters, the dataset and the frames are
// refreshed from them, and only then is the table filled. FillTable commits the panel first, so
// frames left unsynchronised could put the old selection back.
void TRegisterKAGForm::FillFromDocument()
{
    if (!Register_)
        return;
    Register_->TakeParameters();
    FilterSet->Refresh();
    SyncFrames();
    LockSelection();
    FillTable(false);
    // The amount is written with a point and two decimals, for example 1234.5 as "1234.50", a form
    // that TypedAmount reads back. The recount must follow, since it takes the amount from this
    // field.
    ctEditTotalDocument->setText(QString::number(Register_->DocSum, 'f', 2));
    CountTotals();
}

void TRegisterKAGForm::LockSelection()
{
    // In analysis there is no document to agree with, so the selection stays free.
    if (!Register_ || Register_->FltrType == QLatin1String("0"))
        return;
    ctRefChoiceFrameURL->EnableChoice(false);
    ctRefChoiceFrameKAG->EnableChoice(false);
    ctRefChoiceFrameCur->EnableChoice(false);
    ctGroupBoxChk->hide();
}

// Only a notice is posted to the window that called the register, with this form as its source;
// nothing is copied here.
void TRegisterKAGForm::SendToDocument()
{
    if (Register_)
        PostSettlementMessage(Register_->CallerWindow, kMsgSettlementsToDocument, this);
}

void TRegisterKAGForm::CountTotals()
{
    if (!Register_)
        return;
    // The register does the arithmetic on its rows; the form supplies only the typed amount and
    // shows the result.
    const TKagTotals t = Register_->CountTotals(TypedAmount(ctEditTotalDocument->text()));
    ctEditTotalDebet->setText(GroupedAmountText(t.Debit));
    ctEditTotalCredit->setText(GroupedAmountText(t.Credit));
    ctEditTotalSaldo->setText(GroupedAmountText(t.Balance));
    // The document's amount is written back in plain form, without grouping, because this field is
    // an input as well. Text that could not be read was passed on as 0.
    ctEditTotalDocument->setText(QString::number(MoneyToDouble(t.Document), 'f', 2));
    ctEditTotalSumPay->setText(GroupedAmountText(t.ToPay));
    ctEditTotalNotPay->setText(GroupedAmountText(t.Remainder));
}

void TRegisterKAGForm::ShowRows()
{
    if (!Register_)
        return;
    // From here until the flag is cleared CellEdited ignores changes; otherwise each inserted cell
    // would be parsed and written back into the register.
    FShowing = true;
    TRegisterKAG* reg = Register_;
    // Grid row r is always Rows[r]. CellEdited uses the grid's row as an index into Rows, so
    // sorting the grid alone would send edits to the wrong row.
    ctDBGrid->setRowCount(int(reg->Rows.size()));
    const QString type = reg->Filter.FltrType;
    for (int r = 0; r < int(reg->Rows.size()); ++r) {
        const TKagRow& row = reg->Rows[size_t(r)];
        // The row holds only the contract's id; the code comes from the books, and an id they do
        // not contain leaves the cell empty.
        const TSettlementBookItem* dog = reg->Books.Item(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), row.IdDog);
        const QStringList texts = {row.KagDescr,          dog ? dog->Code : QString(), row.AccDescr,
                                   GridAmount(row.SumDt), GridAmount(row.SumCt),       GridAmount(row.SumPod),
                                   GridAmount(row.SumNPod), GridAmount(row.SumProsr),  GridAmount(row.SumPay)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The register decides by type and column name what may be edited. The flag is removed
            // from each item, since the grid as a whole stays editable.
            if (!TRegisterKAG::ColumnEditable(type, Columns()[c]))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            ctDBGrid->setItem(r, c, item);
        }
    }
    ctDBGrid->resizeColumnsToContents();
    // Cleared before the recount, which writes only to the edits below the grid and so raises no
    // cellChanged.
    FShowing = false;
    CountTotals();
}

// Stores a typed amount in the register's row and recounts. The column is found by name: index 8
// is SUMPAY_ and goes to SumPay. A change in a column not named here is not stored.
void TRegisterKAGForm::CellEdited(int row, int column)
{
    if (FShowing || !Register_ || row < 0 || row >= int(Register_->Rows.size()))
        return;
    TKagRow& r = Register_->Rows[size_t(row)];
    const QString name = Columns().value(column);
    const TMoney value = TypedAmount(ctDBGrid->item(row, column)->text());
    if (name == QLatin1String("SUMPOD_"))
        r.SumPod = value;
    else if (name == QLatin1String("SUMNPOD_"))
        r.SumNPod = value;
    else if (name == QLatin1String("SUMPROSR_"))
        r.SumProsr = value;
    else if (name == QLatin1String("SUMPAY_"))
        r.SumPay = value;
    CountTotals();
}
