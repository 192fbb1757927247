// The document aggregate on both storage kinds: every kind of the catalogue is created, written,
// loaded again and read back by an independent reader; bad kinds; loading by header id; writing
// as one transaction; sums from the rows in the default and a foreign currency; the journal's
// summary columns.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "documents/uJournalDoc.h"

#include <QDir>
#include <QFile>

namespace tDocument {

using namespace tDocumentFixture;

// Works in three passes tied together by the map from kind to saved id: write every kind, load
// each one back by that id, then compare the stored tables with what a separate reader prints.
template <typename Suite>
void EveryKindIsWrittenAndReadBack(Suite& suite, tDocumentsHost::TDocumentsHost& host, TDocumentsDb& db)
{
    Q_UNUSED(suite);
    const QStringList kinds = host.Kinds();
    // A floor on the catalogue's size: with an empty list the loops below would have nothing to
    // check and the test would pass.
    ASSERT_GE(kinds.size(), 80);
    QMap<QString, int> ids;
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        // The map gains an entry at the end of each pass, so its size plus one numbers the
        // documents: К-1, then К-2.
        auto doc = NewDocument(kind, QDate(2024, 3, 15), QStringLiteral("К-") + QString::number(ids.size() + 1), 0);
        ASSERT_TRUE(doc->Loaded);
        EXPECT_EQ(doc->Kind, kind);
        EXPECT_EQ(doc->KindId, host.KindId(kind));
        // A kind without rows has its header as the main data set, so both shapes are covered
        // here.
        EXPECT_EQ(doc->MainDataSet, doc->Rows ? doc->Rows : doc->Header);
        if (doc->Rows) {
            AddRow(*doc, 1, 100.10, 1.5, 18.02);
            AddRow(*doc, 2, 200.20, 2.25, 36.04);
            // Has to come before the write, because the second pass reads these totals from the
            // stored journal record.
            ASSERT_TRUE(doc->RecalcDocSumFromRows(false));
        }
        ASSERT_TRUE(doc->ApplyDocument(false));
        // Taken after the write; the second pass expects this same value in the header's _CONNECT_
        // field.
        ids[kind] = doc->ConnectId;
    }
    // Loaded again by id alone: the kind comes from the journal record.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        TDocument doc(nullptr, QString(), it.value());
        ASSERT_TRUE(doc.Loaded);
        EXPECT_EQ(doc.Kind, it.key());
        EXPECT_EQ(doc.JournalRecord->RecordCount(), 1);
        EXPECT_EQ(doc.Header->RecordCount(), 1);
        EXPECT_EQ(RefIdOf(doc.Header->GetFieldValue(QStringLiteral("_CONNECT_"))), it.value());
        if (doc.Rows) {
            ASSERT_EQ(doc.Rows->RecordCount(), 2);
            // Rows 1 and 2 were written, so the next free number is 3.
            EXPECT_EQ(doc.NextRowNpp(), 3);
            // Only the columns the rows have are summed.
            auto has = [&doc](const char* c) { return doc.Rows->Columns.FindByName(QString::fromLatin1(c)) != nullptr; };
            // 100.10 + 200.20 = 300.30, and a kind whose rows lack SUM_ must show 0. The tolerance
            // absorbs the rounding of doubles.
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), has("SUM_") ? 300.30 : 0, 1e-9);
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCSUMRUR_")).toDouble(), has("SUM_") ? 300.30 : 0, 1e-9);
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCCOL_")).toDouble(), has("COL_") ? 3.75 : 0, 1e-9);
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), has("NDS_") ? 54.06 : 0, 1e-9);
        }
    }
    // The independent readers see the same rows.
    if (db.Kind == QLatin1String("INTERBASE")) {
        // The expected four parts begin with the id, so the R| marker is already gone from the
        // returned rows. A null in any joined column would make the whole SQL string null, and
        // that record would not arrive as four parts.
        const QStringList rows = IsqlRows(host, QStringLiteral(
            "SELECT 'R|' || j.ID_ || '|' || TRIM(j.DOCNUM_) || '|' || j.DOCSUM_ || '|' || j.DOCCOL_ FROM JURN0001 j ORDER BY j.ID_"));
        QMap<int, QString> stored;
        for (const QString& r : rows) {
            const QStringList parts = r.split(QLatin1Char('|'));
            ASSERT_EQ(parts.size(), 4) << r.toStdString();
            stored.insert(parts[0].toInt(), parts[1]);
        }
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            EXPECT_TRUE(stored.contains(it.value())) << it.key().toStdString();
        // The whole list is compared below, so this table may hold nothing except the payment
        // order's two rows.
        const QStringList rowsOfPayment = IsqlRows(host, QStringLiteral(
            "SELECT 'R|' || CONNECT_ || '|' || NPP_ || '|' || SUM_ FROM DOCT0601 ORDER BY NPP_"));
        EXPECT_EQ(rowsOfPayment, (QStringList{QStringLiteral("%1|1|100.10").arg(ids.value(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"))),
                                              QStringLiteral("%1|2|200.20").arg(ids.value(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")))}));
    } else {
        const QString file = QDir(db.Location()).filePath(QStringLiteral("DOCT0601.DBF"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        // The file's first byte tells the table level. A level 7 table ends the function here as
        // skipped, after the load checks above have already run.
        const char level = f.read(1).at(0);
        f.close();
        if (level == 0x04)
            GTEST_SKIP() << "level 7 table: python3-dbfread reads dBASE tables up to level 4";
        const QStringList rows = DbfRows(file, {QStringLiteral("CONNECT_"), QStringLiteral("NPP_"), QStringLiteral("SUM_")});
        const int id = ids.value(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
        // This reader prints numbers without trailing zeros, 100.1 where isql gives 100.10.
        EXPECT_EQ(rows, (QStringList{QStringLiteral("%1|1|100.1").arg(id), QStringLiteral("%1|2|200.2").arg(id)}));
    }
}

using FbDocuments = TDocumentsSuite<false>;
using DbfDocuments = TDocumentsSuite<true>;

// The fixture's flag picks the storage; the body then branches on the database kind only for the
// outside reader.
TEST_F(FbDocuments, EveryKindIsWrittenLoadedAndReadBack) { EveryKindIsWrittenAndReadBack(*this, Host(), *Db); }
TEST_F(DbfDocuments, EveryKindIsWrittenLoadedAndReadBack) { EveryKindIsWrittenAndReadBack(*this, Host(), *Db); }

}  // namespace tDocument
