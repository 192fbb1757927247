/*
 * One form class serves two document kinds: a budget obligation and, for other kinds, the
 * breakdown of a contract. IsObligation, set first in the constructor, decides which panels are
 * shown and which columns are bound. The constructor builds the header, info and row pages, then
 * the command table, and connects the record signals after that. Choices in the frames and focus
 * changes caught by eventFilter lead to SyncAnalyticsWithField. Choosing a basis document refills
 * the header and rows, and a successful write passes the document's values on to the linked
 * obligation element.
 */
#include "docforms/treasury/uD1101DocForm.h"

#include "docforms/treasury/uTreasuryFormKit.h"
#include "docforms/treasury/uTreasuryRules.h"

#include "docforms/bank/uBankFormKit.h"
#include "docforms/cash/uCashFormKit.h"
#include "docforms/settlements/uSettleFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "core/references/uReference.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <vector>

using namespace CashFormKit;
using namespace TreasuryFormKit;

namespace {

// Both the document's own kind and the kind of a basis document are compared with these strings,
// so they have to equal the stored kind names exactly.
const QString kObligationKind = QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО");
const QString kBreakdownKind = QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ");
const QString kObligationBook = QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА");

// A pair holds a caption and its code. Building, binding and showing the radio buttons all take
// this one list, which keeps buttons and codes in the same order. It is created on the first call
// and returned by reference afterwards.
const QList<QPair<QString, QString>>& VidSrItems()
{
    static const QList<QPair<QString, QString>> items = {
        {QStringLiteral("средства бюджета"), QStringLiteral("0")},
        {QStringLiteral("средства от приносящей доход деятельности"), QStringLiteral("1")},
        {QStringLiteral("средства дополнительного бюджетного финансирования"), QStringLiteral("2")}};
    return items;
}

// Indexed from 0, while TreasuryRules::MonthColumn counts months from 1, so kMonthNames[4], "Май",
// belongs to MonthColumn(5).
const char* const kMonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                     "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

}  // namespace

// The order of steps matters. The three Build methods read IsObligation, the lines after them use
// the widgets they create, and ApplicationEvents1Idle at the end does nothing of its own until
// Commands exists.
TD1101DocForm::TD1101DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Without a document this is false, so the form takes the breakdown layout.
    IsObligation = Document && Document->Kind == kObligationKind;
    // The cast gives the braced list a single element type, which the loop needs in order to
    // deduce what it runs over.
    for (QWidget* w : {ctPanelDocNalog, ctPanelCur, static_cast<QWidget*>(ctDBEditDocCol)})
        if (w)
            w->hide();
    BuildHeader();
    BuildInfoPage();
    BuildRowPage();

    // The handler of "cmdAddElement" is replaced in this local copy before TDocFormCommands is
    // built from it, so the command runs this form's version, which fills the new row's analytics.
    // The name is wrapped in QByteArray so that the text is compared and not the pointer.
    QList<TDocFormCommand> table = CashFormKit::DocumentCommands(this);
    for (TDocFormCommand& c : table)
        if (QByteArray(c.Name) == "cmdAddElement")
            c.Handler = [this] { cmdAddElementExecute(); };
    table << OwnCommand("cmdInsertBO", QStringLiteral("Новое БО"), [this] { cmdInsertBOExecute(); });
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // "Новое БО" is the button's and the Insert key's, not the menu's.
    if (QAction* a = Commands->Action(QStringLiteral("cmdInsertBO")))
        a->setVisible(false);

    // The default settlement account of the legal entity for a new document.
    TakeDefaultSettlementAccount(Document ? Document->Header : nullptr, QStringLiteral("_IDLS_"),
                                 Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))) : 0, ctRefChoiceFrameLS);
    SetSideMarks(this, false, false);
    if (ctAnalitFrameEltBS)
        ctAnalitFrameEltBS->KOSGUSide = QStringLiteral("0");
    if (ctAnalitFrameEltKS)
        ctAnalitFrameEltKS->KOSGUSide = QStringLiteral("1");
    // Rows can be added or deleted on another page, so the lock on the contract total is worked
    // out again when the header page comes to the front.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (ctPageControl->widget(index) == ctTabSheetHeader)
            ctTabSheetHeaderEnter();
    });
    // The current sum and percentage are remembered before the signals are connected. The first
    // RecordChanged is therefore compared with the loaded values, and opening a document does not
    // by itself recompute an advance that was typed by hand. Both sets are watched because the sum
    // is in the journal record and the percentage in the header.
    if (Document && Document->JournalRecord && Document->Header) {
        FLastDocSum = Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble();
        FLastPercent = Text(Document->HeaderValue(QStringLiteral("_PROCAP_")));
        for (TDnDataSet* set : {Document->JournalRecord, Document->Header})
            connect(set->ctClientDataSet1, &cds::ClientDataSet::RecordChanged, this, [this] { RecalcAdvance(); });
    }
    ShowOwnValues();
    // The tab signal comes with a change of page and not on opening, so the first state is set by
    // a direct call.
    ctTabSheetHeaderEnter();
    ApplicationEvents1Idle();
}

// This runs in the destructor body, while the members and overrides of this class still exist.
// Once the body has ended, a virtual call such as eventFilter would reach the base class version.
TD1101DocForm::~TD1101DocForm()
{
    ReleaseFocus(this);
    if (ctDocChoiceFrameDocOsn)
        ctDocChoiceFrameDocOsn->Done();
}

