/*
 * Reaches Firebird through its C API, for attaching and creating databases, running transactions
 * and executing SQL, and turns status vectors into EFirebirdError. A database must be attached
 * before a transaction starts on it, and a statement is prepared and executed only while its
 * transaction is active. A statement binds its stored parameters on Execute, Fetch fills fixed
 * output buffers, and Value or ReadValue decodes them until the next Fetch overwrites them. The
 * free functions at the end run this whole sequence for one SQL text inside the caller's
 * transaction and leave the commit to the caller.
 */
#include "platform/firebird/uFbClient.h"
#include "platform/firebird/uFbIcuLookup.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace uFbClient {

// Character set numbers as the client reports them in the low byte of sqlsubtype for character
// columns. Readers mask with 0xFF before comparing, since the high byte carries the collation.
constexpr short kCharsetUtf8 = 4;
constexpr short kCharsetOctets = 1;
constexpr int kIscDateOffset = 2400001;   // Julian day of 17.11.1858, day 0 of Firebird dates

// Joins the messages of a status vector, one to a line. fb_interpret moves p past each message it
// formats and returns 0 at the end, so the loop needs no index of its own; the caller's vector is
// only read.
QString StatusText(const ISC_STATUS* status)
{
    QStringList lines;
    const ISC_STATUS* p = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        lines << QString::fromUtf8(buf);
    return lines.join(QLatin1Char('\n'));
}

// Throws whatever the vector holds without testing that it is an error, so callers test first.
// Besides the text it collects every gds code and the Unix error number, because ConnectFailure
// needs codes that often stand behind the leading one.
[[noreturn]] void Raise(const ISC_STATUS* status)
{
    std::vector<long> codes;
    int osError = 0;
    // The vector is a run of clusters ended by isc_arg_end. Stopping one short of the full length
    // keeps status[i + 1] inside the array even when no end mark is met.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        // A counted string takes three slots (kind, length, pointer) while the other kinds take
        // two. Stepping by two here would read the pointer as the next kind and lose step with the
        // rest of the vector.
        if (kind == isc_arg_cstring) {
            i += 3;
            continue;
        }
        if (kind == isc_arg_gds)
            codes.push_back(long(status[i + 1]));
        else if (kind == isc_arg_unix)
            osError = int(status[i + 1]);
        i += 2;
    }
    throw EFirebirdError(StatusText(status), status[1], static_cast<int>(isc_sqlcode(status)), std::move(codes), osError);
}

// A vector that carries only warnings also starts with 1 but has 0 in its second slot, so both
// slots are tested; a warning alone does not throw.
inline void Check(const ISC_STATUS* status)
{
    if (status[0] == 1 && status[1] != 0)
        Raise(status);
}

// Appends one cluster of the parameter buffer: tag, length, bytes. The length is a single byte, so
// a longer value is cut to 255 bytes; otherwise the length would wrap and the server would take
// the rest of the value for further tags.
void AddDpbString(QByteArray& dpb, char tag, const QByteArray& value)
{
    const QByteArray v = value.left(255);
    dpb.append(tag);
    dpb.append(static_cast<char>(v.size()));
    dpb.append(v);
}

// An XSQLDA with room for n variables, freed with free().
struct TSqldaDeleter { void operator()(XSQLDA* p) const { std::free(p); } };
using TSqldaPtr = std::unique_ptr<XSQLDA, TSqldaDeleter>;

// The descriptor ends in an array of n variables, and at least one is allotted so that a statement
// without columns still has a valid descriptor. calloc leaves sqld and the data pointers zero;
// sqln tells the client how many variables fit.
TSqldaPtr NewSqlda(int n)
{
    if (n < 1)
        n = 1;
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<ISC_SHORT>(n);
    return TSqldaPtr(p);
}

// Firebird counts days from 17.11.1858 and Qt counts Julian days, so the two differ by a constant:
// ISC date 0 becomes Julian day 2400001, and ISC date 1 is 18.11.1858.
QDate DateFromIsc(ISC_DATE d) { return QDate::fromJulianDay(static_cast<qint64>(d) + kIscDateOffset); }
ISC_DATE DateToIsc(const QDate& d) { return static_cast<ISC_DATE>(d.toJulianDay() - kIscDateOffset); }
// ISC_TIME counts ten-thousandths of a second. Noon is 432000000, which divided by 10 gives
// 43200000 ms; the last decimal place is dropped, so a time read and written back keeps
// milliseconds only.
QTime TimeFromIsc(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }
ISC_TIME TimeToIsc(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }

// Wall-clock milliseconds of a Firebird timestamp, as the data set counts them (from the start
// of Julian day 0).
constexpr qint64 kMsPerDay = 86400000;
// The day is widened to 64 bits before the multiplication, as the product is far beyond 32 bits.
// One second past midnight on ISC day 0 gives 2400001 * 86400000 + 1000.
qint64 MsFromIsc(ISC_DATE d, ISC_TIME t) { return (static_cast<qint64>(d) + kIscDateOffset) * kMsPerDay + t / 10; }

// Julian day of 30.12.1899: the day a time of day alone is counted on.
constexpr qint64 kTimeOnlyDay = 2415019;

// Firebird stores NUMERIC and DECIMAL as whole numbers with a negative scale, the power of ten to
// apply. The value 12345 with scale -2 is divided by 10 twice and gives 123.45; a scale of 0 or
// more leaves the number unchanged.
double Unscale(qint64 v, int scale)
{
    double f = static_cast<double>(v);
    for (int i = 0; i < -scale; ++i)
        f /= 10.0;
    return f;
}

// Expects the type without its null flag (the low bit), or no case would match. A whole-number
// type with a negative scale is a decimal and is reported as Float, which agrees with Value
// returning a double for it. Blob subtype 1 is text; other subtypes stay bytes.
TFbColumnType ColumnTypeOf(int sqlType, int scale, int subType)
{
    switch (sqlType) {
    case SQL_SHORT:
    case SQL_LONG: return scale < 0 ? TFbColumnType::Float : TFbColumnType::Integer;
    case SQL_INT64: return scale < 0 ? TFbColumnType::Float : TFbColumnType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFbColumnType::Float;
    case SQL_TEXT:
    case SQL_VARYING: return TFbColumnType::Text;
    case SQL_TIMESTAMP: return TFbColumnType::Timestamp;
    case SQL_TYPE_DATE: return TFbColumnType::Date;
    case SQL_TYPE_TIME: return TFbColumnType::Time;
    case SQL_BLOB: return subType == 1 ? TFbColumnType::TextBlob : TFbColumnType::Blob;
    case SQL_BOOLEAN: return TFbColumnType::Boolean;
    default: return TFbColumnType::Other;
    }
}

