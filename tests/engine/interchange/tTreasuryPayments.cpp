// The interchange loader with the Treasury payment file "2006.01" on an embedded Firebird database
// and a dBASE folder: fixture files written by a python3 script from the format alone, the new
// document of the journal's road read back with isql-fb and python3-dbfread, the target road, the
// choice of the reader, malformed files that load nothing, and the round trip of the Treasury
// export.

#include "tInterchangeFixture.h"

#include "engine/interchange/uTreasuryPaymentReader.h"
#include "reports/bankexport/uExportFile.h"
#include "reports/bankexport/uPaymentOrderWriter.h"

#include <QDir>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {

TEST(TreasuryAmounts, KopecksAreReadAsSixtyFourBitNumbers)
{
    // Roubles is compared for rejected texts too, so such a row has to carry the 0 that the
    // function returns along with a false flag.
    struct TCase { const char* Text; double Roubles; bool Ok; };
    // Dividing by 100 takes "12345" to 123.45, "-150" to -1.5 and the single digit "5" to 0.05, so
    // short numbers need no padding with zeros. 214748364800 does not fit a signed 32-bit integer,
    // whose largest value is 2147483647. The fifteen digits of the longest case are still below 2
    // to the power 53, so a double holds that number of kopecks exactly before the division. The
    // last three rows are texts that a looser parser could let through: "12.50" and "1e5" are
    // valid floating-point numbers, and "12 3" would pass if inner spaces were removed.
    const TCase cases[] = {
        {"12345", 123.45, true}, {"-150", -1.5, true}, {"5", 0.05, true}, {"", 0, true},
        {"214748364800", 2147483648.0, true},     // past the 32-bit range
        {"999999999999999", 9999999999999.99, true},
        {"12.50", 0, false}, {"1e5", 0, false}, {"12 3", 0, false},
    };
    // The checks inside are EXPECT and not ASSERT, so one bad row does not hide the results of
    // those after it.
    for (const TCase& c : cases) {
        // Starts as false for each row, so that a call which forgot to set the flag would fail the
        // six accepted texts and could not pass on a value left over from the row before.
        bool ok = false;
        // Latin-1 is enough here because the texts are plain ASCII digits, signs and letters; the
        // tables with Cyrillic text use fromUtf8 instead.
        const double v = Interchange::KopecksToRubles(QString::fromLatin1(c.Text), &ok);
        // The text is streamed out to name the row. For the empty text nothing is shown after the
        // values, so a failure without a text points to that row.
        EXPECT_EQ(ok, c.Ok) << c.Text;
        // The comparison allows four units in the last place, since values such as 0.05 and 123.45
        // have no exact binary form. It stays strict enough for money even at the largest case:
        // near 9999999999999.99 neighbouring doubles are about 0.002 apart, so the allowance is
        // about 0.008, still less than one kopeck.
        EXPECT_DOUBLE_EQ(v, c.Roubles) << c.Text;
    }
}

// Adds nothing to the shared suite: File, Code, BookCount, StoredPaymentRows and Messages are all
// inherited, and so is SetUp. The class gives the Treasury tests a fixture type of their own, and
// the two aliases below give each database its own suite name in the test report. Preparation
// needed by these tests alone would go here, with the base SetUp called first, as the debts suite
// does it.
template <bool Dbf>
class TreasuryLoad : public TInterchangeSuite<Dbf>
{
};

using TreasuryLoadFb = TreasuryLoad<false>;
using TreasuryLoadDbf = TreasuryLoad<true>;

}  // namespace

