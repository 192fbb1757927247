// The checker program run as a child process on files written here: its exit code tells
// whether the workbook engine can read the file, and a damaged file never crashes or hangs it.
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "programs/SheetProbe/uSheetProbeDM.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <random>

namespace {

// The folder is a literal joined in at compile time, so the tests run the checker of their own
// build and not one found through PATH.
QString ProbeProgram()
{
    return QStringLiteral(DN_BINARY_DIR "/bin/SheetProbe");
}

// The defaults describe a failed run: a checker that did not start or was killed keeps CrashExit
// and -1, which no test accepts. The other fields count only when Finished is true.
struct TProbeRun
{
    bool Finished = false;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QByteArray Output;
};

// Blocks until the checker ends or the timeout passes, and reports failure through the result
// instead of asserting, so that each test can add its own message.
TProbeRun RunProbe(const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   int timeoutMs = 20000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Both output channels land in Output, which the tests print when the exit code is wrong.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ProbeProgram(), arguments);
    TProbeRun run;
    if (!p.waitForStarted(10000))
        return run;
    run.Finished = p.waitForFinished(timeoutMs);
    if (!run.Finished) {
        // The second wait lets the killed process end before the QProcess object is destroyed.
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.Status = p.exitStatus();
    run.ExitCode = p.exitCode();
    run.Output = p.readAll();
    return run;
}

// A failed ASSERT leaves only this function, not its caller. It is recorded as a failure of the
// running test, but the caller's next lines still run.
void WriteBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// A file that can't be opened gives an empty array, the same as an empty file, so callers that
// need contents have to check the size.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder of the test's files.
class TProbeFiles
{
public:
    bool IsValid() const { return FDir.isValid(); }
    // An empty name gives the folder itself, which the "Folder" case relies on. Nothing is created
    // here, so a path may name a missing file.
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // A small book of two sheets with numbers, texts and a formula.
    QString WriteBook(const QString& name, int fileType) const
    {
        // Row 3, for example, holds 7.5, a text and the formula A3*2. The cell calls act on the
        // current sheet, hence the switch to sheet 2 for its single text and back to sheet 1
        // before writing.
        TF1Book61 book;
        book.SetNumSheets(2);
        book.SetSheetName(1, QStringLiteral("Отчёт"));
        for (int r = 1; r <= 12; ++r) {
            book.SetNumberRC(r, 1, r * 2.5);
            book.SetTextRC(r, 2, QStringLiteral("Строка %1").arg(r));
            book.SetFormulaRC(r, 3, QStringLiteral("A%1*2").arg(r));
        }
        book.SetSheet(2);
        book.SetTextRC(1, 1, QStringLiteral("Итог"));
        book.SetSheet(1);
        const QString path = Path(name);
        book.WriteEx(path, fileType);
        return path;
    }

private:
    // Removes the folder and its files when the fixture is destroyed, so paths from it are of no
    // use after the test.
    QTemporaryDir FDir;
};

class SheetProbeTest : public ::testing::Test
{
protected:
    // The registration holds for this process, which writes the books and runs the data module;
    // the child process does not inherit it. A full run calls this twice, once for the plain tests
    // and once for the parameterized ones.
    static void SetUpTestSuite() { uXlsBinding::RegisterFileFormats(); }

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(ProbeProgram())) << ProbeProgram().toStdString();
        ASSERT_TRUE(Files.IsValid());
    }

    QString Path(const QString& name) const { return Files.Path(name); }
    QString WriteBook(const QString& name, int fileType) const { return Files.WriteBook(name, fileType); }

    TProbeFiles Files;
};

struct TProbeCase
{
    // Becomes the end of the test's name, so it must be unique and made of ASCII letters and
    // digits.
    const char* Name;
    // Makes the file in the test's folder and returns the arguments of the checker.
    std::function<QStringList(const TProbeFiles&)> Make;
    int ExitCode;
};

// Combines the folder and checks of the plain fixture with a case as parameter, so each case gets
// a fresh folder.
class SheetProbeCases : public SheetProbeTest, public ::testing::WithParamInterface<TProbeCase> {};

TEST_P(SheetProbeCases, ExitCodeTellsWhetherTheFileCanBeRead)
{
    const TProbeCase& c = GetParam();
    const QStringList arguments = c.Make(Files);
    const TProbeRun run = RunProbe(arguments);
    // Checked first, because the status and exit code of an unfinished run are only defaults.
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.Status, QProcess::NormalExit);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output.toStdString();
}

