// The goods document form offscreen over the documents configuration (embedded Firebird and a
// dBASE folder): the layout of the twelve kinds, the command table, the row calculation typed
// through the form's edits and written, refused input, the warehouse fixed by the rows, the
// writing checks and the invoice number.

#include "docforms/goods/uD1301DocForm.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uGoodsRegistration.h"

#include "tDocumentFixture.h"
#include "docforms/entries/tFormsFixture.h"
#include "docforms/entries/tFormsPosting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace tDocumentFixture;
using namespace tFormsFixture;

namespace tGoodsForm {

template <bool Dbf>
class GoodsForms : public TDocumentsSuite<Dbf>
{
public:
    static constexpr const char* kStorage = Dbf ? "Д" : "Ф";

protected:
    void SetUp() override
    {
        TDocumentsSuite<Dbf>::SetUp();
        RegisterDocumentForms();
        RegisterEntryForms();
        RegisterGoodsForms();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
        this->Host().DefaultLegalEntityId = Entity();
    }
    void TearDown() override { CloseForms(); }

public:
    int Entity()
    {
        static int entity = 0;
        if (!entity)
            entity = this->Host().AddLegalEntity(QStringLiteral("ТВ-"), QString());
        return entity;
    }
    // An element of a book of elements (code, name, more columns); its id.
    int Element(const QString& table, const QString& code, const QString& name, QVariantMap more = {})
    {
        return tFormsPosting::AddElement(this->Host(), table, code, name, std::move(more));
    }
    // A business operation of the kind with the flags given ("1"), of the mode the configuration is in.
    int Operation(const QString& kind, const QString& name, std::initializer_list<const char*> flags)
    {
        QVariantMap values{{QStringLiteral("DESCR_"), name},
                           {QStringLiteral("OWNER_"), this->Host().KindId(kind)},
                           {QStringLiteral("ISBUDJET_"), this->Host().BudgetModeOn ? QStringLiteral("1") : QStringLiteral("0")},
                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                           {QStringLiteral("DEL_"), QStringLiteral("0")}};
        for (const char* flag : flags)
            values.insert(QString::fromLatin1(flag), QStringLiteral("1"));
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), values);
    }
    int Counterparty(const QString& code, const QString& name)
    {
        return Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), code, name);
    }
    QPointer<TD1301DocForm> NewForm(const QString& kind)
    {
        auto* doc = new TDocument(nullptr, kind, 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            return nullptr;
        }
        return LastOf<TD1301DocForm>(before);
    }
    // A new document of the kind with its number, date, VAT and a warehouse and person in the header.
    QPointer<TD1301DocForm> NewTypedForm(const QString& kind, const QString& number, bool vat)
    {
        QPointer<TD1301DocForm> form = NewForm(kind);
        if (!form)
            return form;
        Type(form, "ctDBEditDocNum", number);
        Type(form, "ctDBEditDocDate", QStringLiteral("14.05.2024"));
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(vat ? QStringLiteral("1") : QStringLiteral("0")));
        j->Post();
        TDnDataSet* h = form->Document->Header;
        h->Edit();
        h->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(7));
        h->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(8));
        h->Post();
        form->ShowValues();
        form->ApplicationEvents1Idle();
        return form;
    }
};

using GoodsFormsFb = GoodsForms<false>;
using GoodsFormsDbf = GoodsForms<true>;

QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

// "Записать" pressed; a question nobody expects is a failure of the test, not a wait.
bool Write(TD1301DocForm* form)
{
    TScriptedMessageBoxes none;
    return Press(form, "ctBitBtnOK");
}

double RowValue(TD1301DocForm* form, const char* key)
{
    return form->Document->Rows->GetFieldValue(QString::fromLatin1(key)).toDouble();
}

// ---------------------------------------------------------------------------------------------
// Layout by kind

struct TKindLayout
{
    const char* Kind;
    bool InvoicePage;   // page "СФ"
    bool Commission;    // "Комиссия"
    bool Warehouse;     // "Склад:"
    bool PriceType;     // "Тип цены:"
    bool DiscountGroup; // ctGroupBoxPrice (else ctGroupBoxPrihod)
    bool VatIntoStock;  // "НДС включать в скл.цену"
    bool FromReference; // the row's "from the book" check box can be ticked
    bool Customs;       // " ГТД "
    bool Description;   // " Описание "
    const char* Basis;
};

const TKindLayout kLayouts[] = {
    {"ПОСТУПЛЕНИЕ_ТОВАРОВ", true, false, true, false, false, true, false, true, true, "СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ=0"},
    {"ВЫБЫТИЕ_ТОВАРОВ", true, true, true, true, true, false, true, true, true, "СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ=0"},
    {"ПОСТУПЛЕНИЕ_МПЗ", true, false, true, false, false, true, false, false, true, "СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ=0"},
    {"ВЫБЫТИЕ_МПЗ", true, true, true, true, true, false, true, false, true, "СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ=0"},
    {"ПОСТУПЛЕНИЕ_ОС", true, false, false, false, false, true, false, false, false, "СЧЕТ_ПОЛУЧЕННЫЙ_ОС=0"},
    {"РЕАЛИЗАЦИЯ_ОС", true, true, true, false, false, false, false, false, true, "СЧЕТ_ВЫДАННЫЙ_ОС=0"},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ", false, false, true, false, false, true, false, true, true, "ПОСТУПЛЕНИЕ_ТОВАРОВ=0"},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ", false, false, true, false, false, true, false, false, true, "ПОСТУПЛЕНИЕ_МПЗ=0"},
    {"СЧЕТ_ПОЛУЧЕННЫЙ_ОС", false, false, false, false, false, true, false, false, false, "ПОСТУПЛЕНИЕ_ОС=0"},
    {"СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ", false, false, true, true, true, false, true, true, true, "ВЫБЫТИЕ_ТОВАРОВ=0"},
    {"СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ", false, false, true, true, true, false, true, false, true, "ВЫБЫТИЕ_МПЗ=0"},
    {"СЧЕТ_ВЫДАННЫЙ_ОС", false, false, true, false, false, false, false, false, true, "РЕАЛИЗАЦИЯ_ОС=0"},
};

TEST_F(GoodsFormsFb, EveryKindOpensInTheGoodsFormLaidOutForIt)
{
    ASSERT_EQ(TD1301DocForm::Kinds().size(), int(std::size(kLayouts)));
    for (const TKindLayout& k : kLayouts) {
        const QString kind = QString::fromUtf8(k.Kind);
        SCOPED_TRACE(k.Kind);
        QPointer<TD1301DocForm> form = NewForm(kind);
        ASSERT_TRUE(form) << "the journal's \"Добавить\" opens the goods form";
        EXPECT_EQ(form->Document->Kind, kind);
        auto shown = [&form](const char* name) {
            auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
            return w && !w->isHidden();
        };
        QTabWidget* pages = form->ctPageControl;
        EXPECT_EQ(pages->isTabVisible(pages->indexOf(form->ctTabSheetSF)), k.InvoicePage);
        EXPECT_EQ(shown("ctPanelComission"), k.Commission);
        EXPECT_EQ(shown("ctPanelSclad"), k.Warehouse);
        EXPECT_EQ(shown("ctPanelTypePrice"), k.PriceType);
        EXPECT_EQ(shown("ctGroupBoxPrice"), k.DiscountGroup);
        EXPECT_EQ(shown("ctGroupBoxPrihod"), !k.DiscountGroup);
        EXPECT_EQ(shown("ctDBCheckBoxIsNDSSeb"), k.VatIntoStock);
        // Enabled by the form itself (a page without rows keeps all its controls off).
        auto own = [](QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); };
        EXPECT_EQ(own(form->ctDBCheckBoxFromReference), k.FromReference);
        EXPECT_EQ(shown("ctGroupBoxGTD"), k.Customs);
        EXPECT_EQ(shown("ctGroupBoxDescr"), k.Description);
        EXPECT_EQ(own(form->ctDBCheckBoxIsDogSF), !form->IsBill);
        EXPECT_FALSE(shown("ctPanelCategory")) << "kept hidden";
        EXPECT_EQ(shown("ctPanelPrihod"), form->IsReceipt);
        EXPECT_EQ(shown("ctPanelRashod"), !form->IsReceipt);
        EXPECT_EQ(TD1301DocForm::KindOf(kind).BasisKind, QString::fromUtf8(k.Basis));
        delete form.data();
    }
}

