// The reconciliation of the registers with the bookkeeping totals without a screen, on embedded
// Firebird and on a dBASE folder, over registers and totals that posted documents built: goods by
// item and by kind of goods, materials, fixed assets and their off-balance account. Where they
// agree no row is written; a hand correction of a card makes the one row worked out by hand
// (register minus totals, both values), and posting that row brings them in agreement again.

#include "tReconciliationWorld.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/reconciliation/uRegisterReconciliation.h"
#include "engine/registers/uNUchet.h"
#include "tMonthCloseFixture.h"

#include <gtest/gtest.h>

using namespace tReconciliationWorld;
using tDocumentFixture::TDocumentsSuite;

namespace {

const QString kReconciliationKind = QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ");
const QDate kReconciliationDate(2024, 3, 20);

template <typename T>
class RegisterReconciliation : public T
{
protected:
    void SetUp() override
    {
        T::SetUp();
        W = &World(this->Host());
        ASSERT_TRUE(W->Error.isEmpty()) << W->Error.toStdString();
    }

public:
    TWorld* W = nullptr;

    // A reconciliation document of the reference account and the operation's filter account.
    std::unique_ptr<TDocument> Document(int reference, int filter, int entity = -1)
    {
        static QHash<int, int> operations;
        if (!operations.contains(filter))
            operations.insert(filter, AddOperation(this->Host(), kReconciliationKind, {{QStringLiteral("IDACCFBS_"), filter}},
                                                   QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ")));
        return NewDocument(kReconciliationKind, operations.value(filter), kReconciliationDate, entity < 0 ? W->Entity : entity,
                           {{QStringLiteral("IDACCBS"), reference}, {QStringLiteral("IDACCKS"), W->Acc60}});
    }
    // The rows of a reconciliation run.
    QStringList Reconcile(int reference, int filter, QString* error = nullptr)
    {
        auto doc = Document(reference, filter);
        TRegisterReconciliation r(doc.get());
        QString failure;
        const bool done = r.Run(&failure);
        if (error)
            *error = failure;
        else
            EXPECT_TRUE(done) << failure.toStdString();
        return RowLines(*doc, true);
    }
    // Sets columns of the register's cards of an item (and account) by hand.
    void CorrectCards(const QString& table, int item, const QVariantMap& values)
    {
        TDnDataSet cards(nullptr, table);
        cards.AddCondition(cards.IdTerm(QStringLiteral("IDNOM_"), item), true);
        ASSERT_TRUE(cards.Open());
        ASSERT_GT(cards.RecordCount(), 0);
        cds::ClientDataSet* c = cards.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            cards.Edit();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                cards.SetFieldValue(it.key(), cds::Value(it.value().toDouble()));
            cards.Post();
        }
        ASSERT_TRUE(cards.ApplyUpdates());
    }
    // The movements of a fixed asset's card (its states) corrected by hand.
    void CorrectAssetStates(int asset, const QVariantMap& values)
    {
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.ОС"));
        cards.AddCondition(cards.IdTerm(QStringLiteral("IDNOM_"), asset), true);
        ASSERT_TRUE(cards.Open());
        ASSERT_EQ(cards.RecordCount(), 1);
        const int card = RefIdOf(cards.GetFieldValue(QStringLiteral("_ID_")));
        TDnDataSet states(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
        states.AddCondition(states.IdTerm(QStringLiteral("CONNECT_"), card), true);
        ASSERT_TRUE(states.Open());
        ASSERT_GT(states.RecordCount(), 0);
        cds::ClientDataSet* c = states.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            states.Edit();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                states.SetFieldValue(it.key(), cds::Value(it.value().toDouble()));
            states.Post();
        }
        ASSERT_TRUE(states.ApplyUpdates());
    }
    // Posts or unposts the stored document.
    bool Post(int id, bool post)
    {
        TDocument stored(nullptr, kReconciliationKind, id);
        TScriptedMessageBoxes boxes({IDYES, IDYES, IDYES});
        const bool done = stored.Loaded && stored.Post(post);
        for (const auto& a : boxes.Asked())
            ADD_FAILURE() << a.Caption.toStdString() << ": " << a.Text.toStdString();
        boxes.DiscardPending();
        return done;
    }
    QString Side(int account, QList<int> analytics) const
    {
        QStringList a;
        for (int v : analytics)
            a << QString::number(v);
        return AccountCodeById(account).trimmed() + QLatin1Char('[') + a.join(QLatin1Char(',')) + QLatin1Char(']');
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(RegisterReconciliation, Suites);

}  // namespace

// Registers and totals built by the same posted documents agree: no rows, whatever is reconciled
// (the receipt after the document's date counts on neither side).
TYPED_TEST(RegisterReconciliation, RegistersBuiltByPostedDocumentsAgreeWithTheTotals)
{
    const TWorld& w = *this->W;
    for (auto [reference, filter] : {std::pair{w.Acc41, w.Acc41}, std::pair{w.Acc41Kinds, w.Acc41Kinds}, std::pair{w.Acc10, w.Acc10},
                                     std::pair{w.Acc01, w.Acc01}}) {
        SCOPED_TRACE(AccountCodeById(reference).toStdString());
        EXPECT_EQ(this->Reconcile(reference, filter), QStringList{});
    }
}

// A hand correction of a goods card (one more item of 10.00 at its start) is one row, register minus
// totals, at the warehouse and item of the card; posting the row brings register and totals in
// agreement.
TYPED_TEST(RegisterReconciliation, AHandCorrectionOfAGoodsCardIsOneRowThatPostingSettles)
{
    const TWorld& w = *this->W;
    this->CorrectCards(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), w.G2, {{QStringLiteral("_BCOL_"), 1.0}, {QStringLiteral("_BSUMSEB_"), 10.0}});
    auto doc = this->Document(w.Acc41, w.Acc41);
    TRegisterReconciliation r(doc.get());
    QString error;
    int written = 0;
    ASSERT_TRUE(r.Run(&error, &written)) << error.toStdString();
    EXPECT_EQ(written, 1);
    EXPECT_EQ(RowLines(*doc, true), QStringList{QStringLiteral("1 %1>%2:10.00:1|reg 310.00/4|bt 300.00/3")
                                                    .arg(this->Side(w.Acc41, {w.Warehouse, w.G2}), this->Side(w.Acc60, {}))});
    // The monitor's lines of the row.
    EXPECT_EQ(TRegisterReconciliation::MonitorLines(doc.get()),
              (QStringList{QStringLiteral("ТАБЛИЧНАЯ ЧАСТЬ ДОКУМЕНТА СВЕРКИ РЕГИСТРОВ И БИ."), QString(),
                           QStringLiteral("СЧЕТ: С41.01; СКЛАД: Склад сверки; НОМ-РА: [СВ-Т2] Кастрюля; ОТКЛ.СУММА: 10.00; "
                                          "РЕГ.СУММА: 310.00; БИ СУММА: 300.00; ОТКЛ.КОЛ-ВО: 1.00; РЕГ.КОЛ-ВО: 4.00; БИ КОЛ-ВО: 3.00;")}));
    const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    ASSERT_TRUE(doc->RecalcDocSumFromRows(true));
    doc.reset();
    ASSERT_TRUE(this->Post(id, true));
    EXPECT_EQ(this->Reconcile(w.Acc41, w.Acc41), QStringList{});
    // The correction taken back, the posted row is the difference the other way.
    this->CorrectCards(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), w.G2, {{QStringLiteral("_BCOL_"), 0.0}, {QStringLiteral("_BSUMSEB_"), 0.0}});
    EXPECT_EQ(this->Reconcile(w.Acc41, w.Acc41),
              QStringList{QStringLiteral("1 %1>%2:-10.00:-1|reg 300.00/3|bt 310.00/4")
                              .arg(this->Side(w.Acc41, {w.Warehouse, w.G2}), this->Side(w.Acc60, {}))});
    ASSERT_TRUE(this->Post(id, false));
    EXPECT_EQ(this->Reconcile(w.Acc41, w.Acc41), QStringList{});
}

// Materials kept by quantity: equal values but another quantity give a row of the quantity alone;
// a difference below half a kopeck gives none.
TYPED_TEST(RegisterReconciliation, AQuantityAloneDiffersAndLessThanAKopeckDoesNot)
{
    const TWorld& w = *this->W;
    this->CorrectCards(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), w.M1, {{QStringLiteral("_BCOL_"), 0.5}, {QStringLiteral("_BSUMSEB_"), 0.004}});
    EXPECT_EQ(this->Reconcile(w.Acc10, w.Acc10),
              QStringList{QStringLiteral("1 %1>%2:0.00:0.5|reg 250.00/10.5|bt 250.00/10")
                              .arg(this->Side(w.Acc10, {w.Warehouse, w.M1}), this->Side(w.Acc60, {}))});
    this->CorrectCards(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), w.M1, {{QStringLiteral("_BCOL_"), 0.0}, {QStringLiteral("_BSUMSEB_"), 0.0}});
}

