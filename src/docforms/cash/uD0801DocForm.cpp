/*
 * Builds and runs the entry form of a cash order, one class for both receipts and issues, the
 * direction being fixed in the constructor from the document's kind. Edits and frames are bound to
 * the document's journal record, header and rows; handlers write to these sets and then redraw
 * through ShowValues or ShowRowValues. Much of the work starts from focus changes caught in
 * eventFilter, while choices made in other windows come back as custom events through event. The
 * settlements register and a basis document can both fill in accounts and sums. The widgets have
 * to be built before the command table and the first idle step, which use them.
 */
#include "docforms/cash/uD0801DocForm.h"

#include "docforms/cash/uCashFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAdvanceInvoiceEvent.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uRegisterKAGSverkaForm.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CashFormKit;

namespace {

// A prefix and not a whole kind, because the issue kind that ends in _ФОНД has to count as an
// issue too.
const QString kIssuePrefix = QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
// The book of standard basis texts. Its catalogue id also goes into the name of the choice window,
// by which an already open one is found.
const QString kBasisBook = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ОСНОВАНИЯ_ПО_КАССЕ");

}  // namespace

// ---- rules of the kind ----

bool TD0801DocForm::IsIssueKind(const QString& kind)
{
    // A kind shorter than the prefix is compared whole and so does not match. An empty kind
    // therefore gives false and the form behaves as a receipt.
    return kind.left(int(kIssuePrefix.size())) == kIssuePrefix;
}