TEST_F(GoodsFormsFb, TheFormDeclaresItsMenuAndToolBar)
{
    QPointer<TD1301DocForm> form = NewForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
    ASSERT_TRUE(form);
    const QStringList menu = {"Записать", "Провести", "Закрыть", "|", "Новая строка", "Изменить", "Копировать строку",
                              "Удалить", "|", "Обновить", "Перенумеровать", "Настроить колонки", "Пересчитать сумму", "|",
                              "Ввести на основании", "Расчеты с контрагентом", "|", "Печать документа", "Описание", "|",
                              "Проводки документа", "Бухгалтерская справка", "|", "Установить № СФ", "Синхронизация", "|",
                              "Импорт данных", "Заполнить"};
    EXPECT_EQ(Texts(form->Commands->Actions->actions()), menu);
    EXPECT_EQ(Texts(form->Commands->ctPopupMenu->actions()), menu);
    const QStringList toolBar = {"Новая строка", "Изменить", "Копировать строку", "Удалить", "|", "Обновить", "|",
                                 "Печать документа", "Бухгалтерская справка", "|", "Провести", "Проводки документа", "|",
                                 "Синхронизация", "Установить № СФ", "|", "Описание"};
    EXPECT_EQ(Texts(form->findChild<QToolBar*>(QStringLiteral("ctActionToolBar"))->actions()), toolBar);
    // "Установить № СФ" only on the page "СФ".
    QAction* replace = form->Commands->Action(QStringLiteral("cmdReplaceSFNum"));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(replace->isEnabled());
    form->ctPageControl->setCurrentWidget(form->ctTabSheetSF);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(replace->isEnabled());
}

TEST_F(GoodsFormsFb, EveryFieldTheFormUsesIsInTheDictionary)
{
    for (const QString& kind : TD1301DocForm::Kinds())
        for (const auto& [table, columns] : TD1301DocForm::FieldKeys(kind)) {
            TDnDataSet set(nullptr, table, -1, false, false);
            ASSERT_TRUE(set.IsReady) << table.toStdString();
            for (const QString& column : columns)
                EXPECT_TRUE(set.Columns.FindByName(column)) << table.toStdString() << "." << column.toStdString();
        }
}

// ---------------------------------------------------------------------------------------------
// Rows typed through the form

template <typename T>
void DisposalRowTypedRecalculatedAndWritten(T& t)
{
    QPointer<TD1301DocForm> form = t.NewTypedForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Р-101"), true);
    ASSERT_TRUE(form);
    Type(form, "ctDBEditMargin", QStringLiteral("10"));
    // "Новая строка" on the page "Таблица", then the row on the page "Элемент".
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    ASSERT_EQ(form->Document->Rows->RecordCount(), 1);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    // Warehouse and person are fixed once the document has a row.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctRefChoiceFrameSclad->ctDBEdit->isEnabled());
    EXPECT_FALSE(form->ctRefChoiceFrameMOL->ctDBEdit->isEnabled());
    Type(form, "ctDBEditStNds", QStringLiteral("18"));
    Type(form, "ctDBEditCol", QStringLiteral("3"));
    Type(form, "ctDBEditSumEd", QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMBMRG_"), 300);
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMMRG_"), 30);
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 270);
    EXPECT_DOUBLE_EQ(RowValue(form, "_NDS_"), 48.6);
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMEDFREE_"), 90);
    EXPECT_EQ(form->PriceEdits.value(QStringLiteral("_SUM_"))->text(), QStringLiteral("270.00"));

    // A quantity that is not a number, or a rate the column cannot hold, is refused: the row stays.
    for (auto [edit, text, message] :
         {std::tuple{"ctDBEditCol", "три", "Неверное число: \"три\"!"},
          std::tuple{"ctDBEditStNds", "12345", "Число вне допустимого диапазона: \"12345\" (не более 999.00)!"}}) {
        TScriptedMessageBoxes boxes({IDOK});
        Type(form, edit, QString::fromUtf8(text));
        ASSERT_EQ(boxes.Asked().size(), 1u) << edit;
        EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(message));
        EXPECT_DOUBLE_EQ(RowValue(form, "_COL_"), 3);
        EXPECT_DOUBLE_EQ(RowValue(form, "_STNDS_"), 18);
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 270);
        form->findChild<QLineEdit*>(QString::fromLatin1(edit))->setModified(false);
        form->ShowValues();
    }

    // A total typed over a row with a price: the row follows it at once, nothing is asked.
    {
        TScriptedMessageBoxes none;
        Type(form, "ctDBEditSumBMrg", QStringLiteral("250"));
        EXPECT_TRUE(none.Asked().empty());
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUMBMRG_"), 250);
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUMMRG_"), 25);
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 225);
    }
    {
        TScriptedMessageBoxes none;  // back to the first amount
        Type(form, "ctDBEditSumBMrg", QStringLiteral("300"));
        EXPECT_TRUE(none.Asked().empty());
    }
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 270);

    // "(В т.ч." ticked: after Yes every row's price takes the VAT in.
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->ctDBCheckBoxDocNDSVtc->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
    }
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMED_"), 118);
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMBMRG_"), 354);
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMMRG_"), 35.4);
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 318.6);
    EXPECT_DOUBLE_EQ(RowValue(form, "_NDS_"), 48.6);
    // Unticked, Yes: the price is net again.
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->ctDBCheckBoxDocNDSVtc->click();
    }
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMED_"), 100);
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 270);
    // Ticked, No: the rows stay as they are.
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->ctDBCheckBoxDocNDSVtc->click();
    }
    EXPECT_DOUBLE_EQ(RowValue(form, "_SUMED_"), 100);
    EXPECT_DOUBLE_EQ(RowValue(form, "_NDS_"), 48.6);

    // Written through "Записать" and read back.
    ASSERT_TRUE(Write(form));
    const int id = RefIdOf(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    TDocument stored(nullptr, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), id, false, false);
    ASSERT_EQ(stored.Rows->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(stored.Rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(stored.Rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(stored.Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(),
                     form->Document->Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble());
    EXPECT_EQ(FormText(stored.JournalValue(QStringLiteral("_SFTYPE_"))), QStringLiteral("Р")) << "an issued invoice";
    EXPECT_DOUBLE_EQ(stored.HeaderValue(QStringLiteral("_MARGIN_")).toDouble(), 10);
}

TEST_F(GoodsFormsFb, ADisposalRowIsTypedRecalculatedAndWritten) { DisposalRowTypedRecalculatedAndWritten(*this); }
TEST_F(GoodsFormsDbf, ADisposalRowIsTypedRecalculatedAndWritten) { DisposalRowTypedRecalculatedAndWritten(*this); }

TEST_F(GoodsFormsFb, ANewRowNeedsWarehouseAndPerson)
{
    QPointer<TD1301DocForm> form = NewForm(QStringLiteral("ВЫБЫТИЕ_МПЗ"));
    ASSERT_TRUE(form);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdAddElementExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В документе не определен склад или МОЛ!"));
    }
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    // A fixed-asset receipt has no warehouse and adds its row.
    QPointer<TD1301DocForm> assets = NewForm(QStringLiteral("ПОСТУПЛЕНИЕ_ОС"));
    ASSERT_TRUE(assets);
    assets->ctPageControl->setCurrentWidget(assets->ctTabSheetGrid);
    assets->cmdAddElementExecute();
    EXPECT_EQ(assets->Document->Rows->RecordCount(), 1);
    EXPECT_EQ(FormText(assets->Document->Rows->GetFieldValue(QStringLiteral("_FROMREF_"))), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------------------------
// Writing checks and invoice numbers

template <typename T>
void InvoiceDirectionIsNormalised(T& t)
{
    const struct
    {
        const char* Kind;
        bool Vat;
        const char* Stored;  // what the journal record held before
        const char* Written;
    } cases[] = {
        {"ПОСТУПЛЕНИЕ_ТОВАРОВ", false, "П", ""},
        {"ПОСТУПЛЕНИЕ_МПЗ", true, "", "П"},
        {"ВЫБЫТИЕ_МПЗ", true, "П", "Р"},
        {"СЧЕТ_ВЫДАННЫЙ_ОС", true, "", "Р"},
        {"СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ", true, "Р", "П"},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        QPointer<TD1301DocForm> form = t.NewTypedForm(QString::fromUtf8(c.Kind), QStringLiteral("СН-%1").arg(++serial), c.Vat);
        ASSERT_TRUE(form);
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_SFTYPE_"), cds::Value(QString::fromUtf8(c.Stored)));
        j->Post();
        ASSERT_TRUE(Write(form));
        const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
        TDocument stored(nullptr, QString::fromUtf8(c.Kind), id, false, false);
        EXPECT_EQ(FormText(stored.JournalValue(QStringLiteral("_SFTYPE_"))), QString::fromUtf8(c.Written));
        delete form.data();
    }
}

TEST_F(GoodsFormsFb, TheInvoiceDirectionIsNormalisedOnWriting) { InvoiceDirectionIsNormalised(*this); }
TEST_F(GoodsFormsDbf, TheInvoiceDirectionIsNormalisedOnWriting) { InvoiceDirectionIsNormalised(*this); }

TEST_F(GoodsFormsFb, TheInvoiceNumberComesFromTheDocumentOrTheNumerator)
{
    QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("77"), true);
    ASSERT_TRUE(form);
    TDnDataSet* j = form->Document->JournalRecord;
    // From the menu: the document's own number and date; the numerator does not move.
    const QString before = TakeInvoiceNumber(form->Document, false, true, 0);
    form->cmdNewSFDog->trigger();
    EXPECT_EQ(FormText(j->GetFieldValue(QStringLiteral("_SFNUM_"))), QStringLiteral("77"));
    EXPECT_EQ(j->GetFieldValue(QStringLiteral("_SFDATE_")).toDate(), QDate(2024, 5, 14));
    EXPECT_EQ(TakeInvoiceNumber(form->Document, false, true, 0), before);
    // A filled number is kept, whichever control asks.
    form->ctSpeedButtonNewSFNum->click();
    EXPECT_EQ(FormText(j->GetFieldValue(QStringLiteral("_SFNUM_"))), QStringLiteral("77"));
    // Emptied, the button takes the numerator's next number and moves it.
    j->Edit();
    j->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(QString()));
    j->Post();
    form->ctSpeedButtonNewSFNum->click();
    const QString taken = FormText(j->GetFieldValue(QStringLiteral("_SFNUM_")));
    EXPECT_FALSE(taken.isEmpty());
    EXPECT_NE(taken, QStringLiteral("77"));
    EXPECT_EQ(TakeInvoiceNumber(form->Document, false, true, 0).trimmed(), taken.trimmed());
    // "Установить № СФ" with a number that is not whole only reports it.
    j->Edit();
    j->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("12/а")));
    j->Post();
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdReplaceSFNumExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.endsWith(QStringLiteral("\rНомер СФ в документе не определен!")));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль СФ"));
    }
    // A whole number, Yes: the numerator stands at it.
    j->Edit();
    j->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("500")));
    j->Post();
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdReplaceSFNumExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.endsWith(QStringLiteral("Установить № СФ в нумераторе равным 500 (№ СФ в документе)?")));
    }
    // The numerator writes its numbers with the legal entity's prefix.
    EXPECT_EQ(TakeInvoiceNumber(form->Document, false, true, 0).trimmed(), QStringLiteral("ТВ-500"));
}

