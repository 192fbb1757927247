/*
 * Runs the form of a document that issues goods to categories of persons fed: it builds the
 * controls, recalculates rows as they are edited and prepares the data for writing. Focus entering
 * a calculation field stores the row in FSavedRow, and leaving it runs RecalcRow, which passes the
 * current row, that snapshot and the document's settings to MenuRowCalc and writes the result
 * back. Items reach a row either from the reference book through ctRefChoiceFrameNomExit or from a
 * register card through RegisterCardChosen, and these two paths treat price, account and batch
 * differently. Idle processing keeps the enabled states in step with the current row. Commands is
 * created last while building, so code that may run earlier tests it before touching the other
 * controls.
 */
#include "docforms/materials/uD0404DocForm.h"

#include "docforms/materials/uMatFormKit.h"
#include "docforms/cash/uRegisterChoice.h"

#include "docforms/cash/uCashFormKit.h"
#include "docforms/cash/uD0801DocForm.h"
#include "docforms/goods/uGoodsRowCalc.h"
#include "docforms/base/uRowAnalyticsSync.h"
#include "windows/registers/uRegisterForm.h"
#include "engine/registers/uRegister.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

using namespace CashFormKit;
using namespace MenuRowCalc;

namespace {

const QString kDocControl = QStringLiteral("Контроль документа");
const QString kSumControl = QStringLiteral("Контроль сумм");
const QString kRecalcQuestion = QStringLiteral("Пересчитать суммы по документу?");

// The price edits of the two groups: name, caption, column, typed by the user, in the group
// without discount too.
struct TPriceColumn
{
    const char* Name;
    const char* Caption;
    // Keys carry a leading underscore that the dataset column lacks: "_SUM_" is read and written
    // as a key, while HasColumn is asked for "SUM_", which is why mid(1) appears beside the column
    // checks.
    const char* Column;
    // Typed columns go through BindRowCalcEdit and start a recalculation; the others are bound for
    // display and stay disabled, since their values come out of the calculation.
    bool Typed;
    // False leaves the column out of ctGroupBoxPrihod, as happens to the amount before discount
    // and the discount itself.
    bool InPrihod;
};
// Each name must begin with "ctDBEdit", because the second group derives its object names by
// inserting text after those eight characters. Names are read as Latin-1 and captions as UTF-8, so
// Cyrillic belongs in the caption alone.
const TPriceColumn kPriceColumns[] = {
    {"ctDBEditSumEd", "Единицы:", "_SUMED_", true, true},
    {"ctDBEditSumBMrg", "Сумма:", "_SUMBMRG_", true, false},
    {"ctDBEditSumMrg", "Скидка:", "_SUMMRG_", true, false},
    {"ctDBEditSum", "Итого:", "_SUM_", true, true},
    {"ctDBEditEltStNDS", "НДС (%):", "_STNDS_", true, true},
    {"ctDBEditEltNDS", "НДС:", "_NDS_", true, true},
    {"ctDBEditSumEdFree", "Ед.без НДС:", "_SUMEDFREE_", false, true},
    {"ctDBEditSumFree", "Итого без НДС:", "_SUMFREE_", false, true},
};

// A column the dataset lacks counts as 0 instead of failing, so the same reading code serves rows
// and book elements with different sets of columns.
double NumberIn(TDnDataSet* set, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return HasColumn(set, k.mid(1)) ? set->GetFieldValue(k).toDouble() : 0.0;
}

}  // namespace

// Settings are applied after all the controls exist, because the code below the build calls
// dereferences frames and panels made by them. Journal and header corrections come before the
// price groups, the page change and the first display, so these already see the corrected values.
TD0404DocForm::TD0404DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // The order matters: BuildCommands hands ctRefChoiceFrameNom, made by BuildRowPage, to the
    // register choice, and its creation of Commands tells the event filter and the idle handler
    // that the controls are complete.
    BuildHeader();
    BuildRowPage();
    BuildOtherPages();
    BuildCommands();

    TAppConsole* console = AppConsole();
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // A new budget document without an operation starts without VAT.
    if (console && console->BudgetMode() && journal && journal->RecordCount() > 0 &&
        RefIdOf(journal->GetFieldValue(QStringLiteral("_IDHOPER_"))) == 0 && JournalText(QStringLiteral("_ISNDS_")) != QStringLiteral("0")) {
        WriteValue(journal, QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("0")));
        // The header flag follows the VAT flag here just as it does in DocVatChanged; the column
        // is checked first because the header may not have it.
        if (HasColumn(header, QStringLiteral("ISDOGSF_")))
            WriteValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("0")));
    }
    // The user's default warehouse and person.
    if (console && header && header->RecordCount() > 0 && !HeaderReadOnly() &&
        RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0) {
        const int sclad = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFSCLD_")));
        const int mol = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFMOL_")));
        // One default is enough to enter, and both fields are then written together: with no
        // default warehouse and person 7, the header gets warehouse 0 and person 7.
        if (sclad != 0 || mol != 0) {
            header->Edit();
            header->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(sclad));
            header->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(mol));
            header->Post();
            ctRefChoiceFrameSclad->SyncToID(sclad);
            ctRefChoiceFrameMOL->SyncToID(mol);
        }
    }
    // Tax accounting shows the tax-accounting cost instead of the batch.
    const bool taxMode = console && console->TaxAccounting();
    ctPanelPost->setVisible(!taxMode);
    ctPanelNUSeb->setVisible(taxMode);
    FCheckState = JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1");
    ctGroupBoxZAvans->setVisible(Document && Document->Extra1);
    if (Document && Document->Extra1)
        Document->Extra1->SetIndexFields(QStringLiteral("_IDCATDOV_"));
    const bool budget = console && console->BudgetMode();
    ctRefChoiceFrameKBK->setVisible(budget);
    // Hiding a field in a QFormLayout does not hide its label, so the label is found and switched
    // separately; otherwise the caption would stand alone outside budget mode.
    if (auto* l = qobject_cast<QFormLayout*>(ctRefChoiceFrameKBK->parentWidget()->layout()))
        if (QWidget* label = l->labelForField(ctRefChoiceFrameKBK))
            label->setVisible(budget);
    // HOperChanged repeats this choice whenever the operation changes; this call sets the state
    // for the operation the document is opened with.
    SetupPriceGroups();
    // The row's debit account is chosen by the operation unless the user may set it in the rows
    // (an item of kind 3 to 6 opens it up again, UpdateRowAccountEnabling).
    if (console && Text(console->UserOptionByKey(QStringLiteral("_ISGRIDMPZ_"))) == QStringLiteral("0") && ctAnalitFrameEltBS) {
        ctAnalitFrameEltBS->ctAccountFrame->ctDBEdit->setEnabled(false);
        ctAnalitFrameEltBS->ctAccountFrame->ctSpeedButton->setEnabled(false);
        for (int i = 0; i < 5; ++i) {
            ctAnalitFrameEltBS->ctDBEdit[i]->setEnabled(false);
            ctAnalitFrameEltBS->ctSpeedButton[i]->setEnabled(false);
        }
    }
    SetSideMarks(this, false, true);
    ctAnalitFrameXS->KOSGUSide = QStringLiteral("0");
    // The page is hidden but its frame remains built and bound, because HOperChanged still fills
    // ctAnalitFrameXS. Removing the page would leave that call without its frame.
    ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetSF), false);
    ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetComission), true);
    ctPageControl->setCurrentIndex(0);
    // The handler is connected after page 0 has been selected and is then called directly:
    // currentChanged is not emitted when the index stays the same, so the first display cannot
    // rely on the signal.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] { ctPageControlChange(); });
    ctPageControlChange();
    ShowValues();
    // Gives the first recalculation a snapshot of the row on screen; without it the row would be
    // compared with whatever FSavedRow held initially.
    RememberRow();
    // Sets the enabled states at once instead of leaving them wrong until the first idle pass.
    ApplicationEvents1Idle();
}