// Goods counted by kind on the account by kinds of goods: the cards of two items sum into their kind.
TYPED_TEST(RegisterReconciliation, GoodsAreCountedByKindOnAnAccountOfKinds)
{
    const TWorld& w = *this->W;
    this->CorrectCards(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), w.G3, {{QStringLiteral("_BCOL_"), 2.0}, {QStringLiteral("_BSUMSEB_"), 40.0}});
    // G3's card of the other account (received after the date) is left out by its account.
    EXPECT_EQ(this->Reconcile(w.Acc41Kinds, w.Acc41Kinds),
              QStringList{QStringLiteral("1 %1>%2:40.00:2|reg 290.00/8|bt 250.00/6")
                              .arg(this->Side(w.Acc41Kinds, {w.Warehouse, w.GoodsKind}), this->Side(w.Acc60, {}))});
    this->CorrectCards(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), w.G3, {{QStringLiteral("_BCOL_"), 0.0}, {QStringLiteral("_BSUMSEB_"), 0.0}});
}

// Fixed assets: the book value of the assets in use under their account; the off-balance account
// counts only the assets off balance, at their off-balance value, under the asset's off-balance account.
TYPED_TEST(RegisterReconciliation, FixedAssetsInUseAndOffBalance)
{
    const TWorld& w = *this->W;
    this->CorrectAssetStates(w.A2, {{QStringLiteral("_SUMBS_"), 450.0}});
    EXPECT_EQ(this->Reconcile(w.Acc01, w.Acc01),
              QStringList{QStringLiteral("1 %1>%2:50.00:0|reg 450.00/0|bt 400.00/0")
                              .arg(this->Side(w.Acc01, {w.A2}), this->Side(w.Acc60, {}))});
    this->CorrectAssetStates(w.A2, {{QStringLiteral("_SUMBS_"), 400.0}});
    EXPECT_EQ(this->Reconcile(w.Acc01Z, w.Acc01Z),
              QStringList{QStringLiteral("1 %1>%2:50.00:0|reg 300.00/0|bt 250.00/0")
                              .arg(this->Side(w.Acc01Z, {w.A3}), this->Side(w.Acc60, {}))});
}

