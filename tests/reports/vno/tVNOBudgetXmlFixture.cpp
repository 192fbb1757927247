// The twelve budget forms of the envelope tests and the checks of a written envelope.

#include "reports/vno/tVNOBudgetXmlFixture.h"

#include "platform/workbook/uF1Book.h"

#include <QFile>
#include <QMap>
#include <QProcess>

namespace tVNOBudgetXmlTest {

namespace {

// Holds the form cases as a table and serves them in two shapes: Book turns one case's cells into
// a tagged workbook, and WriteCells writes the cells of all cases as tab-separated lines. Since
// both read the same rows, the checker can compare an envelope with the values its workbook was
// built from. CheckEnvelope then runs command-line tools over the envelope and gathers their
// complaints in one string. N and T fill TCell::Number in the table: N makes a numeric cell, T a
// text one.
constexpr bool N = true, T = false;

// The returned text has standard output first and standard error after it, whatever order the
// program wrote them in. A crash gives -1, which the callers' comparison with 0 counts as a
// failure.
std::pair<int, QString> Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

}  // namespace

// The order of cells within a row matters, because Book numbers the columns by it. Form 0503725
// has no cells, so it gives an untagged workbook and no line in WriteCells. Some values hold &, <
// or quotes, which XML needs escaped, and a few are empty.
const QList<TFormCase>& Forms()
{
    // Built at the first call and kept until the program ends, so the returned reference and the
    // const char pointers in it stay valid.
    static const QList<TFormCase> forms = {
        {"0503721", "0503721", "Отчет о финансовых результатах деятельности",
         {{5, "стр010_гр4", "100.5", N}, {5, "стр010_гр5", "20", N}, {6, "стр020_гр4", "7", N}}},
        {"0503737", "0503737", "Отчет об исполнении плана ФХД",
         {{5, "стр200_гр4", "300", N}, {5, "стр200_гр5", "1.25", N}, {7, "стр450_гр4", "-12.5", N}}},
        {"0503710", "0503710", "Справка по заключению счетов",
         {{10, "Счет", "120111", T}, {10, "КОСГУ", "211", T}, {10, "гр2", "10", N}, {10, "гр13", "5", N},
          {11, "Счет", "230211", T}, {11, "гр3", "7", N}, {12, "ИПгр2", "10", N}, {12, "ИПгр3", "7", N},
          {12, "ИПгр13", "5", N}}},
        {"0503_F725", "0503725", "Справка по консолидируемым расчетам", {}},
        {"0503730", "0503730", "Баланс учреждения",
         {{10, "П101003", "1000", N}, {11, "П101103", "200", N}, {12, "П101403", "50", N}, {13, "П102003", "3", N},
          {13, "П102004", "4", N}, {20, "П201002", "Имущество & права", T}, {20, "П201003", "5", N}}},
        {"0503738", "0503738", "Отчет об обязательствах",
         {{10, "КОСГУ", "211", T}, {10, "01", "А", T}, {10, "04", "100", N}, {11, "КОСГУ", "221", T}, {11, "01", "Б", T},
          {11, "05", "50", N}, {12, "И04", "100", N}, {12, "И05", "50", N}}},
        {"0503766", "0503766", "Отчет об исполнении субсидий",
         {{10, "П01", "Субсидия на задание", T}, {10, "П02", "0001", T}, {10, "П03", "Цель <А>", T}, {10, "П04", "500", N},
          {10, "П05", "400", N}, {10, "П06", "Примечание", T}, {11, "П01", "", T}, {11, "П04", "9", N},
          {12, "И04", "500", N}, {12, "И05", "400", N}}},
        {"0503768", "0503768", "Сведения о движении имущества",
         {{10, "П101001", "Основные средства", T}, {10, "П101003", "150", N}, {11, "П102003", "20", N}}},
        {"0503769В", "0503769", "Сведения о задолженности",
         {{10, "Д01001", "120511", T}, {10, "Д01002", "1000", N}, {10, "Д01003", "200", N}, {12, "Д11002", "1000", N},
          {20, "Д00001", "120511", T}, {20, "Д00002", "300", N}, {20, "Д00003", "2011", T}, {20, "Д00004", "7701234567", T},
          {20, "Д00005", "ООО \"Поставщик\" & сын", T}, {20, "Д00006", "договор", T}, {21, "Д00001", "120611", T},
          {21, "Д00002", "10", N}, {21, "Д00003", "2012", T}, {22, "Д00001", "120611", T}, {22, "Д00002", "1", N},
          {22, "Д00003", "2011", T}, {23, "ДИ00002", "311", N}, {23, "ДИ00006", "итого <по договорам>", T}}},
        {"0503773", "0503773", "Сведения об изменении остатков валюты баланса",
         {{10, "П010103", "100", N}, {10, "П010104", "110", N}, {10, "П010105", "120", N}, {11, "П016203", "7", N},
          {11, "П016204", "8", N}, {11, "П016205", "9", N}, {30, "П02101", "130211", T}, {30, "П02102", "55", N},
          {30, "П02103", "А", T}, {30, "П02104", "Б", T}, {30, "П02105", "В", T}, {31, "П02001", "55", N}}},
        {"0503779", "0503779", "Сведения об остатках денежных средств",
         {{10, "ЛицевойСчет1", "20746Х12345", T}, {10, "П0103", "1000", N}, {10, "П0106", "1000", N}, {11, "ЛицевойСчет1", "", T},
          {12, "ИП0103", "1000", N}, {12, "ИП0106", "1000", N}, {20, "П0303", "5", N}, {20, "П0305", "6", N},
          {30, "ИП0403", "1005", N}}},
        {"0521298", "0521298", "Сведения о закупках",
         {{10, "П010101", "1", N}, {10, "П010113", "13", N}, {20, "КОСГУ", "211", T}, {20, "П020202", "2", N},
          {20, "П020203", "3", N}, {21, "П020102", "2", N}, {21, "П020103", "3", N}}},
    };
    return forms;
}

std::unique_ptr<TF1Book61> Book(const QList<TCell>& cells)
{
    auto book = std::make_unique<TF1Book61>();
    book->InitializeControl();
    book->SetSeparators(TF1Separators::Russian());
    // The last column used in each row. A missing key starts at 0, so the first cell of a row goes
    // to column 1: in form 0503721 the two cells of row 5 take columns 1 and 2, and the one of row
    // 6 takes column 1 again.
    QMap<int, int> columns;
    for (const TCell& c : cells) {
        const int col = ++columns[c.Row];
        const QString value = QString::fromUtf8(c.Value);
        if (c.Number) {
            book->SetNumberRC(c.Row, col, value.toDouble());
            // SetNumberFormat takes no cell address and works on the selection, so the cell is
            // selected first.
            book->SetSelection(c.Row, col, c.Row, col);
            book->SetNumberFormat(QStringLiteral("0.00"));
        } else if (!value.isEmpty()) {
            book->SetTextRC(c.Row, col, value);
        }
        // Selected again for the text and empty cells, which skipped the numeric branch; otherwise
        // the tag would land on an earlier cell.
        book->SetSelection(c.Row, col, c.Row, col);
        // A tag is kept as the cell's validation text in square brackets, such as "[П101003]".
        book->SetValidation(QString(), u'[' + QString::fromUtf8(c.Tag) + u']');
    }
    return book;
}

// False means the file could not be opened. An existing file is replaced.
bool WriteCells(const QString& path, const QStringList& extra)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QStringList lines = extra;
    // The lines carry FormCode and not Code, so the cells of "0503769В" are listed under 0503769.
    // Values go out as the table spells them: the first form's first cell gives 0503721,
    // стр010_гр4, 5 and 100.5, not 100.50.
    for (const TFormCase& form : Forms())
        for (const TCell& c : form.Cells)
            lines << QString::fromUtf8(form.FormCode) + u'\t' + QString::fromUtf8(c.Tag) + u'\t' + QString::number(c.Row) + u'\t'
                         + QString::fromUtf8(c.Value);
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    return true;
}