// Gives a null value the type its column would have, so that Value can return a typed null. Types
// without a case of their own fall to bytes, as Value returns them.
QMetaType MetaTypeOf(TFbColumnType t)
{
    switch (t) {
    case TFbColumnType::Integer: return QMetaType(QMetaType::Int);
    case TFbColumnType::BigInt: return QMetaType(QMetaType::LongLong);
    case TFbColumnType::Float: return QMetaType(QMetaType::Double);
    case TFbColumnType::Text:
    case TFbColumnType::TextBlob: return QMetaType(QMetaType::QString);
    case TFbColumnType::Timestamp: return QMetaType(QMetaType::QDateTime);
    case TFbColumnType::Date: return QMetaType(QMetaType::QDate);
    case TFbColumnType::Time: return QMetaType(QMetaType::QTime);
    case TFbColumnType::Boolean: return QMetaType(QMetaType::Bool);
    default: return QMetaType(QMetaType::QByteArray);
    }
}

// The server gives the length of a character column in bytes, reckoned at the widest character of
// its set. Dividing by that width gives the declared length: a VARCHAR(20) in UTF-8 is described
// with 80 bytes, and 80 / 4 = 20.
int CharsPerByteDivisor(short subType)
{
    switch (subType & 0xFF) {
    case kCharsetUtf8: return 4;
    case 3: return 3;   // UNICODE_FSS
    default: return 1;
    }
}

// Collects a whole blob in memory, segment by segment. The id is only meaningful to the database
// and transaction it was read in, so both must still be open. An empty blob gives an empty array.
QByteArray ReadBlob(TFbDatabase& db, TFbTransaction& tr, ISC_QUAD id)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    isc_open_blob2(st, db.Handle(), tr.Handle(), &blob, &id, 0, nullptr);
    Check(st);
    QByteArray data;
    char seg[16384];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(st, &blob, &got, sizeof seg, seg);
        // isc_segment is no failure: the segment was longer than the buffer, got bytes of it have
        // arrived, and the next call brings the rest. Leaving it out of this test would make any
        // segment above 16384 bytes raise an error.
        if (rc == 0 || st[1] == isc_segment) {
            data.append(seg, got);
            continue;
        }
        if (st[1] == isc_segstr_eof)
            break;
        // Closing fills a status vector too, so it gets one of its own; otherwise it would
        // overwrite the error about to be raised.
        ISC_STATUS_ARRAY st2;
        isc_close_blob(st2, &blob);
        Raise(st);
    }
    isc_close_blob(st, &blob);
    Check(st);
    return data;
}

// Creates a blob inside the transaction and returns its id, which the caller binds as the
// parameter value. Empty data skips the loop and still yields a valid empty blob, which differs
// from null.
ISC_QUAD WriteBlob(TFbDatabase& db, TFbTransaction& tr, const QByteArray& data)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(st, db.Handle(), tr.Handle(), &blob, &id, 0, nullptr);
    Check(st);
    qsizetype pos = 0;
    while (pos < data.size()) {
        // A segment length is an unsigned short, at most 65535, so the data goes in pieces of
        // 32768 bytes. For 70000 bytes these are 32768, 32768 and 4464.
        const auto n = static_cast<unsigned short>(std::min<qsizetype>(data.size() - pos, 32768));
        isc_put_segment(st, &blob, n, data.constData() + pos);
        if (st[0] == 1 && st[1]) {
            // A blob written halfway is cancelled rather than closed, so no partial value stays
            // behind; the second vector keeps the first error for Raise.
            ISC_STATUS_ARRAY st2;
            isc_cancel_blob(st2, &blob);
            Raise(st);
        }
        pos += n;
    }
    isc_close_blob(st, &blob);
    Check(st);
    return id;
}

}  // namespace uFbClient

using namespace uFbClient;


// ---------------------------------------------------------------------------------------------

EFirebirdError::EFirebirdError(const QString& text, long gdsCode, int sqlCode, std::vector<long> codes, int osError)
    : std::runtime_error(text.toStdString()), FText(text), FGdsCode(gdsCode), FSqlCode(sqlCode), FCodes(std::move(codes)),
      FOsError(osError)
{
}

// Searches every gds code of the vector, not just the leading one, since the server often puts the
// specific cause after a general code.
bool EFirebirdError::HasCode(long code) const
{
    return std::find(FCodes.begin(), FCodes.end(), code) != FCodes.end();
}

// Sorts a failed attach into one cause, and the order of the tests decides when several codes are
// present: network first, then login, a file in use, access, and last the file's existence. The
// errno tests come late because the Unix number is only a detail beside the gds codes.
EFirebirdError::TConnectFailure EFirebirdError::ConnectFailure() const
{
    if (HasCode(isc_network_error) || HasCode(isc_connect_reject) || HasCode(isc_net_connect_err)
        || HasCode(isc_net_connect_listen_err))
        return TConnectFailure::ServerUnreachable;
    if (HasCode(isc_login) || HasCode(isc_login_same_as_role_name))
        return TConnectFailure::LoginRejected;
    // EAGAIN together with an I/O error is what a refused file lock gives: another process has the
    // database open. EAGAIN without the I/O code is not counted here.
    if (HasCode(isc_already_opened) || (HasCode(isc_io_error) && FOsError == EAGAIN))
        return TConnectFailure::FileInUse;
    if (FOsError == EACCES || FOsError == EPERM || HasCode(isc_no_priv))
        return TConnectFailure::AccessDenied;
    if (FOsError == EEXIST)
        return TConnectFailure::FileExists;
    if (FOsError == ENOENT || FOsError == ENOTDIR)
        return TConnectFailure::FileMissing;
    return TConnectFailure::Other;
}

// Judges by the leading code alone, unlike ConnectFailure, which searches all of them.
bool EFirebirdError::IsLockConflict() const
{
    return FGdsCode == isc_lock_conflict || FGdsCode == isc_deadlock || FGdsCode == isc_update_conflict
           || FGdsCode == isc_lock_timeout;
}

namespace uFbClient {

// Firebird's own lock folder of an installed server: a real folder (no link) that root or the
// server's account owns.
bool IsServerLockFolder(const QString& path)
{
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link fails the folder test even when it leads
    // to a proper folder.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid == 0)
        return true;
    // getpwnam gives null when the machine has no such account; only root's ownership counts then.
    const struct passwd* server = ::getpwnam("firebird");
    return server && st.st_uid == server->pw_uid;
}

}  // namespace uFbClient

// Makes the folder, or takes an existing one, and returns the path only when it is a real folder
// owned by this user and closed to others. Missing parent folders are created first. Throws
// EFirebirdError with the reason otherwise.
QString FbPrivateLockFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).path());
    // An existing entry is no error at this point: whether it is a folder and whose it is gets
    // decided by the lstat that follows, for new and old entries alike.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw EFirebirdError(QStringLiteral("Не удалось создать папку блокировок встроенного сервера %1: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw EFirebirdError(QStringLiteral("Папка блокировок встроенного сервера %1 не принадлежит пользователю программы "
                                            "(или это ссылка). Удалите её или укажите другую папку в переменной FIREBIRD_LOCK.")
                                 .arg(path));
    // 0077 covers the rights of group and others. A folder with mode 0755 leaves 0055 here and is
    // narrowed to 0700; one already at 0700 is not touched.
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw EFirebirdError(QStringLiteral("Папка блокировок встроенного сервера %1 доступна другим пользователям: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return path;
}

namespace {

// The client and the embedded engine convert file names between UTF-8 and the character set of the
// process's LC_CTYPE, fixed at their first use. File names here are always UTF-8 (as Qt writes
// them), so under the C locale, where that set is ASCII, a Cyrillic path could neither be opened
// nor named in an error ("Cannot transliterate character between character sets"). Before the
// first call into the client, a locale whose characters are not UTF-8 gives way to C.UTF-8 for
// the character type alone; numbers, dates and messages keep the process's locale.
void UseUtf8FileNames()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char* codeset = ::nl_langinfo(CODESET);
        if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
            return;
        ::setlocale(LC_CTYPE, "C.UTF-8");
    });
}

}  // namespace

