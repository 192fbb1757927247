/*
 * Builds and runs a form for a document that has a header and no rows. The constructor hides the
 * inherited panels and row pages it has no use for, lays out its own controls, ties them to the
 * header data set and finishes with an idle pass. Changes to the header are noted in Modified. The
 * idle pass reads the type of information back from the header and opens or closes the termination
 * fields, so a click on the radio group needs no signal of its own to reach them.
 */
#include "docforms/treasury/uD2302DocForm.h"

#include "docforms/treasury/uTreasuryFormKit.h"

#include "docforms/bank/uBankFormKit.h"
#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace CashFormKit;
using namespace TreasuryFormKit;

namespace {

// Each pair holds a caption and the code stored in _TYPE_. Building the radio group and binding it
// both take this list, and the idle pass compares the stored code with "1", so the codes here and
// that test have to agree.
const QList<QPair<QString, QString>> kExecutionType = {{QStringLiteral("исполнение"), QStringLiteral("0")},
                                              {QStringLiteral("расторжение"), QStringLiteral("1")}};

}  // namespace

TD2302DocForm::TD2302DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Without a document the controls are still created, but the binding block below is skipped.
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // The cast gives the list a single element type, and the test passes over a panel that is
    // null.
    for (QWidget* w : {ctPanelDocNalog, ctPanelCur, ctPanelDocSum, ctPanelIFin, ctPanelAccount, static_cast<QWidget*>(ctEnumChoiceFrameHOper)})
        if (w)
            w->hide();
    ctPageControl->setTabVisible(GridPageIndex, false);
    ctPageControl->setTabVisible(RowPageIndex, false);
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), header,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDog = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameDog", QStringLiteral("Договор:"), header,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    if (form)
        form->addRow(BankFormKit::AddRadioGroup(ctPanelHeader, "ctDBRadioGroupType", QStringLiteral(" Тип сведений "), 2, kExecutionType, &TypeButtons));
    auto* kaz = new QGroupBox(QStringLiteral(" Орган, уполномоченный на ведение реестра госконтрактов "), ctPanelHeader);
    auto* kazForm = new QFormLayout(kaz);
    // No layout is passed here, because the frame is placed in the group's own layout below, where
    // the group title serves as its caption.
    ctRefChoiceFrameKAZ = AddRefFrame(kaz, nullptr, "ctRefChoiceFrameKAZ", QString(), header, QStringLiteral("IDKAZ_"),
                                      QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    kazForm->addRow(ctRefChoiceFrameKAZ);
    if (form)
        form->addRow(kaz);
    QLineEdit* dateIsp = AddEdit(ctPanelHeader, form, "ctDBEditDateIsp", QStringLiteral("Дата исполнения/прекращения: "));
    CtDBEditSumOPL = AddEdit(ctPanelHeader, form, "CtDBEditSumOPL", QStringLiteral("Факт. оплачено: "));
    auto* os = new QGroupBox(QStringLiteral(" Реквизиты документа, подтверждающие исполнение или прекращение ГК "), ctPanelHeader);
    auto* osForm = new QFormLayout(os);
    QLineEdit* descrOs = AddEdit(os, osForm, "ctDBEditDescrOS", QString());
    QLineEdit* numOs = AddEdit(os, osForm, "ctDBEditNumOS", QStringLiteral("№: "));
    QLineEdit* dateOs = AddEdit(os, osForm, "ctDBEditDateOS", QStringLiteral("дата"));
    if (form)
        form->addRow(os);
    auto* reason = new QGroupBox(QStringLiteral(" Причина "), ctPanelHeader);
    auto* reasonForm = new QFormLayout(reason);
    ctDBMemoDescrPr = new QPlainTextEdit(reason);
    ctDBMemoDescrPr->setObjectName(QStringLiteral("ctDBMemoDescrPr"));
    ctDBMemoDescrPr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reasonForm->addRow(ctDBMemoDescrPr);
    if (form)
        form->addRow(reason);

    // Commands has to exist before the idle pass at the end of the constructor, which returns
    // early while it is null.
    Commands = std::make_unique<TDocFormCommands>(this, RequestCommands(this));
    Commands->BindBottomButtons(this);
    if (header) {
        const std::pair<QLineEdit*, const char*> bound[] = {
            {dateIsp, "_DATEISP_"}, {CtDBEditSumOPL, "_SUMOPL_"}, {descrOs, "_DESCROS_"}, {numOs, "_NUMOS_"}, {dateOs, "_DATEOS_"}};
        for (auto [e, key] : bound) {
            GuardColumnRange(this, e, header, QString::fromLatin1(key));
            BindEdit(e, header, QString::fromLatin1(key));
        }
        // The window title is rebuilt from the document as soon as editing of the confirming
        // document's number or date is finished.
        for (QLineEdit* e : {numOs, dateOs})
            connect(e, &QLineEdit::editingFinished, this, [this] { setWindowTitle(DocumentCaption(Document)); });
        BankFormKit::BindRadioGroup(TypeButtons, kExecutionType, header, QStringLiteral("_TYPE_"), &Modified);
        // The reason is as long as its column (at most 250 characters).
        const cds::Field* f = header->ctClientDataSet1->FindField(QStringLiteral("DESCRPR_"));
        // A column of size 100 gives a limit of 100, one of 400 gives 250, and a missing column or
        // a size of 0 falls back to 250.
        FReasonLength = f && f->Size() > 0 ? std::min(250, int(f->Size())) : 250;
        ShowReason();
        connect(ctDBMemoDescrPr, &QPlainTextEdit::textChanged, this, [this] {
            QString text = ctDBMemoDescrPr->toPlainText();
            if (text.size() > FReasonLength) {
                text.truncate(FReasonLength);
                // Replacing the text would emit textChanged and enter this handler again, so
                // signals are blocked meanwhile. The replacement also resets the cursor, which is
                // why it is moved to the end: a paste that makes 260 characters under a limit of
                // 250 loses the last 10 and leaves the cursor after the 250th.
                const QSignalBlocker block(ctDBMemoDescrPr);
                ctDBMemoDescrPr->setPlainText(text);
                QTextCursor c = ctDBMemoDescrPr->textCursor();
                c.movePosition(QTextCursor::End);
                ctDBMemoDescrPr->setTextCursor(c);
            }
            // The typed text is compared without its outer spaces, so adding a trailing space to
            // an unchanged reason neither writes the header nor sets Modified.
            if (!HeaderReadOnly() && Text(Document->HeaderValue(QStringLiteral("_DESCRPR_"))) != text.trimmed()) {
                WriteValue(Document->Header, QStringLiteral("_DESCRPR_"), cds::Value(text));
                Modified = true;
            }
        });
        if (ctRefChoiceFrameDog->Reference)
            ctRefChoiceFrameDog->Reference->IncludeGroups(true);
        ctRefChoiceFrameDog->ctDBEdit->installEventFilter(this);
    }
    ApplicationEvents1Idle();
}