TD0404DocForm::~TD0404DocForm()
{
    // Done in the destructor body, while Commands, FRowCalcEdits and the other members read by
    // eventFilter still exist, in case giving up the focus raises events.
    ReleaseFocus(this);
}

// Gives an empty string when there is no document, journal or journal record. Tests against "1"
// therefore read a missing flag as off, while the constructor's test for "not 0" also catches an
// empty flag and writes the zero explicitly.
QString TD0404DocForm::JournalText(const QString& key)
{
    return Document && Document->JournalRecord && Document->JournalRecord->RecordCount() > 0
               ? Text(Document->JournalValue(key))
               : QString();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TD0404DocForm::BuildHeader()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // The document's VAT rate is not used: each row has its own.
    if (ctDBEditDocNDSSt) {
        ctDBEditDocNDSSt->hide();
        ctDBEditDocNDSSt->setEnabled(false);
    }
    if (ctDBEditDocNDS)
        ctDBEditDocNDS->setReadOnly(true);
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* sclad = AddFormPanel(ctPanelHeader, form, "ctPanelSclad", &ctPanelSclad);
    ctRefChoiceFrameSclad = AddRefFrame(ctPanelSclad, sclad, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), header,
                                        QStringLiteral("IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"));
    ctRefChoiceFrameMOL = AddRefFrame(ctPanelSclad, sclad, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"), header,
                                      QStringLiteral("IDMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
    for (QCheckBox* box : {ctDBCheckBoxDocNDS, ctDBCheckBoxDocNDSVtc})
        if (box) {
            box->installEventFilter(this);
            // The clicked signal comes from the user's action and not from setChecked, so
            // refreshing the box from the data does not start a recalculation of the whole
            // document.
            connect(box, &QCheckBox::clicked, this, [this, box] { DocVatChanged(box); });
        }
}

// Connects a field that drives the calculation. If the rows lack its column, the edit is disabled
// and gets neither handler nor place in FRowCalcEdits, so it can never trigger RecalcRow.
void TD0404DocForm::BindRowCalcEdit(QLineEdit* edit, const QString& key)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !HasColumn(rows, key.mid(1))) {
        edit->setEnabled(false);
        return;
    }
    // Binding comes before the connection below because Qt calls slots in the order they were
    // connected: a handler attached here to store the text must run before RecalcRow reads the
    // row.
    BindEdit(edit, rows, key);
    // The row follows the value the user left (a value the edit refused leaves it modified).
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        // FRecalculating stops a second recalculation from starting inside the first: the question
        // shown by RecalcRow takes the focus from this edit, which emits editingFinished again.
        if (!edit->isModified() && !FRecalculating)
            RecalcRow({});
    });
    edit->installEventFilter(this);
    // Membership in this list makes eventFilter take a snapshot on focus and lets RecalcRow clear
    // the modified mark afterwards.
    FRowCalcEdits << edit;
}

