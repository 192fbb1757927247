// The work in progress and the cost of output on embedded Firebird and on a dBASE folder: a
// December of production by department and kind, a posted work-in-progress document, products of
// several kinds and coefficients received in three goods receipts. The analysis, the document rows
// and the re-costed receipts are compared with figures worked out by hand; the posted result with
// hledger over the exported entries and the stored rows with isql-fb and python3-dbfread. Then the
// same month in tax accounting (direct and indirect costs, differences) and the work in progress
// of a budget institution.

#include "tDirectCostFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uCostTables.h"
#include "engine/closing/uDirectCostAnalysis.h"
#include "engine/closing/uDirectCostFill.h"
#include "engine/closing/uWorkInProgress.h"

#include "../accounting/tJournalBalances.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

using namespace tMonthCloseFixture;
using tDirectCostFixture::TProduction;
using tDocumentFixture::TDocumentsSuite;

namespace {

template <typename T>
class DirectCosts : public T
{
protected:
    std::unique_ptr<TScriptedMessageBoxes> Boxes;   // no question is expected
    std::unique_ptr<TMessages> Monitor;

    void SetUp() override
    {
        T::SetUp();
        Boxes = std::make_unique<TScriptedMessageBoxes>();
        Monitor = std::make_unique<TMessages>(this->Host());
    }
    void TearDown() override { Monitor.reset(); }

    static void Analyse(TDirectCostAnalysis& a)
    {
        QString error;
        ASSERT_TRUE(a.Run(&error)) << error.toStdString();
    }
    static void Fill(TDirectCostAnalysis& a)
    {
        TDirectCostFill fill(a);
        QString error;
        ASSERT_TRUE(fill.Fill(&error)) << error.toStdString();
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(DirectCosts, Suites);

QString L(const char* dt, const char* dtAnl, const char* ct, const char* ctAnl, double sum, double quantity)
{
    return QStringLiteral("Dt %1(%2) Kt %3(%4) %5 x%6").arg(QString::fromUtf8(dt), QString::fromUtf8(dtAnl), QString::fromUtf8(ct),
                                                          QString::fromUtf8(ctAnl), QString::number(sum, 'f', 2), QString::number(quantity));
}

}  // namespace

TYPED_TEST(DirectCosts, WorkInProgressHoldsOneRowPerAnalyticsWithItsBalance)
{
    TProduction p(this->Host(), false);
    // A credit balance gives a negative row; a balance that comes to nothing gives none.
    ASSERT_TRUE(p.M->Post({2024, 12, 12}, {{SideOf("83.09"), SideOf("20", "P2,Z1,KG"), 40.5},
                                           {SideOf("20", "P1,Z1,KW"), SideOf("83.09"), 15},
                                           {SideOf("83.09"), SideOf("20", "P1,Z1,KW"), 15}}));
    auto doc = p.WipDocument();
    ASSERT_TRUE(doc->ApplyDocument());
    TWorkInProgressFill fill(doc.get());
    QString error;
    ASSERT_TRUE(fill.FillFromBalances(TProduction::Acc("20"), &error)) << error.toStdString();
    EXPECT_EQ(fill.RowsWritten, 4);
    QStringList rows;
    TDnDataSet* set = doc->Rows;
    EXPECT_EQ(set->ChangeCount(), 0) << "the rows are written";
    for (set->First(); !set->ctClientDataSet1->Eof(); set->Next()) {
        QStringList anl;
        for (const auto& [n, letters] : {std::pair{1, "P"}, std::pair{2, "Z"}, std::pair{3, "K"}})
            anl << p.Label(RefIdOf(set->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(n))), letters);
        rows << QStringLiteral("%1 20(%2)=%3").arg(set->GetFieldValue(QStringLiteral("_NPP_")).toInt())
                    .arg(anl.join(','), QString::number(set->GetFieldValue(QStringLiteral("_SUMFULL_")).toDouble(), 'f', 2));
    }
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"1 20(P1,Z1,KP)=10200.00", "2 20(P2,Z1,KP)=3000.00", "3 20(P2,Z1,KW)=700.00",
                                 "4 20(P2,Z1,KG)=-40.50"}));
    // Stored as written, read back.
    const int id = doc->ConnectId;
    doc.reset();
    TDocument stored(nullptr, tDirectCostFixture::kWip, id);
    EXPECT_EQ(stored.Rows->RecordCount(), 4);
    // Without its account the document is not filled.
    auto empty = p.WipDocument();
    TWorkInProgressFill none(empty.get());
    EXPECT_FALSE(none.FillFromBalances(0, &error));
    EXPECT_EQ(error.toStdString(), "Не указан счет незавершенного производства.");
}

