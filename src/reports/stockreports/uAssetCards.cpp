/*
 * Loads the whole asset register with its history into memory and answers questions about a card
 * as of a date; the reference books beside it turn ids into codes and names and walk parent trees.
 * ReadAssetCards gives every card two parallel vectors, History and States, where one index means
 * one record, and leaves both in date order. The by-date methods of TAssetCard count a leading run
 * of History and rely on that order. The books are read once in their constructors, after which
 * lookups touch only memory.
 */
#include "reports/stockreports/uAssetCards.h"

#include "reports/stockreports/uStockFormControls.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"

#include <algorithm>

namespace {

// Also the stem of the history table's name, which ReadAssetCards forms by adding a suffix.
const QString kRegister = QStringLiteral("РЕГИСТР.ОС");

// Reads the record the set stands on without moving it. It serves both the register and its
// history, so a column added here must exist in both tables.
TAssetCardState ReadState(TDnDataSet& set)
{
    TAssetCardState s;
    s.State = StockText(set, "_CONDITION_");
    s.Quantity = StockNumber(set, "_ECOL_");
    s.BookValue = StockNumber(set, "_SUMBS_");
    s.Depreciation = StockNumber(set, "_SUMAM_");
    s.Residual = StockNumber(set, "_SUMOS_");
    s.MonthDepreciation = StockNumber(set, "_SUMAMM_");
    s.Replacement = StockNumber(set, "_SUMVS_");
    // The cast drops any fraction: 12.9 becomes 12.
    s.UsefulLife = static_cast<int>(StockNumber(set, "_SROKPI_"));
    s.DisposalReason = StockId(set, "_IDVDNFA_");
    s.Stocked = StockDate(set, "_DOCDATE0_");
    s.InService = StockDate(set, "_DOCDATE1_");
    s.Disposed = StockDate(set, "_DOCDATE5_");
    s.OffBalance = StockDate(set, "_DOCDATE7_");
    s.LegalEntity = StockId(set, "_IDURL_");
    s.Kbk = StockId(set, "_IDKBK_");
    s.Department = StockId(set, "_IDSCLAD_");
    s.Person = StockId(set, "_IDMOL_");
    s.Ifin = StockText(set, "_IFIN_");
    return s;
}

// A register that cannot be opened raises EDnError, unlike the reference books, which ReadBook
// passes over quietly.
void OpenWhole(TDnDataSet& set, const QString& index)
{
    if (!set.IsValid() || !set.Open())
        throw EDnError(QStringLiteral("Регистр ") + kRegister + QStringLiteral(" не открывается."));
    // The records are only read, so there is no need to keep a log of changes.
    set.ctClientDataSet1->SetLogChanges(false);
    set.SetIndexFields(index);
}

// Strict order by date, time text and id, with undated records first. When the dates differ at
// most one of them is missing, and two undated records fall through to time and id, which keeps
// the order consistent for sorting.
bool Before(const TAssetHistoryRecord& a, const TAssetHistoryRecord& b)
{
    if (a.Date != b.Date)
        return !a.Date.isValid() || (b.Date.isValid() && a.Date < b.Date);
    if (a.Time != b.Time)
        return a.Time < b.Time;
    return a.Id < b.Id;
}

// The number of records dated up to the day (a record without a date counts as before any).
std::size_t CountUpTo(const std::vector<TAssetHistoryRecord>& history, const QDate& date)
{
    std::size_t n = 0;
    // Stops at the first later record, so the history must be sorted. With records of the 5th,
    // 12th and 20th, the 15th gives 2, and the record in force is at index 1.
    while (n < history.size() && (!history[n].Date.isValid() || history[n].Date <= date))
        ++n;
    return n;
}

}  // namespace

QString AssetUnknownText()
{
    return QStringLiteral("не определено");
}

// Gives the state after the last record dated on or before the day. The count comes from History
// but indexes States, which works because the two vectors are kept in step.
TAssetCardState TAssetCard::StateAt(const QDate& date) const
{
    const std::size_t n = CountUpTo(History, date);
    if (n > 0)
        return States[n - 1];
    // No record: the card keeps what identifies it, everything else is empty.
    TAssetCardState s;
    s.LegalEntity = Current.LegalEntity;
    s.Kbk = Current.Kbk;
    s.Department = Current.Department;
    s.Person = Current.Person;
    s.Ifin = Current.Ifin;
    return s;
}

