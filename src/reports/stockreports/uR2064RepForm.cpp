/*
 * Prepares stocktaking lists: it restores the balances of the register cards for the day before
 * the compilation date, adds them up per account, budget code, item and unit price, and picks the
 * printed form. The chosen kind drives everything: ApplyAssetKind derives FKind and FCodes from
 * it, and Family() then decides which register, reference book and place filters apply.
 * Fixed-asset cards are restored from history, the others are calculated from movements. Controls
 * reach the run through ParamRecord, so StoreOwnControls has to precede reading it. For the
 * stocktaking act the report is built on an empty table.
 */
#include "reports/stockreports/uR2064RepForm.h"

#include "reports/stockreports/uAssetLevelControls.h"
#include "reports/stockreports/uStockBooks.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/fill/uStockCards.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "engine/registers/uRegisterOb.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <map>
#include <tuple>

namespace {

const QString kStocktakingAct = QStringLiteral("ОТЧЕТ.АКТ_0504835");
// Has to equal a Text in StocktakingKinds, as the constructor stores it as the default kind and
// then looks it up in the combo box.
const QString kFixedAssets = QStringLiteral("Основные средства");

// An option counts as on only if its trimmed text is "1"; without a data context the answer is
// false.
bool OptionOn(const char* name)
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->GeneralOption(QString::fromLatin1(name)).trimmed() == QLatin1String("1");
}

// The kinds kept off balance: only cards in state "За балансом" count for them.
bool IsOffBalanceKind(const QString& kind)
{
    // The texts have to match those in StocktakingKinds letter for letter, because FKind is
    // compared with them. AssetCardCounts uses the answer both ways: a listed kind takes only
    // cards in state "7", a kind not listed takes only cards in other states.
    static const QStringList kinds = {QStringLiteral("ОС в пользовании"), QStringLiteral("ОС на ответственном хранении"),
                                      QStringLiteral("ОС в оперативном учете"), QStringLiteral("ОС получ. по центр. снабжен"),
                                      QStringLiteral("Периодические издания"), QStringLiteral("Основные средства (забаланс)")};
    return kinds.contains(kind);
}

// A row of a list: account, budget code, item, unit price.
using TRowKey = std::tuple<int, int, int, double>;
// Totals of the cards that share one TRowKey. They start at zero, so the first card of a key needs
// no special case, and the Fact members stay zero when actual values are not printed.
struct TRowSums
{
    double Quantity = 0, Sum = 0, FactQuantity = 0, FactSum = 0;
};

}  // namespace