// Creates the widgets for both document kinds and afterwards hides those the kind does not use.
// Later code such as eventFilter relies on this and follows the frame pointers without testing
// them. Binding depends on whether the journal record and the header exist, so a form without a
// document still gets its layout.
void TD1101DocForm::BuildHeader()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    // The cast gives null when the panel has no form layout, hence the tests of form before rows
    // are added directly.
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    // Frames take the field name without the leading underscore: IDLS_ here is the header column
    // that other methods read as _IDLS_. The basis frame follows the same rule with IDDOCOSN_.
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), header,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDOG = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameDOG", QStringLiteral("Договор:"), header,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    QFormLayout* kagls = AddFormPanel(ctPanelHeader, form, "ctPanelKAGLS", &ctPanelKAGLS);
    // The recipient's account is tied to the header for an obligation, and the responsible person
    // further down for a breakdown. The frame that stays hidden for a kind gets a null data set,
    // so it is not attached to a column of that document.
    ctRefChoiceFrameKAGLS = AddRefFrame(ctPanelKAGLS, kagls, "ctRefChoiceFrameKAGLS", QStringLiteral("Р/С пол.:"),
                                        IsObligation ? header : nullptr, QStringLiteral("IDKAGLS_"),
                                        QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    ctDBEditSumAll = AddEdit(ctPanelHeader, form, "ctDBEditSumAll", QStringLiteral("Общая сумма по договору:"));

    ctGroupBoxBO = new QGroupBox(QStringLiteral(" Бюджетное обязательство (Казначейство) "), ctPanelHeader);
    ctGroupBoxBO->setObjectName(QStringLiteral("ctGroupBoxBO"));
    auto* bo = new QFormLayout(ctGroupBoxBO);
    auto* boRow = new QWidget(ctGroupBoxBO);
    auto* boLine = new QHBoxLayout(boRow);
    boLine->setContentsMargins(0, 0, 0, 0);
    // No layout and no caption are passed here, because the frame shares a horizontal line with
    // the "+" button. The line as a whole becomes the form row captioned "БО:", and the stretch of
    // 1 gives the spare width to the frame.
    ctRefChoiceFrameBO = AddRefFrame(boRow, nullptr, "ctRefChoiceFrameBO", QString(), header, QStringLiteral("IDBO_"), kObligationBook);
    ctSpeedButtonInsBO = new QToolButton(boRow);
    ctSpeedButtonInsBO->setObjectName(QStringLiteral("ctSpeedButtonInsBO"));
    ctSpeedButtonInsBO->setText(QStringLiteral("+"));
    ctSpeedButtonInsBO->setToolTip(QStringLiteral("Новое БО"));
    ctSpeedButtonInsBO->setAutoRaise(true);
    boLine->addWidget(ctRefChoiceFrameBO, 1);
    boLine->addWidget(ctSpeedButtonInsBO);
    bo->addRow(QStringLiteral("БО:"), boRow);
    ctDBEditBONum = AddEdit(ctGroupBoxBO, bo, "ctDBEditBONum", QStringLiteral("Учетный № в казн.:"));
    if (form)
        form->addRow(ctGroupBoxBO);
    connect(ctSpeedButtonInsBO, &QToolButton::clicked, this, [this] { cmdInsertBOExecute(); });

    QFormLayout* lk = AddFormPanel(ctPanelHeader, form, "ctPanelLK", &ctPanelLK);
    ctRefChoiceFrameLK = AddRefFrame(ctPanelLK, lk, "ctRefChoiceFrameLK", QStringLiteral("Ответственное лицо:"),
                                     IsObligation ? nullptr : header, QStringLiteral("IDLK_"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));
    QFormLayout* osn = AddFormPanel(ctPanelHeader, form, "ctPanelDocOsn", &ctPanelDocOsn);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(ctPanelDocOsn);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    osn->addRow(QStringLiteral("Док.основание:"), ctDocChoiceFrameDocOsn);
    QFormLayout* izm = AddFormPanel(ctPanelHeader, form, "ctPanelIzmBO", &ctPanelIzmBO);
    ctRefChoiceFrameIzmBO = AddRefFrame(ctPanelIzmBO, izm, "ctRefChoiceFrameIzmBO", QStringLiteral("Изм.БО:"), header,
                                        QStringLiteral("IDIZMBO_"), kObligationBook);
    // Hidden at the start; ApplicationEvents1Idle shows the panel once the document's date allows
    // it and _IDIZMBO_ is not 0.
    ctPanelIzmBO->hide();
    ctDBRadioGroupVidSr = BankFormKit::AddRadioGroup(ctPanelHeader, "ctDBRadioGroupVidSr", QStringLiteral(" Вид средств "), 1,
                                                     VidSrItems(), &VidSrButtons);
    if (form)
        form->addRow(ctDBRadioGroupVidSr);

    // The range guard is installed before the edit is bound, as on the other two pages. Keep this
    // order, since a refusal has to come before the value is written.
    if (journal) {
        GuardColumnRange(this, ctDBEditSumAll, journal, QStringLiteral("_DOCSUMDOP_"));
        BindEdit(ctDBEditSumAll, journal, QStringLiteral("_DOCSUMDOP_"));
    }
    if (header) {
        BindEdit(ctDBEditBONum, header, QStringLiteral("_BONUM_"));
        BankFormKit::BindRadioGroup(VidSrButtons, VidSrItems(), header, QStringLiteral("_VIDSR_"), &Modified);
    }
    for (QLineEdit* e : {ctDBEditSumAll, ctDBEditBONum})
        connect(e, &QLineEdit::editingFinished, this, [this] { ctDBEditDocSumExit(); });
    // The data source, field and owner record are set before Init is called. The event filter on
    // the inner edit is what lets eventFilter narrow the list on entry and react when the field is
    // left.
    if (journal) {
        ctDocChoiceFrameDocOsn->DataSource = journal;
        ctDocChoiceFrameDocOsn->DataField = QStringLiteral("IDDOCOSN_");
        ctDocChoiceFrameDocOsn->OwnerJournalRecord = journal;
        ctDocChoiceFrameDocOsn->Init(QString(), objectName(), false);
        ctDocChoiceFrameDocOsn->ctDBEdit->installEventFilter(this);
    }
    // An entry is a document kind, an equals sign and a number from 0 to 4. DocOsnChosen has a
    // separate way of filling the rows for the first two kinds and takes the three receipts
    // through FillFromReceipt, so a kind added here would also be treated as a receipt there. For
    // a breakdown the list stays empty.
    ctDocChoiceFrameDocOsn->DocKinds.clear();
    if (IsObligation)
        ctDocChoiceFrameDocOsn->DocKinds = {QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО=0"), QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ=1"),
                                            QStringLiteral("ПОСТУПЛЕНИЕ_ОС=2"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ=3"),
                                            QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ=4")};

    // The breakdown: no Treasury group, basis, changed obligation or recipient's account; the
    // responsible person takes the Treasury group's place.
    ctPanelLK->setVisible(!IsObligation);
    for (QWidget* w : {static_cast<QWidget*>(ctGroupBoxBO), ctPanelDocOsn, ctPanelKAGLS, static_cast<QWidget*>(ctDBRadioGroupVidSr)})
        w->setVisible(IsObligation);
    if (!IsObligation && form) {
        // The person stands where the Treasury group was.
        int row = -1;
        QFormLayout::ItemRole role;
        // The position is looked up while the Treasury group is still in the layout, and row stays
        // -1 if it is not found. removeWidget takes the panel out of the layout without deleting
        // it, so the same panel can be inserted again. If the group stands in row 6, the panel
        // gets row 6 and the hidden group moves to row 7.
        form->getWidgetPosition(ctGroupBoxBO, &row, &role);
        if (row >= 0) {
            form->removeWidget(ctPanelLK);
            form->insertRow(row, ctPanelLK);
        }
    }
    // eventFilter recognises the inner edits of these frames by pointer. The responsible person's
    // frame is left out because eventFilter has no branch for it.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameLS, ctRefChoiceFrameKAG, ctRefChoiceFrameDOG, ctRefChoiceFrameKAGLS, ctRefChoiceFrameBO,
                               ctRefChoiceFrameIzmBO})
        if (f->ctDBEdit)
            f->ctDBEdit->installEventFilter(this);
    // Picking from a list need not move the focus, so the callbacks do the same work as the
    // FocusOut branches of eventFilter. Both may run for one choice.
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    ctRefChoiceFrameDOG->OnChoose = [this](TRefChoiceFrame*) { SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), true); };
    ctRefChoiceFrameLS->OnChoose = [this](TRefChoiceFrame*) { SyncAnalyticsWithField(QStringLiteral("_IDLS_"), true); };
    // An emptied obligation is skipped here, so clearing the field does not start a
    // synchronisation with 0.
    ctRefChoiceFrameBO->OnChoose = [this](TRefChoiceFrame*) {
        if (Document && RefIdOf(Document->HeaderValue(QStringLiteral("_IDBO_"))) != 0)
            SyncAnalyticsWithField(QStringLiteral("_IDBO_"), false);
    };
}

