// The ".vts" file format: byte-stable round trips and refusal of damaged files.
#include "platform/workbook/uF1Book.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <limits>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// Fills, saves, reloads and compares whole books, so a value lost or altered on the way through
// the file shows up as a difference. The first three tests start from FillSample, which puts
// texts, numbers, formats, names and objects into one book; the others build small books for a
// single rule. Within FillSample order matters: calls without a sheet number act on the current
// sheet, and SetCellFormat acts on the selection. The damaged-file test replaces pieces of the
// saved sample, so changing a value here can leave it with nothing to replace.
void FillSample(TF1Book61& book)
{
    book.SetTableName(QStringLiteral("ОТЧЕТ"));
    book.SetSheetName(1, QStringLiteral("Оборотная ведомость"));
    // The second sheet is made before the formula in A3 and SetSheet(2) refer to it.
    book.InsertSheets(2, 1);
    book.SetSheetName(2, QStringLiteral("Настройка"));
    // Quotes, & and angle brackets have a meaning of their own in XML, so this text comes back
    // whole only if the writer escapes them.
    book.SetTextRC(1, 1, QStringLiteral("Заголовок \"в кавычках\" & <угловых> скобках\nвторая строка"));
    // 0.1 has no exact binary form. The round-trip test expects it in the file as v="0.1", not as
    // a long run of digits.
    book.SetNumberRC(2, 1, 0.1);
    book.SetNumberRC(2, 2, -1234567.125);
    book.SetNumberRC(2, 3, 1e-300);
    book.SetFormulaRC(3, 1, QStringLiteral("SUM(A2:C2)+'Настройка'!A1"));
    book.SetEntryRC(4, 1, QStringLiteral("05.03.2024"));
    book.SetEntryRC(4, 2, QStringLiteral("TRUE"));
    // Row 1, columns 1 to 4: with the merge flag set below, this selection becomes the merged area
    // $A$1:$D$1 that the damaged-file test looks for.
    book.SetSelection(1, 1, 1, 4);
    TF1CellFormat f;
    f.SetMergeCells(true);
    f.SetAlignHorizontal(F1::HAlignCenterAcross);
    f.SetWordWrap(true);
    f.SetFontName(QStringLiteral("Times New Roman"));
    f.SetFontSize(12);
    f.SetPatternStyle(F1::PatternSolid);
    f.SetPatternFG(0xC0C0C0);
    f.SetBorderAll(F1::BorderThin);
    f.SetNumberFormat(QStringLiteral("#,##0.00;-[Red]#,##0.00"));
    f.SetValidation(QStringLiteral("IDREF=СПРАВОЧНИК.X"), QStringLiteral("(Сумма=&Итого&|)"));
    book.SetCellFormat(f);
    // Heights are in twips, twentieths of a point: 510 is 25.5 points.
    book.SetRowHeight(1, 510);
    book.SetColWidthTwips(2, 3, 2000);
    book.SetColHidden(5, 5, true);
    book.SetRowHidden(7, 7, true);
    book.SetDefinedName(QStringLiteral("Шапка"), QStringLiteral("$1:$2"));
    book.SetDefinedName(QStringLiteral("Колонка"), QStringLiteral("$B:$C"));
    TF1PageSetup ps = book.GetPageSetup();
    ps.Landscape = true;
    ps.PaperSize = 8;
    ps.LeftMargin = 0.3937;
    ps.Header = QStringLiteral("&C&\"Arial\"&12Страница &P из &N");
    ps.PrintTitles = QStringLiteral("$1:$2");
    ps.FitToPage = true;
    book.SetPageSetup(ps);
    book.AddRowPageBreak(20);
    book.AddColPageBreak(4);
    // The literal has 14 characters, so a length of 15 takes in its closing zero byte as well:
    // picture data must survive zeros and other unprintable bytes.
    const int pic = book.AddPicture(QByteArray("\x89PNG\r\n\x1a\n-data-", 15), 1.5, 2.25, 3, 4);
    (void)pic;
    const int combo = book.AddComboBox({QStringLiteral("руб."), QStringLiteral("тыс. руб.")}, 0, 0, 2, 1);
    book.SetObjName(combo, QStringLiteral("ctComboBoxEdIzm"));
    book.SetObjValue(combo, 1);
    book.SetShowGridLines(false);
    book.SetShowZeroValues(false);
    book.SetSheet(2);
    book.SetTextRC(1, 1, QStringLiteral("Секция"));
    book.SetTextRC(1, 2, QStringLiteral("Колонка"));
    // A leading space, a CR LF pair and a tab are what an XML reader may fold or normalise unless
    // the writer protects them.
    book.SetTextRC(2, 1, QStringLiteral(" ведущий пробел\r\nCR LF\tтаб "));
    // Sheet 1 is made current again because the tests read it through calls that take no sheet
    // number.
    book.SetSheet(1);
}

