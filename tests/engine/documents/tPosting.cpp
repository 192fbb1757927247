// Posting and unposting of documents on embedded Firebird and on a dBASE folder: entries built and
// marked, totals moved and taken back, manual entries kept, and every failure leaving the tables
// as they were.

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uDocumentPosting.h"
#include "engine/documents/uEntries.h"
#include "engine/documents/uJournalEntries.h"
#include "core/references/uRefValues.h"
#include "core/util/uWindowNames.h"

#include "tPostingFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tPostingFixture;

namespace {

template <typename T>
class Posting : public T
{
protected:
    using T::Db;
    std::unique_ptr<TDocument> Load(int id)
    {
        TScriptedMessageBoxes boxes;
        auto doc = std::make_unique<TDocument>(nullptr, QString::fromUtf8(kKind), id);
        EXPECT_TRUE(doc->Loaded);
        return doc;
    }
    // A document of one row (10 on 10 / 60.01) with an unposted manual entry (4 on 90 / 50).
    int DocumentWithAManualEntry(int* manual)
    {
        const int op = Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
        const int id = Db->AddDocument(op, {{10, Acc10, Acc6001}});
        *manual = Db->AddManualEntry(id, Acc90, Acc50, 4, false);
        return id;
    }
    QStringList DumpAll()
    {
        return Db->Dump(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")) + Db->Dump(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")) +
               Db->Dump(QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    }
};

using Suites = ::testing::Types<TPostingSuite<false>, TPostingSuite<true>>;
TYPED_TEST_SUITE(Posting, Suites);

QString State(TDocument& doc)
{
    return doc.JournalRecord->GetFieldValue(QStringLiteral("_ISPOST_")).toString().trimmed();
}

}  // namespace

TYPED_TEST(Posting, PostingBuildsMarksAndMovesTotalsAndUnpostingTakesAllBack)
{
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
    const int id = this->Db->AddDocument(op, {{100.5, Acc10, Acc6001}, {20, Acc10, Acc6001}, {7.25, Acc41, Acc50}});
    const int manual = this->Db->AddManualEntry(id, Acc90, Acc50, 3, false);
    ASSERT_NE(manual, 0);
    auto doc = this->Load(id);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc->Post(true));
    EXPECT_EQ(State(*doc), QStringLiteral("1"));
    EXPECT_EQ(this->Db->Entries(id).toStdString(), "1>4:120.50:P 5>2:3.00:PH 7>2:7.25:P");
    const std::map<int, qint64> posted = this->Db->NetTurnovers();
    EXPECT_EQ(posted, (std::map<int, qint64>{{Acc10, MoneyOf(120.5)}, {Acc6001, -MoneyOf(120.5)}, {Acc41, MoneyOf(7.25)},
                                             {Acc90, MoneyOf(3.0)}, {Acc50, -MoneyOf(10.25)}}));
    // Posting it again is refused: its state is already posted.
    boxes.Queue(IDOK);
    EXPECT_FALSE(doc->Post(true));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Состояние документа изменено другим пользователем!"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим проведения"));

    // Unposting: automatic entries removed; the manual one kept unposted or deleted too, as the
    // user answers (the same question on both storages); Cancel leaves everything posted.
    struct TCase
    {
        int Answer;
        bool Done;
        const char* Entries;
    };
    for (const TCase& c : {TCase{IDCANCEL, false, "1>4:120.50:P 5>2:3.00:PH 7>2:7.25:P"}, TCase{IDNO, true, "5>2:3.00:-H"},
                           TCase{IDYES, true, ""}}) {
        SCOPED_TRACE(c.Answer);
        const std::size_t asked = boxes.Asked().size();
        boxes.Queue(c.Answer);
        EXPECT_EQ(doc->Post(false), c.Done);
        ASSERT_EQ(boxes.Asked().size(), asked + 1) << "asked once, nothing else shown";
        EXPECT_EQ(boxes.Asked().back().Text, QStringLiteral("Удалять проводки, введенные вручную?"));
        EXPECT_EQ(boxes.Asked().back().Caption, QStringLiteral("Удаление проводок"));
        EXPECT_EQ(State(*doc), c.Done ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(this->Db->Entries(id).toStdString(), c.Entries);
        if (!c.Done) {
            EXPECT_EQ(this->Db->NetTurnovers(), posted);
            continue;
        }
        EXPECT_TRUE(this->Db->NetTurnovers().empty());
        if (c.Answer == IDNO)
            ASSERT_TRUE(doc->Post(true));   // posted again with its manual entry, for the next case
    }
    // Without manual entries nothing is asked.
    ASSERT_TRUE(doc->Post(true));
    const std::size_t asked = boxes.Asked().size();
    ASSERT_TRUE(doc->Post(false));
    EXPECT_EQ(boxes.Asked().size(), asked);
    EXPECT_EQ(this->Db->Entries(id).toStdString(), "");
}

