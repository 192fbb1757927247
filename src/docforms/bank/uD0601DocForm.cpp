/*
 * Edits a payment order: recipient and accounts, purpose text, tax requisites, rows and, in budget
 * mode, the details of a cash expense request. The constructor builds the pages and binds their
 * edits to the document's header, journal record and rows; after that, eventFilter turns focus
 * changes into the Exit methods, which adjust dependent fields and call ShowAll to redraw. The
 * purpose memo is not bound: ctMemoNaznPlExit stores it. cmdWriteExecute gathers whatever is still
 * only in the controls, evens out the tax fields and then writes.
 */
#include "docforms/bank/uD0601DocForm.h"

#include "docforms/bank/uBankFormKit.h"
#include "docforms/bank/uPaymentPurpose.h"
#include "docforms/bank/uSetKBKForm.h"
#include "docforms/cash/uCashFormKit.h"
#include "docforms/cash/uD0803DocForm.h"

#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CashFormKit;

namespace {

// The two arrays run in parallel, and the same index is used by the choice buttons, by the Space
// key in eventFilter and by the edits array in ChooseTwoLetterValue. Index 1, for example, pairs
// ПОКАЗАТЕЛИ_НП with _PERIODD_. Reordering one list means reordering all of them.
const char* const kTwoLetterBooks[3] = {"ПЕРЕЧИСЛЕНИЕ.ОСНОВАНИЯ_ПЛАТЕЖА", "ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП", "ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ПЛАТЕЖА"};
const char* const kTwoLetterColumns[3] = {"_OSNOVAN_", "_PERIODD_", "_TYPEPL_"};

// Without a console the answer is false. The mode decides during construction which controls exist
// or are bound, so it is expected to stay the same for the life of a form.
bool Budget()
{
    TAppConsole* console = AppConsole();
    return console && console->BudgetMode();
}

// A missing set gives 0, the same value that stands for "nothing chosen" in the rest of the form,
// so callers need no separate null check. Keys carry a leading underscore ("_IDKAG_"), while
// HasColumn and the frames take the bare column name ("IDKAG_").
int IdOf(TDnDataSet* set, const char* key)
{
    return set ? RefIdOf(set->GetFieldValue(QString::fromLatin1(key))) : 0;
}

// Book keys are Cyrillic and go through fromUtf8; column keys are plain Latin and can use
// fromLatin1. Swapping the two would garble the book key.
QString CodeOf(const char* book, int id)
{
    return Text(BookValue(QString::fromUtf8(book), id, QStringLiteral("_CODE_")));
}

QToolButton* ChoiceButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
}

// An edit with its choice button on one line.
QWidget* EditWithButton(QWidget* parent, QLineEdit** edit, const char* editName, QToolButton** button, const char* buttonName)
{
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    *edit = new QLineEdit(line);
    (*edit)->setObjectName(QString::fromLatin1(editName));
    *button = ChoiceButton(line, buttonName);
    h->addWidget(*edit, 1);
    h->addWidget(*button);
    return line;
}

}  // namespace

// ---- rules ----

void TD0601DocForm::NormaliseTaxRequisites(TDnDataSet* header)
{
    // Brings the tax fields into one of two states just before writing. With the tax flag on,
    // blanks among the listed fields become "0"; with it off, the tax fields are emptied. A
    // read-only header is left as it is.
    if (!header || header->ctClientDataSet1->ReadOnly())
        return;
    header->Edit();
    if (Flag(header->GetFieldValue(QStringLiteral("_ISNALOG_")))) {
        // The three period fields and the declaration date are not in this list, so a blank period
        // stays blank in a tax order. Values already filled in are kept.
        for (const char* key : {"_STATUS_", "_KBK_", "_OKATO_", "_OKTMO_", "_OSNOVAN_", "_DECLNUM_", "_TYPEPL_"})
            if (Text(header->GetFieldValue(QString::fromLatin1(key))).isEmpty())
                header->SetFieldValue(QString::fromLatin1(key), cds::Value(QStringLiteral("0")));
    } else {
        // _KBK_ is missing from this list on purpose of the rules elsewhere: an order without the
        // tax flag may still carry a code from the KBK builder, and the "Очистить КБК" button
        // exists to remove it.
        for (const char* key : {"_STATUS_", "_OKATO_", "_OKTMO_", "_OSNOVAN_", "_DECLNUM_", "_TYPEPL_", "_PERIODD_", "_PERIODM_", "_PERIODY_"})
            header->SetFieldValue(QString::fromLatin1(key), cds::Value(QString()));
        header->SetFieldValue(QStringLiteral("_DECLDATE_"), cds::Value(DnZeroDate));
    }
    header->Post();
}

// Maps the period number of a tax kind to its two-letter mark: 0 gives "МС", 2 gives "ПЛ", 3 gives
// "ГД". A number outside 0 to 3 gives an empty string, which ApplyTaxKind treats as nothing to
// take.
QString TD0601DocForm::PeriodIndicator(int period)
{
    static const char* const kinds[4] = {"МС", "КВ", "ПЛ", "ГД"};
    return period >= 0 && period <= 3 ? QString::fromUtf8(kinds[period]) : QString();
}

// Blank text and 0 both pass, 12 passes, while "13" and "abc" fail. Zero has to stay valid because
// ctDBEditBOMonthExit puts "0" in place of a wrong month; refusing it would bring the message back
// on every exit from the field.
bool TD0601DocForm::FinancingMonthValid(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const int month = t.toInt(&ok);
    return ok && month >= 0 && month <= 12;
}

// Joins three codes without separators: the ППП code of the tax kind, the code of its income
// classification and the КОСГУ code. The last one is reached through the income classification
// element, not through the tax kind itself. An unknown tax kind gives an empty string, so the
// caller keeps the KBK it has.
QString TD0601DocForm::TaxKindCode(int taxKindId)
{
    std::unique_ptr<TDnDataSet> tax = BookElement(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), taxKindId);
    if (!tax)
        return QString();
    const int income = IdOf(tax.get(), "_IDKBKD_");
    const int kosgu = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"), income, QStringLiteral("_IDKOSGU_")));
    return CodeOf("СПРАВОЧНИК.ППП", IdOf(tax.get(), "_IDPPP_")) + CodeOf("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ", income) +
           CodeOf("СПРАВОЧНИК.КОСГУ", kosgu);
}

// Each pair holds the caption and the value stored in _VIDPL_. The position in the list is the
// button id, so binding and showing must use the same list; here the stored value happens to equal
// the position.
const QList<QPair<QString, QString>>& TD0601DocForm::VidPlItems()
{
    static const QList<QPair<QString, QString>> items = {{QStringLiteral("Электронно"), QStringLiteral("0")},
                                                         {QStringLiteral("Почтой"), QStringLiteral("1")},
                                                         {QStringLiteral("Телеграфом"), QStringLiteral("2")},
                                                         {QStringLiteral("Не определено"), QStringLiteral("3")}};
    return items;
}

// Stored values start at "1" while button ids start at 0, so button 0 stores "1".
// ctTabSheetBudgEnter writes "1" and "2" directly, which select "гос. контракт" and "договор";
// changing the codes here means changing them there.
const QList<QPair<QString, QString>>& TD0601DocForm::VidOsnItems()
{
    static const QList<QPair<QString, QString>> items = {
        {QStringLiteral("гос. контракт"), QStringLiteral("1")}, {QStringLiteral("договор"), QStringLiteral("2")},
        {QStringLiteral("счет"), QStringLiteral("3")},          {QStringLiteral("накладная"), QStringLiteral("4")},
        {QStringLiteral("акт выполн. работ"), QStringLiteral("5")}, {QStringLiteral("счет-фактура"), QStringLiteral("6")},
        {QStringLiteral("другое"), QStringLiteral("7")},        {QStringLiteral("отсутствует"), QStringLiteral("8")}};
    return items;
}

// Returns a reference to a replaceable function, so the choice can be answered without opening a
// window. The default opens the book for choice and returns the trimmed description of the picked
// element. A book that is not ready, a cancelled choice and a record that cannot be located all
// give an empty string, on which the callers change nothing.
std::function<QString(const QString&, const QString&)>& TD0601DocForm::ChooseElementHook()
{
    static std::function<QString(const QString&, const QString&)> hook = [](const QString& bookKey, const QString& windowName) {
        TReference book(nullptr, bookKey, windowName);
        if (!book.IsReady() || !book.Execute(true, 0) || book.SelectedId <= 0 ||
            !book.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(book.SelectedId)))
            return QString();
        return DataLayer::ValueText(book.MainDataSet->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
    };
    return hook;
}

// ---- creation ----

