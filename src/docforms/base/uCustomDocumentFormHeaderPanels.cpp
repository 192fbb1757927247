// TCustomDocumentForm: the header panels as the options set them (accounting kind, currency,
// source of financing, sector), the VAT check box, the sum, currency and VAT edits' exits and the
// invoice account's frame over the header.

#include "docforms/base/uCustomDocumentForm.h"

#include "docforms/base/uDocFormColumns.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uNUchet.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace DocFormColumns;

// ---------------------------------------------------------------------------------------------
// Header panels: legal entity, sector and accounting kind; sums, currency and VAT

void TCustomDocumentForm::BindCheck(QCheckBox* box, TDnDataSet* set, const QString& key)
{
    // Keys carry a leading underscore that column names lack, hence mid(1). A table without the
    // column leaves the box disabled, unconnected and out of FChecks.
    if (!HasColumn(set, key.mid(1))) {
        box->setEnabled(false);
        return;
    }
    FChecks.insert(box, key);
    box->setEnabled(!set->ctClientDataSet1->ReadOnly());
    // The signal is clicked because Qt sends it for the user's action and not for setChecked, so
    // showing a stored value does not write it back.
    connect(box, &QCheckBox::clicked, this, [this, set, key](bool on) {
        set->Edit();
        set->SetFieldValue(key, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        // The flag is posted before the exit handler runs, so the totals are recomputed over a
        // stored value.
        set->Post();
        ctDBCheckBoxDocNDSExit();
    });
}

void TCustomDocumentForm::SetupHeaderPanelsByOptions()
{
    TAppConsole* console = AppConsole();
    // Without a console an option reads as an empty string. The tests against "0" then fail and
    // leave the currency and UA panels alone, while the test for "1" on _ISBUDJET_ fails too and
    // hides the source of financing.
    auto option = [console](const char* name) {
        return console ? console->GeneralOption(QString::fromLatin1(name)) : QString();
    };
    const QString kind = Document ? Document->Kind : QString();
    // The accounting kind of a document whose rows do not keep one follows its legal entity.
    FVidUchFollowsEntity = false;
    if (Document && Document->JournalRecord && option("_ISBUDJET_") != QStringLiteral("1") &&
        kind != QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ") && !kind.endsWith(QStringLiteral("_ОС"))) {
        TDnDataSet* rows = Document->Rows;
        const bool rowsKeepKind = HasColumn(rows, QStringLiteral("VIDUCH_")) || HasColumn(rows, QStringLiteral("VIDUCHBS_")) ||
                                  HasColumn(rows, QStringLiteral("VIDUCHKS_"));
        // The first two kinds follow the entity even if their rows have a kind column; for other
        // kinds one of the three columns is enough to stop it.
        FVidUchFollowsEntity = kind == QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР") ||
                               kind == QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ") || !rows || !rowsKeepKind;
    }
    if (FVidUchFollowsEntity) {
        ctDBComboBoxVidUch->clear();
        ctDBComboBoxVidUch->addItems(VidUchItems());
        connect(ctRefChoiceFrameURL->ctDBEdit, &QLineEdit::textChanged, this, [this] { ctRefChoiceFrameURLctDBEditChange(); });
        // Called once by hand, since the connection reacts to later changes of the text and the
        // entity already shown must set the panel too.
        ctRefChoiceFrameURLctDBEditChange();
    }
    static const QStringList ownCurrency = {QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QStringLiteral("СФ_ВЫДАННЫЙ"),
                                            QStringLiteral("ПРОВОДКА"), QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ")};
    // The panel goes only on an explicit "0". The listed kinds keep it, and so does a kind that
    // merely begins with one of the two book names.
    if (option("_ISCUR_") == QStringLiteral("0") && !ownCurrency.contains(kind) && !kind.startsWith(QStringLiteral("КНИГА_ПОКУПОК")) &&
        !kind.startsWith(QStringLiteral("КНИГА_ПРОДАЖ"))) {
        ctDBEditCurCurs->setEnabled(false);
        ctEnumChoiceFrameCur->setEnabled(false);
        ctPanelCur->hide();
    }
    // The source of financing is the budget's.
    if (ctDBComboBoxIFin->count() == 0 && console)
        console->FillFinancingSources(ctDBComboBoxIFin, false);
    if (Document && Document->JournalRecord && HasColumn(Document->JournalRecord, QStringLiteral("IFIN_")))
        ctDBComboBoxIFin->setCurrentText(DataLayer::ValueText(Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed());
    if (option("_ISBUDJET_") != QStringLiteral("1")) {
        ctDBComboBoxIFin->setEnabled(false);
        ctPanelIFin->hide();
    }
    if (option("_ISUA_") == QStringLiteral("0")) {
        ctEnumChoiceFrameUA->setEnabled(false);
        ctPanelUA->hide();
    }
}

const QStringList& TCustomDocumentForm::VidUchItems()
{
    // The list is static, so the returned reference stays valid for later callers. Its first item
    // is empty and stands for no kind chosen.
    static const QStringList items = {QString(), QStringLiteral("ПН"), QStringLiteral("НП"), QStringLiteral("РП"),
                                      QStringLiteral("ЕН")};
    return items;
}

void TCustomDocumentForm::ctRefChoiceFrameURLctDBEditChange()
{
    if (!FVidUchFollowsEntity || FDestroying || !Document || !Document->JournalRecord)
        return;
    const bool show = TNUchet::IsSimplifiedRegime(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
    // isHidden tells the panel's own setting, whereas isVisible would also be false while the
    // window is not yet shown. An unchanged state ends here and spares the frames a new layout.
    if (show == !ctPanelVidUch->isHidden())
        return;
    ctPanelVidUch->setHidden(!show);
    // The row's tax side depends on the same regime test inside SetupAnalitFrames, so the frames
    // must follow the panel. Before FCreated is set only the panel is switched.
    if (FCreated)
        SetupAnalitFrames(false);
}

void TCustomDocumentForm::RefreshHeaderTotalsEditable()
{
    if (!Document || !Document->Rows || Document->Rows->ctClientDataSet1->ReadOnly() || HeaderReadOnly())
        return;
    // The three totals can be typed only while the table is empty: with 0 rows they are enabled,
    // with 1 row they are all disabled. For read-only data the return above leaves their state as
    // it was.
    const bool empty = Document->Rows->RecordCount() == 0;
    for (const TBinding& b : FBindings)
        if (b.Edit == ctDBEditDocSum || b.Edit == ctDBEditDocNDS || b.Edit == ctDBEditDocCol)
            b.Edit->setEnabled(empty);
}

void TCustomDocumentForm::EditExited(QLineEdit* edit)
{
    // The edit is recognised by its pointer; leaving one not listed here recomputes nothing.
    if (edit == ctDBEditDocSum)
        ctDBEditDocSumExit();
    else if (edit == ctDBEditDocNDS)
        ctDBEditDocNDSExit();
    else if (edit == ctDBEditCurCurs)
        ctDBEditCurCursExit();
    else if (edit == ctDBEditDocNDSSt)
        ctDBEditDocNDSStExit();
}

namespace {

// The journal record a computation left in edit state is posted and the edits shown again.
void Settle(TCustomDocumentForm* form)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    if (journal && journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    // Runs even when there was nothing to post, so the edits show the record as the computation
    // left it.
    form->ShowValues();
}

}  // namespace

void TCustomDocumentForm::ctDBEditDocSumExit()
{
    // VAT goes before the currency sums, so that these start from a sum and a VAT already brought
    // together. Settle stays last, as it posts what both steps may leave in edit state.
    RecalcVAT(false, true);
    RecalcCurrencySums();
    Settle(this);
}

void TCustomDocumentForm::ctDBEditDocNDSExit()
{
    // RecalcVAT is not called here, so a VAT amount typed by hand is not worked out anew from the
    // sum.
    RecalcCurrencySums();
    Settle(this);
}

void TCustomDocumentForm::ctEnumChoiceFrameCurctDBComboBoxExit()
{
    // The first Settle stores the chosen currency before its rate is looked up; the second posts
    // what the rate and the sums changed. Between them the edit's modified mark is dropped, so a
    // rate set by code does not count as typed.
    Settle(this);
    TakeCurrencyRate();
    RecalcCurrencySums();
    ctDBEditCurCurs->setModified(false);
    Settle(this);
}

void TCustomDocumentForm::ctDBEditCurCursExit()
{
    RecalcCurrencySums();
    Settle(this);
}

void TCustomDocumentForm::ctDBCheckBoxDocNDSExit()
{
    RecalcDocumentTotals(true);
    Settle(this);
}

void TCustomDocumentForm::ctDBEditDocNDSStExit()
{
    // A new VAT rate touches the VAT amount first and the document's totals after it, so this
    // order matters.
    RecalcVAT(false, true);
    RecalcDocumentTotals(true);
    Settle(this);
}

void TCustomDocumentForm::ctDBComboBoxIFinChange()
{
    // Only a mark is set here. The source of financing steers which account ApplyHOperAccounts
    // picks, yet the operation's id stays the same, and HOperChanged passes over an unchanged id
    // unless it is forced.
    HOperForcePending = true;
}

// ---------------------------------------------------------------------------------------------
// The invoice account's frame

void TCustomDocumentForm::BindInvoiceAccountFrame(TAnalitFrame* frame)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    for (int i = 0; i < 5; ++i)
        frame->ctLabel[i]->setText(QStringLiteral("Ан.%1").arg(i + 1));
    if (!HasColumn(header, QStringLiteral("IDACCXS_"))) {
        // The hidden state is read later: SetupAnalitFrames takes CheckHeaderXS from it, and
        // ApplyHOperAccounts skips a hidden frame.
        frame->hide();
        return;
    }
    QStringList analits;
    for (int i = 1; i <= 5; ++i)
        analits << QStringLiteral("IDANL%1XS_").arg(i);
    frame->SetDataSource(header, QStringLiteral("IDACCXS_"), analits);
    frame->Document = ctAnalitFrameBS->Document;
    frame->Init();
}

void TCustomDocumentForm::FillInvoiceTaxAnalytics(TAnalitFrame* invoiceFrame)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!console || !console->BudgetMode() || !header || header->RecordCount() == 0 || HeaderReadOnly() ||
        !HasColumn(header, QStringLiteral("IDACCXS_")))
        return;
    const int account = RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCXS_")));
    if (account == 0)
        return;
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // Level, its book, the owner the book is restricted to (0: none), the text the code holds.
    const struct
    {
        int Level;
        const char* Book;
        int Owner;
        const char* Code;
    } levels[] = {{3, "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ", entity, "НДС"},
                  {4, "ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ", 0, "01"}};
    for (const auto& l : levels) {
        const QString key = QStringLiteral("_IDANL%1XS_").arg(l.Level);
        const QString book = QString::fromUtf8(l.Book);
        // A level is filled only when it is empty and the account keeps this very book there, so a
        // value already chosen stays.
        if (RefIdOf(header->GetFieldValue(key)) != 0 || AccountSubcontoKind(account, l.Level) != CatalogueIdOfKey(book))
            continue;
        if (invoiceFrame)
            invoiceFrame->KeepAnalitsOnce = true;
        TReference reference(nullptr, book);
        if (!reference.IsReady())
            continue;
        // Owner 0 means the whole book is searched; that covers the second entry and also a
        // document with no legal entity.
        if (l.Owner != 0)
            reference.SetOwnerFilter(l.Owner);
        if (!reference.Open())
            continue;
        reference.First();
        int found = 0;
        const QString code = QString::fromUtf8(l.Code);
        // The code needs to contain the text, not equal it, and the first hit ends the search: for
        // "01" both "01" and "0101" would do. With no hit the field stays empty.
        while (found == 0 && reference.NextInGroup(false))
            if (DataLayer::ValueText(reference.GetFieldValue(QStringLiteral("_CODE_"))).trimmed().contains(code))
                found = RefIdOf(reference.GetFieldValue(QStringLiteral("_ID_")));
        if (found != 0) {
            header->Edit();
            header->SetFieldValue(key, cds::Value(found));
            header->Post();
        }
    }
    if (invoiceFrame && invoiceFrame->DataSet())
        invoiceFrame->RefreshAnalitTexts();
}