TYPED_TEST(DirectCosts, AnalysedFilledRecostedAndPostedAsWorkedOutByHand)
{
    TProduction p(this->Host());
    ASSERT_NE(p.WipId, 0);
    auto doc = p.DirectDocument();
    ASSERT_TRUE(doc->ApplyDocument());
    TDirectCostAnalysis a(doc.get());
    this->Analyse(a);
    // P1: 10,200.00 less 10,000.00 in progress; P2: 3,000.00 (the works' 700.00 fit no product);
    // the products of W3 have no department and get an empty amounts row.
    EXPECT_EQ(p.Amounts(a), (QStringList{"0,KP,=0.00", "P1,KP,=200.00", "P2,KP,=3000.00"}));
    // P1: A 3 × 1 and B 1 × 3 share 200.00 by 3 : 3; P2: C alone.
    EXPECT_EQ(p.Products(a), (QStringList{"0,D=2*0:0.00/0.000000[0.00]", "P1,A=3*0:100.00/33.333333[0.00]",
                                          "P1,B=1*3:100.00/100.000000[0.00]", "P2,C=5*0:3000.00/600.000000[0.00]"}));
    EXPECT_EQ(a.Messages.size(), 1);
    EXPECT_TRUE(a.Messages.value(0).startsWith(QStringLiteral("Склад (код %1) не сопоставлен").arg(p.M->Id("W3"))))
        << a.Messages.value(0).toStdString();
    // The products of the current amounts row.
    a.AmountTable()->ctClientDataSet1->First();
    a.AmountTable()->ctClientDataSet1->Next();
    a.LinkProductsToAmountRow(false);
    EXPECT_EQ(a.ProductTable()->RecordCount(), 2);
    EXPECT_EQ(a.CountSumLines(false).join('|').toStdString(),
              "Сумма к распределению=200.00|Количество=4.00|Сумма распределения=200.00|Сумма себестоимости=0.00");
    EXPECT_EQ(a.CountSumLines(true).join('|').toStdString(),
              "Сумма к распределению=3 200.00|Количество=11.00|Сумма распределения=3 200.00|Сумма себестоимости=0.00");
    EXPECT_EQ(a.ProductTable()->RecordCount(), 2) << "the filter stays";

    this->Fill(a);
    const QStringList rows = {L("43", "A", "20", "P1,Z1,KP", 100, 3), L("43", "B", "20", "P1,Z1,KP", 100, 1),
                              L("43", "C", "20", "P2,Z1,KP", 3000, 5)};
    EXPECT_EQ(p.Rows(*doc).join('\n').toStdString(), rows.join('\n').toStdString()) << a.Messages.join('\n').toStdString();
    EXPECT_EQ(p.Products(a), (QStringList{"0,D=2*0:0.00/0.000000[0.00]", "P1,A=3*0:100.00/33.333333[100.00]",
                                          "P1,B=1*3:100.00/100.000000[100.00]", "P2,C=5*0:3000.00/600.000000[3000.00]"}));
    // A: 33.333333 a unit, the last receipt takes the remainder; the November receipt and the
    // internal transfer keep their costs.
    const QStringList moves = {"A:7=5.00/0.71",      "A:1=33.33/33.33", "B:1=100.00/100.00",
                               "A:7=5.00/0.71",      "A:1=33.33/33.33", "C:4=2400.00/600.00",
                               "S:2=0.00/0.00",      "A:1=33.34/33.34", "C:1=600.00/600.00",
                               "D:2=0.00/0.00",      "G:5=0.00/0.00"};
    EXPECT_EQ(p.Movements().join(' ').toStdString(), moves.join(' ').toStdString());
    const QStringList receipts = {"R0:A=33.33/33.33", "R0:B=100.00/100.00", "R1:A=33.33/33.33",
                                  "R1:C=2400.00/600.00", "R1:S=0.00/0.00", "R2:A=33.34/33.34",
                                  "R2:C=600.00/600.00", "R2:D=0.00/0.00", "R2:G=0.00/0.00"};
    EXPECT_EQ(p.ReceiptRows(), receipts);

    // Twice without clearing: the rows doubled, the costs set again, not added.
    this->Fill(a);
    EXPECT_EQ(p.Rows(*doc), rows + rows);
    EXPECT_EQ(p.Movements(), moves);
    EXPECT_EQ(p.ReceiptRows(), receipts);
    {
        TDnDataSet* r = doc->Rows;
        for (r->ctClientDataSet1->Last(); r->RecordCount() > 3; r->ctClientDataSet1->Last())
            r->ctClientDataSet1->Delete();
    }

    // Posted: 20 keeps the work in progress (and the works' costs, written off by a document of
    // works), 43 holds per product what the goods register's receipts of the month cost.
    doc->RecalcDocSumFromRows(false);
    ASSERT_TRUE(doc->ApplyDocument());
    const int id = doc->ConnectId;
    doc.reset();
    {
        TDocument stored(nullptr, tDirectCostFixture::kDirect, id);
        ASSERT_TRUE(stored.Loaded);
        TDirectCostAnalysis again(&stored);
        EXPECT_EQ(p.Products(again).value(1).toStdString(), "P1,A=3*0:100.00/33.333333[100.00]") << "stored with the document";
        ASSERT_TRUE(stored.Post(true));
    }
    auto works = p.DirectDocument(2);
    ASSERT_TRUE(works->ApplyDocument());
    TDirectCostAnalysis w(works.get());
    this->Analyse(w);
    EXPECT_EQ(p.Amounts(w), (QStringList{"P2,KW,=700.00"}));
    this->Fill(w);
    EXPECT_EQ(p.Rows(*works), (QStringList{L("43", "S", "20", "P2,Z1,KW", 700, 2)}));
    works->RecalcDocSumFromRows(false);
    ASSERT_TRUE(works->ApplyDocument());
    {
        TDocument stored(nullptr, tDirectCostFixture::kDirect, works->ConnectId);
        ASSERT_TRUE(stored.Loaded && stored.Post(true));
    }

    EXPECT_EQ(p.Closing("20"), (std::map<QString, qint64>{{"P1,Z1,KP", 1000000}}));
    const std::map<QString, qint64> output = p.Closing("43");
    EXPECT_EQ(output, (std::map<QString, qint64>{{"A,0,0", 10000}, {"B,0,0", 10000}, {"C,0,0", 300000}, {"S,0,0", 70000}}));
    // The register's December receipts by product (internal transfers left out) equal them.
    std::map<QString, qint64> register43;
    for (const QString& m : p.Movements())
        register43[m.section(':', 0, 0) + ",0,0"] += qRound64(m.section('=', 1).section('/', 0, 0).toDouble() * 100);
    register43["A,0,0"] -= 1000;   // the November receipt and the transfer, 5.00 each
    EXPECT_EQ(tJournalBalances::WithoutZeros(register43), output);

    // The stored movements and receipt rows as the independent readers see them.
    TProduction::TStoredCosts stored;
    QString unread;
    if (!p.ReadStored(stored, &unread))
        GTEST_SKIP() << unread.toStdString();
    const QStringList& movesRead = stored.Movements;
    const QStringList& rowsRead = stored.ReceiptRows;
    QStringList movesWanted, rowsWanted;
    // The works' document costed S.
    for (const QString& m : moves)
        if (m != QLatin1String("A:7=5.00/0.71"))
            movesWanted << (m.startsWith('S') ? QStringLiteral("700.00/350.00") : m.section('=', 1));
    for (const QString& r : receipts)
        rowsWanted << (r.contains(":S=") ? QStringLiteral("700.00/350.00") : r.section('=', 1));
    EXPECT_EQ(movesRead.join(' ').toStdString(), movesWanted.join(' ').toStdString());
    EXPECT_EQ(rowsRead.join(' ').toStdString(), rowsWanted.join(' ').toStdString());

    // hledger over the exported entries: 43 per product as the totals have it.
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("entries.journal"));
    const QString exported = tDocumentFixture::ExportJournalByTool(this->Host(), journal);
    ASSERT_TRUE(exported.isEmpty()) << exported.toStdString();
    QString failure;
    const std::map<QString, qint64> ledger = p.LedgerByProduct(journal, "43", {"A", "B", "C", "S"}, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(ledger, output);
}

