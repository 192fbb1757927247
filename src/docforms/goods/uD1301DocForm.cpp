/*
 * Builds and drives one document form that serves twelve kinds of goods, materials and fixed-asset
 * papers, from deliveries to bills. The kind string is decoded once into flags, and those flags
 * choose captions, reference books and visible groups while the header, row and invoice pages are
 * built. Edits and frames are bound to the document's journal, header and row datasets; plain
 * check boxes go through a small map of their own. The command table is created last, because its
 * existence tells the event filter that the controls it compares against are there. After that,
 * leaving a price or quantity edit recalculates the row and then the document totals, while focus
 * events record the values held before an edit.
 */
#include "docforms/goods/uD1301DocForm.h"

#include "docforms/goods/uGoodsAdvances.h"
#include "docforms/goods/uGoodsFills.h"
#include "docforms/goods/uGoodsFormKit.h"
#include "docforms/base/uColumnRange.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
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

using namespace GoodsFormKit;

namespace {

// The price columns of the two price groups: caption, column, typed by the user.
struct TPriceColumn
{
    // UTF-8 Russian text, so it is read with fromUtf8; the two names below are plain ASCII and go
    // through fromLatin1.
    const char* Caption;
    // Serves both as the key of the rows dataset and as the key of the edit in PriceEdits or
    // PrihodEdits.
    const char* Column;
    const char* Name;  // object name of the edit in the disposal group; the receipt group adds "Prihod"
    // True sends the edit through BindRowCalcEdit, so leaving it recalculates the row; false makes
    // it a disabled display of a calculated column.
    bool Typed;
    // False leaves the column out of the receipt group; that applies to the amount before discount
    // and the discount itself.
    bool InPrihod;
};

// The order here is the order of the lines on screen, top to bottom. The disposal group shows all
// eight entries, the receipt group the six marked InPrihod. The _STNDS_ entry must stay in both
// groups, because the "нет" check box of each group is created together with it.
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kinds

const QStringList& TD1301DocForm::Kinds()
{
    // KindOf accepts only strings from this list. A kind added here also needs an entry in the
    // pairs list of KindOf, and its prefix and ending must fit the tests there, since category and
    // direction are read from the spelling.
    static const QStringList kinds = {
        QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),       QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
        QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),           QStringLiteral("ВЫБЫТИЕ_МПЗ"),
        QStringLiteral("ПОСТУПЛЕНИЕ_ОС"),            QStringLiteral("РЕАЛИЗАЦИЯ_ОС"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ"),    QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ОС"),        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ"),   QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ОС")};
    return kinds;
}

// Derives the whole description of a kind from its name: the prefix gives bill or delivery and the
// direction, the ending gives the category. ВЫБЫТИЕ_МПЗ, for example, is no bill and no receipt,
// its category is Материалы and its book is СПРАВОЧНИК.МАТЕРИАЛЫ.
TGoodsKind TD1301DocForm::KindOf(const QString& kindKey)
{
    TGoodsKind k;
    // Unknown and empty kinds leave with the default descriptor, so the tests below can assume one
    // of the listed spellings.
    const int index = Kinds().indexOf(kindKey);
    if (index < 0)
        return k;
    k.Known = true;
    k.Bill = kindKey.startsWith(QStringLiteral("СЧЕТ_"));
    // Two prefixes mean incoming: goods received and bills received. Every other listed kind, such
    // as РЕАЛИЗАЦИЯ_ОС or СЧЕТ_ВЫДАННЫЙ_ОС, is outgoing.
    k.Receipt = kindKey.startsWith(QStringLiteral("ПОСТУПЛЕНИЕ_")) || kindKey.startsWith(QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_"));
    // Deliveries use the genitive ending and bills the nominative one, hence two endings for one
    // category; materials below differ in the same way.
    k.Goods = kindKey.endsWith(QStringLiteral("ТОВАРОВ")) || kindKey.endsWith(QStringLiteral("_ТОВАРЫ"));
    k.Materials = kindKey.endsWith(QStringLiteral("МПЗ")) || kindKey.endsWith(QStringLiteral("МАТЕРИАЛЫ"));
    k.FixedAssets = kindKey.endsWith(QStringLiteral("_ОС"));
    k.HasNoVatFlag = !k.Bill;
    // Fixed assets are the fallback of this choice and of the ItemBook choice below, which holds
    // because each listed kind is goods, materials or ОС.
    k.Category = k.Goods ? QStringLiteral("Товары") : k.Materials ? QStringLiteral("Материалы") : QStringLiteral("ОС");
    // A bill offers the delivery document of its category and direction, a delivery document its bill.
    static const QStringList pairs = {
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"),   QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ"), QStringLiteral("ВЫБЫТИЕ_МПЗ"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ОС"),     QStringLiteral("ПОСТУПЛЕНИЕ_ОС"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ОС"),       QStringLiteral("РЕАЛИЗАЦИЯ_ОС")};
    // Partners stand side by side, the bill at the even index and its delivery at the odd one.
    // ВЫБЫТИЕ_ТОВАРОВ is found at 3, which is odd, so index 2 gives СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ; a bill
    // at 2 takes index 3. The kind has to be in the list, because an index of -1 would lead
    // outside it.
    const int p = pairs.indexOf(kindKey);
    k.BasisKind = pairs[p % 2 == 0 ? p + 1 : p - 1] + QStringLiteral("=0");
    if (k.Goods)
        k.ItemBook = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
    else if (k.Materials)
        k.ItemBook = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    else
        k.ItemBook = k.Receipt ? QStringLiteral("СПРАВОЧНИК.ВНА") : QStringLiteral("СПРАВОЧНИК.ОС");
    return k;
}

