/*
 * Edits a document made of account entries, where each row carries a debit and a credit account
 * with their analytics. The line edits of the row page are bound to Document->Rows; the check mark
 * and the two kind combos are not, so ShowRowValues loads them when the cursor moves and
 * WriteRowFlag stores them on a user action. The bulk commands require writable rows and ask
 * before they change them. The legal entity's tax regime, read in ctPageControlChange, decides
 * whether the tax buttons and the kind panel appear.
 */
#include "docforms/entries/uD1901DocForm.h"

#include "docforms/entries/uEntriesImport.h"

#include "docforms/base/uDocumentHeaderCommands.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uNUchet.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString TypicalText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// The row's accounting kinds: tax, permanent and temporary differences, then the kinds of the
// simplified system.
const QStringList kVidUchItems = QStringList{QString(), QStringLiteral("НУ"), QStringLiteral("ПР"), QStringLiteral("ВР")} +
                                 TCustomDocumentForm::VidUchItems().mid(1);

// The chart's mark that an account belongs to tax accounting only.
bool IsTaxOnlyAccount(int accountId)
{
    // Without an account, a console or a chart the answer is false, so cmdDeleteEntriesNUExecute
    // keeps the rows it cannot look up.
    if (accountId == 0)
        return false;
    TAppConsole* console = AppConsole();
    TDnDataSet* chart = console && console->ChartOfAccounts() ? console->ChartOfAccounts()->MainDataSet : nullptr;
    if (!chart)
        return false;
    return TypicalText(chart->LookupFieldValue(QStringLiteral("_NBNU_"), QStringLiteral("_ID_"), cds::Value(accountId))) ==
           QStringLiteral("1");
}

}  // namespace