TD0601DocForm::TD0601DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // All pages are built before anything is shown, because ShowAll touches controls from several
    // of them: the tax check box and the length label of the purpose page as well as the payment
    // kind buttons of the header.
    BuildHeader();
    BuildPurposePage();
    BuildRowPage();
    BuildBudgetPage();

    ctBitBtnFillNaznPl = AddBottomButton(this, "ctBitBtnFillNaznPl", QStringLiteral("Заполнить"), 3);
    ctBitBtnFillNaznPl->setToolTip(QStringLiteral("Заполнить назначение платежа"));
    connect(ctBitBtnFillNaznPl, &QPushButton::clicked, this, [this] { cmdFillNaznPlExecute(); });

    QList<TDocFormCommand> table = DocumentCommands(this);
    // The shared command table gets its own sum check before TDocFormCommands receives it: the
    // rows' VAT and the totals are recalculated and the form is redrawn, so the new sums appear at
    // once.
    for (TDocFormCommand& c : table)
        if (qstrcmp(c.Name, "cmdCheckSumInDocument") == 0)
            c.Handler = [this] { RecalcRowsVatAndTotals(this); ShowAll(); };
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // The three commands share one signature, which lets a single loop hold them as member
    // pointers. The handler is copied into h because a structured binding cannot be captured
    // directly before C++20.
    for (auto [name, caption, handler] : {std::tuple{"cmdFillNaznPl", "Заполнить", &TD0601DocForm::cmdFillNaznPlExecute},
                                          std::tuple{"cmdSetKBK", "Заполнить КБК", &TD0601DocForm::cmdSetKBKExecute},
                                          std::tuple{"cmdCloseKBK", "Очистить КБК", &TD0601DocForm::cmdCloseKBKExecute}}) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
    // Money goes out: the header's and the row's debit frames carry the credit mark.
    if (ctAnalitFrameBS)
        ctAnalitFrameBS->KOSGUSide = QStringLiteral("0");
    if (ctAnalitFrameKS)
        ctAnalitFrameKS->KOSGUSide = QStringLiteral("1");
    if (ctAnalitFrameEltBS)
        ctAnalitFrameEltBS->KOSGUSide = QStringLiteral("0");
    if (ctAnalitFrameEltKS)
        ctAnalitFrameEltKS->KOSGUSide = QStringLiteral("1");
    ShowAll();
    // Building and binding may already have set the flag; clearing it here means a newly opened
    // form does not count as changed by the user. The idle step then runs once so that the buttons
    // start in the right state.
    Modified = false;
    ApplicationEvents1Idle();
}

TD0601DocForm::~TD0601DocForm()
{
    // The frame is a child widget, and Qt deletes children only in the base destructor, so it
    // still exists here and can be told to finish its work.
    if (ctDocChoiceFrameDocOsn)
        ctDocChoiceFrameDocOsn->Done();
}

// The controls are created even when there is no document; just the bindings depend on the journal
// record and the header. The form layout may be null as well, which is why it is tested before
// each direct addRow.
void TD0601DocForm::BuildHeader()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());

    ctGroupBoxBO = new QGroupBox(QStringLiteral(" БО (Казначейство)"), ctPanelHeader);
    ctGroupBoxBO->setObjectName(QStringLiteral("ctGroupBoxBO"));
    auto* bo = new QFormLayout(ctGroupBoxBO);
    auto* boLine = new QWidget(ctGroupBoxBO);
    auto* boH = new QHBoxLayout(boLine);
    boH->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameBO = AddRefFrame(boLine, nullptr, "ctRefChoiceFrameBO", QString(), header, QStringLiteral("IDBO_"),
                                     QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"));
    ctSpeedButtonInsBO = ChoiceButton(boLine, "ctSpeedButtonInsBO");
    ctSpeedButtonInsBO->setToolTip(QStringLiteral("Документ БО"));
    boH->addWidget(ctRefChoiceFrameBO, 1);
    boH->addWidget(ctSpeedButtonInsBO);
    bo->addRow(QStringLiteral("БО:"), boLine);
    ctDBEditBOMonth = AddEdit(ctGroupBoxBO, bo, "ctDBEditBOMonth", QStringLiteral("Месяц финансирования:"));
    if (form)
        form->addRow(ctGroupBoxBO);

    ctRefChoiceFrameKAG = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAG", QStringLiteral("Получатель:"), header,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameKAGLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAGLS", QStringLiteral("Р/С пол.:"), header,
                                        QStringLiteral("IDKAGLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    ctDBRadioGroupVidPl = BankFormKit::AddRadioGroup(ctPanelHeader, "ctDBRadioGroupVidPl", QStringLiteral(" Вид платежа "), 4,
                                                     VidPlItems(), &VidPlButtons);
    if (form)
        form->addRow(ctDBRadioGroupVidPl);
    auto* req = new QGroupBox(QStringLiteral(" Реквизиты "), ctPanelHeader);
    req->setObjectName(QStringLiteral("ctGroupBoxReq"));
    auto* reqForm = new QFormLayout(req);
    ctDBEditVidOpl = AddEdit(req, reqForm, "ctDBEditVidOpl", QStringLiteral("Вид оплаты:"));
    ctDBEditOterPl = AddEdit(req, reqForm, "ctDBEditOterPl", QStringLiteral("Очередность:"));
    if (form)
        form->addRow(req);
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    QWidget* osnPanel = nullptr;
    QFormLayout* osn = AddFormPanel(ctPanelHeader, form, "ctPanelDocOsn", &osnPanel);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(osnPanel);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    osn->addRow(QStringLiteral("Док.поставки:"), ctDocChoiceFrameDocOsn);
    ctRefChoiceFrameDog = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameDog", QStringLiteral("Договор:"), header,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    QFormLayout* dop = AddFormPanel(ctPanelHeader, form, "ctPanelDopKOSGU", &ctPanelDopKOSGU);
    ctRefChoiceFrameDopKOSGU = AddRefFrame(ctPanelDopKOSGU, dop, "ctRefChoiceFrameDopKOSGU", QStringLiteral("Доп. КОСГУ:"),
                                           header, QStringLiteral("IDDOPCODE_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    // Both budget blocks are built in either mode and merely hidden outside budget accounting.
    // eventFilter reads their ctDBEdit without a null check, so making their creation conditional
    // would break it.
    ctPanelDopKOSGU->setVisible(Budget());
    ctGroupBoxBO->setVisible(Budget());

    // The delivery document is kept in the journal record, not in the header like the other
    // references, and this frame therefore has its own setup. A basis saved earlier is shown again
    // when its id is not 0.
    if (journal) {
        ctDocChoiceFrameDocOsn->DataSource = journal;
        ctDocChoiceFrameDocOsn->DataField = QStringLiteral("IDDOCOSN_");
        ctDocChoiceFrameDocOsn->OwnerJournalRecord = journal;
        ctDocChoiceFrameDocOsn->Init(QString(), objectName(), false);
        ctDocChoiceFrameDocOsn->DocKinds = {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ=0"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ=1"),
                                            QStringLiteral("ПОСТУПЛЕНИЕ_ОС=2")};
        ctDocChoiceFrameDocOsn->ctDBEdit->installEventFilter(this);
        if (const int basis = IdOf(journal, "_IDDOCOSN_"))
            ctDocChoiceFrameDocOsn->ShowDocument(basis);
    }
    if (header) {
        BindEdit(ctDBEditVidOpl, header, QStringLiteral("_VIDOPL_"));
        BindEdit(ctDBEditOterPl, header, QStringLiteral("_OTERPL_"));
        BindEdit(ctDBEditBOMonth, header, QStringLiteral("_BOMONTH_"));
        BankFormKit::BindRadioGroup(VidPlButtons, VidPlItems(), header, QStringLiteral("_VIDPL_"), &Modified);
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"), IdOf(journal, "_IDURL_"), ctRefChoiceFrameLS);
    }
    // A choice from the book and leaving the edit both end in the same Exit method. These methods
    // may therefore run twice for one value and have to give the same result the second time.
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    ctRefChoiceFrameDog->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameDogExit(); };
    ctRefChoiceFrameBO->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameBOExit(); };
    // Focus events arrive at the inner edit of a frame, not at the frame, so the filter is
    // installed there and eventFilter compares against ctDBEdit. A control newly handled in
    // eventFilter also needs its filter installed here or in the builder of its page.
    for (QWidget* w : std::initializer_list<QWidget*>{ctRefChoiceFrameKAG->ctDBEdit, ctRefChoiceFrameKAGLS->ctDBEdit,
                                                      ctRefChoiceFrameLS->ctDBEdit, ctRefChoiceFrameDog->ctDBEdit,
                                                      ctRefChoiceFrameDopKOSGU->ctDBEdit, ctRefChoiceFrameBO->ctDBEdit,
                                                      ctDBEditBOMonth})
        w->installEventFilter(this);
    connect(ctSpeedButtonInsBO, &QToolButton::clicked, this, [this] {
        const int bo = IdOf(Document->Header, "_IDBO_");
        const int doc = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), bo, QStringLiteral("_IDDOCOSN_")));
        if (doc == 0)
            return;
        auto* source = new TDocument(nullptr, QString(), doc, false, false);
        // The document is deleted here when it did not load or no form was opened for it. After a
        // successful opening it is in use by the new form and must not be freed here.
        if (!source->Loaded || !OpenDocumentForm(source, domView))
            delete source;
    });
}

