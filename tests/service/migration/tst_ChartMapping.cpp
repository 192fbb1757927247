// The old tables read only, the chart of either format loaded into the mapping table and matched
// to the current chart, the kinds of old names, the row colours, the operations of a Windows set,
// the translation of an old account and the default analytics element.

#include "tMigrationFixture.h"

#include "service/migration/uChartMapping.h"
#include "service/migration/uOldTables.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

// ---- without the configuration -------------------------------------------------------------

TEST(OldTables, ReadCp866RowsLeaveOutPerAccountFilesAndRefuseWhatIsNoTable)
{
    // Every path below is built on this folder, so an empty name, which would turn them into bare
    // file names, ends the test at once.
    ASSERT_FALSE(DosFolder().isEmpty());
    QString error;
    auto chart = TOldTable::Read(DosFolder() + QStringLiteral("DBBS0010.DBF"), &error);
    ASSERT_TRUE(chart) << error.toStdString();
    EXPECT_EQ(chart->RecordCount(), 5);
    ASSERT_TRUE(chart->First());
    EXPECT_EQ(OldFieldValue(*chart, QStringLiteral("NAME")).toString(), QStringLiteral("Расчеты с поставщиками"));
    EXPECT_EQ(OldFieldValue(*chart, QStringLiteral("FLAG")).toBool(), true);

    // Nulls give the empty value of their type.
    auto account = TOldTable::Read(DosFolder() + OldAccountFileName(QStringLiteral("92"), QStringLiteral("1")), &error);
    // The name for account 92 and sub-account 1 comes from OldAccountFileName and is
    // "BS#92##1.DBF", the very file that the list further down must leave out.
    ASSERT_TRUE(account) << error.toStdString();
    ASSERT_TRUE(account->First());
    // The row with the nulls is the second one, hence First() and then Next().
    ASSERT_TRUE(account->Next());
    // 30 December 1899 is day zero of the Delphi date count, so an empty date arrives as a valid
    // QDate. Code that tests isValid() or isNull() on it would not notice that it is empty.
    EXPECT_EQ(OldFieldValue(*account, QStringLiteral("DATE")).toDate(), QDate(1899, 12, 30));
    EXPECT_EQ(OldFieldValue(*account, QStringLiteral("SUMMA")), QVariant(0));
    EXPECT_EQ(OldFieldValue(*account, QStringLiteral("CODE1")), QVariant(QString()));
    EXPECT_EQ(OldFieldValue(*account, QStringLiteral("ISOK")), QVariant(false));
    // An unknown column gives an invalid QVariant, whereas a null in a known column gives a valid
    // empty value. That difference is how a caller tells "no such column" from "nothing entered".
    EXPECT_FALSE(OldFieldValue(*account, QStringLiteral("NOSUCH")).isValid());

    // The extension is asked for in small letters and the files carry it in capitals: the
    // comparison has to ignore case.
    const QStringList list = FillFileList(DosFolder(), QStringLiteral(".dbf"));
    EXPECT_TRUE(list.contains(QStringLiteral("DBBS0020.DBF")));
    EXPECT_FALSE(list.contains(QStringLiteral("BS#92##1.DBF")));
    // The path runs on past the folder to a table's name, so there is no such folder to list. The
    // answer is an empty list and not an error.
    EXPECT_TRUE(FillFileList(DosFolder() + QStringLiteral("DBBS0020.DBF"), QStringLiteral(".dbf")).isEmpty());

    // NOTADBF.DBF has the extension of a table but not its contents. Read gives a null result and
    // puts the file's name into the text, because the user sees only that text.
    EXPECT_FALSE(TOldTable::Read(DosFolder() + QStringLiteral("NOTADBF.DBF"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NOTADBF.DBF"))) << error.toStdString();

    // A connect value with quotes and blanks is matched as text.
    auto analytics = TOldTable::Read(DosFolder() + QStringLiteral("DBBS0020.DBF"), &error);
    ASSERT_TRUE(analytics);
    analytics->SetFilter(QStringLiteral("CONNECT"), QStringLiteral("0'1 2"));
    // VisibleCount() counts the rows that pass the filter. The next check reads NAME without a
    // call of First(), so SetFilter must also leave the cursor on a row that passes.
    EXPECT_EQ(analytics->VisibleCount(), 1);
    EXPECT_EQ(OldFieldValue(*analytics, QStringLiteral("NAME")).toString(), QStringLiteral("Кавычки"));
}

TEST(OldTables, NamesDatesKindsAndCodeLengths)
{
    // Account and sub-account take three characters each, filled with # on the left: 60 and 1 give
    // "#60" and "##1", while 101 without a sub-account gives "101" and "###".
    EXPECT_EQ(OldAccountFileName(QStringLiteral("60"), QStringLiteral("1")), QStringLiteral("BS#60##1.DBF"));
    EXPECT_EQ(OldAccountFileName(QStringLiteral("101"), QString()), QStringLiteral("BS101###.DBF"));
    struct TDate { const char* Text; QDate Date; };
    // Two-digit years turn at 50: 49 is read as 2049 and 50 as 1950. An empty mask and the
    // impossible 32 January both give a null date, which compares equal to QDate().
    for (const TDate& c : {TDate{"31.12.06", QDate(2006, 12, 31)}, TDate{"01.01.49", QDate(2049, 1, 1)},
                           TDate{"01.01.50", QDate(1950, 1, 1)}, TDate{"15.07.99", QDate(1999, 7, 15)},
                           TDate{"  .  .  ", QDate()}, TDate{"32.01.06", QDate()}})
        EXPECT_EQ(TUpgrade::MaskDate(QString::fromLatin1(c.Text)), c.Date) << c.Text;
    // The last day of a year already belongs to the next balance period: 31.12.2006 gives
    // 01.01.2007, but one day earlier still gives 01.01.2006.
    EXPECT_EQ(TUpgrade::BalancePeriodOf(QDate(2006, 12, 31)), QDate(2007, 1, 1));
    EXPECT_EQ(TUpgrade::BalancePeriodOf(QDate(2006, 12, 30)), QDate(2006, 1, 1));
    // The kind is taken from words inside the name, "не принимаемые" giving НП and "ЕНВД" giving
    // ЕН. A name with neither of them, like the plain "Выручка", falls back to ПН.
    EXPECT_EQ(KindOfOldName(QStringLiteral("Расходы, не принимаемые")), QStringLiteral("НП"));
    EXPECT_EQ(KindOfOldName(QStringLiteral("Выручка ЕНВД")), QStringLiteral("ЕН"));
    EXPECT_EQ(KindOfOldName(QStringLiteral("Выручка")), QStringLiteral("ПН"));
}

// ---- on the configuration ------------------------------------------------------------------

template <class T>
class ChartMapping : public TMigrationSuite<T::value>
{
protected:
    // The mapping rows "old account|old sub|new account id|flags|colour", in the table's order.
    QStringList Rows(bool dos)
    {
        // The two formats keep their keys in different columns, so the flag picks account and
        // sub-account for a DOS chart, or code and kind of accounting for a Windows one. The flag
        // must agree with the chart loaded, since the colour rule gets it too.
        QStringList out;
        TDnDataSet* map = this->Upgrade->ChartMap;
        // This walks the shared ChartMap itself and leaves its cursor past the last row. Callers
        // therefore go back with First() or LocateRecord() before they edit.
        map->First();
        while (map->Fetch()) {
            // The names are picked by the number of the TRowColour value, so their order must
            // follow that enumeration. A value inserted there would shift the names here without
            // any error from the compiler.
            const char* colours[] = {"-", "gray", "red", "yellow", "green"};
            // _ISENTRIES_ and _ISTRANSL_ are printed side by side without a bar: "10" means
            // entries 1 and transfer 0, and "01" the reverse.
            out << QStringLiteral("%1|%2|%3|%4%5|%6")
                       .arg(MigrationText(map, dos ? QStringLiteral("_OLDACC_") : QStringLiteral("_CODEOLD_")),
                            MigrationText(map, dos ? QStringLiteral("_OLDACCSS_") : QStringLiteral("_VIDUCH_")))
                       .arg(MigrationInt(map, QStringLiteral("_IDACC_")))
                       .arg(MigrationText(map, QStringLiteral("_ISENTRIES_")), MigrationText(map, QStringLiteral("_ISTRANSL_")))
                       .arg(QString::fromLatin1(colours[int(::ChartMapping::ChartRowColour(map, dos))]));
        }
        return out;
    }
};
// Each test below runs once for each type in Storages. The fixture bears the same name as the
// namespace under test, which is why calls into that namespace start with "::"; without it the
// name would find this class template.
TYPED_TEST_SUITE(ChartMapping, Storages);

// One chart is taken through its whole life here: loaded, marked for transfer, given a position,
// read back from storage and used for translation. Each step builds on the rows left by the one
// before, so the order cannot be changed.
TYPED_TEST(ChartMapping, ADosChartIsMatchedByCodeAndColouredByItsRules)
{
    QString error;
    // LoadChart returns the number of mapping rows, or -1 on failure. It also recognises the
    // format and sets IsDos and OldFolder, as the next two checks show; nobody passes them in.
    ASSERT_EQ(::ChartMapping::LoadChart(*this->Upgrade, DosFolder() + QStringLiteral("DBBS0010.DBF"), error), 5)
        << error.toStdString();
    EXPECT_TRUE(this->Upgrade->IsDos);
    EXPECT_EQ(this->Upgrade->OldFolder, DosFolder());
    const auto& a = this->Accounts;
    // Every row comes in not to be transferred: gray.
    EXPECT_EQ(this->Rows(true), (QStringList{
                                    QStringLiteral("76|3|0|00|gray"),
                                    QStringLiteral("92||%1|10|gray").arg(a.A921),
                                    QStringLiteral("92|1|%1|10|gray").arg(a.A921),
                                    QStringLiteral("93|9|%1|10|gray").arg(a.A935),
                                    QStringLiteral("95|1|0|10|gray")}));
    // Marked for transfer: red without an account, yellow where an analytics needs a rule.
    TDnDataSet* map = this->Upgrade->ChartMap;
    map->First();
    while (map->Fetch()) {
        // Each row needs its own Edit and Post. Post keeps the change in the data set only, and
        // nothing reaches storage before ApplyUpdates.
        map->Edit();
        map->SetFieldValue(QStringLiteral("_ISTRANSL_"), cds::Value(QStringLiteral("1")));
        map->Post();
    }
    ASSERT_TRUE(map->ApplyUpdates(false));
    // Now the flags decide. 76.3 has entries 0 and stays gray in spite of its mark; 95.1 has
    // entries but account 0, so it is red; 92 and 93.9 have an account but an analytics without a
    // source, so they are yellow; 92.1 lacks nothing and is green.
    EXPECT_EQ(this->Rows(true), (QStringList{
                                    QStringLiteral("76|3|0|01|gray"),
                                    QStringLiteral("92||%1|11|yellow").arg(a.A921),
                                    QStringLiteral("92|1|%1|11|green").arg(a.A921),
                                    QStringLiteral("93|9|%1|11|yellow").arg(a.A935),
                                    QStringLiteral("95|1|0|11|red")}));
    // The position filled: yellow turns green.
    ASSERT_TRUE(map->LocateRecord(QStringLiteral("_OLDDESCR_"), cds::Value(QStringLiteral("Группа 92")), true));
    map->Edit();
    // The value is the number of the old analytics level, kept as text: "1" feeds the first
    // analytics of the new account from the old level 1.
    map->SetFieldValue(QStringLiteral("_POSITION1_"), cds::Value(QStringLiteral("1")));
    map->Post();
    // The colour is worked out from the current row as it stands after Post, so it changes before
    // anything is stored.
    EXPECT_EQ(::ChartMapping::ChartRowColour(map, true), ::ChartMapping::TRowColour::Green);
    ASSERT_TRUE(map->ApplyUpdates(false));

    // What is stored, read by the independent tools.
    const QStringList stored = StoredRows(*this, TUpgrade::ChartMapKey,
                                          {QStringLiteral("OLDACC_"), QStringLiteral("OLDACCSS_"), QStringLiteral("OLDSC1_"),
                                           QStringLiteral("OLDSC2_"), QStringLiteral("IDACC_"), QStringLiteral("ISENTRIES_"),
                                           QStringLiteral("ISTRANSL_")});
    QStringList expected{QStringLiteral("76|3|||0|0|1"), QStringLiteral("92||||%1|1|1").arg(a.A921),
                         QStringLiteral("92|1|0102||%1|1|1").arg(a.A921), QStringLiteral("93|9|0105||%1|1|1").arg(a.A935),
                         QStringLiteral("95|1|||0|1|1")};
    // StoredRows returns its rows sorted as text, so the expected rows are sorted the same way and
    // not left in the order of the chart.
    expected.sort();
    EXPECT_EQ(stored, expected);

    // The translation of an old account with its analytics.
    TNewAccountKey key;
    // Account and sub-account alone are enough to find the mapping row. The key that comes back
    // holds the new account first and its five analytics after it, all 0 here because no old codes
    // were given.
    EXPECT_TRUE(this->Upgrade->TranslateOldAccount({QStringLiteral("92"), QStringLiteral("1")}, key));
    EXPECT_EQ(key, (TNewAccountKey{a.A921, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(this->Upgrade->TranslateOldAccount({QStringLiteral("91"), QStringLiteral("1")}, key));
    // On failure the key is cleared as well. It still held the account of the previous call, and a
    // caller that ignored the result would otherwise post to that account.
    EXPECT_EQ(key, (TNewAccountKey{0, 0, 0, 0, 0, 0}));
    // Position 1 fed by the old level 1, whose element was not copied: named in the messages.
    this->Upgrade->Messages.clear();
    ASSERT_TRUE(map->LocateRecord(QStringLiteral("_OLDDESCR_"), cds::Value(QStringLiteral("Расчеты с поставщиками")), true));
    map->Edit();
    map->SetFieldValue(QStringLiteral("_POSITION1_"), cds::Value(QStringLiteral("1")));
    map->Post();
    // An element that was not copied does not make the translation fail: the account is still
    // given, the analytics stays 0 and a message names the account and the position.
    EXPECT_TRUE(this->Upgrade->TranslateOldAccount(
        {QStringLiteral("92"), QStringLiteral("1"), QStringLiteral("     12"), QString(), QString()}, key));
    EXPECT_EQ(key[0], a.A921);
    EXPECT_EQ(key[1], 0);
    EXPECT_EQ(this->Upgrade->Messages, QStringList{QStringLiteral("Не заполнена аналитика 1 счета 92.1")});
    // The element copied: its id is found through the ids kept for the old row.
    this->Upgrade->KeepId(QStringLiteral("DBBS0020.DBF"), 1, 4242, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    // KeepId names the old row by file and record number, here record 1 of DBBS0020.DBF, and gives
    // it the new id 4242. WriteIds then has to succeed before the translation is tried again.
    ASSERT_TRUE(this->Upgrade->WriteIds());
    EXPECT_TRUE(this->Upgrade->TranslateOldAccount(
        {QStringLiteral("92"), QStringLiteral("1"), QStringLiteral("12"), QString(), QString()}, key));
    // The way to 4242 leads through the connect name 0102 in the mapping row and the code 12 to
    // record 1 of the old table, and from that record to the id kept for it. The code came without
    // its leading blanks this time, so they must not matter.
    EXPECT_EQ(key[1], 4242);
    // 4242 was made up for this test and belongs to no row of the book, so the kept id is taken
    // away again.
    ASSERT_TRUE(this->Upgrade->ForgetIdsOfBook(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")));
    // The position set on the row of 92.1 was posted but never applied, so CancelUpdates is enough
    // to drop it.
    map->CancelUpdates();
}

TYPED_TEST(ChartMapping, AWindowsChartIsMatchedByPartialCodeAndItsOperationsGiveOneRowEach)
{
    QString error;
    ASSERT_EQ(::ChartMapping::LoadChart(*this->Upgrade, WinFolder() + QStringLiteral("SET0002.DBF"), error), 4)
        << error.toStdString();
    // No format was passed in: the same LoadChart tells a Windows chart from a DOS one by the file
    // it is given.
    EXPECT_FALSE(this->Upgrade->IsDos);
    const auto& a = this->Accounts;
    // Unlike the DOS rows, these arrive already marked for transfer, so the colours say something
    // at once. Account 92 has entries 0 and stays gray although it was matched, and 95 found no
    // account and is red.
    EXPECT_EQ(this->Rows(false), (QStringList{QStringLiteral("92|ЕН|%1|01|gray").arg(a.G92),
                                             QStringLiteral("92.2|НП|%1|11|green").arg(a.A922),
                                             QStringLiteral("93.5|ПН|%1|11|green").arg(a.A935),
                                             QStringLiteral("95||0|11|red")}));
    // The old kind 5 differs from the new one (none): a rule is needed only where the new
    // account has a kind.
    TDnDataSet* map = this->Upgrade->ChartMap;
    ASSERT_TRUE(map->LocateRecord(QStringLiteral("_CODEOLD_"), cds::Value(QStringLiteral("93.5")), true));
    map->Edit();
    // _IDSC1_ is the kind of analytics that the new account asks for at its first position. With
    // it set and no rule beside it the row cannot be transferred completely, hence yellow.
    map->SetFieldValue(QStringLiteral("_IDSC1_"), cds::Value(KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))));
    map->Post();
    EXPECT_EQ(::ChartMapping::ChartRowColour(map, false), ::ChartMapping::TRowColour::Yellow);
    map->Edit();
    // -1 is not the id of an element: it asks for the default element. The translation below shows
    // this, as it returns the default where the old id 101 was given.
    map->SetFieldValue(QStringLiteral("_IDANL1_"), cds::Value(-1));
    map->Post();
    EXPECT_EQ(::ChartMapping::ChartRowColour(map, false), ::ChartMapping::TRowColour::Green);
    ASSERT_TRUE(map->ApplyUpdates(false));

    // The default element of the account's kind: a new "Не определено" the first time, the
    // stored one afterwards.
    const int first = this->Upgrade->DefaultAnalyticsValue(a.A935, 1, KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")));
    // 0 would mean that no element could be found or made, and the next check would then pass by
    // comparing 0 with 0.
    ASSERT_NE(first, 0);
    // The second call must find the element made by the first. If it made a new one each time, the
    // book would fill with copies of "Не определено".
    EXPECT_EQ(this->Upgrade->DefaultAnalyticsValue(a.A935, 1, KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))), first);
    TNewAccountKey key;
    // A Windows account is named by its old id, 3 for 93.5, followed by the old ids of its
    // analytics. The 101 given here is passed over because the row asks for the default.
    EXPECT_TRUE(this->Upgrade->TranslateOldAccount({3, 101, 0, 0, 0, 0}, key));
    EXPECT_EQ(key, (TNewAccountKey{a.A935, first, 0, 0, 0, 0}));

    // Operations: one row per operation and sub-operation, with the codes of the old accounts.
    ASSERT_EQ(::ChartMapping::LoadOperations(*this->Upgrade, WinFolder() + QStringLiteral("SET0009.DBF"), error), 4)
        << error.toStdString();
    QStringList ops;
    TDnDataSet* set = this->Upgrade->OperationMap;
    // The loop prints old operation and sub-operation, kind, debit and credit codes, the extra
    // code after "x" and the colour. A sub-operation id of 0 marks the row of the operation
    // itself.
    set->First();
    while (set->Fetch())
        ops << QStringLiteral("%1/%2 %3 %4>%5 x%6 %7")
                   .arg(MigrationInt(set, QStringLiteral("_IDHOOLD_")))
                   .arg(MigrationInt(set, QStringLiteral("_IDPOOLD_")))
                   .arg(MigrationText(set, QStringLiteral("_VIDUCH_")), MigrationText(set, QStringLiteral("_CODEOLDBS_")),
                        MigrationText(set, QStringLiteral("_CODEOLDKS_")), MigrationText(set, QStringLiteral("_CODEOLDXS_")))
                   .arg(::ChartMapping::OperationRowColour(set) == ::ChartMapping::TRowColour::Red ? QStringLiteral("red")
                                                                                                  : QStringLiteral("green"));
    ops.sort();
    // Operation 10 gives one row, while 11 gives its own and one for each of its sub-operations 20
    // and 21, four in all. 11/21 has no second account, so nothing follows its ">".
    EXPECT_EQ(ops, (QStringList{QStringLiteral("10/0 ПН 92.2>93.5 x red"), QStringLiteral("11/0 ЕН 93.5>92.2 x92 red"),
                                QStringLiteral("11/20 ПН 92.2>93.5 x red"), QStringLiteral("11/21 НП 93.5> x red")}));
}

TYPED_TEST(ChartMapping, AFileOfNeitherFormatOrNoTableAtAllIsRefusedWithItsName)
{
    QString error;
    // DBBS0020.DBF is a sound table but lacks the shape of a chart, so it passes the reading and
    // is refused by the format check with a text of its own. NOTADBF.DBF below already fails at
    // the reading.
    EXPECT_EQ(::ChartMapping::LoadChart(*this->Upgrade, DosFolder() + QStringLiteral("DBBS0020.DBF"), error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("DBBS0020.DBF"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("не является планом счетов"))) << error.toStdString();
    EXPECT_EQ(::ChartMapping::LoadChart(*this->Upgrade, DosFolder() + QStringLiteral("NOTADBF.DBF"), error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("NOTADBF.DBF"))) << error.toStdString();
    // Neither refusal may leave rows behind, or a half-loaded chart could be taken for a real one.
    EXPECT_EQ(this->Upgrade->ChartMap->RecordCount(), 0);
}

TYPED_TEST(ChartMapping, SettingsAreReadAsEmptyUntilWrittenAndClearingTakesOnlyTheUsersRows)
{
    // A setting never written reads as the pair of 0 and an empty text, so a caller cannot tell it
    // from one stored with those values.
    EXPECT_EQ(this->Upgrade->ReadSetting(QStringLiteral("PATH")), (QPair<int, QString>(0, QString())));
    ASSERT_TRUE(this->Upgrade->WriteSetting(QStringLiteral("PATH"), 0, DosFolder()));
    ASSERT_TRUE(this->Upgrade->WriteSetting(QStringLiteral("url"), 7, QStringLiteral("Школа")));
    ASSERT_TRUE(this->Upgrade->WriteSetting(QStringLiteral("URL"), 8, QStringLiteral("Школа № 1")));
    // A second TUpgrade has to get the values from storage, which shows that they do not live only
    // in the first object.
    TUpgrade again;
    EXPECT_EQ(again.ReadSetting(QStringLiteral("PATH")).second, DosFolder());
    EXPECT_EQ(again.ReadSetting(QStringLiteral("Url")), (QPair<int, QString>(8, QStringLiteral("Школа № 1"))));
    const QStringList stored = StoredRows(*this, TUpgrade::SettingsKey,
                                          {QStringLiteral("PARAM_"), QStringLiteral("INTVALUE_"), QStringLiteral("KIND_")});
    // Names are compared without regard to case: "URL" changed the row written as "url" and added
    // none. The row keeps its first spelling and takes the new number 8.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("PATH|0|") + TUpgrade::ChartMapKey,
                                   QStringLiteral("url|8|") + TUpgrade::ChartMapKey}));

    // Mapping rows are kept per user: "Очистить" takes the user's own rows only.
    const int me = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"),
                                       {{QStringLiteral("CODE_"), QStringLiteral("П1")}, {QStringLiteral("DESCR_"), QStringLiteral("Переход")}});
    TDnDataSet user(nullptr, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"));
    user.AddCondition(user.IdTerm(QStringLiteral("ID_"), me), true);
    ASSERT_TRUE(user.Open());
    // The current user belongs to the whole host and the data set above is local to this test, so
    // the former one is remembered here and put back before the local one is destroyed.
    QPointer<TDnDataSet> before = this->Host().UserDataSet;
    this->Host().UserDataSet = &user;
    ASSERT_EQ(this->Host().CurrentUserId(), me);
    // me + 1000 stands for another user. With one row for each of the two, both the count and the
    // clearing below can go wrong visibly.
    this->Host().AddRow(TUpgrade::ChartMapKey, {{QStringLiteral("IDUSER_"), me + 1000}, {QStringLiteral("OLDACC_"), QStringLiteral("77")}});
    this->Host().AddRow(TUpgrade::ChartMapKey, {{QStringLiteral("IDUSER_"), me}, {QStringLiteral("OLDACC_"), QStringLiteral("78")}});
    // The user must be in place before this object is made, for it then sees one of the two stored
    // rows. The object of the fixture was made earlier, under the former user.
    TUpgrade mine;
    EXPECT_EQ(mine.ChartMap->RecordCount(), 1);
    EXPECT_TRUE(::ChartMapping::Clear(mine.ChartMap));
    EXPECT_EQ(StoredRows(*this, TUpgrade::ChartMapKey, {QStringLiteral("OLDACC_"), QStringLiteral("IDUSER_")}),
              QStringList{QStringLiteral("77|%1").arg(me + 1000)});
    this->Host().UserDataSet = before;
    this->Host().Exec(QStringLiteral("DELETE FROM WORK0008 WHERE ID_ > 0"));
}

TYPED_TEST(ChartMapping, ProgressAndTimesAreShownAsTheWindowShowsThem)
{
    TUpgrade& up = *this->Upgrade;
    QStringList statuses;
    up.OnStatus = [&statuses](const QString& text) { statuses << text; };
    // 1000 is the number of steps expected, so the 250 steps below come to 25% of it; the text is
    // put before the percentage.
    up.StartProgress(1000, QStringLiteral("Выполнено - "));
    for (int i = 0; i < 250; ++i)
        up.StepProgress();
    EXPECT_EQ(up.StatusText, QStringLiteral("Выполнено - 25%"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Выполнено - 25%"));
    // The two clock times depend on how fast the test runs, so only their form is checked, while
    // the count in brackets is compared exactly.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d / \\d\\d:\\d\\d:\\d\\d \\(249 / 1000\\)$"))
                    .match(up.TimesText)
                    .hasMatch())
        << up.TimesText.toStdString();
    up.EndProgress();
    // A late step after the end must not bring the status line back, so the text has to stay
    // empty.
    up.StepProgress();
    EXPECT_TRUE(up.StatusText.isEmpty());
    const QDateTime start(QDate(2024, 1, 1), QTime(10, 0, 0));
    // 3725 seconds are one hour (3600), two minutes (120) and 5 seconds.
    EXPECT_EQ(TUpgrade::ElapsedText(start, start.addSecs(3725)), QStringLiteral("01:02:05"));
    // 30 copied in two whole minutes: 60 left take four more.
    EXPECT_EQ(TUpgrade::RemainingText(start, start.addSecs(150), 30, 90), QStringLiteral("00:04:00"));
    // 59 seconds hold no whole minute, so there is no speed to reckon with. The answer is zero
    // time and not a division by zero.
    EXPECT_EQ(TUpgrade::RemainingText(start, start.addSecs(59), 30, 90), QStringLiteral("00:00:00"));
}

TYPED_TEST(ChartMapping, CtrlTFillsTheSpecialCoefficientsOfFixedAssetsFromTheOldTables)
{
    QTemporaryDir dir;
    // И-1 is in both old tables with different values, 2.5 here and 9 in DBAR0010.DBF, which
    // settles which table wins. WriteDbf returns an empty text on success, hence the comparison
    // with QString().
    ASSERT_EQ(WriteDbf(dir.path() + QStringLiteral("/DBMN0010.DBF"), QStringLiteral("INVNOM C(20); KOEFUSK N(10,4)"),
                       {QStringLiteral("('И-1', 2.5)")}),
              QString());
    ASSERT_EQ(WriteDbf(dir.path() + QStringLiteral("/DBAR0010.DBF"), QStringLiteral("INVNOM C(20); KOEFUSK N(10,4)"),
                       {QStringLiteral("('И-1', 9)"), QStringLiteral("('И-2', 0.5)")}),
              QString());
    auto& host = this->Host();
    const QString os = QStringLiteral("СПРАВОЧНИК.ОС");
    // Three assets cover the three cases: И-1 in both tables, И-2 only in the second and И-3 in
    // neither.
    for (const char* code : {"И-1", "И-2", "И-3"})
        host.AddRow(os, {{QStringLiteral("CODE_"), QString::fromUtf8(code)}, {QStringLiteral("CODEDOP_"), QString::fromUtf8(code)},
                         {QStringLiteral("DESCR_"), QStringLiteral("Станок")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                         {QStringLiteral("DEL_"), QStringLiteral("0")}});
    // The result counts the assets that were filled, so И-3 is not among them and keeps its 0.
    EXPECT_EQ(this->Upgrade->FillSpecialCoefficients(dir.path() + QLatin1Char('/')), 2);
    const QStringList rows = StoredRows(*this, os, {QStringLiteral("CODEDOP_"), QStringLiteral("SPECKF_")});
    EXPECT_TRUE(rows.contains(QStringLiteral("И-1|2.5"))) << rows.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("И-2|0.5"))) << rows.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("И-3|0"))) << rows.join(QLatin1Char(';')).toStdString();
    // A folder that does not exist gives -1 and a text in LastError, which keeps it apart from 0,
    // a run that found nothing to fill.
    EXPECT_EQ(this->Upgrade->FillSpecialCoefficients(DosFolder() + QStringLiteral("нет/")), -1);
    EXPECT_FALSE(this->Upgrade->LastError.isEmpty());
}

}  // namespace
