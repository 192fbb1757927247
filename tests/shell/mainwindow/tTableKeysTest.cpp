// Every table key that the program's code names is a table of the shipped data dictionary (or a
// key that is known not to be a table), so that no window or report meets "no such table" at
// run time.
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace tTableKeys {

QSet<QString> DictionaryTableKeys()
{
    cds::ClientDataSet tables;
    tables.LoadFromFile(QStringLiteral(DN_SOURCE_DIR "/data/dictionary/Sys0001.cds"));
    QSet<QString> keys;
    for (tables.First(); !tables.Eof(); tables.Next())
        keys.insert(tables.FieldByName(QStringLiteral("KIND_"))->AsString().trimmed());
    return keys;
}

// Text literals of the table-key families in the program's sources, with the file that names each.
QMap<QString, QString> KeysNamedInTheCode()
{
    static const QRegularExpression literal(QStringLiteral(
        "\"((?:СПРАВОЧНИК|ДОКУМЕНТ|ДОК\\.ТАБЛИЦА|ДОК\\.ДОП|ДОК\\.ДОПДОП|ДОК\\.ДОПДП|ЖУРНАЛ|РЕГИСТР|ОТЧЕТ|ОТЧ\\.ТАБЛИЦА|"
        "РАБОЧАЯ|ПАРАМЕТРЫ|СТРУКТУРА|ТАБЛИЦА|ПОЛЬЗОВАТЕЛИ|СИСТЕМНАЯ|П_РЕКВИЗИТЫ)\\.[А-ЯЁA-Z0-9_.]+)\""));
    static const QStringList skipped = {QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("data"),
                                        QStringLiteral("scripts"), QStringLiteral("cmake")};
    QMap<QString, QString> keys;
    const QDir root(QStringLiteral(DN_SOURCE_DIR));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (skipped.contains(folder) || folder.startsWith(QLatin1String("build")))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();)
                keys.insert(m.next().captured(1), root.relativeFilePath(file));
        }
    }
    return keys;
}

TEST(TableKeys, EveryTableKeyTheCodeNamesIsInTheDictionary)
{
    const QSet<QString> dictionary = DictionaryTableKeys();
    ASSERT_GT(dictionary.size(), 500);
    // Keys that are not tables: the journals of documents (rights keys over rows of
    // "ЖУРНАЛ.ДОКУМЕНТЫ"), the payroll declarations whose data are documents, and beginnings of
    // keys (ending in "_" or ".") that the code completes.
    QSet<QString> notTables;
    for (const auto& [number, key] : JournalTable())
        notTables.insert(key);
    notTables << QStringLiteral("ОТЧЕТ.РСВ_1_2013") << QStringLiteral("ОТЧЕТ.РСВ_1_2014");
    // Rights keys of the journals, which are no tables of their own.
    notTables << QStringLiteral("ЖУРНАЛ.ОБЩИЙ") << QStringLiteral("ЖУРНАЛ.ПРОВОДКИ_ДОКУМЕНТА");
    // The print-form key of the register of documents names its templates, not a table.
    notTables << QStringLiteral("ЖУРНАЛ.РЕЕСТР_ДОКУМЕНТОВ");
    // The report engine's tables of report keys (reports and register reports) name every report of
    // the program; the tables of the reports whose families have not come yet are added with them,
    // and until then such a report answers "Неверный идентификатор БД!" (the report tests check that answer).
    const QStringList reportKeyTables = {QStringLiteral("src/reports/fill/uDNReport.cpp"),
                                         QStringLiteral("src/reports/workbook/uDNReportCustom.cpp")};
    const QMap<QString, QString> named = KeysNamedInTheCode();
    ASSERT_GT(named.size(), 100);
    // Report routines compare the run's report key with the keys they serve; a key of the engine's
    // tables is a report, not a table.
    QSet<QString> reportKeys;
    for (const QString& file : reportKeyTables) {
        QFile f(QStringLiteral(DN_SOURCE_DIR "/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            if (text.contains(QLatin1Char('"') + it.key() + QLatin1Char('"')))
                reportKeys.insert(it.key());
    }
    QStringList missing;
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const QString& key = it.key();
        if (dictionary.contains(key) || notTables.contains(key) || key.endsWith(QLatin1Char('_'))
            || key.endsWith(QLatin1Char('.'))
            || ((key.startsWith(QStringLiteral("ОТЧЕТ.")) || key.startsWith(QStringLiteral("РЕГИСТР.")))
                && (reportKeyTables.contains(it.value()) || reportKeys.contains(key))))
            continue;
        missing << key + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    }
    // The books that the main window's commands open by number.
    for (const auto& [number, key] : ReferenceTable())
        if (!dictionary.contains(key))
            missing << key + QStringLiteral(" (book ") + QString::number(number) + QLatin1Char(')');
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
    // The working tables of the windows that are still to come are there too.
    for (const char* key : {"ВЫБОР_КБК", "ОТЧЕТ_СЧЕТА", "ЗАМЕНА_АНАЛИТИК", "ОТЧЕТ.РЛ", "ОТЧЕТ.ТАБЕЛЬ",
                            "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"})
        EXPECT_TRUE(dictionary.contains(QString::fromUtf8(key))) << key;
}

}  // namespace tTableKeys