template <typename T>
void LastInvoiceOfTheJournal(T& t)
{
    static int serial = 0;
    const QString tag = QStringLiteral("%1%2").arg(T::kStorage).arg(++serial);
    // Issued invoices of the entity on two dates, and a received one later: the issued direction's last.
    const struct
    {
        const char* Kind;
        const char* Number;
        QDate Date;
    } written[] = {{"ВЫБЫТИЕ_ТОВАРОВ", "31", QDate(2024, 5, 20)},
                   {"ВЫБЫТИЕ_МПЗ", "32", QDate(2024, 5, 21)},
                   {"ВЫБЫТИЕ_ТОВАРОВ", "30", QDate(2024, 5, 21)},
                   {"ПОСТУПЛЕНИЕ_ТОВАРОВ", "99", QDate(2024, 5, 28)}};
    for (const auto& w : written) {
        QPointer<TD1301DocForm> form = t.NewTypedForm(QString::fromUtf8(w.Kind), QStringLiteral("СЖ-") + tag + QString::fromLatin1(w.Number), true);
        ASSERT_TRUE(form);
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(tag + QString::fromLatin1(w.Number)));
        j->SetFieldValue(QStringLiteral("_SFDATE_"), cds::Value(w.Date));
        j->Post();
        ASSERT_TRUE(Write(form));
        delete form.data();
    }
    QPointer<TD1301DocForm> form = t.NewTypedForm(QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"), QStringLiteral("СЖ-") + tag, true);
    ASSERT_TRUE(form);
    TScriptedMessageBoxes boxes({IDOK});
    form->cmdMaxSFDog->trigger();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Последняя СФ в журнале = [") + tag + QStringLiteral("32 от 21.05.2024]"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль СФ"));
}

TEST_F(GoodsFormsFb, TheLastInvoiceOfTheJournalIsOfTheEntityAndDirection) { LastInvoiceOfTheJournal(*this); }
TEST_F(GoodsFormsDbf, TheLastInvoiceOfTheJournalIsOfTheEntityAndDirection) { LastInvoiceOfTheJournal(*this); }

// ---------------------------------------------------------------------------------------------
// Counterparty, consignee and contract

template <typename T>
void CounterpartyAndContract(T& t)
{
    static int serial = 0;
    const QString tag = QStringLiteral("%1%2").arg(T::kStorage).arg(++serial);
    auto counterparty = [&t, &tag](const char* code) {
        return t.Counterparty(QString::fromLatin1(code) + tag, QStringLiteral("Покупатель ") + QString::fromLatin1(code) + tag);
    };
    const int buyer = counterparty("B");
    const int other = counterparty("O");
    const int advance = t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("А") + tag, QStringLiteral("Авансовый ") + tag,
                                  {{QStringLiteral("OWNER_"), buyer}, {QStringLiteral("ISAVANS_"), QStringLiteral("1")}});
    QPointer<TD1301DocForm> form = t.NewTypedForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("КД-") + tag, true);
    ASSERT_TRUE(form);
    TDnDataSet* h = form->Document->Header;
    auto setHeader = [h](const char* key, int value) {
        h->Edit();
        h->SetFieldValue(QString::fromLatin1(key), cds::Value(value));
        h->Post();
    };
    // An empty consignee takes the counterparty without a question.
    setHeader("_IDKAG_", buyer);
    {
        TScriptedMessageBoxes none;
        form->ctRefChoiceFrameKAGExit();
    }
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDGRP_"))), buyer);
    // Another consignee: asked; No keeps it.
    setHeader("_IDGRP_", other);
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->ctRefChoiceFrameKAGExit();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text,
                  QStringLiteral("Грузополучатель (грузоотправитель) не совпадает\rс контрагентом! Заменить грузополучателя?"));
    }
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDGRP_"))), other);
    // An advance contract refuses the write and is emptied.
    setHeader("_IDDOG_", advance);
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В этом документе нельзя использовать авансовый договор!"));
    }
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDDOG_"))), 0);
    // A counterparty that does not own the contract empties it.
    setHeader("_IDDOG_", advance);
    setHeader("_IDKAG_", other);
    {
        TScriptedMessageBoxes none;  // the consignee is that counterparty already
        form->ctRefChoiceFrameKAGExit();
    }
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDDOG_"))), 0);
}