void TD0601DocForm::BuildPurposePage()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    ctTabSheetPP = new QWidget(ctPageControl);
    ctTabSheetPP->setObjectName(QStringLiteral("ctTabSheetPP"));
    auto* page = new QVBoxLayout(ctTabSheetPP);
    auto* memoBox = new QGroupBox(QStringLiteral(" Назначение платежа "), ctTabSheetPP);
    memoBox->setObjectName(QStringLiteral("ctGroupBoxNaznPl"));
    auto* memoLayout = new QVBoxLayout(memoBox);
    ctMemoNaznPl = new QPlainTextEdit(memoBox);
    ctMemoNaznPl->setObjectName(QStringLiteral("ctMemoNaznPl"));
    ctMemoNaznPl->setFont(QFont(QStringLiteral("Times New Roman"), 10));
    memoLayout->addWidget(ctMemoNaznPl);
    auto* lenLine = new QHBoxLayout();
    auto* primLabel = new QLabel(QStringLiteral("Вставить примечание"), memoBox);
    primLabel->setObjectName(QStringLiteral("ctLabelPrimPp"));
    ctSpeedButtonPrimPp = ChoiceButton(memoBox, "ctSpeedButtonPrimPp");
    ctLabelCapLen = new QLabel(QStringLiteral("Длина поля \"Назначение платежа\":"), memoBox);
    ctLabelCapLen->setObjectName(QStringLiteral("ctLabelCapLen"));
    ctLabelLel = new QLabel(QStringLiteral("0"), memoBox);
    ctLabelLel->setObjectName(QStringLiteral("ctLabelLel"));
    lenLine->addWidget(primLabel);
    lenLine->addWidget(ctSpeedButtonPrimPp);
    lenLine->addStretch(1);
    lenLine->addWidget(ctLabelCapLen);
    lenLine->addSpacing(5);
    lenLine->addWidget(ctLabelLel);
    memoLayout->addLayout(lenLine);
    page->addWidget(memoBox);

    ctDBCheckBoxIsNalog = new QCheckBox(QStringLiteral(" Налог"), ctTabSheetPP);
    ctDBCheckBoxIsNalog->setObjectName(QStringLiteral("ctDBCheckBoxIsNalog"));
    page->addWidget(ctDBCheckBoxIsNalog);
    ctGroupBoxNalog = new QGroupBox(QStringLiteral(" Перечисление налогов (сборов) "), ctTabSheetPP);
    ctGroupBoxNalog->setObjectName(QStringLiteral("ctGroupBoxNalog"));
    auto* tax = new QFormLayout(ctGroupBoxNalog);
    ctRefChoiceFrameNalogKind = AddRefFrame(ctGroupBoxNalog, tax, "ctRefChoiceFrameNalogKind", QStringLiteral("Налог:"), header,
                                            QStringLiteral("IDNALOG_"), QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"));
    ctDBEditStatus = AddEdit(ctGroupBoxNalog, tax, "ctDBEditStatus", QStringLiteral("Статус составителя:"));
    ctDBEditKBK = AddEdit(ctGroupBoxNalog, tax, "ctDBEditKBK", QStringLiteral("КБК:"));
    ctDBEditOKATO = AddEdit(ctGroupBoxNalog, tax, "ctDBEditOKATO", QStringLiteral("ОКАТО:"));
    ctDBEditOKTMO = AddEdit(ctGroupBoxNalog, tax, "ctDBEditOKTMO", QStringLiteral("ОКТМО:"));
    tax->addRow(QStringLiteral("Основание платежа:"),
                EditWithButton(ctGroupBoxNalog, &ctDBEditOsnovan, "ctDBEditOsnovan", &ctSpeedButtonOsnovan, "ctSpeedButtonOsnovan"));
    // The line comes back with the day edit and its button in place; the month and year edits are
    // appended to the same layout, so the order on screen is day, button, month, year.
    auto* period = EditWithButton(ctGroupBoxNalog, &ctDBEditPeriodDay, "ctDBEditPeriodDay", &ctSpeedButtonPeriod, "ctSpeedButtonPeriod");
    ctDBEditPeriodMonth = new QLineEdit(period);
    ctDBEditPeriodMonth->setObjectName(QStringLiteral("ctDBEditPeriodMonth"));
    ctDBEditPeriodYear = new QLineEdit(period);
    ctDBEditPeriodYear->setObjectName(QStringLiteral("ctDBEditPeriodYear"));
    period->layout()->addWidget(ctDBEditPeriodMonth);
    period->layout()->addWidget(ctDBEditPeriodYear);
    tax->addRow(QStringLiteral("Период:"), period);
    ctDBEditDecl = AddEdit(ctGroupBoxNalog, tax, "ctDBEditDecl", QStringLiteral("Расчет (декларация), представл. в налоговый орган:"));
    ctDBEditDeclDate = AddEdit(ctGroupBoxNalog, tax, "ctDBEditDeclDate", QStringLiteral("от"));
    tax->addRow(QStringLiteral("Тип платежа:"),
                EditWithButton(ctGroupBoxNalog, &ctDBEditTypePl, "ctDBEditTypePl", &ctSpeedButtonTypePl, "ctSpeedButtonTypePl"));
    page->addWidget(ctGroupBoxNalog);
    auto* other = new QFormLayout();
    ctDBEditUIN = AddEdit(ctTabSheetPP, other, "ctDBEditUIN", QStringLiteral("Идентификатор начислений (22):"));
    page->addLayout(other);
    auto* kbkButtons = new QHBoxLayout();
    ctBitBtnSetKBK = new QPushButton(QStringLiteral("Заполнить КБК"), ctTabSheetPP);
    ctBitBtnSetKBK->setObjectName(QStringLiteral("ctBitBtnSetKBK"));
    ctBitBtnClear = new QPushButton(QStringLiteral("Очистить КБК"), ctTabSheetPP);
    ctBitBtnClear->setObjectName(QStringLiteral("ctBitBtnClear"));
    kbkButtons->addWidget(ctBitBtnSetKBK);
    kbkButtons->addWidget(ctBitBtnClear);
    kbkButtons->addStretch(1);
    page->addLayout(kbkButtons);
    page->addStretch(1);
    ctPageControl->addTab(ctTabSheetPP, QStringLiteral("Назначение"));

    if (header) {
        for (auto [edit, key] : {std::pair{ctDBEditStatus, "_STATUS_"}, std::pair{ctDBEditKBK, "_KBK_"}, std::pair{ctDBEditOKATO, "_OKATO_"},
                                 std::pair{ctDBEditOKTMO, "_OKTMO_"}, std::pair{ctDBEditOsnovan, "_OSNOVAN_"},
                                 std::pair{ctDBEditPeriodDay, "_PERIODD_"}, std::pair{ctDBEditPeriodMonth, "_PERIODM_"},
                                 std::pair{ctDBEditPeriodYear, "_PERIODY_"}, std::pair{ctDBEditDecl, "_DECLNUM_"},
                                 std::pair{ctDBEditDeclDate, "_DECLDATE_"}, std::pair{ctDBEditTypePl, "_TYPEPL_"},
                                 std::pair{ctDBEditUIN, "_UIN_"}})
            BindEdit(edit, header, QString::fromLatin1(key));
        FLoadingMemo = true;
        ctMemoNaznPl->setPlainText(BankFormKit::LoadPurpose(header));
        FLoadingMemo = false;
    }
    // The state is set once, while the page is being built. The click handlers test HeaderReadOnly
    // again themselves, as the keyboard reaches ChooseTwoLetterValue and the remark choice without
    // these buttons.
    const bool readOnly = HeaderReadOnly();
    for (QToolButton* b : {ctSpeedButtonOsnovan, ctSpeedButtonPeriod, ctSpeedButtonTypePl, ctSpeedButtonPrimPp})
        b->setEnabled(!readOnly);
    // Connected after the stored text has been put into the memo, so loading does not run the
    // change handler and cannot mark the form as modified or shorten the text.
    connect(ctMemoNaznPl, &QPlainTextEdit::textChanged, this, [this] { ctMemoNaznPlChange(); });
    ctMemoNaznPl->installEventFilter(this);
    // clicked fires for the user and not for setChecked, so ShowAll can set the box without
    // writing. Unticking leaves the tax fields in the header until NormaliseTaxRequisites empties
    // them at writing; ticking again before that finds them intact. TakeTaxKindFromAccount reads
    // the flag from the header, hence the write comes first.
    connect(ctDBCheckBoxIsNalog, &QCheckBox::clicked, this, [this](bool on) {
        WriteValue(Document->Header, QStringLiteral("_ISNALOG_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        Modified = true;
        TakeTaxKindFromAccount();
    });
    ctRefChoiceFrameNalogKind->OnChoose = [this](TRefChoiceFrame*) { ApplyTaxKind(); };
    ctRefChoiceFrameNalogKind->ctDBEdit->installEventFilter(this);
    connect(ctSpeedButtonPrimPp, &QToolButton::clicked, this, [this] { ctSpeedButtonPrimPpClick(); });
    connect(ctSpeedButtonOsnovan, &QToolButton::clicked, this, [this] { ChooseTwoLetterValue(0); });
    connect(ctSpeedButtonPeriod, &QToolButton::clicked, this, [this] { ChooseTwoLetterValue(1); });
    connect(ctSpeedButtonTypePl, &QToolButton::clicked, this, [this] { ChooseTwoLetterValue(2); });
    for (QLineEdit* e : {ctDBEditOsnovan, ctDBEditPeriodDay, ctDBEditTypePl})
        e->installEventFilter(this);
    connect(ctBitBtnSetKBK, &QPushButton::clicked, this, [this] { cmdSetKBKExecute(); });
    connect(ctBitBtnClear, &QPushButton::clicked, this, [this] { cmdCloseKBKExecute(); });
}

void TD0601DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* rowForm = AddRowPanel(this);
    QWidget* rowPanel = rowForm->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, rowForm, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = AddEdit(rowPanel, rowForm, "ctDBEditEltSum", QStringLiteral("Сумма"));
    ctDBEditEltNds = AddEdit(rowPanel, rowForm, "ctDBEditEltNds", QStringLiteral("НДС:"));
    QFormLayout* budg = AddFormPanel(rowPanel, rowForm, "ctPanelBudgEl", &ctPanelBudgEl);
    QLineEdit* note = AddEdit(ctPanelBudgEl, budg, "ctDBMemoEltNote", QStringLiteral(" Примечание "));
    QLineEdit* purpose = AddEdit(ctPanelBudgEl, budg, "ctDBMemoEltPurpose", QStringLiteral(" Назначение платежа (отличающеся от общего) "));
    QLineEdit* klassP = AddEdit(ctPanelBudgEl, budg, "ctDBEditEltAddKlassP", QStringLiteral("Код цели субсидии / субвенции плательщика:"));
    QLineEdit* klassR = AddEdit(ctPanelBudgEl, budg, "ctDBEditEltAddKlassR", QStringLiteral("Код цели субсидии / субвенции получателя:"));
    if (rows) {
        BindEdit(ctDBEditNpp, rows, QStringLiteral("_NPP_"));
        BindEdit(ctDBEditEltSum, rows, QStringLiteral("_SUM_"));
        BindEdit(ctDBEditEltNds, rows, QStringLiteral("_NDS_"));
        RecalcRowVatOnLeaving(this, {ctDBEditEltSum, ctDBEditEltNds}, true);
    }
    // Outside budget mode the edits of this panel exist but stay unbound and hidden, so they
    // cannot bring values into the rows. The two reference frames are not created at all in that
    // case.
    if (Budget() && rows) {
        BindEdit(note, rows, QStringLiteral("_NOTE_"));
        BindEdit(purpose, rows, QStringLiteral("_PURPOSE_"));
        BindEdit(klassP, rows, QStringLiteral("_ADDKLASSP_"));
        BindEdit(klassR, rows, QStringLiteral("_ADDKLASSR_"));
        AddRefFrame(ctPanelBudgEl, budg, "ctRefChoiceFrameEltKBKRCP", QStringLiteral("КБК получателя:"), rows,
                    QStringLiteral("IDKBKRCP_"), QStringLiteral("СПРАВОЧНИК.КБК"));
        AddRefFrame(ctPanelBudgEl, budg, "ctRefChoiceFrameEltKOSGURC", QStringLiteral("КОСГУ:"), rows,
                    QStringLiteral("IDKOSGURC_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    }
    ctPanelBudgEl->setVisible(Budget());
}

void TD0601DocForm::BuildBudgetPage()
{
    // Outside budget mode the page and its button groups are not created, which is why ShowAll
    // tests VidOsnButtons before using it.
    if (!Budget())
        return;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    ctTabSheetBudg = new QWidget(ctPageControl);
    ctTabSheetBudg->setObjectName(QStringLiteral("ctTabSheetBudg"));
    auto* page = new QVBoxLayout(ctTabSheetBudg);
    page->addWidget(BankFormKit::AddRadioGroup(ctTabSheetBudg, "ctDBRadioGroupVidOsn", QStringLiteral(" Вид документа основания "), 3,
                                               VidOsnItems(), &VidOsnButtons));
    auto* form = new QFormLayout();
    QLineEdit* nom = AddEdit(ctTabSheetBudg, form, "ctDBEditNomOsn", QStringLiteral("Номер:"));
    QLineEdit* date = AddEdit(ctTabSheetBudg, form, "ctDBEditDateOsn", QStringLiteral("Дата:"));
    QLineEdit* subject = AddEdit(ctTabSheetBudg, form, "ctDBMemoPredmet", QStringLiteral(" Предмет документа основания "));
    QLineEdit* note = AddEdit(ctTabSheetBudg, form, "ctDBMemoNote", QStringLiteral(" Примечание "));
    QLineEdit* limit = AddEdit(ctTabSheetBudg, form, "ctDBEditDateIsp", QStringLiteral("Предельная дата исполнения заявки:"));
    page->addLayout(form);
    static const QList<QPair<QString, QString>> typeZR = {{QStringLiteral("полная"), QStringLiteral("1")},
                                                         {QStringLiteral("сокращенная"), QStringLiteral("2")}};
    page->addWidget(BankFormKit::AddRadioGroup(ctTabSheetBudg, "ctDBRadioGroupTypeZR", QStringLiteral(" Тип заявки "), 2, typeZR,
                                               &TypeZRButtons));
    auto* form2 = new QFormLayout();
    AddRefFrame(ctTabSheetBudg, form2, "ctRefChoiceFrameKBKRCP", QStringLiteral("КБК получателя:"), header, QStringLiteral("IDKBKRCP_"),
                QStringLiteral("СПРАВОЧНИК.КБК"));
    QLineEdit* klassP = AddEdit(ctTabSheetBudg, form2, "ctDBEditAddKlassP", QStringLiteral("Код цели субсидии / субвенции плательщика:"));
    QLineEdit* klassR = AddEdit(ctTabSheetBudg, form2, "ctDBEditAddKlassR", QStringLiteral("Код цели субсидии / субвенции получателя:"));
    AddRefFrame(ctTabSheetBudg, form2, "ctRefChoiceFrameKOSGURCP", QStringLiteral("КОСГУ:"), header, QStringLiteral("IDKOSGURC_"),
                QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    page->addLayout(form2);
    auto* hint = new QLabel(QStringLiteral("Остальные параметры заполняются при отсутсвии таблицы"), ctTabSheetBudg);
    hint->setObjectName(QStringLiteral("StaticText1"));
    page->addWidget(hint);
    // The stored code is the position in the list plus one: the first source is "1", the third is
    // "3". That keeps "0" free, and ctTabSheetBudgEnter reads it as "not chosen". The order of
    // SourceItems therefore decides what the saved codes mean.
    QList<QPair<QString, QString>> sources;
    for (int i = 0; i < TD0803DocForm::SourceItems().size(); ++i)
        sources.append({TD0803DocForm::SourceItems().at(i), QString::number(i + 1)});
    page->addWidget(BankFormKit::AddRadioGroup(ctTabSheetBudg, "ctDBRadioGroupIstKBK", QStringLiteral(" Источник средств "), 1,
                                               sources, &IstKBKButtons));
    page->addStretch(1);
    ctPageControl->addTab(ctTabSheetBudg, QStringLiteral("Реквизиты заявки на кассовый расход"));
    if (!header)
        return;
    // key + 1 skips the leading underscore, so "_NOMOSN_" is tested as column "NOMOSN_". An edit
    // whose column the header lacks stays on the page unbound.
    for (auto [edit, key] : {std::pair{nom, "_NOMOSN_"}, std::pair{date, "_DATEOSN_"}, std::pair{subject, "_OSN_"},
                             std::pair{note, "_NOTE_"}, std::pair{limit, "_DATEISP_"}, std::pair{klassP, "_ADDKLASSP_"},
                             std::pair{klassR, "_ADDKLASSR_"}})
        if (HasColumn(header, QString::fromLatin1(key + 1)))
            BindEdit(edit, header, QString::fromLatin1(key));
    BankFormKit::BindRadioGroup(VidOsnButtons, VidOsnItems(), header, QStringLiteral("_VIDOSN_"), &Modified);
    BankFormKit::BindRadioGroup(TypeZRButtons, typeZR, header, QStringLiteral("_TYPEZR_"), &Modified);
    BankFormKit::BindRadioGroup(IstKBKButtons, sources, header, QStringLiteral("_KODISTKBK_"), &Modified);
    // The page is recognised by its widget and not by its index, because the index depends on the
    // tabs added before it. Entering the page is what fills its blank fields.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (ctPageControl->widget(index) == ctTabSheetBudg)
            ctTabSheetBudgEnter();
    });
}

// Redraws the form from the data sets after a change made by code. The purpose memo is not
// reloaded from the header by this method, only its length and colour are refreshed, so callers do
// not need to store the memo before calling it. Without a header it stops after the common values.
void TD0601DocForm::ShowAll()
{
    ShowValues();
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header)
        return;
    ctDBCheckBoxIsNalog->setChecked(Flag(header->GetFieldValue(QStringLiteral("_ISNALOG_"))));
    BankFormKit::ShowRadioGroup(VidPlButtons, VidPlItems(), header, QStringLiteral("_VIDPL_"));
    if (VidOsnButtons)
        BankFormKit::ShowRadioGroup(VidOsnButtons, VidOsnItems(), header, QStringLiteral("_VIDOSN_"));
    UpdatePurposeLength();
}

// ---- overrides ----

bool TD0601DocForm::cmdWriteExecute()
{
    IsWriteProcess = true;
    // The order matters. CommitEdits brings typed text into the header first; otherwise a status
    // still sitting in its edit would look blank to NormaliseTaxRequisites and be given "0". The
    // memo is stored separately because it is not a bound edit. Both steps have to be finished
    // before the document is written.
    CommitEdits();
    ctMemoNaznPlExit();
    NormaliseTaxRequisites(Document ? Document->Header : nullptr);
    const bool written = cmdCustomElementWriteExecute();
    // Runs whether or not the write succeeded, because the tax fields may have been changed just
    // before it and the edits must show their new values.
    ShowAll();
    return written;
}

bool TD0601DocForm::SyncJournalRecord()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    return UpdateJournalCounterparty(ctRefChoiceFrameKAG->DisplayText(), IdOf(header, "_IDKAG_"), 0, IdOf(header, "_IDACCKS_"));
}

void TD0601DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // The idle step can come before the constructor has created the commands. The controls used
    // below may not exist at that moment either, so the test protects them as well.
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), ctDBEditEltNds);
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const bool readOnly = HeaderReadOnly();
    const bool tax = header && Flag(header->GetFieldValue(QStringLiteral("_ISNALOG_")));
    ctGroupBoxNalog->setEnabled(tax);
    ctMemoNaznPl->setReadOnly(readOnly);
    ctBitBtnFillNaznPl->setEnabled(!readOnly && ctPageControl->currentWidget() == ctTabSheetPP);
    // The builder button appears when the recipient's account in the book refers to a treasury.
    // The clearing button needs a filled KBK and no tax flag, since the KBK of a tax order is
    // edited in the tax group. All this is recomputed at each idle step, so code that changes
    // these fields need not update the buttons.
    const int treasury = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), IdOf(header, "_IDKAGLS_"), QStringLiteral("_IDKAZN_")));
    ctBitBtnSetKBK->setVisible(treasury != 0);
    ctBitBtnClear->setVisible(header && !Text(header->GetFieldValue(QStringLiteral("_KBK_"))).isEmpty() && !tax);
}