// Builds the row panel from top to bottom. Columns vary between row datasets, so fields are bound
// only where the column is found, and a missing VIDUCH_ ends the method before its handlers are
// connected.
void TD0404DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    QWidget* panel = row->parentWidget();
    // Makes a display field: bound if the column exists, and disabled in either case, so the user
    // cannot change values that come from the item, its card or the calculation.
    auto shown = [this, rows](QWidget* parent, QFormLayout* l, const char* name, const QString& caption, const char* key) {
        QLineEdit* e = AddEdit(parent, l, name, caption);
        const QString k = QString::fromLatin1(key);
        if (rows && HasColumn(rows, k.mid(1)))
            BindEdit(e, rows, k);
        e->setEnabled(false);
        return e;
    };
    ctDBEditNpp = AddEdit(panel, row, "ctDBEditNpp", QStringLiteral("№"));
    if (rows)
        BindEdit(ctDBEditNpp, rows, QStringLiteral("_NPP_"));
    ctDBCheckBoxFromReference = new QCheckBox(panel);
    ctDBCheckBoxFromReference->setObjectName(QStringLiteral("ctDBCheckBoxFromReference"));
    ctDBCheckBoxFromReference->setToolTip(QStringLiteral("Номенклатуру брать из справочника"));
    row->addRow(ctDBCheckBoxFromReference);
    // The box is not bound to the dataset: a click writes the flag here, and the idle handler sets
    // the box from the current row. Since setChecked does not emit clicked, the two do not feed
    // each other.
    connect(ctDBCheckBoxFromReference, &QCheckBox::clicked, this, [this](bool on) {
        if (RowsReadOnly() || Document->Rows->RecordCount() == 0)
            return;
        WriteValue(Document->Rows, QStringLiteral("_FROMREF_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        Modified = true;
    });
    ctRefChoiceFrameNom = AddRefFrame(panel, row, "ctRefChoiceFrameNom", QStringLiteral("Номенкл.:"), rows,
                                      QStringLiteral("IDNOM_"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"));
    // Choosing an item runs the same handler as leaving the field, so the handler may run twice
    // for one choice and has to tolerate it. RegisterCardChosen takes this callback off for a
    // moment when it moves the frame itself.
    ctRefChoiceFrameNom->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameNomExit(); };
    if (ctRefChoiceFrameNom->ctDBEdit)
        ctRefChoiceFrameNom->ctDBEdit->installEventFilter(this);

    auto* descr = new QGroupBox(QStringLiteral(" Описание "), panel);
    descr->setObjectName(QStringLiteral("ctGroupBoxDescr"));
    auto* d = new QFormLayout(descr);
    row->addRow(descr);
    ctDBEditNNomName = shown(descr, d, "ctDBEditNNomName", QStringLiteral("Ном.№:"), "_NNOMNAME_");
    ctDBEditGroupName = shown(descr, d, "ctDBEditGroupName", QStringLiteral("Группа:"), "_GROUPNAME_");
    ctRefChoiceFrameNomAccount = AddRefFrame(descr, d, "ctRefChoiceFrameNomAccount", QStringLiteral("Сч.:"), rows,
                                             QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ctRefChoiceFrameNomAccount->setEnabled(false);
    ctRefChoiceFrameVidNom = AddRefFrame(descr, d, "ctRefChoiceFrameVidNom", QStringLiteral("Вид.ном.:"), rows,
                                         QStringLiteral("IDVNOM_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"));
    ctRefChoiceFrameKBK = AddRefFrame(descr, d, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), rows, QStringLiteral("IDKBK_"),
                                      QStringLiteral("СПРАВОЧНИК.КБК"));
    ctDBEditEltSebEd = shown(descr, d, "ctDBEditEltSebEd", QStringLiteral("Скл.цена:"), "_SUMEDSEB_");
    ctDBEditEltSeb = shown(descr, d, "ctDBEditEltSeb", QStringLiteral("("), "_SUMSEB_");
    QFormLayout* post = AddFormPanel(descr, d, "ctPanelPost", &ctPanelPost);
    ctDBEditPostNum = shown(ctPanelPost, post, "ctDBEditPostNum", QStringLiteral("Партия:"), "_POSTNUM_");
    ctDBEditPostDate = shown(ctPanelPost, post, "ctDBEditPostDate", QStringLiteral("от"), "_POSTDATE_");
    QFormLayout* nu = AddFormPanel(descr, d, "ctPanelNUSeb", &ctPanelNUSeb);
    ctDBEditEltNUSebEd = shown(ctPanelNUSeb, nu, "ctDBEditEltNUSebEd", QStringLiteral("НУ:"), "_SNUEDSEB_");
    ctDBEditEltNUSeb = shown(ctPanelNUSeb, nu, "ctDBEditEltNUSeb", QStringLiteral("("), "_SNUSEB_");

    auto* count = new QGroupBox(QStringLiteral(" Кол-во "), panel);
    count->setObjectName(QStringLiteral("ctGroupBoxCol"));
    auto* c = new QFormLayout(count);
    row->addRow(count);
    ctDBEditBox = AddEdit(count, c, "ctDBEditBox", QStringLiteral("Упаковок:"));
    BindRowCalcEdit(ctDBEditBox, QStringLiteral("_BOX_"));
    ctDBEditCol = AddEdit(count, c, "ctDBEditCol", QStringLiteral("Кол-во:"));
    BindRowCalcEdit(ctDBEditCol, QStringLiteral("_COL_"));
    ctDBEditNetto = shown(count, c, "ctDBEditNetto", QStringLiteral("Вес:"), "_NETTO_");
    ctRefChoiceFrameEIzm = AddRefFrame(count, c, "ctRefChoiceFrameEIzm", QStringLiteral("Ед.изм."), rows, QStringLiteral("IDEIZM_"));
    ctRefChoiceFrameEIzm->setEnabled(false);
    ctRefChoiceFrameEIzm->setVisible(HasColumn(rows, QStringLiteral("IDEIZM_")));

    // Builds one price group and records its edits by column. Both groups bind edits to the same
    // columns, for example "_SUM_", and SetupPriceGroups shows one group at a time.
    auto priceGroup = [this, panel, row](const char* name, bool prihod, QHash<QString, QLineEdit*>& edits) {
        auto* box = new QGroupBox(QStringLiteral(" Цены "), panel);
        box->setObjectName(QString::fromLatin1(name));
        auto* l = new QFormLayout(box);
        row->addRow(box);
        for (const TPriceColumn& p : kPriceColumns) {
            if (prihod && !p.InPrihod)
                continue;
            QString editName = QString::fromLatin1(p.Name);
            // "ctDBEditSum" becomes "ctDBEditPrihodSum", which keeps object names distinct between
            // the two groups.
            if (prihod)
                editName.insert(8, QStringLiteral("Prihod"));  // "ctDBEdit" + "Prihod" + the rest
            // The byte array behind constData is a temporary that lives until this statement ends,
            // so the pointer must not be kept beyond the AddEdit call.
            QLineEdit* e = AddEdit(box, l, editName.toLatin1().constData(), QString::fromUtf8(p.Caption));
            const QString key = QString::fromLatin1(p.Column);
            if (p.Typed)
                BindRowCalcEdit(e, key);
            else {
                if (Document && Document->Rows && HasColumn(Document->Rows, key.mid(1)))
                    BindEdit(e, Document->Rows, key);
                e->setEnabled(false);
            }
            // UpdateRowControls looks the VAT edits up by these keys, so the key has to stay the
            // same string as in kPriceColumns.
            edits.insert(key, e);
        }
        return box;
    };
    ctGroupBoxPrice = priceGroup("ctGroupBoxPrice", false, PriceEdits);
    ctGroupBoxPrihod = priceGroup("ctGroupBoxPrihod", true, PrihodEdits);
    ctGroupBoxPrihod->hide();

    ctEnumChoiceFrameCatDov = AddRefFrame(panel, row, "ctEnumChoiceFrameCatDov", QStringLiteral("Категории довольствующихся"),
                                          rows, QStringLiteral("IDCATDOV_"),
                                          QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ"));
    // The category takes no part in the row's calculation, so a choice marks the document as
    // changed without running RecalcRow. Its presence is checked later, when the document is
    // written.
    ctEnumChoiceFrameCatDov->OnChoose = [this](TRefChoiceFrame*) { Modified = true; };

    ctDBRadioGroupEltVidUch = new QGroupBox(QStringLiteral(" Расходы УСН"), panel);
    ctDBRadioGroupEltVidUch->setObjectName(QStringLiteral("ctDBRadioGroupEltVidUch"));
    auto* radios = new QHBoxLayout(ctDBRadioGroupEltVidUch);
    VidUchButtons = new QButtonGroup(ctDBRadioGroupEltVidUch);
    int index = 0;
    for (const auto& [caption, stored] : TD0801DocForm::VidUchChoices()) {
        auto* r = new QRadioButton(caption, ctDBRadioGroupEltVidUch);
        r->setObjectName(QStringLiteral("ctRadioVidUch") + QString::number(index));
        // The button id is the position in VidUchChoices. The click handler and ShowVidUch both
        // index the list with it, so buttons must be added in the order of the list and without
        // gaps.
        VidUchButtons->addButton(r, index++);
        radios->addWidget(r);
    }
    row->addRow(ctDBRadioGroupEltVidUch);
    ctDBRadioGroupEltVidUch->hide();
    // Returning here also guarantees that the handlers below exist only when there is a rows
    // dataset, which they dereference without a test.
    if (!rows || !HasColumn(rows, QStringLiteral("VIDUCH_")))
        return;
    connect(VidUchButtons, &QButtonGroup::idClicked, this, [this](int id) {
        TDnDataSet* r = Document->Rows;
        // Unbound while hidden.
        if (ctDBRadioGroupEltVidUch->isHidden() || r->RecordCount() == 0 || RowsReadOnly() || id < 0 ||
            id >= TD0801DocForm::VidUchChoices().size())
            return;
        WriteValue(r, QStringLiteral("_VIDUCH_"), cds::Value(TD0801DocForm::VidUchChoices().at(id).second));
        Modified = true;
    });
    // The radio buttons are not bound to the field, so moving to another row has to refresh them
    // explicitly.
    connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ShowVidUch(); });
}

// Shows the expense choice only for an entity under simplified taxation, tested anew on each page
// change. Rows without the VIDUCH_ column leave the group hidden, as BuildRowPage made it.
void TD0404DocForm::ctPageControlChange()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !HasColumn(rows, QStringLiteral("VIDUCH_")))
        return;
    const bool shown = SimplifiedTaxEntity(this);
    ctDBRadioGroupEltVidUch->setVisible(shown);
    ctDBRadioGroupEltVidUch->setEnabled(shown && Document->JournalRecord && !Document->JournalRecord->ctClientDataSet1->ReadOnly());
    // Must follow setVisible, because ShowVidUch reads the hidden state to decide whether to show
    // the stored value or clear all the buttons.
    ShowVidUch();
}

// Checks the button whose stored code equals the row's value. With no rows, or with the group
// hidden, the value is taken as empty; a value that matches no choice leaves all buttons clear.
void TD0404DocForm::ShowVidUch()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !HasColumn(rows, QStringLiteral("VIDUCH_")))
        return;
    // isHidden reports the explicit hide, whereas isVisible would also be false while the form or
    // the page around the group is not on screen, and the stored value would then be lost from
    // view.
    const QString stored = rows->RecordCount() > 0 && !ctDBRadioGroupEltVidUch->isHidden()
                               ? Text(rows->GetFieldValue(QStringLiteral("_VIDUCH_")))
                               : QString();
    // An exclusive QButtonGroup does not let its checked button be unchecked, so the previous
    // row's choice would remain when the new row has none. Exclusivity is lifted for the loop and
    // restored after it.
    VidUchButtons->setExclusive(false);
    for (int i = 0; i < TD0801DocForm::VidUchChoices().size(); ++i)
        VidUchButtons->button(i)->setChecked(TD0801DocForm::VidUchChoices().at(i).second == stored);
    VidUchButtons->setExclusive(true);
}

