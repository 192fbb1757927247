// Workbooks of the export fixture forms and our .shb templates installed in a forms folder.

#include "reports/vno/tVNOExportFixture.h"

#include "core/util/uTextUtils.h"
#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/uVNOUploadRun.h"
#include "reports/workbook/uTemplateLayout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tVNOExportTest {


// DN_SOURCE_DIR has to be a string literal, because it is joined to the path at compile time; the
// tests therefore read the templates of the source tree they were built from.
static const QString kSources = QStringLiteral(DN_SOURCE_DIR "/data/templates/shb");

// A tag lives in the cell's validation text, where FillTaggedCells and TemplateTags look for it.
// SetValidation works on the selection, so the single cell is selected first, and the selection
// stays there afterwards.
static void Tag(TF1Book61& book, int row, int col, const QString& tag)
{
    book.SetSelection(row, col, row, col);
    book.SetValidation(QString(), tag);
}

// The format is more than looks: FillTaggedCells writes a number only into a cell whose format
// contains a 0, and text into the others.
static void Number(TF1Book61& book, int row, int col, double v, const char* format, const QString& tag)
{
    book.SetNumberRC(row, col, v);
    book.SetSelection(row, col, row, col);
    book.SetNumberFormat(QString::fromUtf8(format));
    Tag(book, row, col, tag);
}

static void Text(TF1Book61& book, int row, int col, const QString& text, const QString& tag = QString())
{
    book.SetTextRC(row, col, text);
    // Without a tag the validation text is left alone, as for the separate date digits of Book110.
    if (!tag.isEmpty())
        Tag(book, row, col, tag);
}

static std::unique_ptr<TF1Book61> NewBook()
{
    auto book = std::make_unique<TF1Book61>();
    book->InitializeControl();
    book->SetSeparators(TF1Separators::Russian());
    return book;
}

// Form 0503121: two sheets, the second a table of accounts.
std::unique_ptr<TF1Book61> Book121()
{
    auto book = NewBook();
    book->SetNumSheets(2);
    book->SetSheetName(1, QStringLiteral("Отчет"));
    book->SetSheetName(2, QStringLiteral("Расшифровка"));
    book->SetSheet(1);
    Number(*book, 2, 2, 1234.5, "0.00", QStringLiteral("[Расходы]"));
    Number(*book, 3, 2, 15, "0.00", QStringLiteral("[Денежные]"));
    book->SetSheet(2);
    // The rows land in sheet rows 2 to 5 and repeat the same two tags, which makes each tag a
    // column. Among them are an account with a zero sum and a row with an empty account.
    const struct { const char* Account; double Sum; } rows[] = {{"20111", 700}, {"20134", 0}, {"", 0}, {"30211", 12.25}};
    for (int i = 0; i < 4; ++i) {
        Text(*book, i + 2, 1, QString::fromUtf8(rows[i].Account), QStringLiteral("[Счет]"));
        Number(*book, i + 2, 2, rows[i].Sum, "0.00", QStringLiteral("[Сумма]"));
    }
    // The cell writers take no sheet number and work on the current sheet, so the book is handed
    // over with the first one current again.
    book->SetSheet(1);
    return book;
}

// Form 0503110: one sheet, a date written digit by digit, texts for the template functions.
std::unique_ptr<TF1Book61> Book110()
{
    auto book = NewBook();
    // Ten characters from column 3 fill columns 3 to 12, which are the C:L named in the date tag
    // below. Changing the length of the date means changing that range too.
    const char* digits[] = {"3", "1", ".", "1", "2", ".", "2", "0", "1", "0"};
    for (int i = 0; i < 10; ++i)
        Text(*book, 1, 3 + i, QString::fromUtf8(digits[i]));
    Text(*book, 1, 1, QStringLiteral("Дата:"), QStringLiteral("[Дата]<ДатаПодписи, C:L, DATE>"));
    Text(*book, 2, 1, QStringLiteral("Школа  №  1"), QStringLiteral("[Учреждение]"));
    Text(*book, 3, 1, QStringLiteral("да"), QStringLiteral("[Бюджет]"));
    Text(*book, 4, 1, QStringLiteral("123456"), QStringLiteral("[КодУчр]"));
    Number(*book, 5, 1, 500, "0.00", QStringLiteral("[Итого]"));
    Number(*book, 6, 1, 0, "0", QStringLiteral("[Прочие]"));
    return book;
}

