#include "shell/mdi/uDnDBGrid.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "shell/console/uNumericInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QTimer>

#include <memory>
#include <utility>

namespace uDnDBGrid {

// The vertical header drawn by the window's marker painter when it has one.
class TMarkerHeader : public QHeaderView
{
public:
    explicit TMarkerHeader(TDnDBGrid* grid) : QHeaderView(Qt::Vertical, grid), FGrid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (FGrid->MarkerPainter) {
            painter->save();
            painter->fillRect(rect, palette().window());
            FGrid->MarkerPainter(painter, rect, logicalIndex);
            painter->restore();
            return;
        }
        painter->fillRect(rect, palette().mid());
    }

private:
    TDnDBGrid* FGrid;
};

// The separator of the system's short date format.
QChar DateSeparator()
{
    for (const QChar c : DnShortDateFormat)
        if (!c.isLetter())
            return c;
    return QLatin1Char('.');
}

// The field of a cell editor made by the grid's delegate.
cds::Field* FieldOfEditor(const TDnDBGrid* grid, const QObject* editor)
{
    const QVariant column = editor->property("GridColumn");
    return column.isValid() && grid->Model() ? grid->Model()->FieldOfColumn(column.toInt()) : nullptr;
}

bool IsDateField(const cds::Field* f)
{
    return f->DataType() == cds::FieldType::Date || f->DataType() == cds::FieldType::DateTime;
}

bool IsNumberField(const cds::Field* f)
{
    return f->DataType() == cds::FieldType::Float || f->DataType() == cds::FieldType::Integer;
}

} // namespace uDnDBGrid

TDnDBGridDelegate::TDnDBGridDelegate(TDnDBGrid* grid) : QStyledItemDelegate(grid), Grid(grid) {}

QString TDnDBGridDelegate::InputMaskOf(const QString& editMask)
{
    const QStringList parts = editMask.split(QLatin1Char(';'));
    QString source = parts.value(0);
    if (source.startsWith(QLatin1Char('!')))
        source.remove(0, 1);
    if (source.isEmpty())
        return {};
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
    QString mask;
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        switch (c.unicode()) {
        case '9': mask += QLatin1Char('0'); break;   // an optional digit
        case '0': mask += QLatin1Char('9'); break;   // a required digit
        case 'L': mask += QLatin1Char('A'); break;
        case 'l': mask += QLatin1Char('a'); break;
        case 'A': mask += QLatin1Char('N'); break;
        case 'a': mask += QLatin1Char('n'); break;
        case 'C': mask += QLatin1Char('X'); break;
        case 'c': mask += QLatin1Char('x'); break;
        case '<':
        case '>': mask += c; break;
        case '/': mask += uDnDBGrid::DateSeparator(); break;
        case '_': mask += QLatin1Char(' '); break;
        case '\\':
            if (++i < source.size())
                mask += QLatin1Char('\\') + source.at(i);
            break;
        default:
            if (qtMeta.contains(c))
                mask += QLatin1Char('\\');
            mask += c;
        }
    }
    const QString blank = parts.value(2);
    return mask + QLatin1Char(';') + (blank.isEmpty() ? QStringLiteral(" ") : blank.left(1));
}

bool TDnDBGridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    cds::Field* f = edit && key ? uDnDBGrid::FieldOfEditor(Grid, edit) : nullptr;
    if (!f)
        return QStyledItemDelegate::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const QString text = k->text();
    if (event->type() == QEvent::KeyPress && text.size() == 1) {
        if (uDnDBGrid::IsDateField(f) && text.at(0) == uDnDBGrid::DateSeparator())
            return true;
        // The data set's decimal separator is "."; "," typed in a float column becomes it.
        if (f->DataType() == cds::FieldType::Float && text == QLatin1String(",")) {
            QKeyEvent decimal(QEvent::KeyPress, Qt::Key_Period, k->modifiers(), QStringLiteral("."));
            QCoreApplication::sendEvent(edit, &decimal);
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter
        && uDnDBGrid::IsNumberField(f))
        FormatNumericInput(edit, f);
    return QStyledItemDelegate::eventFilter(watched, event);
}