// The table behind the kind list, built once on the first call. Its order is the order in the
// combo box. Mode ' ' offers a kind in both modes, 'B' only in budget mode and 'C' only outside
// it; the code list for the mode in which a kind is not offered is empty. Family completes the
// names of the register and the reference book, so it has to be spelled as they are.
const std::vector<TStocktakingKind>& StocktakingKinds()
{
    auto l = [](std::initializer_list<const char*> codes) {
        QStringList list;
        for (const char* c : codes)
            list << QString::fromUtf8(c);
        return list;
    };
    static const std::vector<TStocktakingKind> kinds = {
        {"Основные средства", ' ', l({"101"}), l({" 01"}), "ОС"},
        {"ОС в пользовании", 'B', l({"А01", " 01"}), {}, "ОС"},
        {"ОС на ответственном хранении", 'B', l({"А02.01", " 02.01"}), {}, "ОС"},
        {"ОС в оперативном учете", 'B', l({"А21", " 21"}), {}, "ОС"},
        {"ОС получ. по центр. снабжен", 'B', l({"А22.01", " 22.01"}), {}, "ОС"},
        {"Периодические издания", 'B', l({"А23", " 23"}), {}, "ОС"},
        {"ОС, переданные в аренду", 'B', l({" 25"}), {}, "ОС"},
        {"ОС, переданные в безвозмездное пользование", 'B', l({" 26"}), {}, "ОС"},
        {"Основные средства (забаланс)", 'C', {}, l({"001", "011"}), "ОС"},
        {"Нематериальные активы", ' ', l({"102"}), l({" 04"}), "ОС"},
        {"Непроизведенные активы", 'B', l({"103"}), {}, "ОС"},
        {"Материалы", ' ', l({"105"}), l({" 10", "012"}), "МАТЕРИАЛЫ"},
        {"МЗ на ответственном хранении", 'B', l({"А02.02", " 02.02"}), {}, "МАТЕРИАЛЫ"},
        {"Переход. награды, призы, кубки", 'B', l({"А07", " 07"}), {}, "МАТЕРИАЛЫ"},
        {"Запасные части к транспорту", 'B', l({"А09", " 09"}), {}, "МАТЕРИАЛЫ"},
        {"Спецоборудование для НИ работ", 'B', l({"А12", " 12"}), {}, "МАТЕРИАЛЫ"},
        {"Экпериментальные устройства", 'B', l({"А13.02", " 13.02"}), {}, "МАТЕРИАЛЫ"},
        {"МЗ, получ. по центр. снабжен", 'B', l({"А22.02", " 22.02"}), {}, "МАТЕРИАЛЫ"},
        {"МЗ, переданные в аренду", 'B', l({" 25"}), {}, "МАТЕРИАЛЫ"},
        {"МЗ, переданные в безвозмездное пользование", 'B', l({" 26"}), {}, "МАТЕРИАЛЫ"},
        {"Товары", ' ', l({"105.28", "105.38"}), l({" 41"}), "НОМЕНКЛАТУРА"},
        {"Полуфабрикаты", 'C', {}, l({" 21"}), "НОМЕНКЛАТУРА"},
        {"Готовая продукция", ' ', l({"105.07", "105.27", "105.37"}), l({" 43"}), "НОМЕНКЛАТУРА"},
    };
    return kinds;
}

