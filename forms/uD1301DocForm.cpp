/*
 * Runs the entry form of goods, materials and fixed-asset documents and of their bills, for
 * receipts and disposals. The constructor derives the kind's flags, builds the pages and commands,
 * then lays them out by kind and operation. Controls write into the document's journal, header and
 * row sets; leaving a row edit compares the row with the snapshot taken on entry and recalculates
 * it. Document-wide changes of VAT, discount or price type walk all rows after one question. The
 * idle handler keeps enabled states in step with the data, and cmdWriteExecute makes the last
 * checks before the base writes.
 */
#include "forms/uD1301DocForm.h"

#include "forms/uGoodsAdvances.h"
#include "forms/uGoodsFills.h"
#include "docforms/uColumnRange.h"
#include "docforms/uRowAnalyticsSync.h"

#include "documents/uDocNumbering.h"
#include "documents/uDocument.h"
#include "accounting/totals/uBookkeepingTotals.h"
#include "references/uAnalitFrame.h"
#include "references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/references/uAccount.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kDocControl = QStringLiteral("Контроль документа");
const QString kSumControl = QStringLiteral("Контроль сумм");
const QString kInvoiceControl = QStringLiteral("Контроль СФ");
const QString kRecalcQuestion = QStringLiteral("Пересчитать суммы по документу?");

// The trimmed text of a value, so that comparisons with flags such as "1" do not depend on blanks
// around the stored text.
QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// Columns are registered without the leading underscore, so "_IDNOM_" and "IDNOM_" both look for
// "IDNOM_". A null set answers false, which lets callers test the set and the column in one call.
bool Column(TDnDataSet* set, const QString& key)
{
    QString column = key;
    if (column.startsWith(QLatin1Char('_')))
        column = column.mid(1);
    return set && set->Columns.FindByName(column);
}

// Writes one field in an Edit and Post of its own, and does nothing when the set is null, empty,
// read-only or lacks the column. Do not call it between an Edit and a Post on the same set: its
// own Post would end that edit early. It leaves Modified alone, so callers set that themselves
// where it is needed.
void SetValue(TDnDataSet* set, const QString& key, const cds::Value& value)
{
    if (!set || set->RecordCount() == 0 || set->ctClientDataSet1->ReadOnly() || !Column(set, key))
        return;
    set->Edit();
    set->SetFieldValue(key, value);
    set->Post();
}

// The price columns of the two price groups: caption, column, typed by the user.
struct TPriceColumn
{
    const char* Caption;
    const char* Column;
    const char* Name;  // object name of the edit in the disposal group; the receipt group adds "Prihod"
    // Typed columns go through BindRowCalcEdit and start a recalculation when left. The others are
    // bound for display and disabled, because the row calculation fills them.
    bool Typed;
    // False for the sum before discount and for the discount itself, which the receipt group
    // leaves out.
    bool InPrihod;
};

// The order here is the order of the lines in both price groups. A column added here also has to
// be carried by CurrentRow and WriteRow, or the recalculation will not see it.
const TPriceColumn kPriceColumns[] = {
    {"Единицы:", "_SUMED_", "ctDBEditSumEd", true, true},
    {"Сумма:", "_SUMBMRG_", "ctDBEditSumBMrg", true, false},
    {"Скидка:", "_SUMMRG_", "ctDBEditSumMrg", true, false},
    {"Итого:", "_SUM_", "ctDBEditSum", true, true},
    {"НДС (%):", "_STNDS_", "ctDBEditStNds", true, true},
    {"НДС:", "_NDS_", "ctDBEditNds", true, true},
    {"Ед.без НДС:", "_SUMEDFREE_", "ctDBEditSumEdFree", false, true},
    {"Итого без НДС:", "_SUMFREE_", "ctDBEditSumFree", false, true},
};

// A value of an element of a book, read by its id; empty when there is none.
cds::Value BookValue(const QString& table, int id, const QString& key)
{
    // A zero id returns before any table is opened. Otherwise a data set of its own is opened with
    // a condition on _ID_, so no cursor of a book already on the form moves; the price is one
    // opening per value read.
    if (id == 0)
        return {};
    std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, table));
    if (!set || !set->IsReady || !Column(set.get(), key))
        return {};
    set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
    if (!set->Open() || set->RecordCount() == 0)
        return {};
    return set->GetFieldValue(key);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kinds

const QStringList& TD1301DocForm::Kinds()
{
    // KindOf recognises a key by its presence in this list, so a new kind has to be entered here
    // and in the pairs there.
    static const QStringList kinds = {
        QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),       QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
        QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),           QStringLiteral("ВЫБЫТИЕ_МПЗ"),
        QStringLiteral("ПОСТУПЛЕНИЕ_ОС"),            QStringLiteral("РЕАЛИЗАЦИЯ_ОС"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ"),    QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ОС"),        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ"),   QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ОС")};
    return kinds;
}

// Reads the flags from the beginning and the end of the key. "СЧЕТ_ПОЛУЧЕННЫЙ_ОС" gives Bill,
// Receipt and FixedAssets; "ВЫБЫТИЕ_МПЗ" gives Materials alone, and HasNoVatFlag because it is not
// a bill. A key outside Kinds returns early, before Known is set.
TGoodsKind TD1301DocForm::KindOf(const QString& kindKey)
{
    TGoodsKind k;
    const int index = Kinds().indexOf(kindKey);
    if (index < 0)
        return k;
    k.Known = true;
    k.Bill = kindKey.startsWith(QStringLiteral("СЧЕТ_"));
    k.Receipt = kindKey.startsWith(QStringLiteral("ПОСТУПЛЕНИЕ_")) || kindKey.startsWith(QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_"));
    k.Goods = kindKey.endsWith(QStringLiteral("ТОВАРОВ")) || kindKey.endsWith(QStringLiteral("_ТОВАРЫ"));
    k.Materials = kindKey.endsWith(QStringLiteral("МПЗ")) || kindKey.endsWith(QStringLiteral("МАТЕРИАЛЫ"));
    k.FixedAssets = kindKey.endsWith(QStringLiteral("_ОС"));
    k.HasNoVatFlag = !k.Bill;
    k.Category = k.Goods ? QStringLiteral("Товары") : k.Materials ? QStringLiteral("Материалы") : QStringLiteral("ОС");
    // A bill offers the delivery document of its category and direction, a delivery document its bill.
    static const QStringList pairs = {
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"),   QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ"), QStringLiteral("ВЫБЫТИЕ_МПЗ"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ОС"),     QStringLiteral("ПОСТУПЛЕНИЕ_ОС"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ОС"),       QStringLiteral("РЕАЛИЗАЦИЯ_ОС")};
    // Each bill stands at an even index with its delivery document right after it, so the partner
    // of index 4 is 5 and the partner of 5 is 4. A kind missing from the pairs would give p = -1
    // and an index outside the list, so the pairs must cover all of Kinds.
    const int p = pairs.indexOf(kindKey);
    k.BasisKind = pairs[p % 2 == 0 ? p + 1 : p - 1] + QStringLiteral("=0");
    // Goods and materials take their items from one book in both directions. Fixed assets change
    // books: "СПРАВОЧНИК.ВНА" for a receipt, "СПРАВОЧНИК.ОС" for a disposal.
    if (k.Goods)
        k.ItemBook = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
    else if (k.Materials)
        k.ItemBook = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    else
        k.ItemBook = k.Receipt ? QStringLiteral("СПРАВОЧНИК.ВНА") : QStringLiteral("СПРАВОЧНИК.ОС");
    return k;
}

// Lists column names by table: the journal, the kind's header and row tables, whose names are made
// by appending kindKey, then the operations and the contracts. All kinds share one header list
// and, but for IDLK_, one row list.
QList<QPair<QString, QStringList>> TD1301DocForm::FieldKeys(const QString& kindKey)
{
    QStringList header = {"IDLS_", "IDKAG_", "IDSCLAD_", "IDMOL_", "IDDOG_", "ISDOGSF_", "IDTYPRICE_", "MARGIN_",
                          "IDNASCLAD_", "IDNAMOL_", "ISCOMISS_", "ISNDSSEB_", "IDGRO_", "IDGRP_", "OPRDATE_",
                          "OPLDATE_", "ISMAKEENT_", "SFPNUM_", "SFPDATE_", "SPOSOB_", "NDSCODE_", "PDNUM_",
                          "PDDATE_", "PDDESCR_", "ISGIVEN_", "DATEVIST_", "COMPRNUM_", "COMPRDATE_", "IDLK0_",
                          "IDLK1_", "IDLK2_", "IDLK3_", "IDLK4_", "IDACCXS_"};
    QStringList rows = {"NPP_", "FROMREF_", "IDNOM_", "NNOMNAME_", "NOMNAME_", "GROUPNAME_", "IDACC_", "IDACCBS_",
                        "SUMEDSEB_", "SUMSEB_", "SNUEDSEB_", "SNUSEB_", "POSTNUM_", "POSTDATE_", "IDVNOM_", "IDEIZM_",
                        "BOX_", "COL_", "NETTO_", "SUMED_", "SUMBMRG_", "SUMMRG_", "SUM_", "STNDS_", "NDS_",
                        "SUMEDFREE_", "SUMFREE_", "ISNONDS_", "SUMTNPRCT_", "SUMTN_", "SUMSP_", "DEXPIN_",
                        "DEXPMONTH_", "ISSPEXP_", "DEXPKEY_", "COUNTRY_", "GTD_", "IDREG_", "SUMNEDAM_", "SUMNAM_"};
    // IDLK_ is the column of the recipient frame ctRefChoiceFrameSotr, which BuildRowPage binds
    // for the same two kinds.
    if (kindKey == QStringLiteral("ВЫБЫТИЕ_МПЗ") || kindKey == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"))
        rows << QStringLiteral("IDLK_");
    return {{QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
             {"ID_", "IDHOPER_", "IDURL_", "ISNDS_", "ISVTCNDS_", "SFNUM_", "SFDATE_", "SFTYPE_", "DOCNUM_",
              "DOCDATE_", "IDCUR_", "CURS_", "IFIN_"}},
            {QStringLiteral("ДОКУМЕНТ.") + kindKey, header},
            {QStringLiteral("ДОК.ТАБЛИЦА.") + kindKey, rows},
            {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
             {"ISVNPER_", "ISKAGOUT_", "ISSPISAN_", "TYPEOPER_", "NUKFSEB_", "ISOUTEXP_", "ISINEXP_", "ISTN_",
              "ISUSLUGA_", "IDACCFBS_", "ISVIDANO_"}},
            {QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {"ISAVANS_", "OWNER_", "CODE_", "DOGDATE_", "IDURL_"}}};
}

// ---------------------------------------------------------------------------------------------
// Creation

TD1301DocForm::TD1301DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // The kind comes before any building: the builders read these flags for captions, for the item
    // book and for the choice of flags to bind. Without a document the key is empty and the kind
    // stays unknown.
    Kind = KindOf(Document ? Document->Kind : QString());
    IsGoods = Kind.Goods;
    IsMaterials = Kind.Materials;
    IsFixedAssets = Kind.FixedAssets;
    IsBill = Kind.Bill;
    IsReceipt = Kind.Receipt;
    HasNoVatFlag = Kind.HasNoVatFlag;

    // BuildCommands has to follow the builders of the pages, because it connects the contract
    // button made by BuildHeader and the invoice number buttons made by BuildInvoicePages.
    BuildHeader();
    BuildRowPage();
    BuildInvoicePages();
    GoodsFills::BuildImportGroup(this);
    GoodsFills::BuildBasisFrame(this);
    BuildCommands();

    TAppConsole* console = AppConsole();
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // A new budget document starts without VAT.
    if (console && console->BudgetMode() && journal && RefIdOf(journal->GetFieldValue(QStringLiteral("_IDHOPER_"))) == 0 &&
        JournalText(QStringLiteral("_ISNDS_")) != QStringLiteral("0")) {
        // Reached only when the document has no operation yet and its VAT flag is not already "0".
        // The "= СФ" flag is cleared along with it, as VatCheckChanged does when the VAT is
        // switched off by hand.
        SetValue(journal, QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("0")));
        SetValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("0")));
    }
    // The user's default warehouse and person.
    if (!IsFixedAssets && console && header && header->RecordCount() > 0 && !HeaderReadOnly() &&
        RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0) {
        // Looked up only while the header has no warehouse, so a stored warehouse is not replaced
        // by the option. Warehouse and person are written together as soon as either option is
        // set, which keeps them a pair from the same user settings.
        const int sclad = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFSCLD_")));
        const int mol = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFMOL_")));
        if (sclad != 0 || mol != 0) {
            header->Edit();
            header->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(sclad));
            header->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(mol));
            header->Post();
            ctRefChoiceFrameSclad->SyncToID(sclad);
            ctRefChoiceFrameMOL->SyncToID(mol);
        }
    }
    CheckAtEnter = JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1");
    // ctDBComboBoxIFinExit compares the source with this value, so choosing the same entry again
    // neither asks nor recalculates.
    IFinAtEnter = JournalText(QStringLiteral("_IFIN_"));
    // After the base has stored the chosen source in the journal record.
    connect(ctDBComboBoxIFin, QOverload<int>::of(&QComboBox::activated), this, [this] { ctDBComboBoxIFinExit(); });
    // Gives PriceTypeExit a value to compare with even before the combo box has had the focus for
    // the first time.
    PriceTypeAtEnter = header && header->RecordCount() > 0 ? RefIdOf(header->GetFieldValue(QStringLiteral("_IDTYPRICE_"))) : 0;
    // The order matters: LayOutByKind sets the panels by kind, and SetupCounterpartyPanels then
    // overrides some of them, such as the price group of a disposal, by what the operation needs.
    LayOutByKind();
    SetupCounterpartyPanels();
    ShowOwnChecks();
    ShowValues();
    // The first edit of the row is compared with this snapshot. Later ones are taken when an edit
    // gets the focus, when the cursor moves and after a recalculation.
    SnapshotRow();
    ctPageControl->setCurrentIndex(0);
    // One idle pass made by hand, so the enabled states are right before the event loop becomes
    // idle for the first time.
    ApplicationEvents1Idle();
}

