#pragma once
// The stock transfer of the tab "Регистры": the old warehouses ("DBSP0110.DBF") under a group of
// their own, their responsible persons ("DBSP0120.DBF"), the groups of items ("DBSP0100.DBF") and
// the items ("DBSP0130.DBF") with their units, then the stock balances ("DBMN0010.DBF") as opening
// balances of the register of materials or of nomenclature at the start date. Each book row and
// each register row is written together with the id its old row received, so that a repeated or
// continued run copies only what has no living copy.

#include "service/migration/uRegisterTransfer.h"

class TStockTransfer : public TRegisterTransfer
{
public:
    using TRegisterTransfer::TRegisterTransfer;
    bool Run() override;

    static const QStringList& Files();
    // The depreciation of material in use at the start: the cost over the months of use times
    // the whole months (by days, 30.4375 a month) from the first day of the month use began to
    // the first day of the month after the start date; never above the cost.
    static double Depreciation(double cost, const QDate& useStart, int months, const QDate& startDate);

private:
    QString ItemsKey() const;
    QString RegisterKey() const;
    bool CheckChoices();
    bool CopyWarehouses();
    bool CopyPersons();
    bool CopyGroups();
    bool CopyItems();
    bool CopyBalances();
    int UnitOf(const QString& text);

    struct TItem
    {
        int Parent = 0, Account = 0;
        QString Code, Name;
    };
    QHash<int, TItem> FItems;
    bool ReadItems();
    QHash<QString, int> FUnits;   // by code
    int FUnitsBook = 0;
    int FAccount10111 = 0, FAccount10112 = 0;
};
