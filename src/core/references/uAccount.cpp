/*
 * Keeps the properties of one account of the chart, its five subconto positions with their values,
 * and the reference books behind them. Setting the account copies its chart row into the fields;
 * CreateSubcontoReferences then adds the books, and the text, field and group queries pick a book
 * by position, locate an element and read its current record. The chart and the books work as
 * cursors, so a lookup moves the current record and the fields must be read before the next one.
 * The text and field queries expect the books to exist already, while the parent, group and budget
 * number routines create them on demand.
 */
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/references/uCachedDataSets.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"
#include "core/util/uTextUtils.h"
#include "core/util/uWindowNames.h"

namespace uAccount {



// Gives the chart's dataset only while it is open, and nullptr otherwise. After a successful
// LocateAccount the result is known to be non-null, which is why the callers then use it without a
// check.
TDnDataSet* Chart()
{
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    if (!chart || !chart->MainDataSet || !chart->MainDataSet->ctClientDataSet1->Active())
        return nullptr;
    return chart->MainDataSet;
}

// Moves the chart's current record to the account, and the callers read their columns from that
// record. Id 0 stands for no account and fails without a search.
bool LocateAccount(int id)
{
    TDnDataSet* chart = Chart();
    return chart && id != 0 && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault);
}

// Forces a position into 1..5, so that position - 1 is a valid array index. Anything outside the
// range becomes 1: 3 stays 3, but 0, 6 and -1 all give 1.
int Clamp(int position)
{
    return position >= 2 && position <= 5 ? position : 1;
}

// Keys of the books that CreateSubcontoReferences narrows to OrganisationId when one is set. The
// comparison is by exact key.
const QStringList& OwnBooksOfEntity()
{
    static const QStringList books = {
        QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
        QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"), QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"),
        QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
        QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"),
        QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ")};
    return books;
}

} // namespace uAccount

// ---------------------------------------------------------------------------------------------
// Free routines

int CatalogueIdOfKey(const QString& tableKey)
{
    // Searches the catalogue by KIND_ and returns ID_. CreateSubcontoReferences makes the opposite
    // lookup, from ID_ to KIND_.
    return RefIdOf(DataLayer::CatalogueValue(QStringLiteral("KIND_"), cds::Value(tableKey), QStringLiteral("ID_")));
}

// Turns a financing source into its one-digit form. A two-character code of zero and a digit gives
// that digit ("05" gives "5"), letter codes go through the table ("БТ" gives "1"), and an unknown
// source gives an empty string.
QString FinancingSourceDigit(const QString& source)
{
    static const QHash<QString, QString> digits = {
        {QStringLiteral("БТ"), QStringLiteral("1")}, {QStringLiteral("ПД"), QStringLiteral("2")},
        {QStringLiteral("ВБ"), QStringLiteral("2")}, {QStringLiteral("ВР"), QStringLiteral("3")},
        {QStringLiteral("СГ"), QStringLiteral("4")}, {QStringLiteral("НО"), QStringLiteral("4")},
        {QStringLiteral("СИ"), QStringLiteral("5")}, {QStringLiteral("БИ"), QStringLiteral("6")},
        {QStringLiteral("МС"), QStringLiteral("7")}};
    const QString code = source.trimmed();
    // isDigit also accepts digits of other scripts, so the limit of 128 keeps the result to ASCII
    // 0..9.
    if (code.size() == 2 && code.at(0) == QLatin1Char('0') && code.at(1).isDigit() && code.at(1).unicode() < 128)
        return code.mid(1);
    return digits.value(code);
}

// Returns 0 when the chart is closed or has no such code. On success the chart stays on the found
// account.
int AccountIdByCode(const QString& code)
{
    TDnDataSet* chart = uAccount::Chart();
    if (!chart || !chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), false, cds::LocateDefault))
        return 0;
    return RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
}

QString AccountCodeById(int id)
{
    if (!uAccount::LocateAccount(id))
        return {};
    return uAccount::Chart()->GetFieldValue(QStringLiteral("_CODE_")).toString();
}

bool IsTaxAccountingAccount(int id)
{
    return uAccount::LocateAccount(id) && RefFlagOf(uAccount::Chart()->GetFieldValue(QStringLiteral("_NBNU_")));
}

