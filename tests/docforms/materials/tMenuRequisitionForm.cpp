// The menu requisition's form offscreen over the documents configuration (embedded Firebird and
// dBASE): its pages and groups, the user's default warehouse and person locked once there are
// rows, the row arithmetic through the edits with the question before overwriting, a document-wide
// VAT switch recalculating every row with its own values, the refusal to write a row without its
// category and the categories table built from every row.

#include "docforms/materials/uD0404DocForm.h"
#include "docforms/materials/uMatFormsRegistration.h"

#include "tCashFormsFixture.h"
#include "tFormsPosting.h"

#include "windows/references/uAnalitFrame.h"
#include "shell/console/uAppConsole.h"

#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "engine/registers/uRegister.h"
#include "shell/mdi/uDnDBGrid.h"

#include "core/references/uAccount.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest/QTest>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::Type;

namespace {

const QString kKind = QStringLiteral("МЕНЮ_ТРЕБОВАНИЕ");

template <bool Dbf>
class MenuRequisition : public TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TCashFormsSuite<Dbf>::SetUp();
        RegisterMatForms();
    }
    void TearDown() override
    {
        TCashFormsSuite<Dbf>::TearDown();
        this->Host().UserDataSet = nullptr;
        FUser.reset();
    }
    std::unique_ptr<TDnDataSet> FUser;

public:
    // The user's options for the forms opened next (a record of the users' book held in memory).
    void UserOptions(const QList<std::pair<const char*, cds::Value>>& values)
    {
        FUser = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"));
        FUser->AddCondition(QStringLiteral("ID_ = -1"), true);
        ASSERT_TRUE(FUser->Open());
        FUser->Insert();
        for (const auto& [key, value] : values)
            FUser->SetFieldValue(QString::fromLatin1(key), value);
        FUser->Post();
        this->Host().UserDataSet = FUser.get();
    }
    int Warehouse(const QString& name)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("DESCR_"), name}});
    }
    int Person(const QString& name, int warehouse)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
                                   {{QStringLiteral("DESCR_"), name}, {QStringLiteral("OWNER_"), warehouse}});
    }
    int Category(const QString& name)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ"), {{QStringLiteral("DESCR_"), name}});
    }
    // A form of a new requisition with the warehouse and person of the user's options.
    QPointer<TD0404DocForm> NewRequisition(const QString& entityName)
    {
        const int sclad = Warehouse(QStringLiteral("Пищеблок"));
        UserOptions({{"_IDDEFSCLD_", cds::Value(sclad)}, {"_IDDEFMOL_", cds::Value(Person(QStringLiteral("Кладовщик"), sclad))}});
        return this->template NewForm<TD0404DocForm>(kKind, this->Entity(entityName));
    }
};
using MenuRequisitionFb = MenuRequisition<false>;
using MenuRequisitionDbf = MenuRequisition<true>;

double RowValue(TDnDataSet* rows, const char* key)
{
    return rows->GetFieldValue(QString::fromLatin1(key)).toDouble();
}

void AddItemRow(TD0404DocForm* form, int npp, double col, double price, double rate, int category)
{
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(col));
    rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(price));
    rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(rate));
    rows->SetFieldValue(QStringLiteral("_IDCATDOV_"), cds::Value(category));
    rows->Post();
}

}  // namespace

