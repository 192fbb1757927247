// The institution exchange file through the loader on both storages: fixture files written by a
// python3 script from the format alone; the estimate loaded from the journal's road into a new
// document dated and named by its header; the proposed limits
// loaded into an open document (counterparty by INN, contract by owner and code, the basis set
// once); files cut short, with a wrong number, a block of another form, a block without one of its
// markers, without the end of the header or of another version load nothing.

#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"

#include <QSet>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {

// Kind handed to LoadFromFile when no document is open; the loader then makes the document itself
// and leaves its id in LoadedDocumentId, and the rows are checked in DOCT2204. The same string is
// the key for FormCode and for counting the stored documents. An unknown КОСГУ code such as 297 is
// only reported and the load still succeeds, whereas a malformed number such as "12,50" stops the
// load and no document is added.
const QString kEstimate = QStringLiteral("ДИ_ФР_СМЕТА");
// Kind of the document that the limits test creates and stores before loading. There LoadFromFile
// gets the open document and an empty kind, so this name reaches only NewDocument. The rows are
// checked in DOCT2206 after a second ApplyDocument, because the load fills the open document and
// the check reads the stored columns.
const QString kLimits = QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ");

// Fixture of the loader tests for one storage, chosen by Dbf. The book rows that the exchange
// files refer to are added once per host kind and their ids kept in static tables, which the tests
// read by the same Host().Kind. Because the base depends on the template parameter, its members
// have to be reached through this-> inside the class.
template <bool Dbf>
class ExchangeLoad : public TInterchangeSuite<Dbf>
{
protected:
    // Runs before each test, but adds rows only the first time a host kind is met. Later tests of
    // the suite rely on the same rows and ids. If every test added them again, codes like УЧР7 and
    // the supplier's INN would occur several times, and a lookup by code or INN could land on a
    // row other than the one whose id is kept here.
    void SetUp() override
    {
        // The base prepares its part before Host() is used below to add rows, so this call has to
        // stay first.
        TInterchangeSuite<Dbf>::SetUp();
        // A function-local static outlives the fixture object, which GoogleTest creates anew for
        // each test. Each instantiation of the template has its own set, so preparing one suite
        // does not mark the other as prepared.
        static QSet<QString> prepared;
        auto& host = this->Host();
        // Adds one counterparty and returns its id. The code is also written as the description,
        // which is why the question in the limits test names the institution as "УЧР7" (код
        // "УЧР7"). A different description here would change that expected text.
        auto party = [&host](const char* code, const char* inn) {
            return host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                                                                          {QStringLiteral("DESCR_"), QString::fromUtf8(code)},
                                                                          {QStringLiteral("INN_"), QString::fromUtf8(inn)},
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        };
        // The kind is marked before the rows are added, so the block is entered once per kind even
        // if one of the additions goes wrong; it is not tried again by the next test.
        if (!prepared.contains(host.Kind)) {
            prepared.insert(host.Kind);
            // The institution the loaded estimate must end up with in _IDKAG_, and the one set by
            // hand in the limits document. It has no INN: the messages and the file refer to
            // institutions by code.
            Institution[host.Kind] = party("УЧР7", "");
            // The code that the limits file gives as its sender. The file's name ends in УЧР7, yet
            // the loader asks about УЧР8, so the question depends on the contents and not on the
            // extension. After "Да" the document still keeps УЧР7.
            Other[host.Kind] = party("УЧР8", "");
            // Found by its INN, not by its code, when the proposed limits are loaded. Both
            // expected limit rows carry this id in IDKAG_, so the number has to stay equal to the
            // one in the file.
            Supplier[host.Kind] = party("ПОСТ1", "7712345678");
            // Must come after the supplier, whose id goes into OWNER_. A contract is looked up by
            // owner and code together, so Д-15 under another owner would not match. The first
            // limits row expects this id in IDDOG_; the second expects 0, a row without a
            // contract.
            Contract[host.Kind] = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                              {{QStringLiteral("CODE_"), QStringLiteral("Д-15")},
                                               {QStringLiteral("DESCR_"), QStringLiteral("Договор теплоснабжения")},
                                               {QStringLiteral("OWNER_"), Supplier[host.Kind]},
                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        }
    }

public:
    // Ids by host kind, static so that they survive from the test that added the rows to the later
    // ones. Reading a missing kind with operator[] quietly inserts 0, which in the expected rows
    // would look like an empty reference, so the keys must be the same Kind that SetUp used.
    static inline QHash<QString, int> Institution, Other, Supplier, Contract;
    // The names hold Cyrillic extensions such as .УЧР7, so the literal is decoded explicitly as
    // UTF-8 before it is joined to the fixture directory.
    QString File(const char* name) { return ExchangeFiles().filePath(QString::fromUtf8(name)); }
    // Looks up the code of a document kind, which the estimate test expects in FORMID_ of every
    // stored row. Taking it from the table of kinds keeps the number out of the expected strings.
    // Without the table or the kind the result is empty, so the row comparison fails instead of
    // the test crashing.
    QString FormCode(const QString& kind)
    {
        TDnDataSet* kinds = DocumentKinds();
        // The order matters: the null check guards the search, and a successful search puts the
        // data set on the record from which _CODE_ is then read. Trimming drops the blanks that
        // pad a fixed-width character column, which would otherwise spoil the comparison.
        return kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), false, cds::LocateDefault)
                   ? DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_CODE_"))).trimmed()
                   : QString();
    }
};

