/*
 * Calculates direct costs from a products table and an amounts table, both held by Analysis and
 * shown on the analysis page. The analysis command fills the two tables, and the fill command
 * passes the same Analysis to TDirectCostFill. Header options are written to the document as soon
 * as they are clicked. Two flags steer the link between the grids: DependentPanels is the user's
 * lasting choice, while LinkEnabled is switched off just for the length of an analysis.
 */
#include "docforms/closing/uD0505DocForm.h"

#include "engine/closing/uDirectCostAnalysis.h"
#include "engine/closing/uDirectCostFill.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/journals/uItogSumForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>

namespace {

const QString kDirectControl = QStringLiteral("Контроль документа");

}  // namespace

// Analysis is created from the Document the base constructor has set, and before the body, which
// builds both grids on its tables.
TD0505DocForm::TD0505DocForm(const TDocFormParams& params, QWidget* parent)
    : TCostDocumentForm(params, parent), Analysis(std::make_unique<TDirectCostAnalysis>(Document))
{
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctDBCheckBoxIsChkPodr = new QCheckBox(QStringLiteral("При расчете учесть подразделения"), ctPanelHeader);
    ctDBCheckBoxIsChkPodr->setObjectName(QStringLiteral("ctDBCheckBoxIsChkPodr"));
    ctDBCheckBoxIsDebPodr = new QCheckBox(QStringLiteral("Учитывать подразделения прихода"), ctPanelHeader);
    ctDBCheckBoxIsDebPodr->setObjectName(QStringLiteral("ctDBCheckBoxIsDebPodr"));
    ctDBRadioGroupKind = new QGroupBox(QStringLiteral(" Тип "), ctPanelHeader);
    ctDBRadioGroupKind->setObjectName(QStringLiteral("ctDBRadioGroupKind"));
    auto* radios = new QHBoxLayout(ctDBRadioGroupKind);
    KindButtons = new QButtonGroup(ctDBRadioGroupKind);
    const QStringList kinds = {QStringLiteral("Продукция"), QStringLiteral("Полуфабрикат"), QStringLiteral("Работа, услуга")};
    // The button's id is its position in the list and is the value stored in _KIND_: 0 for
    // "Продукция", 1 for "Полуфабрикат", 2 for "Работа, услуга". Reordering the list would change
    // the meaning of stored documents.
    for (int i = 0; i < kinds.size(); ++i) {
        auto* r = new QRadioButton(kinds.at(i), ctDBRadioGroupKind);
        r->setObjectName(QStringLiteral("ctRadioKind%1").arg(i));
        KindButtons->addButton(r, i);
        radios->addWidget(r);
    }
    // Without a form layout the controls still exist as children of the header panel, so the code
    // that reads them keeps working.
    if (form) {
        auto* boxes = new QWidget(ctPanelHeader);
        auto* line = new QHBoxLayout(boxes);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(ctDBCheckBoxIsChkPodr);
        line->addWidget(ctDBCheckBoxIsDebPodr);
        line->addStretch(1);
        form->addRow(boxes);
        form->addRow(ctDBRadioGroupKind);
    }
    // The clicked signal comes from the user and not from setChecked, so showing stored values
    // does not write them back or mark the document as modified.
    connect(ctDBCheckBoxIsChkPodr, &QCheckBox::clicked, this, [this](bool on) {
        WriteHeader(QStringLiteral("_ISCHKPODR_"), cds::Value(QString::fromLatin1(on ? "1" : "0")));
    });
    connect(ctDBCheckBoxIsDebPodr, &QCheckBox::clicked, this, [this](bool on) {
        WriteHeader(QStringLiteral("_ISDEBPODR_"), cds::Value(QString::fromLatin1(on ? "1" : "0")));
    });
    // Like clicked, idClicked is not sent when the code checks a button, and its id goes into the
    // header unchanged.
    connect(KindButtons, &QButtonGroup::idClicked, this, [this](int id) { WriteHeader(QStringLiteral("_KIND_"), cds::Value(id)); });

    // The row page: number, sum and quantity.
    QFormLayout* rowForm = AddCostRowPanel(this, &ctDBEditNpp, &ctDBEditEltSum);
    ctDBEditCol = new QLineEdit(ctTabSheetGridElement);
    ctDBEditCol->setObjectName(QStringLiteral("ctDBEditCol"));
    rowForm->addRow(QStringLiteral("Кол-во"), ctDBEditCol);
    if (Document && Document->Rows)
        for (auto [edit, key] : {std::pair{ctDBEditNpp, "_NPP_"}, std::pair{ctDBEditEltSum, "_SUM_"}, std::pair{ctDBEditCol, "_COL_"}})
            BindEdit(edit, Document->Rows, QString::fromLatin1(key));

    // The page "Анализ": the products, a splitter, the amounts; under them the totals buttons.
    ctGroupBoxTRS = AddAnalyseGrid(QStringLiteral(" Таблица расчета себестоимости готовой продукции "), "ctDBGridOther", &ctDBGridOther,
                                   Analysis->ProductTable(),
                                   {QStringLiteral("IDKBK_"), QStringLiteral("IDPODR_"), QStringLiteral("IDNOM_"), QStringLiteral("IDVNOM_"),
                                    QStringLiteral("KOEFF_"), QStringLiteral("COL_"), QStringLiteral("SUM_"), QStringLiteral("SUMED_"),
                                    QStringLiteral("SUMCORR_")});
    ctGroupBoxTRS->setObjectName(QStringLiteral("ctGroupBoxTRS"));
    ctGroupBoxTSR = AddAnalyseGrid(QStringLiteral(" Таблица сумм к распределению "), "ctDBGridOtherDop", &ctDBGridOtherDop,
                                   Analysis->AmountTable(),
                                   {QStringLiteral("IDKBK_"), QStringLiteral("IDPODR_"), QStringLiteral("IDVNOM_"), QStringLiteral("VIDUCH_"),
                                    QStringLiteral("SUMKZ_")});
    ctGroupBoxTSR->setObjectName(QStringLiteral("ctGroupBoxTSR"));
    ctSplitter->setOrientation(Qt::Vertical);
    auto* totals = new QWidget(ctTabSheetAnalyse);
    totals->setObjectName(QStringLiteral("ctPanelTotals"));
    auto* line = new QHBoxLayout(totals);
    line->setContentsMargins(0, 0, 0, 0);
    // Adds a caption and its button to the totals line and returns the button, so that the caller
    // can keep the pointer and connect it.
    auto button = [totals, line](const char* name, const QString& label, const QString& hint) {
        auto* caption = new QLabel(label, totals);
        auto* b = new QToolButton(totals);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setText(QStringLiteral("Σ"));
        line->addWidget(caption);
        line->addWidget(b);
        return b;
    };
    ctSpeedButtonSum = button("ctSpeedButtonSum", QStringLiteral("Итоги по строке:"), QStringLiteral("Итоги по выборке"));
    ctSpeedButtonAllSum = button("ctSpeedButtonAllSum", QStringLiteral("Всего:"), QStringLiteral("Общие итоги"));
    line->addStretch(1);
    AddAnalysePage(totals);
    connect(ctSpeedButtonSum, &QToolButton::clicked, this, [this] { cmdCountSumExecute(false); });
    connect(ctSpeedButtonAllSum, &QToolButton::clicked, this, [this] { cmdCountSumExecute(true); });
    // Each move to another amounts row renews the grid's read-only state, and then filters the
    // products unless an analysis is running.
    if (ctDBGridOtherDop->selectionModel())
        connect(ctDBGridOtherDop->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
            ctDBGridOtherDop->SetReadOnly(HeaderReadOnly());
            if (LinkEnabled)
                LinkProductsToAmountRow(false);
        });

    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0) << StandardCommand(this, "cmdPrintDocument", 4, 30)
          << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 5, 31)
          << TDocFormCommand{"cmdLinkPanels", QStringLiteral("Зависимые панели"), QString(), QStringLiteral("LINK"), 6, 60,
                             [this] { cmdLinkPanelsExecute(); }, nullptr}
          << TDocFormCommand{"cmdCountSum", QStringLiteral("Сумма по выборке"), QString(), QStringLiteral("ITOGSUM"), 6, 61,
                             [this] { cmdCountSumExecute(false); }, nullptr};
    MakeCommands(table, QStringLiteral("Анализировать"), [this] { cmdAnalyseZatratiExecute(); }, QStringLiteral("Заполнить"),
                 [this] { cmdFillDocumentExecute(); });
    cmdCountSum = Commands->Action(QStringLiteral("cmdCountSum"));
    // With a null tooltip QAction falls back to its own text.
    cmdCountSum->setToolTip(QString());
    cmdLinkPanels = Commands->Action(QStringLiteral("cmdLinkPanels"));
    cmdLinkPanels->setCheckable(true);
    // Matches the initial value of DependentPanels; the two have to start equal, because the
    // command flips the flag and copies it to the action.
    cmdLinkPanels->setChecked(true);
    Analysis->Progress = [](const QString& text) {
        if (TAppConsole* console = AppConsole())
            console->ShowStatusText(text);
    };
    // A failed preparation is not reported on opening; the text is dropped and the form still
    // opens.
    QString ignored;
    Analysis->PrepareAnalysis(&ignored);
    ShowHeaderValues();
    // Called once by hand, because no row change may have occurred yet to apply the link.
    LinkProductsToAmountRow(false);
    ApplicationEvents1Idle();
}