// An issue pays for something that came in, so its basis is a document of arrival; a receipt is
// money for something that went out, so its basis is a disposal or a sale.
QStringList TD0801DocForm::BasisKinds(bool issue)
{
    if (issue)
        return {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ=0"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ=1"), QStringLiteral("ПОСТУПЛЕНИЕ_ОС=2")};
    return {QStringLiteral("ВЫБЫТИЕ_МПЗ=0"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ=1"), QStringLiteral("РЕАЛИЗАЦИЯ_ОС=2")};
}

// The position in this list is also the id of the radio button, and both the click handler and
// ShowRowValues look values up by it. A new entry needs no change elsewhere, but the second text
// is what the rows store, so changing one cuts off rows already saved with it.
const QList<QPair<QString, QString>>& TD0801DocForm::VidUchChoices()
{
    static const QList<QPair<QString, QString>> items = {
        {QStringLiteral("Принимаемые"), QStringLiteral("ПН")},
        {QStringLiteral("Не принимаемые"), QStringLiteral("НП")},
        {QStringLiteral("Распределяемые"), QStringLiteral("РП")},
        {QStringLiteral("ЕНВД"), QStringLiteral("ЕН")}};
    return items;
}

// Turns a text from the basis book into the text for the document. Line breaks are put in before
// the note, so a "$" inside the note stays as it is. "Оплата$[ПРИМКАГ]" with the note "счет 5"
// becomes "Оплата", a line break and "счет 5"; an empty note just removes the mark.
QString TD0801DocForm::StandardBasisText(const QString& descr, const QString& counterpartyNote)
{
    QString text = descr;
    text.replace(QLatin1Char('$'), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("[ПРИМКАГ]"), counterpartyNote);
    return text;
}

TD0801DocForm::TBasisSums TD0801DocForm::BasisSums(const TBasisSums& own, bool ownVatIncluded, double ownRate,
                                                   const TBasisSums& basis, bool basisVatIncluded, double basisRate)
{
    // The namespace has to be written out: inside the class the bare name finds this same method,
    // which would then call itself without end.
    return CashFormKit::BasisSums(own, ownVatIncluded, ownRate, basis, basisVatIncluded, basisRate);
}

// Lists the tables and columns that the form works with. The names here have no leading
// underscore, while the field calls add one: DOCSUM_ in this list is read as _DOCSUM_.
QList<QPair<QString, QStringList>> TD0801DocForm::FieldKeys()
{
    QList<QPair<QString, QStringList>> keys = {
        {QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
         {"ID_", "IDKAG_", "IDDOCOSN_", "IDURL_", "IDUA_", "IFIN_", "IDCUR_", "CURS_", "DOCDATE_", "DOCTIME_", "DOCSUM_",
          "DOCNDS_", "DOCCOL_", "ISVTCNDS_", "KAGNAME_"}},
        {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {"DESCR_", "DESCRP_", "DESCRV_", "IDFIZL_"}},
        {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП"), {"OWNER_", "PRIMPP_"}},
        {QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {"ISRNOUSN_"}},
        {QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ"), {"ISNOSF_", "IDDOCOSN_"}},
        {QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ"), {"ISNOSF_", "IDDOCOSN_"}}};
    // The four kinds share one list of header columns and one of row columns. The form still asks
    // HasColumn before it touches some of them, such as PRILOJ_, IDPODR_ and VIDUCH_.
    for (const char* kind : {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД",
                             "РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"}) {
        const QString k = QString::fromUtf8(kind);
        keys.append({QStringLiteral("ДОКУМЕНТ.") + k,
                     {"CONNECT_", "IDACCBS_", "IDACCKS_", "IDACCDS_", "OTKOGO_", "OSNOVAN_", "IDOSNOVAN_", "PRILOJ_",
                      "PASSPORT_", "IDPODR_", "IDPODRCOR_", "IDKOSGU_"}});
        keys.append({QStringLiteral("ДОК.ТАБЛИЦА.") + k, {"CONNECT_", "NPP_", "SUM_", "NDS_", "VIDUCH_", "IDACCBS_", "IDACCKS_"}});
    }
    return keys;
}

// Returns a reference to the stored function, so a caller can put another one in its place and
// choose without a window. The default gives id 0 when the book is not ready, the choice is
// dropped or the chosen record cannot be located, and the caller takes 0 as "nothing chosen".
std::function<QPair<int, QString>(const QString&, int)>& TD0801DocForm::ChooseBasisHook()
{
    static std::function<QPair<int, QString>(const QString&, int)> hook = [](const QString& windowName, int currentId) {
        TReference book(nullptr, kBasisBook, windowName);
        if (!book.IsReady() || !book.Execute(true, currentId) || book.SelectedId <= 0 ||
            !book.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(book.SelectedId)))
            return QPair<int, QString>(0, QString());
        return QPair<int, QString>(book.SelectedId, Text(book.MainDataSet->GetFieldValue(QStringLiteral("_DESCR_"))));
    };
    return hook;
}

// ---- creation ----

TD0801DocForm::TD0801DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Has to come first: BuildHeader picks captions, basis kinds and the passport line by this
    // flag. Without a document it is false.
    Issue = Document && IsIssueKind(Document->Kind);
    BuildHeader();
    BuildRowPage();

    // The three buttons have to exist before the idle step at the end of the constructor, which
    // sets the enabled state of the first two.
    ctBitBtnRegisterKAG = AddBottomButton(this, "ctBitBtnRegisterKAG", QStringLiteral("Расчеты"), 3);
    ctBitBtnRegisterKAGSverka = AddBottomButton(this, "ctBitBtnRegisterKAGSverka", QStringLiteral("Акт сверки"), 4);
    ctBitBtnAvSF = AddBottomButton(this, "ctBitBtnAvSF", QStringLiteral("СФ (аванс)"), 5);

    QList<TDocFormCommand> table =
        DocumentCommands(this, {OwnCommand("cmdRegisterKAG", QStringLiteral("Расчеты"), [this] { cmdRegisterKAGExecute(); }),
                                OwnCommand("cmdCheckAvSF", QStringLiteral("СФ (аванс)"), [this] { cmdCheckAvSFExecute(); })});
    // The loop takes the entries by reference, so the two handlers are replaced in the table
    // itself before TDocFormCommands receives it. Names are matched with qstrcmp because they are
    // C strings, where "==" would compare addresses.
    for (TDocFormCommand& c : table) {
        // New rows of a simplified-tax legal entity take their accounting kind.
        if (qstrcmp(c.Name, "cmdAddElement") == 0)
            c.Handler = [this] { cmdAddElementExecute(); };
        if (qstrcmp(c.Name, "cmdCheckSumInDocument") == 0)
            c.Handler = [this] { cmdCheckSumInDocumentExecute(); };
    }
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // "Акт сверки" is reached by its button only.
    auto* act = new QAction(QStringLiteral("Акт сверки"), this);
    act->setObjectName(QStringLiteral("cmdRegisterKAGSverka"));
    connect(act, &QAction::triggered, this, [this] { cmdRegisterKAGSverkaExecute(); });
    // The button triggers the command's action instead of calling the handler, so the button and
    // the command take the same path.
    connect(ctBitBtnRegisterKAG, &QPushButton::clicked, this, [this] { Commands->Action(QStringLiteral("cmdRegisterKAG"))->trigger(); });
    connect(ctBitBtnRegisterKAGSverka, &QPushButton::clicked, act, &QAction::trigger);
    connect(ctBitBtnAvSF, &QPushButton::clicked, this, [this] { Commands->Action(QStringLiteral("cmdCheckAvSF"))->trigger(); });
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] { ctPageControlChange(); });

    // The first display is made by hand. The signal for a page change does not fire for the page
    // that is already current, so without these calls the tax kind group and the buttons would
    // keep the state they were built with until something else happened.
    SetSideMarks();
    ShowRowValues();
    ctPageControlChange();
    ApplicationEvents1Idle();
}

TD0801DocForm::~TD0801DocForm()
{
    // The register window owns its object; the form only forgets it.
    RegisterKAG.Forget();
    // Done is called here because the frame is a child widget and still exists at this point; Qt
    // deletes the children later, in the destructor of the QWidget base.
    if (ctDocChoiceFrameDocOsn)
        ctDocChoiceFrameDocOsn->Done();
}

void TD0801DocForm::BuildHeader()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // Null when the header panel has another kind of layout, which is why the group of departments
    // is added under a check further down.
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    const bool readOnly = HeaderReadOnly();

    // The call also fills in the panel pointer through its last argument, and the next line uses
    // that panel as a parent, so the two cannot be swapped. The other panels below are built in
    // the same way.
    QFormLayout* kag = AddFormPanel(ctPanelHeader, form, "ctPanelKAG", &ctPanelKAG);
    ctRefChoiceFrameKAG = new TRefChoiceFrame(ctPanelKAG);
    ctRefChoiceFrameKAG->setObjectName(QStringLiteral("ctRefChoiceFrameKAG"));
    kag->addRow(QStringLiteral("Контрагент:"), ctRefChoiceFrameKAG);

    QFormLayout* osn = AddFormPanel(ctPanelHeader, form, "ctPanelDocOsn", &ctPanelDocOsn);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(ctPanelDocOsn);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    osn->addRow(QStringLiteral("Док.поставки:"), ctDocChoiceFrameDocOsn);

    QFormLayout* param = AddFormPanel(ctPanelHeader, form, "ctPanelParam", &ctPanelParam);
    ctDBEditOtKogo = new QLineEdit(ctPanelParam);
    ctDBEditOtKogo->setObjectName(QStringLiteral("ctDBEditOtKogo"));
    ctLabelOtKogo = new QLabel(Issue ? QStringLiteral("Выдать:") : QStringLiteral("Принято от:"), ctPanelParam);
    ctLabelOtKogo->setObjectName(QStringLiteral("ctLabelOtKogo"));
    param->addRow(ctLabelOtKogo, ctDBEditOtKogo);
    auto* basisLine = new QWidget(ctPanelParam);
    auto* basisLayout = new QHBoxLayout(basisLine);
    basisLayout->setContentsMargins(0, 0, 0, 0);
    ctDBEditOsnovan = new QLineEdit(basisLine);
    ctDBEditOsnovan->setObjectName(QStringLiteral("ctDBEditOsnovan"));
    ctSpeedButtonOsnovan = new QToolButton(basisLine);
    ctSpeedButtonOsnovan->setObjectName(QStringLiteral("ctSpeedButtonOsnovan"));
    ctSpeedButtonOsnovan->setText(QStringLiteral("..."));
    basisLayout->addWidget(ctDBEditOsnovan, 1);
    basisLayout->addWidget(ctSpeedButtonOsnovan);
    param->addRow(QStringLiteral("Основание:"), basisLine);
    ctDBEditPriloj = new QLineEdit(ctPanelParam);
    ctDBEditPriloj->setObjectName(QStringLiteral("ctDBEditPriloj"));
    param->addRow(QStringLiteral("Приложение:"), ctDBEditPriloj);
    QFormLayout* passport = AddFormPanel(ctPanelParam, param, "ctPanelPassport", &ctPanelPassport);
    ctDBEditPassport = new QLineEdit(ctPanelPassport);
    ctDBEditPassport->setObjectName(QStringLiteral("ctDBEditPassport"));
    passport->addRow(QStringLiteral("Документ:"), ctDBEditPassport);

    // Both frames are created whatever columns the document has; the binding step below disables
    // those whose column the header lacks.
    ctGroupBoxPodr = new QGroupBox(QStringLiteral(" Подразделения "), ctPanelHeader);
    ctGroupBoxPodr->setObjectName(QStringLiteral("ctGroupBoxPodr"));
    auto* podr = new QFormLayout(ctGroupBoxPodr);
    ctRefChoiceFramePodr = new TRefChoiceFrame(ctGroupBoxPodr);
    ctRefChoiceFramePodr->setObjectName(QStringLiteral("ctRefChoiceFramePodr"));
    ctRefChoiceFramePodrCorr = new TRefChoiceFrame(ctGroupBoxPodr);
    ctRefChoiceFramePodrCorr->setObjectName(QStringLiteral("ctRefChoiceFramePodrCorr"));
    podr->addRow(QStringLiteral("Основное:"), ctRefChoiceFramePodr);
    podr->addRow(QStringLiteral("Корресп.:"), ctRefChoiceFramePodrCorr);
    if (form)
        form->addRow(ctGroupBoxPodr);

    QFormLayout* kosgu = AddFormPanel(ctPanelHeader, form, "ctPanelKOSGU", &ctPanelKOSGU);
    ctRefChoiceFrameKOSGU = new TRefChoiceFrame(ctPanelKOSGU);
    ctRefChoiceFrameKOSGU->setObjectName(QStringLiteral("ctRefChoiceFrameKOSGU"));
    kosgu->addRow(QStringLiteral("КОСГУ:"), ctRefChoiceFrameKOSGU);
    TAppConsole* console = AppConsole();
    // The panel is shown only in budget mode, and stays hidden when there is no console. Its frame
    // is bound in either case, so visibility does not affect the stored value.
    ctPanelKOSGU->setVisible(console && console->BudgetMode());

    // Bindings.
    if (journal) {
        ctRefChoiceFrameKAG->SetDataSource(journal, QStringLiteral("IDKAG_"));
        ctRefChoiceFrameKAG->Init();
        // A choice in the book and leaving the edit both lead to the same handler. One choice can
        // therefore run it twice, so it has to stay harmless when repeated.
        ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
        ctRefChoiceFrameKAG->ctDBEdit->installEventFilter(this);
        ctDocChoiceFrameDocOsn->DataSource = journal;
        ctDocChoiceFrameDocOsn->DataField = QStringLiteral("IDDOCOSN_");
        ctDocChoiceFrameDocOsn->OwnerJournalRecord = journal;
        ctDocChoiceFrameDocOsn->Init(QString(), objectName(), false);
        ctDocChoiceFrameDocOsn->DocKinds = BasisKinds(Issue);
        ctDocChoiceFrameDocOsn->ctDBEdit->installEventFilter(this);
        // An id of 0 means no basis document, and the frame is then left as Init made it.
        if (const int basis = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_"))))
            ctDocChoiceFrameDocOsn->ShowDocument(basis);
    }
    if (header) {
        BindEdit(ctDBEditOtKogo, header, QStringLiteral("_OTKOGO_"));
        BindEdit(ctDBEditOsnovan, header, QStringLiteral("_OSNOVAN_"));
        // HasColumn takes the bare column name and BindEdit the key with the leading underscore;
        // mixing up the two forms would look for a column that is not there.
        if (HasColumn(header, QStringLiteral("PRILOJ_")))
            BindEdit(ctDBEditPriloj, header, QStringLiteral("_PRILOJ_"));
        // A receipt has its passport line hidden and disabled below, so the edit is left unbound
        // there.
        if (Issue)
            BindEdit(ctDBEditPassport, header, QStringLiteral("_PASSPORT_"));
        // The key goes to both calls without the leading underscore. A frame whose column is
        // missing is disabled and never initialised, so it cannot write to a field that does not
        // exist.
        for (auto [frame, key] : {std::pair{ctRefChoiceFramePodr, "IDPODR_"}, std::pair{ctRefChoiceFramePodrCorr, "IDPODRCOR_"},
                                  std::pair{ctRefChoiceFrameKOSGU, "IDKOSGU_"}}) {
            if (!HasColumn(header, QString::fromLatin1(key))) {
                frame->setEnabled(false);
                continue;
            }
            frame->SetDataSource(header, QString::fromLatin1(key));
            frame->Init();
        }
        // The filter lets eventFilter narrow the list of departments to the document's legal
        // entity at the moment the edit gets the focus.
        ctRefChoiceFramePodr->ctDBEdit->installEventFilter(this);
        ctRefChoiceFramePodrCorr->ctDBEdit->installEventFilter(this);
    }
    ctSpeedButtonOsnovan->setEnabled(!readOnly);
    ctPanelPassport->setVisible(Issue);
    ctDBEditPassport->setEnabled(Issue && !readOnly);
    connect(ctSpeedButtonOsnovan, &QToolButton::clicked, this, [this] { ctSpeedButtonOsnovanClick(); });
    ctDBEditOsnovan->installEventFilter(this);
    // These four edits act together as one panel for entering and leaving, which eventFilter
    // follows. Qt keeps a single entry for a filter object, so ctDBEditOsnovan, already given it
    // above, still reports an event once.
    for (QLineEdit* e : {ctDBEditOtKogo, ctDBEditOsnovan, ctDBEditPriloj, ctDBEditPassport})
        e->installEventFilter(this);
}

void TD0801DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* rowForm = AddRowPanel(this);
    QWidget* rowPanel = rowForm->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, rowForm, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = AddEdit(rowPanel, rowForm, "ctDBEditEltSum", QStringLiteral("Сумма"));
    ctDBEditEltNds = AddEdit(rowPanel, rowForm, "ctDBEditEltNds", QStringLiteral("НДС:"));
    ctDBRadioGroupVidUch = new QGroupBox(QStringLiteral(" Расходы УСН"), rowPanel);
    ctDBRadioGroupVidUch->setObjectName(QStringLiteral("ctDBRadioGroupVidUch"));
    auto* radios = new QHBoxLayout(ctDBRadioGroupVidUch);
    VidUchButtons = new QButtonGroup(ctDBRadioGroupVidUch);
    int index = 0;
    for (const auto& [caption, stored] : VidUchChoices()) {
        auto* r = new QRadioButton(caption, ctDBRadioGroupVidUch);
        r->setObjectName(QStringLiteral("ctRadioVidUch") + QString::number(index));
        // Ids are given out from 0 in the order of VidUchChoices, so an id can serve directly as
        // an index into that list.
        VidUchButtons->addButton(r, index++);
        radios->addWidget(r);
    }
    rowForm->addRow(ctDBRadioGroupVidUch);
    // Starts hidden; ctPageControlChange shows it when the rows have the column and the legal
    // entity keeps simplified-tax records.
    ctDBRadioGroupVidUch->hide();
    if (rows) {
        BindEdit(ctDBEditNpp, rows, QStringLiteral("_NPP_"));
        BindEdit(ctDBEditEltSum, rows, QStringLiteral("_SUM_"));
        BindEdit(ctDBEditEltNds, rows, QStringLiteral("_NDS_"));
        // The radio buttons are not bound to the column, so they have to be set again whenever the
        // cursor moves to another row.
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ShowRowValues(); });
        // Leaving the row sum or the row VAT fills an empty VAT.
        RecalcRowVatOnLeaving(this, {ctDBEditEltSum, ctDBEditEltNds}, true);
        // idClicked comes from a click and not from setChecked, so ShowRowValues can set the
        // buttons without writing back to the row. A click on the third button has id 2 and stores
        // "РП". With no rows, a read-only set or an id outside the list nothing is written.
        connect(VidUchButtons, &QButtonGroup::idClicked, this, [this](int id) {
            TDnDataSet* r = Document->Rows;
            if (!r || r->RecordCount() == 0 || r->ctClientDataSet1->ReadOnly() || id < 0 || id >= VidUchChoices().size())
                return;
            WriteValue(r, QStringLiteral("_VIDUCH_"), cds::Value(VidUchChoices().at(id).second));
            Modified = true;
        });
    }
}