// Maps each table to its column keys. Two table names are made by appending the kind, so
// ВЫБЫТИЕ_МПЗ gives ДОКУМЕНТ.ВЫБЫТИЕ_МПЗ and ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ; the kind is not checked
// against Kinds(). Keys are written here without the leading underscore that the value calls of
// the form use, as in IDKAG_ against _IDKAG_.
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
    // Only these two disposal kinds have the employee column; BuildRowPage tests the same two
    // kinds before it binds the employee frame, so both conditions have to change together.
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
    // The kind is decoded before anything is built, because the builders read it: the header shows
    // Kind.Category, the row page takes Kind.ItemBook and IsGoods. Without a document the empty
    // kind yields the default descriptor.
    Kind = KindOf(Document ? Document->Kind : QString());
    IsGoods = Kind.Goods;
    IsMaterials = Kind.Materials;
    IsFixedAssets = Kind.FixedAssets;
    IsBill = Kind.Bill;
    IsReceipt = Kind.Receipt;
    HasNoVatFlag = Kind.HasNoVatFlag;

    // The order of the builders matters. BuildCommands connects buttons that BuildHeader and
    // BuildInvoicePages create, and it sets Commands, after which eventFilter compares against
    // controls of all three pages.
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
        // An operation id of 0 is what marks the document as new here. The flag is written only
        // when it is not "0" already, and the contract-equals-invoice mark in the header is
        // cleared along with it.
        SetValue(journal, QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("0")));
        SetValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("0")));
    }
    // The user's default warehouse and person.
    if (!IsFixedAssets && console && header && header->RecordCount() > 0 && !HeaderReadOnly() &&
        RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0) {
        // The defaults apply only while the header has a record, is writable and names no
        // warehouse, so a warehouse already chosen is kept. Fixed-asset kinds are left out.
        const int sclad = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFSCLD_")));
        const int mol = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFMOL_")));
        if (sclad != 0 || mol != 0) {
            // Both columns are written in one edit once either option is set: options 5 and 0
            // store warehouse 5 and person 0.
            header->Edit();
            header->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(sclad));
            header->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(mol));
            header->Post();
            // The frames were initialised in BuildHeader with the old ids, so they are moved to
            // the new ones by hand.
            ctRefChoiceFrameSclad->SyncToID(sclad);
            ctRefChoiceFrameMOL->SyncToID(mol);
        }
    }
    // The values from here to PriceTypeAtEnter are the state at opening, taken after the budget
    // defaults above so that those defaults do not look like a change by the user.
    CheckAtEnter = JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1");
    IFinAtEnter = JournalText(QStringLiteral("_IFIN_"));
    // After the base has stored the chosen source in the journal record.
    connect(ctDBComboBoxIFin, QOverload<int>::of(&QComboBox::activated), this, [this] { ctDBComboBoxIFinExit(); });
    // Without a header record the starting price type is 0; eventFilter takes it again each time
    // the price type list gets the focus.
    PriceTypeAtEnter = header && header->RecordCount() > 0 ? RefIdOf(header->GetFieldValue(QStringLiteral("_IDTYPRICE_"))) : 0;
    LayOutByKind();
    SetupCounterpartyPanels();
    // Boxes bound through BindOwnCheck are not filled by their binding, so they need this first
    // pass after all pages have registered theirs.
    ShowOwnChecks();
    ShowValues();
    // Taken once the values are in place, so the first edit has a row state to start from even
    // before the cursor moves.
    SnapshotRow();
    ctPageControl->setCurrentIndex(0);
    ApplicationEvents1Idle();
}

