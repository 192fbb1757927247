#pragma once
// The provider of the client data set over a dBASE folder: a data set filled from a SELECT
// of the folder's SQL subset, and its change log written back to the table of that SELECT.
// Inside the folder's transaction the changes wait for its commit; outside it every sending
// commits what was written when it ends.
#include "platform/cds/uCdsProvider.h"
#include "platform/dbase/uDbfDatabase.h"
#include <QHash>

namespace dbase {

class TDbfProvider : public cds::Provider
{
public:
    explicit TDbfProvider(TDbfDatabase& database);
    ~TDbfProvider() override;

    cds::FieldDefs OpenStatement(const QString& statement) override;
    bool Fetch(int maxRows, cds::RowSink& sink) override;
    void CloseStatement() override;

    void BeginApply(const cds::Delta& delta) override;
    void ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record) override;
    void EndApply(const cds::ApplyResult& result) override;

    // The table that changes are written to; by default the one of the last SELECT.
    void SetTableName(const QString& name) { FTableName = name; }
    const QString& TableName() const { return FTableName; }
    TDbfDatabase& Database() const { return FDatabase; }

private:
    TDbfTransaction& Transaction();
    QString KeyText(const cds::Delta& delta, const cds::DeltaRecord& rec, bool oldValues) const;
    QString RecordKeyText(const TDbfRecord& rec) const;
    uint32_t Locate(const cds::Delta& delta, const cds::DeltaRecord& rec);
    // Through an index over the one key field; usable tells whether there was one.
    uint32_t LocateByIndex(const cds::DeltaRecord& rec, const QString& keyText, bool& usable);
    void BuildKeyMap();

    TDbfDatabase& FDatabase;
    std::unique_ptr<TDbfQuery> FQuery;
    QString FTableName;
    TDbfTable* FTable = nullptr;
    std::unique_ptr<TDbfTransaction> FOwnTransaction;
    std::vector<int> FFieldOf;       // table field of each delta column, -1 when none
    std::vector<int> FKeyColumns;    // delta columns that identify a record
    std::vector<int> FKeyFields;     // their table fields
    bool FKeyMapBuilt = false;
    QHash<QString, std::vector<uint32_t>> FKeyMap;
};

} // namespace dbase
