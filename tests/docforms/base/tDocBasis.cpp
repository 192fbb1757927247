// Entering a document on the basis of another: the filling of every pair of kinds that calls for
// one, the choice of the rule, the refused pairs and the new form opened with the filled document.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocBasis.h"
#include "docforms/base/uFormDocumentFactory.h"

#include "tDocumentFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"

#include <QApplication>
#include <QPointer>

using namespace tDocumentFixture;

namespace {

// Trims only the two ends of a value, so stored padding doesn't matter to a comparison; spaces
// inside a composed string still count.
QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// The flag picks the storage the suite runs on. The base depends on it, which is why inherited
// members are reached through this-> here and through the fixture argument in the test bodies.
template <bool Dbf>
class Basis : public TDocumentsSuite<Dbf>
{
public:
    int Entity()
    {
        // Each of the two instantiations of Basis has its own static, so the Fb and Dbf suites
        // each register one entity in their own host and reuse its id in every later call.
        static int entity = 0;
        if (!entity)
            entity = this->Host().AddLegalEntity(QStringLiteral("ОС-"), QString());
        return entity;
    }
    // A receipt of goods of 5 March 2024: a counterparty, a contract, a settlement account, a
    // credit side and three rows, two of them of the same first and second analytics.
    std::unique_ptr<TDocument> Receipt(bool invoice)
    {
        // The number ends in two spaces, yet the expected description has a single space after
        // ПТ-7. Text cannot hide the difference, because the number sits in the middle of the
        // string, so the filling has to trim it.
        auto s = NewDocument(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QDate(2024, 3, 5), QStringLiteral("ПТ-7  "), Entity());
        TDnDataSet* h = s->Header;
        h->Edit();
        // The ids are all different, so a value copied into the wrong field fails the comparison.
        // The header's _IDANL1BS_ of 31 also differs from the rows' values 1 and 3, which shows
        // whether the filling reads the rows or the header.
        for (const auto& [key, id] : std::initializer_list<std::pair<const char*, int>>{
                 {"_IDKAG_", 11}, {"_IDLS_", 12}, {"_IDDOG_", 13}, {"_IDACCKS_", AccountIdByCode(QStringLiteral(" 60.01"))},
                 {"_IDANL1KS_", 21}, {"_IDANL2KS_", 22}, {"_IDANL1BS_", 31}})
            h->SetFieldValue(QString::fromLatin1(key), cds::Value(id));
        // With these two fields set, the description names the invoice, "СФ № 45 от 01.03.2024",
        // instead of the document's own number and date. The invoice date is four days earlier
        // than the document's, so the two cannot be confused.
        if (invoice) {
            h->SetFieldValue(QStringLiteral("_SFPNUM_"), cds::Value(QStringLiteral("45")));
            h->SetFieldValue(QStringLiteral("_SFPDATE_"), cds::Value(QDate(2024, 3, 1)));
        }
        h->Post();
        // The sums add up to 175, the journal's _DOCSUM_. The first two rows share the pair 1/2
        // and merge where rows are grouped: 100 + 50 = 150, with 25 left for 3/4.
        const struct
        {
            double Sum;
            int A1, A2;
        } rows[] = {{100, 1, 2}, {50, 1, 2}, {25, 3, 4}};
        int npp = 0;
        for (const auto& r : rows) {
            AddRow(*s, ++npp, r.Sum, 1, 0);
            // Both analytics go to the current row, so these calls must directly follow the AddRow
            // that created it.
            SetValue(s->Rows, "_IDANL1BS_", cds::Value(r.A1));
            SetValue(s->Rows, "_IDANL2BS_", cds::Value(r.A2));
        }
        TDnDataSet* j = s->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(175.0));
        // The tax contained in 175 at 20 percent: 175 * 20 / 120 = 29.17 after rounding.
        j->SetFieldValue(QStringLiteral("_DOCNDS_"), cds::Value(29.17));
        j->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(20.0));
        j->SetFieldValue(QStringLiteral("_ISVTCNDS_"), cds::Value(QStringLiteral("1")));
        j->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("1")));
        j->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(QStringLiteral("ПД")));
        j->Post();
        return s;
    }
    std::unique_ptr<TDocument> Target(const QString& kind)
    {
        auto t = NewDocument(kind, QDate(2024, 3, 6), QString(), Entity());
        // Has to be set before FillFromBasis, which carries it into the journal's _IDHOPER_; the
        // first pair below expects 77 there.
        t->BasisOperationId = 77;
        return t;
    }
};

using BasisFb = Basis<false>;
using BasisDbf = Basis<true>;