// "Новый договор" twice for the same document finds the contract it made the first time.
template <typename T>
void NewContractOnce(T& t)
{
    static int serial = 0;
    const QString tag = QStringLiteral("%1%2").arg(T::kStorage).arg(++serial);
    const int supplier = t.Counterparty(QStringLiteral("П") + tag, QStringLiteral("Поставщик ") + tag);
    QPointer<TD1301DocForm> form = t.NewTypedForm(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("НД-") + tag, true);
    ASSERT_TRUE(form);
    TDnDataSet* h = form->Document->Header;
    // Without a counterparty nothing is made.
    form->cmdInsertDogExecute();
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDDOG_"))), 0);
    h->Edit();
    h->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(supplier));
    h->Post();
    form->cmdInsertDogExecute();
    const int made = RefIdOf(h->GetFieldValue(QStringLiteral("_IDDOG_")));
    ASSERT_GT(made, 0);
    TDnDataSet contracts(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), -1, false, false);
    contracts.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(supplier));
    ASSERT_TRUE(contracts.Open());
    ASSERT_EQ(contracts.RecordCount(), 1);
    EXPECT_EQ(FormText(contracts.GetFieldValue(QStringLiteral("_CODE_"))), QStringLiteral("НД-") + tag);
    EXPECT_EQ(FormText(contracts.GetFieldValue(QStringLiteral("_DESCR_"))),
              QStringLiteral("Счет полученный № НД-") + tag + QStringLiteral(" от 14.05.2024"));
    EXPECT_EQ(contracts.GetFieldValue(QStringLiteral("_DOGDATE_")).toDate(), QDate(2024, 5, 14));
    // Again: the same contract, no second one.
    h->Edit();
    h->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(0));
    h->Post();
    form->cmdInsertDogExecute();
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDDOG_"))), made);
    ASSERT_TRUE(contracts.Open());
    EXPECT_EQ(contracts.RecordCount(), 1);
}

TEST_F(GoodsFormsFb, ANewContractIsMadeOnceForTheDocument) { NewContractOnce(*this); }
TEST_F(GoodsFormsDbf, ANewContractIsMadeOnceForTheDocument) { NewContractOnce(*this); }

// Choosing an item fills the row's code, name, rate and the goods' country and declaration; with the
// document's VAT off a new item's rate is 0.
TEST_F(GoodsFormsFb, ChoosingAnItemFillsTheRow)
{
    const int item = Element(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("Т-77"), QStringLiteral("Чайник"),
                             {{QStringLiteral("STNDS_"), 20}, {QStringLiteral("COUNTRY_"), QStringLiteral("Китай")},
                              {QStringLiteral("GTD_"), QStringLiteral("10130010/010524/0000077")}});
    const int other = Element(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("Т-78"), QStringLiteral("Кружка"),
                              {{QStringLiteral("STNDS_"), 10}});
    ASSERT_GT(item, 0);
    for (const bool vat : {true, false}) {
        SCOPED_TRACE(vat ? "VAT on" : "VAT off");
        QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), vat ? QStringLiteral("ВН-1") : QStringLiteral("ВН-2"), vat);
        ASSERT_TRUE(form);
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
        form->cmdAddElementExecute();
        ASSERT_EQ(form->Document->Rows->RecordCount(), 1);
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
        {
            TScriptedMessageBoxes none;
            form->ctRefChoiceFrameNom->TakeFoundElement(vat ? item : other);
        }
        TDnDataSet* rows = form->Document->Rows;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), vat ? item : other);
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_NNOMNAME_"))), vat ? QStringLiteral("Т-77") : QStringLiteral("Т-78"));
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_NOMNAME_"))), vat ? QStringLiteral("Чайник") : QStringLiteral("Кружка"));
        EXPECT_DOUBLE_EQ(RowValue(form, "_STNDS_"), vat ? 20 : 0);
        if (vat) {
            EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_COUNTRY_"))), QStringLiteral("Китай"));
            EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_GTD_"))), QStringLiteral("10130010/010524/0000077"));
        }
        delete form.data();
    }
}

// The rows grid of a receipt as it opens: the item by its name under "Номенклатура", once; no
// reference column is shown beside the code or name that stands for it.
TEST_F(GoodsFormsFb, TheRowsGridShowsTheItemOnce)
{
    const int item = Element(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("Т-79"), QStringLiteral("Самовар"),
                             {{QStringLiteral("STNDS_"), 20}});
    ASSERT_GT(item, 0);
    QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ВН-3"), true);
    ASSERT_TRUE(form);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    {
        TScriptedMessageBoxes none;
        form->ctRefChoiceFrameNom->TakeFoundElement(item);
    }
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    TDnDBGrid* grid = form->ctDBGrid;
    QStringList shown;
    QList<int> items;
    for (int i = 1; i <= grid->ColumnCount(); ++i) {
        const cds::Field* f = grid->FieldOfIndex(i);
        if (!f)
            continue;
        shown << f->FieldName().toUpper();
        if (grid->ColumnTitle(i) == QStringLiteral("Номенклатура"))
            items << i;
    }
    for (const QString& name : shown)
        EXPECT_FALSE(shown.contains(QStringLiteral("IDDESCR_") + name) || shown.contains(QStringLiteral("IDCODE_") + name))
            << name.toStdString() << " is shown beside its own lookup: " << shown.join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(items.size(), 1) << shown.join(QLatin1Char(',')).toStdString();
    const cds::Field* f = grid->FieldOfIndex(items.first());
    EXPECT_EQ(f->FieldName().toUpper(), QStringLiteral("IDDESCR_IDNOM_"));
    EXPECT_EQ(grid->Model()->index(grid->currentIndex().row(), grid->Model()->ColumnOfField(f)).data().toString().trimmed(),
              QStringLiteral("Самовар"));
    delete form.data();
}