TYPED_TEST(Posting, AFailureAtAnyStepLeavesEveryTableAsItWas)
{
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
    const int id = this->Db->AddDocument(op, {{10, Acc10, Acc6001}, {5, Acc41, Acc50}});
    this->Db->AddManualEntry(id, Acc90, Acc50, 2, false);
    for (const bool post : {true, false}) {
        for (const QString& step : {QStringLiteral("checks"), QStringLiteral("built"), QStringLiteral("totals"),
                                    QStringLiteral("registers"), QStringLiteral("marked")}) {
            if (!post && (step == QLatin1String("checks") || step == QLatin1String("built")))
                continue;
            // A standard exception is reported as the posting's failure; any other kind goes on to
            // the program's handler, after the transaction was rolled back and the lock released.
            for (const bool standard : {true, false}) {
                SCOPED_TRACE((post ? "post at " : "unpost at ") + step.toStdString() +
                             (standard ? ", standard exception" : ", exception of another kind"));
                const QStringList before = this->DumpAll();
                auto doc = this->Load(id);
                TPostingFaultHook previous = SetPostingFaultHook([step, standard](const QString& at) {
                    if (at != step)
                        return;
                    if (standard)
                        throw std::runtime_error("injected");
                    throw 42;
                });
                TScriptedMessageBoxes boxes;
                if (!post)
                    boxes.Queue(IDNO);   // keep the manual entry
                if (standard) {
                    boxes.Queue(IDOK);
                    EXPECT_FALSE(doc->Post(post));
                } else {
                    EXPECT_THROW(doc->Post(post), int);
                }
                SetPostingFaultHook(previous);
                boxes.DiscardPending();
                if (standard) {
                    ASSERT_FALSE(boxes.Asked().empty());
                    EXPECT_EQ(boxes.Asked().back().Text.toStdString(), post ? "Ошибка проведения документа!"
                                                                            : "Ошибка отмены проведения документа!");
                }
                EXPECT_FALSE(this->Db->Host->InTransaction());
                EXPECT_EQ(this->DumpAll(), before);
                EXPECT_EQ(State(*doc), post ? QStringLiteral("0") : QStringLiteral("1"));
            }
        }
        // Without a fault the posting goes through: the lock was released every time.
        auto doc = this->Load(id);
        TScriptedMessageBoxes boxes;
        if (!post)
            boxes.Queue(IDNO);
        ASSERT_TRUE(doc->Post(post));
    }
}

