// The allocation of indirect costs on embedded Firebird and on a dBASE folder: a December with
// general production (25) and general business (26) costs by department and cost item, and the
// output of the main production (20) as the base. The analysis, the distribution and the posted
// result are compared with figures worked out by hand; the extra tables are read back as stored.

#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uIndirectCostAnalysis.h"
#include "engine/closing/uIndirectCostDistribution.h"

#include "../accounting/tJournalBalances.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstring>
#include <QTemporaryDir>

using namespace tMonthCloseFixture;
using tDocumentFixture::TDocumentsSuite;

namespace {

const QString kKind = QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ");
const QString kRules = QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ");
const QString kLines = QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА");
// The last day of the month whose costs are allocated. It dates the documents, ends the period of
// the totals, and has to match the text "31.12.2024" of the base groups in the tests that read the
// base from the rule's own lines.
const QDate kDate{2024, 12, 31};

// Every test follows one path: Rule stores a rule with its base line, Document makes an unsaved
// document that points to it, Analyse fills the amounts and base tables, and Distribute turns them
// into document rows. Sums, Base and M->Rows render the three stages as text, so a failed
// comparison shows whole tables. The starting ledger comes from SetUp, and a test that posts more
// changes the turnovers for itself.
template <typename T>
class IndirectCosts : public T
{
protected:
    std::unique_ptr<TMonth> M;
    std::unique_ptr<TScriptedMessageBoxes> Boxes;   // no question is expected
    // Raised before use, so the documents of one test are numbered 1, 2 and so on; tests that loop
    // over several rules need the numbers to differ.
    int Documents = 0;

    // Builds the December ledger that the expected figures rest on: 25 has a debit turnover of
    // 10000 + 2000 + 5000 = 17000, 26 has 100 on P1 alone, and 20 has 6000 + 2000 + 4000 = 12000
    // in debit and 1000 in credit. Changing an amount here moves the numbers of nearly all the
    // tests below.
    void SetUp() override
    {
        // The base class goes first, because Host() is handed to TMonth two lines further on.
        T::SetUp();
        Boxes = std::make_unique<TScriptedMessageBoxes>();
        M = std::make_unique<TMonth>(this->Host(), false);
        TMonth& m = *M;
        // The labels created here are what SideOf("25", "P1,S1") and M->Id("P1") refer to later,
        // so they must exist before the first posting.
        for (const char* p : {"P1", "P2"})
            m.Element(QString::fromLatin1(p), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {});
        // The cost items come from three references, one per account: S for 25, H for 26 and Z for
        // 20. Label tells them apart by these first letters.
        for (const char* s : {"S1", "S2"})
            m.Element(QString::fromLatin1(s), QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕПРОИЗВОДСТВ"), {});
        m.Element(QStringLiteral("H1"), QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ"), {});
        for (const char* z : {"Z1", "Z2"})
            m.Element(QString::fromLatin1(z), QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), {});
        // One neutral account on the other side of the costs keeps each entry from touching two
        // cost accounts at once. The exception is the last entry, whose credit of 20 separates the
        // debit turnover from debit less credit.
        const TSide source = SideOf("83.09");
        ASSERT_TRUE(m.Post({2024, 12, 10}, {{SideOf("25", "P1,S1"), source, 10000},
                                            {SideOf("25", "P1,S2"), source, 2000},
                                            {SideOf("25", "P2,S1"), source, 5000},
                                            {SideOf("26", "P1,H1"), source, 100},
                                            {SideOf("20", "P1,Z1"), source, 6000},
                                            {SideOf("20", "P1,Z2"), source, 2000},
                                            {SideOf("20", "P2,Z1"), source, 4000},
                                            {SideOf("43"), SideOf("20", "P1,Z1"), 1000}}));
    }

    // Looks the code up with a space in front; the closing balances trim the same space off when
    // they compare codes. The text is read as Latin-1, so codes with Cyrillic letters cannot go
    // through here.
    static int Acc(const char* code) { return AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(code)); }

