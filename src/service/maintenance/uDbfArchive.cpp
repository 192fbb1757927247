/*
 * Packs a folder of dBASE tables into a ZIP archive through libzip, reads such an archive back to
 * judge it, lists it and unpacks it. Write takes the record counts from the table headers under
 * lock and returns them; handed on to Verify, they are compared with the headers found in the
 * archive. Both sides parse headers with the same function and key tables by upper-case name, so
 * the counts compare directly. Archive handles sit in a pointer that discards its archive unless
 * released, so leaving early by return or exception writes nothing.
 */
#include "service/maintenance/uDbfArchive.h"

#include "core/util/uExceptions.h"
#include "platform/dbase/uDbfOfdLock.h"
#include "platform/dbase/uDbfTable.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace uDbfArchive {

QString ZipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// The error lives inside the archive handle: call this before the handle is closed or discarded.
QString ArchiveErrorText(zip_t* za)
{
    return ZipErrorText(zip_get_error(za));
}

// A failed zip_open leaves no handle to ask for the error, only a code, so a temporary error
// object is built from it. Its text is copied into *error before zip_error_fini frees it. *error
// is written only on failure and must not be null.
zip_t* OpenArchive(const QString& path, int flags, QString* error)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = ZipErrorText(&e);
        zip_error_fini(&e);
    }
    return za;
}

// Discarding drops pending changes without writing them, which suits the read-only users and the
// failure paths of Write alike.
struct TArchiveCloser
{
    void operator()(zip_t* za) const
    {
        if (za)
            zip_discard(za);
    }
};
using TArchivePtr = std::unique_ptr<zip_t, TArchiveCloser>;

// The header of a table as it begins a file of the given size: the number of records, or -1
// when the header is not a table's or the records are not all there.
qint64 RecordsOfHeader(const unsigned char* h, qint64 size)
{
    if (size < 32)
        return -1;
    // The header's numbers are little-endian: bytes 10 27 00 00 (hex) give 16 + 39 * 256 = 10000
    // records.
    const quint32 records = quint32(h[4]) | quint32(h[5]) << 8 | quint32(h[6]) << 16 | quint32(h[7]) << 24;
    const int headerLength = h[8] | h[9] << 8;
    const int recordLength = h[10] | h[11] << 8;
    // A header takes 32 fixed bytes and at least a terminator, hence 33. With a header of 321
    // bytes and 10000 records of 50, the file needs 500321 bytes; a longer one passes, as an
    // end-of-file mark may follow. The 64-bit product cannot overflow.
    if (headerLength < 33 || recordLength < 1 || qint64(headerLength) + qint64(records) * recordLength > size)
        return -1;
    return records;
}

bool IsTable(const QString& name)
{
    return name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive);
}

// Guards Extract: a name with a separator or ".." could otherwise lead out of the target folder.
// Both kinds of slash are refused on every platform.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

// Bridges libzip's C callback to a std::function; state is the address of that function, which
// must stay alive until zip_close returns.
void ProgressCallback(zip_t*, double share, void* state)
{
    (*static_cast<std::function<void(double)>*>(state))(share);
}

}  // namespace uDbfArchive

using namespace uDbfArchive;

