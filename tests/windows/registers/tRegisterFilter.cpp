// The filter panel of the register list without a screen: the condition of the filter row applied by
// re-reading the cards and as a client filter gives the same cards, groups take their subgroups,
// supplier values count only under their option, the row is kept per user and register kind.

#include "tRegFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegisterFilter.h"

#include <algorithm>

using namespace tRegForms;

namespace {

// Adds a small set of materials cards on which the filters give different results, and helpers to
// fill the filter row and compare lists.
template <typename T>
class RegisterFilter : public T
{
protected:
    // Ids of the groups, items and cards, all 0 until MakeMaterials has run.
    int G1 = 0, G2 = 0, G3 = 0, I1 = 0, I2 = 0, I3 = 0;
    int C1 = 0, C2 = 0, C3 = 0, C4 = 0;
    // Builds the item tree first, because the cards store the ids of their item and group. G2 lies
    // inside G1 and G3 stands apart, so a filter on G1 must reach I2 through G2 and must not reach
    // I3.
    void MakeMaterials()
    {
        const QString book = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
        G1 = this->Item(book, true, 0, QStringLiteral("Сырье"));
        G2 = this->Item(book, true, G1, QStringLiteral("Металл"));
        G3 = this->Item(book, true, 0, QStringLiteral("Топливо"));
        I1 = this->Item(book, false, G1, QStringLiteral("Доска"));
        I2 = this->Item(book, false, G2, QStringLiteral("Лист"));
        I3 = this->Item(book, false, G3, QStringLiteral("Бензин"));
        auto card = [this](int item, int group, int sclad, int mol, int url, int kag, double ecol, const QString& ifin,
                           const QString& name) {
            return this->Card(kMaterials, {{QStringLiteral("IDNOM"), cds::Value(item)},
                                           {QStringLiteral("IDGROUP"), cds::Value(group)},
                                           {QStringLiteral("IDSCLAD"), cds::Value(sclad)},
                                           {QStringLiteral("IDMOL"), cds::Value(mol)},
                                           {QStringLiteral("IDURL"), cds::Value(url)},
                                           {QStringLiteral("IDKAGIN"), cds::Value(kag)},
                                           {QStringLiteral("ECOL"), cds::Value(ecol)},
                                           {QStringLiteral("IFIN"), cds::Value(ifin)},
                                           {QStringLiteral("SHOTDESCR"), cds::Value(name)}});
        };
        // The cards differ so that each filter has something to leave out. C3 has no balance, C4
        // holds a quote in its source of finance, and C1 and C4 share an item but lie in different
        // warehouses. The names В, А, Б, Г are out of creation order, so sorting by name can be
        // told from sorting by id.
        C1 = card(I1, G1, 1, 1, 1, 5, 10, QStringLiteral("2"), QStringLiteral("В"));
        C2 = card(I2, G2, 1, 2, 1, 6, 5, QString(), QStringLiteral("А"));
        C3 = card(I3, G3, 2, 1, 1, 0, 0, QString(), QStringLiteral("Б"));
        C4 = card(I1, G1, 2, 0, 2, 0, 3, QStringLiteral("'1"), QStringLiteral("Г"));
    }
    // Lets a test compare which cards are shown regardless of their order. The expected lists are
    // written in creation order, so this relies on ids growing as rows are inserted.
    static QList<int> Sorted(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Writes one column of the filter row and posts it. Edit is called only from the browse state,
    // so a row that is already being edited or inserted is continued.
    static void SetRow(TRegisterFilter& f, const QString& key, const cds::Value& v)
    {
        TDnDataSet* row = f.FilterDataSet;
        if (row->ctClientDataSet1->State() == cds::DataSetState::Browse)
            row->Edit();
        row->SetFieldValue(key, v);
        row->Post();
    }
};

TYPED_TEST_SUITE(RegisterFilter, Suites);

TYPED_TEST(RegisterFilter, BothPathsGiveTheSameCardsForEveryFilter)
{
    this->MakeMaterials();
    struct TCase
    {
        const char* Name;
        // The filter column to fill; an empty key leaves the filter row as it was opened.
        QString Key;
        cds::Value Value;
        bool Zero = false;
        bool Suppliers = false;
        QList<int> Expected;
    };
    // C3 has a zero balance, so it can appear only in the cases that set Zero. _IDMAT_ takes the
    // id of a group or of an item: G1 gives C1 and C4 directly and C2 through its subgroup G2,
    // while I1 gives just its own two cards. Supplier 5 belongs to C1 alone, which shows whether
    // the option was respected.
    const QList<TCase> cases{
        {"nothing set: cards with a balance", QString(), cds::Value(), false, false, {this->C1, this->C2, this->C4}},
        {"with zero balances", QString(), cds::Value(), true, false, {this->C1, this->C2, this->C3, this->C4}},
        {"group with its subgroup", QStringLiteral("_IDMAT_"), cds::Value(this->G1), false, false, {this->C1, this->C2, this->C4}},
        {"subgroup alone", QStringLiteral("_IDMAT_"), cds::Value(this->G2), false, false, {this->C2}},
        {"an item only", QStringLiteral("_IDMAT_"), cds::Value(this->I1), false, false, {this->C1, this->C4}},
        {"warehouse with zero balances", QStringLiteral("_IDSCLAD_"), cds::Value(2), true, false, {this->C3, this->C4}},
        {"person", QStringLiteral("_IDMOL_"), cds::Value(1), true, false, {this->C1, this->C3}},
        {"supplier ignored while the option is off", QStringLiteral("_IDKAGIN_"), cds::Value(5), false, false,
         {this->C1, this->C2, this->C4}},
        {"supplier under the option", QStringLiteral("_IDKAGIN_"), cds::Value(5), false, true, {this->C1}},
        {"source of finance with a quote", QStringLiteral("_IFIN_"), cds::Value(QStringLiteral("'1")), false, false, {this->C4}},
        {"nothing matches", QStringLiteral("_IDURL_"), cds::Value(3), true, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The filter row outlives the filter object, so without this a case would start with the
        // values of the one before.
        tRegForms::ClearTables({QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ")});
        this->Db()->Services.Options[QStringLiteral("_ISKAGINSC_")] = c.Suppliers ? QStringLiteral("1") : QStringLiteral("0");
        QList<int> shown[2];
        int empties[2] = {0, 0};
        // Path 0 reads the cards again from the database, path 1 filters the rows already loaded.
        // Both start from new objects.
        for (int path = 0; path < 2; ++path) {
            TRegister reg(nullptr, true, false, kMaterials);
            reg.Services = &this->Db()->Services;
            TRegisterFilter f(nullptr, &reg);
            QObject::connect(&f, &TRegisterFilter::EmptyList, [&empties, path] { ++empties[path]; });
            ASSERT_TRUE(f.Open());
            if (!c.Key.isEmpty())
                this->SetRow(f, c.Key, c.Value);
            f.SetFlag("_ISZEROCOL_", c.Zero);
            f.SetFlag("_ISREFRESH_", path == 0);
            // With false the panel's filter is applied; with true, used in the next test, the
            // panel is reset.
            f.ApplyFormFilter(false);
            shown[path] = this->Sorted(ShownIds(reg.MainDataSet));
        }
        EXPECT_EQ(shown[0], c.Expected) << "re-read from the database";
        EXPECT_EQ(shown[1], c.Expected) << "client filter";
        // The empty list is told only after a re-read outside Firebird, never as a failure.
        EXPECT_EQ(empties[1], 0);
        // The last case is the one that expects no cards, so the signal is due once there on DBF
        // and not at all elsewhere.
        EXPECT_EQ(empties[0], c.Expected.isEmpty() && this->Db()->Kind == QLatin1String("DBF") ? 1 : 0);
    }
}

// Follows one list through filter, reset and filter again, comparing ids in the shown order and
// therefore not using Sorted.
TYPED_TEST(RegisterFilter, ReReadListIsOrderedByNameAndResetKeepsTheListUntilFilter)
{
    this->MakeMaterials();
    TRegister reg(nullptr, true, false, kMaterials);
    reg.Services = &this->Db()->Services;
    TRegisterFilter f(nullptr, &reg);
    ASSERT_TRUE(f.Open());
    f.SetFlag("_ISREFRESH_", true);
    f.SetFlag("_ISZEROCOL_", true);
    this->SetRow(f, QStringLiteral("_IDSCLAD_"), cds::Value(1));
    f.ApplyFormFilter(false);
    EXPECT_EQ(ShownIds(reg.MainDataSet), (QList<int>{this->C2, this->C1}));   // "А" before "В"
    // "Сброс" empties the panel; the list stays until "Фильтр".
    f.ApplyFormFilter(true);
    // After the reset the warehouse reads as 0, which means no condition, and FormChanged tells
    // that panel and list no longer agree.
    EXPECT_EQ(f.IdValue(QStringLiteral("_IDSCLAD_")), 0);
    EXPECT_TRUE(f.FormChanged);
    EXPECT_EQ(ShownIds(reg.MainDataSet), (QList<int>{this->C2, this->C1}));
    f.ApplyFormFilter(false);
    // Without the warehouse all four cards return in name order: А, Б, В, Г. C3 is among them with
    // its zero balance, so the reset does not go back to hiding such cards.
    EXPECT_EQ(ShownIds(reg.MainDataSet), (QList<int>{this->C2, this->C3, this->C1, this->C4})) << reg.MainDataSet->SelectText().toStdString() << " / " << f.BuildCondition().toStdString();
}

// The row written by one filter object must be found by another that opens later.
TYPED_TEST(RegisterFilter, TheFilterRowIsKeptPerRegisterKindAndRestored)
{
    {
        // The inner block destroys the first register and filter before the second pair opens, so
        // the values can come only from the work table.
        TRegister reg(nullptr, true, false, kMaterials);
        reg.Services = &this->Db()->Services;
        TRegisterFilter f(nullptr, &reg);
        ASSERT_TRUE(f.Open());
        this->SetRow(f, QStringLiteral("_IDSCLAD_"), cds::Value(7));
        f.SetFlag("_ISDETINFO_", true);
        f.ApplyFormFilter(false);
    }
    TRegister materials(nullptr, true, false, kMaterials);
    TRegisterFilter again(nullptr, &materials);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.IdValue(QStringLiteral("_IDSCLAD_")), 7);
    EXPECT_TRUE(again.Flag("_ISDETINFO_"));
    // Goods have a row of their own in the same work table.
    TRegister goods(nullptr, true, false, kGoods);
    TRegisterFilter other(nullptr, &goods);
    ASSERT_TRUE(other.Open());
    EXPECT_EQ(other.IdValue(QStringLiteral("_IDSCLAD_")), 0);
    // One row for materials and one for goods: opening the goods filter has added a row and not
    // reused the other.
    EXPECT_EQ(this->Db()->Rows(QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ")).size(), 2);
}

// The filter row holds the texts the user picks, while the cards hold codes. The filter has to
// translate before it compares, on both paths.
TYPED_TEST(RegisterFilter, FixedAssetStateAndMethodTextsFilterOnTheirCodes)
{
    // Every card gets a balance of 1, so that none is left out for having no balance and only the
    // tested column decides.
    auto card = [this](const QString& type, const QString& state, const QString& method) {
        return this->Card(kAssets, {{QStringLiteral("TYPENFA"), cds::Value(type)},
                                    {QStringLiteral("CONDITION"), cds::Value(state)},
                                    {QStringLiteral("AMSPOSOB"), cds::Value(method)},
                                    {QStringLiteral("ECOL"), cds::Value(1.0)}});
    };
    const int gone = card(QStringLiteral("ОС"), QStringLiteral("5"), QStringLiteral("1"));
    const int used = card(QStringLiteral("ОС"), QStringLiteral("1"), QStringLiteral("1"));
    const int intangible = card(QStringLiteral("НМА"), QStringLiteral("1"), QStringLiteral("0"));
    struct TCase
    {
        const char* Key;
        QString Text;
        QList<int> Expected;
    };
    // "Выбыло" must find code 5, "В эксплуатации" code 1 and "Не начислять" code 0. The type "НМА"
    // is stored as the same text.
    const QList<TCase> cases{{"_CONDITION_", QStringLiteral("Выбыло"), {gone}},
                             {"_CONDITION_", QStringLiteral("В эксплуатации"), {used, intangible}},
                             {"_AMSPOSOB_", QStringLiteral("Не начислять"), {intangible}},
                             {"_TYPENFA_", QStringLiteral("НМА"), {intangible}}};
    for (const TCase& c : cases)
        for (bool refresh : {true, false}) {
            SCOPED_TRACE(c.Text.toStdString() + (refresh ? " re-read" : " client"));
            // Each run starts from an empty work table, otherwise the column set by the previous
            // case would still narrow the list.
            tRegForms::ClearTables({QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_ОС")});
            TRegister reg(nullptr, false, false, kAssets);
            reg.Services = &this->Db()->Services;
            TRegisterFilter f(nullptr, &reg);
            ASSERT_TRUE(f.Open());
            this->SetRow(f, QString::fromLatin1(c.Key), cds::Value(c.Text));
            f.SetFlag("_ISREFRESH_", refresh);
            f.ApplyFormFilter(false);
            EXPECT_EQ(this->Sorted(ShownIds(reg.MainDataSet)), c.Expected);
        }
}

// Needs no database, because both conversions are static. The flag gives the direction: true turns
// a text into its code, false a code into its text.
TEST(RegisterFilterTexts, StateAndMethodTextsConvertBothWaysAndUnknownValuesLeaveTheResult)
{
    QString r = QStringLiteral("keep");
    EXPECT_TRUE(TRegisterFilter::ConvertCondition(QStringLiteral("Выбыло"), true, r));
    EXPECT_EQ(r, QStringLiteral("5"));
    EXPECT_TRUE(TRegisterFilter::ConvertCondition(QStringLiteral("7"), false, r));
    EXPECT_EQ(r, QStringLiteral("За балансом"));
    EXPECT_TRUE(TRegisterFilter::ConvertDepreciationMethod(QStringLiteral("100 % при вводе в эксплуатацию"), true, r));
    EXPECT_EQ(r, QStringLiteral("2"));
    // A recognisable value that a failed conversion must leave untouched, so callers can pass in
    // their default.
    r = QStringLiteral("keep");
    // Each value is tried in both directions: one number above the known codes, an unknown word,
    // an empty string and a negative number.
    for (const QString& bad : {QStringLiteral("8"), QStringLiteral("Сломано"), QString(), QStringLiteral("-1")})
        for (bool toCode : {true, false}) {
            EXPECT_FALSE(TRegisterFilter::ConvertCondition(bad, toCode, r)) << bad.toStdString();
            EXPECT_EQ(r, QStringLiteral("keep"));
        }
    // "5" is a valid state code, as shown above, but no depreciation method, so the two lists of
    // codes must stay separate.
    EXPECT_FALSE(TRegisterFilter::ConvertDepreciationMethod(QStringLiteral("5"), false, r));
    EXPECT_EQ(r, QStringLiteral("keep"));
}

}  // namespace
