// Numbering on both storage kinds: proposals with prefix, suffix and "#" masks, read-back of
// written numbers, the numerator's forward rule, uniqueness per kind, legal entity and date with
// CHECKNUM_, invoice numerators, and the write under the kind's numbering lock.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocNumbering.h"

namespace tDocNumbering {

using namespace tDocumentFixture;

// Reading back must undo what a prefix, a suffix and a "#" mask add. The expected 0 covers both an
// empty text and one that does not convert, so the result alone cannot tell the two apart.
TEST(DocNumberText, ReadBackRemovesPrefixAndSuffixInCharacters)
{
    struct TCase { const char* Text; const char* Prefix; const char* Suffix; long long Expected; };
    // For "А-0012" with the prefix "А-####" the "#" signs do not occur in the text, so "А-" alone
    // is removed and "0012" converts to 12. In "ПП-1ПП-2" the prefix goes twice and the digits
    // left join to "12". Cyrillic letters take two bytes each in UTF-8, so a removal by byte
    // length would cut into the digits.
    const TCase cases[] = {
        {"0042", "####", "", 42},
        {"А-0012", "А-####", "", 12},
        {"ПП-12/Ю", "ПП-", "/Ю", 12},
        {"12", "", "", 12},
        {"ПП-1ПП-2", "ПП-", "", 12},      // every occurrence of the prefix goes
        {"12а", "", "", 0},               // does not convert
        {"", "", "", 0},
        {"  7 ", "", "", 7},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(uDocNumbering::ReadBack(QString::fromUtf8(c.Text), QString::fromUtf8(c.Prefix), QString::fromUtf8(c.Suffix)),
                  c.Expected)
            << c.Text;
}

template <bool Dbf>
class Numbering : public TDocumentsSuite<Dbf>
{
public:
    // Sets the numerator of the pair (created when missing).
    void SetNumerator(int kind, int legalEntity, long long value)
    {
        TDnDataSet* n = this->Host().DataSetByName(QStringLiteral("DocNumeratorDataSet"));
        // FindKey below decides between editing and inserting, so the rows are read anew first: a
        // stale set that lacks the pair would add a second row for it, which Numerator() reports
        // as a failure.
        n->Refresh();
        n->SetIndexFields(QStringLiteral("_IDTYPEDOC_;IDURL_"));
        if (n->FindKey({cds::Value(kind), cds::Value(legalEntity)})) {
            n->Edit();
        } else {
            n->Insert();
            n->SetFieldValue(QStringLiteral("_IDTYPEDOC_"), cds::Value(kind));
            n->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
        }
        n->SetFieldValue(QStringLiteral("_CURNUM_"), cds::Value(value));
        // Post keeps the row in the data set and ApplyUpdates sends it to the database, where
        // Numerator() reads it. A failed ASSERT leaves this method alone; the calling test carries
        // on with the failure recorded.
        ASSERT_TRUE(n->Post() && n->ApplyUpdates(false));
    }
    long long Numerator(int kind, int legalEntity)
    {
        // Reads through a data set of its own, so the answer is the stored numerator and not the
        // state of the shared set SetNumerator() edits. A pair without a row gives -1, which keeps
        // it apart from a numerator of 0, the value a peeked invoice row starts with.
        TDnDataSet n(nullptr, QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"));
        n.AddCondition(QStringLiteral("(IDTYPEDOC_ = %1) and (IDURL_ = %2)").arg(kind).arg(legalEntity), true);
        EXPECT_TRUE(n.Open());
        EXPECT_LE(n.RecordCount(), 1) << "one numerator row per pair";
        return n.RecordCount() == 0 ? -1 : n.GetFieldValue(QStringLiteral("_CURNUM_")).toInt();
    }
    int RowsOfPair(int kind, int legalEntity)
    {
        TDnDataSet n(nullptr, QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"));
        n.AddCondition(QStringLiteral("(IDTYPEDOC_ = %1) and (IDURL_ = %2)").arg(kind).arg(legalEntity), true);
        n.Open();
        return n.RecordCount();
    }
};

using FbNumbering = Numbering<false>;
using DbfNumbering = Numbering<true>;

template <typename T>
void ProposalsAndForwardRule(T& t)
{
    struct TCase
    {
        const char* Prefix;
        const char* Suffix;
        long long Current;
        const char* Proposal;   // of Current + 1
        const char* Written;    // the number the user writes
        long long After;        // the numerator after the write
        const char* Next;       // the proposal after the write
    };
    // The mask "####" pads 42 to "0042". With "А-##" the number 1000 has more digits than the mask
    // has signs, and the proposal is the bare "1000" without "А-". A written number moves the
    // numerator when it is ahead by less than ten: from 42, 51 is taken over and the next proposal
    // is 52, while 60 leaves 42 in place and the next is 43 again.
    const TCase cases[] = {
        {"####", "", 41, "0042", "0042", 42, "0043"},
        {"А-##", "", 999, "1000", "1000", 1000, "1001"},
        {"ПП-", "/Ю", 42, "ПП-43/Ю", "ПП-60/Ю", 42, "ПП-43/Ю"},    // 10 or more ahead: stays
        {"ПП-", "", 42, "ПП-43", "ПП-51", 51, "ПП-52"},            // 9 ahead: follows
        {"Счёт№####", "", 5, "Счёт№0006", "Счёт№0003", 5, "Счёт№0006"},   // lower: stays
        {"", "", 7, "8", "восемь", 7, "8"},                         // does not read back: stays
    };
    const int kind = t.Host().KindId(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    int day = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Prefix);
        // A new legal entity per case gives the case its own prefix, suffix and numerator row, so
        // no case starts from the value another one left.
        const int url = t.Host().AddLegalEntity(QString::fromUtf8(c.Prefix), QString::fromUtf8(c.Suffix));
        t.SetNumerator(kind, url, c.Current);
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 4, day++), QString(), url);
        ASSERT_TRUE(doc->Loaded);
        EXPECT_EQ(ProposeDocNumber(doc.get()), QString::fromUtf8(c.Proposal));
        EXPECT_EQ(t.Numerator(kind, url), c.Current) << "a proposal does not move the numerator";
        doc->JournalRecord->Edit();
        doc->JournalRecord->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(c.Written)));
        doc->JournalRecord->Post();
        ASSERT_TRUE(WriteNumberedDocument(doc.get()));
        EXPECT_EQ(t.Numerator(kind, url), c.After);
        auto next = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 4, day), QString(), url);
        EXPECT_EQ(ProposeDocNumber(next.get()), QString::fromUtf8(c.Next));
    }
}