// Creates the controls, fills them from ParamRecord and only then connects the signals.
// ApplyAssetKind runs near the end because it needs the combo box, the account frame and the form
// buttons, and stores the values of the last of these.
TR2064RepForm::TR2064RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    const bool budget = ShellServices()->BudgetMode();
    // Remembered now, because cmdGetReportExecute puts another key into Report->ReportKey and a
    // later comparison could no longer be relied on.
    FAct = Report && Report->ReportKey == kStocktakingAct;
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // One date: the compilation date.
    for (QLabel* label : ctPanelDate->findChildren<QLabel*>()) {
        // The labels are recognised by their captions, so these texts have to follow the captions
        // on the date panel.
        if (label->text() == QStringLiteral("Период с"))
            label->setText(QStringLiteral("Дата составления"));
        else if (label->text() == QStringLiteral("по"))
            label->hide();
    }
    ctDBEditEDate->hide();

    ctPanelVidNfa = NewStockPanel(ctPanelMain, "ctPanelVidNfa");
    auto* kindRow = new QHBoxLayout;
    ctDBComboBoxVidNfa = new QComboBox(ctPanelVidNfa);
    ctDBComboBoxVidNfa->setObjectName(QStringLiteral("ctDBComboBoxVidNfa"));
    // For a mode other than ' ' the test compares "is a budget kind" with the current mode.
    // Outside budget mode a 'C' kind gives false == false and is added, while a 'B' kind gives
    // true == false and is left out.
    for (const TStocktakingKind& k : StocktakingKinds())
        if (k.Mode == ' ' || (k.Mode == 'B') == budget)
            ctDBComboBoxVidNfa->addItem(QString::fromUtf8(k.Text));
    // Needed for eventFilter to see the key presses meant for the list.
    ctDBComboBoxVidNfa->installEventFilter(this);
    kindRow->addWidget(new QLabel(QStringLiteral("Тип НФА:"), ctPanelVidNfa));
    kindRow->addWidget(ctDBComboBoxVidNfa, 1);
    qobject_cast<QBoxLayout*>(ctPanelVidNfa->layout())->addLayout(kindRow);

    ctPanelAcc = NewStockPanel(ctPanelMain, "ctPanelAcc");
    ctRefChoiceFrameAcc = NewStockChoiceFrame(*this, ctPanelAcc, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"), QStringLiteral("IDACC_"),
                                              QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctPanelAcc->layout()->addWidget(ctRefChoiceFrameAcc);

    ctPanelParamOS = NewStockPanel(ctPanelMain, "ctPanelParamOS");
    ctRefChoiceFrameScladOS = NewStockChoiceFrame(*this, ctPanelParamOS, "ctRefChoiceFrameScladOS", QStringLiteral("Склад:"),
                                                  QStringLiteral("IDSCLADOS_"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), false);
    ctRefChoiceFrameMOLOS = NewStockChoiceFrame(*this, ctPanelParamOS, "ctRefChoiceFrameMOLOS", QStringLiteral("МОЛ:"),
                                                QStringLiteral("IDMOLOS_"), QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), false);
    ctPanelParamOS->layout()->addWidget(ctRefChoiceFrameScladOS);
    ctPanelParamOS->layout()->addWidget(ctRefChoiceFrameMOLOS);
    ctPanelParamTMC = NewStockPanel(ctPanelMain, "ctPanelParamTMC");
    ctRefChoiceFrameScladTMC = NewStockChoiceFrame(*this, ctPanelParamTMC, "ctRefChoiceFrameScladTMC", QStringLiteral("Склад:"),
                                                   QStringLiteral("IDSCLADTM_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), false);
    ctRefChoiceFrameMOLTMC = NewStockChoiceFrame(*this, ctPanelParamTMC, "ctRefChoiceFrameMOLTMC", QStringLiteral("МОЛ:"),
                                                 QStringLiteral("IDMOLTMC_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), false);
    ctPanelParamTMC->layout()->addWidget(ctRefChoiceFrameScladTMC);
    ctPanelParamTMC->layout()->addWidget(ctRefChoiceFrameMOLTMC);

    auto* commission = NewStockPanel(ctPanelMain, "ctPanelComission");
    // Five frames for the commission, stored in IDLK0_ to IDLK4_. The first is the chairman, the
    // second carries the caption for all members, and the rest have an empty caption.
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "ctRefChoiceFrameLK" + QByteArray::number(i);
        const QString caption = i == 0 ? QStringLiteral("Председатель:") : i == 1 ? QStringLiteral("Члены:") : QString();
        ctRefChoiceFrameLK[i] = NewStockChoiceFrame(*this, commission, name.constData(), caption, QStringLiteral("IDLK%1_").arg(i),
                                                    QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), false);
        commission->layout()->addWidget(ctRefChoiceFrameLK[i]);
    }

    QStringList formKinds = {QStringLiteral("ИНВ-1 (3)")};
    // The values serve as button ids, as the stored _FORMTYP_ and as the cases of the switch in
    // cmdGetReportExecute, so the three have to agree. Budget mode offers 0, 1 and 2, the other
    // mode 0 and 3.
    QList<int> formValues = {0};
    if (budget) {
        formKinds << QStringLiteral("0511834") << QStringLiteral("0504087");
        formValues << 1 << 2;
    } else {
        formKinds << QStringLiteral("ИНВ-19");
        formValues << 3;
    }
    ctDBRadioGroupFormTyp = new QGroupBox(QStringLiteral(" Вид формы "), ctPanelMain);
    ctDBRadioGroupFormTyp->setObjectName(QStringLiteral("ctDBRadioGroupFormTyp"));
    auto* formRow = new QHBoxLayout(ctDBRadioGroupFormTyp);
    FormTypButtons = new QButtonGroup(this);
    for (int i = 0; i < formKinds.size(); ++i) {
        auto* b = new QRadioButton(formKinds[i], ctDBRadioGroupFormTyp);
        b->setObjectName(QStringLiteral("ctDBRadioGroupFormTyp%1").arg(formValues[i]));
        FormTypButtons->addButton(b, formValues[i]);
        formRow->addWidget(b);
    }
    ctDBCheckBoxNoPrintFact = new QCheckBox(QStringLiteral("Не печатать фактические значения"), ctPanelMain);
    ctDBCheckBoxNoPrintFact->setObjectName(QStringLiteral("ctDBCheckBoxNoPrintFact"));
    if (main) {
        // The order in this list is the order on the form from top to bottom; the stretch added
        // after it keeps the controls together at the top.
        for (QWidget* w : std::initializer_list<QWidget*>{ctPanelVidNfa, ctPanelAcc, ctPanelParamOS, ctPanelParamTMC, commission,
                                                          ctDBRadioGroupFormTyp, ctDBCheckBoxNoPrintFact})
            main->addWidget(w);
        main->addStretch(1);
    }
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    if (budget && ParamRecordReady(ParamRecord))
        ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    if (ParamRecordReady(ParamRecord)) {
        // A record without a kind gets the default and is posted at once, so that the lookup below
        // finds a value.
        if (ParamText(ParamRecord, QStringLiteral("_VIDNFA_")).isEmpty()) {
            WriteParam(ParamRecord, QStringLiteral("_VIDNFA_"), kFixedAssets);
            ParamRecord->Post();
        }
        const int at = ctDBComboBoxVidNfa->findText(ParamText(ParamRecord, QStringLiteral("_VIDNFA_")));
        // A stored kind that the current mode does not offer gives -1 and falls back to the first
        // entry.
        ctDBComboBoxVidNfa->setCurrentIndex(at < 0 ? 0 : at);
        const int type = ParamText(ParamRecord, QStringLiteral("_FORMTYP_")).toInt();
        // A stored form may have no button in this mode: 3 in budget mode, for example, finds
        // none, and form 0 is checked instead.
        if (QAbstractButton* b = FormTypButtons->button(type))
            b->setChecked(true);
        else if (QAbstractButton* first = FormTypButtons->button(0))
            first->setChecked(true);
        ctDBCheckBoxNoPrintFact->setChecked(ParamFlag(ParamRecord, QStringLiteral("_NOPRINTF_")));
    }
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        FilterRefFrameByIFin(ctRefChoiceFrameAcc, text, FCodes);
    });
    // idClicked reacts to the user and not to setChecked, so presetting a button in code does not
    // store anything through it.
    connect(FormTypButtons, &QButtonGroup::idClicked, this, [this] { StoreOwnControls(); });
    connect(ctDBCheckBoxNoPrintFact, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    OnStockFrameEnter(this, ctRefChoiceFrameScladOS, [this] { FilterAssetDepartments(ParamRecord, ctRefChoiceFrameScladOS); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOLOS, [this] { FilterAssetPersons(ParamRecord, ctRefChoiceFrameMOLOS, "_IDSCLADOS_"); });
    // The persons are those of the chosen warehouse, read on each entry because the warehouse may
    // have changed meanwhile. With no warehouse chosen, the owner filter gets -99 instead of 0.
    OnStockFrameEnter(this, ctRefChoiceFrameMOLTMC, [this] {
        const int warehouse = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDSCLADTM_") : 0;
        if (ctRefChoiceFrameMOLTMC->Reference)
            ctRefChoiceFrameMOLTMC->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -99);
    });
    // Called directly rather than left to IdleStep, which returns early when ParamRecord is not
    // ready and would then leave FCodes empty.
    ApplyAssetKind();
    // The act gets no rows, so the controls that choose accounts and the printed form have no use
    // in it.
    if (FAct) {
        ctPanelIFin->hide();
        ctPanelAcc->hide();
        ctDBRadioGroupFormTyp->hide();
    }
    IdleStep();
}

