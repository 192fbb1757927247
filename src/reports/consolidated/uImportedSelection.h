#pragma once
// The selection of imported documents that every consolidated report over the documents of
// subordinate institutions starts with: the posted journal records of one interchange kind (by
// legal entity, institution or a group of them, the institutions of one kind, a period or one
// date), the documents taken from them (the latest of each institution, every document of its
// latest date, or all), and their rows read once with the report's row conditions. Every value
// of a condition reaches the database bound or as a whole number written by us; a list of ids
// is read a thousand at a time.
//
// TImportedSums keeps the report rows of a computation by their full key in memory, adds amounts
// in fixed point (ten-thousandths) and writes the rows into the report table at the end.

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <map>
#include <vector>

class TDnDataSet;

namespace Consolidated {

// A journal record of an imported document.
struct TImportedDocument
{
    int Id = 0;
    int Institution = 0;   // IDKAG_: the sending institution
    int Basis = 0;         // IDDOCOSN_: the document it corrects
    QDate Date;
    QString Time;
    QString Number;
};

// A counterparty of the book: an institution, a supplier or a group of them.
struct TParty
{
    int Id = 0, Parent = 0;
    bool Element = true;
    QString Code, Name, PrintName, Kind;
};

// The counterparties book read once.
class TPartyBook
{
public:
    TPartyBook();
    const TParty* Find(int id) const;
    // The elements under a group, at any depth; the id itself when it is an element or unknown.
    QList<int> ElementsOf(int id) const;
    // Elements whose KIND_ is the kind.
    QList<int> ElementsOfKind(const QString& kind) const;
    // The print name (the name when the print name is empty).
    QString PrintName(int id) const;

private:
    QHash<int, TParty> FParties;
    QHash<int, QList<int>> FChildren;
};

// The id of a document kind of the catalogue; 0 when the kind is not there.
int ImportedKindId(const QString& kind);

// What selects the journal records.
struct TImportedQuery
{
    QString Kind;
    int LegalEntity = 0;
    // The institutions: an empty list selects nothing; no list (Restricted false) selects all.
    bool Restricted = false;
    QList<int> Institutions;
    // Institutions of one kind (Restricted to them) or of every other kind (Excluded).
    bool Excluded = false;
    QList<int> ExcludedInstitutions;
    QDate From, To, On;
    QString Ifin;   // the journal's source of financing, when not empty
    bool WithTime = true;   // the order: with DOCTIME_ or without it
};

// The records of the query, ordered by institution, date, (time,) number and id. False when the
// kind is not in the catalogue.
bool SelectImportedDocuments(const TImportedQuery& query, std::vector<TImportedDocument>& documents);
// The latest document of each institution (the records are in the order of the selection).
std::vector<TImportedDocument> LatestPerInstitution(const std::vector<TImportedDocument>& documents);
// Every document of each institution dated on the date of its latest one.
std::vector<TImportedDocument> LatestDatePerInstitution(const std::vector<TImportedDocument>& documents);
QList<int> DocumentIds(const std::vector<TImportedDocument>& documents);

// Row conditions: equal ids, id lists and texts, each bound or written as whole numbers.
struct TRowConditions
{
    std::vector<std::pair<QString, int>> Equal;
    std::vector<std::pair<QString, QList<int>>> In;
    std::vector<std::pair<QString, QString>> Text;
};

// The rows of documents of one kind: the columns asked for, by row, in the order read.
class TImportedRows
{
public:
    QStringList Columns;
    std::vector<std::vector<cds::Value>> Values;
    int Count() const { return int(Values.size()); }
    int Column(const QString& name) const { return FColumnIndex.value(name, -1); }
    double Num(int row, const QString& column) const;
    int Id(int row, const QString& column) const;
    QString Text(int row, const QString& column) const;
    // The rows of a document, in the order read.
    const std::vector<int>& RowsOf(int document) const;
    void Index();

private:
    QHash<int, std::vector<int>> FByDocument;
    QHash<QString, int> FColumnIndex;
};

// The roubles of a consumption row: its SUMFRUB_, or SUMFNAT_ x SUMTAX_ when that is 0.
double FactRoubles(const TImportedRows& rows, int row);

// Reads the rows of the documents (CONNECT_ in the ids) with the conditions. The columns are
// the physical names ("SUM_"); CONNECT_ is always read.
// With append the rows read are added to those already there.
bool ReadImportedRows(const QString& kind, const QList<int>& documents, const TRowConditions& conditions,
                      const QStringList& columns, TImportedRows& rows, bool append = false);

// Amounts in fixed point.
qint64 Fixed(double amount);
double Unfixed(qint64 amount);

// Report rows by their full key.
class TImportedSums
{
public:
    struct TRow
    {
        std::vector<cds::Value> Key;
        QHash<QString, cds::Value> Texts;
        std::map<QString, qint64> Sums;
        void Add(const QString& column, double amount) { Sums[column] += Fixed(amount); }
        double Sum(const QString& column) const;
    };
    explicit TImportedSums(const QStringList& keyColumns) : KeyColumns(keyColumns) {}
    QStringList KeyColumns;
    // The row of the key; created with its key when missing (created is set then).
    TRow& At(const std::vector<cds::Value>& key, bool* created = nullptr);
    TRow* Find(const std::vector<cds::Value>& key);
    int Count() const { return int(FRows.size()); }
    const std::vector<TRow>& Rows() const { return FRows; }
    // Writes every row into the report table (keys, texts, sums).
    void Write(TDnDataSet& table) const;

private:
    static QString KeyText(const std::vector<cds::Value>& key);
    std::vector<TRow> FRows;
    QHash<QString, int> FIndex;
};

// The run of a consolidated report: its parameters, progress with break, the message list.
class TImportedRun
{
public:
    explicit TImportedRun(TDnDataSet* params) : Params(params) {}
    TDnDataSet* Params = nullptr;
    // The workplace: 0 a head organisation.
    int OrgType = 0;
    // Shows a step; false once the user broke the run.
    std::function<bool(const QString&)> Progress;
    // A line for the main window's message list.
    std::function<void(const QString&)> Message;
    QStringList Messages;

    int Id(const char* key) const;
    QDate Date(const char* key) const;
    QString Text(const char* key) const;
    bool Flag(const char* key) const;
    // A progress step; throws EAbort once broken.
    void Step(const QString& text);
    void Say(const QString& line);
    // The institution parameter as the selection's restriction: a group gives its elements
    // (none for an empty group), an element itself; 0 gives no restriction.
    void RestrictInstitutions(TImportedQuery& query, int id, bool expandGroups = true) const;
    const TPartyBook& Parties();

private:
    std::unique_ptr<TPartyBook> FParties;
};

// "dd.MM.yyyy"
QString ShortDate(const QDate& date);
// The amount as "# ##.00" (blanks grouping the thousands).
QString GroupedAmount(double amount);
// Whole days since 30 December 1899.
int DayNumber(const QDate& date);

}  // namespace Consolidated
