/*
 * Builds a small December of production and reads its results back as short text. The constructor
 * posts the costs on account 20 and enters three receipts at zero cost with their cards and
 * movements; on request it also posts the work in progress. Tests then take documents from
 * DirectDocument and WipDocument and compare what a run leaves in rows, registers and balances.
 * Every reader turns ids into the labels registered in the shared TMonth and finds the receipts
 * through the ids kept in Receipt, so all of them depend on a finished constructor.
 */
#include "tDirectCostFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uDirectCostAnalysis.h"
#include "engine/closing/uWorkInProgress.h"

#include "../accounting/tJournalBalances.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstring>
#include <map>
#include <tuple>

using namespace tMonthCloseFixture;

namespace tDirectCostFixture {

namespace {

// Names of the references and registers as the data sets know them. ReadStored goes past the data
// sets and uses table names such as REGO0005 instead.
const QString kGoods = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
const QString kCards = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
const QString kMoves = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ");
const QString kReceiptKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");

}  // namespace

// Adds the leading space with which account codes are looked up: "43" is searched as " 43".
int TProduction::Acc(const char* code)
{
    return AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(code));
}

// The order matters: elements first, then the costs, then the receipts, which create the cards,
// and the work in progress last, since it is filled from the balances. The checks are EXPECT
// because the ASSERT macros can't be used in a constructor.
TProduction::TProduction(tDocumentsHost::TDocumentsHost& host, bool withWip) : FHost(host)
{
    M = std::make_unique<TMonth>(host, false);
    TMonth& m = *M;
    for (const char* p : {"P1", "P2"})
        m.Element(QString::fromLatin1(p), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {});
    m.Element(QStringLiteral("Z1"), QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), {});
    const QString kinds = QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ");
    // The kinds carry the same KIND_ numbers as the items below: 1 for the products A to D, 3 for
    // the service S and 0 for the goods G. They have to exist before item() looks up their ids.
    m.Element(QStringLiteral("KP"), kinds, {{QStringLiteral("KIND_"), 1}});
    m.Element(QStringLiteral("KW"), kinds, {{QStringLiteral("KIND_"), 3}});
    m.Element(QStringLiteral("KG"), kinds, {{QStringLiteral("KIND_"), 0}});
    auto item = [&](const char* label, int kind, const char* kindLabel, double koeff) {
        m.Element(QString::fromLatin1(label), kGoods,
                  {{QStringLiteral("KIND_"), kind}, {QStringLiteral("IDVIDNOM_"), m.Id(QString::fromLatin1(kindLabel))},
                   {QStringLiteral("KOEFF_"), koeff}});
    };
    item("A", 1, "KP", 0);
    // B is the only item with a coefficient other than zero.
    item("B", 1, "KP", 3);
    item("C", 1, "KP", 0);
    item("D", 1, "KP", 0);
    item("G", 0, "KG", 0);
    item("S", 3, "KW", 0);
    for (const char* w : {"W1", "W2", "W3"})
        m.Element(QString::fromLatin1(w), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {});
    const QString map = QStringLiteral("СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ");
    // A link belongs to the department and points to the warehouse. W1 leads to P1 and W2 to P2,
    // while W3 gets no link.
    m.Element(QStringLiteral("W1>P1"), map, {{QStringLiteral("OWNER_"), m.Id(QStringLiteral("P1"))}, {QStringLiteral("IDSCLD_"), m.Id(QStringLiteral("W1"))}});
    m.Element(QStringLiteral("W2>P2"), map, {{QStringLiteral("OWNER_"), m.Id(QStringLiteral("P2"))}, {QStringLiteral("IDSCLD_"), m.Id(QStringLiteral("W2"))}});

    const TSide source = SideOf("83.09");
    // The analytics of account 20 are the department, Z1 and the kind of item, in that order. P1
    // has 10200 of cost, and P2 has 3000 for products and 700 for services.
    EXPECT_TRUE(m.Post({2024, 12, 10}, {{SideOf("20", "P1,Z1,KP"), source, 10200},
                                        {SideOf("20", "P2,Z1,KP"), source, 3000},
                                        {SideOf("20", "P2,Z1,KW"), source, 700}}));

    // Received from production: A once in each receipt, B in the first, C in the second and third,
    // D into the warehouse that no department owns, the goods G, the service S.
    Receive(0, {2024, 12, 5}, {{"A", "W1", 1}, {"B", "W1", 1}});
    // Over the three receipts the quantities are 3 of A, 1 of B, 5 of C, 2 of D, 5 of G and 2 of
    // S.
    Receive(1, {2024, 12, 20}, {{"A", "W1", 1}, {"C", "W2", 4}, {"S", "W2", 2}});
    Receive(2, {2024, 12, 25}, {{"A", "W1", 1}, {"C", "W2", 1}, {"D", "W3", 2}, {"G", "W2", 5}});
    // Movements that keep their costs: a receipt of November and an internal transfer.
    const int cardA = m.Id(QStringLiteral("card:A:W1"));
    // Both movements name the first receipt, so only the date sets one apart and only the internal
    // flag the other. A calculation that ignored either would overwrite the 5.00, which Movements
    // shows as A:7=5.00/0.71.
    for (const auto& [date, internal] : {std::pair{QDate(2024, 11, 30), "0"}, std::pair{QDate(2024, 12, 15), "1"}})
        EXPECT_NE(host.AddRow(kMoves, {{QStringLiteral("CONNECT_"), cardA}, {QStringLiteral("DOCDATE_"), date},
                                      {QStringLiteral("IDDOC_"), Receipt[0]}, {QStringLiteral("IDNOM_"), m.Id(QStringLiteral("A"))},
                                      {QStringLiteral("DEBCOL_"), 7.0}, {QStringLiteral("ISVNPER_"), QString::fromLatin1(internal)},
                                      {QStringLiteral("SUMSEB_"), 5.0}, {QStringLiteral("SUMEDSEB_"), 5.0 / 7}}),
                  0);

    if (!withWip)
        return;
    // The work in progress of P1: 10,000.00 of its 10,200.00 stay in production.
    TScriptedMessageBoxes boxes;
    // The document is stored, filled from the balances of account 20 and then corrected by hand
    // before it is stored again.
    auto wip = WipDocument();
    EXPECT_TRUE(wip->ApplyDocument());
    TWorkInProgressFill fill(wip.get());
    QString error;
    EXPECT_TRUE(fill.FillFromBalances(Acc("20"), &error)) << error.toStdString();
    TDnDataSet* rows = wip->Rows;
    // Analytic 1 is the department and analytic 3 the kind of item, so only the P1 products row is
    // changed. It leaves 10200 - 10000 = 200 as the cost of P1's output; the other rows keep what
    // the fill gave them.
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))) == m.Id(QStringLiteral("P1"))
            && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL3BS_"))) == m.Id(QStringLiteral("KP")))
            tDocumentFixture::SetValue(rows, "_SUM_", cds::Value(10000.0));
    // Set before the second ApplyDocument, so that the operation is stored with the document.
    // WipDocument does not set it.
    tDocumentFixture::SetValue(wip->JournalRecord, "_IDHOPER_", cds::Value(Operation(kWip)));
    EXPECT_TRUE(wip->ApplyDocument());
    WipId = wip->ConnectId;
    // Releases the edited document; posting then works on a new object loaded by its id, from what
    // was stored.
    wip.reset();
    TDocument stored(nullptr, kWip, WipId);
    EXPECT_TRUE(stored.Loaded && stored.Post(true)) << "the work in progress is not posted";
}