// A length beyond the data returns it whole, so a case that cuts at a fixed length needs a longer
// file to damage anything.
QByteArray Truncated(const QByteArray& data, qsizetype keep)
{
    return data.left(keep);
}

// The files are made by functions because this table is built before any test has a folder.
// "NoArgument" passes no argument at all, while "EmptyName" passes one that is empty.
const TProbeCase kProbeCases[] = {
    {"Excel97", [](const TProbeFiles& t) { return QStringList{t.WriteBook(QStringLiteral("Книга.xls"), F1::FileExcel97)}; }, 0},
    {"Excel5", [](const TProbeFiles& t) { return QStringList{t.WriteBook(QStringLiteral("book5.xls"), F1::FileExcel5)}; }, 0},
    {"OwnFormat", [](const TProbeFiles& t) { return QStringList{t.WriteBook(QStringLiteral("Шаблон.vts"), F1::FileVTS)}; }, 0},
    {"NameWithBlanks", [](const TProbeFiles& t) { return QStringList{t.WriteBook(QStringLiteral("отчёт за год.xls"), F1::FileExcel97)}; }, 0},
    // The engine goes by the contents, not by the extension.
    {"WorkbookUnderUnknownExtension", [](const TProbeFiles& t) { return QStringList{t.WriteBook(QStringLiteral("book.dat"), F1::FileExcel97)}; }, 0},
    {"TextUnderUnknownExtension",
     [](const TProbeFiles& t) {
         const QString path = t.Path(QStringLiteral("notes.abc"));
         WriteBytes(path, "Просто текст, не книга\r\n");
         return QStringList{path};
     },
     1},
    {"TextUnderXlsExtension",
     [](const TProbeFiles& t) {
         const QString path = t.Path(QStringLiteral("fake.xls"));
         WriteBytes(path, "ID;NAME\r\n1;abc\r\n");
         return QStringList{path};
     },
     1},
    {"MissingFile", [](const TProbeFiles& t) { return QStringList{t.Path(QStringLiteral("нет такого.xls"))}; }, 1},
    {"NoArgument", [](const TProbeFiles&) { return QStringList{}; }, 1},
    {"EmptyName", [](const TProbeFiles&) { return QStringList{QString()}; }, 1},
    {"Folder", [](const TProbeFiles& t) { return QStringList{t.Path(QString())}; }, 1},
    {"EmptyFile",
     [](const TProbeFiles& t) {
         const QString path = t.Path(QStringLiteral("empty.xls"));
         WriteBytes(path, QByteArray());
         return QStringList{path};
     },
     1},
    {"TruncatedExcel",
     [](const TProbeFiles& t) {
         const QString path = t.WriteBook(QStringLiteral("cut.xls"), F1::FileExcel97);
         const QByteArray data = ReadBytes(path);
         // Keeps the 512 bytes of the compound header and 188 bytes after it, so the file still
         // starts like a real one.
         WriteBytes(path, Truncated(data, 700));
         return QStringList{path};
     },
     1},
    {"ExcelWithZeroedStreams",
     [](const TProbeFiles& t) {
         const QString path = t.WriteBook(QStringLiteral("zero.xls"), F1::FileExcel97);
         QByteArray data = ReadBytes(path);
         // The compound header stays, everything after it is gone.
         data.replace(512, data.size() - 512, QByteArray(data.size() - 512, '\0'));
         // The length is unchanged: as many zero bytes go in as were taken out after the first
         // 512.
         WriteBytes(path, data);
         return QStringList{path};
     },
     1},
    {"DamagedOwnFormat",
     [](const TProbeFiles& t) {
         const QString path = t.WriteBook(QStringLiteral("broken.vts"), F1::FileVTS);
         const QByteArray data = ReadBytes(path);
         WriteBytes(path, Truncated(data, data.size() / 2));
         return QStringList{path};
     },
     1},
};

INSTANTIATE_TEST_SUITE_P(Files, SheetProbeCases, ::testing::ValuesIn(kProbeCases),
                         [](const ::testing::TestParamInfo<TProbeCase>& info) { return std::string(info.param.Name); });