template <bool Dbf>
void PagesAndDefaults(MenuRequisition<Dbf>& t)
{
    const int sclad = t.Warehouse(QStringLiteral("Склад продуктов"));
    const int mol = t.Person(QStringLiteral("Завхоз"), sclad);
    // Only a person among the options: the warehouse stays empty, the person is taken.
    t.UserOptions({{"_IDDEFSCLD_", cds::Value(0)}, {"_IDDEFMOL_", cds::Value(mol)}});
    QPointer<TD0404DocForm> form = t.template NewForm<TD0404DocForm>(kKind, t.Entity(QStringLiteral("Меню")));
    ASSERT_TRUE(form);
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDSCLAD_"))), 0);
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDMOL_"))), mol);
    tFormsFixture::CloseForms();

    t.UserOptions({{"_IDDEFSCLD_", cds::Value(sclad)}, {"_IDDEFMOL_", cds::Value(mol)}});
    form = t.template NewForm<TD0404DocForm>(kKind, t.Entity(QStringLiteral("Меню")));
    ASSERT_TRUE(form);
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDSCLAD_"))), sclad);
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDMOL_"))), mol);

    QTabWidget* pages = form->ctPageControl;
    const QStringList captions = {QStringLiteral("Заголовок"), QStringLiteral("Таблица"), QStringLiteral("Элемент"),
                                  QStringLiteral("Информация"), QStringLiteral("СФ"), QStringLiteral("Подписи")};
    ASSERT_EQ(pages->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]);
    EXPECT_FALSE(pages->isTabVisible(4));
    EXPECT_TRUE(pages->isTabVisible(5));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(form->ctRefChoiceFrameComItem1->parentWidget()->objectName(), QStringLiteral("ctGroupBoxComission"));
    EXPECT_TRUE(form->ctRefChoiceFrameComItem3->isEnabled());
    EXPECT_FALSE(form->ctDBEditDocNDSSt->isVisibleTo(form));
    // The categories of persons fed have their grid; outside budget mode there is no budget code.
    EXPECT_FALSE(form->ctGroupBoxZAvans->isHidden());
    EXPECT_EQ(form->ctGroupBoxZAvans->title(), QStringLiteral(" Категории довольствющихся "));
    EXPECT_FALSE(form->ctRefChoiceFrameKBK->isVisibleTo(form));
    // No operation has a counterparty analytic: the price group without discount.
    EXPECT_TRUE(form->ctGroupBoxPrice->isHidden());
    EXPECT_FALSE(form->ctGroupBoxPrihod->isHidden());

    // The warehouse and person are locked while there are rows.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctRefChoiceFrameSclad->isEnabled());
    AddItemRow(form, 1, 1, 1, 0, 0);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctRefChoiceFrameSclad->isEnabled());
    EXPECT_FALSE(form->ctRefChoiceFrameMOL->isEnabled());
    form->Document->Rows->ctClientDataSet1->Delete();
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctRefChoiceFrameSclad->isEnabled());
    EXPECT_TRUE(form->ctRefChoiceFrameMOL->isEnabled());
}
TEST_F(MenuRequisitionFb, ShowsItsPagesAndTakesTheUsersWarehouseAndPerson) { PagesAndDefaults(*this); }
TEST_F(MenuRequisitionDbf, ShowsItsPagesAndTakesTheUsersWarehouseAndPerson) { PagesAndDefaults(*this); }

template <bool Dbf>
void RowArithmetic(MenuRequisition<Dbf>& t)
{
    QPointer<TD0404DocForm> form = t.NewRequisition(QStringLiteral("Цены"));
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    TDnDataSet* rows = form->Document->Rows;
    SetValue(journal, "_ISNDS_", cds::Value(QStringLiteral("1")));
    SetValue(journal, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    AddItemRow(form, 1, 10, 0, 18, 0);
    form->ShowValues();
    form->RememberRow();
    // A price typed into an empty row: no question.
    Type(form, "ctDBEditPrihodSumEd", QStringLiteral("12,346"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMED_"), 12.35);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 123.5);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 22.23);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE_"), 123.5);

    // Another quantity over a non-zero total asks; No keeps what was typed.
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->RememberRow();
        Type(form, "ctDBEditCol", QStringLiteral("20"));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Пересчитать суммы по документу?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль сумм"));
    }
    EXPECT_DOUBLE_EQ(RowValue(rows, "_COL_"), 20);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 123.5);
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->RememberRow();
        Type(form, "ctDBEditCol", QStringLiteral("2"));
        EXPECT_EQ(boxes.Asked().size(), 1u);
    }
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 24.7);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 4.45);

    // "(В т.ч." ticked: every row is recalculated against its own values.
    AddItemRow(form, 2, 10, 0, 10, 0);
    form->RememberRow();
    Type(form, "ctDBEditPrihodSumEd", QStringLiteral("10"));
    ASSERT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 100);
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->ApplicationEvents1Idle();
        ASSERT_TRUE(form->ctDBCheckBoxDocNDSVtc->isEnabled());
        form->ctDBCheckBoxDocNDSVtc->click();
        EXPECT_EQ(boxes.Asked().size(), 1u);
    }
    EXPECT_EQ(tFormsFixture::FormText(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))), QStringLiteral("1"));
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    c->First();
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMED_"), 14.57);  // 12.35 with 18 % on top
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 29.14);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 4.45);
    c->Next();
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMED_"), 11);  // 10 with 10 % on top
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 110);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 10);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE_"), 100);
}
TEST_F(MenuRequisitionFb, RecalculatesRowsAsTheUserTypesAndAsksBeforeOverwriting) { RowArithmetic(*this); }
TEST_F(MenuRequisitionDbf, RecalculatesRowsAsTheUserTypesAndAsksBeforeOverwriting) { RowArithmetic(*this); }

