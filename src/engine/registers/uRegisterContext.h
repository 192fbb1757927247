/*
 * Holds the state of one document while its rows are posted: the record sets in Doc, the direction
 * flags and the values worked out for a row. J, H and R look fields up by name in the journal,
 * header and rows sets.
 */
#pragma once
// The posting context that TRegister::PostDocument keeps for its row steps.

#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterValues.h"

#include <map>

struct TRegister::TContext
{
    TRegisterDocument Doc;
    int DocId = 0;
    bool Credit = false, Transfer = false, InExp = false, OutExp = false;
    QString KagName, ScladText;
    int SourceMovementId = 0;
    bool SecondCall = false;
    int RowNumber = 0;
    // The row key.
    int Item = 0, LegalEntity = 0, Warehouse = 0, Person = 0, Account = 0, Kbk = 0;
    QString IFin;
    double UnitCost = 0;
    QDate PostDate;
    QString PostNum;
    int ChosenCard = 0, Supplier = 0, Contract = 0;
    QDate InUse;
    QString Gtd, Country, Method;
    bool ReturnFromUse = false;
    int LastMovementId = 0;
    // The columns of the sets the register copies whole records between, by set.
    std::map<const TDnDataSet*, uRegisterValues::TColumnFields> ColumnFields;
    // The map is keyed by address alone, so a found entry is reused only if it still describes the
    // set. Otherwise it is replaced in place, and a reference returned earlier for that set then
    // shows the new columns.
    const uRegisterValues::TColumnFields& ColumnsOf(TDnDataSet* set)
    {
        auto it = ColumnFields.find(set);
        if (it == ColumnFields.end() || !it->second.Describes(set))
            it = ColumnFields.insert_or_assign(set, uRegisterValues::TColumnFields(set)).first;
        return it->second;
    }

    cds::Value J(const QString& key) const { return uRegisterValues::Field(Doc.Journal, key); }
    cds::Value H(const QString& key) const { return uRegisterValues::Field(Doc.Header, key); }
    cds::Value R(const QString& key) const { return uRegisterValues::Field(Doc.Rows, key); }
    bool SecondPass() const { return Transfer && SourceMovementId != 0; }
    // Ignores SourceMovementId, so it can hold together with SecondPass: Transfer true, Credit
    // false and SourceMovementId 7 satisfy both.
    bool AddingTransferPass() const { return Transfer && !Credit; }
};
