// The transferred registers as the user sees them: the card balances of the register of materials
// at the start date (TRegister) and the windows "Карточки материалов" and "Карточки НФА (ОС, НМА,
// НПА)" list the transferred cards with the old quantities and sums read from the old files by
// python3-dbfread: per item and warehouse for stock, cost and depreciation per card for fixed assets.

#include "tDosEntries.h"
#include "tRegisterSets.h"

#include "core/data/uDataContext.h"
#include "engine/registers/uRegister.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "windows/registers/uRegisterForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMap>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

// The window of a register opened as the menu opens it.
TRegisterForm* OpenWindow(const QString& key, const QString& title)
{
    static bool registered = false;
    if (!registered) {
        RegisterRegisterWindows();
        registered = true;
    }
    auto* reg = new TRegister(nullptr, true, false, key);
    reg->Title = title;
    if (!reg->ShowForm()) {
        delete reg;
        return nullptr;
    }
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TRegisterForm*>(w); f && f->Register == reg)
            return f;
    return nullptr;
}

// Sums of the window's cards among the ids, by the key the function gives.
template <class KeyOf>
QStringList WindowSums(TRegisterForm* window, const QList<int>& ids, KeyOf keyOf, const QString& first, const QString& second,
                       const char* firstFormat)
{
    QMap<QString, QPair<double, double>> sums;
    TDnDataSet* cards = window->Register->MainDataSet;
    for (cards->ctClientDataSet1->First(); !cards->ctClientDataSet1->Eof(); cards->ctClientDataSet1->Next()) {
        if (!ids.contains(MigrationInt(cards, QStringLiteral("_ID_"))))
            continue;
        auto& s = sums[keyOf(cards)];
        s.first += cards->GetFieldValue(first).toDouble();
        s.second += cards->GetFieldValue(second).toDouble();
    }
    QStringList out;
    for (auto it = sums.begin(); it != sums.end(); ++it)
        out << QStringLiteral("%1|%2|%3").arg(it.key(), QString::asprintf(firstFormat, it->first)).arg(it->second, 0, 'f', 2);
    out.sort();
    return out;
}

QList<int> KeptRowIds(TUpgrade& up, const QString& key)
{
    QList<int> ids;
    for (const auto& v : up.CopiedIds(key))
        ids << v.first;
    return ids;
}

}  // namespace

template <class T>
class RegisterWindows : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(RegisterSetsFailure().isEmpty());
        A = AddRegisterAccounts(this->Host(), T::value);
        static int entity[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le)
            le = this->Host().AddLegalEntity(QStringLiteral("О-"), QString());
        Le = le;
    }
    void TearDown() override
    {
        EXPECT_TRUE(ForgetTransferred(*this->Upgrade));
        TMigrationSuite<T::value>::TearDown();
    }
    bool Run(int kind)
    {
        if (!PrepareRegisterRun(*this->Upgrade, A, kind == 2 ? AssetFolder() : StockFolder(), Le))
            return false;
        TRegisterOptions o;
        o.Kind = kind;
        QString error;
        const bool ok = RunRegisterTransfer(*this->Upgrade, o, RegisterChoices(A), error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return ok;
    }
    TRegisterAccounts A;
    int Le = 0;
};
TYPED_TEST_SUITE(RegisterWindows, Storages);