// The page "Элемент" of a goods disposal whose operation shows the rows' accounts: the row's debit and
// credit frames on the page with the row's accounts, the item's check box "from the book" beside the
// item with its hint, a batch without a date showing no date.
template <typename T>
void RowPageShowsTheRowsAccounts(T& t)
{
    static int serial = 0;
    const QString tag = QStringLiteral("%1-%2").arg(T::kStorage).arg(++serial);
    const int operation = t.Operation(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Продажа ") + tag,
                                      {"ISBALGVIS_", "ISCORGVIS_"});
    ASSERT_GT(operation, 0);
    QPointer<TD1301DocForm> form = t.NewTypedForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Э-") + tag, true);
    ASSERT_TRUE(form);
    {
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
        j->Post();
        form->HOperChanged(true);
    }
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    ASSERT_EQ(form->Document->Rows->RecordCount(), 1);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    form->ApplicationEvents1Idle();
    Type(form, "ctDBEditStNds", QStringLiteral("20"));
    Type(form, "ctDBEditCol", QStringLiteral("3"));
    Type(form, "ctDBEditSumEd", QStringLiteral("100"));
    form->ctAnalitFrameEltBS->TypeAccountCode(QStringLiteral("90.02.1"));
    // The credit account typed as the user types it: into the edit over the account's own.
    {
        TAnalitFrame* ks = form->ctAnalitFrameEltKS;
        ks->ctAccountFrame->ctDBEdit->setFocus();
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(ks->ctAccountFrame->ctDBEdit, &in);
        ASSERT_TRUE(ks->ctMaskEdit->isVisibleTo(form));
        ks->ctMaskEdit->setText(QStringLiteral("41.01"));
        emit ks->ctMaskEdit->editingFinished();
    }
    form->resize(1000, 1200);
    form->ctDBEditCol->setFocus();
    form->show();
    form->ApplicationEvents1Idle();

    // The row's frames are on the page, each with the row's account.
    for (auto [frame, column, code, label] : {std::tuple{form->ctAnalitFrameEltBS, "_IDACCBS_", "90.02.1", "Счет"},
                                              std::tuple{form->ctAnalitFrameEltKS, "_IDACCKS_", "41.01", "К.сч."}}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(frame->ctAccountFrame->ctLabel->text(), QString::fromUtf8(label));
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(form->ctTabSheetGridElement->isAncestorOf(frame));
        EXPECT_GT(frame->height(), 0);
        EXPECT_EQ(tFormsPosting::Code(RefIdOf(form->Document->Rows->GetFieldValue(QString::fromLatin1(column)))),
                  QString::fromLatin1(code));
        // The chart is shown by its codes: the edit holds the code the user types over it.
        EXPECT_EQ(frame->ctAccountFrame->ctDBEdit->text(), QString::fromLatin1(code));
    }
    // A batch without number and date shows neither.
    EXPECT_EQ(form->ctDBEditPostNum->text(), QString());
    EXPECT_EQ(form->ctDBEditPostDate->text(), QString());
    // "From the book": no caption of its own, the hint says it, beside the item on its line.
    QCheckBox* fromBook = form->ctDBCheckBoxFromReference;
    EXPECT_EQ(fromBook->text(), QStringLiteral(" "));
    EXPECT_EQ(fromBook->toolTip(), QStringLiteral("Номенклатуру брать из справочника"));
    EXPECT_TRUE(fromBook->isVisible());
    const QRect box(fromBook->mapTo(form, QPoint(0, 0)), fromBook->size());
    const QRect item(form->ctRefChoiceFrameNom->mapTo(form, QPoint(0, 0)), form->ctRefChoiceFrameNom->size());
    EXPECT_TRUE(box.top() < item.bottom() && item.top() < box.bottom()) << "on the item's line";

    // The prices of a disposal whose operation has no counterparty: the group without the discount.
    EXPECT_FALSE(form->ctGroupBoxPrice->isVisible());
    EXPECT_TRUE(form->ctGroupBoxPrihod->isVisible());
    EXPECT_EQ(form->PrihodEdits.value(QStringLiteral("_SUM_"))->text(), QStringLiteral("300.00"));
    EXPECT_EQ(form->PrihodEdits.value(QStringLiteral("_NDS_"))->text(), QStringLiteral("60.00"));

    // The picture of the closing note: the row page with its prices and account frames filled.
    const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    if (!dir.isEmpty() && QString::fromUtf8(T::kStorage) == QStringLiteral("Ф"))
        form->grab().toImage().save(QDir(dir).filePath(QStringLiteral("goodsform-disposal.png")));
    delete form.data();
}

TEST_F(GoodsFormsFb, TheRowPageShowsTheRowsAccountsBesideItsPrices) { RowPageShowsTheRowsAccounts(*this); }
TEST_F(GoodsFormsDbf, TheRowPageShowsTheRowsAccountsBesideItsPrices) { RowPageShowsTheRowsAccounts(*this); }

// A legal entity under the simplified system taking VAT into expenses separately cannot put VAT into the
// stock price: the write switches it off, says why, and writes.
TEST_F(GoodsFormsFb, VatIntoTheStockPriceIsSwitchedOffForSeparateVatOfTheSimplifiedSystem)
{
    TDnDataSet* entities = Host().DataSetByName(QStringLiteral("URLDataSet"));
    ASSERT_TRUE(entities);
    ASSERT_TRUE(entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(Entity()), true));
    // The options live in the console's copy of the book for this test only.
    struct TRestore
    {
        TDnDataSet* Set;
        ~TRestore() { Set->CancelUpdates(); }
    } restore{entities};
    entities->Edit();
    entities->SetFieldValue(QStringLiteral("_ISRNOUSN_"), cds::Value(QStringLiteral("1")));
    entities->SetFieldValue(QStringLiteral("_ISUSNVNDS_"), cds::Value(QStringLiteral("1")));
    entities->Post();
    QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("НС-1"), true);
    ASSERT_TRUE(form);
    form->ctDBCheckBoxIsNDSSeb->click();
    ASSERT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_ISNDSSEB_"))), QStringLiteral("1"));
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(Press(form, "ctBitBtnOK"));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("НДС нельзя включить в складскую цену, \r\nесли он принимается к расходам "
                                                         "обособленно!\r\n(проверьте настройки юр. лица, вкладка \"УСН\")"));
        EXPECT_EQ(boxes.Asked()[0].Flags & MB_ICONMASK, MB_ICONINFORMATION);
    }
    const int id = RefIdOf(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    TDocument stored(nullptr, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), id, false, false);
    EXPECT_EQ(FormText(stored.HeaderValue(QStringLiteral("_ISNDSSEB_"))), QStringLiteral("0"));
    EXPECT_FALSE(form->ctDBCheckBoxIsNDSSeb->isChecked());
}

TEST_F(GoodsFormsFb, TheCounterpartyFillsTheConsigneeAndAnAdvanceContractIsRefused) { CounterpartyAndContract(*this); }
TEST_F(GoodsFormsDbf, TheCounterpartyFillsTheConsigneeAndAnAdvanceContractIsRefused) { CounterpartyAndContract(*this); }

// ---------------------------------------------------------------------------------------------
// A movement to a counterparty

template <typename T>
void MovementMakesWarehouseAndPersonOnce(T& t)
{
    static int serial = 0;
    const QString tag = QStringLiteral("%1-%2").arg(T::kStorage).arg(++serial);
    const int kag = t.Counterparty(QStringLiteral("К") + tag, QStringLiteral("Комиссионер ") + tag);
    const int dog = t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Д") + tag, QStringLiteral("Договор ") + tag,
                              {{QStringLiteral("OWNER_"), kag}});
    const int operation = t.Operation(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Передача на комиссию ") + tag,
                                      {"ISVNPER_", "ISKAGOUT_"});
    ASSERT_GT(kag, 0);
    ASSERT_GT(dog, 0);
    ASSERT_GT(operation, 0);
    auto count = [](const char* table, const char* key, int value) {
        TDnDataSet set(nullptr, QString::fromUtf8(table), -1, false, false);
        set.AddFieldCondition(QString::fromLatin1(key), cds::Value(value));
        return set.Open() ? set.RecordCount() : -1;
    };
    auto movement = [&](const QString& number) {
        QPointer<TD1301DocForm> form = t.NewTypedForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), number, false);
        if (!form)
            return form;
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
        j->Post();
        form->HOperChanged(true);
        TDnDataSet* h = form->Document->Header;
        h->Edit();
        h->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(kag));
        h->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(dog));
        h->Post();
        return form;
    };
    QPointer<TD1301DocForm> form = movement(QStringLiteral("ПК-") + tag);
    ASSERT_TRUE(form);
    ASSERT_TRUE(Write(form));
    ASSERT_GT(RefIdOf(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_ID_"))), 0);
    const int warehouse = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDNASCLAD_")));
    const int person = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDNAMOL_")));
    EXPECT_GT(warehouse, 0);
    EXPECT_GT(person, 0);
    EXPECT_EQ(count("СПРАВОЧНИК.СКЛАДЫ", "_IDKAG_", kag), 1);
    EXPECT_EQ(count("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", "_IDDOG_", dog), 1);
    // Written again: both are found, nothing new is made.
    Type(form, "ctDBEditDocDescr", QStringLiteral("Второй раз"));
    Write(form);
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDNASCLAD_"))), warehouse);
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDNAMOL_"))), person);
    EXPECT_EQ(count("СПРАВОЧНИК.СКЛАДЫ", "_IDKAG_", kag), 1);
    EXPECT_EQ(count("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", "_IDDOG_", dog), 1);
    delete form.data();

    // A refused write (the number of that document again) leaves no warehouse of a new counterparty.
    const int other = t.Counterparty(QStringLiteral("Н") + tag, QStringLiteral("Другой ") + tag);
    QPointer<TD1301DocForm> again = movement(QStringLiteral("ПК-") + tag);
    ASSERT_TRUE(again);
    TDnDataSet* h = again->Document->Header;
    h->Edit();
    h->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(other));
    h->Post();
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(again->cmdWriteExecute());
        EXPECT_EQ(boxes.Asked().size(), 1u);
    }
    EXPECT_EQ(count("СПРАВОЧНИК.СКЛАДЫ", "_IDKAG_", other), 0);
    EXPECT_EQ(RefIdOf(again->Document->HeaderValue(QStringLiteral("_IDNASCLAD_"))), 0);
}

