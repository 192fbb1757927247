/*
 * Collects the parameters of a stock movement report, receipts or issues of materials or goods,
 * and runs it. The controls and the parameter record mirror each other: loading fills the
 * controls, user changes are stored back, and an idle step clears choices that no longer fit and
 * shows the options of the chosen detail. A run stores the controls, filters the register's cards
 * and their movements into facts for a row collector, lets it make its averaging pass, writes the
 * rows to the report table and builds the report. The ids are read from the record, so storing
 * must come first.
 */
#include "reports/stockreports/uR2035RepForm.h"

#include "reports/stockreports/uStockBooks.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uRegister.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QPushButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace uR2035RepForm {

// Describes one check box: the form member that receives it, its object name, its caption and the
// record field it is kept in. Creating, loading and storing all loop over the table below, so a
// new flag needs a new entry and a member.
struct TMovementFlag
{
    QCheckBox* TR2035RepForm::*Box;
    const char* Name;
    const char* Caption;
    const char* Key;
};
// The order of the entries is also the order of the boxes within their group.
const TMovementFlag kMovementFlags[] = {
    {&TR2035RepForm::ctDBCheckBoxAnalizSclad, "ctDBCheckBoxAnalizSclad", "Складскую", "_ISCENASC_"},
    {&TR2035RepForm::ctDBCheckBoxAnalizOtp, "ctDBCheckBoxAnalizOtp", "Отпускную", "_ISCENAOTP_"},
    {&TR2035RepForm::ctDBCheckBoxIsNum, "ctDBCheckBoxIsNum", "Номер партии", "_ISNUM_"},
    {&TR2035RepForm::ctDBCheckBoxCena, "ctDBCheckBoxCena", "Не анализировать цену ед.", "_CENA_"},
    {&TR2035RepForm::ctDBCheckBoxGTD, "ctDBCheckBoxGTD", "ГТД", "_ISGTD_"},
    {&TR2035RepForm::ctDBCheckBoxIsOnlyGroup, "ctDBCheckBoxIsOnlyGroup", "Только группы", "_ISONLYGR_"},
    {&TR2035RepForm::ctDBCheckBoxNomForPrint, "ctDBCheckBoxNomForPrint", "Номенклатура документа", "_ISNOMFP_"},
};

// Compute works with the position, 1 to leave internal transfers out and 2 to keep nothing else,
// while the record stores the text. A changed text would therefore make stored settings fall back
// to the first entry.
const QStringList kAnalysis = {QStringLiteral("Без анализа"), QStringLiteral("Без внутреннего перемещения"),
                               QStringLiteral("Только внутреннее перемещение")};

int MovementParam(TDnDataSet* record, const char* key)
{
    return StockId(*record, key);
}

// Gives the account codes offered for the chosen variant and accounting mode. The leading space in
// codes such as " 10" is part of the string handed to the account filter.
QStringList MovementAccountCodes(bool goods, bool budget)
{
    if (goods)
        return budget ? QStringList{QStringLiteral("105.07")}
                      : QStringList{QStringLiteral(" 21"), QStringLiteral(" 41"), QStringLiteral(" 43"), QStringLiteral("002.02"),
                                    QStringLiteral("004")};
    return budget ? QStringList{QStringLiteral("105"), QStringLiteral("108.05"), QStringLiteral("А02.02"), QStringLiteral("А02.03"),
                                QStringLiteral("А07"), QStringLiteral("А08"), QStringLiteral("А09"), QStringLiteral("А12"),
                                QStringLiteral("А13"), QStringLiteral("А22.02")}
                  : QStringList{QStringLiteral(" 10"), QStringLiteral("002.01")};
}

// The lines of the run's documents and their headers, read once.
struct TDocumentLine
{
    QString Gtd, Country;
    // The fields are filled by position in ReadDocuments, so their order here and the order of the
    // values there must change together.
    int NomForPrint = 0, AccKs = 0, AnalyticKs = 0;
};
struct TDocuments
{
    QHash<int, std::pair<int, int>> Headers;                 // document -> its corresponding account and first analytic
    QHash<std::pair<int, int>, TDocumentLine> Lines;         // (document, line) -> line
};

// Reads the header and line tables of one document kind without any condition, so the cost grows
// with the whole tables and not with the period. A table that does not open leaves its map empty
// instead of throwing, and lookups in it then find nothing.
TDocuments ReadDocuments(const QString& kind)
{
    TDocuments d;
    TDnDataSet h(nullptr, QStringLiteral("ДОКУМЕНТ.") + kind);
    if (h.IsValid() && h.Open())
        for (h.First(); !h.ctClientDataSet1->Eof(); h.ctClientDataSet1->Next())
            d.Headers.insert(StockId(h, "_CONNECT_"), {StockId(h, "_IDACCKS_"), StockId(h, "_IDANL1KS_")});
    TDnDataSet l(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind);
    // The key pairs the document with the line's own id. Compute looks it up with _IDDOC_ and
    // _IDDOCITEM_ of a movement.
    if (l.IsValid() && l.Open())
        for (l.First(); !l.ctClientDataSet1->Eof(); l.ctClientDataSet1->Next())
            d.Lines.insert({StockId(l, "_CONNECT_"), StockId(l, "_ID_")},
                           {StockText(l, "_GTD_"), StockText(l, "_COUNTRY_"), StockId(l, "_IDNOMFP_"), StockId(l, "_IDACCKS_"),
                            StockId(l, "_IDANL1KS_")});
    return d;
}

