/*
 * Pushes the account and analytics of a document's header down into its rows, one side of the
 * entries at a time. SyncSide reads the header's values once, then walks the rows and compares
 * each with them, so a row is opened for editing only when something differs. Sync runs it for the
 * debit suffix and, when those frames are visible, for the second one. Both work straight on the
 * document's data sets and report whether a row was written.
 */
#include "docforms/base/uRowAnalyticsSync.h"

#include "docforms/base/uCustomDocumentForm.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/console/uAppConsole.h"

#include <QList>

namespace RowAnalyticsSync {

bool SyncSide(TCustomDocumentForm* form, const QString& side, const TRowBooks& books)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    // The debit row frame serves both sides: it is only asked at which level an account keeps a
    // given book.
    TAnalitFrame* rowFrame = form->ctAnalitFrameEltBS;
    if (!console || !console->BudgetMode() || !rows || !header || header->RecordCount() == 0 || form->RowsReadOnly() ||
        rows->RecordCount() == 0 || rows->ctClientDataSet1->State() == cds::DataSetState::Insert || !rowFrame)
        return false;
    const QString accountKey = QStringLiteral("_IDACC") + side;
    auto analyticKey = [&side](int level) { return QStringLiteral("_IDANL%1").arg(level) + side; };
    const int headerAccount = RefIdOf(header->GetFieldValue(accountKey));
    // Slot 0 stays unused so that the index equals the analytic level, 1 to 5.
    int headerAnalytics[6] = {};
    for (int level = 1; level <= 5; ++level)
        headerAnalytics[level] = RefIdOf(header->GetFieldValue(analyticKey(level)));
    const bool rowsHaveCode = rows->Columns.FindByName(QStringLiteral("IDKBK_"));
    bool changed = false;
    form->WalkRows([&] {
        const int item = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
        if (item == 0 || (books.SkipItem && books.SkipItem(item)))
            return;
        const int rowAccount = RefIdOf(rows->GetFieldValue(accountKey));
        // The levels that belong to the row itself: its item, the item's kind, its budget code.
        QList<int> own{rowFrame->AnalitLevelOf(books.ItemBook, rowAccount), rowFrame->AnalitLevelOf(books.KindsBook, rowAccount)};
        if (rowsHaveCode && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKBK_"))) != 0)
            own << rowFrame->AnalitLevelOf(QStringLiteral("СПРАВОЧНИК.КБК"), rowAccount);
        // The account is replaced only when the row has none and the header has one: header 12
        // with row 0 gives 12, header 12 with row 15 keeps 15.
        const bool accountStays = headerAccount == rowAccount || rowAccount != 0;
        bool analyticsAgree = true;
        // The row's own levels are left out of the comparison, otherwise a row with its own item
        // would count as disagreeing on every run.
        for (int level = 1; level <= 5 && analyticsAgree; ++level)
            if (!own.contains(level) && headerAnalytics[level] != RefIdOf(rows->GetFieldValue(analyticKey(level))))
                analyticsAgree = false;
        if (accountStays && analyticsAgree)
            return;
        rows->Edit();
        if (!accountStays)
            rows->SetFieldValue(accountKey, cds::Value(headerAccount));
        if (!analyticsAgree)
            for (int level = 1; level <= 5; ++level)
                if (!own.contains(level) && AccountSubcontoKind(headerAccount, level) == AccountSubcontoKind(rowAccount, level))
                    rows->SetFieldValue(analyticKey(level), cds::Value(headerAnalytics[level]));
        rows->Post();
        changed = true;
    });
    return changed;
}

bool Sync(TCustomDocumentForm* form, const TRowBooks& books)
{
    bool changed = SyncSide(form, QStringLiteral("BS_"), books);
    if (form->ctAnalitFrameDS && form->ctAnalitFrameEltDS && form->ctAnalitFrameDS->isVisibleTo(form) &&
        form->ctAnalitFrameEltDS->isVisibleTo(form))
        changed = SyncSide(form, QStringLiteral("DS_"), books) || changed;
    return changed;
}

}  // namespace RowAnalyticsSync
