// Copy rules: their keys, saving and reading them, and copying an old table into a book by its
// rule (the code rule with and without groups, extra attributes, fixed texts, joined names, the
// reference table "DBNR0910.DBF"), the ids of the copied rows kept beside them, a copy run again
// taking only what is missing, and clearing the book first.

#include "tMigrationFixture.h"

#include "core/references/uReferenceCustom.h"
#include "service/migration/uChartMapping.h"
#include "service/migration/uCopyRules.h"

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

const QString kKag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

TEST(CopyRuleKeys, KeysByFormatConnectAndTheReferenceTable)
{
    struct TCase { const char* File; const char* Connect; bool Dos; const char* Key; const char* Extra; };
    // A DOS key joins file and connect name with "=", which stays even when the connect is empty,
    // while a Windows key is the file name alone. DBNR0910.DBF has no connect and gets 999999 in
    // its rule key and ###### in its extra key, whatever the case of its name.
    for (const TCase& c : {TCase{"DBBS0020.DBF", "0102", true, "DBBS0020.DBF=0102", "0102"},
                           TCase{"DBNR0910.DBF", "", true, "DBNR0910.DBF=999999", "######"},
                           TCase{"dbnr0910.dbf", "", true, "dbnr0910.dbf=999999", "######"},
                           TCase{"DBBS0020.DBF", "", true, "DBBS0020.DBF=", ""},
                           TCase{"SET0066.DBF", "", false, "SET0066.DBF", ""}}) {
        EXPECT_EQ(CopyRules::RuleKey(QString::fromLatin1(c.File), QString::fromLatin1(c.Connect), c.Dos),
                  QString::fromLatin1(c.Key));
        EXPECT_EQ(CopyRules::ExtraKey(QString::fromLatin1(c.File), QString::fromLatin1(c.Connect)),
                  QString::fromLatin1(c.Extra));
    }
    // Only a positive number counts as a code length, and blanks around it are ignored. Empty
    // text, letters and -3 all give 0.
    for (const char* text : {"", "abc", "-3", " 7 "})
        EXPECT_EQ(CopyRules::CodeLength(QString::fromLatin1(text)), QString::fromLatin1(text) == QLatin1String(" 7 ") ? 7 : 0)
            << text;
}

// The fixture readies a DOS source and replaces the verified copy that comes before a book is
// cleared. A test on a Windows set changes the format and the folder itself.
template <class T>
class CopyRule : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        // The base makes the Upgrade object that the next lines write to, so it has to go first.
        TMigrationSuite<T::value>::SetUp();
        // Most of these tests load no chart, and it is LoadChart that would otherwise set the
        // format and the folder.
        this->Upgrade->IsDos = true;
        this->Upgrade->OldFolder = DosFolder();
        Copies = 0;
        TUpgrade::VerifiedCopyHook() = [this](QString&) {
            ++Copies;
            return true;
        };
        BookId = TUpgrade::DictionaryTableId(kKag);
        // Rules are saved with the id of their book, and 0 would mean that the dictionary does not
        // know it.
        ASSERT_NE(BookId, 0);
    }
    void TearDown() override
    {
        // The hook outlives the fixture and holds a pointer to it. Left in place, it would count
        // into a destroyed object when a later test cleared a book.
        TUpgrade::VerifiedCopyHook() = nullptr;
        TMigrationSuite<T::value>::TearDown();
    }
    // The counterparties "code|name|inn|sum|kpp|parent", sorted.
    QStringList Book()
    {
        return StoredRows(*this, kKag,
                          {QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("INN_"), QStringLiteral("SUMSOPR_"),
                           QStringLiteral("KPP_"), QStringLiteral("PARENT_")});
    }
    int Copies = 0;
    int BookId = 0;
};
TYPED_TEST_SUITE(CopyRule, Storages);