// The row page's edits show the row the previous / next commands move to at once, before any idle
// step; a value typed there stays with the row it was typed for.
template <bool Dbf>
void RowPageFollowsTheRow(MenuRequisition<Dbf>& t)
{
    QPointer<TD0404DocForm> form = t.NewRequisition(QStringLiteral("Строки"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    AddItemRow(form, 1, 3, 0, 0, 0);
    AddItemRow(form, 2, 7, 0, 0, 0);
    rows->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("NPP_"));
    rows->ctClientDataSet1->First();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ApplicationEvents1Idle();
    auto* quantity = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditCol"));
    ASSERT_TRUE(quantity);
    auto shown = [quantity] {
        QString text = quantity->text();
        text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
        return text.toDouble();
    };
    EXPECT_DOUBLE_EQ(shown(), 3);
    struct TStep
    {
        QAction* Command;
        int Npp;
        double Quantity;
    };
    for (const TStep& s : {TStep{form->cmdCustomNext, 2, 7}, TStep{form->cmdCustomPrior, 1, 3},
                           TStep{form->cmdCustomNext, 2, 7}}) {
        s.Command->trigger();
        EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(), s.Npp);
        EXPECT_DOUBLE_EQ(shown(), s.Quantity) << "row " << s.Npp;
    }
    // Typed on the second row and moved away: the value is the second row's, the first row shows its own.
    {
        TScriptedMessageBoxes noQuestion;
        quantity->setText(QStringLiteral("9"));
        quantity->setModified(true);
        form->cmdCustomPrior->trigger();
    }
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(), 1);
    EXPECT_DOUBLE_EQ(shown(), 3);
    form->cmdCustomNext->trigger();
    EXPECT_DOUBLE_EQ(shown(), 9);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_COL_"), 9);
}
TEST_F(MenuRequisitionFb, TheRowPageShowsTheRowItMovesTo) { RowPageFollowsTheRow(*this); }
TEST_F(MenuRequisitionDbf, TheRowPageShowsTheRowItMovesTo) { RowPageFollowsTheRow(*this); }

template <bool Dbf>
void CategoriesOnWriting(MenuRequisition<Dbf>& t)
{
    const int adults = t.Category(QStringLiteral("Взрослые"));
    const int children = t.Category(QStringLiteral("Дети"));
    QPointer<TD0404DocForm> form = t.NewRequisition(QStringLiteral("Кат"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    TDnDataSet* other = form->Document->Extra1;
    ASSERT_TRUE(other);
    AddItemRow(form, 1, 2, 10, 0, children);
    AddItemRow(form, 2, 3, 10, 0, 0);
    AddItemRow(form, 3, 1, 10, 0, children);
    rows->ctClientDataSet1->First();
    // Written from the header page too: the row without its category is refused and shown.
    form->ctPageControl->setCurrentIndex(0);
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text,
                  QStringLiteral("Невозможно записать элемент!\r\nНе заполнена Категория довольствющихся."));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа"));
    }
    EXPECT_EQ(RowValue(rows, "_NPP_"), 2);
    EXPECT_EQ(other->RecordCount(), 0);
    SetValue(rows, "_IDCATDOV_", cds::Value(adults));
    ASSERT_TRUE(form->cmdWriteExecute());
    // One record for each category, whatever page the write came from.
    ASSERT_EQ(other->RecordCount(), 2);
    QList<int> cats;
    for (other->ctClientDataSet1->First(); !other->ctClientDataSet1->Eof(); other->ctClientDataSet1->Next())
        cats << RefIdOf(other->GetFieldValue(QStringLiteral("_IDCATDOV_")));
    std::sort(cats.begin(), cats.end());
    EXPECT_EQ(cats, (QList<int>{std::min(adults, children), std::max(adults, children)}));
    // With DN_SCREENSHOT_DIR set, the categories grid of the rows' two categories as a picture.
    if (const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !dir.isEmpty() && !Dbf) {
        form->resize(980, 640);
        form->show();
        form->ctPageControl->setCurrentWidget(form->ctTabSheetInfo);
        EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/matforms-menu-requisition-categories.png")));
        form->ctPageControl->setCurrentIndex(0);
    }

    // The persons typed stay; a category no row uses any more goes at the next write.
    other->ctClientDataSet1->First();
    const int kept = RefIdOf(other->GetFieldValue(QStringLiteral("_IDCATDOV_")));
    SetValue(other, "_COL_", cds::Value(25.0));
    for (rows->ctClientDataSet1->First(); !rows->ctClientDataSet1->Eof(); rows->ctClientDataSet1->Next())
        if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDCATDOV_"))) != kept)
            SetValue(rows, "_IDCATDOV_", cds::Value(kept));
    ASSERT_TRUE(form->cmdWriteExecute());
    ASSERT_EQ(other->RecordCount(), 1);
    EXPECT_EQ(RefIdOf(other->GetFieldValue(QStringLiteral("_IDCATDOV_"))), kept);
    EXPECT_DOUBLE_EQ(RowValue(other, "_COL_"), 25);

    // The grid shows the category by its name and the number of persons.
    ASSERT_EQ(form->ctDBGridOther->ColumnCount(), 2);
    EXPECT_EQ(form->ctDBGridOther->Columns()[1].FieldName, QStringLiteral("COL_"));
    // Down on the last record of the categories grid appends nothing.
    form->ctPageControl->setCurrentWidget(form->ctTabSheetInfo);
    form->ApplicationEvents1Idle();
    other->ctClientDataSet1->Last();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(form->ctDBGridOther, &down);
    EXPECT_EQ(other->RecordCount(), 1);
}
TEST_F(MenuRequisitionFb, RefusesARowWithoutItsCategoryAndListsTheCategoriesOfAllRows) { CategoriesOnWriting(*this); }
TEST_F(MenuRequisitionDbf, RefusesARowWithoutItsCategoryAndListsTheCategoriesOfAllRows) { CategoriesOnWriting(*this); }

