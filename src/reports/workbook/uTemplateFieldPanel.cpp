/*
 * Builds a side panel that lists the field names a template can use and turns the selected line
 * into the text dropped into a cell or an edit. ShowTemplateFields fills the lists from the
 * owner's data sets, and SpeedButtonClick decides which one is shown. From a heading or table line
 * the user can step into the table that column refers to, and from there further down, while
 * ctListBoxPas collects the steps as "field=table" lines. ResolveSubordinateTable works out each
 * step and leaves it in PickedField, PickedTable and PickedDataSet, which SpeedButtonClick then
 * reads, so it has to run first.
 */
#include "reports/workbook/uTemplateFieldPanel.h"

#include "core/data/uDataDictionary.h"
#include "core/data/uDnCustomAggregate.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The tag is stored as a property because both the click handler and DownTag read it back to find
// the list. A button starts disabled until ShowTemplateFields finds data for it.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int tag)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setProperty("tag", tag);
    b->setCheckable(true);
    b->setEnabled(false);
    return b;
}

QListWidget* MakeList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setDragEnabled(true);
    l->setDragDropMode(QAbstractItemView::DragOnly);
    l->hide();
    return l;
}

// The keys of the column descriptions that name a column, each with a prefix.
QStringList ColumnKeys(const TDnDataSet* set, const QString& prefix)
{
    QStringList keys;
    // A null set gives an empty list, so callers may pass an absent data set. Column only decides
    // whether an entry counts; the text shown is its KIND, which ResolveSubordinateTable later
    // turns back into a field name.
    if (set)
        for (const TStructureTableCollectionItem& item : set->Columns)
            if (!item.Column.isEmpty())
                keys << prefix + item.KIND;
    return keys;
}

} // namespace

TTemplateFieldPanel::TTemplateFieldPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctPanelHelp"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QGridLayout;
    ctSpeedButtonVar = MakeButton(this, "ctSpeedButtonVar", QStringLiteral("Переменные"), 1);
    ctSpeedButtonHead = MakeButton(this, "ctSpeedButtonHead", QStringLiteral("Заголовок"), 2);
    ctSpeedButtonGrid = MakeButton(this, "ctSpeedButtonGrid", QStringLiteral("Таблица"), 3);
    ctSpeedButtonAgregat = MakeButton(this, "ctSpeedButtonAgregat", QStringLiteral("Подчиненные"), 4);
    // Not checkable and kept out of the exclusive group, so the button of the starting list stays
    // down while a subordinate list is shown. DownTag depends on this to find the way back.
    ctSpeedButtonAgregat->setCheckable(false);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    int place = 0;
    for (QToolButton* b : {ctSpeedButtonVar, ctSpeedButtonHead, ctSpeedButtonGrid}) {
        group->addButton(b);
        // Fills a grid two wide: places 0, 1 and 2 land in cells (0,0), (0,1) and (1,0), which
        // leaves (1,1) for the fourth button.
        buttons->addWidget(b, place / 2, place % 2);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ++place;
    }
    buttons->addWidget(ctSpeedButtonAgregat, 1, 1);
    ctSpeedButtonAgregat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addLayout(buttons);
    ctGroupBoxHelp = new QGroupBox(QStringLiteral(" "), this);
    ctGroupBoxHelp->setObjectName(QStringLiteral("ctGroupBoxHelp"));
    auto* inner = new QVBoxLayout(ctGroupBoxHelp);
    ctListBoxPas = new QListWidget(ctGroupBoxHelp);
    ctListBoxPas->setObjectName(QStringLiteral("ctListBoxPas"));
    ctListBoxPas->setMaximumHeight(60);
    ctListBoxPas->hide();
    inner->addWidget(ctListBoxPas);
    ctListBoxVar = MakeList(ctGroupBoxHelp, "ctListBoxVar");
    ctListBoxHead = MakeList(ctGroupBoxHelp, "ctListBoxHead");
    ctListBoxGrid = MakeList(ctGroupBoxHelp, "ctListBoxGrid");
    ctListBoxAgregat = MakeList(ctGroupBoxHelp, "ctListBoxAgregat");
    for (QListWidget* l : {ctListBoxVar, ctListBoxHead, ctListBoxGrid, ctListBoxAgregat}) {
        inner->addWidget(l);
        l->installEventFilter(this);
        // Wheel events reach a scroll area through its viewport, key presses through the list
        // itself, so the filter is needed on both.
        l->viewport()->installEventFilter(this);
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l] {
            if (l != ctListBoxVar)
                ListActivated();
        });
    }
    layout->addWidget(ctGroupBoxHelp, 1);
    for (QToolButton* b : {ctSpeedButtonVar, ctSpeedButtonHead, ctSpeedButtonGrid, ctSpeedButtonAgregat})
        connect(b, &QToolButton::clicked, this, [this, b] { SpeedButtonClick(b->property("tag").toInt()); });
    setMinimumWidth(200);
    hide();
}