// Form 0503130 (a tax-text form): a block of rows 2 and 10.
std::unique_ptr<TF1Book61> Book130()
{
    auto book = NewBook();
    // Stoimost's tag sits in rows 2 and 10 of one column. As text "10" sorts before "2", so the
    // pair tells numeric row order from text order.
    Number(*book, 2, 1, 100, "0.00", QStringLiteral("[Итого]"));
    Number(*book, 2, 2, 10, "0.00", QStringLiteral("[Стоимость]"));
    Number(*book, 10, 2, 20, "0.00", QStringLiteral("[Стоимость]"));
    Text(*book, 3, 1, QStringLiteral("X"), QStringLiteral("[Прочие]"));
    return book;
}

TTaxReturnWriter TaxReturnWriter(const QString& folder, const QString& inn, const QString& kpp, const QDate& today)
{
    TTaxReturnWriter w;
    w.TaxINN = inn;
    w.TaxKPP = kpp;
    // The office code is the first four characters of the KPP: 770101001 gives 7701.
    w.TaxOfficeCode = kpp.left(4);
    w.TaxOutputFolder = folder;
    w.DecimalSeparator = u',';
    // The date comes from the caller, so what a test expects need not depend on the day it runs.
    w.Today = today;
    return w;
}

// Our template sources (UTF-8) installed in a forms folder as the program reads them (windows-1251).
bool InstallTemplates(const QString& formsDir)
{
    const QDir sources(kSources);
    for (const QString& name : sources.entryList({QStringLiteral("*.shb")}, QDir::Files)) {
        QFile in(sources.filePath(name));
        QFile out(QDir(formsDir).filePath(name));
        // The forms folder must already exist, since opening a file does not create it. The first
        // failure ends the copying, and templates installed before it stay in place.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        // An existing template of the same name is replaced. Both files close at the end of each
        // pass, when their QFile objects go out of scope.
        out.write(StrToWin1251(QString::fromUtf8(in.readAll())));
    }
    return true;
}

// The exit status and output of a command.
std::pair<int, QString> Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    // A crashed process gives -1 instead of its exit code. Standard output comes first and
    // standard error after it, whatever order they were written in.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

namespace {

// The sheet, tag and value columns of a fixture's lines that name a tag.
QList<TTaggedValue> FixtureValues(const QString& name)
{
    QList<TTaggedValue> values;
    QFile f(QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/taxreturns/") + name + QStringLiteral(".tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return values;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        // The size is tested before the cells are indexed. This also drops the empty piece that
        // split leaves after a final line break; columns past the third are ignored.
        if (line.startsWith(u'#') || cells.size() < 3 || cells[1].isEmpty())
            continue;
        values.append({cells[0], cells[1], cells[2]});
    }
    return values;
}

// The name a cell's tag gives its value: the first field of "<…>", else the text of "[…]".
QString TagName(const QString& tag, QString* columns = nullptr, QString* kind = nullptr)
{
    // "[Дата]<ДатаПодписи, C:L, DATE>" gives the name ДатаПодписи, columns C:L and kind DATE. A
    // tag with square brackets alone leaves both outputs untouched, so callers pass in empty
    // strings.
    const qsizetype lt = tag.indexOf(u'<'), gt = tag.indexOf(u'>');
    if (lt >= 0 && gt > lt) {
        const QStringList parts = tag.mid(lt + 1, gt - lt - 1).split(u',');
        if (columns)
            *columns = parts.value(1).trimmed();
        if (kind)
            *kind = parts.value(2).trimmed();
        return parts.value(0).trimmed();
    }
    const qsizetype open = tag.indexOf(u'['), close = tag.indexOf(u']');
    return open >= 0 && close > open ? tag.mid(open + 1, close - open - 1).trimmed() : QString();
}

}  // namespace