// Reads column _IDSC1_ to _IDSC5_ of any account without touching a TAccount. A position outside
// 1..5 gives 0 here, whereas TAccount::GetSubcontoKind falls back to position 1.
int AccountSubcontoKind(int id, int position)
{
    if (position < 1 || position > 5 || !uAccount::LocateAccount(id))
        return 0;
    return RefIdOf(uAccount::Chart()->GetFieldValue(QStringLiteral("_IDSC") + QString::number(position) + QLatin1Char('_')));
}

// ---------------------------------------------------------------------------------------------
// TAccount

TAccount::TAccount(QObject* owner) : QObject(owner)
{
}

TAccount::~TAccount()
{
    for (const TAnalitCollectionItem& item : std::as_const(Analytics)) {
        TReference* book = item.Reference;
        if (!book)
            continue;   // freed with the main window at the end of the program
        if (!CachedCopyName(book->RightsKey).isEmpty())
            book->MainDataSet = nullptr;   // the console's cached copy is not the book's to free
        delete book;
    }
    Analytics.clear();
}

// Brings the chart-derived fields to their state for no account. AccountId and SubcontoValues are
// not touched, since SetAccountId has already set them when it calls this.
void TAccount::ResetProperties()
{
    SubcontoKinds.fill(0);
    IsQuantity = IsCurrency = IsOffBalance = IsTechnical = IsTaxAccounting = false;
    Activity = 0;
    FinancingSource.clear();
    ConnectId = 0;
    ParentId = 0;
    Code.clear();
    IsElement = true;
    ExpandedBalanceBySubconto.fill(false);
    TurnoversOnlyBySubconto.fill(false);
    ExpandedBalanceBySubAccounts = false;
    Level = 0;
    Description.clear();
}

// Loads the account's chart row into the fields. The id is kept even when the chart has no such
// account, in which case the other properties are reset.
void TAccount::SetAccountId(int id)
{
    AccountId = id;
    // The values belong to the subconto kinds of the previous account, so they are dropped on
    // every call, even for the same id. Callers must set the values after the account, not before.
    SubcontoValues.fill(0);
    if (!uAccount::LocateAccount(id)) {
        ResetProperties();
        return;
    }
    TDnDataSet* chart = uAccount::Chart();
    // The chart's columns read by name (as their keys "_<name>" would read them); the numbered
    // names made once.
    struct TNames
    {
        std::array<QString, 5> Kind, Expanded, TurnoverOnly;
        TNames()
        {
            // For i = 0 the names are IDSC1_, SC1S_ and SC1O_; for i = 4 they are IDSC5_, SC5S_
            // and SC5O_.
            for (int i = 0; i < 5; ++i) {
                const QString n = QString::number(i + 1);
                Kind[i] = QStringLiteral("IDSC") + n + QLatin1Char('_');
                Expanded[i] = QStringLiteral("SC") + n + QStringLiteral("S_");
                TurnoverOnly[i] = QStringLiteral("SC") + n + QStringLiteral("O_");
            }
        }
    };
    static const TNames names;
    cds::ClientDataSet* rows = chart->ctClientDataSet1;
    // Reads from the row that LocateAccount has just made current. The field pointer is used
    // directly, so the chart must have every column named below.
    auto value = [rows](const QString& name) { return TDnDataSet::FieldValue(*rows->FieldByName(name)); };
    for (int i = 0; i < 5; ++i) {
        SubcontoKinds[i] = RefIdOf(value(names.Kind[i]));
        ExpandedBalanceBySubconto[i] = RefFlagOf(value(names.Expanded[i]));
        TurnoversOnlyBySubconto[i] = RefFlagOf(value(names.TurnoverOnly[i]));
    }
    IsQuantity = RefFlagOf(value(QStringLiteral("QUANTITY_")));
    IsCurrency = RefFlagOf(value(QStringLiteral("VALUTA_")));
    IsOffBalance = RefFlagOf(value(QStringLiteral("NOBALANCE_")));
    IsTechnical = RefFlagOf(value(QStringLiteral("NBTECH_")));
    IsTaxAccounting = RefFlagOf(value(QStringLiteral("NBNU_")));
    Activity = RefIdOf(value(QStringLiteral("ACTIVITY_")));
    FinancingSource = value(QStringLiteral("IFIN_")).toString().trimmed();
    ConnectId = RefIdOf(value(QStringLiteral("CONNECT_")));
    ParentId = RefIdOf(value(QStringLiteral("PARENT_")));
    Code = value(QStringLiteral("CODE_")).toString();
    IsElement = RefFlagOf(value(QStringLiteral("ELEMENT_")));
    ExpandedBalanceBySubAccounts = RefFlagOf(value(QStringLiteral("RAZVSALDO_")));
    // Expansion by subaccounts overrides expansion by subconto. This has to come after the loop
    // above, which would otherwise set the flags again.
    if (ExpandedBalanceBySubAccounts)
        ExpandedBalanceBySubconto.fill(false);
    Level = RefIdOf(value(QStringLiteral("LVL_")));
    Description = value(QStringLiteral("DESCR_")).toString();
}

