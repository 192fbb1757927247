// A month of documents of the three registers (materials under several valuation methods, goods with
// their differences, fixed assets) posted through the document engine on embedded Firebird and on a
// dBASE folder, part of it unposted and posted again, then everything unposted. The registers are
// checked against each other and against readers that do not use the register code: the card and
// movement tables read by isql-fb or straight from the dBASE files (register_month_check.py), the
// bookkeeping totals and hledger over the posted entries.

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConfig.h"

#include "tPostingFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tPostingFixture;

namespace {

using TValues = TPostingDb::TValues;

cds::Value V(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

// A stock row at warehouse 1 / person 1: item, quantity, cost, register account and counter account.
TValues StockRow(int item, double qty, double cost, int account, int counter, const TValues& extra = {})
{
    TValues r{{QStringLiteral("IDNOM"), cds::Value(item)},      {QStringLiteral("IDACCBS"), cds::Value(account)},
              {QStringLiteral("IDACCKS"), cds::Value(counter)}, {QStringLiteral("COL"), cds::Value(qty)},
              {QStringLiteral("SUMSEB"), cds::Value(cost)},     {QStringLiteral("SUMEDSEB"), cds::Value(qty ? cost / qty : 0.0)},
              {QStringLiteral("SNUSEB"), cds::Value(cost)},     {QStringLiteral("SNUEDSEB"), cds::Value(qty ? cost / qty : 0.0)},
              {QStringLiteral("SUM"), cds::Value(cost)},        {QStringLiteral("SUMFREE"), cds::Value(cost)},
              {QStringLiteral("IDSCLAD"), cds::Value(1)},       {QStringLiteral("IDMOL"), cds::Value(1)}};
    return r + extra;
}

// A fixed-asset row: the asset's state after the operation and the sum the entry moves.
TValues AssetRow(int asset, double col, double ecol, double bookValue, double entrySum, int counter, const TValues& extra = {})
{
    TValues r{{QStringLiteral("IDNOM"), cds::Value(asset)},
              {QStringLiteral("IDACCBS"), cds::Value(int(Acc01))},
              {QStringLiteral("IDACCKS"), cds::Value(counter)},
              {QStringLiteral("COL"), cds::Value(col)},
              {QStringLiteral("ECOL"), cds::Value(ecol)},
              {QStringLiteral("SUMBS"), cds::Value(bookValue)},
              {QStringLiteral("SUMNUBS"), cds::Value(bookValue)},
              {QStringLiteral("SUMSE"), cds::Value(ecol ? bookValue / ecol : 0.0)},
              {QStringLiteral("SUMOS"), cds::Value(bookValue)},
              {QStringLiteral("SUM"), cds::Value(entrySum)},
              {QStringLiteral("CONDITION"), V("1")},
              {QStringLiteral("SROKPI"), cds::Value(60)},
              {QStringLiteral("IDSCLAD"), cds::Value(1)},
              {QStringLiteral("IDMOL"), cds::Value(1)}};
    return r + extra;
}

const TValues kPlace{{QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)}};
const TValues kToPlace2{{QStringLiteral("IDSCLAD"), cds::Value(1)},
                        {QStringLiteral("IDMOL"), cds::Value(1)},
                        {QStringLiteral("IDNASCLAD"), cds::Value(2)},
                        {QStringLiteral("IDNAMOL"), cds::Value(2)}};

struct TMonthDocument
{
    QString Kind;
    int Id = 0;
};

// Register rows of the three registers without identifiers (ids differ between storages), dates as
// dates (a Firebird date carries a time), empty, zero and unset values left out, sorted.
QStringList RegisterRows(TPostingDb& db)
{
    QStringList all;
    for (const char* key : {"РЕГИСТР.МАТЕРИАЛЫ", "РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ", "РЕГИСТР.НОМЕНКЛАТУРА", "РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ",
                            "РЕГИСТР.ОС", "РЕГИСТР.ОС_ОБОРОТЫ"}) {
        QStringList rows;
        TDnDataSet set(nullptr, QString::fromUtf8(key));
        if (!set.Open())
            return {QStringLiteral("cannot open ") + QString::fromUtf8(key)};
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            QStringList cells;
            for (int i = 0; i < c->FieldCount(); ++i) {
                const cds::Field* f = c->Fields(i);
                const QString name = f->FieldName().toUpper();
                if (name.startsWith(QLatin1String("ID")) || name == QLatin1String("CONNECT_"))
                    continue;
                const cds::Value v = f->AsValue();
                QString text;
                if (v.isNull())
                    continue;
                if (f->DataType() == cds::FieldType::Date || f->DataType() == cds::FieldType::DateTime)
                    text = v.toDate().toString(Qt::ISODate);
                else if (f->DataType() == cds::FieldType::Boolean)
                    text = v.toBool() ? QStringLiteral("1") : QString();
                else if (v.isNumber())
                    text = v.toDouble() == 0 ? QString() : QString::number(v.toDouble(), 'f', 4);
                else
                    text = v.toString().trimmed();
                // A flag that is not set reads "0" on one storage and empty on the other.
                if (text.isEmpty() || text == QLatin1String("0"))
                    continue;
                cells << name + QLatin1Char('=') + text;
            }
            cells.sort();
            rows << QString::fromUtf8(key) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        rows.sort();
        all << rows;
    }
    if (DnDataContext()->Storage()->InTransaction())
        DnDataContext()->Storage()->Commit();
    return all;
}

struct TRecomputed
{
    QStringList Mismatches, Cards;
    std::map<int, std::pair<qint64, qint64>> Accounts;   // account → (cost in hundredths, quantity in ten-thousandths)
    QString Error;
};

// The independent recomputation of register_month_check.py over the stored tables.
TRecomputed Recompute(TPostingDb& db)
{
    TRecomputed r;
    const bool firebird = db.Kind != QLatin1String("DBF");
    TTotalsHost* host = db.Host.get();
    const QString where = firebird ? host->Config()->DBName : host->Config()->DBPath;
    if (firebird)
        host->CloseDatabase();   // an embedded database is opened by one process at a time
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    if (firebird)
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
    p.setProcessEnvironment(env);
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(python, {QStringLiteral(DN_SOURCE_DIR "/tests/engine/documents/register_month_check.py"),
                     firebird ? QStringLiteral("isql") : QStringLiteral("dbf"), where});
    p.waitForFinished(120000);
    if (firebird)
        host->OpenDatabase();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.Error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return r;
    }
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("MISMATCH"))
            r.Mismatches << line;
        else if (parts[0] == QLatin1String("CARDS"))
            r.Cards << line;
        else if (parts[0] == QLatin1String("ACCOUNT") && parts.size() == 4)
            r.Accounts[parts[1].toInt()] = {MoneyOf(parts[2].toDouble()), qRound64(parts[3].toDouble() * 10000)};
    }
    return r;
}