// Chooses the engine's lock folder once for the process and returns the same answer afterwards. It
// must run before the first embedded attachment, because the engine reads its environment when it
// starts up. If FbPrivateLockFolder throws, call_once does not count the attempt and the next call
// tries again.
QString FbPrepareEmbeddedEnvironment()
{
    static std::once_flag once;
    static QString lockDir;
    std::call_once(once, [] {
        // The engine's first attachment looks for its Unicode library: the misses are answered
        // by the program (see uFbIcuLookup.h).
        uFbIcuLookup::Prepare();
        // A folder set by the user wins and is taken as it is, without the ownership checks the
        // other choices go through.
        lockDir = qEnvironmentVariable("FIREBIRD_LOCK");
        if (!lockDir.isEmpty())
            return;
        // The installed server's folder, shared with it when this user may work there.
        const QString standard = QStringLiteral("/tmp/firebird");
        // Write and search rights are both needed to create or open files in a folder. An
        // installed server's folder that this user may not write to is passed over.
        if (uFbClient::IsServerLockFolder(standard) && ::access(standard.toLocal8Bit().constData(), W_OK | X_OK) == 0) {
            lockDir = standard;
            return;
        }
        // Otherwise a folder of the user's own, which nobody else can have prepared: in the
        // session's runtime folder, or else in the user's cache folder.
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        struct stat st {};
        // The runtime folder counts only when it is a real folder of this user with no rights for
        // others. If the variable is unset or any of this fails, the cache folder takes its place.
        if (base.isEmpty() || ::lstat(QFile::encodeName(base).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
            base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        const QString own = FbPrivateLockFolder(base + QStringLiteral("/firebird-lock"));
        // The variable is how the engine in this process learns of the folder. The branch for the
        // standard folder returns earlier and leaves the variable unset.
        qputenv("FIREBIRD_LOCK", own.toLocal8Bit());
        lockDir = own;
    });
    return lockDir;
}

// ISC_STATUS is an intptr_t, so code outside can hand over its status vector without including
// ibase.h. The vector must hold an error: this throws in every case.
void FbRaiseStatus(const intptr_t* status)
{
    uFbClient::Raise(status);
}

// Decides between a server and the embedded engine by what stands before the first colon.
// "server:/data/a.fdb" is remote; "/data/a.fdb" has no colon and is local, and so is a name that
// starts with one. Attach and Create both rely on the answer to set up the embedded engine.
bool FbIsRemoteDatabaseName(const QString& name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    // For "C:\a.fdb" the host would be "C", and the slash or backslash at position 2 marks it as a
    // drive. The test for a size of 2 comes first, as "C:" has no character at that position.
    const QString host = name.left(colon);
    // "C:\path": a drive letter, not a host.
    if (host.size() == 1 && host.at(0).isLetter()
        && (name.size() == 2 || name.at(2) == QLatin1Char('\\') || name.at(2) == QLatin1Char('/')))
        return false;
    // A local path that merely holds a colon further on.
    if (host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('.')) || host.contains(QLatin1Char('\\')))
        return false;
    return true;
}

// Makes an SQL string literal by doubling each apostrophe: O'Neil becomes 'O''Neil'. Meant for
// values, not for identifiers, which SQL quotes with double quotes.
QString FbQuoteString(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Guards names that go into SQL text or a transaction buffer without quotes: 1 to 31 Latin
// letters, digits, _ or $, not starting with a digit. RDB$DATABASE passes; 1ABC, a name with a
// blank and a Cyrillic name do not. Accepted names are pure ASCII, so toLatin1 loses nothing.
bool FbIsPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!(letter || c == QLatin1Char('_') || c == QLatin1Char('$') || (i > 0 && digit)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

TFbDatabase::TFbDatabase() = default;

// A destructor must not throw, so the outcome of the detach is ignored. Call Detach to learn of a
// failure.
TFbDatabase::~TFbDatabase()
{
    if (FHandle) {
        ISC_STATUS_ARRAY st;
        isc_detach_database(st, &FHandle);
        FHandle = 0;
    }
}

// Drops any earlier attachment first, then builds the parameter buffer and attaches. The
// environment and the locale must be ready before the first client call. FParams is stored only
// after success, so a failed attach does not record the new parameters.
void TFbDatabase::Attach(const TFbConnectParams& params)
{
    Detach();
    UseUtf8FileNames();
    const bool remote = FbIsRemoteDatabaseName(params.DatabaseName);
    if (!remote)
        FbPrepareEmbeddedEnvironment();
    QByteArray dpb;
    // The buffer opens with its version byte; every entry after it is a tag, a one-byte length and
    // the value. Empty strings are left out altogether, so the client applies its own defaults for
    // them.
    dpb.append(static_cast<char>(isc_dpb_version1));
    if (!params.User.isEmpty())
        AddDpbString(dpb, isc_dpb_user_name, params.User.toUtf8());
    if (!params.Password.isEmpty())
        AddDpbString(dpb, isc_dpb_password, params.Password.toUtf8());
    if (!params.Role.isEmpty())
        AddDpbString(dpb, isc_dpb_sql_role_name, params.Role.toUtf8());
    if (!params.Charset.isEmpty())
        AddDpbString(dpb, isc_dpb_lc_ctype, params.Charset.toLatin1());
    dpb.append(static_cast<char>(isc_dpb_sql_dialect));
    dpb.append(static_cast<char>(4));
    const qint32 dialect = params.Dialect;
    // The four bytes go as they lie in memory, which on a little-endian machine is the
    // low-byte-first order the buffer uses.
    dpb.append(reinterpret_cast<const char*>(&dialect), 4);
    // Only 0 and 1 are sent. Any other value adds no entry, and the database keeps the write mode
    // it has.
    if (params.ForcedWrites == 0 || params.ForcedWrites == 1) {
        dpb.append(static_cast<char>(isc_dpb_force_write));
        dpb.append(static_cast<char>(1));
        dpb.append(static_cast<char>(params.ForcedWrites));
    }
    // A plain path goes to the embedded engine only: when it cannot open the file (another
    // process has it), its own error is the one reported, not a failed network connection.
    if (!remote)
        AddDpbString(dpb, isc_dpb_config, QByteArrayLiteral("Providers=Engine12"));
    // The name goes as UTF-8 and says so: otherwise the client reads it in the process locale's
    // character set, and under the C locale a Cyrillic path cannot be converted at all.
    dpb.append(static_cast<char>(isc_dpb_utf8_filename));
    // This entry is a mere flag: length 0 and no value follow the tag.
    dpb.append(static_cast<char>(0));
    const QByteArray name = params.DatabaseName.toUtf8();
    ISC_STATUS_ARRAY st;
    isc_attach_database(st, static_cast<short>(name.size()), name.constData(), &FHandle,
                        static_cast<short>(dpb.size()), dpb.constData());
    if (st[0] == 1 && st[1]) {
        FHandle = 0;
        Raise(st);
    }
    FParams = params;
}

// Builds the SQL text without running it. Name, user and password go in as quoted literals; the
// character set has to stand unquoted, so it is checked as a plain identifier and a bad one
// throws.
QString TFbDatabase::CreateStatement(const TFbCreateParams& params)
{
    QString sql = QStringLiteral("CREATE DATABASE ") + FbQuoteString(params.DatabaseName) + QLatin1Char(' ');
    if (!params.User.isEmpty())
        sql += QStringLiteral("\nUSER ") + FbQuoteString(params.User);
    if (!params.Password.isEmpty())
        sql += QStringLiteral("\nPASSWORD ") + FbQuoteString(params.Password);
    sql += QStringLiteral("\nPAGE_SIZE = %1").arg(params.PageSize);
    if (!params.DefaultCharset.isEmpty()) {
        if (!FbIsPlainIdentifier(params.DefaultCharset))
            throw EFirebirdError(QStringLiteral("Недопустимое имя кодировки: %1").arg(params.DefaultCharset));
        sql += QStringLiteral("\nDEFAULT CHARACTER SET ") + params.DefaultCharset;
    }
    return sql;
}

// Creates the database and closes it again; this object's own attachment is not touched, so call
// Attach to work with the new database.
void TFbDatabase::Create(const TFbCreateParams& params)
{
    UseUtf8FileNames();
    if (!FbIsRemoteDatabaseName(params.DatabaseName))
        FbPrepareEmbeddedEnvironment();
    const QByteArray sql = CreateStatement(params).toUtf8();
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // CREATE DATABASE runs without an attachment: both handles go in as 0, and db comes back
    // attached to the new database. The length 0 tells the client that the text ends at its zero
    // byte.
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), static_cast<unsigned short>(params.Dialect), nullptr);
    Check(st);
    if (db) {
        isc_detach_database(st, &db);
        Check(st);
    }
}

// Asks the attached database for the mode in force instead of repeating the value passed to
// Attach.
bool TFbDatabase::ForcedWrites()
{
    if (!FHandle)
        throw EFirebirdError(QStringLiteral("База данных не подключена"));
    const char item = isc_info_forced_writes;
    char buf[32] = {};
    ISC_STATUS_ARRAY st;
    isc_database_info(st, &FHandle, 1, &item, sizeof buf, buf);
    Check(st);
    if (buf[0] != isc_info_forced_writes)
        throw EFirebirdError(QStringLiteral("Сервер не сообщил режим записи базы данных"));
    // A reply item is its code, a two-byte length with the low byte first, and the value. The
    // bytes code, 1, 0, 1 mean length 1 and value 1, that is true.
    const short length = static_cast<short>(isc_vax_integer(buf + 1, 2));
    return isc_vax_integer(buf + 3, length) != 0;
}

// Deletes the attached database itself. FHandle is cleared after the check, so a refused drop
// throws with the handle still held.
void TFbDatabase::Drop()
{
    if (!FHandle)
        throw EFirebirdError(QStringLiteral("База данных не подключена"));
    ISC_STATUS_ARRAY st;
    isc_drop_database(st, &FHandle);
    Check(st);
    FHandle = 0;
}

void TFbDatabase::Detach()
{
    if (!FHandle)
        return;
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &FHandle);
    // Cleared before the check, so that even a failed detach leaves the object closed and ready
    // for another Attach. Without a handle the call does nothing.
    FHandle = 0;
    Check(st);
}

