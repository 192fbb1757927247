#pragma once
// Snapshots of the books a reporting-form run looks into: the analytics books
// of the accounts, the KOSGU book and the budget classification. Read once per
// run, walked in memory.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class TVNOBook
{
public:
    struct TRow
    {
        int Parent = 0;
        bool Element = true;
        QString Code, Descr, Klass;
    };
    // Reads the rows of a book by its table key; false when it cannot be read.
    bool Load(const QString& tableKey);
    QString TableKey() const { return FKey; }
    const TRow* Find(int id) const;
    int IdByCode(const QString& code) const;
    // True when the element is the group or lies under it.
    bool IsInGroup(int id, int group) const;
    // The elements of an id: itself for an element, every element under it for a
    // group.
    QList<int> ElementsOf(int id) const;
    // The ids of the rows whose column holds one of the values; false when the
    // column is not one of the book's (or the book cannot be read).
    bool IdsWhere(const QString& column, const QSet<qint64>& values, QSet<int>& ids) const;

private:
    QString FKey;
    QHash<int, TRow> FRows;
    QHash<QString, int> FByCode;
    QHash<int, QList<int>> FChildren;
};

// The books of a run by catalogue id of the analytic kind, read when first
// asked for.
class TVNOBooks
{
public:
    // The book of an analytic kind (a catalogue id), null when there is none.
    const TVNOBook* ByKind(int kind);
    const TVNOBook* ByKey(const QString& tableKey);
    // The table key of a catalogue id.
    QString KeyOfKind(int kind);
    void Clear();

private:
    QHash<QString, TVNOBook*> FBooks;
    QHash<int, QString> FKeys;
    std::vector<std::unique_ptr<TVNOBook>> FStore;
};
