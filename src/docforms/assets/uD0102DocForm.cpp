/*
 * Runs one document form for all fixed-asset operations. The constructor builds the controls of
 * every kind, and ApplyKindLayout then shows those the document's kind needs. A leave handler
 * reads the current row, applies a rule of AssetRowRules and writes the changed values back
 * through ApplyRowRule, which also refreshes the screen. Assets reach a row from the fixed-asset
 * book (ApplyCardToRow) or from a register card (RegisterCardChosen), and FillAssetRows writes
 * whole tables. Idle processing calls UpdateRowControls, which keeps the enabled state in step
 * with the current row and its asset card.
 */
#include "docforms/assets/uD0102DocForm.h"

#include "docforms/assets/uAssetDepreciation.h"
#include "docforms/assets/uAssetFills.h"
#include "docforms/assets/uAssetRow.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegisterForm.h"
#include "engine/registers/uNUchet.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterValues.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>

using namespace CashFormKit;
using uRegisterValues::R2;

namespace {

const QString kAssetBook = QStringLiteral("СПРАВОЧНИК.ОС");
const QString kControl = QStringLiteral("Контроль документа");

// The position in this list is the value stored in _CONDITION_: 0 is "В запасе", 1 "В
// эксплуатации", 5 "Выбыло", 7 "За балансом". The form writes the combo index straight into the
// row and compares with these digits elsewhere, so the order must not change.
const QStringList& ConditionItems()
{
    static const QStringList items{QStringLiteral("В запасе"),       QStringLiteral("В эксплуатации"), QStringLiteral("На консервации"),
                                   QStringLiteral("На кап.ремонте"), QStringLiteral("В аренде"),       QStringLiteral("Выбыло"),
                                   QStringLiteral("Иное"),           QStringLiteral("За балансом")};
    return items;
}

// The new layout is handed back through the last parameter, and its parentWidget() is the group
// box itself; the constructor relies on this to get the parent for the controls it adds next. With
// no outer layout the group is created but not placed.
QGroupBox* AddGroup(QWidget* parent, QFormLayout* into, const char* name, const QString& caption, QFormLayout** layout)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    *layout = new QFormLayout(g);
    if (into)
        into->addRow(g);
    return g;
}

QCheckBox* AddBox(QWidget* parent, QFormLayout* into, const char* name, const QString& caption)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (into)
        into->addRow(b);
    return b;
}

// Two edits on one line: the accounting value and its "НУ:" pair.
QPair<QLineEdit*, QLineEdit*> AddPair(QWidget* parent, QFormLayout* into, const char* name, const char* nameNU, const QString& caption)
{
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    auto* a = new QLineEdit(line);
    a->setObjectName(QString::fromLatin1(name));
    auto* b = new QLineEdit(line);
    b->setObjectName(QString::fromLatin1(nameNU));
    h->addWidget(a);
    h->addWidget(new QLabel(QStringLiteral("НУ:"), line));
    h->addWidget(b);
    // The row's field is the line widget, not either edit. To hide such a pair with its caption,
    // the line has to be hidden and its label looked up, as ApplyKindLayout does for the
    // modernisation sums.
    into->addRow(caption, line);
    return {a, b};
}

TAnalitFrame* AddSideFrame(QWidget* parent, QFormLayout* into, const char* name, TDnDataSet* rows, const QString& side,
                           const QString& caption)
{
    auto* frame = new TAnalitFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    into->addRow(frame);
    // Side "ZT" gives the account column IDACCZT_ and the analytics IDANL1ZT_ to IDANL5ZT_. When
    // the rows have no such account column the frame stays without a data source, and
    // ApplyCardToRow then treats it as admitting any account.
    const QString account = QStringLiteral("IDACC") + side + QLatin1Char('_');
    if (rows && HasColumn(rows, account)) {
        QStringList analits;
        for (int i = 1; i <= 5; ++i)
            analits << QStringLiteral("IDANL%1%2_").arg(i).arg(side);
        frame->SetDataSource(rows, account, analits);
    }
    frame->ctAccountFrame->ctLabel->setText(caption);
    return frame;
}

QString FillTextOf(const cds::Value& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Shows or hides the control with its caption in the form layout of its parent.
void SetShown(QWidget* w, bool shown)
{
    if (!w)
        return;
    w->setVisible(shown);
    // A widget placed across the whole form row has no label, and then its own visibility is all
    // that changes. A captioned one would otherwise leave its caption standing beside an empty
    // place.
    if (auto* form = w->parentWidget() ? qobject_cast<QFormLayout*>(w->parentWidget()->layout()) : nullptr)
        if (QWidget* label = form->labelForField(w))
            label->setVisible(shown);
}

}  // namespace