void TD0601DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    ctDBEditEltNds->setEnabled(false);
}

bool TD0601DocForm::event(QEvent* e)
{
    // Choices made in other windows come back as custom events. The type is compared before the
    // cast, which is what makes the static_cast valid, and true ends the handling here.
    if (e->type() == TDocBasisChosenEvent::EventType) {
        DocOsnChosen();
        return true;
    }
    if (e->type() == TKbkBuiltEvent::EventType) {
        WMKBKBuilt(static_cast<TKbkBuiltEvent*>(e)->Code);
        return true;
    }
    return TCustomDocumentForm::event(e);
}

bool TD0601DocForm::eventFilter(QObject* watched, QEvent* e)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const int entity = Document && Document->JournalRecord ? IdOf(Document->JournalRecord, "_IDURL_") : 0;
    // Choice lists are narrowed when the focus enters, not when the recipient changes, so the
    // restriction is built from the ids the header holds at that moment. The focus events are
    // still passed on to the base class at the end.
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctRefChoiceFrameKAGLS->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameKAGLS, IdOf(header, "_IDKAG_"));
        // The cast relies on the edit being a direct child of its TRefChoiceFrame. Both lists
        // belong to the legal entity of the journal record, unlike the recipient's accounts and
        // contracts, which are narrowed by _IDKAG_.
        if (watched == ctRefChoiceFrameLS->ctDBEdit || watched == ctRefChoiceFrameNalogKind->ctDBEdit)
            RestrictChoiceToOwner(static_cast<TRefChoiceFrame*>(watched->parent()), entity);
        if (watched == ctRefChoiceFrameDog->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameDog, IdOf(header, "_IDKAG_"));
        if (watched == ctRefChoiceFrameBO->ctDBEdit && ctRefChoiceFrameBO->Reference) {
            RestrictChoiceToOwner(ctRefChoiceFrameBO, entity);
            const int dog = IdOf(header, "_IDDOG_");
            // The outer bracket is opened here and closed in SetFilter. For recipient 12 and
            // contract 7 the result is "((IDKAG_=12) and (IDDOG_=7))", and without a contract
            // "((IDKAG_=12))". ctRefChoiceFrameBOExit removes the filter again.
            QString filter = QStringLiteral("((IDKAG_=") + QString::number(IdOf(header, "_IDKAG_")) + QStringLiteral(")");
            if (dog != 0)
                filter += QStringLiteral(" and (IDDOG_=") + QString::number(dog) + QStringLiteral(")");
            ctRefChoiceFrameBO->Reference->MainDataSet->SetFilter(filter + QStringLiteral(")"));
        }
        if (ctDocChoiceFrameDocOsn && watched == ctDocChoiceFrameDocOsn->ctDBEdit) {
            // Without a recipient the condition is empty, so documents are not narrowed by
            // counterparty; otherwise a recipient of 0 would be searched for.
            const int party = IdOf(header, "_IDKAG_");
            ctDocChoiceFrameDocOsn->Condition = party != 0 ? QStringLiteral("IDKAG_=") + QString::number(party) : QString();
        }
    }
    if (e->type() == QEvent::FocusOut) {
        if (watched == ctRefChoiceFrameKAG->ctDBEdit)
            ctRefChoiceFrameKAGExit();
        if (watched == ctRefChoiceFrameDog->ctDBEdit)
            ctRefChoiceFrameDogExit();
        if (watched == ctRefChoiceFrameLS->ctDBEdit)
            SyncAnalyticsWithField(QStringLiteral("_IDLS_"), false);
        if (watched == ctRefChoiceFrameDopKOSGU->ctDBEdit)
            SyncAnalyticsWithField(QStringLiteral("_IDDOPCODE_"), false);
        if (watched == ctRefChoiceFrameBO->ctDBEdit)
            ctRefChoiceFrameBOExit();
        if (watched == ctRefChoiceFrameNalogKind->ctDBEdit)
            ApplyTaxKind();
        if (watched == ctMemoNaznPl)
            ctMemoNaznPlExit();
        if (watched == ctDBEditBOMonth) {
            // ctDBEditBOMonthExit checks the value in the header, so the typed month has to be
            // written there before the check.
            CommitEdits();
            ctDBEditBOMonthExit();
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+Space in the memo opens the remarks book, while a plain space is still typed there.
        // In the three two-letter edits a plain Space opens the choice. Returning true swallows
        // the key, so no space reaches the edit.
        if (watched == ctMemoNaznPl && k->key() == Qt::Key_Space && (k->modifiers() & Qt::ControlModifier)) {
            ctSpeedButtonPrimPpClick();
            return true;
        }
        const int which = watched == ctDBEditOsnovan ? 0 : watched == ctDBEditPeriodDay ? 1 : watched == ctDBEditTypePl ? 2 : -1;
        if (which >= 0 && k->key() == Qt::Key_Space) {
            ChooseTwoLetterValue(which);
            return true;
        }
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}

// ---- recipient, contract, delivery document ----

void TD0601DocForm::ctRefChoiceFrameKAGExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    const int party = IdOf(header, "_IDKAG_");
    // The steps go from the recipient to what depends on it: first the account, then the contract,
    // then the analytics, and the redraw comes last so that it shows the final state.
    BankFormKit::KeepPartyAccount(header, QStringLiteral("_IDKAG_"), QStringLiteral("_IDKAGLS_"), ctRefChoiceFrameKAGLS);
    const int dog = IdOf(header, "_IDDOG_");
    // A contract stays only if its owner is the current recipient. If the recipient changes from
    // 12 to 15, a contract owned by 12 is set to 0. When the header holds no contract, nothing is
    // written and just the frame is cleared.
    if (RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_OWNER_"))) != party || dog == 0) {
        if (dog != 0) {
            header->Edit();
            header->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(0));
            header->Post();
        }
        ctRefChoiceFrameDog->SyncToID(0);
    }
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false);
    ShowAll();
}

