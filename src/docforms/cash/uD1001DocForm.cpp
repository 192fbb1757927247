/*
 * Builds and runs the form of a power of attorney issued to a person for collecting goods from a
 * supplier. The constructor adds the header and row controls to the base form and binds them to
 * the document's header and row records, which hold the data; the idle handler shows the payer
 * tick again from the header. Focus events supply the defaults: entering an empty expiry date or
 * printed name fills it, and entering an account frame first narrows its list to the owner. Saving
 * goes through the base class, with the supplier's name and the person's id prepared for the
 * journal here.
 */
#include "docforms/cash/uD1001DocForm.h"

#include "docforms/cash/uCashFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

using namespace CashFormKit;

namespace {

// The payer and the supplier are both chosen from this reference.
const QString kCounterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

// The DESCR_ of the frame's chosen element (empty when none).
QString ElementName(TRefChoiceFrame* frame)
{
    // A null frame gives id 0, so the test below returns before the frame is dereferenced.
    const int id = frame ? frame->FieldValue() : 0;
    if (id == 0 || !frame->DataSet())
        return QString();
    // The name is read from the reference table by id, not from the text in the frame's edit. An
    // id with no matching record gives an empty name, which FillPrintedName takes as nothing to
    // fill.
    TDnDataSet book(nullptr, frame->RefTableKey);
    if (!book.IsReady ||
        !book.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true) ||
        book.RecordCount() == 0)
        return QString();
    book.First();
    return Text(book.GetFieldValue(QStringLiteral("_DESCR_")));
}

}  // namespace

