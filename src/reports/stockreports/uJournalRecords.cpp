/*
 * Reads a journal's records into plain structures and gives access to the rows of a document table
 * by the record they belong to. ReadJournalRecords finds the journal's id by its key in the
 * catalogue, opens that journal with the conditions on legal entity and dates, and sorts what it
 * read. TDocumentRows reads its table once and remembers the positions of each record's rows; Find
 * or Go then moves the data set to a row, and Value, Id, Number and Text read from wherever it
 * stands.
 */
#include "reports/stockreports/uJournalRecords.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"

#include <algorithm>

namespace {

// Document numbers compared as numbers when both are whole numbers ("2" before "10"), else as texts.
bool NumberLess(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const qlonglong na = a.toLongLong(&okA), nb = b.toLongLong(&okB);
    // Equal numbers written differently, such as "07" and "7", fall through to the text comparison
    // and so still have a fixed order.
    if (okA && okB && na != nb)
        return na < nb;
    return a < b;
}

QString TrimmedText(TDnDataSet& set, const QString& key)
{
    return set.GetFieldValue(key).toString().trimmed();
}

}  // namespace

QSet<int> CatalogueIdsByKind(const QString& table, const QString& kind)
{
    QSet<int> ids;
    TDnDataSet set(nullptr, table);
    if (!set.IsReady)
        return ids;
    set.AddCondition(set.TextTerm(QStringLiteral("KIND_"), kind), true);
    if (!set.Open())
        return ids;
    // The key is compared again on the trimmed text, so a row the condition lets through is taken
    // only on an exact match. Rows with "0" in _ELEMENT_ are left out.
    for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
        if (TrimmedText(set, QStringLiteral("_KIND_")) == kind && TrimmedText(set, QStringLiteral("_ELEMENT_")) != QStringLiteral("0"))
            ids.insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
    // 0 stands for "none" in CatalogueIdByKind, so it must not be among the ids.
    ids.remove(0);
    return ids;
}

int CatalogueIdByKind(const QString& table, const QString& kind)
{
    const QSet<int> ids = CatalogueIdsByKind(table, kind);
    // A QSet has no fixed order, so the smallest id is taken to give the same answer on each call.
    return ids.isEmpty() ? 0 : *std::min_element(ids.begin(), ids.end());
}

std::vector<TJournalRecord> ReadJournalRecords(const QString& journalKey, int legalEntity, const QDate& from, const QDate& to,
                                               bool byNumber, bool* found)
{
    std::vector<TJournalRecord> records;
    const int journal = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), journalKey);
    // Set before the early returns, so the caller can tell a journal missing from the catalogue
    // (false) from one that has no records or does not open (true with an empty result).
    if (found)
        *found = journal != 0;
    if (journal == 0)
        return records;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), journal);
    if (!set.IsReady)
        return records;
    if (legalEntity != 0)
        set.AddCondition(set.IdTerm(QStringLiteral("IDURL_"), legalEntity));
    // The dates go in as bound values.
    if (from.isValid())
        set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(from), QStringLiteral(">="));
    if (to.isValid())
        set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(to), QStringLiteral("<="));
    if (!set.Open())
        return records;
    records.reserve(size_t(set.RecordCount()));
    for (set.First(); !set.ctClientDataSet1->Eof(); set.Next()) {
        TJournalRecord r;
        r.Id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        r.Kind = RefIdOf(set.GetFieldValue(QStringLiteral("_IDCODE_")));
        r.LegalEntity = RefIdOf(set.GetFieldValue(QStringLiteral("_IDURL_")));
        r.Counterparty = RefIdOf(set.GetFieldValue(QStringLiteral("_IDKAG_")));
        const cds::Value date = set.GetFieldValue(QStringLiteral("_DOCDATE_"));
        r.Date = date.isNull() ? QDate() : date.toDate();
        // A year before 1900 is treated as no date. Such records come first in the sorting below,
        // since an invalid QDate is less than a valid one.
        if (r.Date.isValid() && r.Date.year() < 1900)
            r.Date = QDate();
        r.Time = TrimmedText(set, QStringLiteral("_DOCTIME_"));
        r.Number = TrimmedText(set, QStringLiteral("_DOCNUM_"));
        r.IFin = TrimmedText(set, QStringLiteral("_IFIN_"));
        r.Sum = set.GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
        r.Vat = set.GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble();
        // The two flags treat an empty field differently: VAT counts as included unless the field
        // is "0", while a record is posted only when its field is "1".
        r.VatIncluded = TrimmedText(set, QStringLiteral("_ISVTCNDS_")) != QStringLiteral("0");
        r.Posted = TrimmedText(set, QStringLiteral("_ISPOST_")) == QStringLiteral("1");
        r.Deleted = TrimmedText(set, QStringLiteral("_DEL_")) == QStringLiteral("1");
        records.push_back(r);
    }
    // By number, the time plays no part; otherwise the number only decides between records of the
    // same date and time. Records equal in all of these keep the order they were read in.
    std::stable_sort(records.begin(), records.end(), [byNumber](const TJournalRecord& a, const TJournalRecord& b) {
        if (a.Date != b.Date)
            return a.Date < b.Date;
        if (byNumber)
            return NumberLess(a.Number, b.Number);
        if (a.Time != b.Time)
            return a.Time < b.Time;
        return NumberLess(a.Number, b.Number);
    });
    return records;
}

