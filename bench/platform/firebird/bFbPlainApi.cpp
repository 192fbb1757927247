/*
 * Thin wrappers over the isc_ calls that report through a local status vector, which goes to
 * Check; an error there ends the process, so callers need no error handling of their own. Handles
 * are passed by reference because the client library writes to them and clears them on commit and
 * detach. The order is Attach, Start, the statements, Commit, Detach, as a database cannot be
 * detached while a transaction is active.
 */
#include "bench/platform/firebird/bFbPlainApi.h"

#include <QStringDecoder>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace bFbPlainApi {

constexpr int kIscDateOffset = 2400001;  // Julian day of Firebird's day 0
constexpr std::int64_t kMsPerDay = 86400000;

// A vector that starts with 1 and a nonzero code holds an error; anything else returns quietly.
// fb_interpret moves p on by one message per call and returns 0 after the last.
void Check(const ISC_STATUS* status, const char* what)
{
    if (status[0] == 1 && status[1] != 0) {
        const ISC_STATUS* p = status;
        char buf[512];
        std::fprintf(stderr, "%s:", what);
        while (fb_interpret(buf, sizeof buf, &p) > 0)
            std::fprintf(stderr, " %s", buf);
        std::fprintf(stderr, "\n");
        std::abort();
    }
}

isc_db_handle Attach(const std::string& path, const char* user)
{
    std::string dpb;
    dpb += char(isc_dpb_version1);
    // An entry is a tag, one length byte and the value, so a value may have at most 255 bytes.
    auto add = [&](char tag, const std::string& v) {
        dpb += tag;
        dpb += char(v.size());
        dpb += v;
    };
    add(isc_dpb_user_name, user);
    add(isc_dpb_lc_ctype, "UTF8");
    dpb += char(isc_dpb_sql_dialect);
    dpb += char(4);
    const std::int32_t dialect = 1;
    dpb.append(reinterpret_cast<const char*>(&dialect), 4);
    // Limits the client library to the embedded engine, leaving out the remote provider.
    add(isc_dpb_config, "Providers=Engine12");
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_attach_database(st, short(path.size()), path.c_str(), &db, short(dpb.size()), dpb.data());
    Check(st, "attach");
    return db;
}

void Detach(isc_db_handle& db)
{
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &db);
    Check(st, "detach");
}

// Reads see the latest committed version of a row. With nowait a lock conflict is an error at
// once, which Check turns into an abort.
isc_tr_handle Start(isc_db_handle& db)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &db, short(sizeof tpb), tpb);
    Check(st, "start");
    return tr;
}

void Commit(isc_tr_handle& tr)
{
    ISC_STATUS_ARRAY st;
    isc_commit_transaction(st, &tr);
    Check(st, "commit");
}

TFetchTotals FetchAll(isc_db_handle& db, isc_tr_handle& tr, const char* sql)
{
    ISC_STATUS_ARRAY st;
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &db, &stmt);
    Check(st, "allocate");
    // There is room for 64 columns, and the loops below run up to the column count of the
    // statement, so sql must not select more than that.
    auto* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(64)));
    out->version = SQLDA_VERSION1;
    out->sqln = 64;
    isc_dsql_prepare(st, &tr, &stmt, 0, sql, 1, out);
    Check(st, "prepare");
    const int n = out->sqld;
    std::vector<std::vector<char>> data(static_cast<std::size_t>(n), std::vector<char>());
    std::vector<ISC_SHORT> ind(static_cast<std::size_t>(n), ISC_SHORT(0));
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        // The extra bytes hold the two-byte length in front of a VARCHAR: a described length of
        // 256 needs 258 and gets 264.
        data[std::size_t(i)].resize(std::size_t(v.sqllen) + 8);
        v.sqldata = data[std::size_t(i)].data();
        v.sqlind = &ind[std::size_t(i)];
        // Marks the column as nullable so that the indicator is filled in.
        v.sqltype |= 1;
    }
    isc_dsql_execute(st, &tr, &stmt, 1, nullptr);
    Check(st, "execute");
    TFetchTotals t;
    QString text(256, Qt::Uninitialized);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The loop ends both at the end of the cursor and on an error; the Check after it tells the
    // two apart.
    while (isc_dsql_fetch(st, &stmt, 1, out) == 0) {
        ++t.Rows;
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& v = out->sqlvar[i];
            if (ind[std::size_t(i)] < 0) {
                ++t.Nulls;
                continue;
            }
            const char* p = v.sqldata;
            auto decode = [&](const char* s, std::size_t len) {
                // UTF-8 text never yields more UTF-16 units than it has bytes, so len is always
                // enough room.
                if (std::size_t(text.size()) < len)
                    text.resize(qsizetype(len));
                const QChar* end = utf8.appendToBuffer(text.data(), QByteArrayView(s, qsizetype(len)));
                t.Chars += end - text.constData();
            };
            // Drops the nullable bit set above, leaving the bare type.
            switch (v.sqltype & ~1) {
            case SQL_SHORT: { ISC_SHORT x; std::memcpy(&x, p, sizeof x); t.Sum += v.sqlscale < 0 ? x / 100.0 : x; break; }
            case SQL_LONG: { ISC_LONG x; std::memcpy(&x, p, sizeof x); t.Sum += v.sqlscale < 0 ? x / 100.0 : x; break; }
            case SQL_INT64: { ISC_INT64 x; std::memcpy(&x, p, sizeof x); t.Sum += v.sqlscale < 0 ? double(x) / 100.0 : double(x); break; }
            case SQL_DOUBLE: { double x; std::memcpy(&x, p, sizeof x); t.Sum += x; break; }
            case SQL_TEXT: {
                std::size_t len = std::size_t(v.sqllen);
                // Only trailing blanks go: ' 5' padded to the column's width becomes 2 bytes and
                // keeps its leading blank, and an all-blank value becomes empty.
                while (len > 0 && p[len - 1] == ' ')
                    --len;
                decode(p, len);
                break;
            }
            case SQL_VARYING: {
                ISC_USHORT len;
                std::memcpy(&len, p, sizeof len);
                decode(p + 2, len);
                break;
            }
            case SQL_TYPE_DATE: { ISC_DATE d; std::memcpy(&d, p, sizeof d); t.Sum += double(d + kIscDateOffset); break; }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, p, sizeof ts);
                // The time part counts ten-thousandths of a second, so dividing by 10 gives
                // milliseconds.
                t.Sum += double((ts.timestamp_date + kIscDateOffset) * kMsPerDay + ts.timestamp_time / 10);
                break;
            }
            default: break;
            }
        }
    }
    Check(st, "fetch");
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    std::free(out);
    return t;
}

}  // namespace bFbPlainApi