// Enters one receipt and the register records that go with it. The document is stored but not
// posted: its cards and movements are added directly. The index is the place in Receipt and also
// gives the document number.
void TProduction::Receive(int index, const QDate& date, const QList<std::tuple<const char*, const char*, double>>& lines)
{
    TMonth& m = *M;
    auto doc = tDocumentFixture::NewDocument(kReceiptKind, date, QStringLiteral("ПТ-%1-%2").arg(m.LegalEntity).arg(index + 1),
                                             m.LegalEntity);
    ASSERT_TRUE(doc->Loaded);
    int npp = 0;
    for (const auto& [nom, warehouse, quantity] : lines) {
        TDnDataSet* rows = doc->Rows;
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(m.Id(QString::fromLatin1(nom))));
        rows->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(m.Id(QString::fromLatin1(warehouse))));
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(Acc("43")));
        rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity));
        // Costs start at zero in the document rows and in the movements, so a cost found there
        // later was written after the receipt.
        rows->SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(0.0));
        rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(0.0));
        rows->Post();
    }
    // Applied before the second pass, which reads the ids of the stored rows for the movements.
    ASSERT_TRUE(doc->ApplyDocument());
    Receipt[index] = doc->ConnectId;
    TDnDataSet* rows = doc->Rows;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        const int nom = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
        const int warehouse = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDSCLAD_")));
        // One card for each product and warehouse, registered under a label such as card:A:W1.
        const QString cardLabel = QStringLiteral("card:%1:%2").arg(Label(nom, "ABCDGS"), Label(warehouse, "W"));
        int card = m.Id(cardLabel);
        // An unknown label gives 0, and only then is a card added. A comes into W1 with every
        // receipt, so it has one card and three movements.
        if (card == 0) {
            card = FHost.AddRow(kCards, {{QStringLiteral("IDURL_"), m.LegalEntity}, {QStringLiteral("IDACC_"), Acc("43")},
                                         {QStringLiteral("IDNOM_"), nom}, {QStringLiteral("IDSCLAD_"), warehouse},
                                         {QStringLiteral("IDKBK_"), 0}});
            ASSERT_NE(card, 0);
            m.Remember(cardLabel, kCards, card);
        }
        // The movement holds the ids of both the document and its row, which ties a cost in the
        // register to the matching receipt row.
        ASSERT_NE(FHost.AddRow(kMoves, {{QStringLiteral("CONNECT_"), card}, {QStringLiteral("DOCDATE_"), date},
                                        {QStringLiteral("IDDOC_"), doc->ConnectId},
                                        {QStringLiteral("IDDOCITEM_"), RefIdOf(rows->GetFieldValue(QStringLiteral("_ID_")))},
                                        {QStringLiteral("IDNOM_"), nom}, {QStringLiteral("IDSCLAD_"), warehouse},
                                        {QStringLiteral("DEBCOL_"), rows->GetFieldValue(QStringLiteral("_COL_")).toDouble()},
                                        {QStringLiteral("ISVNPER_"), QStringLiteral("0")}, {QStringLiteral("SUMSEB_"), 0.0},
                                        {QStringLiteral("SUMEDSEB_"), 0.0}}),
                  0);
    }
}