// An unknown code leaves the object as it was, unlike an unknown id in SetAccountId, which resets
// the properties.
void TAccount::SetAccountCode(const QString& code)
{
    const int id = AccountIdByCode(code);
    if (id != 0)
        SetAccountId(id);
}

// Tells whether the account is this one or lies below it, by climbing from id through _PARENT_
// until AccountId or the top (0) is met. With no account set, every id counts as contained. The
// climb moves the chart's current record.
bool TAccount::ContainsAccount(int id)
{
    if (AccountId == 0 || AccountId == id)
        return true;
    TDnDataSet* chart = uAccount::Chart();
    if (!chart)
        return false;
    int current = id;
    // The step limit ends the climb if the parent links form a loop; a real hierarchy must stay
    // below 1000 levels.
    for (int guard = 0; guard < 1000; ++guard) {
        if (current == 0 || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(current), false, cds::LocateDefault))
            return false;
        current = RefIdOf(chart->GetFieldValue(QStringLiteral("_PARENT_")));
        if (current == AccountId)
            return true;
    }
    return false;
}

int TAccount::GetSubcontoKind(int position) const
{
    return SubcontoKinds[uAccount::Clamp(position) - 1];
}

// Returns the 1-based position of the first match, or 0. Kind 0 would match the first empty
// position, so the callers here rule it out beforehand.
int TAccount::SubcontoIndexByKind(int kindId) const
{
    for (int i = 0; i < 5; ++i)
        if (SubcontoKinds[i] == kindId)
            return i + 1;
    return 0;
}

int TAccount::SubcontoIndexByKey(const QString& tableKey) const
{
    const int id = CatalogueIdOfKey(tableKey);
    return id == 0 ? 0 : SubcontoIndexByKind(id);
}

// Finds where the other account keeps the same kind of subconto. If kind 12 is at position 1 here
// and at position 3 there, the result for position 1 is 3; an empty position or a null account
// gives 0.
int TAccount::MatchingSubcontoIndex(int position, const TAccount* other) const
{
    const int kind = GetSubcontoKind(position);
    return kind == 0 || !other ? 0 : other->SubcontoIndexByKind(kind);
}

int TAccount::MatchingSubcontoValue(int position, const TAccount* other) const
{
    const int index = MatchingSubcontoIndex(position, other);
    return index == 0 ? 0 : other->GetSubcontoValue(index);
}

// Finds the position holding the book that owns this position's book. It gives 0 until the book
// has been created and is ready, because the owner is known only from the book itself.
int TAccount::OwnerSubcontoIndex(int position) const
{
    TReference* book = BookOfPosition(position);
    if (!book || book->OwnerBookId == 0)
        return 0;
    return SubcontoIndexByKind(book->OwnerBookId);
}

void TAccount::SetSubcontoValues(int value1, int value2, int value3, int value4, int value5)
{
    SubcontoValues = {value1, value2, value3, value4, value5};
}

// Ignores a position outside 1..5, while GetSubcontoValue reads position 1 for it. A stray write
// therefore cannot overwrite the first value.
void TAccount::SetSubcontoValue(int position, int value)
{
    if (position >= 1 && position <= 5)
        SubcontoValues[position - 1] = value;
}

int TAccount::GetSubcontoValue(int position) const
{
    return SubcontoValues[uAccount::Clamp(position) - 1];
}