// Both groups are built whatever the kind, so the member pointers are set. For a breakdown they
// are hidden and the method returns before anything is bound, leaving these header columns
// untouched by the page.
void TD1101DocForm::BuildInfoPage()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    auto* info = qobject_cast<QFormLayout*>(ctTabSheetInfo->layout());
    ctGroupBoxDocOsn = new QGroupBox(QStringLiteral(" Документ-основание "), ctTabSheetInfo);
    ctGroupBoxDocOsn->setObjectName(QStringLiteral("ctGroupBoxDocOsn"));
    auto* osn = new QFormLayout(ctGroupBoxDocOsn);
    ctDBComboBoxVidDocOsn = AddTextCombo(ctGroupBoxDocOsn, osn, "ctDBComboBoxVidDocOsn", QStringLiteral("Вид:"),
                                         {QStringLiteral("муниципальный контракт"), QStringLiteral("иной договор")});
    QLineEdit* num = AddEdit(ctGroupBoxDocOsn, osn, "ctDBEditNumDocOsn", QStringLiteral("Номер:"));
    QLineEdit* date = AddEdit(ctGroupBoxDocOsn, osn, "ctDBEditDatDocOsn", QStringLiteral("Дата:"));
    QLineEdit* from = AddEdit(ctGroupBoxDocOsn, osn, "ctDBEditBDate", QStringLiteral("Период действия с"));
    QLineEdit* to = AddEdit(ctGroupBoxDocOsn, osn, "ctDBEditEDate", QStringLiteral("по"));
    ctDBEditProcAP = AddEdit(ctGroupBoxDocOsn, osn, "ctDBEditProcAP", QStringLiteral("Авансовый платеж %"));
    ctDBEditSumAP = AddEdit(ctGroupBoxDocOsn, osn, "ctDBEditSumAP", QStringLiteral("Сумма"));

    ctGroupBoxDop = new QGroupBox(QStringLiteral(" Дополнительные реквизиты обязательства"), ctTabSheetInfo);
    ctGroupBoxDop->setObjectName(QStringLiteral("ctGroupBoxDop"));
    auto* dop = new QFormLayout(ctGroupBoxDop);
    ctDBComboBoxSposob = AddTextCombo(ctGroupBoxDop, dop, "ctDBComboBoxSposob", QStringLiteral("Способ размещения заказа:"),
                                      {QStringLiteral("открытый конкурс"), QStringLiteral("открытый аукцион"),
                                       QStringLiteral("торги на товарных биржах"), QStringLiteral("запрос котировок"),
                                       QStringLiteral("единственный поставщик (исполнитель, подрядчик)"),
                                       QStringLiteral("изменение муниципального контракта")});
    QLineEdit* lot = AddEdit(ctGroupBoxDop, dop, "ctDBEditNumLot", QStringLiteral("Номер лота (аукциона, запрса котировок и т.п.):"));
    QLineEdit* rz = AddEdit(ctGroupBoxDop, dop, "ctDBEditNumRZ", QStringLiteral("Номер реестровой записи в реестре контрактов:"));
    QLineEdit* itog = AddEdit(ctGroupBoxDop, dop, "ctDBEditDataItog", QStringLiteral("Дата подведения итогов конкурса (аукциона и т.п.):"));
    auto* inner = new QGroupBox(QStringLiteral(" Документ-основание "), ctGroupBoxDop);
    inner->setObjectName(QStringLiteral("ctGroupBoxDocOsnDop"));
    auto* innerForm = new QFormLayout(inner);
    QLineEdit* numDomk = AddEdit(inner, innerForm, "ctDBEditNumDomk", QStringLiteral("Номер:"));
    QLineEdit* dateDomk = AddEdit(inner, innerForm, "ctDBEditDataDomk", QStringLiteral("Дата:"));
    QLineEdit* vidDomk = AddEdit(inner, innerForm, "ctDBEditVidDomk", QStringLiteral("Вид:"));
    dop->addRow(inner);
    if (info) {
        info->addRow(ctGroupBoxDocOsn);
        info->addRow(ctGroupBoxDop);
    }
    for (QGroupBox* g : {ctGroupBoxDocOsn, ctGroupBoxDop})
        g->setVisible(IsObligation);
    if (!header || !IsObligation)
        return;
    // The advance percentage is missing from this table because it has its own check of 0 to 100
    // instead of the column's range. The two combo boxes are bound separately, as they need
    // BindTextCombo and mark the form as modified through the pointer they are given.
    const std::pair<QLineEdit*, const char*> bound[] = {
        {num, "_NUMDOCOSN_"},     {date, "_DATDOCOSN_"},     {from, "_BDATE_"},      {to, "_EDATE_"},
        {ctDBEditSumAP, "_SUMAP_"}, {lot, "_NUMLOT_"},       {rz, "_NUMRZ_"},        {itog, "_DATAITOG_"},
        {numDomk, "_NUMDOMK_"},   {dateDomk, "_DATADOMK_"}, {vidDomk, "_VIDDOMK_"}};
    for (auto [e, key] : bound) {
        GuardColumnRange(this, e, header, QString::fromLatin1(key));
        BindEdit(e, header, QString::fromLatin1(key));
    }
    // A percentage outside 0-100 is refused before the edit is written; the old one stays.
    RefuseOutOfRange(this, ctDBEditProcAP, [](double v) { return TreasuryRules::PercentAllowed(v); },
                     QStringLiteral("Авансовый платеж должен быть от 0 до 100 %!"));
    BindEdit(ctDBEditProcAP, header, QStringLiteral("_PROCAP_"));
    BindTextCombo(ctDBComboBoxVidDocOsn, header, QStringLiteral("_VIDDOCOSN_"), &Modified);
    BindTextCombo(ctDBComboBoxSposob, header, QStringLiteral("_SPOSOB_"), &Modified);
}