// The kind is determined first, since handlers and layout depend on it. Commands stays null until
// the command table is built near the end; HOperChanged, UpdateRowControls and the idle handler
// test it, so calls that arrive earlier do not reach controls that do not exist yet. The layout,
// the boxes and a first idle pass come last, once everything is in place.
TD0102DocForm::TD0102DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    Kind = Document ? AssetKindOf(Document->Kind) : TAssetKind::None;
    FAssetOnDebit = Kind == TAssetKind::Acceptance || Kind == TAssetKind::Modernisation;
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    if (console) {
        ctDBComboBoxIFin->clear();
        console->FillFinancingSources(ctDBComboBoxIFin, true);
    }
    for (QWidget* w : {ctPanelAccount, ctPanelDocNalog})
        if (w)
            w->hide();
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;

    // ---- header panels ----
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* p = AddFormPanel(ctPanelHeader, form, "ctPanelLS", &ctPanelLS);
    ctRefChoiceFrameLS = AddRefFrame(ctPanelLS, p, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header, QStringLiteral("IDLS_"));
    p = AddFormPanel(ctPanelHeader, form, "ctPanelSclad", &ctPanelSclad);
    ctRefChoiceFrameSclad = AddRefFrame(ctPanelSclad, p, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), header,
                                        QStringLiteral("IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"));
    ctRefChoiceFrameMOL = AddRefFrame(ctPanelSclad, p, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"), header,
                                      QStringLiteral("IDMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"));
    p = AddFormPanel(ctPanelHeader, form, "ctPanelNaSclad", &ctPanelNaSclad);
    ctRefChoiceFrameNaSclad = AddRefFrame(ctPanelNaSclad, p, "ctRefChoiceFrameNaSclad", QStringLiteral("На склад:"), header,
                                          QStringLiteral("IDNASCLAD_"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"));
    ctRefChoiceFrameNaMOL = AddRefFrame(ctPanelNaSclad, p, "ctRefChoiceFrameNaMOL", QStringLiteral("МОЛ:"), header,
                                        QStringLiteral("IDNAMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"));
    p = AddFormPanel(ctPanelHeader, form, "ctPanelIsComission", &ctPanelIsComission);
    ctDBCheckBoxIsComission = AddBox(ctPanelIsComission, p, "ctDBCheckBoxIsComission", QStringLiteral("Комиссия"));
    p = AddFormPanel(ctPanelHeader, form, "ctPanelInKagDog", &ctPanelInKagDog);
    ctRefChoiceFrameInKAG = AddRefFrame(ctPanelInKagDog, p, "ctRefChoiceFrameInKAG", QStringLiteral("Поставщ.:"), header,
                                        QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameInDog = AddRefFrame(ctPanelInKagDog, p, "ctRefChoiceFrameInDog", QStringLiteral("Догов.:"), header,
                                        QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    p = AddFormPanel(ctPanelHeader, form, "ctPanelAccOp", &ctPanelAccOp);
    ctRefChoiceFrameAccOp = AddRefFrame(ctPanelAccOp, p, "ctRefChoiceFrameAccOp", QStringLiteral("Счет:"), header,
                                        QStringLiteral("IDACCOP_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ctDBCheckBox2003 = AddBox(ctPanelAccOp, p, "ctDBCheckBox2003", QStringLiteral("Переоценка 2003"));
    p = AddFormPanel(ctPanelHeader, form, "ctPanelKag", &ctPanelKag);
    // Bound to the same header field IDKAG_ as the supplier frame above. The layout shows the
    // supplier panel for an acceptance and this one for a write-off, so the two are not on screen
    // together.
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelKag, p, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), header,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    if (header) {
        BindBox(ctDBCheckBoxIsComission, header, QStringLiteral("ISCOMISS_"));
        BindBox(ctDBCheckBox2003, header, QStringLiteral("_IS2003_"));
    }
    // When this edit gets the focus, eventFilter narrows the choice of contracts to the
    // counterparty in the header.
    ctRefChoiceFrameInDog->ctDBEdit->installEventFilter(this);

    // ---- page "Элемент" ----
    QFormLayout* row = AddRowPanel(this);
    QWidget* rp = row->parentWidget();
    ctDBEditNpp = AddEdit(rp, row, "ctDBEditNpp", QStringLiteral("№"));
    ctRefChoiceFrameNom = AddRefFrame(rp, row, "ctRefChoiceFrameNom", QStringLiteral("Номенкл.:"), rows, QStringLiteral("IDNOM_"), kAssetBook);
    ctDBCheckBoxFromReference = AddBox(rp, row, "ctDBCheckBoxFromReference", QString());
    ctDBCheckBoxFromReference->setToolTip(QStringLiteral("Номенклатуру брать из справочника"));
    // The user does not tick this box: it shows _FROMREF_, which ctTabSheetGridElementEnter sets
    // on a new acceptance row.
    ctDBCheckBoxFromReference->setEnabled(false);
    QFormLayout* g = nullptr;
    AddGroup(rp, row, "ctGroupBoxDescr", QStringLiteral(" Описание "), &g);
    QWidget* gp = g->parentWidget();
    ctDBEditNNomName = AddEdit(gp, g, "ctDBEditNNomName", QStringLiteral("Ном.№:"));
    ctDBEditGroupName = AddEdit(gp, g, "ctDBEditGroupName", QStringLiteral("Группа:"));
    ctRefChoiceFrameNomAccount = AddRefFrame(gp, g, "ctRefChoiceFrameNomAccount", QStringLiteral("Сч.:"), rows,
                                             QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ctRefChoiceFrameVidNom = AddRefFrame(gp, g, "ctRefChoiceFrameVidNom", QStringLiteral("Вид.ном.:"), rows, QStringLiteral("IDVNOM_"),
                                         QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА"));
    ctRefChoiceFrameKBK = AddRefFrame(gp, g, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), rows, QStringLiteral("IDKBK_"),
                                      QStringLiteral("СПРАВОЧНИК.КБК"));
    // These three show what ApplyCardToRow or a register card put into the row, so they are not
    // typed.
    for (QWidget* w : {static_cast<QWidget*>(ctDBEditNNomName), static_cast<QWidget*>(ctDBEditGroupName),
                       static_cast<QWidget*>(ctRefChoiceFrameNomAccount)})
        w->setEnabled(false);

    ctGroupBoxEltDocSum = AddGroup(rp, row, "ctGroupBoxEltDocSum", QStringLiteral(" Суммовые показатели "), &g);
    gp = g->parentWidget();
    ctDBEditEltDocCol = AddEdit(gp, g, "ctDBEditEltDocCol", QStringLiteral("Количество:"));
    std::tie(ctDBEditEltDocSumEd, ctDBEditEltDocSumEdNU) = AddPair(gp, g, "ctDBEditEltDocSumEd", "ctDBEditEltDocSumEdNU", QStringLiteral("Ст-ть ед.:"));
    std::tie(ctDBEditEltDocSum, ctDBEditEltDocSumNU) = AddPair(gp, g, "ctDBEditEltDocSum", "ctDBEditEltDocSumNU", QStringLiteral("Баланс.ст-ть:"));
    std::tie(ctDBEditEltDocSumMod, ctDBEditEltDocSumNUMod) =
        AddPair(gp, g, "ctDBEditEltDocSumMod", "ctDBEditEltDocSumNUMod", QStringLiteral("Сумма модерн."));
    // Unit costs follow from sum and quantity in AssetRowRules, so both edits stay closed.
    ctDBEditEltDocSumEd->setEnabled(false);
    ctDBEditEltDocSumEdNU->setEnabled(false);
    ctDBCheckBoxIsInExpl = AddBox(rp, row, "ctDBCheckBoxIsInExpl", QStringLiteral("Ввести в эксплуатацию"));
    ctDBCheckBoxIsEntAmm = AddBox(rp, row, "ctDBCheckBoxIsEntAmm", QStringLiteral("Формировать проводку аморт. тек.мес."));

    // This group shows the same columns _COL_, _SUM_ and _SUMNU_ as the one above, but closed for
    // typing. The layout puts it in place of the other for depreciation and correction; in a
    // depreciation document its sums are filled from the month's amounts on the page
    // "Дополнительно".
    ctGroupBoxEltDocSumAm = AddGroup(rp, row, "ctGroupBoxEltDocSumAm", QStringLiteral(" Суммовые показатели "), &g);
    gp = g->parentWidget();
    ctDBEditAmCol = AddEdit(gp, g, "ctDBEditAmCol", QStringLiteral("Количество:"));
    std::tie(ctDBEditAmSum, ctDBEditAmSumNU) = AddPair(gp, g, "ctDBEditAmSum", "ctDBEditAmSumNU", QStringLiteral("Сумма аморт.:"));
    for (QLineEdit* e : {ctDBEditAmCol, ctDBEditAmSum, ctDBEditAmSumNU})
        e->setEnabled(false);

    ctGroupBoxVNA = AddGroup(rp, row, "ctGroupBoxVNA", QStringLiteral(" К зачету "), &g);
    gp = g->parentWidget();
    ctRefChoiceFrameVna = AddRefFrame(gp, g, "ctRefChoiceFrameVna", QStringLiteral("ВНА:"), rows, QStringLiteral("IDVNA_"),
                                      QStringLiteral("СПРАВОЧНИК.ВНА"));
    ctDBEditColZ = AddEdit(gp, g, "ctDBEditColZ", QStringLiteral("Кол-во:"));
    ctDBEditSumZ = AddEdit(gp, g, "ctDBEditSumZ", QStringLiteral("Сумма:"));
    ctDBEditKopZ = AddEdit(gp, g, "ctDBEditKopZ", QStringLiteral("Коп.:"));
    ctSpeedButtonNewNum = new QPushButton(QStringLiteral("Перенести"), gp);
    ctSpeedButtonNewNum->setObjectName(QStringLiteral("ctSpeedButtonNewNum"));
    ctSpeedButtonNewNum->setToolTip(QStringLiteral("Перенести информацию в 'суммовые показатели'"));
    g->addRow(ctSpeedButtonNewNum);

    ctGroupBoxKoef = AddGroup(rp, row, "ctGroupBoxKoef", QStringLiteral(" Параметры переоценки "), &g);
    gp = g->parentWidget();
    ctRefChoiceFrameGroupP = AddRefFrame(gp, g, "ctRefChoiceFrameGroupP", QStringLiteral("Группа:"), rows, QStringLiteral("IDGROUP_"),
                                         QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"));
    ctDBEditKoeffP = AddEdit(gp, g, "ctDBEditKoeffP", QStringLiteral("Коэффициент:"));
    g->addRow(new QLabel(QStringLiteral("Поправочные коэффициенты"), gp));
    ctRefChoiceFrameGroupPP = AddRefFrame(gp, g, "ctRefChoiceFrameGroupPP", QStringLiteral("Группа:"), rows, QStringLiteral("IDGROUPP_"),
                                          QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"));
    ctDBEditKoeffPP = AddEdit(gp, g, "ctDBEditKoeffPP", QStringLiteral("Коэффициент:"));
    ctDBEditKoeffP->setEnabled(false);
    ctDBEditKoeffPP->setEnabled(false);
    // Both frames choose from the same coefficient book, and the filter on PRIZNAK_ separates
    // them: '+' for the main group, '-' for the correcting one. The filters are set before
    // ApplyBaseFilter puts them to use.
    ctRefChoiceFrameGroupP->BaseFilter = QStringLiteral("PRIZNAK_='+'");
    ctRefChoiceFrameGroupPP->BaseFilter = QStringLiteral("PRIZNAK_='-'");
    ctRefChoiceFrameGroupP->ApplyBaseFilter();
    ctRefChoiceFrameGroupPP->ApplyBaseFilter();

    // ---- page "Дополнительно" ----
    ctTabSheetDopGridElement = new QWidget(ctPageControl);
    ctTabSheetDopGridElement->setObjectName(QStringLiteral("ctTabSheetDopGridElement"));
    ctPageControl->insertTab(ctPageControl->indexOf(ctTabSheetGridElement) + 1, ctTabSheetDopGridElement, QStringLiteral("Дополнительно"));
    auto* dopScroll = new QVBoxLayout(ctTabSheetDopGridElement);
    auto* dop = new QFormLayout();
    dopScroll->addLayout(dop);
    QWidget* dp = ctTabSheetDopGridElement;
    ctDBEditDopNpp = AddEdit(dp, dop, "ctDBEditDopNpp", QStringLiteral("№"));
    ctDBEditDopNpp->setEnabled(false);
    ctEditDopNom = AddEdit(dp, dop, "ctEditDopNom", QStringLiteral("Номенклатура:"));
    ctEditDopNom->setText(QStringLiteral("Номенклатура не определена"));
    ctEditDopNom->setReadOnly(true);
    ctComboBoxCondition = new QComboBox(dp);
    ctComboBoxCondition->setObjectName(QStringLiteral("ctComboBoxCondition"));
    ctComboBoxCondition->addItems(ConditionItems());
    dop->addRow(QStringLiteral("Состояние НФА:"), ctComboBoxCondition);
    AddGroup(dp, dop, "ctGroupBoxBU", QStringLiteral(" БУ "), &g);
    gp = g->parentWidget();
    ctDBEditSrokPI = AddEdit(gp, g, "ctDBEditSrokPI", QStringLiteral("Срок полезного.исп.(мес.):"));
    ctDBEditPrIznos = AddEdit(gp, g, "ctDBEditPrIznos", QStringLiteral("% годового износа:"));
    ctDBCheckBoxIsNoAmor = AddBox(gp, g, "ctDBCheckBoxIsNoAmor", QStringLiteral("Приостановить нач.амортизации"));
    ctDBCheckBoxIsZalog = AddBox(gp, g, "ctDBCheckBoxIsZalog", QStringLiteral("Находится в залоге"));
    AddGroup(dp, dop, "ctGroupBoxNU", QStringLiteral(" НУ  "), &g);
    gp = g->parentWidget();
    ctDBEditNSrokPI = AddEdit(gp, g, "ctDBEditNSrokPI", QStringLiteral("Срок полезного.исп.(мес.):"));
    ctDBEditNSpecKf = AddEdit(gp, g, "ctDBEditNSpecKf", QStringLiteral("Специальный коэфф-т:"));
    ctDBCheckBoxIsNoNAmor = AddBox(gp, g, "ctDBCheckBoxIsNoNAmor", QStringLiteral("Приостановить нач.амортизации"));
    ctRefChoiceFrameVidRashod = AddRefFrame(gp, g, "ctRefChoiceFrameVidRashod", QStringLiteral("Вид расх.:"), rows,
                                            QStringLiteral("IDVIDRASH_"), QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"));
    ctGroupBoxSum = AddGroup(dp, dop, "ctGroupBoxSum", QStringLiteral(" Суммовые показатели "), &g);
    gp = g->parentWidget();
    ctDBEditCol = AddEdit(gp, g, "ctDBEditCol", QStringLiteral("Количество:"));
    std::tie(ctDBEditSE, ctDBEditNuSE) = AddPair(gp, g, "ctDBEditSE", "ctDBEditNuSE", QStringLiteral("Ст-ть ед.:"));
    std::tie(ctDBEditBS, ctDBEditNuBS) = AddPair(gp, g, "ctDBEditBS", "ctDBEditNuBS", QStringLiteral("Бал.стоимость:"));
    std::tie(ctDBEditAM, ctDBEditNuAM) = AddPair(gp, g, "ctDBEditAM", "ctDBEditNuAM", QStringLiteral("Амортизир.:"));
    std::tie(ctDBEditOS, ctDBEditNuOS) = AddPair(gp, g, "ctDBEditOS", "ctDBEditNuOS", QStringLiteral("Остат. ст-ть:"));
    std::tie(ctDBEditVS, ctDBEditNuVS) = AddPair(gp, g, "ctDBEditVS", "ctDBEditNuVS", QStringLiteral("Восст.ст-ть:"));
    std::tie(ctDBEditAmMonth, ctDBEditNuAmMonth) = AddPair(gp, g, "ctDBEditAmMonth", "ctDBEditNuAmMonth", QStringLiteral(" - в т.ч.за  т.м.:"));
    std::tie(ctDBEditSP, ctDBEditNUSP) = AddPair(gp, g, "ctDBEditSP", "ctDBEditNUSP", QStringLiteral("Списан. ст-ть:"));
    // Unit costs and residuals are results of the row rules: BookCostLeft derives the first,
    // ResidualLeft the second. Typing into them would be overwritten at the next recalculation.
    for (QLineEdit* e : {ctDBEditSE, ctDBEditNuSE, ctDBEditOS, ctDBEditNuOS})
        e->setEnabled(false);
    ctDBEditStNalIm = AddEdit(dp, dop, "ctDBEditStNalIm", QStringLiteral("Ставка налога на имущ-во:"));
    AddGroup(dp, dop, "ctGroupBoxKZ", QStringLiteral(" Кап.вложения   "), &g);
    gp = g->parentWidget();
    ctDBEditKZKR = AddEdit(gp, g, "ctDBEditKZKR", QStringLiteral("К распределению:"));
    ctDBEditKZ = AddEdit(gp, g, "ctDBEditKZ", QStringLiteral("Включено в расходы:"));
    ctDBEditKZM = AddEdit(gp, g, "ctDBEditKZM", QStringLiteral(" - в т.ч.за  т.м.:"));
    ctAnalitFrameEltXS = AddSideFrame(dp, dop, "ctAnalitFrameEltXS", rows, QStringLiteral("XS"), QStringLiteral("Зб.сч."));
    ctAnalitFrameEltZt = AddSideFrame(dp, dop, "ctAnalitFrameEltZt", rows, QStringLiteral("ZT"), QStringLiteral("Зт.сч."));
    ctAnalitFrameEltNUZt = AddSideFrame(dp, dop, "ctAnalitFrameEltNUZt", rows, QStringLiteral("NZT"), QStringLiteral("НЗт.сч."));
    ctAnalitFrameEltXS->setVisible(budget);
    // isHidden asks whether the panel was hidden explicitly. isVisible would not do here, because
    // the form itself is not on screen yet and its children would all report false.
    ctAnalitFrameEltNUZt->setVisible(!budget && !(ctPanelVidUch && !ctPanelVidUch->isHidden()));
    dopScroll->addStretch(1);

    // ---- page "Комиссия" ----
    ctTabSheetComission = new QWidget(ctPageControl);
    ctTabSheetComission->setObjectName(QStringLiteral("ctTabSheetComission"));
    ctPageControl->addTab(ctTabSheetComission, QStringLiteral("Комиссия"));
    auto* comLayout = new QFormLayout(ctTabSheetComission);
    AddGroup(ctTabSheetComission, comLayout, "ctGroupBoxComission", QStringLiteral(" Комиссия "), &g);
    gp = g->parentWidget();
    ctDBEditComprNum = AddEdit(gp, g, "ctDBEditComprNum", QStringLiteral("№ приказа:"));
    ctDBEditComprDate = AddEdit(gp, g, "ctDBEditComprDate", QStringLiteral("дата"));
    // Frame i is bound to the header column IDLKi_, so IDLK0_ holds the chairman and IDLK1_ to
    // IDLK4_ the members. The object name carries the same index.
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "ctRefChoiceFrameComItem" + QByteArray::number(i);
        ctRefChoiceFrameComItem << AddRefFrame(gp, g, name.constData(), i == 0 ? QStringLiteral("Председатель:") : QStringLiteral("Чл.комиссии:"),
                                               header, QStringLiteral("IDLK%1_").arg(i), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));
    }

    // ---- bindings ----
    if (header) {
        BindEdit(ctDBEditComprNum, header, QStringLiteral("_COMPRNUM_"));
        BindEdit(ctDBEditComprDate, header, QStringLiteral("_COMPRDATE_"));
    }
    if (rows) {
        // A column may be shown by more than one edit: _NPP_ stands on two pages, and _COL_, _SUM_
        // and _SUMNU_ appear in both groups of sums. A rule therefore changes the row's column and
        // lets ShowValues refresh the edits, instead of setting texts one by one.
        const std::pair<QLineEdit*, const char*> edits[] = {
            {ctDBEditNpp, "_NPP_"},         {ctDBEditNNomName, "_NNOMNAME_"},  {ctDBEditGroupName, "_GROUPNAME_"},
            {ctDBEditEltDocCol, "_COL_"},   {ctDBEditEltDocSumEd, "_SUMED_"},  {ctDBEditEltDocSumEdNU, "_SUMEDNU_"},
            {ctDBEditEltDocSum, "_SUM_"},   {ctDBEditEltDocSumNU, "_SUMNU_"},  {ctDBEditEltDocSumMod, "_SUMMOD_"},
            {ctDBEditEltDocSumNUMod, "_SUMNUMOD_"}, {ctDBEditAmCol, "_COL_"}, {ctDBEditAmSum, "_SUM_"},
            {ctDBEditAmSumNU, "_SUMNU_"},   {ctDBEditColZ, "_COLZ_"},          {ctDBEditSumZ, "_SUMZ_"},
            {ctDBEditKopZ, "_KOPZ_"},       {ctDBEditKoeffP, "_KOEFFP_"},      {ctDBEditKoeffPP, "_KOEFFPP_"},
            {ctDBEditDopNpp, "_NPP_"},      {ctDBEditSrokPI, "_SROKPI_"},      {ctDBEditPrIznos, "_PRIZNOS_"},
            {ctDBEditNSrokPI, "_NSROKPI_"}, {ctDBEditNSpecKf, "_NSPECKF_"},    {ctDBEditCol, "_ECOL_"},
            {ctDBEditSE, "_SUMSE_"},        {ctDBEditNuSE, "_SUMNUSE_"},       {ctDBEditBS, "_SUMBS_"},
            {ctDBEditNuBS, "_SUMNUBS_"},    {ctDBEditAM, "_SUMAM_"},           {ctDBEditNuAM, "_SUMNUAM_"},
            {ctDBEditOS, "_SUMOS_"},        {ctDBEditNuOS, "_SUMNUOS_"},       {ctDBEditVS, "_SUMVS_"},
            {ctDBEditNuVS, "_SUMNUVS_"},    {ctDBEditAmMonth, "_SUMAMM_"},     {ctDBEditNuAmMonth, "_SUMNUAMM_"},
            {ctDBEditSP, "_SUMSP_"},        {ctDBEditNUSP, "_SUMNUSP_"},       {ctDBEditStNalIm, "_STNALIM_"},
            {ctDBEditKZKR, "_SUMNUKZKR_"},  {ctDBEditKZ, "_SUMNUKZ_"},         {ctDBEditKZM, "_SUMNUKZM_"}};
        for (const auto& [edit, key] : edits)
            BindEdit(edit, rows, QString::fromLatin1(key));
        const std::pair<QCheckBox*, const char*> boxes[] = {
            {ctDBCheckBoxFromReference, "_FROMREF_"}, {ctDBCheckBoxIsInExpl, "_ISINEXPL_"}, {ctDBCheckBoxIsEntAmm, "_ISENTAMM_"},
            {ctDBCheckBoxIsNoAmor, "_ISNOAMOR_"},     {ctDBCheckBoxIsNoNAmor, "_ISNONAMOR_"}, {ctDBCheckBoxIsZalog, "_ISZALOG_"}};
        for (const auto& [box, key] : boxes)
            BindBox(box, rows, QString::fromLatin1(key));
        // The check boxes and the state list do not follow the cursor by themselves, so each
        // cursor move shows them anew for the row that became current.
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ShowBoxes(); });
    }

    // ---- row handlers: each runs after the edit's value is written ----
    const auto onLeave = [this](QLineEdit* edit, std::function<void()> handler) {
        connect(edit, &QLineEdit::editingFinished, this, std::move(handler));
    };
    // Asked at the moment an edit is left, not once at construction, because UpdateRowControls
    // opens and closes the sum edit according to the flags of the current asset.
    const auto bookCostFollows = [this] { return Kind == TAssetKind::Acceptance && ctDBEditEltDocSum->isEnabled(); };
    for (QLineEdit* e : {ctDBEditEltDocCol, ctDBEditColZ}) {
        e->installEventFilter(this);
        onLeave(e, [this] {
            // FOldQuantity was remembered when the edit got the focus. editingFinished comes on
            // Enter and again when the focus leaves, so the quantity is read back after the rule.
            // Going from 10 to 5 with Enter halves the sums once; the second signal then compares
            // 5 with 5 and does nothing.
            const double old = FOldQuantity;
            ApplyRowRule([old](TAssetRow& r) { AssetRowRules::QuantityLeft(r, old); });
            FOldQuantity = Document && Document->Rows ? uRegisterValues::ValueNum(Document->Rows->GetFieldValue(QStringLiteral("_COL_"))) : 0;
        });
    }
    for (QLineEdit* e : {ctDBEditEltDocSum, ctDBEditSumZ, ctDBEditKopZ})
        onLeave(e, [this, bookCostFollows] {
            // Both conditions are copied into locals so that the rule is a plain function of the
            // row and does not need the form.
            const bool follows = bookCostFollows();
            const bool partial = FPartialWriteOff;
            ApplyRowRule([follows, partial](TAssetRow& r) { AssetRowRules::AccountingSumLeft(r, follows, partial); });
        });
    onLeave(ctDBEditEltDocSumNU, [this, bookCostFollows] {
        const bool follows = bookCostFollows();
        ApplyRowRule([follows](TAssetRow& r) { AssetRowRules::TaxSumLeft(r, follows); });
    });
    onLeave(ctDBEditBS, [this] { ApplyRowRule([](TAssetRow& r) { AssetRowRules::BookCostLeft(r, false); }); });
    onLeave(ctDBEditNuBS, [this] { ApplyRowRule([](TAssetRow& r) { AssetRowRules::BookCostLeft(r, true); }); });
    for (QLineEdit* e : {ctDBEditAM, ctDBEditSP})
        onLeave(e, [this] { ApplyRowRule([](TAssetRow& r) { AssetRowRules::ResidualLeft(r, false); }); });
    for (QLineEdit* e : {ctDBEditNuAM, ctDBEditNUSP})
        onLeave(e, [this] { ApplyRowRule([](TAssetRow& r) { AssetRowRules::ResidualLeft(r, true); }); });
    ctDBEditSP->installEventFilter(this);
    ctDBEditNUSP->installEventFilter(this);
    for (QLineEdit* e : {ctDBEditAmMonth, ctDBEditNuAmMonth})
        onLeave(e, [this] {
            // For the other kinds the month's depreciation is a figure of its own and must not
            // overwrite the operation's sums.
            if (Kind == TAssetKind::Depreciation)
                ApplyRowRule([](TAssetRow& r) { AssetRowRules::MonthDepreciationLeft(r); });
        });
    for (QLineEdit* e : {ctDBEditEltDocSumMod, ctDBEditEltDocSumNUMod})
        onLeave(e, [this] {
            // The useful life comes from the asset's book card, not from the row. The row's
            // _SROKPI_ is already shortened after the first run, and starting from it would take
            // the served months off again.
            const int life = int(uRegisterValues::ValueNum(CardValue(QStringLiteral("_SROKPI_"))));
            const QDate date = Document ? Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate() : QDate();
            ApplyRowRule([life, date](TAssetRow& r) { AssetRowRules::ModernisationLeft(r, life, date); });
        });
    for (QLineEdit* e : {ctDBEditKZKR, ctDBEditKZ, ctDBEditKZM})
        onLeave(e, [this] {
            if (!Document || !Document->Rows || Document->Rows->RecordCount() == 0)
                return;
            // Reads the row without changing it. The message is a warning and the typed value
            // stays. Whichever of the three edits was left, the focus goes to the amount included
            // in expenses, because that is the figure compared with the limit.
            const QString warning = AssetRowRules::CapitalInvestmentsWarning(TAssetRow::Read(Document->Rows), Kind == TAssetKind::Modernisation);
            if (warning.isEmpty())
                return;
            ShowMessageBox(warning, kControl, MB_OK | MB_ICONERROR);
            ctDBEditKZ->setFocus();
        });
    // The clicked signal comes from the user alone, while toggled also fires when ShowBoxes sets
    // the box for another row; with toggled, moving through the rows would ask about
    // recalculation. Qt emits toggled before clicked, so the handler of BindBox has written the
    // box's column by this time.
    connect(ctDBCheckBoxIsInExpl, &QCheckBox::clicked, this, [this](bool checked) {
        Modified = true;
        FInExplState = checked;
        ApplyCommissioning(true);
    });
    // The activated signal is sent for a choice by the user, not for setCurrentIndex, so showing
    // the state of another row does not write anything.
    connect(ctComboBoxCondition, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (RowsWritable() && Document->Rows->RecordCount() > 0 && index >= 0 && index <= 7)
            WriteValue(Document->Rows, QStringLiteral("_CONDITION_"), cds::Value(QString::number(index)));
    });
    connect(ctSpeedButtonNewNum, &QPushButton::clicked, this, [this] { ctSpeedButtonNewNumClick(); });
    ctRefChoiceFrameVna->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameGroupP->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameGroupPP->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameNom->ctDBEdit->installEventFilter(this);
    ctAnalitFrameEltZt->ctAccountFrame->ctDBEdit->installEventFilter(this);
    ctAnalitFrameEltNUZt->ctAccountFrame->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameVidRashod->ctDBEdit->installEventFilter(this);
    ctDBEditDocNum->installEventFilter(this);
    ctDBEditDocDate->installEventFilter(this);
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (ctPageControl->currentWidget() != ctTabSheetDopGridElement || !Document || !Document->Rows)
            return;
        // The asset's name is looked up each time the page is opened, since the row or its asset
        // may have changed meanwhile.
        const QString name = CardValue(QStringLiteral("_DESCR_")).toString().trimmed();
        ctEditDopNom->setText(name.isEmpty() ? QStringLiteral("Номенклатура не определена") : name);
        // A row still being inserted counts as present, though it may not be in the record count
        // yet. With no row the page is closed for typing and the focus goes to the bottom panel; a
        // read-only document keeps the page enabled for viewing.
        const bool any = Document->Rows->RecordCount() > 0 || Document->Rows->ctClientDataSet1->State() == cds::DataSetState::Insert;
        ctTabSheetDopGridElement->setEnabled(any || Document->Rows->ctClientDataSet1->ReadOnly());
        if (!any)
            ctPanelBottom->setFocus();
    });

    // ---- commands ----
    QList<TDocFormCommand> table = DocumentCommands(this, {});
    // The standard commands for adding and posting keep their place and keys but get this form's
    // handlers, which check the warehouse or the cost accounts first and then call the common
    // ones.
    for (TDocFormCommand& c : table)
        if (QByteArray(c.Name) == "cmdAddElement")
            c.Handler = [this] { cmdAddElementExecute(); };
        else if (QByteArray(c.Name) == "cmdMakeActions")
            c.Handler = [this] { cmdMakeActionsExecute(); };
    table << TDocFormCommand{"cmdCheckAnalit", QStringLiteral("Синхронизация"), QString(), QStringLiteral("CHECKANALIT"), 7, 60,
                             [this] { cmdCheckAnalitExecute(); }, nullptr};
    table << TDocFormCommand{"cmdCountAm", QStringLiteral("Заполнить"), QString(), QString(), 7, 0, [this] { cmdCountAmExecute(); }, nullptr};
    table << TDocFormCommand{"cmdSelection", QStringLiteral("Подбор"), QStringLiteral("F8"), QString(), 0, 0,
                             [this] { cmdSelectionExecute(); }, nullptr};
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // "Подбор" is a bottom button only, not a menu command.
    if (QAction* s = Commands->Action(QStringLiteral("cmdSelection")))
        Commands->Actions->removeAction(s);
    QPushButton* selection = AddBottomButton(this, "ctBitBtnSelection", QStringLiteral("Подбор"), 0);
    QPushButton* countAm = AddBottomButton(this, "ctBitBtnCountAm", QStringLiteral("Заполнить"), 0);
    // The button triggers the action instead of calling the handler, so a disabled action also
    // stops the button. The name captured by the lambda points to a string literal and outlives
    // the loop.
    for (auto [button, name] : {std::pair{selection, "cmdSelection"}, std::pair{countAm, "cmdCountAm"}})
        connect(button, &QPushButton::clicked, this, [this, name] {
            if (QAction* a = Commands->Action(QString::fromLatin1(name)); a && a->isEnabled())
                a->trigger();
        });
    SetSideMarks(this, FAssetOnDebit, true);
    if (Kind == TAssetKind::Movement)
        for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameEltBS})
            f->KOSGUSide = QStringLiteral("1");
    // Used when ApplyCardToRow refuses an asset, so that another can be chosen at once. It is a
    // replaceable function, and the callers test it for being empty.
    ReopenAssetChoice = [this] { ctRefChoiceFrameNom->ChooseFromReference(false); };
    // This needs the finished command table and buttons, whose visibility it sets, so it cannot
    // move further up.
    ApplyKindLayout();
    ShowBoxes();
    // The commission page starts hidden; UpdateRowControls shows it when the "Комиссия" box is
    // ticked.
    ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetComission), false);
    ApplicationEvents1Idle();
}

