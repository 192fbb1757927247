/*
 * Edits a monthly fee document: a header with a basic fee and payment flags, and rows whose sum is
 * derived from the terms of the chosen child. Choosing a counterparty leads to its card, from
 * there to the child's card, whose terms go into the row, and the sum is recalculated from the
 * row's stored fields. The last accepted counterparty and child are remembered for the current
 * row, so a refused choice can be rolled back. The check boxes are not bound to the header; they
 * are refreshed from it at idle time and after a click.
 */
#include "docforms/settlements/uD2401DocForm.h"

#include "docforms/settlements/uSettleFormKit.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

using namespace CashFormKit;

namespace {

// A number kept as text (the basic fee) or as a number.
double NumberOf(const cds::Value& v)
{
    // Spaces between digit groups are dropped and a decimal comma becomes a point, so "1 234,50"
    // reads as 1234.5. Text that is empty or still not a number gives 0.
    QString t = Text(v);
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// The values of an element of a book read by its id (empty values when there is none).
QHash<QString, cds::Value> ElementValues(const QString& table, int id, const QStringList& keys)
{
    // Callers look keys up with value(), so an id of 0, a book that does not open, an element not
    // found and a column the book lacks all end as a default value, not as an error.
    QHash<QString, cds::Value> values;
    if (id == 0)
        return values;
    TDnDataSet book(nullptr, table, -1, false, false);
    if (!book.IsReady ||
        !book.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true) ||
        book.RecordCount() == 0)
        return values;
    // Keys are written like _PROPL_, while the column check wants the name without the leading
    // underscore, PROPL_. A column the book does not have is skipped before it is read.
    for (const QString& k : keys)
        if (HasColumn(&book, k.mid(1)))
            values.insert(k, book.GetFieldValue(k));
    return values;
}

}  // namespace

// At most one term comes back non-zero, which lets RowSum add all three without knowing the
// variant. An empty or unknown variant leaves every term at 0, and so does a missing child's card.
TD2401DocForm::TFeeTerms TD2401DocForm::TermsOfVariant(const QString& variant, double percent, double fixed, double daily)
{
    TFeeTerms t;
    if (variant.trimmed() == QStringLiteral("0"))
        t.Percent = percent;
    else if (variant.trimmed() == QStringLiteral("1"))
        t.Fixed = fixed;
    else if (variant.trimmed() == QStringLiteral("2"))
        t.Daily = daily;
    return t;
}

// With terms taken from a card only one addend counts: 18 days at 150 a day give 2700, with the
// share and the fixed sum at 0. Terms typed into the row by hand can be non-zero together, and
// then they add up.
double TD2401DocForm::RowSum(double days, double daily, double share, double fixed)
{
    return days * daily + share + fixed;
}

// The percent is a whole figure, not a fraction: 20 percent of a basic fee of 3000 is 600.
double TD2401DocForm::Share(double basicFee, double percent)
{
    return basicFee * (percent / 100);
}