// Works without a document too: the three record pointers are then null, the edits stay unbound
// and the payer tick is off. Commands is created near the end, so the controls exist before the
// first idle pass uses it.
TD1001DocForm::TD1001DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());

    // No sums, VAT, currency, operation or accounts.
    ctPanelAccount->hide();
    ctEnumChoiceFrameHOper->hide();
    // These widgets may be absent, hence the null test. The casts give the braced list a single
    // element type, which the loop needs.
    for (QWidget* w : {ctPanelDocSum, ctPanelDocNalog, ctPanelCur, static_cast<QWidget*>(ctDBEditDocSumRur),
                       static_cast<QWidget*>(ctDBEditDocNDSRur)})
        if (w)
            w->hide();
    for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS}) {
        f->Done();
        f->hide();
    }

    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"));
    // The field names cross over here: IDKAG_ holds the person, while the supplier in
    // ctRefChoiceFrameKAG is stored in IDPOST_. SyncJournalRecord depends on this.
    ctRefChoiceFrameLK = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLK", QStringLiteral("Выдана:"), header,
                                     QStringLiteral("IDKAG_"));
    ctDBEditLK = AddEdit(ctPanelHeader, form, "ctDBEditLK", QString());
    auto* payer = new QGroupBox(QStringLiteral(" Плательщик - другая организация "), ctPanelHeader);
    payer->setObjectName(QStringLiteral("ctGroupBoxOtherPl"));
    auto* payerForm = new QFormLayout(payer);
    ctDBCheckBoxOtherPl = new QCheckBox(QStringLiteral("Да"), payer);
    ctDBCheckBoxOtherPl->setObjectName(QStringLiteral("ctDBCheckBoxOtherPl"));
    payerForm->addRow(ctDBCheckBoxOtherPl);
    ctRefChoiceFrameOtherPl = AddRefFrame(payer, payerForm, "ctRefChoiceFrameOtherPl", QStringLiteral("Плательщик:"), header,
                                          QStringLiteral("IDPL_"), kCounterparties);
    ctRefChoiceFrameOtherPlLS = AddRefFrame(payer, payerForm, "ctRefChoiceFrameOtherPlLS", QStringLiteral("Л/С:"), header,
                                            QStringLiteral("IDPLLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    if (form)
        form->addRow(payer);
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAG", QStringLiteral("На получ.от:"), header,
                                      QStringLiteral("IDPOST_"), kCounterparties);
    ctDBEditKAG = AddEdit(ctPanelHeader, form, "ctDBEditKAG", QString());
    auto* details = new QGroupBox(QStringLiteral(" Реквизиты "), ctPanelHeader);
    details->setObjectName(QStringLiteral("ctGroupBoxRekv"));
    auto* detailsForm = new QFormLayout(details);
    ctDBEditEDate = AddEdit(details, detailsForm, "ctDBEditEDate", QStringLiteral("Действит.по:"));
    ctDBEditPoDocName = AddEdit(details, detailsForm, "ctDBEditPoDocName", QStringLiteral("По документу:"));
    ctDBEditPoDocNum = AddEdit(details, detailsForm, "ctDBEditPoDocNum", QStringLiteral("№"));
    ctDBEditPoDocDate = AddEdit(details, detailsForm, "ctDBEditPoDocDate", QStringLiteral("от"));
    if (form)
        form->addRow(details);
    if (header) {
        for (auto [edit, key] : {std::pair{ctDBEditLK, "_DESCRLK_"}, std::pair{ctDBEditKAG, "_DESCRKAG_"},
                                 std::pair{ctDBEditEDate, "_DOVEDATE_"}, std::pair{ctDBEditPoDocName, "_PODOCNAME_"},
                                 std::pair{ctDBEditPoDocNum, "_PODOCNUM_"}, std::pair{ctDBEditPoDocDate, "_PODOCDATE_"}})
            BindEdit(edit, header, QString::fromLatin1(key));
        // The owner of the default account is the journal's _IDURL_, the same id that filters the
        // account list when the frame gets focus; without a journal record it is 0.
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"),
                                     journal ? RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))) : 0, ctRefChoiceFrameLS);
        ctDBCheckBoxOtherPl->setEnabled(!HeaderReadOnly());
        // Uses clicked, not toggled: ShowPayer calls setChecked on idle, and that must not write
        // to the header or mark the document as modified. The handler is connected only when a
        // header exists, so it can use Document->Header directly.
        connect(ctDBCheckBoxOtherPl, &QCheckBox::clicked, this, [this](bool on) {
            WriteValue(Document->Header, QStringLiteral("_ISOTHERPL_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
            Modified = true;
            ShowPayer();
        });
    }
    // Choosing a person fills the printed name at once; the focus-out branch of eventFilter covers
    // leaving the edit without a choice.
    ctRefChoiceFrameLK->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameLKExit(); };
    // The supplier frame's own edit is not watched, so the supplier's printed name is filled only
    // on entering ctDBEditKAG.
    for (QWidget* w : {static_cast<QWidget*>(ctDBEditEDate), static_cast<QWidget*>(ctDBEditLK), static_cast<QWidget*>(ctDBEditKAG),
                       static_cast<QWidget*>(ctRefChoiceFrameLS->ctDBEdit), static_cast<QWidget*>(ctRefChoiceFrameLK->ctDBEdit),
                       static_cast<QWidget*>(ctRefChoiceFrameOtherPlLS->ctDBEdit)})
        w->installEventFilter(this);

    QFormLayout* row = AddRowPanel(this);
    QWidget* rowPanel = row->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditName = AddEdit(rowPanel, row, "ctDBEditName", QStringLiteral("Наименование:"));
    ctDBEditCol = AddEdit(rowPanel, row, "ctDBEditCol", QStringLiteral("Количество:"));
    ctRefChoiceFrameEdIzm = AddRefFrame(rowPanel, row, "ctRefChoiceFrameEdIzm", QStringLiteral("Ед.измерения:"), rows,
                                        QStringLiteral("IDEIZM_"));
    if (rows)
        for (auto [edit, key] : {std::pair{ctDBEditNpp, "_NPP_"}, std::pair{ctDBEditName, "_MCNAME_"}, std::pair{ctDBEditCol, "_COL_"}})
            BindEdit(edit, rows, QString::fromLatin1(key));

    Commands = std::make_unique<TDocFormCommands>(this, DocumentCommands(this));
    Commands->BindBottomButtons(this);
    ShowPayer();
    ApplicationEvents1Idle();
}