TD0102DocForm::~TD0102DocForm()
{
    ReleaseFocus(this);
    FSelectionRegister.Forget();
}

// ---------------------------------------------------------------------------------------------
// Values and bindings

bool TD0102DocForm::HasUnwrittenEdit() const
{
    // Looks at whichever line edit has the focus in the whole application. QLineEdit marks itself
    // modified when the user types and clears the mark on setText, so a text merely shown by the
    // program does not count as an edit.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return edit && edit->isModified();
}

bool TD0102DocForm::RowsWritable() const
{
    // A true result also proves that Document and Rows exist, which is why callers go on to use
    // both without testing them again.
    return Document && Document->Rows && !Document->Rows->ctClientDataSet1->ReadOnly();
}

cds::Value TD0102DocForm::CardValue(const QString& key) const
{
    // The value belongs to the asset in the fixed-asset book, not to the row, and depends on the
    // current record: inside a walk over the rows it gives each row's own asset. Without rows the
    // result is null.
    if (!Document || !Document->Rows || Document->Rows->RecordCount() == 0)
        return {};
    return BookValue(kAssetBook, RefIdOf(Document->Rows->GetFieldValue(QStringLiteral("_IDNOM_"))), key);
}

void TD0102DocForm::BindBox(QCheckBox* box, TDnDataSet* set, const QString& key)
{
    // The key is accepted with or without the leading underscore: "ISCOMISS_" and "_IS2003_" both
    // occur. The column test uses the bare name, and the stored key gets the underscore back.
    const QString column = key.startsWith(QLatin1Char('_')) ? key.mid(1) : key;
    // A box without a column is closed and not registered in FBoxes, so ShowBoxes does not touch
    // it.
    if (!HasColumn(set, column)) {
        box->setEnabled(false);
        return;
    }
    FBoxes.insert(box, {set, QLatin1Char('_') + column});
    connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
        // Without this test, showing another row would send its value back into the set and mark
        // the document as changed, as though the user had clicked.
        if (FShowingBoxes)
            return;
        const auto b = FBoxes.value(box);
        if (!b.first || b.first->ctClientDataSet1->ReadOnly() || b.first->RecordCount() == 0)
            return;
        WriteValue(b.first, b.second, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        Modified = true;
    });
}