TD1301DocForm::~TD1301DocForm()
{
    // Done in the body of this destructor, while the members of this class and the base's part of
    // the form still exist.
    GoodsAdvances::Detach(this);
    // The focused edit is left while the document still exists: its leaving handlers read it.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

// Ties a check box to a text flag, "1" when ticked and "0" when not. It listens to clicked, which
// Qt does not send for setChecked, so ShowOwnChecks can refresh the box without writing back. A
// missing column leaves the box disabled and out of FChecksOwn. The lambda keeps the set's
// pointer, so the set has to outlive the box.
void TD1301DocForm::BindOwnCheck(QCheckBox* box, TDnDataSet* set, const QString& key)
{
    if (!Column(set, key)) {
        box->setEnabled(false);
        return;
    }
    FChecksOwn.insert(box, {set, key});
    connect(box, &QCheckBox::clicked, this, [this, set, key](bool on) {
        if (set->RecordCount() == 0 || set->ctClientDataSet1->ReadOnly())
            return;
        Modified = true;
        SetValue(set, key, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
    });
}

// Brings the registered boxes in line with the data. Anything but "1" shows as unticked, and so
// does an empty or null set. Call it after flags are written past the boxes, for SetValue changes
// the data and not the widget.
void TD1301DocForm::ShowOwnChecks()
{
    for (auto it = FChecksOwn.cbegin(); it != FChecksOwn.cend(); ++it) {
        TDnDataSet* set = it.value().first;
        const bool on = set && set->RecordCount() > 0 && Text(set->GetFieldValue(it.value().second)) == QStringLiteral("1");
        if (it.key()->isChecked() != on)
            it.key()->setChecked(on);
    }
}

// Gives each header field a panel of its own, so that LayOutByKind and SetupCounterpartyPanels can
// show, hide or disable the whole line with its label. A frame is created even where the header
// lacks its column and merely stays unbound; the rest of the form can therefore use the frame
// pointers without testing them.
void TD1301DocForm::BuildHeader()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    auto frame = [this, form](const char* panelName, QWidget** panel, const char* name, const QString& caption,
                              TDnDataSet* set, const char* column) {
        // AddFormPanel fills *panel, which the frame then takes as its parent, so the panel has to
        // be made first.
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, panelName, panel);
        auto* f = new TRefChoiceFrame(*panel);
        f->setObjectName(QString::fromLatin1(name));
        l->addRow(caption, f);
        if (set && Column(set, QString::fromLatin1(column))) {
            f->SetDataSource(set, QString::fromLatin1(column));
            f->Init();
        }
        return f;
    };
    // The VAT panel: the base's rate edit is not used, the row calculation takes each row's rate.
    if (ctDBEditDocNDSSt) {
        ctDBEditDocNDSSt->hide();
        ctDBEditDocNDSSt->setEnabled(false);
    }
    // Without the rate the bracket opened by "(В т.ч." closes alone.
    for (QLabel* label : ctPanelDocNalog->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("%)"))
            label->setText(QStringLiteral(")"));
    ctDBCheckBoxIsNDSSeb = new QCheckBox(QStringLiteral("НДС включать в скл.цену"), ctPanelDocNalog);
    ctDBCheckBoxIsNDSSeb->setObjectName(QStringLiteral("ctDBCheckBoxIsNDSSeb"));
    if (ctPanelDocNalog && ctPanelDocNalog->layout())
        ctPanelDocNalog->layout()->addWidget(ctDBCheckBoxIsNDSSeb);
    BindOwnCheck(ctDBCheckBoxIsNDSSeb, header, QStringLiteral("_ISNDSSEB_"));

    ctRefChoiceFrameLS = frame("ctPanelLS", &ctPanelLS, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header, "IDLS_");
    ctRefChoiceFrameKAG = frame("ctPanelKAG", &ctPanelKAG, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), header, "IDKAG_");
    // A chosen counterparty goes on to ctRefChoiceFrameKAGExit, which aligns the consignor or
    // consignee and drops a contract that belongs to somebody else.
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    ctRefChoiceFrameSclad = frame("ctPanelSclad", &ctPanelSclad, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), header, "IDSCLAD_");
    {
        auto* l = qobject_cast<QFormLayout*>(ctPanelSclad->layout());
        // The person sits in the warehouse's panel, so hiding ctPanelSclad for a fixed-asset
        // receipt hides both of them.
        ctRefChoiceFrameMOL = new TRefChoiceFrame(ctPanelSclad);
        ctRefChoiceFrameMOL->setObjectName(QStringLiteral("ctRefChoiceFrameMOL"));
        l->addRow(QStringLiteral("МОЛ:"), ctRefChoiceFrameMOL);
        if (Column(header, QStringLiteral("IDMOL_"))) {
            ctRefChoiceFrameMOL->SetDataSource(header, QStringLiteral("IDMOL_"));
            ctRefChoiceFrameMOL->Init();
        }
    }
    ctRefChoiceFrameDog = frame("ctPanelDog", &ctPanelDog, "ctRefChoiceFrameDog", QStringLiteral("Договор:"), header, "IDDOG_");
    {
        auto* l = qobject_cast<QFormLayout*>(ctPanelDog->layout());
        auto* row = new QWidget(ctPanelDog);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        ctSpeedButtonInsDog = new QToolButton(row);
        ctSpeedButtonInsDog->setObjectName(QStringLiteral("ctSpeedButtonInsDog"));
        ctSpeedButtonInsDog->setToolTip(QStringLiteral("Новый договор"));
        ctSpeedButtonInsDog->setText(QStringLiteral("+"));
        ctDBCheckBoxIsDogSF = new QCheckBox(QStringLiteral("= СФ"), row);
        ctDBCheckBoxIsDogSF->setObjectName(QStringLiteral("ctDBCheckBoxIsDogSF"));
        h->addWidget(ctSpeedButtonInsDog);
        h->addWidget(ctDBCheckBoxIsDogSF);
        h->addStretch();
        l->addRow(row);
        BindOwnCheck(ctDBCheckBoxIsDogSF, header, QStringLiteral("_ISDOGSF_"));
    }
    {
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, "ctPanelCategory", &ctPanelCategory);
        auto* e = new QLineEdit(Kind.Category, ctPanelCategory);
        e->setObjectName(QStringLiteral("ctEditCategory"));
        e->setEnabled(false);
        l->addRow(QStringLiteral("Категория:"), e);
        ctPanelCategory->hide();
    }
    {
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, "ctPanelTypePrice", &ctPanelTypePrice);
        ctEnumChoiceFrameTypePrice = new TEnumChoiceFrame(ctPanelTypePrice);
        ctEnumChoiceFrameTypePrice->setObjectName(QStringLiteral("ctEnumChoiceFrameTypePrice"));
        ctEnumChoiceFrameTypePrice->ctLabel->setText(QStringLiteral("Тип цены:"));
        l->addRow(ctEnumChoiceFrameTypePrice);
        if (Column(header, QStringLiteral("IDTYPRICE_")))
            ctEnumChoiceFrameTypePrice->Bind(header, QStringLiteral("IDTYPRICE_"));
        // The filter notes the price type when the combo box gets the focus and has it compared
        // when the focus leaves.
        ctEnumChoiceFrameTypePrice->ctDBComboBox->installEventFilter(this);
    }
    {
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, "ctPanelMargin", &ctPanelMargin);
        ctDBEditMargin = new QLineEdit(ctPanelMargin);
        ctDBEditMargin->setObjectName(QStringLiteral("ctDBEditMargin"));
        l->addRow(QStringLiteral("Скидка (%):"), ctDBEditMargin);
        if (header) {
            connect(ctDBEditMargin, &QLineEdit::editingFinished, this, [this] {
                if (ValueInColumnRange(ctDBEditMargin, Document->Header, QStringLiteral("_MARGIN_")))
                    return;
            });
            // Qt calls slots in the order they were connected. ctDBEditMarginExit reads the
            // discount back from the header, so it has to be connected after BindEdit, which ties
            // the edit to that column.
            BindEdit(ctDBEditMargin, header, QStringLiteral("_MARGIN_"));
            connect(ctDBEditMargin, &QLineEdit::editingFinished, this, [this] { ctDBEditMarginExit(); });
        }
        ctDBEditMargin->installEventFilter(this);
    }
    ctRefChoiceFrameNaSclad =
        frame("ctPanelNaSclad", &ctPanelNaSclad, "ctRefChoiceFrameNaSclad", QStringLiteral("На склад:"), header, "IDNASCLAD_");
    {
        auto* l = qobject_cast<QFormLayout*>(ctPanelNaSclad->layout());
        ctRefChoiceFrameNaMOL = new TRefChoiceFrame(ctPanelNaSclad);
        ctRefChoiceFrameNaMOL->setObjectName(QStringLiteral("ctRefChoiceFrameNaMOL"));
        l->addRow(QStringLiteral("МОЛ:"), ctRefChoiceFrameNaMOL);
        if (Column(header, QStringLiteral("IDNAMOL_"))) {
            ctRefChoiceFrameNaMOL->SetDataSource(header, QStringLiteral("IDNAMOL_"));
            ctRefChoiceFrameNaMOL->Init();
        }
        // Stays hidden until SetupCounterpartyPanels finds an operation with the movement flag
        // _ISVNPER_.
        ctPanelNaSclad->hide();
    }
    {
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, "ctPanelComission", &ctPanelComission);
        ctDBCheckBoxIsComission = new QCheckBox(QStringLiteral("Комиссия"), ctPanelComission);
        ctDBCheckBoxIsComission->setObjectName(QStringLiteral("ctDBCheckBoxIsComission"));
        l->addRow(ctDBCheckBoxIsComission);
        BindOwnCheck(ctDBCheckBoxIsComission, header, QStringLiteral("_ISCOMISS_"));
    }
    Q_UNUSED(journal);
    // Document-wide VAT settings recalculate every row.
    for (QCheckBox* box : {ctDBCheckBoxDocNDS, ctDBCheckBoxDocNDSVtc, ctDBCheckBoxIsNDSSeb})
        if (box)
            connect(box, &QCheckBox::clicked, this, [this, box] { VatCheckChanged(box); });
}

// Wires a row edit in three steps whose order counts, since Qt runs the slots in the order of
// connection: the range check, the binding to the column, the recalculation. With the
// recalculation first, RecalcRow would read the old stored value. The edit also joins
// FRowCalcEdits, by which eventFilter knows to take a snapshot of the row when the edit gets the
// focus.
void TD1301DocForm::BindRowCalcEdit(QLineEdit* edit, const QString& key)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows)
        return;
    // The column's range first: a value it cannot hold is refused and the stored value kept.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, key] { ValueInColumnRange(edit, Document->Rows, key); });
    BindEdit(edit, rows, key);
    // Then the row follows the value the user left (a value the edit refused leaves it modified).
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        if (!edit->isModified() && !FRecalculating)
            RecalcRow({});
    });
    edit->installEventFilter(this);
    FRowCalcEdits << edit;
}

bool TD1301DocForm::ValueInColumnRange(QLineEdit* edit, TDnDataSet* set, const QString& key)
{
    // The stored value stays; nothing is recalculated from the refused one.
    return ColumnRange::Accept(edit, set, key, [this] { ShowValues(); });
}