// ---------------------------------------------------------------------------------------------

TFbTransactionParams TFbTransactionParams::ExclusiveTableLock(const QString& table)
{
    TFbTransactionParams p;
    p.Isolation = TFbIsolation::Consistency;
    p.Wait = false;
    p.Reservations.push_back({table, true, TFbReservationMode::Exclusive});
    return p;
}

// Encodes the parameters as the byte string the server expects: version, access mode, isolation,
// wait mode, then table reservations. Throws on a table name that is not a plain identifier.
QByteArray TFbTransactionParams::Tpb() const
{
    QByteArray tpb;
    tpb.append(static_cast<char>(isc_tpb_version3));
    tpb.append(static_cast<char>(ReadOnly ? isc_tpb_read : isc_tpb_write));
    switch (Isolation) {
    case TFbIsolation::Concurrency: tpb.append(static_cast<char>(isc_tpb_concurrency)); break;
    case TFbIsolation::Consistency: tpb.append(static_cast<char>(isc_tpb_consistency)); break;
    case TFbIsolation::ReadCommitted:
        tpb.append(static_cast<char>(isc_tpb_read_committed));
        tpb.append(static_cast<char>(isc_tpb_rec_version));
        break;
    case TFbIsolation::ReadCommittedNoRecVersion:
        tpb.append(static_cast<char>(isc_tpb_read_committed));
        tpb.append(static_cast<char>(isc_tpb_no_rec_version));
        break;
    }
    tpb.append(static_cast<char>(Wait ? isc_tpb_wait : isc_tpb_nowait));
    // A lock timeout has a meaning only for a transaction that waits, so it is left out with
    // nowait. A value of 0 or less also leaves it out, and the wait then has no limit of its own.
    if (Wait && LockTimeout > 0) {
        tpb.append(static_cast<char>(isc_tpb_lock_timeout));
        tpb.append(static_cast<char>(4));
        const qint32 t = LockTimeout;
        tpb.append(reinterpret_cast<const char*>(&t), 4);
    }
    for (const auto& r : Reservations) {
        if (!FbIsPlainIdentifier(r.Table))
            throw EFirebirdError(QStringLiteral("Недопустимое имя таблицы: %1").arg(r.Table));
        // Unquoted names are stored in upper case, so the name is raised to match. A write
        // reservation of "orders" in exclusive mode becomes lock_write, 6, ORDERS, exclusive; the
        // identifier check keeps the length within its one byte.
        const QByteArray name = r.Table.toUpper().toLatin1();
        tpb.append(static_cast<char>(r.Write ? isc_tpb_lock_write : isc_tpb_lock_read));
        tpb.append(static_cast<char>(name.size()));
        tpb.append(name);
        switch (r.Mode) {
        case TFbReservationMode::Shared: tpb.append(static_cast<char>(isc_tpb_shared)); break;
        case TFbReservationMode::Protected: tpb.append(static_cast<char>(isc_tpb_protected)); break;
        case TFbReservationMode::Exclusive: tpb.append(static_cast<char>(isc_tpb_exclusive)); break;
        }
    }
    return tpb;
}