QWidget* TDnDBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const cds::Field* f = Grid->Model() ? Grid->Model()->FieldOfColumn(index.column()) : nullptr;
    const QStringList items = f ? Grid->PickList(f->FieldName()) : QStringList();
    if (items.isEmpty()) {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && f) {
            edit->setProperty("GridColumn", index.column());
            if (const QString mask = InputMaskOf(f->editMask); !mask.isEmpty())
                edit->setInputMask(mask);
        }
        return editor;
    }
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("ctPickList"));
    combo->setEditable(true);
    combo->setFrame(false);
    combo->addItems(items);
    return combo;
}

TDnDBGrid::TDnDBGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new TDnDBGridDelegate(this));
    setObjectName(QStringLiteral("ctDBGrid"));
    auto* marker = new uDnDBGrid::TMarkerHeader(this);
    setVerticalHeader(marker);
    marker->setSectionResizeMode(QHeaderView::Fixed);
    marker->setDefaultSectionSize(fontMetrics().height() + 4);
    marker->setFixedWidth(20);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(FCellEditTriggers);
    // A list reading from its end reads earlier rows when it is scrolled up to its top, or when
    // all rows read fit in the grid.
    // (after the step that scrolled: a change of the current row scrolls before the data set follows)
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == verticalScrollBar()->minimum() && FSet && FSet->ReadingFromEnd())
            QTimer::singleShot(0, this, [this] {
                if (verticalScrollBar()->value() == verticalScrollBar()->minimum())
                    FetchEarlierRows();
            });
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        if (minimum == maximum && FSet && FSet->ReadingFromEnd())
            QTimer::singleShot(0, this, &TDnDBGrid::FetchEarlierRows);
    });
    // A column the user sizes keeps its width in the layout stored for the window.
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (FTitlesHeld && FModel)
            if (const cds::Field* f = FModel->FieldOfColumn(logical))
                FGivenWidths.insert(f->FieldName().toUpper());
    });
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) {
        if (const cds::Field* f = FModel ? FModel->FieldOfColumn(logical) : nullptr)
            FGivenWidths.insert(f->FieldName().toUpper());
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        const int visual = horizontalHeader()->visualIndex(logical);
        int index = 0;
        for (int v = 0; v <= visual; ++v)
            if (!horizontalHeader()->isSectionHidden(horizontalHeader()->logicalIndex(v)))
                ++index;
        emit TitleClicked(index);
    });
}

TDnDBGrid::~TDnDBGrid() = default;

void TDnDBGrid::SetDataSet(cds::ClientDataSet* set)
{
    if (FSet)
        disconnect(FSet, nullptr, this, nullptr);
    FSet = set;
    auto* old = FModel;
    FModel = set ? new cds::TableModel(set, this) : nullptr;
    setModel(FModel);
    delete old;
    HideColumnsWithoutCaption();
    // A reread of the set (a filter, a refresh) rebuilds the model: the columns the window showed
    // come back in their order and widths, instead of every field of the set.
    if (FModel) {
        auto shown = std::make_shared<QList<TGridColumn>>();
        connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, [this, shown] { *shown = Columns(); });
        connect(FModel, &QAbstractItemModel::modelReset, this, [this, shown] {
            const QList<TGridColumn> kept = std::exchange(*shown, {});
            if (kept.isEmpty()) {
                HideColumnsWithoutCaption();
                return;
            }
            RestoreColumns(kept);
        });
    }
    if (set)
        connect(set, &cds::ClientDataSet::CursorMoved, this, [this](int) {
            if (!FSyncing && FSet && !FSet->ControlsDisabled())
                SyncFromDataSet();
        });
}

