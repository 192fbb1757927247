/*
 * Runs documents through the program's real printing path and hands tests what came out as
 * readable text. SetUp redirects message boxes, value choices and the show step of printing to
 * members of the suite. Print then points Capture at its result, and the show hook writes the
 * shown book to a file and loads it back for TPrinted to read. The builders add reference rows,
 * chart accounts, posted entries and options through Host(), and many return an id that another
 * builder takes. The free functions turn PDF and .xls output into text with outside tools and run
 * hledger for independent figures.
 */
#include "tPrintFixture.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"

#include "core/references/uAccount.h"
#include "core/references/uReference.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uPrintDocument.h"
#include "platform/sheetview/uSheetPrint.h"
#include "platform/xls/XlsTestUtil.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tPrintFixture {

// Blank rows stay as empty lines, so line i of the result, counted from 0, is sheet row i + 1.
// Without a book the result is an empty string.
QString TPrinted::Text() const
{
    QStringList rows;
    if (!Book)
        return {};
    // Row reads whichever sheet is current and selects none itself, so the first sheet is chosen
    // before the loop.
    Book->SetSheet(1);
    for (int r = 1; r <= Book->LastRow(); ++r)
        rows << Row(r).join(QLatin1Char('|'));
    return rows.join(QLatin1Char('\n'));
}