QListWidget* TTemplateFieldPanel::ListOfTag(int tag) const
{
    switch (tag) {
    case 1: return ctListBoxVar;
    case 2: return ctListBoxHead;
    case 3: return ctListBoxGrid;
    default: return ctListBoxAgregat;
    }
}

// Returns 0 while no button is down; ListOfTag then falls through to the subordinate list.
int TTemplateFieldPanel::DownTag() const
{
    for (QToolButton* b : {ctSpeedButtonVar, ctSpeedButtonHead, ctSpeedButtonGrid})
        if (b->isChecked())
            return b->property("tag").toInt();
    return 0;
}

QString TTemplateFieldPanel::SelectedLine(QListWidget* list) const
{
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? item->text() : QString();
}

void TTemplateFieldPanel::ShowTemplateFields(TDnCustomAggregate* owner)
{
    TemplateOwner = owner;
    for (QListWidget* l : {ctListBoxVar, ctListBoxHead, ctListBoxGrid, ctListBoxAgregat, ctListBoxPas})
        l->clear();
    for (QToolButton* b : {ctSpeedButtonVar, ctSpeedButtonHead, ctSpeedButtonGrid, ctSpeedButtonAgregat})
        b->setEnabled(false);
    show();
    if (!owner)
        return;
    if (cds::ClientDataSet* values = owner->PrintValues) {
        ctSpeedButtonVar->setEnabled(true);
        // Walks the owner's own data set, not a copy, so its current record is moved and ends up
        // past the last one.
        for (values->First(); !values->Eof(); values->Next())
            ctListBoxVar->addItem(values->FieldByName(QStringLiteral("KIND"))->AsString());
    }
    if (owner->MainDataSet) {
        ctSpeedButtonGrid->setEnabled(true);
        ctListBoxGrid->addItems(ColumnKeys(owner->MainDataSet, QString()));
    }
    const TDataOwnerKind kind = owner->OwnerKind();
    if ((kind == TDataOwnerKind::Document || kind == TDataOwnerKind::Report) && owner->DataSet4) {
        ctSpeedButtonGrid->setEnabled(true);
        // The prefixes "O.", "J." and "H." record which data set a key came from.
        // ResolveSubordinateTable picks the set by them and cuts them off, so both places must
        // agree.
        ctListBoxGrid->addItems(ColumnKeys(owner->DataSet4, QStringLiteral("O.")));
    }
    if (kind == TDataOwnerKind::Document || kind == TDataOwnerKind::Report || kind == TDataOwnerKind::ExternalReport) {
        if (owner->DataSet3) {
            ctSpeedButtonHead->setEnabled(true);
            ctListBoxHead->addItems(ColumnKeys(owner->DataSet3, QStringLiteral("J.")));
        }
        if (kind != TDataOwnerKind::ExternalReport && owner->DataSet2) {
            ctSpeedButtonHead->setEnabled(true);
            ctListBoxHead->addItems(ColumnKeys(owner->DataSet2, QStringLiteral("H.")));
        }
    }
}

