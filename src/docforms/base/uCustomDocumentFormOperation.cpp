// TCustomDocumentForm: the business operation and the row's sub-operation, the accounts and
// analytics they give the header's and the rows' sides, the analytics kept in step with the
// document's reference fields, the accounts a basis may bring, the shared analytics context of the
// account frames and the tax-accounting side.

#include "docforms/base/uCustomDocumentForm.h"

#include "docforms/base/uDocFormColumns.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uNUchet.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QDate>
#include <QLineEdit>

#include <array>

using namespace DocFormColumns;

// ---------------------------------------------------------------------------------------------
// Business operation, accounts and analytics

cds::Value TCustomDocumentForm::OperationValue(const QString& key)
{
    // The operation's fields are read once and kept under its id. They are read again when the
    // journal holds another id, or when a non-zero id has left the cache empty. As a side effect
    // FOperationId moves to the current operation, which HOperChanged has to allow for.
    const int id = Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) : 0;
    if (id != FOperationId || (id != 0 && FOperation.isEmpty())) {
        FOperation.clear();
        FOperationId = id;
        FOperation = ElementValues(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), id);
    }
    return FOperation.value(key);
}

TAnalitFrame* TCustomDocumentForm::SideFrame(const QString& side, bool isRow) const
{
    // Frames are found by object name: side "BS" gives ctAnalitFrameBS for the header and
    // ctAnalitFrameEltBS for a row. Renaming a widget breaks the link, and a side without a frame
    // yields null, which callers must test.
    return findChild<TAnalitFrame*>((isRow ? QStringLiteral("ctAnalitFrameElt") : QStringLiteral("ctAnalitFrame")) + side);
}

void TCustomDocumentForm::HOperChanged(bool force)
{
    if (!Document || !Document->JournalRecord)
        return;
    TDnDataSet* journal = Document->JournalRecord;
    // Must be taken before the first OperationValue call below, which overwrites FOperationId with
    // the new id; read later, the operation would look unchanged.
    const int before = FOperationId;
    if (journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDHOPER_")));
    const bool writable = !journal->ctClientDataSet1->ReadOnly();
    const int defaultAccount = RefIdOf(OperationValue(QStringLiteral("_IDACCFKS_")));
    // The journal's copy of the operation's account is kept equal to it, including 0 when the
    // operation names none. The comparison avoids an edit and a post when they already agree.
    if (writable && HasColumn(journal, QStringLiteral("IDACCOPER_")) &&
        RefIdOf(journal->GetFieldValue(QStringLiteral("_IDACCOPER_"))) != defaultAccount) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_IDACCOPER_"), cds::Value(defaultAccount));
        journal->Post();
    }
    // A read-only journal counts as VAT by operation; otherwise an operation must be chosen and
    // carry the flag.
    VATByOperation = !writable || (id != 0 && IsOne(OperationValue(QStringLiteral("_ISCNTNDS_"))));
    if (auto* sub = findChild<TEnumChoiceFrame*>(QStringLiteral("ctEnumChoiceFramePOper")))
        sub->SetOwnerId(id);
    // Everything above is refreshed on each call. The part below, which marks the document
    // modified and rewrites accounts, runs for a new id or when forced.
    if (!force && id == before)
        return;
    Modified = true;
    // The rows stay with No and Cancel alike; the operation's sides apply either way.
    AskClearTableParts(false);
    // Visibility is settled first because ApplyHOperAccounts skips hidden frames; in the other
    // order a side that the new operation opens would get no account. The header is filled next,
    // then the current row.
    SetupAnalitFrames(false);
    ApplyHOperAccounts(false, true, false, false, false, false);
    ApplyHOperAccounts(false, true, true, false, false, false);
}