// The flags of the business operations: "Выбор ном. для печати" and "Видимость к/с в таблице".
struct TOperationFlags
{
    bool NomForPrint = false, AccKsPerLine = false;
};

// Maps an operation id to its two flags; a flag is set only by the text "1". For an id that is
// absent, QHash::value returns both flags as false.
QHash<int, TOperationFlags> ReadOperations()
{
    QHash<int, TOperationFlags> ops;
    TDnDataSet o(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    if (o.IsValid() && o.Open())
        for (o.First(); !o.ctClientDataSet1->Eof(); o.ctClientDataSet1->Next())
            ops.insert(StockId(o, "_ID_"), {StockText(o, "_ISNOMFP_") == QStringLiteral("1"), StockText(o, "_ISCORGVIS_") == QStringLiteral("1")});
    return ops;
}

}  // namespace uR2035RepForm

using namespace uR2035RepForm;

TR2035RepForm::TR2035RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2035RepForm::~TR2035RepForm()
{
    FAccountCodes.clear();
}

// Reads the buttons, not the record. With no group yet or nothing checked the answer is false,
// which means materials; Issues works the same way and then means receipts.
bool TR2035RepForm::Goods() const
{
    return VariantButtons && VariantButtons->checkedId() == 1;
}

bool TR2035RepForm::Issues() const
{
    return VidButtons && VidButtons->checkedId() == 1;
}

// Combines the two choices into a document kind: issues of goods give "ВЫБЫТИЕ_ТОВАРОВ", receipts
// of materials "ПОСТУПЛЕНИЕ_МПЗ". The text is used for the table keys, for the operation filter
// and for noticing a change of kind, so its spelling matters.
QString TR2035RepForm::DocumentKindText() const
{
    return (Issues() ? QStringLiteral("ВЫБЫТИЕ_") : QStringLiteral("ПОСТУПЛЕНИЕ_")) + (Goods() ? QStringLiteral("ТОВАРОВ") : QStringLiteral("МПЗ"));
}