// Returns the latest record in state "5" or "7" up to the day, even if a record in another state
// follows it, or null if there is none. The pointer leads into this card's History and is good
// only while that vector is unchanged.
const TAssetHistoryRecord* TAssetCard::DisposalUpTo(const QDate& date) const
{
    const TAssetHistoryRecord* last = nullptr;
    for (std::size_t i = 0; i < CountUpTo(History, date); ++i)
        if (History[i].State == QStringLiteral("5") || History[i].State == QStringLiteral("7"))
            last = &History[i];
    return last;
}

std::vector<TAssetHistoryRecord> TAssetCard::HistoryUpTo(const QDate& date) const
{
    return {History.begin(), History.begin() + static_cast<std::ptrdiff_t>(CountUpTo(History, date))};
}

// Works in two passes: the first creates the cards, the second hands each history record to its
// card. The callback marks depreciation records while the history is being read, so whatever it
// consults must be loaded beforehand.
std::vector<TAssetCard> ReadAssetCards(const std::function<bool(int operation)>& isDepreciationOperation)
{
    TDnDataSet cards(nullptr, kRegister);
    TDnDataSet history(nullptr, kRegister + QStringLiteral("_ОБОРОТЫ"));
    OpenWhole(cards, QStringLiteral("_ID_"));
    // Ordering by card, then date, time and id lets the second pass simply append and normally
    // leaves each card's history sorted.
    OpenWhole(history, QStringLiteral("_CONNECT_;DOCDATE_;DOCTIME_;ID_"));
    std::vector<TAssetCard> result;
    // Holds positions in result rather than pointers, which would be at risk while the vector is
    // being filled.
    QHash<int, std::size_t> byId;
    result.reserve(static_cast<std::size_t>(cards.RecordCount()));
    for (cards.First(); !cards.ctClientDataSet1->Eof(); cards.ctClientDataSet1->Next()) {
        TAssetCard c;
        c.Id = StockId(cards, "_ID_");
        c.Asset = StockId(cards, "_IDNOM_");
        c.Account = StockId(cards, "_IDACC_");
        c.Partial = StockText(cards, "_ISPARTIAL_") == QStringLiteral("1");
        c.Current = ReadState(cards);
        // The size before push_back is the position the new card is about to take.
        byId.insert(c.Id, result.size());
        result.push_back(std::move(c));
    }
    for (history.First(); !history.ctClientDataSet1->Eof(); history.ctClientDataSet1->Next()) {
        const auto it = byId.constFind(StockId(history, "_CONNECT_"));
        // History whose card is not in the register is dropped.
        if (it == byId.constEnd())
            continue;
        TAssetCard& c = result[*it];
        TAssetHistoryRecord h;
        h.Date = StockDate(history, "_DOCDATE_");
        h.Time = StockText(history, "_DOCTIME_");
        h.Id = StockId(history, "_ID_");
        h.State = StockText(history, "_CONDITION_");
        h.OffBalanceDate = StockDate(history, "_DOCDATE7_");
        h.Quantity = StockNumber(history, "_ECOL_");
        h.BookValue = StockNumber(history, "_SUMBS_");
        h.Depreciation = StockNumber(history, "_SUMAM_");
        h.Department = StockId(history, "_IDSCLAD_");
        h.Person = StockId(history, "_IDMOL_");
        h.InternalTransfer = StockText(history, "_ISVNPER_") == QStringLiteral("1");
        h.Operation = StockId(history, "_IDHOPER_");
        h.Document = StockId(history, "_IDDOC_");
        // An empty callback is allowed and leaves every record unmarked.
        h.DepreciationDocument = isDepreciationOperation && isDepreciationOperation(h.Operation);
        h.UnitValue = StockNumber(history, "_SUMSE_");
        h.DocNum = StockText(history, "_DOCNUM_");
        c.History.push_back(h);
        // Appended together with the history record so that both vectors keep the same indexes.
        c.States.push_back(ReadState(history));
    }
    // The storage's order of dates is kept unless a record without a date or a time breaks it.
    for (TAssetCard& c : result) {
        if (std::is_sorted(c.History.begin(), c.History.end(), Before))
            continue;
        // Sorts positions instead of records, so that one order can be applied to both vectors. An
        // order of 2, 0, 1 puts the old record 2 first in History and its state first in States.
        std::vector<std::size_t> order(c.History.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Records that compare equal keep the order in which they were read.
        std::stable_sort(order.begin(), order.end(), [&c](std::size_t a, std::size_t b) { return Before(c.History[a], c.History[b]); });
        std::vector<TAssetHistoryRecord> h;
        std::vector<TAssetCardState> s;
        for (std::size_t i : order) {
            h.push_back(c.History[i]);
            s.push_back(c.States[i]);
        }
        c.History.swap(h);
        c.States.swap(s);
    }
    return result;
}

// ---- books --------------------------------------------------------------------------------------

namespace {

// Calls row for each record with its id. A table that is missing or does not open gives no calls,
// so the book stays empty and lookups return their fallbacks.
template <typename F>
void ReadBook(const QString& table, F&& row)
{
    TDnDataSet set(nullptr, table);
    if (!set.IsValid() || !set.Open())
        return;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
        row(set, StockId(set, "_ID_"));
}

bool Has(TDnDataSet& set, const char* column)
{
    return set.ctClientDataSet1->FindField(QString::fromLatin1(column)) != nullptr;
}

}  // namespace

TAssetBooks::TAssetBooks()
{
    ReadBook(QStringLiteral("СПРАВОЧНИК.ОС"), [this](TDnDataSet& s, int id) {
        TAsset a;
        a.Code = StockText(s, "_CODE_");
        a.Descr = StockText(s, "_DESCR_");
        a.Parent = StockId(s, "_PARENT_");
        a.Okof = StockId(s, "_IDOKOF_");
        a.DepreciationAccount = StockId(s, "_IDACCAM_");
        a.OffBalance = StockId(s, "_IDACCZB_");
        a.AccountNom = StockId(s, "_IDACCNOM_");
        a.DepreciationGroup = StockId(s, "_IDAMGROUP_");
        a.Method = StockText(s, "_AMSPOSOB_");
        a.InventoryNumber = StockText(s, "_INVNOM_");
        a.CardNumber = StockText(s, "_CODEDOP_");
        FAssets.insert(id, a);
    });
    ReadBook(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), [this](TDnDataSet& s, int id) {
        FAccounts.insert(id, {s.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed(),
                              Has(s, "NOBALANCE_") && StockText(s, "_NOBALANCE_") == QStringLiteral("1")});
    });
    ReadBook(QStringLiteral("СПРАВОЧНИК.КБК"), [this](TDnDataSet& s, int id) { FKbk.insert(id, StockText(s, "_CODE_")); });
    ReadBook(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), [this](TDnDataSet& s, int id) { FDepartments.insert(id, StockText(s, "_DESCR_")); });
    ReadBook(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), [this](TDnDataSet& s, int id) { FPersons.insert(id, StockText(s, "_DESCR_")); });
    ReadBook(QStringLiteral("СПРАВОЧНИК.ОКОФ"), [this](TDnDataSet& s, int id) {
        // The pair holds the parent first and the code second; RootOkofGroup and OkofInFilter
        // climb by the first.
        FOkof.insert(id, {StockId(s, "_PARENT_"), StockText(s, "_CODE_")});
    });
    // Needed only while loading: an operation takes its kind from the document that owns it, so
    // documents must be read before operations. An operation whose owner is not found is not
    // stored, and its kind later reads as empty.
    QHash<int, QString> documentKinds;
    ReadBook(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), [&documentKinds](TDnDataSet& s, int id) { documentKinds.insert(id, StockText(s, "_KIND_")); });
    ReadBook(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), [this, &documentKinds](TDnDataSet& s, int id) {
        const auto it = documentKinds.constFind(StockId(s, "_OWNER_"));
        if (it != documentKinds.constEnd())
            FOperationKinds.insert(id, *it);
    });
}