void TD0102DocForm::ShowBoxes()
{
    // While this flag is set the toggled handlers of BindBox return at once. It has to cover the
    // whole method, since setChecked emits toggled for each box whose state differs.
    FShowingBoxes = true;
    for (auto it = FBoxes.cbegin(); it != FBoxes.cend(); ++it) {
        TDnDataSet* set = it.value().first;
        const bool on = set && set->RecordCount() > 0 && Text(set->GetFieldValue(it.value().second)) == QLatin1String("1");
        if (it.key()->isChecked() != on)
            it.key()->setChecked(on);
    }
    // Disabled frames are passed over in this refresh. The frame of the asset's account is closed
    // by the constructor, so ApplyCardToRow and RegisterCardChosen bring it in step themselves
    // with SyncToID.
    if (Document && Document->Rows && Document->Rows->RecordCount() > 0) {
        // The row's reference frames follow the current row.
        for (TRefChoiceFrame* f : {ctRefChoiceFrameNom, ctRefChoiceFrameNomAccount, ctRefChoiceFrameVidNom, ctRefChoiceFrameKBK,
                                   ctRefChoiceFrameVna, ctRefChoiceFrameGroupP, ctRefChoiceFrameGroupPP})
            if (f->isEnabled())
                f->FieldGetText();
        // A state that is not a number from 0 to 7 shows as no selection; it is not replaced in
        // the row.
        bool ok = false;
        const int c = Text(Document->Rows->GetFieldValue(QStringLiteral("_CONDITION_"))).toInt(&ok);
        ctComboBoxCondition->setCurrentIndex(ok && c >= 0 && c <= 7 ? c : -1);
    } else {
        ctComboBoxCondition->setCurrentIndex(-1);
    }
    FShowingBoxes = false;
}

void TD0102DocForm::ApplyRowRule(const std::function<void(TAssetRow&)>& rule)
{
    // The single way from a leave handler to the row: the rule works on a copy in memory, and only
    // the values it changed are written. When it changes nothing the method ends early, so leaving
    // an edit untouched does not mark the document as modified or redraw it.
    if (!RowsWritable() || Document->Rows->RecordCount() == 0)
        return;
    TAssetRow row = TAssetRow::Read(Document->Rows);
    rule(row);
    if (row.Changed().isEmpty())
        return;
    row.Write(Document->Rows);
    Modified = true;
    ShowValues();
    ShowBoxes();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TD0102DocForm::ApplyKindLayout()
{
    // Runs once from the constructor and again whenever the business operation changes, because
    // the movement flag, the allowed accounts and the partial write-off depend on the operation.
    // Panels are set in both directions, so what a former operation hid comes back.
    TAppConsole* console = AppConsole();
    TAssetLayoutInput in;
    in.Kind = Kind;
    in.BudgetMode = console && console->BudgetMode();
    in.OperationIsMovement = Text(OperationValue(QStringLiteral("_ISVNPER_"))) == QLatin1String("1");
    const int entity = Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))) : 0;
    // The supplier panel needs both conditions: the program option and the flag of the document's
    // legal entity. AssetLayoutOf takes it into account for an acceptance alone.
    in.SupplierInHeader = console && FillTextOf(console->OptionByKey(QStringLiteral("_ISKAGINSC_"))) == QLatin1String("1")
                          && Text(BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), entity, QStringLiteral("_ISRNOUSN_"))) == QLatin1String("1");
    const TAssetLayout l = AssetLayoutOf(in);
    SetShown(ctPanelLS, l.PanelLS);
    SetShown(ctPanelUA, l.PanelUA);
    SetShown(ctPanelIFin, l.PanelIFin);
    SetShown(ctPanelSclad, l.PanelSclad);
    SetShown(ctPanelNaSclad, l.PanelNaSclad);
    SetShown(ctPanelIsComission, l.PanelIsComission);
    SetShown(ctPanelInKagDog, l.PanelInKagDog);
    SetShown(ctPanelAccOp, l.PanelAccOp);
    SetShown(ctPanelKag, l.PanelKag);
    SetShown(ctGroupBoxEltDocSum, l.RowSums);
    SetShown(ctGroupBoxEltDocSumAm, l.DepreciationSums);
    // The two edits share one line widget, so it is the line that is hidden, with its caption
    // found through the group's layout. Hiding the edits alone would leave the caption and the
    // "НУ:" mark.
    for (QLineEdit* e : {ctDBEditEltDocSumMod, ctDBEditEltDocSumNUMod})
        if (QWidget* line = e->parentWidget()) {
            line->setVisible(l.Modernisation);
            if (auto* f = qobject_cast<QFormLayout*>(ctGroupBoxEltDocSum->layout()))
                if (QWidget* label = f->labelForField(line))
                    label->setVisible(l.Modernisation);
        }
    SetShown(ctDBCheckBoxIsInExpl, l.InExpl);
    SetShown(ctDBCheckBoxIsEntAmm, l.EntAmm);
    SetShown(ctGroupBoxVNA, l.Offset);
    SetShown(ctGroupBoxKoef, l.Coefficients);
    SetShown(ctRefChoiceFrameKBK, l.Kbk);
    const bool writable = RowsWritable();
    // These are the starting permissions of the kind. For acceptance, write-off and movement
    // UpdateRowControls later sets the quantity and sum edits by the flags of the row's asset.
    ctDBEditEltDocCol->setEnabled(writable && l.QuantityTyped);
    ctDBEditCol->setEnabled(writable && l.QuantityTyped && l.BookCostTyped);
    for (QLineEdit* e : {ctDBEditEltDocSum, ctDBEditEltDocSumNU})
        e->setEnabled(writable && l.SumTyped);
    for (QLineEdit* e : {ctDBEditBS, ctDBEditNuBS})
        e->setEnabled(writable && l.BookCostTyped);
    if (QAction* fill = Commands ? Commands->Action(QStringLiteral("cmdCountAm")) : nullptr)
        fill->setVisible(l.FillCommand);
    if (QWidget* b = findChild<QWidget*>(QStringLiteral("ctBitBtnCountAm")))
        b->setVisible(l.FillCommand);
    // Revaluation: the header account stays under the operation's account.
    if (Kind == TAssetKind::Revaluation && Document && Document->Header && !Document->Header->ctClientDataSet1->ReadOnly()) {
        // Without an account in the operation nothing is restricted and the header keeps what it
        // has.
        const int opAccount = RefIdOf(OperationValue(QStringLiteral("_IDACCFBS_")));
        const int current = RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDACCOP_")));
        if (opAccount) {
            TTotalsChart chart;
            chart.Load();
            // A header account that is the operation's account or lies below it is the user's
            // choice and stays; an empty one or one from another branch is replaced. With the
            // operation on "01", for example, an account outside "01" gives way to "01".
            if (current == 0 || !chart.IsUnder(current, opAccount)) {
                WriteValue(Document->Header, QStringLiteral("_IDACCOP_"), cds::Value(opAccount));
                ctRefChoiceFrameAccOp->SyncToID(opAccount);
            }
            // The operation's account is most often a group ("01"): it stays choosable, or the filter
            // would clear the header's account and the fill would revalue the cards of every account.
            ctRefChoiceFrameAccOp->IncludeGroup = true;
            if (ctRefChoiceFrameAccOp->Reference)
                ctRefChoiceFrameAccOp->Reference->IncludeGroups(true);
            ctRefChoiceFrameAccOp->FilterAccountsUnder(opAccount);
        }
    }
    // When none of these panels shares the line, the panel with the legal entity is limited in
    // width. Before the first layout pass the number's panel may have no width yet, and then the
    // limit is lifted.
    if (!(ctPanelUA && !ctPanelUA->isHidden()) && !(ctPanelIFin && !ctPanelIFin->isHidden())
        && !(ctPanelVidUch && !ctPanelVidUch->isHidden()) && ctPanelUrl && ctPanelNumDoc)
        // as wide as the number's panel, never narrower than its own caption and choice
        ctPanelUrl->setMaximumWidth(ctPanelNumDoc->width() > 0
                                        ? std::max(ctPanelNumDoc->width(), ctPanelUrl->minimumSizeHint().width())
                                        : QWIDGETSIZE_MAX);
    if (!in.BudgetMode && !IsDestroying())
        ctAnalitFrameEltNUZt->setVisible(!(ctPanelVidUch && !ctPanelVidUch->isHidden()));
}

void TD0102DocForm::HOperChanged(bool force)
{
    TCustomDocumentForm::HOperChanged(force);
    // Set before the layout and before any rule runs. The flag makes AccountingSumLeft take the
    // tax sums along, lets a register card come in with zero quantity, and opens the accounting
    // sum for typing in UpdateRowControls.
    if (Kind == TAssetKind::WriteOff)
        FPartialWriteOff = Text(OperationValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("ЧАСТИЧНО");
    // The base class may report an operation while the form is still being built; the constructor
    // applies the layout itself when the commands exist.
    if (Commands)
        ApplyKindLayout();
}

void TD0102DocForm::UpdateRowControls()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!rows || !journal || !Commands)
        return;
    // Called on idle, so it has to be cheap to repeat and must set states from the current data
    // alone. It refines what ApplyKindLayout allowed, using the flags of the row's asset card, and
    // so follows the cursor without a separate signal.
    const bool writable = RowsWritable();
    const bool empty = rows->RecordCount() == 0;
    const int page = ctPageControl->currentIndex();
    // Picking a register card is offered on the row page for a row not marked as taken from the
    // book, and not for an acceptance, whose asset has yet to enter the register.
    if (QAction* s = Commands->Action(QStringLiteral("cmdSelection")))
        s->setEnabled(Kind != TAssetKind::Acceptance && page == RowPageIndex && !ctDBCheckBoxFromReference->isChecked()
                      && ctTabSheetGridElement->isEnabled() && writable);
    // A held action is left as it is, so that an idle pass does not enable it again behind the
    // back of whoever holds it.
    if (QAction* f = Commands->Action(QStringLiteral("cmdCountAm")); f && !Commands->Held(f))
        f->setEnabled(f->isVisible() && page == 0 && writable);
    for (auto [name, action] : {std::pair{"ctBitBtnSelection", "cmdSelection"}, std::pair{"ctBitBtnCountAm", "cmdCountAm"}})
        if (QWidget* b = findChild<QWidget*>(QString::fromLatin1(name)))
            if (QAction* a = Commands->Action(QString::fromLatin1(action)))
                b->setEnabled(a->isEnabled());
    // In a read-only journal record there is nothing further to open; the buttons above are
    // updated before this return so that they still match their actions.
    if (journal->ctClientDataSet1->ReadOnly()) {
        ctComboBoxCondition->setEnabled(false);
        return;
    }
    // The warehouse and the responsible person can be changed while the table is empty; once there
    // are rows, both are locked.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameSclad, ctRefChoiceFrameMOL})
        f->setEnabled(empty);
    ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetComission), ctDBCheckBoxIsComission->isChecked());
    TAppConsole* console = AppConsole();
    if (console && console->BudgetMode() && writable)
        ctRefChoiceFrameKBK->setEnabled(false);
    // The two card flags decide what is typed. In an acceptance, a card with just the quantity
    // flag opens quantity and sums; one with the sum flag opens the sums and closes the quantity;
    // one with neither opens nothing.
    const bool q = Text(CardValue(QStringLiteral("_ISCOLUT_"))) == QLatin1String("1");
    const bool s = Text(CardValue(QStringLiteral("_ISSUMUT_"))) == QLatin1String("1");
    if (writable && Kind == TAssetKind::Acceptance) {
        ctDBEditEltDocCol->setEnabled(q && !s);
        ctDBEditEltDocSum->setEnabled(q || s);
        ctDBEditEltDocSumNU->setEnabled(q || s);
    } else if (writable && (Kind == TAssetKind::WriteOff || Kind == TAssetKind::Movement)) {
        // As in an acceptance, the quantity needs its flag without the sum flag. A partial
        // write-off opens the accounting sum whatever the flags say, but not the tax sum, because
        // AccountingSumLeft scales the tax sums by the same share.
        ctDBEditEltDocCol->setEnabled(q && !s);
        ctDBEditEltDocSum->setEnabled(s || FPartialWriteOff);
        ctDBEditEltDocSumNU->setEnabled(s);
    }
    // Open while the row's state is "0". When commissioning has moved the state to "1" or "7", the
    // next idle pass locks the box.
    if (!ctDBCheckBoxIsInExpl->isHidden())
        ctDBCheckBoxIsInExpl->setEnabled(writable && !empty && Text(rows->GetFieldValue(QStringLiteral("_CONDITION_"))) == QLatin1String("0"));
    const QString am = Text(CardValue(QStringLiteral("_AMSPOSOB_")));
    const QString nam = Text(CardValue(QStringLiteral("_NAMSPOSOB_")));
    // Accounting method 5 takes no cost account and tax method 0 no tax cost account.
    // ApplyCardToRow clears the same sides for an acceptance, and RowWithoutCostAccount does not
    // ask for the account under method 5.
    if (!ctAnalitFrameEltZt->isHidden())
        ctAnalitFrameEltZt->setEnabled(am != QLatin1String("5"));
    if (!ctAnalitFrameEltNUZt->isHidden())
        ctAnalitFrameEltNUZt->setEnabled(nam != QLatin1String("0"));
    ctRefChoiceFrameVidRashod->setEnabled(nam != QLatin1String("0"));
    // The page's own edits are set while it is the one shown, which spares the work on the other
    // pages.
    if (ctPageControl->currentWidget() == ctTabSheetDopGridElement && writable) {
        // For these three kinds the useful lives, the yearly rate and the special coefficient are
        // taken over and not typed.
        const bool l = Kind == TAssetKind::WriteOff || Kind == TAssetKind::Movement || Kind == TAssetKind::Acceptance;
        const bool n = nam == QLatin1String("1") || nam == QLatin1String("2");
        ctDBEditSrokPI->setEnabled(!l);
        ctDBEditNSrokPI->setEnabled(!l);
        // The yearly rate is open under accounting method 4 alone; the useful life edits do not
        // depend on the method.
        ctDBEditPrIznos->setEnabled(am == QLatin1String("4") && !l);
        ctDBCheckBoxIsNoAmor->setEnabled(am == QLatin1String("1") || am == QLatin1String("2"));
        ctDBCheckBoxIsNoNAmor->setEnabled(n);
        ctDBEditNSpecKf->setEnabled(n && !l);
        // The amount to distribute is entered where cost arises, in acceptance and modernisation;
        // the amounts included in expenses have their own, different set of kinds below. Both need
        // tax method 1 or 2.
        ctDBEditKZKR->setEnabled(n && (Kind == TAssetKind::Acceptance || Kind == TAssetKind::Modernisation));
        const bool kz = n && (Kind == TAssetKind::Acceptance || Kind == TAssetKind::WriteOff || Kind == TAssetKind::Depreciation
                              || Kind == TAssetKind::Correction);
        ctDBEditKZ->setEnabled(kz);
        ctDBEditKZM->setEnabled(kz);
    }
}