QList<QPair<QString, QStringList>> TD1901DocForm::FieldKeys()
{
    QStringList rows = {"CONNECT_", "NPP_", "SUM_", "NDS_", "COL_", "ISERROR_", "VIDUCHBS_", "VIDUCHKS_", "DESCR_",
                        "IDACCBS_", "IDACCKS_", "IDACCDS_"};
    // Adds ten names, from IDANL1BS_ and IDANL1KS_ to IDANL5BS_ and IDANL5KS_: five analytics for
    // each side of the entry.
    for (int n = 1; n <= 5; ++n)
        rows << QStringLiteral("IDANL%1BS_").arg(n) << QStringLiteral("IDANL%1KS_").arg(n);
    return {{QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
             {"ID_", "IDHOPER_", "IDCODE_", "IDURL_", "STNDS_", "ISVTCNDS_", "IDACCOPER_", "KAGNAME_", "IDKAG_"}},
            {QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"), {"CONNECT_", "IDCORUA_"}},
            {QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"), rows},
            {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {"ISCORUA_", "ISCNTNDS_", "IDACCFKS_"}},
            {QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {"NBNU_"}},
            {QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {"ISRNOOB_", "ISRNOUSN_"}}};
}

// Builds the controls, binds them to the datasets that exist, then makes the commands. Journal,
// header and rows may each be null, and the parts that need them are then left unbound. The calls
// at the end load the current row and the regime's panels once, without waiting for a cursor move
// or a page change.
TD1901DocForm::TD1901DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());

    // The business operation in a reference frame of this kind's operations, not the base's list.
    ctEnumChoiceFrameHOper->hide();
    QFormLayout* smart = AddFormPanel(ctPanelHeader, form, "ctPanelSmartHOper", &ctPanelSmartHOper);
    ctRefChoiceFrameSmartHOper = new TRefChoiceFrame(ctPanelSmartHOper);
    ctRefChoiceFrameSmartHOper->setObjectName(QStringLiteral("ctRefChoiceFrameSmartHOper"));
    smart->addRow(QStringLiteral("Хоз.операция:"), ctRefChoiceFrameSmartHOper);
    QFormLayout* corUA = AddFormPanel(ctPanelHeader, form, "ctPanelCorUA", &ctPanelCorUA);
    EnumChoiceFrame1 = new TEnumChoiceFrame(ctPanelCorUA);
    EnumChoiceFrame1->setObjectName(QStringLiteral("EnumChoiceFrame1"));
    EnumChoiceFrame1->ctLabel->setText(QStringLiteral("Корр.сектор:"));
    EnumChoiceFrame1->TableKey = QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА");
    corUA->addRow(EnumChoiceFrame1);
    if (journal) {
        // The data source is set before the reference is opened, and the owner filter comes last
        // because it needs the Reference object. Without a chart of accounts in the console, Init
        // is not called here and no filter is set.
        ctRefChoiceFrameSmartHOper->SetDataSource(journal, QStringLiteral("IDHOPER_"));
        if (AppConsole() && AppConsole()->ChartOfAccounts()) {
            ctRefChoiceFrameSmartHOper->Init();
            // Operations of this document kind only.
            if (ctRefChoiceFrameSmartHOper->Reference)
                ctRefChoiceFrameSmartHOper->Reference->SetOwnerFilter(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCODE_"))));
        }
        // An operation can be picked from the reference or typed into the edit. OnChoose covers
        // the first, the event filter on the edit covers the second when focus leaves, and both
        // end in HOperChanged.
        ctRefChoiceFrameSmartHOper->OnChoose = [this](TRefChoiceFrame*) { HOperChanged(false); };
        ctRefChoiceFrameSmartHOper->ctDBEdit->installEventFilter(this);
        ctRefChoiceFrameSmartHOper->setEnabled(!journal->ctClientDataSet1->ReadOnly());
    }
    if (header) {
        EnumChoiceFrame1->Bind(header, QStringLiteral("IDCORUA_"));
        EnumChoiceFrame1->OpenReference();
        EnumChoiceFrame1->FieldGetText();
    }
    // HOperChanged repeats this test whenever the operation changes; the two must stay alike.
    ctPanelCorUA->setVisible(TypicalText(OperationValue(QStringLiteral("_ISCORUA_"))) == QStringLiteral("1"));

    // The row page: number, sum, VAT, quantity, the check mark, accounting kinds, description.
    auto* rowLayout = qobject_cast<QVBoxLayout*>(ctTabSheetGridElement->layout());
    auto* rowPanel = new QWidget(ctTabSheetGridElement);
    rowPanel->setObjectName(QStringLiteral("ctPanelElement"));
    auto* rowForm = new QFormLayout(rowPanel);
    auto edit = [rowPanel, rowForm](const char* name, const QString& caption) {
        auto* e = new QLineEdit(rowPanel);
        e->setObjectName(QString::fromLatin1(name));
        rowForm->addRow(caption, e);
        return e;
    };
    ctDBEditNpp = edit("ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = edit("ctDBEditEltSum", QStringLiteral("Сумма:"));
    ctDBEditEltNds = edit("ctDBEditEltNds", QStringLiteral("НДС:"));
    ctDBEditCol = edit("ctDBEditCol", QStringLiteral("Кол-во:"));
    ctDBCheckBoxError = new QCheckBox(QStringLiteral("Проверить"), rowPanel);
    ctDBCheckBoxError->setObjectName(QStringLiteral("ctDBCheckBoxError"));
    ctDBCheckBoxError->setToolTip(
        QStringLiteral("Маркер, указывающий на необходимость проверки данных при автоматическом заполнении документа"));
    rowForm->addRow(ctDBCheckBoxError);
    // No parent form is passed, because the panel is placed by the addRow call further down, after
    // its two combos are in.
    QFormLayout* vid = AddFormPanel(rowPanel, nullptr, "ctPanelEltVidUch", &ctPanelEltVidUch);
    ctDBComboBoxVidUchBS = new QComboBox(ctPanelEltVidUch);
    ctDBComboBoxVidUchBS->setObjectName(QStringLiteral("ctDBComboBoxVidUchBS"));
    ctDBComboBoxVidUchKS = new QComboBox(ctPanelEltVidUch);
    ctDBComboBoxVidUchKS->setObjectName(QStringLiteral("ctDBComboBoxVidUchKS"));
    for (QComboBox* c : {ctDBComboBoxVidUchBS, ctDBComboBoxVidUchKS})
        c->addItems(kVidUchItems);
    vid->addRow(QStringLiteral("Вид учета счета:"), ctDBComboBoxVidUchBS);
    vid->addRow(QStringLiteral("Вид учета кор. счета:"), ctDBComboBoxVidUchKS);
    rowForm->addRow(ctPanelEltVidUch);
    // Stays hidden until ctPageControlChange finds a regime that uses the accounting kinds.
    ctPanelEltVidUch->hide();
    QFormLayout* descr = AddFormPanel(rowPanel, nullptr, "ctPanelGridDescr", &ctPanelGridDescr);
    ctDBEditGridDescr = new QLineEdit(ctPanelGridDescr);
    ctDBEditGridDescr->setObjectName(QStringLiteral("ctDBEditGridDescr"));
    descr->addRow(QStringLiteral("Описание"), ctDBEditGridDescr);
    rowForm->addRow(ctPanelGridDescr);
    // Index count() - 1 puts the panel before the layout's last item: with three items it takes
    // the third place and the former third moves to the fourth.
    if (rowLayout)
        rowLayout->insertWidget(rowLayout->count() - 1, rowPanel);
    if (rows) {
        BindEdit(ctDBEditNpp, rows, QStringLiteral("_NPP_"));
        BindEdit(ctDBEditEltSum, rows, QStringLiteral("_SUM_"));
        BindEdit(ctDBEditEltNds, rows, QStringLiteral("_NDS_"));
        BindEdit(ctDBEditCol, rows, QStringLiteral("_COL_"));
        BindEdit(ctDBEditGridDescr, rows, QStringLiteral("_DESCR_"));
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ShowRowValues(); });
        // editingFinished comes on Enter or on leaving the field, so the VAT is not recalculated
        // at each key typed.
        connect(ctDBEditEltSum, &QLineEdit::editingFinished, this, [this] { RecalcVAT(true, false); });
    }
    // Entering this field fills in a default VAT; the filter is needed to learn of the focus,
    // which QLineEdit does not signal.
    ctDBEditEltNds->installEventFilter(this);
    // "Проверить": the change is the form's and goes into the row at once.
    connect(ctDBCheckBoxError, &QCheckBox::clicked, this, [this](bool on) {
        Modified = true;
        WriteRowFlag(QStringLiteral("_ISERROR_"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // activated, like clicked above, comes from the user and not from setCurrentIndex or
    // setChecked. ShowRowValues can therefore set these controls without writing the values back
    // into the row.
    for (auto [combo, key] : {std::pair{ctDBComboBoxVidUchBS, "_VIDUCHBS_"}, std::pair{ctDBComboBoxVidUchKS, "_VIDUCHKS_"}})
        connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                [this, combo, key] { WriteRowFlag(QString::fromLatin1(key), combo->currentText()); });

    // The tax-accounting buttons, shown by the legal entity's regime.
    auto* bottom = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout());
    ctDnButtonEntriesNU = new QPushButton(QStringLiteral("Сформировать проводки НУ"), ctPanelBottom);
    ctDnButtonEntriesNU->setObjectName(QStringLiteral("ctDnButtonEntriesNU"));
    ctDnButtonDeleteEntriesNU = new QPushButton(QStringLiteral("Удалить проводки НУ"), ctPanelBottom);
    ctDnButtonDeleteEntriesNU->setObjectName(QStringLiteral("ctDnButtonDeleteEntriesNU"));
    if (bottom) {
        // The second index counts the button just inserted, so the two stand side by side, making
        // before deleting.
        bottom->insertWidget(3, ctDnButtonEntriesNU);
        bottom->insertWidget(4, ctDnButtonDeleteEntriesNU);
    }
    ctDnButtonEntriesNU->hide();
    ctDnButtonDeleteEntriesNU->hide();
    cmdGetEntriesNU = new QAction(QStringLiteral("Сформировать проводки НУ"), this);
    cmdGetEntriesNU->setObjectName(QStringLiteral("cmdGetEntriesNU"));
    cmdDeleteEntriesNU = new QAction(QStringLiteral("Удалить проводки НУ"), this);
    cmdDeleteEntriesNU->setObjectName(QStringLiteral("cmdDeleteEntriesNU"));
    connect(cmdGetEntriesNU, &QAction::triggered, this, [this] { cmdGetEntriesNUExecute(); });
    connect(cmdDeleteEntriesNU, &QAction::triggered, this, [this] { cmdDeleteEntriesNUExecute(); });
    connect(ctDnButtonEntriesNU, &QPushButton::clicked, cmdGetEntriesNU, &QAction::trigger);
    connect(ctDnButtonDeleteEntriesNU, &QPushButton::clicked, cmdDeleteEntriesNU, &QAction::trigger);
    // The regime is looked at again at each page change, which also picks up a legal entity
    // changed in the header meanwhile.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] { ctPageControlChange(); });
    if (HeaderCommands)
        connect(HeaderCommands, &TDocumentHeaderCommands::LegalEntityLeft, this, [this] { ctRefChoiceFrameURLExit(); });

    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0)
          << TDocFormCommand{"cmdImportEntries", QStringLiteral("Импорт"), QString(), QString(), 3, 0,
                             [this] { cmdImportEntriesExecute(); }, nullptr}
          << TDocFormCommand{"cmdCheckEmptyAnalit", QStringLiteral("Проверить ошибки"), QString(), QString(), 3, 0,
                             [this] { cmdCheckEmptyAnalitExecute(); }, nullptr}
          << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 5, 30) << StandardCommand(this, "cmdDocOsn", 5, 0);
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // Showing: the debit frames mark the debit side, the credit frames the credit side.
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameEltBS})
        f->KOSGUSide = QStringLiteral("1");
    for (TAnalitFrame* f : {ctAnalitFrameKS, ctAnalitFrameEltKS})
        f->KOSGUSide = QStringLiteral("0");
    ShowRowValues();
    ctPageControlChange();
    ApplicationEvents1Idle();
}