TEST_F(GoodsFormsFb, AMovementToACounterpartyMakesItsWarehouseAndPersonOnce) { MovementMakesWarehouseAndPersonOnce(*this); }
TEST_F(GoodsFormsDbf, AMovementToACounterpartyMakesItsWarehouseAndPersonOnce) { MovementMakesWarehouseAndPersonOnce(*this); }

}  // namespace tGoodsForm

namespace tGoodsForm {

// ---------------------------------------------------------------------------------------------
// "Синхронизация"

// In budget mode the header's stock account and its analytics go into the rows that disagree,
// the level holding the row's item kept; rows of service-like kinds and rows without an item are
// left alone; outside budget mode nothing changes.
TEST_F(GoodsFormsFb, SynchronisationCopiesTheHeadersAnalyticsIntoTheRows)
{
    TScriptedMessageBoxes unexpected;
    const int a4101 = AccountIdByCode(QStringLiteral(" 41.01")), a9002 = AccountIdByCode(QStringLiteral(" 90.02.1"));
    ASSERT_GT(a4101, 0);
    ASSERT_EQ(AccountSubcontoKind(a4101, 1), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")));
    ASSERT_EQ(AccountSubcontoKind(a4101, 2), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")));
    const int goods = Element(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("СН-1"), QStringLiteral("Стул"));
    const int service = Element(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("СН-2"), QStringLiteral("Доставка"),
                                {{QStringLiteral("KIND_"), QStringLiteral("3")}});
    const int warehouse = Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СН-С1"), QStringLiteral("Склад 1"));
    const int other = Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СН-С2"), QStringLiteral("Склад 2"));
    const struct
    {
        const char* Name;
        bool Budget;
        TSyncRowCase Row;
    } cases[] = {
        {"another warehouse: the header's", true, {goods, a4101, other, a4101, warehouse}},
        {"the same warehouse: nothing to do", true, {goods, a4101, warehouse, a4101, warehouse}},
        {"no account: the header's account", true, {goods, 0, other, a4101, other}},
        {"another account of other analytics: kept", true, {goods, a9002, other, a9002, other}},
        {"a service: left alone", true, {service, a4101, other, a4101, other}},
        {"no item: left alone", true, {0, a4101, other, a4101, other}},
        {"outside budget mode: nothing", false, {goods, a4101, other, a4101, other}},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("СН-%1").arg(++serial), false);
        ASSERT_TRUE(form);
        CheckRowSynchronisation(form, a4101, warehouse, c.Row, c.Budget, Host().BudgetModeOn);
        delete form.data();
    }
}

// ---------------------------------------------------------------------------------------------
// A fixed-asset receipt from the equipment account

// A row on the equipment account without a quantity takes the account's balance for its analytics
// at the document's date when its item is chosen: quantity, average price and amount. Another
// account and a row with a quantity leave the row alone.
TEST_F(GoodsFormsFb, AFixedAssetReceiptFromEquipmentTakesTheAccountsBalance)
{
    TScriptedMessageBoxes unexpected;
    const int a07 = AccountIdByCode(QStringLiteral(" 07")), a6001 = AccountIdByCode(QStringLiteral(" 60.01")),
              a0801 = AccountIdByCode(QStringLiteral(" 08.01"));
    ASSERT_GT(a07, 0);
    ASSERT_GT(a6001, 0);
    const int equipment = Element(QStringLiteral("СПРАВОЧНИК.ОБОРУДОВАНИЕ_К_МОНТАЖУ"), QStringLiteral("ОБ-1"), QStringLiteral("Станок"));
    const int warehouse = Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("ОБ-С"), QStringLiteral("Склад оборудования"));
    const int asset = Element(QStringLiteral("СПРАВОЧНИК.ВНА"), QStringLiteral("ВНА-1"), QStringLiteral("Станок в цехе"));
    ASSERT_GT(asset, 0);
    // Three machines received on the equipment account before the document's date, one the day after.
    for (const auto& [date, quantity, sum] : {std::tuple{QDate(2024, 5, 10), 3.0, 3000.0}, std::tuple{QDate(2024, 5, 15), 1.0, 1500.0}}) {
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        entries.AddCondition(QStringLiteral("ID_ = -1"), true);
        ASSERT_TRUE(entries.Open());
        entries.Insert();
        entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(a07));
        entries.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(equipment));
        entries.SetFieldValue(QStringLiteral("_IDANL2DT_"), cds::Value(warehouse));
        entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(a6001));
        entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
        entries.SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity));
        entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity()));
        entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        entries.Post();
        ASSERT_TRUE(entries.ApplyUpdates());
        TBookkeepingTotals totals;
        ASSERT_TRUE(totals.PostEntryRecord(&entries, true)) << totals.LastError.toStdString();
    }
    const struct
    {
        const char* Name;
        int Account;
        double Quantity;  // the row's quantity before
        double WantQuantity, WantPrice, WantSum;
    } cases[] = {
        {"the balance at the date", a07, 0, 3, 1000, 3000},
        {"a row with a quantity", a07, 2, 2, 0, 0},
        {"another account", a0801, 0, 0, 0, 0},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ПОСТУПЛЕНИЕ_ОС"), QStringLiteral("ОБ-%1").arg(++serial), false);
        ASSERT_TRUE(form);
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
        form->cmdAddElementExecute();
        TDnDataSet* rows = form->Document->Rows;
        ASSERT_EQ(rows->RecordCount(), 1);
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("1")));
        rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(c.Account));
        rows->SetFieldValue(QStringLiteral("_IDANL1KS_"), cds::Value(equipment));
        rows->SetFieldValue(QStringLiteral("_IDANL2KS_"), cds::Value(warehouse));
        rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(c.Quantity));
        rows->Post();
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
        {
            TScriptedMessageBoxes none;
            form->ctRefChoiceFrameNom->TakeFoundElement(asset);
        }
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), asset);
        EXPECT_DOUBLE_EQ(RowValue(form, "_COL_"), c.WantQuantity);
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUMED_"), c.WantPrice);
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), c.WantSum);
        delete form.data();
    }
}

// The page "Комиссия" binds the order and the chairman and four members of the header.
TEST_F(GoodsFormsFb, TheCommissionPageBindsItsMembers)
{
    QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("КМ-1"), false);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->ctRefChoiceFramesCommission.size(), 5);
    for (int n = 0; n < 5; ++n) {
        TRefChoiceFrame* frame = form->ctRefChoiceFramesCommission[n];
        EXPECT_EQ(frame->objectName(), QStringLiteral("ctRefChoiceFrameLK%1").arg(n));
        EXPECT_EQ(frame->DataField(), QStringLiteral("IDLK%1_").arg(n)) << n;
    }
}

}  // namespace tGoodsForm

