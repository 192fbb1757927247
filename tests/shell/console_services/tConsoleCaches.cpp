// The console's start on a small configuration: cached data sets, chart and snapshot, names and
// keys of the cached sets, catalogue ids, options, the data layer's shared lookups.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uCachedDataSets.h"
#include "core/references/uReference.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace tConsoleCaches {

// Checks what a started console holds when budget mode is off: the cached data sets and the ways
// to find them, the chart's snapshot, catalogue ids, options and icons. The tests go through
// Console() and compare with the rows of the fixture's configuration, so changing a row there
// changes the counts and ids expected here. The test that closes the cached sets opens them again
// and clears its hook before it ends.
class ConsoleCaches : public tServicesFixture::TStartedSuite<false>
{
};

TEST_F(ConsoleCaches, EveryCachedSetIsOpenAndIndexedAsListed)
{
    // The loop reads the definition list itself, so a set added there is checked without a change
    // here. The ASSERT stops the test before a missing set would be dereferenced.
    for (const TCachedDataSetDef& def : CachedDataSetDefs()) {
        TDnDataSet* set = Console().DataSetByName(def.Name);
        ASSERT_NE(set, nullptr) << def.Name.toStdString();
        EXPECT_TRUE(set->ctClientDataSet1->Active()) << def.Name.toStdString();
        EXPECT_EQ(set->TableKey, def.TableKey);
    }
    // Currency comes before date in the index, so the rates of one currency stand together in date
    // order.
    EXPECT_EQ(Console().DataSetByName(QStringLiteral("CurCursDataSet"))->ctClientDataSet1->IndexFieldNames(),
              QStringLiteral("IDCUR_;CURSDATE_"));
    EXPECT_EQ(Console().DataSetByName(QStringLiteral("CurCursDataSet"))->RecordCount(), 4);
}

TEST_F(ConsoleCaches, NamesAndKeysAreExactAndCaseSensitive)
{
    // A null Name means that the text must find nothing.
    struct TCase { const char* Text; const char* Name; };
    const TCase cases[] = {
        {"П_РЕКВИЗИТЫ.ВАЛЮТА", "CurCursDataSet"},
        {"СПРАВОЧНИК.ВАЛЮТА", nullptr},        // not a cached table
        {"curcursdataset", nullptr},
        {"ПАРАМЕТРЫ.ОБЩИЕ", nullptr},          // the options are asked for by name only
        {"OptionsDataSet", "OptionsDataSet"},
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ", "KAGDataSet"},
        {"KRDataSet", nullptr},
    };
    for (const TCase& c : cases) {
        TDnDataSet* set = Console().DataSetByName(QString::fromUtf8(c.Text));
        // Pointers are compared, not contents: the table key and the set's name must lead to the
        // same object, as П_РЕКВИЗИТЫ.ВАЛЮТА and CurCursDataSet do.
        if (!c.Name)
            EXPECT_EQ(set, nullptr) << c.Text;
        else
            EXPECT_EQ(set, Console().DataSetByName(QString::fromLatin1(c.Name))) << c.Text;
    }
    EXPECT_EQ(Console().ExtraDataSetByName(QStringLiteral("PodrDataSet")), nullptr);
}

