// Every table of the data dictionary can be created in a Firebird database the way the
// restructuring creates it (domains, table, primary key, indexes), and the tables that the
// program writes with fixed statements accept those statements.
#include "platform/firebird/uFbClient.h"
#include "data/tDictionaryFiles.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSet>
#include <QTemporaryDir>

namespace tst_dictionary_db {

using tst_dictionary::Dict;
using tst_dictionary::Row;

// Builds a temporary Firebird database from the dictionary and runs the program's kinds of
// statements against it. The fixture creates the database once for the suite: ColumnDomain turns
// column descriptions into domains, and CreateAllTables collects and runs the statements for
// domains, tables and indexes in that order. An error on the way is kept as text and fails each
// test in SetUp. The tests share the one attachment, work in transactions of their own and roll
// back what they insert, so the next test finds the tables empty.
struct Domain {
    QString name, definition;
};

// The domain of a column description, as the restructuring names and defines it.
Domain ColumnDomain(const Row &c) {
    const QString type = c.value(QStringLiteral("FIELD_TYPE"));
    const QString len = c.value(QStringLiteral("FIELD_LEN_")).trimmed();
    const QString dec = c.value(QStringLiteral("FIELD_DEC_")).trimmed();
    // WIN1251 uses one byte for a character, so CHAR(n) takes n bytes, as ColumnBytes in
    // tst_Dictionary.cpp counts it.
    const QString text = QStringLiteral(" CHARACTER SET WIN1251 COLLATE PXW_CYRL");
    if (type == QLatin1String("B") || type == QLatin1String("L"))
        return {QStringLiteral("DN_BOOLEAN"), QStringLiteral("CHAR(1)") + text};
    if (type == QLatin1String("D"))
        return {QStringLiteral("DN_DATE"), QStringLiteral("TIMESTAMP")};
    if (type == QLatin1String("M"))
        return {QStringLiteral("DN_MEMO"), QStringLiteral("CHAR(32000)") + text};
    if (type == QLatin1String("N")) {
        // Length 15 scale 2 gives DN_FLOAT_15_2 as NUMERIC(15,2), and length 10 scale 0 gives
        // DN_FLOAT_10_0. Length 9 scale 0 falls through to the common integer domain.
        if (dec.toInt() > 0 || len.toInt() > 9)
            return {QStringLiteral("DN_FLOAT_%1_%2").arg(len, dec),
                    QStringLiteral("NUMERIC(%1,%2)").arg(len, dec)};
        return {QStringLiteral("DN_INTEGER"), QStringLiteral("INTEGER")};
    }
    // The length is part of the domain name, so columns of equal length share one domain: length
    // 50 gives DN_CHAR_50 as CHAR(50).
    return {QStringLiteral("DN_CHAR_") + len, QStringLiteral("CHAR(%1)").arg(len) + text};
}

class DictionaryDatabase : public ::testing::Test {
protected:
    // Static because the suite is set up once, before the first test object exists, and the tests
    // then share this state.
    static QTemporaryDir *dir;
    static TFbDatabase *db;
    static QString failure;

    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        db = new TFbDatabase;
        try {
            TFbCreateParams cp;
            cp.DatabaseName = dir->filePath(QStringLiteral("dictionary.gdb"));
            cp.User = QStringLiteral("DNUSER01");
            cp.Password = QStringLiteral("h58vt2ry");
            TFbDatabase::Create(cp);
            TFbConnectParams p;
            p.DatabaseName = cp.DatabaseName;
            p.User = cp.User;
            p.Password = cp.Password;
            db->Attach(p);
            CreateAllTables();
        } catch (const EFirebirdError &e) {
            // Kept for SetUp, which shows it in each test; the tests then do not run on a partly
            // built database.
            failure = e.Text();
        }
    }
    static void TearDownTestSuite() {
        // The database object goes before the directory, since QTemporaryDir removes the database
        // file, and a file still open cannot be removed on some systems.
        delete db;
        db = nullptr;
        delete dir;
        dir = nullptr;
    }