TYPED_TEST(RegisterWindows, StockCardsAtTheStartDateEqualTheOldBalances)
{
    TUpgrade& up = *this->Upgrade;
    ASSERT_TRUE(this->Run(0));
    const QList<int> ids = KeptRowIds(up, QStringLiteral("МАТ:DBMN0010.DBF"));
    QHash<int, QString> items, warehouses;
    for (uint32_t r = 1; r <= 4; ++r)
        items.insert(up.CopiedId(QStringLiteral("МАТ:DBSP0130.DBF"), r),
                     QStringList{"001/01", "002/01", "001/02", "001/03"}.at(int(r) - 1));
    for (uint32_t r = 1; r <= 2; ++r)
        warehouses.insert(up.CopiedId(QStringLiteral("МАТ:DBSP0110.DBF"), r), QStringLiteral("0%1").arg(r));
    auto key = [&](TDnDataSet* cards) {
        return items.value(MigrationInt(cards, QStringLiteral("_IDNOM_")), QStringLiteral("999/01")) + QLatin1Char('/')
               + warehouses.value(MigrationInt(cards, QStringLiteral("_IDSCLAD_")), QStringLiteral("07"));
    };
    const QStringList old = OldStockSums({QStringLiteral("10/1"), QStringLiteral("10/11")});
    ASSERT_EQ(old.size(), 6);
    // The program's own copy of the warehouses, which the windows look names up in, has the new ones.
    TDnDataSet* cached = DnDataContext() ? DnDataContext()->CachedDataSet(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")) : nullptr;
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->LocateRecord(QStringLiteral("_ID_"), cds::Value(up.CopiedId(QStringLiteral("МАТ:DBSP0110.DBF"), 2)), true));

    // The register's card balances at the start date: no movement after the opening balances.
    {
        TRegister reg(nullptr, false, false, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
        ASSERT_TRUE(reg.Open());
        reg.StartBalanceDate = up.BeginDate;
        QMap<QString, QPair<double, double>> sums;
        TDnDataSet* cards = reg.MainDataSet;
        for (cards->ctClientDataSet1->First(); !cards->ctClientDataSet1->Eof(); cards->ctClientDataSet1->Next()) {
            if (!ids.contains(MigrationInt(cards, QStringLiteral("_ID_"))))
                continue;
            // Nothing to write: the balances at the start are the opening ones, unit costs included.
            EXPECT_FALSE(reg.CalcCardBalances(false, false, up.BeginDate, up.BeginDate));
            auto& s = sums[key(cards)];
            s.first += cards->GetFieldValue(QStringLiteral("_ECOL_")).toDouble();
            s.second += cards->GetFieldValue(QStringLiteral("_ESUMSEB_")).toDouble();
        }
        QStringList balances;
        for (auto it = sums.begin(); it != sums.end(); ++it)
            balances << QStringLiteral("%1|%2|%3").arg(it.key()).arg(it->first, 0, 'g').arg(it->second, 0, 'f', 2);
        balances.sort();
        EXPECT_EQ(balances, old);
    }

    // "Регистры" -> "Карточки материалов".
    TRegisterForm* window = OpenWindow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), QStringLiteral("Карточки материалов"));
    ASSERT_TRUE(window);
    EXPECT_EQ(WindowSums(window, ids, key, QStringLiteral("_ECOL_"), QStringLiteral("_ESUMSEB_"), "%g"), old);
    delete window;
}

TYPED_TEST(RegisterWindows, AssetCardsShowTheOldCostAndDepreciation)
{
    TUpgrade& up = *this->Upgrade;
    ASSERT_TRUE(this->Run(2));
    const QList<int> ids = KeptRowIds(up, QStringLiteral("ОС:DBMN0010.DBF")) + KeptRowIds(up, QStringLiteral("ОС:DBAR0010.DBF"));
    TRegisterForm* window = OpenWindow(QStringLiteral("РЕГИСТР.ОС"), QStringLiteral("Карточки НФА (ОС, НМА, НПА)"));
    ASSERT_TRUE(window);
    auto key = [](TDnDataSet* cards) { return MigrationText(cards, QStringLiteral("_SHOTCODE_")).toUpper(); };
    EXPECT_EQ(WindowSums(window, ids, key, QStringLiteral("_SUMBS_"), QStringLiteral("_SUMAM_"), "%.2f"), OldAssetSums());
    const QString folder = qEnvironmentVariable("MIGR_SHOTS");
    if (!folder.isEmpty()) {
        window->resize(1100, 520);
        window->show();
        QCoreApplication::processEvents();
        window->grab().save(folder + QStringLiteral("/asset-cards.png"));
    }
    delete window;
}
