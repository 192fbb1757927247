#pragma once
// The rows of one reference book held in memory for the template check: read from a template
// file of a template set or from the configuration's database, with the values compared and
// copied by the rules of the check (text as text, numbers as numbers, dates as dates, a null
// equal to the empty value of its type; references through the code of the referenced row).

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TDnDataSet;
namespace cds { class ClientDataSet; }

struct TRefBookRows
{
    QStringList Columns;                          // upper-case column names, in file order
    std::vector<std::vector<cds::Value>> Rows;
    QHash<qint64, int> ById;                      // ID_ -> row index

    int Column(const QString& name) const { return Columns.indexOf(name.toUpper()); }
    cds::Value Value(int row, const QString& name) const;
    QString Text(int row, const QString& name) const;   // trimmed on the right, null as ""
    qint64 Id(int row) const { return Value(row, QStringLiteral("ID_")).toInt(); }
    // Every row of the client data set (its data fields).
    void ReadFrom(cds::ClientDataSet& set);
    // The rows whose CONNECT_ is the id (all rows when the id is -1 or there is no CONNECT_).
    void KeepConnect(qint64 connectId);
    // The rows whose integer column holds the value (the rows of one owner), as a book of their own.
    TRefBookRows Subset(const QString& column, qint64 value) const;
    // The row indexes by the value of an integer column, and the rows of such a list as a book.
    QHash<qint64, std::vector<int>> GroupBy(const QString& column) const;
    TRefBookRows Pick(const std::vector<int>& rows) const;
    // The row of a code (trimmed, as stored), -1 when none; with an owner only a row of that
    // OWNER_. The index is made on the first call.
    int FindCode(const QString& code, qint64 owner = -1) const;

private:
    mutable QMultiHash<QString, int> FByCode;
    mutable bool FIndexed = false;
    void Reindex();
};

namespace RefBookRows {

// The console's chart-of-accounts copy switched off while it lives (the chart is then read from
// and written to the database), restored afterwards.
class TChartCopyOff
{
public:
    TChartCopyOff();
    ~TChartCopyOff();
    TChartCopyOff(const TChartCopyOff&) = delete;
    TChartCopyOff& operator=(const TChartCopyOff&) = delete;

private:
    bool FWas = false;
};

// An enumeration's key ("ПЕРЕЧИСЛЕНИЕ.…"): its values are rows of the shared table of enumerations,
// connected to the enumeration's catalogue row; it has no table of its own.
bool IsEnumerationKey(const QString& tableKey);
// The name (without ".CDS") of a book's file in a template set: the physical code of the book's
// table when the book has a table of its own, else the book's code in the catalogue (a book kept
// in a shared table, an enumeration). References between books resolve through these names.
QString TemplateFileCode(const QString& tableKey, const QString& catalogueCode, const QString& sharedTableKey);
// A template file of a template set read whole; false with the reason when it cannot be.
bool ReadTemplateFile(const QString& fileName, TRefBookRows& rows, QString* error);
// The rows of a table of the configuration's database (connect id as TDnDataSet takes it).
bool ReadDatabaseTable(const QString& tableKey, int connectId, TRefBookRows& rows);
// The value of a plain column in the form that two configurations compare: type "N" a number,
// "D" an ISO date, "L" a flag "1"/"0", other types the text trimmed on the right; a null is the
// empty value of its type.
QString ComparableText(const cds::Value& value, const QString& type);

}  // namespace RefBookRows