void TD0801DocForm::ShowRowValues()
{
    ShowValues();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !VidUchButtons)
        return;
    // Without rows or without the column the text is empty, matches none of the choices, and all
    // the buttons end up off.
    const QString stored = rows->RecordCount() > 0 && HasColumn(rows, QStringLiteral("VIDUCH_"))
                               ? Text(rows->GetFieldValue(QStringLiteral("_VIDUCH_")))
                               : QString();
    // An exclusive group refuses to clear its last checked button. Exclusivity is lifted during
    // the loop so that a row without a kind can show none, and then restored for the user's
    // clicks.
    VidUchButtons->setExclusive(false);
    for (int i = 0; i < VidUchChoices().size(); ++i)
        VidUchButtons->button(i)->setChecked(VidUchChoices().at(i).second == stored);
    VidUchButtons->setExclusive(true);
}

// For a receipt !Issue is true, so the debit frames get "1" and the credit frames "0"; an issue
// reverses them. The last argument extends this to the frames of the header.
void TD0801DocForm::SetSideMarks()
{
    // Receipts: cash comes in on the debit side; issues: it goes out on the credit side.
    CashFormKit::SetSideMarks(this, !Issue, true);
}

// ---- overrides ----

bool TD0801DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

// The name handed on to the journal is the text in _OTKOGO_, which the user may have edited, and
// not the name from the counterparty book. Without a header it is empty.
bool TD0801DocForm::SyncJournalRecord()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const QString name = header ? Text(header->GetFieldValue(QStringLiteral("_OTKOGO_"))) : QString();
    const int party = RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_")));
    return UpdateJournalCounterparty(name, party, 0, 0);
}

