// The estimate filled from the bookkeeping totals without a window, on both storages, in budget
// mode over a КОСГУ book without the income group "100": then no КОСГУ counts as income; a totals
// row whose budget code is not in the book adds nothing and is listed; a second fill into the same
// rows adds to their sums; a document without a date is refused.

#include "tInterchangeFixture.h"

#include "engine/documents/uDocument.h"
#include "engine/interchange/uEstimateFill.h"

using namespace tDocumentFixture;
using namespace tInterchangeFixture;

namespace {

template <bool Dbf>
class EstimateFill : public TInterchangeSuite<Dbf>
{
};

using EstimateFillFb = EstimateFill<false>;
using EstimateFillDbf = EstimateFill<true>;

template <bool Dbf>
void FillWithoutIncomeGroup(EstimateFill<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    ASSERT_EQ(t.Code(kEkr, "100"), 0) << "the book of this program has no income group";
    const int entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Смета"}, {"DESCR_", "Смета"}, {"ELEMENT_", "1"}});
    const int kbk = host.AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{"CODE_", "97507094529901011"}, {"DESCR_", "КБК"}, {"VIDKLASS_", "0"},
                                                                  {"IDPPP_", t.Code(kPpp, "975")}, {"IDRAZDEL_", t.Code(kFkr, "0709")},
                                                                  {"IDCELST_", t.Code(kKcsr, "4529901")}, {"IDVIDR_", t.Code(kKvr, "011")},
                                                                  {"ELEMENT_", "1"}});
    const int a130 = host.BudgetArticle(QStringLiteral("130")), a221 = host.BudgetArticle(QStringLiteral("221"));
    const int account = host.BudgetAccount(QStringLiteral("401.20.2")), credit = host.BudgetAccount(QStringLiteral("201.11.2"));
    const std::array<int, 5> none{};
    PostEntries(entity, {{QDate(2024, 2, 1), account, {kbk, a130}, credit, none, 10.00},
                         {QDate(2024, 2, 2), account, {999999, a221}, credit, none, 3.00},
                         {QDate(2024, 2, 3), account, {kbk, a221}, credit, none, 5.50}});
    auto doc = NewDocument(QStringLiteral("ДИ_ФР_СМЕТА"), QDate(2024, 2, 29), QStringLiteral("Э-1"), entity);
    auto rows = [&doc, &t]() {
        QStringList out;
        for (doc->Rows->First(); doc->Rows->Fetch();)
            out << QString::number(RefIdOf(doc->Rows->GetFieldValue("_IDKOSGU_")) == t.Host().BudgetArticle("130") ? 130 : 221) + '|' +
                       QString::number(doc->Rows->GetFieldValue("_SUM_").toDouble(), 'f', 2) + '|' +
                       QString::number(doc->Rows->GetFieldValue("_SUMVB_").toDouble(), 'f', 2);
        out.sort();
        return out;
    };
    Interchange::TEstimateFillResult r = Interchange::FillEstimateFromTotals(doc.get(), nullptr);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(rows(), (QStringList{"130|0.00|10.00", "221|0.00|5.50"})) << "without the group 100 КОСГУ 130 is no income";
    EXPECT_EQ(r.Skipped, QStringList{QStringLiteral("Счет 401.20.2: КБК (код элемента 999999) не найден в справочнике, остаток 3.00 не учтен")});
    EXPECT_EQ(r.RowsAdded, 2);
    // A second fill into the kept rows adds to them.
    r = Interchange::FillEstimateFromTotals(doc.get(), nullptr);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.RowsChanged, 2);
    EXPECT_EQ(rows(), (QStringList{"130|0.00|20.00", "221|0.00|11.00"}));
    // No date: refused, nothing changed.
    SetValue(doc->JournalRecord, "_DOCDATE_", cds::Value());
    r = Interchange::FillEstimateFromTotals(doc.get(), nullptr);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, QStringLiteral("Заполните дату документа, для автоматического заполнения"));
    EXPECT_EQ(rows().size(), 2);
}

}  // namespace

TEST_F(EstimateFillFb, WithoutAnIncomeGroupNoKosguIsIncomeAndAnUnknownCodeIsListed) { FillWithoutIncomeGroup(*this); }
TEST_F(EstimateFillDbf, WithoutAnIncomeGroupNoKosguIsIncomeAndAnUnknownCodeIsListed) { FillWithoutIncomeGroup(*this); }
