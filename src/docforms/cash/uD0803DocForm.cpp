/*
 * Builds the form of the cash cheque and keeps its controls in step with the document's header,
 * rows and journal record. The constructor lays out the two pages, binds edits to the header and
 * the current row by field key, and only then creates the commands that the idle handler needs.
 * The source of funds is a radio group outside those bindings, so clicks write it to the row and
 * ShowRowValues paints it back whenever the row cursor moves. Defaults are filled late, when the
 * row page or a date field is entered, and choices are narrowed to the journal's legal entity on
 * focus.
 */
#include "docforms/cash/uD0803DocForm.h"

#include "docforms/cash/uCashFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "shell/console/uAppConsole.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace CashFormKit;

// The position in this list is the stored value: the constructor numbers the radio buttons from 1
// in this order and writes that number to _KODIST_. Inserting or reordering items would therefore
// change the meaning of rows already saved; SourceOfFinance relies on the same numbers.
const QStringList& TD0803DocForm::SourceItems()
{
    static const QStringList items = {QStringLiteral("бюджет"),
                                      QStringLiteral("приносящая доход деятельность"),
                                      QStringLiteral("дополнительное бюджетное финансирование"),
                                      QStringLiteral("финансирование мероприятий по оперативно-разыскной деятельности"),
                                      QStringLiteral("поступившие во временное распоряжение"),
                                      QStringLiteral("средства юридичиских лиц")};
    return items;
}

// The result is a button number as text. For "ВР" it is "5", which selects the item at index 4,
// "поступившие во временное распоряжение". Another code gives an empty string, on which
// ctTabSheetGridElementEnter leaves the row as it is.
QString TD0803DocForm::SourceOfFinance(const QString& ifin)
{
    if (ifin == QStringLiteral("БТ"))
        return QStringLiteral("1");
    if (ifin == QStringLiteral("ВБ"))
        return QStringLiteral("2");
    if (ifin == QStringLiteral("ВР"))
        return QStringLiteral("5");
    return QString();
}

