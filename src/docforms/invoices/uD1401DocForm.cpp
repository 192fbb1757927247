/*
 * Builds and runs one form for both issued and received invoices; the document's kind sets Issued,
 * which picks the visible panel, the allowed basis documents and the source of the invoice number.
 * The constructor creates the header and row controls first and binds them to the document's data
 * sets, then adds the commands and shows the stored values. After that, edits, check boxes and
 * book choices write into the header or the current row, and the idle step keeps dependent
 * controls and the additional sheet's date in line. Choosing a basis document arrives as an event
 * and copies its rows and header fields into this invoice. Writing commits open edits and stamps
 * the invoice number into the journal record before the base class saves.
 */
#include "docforms/invoices/uD1401DocForm.h"

#include "docforms/invoices/uInvoiceRowRules.h"

#include "docforms/cash/uCashFormKit.h"
#include "docforms/settlements/uSettleFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CashFormKit;

namespace {

// The constructor compares the document's kind with this text; another kind, or a form without a
// document, is handled as a received invoice.
const QString kIssuedKind = QStringLiteral("СФ_ВЫДАННЫЙ");

// A row of labelled widgets side by side, as one line of a form layout.
QWidget* Line(QWidget* parent, QFormLayout* layout, const QString& caption, const QList<QWidget*>& widgets,
              const QStringList& labels)
{
    // The widgets may arrive without a parent: they are moved under the new line widget, which
    // then owns and deletes them. The stretch at the end keeps them at the left when the form is
    // wider than they need.
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < widgets.size(); ++i) {
        // A label stands before the widget with the same index, and the list may be shorter than
        // the widgets. With labels "", "№: " and "дата" the first of three widgets gets none, and
        // an empty list gives no labels at all.
        if (i < labels.size() && !labels[i].isEmpty())
            h->addWidget(new QLabel(labels[i], line));
        widgets[i]->setParent(line);
        h->addWidget(widgets[i]);
    }
    h->addStretch();
    layout->addRow(caption, line);
    return line;
}

// The edit is returned without a parent, so the caller must hand it to Line or set a parent
// itself; until then nothing owns it. NamedCheck below works the same way.
QLineEdit* NamedEdit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* NamedCheck(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

// Each entry is a document kind and a number joined by "=", and the list goes to the basis frame's
// DocKinds. CopyBasisRows compares the same kind names to find the book of the items, so a goods
// kind added here needs a branch there too, or its rows arrive with an empty name and unit 0.
// Kinds beginning with "СФ_" are copied as invoices.
QStringList TD1401DocForm::BasisKinds(bool issued)
{
    if (issued)
        return {QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ=0"), QStringLiteral("ВЫБЫТИЕ_МПЗ=1"), QStringLiteral("РЕАЛИЗАЦИЯ_ОС=2"),
                QStringLiteral("СФ_ВЫДАННЫЙ=3")};
    return {QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ=0"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ=1"), QStringLiteral("ПОСТУПЛЕНИЕ_ОС=2"),
            QStringLiteral("СФ_ПОЛУЧЕННЫЙ=3")};
}

// StampInvoice both writes this letter into _SFTYPE_ and compares it with the stored one, so a
// changed letter makes existing invoices be stamped again at their next write.
QString TD1401DocForm::InvoiceType(bool issued)
{
    return issued ? QStringLiteral("Р") : QStringLiteral("П");
}

TD1401DocForm::TD1401DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Must be set before BuildHeader, which reads it to hide one of the two panels and to choose
    // the basis kinds.
    Issued = Document && Document->Kind == kIssuedKind;
    if (TAppConsole* console = AppConsole()) {
        // The box is emptied first so that entries already in it do not stay beside the console's
        // list. Without a console it is left as the base made it.
        ctDBComboBoxIFin->clear();
        console->FillFinancingSources(ctDBComboBoxIFin, true);
    }
    // The VAT panel: no "VAT included" mark; the rate stands in brackets after the amount.
    if (ctDBCheckBoxDocNDSVtc) {
        // The mark is hidden but stays in the layout, so its index still gives the place for the
        // bracket: right after it. The idle step hides the mark again if it has reappeared.
        ctDBCheckBoxDocNDSVtc->hide();
        if (auto* h = qobject_cast<QHBoxLayout*>(ctPanelDocNalog->layout())) {
            auto* bracket = new QLabel(QStringLiteral("("), ctPanelDocNalog);
            bracket->setObjectName(QStringLiteral("ctLabelNDSSt"));
            h->insertWidget(h->indexOf(ctDBCheckBoxDocNDSVtc) + 1, bracket);
        }
    }
    if (ctPanelCur)
        ctPanelCur->hide();
    // Both pages are built before anything below runs: the default account needs the account
    // frame, and the idle rules use check boxes from the header and from the row page without
    // testing them for null.
    BuildHeader();
    BuildRowPage();
    RowRules = new TInvoiceRowRules(Document, this);

    // Until this is set, an idle step stops after the base's part, so the rules of this form do
    // not run on a half-built window.
    Commands = std::make_unique<TDocFormCommands>(this, SettleFormKit::DocumentCommands(this, true, false));
    Commands->BindBottomButtons(this);

    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (header)
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"), RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                                     ctRefChoiceFrameLS);
    // Side marks of the budget codes: an issued invoice credits the header side, a received one debits it.
    CashFormKit::SetSideMarks(this, !Issued, true);
    // The edits bound above show the stored invoice (the base showed its own before they existed).
    ShowValues();
    // The check boxes and the method buttons are not bound through BindEdit; they have their own
    // reader, which is why it is called next to ShowValues here and in other places.
    ShowOwnChecks();
    // Run once by hand so the command states are right without waiting for the first idle step.
    ApplicationEvents1Idle();
}

TD1401DocForm::~TD1401DocForm()
{
    // Focus is given up while the form is still whole, because losing it can start the exit
    // handlers in eventFilter, and these need the frames and the document.
    ReleaseFocus(this);
    if (ctDocChoiceFrameDocOsn)
        ctDocChoiceFrameDocOsn->Done();
}

