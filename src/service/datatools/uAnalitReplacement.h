#pragma once
// TAnalitReplacement: one element of a reference book (a counterparty, or in budget mode a budget
// classification code) replaced by another everywhere in the database, without a screen. Every
// table of the data dictionary is searched: the columns that refer to the book (their referenced
// table key exactly the book's), the analytics of accounts whose subconto at that level is the book,
// and the owner column of the books subordinate to it. The protocol tables, the working table and
// the tables whose physical name begins with "REP" are left alone. Each table's changes go in one
// transaction, written in batches inside it; a failure ends the run with its reason in Error, what
// earlier tables received staying written.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TAppConsole;

class TAnalitReplacement
{
public:
    // code "KAG" (counterparties) or "KBK" (budget classification codes).
    TAnalitReplacement(TAppConsole& console, const QString& code, qint64 oldId, qint64 newId);

    static QString BookKeyOf(const QString& code);
    // "Замена КАГ  ID <old> на <new>": the run's title in the protocol.
    QString Title() const;

    std::function<void(const QString& line)> OnMessage;
    std::function<void(const QString& description, int position, int maximum)> OnTable;
    std::function<void(int position, int maximum)> OnRows;

    bool Run();
    QString Error;
    QStringList Lines;      // the lines given to the message list
    int RowsChanged = 0;

    // The columns of a table that may hold the element (the dictionary's view); empty for a table
    // that is left alone.
    QStringList CandidateColumns(const QString& tableKey, const QString& physicalName);

private:
    TAppConsole& FConsole;
    QString FCode;
    QString FBookKey;
    int FCatalogueId = 0;
    qint64 FOld = 0, FNew = 0;
    QHash<qint64, int> FPositions;          // account -> level of the book (0: none)
    QHash<QString, qint64> FCatalogueOwners; // table key of a book -> owner book's catalogue id

    void Message(const QString& line);
    int SubcontoPositionOfBook(qint64 accountId) const;
    bool ReplaceInTable(const QString& tableKey, const QStringList& columns);
    // The same on a database engine: per column the rows found and changed by statements with the
    // ids bound, in the table's transaction.
    bool ReplaceBySql(const QString& tableKey, const QString& tableName, const QStringList& columns);
};