// Returns a document with its header filled in and not yet stored; the caller fills and applies
// it. The debit account is 43 and the credit account 20. The two department switches are stored as
// the text "1" or "0".
std::unique_ptr<TDocument> TProduction::DirectDocument(int kind, bool departments, bool receiptDepartments)
{
    // The counter is shared with WipDocument and goes up with every call, so a test can create
    // several documents for the same legal entity.
    auto doc = tDocumentFixture::NewDocument(kDirect, kDate, QStringLiteral("СП-%1-%2").arg(M->LegalEntity).arg(++FNumber),
                                             M->LegalEntity);
    EXPECT_TRUE(doc->Loaded);
    tDocumentFixture::SetValue(doc->Header, "_IDACCBS_", cds::Value(Acc("43")));
    tDocumentFixture::SetValue(doc->Header, "_IDACCKS_", cds::Value(Acc("20")));
    tDocumentFixture::SetValue(doc->Header, "_KIND_", cds::Value(kind));
    tDocumentFixture::SetValue(doc->Header, "_ISCHKPODR_", cds::Value(QString::fromLatin1(departments ? "1" : "0")));
    tDocumentFixture::SetValue(doc->Header, "_ISDEBPODR_", cds::Value(QString::fromLatin1(receiptDepartments ? "1" : "0")));
    tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(Operation(kDirect)));
    return doc;
}

// Sets only the account. A caller that wants to post the document has to set the operation too, as
// the constructor does.
std::unique_ptr<TDocument> TProduction::WipDocument()
{
    auto doc = tDocumentFixture::NewDocument(kWip, kDate, QStringLiteral("НП-%1-%2").arg(M->LegalEntity).arg(++FNumber),
                                             M->LegalEntity);
    EXPECT_TRUE(doc->Loaded);
    tDocumentFixture::SetValue(doc->Header, "_IDACCNP_", cds::Value(Acc("20")));
    return doc;
}