// Equal bytes alone would not notice a setting that the writer leaves out both times, so values
// are also read back one by one.
TEST(F1File, SaveLoadSaveIsByteIdentical)
{
    TF1Book61 book;
    FillSample(book);
    const QByteArray first = book.SaveToVts();
    TF1Book61 again;
    again.LoadFromVts(first);
    const QByteArray second = again.SaveToVts();
    EXPECT_EQ(first, second);
    // The content survived, not only the bytes.
    EXPECT_EQ(again.SheetName(1), QStringLiteral("Оборотная ведомость"));
    EXPECT_EQ(again.TextRC(1, 1), book.TextRC(1, 1));
    EXPECT_DOUBLE_EQ(again.NumberRC(2, 1), 0.1);
    // The comparison allows a few units in the last place, a margin relative to the value, so
    // 1e-300 read back as 0 would fail.
    EXPECT_DOUBLE_EQ(again.NumberRC(2, 3), 1e-300);
    // The quotes given around the sheet name are gone: this name needs none, and the formula is
    // reported without them.
    EXPECT_EQ(again.FormulaRC(3, 1), QStringLiteral("SUM(A2:C2)+Настройка!A1"));
    EXPECT_DOUBLE_EQ(again.NumberRC(3, 1), book.NumberRC(3, 1));
    // The name was defined as $1:$2 while sheet 1 was current, and it is reported with that
    // sheet's name in front.
    EXPECT_EQ(again.DefinedName(QStringLiteral("Шапка")), QStringLiteral("Оборотная ведомость!$1:$2"));
    EXPECT_EQ(again.GetPageSetup(), book.GetPageSetup());
    EXPECT_EQ(again.SheetData(1).Merges.size(), 1u);
    EXPECT_EQ(again.SheetData(1).Objects, book.SheetData(1).Objects);
    EXPECT_EQ(again.CellFormat(1, 1, 2), book.CellFormat(1, 1, 2));
    EXPECT_FALSE(again.ShowGridLines());
    EXPECT_EQ(again.TextSRC(2, 2, 1), QStringLiteral(" ведущий пробел\r\nCR LF\tтаб "));
    // One element per line.
    EXPECT_TRUE(first.contains("\n  <c r=\"2\" c=\"1\" v=\"0.1\"/>\n"));
}