QStringList TPrinted::Row(int row) const
{
    QStringList cells;
    if (!Book)
        return cells;
    for (int c = 1; c <= Book->LastCol(); ++c)
        cells << Book->TextRC(row, c);
    // Only trailing blanks go. Cells "A", "", "B", "" become A||B once joined, so a cell's place
    // in the list still gives its column.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

// Gives the 1-based row, or 0 when nothing matches or no book was captured. Cells are joined with
// a bar before the search, so words may span neighbouring cells if they include the bar.
int TPrinted::FindRow(const QString& words) const
{
    if (!Book)
        return 0;
    for (int r = 1; r <= Book->LastRow(); ++r)
        if (Row(r).join(QLatin1Char('|')).contains(words))
            return r;
    return 0;
}

QString TPrinted::FromLabel(const QString& label) const
{
    return XlsTestUtil::FromLabel(Text().split(QLatin1Char('\n')), label);
}

template <bool Dbf>
void TPrintSuite<Dbf>::SetUpTestSuite()
{
    tDocumentFixture::TDocumentsSuite<Dbf>::SetUpTestSuite();
    // The program's templates are copied to a temporary folder shared by the suite's tests.
    // WriteTemplate and the captured books write there, so the source tree stays unchanged.
    Forms = new QTemporaryDir;
    const QDir program(QStringLiteral(DN_SOURCE_DIR "/data/templates"));
    for (const QString& f : program.entryList({QStringLiteral("*.vts")}, QDir::Files))
        QFile::copy(program.filePath(f), QDir(Forms->path()).filePath(f));
    // The show hook saves its books in this folder, so it has to exist before the first Print.
    QDir(Forms->path()).mkdir(QStringLiteral("out"));
}

template <bool Dbf>
void TPrintSuite<Dbf>::SetUp()
{
    tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
    // Boxes are answered with OK at once, so a test doesn't wait for a user. Their texts are kept
    // as "caption: text" until TakeMessages collects them.
    SetMessageBoxPresenter([this](const TMessageBoxRequest& request) {
        Messages << request.Caption + QStringLiteral(": ") + request.Text;
        return int(IDOK);
    });
    TDnF1BookEnvironment e;
    e.FormsDir = [] { return Forms->path() + QLatin1Char('/'); };
    Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
    InstallDocumentPrinting();
    // The hook that was installed before is kept, and TearDown puts it back.
    PreviousHook = TDocumentPrinting::SetShowHook([this](DnF1Book& book, const QString& caption) {
        // Capture is set only while Print runs; a book shown at another time is dropped.
        if (!Capture)
            return;
        Capture->Caption = caption;
        // The counter is static and outlives a single test, so a later print in the same suite
        // gets a new file name and doesn't overwrite an earlier book.
        static int serial = 0;
        Capture->VtsFile = QDir(Forms->path()).filePath(QStringLiteral("out/printed%1.vts").arg(++serial));
        book.WriteEx(Capture->VtsFile, F1::FileVTS);
        // The result owns a copy read back from the file, so it stays readable after the hook's
        // reference to the shown book has ended. If one Print shows several books, the last one
        // remains.
        Capture->Book = std::make_unique<TF1Book61>();
        int type = 0;
        Capture->Book->ReadEx(Capture->VtsFile, type);
    });
    this->Host().ChooseValueHook = [this](const QStringList& lines, const QString&, int) {
        ChoiceLines = lines;
        return Choice;
    };
    // Host() is ready only after the base SetUp. OwnAccount and PostedEntry write this id into
    // their rows, so it must be set before a test calls them.
    EntityId = LegalEntity();
}

template <bool Dbf>
void TPrintSuite<Dbf>::TearDown()
{
    // Options go back first, while the test's hooks are still in place. SetOption adds a key to
    // SavedOptions only if it is missing, so calling it inside this loop doesn't change the map
    // being walked; the map is cleared afterwards.
    for (const auto& [key, value] : SavedOptions)
        SetOption(key.toUtf8().constData(), cds::Value(value));
    SavedOptions.clear();
    this->Host().ChooseValueHook = nullptr;
    TDocumentPrinting::SetShowHook(PreviousHook);
    TPrintDocument::SetPrintRoutine(nullptr);
    Environment.reset();
    SetMessageBoxPresenter(nullptr);
}

template <bool Dbf>
TPrinted TPrintSuite<Dbf>::Print(int documentId, const QString& kind, int operationId)
{
    TPrinted printed;
    // The hook fills this local object through the pointer while entry.Print runs. The pointer is
    // reset before returning, because the local's address is no longer valid after that.
    Capture = &printed;
    TPrintDocument entry;
    printed.Shown = entry.Print(documentId, this->Host().KindId(kind), operationId);
    Capture = nullptr;
    return printed;
}

// Hands over the messages and empties the store, so the next call sees only what came later.
template <bool Dbf>
QStringList TPrintSuite<Dbf>::TakeMessages()
{
    QStringList m = Messages;
    Messages.clear();
    return m;
}

// A layout that doesn't build fails the test and leaves no file. The template is named code.vts in
// the forms folder, the same path a copied program template of that code has.
template <bool Dbf>
void TPrintSuite<Dbf>::WriteTemplate(const QString& code, const QString& layout)
{
    TF1Book61 book;
    TTemplateLayout builder;
    ASSERT_TRUE(builder.Build(layout, book)) << builder.Error.toStdString();
    book.WriteEx(QDir(Forms->path()).filePath(code + QStringLiteral(".vts")), F1::FileVTS);
}

template <bool Dbf>
int TPrintSuite<Dbf>::AddDocumentTemplate(const QString& kind, const QString& printFormKey, const QString& code,
                                          int operationId)
{
    auto& host = this->Host();
    const int id = host.AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"),
                               {{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), QStringLiteral("Тест ") + code},
                                {QStringLiteral("KIND_"), printFormKey}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                {QStringLiteral("DEL_"), QStringLiteral("0")}, {QStringLiteral("ISTURNOFF_"), QStringLiteral("0")}});
    // A printed form needs two rows: the form itself and this link, whose OWNER_ is the form's id
    // and which ties it to a document kind. A negative operation id is stored as 0, so -1 gives
    // IDHOPER_ 0.
    QVariantMap link{{QStringLiteral("OWNER_"), id},
                     {QStringLiteral("IDDOC_"), host.KindId(kind)},
                     {QStringLiteral("KIND_"), printFormKey},
                     {QStringLiteral("CODE_"), code},
                     {QStringLiteral("IDHOPER_"), std::max(0, operationId)},
                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"), link);
    return id;
}

