// The demo organisation built from data/demo into fresh configurations (embedded Firebird and a
// dBASE folder): every document of the sources is in the journal, posted; the bookkeeping totals
// of every account and month equal hledger's and ledger's balances over the posted entries
// exported as a journal; the register of goods holds account 41 item by item, in quantity and
// amount; a build that fails on its last document leaves nothing behind and says where; a
// configuration that has documents is not filled again. The demo's March close redone by its
// accountant through the windows: opened from the journal of regular documents, unposted, filled
// again and posted; its rows are the build's and the balances of 90, 91, 99 and 84 hledger's.

#include "programs/demo/uDemoBook.h"
#include "tDemoTaxReturns.h"
#include "service/datatools/uIntegrityCheck.h"

#include "docforms/entries/tFormsFixture.h"
#include "tDocumentsHost.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/accounting/tJournalBalances.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/closing/uD1701DocForm.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tDemoBook {

using tDocumentsHost::TDocumentsHost;

QString SourceFolder()
{
    return QStringLiteral(DN_SOURCE_DIR "/data/demo");
}

// The documents of the sources: kind and number of every document line.
QStringList SourceDocuments(const QString& folder)
{
    QStringList result;
    QFile f(QDir(folder).filePath(QStringLiteral("documents.tsv")));
    if (!f.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith('\t')) {
            const QList<QByteArray> fields = line.split('\t');
            result << QString::fromUtf8(fields.value(0) + ' ' + fields.value(1));
        }
    return result;
}

int Rows(const QString& tableKey)
{
    TDnDataSet set(nullptr, tableKey);
    return set.Open() ? set.RecordCount() : -1;
}

using TMonthly = std::map<std::pair<QString, int>, qint64>;   // (account code, month) -> kopecks, debit positive

QString Code(int accountId)
{
    return AccountCodeById(accountId).trimmed();
}

// The totals register's turnovers of every account and month.
TMonthly RegisterTurnovers()
{
    TMonthly result;
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    if (!set.Open())
        return result;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (c->FieldByName(QStringLiteral("TYPE_"))->AsValue().toString().trimmed() != QStringLiteral("С"))
            continue;
        const QString code = Code(RefIdOf(c->FieldByName(QStringLiteral("IDACC_"))->AsValue()));
        for (int m = 1; m <= 12; ++m) {
            const qint64 net = qRound64(c->FieldByName(QStringLiteral("OBDT%1_").arg(m))->AsValue().toDouble() * 100)
                               - qRound64(c->FieldByName(QStringLiteral("OBCT%1_").arg(m))->AsValue().toDouble() * 100);
            if (net != 0)
                result[{code, m}] += net;
        }
    }
    for (auto it = result.begin(); it != result.end();)
        it = it->second == 0 ? result.erase(it) : std::next(it);
    return result;
}

// An engine's balance changes of every account in each month of the demo's year over the journal
// the posted entries were exported to.
TMonthly EngineTurnovers(const QString& engine, const QString& journal, QString* error)
{
    TMonthly result;
    for (int m = 1; m <= 12; ++m) {
        tJournalBalances::TQuery q;
        q.Begin = QDate(2025, m, 1);
        q.End = q.Begin.addMonths(1);
        for (const auto& [account, kopecks] : tJournalBalances::Balances(engine, journal, q, error))
            result[{account, m}] = kopecks;
        if (!error->isEmpty())
            return {};
    }
    return result;
}

QString Text(const TMonthly& m)
{
    QStringList lines;
    for (const auto& [key, value] : m)
        lines << QStringLiteral("%1 %2: %3").arg(key.first).arg(key.second).arg(value);
    return lines.join(QLatin1Char('\n'));
}

// The journal record of the demo's document of a number.
int DocumentId(const QString& number)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!journal.Open() || !journal.LocateRecord(QStringLiteral("_DOCNUM_"), cds::Value(number), false, cds::LocateDefault))
        return 0;
    return RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_")));
}