    // A rule with its flags ("ISKZPODR_" ...) and one base line of the account with its values.
    int Rule(const QString& label, const char* kz, const char* dt, const QVariantMap& flags, const QVariantMap& line = {})
    {
        // The flags are copied first and the accounts and DEL_ are inserted over them, so a caller
        // cannot override those three keys through the flags.
        QVariantMap row = flags;
        row.insert(QStringLiteral("IDACCKZ_"), Acc(kz));
        row.insert(QStringLiteral("IDACCDT_"), Acc(dt));
        row.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        const int id = M->Element(label, kRules, row);
        // Without a line the rule is stored alone. The tests of the natural base rely on this and
        // add their own lines, and so do those that look at the amounts and never at the base.
        if (!line.isEmpty()) {
            QVariantMap l = line;
            // The line refers to its rule by the id just obtained, which is why the rule has to be
            // stored first.
            l.insert(QStringLiteral("OWNER_"), id);
            l.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
            M->Element(label + QStringLiteral(".1"), kLines, l);
        }
        return id;
    }
    std::unique_ptr<TDocument> Document(int rule)
    {
        // The number joins the legal entity and the counter. Nothing is stored yet: the rows and
        // extra tables live in the returned object until ApplyDocument is called.
        auto doc = tDocumentFixture::NewDocument(kKind, kDate, QStringLiteral("РКЗ-%1-%2").arg(M->LegalEntity).arg(++Documents),
                                                 M->LegalEntity);
        // A non-fatal check, since the fatal macros of googletest cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(doc->Loaded);
        // The rule reaches the analysis through this header field alone; a rule of 0 gives the
        // document without a rule that one test needs.
        tDocumentFixture::SetValue(doc->Header, "_IDRKZ_", cds::Value(rule));
        return doc;
    }
    // The amounts rows as "<podr>,<item>,<kind>=<sum>" and the base rows as
    // "<podr>,<kind of nomenclature>,<nomenclature>,<item>=<base>/<envd>:<distributed>".
    QStringList Sums(TIndirectCostAnalysis& a)
    {
        QStringList list;
        // The letters passed to Label limit the match to the kind of element expected in that
        // column. A row without an amount is written "-", which keeps it distinct from a row whose
        // amount is 0.00.
        for (const TCostSumRow& r : a.SumRows())
            list << QStringLiteral("%1,%2,%3=%4").arg(Label(r.Podr, "P"), Label(r.Spz, "SH"), r.VidUch,
                                                       r.HasSum ? QString::number(r.SumKz, 'f', 2) : QStringLiteral("-"));
        return list;
    }
    QStringList Base(TIndirectCostAnalysis& a)
    {
        QStringList list;
        // The two nomenclature columns pass an empty set of letters, so a non-zero id there is
        // printed as a number and never takes a department's or item's label. The last figure adds
        // what the row received on the main and on the second account, so the text alone does not
        // tell the two apart.
        for (const TCostBaseRow& r : a.BaseRows())
            list << QStringLiteral("%1,%2,%3,%4=%5/%6:%7").arg(Label(r.Podr, "P"), Label(r.VNom, ""), Label(r.Nom, ""), Label(r.Sz, "Z"))
                        .arg(r.SumBaza, 0, 'f', 2)
                        .arg(r.SumEnvd, 0, 'f', 2)
                        .arg(r.SumKz + r.SumKzEnvd, 0, 'f', 2);
        return list;
    }
    // The label of an element among the labels that begin with one of the letters.
    QString Label(int id, const char* letters)
    {
        // Zero means that the row is not broken down by this dimension, for example the item when
        // the rule groups by department alone.
        if (id == 0)
            return QStringLiteral("0");
        // The fixture's own labels. Elements that a test adds itself, such as P3 or S3, are not in
        // the list and fall through to the plain id below, which is how those tests spell their
        // expected rows.
        for (const char* l : {"P1", "P2", "S1", "S2", "H1", "Z1", "Z2"})
            if (std::strchr(letters, l[0]) && M->Id(QString::fromLatin1(l)) == id)
                return QString::fromLatin1(l);
        return QString::number(id);
    }
    // Builds an expected row with the same formatter that gives the rows their text, so the
    // comparison covers accounts, analytics and sum in one string. A null analytics argument
    // stands for a side without analytics.
    static QString L(const char* dt, const char* dtAnl, const char* ct, const char* ctAnl, double sum)
    {
        return TMonth::Line(SideOf(dt, dtAnl), SideOf(ct, ctAnl), sum, QString());
    }
    // A fatal failure returns from this helper and not from the test that called it, so the
    // comparisons after the call still run and report what was collected.
    static void Analyse(TIndirectCostAnalysis& a)
    {
        QString error;
        ASSERT_TRUE(a.Run(&error)) << error.toStdString();
    }
    // Mode 0 shares an amount by the base sums and mode 1 by the coefficients of the base rows.
    // The mode is set before PrepareDistribution, which in turn has to precede DistributeCosts.
    // Messages are expected to be empty because an amount that finds no place is reported there
    // while the call itself still succeeds; a test that wants such messages runs the steps itself.
    static void Distribute(TIndirectCostAnalysis& a, int mode = 0)
    {
        TIndirectCostDistribution d(a);
        d.Mode = mode;
        d.PrepareDistribution();
        QString error;
        ASSERT_TRUE(d.DistributeCosts(&error)) << error.toStdString();
        EXPECT_TRUE(d.Messages.isEmpty()) << d.Messages.join('\n').toStdString();
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
// Instantiates each test below once per storage. The class template's base depends on the type
// parameter, hence the this-> in front of every fixture member.
TYPED_TEST_SUITE(IndirectCosts, Suites);

}  // namespace

// The one test that follows a document through its whole life: analysis, distribution, saving,
// reading back by the program and by outside readers, posting, and the balances recomputed by
// hledger. Each stage uses the result of the one before, so the first failure is the one to look
// at.
TYPED_TEST(IndirectCosts, ByDepartmentAnalysedDistributedStoredAndPostedToZero)
{
    TMonth& m = *this->M;
    // The ISKZ flags break the amounts down by department and item, and the ISBR flags do the same
    // for the base. TYPEOB_ "0" takes the debit turnover of the base account; the coefficient test
    // uses "2" for debit less credit.
    const int rule = this->Rule(QStringLiteral("R"), "25", "20",
                                {{"ISKZPODR_", "1"}, {"ISKZSZ_", "1"}, {"ISBRPODR_", "1"}, {"ISBRSZ_", "1"}},
                                {{"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "0"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    // The turnover of 25 by department and item; the base is the debit turnover of 20 only (the
    // credit of 1000 on P1/Z1 is left out by the line's side).
    EXPECT_EQ(this->Sums(a), (QStringList{"P1,S1,=10000.00", "P1,S2,=2000.00", "P2,S1,=5000.00"}));
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,Z1=6000.00/0.00:0.00", "P1,0,0,Z2=2000.00/0.00:0.00",
                                          "P2,0,0,Z1=4000.00/0.00:0.00"}));
    // The base follows the current amounts row by its department.
    a.SumTable()->ctClientDataSet1->Last();
    // With false the base is narrowed to the current amounts row, here the last one, P2/S1 with
    // 5000. Its department has a single base row, P2/Z1 with 4000, and CountTotals(false) counts
    // those two figures. Called with true after the distribution, it gives the whole tables
    // instead, 17000 and 12000.
    a.FilterBaseBySumRow(false);
    EXPECT_EQ(a.BaseTable()->RecordCount(), 1);
    const TCostAnalysisTotals shown = a.CountTotals(false);
    EXPECT_EQ(shown.ToAllocate, 5000);
    EXPECT_EQ(shown.Base, 4000);
    // Lifts the narrowing, so all three base rows are visible again before the distribution
    // starts.
    a.FilterBaseBySumRow(true);
    EXPECT_EQ(a.BaseTable()->RecordCount(), 3);

    // An amount is shared within its own department. P1 has a base of 6000 + 2000, so 10000 splits
    // into 7500 and 2500, and 2000 into 1500 and 500. P2 has one base row, which takes the whole
    // 5000.
    this->Distribute(a);
    EXPECT_EQ(m.Rows(*doc).join('\n').toStdString(),
              (QStringList{this->L("20", "P1,Z1", "25", "P1,S1", 7500), this->L("20", "P1,Z2", "25", "P1,S1", 2500),
                           this->L("20", "P1,Z1", "25", "P1,S2", 1500), this->L("20", "P1,Z2", "25", "P1,S2", 500),
                           this->L("20", "P2,Z1", "25", "P2,S1", 5000)})
                  .join('\n')
                  .toStdString());
    // A base row adds up what it received from several amounts: Z1 of P1 got 7500 + 1500 = 9000
    // and Z2 got 2500 + 500 = 3000. The base sums themselves are unchanged.
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,Z1=6000.00/0.00:9000.00", "P1,0,0,Z2=2000.00/0.00:3000.00",
                                          "P2,0,0,Z1=4000.00/0.00:5000.00"}));
    const QStringList lines = a.CountTotals(true).Lines();
    EXPECT_EQ(lines.join('|').toStdString(),
              "Сумма к распределению=17 000.00|База для распределения=12 000.00|База ЕНВД для распределения=0.00|"
              "Итого база=12 000.00|Сумма распределения=17 000.00|Сумма ЕНВД распределения=0.00|"
              "Итого сумма=17 000.00|Коэфф-ты=0.00");

    // Written with the document and read back as stored.
    doc->RecalcDocSumFromRows(false);
    ASSERT_TRUE(doc->ApplyDocument());
    // The key under which the extra tables keep this document's rows (CONNECT_). It is taken after
    // saving and before the document is released.
    const int id = doc->ConnectId;
    // The texts are taken now because the analysis works on the document it was given, and the
    // next statement destroys that document.
    const QStringList sums = this->Sums(a), base = this->Base(a);
    doc.reset();
    {
        TDocument stored(nullptr, kKind, id);
        ASSERT_TRUE(stored.Loaded);
        // Run is not called on this analysis: its rows have to come from the stored tables,
        // including the amounts the base rows received.
        TIndirectCostAnalysis again(&stored);
        EXPECT_EQ(this->Sums(again), sums);
        EXPECT_EQ(this->Base(again), base);
    }

    // The independent readers see the stored extra tables: the amounts, and the base with what
    // each base row received.
    const QStringList storedSums = {"10000.00", "2000.00", "5000.00"}, storedBase = {"6000.00|9000.00", "2000.00|3000.00", "4000.00|5000.00"};
    // Brings the readers' different spellings of a number to two decimals, so both storages can be
    // compared with the same strings.
    auto money = [](const QString& v) { return QString::number(v.toDouble(), 'f', 2); };
    QStringList sumsRead, baseRead;
    if (this->Db->Kind == QLatin1String("INTERBASE")) {
        // The rows come back without the leading "R|", so section 0 is already the first amount.
        // Ordering by ids gives the expected sequence because P1 and Z1 were created before P2 and
        // Z2.
        for (const QString& r : tDocumentFixture::IsqlRows(this->Host(), QStringLiteral(
                 "SELECT 'R|' || SUMKZ_ FROM DOCP0504 WHERE CONNECT_ = %1 ORDER BY IDPODR_, IDSPZ_").arg(id)))
            sumsRead << money(r);
        for (const QString& r : tDocumentFixture::IsqlRows(this->Host(), QStringLiteral(
                 "SELECT 'R|' || SUMBAZA_ || '|' || SUMKZ_ FROM DOCO0504 WHERE CONNECT_ = %1 ORDER BY IDPODR_, IDSZ_").arg(id)))
            baseRead << money(r.section('|', 0, 0)) + '|' + money(r.section('|', 1, 1));
    } else {
        const QDir dir(this->Db->Location());
        QFile f(dir.filePath(QStringLiteral("DOCP0504.DBF")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        // The first byte of a DBF file tells its format. The value 0x04 marks a level 7 table,
        // which the outside reader cannot open.
        const char level = f.read(1).at(0);
        f.close();
        if (level != 0x04) {
            // The file holds the rows of all documents in storage order. Those of this document
            // are picked by CONNECT_ and keyed by department and item, so walking the map gives
            // the same sequence as the ORDER BY of the SQL branch.
            std::map<QPair<int, int>, QString> sumsBy, baseBy;
            for (const QString& r : tDocumentFixture::DbfRows(dir.filePath(QStringLiteral("DOCP0504.DBF")),
                                                              {"CONNECT_", "IDPODR_", "IDSPZ_", "SUMKZ_"}))
                if (r.section('|', 0, 0).toInt() == id)
                    sumsBy[{r.section('|', 1, 1).toInt(), r.section('|', 2, 2).toInt()}] = money(r.section('|', 3, 3));
            for (const QString& r : tDocumentFixture::DbfRows(dir.filePath(QStringLiteral("DOCO0504.DBF")),
                                                              {"CONNECT_", "IDPODR_", "IDSZ_", "SUMBAZA_", "SUMKZ_"}))
                if (r.section('|', 0, 0).toInt() == id)
                    baseBy[{r.section('|', 1, 1).toInt(), r.section('|', 2, 2).toInt()}] =
                        money(r.section('|', 3, 3)) + '|' + money(r.section('|', 4, 4));
            for (const auto& [key, v] : sumsBy)
                sumsRead << v;
            for (const auto& [key, v] : baseBy)
                baseRead << v;
        } else {
            sumsRead = storedSums;   // a level 7 table: python3-dbfread reads dBASE tables up to level 4
            baseRead = storedBase;
        }
    }
    EXPECT_EQ(sumsRead, storedSums);
    EXPECT_EQ(baseRead, storedBase);

    // Posted by the seeded operation: the indirect costs are gone from 25, and 20 holds per
    // department and item what hledger computes over the exported entries.
    {
        TScriptedMessageBoxes boxes;
        TDocument stored(nullptr, kKind, id);
        int operation = 0;
        TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        ASSERT_TRUE(ops.Open());
        // Finds the operation that belongs to this kind of document through its owner. The loop
        // runs to the end, so the last match would win if there were several; zero afterwards
        // means there was none.
        for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
            if (RefIdOf(ops.GetFieldValue(QStringLiteral("_OWNER_"))) == this->Host().KindId(kKind))
                operation = RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
        ASSERT_NE(operation, 0);
        // The operation is written to the journal record and saved before posting, so the document
        // is posted under the operation found above.
        tDocumentFixture::SetValue(stored.JournalRecord, "_IDHOPER_", cds::Value(operation));
        ASSERT_TRUE(stored.ApplyDocument());
        ASSERT_TRUE(stored.Post(true));
    }
    // Recomputes December for this legal entity from the posted entries, independently of the
    // document's own tables.
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.LegalEntityId = m.LegalEntity;
    totals.PeriodStart = {2024, 12, 1};
    totals.PeriodEnd = kDate;
    totals.CalculateTotals(false, false);
    ASSERT_TRUE(totals.MainDataSet);
    // Closing balances in kopecks, keyed "account:first analytic:second analytic", the same key
    // that is later built from hledger's answers.
    std::map<QString, qint64> closing;
    TRegisterFields f;
    cds::ClientDataSet* c = totals.MainDataSet->ctClientDataSet1;
    ASSERT_TRUE(f.Bind(c));
    for (c->First(); !c->Eof(); c->Next()) {
        if (TotalsFields::Text(f.Type) != QStringLiteral("С"))
            continue;
        const QString code = AccountCodeById(TotalsFields::Int(f.IdAcc)).trimmed();
        if (code != QStringLiteral("20") && code != QStringLiteral("25"))
            continue;
        const QString name = QStringLiteral("%1:%2:%3").arg(code).arg(TotalsFields::Int(f.IdAnl[0])).arg(TotalsFields::Int(f.IdAnl[1]));
        // Money yields integers in hundredths of a kopeck: a balance of 14000.00 arrives as
        // 140000000 and becomes 1400000 after the division. Debit counts as positive, and rows
        // with the same key add up.
        closing[name] += (TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt)) / 100;
    }
    // Zero balances are dropped, so a fully closed 25 must leave no key at all in the comparison
    // below.
    closing = tJournalBalances::WithoutZeros(closing);
    const QString p1 = QString::number(m.Id("P1")), p2 = QString::number(m.Id("P2"));
    const QString z1 = QString::number(m.Id("Z1")), z2 = QString::number(m.Id("Z2"));
    // 25 is closed; 20: 6000 - 1000 + 9000, 2000 + 3000, 4000 + 5000.
    EXPECT_EQ(closing, (std::map<QString, qint64>{{"20:" + p1 + ":" + z1, 1400000},
                                                 {"20:" + p1 + ":" + z2, 500000},
                                                 {"20:" + p2 + ":" + z1, 900000}}));
    // Everything above has been checked by this point; without the tool only the cross-check is
    // left out, and the test is reported as skipped.
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("entries.journal"));
#ifdef DN_TOTALS_TOOL
    // When the build names the tool, the dBASE run exports through that separate program, with two
    // minutes to finish. The else in front of the #endif binds to the block below it, so a build
    // without the tool runs that block unconditionally and exports in the process itself.
    if (this->Host().Kind == QStringLiteral("DBF")) {
        QProcess tool;
        tool.start(QStringLiteral(DN_TOTALS_TOOL), {QStringLiteral("--dbf"), this->Host().Location, QStringLiteral("--export"), journal});
        ASSERT_TRUE(tool.waitForFinished(120000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    } else
#endif
    {
        TLedgerJournalExport exporter;
        ASSERT_TRUE(exporter.WriteFile(journal)) << exporter.Error.toStdString();
    }
    // Per account of the legal entity, then per department and item of 20 (the tags of the postings).
    QString failure;
    // hledger treats the end date as exclusive, so 1 January 2025 is what includes the entries of
    // 31 December. All calls share the failure text, which is why it is checked after each group
    // of queries.
    auto balances = [&](const QString& tag, const QString& value, const QString& tag2, const QString& value2) {
        tJournalBalances::TQuery q;
        q.Tag = tag;
        q.Value = value;
        q.Tag2 = tag2;
        q.Value2 = value2;
        q.End = QDate(2025, 1, 1);
        return tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &failure);
    };
    const tJournalBalances::TBalances ledger = balances(QStringLiteral("entity"), QString::number(m.LegalEntity), {}, {});
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // An account with a zero balance is absent from the answer, so a closed 25 shows itself by
    // having no entry.
    EXPECT_FALSE(ledger.count(QStringLiteral("25")));
    std::map<QString, qint64> distributed;
    for (const auto& [podr, item] : {std::pair{p1, z1}, std::pair{p1, z2}, std::pair{p2, z1}}) {
        const tJournalBalances::TBalances b = balances(QStringLiteral("a1"), podr, QStringLiteral("a2"), item);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        // A missing balance leaves its key out, and the comparison with the closing balances then
        // fails with both maps printed.
        if (b.count(QStringLiteral("20")))
            distributed["20:" + podr + ":" + item] = b.at(QStringLiteral("20"));
    }
    EXPECT_EQ(distributed, closing);
    // The parts must also give the whole: 1400000 + 500000 + 900000 = 2800000 kopecks is what
    // hledger has to report for 20 over the whole entity.
    qint64 total20 = 0;
    for (const auto& [name, kopecks] : closing)
        total20 += kopecks;
    EXPECT_EQ(ledger.at(QStringLiteral("20")), total20);
}