void TD1401DocForm::BindOwnCheck(QCheckBox* box, TDnDataSet* set, const QString& key)
{
    // Keys carry a leading underscore that column names lack: "_ISGIVEN_" is looked up as
    // "ISGIVEN_". A box without its data set or column is disabled and not entered in FChecksOwn,
    // so ShowOwnChecks leaves it alone.
    if (!set || !HasColumn(set, key.mid(1))) {
        box->setEnabled(false);
        return;
    }
    FChecksOwn.insert(box, {set, key});
    box->setEnabled(!set->ctClientDataSet1->ReadOnly());
    // The signal is clicked and not toggled because ShowOwnChecks calls setChecked, which emits
    // toggled but not clicked. With toggled, merely showing a record would write to it and mark
    // the document as modified.
    connect(box, &QCheckBox::clicked, this, [this, box, set, key](bool on) {
        // By now the click has already changed the box on the screen. When the value cannot be
        // stored, the box is put back to what the data set holds.
        if (set->RecordCount() == 0 || set->ctClientDataSet1->ReadOnly()) {
            ShowOwnChecks();
            return;
        }
        WriteValue(set, key, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        Modified = true;
        Q_UNUSED(box);
    });
}

// Called once for the receipt panel and once for the issue panel; both groups write the same
// header field _SPOSOB_, and just one of them is on a visible panel. The groups are collected in
// FRadios so that ShowOwnChecks can mark the stored choice in both.
QGroupBox* TD1401DocForm::AddSposobGroup(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(group);
    QList<QRadioButton*> buttons;
    const QStringList items = {QStringLiteral("На бумажном носителе"), QStringLiteral("В электронном виде")};
    TDnDataSet* header = Document ? Document->Header : nullptr;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], group);
        b->setObjectName(QString::fromLatin1(name) + QString::number(i));
        h->addWidget(b);
        buttons.append(b);
        // The stored value is the button's index plus one, as text: paper gives "1" and electronic
        // gives "2". ShowOwnChecks relies on the same numbering, so the order of the captions must
        // not change.
        const QString value = QString::number(i + 1);
        connect(b, &QRadioButton::clicked, this, [this, header, value] {
            if (!header || header->RecordCount() == 0 || header->ctClientDataSet1->ReadOnly()) {
                ShowOwnChecks();
                return;
            }
            WriteValue(header, QStringLiteral("_SPOSOB_"), cds::Value(value));
            Modified = true;
        });
    }
    layout->addRow(group);
    FRadios.append({group, buttons});
    return group;
}

