// Workbooks that cannot be loaded: refused by the sheet checker (our checker program put beside the
// program while the test runs), encrypted with a password to open, cut short, or no workbook at
// all. Each load of a statement, an appropriations or a supplier-debts workbook ends with a message
// naming the file and leaves no document, row or account behind, on an embedded Firebird database
// and a dBASE folder.

#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"

#include <QFile>

#include <optional>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {

// Our sheet checker beside the program for the life of the object.
class TCheckerBesideTheProgram
{
public:
    // Whether a checker stands in the program folder decides which refusal a load gives, so
    // creating and destroying this object switches a case between the two. It is built in place,
    // since the destructor of a copy would remove the link too.
    explicit TCheckerBesideTheProgram(const QString& programFolder) : FPath(QDir(programFolder).filePath(QStringLiteral("SheetProbe")))
    {
        // QFile::link does not replace an existing file, so a link left by an interrupted run
        // would make it fail. Usually there is nothing to remove, hence the result is ignored.
        QFile::remove(FPath);
        // A link leaves the checker itself in the build folder, so that program has to be built
        // before the test runs.
        Ok = QFile::link(QStringLiteral(DN_BINARY_DIR "/bin/SheetProbe"), FPath);
    }
    // Removes the link and not the program it points to. It also runs when a failed ASSERT leaves
    // the test early, so later tests do not meet a checker they did not ask for.
    ~TCheckerBesideTheProgram() { QFile::remove(FPath); }
    // True once the link has been made. The test asserts it before loading, as otherwise a case
    // meant for the checker would run without one.
    bool Ok = false;

private:
    QString FPath;
};

// Needs no set-up of its own: the loads are expected to fail, so no prepared institutions are
// wanted, only counts taken before and after.
template <bool Dbf>
class BadWorkbooks : public TInterchangeSuite<Dbf>
{
public:
    QString Xls(const char* name) { return StatementFiles().filePath(QString::fromUtf8(name)); }
    // Everything a workbook load could write: its documents, their rows and the accounts book.
    QList<int> Stored()
    {
        // The counts are compared with an earlier call and not with zero, so records already in
        // the books do no harm. Rows are counted apart from documents, so that rows written
        // without their document show up as well.
        return {this->Documents(kStatement), this->Documents(kAppropriations), this->Documents(kDebts),
                this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"), QString()),
                this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_АССИГНОВАНИЯ"), QString()),
                this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), QString()), this->BookCount(kAccounts)};
    }
};

using BadWorkbooksFb = BadWorkbooks<false>;
using BadWorkbooksDbf = BadWorkbooks<true>;

}  // namespace

// Each of the three files is loaded twice, once with the checker and once without, and so is each
// of the three kinds of document, never the same pair twice. The optional is declared inside the
// loop, so the link is gone before the next case starts. One IDOK is queued only where the
// checker's box is expected. The message is compared by its beginning, and an empty reason leaves
// the rest of the text open, as for truncated.xls. The stored counts are compared once, after all
// the cases.
#define BAD_WORKBOOKS_TESTS(Suite)                                                                                     \
    TEST_F(Suite, AWorkbookRefusedByTheCheckerEncryptedOrDamagedIsNamedAndWritesNothing)                              \
    {                                                                                                                  \
        const QString refused = QStringLiteral("не прошел проверку книг и не загружается");                          \
        const QString unreadable = QStringLiteral("не удается прочитать как книгу: ");                                \
        const struct { const char* File; const QString& Kind; bool Checker; const QString& Error; const char* Reason; } cases[] = { \
            {"garbage.xls", kStatement, true, refused, ""},                                                           \
            {"encrypted.xls", kAppropriations, true, refused, ""},                                                    \
            {"truncated.xls", kDebts, true, refused, ""},                                                             \
            {"encrypted.xls", kStatement, false, unreadable, "Книга Excel зашифрована (защищена паролем на открытие)"}, \
            {"truncated.xls", kAppropriations, false, unreadable, ""},                                                \
            {"garbage.xls", kDebts, false, unreadable, "Неизвестный формат файла"}};                                \
        const QList<int> before = this->Stored();                                                                      \
        for (const auto& c : cases) {                                                                                  \
            const std::string what = std::string(c.File) + " as " + c.Kind.toStdString() + (c.Checker ? " (checker)" : ""); \
            std::optional<TCheckerBesideTheProgram> checker;                                                           \
            if (c.Checker) {                                                                                           \
                checker.emplace(this->Host().ProgramFolder());                                                         \
                ASSERT_TRUE(checker->Ok) << what;                                                                      \
            }                                                                                                          \
            /* the checker's refusal is shown as its box; nothing else is asked */                                    \
            TScriptedMessageBoxes boxes;                                                                               \
            if (c.Checker)                                                                                             \
                boxes.Queue(IDOK);                                                                                     \
            TLoadDocument loader;                                                                                      \
            loader.DocumentsYear = 2023;                                                                               \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->Xls(c.File), c.Kind)) << what;                             \
            const QString expected = QStringLiteral("Файл \"%1\" ").arg(QString::fromUtf8(c.File)) + c.Error + QString::fromUtf8(c.Reason); \
            EXPECT_TRUE(loader.LastError.startsWith(expected)) << what << ": " << loader.LastError.toStdString();     \
            EXPECT_EQ(loader.LoadedDocumentIds.size(), 0) << what;                                                     \
            if (c.Checker) {                                                                                           \
                ASSERT_EQ(boxes.Asked().size(), 1u) << what;                                                           \
                EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Код ошибки 1 - "))) << what;            \
                EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка открытия файла")) << what;                 \
            } else {                                                                                                   \
                EXPECT_TRUE(boxes.Asked().empty()) << what;                                                            \
            }                                                                                                          \
        }                                                                                                              \
        EXPECT_EQ(this->Stored(), before);                                                                             \
    }

// For garbage.xls with the checker the error must begin with: Файл "garbage.xls" не прошел
// проверку книг и не загружается. Without it the same file gets as far as the reader, and the
// error names the unknown format instead. Neither text depends on the storage, so both suites
// share the table of cases, and what differs between them is where the counts are taken.
BAD_WORKBOOKS_TESTS(BadWorkbooksFb)
BAD_WORKBOOKS_TESTS(BadWorkbooksDbf)