void TCustomDocumentForm::SetupAnalitFrames(bool isRow)
{
    if (!Document)
        return;
    TDocument* d = Document;
    // A call for the row page leaves the header's flags as they are, whereas a header call works
    // out both sets.
    if (!isRow)
        d->CheckHeaderKS = d->CheckHeaderBS = d->CheckHeaderDS = d->CheckHeaderNS = d->CheckHeaderXS = false;
    d->CheckRowsKS = d->CheckRowsBS = d->CheckRowsDS = d->CheckRowsNS = false;
    // These two flags depend only on whether the form has such a frame, not on the operation.
    d->CheckRowsZT = findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameEltZt")) != nullptr;
    d->CheckRowsNZT = findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameEltNUZt")) != nullptr;
    const int hoper = RefIdOf(d->JournalValue(QStringLiteral("_IDHOPER_")));
    const bool taxAccounting = AppConsole() && AppConsole()->GeneralOption(QStringLiteral("_ISNU_")).trimmed() == QStringLiteral("1");
    // The operation of the table: the sub-operation of the current row on the row page.
    bool chosen = hoper != 0;
    // The flags are read from the header's operation even on the row page; the row's sub-operation
    // decides only whether anything is chosen at all.
    auto flag = [this](const char* key) { return IsOne(OperationValue(QString::fromLatin1(key))); };
    const bool simplified = taxAccounting && TNUchet::IsSimplifiedRegime(RefIdOf(d->JournalValue(QStringLiteral("_IDURL_"))));
    // With no rows, or no sub-operation column, the choice made in the header stands. A current
    // row whose sub-operation is 0 hides its sides even under a chosen operation.
    if (isRow && d->Rows && d->Rows->RecordCount() > 0 && HasColumn(d->Rows, QStringLiteral("IDPOPER_")))
        chosen = RefIdOf(d->Rows->GetFieldValue(QStringLiteral("_IDPOPER_"))) != 0;
    // A frame that is missing or not bound to data reports false and keeps its visibility, so a
    // check flag is raised just for a side the user can fill.
    auto show = [](TAnalitFrame* f, bool on) {
        if (!f || !f->DataSet())
            return false;
        f->setHidden(!on);
        return on;
    };
    d->CheckRowsBS = show(ctAnalitFrameEltBS, chosen && flag("_ISBALGVIS_"));
    d->CheckRowsKS = show(ctAnalitFrameEltKS, chosen && flag("_ISCORGVIS_"));
    d->CheckRowsDS = show(ctAnalitFrameEltDS, chosen && flag("_ISDOPGVIS_"));
    d->CheckRowsNS = show(ctAnalitFrameEltNS, taxAccounting && !simplified && chosen && flag("_ISNUGVIS_"));
    if (isRow)
        return;
    const bool entries = d->Kind == QStringLiteral("ПРОВОДКА");
    // A document of entries shows its two main sides even without an operation; the two further
    // sides need one that asks for them.
    d->CheckHeaderBS = show(ctAnalitFrameBS, entries || hoper != 0);
    d->CheckHeaderKS = show(ctAnalitFrameKS, entries || hoper != 0);
    d->CheckHeaderDS = show(ctAnalitFrameDS, hoper != 0 && flag("_ISDOPVIS_"));
    d->CheckHeaderNS = show(ctAnalitFrameNS, taxAccounting && hoper != 0 && flag("_ISNUVIS_"));
    // The invoice side is not switched by the operation: BindInvoiceAccountFrame hides it when the
    // column is absent, and here its state is merely read.
    if (TAnalitFrame* xs = SideFrame(QStringLiteral("XS"), false))
        d->CheckHeaderXS = !xs->isHidden();
}