// Focus is cleared here and not left to the base destructor, because losing focus runs lambdas
// that use members of this class, and those members are gone by the time the base is destroyed.
TD1301DocForm::~TD1301DocForm()
{
    GoodsAdvances::Detach(this);
    // The focused edit is left while the document still exists: its leaving handlers read it.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

// Ties a plain check box to a column holding "1" or "0". Writing goes through the clicked slot,
// reading through ShowOwnChecks, which finds the box in FChecksOwn.
void TD1301DocForm::BindOwnCheck(QCheckBox* box, TDnDataSet* set, const QString& key)
{
    // A column the dataset does not have leaves the box disabled and outside the map, so
    // ShowOwnChecks will not touch it.
    if (!Column(set, key)) {
        box->setEnabled(false);
        return;
    }
    // The map is keyed by the box and not by the column, since two boxes may show one column:
    // _ISNONDS_ and _ISMAKEENT_ each have a box on the receipt side and one on the disposal side.
    FChecksOwn.insert(box, {set, key});
    // Qt emits clicked only for user action and not for setChecked, so refreshing the boxes from
    // the data cannot write back to it.
    connect(box, &QCheckBox::clicked, this, [this, set, key](bool on) {
        // With no record or a read-only dataset the click stores nothing and does not mark the
        // document as modified.
        if (set->RecordCount() == 0 || set->ctClientDataSet1->ReadOnly())
            return;
        Modified = true;
        SetValue(set, key, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
    });
}

// Brings the registered boxes in line with the current records. Only the text "1" counts as
// checked; an empty value, "0" or a dataset without records shows an unchecked box.
void TD1301DocForm::ShowOwnChecks()
{
    for (auto it = FChecksOwn.cbegin(); it != FChecksOwn.cend(); ++it) {
        TDnDataSet* set = it.value().first;
        const bool on = set && set->RecordCount() > 0 && Text(set->GetFieldValue(it.value().second)) == QStringLiteral("1");
        if (it.key()->isChecked() != on)
            it.key()->setChecked(on);
    }
}

// Adds the panels of this form to the header layout and binds them to the header record. Each
// panel is a widget of its own, so a field can be shown or hidden together with its label.
void TD1301DocForm::BuildHeader()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // The rows are added to the layout the header panel already has, which must be a form layout
    // for the cast to succeed.
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    // Makes a panel with one reference frame in it and returns the frame; the panel comes back
    // through the pointer argument. Later blocks add a second control to the same panel through
    // its layout.
    auto frame = [this, form](const char* panelName, QWidget** panel, const char* name, const QString& caption,
                              TDnDataSet* set, const char* column) {
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, panelName, panel);
        auto* f = new TRefChoiceFrame(*panel);
        f->setObjectName(QString::fromLatin1(name));
        l->addRow(caption, f);
        // The data source is set before Init. If the header lacks the column, the frame is still
        // created but stays unbound, so code that refers to it finds an object.
        if (set && Column(set, QString::fromLatin1(column))) {
            f->SetDataSource(set, QString::fromLatin1(column));
            f->Init();
        }
        return f;
    };
    // The VAT panel: the base's rate edit is not used, the row calculation takes each row's rate.
    if (ctDBEditDocNDSSt) {
        // Hidden and also disabled, so it cannot get the focus.
        ctDBEditDocNDSSt->hide();
        ctDBEditDocNDSSt->setEnabled(false);
    }
    // Without the rate the bracket opened by "(В т.ч." closes alone.
    for (QLabel* label : ctPanelDocNalog->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("%)"))
            label->setText(QStringLiteral(")"));
    // Created here because the tax panel comes from the base; it joins that panel's layout when
    // there is one.
    ctDBCheckBoxIsNDSSeb = new QCheckBox(QStringLiteral("НДС включать в скл.цену"), ctPanelDocNalog);
    ctDBCheckBoxIsNDSSeb->setObjectName(QStringLiteral("ctDBCheckBoxIsNDSSeb"));
    if (ctPanelDocNalog && ctPanelDocNalog->layout())
        ctPanelDocNalog->layout()->addWidget(ctDBCheckBoxIsNDSSeb);
    BindOwnCheck(ctDBCheckBoxIsNDSSeb, header, QStringLiteral("_ISNDSSEB_"));

    ctRefChoiceFrameLS = frame("ctPanelLS", &ctPanelLS, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header, "IDLS_");
    ctRefChoiceFrameKAG = frame("ctPanelKAG", &ctPanelKAG, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), header, "IDKAG_");
    // A pick from the book runs the same method that settles the consignor or consignee and the
    // contract after a change of counterparty.
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    ctRefChoiceFrameSclad = frame("ctPanelSclad", &ctPanelSclad, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), header, "IDSCLAD_");
    {
        // The responsible person shares the warehouse panel, so the two are shown and hidden
        // together.
        auto* l = qobject_cast<QFormLayout*>(ctPanelSclad->layout());
        ctRefChoiceFrameMOL = new TRefChoiceFrame(ctPanelSclad);
        ctRefChoiceFrameMOL->setObjectName(QStringLiteral("ctRefChoiceFrameMOL"));
        l->addRow(QStringLiteral("МОЛ:"), ctRefChoiceFrameMOL);
        if (Column(header, QStringLiteral("IDMOL_"))) {
            ctRefChoiceFrameMOL->SetDataSource(header, QStringLiteral("IDMOL_"));
            ctRefChoiceFrameMOL->Init();
        }
    }
    ctRefChoiceFrameDog = frame("ctPanelDog", &ctPanelDog, "ctRefChoiceFrameDog", QStringLiteral("Договор:"), header, "IDDOG_");
    ctRefChoiceFrameDog->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameDogExit(); };
    {
        auto* l = qobject_cast<QFormLayout*>(ctPanelDog->layout());
        auto* row = new QWidget(ctPanelDog);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // Only the button is made here. Its click is connected in BuildCommands, because the
        // action it triggers does not exist yet.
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
        // Shows the category derived from the kind. It is bound to no column and disabled, so it
        // cannot change the document.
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
        // The filter is what notices focus on the list: gaining it records PriceTypeAtEnter,
        // losing it leads to PriceTypeExit.
        ctEnumChoiceFrameTypePrice->ctDBComboBox->installEventFilter(this);
    }
    {
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, "ctPanelMargin", &ctPanelMargin);
        ctDBEditMargin = new QLineEdit(ctPanelMargin);
        ctDBEditMargin->setObjectName(QStringLiteral("ctDBEditMargin"));
        l->addRow(QStringLiteral("Скидка (%):"), ctDBEditMargin);
        if (header) {
            // Qt runs the slots of one signal in the order of connection. The range check is
            // therefore connected before BindEdit, and ctDBEditMarginExit after both, so that it
            // works on what the binding has stored.
            connect(ctDBEditMargin, &QLineEdit::editingFinished, this, [this] {
                if (ValueInColumnRange(ctDBEditMargin, Document->Header, QStringLiteral("_MARGIN_")))
                    return;
            });
            BindEdit(ctDBEditMargin, header, QStringLiteral("_MARGIN_"));
            connect(ctDBEditMargin, &QLineEdit::editingFinished, this, [this] { ctDBEditMarginExit(); });
        }
        // Needed for MarginAtEnter, which eventFilter reads from the header when this edit gets
        // the focus. The filter tests for a header itself, so installing it without one does no
        // harm.
        ctDBEditMargin->installEventFilter(this);
    }
    ctRefChoiceFrameNaSclad =
        frame("ctPanelNaSclad", &ctPanelNaSclad, "ctRefChoiceFrameNaSclad", QStringLiteral("На склад:"), header, "IDNASCLAD_");
    {
        // The target person sits in the target warehouse panel, the same pairing as above for the
        // source; this panel starts hidden.
        auto* l = qobject_cast<QFormLayout*>(ctPanelNaSclad->layout());
        ctRefChoiceFrameNaMOL = new TRefChoiceFrame(ctPanelNaSclad);
        ctRefChoiceFrameNaMOL->setObjectName(QStringLiteral("ctRefChoiceFrameNaMOL"));
        l->addRow(QStringLiteral("МОЛ:"), ctRefChoiceFrameNaMOL);
        if (Column(header, QStringLiteral("IDNAMOL_"))) {
            ctRefChoiceFrameNaMOL->SetDataSource(header, QStringLiteral("IDNAMOL_"));
            ctRefChoiceFrameNaMOL->Init();
        }
        ctPanelNaSclad->hide();
    }
    {
        QFormLayout* l = AddFormPanel(ctPanelHeader, form, "ctPanelComission", &ctPanelComission);
        // The box carries its own caption, so the row has no label; its state goes to the header
        // through BindOwnCheck.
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

// Binds an edit whose value enters the row calculation. Leaving it runs three steps in connection
// order: range check, storing by BindEdit, recalculation. Typing 3 into the quantity stores _COL_
// first, then RecalcRow works on the row, then the totals are brought up to date. Changing the
// order of the connections would recalculate from the old value.
void TD1301DocForm::BindRowCalcEdit(QLineEdit* edit, const QString& key)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // Without a rows dataset the edit stays unbound and is not entered in FRowCalcEdits.
    if (!rows)
        return;
    // The column's range first: a value it cannot hold is refused and the stored value kept.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, key] { ValueInColumnRange(edit, Document->Rows, key); });
    BindEdit(edit, rows, key);
    // Then the row follows the value the user left (a value the edit refused leaves it modified),
    // and the header's sum and quantity follow the row.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        // FRecalculating stops a recalculation from starting another one when the edits are
        // refreshed while it runs.
        if (edit->isModified() || FRecalculating)
            return;
        // The row comes first, because the totals are built from the rows.
        RecalcRow({});
        RecalcDocumentTotals(false);
    });
    // The filter and the list below belong together: eventFilter takes a snapshot of the row on
    // focus only for edits found in FRowCalcEdits.
    edit->installEventFilter(this);
    FRowCalcEdits << edit;
}