void TR2035RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    const bool budget = ShellServices()->BudgetMode();

    ctGroupBoxOptions = new QGroupBox(QStringLiteral(" Детализация "), ctPanelMain);
    ctGroupBoxOptions->setObjectName(QStringLiteral("ctGroupBoxOptions"));
    auto* ol = new QVBoxLayout(ctGroupBoxOptions);
    ctDBComboBoxOptions = new QComboBox(ctGroupBoxOptions);
    ctDBComboBoxOptions->setObjectName(QStringLiteral("ctDBComboBoxOptions"));
    ctDBComboBoxOptions->addItems(MovementDetailTexts());
    // Routes the key presses of this list through eventFilter, which holds back the arrow keys.
    ctDBComboBoxOptions->installEventFilter(this);
    ctDBComboBoxAnalis = new QComboBox(ctGroupBoxOptions);
    ctDBComboBoxAnalis->setObjectName(QStringLiteral("ctDBComboBoxAnalis"));
    ctDBComboBoxAnalis->addItems(kAnalysis);
    ol->addWidget(ctDBComboBoxOptions);
    ol->addWidget(ctDBComboBoxAnalis);

    ctDBRadioGroupVariant = NewStockRadioGroup(ctPanelMain, "ctDBRadioGroupVariant", QStringLiteral(" Вариант отчета "),
                                               {QStringLiteral("Материалы"), QStringLiteral("Номенклатура")}, VariantButtons);
    ctDBRadioGroupVid = NewStockRadioGroup(ctPanelMain, "ctDBRadioGroupVid", QStringLiteral(" Вид движения "),
                                           {QStringLiteral("Приход"), QStringLiteral("Расход")}, VidButtons);
    ctDBRadioGroupTypCena = NewStockRadioGroup(ctPanelMain, "ctDBRadioGroupTypCena", QStringLiteral(" Тип цены "),
                                               {QStringLiteral("Складская"), QStringLiteral("Отпускная с НДС"),
                                                QStringLiteral("Отпускная без НДС")},
                                               TypCenaButtons);

    // The book names are Cyrillic in narrow literals and need fromUtf8; the field names are plain
    // ASCII, so fromLatin1 is enough for them.
    auto frame = [this](QWidget* parent, const char* name, const QString& caption, const char* field, const char* book, bool groups) {
        return NewStockChoiceFrame(*this, parent, name, caption, QString::fromLatin1(field), QString::fromUtf8(book), groups);
    };
    ctEnumChoiceFrameUA->hide();
    ctRefChoiceFrameKBK = frame(ctPanelUA, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), "IDKBK_", "СПРАВОЧНИК.КБК", false);
    ctPanelUA->layout()->addWidget(ctRefChoiceFrameKBK);
    ctPanelUA->setVisible(budget);
    ctRefChoiceFrameSclad = frame(ctPanelMain, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), "IDSCLAD_", "СПРАВОЧНИК.СКЛАДЫ", false);
    ctRefChoiceFrameAccKs = frame(ctPanelMain, "ctRefChoiceFrameAccKs", QStringLiteral("К.Сч:"), "IDACCKS_", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true);
    ctGroupBoxMol = new QGroupBox(QStringLiteral(" МОЛ "), ctPanelMain);
    ctGroupBoxMol->setObjectName(QStringLiteral("ctGroupBoxMol"));
    auto* ml = new QVBoxLayout(ctGroupBoxMol);
    ctRefChoiceFrameMOL1 = frame(ctGroupBoxMol, "ctRefChoiceFrameMOL1", QStringLiteral("с"), "IDMOL1_", "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", false);
    ctRefChoiceFrameMOL2 = frame(ctGroupBoxMol, "ctRefChoiceFrameMOL2", QStringLiteral("по"), "IDMOL2_", "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", false);
    ml->addWidget(ctRefChoiceFrameMOL1);
    ml->addWidget(ctRefChoiceFrameMOL2);
    ctRefChoiceFrameHoper = frame(ctPanelMain, "ctRefChoiceFrameHoper", QStringLiteral("Хоз. опер:"), "IDHOPER_", "СПРАВОЧНИК.ОПЕРАЦИИ", false);
    ctRefChoiceFrameKAG = frame(ctPanelMain, "ctRefChoiceFrameKAG", QStringLiteral("КАГ:"), "IDKAG_", "СПРАВОЧНИК.КОНТРАГЕНТЫ", false);
    ctRefChoiceFrameAcc = frame(ctPanelMain, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"), "IDACC_", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true);
    // Creates both item panels; ctRadioGroupVariantClick then shows the one that fits the variant.
    NewStockItemPanels(*this, QStringLiteral("Номенклатура:"), ctPanelMAT, ctRefChoiceFrameMAT, ctPanelNom, ctRefChoiceFrameNom);
    ctPanelNom->hide();
    OnStockFrameEnter(this, ctRefChoiceFrameHoper, [this] { ctRefChoiceFrameHoperEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL1, [this] { ctRefChoiceFrameMOL1Enter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL2, [this] { ctRefChoiceFrameMOL2Enter(); });

    ctGroupBoxAnaliz = new QGroupBox(QStringLiteral(" Не анализировать цену ед. "), ctPanelMain);
    ctGroupBoxAnaliz->setObjectName(QStringLiteral("ctGroupBoxAnaliz"));
    auto* al = new QHBoxLayout(ctGroupBoxAnaliz);
    ctGroupBoxVisible = new QGroupBox(QStringLiteral(" Видимость в отчете "), ctPanelMain);
    ctGroupBoxVisible->setObjectName(QStringLiteral("ctGroupBoxVisible"));
    auto* vl = new QVBoxLayout(ctGroupBoxVisible);
    for (const TMovementFlag& f : kMovementFlags) {
        // The key decides the group: _ISCENASC_ and _ISCENAOTP_ go to the unit price group, the
        // others to the visibility group. _CENA_ does not match the prefix and so belongs to the
        // latter.
        const bool analysis = QByteArray(f.Key).startsWith("_ISCENA");
        auto* box = new QCheckBox(QString::fromUtf8(f.Caption), analysis ? static_cast<QWidget*>(ctGroupBoxAnaliz) : ctGroupBoxVisible);
        box->setObjectName(QString::fromLatin1(f.Name));
        (analysis ? static_cast<QBoxLayout*>(al) : vl)->addWidget(box);
        this->*f.Box = box;
        connect(box, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    }
    if (main) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctGroupBoxOptions, ctDBRadioGroupVariant, ctDBRadioGroupVid,
                                                          ctDBRadioGroupTypCena, ctRefChoiceFrameSclad, ctRefChoiceFrameAccKs,
                                                          ctGroupBoxMol, ctRefChoiceFrameHoper, ctRefChoiceFrameKAG,
                                                          ctRefChoiceFrameAcc, ctPanelMAT, ctPanelNom, ctGroupBoxAnaliz, ctGroupBoxVisible})
            main->addWidget(w);
        main->addStretch(1);
    }
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();

    if (ParamRecordReady(ParamRecord)) {
        // Remembering the stored warehouse before the first IdleStep keeps that step from taking
        // it for a change and clearing the restored person.
        FWarehouse = MovementParam(ParamRecord, "_IDSCLAD_");
        // Empty settings get the first entry before the controls are loaded, so a new record opens
        // with a valid detail and analysis.
        if (ParamText(ParamRecord, QStringLiteral("_OPTIONS_")).isEmpty())
            WriteParam(ParamRecord, QStringLiteral("_OPTIONS_"), MovementDetailTexts().first());
        if (ParamText(ParamRecord, QStringLiteral("_ANALIZ_")).isEmpty())
            WriteParam(ParamRecord, QStringLiteral("_ANALIZ_"), kAnalysis.first());
        if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
            ParamRecord->Post();
        if (budget) {
            ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
            ctRefChoiceFrameAccKs->IFin = ctRefChoiceFrameAcc->IFin;
        }
    }
    LoadOwnControls();
    // Set before IdleStep for the same reason as the warehouse: otherwise the first pass would see
    // a new kind and drop the restored operation.
    FKindText = DocumentKindText();
    // idClicked reports clicks and not setChecked, so setting the buttons from code stores
    // nothing. Only the variant group also switches the item panel and the account list.
    for (QButtonGroup* g : {VariantButtons, VidButtons, TypCenaButtons})
        connect(g, &QButtonGroup::idClicked, this, [this, g] {
            StoreOwnControls();
            if (g == VariantButtons)
                ctRadioGroupVariantClick();
        });
    for (QComboBox* combo : {ctDBComboBoxOptions, ctDBComboBoxAnalis})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { StoreOwnControls(); });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    // Called once by hand so that the item panel and account codes match the loaded variant before
    // the user clicks anything.
    ctRadioGroupVariantClick();
    IdleStep();
}