void TD0102DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // The Insert key adds a row on the page with the table. Elsewhere the shortcut is removed so
    // that the key stays free for the edits.
    if (QAction* add = Commands->Action(QStringLiteral("cmdAddElement")))
        add->setShortcut(ctPageControl->currentIndex() == GridPageIndex ? QKeySequence(Qt::Key_Insert) : QKeySequence());
    // The row's check boxes, state and frames follow the current row, however the cursor moved.
    if (!HasUnwrittenEdit())
        ShowBoxes();
    UpdateRowControls();
}

void TD0102DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // The mark goes to a row that is still being inserted, so an existing row keeps its origin. It
    // steers later steps: NomenclatureLeft drops the register link of such a row, and
    // ApplyCardToRow takes the account from the book card or its groups.
    if (Kind == TAssetKind::Acceptance && rows && rows->ctClientDataSet1->State() == cds::DataSetState::Insert)
        rows->SetFieldValue(QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("1")));
    ShowBoxes();
}

bool TD0102DocForm::SyncJournalRecord()
{
    // The supplier and contract of an acceptance (the counterparty of a write-off) are typed into
    // the header: where the account sides do not name them, the journal record takes them from there.
    const int kag = Document && Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
    // A document without a header gives 0 for both, the same as a field left empty.
    const int dog = Document && Document->Header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_"))) : 0;
    return UpdateJournalCounterparty(QString(), kag, dog, 0);
}

// ---------------------------------------------------------------------------------------------
// Writing, posting and new rows

int TD0102DocForm::RowWithoutCostAccount() const
{
    // Returns 0 when nothing is wanting, the number of the first row without the account, or -1
    // when that row has no number of its own. Callers must compare with 0, not test for a positive
    // number. A form that does not show the cost account has nothing to check.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || ctAnalitFrameEltZt->isHidden() || !HasColumn(rows, QStringLiteral("IDACCZT_")))
        return 0;
    // Every row on the balance needs the account its depreciation is charged to.
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // The walk moves the set's real cursor, because the field reads and CardValue work on the
    // current record; the position is put back afterwards.
    const int at = c->RecNo();
    int found = 0;
    for (c->First(); !c->Eof() && !found; c->Next()) {
        // Two sorts of row need no account: those in state 7, off the balance, and those whose
        // asset has accounting method 5.
        const bool offBalance = Text(rows->GetFieldValue(QStringLiteral("_CONDITION_"))) == QLatin1String("7");
        const bool methodNeedsNone = Text(CardValue(QStringLiteral("_AMSPOSOB_"))) == QLatin1String("5");
        if (!offBalance && !methodNeedsNone && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCZT_"))) == 0)
            found = int(uRegisterValues::ValueNum(rows->GetFieldValue(QStringLiteral("_NPP_"))));
        // Reached with 0 when the row is at fault but its number is 0. The -1 keeps that case
        // apart from "no such row" and ends the loop.
        if (found == 0 && !offBalance && !methodNeedsNone && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCZT_"))) == 0)
            found = -1;
    }
    c->SetRecNo(at);
    return found;
}

bool TD0102DocForm::cmdWriteExecute()
{
    // The flag covers the message as well as the writing, and is taken back before the result is
    // returned.
    IsWriteProcess = true;
    // Here the missing account is reported but the document is still written, so unfinished work
    // can be saved. Posting, in cmdMakeActionsExecute, refuses for the same reason.
    if (RowWithoutCostAccount() != 0)
        ShowMessageBox(QStringLiteral("В документе не определен счет списания ОС!"), kControl, MB_OK | MB_ICONERROR);
    const bool written = TCustomDocumentForm::cmdWriteExecute();
    IsWriteProcess = false;
    return written;
}

bool TD0102DocForm::cmdMakeActionsExecute()
{
    if (RowWithoutCostAccount() != 0) {
        ShowMessageBox(QStringLiteral("В документе не определен счет списания ОС!"), kControl, MB_OK | MB_ICONERROR);
        return false;
    }
    return cmdCustomMakeActionsExecute();
}

void TD0102DocForm::cmdAddElementExecute()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // Whether a row needs a warehouse depends on the kind alone, so the other three inputs may be
    // given as false.
    const TAssetLayout l = AssetLayoutOf({Kind, false, false, false});
    if (l.RowNeedsWarehouse
        && (!header || RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0
            || RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_"))) == 0)) {
        ShowMessageBox(QStringLiteral("В документе не определен склад или МОЛ!"), kControl, MB_OK | MB_ICONERROR);
        return;
    }
    cmdCustomAddElementExecute();
}

void TD0102DocForm::StampDocumentInRows()
{
    // Runs when the focus leaves the document's number or date. Rows carry copies of both beside
    // the state they brought about, and those copies would otherwise keep the former number.
    // Depreciation, revaluation and modernisation are passed over.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowsWritable() || rows->RecordCount() == 0 || Kind == TAssetKind::Depreciation || Kind == TAssetKind::Revaluation
        || Kind == TAssetKind::Modernisation)
        return;
    const cds::Value date = Document->JournalValue(QStringLiteral("_DOCDATE_"));
    const cds::Value num = Document->JournalValue(QStringLiteral("_DOCNUM_"));
    // The former values were remembered by eventFilter when the edit got the focus; with neither
    // changed the rows are not touched.
    if (Text(num) == FOldDocNum && date.toDate() == FOldDocDate)
        return;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const int at = c->RecNo();
    for (c->First(); !c->Eof(); c->Next()) {
        TAssetRow row = TAssetRow::Read(rows);
        // The digit selects the column pair: "5" sets _DOCDATE5_ and _DOCCODE5_. An acceptance
        // whose number goes from 12 to 15 gets 15 in _DOCCODE0_ and, on a row put into operation,
        // in _DOCCODE1_ too.
        const auto stamp = [&](const char* n) {
            row.Set(QStringLiteral("_DOCDATE%1_").arg(QLatin1String(n)), date);
            row.Set(QStringLiteral("_DOCCODE%1_").arg(QLatin1String(n)), num);
        };
        if (Kind == TAssetKind::Acceptance)
            stamp("0");
        if (Kind == TAssetKind::WriteOff)
            stamp("5");
        if (row.Flag(QStringLiteral("_ISINEXPL_"))) {
            stamp("1");
            // The method is read from the row's own asset. Method 3 sends a commissioned asset to
            // state 7 in AssetRowRules::ApplyCommissioning, so its stamp has to follow as well.
            if (Text(BookValue(kAssetBook, RefIdOf(row.V(QStringLiteral("_IDNOM_"))), QStringLiteral("_AMSPOSOB_"))) == QLatin1String("3"))
                stamp("7");
        }
        // Write compares first, so rows that already carry the new values cause no edit and no
        // post.
        row.Write(rows);
    }
    c->SetRecNo(at);
}

// ---------------------------------------------------------------------------------------------
// Commissioning, offset, coefficients

void TD0102DocForm::ApplyCommissioning(bool ask)
{
    // FInExplState must hold the wanted state before the call; both callers set it just before. A
    // kind that does not show the box has no commissioning, and nothing happens.
    if (!RowsWritable() || Document->Rows->RecordCount() == 0 || ctDBCheckBoxIsInExpl->isHidden())
        return;
    if (ask) {
        // The message box takes the focus away, so the widget that had it is remembered and gets
        // it back before the answer is looked at.
        QWidget* focused = focusWidget();
        const int answer = ShowMessageBox(QStringLiteral("Пересчитать суммы по документу?"), QStringLiteral("Контроль сумм"),
                                          MB_YESNO | MB_ICONQUESTION);
        if (focused)
            focused->setFocus();
        if (answer != IDYES)
            return;
    }
    // The methods belong to the asset's book card, while date and number come from the journal
    // record. They are all read before the rule starts, which then needs neither the document nor
    // the book.
    const QString am = Text(CardValue(QStringLiteral("_AMSPOSOB_")));
    const QString nam = Text(CardValue(QStringLiteral("_NAMSPOSOB_")));
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const QString num = Text(Document->JournalValue(QStringLiteral("_DOCNUM_")));
    const bool into = FInExplState;
    ApplyRowRule([&](TAssetRow& r) { AssetRowRules::ApplyCommissioning(r, into, am, nam, date, num); });
}

void TD0102DocForm::FillOffsetFromBalance()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowsWritable() || rows->RecordCount() == 0)
        return;
    TAssetRow row = TAssetRow::Read(rows);
    // A proposal for an empty offset: it needs a chosen "ВНА" and steps back when a quantity or a
    // sum is already there, so typed figures are not overwritten.
    if (row.N(QStringLiteral("_COLZ_")) != 0 || row.N(QStringLiteral("_SUMZ_")) != 0 || RefIdOf(row.V(QStringLiteral("_IDVNA_"))) == 0)
        return;
    const int account = RefIdOf(row.V(QStringLiteral("_IDACCKS_")));
    if (!account) {
        ShowMessageBox(QStringLiteral("Не определен счет зачета!"), QStringLiteral("Контроль данных"), MB_OK | MB_ICONERROR);
        return;
    }
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.ClearParams();
    totals.SetAccountById(account);
    // The position of the "КОСГУ" analytics differs from account to account and is looked up. That
    // position is passed as 0, while the others take the row's analytics.
    const int kosguSlot = TRegisterServices().AccountSubcontoSlot(account, TRegisterServices().ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КОСГУ")));
    std::array<int, 5> anl{};
    for (int n = 1; n <= 5; ++n)
        anl[size_t(n - 1)] = n == kosguSlot ? 0 : RefIdOf(row.V(QStringLiteral("_IDANL%1KS_").arg(n)));
    totals.SetAnalytics(anl[0], anl[1], anl[2], anl[3], anl[4]);
    totals.SetIFinFilter(Text(Document->JournalValue(QStringLiteral("_IFIN_"))));
    totals.LegalEntityId = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    totals.SectorId = RefIdOf(Document->JournalValue(QStringLiteral("_IDUA_")));
    int currency = RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_")));
    // The document's currency comes first, the program's default one second.
    if (!currency)
        if (TAppConsole* console = AppConsole())
            currency = int(console->OptionByKey(QStringLiteral("_IDCUR_")).toInt());
    totals.CurrencyId = currency;
    const bool inCurrency = !Document->IsDocDefaultCurrency();
    totals.TotalsType = inCurrency ? QStringLiteral("В") : QString();
    // No start date and the document's date and time as the end: what is read below is the closing
    // balance at the document's moment.
    totals.PeriodStart = QDate();
    totals.PeriodEnd = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    totals.EndTime = Text(Document->JournalValue(QStringLiteral("_DOCTIME_")));
    totals.CalculateTotals(false, false);
    // Debit less credit, so a credit balance comes out negative. A document in another currency
    // takes the currency balance, the rest take the sum balance.
    const double s = R2(inCurrency ? totals.CurSaldoEDt - totals.CurSaldoECt : totals.SumSaldoEDt - totals.SumSaldoECt);
    const double q = R2(totals.QtySaldoEDt - totals.QtySaldoECt);
    const bool kopecks = Text(BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), totals.LegalEntityId, QStringLiteral("_ISOSKOP_"))) == QLatin1String("1");
    ApplyRowRule([&](TAssetRow& r) {
        r.SetN(QStringLiteral("_COLZ_"), q);
        // For a legal entity that keeps kopecks apart, 1234.56 is stored as 1234 in _SUMZ_ and
        // "0.56" in _KOPZ_; otherwise the whole amount goes into _SUMZ_ and _KOPZ_ is "0". trunc
        // cuts toward zero, so both parts of a negative balance are negative or zero.
        const double whole = std::trunc(s);
        r.SetN(QStringLiteral("_SUMZ_"), kopecks ? whole : s);
        r.Set(QStringLiteral("_KOPZ_"), cds::Value(kopecks ? QString::number(R2(s - whole), 'f', 2) : QStringLiteral("0")));
    });
}