TFbTransaction::TFbTransaction(TFbDatabase& db, TFbTransactionParams params) : FDb(db), FParams(std::move(params)) {}

// A transaction still open here is rolled back, so work not committed is lost when the object goes
// out of scope. Errors are ignored, as a destructor must not throw.
TFbTransaction::~TFbTransaction()
{
    if (FHandle) {
        ISC_STATUS_ARRAY st;
        isc_rollback_transaction(st, &FHandle);
        FHandle = 0;
    }
}

// Starting twice throws instead of silently losing the first handle. A failed start sets the
// handle back to 0, so the object can be started again later.
void TFbTransaction::Start()
{
    if (FHandle)
        throw EFirebirdError(QStringLiteral("Транзакция уже запущена"));
    if (!FDb.Connected())
        throw EFirebirdError(QStringLiteral("База данных не подключена"));
    const QByteArray tpb = FParams.Tpb();
    ISC_STATUS_ARRAY st;
    isc_start_transaction(st, &FHandle, 1, FDb.Handle(), static_cast<unsigned short>(tpb.size()), tpb.constData());
    if (st[0] == 1 && st[1]) {
        FHandle = 0;
        Raise(st);
    }
}

void TFbTransaction::Commit()
{
    if (!FHandle)
        return;
    ISC_STATUS_ARRAY st;
    isc_commit_transaction(st, &FHandle);
    Check(st);
    // Reached only after a successful commit. When the commit fails, the handle stays and the
    // caller can still roll back, which is what CommitOrRollback depends on.
    FHandle = 0;
}

// Makes the changes permanent but keeps the transaction context, so the handle remains valid and
// open cursors can go on fetching.
void TFbTransaction::CommitRetaining()
{
    if (!FHandle)
        return;
    ISC_STATUS_ARRAY st;
    isc_commit_retaining(st, &FHandle);
    Check(st);
}

void TFbTransaction::Rollback()
{
    if (!FHandle)
        return;
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &FHandle);
    // A rollback that fails (the connection is gone) still leaves nothing to end.
    FHandle = 0;
    Check(st);
}

// For places that cannot handle an exception. The caller is not told whether the work was
// committed or undone; use Commit where that matters.
void TFbTransaction::CommitOrRollback() noexcept
{
    try {
        Commit();
    } catch (const EFirebirdError&) {
        RollbackQuietly();
    }
}

void TFbTransaction::RollbackQuietly() noexcept
{
    try {
        Rollback();
    } catch (const EFirebirdError&) {
    }
}

// Undoes the changes but keeps the transaction running under the same handle, so Start is not
// needed before further work.
void TFbTransaction::RollbackRetaining()
{
    if (!FHandle)
        return;
    ISC_STATUS_ARRAY st;
    isc_rollback_retaining(st, &FHandle);
    Check(st);
}

// ---------------------------------------------------------------------------------------------

struct TFbStatement::TImpl
{
    // The descriptors hold raw pointers into the data and indicator vectors below. Those vectors
    // must not be resized or replaced between setting the pointers and the client call that uses
    // them.
    TSqldaPtr Out;
    TSqldaPtr In;
    std::vector<QByteArray> OutData;
    std::vector<short> OutInd;
    // Values as the caller gave them, null after Prepare. They stay after Execute, so a repeated
    // run needs only the changed ones set again.
    std::vector<QVariant> Params;
    std::vector<QByteArray> InData;
    std::vector<short> InInd;
    bool PendingRow = false;   // EXECUTE PROCEDURE: the one row is already in the buffers
    // Set when Fetch hands out that single row, so that the next Fetch reports the end.
    bool RowDone = false;
};

TFbStatement::TFbStatement(TFbDatabase& db, TFbTransaction& tr) : FDb(db), FTr(tr), FImpl(std::make_unique<TImpl>()) {}

TFbStatement::~TFbStatement()
{
    Free();
}

// Returns to the state before Prepare: the server's statement is dropped, and columns, buffers and
// parameter values go with it. Prepare calls this first, so one object can serve several SQL texts
// in turn.
void TFbStatement::Free()
{
    if (FHandle) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &FHandle, DSQL_drop);
        FHandle = 0;
    }
    FCursorOpen = false;
    FColumns.clear();
    FImpl = std::make_unique<TImpl>();
}

// Compiles the SQL and sets up all that Execute and Fetch reuse: both descriptors, the statement
// type, the output buffers and the column list. A dialect of 0 or less means the database's own.
void TFbStatement::Prepare(const QString& sql, int dialect)
{
    Free();
    if (!FTr.Active())
        throw EFirebirdError(QStringLiteral("Транзакция не запущена"));
    ISC_STATUS_ARRAY st;
    isc_dsql_allocate_statement(st, FDb.Handle(), &FHandle);
    Check(st);
    FDialect = static_cast<unsigned short>(dialect > 0 ? dialect : FDb.Dialect());
    FImpl->Out = NewSqlda(16);
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(st, FTr.Handle(), &FHandle, 0, text.constData(), FDialect, FImpl->Out.get());
    if (st[0] == 1 && st[1]) {
        // The statement was allocated but not compiled, so it is dropped here; the second vector
        // keeps the prepare error intact for Raise.
        ISC_STATUS_ARRAY st2;
        isc_dsql_free_statement(st2, &FHandle, DSQL_drop);
        FHandle = 0;
        Raise(st);
    }
    FSql = sql;
    // The client reports the true number of columns in sqld even when they do not fit. With 20
    // columns and room for 16, a descriptor for 20 is made and filled by a second describe; up to
    // 16 columns need no extra call. The parameters below follow the same pattern.
    if (FImpl->Out->sqld > FImpl->Out->sqln) {
        FImpl->Out = NewSqlda(FImpl->Out->sqld);
        isc_dsql_describe(st, &FHandle, FDialect, FImpl->Out.get());
        Check(st);
    }
    FImpl->In = NewSqlda(16);
    isc_dsql_describe_bind(st, &FHandle, FDialect, FImpl->In.get());
    Check(st);
    if (FImpl->In->sqld > FImpl->In->sqln) {
        FImpl->In = NewSqlda(FImpl->In->sqld);
        isc_dsql_describe_bind(st, &FHandle, FDialect, FImpl->In.get());
        Check(st);
    }
    // Statement type.
    const char item = isc_info_sql_stmt_type;
    char buf[16] = {};
    isc_dsql_sql_info(st, &FHandle, 1, &item, sizeof buf, buf);
    Check(st);
    FStatementType = 0;
    if (buf[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
        FStatementType = static_cast<int>(isc_vax_integer(buf + 3, len));
    }
    // Output buffers and column descriptions.
    XSQLDA* out = FImpl->Out.get();
    FImpl->OutData.assign(out->sqld, {});
    FImpl->OutInd.assign(out->sqld, 0);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        // The low bit of sqltype says whether the column may be null; the rest is the type. The
        // bit is saved first, because the type is rewritten below.
        const int type = v.sqltype & ~1;
        const bool nullable = (v.sqltype & 1) != 0;
        int size = v.sqllen;
        if (type == SQL_VARYING)
            size += 2;
        // SQL_VARYING puts a two-byte length before its text, hence the extra 2 above. The 8 spare
        // bytes also give a column of length 0 a real buffer.
        FImpl->OutData[i] = QByteArray(size + 8, '\0');
        v.sqldata = FImpl->OutData[i].data();
        v.sqlind = &FImpl->OutInd[i];
        // The null flag is forced on, so the client always reports nulls through sqlind, even for
        // an expression described as not nullable.
        v.sqltype = static_cast<ISC_SHORT>(type | 1);
        TFbColumn c;
        c.Name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.Relation = QString::fromUtf8(v.relname, v.relname_length);
        c.SqlType = type;
        c.Scale = v.sqlscale;
        c.Type = ColumnTypeOf(type, v.sqlscale, v.sqlsubtype);
        // Text lengths are turned from bytes into characters; for other types this remains the
        // size in bytes.
        c.Length = (type == SQL_TEXT || type == SQL_VARYING) ? v.sqllen / CharsPerByteDivisor(v.sqlsubtype) : v.sqllen;
        c.Nullable = nullable;
        FColumns.push_back(c);
    }
    FImpl->Params.assign(FImpl->In->sqld, QVariant());
}