TR2064RepForm::~TR2064RepForm() = default;

// Falls back to "ОС" when FKind matches no entry, which includes the time before the first
// ApplyAssetKind.
QString TR2064RepForm::Family() const
{
    for (const TStocktakingKind& k : StocktakingKinds())
        if (FKind == QString::fromUtf8(k.Text))
            return QString::fromUtf8(k.Family);
    return QStringLiteral("ОС");
}

bool TR2064RepForm::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down on the closed kind list change nothing.
    if (IsClosedListArrowKey(ctDBComboBoxVidNfa, watched, event))
        return true;
    return TCustomReportForm::eventFilter(watched, event);
}

// Writes the kind, the form and the check box together. It reads all three controls, so it must
// not run before they are filled, or it would overwrite stored values.
void TR2064RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    WriteParam(ParamRecord, QStringLiteral("_VIDNFA_"), ctDBComboBoxVidNfa->currentText());
    // checkedId() is -1 while no button is checked; max turns that into form 0.
    WriteParam(ParamRecord, QStringLiteral("_FORMTYP_"), QString::number(std::max(0, FormTypButtons->checkedId())));
    WriteParam(ParamRecord, QStringLiteral("_NOPRINTF_"), ctDBCheckBoxNoPrintFact->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Posts only if the record has left the Browse state.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

void TR2064RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// Picks up a changed kind and keeps the panels and the report button in step with it. The button
// needs a department for fixed assets or a warehouse for the other families.
void TR2064RepForm::IdleStep()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    // While the list is dropped down nothing is applied, so browsing through it does not refilter
    // the accounts. Comparing with FKind makes the work happen once per change and not on each
    // idle pass.
    if (!ctDBComboBoxVidNfa->view()->isVisible() && ctDBComboBoxVidNfa->currentText() != FKind)
        ApplyAssetKind();
    const bool assets = Family() == QStringLiteral("ОС");
    ctPanelParamOS->setVisible(assets);
    ctPanelParamTMC->setVisible(!assets);
    const int place = StockId(*ParamRecord, assets ? "_IDSCLADOS_" : "_IDSCLADTM_");
    cmdGetReport->setEnabled(place != 0);
}

