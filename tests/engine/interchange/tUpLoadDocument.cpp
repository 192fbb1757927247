// The exchange file writer on both storages: an estimate of three rows (numbered out of order)
// written as the golden file byte for byte apart from the version and the day of writing, checked
// by iconv, od, a python3 grammar check, and read back by the loader into the head organisation's
// estimate with the same rows (isql-fb, python3-dbfread); the failures of the writer with their
// texts, and nothing on the disk after any of them (an older file of the name kept).

#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uUpLoadDocument.h"
#include "shell/console/uAppConsole.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;
using Interchange::TUpLoadDocument;

namespace {

// Document kind of the estimates. Rows of this kind are read back from DOCT2204 with 2204 in
// FORMID_, and the names of its files start with FR, so the expected texts further down depend on
// this value.
const QString kEstimateKind = QStringLiteral("ДИ_ФР_СМЕТА");
// Directory that receives the detail row 001. The first golden row refers to it through
// _IDDKOSGU_, which makes that row the one with every reference filled.
const QString kDetail = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");

// Returns the raw bytes with no text mode, so the CR LF pairs stay visible to the comparisons. A
// file that can't be opened gives an empty array, the same as an empty file; the caller notices it
// by comparing the number of lines or the content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the command through sh -c, so the callers can use pipes and quoted paths. Standard output
// comes first and standard error is appended to it, so a complaint from a checker lands in the
// compared text and shows up in the failure message.
QString Shell(const QString& command, int* code = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // Waits at most 60 seconds, since the default of QProcess is 30. The result isn't looked at:
    // the callers judge by the text and, where they ask for it, by the exit code.
    p.waitForFinished(60000);
    // For a pipeline this is the exit code of its last command, as sh reports it. That is why the
    // od check compares text alone, while the iconv and python3 checks look at the code too.
    if (code)
        *code = p.exitCode();
    // The output is decoded as UTF-8, which is why iconv is told to convert to UTF-8 before its
    // text is compared with Cyrillic literals.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Fixture of the writer's tests, with the storage chosen by Dbf. Because the base depends on the
// template parameter, inherited names are reached through this->. The directory rows are shared by
// the tests of one storage, while the folder, the captions and the cancel switch belong to a
// single test, as Google Test builds a new fixture object for each.
template <bool Dbf>
class UpLoad : public TInterchangeSuite<Dbf>
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, because everything below works on Host().
        TInterchangeSuite<Dbf>::SetUp();
        auto& host = this->Host();
        // Remembers the host kinds whose directory rows exist already, so that the second test of
        // a suite doesn't add them again. Being a static of a template member, the set is separate
        // for UpLoad<false> and UpLoad<true>, just like the id maps it guards.
        static QSet<QString> prepared;
        if (!prepared.contains(host.Kind)) {
            prepared.insert(host.Kind);
            // Adds a legal entity and returns its id. The vso argument goes to CODEVSO_, the value
            // that ends up as the extension of the file: with "0123" the estimate of 15 March 2009
            // becomes FR090315.0123.
            auto entity = [&host](const char* code, const char* vso) {
                return host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(code)},
                                                                         {"CODEVSO_", QString::fromUtf8(vso)}, {"ELEMENT_", "1"}});
            };
            // Adds a counterparty and returns its id. The INN may be empty, which is what the case
            // of the missing INN is built on.
            auto party = [&host](const char* code, const char* name, const char* inn) {
                return host.AddRow(kParties, {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(name)},
                                              {"INN_", QString::fromUtf8(inn)}, {"ELEMENT_", "1"}});
            };
            // Three entities that differ in the reporting code alone: one usable, one empty, and
            // one with a slash that can't stand in a file name. The last two each lead to an error
            // text of their own.
            Entity[host.Kind] = entity("Школа", "0123");
            NoCode[host.Kind] = entity("Гимназия", "");
            BadCode[host.Kind] = entity("Лицей", "01/23");
            // This counterparty has the same code, "0123", as the reporting code of the first
            // entity. The head organisation's estimate points to it by _IDKAG_ before the written
            // file is loaded into that estimate.
            Head[host.Kind] = party("0123", "Школа № 1", "");
            // The complete counterparty: its INN and name are expected word for word in the debts
            // file, as INN 7701000001 and the name on the line after the marker of their own
            // fields.
            Supplier[host.Kind] = party("П-9", "ООО Тепло", "7701000001");
            // Has a name but no INN. The expected error quotes both its code and its name, П-10
            // "ООО Вода", so changing them here means changing that text too.
            NoInn[host.Kind] = party("П-10", "ООО Вода", "");
            Detail[host.Kind] = CodeOrAdd(host, kDetail, "001", "Питание");
            // Comes after the last directory row is added, so that the console's cached data sets
            // are refreshed with all of them in place. AppConsole() may give null, and then there
            // is nothing to refresh.
            if (TAppConsole* console = AppConsole())
                console->RefreshCachedDataSets();
        }
        // Done for each test, outside the block that runs once, because TearDown puts the previous
        // name back after each test. The old name must be saved before it is overwritten.
        if (TAppConsole* console = AppConsole()) {
            SavedUser = console->CurrentUserName;
            console->CurrentUserName = QStringLiteral("Иванова");
        }
        // Type 1 is the starting point of every test, the institution that writes its own
        // documents. The tests switch to 0 to act as the head organisation, which is identified by
        // the document's counterparty instead.
        SetOrgType(host, 1);
        // Answers the choice of the folder in place of a dialog. The lambda captures this, so it
        // must not outlive the fixture object; TearDown clears it. Cancel is read at the time of
        // the call, so a test can change it between two uploads.
        TUpLoadDocument::ChooseFolderRoute() = [this](const QString& caption, const QString&, bool* cancelled) {
            // Recorded before the cancel switch is looked at, so the list also counts cancelled
            // choices. The golden test compares the whole list and thereby checks that the folder
            // is asked for exactly once.
            Captions << caption;
            *cancelled = Cancel;
            // A cancelled choice gives an empty path together with the flag, an accepted one gives
            // the test's own temporary directory.
            return Cancel ? QString() : Folder.path();
        };
    }
    void TearDown() override
    {
        // Removes the lambda before the fixture object it points to is destroyed.
        TUpLoadDocument::ChooseFolderRoute() = nullptr;
        // Needed although the tests call SetOrgType themselves: the golden test ends as the head
        // organisation, and a failed ASSERT can leave any test halfway with type 0.
        SetOrgType(this->Host(), 1);
        if (TAppConsole* console = AppConsole())
            console->CurrentUserName = SavedUser;
        // The base goes last because the lines above still use Host().
        TInterchangeSuite<Dbf>::TearDown();
    }