// Adds the categories grid to the information page and creates the invoice and signature pages.
// The constructor looks both pages up by widget to set their visibility, so they must be added to
// ctPageControl here.
void TD0404DocForm::BuildOtherPages()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // The categories of persons fed on the information page.
    ctGroupBoxZAvans = new QGroupBox(QStringLiteral(" Категории довольствющихся "), ctTabSheetInfo);
    ctGroupBoxZAvans->setObjectName(QStringLiteral("ctGroupBoxZAvans"));
    auto* g = new QVBoxLayout(ctGroupBoxZAvans);
    ctDBGridOther = new TDnDBGrid(ctGroupBoxZAvans);
    ctDBGridOther->setObjectName(QStringLiteral("ctDBGridOther"));
    g->addWidget(ctDBGridOther);
    // The information page may be laid out by a box or a form layout, which add a widget through
    // different calls, so both kinds are tried.
    if (auto* l = qobject_cast<QBoxLayout*>(ctTabSheetInfo->layout()))
        l->addWidget(ctGroupBoxZAvans);
    else if (auto* f = qobject_cast<QFormLayout*>(ctTabSheetInfo->layout()))
        f->addRow(ctGroupBoxZAvans);
    if (Document && Document->Extra1) {
        cds::ClientDataSet* other = Document->Extra1->ctClientDataSet1;
        ctDBGridOther->SetDataSet(other);
        ctDBGridOther->installEventFilter(this);
        // The category by its name and the number of persons.
        ctDBGridOther->ClearColumns();
        // If the column with the category's name cannot be added, the grid falls back to the id,
        // so a record can still be told apart.
        if (!ctDBGridOther->AddColumn(QStringLiteral("IDDESCR_IDCATDOV_"), 250))
            ctDBGridOther->AddColumn(QStringLiteral("IDCATDOV_"), 0);
        ctDBGridOther->AddColumn(QStringLiteral("COL_"), 0);
    }

    ctTabSheetSF = new QWidget(ctPageControl);
    ctTabSheetSF->setObjectName(QStringLiteral("ctTabSheetSF"));
    auto* sf = new QVBoxLayout(ctTabSheetSF);
    ctAnalitFrameXS = new TAnalitFrame(ctTabSheetSF);
    ctAnalitFrameXS->setObjectName(QStringLiteral("ctAnalitFrameXS"));
    sf->addWidget(ctAnalitFrameXS);
    sf->addStretch();
    BindInvoiceAccountFrame(ctAnalitFrameXS);
    ctPageControl->addTab(ctTabSheetSF, QStringLiteral("СФ"));

    ctTabSheetComission = new QWidget(ctPageControl);
    ctTabSheetComission->setObjectName(QStringLiteral("ctTabSheetComission"));
    auto* outer = new QVBoxLayout(ctTabSheetComission);
    auto* signs = new QGroupBox(QStringLiteral(" Подписи "), ctTabSheetComission);
    signs->setObjectName(QStringLiteral("ctGroupBoxComission"));
    outer->addWidget(signs);
    outer->addStretch();
    auto* s = new QFormLayout(signs);
    const QString people = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
    ctRefChoiceFrameComItem1 = AddRefFrame(signs, s, "ctRefChoiceFrameComItem1", QStringLiteral("Врач:"), header,
                                           QStringLiteral("IDLK1_"), people);
    ctRefChoiceFrameComItem2 = AddRefFrame(signs, s, "ctRefChoiceFrameComItem2", QStringLiteral("Повар:"), header,
                                           QStringLiteral("IDLK2_"), people);
    ctRefChoiceFrameComItem3 = AddRefFrame(signs, s, "ctRefChoiceFrameComItem3", QStringLiteral("Кладовщик:"), header,
                                           QStringLiteral("IDLK3_"), people);
    ctPageControl->addTab(ctTabSheetComission, QStringLiteral("Подписи"));
}

// Starts from the standard table commands and appends the ones for this document. The action names
// are looked up again as strings in the idle handler and in the item's choice button, so renaming
// one here silently disconnects it there.
void TD0404DocForm::BuildCommands()
{
    QList<TDocFormCommand> table = StandardTableCommands(this);
    // Only the handler of the add command is replaced; its caption, place and shortcut stay
    // standard, and the new handler still calls the standard one after its own checks.
    for (TDocFormCommand& c : table)
        if (QLatin1String(c.Name) == QLatin1String("cmdAddElement"))
            c.Handler = [this] { cmdAddElementExecute(); };
    // The rows keep their own VAT: "Пересчитать сумму" brings only the totals in step.
    table << StandardCommand("cmdCheckSumInDocument", 3, 0, [this] { RecalcDocumentTotals(false); },
                             cmdCustomCheckSumInDocument)
          << StandardCommand(this, "cmdDocOsn", 4, 0) << StandardCommand(this, "cmdPrintDocument", 5, 30)
          << StandardCommand(this, "cmdAbout", 5, 60) << StandardCommand(this, "cmdEntries", 6, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 6, 31)
          << TDocFormCommand{"cmdCheckAnalit", QStringLiteral("Синхронизация"), QString(), QStringLiteral("CHECKANALIT"), 7, 50,
                             [this] { cmdCheckAnalitExecute(); }, nullptr}
          << TDocFormCommand{"cmdSelection", QStringLiteral("Подбор"), QStringLiteral("F8"), QString(), 7, 0,
                             [this] { cmdSelectionExecute(); }, nullptr};
    // From here on the tests of Commands let the event filter, the idle handler and HOperChanged
    // do their work.
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // The item's choice button picks a card of the register unless the item is taken from the book.
    RegisterChoice::ChooseBySelection(
        ctRefChoiceFrameNom,
        [this] {
            TDnDataSet* rows = Document ? Document->Rows : nullptr;
            return rows && rows->RecordCount() > 0 && Flag(rows->GetFieldValue(QStringLiteral("_FROMREF_")));
        },
        [this] {
            // Triggers the action instead of calling the method, so the button obeys the same
            // enabled state as F8 and does nothing when there is no writable row.
            if (QAction* selection = Commands->Action(QStringLiteral("cmdSelection")); selection && selection->isEnabled())
                selection->trigger();
        });
}

// ---------------------------------------------------------------------------------------------
// Operation, idle

void TD0404DocForm::HOperChanged(bool force)
{
    TCustomDocumentForm::HOperChanged(force);
    // An operation change reported while the form is still being built stops here, since the price
    // groups and the invoice frame may not exist yet.
    if (!Commands)
        return;
    SetupPriceGroups();
    FillInvoiceTaxAnalytics(ctAnalitFrameXS);
}

// Chooses between the full price group and the one without discount. A counterparty analytic on
// any one of the KS, BS or DS sides brings up the full group; with none of them the short group is
// shown, so exactly one is visible.
void TD0404DocForm::SetupPriceGroups()
{
    const bool counterparty = SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("KS"), false) ||
                              SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("BS"), false) ||
                              SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("DS"), false);
    ctGroupBoxPrice->setVisible(counterparty);
    ctGroupBoxPrihod->setVisible(!counterparty);
}

// Sets the states that depend on the row count, the item and the VAT flag. With the journal
// read-only it returns without touching anything, so the states set by the base remain.
void TD0404DocForm::UpdateRowControls()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    // The warehouse and person are those of the rows once there are rows.
    const bool noRows = rows->RecordCount() == 0;
    // Changing the warehouse or person under existing rows would part the header from them, so
    // both frames stay locked until the last row is removed.
    ctRefChoiceFrameSclad->setEnabled(noRows && !HeaderReadOnly());
    ctRefChoiceFrameMOL->setEnabled(noRows && !HeaderReadOnly());
    // A box count means something only for an item with a non-zero _EDINBOX_. The value comes from
    // the reference book through the row's item, so it changes with the cursor.
    ctDBEditBox->setEnabled(!noRows && !RowsReadOnly() && ItemValue(QStringLiteral("_EDINBOX_")).toDouble() != 0);
    const bool vat = ctDBCheckBoxDocNDS && ctDBCheckBoxDocNDS->isChecked();
    // Both groups are updated, not just the visible one, so that switching between them after an
    // operation change does not bring up edits in an old state.
    for (auto* edits : {&PriceEdits, &PrihodEdits})
        for (const char* key : {"_STNDS_", "_NDS_"})
            if (QLineEdit* e = edits->value(QString::fromLatin1(key)))
                e->setEnabled(vat && !RowsReadOnly());
    // Once cleared, the document VAT is not ticked again on this form.
    if (ctDBCheckBoxDocNDS)
        ctDBCheckBoxDocNDS->setEnabled(vat && !HeaderReadOnly());
}