// Returns the "sheet!tag" entries that matched no cell. A value goes into every cell with its tag
// on its sheet; if two values share sheet and tag, the later one overwrites the earlier.
QStringList FillTaggedCells(TF1Book61& book, const QList<TTaggedValue>& values)
{
    QStringList unused;
    for (const TTaggedValue& v : values)
        unused << v.Sheet + u'!' + v.Tag;
    for (int s = 1; s <= book.NumSheets(); ++s) {
        book.SetSheet(s);
        const TF1Sheet& sheet = book.SheetData(s);
        // The bounds are taken before any writing, so cells added further right by a column range
        // do not lengthen the scan.
        const int rows = sheet.LastRow(), cols = sheet.LastCol();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                QString columns, kind;
                const QString name = TagName(book.CellFormat(s, r, c).ValidationText, &columns, &kind);
                if (name.isEmpty())
                    continue;
                for (const TTaggedValue& v : values) {
                    if (v.Sheet != book.SheetName(s) || v.Tag != name)
                        continue;
                    unused.removeOne(v.Sheet + u'!' + v.Tag);
                    if (!columns.isEmpty()) {
                        const int from = ColumnLetterIndex(columns.section(u':', 0, 0));
                        const int to = ColumnLetterIndex(columns.section(u':', 1, 1));
                        // One character goes into each column and the rest are filled with dashes:
                        // "2010" in C:L gives 2, 0, 1, 0 and six dashes. A value longer than the
                        // range is cut off.
                        for (int col = from; col <= to; ++col)
                            book.SetTextRC(r, col, col - from < v.Value.size() ? QString(v.Value[col - from]) : QStringLiteral("-"));
                    } else if (book.CellFormat(s, r, c).NumberFormat.contains(u'0')) {
                        book.SetNumberRC(r, c, v.Value.toDouble());
                    } else {
                        book.SetTextRC(r, c, v.Value);
                    }
                }
            }
    }
    book.SetSheet(1);
    return unused;
}


std::unique_ptr<TF1Book61> TaxReturnTemplate(const QString& name)
{
    auto book = NewBook();
    QFile source(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/") + name + QStringLiteral(".layout"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
    TTemplateLayout layout;
    // EXPECT_TRUE marks the test as failed but does not stop it, so the caller gets a book even
    // when the layout could not be read or built.
    EXPECT_TRUE(layout.Build(QString::fromUtf8(source.readAll()), *book)) << layout.Error.toStdString();
    return book;
}

QList<QPair<QString, QStringList>> TemplateTags(const TF1Book61& book)
{
    QList<QPair<QString, QStringList>> sheets;
    for (int s = 1; s <= book.NumSheets(); ++s) {
        QStringList tags;
        const TF1Sheet& sheet = book.SheetData(s);
        for (int r = 1; r <= sheet.LastRow(); ++r) {
            QString last;   // the cells of a merged range carry its tag each
            for (int c = 1; c <= sheet.LastCol(); ++c) {
                const QString name = TagName(book.CellFormat(s, r, c).ValidationText);
                if (!name.isEmpty() && name != last)
                    tags << name;
                // Untagged cells reset this too, so A, A, blank, A in a row lists A twice. It
                // starts empty on each row, so a range merged over two rows is listed once for
                // each.
                last = name;
            }
        }
        sheets.append({book.SheetName(s), tags});
    }
    return sheets;
}

std::unique_ptr<TF1Book61> TaxReturnBook(const QString& name)
{
    auto book = TaxReturnTemplate(name);
    const QStringList unused = FillTaggedCells(*book, FixtureValues(name));
    // A fixture line whose sheet or tag is missing from the template fails the test here, with the
    // unmatched entries named in the message.
    EXPECT_TRUE(unused.isEmpty()) << name.toStdString() << ": no cell tagged " << unused.join(u' ').toStdString();
    return book;
}

QList<TVNOUploadRow> JournalRows()
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), -1);
    journal.SetIndexFields(QStringLiteral("_ID_"));
    // A journal that does not open gives the same empty list as one without rows.
    if (!journal.Open())
        return {};
    return VNOUploadRowsOf(journal);
}

// Only the text is returned, not the exit status. Tool appends standard error, so a complaint from
// iconv turns up in the result and spoils a comparison with the expected text.
QString Utf8(const QString& path, const char* codePage)
{
    return Tool(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(codePage), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path})
        .second;
}


}  // namespace tVNOExportTest