// Works in two halves: the controls are created whether or not the document has a header, and the
// bindings, handlers and event filters follow only when it has one. A form without a document
// therefore still has its controls, but editing them stores nothing.
void TD1401DocForm::BuildHeader()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* ls = AddFormPanel(ctPanelHeader, form, "ctPanelLS", &ctPanelLS);
    ctRefChoiceFrameLS = AddRefFrame(ctPanelLS, ls, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    QFormLayout* kag = AddFormPanel(ctPanelHeader, form, "ctPanelKAG", &ctPanelKAG);
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelKAG, kag, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), header,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    QFormLayout* dog = AddFormPanel(ctPanelHeader, form, "ctPanelDOG", &ctPanelDOG);
    ctRefChoiceFrameDOG = AddRefFrame(ctPanelDOG, dog, "ctRefChoiceFrameDOG", QStringLiteral("Договор:"), header,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));

    QFormLayout* osn = AddFormPanel(ctPanelHeader, form, "ctPanelDocOsn", &ctPanelDocOsn);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(ctPanelDocOsn);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    ctDBEditDocOsnNum = NamedEdit("ctDBEditDocOsnNum");
    ctDBEditDocOsnDate = NamedEdit("ctDBEditDocOsnDate");
    Line(ctPanelDocOsn, osn, QStringLiteral("Док.осн.:"), {ctDocChoiceFrameDocOsn, ctDBEditDocOsnNum, ctDBEditDocOsnDate},
         {QString(), QStringLiteral("№: "), QStringLiteral("дата")});

    QFormLayout* marks = AddFormPanel(ctPanelHeader, form, "ctPanelDopList", &ctPanelDopList);
    ctDBCheckBoxDopList = NamedCheck("ctDBCheckBoxDopList", QStringLiteral("В доп. лист"));
    ctDBEditDopList = NamedEdit("ctDBEditDopList");
    Line(ctPanelDopList, marks, QString(), {ctDBCheckBoxDopList, ctDBEditDopList}, {QString(), QStringLiteral("На дату")});
    ctDBCheckBoxIsIsprav = NamedCheck("ctDBCheckBoxIsIsprav", QStringLiteral("Исправление    №"));
    ctDBEditIspravNum = NamedEdit("ctDBEditIspravNum");
    ctDBEditIspravDate = NamedEdit("ctDBEditIspravDate");
    ctDBCheckBoxCorect = NamedCheck("ctDBCheckBoxCorect", QStringLiteral("Корректировка"));
    Line(ctPanelDopList, marks, QString(), {ctDBCheckBoxIsIsprav, ctDBEditIspravNum, ctDBEditIspravDate, ctDBCheckBoxCorect},
         {QString(), QString(), QStringLiteral("от"), QString()});

    // The receipt panel and the issue panel; the one that does not apply is hidden.
    QFormLayout* prihod = AddFormPanel(ctPanelHeader, form, "ctPanelPrihod", &ctPanelPrihod);
    ctDBEditSFPostNum = NamedEdit("ctDBEditSFPostNum");
    ctDBEditSFPostDate = NamedEdit("ctDBEditSFPostDate");
    Line(ctPanelPrihod, prihod, QStringLiteral("№ СФ пост.:"), {ctDBEditSFPostNum, ctDBEditSFPostDate}, {QString(), QStringLiteral("от")});
    ctDBEditOprDate = NamedEdit("ctDBEditOprDate");
    ctDBEditOplDate = NamedEdit("ctDBEditOplDate");
    Line(ctPanelPrihod, prihod, QStringLiteral("Оприходов.:"), {ctDBEditOprDate, ctDBEditOplDate}, {QString(), QStringLiteral("Оплачено:")});
    ctDBEditNDSCodePrihod = AddEdit(ctPanelPrihod, prihod, "ctDBEditNDSCodePrihod", QStringLiteral("Код вида операции:"));
    ctDBCheckBoxIsMakeEnt = NamedCheck("ctDBCheckBoxIsMakeEnt", QStringLiteral("Не формировать проводки"));
    ctDBCheckBoxIsPrihodAvans = NamedCheck("ctDBCheckBoxIsPrihodAvans", QStringLiteral("Авансовый СФ"));
    Line(ctPanelPrihod, prihod, QString(), {ctDBCheckBoxIsMakeEnt, ctDBCheckBoxIsPrihodAvans}, {});
    ctDBRadioGroupSposobPrihod = AddSposobGroup(ctPanelPrihod, prihod, "ctDBRadioGroupSposobPrihod", QStringLiteral(" Способ получения "));

    QFormLayout* rashod = AddFormPanel(ctPanelHeader, form, "ctPanelRashod", &ctPanelRashod);
    ctDBEditPDNum = NamedEdit("ctDBEditPDNum");
    ctDBEditPDDate = NamedEdit("ctDBEditPDDate");
    Line(ctPanelRashod, rashod, QStringLiteral("№ пл.док.:"), {ctDBEditPDNum, ctDBEditPDDate}, {QString(), QStringLiteral("от")});
    ctDBEditRashOplDate = NamedEdit("ctDBEditRashOplDate");
    ctDBEditDateVist = NamedEdit("ctDBEditDateVist");
    Line(ctPanelRashod, rashod, QStringLiteral("Оплачено:"), {ctDBEditRashOplDate, ctDBEditDateVist}, {QString(), QStringLiteral("Выставлено:")});
    ctDBEditNDSCodeRashod = AddEdit(ctPanelRashod, rashod, "ctDBEditNDSCodeRashod", QStringLiteral("Код вида операции:"));
    ctDBCheckBoxIsGiven = NamedCheck("ctDBCheckBoxIsGiven", QStringLiteral("Выдано покупателю"));
    ctDBCheckBoxRashIsMakeEnt = NamedCheck("ctDBCheckBoxRashIsMakeEnt", QStringLiteral("Не формировать проводки"));
    ctDBCheckBoxIsAvans = NamedCheck("ctDBCheckBoxIsAvans", QStringLiteral("Авансовый СФ"));
    Line(ctPanelRashod, rashod, QString(), {ctDBCheckBoxIsGiven, ctDBCheckBoxRashIsMakeEnt, ctDBCheckBoxIsAvans}, {});
    ctDBRadioGroupSposobRashod = AddSposobGroup(ctPanelRashod, rashod, "ctDBRadioGroupSposobRashod", QStringLiteral(" Способ выставления "));
    // The issue panel takes the place of the receipt panel.
    QWidget* unused = Issued ? ctPanelPrihod : ctPanelRashod;
    // Both panels are built for either kind of invoice, so the binding tables below can name all
    // controls without null checks. The panel not in use is hidden as a widget and also as a row
    // of the form layout, so that it leaves no gap.
    unused->hide();
    form->setRowVisible(unused, false);

    // The page "Информация": consignor and consignee.
    {
        // A widget can have just one layout, so one already present on the page is reused. The new
        // panel goes to the top if that is a box layout; other layouts can only take it through
        // addWidget.
        QLayout* info = ctTabSheetInfo->layout() ? ctTabSheetInfo->layout() : new QVBoxLayout(ctTabSheetInfo);
        auto* panel = new QWidget(ctTabSheetInfo);
        panel->setObjectName(QStringLiteral("ctPanelGR"));
        auto* l = new QFormLayout(panel);
        ctRefChoiceFrameGRO = AddRefFrame(panel, l, "ctRefChoiceFrameGRO", QStringLiteral("Гр.отправитель:"), header,
                                          QStringLiteral("IDGRO_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
        ctRefChoiceFrameGRP = AddRefFrame(panel, l, "ctRefChoiceFrameGRP", QStringLiteral("Гр.получатель:"), header,
                                          QStringLiteral("IDGRP_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
        if (auto* box = qobject_cast<QBoxLayout*>(info))
            box->insertWidget(0, panel);
        else
            info->addWidget(panel);
    }

    if (!header)
        return;
    // _NDSCODE_ and _OPLDATE_ appear twice because the receipt and the issue panel each have an
    // edit for them. The two edits share one field, and only the one on the visible panel can be
    // typed into.
    const std::pair<QLineEdit*, const char*> bound[] = {
        {ctDBEditDocOsnNum, "_DOCOSNNUM_"}, {ctDBEditDocOsnDate, "_DOCOSNDAT_"}, {ctDBEditDopList, "_DLDATE_"},
        {ctDBEditIspravNum, "_ISPRAVNUM_"}, {ctDBEditIspravDate, "_ISPAVDATE_"}, {ctDBEditSFPostNum, "_SFPNUM_"},
        {ctDBEditSFPostDate, "_SFPDATE_"},  {ctDBEditOprDate, "_OPRDATE_"},     {ctDBEditOplDate, "_OPLDATE_"},
        {ctDBEditNDSCodePrihod, "_NDSCODE_"}, {ctDBEditPDNum, "_PDNUM_"},        {ctDBEditPDDate, "_PDDATE_"},
        {ctDBEditRashOplDate, "_OPLDATE_"}, {ctDBEditDateVist, "_DATEVIST_"},   {ctDBEditNDSCodeRashod, "_NDSCODE_"}};
    for (auto [edit, key] : bound)
        BindEdit(edit, header, QString::fromLatin1(key));
    // As with the edits, _ISMAKEENT_ and _ISAVANS_ have a box on each panel; ShowOwnChecks sets
    // both from the same field.
    const std::pair<QCheckBox*, const char*> checks[] = {
        {ctDBCheckBoxDopList, "_ISDOPLIST_"}, {ctDBCheckBoxIsIsprav, "_ISISPRAV_"},   {ctDBCheckBoxCorect, "_ISCORECT_"},
        {ctDBCheckBoxIsMakeEnt, "_ISMAKEENT_"}, {ctDBCheckBoxIsPrihodAvans, "_ISAVANS_"}, {ctDBCheckBoxIsGiven, "_ISGIVEN_"},
        {ctDBCheckBoxRashIsMakeEnt, "_ISMAKEENT_"}, {ctDBCheckBoxIsAvans, "_ISAVANS_"}};
    for (auto [box, key] : checks)
        BindOwnCheck(box, header, QString::fromLatin1(key));

    // A choice from the book and leaving the edit lead to the same handler, the second through
    // eventFilter. One choice can thus run it twice, so the handlers must bear being repeated.
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    ctRefChoiceFrameDOG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameDOGExit(); };
    ctRefChoiceFrameLS->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameLSExit(); };
    // The filter sits on the inner edit because that is the widget that receives the focus events,
    // not the frame around it.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameKAG, ctRefChoiceFrameDOG, ctRefChoiceFrameLS})
        if (f->ctDBEdit)
            f->ctDBEdit->installEventFilter(this);
    for (QLineEdit* e : {ctDBEditDocDate, ctDBEditDocOsnDate, ctDBEditIspravDate})
        if (e)
            connect(e, &QLineEdit::editingFinished, this, [this] { ctDBEditDocDateExit(); });

    // The frame is tied to the header field IDDOCOSN_, and DocOsnChosen later reads the chosen
    // document from that field and not from the frame. The field must therefore hold the new id
    // before the event of the choice is handled.
    ctDocChoiceFrameDocOsn->DataSource = header;
    ctDocChoiceFrameDocOsn->DataField = QStringLiteral("IDDOCOSN_");
    ctDocChoiceFrameDocOsn->OwnerJournalRecord = Document->JournalRecord;
    ctDocChoiceFrameDocOsn->Init(QString(), objectName(), false);
    ctDocChoiceFrameDocOsn->DocKinds = BasisKinds(Issued);
    ctDocChoiceFrameDocOsn->InvoiceMode = true;
    ctDocChoiceFrameDocOsn->ctDBEdit->installEventFilter(this);
    ctDocChoiceFrameDocOsn->ShowDocument(RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOCOSN_"))));
}

// Like the header, the row page is built even when the document has no rows, and is bound only
// when it has them. The bound edits and the check box then belong to whichever row is current.
void TD1401DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    QWidget* panel = row->parentWidget();
    QFormLayout* npp = AddFormPanel(panel, row, "ctPanelNpp", &ctPanelNpp);
    ctDBEditEltNpp = AddEdit(ctPanelNpp, npp, "ctDBEditEltNpp", QStringLiteral("№ п/п"));
    // The row number has its edit and is bound like the others, but its panel starts hidden.
    ctPanelNpp->hide();

    auto* descr = new QGroupBox(QStringLiteral(" Наименование "), panel);
    descr->setObjectName(QStringLiteral("ctGroupBoxDescr"));
    auto* dl = new QHBoxLayout(descr);
    ctDBEditEltDescr = NamedEdit("ctDBEditEltDescr");
    ctDBEditEltDescr->setParent(descr);
    dl->addWidget(ctDBEditEltDescr);
    ctEnumChoiceFrameEdIzm = new TEnumChoiceFrame(descr);
    ctEnumChoiceFrameEdIzm->setObjectName(QStringLiteral("ctEnumChoiceFrameEdIzm"));
    ctEnumChoiceFrameEdIzm->ctLabel->setText(QStringLiteral("ЕИ.:"));
    ctEnumChoiceFrameEdIzm->ctLabel->hide();
    ctEnumChoiceFrameEdIzm->TableKey = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ");
    dl->addWidget(ctEnumChoiceFrameEdIzm);
    row->addRow(descr);

    ctDBEditEltCol = AddEdit(panel, row, "ctDBEditEltCol", QStringLiteral("Количество:"));
    ctDBEditEltSumEd = AddEdit(panel, row, "ctDBEditEltSumEd", QStringLiteral("Цена ед.:"));
    ctDBEditEltSum = AddEdit(panel, row, "ctDBEditEltSum", QStringLiteral("Сумма:"));
    ctDBEditEltStNDS = NamedEdit("ctDBEditEltStNDS");
    ctDBCheckBoxPrihodEltIsNoNDS = NamedCheck("ctDBCheckBoxPrihodEltIsNoNDS", QStringLiteral("НДС нет "));
    Line(panel, row, QStringLiteral("НДС (%):"), {ctDBEditEltStNDS, ctDBCheckBoxPrihodEltIsNoNDS}, {});
    // Starts hidden; IdleRules shows it when the document carries VAT and the current row's rate
    // is 0.
    ctDBCheckBoxPrihodEltIsNoNDS->hide();
    ctDBEditEltNDS = AddEdit(panel, row, "ctDBEditEltNDS", QStringLiteral("НДС:"));
    ctDBEditEltExcise = AddEdit(panel, row, "ctDBEditEltExcise", QStringLiteral("Акциз (в т.ч.):"));
    ctDBEditEltSumFull = AddEdit(panel, row, "ctDBEditEltSumFull", QStringLiteral("Итого:"));
    // The two boxes differ just in name, caption and the member that receives the edit, so the
    // loop takes the member's address. The edit's name is derived from the box's: "ctGroupBoxGTD"
    // becomes "ctDBEditEltGTD".
    for (auto [name, caption, edit] : {std::tuple{"ctGroupBoxGTD", " ГТД ", &ctDBEditEltGTD},
                                       std::tuple{"ctGroupBoxCountry", " Страна происх. ", &ctDBEditEltCountry}}) {
        auto* g = new QGroupBox(QString::fromUtf8(caption), panel);
        g->setObjectName(QString::fromLatin1(name));
        auto* l = new QHBoxLayout(g);
        *edit = new QLineEdit(g);
        (*edit)->setObjectName(QString::fromLatin1(name).replace(QStringLiteral("ctGroupBox"), QStringLiteral("ctDBEditElt")));
        l->addWidget(*edit);
        row->addRow(g);
    }

    if (!rows)
        return;
    const std::pair<QLineEdit*, const char*> bound[] = {
        {ctDBEditEltNpp, "_NPP_"},       {ctDBEditEltDescr, "_DESCR_"}, {ctDBEditEltCol, "_COL_"},
        {ctDBEditEltSumEd, "_SUMED_"},   {ctDBEditEltSum, "_SUM_"},     {ctDBEditEltStNDS, "_STNDS_"},
        {ctDBEditEltNDS, "_NDS_"},       {ctDBEditEltExcise, "_EXCISE_"}, {ctDBEditEltSumFull, "_SUMFULL_"},
        {ctDBEditEltGTD, "_GTD_"},       {ctDBEditEltCountry, "_COUNTRY_"}};
    for (auto [edit, key] : bound)
        BindEdit(edit, rows, QString::fromLatin1(key));
    // The values the rules wrote show as soon as an edit is left.
    for (QLineEdit* e : {ctDBEditEltCol, ctDBEditEltSumEd, ctDBEditEltSum, ctDBEditEltStNDS, ctDBEditEltNDS})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            ShowValues();
            ShowOwnChecks();
        });
    // A row table may lack the unit column; the frame then stays unbound instead of being tied to
    // a missing field.
    if (HasColumn(rows, QStringLiteral("IDEIZM_")))
        ctEnumChoiceFrameEdIzm->Bind(rows, QStringLiteral("IDEIZM_"));
    BindOwnCheck(ctDBCheckBoxPrihodEltIsNoNDS, rows, QStringLiteral("_ISNONDS_"));
    // The check box does not follow the data set by itself, so a move to another row has to
    // refresh it, or it would go on showing the mark of the row just left.
    connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ShowOwnChecks(); });
}