// Adds the books that the account's kinds still lack and returns true if it added one. An
// accountId of -1 keeps the current account and its values; any other id goes through SetAccountId
// and clears them. Books of earlier accounts stay in Analytics for reuse.
bool TAccount::CreateSubcontoReferences(int accountId, const QString& windowNamePrefix, bool doNotOpen)
{
    if (accountId != -1)
        SetAccountId(accountId);
    TDnDataSet* catalogue = DataLayer::Catalogue();
    TDnDataContext* ctx = DnDataContext();
    bool added = false;
    for (int i = 0; i < 5; ++i) {
        const int kind = SubcontoKinds[i];
        if (kind == 0)
            continue;
        // One book serves a kind, even if the account has that kind at two positions or an earlier
        // account brought it in.
        bool present = false;
        for (const TAnalitCollectionItem& item : std::as_const(Analytics))
            present = present || item.KindId == kind;
        if (present || !catalogue)
            continue;
        const cds::Value key = DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(kind), QStringLiteral("KIND_"));
        if (key.isNull())
            continue;
        const QString tableKey = key.toString().trimmed();
        auto* book = new TReference(this, tableKey, MakeWindowName(windowNamePrefix, QString::number(kind)));
        // The book is listed before its readiness is checked, so a book that is not ready is not
        // created again on the next call. BookOfPosition hides it from the queries.
        Analytics.append({kind, book});
        added = true;
        if (!book->IsReady())
            continue;
        const QString copyName = CachedCopyName(tableKey);
        if (!copyName.isEmpty()) {
            if (TDnDataSet* copy = ctx ? ctx->CachedDataSet(copyName) : nullptr) {
                // The book gives up its own dataset and works on the shared cached copy. The
                // destructor detaches that copy again before it deletes the book.
                delete book->MainDataSet;
                book->MainDataSet = copy;
            }
        } else if (!doNotOpen) {
            // With doNotOpen set, the book stays closed until LocateElement first needs it.
            book->Open();
        }
        // Only newly added books get here, so OrganisationId must be set before the call that
        // creates them.
        if (OrganisationId != 0 && uAccount::OwnBooksOfEntity().contains(tableKey))
            book->SetOwnerFilter(OrganisationId);
    }
    return added;
}

TReference* TAccount::GetSubcontoReference(int position) const
{
    return BookOfPosition(position);
}

void TAccount::RefreshSubcontoBook(const QString& tableKey)
{
    for (const TAnalitCollectionItem& item : std::as_const(Analytics))
        if (item.Reference && item.Reference->RightsKey == tableKey) {
            item.Reference->RefreshAll();
            return;
        }
}

// Returns nullptr for an empty position, for a kind without a book and for a book that is not
// ready, so callers need a single check.
TReference* TAccount::BookOfPosition(int position) const
{
    const int kind = GetSubcontoKind(position);
    if (kind == 0)
        return nullptr;
    for (const TAnalitCollectionItem& item : Analytics)
        if (item.KindId == kind)
            return item.Reference && item.Reference->IsReady() ? item.Reference.data() : nullptr;
    return nullptr;
}

// Makes the element the book's current record. An open book is searched first; on a miss it is
// refreshed, since its rows may be out of date, and a closed book is opened, after which the
// search runs once more. Looking for an id that does not exist therefore costs a refresh each
// time.
bool TAccount::LocateElement(TReference* book, int elementId)
{
    TDnDataSet* set = book->MainDataSet;
    if (!set)
        return false;
    if (set->ctClientDataSet1->Active() && set->LocateRecord(QStringLiteral("_ID_"), cds::Value(elementId)))
        return true;
    if (set->ctClientDataSet1->Active())
        book->RefreshAll();
    else if (!book->Open())
        return false;
    return set->LocateRecord(QStringLiteral("_ID_"), cds::Value(elementId));
}

// Presents the current record, so LocateElement must have succeeded first. Presentation "0" gives
// the code, "1" the description and any other value both, joined by a space.
QString TAccount::PresentElement(TReference* book, bool codeOnly)
{
    TDnDataSet* set = book->MainDataSet;
    QString text;
    if (codeOnly || book->Presentation == QLatin1String("0"))
        text = set->GetFieldValue(QStringLiteral("_CODE_")).toString();
    else if (book->Presentation == QLatin1String("1"))
        text = set->GetFieldValue(QStringLiteral("_DESCR_")).toString();
    else
        text = TrimRightText(set->GetFieldValue(QStringLiteral("_CODE_")).toString() + QLatin1Char(' ')
                             + set->GetFieldValue(QStringLiteral("_DESCR_")).toString());
    return text.isEmpty() ? QStringLiteral("не заполнено") : text;
}