// Closes the reference opened in the constructor. The frame still exists here, since child widgets
// are deleted later, by the QWidget destructor.
TD1901DocForm::~TD1901DocForm()
{
    EnumChoiceFrame1->CloseReference();
}

bool TD1901DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

// An empty text and zeros are passed, as nothing in this form supplies a counterparty for the
// journal record.
bool TD1901DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

// The base handles the new operation first, so that the flag read after it is asked for the
// changed operation.
void TD1901DocForm::HOperChanged(bool force)
{
    TCustomDocumentForm::HOperChanged(force);
    ctPanelCorUA->setVisible(TypicalText(OperationValue(QStringLiteral("_ISCORUA_"))) == QStringLiteral("1"));
}

// Reacts to focus entering the VAT edit and leaving the operation edit. The event then goes on to
// the base in either case, so both edits keep their usual behaviour. Leaving the operation edit
// calls HOperChanged even if nothing was typed, with force off.
bool TD1901DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctDBEditEltNds && e->type() == QEvent::FocusIn)
        ctDBEditEltNdsEnter();
    if (watched == ctRefChoiceFrameSmartHOper->ctDBEdit && e->type() == QEvent::FocusOut)
        HOperChanged(false);
    return TCustomDocumentForm::eventFilter(watched, e);
}

