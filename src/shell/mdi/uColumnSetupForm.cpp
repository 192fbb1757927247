/*
 * Lets the user tick and reorder a grid's columns and hands back the chosen field names.
 * EditColumnSetup builds the dialog, shows it through a replaceable runner and reads
 * CheckedItems() once it is accepted. Each list item shows a caption but carries its field name in
 * Qt::UserRole, and the order of the items is the order of the result. Buttons, shortcuts and
 * drops all move a row through MoveItem, the buttons by triggering the same actions as the keys.
 */
#include "shell/mdi/uColumnSetupForm.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace uColumnSetupForm {

// Built on first use, so it is ready whichever source file asks first. An empty runner means the
// dialog is shown with exec().
TColumnSetupRunner& Runner()
{
    static TColumnSetupRunner runner;
    return runner;
}

// A column's caption in the dictionary (or its field's label); the field name when it has none.
QString CaptionOf(TDnDataSet* dataSet, const QString& fieldName);

// The list's own drops move the dragged item with its tick mark.
class TColumnList : public QListWidget
{
public:
    explicit TColumnList(TColumnSetupForm* form) : QListWidget(form), FForm(form)
    {
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    void dropEvent(QDropEvent* event) override
    {
        const int from = currentRow();
        const QListWidgetItem* target = itemAt(event->position().toPoint());
        // The form moves the item itself. Reporting a move to the drag would make the view remove
        // the source row when the drag ends, and the column would be lost.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // A drop on the empty space below the items changes nothing.
        if (!target || from < 0)
            return;
        // The dragged row takes the target's index: in A B C, dropping A on C gives B C A.
        const int to = row(target);
        if (to != from)
            FForm->MoveItem(from, to);
    }

private:
    TColumnSetupForm* FForm;
};

QString CaptionOf(TDnDataSet* dataSet, const QString& fieldName)
{
    if (!dataSet)
        return fieldName;
    // A caption of spaces counts as missing, and the search goes on to the field's label.
    if (const TStructureTableCollectionItem* c = dataSet->Columns.FindByName(fieldName); c && !c->Column.trimmed().isEmpty())
        return c->Column.trimmed();
    if (const cds::Field* f = dataSet->ctClientDataSet1->FindField(fieldName); f && !f->displayLabel.trimmed().isEmpty())
        return f->displayLabel.trimmed();
    return fieldName;
}

} // namespace uColumnSetupForm

