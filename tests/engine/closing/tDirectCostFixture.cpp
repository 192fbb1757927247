#include "tDirectCostFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/closing/uDirectCostAnalysis.h"
#include "engine/closing/uWorkInProgress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace tMonthCloseFixture;

namespace tDirectCostFixture {

namespace {

const QString kGoods = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
const QString kCards = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
const QString kMoves = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ");
const QString kReceiptKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");

}  // namespace

int TProduction::Acc(const char* code)
{
    return AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(code));
}

TProduction::TProduction(tDocumentsHost::TDocumentsHost& host, bool withWip) : FHost(host)
{
    M = std::make_unique<TMonth>(host, false);
    TMonth& m = *M;
    for (const char* p : {"P1", "P2"})
        m.Element(QString::fromLatin1(p), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {});
    m.Element(QStringLiteral("Z1"), QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), {});
    const QString kinds = QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ");
    m.Element(QStringLiteral("KP"), kinds, {{QStringLiteral("KIND_"), 1}});
    m.Element(QStringLiteral("KW"), kinds, {{QStringLiteral("KIND_"), 3}});
    m.Element(QStringLiteral("KG"), kinds, {{QStringLiteral("KIND_"), 0}});
    auto item = [&](const char* label, int kind, const char* kindLabel, double koeff) {
        m.Element(QString::fromLatin1(label), kGoods,
                  {{QStringLiteral("KIND_"), kind}, {QStringLiteral("IDVIDNOM_"), m.Id(QString::fromLatin1(kindLabel))},
                   {QStringLiteral("KOEFF_"), koeff}});
    };
    item("A", 1, "KP", 0);
    item("B", 1, "KP", 3);
    item("C", 1, "KP", 0);
    item("D", 1, "KP", 0);
    item("G", 0, "KG", 0);
    item("S", 3, "KW", 0);
    for (const char* w : {"W1", "W2", "W3"})
        m.Element(QString::fromLatin1(w), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {});
    const QString map = QStringLiteral("СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ");
    m.Element(QStringLiteral("W1>P1"), map, {{QStringLiteral("OWNER_"), m.Id(QStringLiteral("P1"))}, {QStringLiteral("IDSCLD_"), m.Id(QStringLiteral("W1"))}});
    m.Element(QStringLiteral("W2>P2"), map, {{QStringLiteral("OWNER_"), m.Id(QStringLiteral("P2"))}, {QStringLiteral("IDSCLD_"), m.Id(QStringLiteral("W2"))}});

    const TSide source = SideOf("83.09");
    EXPECT_TRUE(m.Post({2024, 12, 10}, {{SideOf("20", "P1,Z1,KP"), source, 10200},
                                        {SideOf("20", "P2,Z1,KP"), source, 3000},
                                        {SideOf("20", "P2,Z1,KW"), source, 700}}));

    // Received from production: A once in each receipt, B in the first, C in the second and third,
    // D into the warehouse that no department owns, the goods G, the service S.
    Receive(0, {2024, 12, 5}, {{"A", "W1", 1}, {"B", "W1", 1}});
    Receive(1, {2024, 12, 20}, {{"A", "W1", 1}, {"C", "W2", 4}, {"S", "W2", 2}});
    Receive(2, {2024, 12, 25}, {{"A", "W1", 1}, {"C", "W2", 1}, {"D", "W3", 2}, {"G", "W2", 5}});
    // Movements that keep their costs: a receipt of November and an internal transfer.
    const int cardA = m.Id(QStringLiteral("card:A:W1"));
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
    auto wip = WipDocument();
    EXPECT_TRUE(wip->ApplyDocument());
    TWorkInProgressFill fill(wip.get());
    QString error;
    EXPECT_TRUE(fill.FillFromBalances(Acc("20"), &error)) << error.toStdString();
    TDnDataSet* rows = wip->Rows;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))) == m.Id(QStringLiteral("P1"))
            && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL3BS_"))) == m.Id(QStringLiteral("KP")))
            tDocumentFixture::SetValue(rows, "_SUM_", cds::Value(10000.0));
    tDocumentFixture::SetValue(wip->JournalRecord, "_IDHOPER_", cds::Value(Operation(kWip)));
    EXPECT_TRUE(wip->ApplyDocument());
    WipId = wip->ConnectId;
    wip.reset();
    TDocument stored(nullptr, kWip, WipId);
    EXPECT_TRUE(stored.Loaded && stored.Post(true)) << "the work in progress is not posted";
}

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
        rows->SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(0.0));
        rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(0.0));
        rows->Post();
    }
    ASSERT_TRUE(doc->ApplyDocument());
    Receipt[index] = doc->ConnectId;
    TDnDataSet* rows = doc->Rows;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        const int nom = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
        const int warehouse = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDSCLAD_")));
        const QString cardLabel = QStringLiteral("card:%1:%2").arg(Label(nom, "ABCDGS"), Label(warehouse, "W"));
        int card = m.Id(cardLabel);
        if (card == 0) {
            card = FHost.AddRow(kCards, {{QStringLiteral("IDURL_"), m.LegalEntity}, {QStringLiteral("IDACC_"), Acc("43")},
                                         {QStringLiteral("IDNOM_"), nom}, {QStringLiteral("IDSCLAD_"), warehouse},
                                         {QStringLiteral("IDKBK_"), 0}});
            ASSERT_NE(card, 0);
            m.Remember(cardLabel, kCards, card);
        }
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