void TD0801DocForm::HOperChanged(bool force)
{
    TCustomDocumentForm::HOperChanged(force);
}

void TD0801DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // The idle step needs both the command table and the row VAT edit, so it does nothing of its
    // own until they exist.
    if (!Commands || !ctDBEditEltNds)
        return;
    FollowIdle(this, Commands.get(), ctDBEditEltNds);
    const bool header = ctPageControl->currentIndex() == ctPageControl->indexOf(ctTabSheetHeader);
    const bool party = Document && Document->JournalRecord && RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_"))) != 0;
    // Settlements need a counterparty and are offered from the header page. isHidden is asked
    // instead of isVisible because it stays false while the form itself has not been shown yet, so
    // the state is already right at the first call from the constructor.
    const bool registers = !ctPanelKAG->isHidden() && header && party;
    // A command that is held keeps its state, otherwise the next idle step would enable it again
    // in the middle of the work that holds it.
    if (QAction* a = Commands->Action(QStringLiteral("cmdRegisterKAG")); a && !Commands->Held(a))
        a->setEnabled(registers);
    ctBitBtnRegisterKAG->setEnabled(registers);
    ctBitBtnRegisterKAGSverka->setEnabled(registers);
    if (QAction* a = Commands->Action(QStringLiteral("cmdCheckAvSF")); a && !Commands->Held(a))
        a->setEnabled(true);
}

