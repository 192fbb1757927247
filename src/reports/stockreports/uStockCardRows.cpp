/*
 * Builds the report rows of one card and appends them to the caller's vector, leaving rows already
 * there alone. A materials or goods card takes both balances ready from its head and copies the
 * movements that pass the filter. A fixed asset has no ready balances: a walk over its history
 * carries the last known place, person, quantity and value, and books the differences it meets as
 * movements. Both ways start a row with CardRow, which fills in the card's id, name and code.
 */
#include "reports/stockreports/uStockCardRows.h"

namespace {

TStockCardRow CardRow(const TStockCardHead& card, int type)
{
    TStockCardRow r;
    r.Card = card.Card;
    r.Type = type;
    r.Name = card.Name;
    r.Code = card.Code;
    return r;
}

}  // namespace

// The closing row comes from the head's end figures, not from adding up movements, so a movement
// skipped below does not change it. Rows are appended as opening, closing, then movements; Type,
// not position, tells them apart.
void AddStockCardRows(const TStockCardHead& card, const std::vector<TStockCardMovement>& movements, const QDate& begin,
                      const QDate& end, const TEntryJournalOf& journalOf, std::vector<TStockCardRow>& rows)
{
    TStockCardRow opening = CardRow(card, TStockCardRow::Opening);
    opening.LegalEntity = card.LegalEntity;
    opening.Account = card.Account;
    opening.Kbk = card.Kbk;
    opening.Warehouse = card.Warehouse;
    opening.Person = card.Person;
    opening.UnitCost = card.BUnit;
    opening.Quantity = card.BCol;
    opening.Cost = card.BSum;
    rows.push_back(opening);
    TStockCardRow closing = CardRow(card, TStockCardRow::Closing);
    closing.UnitCost = card.EUnit;
    closing.Quantity = card.ECol;
    closing.Cost = card.ESum;
    rows.push_back(closing);

    for (const TStockCardMovement& m : movements) {
        if (m.Doc == 0 && !m.InBt)
            continue;
        if (!m.Date.isValid() || m.Date < begin || m.Date > end)
            continue;
        TStockCardRow r = CardRow(card, TStockCardRow::Movement);
        // An issue goes from the card's account to the corresponding one, a receipt the other way.
        const int debit = m.Credit ? m.AccKs : card.Account;
        const int credit = m.Credit ? card.Account : m.AccKs;
        (m.Credit ? r.CredSum : r.DebSum) = m.Sum;
        r.DocDate = m.Date;
        r.DocTime = m.Time;
        r.DocNum = m.Num;
        // Calling an empty std::function throws, so a caller that passes none gets an empty
        // journal code instead.
        r.JournalCode = journalOf ? journalOf(debit, credit) : QString();
        r.Operation = m.Operation;
        r.UnitCost = m.UnitCost;
        r.DebCol = m.DebCol;
        r.CredCol = m.CredCol;
        rows.push_back(r);
    }
}

namespace {

// The walk over one fixed-asset card's history.
class TAssetWalk
{
public:
    TAssetWalk(const TStockCardHead& card, int account, std::vector<TStockCardRow>& rows)
        : Card(card), Account(account), Rows(rows)
    {
    }

