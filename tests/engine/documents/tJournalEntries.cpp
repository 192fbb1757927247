// The journal of entries narrowed by a drill-down link: conditions, account and side lists, and
// values that do not read.

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalEntries.h"

#include "tPostingFixture.h"

#include <gtest/gtest.h>

using namespace tPostingFixture;

namespace {

// Each test starts with one posted document and three entries, written below as debit id > credit
// id: 1>4 for 10 on 10 / 60.01, 7>2 for 5 on 41 / 50, and the manual 5>2 for 2 on 90 / 50. The
// expected strings and record counts rest on exactly these three, so another row here changes them
// all.
class JournalLink : public TPostingSuite<false>
{
protected:
    int Document = 0;
    void SetUp() override
    {
        TPostingSuite<false>::SetUp();
        const int op = Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
        Document = Db->AddDocument(op, {{10, Acc10, Acc6001}, {5, Acc41, Acc50}});
        // Added unposted; posting the document below takes it along.
        Db->AddManualEntry(Document, Acc90, Acc50, 2, false);
        TScriptedMessageBoxes boxes;
        TDocument doc(nullptr, QString::fromUtf8(kKind), Document);
        // A fatal failure in SetUp keeps the test body from running on a half-prepared journal.
        ASSERT_TRUE(doc.Post(true));
    }
    // "debit>credit" of every entry the link admits, sorted.
    static QString Admitted(TJournalEntries& journal)
    {
        QStringList rows;
        cds::ClientDataSet* c = journal.MainDataSet->ctClientDataSet1;
        // AdmitsCurrent judges the record under the cursor, so the walk moves the dataset's own
        // cursor and leaves it at the end.
        for (c->First(); !c->Eof(); c->Next())
            if (journal.AdmitsCurrent())
                rows << QStringLiteral("%1>%2")
                            .arg(journal.MainDataSet->GetFieldValue(QStringLiteral("_IDACCDT_")).toInt())
                            .arg(journal.MainDataSet->GetFieldValue(QStringLiteral("_IDACCCT_")).toInt());
        // Sorted as text, so the result does not depend on the order in which the dataset returns
        // its records.
        rows.sort();
        return rows.join(QLatin1Char(' '));
    }
};

}  // namespace

TEST_F(JournalLink, AccountsAndSidesOfALinkAdmitTheEntriesBehindTheFigure)
{
    struct TCase
    {
        const char* Name;
        QStringList Lines;
        const char* Admitted;
    };
    const auto n = [](int id) { return QString::number(id); };
    // Account 60 itself stands in no entry; only 60.01 (id 4) does, so the group cases pass only
    // if a link to a group reaches its sub-accounts. Account 50 (id 2) is the credit of two
    // entries, which gives "5>2 7>2".
    const std::vector<TCase> cases = {
        {"group on any side", {"FORM=X", "IDACC_=" + n(Acc60)}, "1>4"},
        {"debit with a correspondent group", {"IDACC_=" + n(Acc10), "STATUS_=DT", "IDACCKS_=" + n(Acc60)}, "1>4"},
        {"credit side", {"IDACC_=" + n(Acc50), "STATUS_=CT"}, "5>2 7>2"},
        {"correspondent without a side: both sides from both lists", {"IDACC_=" + n(Acc41), "IDACCKS_=" + n(Acc50)}, "7>2"},
        {"source of finance no account has", {"IDACC_=" + n(Acc10), "IFIN_=БТ"}, ""},
        {"zero analytics put no restriction", {"IDACC_=" + n(Acc10), "IDANL1_=0"}, "1>4"},
        {"no account admits nothing", {"IDURL_=1"}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // With -1 the journal covers the entries of all documents, not of one.
        TJournalEntries journal(nullptr, -1);
        ASSERT_TRUE(journal.Loaded);
        ASSERT_TRUE(journal.MainDataSet->Open());
        // The set is already open here: accounts and sides are judged record by record in
        // Admitted. The conditions in the next test are applied before Open and show in its record
        // count.
        ASSERT_TRUE(journal.ApplyLinkFilter(c.Lines));
        EXPECT_TRUE(journal.LinkFiltered);
        EXPECT_EQ(Admitted(journal).toStdString(), c.Admitted);
    }
}

TEST_F(JournalLink, ConditionsAreBuiltFromValuesThatRead)
{
    TJournalEntries journal(nullptr, -1);
    ASSERT_TRUE(journal.ApplyLinkFilter({QStringLiteral("IDDOC_=%1").arg(Document), QStringLiteral("ENTNPP_=2"),
                                         QStringLiteral("BDATE_=01.03.2024"), QStringLiteral("IDUA_=0"),
                                         QStringLiteral("IDURL_=7")}));
    // A zero id counts as not given: IDUA_=0 leaves SectorId at -1, while IDURL_=7 is taken over.
    EXPECT_EQ(journal.LegalEntityId, 7);
    EXPECT_EQ(journal.SectorId, -1);
    ASSERT_TRUE(journal.MainDataSet->Open());
    // Of the three entries only the one numbered 2 is left.
    EXPECT_EQ(journal.MainDataSet->RecordCount(), 1);

    // An entry id ends the walk: only that entry, no account filter.
    TJournalEntries one(nullptr, -1);
    // No entry has this id, so an empty result shows that the condition was applied. The account
    // after it would set a link filter if the walk went on.
    ASSERT_TRUE(one.ApplyLinkFilter({QStringLiteral("IDENT_=%1").arg(999999), QStringLiteral("IDACC_=%1").arg(Acc10)}));
    EXPECT_EQ(one.LinkFilter, TJournalEntries::TLinkFilter::None);
    ASSERT_TRUE(one.MainDataSet->Open());
    EXPECT_EQ(one.MainDataSet->RecordCount(), 0);

    // Values that do not read: a message and no filter.
    for (const QString& bad : {QStringLiteral("IDDOC_=1 or 1=1"), QStringLiteral("BDATE_=01.13.2024\")or(1=1"),
                               QStringLiteral("IDACC_=abc")}) {
        SCOPED_TRACE(bad.toStdString());
        TJournalEntries journal2(nullptr, -1);
        TScriptedMessageBoxes boxes({IDOK});
        // The whole value has to read: "1 or 1=1" begins with a good number and is refused all the
        // same, and so is a date with month 13.
        EXPECT_FALSE(journal2.ApplyLinkFilter({bad}));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text.toStdString(), ("Неверное значение ссылки: " + bad).toStdString());
        EXPECT_EQ(journal2.LinkFilter, TJournalEntries::TLinkFilter::None);
        ASSERT_TRUE(journal2.MainDataSet->Open());
        // A refused link leaves the journal unrestricted, with all three entries, not empty. The
        // caller has to go by the false result.
        EXPECT_EQ(journal2.MainDataSet->RecordCount(), 3);
    }
}

TEST_F(JournalLink, WindowNamesAndAnUnknownTable)
{
    TJournalEntries all(nullptr, -1);
    // The journal of all entries ends in 0, that of a document in its id and an underscore. Only
    // names are compared, so document 57 need not exist.
    EXPECT_EQ(all.WindowName.toStdString(), "JURENTRIES_0");
    TJournalEntries ofDocument(nullptr, 57);
    EXPECT_EQ(ofDocument.WindowName.toStdString(), "JURENTRIES_57_");
    EXPECT_EQ(ofDocument.Caption.toStdString(), "Журнал проводок");
    // The list window is not installed yet: the user is told so and nothing opens.
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(all.ShowForm());
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text.toStdString(), "Объект \"Журнал проводок\" недоступен: эта часть программы не установлена.");
}
