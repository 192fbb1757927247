/*
 * Compares form workbooks with their reference copies, at the level of folders and of cells.
 * MakeFormList pairs the files of two folders by lower-case relative path and gives each differing
 * file a status. CompareBooks lists the differences between two opened books and fills the
 * differing cells of the current one with colour, changing it in memory only. SaveBookReplacing is
 * the separate step that puts a book on disk.
 */
#include "service/datatools/uFormCompare.h"

#include "core/util/uFileUtils.h"
#include "platform/workbook/uF1Book.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>

namespace uFormCompare {

// The form files of a folder by their lower-case path inside it.
bool ListForms(const QString& folder, QHash<QString, QString>& forms)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !QFileInfo(folder).isReadable())
        return false;
    QDirIterator it(folder, {QStringLiteral("*.xls"), QStringLiteral("*.vts")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = dir.relativeFilePath(path);
        // The lower-case path is the key for matching and the value keeps the real spelling for
        // opening the file. Of two paths that differ only in case, the one met last stays.
        forms.insert(name.toLower(), name);
    }
    return true;
}

}  // namespace uFormCompare

using namespace uFormCompare;

bool MakeFormList(const QString& currentFolder, const QString& patternFolder, QList<TFormListRow>& rows, QString& error,
                  const std::function<void(int percent)>& progress)
{
    rows.clear();
    QHash<QString, QString> current, pattern;
    if (!ListForms(currentFolder, current)) {
        error = QStringLiteral("Каталог текущих форм \"%1\" не найден или нет доступа.").arg(currentFolder);
        return false;
    }
    if (!ListForms(patternFolder, pattern)) {
        error = QStringLiteral("Каталог шаблонов форм \"%1\" не найден или нет доступа.").arg(patternFolder);
        return false;
    }
    // The keys are copied because the loop removes entries from pattern as it goes.
    QStringList keys = pattern.keys();
    keys.sort();
    const QDir cur(currentFolder), pat(patternFolder);
    for (int i = 0; i < keys.size(); ++i) {
        // The first of three reference forms reports 33, the last 100.
        if (progress)
            progress(int(double(i + 1) / double(keys.size()) * 100.0));
        const QString& key = keys[i];
        // A form without a current counterpart stays in pattern and is listed as new after the
        // loop.
        if (!current.contains(key))
            continue;
        const QString a = cur.filePath(current.value(key)), b = pat.filePath(pattern.value(key));
        bool same = false;
        try {
            // Sizes are compared first, so the contents are read only for files of equal length.
            same = QFileInfo(a).size() == QFileInfo(b).size() && FilesAreEqual(a, b);
            // The date matters only when the contents are equal; a file with changed contents gets
            // the one status for the change.
            if (same && GetFileDateTime(a) != GetFileDateTime(b))
                rows << TFormListRow{pattern.value(key), QStringLiteral("Дата"), current.value(key), pattern.value(key)};
        } catch (...) {
            // A file that cannot be read or dated counts as changed, so it appears in the list
            // instead of ending the comparison.
            same = false;
        }
        if (!same)
            rows << TFormListRow{pattern.value(key), QStringLiteral("Изменено"), current.value(key), pattern.value(key)};
        // Matched names leave both maps, so what remains is new in pattern and the user's own in
        // current.
        current.remove(key);
        pattern.remove(key);
    }
    for (const QString& name : std::as_const(pattern))
        rows << TFormListRow{name, QStringLiteral("Новая"), QString(), name};
    for (const QString& name : std::as_const(current))
        rows << TFormListRow{name, QStringLiteral("Пользовательская"), name, QString()};
    std::sort(rows.begin(), rows.end(), [](const TFormListRow& x, const TFormListRow& y) {
        return x.Name.compare(y.Name, Qt::CaseInsensitive) < 0;
    });
    return true;
}

uint32_t PaletteColor(int index)
{
    static const uint32_t colors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    // Indexes count from 1: 3 gives 0xFF0000. An index outside 1 to 8 gives white.
    return index >= 1 && index <= 8 ? colors[index - 1] : colors[1];
}

QStringList CompareSections(const TF1Book61& current, const TF1Book61& pattern)
{
    QStringList lines;
    const auto mine = current.DefinedNames(), theirs = pattern.DefinedNames();
    // Names must match exactly, letter case included, whereas the definitions of a matching pair
    // are compared without regard to case.
    auto find = [](const std::vector<TF1DefinedName>& names, const QString& name) -> const TF1DefinedName* {
        for (const TF1DefinedName& n : names)
            if (n.Name == name)
                return &n;
        return nullptr;
    };
    for (const TF1DefinedName& n : mine) {
        const TF1DefinedName* other = find(theirs, n.Name);
        if (!other)
            lines << QStringLiteral("Не найдена секция \"%1\"").arg(n.Name);
        else if (other->Definition.compare(n.Definition, Qt::CaseInsensitive) != 0)
            lines << QStringLiteral("Отличаются размеры секции \"%1\"").arg(n.Name);
    }
    // The second pass finds sections that only the template has. Its line reads the same as for a
    // section only the current book has, so the text does not tell which side lacks it.
    for (const TF1DefinedName& n : theirs)
        if (!find(mine, n.Name))
            lines << QStringLiteral("Не найдена секция \"%1\"").arg(n.Name);
    return lines;
}