// Lays out the editor of a single row and binds it to the current record of Rows. The layout
// differs by kind in three panels: description for an obligation, lot number and changed sum for a
// breakdown. Without a row set the widgets exist but stay unbound.
void TD1101DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    // The layout already sits on its panel, so parentWidget gives the widget that the new edits
    // must have as their parent.
    QWidget* panel = row->parentWidget();
    ctDBEditNpp = AddEdit(panel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    auto* schedule = new QGroupBox(QStringLiteral(" График оплаты по месяцам (тек.год) "), panel);
    schedule->setObjectName(QStringLiteral("ctGroupBoxSchedule"));
    auto* months = new QFormLayout(schedule);
    // The object name is padded to two digits: m = 0 gives "ctDBEditSum01" and m = 11 gives
    // "ctDBEditSum12". The byte array behind the name is a temporary that lives until the end of
    // this statement, so the pointer is valid just for the AddEdit call.
    for (int m = 0; m < 12; ++m)
        ctDBEditMonths[size_t(m)] = AddEdit(schedule, months, QStringLiteral("ctDBEditSum%1").arg(m + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                            QString::fromUtf8(kMonthNames[m]));
    row->addRow(schedule);
    ctDBEditSum = AddEdit(panel, row, "ctDBEditSum", QStringLiteral("Итого за год:"));
    ctDBEditEltSumAll = AddEdit(panel, row, "ctDBEditEltSumAll", QStringLiteral("Общая сумма по договору:"));
    QFormLayout* dop = AddFormPanel(panel, row, "ctPanelSumDop", &ctPanelSumDop);
    ctDBEditSumDop = AddEdit(ctPanelSumDop, dop, "ctDBEditSumDop", QStringLiteral("Сумма изменяемого БО:"));
    ctDBEditNote = AddEdit(panel, row, "ctDBEditNote", QStringLiteral(" Примечание "));
    QFormLayout* descr = AddFormPanel(panel, row, "ctPanelDescr", &ctPanelDescr);
    ctDBEditDescr = AddEdit(ctPanelDescr, descr, "ctDBEditDescr", QStringLiteral(" Наименование товаров, работ, услуг "));
    QFormLayout* lot = AddFormPanel(panel, row, "ctPanelLotNum", &ctPanelLotNum);
    ctDBEditLotNum = AddEdit(ctPanelLotNum, lot, "ctDBEditLotNum", QStringLiteral("Номер лота:"));
    ctPanelDescr->setVisible(IsObligation);
    ctPanelLotNum->setVisible(!IsObligation);
    // This is the final state for a breakdown. For an obligation, ApplicationEvents1Idle may show
    // the panel later, depending on the chosen basis.
    ctPanelSumDop->setVisible(!IsObligation);
    if (!rows)
        return;
    BindEdit(ctDBEditNpp, rows, QStringLiteral("_NPP_"));
    // Collects the fifteen sums, twelve months and three totals, so that they get the same guard
    // and binding. The index m runs from 0 and the column from 1, which is why m + 1 is passed.
    std::vector<std::pair<QLineEdit*, QString>> bound;
    for (int m = 0; m < 12; ++m)
        bound.emplace_back(ctDBEditMonths[size_t(m)], TreasuryRules::MonthColumn(m + 1));
    bound.emplace_back(ctDBEditSum, QStringLiteral("_SUM_"));
    bound.emplace_back(ctDBEditEltSumAll, QStringLiteral("_SUMALL_"));
    bound.emplace_back(ctDBEditSumDop, QStringLiteral("_SUMDOP_"));
    for (const auto& [edit, key] : bound) {
        GuardColumnRange(this, edit, rows, key);
        BindEdit(edit, rows, key);
    }
    BindEdit(ctDBEditNote, rows, QStringLiteral("_NOTE_"));
    if (IsObligation)
        BindEdit(ctDBEditDescr, rows, QStringLiteral("_DESCR_"));
    else
        BindEdit(ctDBEditLotNum, rows, QStringLiteral("LOTNUM_").prepend(QLatin1Char('_')));
    // Leaving a sum of the row recomputes its VAT as every row of a document with sums does.
    QList<QLineEdit*> sums(ctDBEditMonths.begin(), ctDBEditMonths.end());
    sums << ctDBEditSum << ctDBEditEltSumAll << ctDBEditSumDop << ctDBEditLotNum;
    RecalcRowVatOnLeaving(this, sums, false);
    // Entering the year's total triggers ctDBEditSumEnter through this filter, which brings the
    // total in line with the months before the user sees or changes it.
    ctDBEditSum->installEventFilter(this);
}

// The radio group and the combo boxes are filled by their own functions, so a caller that changes
// the header in code, as DocOsnChosen does, calls this as well as ShowValues. The combos are shown
// for an obligation only, matching the condition under which they were bound.
void TD1101DocForm::ShowOwnValues()
{
    if (!Document || !Document->Header)
        return;
    BankFormKit::ShowRadioGroup(VidSrButtons, VidSrItems(), Document->Header, QStringLiteral("_VIDSR_"));
    if (IsObligation) {
        ShowTextCombo(ctDBComboBoxVidDocOsn, Document->Header, QStringLiteral("_VIDDOCOSN_"));
        ShowTextCombo(ctDBComboBoxSposob, Document->Header, QStringLiteral("_SPOSOB_"));
    }
}

// The result tells whether the document was written. What SyncBudgetObligation returns is dropped,
// because it says whether the element changed and not whether the write worked.
bool TD1101DocForm::cmdWriteExecute()
{
    const bool written = TCustomDocumentForm::cmdWriteExecute();
    // The element follows only what was written: a refused write leaves it as it was.
    if (written)
        SyncBudgetObligation();
    return written;
}

bool TD1101DocForm::SyncJournalRecord()
{
    const int kag = Document ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
    // With no counterparty the directory is not read, and the journal is given an empty name
    // together with id 0.
    const QString name = kag ? Text(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, QStringLiteral("_DESCR_"))) : QString();
    return UpdateJournalCounterparty(name, kag, RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_"))), 0);
}

// Runs after the base class's idle work and brings the enabled and visible state of this form's
// own widgets in line with the document. It is called again and again, so keep it to reading
// values and setting widget state; a write here would be repeated too.
void TD1101DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands || !Document || !Document->Header)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    ctSpeedButtonInsBO->setEnabled(!HeaderReadOnly());
    if (QAction* a = Commands->Action(QStringLiteral("cmdInsertBO")))
        a->setEnabled(!HeaderReadOnly());
    if (IsObligation) {
        const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
        // The panel needs both a date accepted by ChangedObligationShown and a nonzero _IDIZMBO_,
        // which is set when the basis is itself an obligation.
        if (TreasuryRules::ChangedObligationShown(date))
            ctPanelIzmBO->setVisible(RefIdOf(Document->HeaderValue(QStringLiteral("_IDIZMBO_"))) != 0);
        // The kind of the basis is recognised by the text its frame displays, so this phrase has
        // to match the wording used there.
        ctPanelSumDop->setVisible(ctDocChoiceFrameDocOsn->DisplayText().contains(QStringLiteral("Бюджетное обязательство")));
    }
}

