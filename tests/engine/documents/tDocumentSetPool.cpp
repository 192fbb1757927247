// Documents of a kind one after another on both storage kinds: the next document takes the data
// sets the last one left and reads only its own record into them; what the reference books
// gained meanwhile shows in its lookups; a set its user changed goes with its document.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"

#include <QPointer>
#include <algorithm>
#include <functional>
#include <map>

namespace tDocumentSetPool {

using namespace tDocumentFixture;

const QString kPayment = QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");

// The written document's id.
int WritePayment(const QString& number, const QList<double>& sums)
{
    auto doc = NewDocument(kPayment, QDate(2024, 9, 2), number, 0);
    EXPECT_TRUE(doc->Loaded);
    for (int i = 0; i < sums.size(); ++i)
        AddRow(*doc, i + 1, sums.at(i), 1, 0);
    EXPECT_TRUE(doc->RecalcDocSumFromRows(false));
    EXPECT_TRUE(doc->ApplyDocument(false));
    return doc->ConnectId;
}

QList<double> RowSums(TDocument& doc)
{
    QList<double> sums;
    for (doc.Rows->First(); doc.Rows->ctClientDataSet1->Eof() == false; doc.Rows->Next())
        sums << doc.Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    return sums;
}

template <typename T>
void TheNextDocumentTakesTheSetsAndReadsItsOwnRecord(T& t)
{
    Q_UNUSED(t);
    const int first = WritePayment(QStringLiteral("ПН-1"), {10, 20, 30});
    QPointer<TDnDataSet> header, rows, journal;
    {
        TDocument doc(nullptr, kPayment, first);
        ASSERT_TRUE(doc.Loaded);
        header = doc.Header;
        rows = doc.Rows;
        journal = doc.JournalRecord;
    }
    // The sets outlive their document and serve the next one of the kind.
    ASSERT_FALSE(header.isNull());
    ASSERT_FALSE(rows.isNull());
    ASSERT_FALSE(journal.isNull());
    const int second = WritePayment(QStringLiteral("ПН-2"), {5, 7});
    {
        // A new document of the kind: none of the first one's rows in it.
        TDocument fresh(nullptr, kPayment, 0);
        ASSERT_TRUE(fresh.Loaded);
        EXPECT_EQ(fresh.Header, header.data());
        EXPECT_EQ(fresh.Rows, rows.data());
        EXPECT_EQ(fresh.JournalRecord, journal.data());
        EXPECT_EQ(fresh.JournalRecord->RecordCount(), 0);
        EXPECT_EQ(fresh.Header->RecordCount(), 0);
        EXPECT_EQ(fresh.Rows->RecordCount(), 0);
    }
    // Each stored document reads its own journal record, header and rows, by its id alone too.
    const struct
    {
        int Id;
        QString Kind;
        QString Number;
        QList<double> Sums;
    } cases[] = {{first, kPayment, QStringLiteral("ПН-1"), {10, 20, 30}},
                 {second, QString(), QStringLiteral("ПН-2"), {5, 7}},
                 {first, QString(), QStringLiteral("ПН-1"), {10, 20, 30}},
                 {second, kPayment, QStringLiteral("ПН-2"), {5, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Number.toStdString() + " " + c.Kind.toStdString());
        TDocument doc(nullptr, c.Kind, c.Id);
        ASSERT_TRUE(doc.Loaded);
        EXPECT_EQ(doc.Kind, kPayment);
        ASSERT_EQ(doc.JournalRecord->RecordCount(), 1);
        EXPECT_EQ(DataLayer::ValueText(doc.JournalValue(QStringLiteral("_DOCNUM_"))).trimmed(), c.Number);
        ASSERT_EQ(doc.Header->RecordCount(), 1);
        EXPECT_EQ(RefIdOf(doc.HeaderValue(QStringLiteral("_CONNECT_"))), c.Id);
        EXPECT_EQ(RowSums(doc), c.Sums);
    }
}

using FbSetPool = TDocumentsSuite<false>;
using DbfSetPool = TDocumentsSuite<true>;

TEST_F(FbSetPool, TheNextDocumentOfAKindTakesTheSetsAndReadsOnlyItsOwnRecord)
{
    TheNextDocumentTakesTheSetsAndReadsItsOwnRecord(*this);
}
TEST_F(DbfSetPool, TheNextDocumentOfAKindTakesTheSetsAndReadsOnlyItsOwnRecord)
{
    TheNextDocumentTakesTheSetsAndReadsItsOwnRecord(*this);
}

// The name of the legal entity the journal record of a new document shows for an id, through its
// lookup field and through the display value.
QString LegalEntityShown(TDocument& doc, int legalEntity)
{
    TDnDataSet* j = doc.JournalRecord;
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
    j->Post();
    const cds::Field* field = j->ctClientDataSet1->FindField(QStringLiteral("IDDESCR_IDURL_"));
    EXPECT_NE(field, nullptr);
    const QString byField = field ? field->AsString().trimmed() : QString();
    EXPECT_EQ(DataLayer::ValueText(j->GetDisplayValue(QStringLiteral("_IDURL_"))).trimmed(), byField);
    j->ctClientDataSet1->Cancel();
    j->CancelUpdates();
    return byField;
}

template <typename T>
void LookupsShowWhatTheBooksGainedMeanwhile(T& t)
{
    const int older = t.Host().AddLegalEntity(QStringLiteral("ЛА-"), QString());
    QPointer<TDnDataSet> journal;
    {
        TDocument doc(nullptr, kPayment, 0);
        ASSERT_TRUE(doc.Loaded);
        EXPECT_EQ(LegalEntityShown(doc, older), QStringLiteral("Организация ЛА-"));
        journal = doc.JournalRecord;
    }
    const int newer = t.Host().AddLegalEntity(QStringLiteral("ЛБ-"), QString());
    TDocument doc(nullptr, kPayment, 0);
    ASSERT_TRUE(doc.Loaded);
    EXPECT_EQ(doc.JournalRecord, journal.data());
    EXPECT_EQ(LegalEntityShown(doc, newer), QStringLiteral("Организация ЛБ-"));
    EXPECT_EQ(LegalEntityShown(doc, older), QStringLiteral("Организация ЛА-"));
}

TEST_F(FbSetPool, LookupsOfTheNextDocumentShowWhatTheBooksGainedMeanwhile) { LookupsShowWhatTheBooksGainedMeanwhile(*this); }
TEST_F(DbfSetPool, LookupsOfTheNextDocumentShowWhatTheBooksGainedMeanwhile) { LookupsShowWhatTheBooksGainedMeanwhile(*this); }

// The console makes its shared sets anew when it opens its data (the chart of accounts, its
// copies of the books): a stored document read afterwards, on the sets an earlier document left,
// shows its counterparty as the books hold it now, and every field of its journal record and
// header reads (as posting reads them all).
template <typename T>
void DocumentsReadTheSharedSetsTheConsoleMadeAnew(T& t)
{
    auto& host = t.Host();
    const QString name = QStringLiteral("ООО \"Партнер\"");
    const int party = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                  {{QStringLiteral("CODE_"), QStringLiteral("П-1")}, {QStringLiteral("DESCR_"), name}});
    ASSERT_GT(party, 0);
    int id = 0;
    {
        auto doc = NewDocument(kPayment, QDate(2024, 9, 4), QStringLiteral("ПК-1"), 0);
        ASSERT_TRUE(doc->Loaded);
        SetValue(doc->JournalRecord, "_IDKAG_", cds::Value(party));
        AddRow(*doc, 1, 10, 1, 0);
        ASSERT_TRUE(doc->RecalcDocSumFromRows(false));
        ASSERT_TRUE(doc->ApplyDocument(false));
        id = doc->ConnectId;
    }
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        host.CreateCachedDataSets();
        TDocument doc(nullptr, kPayment, id);
        ASSERT_TRUE(doc.Loaded);
        ASSERT_EQ(doc.JournalRecord->RecordCount(), 1);
        const cds::Field* shown = doc.JournalRecord->ctClientDataSet1->FindField(QStringLiteral("IDDESCR_IDKAG_"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->AsString().trimmed(), name);
        for (TDnDataSet* set : {doc.JournalRecord, doc.Header}) {
            cds::ClientDataSet* c = set->ctClientDataSet1;
            for (int i = 0; i < c->FieldCount(); ++i)
                EXPECT_NO_THROW(c->Fields(i)->AsValue()) << c->Fields(i)->FieldName().toStdString();
        }
    }
}

TEST_F(FbSetPool, DocumentsReadTheSharedSetsTheConsoleMadeAnew) { DocumentsReadTheSharedSetsTheConsoleMadeAnew(*this); }
TEST_F(DbfSetPool, DocumentsReadTheSharedSetsTheConsoleMadeAnew) { DocumentsReadTheSharedSetsTheConsoleMadeAnew(*this); }

// A set changed by its user beyond its rows, or left with unsaved changes, goes with its document:
// the next document of the kind gets a set as a new one is.
template <typename T>
void AChangedSetGoesWithItsDocument(T& t)
{
    Q_UNUSED(t);
    QObject listener;
    QString changedLabel;
    const struct
    {
        const char* Name;
        std::function<TDnDataSet*(TDocument&)> Change;
        std::function<bool(TDocument&)> Fresh;
    } cases[] = {
        {"a filter on the rows",
         [](TDocument& d) { d.Rows->SetFilter(QStringLiteral("NPP_=1")); return d.Rows; },
         [](TDocument& d) { return d.Rows->Filter.isEmpty() && !d.Rows->ctClientDataSet1->Filtered(); }},
        {"a field made read-only",
         [](TDocument& d) {
             d.Header->ctClientDataSet1->FieldByName(QStringLiteral("CONNECT_"))->readOnly = true;
             return d.Header;
         },
         [](TDocument& d) { return !d.Header->ctClientDataSet1->FieldByName(QStringLiteral("CONNECT_"))->readOnly; }},
        {"a field's own text handler",
         [](TDocument& d) {
             d.Rows->ctClientDataSet1->FieldByName(QStringLiteral("SUM_"))->OnGetText = [](const cds::Field&, bool) {
                 return QStringLiteral("*");
             };
             return d.Rows;
         },
         [](TDocument& d) {
             d.Rows->Insert();
             d.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1.5));
             const bool fresh = d.Rows->ctClientDataSet1->FieldByName(QStringLiteral("SUM_"))->DisplayText() != QLatin1String("*");
             d.Rows->ctClientDataSet1->Cancel();
             return fresh;
         }},
        {"a field's caption changed to another of the same length",
         [&changedLabel](TDocument& d) {
             cds::Field* f = d.Rows->ctClientDataSet1->FieldByName(QStringLiteral("SUM_"));
             changedLabel = f->displayLabel.isEmpty() ? QStringLiteral("Сумма") : f->displayLabel;
             std::reverse(changedLabel.begin(), changedLabel.end());
             changedLabel[0] = changedLabel[0] == QLatin1Char('#') ? QLatin1Char('*') : QLatin1Char('#');
             f->displayLabel = changedLabel;
             return d.Rows;
         },
         [&changedLabel](TDocument& d) {
             return d.Rows->ctClientDataSet1->FieldByName(QStringLiteral("SUM_"))->displayLabel != changedLabel;
         }},
        {"a reference of a column changed",
         [](TDocument& d) { d.Header->SetFieldReference(QStringLiteral("CONNECT_"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")); return d.Header; },
         [](TDocument& d) { return d.Header->GetFieldProperty(QStringLiteral("TYPETXT"), QStringLiteral("CONNECT_")).trimmed().isEmpty(); }},
        {"a row not written",
         [](TDocument& d) { AddRow(d, 1, 9, 1, 0); return d.Rows; },
         [](TDocument& d) { return d.Rows->RecordCount() == 0 && !d.Rows->HasChanges(); }},
        {"its views held still by its user",
         [](TDocument& d) { d.Rows->ctClientDataSet1->DisableControls(); return d.Rows; },
         [](TDocument& d) { return !d.Rows->ctClientDataSet1->ControlsDisabled(); }},
        {"a window still listening",
         [&listener](TDocument& d) {
             QObject::connect(d.Rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, &listener, [] {});
             return d.Rows;
         },
         [](TDocument& d) {
             return !d.Rows->ctClientDataSet1->HasListeners();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TDnDataSet> changed;
        {
            auto doc = NewDocument(kPayment, QDate(2024, 9, 3), QStringLiteral("ПИ-1"), 0);
            ASSERT_TRUE(doc->Loaded);
            changed = c.Change(*doc);
            doc->JournalRecord->CancelUpdates();
            doc->Header->CancelUpdates();
            if (QString::fromLatin1(c.Name) != QLatin1String("a row not written"))
                doc->Rows->CancelUpdates();
        }
        EXPECT_TRUE(changed.isNull());
        TDocument next(nullptr, kPayment, 0);
        ASSERT_TRUE(next.Loaded);
        EXPECT_TRUE(c.Fresh(next));
    }
}

TEST_F(FbSetPool, ASetChangedByItsUserGoesWithItsDocument) { AChangedSetGoesWithItsDocument(*this); }
TEST_F(DbfSetPool, ASetChangedByItsUserGoesWithItsDocument) { AChangedSetGoesWithItsDocument(*this); }

// A walk over a document's rows holds the bound views still until the program is back in its
// event loop; a document read that way and destroyed before then (a batch, a service) still
// leaves its sets to the next document of the kind, their views free.
template <typename T>
void SetsWalkedJustBeforeComeBack(T& t)
{
    Q_UNUSED(t);
    const int id = WritePayment(QStringLiteral("ПХ-1"), {10, 20});
    QPointer<TDnDataSet> journal, header, rows;
    {
        TDocument doc(nullptr, kPayment, id);
        ASSERT_TRUE(doc.Loaded);
        EXPECT_EQ(RowSums(doc), (QList<double>{10, 20}));
        for (TDnDataSet* set : {doc.JournalRecord, doc.Header}) {
            set->First();
            while (set->Fetch())
                ;
        }
        ASSERT_TRUE(doc.Rows->ctClientDataSet1->ControlsDisabled());
        journal = doc.JournalRecord;
        header = doc.Header;
        rows = doc.Rows;
    }
    ASSERT_FALSE(rows.isNull());
    ASSERT_FALSE(journal.isNull());
    ASSERT_FALSE(header.isNull());
    TDocument next(nullptr, kPayment, 0);
    ASSERT_TRUE(next.Loaded);
    EXPECT_EQ(next.JournalRecord, journal.data());
    EXPECT_EQ(next.Header, header.data());
    EXPECT_EQ(next.Rows, rows.data());
    for (TDnDataSet* set : {next.JournalRecord, next.Header, next.Rows})
        EXPECT_FALSE(set->ctClientDataSet1->ControlsDisabled());
    EXPECT_EQ(next.Rows->RecordCount(), 0);
}

TEST_F(FbSetPool, SetsWalkedJustBeforeTheirDocumentWentComeBack) { SetsWalkedJustBeforeComeBack(*this); }
TEST_F(DbfSetPool, SetsWalkedJustBeforeTheirDocumentWentComeBack) { SetsWalkedJustBeforeComeBack(*this); }

// The sums of a document's rows as stored, read by a set of its own in the order of the rows.
QList<double> StoredSums(int documentId)
{
    TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kPayment);
    rows.AddCondition(QStringLiteral("CONNECT_=%1").arg(documentId), true);
    rows.SetIndexFields(QStringLiteral("_NPP_"));
    EXPECT_TRUE(rows.Open());
    QList<double> sums;
    for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.Next())
        sums << rows.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    return sums;
}

// Documents of a kind written one after another on the sets the one before left: after more
// rows, after an edit cancelled and after a write that failed and was given up, each stored
// document holds exactly its own rows and the next new document starts empty.
template <typename T>
void EachStoredDocumentHoldsItsOwnRows(T& t)
{
    Q_UNUSED(t);
    std::map<int, QList<double>> stored;
    const int first = WritePayment(QStringLiteral("ПС-1"), {10, 20, 30});
    stored[first] = {10, 20, 30};
    const int fewer = WritePayment(QStringLiteral("ПС-2"), {5});
    stored[fewer] = {5};

    QPointer<TDnDataSet> rowsSet;
    {
        // The first document opened again, a row and the journal record edited and the edits
        // cancelled.
        TDocument doc(nullptr, kPayment, first);
        ASSERT_TRUE(doc.Loaded);
        rowsSet = doc.Rows;
        doc.Rows->ctClientDataSet1->First();
        doc.Rows->Edit();
        doc.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(999.0));
        doc.Rows->ctClientDataSet1->Cancel();
        doc.JournalRecord->Edit();
        doc.JournalRecord->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("ПС-9")));
        doc.JournalRecord->ctClientDataSet1->Cancel();
    }
    const int afterCancel = WritePayment(QStringLiteral("ПС-3"), {7, 8});
    stored[afterCancel] = {7, 8};

    int failed = 0;
    {
        // A new document whose second row takes the key of a stored row: its write fails, and
        // its user gives it up.
        TDnDataSet taken(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kPayment);
        taken.AddCondition(QStringLiteral("CONNECT_=%1").arg(fewer), true);
        ASSERT_TRUE(taken.Open());
        const int takenId = RefIdOf(taken.GetFieldValue(QStringLiteral("_ID_")));
        auto doc = NewDocument(kPayment, QDate(2024, 9, 2), QStringLiteral("ПС-4"), 0);
        ASSERT_TRUE(doc->Loaded);
        AddRow(*doc, 1, 40, 1, 0);
        AddRow(*doc, 2, 50, 1, 0);
        doc->Rows->Edit();
        doc->Rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(takenId));
        doc->Rows->Post();
        failed = doc->ConnectId;
        TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
        EXPECT_FALSE(doc->ApplyDocument(false));
        boxes.DiscardPending();
        for (TDnDataSet* set : {doc->JournalRecord, doc->Header, doc->Rows})
            set->CancelUpdates();
    }
    const int afterFailure = WritePayment(QStringLiteral("ПС-5"), {1, 2, 3, 4});
    stored[afterFailure] = {1, 2, 3, 4};

    {
        // One set of rows served every document since the cancelled edit, and comes to the next
        // one empty.
        TDocument next(nullptr, kPayment, 0);
        ASSERT_TRUE(next.Loaded);
        EXPECT_EQ(next.Rows, rowsSet.data());
        EXPECT_EQ(next.Rows->RecordCount(), 0);
        EXPECT_FALSE(next.Rows->HasChanges());
        EXPECT_EQ(next.JournalRecord->RecordCount(), 0);
        EXPECT_EQ(next.Header->RecordCount(), 0);
    }

    EXPECT_EQ(StoredCount(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_=%1").arg(failed)), 0);
    EXPECT_EQ(StoredCount(QStringLiteral("ДОКУМЕНТ.") + kPayment, QStringLiteral("CONNECT_=%1").arg(failed)), 0);
    EXPECT_TRUE(StoredSums(failed).isEmpty());
    for (const auto& [id, sums] : stored) {
        SCOPED_TRACE(id);
        EXPECT_EQ(StoredSums(id), sums);
        EXPECT_EQ(StoredCount(QStringLiteral("ДОКУМЕНТ.") + kPayment, QStringLiteral("CONNECT_=%1").arg(id)), 1);
        TDocument doc(nullptr, kPayment, id);
        ASSERT_TRUE(doc.Loaded);
        EXPECT_EQ(RowSums(doc), sums);
    }
}

TEST_F(FbSetPool, EachStoredDocumentHoldsItsOwnRows) { EachStoredDocumentHoldsItsOwnRows(*this); }
TEST_F(DbfSetPool, EachStoredDocumentHoldsItsOwnRows) { EachStoredDocumentHoldsItsOwnRows(*this); }

}  // namespace tDocumentSetPool