// The business operations of the month-close kind named "Закрытие месяца".
QList<int> CloseOperations(TDocumentsHost& host)
{
    QList<int> ids;
    TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    const int kind = host.KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
    if (ops.Open())
        for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
            if (DataLayer::ValueText(ops.GetFieldValue(QStringLiteral("_OWNER_"))).trimmed().toInt() == kind &&
                DataLayer::ValueText(ops.GetFieldValue(QStringLiteral("_DESCR_"))).trimmed() == QStringLiteral("Закрытие месяца"))
                ids << RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    return ids;
}

// The rows of a month-close document in a row set, in their order: "Dt <code> Kt <code> <sum>
// <text>", a side on 99 followed by its profit and loss item.
QStringList CloseRows(TDnDataSet& rows, int id)
{
    QStringList lines;
    TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"));
    if (!items.Open())
        return {QStringLiteral("not opened")};
    auto side = [&](const QString& suffix) {
        const QString code = Code(RefIdOf(rows.GetFieldValue(QStringLiteral("_IDACC%1_").arg(suffix))));
        const cds::Value item = rows.GetFieldValue(QStringLiteral("_IDANL1%1_").arg(suffix));
        if (!code.startsWith(QStringLiteral("99")))
            return code;
        return code + QLatin1Char('/')
               + (items.LocateRecord(QStringLiteral("_ID_"), item, false, cds::LocateDefault)
                      ? DataLayer::ValueText(items.GetFieldValue(QStringLiteral("_DESCR_"))).trimmed()
                      : QStringLiteral("#") + DataLayer::ValueText(item));
    };
    std::map<int, QString> byNumber;
    for (rows.ctClientDataSet1->First(); !rows.ctClientDataSet1->Eof(); rows.ctClientDataSet1->Next())
        if (RefIdOf(rows.GetFieldValue(QStringLiteral("_CONNECT_"))) == id)
            byNumber[rows.GetFieldValue(QStringLiteral("_NPP_")).toInt()] =
                QStringLiteral("Dt %1 Kt %2 %3 %4")
                    .arg(side(QStringLiteral("BS")), side(QStringLiteral("KS")))
                    .arg(rows.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0, 'f', 2)
                    .arg(DataLayer::ValueText(rows.GetFieldValue(QStringLiteral("_DESCR_"))).trimmed());
    for (const auto& [npp, line] : byNumber)
        lines << line;
    return lines;
}

// The rows of the demo's month-close document of a number as stored.
QStringList CloseRows(const QString& number)
{
    TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ЗАКРЫТИЕ_ПЕРИОДА"));
    const int id = DocumentId(number);
    if (id == 0 || !rows.Open())
        return {QStringLiteral("no document ") + number};
    return CloseRows(rows, id);
}

class DemoBook : public ::testing::TestWithParam<const char*>
{
protected:
    QTemporaryDir Dir;
    std::unique_ptr<TDocumentsHost> Host;
    void SetUp() override
    {
        const QString kind = QString::fromLatin1(GetParam());
        Host = std::make_unique<TDocumentsHost>(kind, Dir.filePath(kind == QLatin1String("DBF") ? QStringLiteral("dbf")
                                                                                                  : QStringLiteral("demo.fdb")));
        ASSERT_TRUE(Host->Open(true)) << Host->Error.toStdString();
    }
    void TearDown() override { Host.reset(); }
};

