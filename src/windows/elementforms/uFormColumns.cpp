#include "windows/elementforms/uFormColumns.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QWidget>

#include <algorithm>

namespace FormColumns {

namespace {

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

}  // namespace

int FlowIntoColumns(QBoxLayout* page, QFormLayout* form, int height, int width)
{
    const int at = page ? page->indexOf(form) : -1;
    if (at < 0 || form->rowCount() < 2)
        return 1;
    // The spacing between rows as the form gives it (the style's, where the form sets none).
    const QMargins margins = form->contentsMargins();
    QList<int> heights;
    int shown = 0, rowsHeight = 0;
    for (int row = 0; row < form->rowCount(); ++row) {
        heights << RowHeight(form, row, 0);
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
        return 1;
    // As many columns as the height asks for and the width allows, each as wide as the form.
    const int columnSpacing = 12;
    const int columnWidth = form->sizeHint().width();
    const int fitting = std::max(1, (width + columnSpacing) / (columnWidth + columnSpacing));
    const int columns = std::min(int(Starts(heights, std::max(room, 1)).size()), fitting);
    if (columns < 2)
        return 1;
    // The least height that keeps the rows in that many columns: the columns about equally tall.
    int low = *std::max_element(heights.begin(), heights.end());
    int high = std::max(total, low);
    while (low < high) {
        const int mid = (low + high) / 2;
        if (Starts(heights, mid).size() <= columns)
            high = mid;
        else
            low = mid + 1;
    }
    const QList<int> starts = Starts(heights, low);
    auto* line = new QHBoxLayout;
    line->setSpacing(columnSpacing);
    page->takeAt(at);
    page->insertLayout(at, line);
    line->addLayout(form, 1);
    for (int c = 1; c < starts.size(); ++c) {
        auto* next = new QFormLayout;
        next->setFieldGrowthPolicy(form->fieldGrowthPolicy());
        next->setRowWrapPolicy(form->rowWrapPolicy());
        next->setLabelAlignment(form->labelAlignment());
        next->setFormAlignment(form->formAlignment());
        next->setContentsMargins(margins);
        line->addLayout(next, 1);
        const int rows = (c + 1 < starts.size() ? starts[c + 1] : int(heights.size())) - starts[c];
        // (the rows before stay in the first column: the next row to move is always there)
        for (int r = 0; r < rows; ++r)
            MoveRow(form, starts[1], next);
    }
    return int(starts.size());
}

}  // namespace FormColumns