// Takes the fixture as a parameter so that one body serves both storages. It returns void because
// the ASSERT macros leave the function with a plain return. One receipt without an invoice is the
// source for the first three pairs, each filling a fresh target.
template <typename T>
void EveryPair(T& t)
{
    const QString plain = QStringLiteral("Основание: № ПТ-7 от 05.03.2024 (ПОСТУПЛЕНИЕ_ТОВАРОВ)");
    auto s = t.Receipt(false);
    const int sourceId = RefIdOf(s->JournalValue(QStringLiteral("_ID_")));
    {
        SCOPED_TRACE("stock to stock: header, rows and the journal's amounts");
        auto d = t.Target(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
        FillFromBasis(d.get(), s.get());
        // The new document's own id. The header and every row must link to it through _CONNECT_; a
        // link copied from the source would leave them attached to the receipt.
        const int id = RefIdOf(d->JournalValue(QStringLiteral("_ID_")));
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDKAG_"))), 11);
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDANL2KS_"))), 22);
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_CONNECT_"))), id);
        ASSERT_EQ(d->Rows->RecordCount(), 3);
        double sum = 0;
        cds::ClientDataSet* c = d->Rows->ctClientDataSet1;
        // Moving the client dataset's cursor also moves the row that Rows->GetFieldValue reads, so
        // the loop walks one and reads through the other.
        for (c->First(); !c->Eof(); c->Next()) {
            EXPECT_EQ(RefIdOf(d->Rows->GetFieldValue(QStringLiteral("_CONNECT_"))), id);
            sum += d->Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        }
        EXPECT_DOUBLE_EQ(sum, 175.0);
        EXPECT_EQ(Text(d->JournalValue(QStringLiteral("_DOCDESCR_"))), plain);
        EXPECT_DOUBLE_EQ(d->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 175.0);
        EXPECT_DOUBLE_EQ(d->JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), 29.17);
        EXPECT_EQ(Text(d->JournalValue(QStringLiteral("_ISVTCNDS_"))), QStringLiteral("1"));
        // The link back to the source document, as opposed to _CONNECT_, which ties the parts of
        // the new one together.
        EXPECT_EQ(RefIdOf(d->JournalValue(QStringLiteral("_IDDOCOSN_"))), sourceId);
        EXPECT_EQ(RefIdOf(d->JournalValue(QStringLiteral("_IDHOPER_"))), 77);
    }
    {
        SCOPED_TRACE("payment order: the counterparty and the credit side");
        auto d = t.Target(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
        FillFromBasis(d.get(), s.get());
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDLS_"))), 12);
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDKAG_"))), 11);
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDACCKS_"))), AccountIdByCode(QStringLiteral(" 60.01")));
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDANL1KS_"))), 21);
        EXPECT_EQ(Text(d->JournalValue(QStringLiteral("_DOCDESCR_"))), plain);
    }
    {
        SCOPED_TRACE("cash order: the credit side and the journal's counterparty");
        auto d = t.Target(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        FillFromBasis(d.get(), s.get());
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDANL2KS_"))), 22);
        // For this kind the counterparty is looked for in the journal record, while the payment
        // order above has it in the header.
        EXPECT_EQ(RefIdOf(d->JournalValue(QStringLiteral("_IDKAG_"))), 11);
    }
    {
        SCOPED_TRACE("budget obligation: one row for each pair of analytics, the month's column");
        // Needs its own receipt, since the shared one has no invoice and would give the plain
        // description.
        auto withInvoice = t.Receipt(true);
        auto d = t.Target(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"));
        FillFromBasis(d.get(), withInvoice.get());
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDDOG_"))), 13);
        ASSERT_EQ(d->Rows->RecordCount(), 2);
        QStringList rows;
        cds::ClientDataSet* c = d->Rows->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            auto v = [&d](const char* k) { return d->Rows->GetFieldValue(QString::fromLatin1(k)); };
            // The source rows' _IDANL1BS_ and _IDANL2BS_ arrive here as _IDANL1KS_ and _IDANL2KS_.
            // Source and target are both dated March, hence _SUM3_, and the same amount is
            // expected in _SUM_ and _SUMALL_.
            rows << QStringLiteral("%1:%2/%3:%4:%5:%6")
                        .arg(v("_NPP_").toInt())
                        .arg(RefIdOf(v("_IDANL1KS_")))
                        .arg(RefIdOf(v("_IDANL2KS_")))
                        .arg(v("_SUM3_").toDouble())
                        .arg(v("_SUM_").toDouble())
                        .arg(v("_SUMALL_").toDouble());
        }
        // Sorting makes the comparison independent of the dataset's order, while the row number
        // inside each string still ties 1 to the pair 1/2 and 2 to 3/4.
        rows.sort();
        EXPECT_EQ(rows, (QStringList{QStringLiteral("1:1/2:150:150:150"), QStringLiteral("2:3/4:25:25:25")}));
        EXPECT_EQ(Text(d->JournalValue(QStringLiteral("_DOCDESCR_"))), QStringLiteral("Основание: СФ № 45 от 01.03.2024"));
    }
    {
        SCOPED_TRACE("advance invoice of an incoming cash order: the amount without the VAT included");
        auto cash = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 7), QStringLiteral("ПКО-3"), t.Entity());
        TDnDataSet* j = cash->JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(118.0));
        // With _ISVTCNDS_ set the 18 is part of the 118, so the invoice gets 118 - 18 = 100 as its
        // amount and keeps 18 as the tax.
        j->SetFieldValue(QStringLiteral("_DOCNDS_"), cds::Value(18.0));
        j->SetFieldValue(QStringLiteral("_ISVTCNDS_"), cds::Value(QStringLiteral("1")));
        // Set only in the journal here; the invoice is expected to show it in its header.
        j->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(11));
        j->Post();
        auto d = t.Target(QStringLiteral("СФ_ВЫДАННЫЙ"));
        FillFromBasis(d.get(), cash.get());
        EXPECT_DOUBLE_EQ(d->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 100.0);
        EXPECT_DOUBLE_EQ(d->JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), 18.0);
        EXPECT_EQ(Text(d->HeaderValue(QStringLiteral("_ISAVANS_"))), QStringLiteral("1"));
        EXPECT_EQ(RefIdOf(d->HeaderValue(QStringLiteral("_IDKAG_"))), 11);
        EXPECT_EQ(Text(d->JournalValue(QStringLiteral("_DOCDESCR_"))),
                  QStringLiteral("Основание: № ПКО-3 от 07.03.2024 (ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР)"));
    }
}