    // Domains, tables and indexes of every table kept in the database (not the system files),
    // each group committed before the next one uses it.
    static void CreateAllTables() {
        const auto &d = Dict();
        TFbTransaction tr(*db);
        tr.Start();
        QStringList domains, tables, indexes;
        // Many columns share a domain, and creating the same domain twice is an error, so each
        // name is remembered once its statement is added.
        QSet<QString> domainNames;
        for (const auto &[id, t] : d.tableById) {
            if (t->value(QStringLiteral("TABLETYPE_")) == QLatin1String("1"))
                continue;
            const QString code = t->value(QStringLiteral("CODE_"));
            QStringList columns;
            // at() throws for a table without columns; the tests in tst_Dictionary.cpp require
            // that each table has some.
            for (const Row *c : d.columnsOf.at(id)) {
                const QString name = c->value(QStringLiteral("FIELD_NAME"));
                if (name.startsWith(QLatin1String("CALC_")))
                    continue;
                const Domain dom = ColumnDomain(*c);
                if (!domainNames.contains(dom.name)) {
                    domains << QStringLiteral("CREATE DOMAIN %1 %2").arg(dom.name, dom.definition);
                    domainNames.insert(dom.name);
                }
                // A column named ID_ becomes the primary key. Tables without it, such as DOCNUMER
                // and LOCKBASE, are created without a key.
                columns << name + QLatin1Char(' ') + dom.name +
                               (name == QLatin1String("ID_") ? QStringLiteral(" NOT NULL PRIMARY KEY")
                                                             : QString());
            }
            tables << QStringLiteral("CREATE TABLE %1 (%2)").arg(code, columns.join(QStringLiteral(", ")));
            const auto idx = d.indexesOf.find(id);
            if (idx == d.indexesOf.end())
                continue;
            for (const Row *i : idx->second) {
                // For table JURN0001, index code DATE and columns "DOCDATE_;DOCNUM_" the statement
                // is CREATE INDEX DN_JURN0001_DATE ON JURN0001(DOCDATE_,DOCNUM_).
                const QString cols = i->value(QStringLiteral("DESCR_")).trimmed().toUpper();
                // Firebird makes an index for the primary key by itself, so one on ID_ alone is
                // not created again.
                if (cols == QLatin1String("ID_"))
                    continue;
                // a composite index is created with its columns separated by commas
                indexes << QStringLiteral("CREATE %1INDEX DN_%2_%3 ON %2(%4)")
                               .arg(i->value(QStringLiteral("DESC_")) == QLatin1String("1") ? QStringLiteral("DESC ")
                                                                                          : QString(),
                                    code, i->value(QStringLiteral("CODE_")).trimmed().toUpper(),
                                    QString(cols).replace(QLatin1Char(';'), QLatin1Char(',')));
            }
        }
        // The order matters: tables use the domains, and indexes need the tables. Firebird carries
        // out such definitions at commit, hence the commit after each group; the retaining form
        // keeps the transaction open for the next one.
        for (const QStringList *group : {&domains, &tables, &indexes}) {
            for (const QString &sql : *group) {
                try {
                    FbExecute(tr, sql);
                } catch (const EFirebirdError &e) {
                    // Puts the start of the statement before the message, so the text shown by
                    // SetUp tells which table or index was refused.
                    throw EFirebirdError(sql.left(80) + QStringLiteral(": ") + e.Text());
                }
            }
            tr.CommitRetaining();
        }
        tr.Commit();
    }

    // A fatal failure in SetUp makes the test framework skip the test body.
    void SetUp() override { ASSERT_TRUE(failure.isEmpty()) << failure.toStdString(); }
};

QTemporaryDir *DictionaryDatabase::dir = nullptr;
TFbDatabase *DictionaryDatabase::db = nullptr;
QString DictionaryDatabase::failure;