TEST_F(ConsoleCaches, ReferenceIdsByNameAreCaseSensitive)
{
    EXPECT_EQ(Console().ReferenceIdByName(QStringLiteral("KBKRefID")), tServicesFixture::BookKBK);
    // Zero is the answer for a name that is not found, so one letter in the wrong case gives 0 and
    // not an error.
    EXPECT_EQ(Console().ReferenceIdByName(QStringLiteral("kbkrefid")), 0);
    EXPECT_EQ(Console().ReferenceIdByName(QStringLiteral("KAGRefID")), tServicesFixture::BookKag);
    EXPECT_EQ(Console().ReferenceIdByName(QStringLiteral("VOSRefID")), 0);   // not in the catalogue
    EXPECT_EQ(Console().ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")), tServicesFixture::BookNom);
    EXPECT_EQ(Console().ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.НЕТ")), 0);
    EXPECT_EQ(Console().HelpContextByKind(QStringLiteral("ОТЧЕТ.А")), 77);
    EXPECT_EQ(Console().HelpContextByKind(QStringLiteral("ОТЧЕТ.Б")), 0);
}

TEST_F(ConsoleCaches, ChartIsOpenSavedAsSnapshotAndItsSpecialAccountsFound)
{
    ASSERT_NE(Console().ChartOfAccountsBook, nullptr);
    EXPECT_TRUE(Console().ChartSnapshotOn());
    EXPECT_TRUE(QFileInfo::exists(Config->UserFolder() + QStringLiteral("SET0002.cds")));
    EXPECT_EQ(Console().Account00Id, 1);
    // This configuration yields no such account; the id stays 0, while Account00Id shows a found
    // one.
    EXPECT_EQ(Console().Account1901Id, 0);
    EXPECT_EQ(Console().AccountEditMask, QStringLiteral("!aa.aa;; "));
    // A data set of the chart opened now reads the snapshot file.
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1);
    // The kind is CDS before Open is called, so the choice of the file is made while the set is
    // being constructed.
    EXPECT_EQ(chart.StorageKind, QStringLiteral("CDS"));
    ASSERT_TRUE(chart.Open());
    EXPECT_EQ(chart.RecordCount(), 10);
    // The data layer finds the chart and the four large books among the cached sets.
    EXPECT_EQ(Console().CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")), Console().ChartOfAccountsBook->MainDataSet);
    // Two steps are joined here: the table key gives the name of the shared set, and the name
    // gives the set itself.
    EXPECT_EQ(Console().CachedDataSet(SharedLookupDataSetName(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"))),
              Console().DataSetByName(QStringLiteral("NomDataSet")));
    // An empty name means that the table has no shared set and must be read in another way.
    EXPECT_TRUE(SharedLookupDataSetName(QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА")).isEmpty());
}

TEST_F(ConsoleCaches, OptionsAndSwitchesAreRead)
{
    EXPECT_FALSE(Console().BudgetMode());
    EXPECT_TRUE(Console().KosguBySource);
    EXPECT_EQ(Console().GeneralOption(QStringLiteral("_IDCUR_")), QStringLiteral("1"));
    EXPECT_EQ(Console().GeneralOption(QStringLiteral("_NOSUCH_")), QString());
    EXPECT_EQ(Console().OptionByKey(QStringLiteral("_BDATEITOG_")).toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(Console().EditionTitle, QStringLiteral("Бухгалтерия для хозрасчетных организаций"));
    // Whole lines are compared, so the order of the price types counts as much as each title and
    // its number.
    EXPECT_EQ(Console().PriceTypes,
              (QStringList{QStringLiteral("Закупочная = 1401"), QStringLiteral("Мелкооптовая = 2"),
                           QStringLiteral("Оптовая = 1403"), QStringLiteral("Розничная = 4"),
                           QStringLiteral("Специальная 1 = 5"), QStringLiteral("Специальная 2 = 6")}));
}

TEST_F(ConsoleCaches, LegalEntityOptionsFollowTheId)
{
    EXPECT_EQ(Console().LegalEntityOptionByKey(700, QStringLiteral("_DOCSUFFIX_")).toString(), QStringLiteral("/К"));
    EXPECT_EQ(Console().LegalEntityOptionByKey(701, QStringLiteral("_DOCPREFIX_")).toString(), QStringLiteral("Н"));
    // An unknown entity gives an integer 0. The kind is checked as well, because the number alone
    // would not tell it from a null or an empty string.
    const cds::Value missing = Console().LegalEntityOptionByKey(799, QStringLiteral("_DOCPREFIX_"));
    EXPECT_EQ(missing.kind(), cds::Value::Kind::Int);
    EXPECT_EQ(missing.toInt(), 0);
}

TEST_F(ConsoleCaches, ClosingAndOpeningKeepsTheSetsAndTheSnapshotSwitch)
{
    QList<bool> switched;
    // The hook holds a reference to the local list, so it must be cleared before this test
    // returns.
    Console().CachedSetsSwitchHook = [&](bool open) { switched << open; };
    Console().CloseCachedDataSets();
    EXPECT_FALSE(Console().ChartSnapshotOn());
    // The set object is still found by its name after the close; only its client data set is
    // inactive.
    EXPECT_FALSE(Console().DataSetByName(QStringLiteral("KBKDataSet"))->ctClientDataSet1->Active());
    Console().OpenCachedDataSets();
    EXPECT_TRUE(Console().ChartSnapshotOn());
    EXPECT_EQ(Console().DataSetByName(QStringLiteral("KBKDataSet"))->RecordCount(), 2);
    EXPECT_EQ(Console().ChartOfAccountsBook->MainDataSet->RecordCount(), 10);
    // The hook is told false by the close and true by the opening, once each and in that order.
    EXPECT_EQ(switched, (QList<bool>{false, true}));
    Console().CachedSetsSwitchHook = nullptr;
}

TEST_F(ConsoleCaches, IconsAreLoadedAtTheStartInTheirSize)
{
    EXPECT_EQ(Console().AppIcons.Count(), 172);
    EXPECT_EQ(Console().AppIcons.Width, 16);
    EXPECT_GT(ImageIndexByName(QStringLiteral("REFERENCE")), 0);
    struct TCase { int Points; bool Scaled; int Size; };
    // Scaling starts between 10 and 11 points: 10 still gives 16 and 11 gives 18, while the same
    // 11 points without scaling stay at 16.
    const TCase cases[] = {{8, true, 16}, {10, true, 16}, {11, false, 16}, {11, true, 18}, {14, true, 24}, {20, true, 32}};
    for (const TCase& c : cases)
        EXPECT_EQ(TAppConsole::IconSizeFor(c.Points, c.Scaled), c.Size) << c.Points;
    EXPECT_FALSE(Console().ProductVersion.isEmpty());
}

}  // namespace tConsoleCaches
