// The appropriations workbooks (both layouts, written by python3-xlwt) loaded on an embedded
// Firebird database and a dBASE folder: accounts known to the accounts book, institutions found by
// the search rules or chosen, new accounts numbered per owner and written with the document in one
// transaction, rows summed per key; the stored rows read back with isql-fb and python3-dbfread.

#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"
#include "engine/interchange/uAppropriationsReader.h"
#include "shell/console/uAppConsole.h"

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {


// Works on a plain list of parties, so no database is opened and a failure here points at the
// search rules, not at the loading. One list serves the whole table of cases: a party that fits
// one rule stays there as a rival for the others, which is how the order of the rules shows.
TEST(InstitutionSearch, TheRulesAreTriedInTheirOrder)
{
    // The fields are the id, the code, the name and the id of the group holding the party, 0 for
    // none. Party 2 is a group whose code is itself an article, 4529901, and parties 3 and 4
    // belong to it. Ids and codes lean on each other across the cases, so a party added here can
    // change the answer of a case that does not mention it.
    const std::vector<Interchange::TInstitution> parties = {
        {1, "902", "Управление образования", 0},  {2, "4529901", "Школы", 0},
        {3, "101", "Школа № 5", 2},               {4, "102", "Лицей 99", 2},
        {5, "312", "Детский сад № 12", 0},        {6, "103", "Центр 99 и 7", 0},
        {7, "207", "Ясли 7", 0}};
    // Id is the party the search settles on, 0 when it finds none. Suggested is the party to offer
    // for a choice, and it is 0 in each case where the search has settled the matter itself.
    struct TCase { const char* Name; const char* Article; int Id; int Suggested; };
    // "МДОУ д/с 12" is written like no party's name, yet the digits 12 after a "3" give the code
    // 312, and "Детский сад № 12" holds 12, so party 5 is found. "Ясли № 07" gives 207 in the same
    // way, but "Ясли 7" does not hold "07", and no party has the code 4219900, so there is neither
    // a result nor a suggestion. For "Центр 99" the party "Центр 99 и 7" holds 99 but does not end
    // with it, so "Лицей 99" is suggested.
    const TCase cases[] = {
        {"Кто угодно", "4209900", 1, 0},                 // the fixed article's counterparty
        {"Школа № 5", "4529901", 3, 0},                  // the name as written
        {"Школа  №  5", "4529901", 3, 0},                // double blanks reduced
        {"МДОУ д/с 12", "4219900", 5, 0},                // "2"/"3" and two digits, the name holding them
        {"Ясли 7", "4219900", 7, 0},
        {"Ясли № 07", "4219900", 0, 0},                  // "207" does not hold "07"; no group of the article
        {"Лицей № 99", "4529901", 0, 4},                 // in the article's group, a name ending with 99
        {"Неизвестное", "4529901", 0, 2},                // no digits: the group is the suggestion
        {"Центр 99", "0000000", 0, 4},                   // no group: ending with 99 anywhere
    };
    for (const TCase& c : cases) {
        // Starts at a value no case expects, so a search that returns without setting the
        // suggestion fails even where 0 is the right answer.
        int suggested = -1;
        // The call fills the suggestion as it returns, so it has to stand in a statement before
        // the check of that suggestion. EXPECT rather than ASSERT lets the remaining cases run
        // after a failed one.
        EXPECT_EQ(Interchange::FindInstitution(parties, QString::fromUtf8(c.Name), QString::fromUtf8(c.Article), suggested), c.Id)
            << c.Name;
        EXPECT_EQ(suggested, c.Suggested) << c.Name;
    }
}

// The flag chooses the storage, dBASE when true and Firebird when false; the helpers below are
// written once for both. The base depends on the template parameter, so its members are reached
// through "this->" or the full base name, otherwise the compiler does not look for them there.
template <bool Dbf>
class AppropriationsLoad : public TInterchangeSuite<Dbf>
{
public:
    void SetUp() override
    {
        // The base goes first, because the books are prepared on the host it provides.
        TInterchangeSuite<Dbf>::SetUp();
        // Runs before each test, so the accounts a load adds are checked against the same starting
        // books every time.
        B = PrepareAppropriationBooks(this->Host());
    }
    void TearDown() override
    {
        // The route is reached through a static function and outlives the loader and the test. The
        // handlers set by the tests capture locals or the fixture by reference, so one left behind
        // would be called with dead objects by the next load that asks for a choice.
        TLoadDocument::ChooseCounterpartyRoute() = nullptr;
        TInterchangeSuite<Dbf>::TearDown();
    }

    // Ids of the prepared institutions and kinds of limit. The expected rows are put together from
    // them, so no test depends on the numbers the database happens to give.
    TAppropriationBooks B;
    QString Xls(const char* name) { return StatementFiles().filePath(QString::fromUtf8(name)); }
    // Gives one string per stored row, its columns joined with "|" in the order listed below. The
    // expected strings in the tests follow that order, so a column added or moved here must be
    // added or moved in each of them.
    QStringList StoredAppropriationRows(int id)
    {
        // SUM_ and SUMCHASG_ are both read because the two layouts fill different ones:
        // appropriations_a.xls gives 5000.00 and 0.00, while appropriations.xls gives 0.00 and,
        // for its first row, 1250.75. Reading both also shows that the other column stays at zero.
        return StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2208"), id,
                             {"NPP_", "IDKAG_", "IDLIMKIND_", "IFIN_", "KCSR_", "LS_", "ORIGDESCR_", "SUM_", "SUMCHASG_"});
    }
    // "OWNER|CODE|DESCR" of the accounts of a number in the accounts book.
    QStringList Accounts(const char* number)
    {
        // Reads through the program's own data set, in contrast to the document rows, and a new
        // set is opened at each call, so the answer includes what a load has just written.
        TDnDataSet set(nullptr, kAccounts);
        // The number is compared as text, so a leading zero counts: "3245000034" is looked up as
        // the workbook has it and would not match "03245000034".
        set.AddCondition(QStringLiteral("STHET_ = '%1'").arg(QString::fromUtf8(number)), true);
        // Open is tried only when the set is ready. ASSERT cannot be used here, since it needs a
        // function returning void, so a set that does not open is reported as a failure and the
        // code goes on.
        EXPECT_TRUE(set.IsReady && set.Open());
        QStringList out;
        // The values are trimmed so that blanks padding a stored field do not make the two
        // storages differ. A new account of the kindergarten reads as its owner's id followed by
        // "|001|Внебюджетный счет".
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            out << QString::number(RefIdOf(set.GetFieldValue(QStringLiteral("_OWNER_")))) + '|' +
                       set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + '|' +
                       set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        // An empty list means that no account has the number; the tests use this to show that
        // nothing was added.
        return out;
    }
};