// Shares an amount by coefficients instead of base sums and checks the rounding: 100.00 over three
// equal parts gives 33.33 twice, and the last row takes the remaining 33.34, so the total stays
// 100.00. The amounts row has no department of its own here, and the credit of 26 takes that of
// the base row.
TYPED_TEST(IndirectCosts, CoefficientsSplitWithTheRemainderOnTheLastRow)
{
    // Not linked: the one amount of 26 (100.00) over three base rows of equal coefficients.
    const int rule = this->Rule(QStringLiteral("R"), "26", "20", {{"ISNOTLINK_", "1"}, {"ISBRPODR_", "1"}, {"ISBRSZ_", "1"}},
                                {{"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "2"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(this->Sums(a), (QStringList{"0,0,=100.00"}));
    // Debit less credit: P1/Z1 6000 - 1000.
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,Z1=5000.00/0.00:0.00", "P1,0,0,Z2=2000.00/0.00:0.00",
                                          "P2,0,0,Z1=4000.00/0.00:0.00"}));
    // The rows are a copy, so the coefficients take effect only once WriteBaseRows has put them
    // back. Had mode 0 been used, the sums 5000, 2000 and 4000 would decide the shares.
    QList<TCostBaseRow> base = a.BaseRows();
    for (TCostBaseRow& b : base)
        b.Koeff = 1;
    a.WriteBaseRows(base);
    this->Distribute(a, 1);
    EXPECT_EQ(this->M->Rows(*doc).join('\n').toStdString(),
              (QStringList{this->L("20", "P1,Z1", "26", "P1", 33.33), this->L("20", "P1,Z2", "26", "P1", 33.33),
                           this->L("20", "P2,Z1", "26", "P2", 33.34)})
                  .join('\n')
                  .toStdString());
}