TYPED_TEST(DirectCosts, WithoutDepartmentsEveryAmountAndProductHasNone)
{
    TProduction p(this->Host());
    auto doc = p.DirectDocument(0, false);
    TDirectCostAnalysis a(doc.get());
    this->Analyse(a);
    // 10,200.00 + 3,000.00 less the 10,000.00 in progress, matched with department 0; shared by
    // A 3 × 1, B 1 × 3, C 5 × 1, D 2 × 1 (13).
    EXPECT_EQ(p.Amounts(a), (QStringList{"0,KP,=3200.00"}));
    EXPECT_EQ(p.Products(a), (QStringList{"0,A=3*0:738.46/246.153333[0.00]", "0,B=1*3:738.46/738.460000[0.00]",
                                          "0,C=5*0:1230.77/246.154000[0.00]", "0,D=2*0:492.31/246.155000[0.00]"}));
    EXPECT_TRUE(a.Messages.isEmpty()) << a.Messages.join('\n').toStdString();
}

TYPED_TEST(DirectCosts, WhatIsMissingIsSaidAndARefusedFillChangesNothing)
{
    TProduction p(this->Host(), false);
    QString error;
    struct TCase
    {
        const char* Key;
        const char* Error;
    };
    for (const TCase& c : {TCase{"_IDACCKS_", "Не указан счет затрат производства (кредит)."},
                           TCase{"_IDACCBS_", "Не указан счет выпуска продукции (дебет)."}}) {
        auto doc = p.DirectDocument();
        tDocumentFixture::SetValue(doc->Header, c.Key, cds::Value(0));
        TDirectCostAnalysis a(doc.get());
        EXPECT_FALSE(a.Run(&error));
        EXPECT_EQ(error.toStdString(), c.Error);
        TDirectCostFill fill(a);
        EXPECT_FALSE(fill.Fill(&error));
        EXPECT_EQ(error.toStdString(), c.Error);
    }
    // No work in progress of the date; no semi-finished products received in the month.
    auto semi = p.DirectDocument(1);
    TDirectCostAnalysis s(semi.get());
    this->Analyse(s);
    EXPECT_TRUE(s.AmountRows().isEmpty());
    EXPECT_EQ(s.Messages, (QStringList{"Проведенный документ незавершенного производства на 31.12.2024 не найден: суммы к распределению не уменьшены.",
                                       "За месяц нет поступлений продукции, подходящей документу: распределять не на что."}));
    for (const QString& line : s.Messages)
        EXPECT_TRUE(this->Monitor->Lines.contains(line)) << this->Monitor->Lines.join('\n').toStdString();

    // Without the right to change goods receipts nothing is written, neither the rows nor a cost.
    auto doc = p.DirectDocument();
    ASSERT_TRUE(doc->ApplyDocument());
    TDirectCostAnalysis a(doc.get());
    this->Analyse(a);
    const QStringList before = p.Movements();
    auto hook = this->Host().WriteRightHook;
    this->Host().WriteRightHook = [](const QString& key) { return key != QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"); };
    TDirectCostFill refused(a);
    EXPECT_FALSE(refused.Fill(&error));
    this->Host().WriteRightHook = hook;
    EXPECT_EQ(error.toStdString(), "Нет права изменения документов «Поступление товаров»: себестоимость продукции не рассчитана.");
    EXPECT_EQ(doc->Rows->RecordCount(), 0);
    EXPECT_EQ(p.Movements(), before);
    // The fill itself: all the month's balances are written off (no work in progress), and the
    // protocol names the receipts whose costs changed.
    TDirectCostFill fill(a);
    ASSERT_TRUE(fill.Fill(&error)) << error.toStdString();
    EXPECT_EQ(p.Rows(*doc).size(), 3);
    EXPECT_EQ(fill.ChangedReceipts, (QSet<int>{p.Receipt[0], p.Receipt[1], p.Receipt[2]}));
    TDocument stored(nullptr, tDirectCostFixture::kDirect, doc->ConnectId);
    EXPECT_EQ(stored.Rows->RecordCount(), 3) << "the rows are written with the costs";
}

// Tax accounting: the production account "Н20.01" (direct costs) is read with its sibling "Н20.02"
// (indirect costs), whose "НУ" balance counts as a temporary difference ("ВР"); the output account
// "Н43" distributes only the "НУ" amount, writes every balance off over its products, re-costs the
// tax cost fields of the receipts and leaves the accounting ones; each difference goes into its
// own field of the receipts by quantity and coefficient.
TYPED_TEST(DirectCosts, InTaxAccountingTheIndirectSiblingGivesTemporaryDifferences)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TProduction p(this->Host(), false);
    TMonth& m = *p.M;
    const int direct = AccountIdByCode(QStringLiteral("Н20.01")), indirect = AccountIdByCode(QStringLiteral("Н20.02"));
    ASSERT_NE(direct, 0);
    ASSERT_NE(indirect, 0);
    // Both sub-accounts kept by department, cost item and kind of nomenclature, as 20 is.
    std::vector<std::unique_ptr<tDocumentFixture::TAccountAnalyticForAWhile>> books;
    for (int account : {direct, indirect})
        for (const auto& [level, book] : {std::pair{1, "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"}, std::pair{2, "СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"},
                                          std::pair{3, "СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"}}) {
            books.push_back(std::make_unique<tDocumentFixture::TAccountAnalyticForAWhile>(account, level, QString::fromUtf8(book)));
            ASSERT_TRUE(books.back()->Ok) << book;
        }
    ASSERT_TRUE(m.Post({2024, 12, 10}, {{SideOf("Н20.01", "P1,Z1,KP", "НУ"), SideOf("Н41"), 1000},
                                        {SideOf("Н20.02", "P1,Z1,KP", "НУ"), SideOf("Н41"), 300},
                                        {SideOf("Н20.01", "P1,Z1,KP", "ПР"), SideOf("Н41"), 60}}));
    auto doc = p.DirectDocument();
    tDocumentFixture::SetValue(doc->Header, "_IDACCBS_", cds::Value(AccountIdByCode(QStringLiteral("Н43"))));
    tDocumentFixture::SetValue(doc->Header, "_IDACCKS_", cds::Value(direct));
    ASSERT_TRUE(doc->ApplyDocument());
    TDirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(p.Amounts(a), (QStringList{"0,KP,=0.00", "P1,KP,ВР=300.00", "P1,KP,НУ=1000.00", "P1,KP,ПР=60.00", "P2,KP,=0.00"}));
    // Only "НУ" is distributed: 1,000.00 over A 3 × 1 and B 1 × 3.
    EXPECT_EQ(p.Products(a), (QStringList{"0,D=2*0:0.00/0.000000[0.00]", "P1,A=3*0:500.00/166.666667[0.00]",
                                          "P1,B=1*3:500.00/500.000000[0.00]", "P2,C=5*0:0.00/0.000000[0.00]"}));

    this->Fill(a);
    // Each balance over the products by what they were given, with its kind of accounting.
    EXPECT_EQ(p.Rows(*doc).join('\n').toStdString(),
              QStringList({L("Н43", "A", "Н20.01", "P1,Z1,KP", 500, 3), L("Н43", "B", "Н20.01", "P1,Z1,KP", 500, 1),
                           L("Н43", "A", "Н20.01", "P1,Z1,KP", 30, 0.18), L("Н43", "B", "Н20.01", "P1,Z1,KP", 30, 0.06),
                           L("Н43", "A", "Н20.01", "P1,Z1,KP", 150, 0.9), L("Н43", "B", "Н20.01", "P1,Z1,KP", 150, 0.3)})
                  .join('\n')
                  .toStdString());
    QStringList kinds;
    TDnDataSet* rows = doc->Rows;
    rows->SetIndexFields(QStringLiteral("_NPP_"));
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        kinds << rows->GetFieldValue(QStringLiteral("_VIDUCHBS_")).toString().trimmed() + QLatin1Char('/')
                     + rows->GetFieldValue(QStringLiteral("_VIDUCHKS_")).toString().trimmed();
    EXPECT_EQ(kinds, (QStringList{"НУ/НУ", "НУ/НУ", "ПР/ПР", "ПР/ПР", "ВР/ВР", "ВР/ВР"}));
    EXPECT_EQ(p.Products(a), (QStringList{"0,D=2*0:0.00/0.000000[0.00]", "P1,A=3*0:500.00/166.666667[680.00]",
                                          "P1,B=1*3:500.00/500.000000[680.00]", "P2,C=5*0:0.00/0.000000[0.00]"}));

    // The December receipts of A and B: the tax cost (680.00 a product, the remainder on A's last
    // receipt), the temporary difference 300.00 and the permanent one 60.00 shared 1 : 3 by weighted
    // quantity (A 3 × 1, B 1 × 3), the accounting cost untouched.
    auto receipts = [&](const QString& table, const QString& link, const QSet<int>& ids) {
        QStringList lines;
        TDnDataSet set(nullptr, table);
        set.AddCondition(CostTables::IdsCondition(link, ids), true);
        set.SetIndexFields(QStringLiteral("_ID_"));
        EXPECT_TRUE(set.Open());
        for (set.First(); !set.ctClientDataSet1->Eof(); set.Next()) {
            const QString product = p.Label(RefIdOf(set.GetFieldValue(QStringLiteral("_IDNOM_"))), "ABCDGS");
            if (product != QLatin1String("A") && product != QLatin1String("B"))
                continue;
            if (set.Columns.FindByName(QStringLiteral("ISVNPER_"))
                && (set.GetFieldValue(QStringLiteral("_ISVNPER_")).toString().trimmed() == QLatin1String("1")
                    || set.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate() < QDate(2024, 12, 1)))
                continue;
            QStringList values;
            for (const char* key : {"_SNUSEB_", "_SNUEDSEB_", "_SUMVR_", "_SUMPR_", "_SUMSEB_"})
                values << QString::number(set.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
            lines << product + QLatin1Char('=') + values.join(QLatin1Char('/'));
        }
        return lines;
    };
    QSet<int> cards;
    {
        TDnDataSet c(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"));
        c.AddCondition(c.IdTerm(QStringLiteral("IDURL_"), m.LegalEntity), true);
        ASSERT_TRUE(c.Open());
        for (c.First(); !c.ctClientDataSet1->Eof(); c.Next())
            cards.insert(RefIdOf(c.GetFieldValue(QStringLiteral("_ID_"))));
    }
    const QStringList expected = {"A=226.67/226.67/50.00/10.00/0.00", "B=680.00/680.00/150.00/30.00/0.00",
                                  "A=226.67/226.67/50.00/10.00/0.00", "A=226.66/226.66/50.00/10.00/0.00"};
    EXPECT_EQ(receipts(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"), QStringLiteral("CONNECT_"), cards).join(' ').toStdString(),
              expected.join(' ').toStdString());
    EXPECT_EQ(receipts(QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("CONNECT_"),
                       {p.Receipt[0], p.Receipt[1], p.Receipt[2]})
                  .join(' ')
                  .toStdString(),
              expected.join(' ').toStdString());
}

// Budget mode: the work in progress of 109.60.2 sums its balances over the КОСГУ (the second
// analytic) and its row takes the debit КОСГУ that the account's group gives (272).
TYPED_TEST(DirectCosts, InBudgetModeTheWorkInProgressSumsOverTheKosguAndTakesTheDefault)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    TMonth m(this->Host(), false);
    m.Remember(QStringLiteral("E"), QStringLiteral("СПРАВОЧНИК.КБК"), this->Host().BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()));
    for (const char* article : {"226", "272", "440"})
        m.Remember(QString::fromLatin1(article), QStringLiteral("СПРАВОЧНИК.КОСГУ"), this->Host().BudgetArticle(QString::fromLatin1(article)));
    ASSERT_TRUE(m.Post({2024, 12, 10}, {{SideOf("109.60.2", "E,272"), SideOf("105.36.2", "E,440"), 300},
                                        {SideOf("109.60.2", "E,226"), SideOf("105.36.2", "E,440"), 200.5}}));
    auto doc = tDocumentFixture::NewDocument(tDirectCostFixture::kWip, tDirectCostFixture::kDate, QStringLiteral("НП-Б"), m.LegalEntity);
    ASSERT_TRUE(doc->ApplyDocument());
    TWorkInProgressFill fill(doc.get());
    QString error;
    ASSERT_TRUE(fill.FillFromBalances(this->Host().BudgetAccount(QStringLiteral("109.60.2")), &error)) << error.toStdString();
    TDnDataSet* rows = doc->Rows;
    ASSERT_EQ(rows->RecordCount(), 1);
    rows->First();
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMFULL_")).toDouble(), 500.5);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), this->Host().BudgetAccount(QStringLiteral("109.60.2")));
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))), m.Id(QStringLiteral("E")));
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))), m.Id(QStringLiteral("272")));
}