TYPED_TEST(Posting, DocumentsPostedInsideABatchTransactionHaveTheirEntriesAndARollbackLeavesNone)
{
    // A batch of documents posted together (the demo book, a group posting): each posting joins
    // the batch's transaction, whose owner commits it or takes all of it back. The operation's
    // entry template is written in the same batch: the posting reads it (with its formula, kept
    // as a memo) before anything is committed.
    const int op = this->Db->AddOperation({});
    const int first = this->Db->AddDocument(op, {{100.5, Acc10, Acc6001}});
    const int second = this->Db->AddDocument(op, {{7.25, Acc41, Acc50}, {20, Acc10, Acc6001}});
    auto* host = this->Db->Host.get();
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        const QStringList before = this->DumpAll() + this->Db->Dump(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"));
        ASSERT_TRUE(host->StartTransaction());
        host->BatchTransaction = true;
        {
            TDnDataSet templates(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"));
            templates.AddCondition(SqlText::Nothing(), true);
            ASSERT_TRUE(templates.Open());
            ASSERT_TRUE(templates.Insert());
            for (const auto& [key, value] : {std::pair{"_OWNER_", cds::Value(op)}, std::pair{"_ELEMENT_", cds::Value(QStringLiteral("1"))},
                                             std::pair{"_DEL_", cds::Value(QStringLiteral("0"))},
                                             std::pair{"_ISLOCAL_", cds::Value(QStringLiteral("1"))},
                                             std::pair{"_ALGORITM_", cds::Value(QStringLiteral("ДОК.СУМ."))},
                                             std::pair{"_SHACCDT_", cds::Value(QStringLiteral("СчТЧ"))},
                                             std::pair{"_SHACCCT_", cds::Value(QStringLiteral("КСчТЧ"))}})
                templates.SetFieldValue(QString::fromLatin1(key), value);
            templates.Post();
            ASSERT_TRUE(templates.ApplyUpdates(false));
        }
        {
            TScriptedMessageBoxes boxes;
            for (const int id : {first, second}) {
                TDocument doc(nullptr, QString::fromUtf8(kKind), id);
                ASSERT_TRUE(doc.Loaded);
                EXPECT_TRUE(doc.Post(true, false, true));
                EXPECT_EQ(State(doc), QStringLiteral("1"));
            }
            EXPECT_TRUE(boxes.Asked().empty());
        }
        // Inside the transaction the entries are already there to read.
        EXPECT_EQ(this->Db->Entries(first).toStdString(), "1>4:100.50:P");
        EXPECT_EQ(this->Db->Entries(second).toStdString(), "1>4:20.00:P 7>2:7.25:P");
        host->BatchTransaction = false;
        if (!commit) {
            host->MarkTransactionFailed();
            TScriptedMessageBoxes boxes({IDOK});
            EXPECT_FALSE(host->FinishTransaction());
            EXPECT_EQ(this->DumpAll() + this->Db->Dump(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ")), before);
            continue;
        }
        ASSERT_TRUE(host->FinishTransaction());
        TScriptedMessageBoxes boxes;
        for (const int id : {first, second}) {
            TDocument doc(nullptr, QString::fromUtf8(kKind), id);
            EXPECT_EQ(State(doc), QStringLiteral("1"));
        }
        EXPECT_EQ(this->Db->Entries(first).toStdString(), "1>4:100.50:P");
        EXPECT_EQ(this->Db->Entries(second).toStdString(), "1>4:20.00:P 7>2:7.25:P");
        EXPECT_EQ(this->Db->NetTurnovers(), (std::map<int, qint64>{{Acc10, MoneyOf(120.5)},
                                                                   {Acc6001, -MoneyOf(120.5)},
                                                                   {Acc41, MoneyOf(7.25)},
                                                                   {Acc50, -MoneyOf(7.25)}}));
    }
}

TYPED_TEST(Posting, ARegisterRowWithoutItsKeyRefusesTheWholePosting)
{
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}}, QStringLiteral("Товары"));
    const int id = this->Db->AddDocument(op, {{10, Acc41, Acc6001}});
    const QStringList before = this->DumpAll() + this->Db->Dump(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА")) +
                               this->Db->Dump(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"));
    auto doc = this->Load(id);
    TScriptedMessageBoxes boxes({IDOK, IDOK});
    EXPECT_FALSE(doc->Post(true));
    ASSERT_EQ(boxes.Asked().size(), 2u);
    EXPECT_EQ(boxes.Asked()[0].Text.toStdString(), "Строка 1: не заполнено: номенклатура, склад, МОЛ");
    EXPECT_EQ(boxes.Asked()[0].Caption.toStdString(), "Режим проведения");
    EXPECT_EQ(boxes.Asked()[1].Text.toStdString(), "Ошибка проведения документа!");
    EXPECT_EQ(this->DumpAll() + this->Db->Dump(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА")) +
                  this->Db->Dump(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ")),
              before);
}

// A row whose account a template takes is empty while its amount would make an entry: the
// posting is refused with the rows and accounts named, the document stays unposted and no table
// changes; a row of no amount expects no entry and does not stop the posting. Once the account
// is filled the document posts.
TYPED_TEST(Posting, AnEntryAnEmptyAccountKeepsFromBeingMadeRefusesThePosting)
{
    struct TCase
    {
        const char* Name;
        QList<std::tuple<double, int, int>> Rows;
        const char* Refusal;   // the lines after the first; none: posted
        const char* Entries;
    };
    const char* head = "Документ не проведен: не заполнены счета, по которым формируются его проводки!\r\n";
    const TCase cases[] = {
        {"credit account of the second row", {{10, Acc10, Acc6001}, {5, Acc41, 0}},
         "В строке № 2 не заполнен счет «Корр. счет» (кредит проводки «Проводка»)", ""},
        {"both accounts of a row", {{10, 0, 0}},
         "В строке № 1 не заполнен счет «Счет» (дебет проводки «Проводка»)\r\n"
         "В строке № 1 не заполнен счет «Корр. счет» (кредит проводки «Проводка»)", ""},
        {"a row of no amount", {{10, Acc10, Acc6001}, {0, 0, 0}}, nullptr, "1>4:10.00:P"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        this->Db->Clear();
        const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
        const int id = this->Db->AddDocument(op, c.Rows);
        const QStringList before = this->DumpAll();
        auto doc = this->Load(id);
        TScriptedMessageBoxes boxes;
        if (c.Refusal)
            boxes.Queue(IDOK);
        EXPECT_EQ(doc->Post(true), !c.Refusal);
        if (!c.Refusal) {
            EXPECT_TRUE(boxes.Asked().empty());
            EXPECT_EQ(this->Db->Entries(id).toStdString(), c.Entries);
            continue;
        }
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text.toStdString(), std::string(head) + c.Refusal);
        EXPECT_EQ(boxes.Asked()[0].Caption.toStdString(), "Режим проведения");
        EXPECT_EQ(State(*doc), QStringLiteral("0"));
        EXPECT_EQ(this->DumpAll(), before);
    }
    // The second row given its credit account: the document posts with both entries.
    this->Db->Clear();
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
    const int id = this->Db->AddDocument(op, {{10, Acc10, Acc6001}, {5, Acc41, Acc50}});
    auto doc = this->Load(id);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc->Post(true));
    EXPECT_EQ(State(*doc), QStringLiteral("1"));
    EXPECT_EQ(this->Db->Entries(id).toStdString(), "1>4:10.00:P 7>2:5.00:P");
}

TYPED_TEST(Posting, AMaterialsReceiptMovesEntriesAndTheRegisterInOneUnit)
{
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}}, QStringLiteral("Материалы"));
    const int id = this->Db->AddStockReceipt(op, {{7, 4, 40}, {8, 2, 30}});
    // The receipt's lookups of units of measure need an enumeration this configuration does not
    // hold; their messages are not what this test is about.
    struct TQuiet
    {
        bool Was = MessagesSuppressed();
        TQuiet() { SetMessagesSuppressed(true); }
        ~TQuiet() { SetMessagesSuppressed(Was); }
    } quiet;
    auto dump = [this] {
        return this->DumpAll() + this->Db->Dump(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")) +
               this->Db->Dump(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"));
    };
    auto load = [id] {
        TScriptedMessageBoxes boxes;
        return std::make_unique<TDocument>(nullptr, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), id);
    };
    const QStringList before = dump();
    // A failure after the register step takes back the register with everything else.
    for (const QString& step : {QStringLiteral("registers"), QStringLiteral("marked")}) {
        auto doc = load();
        TPostingFaultHook previous = SetPostingFaultHook([step](const QString& at) {
            if (at == step)
                throw std::runtime_error("injected");
        });
        EXPECT_FALSE(doc->Post(true));
        SetPostingFaultHook(previous);
        EXPECT_EQ(dump(), before) << step.toStdString();
    }
    auto doc = load();
    {
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(doc->Post(true));
    }
    EXPECT_EQ(this->Db->NetTurnovers(), (std::map<int, qint64>{{Acc10, MoneyOf(70.0)}, {Acc6001, -MoneyOf(70.0)}}));
    const QStringList cards = this->Db->Dump(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_TRUE(cards[0].contains(QStringLiteral("ECOL_=4.0000")) || cards[1].contains(QStringLiteral("ECOL_=4.0000")));
    EXPECT_EQ(this->Db->Dump(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ")).size(), 2);
    {
        TScriptedMessageBoxes boxes;
        auto again = load();
        ASSERT_TRUE(again->Post(false));
    }
    EXPECT_TRUE(this->Db->NetTurnovers().empty());
    EXPECT_TRUE(this->Db->Dump(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ")).isEmpty());
    for (const QString& card : this->Db->Dump(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")))
        EXPECT_TRUE(card.contains(QStringLiteral("ECOL_=0.0000"))) << card.toStdString();
}

TYPED_TEST(Posting, AManualEntryUnpostedByHandIsNotTakenBackTwice)
{
    int manual = 0;
    const int id = this->DocumentWithAManualEntry(&manual);
    auto doc = this->Load(id);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc->Post(true));
    // The manual entry is taken back from the totals by hand (as its own unposting does).
    {
        TDnDataSet entry(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        entry.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(manual), QStringLiteral("="), QStringLiteral("and"), true);
        TBookkeepingTotals totals;
        totals.Quiet = true;
        ASSERT_TRUE(totals.PostEntryRecord(&entry, false));
        entry.Edit();
        entry.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
        entry.Post();
        ASSERT_TRUE(entry.ApplyUpdates(false));
        DnDataContext()->Storage()->Commit();
    }
    EXPECT_EQ(this->Db->NetTurnovers(), (std::map<int, qint64>{{Acc10, MoneyOf(10.0)}, {Acc6001, -MoneyOf(10.0)}}));
    boxes.Queue(IDNO);
    ASSERT_TRUE(doc->Post(false));
    EXPECT_TRUE(this->Db->NetTurnovers().empty());
    EXPECT_EQ(this->Db->Entries(id).toStdString(), "5>2:4.00:-H");
}

TYPED_TEST(Posting, StornoAndEntriesOfEqualKeysMerged)
{
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}}, QString(), true);
    const int id = this->Db->AddDocument(op, {{10, Acc10, Acc6001}, {2.5, Acc10, Acc6001}});
    auto doc = this->Load(id);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc->Post(true));
    EXPECT_EQ(this->Db->Entries(id).toStdString(), "1>4:-12.50:P");
    EXPECT_EQ(this->Db->NetTurnovers(), (std::map<int, qint64>{{Acc10, -MoneyOf(12.5)}, {Acc6001, MoneyOf(12.5)}}));
}

namespace {

// Debit minus credit by (account, month): from the register's rows of amounts, and from the posted
// entries themselves.
std::map<std::pair<int, int>, qint64> RegisterByMonth()
{
    std::map<std::pair<int, int>, qint64> result;
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    set.Open();
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (c->FieldByName(QStringLiteral("TYPE_"))->AsValue().toString().trimmed() != QStringLiteral("С"))
            continue;
        const int account = int(c->FieldByName(QStringLiteral("IDACC_"))->AsValue().toInt());
        for (int m = 1; m <= 12; ++m)
            result[{account, m}] += MoneyOf(c->FieldByName(QStringLiteral("OBDT%1_").arg(m))->AsValue()) -
                                    MoneyOf(c->FieldByName(QStringLiteral("OBCT%1_").arg(m))->AsValue());
    }
    for (auto it = result.begin(); it != result.end();)
        it = it->second == 0 ? result.erase(it) : std::next(it);
    return result;
}

std::map<std::pair<int, int>, qint64> PostedEntriesByMonth()
{
    std::map<std::pair<int, int>, qint64> result;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.Open();
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (c->FieldByName(QStringLiteral("ISPOST_"))->AsValue().toString().trimmed() != QLatin1String("1"))
            continue;
        const int month = c->FieldByName(QStringLiteral("DOCDATE_"))->AsValue().toDate().month();
        const qint64 sum = MoneyOf(c->FieldByName(QStringLiteral("SUM_"))->AsValue());
        result[{int(c->FieldByName(QStringLiteral("IDACCDT_"))->AsValue().toInt()), month}] += sum;
        result[{int(c->FieldByName(QStringLiteral("IDACCCT_"))->AsValue().toInt()), month}] -= sum;
    }
    result.erase({0, 0});
    for (auto it = result.begin(); it != result.end();)
        it = it->second == 0 || it->first.first == 0 ? result.erase(it) : std::next(it);
    return result;
}

}  // namespace

TYPED_TEST(Posting, AfterAnySequenceTheRegisterEqualsTheTurnoversOfThePostedEntries)
{
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}, {"ДОК.СУМ./10", "СчТЧ", "КСчТЧ"}});
    std::vector<int> docs;
    for (int d = 0; d < 4; ++d) {
        docs.push_back(this->Db->AddDocument(op, {{10.0 + d, Acc10, Acc6001}, {0.37 * (d + 1), Acc41, Acc50}},
                                             QDate(2024, 2 + d, 10)));
        this->Db->AddManualEntry(docs.back(), Acc90, Acc50, 1.5 + d, false);
    }
    // A fixed pseudo-random walk of postings and unpostings.
    std::vector<bool> posted(docs.size(), false);
    quint32 seed = 20241214;
    TScriptedMessageBoxes boxes;
    for (int step = 0; step < 16; ++step) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t k = (seed >> 16) % docs.size();
        auto doc = this->Load(docs[k]);
        if (posted[k] && this->Db->Entries(docs[k]).contains(QLatin1Char('H')))
            boxes.Queue((seed >> 8) % 2 ? IDYES : IDNO);
        ASSERT_TRUE(doc->Post(!posted[k])) << step;
        posted[k] = !posted[k];
        EXPECT_EQ(RegisterByMonth(), PostedEntriesByMonth()) << "after step " << step;
    }
    EXPECT_FALSE(PostedEntriesByMonth().empty());
}