// The second file is written from the loaded book, not the first one, so equal bytes cover both
// the writing and the reading through a path.
TEST(F1File, WriteAndReadFileWithCyrillicPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Шаблон отчёта.vts"));
    TF1Book61 book;
    FillSample(book);
    book.WriteEx(path, F1::FileVTS);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    TF1Book61 loaded;
    int type = 0;
    loaded.ReadEx(path, type);
    EXPECT_EQ(type, F1::FileVTS);
    const QString path2 = dir.filePath(QStringLiteral("копия.vts"));
    loaded.WriteEx(path2, F1::FileVTS);
    QFile f2(path2);
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), bytes);
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// Each damaged file is loaded into a book that already holds a text. The load must throw and the
// text must stay, so a loader may not touch the book's contents until the whole file has proved
// readable.
TEST(F1File, DamagedFilesAreRefusedAndBookKept)
{
    TF1Book61 good;
    FillSample(good);
    const QByteArray data = good.SaveToVts();
    // Each case copies the data first, as replace() changes the array it is called on. The cases
    // break one thing each: for instance column 999 lies past the last column, 256, and the final
    // case gives two sheets the same name.
    const QList<QByteArray> damaged = {
        data.left(data.size() / 2),                                   // cut off
        QByteArray("not xml at all"),
        QByteArray(data).replace("version=\"1\"", "version=\"9\""),
        QByteArray(data).replace("<c r=\"2\" c=\"1\"", "<c r=\"2\" c=\"999\""),
        QByteArray(data).replace("v=\"0.1\"", "v=\"abc\""),
        QByteArray(data).replace("<merge ref=\"$A$1:$D$1\"/>", "<merge ref=\"Z\"/>"),
        QByteArray(data).replace("s=\"1\"", "s=\"77\""),
        QByteArray(data).replace("<sheet name=\"Настройка\"", "<sheet name=\"Оборотная ведомость\""),
    };
    for (int i = 0; i < damaged.size(); ++i) {
        TF1Book61 book;
        book.SetTextRC(1, 1, QStringLiteral("прежнее"));
        try {
            book.LoadFromVts(damaged[i]);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted damaged file " << i;
        } catch (const EF1Error& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Файл книги повреждён"))) << e.Message().toStdString();
        }
        EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("прежнее")) << i;
    }
    QTemporaryDir dir;
    TF1Book61 book;
    int type = 0;
    EXPECT_THROW(book.ReadEx(dir.filePath(QStringLiteral("нет.vts")), type), EF1Error);
    EXPECT_THROW(book.WriteEx(dir.filePath(QStringLiteral("нет/такой/папки.vts")), F1::FileVTS), EF1Error);
    // The folder exists here, so the refusal is about the file type and not the path.
    EXPECT_THROW(book.WriteEx(dir.filePath(QStringLiteral("a.xls")), F1::FileExcel97), EF1Error);
}

TEST(F1File, SaveKeepsExistingFileWhenWriteFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("книга.vts"));
    TF1Book61 book;
    book.SetTextRC(1, 1, QStringLiteral("первая"));
    book.WriteEx(path, F1::FileVTS);
    // Without write permission on the folder no file can be created or renamed in it, though the
    // existing file keeps its own permissions. A save that goes through a temporary file beside
    // the target is refused at this point.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    book.SetTextRC(1, 1, QStringLiteral("вторая"));
    const bool refused = [&] {
        try {
            book.WriteEx(path, F1::FileVTS);
            return false;
        } catch (const EF1Error&) {
            return true;
        }
    }();
    // Permissions come back before the checks, since the temporary folder must be writable for its
    // contents to be deleted at the end.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TF1Book61 loaded;
    loaded.Read(path);
    if (refused)
        EXPECT_EQ(loaded.TextRC(1, 1), QStringLiteral("первая")); // never half-written
    else
        EXPECT_EQ(loaded.TextRC(1, 1), QStringLiteral("вторая")); // running as root: the write went through whole
}

// Ids are handed out above the largest one in the file, even when that one comes later. Here only
// 2 is present, so the first object gets 3 and the third gets 4; the unused 1 is not taken.
TEST(F1File, ObjectsWithoutIdGetTheNextFreeIdAndTheBookRoundTrips)
{
    TF1Book61 book;
    const int a = book.AddComboBox({QStringLiteral("один")}, 0, 0, 1, 1);
    const int b = book.AddComboBox({QStringLiteral("два")}, 1, 1, 2, 2);
    const int c = book.AddComboBox({QStringLiteral("три")}, 2, 2, 3, 3);
    ASSERT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1, 2, 3}));
    QByteArray vts = book.SaveToVts();
    // The first and the last lose their ids; the middle one keeps 2.
    vts.replace("<object id=\"1\" ", "<object ").replace("<object id=\"3\" ", "<object ");
    // Makes sure both replacements found their text; otherwise the load below would prove nothing.
    ASSERT_EQ(vts.count("<object id="), 1);
    TF1Book61 loaded;
    loaded.LoadFromVts(vts);
    std::vector<int> ids;
    // The walk follows the order of the objects, not their ids, and ends at -1.
    for (int id = loaded.ObjFirstID(); id != -1; id = loaded.ObjNextID(id))
        ids.push_back(id);
    ASSERT_EQ(ids, std::vector<int>({3, 2, 4}));
    EXPECT_EQ(loaded.ObjItems(3), QStringList{QStringLiteral("один")});
    EXPECT_EQ(loaded.ObjItems(4), QStringList{QStringLiteral("три")});
    const QByteArray saved = loaded.SaveToVts();
    EXPECT_FALSE(saved.contains("id=\"0\""));
    TF1Book61 again;
    again.LoadFromVts(saved);
    EXPECT_EQ(again.SaveToVts(), saved);
    // Numbering continues after a load: the largest id is 4, so a new object gets 5.
    EXPECT_EQ(again.AddComboBox({}, 0, 0, 1, 1), 5);
}

