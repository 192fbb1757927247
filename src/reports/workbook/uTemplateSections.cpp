/*
 * Keeps the named sections of a template, whole rows or whole columns, in step between the
 * template book and two header books that draw them. A header book holds a section's span as a
 * defined name with a text such as "00003-00012". SectionRowMode picks the header book and must be
 * right before a section is looked up, drawn or removed; ReadSelection sets it for AddSection and
 * DeleteSection, which check the range, then remove and redefine the sections it touches. A
 * settings sheet in the template book holds the no-print list, and a section that disappears loses
 * its row there.
 */
#include "reports/workbook/uTemplateSections.h"

#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Reference.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "reports/workbook/uBookSectionNameForm.h"

#include <algorithm>

namespace {

const QString SectionPrefix = QStringLiteral("Секция_");
const QString SettingsMark = QStringLiteral("Секция");

// The first area of a defined name's definition; false when it is no reference.
bool FirstArea(const QString& definition, TF1Area& area)
{
    std::vector<TF1Area> areas;
    if (!F1Ref::ParseAreas(definition, areas) || areas.empty())
        return false;
    area = areas.front();
    return true;
}

} // namespace

TTemplateSections::TTemplateSections(TF1Book61& book, TF1Book61& colBook, TF1Book61& rowBook)
    : FBook(book), FCol(colBook), FRow(rowBook)
{
}

QString TTemplateSections::SettingsSheetName()
{
    return QStringLiteral("Настройка");
}

QString TTemplateSections::SpanText(int first, int last)
{
    // Both numbers are padded to five digits: 3 and 12 give "00003-00012".
    return QStringLiteral("%1-%2").arg(first, 5, 10, QLatin1Char('0')).arg(last, 5, 10, QLatin1Char('0'));
}

bool TTemplateSections::ParseSpan(const QString& text, int& first, int& last)
{
    // A text that is no span leaves first and last untouched, so callers that ignore the result
    // start them at 0.
    const int dash = int(text.indexOf(QLatin1Char('-')));
    if (dash <= 0)
        return false;
    bool ok1 = false, ok2 = false;
    const int f = text.left(dash).toInt(&ok1);
    const int l = text.mid(dash + 1, 5).toInt(&ok2);
    if (!ok1 || !ok2)
        return false;
    first = f;
    last = l;
    return true;
}

TF1Book61& TTemplateSections::Header() const
{
    return SectionRowMode ? FRow : FCol;
}

std::vector<TTemplateSections::TSpan> TTemplateSections::Spans(bool rowBook) const
{
    std::vector<TSpan> spans;
    for (const TF1DefinedName& n : (rowBook ? FRow : FCol).DefinedNames()) {
        TSpan s;
        s.Name = n.Name;
        if (ParseSpan(n.Definition, s.First, s.Last))
            spans.push_back(s);
    }
    return spans;
}

void TTemplateSections::ClearHeaderBooks()
{
    for (TF1Book61* header : {&FCol, &FRow}) {
        const std::vector<TF1DefinedName> names = header->DefinedNames();
        if (names.empty())
            continue;
        // Column sections are drawn in row 1 of their header book and row sections in column 1, so
        // no more needs clearing.
        if (header == &FCol)
            header->ClearRange(1, 1, 1, F1::MaxCol, F1::ClearAll);
        else
            header->ClearRange(1, 1, F1::MaxRow, 1, F1::ClearAll);
        for (const TF1DefinedName& n : names)
            header->DeleteDefinedName(n.Name);
    }
}

void TTemplateSections::ReadSections()
{
    // Nothing is cleared here: spans of another sheet stay in the header books unless
    // ClearHeaderBooks runs first. SectionRowMode ends up as the last section found set it.
    const QString sheet = FBook.SheetName(FBook.Sheet());
    for (const TF1DefinedName& n : FBook.DefinedNames()) {
        TF1Area area;
        if (!FirstArea(n.Definition, area) || area.SheetName.compare(sheet, Qt::CaseInsensitive) != 0)
            continue;
        const TF1Range& r = area.Range;
        if (r.Col1 == 1 && r.Col2 == F1::MaxCol) {
            SectionRowMode = true;
            DefineSection(r.Row1, r.Row2, n.Name, true);
        }
        if (r.Row1 == 1 && r.Row2 == F1::MaxRow) {
            SectionRowMode = false;
            DefineSection(r.Col1, r.Col2, n.Name, true);
        }
    }
}

