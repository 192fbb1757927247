#pragma once
// The stock reports that are not grouped sheets: the stock card (per card an opening line, the
// movements with a running balance and a closing line; cards of fixed assets break also on the
// warehouse and the person), the price list (category, group and item lines in their order) and
// the stores issue sheet (the account pairs on the first sheet, then a table with a column per
// material issued).

#include <QString>

#include <memory>

class TDNReport;
class TDnDataSet;

// A reference book by its key: the console's cached copy, or the book read once for the run when the
// console keeps none (cached false: always read, restricted to the connect id).
class TBookLookup
{
public:
    TBookLookup(const QString& tableKey, int connectId, bool cached);
    ~TBookLookup();
    // Stands on the record of the id; false when there is none.
    bool Locate(int id);
    // A field of the current record as trimmed text.
    QString Text(const QString& key);
    bool HasField(const QString& column);

private:
    QString Key;
    int ConnectId = -1;
    bool Cached = true;
    std::unique_ptr<TDnDataSet> Own;
    bool Tried = false;
    TDnDataSet* Set();
};

void FillStockCard(TDNReport& report);
void FillPriceList(TDNReport& report);
void FillStoresIssueSheet(TDNReport& report);

// Registers the three routines with the report engine, with their sections and values.
void RegisterStockCards();