// Makes the kind in the combo box the current one: takes its account codes for the mode, stores
// it, narrows the account list and proposes a default account. FKind is set here and nowhere else
// in this code, which is what stops IdleStep from calling again.
void TR2064RepForm::ApplyAssetKind()
{
    const QString kind = ctDBComboBoxVidNfa->currentText();
    const bool budget = ShellServices()->BudgetMode();
    FCodes.clear();
    for (const TStocktakingKind& k : StocktakingKinds())
        if (kind == QString::fromUtf8(k.Text))
            FCodes = budget ? k.BudgetCodes : k.OtherCodes;
    FKind = kind;
    StoreOwnControls();
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FCodes);
    // The default account: the first code of the kind the chart holds and the institution keeps.
    const bool bt = OptionOn("_ISBT_"), bu = OptionOn("_ISBU_"), au = OptionOn("_ISAU_");
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    int account = 0;
    if (chart.Open()) {
        // The key is passed with its leading underscore, which mid(1) removes for FindField:
        // "_ISNOBT_" is looked up as "ISNOBT_". A chart without that field counts as not flagged.
        auto flag = [&chart](const char* key) {
            return chart.ctClientDataSet1->FindField(QString::fromLatin1(key).mid(1)) && StockText(chart, key) == QStringLiteral("1");
        };
        // The codes are tried in their listed order, with a full pass over the chart for each. For
        // goods in budget mode, "105.38" is looked for only if no usable "105.28" was found.
        for (const QString& code : FCodes) {
            for (chart.First(); account == 0 && !chart.ctClientDataSet1->Eof(); chart.ctClientDataSet1->Next()) {
                // The code lists may carry a leading space, as in " 01", which is trimmed for this
                // comparison.
                if (StockText(chart, "_CODE_") != code.trimmed())
                    continue;
                // An account is passed over if an option is on and the account carries the
                // matching exclusion flag; flags of options that are off do not matter.
                if ((bt && flag("_ISNOBT_")) || (bu && flag("_ISNOBU_")) || (au && flag("_ISNOAVT_")))
                    continue;
                account = StockId(chart, "_ID_");
            }
            if (account != 0)
                break;
        }
    }
    // Without a usable account the present choice stays as it is.
    if (account == 0 || !ParamRecordReady(ParamRecord))
        return;
    // An account already chosen is kept if it is the default or lies below it, so a narrower
    // choice survives reopening the form. Anything else, such as an account of the previous kind,
    // is replaced by the default.
    const int chosen = StockId(*ParamRecord, "_IDACC_");
    if (chosen == 0 || !AssetAccountTree(account).contains(chosen))
        ctRefChoiceFrameAcc->TakeFoundElement(account);
}