// Carries values from the data sets to the check boxes and radio buttons, never the other way.
// Without a record the boxes are cleared, and a widget already in the right state is not touched,
// which matters because the idle step calls this again and again.
void TD1401DocForm::ShowOwnChecks()
{
    for (auto it = FChecksOwn.cbegin(); it != FChecksOwn.cend(); ++it) {
        TDnDataSet* set = it.value().Set;
        const bool on = set && set->RecordCount() > 0 && Flag(set->GetFieldValue(it.value().Key));
        if (it.key()->isChecked() != on)
            it.key()->setChecked(on);
    }
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // No header record, no such column and an empty field all give an empty text here. It matches
    // neither "1" nor "2", so no button is marked.
    const QString sposob = header && header->RecordCount() > 0 && HasColumn(header, QStringLiteral("SPOSOB_"))
                               ? Text(header->GetFieldValue(QStringLiteral("_SPOSOB_")))
                               : QString();
    for (const auto& [group, buttons] : FRadios)
        for (int i = 0; i < buttons.size(); ++i) {
            const bool on = sposob == QString::number(i + 1);
            if (buttons[i]->isChecked() != on) {
                // Qt does not let the checked button of an auto-exclusive group be unchecked by
                // itself. Exclusivity is lifted for the moment of the change so that a group can
                // return to no choice, for instance when the stored "1" has become empty.
                buttons[i]->setAutoExclusive(false);
                buttons[i]->setChecked(on);
                buttons[i]->setAutoExclusive(true);
            }
        }
}