TD2401DocForm::TD2401DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    for (QWidget* w : {ctPanelDocNalog, ctPanelCur})
        if (w)
            w->hide();
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctDBEditColDay = AddEdit(ctPanelHeader, form, "ctDBEditColDay", QStringLiteral("Количество дней месяца"));
    ctDBEditOsnStavka = AddEdit(ctPanelHeader, form, "ctDBEditOsnStavka", QStringLiteral("Размер месячной платы"));
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    ctDBCheckBoxIsBank = new QCheckBox(QStringLiteral("Оплата через банк"), ctPanelHeader);
    ctDBCheckBoxIsBank->setObjectName(QStringLiteral("ctDBCheckBoxIsBank"));
    ctDBCheckBoxIsRub = new QCheckBox(QStringLiteral("Печать квитанций в целых рублях"), ctPanelHeader);
    ctDBCheckBoxIsRub->setObjectName(QStringLiteral("ctDBCheckBoxIsRub"));
    if (form) {
        form->addRow(ctDBCheckBoxIsBank);
        form->addRow(ctDBCheckBoxIsRub);
    }
    // Without a header the edits stay unbound and the boxes unconnected, which is why the click
    // handler below can use Document->Header without a check.
    if (header) {
        BindEdit(ctDBEditColDay, header, QStringLiteral("_COLDAY_"));
        BindEdit(ctDBEditOsnStavka, header, QStringLiteral("_OSNSTAVKA_"));
        for (auto [box, key] : {std::pair{ctDBCheckBoxIsBank, "_ISBANK_"}, std::pair{ctDBCheckBoxIsRub, "_ISRUB_"}}) {
            const QString k = QString::fromLatin1(key);
            // The clicked signal comes from the user and not from setChecked, so ShowChecks can
            // set the boxes without writing the flags back to the header.
            connect(box, &QCheckBox::clicked, this, [this, k](bool on) {
                WriteValue(Document->Header, k, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
                Modified = true;
                ShowChecks();
            });
        }
        ctRefChoiceFrameLS->ctDBEdit->installEventFilter(this);
    }

    QFormLayout* row = AddRowPanel(this);
    QWidget* rowPanel = row->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctRefChoiceFrameKAG = AddRefFrame(rowPanel, row, "ctRefChoiceFrameKAG", QStringLiteral("Ребенок:"), rows,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDog = AddRefFrame(rowPanel, row, "ctRefChoiceFrameDog", QStringLiteral("Договор:"), rows,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    ctDBEditRowColDay = AddEdit(rowPanel, row, "ctDBEditRowColDay", QStringLiteral("Дни посещения:"));
    ctDBEditPrOpl = AddEdit(rowPanel, row, "ctDBEditPrOpl", QStringLiteral("% оплаты:"));
    ctDBEditStavkaOpl = AddEdit(rowPanel, row, "ctDBEditStavkaOpl", QStringLiteral("Ставка:"));
    ctDBEditFixStavka = AddEdit(rowPanel, row, "ctDBEditFixStavka", QStringLiteral("Фиксированная сумма:"));
    ctDBEditDayStavka = AddEdit(rowPanel, row, "ctDBEditDayStavka", QStringLiteral("Ставка за день:"));
    ctDBEditSum = AddEdit(rowPanel, row, "ctDBEditSum", QStringLiteral("Итого начислено:"));
    // Kept out of the layout and hidden: the child is not picked here but follows from the
    // counterparty, and ctRefChoiceFrameKAGExit sets this frame.
    ctRefChoiceFrameDety = AddRefFrame(rowPanel, nullptr, "ctRefChoiceFrameDety", QString(), rows, QStringLiteral("IDDETI_"),
                                       QStringLiteral("СПРАВОЧНИК.ДЕТИ"));
    ctRefChoiceFrameDety->hide();
    if (rows) {
        const std::pair<QLineEdit*, const char*> bound[] = {
            {ctDBEditNpp, "_NPP_"},           {ctDBEditRowColDay, "_COLDAY_"},   {ctDBEditPrOpl, "_PROPL_"},
            {ctDBEditStavkaOpl, "_STAVKAOPL_"}, {ctDBEditFixStavka, "_FIXSTAVKA_"}, {ctDBEditDayStavka, "_DAYSTAVKA_"},
            {ctDBEditSum, "_SUM_"}};
        for (auto [e, key] : bound)
            BindEdit(e, rows, QString::fromLatin1(key));
        // The percent has a handler of its own because the share must be worked out from it first;
        // the other terms go straight into the sum. These handlers read the row's fields, not the
        // edits, so the bindings are made before them: Qt runs slots in the order of connection.
        connect(ctDBEditPrOpl, &QLineEdit::editingFinished, this, [this] { ctDBEditPrOplExit(); });
        for (QLineEdit* e : {ctDBEditRowColDay, ctDBEditStavkaOpl, ctDBEditFixStavka, ctDBEditDayStavka})
            connect(e, &QLineEdit::editingFinished, this, [this] { RecalcRowSum(); });
        // The row that is current on opening has not been announced by a cursor move, so its ids
        // are taken here.
        if (rows->RecordCount() > 0) {
            FLastDetiID = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDETI_")));
            FLastKagID = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_")));
        }
        // Another row: its own child is the one a refusal goes back to.
        FLastRecord = rows->ctClientDataSet1->CurrentRecordId();
        // Moves that end on the same record are ignored. By the time a choice is checked, the new
        // counterparty is already in the row, and taking it as the last accepted one would leave
        // nothing to go back to.
        FRowMoved = connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] {
            TDnDataSet* r = Document->Rows;
            const qint64 record = r->ctClientDataSet1->CurrentRecordId();
            if (record == FLastRecord || r->RecordCount() == 0)
                return;
            FLastRecord = record;
            FLastKagID = RefIdOf(r->GetFieldValue(QStringLiteral("_IDKAG_")));
            FLastDetiID = RefIdOf(r->GetFieldValue(QStringLiteral("_IDDETI_")));
        });
    }
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    ctRefChoiceFrameDog->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameDogExit(); };
    for (QWidget* w : {static_cast<QWidget*>(ctRefChoiceFrameKAG->ctDBEdit), static_cast<QWidget*>(ctRefChoiceFrameDog->ctDBEdit)})
        w->installEventFilter(this);

    Commands = std::make_unique<TDocFormCommands>(this, SettleFormKit::DocumentCommands(this, true, true));
    Commands->BindBottomButtons(this);
    ShowChecks();
    ApplicationEvents1Idle();
}