// Runs repeatedly and once from the constructor, so it should only set control states from the
// data: writing to a dataset here would alter the document without any action by the user.
void TD0404DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    MatFormKit::FollowIdle(this, Commands.get());
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (QAction* sync = Commands->Action(QStringLiteral("cmdCheckAnalit")))
        sync->setEnabled(journal && !journal->ctClientDataSet1->ReadOnly());
    if (QAction* selection = Commands->Action(QStringLiteral("cmdSelection")))
        selection->setEnabled(rows && rows->RecordCount() > 0 && !RowsReadOnly());
    // With no rows the box keeps its last mark, but it is disabled just below, so the old mark
    // cannot be acted on.
    if (rows && rows->RecordCount() > 0)
        ctDBCheckBoxFromReference->setChecked(Flag(rows->GetFieldValue(QStringLiteral("_FROMREF_"))));
    ctDBCheckBoxFromReference->setEnabled(rows && rows->RecordCount() > 0 && !RowsReadOnly());
    // The categories grid: only the number of persons is typed, and only into existing records.
    TDnDataSet* other = Document ? Document->Extra1 : nullptr;
    if (other)
        ctDBGridOther->SetReadOnly(other->RecordCount() == 0 || other->ctClientDataSet1->ReadOnly());
    UpdateRowControls();
    UpdateRowAccountEnabling();
}

// Opens or locks the row's debit account by item kind and user option. Kind 4 is editable whatever
// the option and without the operation's account restriction; kind 1 with _ISGRIDMPZ_ "1" is
// editable within the restriction; kind 1 with "0" is locked.
void TD0404DocForm::UpdateRowAccountEnabling()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TAppConsole* console = AppConsole();
    if (!rows || !console)
        return;
    const bool writable = rows->RecordCount() > 0 && !RowsReadOnly();
    const int kind = ItemValue(QStringLiteral("_KIND_")).toInt();
    const bool ownAccount = kind >= 3 && kind <= 6;
    // Outside budget mode or without a writable row the state of this frame is left as it was.
    if (console->BudgetMode() && writable)
        ctRefChoiceFrameKBK->setEnabled(ownAccount);
    const bool editable = writable && (ownAccount || Text(console->UserOptionByKey(QStringLiteral("_ISGRIDMPZ_"))) == QStringLiteral("1"));
    // Any account for a service or work: the operation's restriction is kept aside.
    if (SetRowDebitAccountEditable(editable, editable && ownAccount, FSavedAccountFilter))
        ShowValues();
}

// The card picked in the register window arrives as an event carrying its id, not as a result of
// cmdSelectionExecute. Returning true marks it handled, so the base does not see it.
bool TD0404DocForm::event(QEvent* e)
{
    if (e->type() == TRegisterChosenEvent::EventType) {
        RegisterCardChosen(static_cast<TRegisterChosenEvent*>(e)->WParam);
        return true;
    }
    return TCustomDocumentForm::event(e);
}

// Takes the snapshots before editing and filters keys for the item field and the categories grid.
// Events not consumed here go on to the base, including the focus events that were acted on.
bool TD0404DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // BuildHeader installs this filter on the VAT boxes before ctRefChoiceFrameNom is created, and
    // the code below dereferences that frame, so early events go straight to the base.
    if (!Commands)
        return TCustomDocumentForm::eventFilter(watched, e);
    if (e->type() == QEvent::FocusIn) {
        // The snapshot must predate the typing. If the quantity is 5 on entry and 8 on leaving,
        // FSavedRow.Col stays 5 while CurrentRow gives 8, and that difference shows the
        // calculation which value the user changed.
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && FRowCalcEdits.contains(edit))
            RememberRow();
        else if (watched == ctRefChoiceFrameNom->ctDBEdit)
            RememberRow();
        else if (watched == ctDBCheckBoxDocNDS || watched == ctDBCheckBoxDocNDSVtc)
            FCheckState = static_cast<QCheckBox*>(watched)->isChecked();
    } else if (e->type() == QEvent::FocusOut && watched == ctRefChoiceFrameNom->ctDBEdit) {
        // Runs on leaving the field even if nothing was changed; the handler then finds the item
        // equal to FSavedItem and keeps the row's price.
        ctRefChoiceFrameNomExit();
    } else if (e->type() == QEvent::KeyPress && watched == ctRefChoiceFrameNom->ctDBEdit) {
        // An item taken from a register card: Space does nothing, "." picks it from the book.
        TDnDataSet* rows = Document ? Document->Rows : nullptr;
        const bool fromBook = rows && rows->RecordCount() > 0 && Flag(rows->GetFieldValue(QStringLiteral("_FROMREF_")));
        if (!fromBook && RegisterChoice::ItemFrameKey(ctRefChoiceFrameNom, static_cast<QKeyEvent*>(e), nullptr))
            return true;
    } else if (e->type() == QEvent::KeyPress && watched == ctDBGridOther) {
        auto* key = static_cast<QKeyEvent*>(e);
        cds::ClientDataSet* other = Document && Document->Extra1 ? Document->Extra1->ctClientDataSet1 : nullptr;
        // Arrowing past the last category appends nothing; no record is deleted from the grid.
        if (key->key() == Qt::Key_Down && other && (other->IsEmpty() || other->RecNo() == other->RecordCount()))
            return true;
        // The bitwise test binds tighter than the logical one, so this reads as Delete together
        // with a held Ctrl. A plain Delete still reaches the base.
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier)
            return true;
        if (key->key() == Qt::Key_Insert)
            return true;
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Row calculation

cds::Value TD0404DocForm::ItemValue(const QString& key, int item)
{
    // A negative item stands for the item of the current row. A row without an item, or no row at
    // all, gives an empty value without searching the book, so callers can convert the result
    // directly.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (item < 0)
        item = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) : 0;
    if (item == 0)
        return {};
    return BookValue(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), item, key);
}

// Copies the row's figures into a plain structure, so that a snapshot stays unchanged while the
// dataset is edited. With no row everything keeps the structure's defaults, and a missing column
// reads as 0 in both snapshot and current row and thus never looks changed.
TMenuRow TD0404DocForm::CurrentRow()
{
    TMenuRow r;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return r;
    r.Box = NumberIn(rows, "_BOX_");
    r.Col = NumberIn(rows, "_COL_");
    r.SumEd = NumberIn(rows, "_SUMED_");
    r.SumBMrg = NumberIn(rows, "_SUMBMRG_");
    r.SumMrg = NumberIn(rows, "_SUMMRG_");
    r.Sum = NumberIn(rows, "_SUM_");
    r.StNds = NumberIn(rows, "_STNDS_");
    r.Nds = NumberIn(rows, "_NDS_");
    r.Netto = NumberIn(rows, "_NETTO_");
    r.SumEdFree = NumberIn(rows, "_SUMEDFREE_");
    r.SumFree = NumberIn(rows, "_SUMFREE_");
    r.SumEdSeb = NumberIn(rows, "_SUMEDSEB_");
    r.SumSeb = NumberIn(rows, "_SUMSEB_");
    r.SnuEdSeb = NumberIn(rows, "_SNUEDSEB_");
    r.SnuSeb = NumberIn(rows, "_SNUSEB_");
    return r;
}