TEST_F(FbNumbering, ProposalsAndTheForwardRule) { ProposalsAndForwardRule(*this); }
TEST_F(DbfNumbering, ProposalsAndTheForwardRule) { ProposalsAndForwardRule(*this); }

template <typename T>
void UniquenessPerKindEntityAndDate(T& t)
{
    // Both entities share the prefix, so the same number text fits either and the entity alone
    // tells the two documents apart.
    const int url = t.Host().AddLegalEntity(QStringLiteral("Н-"), QString());
    const int other = t.Host().AddLegalEntity(QStringLiteral("Н-"), QString());
    auto write = [&](const char* kind, const QDate& date, const QString& number, int entity) {
        auto doc = NewDocument(QString::fromUtf8(kind), date, number, entity);
        return WriteNumberedDocument(doc.get());
    };
    // Besides a plain number, the list has a double quote, an apostrophe and the text " or 1=1".
    // Pasted into a condition these would end the literal early or widen the match; the check has
    // to compare them as plain characters.
    for (const QString& number : {QStringLiteral("Н-1"), QStringLiteral("Н-\"2"), QStringLiteral("Н-'3"), QStringLiteral("Н-4 or 1=1")}) {
        SCOPED_TRACE(number.toStdString());
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(write("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", QDate(2024, 5, 6), number, url));
        EXPECT_TRUE(write("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", QDate(2024, 5, 7), number, url)) << "another date";
        EXPECT_TRUE(write("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ", QDate(2024, 5, 6), number, url)) << "another kind";
        EXPECT_TRUE(write("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", QDate(2024, 5, 6), number, other)) << "another legal entity";
        EXPECT_TRUE(boxes.Asked().empty());
        auto dup = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 5, 6), number, url);
        EXPECT_FALSE(WriteNumberedDocument(dup.get()));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Такой номер документа уже существует!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим редактирования"));
        // The refused document now holds the next proposal, and nothing of it was written.
        EXPECT_NE(DataLayer::ValueText(dup->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed(), number);
        // The kind is passed along with the id, because a refused document has no journal record
        // from which the kind could be read. The document still loads, with empty parts.
        TDocument reread(nullptr, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), dup->ConnectId);
        ASSERT_TRUE(reread.Loaded);
        EXPECT_EQ(reread.JournalRecord->RecordCount(), 0);
        EXPECT_EQ(reread.Header->RecordCount(), 0);
    }
}