TEST(F1File, TextsXmlCannotHoldAreSavedAsTheReplacementCharacter)
{
    const QChar lone(char16_t(0xD800));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // a proper surrogate pair
    struct TText
    {
        // Given is put into the cell; Saved is what must be read back from the file.
        QString Given, Saved;
    };
    // One bad character becomes one mark, so "x", 1, 0x1F, "y" comes back as x, two marks, y. In
    // the third text the lone low surrogate and 0xFFFF are replaced while the valid pair between
    // them stays. Tab, line feed and carriage return are allowed in XML and must come back
    // unchanged.
    const std::vector<TText> texts = {
        {QStringLiteral("a") + lone + QStringLiteral("b"), QStringLiteral("a\uFFFDb")},
        {QStringLiteral("x") + QChar(char16_t(1)) + QChar(char16_t(0x1F)) + QStringLiteral("y"), QStringLiteral("x\uFFFD\uFFFDy")},
        {QChar(char16_t(0xDC00)) + emoji + QChar(char16_t(0xFFFF)), QStringLiteral("\uFFFD") + emoji + QStringLiteral("\uFFFD")},
        {QStringLiteral("tab\tline\ncr\r"), QStringLiteral("tab\tline\ncr\r")},
        {QString(QChar(char16_t(0))), QStringLiteral("\uFFFD")},
    };
    TF1Book61 book;
    for (size_t i = 0; i < texts.size(); ++i)
        book.SetTextRC(int(i) + 1, 1, texts[i].Given);
    book.SetNumberRC(10, 1, 42);  // elements after the damaged texts survive
    // Sheet names, object items and object names are held to the same rule as cell texts.
    book.SetSheetName(1, QStringLiteral("Лист") + lone);
    const int combo = book.AddComboBox({QStringLiteral("пункт") + QChar(char16_t(7))}, 0, 0, 1, 1);
    book.SetObjName(combo, QStringLiteral("имя") + lone);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("книга.vts"));
    book.WriteEx(path, F1::FileVTS);
    TF1Book61 loaded;
    loaded.Read(path);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(loaded.TextRC(int(i) + 1, 1), texts[i].Saved) << i;
    EXPECT_EQ(loaded.NumberRC(10, 1), 42);
    EXPECT_EQ(loaded.SheetName(1), QStringLiteral("Лист\uFFFD"));
    EXPECT_EQ(loaded.ObjItems(combo), QStringList{QStringLiteral("пункт\uFFFD")});
    EXPECT_EQ(loaded.ObjName(combo), QStringLiteral("имя\uFFFD"));
    const QByteArray saved = loaded.SaveToVts();
    TF1Book61 again;
    again.LoadFromVts(saved);
    EXPECT_EQ(again.SaveToVts(), saved);
}