using AppropriationsLoadFb = AppropriationsLoad<false>;
using AppropriationsLoadDbf = AppropriationsLoad<true>;

}  // namespace

#define APPROPRIATIONS_LOAD_TESTS(Suite)                                                                               \
    TEST_F(Suite, AStopDuringTheLoadLeavesNeitherDocumentNorAccount)                                                  \
    {                                                                                                                  \
        const int before = this->Documents(kAppropriations);                                                           \
        TLoadDocument loader;                                                                                          \
        TLoadDocument::ChooseCounterpartyRoute() = [this, &loader](const QString&, int) {                              \
            loader.RequestStop();                                                                                      \
            return this->B.School5;                                                                                    \
        };                                                                                                             \
        TScriptedMessageBoxes boxes({IDYES});                                                                          \
        EXPECT_FALSE(loader.LoadFromFile(nullptr, this->Xls("appropriations_a.xls"), kAppropriations));                \
        EXPECT_EQ(loader.LastError, "Процесс прерван пользователем!");                                                 \
        EXPECT_EQ(this->Documents(kAppropriations), before);                                                           \
        EXPECT_TRUE(this->Accounts("03245000062").isEmpty()) << "the account added before the stop is not written";  \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, InstitutionsAreFoundOrChosenAndTheirNewAccountsWrittenWithTheDocument)                             \
    {                                                                                                                  \
        QStringList asked;                                                                                             \
        QList<int> suggestions;                                                                                        \
        TLoadDocument::ChooseCounterpartyRoute() = [&](const QString& addition, int suggested) {                       \
            asked << addition;                                                                                         \
            suggestions << suggested;                                                                                  \
            return addition.contains("Лицей") ? suggested : 0;                                                         \
        };                                                                                                             \
        TLoadDocument loader;                                                                                          \
        TScriptedMessageBoxes boxes({IDYES});                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, this->Xls("appropriations.xls"), kAppropriations)) << loader.LastError.toStdString(); \
        ASSERT_EQ(boxes.Asked().size(), 1u);                                                                           \
        EXPECT_EQ(boxes.Asked()[0].Text, "Осуществлять поиск по учреждениям?");                                        \
        EXPECT_EQ(boxes.Asked()[0].Caption, "Загрузка ассигнований");                                                  \
        EXPECT_EQ(asked, QStringList({" поиск \"Лицей № 99\" (4529901)", " поиск \"Неизвестное учреждение\" (4529901)"})); \
        EXPECT_EQ(suggestions, QList<int>({this->B.Lyceum, this->B.Group}));                                           \
        const QString s5 = QString::number(this->B.School5), heat = QString::number(this->B.Heat);                     \
        const QString power = QString::number(this->B.Power), water = QString::number(this->B.Water);                 \
        const QStringList expected = {                                                                                 \
            "1|" + s5 + "|" + heat + "|БТ|4529901|03245000012|Школа № 5|0.00|1250.75",                                 \
            "2|" + s5 + "|" + power + "|БТ|4529901|03245000012|Школа № 5|0.00|40.00",                                  \
            "3|" + QString::number(this->B.Kindergarten) + "|" + water + "|ВБ|4219900|03245000023|МДОУ д/с 12|0.00|300.00", \
            "4|" + QString::number(this->B.Gymnasium) + "|" + heat + "|ВБ|4529901|3245000034|Гимназия  № 7|0.00|70.50", \
            "5|" + QString::number(this->B.Lyceum) + "|" + power + "|БТ|4529901|03245000042|Лицей № 99|0.00|99.00"};  \
        EXPECT_EQ(this->StoredAppropriationRows(loader.LoadedDocumentId), expected);                                   \
        /* new accounts numbered per owner; the kind of account by its last digit */                                 \
        EXPECT_EQ(this->Accounts("03245000023"), QStringList({QString::number(this->B.Kindergarten) + "|001|Внебюджетный счет"})); \
        EXPECT_EQ(this->Accounts("3245000034"), QStringList({QString::number(this->B.Gymnasium) + "|002|Внебюджетный счет"})); \
        EXPECT_EQ(this->Accounts("03245000042"), QStringList({QString::number(this->B.Lyceum) + "|001|Бюджетный счет"})); \
        EXPECT_TRUE(this->Accounts("03245000052").isEmpty());                                                          \
        const QString monitor = this->Messages.join('\n');                                                             \
        EXPECT_EQ(this->Messages.filter("03245000052=Неизвестное учреждение").size(), 1) << monitor.toStdString();     \
        EXPECT_TRUE(monitor.contains("Неверная сумма - 12,5,0")) << monitor.toStdString();                             \
        EXPECT_FALSE(monitor.contains("03245000015")) << "an account ending with 5 is passed over without a word";    \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WithoutTheSearchAnUnknownAccountIsListedOnceAndTheFirstLayoutFillsTheSum)                          \
    {                                                                                                                  \
        TLoadDocument::ChooseCounterpartyRoute() = [](const QString&, int) -> int {                                    \
            ADD_FAILURE() << "no choice without the search";                                                           \
            return 0;                                                                                                  \
        };                                                                                                             \
        auto doc = NewDocument(kAppropriations, QDate(2024, 1, 1), QStringLiteral("А-1"), 0);                         \
        ASSERT_TRUE(doc->Loaded);                                                                                      \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));                                           \
        for (int pass = 0; pass < 2; ++pass) {                                                                         \
            TLoadDocument loader;                                                                                      \
            TScriptedMessageBoxes boxes({IDNO});                                                                       \
            ASSERT_TRUE(loader.LoadFromFile(doc.get(), this->Xls("appropriations_a.xls"), QString())) << loader.LastError.toStdString(); \
        }                                                                                                              \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        /* loaded twice into the document: its own row takes the second amount */                                    \
        EXPECT_EQ(this->StoredAppropriationRows(id),                                                                   \
                  QStringList({"1|" + QString::number(this->B.School5) + "|" + QString::number(this->B.Water) +        \
                               "|БТ|4529901|03245000012|Школа № 5|5000.00|0.00"}));                                    \
        EXPECT_EQ(this->Messages, QStringList({"03245000062=Школа № 6", "03245000062=Школа № 6"}));                    \
        EXPECT_TRUE(this->Accounts("03245000062").isEmpty());                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WithoutTheRightOnTheAccountsBookNoInstitutionIsSoughtAndNoAccountAdded)                             \
    {                                                                                                                  \
        TLoadDocument::ChooseCounterpartyRoute() = [](const QString&, int) -> int {                                    \
            ADD_FAILURE() << "no choice without the right to add the account";                                         \
            return 0;                                                                                                  \
        };                                                                                                             \
        this->Host().WriteRightHook = [](const QString& key) { return key != kAccounts; };                              \
        TLoadDocument loader;                                                                                          \
        TScriptedMessageBoxes boxes({IDYES});                                                                          \
        const bool ok = loader.LoadFromFile(nullptr, this->Xls("appropriations_a.xls"), kAppropriations);              \
        this->Host().WriteRightHook = nullptr;                                                                         \
        ASSERT_TRUE(ok) << loader.LastError.toStdString();                                                             \
        EXPECT_TRUE(this->Accounts("03245000062").isEmpty());                                                          \
        EXPECT_EQ(this->Messages.filter("нет права добавлять счета").size(), 1) << this->Messages.join('\n').toStdString(); \
        EXPECT_EQ(this->Messages.filter("03245000062=Школа № 6").size(), 1);                                           \
        EXPECT_EQ(this->StoredAppropriationRows(loader.LoadedDocumentId).size(), 1);                                   \
    }

// Both storages must give the same rows, account codes and messages. The last digit of an account
// decides its kind: 03245000012 ends with 2 and is budget money (БТ), 03245000023 and 3245000034
// end with 3 and 4 and are not (ВБ). Codes run per owner, so the gymnasium's new account is 002
// while the lyceum's is 001. A handler returning 0 declines the choice: 03245000052 then gets no
// account and no row, only a message. In the test with two loads a message appears twice, once for
// each load.
APPROPRIATIONS_LOAD_TESTS(AppropriationsLoadFb)
APPROPRIATIONS_LOAD_TESTS(AppropriationsLoadDbf)
