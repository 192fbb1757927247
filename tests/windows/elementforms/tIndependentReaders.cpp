/*
 * Reads stored rows through programs outside the tested code, so that a test's expectation does
 * not rest on the same reading code that it checks. Both readers start a child process, wait for
 * it and return its output as a list of lines; a process that fails is reported as a test failure
 * and the lines gathered so far are still returned. The Firebird path closes the console's
 * database around the child process, while the dBASE path reads the table's file directly. A dBASE
 * table may first need to be recreated at a lower level, which has to happen while it is still
 * empty.
 */
#include "windows/elementforms/tIndependentReaders.h"

#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The rows of a statement read by isql-fb from the embedded database file, the console detached
// meanwhile (the embedded engine serves one process). Each row is one text column.
QStringList IsqlRows(TAppConsole& console, const QString& select)
{
    const QString database = console.Config()->DBName;
    console.CloseDatabase();
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the lock setting that the program's own embedded setup returns; the rest of
    // the environment is inherited.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                                           QStringLiteral("SYSDBA"), database});
    QStringList rows;
    if (isql.waitForStarted(10000)) {
        isql.write(("SET HEADING OFF;\n" + select + ";\nQUIT;\n").toUtf8());
        // Closing the input gives isql an end of file after QUIT, so it cannot sit waiting for
        // more statements.
        isql.closeWriteChannel();
        isql.waitForFinished(60000);
        const QString err = QString::fromUtf8(isql.readAllStandardError());
        EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
        // Only lines marked "R|" are rows, which drops blank lines and other output: "R|4|9413" is
        // returned as "4|9413".
        for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("R|")))
                rows << line.trimmed().mid(2).trimmed();
    } else {
        ADD_FAILURE() << "isql-fb is missing";
    }
    console.OpenDatabase();
    return rows;
}

// The rows of a dBASE table read by python3-dbfread: the named columns joined by "|".
QStringList DbfRows(const QString& folder, const QString& table, const QStringList& columns)
{
    QString file;
    // The file system may tell case apart, so the name is matched without case and the file's real
    // spelling is kept.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name.compare(table + QStringLiteral(".dbf"), Qt::CaseInsensitive) == 0)
            file = QDir(folder).filePath(name);
    EXPECT_FALSE(file.isEmpty()) << table.toStdString();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    // The system's interpreter, which has the reader package.
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "cols = sys.argv[2].split(',')\n"
                            "for r in dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='replace'):\n"
                            "    print('|'.join(str(r[c]).strip() if r[c] is not None else '' for c in cols))\n"),
             file, columns.join(QLatin1Char(','))});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}


void MakeReadableByDbfread(TAppConsole& console, const QString& table)
{
    dbase::TDbfDatabase& db = *console.DtbsCommon;
    if (db.Table(table).RecordCount() > 0)
        return;
    // The definitions are copied before the drop, since the table they come from is gone when it
    // is created again.
    const std::vector<dbase::TDbfFieldDef> fields = db.Table(table).Fields();
    db.CloseTables();
    db.DropTable(table);
    // The level is a setting of the whole database object, so it is lowered for this one creation
    // and put back to 7 at once.
    db.SetLevel(4);
    db.CreateTable(table, fields);
    db.SetLevel(7);
    db.CloseTables();
}