TEST_F(DictionaryDatabase, EveryDatabaseTableAndIndexIsCreated) {
    const auto &d = Dict();
    int expected = 0;
    for (const auto &[id, t] : d.tableById)
        if (t->value(QStringLiteral("TABLETYPE_")) != QLatin1String("1"))
            ++expected;
    TFbTransaction tr(*db);
    tr.Start();
    // Counts the user's own tables without system tables and views. Indexes have no count here: a
    // refused index statement has already failed the test through SetUp.
    const QVariant tables = FbQueryValue(
        tr, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 and RDB$VIEW_BLR is null"));
    EXPECT_EQ(tables.toInt(), expected);
    const QVariant users = FbQueryValue(
        tr, QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'SET0003'"));
    // ColumnNames also lists CALC_ columns, which are not created, so the two counts agree only
    // while this table has none.
    EXPECT_EQ(users.toInt(), d.ColumnNames(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ")).size());
}

TEST_F(DictionaryDatabase, SessionLockAndNumberingStatementsFitTheirTables) {
    TFbTransaction tr(*db);
    tr.Start();
    // a session is registered with positional values
    EXPECT_EQ(FbExecute(tr, QStringLiteral("insert into tech0001 values (0,'14/12/2026','09:00:00','HOST01','1','0',0,"
                                           "4000000000,'1.2.10.0')")),
              1);
    // 4000000000 is above 2147483647, the largest 32-bit integer, so IDSESSION_ has to be a wider
    // number than the plain integer domain.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("update tech0001 set IDUSER_ = 7 where IDSESSION_ = 4000000000")), 1);
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("select count(*) from tech0001 where EXCLUSIVE_ = '1'")).toInt(), 1);
    // the posting lock names its holder
    FbExecute(tr, QStringLiteral("delete from LOCKBASE"));
    EXPECT_EQ(FbExecute(tr, QStringLiteral("insert into LOCKBASE values ('Иванова Мария Петровна')")), 1);
    // Reading the name back shows that Cyrillic text survives the way into the WIN1251 column and
    // out again. Firebird pads CHAR values with blanks, so in a longer column the equality also
    // needs the value to arrive without them.
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("select USERNAME_ from LOCKBASE")).toString(),
              QStringLiteral("Иванова Мария Петровна"));
    // numbering rows are inserted without an identifier
    EXPECT_EQ(FbExecute(tr, QStringLiteral("insert into DOCNUMER (IDTYPEDOC_, IDURL_, CURNUM_)values(12,1,5)")), 1);
    // The row is addressed by document type and IDURL_, as it has no identifier; a result of 1
    // shows that the pair finds it.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("update DOCNUMER set CURNUM_ = 6 where (IDTYPEDOC_ = 12)and(IDURL_ = 1)")), 1);
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("select CURNUM_ from DOCNUMER where (IDTYPEDOC_ = 12)and(IDURL_ = 1)")).toInt(), 6);
    tr.Rollback();
}