// Runs the later checks even when an earlier one failed, so one call reports all the faults found.
// Each fault starts with the name of its check.
QString CheckEnvelope(const QString& path, const QString& cellsPath)
{
    QStringList faults;
    // Decoding from windows-1251 fails on a byte that the code page does not define. The decoded
    // text is used just for the fault message.
    const auto iconv = Run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"), QStringLiteral("-t"),
                                                     QStringLiteral("UTF-8"), path});
    if (iconv.first != 0)
        faults << QStringLiteral("iconv: ") + iconv.second;
    const auto wellFormed = Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (wellFormed.first != 0)
        faults << QStringLiteral("xmllint: ") + wellFormed.second;
    // The schema path is joined to the source folder at compile time, so the check does not depend
    // on the working directory.
    const auto schema = Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--relaxng"),
                                                        QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/budget_envelope.rng"), path});
    if (schema.first != 0)
        faults << QStringLiteral("relaxng: ") + schema.second;
    // An empty cellsPath leaves out the comparison of values and keeps the three checks of form.
    if (!cellsPath.isEmpty()) {
        const auto check = Run(QStringLiteral("python3"),
                               {QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/check_budget_xml.py"), path, cellsPath});
        if (check.first != 0)
            faults << QStringLiteral("check: ") + check.second;
    }
    return faults.join(u'\n');
}

}  // namespace tVNOBudgetXmlTest