// Builds the row page from top to bottom: item, description, quantity, the two price groups, then
// groups needed only by some operations. Those start hidden, and LayOutByKind shows them when the
// operation's flags ask for them. At the end the page is attached to the row cursor, so check
// boxes and snapshot follow the current row.
void TD1301DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    auto* rowLayout = qobject_cast<QVBoxLayout*>(ctTabSheetGridElement->layout());
    auto* page = new QWidget(ctTabSheetGridElement);
    page->setObjectName(QStringLiteral("ctPanelElement"));
    auto* v = new QVBoxLayout(page);
    auto* top = new QFormLayout();
    v->addLayout(top);
    // Makes an edit, adds its line and binds it to a row column in one call. Pass enabled as false
    // for columns the form fills itself, such as the item's number and group or the batch.
    auto edit = [this, rows](QWidget* parent, QFormLayout* into, const char* name, const QString& caption,
                             const char* key, bool enabled) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        into->addRow(caption, e);
        if (rows)
            BindEdit(e, rows, QString::fromLatin1(key));
        if (!enabled)
            e->setEnabled(false);
        return e;
    };
    auto refFrame = [rows](QWidget* parent, QFormLayout* into, const char* name, const QString& caption,
                           const char* column, const QString& book = QString()) {
        // A frame whose column is absent from the rows is still created and returned, but stays
        // without a data source.
        auto* f = new TRefChoiceFrame(parent);
        f->setObjectName(QString::fromLatin1(name));
        into->addRow(caption, f);
        if (rows && Column(rows, QString::fromLatin1(column))) {
            if (!book.isEmpty())
                f->RefTableKey = book;
            f->SetDataSource(rows, QString::fromLatin1(column));
            f->Init();
        }
        return f;
    };
    ctDBEditNpp = edit(page, top, "ctDBEditNpp", QStringLiteral("№"), "_NPP_", true);
    // The item's line: the check box "from the book" (its hint says it) before the item frame.
    {
        auto* line = new QWidget(page);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        ctDBCheckBoxFromReference = new QCheckBox(QStringLiteral(" "), line);
        ctDBCheckBoxFromReference->setObjectName(QStringLiteral("ctDBCheckBoxFromReference"));
        ctDBCheckBoxFromReference->setToolTip(QStringLiteral("Номенклатуру брать из справочника"));
        ctDBCheckBoxFromReference->setAccessibleName(ctDBCheckBoxFromReference->toolTip());
        h->addWidget(ctDBCheckBoxFromReference);
        BindOwnCheck(ctDBCheckBoxFromReference, rows, QStringLiteral("_FROMREF_"));
        auto* into = new QFormLayout();
        into->setContentsMargins(0, 0, 0, 0);
        h->addLayout(into, 1);
        ctRefChoiceFrameNom = refFrame(line, into, "ctRefChoiceFrameNom", QString(), "IDNOM_", Kind.ItemBook);
        top->addRow(QStringLiteral("Номенкл.:"), line);
    }
    // Runs once an item has been chosen, and starts the chain that fills the row from the book.
    // The filter installed on the edit takes the snapshot on entry, so NomAtEnter still holds the
    // former item when that chain compares the two.
    ctRefChoiceFrameNom->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameNomExit(); };
    ctRefChoiceFrameNom->ctDBEdit->installEventFilter(this);
    {
        QFormLayout* l = AddFormPanel(page, top, "ctPanelNomForPrint", &ctPanelNomForPrint);
        refFrame(ctPanelNomForPrint, l, "ctRefChoiceFrameNomForPrint", QStringLiteral("Номекл. для печати:"), "IDNOMFP_",
                 Kind.ItemBook);
        ctPanelNomForPrint->hide();
    }

    ctGroupBoxDescr = new QGroupBox(QStringLiteral(" Описание "), page);
    ctGroupBoxDescr->setObjectName(QStringLiteral("ctGroupBoxDescr"));
    auto* descr = new QFormLayout(ctGroupBoxDescr);
    v->addWidget(ctGroupBoxDescr);
    ctDBEditNNomName = edit(ctGroupBoxDescr, descr, "ctDBEditNNomName", QStringLiteral("Ном.№:"), "_NNOMNAME_", false);
    ctDBEditGroupName = edit(ctGroupBoxDescr, descr, "ctDBEditGroupName", QStringLiteral("Группа:"), "_GROUPNAME_", false);
    ctRefChoiceFrameNomAccount = refFrame(ctGroupBoxDescr, descr, "ctRefChoiceFrameNomAccount", QStringLiteral("Сч.:"), "IDACC_");
    // The stock account is shown and not typed: ApplyNomenclatureToRow and CheckRowAccount set it
    // from the item or from the debit account.
    ctRefChoiceFrameNomAccount->ctDBEdit->setEnabled(false);
    ctRefChoiceFrameNomAccount->ctSpeedButton->setEnabled(false);
    {
        QFormLayout* l = AddFormPanel(ctGroupBoxDescr, descr, "ctPanelSeb", &ctPanelSeb);
        auto* row = new QWidget(ctPanelSeb);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        ctDBEditEltSebEd = new QLineEdit(row);
        ctDBEditEltSebEd->setObjectName(QStringLiteral("ctDBEditEltSebEd"));
        ctDBEditEltSeb = new QLineEdit(row);
        ctDBEditEltSeb->setObjectName(QStringLiteral("ctDBEditEltSeb"));
        h->addWidget(ctDBEditEltSebEd);
        h->addWidget(new QLabel(QStringLiteral("("), row));
        h->addWidget(ctDBEditEltSeb);
        h->addWidget(new QLabel(QStringLiteral(")"), row));
        // The remaining value for a fixed-asset disposal, the stock price for everything else;
        // both captions stand over the same two columns.
        l->addRow(IsFixedAssets && !IsReceipt ? QStringLiteral("Ост.ст.:") : QStringLiteral("Скл.цена:"), row);
        if (rows) {
            BindEdit(ctDBEditEltSebEd, rows, QStringLiteral("_SUMEDSEB_"));
            BindEdit(ctDBEditEltSeb, rows, QStringLiteral("_SUMSEB_"));
        }
        ctDBEditEltSebEd->setEnabled(false);
        ctDBEditEltSeb->setEnabled(false);
    }
    {
        QFormLayout* l = AddFormPanel(ctGroupBoxDescr, descr, "ctPanelPost", &ctPanelPost);
        ctDBEditPostNum = edit(ctPanelPost, l, "ctDBEditPostNum", QStringLiteral("Партия:"), "_POSTNUM_", false);
        ctDBEditPostDate = edit(ctPanelPost, l, "ctDBEditPostDate", QStringLiteral("от"), "_POSTDATE_", false);
    }
    refFrame(ctGroupBoxDescr, descr, "ctRefChoiceFrameVidNom", QStringLiteral("Вид.ном.:"), "IDVNOM_");
    {
        ctRefChoiceFrameKBK = refFrame(ctGroupBoxDescr, descr, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), "IDKBK_");
        TAppConsole* console = AppConsole();
        const bool budget = console && console->BudgetMode();
        // The form layout keeps the caption as a widget of its own, so hiding the frame alone
        // would leave "КБК:" standing in front of nothing.
        ctRefChoiceFrameKBK->setVisible(budget);
        if (QWidget* label = descr->labelForField(ctRefChoiceFrameKBK))
            label->setVisible(budget);
        ctRefChoiceFrameKBK->ctDBEdit->installEventFilter(this);
        ctRefChoiceFrameKBK->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKBKExit(); };
    }
    {
        QFormLayout* l = AddFormPanel(ctGroupBoxDescr, descr, "ctPanelNUSeb", &ctPanelNUSeb);
        ctDBEditEltNUSebEd = edit(ctPanelNUSeb, l, "ctDBEditEltNUSebEd", QStringLiteral("НУ:"), "_SNUEDSEB_", false);
        ctDBEditEltNUSeb = edit(ctPanelNUSeb, l, "ctDBEditEltNUSeb", QStringLiteral("("), "_SNUSEB_", false);
        // LayOutByKind shows this panel in tax accounting mode, in place of the batch panel.
        ctPanelNUSeb->hide();
        QFormLayout* d = AddFormPanel(ctGroupBoxDescr, descr, "ctPanelPRVR", &ctPanelPRVR);
        ctDBEditEltSumPR = edit(ctPanelPRVR, d, "ctDBEditEltSumPR", QStringLiteral("ПР:"), "_SUMPR_", true);
        ctDBEditEltSumVR = edit(ctPanelPRVR, d, "ctDBEditEltSumVR", QStringLiteral("ВР:"), "_SUMVR_", true);
        // Shown in tax accounting mode too, but only for receipts and disposals of goods.
        ctPanelPRVR->hide();
    }

    auto* colBox = new QGroupBox(QStringLiteral(" Кол-во "), page);
    colBox->setObjectName(QStringLiteral("ctGroupBoxCol"));
    auto* col = new QFormLayout(colBox);
    v->addWidget(colBox);
    {
        QFormLayout* l = AddFormPanel(colBox, col, "ctPanelBox", &ctPanelBox);
        ctDBEditBox = new QLineEdit(ctPanelBox);
        ctDBEditBox->setObjectName(QStringLiteral("ctDBEditBox"));
        l->addRow(QStringLiteral("Упаковок:"), ctDBEditBox);
        BindRowCalcEdit(ctDBEditBox, QStringLiteral("_BOX_"));
    }
    ctDBEditCol = new QLineEdit(colBox);
    ctDBEditCol->setObjectName(QStringLiteral("ctDBEditCol"));
    col->addRow(QStringLiteral("Кол-во:"), ctDBEditCol);
    BindRowCalcEdit(ctDBEditCol, QStringLiteral("_COL_"));
    {
        QFormLayout* l = AddFormPanel(colBox, col, "ctPanelNetto", &ctPanelNetto);
        ctDBEditNetto = edit(ctPanelNetto, l, "ctDBEditNetto", QStringLiteral("Вес:"), "_NETTO_", false);
    }
    // The unit is for display: ApplyNomenclatureToRow copies it from the item, so the edit is
    // disabled and its button hidden.
    if (rows && Column(rows, QStringLiteral("IDEIZM_"))) {
        auto* unit = refFrame(colBox, col, "ctRefChoiceFrameEIzm", QStringLiteral("Ед.изм."), "IDEIZM_");
        unit->ctDBEdit->setEnabled(false);
        unit->ctSpeedButton->hide();
    }

    // The two price groups: with discount for disposals, without for receipts.
    auto priceGroup = [this, page, v, rows](const char* name, bool prihod, QHash<QString, QLineEdit*>& edits,
                                            QCheckBox** noNds) {
        // Both groups are bound to the same row columns, so whichever one is visible edits the
        // same values, and switching groups loses nothing. The edits map leads from a column key
        // to this group's edit; UpdateCommandStates uses it to open and close single fields.
        auto* box = new QGroupBox(QStringLiteral(" Цены "), page);
        box->setObjectName(QString::fromLatin1(name));
        auto* l = new QFormLayout(box);
        v->addWidget(box);
        // The receipt group skips "_SUMBMRG_" and "_SUMMRG_", which leaves six of the eight lines.
        for (const TPriceColumn& c : kPriceColumns) {
            if (prihod && !c.InPrihod)
                continue;
            const QString key = QString::fromLatin1(c.Column);
            auto* e = new QLineEdit(box);
            e->setObjectName(QString::fromLatin1(c.Name) + (prihod ? QStringLiteral("Prihod") : QString()));
            if (key == QStringLiteral("_STNDS_")) {
                // "нет" beside the rate.
                auto* line = new QWidget(box);
                auto* h = new QHBoxLayout(line);
                h->setContentsMargins(0, 0, 0, 0);
                e->setParent(line);
                h->addWidget(e, 1);
                *noNds = new QCheckBox(QStringLiteral("нет"), line);
                (*noNds)->setObjectName(prihod ? QStringLiteral("ctDBCheckBoxNoNdsPrihod") : QStringLiteral("ctDBCheckBoxNoNds"));
                // Hidden until UpdateCommandStates finds a document with VAT and a zero rate in
                // the current row.
                h->addWidget(*noNds);
                (*noNds)->hide();
                l->addRow(QString::fromUtf8(c.Caption), line);
            } else {
                l->addRow(QString::fromUtf8(c.Caption), e);
            }
            if (c.Typed)
                BindRowCalcEdit(e, key);
            else {
                if (rows)
                    BindEdit(e, rows, key);
                e->setEnabled(false);
            }
            edits.insert(key, e);
        }
        return box;
    };
    ctGroupBoxPrice = priceGroup("ctGroupBoxPrice", false, PriceEdits, &ctDBCheckBoxNoNds);
    ctGroupBoxPrihod = priceGroup("ctGroupBoxPrihod", true, PrihodEdits, &ctDBCheckBoxNoNdsPrihod);
    if (HasNoVatFlag) {
        // Two boxes on one column: the one in the hidden group is kept equal by ShowOwnChecks. For
        // a bill neither is bound, and UpdateCommandStates keeps both hidden.
        BindOwnCheck(ctDBCheckBoxNoNds, rows, QStringLiteral("_ISNONDS_"));
        BindOwnCheck(ctDBCheckBoxNoNdsPrihod, rows, QStringLiteral("_ISNONDS_"));
    }

    ctGroupBoxTN = new QGroupBox(QStringLiteral(" Торговая наценка"), page);
    ctGroupBoxTN->setObjectName(QStringLiteral("ctGroupBoxTN"));
    {
        auto* l = new QFormLayout(ctGroupBoxTN);
        ctDBEditSumTnPercent = new QLineEdit(ctGroupBoxTN);
        ctDBEditSumTnPercent->setObjectName(QStringLiteral("ctDBEditSumTnPercent"));
        ctDBEditSumTn = new QLineEdit(ctGroupBoxTN);
        ctDBEditSumTn->setObjectName(QStringLiteral("ctDBEditSumTn"));
        l->addRow(QStringLiteral("Процент:"), ctDBEditSumTnPercent);
        l->addRow(QStringLiteral("Сумма:"), ctDBEditSumTn);
        BindRowCalcEdit(ctDBEditSumTnPercent, QStringLiteral("_SUMTNPRCT_"));
        BindRowCalcEdit(ctDBEditSumTn, QStringLiteral("_SUMTN_"));
    }
    v->addWidget(ctGroupBoxTN);
    ctGroupBoxTN->hide();

    ctPanelSotr = new QWidget(page);
    ctPanelSotr->setObjectName(QStringLiteral("ctPanelSotr"));
    {
        auto* l = new QFormLayout(ctPanelSotr);
        l->setContentsMargins(0, 0, 0, 0);
        ctRefChoiceFrameSotr = new TRefChoiceFrame(ctPanelSotr);
        ctRefChoiceFrameSotr->setObjectName(QStringLiteral("ctRefChoiceFrameSotr"));
        const QString kind = Document ? Document->Kind : QString();
        l->addRow(kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") ? QStringLiteral("Сотрудник:") : QStringLiteral("Кому выдано:"),
                  ctRefChoiceFrameSotr);
        if ((kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") || kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) && rows &&
            Column(rows, QStringLiteral("IDLK_"))) {
            ctRefChoiceFrameSotr->RefTableKey = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
            ctRefChoiceFrameSotr->SetDataSource(rows, QStringLiteral("IDLK_"));
            ctRefChoiceFrameSotr->Init();
        }
    }
    v->addWidget(ctPanelSotr);
    ctPanelSotr->hide();

    ctGroupBoxExp = new QGroupBox(QStringLiteral(" Эксплуатация "), page);
    ctGroupBoxExp->setObjectName(QStringLiteral("ctGroupBoxExp"));
    {
        auto* l = new QFormLayout(ctGroupBoxExp);
        edit(ctGroupBoxExp, l, "ctDBEditDExpMonth", QStringLiteral("Срок (мес.)"), "_DEXPMONTH_", true);
        edit(ctGroupBoxExp, l, "ctDBEditSumSp", QStringLiteral("Сумма списания"), "_SUMSP_", Document && Document->Kind != QStringLiteral("ВЫБЫТИЕ_МПЗ"));
        edit(ctGroupBoxExp, l, "ctDBEditDExpIn", QStringLiteral("Дата ввода"), "_DEXPIN_", true);
        auto* exp = new QCheckBox(QStringLiteral("Списывать при вводе в эксплуатацию"), ctGroupBoxExp);
        exp->setObjectName(QStringLiteral("ctDBCheckBoxExp"));
        l->addRow(exp);
        BindOwnCheck(exp, rows, QStringLiteral("_ISSPEXP_"));
    }
    v->addWidget(ctGroupBoxExp);
    ctGroupBoxExp->hide();
    ctGroupBoxIsOutExp = new QGroupBox(QStringLiteral(" Эксплуатация "), page);
    ctGroupBoxIsOutExp->setObjectName(QStringLiteral("ctGroupBoxIsOutExp"));
    {
        auto* l = new QFormLayout(ctGroupBoxIsOutExp);
        // _SUMSP_ also has an edit in ctGroupBoxExp. LayOutByKind shows that group for the
        // operation flag _ISINEXP_ and this one for _ISOUTEXP_.
        edit(ctGroupBoxIsOutExp, l, "ctDBEditSumSpOut", QStringLiteral("Амортизировано:"), "_SUMSP_", true);
    }
    v->addWidget(ctGroupBoxIsOutExp);
    ctGroupBoxIsOutExp->hide();

    ctGroupBoxGTD = new QGroupBox(QStringLiteral(" ГТД "), page);
    ctGroupBoxGTD->setObjectName(QStringLiteral("ctGroupBoxGTD"));
    {
        auto* l = new QFormLayout(ctGroupBoxGTD);
        edit(ctGroupBoxGTD, l, "ctDBEditCountry", QStringLiteral("Страна происхождения:"), "_COUNTRY_", true);
        edit(ctGroupBoxGTD, l, "ctDBEditGTD", QStringLiteral("ГТД:"), "_GTD_", true);
    }
    v->addWidget(ctGroupBoxGTD);
    ctGroupBoxGTD->setVisible(IsGoods);
    // The page goes in before the last item of the layout, which thus stays at the bottom. With an
    // empty layout the index would be -1, which Qt takes as the end.
    if (rowLayout)
        rowLayout->insertWidget(rowLayout->count() - 1, page);
    if (rows)
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) {
            // Another row brings its own flags, and the snapshot has to move with the cursor;
            // otherwise the next edit would be compared with the row just left.
            ShowOwnChecks();
            SnapshotRow();
        });
}

// Builds the invoice and commission pages and adds to the information page. The panels for
// receipts and for disposals are both made, whatever the kind, and LayOutByKind shows one of them.
// Shared columns such as _OPLDATE_, _NDSCODE_ and _ISMAKEENT_ therefore have a control in each
// panel.
void TD1301DocForm::BuildInvoicePages()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    auto edit = [this](QWidget* parent, QFormLayout* into, const char* name, const QString& caption, TDnDataSet* set,
                       const char* key) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        into->addRow(caption, e);
        if (set)
            BindEdit(e, set, QString::fromLatin1(key));
        return e;
    };
    auto check = [this](QWidget* parent, QFormLayout* into, const char* name, const QString& caption, TDnDataSet* set,
                        const char* key) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        into->addRow(c);
        BindOwnCheck(c, set, QString::fromLatin1(key));
        return c;
    };
    // Page "СФ".
    ctTabSheetSF = new QWidget(ctPageControl);
    ctTabSheetSF->setObjectName(QStringLiteral("ctTabSheetSF"));
    auto* sf = new QFormLayout(ctTabSheetSF);
    auto* xs = new TAnalitFrame(ctTabSheetSF);
    // HOperChanged and SetupCounterpartyPanels find this frame by its object name, so the name
    // must not change on its own.
    xs->setObjectName(QStringLiteral("ctAnalitFrameXS"));
    sf->addRow(xs);
    BindInvoiceAccountFrame(xs);
    auto* numRow = new QWidget(ctTabSheetSF);
    auto* h = new QHBoxLayout(numRow);
    h->setContentsMargins(0, 0, 0, 0);
    ctDBEditSFNum = new QLineEdit(numRow);
    ctDBEditSFNum->setObjectName(QStringLiteral("ctDBEditSFNum"));
    ctDBEditSFDate = new QLineEdit(numRow);
    ctDBEditSFDate->setObjectName(QStringLiteral("ctDBEditSFDate"));
    auto button = [numRow](const char* name, const QString& hint, const QString& text) {
        auto* b = new QToolButton(numRow);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setText(text);
        return b;
    };
    ctSpeedButtonNewSFNum = button("ctSpeedButtonNewSFNum", QStringLiteral("Сформировать новый номер СФ"), QStringLiteral("N"));
    ctSpeedButtonMaxSFNum = button("ctSpeedButtonMaxSFNum", QStringLiteral("Показать текущий номер СФ в журнале документов"),
                                   QStringLiteral("?"));
    ctSpeedButtonNewSFNumNakl = button("ctSpeedButtonNewSFNumNakl", QStringLiteral("СФ = № накладной"), QStringLiteral("="));
    h->addWidget(new QLabel(QStringLiteral("№ СФ: "), numRow));
    h->addWidget(ctDBEditSFNum);
    h->addWidget(ctSpeedButtonNewSFNum);
    h->addWidget(ctSpeedButtonMaxSFNum);
    h->addWidget(ctSpeedButtonNewSFNumNakl);
    h->addWidget(new QLabel(QStringLiteral("дата"), numRow));
    h->addWidget(ctDBEditSFDate);
    sf->addRow(numRow);
    if (journal) {
        BindEdit(ctDBEditSFNum, journal, QStringLiteral("_SFNUM_"));
        BindEdit(ctDBEditSFDate, journal, QStringLiteral("_SFDATE_"));
    }
    // With the filter, Insert in the number edit fills in the document's number, and entering the
    // date edit supplies a missing date.
    ctDBEditSFNum->installEventFilter(this);
    ctDBEditSFDate->installEventFilter(this);
    QFormLayout* prihod = AddFormPanel(ctTabSheetSF, sf, "ctPanelPrihod", &ctPanelPrihod);
    auto* opr = edit(ctPanelPrihod, prihod, "ctDBEditOprDate", QStringLiteral("Оприходов.:"), header, "_OPRDATE_");
    // Lets eventFilter offer the document's date when the user enters this edit without a valid
    // date in it.
    opr->installEventFilter(this);
    edit(ctPanelPrihod, prihod, "ctDBEditOplDatePrihod", QStringLiteral("Оплачено:"), header, "_OPLDATE_");
    check(ctPanelPrihod, prihod, "ctDBCheckBoxIsMakeEntPrihod", QStringLiteral("Не формировать проводки"), header, "_ISMAKEENT_");
    edit(ctPanelPrihod, prihod, "ctDBEditSFPNum", QStringLiteral("№ СФ пост.:"), header, "_SFPNUM_");
    edit(ctPanelPrihod, prihod, "ctDBEditSFPDate", QStringLiteral("от"), header, "_SFPDATE_");
    edit(ctPanelPrihod, prihod, "ctDBEditNDSCodePrihod", QStringLiteral("Код вида операции:"), header, "_NDSCODE_");
    QFormLayout* rashod = AddFormPanel(ctTabSheetSF, sf, "ctPanelRashod", &ctPanelRashod);
    edit(ctPanelRashod, rashod, "ctDBEditOplDateRashod", QStringLiteral("Оплачено:"), header, "_OPLDATE_");
    edit(ctPanelRashod, rashod, "ctDBEditPDNum", QStringLiteral("№ пл.док.:"), header, "_PDNUM_");
    edit(ctPanelRashod, rashod, "ctDBEditPDDate", QStringLiteral("от"), header, "_PDDATE_");
    edit(ctPanelRashod, rashod, "ctDBEditPDDescr", QStringLiteral("Пл.док-т:"), header, "_PDDESCR_");
    check(ctPanelRashod, rashod, "ctDBCheckBoxIsGiven", QStringLiteral("Выдано покупателю"), header, "_ISGIVEN_");
    check(ctPanelRashod, rashod, "ctDBCheckBoxIsMakeEntRashod", QStringLiteral("Не формировать проводки"), header, "_ISMAKEENT_");
    edit(ctPanelRashod, rashod, "ctDBEditNDSCodeRashod", QStringLiteral("Код вида операции:"), header, "_NDSCODE_");
    edit(ctPanelRashod, rashod, "ctDBEditDateVist", QStringLiteral("Выставлено:"), header, "_DATEVIST_");
    ctPageControl->addTab(ctTabSheetSF, QStringLiteral("СФ"));

    // Page "Комиссия".
    ctTabSheetComission = new QWidget(ctPageControl);
    ctTabSheetComission->setObjectName(QStringLiteral("ctTabSheetComission"));
    auto* com = new QFormLayout(ctTabSheetComission);
    edit(ctTabSheetComission, com, "ctDBEditComPrNum", QStringLiteral("№ приказа:"), header, "_COMPRNUM_");
    edit(ctTabSheetComission, com, "ctDBEditComPrDate", QStringLiteral("дата"), header, "_COMPRDATE_");
    // The chairman and four members.
    for (int n = 0; n <= 4; ++n) {
        // n joins the frame to its column: n = 0 gives ctRefChoiceFrameLK0 on IDLK0_, and n = 4
        // gives ctRefChoiceFrameLK4 on IDLK4_.
        auto* frame = new TRefChoiceFrame(ctTabSheetComission);
        frame->setObjectName(QStringLiteral("ctRefChoiceFrameLK%1").arg(n));
        com->addRow(n == 0 ? QStringLiteral("Председатель:") : QStringLiteral("Чл.комиссии:"), frame);
        const QString column = QStringLiteral("IDLK%1_").arg(n);
        if (Column(header, column)) {
            frame->SetDataSource(header, column);
            frame->Init();
        }
        ctRefChoiceFramesCommission << frame;
    }
    ctPageControl->addTab(ctTabSheetComission, QStringLiteral("Комиссия"));

    // Page "Информация": consignor and consignee.
    {
        // The base may leave this page without a layout; a vertical one is then made, so there is
        // something to add the panel to.
        QLayout* info = ctTabSheetInfo->layout() ? ctTabSheetInfo->layout() : new QVBoxLayout(ctTabSheetInfo);
        auto* panel = new QWidget(ctTabSheetInfo);
        auto* l = new QFormLayout(panel);
        for (auto [frame, name, caption, column] :
             {std::tuple{&ctRefChoiceFrameGRO, "ctRefChoiceFrameGRO", "Гр.отправитель:", "IDGRO_"},
              std::tuple{&ctRefChoiceFrameGRP, "ctRefChoiceFrameGRP", "Гр.получатель:", "IDGRP_"}}) {
            *frame = new TRefChoiceFrame(panel);
            (*frame)->setObjectName(QString::fromLatin1(name));
            l->addRow(QString::fromUtf8(caption), *frame);
            if (Column(header, QString::fromLatin1(column))) {
                (*frame)->SetDataSource(header, QString::fromLatin1(column));
                (*frame)->Init();
            }
        }
        // A box layout takes the panel at its top, and the advances right under it below. Another
        // kind of layout can only append, so there they come after what the page already holds.
        if (auto* box = qobject_cast<QBoxLayout*>(info))
            box->insertWidget(0, panel);
        else
            info->addWidget(panel);
        // The advances to offset and the mark of the offset made, after the consignor and consignee.
        ctGroupBoxZAvans = new QGroupBox(QStringLiteral(" Зачесть авансы "), ctTabSheetInfo);
        ctGroupBoxZAvans->setObjectName(QStringLiteral("ctGroupBoxZAvans"));
        auto* g = new QVBoxLayout(ctGroupBoxZAvans);
        ctDBGridOther = new TDnDBGrid(ctGroupBoxZAvans);
        ctDBGridOther->setObjectName(QStringLiteral("ctDBGridOther"));
        g->addWidget(ctDBGridOther);
        ctDBCheckBoxIsZAvans = new QCheckBox(QStringLiteral("Зачет аванса произведен"), ctTabSheetInfo);
        ctDBCheckBoxIsZAvans->setObjectName(QStringLiteral("ctDBCheckBoxIsZAvans"));
        // Bound like the other flags of the form, so it turns disabled by itself for a kind whose
        // header lacks _ISZAVANS_.
        BindOwnCheck(ctDBCheckBoxIsZAvans, header, QStringLiteral("_ISZAVANS_"));
        if (auto* box = qobject_cast<QBoxLayout*>(info)) {
            box->insertWidget(1, ctGroupBoxZAvans);
            box->insertWidget(2, ctDBCheckBoxIsZAvans);
        } else {
            info->addWidget(ctGroupBoxZAvans);
            info->addWidget(ctDBCheckBoxIsZAvans);
        }
    }
}

