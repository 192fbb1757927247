// The plain Firebird client API used the best way, as the reference our layer is measured
// against: one attachment, prepared statements with fixed buffers, no allocation per row.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>

namespace bFbPlainApi {

// Stops the benchmark run with the status vector's text when a call failed.
void Check(const ISC_STATUS* status, const char* what);

// Attaches in UTF8, dialect 1, through the embedded engine (as TFbDatabase does).
isc_db_handle Attach(const std::string& path, const char* user);
void Detach(isc_db_handle& db);
isc_tr_handle Start(isc_db_handle& db);
void Commit(isc_tr_handle& tr);

// What a reader of the rows gets: every value decoded as the data set keeps it (numbers,
// scaled numbers as doubles, texts in UTF-16 without the blanks that pad CHAR columns,
// dates and times as days and milliseconds).
struct TFetchTotals {
    std::int64_t Rows = 0;
    std::int64_t Nulls = 0;
    std::int64_t Chars = 0;
    double Sum = 0;
};

// Prepares `sql`, opens its cursor and decodes every row into the same reused buffers.
TFetchTotals FetchAll(isc_db_handle& db, isc_tr_handle& tr, const char* sql);

}  // namespace bFbPlainApi