template <bool Dbf>
void ItemChosen(MenuRequisition<Dbf>& t)
{
    const int item = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                     {{QStringLiteral("CODE_"), QStringLiteral("П-12")},
                                      {QStringLiteral("DESCR_"), QStringLiteral("Молоко")},
                                      {QStringLiteral("STNDS_"), 10}});
    QPointer<TD0404DocForm> form = t.NewRequisition(QStringLiteral("Ном"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    SetValue(form->Document->JournalRecord, "_ISNDS_", cds::Value(QStringLiteral("1")));
    AddItemRow(form, 1, 4, 25, 18, 0);
    SetValue(rows, "_IDACC_", cds::Value(21));
    form->RememberRow();
    // Another item: its number and name, its own rate and no price; the item account is adopted
    // as the row's debit account.
    SetValue(rows, "_IDNOM_", cds::Value(item));
    form->ctRefChoiceFrameNomExit();
    EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_NNOMNAME_"))), QStringLiteral("П-12"));
    EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_NOMNAME_"))), QStringLiteral("Молоко"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_STNDS_"), 10);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMED_"), 0);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 0);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), 21);
    // The same item again keeps the price typed since.
    SetValue(rows, "_SUMED_", cds::Value(30.0));
    form->ctRefChoiceFrameNomExit();
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMED_"), 30);
}
TEST_F(MenuRequisitionFb, AChosenItemBringsItsDataRateAndAccount) { ItemChosen(*this); }
TEST_F(MenuRequisitionDbf, AChosenItemBringsItsDataRateAndAccount) { ItemChosen(*this); }