template <bool Dbf>
void TPrintSuite<Dbf>::SetOption(const char* key, const cds::Value& value)
{
    TDnDataSet* options = this->Host().DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options);
    const QString k = QString::fromUtf8(key);
    // Only the value before the first change is saved. If an option holds 1 and a test sets 2 and
    // then 3, TearDown still restores 1.
    if (!SavedOptions.count(k))
        SavedOptions[k] = options->GetFieldValue(k).toString();
    // Written to the database as the settings dialog writes it: the console reads its options again
    // whenever a test writes a book row (the cached sets refreshed), and a value kept in memory only
    // would be lost there. TearDown writes the saved value back.
    if (options->RecordCount() == 0)
        options->Insert();
    else
        options->Edit();
    options->SetFieldValue(k, value);
    ASSERT_TRUE(options->Post());
    ASSERT_TRUE(options->ApplyUpdates(false));
}

template <bool Dbf>
int TPrintSuite<Dbf>::LegalEntity()
{
    return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                               {{QStringLiteral("CODE_"), QStringLiteral("UR")},
                                {QStringLiteral("DESCR_"), QStringLiteral("ООО \"Ромашка\"")},
                                {QStringLiteral("DESCRPRNT_"), QStringLiteral("Общество \"Ромашка\"")},
                                {QStringLiteral("ADRURL_"), QStringLiteral("г. Тверь, ул. Советская, 1")},
                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                {QStringLiteral("INN_"), QStringLiteral("6901234567")},
                                {QStringLiteral("KPP_"), QStringLiteral("690101001")},
                                {QStringLiteral("FIODIR_"), QStringLiteral("Иванов И.И.")},
                                {QStringLiteral("FIOBUH_"), QStringLiteral("Петрова П.П.")}});
}