void TD0102DocForm::ctSpeedButtonNewNumClick()
{
    if (!RowsWritable() || Document->Rows->RecordCount() == 0)
        return;
    QWidget* focused = focusWidget();
    const int answer = ShowMessageBox(QStringLiteral("Перенести суммы в панель \"Суммовые показатели\"?"), QStringLiteral("Контроль сумм"),
                                      MB_YESNO | MB_ICONQUESTION);
    if (focused)
        focused->setFocus();
    if (answer != IDYES)
        return;
    TAssetRow row = TAssetRow::Read(Document->Rows);
    const double s = row.N(QStringLiteral("_SUMZ_")), q = row.N(QStringLiteral("_COLZ_"));
    // Accounting and tax sums, book cost and residual all get the same amount, as for an asset
    // with no depreciation yet. A sum of 1200 for 4 pieces gives unit costs of 300; with a
    // quantity of 0 they are 0.
    ApplyRowRule([&](TAssetRow& r) {
        r.SetN(QStringLiteral("_COL_"), q);
        r.SetN(QStringLiteral("_ECOL_"), q);
        for (const char* key : {"_SUM_", "_SUMNU_", "_SUMBS_", "_SUMNUBS_", "_SUMOS_", "_SUMNUOS_"})
            r.SetN(QString::fromLatin1(key), s);
        r.SetN(QStringLiteral("_SUMED_"), q == 0 ? 0.0 : s / q);
        r.SetN(QStringLiteral("_SUMSE_"), q == 0 ? 0.0 : s / q);
        r.SetN(QStringLiteral("_SUMEDNU_"), q == 0 ? 0.0 : s / q);
        r.SetN(QStringLiteral("_SUMNUSE_"), q == 0 ? 0.0 : s / q);
    });
    // The asset card's initial values change only for a user who may change the fixed-asset book.
    const int asset = RefIdOf(Document->Rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    // The book card is left alone when it already holds this sum and quantity, so no right is
    // asked for and no change is logged without need.
    if (!asset || (R2(uRegisterValues::ValueNum(CardValue(QStringLiteral("_SUMPS_")))) == R2(s)
                   && uRegisterValues::ValueNum(CardValue(QStringLiteral("_COLPS_"))) == q))
        return;
    if (!CheckReferenceWriteRight(kAssetBook))
        return;
    std::unique_ptr<TDnDataSet> card = BookElement(kAssetBook, asset);
    if (!card || card->RecordCount() == 0)
        return;
    card->Edit();
    card->SetFieldValue(QStringLiteral("_SUMPS_"), cds::Value(s));
    card->SetFieldValue(QStringLiteral("_SUMNUPS_"), cds::Value(s));
    // The unit costs are read back from the row, which the rule above has just written, so card
    // and row agree.
    card->SetFieldValue(QStringLiteral("_SUMEDPS_"), Document->Rows->GetFieldValue(QStringLiteral("_SUMED_")));
    card->SetFieldValue(QStringLiteral("_SUMNUEDPS_"), Document->Rows->GetFieldValue(QStringLiteral("_SUMEDNU_")));
    card->SetFieldValue(QStringLiteral("_COLPS_"), cds::Value(q));
    card->Post();
    // The change is logged once the database has accepted it, not before.
    if (card->ApplyUpdates())
        LogReferenceChange(kAssetBook, asset, Text(card->GetFieldValue(QStringLiteral("_DESCR_"))));
}

void TD0102DocForm::CoefficientGroupLeft(bool main)
{
    if (!RowsWritable() || Document->Rows->RecordCount() == 0)
        return;
    TAppConsole* console = AppConsole();
    double c = 0;
    // A coefficient picked in the coefficient book's window is handed over as the first value.
    const QString handed = console && !console->HandOverValues.isEmpty() ? console->HandOverValues.first().trimmed() : QString();
    const QString groupKey = main ? QStringLiteral("_IDGROUP_") : QStringLiteral("_IDGROUPP_");
    if (!handed.isEmpty()) {
        c = cds::Value(handed).toDouble();
        console->HandOverValues.clear();
    } else {
        // Without a handed-over value there are two cases: an empty group means the neutral
        // coefficient 1, and a group that is set gives 0, which the next test takes as "keep the
        // coefficient the row has".
        c = RefIdOf(Document->Rows->GetFieldValue(groupKey)) == 0 ? 1.0 : 0.0;
    }
    if (c == 0)
        return;
    // Date and useful lives come from the document and the asset card, not from the row, so the
    // recalculation can be repeated for a new coefficient with the same starting terms.
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int life = int(uRegisterValues::ValueNum(CardValue(QStringLiteral("_SROKPI_"))));
    const int taxLife = int(uRegisterValues::ValueNum(CardValue(QStringLiteral("_NSROKPI_"))));
    const QString coeffKey = main ? QStringLiteral("_KOEFFP_") : QStringLiteral("_KOEFFPP_");
    ApplyRowRule([&](TAssetRow& r) {
        r.SetN(coeffKey, c);
        AssetRevaluation::Recalc(r, date, life, taxLife);
    });
}

// ---------------------------------------------------------------------------------------------
// The asset of a row from the fixed-asset book

bool TD0102DocForm::FocusWentToBottom() const
{
    // Used by the leave handlers: when the user has gone to the buttons at the bottom, they give
    // no reminder and derive no accounts, so the button can do its work.
    QWidget* now = QApplication::focusWidget();
    return now && (now == ctPanelBottom || ctPanelBottom->isAncestorOf(now));
}

bool TD0102DocForm::TaxCostAccountFollows() const
{
    // True means that the rows exist and have a current record, so ExpenseKindLeft may use
    // Document->Rows directly. Tax method 0 has no tax cost account to derive.
    return RowsWritable() && Document->Rows->RecordCount() > 0 && !ctAnalitFrameEltNUZt->isHidden()
           && (Kind == TAssetKind::Acceptance || Kind == TAssetKind::Movement)
           && Text(CardValue(QStringLiteral("_NAMSPOSOB_"))) != QLatin1String("0");
}

void TD0102DocForm::CostAccountLeft()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowsWritable() || rows->RecordCount() == 0 || FocusWentToBottom())
        return;
    const int cost = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCZT_")));
    // A row in state 7 is off the balance and needs no cost account, so there is no reminder for
    // it.
    if (cost == 0 && Text(rows->GetFieldValue(QStringLiteral("_CONDITION_"))) != QLatin1String("7"))
        ShowMessageBox(QStringLiteral("Вы забыли заполнить затратный счет!"), kControl, MB_OK | MB_ICONERROR);
    if (cost == 0 || !TaxCostAccountFollows())
        return;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // The tax side "NZT" is worked out from the accounting side "ZT" in the row itself. The frame
    // is then set from the column, because the hook changes the data and not the screen.
    TaxAccountHook()(QStringLiteral("НЕ_ОПРЕДЕЛЕНО"), QStringLiteral("ZT"), date, entity, rows, QStringLiteral("NZT"));
    ctAnalitFrameEltNUZt->ctAccountFrame->SyncToID(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCNZT_"))));
}

std::function<void(int, TDnDataSet*)>& TD0102DocForm::ExpenseKindTaxHook()
{
    // One function object for the whole program, handed out by reference so that it can be
    // replaced. The default does nothing when there is no tax module or it is disabled.
    static std::function<void(int, TDnDataSet*)> hook = [](int expenseKindId, TDnDataSet* rows) {
        // The console's module; none (or disabled) while tax accounting is off.
        TNUchet* module = TNUchet::Current();
        if (!module || module->IsDisabled())
            return;
        module->SetTaxAccountByExpenseKind(expenseKindId, QStringLiteral("НЕ_ОПРЕДЕЛЕНО"), QStringLiteral("ZT"), rows,
                                           QStringLiteral("NZT"), rows);
    };
    return hook;
}

void TD0102DocForm::ExpenseKindLeft()
{
    if (FocusWentToBottom() || !TaxCostAccountFollows())
        return;
    TDnDataSet* rows = Document->Rows;
    ExpenseKindTaxHook()(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDVIDRASH_"))), rows);
    // Read again after the hook, which may have put another account into the row.
    ctAnalitFrameEltNUZt->ctAccountFrame->SyncToID(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCNZT_"))));
}

void TD0102DocForm::TaxCostAccountLeft()
{
    TAppConsole* console = AppConsole();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TAnalitFrame* tax = SideFrame(QStringLiteral("NS"), true);
    // Applies to an acceptance with tax accounting switched on, when the row page shows the tax
    // side "NS" and the rows have its column. The frame is tested before it is used at the end.
    if (!console || console->GeneralOption(QStringLiteral("_ISNU_")) != QLatin1String("1") || FocusWentToBottom() || !tax
        || tax->isHidden() || !RowsWritable() || rows->RecordCount() == 0 || Kind != TAssetKind::Acceptance
        || !HasColumn(rows, QStringLiteral("IDACCNS_")))
        return;
    // An asset whose tax cost goes into the expenses at once: the tax cost account is the row's tax
    // account, unless the row's credit is the auxiliary account.
    const int taxCost = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCNZT_")));
    // The code may be missing from the chart, which gives 0. A row without a credit account also
    // has 0, so the comparison below tests for 0 first; otherwise such a row would be taken for
    // one on the auxiliary account.
    const int auxiliary = AccountIdByCode(QStringLiteral(" 00"));
    if (Text(CardValue(QStringLiteral("_NAMSPOSOB_"))) != QLatin1String("3") || taxCost == 0
        || (auxiliary != 0 && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_"))) == auxiliary))
        return;
    // Account and all five analytics move together, since the analytics have their meaning from
    // the account they stand under.
    WriteValue(rows, QStringLiteral("_IDACCNS_"), cds::Value(taxCost));
    for (int n = 1; n <= 5; ++n)
        WriteValue(rows, QStringLiteral("_IDANL%1NS_").arg(n), rows->GetFieldValue(QStringLiteral("_IDANL%1NZT_").arg(n)));
    tax->ctAccountFrame->SyncToID(taxCost);
}

void TD0102DocForm::NomenclatureLeft()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowsWritable() || rows->RecordCount() == 0)
        return;
    // An asset taken from the book is no register card's.
    if (Text(rows->GetFieldValue(QStringLiteral("_FROMREF_"))) == QLatin1String("1")
        && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))) != 0)
        WriteValue(rows, QStringLiteral("_IDREG_"), cds::Value(0));
    // After a refusal the analytics are not touched, so an asset that was turned down does not
    // spread into the row's accounts.
    if (!ApplyCardToRow())
        return;
    // The asset and its kind into the analytics of the row's accounts that keep them.
    SyncAnalyticsWithField(QStringLiteral("_IDNOM_"), true, QStringLiteral("ОС"));
    SyncAnalyticsWithField(QStringLiteral("_IDVNOM_"), true, QStringLiteral("ОС"));
}

void TD0102DocForm::BudgetCostAccountDefault(TAssetRow& row, int budgetCodeId)
{
    TAppConsole* console = AppConsole();
    // A default, not a correction: an account already in the row stays. The values go into the row
    // in memory, and ApplyCardToRow writes them with the rest.
    if (!console || !console->BudgetMode() || RefIdOf(row.V(QStringLiteral("_IDACCZT_"))) != 0)
        return;
    // The expenses of the year for the document's source of finance: in the chart before 2011 the
    // accounts 401.01.1 (budget) and 401.01.2 (income-bearing), else the sub-account of 401.20.
    const QString source = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    int account = 0;
    if (console->GeneralOption(QStringLiteral("_ISIFIN05_")).trimmed() == QLatin1String("1")) {
        if (source == QStringLiteral("БТ"))
            account = AccountIdByCode(QStringLiteral("401.01.1"));
        else if (source == QStringLiteral("ВБ"))
            account = AccountIdByCode(QStringLiteral("401.01.2"));
    } else if (const int expenses = AccountIdByCode(QStringLiteral("401.20"))) {
        account = console->AccountForFinancingSourceId(expenses, source);
    }
    if (account == 0)
        return;
    // When the lookup does not find code 271 the article stays empty and the second analytics gets
    // 0. The first takes the budget code of the asset card.
    cds::Value article;
    LookupReferenceField(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("_ID_"), QStringLiteral("_CODE_"),
                         QStringLiteral("271"), true, article);
    row.Set(QStringLiteral("_IDACCZT_"), cds::Value(account));
    row.Set(QStringLiteral("_IDANL1ZT_"), cds::Value(budgetCodeId));
    row.Set(QStringLiteral("_IDANL2ZT_"), cds::Value(RefIdOf(article)));
}