// "Подбор": F8 opens the materials register in its own window for the document's legal entity,
// warehouse and person; Esc there changes nothing, Enter fills the current row from the card (a
// row without a quantity takes the card's balance); a second F8 brings the same window forward;
// the form and the window close in either order.
template <bool Dbf>
void PickACard(MenuRequisition<Dbf>& t)
{
    RegisterRegisterWindows();
    auto& host = t.Host();
    QPointer<TD0404DocForm> form = t.NewRequisition(QStringLiteral("Подбор"));
    ASSERT_TRUE(form);
    const int entity = RefIdOf(form->Document->JournalValue(QStringLiteral("_IDURL_")));
    const int sclad = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDSCLAD_")));
    const int mol = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDMOL_")));
    const int stock = AccountIdByCode(QStringLiteral(" 10.01"));
    ASSERT_GT(stock, 0);
    const int kind = host.AddRow(QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), {{QStringLiteral("DESCR_"), QStringLiteral("Продукты")}});
    const int item = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("CODE_"), QStringLiteral("К-1")},
                                                                       {QStringLiteral("DESCR_"), QStringLiteral("Крупа")},
                                                                       {QStringLiteral("IDVIDNOM_"), kind}});
    auto addCard = [&](int warehouse, const QString& batch) {
        return host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                           {{QStringLiteral("IDURL_"), entity}, {QStringLiteral("IDSCLAD_"), warehouse}, {QStringLiteral("IDMOL_"), mol},
                            {QStringLiteral("IDNOM_"), item}, {QStringLiteral("IDACC_"), stock}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                            {QStringLiteral("SHOTCODE_"), QStringLiteral("К-1/1")}, {QStringLiteral("BCOL_"), 6.0},
                            {QStringLiteral("ECOL_"), 6.0}, {QStringLiteral("ESUMEDSEB_"), 4.0}, {QStringLiteral("POSTNUM_"), batch}});
    };
    // A card of another warehouse is not offered.
    addCard(t.Warehouse(QStringLiteral("Другой склад")), QStringLiteral("П-9"));
    const int card = addCard(sclad, QStringLiteral("П-8"));
    AddItemRow(form, 1, 0, 0, 0, 0);
    TDnDataSet* rows = form->Document->Rows;
    QAction* selection = form->Commands->Action(QStringLiteral("cmdSelection"));
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->shortcut(), QKeySequence(Qt::Key_F8));
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(selection->isEnabled());
    // Space in the item's edit does nothing (no window, no blank typed).
    const QString shown = form->ctRefChoiceFrameNom->ctDBEdit->text();
    QTest::keyClick(form->ctRefChoiceFrameNom->ctDBEdit, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(form->FRegister.Window());
    EXPECT_EQ(form->ctRefChoiceFrameNom->ctDBEdit->text(), shown);
    selection->trigger();
    QApplication::processEvents();
    QPointer<QWidget> window = form->FRegister.Window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), form->objectName() + QStringLiteral("_REGISTER_MN01"));
    TRegister* reg = form->FRegister.Get();
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->IdUrl, entity);
    EXPECT_EQ(reg->IdSclad, sclad);
    EXPECT_EQ(reg->IdMol, mol);
    EXPECT_EQ(RefIdOf(reg->MainDataSet->GetFieldValue(QStringLiteral("_ID_"))), card);
    auto* grid = window->findChild<TDnDBGrid*>(QStringLiteral("ctDBGrid"));
    ASSERT_TRUE(grid);

    // Esc in the register: the row stays as it was.
    QTest::keyClick(grid, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), 0);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), 0);
    // Enter: the card's data, its balance as the quantity, its item's kind.
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), card);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), item);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))), stock);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDVNOM_"))), kind);
    EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_NNOMNAME_"))), QStringLiteral("К-1/1"));
    EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_POSTNUM_"))), QStringLiteral("П-8"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_COL_"), 6);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMEDSEB_"), 4);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMSEB_"), 24);
    EXPECT_TRUE(form->Modified);

    // A second F8: the same window; a row with a quantity keeps it.
    SetValue(rows, "_COL_", cds::Value(2.0));
    selection->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->FRegister.Window(), window.data());
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(RowValue(rows, "_COL_"), 2);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMSEB_"), 8);

    // The window closes first: the next F8 opens a new one.
    delete window.data();
    QApplication::processEvents();
    EXPECT_FALSE(form->FRegister.Window());
    selection->trigger();
    QApplication::processEvents();
    window = form->FRegister.Window();
    ASSERT_TRUE(window);
    // Now the form goes first; the window stays until it is closed, and a choice finds no form.
    delete form.data();
    QApplication::processEvents();
    ASSERT_TRUE(window);
    QTest::keyClick(window->findChild<TDnDBGrid*>(QStringLiteral("ctDBGrid")), Qt::Key_Return);
    QApplication::processEvents();
    delete window.data();
}
TEST_F(MenuRequisitionFb, SelectionFillsTheRowFromTheCardChosenInTheRegister) { PickACard(*this); }
TEST_F(MenuRequisitionDbf, SelectionFillsTheRowFromTheCardChosenInTheRegister) { PickACard(*this); }