void TDnDBGrid::SyncFromDataSet()
{
    if (!FSet || !FModel || !FSet->Active() || FSet->IsEmpty())
        return;
    const int row = FSet->RecNo() - 1;
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || horizontalHeader()->isSectionHidden(column))
        column = SectionOfIndex(1);
    if (row < 0 || column < 0 || row >= FModel->rowCount())
        return;
    FSyncing = true;
    setCurrentIndex(FModel->index(row, column));
    FSyncing = false;
}

namespace {

// The dictionary's word on a field of a set: a column it marks as not shown in tables (a row's
// own id, the link to its document) is not shown by default. A lookup's fields ("IDCODE_IDNOM_",
// "IDDESCR_IDNOM_") follow their column; a field the dictionary does not know is left to its caption.
bool ShownInTables(const cds::ClientDataSet* set, const cds::Field* field)
{
    const auto* owner = set ? qobject_cast<const TDnDataSet*>(set->parent()) : nullptr;
    if (!owner || !field)
        return true;
    QString name = field->FieldName().toUpper();
    for (const QLatin1String prefix : {QLatin1String("IDCODE_"), QLatin1String("IDDESCR_")})
        if (name.startsWith(prefix) && name.size() > prefix.size()) {
            name = name.mid(prefix.size());
            break;
        }
    const TStructureTableCollectionItem* column = owner->Columns.FindByName(name);
    return !column || column->IsColumn != QLatin1String("0");
}

// A reference column whose code or name the set looks up beside it ("IDNOM_" with
// "IDDESCR_IDNOM_") is shown by those fields, as a chosen column would be; its own field would
// only repeat the caption.
bool ShownByItsLookups(const cds::ClientDataSet* set, const cds::Field* field)
{
    if (!set || !field)
        return false;
    const QString name = field->FieldName();
    return set->FindField(QStringLiteral("IDCODE_") + name) || set->FindField(QStringLiteral("IDDESCR_") + name);
}

}  // namespace

void TDnDBGrid::HideColumnsWithoutCaption()
{
    // Until a window lays its columns out, the grid shows the fields that have a caption for the
    // user and that the dictionary lets tables show; a field known only by its column name, or a
    // technical one (the row's id, its link to the document), stays hidden, and so does a
    // reference column that its looked-up code or name stand for.
    for (int i = 0; FModel && i < FModel->columnCount(); ++i) {
        const cds::Field* field = FModel->FieldOfColumn(i);
        horizontalHeader()->setSectionHidden(i, !HasCaption(field) || !ShownInTables(FSet, field)
                                                    || ShownByItsLookups(FSet, field));
    }
}

void TDnDBGrid::FetchEarlierRows()
{
    if (FFetching || !FSet || !FModel || !FSet->ReadingFromEnd())
        return;
    FFetching = true;
    const int top = std::max(0, rowAt(0));
    const int before = FSet->VisibleCount();
    bool added = false;
    try {
        added = FSet->FetchEarlierPacket();
    } catch (const cds::Error&) {
        added = FSet->VisibleCount() != before;
    }
    if (added) {
        // The rows read go above: the row that was at the top stays there, the cursor on its record.
        updateGeometries();
        const int column = std::max(0, SectionOfIndex(1));
        scrollTo(FModel->index(top + FSet->VisibleCount() - before, column), QAbstractItemView::PositionAtTop);
        SyncFromDataSet();
    }
    FFetching = false;
}

void TDnDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (FSyncing || !FSet || !current.isValid() || !FSet->Active())
        return;
    if (current.row() != previous.row() || !previous.isValid()) {
        FSyncing = true;
        try {
            if (FSet->State() == cds::DataSetState::Edit || FSet->State() == cds::DataSetState::Insert)
                FSet->Post();
            FSet->SetRecNo(current.row() + 1);
        } catch (const cds::Error&) {
        }
        FSyncing = false;
    }
}

void TDnDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::SubmitModelCache && SelectedIndex() < ColumnCount()) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        SetSelectedIndex(SelectedIndex() + 1);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

int TDnDBGrid::SectionOfIndex(int index) const
{
    if (!FModel || index < 1)
        return -1;
    int n = 0;
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int logical = horizontalHeader()->logicalIndex(v);
        if (horizontalHeader()->isSectionHidden(logical))
            continue;
        if (++n == index)
            return logical;
    }
    return -1;
}

QList<TGridColumn> TDnDBGrid::Columns() const
{
    QList<TGridColumn> list;
    if (!FModel)
        return list;
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int logical = horizontalHeader()->logicalIndex(v);
        if (horizontalHeader()->isSectionHidden(logical))
            continue;
        if (cds::Field* f = FModel->FieldOfColumn(logical))
            list << TGridColumn{f->FieldName(), horizontalHeader()->sectionSize(logical)};
    }
    return list;
}

void TDnDBGrid::ClearColumns()
{
    if (!FModel)
        return;
    for (int i = 0; i < FModel->columnCount(); ++i)
        horizontalHeader()->setSectionHidden(i, true);
}

void TDnDBGrid::RestoreColumns(const QList<TGridColumn>& columns)
{
    // Each move or resize of a section lays the whole view out anew (its geometry, scroll bars and
    // a repaint): with the header's signals held the columns are put back first and the view is
    // laid out once after them.
    {
        const QSignalBlocker held(horizontalHeader());
        const QSet<QString> given = FGivenWidths;
        ClearColumns();
        for (const TGridColumn& c : columns)
            AddColumn(c.FieldName, c.Width);
        FGivenWidths = given;
    }
    updateGeometries();
    viewport()->update();
}

bool TDnDBGrid::AddColumn(const QString& fieldName, int width)
{
    if (!FModel || !FSet)
        return false;
    cds::Field* f = FSet->FindField(fieldName);
    const int logical = f ? FModel->ColumnOfField(f) : -1;
    if (logical < 0)
        return false;
    const int shown = ColumnCount();
    horizontalHeader()->setSectionHidden(logical, false);
    // Placed right after the shown columns.
    int target = 0, seen = 0;
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int l = horizontalHeader()->logicalIndex(v);
        if (l == logical)
            continue;
        if (!horizontalHeader()->isSectionHidden(l) && ++seen == shown) {
            target = v + 1;
            break;
        }
    }
    if (shown == 0)
        target = 0;
    const int from = horizontalHeader()->visualIndex(logical);
    if (from < target)
        --target;
    horizontalHeader()->moveSection(from, target);
    if (width > 0)
        FGivenWidths.insert(f->FieldName().toUpper());
    else
        FGivenWidths.remove(f->FieldName().toUpper());
    if (width == 0) {
        const QString title = f->displayLabel.isEmpty() ? f->FieldName() : f->displayLabel;
        int w = TextWidth(title) + 10;
        if (FSet->Active() && !FSet->IsEmpty())
            w = std::max(w, TextWidth(f->DisplayText()) + 10);
        width = w;
    }
    horizontalHeader()->resizeSection(logical, width);
    // Columns laid out anew: the current cell stands in the first of them, where the user starts
    // (and where typing searches), not in a column the layout moved elsewhere.
    if (shown == 0 && currentIndex().isValid())
        setCurrentIndex(FModel->index(currentIndex().row(), logical));
    else if (shown == 0)
        SyncFromDataSet();      // the set's current record, now that there is a column to show it in
    return true;
}

cds::Field* TDnDBGrid::FieldOfIndex(int index) const
{
    const int logical = SectionOfIndex(index);
    return logical >= 0 && FModel ? FModel->FieldOfColumn(logical) : nullptr;
}