// Returns null for id 0 and for an unknown id. The pointer leads into the book's own map, so
// callers must not delete it.
const TAssetBooks::TAsset* TAssetBooks::Asset(int id) const
{
    const auto it = FAssets.constFind(id);
    return id == 0 || it == FAssets.constEnd() ? nullptr : &*it;
}

int TAssetBooks::OffBalanceAccountOf(int asset) const
{
    const TAsset* a = Asset(asset);
    if (!a)
        return 0;
    // The asset's second account is tried only when the first is 0. The chosen account must then
    // be marked off balance in the chart of accounts; otherwise the answer is 0, with no second
    // attempt.
    const int account = a->OffBalance != 0 ? a->OffBalance : a->AccountNom;
    const auto it = FAccounts.constFind(account);
    return it != FAccounts.constEnd() && it->OffBalance ? account : 0;
}

int TAssetBooks::DepreciationAccountOf(int asset) const
{
    const TAsset* a = Asset(asset);
    return a ? a->DepreciationAccount : 0;
}

// Climbs until an entry has no parent: with 30 under 20 under 10, the answer is 10. An id absent
// from the book is returned as it is, and so is a parent that is absent. The step limit ends the
// climb if the parents form a loop.
int TAssetBooks::RootOkofGroup(int id) const
{
    int at = id;
    for (int guard = 0; guard < 64; ++guard) {
        const auto it = FOkof.constFind(at);
        if (it == FOkof.constEnd() || it->first == 0)
            return at;
        at = it->first;
    }
    return at;
}