QList<TParamCheckBox> TR2035RepForm::FlagBoxes()
{
    QList<TParamCheckBox> boxes;
    for (const TMovementFlag& f : kMovementFlags)
        boxes.push_back({this->*f.Box, QString::fromLatin1(f.Key)});
    return boxes;
}

void TR2035RepForm::LoadOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    LoadParamCheckBoxes(ParamRecord, FlagBoxes());
    // The signals of the groups and lists are blocked until the method ends, so setting one
    // control does not store the others before they have been loaded.
    const QSignalBlocker b1(VariantButtons), b2(VidButtons), b3(TypCenaButtons), b4(ctDBComboBoxOptions), b5(ctDBComboBoxAnalis);
    auto radio = [this](QButtonGroup* g, const QString& key) {
        const int id = ParamText(ParamRecord, key).toInt();
        // An index outside the group selects the first button: "5" in the three price buttons
        // gives 0, and so does an empty or non-numeric text, which toInt turns into 0.
        if (QAbstractButton* b = g->button(id >= 0 && id < g->buttons().size() ? id : 0))
            b->setChecked(true);
    };
    radio(VariantButtons, QStringLiteral("_VARIANT_"));
    radio(VidButtons, QStringLiteral("_VID_"));
    radio(TypCenaButtons, QStringLiteral("_TYPCENA_"));
    // An unknown detail text gives index -1 and an empty list, which IdleStep answers by holding
    // the report button. The analysis falls back to its first entry instead.
    ctDBComboBoxOptions->setCurrentIndex(MovementDetailTexts().indexOf(ParamText(ParamRecord, QStringLiteral("_OPTIONS_"))));
    ctDBComboBoxAnalis->setCurrentIndex(std::max<qsizetype>(0, kAnalysis.indexOf(ParamText(ParamRecord, QStringLiteral("_ANALIZ_")))));
}

// Writes the whole set of own controls, whichever one changed, and posts once at the end if the
// record is still being edited. checkedId is -1 when nothing is checked, hence the lower limit of
// 0.
void TR2035RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    StoreParamCheckBoxes(ParamRecord, FlagBoxes());
    WriteParam(ParamRecord, QStringLiteral("_VARIANT_"), QString::number(std::max(0, VariantButtons->checkedId())));
    WriteParam(ParamRecord, QStringLiteral("_VID_"), QString::number(std::max(0, VidButtons->checkedId())));
    WriteParam(ParamRecord, QStringLiteral("_TYPCENA_"), QString::number(std::max(0, TypCenaButtons->checkedId())));
    WriteParam(ParamRecord, QStringLiteral("_OPTIONS_"), ctDBComboBoxOptions->currentText());
    WriteParam(ParamRecord, QStringLiteral("_ANALIZ_"), ctDBComboBoxAnalis->currentText());
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

bool TR2035RepForm::eventFilter(QObject* watched, QEvent* event)
{
    // The mode changes only through the open list: Up and Down do nothing on the closed one.
    if (watched == ctDBComboBoxOptions && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Alt pass through, so Alt+Down still opens the list from the keyboard.
        // Returning true consumes the key before the combo box sees it.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & Qt::AltModifier)
            && !ctDBComboBoxOptions->view()->isVisible())
            return true;
    }
    return TCustomReportForm::eventFilter(watched, event);
}

// Switches between the material and goods panels and renews the account codes. FAccountCodes is
// kept in the form because a later change of the funding source filters the accounts with the same
// list.
void TR2035RepForm::ctRadioGroupVariantClick()
{
    ctPanelMAT->setVisible(!Goods());
    ctPanelNom->setVisible(Goods());
    FAccountCodes = MovementAccountCodes(Goods(), ShellServices()->BudgetMode());
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
}

void TR2035RepForm::ctDBComboBoxIFinChange()
{
    // The main account stays limited to the codes of the current variant, while the corresponding
    // account is filtered with no code list.
    FilterRefFrameByIFin(ctRefChoiceFrameAcc, ctDBComboBoxIFin->currentText(), FAccountCodes);
    FilterRefFrameByIFin(ctRefChoiceFrameAccKs, ctDBComboBoxIFin->currentText(), {});
}