// Loads the bound fields through ShowValues, then sets the check mark and the two combos from the
// current row. With no rows the mark is cleared and the blank kind is shown.
void TD1901DocForm::ShowRowValues()
{
    ShowValues();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const bool any = rows && rows->RecordCount() > 0;
    ctDBCheckBoxError->setChecked(any && TypicalText(rows->GetFieldValue(QStringLiteral("_ISERROR_"))) == QStringLiteral("1"));
    for (auto [combo, key] : {std::pair{ctDBComboBoxVidUchBS, "_VIDUCHBS_"}, std::pair{ctDBComboBoxVidUchKS, "_VIDUCHKS_"}}) {
        const QString kind = any ? TypicalText(rows->GetFieldValue(QString::fromLatin1(key))) : QString();
        // A kind the list no longer offers is still the row's: it is shown as stored.
        if (combo->findText(kind) < 0)
            combo->addItem(kind);
        // Searched again because the kind may just have been appended; the index is therefore
        // valid even for a kind that was not in the list.
        combo->setCurrentIndex(combo->findText(kind));
    }
}

// Clearing a combo loses its selection as well as its items, so the row is shown again at the end.
// That also brings back the row's own kind if the new list lacks it.
void TD1901DocForm::ctRefChoiceFrameURLExit()
{
    // The rows offer the accounting kinds that the header offers for the legal entity.
    QStringList items;
    for (int i = 0; i < ctDBComboBoxVidUch->count(); ++i)
        items << ctDBComboBoxVidUch->itemText(i);
    for (QComboBox* combo : {ctDBComboBoxVidUchBS, ctDBComboBoxVidUchKS}) {
        combo->clear();
        combo->addItems(items);
    }
    ShowRowValues();
}

// Writes one text field of the current row and posts it at once. An empty or read-only table is
// left alone, since there is no record to edit.
void TD1901DocForm::WriteRowFlag(const QString& key, const QString& value)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    rows->Edit();
    rows->SetFieldValue(key, cds::Value(value));
    rows->Post();
}

