#include "windows/references/uDataTableForm.h"

#include "core/data/uDnCustomAggregate.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"

TDataTableForm::TDataTableForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                               const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ctBitBtnOK->hide();
    SetGridReadOnlyDesign(true);
    auto* owner = qobject_cast<TDnCustomAggregate*>(ownerAggregate);
    if (!owner || !owner->MainDataSet || !owner->MainDataSet->ctClientDataSet1->Active())
        return;
    TableKey = owner->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    if (TableKey.isEmpty())
        return;
    TableDataSet = new TDnDataSet(this, TableKey, -1, false, false);
    if (!TableDataSet->IsReady || !TableDataSet->Open()) {
        delete TableDataSet;
        TableDataSet = nullptr;
        return;
    }
    TableDataSet->ctClientDataSet1->SetReadOnly(true);
    SetGridDataSet(TableDataSet);
    ctDBGrid->SyncFromDataSet();
}

void TDataTableForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TDataTableForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TDataTableForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