TEST(F1File, ASaveThatCannotBeWrittenWhollyFailsWithAMessageAndKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("книга.vts"));
    TF1Book61 book;
    book.SetTextRC(1, 1, QStringLiteral("первая"));
    book.WriteEx(path, F1::FileVTS);
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Each text has over 40 characters, so 2000 rows need more than 80,000 bytes, far beyond the
    // 16,384 allowed below.
    for (int r = 1; r <= 2000; ++r)
        book.SetTextRC(r, 2, QStringLiteral("строка, которой не хватит места на диске %1").arg(r));
    // Files of this process may not grow beyond 16 KiB: the disk is "full" in the middle of the save.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write return an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. A process without privileges could not raise a lowered hard
    // limit again.
    small.rlim_cur = 16384;
    setrlimit(RLIMIT_FSIZE, &small);
    // Stays empty if the save does not throw, and the check for the path in it then fails.
    QString message;
    try {
        book.WriteEx(path, F1::FileVTS);
    } catch (const EF1Error& e) {
        message = e.Message();
    }
    // The limit holds for the whole process, so it is lifted before the checks and before other
    // tests write anything.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("книга.vts")});
}

} // namespace

namespace {

// Two outcomes are expected: a size or count that is too large comes back as the maximum, while a
// pattern, alignment, border, rotation or margin that makes no sense comes back as the default.
TEST(F1File, SettingsBeyondWhatTheFileKeepsAreBroughtWithinItSoTheBookReadsBack)
{
    // Values another file may bring (an Excel pattern of 6 bits, a page count of 16).
    TF1Book61 book;
    book.SetTextRC(1, 1, QStringLiteral("x"));
    TF1CellFormat f;
    f.SetPatternStyle(40);
    f.SetAlignHorizontal(0);
    f.SetBorderAll(15);
    f.SetRotation(1000);
    // A negative size is in twentieths of a point, so this asks for 5000 points and is cut to
    // MaxSize20.
    f.SetFontSize(-100000);
    book.SetCellFormat(f);
    TF1PageSetup ps = book.GetPageSetup();
    ps.FitPagesTall = 65535;
    ps.PaperSize = 5000;
    // Comparisons with NaN are false, so a plain range check can let it through; it must come back
    // as the default margin.
    ps.LeftMargin = std::numeric_limits<double>::quiet_NaN();
    book.SetPageSetup(ps);

    const QByteArray saved = book.SaveToVts();
    TF1Book61 loaded;
    loaded.LoadFromVts(saved);
    // Bringing values within range happens once: saving the loaded book changes nothing further.
    EXPECT_EQ(loaded.SaveToVts(), saved);
    const TF1PageSetup got = loaded.GetPageSetup();
    EXPECT_EQ(got.FitPagesTall, TF1PageSetup::MaxFitPages);
    EXPECT_EQ(got.PaperSize, TF1PageSetup::MaxPaperSize);
    EXPECT_EQ(got.LeftMargin, TF1PageSetup().LeftMargin);
    loaded.SetSelection(1, 1, 1, 1);
    const TF1Format cell = loaded.GetCellFormat().Value;
    EXPECT_EQ(cell.PatternStyle, F1::PatternNone);
    EXPECT_EQ(cell.HAlign, TF1Format().HAlign);
    EXPECT_EQ(cell.Borders[0].Style, F1::BorderNone);
    EXPECT_EQ(cell.Rotation, 0);
    EXPECT_EQ(cell.Font.Size20, TF1Format::MaxSize20);
}

} // namespace

namespace {

TEST(F1File, FormulasKeptAsWrittenReadBackAsTheyWere)
{
    TF1Book61 book;
    // None of these is a complete formula: operators lack an operand, brackets stay open, or only
    // equals signs are left. The fifth also holds a form feed, which XML 1.0 does not allow.
    const QStringList texts = {QStringLiteral("==A1+"), QStringLiteral("= =A1 +"), QStringLiteral("=SUM(("), QStringLiteral("=== "),
                               QStringLiteral("=\fA05>B"), QStringLiteral("==")};
    for (int i = 0; i < texts.size(); ++i)
        book.SetFormulaRC(i + 1, 1, texts[i]);
    const QByteArray saved = book.SaveToVts();
    TF1Book61 loaded;
    loaded.LoadFromVts(saved);
    // The expected text is what the source book reports rather than the text given to it, so this
    // checks the file and not how SetFormulaRC treats its input.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(loaded.FormulaRC(i + 1, 1), book.FormulaRC(i + 1, 1)) << texts[i].toStdString();
    EXPECT_EQ(loaded.SaveToVts(), saved);
}

} // namespace