void TR2035RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// Runs once at the end of FormCreate and then on idle while the window is active. It reads the
// record anew each time, so it also notices choices made in the reference frames, which have no
// handlers of their own here.
void TR2035RepForm::IdleStep()
{
    // The visible options follow the detail only while the list is closed. Summary shows the unit
    // price box, Profit shows the price group and hides the GTD box, and the two analytic details
    // show the groups-only box.
    if (!ctDBComboBoxOptions->view()->isVisible()) {
        const TMovementDetail d = MovementDetailOf(ctDBComboBoxOptions->currentText());
        ctDBCheckBoxCena->setVisible(d == TMovementDetail::Summary);
        ctGroupBoxAnaliz->setVisible(d == TMovementDetail::Profit);
        ctDBCheckBoxGTD->setVisible(d != TMovementDetail::Profit);
        ctDBCheckBoxIsOnlyGroup->setVisible(d == TMovementDetail::Analytic || d == TMovementDetail::ByCorrespondent);
    }
    if (ParamRecordReady(ParamRecord)) {
        // The operations offered are those owned by a document kind, so a chosen operation loses
        // its meaning when the kind changes.
        if (const QString kind = DocumentKindText(); kind != FKindText) {
            if (MovementParam(ParamRecord, "_IDHOPER_") != 0)
                ClearChosenId(ParamRecord, ctRefChoiceFrameHoper, QStringLiteral("_IDHOPER_"));
            FKindText = kind;
        }
        const int warehouse = MovementParam(ParamRecord, "_IDSCLAD_");
        // Dependent choices fall in order. If the warehouse changes from 5 to 8, the first person
        // is cleared here, and the next check reads the record again and drops the second person,
        // who may not stand without the first.
        if (warehouse == 0 || warehouse != FWarehouse) {
            if (MovementParam(ParamRecord, "_IDMOL1_") != 0)
                ClearChosenId(ParamRecord, ctRefChoiceFrameMOL1, QStringLiteral("_IDMOL1_"));
            FWarehouse = warehouse;
        }
        if (MovementParam(ParamRecord, "_IDMOL1_") == 0 && MovementParam(ParamRecord, "_IDMOL2_") != 0)
            ClearChosenId(ParamRecord, ctRefChoiceFrameMOL2, QStringLiteral("_IDMOL2_"));
        ctRefChoiceFrameMOL1->setEnabled(MovementParam(ParamRecord, "_IDSCLAD_") != 0);
        ctRefChoiceFrameMOL2->setEnabled(MovementParam(ParamRecord, "_IDMOL1_") != 0);
    }
    // An empty detail holds the button; during a run the button itself is not touched.
    HoldReportDisabled = ctDBComboBoxOptions->currentText().isEmpty();
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

// Limits the list to the operations whose owner is the current document kind. The kind is looked
// up on each entry because the variant and movement buttons may have changed since the last one.
void TR2035RepForm::ctRefChoiceFrameHoperEnter()
{
    if (!ctRefChoiceFrameHoper->Reference)
        return;
    TRegisterServices services;
    const int kind = services.BookIdByValue(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("_KIND_"), cds::Value(DocumentKindText()));
    ctRefChoiceFrameHoper->Reference->SetOwnerFilter(kind != 0 ? kind : -99);
}

void TR2035RepForm::ctRefChoiceFrameMOL1Enter()
{
    const int warehouse = ParamRecordReady(ParamRecord) ? MovementParam(ParamRecord, "_IDSCLAD_") : 0;
    if (ctRefChoiceFrameMOL1->Reference)
        ctRefChoiceFrameMOL1->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -99);
}

void TR2035RepForm::ctRefChoiceFrameMOL2Enter()
{
    // The second person is filtered by the same warehouse as the first, so both ends of the range
    // come from one list.
    const int warehouse = ParamRecordReady(ParamRecord) ? MovementParam(ParamRecord, "_IDSCLAD_") : 0;
    if (ctRefChoiceFrameMOL2->Reference)
        ctRefChoiceFrameMOL2->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -99);
}

void TR2035RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2035RepForm::cmdGetReportExecute()
{
    // Must come before the run starts, since the steps below take most of their parameters from
    // the record.
    StoreOwnControls();
    if (!BeginReportRun(*this))
        return;
    if (ctDBComboBoxOptions->currentText().isEmpty()) {
        ShowMessageBoxStr(QStringLiteral("Не выбрана детализация отчета"), QStringLiteral("Отчет не сформирован"), MB_ICONERROR);
        return;
    }
    TMovementOptions o;
    o.Detail = MovementDetailOf(ctDBComboBoxOptions->currentText());
    o.SamePrice = ctDBCheckBoxCena->isChecked();
    o.SameCost = ctDBCheckBoxAnalizSclad->isChecked();
    o.SameSalePrice = ctDBCheckBoxAnalizOtp->isChecked();
    Account->SetAccountId(MovementParam(ParamRecord, "_IDACC_"));
    // Whatever happens in the run, the status line is left empty.
    TStatusLineReset statusReset;
    TStockBooks books(Goods());
    TStockMovementRows rows(o, books);
    // If the user breaks off here or in the averaging pass, WriteRows is not reached and no report
    // is built.
    if (!Compute(rows))
        return;
    // The averaging pass needs the complete set of movements, so it comes after Compute has added
    // the last one and before the rows are written.
    if (!rows.AveragePass([this](int n, int count) { return StockProgress(*this, QStringLiteral("Обработка таблицы"), n, count); }))
        return;
    WriteRows(rows.Rows());
    // The report key depends on the detail and has to be set before BuildReport.
    Report->ReportKey = MovementReportKey(o.Detail);
    SetReportTexts();
    Report->BuildReport(true);
}