// The type is known only after Prepare. Execute uses this to decide whether a cursor is open, and
// FbExecute to decide whether counting changed rows makes sense.
bool TFbStatement::IsSelect() const
{
    return FStatementType == isc_info_sql_stmt_select || FStatementType == isc_info_sql_stmt_select_for_upd;
}

int TFbStatement::ParamCount() const
{
    return FImpl->In ? FImpl->In->sqld : 0;
}

// The index counts from 0. The value is only stored; conversion and its errors come with Execute.
void TFbStatement::SetParam(int index, const QVariant& value)
{
    if (index < 0 || index >= ParamCount())
        throw EFirebirdError(QStringLiteral("Неверный номер параметра %1").arg(index));
    FImpl->Params[index] = value;
}

// Demands exactly as many values as the statement has parameters, so a missing one cannot pass as
// null unnoticed.
void TFbStatement::SetParams(const QVariantList& values)
{
    if (values.size() != ParamCount())
        throw EFirebirdError(QStringLiteral("Ожидается параметров: %1, передано: %2").arg(ParamCount()).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        FImpl->Params[i] = values.at(i);
}

void TFbStatement::ClearParams()
{
    for (auto& p : FImpl->Params)
        p = QVariant();
}

void TFbStatement::Execute()
{
    if (!FHandle)
        throw EFirebirdError(QStringLiteral("Запрос не подготовлен"));
    if (!FTr.Active())
        throw EFirebirdError(QStringLiteral("Транзакция не запущена"));
    // A cursor left open by the previous run is closed first, as a statement cannot be executed
    // again while its cursor is open.
    CloseCursor();
    ISC_STATUS_ARRAY st;
    // Input values, converted to what the value holds; the server converts to the column.
    // The buffers stay from one execution to the next: a row of values of the same kinds is
    // bound without allocating.
    XSQLDA* in = FImpl->In.get();
    FImpl->InData.resize(in->sqld);
    FImpl->InInd.assign(in->sqld, 0);
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        const QVariant& val = FImpl->Params[i];
        QByteArray& data = FImpl->InData[i];
        auto put = [&data](const void* bytes, qsizetype n) {
            data.resize(n);
            std::memcpy(data.data(), bytes, static_cast<size_t>(n));
        };
        v.sqlind = &FImpl->InInd[i];
        // On a repeated run this is the type bound last time, not the server's first description.
        // A blob parameter remains recognisable because both the null branch and the blob branch
        // keep SQL_BLOB.
        const int described = v.sqltype & ~1;
        if (val.isNull() || !val.isValid()) {
            FImpl->InInd[i] = -1;
            // The indicator -1 is what makes the value null, but the client still gets a valid
            // buffer as large as the type calls for. With sqllen 4 this is 10 bytes, the 2 leaving
            // room for a length prefix.
            data.resize(std::max<int>(v.sqllen, 8) + 2);
            data.fill('\0');
            v.sqldata = data.data();
            v.sqltype = static_cast<ISC_SHORT>(described | 1);
            continue;
        }
        if (described == SQL_BLOB) {
            // Bytes go as they are, and anything else as UTF-8 text. The content is written to the
            // server now, in this transaction, and only the blob's id is bound.
            const QByteArray bytes = val.typeId() == QMetaType::QByteArray ? val.toByteArray() : val.toString().toUtf8();
            const ISC_QUAD id = WriteBlob(FDb, FTr, bytes);
            put(&id, sizeof id);
            v.sqltype = SQL_BLOB | 1;
            v.sqllen = sizeof(ISC_QUAD);
        } else {
            switch (val.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong: {
                const qint64 n = val.toLongLong();
                put(&n, sizeof n);
                v.sqltype = SQL_INT64 | 1;
                // The scale must be reset along with the type. A NUMERIC(9,2) parameter is
                // described with scale -2, and the whole number 5 sent under it would be taken for
                // 0.05.
                v.sqlscale = 0;
                v.sqllen = sizeof n;
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const double d = val.toDouble();
                put(&d, sizeof d);
                v.sqltype = SQL_DOUBLE | 1;
                v.sqlscale = 0;
                v.sqllen = sizeof d;
                break;
            }
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                // the wall clock as it stands: a date is its midnight (no time zone consulted)
                ISC_TIMESTAMP ts;
                if (val.typeId() == QMetaType::QDate) {
                    ts.timestamp_date = DateToIsc(*static_cast<const QDate*>(val.constData()));
                    ts.timestamp_time = 0;
                } else {
                    const QDateTime& dt = *static_cast<const QDateTime*>(val.constData());
                    ts.timestamp_date = DateToIsc(dt.date());
                    ts.timestamp_time = TimeToIsc(dt.time());
                }
                put(&ts, sizeof ts);
                v.sqltype = SQL_TIMESTAMP | 1;
                v.sqlscale = 0;
                v.sqllen = sizeof ts;
                break;
            }
            case QMetaType::QTime: {
                const ISC_TIME t = TimeToIsc(val.toTime());
                put(&t, sizeof t);
                v.sqltype = SQL_TYPE_TIME | 1;
                v.sqlscale = 0;
                v.sqllen = sizeof t;
                break;
            }
            case QMetaType::QByteArray:
                data = val.toByteArray();
                v.sqltype = SQL_TEXT | 1;
                // OCTETS marks the bytes as having no character set, so the server does not try to
                // convert them as text.
                v.sqlsubtype = kCharsetOctets;
                v.sqlscale = 0;
                v.sqllen = static_cast<ISC_SHORT>(data.size());
                break;
            default: {
                qsizetype n;
                if (val.typeId() == QMetaType::QString) {
                    // UTF-8 straight into the buffer (at most three bytes per UTF-16 unit)
                    const QString& text = *static_cast<const QString*>(val.constData());
                    // Space is reserved for the worst case and the actual length goes into sqllen.
                    // Ten Cyrillic letters reserve 31 bytes and use 20; the rest of the buffer is
                    // not sent.
                    data.resize(text.size() * 3 + 1);
                    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
                    n = utf8.appendToBuffer(data.data(), text) - data.data();
                } else {
                    data = val.toString().toUtf8();
                    n = data.size();
                }
                // 32765 bytes is the most a VARCHAR can hold, and it also fits the signed 16-bit
                // sqllen. The limit counts UTF-8 bytes, not characters; the message numbers
                // parameters from 1.
                if (n > 32765)
                    throw EFirebirdError(QStringLiteral("Слишком длинное значение параметра %1").arg(i + 1));
                v.sqltype = SQL_TEXT | 1;
                v.sqlsubtype = kCharsetUtf8;
                v.sqlscale = 0;
                v.sqllen = static_cast<ISC_SHORT>(n);
                break;
            }
            }
        }
        // An empty value keeps sqllen 0 but gets one byte of storage, so sqldata points into this
        // buffer. It arrives as an empty string, not as null.
        if (data.isEmpty())
            data.resize(1);
        v.sqldata = data.data();
    }
    const unsigned short dialect = FDialect;
    XSQLDA* inArg = in->sqld > 0 ? in : nullptr;
    FImpl->PendingRow = false;
    FImpl->RowDone = false;
    // A procedure with output, or an INSERT with RETURNING, delivers its one row with the
    // execution itself and opens no cursor on the server. The row is already in the output
    // buffers, and FCursorOpen only lets Fetch hand it out.
    if (FStatementType == isc_info_sql_stmt_exec_procedure && FImpl->Out->sqld > 0) {
        isc_dsql_execute2(st, FTr.Handle(), &FHandle, dialect, inArg, FImpl->Out.get());
        Check(st);
        FImpl->PendingRow = true;
        FCursorOpen = true;
        return;
    }
    isc_dsql_execute(st, FTr.Handle(), &FHandle, dialect, inArg);
    Check(st);
    if (IsSelect())
        FCursorOpen = true;
}