// Defined here because TDirectCostAnalysis is incomplete in the header, and unique_ptr needs the
// full type to delete it.
TD0505DocForm::~TD0505DocForm() = default;

bool TD0505DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

// Puts one header field through Edit, SetFieldValue and Post at once, so code that reads the
// header next sees the new value. On a read-only header, or without one, it returns before
// touching the data or Modified.
void TD0505DocForm::WriteHeader(const QString& key, const cds::Value& value)
{
    if (!Document || !Document->Header || HeaderReadOnly())
        return;
    Document->Header->Edit();
    Document->Header->SetFieldValue(key, value);
    Document->Header->Post();
    Modified = true;
}

void TD0505DocForm::ShowHeaderValues()
{
    if (!Document || !Document->Header)
        return;
    ctDBCheckBoxIsChkPodr->setChecked(RefFlagOf(Document->HeaderValue(QStringLiteral("_ISCHKPODR_"))));
    ctDBCheckBoxIsDebPodr->setChecked(RefFlagOf(Document->HeaderValue(QStringLiteral("_ISDEBPODR_"))));
    // Text that is empty or not a number converts to 0 and checks the first button. A value
    // without a button, such as 5, returns null and leaves the selection as it was.
    if (QAbstractButton* b = KindButtons->button(Document->HeaderValue(QStringLiteral("_KIND_")).toString().trimmed().toInt()))
        b->setChecked(true);
}