// "Синхронизация" in budget mode: the header's debit account and analytics go into the rows that
// disagree, the levels of the row's item and of its kind kept; a row of a service is left alone;
// outside budget mode nothing changes.
TEST_F(MenuRequisitionFb, SynchronisationCopiesTheHeadersAnalyticsIntoTheRows)
{
    TScriptedMessageBoxes unexpected;
    auto& host = Host();
    const int stock = AccountIdByCode(QStringLiteral(" 10.01"));
    ASSERT_GT(stock, 0);
    ASSERT_EQ(AccountSubcontoKind(stock, 1), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")));
    ASSERT_EQ(AccountSubcontoKind(stock, 2), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")));
    const int food = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Масло")}});
    const int service = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                    {{QStringLiteral("DESCR_"), QStringLiteral("Доставка")}, {QStringLiteral("KIND_"), QStringLiteral("3")}});
    const int kitchen = Warehouse(QStringLiteral("Кухня")), other = Warehouse(QStringLiteral("Кладовая"));
    const struct
    {
        const char* Name;
        bool Budget;
        tFormsFixture::TSyncRowCase Row;
    } cases[] = {
        {"another warehouse: the header's", true, {food, stock, other, stock, kitchen}},
        {"no account: the header's account", true, {food, 0, other, stock, other}},
        {"a service: left alone", true, {service, stock, other, stock, other}},
        {"outside budget mode: nothing", false, {food, stock, other, stock, other}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TD0404DocForm> form = NewRequisition(QStringLiteral("Синхр"));
        ASSERT_TRUE(form);
        AddItemRow(form, 1, 1, 10, 0, 0);
        tFormsFixture::CheckRowSynchronisation(form, stock, kitchen, c.Row, c.Budget, Host().BudgetModeOn);
        delete form.data();
    }
}

// Budget mode: a new requisition without an operation starts without VAT and shows the budget
// code of its rows; "Подбор" offers the register the header's budget code and the document's
// source of finance; "Синхронизация" over the budget chart keeps a row's own budget code and takes
// the header's КОСГУ, and a row without a code takes the header's code too.
template <bool Dbf>
void BudgetRequisition(MenuRequisition<Dbf>& t)
{
    RegisterRegisterWindows();
    auto& host = t.Host();
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int stock = host.BudgetAccount(QStringLiteral("105.36.1"));
    const int expense = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int income = host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode());
    const int supplies = host.BudgetArticle(QStringLiteral("340")), other = host.BudgetArticle(QStringLiteral("440"));
    ASSERT_GT(stock, 0);
    ASSERT_GT(expense, 0);
    ASSERT_GT(supplies, 0);
    QPointer<TD0404DocForm> form = t.NewRequisition(QStringLiteral("Бюджет"));
    ASSERT_TRUE(form);
    EXPECT_EQ(tFormsFixture::FormText(form->Document->JournalValue(QStringLiteral("_ISNDS_"))), QStringLiteral("0"));
    EXPECT_FALSE(form->ctRefChoiceFrameKBK->isHidden());

    TDnDataSet* journal = form->Document->JournalRecord;
    TDnDataSet* header = form->Document->Header;
    SetValue(journal, "_IFIN_", cds::Value(QStringLiteral("БТ")));
    header->Edit();
    header->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(stock));
    header->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(income));
    header->SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(supplies));
    header->Post();
    // Two rows on the stock account with another КОСГУ: the first of its own budget code.
    const int item = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Молоко")}});
    TDnDataSet* rows = form->Document->Rows;
    for (int npp : {1, 2}) {
        AddItemRow(form, npp, 1, 10, 0, 0);
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(item));
        rows->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(npp == 1 ? expense : 0));
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(stock));
        rows->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(expense));
        rows->SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(other));
        rows->Post();
    }
    // A product's row takes the header's budget code; a service's row may have its own.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctRefChoiceFrameKBK->isEnabled());
    const int service = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                    {{QStringLiteral("DESCR_"), QStringLiteral("Вывоз отходов")}, {QStringLiteral("KIND_"), QStringLiteral("4")}});
    SetValue(rows, "_IDNOM_", cds::Value(service));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctRefChoiceFrameKBK->isEnabled());
    SetValue(rows, "_IDNOM_", cds::Value(item));
    form->ApplicationEvents1Idle();
    form->Commands->Action(QStringLiteral("cmdCheckAnalit"))->trigger();
    const struct
    {
        int Row, Code, Article;
    } want[] = {{1, expense, supplies}, {2, income, supplies}};
    for (const auto& w : want) {
        ASSERT_TRUE(rows->LocateRecord(QStringLiteral("_NPP_"), cds::Value(w.Row), true));
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))), w.Code) << "row " << w.Row;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))), w.Article) << "row " << w.Row;
    }

    // "Подбор" hands the register the budget code and the source of finance.
    form->ApplicationEvents1Idle();
    form->Commands->Action(QStringLiteral("cmdSelection"))->trigger();
    QApplication::processEvents();
    QPointer<QWidget> window = form->FRegister.Window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(form->FRegister.Get());
    EXPECT_EQ(form->FRegister.Get()->IdKbk, income);
    EXPECT_EQ(form->FRegister.Get()->IFin, QStringLiteral("БТ"));
    delete form.data();
    delete window.data();
}
TEST_F(MenuRequisitionFb, InBudgetModeSynchronisationKeepsTheRowsOwnCodeAndSelectionOffersTheHeaders) { BudgetRequisition(*this); }
TEST_F(MenuRequisitionDbf, InBudgetModeSynchronisationKeepsTheRowsOwnCodeAndSelectionOffersTheHeaders) { BudgetRequisition(*this); }