// The contract total can be typed while the document has no rows: with 0 rows the edit is enabled,
// with 3 it is disabled. When the row set is missing or read-only, the edit keeps the state it
// had.
void TD1101DocForm::ctTabSheetHeaderEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (rows && !rows->ctClientDataSet1->ReadOnly())
        ctDBEditSumAll->setEnabled(rows->RecordCount() == 0);
}

// The base class prepares the page first. The obligation's analytics are then synchronised when
// there is a row to receive them, the rows can be written and an obligation is chosen.
void TD1101DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    if (Document && Document->Rows && Document->Rows->RecordCount() > 0 && !RowsReadOnly() &&
        RefIdOf(Document->HeaderValue(QStringLiteral("_IDBO_"))) != 0)
        SyncAnalyticsWithField(QStringLiteral("_IDBO_"), true);
}

// Fills the year's total from the twelve months when its edit gets the focus. If YearTotal gives
// 150 while _SUM_ holds 120, _SUM_ becomes 150; _SUMALL_ becomes 150 if it was 0 and stays as it
// is if it held 400.
void TD1101DocForm::ctDBEditSumEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || RowsReadOnly())
        return;
    // Writes out pending edits first; otherwise a month that was just typed could be missing from
    // the total.
    CommitEdits();
    std::array<double, 12> months{};
    for (int m = 0; m < 12; ++m)
        months[size_t(m)] = rows->GetFieldValue(TreasuryRules::MonthColumn(m + 1)).toDouble();
    const double total = TreasuryRules::YearTotal(months);
    bool changed = false;
    // The tolerance keeps rounding noise in doubles from counting as a change, while a difference
    // of one kopeck, 0.01, is still written.
    if (std::abs(total - rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble()) > 0.001) {
        WriteValue(rows, QStringLiteral("_SUM_"), cds::Value(total));
        changed = true;
    }
    // A contract total that is already filled in is kept, since it need not equal the sum of one
    // year.
    if (rows->GetFieldValue(QStringLiteral("_SUMALL_")).toDouble() == 0) {
        WriteValue(rows, QStringLiteral("_SUMALL_"), cds::Value(total));
        changed = true;
    }
    // Moving the focus into the field without any difference leaves the document unmodified and
    // the widgets as they are.
    if (changed) {
        Modified = true;
        ShowValues();
    }
}

// Handles RecordChanged of both the journal record and the header. It compares the sum and
// percentage with those last seen and, when one has changed, recomputes _SUMAP_. An advance typed
// by hand survives changes to other columns, because those leave both values equal.
void TD1101DocForm::RecalcAdvance()
{
    if (!Document || !Document->Header || !Document->JournalRecord || HeaderReadOnly() || Document->Header->RecordCount() == 0)
        return;
    // A record being edited is followed once it is posted.
    for (TDnDataSet* set : {Document->Header, Document->JournalRecord})
        if (set->ctClientDataSet1->State() != cds::DataSetState::Browse)
            return;
    const double sum = Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble();
    const QString percentText = Text(Document->HeaderValue(QStringLiteral("_PROCAP_")));
    const double percent = Document->HeaderValue(QStringLiteral("_PROCAP_")).toDouble();
    // The percentage is compared as text, so going from "0" to an empty field counts as a change
    // although both convert to 0.
    const bool percentChanged = percentText != FLastPercent;
    const bool sumChanged = std::abs(sum - FLastDocSum) > 0.0001;
    // Stored before the write below, so if that write raises RecordChanged again, the nested call
    // finds nothing changed and stops. The early returns above leave the stored values alone, so a
    // change made during an edit is still noticed after the post.
    FLastPercent = percentText;
    FLastDocSum = sum;
    // With a sum of 200000, changing the percentage from 30 to 0 recomputes the advance. Changing
    // the sum to 250000 while the percentage is 0 does not, so an advance entered as an amount is
    // kept. A changed sum counts for an obligation only.
    if ((percentChanged && sum != 0) || (sumChanged && IsObligation && percent != 0)) {
        const double advance = TreasuryRules::AdvanceSum(sum, percent);
        if (std::abs(advance - Document->HeaderValue(QStringLiteral("_SUMAP_")).toDouble()) > 0.001) {
            WriteValue(Document->Header, QStringLiteral("_SUMAP_"), cds::Value(advance));
            ShowValues();
        }
    }
}