// Checks the typed text against what the column can hold and returns the verdict of Accept. The
// callback redraws the edits from the data, which puts the stored value back on screen.
bool TD1301DocForm::ValueInColumnRange(QLineEdit* edit, TDnDataSet* set, const QString& key)
{
    // The stored value stays; nothing is recalculated from the refused one.
    return ColumnRange::Accept(edit, set, key, [this] { ShowValues(); });
}

// Builds the card of the current row below the grid: item, description, quantity, prices and the
// groups that only some kinds use. Groups that depend on the kind or the operation are all created
// here, and many start hidden, so showing them later needs no building.
void TD1301DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // May be null if the tab has another kind of layout; the insertion at the end tests for that.
    auto* rowLayout = qobject_cast<QVBoxLayout*>(ctTabSheetGridElement->layout());
    auto* page = new QWidget(ctTabSheetGridElement);
    page->setObjectName(QStringLiteral("ctPanelElement"));
    auto* v = new QVBoxLayout(page);
    auto* top = new QFormLayout();
    v->addLayout(top);
    // Makes a labelled edit bound to a row column. Passing false for enabled gives a field that
    // only displays; edits that take part in the calculation go through BindRowCalcEdit instead.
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
    // Makes a labelled reference frame on a row column. If a book is named, it is set before the
    // data source and Init; an empty one leaves the choice of book to the frame.
    auto refFrame = [rows](QWidget* parent, QFormLayout* into, const char* name, const QString& caption,
                           const char* column, const QString& book = QString()) {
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
        // The visible caption is a single space to save room, so the hint is also set as the
        // accessible name and screen readers have something to say.
        ctDBCheckBoxFromReference = new QCheckBox(QStringLiteral(" "), line);
        ctDBCheckBoxFromReference->setObjectName(QStringLiteral("ctDBCheckBoxFromReference"));
        ctDBCheckBoxFromReference->setToolTip(QStringLiteral("Номенклатуру брать из справочника"));
        ctDBCheckBoxFromReference->setAccessibleName(ctDBCheckBoxFromReference->toolTip());
        h->addWidget(ctDBCheckBoxFromReference);
        BindOwnCheck(ctDBCheckBoxFromReference, rows, QStringLiteral("_FROMREF_"));
        auto* into = new QFormLayout();
        // The nested layout exists so that refFrame can add its row as usual, with an empty label,
        // beside the check box.
        into->setContentsMargins(0, 0, 0, 0);
        h->addLayout(into, 1);
        // The book follows the kind: a goods kind gets СПРАВОЧНИК.НОМЕНКЛАТУРА, ПОСТУПЛЕНИЕ_ОС
        // gets СПРАВОЧНИК.ВНА and РЕАЛИЗАЦИЯ_ОС gets СПРАВОЧНИК.ОС.
        ctRefChoiceFrameNom = refFrame(line, into, "ctRefChoiceFrameNom", QString(), "IDNOM_", Kind.ItemBook);
        top->addRow(QStringLiteral("Номенкл.:"), line);
    }
    ctRefChoiceFrameNom->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameNomExit(); };
    // Lets eventFilter take a snapshot of the row on focus, before another item can change it.
    ctRefChoiceFrameNom->ctDBEdit->installEventFilter(this);
    {
        QFormLayout* l = AddFormPanel(page, top, "ctPanelNomForPrint", &ctPanelNomForPrint);
        // Uses the same book as the item itself; the panel starts hidden.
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
    // The account is for display only, so both the edit and its choice button are switched off.
    ctRefChoiceFrameNomAccount->ctDBEdit->setEnabled(false);
    ctRefChoiceFrameNomAccount->ctSpeedButton->setEnabled(false);
    {
        // Two amounts share one line, the second in brackets, as in "12.50 ( 125.00 )". Both are
        // display only.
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
        // Outgoing fixed-asset kinds, РЕАЛИЗАЦИЯ_ОС and СЧЕТ_ВЫДАННЫЙ_ОС, get the first caption;
        // the others, including receipts of fixed assets, get the second.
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
        // The frame is created in either mode, because eventFilter looks at its edit without
        // testing the pointer; outside budget mode it is merely hidden.
        const bool budget = console && console->BudgetMode();
        ctRefChoiceFrameKBK->setVisible(budget);
        // A form layout keeps the label as a separate widget, so it has to be hidden along with
        // the field.
        if (QWidget* label = descr->labelForField(ctRefChoiceFrameKBK))
            label->setVisible(budget);
        // Focus events on the edit lead to ctRefChoiceFrameKBKEnter and ctRefChoiceFrameKBKExit;
        // the OnChoose handler below covers a choice made from the book.
        ctRefChoiceFrameKBK->ctDBEdit->installEventFilter(this);
        ctRefChoiceFrameKBK->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKBKExit(); };
    }
    {
        QFormLayout* l = AddFormPanel(ctGroupBoxDescr, descr, "ctPanelNUSeb", &ctPanelNUSeb);
        // Both panels of this block start hidden. The first only displays its amounts, while the
        // two sums of the second can be typed.
        ctDBEditEltNUSebEd = edit(ctPanelNUSeb, l, "ctDBEditEltNUSebEd", QStringLiteral("НУ:"), "_SNUEDSEB_", false);
        ctDBEditEltNUSeb = edit(ctPanelNUSeb, l, "ctDBEditEltNUSeb", QStringLiteral("("), "_SNUSEB_", false);
        ctPanelNUSeb->hide();
        QFormLayout* d = AddFormPanel(ctGroupBoxDescr, descr, "ctPanelPRVR", &ctPanelPRVR);
        ctDBEditEltSumPR = edit(ctPanelPRVR, d, "ctDBEditEltSumPR", QStringLiteral("ПР:"), "_SUMPR_", true);
        ctDBEditEltSumVR = edit(ctPanelPRVR, d, "ctDBEditEltSumVR", QStringLiteral("ВР:"), "_SUMVR_", true);
        ctPanelPRVR->hide();
    }

    auto* colBox = new QGroupBox(QStringLiteral(" Кол-во "), page);
    colBox->setObjectName(QStringLiteral("ctGroupBoxCol"));
    auto* col = new QFormLayout(colBox);
    v->addWidget(colBox);
    {
        QFormLayout* l = AddFormPanel(colBox, col, "ctPanelBox", &ctPanelBox);
        // Packages and quantity are inputs of the row calculation, so both go through
        // BindRowCalcEdit; the weight further down is a disabled field.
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
    // Unlike the other frames, the unit is not created at all when the column is missing, so no
    // empty line appears. Where it exists it only displays the unit.
    if (rows && Column(rows, QStringLiteral("IDEIZM_"))) {
        auto* unit = refFrame(colBox, col, "ctRefChoiceFrameEIzm", QStringLiteral("Ед.изм."), "IDEIZM_");
        unit->ctDBEdit->setEnabled(false);
        unit->ctSpeedButton->hide();
    }

    // The two price groups: with discount for disposals, without for receipts.
    auto priceGroup = [this, page, v, rows](const char* name, bool prihod, QHash<QString, QLineEdit*>& edits,
                                            QCheckBox** noNds) {
        // Builds one group and fills the map and the check box pointer the caller passes in. Both
        // groups bind the same row columns, so either of them shows the current row correctly.
        auto* box = new QGroupBox(QStringLiteral(" Цены "), page);
        box->setObjectName(QString::fromLatin1(name));
        auto* l = new QFormLayout(box);
        v->addWidget(box);
        // With prihod set, the amount before discount and the discount are skipped, which leaves
        // six of the eight lines.
        for (const TPriceColumn& c : kPriceColumns) {
            if (prihod && !c.InPrihod)
                continue;
            const QString key = QString::fromLatin1(c.Column);
            auto* e = new QLineEdit(box);
            // The suffix keeps object names distinct between the groups: the total is ctDBEditSum
            // in one and ctDBEditSumPrihod in the other.
            e->setObjectName(QString::fromLatin1(c.Name) + (prihod ? QStringLiteral("Prihod") : QString()));
            if (key == QStringLiteral("_STNDS_")) {
                // "нет" beside the rate.
                auto* line = new QWidget(box);
                auto* h = new QHBoxLayout(line);
                h->setContentsMargins(0, 0, 0, 0);
                // The edit was created on the group box and moves to the line widget, so rate and
                // check box make up one field of the form.
                e->setParent(line);
                h->addWidget(e, 1);
                *noNds = new QCheckBox(QStringLiteral("нет"), line);
                (*noNds)->setObjectName(prihod ? QStringLiteral("ctDBCheckBoxNoNdsPrihod") : QStringLiteral("ctDBCheckBoxNoNds"));
                // Hidden from the start. Both groups have the rate column, so both pointers are
                // set by the time the boxes are bound below.
                h->addWidget(*noNds);
                (*noNds)->hide();
                l->addRow(QString::fromUtf8(c.Caption), line);
            } else {
                l->addRow(QString::fromUtf8(c.Caption), e);
            }
            if (c.Typed)
                BindRowCalcEdit(e, key);
            else {
                // Calculated columns are bound for display and then disabled, so they start no
                // recalculation of their own.
                if (rows)
                    BindEdit(e, rows, key);
                e->setEnabled(false);
            }
            // The map lets other code find an edit by its column key without knowing which group
            // it belongs to by name.
            edits.insert(key, e);
        }
        return box;
    };
    ctGroupBoxPrice = priceGroup("ctGroupBoxPrice", false, PriceEdits, &ctDBCheckBoxNoNds);
    ctGroupBoxPrihod = priceGroup("ctGroupBoxPrihod", true, PrihodEdits, &ctDBCheckBoxNoNdsPrihod);
    // HasNoVatFlag is false for the bill kinds, so there the two boxes stay unbound and hidden as
    // created. For the other kinds both write the same column.
    if (HasNoVatFlag) {
        BindOwnCheck(ctDBCheckBoxNoNds, rows, QStringLiteral("_ISNONDS_"));
        BindOwnCheck(ctDBCheckBoxNoNdsPrihod, rows, QStringLiteral("_ISNONDS_"));
    }

    ctGroupBoxTN = new QGroupBox(QStringLiteral(" Торговая наценка"), page);
    ctGroupBoxTN->setObjectName(QStringLiteral("ctGroupBoxTN"));
    {
        auto* l = new QFormLayout(ctGroupBoxTN);
        // Percent and amount both feed the row calculation, so leaving either one recalculates the
        // row. The group starts hidden.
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
        // The caption depends on the kind alone; the frame is created for the other kinds too but
        // is left without data.
        l->addRow(kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") ? QStringLiteral("Сотрудник:") : QStringLiteral("Кому выдано:"),
                  ctRefChoiceFrameSotr);
        if ((kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") || kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) && rows &&
            Column(rows, QStringLiteral("IDLK_"))) {
            // The book is named before the data source is set, in the same order refFrame uses.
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
        // For ВЫБЫТИЕ_МПЗ the write-off amount is only displayed; the other kinds let the user
        // type it. Without a document it is disabled as well.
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
        // The same column _SUMSP_ as in the group above, under another caption, hence the
        // different object name.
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
    // The customs declaration applies to goods; materials and fixed assets keep the group hidden.
    ctGroupBoxGTD->setVisible(IsGoods);
    // The page goes in front of the last item of the layout, so with 3 items it is inserted at
    // index 2 and that item stays at the end. For an empty layout the index is -1, which Qt treats
    // as append.
    if (rowLayout)
        rowLayout->insertWidget(rowLayout->count() - 1, page);
    // Bound edits aside, the check boxes of BindOwnCheck have to be refreshed by hand when the
    // cursor moves. The snapshot is renewed too, so that it describes the new row and not the one
    // just left.
    if (rows)
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) {
            ShowOwnChecks();
            SnapshotRow();
        });
}

// Creates the invoice and commission pages and completes the information page that already exists
// in the base. Invoice number and date belong to the journal record, nearly everything else here
// to the header.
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
    // The counterpart of the edit helper for check boxes; BindOwnCheck disables the box if the
    // dataset lacks the column.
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
    xs->setObjectName(QStringLiteral("ctAnalitFrameXS"));
    sf->addRow(xs);
    // The account frame is not tied to a column here; its binding is left to this call.
    BindInvoiceAccountFrame(xs);
    auto* numRow = new QWidget(ctTabSheetSF);
    auto* h = new QHBoxLayout(numRow);
    h->setContentsMargins(0, 0, 0, 0);
    ctDBEditSFNum = new QLineEdit(numRow);
    ctDBEditSFNum->setObjectName(QStringLiteral("ctDBEditSFNum"));
    ctDBEditSFDate = new QLineEdit(numRow);
    ctDBEditSFDate->setObjectName(QStringLiteral("ctDBEditSFDate"));
    // The buttons come without handlers. BuildCommands connects them, since the actions for two of
    // them do not exist before that.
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
    // With the filter on the number, Insert produces a new invoice number; with it on the date,
    // focus fills an empty date from the document date.
    ctDBEditSFNum->installEventFilter(this);
    ctDBEditSFDate->installEventFilter(this);
    // The receipt and disposal panels repeat some header columns, such as _OPLDATE_, _ISMAKEENT_
    // and _NDSCODE_. The object names end in Prihod or Rashod to tell the twins apart.
    QFormLayout* prihod = AddFormPanel(ctTabSheetSF, sf, "ctPanelPrihod", &ctPanelPrihod);
    auto* opr = edit(ctPanelPrihod, prihod, "ctDBEditOprDate", QStringLiteral("Оприходов.:"), header, "_OPRDATE_");
    // On receipts, focus on this edit fills an empty date from the document date; eventFilter
    // recognises it by its object name, as there is no member for it.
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
        // For n from 0 to 4 the column is IDLK0_ to IDLK4_, and frame n lands at index n of the
        // list. A frame whose column is missing is still appended, so the indexes stay in step
        // with the columns.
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
        // An existing layout is reused, because a widget accepts only one; a new one is created
        // only if there is none.
        QLayout* info = ctTabSheetInfo->layout() ? ctTabSheetInfo->layout() : new QVBoxLayout(ctTabSheetInfo);
        auto* panel = new QWidget(ctTabSheetInfo);
        auto* l = new QFormLayout(panel);
        // The tuples carry the addresses of the two members, so the loop assigns the frames that
        // ctRefChoiceFrameKAGExit later synchronises.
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
        // In a box layout the new parts take positions 0, 1 and 2, ahead of what the base has put
        // there. Any other layout gets them appended in the same order.
        if (auto* box = qobject_cast<QBoxLayout*>(info))
            box->insertWidget(0, panel);
        else
            info->addWidget(panel);
        // The advances to offset and the mark of the offset made, after the consignor and consignee.
        ctGroupBoxZAvans = new QGroupBox(QStringLiteral(" Зачесть авансы "), ctTabSheetInfo);
        ctGroupBoxZAvans->setObjectName(QStringLiteral("ctGroupBoxZAvans"));
        auto* g = new QVBoxLayout(ctGroupBoxZAvans);
        // The grid is only created here; its content is a matter for the advances code, which
        // BuildCommands calls later.
        ctDBGridOther = new TDnDBGrid(ctGroupBoxZAvans);
        ctDBGridOther->setObjectName(QStringLiteral("ctDBGridOther"));
        g->addWidget(ctDBGridOther);
        ctDBCheckBoxIsZAvans = new QCheckBox(QStringLiteral("Зачет аванса произведен"), ctTabSheetInfo);
        ctDBCheckBoxIsZAvans->setObjectName(QStringLiteral("ctDBCheckBoxIsZAvans"));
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

// Assembles the command table, replaces or adds the handlers of this form and connects the small
// buttons of the earlier pages. It must run after the page builders, since it uses their widgets.
void TD1301DocForm::BuildCommands()
{
    // The standard table is taken as it is, and only the handler of the add command is exchanged.
    // Names are plain char pointers, so they are wrapped for a comparison by text and not by
    // address.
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
    // From this line on eventFilter handles events itself and no longer passes them straight to
    // the base. The controls it dereferences, such as the item, price type and KBK frames, must
    // exist by now.
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // Called after Commands has been created, as are the advances group and the reconciliation
    // button below.
    GoodsFills::BuildSelection(this);
    if (QAction* a = Commands->Action(QStringLiteral("cmdCheckAvans"))) {
        a->setToolTip(QStringLiteral("Расчеты с контрагентом"));
        // The command starts switched off, although its handler is already in the table.
        a->setEnabled(false);
    }
    GoodsAdvances::BuildAdvancesGroup(this);
    GoodsFills::BuildReconciliationButton(this);

    // Creates an action owned by the form and returns it through the pointer. Adding it to the
    // form makes it belong to the widget as well, not just to its buttons.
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
    connect(cmdNewSFDog, &QAction::triggered, this, [this] { cmdNewSFDogExecute(cmdNewSFDog); });
    connect(cmdMaxSFDog, &QAction::triggered, this, [this] { cmdMaxSFDogExecute(); });
    // The button triggers the action, so both ways end in the same handler.
    connect(ctSpeedButtonInsDog, &QToolButton::clicked, cmdInsertDog, &QAction::trigger);
    // These two buttons call the method directly and hand themselves over, so that it can tell
    // which of them, the menu action or an edit asked for the number.
    connect(ctSpeedButtonNewSFNum, &QToolButton::clicked, this, [this] { cmdNewSFDogExecute(ctSpeedButtonNewSFNum); });
    connect(ctSpeedButtonNewSFNumNakl, &QToolButton::clicked, this, [this] { cmdNewSFDogExecute(ctSpeedButtonNewSFNumNakl); });
    connect(ctSpeedButtonMaxSFNum, &QToolButton::clicked, cmdMaxSFDog, &QAction::trigger);
}

// ---------------------------------------------------------------------------------------------
// Values

QString TD1301DocForm::JournalText(const QString& key)
{
    // A missing document, an empty journal or an unknown column all give an empty string, so
    // callers that compare with "1" read such a flag as off.
    TDnDataSet* j = Document ? Document->JournalRecord : nullptr;
    return j && j->RecordCount() > 0 && Column(j, key) ? Text(j->GetFieldValue(key)) : QString();
}

QString TD1301DocForm::HeaderText(const QString& key)
{
    // Reads the header under the same rules as JournalText: anything missing comes back as an
    // empty string.
    TDnDataSet* h = Document ? Document->Header : nullptr;
    return h && h->RecordCount() > 0 && Column(h, key) ? Text(h->GetFieldValue(key)) : QString();
}

bool TD1301DocForm::OperationFlag(const char* key)
{
    // Only the text "1" means set; an empty value counts as not set.
    return Text(OperationValue(QString::fromLatin1(key))) == QStringLiteral("1");
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

bool TD1301DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // Until the form has built its own controls only the base looks at the events.
    if (!Commands)
        return TCustomDocumentForm::eventFilter(watched, e);
    // Focus events are only observed and still reach the base at the end. The branches form one
    // chain, so at most one applies per event, and most of them record the value held before the
    // user starts to edit.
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
            // An invoice that has a number but no valid date takes the document date. A non-empty
            // number already implies a document with a journal record, so no further null test is
            // needed for this branch.
            SetValue(Document->JournalRecord, QStringLiteral("_SFDATE_"), Document->JournalValue(QStringLiteral("_DOCDATE_")));
            ShowValues();
        } else if (auto* opr = qobject_cast<QLineEdit*>(watched); opr && opr->objectName() == QStringLiteral("ctDBEditOprDate") &&
                   IsReceipt && Column(Document->Header, QStringLiteral("OPRDATE_")) &&
                   !Document->HeaderValue(QStringLiteral("_OPRDATE_")).toDate().isValid()) {
            // Applies to receipts whose header has the column and no valid date in it; a date
            // already entered is kept. ShowValues then puts the new date into the focused edit.
            SetValue(Document->Header, QStringLiteral("_OPRDATE_"), Document->JournalValue(QStringLiteral("_DOCDATE_")));
            ShowValues();
        }
    } else if (e->type() == QEvent::FocusOut && watched == ctEnumChoiceFrameTypePrice->ctDBComboBox) {
        // A filter sees the event before the list itself does. The short delay lets the list
        // finish losing the focus first, and because the form is the timer's context, the call is
        // dropped if the form is destroyed meanwhile.
        QTimer::singleShot(10, this, [this] { PriceTypeExit(); });
    } else if (e->type() == QEvent::FocusOut && watched == ctRefChoiceFrameKBK->ctDBEdit) {
        // Runs at once, without the delay used for the price type.
        ctRefChoiceFrameKBKExit();
    } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Insert) {
        // Null when the watched object is no line edit; the comparisons below allow for that.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit == ctDBEditSFNum || (edit && edit->objectName().startsWith(QStringLiteral("ctDBEditNDSCode")))) {
            // The edit is passed on as the origin of the request. The name prefix matches the
            // operation code edits of both the receipt and the disposal panel.
            cmdNewSFDogExecute(edit);
            // Returning true ends the key press here, so neither the edit nor the base acts on
            // Insert.
            return true;
        }
        if (ctRefChoiceFrameDog && watched == ctRefChoiceFrameDog->ctDBEdit) {
            cmdInsertDogExecute();
            return true;
        }
    }
    // Whatever was not consumed above goes on to the base, including focus events already acted
    // on.
    return TCustomDocumentForm::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Header