// Walks the register cards and, for each accepted card, its movements, and passes each movement
// that survives the filters to the collector. Returns false only when the user breaks off.
bool TR2035RepForm::Compute(TStockMovementRows& rows)
{
    TDnDataSet* p = ParamRecord;
    const bool goods = Goods();
    const bool issues = Issues();
    const bool budget = ShellServices()->BudgetMode();
    const QDate begin = p->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = p->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    const QString priceType = QString::number(std::max(0, TypCenaButtons->checkedId()));
    const int analysis = ctDBComboBoxAnalis->currentIndex();
    const int operation = MovementParam(p, "_IDHOPER_");
    const int counterparty = MovementParam(p, "_IDKAG_");
    const bool nomForPrint = ctDBCheckBoxNomForPrint->isChecked();
    const bool gtd = ctDBCheckBoxGTD->isChecked();
    const bool byCard = ctDBCheckBoxIsNum->isChecked();
    const TMovementDetail detail = MovementDetailOf(ctDBComboBoxOptions->currentText());
    const bool analytic = detail == TMovementDetail::Analytic || detail == TMovementDetail::ByCorrespondent;
    // A dimension is carried into the rows only if the record filters by it. With no warehouse
    // chosen, movements from warehouses 3 and 4 both reach the collector with warehouse 0, so the
    // warehouse does not tell them apart.
    const bool keepKbk = MovementParam(p, "_IDKBK_") != 0;
    const bool keepPerson = MovementParam(p, "_IDMOL1_") != 0 || MovementParam(p, "_IDMOL2_") != 0;
    const bool keepWarehouse = MovementParam(p, "_IDSCLAD_") != 0;
    QSet<int> correspondents;
    if (const int accKs = MovementParam(p, "_IDACCKS_"); accKs != 0) {
        // The chosen account is expanded into a list of account ids. An empty set means that the
        // corresponding account is not tested.
        const QList<int> ids = StockAccountIds(StockAccountIdList(accKs, {}));
        correspondents = QSet<int>(ids.begin(), ids.end());
    }

    // The documents are read only where a row needs them, and never in budget accounting.
    TDocuments documents;
    // Materials carry their GTD on the card, so that option needs the documents only for goods.
    const bool readDocuments = !budget && (analytic || nomForPrint || (gtd && goods));
    if (readDocuments)
        documents = ReadDocuments(DocumentKindText());
    const QHash<int, TOperationFlags> operations = ReadOperations();
    std::unique_ptr<TAccount> analytics;
    // Finds a counterparty text for a movement that has no name of its own. The operation's flag
    // decides whether the account and analytic come from the document line or from the header. If
    // the record is absent or either id is 0, the text stays empty.
    auto counterpartyFromDocument = [&](int op, int doc, int line) -> QString {
        if (!readDocuments || !analytic || !operations.contains(op))
            return QString();
        int account = 0, element = 0;
        if (operations.value(op).AccKsPerLine) {
            const auto it = documents.Lines.constFind({doc, line});
            if (it == documents.Lines.constEnd())
                return QString();
            account = it->AccKs;
            element = it->AnalyticKs;
        } else {
            const auto it = documents.Headers.constFind(doc);
            if (it == documents.Headers.constEnd())
                return QString();
            std::tie(account, element) = *it;
        }
        if (account == 0 || element == 0)
            return QString();
        // The account object is created at the first lookup that needs it and reused for the later
        // ones.
        if (!analytics)
            analytics = std::make_unique<TAccount>();
        // The account is selected and its analytic references are created before the text is asked
        // for; each call repeats this because the account can differ from one movement to the
        // next.
        analytics->SetAccountId(account);
        analytics->CreateSubcontoReferences(account);
        QString text;
        analytics->GetSubcontoText(account, 1, element, false, false, false, false, 0, text);
        return text.trimmed();
    };

    TStockBooks books(goods);
    TStockRegisterRun run(goods ? QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА") : QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    TDnDataSet* cards = run.Cards();
    const int chosenItem = MovementParam(p, goods ? "_IDNOM_" : "_IDMAT_");
    const int chosenAccount = MovementParam(p, "_IDACC_");
    // The card conditions must be added before the cards are opened below. The returned account
    // ids are used again in the loop to test each card.
    const QSet<int> accounts = AddStockCardConditions(*cards, p, books, chosenItem);
    if (const QString persons = StockPersonRange(p); !persons.isEmpty())
        cards->AddCondition(persons);
    // The loop below needs the movements of one card to stand together, which the _CONNECT_ order
    // provides.
    run.OpenMovements(QStringLiteral("_CONNECT_"));
    run.OpenCards();

    const char* quantityKey = issues ? "_CREDCOL_" : "_DEBCOL_";
    // The price type picks the amount and unit price fields as a pair: 1 gives _SUM_ and _SUMED_,
    // 2 gives _SUMFREE_ and _SUMEDFREE_, and 0 gives _SUMSEB_ and _SUMEDSEB_. The two lines must
    // stay in step.
    const char* sumKey = priceType == QStringLiteral("1") ? "_SUM_" : priceType == QStringLiteral("2") ? "_SUMFREE_" : "_SUMSEB_";
    const char* unitKey = priceType == QStringLiteral("1") ? "_SUMED_" : priceType == QStringLiteral("2") ? "_SUMEDFREE_" : "_SUMEDSEB_";
    TDnDataSet* mv = run.Movements();
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int count = c->RecordCount();
    int number = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        if (!StockProgress(*this, QStringLiteral("Обработка регистра"), ++number, count))
            return false;
        const int item = StockId(*cards, "_IDNOM_");
        // The account test applies only when an account was chosen; otherwise cards of all
        // accounts go on.
        if (chosenAccount != 0 && !accounts.contains(StockId(*cards, "_IDACC_")))
            continue;
        if (!books.IsItemInSelection(item, chosenItem) || !run.Reg.FindCardMovements(true))
            continue;
        const int card = StockId(*cards, "_ID_");
        // The loop does not rewind: it starts where FindCardMovements has placed the movements and
        // stops at the first one of another card.
        for (; !mv->ctClientDataSet1->Eof() && StockId(*mv, "_CONNECT_") == card; mv->ctClientDataSet1->Next()) {
            const QString credit = StockText(*mv, "_ISCREDIT_");
            // Issues need exactly "1", whereas receipts take an empty mark or "0". A movement with
            // any other text counts as neither.
            if (issues ? credit != QStringLiteral("1") : (!credit.isEmpty() && credit != QStringLiteral("0")))
                continue;
            const QString transfer = StockText(*mv, "_ISVNPER_");
            const bool isTransfer = !transfer.isEmpty() && transfer != QStringLiteral("0");
            // With analysis 1 any mark other than empty or "0" drops the movement; with analysis 2
            // only "1" keeps it. Analysis 0 leaves transfers and other movements together.
            if ((analysis == 1 && isTransfer) || (analysis == 2 && transfer != QStringLiteral("1")))
                continue;
            const int doc = StockId(*mv, "_IDDOC_");
            const QString inBt = StockText(*mv, "_ISINBT_");
            // A movement without a document is accepted only if its _ISINBT_ mark is set.
            if (doc == 0 && (inBt.isEmpty() || inBt == QStringLiteral("0")))
                continue;
            const QDate date = StockDate(*mv, "_DOCDATE_");
            // Both ends of the period count, and a movement without a valid date is left out.
            if (!date.isValid() || date < begin || date > end)
                continue;
            const int op = StockId(*mv, "_IDHOPER_");
            if (operation != 0 && op != operation)
                continue;
            const int accKs = StockId(*mv, "_IDACCKS_");
            if (!correspondents.isEmpty() && !correspondents.contains(accKs))
                continue;
            const int kag = StockId(*mv, "_IDKAG_");
            if (counterparty != 0 && kag != counterparty)
                continue;
            const int line = StockId(*mv, "_IDDOCITEM_");
            TMovementFacts m;
            m.Warehouse = keepWarehouse ? StockId(*cards, "_IDSCLAD_") : 0;
            m.Person = keepPerson ? StockId(*cards, "_IDMOL_") : 0;
            m.Kbk = keepKbk ? StockId(*cards, "_IDKBK_") : 0;
            m.Item = item;
            m.ItemGroup = StockId(*cards, "_IDGROUP_");
            m.Account = StockId(*cards, "_IDACC_");
            // The batch number is filled in only when asked for, so otherwise cards of different
            // batches do not differ by it.
            m.Batch = byCard ? StockText(*cards, "_POSTNUM_") : QString();
            if (gtd) {
                if (!goods) {
                    m.Gtd = StockText(*cards, "_GTD_");
                    m.Country = StockText(*cards, "_COUNTRY_");
                } else if (const auto it = documents.Lines.constFind({doc, line}); it != documents.Lines.constEnd()) {
                    m.Gtd = it->Gtd;
                    m.Country = it->Country;
                }
            }
            m.Doc = doc;
            m.DocDate = date;
            m.DocNum = StockText(*mv, "_DOCNUM_");
            m.AccKs = accKs;
            m.KagId = kag;
            m.Kag = StockText(*mv, "_KAGNAME_");
            // The name stored in the movement comes first; the analytic from the document is only
            // a fallback.
            if (m.Kag.isEmpty())
                m.Kag = counterpartyFromDocument(op, doc, line);
            // The item is replaced by the one named in the document line only after the selection
            // has been tested, so filtering works on the card's item. Group and account still come
            // from the card.
            if (nomForPrint && readDocuments && operations.value(op).NomForPrint)
                if (const auto it = documents.Lines.constFind({doc, line}); it != documents.Lines.constEnd() && it->NomForPrint != 0)
                    m.Item = it->NomForPrint;
            m.Quantity = StockNumber(*mv, quantityKey);
            m.Sum = StockNumber(*mv, sumKey);
            m.Price = StockNumber(*mv, unitKey);
            // The cost amount and unit cost are taken in addition to the chosen price. With price
            // type 0 they equal Sum and Price; with the others they let the rows hold the sale
            // value and the cost side by side.
            m.SumSc = StockNumber(*mv, "_SUMSEB_");
            m.Cost = StockNumber(*mv, "_SUMEDSEB_");
            rows.Add(m);
        }
    }
    return true;
}