TD0803DocForm::TD0803DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Each of the three data sets may be null; the controls are still created then, but stay
    // unbound, so later code can use the control pointers without checking them.
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctPanelAccount->hide();

    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"));
    ctRefChoiceFrameLK = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLK", QStringLiteral("Подотч.лицо:"), header,
                                     QStringLiteral("IDKAG_"));
    auto* cheque = new QGroupBox(QStringLiteral(" Чек "), ctPanelHeader);
    cheque->setObjectName(QStringLiteral("ctGroupBoxChk"));
    auto* chequeForm = new QFormLayout(cheque);
    ctDBEditChkSer = AddEdit(cheque, chequeForm, "ctDBEditChkSer", QStringLiteral("Серия:"));
    ctDBEditChkNum = AddEdit(cheque, chequeForm, "ctDBEditChkNum", QStringLiteral("Номер:"));
    // The cast above gives null when the panel's layout is not a form layout; the cheque group
    // then remains a child of the panel without a row of its own.
    if (form)
        form->addRow(cheque);
    ctDBEditPolDate = AddEdit(ctPanelHeader, form, "ctDBEditPolDate", QStringLiteral("Дата получения:"));
    ctDBEditDateLim = AddEdit(ctPanelHeader, form, "ctDBEditDateLim", QStringLiteral("Срок действия:"));
    ctDBEditSpecUk = AddEdit(ctPanelHeader, form, "ctDBEditSpecUk", QStringLiteral("Спец.указание:"));
    ctRefChoiceFrameBO = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameBO", QStringLiteral("БО:"), header,
                                     QStringLiteral("IDBO_"));
    ctDBEditDatePred = AddEdit(ctPanelHeader, form, "ctDBEditDatePred", QStringLiteral("Предельная дата исполнения:"));
    if (header) {
        for (auto [edit, key] : {std::pair{ctDBEditChkSer, "_CHKSER_"}, std::pair{ctDBEditChkNum, "_CHKNUM_"},
                                 std::pair{ctDBEditPolDate, "_POLDATE_"}, std::pair{ctDBEditDateLim, "_DATELIM_"},
                                 std::pair{ctDBEditSpecUk, "_SPECUK_"}, std::pair{ctDBEditDatePred, "_DATEPRED_"}})
            BindEdit(edit, header, QString::fromLatin1(key));
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"),
                                     journal ? RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))) : 0, ctRefChoiceFrameLS);
    }
    // The filter sits on the inner edits of the reference frames because they are what receives
    // the focus; eventFilter compares the watched object with these same pointers. A field added
    // here needs a branch there, and the reverse.
    for (QWidget* w : std::initializer_list<QWidget*>{ctRefChoiceFrameLS->ctDBEdit, ctRefChoiceFrameBO->ctDBEdit, ctDBEditPolDate,
                                                      ctDBEditDateLim})
        w->installEventFilter(this);

    // The row page.
    QFormLayout* row = AddRowPanel(this);
    QWidget* rowPanel = row->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = AddEdit(rowPanel, row, "ctDBEditEltSum", QStringLiteral("Сумма"));
    ctDBEditEltNds = AddEdit(rowPanel, row, "ctDBEditEltNds", QStringLiteral("НДС:"));
    ctDBEditDescr = AddEdit(rowPanel, row, "ctDBEditDescr", QStringLiteral("Описание:"));
    QFormLayout* kosgu = AddFormPanel(rowPanel, row, "ctPanelDopKOSGU", &ctPanelDopKOSGU);
    ctRefChoiceFrameDopKOSGU = AddRefFrame(ctPanelDopKOSGU, kosgu, "ctRefChoiceFrameDopKOSGU", QStringLiteral("Доп. КОСГУ:"),
                                           rows, QStringLiteral("IDDOPCODE_"));
    TAppConsole* console = AppConsole();
    // Without a console the panel is hidden, just as it is outside budget mode.
    ctPanelDopKOSGU->setVisible(console && console->BudgetMode());
    ctDBRadioGroupIstKBK = new QGroupBox(QStringLiteral(" Источник средств "), rowPanel);
    ctDBRadioGroupIstKBK->setObjectName(QStringLiteral("ctDBRadioGroupIstKBK"));
    auto* radios = new QVBoxLayout(ctDBRadioGroupIstKBK);
    IstKBKButtons = new QButtonGroup(ctDBRadioGroupIstKBK);
    for (int i = 0; i < SourceItems().size(); ++i) {
        auto* r = new QRadioButton(SourceItems().at(i), ctDBRadioGroupIstKBK);
        r->setObjectName(QStringLiteral("ctRadioIstKBK") + QString::number(i + 1));
        // Ids start at 1 because they are stored as they are, and "0" in _KODIST_ is read as
        // nothing chosen. The first item, index 0, is thus saved as "1".
        IstKBKButtons->addButton(r, i + 1);
        radios->addWidget(r);
    }
    row->addRow(ctDBRadioGroupIstKBK);
    DBEdit1 = AddEdit(rowPanel, row, "DBEdit1", QStringLiteral("Символ кассового плана:"));
    ctDBEditAddKlass = AddEdit(rowPanel, row, "ctDBEditAddKlass", QStringLiteral("Код цели:"));
    ctDBMemoNote = AddEdit(rowPanel, row, "ctDBMemoNote", QStringLiteral(" Примечание "));
    if (rows) {
        for (auto [edit, key] : {std::pair{ctDBEditNpp, "_NPP_"}, std::pair{ctDBEditEltSum, "_SUM_"}, std::pair{ctDBEditEltNds, "_NDS_"},
                                 std::pair{ctDBEditDescr, "_DESCR_"}, std::pair{DBEdit1, "_CHECKKAS_"},
                                 std::pair{ctDBEditAddKlass, "_ADDKLASS_"}, std::pair{ctDBMemoNote, "_NOTE_"}})
            BindEdit(edit, rows, QString::fromLatin1(key));
        RecalcRowVatOnLeaving(this, {ctDBEditEltSum, ctDBEditEltNds}, false);
        // Moving to another row does not click a radio button, so the group has to be repainted
        // from the new row's value here.
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ShowRowValues(); });
        // idClicked comes from a click and not from setChecked, so ShowRowValues can repaint the
        // group without writing the value back or marking the document as modified. With no rows a
        // click stores nothing.
        connect(IstKBKButtons, &QButtonGroup::idClicked, this, [this](int id) {
            TDnDataSet* r = Document->Rows;
            if (r && r->RecordCount() > 0) {
                WriteValue(r, QStringLiteral("_KODIST_"), cds::Value(QString::number(id)));
                Modified = true;
            }
        });
    }

    // The commands must exist before ApplicationEvents1Idle is called below, since it hands them
    // to FollowIdle.
    Commands = std::make_unique<TDocFormCommands>(this, DocumentCommands(this, {}, QStringLiteral("Печать документов")));
    Commands->BindBottomButtons(this);
    // Debit of the row is the cash coming in from the account: the row's debit frame is the credit side.
    SetSideMarks(this, false, false);
    ShowRowValues();
    ApplicationEvents1Idle();
}

