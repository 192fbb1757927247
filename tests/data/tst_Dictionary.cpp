// Consistency of the data dictionary shipped in data/dictionary: Sys0001.cds (tables),
// Sys0002.cds (columns) and Sys0003.cds (indexes).
#include "platform/cds/uCdsFile.h"
#include "data/tDictionaryFiles.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace tst_dictionary {

// Bytes a column takes in a database row: CHAR(n) in a single-byte character set, INTEGER,
// NUMERIC stored as double, TIMESTAMP, memo as CHAR(32000).
int ColumnBytes(const QHash<QString, QString> &c) {
    const QString type = c.value(QStringLiteral("FIELD_TYPE"));
    // toInt gives 0 for an empty or non-numeric text, so a missing length or scale counts as 0.
    const int len = c.value(QStringLiteral("FIELD_LEN_")).toInt();
    const int dec = c.value(QStringLiteral("FIELD_DEC_")).toInt();
    if (type == QLatin1String("B") || type == QLatin1String("L"))
        return 1;
    if (type == QLatin1String("D"))
        return 8;
    if (type == QLatin1String("M"))
        return 32000;
    // A number without decimals and up to 9 digits fits a 4-byte integer: length 9 scale 0 gives
    // 4, while length 10 scale 0 and length 15 scale 2 give 8. ColumnDomain in
    // tst_DictionaryDatabase.cpp splits on the same condition, so the two must change together.
    if (type == QLatin1String("N"))
        return (dec > 0 || len > 9) ? 8 : 4;
    // What is left is text, one byte for each character; a type letter not handled above also ends
    // here.
    return len;
}

// Accepts up to 31 characters, a capital Latin letter first and then capitals, digits or
// underscores. "SET0001" passes; "1SET" and "set0001" do not. Such names can stand unquoted in the
// SQL that the database tests build.
bool IsIdentifier(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return name.size() <= 31 && re.match(name).hasMatch();
}

