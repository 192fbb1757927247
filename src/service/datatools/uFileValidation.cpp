/*
 * Reads database files whole and returns what is wrong with them as message lines, repairing
 * nothing. ValidateDatabaseFiles branches on the console's database kind: for dBASE it hands each
 * dictionary table found in the folder to ValidateDbfTable, for Firebird it closes the console's
 * connection, lets the engine validate and opens the connection again. A problem inside a dBASE
 * table becomes a line of the list, while a validation that cannot run is thrown to the caller.
 */
#include "service/datatools/uFileValidation.h"

#include "core/data/uDataDictionary.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfIndex.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uFbBackup.h"
#include "shell/console/uAppConsole.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uStartup.h"

#include <QFileInfo>

#include <stdexcept>

QStringList ValidateDbfTable(const QString& path)
{
    QStringList found;
    const QString name = QFileInfo(path).fileName();
    auto note = [&](const QString& text) { found << QStringLiteral("Файл %1: %2").arg(name, text); };
    dbase::TDbfTable table(path);
    try {
        // A table that does not open gives one line and ends the check, since everything below
        // needs its header.
        table.Open();
    } catch (const std::exception& e) {
        note(QString::fromUtf8(e.what()));
        return found;
    }
    const qint64 size = QFileInfo(path).size();
    // A header of 97 bytes with 10 records of 50 bytes needs 597 bytes. A longer file passes; a
    // shorter one is reported and not scanned.
    const qint64 expected = qint64(table.HeaderLength()) + qint64(table.RecordCount()) * table.RecordLength();
    if (size < expected) {
        note(QStringLiteral("файл короче, чем требует заголовок (%1 записей по %2 байт): %3 байт вместо %4")
                 .arg(table.RecordCount())
                 .arg(table.RecordLength())
                 .arg(size)
                 .arg(expected));
        return found;
    }
    const int fields = int(table.Fields().size());
    int bad = 0;
    try {
        table.Scan([&](const dbase::TDbfRecord& rec) {
            const char flag = rec.Raw()[0];
            if (flag != ' ' && flag != '*') {
                // Each faulty flag or field is counted but only the first ten are written out: 25
                // faults give ten lines and then the total of 25.
                if (++bad <= 10)
                    note(QStringLiteral("запись %1: неверный признак удаления").arg(rec.RecNo()));
                return true;
            }
            for (int f = 0; f < fields; ++f) {
                // The inner try keeps one unreadable field from hiding faults in the fields and
                // records after it.
                try {
                    (void)rec.Value(f);
                } catch (const std::exception& e) {
                    if (++bad <= 10)
                        note(QStringLiteral("запись %1, поле %2: %3").arg(rec.RecNo()).arg(table.Fields()[size_t(f)].Name, QString::fromUtf8(e.what())));
                }
            }
            return true;
        });
    } catch (const std::exception& e) {
        note(QString::fromUtf8(e.what()));
    }
    if (bad > 10)
        note(QStringLiteral("всего ошибок в записях: %1").arg(bad));
    try {
        if (dbase::TDbfIndexSet* indexes = table.Indexes()) {
            uint32_t live = 0;
            table.Scan([&](const dbase::TDbfRecord& rec) {
                live += rec.Deleted() ? 0 : 1;
                return true;
            });
            for (size_t tag = 0; tag < indexes->Tags().size(); ++tag) {
                const std::vector<uint32_t> order = indexes->Order(int(tag));
                // The break leaves this tag's order only, so a bad tag gives one line and the next
                // tags are still examined.
                for (uint32_t recNo : order)
                    if (recNo == 0 || recNo > table.RecordCount()) {
                        note(QStringLiteral("индекс указывает на запись %1, которой нет").arg(recNo));
                        break;
                    }
            }
        }
    } catch (const std::exception& e) {
        note(QStringLiteral("индекс: ") + QString::fromUtf8(e.what()));
    }
    return found;
}

QStringList ValidateDatabaseFiles(TAppConsole& console, const std::function<void(const QString& name)>& onTable)
{
    QStringList found;
    if (console.DatabaseKind() == QLatin1String("DBF")) {
        dbase::TDbfDatabase* db = console.DtbsCommon.get();
        if (!db)
            throw std::runtime_error("Папка базы данных не открыта");
        // Codes are compared in upper case, so a table listed twice in the dictionary is read
        // once.
        QSet<QString> seen;
        for (const TDictTableRow& t : console.Dictionary().Tables()) {
            if (t.CODE_.isEmpty() || seen.contains(t.CODE_.toUpper()) || !db->TableExists(t.CODE_))
                continue;
            seen.insert(t.CODE_.toUpper());
            if (onTable)
                onTable(t.KIND_);
            found << ValidateDbfTable(db->TablePath(t.CODE_));
        }
        return found;
    }
    // A kind that is neither DBF nor INTERBASE yields an empty list.
    if (console.DatabaseKind() != QLatin1String("INTERBASE"))
        return found;
    const TFbConnectParams params = TDataCopy(console).ConnectParams();
    if (onTable)
        onTable(params.DatabaseName);
    // The validation wants the file to itself: the console's attachment (and the session
    // registry's) is closed meanwhile, as the maintenance runs close them.
    TActiveUsers* sessions = TStartup::Current() ? TStartup::Current()->ActiveUsers() : nullptr;
    QStringList lines;
    auto work = [&] { lines = FbServiceValidate(params); };
    console.CloseDatabase();
    // From here each way out opens the database again: after a Firebird error, after another
    // exception and on success.
    try {
        if (sessions)
            sessions->WithoutOwnConnection(work);
        else
            work();
    } catch (const EFirebirdError& e) {
        console.OpenDatabase();
        throw std::runtime_error(e.Text().toStdString());
    } catch (...) {
        console.OpenDatabase();
        throw;
    }
    console.OpenDatabase();
    for (const QString& line : lines)
        found << QStringLiteral("База данных %1: %2").arg(QFileInfo(params.DatabaseName).fileName(), line);
    return found;
}