namespace tGoodsForm {

// ---------------------------------------------------------------------------------------------
// Budget mode

// The source of finance chosen in the header's combo, as the user picks it.
void ChooseSource(TD1301DocForm* form, const QString& source)
{
    QComboBox* combo = form->ctDBComboBoxIFin;
    const int index = combo->findText(source);
    ASSERT_GE(index, 0) << source.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    form->ApplicationEvents1Idle();
}

// A row of two at 100 with VAT 20 % on top typed on the page "Элемент" into the price group shown.
void TypeVatRow(TD1301DocForm* form)
{
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    ASSERT_EQ(form->Document->Rows->RecordCount(), 1);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    form->ApplicationEvents1Idle();
    const bool prihod = form->ctGroupBoxPrihod->isVisibleTo(form);
    auto name = [prihod](const char* edit) { return QByteArray(edit) + (prihod ? "Prihod" : ""); };
    Type(form, name("ctDBEditStNds").constData(), QStringLiteral("20"));
    Type(form, "ctDBEditCol", QStringLiteral("2"));
    Type(form, name("ctDBEditSumEd").constData(), QStringLiteral("100"));
}

// In budget mode choosing the source of finance "БТ" switches the document's VAT off (with "= СФ")
// and, after the question, recalculates every row; a fixed-asset disposal keeps its VAT, another
// source keeps it too, and then the prices stay as they were; choosing the source the document
// already has recalculates nothing. While the source is "БТ" the VAT check box of goods and
// materials is disabled.
template <typename T>
void SourceOfFinance(T& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    const struct
    {
        const char* Kind;
        const char* Source;
        bool VatAfter;
        bool VatBoxEnabled;
    } cases[] = {
        {"ВЫБЫТИЕ_ТОВАРОВ", "БТ", false, false},
        {"ПОСТУПЛЕНИЕ_МПЗ", "БТ", false, false},
        {"РЕАЛИЗАЦИЯ_ОС", "БТ", true, true},
        {"ВЫБЫТИЕ_МПЗ", "ВБ", true, true},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Source);
        QPointer<TD1301DocForm> form = t.NewTypedForm(QString::fromUtf8(c.Kind), QStringLiteral("ИФ-%1%2").arg(T::kStorage).arg(++serial), true);
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->ctPanelIFin->isHidden()) << "the source of finance is offered in budget mode";
        EXPECT_FALSE(form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameKBK"))->isHidden())
            << "the row's budget code is shown in budget mode";
        TypeVatRow(form);
        EXPECT_DOUBLE_EQ(RowValue(form, "_NDS_"), 40);
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 200);
        // The operation is applied again for the new source: the rows are kept.
        const QString recalc = QStringLiteral("Пересчитать суммы по документу?"), clear = QStringLiteral("Очистить табличную часть?");
        {
            TScriptedMessageBoxes boxes({IDYES, IDNO});
            ChooseSource(form, QString::fromUtf8(c.Source));
            ASSERT_EQ(boxes.Asked().size(), 2u) << "every row recalculated after the question";
            EXPECT_EQ(boxes.Asked()[0].Text, recalc);
            EXPECT_EQ(boxes.Asked()[1].Text, clear);
        }
        EXPECT_EQ(FormText(form->Document->JournalValue(QStringLiteral("_IFIN_"))), QString::fromUtf8(c.Source));
        EXPECT_EQ(FormText(form->Document->JournalValue(QStringLiteral("_ISNDS_"))), c.VatAfter ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(form->ctDBCheckBoxDocNDS->isChecked(), c.VatAfter);
        EXPECT_DOUBLE_EQ(RowValue(form, "_NDS_"), c.VatAfter ? 40 : 0);
        EXPECT_DOUBLE_EQ(RowValue(form, "_STNDS_"), c.VatAfter ? 20 : 0);
        EXPECT_DOUBLE_EQ(RowValue(form, "_SUM_"), 200);
        if (form->Document->Header->Columns.FindByName(QStringLiteral("ISDOGSF_")) && !c.VatAfter)
            EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_ISDOGSF_"))), QStringLiteral("0"));
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->ctDBCheckBoxDocNDS->isEnabled(), c.VatBoxEnabled);
        {
            // The same source again: no recalculation.
            TScriptedMessageBoxes boxes({IDNO});
            ChooseSource(form, QString::fromUtf8(c.Source));
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, clear);
        }
        EXPECT_DOUBLE_EQ(RowValue(form, "_NDS_"), c.VatAfter ? 40 : 0);
        delete form.data();
    }
}

TEST_F(GoodsFormsFb, TheSourceOfFinanceBTSwitchesVatOffAndRecalculatesEveryRow) { SourceOfFinance(*this); }
TEST_F(GoodsFormsDbf, TheSourceOfFinanceBTSwitchesVatOffAndRecalculatesEveryRow) { SourceOfFinance(*this); }

// In budget mode the row's budget code is typed for receipts, never for fixed-asset disposals, and
// for disposals of goods and materials only when the row's item is service-like; the row's debit
// account only for a service-like item, whose any account may be chosen: the frame's restriction is
// lifted while such an item is on the row and applied again when another item comes.
template <typename T>
void BudgetCodeOfTheRow(T& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    const struct
    {
        const char* Kind;
        const char* ItemKind;  // "": no item chosen
        bool Code, Account;
    } cases[] = {
        {"ПОСТУПЛЕНИЕ_МПЗ", "", true, false},   {"ПОСТУПЛЕНИЕ_ТОВАРОВ", "2", true, false}, {"РЕАЛИЗАЦИЯ_ОС", "", false, false},
        {"ВЫБЫТИЕ_ТОВАРОВ", "2", false, false}, {"ВЫБЫТИЕ_ТОВАРОВ", "4", true, true},      {"ВЫБЫТИЕ_МПЗ", "3", true, true},
        {"ВЫБЫТИЕ_МПЗ", "", false, false},
    };
    int serial = 0;
    auto item = [&t, &serial](TD1301DocForm* form, const QString& kind) {
        const QString tag = QStringLiteral("КБ-%1%2").arg(T::kStorage).arg(++serial);
        return t.Element(form->Kind.ItemBook, tag, QStringLiteral("Предмет ") + tag, {{QStringLiteral("KIND_"), kind}});
    };
    auto choose = [](TD1301DocForm* form, int id) {
        TScriptedMessageBoxes none;
        form->ctRefChoiceFrameNom->TakeFoundElement(id);
        form->ApplicationEvents1Idle();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.ItemKind);
        QPointer<TD1301DocForm> form = t.NewTypedForm(QString::fromUtf8(c.Kind), QStringLiteral("КБ-%1%2").arg(T::kStorage).arg(++serial), false);
        ASSERT_TRUE(form);
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
        form->cmdAddElementExecute();
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
        if (*c.ItemKind)
            choose(form, item(form, QString::fromLatin1(c.ItemKind)));
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->ctRefChoiceFrameKBK->ctDBEdit->isEnabled(), c.Code);
        EXPECT_EQ(form->ctRefChoiceFrameKBK->ctSpeedButton->isEnabled(), c.Code);
        TRefChoiceFrame* account = form->ctAnalitFrameEltBS->ctAccountFrame;
        EXPECT_EQ(account->ctDBEdit->isEnabled(), c.Account);
        EXPECT_EQ(account->ctSpeedButton->isEnabled(), c.Account);
        delete form.data();
    }

    // The restriction of the row's debit account lifted for a service and applied again for goods.
    QPointer<TD1301DocForm> form = t.NewTypedForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("КБ-%1%2").arg(T::kStorage).arg(++serial), false);
    ASSERT_TRUE(form);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddElementExecute();
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    const int group = t.Host().BudgetAccount(QStringLiteral("105.36"));
    form->ctAnalitFrameEltBS->FilterAccountsUnder(group, QString());
    TRefChoiceFrame* account = form->ctAnalitFrameEltBS->ctAccountFrame;
    ASSERT_EQ(account->FilterAccountID, group);
    choose(form, item(form, QStringLiteral("4")));
    EXPECT_TRUE(account->ctDBEdit->isEnabled());
    EXPECT_EQ(account->FilterAccountID, 0) << "any account for a service";
    choose(form, item(form, QStringLiteral("2")));
    EXPECT_FALSE(account->ctDBEdit->isEnabled());
    EXPECT_EQ(account->FilterAccountID, group) << "the restriction again";
    delete form.data();
}