void TD0601DocForm::ctRefChoiceFrameDogExit()
{
    SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), false);
}

void TD0601DocForm::DocOsnChosen()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!journal || !header || journal->ctClientDataSet1->ReadOnly())
        return;
    const int basisId = IdOf(journal, "_IDDOCOSN_");
    if (basisId == 0)
        return;
    // The basis is loaded separately for reading and is freed on every way out of this method. A
    // document that did not load, or has no journal record or header, is ignored.
    std::unique_ptr<TDocument> basis(new TDocument(nullptr, QString(), basisId, false, false));
    if (!basis->Loaded || !basis->JournalRecord || basis->JournalRecord->RecordCount() == 0 || !basis->Header)
        return;
    // The recipients must match exactly, so an order whose recipient is still blank is refused too
    // if the basis has one. On refusal the chosen basis is taken back and nothing is copied from
    // it.
    if (IdOf(header, "_IDKAG_") != RefIdOf(basis->HeaderValue(QStringLiteral("_IDKAG_")))) {
        ShowMessageBox(CounterpartyMismatchText(), QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(0));
        ctDocChoiceFrameDocOsn->ShowDocument(0);
        return;
    }
    if (!CheckAccountsAllowed(false, QStringLiteral("KS"), QStringLiteral("KS"), basis->Header, false))
        return;
    // The contract, credit account and analytics are copied while the credit frame is shown; when
    // it is hidden the header keeps its own values. The journal sums are taken in both cases.
    if (ctAnalitFrameKS && !ctAnalitFrameKS->isHidden()) {
        header->Edit();
        for (const QString& key : {QStringLiteral("_IDDOG_"), QStringLiteral("_IDACCKS_")})
            if (HasColumn(basis->Header, key.mid(1)))
                header->SetFieldValue(key, basis->HeaderValue(key));
        // For n = 3 the value key is "_IDANL3KS_" and the tested column is "IDANL3KS_". Document
        // kinds may keep different numbers of analytics, so an item is copied when both headers
        // have the column.
        for (int n = 1; n <= 5; ++n) {
            const QString key = QStringLiteral("_IDANL%1KS_").arg(n);
            if (HasColumn(basis->Header, key.mid(1)) && HasColumn(header, key.mid(1)))
                header->SetFieldValue(key, basis->HeaderValue(key));
        }
        RowPageActive = true;
        header->Post();
        RowPageActive = false;
    }
    TakeBasisJournalSums(journal, basis.get());
    ctDocChoiceFrameDocOsn->ShowDocument(basisId);
    ctRefChoiceFrameDog->SyncToID(IdOf(header, "_IDDOG_"));
    Modified = true;
    ShowAll();
}