// Gathers what the calculation needs besides the row itself. It is built anew for each
// recalculation, because the VAT flags, the operation and the item can all differ from the
// previous call.
TMenuRowContext TD0404DocForm::RowContext()
{
    TMenuRowContext c;
    c.VatOn = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1");
    c.VatIncluded = JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1");
    c.Correction = Text(OperationValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("КОРРЕГ0");
    c.WritesOff = Flag(OperationValue(QStringLiteral("_ISSPISAN_")));
    c.CurrencyRate = Document ? Document->DocCurrencyRate() : 1;
    // A zero rate would cancel amounts or break a division; 1 leaves them unchanged, the same
    // value as used without a document.
    if (c.CurrencyRate == 0)
        c.CurrencyRate = 1;
    // The row's own item (not the one the frame happens to show).
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const int item = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) : 0;
    if (item != 0) {
        // One fetched element serves both figures. The smart pointer releases it at the end of the
        // block, so the numbers are copied out and no reference to the element is kept.
        if (auto book = BookElement(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), item)) {
            c.ItemEdinBox = NumberIn(book.get(), "_EDINBOX_");
            c.ItemNetto = NumberIn(book.get(), "_NETTO_");
        }
    }
    return c;
}

// Stores the figures and the item as one pair belonging to the current row. It has to be called
// again after the cursor moves or the row is changed by code, otherwise the difference between two
// rows would be taken for an edit.
void TD0404DocForm::RememberRow()
{
    FSavedRow = CurrentRow();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    FSavedItem = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) : 0;
}

// Writes a calculated row back in two parts: the derived columns (weight, amounts without VAT,
// costs) always, and the columns the user can type only when main is set. Old and new values are
// paired so that untouched columns are not rewritten.
void TD0404DocForm::WriteRow(const TMenuRow& r, bool main)
{
    TDnDataSet* rows = Document->Rows;
    // Read afresh on each call: when RecalcRow writes the derived part first and then the whole
    // row, the derived values already match in the second call and only the main ones count as
    // changed.
    const TMenuRow old = CurrentRow();
    TSumChanges values = {
        {"_NETTO_", {old.Netto, r.Netto}},       {"_SUMEDFREE_", {old.SumEdFree, r.SumEdFree}},
        {"_SUMFREE_", {old.SumFree, r.SumFree}}, {"_SUMEDSEB_", {old.SumEdSeb, r.SumEdSeb}},
        {"_SUMSEB_", {old.SumSeb, r.SumSeb}},    {"_SNUEDSEB_", {old.SnuEdSeb, r.SnuEdSeb}},
        {"_SNUSEB_", {old.SnuSeb, r.SnuSeb}}};
    if (main)
        values << std::pair{"_BOX_", std::pair{old.Box, r.Box}} << std::pair{"_COL_", std::pair{old.Col, r.Col}}
               << std::pair{"_SUMED_", std::pair{old.SumEd, r.SumEd}} << std::pair{"_SUMBMRG_", std::pair{old.SumBMrg, r.SumBMrg}}
               << std::pair{"_SUMMRG_", std::pair{old.SumMrg, r.SumMrg}} << std::pair{"_SUM_", std::pair{old.Sum, r.Sum}}
               << std::pair{"_STNDS_", std::pair{old.StNds, r.StNds}} << std::pair{"_NDS_", std::pair{old.Nds, r.Nds}};
    // The row is posted and the document marked as changed only if some value really differed, so
    // a recalculation with the same result leaves the document unmodified.
    if (EditChangedSums(rows, values, GoodsRowRound)) {
        rows->Post();
        Modified = true;
    }
}

// Calculates the current row against FSavedRow. Derived columns are written without a question;
// the main ones are written when no question is needed or the user agrees. The result is true only
// if the main columns were written, and false also when the rows are read-only or empty.
bool TD0404DocForm::RecalcRow(const TMenuRowFlags& flags)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || !rows || rows->RecordCount() == 0)
        return false;
    const TMenuRowResult result = MenuRowCalc::RecalcRow(CurrentRow(), FSavedRow, RowContext(), flags);
    // Set before the first write and held across the question, so that focus changes in between do
    // not reach RecalcRow a second time.
    FRecalculating = true;
    WriteRow(result.Row, false);
    bool written = false;
    if (result.MainChanged) {
        bool write = !result.Ask;
        if (!write) {
            // The message box takes the focus, so the widget that had it is remembered and gets it
            // back. That return may run RememberRow through the event filter, which does no harm
            // to the result already calculated above.
            QWidget* focus = QApplication::focusWidget();
            write = ShowMessageBox(kRecalcQuestion, kSumControl, MB_YESNO | MB_ICONQUESTION) == IDYES;
            if (focus)
                focus->setFocus();
        }
        if (write) {
            WriteRow(result.Row, true);
            written = true;
        }
    }
    FRecalculating = false;
    // During a walk over all rows the redraw is left out and done once at the end by
    // RecalcAllRows.
    if (!FAllRows) {
        // The just recalculated values are no pending edit.
        for (QLineEdit* e : FRowCalcEdits)
            e->setModified(false);
        ShowValues();
    }
    return written;
}

// Recalculates the whole document after a confirmation. Any answer but Yes leaves the rows as they
// are, and the caller is not told, so what follows the call must hold in both cases.
void TD0404DocForm::RecalcAllRows(const TMenuRowFlags& flags)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || !rows || rows->RecordCount() == 0)
        return;
    QWidget* focus = QApplication::focusWidget();
    const int answer = ShowMessageBox(kRecalcQuestion, kSumControl, MB_YESNO | MB_ICONQUESTION);
    if (focus)
        focus->setFocus();
    if (answer != IDYES)
        return;
    // Each row against its own values and with its own item.
    WalkRows(
        [&] {
            // The snapshot equals the row itself here, so the calculation sees no typed change and
            // works from the flags and the document's settings. Without this call the first row's
            // figures would be compared with those of the next.
            RememberRow();
            RecalcRow(flags);
        },
        &FAllRows);
    // After the walk FSavedRow and FSavedItem still belong to the last row visited; they are taken
    // again for the row now under the cursor, or its next edit would be compared with another row.
    RememberRow();
    ShowValues();
}

// Serves both VAT boxes. RowContext reads the flags from the journal and not from the boxes, so
// the base's handler has to have stored the click before this one recalculates.
void TD0404DocForm::DocVatChanged(QCheckBox* box)
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!journal || journal->RecordCount() == 0)
        return;
    // The base binds the boxes to the journal record; the rows follow here.
    const bool on = box->isChecked();
    FCheckState = on;
    // Only the box that turns VAT on carries over to this header flag; the box for VAT included in
    // the price leaves it alone.
    if (box == ctDBCheckBoxDocNDS && !RowsReadOnly() && HasColumn(header, QStringLiteral("ISDOGSF_")))
        WriteValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
    TMenuRowFlags f;
    f.PriceByInclusion = true;
    RecalcAllRows(f);
    // Totals come after the rows because they are built from them, and they are brought up to date
    // even if the user declined the recalculation.
    RecalcDocumentTotals(true);
    ShowValues();
}

// ---------------------------------------------------------------------------------------------
// Rows and items