void TD0801DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    // The idle step gives the VAT edit back while the operation does not count the VAT.
    ctDBEditEltNds->setEnabled(false);
}

bool TD0801DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // The event is not consumed: the handler runs and the edit still gets its own focus
    // processing.
    if (e->type() == QEvent::FocusOut && ctRefChoiceFrameKAG && watched == ctRefChoiceFrameKAG->ctDBEdit)
        ctRefChoiceFrameKAGExit();
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctDBEditOtKogo || watched == ctDBEditOsnovan || watched == ctDBEditPriloj || watched == ctDBEditPassport) {
            // Entering the panel of texts from outside it.
            if (!ctPanelParam->property("entered").toBool()) {
                // Qt has no "panel entered" event, so a property on the panel stands for it. It
                // keeps ctPanelParamEnter from running again while the focus moves between the
                // four edits.
                ctPanelParam->setProperty("entered", true);
                ctPanelParamEnter();
            }
        }
        TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
        if (journal && (watched == ctRefChoiceFramePodr->ctDBEdit || watched == ctRefChoiceFramePodrCorr->ctDBEdit)) {
            auto* frame = watched == ctRefChoiceFramePodr->ctDBEdit ? ctRefChoiceFramePodr : ctRefChoiceFramePodrCorr;
            // Set on each entry and not once, since the legal entity in the journal record may
            // have changed since the last time.
            if (frame->Reference)
                frame->Reference->SetOwnerFilter(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))));
        }
        if (journal && ctDocChoiceFrameDocOsn && watched == ctDocChoiceFrameDocOsn->ctDBEdit) {
            const int party = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDKAG_")));
            // Limits the basis documents to the current counterparty: id 15 gives "IDKAG_=15".
            // With no counterparty the condition is cleared, so an earlier one does not linger.
            ctDocChoiceFrameDocOsn->Condition = party != 0 ? QStringLiteral("IDKAG_=") + QString::number(party) : QString();
        }
    }
    if (e->type() == QEvent::FocusOut &&
        (watched == ctDBEditOtKogo || watched == ctDBEditOsnovan || watched == ctDBEditPriloj || watched == ctDBEditPassport)) {
        // By the time FocusOut arrives Qt has already recorded the new focus widget. If that is
        // outside the panel the mark is cleared; it is null when the window loses activation, so
        // coming back counts as a new entry.
        QWidget* next = QApplication::focusWidget();
        if (!next || !ctPanelParam->isAncestorOf(next))
            ctPanelParam->setProperty("entered", false);
    }
    if (e->type() == QEvent::KeyPress && watched == ctDBEditOsnovan) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+Space does the same as the "..." button. Returning true stops the key here, so no
        // space gets into the text.
        if (k->key() == Qt::Key_Space && (k->modifiers() & Qt::ControlModifier)) {
            ctSpeedButtonOsnovanClick();
            return true;
        }
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}

bool TD0801DocForm::event(QEvent* e)
{
    // The event counts as handled whatever its LParam, but only 0 starts the filling from the
    // basis document.
    if (e->type() == TDocBasisChosenEvent::EventType) {
        if (static_cast<TDocBasisChosenEvent*>(e)->LParam == 0)
            DocOsnChosen();
        return true;
    }
    // An advance invoice left in a slot of an analytics frame: the invoice made or opened.
    if (e->type() == TAdvanceInvoiceChosenEvent::IssuedType) {
        WMIssuedAdvanceInvoice();
        return true;
    }
    if (e->type() == TAdvanceInvoiceChosenEvent::ReceivedType) {
        WMReceivedAdvanceInvoice();
        return true;
    }
    if (e->type() == TSettlementMessage::TypeOf(kMsgSettlementsToDocument)) {
        auto* m = static_cast<TSettlementMessage*>(e);
        // A register window closed before its answer arrived changes nothing.
        if (auto* w = qobject_cast<TRegisterKAGForm*>(m->Sender.data()); w && w->Register_)
            WMFillFromRegister(w->Register_->RowsToPay());
        return true;
    }
    return TCustomDocumentForm::event(e);
}

// ---- header handlers ----

void TD0801DocForm::FillPayerName()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const int party = RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_")));
    std::unique_ptr<TDnDataSet> element = BookElement(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), party);
    if (!header || !element)
        return;
    // An issue takes _DESCRV_ and a receipt _DESCRP_, the form of the name that suits the caption
    // beside the edit; when that field is empty the plain _DESCR_ is used.
    const QString own = Text(element->GetFieldValue(Issue ? QStringLiteral("_DESCRV_") : QStringLiteral("_DESCRP_")));
    const QString text = own.isEmpty() ? Text(element->GetFieldValue(QStringLiteral("_DESCR_"))) : own;
    header->SetFieldValue(QStringLiteral("_OTKOGO_"), cds::Value(header->PadValue(QStringLiteral("_OTKOGO_"), text)));
}