// Moves to the next row and returns false at the end, or when nothing was executed. Each row
// overwrites the buffers of the one before, so take the values needed before calling again.
bool TFbStatement::Fetch()
{
    if (!FCursorOpen)
        return false;
    if (FStatementType == isc_info_sql_stmt_exec_procedure) {
        if (FImpl->PendingRow && !FImpl->RowDone) {
            FImpl->RowDone = true;
            return true;
        }
        FCursorOpen = false;
        return false;
    }
    ISC_STATUS_ARRAY st;
    const ISC_STATUS rc = isc_dsql_fetch(st, &FHandle, FDialect, FImpl->Out.get());
    // The client returns 100 when there are no more rows, which is not an error. Closing the
    // cursor here makes later calls return false without asking the server.
    if (rc == 100) {
        CloseCursor();
        return false;
    }
    Check(st);
    return true;
}

void TFbStatement::CloseCursor()
{
    if (!FCursorOpen)
        return;
    FCursorOpen = false;
    // The row of a procedure came without a server cursor, so there is nothing to close.
    if (FStatementType == isc_info_sql_stmt_exec_procedure)
        return;
    ISC_STATUS_ARRAY st;
    // DSQL_close ends the cursor but keeps the compiled statement, ready for another Execute;
    // DSQL_drop in Free discards it.
    isc_dsql_free_statement(st, &FHandle, DSQL_close);
}

int TFbStatement::ColumnCount() const
{
    return static_cast<int>(FColumns.size());
}

const TFbColumn& TFbStatement::Column(int index) const
{
    return FColumns.at(static_cast<size_t>(index));
}

// Ignores case. When several columns share a name, as ID may in a join, the first one wins; -1
// means there is none.
int TFbStatement::ColumnIndex(const QString& name) const
{
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Decodes a column of the current row into a new QVariant that does not depend on the buffers. A
// null comes back as a null variant of the column's type. An index outside the columns throws
// std::out_of_range.
QVariant TFbStatement::Value(int index) const
{
    const TFbColumn& c = FColumns.at(static_cast<size_t>(index));
    if (FImpl->OutInd[index] < 0)
        return QVariant(MetaTypeOf(c.Type));
    const XSQLVAR& v = FImpl->Out->sqlvar[index];
    const char* p = v.sqldata;
    switch (c.SqlType) {
    case SQL_SHORT: {
        ISC_SHORT n;
        // The buffer is an array of char, so numbers are copied out instead of being read through
        // a cast pointer, which alignment and aliasing rules do not allow.
        std::memcpy(&n, p, sizeof n);
        return c.Scale < 0 ? QVariant(Unscale(n, c.Scale)) : QVariant(static_cast<int>(n));
    }
    case SQL_LONG: {
        ISC_LONG n;
        std::memcpy(&n, p, sizeof n);
        return c.Scale < 0 ? QVariant(Unscale(n, c.Scale)) : QVariant(static_cast<int>(n));
    }
    case SQL_INT64: {
        ISC_INT64 n;
        std::memcpy(&n, p, sizeof n);
        return c.Scale < 0 ? QVariant(Unscale(n, c.Scale)) : QVariant(static_cast<qlonglong>(n));
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return QVariant(static_cast<double>(f));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return QVariant(d);
    }
    case SQL_TEXT: {
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets)
            return QVariant(QByteArray(p, v.sqllen));
        qsizetype n = v.sqllen;
        // The server pads CHAR to its full length with blanks, so "AB" in a CHAR(5) arrives as "AB
        // " and is cut back. Blanks that belonged to the value cannot be told apart and go as
        // well. OCTETS columns above keep every byte.
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return QVariant(QString::fromUtf8(p, n));
    }
    case SQL_VARYING: {
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        // The first two bytes hold the actual length and the data starts after them. Trailing
        // blanks of a VARCHAR are part of the value and stay.
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets)
            return QVariant(QByteArray(p + 2, len));
        return QVariant(QString::fromUtf8(p + 2, len));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return QVariant(QDateTime(DateFromIsc(ts.timestamp_date), TimeFromIsc(ts.timestamp_time)));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return QVariant(DateFromIsc(d));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return QVariant(TimeFromIsc(t));
    }
    case SQL_BOOLEAN:
        return QVariant(*p != 0);
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // The row holds only the blob's id, and the content is fetched from the server at each
        // call. The transaction must still be open, and a value needed twice is better kept by the
        // caller.
        const QByteArray data = ReadBlob(FDb, FTr, id);
        if (c.Type == TFbColumnType::TextBlob)
            return QVariant(QString::fromUtf8(data));
        return QVariant(data);
    }
    default:
        return QVariant(QByteArray(p, v.sqllen));
    }
}