// Copies the document's own number and date into the invoice fields of the journal record,
// together with the type letter. Returns true only when something was written; a missing, empty or
// read-only journal record gives false and does not stop the save.
bool TD1401DocForm::StampInvoice()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0 || journal->ctClientDataSet1->ReadOnly())
        return false;
    const QString type = InvoiceType(Issued);
    const QString number = Text(journal->GetFieldValue(QStringLiteral("_DOCNUM_")));
    const QDate date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    // With all three values already in place the record is not put in edit, so saving an unchanged
    // invoice adds no change to the journal. Two empty dates count as equal.
    if (Text(journal->GetFieldValue(QStringLiteral("_SFNUM_"))) == number &&
        journal->GetFieldValue(QStringLiteral("_SFDATE_")).toDate() == date &&
        Text(journal->GetFieldValue(QStringLiteral("_SFTYPE_"))) == type)
        return false;
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_SFTYPE_"), cds::Value(type));
    journal->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(number));
    // A document without a valid date gets an empty field, not an invalid date value.
    journal->SetFieldValue(QStringLiteral("_SFDATE_"), date.isValid() ? cds::Value(date) : cds::Value());
    journal->Post();
    return true;
}

bool TD1401DocForm::cmdWriteExecute()
{
    // Edits still open are committed first, so a number just typed is the one that gets stamped;
    // if that fails, nothing is written. The stamp comes before the base's write so that it is
    // saved with the rest.
    if (!CommitEdits())
        return false;
    StampInvoice();
    return TCustomDocumentForm::cmdWriteExecute();
}

bool TD1401DocForm::SyncJournalRecord()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header)
        return UpdateJournalCounterparty();
    // The journal record receives the counterparty, its name and the contract from the header. The
    // name is looked up in the book by the id each time, so it follows the current choice and not
    // an earlier text.
    const int kag = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    const QString name = Text(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, QStringLiteral("_DESCR_")));
    return UpdateJournalCounterparty(name, kag, RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_"))), 0);
}

void TD1401DocForm::RecalcDocumentTotals(bool fromVatChange)
{
    // With rows the document's VAT is the sum of the rows' own: a change of the document's rate or
    // VAT mark does not recompute the rows.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // An example: with three rows, a call made for a changed rate goes on to the base as false;
    // with an empty table the same call keeps its true.
    const bool hasRows = rows && rows->RecordCount() > 0;
    TCustomDocumentForm::RecalcDocumentTotals(hasRows ? false : fromVatChange);
}

void TD1401DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // The base's idle step has just run and may have shown the mark again, so it is hidden
    // afterwards.
    if (ctDBCheckBoxDocNDSVtc && !ctDBCheckBoxDocNDSVtc->isHidden())
        ctDBCheckBoxDocNDSVtc->hide();
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // The rules can write into the header, so they are kept to the active window; a form in the
    // background keeps its data as it is.
    if (IsActiveWindow())
        IdleRules();
}