#define TREASURY_LOAD_TESTS(Suite)                                                                                     \
    TEST_F(Suite, TheJournalsLoadMakesOneDocumentWrittenWithEveryRowOfTheFile)                                       \
    {                                                                                                                  \
        const int before = this->Documents(kPayments);                                                                 \
        const int recipientsBefore = this->BookCount(kRecipients);                                                     \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, this->File("payments.txt"), kPayments)) << loader.LastError.toStdString(); \
        EXPECT_EQ(loader.ReaderKind, Interchange::rkTreasuryPayments);                                                 \
        ASSERT_GT(loader.LoadedDocumentId, 0);                                                                         \
        EXPECT_EQ(this->Documents(kPayments), before + 1);                                                             \
        const int added = this->Code(kRecipients, "5000000001");                                                       \
        ASSERT_GT(added, 0) << "the recipient missing from its book is added";                                         \
        EXPECT_EQ(this->BookCount(kRecipients), recipientsBefore + 1);                                                 \
        const QString ppp = QString::number(this->Code(kPpp, "975")), fkr = QString::number(this->Code(kFkr, "0709")); \
        const QString kcsr = QString::number(this->Code(kKcsr, "4529901")), kvr = QString::number(this->Code(kKvr, "011")); \
        const QString ekr = QString::number(this->Code(kEkr, "298")), old = QString::number(this->Code(kRecipients, "7712345678")); \
        const QString fresh = QString::number(added);                                                                  \
        const QString head = ppp + '|' + fkr + '|' + kcsr + '|' + kvr + '|';                                           \
        const QStringList expected = {                                                                                 \
            "1||||0|10.00|" + head + ekr,                                                                             \
            "2|15|5.2.2007|20366Ц12340|" + old + "|1234.56|" + head + ekr,                                             \
            "3|15|5.2.2007|20366Ц12340|" + old + "|-1.50|" + head + "0",                                               \
            "4|16|6.2.2007|20366Ц12340|" + fresh + "|25.00|" + head + ekr,                                             \
            "5|18|8.2.2007|20366Ц12341|" + fresh + "|2147483648.00|0|" + fkr + '|' + kcsr + '|' + kvr + '|' + ekr,     \
            "6|18|8.2.2007|20366Ц12341|" + fresh + "|0.05|" + ppp + "|0|" + kcsr + '|' + kvr + '|' + ekr,              \
            "7|18|8.2.2007|20366Ц12341|" + fresh + "|-1.50|" + head + "0"};                                            \
        EXPECT_EQ(this->StoredPaymentRows(loader.LoadedDocumentId), expected);                                         \
        /* each unknown code once, with its line; the recipient added is named */                                     \
        EXPECT_EQ(this->Messages.size(), 3) << this->Messages.join('\n').toStdString();                              \
        EXPECT_TRUE(this->Messages.value(0).contains("строка 5: код \"297\" не найден в справочнике \"СПРАВОЧНИК.КОСГУ\"")); \
        EXPECT_TRUE(this->Messages.value(1).contains("строка 10: код \"976\" не найден"));                           \
        EXPECT_TRUE(this->Messages.value(2).contains("строка 6: в справочник \"СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ\" добавлен получатель с кодом \"5000000001\"")); \
        /* the new document: its kind's journal, the user, a number from the numerator, the file named */            \
        const auto journal = this->JournalRow(loader.LoadedDocumentId);                                                \
        EXPECT_EQ(journal.value("IDCODE_").toInt(), this->Host().KindId(kPayments));                                   \
        EXPECT_EQ(journal.value("ISPOST_"), "0");                                                                       \
        EXPECT_EQ(journal.value("DOCDESCR_"), "Загружен из файла payments.txt");                                        \
        EXPECT_FALSE(journal.value("DOCNUM_").trimmed().isEmpty());                                                    \
        EXPECT_FALSE(journal.value("DOCTIME_").trimmed().isEmpty());                                                   \
        TLoadDocument second;                                                                                          \
        ASSERT_TRUE(second.LoadFromFile(nullptr, this->File("one_row.txt"), kPayments)) << second.LastError.toStdString(); \
        EXPECT_EQ(this->JournalRow(second.LoadedDocumentId).value("DOCNUM_").trimmed().toLongLong(),                   \
                  journal.value("DOCNUM_").trimmed().toLongLong() + 1) << "the numerator was advanced";               \
        EXPECT_EQ(this->BookCount(kRecipients), recipientsBefore + 1) << "a recipient is added once";                 \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, MalformedFilesLoadNothingAndSayWhatIsWrong)                                                          \
    {                                                                                                                  \
        const struct { const char* File; const char* Error; } cases[] = {                                             \
            {"empty.txt", "Файл \"empty.txt\" пуст"},                                                                  \
            {"binary.dat", "Файл \"binary.dat\" не является текстовым"},                                               \
            {"short.txt", "Файл \"short.txt\" содержит меньше трех строк"},                                            \
            {"payments_utf8.txt", "Файл \"payments_utf8.txt\" записан в кодировке UTF-8"},                             \
            {"version.txt", "Файл \"version.txt\", строка 1: Формат файла не 2006.01"},                                \
            {"bad_date.txt", "Файл \"bad_date.txt\", строка 2: дата платежного документа \"31.02.2007\""},             \
            {"bad_amount.txt", "Файл \"bad_amount.txt\", строка 4: сумма \"12.50\" не является целым числом копеек"},  \
            {"long_line.txt", "Файл \"long_line.txt\", строка 2: строка длиннее 16384 символов"},                      \
            {"missing.txt", "Файл \"missing.txt\" не удается открыть"}};                                               \
        const int before = this->Documents(kPayments);                                                                 \
        const int rowsBefore = this->AllPaymentRows();                                                                 \
        const int recipientsBefore = this->BookCount(kRecipients);                                                     \
        for (const auto& c : cases) {                                                                                  \
            TLoadDocument loader;                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->File(c.File), kPayments)) << c.File;                       \
            EXPECT_TRUE(loader.LastError.startsWith(QString::fromUtf8(c.Error))) << c.File << ": " << loader.LastError.toStdString(); \
            EXPECT_EQ(loader.LoadedDocumentId, 0);                                                                     \
        }                                                                                                              \
        EXPECT_EQ(this->Documents(kPayments), before);                                                                 \
        EXPECT_EQ(this->AllPaymentRows(), rowsBefore);                                                                 \
        EXPECT_EQ(this->BookCount(kRecipients), recipientsBefore);                                                     \
        EXPECT_TRUE(this->Messages.isEmpty()) << this->Messages.join('\n').toStdString();                            \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AStopRequestedOrARecipientWithoutTheRightLeaveTheDatabaseAsItWas)                                    \
    {                                                                                                                  \
        const int before = this->Documents(kPayments);                                                                 \
        const int recipientsBefore = this->BookCount(kRecipients);                                                     \
        {                                                                                                              \
            TLoadDocument loader;                                                                                      \
            loader.RequestStop();                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->File("payments.txt"), kPayments));                         \
            EXPECT_EQ(loader.LastError, "Процесс прерван пользователем!");                                             \
        }                                                                                                              \
        EXPECT_EQ(this->Documents(kPayments), before);                                                                 \
        this->Messages.clear();                                                                                        \
        this->Host().WriteRightHook = [](const QString& key) { return key != kRecipients; };                            \
        TLoadDocument loader;                                                                                          \
        const bool ok = loader.LoadFromFile(nullptr, this->File("new_recipient.txt"), kPayments);                      \
        this->Host().WriteRightHook = nullptr;                                                                         \
        ASSERT_TRUE(ok) << loader.LastError.toStdString();                                                             \
        EXPECT_EQ(this->BookCount(kRecipients), recipientsBefore);                                                     \
        const QStringList rows = this->StoredPaymentRows(loader.LoadedDocumentId);                                     \
        ASSERT_EQ(rows.size(), 1);                                                                                     \
        EXPECT_EQ(rows[0].section('|', 4, 4), "0") << "no recipient without the right to add it";                      \
        EXPECT_TRUE(this->Messages.join('\n').contains("строка 2: получатель с кодом \"5000000002\" (ООО Другой получатель) не найден в справочнике \"СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ\" и не добавлен: нет права")) \
            << this->Messages.join('\n').toStdString();                                                                \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WithATargetTheRowsFollowItsOwnAndAFailedLoadLeavesThemAsTheyWere)                                    \
    {                                                                                                                  \
        auto doc = NewDocument(kPayments, QDate(2007, 2, 1), QStringLiteral("Т-1"), 0);                               \
        ASSERT_TRUE(doc->Loaded);                                                                                      \
        AddRow(*doc, 1, 1, 0, 0);                                                                                      \
        AddRow(*doc, 2, 2, 0, 0);                                                                                      \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));                                           \
        const int documents = this->Documents(kPayments);                                                              \
        {                                                                                                              \
            TLoadDocument loader;                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(doc.get(), this->File("bad_amount.txt"), QString()));                     \
            EXPECT_EQ(doc->Rows->RecordCount(), 2);                                                                    \
            EXPECT_FALSE(doc->Rows->HasChanges());                                                                     \
        }                                                                                                              \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(doc.get(), this->File("one_row.txt"), QString())) << loader.LastError.toStdString(); \
        EXPECT_EQ(loader.LoadedDocumentId, 0);                                                                         \
        EXPECT_EQ(this->Documents(kPayments), documents) << "no new document on the target's road";                  \
        EXPECT_EQ(this->StoredPaymentRows(id).size(), 2) << "the caller writes";                                      \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const QStringList rows = this->StoredPaymentRows(id);                                                          \
        ASSERT_EQ(rows.size(), 3);                                                                                     \
        EXPECT_TRUE(rows[2].startsWith("3|77|10.2.2007|20366Ц12340|")) << rows[2].toStdString();                      \
        EXPECT_EQ(rows[2].section('|', 5, 5), "42.00");                                                                \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, TheReaderIsChosenByTheKindAndTheFile)                                                                \
    {                                                                                                                  \
        const struct { const char* Target; const char* Kind; const char* File; int Reader; const char* Error; } cases[] = { \
            {"ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", "", "payments.txt", Interchange::rkNone, "не распознан"},                     \
            {"ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", "", "выписка.xls", Interchange::rkStatementXls, "не удается открыть"},       \
            {"ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", "", "выписка.VTS", Interchange::rkStatementVts, "не удается открыть"},       \
            {"ДИ_АССИГНОВАНИЯ", "", "ассигнования.xls", Interchange::rkAppropriations, "не удается открыть"},       \
            {"", "ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "долги.XLS", Interchange::rkSupplierDebts, "не удается открыть"},            \
            {"", "ДИ_ВНО", "формы.txt", Interchange::rkReportingForms, "не удается открыть"},                        \
            {"", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "payments.txt", Interchange::rkNone, "не распознан"},                         \
            {"", "ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", "payments.txt", Interchange::rkNone, "не распознан"}};                    \
        const int before = this->Documents(kPayments);                                                                 \
        for (const auto& c : cases) {                                                                                  \
            std::unique_ptr<TDocument> target;                                                                         \
            if (*c.Target)                                                                                             \
                target = NewDocument(QString::fromUtf8(c.Target), QDate(2007, 2, 1), QStringLiteral("1"), 0);         \
            TLoadDocument loader;                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(target.get(), this->File(c.File), QString::fromUtf8(c.Kind))) << c.File;  \
            EXPECT_EQ(loader.ReaderKind, c.Reader) << c.Target << c.Kind << " " << c.File;                             \
            EXPECT_TRUE(loader.LastError.contains(QString::fromUtf8(c.Error))) << loader.LastError.toStdString();      \
        }                                                                                                              \
        EXPECT_EQ(this->Documents(kPayments), before);                                                                 \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, PaymentOrdersExportedInTheTreasuryFormatLoadBackAsTheyWereWritten)                                   \
    {                                                                                                                  \
        using namespace BankExport;                                                                                    \
        TExportPayer payer;                                                                                            \
        payer.Inn = QStringLiteral("6901234567");                                                                      \
        payer.Name = QStringLiteral("Школа № 5");                                                                      \
        payer.PersonalAccount = QStringLiteral("03245Ц98760");                                                          \
        payer.Rpbs = QStringLiteral("03245");                                                                          \
        TExportRun run;                                                                                                \
        run.Format = FormatTreasury200601;                                                                             \
        run.Kind = KindPaymentOrder;                                                                                   \
        std::vector<TExportPaymentOrder> orders(2);                                                                    \
        const double amounts[2][2] = {{1000, 234.56}, {21474836.48, 0.01}};                                            \
        for (int i = 0; i < 2; ++i) {                                                                                  \
            TExportPaymentOrder& o = orders[i];                                                                        \
            o.Number = QStringLiteral("00%1").arg(31 + i);                                                             \
            o.Date = QDate(2007, 3, 12 + i);                                                                           \
            o.Recipient.Inn = i == 0 ? QStringLiteral("7712345678") : QStringLiteral("5000000031");                    \
            o.Recipient.AccountPrintedName = i == 0 ? QStringLiteral("АО Поставщик") : QStringLiteral("ООО Получатель выгрузки"); \
            for (int k = 0; k < 2; ++k) {                                                                              \
                TExportClassLine line;                                                                                 \
                line.KbkCode = QStringLiteral("975 0709 4529901 011");                                                 \
                line.KosguCode = QStringLiteral("298");                                                                \
                line.Amount = amounts[i][k];                                                                           \
                o.Amount += line.Amount;                                                                               \
                o.Lines.push_back(line);                                                                               \
            }                                                                                                          \
        }                                                                                                              \
        const QString name = this->FilesDir().filePath(QStringLiteral("export.PP2"));                                 \
        TExportFile file(CodePageWindows);                                                                             \
        ASSERT_TRUE(file.Open(name).isEmpty());                                                                        \
        for (const TExportPaymentOrder& o : orders) {                                                                  \
            ++run.Written;                                                                                             \
            WritePaymentOrder(run, payer, o, file);                                                                    \
        }                                                                                                              \
        ASSERT_TRUE(file.Commit().isEmpty());                                                                          \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, name, kPayments)) << loader.LastError.toStdString();                  \
        const QString head = QString::number(this->Code(kPpp, "975")) + '|' + QString::number(this->Code(kFkr, "0709")) + '|' + \
                             QString::number(this->Code(kKcsr, "4529901")) + '|' + QString::number(this->Code(kKvr, "011")) + '|' + \
                             QString::number(this->Code(kEkr, "298"));                                                 \
        const QString old = QString::number(this->Code(kRecipients, "7712345678"));                                    \
        const int otherId = this->Code(kRecipients, "5000000031");                                                     \
        EXPECT_GT(otherId, 0) << "the recipient missing from its book is added";                                      \
        const QString other = QString::number(otherId);                                                                \
        EXPECT_EQ(this->StoredPaymentRows(loader.LoadedDocumentId),                                                    \
                  (QStringList{"1|31|12.3.2007|03245Ц98760|" + old + "|1000.00|" + head,                               \
                               "2|31|12.3.2007|03245Ц98760|" + old + "|234.56|" + head,                                \
                               "3|32|13.3.2007|03245Ц98760|" + other + "|21474836.48|" + head,                         \
                               "4|32|13.3.2007|03245Ц98760|" + other + "|0.01|" + head}));                             \
    }

// Failed loads must leave documents, rows and recipients as counted beforehand, and a target
// without pending changes. WriteRightHook is reset before the first ASSERT, which returns from the
// test on failure and would otherwise leave the hook set. In the round trip the exported file is
// committed before it is loaded; order number "0031" comes back as 31, and each class line becomes
// a row, so 1000.00 and 234.56 stay separate. The amount 21474836.48 is 2147483648 kopecks, one
// more than a signed 32-bit integer holds. Its expected list stands in parentheses because commas
// inside braces would split the macro's arguments.
TREASURY_LOAD_TESTS(TreasuryLoadFb)
TREASURY_LOAD_TESTS(TreasuryLoadDbf)