// Collects the standard commands and those of this form in one table, makes Commands from it, and
// then connects buttons and actions. Code that asks Commands for an action has to come after its
// creation.
void TD1301DocForm::BuildCommands()
{
    // The standard handler for adding a row is replaced in the table before Commands is built, so
    // the command goes through the warehouse check and the row defaults of cmdAddElementExecute.
    QList<TDocFormCommand> table = StandardTableCommands(this);
    for (TDocFormCommand& c : table)
        if (QLatin1String(c.Name) == QLatin1String("cmdAddElement"))
            c.Handler = [this] { cmdAddElementExecute(); };
    // Commands of other work on the document (selection, settlements, import, fill) are kept in
    // their places of the menu and stay off until that work is available.
    auto off = [](const char* name, const QString& caption, int group, int place = 0, const QString& icon = QString()) {
        return TDocFormCommand{name, caption, QString(), icon, group, place, nullptr, nullptr};
    };
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0) << StandardCommand(this, "cmdDocOsn", 4, 0)
          << TDocFormCommand{"cmdCheckAvans", QStringLiteral("Расчеты с контрагентом"), QString(), QString(), 4, 0,
                             [this] { GoodsAdvances::CheckAvans(this); }, nullptr}
          << StandardCommand(this, "cmdPrintDocument", 5, 30) << StandardCommand(this, "cmdAbout", 5, 60)
          << StandardCommand(this, "cmdEntries", 6, 41) << StandardCommand(this, "cmdPrintBuhSpravka", 6, 31)
          << TDocFormCommand{"cmdReplaceSFNum", QStringLiteral("Установить № СФ"), QString(), QStringLiteral("JURSFRASH"), 7, 51,
                             [this] { cmdReplaceSFNumExecute(); }, nullptr}
          << TDocFormCommand{"cmdCheckAnalit", QStringLiteral("Синхронизация"), QString(), QStringLiteral("CHECKANALIT"), 7, 50,
                             [this] { cmdCheckAnalitExecute(); }, nullptr}
          << TDocFormCommand{"cmdImportGrid", QStringLiteral("Импорт данных"), QString(), QString(), 8, 0,
                             [this] { GoodsFills::ImportGrid(this); }, nullptr}
          << TDocFormCommand{"cmdSelectAll", QStringLiteral("Заполнить"), QString(), QString(), 8, 0,
                             [this] { GoodsFills::SelectAll(this); }, nullptr};
    // Once Commands is set, eventFilter and the idle handler stop leaving everything to the base
    // and begin to use the form's own controls.
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    GoodsFills::BuildSelection(this);
    if (QAction* a = Commands->Action(QStringLiteral("cmdCheckAvans"))) {
        a->setToolTip(QStringLiteral("Расчеты с контрагентом"));
        // Off until an idle pass in the active window asks GoodsAdvances::CheckAvansAllowed.
        a->setEnabled(false);
    }
    GoodsAdvances::BuildAdvancesGroup(this);
    GoodsFills::BuildReconciliationButton(this);

    auto own = [this](QAction** action, const char* name, const QString& caption, const QString& hint) {
        *action = new QAction(caption, this);
        (*action)->setObjectName(QString::fromLatin1(name));
        (*action)->setToolTip(hint);
        addAction(*action);
    };
    own(&cmdInsertDog, "cmdInsertDog", QStringLiteral("Новый договор"), QStringLiteral("Новый договор"));
    own(&cmdNewSFDog, "cmdNewSFDog", QStringLiteral("Сформировать номер СФ"), QStringLiteral("Сформировать номер СФ"));
    own(&cmdMaxSFDog, "cmdMaxSFDog", QStringLiteral("Текущий номер СФ"), QStringLiteral("Текущий номер СФ в журнале документов"));
    connect(cmdInsertDog, &QAction::triggered, this, [this] { cmdInsertDogExecute(); });
    // The sender passed along decides where the number comes from: only ctSpeedButtonNewSFNum
    // takes one from the numbering, while this action and the "=" button copy the document's
    // number.
    connect(cmdNewSFDog, &QAction::triggered, this, [this] { cmdNewSFDogExecute(cmdNewSFDog); });
    connect(cmdMaxSFDog, &QAction::triggered, this, [this] { cmdMaxSFDogExecute(); });
    connect(ctSpeedButtonInsDog, &QToolButton::clicked, cmdInsertDog, &QAction::trigger);
    connect(ctSpeedButtonNewSFNum, &QToolButton::clicked, this, [this] { cmdNewSFDogExecute(ctSpeedButtonNewSFNum); });
    connect(ctSpeedButtonNewSFNumNakl, &QToolButton::clicked, this, [this] { cmdNewSFDogExecute(ctSpeedButtonNewSFNumNakl); });
    connect(ctSpeedButtonMaxSFNum, &QToolButton::clicked, cmdMaxSFDog, &QAction::trigger);
}

// Arranges panels by kind, operation and accounting mode. It runs in the constructor and again
// from HOperChanged, and later blocks override earlier ones: the tax block hides the batch panel
// whatever the kind's block did. SetupCounterpartyPanels must run after it to settle the price
// groups of disposals.
void TD1301DocForm::LayOutByKind()
{
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    const bool taxMode = console && console->TaxAccounting();
    const QString kind = Document ? Document->Kind : QString();
    // Bills: no invoice page, no commission, "= СФ" not typed.
    if (IsBill) {
        // The tab is hidden and the page itself kept, so the controls on it stay valid for code
        // that uses them without asking for the kind.
        ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetSF), false);
        ctDBCheckBoxIsDogSF->setEnabled(false);
        ctPanelComission->hide();
    }
    ctPanelPrihod->setVisible(IsReceipt);
    ctPanelRashod->setVisible(!IsReceipt);
    // The user cannot change the source of the item here. For receipts cmdAddElementExecute sets
    // the flag to "1" itself when a row is added.
    if (IsReceipt || IsFixedAssets)
        ctDBCheckBoxFromReference->setEnabled(false);
    // Price type: not for fixed assets, not for receipts.
    ctPanelTypePrice->setVisible(!IsFixedAssets && !IsReceipt);
    if (IsFixedAssets) {
        ctPanelMargin->hide();
        ctPanelPost->hide();
        ctGroupBoxPrice->hide();
        ctGroupBoxPrihod->show();
        ctPanelBox->hide();
        ctPanelNetto->hide();
        // Leaves the valuation visible only for fixed-asset disposals outside budget mode.
        if (budget || IsReceipt)
            ctPanelSeb->hide();
        if (IsReceipt) {
            ctPanelSclad->hide();
            ctPanelComission->hide();
            ctGroupBoxDescr->hide();
        }
        ctDBCheckBoxIsNDSSeb->setVisible(IsReceipt);
    } else if (IsReceipt) {
        ctGroupBoxPrice->hide();
        ctGroupBoxPrihod->show();
        ctPanelMargin->hide();
        ctPanelComission->hide();
        ctPanelPost->hide();
        ctDBCheckBoxIsNDSSeb->show();
    } else {
        // Only the plain price group is put away here. For a disposal that is not a movement,
        // SetupCounterpartyPanels then chooses between the groups by whether the operation has a
        // counterparty.
        ctGroupBoxPrihod->hide();
        ctDBCheckBoxIsNDSSeb->hide();
    }
    // Tax accounting: the tax valuation instead of the batch; differences for goods.
    if (!IsFixedAssets && taxMode) {
        ctPanelPost->hide();
        ctPanelNUSeb->show();
        ctPanelPRVR->setVisible(kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
    }
    // Materials put into use or taken out of use.
    const bool mpz = kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ") || kind == QStringLiteral("ВЫБЫТИЕ_МПЗ");
    // Both groups are set in either direction, so a change of operation can also take them away
    // again.
    ctGroupBoxExp->setVisible(mpz && OperationFlag("_ISINEXP_"));
    ctGroupBoxIsOutExp->setVisible(mpz && OperationFlag("_ISOUTEXP_"));
    // Trade markup of goods receipts and disposals.
    TradeMarkup = (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) && OperationFlag("_ISTN_");
    // TradeMarkup is kept as a member because the calculation needs it too: RowContext passes it
    // on, and WriteRow leaves _SUMTN_ out when it is false.
    ctGroupBoxTN->setVisible(TradeMarkup);
    SetupRecipientPanel();
    // The row debit account is the operation's where the user may not change it.
    const bool gridMpz = console && Text(console->UserOptionByKey(QStringLiteral("_ISGRIDMPZ_"))) == QStringLiteral("1");
    if (!gridMpz && (budget || IsFixedAssets || !IsReceipt) && ctAnalitFrameEltBS && ctAnalitFrameEltBS->ctAccountFrame) {
        // The account's edit and button; its analytics follow the account edit.
        ctAnalitFrameEltBS->ctAccountFrame->ctDBEdit->setEnabled(false);
        ctAnalitFrameEltBS->ctAccountFrame->ctSpeedButton->setEnabled(false);
        ctAnalitFrameEltBS->UpdateAnalitControls();
    }
}

// ---------------------------------------------------------------------------------------------
// Values

QString TD1301DocForm::JournalText(const QString& key)
{
    TDnDataSet* j = Document ? Document->JournalRecord : nullptr;
    // An absent document, record or column gives an empty string, the same as an empty value. A
    // test such as != "0" therefore also holds for a missing column, and SetValue then ignores the
    // write.
    return j && j->RecordCount() > 0 && Column(j, key) ? Text(j->GetFieldValue(key)) : QString();
}

// The same for the header: a missing column reads as an empty string, so it counts neither as "1"
// nor as "0".
QString TD1301DocForm::HeaderText(const QString& key)
{
    TDnDataSet* h = Document ? Document->Header : nullptr;
    return h && h->RecordCount() > 0 && Column(h, key) ? Text(h->GetFieldValue(key)) : QString();
}

// Only the text "1" counts as set; an empty value or any other text is false.
bool TD1301DocForm::OperationFlag(const char* key)
{
    return Text(OperationValue(QString::fromLatin1(key))) == QStringLiteral("1");
}

// Looks the current row's item up in the book that the item frame already holds, without opening a
// data set as BookValue does. The value is empty when there is no row, no item or no such column
// in the book.
cds::Value TD1301DocForm::ItemValue(const QString& key)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TReference* book = ctRefChoiceFrameNom ? ctRefChoiceFrameNom->Reference.data() : nullptr;
    if (!rows || rows->RecordCount() == 0 || !book || !book->MainDataSet)
        return {};
    const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (id == 0)
        return {};
    TDnDataSet* items = book->MainDataSet;
    if (!Column(items, key))
        return {};
    return items->LookupFieldValue(key, QStringLiteral("_ID_"), cds::Value(id));
}

// Copies the stored amounts of the current row into a plain struct. It reads the data set and not
// the edits, so typed text has to be stored first. Without a row the struct is returned as
// constructed.
TGoodsRow TD1301DocForm::CurrentRow()
{
    TGoodsRow r;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return r;
    // A column the kind does not have counts as 0, so one calculation can serve all kinds.
    auto v = [rows](const char* key) {
        const QString k = QString::fromLatin1(key);
        return Column(rows, k) ? rows->GetFieldValue(k).toDouble() : 0.0;
    };
    r.Box = v("_BOX_");
    r.Col = v("_COL_");
    r.SumEd = v("_SUMED_");
    r.SumBMrg = v("_SUMBMRG_");
    r.SumMrg = v("_SUMMRG_");
    r.Sum = v("_SUM_");
    r.StNds = v("_STNDS_");
    r.Nds = v("_NDS_");
    r.Netto = v("_NETTO_");
    r.SumEdFree = v("_SUMEDFREE_");
    r.SumFree = v("_SUMFREE_");
    r.SumEdSeb = v("_SUMEDSEB_");
    r.SumSeb = v("_SUMSEB_");
    r.SnuEdSeb = v("_SNUEDSEB_");
    r.SnuSeb = v("_SNUSEB_");
    r.SumNedAm = v("_SUMNEDAM_");
    r.SumNAm = v("_SUMNAM_");
    r.SumTnPrct = v("_SUMTNPRCT_");
    r.SumTn = v("_SUMTN_");
    r.SumSp = v("_SUMSP_");
    return r;
}

// Gathers what the calculation needs besides the row itself: kind, VAT mode, discount, currency
// rate, operation flags and item values. It is built anew for each recalculation and so reflects
// the settings of that moment. ItemTypePrice is not filled here; RecalcRow adds it when the price
// type has to supply the price.
TGoodsRowContext TD1301DocForm::RowContext()
{
    TGoodsRowContext c;
    TAppConsole* console = AppConsole();
    const QString kind = Document ? Document->Kind : QString();
    c.Goods = IsGoods;
    c.Materials = IsMaterials;
    c.FixedAssets = IsFixedAssets;
    c.Receipt = IsReceipt;
    c.MaterialsDisposal = kind == QStringLiteral("ВЫБЫТИЕ_МПЗ");
    c.VatOn = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1");
    c.VatIncluded = JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1");
    c.VatIntoStock = HeaderText(QStringLiteral("_ISNDSSEB_")) == QStringLiteral("1");
    c.Margin = Document && Document->Header && Column(Document->Header, QStringLiteral("MARGIN_"))
                   ? Document->Header->GetFieldValue(QStringLiteral("_MARGIN_")).toDouble()
                   : 0;
    c.CurrencyRate = Document ? Document->DocCurrencyRate() : 1;
    // The calculation is given 1 in place of a zero rate.
    if (c.CurrencyRate == 0)
        c.CurrencyRate = 1;
    c.BudgetMode = console && console->BudgetMode();
    c.TradeMarkup = TradeMarkup;
    if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") && console && Document && Document->Rows) {
        QString method;
        // The method depends on the legal entity and on the item, so it has to be asked for each
        // row; only goods receipts need it.
        console->WriteOffMethod(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                                RefIdOf(Document->Rows->GetFieldValue(QStringLiteral("_IDNOM_"))), true, method);
        c.RetailValued = method.trimmed() == QStringLiteral("7");
    }
    c.WritesOff = OperationFlag("_ISSPISAN_");
    c.TypeOper = Text(OperationValue(QStringLiteral("_TYPEOPER_")));
    c.NuKfSeb = OperationValue(QStringLiteral("_NUKFSEB_")).toDouble();
    c.OutOfUse = OperationFlag("_ISOUTEXP_");
    c.ItemEdinBox = ItemValue(QStringLiteral("_EDINBOX_")).toDouble();
    c.ItemNetto = ItemValue(QStringLiteral("_NETTO_")).toDouble();
    c.ItemPlanSeb = ItemValue(QStringLiteral("_PLANSEB_")).toDouble();
    c.ItemTnPercent = ItemValue(QStringLiteral("_TNPERCENT_")).toDouble();
    return c;
}

