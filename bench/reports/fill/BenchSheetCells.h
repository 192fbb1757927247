#pragma once
// The side-by-side references of the report benchmarks: the cells of a filled sheet captured, written
// again plainly into a workbook (the raw fill) and handed to LibreOffice headless as an equivalent CSV
// file to build the same sheet.

#include "bench/BenchLibreOffice.h"
#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"
#include "reports/fill/tReportFixture.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

namespace BenchSheetCells {

// A dBASE report database, the test shell and a forms folder holding copies of the named templates:
// the world every report benchmark fills its sheets in. Messages go to stderr and are answered OK.
struct TTemplateWorld
{
    std::unique_ptr<tReports::TReportDb> Db;
    tReports::TTestShell Shell;
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;

    explicit TTemplateWorld(const QStringList& templates)
    {
        SetMessageBoxPresenter([](const TMessageBoxRequest& r) {
            std::fprintf(stderr, "%s: %s\n", r.Caption.toUtf8().constData(), r.Text.toUtf8().constData());
            return int(IDOK);
        });
        Db = std::make_unique<tReports::TReportDb>(QStringLiteral("DBF"));
        if (!Db->Failure.isEmpty())
            std::fprintf(stderr, "%s\n", Db->Failure.toUtf8().constData());
        SetShellServices(&Shell);
        TDnF1BookEnvironment e;
        const QString forms = Forms.path();
        e.FormsDir = [forms] { return forms + u'/'; };
        e.DecimalSeparator = [] { return QChar(u','); };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        for (const QString& code : templates)
            QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + code + QStringLiteral(".vts"),
                        QDir(forms).filePath(code + QStringLiteral(".vts")));
    }
};

// The cells of a filled book, to be written again plainly.
struct TCells
{
    int Rows = 0, Cols = 0;
    std::vector<std::tuple<int, int, QString, double, bool>> Cells;   // row, col, text, number, is number
};

inline TCells Capture(const TF1Book61& book, int cols)
{
    TCells cells;
    cells.Rows = book.LastRow();
    cells.Cols = cols;
    for (int r = 1; r <= cells.Rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const QString text = book.TextRC(r, c);
            if (text.isEmpty())
                continue;
            bool number = false;
            const double v = QString(text).replace(u',', u'.').toDouble(&number);
            cells.Cells.emplace_back(r, c, text, v, number);
        }
    return cells;
}

// Writes the cells plainly into the book's current sheet.
inline void WriteCells(TF1Book61& book, const TCells& cells)
{
    for (const auto& [r, c, text, v, number] : cells.Cells) {
        if (number)
            book.SetNumberRC(r, c, v);
        else
            book.SetTextRC(r, c, text);
    }
    benchmark::DoNotOptimize(book.LastRow());
}

inline void RawFill(const TCells& cells)
{
    TF1Book61 book;
    WriteCells(book, cells);
}

inline bool LibreOfficeFromCells(const TCells& cells, benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return false;
    }
    QTemporaryDir out;
    const QString csv = QDir(out.path()).filePath(QStringLiteral("sheet.csv"));
    std::vector<QStringList> rows(size_t(cells.Rows), QStringList());
    for (auto& row : rows)
        for (int c = 0; c < cells.Cols; ++c)
            row << QString();
    for (const auto& [r, c, text, v, number] : cells.Cells)
        rows[size_t(r - 1)][c - 1] = number ? QString::number(v, 'f', 3) : u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    BenchLibreOffice::WriteCsv(csv, int(rows.size()),
                               [&rows](int r, QByteArray& chunk) { chunk += rows[size_t(r)].join(u',').toUtf8() + '\n'; });
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, csv, out.path(), QStringLiteral("xls")))
            state.SkipWithError("the conversion failed");
    return true;
}

}  // namespace BenchSheetCells