// ---- purpose text ----

void TD0601DocForm::UpdatePurposeLength()
{
    // The limit comes from _FIELDLEN_ of the payer's own account. With a limit of 210, a length of
    // 210 keeps the normal colour and 211 turns red; blank or non-numeric text becomes 0, which
    // means no warning. The label just warns: the actual cutting is done by LimitMemo with its own
    // maximum.
    const int length = PaymentPurpose::MeasuredLength(ctMemoNaznPl->toPlainText());
    ctLabelLel->setText(QString::number(length));
    const int limit = Text(Document && Document->Header ? Document->Header->LookupReferenceValue(QStringLiteral("_IDLS_"), QStringLiteral("_FIELDLEN_"))
                                                        : cds::Value())
                          .toInt();
    QPalette palette = ctLabelLel->palette();
    // The normal colour is taken from the application palette, not from the label, which may still
    // be red from the previous call.
    palette.setColor(QPalette::WindowText, limit > 0 && length > limit ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
    ctLabelLel->setPalette(palette);
}

void TD0601DocForm::ctMemoNaznPlChange()
{
    // Text put in under FLoadingMemo comes from the header and is not an edit by the user.
    if (FLoadingMemo)
        return;
    Modified = true;
    // LimitMemo replaces the text with signals blocked, so this handler is not entered again. The
    // length is measured afterwards and matches what remains in the memo. Lost lines are reported,
    // while characters cut for length go without a message.
    const QPair<bool, bool> cut = BankFormKit::LimitMemo(ctMemoNaznPl);
    UpdatePurposeLength();
    if (cut.second)
        ShowMessageBox(QStringLiteral("Максимальное количество строк должно быть равно 6!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
}

void TD0601DocForm::ctMemoNaznPlExit()
{
    UpdatePurposeLength();
    // StorePurpose answers false when the text equals the stored one, so merely passing through
    // the memo does not mark the form as changed. Writing and the automatic fill call this method
    // too, because the focus may still be in the memo then.
    if (BankFormKit::StorePurpose(Document ? Document->Header : nullptr, ctMemoNaznPl->toPlainText()))
        Modified = true;
}

void TD0601DocForm::ctSpeedButtonPrimPpClick()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    const QString book = QStringLiteral("СПРАВОЧНИК.ПРИМЕЧАНИЯ_ПП");
    // The window name contains the catalogue id, so an open choice window of the same book can be
    // found. It is brought to the front instead of opening a second one, and nothing is inserted
    // this time.
    const QString window = QStringLiteral("REFCHOICE") + QString::number(CatalogueIdOfKey(book));
    if (FindMDIChildHandle(window, false)) {
        ActivateOpenWindow(QString(), QString(), QString(), QString(), window);
        return;
    }
    QString note = ChooseElementHook() ? ChooseElementHook()(book, window) : QString();
    if (note.isEmpty())
        return;
    // A "$" in a stored remark stands for a line break.
    note.replace(QLatin1Char('$'), QLatin1Char('\n'));
    if (note.contains(QStringLiteral("[ПРИМКАГ]"))) {
        // The extra data of the recipient is opened only when the remark asks for it. If there is
        // no recipient or no record, the remark stays empty and the placeholder is replaced by
        // nothing, so it does not end up in the payment text.
        QString kagNote;
        TDnDataSet extra(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП"));
        if (extra.IsReady && IdOf(header, "_IDKAG_") != 0) {
            extra.AddOwnerCondition(IdOf(header, "_IDKAG_"));
            if (extra.Open() && extra.RecordCount() > 0) {
                extra.First();
                kagNote = Text(extra.GetFieldValue(QStringLiteral("_PRIMPP_")));
            }
        }
        note = ReplaceAll(note, QStringLiteral("[ПРИМКАГ]"), kagNote);
    }
    note = ReplaceAll(note, QStringLiteral("[ПРИМДОГ]"),
                      Text(BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), IdOf(header, "_IDDOG_"), QStringLiteral("_PRIMPP_"))));
    QTextCursor cursor = ctMemoNaznPl->textCursor();
    const QString text = ctMemoNaznPl->toPlainText();
    // The remark replaces the selection; without one both positions are equal and it is inserted
    // at the cursor. With "abcdef", a selection from 2 to 4 and the remark "X", the result is
    // "abXef". The positions are read before setPlainText, which resets the cursor. Setting the
    // text runs ctMemoNaznPlChange, so the limits apply to the inserted remark as well.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    ctMemoNaznPl->setPlainText(text.left(start) + note + text.mid(end, 1000));
    ctMemoNaznPl->moveCursor(QTextCursor::End);
    ctMemoNaznPl->setFocus();
}

// Collects everything the template may refer to into TPurposeData and leaves the wording to
// PaymentPurpose. The document, its journal record and its header must exist; the rows may be
// missing or empty. Nothing is written to the document here.
QString TD0601DocForm::BuildPurposeFromTemplate(const QString& tmpl, const QString& keptTail)
{
    TDnDataSet* journal = Document->JournalRecord;
    TDnDataSet* header = Document->Header;
    TDnDataSet* rows = Document->Rows;
    PaymentPurpose::TPurposeData data;
    data.Template = tmpl;
    data.KeptTail = keptTail;
    auto own = [header](const char* key) { return Text(header->LookupReferenceValue(QStringLiteral("_IDLS_"), QString::fromLatin1(key))); };
    // The values are assigned by position, so their order has to follow the order of the fields in
    // the account structure.
    data.Account = {own("_VIDKOP_"), own("_DECSEP_"), own("_FULLKBK_"), own("_ALLKBK_"), own("_STHET_")};
    const bool included = Flag(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_")));
    const QString dop = Text(header->LookupReferenceValue(QStringLiteral("_IDDOPCODE_"), QStringLiteral("_CODE_")));
    // Each code is read once: the rows of a long order repeat a few classification codes.
    QHash<QPair<const char*, int>, QString> codes;
    auto code = [&codes](const char* book, int id) {
        // The key compares the address of the book name, not its text. The same literal at two
        // places may have two addresses, which costs one more reading but cannot give a wrong
        // code.
        const QPair<const char*, int> key(book, id);
        auto it = codes.constFind(key);
        if (it == codes.constEnd())
            it = codes.insert(key, CodeOf(book, id));
        return *it;
    };
    auto line = [&](TDnDataSet* set, TAnalitFrame* ds, double amount, bool row) {
        // The DS analytics count when their frame is shown and the set has the columns. Their
        // КОСГУ code wins if it is exactly three characters long; otherwise the code from the
        // second BS analytic is used. So "226" from DS is taken, while an empty DS code falls back
        // to BS.
        const bool dsShown = ds && !ds->isHidden() && HasColumn(set, QStringLiteral("IDANL1DS_"));
        const QString kbkDs = dsShown && IdOf(set, "_IDANL1DS_") != 0 ? code("СПРАВОЧНИК.КБК", IdOf(set, "_IDANL1DS_")) : QString();
        const QString kosguDs = dsShown ? code("СПРАВОЧНИК.КОСГУ", IdOf(set, "_IDANL2DS_")) : QString();
        const QString kosgu = kosguDs.size() == 3 ? kosguDs : code("СПРАВОЧНИК.КОСГУ", IdOf(set, "_IDANL2BS_"));
        data.Lines << PaymentPurpose::BudgetLine(code("СПРАВОЧНИК.КБК", IdOf(set, "_IDANL1BS_")), kbkDs, kosgu, dop, amount, row);
        data.Total += amount;
    };
    if (rows && rows->RecordCount() > 0) {
        // Walking through the rows moves the current record, so the controls are switched off for
        // the loop and the record number is restored before they are switched on again. An early
        // exit between these points would leave the grid dead.
        rows->SetControlsEnabled(false);
        const int current = rows->ctClientDataSet1->RecNo();
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
            // The line amount includes VAT in both modes. With a sum of 100 and VAT of 20, the
            // amount is 120 when VAT is kept on top and 100 when the sum already contains it.
            double amount = rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
            if (!included)
                amount += rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble();
            line(rows, ctAnalitFrameEltDS, amount, true);
        }
        rows->ctClientDataSet1->SetRecNo(current);
        rows->SetControlsEnabled(true);
    } else {
        // An order without rows gets a single line from the journal totals and the header's
        // analytics, with the same VAT rule as for rows.
        double amount = journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
        if (!included)
            amount += journal->GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble();
        line(header, ctAnalitFrameDS, amount, false);
    }
    data.ZeroFill = ctAnalitFrameDS && !ctAnalitFrameDS->isHidden() && CodeOf("СПРАВОЧНИК.КОСГУ", IdOf(header, "_IDANL2DS_")).size() == 3;
    const int dog = IdOf(header, "_IDDOG_");
    if (std::unique_ptr<TDnDataSet> contract = BookElement(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog)) {
        data.ContractCode = Text(contract->GetFieldValue(QStringLiteral("_CODE_")));
        const QDate date = contract->GetFieldValue(QStringLiteral("_DOGDATE_")).toDate();
        // The zero date stands for "not filled in" and would otherwise be printed as a real date,
        // so it becomes an empty string.
        data.ContractDate = date.isValid() && date != DnZeroDate ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        data.ContractNote = Text(contract->GetFieldValue(QStringLiteral("_PRIMPP_")));
    }
    data.ObligationCode = Text(BookValue(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), IdOf(header, "_IDBO_"), QStringLiteral("_CODE_")));
    data.IsVat = Flag(journal->GetFieldValue(QStringLiteral("_ISNDS_")));
    data.VatIncluded = included;
    data.Vat = journal->GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble();
    return PaymentPurpose::BuildPurposeFromTemplate(data);
}