// Tells whether id is the filter's node or lies below it. The filter is tested first, so 0 there
// accepts everything, including an item with no id; with a real filter, id 0 is refused.
bool TAssetBooks::InTree(int id, int filter, const std::function<int(int, bool&)>& parentOf)
{
    if (filter == 0)
        return true;
    if (id == 0)
        return false;
    int at = id;
    // A tree that loops ends the walk after as many steps as any real tree has levels.
    for (int guard = 0; guard < 64; ++guard) {
        // Compared before the parent is looked up, so an id equal to the filter matches even if
        // the book has no entry for it.
        if (at == filter)
            return true;
        bool found = false;
        at = parentOf(at, found);
        if (!found || at == 0)
            return false;
    }
    return false;
}

bool TAssetBooks::AssetInFilter(int asset, int filter) const
{
    return InTree(asset, filter, [this](int id, bool& found) {
        const TAsset* a = Asset(id);
        found = a != nullptr;
        return a ? a->Parent : 0;
    });
}

bool TAssetBooks::OkofInFilter(int okof, int filter) const
{
    return InTree(okof, filter, [this](int id, bool& found) {
        const auto it = FOkof.constFind(id);
        found = it != FOkof.constEnd();
        return found ? it->first : 0;
    });
}

QString TAssetBooks::OperationKind(int operation) const
{
    return FOperationKinds.value(operation);
}

// An operation with no stored kind gives empty text and so counts as not being depreciation.
bool TAssetBooks::IsDepreciationOperation(int operation) const
{
    return OperationKind(operation) == QStringLiteral("АМОРТИЗАЦИЯ_ОС");
}

// The fallback is chosen by the caller and used only when the id is absent; an account with an
// empty code returns that empty code.
QString TAssetBooks::AccountCode(int id, const QString& unknown) const
{
    const auto it = FAccounts.constFind(id);
    return it == FAccounts.constEnd() ? unknown : it->Code;
}

bool TAssetBooks::AccountOffBalance(int id) const
{
    const auto it = FAccounts.constFind(id);
    return it != FAccounts.constEnd() && it->OffBalance;
}

QString TAssetBooks::KbkCode(int id, const QString& unknown) const
{
    return FKbk.value(id, unknown);
}

QString TAssetBooks::DepartmentName(int id, const QString& unknown) const
{
    return FDepartments.value(id, unknown);
}

QString TAssetBooks::PersonName(int id, const QString& unknown) const
{
    return FPersons.value(id, unknown);
}

QString TAssetBooks::OkofCode(int id) const
{
    // The id -1 gets the "not determined" text, while any other id missing from the book gives an
    // empty string.
    if (id == -1)
        return AssetUnknownText();
    const auto it = FOkof.constFind(id);
    return it == FOkof.constEnd() ? QString() : it->second;
}

TAssetPlaces::TAssetPlaces()
{
    ReadBook(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), [this](TDnDataSet& s, int id) { FDepartmentOwners.insert(id, StockId(s, "_OWNER_")); });
    ReadBook(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), [this](TDnDataSet& s, int id) {
        // The pair holds the owning department first and the person's code second, and
        // PersonsInRange filters on both.
        FPersons.insert(id, {StockId(s, "_OWNER_"), StockText(s, "_CODE_")});
    });
}

// Selects the people of one department whose codes lie between those of the two chosen, ends
// included. Codes are compared as text, so "10" comes before "9".
QSet<int> TAssetPlaces::PersonsInRange(int department, int first, int last) const
{
    const QString from = PersonCode(first), to = PersonCode(last);
    QSet<int> persons;
    // An end that is not in the book, or ends given in reverse order, yields an empty set; the
    // ends themselves are not added either.
    if (!FPersons.contains(first) || !FPersons.contains(last) || from > to)
        return persons;
    for (auto it = FPersons.constBegin(); it != FPersons.constEnd(); ++it)
        if (it->first == department && it->second >= from && it->second <= to)
            persons.insert(it.key());
    // The ends chosen belong to the range even when they are of another department.
    persons.insert(first);
    persons.insert(last);
    return persons;
}