TYPED_TEST(Posting, ManualEntriesArePostedAloneOnlyInPostedDocumentsAndOnlyWhenFilledIn)
{
    int manual = 0;
    const int id = this->DocumentWithAManualEntry(&manual);
    const int oneSided = this->Db->AddManualEntry(id, Acc90, 0, 1, false);
    {
        // The document is not posted yet.
        TEntries entry(nullptr, manual, -1);
        ASSERT_TRUE(entry.Loaded);
        EXPECT_EQ(entry.ConnectId, id);
        EXPECT_EQ(entry.EntryCount, 2);
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(entry.Post(true, true, false));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text.toStdString(),
                  "Проведение проводки (отмена проведения)\rвозможно только у проведенного документа!");
    }
    {
        auto doc = this->Load(id);
        TScriptedMessageBoxes boxes;
        // The document's posting posts its manual entries too; take one back by hand to post it alone.
        ASSERT_TRUE(doc->Post(true));
    }
    TEntries entry(nullptr, manual, -1);
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK, IDOK});
    // Already posted with the document.
    EXPECT_FALSE(entry.Post(true, true, false));
    EXPECT_EQ(boxes.Asked().back().Text.toStdString(), "Состояние проводки изменено другим пользователем!");
    ASSERT_TRUE(entry.Post(false, true, false));
    // The one-sided manual entry was posted with the document (its debit alone).
    EXPECT_EQ(this->Db->NetTurnovers(),
              (std::map<int, qint64>{{Acc10, MoneyOf(10.0)}, {Acc6001, -MoneyOf(10.0)}, {Acc90, MoneyOf(1.0)}}));
    ASSERT_TRUE(entry.Post(true, true, false));
    EXPECT_EQ(this->Db->NetTurnovers(), (std::map<int, qint64>{{Acc10, MoneyOf(10.0)}, {Acc6001, -MoneyOf(10.0)},
                                                               {Acc90, MoneyOf(5.0)}, {Acc50, -MoneyOf(4.0)}}));
    // An entry with one side on balance accounts is not filled in.
    TEntries single(nullptr, oneSided, -1);
    ASSERT_TRUE(single.Post(false, true, false));
    const std::size_t asked = boxes.Asked().size();
    EXPECT_FALSE(single.Post(true, true, false));
    ASSERT_EQ(boxes.Asked().size(), asked + 1);
    EXPECT_EQ(boxes.Asked().back().Text.toStdString(), "Неверно заполнены реквизиты проводки!");
    boxes.DiscardPending();
}