template <bool Dbf>
int TPrintSuite<Dbf>::Bank(const QString& name, const QString& town, const QString& corr, const QString& bik)
{
    return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.БАНКИ"),
                               {{QStringLiteral("DESCR_"), name}, {QStringLiteral("TOWN_"), town},
                                {QStringLiteral("CORRST_"), corr}, {QStringLiteral("BIK_"), bik},
                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
}

// The account belongs to the suite's own legal entity through IDURL_, while PartyAccount ties its
// account to a counterparty through IDKAG_. The bank argument is an id such as Bank returns.
template <bool Dbf>
int TPrintSuite<Dbf>::OwnAccount(int bank, const QString& number, const QString& inn, const QString& kpp)
{
    return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                               {{QStringLiteral("STHET_"), number}, {QStringLiteral("IDBANK_"), bank},
                                {QStringLiteral("INN_"), inn}, {QStringLiteral("KPP_"), kpp},
                                {QStringLiteral("IDURL_"), EntityId},
                                {QStringLiteral("MEMOKAG_"), QStringLiteral("ООО \"Ромашка\"")},
                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
}

template <bool Dbf>
int TPrintSuite<Dbf>::PartyAccount(int party, int bank, const QString& number, const QString& inn, const QString& kpp)
{
    return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"),
                               {{QStringLiteral("STHET_"), number}, {QStringLiteral("IDBANK_"), bank},
                                {QStringLiteral("IDKAG_"), party}, {QStringLiteral("INN_"), inn},
                                {QStringLiteral("KPP_"), kpp}, {QStringLiteral("MEMOKAG_"), QStringLiteral("АО \"Поставщик\"")},
                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
}

template <bool Dbf>
int TPrintSuite<Dbf>::Party(const QString& name, const QString& inn, const QString& kpp)
{
    return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                               {{QStringLiteral("DESCR_"), name}, {QStringLiteral("INN_"), inn},
                                {QStringLiteral("KPP_"), kpp}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
}

template <bool Dbf>
int TPrintSuite<Dbf>::Currency(const QString& code, const QString& name, const QString& classifier)
{
    return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"),
                               {{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), name},
                                {QStringLiteral("CODEOKEI_"), classifier}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
}

// Scans the cached chart from its first record and so moves its cursor. Stored codes are trimmed
// before comparing but the argument is not, so pass it without padding. Returns 0 when the chart
// or the code is absent.
template <bool Dbf>
int TPrintSuite<Dbf>::AccountId(const QString& code)
{
    TDnDataSet* chart = this->Host().CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    if (!chart)
        return 0;
    cds::ClientDataSet* c = chart->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        if (chart->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == code)
            return RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

// Adds an account to the chart and returns its id. A group is stored with _ELEMENT_ "0", a leaf
// with "1", and an empty activity leaves that field untouched.
template <bool Dbf>
int TPrintSuite<Dbf>::ChartAccount(const QString& code, bool group, int parent, const QString& source,
                                   const QString& firstBook, const QString& secondBook, const QString& activity,
                                   const QStringList& moreBooks)
{
    TDnDataSet* chart = this->Host().ChartOfAccounts()->MainDataSet;
    chart->Insert();
    chart->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
    chart->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Счет ") + code));
    chart->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(group ? QStringLiteral("0") : QStringLiteral("1")));
    chart->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parent));
    chart->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(source));
    if (!activity.isEmpty())
        chart->SetFieldValue(QStringLiteral("_ACTIVITY_"), cds::Value(activity));
    // The position in this list picks the field, and an empty name leaves its field unset: books
    // A, "", C fill _IDSC1_ and _IDSC3_. Names after the fifth are ignored.
    const QStringList books = QStringList{firstBook, secondBook} + moreBooks;
    for (int n = 0; n < std::min<int>(5, int(books.size())); ++n)
        if (!books[n].isEmpty()) {
            const int book = CatalogueIdOfKey(books[n]);
            EXPECT_NE(book, 0) << books[n].toStdString();
            chart->SetFieldValue(QStringLiteral("_IDSC%1_").arg(n + 1), cds::Value(book));
        }
    EXPECT_TRUE(chart->Post());
    EXPECT_TRUE(chart->ApplyUpdates(false));
    // The id is read before the refresh, so it doesn't depend on where the refresh leaves the
    // cursor.
    const int id = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
    this->Host().RefreshChartOfAccounts();
    return id;
}

template <bool Dbf>
int TPrintSuite<Dbf>::PostedEntry(QVariantMap values)
{
    // The entity and the posted mark replace whatever the caller passed, while the time is filled
    // in only when missing. The map is taken by value, so the caller's copy keeps its contents.
    values.insert(QStringLiteral("IDURL_"), EntityId);
    values.insert(QStringLiteral("ISPOST_"), QStringLiteral("1"));
    if (!values.contains(QStringLiteral("DOCTIME_")))
        values.insert(QStringLiteral("DOCTIME_"), QStringLiteral("10:00:00"));
    const int id = this->Host().AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), values);
    // Posting works on a data set, so the row just added is selected again by its id. A posting
    // failure is reported with the totals' error text, and the id is still returned.
    TDnDataSet entry(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entry.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
    TBookkeepingTotals totals;
    totals.Quiet = true;
    EXPECT_TRUE(totals.PostEntryRecord(&entry, true)) << totals.LastError.toStdString();
    return id;
}

// The expectation doesn't stop the test, so the connect id comes back even when writing fails. Row
// puts the same id into _CONNECT_ to tie its lines to the document.
template <bool Dbf>
int TPrintSuite<Dbf>::Write(TDocument& doc)
{
    EXPECT_TRUE(doc.ApplyDocument(true));
    return doc.ConnectId;
}

template <bool Dbf>
void TPrintSuite<Dbf>::Row(TDocument& doc, int npp, const std::vector<std::pair<const char*, cds::Value>>& values)
{
    TDnDataSet* r = doc.Rows;
    r->Insert();
    r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
    r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    // The caller's values are set last, so a pair for _NPP_ or _CONNECT_ overrides the ones above.
    for (const auto& [key, value] : values)
        r->SetFieldValue(QString::fromUtf8(key), value);
    r->Post();
}