void TD0801DocForm::ctRefChoiceFrameKAGExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    // Comes before the check for an empty counterparty, so the analytics also follow when the
    // field is cleared.
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false);
    const int party = RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_")));
    if (party == 0)
        return;
    // The name is replaced here whatever _OTKOGO_ holds, unlike in ctPanelParamEnter, which fills
    // an empty one only.
    header->Edit();
    FillPayerName();
    if (Issue) {
        TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
        QString identity;
        if (book.IsReady() && book.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(party)))
            book.IdentityDocumentText(identity);
        // The identity text stays empty when the record is not found, and then the passport line
        // is emptied too, so the details of an earlier counterparty do not remain. Equal text is
        // not written again.
        if (Text(header->GetFieldValue(QStringLiteral("_PASSPORT_"))) != identity.trimmed())
            header->SetFieldValue(QStringLiteral("_PASSPORT_"), cds::Value(header->PadValue(QStringLiteral("_PASSPORT_"), identity)));
    }
    header->Post();
    ShowValues();
}

// Fills gaps as the user enters the texts: the name from the counterparty and the basis from the
// supply document. Text that is already there is left alone, so typed wording survives a second
// visit.
void TD0801DocForm::ctPanelParamEnter()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!header || !journal || HeaderReadOnly())
        return;
    if (RefIdOf(journal->GetFieldValue(QStringLiteral("_IDKAG_"))) != 0 && Text(header->GetFieldValue(QStringLiteral("_OTKOGO_"))).isEmpty()) {
        header->Edit();
        FillPayerName();
        header->Post();
    }
    if (RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_"))) != 0 &&
        Text(header->GetFieldValue(QStringLiteral("_OSNOVAN_"))).isEmpty() && ctDocChoiceFrameDocOsn)
        WriteValue(header, QStringLiteral("_OSNOVAN_"),
                   cds::Value(header->PadValue(QStringLiteral("_OSNOVAN_"), ctDocChoiceFrameDocOsn->DisplayText())));
    ShowValues();
}

void TD0801DocForm::ctSpeedButtonOsnovanClick()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || HeaderReadOnly())
        return;
    const QString window = QStringLiteral("REFCHOICE") + QString::number(CatalogueIdOfKey(kBasisBook));
    // One choice window per book: a second press brings the open one to the front and starts no
    // new choice.
    if (QWidget* open = WindowNamed(window)) {
        BringForward(open);
        return;
    }
    // The hook is tested first because calling an empty std::function throws; an empty hook counts
    // as no choice.
    const QPair<int, QString> chosen =
        ChooseBasisHook() ? ChooseBasisHook()(window, RefIdOf(header->GetFieldValue(QStringLiteral("_IDOSNOVAN_"))))
                          : QPair<int, QString>(0, QString());
    if (chosen.first <= 0)
        return;
    QString note;
    const int party = RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_")));
    // The extra table is opened only when the text has the mark and there is a counterparty to
    // look up. If no record is found the note stays empty and the mark simply disappears from the
    // text.
    if (chosen.second.contains(QStringLiteral("[ПРИМКАГ]")) && party != 0) {
        TDnDataSet notes(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП"));
        if (notes.IsReady) {
            // The owner condition is set before Open so that the set holds the records of this
            // counterparty; the note is then read from the first of them.
            notes.AddOwnerCondition(party);
            if (notes.Open() && notes.RecordCount() > 0) {
                notes.First();
                note = Text(notes.GetFieldValue(QStringLiteral("_PRIMPP_")));
            }
        }
    }
    const QString text = StandardBasisText(chosen.second, note);
    // Brings what is still being typed into the set before the old text is read; otherwise that
    // typing would be lost when the field is written below.
    CommitEdits();
    // The stored text as it is (only the storage's padding on the right goes).
    QString old = DataLayer::ValueText(header->GetFieldValue(QStringLiteral("_OSNOVAN_")));
    while (old.endsWith(QLatin1Char(' ')))
        old.chop(1);
    header->Edit();
    header->SetFieldValue(QStringLiteral("_IDOSNOVAN_"), cds::Value(chosen.first));
    // The new text is added after the old one and does not replace it: "Аванс" stored with padding
    // and the chosen "по договору" give "Аванс по договору". _IDOSNOVAN_ keeps the last choice
    // only.
    header->SetFieldValue(QStringLiteral("_OSNOVAN_"), cds::Value(header->PadValue(QStringLiteral("_OSNOVAN_"), old + QLatin1Char(' ') + text)));
    header->Post();
    ShowValues();
    // Has to follow ShowValues, which brings the longer text into the edit; the user can then go
    // on typing at its end.
    ctDBEditOsnovan->setCursorPosition(int(ctDBEditOsnovan->text().size()));
}

// ---- rows ----

void TD0801DocForm::cmdAddElementExecute()
{
    // The row has to exist before its tax kind can be set, and the buttons are redrawn last so
    // that they show that kind.
    cmdCustomAddElementExecute();
    TakeSimplifiedTaxKind(this);
    ShowRowValues();
}

void TD0801DocForm::ctPageControlChange()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // Rows without the column leave the group hidden, as BuildRowPage made it.
    if (!rows || !HasColumn(rows, QStringLiteral("VIDUCH_")))
        return;
    ctDBRadioGroupVidUch->setVisible(SimplifiedTaxEntity(this));
    ShowRowValues();
}

void TD0801DocForm::cmdCheckSumInDocumentExecute()
{
    RecalcRowsVatAndTotals(this);
    ShowRowValues();
}

// ---- side roads ----

