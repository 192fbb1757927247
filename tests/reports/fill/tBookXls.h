#pragma once
// A built book's filled rows as its sheet shows them, and the same rows of the book written as an
// Excel 97 file and read back by xlrd: shared by the report tests of every configuration.

#include "platform/workbook/uF1Book.h"
#include "platform/xls/XlsTestUtil.h"
#include "platform/xls/uXlsBinding.h"

#include <QDir>
#include <QString>
#include <QStringList>

// The filled rows of the book as shown (cells joined by "|", trailing empty cells cut).
inline QStringList BookRows(const TF1Book61& book, int cols = 7)
{
    QStringList rows;
    for (int r = 1; r <= book.LastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= cols; ++c)
            cells << book.TextRC(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The book written as Excel 97 and read by xlrd: text cells as they are, numbers as their format shows
// them (two decimals or none).
inline QStringList XlrdRows(const TF1Book61& book, const QString& folder, int cols = 7, int sheet = 0)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        return {QStringLiteral("xlrd missing")};
    const QString path = QDir(folder).filePath(QStringLiteral("ведомость.xls"));
    uXlsBinding::WriteBookFile(book, path, F1::FileExcel97);
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(int(sys.argv[3]))\n"
        "def shown(r, c, v):\n"
        "    f = b.format_map[b.xf_list[s.cell_xf_index(r, c)].format_key].format_str\n"
        "    if s.cell_type(r, c) == xlrd.XL_CELL_DATE:\n"
        "        y, m, d = xlrd.xldate_as_tuple(v, b.datemode)[:3]\n"
        "        return '%02d.%02d.%04d' % (d, m, y)\n"
        "    return '%.2f' % v if '0.00' in f else '%g' % v\n"
        "for r in range(s.nrows):\n"
        "    cells = []\n"
        "    for c in range(min(s.ncols, int(sys.argv[2]))):\n"
        "        v = s.cell_value(r, c)\n"
        "        cells.append(v if isinstance(v, str) else shown(r, c, v))\n"
        "    while cells and cells[-1] == '': cells.pop()\n"
        "    print('|'.join(cells).replace('\\n', '\\x01'))\n");
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(py, script, {path, QString::number(cols), QString::number(sheet)}, &rc);
    if (rc != 0)
        return {out};
    QStringList lines = out.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // line breaks inside a cell came through as \x01
    for (QString& line : lines)
        line.replace(QChar(1), QLatin1Char('\n'));
    return lines;
}