void TD0505DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // With the panels unlinked CostIdle gets false even on an editable document, so the user's
    // link choice also affects this state.
    CostIdle(!HeaderReadOnly() && DependentPanels);
    // The receipt's departments count only together with the departments.
    ctDBCheckBoxIsDebPodr->setVisible(ctDBCheckBoxIsChkPodr->isChecked());
    // The casts give the list one element type; without them the loop could not deduce it from
    // check boxes and a group box.
    for (QWidget* w : {static_cast<QWidget*>(ctDBCheckBoxIsChkPodr), static_cast<QWidget*>(ctDBCheckBoxIsDebPodr),
                       static_cast<QWidget*>(ctDBRadioGroupKind)})
        w->setEnabled(!HeaderReadOnly());
}

// Reads the department option from the header on each call, so a changed check box takes effect at
// the next link.
void TD0505DocForm::LinkProductsToAmountRow(bool unlink)
{
    Analysis->DepartmentsOn = Document && RefFlagOf(Document->HeaderValue(QStringLiteral("_ISCHKPODR_")));
    // The user's choice wins over the argument: with DependentPanels false, a call with false
    // still passes true and unlinks.
    Analysis->LinkProductsToAmountRow(unlink || !DependentPanels);
}

// The flag leads and the action follows. A checkable action also toggles itself when triggered,
// and setting it from the flag keeps the two equal.
void TD0505DocForm::cmdLinkPanelsExecute()
{
    DependentPanels = !DependentPanels;
    cmdLinkPanels->setChecked(DependentPanels);
    LinkProductsToAmountRow(false);
    ApplicationEvents1Idle();
}