std::map<int, qint64> WithoutZeros(std::map<int, qint64> m)
{
    for (auto it = m.begin(); it != m.end();)
        it = it->second == 0 ? m.erase(it) : std::next(it);
    return m;
}

// The month on one storage.
class TMonth
{
public:
    explicit TMonth(TPostingDb& db) : Db(&db) {}
    TPostingDb* Db;
    // Runs the month: posting, unposting part of it, posting it again, unposting everything, with
    // the checks after each stage; the register rows after posting again.
    void Run(QStringList* reposted);

    struct TQuiet
    {
        bool Was = MessagesSuppressed();
        TQuiet() { SetMessagesSuppressed(true); }
        ~TQuiet() { SetMessagesSuppressed(Was); }
    };

    bool PostDocument(const TMonthDocument& d, bool post)
    {
        TQuiet quiet;
        TScriptedMessageBoxes boxes;
        TDocument doc(nullptr, d.Kind, d.Id);
        if (!doc.Loaded)
            return false;
        return doc.Post(post);
    }

    // Cards with their end columns (stock) or state (assets), and the movements.
    QStringList CardsAndMoves() { return RegisterRows(*Db); }

    // Checks (b) and (c) of the month: every card recomputed from its movements, and the cards'
    // costs per account against the totals and hledger.
    void CheckAgainstIndependentReaders(const char* stage)
    {
        SCOPED_TRACE(stage);
        const TRecomputed r = Recompute(*Db);
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_TRUE(r.Mismatches.isEmpty()) << r.Mismatches.join(QLatin1Char('\n')).toStdString();
        // Every register holds cards (and, until everything is unposted, movements).
        ASSERT_EQ(r.Cards.size(), 3) << r.Cards.join(QLatin1Char('\n')).toStdString();
        for (const QString& line : r.Cards)
            EXPECT_GT(line.split(QLatin1Char(' ')).value(2).toInt(), 0) << line.toStdString();
        std::map<int, qint64> cardCosts;
        for (const auto& [account, sums] : r.Accounts)
            cardCosts[account] = sums.first;
        const std::map<int, qint64> totals = Db->NetTurnovers();
        std::map<int, qint64> registerAccounts;
        for (int account : {int(Acc10), int(Acc41), int(Acc01)})
            if (totals.count(account))
                registerAccounts[account] = totals.at(account);
        EXPECT_EQ(WithoutZeros(cardCosts), registerAccounts);
        // Quantities of the account kept by quantity.
        const std::map<int, qint64> quantities = Db->NetTurnovers(QStringLiteral("К"));
        const qint64 cardQuantity = r.Accounts.count(Acc10) ? r.Accounts.at(Acc10).second : 0;
        EXPECT_EQ(cardQuantity, quantities.count(Acc10) ? quantities.at(Acc10) : 0) << "quantity of account 10";
        if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
            return;
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(Db->Dir.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        std::map<int, qint64> hledgerRegister;
        for (int account : {int(Acc10), int(Acc41), int(Acc01)})
            if (hledger.count(account))
                hledgerRegister[account] = hledger.at(account);
        EXPECT_EQ(WithoutZeros(cardCosts), hledgerRegister);
        EXPECT_EQ(WithoutZeros(totals), hledger);
    }
};

void TMonth::Run(QStringList* reposted)
{
    TPostingDb& db = *Db;
    // Materials under three valuation methods (by the item's kind), goods, fixed assets.
    auto kind = [&db](const char* method) {
        return db.Insert(QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), {{QStringLiteral("DESCR"), cds::Value(QString::fromLatin1(method))},
                                                                       {QStringLiteral("METODSPIS"), cds::Value(QString::fromLatin1(method))},
                                                                       {QStringLiteral("ELEMENT"), V("1")}});
    };
    const int fifo = kind("1"), batches = kind("4"), average = kind("5");
    auto material = [&db](const char* name, int kindId) {
        return db.Insert(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR"), V(name)},
                                                                 {QStringLiteral("IDVIDNOM"), cds::Value(kindId)},
                                                                 {QStringLiteral("ELEMENT"), V("1")}});
    };
    const int m1 = material("Краска", fifo), m2 = material("Гвозди", average), m3 = material("Доска", batches),
              m4 = material("Инструмент", average);
    const int g1 = db.Insert(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("DESCR"), V("Чайник")}, {QStringLiteral("ELEMENT"), V("1")}});
    auto asset = [&db](const char* code, const char* name, const char* byQuantity) {
        return db.Insert(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE"), V(code)},
                                                           {QStringLiteral("DESCR"), V(name)},
                                                           {QStringLiteral("ISCOLUT"), V(byQuantity)},
                                                           {QStringLiteral("ELEMENT"), V("1")}});
    };
    const int chairs = asset("ОС-1", "Стулья", "1"), lathe = asset("ОС-2", "Станок", "0");

    const QList<QStringList> costIn{{"СЕБ.СУМ.", "СчТЧ", "КСчТЧ"}};
    const QList<QStringList> costOut{{"СЕБ.СУМ.", "КСчТЧ", "СчТЧ"}};
    const QList<QStringList> sumIn{{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}};
    const QList<QStringList> sumOut{{"ДОК.СУМ.", "КСчТЧ", "СчТЧ"}};
    const int receiptOp = db.AddOperation(costIn, QStringLiteral("Материалы"));
    const int inUseOp = db.AddOperation(costIn, QStringLiteral("Материалы"), false, {QStringLiteral("ISINEXP")});
    const int issueOp = db.AddOperation(costOut, QStringLiteral("Материалы"), false, {QStringLiteral("REGSCCT")});
    const int transferOp = db.AddOperation(costOut, QStringLiteral("Материалы"), false, {QStringLiteral("REGSCCT"), QStringLiteral("ISVNPER")});
    const int goodsInOp = db.AddOperation(costIn, QStringLiteral("Товары"));
    const int goodsOutOp = db.AddOperation(costOut, QStringLiteral("Товары"), false, {QStringLiteral("REGSCCT")});
    const int acceptOp = db.AddOperation(sumIn, QStringLiteral("ОС"));
    const int writeOffOp = db.AddOperation(sumOut, QStringLiteral("ОС"), false, {QStringLiteral("REGSCCT")});
    const int moveOp = db.AddOperation(sumOut, QStringLiteral("ОС"), false, {QStringLiteral("REGSCCT"), QStringLiteral("ISVNPER")});
    const int revalueOp = db.AddOperation({{"ПЕР.СУМ.", "СчТЧ", "КСчТЧ"}}, QStringLiteral("ОС"));

    const QDate d1(2024, 3, 1), d2(2024, 3, 5);
    auto doc = [&db](const char* kindName, int op, const char* number, const QDate& date, const TValues& header,
                     const QList<TValues>& rows, const char* time = "10:00:00") {
        const QString k = QString::fromUtf8(kindName);
        return TMonthDocument{k, db.AddKindDocument(k, op, QString::fromUtf8(number), date, QString::fromLatin1(time), header, rows)};
    };
    auto batch = [](const QDate& date, const char* number) {
        return TValues{{QStringLiteral("POSTDATE"), cds::Value(date)}, {QStringLiteral("POSTNUM"), V(number)}};
    };
    std::vector<TMonthDocument> month;
    // Receipts: FIFO, average and batches; a second receipt of FIFO at another unit cost and of the average item.
    month.push_back(doc("ПОСТУПЛЕНИЕ_МПЗ", receiptOp, "П-1", d1, kPlace,
                        {StockRow(m1, 10, 50, Acc10, Acc6001, batch(d1, "П-1")), StockRow(m2, 4, 10, Acc10, Acc6001, batch(d1, "П-1")),
                         StockRow(m3, 6, 18, Acc10, Acc6001, batch(d1, "П-1"))}));
    month.push_back(doc("ПОСТУПЛЕНИЕ_МПЗ", receiptOp, "П-2", d2, kPlace,
                        {StockRow(m1, 5, 30, Acc10, Acc6001, batch(d2, "П-2")), StockRow(m2, 6, 20, Acc10, Acc6001, batch(d2, "П-2"))}));
    // Goods with their differences.
    month.push_back(doc("ПОСТУПЛЕНИЕ_ТОВАРОВ", goodsInOp, "Т-1", QDate(2024, 3, 2), kPlace,
                        {StockRow(g1, 5, 50, Acc41, Acc6001, {{QStringLiteral("SUMPR"), cds::Value(5.0)}, {QStringLiteral("SUMVR"), cds::Value(3.0)}})}));
    // Fixed assets accepted: a group kept by quantity and a single machine.
    month.push_back(doc("ПРИНЯТИЕ_К_УЧЕТУ_ОС", acceptOp, "ОС-1", d1, kPlace,
                        {AssetRow(chairs, 10, 10, 1000, 1000, Acc6001, {{QStringLiteral("DOCDATE1"), cds::Value(d1)}}),
                         AssetRow(lathe, 1, 1, 500, 500, Acc6001, {{QStringLiteral("DOCDATE1"), cds::Value(d1)}})}));
    // Items put into use.
    month.push_back(doc("ПОСТУПЛЕНИЕ_МПЗ", inUseOp, "П-3", QDate(2024, 3, 15), kPlace,
                        {StockRow(m4, 2, 14, Acc10, Acc6001,
                                  {{QStringLiteral("DEXPIN"), cds::Value(QDate(2024, 3, 15))}, {QStringLiteral("DEXPMONTH"), cds::Value(12)},
                                   {QStringLiteral("SUMSP"), cds::Value(14.0)}, {QStringLiteral("ISSPEXP"), V("1")}})}));
    // Disposals choosing their batch.
    month.push_back(doc("ВЫБЫТИЕ_МПЗ", issueOp, "Р-1", QDate(2024, 3, 10), kPlace,
                        {StockRow(m1, 4, 20, Acc10, Acc90, batch(d1, "П-1")), StockRow(m2, 3, 9, Acc10, Acc90, batch(d1, "П-1"))}));
    // A transfer of part of a batch to warehouse 2.
    month.push_back(doc("ВЫБЫТИЕ_МПЗ", transferOp, "ВП-1", QDate(2024, 3, 12), kToPlace2, {StockRow(m3, 2, 6, Acc10, Acc10, batch(d1, "П-1"))}));
    month.push_back(doc("ВЫБЫТИЕ_ТОВАРОВ", goodsOutOp, "ТР-1", QDate(2024, 3, 20), kPlace,
                        {StockRow(g1, 2, 20, Acc41, Acc90, {{QStringLiteral("SUMPR"), cds::Value(2.0)}, {QStringLiteral("SUMVR"), cds::Value(1.5)}})}));
    // Partial write-off of 3 chairs of 10; transfer of the machine; its revaluation at the new place.
    month.push_back(doc("СПИСАНИЕ_ОС", writeOffOp, "ОС-2", QDate(2024, 3, 15), kPlace, {AssetRow(chairs, 3, 3, 300, 300, Acc90)}));
    month.push_back(doc("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", moveOp, "ОС-3", QDate(2024, 3, 20), kToPlace2,
                        {AssetRow(lathe, 1, 1, 500, 0, Acc01)}));
    month.push_back(doc("ПЕРЕОЦЕНКА_ОС", revalueOp, "ОС-4", QDate(2024, 3, 25),
                        {{QStringLiteral("IS2003"), V("1")}, {QStringLiteral("IDSCLAD"), cds::Value(2)}, {QStringLiteral("IDMOL"), cds::Value(2)}},
                        {AssetRow(lathe, 1, 1, 600, 500, Acc90,
                                  {{QStringLiteral("KOEFFP"), cds::Value(1.2)}, {QStringLiteral("IDSCLAD"), cds::Value(2)},
                                   {QStringLiteral("IDMOL"), cds::Value(2)}})}));
    // A back-dated receipt of the average item, posted after the disposal.
    month.push_back(doc("ПОСТУПЛЕНИЕ_МПЗ", receiptOp, "П-4", QDate(2024, 3, 3), kPlace,
                        {StockRow(m2, 2, 8, Acc10, Acc6001, batch(QDate(2024, 3, 3), "П-4"))}));

    for (const TMonthDocument& d : month)
        ASSERT_TRUE(PostDocument(d, true)) << d.Kind.toStdString() << " " << d.Id;
    CheckAgainstIndependentReaders("posted");

    // Part of the month unposted (newest first, as a user takes back) and posted again.
    const std::vector<std::size_t> again{11, 9, 6, 5};
    for (std::size_t i : again)
        ASSERT_TRUE(PostDocument(month[i], false)) << "unpost " << month[i].Kind.toStdString();
    CheckAgainstIndependentReaders("partly unposted");
    for (auto it = again.rbegin(); it != again.rend(); ++it)
        ASSERT_TRUE(PostDocument(month[*it], true)) << "post again " << month[*it].Kind.toStdString();
    *reposted = CardsAndMoves();
    CheckAgainstIndependentReaders("posted again");

    // (d) Everything unposted: cards stay with nothing on them, no movement remains.
    for (auto it = month.rbegin(); it != month.rend(); ++it)
        ASSERT_TRUE(PostDocument(*it, false)) << "unpost " << it->Kind.toStdString();
    CheckAgainstIndependentReaders("all unposted");
    EXPECT_TRUE(db.NetTurnovers().empty());
    for (const QString& row : CardsAndMoves()) {
        EXPECT_FALSE(row.contains(QStringLiteral("_ОБОРОТЫ:"))) << row.toStdString();
        for (const char* column : {"ECOL_=", "ESUMSEB_=", "ESNUSEB_=", "ESUMAM_=", "ESUMPR_=", "ESUMVR_=", "SUMBS_="})
            EXPECT_FALSE(row.contains(QLatin1Char('|') + QString::fromLatin1(column)) || row.contains(QLatin1Char(':') + QString::fromLatin1(column)))
                << row.toStdString();
    }
}

}  // namespace