public:
    // Row ids by host kind. They are static because SetUp adds the rows once while every test gets
    // a new fixture object; plain members would be empty in the second test. Each storage has its
    // own set, as the statics belong to the instantiation.
    static inline QHash<QString, int> Entity, NoCode, BadCode, Head, Supplier, NoInn, Detail;
    // A new directory for each test, deleted with the fixture object. Starting empty is what lets
    // the tests compare the complete list of files after an upload.
    QTemporaryDir Folder;
    // Captions passed to the folder choice, in the order of the calls.
    QStringList Captions;
    // Set to true by a test to make the next folder choice a cancelled one; false again lets the
    // following upload through.
    bool Cancel = false;
    QString SavedUser;

    using TRow = QList<std::pair<const char*, cds::Value>>;
    // Adds one row to the document and posts it. The ASSERT inside leaves this function alone, not
    // the calling test: a row that fails to post is reported here, and the test then goes on
    // without it.
    void Add(TDocument& doc, const TRow& values)
    {
        doc.Rows->Insert();
        // Ties the row to its document by the journal's id. It is set before the caller's values,
        // so a row list that names _CONNECT_ would override it.
        doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), doc.JournalValue(QStringLiteral("_ID_")));
        for (const auto& [key, value] : values)
            doc.Rows->SetFieldValue(QString::fromLatin1(key), value);
        ASSERT_TRUE(doc.Rows->Post());
    }
    // The estimate of the golden file: rows numbered 2, 1, 3 in the order they are added.
    std::unique_ptr<TDocument> Estimate(int entity)
    {
        // The date, 15 March 2009, is part of the expected file name (090315) and is what the head
        // organisation's estimate, created with 1 April, must show after loading.
        auto doc = NewDocument(kEstimateKind, QDate(2009, 3, 15), QStringLiteral("С-1"), entity);
        // Ids of the classification codes on this host. The golden test looks up the same codes
        // again to build the expected rows, so both places must name the same ones.
        const int ppp = this->Code(kPpp, "975"), fkr = this->Code(kFkr, "0709"), kcsr = this->Code(kKcsr, "4529901"),
                  kvr = this->Code(kKvr, "011"), kosgu = this->Code(kEkr, "298");
        const QString k = this->Host().Kind;
        // Row 2 has no KOSGU reference, no detail and no second sum, which read back as 0, 0 and
        // 0.00; its sum checks the minus sign, -12.00. The arbitrary text in _FORMID_ must not
        // reach the result: the stored row reads 2204 there.
        Add(*doc, {{"_NPP_", 2}, {"_IDPPP_", ppp}, {"_IDFKR_", fkr}, {"_IDKCSR_", kcsr}, {"_IDKVR_", kvr}, {"_SUM_", -12.0},
                   {"_FORMID_", QStringLiteral("что угодно")}});
        // Added second but numbered 1, so it must come first in the file and in the stored rows.
        // It is the fully filled row, and 1234.5 has to appear with two decimals, as 1234.50.
        Add(*doc, {{"_NPP_", 1}, {"_IDPPP_", ppp}, {"_IDFKR_", fkr}, {"_IDKCSR_", kcsr}, {"_IDKVR_", kvr}, {"_IDKOSGU_", kosgu},
                   {"_IDDKOSGU_", Detail[k]}, {"_SUM_", 1234.5}, {"_SUMVB_", 20.0}});
        // Nearly empty: just the KOSGU reference and 0.05 in the second sum. It reads back as
        // 3|0|0|0|0, then the KOSGU id, then 0|0.00|0.05, so empty references must stay in their
        // columns and not shift the others.
        Add(*doc, {{"_NPP_", 3}, {"_IDKOSGU_", kosgu}, {"_SUMVB_", 0.05}});
        return doc;
    }
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would be
    // noticed.
    QStringList FolderFiles() { return QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden); }
    // Writes the document; false with the writer's text.
    bool Write(TDocument* doc, QString* error = nullptr, TUpLoadDocument* out = nullptr)
    {
        // A new writer for each call, so that no error text, file name or cancel flag of an
        // earlier upload can show through.
        TUpLoadDocument writer;
        const bool ok = writer.Upload(doc);
        // Filled on success too, so the variable doesn't keep the text of a previous call.
        if (error)
            *error = writer.FErrorText;
        if (out) {
            // Hands over the folder, the name and the cancel flag one by one. The error text isn't
            // among them; a caller that needs it passes the error pointer.
            out->FFolder = writer.FFolder;
            out->FFileName = writer.FFileName;
            out->FCancelled = writer.FCancelled;
        }
        return ok;
    }
};