// Builds the text shown for an element. The text stays empty when the position has no ready book
// or the element is not found. An accountId other than -1 switches this object to that account and
// clears its values.
void TAccount::GetSubcontoText(int accountId, int position, int elementId, bool bookNameForEmpty, bool codeOnly,
                               bool codeOnlyForAnyBook, bool payrollCodes, int contractLevel, QString& text)
{
    Q_UNUSED(payrollCodes);
    Q_UNUSED(contractLevel);
    text.clear();
    if (!codeOnlyForAnyBook) {
        const int kbk = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"));
        codeOnly = codeOnly && kbk != 0 && GetSubcontoKind(position) == kbk;
    }
    // Element -1 is answered before the account is switched, so this object keeps its state.
    if (elementId == -1) {
        text = QStringLiteral("НЕ ОПРЕДЕЛЕНО");
        return;
    }
    if (accountId != -1)
        SetAccountId(accountId);
    TReference* book = BookOfPosition(position);
    if (!book)
        return;
    if (elementId == 0) {
        if (bookNameForEmpty) {
            // An empty position can show its book's name instead: "СПРАВОЧНИК.КБК" becomes
            // "<КБК>".
            QString name = book->RightsKey;
            for (const char* prefix : {"СПРАВОЧНИК.", "ПЕРЕЧИСЛЕНИЕ.", "СУБКОНТО."})
                name.remove(QString::fromUtf8(prefix));
            text = QLatin1Char('<') + name + QLatin1Char('>');
        }
        return;
    }
    if (!LocateElement(book, elementId))
        return;
    text = PresentElement(book, codeOnly);
}

// Gives an element's text and its path from the topmost group. Element 0 means the value stored at
// the position; if that is 0 too, both results stay empty.
void TAccount::DescribeSubconto(int position, int elementId, QString& text, QString& path)
{
    text.clear();
    path.clear();
    if (elementId == 0)
        elementId = GetSubcontoValue(position);
    if (elementId == 0)
        return;
    if (elementId == -1) {
        text = path = QStringLiteral("НЕ ОПРЕДЕЛЕНО");
        return;
    }
    TReference* book = BookOfPosition(position);
    if (!book || !LocateElement(book, elementId))
        return;
    TDnDataSet* set = book->MainDataSet;
    text = PresentElement(book, false);
    // _ELEMENT_ equal to "0" marks a group. A group's path ends with its code and its text gets
    // the mark, while an element's path ends with its full presentation.
    if (set->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("0")) {
        path = text;
    } else {
        path = set->GetFieldValue(QStringLiteral("_CODE_")).toString();
        text = QStringLiteral("[Группа] ") + text;
    }
    int parent = RefIdOf(set->GetFieldValue(QStringLiteral("_PARENT_")));
    // Puts the code of each parent in front: an element shown as "Стол" in group 02 of group 01
    // gives "01\02\Стол". Each step moves the current record, so the element's own fields had to
    // be read earlier. The limit ends the loop if the parent links are circular.
    for (int guard = 0; parent != 0 && guard < 100000; ++guard) {
        if (!set->LocateRecord(QStringLiteral("_ID_"), cds::Value(parent)))
            break;
        path = set->GetFieldValue(QStringLiteral("_CODE_")).toString() + QLatin1Char('\\') + path;
        parent = RefIdOf(set->GetFieldValue(QStringLiteral("_PARENT_")));
    }
}

// Reads one field of the element. The value stays null without an element or a book; for an
// element that is not found, readAnyway replaces null with the default of the column's type.
void TAccount::GetSubcontoField(int position, int elementId, const QString& fieldKey, bool readAnyway, cds::Value& value)
{
    value = cds::Value();
    TReference* book = elementId == 0 ? nullptr : BookOfPosition(position);
    if (!book)
        return;
    if (LocateElement(book, elementId)) {
        value = book->MainDataSet->GetFieldValue(fieldKey);
    } else if (readAnyway) {
        const QString column = book->MainDataSet->FieldNameByKey(fieldKey);
        if (!column.isEmpty())
            value = book->MainDataSet->TypeDefault(column);
    }
}

void TAccount::GetSubcontoFieldByKind(const QString& tableKey, const QString& fieldKey, cds::Value& value)
{
    value = cds::Value();
    const int position = SubcontoIndexByKey(tableKey);
    // An empty field key asks for the position itself, which is 0 when the account has no such
    // kind.
    if (fieldKey.isEmpty()) {
        value = cds::Value(position);
        return;
    }
    if (position == 0)
        return;
    TReference* book = BookOfPosition(position);
    if (book && LocateElement(book, GetSubcontoValue(position)))
        value = book->MainDataSet->GetFieldValue(fieldKey);
}