TEST_F(DictionaryDatabase, ProtocolRowsMoveToTheArchiveWhole) {
    TFbTransaction tr(*db);
    tr.Start();
    // The dates stand in double quotes, which Firebird takes as text only in SQL dialect 1; in
    // dialect 3 they would be names. With dots the day comes first.
    FbExecute(tr, QStringLiteral("insert into JURN0004 (ID_, BDATE_, BTIME_, IDUSER_, OBJTYPE_, EVENT_, DESCR_) "
                                 "values (1, \"01.12.2026\", '10:00:00', 3, 'Документ', 'Проведение', 'ПП № 5')"));
    FbExecute(tr, QStringLiteral("insert into JURN0004 (ID_, BDATE_, BTIME_, IDUSER_) values (2, \"13.12.2026\", '11:00:00', 3)"));
    // Of the rows dated 1 and 13 December, only the first is not later than the 10th, so one row
    // moves. SELECT * matches columns by position, which is why both tables must have the same
    // column order.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("INSERT INTO jurn0005 SELECT * FROM jurn0004 WHERE (bdate_ <= \"10.12.2026\")")), 1);
    // Uses the same condition as the copy, so exactly the copied rows are deleted.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("DELETE FROM jurn0004 WHERE (bdate_ <= \"10.12.2026\")")), 1);
    const auto rows = FbQueryRows(tr, QStringLiteral("select ID_, EVENT_, DESCR_ from JURN0005"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Проведение"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("ПП № 5"));
    tr.Rollback();
}

TEST_F(DictionaryDatabase, TotalsRowsAreInsertedAndUpdatedByKey) {
    TFbTransaction tr(*db);
    tr.Start();
    // Each piece begins with a comma, so it can be appended to a list already begun. Twelve months
    // give 24 turnover columns and 24 zeros; the columns run debit first and then credit, which
    // does not matter while the values are all equal.
    QString obdt, obct, zeros;
    for (int m = 1; m <= 12; ++m) {
        obdt += QStringLiteral(",OBDT%1_").arg(m);
        obct += QStringLiteral(",OBCT%1_").arg(m);
        zeros += QStringLiteral(",0.00,0.00");
    }
    const QString insert =
        QStringLiteral("INSERT INTO REG0001 (ID_,IDURL_,IDUA_,VIDUCH_,PERIOD_,TYPE_,IDCUR_,IDACC_,CONNECT_,MDXKEY_,KEYNOOBAN_,"
                       "IDSC1_,IDSC2_,IDSC3_,IDSC4_,IDSC5_,IDANL1_,IDANL2_,IDANL3_,IDANL4_,IDANL5_,ISOBOROT_,SALDOB_") +
        obdt + obct +
        QStringLiteral(") VALUES (1,1,0,'',\"01.01.2026\",'С',643,101,0,'_101_5_0_0_0_0_1_0__','_101_5_0_0_0_0_1_0__',"
                       "3,0,0,0,0,5,0,0,0,0,'1',100.00") +
        zeros + QStringLiteral(")");
    EXPECT_EQ(FbExecute(tr, insert), 1);
    // Adds to the stored value, which works because the insert wrote 0.00: in SQL a null plus
    // 25.50 would stay null.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("UPDATE REG0001 SET OBDT3_ = OBDT3_ + 25.50 WHERE (MDXKEY_ = '_101_5_0_0_0_0_1_0__')"
                                           "and(PERIOD_ = \"01.01.2026\")and(TYPE_ = 'С')and(IDCUR_ = 643)")),
              1);
    // 100.00 + 25.50 = 125.5, with the other months left at zero.
    EXPECT_DOUBLE_EQ(FbQueryValue(tr, QStringLiteral("select SALDOB_ + OBDT3_ from REG0001")).toDouble(), 125.5);
    tr.Rollback();
}

TEST_F(DictionaryDatabase, EntriesOfADocumentArePostedAndUnpostedByStatement) {
    TFbTransaction tr(*db);
    tr.Start();
    // Two entries of the same document, 77: this one with ISHAND_ 0, the next with ISHAND_ 1. The
    // counts below depend on that difference.
    FbExecute(tr, QStringLiteral("insert into JURN0002 (ID_, CONNECT_, DOCDATE_, SUM_, ISHAND_, ISPOST_, IDACCDT_, IDACCCT_) "
                                 "values (1, 77, \"05.12.2026\", 1000.00, '0', '0', 10, 20)"));
    FbExecute(tr, QStringLiteral("insert into JURN0002 (ID_, CONNECT_, DOCDATE_, SUM_, ISHAND_, ISPOST_, IDACCDT_, IDACCCT_) "
                                 "values (2, 77, \"05.12.2026\", 50.00, '1', '0', 10, 30)"));
    // Posting marks both entries. Unposting then deletes the one with ISHAND_ 0 and clears the
    // mark on the other, so each of those two statements touches one row.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("UPDATE JURN0002 SET ISPOST_ = \"1\" WHERE (CONNECT_ = 77)")), 2);
    EXPECT_EQ(FbExecute(tr, QStringLiteral("DELETE FROM JURN0002 WHERE (CONNECT_ = 77)and(ISHAND_ = \"0\")")), 1);
    EXPECT_EQ(FbExecute(tr, QStringLiteral("UPDATE JURN0002 SET ISPOST_ = \"0\" WHERE (CONNECT_ = 77)and(ISHAND_ = \"1\")")), 1);
    tr.Rollback();
}

