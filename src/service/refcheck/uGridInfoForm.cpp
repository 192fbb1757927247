/*
 * Builds a plain table window in the constructor and fills it later from a data set handed to
 * ShowDataSet. The cells hold text copied out at that moment, so the grid doesn't follow later
 * changes in the data set. The button goes through the same action as the menu item, so both close
 * the window by one path.
 */
#include "service/refcheck/uGridInfoForm.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uImages.h"
#include "core/util/uOwnerDraw.h"
#include "platform/cds/uClientDataSet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TGridInfoForm::TGridInfoForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, windowName, QString(), 0, parent)
{
    ctDBGrid = new QTableWidget(ctPanelMain);
    ctDBGrid->setObjectName(QStringLiteral("ctDBGrid"));
    ctDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctDBGrid->verticalHeader()->hide();
    if (!ctPanelMain->layout())
        new QVBoxLayout(ctPanelMain);
    ctPanelMain->layout()->addWidget(ctDBGrid);
    cmdExit = new QAction(QStringLiteral("Закрыть"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    addAction(cmdExit);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    if (ctActionMainMenuBar)
        ctActionMainMenuBar->addMenu(QStringLiteral("Действия"))->addAction(cmdExit);
    ctBitBtnExit = new QPushButton(QStringLiteral("Закрыть"), ctPanelBottom);
    ctBitBtnExit->setObjectName(QStringLiteral("ctBitBtnExit"));
    connect(ctBitBtnExit, &QPushButton::clicked, cmdExit, &QAction::trigger);
    if (!ctPanelBottom->layout())
        new QHBoxLayout(ctPanelBottom);
    ctPanelBottom->layout()->addWidget(ctBitBtnExit);
}

// Defined here and not in the header because the unique_ptr member deletes a TDnDataSet, which the
// header only forward-declares; the deletion needs the full type included above.
TGridInfoForm::~TGridInfoForm() = default;

void TGridInfoForm::ShowDataSet(TDnDataSet* dataSet)
{
    // Ownership passes at this point, before the null check, and a data set held from an earlier
    // call is deleted. The caller must not delete the pointer afterwards.
    FDataSet.reset(dataSet);
    if (!dataSet)
        return;
    // Set before the loop below, because the rows are added to the grid in the order the walk
    // meets them.
    dataSet->SetIndexFields(QStringLiteral("_DESCR_"));
    QStringList names, titles;
    for (const auto& column : dataSet->Columns)
        if (column.IsColumn == QLatin1String("1")) {
            names << column.Field_Name;
            titles << (column.Column.trimmed().isEmpty() ? column.Field_Name : column.Column.trimmed());
        }
    // One column more than the names: column 0 has an empty title and carries the icon. The field
    // names[c] therefore stands in grid column c + 1, for instance names[0] in column 1.
    ctDBGrid->setColumnCount(int(names.size()) + 1);
    ctDBGrid->setHorizontalHeaderLabels(QStringList{QString()} + titles);
    const QIcon marker = AppImageList().Icon(ImageIndexByName(QStringLiteral("ELEMENT")));
    auto* s = dataSet->ctClientDataSet1;
    ctDBGrid->setRowCount(0);
    for (s->First(); !s->Eof(); s->Next()) {
        const int row = ctDBGrid->rowCount();
        ctDBGrid->insertRow(row);
        ctDBGrid->setItem(row, 0, new QTableWidgetItem(marker, QString()));
        for (int c = 0; c < names.size(); ++c)
            ctDBGrid->setItem(row, c + 1, new QTableWidgetItem(s->FieldByName(names[c])->AsString().trimmed()));
    }
    if (!LoadFormSettings())
        FitToMainPanel();
}