TEST_F(FbNumbering, UniquePerKindLegalEntityAndDateWithTheNumberBound) { UniquenessPerKindEntityAndDate(*this); }
TEST_F(DbfNumbering, UniquePerKindLegalEntityAndDateWithTheNumberBound) { UniquenessPerKindEntityAndDate(*this); }

template <typename T>
void CheckSwitchedOffAndInvoices(T& t)
{
    // A kind whose CHECKNUM_ is "0" accepts duplicates.
    TDnDataSet* kinds = t.Host().DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    ASSERT_TRUE(kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ДОВЕРЕННОСТЬ")), true, cds::LocateDefault));
    kinds->Edit();
    kinds->SetFieldValue(QStringLiteral("_CHECKNUM_"), cds::Value(QStringLiteral("0")));
    ASSERT_TRUE(kinds->Post() && kinds->ApplyUpdates(false));
    const int url = t.Host().AddLegalEntity(QStringLiteral("Д"), QString());
    // Both documents share number, date and legal entity, which a kind with the check switched on
    // would refuse the second time.
    for (int i = 0; i < 2; ++i) {
        auto doc = NewDocument(QStringLiteral("ДОВЕРЕННОСТЬ"), QDate(2024, 6, 1), QStringLiteral("Д5"), url);
        EXPECT_TRUE(WriteNumberedDocument(doc.get()));
    }
    // Invoice numerators: peek creates the row and gives the number text of 0; taking moves on.
    const int invoice = t.Host().KindId(QStringLiteral("СФ_ВЫДАННЫЙ"));
    auto doc = NewDocument(QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"), QDate(2024, 6, 1), QStringLiteral("С1"), url);
    // Making the bill creates no numerator row for issued invoices, hence -1. The first peek adds
    // the row with 0; two takes then raise it to 1 and 2. The take with 40 still returns the next
    // number, 3, but stores 40, so the peek after it shows 40.
    EXPECT_EQ(t.Numerator(invoice, url), -1);
    EXPECT_EQ(TakeInvoiceNumber(doc.get(), false, true, 0), QStringLiteral("Д0"));
    EXPECT_EQ(t.Numerator(invoice, url), 0);
    EXPECT_EQ(TakeInvoiceNumber(doc.get(), false, false, 0), QStringLiteral("Д1"));
    EXPECT_EQ(TakeInvoiceNumber(doc.get(), false, false, 0), QStringLiteral("Д2"));
    EXPECT_EQ(TakeInvoiceNumber(doc.get(), false, false, 40), QStringLiteral("Д3"));
    EXPECT_EQ(t.Numerator(invoice, url), 40);
    EXPECT_EQ(TakeInvoiceNumber(doc.get(), false, true, 0), QStringLiteral("Д40"));
    EXPECT_EQ(TakeInvoiceNumber(doc.get(), true, false, 0), QStringLiteral("Д1")) << "received invoices count apart";
    EXPECT_EQ(t.RowsOfPair(invoice, url), 1);
    // A proposal for a pair without a row creates exactly one row.
    auto fresh = NewDocument(QStringLiteral("АКЦЕПТ"), QDate(2024, 6, 1), QString(), url);
    // The first call creates the missing row and the second finds it; neither moves the numerator,
    // so both give 1.
    EXPECT_EQ(ProposeDocNumber(fresh.get()), QStringLiteral("Д1"));
    EXPECT_EQ(ProposeDocNumber(fresh.get()), QStringLiteral("Д1"));
    EXPECT_EQ(t.RowsOfPair(t.Host().KindId(QStringLiteral("АКЦЕПТ")), url), 1);
}

TEST_F(FbNumbering, CheckSwitchedOffAndInvoiceNumerators) { CheckSwitchedOffAndInvoices(*this); }
TEST_F(DbfNumbering, CheckSwitchedOffAndInvoiceNumerators) { CheckSwitchedOffAndInvoices(*this); }

}  // namespace tDocNumbering