// Adds the row through the inherited command and then gives it the header's contract and
// settlement account. The row count is tested after the call, since there may be no row to fill.
// The ids are passed explicitly as the last argument.
void TD1101DocForm::cmdAddElementExecute()
{
    cmdCustomAddElementExecute();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || RowsReadOnly())
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), true, QString(), false, false, false,
                           RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_"))));
    SyncAnalyticsWithField(QStringLiteral("_IDLS_"), true, QString(), false, false, false,
                           RefIdOf(Document->HeaderValue(QStringLiteral("_IDLS_"))));
    const int bo = RefIdOf(Document->HeaderValue(QStringLiteral("_IDBO_")));
    if (IsObligation && bo != 0) {
        // For these two keys the value comes from the chosen element of the obligations directory
        // and not from the header, so it is read with BookValue and handed over.
        for (const char* key : {"_IDKBK_", "_IDKOSGU_"})
            SyncAnalyticsWithField(QString::fromLatin1(key), true, QString(), false, false, false,
                                   RefIdOf(BookValue(kObligationBook, bo, QString::fromLatin1(key))));
    }
}

// Serves the "+" button, the "cmdInsertBO" command and the Insert key. It derives a code from the
// document's date, number and Treasury number, has FindOrMakeObligation return an element for it,
// and puts that element's id into the header. Leaving at one of the early returns keeps _IDBO_ as
// it was.
void TD1101DocForm::cmdInsertBOExecute()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!header || !journal || header->RecordCount() == 0 || HeaderReadOnly())
        return;
    // The Treasury number may still be in the edit when the key or button is used, so it is
    // committed before the header is read.
    CommitEdits();
    const int owner = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    // The restriction is set even when the document has no legal entity; the method stops after
    // that, because the element needs an owner.
    RestrictChoiceToOwner(ctRefChoiceFrameBO, owner);
    if (owner == 0)
        return;
    const QDate date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    const QString code = TreasuryRules::ObligationCode(date, Text(journal->GetFieldValue(QStringLiteral("_DOCNUM_"))),
                                                       Text(header->GetFieldValue(QStringLiteral("_BONUM_"))));
    if (code.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Не заполнен учетный номер в казначействе!"), QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    TObligationElement element;
    element.Owner = owner;
    element.Code = code;
    element.Date = date;
    element.Comment = Text(journal->GetFieldValue(QStringLiteral("_DOCDESCR_")));
    element.Counterparty = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    element.Contract = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    const int id = FindOrMakeObligation(element);
    if (id == 0)
        return;
    // When the same element is found again, the header is not written and the form is not marked
    // as modified. For another id the frame's list is refreshed before SyncToID, as an element
    // just created may not be in the loaded records yet.
    if (id != RefIdOf(header->GetFieldValue(QStringLiteral("_IDBO_")))) {
        WriteValue(header, QStringLiteral("_IDBO_"), cds::Value(id));
        if (ctRefChoiceFrameBO->Reference && ctRefChoiceFrameBO->Reference->MainDataSet)
            ctRefChoiceFrameBO->Reference->MainDataSet->Refresh();
        ctRefChoiceFrameBO->SyncToID(id);
        Modified = true;
    }
}

// Called after a successful write. It gathers the document's present values into a state, lets
// BringObligationInLine compare and update the linked element, and returns whether that changed
// anything. A document without a linked obligation is left alone.
bool TD1101DocForm::SyncBudgetObligation()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!header || !journal || header->RecordCount() == 0)
        return false;
    const int bo = RefIdOf(header->GetFieldValue(QStringLiteral("_IDBO_")));
    if (bo == 0)
        return false;
    TObligationState state;
    const QDate date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    // The code is built from the same three values as in cmdInsertBOExecute. If the two places
    // differed, writing the document could give the element another code than the one it was found
    // by.
    state.Code = TreasuryRules::ObligationCode(date, Text(journal->GetFieldValue(QStringLiteral("_DOCNUM_"))),
                                               Text(header->GetFieldValue(QStringLiteral("_BONUM_"))));
    state.Date = date;
    FirstRowCodes(Document->Rows, state.Kbk, state.Kosgu);
    state.Owner = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    state.Document = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    state.Counterparty = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    state.Contract = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    state.Sum = journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
    const bool changed = BringObligationInLine(bo, state);
    // The list is reloaded only after a real change, and the frame is then set to the same id
    // again so that it shows the new values.
    if (changed && ctRefChoiceFrameBO->Reference && ctRefChoiceFrameBO->Reference->MainDataSet) {
        ctRefChoiceFrameBO->Reference->MainDataSet->Refresh();
        ctRefChoiceFrameBO->SyncToID(bo);
    }
    return changed;
}

// Reached from the choice callback and from leaving the field, so it may run twice for one choice;
// the second time the contract is already 0 and is not written again.
void TD1101DocForm::ctRefChoiceFrameKAGExit()
{
    if (!Document || !Document->Header || HeaderReadOnly())
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false);
    const int kag = RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_")));
    const int dog = RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_")));
    // Contract 7 owned by counterparty 12 is cleared when the document moves to counterparty 15,
    // and also when the counterparty is emptied. The frame is set to 0 separately so that it does
    // not keep showing the old contract.
    if (dog != 0 && SettleFormKit::OwnerOf(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog) != kag) {
        WriteValue(Document->Header, QStringLiteral("_IDDOG_"), cds::Value(0));
        ctRefChoiceFrameDOG->SyncToID(0);
    }
}

// The choice of a basis arrives as an event and not through a callback like OnChoose. Returning
// true marks it as handled, and other events go on to the base class.
bool TD1101DocForm::event(QEvent* e)
{
    if (e->type() == TDocBasisChosenEvent::EventType) {
        DocOsnChosen();
        return true;
    }
    return TCustomDocumentForm::event(e);
}