// Runs at idle time, so each write in it stands behind a comparison: a field is changed only when
// it differs from what the rule wants. Without that, every step would write and refresh the form
// again.
void TD1401DocForm::IdleRules()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!header || header->RecordCount() == 0)
        return;
    ShowOwnChecks();
    const bool writable = !header->ctClientDataSet1->ReadOnly();
    const bool isprav = Flag(header->GetFieldValue(QStringLiteral("_ISISPRAV_")));
    const bool corect = Flag(header->GetFieldValue(QStringLiteral("_ISCORECT_")));
    // The two marks exclude each other: while _ISISPRAV_ is set the correction box is disabled,
    // and the other way round. To switch, the user has to clear the first mark before the second
    // can be set.
    ctDBCheckBoxIsIsprav->setEnabled(writable && !corect);
    ctDBCheckBoxCorect->setEnabled(writable && !isprav);
    // An empty rate also converts to 0, so a row whose rate has not been entered counts as one
    // without a rate.
    const bool rowWithoutRate = rows && rows->RecordCount() > 0 && rows->GetFieldValue(QStringLiteral("_STNDS_")).toDouble() == 0;
    ctDBCheckBoxPrihodEltIsNoNDS->setVisible(journal && Flag(journal->GetFieldValue(QStringLiteral("_ISNDS_"))) && rowWithoutRate);
    if (!writable || !HasColumn(header, QStringLiteral("DLDATE_")))
        return;
    const QDate sheet = header->GetFieldValue(QStringLiteral("_DLDATE_")).toDate();
    // The additional sheet's date lives only with its mark: clearing the mark empties the date.
    // With the mark set, the date remembered by CopyBasisHeader is put in and replaces another one
    // at the next step. If no basis has been copied while this form is open, there is no
    // remembered date and what the user typed stays.
    if (!Flag(header->GetFieldValue(QStringLiteral("_ISDOPLIST_")))) {
        if (!IsZeroDate(sheet)) {
            WriteValue(header, QStringLiteral("_DLDATE_"), cds::Value());
            ShowValues();
        }
    } else if (!IsZeroDate(FDopListDate) && sheet != FDopListDate) {
        WriteValue(header, QStringLiteral("_DLDATE_"), cds::Value(FDopListDate));
        ShowValues();
    }
}

void TD1401DocForm::ctRefChoiceFrameKAGExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->RecordCount() == 0 || header->ctClientDataSet1->ReadOnly())
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false);
    const int kag = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    // The consignee of an issued invoice, the consignor of a received one, is the counterparty until chosen.
    const QString partyKey = Issued ? QStringLiteral("_IDGRP_") : QStringLiteral("_IDGRO_");
    TRefChoiceFrame* partyFrame = Issued ? ctRefChoiceFrameGRP : ctRefChoiceFrameGRO;
    // Only an empty party is filled, so an earlier choice survives. If counterparty 15 is chosen
    // in an issued invoice with no consignee, the consignee becomes 15; changing the counterparty
    // to 22 later leaves the consignee at 15.
    if (kag != 0 && HasColumn(header, partyKey.mid(1)) && RefIdOf(header->GetFieldValue(partyKey)) == 0) {
        WriteValue(header, partyKey, cds::Value(kag));
        partyFrame->SyncToID(kag);
    }
    SettleFormKit::ClearContractOfAnotherParty(header, QStringLiteral("_IDDOG_"), kag, ctRefChoiceFrameDOG);
}

// The restriction is renewed each time the edit is entered and not once at construction, so it
// uses the organisation that the journal record holds at that moment.
void TD1401DocForm::ctRefChoiceFrameLSEnter()
{
    if (ctRefChoiceFrameLS->Reference)
        RestrictChoiceToOwner(ctRefChoiceFrameLS, RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
}

void TD1401DocForm::ctRefChoiceFrameLSExit()
{
    SyncAnalyticsWithField(QStringLiteral("_IDLS_"), false);
}

void TD1401DocForm::ctRefChoiceFrameDOGEnter()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // Read on entry for the same reason: the counterparty may have changed since the last visit.
    // Without a header record it is 0, and the choice is then restricted with no counterparty.
    const int kag = header && header->RecordCount() > 0 ? RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))) : 0;
    SettleFormKit::RestrictContractChoice(ctRefChoiceFrameDOG, kag, RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
}

void TD1401DocForm::ctRefChoiceFrameDOGExit()
{
    SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), false);
}

void TD1401DocForm::ctDocChoiceFrameDocOsnEnter()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const int kag = header && header->RecordCount() > 0 ? RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))) : 0;
    SettleFormKit::RestrictBasisChoice(ctDocChoiceFrameDocOsn, kag);
}

// Gives a received invoice the document's own number and date as the supplier's, until a number is
// there. With document number 45 and an empty _SFPNUM_ the field becomes 45; if the user then
// enters 118, leaving a date edit again changes nothing. The test looks at the number alone, and
// both fields are set together.
void TD1401DocForm::ctDBEditDocDateExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (Issued || !header || header->RecordCount() == 0 || header->ctClientDataSet1->ReadOnly())
        return;
    if (!Text(header->GetFieldValue(QStringLiteral("_SFPNUM_"))).isEmpty())
        return;
    header->Edit();
    header->SetFieldValue(QStringLiteral("_SFPNUM_"), cds::Value(Text(Document->JournalValue(QStringLiteral("_DOCNUM_")))));
    header->SetFieldValue(QStringLiteral("_SFPDATE_"), Document->JournalValue(QStringLiteral("_DOCDATE_")));
    header->Post();
    Modified = true;
    ShowValues();
}