template <bool Dbf>
QString TPrintSuite<Dbf>::Out() const
{
    return QDir(Forms->path()).filePath(QStringLiteral("out"));
}

// The member bodies live in this source file, so both storages are instantiated here for the tests
// that link to them.
template class TPrintSuite<false>;
template class TPrintSuite<true>;

// An empty result can mean either that pdftotext is absent or that the PDF holds no text. The
// final "-" sends the text to standard output, where it is read.
QString PdfText(const QString& pdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfPageText(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfInfo(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    QStringList lines;
    // Keeps the page count and page size and drops the rest, such as dates that differ from run to
    // run. Runs of spaces shrink to one, giving "Pages: 2".
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")) || line.startsWith(QStringLiteral("Page size:")))
            lines << line.simplified();
    return lines.join(QLatin1Char('\n'));
}

QStringList WordsPastTheRightMargin(const QString& pdf, double marginInches)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    static const QRegularExpression word(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    QStringList past;
    double limit = 0;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        // Coordinates are in points, 72 to the inch, with one point of tolerance. A page 595 wide
        // with a 0.5 inch margin gives 595 - 36 + 1 = 560, so a word ending at 561.2 is listed and
        // one ending at 559 is not. The limit holds until the next page line.
        if (const QRegularExpressionMatch m = page.match(line); m.hasMatch())
            limit = m.captured(1).toDouble() - marginInches * 72 + 1;
        else if (const QRegularExpressionMatch w = word.match(line); w.hasMatch() && limit > 0 && w.captured(1).toDouble() > limit)
            past << QStringLiteral("%1 (%2 > %3)").arg(w.captured(2), w.captured(1)).arg(limit);
    }
    return past;
}

// Prints the first sheet and returns the PDF's path, or an empty string when printing fails.
QString RenderPdf(const TF1Book61& book, const QString& folder, const QString& name)
{
    const QString pdf = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    uSheetPrint::TSheetPrinter printer(book, 1);
    return printer.PrintToPdf(pdf) ? pdf : QString();
}

// Returns an empty list when no Python with xlrd is found.
QStringList XlsRows(TF1Book61& book, const QString& folder, const QString& name)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        return {};
    const QString xls = QDir(folder).filePath(name + QStringLiteral(".xls"));
    uXlsBinding::WriteBookFile(book, xls, F1::FileExcel97);
    // xlrd gives numeric cells as floats, so a whole 5 prints as 5.00. Trailing blanks are dropped
    // and cells joined with a bar, the same shape as the lines of TPrinted::Text.
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    cells = []\n"
        "    for c in range(s.ncols):\n"
        "        v = s.cell_value(r, c)\n"
        "        cells.append(('%.2f' % v) if isinstance(v, float) else str(v))\n"
        "    while cells and cells[-1] == '':\n"
        "        cells.pop()\n"
        "    print('|'.join(cells))\n");
    return XlsTestUtil::RunPython(py, script, {xls}).split(QLatin1Char('\n'));
}

// The ran flag becomes true only after hledger exits normally with code 0, which tells an empty
// answer from a run that didn't happen or failed.
QString HledgerOutput(const QStringList& journal, const QString& file, const QStringList& arguments, bool* ran)
{
    *ran = false;
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The pieces are joined with nothing between them, so each must bring its own line break.
    f.write(journal.join(QString()).toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral("hledger"), QStringList{QStringLiteral("-f"), file} + arguments);
    p.waitForFinished(60000);
    *ran = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Line breaks and repeated spaces collapse to single spaces, so a report of several lines
    // comes back as one.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

double HledgerNumber(const QString& output)
{
    return output.isEmpty() ? 0.0 : output.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(',')).toDouble();
}

}  // namespace tPrintFixture