void TR2064RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// First filter, run before any balance is restored or calculated. For fixed assets it leaves
// department and person to AssetCardCounts, because those have to be read from the card as it
// stood on the day; for the other families it checks warehouse and person itself.
bool TR2064RepForm::CardMatches(TDnDataSet& card, const QString& family, const QSet<int>& accounts) const
{
    TDnDataSet& p = *ParamRecord;
    if (const int entity = StockId(p, "_IDURL_"); entity != 0 && entity != StockId(card, "_IDURL_"))
        return false;
    // With a source chosen, a card without a source of its own is refused.
    if (const QString ifin = StockText(p, "_IFIN_"); !ifin.isEmpty()) {
        const QString own = StockText(card, "_IFIN_");
        if (own.isEmpty() || !ifin.contains(own))
            return false;
    }
    int account = StockId(card, "_IDACC_");
    // For this kind the account to test comes from the asset's book record, if one is entered
    // there; with 0 there, or no record, the card's own account is used.
    if (FKind == QStringLiteral("ОС в оперативном учете") && ShellServices()->BudgetMode()) {
        TBookLookup assets(QStringLiteral("СПРАВОЧНИК.ОС"), -1, true);
        if (assets.Locate(StockId(card, "_IDNOM_")))
            if (const int off = assets.Text(QStringLiteral("_IDACCZB_")).toInt(); off != 0)
                account = off;
    }
    if (!accounts.contains(account))
        return false;
    if (family == QStringLiteral("ОС"))
        return StockText(card, "_ISPARTIAL_") != QStringLiteral("1");
    // An id of 0 in the parameters means no restriction, here and for the person below.
    if (const int warehouse = StockId(p, "_IDSCLADTM_"); warehouse != 0 && warehouse != StockId(card, "_IDSCLAD_"))
        return false;
    if (const int person = StockId(p, "_IDMOLTMC_"); person != 0)
        return person == StockId(card, "_IDMOL_");
    return true;
}

// Second filter for fixed assets. It is valid only after RestoreCardState, since it reads the
// sums, state, department and person that the card had on the requested day.
bool TR2064RepForm::AssetCardCounts(TDnDataSet& card) const
{
    TDnDataSet& p = *ParamRecord;
    // A card is empty only if both are zero; one with a quantity but no value still has to be
    // listed.
    if (StockNumber(card, "_SUMBS_") == 0 && StockNumber(card, "_ECOL_") == 0)
        return false;
    const QString state = StockText(card, "_CONDITION_");
    if (state == QStringLiteral("5"))
        return false;
    if (const int d = StockId(p, "_IDSCLADOS_"); d != 0 && d != StockId(card, "_IDSCLAD_"))
        return false;
    if (const int m = StockId(p, "_IDMOLOS_"); m != 0 && m != StockId(card, "_IDMOL_"))
        return false;
    // True if both sides agree: an off-balance kind with a card in state "7", or any other kind
    // with a card in another state.
    return IsOffBalanceKind(FKind) == (state == QStringLiteral("7"));
}