void TCustomDocumentForm::ApplyHOperAccounts(bool setupOnly, bool replace, bool isRow, bool fromSubOperation,
                                             bool filterOnly, bool skipSidesWithAccount)
{
    // The flags choose how far the work goes: setupOnly and filterOnly renew the account choices
    // and write no field, replace lets a template overwrite an account already entered, and
    // skipSidesWithAccount passes over sides that have one. Nothing is done for a read-only
    // journal.
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    const bool entries = Document->Kind == QStringLiteral("ПРОВОДКА");
    if (RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) == 0 && !entries)
        return;
    TDnDataSet* target = isRow ? Document->Rows : Document->Header;
    if (!target)
        return;
    TAppConsole* console = AppConsole();
    QStringList sides = entries ? QStringList{QStringLiteral("BS"), QStringLiteral("KS")} : kSides.mid(0, 4);
    if (HasColumn(target, QStringLiteral("IDACCXS_")))
        sides << QStringLiteral("XS");
    if (!console || console->GeneralOption(QStringLiteral("_ISNU_")).trimmed() != QStringLiteral("1"))
        sides.removeAll(QStringLiteral("NS"));
    QString ifin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    const bool dropIfin = console && console->GeneralOption(QStringLiteral("_ONLYBTAKT_")).trimmed() == QStringLiteral("1") &&
                          IsOne(OperationValue(QStringLiteral("_NOIFINBS_")));
    // The sub-operation of the current row, when asked for.
    QHash<QString, cds::Value> sub;
    // Left empty unless asked for, and each lookup in an empty hash gives a blank value, so all
    // templates then come from the operation.
    if (fromSubOperation && isRow && target->RecordCount() > 0 && HasColumn(target, QStringLiteral("IDPOPER_")))
        sub = ElementValues(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), RefIdOf(target->GetFieldValue(QStringLiteral("_IDPOPER_"))));
    bool touched = false;
    for (const QString& side : sides) {
        if (side == QStringLiteral("BS") && dropIfin)
            ifin.clear();
        // The template values of the side.
        int account = 0, limit = 0;
        QString codes;
        std::array<int, 5> analits{};
        if (!entries) {
            auto fill = [&](auto value) {
                account = RefIdOf(value(AccountKey(side)));
                for (int n = 1; n <= 5; ++n)
                    analits[n - 1] = RefIdOf(value(AnalitKey(n, side)));
            };
            auto ofOperation = [this](const QString& key) { return OperationValue(key); };
            auto ofSub = [&sub](const QString& key) { return sub.value(key); };
            // A sub-operation takes a side over only if it names an account for it; its blank
            // analytics are then filled from the operation. With 7,0,0,0,0 in the sub-operation
            // and 3,9,0,0,0 in the operation the row gets 7,9,0,0,0. Without an account there, the
            // whole side is the operation's.
            if (!sub.isEmpty() && RefIdOf(sub.value(AccountKey(side))) != 0) {
                fill(ofSub);
                for (int n = 1; n <= 5; ++n)
                    if (analits[n - 1] == 0)
                        analits[n - 1] = RefIdOf(OperationValue(AnalitKey(n, side)));
            } else {
                fill(ofOperation);
            }
            const QString limitKey = QStringLiteral("_IDACCF") + side + QLatin1Char('_');
            const QString codesKey = QStringLiteral("_ACCDO") + side + QLatin1Char('_');
            // The limiting account and the code list fall back to the operation each on its own,
            // so they may come from a different source than the account itself.
            limit = RefIdOf(sub.value(limitKey));
            if (limit == 0)
                limit = RefIdOf(OperationValue(limitKey));
            codes = Text(sub.value(codesKey));
            if (codes.isEmpty())
                codes = Text(OperationValue(codesKey));
            const bool assetSale = side == QStringLiteral("XS") && Document->Kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС");
            if (!assetSale && account != 0 && console && !ifin.isEmpty())
                account = console->AccountForFinancingSourceId(account, ifin);
        }
        TAnalitFrame* frame = SideFrame(side, isRow);
        // Fields are written through a visible, bound frame or not at all, so SetupAnalitFrames
        // has to run before this method.
        if (!frame || frame->isHidden() || !frame->DataSet())
            continue;
        // This stands before the filters, so a side skipped here keeps its old choice of accounts
        // too.
        if (skipSidesWithAccount && frame->ctAccountFrame->FieldValue() != 0)
            continue;
        if (setupOnly || replace || filterOnly) {
            bool noIfin = side == QStringLiteral("XS") && Document->Kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС");
            noIfin = noIfin || (side == QStringLiteral("BS") && Document->Kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ") && isRow &&
                                target->RecordCount() > 0 && HasColumn(target, QStringLiteral("TYPEOPER_")) &&
                                Text(target->GetFieldValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("4"));
            // A list of codes takes precedence over the limiting account. In the two cases picked
            // out above, the list is not narrowed by the source of financing.
            if (!codes.isEmpty())
                frame->FilterAccountsByCodes(codes, noIfin ? QString() : ifin);
            else
                frame->FilterAccountsUnder(limit, noIfin ? QString() : ifin);
        }
        // A document of entries has no templates, so for it the work ends with the choice of
        // accounts.
        if (entries || setupOnly || filterOnly)
            continue;
        const bool anyTemplate = account != 0 || limit != 0 || !codes.isEmpty();
        // A side without any template is left alone for a sub-operation, but a replacing call for
        // the operation goes on with account 0 and so clears what the previous operation had set.
        if (!anyTemplate && (fromSubOperation || !replace))
            continue;
        if (account == 0 && !replace)
            continue;
        // An empty table has no record to write to, unless one is just being inserted.
        if (target->RecordCount() == 0 && target->ctClientDataSet1->State() != cds::DataSetState::Insert)
            continue;
        if (isRow && HasColumn(target, QStringLiteral("NPP_")) && RefIdOf(target->GetFieldValue(QStringLiteral("_NPP_"))) == 0)
            continue;
        const int current = RefIdOf(target->GetFieldValue(AccountKey(side)));
        // Without replace only a blank account is filled. With it, 40 over 40 is skipped and keeps
        // the analytics entered, while 62 over 40 is written.
        if (current != 0 && (!replace || current == account))
            continue;
        target->Edit();
        target->SetFieldValue(AccountKey(side), cds::Value(account));
        // The order matters: the frame first compares the old and the new account, then is told to
        // keep the analytics once, and only then learns of the change. The template's analytics
        // are written last, so the account's change cannot wipe them.
        frame->ClearChangedAnalits(current, account);
        frame->KeepAnalitsOnce = true;
        frame->AccountChanged();
        frame->ctAccountFrame->SyncToID(account);
        for (int n = 1; n <= 5; ++n)
            if (analits[n - 1] != 0 && HasColumn(target, AnalitKey(n, side).mid(1)))
                target->SetFieldValue(AnalitKey(n, side), cds::Value(analits[n - 1]));
        touched = true;
    }
    if (filterOnly && touched && target->ctClientDataSet1->State() == cds::DataSetState::Browse)
        target->Edit();
    // All sides lie in the same record, so it is posted once after the loop.
    if (target->ctClientDataSet1->State() != cds::DataSetState::Browse)
        target->Post();
}