// Records the attachment has read so far (by the database's monitoring, counted anew in a
// transaction of its own).
qint64 RecordsRead(TFbDatabase &db) {
    // Firebird fixes its monitoring figures at their first reading in a transaction, so a second
    // reading in the same one would give the old number again.
    TFbTransaction tr(db);
    tr.Start();
    // Adds the records read in table order and those read through an index, so a list is measured
    // whichever way the server takes.
    const qint64 reads =
        FbQueryValue(tr, QStringLiteral("select r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS from MON$ATTACHMENTS a "
                                        "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID "
                                        "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
            .toLongLong();
    tr.Commit();
    return reads;
}

// A reference book's window opens on its first screen: the statement of its list (the rows of a
// group, folders first, by level and code; in list mode by code) gives its first rows having read
// about those rows, not every element of the book sorted first.
TEST_F(DictionaryDatabase, AReferenceBookListGivesItsFirstRowsWithoutReadingTheBook) {
    // Each case fills its table with 2 * 3000 = 6000 rows, half with PARENT_ 0 and half with 7,
    // and fetches the first 100.
    constexpr int kElements = 3000, kFirstScreen = 100;
    struct Case {
        const char *book, *where, *order;
    };
    const Case cases[] = {
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ", "(connect_ = 0) and (parent_= 0)", "ELEMENT_, LVL_, CODE_"},
        {"СПРАВОЧНИК.НОМЕНКЛАТУРА", "(connect_ = 0) and (parent_= 7)", "ELEMENT_, LVL_, CODE_"},
        {"СПРАВОЧНИК.ДОГОВОРЫ", "(connect_ = 0) and (parent_= 0) and (owner_ = 5)", "ELEMENT_, LVL_, CODE_"},
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ", "(connect_ = 0)", "CODE_"},
    };
    for (const Case &c : cases) {
        const Row *table = Dict().Table(QString::fromUtf8(c.book));
        ASSERT_NE(table, nullptr) << c.book;
        const QString code = table->value(QStringLiteral("CODE_"));
        TFbTransaction tr(*db);
        tr.Start();
        // Folders and elements of the listed group among as many rows of another group, a third of
        // them of the listed owner.
        FbExecute(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                     "INSERT INTO %2 (ID_, CONNECT_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, LVL_) "
                                     "VALUES (:I, 0, MOD(:I, 3) * 5, MOD(:I, 2) * 7, LPAD(:I, 6, '0'), 'Элемент ' || :I, "
                                     "IIF(MOD(:I, 50) = 0, '0', '1'), '0', 1); I = I + 1; END END")
                          .arg(2 * kElements)
                          .arg(code));
        // Taken after the rows are inserted, so that filling the table does not count as reading
        // the list.
        const qint64 before = RecordsRead(*db);
        // Runs in the transaction that inserted the rows, as they are not committed and no other
        // transaction would see them.
        TFbStatement list(*db, tr);
        list.Prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(code, QLatin1String(c.where), QLatin1String(c.order)));
        list.Execute();
        int fetched = 0;
        // The count is tested before Fetch, so no row beyond the hundredth is asked for.
        while (fetched < kFirstScreen && list.Fetch())
            ++fetched;
        list.CloseCursor();
        // Without this a list that gave few or no rows would pass the limit on reads below.
        EXPECT_EQ(fetched, kFirstScreen) << c.book << " " << c.where;
        // Allows 400 reads for 100 rows, where sorting a group first would read its 3000. The
        // margin is needed for the case with an owner: one row in three matches, so some 300 rows
        // of the group may be passed to find 100.
        EXPECT_LT(RecordsRead(*db) - before, 4 * kFirstScreen) << c.book << " where " << c.where << " order by " << c.order;
        // Removes the rows again; one book appears in two cases, and its second filling would
        // otherwise meet the same ID_ values in the primary key.
        tr.Rollback();
    }
}

}  // namespace tst_dictionary_db