// "Учитывать подразделения прихода": a product counts under the department its receipt row
// credits (the first receipt P1, the second P2); a receipt without such a credit adds nothing.
TYPED_TEST(DirectCosts, WithTheReceiptsDepartmentsAProductCountsUnderItsReceiptsCredit)
{
    TProduction p(this->Host());
    {
        TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"));
        rows.AddCondition(CostTables::IdsCondition(QStringLiteral("CONNECT_"), {p.Receipt[0], p.Receipt[1]}), true);
        ASSERT_TRUE(rows.Open());
        for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.Next()) {
            const bool first = RefIdOf(rows.GetFieldValue(QStringLiteral("_CONNECT_"))) == p.Receipt[0];
            rows.Edit();
            rows.SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(TProduction::Acc("20")));
            rows.SetFieldValue(QStringLiteral("_IDANL1KS_"), cds::Value(p.M->Id(first ? QStringLiteral("P1") : QStringLiteral("P2"))));
            rows.Post();
        }
        ASSERT_TRUE(rows.ApplyUpdates());
    }
    auto doc = p.DirectDocument(0, true, true);
    TDirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(p.Amounts(a), (QStringList{"P1,KP,=200.00", "P2,KP,=3000.00"}));
    // P1: A 1 × 1 and B 1 × 3 share 200.00; P2: A 1 and C 4 share 3,000.00.
    EXPECT_EQ(p.Products(a), (QStringList{"P1,A=1*0:50.00/50.000000[0.00]", "P1,B=1*3:150.00/150.000000[0.00]",
                                          "P2,A=1*0:600.00/600.000000[0.00]", "P2,C=4*0:2400.00/600.000000[0.00]"}));
    EXPECT_TRUE(a.Messages.isEmpty()) << a.Messages.join('\n').toStdString();
}