void TD0601DocForm::cmdFillNaznPlExecute()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    QString memo = ctMemoNaznPl->toPlainText();
    // The question is asked when there is text to lose; an empty memo is filled at once.
    if (!memo.isEmpty() && ShowMessageBox(QStringLiteral("Заполнить поле 'Назначение платежа'?"), QStringLiteral("Предупреждение"),
                                          MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    memo.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The part from the first "$" on is handed to the builder as the tail to keep, with the "$"
    // itself: "Оплата$аванс" keeps "$аванс". Without a "$" nothing of the old text is kept. The
    // breaks are converted beforehand, so the tail has the stored form.
    const int dollar = int(memo.indexOf(QLatin1Char('$')));
    const QString kept = dollar < 0 ? QString() : memo.mid(dollar, 1000);
    // The template is stored in two columns. Trimming the first one removes spaces at its end, so
    // it is padded back to PartWidth and the second column continues at its proper place; without
    // this, words at the joint could run together.
    const QString first = TrimText(Text(header->LookupReferenceValue(QStringLiteral("_IDLS_"), QStringLiteral("_MEMOSH_"))))
                              .leftJustified(PaymentPurpose::PartWidth, QLatin1Char(' '));
    const QString tmpl = TrimText(first + DataLayer::ValueText(header->LookupReferenceValue(QStringLiteral("_IDLS_"), QStringLiteral("_MEMOSH1_"))));
    QString text = BuildPurposeFromTemplate(tmpl, kept);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ctMemoNaznPl->setPlainText(text);
    ctMemoNaznPl->setFocus();
    // Stores the new text in the header at once, without waiting for the focus to leave the memo.
    ctMemoNaznPlExit();
}

// ---- tax requisites ----

void TD0601DocForm::TakeTaxKindFromAccount()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly() || !Flag(header->GetFieldValue(QStringLiteral("_ISNALOG_"))) || !ctAnalitFrameKS)
        return;
    // The tax kind is looked for among the analytics of the credit account. A tax equal to the one
    // in the header stops here, so requisites corrected by hand are not overwritten by applying
    // the same kind again. The new id must be in the header before ApplyTaxKind, which reads it
    // from there.
    const int tax = ctAnalitFrameKS->DataSet() ? ctAnalitFrameKS->AnalitValueOf(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ")) : 0;
    if (tax == 0 || tax == IdOf(header, "_IDNALOG_"))
        return;
    header->Edit();
    header->SetFieldValue(QStringLiteral("_IDNALOG_"), cds::Value(tax));
    header->Post();
    ctRefChoiceFrameNalogKind->SyncToID(tax);
    ApplyTaxKind();
}

