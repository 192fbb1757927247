#pragma once
// Issue documents of materials written straight into their tables by statements (the journal row,
// the header and the lines) in one transaction, for the tests and benchmarks that need more of them
// than posting writes quickly. Ids are the caller's; a header takes its document's id.

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"

#include <QDate>

class TIssueDocumentWriter
{
public:
    TIssueDocumentWriter() : Storage(DnDataContext()->Storage())
    {
        auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
        Journal = QStringLiteral("INSERT INTO %1 (ID_, IDURL_, DOCDATE_, DOCNUM_, IDCODE_, ISPOST_, IDHOPER_) VALUES (?, ?, ?, ?, ?, '1', ?)")
                      .arg(table("ЖУРНАЛ.ДОКУМЕНТЫ"));
        Header = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDSCLAD_, IDMOL_) VALUES (?, ?, ?, ?)").arg(table("ДОКУМЕНТ.ВЫБЫТИЕ_МПЗ"));
        Lines = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, NPP_, IDNOM_, IDLK_, COL_, SUMED_, SUMSEB_, IDACCBS_, IDACCKS_) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(table("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"));
    }

    // A posted document of the kind and operation, by the warehouse's person.
    void Document(int id, int entity, const QDate& date, const QString& number, int kind, int operation, int warehouse, int person)
    {
        Storage->ExecSQLParams(Journal, {QVariant(id), QVariant(entity), QVariant(date), QVariant(number), QVariant(kind), QVariant(operation)});
        Storage->ExecSQLParams(Header, {QVariant(id), QVariant(id), QVariant(warehouse), QVariant(person)});
    }

    // A line giving a quantity of a material at a price to an employee, from the stock account to the expense.
    void Line(int id, int document, int npp, int item, int employee, double quantity, double price, int stock, int expense)
    {
        Storage->ExecSQLParams(Lines, {QVariant(id), QVariant(document), QVariant(npp), QVariant(item), QVariant(employee), QVariant(quantity),
                                       QVariant(price), QVariant(quantity * price), QVariant(stock), QVariant(expense)});
    }

    void Commit()
    {
        if (Storage->InTransaction())
            Storage->Commit();
    }

private:
    TDnStorage* Storage;
    QString Journal, Header, Lines;
};