bool TD0102DocForm::ApplyCardToRow()
{
    // Collects the changes in a TAssetRow and writes them near the end, so the early refusals
    // leave the row as it was; the exception is an account the operation does not admit, where the
    // collected values are written first. A false result tells NomenclatureLeft not to go on.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowsWritable() || rows->RecordCount() == 0)
        return false;
    const int asset = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (!asset)
        return false;
    std::unique_ptr<TDnDataSet> card = BookElement(kAssetBook, asset);
    if (!card || card->RecordCount() == 0)
        return false;
    const TAssetRow c = TAssetRow::Read(card.get());
    // Returns false so that a check can be written as one return statement. The message comes
    // first, then the choice is opened again.
    const auto refuse = [this](const QString& text) {
        ShowMessageBox(text, kControl, MB_OK | MB_ICONERROR);
        if (ReopenAssetChoice)
            ReopenAssetChoice();
        return false;
    };
    const QString docIFin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    // An asset without its own source of finance passes. Depreciation, correction and revaluation
    // are exempt, so they may hold assets of several sources in one document.
    if (Kind != TAssetKind::Depreciation && Kind != TAssetKind::Correction && Kind != TAssetKind::Revaluation
        && !c.T(QStringLiteral("_IFIN_")).isEmpty() && c.T(QStringLiteral("_IFIN_")) != docIFin)
        return refuse(QStringLiteral("ИФ ОС не соответствует ИФ в документе!"));
    // The starting quantity and cost come from the book card; an acceptance that continues an
    // earlier one replaces them below with what the register already holds.
    double q0 = c.N(QStringLiteral("_COLPS_")), s0 = c.N(QStringLiteral("_SUMPS_"));
    TAssetRow row = TAssetRow::Read(rows);
    if (Kind == TAssetKind::Acceptance) {
        const TAcceptedTotals accepted = AcceptedBefore(asset);
        // A register that cannot be read cannot say the asset is new: refuse rather than accept it twice.
        if (!accepted.Opened)
            return refuse(QStringLiteral("Регистр ОС не открыт: не проверено, принято ли ОС на учет!"));
        // An asset counted by quantity or by sum may be accepted in several parts, so an earlier
        // acceptance leads to a question and not to a refusal.
        const bool byQuantityOrSum = c.Flag(QStringLiteral("_ISCOLUT_")) || c.Flag(QStringLiteral("_ISSUMUT_"));
        if (accepted.Any && !byQuantityOrSum)
            return refuse(QStringLiteral("Данное ОС уже принято на учет!"));
        // Asked while the row has neither quantity nor sum, so it does not come up again each time
        // the field is left in a filled row.
        if (accepted.Any && row.N(QStringLiteral("_COL_")) == 0 && row.N(QStringLiteral("_SUM_")) == 0) {
            QWidget* focused = focusWidget();
            const int answer = ShowMessageBox(QStringLiteral("Данное ОС уже принято на учет! Продолжить?"), kControl, MB_YESNO | MB_ICONQUESTION);
            if (focused)
                focused->setFocus();
            if (answer != IDYES) {
                if (ReopenAssetChoice)
                    ReopenAssetChoice();
                return false;
            }
            q0 = accepted.Quantity;
            s0 = accepted.Cost;
        }
    }
    // Names: a stored text cut by its column's width still counts as the card's.
    const auto same = [](const QString& stored, const QString& full) { return !stored.isEmpty() && full.startsWith(stored); };
    // Climbs the parents up to the topmost group and takes its name; an asset without a parent
    // gives an empty one. The limit of 32 steps ends the walk if the groups refer to each other in
    // a circle.
    const QString topGroup = [&] {
        int id = RefIdOf(c.V(QStringLiteral("_PARENT_"))), top = 0;
        for (int guard = 0; id && guard < 32; ++guard) {
            top = id;
            id = RefIdOf(BookValue(kAssetBook, id, QStringLiteral("_PARENT_")));
        }
        return top ? Text(BookValue(kAssetBook, top, QStringLiteral("_DESCR_"))) : QString();
    }();
    // A stored "Станок токар" is accepted for "Станок токарный", so a name cut to the column's
    // width is not rewritten each time. An empty stored name counts as different and is filled; an
    // empty group name does not, since any text starts with an empty one.
    if (!same(row.T(QStringLiteral("_NNOMNAME_")), c.T(QStringLiteral("_CODE_")))
        || !same(row.T(QStringLiteral("_NOMNAME_")), c.T(QStringLiteral("_DESCR_")))
        || !topGroup.startsWith(row.T(QStringLiteral("_GROUPNAME_")))
        || RefIdOf(row.V(QStringLiteral("_IDVNOM_"))) != RefIdOf(c.V(QStringLiteral("_IDVIDNOM_")))
        || RefIdOf(row.V(QStringLiteral("_IDKBK_"))) != RefIdOf(c.V(QStringLiteral("_IDKBK_")))) {
        row.Set(QStringLiteral("_NNOMNAME_"), c.V(QStringLiteral("_CODE_")));
        row.Set(QStringLiteral("_NOMNAME_"), c.V(QStringLiteral("_DESCR_")));
        // A card without a kind does not erase the kind the row has.
        if (RefIdOf(c.V(QStringLiteral("_IDVIDNOM_"))))
            row.Set(QStringLiteral("_IDVNOM_"), c.V(QStringLiteral("_IDVIDNOM_")));
        row.Set(QStringLiteral("_GROUPNAME_"), cds::Value(topGroup));
        row.Set(QStringLiteral("_IDKBK_"), cds::Value(RefIdOf(c.V(QStringLiteral("_IDKBK_")))));
    }
    const QDate d = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const QString n = Text(Document->JournalValue(QStringLiteral("_DOCNUM_")));
    if (Kind == TAssetKind::Acceptance) {
        const double nups = c.N(QStringLiteral("_SUMNUPS_"));
        // The card's figures are taken as a whole set or not at all. Sums are compared after
        // rounding, and the four terms of depreciation as text, so that empty and filled are told
        // apart.
        bool differs = row.N(QStringLiteral("_COL_")) != q0 || R2(row.N(QStringLiteral("_SUM_"))) != R2(s0)
                       || R2(row.N(QStringLiteral("_SUMNU_"))) != R2(nups);
        for (const char* key : {"_SROKPI_", "_PRIZNOS_", "_NSROKPI_", "_NSPECKF_"})
            differs = differs || row.T(QString::fromLatin1(key)) != c.T(QString::fromLatin1(key));
        if (differs) {
            for (const char* key : {"_SROKPI_", "_PRIZNOS_", "_NSROKPI_", "_NSPECKF_"})
                row.Set(QString::fromLatin1(key), c.V(QString::fromLatin1(key)));
            // The operation's and the card's figures start equal: a quantity of 4 and a cost of
            // 1000 give _SUM_, _SUMBS_ and _SUMOS_ of 1000 and unit costs of 250. The tax side
            // does the same with its own starting sum.
            for (const char* key : {"_COL_", "_ECOL_"})
                row.SetN(QString::fromLatin1(key), q0);
            for (const char* key : {"_SUM_", "_SUMBS_", "_SUMOS_"})
                row.SetN(QString::fromLatin1(key), s0);
            for (const char* key : {"_SUMNU_", "_SUMNUBS_", "_SUMNUOS_"})
                row.SetN(QString::fromLatin1(key), nups);
            row.SetN(QStringLiteral("_SUMED_"), q0 == 0 ? 0.0 : s0 / q0);
            row.SetN(QStringLiteral("_SUMSE_"), q0 == 0 ? 0.0 : s0 / q0);
            row.SetN(QStringLiteral("_SUMEDNU_"), q0 == 0 ? 0.0 : nups / q0);
            row.SetN(QStringLiteral("_SUMNUSE_"), q0 == 0 ? 0.0 : nups / q0);
            BudgetCostAccountDefault(row, RefIdOf(c.V(QStringLiteral("_IDKBK_"))));
        }
        // Stamped once; an existing date or number stays, and a later change of the document's
        // number goes through StampDocumentInRows.
        if (!row.D(QStringLiteral("_DOCDATE0_")).isValid() && row.T(QStringLiteral("_DOCCODE0_")).isEmpty()) {
            row.Set(QStringLiteral("_DOCDATE0_"), cds::Value(d));
            row.Set(QStringLiteral("_DOCCODE0_"), cds::Value(n));
        }
    }
    if (Kind == TAssetKind::WriteOff) {
        // State 5 is "Выбыло", and the stamp with the same digit records the document that brought
        // it about.
        row.Set(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("5")));
        row.Set(QStringLiteral("_DOCDATE5_"), cds::Value(d));
        row.Set(QStringLiteral("_DOCCODE5_"), cds::Value(n));
    }
    TRegisterServices services;
    // An account the row's frame of that side admits (a frame that is not bound admits any).
    const auto admits = [&services](TAnalitFrame* frame, int accountId) {
        return !frame || !frame->DataSet() || frame->ctAccountFrame->AccountFitsFilter(accountId, services.AccountFinancingSource(accountId));
    };
    // The asset's depreciation account goes to the side "DS" if the frame's filter lets it
    // through. An account that does not fit is passed over without a message, unlike the asset's
    // own account further down.
    if (const int am = RefIdOf(c.V(QStringLiteral("_IDACCAM_"))); Kind != TAssetKind::Modernisation && am && admits(ctAnalitFrameEltDS, am))
        row.Set(QStringLiteral("_IDACCDS_"), cds::Value(am));
    // The frame for side "XS" is visible in budget mode, so outside it the off-balance account is
    // not set.
    if (const int offBalance = RefIdOf(c.V(QStringLiteral("_IDACCZB_"))); offBalance && !ctAnalitFrameEltXS->isHidden())
        row.Set(QStringLiteral("_IDACCXS_"), cds::Value(offBalance));
    // The asset's account: the card's own (or its group's) when taken from the book.
    int account = RefIdOf(row.V(QStringLiteral("_IDACC_")));
    // For an asset from the book the account is looked for on the card and then upwards through
    // its groups, and the first one found counts. If there is none, the row keeps its account. The
    // limit of 32 ends a circular chain.
    if (row.Flag(QStringLiteral("_FROMREF_"))) {
        int id = asset;
        account = 0;
        for (int guard = 0; id && !account && guard < 32; ++guard) {
            account = RefIdOf(BookValue(kAssetBook, id, QStringLiteral("_IDACCNOM_")));
            id = RefIdOf(BookValue(kAssetBook, id, QStringLiteral("_PARENT_")));
        }
        if (!account)
            account = RefIdOf(row.V(QStringLiteral("_IDACC_")));
    }
    // This comes after the account is known, as the account decides: an asset accepted on an
    // account marked as off the balance starts in state 7, stamped with this document.
    if (Kind == TAssetKind::Acceptance
        && Text(BookValue(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), account, QStringLiteral("_NOBALANCE_"))) == QLatin1String("1")) {
        row.Set(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("7")));
        row.Set(QStringLiteral("_DOCDATE7_"), cds::Value(d));
        row.Set(QStringLiteral("_DOCCODE7_"), cds::Value(n));
    }
    row.Set(QStringLiteral("_IDACC_"), cds::Value(account));
    if (Kind == TAssetKind::Acceptance) {
        const QString am = c.T(QStringLiteral("_AMSPOSOB_")), nam = c.T(QStringLiteral("_NAMSPOSOB_"));
        // Clears the account and its five analytics together, so that no analytics remain without
        // an account.
        const auto clear = [&row](const char* side) {
            row.Set(QStringLiteral("_IDACC%1_").arg(QLatin1String(side)), cds::Value(0));
            for (int k = 1; k <= 5; ++k)
                row.Set(QStringLiteral("_IDANL%1%2_").arg(k).arg(QLatin1String(side)), cds::Value(0));
        };
        if (am == QLatin1String("5"))
            clear("ZT");
        if (nam == QLatin1String("0") && !ctAnalitFrameEltNUZt->isHidden())
            clear("NZT");
    }
    // The row's debit account follows the asset's account where the operation admits it.
    if (account && RefIdOf(row.V(QStringLiteral("_IDACCBS_"))) != account) {
        // The operation's filter on the debit side decides. Depreciation and correction go on with
        // the row's own debit account; the other kinds refuse, after writing and showing what was
        // taken from the card so far.
        if (admits(ctAnalitFrameEltBS, account)) {
            row.Set(QStringLiteral("_IDACCBS_"), cds::Value(account));
        } else if (Kind != TAssetKind::Depreciation && Kind != TAssetKind::Correction) {
            row.Write(rows);
            ShowValues();
            return refuse(QStringLiteral("Счет учета ОС не соответствует счету учета ОС операции!"));
        }
    }
    // One write for everything collected above, followed by the refresh. The frame of the asset's
    // account is set by hand, because it is disabled and ShowBoxes passes it over.
    row.Write(rows);
    Modified = true;
    ctRefChoiceFrameNomAccount->SyncToID(account);
    ShowValues();
    ShowBoxes();
    return true;
}

// ---------------------------------------------------------------------------------------------
// "Заполнить", "Подбор", "Синхронизация"