// On FocusIn it narrows a frame's list using the document's present legal entity or counterparty,
// so a change made a moment ago in another field is taken into account. On FocusOut it
// synchronises what was entered. The last line hands the event to the base class, so the edit
// still gets its normal focus and key handling.
bool TD1101DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (!Document || !Document->Header || !Document->JournalRecord)
        return TCustomDocumentForm::eventFilter(watched, e);
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctDBEditSum)
            ctDBEditSumEnter();
        else if (watched == ctRefChoiceFrameKAGLS->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameKAGLS, RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))));
        else if (watched == ctRefChoiceFrameDOG->ctDBEdit)
            SettleFormKit::RestrictContractChoice(ctRefChoiceFrameDOG, RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))), entity);
        else if (watched == ctRefChoiceFrameLS->ctDBEdit && ctRefChoiceFrameLS->Reference)
            ctRefChoiceFrameLS->Reference->SetOwnerFilter(entity);
        else if ((watched == ctRefChoiceFrameBO->ctDBEdit && ctRefChoiceFrameBO->Reference) ||
                 (watched == ctRefChoiceFrameIzmBO->ctDBEdit && ctRefChoiceFrameIzmBO->Reference)) {
            // The document's obligation and the changed one come from the same directory, so both
            // lists are limited to the legal entity in the same way.
            auto* frame = watched == ctRefChoiceFrameBO->ctDBEdit ? ctRefChoiceFrameBO : ctRefChoiceFrameIzmBO;
            frame->Reference->SetOwnerFilter(entity);
        } else if (watched == ctDocChoiceFrameDocOsn->ctDBEdit) {
            SettleFormKit::RestrictBasisChoice(ctDocChoiceFrameDocOsn, RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))));
        }
    } else if (e->type() == QEvent::FocusOut) {
        // The counterparty has no read-only test here because ctRefChoiceFrameKAGExit makes it
        // itself. The last case covers leaving the basis field empty: the current row's _SUMDOP_
        // is set to 0, as there is no basis document left for that sum to refer to.
        if (watched == ctRefChoiceFrameKAG->ctDBEdit)
            ctRefChoiceFrameKAGExit();
        else if (watched == ctRefChoiceFrameDOG->ctDBEdit && !HeaderReadOnly())
            SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), true);
        else if (watched == ctRefChoiceFrameLS->ctDBEdit && !HeaderReadOnly())
            SyncAnalyticsWithField(QStringLiteral("_IDLS_"), true);
        else if (watched == ctRefChoiceFrameBO->ctDBEdit && !HeaderReadOnly() &&
                 RefIdOf(Document->HeaderValue(QStringLiteral("_IDBO_"))) != 0)
            SyncAnalyticsWithField(QStringLiteral("_IDBO_"), false);
        else if (watched == ctDocChoiceFrameDocOsn->ctDBEdit && Document->Rows && Document->Rows->RecordCount() > 0 &&
                 !RowsReadOnly() && RefIdOf(Document->JournalValue(QStringLiteral("_IDDOCOSN_"))) == 0)
            WriteValue(Document->Rows, QStringLiteral("_SUMDOP_"), cds::Value(0.0));
    } else if (e->type() == QEvent::KeyRelease && watched == ctRefChoiceFrameBO->ctDBEdit &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_Insert) {
        // No read-only test is needed before this call, since cmdInsertBOExecute begins with one.
        cmdInsertBOExecute();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}

// Takes over a chosen basis in a fixed order: check the counterparty, copy the journal and header
// columns, replace the rows, then recompute and show. Checks come before the first write, so a
// refused basis does not leave the document half filled.
void TD1101DocForm::DocOsnChosen()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!journal || !header || !rows || HeaderReadOnly())
        return;
    const int basisId = BasisToFillFrom(this, ctDocChoiceFrameDocOsn);
    if (basisId == 0)
        return;
    // A basis that does not open, or has no rows, changes nothing.
    std::unique_ptr<TDocument> basis = OpenBasis(basisId);
    if (!basis)
        return;
    // The two ids have to be equal, so a document with no counterparty yet also refuses a basis
    // that has one. Past this point, copying _IDKAG_ with the other columns does not change it.
    if (RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))) != RefIdOf(basis->HeaderValue(QStringLiteral("_IDKAG_")))) {
        RefuseBasis(journal, ctDocChoiceFrameDocOsn, CounterpartyMismatchText());
        return;
    }
    CopyColumns(journal, basis->JournalRecord, {"_DOCSUM_", "_DOCCOL_", "_IDCUR_", "_CURS_", "_DOCDESCR_", "_DOCSUMRUR_", "_DOCNDSRUR_"});
    ctDocChoiceFrameDocOsn->ShowDocument(basisId);
    CopyColumns(header, basis->Header, {"_DOCDESCR_", "_IDLS_", "_IDKAG_", "_IDDOG_"});
    if (basis->Kind == kObligationKind) {
        // The obligation of the basis becomes the one being changed by this document. _IDBO_
        // itself is not in the copied columns, so this document keeps its own obligation.
        WriteValue(header, QStringLiteral("_IDIZMBO_"), basis->HeaderValue(QStringLiteral("_IDBO_")));
        CopyColumns(header, basis->Header,
                    {"_BONUM_", "_VIDSR_", "_IDKAGLS_", "_VIDDOCOSN_", "_NUMDOCOSN_", "_DATDOCOSN_", "_BDATE_", "_EDATE_", "_PROCAP_",
                     "_SUMAP_", "_SPOSOB_", "_DATAITOG_", "_VIDDOMK_", "_NUMDOMK_", "_DATADOMK_", "_NUMLOT_", "_NUMRZ_"});
    }
    RowPageActive = true;
    // The rows are replaced and not appended, so choosing a second basis does not mix its rows
    // with those of the first.
    DeleteAllRows(rows);
    if (basis->Kind == kObligationKind)
        FillFromObligation(basis.get());
    else if (basis->Kind == kBreakdownKind)
        FillFromBreakdown(basis.get());
    else
        FillFromReceipt(basis.get());
    Modified = true;
    // The totals are recomputed after the rows are in place, because _DOCSUM_ was copied from the
    // basis before its rows were converted.
    RecalcDocumentTotals(false);
    ShowOwnValues();
    ShowValues();
}