cds::Field* TDnDBGrid::SelectedField() const
{
    if (!FModel || !currentIndex().isValid())
        return nullptr;
    return FModel->FieldOfColumn(currentIndex().column());
}

int TDnDBGrid::SelectedIndex() const
{
    if (!currentIndex().isValid())
        return 0;
    const int visual = horizontalHeader()->visualIndex(currentIndex().column());
    int n = 0;
    for (int v = 0; v <= visual; ++v)
        if (!horizontalHeader()->isSectionHidden(horizontalHeader()->logicalIndex(v)))
            ++n;
    return n;
}

void TDnDBGrid::SetSelectedIndex(int index)
{
    const int logical = SectionOfIndex(index);
    if (logical < 0 || !FModel)
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : std::max(0, FSet ? FSet->RecNo() - 1 : 0);
    setCurrentIndex(FModel->index(row, logical));
}

QString TDnDBGrid::ColumnTitle(int index) const
{
    cds::Field* f = FieldOfIndex(index);
    return f ? (f->displayLabel.isEmpty() ? f->FieldName() : f->displayLabel) : QString();
}

bool TDnDBGrid::HasCaption(const cds::Field* field)
{
    if (!field)
        return false;
    auto bare = [](QString text) { return text.remove(QLatin1Char('_')).trimmed().toUpper(); };
    const QString label = bare(field->displayLabel);
    // A lookup's field ("IDDESCR_IDFORM_") is captioned by its column's label ("IDFORM").
    return !label.isEmpty() && !bare(field->FieldName()).endsWith(label);
}

void TDnDBGrid::SetColumnTitle(int index, const QString& title)
{
    if (cds::Field* f = FieldOfIndex(index)) {
        f->displayLabel = title;
        if (FModel)
            emit FModel->headerDataChanged(Qt::Horizontal, 0, FModel->columnCount() - 1);
    }
}

int TDnDBGrid::ColumnWidth(int index) const
{
    const int logical = SectionOfIndex(index);
    return logical >= 0 ? horizontalHeader()->sectionSize(logical) : 0;
}

void TDnDBGrid::SetColumnWidth(int index, int width)
{
    const int logical = SectionOfIndex(index);
    if (logical < 0)
        return;
    horizontalHeader()->resizeSection(logical, width);
    if (const cds::Field* f = FModel->FieldOfColumn(logical))
        FGivenWidths.insert(f->FieldName().toUpper());
}

int TDnDBGrid::TextWidth(const QString& text) const
{
    return fontMetrics().horizontalAdvance(text);
}

void TDnDBGrid::FitColumnsToContent()
{
    if (!FModel)
        return;
    // The rows of the first screen and those around the current row (a journal opens at its end).
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const int screen = std::max(viewport()->height(), 600) / rowHeight + 1;
    const int rows = FModel->rowCount();
    int current = currentIndex().isValid() ? currentIndex().row() : -1;
    if (current < 0 && FSet && FSet->Active() && !FSet->IsEmpty())
        current = FSet->RecNo() - 1;
    QList<int> seen;
    for (int r = 0; r < std::min(rows, screen); ++r)
        seen << r;
    for (int r = std::max(screen, current - screen); r < std::min(rows, current + screen); ++r)
        seen << r;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int grid = showGrid() ? 1 : 0;
    // A column is never narrower than its title nor wider than some forty-five characters.
    const int widest = fontMetrics().averageCharWidth() * 45;
    QHeaderView* header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        if (const cds::Field* f = FModel->FieldOfColumn(logical); f && HasGivenWidth(f->FieldName()))
            continue;
        int width = 0;
        for (const int r : seen)
            width = std::max(width, itemDelegate()->sizeHint(option, FModel->index(r, logical)).width() + grid);
        width = std::max(std::min(width, widest), header->sectionSizeHint(logical));
        header->resizeSection(logical, width);
    }
    header->setStretchLastSection(true);
}