void TD1901DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    Commands->Idle(IsActiveWindow(), ctDBGrid);
    Commands->SyncButtons();
    // The states below are set only while the window is active; in the background they stay as the
    // last active pass left them.
    if (!IsActiveWindow())
        return;
    // Both the rows and the header must be writable before import and checking are offered. A held
    // command is passed over, so that an idle pass during an import or a check does not enable it
    // again.
    const bool rowsWritable = Document && Document->Rows && !Document->Rows->ctClientDataSet1->ReadOnly() && !HeaderReadOnly();
    for (const char* name : {"cmdImportEntries", "cmdCheckEmptyAnalit"})
        if (QAction* a = Commands->Action(QString::fromLatin1(name)); a && !Commands->Held(a))
            a->setEnabled(rowsWritable);
    // The command is for budget mode only, and is disabled on the first page and on the
    // information page.
    const int page = ctPageControl->currentIndex();
    TAppConsole* console = AppConsole();
    if (QAction* a = Commands->Action(QStringLiteral("cmdDocOsn")))
        a->setEnabled(console && console->BudgetMode() && page != 0 && page != ctPageControl->indexOf(ctTabSheetInfo));
}

// Shows the tax controls by regime: the buttons for the general one, the kind panel for the
// general or the simplified one. In budget mode or with tax accounting off it returns at once, and
// the controls stay hidden as the constructor left them.
void TD1901DocForm::ctPageControlChange()
{
    TAppConsole* console = AppConsole();
    if (!console || console->BudgetMode() || !console->TaxAccounting() || !Document || !Document->JournalRecord)
        return;
    // Taken from the journal record at each call, so a newly chosen legal entity counts without
    // reopening the form.
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    const bool general = TNUchet::IsGeneralRegime(entity);
    ctDnButtonEntriesNU->setVisible(general);
    ctDnButtonDeleteEntriesNU->setVisible(general);
    ctPanelEltVidUch->setVisible(TNUchet::IsSimplifiedRegime(entity) || general);
}

// Proposes a VAT amount when the user enters the field. An amount other than 0 stands, and a rate
// of 0 proposes nothing, so entering the field twice does not overwrite what was typed or
// computed.
void TD1901DocForm::ctDBEditEltNdsEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    const double rate = Document->JournalValue(QStringLiteral("_STNDS_")).toDouble();
    if (rate == 0 || rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble() != 0)
        return;
    const double sum = rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    const bool included = TypicalText(Document->JournalValue(QStringLiteral("_ISVTCNDS_"))) == QStringLiteral("1");
    // When the sum includes VAT the tax is taken out of it, otherwise it is added on top. With a
    // sum of 120 and a rate of 20, the first gives 120 / 120 * 20 = 20 and the second 120 * 20 /
    // 100 = 24.
    const double vat = RoundByFactor(100, included ? sum / (rate + 100) * rate : sum * rate / 100);
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(vat));
    rows->Post();
    ShowValues();
}