// Compares two views of the same file, the raw lines and the parsed rows, so that a change in
// layout shows even when the XML still parses to the same data. A failed ASSERT leaves the whole
// test, so the files after it in the list are then not looked at.
TEST(Dictionary, FilesAreWellFormedPacketsWithOneRowPerLine) {
    for (const QString &file : {QStringLiteral("Sys0001.cds"), QStringLiteral("Sys0002.cds"),
                                QStringLiteral("Sys0003.cds")}) {
        SCOPED_TRACE(file.toStdString());
        const Packet p = ReadPacket(file);
        ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
        // Must come before the indexing below, which needs at least two lines to exist.
        ASSERT_GE(p.lines.size(), 3);
        EXPECT_EQ(p.lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
        EXPECT_EQ(p.lines[1], QStringLiteral("<DATAPACKET Version=\"2.0\">"));
        // The pattern is strict about layout: two leading blanks and the closing mark at the very
        // end of the line. Two rows written on one line would count as one line against two parsed
        // rows, and a row broken over two lines would not be counted at all.
        const auto rowLines = std::count_if(p.lines.begin(), p.lines.end(), [](const QString &l) {
            return l.startsWith(QLatin1String("  <ROW ")) && l.endsWith(QLatin1String("/>"));
        });
        EXPECT_EQ(static_cast<size_t>(rowLines), p.rows.size());
        EXPECT_FALSE(p.fields.empty());
        EXPECT_FALSE(p.rows.empty());
        // Each row attribute must be a declared field. The reverse is not required: a row may
        // leave out a field, which then reads as empty.
        QSet<QString> fieldNames;
        for (const Field &f : p.fields)
            fieldNames.insert(f.name);
        for (const auto &row : p.rows)
            for (auto it = row.begin(); it != row.end(); ++it)
                EXPECT_TRUE(fieldNames.contains(it.key())) << it.key().toStdString();
    }
}

// Reads each file with the program's own data set code and writes it back, so the shipped file
// must have exactly the form that WriteDataPacket produces. The plain reader serves as an
// independent count of fields and rows.
TEST(Dictionary, FilesLoadAsDataSetsAndSaveBackToTheSameBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // the dictionary itself and the empty files of the other system tables beside the program
    for (const QString &file : {QStringLiteral("Sys0001.cds"), QStringLiteral("Sys0002.cds"),
                                QStringLiteral("Sys0003.cds"), QStringLiteral("Sys0004.cds"),
                                QStringLiteral("Sys0005.cds")}) {
        SCOPED_TRACE(file.toStdString());
        cds::DataPacket packet;
        try {
            packet = cds::ReadDataPacket(DictionaryPath(file));
        } catch (const cds::FileError &e) {
            // FAIL returns from the test, so the checks below do not run on a packet that was not
            // filled.
            FAIL() << e.reason().toStdString();
        }
        const Packet plain = ReadPacket(file);
        // ID_ is expected to be the first field, which is why the type check after the lookup can
        // use index 0 directly.
        ASSERT_EQ(packet.fields.size(), plain.fields.size());
        EXPECT_EQ(packet.rows.size(), plain.rows.size());
        EXPECT_EQ(cds::FindFieldDef(packet.fields, u"ID_"), 0);
        EXPECT_EQ(packet.fields[0].type, cds::FieldType::Integer);
        const QString copy = dir.filePath(file);
        cds::WriteDataPacket(copy, packet);
        QFile a(DictionaryPath(file)), b(copy);
        // Both opens are asserted because two files that could not be opened would both read as
        // empty and compare equal.
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print the contents
        // of both files.
        EXPECT_TRUE(a.readAll() == b.readAll()) << "the generated file differs from the data set's own save";
    }
}

TEST(Dictionary, EverySystemTableHasItsFileBesideTheProgram) {
    const Dictionary &d = Dict();
    int files = 0;
    for (const auto &[id, t] : d.tableById) {
        // TABLETYPE_ 1 marks the tables kept as files beside the program; CreateAllTables in the
        // database tests skips the same ones.
        if (t->value(QStringLiteral("TABLETYPE_")) != QLatin1String("1"))
            continue;
        ++files;
        const QString code = t->value(QStringLiteral("CODE_"));
        // Builds the file name from the physical name: "SYS0001" gives "S" + "ys0001" + ".cds", so
        // "Sys0001.cds". The case matters on file systems that tell upper from lower case.
        const QString file = code.left(1) + code.mid(1).toLower() + QStringLiteral(".cds");
        const Packet p = ReadPacket(file);
        ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
        QStringList names;
        for (const Field &f : p.fields)
            names << f.name;
        // The lists are compared with their order, so the fields in the packet must stand in the
        // CODE_ order of the column descriptions. A column added to the description needs the same
        // field at the same place in the file.
        EXPECT_EQ(names, d.ColumnNames(t->value(QStringLiteral("KIND_")))) << file.toStdString();
    }
    // Fixes the number of system tables. Without it the test would pass with no table of type 1 at
    // all, and a new system table has to be counted here.
    EXPECT_EQ(files, 5);
}

// The dictionary describes its own three files as tables. Here the pairs of file and key are
// written out, so exchanged keys would be noticed, which a walk over the tables with names taken
// from their own rows could not show.
TEST(Dictionary, PacketFieldsMatchTheDictionarysOwnDescription) {
    const Dictionary &d = Dict();
    const struct {
        QString file, key;
    } cases[] = {{QStringLiteral("Sys0001.cds"), QStringLiteral("СТРУКТУРА.БД")},
                 {QStringLiteral("Sys0002.cds"), QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ")},
                 {QStringLiteral("Sys0003.cds"), QStringLiteral("СТРУКТУРА.ИНДЕКСЫ")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Packet p = ReadPacket(c.file);
        QStringList packetNames;
        for (const Field &f : p.fields)
            packetNames << f.name;
        EXPECT_EQ(packetNames, d.ColumnNames(c.key));
        const auto *t = d.Table(c.key);
        // Table gives a null pointer for an unknown key, so this has to stop the test before the
        // pointer is used.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->value(QStringLiteral("TABLETYPE_")), QStringLiteral("1"));
        // The first seven characters of the file name in capitals are the physical name:
        // "Sys0002.cds" gives "SYS0002".
        EXPECT_EQ(t->value(QStringLiteral("CODE_")), c.file.left(7).toUpper());
    }
}

TEST(Dictionary, EveryTableHasUniqueKeyAndPhysicalNameAndColumns) {
    const Dictionary &d = Dict();
    // The loop below would pass without checking anything if no table had been read.
    ASSERT_FALSE(d.tableById.empty());
    QSet<QString> keys, codes;
    for (const auto &[id, t] : d.tableById) {
        const QString key = t->value(QStringLiteral("KIND_"));
        const QString code = t->value(QStringLiteral("CODE_"));
        SCOPED_TRACE(key.toStdString());
        // idByKey holds one ID for a key and a later insert replaces the earlier one, so with a
        // repeated key the lookups by key would reach just one of the tables.
        EXPECT_FALSE(keys.contains(key));
        keys.insert(key);
        EXPECT_TRUE(IsIdentifier(code)) << code.toStdString();
        // Codes are compared in capitals because the database treats unquoted names that differ in
        // case as the same table.
        EXPECT_FALSE(codes.contains(code.toUpper())) << code.toStdString();
        codes.insert(code.toUpper());
        const int type = t->value(QStringLiteral("TABLETYPE_")).toInt();
        EXPECT_TRUE(type == 1 || type == 2 || type == 3);
        // CreateAllTables calls columnsOf.at for each database table, and that call throws for a
        // table without columns.
        EXPECT_TRUE(d.columnsOf.count(id)) << "no columns";
    }
}

TEST(Dictionary, EveryColumnBelongsToATableAndFitsTheDatabase) {
    const Dictionary &d = Dict();
    for (const auto &[owner, cols] : d.columnsOf) {
        // Columns are grouped by the number in OWNER_, where an empty or non-numeric owner becomes
        // 0. The assertion after the lookup guards the use of the iterator below.
        const auto t = d.tableById.find(owner);
        ASSERT_NE(t, d.tableById.end()) << "column owner " << owner << " is no table";
        const QString key = t->second->value(QStringLiteral("KIND_"));
        SCOPED_TRACE(key.toStdString());
        // Names and codes have to be unique within one table only, so the sets start empty for
        // each owner.
        QSet<QString> names, codes;
        int rowBytes = 0;
        for (const auto *c : cols) {
            const QString name = c->value(QStringLiteral("FIELD_NAME"));
            EXPECT_TRUE(IsIdentifier(name)) << name.toStdString();
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
            const QString code = c->value(QStringLiteral("CODE_"));
            // The columns of a table are sorted by this code. With equal codes the order would
            // fall back to the order of rows in the file, and statements with positional values
            // depend on it.
            EXPECT_FALSE(codes.contains(code)) << code.toStdString();
            codes.insert(code);
            const QString type = c->value(QStringLiteral("FIELD_TYPE"));
            // The length check is needed beside the next one, which looks for a substring: "BC"
            // would be found in "BCDLMN" and so would an empty text.
            EXPECT_EQ(type.size(), 1);
            EXPECT_TRUE(QStringLiteral("BCDLMN").contains(type)) << type.toStdString();
            if (type == QLatin1String("N")) {
                const int len = c->value(QStringLiteral("FIELD_LEN_")).toInt();
                const int dec = c->value(QStringLiteral("FIELD_DEC_")).toInt();
                // Keeps NUMERIC(len,dec) within the 18 digits Firebird allows here, with at least
                // one digit before the decimal point: length 15 scale 2 passes, length 2 scale 2
                // does not.
                EXPECT_TRUE(len >= 1 && len <= 18 && dec >= 0 && dec < len) << name.toStdString();
            }
            // The length goes straight into CHAR(n), and a CHAR needs at least one character.
            if (type == QLatin1String("C"))
                EXPECT_GE(c->value(QStringLiteral("FIELD_LEN_")).toInt(), 1) << name.toStdString();
            // CALC_ columns are described in the dictionary but not created in the database, so
            // they take no room in the row.
            if (!name.startsWith(QLatin1String("CALC_")))
                rowBytes += ColumnBytes(*c);
        }
        // The sum has to stay under the 64 KB row size of Firebird. Two memo columns take 64000
        // bytes and leave at most 1534 for the others; a third one makes 96000 and fails.
        EXPECT_LT(rowBytes, 65535);
    }
}

TEST(Dictionary, KindTextsAreUniqueWithinATable) {
    // a field key finds the first column whose kind text matches with or without blanks,
    // so a second column with the same kind would never be found
    const Dictionary &d = Dict();
    for (const auto &[owner, cols] : d.columnsOf) {
        QSet<QString> kinds;
        for (const auto *c : cols) {
            // Brings the text to the form in which it is compared: "a b" and "AB" both become "AB"
            // and count as the same kind.
            QString kind = c->value(QStringLiteral("KIND_")).toUpper();
            kind.remove(QLatin1Char(' '));
            // Columns without a kind text are not looked for by kind, so several of them may stand
            // in one table.
            if (kind.isEmpty())
                continue;
            EXPECT_FALSE(kinds.contains(kind))
                << d.tableById.at(owner)->value(QStringLiteral("KIND_")).toStdString() << " "
                << kind.toStdString();
            kinds.insert(kind);
        }
    }
}

TEST(Dictionary, ReferencedTablesExist) {
    const Dictionary &d = Dict();
    // Goes over the raw rows, not columnsOf, as neither the owner nor the order matters for this
    // check.
    for (const auto &c : d.columns.rows) {
        const QString ref = c.value(QStringLiteral("TYPETXT_"));
        // An empty text refers to nothing, and the two prefixes name other sorts of types that are
        // not looked up as tables. What is left must equal the KIND_ of a table letter for letter.
        if (ref.isEmpty() || ref.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.")) ||
            ref.startsWith(QStringLiteral("СУБКОНТО.")))
            continue;
        // idByKey holds just the rows with ELEMENT_ 1, so a reference to some other row of the
        // table list fails here.
        EXPECT_TRUE(d.idByKey.contains(ref)) << ref.toStdString();
    }
}

TEST(Dictionary, IndexesNameExistingColumnsAndFitTheNameLimit) {
    const Dictionary &d = Dict();
    for (const auto &[owner, idx] : d.indexesOf) {
        const auto t = d.tableById.find(owner);
        ASSERT_NE(t, d.tableById.end()) << "index owner " << owner << " is no table";
        const QString key = t->second->value(QStringLiteral("KIND_"));
        // These names include CALC_ columns, while the database tables do not have them; an index
        // on such a column passes here and fails when CreateAllTables runs its statement.
        const QStringList names = d.ColumnNames(key);
        QSet<QString> codes;
        for (const auto *i : idx) {
            const QString code = i->value(QStringLiteral("CODE_"));
            SCOPED_TRACE((key + QStringLiteral(" ") + code).toStdString());
            EXPECT_FALSE(codes.contains(code));
            codes.insert(code);
            // Builds the index name as CreateAllTables does. The table code JURN0001 uses 3 + 8 +
            // 1 = 12 characters with its prefix and separator, which leaves 19 for the index code.
            const QString dbName = QStringLiteral("DN_") + t->second->value(QStringLiteral("CODE_")) +
                                   QStringLiteral("_") + code.toUpper();
            EXPECT_LE(dbName.size(), 31) << dbName.toStdString();
            // DESCR_ lists the columns separated by semicolons, with blanks and lower case
            // allowed: "docdate_; DOCNUM_" is read as DOCDATE_ and DOCNUM_. A trailing semicolon
            // gives an empty name, which no column matches, so the check fails.
            for (const QString &col : i->value(QStringLiteral("DESCR_")).split(QLatin1Char(';')))
                EXPECT_TRUE(names.contains(col.trimmed().toUpper())) << col.toStdString();
        }
    }
}

TEST(Dictionary, TablesTheProgramNamesHaveTheirPhysicalNames) {
    const Dictionary &d = Dict();
    // The expected values are UTF-8 literals, decoded with fromUtf8 before each lookup. The third
    // value is the TABLETYPE_, which decides whether a table is a file (1) or is created in the
    // database (2 and 3).
    const struct {
        const char *key, *code, *type;
    } cases[] = {
        {"СТРУКТУРА.БД", "SYS0001", "1"},
        {"СТРУКТУРА.ТАБЛИЦЫ", "SYS0002", "1"},
        {"СТРУКТУРА.ИНДЕКСЫ", "SYS0003", "1"},
        {"СПРАВОЧНИК.СПРАВОЧНИКИ", "SET0001", "2"},
        {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "SET0002", "2"},
        {"СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ", "SET0003", "2"},
        {"СПРАВОЧНИК.ОПЕРАЦИИ", "SET0009", "2"},
        {"СПРАВОЧНИК.ПРОВОДКИ", "SET0010", "2"},
        {"СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА", "SET0013", "2"},
        {"СПРАВОЧНИК.ОС", "SET0102", "2"},
        {"ЖУРНАЛ.ДОКУМЕНТЫ", "JURN0001", "2"},
        {"ЖУРНАЛ.ПРОВОДКИ", "JURN0002", "2"},
        {"ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ", "JURN0004", "2"},
        {"ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ", "JURN0005", "2"},
        {"РЕГИСТР.БУХИТОГИ", "REG0001", "2"},
        {"РЕГИСТР.МАТЕРИАЛЫ", "REG0004", "2"},
        {"РЕГИСТР.ОС_ОБОРОТЫ", "REGO0006", "2"},
        {"ПОЛЬЗОВАТЕЛИ.АКТИВНЫЕ", "TECH0001", "2"},
        {"ДОКУМЕНТ_НУМЕРАТОР", "DOCNUMER", "2"},
        {"ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ", "DOCH1901", "2"},
        {"ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ", "DOCT1901", "2"},
        {"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ", "REPH0001", "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const auto *t = d.Table(QString::fromUtf8(c.key));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->value(QStringLiteral("CODE_")), QString::fromUtf8(c.code));
        EXPECT_EQ(t->value(QStringLiteral("TABLETYPE_")), QString::fromUtf8(c.type));
    }
    // This table is looked for by its physical name, the one that the lock statements use, and its
    // key is left open.
    bool lockTable = false;
    for (const auto &[id, t] : d.tableById)
        lockTable = lockTable || t->value(QStringLiteral("CODE_")) == QLatin1String("LOCKBASE");
    EXPECT_TRUE(lockTable);
}

TEST(Dictionary, TablesWrittenByStatementsHaveTheColumnOrderTheStatementsNeed) {
    const Dictionary &d = Dict();
    // whole rows are moved from the protocol to its archive
    EXPECT_EQ(d.ColumnNames(QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ")),
              d.ColumnNames(QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ")));
    // sessions are inserted with positional values
    EXPECT_EQ(d.ColumnNames(QStringLiteral("ПОЛЬЗОВАТЕЛИ.АКТИВНЫЕ")),
              QStringList({"IDUSER_", "DATE_", "TIME_", "COMPNAME_", "EXCLUSIVE_", "REBOOT_",
                           "TIMETICK_", "IDSESSION_", "PROGVER_"}));
    // numerator rows are inserted without an identifier
    EXPECT_EQ(d.ColumnNames(QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР")),
              QStringList({"IDTYPEDOC_", "IDURL_", "CURNUM_"}));
    bool found = false;
    for (const auto &[id, t] : d.tableById)
        if (t->value(QStringLiteral("CODE_")) == QLatin1String("LOCKBASE")) {
            found = true;
            // The lock statement inserts one value without naming a column, so the table must have
            // this single column; even an added ID_ would break the insert.
            EXPECT_EQ(d.ColumnNames(t->value(QStringLiteral("KIND_"))), QStringList({"USERNAME_"}));
        }
    // The check inside the loop runs only when the table is met, so its absence has to be caught
    // separately.
    EXPECT_TRUE(found);
}

TEST(Dictionary, ColumnsTheCoreReliesOnArePresent) {
    const Dictionary &d = Dict();
    // Each list is a minimum: the order does not matter and the table may have more columns. A
    // name goes here when code refers to the column by name, while order and exact content are
    // checked in the test above.
    const struct {
        const char *key;
        QStringList columns;
    } cases[] = {
        {"ЖУРНАЛ.ДОКУМЕНТЫ", {"ID_", "IDCODE_", "CONNECT_", "DOCNUM_", "DOCDATE_", "DOCTIME_", "IDURL_",
                             "IDUA_", "IDCUR_", "CURS_", "IDHOPER_", "IDACCOPER_", "IFIN_", "ISPOST_", "DEL_",
                             "DOCSUM_", "DOCCOL_", "DOCNDS_", "JINFO_", "IDKAG_", "IDDOG_", "INPDATE_",
                             "INPTIME_", "IDUSER_"}},
        {"ЖУРНАЛ.ПРОВОДКИ", {"CONNECT_", "DOCDATE_", "DOCTIME_", "DOCNUM_", "IDCODE_", "IDURL_", "IDUA_",
                            "IDCUR_", "IDACCOPER_", "IDDOCPRNT_", "IDGRID_", "IFIN_", "OSNOVAN_", "DESCR_",
                            "IDJE_", "ISAFTER_", "DEL_", "ISHAND_", "ISPOST_", "VIDUCHDT_", "VIDUCHCT_",
                            "IDKOSGU_", "IDACCDT_", "IDANL5DT_", "IDACCCT_", "IDANL5CT_", "NPP_",
                            "INPDATE_", "INPTIME_", "SUM_", "SUMCUR_", "COL_"}},
        {"РЕГИСТР.БУХИТОГИ", {"ID_", "IDURL_", "IDUA_", "VIDUCH_", "PERIOD_", "TYPE_", "IDCUR_", "IDACC_",
                             "CONNECT_", "MDXKEY_", "KEYNOOBAN_", "IDSC5_", "IDANL5_", "ISOBOROT_",
                             "SALDOB_", "OBDT12_", "OBCT12_"}},
        {"СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ", {"ID_", "CONNECT_", "OWNER_", "PARENT_", "CODE_", "DESCR_", "ELEMENT_",
                                    "DEL_", "LVL_", "PASSWORD_", "ISADMIN_"}},
        {"ПАРАМЕТРЫ.ОБЩИЕ", {"IDCUR_", "BDATEITOG_", "EDATEITOG_", "ISBT_", "ISBU_", "ISAU_", "ISBUDJET_",
                            "ISNU_", "EXEVER_", "SYSVER_"}},
        {"СПРАВОЧНИК.СПРАВОЧНИКИ", {"ID_", "KIND_", "SKIND_", "DESCR_", "LEVEL_", "PRESENT_", "LENCODE_",
                                   "TYPECODE_", "ISSHABLON_"}},
        // Work tables of windows, the filter records of the reference-book window, and columns
        // that selections and services name.
        {"ВЫБОР_КБК", {"IDUSER_", "VIDKLASS_", "IDPPP_", "IDRAZDEL_", "IDCELST_", "IDVIDR_", "IDVIDDOH_", "IDINFIN_",
                       "IDOUTFIN_", "IDKOSGU_", "CODE_"}},
        {"ОТЧЕТ_СЧЕТА", {"IDUSER_", "SOTR_", "KAG_", "UA_", "DOCNUM_", "DOCDATE_", "ISAKT_", "DOLG_"}},
        {"ЗАМЕНА_АНАЛИТИК", {"IDUSER_", "IDKAGIN_", "IDKAGOUT_", "IDKBKIN_", "IDKBKOUT_"}},
        {"РАБОЧАЯ.ФИЛЬТР_КАРТОЧЕК_РАСЧЕТА", {"FLTRTYPE_", "IDURL_", "IDPODR_", "IDFIZL_", "IDVRABOT_", "ISARCHIVE_"}},
        {"РАБОЧАЯ.ФИЛЬТР_ШТАТНОГО_РАСПИСАНИЯ", {"FLTRTYPE_", "IDURL_", "IDPODR_", "IDDLJ_", "IDKP_", "ISARCHIVE_"}},
        {"РАБОЧАЯ.ФИЛЬТР_РЕЕСТР_ДОГОВОРОВ", {"IDURL_", "IDUA_", "IDKAG_", "IDSTATUS_", "IDTYPEDOG_", "IDOKAG_",
                                            "ISACTIVE_", "BPERIOD_"}},
        {"РАБОЧАЯ.ФИЛЬТР_СОТРУДНИКИ_В_ПОДРАЗД", {"OWNER_", "IDKPP_", "IDOTD_", "IDBRIG_", "ISNOTWORK_"}},
        {"РАБОЧАЯ.ФИЛЬТР_ВНО", {"MONTH_", "YEAR_"}},
        {"ОТЧЕТ.РЛ", {"ISTOEXCEL_"}},
        {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ", {"IDJE_", "VARIANT_"}},
        {"ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ",
         {"NPP_", "CODEKAG_", "SUM_", "FORJE_", "CODEACCDT_", "CODANLDT1_", "CODANLDT2_", "CODEACCCT_", "CODANLCT1_",
          "CODANLCT2_", "DOCDATE_", "DOCNUM_", "IDDOC_", "CODEKBK_", "CODERAZDEL_", "CODEDOG_", "CODEACC_", "IDACC_",
          "DITOG_", "CITOG_", "BSALDOD_", "BSALDOC_", "ESALDOD_", "ESALDOC_"}},
        {"ОТЧЕТ.ДИ_ВНО", {"IDKAG_", "IDFORM_"}},
        {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА", {"IDPODR_"}},
        {"СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", {"IDTUL_", "ULSER_", "ULNOM_", "ULDATE_", "ULUVD_"}},
        {"СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА", {"ISBUDJET_"}},
        {"СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ", {"ISBUDJET_"}},
        {"СПРАВОЧНИК.ОПЕРАЦИИ", {"ISBUDJET_"}},
        // The six price types of an item, each with its price, currency, margin and VAT flags
        // (the item form's price page and the console's item price read them).
        {"СПРАВОЧНИК.НОМЕНКЛАТУРА",
         {"P_SUM1_", "IDP_CUR1_", "P_MARG1_", "P_ONSC1_", "P_NDSVTC1_",
          "P_SUM2_", "IDP_CUR2_", "P_MARG2_", "P_ONSC2_", "P_NDSVTC2_",
          "P_SUM3_", "IDP_CUR3_", "P_MARG3_", "P_ONSC3_", "P_NDSVTC3_",
          "P_SUM4_", "IDP_CUR4_", "P_MARG4_", "P_ONSC4_", "P_NDSVTC4_",
          "P_SUM5_", "IDP_CUR5_", "P_MARG5_", "P_ONSC5_", "P_NDSVTC5_",
          "P_SUM6_", "IDP_CUR6_", "P_MARG6_", "P_ONSC6_", "P_NDSVTC6_"}},
        {"СПРАВОЧНИК.МАТЕРИАЛЫ",
         {"P_SUM1_", "IDP_CUR1_", "P_MARG1_", "P_ONSC1_", "P_NDSVTC1_",
          "P_SUM2_", "IDP_CUR2_", "P_MARG2_", "P_ONSC2_", "P_NDSVTC2_",
          "P_SUM3_", "IDP_CUR3_", "P_MARG3_", "P_ONSC3_", "P_NDSVTC3_",
          "P_SUM4_", "IDP_CUR4_", "P_MARG4_", "P_ONSC4_", "P_NDSVTC4_",
          "P_SUM5_", "IDP_CUR5_", "P_MARG5_", "P_ONSC5_", "P_NDSVTC5_",
          "P_SUM6_", "IDP_CUR6_", "P_MARG6_", "P_ONSC6_", "P_NDSVTC6_"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // An unknown key gives an empty list, so a missing table shows up as a failure for each of
        // its listed columns, with the key in the trace.
        const QStringList names = d.ColumnNames(QString::fromUtf8(c.key));
        for (const QString &col : c.columns)
            EXPECT_TRUE(names.contains(col)) << col.toStdString();
    }
}

TEST(Dictionary, PerUserTablesCarryTheUserColumn) {
    const Dictionary &d = Dict();
    int perUser = 0;
    for (const auto &[id, t] : d.tableById) {
        // Rows of a type 3 table belong to a user, and IDUSER_ is what tells them apart, so the
        // column is required of the whole type and not of a fixed list.
        if (t->value(QStringLiteral("TABLETYPE_")) != QLatin1String("3"))
            continue;
        ++perUser;
        const QString key = t->value(QStringLiteral("KIND_"));
        EXPECT_TRUE(d.ColumnNames(key).contains(QStringLiteral("IDUSER_"))) << key.toStdString();
    }
    // Makes sure the loop has met at least one such table.
    EXPECT_GT(perUser, 0);
}

TEST(Dictionary, EveryReportParameterSetHasItsReportTable) {
    const Dictionary &d = Dict();
    int sets = 0;
    for (const auto &[id, t] : d.tableById) {
        const QString key = t->value(QStringLiteral("KIND_"));
        // The dot is part of the prefix: a key such as "ОТЧЕТ_СЧЕТА" is not a parameter set and is
        // passed over.
        if (!key.startsWith(QStringLiteral("ОТЧЕТ.")))
            continue;
        ++sets;
        QString table = key;
        // Derives the key of the report's rows from the key of its parameters: "ОТЧЕТ.РЛ" becomes
        // "ОТЧ.ТАБЛИЦА.РЛ".
        table.replace(QStringLiteral("ОТЧЕТ."), QStringLiteral("ОТЧ.ТАБЛИЦА."));
        EXPECT_TRUE(d.idByKey.contains(table)) << table.toStdString();
        const QStringList names = d.ColumnNames(key);
        // The period and IDURL_ are required of each parameter set, whatever else the report asks
        // for.
        for (const char *col : {"BDATE_", "EDATE_", "IDURL_"})
            EXPECT_TRUE(names.contains(QString::fromLatin1(col))) << key.toStdString() << " " << col;
    }
    // A lower bound, so that reports can be added freely, while a changed prefix or a largely lost
    // table list is noticed.
    EXPECT_GT(sets, 50);
}

TEST(Dictionary, StructureTemplatesHoldTheLeadingColumnsTheyLend) {
    // "Заполнить структуру" copies the leading columns of a template table up to a column code
    const Dictionary &d = Dict();
    const struct {
        const char *key;
        // The highest column code up to which the columns are copied from this template.
        int limit;
    } cases[] = {{"СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ", 100}, {"ДОКУМЕНТ.РН_РАСЧЕТ_НАРЯДОВ_03", 300},
                 {"ДОК.ТАБЛИЦА.РН_РАСЧЕТ_НАРЯДОВ_03", 300}, {"ДОК.ДОП.РН_РАСЧЕТ_НАРЯДОВ_03", 100},
                 {"ДОК.ДОПДОП.РН_РАСЧЕТ_НАРЯДОВ_05", 300}, {"ДОК.ДОПДП.РН_РАСЧЕТ_НАРЯДОВ_19", 300},
                 {"РЕГИСТР.СТВЗ", 200}, {"ОТЧЕТ.ПРОВЕРКА_БК", 100}, {"ОТЧ.ТАБЛИЦА.ПРОВЕРКА_БК", 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const int id = d.idByKey.value(QString::fromUtf8(c.key), -1);
        ASSERT_NE(id, -1);
        const auto it = d.columnsOf.find(id);
        ASSERT_NE(it, d.columnsOf.end());
        // front() is valid because the constructor creates a columnsOf entry only when it adds a
        // column to it.
        const auto *first = it->second.front();
        EXPECT_EQ(first->value(QStringLiteral("FIELD_NAME")), QStringLiteral("ID_"));
        // At least the first column must lie within the copied range. The limit itself belongs to
        // it: with limit 100 a first code of 100 passes and 101 fails.
        EXPECT_LE(first->value(QStringLiteral("CODE_")).toInt(), c.limit);
    }
}

}  // namespace tst_dictionary