// Gives the current row's value as a cds::Value, reusing the storage already in out, so passing
// the same variable for row after row saves allocations. Any old content is replaced; null gives a
// default cds::Value.
void TFbStatement::ReadValue(int index, cds::Value& out) const
{
    const TFbColumn& c = FColumns.at(static_cast<size_t>(index));
    if (FImpl->OutInd[index] < 0) {
        out = cds::Value();
        return;
    }
    const XSQLVAR& v = FImpl->Out->sqlvar[index];
    const char* p = v.sqldata;
    auto decodeText = [&](const char* bytes, qsizetype n) {
        if (!out.isText())
            out = cds::Value(QString());
        QString& text = out.rawTextForRefill();
        // If the string's storage is shared with another copy, resizing it would first duplicate
        // text that is about to be overwritten. A fresh string avoids that and leaves the other
        // copy unchanged.
        if (!text.isDetached())
            text = QString();
        text.resize(n);  // UTF-16 units never outnumber the UTF-8 bytes
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text.truncate(utf8.appendToBuffer(text.data(), QByteArrayView(bytes, n)) - text.constData());
    };
    // The argument only selects the width to read; its value is overwritten by the copy. One body
    // thus serves 16, 32 and 64 bits, and scaled numbers become doubles as in Value.
    auto readWhole = [&](auto n) {
        std::memcpy(&n, p, sizeof n);
        out = c.Scale < 0 ? cds::Value(Unscale(n, c.Scale)) : cds::Value(static_cast<qint64>(n));
    };
    switch (c.SqlType) {
    case SQL_SHORT: readWhole(ISC_SHORT()); return;
    case SQL_LONG: readWhole(ISC_LONG()); return;
    case SQL_INT64: readWhole(ISC_INT64()); return;
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, p, sizeof f);
        out = cds::Value(static_cast<double>(f));
        return;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, p, sizeof d);
        out = cds::Value(d);
        return;
    }
    case SQL_TEXT: {
        // Leaves the switch for the common path at the end, where bytes are turned into text.
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets)
            break;
        qsizetype n = v.sqllen;
        while (n > 0 && p[n - 1] == ' ')
            --n;
        decodeText(p, n);
        return;
    }
    case SQL_VARYING: {
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets)
            break;
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        decodeText(p + 2, len);
        return;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        out = cds::Value::fromDateTimeMs(MsFromIsc(ts.timestamp_date, ts.timestamp_time));
        return;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        out = cds::Value::fromJulianDay(static_cast<qint64>(d) + kIscDateOffset);
        return;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        // A time alone is placed on 30.12.1899. For 08:00 the server sends 288000000, which adds
        // 28800000 ms to the start of that day.
        out = cds::Value::fromDateTimeMs(kTimeOnlyDay * kMsPerDay + t / 10);
        return;
    }
    case SQL_BOOLEAN:
        out = cds::Value(*p != 0);
        return;
    default:
        break;
    }
    // blobs and octets: through their QVariant form
    const QVariant value = Value(index);
    // Latin-1 maps each byte to the character of the same number, so 0xFF becomes U+00FF and the
    // bytes can be recovered from the text unchanged. Text blobs are already strings and take the
    // other branch.
    if (value.typeId() == QMetaType::QByteArray)
        out = cds::Value(QString::fromLatin1(value.toByteArray()));
    else
        out = cds::Value(value.toString());
}

// Copies all columns of the current row, so the result stays valid after the next Fetch. Every
// blob column costs a read from the server.
TFbRow TFbStatement::Row() const
{
    TFbRow r;
    r.reserve(FColumns.size());
    for (int i = 0; i < ColumnCount(); ++i)
        r.push_back(Value(i));
    return r;
}

// Asks the server how many rows the last execution inserted, updated and deleted, and returns the
// sum. Gives 0 when nothing is prepared or the reply is of another kind.
qint64 TFbStatement::RowsAffected()
{
    if (!FHandle)
        return 0;
    ISC_STATUS_ARRAY st;
    const char item = isc_info_sql_records;
    char buf[128] = {};
    isc_dsql_sql_info(st, &FHandle, 1, &item, sizeof buf, buf);
    Check(st);
    if (buf[0] != isc_info_sql_records)
        return 0;
    qint64 total = 0;
    // Skips the item code and its two-byte length. Then come counters, each a code, a two-byte
    // length and the value, up to isc_info_end. The reply also counts rows merely read, and the
    // test below leaves those out.
    const char* p = buf + 3;
    const char* end = buf + sizeof buf;
    while (p < end && *p != isc_info_end) {
        const char code = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const qint64 value = isc_vax_integer(p, len);
        p += len;
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count || code == isc_info_req_delete_count)
            total += value;
    }
    return total;
}

// ---------------------------------------------------------------------------------------------

qint64 FbExecute(TFbTransaction& tr, const QString& sql, const QVariantList& params)
{
    TFbStatement q(tr.Database(), tr);
    q.Prepare(sql);
    q.SetParams(params);
    q.Execute();
    return q.IsSelect() ? 0 : q.RowsAffected();
}

// Loads the entire result into memory, blobs included; for large results use a statement and fetch
// row by row.
std::vector<TFbRow> FbQueryRows(TFbTransaction& tr, const QString& sql, const QVariantList& params)
{
    TFbStatement q(tr.Database(), tr);
    q.Prepare(sql);
    q.SetParams(params);
    q.Execute();
    std::vector<TFbRow> rows;
    while (q.Fetch())
        rows.push_back(q.Row());
    return rows;
}

// Returns the first column of the first row and ignores the rest. No row gives an invalid
// QVariant, while a row holding null gives a valid variant that is null, so isValid tells the two
// apart.
QVariant FbQueryValue(TFbTransaction& tr, const QString& sql, const QVariantList& params)
{
    TFbStatement q(tr.Database(), tr);
    q.Prepare(sql);
    q.SetParams(params);
    q.Execute();
    if (!q.Fetch() || q.ColumnCount() == 0)
        return QVariant();
    QVariant v = q.Value(0);
    q.CloseCursor();
    return v;
}

// Advances the generator by step and returns the new value; a step of 0 reads it without moving
// it. From 41 a step of 1 gives 42. Generators stand outside transactions, so a rollback does not
// take the step back.
qint64 FbGeneratorValue(TFbTransaction& tr, const QString& generator, qint64 step)
{
    // The generator's name cannot be passed as a parameter and goes into the SQL text itself, so
    // only a plain identifier is accepted. RDB$DATABASE always has one row, so gen_id runs exactly
    // once.
    if (!FbIsPlainIdentifier(generator))
        throw EFirebirdError(QStringLiteral("Недопустимое имя генератора: %1").arg(generator));
    TFbStatement q(tr.Database(), tr);
    q.Prepare(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(generator).arg(step), 3);
    q.Execute();
    if (!q.Fetch())
        return 0;
    const qint64 v = q.Value(0).toLongLong();
    q.CloseCursor();
    return v;
}
