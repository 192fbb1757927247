// The document aggregate on both storage kinds: every kind of the catalogue is created, written,
// loaded again and read back by an independent reader; bad kinds; loading by header id; writing
// as one transaction; sums from the rows in the default and a foreign currency; the journal's
// summary columns.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uJournalDoc.h"

#include <QDir>
#include <QFile>
#include <array>
#include <vector>

namespace tDocument {

using namespace tDocumentFixture;

// Writes one document of each catalogue kind, then loads each by its id and finally compares
// stored rows through readers outside the data layer. The map ids carries the journal ids from the
// first part to the other two.
template <typename Suite>
void EveryKindIsWrittenAndReadBack(Suite& suite, tDocumentsHost::TDocumentsHost& host, TDocumentsDb& db)
{
    Q_UNUSED(suite);
    const QStringList kinds = host.Kinds();
    ASSERT_GE(kinds.size(), 80);
    QMap<QString, int> ids;
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        auto doc = NewDocument(kind, QDate(2024, 3, 15), QStringLiteral("К-") + QString::number(ids.size() + 1), 0);
        ASSERT_TRUE(doc->Loaded);
        EXPECT_EQ(doc->Kind, kind);
        EXPECT_EQ(doc->KindId, host.KindId(kind));
        EXPECT_EQ(doc->MainDataSet, doc->Rows ? doc->Rows : doc->Header);
        if (doc->Rows) {
            // The values after the row number are sum, quantity and VAT. The two rows add up to
            // 300.30, 3.75 and 54.06, the figures expected of the journal record after loading.
            AddRow(*doc, 1, 100.10, 1.5, 18.02);
            AddRow(*doc, 2, 200.20, 2.25, 36.04);
            // With false the totals are left for ApplyDocument below to write; SumsFromRows passes
            // true and finds them stored without that call.
            ASSERT_TRUE(doc->RecalcDocSumFromRows(false));
        }
        ASSERT_TRUE(doc->ApplyDocument(false));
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
            EXPECT_EQ(doc.NextRowNpp(), 3);
            // Only the columns the rows have are summed.
            auto has = [&doc](const char* c) { return doc.Rows->Columns.FindByName(QString::fromLatin1(c)) != nullptr; };
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), has("SUM_") ? 300.30 : 0, 1e-9);
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCSUMRUR_")).toDouble(), has("SUM_") ? 300.30 : 0, 1e-9);
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCCOL_")).toDouble(), has("COL_") ? 3.75 : 0, 1e-9);
            EXPECT_NEAR(doc.JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), has("NDS_") ? 54.06 : 0, 1e-9);
        }
    }
    // The independent readers see the same rows.
    if (db.Kind == QLatin1String("INTERBASE")) {
        // Each line begins with the marker "R|", which the returned rows no longer carry, so four
        // parts remain: id, number, sum and quantity. In SQL a null operand makes the whole
        // concatenation null, so a document with a null sum or quantity would be missed below.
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
        // The query has no condition on CONNECT_, so the comparison holds only while the table
        // contains the one payment order written above. Tests further down store more of them; on
        // a shared database this test has to run first.
        const QStringList rowsOfPayment = IsqlRows(host, QStringLiteral(
            "SELECT 'R|' || CONNECT_ || '|' || NPP_ || '|' || SUM_ FROM DOCT0601 ORDER BY NPP_"));
        EXPECT_EQ(rowsOfPayment, (QStringList{QStringLiteral("%1|1|100.10").arg(ids.value(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"))),
                                              QStringLiteral("%1|2|200.20").arg(ids.value(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")))}));
    } else {
        const QString file = QDir(db.Location()).filePath(QStringLiteral("DOCT0601.DBF"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        // The first byte of a DBF file tells its format. The skip comes after the checks through
        // the data layer have run, so it gives up the independent reading alone.
        const char level = f.read(1).at(0);
        f.close();
        if (level == 0x04)
            GTEST_SKIP() << "level 7 table: python3-dbfread reads dBASE tables up to level 4";
        const QStringList rows = DbfRows(file, {QStringLiteral("CONNECT_"), QStringLiteral("NPP_"), QStringLiteral("SUM_")});
        const int id = ids.value(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
        // This reader yields numbers without trailing zeros, 100.1, where the SQL text above shows
        // the column's two decimals, 100.10.
        EXPECT_EQ(rows, (QStringList{QStringLiteral("%1|1|100.1").arg(id), QStringLiteral("%1|2|200.2").arg(id)}));
    }
}

using FbDocuments = TDocumentsSuite<false>;
using DbfDocuments = TDocumentsSuite<true>;

TEST_F(FbDocuments, EveryKindIsWrittenLoadedAndReadBack) { EveryKindIsWrittenAndReadBack(*this, Host(), *Db); }
TEST_F(DbfDocuments, EveryKindIsWrittenLoadedAndReadBack) { EveryKindIsWrittenAndReadBack(*this, Host(), *Db); }

}  // namespace tDocument

namespace tDocument {

using namespace tDocumentFixture;

template <typename T>
void UnknownKindsAreRefused(T& t)
{
    Q_UNUSED(t);
    struct TCase { const char* Kind; int Id; const char* Shown; };
    // The first two cases fail on the kind given. In the third the kind is empty and the id is
    // set, so the kind would come from the journal record; none exists and the message shows an
    // empty text.
    const TCase cases[] = {
        {"НЕТ_ТАКОГО_ВИДА", 0, "НЕТ_ТАКОГО_ВИДА"},
        {"", 0, ""},
        {"", 987654, ""},    // no journal record: the kind stays empty
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        TScriptedMessageBoxes boxes({IDOK});
        TDocument doc(nullptr, QString::fromUtf8(c.Kind), c.Id);
        EXPECT_FALSE(doc.Loaded);
        EXPECT_EQ(doc.Header, nullptr);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(c.Shown));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Идентификатор документа не определен!"));
    }
    // A kind of the catalogue whose tables the dictionary lacks: not loaded, nothing opened.
    static int made = 0;
    // The counter makes the kind new on each call, so a repeated run in one process does not meet
    // the row added before. Each storage kind instantiates the template apart and has its own
    // counter.
    const QString bare = QStringLiteral("БЕЗ_ТАБЛИЦ_%1").arg(++made);
    ASSERT_NE(t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"),
                              {{QStringLiteral("KIND_"), bare}, {QStringLiteral("CODE_"), QStringLiteral("9999")},
                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}),
              0);
    {
        TScriptedMessageBoxes quiet({IDOK, IDOK, IDOK});
        TDocument doc(nullptr, bare, 0);
        EXPECT_FALSE(doc.Loaded);
        // The kind is in the catalogue, so Kind holds it although loading fails; Loaded, not Kind,
        // tells whether the document can be used.
        EXPECT_EQ(doc.Kind, bare);
        EXPECT_EQ(doc.Rows, nullptr);
        EXPECT_FALSE(doc.ApplyDocument(false));
        quiet.DiscardPending();
    }
    TScriptedMessageBoxes boxes({IDOK});
    // The factory returns an object for an unknown kind id too, with Loaded false, so callers test
    // Loaded and not the pointer. No owner is passed, and the unique_ptr deletes the document.
    std::unique_ptr<TDocument> byId(TDocument::CreateByKindId(nullptr, 987654, 0));
    EXPECT_FALSE(byId->Loaded);
    EXPECT_EQ(boxes.Asked().size(), 1u);
    std::unique_ptr<TDocument> known(TDocument::CreateByKindId(nullptr, t.Host().KindId(QStringLiteral("АКЦЕПТ")), 0));
    EXPECT_TRUE(known->Loaded);
    EXPECT_EQ(known->Kind, QStringLiteral("АКЦЕПТ"));
    EXPECT_EQ(DocumentFormCode(known->Kind), QStringLiteral("D0603"));
    EXPECT_EQ(DocumentFormCode(QStringLiteral("ПРОВОДКА")), QString());
}

TEST_F(FbDocuments, UnknownKindsAreRefusedWithTheirMessage) { UnknownKindsAreRefused(*this); }
TEST_F(DbfDocuments, UnknownKindsAreRefusedWithTheirMessage) { UnknownKindsAreRefused(*this); }

// A new payment order whose last row holds the key of a row already stored (written first as
// `storedNumber`): its rows cannot be written.
std::unique_ptr<TDocument> DocumentWithATakenRowKey(const QDate& date, const QString& storedNumber, const QString& number,
                                                    int rows)
{
    auto first = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), date, storedNumber, 0);
    AddRow(*first, 1, 10, 1, 0);
    EXPECT_TRUE(first->ApplyDocument(false));
    // After the write the current row holds the key it was stored under; a second row with this
    // key breaks the table's uniqueness.
    const int taken = RefIdOf(first->Rows->GetFieldValue(QStringLiteral("_ID_")));
    auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), date, number, 0);
    for (int r = 1; r <= rows; ++r)
        AddRow(*doc, r, 10.0 * r, 1, 0);
    // The row added last is still the current one, so the taken key goes to it. With two rows the
    // first, of sum 10, is valid and the second, of sum 20, collides, so a good row stands before
    // the failing one. The document is returned unwritten.
    doc->Rows->Edit();
    doc->Rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(taken));
    doc->Rows->Post();
    return doc;
}

template <typename T>
void AFailingPartLeavesNothingWritten(T& t)
{
    Q_UNUSED(t);
    auto doc = DocumentWithATakenRowKey(QDate(2024, 7, 1), QStringLiteral("Т-0"), QStringLiteral("Т-1"), 2);
    // The journal id is given when the document is made, before any write, so its parts can be
    // looked up in the database even after a failure.
    const int id = doc->ConnectId;
    // The data layer tells the user why (its own messages); nothing of the document stays.
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
    EXPECT_FALSE(doc->ApplyDocument(false));
    EXPECT_FALSE(boxes.Asked().empty());
    boxes.DiscardPending();
    EXPECT_EQ(StoredCount(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_=%1").arg(id)), 0);
    EXPECT_EQ(StoredCount(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("CONNECT_=%1").arg(id)), 0);
    EXPECT_EQ(StoredCount(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("CONNECT_=%1").arg(id)), 0);
    // The parts stay unsaved in memory: once the row is put right, writing again stores all of them.
    EXPECT_GT(doc->JournalRecord->ChangeCount(), 0);
    EXPECT_GT(doc->Header->ChangeCount(), 0);
    // The failed write has to leave the last row current, since Edit changes the current one. With
    // 0 instead of the taken key both rows are stored, hence the count of 2 below.
    doc->Rows->Edit();
    doc->Rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
    doc->Rows->Post();
    ASSERT_TRUE(doc->ApplyDocument(false));
    EXPECT_EQ(StoredCount(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_=%1").arg(id)), 1);
    EXPECT_EQ(StoredCount(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("CONNECT_=%1").arg(id)), 1);
    EXPECT_EQ(StoredCount(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("CONNECT_=%1").arg(id)), 2);
}

TEST_F(FbDocuments, AFailingPartLeavesNoEarlierPartWritten) { AFailingPartLeavesNothingWritten(*this); }
TEST_F(DbfDocuments, AFailingPartLeavesNoEarlierPartWritten) { AFailingPartLeavesNothingWritten(*this); }

// The form's numbered write reads (number proposal, uniqueness check) before it writes: the
// write is still one transaction of its own, so a failing part leaves no earlier part stored.
template <typename T>
void ANumberedWriteIsOneTransaction(T& t)
{
    Q_UNUSED(t);
    // One row is enough here: it alone cannot be written, so a journal record or header found
    // afterwards would have been stored outside the transaction.
    auto doc = DocumentWithATakenRowKey(QDate(2024, 7, 2), QStringLiteral("НТ-0"), QStringLiteral("НТ-1"), 1);
    const int id = doc->ConnectId;
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
    EXPECT_FALSE(WriteNumberedDocument(doc.get()));
    boxes.DiscardPending();
    EXPECT_EQ(StoredCount(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_=%1").arg(id)), 0);
    EXPECT_EQ(StoredCount(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("CONNECT_=%1").arg(id)), 0);
    doc->Rows->Edit();
    doc->Rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
    doc->Rows->Post();
    // The second try uses the same number. Had the first left its journal record behind, the
    // uniqueness check could find "НТ-1" taken.
    ASSERT_TRUE(WriteNumberedDocument(doc.get()));
    EXPECT_EQ(StoredCount(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_=%1").arg(id)), 1);
    EXPECT_EQ(StoredCount(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("CONNECT_=%1").arg(id)), 1);
}

TEST_F(FbDocuments, ANumberedWriteIsOneTransaction) { ANumberedWriteIsOneTransaction(*this); }
TEST_F(DbfDocuments, ANumberedWriteIsOneTransaction) { ANumberedWriteIsOneTransaction(*this); }

template <typename T>
void SumsFromRows(T& t)
{
    Q_UNUSED(t);
    struct TCase
    {
        int Currency;        // 0: the default currency
        double Rate;         // the stored rate
        std::vector<std::array<double, 3>> Rows;   // sum, quantity, VAT
        double Sum, Quantity, Vat, SumDefault, VatDefault;
    };
    // In the first case the converted sums equal the plain ones although the rate is 0, as the
    // default currency needs no conversion. In the second a row gives 0.05 x 3.3333 = 0.166665,
    // rounded 0.17, and three make 0.51. In the third 1.005 counts as 1.00, so the sum is 1.00 -
    // 2.50 = -1.50 and, at rate 2, 2.00 - 5.00 = -3.00; unrounded it would be 2.01 - 5.00 = -2.99.
    // Quantities keep four decimals: 1.2345 + 1.0001 = 2.2346.
    const TCase cases[] = {
        {0, 0, {{100.10, 1.5, 18.02}, {200.20, 2.25, 36.04}}, 300.30, 3.75, 54.06, 300.30, 54.06},
        // Each row's converted sum is rounded before it is added: 3 x 0.17, not 0.50.
        {840, 3.3333, {{0.05, 1.2345, 0.05}, {0.05, 1.0001, 0.05}, {0.05, 0, 0.05}}, 0.15, 2.2346, 0.15, 0.51, 0.51},
        {978, 2, {{1.005, 0.0001, 0}, {-2.5, 0, 0}}, -1.50, 0.0001, 0, -3.00, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Currency);
        auto doc = NewDocument(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QDate(2024, 7, 2), QStringLiteral("С-1"), 0);
        doc->JournalRecord->Edit();
        // Currency and rate have to be in the journal record before the recalculation, which takes
        // the conversion from there.
        doc->JournalRecord->SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(c.Currency));
        doc->JournalRecord->SetFieldValue(QStringLiteral("_CURS_"), cds::Value(c.Rate));
        doc->JournalRecord->Post();
        int npp = 1;
        for (const auto& r : c.Rows)
            AddRow(*doc, npp++, r[0], r[1], r[2]);
        ASSERT_TRUE(doc->RecalcDocSumFromRows(true));
        TDocument stored(nullptr, QString(), doc->ConnectId);
        ASSERT_TRUE(stored.Loaded);
        EXPECT_NEAR(stored.JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), c.Sum, 1e-9);
        EXPECT_NEAR(stored.JournalValue(QStringLiteral("_DOCCOL_")).toDouble(), c.Quantity, 1e-9);
        EXPECT_NEAR(stored.JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), c.Vat, 1e-9);
        EXPECT_NEAR(stored.JournalValue(QStringLiteral("_DOCSUMRUR_")).toDouble(), c.SumDefault, 1e-9);
        EXPECT_NEAR(stored.JournalValue(QStringLiteral("_DOCNDSRUR_")).toDouble(), c.VatDefault, 1e-9);
    }
}

TEST_F(FbDocuments, SumsFromRowsRoundEachConvertedRowAndKeepTheQuantitysDecimals) { SumsFromRows(*this); }
TEST_F(DbfDocuments, SumsFromRowsRoundEachConvertedRowAndKeepTheQuantitysDecimals) { SumsFromRows(*this); }

template <typename T>
void LoadingAndJournalSummary(T& t)
{
    Q_UNUSED(t);
    auto a = NewDocument(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QDate(2024, 7, 3), QStringLiteral("В-1"), 0);
    a->JournalRecord->Edit();
    // These two values are set by hand so that the last part can show them cleared: the document's
    // only row gets no operation type here.
    a->JournalRecord->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(77));
    a->JournalRecord->SetFieldValue(QStringLiteral("_IDACCKAG_"), cds::Value(5));
    a->JournalRecord->Post();
    AddRow(*a, 1, 10, 0, 0);
    ASSERT_TRUE(a->ApplyDocument(false));
    auto b = NewDocument(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QDate(2024, 7, 4), QStringLiteral("В-2"), 0);
    AddRow(*b, 1, 20, 0, 0);
    AddRow(*b, 2, 30, 0, 0);
    b->Rows->Edit();
    // AddRow leaves the second row current, so the first is not given type 5 and the search has to
    // pass over it. The account is read from the row's _IDACCKS_ and lands in the journal's
    // _IDACCKAG_.
    b->Rows->SetFieldValue(QStringLiteral("_TYPEOPER_"), cds::Value(QStringLiteral("5")));
    b->Rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(12));
    b->Rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(34));
    b->Rows->Post();
    ASSERT_TRUE(b->ApplyDocument(false));

    // Re-pointed at the other document: every part follows.
    TDocument doc(nullptr, QString(), a->ConnectId);
    ASSERT_TRUE(doc.Loaded);
    // The same object changes documents: journal record, header and rows must all move, or the
    // next row number would still be 2, from the single row of the first document.
    ASSERT_TRUE(doc.LoadDocumentById(b->ConnectId));
    EXPECT_EQ(DataLayer::ValueText(doc.JournalValue(QStringLiteral("_DOCNUM_"))).trimmed(), QStringLiteral("В-2"));
    EXPECT_EQ(RefIdOf(doc.HeaderValue(QStringLiteral("_CONNECT_"))), b->ConnectId);
    EXPECT_EQ(doc.Rows->RecordCount(), 2);
    EXPECT_EQ(doc.NextRowNpp(), 3);
    // A bank statement's counterparty and settlement account come from its first row of type 1 or 5.
    EXPECT_TRUE(doc.UpdateJournalRecord());
    EXPECT_FALSE(doc.UpdateJournalRecord()) << "nothing left to change";
    // UpdateJournalRecord returns whether it changed anything and writes the change itself: no
    // ApplyDocument follows, and a fresh load finds the new values.
    TDocument reread(nullptr, QString(), b->ConnectId);
    EXPECT_EQ(RefIdOf(reread.JournalValue(QStringLiteral("_IDKAG_"))), 12);
    EXPECT_EQ(RefIdOf(reread.JournalValue(QStringLiteral("_IDACCKAG_"))), 34);
    // Without such a row both become 0.
    ASSERT_TRUE(doc.LoadDocumentById(a->ConnectId));
    // True because 77 and 5 give way to 0; with both already 0 there would be nothing to change.
    EXPECT_TRUE(doc.UpdateJournalRecord());
    TDocument rereadA(nullptr, QString(), a->ConnectId);
    EXPECT_EQ(RefIdOf(rereadA.JournalValue(QStringLiteral("_IDKAG_"))), 0);
    EXPECT_EQ(RefIdOf(rereadA.JournalValue(QStringLiteral("_IDACCKAG_"))), 0);
}

TEST_F(FbDocuments, LoadingAnotherDocumentAndTheJournalSummary) { LoadingAndJournalSummary(*this); }
TEST_F(DbfDocuments, LoadingAnotherDocumentAndTheJournalSummary) { LoadingAndJournalSummary(*this); }

}  // namespace tDocument
