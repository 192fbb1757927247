/*
 * Writes two sets of old tables, one of the DOS and one of the Windows layout, and offers helpers
 * to look up book kinds and to empty the work tables of a migration. The tables are described as
 * text in TSets and written by a Python script, one process per table. Both sets are made together
 * on the first call of DosFolder or WinFolder and then shared, so a failure in either leaves both
 * folders empty. Checksums lets a test compare a folder before and after a run.
 */
#include "tMigrationFixture.h"

#include "service/migration/uChartMapping.h"
#include "service/migration/uCopyRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace tMigration {

namespace {

QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// The tables of both sets: file, columns, rows.
struct TOldFile
{
    const char* Name;
    const char* Columns;
    QStringList Rows;
};

// Stops at the first table that fails and returns its error, so the later ones are not written.
QString WriteSet(const QString& folder, const QList<TOldFile>& files)
{
    for (const TOldFile& f : files) {
        const QString error = WriteDbf(folder + QLatin1Char('/') + QString::fromLatin1(f.Name), QString::fromUtf8(f.Columns), f.Rows);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// Owns the temporary folder of both sets, which goes away together with this object.
struct TSets
{
    QTemporaryDir Dir;
    QString Dos, Win, Failure;
    TSets()
    {
        Dos = Dir.path() + QStringLiteral("/dos");
        Win = Dir.path() + QStringLiteral("/win");
        QDir().mkpath(Dos);
        QDir().mkpath(Win);
        const char* analytics = "CONNECT C(6); CODE C(7); NAME C(40); NAME2 C(20); SUMMA N(12,2)";
        // Each row is a Python tuple in the order of its column list, and None leaves a field
        // empty. The connect codes tie the tables together: account 92/1 has '0102', and so do
        // counterparties 12 and 7. One code contains an apostrophe and a space, so its literal is
        // in double quotes. Two tables end with a row of empty fields only.
        Failure = WriteSet(Dos, {
            {"DBBS0010.DBF", "BAL_SH C(3); SUB_SH C(3); NAME C(40); CONNECT C(6); CONNECT2 C(6); CONNECT3 C(6); FLAG L",
             {"('92', '1', 'Расчеты с поставщиками', '0102', '', '', True)",
              "('92', '', 'Группа 92', '', '', '', True)",
              "('93', '9', 'Прочие расчеты', '0105', '', '', True)",
              "('95', '1', 'Нет в новом плане', '', '', '', True)",
              "('76', '3', 'Не переносится', '', '', '', False)"}},
            {"DBBS0020.DBF", analytics,
             {"('0102', '     12', 'ООО Ромашка', ' (опт)', 10.5)",
              "('0102', '      7', 'ЗАО Лютик', '', 2)",
              "('0105', '      1', 'Иванов И.И.', '', None)",
              "(\"0'1 2\", '      3', 'Кавычки', '', None)"}},
            {"DBBS0030.DBF", "CONNECT C(6); CODE C(7); INN C(12); ADDR C(40)",
             {"('0102', '     12', '7701000001', 'Москва')", "('######', '       1', '7702000002', 'Тверь')"}},
            {"DBBS0040.DBF", analytics, {"('0201', '      5', 'Склад основной', '', None)"}},
            {"DBBS0050.DBF", analytics, {"('0301', '      9', 'Объект', '', None)"}},
            {"BS#92##1.DBF", "DATE D; SUMMA N(12,2); CODE1 C(7); CODE2 C(7); CODE3 C(7); ISOK L",
             {"(datetime.date(2006, 3, 1), 120.5, '     12', '      5', '', True)", "(None, None, None, None, None, None)"}},
            {"DBNR0910.DBF", "NAME C(40); NAME2 C(20); SUMMA N(12,2); DFROM D; ISON L",
             {"('Ставка', ' НДС', 18, datetime.date(2004, 1, 1), True)", "(None, None, None, None, None)"}},
        });
        if (!Failure.isEmpty())
            return;
        // Has the extension of a table but not the content of one, for code that goes through all
        // the files of the folder.
        QFile garbage(Dos + QStringLiteral("/NOTADBF.DBF"));
        garbage.open(QIODevice::WriteOnly);
        garbage.write("this is not a table\n");
        garbage.close();
        const char* ops = "ID_ N(9,0); OWNER_ N(9,0); DESCR_ C(60); IDACCFBS_ N(9,0); IDACCFKS_ N(9,0); "
                          "IDACCFDS_ N(9,0); IDACCFXS_ N(9,0); IDACCFNS_ N(9,0)";
        // The ids refer to each other across the tables and must be changed together. Account 2
        // names kind 9005, which SET0001 resolves to SET0066, where the register's analytics 101
        // is found. Operations 10 and 11 post between accounts 2 and 3, and both rows of SET0013
        // belong to operation 11.
        Failure = WriteSet(Win, {
            {"SET0002.DBF", "ID_ N(9,0); CODE_ C(20); DESCR_ C(60); IDSC1_ N(9,0); IDSC2_ N(9,0); IDSC3_ N(9,0); ELEMENT_ C(1)",
             {"(1, '92', 'Группа 92 (ЕНВД)', 0, 0, 0, '0')",
              "(2, '92.2', 'Расчеты, не принимаемые в НУ', 9005, 0, 0, '1')",
              "(3, '93.5', 'Прочее', 0, 0, 0, '1')",
              "(4, '95', 'Нет в новом плане', 0, 0, 0, '1')"}},
            {"SET0009.DBF", ops,
             {"(10, 7, 'Оплата поставщику', 2, 3, 0, 0, 0)", "(11, 7, 'Продажа по ЕНВД', 3, 2, 0, 1, 0)"}},
            {"SET0013.DBF", "ID_ N(9,0); OWNER_ N(9,0); DESCR_ C(60); IDACCFBS_ N(9,0); IDACCFKS_ N(9,0); IDACCFDS_ N(9,0); IDACCFNS_ N(9,0)",
             {"(20, 11, 'Выручка', 2, 3, 0, 0)", "(21, 11, 'НДС не принимаемый', 3, 0, 0, 0)"}},
            {"SET0001.DBF", "ID_ N(9,0); CODE_ C(20); KIND_ C(60)",
             {"(9005, 'SET0066', 'СПРАВОЧНИК.КОНТРАГЕНТЫ')", "(9006, 'ENUM0001', 'ПЕРЕЧИСЛЕНИЕ.ВИДЫ')"}},
            {"SET0004.DBF", "ID_ N(9,0); OWNER_ N(9,0); CODE_ C(20); DESCR_ C(60)", {"(1, 9006, '1', 'Первый')"}},
            {"SET0010.DBF", "ID_ N(9,0); OWNER_ N(9,0); IDACCDT_ N(9,0); IDACCKT_ N(9,0); FORMULA_ C(100)",
             {"(1, 10, 2, 3, 'СуммаДок')"}},
            {"REG0001.dbf", "ID_ N(9,0); IDACC_ N(9,0); IDSC1_ N(9,0); IDSC2_ N(9,0); IDSC3_ N(9,0); SUMMA_ N(15,2); DATE_ D",
             {"(1, 2, 101, 0, 0, 500, datetime.date(2006, 1, 1))"}},
            {"JURN0001.DBF", "ID_ N(9,0); DOCDATE_ D; DOCNUM_ C(20); KIND_ C(60); IDHOPER_ N(9,0); SUMMA_ N(15,2)",
             {"(1, datetime.date(2006, 2, 1), '1', 'ТИПОВАЯ_ОПЕРАЦИЯ', 10, 500)"}},
            {"SET0066.DBF", "ID_ N(9,0); CODE_ C(20); DESCR_ C(60); INN_ C(12); ELEMENT_ C(1)",
             {"(101, '1', 'Альфа', '7700000001', '1')", "(102, '2', 'Бета', '', '1')"}},
        });
    }
};

// Built on first use and kept until the process ends, so the tests of one program all read the
// same files.
TSets& Sets()
{
    static TSets sets;
    return sets;
}

}  // namespace

// Returns an empty text on success, otherwise the error output of Python.
QString WriteDbf(const QString& path, const QString& columns, const QStringList& rows)
{
    // The arguments are the path, the column list and then one expression per row. Rows are run
    // through eval, which is why datetime is imported and why a row must be a valid Python tuple.
    // Texts are stored in code page 866 as dBASE III tables.
    const QString script = QStringLiteral(
        "import sys, datetime, warnings\n"
        "warnings.simplefilter('ignore')\n"
        "import dbf\n"
        "t = dbf.Table(sys.argv[1], sys.argv[2], codepage='cp866', dbf_type='db3')\n"
        "t.open(dbf.READ_WRITE)\n"
        "for line in sys.argv[3:]:\n"
        "    t.append(eval(line))\n"
        "t.close()\n");
    QProcess p;
    // The arguments go to the process as a list, without a shell, so quotes and spaces in the rows
    // arrive unchanged.
    p.start(Python(), QStringList{QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"), script, path, columns} + rows);
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("python3-dbf: ") + QString::fromUtf8(p.readAllStandardError());
    return {};
}

QString DosFolder()
{
    return Sets().Failure.isEmpty() ? Sets().Dos + QLatin1Char('/') : QString();
}

QString WinFolder()
{
    return Sets().Failure.isEmpty() ? Sets().Win + QLatin1Char('/') : QString();
}

// Covers the files directly in the folder, not those in subfolders. A file that can't be opened
// has no entry, so two results differ when a file was changed, added or removed.
QHash<QString, QByteArray> Checksums(const QString& folder)
{
    QHash<QString, QByteArray> sums;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            sums.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return sums;
}

// Returns the id of the catalogue row with this key, or 0 when the catalogue can't be opened or
// has no such row.
int KindId(const QString& bookKey)
{
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    if (!catalogue.IsReady || !catalogue.Open())
        return 0;
    if (!catalogue.LocateRecord(QStringLiteral("_KIND_"), cds::Value(bookKey), true))
        return 0;
    return int(catalogue.GetFieldValue(QStringLiteral("_ID_")).toInt());
}

bool ClearWorkTables(TUpgrade& upgrade)
{
    // Fresh sets: windows of the test wrote rows that the suite's own sets never read.
    bool ok = true;
    for (const QString& key : {TUpgrade::ChartMapKey, TUpgrade::OperationMapKey}) {
        TDnDataSet set(nullptr, key);
        // The earlier result stands last in the chain, so the second table is still emptied when
        // the first one failed, and the failure is not lost.
        ok = set.IsReady && set.Open() && ChartMapping::Clear(&set) && ok;
    }
    TDnDataSet s(nullptr, TUpgrade::SettingsKey);
    if (!s.IsReady || !s.Open())
        return false;
    s.First();
    // The same record is marked again and again until none is left; it works only while marked
    // records drop out of the count.
    while (s.RecordCount() > 0)
        if (!s.MarkDeleted(QStringLiteral("1"), true))
            return false;
    upgrade.ChartMap->Refresh();
    upgrade.Settings->Refresh();
    // With nothing deleted there is nothing to save, and an already empty table counts as success.
    return (!s.HasChanges() || s.ApplyUpdates(false)) && ok;
}

}  // namespace tMigration