void TD0102DocForm::cmdCountAmExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowsWritable() || !Document->JournalRecord)
        return;
    if (!AskFillTableParts())
        return;
    // The cleared rows leave the database before the new ones are written one by one.
    if (!rows->ApplyUpdates()) {
        ShowMessageBox(QStringLiteral("Табличная часть документа не очищена"), kControl, MB_OK | MB_ICONERROR);
        return;
    }
    // The fill gets all it needs in this structure and knows nothing of the form: the data sets,
    // the kind, the operation's values and two callbacks.
    TAssetFillContext x;
    x.Kind = Kind;
    x.Journal = Document->JournalRecord;
    x.Header = Document->Header;
    x.Rows = rows;
    TAppConsole* console = AppConsole();
    x.BudgetMode = console && console->BudgetMode();
    x.NextNpp = [this] { return Document->NextRowNpp(); };
    static const char* const keys[] = {"_IDACCFBS_", "_ACCDOBS_", "_TYPEOPER_", "_IDACCBS_", "_IDACCKS_", "_IDACCDS_", "_IDACCNS_", "_IDACCXS_"};
    for (const char* key : keys)
        x.Operation.insert(QString::fromLatin1(key), OperationValue(QString::fromLatin1(key)));
    // Adds the analytics of the five sides, from _IDANL1BS_ to _IDANL5XS_. FillAssetRows finds
    // them by these keys, so a side left out here would reach it as an empty value.
    for (const char* side : {"BS", "KS", "DS", "NS", "XS"})
        for (int n = 1; n <= 5; ++n) {
            const QString key = QStringLiteral("_IDANL%1%2_").arg(n).arg(QLatin1String(side));
            x.Operation.insert(key, OperationValue(key));
        }
    TAssetFillResult result;
    {
        // The block limits the busy state to the fill itself. x.Progress holds a reference to
        // busy, so it must not be called once the block has ended.
        TFillBusy busy(this, Commands.get(),
                       {Commands->Action(QStringLiteral("cmdCountAm")), Commands->Action(QStringLiteral("cmdMakeActions"))}, rows);
        x.Progress = [&busy](int i, int n) { busy.Progress(i, n); };
        result = FillAssetRows(x);
    }
    // Set whether or not the fill reached the end: the old rows are gone and the rows written
    // before a stop remain in the document. Totals and screen are refreshed for the same reason.
    Modified = true;
    LastNegativeDepreciation = result.NegativeDepreciation;
    RecalcDocumentTotals(false);
    ShowValues();
    ShowBoxes();
    // Negative depreciation does not stop the fill; each such card is reported in the console's
    // messages, while an error that did stop it gets a message box.
    if (!result.NegativeDepreciation.isEmpty() && console)
        for (const QString& line : result.NegativeDepreciation)
            console->AddMessage(QStringLiteral("Амортизация меньше нуля (износ больше стоимости): ") + line);
    if (!result.Error.isEmpty())
        ShowMessageBox(QStringLiteral("Заполнение остановлено. ") + result.Error, kControl, MB_OK | MB_ICONERROR);
}

void TD0102DocForm::cmdSelectionExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!RowsWritable() || !header)
        return;
    // The window's name is built from this form's own, so each document form finds its own
    // register window and not that of another document.
    const QString name = objectName() + QStringLiteral("_REGISTER_OS");
    TRegister* reg = FSelectionRegister.Get();
    // An open window is reused. If a window of that name exists but no register is held for it,
    // the method ends at the test below after bringing the window forward.
    if (QWidget* open = FSelectionRegister.Window() ? FSelectionRegister.Window() : WindowNamed(name)) {
        BringForward(open);
    } else {
        reg = new TRegister(this, true, false, QStringLiteral("РЕГИСТР.ОС"));
        // A register that did not load or show is deleted here, because it has not been stored in
        // FSelectionRegister yet and would otherwise stay behind.
        if (!reg->Loaded) {
            delete reg;
            return;
        }
        reg->WindowName = name;
        reg->ChoiceMode = true;
        // The choice comes back to the window named here as an event, which event() passes on to
        // RegisterCardChosen.
        reg->CallerWindow = objectName();
        if (!reg->ShowForm()) {
            delete reg;
            return;
        }
        FSelectionRegister.Set(reg, WindowNamed(name));
    }
    if (!reg)
        return;
    // Set anew on each call, also for a window that was already open, since row, warehouse or
    // operation may have changed. Fields that do not apply are reset to 0 or cleared, so nothing
    // remains from the last selection.
    reg->IdUrl = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    reg->IdSclad = RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_")));
    reg->IdMol = RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_")));
    const int asset = rows->RecordCount() ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) : 0;
    reg->IdGroup = RefIdOf(BookValue(kAssetBook, asset, QStringLiteral("_PARENT_")));
    reg->IdNom = asset;
    reg->IdReg = rows->RecordCount() ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))) : 0;
    reg->IdKagIn = reg->IdDogIn = reg->IdKbk = 0;
    reg->IFin.clear();
    reg->Condition.clear();
    if (TAppConsole* console = AppConsole(); console && console->BudgetMode()) {
        reg->IdKbk = RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL1BS_")));
        reg->IFin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    }
    // Write-off, movement and modernisation concern assets in operation, so the selection is
    // limited to state 1; the other kinds see cards in any state.
    if (Kind == TAssetKind::WriteOff || Kind == TAssetKind::Movement || Kind == TAssetKind::Modernisation)
        reg->Condition = QStringLiteral("1");
    // Comes last: the window is told to choose once all the values above are in the register
    // object.
    PostToWindowNamed(name, new QEvent(RegisterChooseEventType));
}

void TD0102DocForm::RegisterCardChosen(int cardId)
{
    // The register window may have been closed, or the document become read-only, by the time the
    // choice arrives, so everything is tested again here.
    TRegister* reg = FSelectionRegister.Get();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (cardId > 0 && reg && reg->MainDataSet && RowsWritable() && rows->RecordCount() > 0) {
        TDnDataSet* cards = reg->MainDataSet;
        // The chosen card is normally the current record. If the cursor stands elsewhere it is
        // moved there, and if the card cannot be found the row stays as it is.
        const bool here = RefIdOf(cards->GetFieldValue(QStringLiteral("_ID_"))) == cardId
                          || cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(cardId), true, cds::LocateDefault);
        if (here) {
            // The card is copied into memory, so the rule does not depend on the register's
            // cursor.
            const TAssetRow card = TAssetRow::Read(cards);
            AssetRowRules::TCardTaking how;
            how.PartialWriteOff = FPartialWriteOff;
            how.WriteOff = Kind == TAssetKind::WriteOff;
            how.Depreciation = Kind == TAssetKind::Depreciation;
            how.Revaluation = Kind == TAssetKind::Revaluation;
            how.CorrectionOrDepreciationPlace = Kind == TAssetKind::Depreciation || Kind == TAssetKind::Correction;
            ApplyRowRule([&](TAssetRow& r) { AssetRowRules::TakeRegisterCard(r, card, cardId, how); });
            const int asset = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
            // The kind of asset comes from the book rather than the register card, and replaces
            // the row's kind when the book has one.
            if (const int kind = RefIdOf(BookValue(kAssetBook, asset, QStringLiteral("_IDVIDNOM_"))))
                WriteValue(rows, QStringLiteral("_IDVNOM_"), cds::Value(kind));
            ctRefChoiceFrameNom->SyncToID(asset);
            ctRefChoiceFrameNomAccount->SyncToID(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))));
            // For a card still in reserve the sums are adjusted to the box at once and without the
            // question, as the user has typed nothing into the new figures yet.
            if (!ctDBCheckBoxIsInExpl->isHidden() && card.T(QStringLiteral("_CONDITION_")) == QLatin1String("0")) {
                FInExplState = ctDBCheckBoxIsInExpl->isChecked();
                ApplyCommissioning(false);
            }
        }
    }
    // Done even when nothing was taken over, so the user returns from the register window to this
    // form.
    activateWindow();
    raise();
    ctRefChoiceFrameNom->ctDBEdit->setFocus();
}

void TD0102DocForm::cmdCheckAnalitExecute()
{
    TAppConsole* console = AppConsole();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // A row still being inserted stops the command, because the walk below would move the cursor
    // away from it.
    if (!console || !console->BudgetMode() || !RowsWritable() || !header || rows->RecordCount() == 0
        || rows->ctClientDataSet1->State() == cds::DataSetState::Insert)
        return;
    TRegisterServices services;
    // The order counts: the loop below exempts the first two unconditionally and the third, the
    // budget code, when the row has a code of its own.
    const int exempt[] = {services.ReferenceIdByKind(kAssetBook), services.ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА")),
                          services.ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КБК"))};
    QStringList sides{QStringLiteral("BS")};
    // The side "DS" takes part when both the header and the row page show it; otherwise the debit
    // side "BS" is the only one.
    if (!ctAnalitFrameDS->isHidden() && !ctAnalitFrameEltDS->isHidden())
        sides << QStringLiteral("DS");
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const int at = c->RecNo();
    // The controls are switched off so that the screen does not follow every record, and on again
    // after the cursor is back in its place.
    rows->SetControlsEnabled(false);
    for (c->First(); !c->Eof(); c->Next()) {
        TAssetRow row = TAssetRow::Read(rows);
        if (RefIdOf(row.V(QStringLiteral("_IDNOM_"))) == 0)
            continue;
        for (const QString& side : sides) {
            const int headerAccount = RefIdOf(header->GetFieldValue(QStringLiteral("_IDACC%1_").arg(side)));
            int account = RefIdOf(row.V(QStringLiteral("_IDACC%1_").arg(side)));
            // A row without an account takes the header's, and its analytics are then compared on
            // that same account.
            if (account == 0)
                account = headerAccount;
            row.Set(QStringLiteral("_IDACC%1_").arg(side), cds::Value(account));
            // The slot of an analytics depends on the account, so the exempt slots are worked out
            // anew for each row and side. Asset, kind and the row's own budget code belong to the
            // row and must not be replaced by the header's.
            QSet<int> exemptSlots;
            for (int n = 0; n < 3; ++n)
                if (n < 2 || RefIdOf(row.V(QStringLiteral("_IDKBK_"))) != 0)
                    exemptSlots.insert(services.AccountSubcontoSlot(account, exempt[n]));
            for (int n = 1; n <= 5; ++n) {
                if (exemptSlots.contains(n))
                    continue;
                const QString key = QStringLiteral("_IDANL%1%2_").arg(n).arg(side);
                // Only a slot of the same kind on both accounts takes the header's value.
                const int rowKind = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), account, QStringLiteral("_IDSC%1_").arg(n)));
                // If slot 2 means one reference on the row's account and another on the header's,
                // copying would put an id of the wrong reference there; the kinds are compared to
                // prevent that.
                const int headerKind = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), headerAccount, QStringLiteral("_IDSC%1_").arg(n)));
                if (rowKind == headerKind)
                    row.Set(key, header->GetFieldValue(key));
            }
        }
        // Written once per row after all sides are done, and not at all when the row already
        // agrees with the header.
        row.Write(rows);
    }
    c->SetRecNo(at);
    rows->SetControlsEnabled(true);
    Modified = true;
    ShowValues();
}

// ---------------------------------------------------------------------------------------------
// Events

bool TD0102DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && Document && Document->Rows) {
        // The value before typing has to be kept here, since by the time the edit is left the row
        // already holds the new quantity and QuantityLeft could not work out the ratio.
        if (watched == ctDBEditEltDocCol || watched == ctDBEditColZ)
            FOldQuantity = uRegisterValues::ValueNum(Document->Rows->GetFieldValue(QStringLiteral("_COL_")));
        // Entering either written-off edit fills both accountings, and the user may then change
        // the proposal; ResidualLeft follows when the edit is left.
        if ((watched == ctDBEditSP || watched == ctDBEditNUSP) && Kind == TAssetKind::WriteOff)
            ApplyRowRule([](TAssetRow& r) { AssetRowRules::ProposeWrittenOff(r); });
        // Kept so that StampDocumentInRows can tell whether number or date really changed.
        if (watched == ctDBEditDocNum || watched == ctDBEditDocDate) {
            FOldDocNum = Text(Document->JournalValue(QStringLiteral("_DOCNUM_")));
            FOldDocDate = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
        }
        // Applied each time the contract edit gets the focus, because the counterparty may have
        // been changed since the last time.
        if (watched == ctRefChoiceFrameInDog->ctDBEdit && Document->Header)
            RestrictChoiceToOwner(ctRefChoiceFrameInDog, RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDKAG_"))));
    }
    if (e->type() == QEvent::FocusOut) {
        // The base class deals with the event first, and the handlers below then work on the row
        // after it. Its result is what the method returns, so these handlers do not swallow the
        // event.
        const bool result = TCustomDocumentForm::eventFilter(watched, e);
        if (watched == ctDBEditDocNum || watched == ctDBEditDocDate)
            StampDocumentInRows();
        else if (watched == ctRefChoiceFrameNom->ctDBEdit)
            NomenclatureLeft();
        else if (watched == ctAnalitFrameEltZt->ctAccountFrame->ctDBEdit)
            CostAccountLeft();
        else if (watched == ctAnalitFrameEltNUZt->ctAccountFrame->ctDBEdit)
            TaxCostAccountLeft();
        else if (watched == ctRefChoiceFrameVidRashod->ctDBEdit)
            ExpenseKindLeft();
        else if (watched == ctRefChoiceFrameVna->ctDBEdit)
            FillOffsetFromBalance();
        else if (watched == ctRefChoiceFrameGroupP->ctDBEdit)
            CoefficientGroupLeft(true);
        else if (watched == ctRefChoiceFrameGroupPP->ctDBEdit)
            CoefficientGroupLeft(false);
        return result;
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}

bool TD0102DocForm::event(QEvent* e)
{
    if (e->type() == TRegisterChosenEvent::EventType) {
        // WParam carries the id of the chosen register card. The event is reported as handled here
        // and does not reach the base class.
        RegisterCardChosen(static_cast<TRegisterChosenEvent*>(e)->WParam);
        return true;
    }
    return TCustomDocumentForm::event(e);
}