void TTemplateSections::DefineSection(int first, int last, const QString& name, bool bookNameKept)
{
    if (!bookNameKept) {
        const TF1Range range = SectionRowMode ? TF1Range(first, 1, last, F1::MaxCol) : TF1Range(1, first, F1::MaxRow, last);
        FBook.SetDefinedName(name, F1Ref::NameSheetPrefix(FBook.SheetName(FBook.Sheet())) + F1Ref::RangeText(range));
    }
    Header().SetDefinedName(name, SpanText(first, last));
    DrawSectionSpan(first, last, name);
    // The counter follows the highest number used, for the next proposed name: at 3, "Секция_7"
    // lifts it to 7 and the next proposal is "Секция_8". A tail that is no number counts as one
    // more, giving 4. The maximum keeps a lower number from setting it back.
    if (name.startsWith(SectionPrefix)) {
        bool ok = false;
        int n = name.mid(SectionPrefix.size(), 10).toInt(&ok);
        if (!ok)
            n = SectionCounter + 1;
        SectionCounter = std::max(n, SectionCounter);
    }
}

void TTemplateSections::DrawSectionSpan(int first, int last, const QString& name)
{
    TF1Book61& header = Header();
    if (SectionRowMode)
        header.SetSelection(first, 1, last, 1);
    else
        header.SetSelection(1, first, 1, last);
    TF1CellFormat format;
    for (int side : {F1::BorderLeft, F1::BorderTop, F1::BorderRight, F1::BorderBottom})
        format.SetBorder(side, F1::BorderThin);
    format.SetAlignVertical(F1::VAlignTop);
    header.SetCellFormat(format);
    if (SectionRowMode)
        header.SetTextRC(first, 1, name);
    else
        header.SetTextRC(1, first, name);
    // No cell of a header book is shown as current.
    header.SetActiveCell(F1::MaxRow, F1::MaxCol);
}

bool TTemplateSections::GetSectionSpan(const QString& name, int& first, int& last) const
{
    for (const TF1DefinedName& n : Header().DefinedNames())
        if (n.Name == name)
            return ParseSpan(n.Definition, first, last);
    return false;
}

void TTemplateSections::CollectSectionsInRange(int a, int b)
{
    // Listed from the top (left) down, whatever the order in which the names were defined:
    // the first listed section is the one the range starts in.
    SectionList.clear();
    std::vector<TSpan> met;
    // Two spans meet as soon as they share one row or column: 4-8 meets the range 8-10, while 4-7
    // does not.
    for (const TSpan& s : Spans(SectionRowMode))
        if (s.Last >= a && b >= s.First)
            met.push_back(s);
    std::stable_sort(met.begin(), met.end(), [](const TSpan& x, const TSpan& y) { return x.First < y.First; });
    for (const TSpan& s : met)
        SectionList << s.Name;
}