TD2401DocForm::~TD2401DocForm()
{
    // A focus-out runs handlers that use the frames and the document's rows, so focus is dealt
    // with first, while both still exist.
    ReleaseFocus(this);
    // The rows go with the document after this part of the form.
    disconnect(FRowMoved);
}

bool TD2401DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

// The fee may be stored as text, hence NumberOf. Without a document or header it is 0, and any
// share of it is then 0 as well.
double TD2401DocForm::BasicFee()
{
    return Document && Document->Header ? NumberOf(Document->HeaderValue(QStringLiteral("_OSNSTAVKA_"))) : 0;
}

// Works on the stored fields of the current row, so a caller has to write its changes there first.
// Nothing happens when there is no row or the rows are read-only.
void TD2401DocForm::RecalcRowSum()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    auto v = [rows](const char* key) { return rows->GetFieldValue(QString::fromLatin1(key)).toDouble(); };
    const double s = RowSum(v("_COLDAY_"), v("_DAYSTAVKA_"), v("_STAVKAOPL_"), v("_FIXSTAVKA_"));
    // Leaving an edit without changing a term gives the same sum, and the document is then not
    // marked as modified.
    if (s != v("_SUM_")) {
        WriteValue(rows, QStringLiteral("_SUM_"), cds::Value(s));
        Modified = true;
    }
    // Runs even when the sum is unchanged, since the caller may have written other fields of the
    // row.
    ShowValues();
}

void TD2401DocForm::ctDBEditPrOplExit()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    // The share is written before the sum is recalculated, because RecalcRowSum takes it from the
    // row and does not look at the percent.
    WriteValue(rows, QStringLiteral("_STAVKAOPL_"), cds::Value(Share(BasicFee(), rows->GetFieldValue(QStringLiteral("_PROPL_")).toDouble())));
    RecalcRowSum();
}

// Accepts or refuses the counterparty now in the row. An accepted one brings its child and that
// child's terms; an empty one is accepted too and resets the child and the terms to 0, which makes
// the sum 0.
void TD2401DocForm::ctRefChoiceFrameKAGExit()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    const int kag = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_")));
    int deti = 0;
    if (kag != 0) {
        const QHash<QString, cds::Value> card =
            ElementValues(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, {QStringLiteral("_IDDETI_"), QStringLiteral("_TYPEKAG_")});
        deti = RefIdOf(card.value(QStringLiteral("_IDDETI_")));
        // Both conditions must hold: the card links to a child and its type is "5". A card that
        // could not be read fails the first one and is refused as well.
        if (deti == 0 || Text(card.value(QStringLiteral("_TYPEKAG_"))) != QStringLiteral("5")) {
            ShowMessageBox(QStringLiteral("Данный контрагент не является ребенком!"), QStringLiteral("Внимание"), MB_ICONQUESTION);
            // The row keeps the child it had: the refused counterparty is not left in it.
            WriteValue(rows, QStringLiteral("_IDKAG_"), cds::Value(FLastKagID));
            // The frame is set back along with the field, or it would go on showing the refused
            // counterparty. The return then leaves the child, the terms and the sum as they were.
            ctRefChoiceFrameKAG->SyncToID(FLastKagID);
            return;
        }
    }
    // From here the choice is accepted, and this pair is what a later refusal on the same row
    // returns to.
    FLastKagID = kag;
    FLastDetiID = deti;
    ctRefChoiceFrameDety->SyncToID(deti);
    SettleFormKit::ClearContractOfAnotherParty(rows, QStringLiteral("_IDDOG_"), kag, ctRefChoiceFrameDog);
    const QHash<QString, cds::Value> terms =
        ElementValues(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), deti,
                      {QStringLiteral("_VAROPL_"), QStringLiteral("_PROPL_"), QStringLiteral("_FIXSTAVKA_"), QStringLiteral("_DAYSTAVKA_")});
    const TFeeTerms t = TermsOfVariant(Text(terms.value(QStringLiteral("_VAROPL_"))), terms.value(QStringLiteral("_PROPL_")).toDouble(),
                                       terms.value(QStringLiteral("_FIXSTAVKA_")).toDouble(),
                                       terms.value(QStringLiteral("_DAYSTAVKA_")).toDouble());
    // All the terms are overwritten, zeros included, so nothing of the previous child's variant
    // stays in the sum. For variant "0" at 20 percent and a basic fee of 3000 the row gets a share
    // of 600, with the fixed sum and daily rate 0, and the sum is 600 whatever the days. The row
    // is posted before RecalcRowSum reads it.
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_IDDETI_"), cds::Value(FLastDetiID));
    rows->SetFieldValue(QStringLiteral("_PROPL_"), cds::Value(t.Percent));
    rows->SetFieldValue(QStringLiteral("_STAVKAOPL_"), cds::Value(Share(BasicFee(), t.Percent)));
    rows->SetFieldValue(QStringLiteral("_FIXSTAVKA_"), cds::Value(t.Fixed));
    rows->SetFieldValue(QStringLiteral("_DAYSTAVKA_"), cds::Value(t.Daily));
    rows->Post();
    Modified = true;
    RecalcRowSum();
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), true);
}

