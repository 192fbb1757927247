#pragma once
// The data sets of documents kept for the next document of their table: a document's journal
// record, header, rows and extra tables are made once per kind (the dictionary's columns, the
// field objects, the lookup sets) and handed from one document to the next, which opens them
// anew by its own key. A set comes back only as it was prepared: every change saved, its fields,
// lookups, filters and indexes as they were made, nothing else listening to it, its database
// the one connected and the shared sets its lookups read still the console's. The pool belongs
// to the running console and goes with it.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class TDnDataSet;

class TDocumentSetPool : public QObject
{
    Q_OBJECT
public:
    // The pool of the running console; none without a console.
    static TDocumentSetPool* Instance();

    // A set of the table with those lookups kept from an earlier document, handed to owner
    // without a condition and with its lookup sets to be read again; none when none is kept.
    TDnDataSet* Take(const QString& tableKey, bool gridLookups, bool allLookups, QObject* owner);
    // Notes a set opened for a document as prepared: what it is like now is what it must be
    // like when it comes back. A set taken from the pool keeps what was noted when it was made.
    static void NotePrepared(TDnDataSet* set);
    // The set goes to the pool when it is as it was prepared; it is deleted otherwise.
    static void Give(TDnDataSet* set);

private:
    explicit TDocumentSetPool(QObject* owner);
    QHash<QString, QList<TDnDataSet*>> FIdle;   // children of the pool
};
