// The layout of the goods document form by its kind and operation: the pages, panels and groups
// shown, the counterparty's panels and the price group the operation chooses, the sides of the
// account frames, and the states of the commands and controls kept up on idle.

#include "docforms/goods/uD1301DocForm.h"

#include "docforms/goods/uGoodsAdvances.h"
#include "docforms/goods/uGoodsFills.h"
#include "docforms/goods/uGoodsFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace GoodsFormKit;

// ---------------------------------------------------------------------------------------------
// Layout by kind and operation

void TD1301DocForm::LayOutByKind()
{
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    const bool taxMode = console && console->TaxAccounting();
    const QString kind = Document ? Document->Kind : QString();
    // Bills: no invoice page, no commission, "= СФ" not typed.
    if (IsBill) {
        ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetSF), false);
        ctDBCheckBoxIsDogSF->setEnabled(false);
        ctPanelComission->hide();
    }
    ctPanelPrihod->setVisible(IsReceipt);
    ctPanelRashod->setVisible(!IsReceipt);
    if (IsReceipt || IsFixedAssets)
        ctDBCheckBoxFromReference->setEnabled(false);
    // Price type: not for fixed assets, not for receipts.
    ctPanelTypePrice->setVisible(!IsFixedAssets && !IsReceipt);
    if (IsFixedAssets) {
        ctPanelMargin->hide();
        ctPanelPost->hide();
        ctGroupBoxPrice->hide();
        ctGroupBoxPrihod->show();
        ctPanelBox->hide();
        ctPanelNetto->hide();
        if (budget || IsReceipt)
            ctPanelSeb->hide();
        if (IsReceipt) {
            ctPanelSclad->hide();
            ctPanelComission->hide();
            ctGroupBoxDescr->hide();
        }
        ctDBCheckBoxIsNDSSeb->setVisible(IsReceipt);
    } else if (IsReceipt) {
        ctGroupBoxPrice->hide();
        ctGroupBoxPrihod->show();
        ctPanelMargin->hide();
        ctPanelComission->hide();
        ctPanelPost->hide();
        ctDBCheckBoxIsNDSSeb->show();
    } else {
        ctGroupBoxPrihod->hide();
        ctDBCheckBoxIsNDSSeb->hide();
    }
    // Tax accounting: the tax valuation instead of the batch; differences for goods.
    if (!IsFixedAssets && taxMode) {
        ctPanelPost->hide();
        ctPanelNUSeb->show();
        ctPanelPRVR->setVisible(kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
    }
    // Materials put into use or taken out of use.
    const bool mpz = kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ") || kind == QStringLiteral("ВЫБЫТИЕ_МПЗ");
    ctGroupBoxExp->setVisible(mpz && OperationFlag("_ISINEXP_"));
    ctGroupBoxIsOutExp->setVisible(mpz && OperationFlag("_ISOUTEXP_"));
    // Trade markup of goods receipts and disposals.
    TradeMarkup = (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) && OperationFlag("_ISTN_");
    ctGroupBoxTN->setVisible(TradeMarkup);
    SetupRecipientPanel();
    // The row debit account is the operation's where the user may not change it.
    const bool gridMpz = console && Text(console->UserOptionByKey(QStringLiteral("_ISGRIDMPZ_"))) == QStringLiteral("1");
    if (!gridMpz && (budget || IsFixedAssets || !IsReceipt) && ctAnalitFrameEltBS && ctAnalitFrameEltBS->ctAccountFrame) {
        // The account's edit and button; its analytics follow the account edit.
        ctAnalitFrameEltBS->ctAccountFrame->ctDBEdit->setEnabled(false);
        ctAnalitFrameEltBS->ctAccountFrame->ctSpeedButton->setEnabled(false);
        ctAnalitFrameEltBS->UpdateAnalitControls();
    }
}