// The checker has no window and needs no display: it runs where no display can be opened.
TEST_F(SheetProbeTest, RunsWithoutADisplay)
{
    const QString path = WriteBook(QStringLiteral("book.xls"), F1::FileExcel97);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With this platform a Qt program that opens a GUI needs an X display and would abort at
    // start. Setting it also overrides an inherited value, such as offscreen, that would hide the
    // need for a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const TProbeRun run = RunProbe({path}, env);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.Status, QProcess::NormalExit);
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

// The data module itself, in this process: the reason of a refusal is kept, and a readable
// file leaves none.
TEST_F(SheetProbeTest, DataModuleKeepsTheReasonOfARefusal)
{
    // The file is examined by the time the constructor returns, so the exit code and the reason
    // can be asked for at once.
    const TctDataModuleSheetProbe good({WriteBook(QStringLiteral("book.xls"), F1::FileExcel97)});
    EXPECT_EQ(good.ExitCode(), TctDataModuleSheetProbe::ExitReadable);
    EXPECT_TRUE(good.Reason().isEmpty());

    const TctDataModuleSheetProbe missing({Path(QStringLiteral("missing.xls"))});
    EXPECT_EQ(missing.ExitCode(), TctDataModuleSheetProbe::ExitNotReadable);
    EXPECT_FALSE(missing.Reason().isEmpty());
}

// Mutated copies of a small Excel file: each run ends by itself, normally, with 0 or 1.
TEST_F(SheetProbeTest, MutatedFilesNeverCrashOrHangTheChecker)
{
    const QByteArray good = ReadBytes(WriteBook(QStringLiteral("seed.xls"), F1::FileExcel97));
    // Also catches a seed file that could not be read, since that comes back empty.
    ASSERT_GT(good.size(), 1024);
    // The fixed seed and plain remainders give the same edits on each run for the same seed file,
    // so a reported mutant number can be repeated. An added or removed rng() call changes the
    // mutants that follow.
    std::mt19937 rng(20261214);
    const quint32 specials[] = {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0x10000u};
    int readable = 0;
    int refused = 0;
    const QString path = Path(QStringLiteral("mutant.xls"));
    for (int i = 0; i < 150; ++i) {
        QByteArray bad = good;
        const int edits = 1 + int(rng() % 6);
        for (int k = 0; k < edits; ++k) {
            // Half of the edits hit the compound header and the first sectors, where sizes and
            // chains are kept.
            const int span = (rng() % 2) ? 1536 : int(bad.size());
            // The last four bytes are left out so that a four-byte write fits: with 2000 bytes
            // left the highest position is 1995, and the write ends at 1998.
            const int at = int(rng() % quint32(std::min<int>(span, int(bad.size()) - 4)));
            switch (rng() % 4) {
            case 0: bad[at] = char(rng() & 0xFF); break;
            case 1: {
                // Written low byte first, as the format stores its numbers: 0x10000 becomes 00 00
                // 01 00.
                const quint32 v = specials[rng() % std::size(specials)];
                for (int b = 0; b < 4; ++b)
                    bad[at + b] = char((v >> (8 * b)) & 0xFF);
                break;
            }
            // Shifts everything behind the gap, so later structures no longer lie where the file
            // says. A count running past the end is cut to what is there.
            case 2: bad.remove(at, 1 + int(rng() % 64)); break;
            default: bad.truncate(std::max(8, at)); break;
            }
            // Leaves the loop of edits, not the mutant, which is still written and run. At least
            // 16 bytes must remain for another edit, or the range of positions above could shrink
            // to zero.
            if (bad.size() < 16)
                break;
        }
        WriteBytes(path, bad);
        const TProbeRun run = RunProbe({path}, QProcessEnvironment::systemEnvironment(), 15000);
        ASSERT_TRUE(run.Finished) << "mutant " << i << " hung";
        ASSERT_EQ(run.Status, QProcess::NormalExit) << "mutant " << i << " crashed";
        // Both codes are accepted because an edit may hit bytes that don't matter for reading.
        ASSERT_TRUE(run.ExitCode == 0 || run.ExitCode == 1) << "mutant " << i << " exit " << run.ExitCode;
        (run.ExitCode == 0 ? readable : refused)++;
    }
    // Shows that the edits do damage files; if every mutant were readable, the loop would have
    // proved little.
    EXPECT_GT(refused, 0);
}

}  // namespace