// Runs each time the contract edit gets focus, since the counterparty differs from row to row.
// Without a current row the owner passed is 0.
void TD2401DocForm::ctRefChoiceFrameDogEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    RestrictChoiceToOwner(ctRefChoiceFrameDog, rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) : 0);
}

void TD2401DocForm::ctRefChoiceFrameDogExit()
{
    SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), true);
}

void TD2401DocForm::ctRefChoiceFrameLSEnter()
{
    // The owner here comes from the document's journal record, not from a row. The focus filter on
    // this edit is installed only when there is a header, so Document is set by then.
    RestrictChoiceToOwner(ctRefChoiceFrameLS, RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
}

void TD2401DocForm::ShowChecks()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const bool any = header && header->RecordCount() > 0;
    const bool writable = any && !header->ctClientDataSet1->ReadOnly();
    ctDBCheckBoxIsRub->setChecked(any && Flag(header->GetFieldValue(QStringLiteral("_ISRUB_"))));
    ctDBCheckBoxIsRub->setEnabled(writable);
    // Payment through the bank needs the personal account.
    const bool account = any && RefIdOf(header->GetFieldValue(QStringLiteral("_IDLS_"))) != 0;
    // A bank flag left without an account is cleared before the box is read below, so the box
    // shows what is stored. Testing the flag first keeps the repeated idle calls from writing each
    // time.
    if (!account && writable && Flag(header->GetFieldValue(QStringLiteral("_ISBANK_"))))
        WriteValue(header, QStringLiteral("_ISBANK_"), cds::Value(QStringLiteral("0")));
    ctDBCheckBoxIsBank->setEnabled(account && writable);
    ctDBCheckBoxIsBank->setChecked(any && Flag(header->GetFieldValue(QStringLiteral("_ISBANK_"))));
}

void TD2401DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // The base part can do its idle work before the commands are created; the rest of this method
    // needs them.
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // Insert adds a row only from the table page.
    if (QAction* add = Commands->Action(QStringLiteral("cmdAddElement")))
        add->setShortcut(ctPageControl->currentWidget() == ctTabSheetGrid ? QKeySequence(Qt::Key_Insert) : QKeySequence());
    ShowChecks();
}

bool TD2401DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // The choice lists are narrowed on focus-in, before the user picks from them, and the row is
    // brought in step on focus-out. The event still goes on to the base class, whose answer
    // decides whether the edit receives it.
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctRefChoiceFrameDog->ctDBEdit)
            ctRefChoiceFrameDogEnter();
        else if (watched == ctRefChoiceFrameLS->ctDBEdit)
            ctRefChoiceFrameLSEnter();
    } else if (e->type() == QEvent::FocusOut) {
        if (watched == ctRefChoiceFrameKAG->ctDBEdit)
            ctRefChoiceFrameKAGExit();
        else if (watched == ctRefChoiceFrameDog->ctDBEdit)
            ctRefChoiceFrameDogExit();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