void TD1301DocForm::SetupCounterpartyPanels()
{
    TAppConsole* console = AppConsole();
    bool used = SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("KS"), false) ||
                SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("BS"), false) ||
                SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("DS"), false);
    if (!used && IsReceipt && (IsGoods || IsMaterials) && console &&
        console->GeneralOption(QStringLiteral("_ISKAGINSC_")).trimmed() == QStringLiteral("1") &&
        Text(console->LegalEntityOptionByKey(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                                             QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1"))
        used = true;
    // Without an operation the counterparty stays open to the user.
    if (RefIdOf(Document ? Document->JournalValue(QStringLiteral("_IDHOPER_")) : cds::Value()) == 0)
        used = true;
    const bool journalReadOnly = !Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly();
    const bool editable = used && !journalReadOnly;
    for (QWidget* w : {ctPanelKAG, ctPanelDog})
        w->setEnabled(editable);
    ctSpeedButtonInsDog->setEnabled(editable && !HeaderReadOnly());
    const bool movement = OperationFlag("_ISVNPER_");
    if (IsFixedAssets) {
        ctPanelNaSclad->setVisible(movement);
    } else if (!movement) {
        ctPanelNaSclad->hide();
        if (!IsReceipt) {
            ctPanelMargin->setEnabled(editable);
            ctPanelMargin->setVisible(used);
            ctGroupBoxPrice->setVisible(used);
            ctGroupBoxPrihod->setVisible(!used);
        }
    } else {
        ctPanelMargin->hide();
        ctPanelNaSclad->setVisible(!OperationFlag("_ISKAGOUT_"));
    }
    // Side marks of the account frames: receipts debit the stock side, disposals credit it.
    const QString debitMark = IsReceipt ? QStringLiteral("1") : QStringLiteral("0");
    const QString creditMark = IsReceipt ? QStringLiteral("0") : QStringLiteral("1");
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameEltBS, ctAnalitFrameDS, ctAnalitFrameEltDS})
        if (f)
            f->KOSGUSide = movement ? QStringLiteral("1") : debitMark;
    for (TAnalitFrame* f : {ctAnalitFrameKS, ctAnalitFrameEltKS})
        if (f)
            f->KOSGUSide = movement ? QStringLiteral("1") : creditMark;
    // The invoice account's side follows the kind alone.
    if (auto* xs = findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameXS")))
        xs->KOSGUSide = debitMark;
}

void TD1301DocForm::HOperChanged(bool force)
{
    TCustomDocumentForm::HOperChanged(force);
    // The kind's layout first: the operation's counterparty then chooses the price group.
    LayOutByKind();
    SetupCounterpartyPanels();
    FillInvoiceTaxAnalytics(findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameXS")));
    GoodsAdvances::ShowAdvancesGroup(this);
}

// ---------------------------------------------------------------------------------------------
// Command and control states

void TD1301DocForm::UpdateCommandStates()
{
    if (!Document || !Document->JournalRecord)
        return;
    const bool journalReadOnly = Document->JournalRecord->ctClientDataSet1->ReadOnly();
    TDnDataSet* rows = Document->Rows;
    const bool vatOn = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1");
    const double rate = rows && rows->RecordCount() > 0 ? rows->GetFieldValue(QStringLiteral("_STNDS_")).toDouble() : 0;
    for (QCheckBox* box : {ctDBCheckBoxNoNds, ctDBCheckBoxNoNdsPrihod})
        box->setVisible(HasNoVatFlag && vatOn && rate == 0 && box->parentWidget()->isVisible());
    if (journalReadOnly)
        return;
    // Warehouse and person are fixed once the document has rows.
    const bool noRows = !rows || rows->RecordCount() == 0;
    for (TRefChoiceFrame* f : {ctRefChoiceFrameSclad, ctRefChoiceFrameMOL}) {
        f->ctDBEdit->setEnabled(noRows && !HeaderReadOnly());
        f->ctSpeedButton->setEnabled(noRows && !HeaderReadOnly());
    }
    ctDBEditBox->setEnabled(!IsFixedAssets && ItemValue(QStringLiteral("_EDINBOX_")).toDouble() != 0 && !RowsReadOnly());
    for (QHash<QString, QLineEdit*>* edits : {&PriceEdits, &PrihodEdits})
        for (const char* key : {"_STNDS_", "_NDS_"})
            if (QLineEdit* e = edits->value(QString::fromLatin1(key)))
                e->setEnabled(vatOn && !RowsReadOnly());
    ctDBCheckBoxIsNDSSeb->setEnabled(vatOn && !HeaderReadOnly());
    if (IsGoods || IsMaterials) {
        const bool priced = !(RefIdOf(Document->HeaderValue(QStringLiteral("_IDTYPRICE_"))) == 0 && OperationFlag("_ISSPISAN_"));
        for (const char* key : {"_SUMED_", "_SUM_"})
            if (QLineEdit* e = PrihodEdits.value(QString::fromLatin1(key)))
                e->setEnabled(priced && !RowsReadOnly());
    }
    if (ctDBCheckBoxDocNDS) {
        TAppConsole* console = AppConsole();
        bool enabled = !HeaderReadOnly();
        if (console && console->BudgetMode() && (IsGoods || IsMaterials || (IsFixedAssets && IsReceipt)) &&
            console->GeneralOption(QStringLiteral("_ONLYBTAKT_")).trimmed() != QStringLiteral("1") &&
            JournalText(QStringLiteral("_IFIN_")) == QStringLiteral("БТ"))
            enabled = false;
        if (!ctPanelKAG->isEnabled())
            enabled = enabled && ctDBCheckBoxDocNDS->isChecked();
        ctDBCheckBoxDocNDS->setEnabled(enabled);
    }
    if (!IsBill)
        ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetComission), ctDBCheckBoxIsComission->isChecked());
    UpdateRowAccountEditing();
}

