#pragma once
// The records of a journal of documents as the cash and strict-forms reports read them: the journal
// and the document kinds found by their keys in their catalogues, the records of one journal in a
// period (bound dates, one legal entity or all), and the headers of one document kind found by the
// record they belong to.

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class TDnDataSet;

// The ids of the element rows of a catalogue ("СПРАВОЧНИК.ДОКУМЕНТЫ", "СПРАВОЧНИК.ЖУРНАЛЫ") whose
// `KIND_` is the key; empty when none.
QSet<int> CatalogueIdsByKind(const QString& table, const QString& kind);
// The first of them, 0 when none.
int CatalogueIdByKind(const QString& table, const QString& kind);

// One record of "ЖУРНАЛ.ДОКУМЕНТЫ".
struct TJournalRecord
{
    int Id = 0;
    int Kind = 0;          // IDCODE_: the document kind
    int LegalEntity = 0;
    int Counterparty = 0;
    QDate Date;
    QString Time;
    QString Number;
    QString IFin;
    double Sum = 0;
    double Vat = 0;
    bool VatIncluded = true;
    bool Posted = false;
    bool Deleted = false;
};

// The records of the journal of the key dated `from`..`to` (an invalid date leaves that end open),
// of one legal entity (0: all), in the order of date and time, or of date and number. `found` tells
// whether the journal is in the catalogue; without it nothing is read.
std::vector<TJournalRecord> ReadJournalRecords(const QString& journalKey, int legalEntity, const QDate& from, const QDate& to,
                                               bool byNumber, bool* found = nullptr);

// The rows of one document table ("ДОКУМЕНТ.<kind>", "ДОК.ТАБЛИЦА.<kind>") read once, found by the
// journal record they belong to (`CONNECT_`).
class TDocumentRows
{
public:
    explicit TDocumentRows(const QString& tableKey);
    ~TDocumentRows();
    bool IsOpen() const { return FOpen; }
    // The first row of the record made current; false when it has none.
    bool Find(int recordId);
    // The rows of the record in their order (`NPP_` then `ID_`), each made current in turn.
    int Count(int recordId) const;
    bool Go(int recordId, int n);
    cds::Value Value(const QString& key) const;
    int Id(const char* key) const;
    double Number(const char* key) const;
    QString Text(const char* key) const;

private:
    std::unique_ptr<TDnDataSet> FSet;
    bool FOpen = false;
    QHash<int, std::vector<int>> FRows;   // record -> positions of its rows (record numbers from 1)
};
