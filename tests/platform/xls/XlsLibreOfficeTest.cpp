// Files written by LibreOffice open with their values, merges and names; our files convert
// to CSV in LibreOffice with the same values.
#include "XlsTestUtil.h"
#include "platform/xls/uXlsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace uXlsBook;

// Checks the exchange with LibreOffice in both directions. The first test reads a stored workbook
// and runs no other program; the other two look for soffice, skip when it is absent, and work in a
// temporary directory. There xlsTestConvert runs soffice and answers with the path of the result,
// which the test then reads back, either as lines of CSV or through uXlsFile. Cells are addressed
// by row, then column, both from 1.
TEST(XlsLibreOffice, FixtureWrittenByLibreOfficeOpens)
{
    // Made with: soffice --headless --convert-to 'xls:MS Excel 97' libreoffice97.fods
    const QString path = QStringLiteral(DN_SOURCE_DIR "/tests/platform/xls/data/libreoffice97.xls");
    int type = 0;
    const TXlsWorkbook b = uXlsFile::ReadXlsFile(path, &type);
    EXPECT_EQ(type, 11);
    // Ends the test on a wrong count, since the lines below index both sheets.
    ASSERT_EQ(b.Sheets.size(), 2u);
    EXPECT_EQ(b.Sheets[0].Name, QStringLiteral("Ведомость"));
    EXPECT_EQ(b.Sheets[1].Name, QStringLiteral("Справка"));
    const TXlsSheet& s = b.Sheets[0];
    EXPECT_EQ(s.Cell(1, 1)->Text, QStringLiteral("Оборотная ведомость"));
    // A cell holds only an index; the format itself is looked up in the workbook's list.
    EXPECT_TRUE(b.Formats[s.Cell(1, 1)->Format].Font.Bold);
    EXPECT_EQ(s.Cell(2, 1)->Text, QStringLiteral("Касса"));
    EXPECT_DOUBLE_EQ(s.Cell(2, 2)->Number, 1500.25);
    EXPECT_DOUBLE_EQ(s.Cell(2, 3)->Number, -20);
    EXPECT_DOUBLE_EQ(s.Cell(3, 2)->Number, 100000);
    // The stored result of B4: 1500.25 in B2 plus 100000 in B3.
    EXPECT_DOUBLE_EQ(s.Cell(4, 2)->Number, 101500.25);
    EXPECT_EQ(s.Cell(4, 2)->Formula, QStringLiteral("SUM(B2:B3)"));
    // -20 * 2 + C3 gives -39.5 when C3 holds 0.5, a cell with no check of its own.
    EXPECT_DOUBLE_EQ(s.Cell(4, 3)->Number, -39.5);
    EXPECT_EQ(s.Cell(4, 3)->Formula, QStringLiteral("C2*2+C3"));
    EXPECT_DOUBLE_EQ(b.Sheets[1].Cell(1, 2)->Number, 7);
    ASSERT_EQ(s.Merges.size(), 1u);
    // Row and column of the first corner, then of the last: A1:C1. The outer parentheses keep the
    // macro from splitting the braces at their commas.
    EXPECT_EQ(s.Merges[0], (TXlsRange{1, 1, 1, 3}));
    ASSERT_EQ(b.Names.size(), 1u);
    EXPECT_EQ(b.Names[0].Name, QStringLiteral("Итоги"));
    // Sheets are counted from 0, unlike rows and columns: the name covers A4:C4 of the first
    // sheet.
    EXPECT_EQ(b.Names[0].Sheet, 0);
    EXPECT_EQ(b.Names[0].Range, (TXlsRange{4, 1, 4, 3}));
}

namespace {
// Converts a file with LibreOffice; returns the path of the result or an empty string.
QString xlsTestConvert(const QString& soffice, const QString& file, const QString& filter, const QString& outDir,
                       const QString& ext)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), outDir);  // a profile of its own
    // The text export writes numbers in the locale's notation; the checks read them with a point.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                      outDir, file});
    // Waits up to three minutes. The outcome is judged by the file below, so a run that leaves
    // none gives an empty string.
    p.waitForFinished(180000);
    // The result is named after the source: b97.xls becomes b97.csv, so ext must bring its own
    // dot.
    const QString out = outDir + QStringLiteral("/") + QFileInfo(file).completeBaseName() + ext;
    return QFile::exists(out) ? out : QString();
}
} // namespace

