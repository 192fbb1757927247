// TCustomDocumentForm: the row page. Moving to the previous or next row, entering the page, the
// row settled when the page shows it and the row's debit account made editable.

#include "docforms/base/uCustomDocumentForm.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uDnButton.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

void TCustomDocumentForm::MoveRow(bool next)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return;
    if (!CommitEdits())
        return;
    if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse && !rows->Post())
        return;
    // A row frame's find box gives up the focus first, so that it does not search in the next row.
    if (QWidget* focused = QApplication::focusWidget())
        for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS})
            if (f->ctAccountFrame->ctComboBoxFind->isAncestorOf(focused) || f->ctAccountFrame->ctComboBoxFind == focused)
                ctPanelBottom->setFocus();
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = true;
    RowPageActive = true;
    if (next)
        rows->Next();
    else
        rows->Prior();
}

void TCustomDocumentForm::cmdCustomPriorExecute()
{
    MoveRow(false);
}

void TCustomDocumentForm::cmdCustomNextExecute()
{
    MoveRow(true);
}

void TCustomDocumentForm::ctTabSheetGridElementEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->ctClientDataSet1->ReadOnly())
        return;
    const bool row = rows->RecordCount() > 0 || rows->ctClientDataSet1->State() == cds::DataSetState::Insert;
    ctTabSheetGridElement->setEnabled(row);
    if (row)
        return;
    ctPanelBottom->setFocus();
    for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS})
        if (f->isVisibleTo(ctTabSheetGridElement) && f->DataSet())
            f->ClearValues();
}

void TCustomDocumentForm::SettleRowOnRowPage()
{
    if (!RowPageActive) {
        RowPageFresh = true;
        return;
    }
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowPageFresh || !rows || rows->RecordCount() == 0 ||
        rows->ctClientDataSet1->State() == cds::DataSetState::Insert || RefIdOf(rows->GetFieldValue(QStringLiteral("_ID_"))) == 0)
        return;
    RowPageFresh = false;
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = true;
    // The frames and filters of the row follow its data events; an unchanged row records nothing.
    if (!rows->ctClientDataSet1->ReadOnly()) {
        ctDBGrid->setUpdatesEnabled(false);
        const bool editing = rows->ctClientDataSet1->State() != cds::DataSetState::Browse;
        rows->Edit();
        if (!editing)
            rows->Post();
        ctDBGrid->setUpdatesEnabled(true);
    }
    // Rows of their own sub-operation: the row's account filters are those of its sub-operation.
    const QString kind = Document->Kind;
    if (kind != QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА") && kind != QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"))
        return;
    for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS})
        if (f->DataSet()) {
            f->ctAccountFrame->BaseFilter.clear();
            if (f->ctAccountFrame->Reference)
                f->ctAccountFrame->ApplyBaseFilter();
        }
    POperChanged(true);
}

bool TCustomDocumentForm::SetRowDebitAccountEditable(bool editable, bool anyAccount, int& savedFilter)
{
    TAnalitFrame* frame = ctAnalitFrameEltBS;
    if (!Document || !frame || !frame->ctAccountFrame)
        return false;
    TRefChoiceFrame* account = frame->ctAccountFrame;
    if (editable == account->ctDBEdit->isEnabled())
        return false;
    account->ctDBEdit->setEnabled(editable);
    account->ctSpeedButton->setEnabled(editable);
    // The account object follows the row's account (UpdateAnalitControls loads it).
    frame->AccountID = account->FieldValue();
    frame->UpdateAnalitControls();
    const QString ifin = DataLayer::ValueText(Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed();
    if (editable && anyAccount) {
        savedFilter = account->FilterAccountID;
        frame->FilterAccountsUnder(0, ifin);
    } else if (!editable && account->FilterAccountID == 0 && savedFilter != -1) {
        frame->FilterAccountsUnder(savedFilter, ifin);
        savedFilter = -1;
    }
    return true;
}