void TD1301DocForm::ctRefChoiceFrameKAGExit()
{
    // Follows a change of counterparty through the header: first the analytics, then the consignor
    // or consignee, then the contract.
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // Nothing may be written without a record or in a read-only header, so the question to the
    // user is not asked either.
    if (!header || header->RecordCount() == 0 || HeaderReadOnly())
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false);
    const int kag = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    // On a receipt the counterparty sends the goods, so the consignor follows it; on a disposal it
    // receives them, and the consignee does.
    const QString partyKey = IsReceipt ? QStringLiteral("_IDGRO_") : QStringLiteral("_IDGRP_");
    TRefChoiceFrame* partyFrame = IsReceipt ? ctRefChoiceFrameGRO : ctRefChoiceFrameGRP;
    if (Column(header, partyKey)) {
        const int party = RefIdOf(header->GetFieldValue(partyKey));
        // An empty party is filled without asking, a differing one only after a yes. With
        // counterparty 7, party 0 becomes 7 silently, party 4 raises the question and party 7 is
        // left alone.
        bool take = party == 0;
        if (party != 0 && party != kag) {
            // The message box takes the focus, so the widget that had it is remembered and gets it
            // back afterwards.
            QWidget* focus = QApplication::focusWidget();
            take = ShowMessageBox(QStringLiteral("Грузополучатель (грузоотправитель) не совпадает\rс контрагентом! Заменить грузополучателя?"),
                                  kDocControl, MB_YESNO | MB_ICONQUESTION) == IDYES;
            if (focus)
                focus->setFocus();
        }
        // The second test avoids a pointless write when both are 0, that is, when the counterparty
        // has been cleared and no party was set.
        if (take && party != kag) {
            SetValue(header, partyKey, cds::Value(kag));
            if (partyFrame)
                partyFrame->SyncToID(kag);
        }
    }
    // A contract of another counterparty is dropped.
    const int dog = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    if (dog != 0) {
        // The owner is looked up in the contracts book. With counterparty 7, a contract owned by 4
        // is reset to 0, and clearing the counterparty also drops a contract that has an owner.
        const int owner = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_OWNER_")));
        if (owner != kag) {
            SetValue(header, QStringLiteral("_IDDOG_"), cds::Value(0));
            // SetValue changes the record only, so the frame is moved to the empty contract
            // separately.
            ctRefChoiceFrameDog->SyncToID(0);
        }
    }
    // Reached on every pass beyond the guard, even if party and contract stayed as they were.
    Modified = true;
}

void TD1301DocForm::ctRefChoiceFrameDogExit()
{
    // The contract is an analytic of the header's accounts (the supplier's, the VAT's).
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // The same guard as for the counterparty: no record or a read-only header means nothing is
    // synchronised and the document is not marked as modified.
    if (!header || header->RecordCount() == 0 || HeaderReadOnly())
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), false);
    Modified = true;
}