TD0803DocForm::~TD0803DocForm() = default;

bool TD0803DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

// The journal's counterparty is the accountable person: the name is what the frame displays, the
// id comes from the header's _IDKAG_. The id is 0 when there is no header.
bool TD0803DocForm::SyncJournalRecord()
{
    const int person = Document && Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
    return UpdateJournalCounterparty(ctRefChoiceFrameLK->DisplayText(), person, 0, 0);
}

void TD0803DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    FollowIdle(this, Commands.get(), ctDBEditEltNds);
}

// A button is checked when its id as text equals the stored value, so "3" checks the third one. No
// rows, an empty value, "0" or a number outside 1 to 6 leaves the whole group clear.
void TD0803DocForm::ShowRowValues()
{
    ShowValues();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const QString stored = rows && rows->RecordCount() > 0 ? Text(rows->GetFieldValue(QStringLiteral("_KODIST_"))) : QString();
    // An exclusive group refuses to uncheck its checked button. Without switching this off, going
    // from a row with "2" to a row with no source would leave the second button checked and show a
    // value the row does not have.
    IstKBKButtons->setExclusive(false);
    for (QAbstractButton* b : IstKBKButtons->buttons())
        b->setChecked(QString::number(IstKBKButtons->id(b)) == stored);
    IstKBKButtons->setExclusive(true);
}

// Runs on entry to the row page and supplies the default source of funds there. It gives up when
// there is no current row to write to or the rows are read-only.
void TD0803DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    ctDBEditEltNds->setEnabled(false);
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    // An unchosen source of funds (empty reads "0") follows the document's source of finance.
    const QString current = Text(rows->GetFieldValue(QStringLiteral("_KODIST_")));
    // A source already chosen is kept, even if it differs from the one the document's source of
    // finance would give.
    if (!current.isEmpty() && current != QStringLiteral("0"))
        return;
    const QString source = SourceOfFinance(Text(Document->JournalValue(QStringLiteral("_IFIN_"))));
    if (!source.isEmpty()) {
        WriteValue(rows, QStringLiteral("_KODIST_"), cds::Value(source));
        // Repaints at once, because writing the field does not move the row cursor. With "ВБ" in
        // the journal the row gets "2" and the second button becomes checked.
        ShowRowValues();
    }
}

// Called from eventFilter for both date fields, so entering the term of validity also fills the
// date of receipt; the term itself is not changed.
void TD0803DocForm::ctDBEditPolDateEnter()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->ctClientDataSet1->ReadOnly())
        return;
    const QDate received = header->GetFieldValue(QStringLiteral("_POLDATE_")).toDate();
    // An invalid date and DnZeroDate both count as empty; a real date entered earlier is never
    // overwritten.
    if (received.isValid() && received != DnZeroDate)
        return;
    WriteValue(header, QStringLiteral("_POLDATE_"), Document->JournalValue(QStringLiteral("_DOCDATE_")));
    ShowValues();
}

// The legal entity is read from the journal at each focus, not remembered from construction, so a
// change of it takes effect the next time a frame is entered. Without a journal record the entity
// is 0.
bool TD0803DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctDBEditPolDate || watched == ctDBEditDateLim)
            ctDBEditPolDateEnter();
        const int entity = Document && Document->JournalRecord ? RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))) : 0;
        if (watched == ctRefChoiceFrameLS->ctDBEdit && ctRefChoiceFrameLS->Reference)
            ctRefChoiceFrameLS->Reference->SetOwnerFilter(entity);
        if (watched == ctRefChoiceFrameBO->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameBO, entity);
    }
    // The event is passed on in every case, so the field still gets its focus and the base form
    // does its own handling.
    return TCustomDocumentForm::eventFilter(watched, e);
}