// " Расходы УСН": shown on the row page only for a legal entity that keeps simplified-tax
// expenses; a click writes the row's kind, each row shows its own; hidden, it writes nothing.
template <bool Dbf>
void SimplifiedTaxExpenses(MenuRequisition<Dbf>& t)
{
    static int serial = 0;
    const int simplified = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                           {{QStringLiteral("CODE_"), QStringLiteral("УСН%1").arg(++serial)},
                                            {QStringLiteral("DESCR_"), QStringLiteral("Столовая на УСН %1").arg(serial)},
                                            {QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}});
    ASSERT_GT(simplified, 0);
    const int general = t.Entity(QStringLiteral("ОСН"));
    const int sclad = t.Warehouse(QStringLiteral("Пищеблок"));
    t.UserOptions({{"_IDDEFSCLD_", cds::Value(sclad)}, {"_IDDEFMOL_", cds::Value(t.Person(QStringLiteral("Повар"), sclad))}});

    const struct
    {
        const char* Name;
        int Entity;
        bool Shown;
    } cases[] = {{"simplified tax: shown and written", simplified, true}, {"general tax: hidden, nothing written", general, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TD0404DocForm> form = t.template NewForm<TD0404DocForm>(kKind, c.Entity);
        ASSERT_TRUE(form);
        QGroupBox* group = form->ctDBRadioGroupEltVidUch;
        EXPECT_EQ(group->title(), QStringLiteral(" Расходы УСН"));
        const QStringList captions = {QStringLiteral("Принимаемые"), QStringLiteral("Не принимаемые"),
                                      QStringLiteral("Распределяемые"), QStringLiteral("ЕНВД")};
        ASSERT_EQ(form->VidUchButtons->buttons().size(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            EXPECT_EQ(form->VidUchButtons->button(i)->text(), captions[i]);
        TDnDataSet* rows = form->Document->Rows;
        AddItemRow(form, 1, 1, 10, 0, 0);
        AddItemRow(form, 2, 1, 10, 0, 0);
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
        EXPECT_EQ(!group->isHidden(), c.Shown);
        EXPECT_EQ(group->isEnabled(), c.Shown);
        ASSERT_TRUE(rows->LocateRecord(QStringLiteral("_NPP_"), cds::Value(1), true));
        form->VidUchButtons->button(2)->click();  // "Распределяемые"
        EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_VIDUCH_"))),
                  c.Shown ? QStringLiteral("РП") : QString());
        // Each row shows its own kind.
        ASSERT_TRUE(rows->LocateRecord(QStringLiteral("_NPP_"), cds::Value(2), true));
        EXPECT_EQ(form->VidUchButtons->checkedId(), -1);
        EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_VIDUCH_"))), QString());
        ASSERT_TRUE(rows->LocateRecord(QStringLiteral("_NPP_"), cds::Value(1), true));
        EXPECT_EQ(form->VidUchButtons->checkedId(), c.Shown ? 2 : -1);
        delete form.data();
    }
}
TEST_F(MenuRequisitionFb, SimplifiedTaxExpensesAreChosenPerRowForAnEntityThatKeepsThem) { SimplifiedTaxExpenses(*this); }
TEST_F(MenuRequisitionDbf, SimplifiedTaxExpensesAreChosenPerRowForAnEntityThatKeepsThem) { SimplifiedTaxExpenses(*this); }

// The row debit account: locked for a product unless the user's option lets the rows have their
// own account; opened up to any account for a service or work (item kinds 3 to 6), the operation's
// restriction kept aside and put back when a product's row is current again.
template <bool Dbf>
void RowAccountOpenedUp(MenuRequisition<Dbf>& t)
{
    const int group = AccountIdByCode(QStringLiteral(" 10"));
    const int stock = AccountIdByCode(QStringLiteral(" 10.01"));
    ASSERT_GT(group, 0);
    ASSERT_GT(stock, 0);
    const int food = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                     {{QStringLiteral("DESCR_"), QStringLiteral("Крупа")}, {QStringLiteral("KIND_"), QStringLiteral("1")}});
    const int service = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                        {{QStringLiteral("DESCR_"), QStringLiteral("Доставка обедов")},
                                         {QStringLiteral("KIND_"), QStringLiteral("3")}});
    const struct
    {
        const char* Name;
        const char* Option;  // _ISGRIDMPZ_
        int Item;
        bool Editable;
        int Filter;      // the frame's account filter
        int Saved;       // FSavedAccountFilter
    } cases[] = {
        {"a product, rows without their own account: locked", "0", food, false, group, -1},
        {"a service: any account, the restriction kept aside", "0", service, true, 0, group},
        {"a product again: locked, the restriction back", "0", food, false, group, -1},
        {"a product, rows with their own account: under the restriction", "1", food, true, group, -1},
        {"a service then: any account", "1", service, true, group, -1},
    };
    QPointer<TD0404DocForm> form;
    QString option;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (option != QString::fromLatin1(c.Option)) {
            delete form.data();
            option = QString::fromLatin1(c.Option);
            const int sclad = t.Warehouse(QStringLiteral("Пищеблок"));
            t.UserOptions({{"_IDDEFSCLD_", cds::Value(sclad)},
                           {"_IDDEFMOL_", cds::Value(t.Person(QStringLiteral("Повар"), sclad))},
                           {"_ISGRIDMPZ_", cds::Value(option)}});
            form = t.template NewForm<TD0404DocForm>(kKind, t.Entity(QStringLiteral("Счет")));
            ASSERT_TRUE(form);
            AddItemRow(form, 1, 1, 10, 0, 0);
            SetValue(form->Document->Rows, "_IDACCBS_", cds::Value(stock));
            // The operation restricts the rows' debit account to the group.
            form->ctAnalitFrameEltBS->ctAccountFrame->FilterAccountsUnder(group);
        }
        SetValue(form->Document->Rows, "_IDNOM_", cds::Value(c.Item));
        form->ApplicationEvents1Idle();
        TRefChoiceFrame* account = form->ctAnalitFrameEltBS->ctAccountFrame;
        EXPECT_EQ(account->ctDBEdit->isEnabled(), c.Editable);
        EXPECT_EQ(account->ctSpeedButton->isEnabled(), c.Editable);
        // The account's analytics (item, warehouse) are typed with it.
        EXPECT_EQ(form->ctAnalitFrameEltBS->ctDBEdit[0]->isEnabled(), c.Editable);
        EXPECT_EQ(account->FilterAccountID, c.Filter);
        EXPECT_EQ(form->FSavedAccountFilter, c.Saved);
    }
    delete form.data();
}
TEST_F(MenuRequisitionFb, TheRowAccountIsOpenedUpForServicesAndWorks) { RowAccountOpenedUp(*this); }
TEST_F(MenuRequisitionDbf, TheRowAccountIsOpenedUpForServicesAndWorks) { RowAccountOpenedUp(*this); }