// Turns an id back into its label. Ids of different references may be equal, so letters limits the
// search to labels that begin with one of the given characters: "P" looks at departments only.
// Zero gives "0", and an id without a label is printed as a number, so an unexpected element still
// shows up in a failed comparison.
QString TProduction::Label(int id, const char* letters) const
{
    if (id == 0)
        return QStringLiteral("0");
    for (const char* l : {"P1", "P2", "KP", "KW", "KG", "A", "B", "C", "D", "G", "S", "W1", "W2", "W3", "Z1"})
        if (std::strchr(letters, l[0]) && M->Id(QString::fromLatin1(l)) == id)
            return QString::fromLatin1(l);
    return QString::number(id);
}

// Gives the document rows as text, for example "Dt 43(A,W1) Kt 20(P1,Z1,KP) 200.00 x1".
QStringList TProduction::Rows(TDocument& doc) const
{
    // The map puts the lines in the order of their row numbers, whatever order the data set has.
    // It relies on the numbers being unique within the document.
    std::map<int, QString> byNpp;
    TDnDataSet* rows = doc.Rows;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        QString line;
        // The suffix selects the debit or the credit fields. The letters between the bars belong
        // to analytics 1, 2 and 3: product and warehouse on the debit side, department, Z1 and
        // kind on the credit side.
        for (const auto& [title, suffix, letters] : {std::tuple{"Dt", "BS", "ABCDGS|W"}, std::tuple{"Kt", "KS", "P|Z|K"}}) {
            const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC%1_").arg(QString::fromLatin1(suffix))));
            QStringList anl;
            // Empty analytics are left out, so the list in brackets can be shorter than five. An
            // analytic past the given letters is printed as its id.
            for (int n = 1; n <= 5; ++n)
                if (const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(QString::fromLatin1(suffix)))))
                    anl << Label(id, QString::fromLatin1(letters).section(QLatin1Char('|'), n - 1, n - 1).toLatin1().constData());
            line += QStringLiteral("%1 %2(%3) ").arg(QString::fromLatin1(title), AccountCodeById(account).trimmed(), anl.join(','));
        }
        line += QString::number(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2) + QStringLiteral(" x")
                + QString::number(rows->GetFieldValue(QStringLiteral("_COL_")).toDouble());
        byNpp[rows->GetFieldValue(QStringLiteral("_NPP_")).toInt()] = line;
    }
    QStringList list;
    for (const auto& [npp, line] : byNpp)
        list << line;
    return list;
}

// One line for each amount row: department, kind and accounting type, then the credit sum, in the
// order of the analysis.
QStringList TProduction::Amounts(TDirectCostAnalysis& a) const
{
    QStringList list;
    for (const TDirectAmountRow& r : a.AmountRows())
        list << QStringLiteral("%1,%2,%3=%4").arg(Label(r.Podr, "P"), Label(r.VNom, "K"), r.VidUch, QString::number(r.SumKz, 'f', 2));
    return list;
}

// One line for each product: quantity * coefficient : sum / unit cost [correction]. The unit cost
// has six decimals, so a difference smaller than a kopeck is still visible.
QStringList TProduction::Products(TDirectCostAnalysis& a) const
{
    QStringList list;
    for (const TDirectProductRow& r : a.ProductRows())
        list << QStringLiteral("%1,%2=%3*%4:%5/%6[%7]")
                    .arg(Label(r.Podr, "P"), Label(r.Nom, "ABCDGS"), QString::number(r.Col), QString::number(r.Koeff),
                         QString::number(r.Sum, 'f', 2), QString::number(r.SumEd, 'f', 6), QString::number(r.SumCorr, 'f', 2));
    return list;
}