void TTemplateFieldPanel::SpeedButtonClick(int tag)
{
    // Must come before the lists are hidden, because the resolving step looks at which list is
    // showing to know where the selection is.
    if (tag == 4 && !ResolveSubordinateTable())
        return;
    for (QListWidget* l : {ctListBoxVar, ctListBoxHead, ctListBoxGrid, ctListBoxAgregat})
        l->hide();
    if (tag >= 1 && tag <= 3) {
        ctListBoxPas->hide();
        // Returning to a starting list drops the whole path, so the next descent begins from an
        // empty one.
        ctListBoxPas->clear();
        QToolButton* b = qobject_cast<QToolButton*>(ListOfTag(tag) == ctListBoxVar ? ctSpeedButtonVar
                                                    : tag == 2                    ? ctSpeedButtonHead
                                                                                  : ctSpeedButtonGrid);
        // Needed for calls that don't come from a click, so that DownTag matches the list shown.
        b->setChecked(true);
        ctGroupBoxHelp->setTitle(QLatin1Char(' ') + b->text() + QLatin1Char(' '));
        ListOfTag(tag)->show();
        ListOfTag(tag)->setFocus();
        return;
    }
    ctListBoxAgregat->clear();
    // Lookup sets are kept on the starting data set under "_" plus the table name, at every depth.
    // Searching first reuses a set added by an earlier visit.
    TDnDataSet* lookup = PickedDataSet ? PickedDataSet->FindLookupDataSet(QLatin1Char('_') + PickedTable) : nullptr;
    if (!lookup && PickedDataSet)
        lookup = PickedDataSet->AddLookupDataSet(QLatin1Char('_') + PickedTable, PickedTable);
    if (!lookup)
        return;
    ctListBoxAgregat->addItems(ColumnKeys(lookup, QString()));
    ctListBoxPas->addItem(PickedField + QLatin1Char('=') + PickedTable);
    ctListBoxPas->setCurrentRow(ctListBoxPas->count() - 1);
    ctListBoxPas->show();
    ctListBoxAgregat->show();
    ctListBoxAgregat->setFocus();
    const QString caption = ctSpeedButtonAgregat->text();
    // The caption is added once only, so going several levels deep doesn't lengthen the title each
    // time.
    if (!ctGroupBoxHelp->title().contains(caption))
        ctGroupBoxHelp->setTitle(ctGroupBoxHelp->title() + caption + QLatin1Char(' '));
}

// Finds the table behind the selected line and returns false if there is none. It overwrites the
// Picked fields even when called just as a test, but repeating it with the same selection gives
// the same answer.
bool TTemplateFieldPanel::ResolveSubordinateTable()
{
    TDnCustomAggregate* owner = TemplateOwner.data();
    QString key;
    // isHidden looks at the list's own flag, so the answer holds even while the panel around it
    // isn't on screen.
    if (!ctListBoxAgregat->isHidden()) {
        const QString line = SelectedLine(ctListBoxAgregat);
        if (line.isEmpty() || !PickedDataSet)
            return false;
        PickedField = line;
        const QString path = SelectedLine(ctListBoxPas);
        // The table being shown is read from the path line, not from PickedTable, which an earlier
        // call may already have replaced with the next table down.
        const QString table = path.section(QLatin1Char('='), 1);
        TDnDataSet* lookup = PickedDataSet->FindLookupDataSet(QLatin1Char('_') + table);
        if (!lookup)
            lookup = PickedDataSet->AddLookupDataSet(QLatin1Char('_') + table, table);
        if (!lookup)
            return false;
        PickedTable = lookup->GetFieldProperty(QStringLiteral("TYPETXT"), lookup->FieldNameByKey(line));
        return !PickedTable.isEmpty();
    }
    if (!ctListBoxHead->isHidden()) {
        const QString line = SelectedLine(ctListBoxHead);
        if (line.isEmpty() || !owner)
            return false;
        PickedField = line;
        if (line.startsWith(QLatin1String("J."))) {
            PickedDataSet = owner->DataSet3;
            key = line.mid(2);
        } else if (line.startsWith(QLatin1String("H."))) {
            PickedDataSet = owner->DataSet2;
            key = line.mid(2);
        }
    } else if (!ctListBoxGrid->isHidden()) {
        const QString line = SelectedLine(ctListBoxGrid);
        if (line.isEmpty() || !owner || !owner->MainDataSet)
            return false;
        PickedField = line;
        if (line.startsWith(QLatin1String("O."))) {
            PickedDataSet = owner->DataSet4;
            key = line.mid(2);
        } else {
            PickedDataSet = owner->MainDataSet;
            key = line;
        }
    } else {
        // Variables have no subordinate table, so with their list showing there is nothing to
        // resolve.
        return false;
    }
    if (!PickedDataSet || key.isEmpty())
        return false;
    PickedTable = PickedDataSet->GetFieldProperty(QStringLiteral("TYPETXT"), PickedDataSet->FieldNameByKey(key));
    return !PickedTable.isEmpty();
}