void TD0404DocForm::cmdAddElementExecute()
{
    // Warehouse and person must both be set before the first row unless the operation has
    // _ISUSLUGA_ set, because UpdateRowControls locks the two frames as soon as a row exists.
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!Flag(OperationValue(QStringLiteral("_ISUSLUGA_"))) && header &&
        (RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0 ||
         RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_"))) == 0)) {
        ShowMessageBox(QStringLiteral("В документе не определен склад или МОЛ!"), kDocControl, MB_ICONERROR);
        return;
    }
    TDnDataSet* rows = Document->Rows;
    // Read before the row is added: afterwards the cursor stands on the new row, and the previous
    // item would no longer be at hand as the starting point of the choice.
    if (rows && rows->RecordCount() > 0)
        ctRefChoiceFrameNom->StartID = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    // The count tells whether a row was really added. If the choice was cancelled, the defaults
    // below would otherwise overwrite the row that was current before.
    const int before = rows ? rows->RecordCount() : 0;
    cmdCustomAddElementExecute();
    if (!rows || rows->RecordCount() == before)
        return;
    if (Flag(OperationValue(QStringLiteral("_ISUSLUGA_"))))
        WriteValue(rows, QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("1")));
    if (HasColumn(rows, QStringLiteral("VIDUCH_")) && SimplifiedTaxEntity(this))
        WriteValue(rows, QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("ПН")));
    // The new row becomes the basis for comparison; the snapshot still held belongs to the row
    // that was current before.
    RememberRow();
}

// Brings the row in line with its item: drops card data for a book item, refreshes the analytics,
// copies the book's fields and resets price and VAT rate if the item is new. FSavedItem tells new
// from repeated, so a second run for the same choice does not clear a price typed in between.
void TD0404DocForm::ctRefChoiceFrameNomExit()
{
    if (RowsReadOnly() || Document->Rows->RecordCount() == 0)
        return;
    TDnDataSet* rows = Document->Rows;
    const int item = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (Flag(rows->GetFieldValue(QStringLiteral("_FROMREF_")))) {
        // Taken from the book: the row leaves its register card and batch.
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(0));
        rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(0.0));
        rows->SetFieldValue(QStringLiteral("_SNUEDSEB_"), cds::Value(0.0));
        rows->SetFieldValue(QStringLiteral("_POSTNUM_"), cds::Value(QString()));
        rows->SetFieldValue(QStringLiteral("_POSTDATE_"), cds::Value());
        rows->Post();
        // The costs were cleared by the program and not typed by the user, so the dependent
        // amounts are recalculated without a question.
        TMenuRowFlags silent;
        silent.WithoutAsking = true;
        RecalcRow(silent);
    }
    SyncAnalyticsWithField(QStringLiteral("_IDNOM_"), true, QStringLiteral("Материалы"));
    SyncAnalyticsWithField(QStringLiteral("_IDSCLAD_"), true);
    SyncAnalyticsWithField(QStringLiteral("_IDMOL_"), true);
    if (item != 0) {
        auto book = BookElement(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), item);
        if (book) {
            auto value = [&book](const char* key) {
                const QString k = QString::fromLatin1(key);
                return HasColumn(book.get(), k.mid(1)) ? book->GetFieldValue(k) : cds::Value();
            };
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_NNOMNAME_"), cds::Value(Text(value("_CODE_"))));
            rows->SetFieldValue(QStringLiteral("_NOMNAME_"), cds::Value(Text(value("_DESCR_"))));
            // An item without a kind in the book keeps the kind already in the row, unlike the
            // unit of measure below, which is overwritten even with 0.
            if (const int kind = RefIdOf(value("_IDVIDNOM_")); kind != 0)
                rows->SetFieldValue(QStringLiteral("_IDVNOM_"), cds::Value(kind));
            if (HasColumn(rows, QStringLiteral("IDEIZM_")))
                rows->SetFieldValue(QStringLiteral("_IDEIZM_"), cds::Value(RefIdOf(value("_IDEIZM_"))));
            // ItemAccountId is given no item, so the reference must first stand on the right
            // record; if it is not found the account is left alone. Rows taken from a card skip
            // this and keep the card's account.
            if (Flag(rows->GetFieldValue(QStringLiteral("_FROMREF_"))) && ctRefChoiceFrameNom->Reference &&
                ctRefChoiceFrameNom->Reference->MainDataSet &&
                ctRefChoiceFrameNom->Reference->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(item), true))
                rows->SetFieldValue(QStringLiteral("_IDACC_"),
                                    cds::Value(ctRefChoiceFrameNom->Reference->ItemAccountId(JournalText(QStringLiteral("_IFIN_")))));
            rows->Post();
            ctRefChoiceFrameNomAccount->SyncToID(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))));
            ctRefChoiceFrameVidNom->SyncToID(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDVNOM_"))));
            // A new item starts without a price and with its own VAT rate.
            if (item != FSavedItem) {
                // Updated before the recalculation, so that a further run of this handler, such as
                // the one on leaving the field, no longer sees the item as new.
                FSavedItem = item;
                const double rate = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1") ? value("_STNDS_").toDouble() : 0.0;
                // With VAT on and a book rate of 20, a row with price 150 and rate 10 gets rate 20
                // and price 0. A row that already has price 0 and rate 20 is not touched. With VAT
                // off the rate compared and written is 0.
                if (rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble() != 0 ||
                    rows->GetFieldValue(QStringLiteral("_STNDS_")).toDouble() != rate) {
                    // Taken before the two fields are overwritten, so the calculation sees the old
                    // price and rate beside the new ones and carries the change into the amounts.
                    FSavedRow = CurrentRow();
                    rows->Edit();
                    rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(rate));
                    rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(0.0));
                    rows->Post();
                    TMenuRowFlags silent;
                    silent.WithoutAsking = true;
                    RecalcRow(silent);
                }
            }
        }
    }
    CheckRowAccount();
    // Comes after the copying above, because the kind of the item is written to the row there; an
    // earlier call would use the previous item's kind.
    SyncAnalyticsWithField(QStringLiteral("_IDVNOM_"), true, QStringLiteral("Материалы"));
    Modified = true;
    ShowValues();
}

// Settles the item account of the row. Kinds 3 to 6, the ones whose debit account
// UpdateRowAccountEnabling opens for entry, have theirs set to 0; other kinds adopt the item's
// account. A read-only row or one without an item passes with true.
bool TD0404DocForm::CheckRowAccount()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || rows->RecordCount() == 0 || RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) == 0)
        return true;
    const int kind = ItemValue(QStringLiteral("_KIND_")).toInt();
    if (kind >= 3 && kind <= 6) {
        WriteValue(rows, QStringLiteral("_IDACC_"), cds::Value(0));
        return true;
    }
    return MatFormKit::AdoptItemAccount(this, ctRefChoiceFrameNom);
}

// ---------------------------------------------------------------------------------------------
// Writing and the categories of persons fed