namespace DbfArchive {

// QDir matches name filters without regard to case unless told otherwise, so "A.DBF" is found too.
// Sorting by name gives Write a steady order for its locks and entries.
QStringList FilesOf(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.dbf"), QStringLiteral("*.mdx"), QStringLiteral("*.id"), QStringLiteral("*.dbt")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name);
    return dir.entryList();
}

// The order of the steps matters: lock and count the tables, register the files, then let
// zip_close read and compress them. The locks are declared before the archive pointer, so on every
// way out the archive goes first and the locks last.
std::map<QString, qint64> Write(const QString& folder, const QString& zipPath, const TProgress& progress)
{
    const QDir dir(folder);
    const QStringList files = FilesOf(folder);
    // Every table's writer lock, held until the archive is closed (the archive reads its files
    // then): a save of another workstation waits for the copy, and one under way finishes first.
    std::vector<std::unique_ptr<dbase::TDbfFile>> locks;
    std::map<QString, qint64> counts;
    for (const QString& f : files) {
        if (!IsTable(f))
            continue;
        auto file = std::make_unique<dbase::TDbfFile>();
        if (!file->Open(dir.filePath(f), dbase::TDbfFile::omReadWrite))
            throw EDnError(QStringLiteral("Не удалось открыть таблицу %1: %2").arg(dir.filePath(f), dbase::DbfSystemErrorText(file->LastError())));
        const int rc = file->Lock(dbase::TDbfTable::WriterOffset, 1, true, dbase::DbfLockTimeoutMs());
        if (rc != 0)
            throw EDnError(QStringLiteral("Таблица %1 занята другим пользователем: копия не создана.").arg(dir.filePath(f)));
        // Read after the lock is taken, so that the count belongs to the same state of the table
        // that is archived later. A failed read is treated like a damaged header.
        unsigned char header[32] = {};
        const qint64 records = file->ReadAt(0, header, sizeof header) ? RecordsOfHeader(header, file->Size()) : -1;
        if (records < 0)
            throw EDnError(QStringLiteral("Таблица %1 повреждена: копия не создана.").arg(dir.filePath(f)));
        counts[f.toUpper()] = records;
        locks.push_back(std::move(file));
    }
    QFile::remove(zipPath);
    QString error;
    TArchivePtr za(OpenArchive(zipPath, ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!za)
        throw EDnError(QStringLiteral("Не удалось создать архив %1: %2").arg(zipPath, error));
    for (const QString& f : files) {
        // Start 0 and length -1 mean the whole file; nothing is packed yet.
        zip_source_t* source = zip_source_file(za.get(), QFile::encodeName(dir.filePath(f)).constData(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(za.get(), f.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // The archive owns the source only once zip_file_add has succeeded; until then it has
            // to be freed here.
            if (source)
                zip_source_free(source);
            throw EDnError(QStringLiteral("Не удалось добавить в архив файл %1: %2").arg(dir.filePath(f), ArchiveErrorText(za.get())));
        }
        // Normal compression (the library's default is the strongest, several times slower).
        zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    }
    std::function<void(double)> onProgress = [&](double share) {
        if (!progress || files.isEmpty())
            return;
        // libzip reports only a share of the whole, so the file's name is estimated by position:
        // with 4 files, 0.6 gives index 2 and 600 permille. At 1.0 the index would be 4, hence the
        // cap at the last file.
        const int index = std::min<int>(static_cast<int>(share * files.size()), files.size() - 1);
        progress(files[index], static_cast<int>(share * 1000));
    };
    zip_register_progress_callback_with_state(za.get(), 0.01, &ProgressCallback, nullptr, &onProgress);
    // The archive is written into a file of its own beside the name and takes the name when
    // complete: a failure leaves no file under the name.
    if (zip_close(za.get()) != 0) {
        // After a failed zip_close the handle is still valid: the reason is read from it, and the
        // pointer discards it as the exception leaves.
        const QString reason = ArchiveErrorText(za.get());
        QFile::remove(zipPath);
        throw EDnError(QStringLiteral("Не удалось записать архив %1: %2").arg(zipPath, reason));
    }
    // A successful zip_close has already freed the handle; without the release it would be freed
    // twice.
    za.release();
    return counts;
}

// Stops at the first problem found. Entries that are not tables are only read through; with a null
// expected the record counts are checked against the entry sizes alone.
QString Verify(const QString& zipPath, const std::map<QString, qint64>* expected)
{
    QString error;
    TArchivePtr za(OpenArchive(zipPath, ZIP_CHECKCONS | ZIP_RDONLY, &error));
    if (!za)
        return QStringLiteral("Архив %1 не читается: %2").arg(zipPath, error);
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    std::map<QString, qint64> found;
    std::vector<char> buf(1 << 16);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0));
        zip_file_t* f = zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0);
        if (!f)
            return QStringLiteral("Файл %1 в архиве %2 не читается: %3").arg(name, zipPath, ArchiveErrorText(za.get()));
        unsigned char header[32] = {};
        qint64 size = 0;
        zip_int64_t got = 0;
        // Reading to the end checks the entry's checksum.
        while ((got = zip_fread(f, buf.data(), buf.size())) > 0) {
            // Collects the first 32 bytes even when they arrive in pieces: after chunks of 20 and
            // 100 bytes, 20 are copied, then 12 at offset 20.
            if (size < 32)
                std::memcpy(header + size, buf.data(), static_cast<size_t>(std::min<qint64>(32 - size, got)));
            size += got;
        }
        // The error belongs to the open entry, so its text is taken before zip_fclose frees it.
        const QString reason = got < 0 ? QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(f))) : QString();
        zip_fclose(f);
        if (got < 0)
            return QStringLiteral("Файл %1 в архиве %2 повреждён: %3").arg(name, zipPath, reason);
        if (IsTable(name)) {
            const qint64 records = RecordsOfHeader(header, size);
            if (records < 0)
                return QStringLiteral("Таблица %1 в архиве %2 повреждена.").arg(name, zipPath);
            found[name.toUpper()] = records;
        }
    }
    if (expected) {
        for (const auto& [table, records] : *expected) {
            const auto it = found.find(table);
            if (it == found.end())
                return QStringLiteral("В архиве %1 нет таблицы %2.").arg(zipPath, table);
            if (it->second != records)
                return QStringLiteral("Таблица %1 в архиве %2: %3 записей вместо %4.").arg(table, zipPath).arg(it->second).arg(records);
        }
    }
    return QString();
}