TYPED_TEST(CopyRule, ARuleIsSavedAsPairsAndReadInTheOrderOfTheirTexts)
{
    TUpgrade& up = *this->Upgrade;
    const QString key = CopyRules::RuleKey(QStringLiteral("DBBS0020.DBF"), QStringLiteral("0102"), true);
    // 3 old lines, 5 new ones; a pair empty on both sides is dropped.
    ASSERT_TRUE(CopyRules::SaveRule(up, key, this->BookId,
                                    {QStringLiteral("NAME"), QStringLiteral("CODE"), QString(), QStringLiteral("5")},
                                    {QStringLiteral("DESCR_"), QStringLiteral("CODE_"), QString(), QStringLiteral("KPP_"),
                                     QStringLiteral("INN_")}));
    int book = 0;
    // Old and new lines are paired by position. The fifth new line has no old partner and becomes
    // "=INN_", while the empty third pair is gone. The order is that of the texts: "5" sorts
    // before "=", and "=" before the letters.
    EXPECT_EQ(CopyRules::RulePairs(up, key, &book),
              (QStringList{QStringLiteral("5=KPP_"), QStringLiteral("=INN_"), QStringLiteral("CODE=CODE_"),
                           QStringLiteral("NAME=DESCR_")}));
    EXPECT_EQ(book, this->BookId);
    const QStringList stored = StoredRows(*this, TUpgrade::SettingsKey,
                                          {QStringLiteral("PARAM_"), QStringLiteral("INTVALUE_"), QStringLiteral("STRVALUE_")});
    // Each pair is a settings row of its own under the same key, and each of them carries the id
    // of the book.
    EXPECT_EQ(stored, (QStringList{key + QStringLiteral("|%1|5=KPP_").arg(this->BookId),
                                   key + QStringLiteral("|%1|=INN_").arg(this->BookId),
                                   key + QStringLiteral("|%1|CODE=CODE_").arg(this->BookId),
                                   key + QStringLiteral("|%1|NAME=DESCR_").arg(this->BookId)}));
    // Saved again with fewer lines: the rule is what was saved last.
    ASSERT_TRUE(CopyRules::SaveRule(up, key, this->BookId, {QStringLiteral("NAME")}, {QStringLiteral("DESCR_")}));
    // Saving replaces the whole rule. If the new pairs were only added, the three older ones would
    // still be read and copied by.
    EXPECT_EQ(CopyRules::RulePairs(up, key), QStringList{QStringLiteral("NAME=DESCR_")});
    // A rule without a single old line is refused, although one line with an empty old side, like
    // "=INN_" above, is accepted among others.
    EXPECT_FALSE(CopyRules::SaveRule(up, key, this->BookId, {}, {QStringLiteral("DESCR_")}));
    ASSERT_TRUE(CopyRules::ClearRule(up, key));
    EXPECT_TRUE(CopyRules::RulePairs(up, key).isEmpty());

    // The new side offers the book's columns without its service columns.
    const QStringList columns = CopyRules::BookColumns(kKag);
    EXPECT_TRUE(columns.contains(QStringLiteral("DESCR_")));
    EXPECT_TRUE(columns.contains(QStringLiteral("INN_")));
    // ID_ and PARENT_ are filled by the copy itself, from the new identifier and the group, so a
    // rule must not be able to write over them.
    EXPECT_FALSE(columns.contains(QStringLiteral("ID_")));
    EXPECT_FALSE(columns.contains(QStringLiteral("PARENT_")));
}