// Fills the invoice from the document chosen as its basis, whose id is already in _IDDOCOSN_. The
// steps depend on each other: the user agrees, the old rows are dealt with, the basis is loaded
// and its counterparty compared, then rows and header are copied and the totals computed from the
// new rows.
void TD1401DocForm::DocOsnChosen()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!header || !rows || header->RecordCount() == 0 || header->ctClientDataSet1->ReadOnly())
        return;
    const int basisId = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOCOSN_")));
    if (basisId == 0)
        return;
    // Refusing to copy does not undo the choice: the id stays in the header and the frame shows
    // the document, so it serves as a reference only.
    if (ShowMessageBox(QStringLiteral("Ввести информацию по документу?"), windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ctDocChoiceFrameDocOsn->ShowDocument(basisId);
        return;
    }
    if (!AskClearTableParts(true))
        return;
    // The basis is a separate document object held for the length of this method; the smart
    // pointer releases it on each of the returns below.
    std::unique_ptr<TDocument> basis(new TDocument(nullptr, QString(), basisId, false, false));
    if (!basis->Loaded || !basis->JournalRecord || basis->JournalRecord->RecordCount() == 0)
        return;
    // A basis without a table part has no rows to copy, so it too stays as a plain reference.
    if (!basis->Rows) {
        ctDocChoiceFrameDocOsn->ShowDocument(basisId);
        return;
    }
    // An invoice may not rest on another counterparty's document: the user is told, and the link
    // is reset to 0 both in the field and in the frame. If neither side has a counterparty, both
    // ids are 0 and the check passes.
    if (RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))) != RefIdOf(basis->HeaderValue(QStringLiteral("_IDKAG_")))) {
        ShowMessageBox(CounterpartyMismatchText(), QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
        WriteValue(header, QStringLiteral("_IDDOCOSN_"), cds::Value(0));
        ctDocChoiceFrameDocOsn->ShowDocument(0);
        return;
    }
    const bool basisInvoice = basis->Kind.startsWith(QStringLiteral("СФ_"));
    const double curs = basis->JournalValue(QStringLiteral("_CURS_")).toDouble();
    // An empty or zero exchange rate counts as 1; multiplying by it would otherwise turn the
    // copied amounts into 0.
    const double rate = curs != 0 ? curs : 1;
    // A correcting invoice takes over quantities and amounts with the opposite sign, while the
    // unit price keeps its own.
    const double sign = Flag(header->GetFieldValue(QStringLiteral("_ISCORECT_"))) ? -1 : 1;
    CopyBasisRows(basis.get(), basisInvoice, rate, sign);
    CopyBasisHeader(basis.get(), basisInvoice);
    RowPageActive = true;
    Modified = true;
    // Called after the rows have been copied, as the document's totals come from them.
    RecalcDocumentTotals(false);
    ctDocChoiceFrameDocOsn->ShowDocument(basisId);
    ShowValues();
    ShowOwnChecks();
}