// ---------------------------------------------------------------------------------------------
// Row calculation

void TD1301DocForm::SnapshotRow()
{
    // The base for the next comparison: RecalcRow hands RowAtEnter to the calculation beside the
    // present row, and ApplyNomenclatureToRow compares NomAtEnter with the item to tell a new
    // choice from a repeated one.
    RowAtEnter = CurrentRow();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    NomAtEnter = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) : 0;
}

// Writes only changed sums, in two passes. With main false it stores the derived columns, such as
// net prices, valuation, weight and markup percent; with main true it adds quantities, prices,
// discount and VAT, about which the user may have been asked. One call edits and posts the row at
// most once, and Modified is set only when something was written.
void TD1301DocForm::WriteRow(const TGoodsRow& r, bool main)
{
    TDnDataSet* rows = Document->Rows;
    // Read again from the data set, because the second pass follows a first one that has already
    // stored part of the same result.
    const TGoodsRow old = CurrentRow();
    TSumChanges values = {
        {"_NETTO_", {old.Netto, r.Netto}},         {"_SUMEDFREE_", {old.SumEdFree, r.SumEdFree}},
        {"_SUMFREE_", {old.SumFree, r.SumFree}},   {"_SUMEDSEB_", {old.SumEdSeb, r.SumEdSeb}},
        {"_SUMSEB_", {old.SumSeb, r.SumSeb}},      {"_SNUEDSEB_", {old.SnuEdSeb, r.SnuEdSeb}},
        {"_SNUSEB_", {old.SnuSeb, r.SnuSeb}},      {"_SUMSP_", {old.SumSp, r.SumSp}},
        {"_SUMNEDAM_", {old.SumNedAm, r.SumNedAm}}, {"_SUMNAM_", {old.SumNAm, r.SumNAm}},
        {"_SUMTNPRCT_", {old.SumTnPrct, r.SumTnPrct}}};
    if (main) {
        values << std::pair{"_BOX_", std::pair{old.Box, r.Box}} << std::pair{"_COL_", std::pair{old.Col, r.Col}}
               << std::pair{"_SUMED_", std::pair{old.SumEd, r.SumEd}}
               << std::pair{"_SUMBMRG_", std::pair{old.SumBMrg, r.SumBMrg}}
               << std::pair{"_SUMMRG_", std::pair{old.SumMrg, r.SumMrg}} << std::pair{"_SUM_", std::pair{old.Sum, r.Sum}}
               << std::pair{"_STNDS_", std::pair{old.StNds, r.StNds}} << std::pair{"_NDS_", std::pair{old.Nds, r.Nds}};
        if (TradeMarkup)
            values << std::pair{"_SUMTN_", std::pair{old.SumTn, r.SumTn}};
    }
    // Tells whether the set is already being edited, so that the flag below joins the same Edit
    // and Post and does not open a second one.
    bool edited = EditChangedSums(rows, values, GoodsRowRound);
    // A row with a nonzero rate cannot keep the mark "нет": 20 in _STNDS_ puts _ISNONDS_ back to
    // "0" together with the sums.
    if (main && HasNoVatFlag && r.StNds != 0 && Column(rows, QStringLiteral("ISNONDS_")) &&
        Text(rows->GetFieldValue(QStringLiteral("_ISNONDS_"))) != QStringLiteral("0")) {
        if (!edited)
            rows->Edit();
        edited = true;
        rows->SetFieldValue(QStringLiteral("_ISNONDS_"), cds::Value(QStringLiteral("0")));
    }
    if (edited) {
        rows->Post();
        Modified = true;
    }
}

// Recalculates the current row from its stored values, the snapshot and the context. Derived
// columns are written at once; the main ones too unless the result reports a conflict, which is
// put to the user. True means that the main columns were written. False covers a read-only or
// empty document, a row whose main sums did not change, and a refusal.
bool TD1301DocForm::RecalcRow(const TGoodsRowOptions& options)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || !rows || rows->RecordCount() == 0)
        return false;
    const TGoodsRow row = CurrentRow();
    TGoodsRowContext ctx = RowContext();
    if (options.PriceFromPriceType && ctRefChoiceFrameNom->Reference && ctRefChoiceFrameNom->Reference->MainDataSet) {
        const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
        TReference* book = ctRefChoiceFrameNom->Reference;
        // ItemPrice is not given the item, so the book has to stand on the row's item first. If
        // the record is not found, ItemTypePrice is left as RowContext made it.
        if (id != 0 && book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
            ctx.ItemTypePrice = book->ItemPrice(RefIdOf(Document->HeaderValue(QStringLiteral("_IDTYPRICE_"))),
                                                RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_"))),
                                                Document->JournalValue(QStringLiteral("_CURS_")).toDouble(),
                                                ctx.VatIncluded, ctx.VatOn ? row.StNds : 0, row.SumEdSeb, ctx.WritesOff);
    }
    const TGoodsRowResult result = RecalcGoodsRow(row, RowAtEnter, ctx, options);
    // Blocks a second run from inside this one: posting and above all the question box take the
    // focus from the edit, and its editingFinished would start RecalcRow again before the result
    // is written.
    FRecalculating = true;
    WriteRow(result.Row, false);
    bool written = false;
    if (result.MainChanged) {
        // WriteWithoutAsking wins over a conflict. If the user answers no, only the derived
        // columns written above have changed.
        bool write = result.WriteWithoutAsking || !result.Conflict;
        if (!write) {
            // The box takes the focus; it is given back so that the user goes on in the field he
            // had reached.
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
    // During a walk over all rows the display and the snapshot are left to RecalcAllRows, which
    // refreshes them once at the end.
    if (!FAllRows) {
        ShowValues();
        SnapshotRow();
    }
    return written;
}

// Asks one question for the whole document and then runs RecalcRow on its rows, with the reasons
// passed as options. After a no the rows stay as they are. Read-only or empty rows return before
// the question, so callers need not test for them.
void TD1301DocForm::RecalcAllRows(bool discountChanged, bool vatModeChanged, bool priceFromPriceType)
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
    TGoodsRowOptions o;
    o.DiscountChanged = discountChanged;
    o.VatModeChanged = vatModeChanged;
    o.PriceFromPriceType = priceFromPriceType;
    // FAllRows is handed over by address for the duration of the walk; through it RecalcRow knows
    // that it is not working on a single edit.
    WalkRows(
        [&] {
            // Each row becomes its own snapshot first, so the calculation finds no typed change
            // and goes by the options alone. With the snapshot of the row before, nearly any
            // column could look like an edit.
            SnapshotRow();
            RecalcRow(o);
        },
        &FAllRows);
    // The walk is over, so the base for the next edit is again the row under the cursor.
    SnapshotRow();
    ShowValues();
}

// Handles the three document-wide VAT boxes. The slot of ctDBCheckBoxIsNDSSeb is connected after
// BindOwnCheck, so the header already holds the new flag when the rows are recalculated. The two
// boxes of the document's VAT pass VatModeChanged; the box for the stock price recalculates
// without it.
void TD1301DocForm::VatCheckChanged(QCheckBox* box)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const bool on = box->isChecked();
    if (box == ctDBCheckBoxDocNDS) {
        CheckAtEnter = on;
        // "= СФ" follows the VAT of the document.
        if (!RowsReadOnly() && Column(header, QStringLiteral("ISDOGSF_"))) {
            // Only the opposite value is turned over, so a column that holds neither "0" nor "1"
            // is left alone.
            const QString sf = HeaderText(QStringLiteral("_ISDOGSF_"));
            if (on && sf == QStringLiteral("0"))
                SetValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("1")));
            else if (!on && sf == QStringLiteral("1"))
                SetValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("0")));
            ShowOwnChecks();
        }
        RecalcAllRows(false, true, false);
    } else if (box == ctDBCheckBoxDocNDSVtc) {
        CheckAtEnter = on;
        RecalcAllRows(false, true, false);
    } else {
        RecalcAllRows(false, false, false);
    }
    // The totals are taken after the rows, because they are to include the recalculated sums.
    RecalcDocumentTotals(true);
    ShowValues();
}

// editingFinished also comes when nothing was changed, so the stored discount is compared with the
// one on entry. A refused value leaves the edit modified and stops at the first test.
// MarginAtEnter moves on before the question box opens; a further signal caused by the box then
// ends at the comparison.
void TD1301DocForm::ctDBEditMarginExit()
{
    if (ctDBEditMargin->isModified() || !Document || !Document->Header)
        return;
    const double margin = Document->Header->GetFieldValue(QStringLiteral("_MARGIN_")).toDouble();
    if (margin == MarginAtEnter)
        return;
    MarginAtEnter = margin;
    RecalcAllRows(true, false, false);
    RecalcDocumentTotals(false);
}

void TD1301DocForm::ctDBComboBoxIFinExit()
{
    if (!Document || !Document->JournalRecord)
        return;
    const QString source = JournalText(QStringLiteral("_IFIN_"));
    if (source == IFinAtEnter)
        return;
    // Moved on before anything is asked, so that a repeated activation with the same source stops
    // at the test above.
    IFinAtEnter = source;
    bool vatSwitchedOff = false;
    // The source "БТ" switches the VAT off, except for disposals of fixed assets. If the flag is
    // already "0", nothing is written and vatSwitchedOff stays false, so the rows keep their
    // prices.
    if (!(IsFixedAssets && !IsReceipt) && source == QStringLiteral("БТ") && JournalText(QStringLiteral("_ISNDS_")) != QStringLiteral("0")) {
        SetValue(Document->JournalRecord, QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("0")));
        SetValue(Document->Header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("0")));
        ShowOwnChecks();
        vatSwitchedOff = true;
    }
    // The prices are converted only when the VAT mode changed: a source that leaves the VAT as it
    // was keeps every row's price.
    RecalcAllRows(false, vatSwitchedOff, false);
    RecalcDocumentTotals(true);
    ShowValues();
}

// Called by a timer shortly after the combo box has lost the focus, when the form may already be
// hidden; then nothing is asked. The type is remembered before the recalculation, so the same
// change is not offered twice.
void TD1301DocForm::PriceTypeExit()
{
    if (!Document || !Document->Header || !isVisible())
        return;
    const int type = RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDTYPRICE_")));
    if (type == PriceTypeAtEnter)
        return;
    PriceTypeAtEnter = type;
    RecalcAllRows(false, false, true);
    RecalcDocumentTotals(false);
}

// Turns focus and key events into entry values and exit actions. The focus branches only look at
// the event and pass it on to the base; only a handled Insert is consumed by returning true. The
// branches of FocusIn exclude each other, so an edit in FRowCalcEdits gets the row snapshot and
// nothing else.
bool TD1301DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // Until the form has built its own controls only the base looks at the events.
    if (!Commands)
        return TCustomDocumentForm::eventFilter(watched, e);
    if (e->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && FRowCalcEdits.contains(edit))
            SnapshotRow();
        else if (watched == ctRefChoiceFrameNom->ctDBEdit)
            SnapshotRow();
        else if (watched == ctRefChoiceFrameKBK->ctDBEdit)
            ctRefChoiceFrameKBKEnter();
        else if (watched == ctDBEditMargin && Document && Document->Header && Document->Header->RecordCount() > 0)
            MarginAtEnter = Document->Header->GetFieldValue(QStringLiteral("_MARGIN_")).toDouble();
        else if (watched == ctEnumChoiceFrameTypePrice->ctDBComboBox && Document && Document->Header &&
                 Document->Header->RecordCount() > 0)
            PriceTypeAtEnter = RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDTYPRICE_")));
        else if (watched == ctDBEditSFDate && !JournalText(QStringLiteral("_SFNUM_")).isEmpty() &&
                 !Document->JournalValue(QStringLiteral("_SFDATE_")).toDate().isValid()) {
            // Happens only with an invoice number present and no valid date stored, so a date
            // already entered is kept.
            SetValue(Document->JournalRecord, QStringLiteral("_SFDATE_"), Document->JournalValue(QStringLiteral("_DOCDATE_")));
            ShowValues();
        } else if (auto* opr = qobject_cast<QLineEdit*>(watched); opr && opr->objectName() == QStringLiteral("ctDBEditOprDate") &&
                   IsReceipt && Column(Document->Header, QStringLiteral("OPRDATE_")) &&
                   !Document->HeaderValue(QStringLiteral("_OPRDATE_")).toDate().isValid()) {
            // The same help for _OPRDATE_ of a receipt: only a missing date is replaced by the
            // document's date.
            SetValue(Document->Header, QStringLiteral("_OPRDATE_"), Document->JournalValue(QStringLiteral("_DOCDATE_")));
            ShowValues();
        }
    } else if (e->type() == QEvent::FocusOut && watched == ctEnumChoiceFrameTypePrice->ctDBComboBox) {
        // The timer fires from the event loop once this focus change has been handled, so the
        // question box of PriceTypeExit does not open inside the filter. With the form as its
        // context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(10, this, [this] { PriceTypeExit(); });
    } else if (e->type() == QEvent::FocusOut && watched == ctRefChoiceFrameKBK->ctDBEdit) {
        ctRefChoiceFrameKBKExit();
    } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Insert) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit == ctDBEditSFNum || (edit && edit->objectName().startsWith(QStringLiteral("ctDBEditNDSCode")))) {
            // The sender is the edit and not the number button, so an empty invoice number is
            // filled with the document's number and the numbering is not touched.
            cmdNewSFDogExecute(edit);
            return true;
        }
        if (ctRefChoiceFrameDog && watched == ctRefChoiceFrameDog->ctDBEdit) {
            cmdInsertDogExecute();
            return true;
        }
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Rows and items