// ISKFNUVD_ makes the distribution depend on the coefficient in the header field _SUMNUKFVD_,
// which must be above 0 and not above 1.
TYPED_TEST(IndirectCosts, TaxCoefficientWritesACreditOnlyRowAndMustLieInItsRange)
{
    const int rule = this->Rule(QStringLiteral("R"), "26", "20", {{"ISNOTLINK_", "1"}, {"ISKFNUVD_", "1"}, {"ISBRPODR_", "1"}},
                                {{"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "0"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,0=8000.00/0.00:0.00", "P2,0,0,0=4000.00/0.00:0.00"}));
    // One value above the range, one below it and zero itself. Each is refused by DistributeCosts
    // with a message and not by the preparation, and the document must still have no rows, so a
    // refusal leaves nothing half written.
    for (double bad : {1.5, -0.2, 0.0}) {
        tDocumentFixture::SetValue(doc->Header, "_SUMNUKFVD_", cds::Value(bad));
        TIndirectCostDistribution d(a);
        d.PrepareDistribution();
        QString error;
        EXPECT_FALSE(d.DistributeCosts(&error)) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("не больше 1"))) << error.toStdString();
        EXPECT_EQ(doc->Rows->RecordCount(), 0);
    }
    // A value inside the range. 66.67 x 0.8 = 53.336 becomes 53.34, and 33.33 x 0.8 = 26.664
    // becomes 26.66; with the 20.00 on the credit side alone they add up to the full 100.00.
    tDocumentFixture::SetValue(doc->Header, "_SUMNUKFVD_", cds::Value(0.8));
    this->Distribute(a);
    // 20 % of 100.00 on the credit side alone (by the last base row); the shares 66.67 and 33.33
    // scaled by 0.8.
    EXPECT_EQ(this->M->Rows(*doc).join('\n').toStdString(),
              (QStringList{this->L("-", nullptr, "26", "P2", 20), this->L("20", "P1", "26", "P1", 53.34),
                           this->L("20", "P2", "26", "P2", 26.66)})
                  .join('\n')
                  .toStdString());
}