    // Needs the history in date order, since the first record past the end stops the walk, and one
    // call per object, since Pending and the carried state are not reset. For example, a card
    // whose first record, 1 piece worth 5000, falls inside the period gets an opening of 0, a
    // receipt of 1 and 5000, and a closing of 1 and 5000.
    void Run(bool offBalance, const std::vector<TAssetHistoryRecord>& history, const QDate& begin, const QDate& end)
    {
        for (const TAssetHistoryRecord& h : history) {
            if (h.Date > end)
                break;
            if (offBalance && h.State != QStringLiteral("7") && h.State != QStringLiteral("5"))
                continue;
            // Records before the period write no rows; they only bring the carried state up to
            // what the opening row must show.
            if (h.Date < begin) {
                Take(h);
                continue;
            }
            Record = &h;
            if (Place == 0) {
                Place = h.Department;
                Person = h.Person;
            }
            OpenIfPending();
            if (h.Department != Place || h.Person != Person) {
                // The old place gives out what it holds and closes at zero; the new one opens at
                // zero and receives the record's quantity and value.
                Add(Place, Person, Unit, -Quantity, -Value, TStockCardRow::Movement);
                Add(Place, Person, h.UnitValue, 0, 0, TStockCardRow::Closing);
                Add(h.Department, h.Person, h.UnitValue, 0, 0, TStockCardRow::Opening);
                Add(h.Department, h.Person, h.UnitValue, h.Quantity, h.BookValue, TStockCardRow::Movement);
                Take(h);
            }
            // After a move Take has already made both equal, so the received amount is not booked
            // twice.
            if (h.BookValue != Value || h.Quantity != Quantity) {
                Add(h.Department, h.Person, h.UnitValue, h.Quantity - Quantity, h.BookValue - Value, TStockCardRow::Movement);
                Take(h);
            }
            // Whatever differed was booked just above, so issuing the record's own figures brings
            // the holding to zero. The return skips the closing row after the loop.
            if (h.State == QStringLiteral("5")) {
                Add(h.Department, h.Person, h.UnitValue, -h.Quantity, -h.BookValue, TStockCardRow::Movement);
                Add(h.Department, h.Person, h.UnitValue, 0, 0, TStockCardRow::Closing);
                return;
            }
        }
        Record = nullptr;
        OpenIfPending();
        Add(Place, Person, Unit, Quantity, Value, TStockCardRow::Closing);
    }

private:
    const TStockCardHead& Card;
    const int Account;
    std::vector<TStockCardRow>& Rows;
    const TAssetHistoryRecord* Record = nullptr;
    bool Pending = true;
    int Place = 0, Person = 0;
    double Unit = 0, Quantity = 0, Value = 0;

    void Take(const TAssetHistoryRecord& h)
    {
        Place = h.Department;
        Person = h.Person;
        Unit = h.UnitValue;
        Quantity = h.Quantity;
        Value = h.BookValue;
    }

    void OpenIfPending()
    {
        if (!Pending)
            return;
        Pending = false;
        Add(Place, Person, Unit, Quantity, Value, TStockCardRow::Opening);
    }

    // The sign picks the side, for quantity and value separately: a movement of -2 and -3000
    // becomes CredCol 2 and CredSum 3000, while 0 and +500 gives DebSum 500 alone.
    void Add(int place, int person, double unit, double quantity, double value, int type)
    {
        TStockCardRow r = CardRow(Card, type);
        r.UnitCost = unit;
        r.Place = place;
        r.PlacePerson = person;
        if (type != TStockCardRow::Movement) {
            r.Quantity = quantity;
            r.Cost = value;
        }
        if (type == TStockCardRow::Opening) {
            r.LegalEntity = Card.LegalEntity;
            r.Kbk = Card.Kbk;
            r.Account = Account;
        }
        if (type == TStockCardRow::Movement) {
            if (Record) {
                r.DocDate = Record->Date;
                r.DocTime = Record->Time;
                r.DocNum = Record->DocNum;
                r.Operation = Record->Operation;
            }
            (value >= 0 ? r.DebSum : r.CredSum) += value >= 0 ? value : -value;
            (quantity >= 0 ? r.DebCol : r.CredCol) += quantity >= 0 ? quantity : -quantity;
        }
        Rows.push_back(r);
    }
};

}  // namespace

void AddAssetCardRows(const TStockCardHead& card, int account, bool offBalance,
                      const std::vector<TAssetHistoryRecord>& history, const QDate& begin, const QDate& end,
                      std::vector<TStockCardRow>& rows)
{
    // Without this test Run would write an opening and a closing row of zeros for an empty
    // history.
    if (!history.empty())
        TAssetWalk(card, account, rows).Run(offBalance, history, begin, end);
}