void TD1301DocForm::cmdAddElementExecute()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const QString kind = Document ? Document->Kind : QString();
    // Rows need a warehouse and a person in the header first. Fixed-asset receipts with their
    // bill, and operations flagged _ISUSLUGA_, go without them.
    const bool fixedReceipt = kind == QStringLiteral("ПОСТУПЛЕНИЕ_ОС") || kind == QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ОС");
    if (!fixedReceipt && !OperationFlag("_ISUSLUGA_") && header &&
        (RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0 ||
         RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_"))) == 0)) {
        ShowMessageBox(QStringLiteral("В документе не определен склад или МОЛ!"), kDocControl, MB_ICONERROR);
        return;
    }
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (rows && rows->RecordCount() > 0)
        ctRefChoiceFrameNom->StartID = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    // The count shows whether a row was really added. If the choice was given up, the defaults
    // below would otherwise be written into an existing row.
    const int before = rows ? rows->RecordCount() : 0;
    cmdCustomAddElementExecute();
    if (!rows || rows->RecordCount() == before)
        return;
    // The mark "from the book" has effects later: ctRefChoiceFrameNomExit clears the register card
    // because of it, and ApplyNomenclatureToRow takes the item's own stock account, except for
    // fixed-asset receipts.
    const bool fromRef = IsReceipt || OperationFlag("_ISUSLUGA_");
    rows->Edit();
    if (fromRef && Column(rows, QStringLiteral("FROMREF_")))
        rows->SetFieldValue(QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("1")));
    if ((kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ") || kind == QStringLiteral("ВЫБЫТИЕ_МПЗ")) && OperationFlag("_ISINEXP_"))
        rows->SetFieldValue(QStringLiteral("_ISSPEXP_"), cds::Value(QStringLiteral("1")));
    TAppConsole* console = AppConsole();
    if (console && Column(rows, QStringLiteral("VIDUCH_")) &&
        Text(console->LegalEntityOptionByKey(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                                             QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1"))
        rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("ПН")));
    // A new row starts with the document's VAT off or on.
    rows->Post();
    // The defaults were written past the check boxes, so these are read again, and the new row
    // becomes the base for the next edit.
    ShowOwnChecks();
    SnapshotRow();
}

// Carries a chosen item through the row: clear what came from a register card, recalculate, fill
// from the account balance, sync the analytics, copy the item's fields, then check the account.
// The order counts, since ApplyNomenclatureToRow reads the valuation cleared here for its price,
// and CheckRowAccount needs the stock account set by ApplyNomenclatureToRow.
void TD1301DocForm::ctRefChoiceFrameNomExit()
{
    if (RowsReadOnly())
        return;
    TDnDataSet* rows = Document->Rows;
    if (Text(rows->GetFieldValue(QStringLiteral("_FROMREF_"))) == QStringLiteral("1") && Column(rows, QStringLiteral("IDREG_"))) {
        // The item comes from the book, not from a register card.
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(0));
        // Disposals drop the unit valuations belonging to the former card; a receipt keeps what
        // the row holds.
        if ((IsGoods || IsMaterials) && !IsReceipt) {
            rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(0.0));
            rows->SetFieldValue(QStringLiteral("_SNUEDSEB_"), cds::Value(0.0));
        }
        if (IsGoods || IsMaterials) {
            // The batch number and date described the card as well, so they go with it in both
            // directions.
            rows->SetFieldValue(QStringLiteral("_POSTNUM_"), cds::Value(QString()));
            rows->SetFieldValue(QStringLiteral("_POSTDATE_"), cds::Value());
        }
        TAppConsole* console = AppConsole();
        if (IsFixedAssets && !IsReceipt && !(console && console->BudgetMode()))
            for (const char* key : {"_SUMEDSEB_", "_SNUEDSEB_", "_SUMNEDAM_"})
                if (Column(rows, QString::fromLatin1(key)))
                    rows->SetFieldValue(QString::fromLatin1(key), cds::Value(0.0));
        rows->Post();
        // The row recalculated without asking; the item stays new to the steps below.
        const int nomAtEnter = NomAtEnter;
        TGoodsRowOptions unattended;
        unattended.Unattended = true;
        RecalcRow(unattended);
        // RecalcRow ends with a new snapshot, which sets NomAtEnter to the item just chosen.
        // Without putting the old id back, ApplyNomenclatureToRow would see no new item and would
        // skip its rate and price.
        NomAtEnter = nomAtEnter;
        FillFromEquipmentBalance();
    }
    // The row frames' analytics of the item's book (a fixed-asset receipt's item only in the first
    // frame that has it), warehouse and person follow the row; again once the item's stock account
    // has become the row's debit account, whose analytics they then are.
    const QString itemKind = IsFixedAssets && IsReceipt ? QStringLiteral("ВНА") : Kind.Category;
    auto syncRowAnalytics = [this, &itemKind] {
        SyncAnalyticsWithField(QStringLiteral("_IDNOM_"), true, itemKind, false, false, IsFixedAssets && IsReceipt);
        SyncAnalyticsWithField(QStringLiteral("_IDSCLAD_"), true);
        SyncAnalyticsWithField(QStringLiteral("_IDMOL_"), true);
        // isVisibleTo(this) does not depend on the form itself being on the screen. The
        // description group is hidden for fixed-asset receipts, so their rows leave this code out.
        if (ctGroupBoxDescr->isVisibleTo(this) && Column(Document->Rows, QStringLiteral("IDKBK_")))
            SyncAnalyticsWithField(QStringLiteral("_IDKBK_"), true);
    };
    const int debit = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")));
    syncRowAnalytics();
    ApplyNomenclatureToRow();
    CheckRowAccount();
    if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))) != debit)
        syncRowAnalytics();
    // The analytics of the kinds book take the row's kind.
    SyncAnalyticsWithField(QStringLiteral("_IDVNOM_"), true, Kind.Category);
    ShowValues();
}

// On entry into an empty budget code in budget mode, offers the header's first debit analytic,
// _IDANL1BS_. A code already in the row, read-only rows or a zero analytic leave everything as it
// is.
void TD1301DocForm::ctRefChoiceFrameKBKEnter()
{
    TAppConsole* console = AppConsole();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!console || !console->BudgetMode() || RowsReadOnly() || !rows || rows->RecordCount() == 0 ||
        !Column(rows, QStringLiteral("IDKBK_")) || RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKBK_"))) != 0)
        return;
    const int code = RefIdOf(Document->HeaderValue(QStringLiteral("_IDANL1BS_")));
    if (code == 0)
        return;
    SetValue(rows, QStringLiteral("_IDKBK_"), cds::Value(code));
    ctRefChoiceFrameKBK->SyncToID(code);
}

// Reached from the frame's choice and also when its edit loses the focus. It reads the stored code
// on each call and passes it on to the row's analytics, so it needs no memory of the former code.
void TD1301DocForm::ctRefChoiceFrameKBKExit()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || !rows || rows->RecordCount() == 0 || !Column(rows, QStringLiteral("IDKBK_")))
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDKBK_"), true);
    ShowValues();
}

// Proposes quantity, price and sum of a fixed-asset receipt from what is left on the row's credit
// account, outside budget mode. It acts only while the quantity is 0, so a quantity typed before
// is not replaced, and only for the account with the code " 07"; the comparison includes the
// leading blank.
void TD1301DocForm::FillFromEquipmentBalance()
{
    TAppConsole* console = AppConsole();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!console || console->BudgetMode() || !IsFixedAssets || !IsReceipt || !rows || !journal)
        return;
    const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_")));
    if (account == 0 || rows->GetFieldValue(QStringLiteral("_COL_")).toDouble() != 0 ||
        AccountCodeById(account) != QStringLiteral(" 07"))
        return;
    TBookkeepingTotals totals;
    int currency = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCUR_")));
    if (currency == 0)
        currency = RefIdOf(console->OptionByKey(QStringLiteral("_IDCUR_")));
    // In the general currency the plain sums are read, with an empty kind. Any other currency
    // reads the totals of kind "В" instead.
    const bool ownCurrency = currency == RefIdOf(console->OptionByKey(QStringLiteral("_IDCUR_")));
    // The closing balance of the account with the row's analytics, of the amount kind given.
    auto balance = [&](const QString& kind) {
        // One totals object serves both calls, so what the call before has set is cleared first.
        totals.ClearParams();
        totals.SetAccountById(account);
        int analytics[5] = {};
        // The five analytics of the credit side, _IDANL1KS_ to _IDANL5KS_, narrow the balance to
        // what this row refers to.
        for (int level = 1; level <= 5; ++level)
            analytics[level - 1] = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1KS_").arg(level)));
        totals.SetAnalytics(analytics[0], analytics[1], analytics[2], analytics[3], analytics[4]);
        totals.SetIFinFilter(Text(journal->GetFieldValue(QStringLiteral("_IFIN_"))));
        totals.LegalEntityId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
        totals.SectorId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_")));
        totals.CurrencyId = currency;
        totals.TotalsType = kind;
        // The balance is taken as of the document's own date and time, and not as of today.
        totals.PeriodEnd = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        totals.EndTime = Text(journal->GetFieldValue(QStringLiteral("_DOCTIME_")));
        totals.Quiet = true;
        totals.CalculateTotals(true, false);
        // Closing debit less closing credit, so a credit balance comes out negative. The kind
        // chooses the quantity, currency or sum fields of the same result.
        const double saldo = kind == QStringLiteral("К")   ? totals.QtySaldoEDt - totals.QtySaldoECt
                             : kind == QStringLiteral("В") ? totals.CurSaldoEDt - totals.CurSaldoECt
                                                           : totals.SumSaldoEDt - totals.SumSaldoECt;
        return RoundByFactor(100, saldo);
    };
    const double amount = balance(ownCurrency ? QString() : QStringLiteral("В"));
    const double quantity = balance(QStringLiteral("К"));
    // An amount of 1000 and a quantity of 3 give the price 333.33, while _SUM_ below takes the
    // full 1000 and not 999.99. A zero quantity gives the price 0 and avoids the division.
    const double price = quantity == 0 ? 0.0 : RoundByFactor(100, amount / quantity);
    if (rows->GetFieldValue(QStringLiteral("_COL_")).toDouble() == quantity &&
        rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble() == amount)
        return;
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity));
    rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(price));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(amount));
    rows->Post();
}

// Copies the item's code, name, group, kind and unit into the row, and its account when the item
// comes from the book. For a newly chosen item it then sets the rate and price and recalculates.
// Without an item, or when the book does not find it, the row is not touched.
void TD1301DocForm::ApplyNomenclatureToRow()
{
    TDnDataSet* rows = Document->Rows;
    TReference* book = ctRefChoiceFrameNom->Reference;
    const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (!book || !book->MainDataSet || id == 0 || !book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
        return;
    TDnDataSet* item = book->MainDataSet;
    // Reads the record on which the book stands at the moment of the call. That is why the cursor
    // has to be back on the item before the later calls for unit, country and rate.
    auto value = [item](const char* key) {
        const QString k = QString::fromLatin1(key);
        return Column(item, k) ? item->GetFieldValue(k) : cds::Value();
    };
    const QString code = Text(value("_CODE_"));
    const QString name = Text(value("_DESCR_"));
    int kindId = RefIdOf(value("_IDVIDNOM_"));
    QString group;
    {
        QString text;
        book->TopGroupField(QStringLiteral("_DESCR_"), text);
        group = text.trimmed();
        // An item without a kind takes the one of its top group. Text that is not a number gives
        // 0, and _IDVNOM_ then keeps its value.
        if (kindId == 0) {
            QString top;
            book->TopGroupField(QStringLiteral("_IDVIDNOM_"), top);
            kindId = top.trimmed().toInt();
        }
    }
    // TopGroupField may move the book: back to the item.
    item->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
    rows->Edit();
    auto set = [rows](const char* key, const cds::Value& v) {
        const QString k = QString::fromLatin1(key);
        if (Column(rows, k))
            rows->SetFieldValue(k, v);
    };
    set("_NNOMNAME_", cds::Value(code));
    set("_NOMNAME_", cds::Value(name));
    set("_GROUPNAME_", cds::Value(group));
    if (kindId != 0)
        set("_IDVNOM_", cds::Value(kindId));
    if (Column(rows, QStringLiteral("IDEIZM_")))
        set("_IDEIZM_", cds::Value(RefIdOf(value("_IDEIZM_"))));
    // The stock account: the item's for the source of finance, when the item comes from the book.
    const bool fixedReceipt = IsFixedAssets && IsReceipt;
    // Without the "from the book" mark the account already in the row stays. For fixed-asset
    // receipts it stays in any case.
    if (Text(rows->GetFieldValue(QStringLiteral("_FROMREF_"))) == QStringLiteral("1") && !fixedReceipt) {
        const int account = book->ItemAccountId(JournalText(QStringLiteral("_IFIN_")));
        set("_IDACC_", cds::Value(account));
    }
    // Country and "ГТД" are taken only into empty fields, so what the row already holds is not
    // overwritten by the item's values.
    if (IsGoods) {
        if (Text(rows->GetFieldValue(QStringLiteral("_COUNTRY_"))).isEmpty())
            set("_COUNTRY_", value("_COUNTRY_"));
        if (Text(rows->GetFieldValue(QStringLiteral("_GTD_"))).isEmpty())
            set("_GTD_", value("_GTD_"));
    }
    rows->Post();
    ctRefChoiceFrameNomAccount->SyncToID(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))));
    // A new item: its rate and price, and the row recalculated without asking.
    if (id != NomAtEnter) {
        // Moved on at once: calling this again for the same item then leaves a rate and price
        // typed in the meantime alone.
        NomAtEnter = id;
        const bool vatOn = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1");
        // The item's own rate counts only in a document with VAT. Without VAT, and for fixed-asset
        // receipts, the rate is 0 whatever the book says.
        const double rate = !vatOn || fixedReceipt ? 0.0 : value("_STNDS_").toDouble();
        double price = rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble();
        // Only disposals of goods and materials get a price from the price type. Receipts and
        // fixed assets keep the price in the row, so for them only a different rate can start the
        // recalculation below.
        if (!IsReceipt && !IsFixedAssets)
            price = RoundByFactor(100, book->ItemPrice(RefIdOf(Document->HeaderValue(QStringLiteral("_IDTYPRICE_"))),
                                                       RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_"))),
                                                       Document->JournalValue(QStringLiteral("_CURS_")).toDouble(),
                                                       JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1"), rate,
                                                       rows->GetFieldValue(QStringLiteral("_SUMEDSEB_")).toDouble(),
                                                       OperationFlag("_ISSPISAN_")));
        if (rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble() != price ||
            rows->GetFieldValue(QStringLiteral("_STNDS_")).toDouble() != rate) {
            // The snapshot has to be taken before the new rate and price are posted: the
            // calculation compares the row with it and so finds what has changed.
            RowAtEnter = CurrentRow();
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(rate));
            rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(price));
            rows->Post();
            TGoodsRowOptions o;
            o.PlannedCost = IsReceipt;
            o.Unattended = true;
            RecalcRow(o);
            if (Document->Kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || Document->Kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) {
                SetValue(rows, QStringLiteral("_SUMPR_"), cds::Value(0.0));
                SetValue(rows, QStringLiteral("_SUMVR_"), cds::Value(0.0));
            }
        }
    }
    Modified = true;
}

// Reconciles the stock account _IDACC_ with the debit account _IDACCBS_. A row without an item,
// equal accounts and fixed-asset receipts pass. A stock account that the debit frame's filter
// accepts becomes the debit account. Failing that, a goods disposal of a legal entity with both
// _ISRNOENVD_ and _ISRNOUSN_ set takes the debit account as its stock account. What remains is
// reported, and the result is false.
bool TD1301DocForm::CheckRowAccount()
{
    TDnDataSet* rows = Document->Rows;
    if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) == 0)
        return true;
    const int itemKind = ItemValue(QStringLiteral("_KIND_")).toInt();
    if ((IsGoods || IsMaterials) && itemKind >= 3 && itemKind <= 6) {
        // A service-like item has no stock account.
        if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))) != 0)
            SetValue(rows, QStringLiteral("_IDACC_"), cds::Value(0));
        return true;
    }
    const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_")));
    const int debit = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")));
    if (account == debit || (IsFixedAssets && IsReceipt))
        return true;
    TAppConsole* console = AppConsole();
    QString ifin;
    if (console)
        console->AccountFinancingSource(account, ifin);
    TRefChoiceFrame* debitFrame = ctAnalitFrameEltBS ? ctAnalitFrameEltBS->findChild<TRefChoiceFrame*>() : nullptr;
    // Without a debit frame there is no filter to ask, and a nonzero account is accepted as it is.
    if (account != 0 && (!debitFrame || debitFrame->AccountFitsFilter(account, ifin))) {
        SetValue(rows, QStringLiteral("_IDACCBS_"), cds::Value(account));
        return true;
    }
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    if (Document->Kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") && console &&
        Text(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOENVD_"))) == QStringLiteral("1") &&
        Text(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1")) {
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(debit));
        // The register card is released together with the account it was chosen under.
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(0));
        rows->Post();
        ctRefChoiceFrameNomAccount->SyncToID(debit);
        return true;
    }
    ShowMessageBox(QStringLiteral("Счет учета не соответствует счету учета операции!"), kDocControl, MB_ICONERROR);
    return false;
}

void TD1301DocForm::cmdCheckAnalitExecute()
{
    // Hands the work to RowAnalyticsSync with the books that fit this kind: the item book, and the
    // book of kinds for goods, materials or fixed assets.
    RowAnalyticsSync::TRowBooks books;
    books.ItemBook = Kind.ItemBook;
    books.KindsBook = IsGoods       ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ")
                      : IsMaterials ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ")
                                    : QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА");
    // Services and works (kinds 3 and 4) keep their own analytics.
    if (!IsFixedAssets)
        books.SkipItem = [this](int item) {
            // BookValue opens a set of its own, so asking for the item's kind does not move the
            // cursor of the item frame's book.
            const int itemKind = Text(BookValue(Kind.ItemBook, item, QStringLiteral("_KIND_"))).toInt();
            return itemKind == 3 || itemKind == 4;
        };
    RowAnalyticsSync::Sync(this, books);
    // The rows may have changed underneath the form, so the comparison base and the display are
    // renewed.
    SnapshotRow();
    ShowValues();
}

// ---------------------------------------------------------------------------------------------
// Header

void TD1301DocForm::ctRefChoiceFrameKAGExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->RecordCount() == 0 || HeaderReadOnly())
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false);
    const int kag = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    // The counterparty sends the goods of a receipt and gets those of a disposal, so the one is
    // compared with the consignor and the other with the consignee.
    const QString partyKey = IsReceipt ? QStringLiteral("_IDGRO_") : QStringLiteral("_IDGRP_");
    TRefChoiceFrame* partyFrame = IsReceipt ? ctRefChoiceFrameGRO : ctRefChoiceFrameGRP;
    if (Column(header, partyKey)) {
        const int party = RefIdOf(header->GetFieldValue(partyKey));
        // An empty party is filled without a question, an equal one needs nothing, and a different
        // one is replaced only after a yes.
        bool take = party == 0;
        if (party != 0 && party != kag) {
            QWidget* focus = QApplication::focusWidget();
            take = ShowMessageBox(QStringLiteral("Грузополучатель (грузоотправитель) не совпадает\rс контрагентом! Заменить грузополучателя?"),
                                  kDocControl, MB_YESNO | MB_ICONQUESTION) == IDYES;
            if (focus)
                focus->setFocus();
        }
        // The second test matters when both are 0: take is then true, but there is nothing to
        // write.
        if (take && party != kag) {
            SetValue(header, partyKey, cds::Value(kag));
            if (partyFrame)
                partyFrame->SyncToID(kag);
        }
    }
    // A contract of another counterparty is dropped.
    const int dog = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    if (dog != 0) {
        const int owner = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_OWNER_")));
        if (owner != kag) {
            SetValue(header, QStringLiteral("_IDDOG_"), cds::Value(0));
            ctRefChoiceFrameDog->SyncToID(0);
        }
    }
    Modified = true;
}