TEST(XlsLibreOffice, OurFilesConvertToCsvWithTheSameValues)
{
    const QString soffice = XlsTestUtil::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    TXlsWorkbook b;
    TXlsSheet s;
    s.Name = QStringLiteral("Лист1");
    const double values[] = {1, -2.5, 1234567.89, 0.001};
    for (int r = 1; r <= 4; ++r) {
        auto& t = s.SetCell(r, 1);
        t.Kind = TXlsCell::ckText;
        t.Text = QStringLiteral("Строка %1").arg(r);
        auto& v = s.SetCell(r, 2);
        v.Kind = TXlsCell::ckNumber;
        v.Number = values[r - 1];
    }
    auto& sum = s.SetCell(5, 2);
    sum.Kind = TXlsCell::ckNumber;
    sum.Number = 0;  // a stale cached value: LibreOffice recalculates
    sum.Formula = QStringLiteral("SUM(B1:B4)");
    // The sheet is copied into the book, so its cells have to be filled before this.
    b.Sheets.push_back(s);
    for (bool biff8 : {true, false}) {
        // A name for each format, so that the CSV of the first round can't pass for that of the
        // second.
        const QString path = dir.filePath(biff8 ? QStringLiteral("b97.xls") : QStringLiteral("b95.xls"));
        uXlsFile::WriteXlsFile(b, path, biff8);
        // 44 and 34 are the character codes of the comma between fields and of the quote around
        // texts; 76 asks for UTF-8, which the reading below expects.
        const QString csv = xlsTestConvert(soffice, path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                           dir.path(), QStringLiteral(".csv"));
        ASSERT_FALSE(csv.isEmpty()) << (biff8 ? "BIFF8" : "BIFF5");
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Without SkipEmptyParts the newline after the last row would add a sixth, empty line.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 5) << (biff8 ? "BIFF8" : "BIFF5");
        EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Строка 1,1"));
        EXPECT_EQ(lines[1].trimmed(), QStringLiteral("Строка 2,-2.5"));
        EXPECT_EQ(lines[2].trimmed(), QStringLiteral("Строка 3,1234567.89"));
        EXPECT_EQ(lines[3].trimmed(), QStringLiteral("Строка 4,0.001"));
        // A5 is empty, hence the leading comma; 1 - 2.5 + 1234567.89 + 0.001 = 1234566.391, not
        // the 0 stored in the file.
        EXPECT_EQ(lines[4].trimmed(), QStringLiteral(",1234566.391"));
    }
}

TEST(XlsLibreOffice, FilesLibreOfficeWritesOpenWithValuesMergesAndNames)
{
    const QString soffice = XlsTestUtil::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("fresh.fods"));
    // The copy's own base name makes the result fresh.xls in the temporary directory, apart from
    // the stored fixture.
    ASSERT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/tests/platform/xls/data/libreoffice97.fods"), src));
    const QString xls = xlsTestConvert(soffice, src, QStringLiteral("xls:MS Excel 97"), dir.path(), QStringLiteral(".xls"));
    ASSERT_FALSE(xls.isEmpty());
    const TXlsWorkbook b = uXlsFile::ReadXlsFile(xls);
    ASSERT_EQ(b.Sheets.size(), 2u);
    EXPECT_EQ(b.Sheets[0].Name, QStringLiteral("Ведомость"));
    EXPECT_DOUBLE_EQ(b.Sheets[0].Cell(4, 2)->Number, 101500.25);
    ASSERT_EQ(b.Sheets[0].Merges.size(), 1u);
    ASSERT_EQ(b.Names.size(), 1u);
    EXPECT_EQ(b.Names[0].Name, QStringLiteral("Итоги"));
}