void TR2035RepForm::WriteRows(const std::vector<TMovementRow>& rows)
{
    TDnDataSet& t = *ReportTable;
    // The rows go in unordered and are put in the order of their thirteen-column key at the end.
    if (!OpenReportTableAfresh(t, QString()))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    auto id = [&w](const char* key, int value) { w.Set(key, cds::Value(value)); };
    auto number = [&w](const char* key, double value) { w.Set(key, cds::Value(value)); };
    for (const TMovementRow& r : rows) {
        t.Insert();
        id("_IDSCLAD_", r.Warehouse);
        w.Text("_CODESCLAD_", r.CodeWarehouse);
        id("_IDMOL_", r.Person);
        w.Text("_CODEMOL_", r.CodePerson);
        id("_IDNOM_", r.Item);
        w.Text("_CODENOM_", r.Name);
        w.Text("_NOMNOMER_", r.Number);
        w.Text("_FULLNOMER_", r.FullNumber);
        w.Text("_GROUP_", r.GroupName);
        id("_IDEIZM_", r.Unit);
        id("_IDACC_", r.Account);
        w.Text("_CODEACC_", r.CodeAccount);
        id("_IDKBK_", r.Kbk);
        w.Text("_POSTNUM_", r.Batch);
        id("_IDDOC_", r.Doc);
        // A row without a valid document date leaves the field unset.
        if (r.DocDate.isValid())
            w.Set("_DOCDATE_", cds::Value(r.DocDate));
        w.Text("_DOCNUM_", r.DocNum);
        id("_IDACCKS_", r.AccKs);
        w.Text("_CODEACCKS_", r.CodeAccKs);
        id("_IDKAG_", r.KagId);
        w.Text("_KAG_", r.Kag);
        w.Text("_GTD_", r.Gtd);
        w.Text("_COUNTRY_", r.Country);
        // The field names shift their meaning here: in the report table _SUMSEB_ takes the unit
        // price and _SUMSEBSC_ the unit cost, while the amounts go to _SUM_ and _SUMSC_. In the
        // register _SUMSEB_ is an amount.
        number("_SUMSEB_", r.Price);
        number("_SUMSEBSC_", r.Cost);
        number("_COL_", r.Quantity);
        number("_SUM_", r.Sum);
        number("_SUMSC_", r.SumSc);
        t.Post();
    }
    t.SetIndexFields(QStringLiteral("_IDSCLAD_;IDMOL_;IDNOM_;IDACC_;IDKBK_;POSTNUM_;IDDOC_;IDACCKS_;KAG_;SUMSEB_;SUMSEBSC_;GTD_;DOCDATE_"));
}