void TTemplateFieldPanel::UpdateSubordinateButton()
{
    ctSpeedButtonAgregat->setEnabled(ResolveSubordinateTable());
}

void TTemplateFieldPanel::ListActivated()
{
    if (ResolveSubordinateTable())
        SpeedButtonClick(4);
}

// Goes straight back to the starting list from any depth, not up one level.
void TTemplateFieldPanel::BackFromSubordinate()
{
    const int tag = DownTag();
    if (tag)
        SpeedButtonClick(tag);
}

QString TTemplateFieldPanel::CellDropText() const
{
    const int tag = DownTag();
    QListWidget* list = !ctListBoxAgregat->isHidden() ? ctListBoxAgregat : ListOfTag(tag);
    const QString text = SelectedLine(list);
    if (text.isEmpty())
        return QString();
    if (tag == 1)
        return QLatin1Char('&') + text + QLatin1Char('&');
    // The first path field stands bare and the later ones go in brackets, followed by the selected
    // line. With path lines "J.A=T1" and "B=T2" and "C" selected, the result is "<J.A[B][C]>".
    if (!ctListBoxPas->isHidden() && ctListBoxPas->count() > 0) {
        QString name = ctListBoxPas->item(0)->text().section(QLatin1Char('='), 0, 0);
        for (int i = 1; i < ctListBoxPas->count(); ++i)
            name += QLatin1Char('[') + ctListBoxPas->item(i)->text().section(QLatin1Char('='), 0, 0) + QLatin1Char(']');
        return QLatin1Char('<') + name + QLatin1Char('[') + text + QStringLiteral("]>");
    }
    return QLatin1Char('<') + text + QLatin1Char('>');
}

// Unlike CellDropText this leaves the path out: a line of a subordinate list gives just "<C>".
QString TTemplateFieldPanel::EditDropText() const
{
    const int tag = DownTag();
    QListWidget* list = !ctListBoxAgregat->isHidden() ? ctListBoxAgregat : ListOfTag(tag);
    const QString text = SelectedLine(list);
    if (text.isEmpty())
        return QString();
    return tag == 1 ? QLatin1Char('&') + text + QLatin1Char('&') : QLatin1Char('<') + text + QLatin1Char('>');
}

bool TTemplateFieldPanel::eventFilter(QObject* watched, QEvent* e)
{
    // The wheel moves the selected line of a list by a line per 30 units of delta.
    if (e->type() == QEvent::Wheel) {
        auto* list = qobject_cast<QListWidget*>(watched);
        if (!list && watched->parent())
            list = qobject_cast<QListWidget*>(watched->parent());
        if (list && list->count() > 0) {
            const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
            // A usual notch of 120 moves four lines, upwards when positive: row 5 becomes 1, and
            // row 2 stops at 0. Deltas under 30 divide to zero, and with no current row (-1) the
            // clamp selects the first line.
            list->setCurrentRow(std::clamp(list->currentRow() - delta / 30, 0, list->count() - 1));
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Enter trusts the button state left by the last UpdateSubordinateButton call, so that
        // must follow changes of the selection.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != ctListBoxVar
            && ctSpeedButtonAgregat->isEnabled()) {
            ListActivated();
            return true;
        }
        if (key->key() == Qt::Key_Escape && watched == ctListBoxAgregat) {
            BackFromSubordinate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