// Goes ahead only on a Yes and with writable rows. The module receives the rows themselves
// together with the ids of the legal entity and of the document, and adds its entries for that
// pair.
void TD1901DocForm::cmdGetEntriesNUExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->ctClientDataSet1->ReadOnly())
        return;
    if (ShowMessageBox(QStringLiteral("Сформировать налоговые проводки на основе бухгалтерских?"), QStringLiteral("Проводки НУ"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The console's module (none, or disabled, while tax accounting is off: nothing is made).
    if (TNUchet* nu = TNUchet::Current(); nu && !nu->IsDisabled())
        nu->MakeTaxEntries(rows, RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                           RefIdOf(Document->JournalValue(QStringLiteral("_ID_"))));
    Modified = true;
    cmdCustomDefNppExecute();
}

// Deletes each row whose debit or credit account is marked in the chart as belonging to tax
// accounting only; one such side is enough. The document is marked modified only if a row was
// deleted.
void TD1901DocForm::cmdDeleteEntriesNUExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->ctClientDataSet1->ReadOnly())
        return;
    // Only a Yes deletes.
    if (ShowMessageBox(QStringLiteral("Удалить проводки НУ?"), QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // Controls are switched off so that the grid does not follow each step of the loop, and the
    // index is dropped while rows are deleted. Both are restored below, and an early return added
    // in between would leave them off.
    rows->SetControlsEnabled(false);
    rows->SetIndexFields(QString());
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    bool deleted = false;
    c->First();
    // The loop relies on Delete leaving the cursor on the following row, so it moves on only when
    // nothing was deleted. With rows 1, 2, 3 of which 2 and 3 qualify, deleting 2 brings up 3,
    // which an extra Next would skip.
    while (!c->Eof()) {
        if (IsTaxOnlyAccount(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")))) ||
            IsTaxOnlyAccount(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_"))))) {
            c->Delete();
            deleted = true;
        } else {
            c->Next();
        }
    }
    // The order by _NPP_ comes back and the cursor goes to the first row before the controls are
    // switched on, so the grid is redrawn once in its final state.
    rows->SetIndexFields(QStringLiteral("_NPP_"));
    rows->First();
    rows->SetControlsEnabled(true);
    if (deleted)
        Modified = true;
    // The cursor now stands on another row or on none, so the unbound controls are loaded again.
    ShowRowValues();
}

// Tests the current row without changing it: the analytics of both sides must be filled, then the
// first analytic of each side must suit its account as KBK and the second as KOSGU. The first
// failure ends the test. Without a console nothing can be tested and the row counts as correct.
bool TD1901DocForm::RowIsCorrect(TDnDataSet* rows)
{
    TAppConsole* console = AppConsole();
    if (!console)
        return true;
    if (!console->AreAccountAnalyticsFilled(rows, QStringLiteral("BS_")) ||
        !console->AreAccountAnalyticsFilled(rows, QStringLiteral("KS_")))
        return false;
    const int debit = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")));
    const int credit = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_")));
    if (!console->IsKBKAllowedForAccount(debit, RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_")))) ||
        !console->IsKBKAllowedForAccount(credit, RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1KS_")))))
        return false;
    // Passed because the calls take it; its value is not read here. The true and false arguments
    // tell the debit side from the credit side.
    int dflt = 0;
    return console->IsKOSGUAllowedForAccount(debit, true, RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))), dflt) &&
           console->IsKOSGUAllowedForAccount(credit, false, RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2KS_"))), dflt);
}

// Runs RowIsCorrect over the whole table and keeps the result in _ISERROR_, "1" for a row to be
// looked at and "0" for a correct one. A mark set by hand is overwritten by the result.
void TD1901DocForm::cmdCheckEmptyAnalitExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->ctClientDataSet1->ReadOnly())
        return;
    if (ShowMessageBox(QStringLiteral("Проверить корректность записей таблицы?"), QStringLiteral("Контроль документа"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked by Qt, so each one set must be restored once. The destructor
    // does it on any way out of the method, and since cursor is declared before busy, it goes
    // after busy has ended.
    struct TCursor
    {
        ~TCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    TFillBusy busy(this, Commands.get(), {Commands->Action(QStringLiteral("cmdMakeActions")),
                                          Commands->Action(QStringLiteral("cmdCheckEmptyAnalit")),
                                          Commands->Action(QStringLiteral("cmdImportEntries"))},
                   rows);
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // The loop moves the cursor through the table, so the user's row is remembered and returned to
    // at the end.
    const cds::Bookmark mark = c->GetBookmark();
    const int count = rows->RecordCount();
    int done = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        const QString flag = RowIsCorrect(rows) ? QStringLiteral("0") : QStringLiteral("1");
        // Writing only a changed flag keeps a document whose marks already agree from becoming
        // modified. A blank flag differs from "0", so a correct row that was never checked is
        // written once.
        if (TypicalText(rows->GetFieldValue(QStringLiteral("_ISERROR_"))) != flag) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_ISERROR_"), cds::Value(flag));
            rows->Post();
            Modified = true;
        }
        busy.Progress(++done, count);
    }
    // The bookmark is tested first because it may point to no row, for instance when the table was
    // empty.
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
}

// The question about the existing rows comes before the file dialog, and an empty path, as after a
// cancelled dialog, ends the command before the document is marked modified.
void TD1901DocForm::cmdImportEntriesExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->ctClientDataSet1->ReadOnly())
        return;
    if (!AskFillTableParts())
        return;
    TEntriesImport import(Document);
    const QString path = import.ChooseFile();
    if (path.isEmpty())
        return;
    {
        // The block ends the busy state before the row is shown again. The progress callback holds
        // busy by reference, so ImportFile has to run inside the block.
        TFillBusy busy(this, Commands.get(), {Commands->Action(QStringLiteral("cmdMakeActions")),
                                              Commands->Action(QStringLiteral("cmdImportEntries")),
                                              Commands->Action(QStringLiteral("cmdCheckEmptyAnalit"))},
                       rows);
        import.Progress = [&busy](int done, int count) { busy.Progress(done, count); };
        import.ImportFile(path);
    }
    Modified = true;
    ShowRowValues();
}