TSettlementsQuery TD0801DocForm::SettlementsQuery()
{
    TDnDataSet* journal = Document->JournalRecord;
    double sum = journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
    // The amount sought has to contain the VAT. A sum of 1000 with 180 of VAT gives 1180 when the
    // VAT is not included, and stays 1000 when the mark says it is.
    if (!Flag(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))))
        sum += journal->GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble();
    // The values are matched to the fields of TSettlementsQuery by position, so their order has to
    // follow the struct. The two names at its end are left empty and so take the defaults of a
    // cash document.
    return {Issue, RefIdOf(journal->GetFieldValue(QStringLiteral("_IDKAG_"))),
            Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDACCKS_"))) : 0, sum, ctAnalitFrameKS};
}

void TD0801DocForm::cmdRegisterKAGExecute()
{
    if (!Document || !Document->JournalRecord)
        return;
    // Brings the enabled states up to date, because the next line uses the state of the write
    // command to decide whether the document has to be written first. A failed write stops the
    // opening.
    ApplicationEvents1Idle();
    if (cmdCustomElementWrite->isEnabled() && !cmdWriteExecute())
        return;
    OpenSettlementsRegister(this, RegisterKAG, SettlementsQuery());
}

void TD0801DocForm::cmdRegisterKAGSverkaExecute()
{
    if (Document && Document->JournalRecord)
        OpenReconciliationAct(this, SettlementsQuery());
}

void TD0801DocForm::cmdCheckAvSFExecute()
{
    // A receipt makes the invoice issued for the advance, an issue the one received.
    MakeAdvanceInvoice(Issue);
}

// The type of the event decides which invoice is made and not the form's direction, so the
// argument is fixed here and in WMReceivedAdvanceInvoice.
void TD0801DocForm::WMIssuedAdvanceInvoice()
{
    MakeAdvanceInvoice(false);
}

void TD0801DocForm::WMReceivedAdvanceInvoice()
{
    MakeAdvanceInvoice(true);
}

double TD0801DocForm::ContractRate(const QHash<int, TDocument::TContractVat>& rates, int contractId)
{
    // A contract missing from the table gives a default-made answer and no exception.
    const TDocument::TContractVat answer = rates.value(contractId);
    // Besides giving the rate, this sets the journal's basis document. With several contracts the
    // calls follow the order of the records, so the last one that has a document wins.
    if (answer.LastDocumentId != 0)
        WriteValue(Document->JournalRecord, QStringLiteral("_IDDOCOSN_"), cds::Value(answer.LastDocumentId));
    return answer.Rate;
}

// The set has to be in edit or insert state already, as it is in WMFillFromRegister, because
// nothing is opened or posted here.
void TD0801DocForm::DefaultKosguInto(TDnDataSet* set, const QString& side, TAnalitFrame* frame, int accountId)
{
    TAppConsole* console = AppConsole();
    if (!console || !frame)
        return;
    int slot = 0, kosgu = 0;
    console->DefaultKOSGUForAccount(accountId, frame->KOSGUSide == QStringLiteral("1"), slot, kosgu);
    // The analytics have five slots, so a slot outside 1 to 5 or an id of 0 writes nothing. Slot 3
    // on side "KS" goes to _IDANL3KS_.
    if (slot >= 1 && slot <= 5 && kosgu != 0)
        set->SetFieldValue(QStringLiteral("_IDANL%1%2_").arg(slot).arg(side), cds::Value(kosgu));
}

