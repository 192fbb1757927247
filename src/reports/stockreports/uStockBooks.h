#pragma once
// The books a stock report reads while it runs, each read once into memory: the items of the
// report's variant (materials or goods) with their tree, the warehouses, the materially responsible
// persons, the budget classification codes and the codes of the chart of accounts. An id a book
// does not hold gives empty texts and no parent.

#include <QDate>
#include <QHash>
#include <QString>

class TStockBooks
{
public:
    struct TElement
    {
        QString Code;
        QString Descr;
        int Parent = 0;
        bool Group = false;
        int Unit = 0;
        int OffBalanceAccount = 0;   // fixed assets: the account off balance
    };

    // goods: "СПРАВОЧНИК.НОМЕНКЛАТУРА", else "СПРАВОЧНИК.МАТЕРИАЛЫ".
    explicit TStockBooks(bool goods);
    // The items of the book of that key ("СПРАВОЧНИК.ОС").
    explicit TStockBooks(const QString& itemBook);

    // The item of the id; none when the book does not hold it.
    const TElement* Item(int id) const;
    // The parent group of an item (0 for none or an item the book lacks).
    int ItemParent(int id) const;
    // The trimmed codes from the top group down to the item, joined by a backslash; the walk stops
    // at a parent the book lacks. Empty for 0 or an item the book lacks.
    QString FullItemNumber(int id) const;
    // Whether the item is the chosen one or lies under the chosen group at any depth (every item
    // when none is chosen).
    bool IsItemInSelection(int id, int chosen) const;
    // The item's code as a report row shows it: "Группа " and the trimmed code for a group.
    QString ItemNumber(int id) const;

    // A display text of a book's row: kind "NOM", "SCLAD", "MOL", "KBK" or "ACCOUNT", column
    // "CODE_" or "DESCR_"; empty for id 0 or an id not found.
    QString LookupText(int id, const QString& kind, const QString& column) const;

    // The persons of a warehouse (owner) whose code lies between two codes (both included, text
    // comparison), in code order.
    QList<int> PersonsInRange(int warehouse, const QString& first, const QString& last) const;

private:
    QHash<int, TElement> FItems, FWarehouses, FPersons, FKbk;
    QHash<int, int> FPersonOwner;
    static void Read(const QString& tableKey, QHash<int, TElement>& into, QHash<int, int>* owners = nullptr);
};