void TD1301DocForm::SetupRecipientPanel()
{
    TAppConsole* console = AppConsole();
    const QString kind = Document ? Document->Kind : QString();
    bool shown = false;
    if (kind == QStringLiteral("ВЫБЫТИЕ_МПЗ"))
        shown = console && console->BudgetMode() && Column(Document->Rows, QStringLiteral("IDLK_")) && OperationFlag("_ISVIDANO_");
    else if (kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"))
        shown = console && console->GeneralOption(QStringLiteral("_ISSOPR_")).trimmed() == QStringLiteral("1") &&
                Column(Document->Rows, QStringLiteral("IDLK_"));
    ctPanelSotr->setVisible(shown);
}

void TD1301DocForm::UpdateRowAccountEditing()
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    const bool budget = console->BudgetMode();
    const int itemKind = ItemValue(QStringLiteral("_KIND_")).toInt();
    const bool serviceLike = (IsGoods || IsMaterials) && itemKind >= 3 && itemKind <= 6;
    // The row's budget code: typed for receipts, never for fixed-asset disposals, and for disposals
    // of goods and materials only for a service-like item (the others take the card's).
    if (budget && !RowsReadOnly() && ctRefChoiceFrameKBK) {
        const bool enabled = IsReceipt || serviceLike;
        ctRefChoiceFrameKBK->ctDBEdit->setEnabled(enabled);
        ctRefChoiceFrameKBK->ctSpeedButton->setEnabled(enabled);
    }
    // The row's debit account: typed where the user's option allows it, for a service-like item
    // (any account), and outside budget mode for receipts of goods and materials.
    const bool editable = !RowsReadOnly() && (Text(console->UserOptionByKey(QStringLiteral("_ISGRIDMPZ_"))) == QStringLiteral("1") ||
                                              serviceLike || (!budget && (IsGoods || IsMaterials) && IsReceipt));
    if (SetRowDebitAccountEditable(editable, editable && serviceLike, SavedAccountFilter))
        ShowValues();
}

void TD1301DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    Commands->Idle(IsActiveWindow(), ctDBGrid);
    Commands->SyncButtons();
    if (!IsActiveWindow())
        return;
    const bool journalReadOnly = !Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly();
    if (QAction* a = Commands->Action(QStringLiteral("cmdReplaceSFNum")))
        a->setEnabled(ctPageControl->currentWidget() == ctTabSheetSF);
    cmdNewSFDog->setEnabled(!journalReadOnly);
    ctSpeedButtonNewSFNum->setEnabled(!journalReadOnly);
    ctSpeedButtonNewSFNumNakl->setEnabled(!journalReadOnly);
    if (QAction* a = Commands->Action(QStringLiteral("cmdCheckAvans")); a && !Commands->Held(a))
        a->setEnabled(GoodsAdvances::CheckAvansAllowed(this));
    if (QAction* a = Commands->Action(QStringLiteral("cmdCheckAnalit")))
        a->setEnabled(!journalReadOnly);
    if (QAction* a = Commands->Action(QStringLiteral("cmdImportGrid")); a && !Commands->Held(a))
        a->setEnabled(GoodsFills::ImportAllowed(this));
    if (QAction* a = Commands->Action(QStringLiteral("cmdSelectAll")); a && !Commands->Held(a))
        a->setEnabled(GoodsFills::SelectAllAllowed(this));
    UpdateCommandStates();
    ctRefChoiceFrameNom->FindEnabled = ctDBCheckBoxFromReference->isChecked() || IsReceipt;
}