// The month on embedded Firebird and on a dBASE folder, one after the other in one process: each is
// checked on its own, and (a) both hold the same register rows after posting again.
TEST(RegisterMonth, AMonthOfTheThreeRegistersAgreesWithTheEntriesAndWithIndependentReaders)
{
    std::map<QString, QStringList> rows;
    for (const QString kind : {QStringLiteral("INTERBASE"), QStringLiteral("DBF")}) {
        SCOPED_TRACE(kind.toStdString());
        TPostingDb db(kind);
        ASSERT_TRUE(db.Failure.isEmpty()) << db.Failure.toStdString();
        TMonth(db).Run(&rows[kind]);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    const QStringList& firebird = rows[QStringLiteral("INTERBASE")];
    const QStringList& dbf = rows[QStringLiteral("DBF")];
    ASSERT_FALSE(firebird.isEmpty());
    // Rows of one storage that the other lacks, both ways (readable in a failure).
    QStringList onlyFirebird, onlyDbf;
    for (const QString& row : firebird)
        if (!dbf.contains(row))
            onlyFirebird << row;
    for (const QString& row : dbf)
        if (!firebird.contains(row))
            onlyDbf << row;
    EXPECT_TRUE(onlyFirebird.isEmpty() && onlyDbf.isEmpty() && firebird.size() == dbf.size())
        << "Firebird only:\n" << onlyFirebird.join(QLatin1Char('\n')).toStdString() << "\ndBASE only:\n"
        << onlyDbf.join(QLatin1Char('\n')).toStdString();
}