using UpLoadFb = UpLoad<false>;
using UpLoadDbf = UpLoad<true>;

}  // namespace

// A macro, as TEST_F takes a concrete class and both storages need the same bodies. Inner comments
// must stay in the block form: a line comment would swallow the continued lines. The golden test
// skips indexes 1 and 3, the version and the day, and checks them separately; their expected texts
// end with CR because the split is at LF. In the second test the failing debts rows follow a good
// row 1, so the writer fails midway. The older file holds "old" until all failures are done; the
// last upload then gets the same name, as 15 March becomes 31 March.
#define UPLOAD_TESTS(Suite)                                                                                           \
    TEST_F(Suite, AnEstimateIsWrittenAsTheGoldenFileAndReadBackByTheHeadOrganisation)                                  \
    {                                                                                                                 \
        const QString kind = this->Host().Kind;                                                                       \
        auto doc = this->Estimate(this->Entity[kind]);                                                                \
        TUpLoadDocument written;                                                                                      \
        QString error;                                                                                                \
        ASSERT_TRUE(this->Write(doc.get(), &error, &written)) << error.toStdString();                                 \
        EXPECT_EQ(written.FFileName, QStringLiteral("FR090315.0123"));                                                \
        EXPECT_EQ(this->Captions, QStringList{QStringLiteral("Выберете папку для выгрузки")});                        \
        const QString path = QDir(this->Folder.path()).filePath(written.FFileName);                                   \
        EXPECT_EQ(this->FolderFiles(), QStringList{written.FFileName}) << "no temporary file is left";                \
        const QByteArray bytes = ReadAll(path);                                                                       \
        const QByteArray golden = ReadAll(QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/golden/FR090315.0123")); \
        QList<QByteArray> got = bytes.split('\n'), want = golden.split('\n');                                         \
        ASSERT_EQ(got.size(), want.size()) << bytes.toStdString();                                                    \
        for (int i = 0; i < got.size(); ++i)                                                                          \
            if (i != 1 && i != 3)                                                                                     \
                EXPECT_EQ(got[i], want[i]) << "line " << i + 1;                                                       \
        EXPECT_EQ(Win1251ToStr(got[1]), "Версия=" + TUpLoadDocument::OwnVersionText() + "\r");                         \
        EXPECT_EQ(Win1251ToStr(got[3]), "ДатаИнф=" + QDate::currentDate().toString("dd.MM.yyyy") + "\r");              \
        /* the independent checks of the file */                                                                      \
        int code = 0;                                                                                                 \
        const QString utf8 = Shell("iconv -f CP1251 -t UTF-8 '" + path + "'", &code);                                    \
        EXPECT_EQ(code, 0);                                                                                           \
        EXPECT_TRUE(utf8.startsWith(QStringLiteral("ТипФорм=Дебетон+\r\n"))) << utf8.toStdString();                    \
        EXPECT_EQ(Shell("tail -c 5 '" + path + "' | od -c | head -1").simplified(), QStringLiteral("0000000 $ $ $ \\r \\n")); \
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends with CR LF";                          \
        EXPECT_EQ(Shell("python3 " DN_SOURCE_DIR "/tests/engine/interchange/check_exchange_file.py '" + path + "'", &code).trimmed(), \
                  QStringLiteral("ok"));                                                                              \
        /* the head organisation loads it into its own estimate of the institution */                                \
        SetOrgType(this->Host(), 0);                                                                                  \
        auto head = NewDocument(kEstimateKind, QDate(2009, 4, 1), QStringLiteral("Г-1"), this->Entity[kind]);          \
        SetValue(head->JournalRecord, "_IDKAG_", cds::Value(this->Head[kind]));                                       \
        ASSERT_TRUE(head->ApplyDocument(false));                                                                      \
        const int id = RefIdOf(head->JournalValue(QStringLiteral("_ID_")));                                           \
        TLoadDocument loader;                                                                                         \
        ASSERT_TRUE(loader.LoadFromFile(head.get(), path, QString())) << loader.LastError.toStdString();              \
        ASSERT_TRUE(head->ApplyDocument(false));                                                                      \
        EXPECT_EQ(head->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2009, 3, 15));                       \
        const auto n = [](int v) { return QString::number(v); };                                                      \
        const QString ppp = n(this->Code(kPpp, "975")), fkr = n(this->Code(kFkr, "0709")),                             \
                      kcsr = n(this->Code(kKcsr, "4529901")), kvr = n(this->Code(kKvr, "011")), kosgu = n(this->Code(kEkr, "298")); \
        EXPECT_EQ(StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2204"), id,                               \
                                {"NPP_", "IDPPP_", "IDFKR_", "IDKCSR_", "IDKVR_", "IDKOSGU_", "IDDKOSGU_", "SUM_", "SUMVB_", "FORMID_"}), \
                  (QStringList{"1|" + ppp + '|' + fkr + '|' + kcsr + '|' + kvr + '|' + kosgu + '|' + n(this->Detail[kind]) + "|1234.50|20.00|2204", \
                               "2|" + ppp + '|' + fkr + '|' + kcsr + '|' + kvr + "|0|0|-12.00|0.00|2204",      \
                               "3|0|0|0|0|" + kosgu + "|0|0.00|0.05|2204"}));                                  \
    }                                                                                                                 \
                                                                                                                      \
    TEST_F(Suite, FailuresSayWhyAndLeaveNothingOnTheDisk)                                                             \
    {                                                                                                                 \
        const QString kind = this->Host().Kind;                                                                       \
        /* an older file of the name stays as it was */                                                               \
        const QString older = QDir(this->Folder.path()).filePath(QStringLiteral("DK090331.0123"));                    \
        {                                                                                                             \
            QFile f(older);                                                                                           \
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));                                                                \
            f.write("old");                                                                                           \
        }                                                                                                             \
        auto debts = [&](const typename Suite::TRow& row, int entity) {                                               \
            auto doc = NewDocument(kDebts, QDate(2009, 3, 15), QStringLiteral("Д-1"), entity);                         \
            this->Add(*doc, {{"_NPP_", 1}, {"_IDKAG_", this->Supplier[kind]}, {"_SUM_", 5.0}});                        \
            this->Add(*doc, row);                                                                                     \
            return doc;                                                                                               \
        };                                                                                                            \
        const int entity = this->Entity[kind];                                                                        \
        struct TCase                                                                                                  \
        {                                                                                                             \
            const char* What;                                                                                         \
            std::unique_ptr<TDocument> Doc;                                                                           \
            QString Error;                                                                                            \
        };                                                                                                            \
        std::vector<TCase> cases;                                                                                     \
        cases.push_back({"no reporting code", this->Estimate(this->NoCode[kind]),                                     \
                         "Не заполнен код для выгрузки отчетности в параметрах юридического лица"});                   \
        cases.push_back({"a code that is no file name", this->Estimate(this->BadCode[kind]),                         \
                         "Код учреждения \"01/23\" нельзя использовать в имени файла: допустимы только буквы и цифры"}); \
        cases.push_back({"no rows", NewDocument(kEstimateKind, QDate(2009, 3, 15), "С-2", entity), "Нет данных для выгрузки"}); \
        cases.push_back({"no date", this->Estimate(entity), "Не заполнена дата документа"});                          \
        SetValue(cases.back().Doc->JournalRecord, "_DOCDATE_", cds::Value());                                         \
        cases.push_back({"a deleted counterparty", debts({{"_NPP_", 2}, {"_IDKAG_", 999999}}, entity),                \
                         "Неверная ссылка на контрагента. Возможно конрагент был удалён.\r\n№ п/п2"});                 \
        cases.push_back({"no INN", debts({{"_NPP_", 2}, {"_IDKAG_", this->NoInn[kind]}}, entity),                     \
                         "Не заполнен ИНН контрагента П-10 \"ООО Вода\""});                                           \
        cases.push_back({"a line break", debts({{"_NPP_", 2}, {"_IDKAG_", this->Supplier[kind]},                      \
                                                {"_COMMENT_", QStringLiteral("первая\nвторая")}}, entity),            \
                         "Строка № п/п 2, реквизит КОММЕНТАРИЙ: значение содержит перевод строки. Исправьте значение и повторите выгрузку."}); \
        cases.push_back({"a marker", debts({{"_NPP_", 2}, {"_IDKAG_", this->Supplier[kind]},                          \
                                            {"_COMMENT_", QStringLiteral("$$$ конец")}}, entity),                     \
                         "Строка № п/п 2, реквизит КОММЕНТАРИЙ: значение начинается с разделителя \"$$$\". Исправьте значение и повторите выгрузку."}); \
        cases.push_back({"a character of no code page", debts({{"_NPP_", 2}, {"_IDKAG_", this->Supplier[kind]},       \
                                                               {"_COMMENT_", QStringLiteral("Тепло ✓")}}, entity),    \
                         "Строка № п/п 2, реквизит КОММЕНТАРИЙ: значение содержит символы, которых нет в кодировке windows-1251. Исправьте значение и повторите выгрузку."}); \
        for (TCase& c : cases) {                                                                                      \
            QString error;                                                                                            \
            EXPECT_FALSE(this->Write(c.Doc.get(), &error)) << c.What;                                                 \
            EXPECT_EQ(error, c.Error) << c.What;                                                                      \
        }                                                                                                             \
        /* writing a document out needs the right to read its kind */                                                \
        this->Host().ReadRightHook = [](const QString& key) { return key != kEstimateKind; };                          \
        {                                                                                                             \
            QString error;                                                                                            \
            auto doc = this->Estimate(entity);                                                                        \
            EXPECT_FALSE(this->Write(doc.get(), &error));                                                             \
            EXPECT_TRUE(error.startsWith(QStringLiteral("Нет прав на просмотр документов вида"))) << error.toStdString(); \
        }                                                                                                             \
        this->Host().ReadRightHook = nullptr;                                                                         \
        /* a head organisation names the institution by the document's counterparty */                              \
        SetOrgType(this->Host(), 0);                                                                                  \
        {                                                                                                             \
            QString error;                                                                                            \
            auto doc = this->Estimate(entity);                                                                        \
            EXPECT_FALSE(this->Write(doc.get(), &error));                                                             \
            EXPECT_EQ(error, QStringLiteral("Не заполнен код для выгрузки подведомственного учреждения"));            \
        }                                                                                                             \
        SetOrgType(this->Host(), 1);                                                                                  \
        /* a cancelled choice of the folder ends silently */                                                          \
        this->Cancel = true;                                                                                          \
        {                                                                                                             \
            auto doc = this->Estimate(entity);                                                                        \
            TUpLoadDocument out;                                                                                      \
            EXPECT_FALSE(this->Write(doc.get(), nullptr, &out));                                                      \
            EXPECT_TRUE(out.FCancelled);                                                                              \
        }                                                                                                             \
        EXPECT_EQ(this->FolderFiles(), QStringList{QStringLiteral("DK090331.0123")});                                 \
        EXPECT_EQ(ReadAll(older), QByteArray("old"));                                                                 \
        /* the month's last day names a debts file, which replaces the older one whole */                            \
        this->Cancel = false;                                                                                         \
        auto good = debts({{"_NPP_", 2}, {"_IDKAG_", this->Supplier[kind]}, {"_SUM_", 7.5}}, entity);                 \
        QString error;                                                                                                \
        ASSERT_TRUE(this->Write(good.get(), &error)) << error.toStdString();                                          \
        EXPECT_EQ(this->FolderFiles(), QStringList{QStringLiteral("DK090331.0123")});                                 \
        const QString text = Win1251ToStr(ReadAll(older));                                                            \
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nИНН_КОНТРАГЕНТА=7701000001\r\n"))) << text.toStdString();        \
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nНАИМЕНОВАНИЕ_КОНТРАГЕНТА=ООО Тепло\r\n")));                     \
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nИДФОРМЫ=2205\r\n")));                                            \
        EXPECT_TRUE(text.endsWith(QStringLiteral("@@@\r\n$$$\r\n")));                                                 \
    }