// Without a reference account or an operation filter nothing is written and the message says why.
TYPED_TEST(RegisterReconciliation, WithoutAReferenceAccountOrFilterNothingIsWritten)
{
    const TWorld& w = *this->W;
    for (auto [reference, filter] : {std::pair{0, w.Acc41}, std::pair{w.Acc41, 0}}) {
        auto doc = this->Document(reference, filter);
        TRegisterReconciliation r(doc.get());
        QString error;
        EXPECT_FALSE(r.Run(&error));
        EXPECT_EQ(error, QStringLiteral("Не определен фильтр операции или не выбран счет для обработки!"));
        EXPECT_EQ(doc->Rows->RecordCount(), 0);
    }
}

// Reconciling the depreciation account " 02.01": the totals give its credit balance, the register
// the depreciation of the assets in use, under the asset's depreciation account.
TYPED_TEST(RegisterReconciliation, TheDepreciationAccountComparesItsCreditBalanceWithTheAssetsDepreciation)
{
    const TWorld& w = *this->W;
    const int depreciation = AccountIdByCode(QStringLiteral(" 02.01"));
    ASSERT_GT(depreciation, 0);
    TAccount account;
    account.SetAccountId(depreciation);
    int level = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ОС"));
    std::unique_ptr<tDocumentFixture::TAccountAnalyticForAWhile> byAsset;
    if (level == 0) {
        level = 1;
        byAsset = std::make_unique<tDocumentFixture::TAccountAnalyticForAWhile>(depreciation, level, QStringLiteral("СПРАВОЧНИК.ОС"));
        ASSERT_TRUE(byAsset->Ok);
    }
    {
        TDnDataSet assets(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
        assets.AddCondition(assets.IdTerm(QStringLiteral("ID_"), w.A1), true);
        ASSERT_TRUE(assets.Open());
        assets.Edit();
        assets.SetFieldValue(QStringLiteral("_IDACCAM_"), cds::Value(depreciation));
        assets.Post();
        ASSERT_TRUE(assets.ApplyUpdates());
    }
    // 120.00 of depreciation in the register, 100.00 in the books.
    this->CorrectAssetStates(w.A1, {{QStringLiteral("_SUMAM_"), 120.0}});
    const int manual = AddOperation(this->Host(), QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), {}, QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"),
                                    QStringLiteral("КСчТЧ"));
    ASSERT_GT(PostDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), manual, QDate(2024, 3, 5), w.Entity, {},
                           {{{QStringLiteral("IDACCBS"), w.Acc60},
                             {QStringLiteral("IDACCKS"), depreciation},
                             {QStringLiteral("IDANL%1KS").arg(level), w.A1},
                             {QStringLiteral("SUM"), 100.0}}}),
              0);
    QList<int> analytics;
    for (int i = 1; i < level; ++i)
        analytics << 0;
    analytics << w.A1;
    EXPECT_EQ(this->Reconcile(depreciation, depreciation),
              QStringList{QStringLiteral("1 %1>%2:20.00:0|reg 120.00/0|bt 100.00/0").arg(this->Side(depreciation, analytics), this->Side(w.Acc60, {}))});
    this->CorrectAssetStates(w.A1, {{QStringLiteral("_SUMAM_"), 0.0}});
}