TYPED_TEST(Posting, ChangedJournalValuesAreCarriedIntoTheEntries)
{
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
    const int id = this->Db->AddDocument(op, {{10, Acc10, Acc6001}, {3, Acc41, Acc50}});
    auto doc = this->Load(id);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc->Post(true));
    doc->JournalRecord->Edit();
    doc->JournalRecord->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("ТО-77")));
    doc->JournalRecord->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 9)));
    doc->JournalRecord->Post();
    ASSERT_TRUE(doc->SyncEntriesWithHeader());
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), id);
    ASSERT_TRUE(entries.Open());
    ASSERT_EQ(entries.RecordCount(), 2);
    cds::ClientDataSet* c = entries.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        EXPECT_EQ(entries.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed().toStdString(), "ТО-77");
        EXPECT_EQ(entries.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 3, 9));
    }
}

namespace {

// The posted entries as an hledger journal (accounts "A<id>", debit positive), and hledger's net
// balance of each account in each month, in ten-thousandths; empty with `error` set when hledger
// cannot be run.
std::map<std::pair<int, int>, qint64> HledgerByMonth(const QString& folder, QString* error)
{
    const QString journal = WritePostedJournal(folder);
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("balance"),
                                             QStringLiteral("-M"), QStringLiteral("-O"), QStringLiteral("csv"),
                                             QStringLiteral("--layout"), QStringLiteral("tidy")});
    if (!hledger.waitForFinished(60000) || hledger.exitStatus() != QProcess::NormalExit || hledger.exitCode() != 0) {
        *error = QStringLiteral("hledger: ") + QString::fromUtf8(hledger.readAllStandardError()) + hledger.errorString();
        return {};
    }
    std::map<std::pair<int, int>, qint64> result;
    // "account","period","start_date","end_date","commodity","value"
    for (const QByteArray& line : hledger.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.split(',');
        if (cells.size() != 6 || !cells[0].startsWith("\"A"))
            continue;
        auto text = [&cells](int i) { return QString::fromUtf8(cells[i]).remove(QLatin1Char('"')); };
        const int account = text(0).mid(1).toInt();
        const int month = QDate::fromString(text(2), Qt::ISODate).month();
        const qint64 value = MoneyOf(text(5).toDouble());
        if (value != 0)
            result[{account, month}] += value;
    }
    return result;
}

}  // namespace