// Runs in a fixed order: store the controls, empty the table, add up the cards in memory, write
// the rows sorted by key, choose the form, build. A break in the card loop returns before any row
// is written.
void TR2064RepForm::cmdGetReportExecute()
{
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    StoreOwnControls();
    TCustomReportForm::cmdGetReportExecute();
    TStatusLineReset statusReset;
    TDnDataSet& p = *ParamRecord;
    // The balance is taken at the end of the day before the compilation date: a list dated 1 March
    // shows the last day of February.
    const QDate day = StockDate(p, "_BDATE_").addDays(-1);
    const bool noFact = ParamFlag(ParamRecord, QStringLiteral("_NOPRINTF_"));
    const QString family = Family();
    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDACC_;IDKBK_;IDNOM_;SUMSEB_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    // The table is opened but left empty; the act is built without looking at any card.
    if (FAct) {
        Report->BuildReport(true);
        return;
    }
    const bool assets = family == QStringLiteral("ОС");
    const QString itemBook = QStringLiteral("СПРАВОЧНИК.") + family;
    // No account chosen: every account of the kind.
    const QList<int> accountIds = StockAccountIds(StockAccountIdList(StockId(p, "_IDACC_"), FCodes));
    // Tested for each card, hence a set instead of the list.
    const QSet<int> accounts(accountIds.begin(), accountIds.end());
    const TStockBooks books(itemBook);
    std::map<TRowKey, TRowSums> rows;

    TStockRegisterRun run(QStringLiteral("РЕГИСТР.") + family);
    TRegister& reg = run.Reg;
    std::unique_ptr<TRegisterOSOb> history;
    // Fixed assets need the history set for restoring a state, the other families the movements
    // for calculating a balance, so only one of the two is opened.
    if (assets) {
        history = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, run.Key);
        if (!history->MainDataSet || !history->MainDataSet->Open())
            throw EDnError(QStringLiteral("Регистр ") + run.Key + QStringLiteral(" не открывается."));
        history->MainDataSet->ctClientDataSet1->SetLogChanges(false);
        reg.History = history->MainDataSet;
    } else {
        run.OpenMovements(QStringLiteral("_CONNECT_"));
    }
    // The register only borrows the history set. This guard is declared after history and so is
    // destroyed before it, which clears the pointer on each way out, early returns and exceptions
    // included, before the set it points to is gone.
    struct TUnhook
    {
        TRegister& Reg;
        ~TUnhook() { Reg.History = nullptr; }
    } unhook{reg};
    run.OpenCards();
    TDnDataSet& card = *run.Cards();
    TBookLookup assetBook(QStringLiteral("СПРАВОЧНИК.ОС"), -1, false);
    const int count = card.RecordCount();
    int number = 0;
    for (card.First(); !card.ctClientDataSet1->Eof(); card.ctClientDataSet1->Next()) {
        if (!StockProgress(*this, QStringLiteral("Сальдо на конец"), ++number, count))
            return;   // Ctrl+C: nothing built
        if (!CardMatches(card, family, accounts))
            continue;
        double price = 0, amount = 0, fact = 0;
        if (assets) {
            // Changes the values of the current card to those of the day; everything read from the
            // card after this, the row key included, is the restored state.
            reg.RestoreCardState(day, QString(), true);
            if (!AssetCardCounts(card))
                continue;
            price = StockNumber(card, "_SUMSE_");
            amount = StockNumber(card, "_SUMBS_");
            // Where the asset's book record has _ISSUMUT_ set, the actual sum is the book amount
            // itself. Otherwise it is quantity times price: 3 pieces at 200 give 600.
            const bool unitValue = assetBook.Locate(StockId(card, "_IDNOM_")) && assetBook.Text(QStringLiteral("_ISSUMUT_")) == QStringLiteral("1");
            fact = unitValue ? amount : StockNumber(card, "_FCOL_") * price;
        } else {
            reg.FindCardMovements(true);
            // Works on the movements found for the current card just before, so the two calls have
            // to stay in this order.
            reg.CalcCardBalances(true, false, QDate(), day);
            if (StockNumber(card, "_ECOL_") == 0)
                continue;
            price = StockNumber(card, "_ESUMEDSEB_");
            amount = StockNumber(card, "_ESUMSEB_");
            fact = StockNumber(card, "_FCOL_") * price;
        }
        // The price is part of the key, so one item can fill several rows: cards with 2 and 3
        // pieces at 100 share a row of 5, while a card at 120 starts another. The key has the same
        // order as the index of the report table.
        TRowSums& row = rows[TRowKey{StockId(card, "_IDACC_"), StockId(card, "_IDKBK_"), StockId(card, "_IDNOM_"), price}];
        row.Sum += amount;
        row.Quantity += StockNumber(card, "_ECOL_");
        // Skipped sums stay zero, and zeros are what the two actual-value columns receive.
        if (!noFact) {
            row.FactQuantity += StockNumber(card, "_FCOL_");
            row.FactSum += fact;
        }
    }
    if (Report->Broken)
        return;

    TBookLookup units(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), -1, true);
    TReportTableWriter w(t);
    for (const auto& [key, sums] : rows) {
        const auto& [account, kbk, item, price] = key;
        t.Insert();
        w.Set("_IDACC_", cds::Value(account));
        w.Text("_CODEACC_", books.LookupText(account, QStringLiteral("ACCOUNT"), QStringLiteral("CODE_")));
        w.Set("_IDKBK_", cds::Value(kbk));
        w.Text("_CODEKBK_", books.LookupText(kbk, QStringLiteral("KBK"), QStringLiteral("CODE_")));
        w.Set("_IDNOM_", cds::Value(item));
        w.Set("_SUMSEB_", cds::Value(price));
        w.Set("_ESUMEDSEB_", cds::Value(price));
        // May be null for an item not in the book; the row is still written, with its ids and sums
        // but without name and number.
        const TStockBooks::TElement* element = books.Item(item);
        if (element) {
            w.Text("_CODENOM_", element->Descr);
            w.Text("_DESCR_", element->Descr);
            w.Text("_NUMNOM_", element->Code);
        }
        // Fixed assets always get the unit "шт."; other items take theirs from the enumeration
        // book, and the column stays unset if the item names no unit or the unit is not found.
        if (assets) {
            w.Text("_EDIZM_", QStringLiteral("шт."));
            if (assetBook.Locate(item)) {
                // The date is stored as ISO text. An empty or unreadable one gives an invalid
                // QDate and is not written.
                const QDate made = QDate::fromString(assetBook.Text(QStringLiteral("_FACTDATE_")), Qt::ISODate);
                if (made.isValid())
                    w.Set("_FACTDATE_", cds::Value(made));
                w.Text("_PASSPORT_", assetBook.Text(QStringLiteral("_PASSPORT_")));
                w.Text("_FACTNUM_", assetBook.Text(QStringLiteral("_FACTNUM_")));
            }
        } else if (element && element->Unit != 0 && units.Locate(element->Unit)) {
            w.Text("_EDIZM_", units.Text(QStringLiteral("_CODE_")));
        }
        w.Set("_ECOL_", cds::Value(sums.Quantity));
        w.Set("_SUM_", cds::Value(sums.Sum));
        w.Set("_FCOL_", cds::Value(sums.FactQuantity));
        w.Set("_FSUM_", cds::Value(sums.FactSum));
        t.Post();
    }
    // The key has to be set before BuildReport. Values 1 to 3 name a fixed form; 0 and anything
    // else choose by family, with a separate form for intangible assets, which share the family
    // "ОС" and are told apart only by FKind.
    switch (ParamText(ParamRecord, QStringLiteral("_FORMTYP_")).toInt()) {
    case 1: Report->ReportKey = QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0511834"); break;
    case 2: Report->ReportKey = QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087"); break;
    case 3: Report->ReportKey = QStringLiteral("ОТЧЕТ.ИНВ_19"); break;
    default:
        Report->ReportKey = !assets                                          ? QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС")
                            : FKind == QStringLiteral("Нематериальные активы") ? QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_НМА")
                                                                               : QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС");
    }
    Report->BuildReport(true);
}
