#include "windows/elementforms/uFormColumns.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace FormColumns {

namespace {

// The room between two columns.
constexpr int columnSpacing = 12;

// The height of a row with the spacing below it (0 for a row whose controls are all hidden).
int RowHeight(const QFormLayout* form, int row, int spacing)
{
    int height = 0;
    for (const QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
        if (const QLayoutItem* item = form->itemAt(row, role); item && !item->isEmpty()) {
            const QWidget* w = item->widget();
            const int width = w ? w->sizeHint().width() : item->sizeHint().width();
            height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
        }
    return height > 0 ? height + spacing : 0;
}

// The first row of each column when rows are put in order into columns of at most the height
// (a row taller than the height has a column of its own).
QList<int> Starts(const QList<int>& heights, int height)
{
    QList<int> starts = {0};
    int used = 0;
    for (int row = 0; row < heights.size(); ++row) {
        if (used > 0 && used + heights[row] > height) {
            starts << row;
            used = 0;
        }
        used += heights[row];
    }
    return starts;
}

// Moves the row of one form to the end of another, label and field (a spanning row spans).
void MoveRow(QFormLayout* from, int row, QFormLayout* to)
{
    const QFormLayout::TakeRowResult taken = from->takeRow(row);
    QWidget* label = taken.labelItem ? taken.labelItem->widget() : nullptr;
    delete taken.labelItem;
    QLayoutItem* field = taken.fieldItem;
    if (!field) {
        if (label)
            to->addRow(label);
        return;
    }
    if (QLayout* inner = field->layout()) {
        label ? to->addRow(label, inner) : to->addRow(inner);
    } else if (QWidget* w = field->widget()) {
        delete field;
        label ? to->addRow(label, w) : to->addRow(w);
    } else {
        delete field;
        if (label)
            to->addRow(label);
    }
}

// The widget a row of the form shows in its field or across it (none for a label alone or a
// nested layout).
QWidget* RowWidget(const QFormLayout* form, int row)
{
    for (const QFormLayout::ItemRole role : {QFormLayout::SpanningRole, QFormLayout::FieldRole})
        if (const QLayoutItem* item = form->itemAt(row, role); item && item->widget())
            return item->widget();
    return nullptr;
}

// The options of a choice framed as a group: the radio buttons its layout holds, in their order
// (none for another widget).
QList<QRadioButton*> Options(const QWidget* w)
{
    const auto* box = qobject_cast<const QGroupBox*>(w);
    const QLayout* layout = box ? box->layout() : nullptr;
    QList<QRadioButton*> options;
    for (int i = 0; layout && i < layout->count(); ++i)
        if (auto* button = qobject_cast<QRadioButton*>(layout->itemAt(i)->widget()))
            options << button;
        else
            return {};
    return options;
}

// Whether no column may begin at the row: a check box right after a choice of options qualifies
// that choice and stays beside it.
bool KeptWithRowBefore(const QFormLayout* form, int row)
{
    return row > 0 && qobject_cast<const QCheckBox*>(RowWidget(form, row)) && !Options(RowWidget(form, row - 1)).isEmpty();
}

// Lays the options of a framed choice out in one column, or in two: in their order down the
// first column and then down the second.
void LayOutOptions(QGroupBox* box, int columns)
{
    const QList<QRadioButton*> options = Options(box);
    QLayout* old = box->layout();
    const QMargins margins = old->contentsMargins();
    const auto* oldGrid = qobject_cast<QGridLayout*>(old);
    const int spacing = oldGrid ? oldGrid->verticalSpacing() : old->spacing();
    delete old;
    if (columns < 2) {
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(margins);
        column->setSpacing(spacing);
        for (QRadioButton* option : options)
            column->addWidget(option);
    } else {
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(margins);
        grid->setVerticalSpacing(spacing);
        grid->setHorizontalSpacing(columnSpacing);
        const int rows = int(options.size() + columns - 1) / columns;
        for (int i = 0; i < options.size(); ++i)
            grid->addWidget(options[i], i % rows, i / rows);
    }
    box->updateGeometry();
}

// A framed group puts each choice of many options among its rows in two columns, as long as the
// group stays within the width; true when any did.
bool OptionsOfGroupInColumns(QGroupBox* box, QFormLayout* inner, int width)
{
    bool changed = false;
    for (int row = 0; row < inner->rowCount(); ++row) {
        auto* choice = qobject_cast<QGroupBox*>(RowWidget(inner, row));
        if (Options(choice).size() < 4 || choice->isHidden())
            continue;
        LayOutOptions(choice, 2);
        inner->invalidate();
        if (box->sizeHint().width() <= width) {
            changed = true;
        } else {
            LayOutOptions(choice, 1);
            inner->invalidate();
        }
    }
    box->updateGeometry();
    return changed;
}

// The widths a row of the form takes: its label's, its field's and a spanning control's (0 for
// what the row has not or hides).
struct TRowWidths
{
    int Label = 0, Field = 0, Span = 0;
};

TRowWidths RowWidths(const QFormLayout* form, int row)
{
    TRowWidths widths;
    for (const auto& [role, width] : {std::pair{QFormLayout::LabelRole, &TRowWidths::Label}, std::pair{QFormLayout::FieldRole, &TRowWidths::Field},
                                      std::pair{QFormLayout::SpanningRole, &TRowWidths::Span}})
        if (const QLayoutItem* item = form->itemAt(row, role); item && !item->isEmpty())
            widths.*width = item->sizeHint().width();
    return widths;
}

// The width of a column holding the rows from first up to (not including) last: its labels and
// fields side by side or its widest spanning row, with the form's margins.
int ColumnWidth(const QList<TRowWidths>& rows, int first, int last, int labelSpacing, const QMargins& margins)
{
    int label = 0, field = 0, span = 0;
    for (int row = first; row < last; ++row) {
        label = std::max(label, rows[row].Label);
        field = std::max(field, rows[row].Field);
        span = std::max(span, rows[row].Span);
    }
    return std::max(label > 0 ? label + labelSpacing + field : field, span) + margins.left() + margins.right();
}

// A framed group of the row taller than the height puts its own rows in columns first (a group
// of many fields is not left a column of its own taller than the room): the choices of many
// options among its rows put their options in two columns, and where the group is still too
// tall, its rows go into a form of a box that stands as the one row of the group's form, the box
// then flowed like a page. The group leaves beside it the width of the widest other row of the
// form, so that the rows can still be flowed into columns after it.
void FlowTallGroups(QFormLayout* form, int height, int width)
{
    const int labelSpacing = std::max(0, form->horizontalSpacing());
    QList<int> rowWidths;
    for (int row = 0; row < form->rowCount(); ++row) {
        const TRowWidths w = RowWidths(form, row);
        rowWidths << std::max(w.Label > 0 ? w.Label + labelSpacing + w.Field : w.Field, w.Span);
    }
    for (int row = 0; row < form->rowCount(); ++row) {
        auto* box = qobject_cast<QGroupBox*>(RowWidget(form, row));
        auto* inner = box ? qobject_cast<QFormLayout*>(box->layout()) : nullptr;
        if (!inner || inner->rowCount() < 2 || box->isHidden() || box->sizeHint().height() <= height)
            continue;
        int beside = 0;
        for (int other = 0; other < rowWidths.size(); ++other)
            if (other != row && rowWidths[other] > 0)
                beside = std::max(beside, rowWidths[other] + columnSpacing);
        if (OptionsOfGroupInColumns(box, inner, width - beside)) {
            form->invalidate();
            if (box->sizeHint().height() <= height)
                continue;
        }
        // The frame and title of the group around its rows.
        const QSize chrome = box->sizeHint() - inner->sizeHint();
        auto* rows = new QFormLayout;
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setFieldGrowthPolicy(inner->fieldGrowthPolicy());
        rows->setRowWrapPolicy(inner->rowWrapPolicy());
        rows->setLabelAlignment(inner->labelAlignment());
        rows->setFormAlignment(inner->formAlignment());
        rows->setHorizontalSpacing(inner->horizontalSpacing());
        rows->setVerticalSpacing(inner->verticalSpacing());
        while (inner->rowCount() > 0)
            MoveRow(inner, 0, rows);
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addLayout(rows);
        inner->addRow(holder);
        FlowIntoColumns(holder, rows, height - std::max(0, chrome.height()) - inner->contentsMargins().top() - inner->contentsMargins().bottom(),
                        width - beside - std::max(0, chrome.width()) - inner->contentsMargins().left() - inner->contentsMargins().right());
        inner->invalidate();
        box->updateGeometry();
        form->invalidate();
    }
}

// The first row of each of at most that many columns, the columns about equally tall: the least
// height that keeps the rows in that many columns.
QList<int> BalancedStarts(const QList<int>& heights, int columns)
{
    int total = 0;
    for (int h : heights)
        total += h;
    int low = *std::max_element(heights.begin(), heights.end());
    int high = std::max(total, low);
    while (low < high) {
        const int mid = (low + high) / 2;
        if (Starts(heights, mid).size() <= columns)
            high = mid;
        else
            low = mid + 1;
    }
    return Starts(heights, low);
}

// Puts the rows of the form in columns (see FlowIntoColumns) and gives the forms of the columns,
// the form itself first.
QList<QFormLayout*> FlowRows(QBoxLayout* page, QFormLayout* form, int height, int width)
{
    const int at = page ? page->indexOf(form) : -1;
    if (at < 0 || form->rowCount() < 2)
        return {form};
    const QMargins margins = form->contentsMargins();
    // The spacing between rows as the form gives it (the style's, where the form sets none).
    QList<int> heights;
    QList<TRowWidths> widths;
    int shown = 0, rowsHeight = 0;
    for (int row = 0; row < form->rowCount(); ++row) {
        heights << RowHeight(form, row, 0);
        widths << RowWidths(form, row);
        shown += heights.last() > 0 ? 1 : 0;
        rowsHeight += heights.last();
    }
    const int spacing =
        shown > 1 ? std::max(0, (form->sizeHint().height() - margins.top() - margins.bottom() - rowsHeight + shown - 2) / (shown - 1)) : 0;
    for (int& h : heights)
        if (h > 0)
            h += spacing;
    const int room = height - margins.top() - margins.bottom();
    int total = 0;
    for (int h : heights)
        total += h;
    if (total <= room)
        return {form};
    // As many columns as the height asks for, or fewer where the columns side by side, each as
    // wide as its own rows, would not fit the width.
    const int labelSpacing = std::max(0, form->horizontalSpacing());
    QList<int> starts;
    // A row kept with the row before it makes one unit with it: no column begins between them.
    QList<int> unitHeights, unitRows;
    for (int row = 0; row < heights.size(); ++row)
        if (row > 0 && KeptWithRowBefore(form, row)) {
            unitHeights.last() += heights[row];
        } else {
            unitHeights << heights[row];
            unitRows << row;
        }
    for (int columns = int(Starts(unitHeights, std::max(room, 1)).size()); columns >= 2 && starts.isEmpty(); --columns) {
        QList<int> tried;
        for (int unit : BalancedStarts(unitHeights, columns))
            tried << unitRows[unit];
        int used = -columnSpacing;
        for (int c = 0; c < tried.size(); ++c)
            used += columnSpacing + ColumnWidth(widths, tried[c], c + 1 < tried.size() ? tried[c + 1] : int(heights.size()), labelSpacing, margins);
        if (used <= width && tried.size() > 1)
            starts = tried;
    }
    if (starts.isEmpty())
        return {form};
    auto* line = new QHBoxLayout;
    line->setSpacing(columnSpacing);
    page->takeAt(at);
    page->insertLayout(at, line);
    line->addLayout(form, 1);
    QList<QFormLayout*> forms = {form};
    for (int c = 1; c < starts.size(); ++c) {
        auto* next = new QFormLayout;
        next->setFieldGrowthPolicy(form->fieldGrowthPolicy());
        next->setRowWrapPolicy(form->rowWrapPolicy());
        next->setLabelAlignment(form->labelAlignment());
        next->setFormAlignment(form->formAlignment());
        next->setContentsMargins(margins);
        line->addLayout(next, 1);
        forms << next;
        const int rows = (c + 1 < starts.size() ? starts[c + 1] : int(heights.size())) - starts[c];
        // (the rows before stay in the first column: the next row to move is always there)
        for (int r = 0; r < rows; ++r)
            MoveRow(form, starts[1], next);
    }
    return forms;
}

}  // namespace

int FlowIntoColumns(QBoxLayout* page, QFormLayout* form, int height, int width)
{
    // A framed group taller than the height puts its own rows in columns first; the rows of the
    // form, that group among them, are then flowed with the sizes they now take.
    const QMargins margins = form->contentsMargins();
    FlowTallGroups(form, height - margins.top() - margins.bottom(), width - margins.left() - margins.right());
    return int(FlowRows(page, form, height, width).size());
}

}  // namespace FormColumns