void TDnDBGrid::KeepColumnWidths()
{
    horizontalHeader()->setStretchLastSection(false);
}

bool TDnDBGrid::HasGivenWidth(const QString& fieldName) const
{
    return FGivenWidths.contains(fieldName.toUpper());
}

bool TDnDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            FTitlesHeld = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            FTitlesHeld = false;
    }
    return QTableView::eventFilter(watched, event);
}

void TDnDBGrid::SetMarkerWidth(int width)
{
    verticalHeader()->setFixedWidth(width);
}

int TDnDBGrid::MarkerWidth() const
{
    return verticalHeader()->width();
}

void TDnDBGrid::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : FCellEditTriggers);
}

void TDnDBGrid::SetCellEditTriggers(QAbstractItemView::EditTriggers triggers)
{
    FCellEditTriggers = triggers;
    SetReadOnly(FReadOnly);
}

void TDnDBGrid::SetEllipsisField(const QString& fieldName, bool on)
{
    FEllipsis.removeAll(fieldName.toUpper());
    if (on)
        FEllipsis << fieldName.toUpper();
}

bool TDnDBGrid::HasEllipsis(const QString& fieldName) const
{
    return FEllipsis.contains(fieldName.toUpper());
}

void TDnDBGrid::SetPickList(const QString& fieldName, const QStringList& items)
{
    if (items.isEmpty())
        FPickLists.remove(fieldName.toUpper());
    else
        FPickLists.insert(fieldName.toUpper(), items);
}

QStringList TDnDBGrid::PickList(const QString& fieldName) const
{
    return FPickLists.value(fieldName.toUpper());
}

QRect TDnDBGrid::EllipsisRect() const
{
    const cds::Field* f = SelectedField();
    if (!f || !HasEllipsis(f->FieldName()) || selectionBehavior() == QAbstractItemView::SelectRows)
        return {};
    const QRect cell = visualRect(currentIndex());
    if (!cell.isValid())
        return {};
    const int w = std::min(cell.height(), 18);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void TDnDBGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QRect r = EllipsisRect();
    if (r.isEmpty())
        return;
    QPainter painter(viewport());
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = r;
    button.text = QStringLiteral("...");
    button.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButton, &button, &painter, this);
}

void TDnDBGrid::mousePressEvent(QMouseEvent* event)
{
    // The ellipsis button of the current cell asks its window to choose the value.
    if (event->button() == Qt::LeftButton && EllipsisRect().contains(event->position().toPoint())) {
        event->accept();
        emit EditButtonClicked();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TDnDBGrid::keyPressEvent(QKeyEvent* event)
{
    emit KeyDownInGrid(event);
    if (event->isAccepted() && event->key() == Qt::Key_unknown)
        return;
    if (event->key() == Qt::Key_Down && FSet && FSet->Active() && (FSet->AllFetched() || FSet->ReadingFromEnd()) &&
        FSet->RecNo() >= FSet->VisibleCount())
        return;   // Down on the last row adds no row
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (FSet && FSet->ReadingInOrder() && !FSet->ReadingFromEnd()
        && ((event->key() == Qt::Key_End && ctrl) || (event->key() == Qt::Key_PageDown && ctrl))) {
        // Ctrl+End goes to the last row of the whole list: every row is read.
        try {
            FSet->FetchAll();
        } catch (const cds::Error&) {
        }
        SyncFromDataSet();
    }
    if (FSet && FSet->ReadingFromEnd()) {
        // Up and Page Up near the first row read read the rows before; Ctrl+Home reads every row.
        const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
        if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp) && currentIndex().row() <= page)
            FetchEarlierRows();
        else if ((event->key() == Qt::Key_Home && ctrl) || (event->key() == Qt::Key_PageUp && ctrl)) {
            try {
                FSet->FetchAll();
            } catch (const cds::Error&) {
            }
            SyncFromDataSet();
        }
    }
    QTableView::keyPressEvent(event);
}
