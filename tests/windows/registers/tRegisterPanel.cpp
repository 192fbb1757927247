// The register list window's panel frames and choose-mode columns offscreen: the price of the
// document's price kind and the unit of each card's item while choosing, the group and КБК frames
// applying a changed value as they are left while choosing, and the warehouse, person and contract
// frames offering what belongs to the legal entity, warehouse and supplier of the filter.

#include "tRegFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegisterFilter.h"
#include "windows/registers/uRegisterForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace tRegForms;

namespace {

// The console's price of an item, as the register window asks it: the item's first price plus the
// card's unit cost, so that both the item and the card are seen; the arguments are kept.
class TPriceServices : public TReferenceServices
{
public:
    explicit TPriceServices(TReferenceServices* host) : FHost(host) {}
    TReference* ChartOfAccounts() override { return FHost ? FHost->ChartOfAccounts() : nullptr; }
    double ItemPrice(TDnDataSet* item, int priceTypeId, int currencyId, double rate, bool withVat, double vatRate, double cost,
                     bool useCost) override
    {
        Calls << QStringLiteral("%1/%2/%3/%4/%5/%6").arg(priceTypeId).arg(currencyId).arg(rate).arg(withVat).arg(vatRate).arg(useCost);
        return item->GetFieldValue(QStringLiteral("_P_SUM1_")).toDouble() + cost;
    }
    QStringList Calls;

private:
    TReferenceServices* FHost;
};

void Focus(QWidget* edit, bool in)
{
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(edit, &e);
}

template <typename T>
class RegisterPanel : public T
{
protected:
    int CardOf(int item, int group, double unitCost, int kbk = 0)
    {
        return this->Card(kMaterials, {{QStringLiteral("IDNOM"), cds::Value(item)},
                                       {QStringLiteral("IDGROUP"), cds::Value(group)},
                                       {QStringLiteral("IDSCLAD"), cds::Value(1)},
                                       {QStringLiteral("IDURL"), cds::Value(1)},
                                       {QStringLiteral("IDKBK"), cds::Value(kbk)},
                                       {QStringLiteral("ECOL"), cds::Value(1.0)},
                                       {QStringLiteral("ESUMEDSEB"), cds::Value(unitCost)},
                                       {QStringLiteral("SHOTDESCR"), cds::Value(QStringLiteral("К%1").arg(item))}});
    }
    TRegisterForm* Open(const QString& key, bool choosing, bool lookups = true)
    {
        auto* reg = new TRegister(nullptr, lookups, false, key);
        reg->Services = &this->Db()->Services;
        reg->ChoiceMode = choosing;
        reg->CallerWindow = QStringLiteral("FDOCUMENT_1_");
        return new TRegisterForm(reg, QStringLiteral("Регистр"), 0, QStringLiteral("REGISTER_") + QString::number(choosing) + QLatin1Char('_'),
                                 QStringLiteral("REGISTER_MN01"));
    }
    // Posts the choose message for legal entity 1 and warehouse 1 and waits for it.
    static void Choose(TRegisterForm* form)
    {
        form->Register->IdUrl = 1;
        form->Register->IdSclad = 1;
        ASSERT_TRUE(PostToWindowNamed(form->objectName(), new QEvent(RegisterChooseEventType)));
        Settle();
    }
    static void SetFilterId(TRegisterForm* form, const QString& key, int id)
    {
        TDnDataSet* row = form->Filter->FilterDataSet;
        if (row->ctClientDataSet1->State() == cds::DataSetState::Browse)
            row->Edit();
        row->SetFieldValue(key, cds::Value(id));
        row->Post();
    }
};

TYPED_TEST_SUITE(RegisterPanel, Suites);

TYPED_TEST(RegisterPanel, ChoosingShowsThePriceOfThePriceKindAndTheUnitOfEachCardsItem)
{
    TCatalogueBooks books(this->Db(), {QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ")});
    const int kg = this->Db()->Insert(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                                      {{QStringLiteral("CONNECT"), cds::Value(books.Id(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ")))},
                                       {QStringLiteral("CODE"), cds::Value(QStringLiteral("кг"))},
                                       {QStringLiteral("DESCR"), cds::Value(QStringLiteral("килограмм"))}});
    auto item = [this](const QString& name, int unit, double price) {
        return this->Db()->Insert(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
                                                                          {QStringLiteral("DESCR"), cds::Value(name)},
                                                                          {QStringLiteral("IDEIZM"), cds::Value(unit)},
                                                                          {QStringLiteral("P_SUM1"), cds::Value(price)}});
    };
    const int nails = item(QStringLiteral("Гвозди"), kg, 150);
    const int paint = item(QStringLiteral("Краска"), 0, 40);
    const int nailsCard = this->CardOf(nails, 0, 12.5);
    const int paintCard = this->CardOf(paint, 0, 3);
    const int lostCard = this->CardOf(9999, 0, 7);   // its item is gone
    TPriceServices prices(ReferenceServices());
    TReferenceServices* previous = SetReferenceServices(&prices);
    QPointer<TRegisterForm> form = this->Open(kMaterials, true);
    form->Register->PriceTypeId = 3;
    form->Register->IdCur = 7;
    form->Register->Curs = 2.5;
    form->Register->VatInPrice = true;
    this->Choose(form);
    TDnDataSet* cards = form->GridDataSet;
    ASSERT_EQ(ShownIds(cards).size(), 3);
    struct TCase { int Card; double Price; const char* Unit; };
    const TCase cases[] = {{nailsCard, 162.5, "кг"}, {paintCard, 43, ""}, {lostCard, 0, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Card);
        ASSERT_TRUE(cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(c.Card), true, cds::LocateDefault));
        EXPECT_DOUBLE_EQ(cards->GetFieldValue(QStringLiteral("_CALC_PR_")).toDouble(), c.Price);
        EXPECT_EQ(cards->GetFieldValue(QStringLiteral("_CALC_EIZM_")).toString().trimmed(), QString::fromUtf8(c.Unit));
    }
    ASSERT_FALSE(prices.Calls.isEmpty());
    EXPECT_EQ(prices.Calls.first(), QStringLiteral("3/7/2.5/1/-1/0")) << "price kind, currency, rate, VAT in price, the item's own rate";
    // The grid shows them as columns.
    QStringList columns;
    for (const TGridColumn& c : form->ctDBGrid->Columns())
        columns << c.FieldName;
    EXPECT_TRUE(columns.contains(QStringLiteral("CALC_PR_"))) << columns.join(' ').toStdString();
    EXPECT_TRUE(columns.contains(QStringLiteral("CALC_EIZM_"))) << columns.join(' ').toStdString();
    delete form.data();
    SetReferenceServices(previous);

    // A plain list has no such columns.
    QPointer<TRegisterForm> plain = this->Open(kMaterials, false);
    EXPECT_EQ(plain->GridDataSet->ctClientDataSet1->FindField(QStringLiteral("CALC_PR_")), nullptr);
    delete plain.data();
}

TYPED_TEST(RegisterPanel, LeavingTheGroupOrKbkFrameWhileChoosingAppliesTheChangedValue)
{
    const int tools = this->Item(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), true, 0, QStringLiteral("Инструмент"));
    const int paints = this->Item(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), true, 0, QStringLiteral("Краски"));
    const int hammer = this->CardOf(1, tools, 1, 31);
    const int saw = this->CardOf(2, tools, 1, 32);
    const int paint = this->CardOf(3, paints, 1, 31);
    QPointer<TRegisterForm> form = this->Open(kMaterials, true);
    this->Choose(form);
    ASSERT_EQ(ShownIds(form->GridDataSet).size(), 3);
    QLineEdit* group = form->ctRefChoiceFrameGroup->ctDBEdit;
    QLineEdit* kbk = form->ctRefChoiceFrameKBK->ctDBEdit;

    // A group chosen in the frame takes effect as the frame is left.
    Focus(group, true);
    this->SetFilterId(form, form->Filter->GroupFieldKey, tools);
    Focus(group, false);
    EXPECT_EQ(ShownIds(form->GridDataSet), (QList<int>{hammer, saw}));

    // Entered and left again unchanged: nothing is read anew (a card made meanwhile stays unseen).
    this->CardOf(4, tools, 1, 31);
    Focus(group, true);
    Focus(group, false);
    EXPECT_EQ(ShownIds(form->GridDataSet).size(), 2);

    // So does a КБК.
    Focus(kbk, true);
    this->SetFilterId(form, QStringLiteral("_IDKBK_"), 32);
    Focus(kbk, false);
    EXPECT_EQ(ShownIds(form->GridDataSet), QList<int>{saw});
    delete form.data();

    // Outside choose mode leaving the frame applies nothing; "Фильтр" does.
    tRegForms::ClearTables({QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ")});
    QPointer<TRegisterForm> list = this->Open(kMaterials, false);
    Settle();   // the opening's own steps run first
    const int before = ShownIds(list->GridDataSet).size();
    ASSERT_GE(before, 4);
    Focus(list->ctRefChoiceFrameGroup->ctDBEdit, true);
    this->SetFilterId(list, list->Filter->GroupFieldKey, paints);
    Focus(list->ctRefChoiceFrameGroup->ctDBEdit, false);
    EXPECT_EQ(ShownIds(list->GridDataSet).size(), before);
    list->ApplyFormFilter(false);
    Settle();
    EXPECT_EQ(ShownIds(list->GridDataSet), QList<int>{paint});
    delete list.data();
}

TYPED_TEST(RegisterPanel, WarehousePersonAndContractFramesOfferWhatBelongsToTheFilter)
{
    TCatalogueBooks books(this->Db(), {QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
                                       QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")});
    // (Without the lookup columns: their books are not what is tested here.)
    QPointer<TRegisterForm> form = this->Open(kAssets, false, false);
    ASSERT_TRUE(form->ctRefChoiceFrameSclad->Reference);
    ASSERT_TRUE(form->ctRefChoiceFrameMOL->Reference);
    ASSERT_TRUE(form->ctRefChoiceFrameDogIn->Reference);
    this->SetFilterId(form, QStringLiteral("_IDURL_"), 4);
    this->SetFilterId(form, QStringLiteral("_IDSCLAD_"), 6);
    struct TCase { TRefChoiceFrame* Frame; int Owner; };
    const TCase cases[] = {{form->ctRefChoiceFrameSclad, 4}, {form->ctRefChoiceFrameMOL, 6}, {form->ctRefChoiceFrameDogIn, -99}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Frame->objectName().toStdString());
        Focus(c.Frame->ctDBEdit, true);
        EXPECT_EQ(c.Frame->Reference->OwnerId, c.Owner);
        Focus(c.Frame->ctDBEdit, false);
    }
    // With a supplier its contracts; the choice button enters the frame as well.
    this->SetFilterId(form, QStringLiteral("_IDKAGIN_"), 8);
    emit form->ctRefChoiceFrameDogIn->ctSpeedButton->pressed();
    EXPECT_EQ(form->ctRefChoiceFrameDogIn->Reference->OwnerId, 8);
    delete form.data();

    // The warehouses of a materials register are not limited to the legal entity.
    tRegForms::ClearTables({QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ")});
    QPointer<TRegisterForm> stock = this->Open(kMaterials, false);
    ASSERT_TRUE(stock->ctRefChoiceFrameSclad->Reference);
    this->SetFilterId(stock, QStringLiteral("_IDURL_"), 4);
    Focus(stock->ctRefChoiceFrameSclad->ctDBEdit, true);
    EXPECT_EQ(stock->ctRefChoiceFrameSclad->Reference->OwnerId, 0);
    delete stock.data();
}

}  // namespace