QStringList Entries(const QString& zipPath)
{
    QString error;
    TArchivePtr za(OpenArchive(zipPath, ZIP_RDONLY, &error));
    QStringList names;
    if (!za)
        return names;
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        names << QString::fromUtf8(zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0)).toUpper();
    return names;
}

// Entries are handled one after another, so files unpacked before a failing entry remain in the
// folder.
void Extract(const QString& zipPath, const QString& folder)
{
    QString error;
    TArchivePtr za(OpenArchive(zipPath, ZIP_CHECKCONS | ZIP_RDONLY, &error));
    if (!za)
        throw EDnError(QStringLiteral("Архив %1 не читается: %2").arg(zipPath, error));
    if (!QDir().mkpath(folder))
        throw EDnError(QStringLiteral("Не удалось создать папку %1").arg(folder));
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    std::vector<char> buf(1 << 16);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!IsPlainName(name))
            throw EDnError(QStringLiteral("Архив %1 содержит недопустимое имя файла \"%2\".").arg(zipPath, name));
        zip_file_t* f = zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0);
        if (!f)
            throw EDnError(QStringLiteral("Файл %1 в архиве %2 не читается.").arg(name, zipPath));
        // QSaveFile writes to a temporary file and takes the name only on commit, so an entry that
        // breaks off leaves no partial file under its name.
        QSaveFile out(QDir(folder).filePath(name));
        bool ok = out.open(QIODevice::WriteOnly);
        zip_int64_t got = 0;
        while (ok && (got = zip_fread(f, buf.data(), buf.size())) > 0)
            ok = out.write(buf.data(), got) == got;
        zip_fclose(f);
        // The order of the tests counts: commit is reached only when every write succeeded and the
        // read ended without an error.
        if (!ok || got < 0 || !out.commit())
            throw EDnError(QStringLiteral("Не удалось распаковать файл %1 из архива %2: %3").arg(name, zipPath, out.errorString()));
    }
}

}  // namespace DbfArchive