void TD0505DocForm::cmdAnalyseZatratiExecute()
{
    WriteIfNeeded();
    if (ShowMessageBox(QStringLiteral("Проанализировать прямые расходы?"), kDirectControl, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Off before the tables change, so row moves during clearing and filling do not filter the
    // products. The products are then unlinked explicitly, since the flag by itself does not lift
    // a filter already applied.
    LinkEnabled = false;
    LinkProductsToAmountRow(true);
    if (!AskClearTableParts(false)) {
        // Refusing to clear restores the flag and the link, so the grids work as before the
        // command.
        LinkEnabled = true;
        LinkProductsToAmountRow(false);
        return;
    }
    QString error;
    bool done = false;
    try {
        // Declared inside the try block, so the busy state ends before the handler runs and before
        // any message is shown.
        TFillBusy busy(this, Commands.get(), RunCommands(), Document->Rows, ExtraGrids());
        done = Analysis->Run(&error);
    } catch (const EDnError& e) {
        error = e.Message();
    }
    // Removes the last progress text after both success and failure.
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(QString());
    Modified = true;
    LinkEnabled = true;
    // Starts from the first amounts row when the grid has a data set. The link is then applied
    // explicitly, because no row change is signalled if that row was already current.
    ctDBGridOtherDop->DataSet() ? ctDBGridOtherDop->DataSet()->First() : void();
    LinkProductsToAmountRow(false);
    if (!done)
        ShowMessageBox(error, QStringLiteral("Контроль!"), MB_OK | MB_ICONERROR);
}

// Works from the analysis tables as they stand, without preparing or running the analysis again.
// Answering No to either question ends it before the fill starts.
void TD0505DocForm::cmdFillDocumentExecute()
{
    WriteIfNeeded();
    if (ShowMessageBox(QStringLiteral("Сформировать проводки документа?"), kDirectControl, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!AskClearTableParts(true))
        return;
    QString error;
    bool done = false;
    {
        // Here the try block lies inside the busy scope, so the busy state also covers the handler
        // and ends at the outer brace, before the message box.
        TFillBusy busy(this, Commands.get(), RunCommands(), Document->Rows, ExtraGrids());
        try {
            TDirectCostFill fill(*Analysis);
            done = fill.Fill(&error);
        } catch (const EDnError& e) {
            error = e.Message();
        }
    }
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(QString());
    // Set whether or not the fill succeeded, so changes made before a failure still count.
    Modified = true;
    // Applies the link again after the fill, following the user's current choice of linked or
    // independent panels.
    LinkProductsToAmountRow(false);
    if (!done)
        ShowMessageBox(error, QStringLiteral("Контроль!"), MB_OK | MB_ICONERROR);
}

QStringList TD0505DocForm::CountSumLines(bool all)
{
    return Analysis->CountSumLines(all);
}

// Serves the menu command and both totals buttons; the argument picks the scope of the lines,
// while the window title stays the same.
void TD0505DocForm::cmdCountSumExecute(bool all)
{
    ShowItogSum(CountSumLines(all), QStringLiteral("Сумма по выборке"), QString(), QString(), 0, 0);
}