// Each line expands to two tests. The suites share no state of the fixture, since UpLoad<false>
// and UpLoad<true> are different classes with their own ids, and the order of the two lines
// doesn't matter to them.
UPLOAD_TESTS(UpLoadFb)
UPLOAD_TESTS(UpLoadDbf)

TEST(UpLoadFormat, IndicatorsAndFileNames)
{
    // The edges of the two-decimal text: -0.001 rounds to zero and must lose its minus, 0.005
    // rounds up to 0.01, and 21474836.48 is 2147483648 hundredths, one more than a signed 32-bit
    // integer can hold, so the sum must not pass through such a type.
    const struct { double Value; const char* Text; } numbers[] = {
        {1234.5, "1234.50"}, {-12, "-12.00"}, {0, "0.00"}, {-0.001, "0.00"}, {0.005, "0.01"}, {21474836.48, "21474836.48"}};
    // The value is streamed into the message because the cases share one assertion, and the line
    // number alone wouldn't tell which of them failed.
    for (const auto& c : numbers)
        EXPECT_EQ(TUpLoadDocument::IndicatorText(c.Value), QString::fromLatin1(c.Text)) << c.Value;
    // A day in the middle of the month, so that a name with the document's own day differs from
    // one with the month's last day.
    const QDate date(2009, 3, 15);
    // The name is a two-letter prefix by kind, the date as yyMMdd, and the code as extension. The
    // estimate keeps its own day, 15.
    EXPECT_EQ(TUpLoadDocument::FileNameOf(QStringLiteral("ДИ_ФР_СМЕТА"), date, "0123"), QStringLiteral("FR090315.0123"));
    // Same date, but a debts file carries the last day of the month, hence 31.
    EXPECT_EQ(TUpLoadDocument::FileNameOf(QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), date, "0123"), QStringLiteral("DK090331.0123"));
    // 3 February 2008 gives 29, as 2008 is a leap year; a fixed table of month lengths would fail
    // here. The code of one character is used as it is, without padding to four.
    EXPECT_EQ(TUpLoadDocument::FileNameOf(QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"), QDate(2008, 2, 3), "7"), QStringLiteral("KL080229.7"));
    // Cyrillic letters in the code are kept in the name unchanged, in line with the rule that
    // letters and digits are allowed.
    EXPECT_EQ(TUpLoadDocument::FileNameOf(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), date, "УЧР7"), QStringLiteral("KZ090331.УЧР7"));
    // A kind that has no exchange file gives an empty name and not one with a missing prefix, so a
    // caller can test for it.
    EXPECT_TRUE(TUpLoadDocument::FileNameOf(QStringLiteral("ДИ_ВНО"), date, "0123").isEmpty());
}