// With tax accounting kept and the legal entity under PBU 18/02 with the profit tax, the goods'
// account is compared in tax accounting too: its tax account, which the rules of tax accounting map
// it to, gets from the register the tax value ("НУ", 0 for goods) and the permanent difference
// ("ПР", the whole value), with the quantities, where the totals hold nothing in tax accounting.
TYPED_TEST(RegisterReconciliation, TheTaxComparisonAddsTheKindsOfTheTaxAccount)
{
    const TWorld& w = *this->W;
    tMonthCloseFixture::TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    auto entityOptions = [this, &w](const QString& value) {
        TDnDataSet entities(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        entities.AddCondition(entities.IdTerm(QStringLiteral("ID_"), w.Entity), true);
        ASSERT_TRUE(entities.Open());
        entities.Edit();
        entities.SetFieldValue(QStringLiteral("_ISPBU18_"), cds::Value(value));
        entities.SetFieldValue(QStringLiteral("_ISRNOOB_"), cds::Value(value));
        entities.Post();
        ASSERT_TRUE(entities.ApplyUpdates());
        this->Host().RefreshCachedDataSets();
    };
    entityOptions(QStringLiteral("1"));
    static QHash<QString, int> taxAccounts;
    if (!taxAccounts.contains(this->Host().Kind)) {
        const int tax = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"),
                                            {{QStringLiteral("CODE_"), QStringLiteral("НС41")},
                                             {QStringLiteral("DESCR_"), QStringLiteral("Товары (НУ)")},
                                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                             {QStringLiteral("NBNU_"), QStringLiteral("1")},
                                             {QStringLiteral("QUANTITY_"), QStringLiteral("1")},
                                             {QStringLiteral("IDSC1_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"))},
                                             {QStringLiteral("IDSC2_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"))}});
        this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"), {{QStringLiteral("CODE_"), QStringLiteral("СВ")},
                                                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                         {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                         {QStringLiteral("IDACCBU_"), w.Acc41},
                                                                         {QStringLiteral("IDACCNU_"), tax}});
        taxAccounts.insert(this->Host().Kind, tax);
    }
    const int tax = taxAccounts.value(this->Host().Kind);
    ASSERT_GT(tax, 0);
    TNUchet module;
    ASSERT_TRUE(module.Open());
    TNUchet* previous = TNUchet::Current();
    TNUchet::SetCurrent(&module);
    const QStringList rows = this->Reconcile(w.Acc41, w.Acc41);
    TNUchet::SetCurrent(previous);
    entityOptions(QStringLiteral("0"));
    const QString credit = this->Side(w.Acc60, {});
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("1 %1>%2:0.00:5|reg 0.00/5|bt 0.00/0|НУ").arg(this->Side(tax, {w.Warehouse, w.G1}), credit),
                        QStringLiteral("2 %1>%2:500.00:5|reg 500.00/5|bt 0.00/0|ПР").arg(this->Side(tax, {w.Warehouse, w.G1}), credit),
                        QStringLiteral("3 %1>%2:0.00:3|reg 0.00/3|bt 0.00/0|НУ").arg(this->Side(tax, {w.Warehouse, w.G2}), credit),
                        QStringLiteral("4 %1>%2:300.00:3|reg 300.00/3|bt 0.00/0|ПР").arg(this->Side(tax, {w.Warehouse, w.G2}), credit)}));
}