// The quarter written and posted: the journal lists every document of the sources, posted; the
// totals of every account and month are hledger's and ledger's over the exported entries,
// non-zero and balanced each month. The configuration now has documents and is not filled again.
TEST_P(DemoBook, QuarterIsPostedAndItsTotalsAreHledgers)
{
    ASSERT_TRUE(TDemoBook::ConfigurationIsFresh());
    TDemoBook book(SourceFolder());
    ASSERT_TRUE(book.Build()) << book.Error.toStdString();
    const QStringList expected = SourceDocuments(SourceFolder());
    ASSERT_GE(expected.size(), 40);
    EXPECT_EQ(book.Documents, expected.size());

    // The journal of documents: each document of the sources, posted.
    QStringList listed, unposted;
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        ASSERT_TRUE(journal.Open());
        TDnDataSet* kinds = DocumentKinds();
        ASSERT_NE(kinds, nullptr);
        cds::ClientDataSet* c = journal.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            ASSERT_TRUE(kinds->LocateRecord(QStringLiteral("_ID_"), journal.GetFieldValue(QStringLiteral("_IDCODE_")), false,
                                            cds::LocateDefault));
            const QString name = DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_KIND_"))).trimmed() + QLatin1Char(' ')
                                 + DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed();
            listed << name;
            if (DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_ISPOST_"))).trimmed() != QLatin1String("1"))
                unposted << name;
        }
    }
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    listed.sort();
    EXPECT_EQ(listed, sortedExpected);
    EXPECT_TRUE(unposted.isEmpty()) << unposted.join(QStringLiteral(", ")).toStdString();

    // The register of goods: what came in less what went out, per item of the price list.
    {
        std::map<QString, double> balance, movements;
        TDnDataSet goods(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
        ASSERT_TRUE(goods.Open());
        auto code = [&goods](const cds::Value& id) {
            return goods.LocateRecord(QStringLiteral("_ID_"), id, false, cds::LocateDefault)
                       ? DataLayer::ValueText(goods.GetFieldValue(QStringLiteral("_CODE_"))).trimmed()
                       : QString();
        };
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"));
        ASSERT_TRUE(cards.Open());
        std::map<int, QString> cardCode;
        for (cards.ctClientDataSet1->First(); !cards.ctClientDataSet1->Eof(); cards.ctClientDataSet1->Next()) {
            const QString c = code(cards.GetFieldValue(QStringLiteral("_IDNOM_")));
            cardCode[RefIdOf(cards.GetFieldValue(QStringLiteral("_ID_")))] = c;
            balance[c] += cards.GetFieldValue(QStringLiteral("_ECOL_")).toDouble();
        }
        TDnDataSet moves(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"));
        ASSERT_TRUE(moves.Open());
        for (moves.ctClientDataSet1->First(); !moves.ctClientDataSet1->Eof(); moves.ctClientDataSet1->Next())
            movements[cardCode[RefIdOf(moves.GetFieldValue(QStringLiteral("_CONNECT_")))]] +=
                moves.GetFieldValue(QStringLiteral("_DEBCOL_")).toDouble() - moves.GetFieldValue(QStringLiteral("_CREDCOL_")).toDouble();
        const std::map<QString, double> expectedGoods = {{QStringLiteral("Т-001"), 5},  {QStringLiteral("Т-002"), 10},
                                                         {QStringLiteral("Т-003"), 4},  {QStringLiteral("Т-004"), 0},
                                                         {QStringLiteral("Т-005"), 30}, {QStringLiteral("Т-006"), 200}};
        EXPECT_EQ(movements, expectedGoods);
        EXPECT_EQ(balance, expectedGoods);
    }

    // The register of fixed assets: the server's one card, accepted at its cost on 01.01 and
    // depreciated twice; the acceptance and both depreciations are its movements.
    {
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.ОС"));
        ASSERT_TRUE(cards.Open());
        ASSERT_EQ(cards.RecordCount(), 1);
        TDnDataSet assets(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
        ASSERT_TRUE(assets.Open());
        ASSERT_TRUE(assets.LocateRecord(QStringLiteral("_ID_"), cards.GetFieldValue(QStringLiteral("_IDNOM_")), false, cds::LocateDefault));
        EXPECT_EQ(DataLayer::ValueText(assets.GetFieldValue(QStringLiteral("_CODE_"))).trimmed(), QStringLiteral("0001"));
        EXPECT_EQ(Code(RefIdOf(cards.GetFieldValue(QStringLiteral("_IDACC_")))), QStringLiteral("01.01"));
        EXPECT_EQ(cards.GetFieldValue(QStringLiteral("_ECOL_")).toDouble(), 1.0);
        EXPECT_EQ(cards.GetFieldValue(QStringLiteral("_SUMBS_")).toDouble(), 180000.0);
        EXPECT_EQ(cards.GetFieldValue(QStringLiteral("_SUMAM_")).toDouble(), 10000.0);
        EXPECT_EQ(cards.GetFieldValue(QStringLiteral("_SUMOS_")).toDouble(), 170000.0);
        EXPECT_EQ(DataLayer::ValueText(cards.GetFieldValue(QStringLiteral("_CONDITION_"))).trimmed(), QStringLiteral("1"));
        EXPECT_EQ(cards.GetFieldValue(QStringLiteral("_SROKPI_")).toInt(), 36);
        TDnDataSet moves(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
        ASSERT_TRUE(moves.Open());
        EXPECT_EQ(moves.RecordCount(), 3);
        std::vector<double> depreciation;
        for (moves.ctClientDataSet1->First(); !moves.ctClientDataSet1->Eof(); moves.ctClientDataSet1->Next()) {
            EXPECT_EQ(moves.GetFieldValue(QStringLiteral("_CONNECT_")), cards.GetFieldValue(QStringLiteral("_ID_")));
            depreciation.push_back(moves.GetFieldValue(QStringLiteral("_SUMAM_")).toDouble());
        }
        std::sort(depreciation.begin(), depreciation.end());
        EXPECT_EQ(depreciation, (std::vector<double>{0, 5000, 10000}));
    }

    // The totals against hledger and ledger over the same posted entries, per account and month.
    const TMonthly totals = RegisterTurnovers();
    ASSERT_FALSE(totals.empty());
    for (int m = 1; m <= 3; ++m) {
        qint64 sum = 0;
        int accounts = 0;
        for (const auto& [key, value] : totals)
            if (key.second == m) {
                sum += value;
                ++accounts;
            }
        EXPECT_EQ(sum, 0) << "month " << m;
        EXPECT_GE(accounts, 10) << "month " << m;
    }
    // Cash and the bank account as the sources make them: what came in less what went out.
    EXPECT_EQ(totals.at({QStringLiteral("50.01"), 1}), (50000 - 20000 + 2500) * 100LL);
    EXPECT_EQ(totals.at({QStringLiteral("01.01"), 1}), 180000 * 100LL);
    // The purchase book of each month deducts its VAT (the goods', the server's, the telephone's);
    // the sales charged theirs. Received VAT is all deducted, so 19.xx closes every month.
    EXPECT_EQ(totals.at({QStringLiteral("68.02"), 1}), (153000 + 36000 + 600 - 76500) * 100LL);
    EXPECT_EQ(totals.at({QStringLiteral("68.02"), 3}), (53000 + 600 - 67500 - 46500) * 100LL);
    for (int m = 1; m <= 3; ++m)
        for (const char* vat : {"19.01", "19.03", "19.04"})
            EXPECT_EQ(totals.count({QString::fromLatin1(vat), m}), 0u) << vat << " month " << m;
    // March's advances: the buyer's 100,000 is offset against its sale, the 318,000 paid ahead
    // against the supplier's delivery; neither advance account keeps a balance.
    EXPECT_EQ(totals.at({QStringLiteral("62.01"), 3}), (405000 + 279000 - 300000 - 100000 - 179000) * 100LL);
    EXPECT_EQ(totals.count({QStringLiteral("62.02"), 3}), 0u);
    EXPECT_EQ(totals.count({QStringLiteral("60.02"), 3}), 0u);
    EXPECT_EQ(Rows(QStringLiteral("ДОКУМЕНТ.ЗАКРЫТИЕ_ПЕРИОДА")), 3);
    // Each month's close, filled by the steps "БУ Закрытие счета 90" and "91": the month's sales
    // result (revenue with VAT less the VAT, the cost of the goods sold and the selling expenses the
    // month's own documents wrote off) and the bank's charges of the month, closed to 99.01.1.
    const QString sales = QStringLiteral("Прибыль (убыток) от продаж"), other = QStringLiteral("Сальдо прочих доходов и расходов");
    const QString profit = QStringLiteral("Прибыль(деят., не обл. ЕНВД)"), loss = QStringLiteral("Убыток(деят., не обл. ЕНВД)");
    const struct
    {
        const char* Number;
        double Result;
    } months[] = {
        {"ЗМ-01", 459000 - 76500 - 270000 - 70500},
        {"ЗМ-02", 894000 - 149000 - 525000 - 70000},
        {"ЗМ-03", 684000 - 114000 - 397000 - 70800},
    };
    for (const auto& month : months)
        EXPECT_EQ(CloseRows(QString::fromUtf8(month.Number)).join(QLatin1Char('\n')).toStdString(),
                  (QStringList{QStringLiteral("Dt 90.09 Kt 99.01.1/%1 %2 %3").arg(sales).arg(month.Result, 0, 'f', 2).arg(profit),
                               QStringLiteral("Dt 99.01.1/%1 Kt 91.09 1200.00 %2").arg(other, loss)})
                      .join(QLatin1Char('\n'))
                      .toStdString());
    // The posted entries exported as the totals tool exports them, read by hledger and ledger.
    const QString journal = Dir.filePath(QStringLiteral("demo.journal"));
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(journal)) << exporter.Error.toStdString();
    EXPECT_GT(exporter.Written, 0);
    // The quarter's VAT and profit-tax returns, filled from the books, show hledger's figures.
    if (tJournalBalances::Installed(QStringLiteral("hledger")))
        tDemoTaxReturns::ExpectReturnsAreHledgers(*Host, journal, Dir.path());
    const bool compared = tJournalBalances::EachInstalled([&](const QString& engine) {
        QString error;
        const TMonthly ledger = EngineTurnovers(engine, journal, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(Text(totals).toStdString(), Text(ledger).toStdString()) << engine.toStdString();
    });
    if (!compared)
        GTEST_SKIP() << "neither hledger nor ledger is installed";

    EXPECT_FALSE(TDemoBook::ConfigurationIsFresh());
}

// The register of goods at the quarter's end against account 41 of the totals: every card is on
// the stock account, and item by item the cards hold the closing balance of 41 at its item
// analytic, in quantity and in amount.
TEST_P(DemoBook, GoodsRegisterHoldsAccount41ItemByItem)
{
    TDemoBook book(SourceFolder());
    ASSERT_TRUE(book.Build()) << book.Error.toStdString();
    TDnDataSet goods(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    ASSERT_TRUE(goods.Open());
    auto item = [&goods](const cds::Value& id) {
        return goods.LocateRecord(QStringLiteral("_ID_"), id, false, cds::LocateDefault)
                   ? DataLayer::ValueText(goods.GetFieldValue(QStringLiteral("_CODE_"))).trimmed()
                   : QStringLiteral("#") + DataLayer::ValueText(id);
    };
    // By item code: the quantity in ten-thousandths and the amount in kopecks.
    using TBalances = std::map<QString, std::pair<qint64, qint64>>;
    TBalances cards, totals;
    QStringList offStock;
    {
        TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"));
        ASSERT_TRUE(set.Open());
        ASSERT_GT(set.RecordCount(), 0);
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
            const QString code = item(set.GetFieldValue(QStringLiteral("_IDNOM_")));
            const QString account = Code(RefIdOf(set.GetFieldValue(QStringLiteral("_IDACC_"))));
            if (!account.startsWith(QStringLiteral("41")))
                offStock << code + QStringLiteral(" on ") + account;
            auto& b = cards[code];
            b.first += qRound64(set.GetFieldValue(QStringLiteral("_ECOL_")).toDouble() * 10000);
            b.second += qRound64(set.GetFieldValue(QStringLiteral("_ESUMSEB_")).toDouble() * 100);
        }
    }
    EXPECT_TRUE(offStock.isEmpty()) << offStock.join(QStringLiteral(", ")).toStdString();
    // The totals' amounts ("С") and quantities ("К") of 41 and its sub-accounts by the first analytic.
    for (const QString& type : {QStringLiteral("С"), QStringLiteral("К")}) {
        TBookkeepingTotals balances;
        balances.Quiet = true;
        balances.ClearParams();
        ASSERT_GT(balances.SetAccountByCode(QStringLiteral(" 41")), 0);
        balances.TotalsType = type;
        TDnDataSet* rows = balances.ClosingBalances(QDate(2025, 3, 31), {true, false, false, false, false});
        ASSERT_NE(rows, nullptr) << type.toStdString();
        for (rows->ctClientDataSet1->First(); !rows->ctClientDataSet1->Eof(); rows->ctClientDataSet1->Next()) {
            auto& b = totals[item(rows->GetFieldValue(QStringLiteral("_IDANL1_")))];
            const double balance = TBookkeepingTotals::ClosingBalance(*rows);
            (type == QStringLiteral("К") ? b.first : b.second) += qRound64(balance * (type == QStringLiteral("К") ? 10000 : 100));
        }
    }
    for (TBalances* m : {&cards, &totals})
        for (auto it = m->begin(); it != m->end();)
            it = it->second == std::pair<qint64, qint64>{0, 0} ? m->erase(it) : std::next(it);
    EXPECT_EQ(cards, totals);
    EXPECT_EQ(cards.size(), 5u);
}

// A document of the last day that the engine refuses to post (its row names a counterparty that
// no book holds), an account the chart lacks, a seeded row the books name that the configuration
// lacks: nothing of the build stays (books, documents, entries, totals) and the error names the
// file, the line and the reason. The sources as they are then build on the same
// configuration.
TEST_P(DemoBook, FailedBuildLeavesNothingAndSaysWhere)
{
    QTemporaryDir broken;
    for (const char* name : {"books.tsv", "documents.tsv"})
        ASSERT_TRUE(QFile::copy(QDir(SourceFolder()).filePath(QString::fromLatin1(name)), broken.filePath(QString::fromLatin1(name))));
    int lines = 0;
    {
        QFile f(broken.filePath(QStringLiteral("documents.tsv")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        lines = f.readAll().count('\n');
        f.write("\tSUM=100.00\tIDACCBS=#50.01\tIDANL1BS=@nobody\tIDACCKS=#51\n");
    }
    // What a new configuration holds before the build (its seed rows) is all it holds after it.
    const QStringList tables = {"СПРАВОЧНИК.ЮРЛИЦА", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "СПРАВОЧНИК.ОПЕРАЦИИ", "ЖУРНАЛ.ДОКУМЕНТЫ",
                                "ЖУРНАЛ.ПРОВОДКИ", "РЕГИСТР.БУХИТОГИ"};
    std::map<QString, int> fresh;
    for (const QString& table : tables)
        fresh[table] = Rows(table);
    for (const char* empty : {"СПРАВОЧНИК.ЮРЛИЦА", "ЖУРНАЛ.ДОКУМЕНТЫ", "ЖУРНАЛ.ПРОВОДКИ", "РЕГИСТР.БУХИТОГИ"})
        EXPECT_EQ(fresh[QString::fromUtf8(empty)], 0) << empty;
    TDemoBook book(broken.path());
    EXPECT_FALSE(book.Build());
    EXPECT_EQ(book.Error.toStdString(), QStringLiteral("documents.tsv, строка %1: нет записи справочника с именем «nobody»")
                                            .arg(lines + 1).toStdString());
    EXPECT_TRUE(TDemoBook::ConfigurationIsFresh());
    for (const QString& table : tables)
        EXPECT_EQ(Rows(table), fresh[table]) << table.toStdString();

    // An account the chart does not have is refused with the same care.
    {
        QFile f(broken.filePath(QStringLiteral("documents.tsv")));
        ASSERT_TRUE(QFile::remove(f.fileName()));
        ASSERT_TRUE(QFile::copy(QDir(SourceFolder()).filePath(QStringLiteral("documents.tsv")), f.fileName()));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("ТИПОВАЯ_ОПЕРАЦИЯ\t99\t2025-03-31\tOPER=@op_manual\n\tSUM=1.00\tIDACCBS=#99.99\tIDACCKS=#51\n");
    }
    TDemoBook second(broken.path());
    EXPECT_FALSE(second.Build());
    EXPECT_TRUE(second.Error.contains(QStringLiteral("нет счета 99.99 в плане счетов"))) << second.Error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")), 0);

    // A seeded row the books name that the configuration lacks.
    {
        QFile f(broken.filePath(QStringLiteral("books.tsv")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        lines = f.readAll().count('\n');
        f.write("СПРАВОЧНИК.ОПЕРАЦИИ\t=op_none\tOWNER=$ЗАКРЫТИЕ_ПЕРИОДА\tDESCR=Закрытие года\n");
    }
    TDemoBook third(broken.path());
    EXPECT_FALSE(third.Build());
    EXPECT_EQ(third.Error.toStdString(),
              QStringLiteral("books.tsv, строка %1: в таблице «СПРАВОЧНИК.ОПЕРАЦИИ» нет записи, в которой "
                             "OWNER=$ЗАКРЫТИЕ_ПЕРИОДА, DESCR=Закрытие года")
                  .arg(lines + 1).toStdString());
    EXPECT_EQ(Rows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")), 0);

    TDemoBook good(SourceFolder());
    EXPECT_TRUE(good.Build()) << good.Error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")), SourceDocuments(SourceFolder()).size());
}

// An account of the financial results: 90, 91, 99, 84 or one under them.
bool IsResultAccount(const QString& code)
{
    for (const char* top : {"90", "91", "99", "84"})
        if (code == QLatin1String(top) || code.startsWith(QLatin1String(top) + QLatin1Char('.')))
            return true;
    return false;
}

// The balance at the end of each month of the quarter of every account of the financial results,
// from the monthly turnovers.
TMonthly ResultBalances(const TMonthly& turnovers)
{
    TMonthly balances;
    for (const auto& [key, net] : turnovers)
        if (IsResultAccount(key.first))
            for (int m = key.second; m <= 3; ++m)
                balances[{key.first, m}] += net;
    for (auto it = balances.begin(); it != balances.end();)
        it = it->second == 0 ? balances.erase(it) : std::next(it);
    return balances;
}

// The March close as the demo's accountant redoes it: "Журналы" -> "Регламентные документы", the
// close unposted from the journal, opened, "Заполнить" with the two steps the build ticked, both
// questions answered "Да", "Провести". The rows come out as the build wrote them, and at the end
// of each month the balances of 90, 91, 99 and 84 are those hledger and ledger compute over the
// posted entries exported as a journal.
TEST_P(DemoBook, MarchCloseRefilledFromTheJournalGivesTheBuildsRowsAndHledgersBalances)
{
    TDemoBook book(SourceFolder());
    ASSERT_TRUE(book.Build()) << book.Error.toStdString();
    RegisterDocumentForms();
    RegisterClosingForms();
    RegisterJournals();
    TJournalDoc::Register();
    Host->ReadRightHook = nullptr;
    Host->WriteRightHook = nullptr;
    const QStringList built = CloseRows(QStringLiteral("ЗМ-03"));
    ASSERT_EQ(built.size(), 2) << built.join(QLatin1Char('\n')).toStdString();
    const int id = DocumentId(QStringLiteral("ЗМ-03"));
    // The close runs under the operation "Закрытие месяца" the configuration was seeded with, the
    // only one of its kind.
    const QList<int> operations = CloseOperations(*Host);
    ASSERT_EQ(operations.size(), 1);
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        ASSERT_TRUE(journal.Open() && journal.LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault));
        EXPECT_EQ(RefIdOf(journal.GetFieldValue(QStringLiteral("_IDHOPER_"))), operations[0]);
    }
    auto posted = [id] {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        return journal.Open() && journal.LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault)
               && DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_ISPOST_"))).trimmed() == QLatin1String("1");
    };
    ASSERT_TRUE(posted());

    QPointer<TJournalDocForm> journal = tFormsFixture::OpenJournal<TJournalDocForm>(501);
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->Journal->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)));
    journal->ApplicationEvents1Idle();
    {
        TScriptedMessageBoxes boxes({IDYES});
        journal->cmdMakeActions->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Отменить проведение документа?"));
    }
    ASSERT_FALSE(posted());

    QPointer<TD1701DocForm> form = tFormsFixture::EditFromJournal<TD1701DocForm>(journal.data(), id);
    ASSERT_TRUE(form);
    form->ApplicationEvents1Idle();
    QListWidget* steps = form->ctCheckListBoxActions;
    ASSERT_FALSE(steps->isHidden());
    ASSERT_EQ(steps->count(), 17);
    for (int i = 0; i < steps->count(); ++i)
        EXPECT_EQ(steps->item(i)->checkState(), i == 1 || i == 2 ? Qt::Checked : Qt::Unchecked) << i;
    ASSERT_TRUE(form->ctBitBtnCountAm->isEnabled());
    {
        TScriptedMessageBoxes boxes({IDYES, IDYES});
        ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnCountAm"));
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        EXPECT_EQ(asked, (QStringList{QStringLiteral("Сформировать табличную часть документа?"),
                                      QStringLiteral("Очистить табличную часть?")}));
    }
    EXPECT_EQ(CloseRows(*form->Document->Rows, id).join(QLatin1Char('\n')).toStdString(), built.join(QLatin1Char('\n')).toStdString());
    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    EXPECT_TRUE(posted());
    if (form)
        delete form.data();
    tFormsFixture::CloseForms();
    if (journal)
        delete journal.data();
    EXPECT_EQ(CloseRows(QStringLiteral("ЗМ-03")).join(QLatin1Char('\n')).toStdString(), built.join(QLatin1Char('\n')).toStdString());

    // The balances against hledger's and ledger's over the entries posted now.
    const TMonthly balances = ResultBalances(RegisterTurnovers());
    for (const char* closed : {"90.09", "99.01.1", "91.09"})
        EXPECT_TRUE(balances.count({QString::fromLatin1(closed), 3})) << closed;
    const QString file = Dir.filePath(QStringLiteral("close.journal"));
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    const bool compared = tJournalBalances::EachInstalled([&](const QString& engine) {
        TMonthly computed;
        for (int m = 1; m <= 3; ++m) {
            tJournalBalances::TQuery q;
            q.End = QDate(2025, m, 1).addMonths(1);
            QString error;
            for (const auto& [account, kopecks] : tJournalBalances::Balances(engine, file, q, &error))
                computed[{account, m}] = kopecks;
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        TMonthly results;
        for (const auto& [key, kopecks] : computed)
            if (IsResultAccount(key.first))
                results[key] = kopecks;
        EXPECT_EQ(Text(balances).toStdString(), Text(results).toStdString()) << engine.toStdString();
    });
    if (!compared)
        GTEST_SKIP() << "neither hledger nor ledger is installed";
}

// The integrity check over the demo quarter, every check on and the files validated: no finding.
TEST_P(DemoBook, IntegrityCheckFindsNothing)
{
    TDemoBook book(SourceFolder());
    ASSERT_TRUE(book.Build()) << book.Error.toStdString();
    TIntegrityOptions options;
    options.CheckAnalit = options.AnalitInDocument = options.AnalitValid = true;
    options.Connect = options.CheckReferences = true;
    TIntegrityCheck check(*Host, options);
    EXPECT_TRUE(check.Run()) << check.Error.toStdString();
    EXPECT_TRUE(check.Findings.isEmpty()) << check.Findings.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(check.OptimiseNeeded);
}

INSTANTIATE_TEST_SUITE_P(Storage, DemoBook, ::testing::Values("INTERBASE", "DBF"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param == std::string("DBF") ? "Dbf" : "Firebird");
                         });

}  // namespace tDemoBook