TColumnSetupForm::TColumnSetupForm(QWidget* owner, const QStringList& list, int shownCount, TDnDataSet* dataSet)
    : QDialog(owner), FDataSet(dataSet)
{
    setObjectName(QStringLiteral("ColumnSetupForm"));
    setWindowTitle(QStringLiteral("Настройка колонок"));
    resize(366, 347);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ctCheckListBoxColumns = new uColumnSetupForm::TColumnList(this);
    ctCheckListBoxColumns->setObjectName(QStringLiteral("ctCheckListBoxColumns"));
    top->addWidget(ctCheckListBoxColumns, 1);
    auto* side = new QVBoxLayout;
    ctSpeedButtonUp = new QToolButton(this);
    ctSpeedButtonUp->setObjectName(QStringLiteral("ctSpeedButtonUp"));
    ctSpeedButtonUp->setToolTip(QStringLiteral("Вверх"));
    ctSpeedButtonUp->setArrowType(Qt::UpArrow);
    ctSpeedButtonUp->setFixedSize(30, 30);
    ctSpeedButtonDown = new QToolButton(this);
    ctSpeedButtonDown->setObjectName(QStringLiteral("ctSpeedButtonDown"));
    ctSpeedButtonDown->setToolTip(QStringLiteral("Вниз"));
    ctSpeedButtonDown->setArrowType(Qt::DownArrow);
    ctSpeedButtonDown->setFixedSize(30, 30);
    side->addWidget(ctSpeedButtonUp);
    side->addWidget(ctSpeedButtonDown);
    side->addStretch();
    top->addLayout(side);
    layout->addLayout(top, 1);

    auto makeAction = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        // The keys work while the focus is in the dialog or one of its controls. For that the
        // action must also be added to the dialog, as the next line does.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    cmdSave = makeAction("cmdSave", QStringLiteral("Применить"), QKeySequence(Qt::Key_F2));
    // No shortcut is given here; QDialog already rejects on Escape.
    cmdCancel = makeAction("cmdCancel", QStringLiteral("Закрыть"), {});
    cmdMoveUp = makeAction("cmdMoveUp", QStringLiteral("Вверх"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    cmdMoveDown = makeAction("cmdMoveDown", QStringLiteral("Вниз"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    cmdDefCol = makeAction("cmdDefCol", QStringLiteral("По умолчанию"), {});
    connect(cmdSave, &QAction::triggered, this, &TColumnSetupForm::cmdSaveExecute);
    connect(cmdCancel, &QAction::triggered, this, &QDialog::reject);
    connect(cmdMoveUp, &QAction::triggered, this, &TColumnSetupForm::cmdMoveUpExecute);
    connect(cmdMoveDown, &QAction::triggered, this, &TColumnSetupForm::cmdMoveDownExecute);
    connect(cmdDefCol, &QAction::triggered, this, &TColumnSetupForm::cmdDefColExecute);
    connect(ctSpeedButtonUp, &QToolButton::clicked, cmdMoveUp, &QAction::trigger);
    connect(ctSpeedButtonDown, &QToolButton::clicked, cmdMoveDown, &QAction::trigger);

    auto* bottom = new QHBoxLayout;
    auto makeButton = [this, bottom](const char* name, QAction* action) {
        auto* b = new TDnButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // The text is read from the action once, so the actions must exist before the buttons are
        // made, and a later change of caption would not reach the button.
        b->setText(action->text());
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        bottom->addWidget(b);
        return b;
    };
    cmdBitBtnOK = makeButton("cmdBitBtnOK", cmdSave);
    ctDnButtonDefCol = makeButton("ctDnButtonDefCol", cmdDefCol);
    cmdBitBtnCancel = makeButton("cmdBitBtnCancel", cmdCancel);
    layout->addLayout(bottom);

    for (int i = 0; i < list.size(); ++i) {
        // Listed by the column's caption; the field name goes with the item.
        auto* item = new QListWidgetItem(uColumnSetupForm::CaptionOf(dataSet, list[i]), ctCheckListBoxColumns);
        item->setData(Qt::UserRole, list[i]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The shown columns must come first in the list: with shownCount 2 and five names, rows 0
        // and 1 are ticked and the other three are not.
        item->setCheckState(i < shownCount ? Qt::Checked : Qt::Unchecked);
    }
    // Selects a row at the start, so that the move commands have something to act on.
    if (ctCheckListBoxColumns->count() > 0)
        ctCheckListBoxColumns->setCurrentRow(0);
}

QStringList TColumnSetupForm::CheckedItems() const
{
    QStringList list;
    // Returns field names, not the captions the user sees.
    for (int i = 0; i < ctCheckListBoxColumns->count(); ++i)
        if (ctCheckListBoxColumns->item(i)->checkState() == Qt::Checked)
            list << ctCheckListBoxColumns->item(i)->data(Qt::UserRole).toString();
    return list;
}

void TColumnSetupForm::cmdSaveExecute()
{
    // A grid needs at least one column, so an empty choice is refused and the dialog stays open
    // with its ticks as they were.
    if (CheckedItems().isEmpty()) {
        ShowMessageBoxStr(QStringLiteral("Не выбрана ни одна колонка!"), QStringLiteral("Невозможно закрыть форму!"), MB_ICONERROR);
        return;
    }
    accept();
}

void TColumnSetupForm::MoveItem(int from, int to)
{
    QListWidget* list = ctCheckListBoxColumns;
    // Both indexes must name existing rows; anything else, or a move onto itself, leaves the list
    // alone.
    if (from < 0 || from >= list->count() || to < 0 || to >= list->count() || from == to)
        return;
    // takeItem hands the item over and insertItem gives it back to the list, so the same object
    // keeps its tick and field name. `to` is the index after removal: moving row 0 to 2 in A B C D
    // leaves B C D, then gives B C A D.
    QListWidgetItem* item = list->takeItem(from);
    list->insertItem(to, item);
    // The selection stays on the moved column, so repeated moves carry it further.
    list->setCurrentRow(to);
}

void TColumnSetupForm::cmdMoveUpExecute()
{
    const int row = ctCheckListBoxColumns->currentRow();
    // Covers both the top row and no selection, where currentRow() is -1.
    if (row > 0)
        MoveItem(row, row - 1);
}

void TColumnSetupForm::cmdMoveDownExecute()
{
    const int row = ctCheckListBoxColumns->currentRow();
    if (row >= 0 && row < ctCheckListBoxColumns->count() - 1)
        MoveItem(row, row + 1);
}

void TColumnSetupForm::cmdDefColExecute()
{
    // The defaults come from the data set's column dictionary; without a data set the ticks stay
    // as they are.
    if (!FDataSet)
        return;
    for (int i = 0; i < ctCheckListBoxColumns->count(); ++i) {
        QListWidgetItem* item = ctCheckListBoxColumns->item(i);
        const QString field = item->data(Qt::UserRole).toString();
        // The list may hold a key that differs from the field name; when the data set gives no
        // name for it, the entry itself is looked up.
        QString name = FDataSet->FieldNameByKey(field);
        if (name.isEmpty())
            name = field;
        const TStructureTableCollectionItem* c = FDataSet->Columns.FindByName(name);
        // Only the flag "1" ticks a column; one the dictionary does not know is unticked. The
        // order of the rows is not reset.
        item->setCheckState(c && c->IsDefCol == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    }
}

TColumnSetupRunner SetColumnSetupRunner(TColumnSetupRunner runner)
{
    // The moved-from runner is in an unspecified state, so it is given its new value at once.
    // Passing the returned one back later restores the earlier way of showing.
    TColumnSetupRunner previous = std::move(uColumnSetupForm::Runner());
    uColumnSetupForm::Runner() = std::move(runner);
    return previous;
}

int EditColumnSetup(QStringList& list, int shownCount, TDnDataSet* dataSet)
{
    // The columns shown before the dialog, kept for the comparison below. With A B C D and
    // shownCount 2 this is A B.
    const QStringList copy = list.mid(0, shownCount);
    TColumnSetupForm form(QApplication::activeWindow(), list, shownCount, dataSet);
    const int result = uColumnSetupForm::Runner() ? uColumnSetupForm::Runner()(form) : form.exec();
    const int modal = result == QDialog::Accepted ? 1 : 2;
    // On cancel the caller's list is left untouched, with its unticked columns still in it.
    if (modal == 1)
        list = form.CheckedItems();
    // Order counts as a change: with A B shown before, accepting A B returns 2 and accepting B A
    // returns 1. The list has already been cut down to the ticked columns in both cases.
    if (modal == 1 && list == copy)
        return 2;
    return modal;
}