// Passing -1 creates the missing books without clearing the stored values. Ids of 0 and below,
// including the -1 for an undefined element, have no parent.
int TAccount::GetSubcontoParent(int position, int elementId)
{
    if (elementId <= 0)
        return 0;
    CreateSubcontoReferences(-1);
    TReference* book = BookOfPosition(position);
    if (!book || !LocateElement(book, elementId))
        return 0;
    return RefIdOf(book->MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
}

// An id counts as inside itself, without any lookup. Otherwise groupId must be a group record, not
// an element.
bool TAccount::IsSubcontoInGroup(int position, int elementId, int groupId)
{
    if (elementId == 0 || groupId == 0)
        return false;
    if (elementId == groupId)
        return true;
    CreateSubcontoReferences(-1);
    TReference* book = BookOfPosition(position);
    if (!book || !LocateElement(book, groupId)
        || book->MainDataSet->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("0"))
        return false;
    // The element is located last because IsCurrentInGroup starts from the current record, which
    // the check of the group has just moved.
    if (!LocateElement(book, elementId))
        return false;
    return book->IsCurrentInGroup(groupId);
}

void TAccount::CollapseBalance(double& debit, double& credit) const
{
    CollapseBalanceByActivity(Activity, debit, credit);
}

// Composes the account number from the chart code, the source digit and, on request, the codes of
// the first two subcontos. Account 0 gives an empty text and -1 means the current account. Outside
// budget mode the plain code is returned.
void TAccount::GetBudgetAccountNumber(int accountId, int kbkElementId, int secondElementId, bool longForm, QString& text)
{
    text.clear();
    if (accountId == 0)
        return;
    const int id = accountId == -1 ? AccountId : accountId;
    if (!uAccount::LocateAccount(id))
        return;
    TDnDataSet* chart = uAccount::Chart();
    QString code = TrimText(chart->GetFieldValue(QStringLiteral("_CODE_")).toString());
    text = code;
    TDnDataContext* ctx = DnDataContext();
    if (!(ctx && ctx->BudgetMode()))
        return;
    const QString offBalance = chart->GetFieldValue(QStringLiteral("_NOBALANCE_")).toString().trimmed();
    if (!offBalance.isEmpty() && offBalance != QLatin1String("0")) {
        text = code.remove(QStringLiteral("А"));
    } else {
        // An empty source gives "0." and a known letter code its digit. A source written with a
        // leading zero, or an unknown one, adds no prefix.
        const QString source = chart->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed();
        QString prefix;
        if (source.isEmpty())
            prefix = QStringLiteral("0.");
        else if (const QString digit = FinancingSourceDigit(source); !digit.isEmpty() && !source.startsWith(QLatin1Char('0')))
            prefix = digit + QLatin1Char('.');
        if (longForm) {
            text = code.size() <= 7 ? prefix + code : code.mid(7, 1) + QLatin1Char('.') + code.left(6) + code.mid(8);
            if (text.size() == 5)
                text += QStringLiteral(".00");
            if (text.size() < 8)
                text = PadRight(text, 8, QStringLiteral("0"), false);
        } else {
            code.remove(QLatin1Char('.'));
            text = code.size() <= 5 ? prefix + code : code.mid(5, 1) + QLatin1Char('.') + code.left(5) + code.mid(6);
            if (text.size() < 7)
                text = PadRight(text, 7, QStringLiteral("0"), false);
        }
    }
    if (kbkElementId == 0 && secondElementId == 0)
        return;
    // This makes the account the current one of this object and clears its subconto values, even
    // if it was current already.
    CreateSubcontoReferences(id);
    if (kbkElementId != 0) {
        TReference* first = BookOfPosition(1);
        // If the first position holds another book, the number is returned without either subconto
        // part.
        if (!first || first->RightsKey != QStringLiteral("СПРАВОЧНИК.КБК"))
            return;
        QString kbk;
        GetSubcontoText(-1, 1, kbkElementId, false, true, false, false, 0, kbk);
        if (longForm)
            kbk.replace(QLatin1Char(' '), QLatin1Char('.'));
        else
            kbk = kbk.remove(QLatin1Char(' ')).left(17);
        text = kbk + QLatin1Char('.') + text;
    }
    // A second element that is 0 or cannot be found leaves the text empty, and "000" takes its
    // place so that the number keeps its last part.
    QString second;
    GetSubcontoText(-1, 2, secondElementId, false, true, false, false, 0, second);
    text += QLatin1Char('.') + (second.isEmpty() ? QStringLiteral("000") : second);
}