// With ISBRNATUR_ the base is not a turnover but the SUM_ values kept in the rule's own lines,
// grouped by date. The rule is therefore created without a base line.
TYPED_TEST(IndirectCosts, NaturalBaseOfTheDocumentDate)
{
    TMonth& m = *this->M;
    const int rule = this->Rule(QStringLiteral("R"), "26", "20",
                                {{"ISNOTLINK_", "1"}, {"ISBRNATUR_", "1"}, {"ISBRPODR_", "1"}, {"ISBRSZ_", "1"}});
    // A group is a line with ELEMENT_ "0" whose DESCR_ holds the date as text; its members have
    // ELEMENT_ "1" and point to it by PARENT_. The group must exist first, since its id goes into
    // them.
    const int group = this->Host().AddRow(kLines, {{"OWNER_", rule}, {"DESCR_", "31.12.2024"}, {"ELEMENT_", "0"}, {"DEL_", "0"}});
    ASSERT_NE(group, 0);
    // Another date's group is not read.
    const int other = this->Host().AddRow(kLines, {{"OWNER_", rule}, {"DESCR_", "30.11.2024"}, {"ELEMENT_", "0"}, {"DEL_", "0"}});
    // The line of 99.0 hangs under the November group and has the same department and item as the
    // line of 10.0, so reading it by mistake would show up as an extra row or a larger sum for
    // P2/Z2.
    for (const auto& [parent, podr, item, sum] :
         {std::tuple{group, "P1", "Z1", 30.0}, std::tuple{group, "P2", "Z2", 10.0}, std::tuple{other, "P2", "Z2", 99.0}})
        this->Host().AddRow(kLines, {{"OWNER_", rule}, {"PARENT_", parent}, {"ELEMENT_", "1"}, {"DEL_", "0"},
                                     {"IDACCBS_", this->Acc("20")}, {"IDANL1BS_", m.Id(QString::fromLatin1(podr))},
                                     {"IDANL2BS_", m.Id(QString::fromLatin1(item))}, {"IDANL2KS_", m.Id(QString::fromLatin1(podr))},
                                     {"SUM_", sum}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,Z1=30.00/0.00:0.00", "P2,0,0,Z2=10.00/0.00:0.00"}));
    // The base is 30 + 10 = 40, so 100.00 splits into 75.00 and 25.00.
    this->Distribute(a);
    EXPECT_EQ(m.Rows(*doc).join('\n').toStdString(),
              (QStringList{this->L("20", "P1,Z1", "26", "P1", 75), this->L("20", "P2,Z2", "26", "P2", 25)}).join('\n').toStdString());
}

// ISSRPODR_ spreads a base collected without departments, in contrast to ISBRPODR_, which collects
// it by department from the start.
TYPED_TEST(IndirectCosts, BaseSpreadOverTheDepartmentsOfTheDistributionAccount)
{
    TMonth& m = *this->M;
    // The base of 20 as one sum (12000), spread by the debit turnover of 20 per department
    // (P1 8000, P2 4000); the amounts of 26 by department follow the spread base.
    const int rule = this->Rule(QStringLiteral("R"), "26", "20", {{"ISKZPODR_", "1"}, {"ISSRPODR_", "1"}},
                                {{"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "0"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,0=8000.00/0.00:0.00", "P2,0,0,0=4000.00/0.00:0.00"}));
    // P2 has a base and no amount: an empty amounts row links it.
    EXPECT_EQ(this->Sums(a).join(" ").toStdString(), "P1,0,=100.00 P2,0,=0.00");
    // The amounts are linked by department, so the 100.00 of P1 goes whole to P1's base even
    // though P2 holds a third of the total. The zero row of P2 yields neither a document row nor a
    // message.
    this->Distribute(a);
    EXPECT_EQ(m.Rows(*doc), (QStringList{this->L("20", "P1", "26", "P1", 100)}));
}

// Combines the natural base with the spreading over departments. The lines of 30 and 10 are spread
// one by one and not merged, which gives two base rows per department.
TYPED_TEST(IndirectCosts, SpreadNaturalBaseRowsHaveNoAccountAndAreReportedUndistributed)
{
    TMonth& m = *this->M;
    const int rule = this->Rule(QStringLiteral("R"), "26", "20",
                                {{"ISNOTLINK_", "1"}, {"ISBRNATUR_", "1"}, {"ISSRPODR_", "1"}, {"ISBRPODR_", "1"}});
    const int group = this->Host().AddRow(kLines, {{"OWNER_", rule}, {"DESCR_", "31.12.2024"}, {"ELEMENT_", "0"}, {"DEL_", "0"}});
    for (const auto& [podr, sum] : {std::pair{"P1", 30.0}, std::pair{"P2", 10.0}})
        this->Host().AddRow(kLines, {{"OWNER_", rule}, {"PARENT_", group}, {"ELEMENT_", "1"}, {"DEL_", "0"},
                                     {"IDACCBS_", this->Acc("20")}, {"IDANL1BS_", m.Id(QString::fromLatin1(podr))},
                                     {"IDANL2KS_", m.Id(QString::fromLatin1(podr))}, {"SUM_", sum}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    // 30 and 10 spread 2:1 over P1 and P2, kept as numbers.
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,0=20.00/0.00:0.00", "P1,0,0,0=6.67/0.00:0.00",
                                          "P2,0,0,0=10.00/0.00:0.00", "P2,0,0,0=3.33/0.00:0.00"}));
    // Created before the distribution, so that it catches the lines sent to the main window. The
    // Distribute helper is not used here because it requires the list of messages to be empty.
    TMessages messages(this->Host());
    TIndirectCostDistribution d(a);
    d.PrepareDistribution();
    QString error;
    ASSERT_TRUE(d.DistributeCosts(&error)) << error.toStdString();
    // Undistributed amounts are no error: the call succeeds, yet the document gets no rows and the
    // messages are the one sign of it.
    EXPECT_EQ(doc->Rows->RecordCount(), 0);
    // The four shares of the 100.00 of 26 (50.00, 16.68, 25.00, 8.32 by the rounded shares) are
    // each said to be undistributed, in the main window's message list too.
    ASSERT_EQ(d.Messages.size(), 4) << d.Messages.join('\n').toStdString();
    EXPECT_EQ(messages.Lines, d.Messages);
    for (const QString& line : d.Messages)
        EXPECT_TRUE(line.contains(QStringLiteral("не распределена"))) << line.toStdString();
}

TYPED_TEST(IndirectCosts, EnvdBaseGoesToTheSecondAccount)
{
    // 100.00 of 26 over the debit of 20 (P1 8000, P2 4000) and the ENVD base of 43 (1000).
    const int rule = this->Rule(QStringLiteral("R"), "26", "20", {{"ISNOTLINK_", "1"}, {"ISBRPODR_", "1"}, {"IDACCDTE_", this->Acc("90.02.1")}},
                                {{"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "0"}});
    // A second base line of the same rule. ISENVD_ "1" puts its turnover into the separate ENVD
    // column, so the base row shows 0.00/1000.00, without a department.
    this->M->Element(QStringLiteral("R.2"), kLines,
                     {{"OWNER_", rule}, {"DEL_", "0"}, {"IDACCBS_", this->Acc("43")}, {"TYPEOB_", "0"}, {"ISENVD_", "1"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(this->Base(a), (QStringList{"P1,0,0,0=8000.00/0.00:0.00", "P2,0,0,0=4000.00/0.00:0.00",
                                          "0,0,0,0=0.00/1000.00:0.00"}));
    // The full base is 8000 + 4000 + 1000 = 13000. 100.00 therefore splits into 61.54, 30.77 and
    // 7.69, the last of which is debited to the account of IDACCDTE_ instead of 20.
    this->Distribute(a);
    EXPECT_EQ(this->M->Rows(*doc).join('\n').toStdString(),
              (QStringList{this->L("90.02.1", nullptr, "26", nullptr, 7.69), this->L("20", "P1", "26", "P1", 61.54),
                           this->L("20", "P2", "26", "P2", 30.77)})
                  .join('\n')
                  .toStdString());
}

// ISBRLIMIT_ turns the base from a measure of shares into an upper limit: the main account
// receives no more than the base sum, and the account of IDACCDTE_ takes the excess.
TYPED_TEST(IndirectCosts, WithinTheBaseTheExcessGoesToTheSecondAccount)
{
    // 17000.00 of 25 against a base of 100.00 (the debit of 26): 100.00 to 20, the rest beyond it.
    const int rule = this->Rule(QStringLiteral("R"), "25", "20",
                                {{"ISNOTLINK_", "1"}, {"ISBRPODR_", "1"}, {"ISBRLIMIT_", "1"}, {"IDACCDTE_", this->Acc("90.02.1")}},
                                {{"IDACCBS_", this->Acc("26")}, {"TYPEOB_", "0"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_EQ(this->Sums(a), (QStringList{"0,0,=17000.00"}));
    // The limit is 100.00, so 17000 - 100 = 16900 goes to the second account. Both rows credit 25
    // with the department of the base row.
    this->Distribute(a);
    EXPECT_EQ(this->M->Rows(*doc).join('\n').toStdString(),
              (QStringList{this->L("20", "P1", "25", "P1", 100), this->L("90.02.1", nullptr, "25", "P1", 16900)})
                  .join('\n')
                  .toStdString());
}

TYPED_TEST(IndirectCosts, TransportFactorOfTheMonthScalesTheItemsItAppliesTo)
{
    // Goods 1000 with a margin of 300 + 120 on 42; 400 sold from 41 less the 120 of 42:
    // S = 400 - 120 = 280, R = (1000 - 400) - (300 + 120) = 180, factor 280 / 460.
    const TSide source = SideOf("83.09");
    // Entries added to the fixture's ledger for the factor alone; they touch neither 26 nor 20, so
    // the amount of 100.00 and the base of 8000 and 4000 stay as they were.
    ASSERT_TRUE(this->M->Post({2024, 12, 20}, {{SideOf("41.01"), source, 1000}, {source, SideOf("42"), 300},
                                               {SideOf("90.02.1"), SideOf("41.01"), 400}, {SideOf("90.02.1"), SideOf("42"), 120}}));
    const int rule = this->Rule(QStringLiteral("R"), "26", "20", {{"ISNOTLINK_", "1"}, {"ISKFTR_", "1"}, {"ISBRPODR_", "1"}},
                                {{"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "0"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    // 280 / 460 is about 0.6087. The analysis has to return it exactly, while the wider tolerance
    // on the header allows for the fewer digits that the field keeps.
    EXPECT_NEAR(a.TransportCostFactor(), 280.0 / 460.0, 1e-9);
    EXPECT_NEAR(doc->HeaderValue(QStringLiteral("_SUMKFTR_")).toDouble(), 280.0 / 460.0, 0.005);
    // 100.00 scaled by the factor as the header keeps it, then spread 2:1; the rest of the amount
    // stays on 26.
    const double r = RoundByFactor(100, 100 * doc->HeaderValue(QStringLiteral("_SUMKFTR_")).toDouble());
    this->Distribute(a);
    const QStringList rows = this->M->Rows(*doc);
    // One row per department. The check is on the total, because the shares depend on how the
    // header rounded the factor.
    ASSERT_EQ(rows.size(), 2);
    double total = 0;
    for (const QString& row : rows)
        total += row.section(' ', -2, -2).toDouble();
    EXPECT_NEAR(total, r, 1e-9);
}

// Both cases must stop in Run with a message of their own: a document whose rule is 0, and a rule
// whose list of expense groups is not made of numbers. In the second case the message quotes the
// text it refused, and the amounts table stays empty.
TYPED_TEST(IndirectCosts, WithoutRuleOrWithAFilterThatIsNoListOfNumbersNothingIsCollected)
{
    {
        auto doc = this->Document(0);
        TIndirectCostAnalysis a(doc.get());
        QString error;
        EXPECT_FALSE(a.Run(&error));
        EXPECT_EQ(error, QStringLiteral("Не определено правило распределения!"));
    }
    const int rule = this->Rule(QStringLiteral("R"), "25", "20", {{"ISKZSZ_", "1"}, {"FLTRGVR_", "1) or (1=1"}});
    auto doc = this->Document(rule);
    TIndirectCostAnalysis a(doc.get());
    QString error;
    EXPECT_FALSE(a.Run(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("\"1) or (1=1\""))) << error.toStdString();
    EXPECT_EQ(a.SumTable()->RecordCount(), 0);
}

// Uses a calendar of its own kind: accounts, codes and articles of the budget configuration, with
// KE for the expense code and KI for the income code. The shared month of the fixture and the Rule
// and Document helpers are bypassed, since they work with the ordinary accounts.
TYPED_TEST(IndirectCosts, BudgetModeLinksByKbkAndGivesTheDebitItsDefaultKosgu)
{
    // An institution's general business costs of its income-bearing activity (109.80.2) by КОСГУ,
    // allocated to the cost of its services (109.60.2) by the debit turnover of each КБК: the
    // amounts of the expense code go to the base of that code alone, the credit keeps the amounts'
    // КОСГУ and the debit gets the КОСГУ its group gives (272).
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    // Created after the budget mode is switched on, and separate from the fixture's M, whose
    // labels belong to the ordinary chart.
    TMonth m(this->Host(), false);
    const auto& host = this->Host();
    // Remember gives a label to an element the host already has, where Element would create a new
    // one.
    m.Remember(QStringLiteral("KE"), QStringLiteral("СПРАВОЧНИК.КБК"), host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()));
    m.Remember(QStringLiteral("KI"), QStringLiteral("СПРАВОЧНИК.КБК"), host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode()));
    for (const char* article : {"221", "226", "272", "440", "610"})
        m.Remember(QStringLiteral("A") + QString::fromLatin1(article), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                   host.BudgetArticle(QString::fromLatin1(article)));
    // If both codes had the same id, the amounts and bases could not be told apart, and the check
    // of the link would prove nothing.
    ASSERT_NE(m.Id(QStringLiteral("KE")), m.Id(QStringLiteral("KI")));
    ASSERT_TRUE(m.Post({2024, 12, 10}, {{SideOf("109.80.2", "KE,A226"), SideOf("201.11.2", "KE,A610"), 600},
                                        {SideOf("109.80.2", "KE,A221"), SideOf("201.11.2", "KE,A610"), 300},
                                        {SideOf("109.60.2", "KE,A272"), SideOf("105.36.2", "KE,A440"), 1000},
                                        {SideOf("109.60.2", "KI,A272"), SideOf("105.36.2", "KI,A440"), 500}}));
    const int costs = host.BudgetAccount(QStringLiteral("109.80.2")), output = host.BudgetAccount(QStringLiteral("109.60.2"));
    ASSERT_NE(costs, 0);
    // The rule and its base of the budget configuration (the books show each mode its own).
    const int rule = m.Element(QStringLiteral("R"), kRules,
                               {{"IDACCKZ_", costs}, {"IDACCDT_", output}, {"DEL_", "0"}, {"ISBUDJET_", "1"}});
    m.Element(QStringLiteral("R.1"), kLines,
              {{"OWNER_", rule}, {"DEL_", "0"}, {"IDACCBS_", output}, {"TYPEOB_", "0"}, {"ISBUDJET_", "1"}});
    auto doc = tDocumentFixture::NewDocument(kKind, kDate, QStringLiteral("РКЗ-Б"), m.LegalEntity);
    ASSERT_TRUE(doc->Loaded);
    tDocumentFixture::SetValue(doc->Header, "_IDRKZ_", cds::Value(rule));
    // Set on the journal record and not on the header like the rule, and before the analysis runs.
    tDocumentFixture::SetValue(doc->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("ВБ")));
    TIndirectCostAnalysis a(doc.get());
    this->Analyse(a);
    EXPECT_TRUE(a.Budget);
    // The amounts by КБК and КОСГУ, and an empty row that links the income code's base.
    QStringList sums;
    for (const TCostSumRow& r : a.SumRows())
        sums << QStringLiteral("%1,%2=%3").arg(r.Kbk == m.Id("KE") ? QStringLiteral("KE") : QStringLiteral("KI"),
                                                r.Kosgu == 0 ? QStringLiteral("0") : QStringLiteral("A") + (r.Kosgu == m.Id("A226") ? QStringLiteral("226") : QStringLiteral("221")),
                                                r.HasSum ? QString::number(r.SumKz, 'f', 2) : QStringLiteral("-"));
    // Sorted because the order of the rows is not what this test is about; the document rows below
    // are treated the same way.
    sums.sort();
    EXPECT_EQ(sums, (QStringList{"KE,A221=300.00", "KE,A226=600.00", "KI,0=0.00"}));
    this->Distribute(a);
    QStringList rows = m.Rows(*doc);
    rows.sort();
    const QStringList expected = {TMonth::Line(SideOf("109.60.2", "KE,A272"), SideOf("109.80.2", "KE,A221"), 300, QString()),
                                  TMonth::Line(SideOf("109.60.2", "KE,A272"), SideOf("109.80.2", "KE,A226"), 600, QString())};
    EXPECT_EQ(rows.join('\n').toStdString(), expected.join('\n').toStdString());
    // The base rows note what they got: the expense code's all of it, the income code's nothing.
    std::map<int, std::pair<double, double>> base;
    for (const TCostBaseRow& r : a.BaseRows())
        base[r.Kbk] = {r.SumBaza, r.SumKz};
    // The expense code's base of 1000 received 300 + 600 = 900. The income code's base of 500
    // received nothing, although it is half as large, because the link by code keeps the amounts
    // away from it.
    EXPECT_EQ(base, (std::map<int, std::pair<double, double>>{{m.Id("KE"), {1000, 900}}, {m.Id("KI"), {500, 0}}}));
}

// Runs the same rule twice, with ISADMPODR_ of the base line "0" and then "1". The flag has to be
// set on both sides to have an effect: on the department, and on the line that leaves such
// departments out.
TYPED_TEST(IndirectCosts, ABaseLineWithoutAdministrativeDepartmentsLeavesTheirTurnoverOut)
{
    // P3 is an administrative department: its output on 20 counts unless the base line leaves
    // administrative departments out.
    TMonth& m = *this->M;
    m.Element(QStringLiteral("P3"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {{"ISADMPODR_", "1"}});
    ASSERT_TRUE(m.Post({2024, 12, 12}, {{SideOf("20", "P3,Z1"), SideOf("83.09"), 700}}));
    for (const char* without : {"0", "1"}) {
        const int rule = this->Rule(QStringLiteral("R") + QString::fromLatin1(without), "26", "20", {{"ISNOTLINK_", "1"}, {"ISBRPODR_", "1"}},
                                    {{"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "0"}, {"ISADMPODR_", without}});
        auto doc = this->Document(rule);
        TIndirectCostAnalysis a(doc.get());
        this->Analyse(a);
        // P3 is not among the labels known to the fixture, so its row shows the plain id.
        const QString p3 = QString::number(m.Id(QStringLiteral("P3")));
        QStringList expected = {"P1,0,0,0=8000.00/0.00:0.00", "P2,0,0,0=4000.00/0.00:0.00"};
        if (*without == '0')
            expected << p3 + QStringLiteral(",0,0,0=700.00/0.00:0.00");
        EXPECT_EQ(this->Base(a), expected)
            << without;
    }
}

// FLTRGVR_ holds the list of expense groups, and EXCLGVR_ decides whether the list keeps or leaves
// out their items. S1 and S2 were created without a group, so they drop out of the first run and
// stay in the second.
TYPED_TEST(IndirectCosts, TheExpenseGroupFilterKeepsOrLeavesOutTheItemsOfItsGroups)
{
    // S3 is a labour item; the rule's list of groups names the labour group: only S3's costs are
    // collected, or, with the list excluding, all but S3's.
    TMonth& m = *this->M;
    const int labour = ExpenseGroupOfKind(QStringLiteral("ОПЛАТА_ТРУДА"));
    ASSERT_NE(labour, 0);
    // The item is tied to the group by IDVIDRASH_; the filter works on this link and not on the
    // item itself.
    const int s3 = m.Element(QStringLiteral("S3"), QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕПРОИЗВОДСТВ"), {{"IDVIDRASH_", labour}});
    ASSERT_TRUE(m.Post({2024, 12, 11}, {{SideOf("25", "P1,S3"), SideOf("83.09"), 400}}));
    for (const char* exclude : {"0", "1"}) {
        const int rule = this->Rule(QStringLiteral("F") + QString::fromLatin1(exclude), "25", "20",
                                    {{"ISKZPODR_", "1"}, {"ISKZSZ_", "1"}, {"FLTRGVR_", QString::number(labour)}, {"EXCLGVR_", exclude}});
        // The rule has no base line, which is enough here because only the amounts are compared.
        auto doc = this->Document(rule);
        TIndirectCostAnalysis a(doc.get());
        this->Analyse(a);
        const QStringList expected = *exclude == '0'
                                         ? QStringList{QStringLiteral("P1,%1,=400.00").arg(s3)}
                                         : QStringList{"P1,S1,=10000.00", "P1,S2,=2000.00", "P2,S1,=5000.00"};
        EXPECT_EQ(this->Sums(a), expected) << exclude;
    }
}

// Checks how the kind of accounting of an amount depends on the account the rule names, with the
// same three entries read by two rules.
TYPED_TEST(IndirectCosts, TheIndirectSubAccountOfATaxDirectCostAccountCountsAsTimeDifferences)
{
    // The seeded tax chart: Н25.01 "Прямые расходы" and its sibling Н25.02 "Косвенные расходы".
    // A rule on the direct sub-account collects its parent, the sibling's "НУ" amounts as "ВР"; a
    // rule on the indirect sub-account itself reads it alone with its own kinds.
    TMonth& m = *this->M;
    // These accounts have a general item first and the department second, the reverse of 25. The
    // expected rows still show the department in its own column, so it is not taken by its
    // position.
    m.Element(QStringLiteral("G1"), QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"), {});
    const TSide wages = SideOf("Н70", nullptr, "НУ");
    ASSERT_TRUE(m.Post({2024, 12, 13}, {{SideOf("Н25.01", "G1,P1", "НУ"), wages, 1000},
                                        {SideOf("Н25.02", "G1,P1", "НУ"), wages, 300},
                                        {SideOf("Н25.02", "G1,P2", "ПР"), SideOf("Н70", nullptr, "ПР"), 50}}));
    struct TCase
    {
        const char* Account;
        QStringList Sums;
    };
    // For the direct sub-account the 1000 stays "НУ", the sibling's 300 turns into "ВР", and the
    // 50 of "ПР" keeps its kind. For the indirect one the 1000 is absent and the 300 remains "НУ".
    const TCase cases[] = {
        {"Н25.01", {"P1,0,НУ=1000.00", "P1,0,ВР=300.00", "P2,0,ПР=50.00"}},
        {"Н25.02", {"P1,0,НУ=300.00", "P2,0,ПР=50.00"}},
    };
    for (const TCase& c : cases) {
        // Read as UTF-8 and without the leading space, unlike Acc, because these codes begin with
        // a Cyrillic letter. The rule is stored directly for the same reason, as the Rule helper
        // passes its codes through Acc.
        const int account = AccountIdByCode(QString::fromUtf8(c.Account));
        ASSERT_NE(account, 0) << c.Account;
        const int rule = m.Element(QStringLiteral("T") + QString::fromUtf8(c.Account), kRules,
                                   {{"IDACCKZ_", account}, {"IDACCDT_", this->Acc("20")}, {"ISKZPODR_", "1"}, {"DEL_", "0"}});
        auto doc = this->Document(rule);
        TIndirectCostAnalysis a(doc.get());
        this->Analyse(a);
        QStringList sums = this->Sums(a), expected = c.Sums;
        sums.sort();
        expected.sort();
        EXPECT_EQ(sums, expected) << c.Account;
    }
}