TYPED_TEST(CopyRule, ADosTableIsCopiedByItsRuleWithCodesGroupsExtrasAndTheIdsOfItsRows)
{
    TUpgrade& up = *this->Upgrade;
    const QString file = QStringLiteral("DBBS0020.DBF");
    // Two old columns, NAME and NAME2, go to the same DESCR_ and are joined there. The old table
    // has no column "5": that line is a fixed text, which turns up as KPP_ in both copied rows.
    ASSERT_TRUE(CopyRules::SaveRule(up, CopyRules::RuleKey(file, QStringLiteral("0102"), true), this->BookId,
                                    {QStringLiteral("NAME"), QStringLiteral("NAME2"), QStringLiteral("CODE"),
                                     QStringLiteral("INN"), QStringLiteral("SUMMA"), QStringLiteral("5")},
                                    {QStringLiteral("DESCR_"), QStringLiteral("DESCR_"), QStringLiteral("CODE_"),
                                     QStringLiteral("INN_"), QStringLiteral("SUMSOPR_"), QStringLiteral("KPP_")}));

    // Cleared first (after the verified copy), then copied without groups; code length 4.
    auto result = CopyRules::CopyReferenceBook(up, file, QStringLiteral("0102"), true, false, 4);
    ASSERT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(this->Copies, 1);
    EXPECT_EQ(result.Copied, 2);
    EXPECT_EQ(result.BookKey, kKag);
    // Codes are filled with zeros to the length of 4, so 7 becomes 0007 and 12 becomes 0012. The
    // last field is the parent, 0 because no group was asked for.
    EXPECT_EQ(this->Book(), (QStringList{QStringLiteral("0007|ЗАО Лютик||2|5|0"),
                                         QStringLiteral("0012|(опт)ООО Ромашка|7701000001|10.5|5|0")}));
    // The ids of the copied old rows: records 1 and 2 of the file; the other connect's rows none.
    const auto ids = up.CopiedIds(file);
    EXPECT_EQ(ids.size(), 2);
    EXPECT_NE(up.CopiedId(file, 1), 0);
    EXPECT_NE(up.CopiedId(file, 2), 0);
    // Record 3 has another connect name and was not copied. 0 is the answer for a row without a
    // new id.
    EXPECT_EQ(up.CopiedId(file, 3), 0);
    const QStringList map = StoredRows(*this, TUpgrade::IdMapKey,
                                       {QStringLiteral("OLDFILE_"), QStringLiteral("OLDREC_"), QStringLiteral("NEWID_"),
                                        QStringLiteral("TABLEKEY_")});
    // The ids are kept by file and record number together with the key of the book, which is what
    // lets them be forgotten book by book.
    EXPECT_EQ(map, (QStringList{QStringLiteral("DBBS0020.DBF|1|%1|").arg(up.CopiedId(file, 1)) + kKag,
                                QStringLiteral("DBBS0020.DBF|2|%1|").arg(up.CopiedId(file, 2)) + kKag}));
    // Remembered for the check after the next clearing, when the same two old rows must get
    // identifiers above this one.
    const int highest = std::max(up.CopiedId(file, 1), up.CopiedId(file, 2));

    // Run again: nothing is missing, nothing is copied twice.
    result = CopyRules::CopyReferenceBook(up, file, QStringLiteral("0102"), false, false, 4);
    EXPECT_EQ(result.Copied, 0);
    // Both rows are skipped because ids are already kept for their records. Without those ids the
    // second run would double the book.
    EXPECT_EQ(result.Skipped, 2);
    EXPECT_EQ(this->Book().size(), 2);

    // Cleared and copied into a group by connect: the group once, the codes behind its prefix; the
    // identifier counter goes on.
    result = CopyRules::CopyReferenceBook(up, file, QStringLiteral("0102"), true, true, 4);
    ASSERT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    // Two and not three: the run in between did not clear the book and so asked for no copy.
    EXPECT_EQ(this->Copies, 2);
    // The group row is made as well, but it is not counted, so the result says 2 while the book
    // holds three rows.
    EXPECT_EQ(result.Copied, 2);
    const QStringList book = this->Book();
    ASSERT_EQ(book.size(), 3);
    const QString group = book[0].section(QLatin1Char('|'), 0, 1);
    // No account was passed for the group, so the connect name serves as both its code and its
    // name.
    EXPECT_EQ(group, QStringLiteral("0102|0102"));
    // The rows were copied anew and not skipped, so clearing the book also dropped the ids kept
    // for it. The new ids lie above the old ones, and a reference to a removed row cannot come to
    // mean another row.
    EXPECT_GT(up.CopiedId(file, 1), highest);
    EXPECT_GT(up.CopiedId(file, 2), highest);
    const QStringList groupRow = StoredRows(*this, kKag, {QStringLiteral("CODE_"), QStringLiteral("ID_"), QStringLiteral("LVL_"),
                                                          QStringLiteral("ELEMENT_")},
                                            QStringLiteral("CODE_ = '0102'"));
    ASSERT_EQ(groupRow.size(), 1);
    const QString groupId = groupRow[0].section(QLatin1Char('|'), 1, 1);
    // Level 1 and ELEMENT_ 0 make this row a group at the top of the book and not an element.
    EXPECT_EQ(groupRow[0].section(QLatin1Char('|'), 2), QStringLiteral("1|0"));
    // The code is the group's prefix 12 followed by the four-digit code 0007, and the last field
    // is the id of the group found above.
    EXPECT_EQ(book[1], QStringLiteral("120007|ЗАО Лютик||2|5|") + groupId);
    EXPECT_EQ(book[2], QStringLiteral("120012|(опт)ООО Ромашка|7701000001|10.5|5|") + groupId);

    // With code length 0 the code rule gives no code.
    ASSERT_TRUE(CopyRules::SaveRule(up, CopyRules::RuleKey(file, QStringLiteral("0105"), true), this->BookId,
                                    {QStringLiteral("NAME"), QStringLiteral("CODE")}, {QStringLiteral("DESCR_"), QStringLiteral("CODE_")}));
    result = CopyRules::CopyReferenceBook(up, file, QStringLiteral("0105"), false, false, 0);
    EXPECT_EQ(result.Copied, 1);
    // The text starts with the bar, so the code is empty although the rule maps CODE. The book was
    // not cleared this time and still holds the earlier rows, which is why one row is looked for
    // and not the whole list compared.
    EXPECT_TRUE(this->Book().contains(QStringLiteral("|Иванов И.И.||0||0"))) << this->Book().join(QLatin1Char(';')).toStdString();
}

