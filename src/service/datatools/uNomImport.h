#pragma once
// The import of nomenclature groups and items from a ";"-separated text file: a line of two fields
// is a group (code; name), of three an item (code; group code; name); other lines are skipped.
// Square brackets become round ones before the split; codes are trimmed. Only what is missing is
// added: groups at the top level, items under the group of their code (at the top when the group is
// not there). Changes are written in batches of more than 90.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDnDataSet;

class TNomImport
{
public:
    TNomImport();
    ~TNomImport();

    // The fields of a line: brackets turned round, split at ";".
    static QStringList SplitLine(const QString& line);

    // Opens the book; false with Error when it cannot be read.
    bool Open();
    // Applies the lines in order; line numbers from 1 go to the progress, each written count to the
    // batch report. False with Error when a batch cannot be written (what was written stays).
    bool ImportLines(const QStringList& lines);
    std::function<void(int lineNo)> Progress;
    std::function<void(int written)> Written;
    QString Error;
    int WrittenCount() const { return FWritten; }

private:
    std::unique_ptr<TDnDataSet> FBook;
    QHash<QString, int> FGroups;                 // top-level group code -> id
    QHash<QString, bool> FItems;                 // "<parent id>|<code>" of items
    int FWritten = 0;
    bool ImportLine(const QString& line);
    bool Flush();
};