using ExchangeLoadFb = ExchangeLoad<false>;
using ExchangeLoadDbf = ExchangeLoad<true>;

}  // namespace

// TEST_F needs a concrete fixture class, so the three tests are written once as a macro and
// expanded for each storage. Comments inside must be of the block form: the continued lines are
// joined into one, and a line comment would swallow the rest. Lists in braces given to EXPECT_EQ
// need outer parentheses, since their commas would otherwise split the macro's arguments. The
// scripted answers stand in for the user at message boxes; the limits test first answers "Нет" in
// an inner scope and checks that rows and date are untouched, then answers "Да" for the same
// document.
#define EXCHANGE_LOAD_TESTS(Suite)                                                                                     \
    TEST_F(Suite, AnEstimateFileMakesADocumentDatedAndNamedByItsHeader)                                               \
    {                                                                                                                  \
        const QString kind = this->Host().Kind;                                                                        \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, this->File("FR240331.УЧР7"), kEstimate)) << loader.LastError.toStdString(); \
        EXPECT_EQ(loader.ReaderKind, Interchange::rkExchangeFile);                                                     \
        const int id = loader.LoadedDocumentId;                                                                        \
        ASSERT_GT(id, 0);                                                                                              \
        TDocument doc(nullptr, QString(), id);                                                                         \
        EXPECT_EQ(doc.JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 3, 31));                         \
        EXPECT_EQ(RefIdOf(doc.JournalValue(QStringLiteral("_IDKAG_"))), this->Institution[kind]);                      \
        const QString form = this->FormCode(kEstimate);                                                                \
        EXPECT_EQ(StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2204"), id,                               \
                                {"NPP_", "IDKOSGU_", "IDPPP_", "SUM_", "SUMVB_", "FORMID_"}),                          \
                  (QStringList{"1|" + QString::number(this->Code(kEkr, "298")) + '|' + QString::number(this->Code(kPpp, "975")) + \
                                   "|1500.50|20.00|" + form,                                                           \
                               "2|0|0|-3.25|0.00|" + form}))                                                            \
            << "ИФ is no attribute of the estimate's rows: the line is passed over";                                  \
        const QString said = this->Messages.join('\n');                                                                \
        EXPECT_TRUE(said.contains("строка 19: код \"297\" не найден в справочнике \"СПРАВОЧНИК.КОСГУ\"")) << said.toStdString(); \
        /* a file of the header alone makes an empty document */                                                     \
        TLoadDocument empty;                                                                                           \
        ASSERT_TRUE(empty.LoadFromFile(nullptr, this->File("header_only.txt"), kEstimate)) << empty.LastError.toStdString(); \
        EXPECT_TRUE(StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2204"), empty.LoadedDocumentId, {"NPP_"}).isEmpty()); \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, ProposedLimitsLoadIntoAnOpenDocumentWithTheirCounterpartyContractAndBasis)                          \
    {                                                                                                                  \
        const QString kind = this->Host().Kind;                                                                        \
        auto doc = NewDocument(kLimits, QDate(2024, 1, 10), QStringLiteral("Л-1"), 0);                                \
        ASSERT_TRUE(doc->Loaded);                                                                                      \
        SetValue(doc->JournalRecord, "_IDKAG_", cds::Value(this->Institution[kind]));                                  \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));                                            \
        {                                                                                                              \
            /* the file names another institution: "Нет" loads nothing */                                            \
            TScriptedMessageBoxes answers({IDNO});                                                                     \
            TLoadDocument refused;                                                                                     \
            EXPECT_FALSE(refused.LoadFromFile(doc.get(), this->File("KL240331.УЧР7"), QString()));                     \
            ASSERT_EQ(answers.Asked().size(), 1u);                                                                     \
            EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Файл сформирован учреждением с кодом \"УЧР8\", а документ относится " \
                                                              "к учреждению \"УЧР7\" (код \"УЧР7\").\r\nЗагрузить файл в этот документ?")); \
            EXPECT_EQ(doc->Rows->RecordCount(), 0);                                                                    \
            EXPECT_EQ(doc->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 1, 10));                    \
        }                                                                                                              \
        TScriptedMessageBoxes answers({IDYES});                                                                        \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(doc.get(), this->File("KL240331.УЧР7"), QString())) << loader.LastError.toStdString(); \
        EXPECT_EQ(doc->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 3, 31));                        \
        EXPECT_EQ(RefIdOf(doc->JournalValue(QStringLiteral("_IDKAG_"))), this->Institution[kind])                      \
            << "an institution already set stays";                                                                    \
        EXPECT_EQ(RefIdOf(doc->JournalValue(QStringLiteral("_IDDOCOSN_"))), 57) << "the first ЛИМИТЫ sets the basis";  \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const QString party = QString::number(this->Supplier[kind]);                                                   \
        EXPECT_EQ(StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2206"), id,                               \
                                {"NPP_", "IDKAG_", "IDDOG_", "IFIN_", "SUMJAN_", "SUMNJAN_", "SUMTAX_", "SUMFEB_"}),    \
                  (QStringList{"1|" + party + '|' + QString::number(this->Contract[kind]) + "|БТ|100.00|12.50|8.00|0.00",  \
                               "2|" + party + "|0||0.00|0.00|0.00|7.00"}));                                            \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, FilesCutShortWrongOrOfAnotherVersionLoadNothing)                                                     \
    {                                                                                                                  \
        const struct { const char* File; const char* Error; } cases[] = {                                             \
            {"cut.txt", "Файл \"cut.txt\", строка 23: нет строки \"$$$\", которой кончается файл: файл обрезан"},      \
            {"other_form.txt", "Файл \"other_form.txt\", строка 14: В данный документ (2204) невозможно загрузить форму c ID = \"9999\""}, \
            {"no_hash.txt", "Файл \"no_hash.txt\", строка 16: в блоке строки, начатом в строке 14, нет строки \"###\""}, \
            {"no_at.txt", "Файл \"no_at.txt\", строка 12: в блоке строки, начатом в строке 9, нет строки \"@@@\""},  \
            {"loose_attributes.txt", "Файл \"loose_attributes.txt\", строка 15: в блоке строки, начатом в строке 14, нет строки \"###\""}, \
            {"two_lines.txt", "Файл \"two_lines.txt\" содержит меньше трех строк"},                                  \
            {"bad_number.txt", "Файл \"bad_number.txt\", строка 11: Ошибка в значении показателя СУММА: \"12,50\""},   \
            {"no_header_end.txt", "Файл \"no_header_end.txt\", строка 9: нет строки \"&&&\""}};                        \
        const int before = this->Documents(kEstimate);                                                                 \
        for (const auto& c : cases) {                                                                                  \
            TLoadDocument loader;                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->File(c.File), kEstimate)) << c.File;                       \
            EXPECT_TRUE(loader.LastError.startsWith(QString::fromUtf8(c.Error))) << loader.LastError.toStdString();    \
        }                                                                                                              \
        EXPECT_EQ(this->Documents(kEstimate), before);                                                                 \
        {                                                                                                              \
            TScriptedMessageBoxes answers({IDNO});                                                                     \
            TLoadDocument loader;                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->File("other_version.txt"), kEstimate));                   \
            ASSERT_EQ(answers.Asked().size(), 1u);                                                                     \
            EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Внимание!"));                                       \
            EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Не совпадают версии программы!\r\nСформирован в версии 0.0.0.1 (01.01.2001), " \
                                                              "текущая версия ") + OwnProgramVersion() +              \
                                                   QStringLiteral("\r\nПродолжить загрузку?"));                       \
        }                                                                                                              \
        EXPECT_EQ(this->Documents(kEstimate), before) << "\"Нет\" loads nothing";                                     \
        TScriptedMessageBoxes answers({IDYES});                                                                        \
        TLoadDocument loader;                                                                                          \
        EXPECT_TRUE(loader.LoadFromFile(nullptr, this->File("other_version.txt"), kEstimate)) << loader.LastError.toStdString(); \
        EXPECT_EQ(this->Documents(kEstimate), before + 1);                                                             \
    }

// Within an expansion every assertion reports this one line, so the texts streamed after a failed
// check are what tell the cases apart. The tests of a suite share its storage, and the estimate
// test alone leaves two documents behind; the last test therefore compares the count with the one
// taken at its start. It must not change after the eight broken files and the "Нет", and must grow
// by exactly one after the "Да".
EXCHANGE_LOAD_TESTS(ExchangeLoadFb)
EXCHANGE_LOAD_TESTS(ExchangeLoadDbf)