// Composes the two texts of the report: the kind of movement, such as "по расходу номенклатуры",
// and the list of filters in force. It has to run before BuildReport.
void TR2035RepForm::SetReportTexts()
{
    Report->ReportText2 = (Issues() ? QStringLiteral("по расходу") : QStringLiteral("по приходу"))
                          + (Goods() ? QStringLiteral(" номенклатуры") : QStringLiteral(" материалов"));
    // Full budget account numbers appear only if the program is in budget mode and the user option
    // is "1"; otherwise the frame's own text is used.
    const bool budgetNumbers =
        ShellServices()->BudgetMode() && ShellServices()->UserOption(QStringLiteral("_ISKSBU_")).trimmed() == QStringLiteral("1");
    auto accountText = [&](TRefChoiceFrame* frame, int id) {
        QString text = frame->DisplayText().trimmed();
        if (budgetNumbers) {
            // A local account object is used, so the account that cmdGetReportExecute set on the
            // form's Account stays selected.
            TAccount account;
            account.SetAccountId(id);
            account.GetBudgetAccountNumber(id, 0, 0, false, text);
        }
        return text;
    };
    QString filter;
    // Adds a part only when its id is set, and calls the text function only then, so unused
    // filters cost no account lookup. A warehouse "A" and a counterparty "B" give "Склад: A; КАГ:
    // B;" once the outer spaces are trimmed.
    auto clause = [&](const char* key, const QString& caption, const std::function<QString()>& text) {
        if (MovementParam(ParamRecord, key) != 0)
            filter += caption + text() + QLatin1Char(';');
    };
    clause("_IDKBK_", QStringLiteral(" КБК: "), [&] { return ctRefChoiceFrameKBK->DisplayText().trimmed(); });
    clause("_IDACC_", QStringLiteral(" Счет: "), [&] { return accountText(ctRefChoiceFrameAcc, MovementParam(ParamRecord, "_IDACC_")); });
    clause("_IDSCLAD_", QStringLiteral(" Склад: "), [&] { return ctRefChoiceFrameSclad->DisplayText().trimmed(); });
    clause("_IDKAG_", QStringLiteral(" КАГ: "), [&] { return ctRefChoiceFrameKAG->DisplayText().trimmed(); });
    clause("_IDACCKS_", QStringLiteral(" Корр. счет: "),
           [&] { return accountText(ctRefChoiceFrameAccKs, MovementParam(ParamRecord, "_IDACCKS_")); });
    clause("_IDHOPER_", QStringLiteral(" Хоз. опер: "), [&] { return ctRefChoiceFrameHoper->DisplayText().trimmed(); });
    // The item frame and its record field must be chosen by the same variant, or the caption would
    // describe the item of the hidden panel.
    TRefChoiceFrame* item = Goods() ? ctRefChoiceFrameNom : ctRefChoiceFrameMAT;
    clause(Goods() ? "_IDNOM_" : "_IDMAT_", QStringLiteral(" Номенклатура: "), [&] { return item->DisplayText().trimmed(); });
    Report->ReportText1 = filter.trimmed();
}