TEST_F(BasisFb, EveryPairOfKindsIsFilledAsItCallsFor) { EveryPair(*this); }
TEST_F(BasisDbf, EveryPairOfKindsIsFilledAsItCallsFor) { EveryPair(*this); }

// The choice of the rule and the opening: no rule, a refused pair, one rule taken without asking.
template <typename T>
void Entering(T& t)
{
    auto& host = t.Host();
    // EnterDocOsn needs a form class under this key to build the window. The registration lives in
    // the shared factory, so it is taken back at the end of the function.
    RegisterDocumentFormClass<TCustomDocumentForm>(TFormDocumentFactory::ClassOfKey(QStringLiteral("etD0502DocForm")));
    host.DefaultLegalEntityId = t.Entity();
    auto stored = t.Receipt(false);
    ASSERT_TRUE(stored->ApplyDocument());
    const int sourceId = stored->ConnectId;
    // The source is opened anew by its id, so the entry works from what ApplyDocument stored and
    // not from the receipt still in memory.
    std::unique_ptr<TDocument> source(new TDocument(nullptr, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), sourceId, true, false));
    {
        // Must run before any rule is added: an empty choice is what brings up this message and
        // the null result. The scripted IDOK answers the box, which would otherwise wait for a
        // user.
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(EnterDocOsn(source.get(), false), nullptr);
        // A fatal check, because the next lines index the first box.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("По этому типу документов \"ввод на основании\" не предусмотрен!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ввод на основании"));
    }
    // Adds one rule row and returns its id, which the callers check to be above zero. Both
    // operation fields are 0, so the rules here differ by their pair of kinds.
    auto rule = [&host](int code, const QString& from, const QString& to) {
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ"),
                           {{QStringLiteral("CODE_"), QString::number(code)},
                            {QStringLiteral("DESCR_"), to},
                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                            {QStringLiteral("DEL_"), QStringLiteral("0")},
                            {QStringLiteral("IDDOCSR_"), host.KindId(from)},
                            {QStringLiteral("IDOPERSR_"), 0},
                            {QStringLiteral("IDDOCDST_"), host.KindId(to)},
                            {QStringLiteral("IDOPERDST_"), 0}});
    };
    ASSERT_GT(rule(1, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")), 0);
    // Declared outside the block because the form is examined after the scripted boxes are gone.
    QWidget* window = nullptr;
    {
        TScriptedMessageBoxes boxes;
        window = EnterDocOsn(source.get(), false);
        EXPECT_TRUE(boxes.Asked().empty()) << "one rule: no list, no question";
    }
    // The cast gives null both for a missing window and for one of another class, so the assertion
    // below covers the two cases before the form is used.
    auto* form = qobject_cast<TCustomDocumentForm*>(window);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Document->Kind, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
    EXPECT_EQ(form->Document->OpenMode, domOnBasis);
    // Three rows show that the stock to stock filling ran during the opening, on a source read
    // back from storage.
    EXPECT_EQ(form->Document->Rows->RecordCount(), 3);
    EXPECT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_"))), sourceId);
    // Lets events posted during the opening reach the form while it still exists; the test then
    // deletes the window itself.
    QApplication::processEvents();
    delete form;

    // A bank statement's advance invoice is entered from its form only.
    auto bank = NewDocument(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QDate(2024, 3, 8), QStringLiteral("В-1"), t.Entity());
    ASSERT_TRUE(bank->ApplyDocument());
    std::unique_ptr<TDocument> statement(new TDocument(nullptr, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), bank->ConnectId, true, false));
    // With a matching rule in place, the refusal below comes from the pair of kinds and not from
    // an empty choice, and its text differs from the first message accordingly.
    ASSERT_GT(rule(2, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QStringLiteral("СФ_ВЫДАННЫЙ")), 0);
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(EnterDocOsn(statement.get(), false), nullptr);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Ввод авансовой СФ производится из формы документа!"));
    }
    FormDocumentFactory().Unregister(TFormDocumentFactory::ClassOfKey(QStringLiteral("etD0502DocForm")));
}

TEST_F(BasisFb, TheRuleIsChosenAndTheNewFormFilled) { Entering(*this); }
TEST_F(BasisDbf, TheRuleIsChosenAndTheNewFormFilled) { Entering(*this); }

}  // namespace