// Finds out whether the operation involves a counterparty and sets what depends on it: editing of
// counterparty and contract, the discount, the price group, the receiving warehouse and the side
// marks. It must run after LayOutByKind, whose choice of price group it overrides for disposals.
void TD1301DocForm::SetupCounterpartyPanels()
{
    TAppConsole* console = AppConsole();
    // One account side that carries an analytic for _IDKAG_ is enough.
    bool used = SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("KS"), false) ||
                SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("BS"), false) ||
                SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("DS"), false);
    if (!used && IsReceipt && (IsGoods || IsMaterials) && console &&
        console->GeneralOption(QStringLiteral("_ISKAGINSC_")).trimmed() == QStringLiteral("1") &&
        Text(console->LegalEntityOptionByKey(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                                             QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1"))
        used = true;
    // Without an operation the counterparty stays open to the user.
    if (RefIdOf(Document ? Document->JournalValue(QStringLiteral("_IDHOPER_")) : cds::Value()) == 0)
        used = true;
    const bool journalReadOnly = !Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly();
    const bool editable = used && !journalReadOnly;
    for (QWidget* w : {ctPanelKAG, ctPanelDog})
        w->setEnabled(editable);
    ctSpeedButtonInsDog->setEnabled(editable && !HeaderReadOnly());
    const bool movement = OperationFlag("_ISVNPER_");
    if (IsFixedAssets) {
        ctPanelNaSclad->setVisible(movement);
    } else if (!movement) {
        ctPanelNaSclad->hide();
        // A disposal with a counterparty shows the discount and the price group that has discount
        // lines; without one it shows the plain group. Exactly one of the two groups is visible
        // afterwards.
        if (!IsReceipt) {
            ctPanelMargin->setEnabled(editable);
            ctPanelMargin->setVisible(used);
            ctGroupBoxPrice->setVisible(used);
            ctGroupBoxPrihod->setVisible(!used);
        }
    } else {
        ctPanelMargin->hide();
        // The receiving warehouse is chosen by hand, unless the operation has _ISKAGOUT_: then
        // cmdWriteExecute finds or makes it through MovementParty.
        ctPanelNaSclad->setVisible(!OperationFlag("_ISKAGOUT_"));
    }
    // Side marks of the account frames: receipts debit the stock side, disposals credit it.
    const QString debitMark = IsReceipt ? QStringLiteral("1") : QStringLiteral("0");
    // A receipt gives its debit frames "1" and its credit frames "0", a disposal the reverse. In a
    // movement both sides get "1".
    const QString creditMark = IsReceipt ? QStringLiteral("0") : QStringLiteral("1");
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameEltBS, ctAnalitFrameDS, ctAnalitFrameEltDS})
        if (f)
            f->KOSGUSide = movement ? QStringLiteral("1") : debitMark;
    for (TAnalitFrame* f : {ctAnalitFrameKS, ctAnalitFrameEltKS})
        if (f)
            f->KOSGUSide = movement ? QStringLiteral("1") : creditMark;
    // The invoice account's side follows the kind alone.
    if (auto* xs = findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameXS")))
        xs->KOSGUSide = debitMark;
}

void TD1301DocForm::HOperChanged(bool force)
{
    // The base goes first, so the operation flags read by the calls below are those of the new
    // operation.
    TCustomDocumentForm::HOperChanged(force);
    // The kind's layout first: the operation's counterparty then chooses the price group.
    LayOutByKind();
    SetupCounterpartyPanels();
    FillInvoiceTaxAnalytics(findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameXS")));
    GoodsAdvances::ShowAdvancesGroup(this);
}

// Supplies the counterparty text shown in the journal. A movement gives warehouse and person, as
// in "СКЛАД: A (B)"; any other operation gives the counterparty's name, or an empty text when none
// is chosen.
bool TD1301DocForm::SyncJournalRecord()
{
    if (OperationFlag("_ISVNPER_") && Document && Document->Header) {
        TDnDataSet* header = Document->Header;
        const QString warehouse = Text(BookValue(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"),
                                                 RefIdOf(header->GetFieldValue(QStringLiteral("_IDNASCLAD_"))), QStringLiteral("_DESCR_")));
        const QString person = Text(BookValue(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
                                              RefIdOf(header->GetFieldValue(QStringLiteral("_IDNAMOL_"))), QStringLiteral("_DESCR_")));
        return UpdateJournalCounterparty(QStringLiteral("СКЛАД: ") + warehouse + QStringLiteral(" (") + person + QStringLiteral(")"));
    }
    QString name;
    if (Document && Document->Header && RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) != 0)
        name = Text(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))),
                              QStringLiteral("_DESCR_")));
    return UpdateJournalCounterparty(name);
}

void TD1301DocForm::UpdateCommandStates()
{
    // Runs from the idle handler while the window is active, so a state changed elsewhere on the
    // form is put right at the next pass. It has to be cheap enough for that.
    if (!Document || !Document->JournalRecord)
        return;
    const bool journalReadOnly = Document->JournalRecord->ctClientDataSet1->ReadOnly();
    TDnDataSet* rows = Document->Rows;
    const bool vatOn = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1");
    const double rate = rows && rows->RecordCount() > 0 ? rows->GetFieldValue(QStringLiteral("_STNDS_")).toDouble() : 0;
    // The mark "нет" is offered only for a zero rate in a document with VAT. Once the rate is
    // nonzero the box disappears, and WriteRow resets the flag.
    for (QCheckBox* box : {ctDBCheckBoxNoNds, ctDBCheckBoxNoNdsPrihod})
        box->setVisible(HasNoVatFlag && vatOn && rate == 0 && box->parentWidget()->isVisible());
    // The return stands after the boxes above because their visibility has to be right in a
    // read-only document too. What follows only opens and closes fields for editing.
    if (journalReadOnly)
        return;
    // Warehouse and person are fixed once the document has rows.
    const bool noRows = !rows || rows->RecordCount() == 0;
    for (TRefChoiceFrame* f : {ctRefChoiceFrameSclad, ctRefChoiceFrameMOL}) {
        f->ctDBEdit->setEnabled(noRows && !HeaderReadOnly());
        f->ctSpeedButton->setEnabled(noRows && !HeaderReadOnly());
    }
    // Packages can be typed only for an item with a nonzero _EDINBOX_. For other items, and for
    // fixed assets, the quantity is entered directly.
    ctDBEditBox->setEnabled(!IsFixedAssets && ItemValue(QStringLiteral("_EDINBOX_")).toDouble() != 0 && !RowsReadOnly());
    for (QHash<QString, QLineEdit*>* edits : {&PriceEdits, &PrihodEdits})
        for (const char* key : {"_STNDS_", "_NDS_"})
            if (QLineEdit* e = edits->value(QString::fromLatin1(key)))
                e->setEnabled(vatOn && !RowsReadOnly());
    ctDBCheckBoxIsNDSSeb->setEnabled(vatOn && !HeaderReadOnly());
    if (IsGoods || IsMaterials) {
        // Price and sum are closed in one case: no price type is chosen and the operation has the
        // write-off flag _ISSPISAN_. Only the plain group is concerned, the one a disposal without
        // a counterparty shows.
        const bool priced = !(RefIdOf(Document->HeaderValue(QStringLiteral("_IDTYPRICE_"))) == 0 && OperationFlag("_ISSPISAN_"));
        for (const char* key : {"_SUMED_", "_SUM_"})
            if (QLineEdit* e = PrihodEdits.value(QString::fromLatin1(key)))
                e->setEnabled(priced && !RowsReadOnly());
    }
    if (ctDBCheckBoxDocNDS) {
        TAppConsole* console = AppConsole();
        bool enabled = !HeaderReadOnly();
        // In budget mode the source "БТ" keeps the box closed unless the option _ONLYBTAKT_ is
        // "1", so the user cannot switch back on the VAT that ctDBComboBoxIFinExit has switched
        // off.
        if (console && console->BudgetMode() && (IsGoods || IsMaterials || (IsFixedAssets && IsReceipt)) &&
            console->GeneralOption(QStringLiteral("_ONLYBTAKT_")).trimmed() != QStringLiteral("1") &&
            JournalText(QStringLiteral("_IFIN_")) == QStringLiteral("БТ"))
            enabled = false;
        // With the counterparty closed the VAT can only be taken off: the box stays open while it
        // is ticked and closes once the tick is gone.
        if (!ctPanelKAG->isEnabled())
            enabled = enabled && ctDBCheckBoxDocNDS->isChecked();
        ctDBCheckBoxDocNDS->setEnabled(enabled);
    }
    if (!IsBill)
        ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetComission), ctDBCheckBoxIsComission->isChecked());
    UpdateRowAccountEditing();
}

// The recipient is asked for in two cases, both needing the column IDLK_: a materials disposal in
// budget mode whose operation has _ISVIDANO_, and a goods disposal with the general option
// _ISSOPR_. LayOutByKind calls this, so the panel follows a change of operation.
void TD1301DocForm::SetupRecipientPanel()
{
    TAppConsole* console = AppConsole();
    const QString kind = Document ? Document->Kind : QString();
    bool shown = false;
    if (kind == QStringLiteral("ВЫБЫТИЕ_МПЗ"))
        shown = console && console->BudgetMode() && Column(Document->Rows, QStringLiteral("IDLK_")) && OperationFlag("_ISVIDANO_");
    else if (kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"))
        shown = console && console->GeneralOption(QStringLiteral("_ISSOPR_")).trimmed() == QStringLiteral("1") &&
                Column(Document->Rows, QStringLiteral("IDLK_"));
    ctPanelSotr->setVisible(shown);
}

void TD1301DocForm::UpdateRowAccountEditing()
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    const bool budget = console->BudgetMode();
    const int itemKind = ItemValue(QStringLiteral("_KIND_")).toInt();
    // The same range of kinds for which CheckRowAccount removes the stock account; the two tests
    // have to be changed together.
    const bool serviceLike = (IsGoods || IsMaterials) && itemKind >= 3 && itemKind <= 6;
    // The row's budget code: typed for receipts, never for fixed-asset disposals, and for disposals
    // of goods and materials only for a service-like item (the others take the card's).
    if (budget && !RowsReadOnly() && ctRefChoiceFrameKBK) {
        const bool enabled = IsReceipt || serviceLike;
        ctRefChoiceFrameKBK->ctDBEdit->setEnabled(enabled);
        ctRefChoiceFrameKBK->ctSpeedButton->setEnabled(enabled);
    }
    // The row's debit account: typed where the user's option allows it, for a service-like item
    // (any account), and outside budget mode for receipts of goods and materials.
    const bool editable = !RowsReadOnly() && (Text(console->UserOptionByKey(QStringLiteral("_ISGRIDMPZ_"))) == QStringLiteral("1") ||
                                              serviceLike || (!budget && (IsGoods || IsMaterials) && IsReceipt));
    if (SetRowDebitAccountEditable(editable, editable && serviceLike, SavedAccountFilter))
        ShowValues();
}

void TD1301DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // Commands exists only after BuildCommands, so a call that comes earlier ends with the base's
    // part.
    if (!Commands)
        return;
    Commands->Idle(IsActiveWindow(), ctDBGrid);
    Commands->SyncButtons();
    if (!IsActiveWindow())
        return;
    const bool journalReadOnly = !Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly();
    // The number can be put into the numbering only from the invoice page, where the user sees it.
    if (QAction* a = Commands->Action(QStringLiteral("cmdReplaceSFNum")))
        a->setEnabled(ctPageControl->currentWidget() == ctTabSheetSF);
    cmdNewSFDog->setEnabled(!journalReadOnly);
    ctSpeedButtonNewSFNum->setEnabled(!journalReadOnly);
    ctSpeedButtonNewSFNumNakl->setEnabled(!journalReadOnly);
    // An action that Commands reports as held keeps its state; the others ask their helper at each
    // pass whether they are allowed.
    if (QAction* a = Commands->Action(QStringLiteral("cmdCheckAvans")); a && !Commands->Held(a))
        a->setEnabled(GoodsAdvances::CheckAvansAllowed(this));
    if (QAction* a = Commands->Action(QStringLiteral("cmdCheckAnalit")))
        a->setEnabled(!journalReadOnly);
    if (QAction* a = Commands->Action(QStringLiteral("cmdImportGrid")); a && !Commands->Held(a))
        a->setEnabled(GoodsFills::ImportAllowed(this));
    if (QAction* a = Commands->Action(QStringLiteral("cmdSelectAll")); a && !Commands->Held(a))
        a->setEnabled(GoodsFills::SelectAllAllowed(this));
    UpdateCommandStates();
    // Searching for an item in the book is allowed when the item comes from there: by the row's
    // check box, or for a receipt in any case.
    ctRefChoiceFrameNom->FindEnabled = ctDBCheckBoxFromReference->isChecked() || IsReceipt;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool TD1301DocForm::cmdWriteExecute()
{
    // The checks below read the data sets, so typed values have to be stored first. An edit that
    // cannot be stored stops the write.
    if (!CommitEdits())
        return false;
    IsWriteProcess = true;
    // Resets IsWriteProcess on each way out, which the several early returns below would otherwise
    // have to do one by one.
    struct TReset
    {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{IsWriteProcess};
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!journal || !header)
        return TCustomDocumentForm::cmdWriteExecute();
    // An advance contract is not for goods documents.
    const int dog = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    if (ctPanelDog->isEnabled() && dog != 0 &&
        Text(BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_ISAVANS_"))) == QStringLiteral("1")) {
        ShowMessageBox(QStringLiteral("В этом документе нельзя использовать авансовый договор!"), kDocControl, MB_ICONERROR);
        // The contract is taken out of the header and the analytics before the write is refused,
        // so the next attempt does not meet the same contract again.
        SetValue(header, QStringLiteral("_IDDOG_"), cds::Value(0));
        ctRefChoiceFrameDog->SyncToID(0);
        SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), false);
        return false;
    }
    // The invoice direction follows the kind and the VAT.
    const QString direction = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("0")
                                  ? QString()
                                  : (IsReceipt ? QStringLiteral("П") : QStringLiteral("Р"));
    // The mark is empty without VAT, "П" for a receipt and "Р" for a disposal. LastInvoice
    // searches the journal by it, so it has to be right in the record before the document is
    // stored.
    if (Column(journal, QStringLiteral("SFTYPE_")) && JournalText(QStringLiteral("_SFTYPE_")) != direction)
        SetValue(journal, QStringLiteral("_SFTYPE_"), cds::Value(direction));
    TAppConsole* console = AppConsole();
    const int entity = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    auto entityOption = [console, entity](const char* key) {
        return console ? Text(console->LegalEntityOptionByKey(entity, QString::fromLatin1(key))) : QString();
    };
    // VAT taken into the simplified system's expenses separately cannot go into the stock price.
    if (ctDBCheckBoxIsNDSSeb->isVisibleTo(this) && HeaderText(QStringLiteral("_ISNDSSEB_")) == QStringLiteral("1") &&
        entityOption("_ISRNOUSN_") == QStringLiteral("1") && entityOption("_ISUSNVNDS_") == QStringLiteral("1")) {
        // The user is only informed here: the flag is cleared in the header and the write goes on.
        SetValue(header, QStringLiteral("_ISNDSSEB_"), cds::Value(QStringLiteral("0")));
        ShowOwnChecks();
        ShowMessageBox(QStringLiteral("НДС нельзя включить в складскую цену, \r\nесли он принимается к расходам обособленно!\r\n"
                                      "(проверьте настройки юр. лица, вкладка \"УСН\")"),
                       kDocControl, MB_ICONINFORMATION);
    }
    // The simplified system's expenses need the contract.
    const QString kind = Document->Kind;
    if (console && !console->BudgetMode()) {
        // A materials receipt qualifies by its kind, a goods receipt only when the operation's
        // _IDACCFBS_ is the account " 41". With the entity's and the general options also set and
        // no contract chosen, the user gets a reminder that does not stop the write.
        bool reminded = kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ");
        if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ")) {
            const int account = RefIdOf(OperationValue(QStringLiteral("_IDACCFBS_")));
            reminded = account != 0 && account == AccountIdByCode(QStringLiteral(" 41"));
        }
        if (reminded && entityOption("_ISRNOUSN_") == QStringLiteral("1") && entityOption("_USNTYPE_").toInt() == 1 &&
            console->GeneralOption(QStringLiteral("_ISKAGINSC_")).trimmed() == QStringLiteral("1") &&
            RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_"))) == 0)
            ShowMessageBox(QStringLiteral("Для верного формирования расходов УСН, \r\nнеобходимо заполнить поле договор в заголовочной части документа."),
                           kDocControl, MB_ICONINFORMATION);
    }
    // A movement to a counterparty: its warehouse and person, made once, written with the document.
    QList<std::pair<QString, int>> made;
    if (OperationFlag("_ISVNPER_") && OperationFlag("_ISKAGOUT_") && RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))) != 0) {
        // Kept for the way back, in case the write fails after the header has been given other
        // ids.
        const int oldWarehouse = RefIdOf(header->GetFieldValue(QStringLiteral("_IDNASCLAD_")));
        const int oldPerson = RefIdOf(header->GetFieldValue(QStringLiteral("_IDNAMOL_")));
        int warehouse = 0, person = 0;
        if (!MovementParty(warehouse, person, made))
            return false;
        // The header is edited only for a different pair, so writing the same document again does
        // not touch it.
        if (warehouse != oldWarehouse || person != oldPerson) {
            header->Edit();
            header->SetFieldValue(QStringLiteral("_IDNASCLAD_"), cds::Value(warehouse));
            header->SetFieldValue(QStringLiteral("_IDNAMOL_"), cds::Value(person));
            header->Post();
        }
        if (!TCustomDocumentForm::cmdWriteExecute()) {
            // A refused or failed write leaves neither the warehouse nor the person behind.
            const bool anyMade = !made.isEmpty();
            // DropMade empties the list, so whether anything had been made must be asked before
            // this call.
            DropMade(made);
            if (anyMade) {
                // Only when records were dropped would the new ids point to nothing. If both were
                // found and not made, they stay in the header.
                header->Edit();
                header->SetFieldValue(QStringLiteral("_IDNASCLAD_"), cds::Value(oldWarehouse));
                header->SetFieldValue(QStringLiteral("_IDNAMOL_"), cds::Value(oldPerson));
                header->Post();
            }
            return false;
        }
        // Logged only after the document has been written, for until then the new records could
        // still be withdrawn.
        for (const auto& [table, id] : made)
            LogReferenceChange(table, id, table == QStringLiteral("СПРАВОЧНИК.СКЛАДЫ") ? QStringLiteral("Склад контрагента")
                                                                                     : QStringLiteral("МОЛ договора контрагента"));
        return true;
    }
    return TCustomDocumentForm::cmdWriteExecute();
}