void TD0404DocForm::RebuildCategories()
{
    // Leaves one record per category used in the rows. If the rows use 5, 7 and 5 and the records
    // hold 7, 7 and 9, records 3 and 2 are deleted, the first 7 keeps its number of persons, and 5
    // is added with _NPP_ 2. A read-only list is left as it is.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* other = Document ? Document->Extra1 : nullptr;
    if (!rows || !other || other->ctClientDataSet1->ReadOnly())
        return;
    QList<int> used;
    cds::ClientDataSet* r = rows->ctClientDataSet1;
    // The walk moves the cursor the user sees, so the position is kept and restored; the test for
    // a positive number covers an empty dataset.
    const int current = r->RecNo();
    for (r->First(); !r->Eof(); r->Next())
        if (const int cat = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDCATDOV_"))); cat != 0 && !used.contains(cat))
            used << cat;
    if (current > 0)
        r->SetRecNo(current);
    cds::ClientDataSet* o = other->ctClientDataSet1;
    // Categories no row uses any more go; the persons of the others stay as typed.
    QSet<int> present;
    QList<int> drop;
    for (o->First(); !o->Eof(); o->Next()) {
        const int cat = RefIdOf(other->GetFieldValue(QStringLiteral("_IDCATDOV_")));
        if (!used.contains(cat) || present.contains(cat))
            drop.prepend(o->RecNo());
        else
            present.insert(cat);
    }
    // From the last: deleting a record moves the ones after it.
    for (int recNo : drop) {
        o->SetRecNo(recNo);
        o->Delete();
    }
    int npp = present.size();
    for (int cat : used) {
        if (present.contains(cat))
            continue;
        other->Insert();
        other->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        other->SetFieldValue(QStringLiteral("_IDCATDOV_"), cds::Value(cat));
        other->Post();
    }
    o->First();
}

// Checks the rows and rebuilds the categories before the base writes the document. Read-only rows
// skip both steps and go straight to the base, while a refused edit or a missing category stops
// the writing with false.
bool TD0404DocForm::cmdWriteExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (rows && !RowsReadOnly()) {
        // Text still being typed has to reach the row first, otherwise the category check would
        // judge the old contents.
        if (!CommitEdits())
            return false;
        // Every row names the category of persons fed it is issued for.
        cds::ClientDataSet* r = rows->ctClientDataSet1;
        const int current = r->RecNo();
        // Holds the record number of the first row without a category. The loop body runs before
        // Next, so the number belongs to the faulty row, and the condition then ends the walk.
        int missing = 0;
        for (r->First(); !r->Eof() && missing == 0; r->Next())
            if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDCATDOV_"))) == 0)
                missing = r->RecNo();
        if (missing != 0) {
            // The cursor is deliberately left on the incomplete row, so the user sees the one to
            // fill in; the former position is restored only when all rows pass.
            r->SetRecNo(missing);
            ShowMessageBox(QStringLiteral("Невозможно записать элемент!\r\nНе заполнена Категория довольствющихся."), kDocControl,
                           MB_ICONINFORMATION);
            ShowValues();
            return false;
        }
        if (current > 0)
            r->SetRecNo(current);
        // Has to precede the base call, so that the list written with the document matches the
        // rows.
        RebuildCategories();
    }
    return TCustomDocumentForm::cmdWriteExecute();
}

// ---------------------------------------------------------------------------------------------
// "Подбор" and "Синхронизация"

void TD0404DocForm::cmdSelectionExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!rows || !header || header->RecordCount() == 0 || RowsReadOnly() || rows->RecordCount() == 0)
        return;
    RegisterChoice::TChoice choice;
    choice.Warehouse = RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_")));
    choice.Person = RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_")));
    choice.Item = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    choice.Card = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_")));
    // The register starts from the group of the row's item; if the item gives none, the user's
    // default material group is used, and with that missing too the group stays 0.
    choice.Group = RefIdOf(ItemValue(QStringLiteral("_PARENT_"), choice.Item));
    if (TAppConsole* console = AppConsole(); console && choice.Group == 0)
        choice.Group = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFGMAT_")));
    choice.OnlyBudgetOption = true;
    // Only offers the choice; the chosen card comes back later through event and
    // RegisterCardChosen. If no register can be opened, nothing happens and the row stays as it
    // is.
    if (TRegister* reg = RegisterChoice::Open(this, FRegister, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), QStringLiteral("_REGISTER_MN01")))
        RegisterChoice::Offer(this, reg, choice);
}

// Copies the chosen card into the current row, moves the frames to match and recalculates without
// a question. Rows that became read-only or empty while the register was open are not written to.
void TD0404DocForm::RegisterCardChosen(int cardId)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* cards = RegisterChoice::ChosenCard(FRegister, cardId);
    if (cards && rows && rows->RecordCount() > 0 && !RowsReadOnly()) {
        auto card = [cards](const char* key) {
            const QString k = QString::fromLatin1(key);
            return HasColumn(cards, k.mid(1)) ? cards->GetFieldValue(k) : cds::Value();
        };
        // Card and row may have different columns: a column missing from the card yields an empty
        // value, and one missing from the rows is skipped.
        auto set = [rows](const char* key, const cds::Value& v) {
            const QString k = QString::fromLatin1(key);
            if (HasColumn(rows, k.mid(1)))
                rows->SetFieldValue(k, v);
        };
        rows->Edit();
        set("_IDREG_", cds::Value(cardId));
        for (const char* key : {"_IDNOM_", "_IDACC_", "_IDKBK_", "_POSTNUM_", "_POSTDATE_"})
            set(key, card(key));
        set("_NNOMNAME_", card("_SHOTCODE_"));
        set("_SUMEDSEB_", card("_ESUMEDSEB_"));
        set("_SNUEDSEB_", card("_ESNUEDSEB_"));
        const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
        // The incoming counterparty and contract are taken over only when the general option and
        // the option of the document's legal entity are both "1"; otherwise the row's own values
        // stay.
        if (TAppConsole* console = AppConsole();
            console && Text(console->OptionByKey(QStringLiteral("_ISKAGINSC_"))) == QStringLiteral("1") &&
            Text(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1")) {
            set("_IDKAGIN_", card("_IDKAGIN_"));
            set("_IDDOGIN_", card("_IDDOGIN_"));
        }
        // A row without a quantity takes the card's whole balance.
        if (rows->GetFieldValue(QStringLiteral("_COL_")).toDouble() == 0) {
            // The snapshot may be older than this choice. With its quantity forced to 0, a card
            // balance of 12 appears as a change from 0 to 12 and the amounts follow it.
            FSavedRow.Col = 0;
            set("_COL_", card("_ECOL_"));
            // The quantity now comes from the card; an edit still marked as modified would make
            // the editingFinished handler skip its recalculation.
            ctDBEditCol->setModified(false);
        }
        rows->Post();
        const int item = RefIdOf(card("_IDNOM_"));
        {
            // The frame follows the card's item without the handler of an item chosen by hand (it
            // would put the book's number over the card's and drop the price).
            const auto chosen = std::exchange(ctRefChoiceFrameNom->OnChoose, nullptr);
            ctRefChoiceFrameNom->SyncToID(item);
            ctRefChoiceFrameNom->OnChoose = chosen;
            // Leaving the item field later runs ctRefChoiceFrameNomExit; with the item already
            // remembered here it does not count as new, and the price survives.
            FSavedItem = item;
        }
        // The kind is looked up in the book, as it is not among the fields copied from the card; 0
        // leaves the row's kind unchanged.
        if (const int kind = RefIdOf(ItemValue(QStringLiteral("_IDVIDNOM_"), item)); kind != 0) {
            WriteValue(rows, QStringLiteral("_IDVNOM_"), cds::Value(kind));
            ctRefChoiceFrameVidNom->SyncToID(kind);
        }
        ctRefChoiceFrameNomAccount->SyncToID(RefIdOf(card("_IDACC_")));
        ctRefChoiceFrameKBK->SyncToID(RefIdOf(card("_IDKBK_")));
        SyncAnalyticsWithField(QStringLiteral("_IDKBK_"), true);
        TMenuRowFlags silent;
        silent.WithoutAsking = true;
        RecalcRow(silent);
        Modified = true;
        ShowValues();
    }
    // Outside the condition on purpose of order: the choice is concluded after the row has been
    // filled, and also when no card was found or the row could not take it.
    MatFormKit::ChoiceAnswered(this, FRegister, ctRefChoiceFrameNom);
}

// Describes the books to the shared synchronization and lets it walk the rows; this form adds only
// the rule for which items to pass over.
void TD0404DocForm::cmdCheckAnalitExecute()
{
    RowAnalyticsSync::TRowBooks books;
    books.ItemBook = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    books.KindsBook = QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ");
    // Services and works (kinds 3 and 4) keep their own analytics.
    books.SkipItem = [this](int item) {
        const int kind = ItemValue(QStringLiteral("_KIND_"), item).toInt();
        // Narrower than the range 3 to 6 used for accounts: items of kinds 5 and 6 do take part in
        // the synchronization.
        return kind == 3 || kind == 4;
    };
    if (RowAnalyticsSync::Sync(this, books))
        Modified = true;
    // Synchronization can change the current row or move the cursor, so the snapshot is taken
    // again before the next edit is compared with it.
    RememberRow();
    ShowValues();
}