TD2302DocForm::~TD2302DocForm()
{
    // The destructor body runs before the members are destroyed, so Commands still exists during
    // this call.
    ReleaseFocus(this);
}

void TD2302DocForm::ShowReason()
{
    if (!Document || !Document->Header || Document->Header->RecordCount() == 0)
        return;
    // With textChanged blocked, filling the field from the header cannot be taken for typing.
    const QSignalBlocker block(ctDBMemoDescrPr);
    ctDBMemoDescrPr->setPlainText(Text(Document->HeaderValue(QStringLiteral("_DESCRPR_"))));
}

bool TD2302DocForm::SyncJournalRecord()
{
    // Without a document the result is false and the journal is left alone; otherwise the
    // counterparty and contract ids come from the header.
    return Document && UpdateJournalCounterparty(QString(), RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))),
                                                 RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_"))), 0);
}

void TD2302DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands || !Document || !Document->Header)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // An empty type or "0" gives false, and so does a read-only header, whatever its type.
    const bool termination = Text(Document->HeaderValue(QStringLiteral("_TYPE_"))) == QStringLiteral("1") && !HeaderReadOnly();
    ctDBMemoDescrPr->setEnabled(termination);
    CtDBEditSumOPL->setEnabled(termination);
}

bool TD2302DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // The owner is read each time the contract field gets the focus, so a counterparty changed a
    // moment ago already counts. The event still goes on to the base class.
    if (e->type() == QEvent::FocusIn && ctRefChoiceFrameDog && watched == ctRefChoiceFrameDog->ctDBEdit)
        RestrictChoiceToOwner(ctRefChoiceFrameDog, ctRefChoiceFrameKAG->FieldValue());
    return TCustomDocumentForm::eventFilter(watched, e);
}