// Lists the product, quantity, cost and unit cost of every movement on this legal entity's cards,
// including the two that must keep their costs.
QStringList TProduction::Movements() const
{
    QStringList list;
    QHash<int, QString> cards;
    TDnDataSet c(nullptr, kCards);
    // A movement is tied to a legal entity only through its card. The cards are read first, and
    // movements on other cards are skipped below.
    c.AddCondition(c.IdTerm(QStringLiteral("IDURL_"), M->LegalEntity), true);
    EXPECT_TRUE(c.Open());
    for (c.First(); !c.ctClientDataSet1->Eof(); c.Next())
        cards.insert(RefIdOf(c.GetFieldValue(QStringLiteral("_ID_"))), Label(RefIdOf(c.GetFieldValue(QStringLiteral("_IDNOM_"))), "ABCDGS"));
    TDnDataSet moves(nullptr, kMoves);
    // Sorted by date and then by id, so movements of the same day come out in a fixed order.
    moves.SetIndexFields(QStringLiteral("_DOCDATE_;ID_"));
    EXPECT_TRUE(moves.Open());
    for (moves.First(); !moves.ctClientDataSet1->Eof(); moves.Next()) {
        const int card = RefIdOf(moves.GetFieldValue(QStringLiteral("_CONNECT_")));
        if (!cards.contains(card))
            continue;
        list << QStringLiteral("%1:%2=%3/%4").arg(cards.value(card), QString::number(moves.GetFieldValue(QStringLiteral("_DEBCOL_")).toDouble()),
                                                   QString::number(moves.GetFieldValue(QStringLiteral("_SUMSEB_")).toDouble(), 'f', 2),
                                                   QString::number(moves.GetFieldValue(QStringLiteral("_SUMEDSEB_")).toDouble(), 'f', 2));
    }
    return list;
}

// Reads the receipt rows back from the table, so changes that were made only in a loaded document
// don't show. The prefix R0 to R2 is the index in Receipt; a row that never got a cost reads
// R0:A=0.00/0.00.
QStringList TProduction::ReceiptRows() const
{
    QStringList list;
    for (int i = 0; i < 3; ++i) {
        TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"));
        rows.AddCondition(rows.IdTerm(QStringLiteral("CONNECT_"), Receipt[i]), true);
        rows.SetIndexFields(QStringLiteral("_NPP_"));
        EXPECT_TRUE(rows.Open());
        for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.Next())
            list << QStringLiteral("R%1:%2=%3/%4").arg(i).arg(Label(RefIdOf(rows.GetFieldValue(QStringLiteral("_IDNOM_"))), "ABCDGS"),
                                                        QString::number(rows.GetFieldValue(QStringLiteral("_SUMSEB_")).toDouble(), 'f', 2),
                                                        QString::number(rows.GetFieldValue(QStringLiteral("_SUMEDSEB_")).toDouble(), 'f', 2));
    }
    return list;
}

// Returns the first operation that belongs to the given document kind. If there is none, the test
// is marked as failed but goes on with 0.
int TProduction::Operation(const QString& kind) const
{
    TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    EXPECT_TRUE(ops.Open());
    for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
        if (RefIdOf(ops.GetFieldValue(QStringLiteral("_OWNER_"))) == FHost.KindId(kind))
            return RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    ADD_FAILURE() << "no seeded operation of " << kind.toStdString();
    return 0;
}

// Closing balances of one account for December from the bookkeeping totals, keyed by its first
// three analytics. Debit minus credit is taken, so a credit balance is negative.
std::map<QString, qint64> TProduction::Closing(const char* code) const
{
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.LegalEntityId = M->LegalEntity;
    totals.PeriodStart = {2024, 12, 1};
    totals.PeriodEnd = kDate;
    totals.CalculateTotals(false, false);
    std::map<QString, qint64> closing;
    TRegisterFields f;
    cds::ClientDataSet* c = totals.MainDataSet->ctClientDataSet1;
    EXPECT_TRUE(f.Bind(c));
    // Account 43 is labelled by product and warehouse, any other account by department, Z1 and
    // kind. The right letters are needed because an id alone does not tell its reference.
    const bool output = QLatin1String(code) == QLatin1String("43");
    for (c->First(); !c->Eof(); c->Next()) {
        // The code has to match exactly, so rows of sub-accounts are not added to the account.
        if (TotalsFields::Text(f.Type) != QStringLiteral("С") || AccountCodeById(TotalsFields::Int(f.IdAcc)).trimmed() != QLatin1String(code))
            continue;
        // An empty analytic becomes "0", so a key always has three parts, as in A,0,0.
        // LedgerByProduct builds its keys the same way.
        QStringList key;
        for (int n = 0; n < 3; ++n)
            key << Label(TotalsFields::Int(f.IdAnl[size_t(n)]), output ? (n == 0 ? "ABCDGS" : "W") : (n == 0 ? "P" : n == 1 ? "Z" : "K"));
        // Rows that differ only in later analytics share a key and are added up.
        closing[key.join(',')] += (TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt)) / 100;
    }
    return tJournalBalances::WithoutZeros(closing);
}