namespace {

// The book whose elements a reference field of the document holds; empty for other fields.
QString BookOfField(const QString& key, const QString& nomKind)
{
    static const QHash<QString, QString> books = {
        {QStringLiteral("_IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ")},
        {QStringLiteral("_IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")},
        {QStringLiteral("_IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")},
        {QStringLiteral("_IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")},
        {QStringLiteral("_IDMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ")},
        {QStringLiteral("_IDLK_"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ")},
        {QStringLiteral("_IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК")},
        {QStringLiteral("_IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ")},
        {QStringLiteral("_IDBO_"), QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА")},
        {QStringLiteral("_IDVIDBSO_"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_БЛАНКОВ_СТР_ОТЧ")},
        {QStringLiteral("_IDBSO_"), QStringLiteral("СПРАВОЧНИК.БСО")},
        {QStringLiteral("_IDVNA_"), QStringLiteral("СПРАВОЧНИК.ВНА")},
        {QStringLiteral("_IDMAT_"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")},
        {QStringLiteral("_IDOS_"), QStringLiteral("СПРАВОЧНИК.ОС")},
        {QStringLiteral("_IDDOPCODE_"), QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ")}};
    // The book of these two fields depends on the kind of item the caller names; an unknown or
    // empty kind falls back to the general book.
    if (key == QStringLiteral("_IDNOM_")) {
        static const QHash<QString, QString> byKind = {{QStringLiteral("Материалы"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")},
                                                       {QStringLiteral("ОС"), QStringLiteral("СПРАВОЧНИК.ОС")},
                                                       {QStringLiteral("ВНА"), QStringLiteral("СПРАВОЧНИК.ВНА")}};
        return byKind.value(nomKind, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    }
    if (key == QStringLiteral("_IDVNOM_")) {
        static const QHash<QString, QString> byKind = {{QStringLiteral("Материалы"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ")},
                                                       {QStringLiteral("ОС"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА")}};
        return byKind.value(nomKind, QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    }
    // An unlisted key gives an empty string, which SyncAnalyticsWithField takes as nothing to keep
    // in step.
    return books.value(key);
}

// The first analytics level of the frame's account whose book is the given one; 0 when none.
int LevelOfBook(TAnalitFrame* frame, const QString& side, const QString& book)
{
    const int catalogueId = CatalogueIdOfKey(book);
    const int account = RefIdOf(frame->DataSet()->GetFieldValue(AccountKey(side)));
    // Zero is turned away first, so that it is not compared with the levels' own kinds.
    if (catalogueId == 0 || account == 0)
        return 0;
    // Levels count from 1 and the lowest match wins: if levels 2 and 4 both hold the book, the
    // result is 2.
    for (int level = 1; level <= 5; ++level)
        if (AccountSubcontoKind(account, level) == catalogueId)
            return level;
    return 0;
}

}  // namespace

bool TCustomDocumentForm::SyncAnalyticsWithField(const QString& fieldKey, bool isRow, const QString& nomKind,
                                                 bool onlyEmptyBS, bool checkOnly, bool stopAtFirst, int value, bool bsOnly)
{
    // True means nothing stands in the way, so a field without a book, a read-only set and an
    // empty one all return it. False can come only from a checkOnly call.
    const QString book = BookOfField(fieldKey, nomKind);
    if (!Document || book.isEmpty())
        return true;
    TDnDataSet* set = nullptr;
    const QString column = fieldKey.mid(1);
    if (isRow) {
        // Rows may depend on values kept once for the whole document: these fields are read from
        // the header although the frames to update are the row's.
        static const QStringList headerKeys = {QStringLiteral("_IDSCLAD_"), QStringLiteral("_IDMOL_"), QStringLiteral("_IDBO_"),
                                               QStringLiteral("_IDLS_")};
        const bool contractOfHeader = fieldKey == QStringLiteral("_IDDOG_") &&
                                      (Document->Kind == QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО") ||
                                       Document->Kind == QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"));
        set = headerKeys.contains(fieldKey) || contractOfHeader ? Document->Header : Document->Rows;
    } else {
        // A header column takes precedence over a journal column of the same name.
        set = HasColumn(Document->Header, column) ? Document->Header : Document->JournalRecord;
    }
    if (!set || set->ctClientDataSet1->ReadOnly() || set->RecordCount() == 0)
        return true;
    // -1 asks for the field's present value. A passed 0 is a real value and clears the analytic.
    if (value == -1)
        value = HasColumn(set, column) ? RefIdOf(set->GetFieldValue(fieldKey)) : 0;
    bool result = true;
    for (const QString& side : bsOnly ? QStringList{QStringLiteral("BS")} : kSides) {
        TAnalitFrame* frame = SideFrame(side, isRow);
        if (!frame || frame->isHidden() || !frame->DataSet() || frame->DataSet()->RecordCount() == 0)
            continue;
        const int level = LevelOfBook(frame, side, book);
        if (level == 0)
            continue;
        const int current = frame->AnalitValue(level);
        // Only the BS side can be protected from overwriting, and only while it holds something.
        const bool keep = side == QStringLiteral("BS") && onlyEmptyBS && current != 0;
        if (!keep && current != value) {
            // A check writes nothing and fails when another value would be replaced: with 5 in the
            // frame, a new 8 gives false, while 0 or an equal 5 leaves the result true.
            if (checkOnly)
                result = result && value == 0;
            else
                frame->SetAnalitValue(level, value);
        }
        // Reached only for a side whose account has the book, so sides without it do not use up
        // the first place, while one that already agrees does.
        if (stopAtFirst)
            break;
    }
    return result;
}

bool TCustomDocumentForm::SideHasAnalyticFor(const QString& fieldKey, const QString& side, bool isRow)
{
    if (fieldKey != QStringLiteral("_IDLS_") && fieldKey != QStringLiteral("_IDKAG_"))
        return false;
    TAnalitFrame* frame = SideFrame(side, isRow);
    // The empty kind does no harm, since BookOfField looks at it for neither of the two fields
    // admitted above.
    return frame && !frame->isHidden() && frame->DataSet() && frame->DataSet()->RecordCount() > 0 &&
           LevelOfBook(frame, side, BookOfField(fieldKey, QString())) != 0;
}

// ---------------------------------------------------------------------------------------------
// Sub-operation, the accounts a basis may bring, the analytics context and the tax side

void TCustomDocumentForm::POperChanged(bool force)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !HasColumn(rows, QStringLiteral("IDPOPER_")) || rows->RecordCount() == 0)
        return;
    const int before = FRowPOperId;
    // An open edit is posted first, so the sub-operation read next is the stored one.
    if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
        rows->Post();
    const int now = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_")));
    FRowPOperId = now;
    const bool changed = now != before;
    if (changed)
        Modified = true;
    // The force argument is also passed as filterOnly: a forced call renews the row's account
    // choices and leaves its accounts, while an unforced change writes the new templates.
    if (force || changed)
        ApplyHOperAccounts(false, true, true, true, force, false);
}

namespace {

// The account passes a choice filter of "PARENT_=<id>" and "ID_=<id>" terms: its parent or the
// account itself stands in it. An empty filter, or an account the chart does not know, passes.
bool AccountPassesFilter(int account, QString filter)
{
    // The filter is taken by value so that its spaces can go; "ID_ = 5" is then found as "ID_=5".
    filter.remove(QLatin1Char(' '));
    if (filter.isEmpty())
        return true;
    TReference* chart = AppConsole() ? AppConsole()->ChartOfAccounts() : nullptr;
    // LocateRecord also moves the chart to the account, and the parent read below depends on that
    // position.
    if (!chart || !chart->MainDataSet || account == 0 ||
        !chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(account)), true))
        return true;
    const int parent = RefIdOf(chart->MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    // Looks for the term as a whole. "ID_=12" is refused inside "ID_=123" because a digit follows,
    // and inside "GRID_=12" because a letter precedes; the search then goes on from the next
    // character.
    auto stands = [&filter](const QString& term) {
        for (int at = filter.indexOf(term); at >= 0; at = filter.indexOf(term, at + 1)) {
            const bool startOk = at == 0 || !(filter.at(at - 1).isLetterOrNumber() || filter.at(at - 1) == QLatin1Char('_'));
            const int end = at + int(term.size());
            const bool endOk = end >= filter.size() || !filter.at(end).isDigit();
            if (startOk && endOk)
                return true;
        }
        return false;
    };
    // One matching term is enough; the words that join the terms are not evaluated.
    return stands(QStringLiteral("PARENT_=") + QString::number(parent)) || stands(QStringLiteral("ID_=") + QString::number(account));
}

}  // namespace

bool TCustomDocumentForm::CheckAccountsAllowed(bool isRow, const QString& columnSide, const QString& frameSide,
                                               TDnDataSet* dataSet, bool silent)
{
    if (!dataSet || dataSet->RecordCount() == 0)
        return true;
    QList<std::pair<QString, QString>> pairs;  // column side, frame side
    // A given column side may be checked against another side's frame, its own being the default.
    // Without one, the three usual sides are checked, plus the tax side if the data set has its
    // column.
    if (!columnSide.isEmpty()) {
        pairs.append({columnSide, frameSide.isEmpty() ? columnSide : frameSide});
    } else {
        for (const char* s : {"BS", "KS", "DS"})
            pairs.append({QString::fromLatin1(s), QString::fromLatin1(s)});
        if (HasColumn(dataSet, QStringLiteral("IDACCNS_")))
            pairs.append({QStringLiteral("NS"), QStringLiteral("NS")});
    }
    bool allowed = true;
    cds::ClientDataSet* c = dataSet->ctClientDataSet1;
    // The walk moves the caller's data set, so its place is marked and its controls are switched
    // off. Both are restored below, which is why nothing may return from inside the loop.
    const cds::Bookmark mark = c->GetBookmark();
    dataSet->SetControlsEnabled(false);
    for (c->First(); !c->Eof() && allowed; c->Next())
        for (const auto& [column, side] : pairs) {
            TAnalitFrame* frame = SideFrame(side, isRow);
            if (!frame || !HasColumn(dataSet, AccountKey(column).mid(1)))
                continue;
            // The test uses the frame's base filter, so the frames must have their account choices
            // set before this check means anything.
            if (!AccountPassesFilter(RefIdOf(dataSet->GetFieldValue(AccountKey(column))), frame->ctAccountFrame->BaseFilter)) {
                allowed = false;
                // Leaves only the inner loop; the outer one ends through its own test of allowed.
                break;
            }
        }
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    dataSet->SetControlsEnabled(true);
    if (!allowed && !silent) {
        const QString head = QStringLiteral("Импорт из документа невозможен!");
        // Centres the heading in 40 characters: its 31 give (40 - 31) / 2 = 4 spaces in front, and
        // leftJustified adds the other 5 behind.
        const int left = (40 - int(head.size())) / 2;
        const QString centred = (QString(left, QLatin1Char(' ')) + head).leftJustified(40, QLatin1Char(' '));
        ShowMessageBox(centred + QLatin1Char('\r') + QStringLiteral("Недопустимое значение реквизита 'Корр.счет!'"),
                       QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
    }
    return allowed;
}

TAnalitFrame* TCustomDocumentForm::FirstContextFrame() const
{
    // The order is the precedence: header before rows, BS before KS. The first frame with data is
    // where the shared context starts.
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameEltBS, ctAnalitFrameEltKS})
        if (f->DataSet())
            return f;
    return nullptr;
}

void TCustomDocumentForm::FocusMoved(QWidget* old, QWidget* now)
{
    if (FDestroying)
        return;
    // The frame itself and anything within it count as inside, so moving between the edits of one
    // frame is neither an enter nor an exit.
    auto inside = [](QWidget* frame, QWidget* w) { return w && frame && (w == frame || frame->isAncestorOf(w)); };
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameEltBS, ctAnalitFrameEltKS}) {
        if (!f->DataSet())
            continue;
        if (inside(f, now) && !inside(f, old))
            ctAnalitFrameBSEnter(f);
        else if (inside(f, old) && !inside(f, now))
            ctAnalitFrameBSExit(f);
    }
    // The tax side fills when its account edit takes the focus.
    if (now && now == ctAnalitFrameNS->ctAccountFrame->ctDBEdit && ctAnalitFrameNS->DataSet())
        ctAnalitFrameNSEnter(false);
    else if (now && now == ctAnalitFrameEltNS->ctAccountFrame->ctDBEdit && ctAnalitFrameEltNS->DataSet())
        ctAnalitFrameNSEnter(true);
}

void TCustomDocumentForm::ctAnalitFrameBSEnter(TAnalitFrame* frame)
{
    // Only the first context frame starts the shared context afresh. Entering a later one keeps
    // what the earlier frames have left in it.
    if (!frame || !AnalitAccount || frame != FirstContextFrame())
        return;
    AnalitAccount->SetAccountId(0);
    frame->StoreAnalits(AnalitAccount, true, false);
}

void TCustomDocumentForm::ctAnalitFrameBSExit(TAnalitFrame* frame)
{
    if (!frame || !AnalitAccount || !frame->DataSet())
        return;
    // On leaving, the frame's account goes into the shared context ahead of its analytics, as on
    // entering, where the account is set to 0 first.
    AnalitAccount->SetAccountId(frame->ctAccountFrame->FieldValue());
    frame->StoreAnalits(AnalitAccount, false, false);
}

std::function<void(const QString&, const QString&, const QDate&, int, TDnDataSet*, const QString&)>&
TCustomDocumentForm::TaxAccountHook()
{
    // Created on the first call and returned by reference, so assigning to the result replaces the
    // step for every form. ctAnalitFrameNSEnter reaches the tax module through this function
    // alone.
    static std::function<void(const QString&, const QString&, const QDate&, int, TDnDataSet*, const QString&)> hook =
        [](const QString& ruleKind, const QString& sourceSide, const QDate& date, int legalEntityId, TDnDataSet* target,
           const QString& targetSide) {
            // The console's module; none (or disabled) while tax accounting is off.
            TNUchet* module = TNUchet::Current();
            if (!module || module->IsDisabled())
                return;
            // The same data set is passed for both sides, because the source account and the tax
            // account belong to one record.
            module->SetTaxAccount(ruleKind, sourceSide, target, QString(), nullptr, targetSide, target, legalEntityId, date);
        };
    return hook;
}

void TCustomDocumentForm::ctAnalitFrameNSEnter(bool isRow)
{
    TAppConsole* console = AppConsole();
    if (!console || console->GeneralOption(QStringLiteral("_ISNU_")) != QStringLiteral("1") || !Document ||
        !Document->JournalRecord)
        return;
    // Read-only rows stop the header's side as well, not just the row's.
    if (Document->Rows && Document->Rows->ctClientDataSet1->ReadOnly())
        return;
    TDnDataSet* target = isRow ? Document->Rows : Document->Header;
    if (!target || target->RecordCount() == 0 || target->ctClientDataSet1->ReadOnly())
        return;
    // The operation names the side the tax account is derived from; a blank one means there is
    // nothing to derive.
    const QString source = Text(OperationValue(QStringLiteral("_NU01_")));
    if (source.isEmpty())
        return;
    // The operation's kind of tax-accounting rule.
    QString ruleKind = QStringLiteral("НЕ_ОПРЕДЕЛЕНО");
    // Two steps lead to the rule: the operation refers to an element of the conditions book, and
    // that element's kind is the rule's name. If either is blank, the default above remains.
    const QString kindText = Text(ElementValues(QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ"),
                                                RefIdOf(OperationValue(QStringLiteral("_IDUPIV_"))))
                                      .value(QStringLiteral("_KIND_")));
    if (!kindText.isEmpty())
        ruleKind = kindText;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // Raised for the header alone and just for the length of the hook's call. A new return between
    // the two assignments would leave it on for the whole console.
    if (!isRow)
        console->SyncChoiceFrames = true;
    TaxAccountHook()(ruleKind, source, date, entity, target, QStringLiteral("NS"));
    if (!isRow)
        console->SyncChoiceFrames = false;
    // The hook works on the data set, so the frame's account edit is brought to the stored value
    // afterwards, whether or not it changed.
    if (TAnalitFrame* frame = SideFrame(QStringLiteral("NS"), isRow))
        frame->ctAccountFrame->SyncToID(RefIdOf(target->GetFieldValue(AccountKey(QStringLiteral("NS")))));
}