void TD1401DocForm::CopyBasisRows(TDocument* basis, bool basisInvoice, double rate, double sign)
{
    TDnDataSet* rows = Document->Rows;
    TDnDataSet* from = basis->Rows;
    // Names and units of a goods document's items come from the book of its kind.
    QString book;
    bool withUnit = true;
    if (!basisInvoice) {
        if (basis->Kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || basis->Kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"))
            book = QStringLiteral("NomDataSet");
        else if (basis->Kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ") || basis->Kind == QStringLiteral("ВЫБЫТИЕ_МПЗ"))
            book = QStringLiteral("MatDataSet");
        else if (basis->Kind == QStringLiteral("ПОСТУПЛЕНИЕ_ОС") || basis->Kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС")) {
            book = QStringLiteral("OSDataSet");
            // Items of this book are copied by name alone; their rows get unit 0.
            withUnit = false;
        }
    }
    TAppConsole* console = AppConsole();
    // Without a console or a known book this is null, and rows of a goods document are still
    // copied, with an empty name and unit 0.
    TDnDataSet* items = console && !book.isEmpty() ? console->DataSetByName(book) : nullptr;
    const int connect = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    auto value = [from](const char* key) { return from->GetFieldValue(QString::fromLatin1(key)); };
    auto amount = [from](const char* key) { return from->GetFieldValue(QString::fromLatin1(key)).toDouble(); };
    // The fields of a new row are written through the row rules' Write, and their order matters at
    // the end: _SUMFULL_ is added up from the _SUM_ and _NDS_ the row holds by then, so it must
    // follow both.
    auto set = [this](const char* key, const cds::Value& v) { RowRules->Write(QString::fromLatin1(key), v); };
    // isHidden tells whether the frame itself was hidden. isVisible would also be false when the
    // frame merely lies on a page that is not open, and the accounts would then be skipped.
    const bool creditShown = ctAnalitFrameEltKS && !ctAnalitFrameEltKS->isHidden();
    // The views follow once, after the last row.
    struct THold
    {
        TDnDataSet* Set;
        ~THold() { Set->SetControlsEnabled(true); }
    } hold{rows};
    // The guard object exists before the controls are switched off, so its destructor switches
    // them on again however the method ends, even through an exception.
    rows->SetControlsEnabled(false);
    cds::ClientDataSet* c = from->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // _CONNECT_ ties the new row to this document's journal id, and _OLDID_ keeps the id of
        // the basis row as text, so a copied row can be traced to its source.
        rows->Insert();
        set("_CONNECT_", cds::Value(connect));
        set("_OLDID_", cds::Value(QString::number(RefIdOf(value("_ID_")))));
        set("_NPP_", value("_NPP_"));
        if (basisInvoice) {
            set("_DESCR_", value("_DESCR_"));
            set("_IDEIZM_", value("_IDEIZM_"));
        } else {
            QString name;
            int unit = 0;
            const int item = RefIdOf(value("_IDNOM_"));
            // An item that is not in the book does not stop the copy: its row is added with its
            // amounts but no name or unit.
            if (items && item != 0 &&
                items->LocateRecord(QStringLiteral("_ID_"), cds::Value(item), true, cds::LocateDefault)) {
                name = Text(items->GetFieldValue(QStringLiteral("_DESCR_")));
                if (withUnit)
                    unit = RefIdOf(items->GetFieldValue(QStringLiteral("_IDEIZM_")));
            }
            set("_DESCR_", cds::Value(name));
            set("_IDEIZM_", cds::Value(unit));
        }
        // A goods document gives its price and sum from the FREE_ fields and no excise. For
        // example, price 100, quantity 3, sum 300 and VAT 60 at rate 2 in a correcting invoice
        // become price 200, quantity -3, sum -600 and VAT -120, and the full sum is -720.
        if (basisInvoice) {
            set("_SUMED_", cds::Value(amount("_SUMED_") * rate));
            set("_SUM_", cds::Value(amount("_SUM_") * rate * sign));
            set("_EXCISE_", cds::Value(amount("_EXCISE_") * sign));
        } else {
            set("_SUMED_", cds::Value(amount("_SUMEDFREE_") * rate));
            set("_SUM_", cds::Value(amount("_SUMFREE_") * rate * sign));
            set("_EXCISE_", cds::Value(0.0));
        }
        set("_COL_", cds::Value(amount("_COL_") * sign));
        set("_STNDS_", value("_STNDS_"));
        set("_ISNONDS_", value("_ISNONDS_"));
        set("_NDS_", cds::Value(amount("_NDS_") * rate * sign));
        set("_SUMFULL_", cds::Value(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble() +
                                    rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble()));
        // The row is posted before its account is set, and the account is set only when the row
        // page shows the credit side.
        rows->Post();
        if (creditShown)
            SetInvoiceCorrAccount(Document, basis, true);
    }
}

void TD1401DocForm::CopyBasisHeader(TDocument* basis, bool basisInvoice)
{
    TDnDataSet* header = Document->Header;
    header->Edit();
    // Kinds of basis differ in their header fields; one that the basis lacks is skipped, so the
    // value already in this invoice stays.
    for (const char* key : {"_IDDOG_", "_SFPNUM_", "_SFPDATE_", "_OPRDATE_", "_OPLDATE_", "_NDSCODE_"}) {
        const QString k = QString::fromLatin1(key);
        if (basis->HeaderHas(k.mid(1)))
            header->SetFieldValue(k, basis->HeaderValue(k));
    }
    // The invoice the basis refers to: a goods document's own invoice, or the basis invoice itself.
    QString number;
    cds::Value date;
    // An issued invoice takes the number and date from the basis's journal record: the stamped
    // _SFNUM_ and _SFDATE_ of a goods document, or the document number and date of an invoice. A
    // received one takes the supplier's _SFPNUM_ and _SFPDATE_ from the basis header in both
    // cases. FDopListDate comes from the journal either way and is what IdleRules puts on the
    // additional sheet.
    if (!basisInvoice) {
        FDopListDate = basis->JournalValue(QStringLiteral("_SFDATE_")).toDate();
        number = Issued ? Text(basis->JournalValue(QStringLiteral("_SFNUM_"))) : Text(basis->HeaderValue(QStringLiteral("_SFPNUM_")));
        date = Issued ? basis->JournalValue(QStringLiteral("_SFDATE_")) : basis->HeaderValue(QStringLiteral("_SFPDATE_"));
    } else {
        FDopListDate = basis->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
        number = Issued ? Text(basis->JournalValue(QStringLiteral("_DOCNUM_"))) : Text(basis->HeaderValue(QStringLiteral("_SFPNUM_")));
        date = Issued ? basis->JournalValue(QStringLiteral("_DOCDATE_")) : basis->HeaderValue(QStringLiteral("_SFPDATE_"));
        header->SetFieldValue(QStringLiteral("_ISAVANS_"), basis->HeaderValue(QStringLiteral("_ISAVANS_")));
    }
    header->SetFieldValue(QStringLiteral("_DOCOSNNUM_"), cds::Value(number));
    header->SetFieldValue(QStringLiteral("_DOCOSNDAT_"), date);
    header->Post();

    auto copySide = [&](const QString& from, const QString& to) { SettleFormKit::CopyBasisSide(header, basis, from, to); };
    // Builds the field name from the side's letters, so "XS" reads _IDACCXS_; 0 means that the
    // side has no account.
    auto account = [&](const QString& side) { return RefIdOf(basis->HeaderValue(QStringLiteral("_IDACC%1_").arg(side))); };
    const bool debitShown = ctAnalitFrameBS && !ctAnalitFrameBS->isHidden();
    const bool creditShown = ctAnalitFrameKS && !ctAnalitFrameKS->isHidden();
    TAppConsole* console = AppConsole();
    // Without a console the mode counts as not budget.
    const bool budget = console && console->BudgetMode();
    if (basisInvoice) {
        if (debitShown)
            copySide(QStringLiteral("BS"), QStringLiteral("BS"));
        if (creditShown)
            copySide(QStringLiteral("KS"), QStringLiteral("KS"));
        return;
    }
    // The basis's side XS lands on this invoice's BS, and only if it has an account; otherwise the
    // BS side is left as it was.
    if (debitShown && account(QStringLiteral("XS")) != 0)
        copySide(QStringLiteral("XS"), QStringLiteral("BS"));
    if (!budget) {
        // CopyBasisRows has run through the basis rows and left the cursor past the last one. It
        // is set back to the first so that the call below has a row to work from.
        if (basis->Rows && basis->Rows->RecordCount() > 0)
            basis->Rows->ctClientDataSet1->First();
        SetInvoiceCorrAccount(Document, basis, false);
    } else if (creditShown) {
        // DS is preferred, and BS is used only when DS has no account; for example, DS 0 and BS 12
        // copies BS. If both are 0 the credit side stays unchanged.
        if (account(QStringLiteral("DS")) != 0)
            copySide(QStringLiteral("DS"), QStringLiteral("KS"));
        else if (account(QStringLiteral("BS")) != 0)
            copySide(QStringLiteral("BS"), QStringLiteral("KS"));
    }
}

bool TD1401DocForm::event(QEvent* e)
{
    // The event counts as handled whatever it carries, but the copying starts only when LParam is
    // 0.
    if (e->type() == TDocBasisChosenEvent::EventType) {
        if (static_cast<TDocBasisChosenEvent*>(e)->LParam == 0)
            DocOsnChosen();
        return true;
    }
    return TCustomDocumentForm::event(e);
}

// Entering an edit narrows the choice before the user opens it, and leaving one runs the same
// handler as a choice from the book. The counterparty has no enter step, and the basis frame has
// no exit step because its choice comes through event. Events are passed on to the base, so the
// edits still receive their focus changes.
bool TD1401DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctRefChoiceFrameDOG->ctDBEdit)
            ctRefChoiceFrameDOGEnter();
        else if (watched == ctRefChoiceFrameLS->ctDBEdit)
            ctRefChoiceFrameLSEnter();
        else if (ctDocChoiceFrameDocOsn && watched == ctDocChoiceFrameDocOsn->ctDBEdit)
            ctDocChoiceFrameDocOsnEnter();
    } else if (e->type() == QEvent::FocusOut) {
        if (watched == ctRefChoiceFrameKAG->ctDBEdit)
            ctRefChoiceFrameKAGExit();
        else if (watched == ctRefChoiceFrameDOG->ctDBEdit)
            ctRefChoiceFrameDOGExit();
        else if (watched == ctRefChoiceFrameLS->ctDBEdit)
            ctRefChoiceFrameLSExit();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