TDocumentRows::TDocumentRows(const QString& tableKey) : FSet(std::make_unique<TDnDataSet>(nullptr, tableKey))
{
    if (!FSet->IsReady || !FSet->Open())
        return;
    FOpen = true;
    struct TRow
    {
        int Record, Order, Id, Position;
    };
    std::vector<TRow> rows;
    int position = 0;
    // Not each table has the NPP_ field. Without it the order is 0 for all rows, and the rows of a
    // record are sorted by id alone.
    const bool ordered = FSet->ctClientDataSet1->FindField(QStringLiteral("NPP_")) != nullptr;
    for (FSet->First(); !FSet->ctClientDataSet1->Eof(); FSet->Next())
        rows.push_back({RefIdOf(FSet->GetFieldValue(QStringLiteral("_CONNECT_"))),
                        ordered ? int(FSet->GetFieldValue(QStringLiteral("_NPP_")).toInt()) : 0,
                        RefIdOf(FSet->GetFieldValue(QStringLiteral("_ID_"))), ++position});
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        return a.Record != b.Record ? a.Record < b.Record : a.Order != b.Order ? a.Order < b.Order : a.Id < b.Id;
    });
    // The rows are already sorted by record, order and id, so appending them gives each record its
    // list in the right order.
    for (const TRow& r : rows)
        FRows[r.Record].push_back(r.Position);
}

// Defined here because the header only declares TDnDataSet, and the unique_ptr needs the complete
// type to delete it.
TDocumentRows::~TDocumentRows() = default;

bool TDocumentRows::Find(int recordId)
{
    return Go(recordId, 0);
}

int TDocumentRows::Count(int recordId) const
{
    const auto it = FRows.constFind(recordId);
    return it == FRows.constEnd() ? 0 : int(it->size());
}

bool TDocumentRows::Go(int recordId, int n)
{
    const auto it = FRows.constFind(recordId);
    // `n` counts from 0, so a record with 3 rows accepts 0 to 2. On false the data set stays on
    // its former row, and the reading methods would return values of that row.
    if (!FOpen || recordId == 0 || it == FRows.constEnd() || n < 0 || n >= int(it->size()))
        return false;
    FSet->ctClientDataSet1->SetRecNo((*it)[size_t(n)]);
    return true;
}

cds::Value TDocumentRows::Value(const QString& key) const
{
    return FSet->GetFieldValue(key);
}

int TDocumentRows::Id(const char* key) const
{
    return RefIdOf(Value(QString::fromLatin1(key)));
}

double TDocumentRows::Number(const char* key) const
{
    return Value(QString::fromLatin1(key)).toDouble();
}

QString TDocumentRows::Text(const char* key) const
{
    return Value(QString::fromLatin1(key)).toString().trimmed();
}