TYPED_TEST(CopyRule, TheReferenceTableTakesItsRuleAndExtrasUnderItsOwnKeysAndAMissingRuleIsNamed)
{
    TUpgrade& up = *this->Upgrade;
    const QString file = QStringLiteral("DBNR0910.DBF");
    // With an empty connect name the rule is saved under "DBNR0910.DBF=999999", and the copy below
    // has to arrive at the same key from the file name alone.
    ASSERT_TRUE(CopyRules::SaveRule(up, CopyRules::RuleKey(file, QString(), true), this->BookId,
                                    {QStringLiteral("NAME"), QStringLiteral("ADDR"), QStringLiteral("SUMMA")},
                                    {QStringLiteral("DESCR_"), QStringLiteral("ADRURL_"), QStringLiteral("SUMSOPR_")}));
    up.Messages.clear();
    const auto result = CopyRules::CopyReferenceBook(up, file, QString(), true, false, 4);
    ASSERT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(result.Copied, 2);
    // The old row without a name is copied too, with an empty DESCR_ and the sum 0. A missing
    // value does not make a row drop out.
    EXPECT_EQ(StoredRows(*this, kKag, {QStringLiteral("DESCR_"), QStringLiteral("ADRURL_"), QStringLiteral("SUMSOPR_")}),
              (QStringList{QStringLiteral("|Тверь|0"), QStringLiteral("Ставка|Тверь|18")}));

    up.Messages.clear();
    const auto none = CopyRules::CopyReferenceBook(up, QStringLiteral("DBBS0040.DBF"), QStringLiteral("0201"), false, false, 4);
    EXPECT_EQ(none.Copied, 0);
    // A missing rule is reported as a message with file and connect name, and no rows are copied.
    // The messages were cleared just before, so the list must hold this one alone.
    EXPECT_EQ(up.Messages, QStringList{QStringLiteral("Не задано правило копирования для DBBS0040.DBF(0201)")});

    // Without a verified copy nothing is cleared.
    TUpgrade::VerifiedCopyHook() = [](QString& error) {
        // The reason given by the hook has to come through in the Error of the result, since it is
        // the only thing that tells the user why nothing was done.
        error = QStringLiteral("нет места");
        return false;
    };
    const auto refused = CopyRules::CopyReferenceBook(up, file, QString(), true, false, 4);
    EXPECT_EQ(refused.Copied, 0);
    EXPECT_TRUE(refused.Error.contains(QStringLiteral("нет места"))) << refused.Error.toStdString();
    // The two rows of the first copy are still there: the refusal comes before the clearing and
    // before any row is written.
    EXPECT_EQ(StoredRows(*this, kKag, {QStringLiteral("DESCR_"), QStringLiteral("SUMSOPR_")}).size(), 2);
}