TD1001DocForm::~TD1001DocForm() = default;

bool TD1001DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

// The name and the id passed on belong to different parties: the name comes from the supplier
// frame, the id from the header's _IDKAG_. Without a document the id is 0.
bool TD1001DocForm::SyncJournalRecord()
{
    // The journal shows the supplier's name and files the power under the person.
    const int person = Document && Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
    return UpdateJournalCounterparty(ElementName(ctRefChoiceFrameKAG), person, 0, 0);
}

void TD1001DocForm::ShowPayer()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // A missing document or an empty header counts as unticked.
    const bool other = header && header->RecordCount() > 0 && Flag(header->GetFieldValue(QStringLiteral("_ISOTHERPL_")));
    ctDBCheckBoxOtherPl->setChecked(other);
    // Unticked: the payer's frames keep their values but offer no choice.
    ctRefChoiceFrameOtherPl->EnableChoice(other);
    ctRefChoiceFrameOtherPlLS->EnableChoice(other);
}

void TD1001DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // Until the constructor has created Commands, only the base class's idle work is done.
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    ShowPayer();
}

// Offers an expiry date ten days after the document date. A read-only header is left alone, so
// merely entering the field never changes it.
void TD1001DocForm::ctDBEditEDateEnter()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->ctClientDataSet1->ReadOnly())
        return;
    const QDate until = header->GetFieldValue(QStringLiteral("_DOVEDATE_")).toDate();
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // Both an invalid date and DnZeroDate count as empty; a date already entered is kept. A
    // document dated 25 January gets 4 February.
    if ((until.isValid() && until != DnZeroDate) || !date.isValid())
        return;
    WriteValue(header, QStringLiteral("_DOVEDATE_"), cds::Value(date.addDays(10)));
    ShowValues();
}

// Copies the name of the chosen person (true) or supplier (false) into the matching text field of
// the header.
void TD1001DocForm::FillPrintedName(bool person)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->ctClientDataSet1->ReadOnly())
        return;
    const QString key = person ? QStringLiteral("_DESCRLK_") : QStringLiteral("_DESCRKAG_");
    // Only an empty field is filled, so a name edited by hand survives. It also stays when another
    // person or supplier is chosen, until the field is cleared.
    if (!Text(header->GetFieldValue(key)).isEmpty())
        return;
    const QString name = ElementName(person ? ctRefChoiceFrameLK : ctRefChoiceFrameKAG);
    if (name.isEmpty())
        return;
    WriteValue(header, key, cds::Value(header->PadValue(key, name)));
    ShowValues();
}

void TD1001DocForm::ctRefChoiceFrameLKExit()
{
    FillPrintedName(true);
}

// Reacts to focus changes and then hands the event to the base class, so the edits still get their
// normal focus handling.
bool TD1001DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // The owner filters are set on each entry because the owner may have changed since the
        // last one: the journal's _IDURL_ for the document's own account, the header's _IDPL_ for
        // the other payer's.
        if (watched == ctDBEditEDate)
            ctDBEditEDateEnter();
        else if (watched == ctDBEditLK)
            FillPrintedName(true);
        else if (watched == ctDBEditKAG)
            FillPrintedName(false);
        else if (watched == ctRefChoiceFrameLS->ctDBEdit && ctRefChoiceFrameLS->Reference)
            ctRefChoiceFrameLS->Reference->SetOwnerFilter(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
        else if (watched == ctRefChoiceFrameOtherPlLS->ctDBEdit && ctRefChoiceFrameOtherPlLS->Reference)
            ctRefChoiceFrameOtherPlLS->Reference->SetOwnerFilter(RefIdOf(Document->HeaderValue(QStringLiteral("_IDPL_"))));
    }
    if (e->type() == QEvent::FocusOut && watched == ctRefChoiceFrameLK->ctDBEdit)
        ctRefChoiceFrameLKExit();
    return TCustomDocumentForm::eventFilter(watched, e);
}