// Repeats the rows of the basis in this document. A basis row with _SUM_ 5000 arrives with 5000 in
// _SUM_ and also in _SUMDOP_, which holds the sum of the obligation being changed and so keeps the
// old figure when _SUM_ is edited.
void TD1101DocForm::FillFromObligation(TDocument* basis)
{
    TDnDataSet* rows = Document->Rows;
    const cds::Value connect = Document->JournalValue(QStringLiteral("_ID_"));
    cds::ClientDataSet* c = basis->Rows->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        rows->CopyRecordFrom(basis->Rows);
        rows->Edit();
        // Ties the copied row to this document's journal record instead of the one the basis row
        // belongs to.
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
        rows->SetFieldValue(QStringLiteral("_SUMDOP_"), rows->GetFieldValue(QStringLiteral("_SUM_")));
        rows->Post();
    }
}

// Builds new rows from the breakdown column by column instead of copying whole records, because
// the accounting sides change places on the way.
void TD1101DocForm::FillFromBreakdown(TDocument* basis)
{
    TDnDataSet* rows = Document->Rows;
    TDnDataSet* from = basis->Rows;
    const cds::Value connect = Document->JournalValue(QStringLiteral("_ID_"));
    cds::ClientDataSet* c = from->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
        for (const char* key : {"_NPP_", "_SUM_", "_SUMALL_", "_NOTE_"})
            rows->SetFieldValue(QString::fromLatin1(key), from->GetFieldValue(QString::fromLatin1(key)));
        for (int m = 1; m <= 12; ++m)
            rows->SetFieldValue(TreasuryRules::MonthColumn(m), from->GetFieldValue(TreasuryRules::MonthColumn(m)));
        // The BS account and its five analytics in the breakdown go to the KS side here:
        // _IDANL2BS_, for example, is written to _IDANL2KS_.
        rows->SetFieldValue(QStringLiteral("_IDACCKS_"), from->GetFieldValue(QStringLiteral("_IDACCBS_")));
        for (int n = 1; n <= 5; ++n)
            rows->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(n), from->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(n)));
        rows->Post();
        // The operation's accounts as for a new row; its budget code and КОСГУ are the breakdown's.
        ApplyHOperAccounts(false, false, true, false, false, true);
        // This has to follow ApplyHOperAccounts, so that the first two analytics of the BS side
        // end up equal to those of the KS side whatever the operation's accounts put there.
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDANL1BS_"), rows->GetFieldValue(QStringLiteral("_IDANL1KS_")));
        rows->SetFieldValue(QStringLiteral("_IDANL2BS_"), rows->GetFieldValue(QStringLiteral("_IDANL2KS_")));
        rows->Post();
    }
}

// Turns a receipt into rows that carry the whole amount in one month. The accounts come from the
// operation, the first two analytics and the sum from the receipt's rows, and the third KS
// analytic from its settlement account. Values shared by the new rows are worked out once before
// the loop.
void TD1101DocForm::FillFromReceipt(TDocument* basis)
{
    TDnDataSet* rows = Document->Rows;
    const cds::Value connect = Document->JournalValue(QStringLiteral("_ID_"));
    const QString ifin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    TAppConsole* console = AppConsole();
    // The operation's account is exchanged for the one that matches the document's financing
    // source. Without a console, or with id 0, the id is used unchanged.
    auto account = [&](const char* key) {
        const int id = RefIdOf(OperationValue(QString::fromLatin1(key)));
        return console && id != 0 ? console->AccountForFinancingSourceId(id, ifin) : id;
    };
    const int debit = account("_IDACCBS_"), credit = account("_IDACCKS_");
    const int month = basis->JournalValue(QStringLiteral("_DOCDATE_")).toDate().month();
    // month() gives 0 for an invalid date, and January is used then. A receipt dated 14 May puts
    // its sums into MonthColumn(5).
    const QString monthColumn = TreasuryRules::MonthColumn(month >= 1 ? month : 1);
    const cds::Value ls = basis->HeaderValue(QStringLiteral("_IDLS_"));

    QList<TreasuryRules::TBasisRow> source;
    // A receipt without rows still gives one source row, made from the analytics of its header and
    // the document sum.
    if (basis->Rows->RecordCount() == 0) {
        source.append({RefIdOf(basis->HeaderValue(QStringLiteral("_IDANL1BS_"))), RefIdOf(basis->HeaderValue(QStringLiteral("_IDANL2BS_"))),
                       basis->JournalValue(QStringLiteral("_DOCSUM_")).toDouble()});
    } else {
        cds::ClientDataSet* c = basis->Rows->ctClientDataSet1;
        source.reserve(c->RecordCount());
        for (c->First(); !c->Eof(); c->Next())
            source.append({RefIdOf(basis->Rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))),
                           RefIdOf(basis->Rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))),
                           basis->Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble()});
    }
    const QList<TreasuryRules::TBasisRow> grouped = TreasuryRules::GroupByAnalytics(source);
    // Switched off while the rows are inserted so that attached controls do not follow each step.
    // It must be switched on again after the loop, so do not add a return in between.
    rows->SetControlsEnabled(false);
    int npp = 0;
    for (const TreasuryRules::TBasisRow& r : grouped) {
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
        // The numbers run 1, 2, 3 in the order returned by GroupByAnalytics, not in the order of
        // the receipt's own rows.
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debit));
        rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(credit));
        // Both sides get the same first two analytics; for side "KS" the keys become _IDANL1KS_
        // and _IDANL2KS_.
        for (const char* side : {"BS", "KS"}) {
            rows->SetFieldValue(QStringLiteral("_IDANL1%1_").arg(QLatin1String(side)), cds::Value(r.Anl1));
            rows->SetFieldValue(QStringLiteral("_IDANL2%1_").arg(QLatin1String(side)), cds::Value(r.Anl2));
        }
        rows->SetFieldValue(QStringLiteral("_IDANL3KS_"), ls);
        // The same sum goes into the month, the year's total and the contract total, so a sum of
        // 1200 in May satisfies the check in ctDBEditSumEnter without a correction.
        for (const QString& key : {monthColumn, QStringLiteral("_SUM_"), QStringLiteral("_SUMALL_")})
            rows->SetFieldValue(key, cds::Value(r.Sum));
        rows->Post();
    }
    rows->SetControlsEnabled(true);
}