// Asks hledger for the balance of an account for each product, to be compared with Closing. The
// failure text must not be null. It has to be checked before the result is used, because an empty
// map is also what a failed query returns.
std::map<QString, qint64> TProduction::LedgerByProduct(const QString& journal, const char* account, const QStringList& products,
                                                       QString* failure) const
{
    std::map<QString, qint64> ledger;
    for (const QString& product : products) {
        tJournalBalances::TQuery q;
        q.Tag = QStringLiteral("entity");
        q.Value = QString::number(M->LegalEntity);
        q.Tag2 = QStringLiteral("a1");
        q.Value2 = QString::number(M->Id(product));
        // hledger leaves out the end date itself, so the day after is passed to include the last
        // day.
        q.End = kDate.addDays(1);
        const tJournalBalances::TBalances b = tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, failure);
        if (!failure->isEmpty())
            return {};
        // A product without a balance on the account gets no key, just as Closing drops its zeros.
        if (b.count(QString::fromLatin1(account)))
            ledger[product + QStringLiteral(",0,0")] = b.at(QString::fromLatin1(account));
    }
    return ledger;
}

// Reads the stored costs with outside tools, isql or a dBASE reader, and not through the program's
// own data sets. Both branches have to apply the same filters and orders, so one expectation fits
// both storages. When it returns false, why holds the reason and stored holds no costs.
bool TProduction::ReadStored(TStoredCosts& stored, QString* why) const
{
    stored = {};
    auto cost = [](const QString& c, const QString& u) {
        return QStringLiteral("%1/%2").arg(QString::number(c.toDouble(), 'f', 2), QString::number(u.toDouble(), 'f', 2));
    };
    // Each amount is rounded to whole kopecks before it is added, so the sums are exact integers:
    // 5.0 becomes 500.
    auto kopecks = [](const QString& v) { return qRound64(v.toDouble() * 100); };
    // A movement that takes from its card counts against it (python3-dbfread shows a logical as "True").
    auto sign = [](const QString& credit) { return credit == QLatin1String("1") || credit == QLatin1String("True") ? -1 : 1; };
    const QString ids = QStringLiteral("%1,%2,%3").arg(Receipt[0]).arg(Receipt[1]).arg(Receipt[2]);
    // ISO dates sort as text in the order of time, so the dBASE branch can compare them as
    // strings.
    const QString end = kDate.toString(Qt::ISODate);
    if (FHost.Kind != QLatin1String("DBF")) {
        // Leaves out the November movement by its date and the internal one by its flag, though
        // both name a receipt. Nine remain, one for each receipt row. The leading R is not part of
        // the returned rows: section 0 is already SUMSEB_.
        for (const QString& r : tDocumentFixture::IsqlRows(FHost, QStringLiteral(
                 "SELECT 'R|' || SUMSEB_ || '|' || SUMEDSEB_ FROM REGO0005 WHERE IDDOC_ IN (%1) AND DEBCOL_ <> 0 AND ISVNPER_ = '0' "
                 "AND DOCDATE_ >= '2024-12-01' ORDER BY DOCDATE_, ID_").arg(ids)))
            stored.Movements << cost(r.section('|', 0, 0), r.section('|', 1, 1));
        for (const QString& r : tDocumentFixture::IsqlRows(FHost, QStringLiteral(
                 "SELECT 'R|' || SUMSEB_ || '|' || SUMEDSEB_ FROM DOCT0501 WHERE CONNECT_ IN (%1) ORDER BY CONNECT_, NPP_").arg(ids)))
            stored.ReceiptRows << cost(r.section('|', 0, 0), r.section('|', 1, 1));
        // Takes every movement of the legal entity up to the closing date, not only those of the
        // receipts, so the two extra ones add 1000 kopecks to A. COALESCE is needed because
        // joining text with a NULL makes the whole row NULL.
        for (const QString& r : tDocumentFixture::IsqlRows(FHost, QStringLiteral(
                 "SELECT 'R|' || c.IDNOM_ || '|' || COALESCE(m.ISCREDIT_, '0') || '|' || COALESCE(m.SUMSEB_, 0) "
                 "FROM REGO0005 m JOIN REG0005 c ON c.ID_ = m.CONNECT_ WHERE c.IDURL_ = %1 AND m.DOCDATE_ <= '%2'")
                                                                    .arg(M->LegalEntity)
                                                                    .arg(end)))
            stored.ClosingCost[Label(r.section('|', 0, 0).toInt(), "ABCDGS")] +=
                sign(r.section('|', 1, 1)) * kopecks(r.section('|', 2, 2));
        stored.ClosingCost = tJournalBalances::WithoutZeros(stored.ClosingCost);
        return true;
    }
    const QDir dir(FHost.Location);
    QFile f(dir.filePath(QStringLiteral("REGO0005.DBF")));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no table " << f.fileName().toStdString();
        *why = QStringLiteral("no table ") + f.fileName();
        return false;
    }
    // The first byte of a dBASE file holds its version. A table that the reader can't open gives
    // false and a reason but no test failure; a missing table above does record one.
    const char level = f.read(1).at(0);
    f.close();
    if (level == 0x04) {
        *why = QStringLiteral("a level 7 table: python3-dbfread reads dBASE tables up to level 4");
        return false;
    }
    const QSet<QString> receiptIds{QString::number(Receipt[0]), QString::number(Receipt[1]), QString::number(Receipt[2])};
    QHash<QString, QString> cards;   // card id -> product label, the legal entity's cards
    for (const QString& r : tDocumentFixture::DbfRows(dir.filePath(QStringLiteral("REG0005.DBF")), {"ID_", "IDURL_", "IDNOM_"}))
        if (r.section('|', 1, 1).toInt() == M->LegalEntity)
            cards.insert(r.section('|', 0, 0), Label(r.section('|', 2, 2).toInt(), "ABCDGS"));
    // The dBASE reader gives no sorted result, so the keys of these maps replace the ORDER BY of
    // the queries: date and id for movements, document and row number for receipt rows.
    std::map<std::tuple<QString, int>, QString> byDate, byRow;
    // The section numbers below follow the order of this field list, so a field added or moved
    // here shifts them.
    for (const QString& r : tDocumentFixture::DbfRows(dir.filePath(QStringLiteral("REGO0005.DBF")),
                                                      {"IDDOC_", "DEBCOL_", "ISVNPER_", "DOCDATE_", "ID_", "SUMSEB_", "SUMEDSEB_",
                                                       "CONNECT_", "ISCREDIT_"})) {
        const QString date = r.section('|', 3, 3);
        if (receiptIds.contains(r.section('|', 0, 0)) && r.section('|', 1, 1).toDouble() != 0 && r.section('|', 2, 2) == "0"
            && date >= "2024-12-01")
            byDate[{date, r.section('|', 4, 4).toInt()}] = cost(r.section('|', 5, 5), r.section('|', 6, 6));
        // An empty date would compare as earlier than any other and be counted. The query drops
        // such a row too, since a NULL date fails its condition.
        if (cards.contains(r.section('|', 7, 7)) && !date.isEmpty() && date <= end)
            stored.ClosingCost[cards.value(r.section('|', 7, 7))] += sign(r.section('|', 8, 8)) * kopecks(r.section('|', 5, 5));
    }
    stored.ClosingCost = tJournalBalances::WithoutZeros(stored.ClosingCost);
    // The document id is padded to nine digits so that text order equals number order. Without
    // this, "123" would come before "95".
    for (const QString& r : tDocumentFixture::DbfRows(dir.filePath(QStringLiteral("DOCT0501.DBF")), {"CONNECT_", "NPP_", "SUMSEB_", "SUMEDSEB_"}))
        if (receiptIds.contains(r.section('|', 0, 0)))
            byRow[{QStringLiteral("%1").arg(r.section('|', 0, 0).toInt(), 9, 10, QLatin1Char('0')), r.section('|', 1, 1).toInt()}] =
                cost(r.section('|', 2, 2), r.section('|', 3, 3));
    // Only the values are passed on; the keys have done their work by giving the order.
    for (const auto& [key, v] : byDate)
        stored.Movements << v;
    for (const auto& [key, v] : byRow)
        stored.ReceiptRows << v;
    return true;
}

}  // namespace tDirectCostFixture
