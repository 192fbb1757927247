#pragma once
// The rows of the stock card without a screen: per register card an opening row, a row per
// movement of the period and a closing row. For materials and goods the movements are the
// register's; for a fixed asset the rows come from the card's dated history, where a move to
// another place ends the old place with a zero closing and opens the new one, a change of value or
// quantity is a movement of the difference and a disposal ends the card.

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

#include "uAssetHistoryRecord.h"

// One row of the stock card's report table.
struct TStockCardRow
{
    enum TType { Opening = 0, Movement = 1, Closing = 2 };
    int Card = 0;
    int Type = Opening;
    QString Name, Code;                // the item's name and code ("Нет" when the book lacks it)
    int LegalEntity = 0, Account = 0, Kbk = 0;
    int Warehouse = 0, Person = 0;     // materials and goods
    int Place = 0, PlacePerson = 0;    // fixed assets
    double UnitCost = 0;
    double Quantity = 0, Cost = 0;     // opening and closing rows
    QDate DocDate;
    QString DocTime, DocNum;
    int Operation = 0;
    QString JournalCode;
    double DebCol = 0, DebSum = 0, CredCol = 0, CredSum = 0;
};

// A movement of a materials or goods card as the register keeps it.
struct TStockCardMovement
{
    int Doc = 0;
    bool InBt = false;      // counted without a document
    bool Credit = false;
    QDate Date;
    QString Time, Num;
    int Operation = 0;
    int AccKs = 0;
    double UnitCost = 0, Sum = 0, DebCol = 0, CredCol = 0;
};

// The part of a card its rows repeat.
struct TStockCardHead
{
    int Card = 0;
    QString Name, Code;
    int LegalEntity = 0, Account = 0, Kbk = 0, Warehouse = 0, Person = 0;
    double BUnit = 0, BCol = 0, BSum = 0;   // at the start of the period
    double EUnit = 0, ECol = 0, ESum = 0;   // at its end
};

// The code of the journal of entries of a debit and credit account pair (empty for none).
using TEntryJournalOf = std::function<QString(int debit, int credit)>;

// The opening row, the movement rows of the period (those with a document or counted without one,
// both ends of the period included) and the closing row of a materials or goods card.
void AddStockCardRows(const TStockCardHead& card, const std::vector<TStockCardMovement>& movements, const QDate& begin,
                      const QDate& end, const TEntryJournalOf& journalOf, std::vector<TStockCardRow>& rows);

// The rows of a fixed-asset card over the period from its history records (in date, time and id
// order; none gives no rows). offBalance: the card is shown on its off-balance account and only
// its "7" and "5" records count; account: the account its opening rows carry.
void AddAssetCardRows(const TStockCardHead& card, int account, bool offBalance,
                      const std::vector<TAssetHistoryRecord>& history, const QDate& begin, const QDate& end,
                      std::vector<TStockCardRow>& rows);
