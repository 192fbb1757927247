#pragma once
// What the tests of the stock and stocktaking reports share: the ledger suite's report of a key with
// the program's stored template, rows of the report table, and the filled sheet read back by xlrd with
// as many decimals as each cell's number format shows (quantities have three).

#include "tLedgerSheets.h"

#include "platform/sheetview/uSheetPrint.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uFormReportFactory.h"

#include <QApplication>
#include <QProcess>

namespace tReports {

// The book written as Excel 97 and read by xlrd: texts as they are, numbers with the decimals of
// their format, dates as dd.mm.yyyy; cells joined by "|", trailing empty cells cut.
inline QStringList XlrdShownRows(const TF1Book61& book, const QString& folder, int cols)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        return {QStringLiteral("xlrd missing")};
    const QString path = QDir(folder).filePath(QStringLiteral("запасы.xls"));
    uXlsBinding::WriteBookFile(book, path, F1::FileExcel97);
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "def shown(r, c, v):\n"
        "    f = b.format_map[b.xf_list[s.cell_xf_index(r, c)].format_key].format_str\n"
        "    if s.cell_type(r, c) == xlrd.XL_CELL_DATE:\n"
        "        y, m, d = xlrd.xldate_as_tuple(v, b.datemode)[:3]\n"
        "        return '%02d.%02d.%04d' % (d, m, y)\n"
        "    if '.' in f:\n"
        "        return '%.*f' % (len(f.split('.')[1].rstrip(';')), v)\n"
        "    return '%g' % v\n"
        "for r in range(s.nrows):\n"
        "    cells = []\n"
        "    for c in range(min(s.ncols, int(sys.argv[2]))):\n"
        "        v = s.cell_value(r, c)\n"
        "        cells.append(v if isinstance(v, str) else shown(r, c, v))\n"
        "    while cells and cells[-1] == '': cells.pop()\n"
        "    print('|'.join(cells))\n");
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(py, script, {path, QString::number(cols)}, &rc);
    if (rc != 0)
        return {out};
    QStringList lines = out.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The rows from the first one that begins with the text on (inclusive), at most count of them.
inline QStringList RowsFrom(const QStringList& rows, const QString& start, int count = -1)
{
    const int i = rows.indexOf(start);
    return i < 0 ? QStringList{QStringLiteral("(no row ") + start + QLatin1Char(')')} : rows.mid(i, count);
}

// The open parameter form of a report key; none when no such form is open.
inline TCustomReportForm* ReportFormOf(const QString& key)
{
    TCustomReportForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TCustomReportForm*>(w); f && f->Report && f->Report->ReportKey == key)
            form = f;
    return form;
}

// The suite of the stock reports: a report of a key over the program's stored template, its routines
// registered, its parameter record written.
template <bool Dbf>
class TStockSuite : public TLedgerSuite<Dbf>
{
protected:
    std::unique_ptr<TDNReport> Keyed(const QString& key, const QString& code, const TFields& params, void (*registerRoutines)())
    {
        registerRoutines();
        auto report = this->Report(key, code);
        report->DataSet2->Edit();
        for (const auto& [k, v] : params)
            report->DataSet2->SetFieldValue(k, v);
        report->DataSet2->Post();
        return report;
    }
    // Builds the report with Ctrl+C pressed once the walk has reached the row; the rows the routine left
    // (its routines are registered again afterwards).
    QStringList BrokenRows(TDNReport& report, const QString& routineName, void (*fill)(TDNReport&), void (*registerRoutines)(),
                           int atRow, int cols)
    {
        TDNReport* r = &report;
        this->Db->Host->OnStatusText = [r, atRow](const QString&) {
            if (r->ProgressCount >= atRow)
                r->Broken = true;
        };
        QStringList seen;
        TDNReport::RegisterFillRoutine(routineName, [&](TDNReport& rep) {
            fill(rep);
            seen = BookRows(*rep.Book, cols);
        });
        report.BuildReport(false);
        this->Db->Host->OnStatusText = nullptr;
        registerRoutines();
        return seen;
    }
    // Each menu command opens the parameter form of its report key without a message.
    void ExpectMenuCommandsOpen(const std::vector<std::pair<int, const char*>>& commands)
    {
        RegisterReports();
        for (const auto& [command, key] : commands) {
            SCOPED_TRACE(command);
            RunReportByNumber(nullptr, command, 0, false);
            EXPECT_TRUE(this->TakeMessages().isEmpty());
            TCustomReportForm* form = ReportFormOf(QString::fromUtf8(key));
            EXPECT_NE(form, nullptr);
            delete form;
        }
        FormReportFactory().FallbackCreator = nullptr;
        RegisterObjectKind(QStringLiteral("TDNReport"), {});
    }
};

// The text of one page of a PDF, as pdftotext lays it out.
inline QString PdfPage(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The book printed to a PDF in the folder; empty when printing failed.
inline QString RenderPdf(const TF1Book61& book, const QString& folder)
{
    const QString pdf = QDir(folder).filePath(QStringLiteral("опись.pdf"));
    uSheetPrint::TSheetPrinter printer(book, 1);
    return printer.PrintToPdf(pdf) ? pdf : QString();
}

// The number of pages of a PDF (pdfinfo); -1 when unknown.
inline int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline cds::Value S(const char* text) { return cds::Value(QString::fromUtf8(text)); }
inline cds::Value S(const QString& text) { return cds::Value(text); }

inline QString Q(double v) { return QString::number(v, 'f', 3); }
inline QString M(double v) { return QString::number(v, 'f', 2); }

}  // namespace tReports
