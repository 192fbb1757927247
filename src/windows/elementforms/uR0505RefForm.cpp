/*
 * Gives an advance invoice its number, date and name while the record is open in the element form.
 * The button beside the number edit and the Insert key both end in cmdNewSFDogExecute, which takes
 * a number and writes it with the date into the record. Focus on the name edit ends in
 * DefaultName, which builds the name from the number and date the record holds at that moment.
 * Both write only where the column is still blank, so repeating either changes nothing.
 */
#include "windows/elementforms/uR0505RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "engine/documents/uDocNumbering.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TR0505RefForm::TR0505RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    cmdNewSFDog = new QAction(QStringLiteral("Сформировать номер СФ"), this);
    cmdNewSFDog->setObjectName(QStringLiteral("cmdNewSFDog"));
    connect(cmdNewSFDog, &QAction::triggered, this, [this] { cmdNewSFDogExecute(); });
    if (ctDBEditCode) {
        ctDBEditCode->setObjectName(QStringLiteral("ctDBEditSFNum"));
        ctDBEditCode->installEventFilter(this);
        ctSpeedButtonNewSFNum = new QPushButton(QStringLiteral("№"), ctDBEditCode->parentWidget());
        ctSpeedButtonNewSFNum->setObjectName(QStringLiteral("ctSpeedButtonNewSFNum"));
        ctSpeedButtonNewSFNum->setToolTip(cmdNewSFDog->text());
        ctSpeedButtonNewSFNum->setFixedWidth(28);
        if (auto* row = qobject_cast<QBoxLayout*>(ctDBEditCode->parentWidget()->layout()))
            row->insertWidget(row->indexOf(ctDBEditCode) + 1, ctSpeedButtonNewSFNum);
        connect(ctSpeedButtonNewSFNum, &QPushButton::clicked, cmdNewSFDog, &QAction::trigger);
    }
    // A list opened under one contract keeps that contract for its invoices.
    if (auto* contract = Control<TRefChoiceFrame>("ctRefChoiceFrameDOG"); contract && FReference)
        contract->setEnabled(contract->isEnabled() && FReference->OwnerId == 0);
    if (ctDBEditDescr)
        ctDBEditDescr->installEventFilter(this);
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    cmdNewSFDog->setEnabled(set && !set->ctClientDataSet1->ReadOnly());
    // Building the form is not an edit by the user, so the flag is cleared last.
    FIsModified = false;
}

bool TR0505RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0505RefForm");
}

// The number is trimmed and an invalid date drops the tail: " 15 " without a date gives "Ав.СФ №
// 15".
QString TR0505RefForm::InvoiceName(const QString& number, const QDate& date)
{
    QString name = QStringLiteral("Ав.СФ № ") + number.trimmed();
    if (date.isValid())
        name += QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy"));
    return name;
}

bool TR0505RefForm::Received() const
{
    // Any book other than the issued one counts as received; without a book the answer is false.
    return FReference && FReference->TableKey != QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ");
}

bool TR0505RefForm::cmdNewSFDogExecute()
{
    // The Insert key calls this method directly and not through the action, so the enabled state
    // has to be tested here too.
    if (!cmdNewSFDog->isEnabled())
        return false;
    bool given = false;
    ChangeRecord([this, &given](TDnDataSet* set) {
        if (!RecordValue(set, QStringLiteral("_CODE_")).toString().trimmed().isEmpty())
            return;  // a number once given is kept
        // The invoice's owner is a contract, and the contract names the legal entity whose
        // numbering is used.
        const int legalEntity =
            ElementValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), RecordValue(set, QStringLiteral("_OWNER_")).toInt(), QStringLiteral("_IDURL_")).toInt();
        const QString number = TakeInvoiceNumber(legalEntity, Received(), false, 0);
        if (number.isEmpty())
            return;  // the numbering lock was refused (the user was told)
        // Editing starts only once a number is in hand, so a refused lock leaves the record
        // untouched.
        set->Edit();
        set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(number), true);
        // HasColumn takes the bare column name, while the field access takes it with a leading
        // underscore.
        if (HasColumn(set, QStringLiteral("DATESF_")))
            set->SetFieldValue(QStringLiteral("_DATESF_"), cds::Value(QDate::currentDate()), true);
        set->Post();
        given = true;
    });
    if (given)
        MarkModified();
    return given;
}

void TR0505RefForm::DefaultName()
{
    ChangeRecord([](TDnDataSet* set) {
        // A name already present, typed or generated, is kept however often the edit is entered.
        if (!RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed().isEmpty())
            return;
        set->Edit();
        set->SetFieldValue(QStringLiteral("_DESCR_"),
                           cds::Value(InvoiceName(RecordValue(set, QStringLiteral("_CODE_")).toString(),
                                                  RecordValue(set, QStringLiteral("_DATESF_")).toDate())),
                           true);
        set->Post();
    });
}

void TR0505RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    // The button is tied to the action only by its click, so its enabled state is copied here.
    if (ctSpeedButtonNewSFNum)
        ctSpeedButtonNewSFNum->setEnabled(cmdNewSFDog->isEnabled());
}

bool TR0505RefForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctDBEditDescr && e->type() == QEvent::FocusIn)
        DefaultName();
    if (watched == ctDBEditCode && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Insert) {
        cmdNewSFDogExecute();
        // The key press is consumed, so the edit itself does not act on Insert; the focus case
        // above goes on to the base class.
        return true;
    }
    return TDataElementRefForm::eventFilter(watched, e);
}