QStringList CompareBooks(TF1Book61& current, const TF1Book61& pattern, const std::function<void(const QString&)>& rowDone,
                         const bool* breakFlag)
{
    QStringList lines;
    if (current.NumSheets() != pattern.NumSheets())
        lines << QStringLiteral("Отличается количество листов (%1;%2)").arg(current.NumSheets()).arg(pattern.NumSheets());
    lines << CompareSections(current, pattern);
    struct TMark { int Sheet, Row, Col, Color; };
    std::vector<TMark> marks;
    const int sheets = std::min(current.NumSheets(), pattern.NumSheets());
    for (int s = 1; s <= sheets; ++s) {
        const TF1Sheet& a = current.SheetData(s);
        const TF1Sheet& b = pattern.SheetData(s);
        // Only the area common to both sheets is compared. With 40 rows against 35, rows 36 to 40
        // give no line and no mark.
        const int rows = std::min(a.LastRow(), b.LastRow());
        const int cols = std::min(a.LastCol(), b.LastCol());
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                // A break returns the lines gathered so far and leaves the current book without
                // marks, since marking comes after the loops.
                if (breakFlag && *breakFlag)
                    return lines;
                // A cell gets at most one line and one mark: its restriction is looked at only
                // when the texts are equal.
                if (current.TextSRC(s, r, c) != pattern.TextSRC(s, r, c)) {
                    lines << QStringLiteral("[%1,%2,%3] - отличается текст").arg(s).arg(r).arg(c);
                    marks.push_back({s, r, c, kTextMarkColor});
                } else if (current.CellFormat(s, r, c).ValidationText != pattern.CellFormat(s, r, c).ValidationText ||
                           current.CellFormat(s, r, c).ValidationRule != pattern.CellFormat(s, r, c).ValidationRule) {
                    lines << QStringLiteral("[%1,%2,%3] - отличается отграничение").arg(s).arg(r).arg(c);
                    marks.push_back({s, r, c, kRestrictionMarkColor});
                }
            }
            // Row 5 of 20 on sheet 1 reports 25%; the percentage starts again on each sheet.
            if (rowDone)
                rowDone(QStringLiteral("Лист %1 - %2%").arg(s).arg(int(double(r) / double(rows) * 100.0)));
        }
    }
    if (!marks.empty()) {
        // The marks go on through the selection; the user's sheet and cell are given back.
        const int sheet = current.Sheet();
        int row = 1, col = 1;
        for (const TMark& m : marks) {
            current.SetSheet(m.Sheet);
            // Each sheet has its own active cell, so it is read after switching to the mark's
            // sheet and set again once the cell is filled.
            current.GetActiveCell(row, col);
            current.SetSelection(m.Row, m.Col, m.Row, m.Col);
            const uint32_t color = PaletteColor(m.Color);
            current.SetPattern(1, color, color);
            current.SetActiveCell(row, col);
        }
        current.SetSheet(sheet);
    }
    return lines;
}

bool SaveBookReplacing(const TF1Book61& book, const QString& fileName, QString& error)
{
    const bool vts = fileName.endsWith(QLatin1String(".vts"), Qt::CaseInsensitive);
    const QFileInfo info(fileName);
    // The temporary file lies in the target's own folder, because a rename cannot cross file
    // systems. For "a.vts" it is ".a.vts.saving.vts".
    const QString temporary = info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".saving") +
                                                  (vts ? QStringLiteral(".vts") : QStringLiteral(".xls")));
    try {
        book.WriteEx(temporary, vts ? F1::FileVTS : F1::FileExcel97);
    } catch (const std::exception& e) {
        // A partly written temporary file is removed; the old form has not been touched at this
        // point.
        QFile::remove(temporary);
        error = QStringLiteral("Форма \"%1\" не сохранена: %2").arg(fileName, QString::fromUtf8(e.what()));
        return false;
    }
    // rename(2) replaces the old file in one step: a reader sees the old form or the new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(temporary);
        error = QStringLiteral("Форма \"%1\" не сохранена: файл не заменяется.").arg(fileName);
        return false;
    }
    return true;
}