TEST_F(GoodsFormsFb, TheRowsBudgetCodeAndAccountAreTypedForReceiptsAndServices) { BudgetCodeOfTheRow(*this); }

// Budget mode: an operation giving the invoice account fills the page "СФ"'s empty tax (the legal
// entity's first tax whose code holds "НДС") and kind of payment (the first whose code holds "01").
TEST_F(GoodsFormsFb, InBudgetModeTheOperationsInvoiceAccountFillsTheTaxAndKindOfPayment)
{
    ASSERT_GT(tFormsPosting::AddTax(Host(), QStringLiteral("НДФЛ"), Entity()), 0);
    const int vat = tFormsPosting::AddTax(Host(), QStringLiteral("НДС 20%"), Entity());
    ASSERT_GT(vat, 0);
    TBudgetMode budget(Host());
    ASSERT_TRUE(budget.Ok);
    int payment = 0;
    const int account = tFormsPosting::BudgetVatAccount(Host(), payment);
    ASSERT_GT(account, 0);
    const int operation = tFormsPosting::AddOperation(Host(), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("Приход с НДС (бюджет)"),
                                                      {{QStringLiteral("IDACCXS_"), account}}, "ДОК.СУМ.", "СчТЧ", "КСчТЧ");
    QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("СФН-1"), false);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
    form->HOperChanged(true);
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCXS_"))), account);
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL3XS_"))), vat);
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL4XS_"))), payment);
    // The invoice account's side: the debit of a receipt, the credit of a disposal.
    EXPECT_EQ(form->findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameXS"))->KOSGUSide, QStringLiteral("1"));
    delete form.data();
    QPointer<TD1301DocForm> disposal = NewTypedForm(QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("СФН-2"), false);
    ASSERT_TRUE(disposal);
    disposal->HOperChanged(true);
    EXPECT_EQ(disposal->findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameXS"))->KOSGUSide, QStringLiteral("0"));
    delete disposal.data();
}

// The employee panel of the page "Элемент": a materials disposal shows "Кому выдано:" in budget mode
// when its operation issues to an employee; a goods disposal shows "Сотрудник:" when the general
// option "_ISSOPR_" is "1"; receipts never.
TEST_F(GoodsFormsFb, TheRecipientPanelFollowsTheModeTheOperationAndTheOption)
{
    const struct
    {
        const char* Kind;
        bool Budget, IssuesToEmployee, SoprOption, Shown;
        const char* Label;
    } cases[] = {
        {"ВЫБЫТИЕ_МПЗ", true, true, false, true, "Кому выдано:"},     {"ВЫБЫТИЕ_МПЗ", true, false, false, false, "Кому выдано:"},
        {"ВЫБЫТИЕ_МПЗ", false, true, false, false, "Кому выдано:"},   {"ПОСТУПЛЕНИЕ_МПЗ", true, true, false, false, "Кому выдано:"},
        {"ВЫБЫТИЕ_ТОВАРОВ", false, false, true, true, "Сотрудник:"},  {"ВЫБЫТИЕ_ТОВАРОВ", false, false, false, false, "Сотрудник:"},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + (c.Budget ? " budget" : "") + (c.IssuesToEmployee ? " to an employee" : "") +
                     (c.SoprOption ? " _ISSOPR_" : ""));
        std::unique_ptr<TBudgetMode> budget;
        if (c.Budget) {
            budget = std::make_unique<TBudgetMode>(Host());
            ASSERT_TRUE(budget->Ok);
        }
        const int operation = c.IssuesToEmployee
                                  ? Operation(QString::fromUtf8(c.Kind), QStringLiteral("Выдача %1").arg(++serial), {"ISVIDANO_"})
                                  : Operation(QString::fromUtf8(c.Kind), QStringLiteral("Расход %1").arg(++serial), {});
        // The option lives in the console's copy for this document only.
        TDnDataSet* options = Host().DataSetByName(QStringLiteral("OptionsDataSet"));
        ASSERT_TRUE(options);
        struct TRestore
        {
            TDnDataSet* Options;
            ~TRestore() { Options->CancelUpdates(); }
        } restore{options};
        if (c.SoprOption) {
            options->Edit();
            options->SetFieldValue(QStringLiteral("_ISSOPR_"), cds::Value(QStringLiteral("1")));
            options->Post();
        }
        QPointer<TD1301DocForm> form = NewTypedForm(QString::fromUtf8(c.Kind), QStringLiteral("СО-%1").arg(serial), false);
        ASSERT_TRUE(form);
        SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
        form->HOperChanged(true);
        EXPECT_EQ(!form->ctPanelSotr->isHidden(), c.Shown);
        auto* layout = qobject_cast<QFormLayout*>(form->ctPanelSotr->layout());
        ASSERT_TRUE(layout);
        auto* label = qobject_cast<QLabel*>(layout->labelForField(form->ctRefChoiceFrameSotr));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.Label));
        delete form.data();
    }
}

// The reminder to fill the contract for the simplified system's expenses is given on writing a
// receipt of materials outside budget mode only.
TEST_F(GoodsFormsFb, TheContractReminderIsGivenOutsideBudgetModeOnly)
{
    const QString reminder =
        QStringLiteral("Для верного формирования расходов УСН, \r\nнеобходимо заполнить поле договор в заголовочной части документа.");
    auto written = [&](const QString& number, bool answered) {
        TDnDataSet* entities = Host().DataSetByName(QStringLiteral("URLDataSet"));
        TDnDataSet* options = Host().DataSetByName(QStringLiteral("OptionsDataSet"));
        EXPECT_TRUE(entities && options);
        if (!entities || !options)
            return QStringList();
        EXPECT_TRUE(entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(Entity()), true));
        // The options live in the console's copies for this document only.
        struct TRestore
        {
            TDnDataSet *Entities, *Options;
            ~TRestore()
            {
                Entities->CancelUpdates();
                Options->CancelUpdates();
            }
        } restore{entities, options};
        entities->Edit();
        entities->SetFieldValue(QStringLiteral("_ISRNOUSN_"), cds::Value(QStringLiteral("1")));
        entities->SetFieldValue(QStringLiteral("_USNTYPE_"), cds::Value(1));
        entities->Post();
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ISKAGINSC_"), cds::Value(QStringLiteral("1")));
        options->Post();
        QPointer<TD1301DocForm> form = NewTypedForm(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), number, false);
        EXPECT_TRUE(form);
        if (!form)
            return QStringList();
        TScriptedMessageBoxes boxes = answered ? TScriptedMessageBoxes({IDOK}) : TScriptedMessageBoxes();
        EXPECT_TRUE(Press(form, "ctBitBtnOK"));
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        EXPECT_GT(RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_"))), 0) << "written either way";
        delete form.data();
        return asked;
    };
    const QStringList ordinary = written(QStringLiteral("НД-1"), true);
    EXPECT_TRUE(ordinary.contains(reminder)) << ordinary.join(QLatin1Char('\n')).toStdString();
    TBudgetMode budget(Host());
    ASSERT_TRUE(budget.Ok);
    const QStringList inBudget = written(QStringLiteral("НД-2"), false);
    EXPECT_FALSE(inBudget.contains(reminder)) << inBudget.join(QLatin1Char('\n')).toStdString();
}

}  // namespace tGoodsForm