// A seeded sequence of postings and unpostings of documents and of their manual entries posted
// and unposted alone: the register's month turnovers of every account equal hledger's balances
// of the posted entries.
TYPED_TEST(Posting, AfterASeededSequenceTheRegisterAgreesWithHledger)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const int op = this->Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}, {"ДОК.СУМ./4", "КСчТЧ", "СчТЧ"}});
    std::vector<int> docs, manuals;
    for (int d = 0; d < 5; ++d) {
        docs.push_back(this->Db->AddDocument(op, {{12.34 + d, Acc10, Acc6001}, {0.05 * (d + 1), Acc41, Acc50}},
                                             QDate(2024, 1 + d * 2, 3 + d)));
        manuals.push_back(this->Db->AddManualEntry(docs.back(), Acc90, d % 2 ? Acc50 : Acc6001, 2.25 + d, false));
    }
    std::vector<bool> posted(docs.size(), false);
    quint32 seed = 20261214;
    TScriptedMessageBoxes boxes;
    int manualSteps = 0;
    for (int step = 0; step < 24; ++step) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t k = (seed >> 16) % docs.size();
        if ((seed >> 8) % 3 == 0 && posted[k]) {
            // The manual entry alone, when the document still has it (its one entry marked "H").
            const QString entries = this->Db->Entries(docs[k]);
            if (!entries.contains(QLatin1Char('H')))
                continue;
            TEntries entry(nullptr, manuals[k], -1);
            ASSERT_TRUE(entry.Loaded) << step;
            ASSERT_TRUE(entry.Post(!entries.contains(QStringLiteral(":PH")), true, false)) << step;
            ++manualSteps;
        } else {
            auto doc = this->Load(docs[k]);
            if (posted[k] && this->Db->Entries(docs[k]).contains(QLatin1Char('H')))
                boxes.Queue((seed >> 4) % 2 ? IDYES : IDNO);
            ASSERT_TRUE(doc->Post(!posted[k])) << step;
            posted[k] = !posted[k];
        }
    }
    EXPECT_GT(manualSteps, 0);
    QString error;
    const auto hledger = HledgerByMonth(this->Db->Dir.path(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(hledger.empty());
    EXPECT_EQ(RegisterByMonth(), hledger);
}

// What the entry form finds ready: the read-only rules of each mode, a new entry numbered and
// marked as entered by hand, a copy of the journal's current entry.
TYPED_TEST(Posting, TheEntryFormIsPreparedByModeWithItsReadOnlyRulesAndCopies)
{
    int manual = 0;
    const int id = this->DocumentWithAManualEntry(&manual);
    {
        auto doc = this->Load(id);
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(doc->Post(true));
    }
    TJournalEntries journal(nullptr, id);
    ASSERT_TRUE(journal.Loaded && journal.MainDataSet->Open());
    int automatic = 0;
    for (journal.MainDataSet->ctClientDataSet1->First(); !journal.MainDataSet->ctClientDataSet1->Eof();
         journal.MainDataSet->ctClientDataSet1->Next())
        if (RefIdOf(journal.MainDataSet->GetFieldValue(QStringLiteral("_ID_"))) != manual)
            automatic = RefIdOf(journal.MainDataSet->GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_NE(automatic, 0);
    struct TCase { const char* What; int Entry; int Mode; bool JournalReadOnly; bool EntryReadOnly; };
    const TCase cases[] = {
        // The posted document's journal record is read-only; its built entry too.
        {"built entry, edit", automatic, 1, true, true},
        {"posted manual entry, edit", manual, 1, true, true},
        {"manual entry, view", manual, 2, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TEntries entry(&journal, c.Entry, id);
        ASSERT_TRUE(entry.Loaded);
        ASSERT_TRUE(entry.PrepareForm(c.Mode));
        EXPECT_EQ(entry.JournalReadOnly, c.JournalReadOnly);
        EXPECT_EQ(entry.EntryReadOnly, c.EntryReadOnly);
        EXPECT_EQ(entry.EntryCount, 2);
    }
    {
        // An unposted manual entry of the posted document: the entry is editable.
        TEntries entry(&journal, manual, id);
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(entry.Post(false, true, false));
        TEntries again(&journal, manual, id);
        ASSERT_TRUE(again.PrepareForm(1));
        EXPECT_TRUE(again.JournalReadOnly);
        EXPECT_FALSE(again.EntryReadOnly);
    }
    // A copy of the journal's current (manual) entry: every column but the key, the next number,
    // entered by hand.
    ASSERT_TRUE(journal.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(manual), false, cds::LocateDefault));
    TEntries copy(&journal, 0, id);
    ASSERT_TRUE(copy.Loaded);
    const int next = copy.NextNpp;
    ASSERT_TRUE(copy.PrepareForm(5));
    EXPECT_EQ(copy.EntryCount, 3);
    // A key of its own (the source's is never taken over).
    EXPECT_NE(RefIdOf(copy.EntrySet->GetFieldValue(QStringLiteral("_ID_"))), manual);
    EXPECT_EQ(RefIdOf(copy.EntrySet->GetFieldValue(QStringLiteral("_NPP_"))), next);
    EXPECT_EQ(copy.EntrySet->GetFieldValue(QStringLiteral("_ISHAND_")).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(RefIdOf(copy.EntrySet->GetFieldValue(QStringLiteral("_CONNECT_"))), id);
    EXPECT_EQ(RefIdOf(copy.EntrySet->GetFieldValue(QStringLiteral("_IDACCDT_"))), Acc90);
    EXPECT_EQ(RefIdOf(copy.EntrySet->GetFieldValue(QStringLiteral("_IDACCCT_"))), Acc50);
    EXPECT_EQ(MoneyOf(copy.EntrySet->GetFieldValue(QStringLiteral("_SUM_"))), MoneyOf(4.0));
    EXPECT_EQ(copy.WindowName, MakeWindowName(journal.WindowName, QStringLiteral("ENTRIES"), QString::number(manual)));
    // A new entry without a journal: numbered next, by hand, its own window name.
    TEntries fresh(nullptr, 0, id);
    ASSERT_TRUE(fresh.PrepareForm(4));
    EXPECT_EQ(RefIdOf(fresh.EntrySet->GetFieldValue(QStringLiteral("_NPP_"))), fresh.NextNpp);
    EXPECT_EQ(fresh.EntrySet->GetFieldValue(QStringLiteral("_ISHAND_")).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(fresh.WindowName, QStringLiteral("ENTRIES_"));
    // From the journal of all entries a document's entry is read-only even in edit mode.
    TJournalEntries all(nullptr, -1);
    ASSERT_TRUE(all.Loaded);
    TEntries fromAll(&all, manual, -1);
    ASSERT_TRUE(fromAll.PrepareForm(1));
    EXPECT_TRUE(fromAll.JournalReadOnly);
    EXPECT_TRUE(fromAll.EntryReadOnly);
}