// In budget mode a row takes the default КОСГУ of each side's account group in place of the
// header's 226: the credit 201.11.2 the credit-side 610 of 201.11; the debit the debit-side default
// of its group, 272 for a material account under 109.60, and none for one under 105.36, since
// stock and fixed asset accounts ("101.", "102.", "105.") take no default. The card of the material
// holds 150.00 where the books hold 100.00 at the same КБК, warehouse and material.
TYPED_TEST(RegisterReconciliation, InBudgetModeTheRowTakesTheDefaultKosguOfEachSide)
{
    const TWorld& w = *this->W;
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = this->Host();
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int a226 = host.BudgetArticle(QStringLiteral("226")), a272 = host.BudgetArticle(QStringLiteral("272")),
              a340 = host.BudgetArticle(QStringLiteral("340")), a510 = host.BudgetArticle(QStringLiteral("510")),
              a610 = host.BudgetArticle(QStringLiteral("610"));
    const int cash = host.BudgetAccount(QStringLiteral("201.11.2"));
    ASSERT_TRUE(kbk && a226 && a272 && a340 && a510 && a610 && cash);
    // Material accounts kept by КБК, КОСГУ, warehouse and material, under 105.36 and under 109.60.
    static QHash<QString, std::pair<int, int>> accounts;
    if (!accounts.contains(host.Kind)) {
        int id = 97001;
        auto add = [&](const QString& code, const QString& parent) {
            QVariantMap row{{QStringLiteral("ID_"), id},
                            {QStringLiteral("CODE_"), code},
                            {QStringLiteral("DESCR_"), QStringLiteral("Материалы сверки ") + code},
                            {QStringLiteral("PARENT_"), host.BudgetAccount(parent)},
                            {QStringLiteral("LVL_"), 3},
                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                            {QStringLiteral("DEL_"), QStringLiteral("0")},
                            {QStringLiteral("IFIN_"), QStringLiteral("ВР")},
                            {QStringLiteral("ACTIVITY_"), QStringLiteral("1")}};
            const QStringList books{QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                                    QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")};
            for (int n = 0; n < books.size(); ++n)
                row.insert(QStringLiteral("IDSC%1_").arg(n + 1), CatalogueIdOfKey(books[n]));
            EXPECT_EQ(host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), row), id);
            return id++;
        };
        const int stock = add(QStringLiteral("105.36.3"), QStringLiteral("105.36"));
        const int costs = add(QStringLiteral("109.60.3"), QStringLiteral("109.60"));
        host.RefreshChartOfAccounts();
        accounts.insert(host.Kind, {stock, costs});
    }
    const auto [stock, costs] = accounts.value(host.Kind);
    const int manual = AddOperation(host, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), {}, QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"),
                                    QStringLiteral("КСчТЧ"));
    const struct
    {
        int Account;
        int DebitKosgu;
    } cases[] = {{stock, 0}, {costs, a272}};
    for (const auto& c : cases) {
        SCOPED_TRACE(AccountCodeById(c.Account).toStdString());
        const int entity = host.AddLegalEntity(QStringLiteral("РБС-"), QString());
        ASSERT_GT(PostDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), manual, QDate(2024, 3, 5), entity, {},
                               {{{QStringLiteral("IDACCBS"), c.Account},
                                 {QStringLiteral("IDANL1BS"), kbk},
                                 {QStringLiteral("IDANL2BS"), a340},
                                 {QStringLiteral("IDANL3BS"), w.Warehouse},
                                 {QStringLiteral("IDANL4BS"), w.M1},
                                 {QStringLiteral("IDACCKS"), cash},
                                 {QStringLiteral("IDANL1KS"), kbk},
                                 {QStringLiteral("IDANL2KS"), a510},
                                 {QStringLiteral("SUM"), 100.0}}}),
                  0);
        ASSERT_GT(host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {{QStringLiteral("IDURL_"), entity},
                                                                  {QStringLiteral("IDACC_"), c.Account},
                                                                  {QStringLiteral("IDKBK_"), kbk},
                                                                  {QStringLiteral("IDSCLAD_"), w.Warehouse},
                                                                  {QStringLiteral("IDNOM_"), w.M1},
                                                                  {QStringLiteral("BSUMSEB_"), 150.0}}),
                  0);
        const int op = AddOperation(host, kReconciliationKind, {{QStringLiteral("IDACCFBS_"), c.Account}}, QStringLiteral("ДОК.СУМ."),
                                    QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ"));
        auto doc = NewDocument(kReconciliationKind, op, kReconciliationDate, entity,
                               {{QStringLiteral("IDACCBS"), c.Account}, {QStringLiteral("IDANL2BS"), a226},
                                {QStringLiteral("IDACCKS"), cash}, {QStringLiteral("IDANL1KS"), kbk}, {QStringLiteral("IDANL2KS"), a226}});
        TRegisterReconciliation r(doc.get());
        QString error;
        ASSERT_TRUE(r.Run(&error)) << error.toStdString();
        EXPECT_EQ(RowLines(*doc, true),
                  QStringList{QStringLiteral("1 %1>%2:50.00:0|reg 150.00/0|bt 100.00/0")
                                  .arg(this->Side(c.Account, {kbk, c.DebitKosgu, w.Warehouse, w.M1}), this->Side(cash, {kbk, a610}))});
    }
}