// Budget mode: an operation giving the VAT account fills the hidden "СФ" page's tax (the entity's
// first tax whose code holds "НДС") and kind of payment (the first whose code holds "01"); levels
// already filled are kept.
template <bool Dbf>
void VatAnalytics(MenuRequisition<Dbf>& t)
{
    auto& host = t.Host();
    const int entity = t.Entity(QStringLiteral("НДС"));
    const int otherEntity = t.Entity(QStringLiteral("Чужое"));
    const QString taxes = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
    auto tax = [&](const char* code, int owner) { return tFormsPosting::AddTax(host, QString::fromUtf8(code), owner); };
    ASSERT_GT(tax("НДС 10% чужой", otherEntity), 0);
    ASSERT_GT(tax("НДФЛ", entity), 0);
    const int vat = tax("НДС 20%", entity);
    ASSERT_GT(vat, 0);

    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    // The VAT account of the budget chart, analysed by КБК, КОСГУ, tax and kind of payment.
    int payment = 0;
    const int account = tFormsPosting::BudgetVatAccount(host, payment);
    ASSERT_GT(payment, 0);
    ASSERT_GT(account, 0);
    ASSERT_EQ(AccountSubcontoKind(account, 3), CatalogueIdOfKey(taxes));
    const int operation = AddOperation(host, kKind, QStringLiteral("Списание продуктов с НДС"),
                                       {{QStringLiteral("IDACCXS_"), account}}, "ДОК.СУМ.", "КСчТЧ", "СчТЧ");
    ASSERT_GT(operation, 0);

    const struct
    {
        const char* Name;
        int Level3, Level4;       // typed before the operation is chosen
        int Want3, Want4;
    } cases[] = {
        {"empty levels: the entity's VAT and the tax itself", 0, 0, vat, payment},
        {"a level typed before is kept", -1, 0, -1, payment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TD0404DocForm> form = t.template NewForm<TD0404DocForm>(kKind, entity);
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->ctAnalitFrameXS);
        EXPECT_FALSE(form->ctPageControl->isTabVisible(form->ctPageControl->indexOf(form->ctTabSheetSF)));
        TDnDataSet* header = form->Document->Header;
        // A tax typed in is typed for the invoice account: a level typed while the header had no
        // account would not fit the account the operation brings and is cleared with the change.
        const int typed = c.Level3 == -1 ? tax("НДС другой", entity) : c.Level3;
        if (typed != 0)
            SetValue(header, "_IDACCXS_", cds::Value(account));
        SetValue(header, "_IDANL3XS_", cds::Value(typed));
        SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
        form->HOperChanged(true);
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCXS_"))), account);
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL3XS_"))), c.Want3 == -1 ? typed : c.Want3);
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL4XS_"))), c.Want4);
        delete form.data();
    }
}
TEST_F(MenuRequisitionFb, InBudgetModeTheOperationsVatAccountFillsTheTaxAndKindOfPayment) { VatAnalytics(*this); }
TEST_F(MenuRequisitionDbf, InBudgetModeTheOperationsVatAccountFillsTheTaxAndKindOfPayment) { VatAnalytics(*this); }