// Finds or makes the counterparty's warehouse and, owned by that warehouse, a person for the
// contract. Records made here are added to made, so that the caller can drop them if the document
// is not written. On false the caller has to stop: an id may be 0, and made holds nothing that
// still needs dropping.
bool TD1301DocForm::MovementParty(int& warehouse, int& person, QList<std::pair<QString, int>>& made)
{
    TDnDataSet* header = Document->Header;
    const int kag = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    const int dog = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    const QString warehouses = QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
    const QString persons = QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ");
    // Returns the id of the first record that meets all the conditions, or 0 when there is none to
    // use.
    auto find = [](const QString& table, const QList<std::pair<QString, cds::Value>>& keys) {
        std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, table));
        if (!set || !set->IsReady)
            return 0;
        for (const auto& [key, value] : keys)
            set->AddFieldCondition(key, value);
        if (!set->Open() || set->RecordCount() == 0)
            return 0;
        return RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    };
    // Inserts one record and returns its id. A missing write right or a failure at any step
    // returns 0, and then nothing is added to made.
    auto make = [&made](const QString& table, const QList<std::pair<QString, cds::Value>>& values) {
        if (!CheckReferenceWriteRight(table))
            return 0;
        std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, table));
        if (!set || !set->IsReady)
            return 0;
        // The condition on -1 keeps the book's records out of the set, which is opened only to
        // insert into it.
        set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(-1));
        if (!set->Open())
            return 0;
        set->Insert();
        for (const auto& [key, value] : values)
            set->SetFieldValue(key, value);
        set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        if (!set->Post() || !set->ApplyUpdates())
            return 0;
        // The id is read after ApplyUpdates has succeeded; before that there is no stored record
        // to point to.
        const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
        made.append({table, id});
        return id;
    };
    warehouse = find(warehouses, {{QStringLiteral("_IDKAG_"), cds::Value(kag)}});
    if (warehouse == 0) {
        // The new warehouse takes the counterparty's code and name, and _IDKAG_ is what find looks
        // for next time, so a counterparty gets one only once.
        warehouse = make(warehouses, {{QStringLiteral("_CODE_"), BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, QStringLiteral("_CODE_"))},
                                      {QStringLiteral("_DESCR_"), BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, QStringLiteral("_DESCR_"))},
                                      {QStringLiteral("_ISVNUSRED_"), cds::Value(QStringLiteral("1"))},
                                      {QStringLiteral("_IDKAG_"), cds::Value(kag)},
                                      {QStringLiteral("_ISASKAG_"), cds::Value(QStringLiteral("1"))}});
        if (warehouse == 0)
            return false;
    }
    // Looked up by warehouse and contract together: a second contract of the same counterparty
    // gets a person of its own within the same warehouse.
    person = find(persons, {{QStringLiteral("_OWNER_"), cds::Value(warehouse)}, {QStringLiteral("_IDDOG_"), cds::Value(dog)}});
    if (person == 0) {
        person = make(persons, {{QStringLiteral("_OWNER_"), cds::Value(warehouse)},
                                {QStringLiteral("_CODE_"), BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_CODE_"))},
                                {QStringLiteral("_DESCR_"), BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_DESCR_"))},
                                {QStringLiteral("_IDDOG_"), cds::Value(dog)}});
        if (person == 0) {
            // A warehouse made a moment ago does not stay behind without its person. One that was
            // found is not in made and is kept.
            DropMade(made);
            return false;
        }
    }
    return true;
}

// Marks the records made for an unwritten document as deleted and applies that at once. A record
// that cannot be opened is passed over, and the list is emptied in any case, so a second call does
// nothing.
void TD1301DocForm::DropMade(QList<std::pair<QString, int>>& made)
{
    // The person first: it belongs to the warehouse.
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, it->first));
        if (!set || !set->IsReady)
            continue;
        set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(it->second));
        if (set->Open() && set->RecordCount() > 0 && set->MarkDeleted(QStringLiteral("1"), true))
            set->ApplyUpdates();
    }
    made.clear();
}

// ---------------------------------------------------------------------------------------------
// Invoice number and contract

void TD1301DocForm::cmdNewSFDogExecute(QObject* sender)
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0 || journal->ctClientDataSet1->ReadOnly())
        return;
    // Typed text and an open edit are stored first; otherwise a number the user has just typed
    // would look missing and be replaced.
    CommitEdits();
    if (journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    // An existing number is not replaced: only the display is renewed.
    if (!JournalText(QStringLiteral("_SFNUM_")).isEmpty()) {
        ShowValues();
        return;
    }
    const QString number = sender == ctSpeedButtonNewSFNum ? TakeInvoiceNumber(Document, IsReceipt, false, 0)
                                                           : JournalText(QStringLiteral("_DOCNUM_"));
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(number));
    // The invoice is dated like the document, whichever source its number came from.
    journal->SetFieldValue(QStringLiteral("_SFDATE_"), journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
    journal->Post();
    // For a receipt _SFPNUM_ and _SFPDATE_ also take the document's number and date, and not a
    // number just drawn from the numbering: with document 15 and invoice 203, _SFPNUM_ becomes 15.
    if (IsReceipt) {
        TDnDataSet* header = Document->Header;
        if (header && header->RecordCount() > 0 && !header->ctClientDataSet1->ReadOnly()) {
            header->Edit();
            if (Column(header, QStringLiteral("SFPNUM_")))
                header->SetFieldValue(QStringLiteral("_SFPNUM_"), cds::Value(JournalText(QStringLiteral("_DOCNUM_"))));
            if (Column(header, QStringLiteral("SFPDATE_")))
                header->SetFieldValue(QStringLiteral("_SFPDATE_"), journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
            header->Post();
        }
    }
    Modified = true;
    ShowValues();
}

// Searches the journal for the latest invoice of the document's legal entity and direction, from
// the user's starting date on if one is set. number and date are written only when an invoice is
// found, so on false the caller's variables are unchanged.
bool TD1301DocForm::LastInvoice(QString& number, QDate& date)
{
    TAppConsole* console = AppConsole();
    std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")));
    if (!set || !set->IsReady)
        return false;
    // Values go to the data layer as values: the date as a date, the texts as texts.
    const QDate from = console ? console->UserOptionByKey(QStringLiteral("_BDATEJUR_")).toDate() : QDate();
    if (from.isValid())
        set->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(from), QStringLiteral(">="));
    set->AddFieldCondition(QStringLiteral("_IDURL_"), Document->JournalValue(QStringLiteral("_IDURL_")));
    set->AddFieldCondition(QStringLiteral("_SFTYPE_"), cds::Value(IsReceipt ? QStringLiteral("П") : QStringLiteral("Р")));
    set->AddFieldCondition(QStringLiteral("_SFNUM_"), cds::Value(QString()), QStringLiteral("<>"));
    const bool opened = set->Open();
    if (!opened || set->RecordCount() == 0)
        return false;
    // The order is the invoices' date, then number: the last record is the last invoice.
    cds::ClientDataSet* c = set->ctClientDataSet1;
    QDate bestDate;
    QString bestNumber;
    for (c->First(); !c->Eof(); c->Next()) {
        const QDate d = set->GetFieldValue(QStringLiteral("_SFDATE_")).toDate();
        const QString n = Text(set->GetFieldValue(QStringLiteral("_SFNUM_")));
        if (n.isEmpty())
            continue;
        // A later date wins, and on the same date the number that is greater or equal as text:
        // "0012" replaces "0009". The first numbered record is taken while no valid date is held.
        if (!bestDate.isValid() || d > bestDate || (d == bestDate && n >= bestNumber)) {
            bestDate = d;
            bestNumber = n;
        }
    }
    if (bestNumber.isEmpty())
        return false;
    number = bestNumber;
    date = bestDate;
    return true;
}

void TD1301DocForm::cmdMaxSFDogExecute()
{
    QString number;
    QDate date;
    // Without a document LastInvoice is not called, since it reads the legal entity from the
    // document.
    if (!Document || !LastInvoice(number, date)) {
        ShowMessageBox(QStringLiteral("Последняя СФ в журнале = []"), kInvoiceControl, MB_ICONWARNING);
        return;
    }
    ShowMessageBox(QStringLiteral("Последняя СФ в журнале = [") + number + QStringLiteral(" от ") +
                       date.toString(DnShortDateFormat) + QStringLiteral("]"),
                   kInvoiceControl, MB_ICONWARNING);
}

void TD1301DocForm::cmdReplaceSFNumExecute()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0)
        return;
    CommitEdits();
    if (journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    bool ok = false;
    // The numbering takes a whole number: "125" can be set, while "125/A" or an empty text cannot.
    // In that case, or for 0, the user only sees the current number.
    const int n = JournalText(QStringLiteral("_SFNUM_")).toInt(&ok);
    // Read for the message only. The numbering is changed by the second call below, with n, and
    // only after a yes.
    const QString current = TakeInvoiceNumber(Document, IsReceipt, true, 0);
    if (!ok || n == 0) {
        ShowMessageBox(QStringLiteral("Текущий номер СФ в нумераторе = ") + current + QStringLiteral("\r") +
                           QStringLiteral("Номер СФ в документе не определен!"),
                       kInvoiceControl, MB_ICONWARNING);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Текущий номер СФ в нумераторе = ") + current + QStringLiteral("\r") +
                           QStringLiteral("Установить № СФ в нумераторе равным ") + QString::number(n) +
                           QStringLiteral(" (№ СФ в документе)?"),
                       kInvoiceControl, MB_YESNO | MB_ICONQUESTION) == IDYES)
        TakeInvoiceNumber(Document, IsReceipt, false, n);
}

// Gives the document a contract that carries its invoice or document number: one made earlier is
// found again, otherwise it is created, and then it is put into the header. A contract belongs to
// a counterparty, so without one nothing happens; the right to write the contracts book is checked
// before anything is changed.
void TD1301DocForm::cmdInsertDogExecute()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!header || !journal || header->RecordCount() == 0 || HeaderReadOnly())
        return;
    const int owner = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    if (owner == 0)
        return;
    if (!CheckReferenceWriteRight(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")))
        return;
    QString number;
    QDate date;
    const bool fromInvoice = Column(header, QStringLiteral("ISDOGSF_")) && ctDBCheckBoxIsDogSF->isChecked();
    if (fromInvoice) {
        // An empty invoice number is filled first, because the contract takes it over. The sender
        // is not the number button, so the document's number is used. The call also stores the
        // typed edits, which the other branch does by itself.
        cmdNewSFDogExecute(cmdInsertDog);
        number = JournalText(QStringLiteral("_SFNUM_"));
        date = journal->GetFieldValue(QStringLiteral("_SFDATE_")).toDate();
    } else {
        CommitEdits();
        number = JournalText(QStringLiteral("_DOCNUM_"));
        date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    }
    std::unique_ptr<TReference> book(TReference::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")));
    if (!book || !book->IsReady() || !book->MainDataSet)
        return;
    TDnDataSet* contracts = book->MainDataSet;
    // Only this counterparty's contracts are loaded, so an equal number and date under another
    // counterparty cannot be taken for this one.
    contracts->AddOwnerCondition(owner);
    if (!contracts->Open())
        return;
    // The contract made before for this document: the same number and date.
    int found = 0;
    cds::ClientDataSet* c = contracts->ctClientDataSet1;
    // Records with "0" in _ELEMENT_ are groups and are passed over. Number and date must both
    // agree, so a number used again on another day gets a contract of its own.
    for (c->First(); !c->Eof(); c->Next())
        if (Text(contracts->GetFieldValue(QStringLiteral("_ELEMENT_"))) != QStringLiteral("0") &&
            Text(contracts->GetFieldValue(QStringLiteral("_CODE_"))) == number.trimmed() &&
            contracts->GetFieldValue(QStringLiteral("_DOGDATE_")).toDate() == date) {
            found = RefIdOf(contracts->GetFieldValue(QStringLiteral("_ID_")));
            break;
        }
    if (found == 0) {
        int parent = 0, level = 0;
        // The new contract goes under the last group found, one level below it: a group with _LVL_
        // 1 gives 2. Without a group both parent and level stay 0.
        for (c->First(); !c->Eof(); c->Next())
            if (Text(contracts->GetFieldValue(QStringLiteral("_ELEMENT_"))) == QStringLiteral("0")) {
                parent = RefIdOf(contracts->GetFieldValue(QStringLiteral("_ID_")));
                level = int(contracts->GetFieldValue(QStringLiteral("_LVL_")).toInt()) + 1;
            }
        contracts->Insert();
        contracts->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(0));
        contracts->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(owner));
        contracts->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parent));
        contracts->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(number.trimmed()));
        // The code is padded for storage, which is why the search above compares trimmed texts.
        contracts->PadFieldValue(QStringLiteral("_CODE_"));
        // A receipt with "= СФ" ticked gives "СФ полученный № 15 от" followed by the date; a
        // disposal without the tick gives "Счет № 15 от" and the date.
        contracts->SetFieldValue(QStringLiteral("_DESCR_"),
                                 cds::Value((fromInvoice ? QStringLiteral("СФ ") : QStringLiteral("Счет ")) +
                                            (IsReceipt ? QStringLiteral("полученный ") : QString()) + QStringLiteral("№ ") +
                                            number.trimmed() + QStringLiteral(" от ") + date.toString(DnShortDateFormat)));
        contracts->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        contracts->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(level));
        contracts->SetFieldValue(QStringLiteral("_DOGDATE_"), cds::Value(date));
        if (Column(contracts, QStringLiteral("IDURL_")))
            contracts->SetFieldValue(QStringLiteral("_IDURL_"), journal->GetFieldValue(QStringLiteral("_IDURL_")));
        contracts->Post();
        // If the contract could not be stored, the header keeps the contract it had and nothing is
        // logged.
        if (!contracts->ApplyUpdates())
            return;
        found = RefIdOf(contracts->GetFieldValue(QStringLiteral("_ID_")));
        LogReferenceChange(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), found, QStringLiteral("Новый договор"));
    }
    if (found != RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")))) {
        SetValue(header, QStringLiteral("_IDDOG_"), cds::Value(found));
        // The frame's book may have been loaded before the contract existed, so it is read again
        // before SyncToID looks for the new id.
        if (ctRefChoiceFrameDog->Reference && ctRefChoiceFrameDog->Reference->MainDataSet)
            ctRefChoiceFrameDog->Reference->MainDataSet->Refresh();
        ctRefChoiceFrameDog->SyncToID(found);
        Modified = true;
    }
}
