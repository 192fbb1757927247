// The data-aware tree and month list.
#include "platform/cds/uClientDataSet.h"
#include "shell/mdi/DBSTreeView.h"
#include "shell/mdi/uDnDateComboBox.h"

#include <gtest/gtest.h>

namespace tDataAwareControls {

// A tree bound to a small table whose PARENT_ column holds the ID_ of the row above, 0 for the top
// level. The data set is declared before the tree, so the tree is destroyed first, while the rows
// it is bound to still exist.
class GroupTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Set.SetFieldDefs({{QStringLiteral("ID_"), cds::FieldType::Integer},
                          {QStringLiteral("PARENT_"), cds::FieldType::Integer},
                          {QStringLiteral("DESCR_"), cds::FieldType::String, 40}});
        Set.CreateDataSet();
        // 1 and 2 under the root; 3 under 1; 4 under 3.
        for (const auto& [id, parent, name] : std::vector<std::tuple<int, int, const char*>>{
                 {1, 0, "Материалы"}, {2, 0, "Товары"}, {3, 1, "Сырье"}, {4, 3, "Металл"}}) {
            Set.Append();
            Set.FieldByName(u"ID_")->SetValue(id);
            Set.FieldByName(u"PARENT_")->SetValue(parent);
            Set.FieldByName(u"DESCR_")->SetValue(QString::fromUtf8(name));
            Set.Post();
        }
        Tree.DataField = QStringLiteral("DESCR_");
        Tree.SetDataSource(&Set);
    }
    cds::ClientDataSet Set;
    TDBSTreeView Tree;
};

// The root node has id 0, so the rows with PARENT_ 0 become its children at once. "Материалы" gets
// an expansion mark because row 3 names it as parent, though no child item exists yet; no row
// names "Товары", so it has none.
TEST_F(GroupTree, LoadsOneLevelPerExpansionWithMarks)
{
    QTreeWidgetItem* root = Tree.AddRootNode(QStringLiteral("Все"));
    ASSERT_EQ(Tree.topLevelItem(0), root);
    EXPECT_EQ(TreeNodeId(root), 0);
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* materials = root->child(0);
    EXPECT_EQ(materials->text(0), QStringLiteral("Материалы"));
    EXPECT_EQ(TreeNodeId(materials), 1);
    EXPECT_EQ(materials->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(materials->childCount(), 0);   // not loaded before its expansion
    EXPECT_EQ(root->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // The expansion loads only row 3, whose PARENT_ is 1. Row 4 below it is not loaded and shows
    // only as the mark on row 3.
    materials->setExpanded(true);
    ASSERT_EQ(materials->childCount(), 1);
    EXPECT_EQ(TreeNodeParentId(materials->child(0)), 1);
    EXPECT_EQ(materials->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Selecting a node positions the data set on its row.
    Tree.setCurrentItem(materials->child(0));
    EXPECT_EQ(Set.FieldByName(u"ID_")->AsInteger(), 3);
}

// Today is fixed at 15 June 2008, so the default range does not move with the clock. Bind is left
// to the tests, because some set limits, options or another stored date before it.
class MonthList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Set.SetFieldDefs({{QStringLiteral("D"), cds::FieldType::Date}});
        Set.CreateDataSet();
        Set.Append();
        Set.FieldByName(u"D")->SetValue(QDate(2008, 3, 15));
        Set.Post();
        Box.Today = QDate(2008, 6, 15);
    }
    void Bind()
    {
        Box.SetDataField(QStringLiteral("D"));
        Box.SetDataSource(&Set);
    }
    cds::ClientDataSet Set;
    TDBDnDateComboBox Box;
};

// Index 0 is the empty item. The 48 months 06.2004 to 05.2008 lie before the current one, and 24
// more, 06.2008 to 05.2010, start with it: 72 in all.
TEST_F(MonthList, DefaultRangeIsFourYearsBackAndTwoAhead)
{
    Bind();
    ASSERT_EQ(Box.count(), 1 + 72);
    EXPECT_EQ(Box.itemText(0), QString());
    EXPECT_EQ(Box.itemText(1), QStringLiteral("06.2004"));
    EXPECT_EQ(Box.itemText(72), QStringLiteral("05.2010"));
    EXPECT_EQ(Box.currentText(), QStringLiteral("03.2008"));
}

// The month of the end is itself not listed: with 1 January 2009 the last item is 12.2008, and 48
// months counted back begin at 01.2005.
TEST_F(MonthList, OnlyTheEndGivesFourYearsBeforeIt)
{
    Box.SetMaxDate(QDate(2009, 1, 1));
    Bind();
    EXPECT_EQ(Box.itemText(1), QStringLiteral("01.2005"));
    EXPECT_EQ(Box.itemText(Box.count() - 1), QStringLiteral("12.2008"));
    // A start after the end is refused.
    Box.SetMinDate(QDate(2010, 1, 1));
    EXPECT_FALSE(Box.MinDate().isValid());
}

TEST_F(MonthList, ChoosingAMonthStoresItsFirstDayUnlessAlreadyInIt)
{
    Bind();
    Box.ChooseIndex(Box.findText(QStringLiteral("03.2008")));
    EXPECT_EQ(Set.FieldByName(u"D")->AsDate(), QDate(2008, 3, 15));
    Box.ChooseIndex(Box.findText(QStringLiteral("04.2008")));
    EXPECT_EQ(Set.FieldByName(u"D")->AsDate(), QDate(2008, 4, 1));
    Box.ChooseIndex(0);
    EXPECT_TRUE(Set.FieldByName(u"D")->IsNull());
}

// January 1999 lies before the first listed month, 06.2004. With NullOnError the binding itself
// writes null into the data set, not just an empty text into the box.
TEST_F(MonthList, AStoredDateOutsideTheListBecomesNullWithNullOnError)
{
    Set.Edit();
    Set.FieldByName(u"D")->SetValue(QDate(1999, 1, 1));
    Set.Post();
    Box.NullOnError = true;
    Bind();
    EXPECT_EQ(Box.currentIndex(), 0);
    EXPECT_TRUE(Set.FieldByName(u"D")->IsNull());
}

// The characters add up: "1" and then "2" select an item beginning with "12.", while "x" fits no
// item and is refused.
TEST_F(MonthList, TypingSearchesTheItems)
{
    Bind();
    EXPECT_TRUE(Box.TypeChar(QLatin1Char('1'), 1000));
    EXPECT_TRUE(Box.TypeChar(QLatin1Char('2'), 10));
    EXPECT_TRUE(Box.currentText().startsWith(QStringLiteral("12.")));
    EXPECT_FALSE(Box.TypeChar(QLatin1Char('x'), 10));
}

} // namespace tDataAwareControls