void TD0801DocForm::WMFillFromRegister(const std::vector<TKagRow>& records)
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!journal || !header || !rows || HeaderReadOnly() || rows->ctClientDataSet1->ReadOnly())
        return;
    if (ctPageControl->currentIndex() != ctPageControl->indexOf(ctTabSheetHeader)) {
        ShowMessageBox(QStringLiteral("Для импорта необходимо, чтобы вкладка документа = 'Заголовок'!"),
                       QStringLiteral("Контроль документа"), MB_ICONERROR);
        return;
    }
    // The records taken: an amount assigned and an account the credit frame allows.
    const QString ifin = Text(journal->GetFieldValue(QStringLiteral("_IFIN_")));
    std::vector<const TKagRow*> taken;
    // When the credit frame has no data set there is no filter to ask, and the amount alone
    // decides. The list keeps pointers into the caller's records, so these must not change until
    // the method returns.
    for (const TKagRow& r : records)
        if (r.SumPay != 0 && (!ctAnalitFrameKS->DataSet() || ctAnalitFrameKS->ctAccountFrame->AccountFitsFilter(r.IdAcc, ifin)))
            taken.push_back(&r);
    // Nothing taken: the rows and sums stay as they were.
    if (taken.empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on leaving the method by whatever road. It is declared before the busy
    // guard and is therefore released after it.
    struct TCursor
    {
        ~TCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    TFillBusy busy(this, Commands.get(), {Commands->Action(QStringLiteral("cmdMakeActions")),
                                          Commands->Action(QStringLiteral("cmdRegisterKAG"))},
                   rows);
    const bool included = Flag(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_")));
    // Everything the rows need is worked out before the old rows go.
    struct TNewRow
    {
        const TKagRow* Record;
        double Sum, Vat;
    };
    std::vector<TNewRow> fresh;
    QList<int> contracts;
    for (const TKagRow* r : taken)
        contracts << r->IdDog;
    // The rates of all the contracts are fetched in one call, so the loop below needs no lookup of
    // its own for a record.
    const QHash<int, TDocument::TContractVat> rates = Document->ContractVatRates(Issue, contracts);
    for (const TKagRow* r : taken) {
        // The register keeps its amounts in ten-thousandths.
        const double pay = MoneyToDouble(r->SumPay);
        const double rate = ContractRate(rates, r->IdDog);
        const double vat = IncludedTaxAmount(pay, rate);
        // The sum follows the document's mark. With 1200 paid and 200 of VAT in it, Sum is 1200
        // when the VAT is included and 1000 when it is not; the VAT is 200 in both cases.
        fresh.push_back({r, included ? pay : RoundByFactor(100, pay - vat), vat});
    }
    // The first record gives the header's credit account and the journal's sums.
    const TKagRow& first = *fresh.front().Record;
    if (!ctAnalitFrameKS->isHidden() && ctAnalitFrameKS->DataSet()) {
        header->Edit();
        header->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(first.IdAcc));
        // The columns are numbered from 1 and the array from 0, so _IDANL1KS_ takes Anl[0].
        for (int n = 1; n <= 5; ++n)
            header->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(n), cds::Value(first.Anl[size_t(n - 1)]));
        // Comes after the loop because the default replaces one of the five values just copied;
        // before it, the copy would overwrite the default.
        DefaultKosguInto(header, QStringLiteral("KS"), ctAnalitFrameKS, first.IdAcc);
        header->Post();
    }
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(fresh.front().Sum));
    journal->SetFieldValue(QStringLiteral("_DOCNDS_"), cds::Value(fresh.front().Vat));
    journal->Post();
    // The rows replaced in memory; they reach the database with the document's write.
    rows->SetControlsEnabled(false);
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    c->First();
    // The loop has no Next call: deleting moves the cursor on to the following record, and an
    // extra step would skip every second row.
    while (!c->Eof())
        c->Delete();
    const int connect = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    int done = 0;
    for (const TNewRow& n : fresh) {
        // The number is taken before Insert, so the blank new row plays no part in finding it.
        const int npp = Document->NextRowNpp();
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
        // The credit side comes from the register's record, since records may have different
        // accounts; the debit and "BS" sides repeat the header. Sides whose frame is hidden or has
        // no data set are passed over, so fields the document does not use stay untouched.
        for (auto [frame, side, fromRecord] : {std::tuple{ctAnalitFrameEltBS, "BS", false}, std::tuple{ctAnalitFrameEltKS, "KS", true},
                                               std::tuple{ctAnalitFrameEltDS, "DS", false}}) {
            const QString s = QString::fromLatin1(side);
            if (frame->isHidden() || !frame->DataSet())
                continue;
            const QString acc = QStringLiteral("_IDACC") + s + QLatin1Char('_');
            rows->SetFieldValue(acc, fromRecord ? cds::Value(n.Record->IdAcc) : header->GetFieldValue(acc));
            for (int k = 1; k <= 5; ++k) {
                const QString anl = QStringLiteral("_IDANL%1%2_").arg(k).arg(s);
                rows->SetFieldValue(anl, fromRecord ? cds::Value(n.Record->Anl[size_t(k - 1)]) : header->GetFieldValue(anl));
            }
            // Follows the copying of the analytics for the same reason as in the header.
            if (fromRecord)
                DefaultKosguInto(rows, s, frame, n.Record->IdAcc);
        }
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(n.Sum));
        rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(n.Vat));
        rows->Post();
        busy.Progress(++done, int(fresh.size()));
    }
    // The cursor goes to the first row while the controls are still off, so the grid is drawn
    // once, in its final state.
    rows->First();
    rows->SetControlsEnabled(true);
    Modified = true;
    // Up to now the journal held the sums of the first record alone. This brings the totals into
    // line with all the new rows, so it has to come last.
    cmdCheckSumInDocumentExecute();
}

void TD0801DocForm::DocOsnChosen()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!journal || journal->ctClientDataSet1->ReadOnly())
        return;
    const int basisId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_")));
    if (basisId == 0)
        return;
    // A second document object is loaded just to read from it, and it is released on every way out
    // of the method.
    std::unique_ptr<TDocument> basis(new TDocument(nullptr, QString(), basisId, false, false));
    if (!basis->Loaded || !basis->JournalRecord || basis->JournalRecord->RecordCount() == 0)
        return;
    const QString title = QStringLiteral("Режим ввода на основании");
    // The counterparty is taken from the basis document's header when that has the column,
    // otherwise from its journal record.
    const int basisParty = basis->Header && HasColumn(basis->Header, QStringLiteral("IDKAG_"))
                               ? RefIdOf(basis->HeaderValue(QStringLiteral("_IDKAG_")))
                               : RefIdOf(basis->JournalValue(QStringLiteral("_IDKAG_")));
    // The two ids have to be equal, so a document with no counterparty yet is refused too if the
    // basis has one: 0 against 15 fails, 0 against 0 passes.
    if (RefIdOf(journal->GetFieldValue(QStringLiteral("_IDKAG_"))) != basisParty) {
        ShowMessageBox(CounterpartyMismatchText(), title, MB_ICONERROR);
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(0));
        ctDocChoiceFrameDocOsn->ShowDocument(0);
        return;
    }
    // Stands before the first write to the header and the sums, so a basis with accounts that are
    // not allowed changes neither.
    if (basis->Header && !CheckAccountsAllowed(false, QStringLiteral("KS"), QStringLiteral("KS"), basis->Header, false))
        return;
    if (header && basis->Header && !ctAnalitFrameKS->isHidden() && ctAnalitFrameKS->DataSet() &&
        HasColumn(basis->Header, QStringLiteral("IDACCKS_"))) {
        header->Edit();
        header->SetFieldValue(QStringLiteral("_IDACCKS_"), basis->HeaderValue(QStringLiteral("_IDACCKS_")));
        for (int n = 1; n <= 5; ++n) {
            const QString key = QStringLiteral("_IDANL%1KS_").arg(n);
            // mid(1) drops the leading underscore, "_IDANL1KS_" becoming "IDANL1KS_", because
            // HasColumn wants the bare name. Analytics the basis lacks keep their present values.
            if (HasColumn(basis->Header, key.mid(1)))
                header->SetFieldValue(key, basis->HeaderValue(key));
        }
        header->Post();
    }
    // Sums already entered are kept, as only those still at zero are taken from the basis.
    TakeBasisJournalSums(journal, basis.get());
    ctDocChoiceFrameDocOsn->ShowDocument(basisId);
    Modified = true;
    ShowValues();
}