bool TTemplateSections::CheckSectionRange(int first, int last, bool adding)
{
    CollectSectionsInRange(first, last);
    // Without a section in the range there is nothing to join and nothing to delete, so adding may
    // go on and deleting may not.
    if (SectionList.isEmpty())
        return adding;
    if (SectionList.size() == 1) {
        int f = 0, l = 0;
        GetSectionSpan(SectionList.front(), f, l);
        if (adding && f <= first && last <= l) {
            ShowMessageBox(QStringLiteral("Невозможно создать секцию в секции"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
            return false;
        }
        // Deleting from the middle would leave two pieces under one name: taking 6-8 out of 5-10
        // leaves 5 and 9-10. Taking 5-8 is allowed, since only 9-10 is left.
        if (!adding && f < first && last < l)
            return false;
    }
    // Cutting into the first section and the last one at once is refused: with sections 1-5 and
    // 8-12, the range 4-9 fails, while 1-9 passes and AddSection joins them into 1-12.
    if (adding) {
        int f = 0, l = 0, unused = 0;
        GetSectionSpan(SectionList.front(), f, unused);
        GetSectionSpan(SectionList.back(), unused, l);
        if (f < first && last < l) {
            ShowMessageBox(QStringLiteral("Неверно выбран диапазон"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

bool TTemplateSections::AskSectionName(QString& name)
{
    // The form comes back with the refused text until the entry is valid or the user cancels.
    // After a cancel, name may hold a refused entry.
    for (;;) {
        QString entered = name;
        if (ShowBookSectionNameForm(entered) != 1)
            return false;
        QString problem;
        if (entered.trimmed().isEmpty())
            problem = QStringLiteral("Идентификатор секции не может быть пустым");
        else if (entered.contains(QLatin1Char(' ')) || entered.contains(QLatin1Char('!')) || entered.contains(QLatin1Char(',')))
            problem = QStringLiteral("Идентификатор секции не может содержать пробелы и знаки \"!\" и \",\"");
        else if (!FBook.DefinedName(entered).isEmpty()
                 || entered.compare(QLatin1String("Print_Area"), Qt::CaseInsensitive) == 0
                 || entered.compare(QLatin1String("Print_Titles"), Qt::CaseInsensitive) == 0)
            problem = QStringLiteral("Идентификатор секции должен быть уникальным");
        if (problem.isEmpty()) {
            name = entered;
            return true;
        }
        ShowMessageBox(problem, QStringLiteral("Внимание!"), MB_OK | MB_ICONWARNING);
        name = entered;
    }
}

bool TTemplateSections::CanMarkSelection() const
{
    if (FBook.Selection().isEmpty())
        return false;
    const int r1 = FBook.SelStartRow(), r2 = FBook.SelEndRow(), c1 = FBook.SelStartCol(), c2 = FBook.SelEndCol();
    return (c1 == 1 && c2 == F1::MaxCol) || (r1 == 1 && r2 == F1::MaxRow);
}

bool TTemplateSections::ReadSelection(int& first, int& last)
{
    const int r1 = FBook.SelStartRow(), r2 = FBook.SelEndRow(), c1 = FBook.SelStartCol(), c2 = FBook.SelEndCol();
    // Rows are tried first, so a selection of the whole sheet counts as rows. When neither fits,
    // the mode and the outputs keep their values.
    if (c2 == F1::MaxCol && c1 == 1) {
        SectionRowMode = true;
        first = r1;
        last = r2;
        return true;
    }
    if (r2 == F1::MaxRow && r1 == 1) {
        SectionRowMode = false;
        first = c1;
        last = c2;
        return true;
    }
    return false;
}

void TTemplateSections::SelectWhole(int first, int last)
{
    if (SectionRowMode)
        FBook.SetSelection(first, 1, last, F1::MaxCol);
    else
        FBook.SetSelection(1, first, F1::MaxRow, last);
}

void TTemplateSections::ReselectOld(int r1, int c1, int r2, int c2)
{
    FBook.SetSelection(r1, c1, r2, c2);
}

bool TTemplateSections::AddSection()
{
    // The corners are kept because the work below selects other cells; ReselectOld puts them back.
    const int r1 = FBook.SelStartRow(), r2 = FBook.SelEndRow(), c1 = FBook.SelStartCol(), c2 = FBook.SelEndCol();
    int first = 0, last = 0;
    if (!ReadSelection(first, last) || !CheckSectionRange(first, last, true))
        return false;
    QString name;
    if (SectionList.isEmpty()) {
        name = SectionPrefix + QString::number(SectionCounter + 1);
        if (!AskSectionName(name))
            return false;
        DefineSection(first, last, name);
        ReselectOld(r1, c1, r2, c2);
        return true;
    }
    int f = 0, l = 0, unused = 0;
    GetSectionSpan(SectionList.front(), f, unused);
    GetSectionSpan(SectionList.back(), unused, l);
    // The range reaches past the touched sections on both sides, so a new name is asked for.
    // Otherwise at least one of the next two conditions holds and supplies an old name.
    if (first < f && l < last) {
        name = SectionPrefix + QString::number(SectionCounter + 1);
        if (!AskSectionName(name))
            return false;
    }
    // The range grows to the outer ends of the sections it reaches into, and the first section's
    // name wins over the last one's. With A on 3-6 and B on 10-12, the range 3-11 first takes B
    // and 12, then A and 3: A now covers 3-12.
    if (l >= last) {
        name = SectionList.back();
        last = l;
    }
    if (first >= f) {
        name = SectionList.front();
        first = f;
    }
    const QStringList touched = SectionList;
    // The section that gives its name is removed too, as its span changes. Its settings row stays,
    // so it keeps its place in the no-print list.
    for (const QString& n : touched)
        RemoveSection(n, n != name);
    SelectWhole(first, last);
    DefineSection(first, last, name);
    ReselectOld(r1, c1, r2, c2);
    return true;
}

bool TTemplateSections::DeleteSection()
{
    const int r1 = FBook.SelStartRow(), r2 = FBook.SelEndRow(), c1 = FBook.SelStartCol(), c2 = FBook.SelEndCol();
    int first = 0, last = 0;
    if (!ReadSelection(first, last) || !CheckSectionRange(first, last, false))
        return false;
    const QStringList touched = SectionList;
    for (int i = 0; i < touched.size(); ++i) {
        int f = 0, l = 0;
        GetSectionSpan(touched[i], f, l);
        // Starts as an empty span, which means nothing is left of the section. With A on 3-6 and B
        // on 8-12, deleting 5-9 keeps 3-4 of A and 10-12 of B; a section between them would go
        // entirely.
        int keepFirst = 0, keepLast = -1;
        if (i == 0 && first - 1 >= f) {
            keepFirst = f;
            keepLast = first - 1;
        } else if (i == 0 && l >= last + 1) {
            keepFirst = last + 1;
            keepLast = l;
        } else if (i > 0 && i == touched.size() - 1 && l >= last + 1) {
            keepFirst = last + 1;
            keepLast = l;
        }
        const bool survives = keepLast >= keepFirst;
        RemoveSection(touched[i], !survives);
        if (survives) {
            SelectWhole(keepFirst, keepLast);
            DefineSection(keepFirst, keepLast, touched[i]);
        }
    }
    ReselectOld(r1, c1, r2, c2);
    return true;
}

void TTemplateSections::RemoveSection(const QString& name, bool dropSettingsRow)
{
    // The span must be read before the names go; an unknown name leaves zeros and clears no cells.
    int f = 0, l = 0;
    GetSectionSpan(name, f, l);
    FBook.DeleteDefinedName(name);
    TF1Book61& header = Header();
    if (f >= 1 && l >= f) {
        if (SectionRowMode)
            header.ClearRange(f, 1, l, 1, F1::ClearAll);
        else
            header.ClearRange(1, f, 1, l, F1::ClearAll);
    }
    header.DeleteDefinedName(name);
    // Clearing the cells may also take border lines next to a neighbour, so the sections left are
    // drawn anew.
    for (const TSpan& s : Spans(SectionRowMode))
        DrawSectionSpan(s.First, s.Last, s.Name);
    if (dropSettingsRow)
        DeleteSettingsRow(name);
}

int TTemplateSections::SettingsSheet() const
{
    for (int n = 1; n <= FBook.NumSheets(); ++n)
        if (FBook.SheetName(n) == SettingsSheetName())
            return n;
    return 0;
}

QStringList TTemplateSections::NoPrintSections() const
{
    QStringList names;
    const int sheet = SettingsSheet();
    if (sheet == 0)
        return names;
    // The list is one unbroken block from row 1: the first row without the mark ends it.
    for (int row = 1; row <= F1::MaxRow && FBook.TextSRC(sheet, row, 1) == SettingsMark; ++row)
        names << FBook.TextSRC(sheet, row, 2);
    return names;
}

void TTemplateSections::DeleteSettingsRow(const QString& name)
{
    const int sheet = SettingsSheet();
    if (sheet == 0)
        return;
    // The sheet the user works on is found again by its name, whatever the settings sheet's place.
    const QString current = FBook.SheetName(FBook.Sheet());
    FBook.SetSheet(sheet);
    for (int row = 1; row <= F1::MaxRow && FBook.TextRC(row, 1) == SettingsMark; ++row)
        if (FBook.TextRC(row, 2) == name) {
            FBook.DeleteRange(row, 1, row, F1::MaxCol, F1::ShiftRows);
            break;
        }
    if (FBook.LastRow() == 0 && FBook.NumSheets() > 1)
        FBook.DeleteSheets(sheet, 1);
    // DefineSection takes the sheet from the book when a section is redefined after this, so the
    // user's sheet has to be current again; sheet 1 stands in when the name is not found.
    FBook.SetSheet(std::max(1, FBook.SheetByName(current)));
}

bool TTemplateSections::FormSettings()
{
    QStringList all;
    // Only column sections are offered, whichever mode is set.
    for (const TSpan& s : Spans(false))
        all << s.Name;
    QStringList noPrint = NoPrintSections();
    if (SelectPrintSections(all, noPrint) != 1)
        return false;
    const QString current = FBook.SheetName(FBook.Sheet());
    int sheet = SettingsSheet();
    if (sheet == 0 && noPrint.isEmpty())
        return false;
    if (sheet == 0) {
        FBook.InsertSheets(FBook.NumSheets() + 1, 1);
        sheet = FBook.NumSheets();
        FBook.SetSheetName(sheet, SettingsSheetName());
    }
    FBook.SetSheet(sheet);
    int row = 1;
    for (const QString& name : std::as_const(noPrint)) {
        // A marked row is reused. Past the end of the block a row is inserted, so that anything
        // below moves down and is not overwritten.
        if (FBook.TextRC(row, 1) != SettingsMark) {
            FBook.InsertRange(row, 1, row, F1::MaxCol, F1::ShiftRows);
            FBook.SetTextRC(row, 1, SettingsMark);
        }
        FBook.SetTextRC(row, 2, name);
        ++row;
    }
    // Rows left from a longer earlier list are removed. The row number stays put because a
    // deletion moves the next row up: with three old names and one new one, row 2 is deleted
    // twice.
    while (FBook.TextRC(row, 1) == SettingsMark)
        FBook.DeleteRange(row, 1, row, F1::MaxCol, F1::ShiftRows);
    if (FBook.LastRow() == 0 && FBook.NumSheets() > 1)
        FBook.DeleteSheets(sheet, 1);
    FBook.SetSheet(std::max(1, FBook.SheetByName(current)));
    return true;
}

bool TTemplateSections::SelectSectionAt(bool rowBook, int index)
{
    // The mode is switched even when no section contains the index.
    SectionRowMode = rowBook;
    for (const TSpan& s : Spans(rowBook))
        if (s.First <= index && index <= s.Last) {
            FBook.SetSelection(s.Name);
            return true;
        }
    return false;
}