TYPED_TEST(CopyRule, AWindowsBookIsCopiedIntoTheGroupOfItsOldAccountAndItsIdsTranslateAnalyticsOfAnotherKind)
{
    TUpgrade& up = *this->Upgrade;
    // SetUp prepared a DOS source, so both the format and the folder are changed before a rule key
    // is made or a file is read.
    up.SetSourceFormat(false);
    up.OldFolder = WinFolder();
    const QString file = QStringLiteral("SET0066.DBF");
    ASSERT_TRUE(CopyRules::SaveRule(up, CopyRules::RuleKey(file, QString(), false), this->BookId,
                                    {QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("INN_")},
                                    {QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("INN_")}));
    // A Windows table has no connect name to call the group by, so the old account's code and name
    // are passed. They give a group with the code 92.2 and the name "92.2 Расчеты".
    const auto result = CopyRules::CopyReferenceBook(up, file, QString(), true, true, 4, QStringLiteral("92.2"),
                                                     QStringLiteral("Расчеты"));
    ASSERT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(result.Copied, 2);
    const QStringList book = StoredRows(*this, kKag, {QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("INN_")});
    // The codes 1 and 2 arrive as they were, although the length 4 was passed: the filling with
    // zeros seen in the DOS copy does not happen here.
    EXPECT_EQ(book, (QStringList{QStringLiteral("1|Альфа|7700000001"), QStringLiteral("2|Бета|"),
                                 QStringLiteral("92.2|92.2 Расчеты|")}));

    // The old account's first analytics is of an old kind (9005) that the new chart calls otherwise:
    // its book is found through the old catalogue and the old id through the ids kept.
    QString error;
    ASSERT_EQ(::ChartMapping::LoadChart(up, WinFolder() + QStringLiteral("SET0002.DBF"), error), 4);
    TDnDataSet* map = up.ChartMap;
    ASSERT_TRUE(map->LocateRecord(QStringLiteral("_CODEOLD_"), cds::Value(QStringLiteral("92.2")), true));
    map->Edit();
    // The new account now wants the counterparties at its first position, and the next line takes
    // them from the old level 1. Both are needed for the old id to be looked up.
    map->SetFieldValue(QStringLiteral("_IDSC1_"), cds::Value(KindId(kKag)));
    map->SetFieldValue(QStringLiteral("_POSITION1_"), cds::Value(QStringLiteral("1")));
    map->Post();
    TNewAccountKey key;
    ASSERT_TRUE(up.TranslateOldAccount({2, 102, 0, 0, 0, 0}, key));
    EXPECT_EQ(key[0], this->Accounts.A922);
    // 102 is the old id of the element and 2 the number of its record in SET0066.DBF. Ids are kept
    // by record, so the translation has to get from the one to the other first.
    EXPECT_EQ(key[1], up.CopiedId(file, 2));
    // If the element had not been copied, both sides of the check above would be 0 and it would
    // pass without proving anything.
    EXPECT_NE(key[1], 0);
    // The same kind at the source position: the old id stays as it is.
    map->Edit();
    map->SetFieldValue(QStringLiteral("_IDSC1OLD_"), cds::Value(KindId(kKag)));
    map->Post();
    ASSERT_TRUE(up.TranslateOldAccount({2, 102, 0, 0, 0, 0}, key));
    // With equal kinds nothing is looked up, so 102 comes back unchanged although a new id is kept
    // for that very row.
    EXPECT_EQ(key, (TNewAccountKey{this->Accounts.A922, 102, 0, 0, 0, 0}));
    // Both edits of the mapping row were only posted, so this takes them back before anything is
    // stored.
    map->CancelUpdates();
}

}  // namespace