std::unique_ptr<TDocument> TProduction::DirectDocument(int kind, bool departments, bool receiptDepartments)
{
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

std::unique_ptr<TDocument> TProduction::WipDocument()
{
    auto doc = tDocumentFixture::NewDocument(kWip, kDate, QStringLiteral("НП-%1-%2").arg(M->LegalEntity).arg(++FNumber),
                                             M->LegalEntity);
    EXPECT_TRUE(doc->Loaded);
    tDocumentFixture::SetValue(doc->Header, "_IDACCNP_", cds::Value(Acc("20")));
    return doc;
}

QString TProduction::Label(int id, const char* letters) const
{
    if (id == 0)
        return QStringLiteral("0");
    for (const char* l : {"P1", "P2", "KP", "KW", "KG", "A", "B", "C", "D", "G", "S", "W1", "W2", "W3", "Z1"})
        if (std::strchr(letters, l[0]) && M->Id(QString::fromLatin1(l)) == id)
            return QString::fromLatin1(l);
    return QString::number(id);
}

QStringList TProduction::Rows(TDocument& doc) const
{
    std::map<int, QString> byNpp;
    TDnDataSet* rows = doc.Rows;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        QString line;
        for (const auto& [title, suffix, letters] : {std::tuple{"Dt", "BS", "ABCDGS|W"}, std::tuple{"Kt", "KS", "P|Z|K"}}) {
            const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC%1_").arg(QString::fromLatin1(suffix))));
            QStringList anl;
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

QStringList TProduction::Amounts(TDirectCostAnalysis& a) const
{
    QStringList list;
    for (const TDirectAmountRow& r : a.AmountRows())
        list << QStringLiteral("%1,%2,%3=%4").arg(Label(r.Podr, "P"), Label(r.VNom, "K"), r.VidUch, QString::number(r.SumKz, 'f', 2));
    return list;
}

QStringList TProduction::Products(TDirectCostAnalysis& a) const
{
    QStringList list;
    for (const TDirectProductRow& r : a.ProductRows())
        list << QStringLiteral("%1,%2=%3*%4:%5/%6[%7]")
                    .arg(Label(r.Podr, "P"), Label(r.Nom, "ABCDGS"), QString::number(r.Col), QString::number(r.Koeff),
                         QString::number(r.Sum, 'f', 2), QString::number(r.SumEd, 'f', 6), QString::number(r.SumCorr, 'f', 2));
    return list;
}

QStringList TProduction::Movements() const
{
    QStringList list;
    QHash<int, QString> cards;
    TDnDataSet c(nullptr, kCards);
    c.AddCondition(c.IdTerm(QStringLiteral("IDURL_"), M->LegalEntity), true);
    EXPECT_TRUE(c.Open());
    for (c.First(); !c.ctClientDataSet1->Eof(); c.Next())
        cards.insert(RefIdOf(c.GetFieldValue(QStringLiteral("_ID_"))), Label(RefIdOf(c.GetFieldValue(QStringLiteral("_IDNOM_"))), "ABCDGS"));
    TDnDataSet moves(nullptr, kMoves);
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

}  // namespace tDirectCostFixture