void TD0601DocForm::ApplyTaxKind()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    std::unique_ptr<TDnDataSet> tax = BookElement(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), IdOf(header, "_IDNALOG_"));
    if (!tax)
        return;
    header->Edit();
    // Copies a value when it is filled in and differs from the header's. A blank in the tax book
    // therefore never erases what the user has typed, while a filled one replaces it.
    auto take = [header](const char* key, const QString& value) {
        if (!value.isEmpty() && Text(header->GetFieldValue(QString::fromLatin1(key))) != value)
            header->SetFieldValue(QString::fromLatin1(key), cds::Value(value));
    };
    take("_STATUS_", Text(tax->GetFieldValue(QStringLiteral("_STATUSPL_"))));
    take("_OKATO_", Text(tax->GetFieldValue(QStringLiteral("_OKATO_"))));
    // Read again after the previous step, so the recipient's own ОКАТО is a fallback for when the
    // tax kind gave none. "0" counts as blank because NormaliseTaxRequisites puts it into empty
    // fields.
    const QString okato = Text(header->GetFieldValue(QStringLiteral("_OKATO_")));
    if (okato.isEmpty() || okato == QStringLiteral("0"))
        take("_OKATO_", Text(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), IdOf(header, "_IDKAG_"), QStringLiteral("_OKATO_"))));
    take("_OKTMO_", Text(tax->GetFieldValue(QStringLiteral("_OKTMO_"))));
    take("_KBK_", TaxKindCode(IdOf(header, "_IDNALOG_")));
    take("_PERIODD_", PeriodIndicator(int(tax->GetFieldValue(QStringLiteral("_PERIOD_")).toDouble())));
    // Unlike the fields above, the payment order number is filled only when blank. Going through
    // qint64 drops the fraction, so 5.0 is stored as "5".
    if (Text(header->GetFieldValue(QStringLiteral("_OTERPL_"))).isEmpty())
        header->SetFieldValue(QStringLiteral("_OTERPL_"), cds::Value(QString::number(qint64(tax->GetFieldValue(QStringLiteral("_OTER_")).toDouble()))));
    const int party = IdOf(tax.get(), "_IDKAG_");
    // A recipient already in the header is kept; the one named by the tax kind is just an offer
    // for an empty field.
    if (IdOf(header, "_IDKAG_") == 0 && party != 0) {
        header->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(party));
        ctRefChoiceFrameKAG->SyncToID(party);
    }
    if (IdOf(header, "_IDKAGLS_") == 0 && party != 0) {
        const int account = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), party, QStringLiteral("_IDDEFLS_")));
        if (account != 0) {
            header->SetFieldValue(QStringLiteral("_IDKAGLS_"), cds::Value(account));
            ctRefChoiceFrameKAGLS->SyncToID(account);
        }
    }
    Modified = true;
    ShowAll();
}

void TD0601DocForm::ChooseTwoLetterValue(int which)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly() || which < 0 || which > 2)
        return;
    const QString book = QString::fromUtf8(kTwoLetterBooks[which]);
    const QString window = QStringLiteral("REFCHOICE") + QString::number(CatalogueIdOfKey(book));
    if (FindMDIChildHandle(window, false)) {
        ActivateOpenWindow(QString(), QString(), QString(), QString(), window);
        return;
    }
    const QString chosen = ChooseElementHook() ? ChooseElementHook()(book, window) : QString();
    if (chosen.isEmpty())
        return;
    // Text typed in other edits has to reach the header first, because ShowAll redraws the edits
    // from the data.
    CommitEdits();
    // The chosen description is expected to begin with the two-letter code: "ТП" followed by its
    // explanation is stored as "ТП".
    WriteValue(header, QString::fromLatin1(kTwoLetterColumns[which]), cds::Value(chosen.left(2)));
    Modified = true;
    ShowAll();
    QLineEdit* edits[3] = {ctDBEditOsnovan, ctDBEditPeriodDay, ctDBEditTypePl};
    edits[which]->setFocus();
}

void TD0601DocForm::cmdSetKBKExecute()
{
    // One builder window serves the form: a second call brings the existing one to the front. Its
    // result does not come back from this method but as a TKbkBuiltEvent sent to the target, which
    // event passes to WMKBKBuilt.
    if (KbkBuilder) {
        KbkBuilder->show();
        KbkBuilder->raise();
        return;
    }
    KbkBuilder = new TSetKBKForm(this);
    KbkBuilder->Target = this;
    KbkBuilder->ShowInMainWindow();
}

void TD0601DocForm::cmdCloseKBKExecute()
{
    // The builder's button and this one leave the rest of the tax fields alone. Once the KBK is
    // empty, the next idle step hides the clearing button.
    WriteValue(Document ? Document->Header : nullptr, QStringLiteral("_KBK_"), cds::Value(QString()));
    Modified = true;
    ShowAll();
}

void TD0601DocForm::WMKBKBuilt(const QString& code)
{
    // The code arrives by event from a separate window, so the header and its read-only state are
    // tested at arrival and not when the builder was opened.
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    WriteValue(header, QStringLiteral("_KBK_"), cds::Value(code));
    Modified = true;
    ShowAll();
}

void TD0601DocForm::ctRefChoiceFrameBOExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    // Removes the filter by recipient and contract set when the focus entered the frame; left in
    // place, it would keep hiding obligations of other recipients from this reference.
    if (ctRefChoiceFrameBO->Reference)
        ctRefChoiceFrameBO->Reference->MainDataSet->SetFilter(QString());
    SyncAnalyticsWithField(QStringLiteral("_IDBO_"), false);
    const int bo = IdOf(header, "_IDBO_");
    // The copying below needs budget mode, a chosen obligation and a debit account, whose
    // analytics are about to be filled.
    if (!Budget() || bo == 0 || IdOf(header, "_IDACCBS_") == 0)
        return;
    std::unique_ptr<TDnDataSet> element = BookElement(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), bo);
    if (!element)
        return;
    header->Edit();
    // The first BS analytic takes the КБК and the second the КОСГУ of the obligation.
    // BuildPurposeFromTemplate reads the two positions in the same sense, so they must be changed
    // together.
    header->SetFieldValue(QStringLiteral("_IDANL1BS_"), element->GetFieldValue(QStringLiteral("_IDKBK_")));
    header->SetFieldValue(QStringLiteral("_IDANL2BS_"), element->GetFieldValue(QStringLiteral("_IDKOSGU_")));
    header->Post();
    ShowAll();
}

bool TD0601DocForm::ctDBEditBOMonthExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // True means that the month can stay, which includes the case without a header. A value such
    // as "13" is reported, replaced by "0", and the focus returns to the edit with false as the
    // result.
    if (!header || FinancingMonthValid(Text(header->GetFieldValue(QStringLiteral("_BOMONTH_")))))
        return true;
    ShowMessageBox(QStringLiteral("Неверно указан месяц!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
    header->Edit();
    header->SetFieldValue(QStringLiteral("_BOMONTH_"), cds::Value(QStringLiteral("0")));
    header->Post();
    ShowAll();
    ctDBEditBOMonth->setFocus();
    return false;
}

void TD0601DocForm::ctTabSheetBudgEnter()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!header || !journal || HeaderReadOnly())
        return;
    // Offers defaults on entering the page and fills just what is still blank, so values entered
    // earlier survive repeated visits. The end date for execution starts as the document's own
    // date.
    header->Edit();
    const QDate limit = header->GetFieldValue(QStringLiteral("_DATEISP_")).toDate();
    if (!limit.isValid() || limit == DnZeroDate)
        header->SetFieldValue(QStringLiteral("_DATEISP_"), journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
    const QString source = Text(header->GetFieldValue(QStringLiteral("_KODISTKBK_")));
    // "0" and an empty string both mean that no source was chosen. The source of finance of the
    // journal record is translated to a code, and an empty translation leaves the field as it is.
    if (source.isEmpty() || source == QStringLiteral("0")) {
        const QString taken = TD0803DocForm::SourceOfFinance(Text(journal->GetFieldValue(QStringLiteral("_IFIN_"))));
        if (!taken.isEmpty())
            header->SetFieldValue(QStringLiteral("_KODISTKBK_"), cds::Value(taken));
    }
    const QString kind = Text(header->GetFieldValue(QStringLiteral("_VIDOSN_")));
    std::unique_ptr<TDnDataSet> contract = BookElement(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), IdOf(header, "_IDDOG_"));
    // The basis is described from the contract while its kind is blank or "0". A registry number
    // makes it a state contract: kind "1" with that number. Otherwise it is kind "2" with the
    // contract's own code. Without a contract the kind stays blank, so a later visit can still
    // fill it. The subject is cut to 50 characters.
    if (contract && (kind.isEmpty() || kind == QStringLiteral("0"))) {
        const QString registered = Text(contract->GetFieldValue(QStringLiteral("_GKREESNUM_")));
        header->SetFieldValue(QStringLiteral("_VIDOSN_"), cds::Value(registered.isEmpty() ? QStringLiteral("2") : QStringLiteral("1")));
        header->SetFieldValue(QStringLiteral("_NOMOSN_"), cds::Value(registered.isEmpty() ? Text(contract->GetFieldValue(QStringLiteral("_CODE_"))) : registered));
        header->SetFieldValue(QStringLiteral("_DATEOSN_"), contract->GetFieldValue(QStringLiteral("_DOGDATE_")));
        header->SetFieldValue(QStringLiteral("_OSN_"), cds::Value(Text(contract->GetFieldValue(QStringLiteral("_COMMENT_"))).left(50)));
    }
    header->Post();
    ShowAll();
}
