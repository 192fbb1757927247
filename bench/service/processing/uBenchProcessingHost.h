#pragma once
// The documents configuration the processing benchmarks run on: made in a folder of their own
// (a database file on Firebird, a folder on dBASE), with every right granted, and the year of the
// bookkeeping totals set.

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "tDocumentsHost.h"

#include <QDate>
#include <memory>

// The location of the storage of that kind in the folder: `file` on Firebird, "dbf" on dBASE.
inline QString BenchLocation(const QString& folder, const QString& kind, const QString& file)
{
    return folder + QLatin1Char('/') + (kind == QLatin1String("DBF") ? QStringLiteral("dbf") : file);
}

// A pristine configuration at the location with every right granted; null when it was not made.
inline std::unique_ptr<tDocumentsHost::TDocumentsHost> OpenBenchHost(const QString& kind, const QString& location)
{
    auto host = std::make_unique<tDocumentsHost::TDocumentsHost>(kind, location);
    if (!host->Open(true))
        return nullptr;
    host->ReadRightHook = nullptr;
    host->WriteRightHook = nullptr;
    host->FullRightsHook = nullptr;
    return host;
}

// The bookkeeping totals kept for the one year.
inline void SetBenchTotalsYear(tDocumentsHost::TDocumentsHost& host, int year)
{
    TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet"));
    options->Edit();
    options->SetFieldValue(QStringLiteral("_BDATEITOG_"), cds::Value(QDate(year, 1, 1)));
    options->SetFieldValue(QStringLiteral("_EDATEITOG_"), cds::Value(QDate(year, 12, 31)));
    options->Post();
    options->ApplyUpdates(false);
}

// A table of the key opened empty, for rows appended and sent in one go.
inline std::unique_ptr<TDnDataSet> OpenForAppending(const QString& key)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, key);
    set->AddCondition(SqlText::Nothing(), true);
    set->Open();
    return set;
}

// Ends a document appended to the journal: its record marked posted and not deleted and sent to the
// set, then its empty header linked to it; the document's id.
inline int PostAppendedDocument(TDnDataSet& journal, TDnDataSet& header)
{
    journal.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    journal.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
    journal.Post();
    const int id = int(journal.GetFieldValue(QStringLiteral("_ID_")).toInt());
    header.Insert();
    header.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    header.Post();
    return id;
}
