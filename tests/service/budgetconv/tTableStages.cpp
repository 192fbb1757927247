// The table stages of the budget chart conversion on both storage kinds: each replaces by
// set-based statements, refuses with its message, and a finished stage is recorded with the
// database and never run twice; a stage that fails is undone whole and the next run goes on
// from it.

#include "tConvFixture.h"

#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/registers/uRegister.h"
#include "core/references/uRefValues.h"

#include <functional>
#include <map>

#include <stdexcept>

using namespace tConv;

namespace tTableStages {

// These are catalogue keys, not physical table names. Read and AddRow take them as they stand,
// while raw SQL needs the table's CODE_ from the dictionary, as Operations() looks it up.
const QString kJournal = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
const QString kTotals = QStringLiteral("РЕГИСТР.БУХИТОГИ");
const QString kOperations = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");

// The balances of the materials register at the date per material, account, source of finance,
// warehouse and person: "quantity|sum".
std::map<QString, QString> StockBalances(const QDate& date)
{
    // Keys whose quantity and sum are both zero are left out at the end, so an empty map means
    // that nothing remains at the date. PostedDocumentsGiveTheBalancesBack relies on this when it
    // checks that a stage has taken the balances away.
    std::map<QString, QString> out;
    TRegister reg(nullptr, false, false, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    TRegisterOb moves(nullptr, false, false, -1, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    reg.Movements = moves.MainDataSet;
    // The && chain stops at the first missing data set, so Open is not called through a null
    // pointer. ASSERT_TRUE cannot be used in a function that returns a value, hence the
    // expectation here and the separate null check with its early return.
    EXPECT_TRUE(reg.MainDataSet && reg.Movements && reg.Movements->Open() && reg.MainDataSet->Open());
    if (!reg.MainDataSet || !reg.Movements)
        return out;
    // The movements are put in _CONNECT_ order before the loop starts to look up the movements
    // card by card.
    reg.Movements->SetIndexFields(QStringLiteral("_CONNECT_"));
    TDnDataSet* set = reg.MainDataSet;
    std::map<QString, std::pair<double, double>> sums;
    for (set->ctClientDataSet1->First(); !set->ctClientDataSet1->Eof(); set->ctClientDataSet1->Next()) {
        // The order matters: the movements of the current card are found first, its balances at
        // the date are calculated from them, and then the results are read from the same row as
        // _ECOL_ and _ESUMSEB_. The cursor must stay on the card until both have been added to the
        // sums.
        reg.FindCardMovements(true);
        reg.CalcCardBalances(true, false, QDate(), date);
        QStringList key;
        // The values are trimmed so that padding blanks in a stored text field cannot split one
        // key into two or make the maps before and after the run differ.
        for (const char* k : {"_IDNOM_", "_IDACC_", "_IFIN_", "_IDSCLAD_", "_IDMOL_"})
            key << set->GetFieldValue(QLatin1String(k)).toString().trimmed();
        // The binding is a reference into the map: a new key starts at 0 and 0, and further cards
        // with the same five values add to the same pair.
        auto& [col, sum] = sums[key.join(QLatin1Char('|'))];
        col += set->GetFieldValue(QStringLiteral("_ECOL_")).toDouble();
        sum += set->GetFieldValue(QStringLiteral("_ESUMSEB_")).toDouble();
    }
    // Changes still pending in the card set are dropped, because this function only measures the
    // register and must not leave calculated figures to be saved.
    set->CancelUpdates();
    // The figures become text with a fixed number of decimals, so two maps can be compared with ==
    // without tripping over tiny floating-point differences. A card of 2.5 pieces worth 31.25
    // gives "2.500|31.25".
    for (const auto& [key, v] : sums)
        if (v.first != 0 || v.second != 0)
            out[key] = QStringLiteral("%1|%2").arg(v.first, 0, 'f', 3).arg(v.second, 0, 'f', 2);
    return out;
}

// The fixed assets' state at the date per asset, account and source of finance, from the last
// history row of each card on or before it: "quantity|book value".
std::map<QString, QString> AssetBalances(const QDate& date)
{
    QHash<int, QStringList> cards;   // card -> key
    // Read gives a row as its fields joined with "|" in the order asked for. Section 0 is the
    // card's id, and the remaining three fields are the key that the sums are grouped by.
    // Warehouse and person are not in it, so a change of place alone would not show in this
    // comparison.
    for (const QString& row : Read(QStringLiteral("РЕГИСТР.ОС"), QString(), {"ID_", "IDNOM_", "IDACC_", "IFIN_"}))
        cards.insert(row.section(QLatin1Char('|'), 0, 0).toInt(), row.split(QLatin1Char('|')).mid(1));
    std::map<int, std::pair<QDate, QStringList>> last;
    for (const QString& row : Read(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), QString(), {"CONNECT_", "DOCDATE_", "ECOL_", "SUMBS_"})) {
        const QStringList c = row.split(QLatin1Char('|'));
        const QDate d = QDate::fromString(c[1], QStringLiteral("dd.MM.yyyy"));
        // Looking the card up creates its entry even when the row is later than the date. Such an
        // entry keeps an invalid date, and the summing loop below uses that to skip cards with no
        // state yet.
        auto& [at, values] = last[c[0].toInt()];
        // The row with the latest date not after the given one wins, and among rows of the same
        // day the one read last. With rows of 01.05.2010 (1000), 01.12.2010 (900) and 01.02.2011
        // (800), the state at 13.01.2011 is 900.
        if (d <= date && (!at.isValid() || d >= at)) {
            at = d;
            values = c.mid(2);
        }
    }
    std::map<QString, std::pair<double, double>> sums;
    // History rows whose card is not in the register are passed over as well, since there is no
    // key to put them under.
    for (const auto& [card, v] : last)
        if (v.first.isValid() && cards.contains(card)) {
            // The values were cut from the row with mid(2), so index 0 is ECOL_ and index 1 is
            // SUMBS_. Changing the field list of the history read above means changing these
            // indexes too.
            auto& [col, sum] = sums[cards.value(card).join(QLatin1Char('|'))];
            col += v.second[0].toDouble();
            sum += v.second[1].toDouble();
        }
    std::map<QString, QString> out;
    for (const auto& [key, v] : sums)
        if (v.first != 0 || v.second != 0)
            out[key] = QStringLiteral("%1|%2").arg(v.first, 0, 'f', 3).arg(v.second, 0, 'f', 2);
    return out;
}

// The test parameter names the storage kind, so each TEST_P body below runs once per storage and
// must not depend on the behaviour of one of them. Many expectations compare a whole table, so the
// rows a test adds have to be the only ones in it.
class TableStages : public TConvSuite
{
protected:
    using TBalances = std::function<std::map<QString, QString>(const QDate&)>;
    // The opening-balance stage `item` run with the business operation of `kind` named `name` (its
    // type `type`, moving the register `registerName`); its documents posted one by one as the
    // journal posts them must give the balances the cards had before the run.
    void PostedDocumentsGiveTheBalancesBack(int item, const QString& kind, const QString& name, const QString& type,
                                            const QString& registerName, const TBalances& balances, size_t documents)
    {
        // A fatal assertion in this helper leaves the helper only, not the test that called it.
        // Both callers therefore make it their last statement; code added after the call would
        // still run after a failure.
        const int operation = Host().AddRowEntryOperation(kind, name, QStringLiteral("ДОК.СУМ."));
        ASSERT_NE(operation, 0);
        // The register and the type are written before the run, so that both the stage and the
        // later posting find the operation complete.
        Host().Exec(QStringLiteral("update SET0009 set REGSCLAD_ = ?, TYPEOPER_ = ? where ID_ = ?"), {registerName, type, operation});
        const QDate date(2011, 1, 13);
        const std::map<QString, QString> before = balances(date);
        // Without this check a wrong setup would pass unnoticed: an empty map before the run would
        // equal an empty map after it.
        ASSERT_FALSE(before.empty());
        auto run = NewRun({item});
        ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
        ASSERT_EQ(run->Results[size_t(item)], TConvertPSBudjet::TStageResult::Done) << run->Messages.join('\n').toStdString();
        const int kindId = Host().KindId(kind);
        const QStringList docs = Read(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("IDCODE_ = %1").arg(kindId), {"ID_"});
        ASSERT_EQ(size_t(docs.size()), documents);
        // The stage must have taken the old balances out. Only then does the final comparison
        // prove that the figures come from the posted documents and not from cards left behind; if
        // both stayed, the balances would be doubled.
        EXPECT_TRUE(balances(date).empty());
        for (const QString& id : docs) {
            TScriptedMessageBoxes boxes;
            // The document is loaded by its kind and journal id, and the unique_ptr destroys it at
            // the end of the pass, before the next one is loaded.
            std::unique_ptr<TDocument> doc(TDocument::CreateByKindId(nullptr, kindId, id.toInt(), false, false));
            ASSERT_TRUE(doc && doc->Loaded);
            ASSERT_TRUE(doc->Post(true)) << id.toStdString();
        }
        EXPECT_EQ(balances(date), before);
    }
    // Two operations that replace each other and a third replaced by the first; journal rows of
    // each. The ids of the three.
    std::array<int, 3> Operations()
    {
        QList<QVariantMap> rows;
        for (int i = 0; i < 3; ++i)
            rows << QVariantMap{{"CODE_", QStringLiteral("ОП%1").arg(i)}, {"DESCR_", QStringLiteral("Операция %1").arg(i)}, {"ELEMENT_", "1"},
                                {"DEL_", "0"}, {"ISBUDJET_", "1"}};
        const QList<int> ids = Host().AddRows(kOperations, rows);
        // value(i) gives 0 for an index outside the list, so a short result fails the expectation
        // without reading past the end.
        EXPECT_EQ(ids.size(), 3);
        std::array<int, 3> ops{ids.value(0), ids.value(1), ids.value(2)};
        const QString table = Host().Dictionary().FindTable(kOperations)->CODE_;
        // The links can be set only after the insert, because the rows refer to each other by ids
        // that do not exist earlier. The result is 0 to 1, 1 to 0 and 2 to 0: a swap and a chain
        // that leads into it.
        Host().Exec(QStringLiteral("update %1 set IDCONOP_ = ? WHERE ID_ = ?").arg(table), {ops[1], ops[0]});
        Host().Exec(QStringLiteral("update %1 set IDCONOP_ = ? WHERE ID_ = ?").arg(table), {ops[0], ops[1]});
        Host().Exec(QStringLiteral("update %1 set IDCONOP_ = ? WHERE ID_ = ?").arg(table), {ops[0], ops[2]});
        QList<QVariantMap> journal;
        // The fourth journal row has no operation; its 0 must come through the replacement
        // unchanged.
        for (const int op : {ops[0], ops[1], ops[2], 0})
            journal << QVariantMap{{"DOCDATE_", QDate(2010, 12, 1)}, {"IDHOPER_", op}, {"IFIN_", "БТ"}};
        Host().AddRows(kJournal, journal);
        return ops;
    }

    // Rows read like "01.01.2011|<account>|0|0.00": a field that was not set shows as 0, and sums
    // have two decimals.
    QStringList Totals() { return Read(kTotals, QString(), {"PERIOD_", "IDACC_", "IDANL2_", "SALDOB_"}); }
};

}  // namespace tTableStages

using namespace tTableStages;

// The swap shows whether the replacement works from the old values. If the pairs were applied one
// after another, a row with ops[0] would become ops[1] and then ops[0] again, and the ops[2] row
// would travel on through ops[0] to ops[1].
TEST_P(TableStages, OperationsAreReplacedAsEachRowSaysOnceAndTheStageIsNotRunAgain)
{
    const auto ops = Operations();
    // The number given to NewRun is also the index of the stage in Results and the argument of
    // StageRecorded.
    auto run = NewRun({1});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[1], TConvertPSBudjet::TStageResult::Done);
    // the pair that swaps is swapped, the chain moves one step only
    const QStringList expected = {QString::number(ops[1]), QString::number(ops[0]), QString::number(ops[0]), QStringLiteral("0")};
    EXPECT_EQ(Read(kJournal, QString(), {"IDHOPER_"}), expected);
    // A second run finds the stage recorded for the year: the swap is not undone.
    auto again = NewRun({1});
    // A stage skipped as recorded does not make the run fail: RunChosen still returns true, and
    // only the result tells Recorded from Done.
    ASSERT_TRUE(again->RunChosen());
    EXPECT_EQ(again->Results[1], TConvertPSBudjet::TStageResult::Recorded);
    EXPECT_EQ(Read(kJournal, QString(), {"IDHOPER_"}), expected);
    // Another year is another conversion.
    auto next = NewRun({1});
    // Only the date changes between this run and the last, so a false answer shows that the record
    // is kept per year of DocumentsDate.
    next->DocumentsDate = QDate(2012, 1, 10);
    EXPECT_FALSE(next->StageRecorded(1));
}

TEST_P(TableStages, OpeningBalancesGoAfterAQuestionThatNamesTheFirstDayOfTheYear)
{
    const int acc = Acc(QStringLiteral("105.36.1"));
    // The dates lie before the first day of the year, on it and after it. The boundary row matters
    // most: it has to survive the deletion and be zeroed.
    for (const QDate& d : {QDate(2010, 12, 1), QDate(2011, 1, 1), QDate(2011, 2, 1)})
        AddRow(kTotals, {{"PERIOD_", d}, {"IDACC_", acc}, {"SALDOB_", 125.5}});
    const QStringList before = Totals();
    {
        // The inner block ends the script that answers No before the one that answers Yes is set
        // up.
        TScriptedMessageBoxes boxes({IDNO});
        auto run = NewRun({3});
        // Answering No makes the stage Failed, yet RunChosen returns true; a database error, by
        // contrast, makes it return false. As nothing is recorded, the next run asks the same
        // question again.
        ASSERT_TRUE(run->RunChosen());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("01.01.2011"))) << boxes.Asked()[0].Text.toStdString();
        EXPECT_EQ(run->Results[3], TConvertPSBudjet::TStageResult::Failed);
        EXPECT_FALSE(run->StageRecorded(3));
    }
    EXPECT_EQ(Totals(), before);
    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun({3});
    ASSERT_TRUE(run->RunChosen());
    EXPECT_EQ(run->Results[3], TConvertPSBudjet::TStageResult::Done);
    const QString a = QString::number(acc);
    // The row of 01.12.2010 is deleted, while those of 01.01.2011 and 01.02.2011 stay with 125.5
    // turned into 0.00.
    EXPECT_EQ(Totals(), (QStringList{"01.01.2011|" + a + "|0|0.00", "01.02.2011|" + a + "|0|0.00"}));
}

TEST_P(TableStages, TurnoverKosguOfTheSetAccountsBecomes000OnEveryTableOrTheStageRefuses)
{
    const int acc = Acc(QStringLiteral("105.36.1")), other = Acc(QStringLiteral("302.34.1"));
    const int a340 = Host().BudgetArticle(QStringLiteral("340"));
    // The setting lists 105.36.1 with article 340 but not 302.34.1. Both accounts carry 340 in the
    // rows below, so a replacement that looked at the article alone would change too much and be
    // caught.
    AddRow(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"),
           {{"CODE_", "105.36.1"}, {"DESCR_", "105.36.1"}, {"IDACC_", acc}, {"IDDTKOSGU_", a340}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    AddRow(kEntries, {{"DOCDATE_", QDate(2010, 5, 1)}, {"IDACCDT_", acc}, {"IDANL2DT_", a340}, {"IDACCCT_", other}, {"IDANL2CT_", a340}, {"SUM_", 10.0}});
    Host().AddRows(kTotals, {{{"ID_", 101}, {"PERIOD_", QDate(2010, 5, 1)}, {"IDACC_", acc}, {"IDANL2_", a340}, {"SALDOB_", 1.0}},
                             {{"ID_", 102}, {"PERIOD_", QDate(2010, 6, 1)}, {"IDACC_", other}, {"IDANL2_", a340}, {"SALDOB_", 1.0}}});
    {
        TScriptedMessageBoxes boxes({IDOK});
        auto run = NewRun({2});
        ASSERT_TRUE(run->RunChosen());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // The whole text is compared, so the spelling and the line break are part of what is
        // checked.
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В справочнике КОСГУ отсутсвует элемент с кодом 000!\nОбработка прекращена"));
        EXPECT_EQ(run->Results[2], TConvertPSBudjet::TStageResult::Failed);
        // The refusal has to come before the first statement, so there is nothing to undo.
        EXPECT_EQ(run->Replacement.StatementsRun, 0);
    }
    const int zero = AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{"CODE_", "000"}, {"DESCR_", "КОСГУ 000"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    auto run = NewRun({2});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[2], TConvertPSBudjet::TStageResult::Done);
    const QString z = QString::number(zero), k = QString::number(a340);
    // Both sides of the one entry held 340. The debit side, on the listed account, now has the id
    // of 000, and the credit side keeps 340.
    EXPECT_EQ(Read(kEntries, QString(), {"IDANL2DT_", "IDANL2CT_"}), QStringList{z + "|" + k});
    EXPECT_EQ(Read(kTotals, QString(), {"IDACC_", "IDANL2_"}), (QStringList{QString::number(acc) + "|" + z, QString::number(other) + "|" + k}));
}

TEST_P(TableStages, AssetsOfGroupTwoMoveToTheirGroupTwoAccountsWithTheirOwnRowsOnly)
{
    AddAccount(QStringLiteral("105.26"), QString());
    // The twin differs in one digit: 105.36.1 becomes 105.26.1. There is none for 105.36.2, which
    // serves below as the account without a replacement.
    const int twin = AddAccount(QStringLiteral("105.26.1"), QStringLiteral("БТ"), 2);
    const int acc = Acc(QStringLiteral("105.36.1")), keep = Acc(QStringLiteral("105.36.2"));
    const QString assets = QStringLiteral("СПРАВОЧНИК.ОС");
    // Both assets start on the same account and differ in GRUPIMU_. Their entries and cards can be
    // told apart only by the asset id, so a replacement by account alone would also move the rows
    // of the second asset.
    const int valuable = AddRow(assets, {{"CODE_", "ОС1"}, {"DESCR_", "Станок"}, {"GRUPIMU_", "2"}, {"ELEMENT_", "1"}, {"DEL_", "0"},
                                         {"IDACCNOM_", acc}, {"IDACCAM_", keep}});
    const int plain = AddRow(assets, {{"CODE_", "ОС2"}, {"DESCR_", "Стол"}, {"GRUPIMU_", "1"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IDACCNOM_", acc}});
    AddRow(kEntries, {{"DOCDATE_", QDate(2010, 5, 1)}, {"IDACCDT_", acc}, {"IDANL3DT_", valuable}, {"SUM_", 10.0}});
    AddRow(kEntries, {{"DOCDATE_", QDate(2010, 5, 1)}, {"IDACCDT_", acc}, {"IDANL3DT_", plain}, {"SUM_", 20.0}});
    AddRow(QStringLiteral("РЕГИСТР.ОС"), {{"IDNOM_", valuable}, {"IDACC_", acc}});
    AddRow(QStringLiteral("РЕГИСТР.ОС"), {{"IDNOM_", plain}, {"IDACC_", acc}});
    auto run = NewRun({7});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[7], TConvertPSBudjet::TStageResult::Done);
    const QString a = QString::number(acc), t = QString::number(twin), k = QString::number(keep);
    // 105.36.2 has no group-2 twin: kept
    EXPECT_EQ(Read(assets, QString(), {"CODE_", "IDACCNOM_", "IDACCAM_"}), (QStringList{"ОС1|" + t + "|" + k, "ОС2|" + a + "|0"}));
    // The sums identify the entries: the 10.00 of the group-2 asset moves to the twin, and the
    // 20.00 of the other stays.
    EXPECT_EQ(Read(kEntries, QString(), {"IDACCDT_", "SUM_"}), (QStringList{t + "|10.00", a + "|20.00"}));
    EXPECT_EQ(Read(QStringLiteral("РЕГИСТР.ОС"), QString(), {"IDNOM_", "IDACC_"}),
              (QStringList{QString::number(valuable) + "|" + t, QString::number(plain) + "|" + a}));
}

TEST_P(TableStages, BudgetAccountsOfTheCardsGoToTheirSgSiblingsOrTheStageSaysThereAreNone)
{
    const int budget = Acc(QStringLiteral("105.36.1"));
    const int material = AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{"CODE_", "М1"}, {"DESCR_", "Бумага"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IDACCNOM_", budget}});
    {
        TScriptedMessageBoxes boxes({IDOK});
        auto run = NewRun({6});
        ASSERT_TRUE(run->RunChosen());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Отсутствуют счета для замены"));
        EXPECT_EQ(run->Results[6], TConvertPSBudjet::TStageResult::Failed);
    }
    // The journal is still empty here, so the rows read at the end of the test are exactly the two
    // added next.
    EXPECT_EQ(Read(kJournal, QString(), {"IFIN_"}), QStringList{});
    AddRow(kJournal, {{"DOCDATE_", QDate(2010, 12, 1)}, {"IFIN_", "БТ"}});
    AddRow(kJournal, {{"DOCDATE_", QDate(2010, 12, 1)}, {"IFIN_", "ВБ"}});
    // The sibling of 105.36.1 is 105.36.4 with the source "СГ". Once it exists, the stage that
    // refused above goes through, and journal rows with "БТ" become "СГ" while "ВБ" stays.
    const int sibling = AddAccount(QStringLiteral("105.36.4"), QStringLiteral("СГ"), 2);
    auto run = NewRun({6});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[6], TConvertPSBudjet::TStageResult::Done);
    EXPECT_EQ(Read(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("ID_ = %1").arg(material), {"IDACCNOM_"}), QStringList{QString::number(sibling)});
    EXPECT_EQ(Read(kJournal, QString(), {"IFIN_"}), (QStringList{"СГ", "ВБ"}));
}

TEST_P(TableStages, AFailingStageIsUndoneWholeAndTheNextRunGoesOnFromIt)
{
    const auto ops = Operations();
    const int acc = Acc(QStringLiteral("105.36.1"));
    for (const QDate& d : {QDate(2010, 12, 1), QDate(2011, 1, 1)})
        AddRow(kTotals, {{"PERIOD_", d}, {"IDACC_", acc}, {"SALDOB_", 3.0}});
    const QStringList totals = Totals();
    {
        // the balances are deleted, then the database refuses the zeroing
        TScriptedMessageBoxes boxes({IDYES, IDOK});
        // Two answers are scripted because two boxes are expected: Yes to the question of stage 3,
        // then OK to the error message.
        auto run = NewRun({1, 3});
        // The hook sees the text of a statement and throws for the zeroing update, which puts the
        // failure in the middle of the stage, after its deletion.
        run->Replacement.OnStatement = [](const QString& s) {
            if (s.startsWith(QStringLiteral("UPDATE REG0001")))
                throw std::runtime_error("отказ базы данных");
        };
        // An exception from the database makes the whole run return false, but stage 1, finished
        // before it, remains Done. The undoing is per stage, not per run.
        EXPECT_FALSE(run->RunChosen());
        EXPECT_EQ(run->Results[1], TConvertPSBudjet::TStageResult::Done);
        EXPECT_EQ(run->Results[3], TConvertPSBudjet::TStageResult::Failed);
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_TRUE(boxes.Asked()[1].Text.contains(QStringLiteral("отказ базы данных"))) << boxes.Asked()[1].Text.toStdString();
        EXPECT_EQ(boxes.Asked()[1].Caption, QStringLiteral("Ошибка"));
    }
    // The row of 01.12.2010 is back and the balances are 3.0 again, so the deletion was rolled
    // back together with the failed update.
    EXPECT_EQ(Totals(), totals);
    // One answer is enough now: stage 1 is recorded and passed over, and stage 3 asks its question
    // again. The new run has no hook, so the update goes through.
    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun({1, 3});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[1], TConvertPSBudjet::TStageResult::Recorded);
    EXPECT_EQ(run->Results[3], TConvertPSBudjet::TStageResult::Done);
    // The operations are swapped once. Had stage 1 run again, the first two rows would be back at
    // their old values.
    EXPECT_EQ(Read(kJournal, QString(), {"IDHOPER_"}),
              (QStringList{QString::number(ops[1]), QString::number(ops[0]), QString::number(ops[0]), QStringLiteral("0")}));
    EXPECT_EQ(Totals(), QStringList{"01.01.2011|" + QString::number(acc) + "|0|0.00"});
}

TEST_P(TableStages, AssetsOpeningDocumentsTakeEachCardsStateAtTheDateAndOnlyTheirHistoryGoes)
{
    const int acc = Acc(QStringLiteral("105.36.2")), am = Acc(QStringLiteral("302.31.2"));
    // The code begins with a blank, which is part of it. This account is expected as IDACCKS_ in
    // the rows of both documents.
    const int zero = AddAccount(QStringLiteral(" 00"), QStringLiteral("ВБ"));
    for (const char* code : {"310", "410"})
        AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{"CODE_", code}, {"DESCR_", code}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    const int movement = AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{"OWNER_", Host().ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"))},
                                                                      {"CODE_", "1"}, {"DESCR_", "Приход: ввод остатков"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    const int asset = AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{"CODE_", "ОС1"}, {"DESCR_", "Станок"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IDACCAM_", am}, {"IFIN_", "БТ"}});
    const QString cards = QStringLiteral("РЕГИСТР.ОС"), history = QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ");
    // The first card has the wrong source "БТ" and is to be corrected and taken. The second points
    // to an asset that does not exist, and the third has CONDITION_ 5 and no history; neither may
    // appear in a document.
    const QList<int> ids = Host().AddRows(cards, {
        {{"IDNOM_", asset}, {"IDACC_", acc}, {"IFIN_", "БТ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"CONDITION_", "1"}, {"SHOTCODE_", "101"}, {"SHOTDESCR_", "Станок"}},
        {{"IDNOM_", 999999}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"CONDITION_", "1"}, {"SHOTCODE_", "102"}},
        {{"IDNOM_", asset}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"CONDITION_", "5"}, {"SHOTCODE_", "103"}}});
    ASSERT_EQ(ids.size(), 3);
    // an off-balance account keeping the asset and the counterparty: its card makes a document of its own
    const int off = AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"),
                           {{"CODE_", " 01.2"}, {"DESCR_", "Забалансовый"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IFIN_", "ВБ"}, {"NOBALANCE_", "1"},
                            {"IDSC1_", CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ОС"))},
                            {"IDSC2_", CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))}});
    const int offCard = AddRow(cards, {{"IDNOM_", asset}, {"IDACC_", off}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7},
                                       {"CONDITION_", "1"}, {"SHOTCODE_", "104"}});
    // The card itself holds no counterparty. The 555 expected in IDANL2BS_ of the off-balance
    // document comes from this totals row, which has the same account and asset.
    AddRow(kTotals, {{"ID_", 301}, {"PERIOD_", QDate(2011, 1, 1)}, {"IDACC_", off}, {"IDANL1_", asset}, {"IDANL2_", 555}});
    // The first card has states before and after 13.01.2011: the document must show 900, not the
    // older 1000 or the later 800. The second card's row is there to prove that history is kept
    // when its card gets no document.
    Host().AddRows(history, {{{"CONNECT_", ids[0]}, {"DOCDATE_", QDate(2010, 5, 1)}, {"SUMBS_", 1000.0}, {"ECOL_", 1.0}},
                             {{"CONNECT_", ids[0]}, {"DOCDATE_", QDate(2010, 12, 1)}, {"SUMBS_", 900.0}, {"ECOL_", 1.0}},
                             {{"CONNECT_", ids[0]}, {"DOCDATE_", QDate(2011, 2, 1)}, {"SUMBS_", 800.0}, {"ECOL_", 1.0}},
                             {{"CONNECT_", ids[1]}, {"DOCDATE_", QDate(2010, 6, 1)}, {"SUMBS_", 50.0}, {"ECOL_", 1.0}}});
    auto run = NewRun({4});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[4], TConvertPSBudjet::TStageResult::Done) << run->Messages.join('\n').toStdString();
    const QString messages = run->Messages.join('\n');
    EXPECT_TRUE(messages.contains(QStringLiteral("№101 \"Станок\", Счет - 105.36.2, ИФ - БТ, НЕСООТВЕТСТВИЕ СЧЕТА И ИФ! ИФ ЗАМЕНЕН!"))) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Не найдено ОС c ID=999999"))) << messages.toStdString();
    EXPECT_EQ(Read(cards, QString(), {"IFIN_"}), (QStringList{"ВБ", "ВБ", "ВБ", "ВБ"}));
    EXPECT_EQ(Read(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("ID_ = %1").arg(asset), {"IFIN_"}), QStringList{"ВБ"});
    const int kind = Host().KindId(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"));
    const QStringList journal = Read(kJournal, QStringLiteral("IDCODE_ = %1").arg(kind), {"ID_", "IDURL_", "IFIN_", "DOCDESCR_", "DOCDATE_", "IDOSSCLAD_", "IDOSMOL_"});
    ASSERT_EQ(journal.size(), 2) << journal.join('\n').toStdString();
    // The description is put together from IDURL_, source, warehouse and person, with BAL for the
    // balance-sheet document and ZB for the off-balance one. Both cards share the first four
    // values, so the suffix alone separates them.
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral("|1|ВБ|1_ВБ_3_7_BAL|13.01.2011|3|7"))) << journal[0].toStdString();
    EXPECT_TRUE(journal[1].endsWith(QStringLiteral("|1|ВБ|1_ВБ_3_7_ZB|13.01.2011|3|7"))) << journal[1].toStdString();
    EXPECT_EQ(Read(QStringLiteral("ДОК.ТАБЛИЦА.ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QStringLiteral("CONNECT_ = %1").arg(journal[1].section(QLatin1Char('|'), 0, 0)),
                   {"IDREG_", "IDACCBS_", "IDANL1BS_", "IDANL2BS_", "IDACCKS_"}),
              QStringList{QStringLiteral("%1|%2|%3|555|%4").arg(offCard).arg(off).arg(asset).arg(zero)});
    const QString doc = journal[0].section(QLatin1Char('|'), 0, 0);
    // The single row proves that the other two cards were left out. It carries the state of
    // 01.12.2010 (900.00 and 1 piece), the movement kind in IDANL4BS_, the asset's IDACCAM_ in
    // IDACCDS_ and the card's SHOTCODE_ 101 in NNOMNAME_.
    EXPECT_EQ(Read(QStringLiteral("ДОК.ТАБЛИЦА.ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QStringLiteral("CONNECT_ = %1").arg(doc),
                   {"NPP_", "IDREG_", "SUM_", "COL_", "IDACCBS_", "IDANL3BS_", "IDANL4BS_", "IDACCKS_", "IDACCDS_", "NNOMNAME_"}),
              QStringList{QStringLiteral("1|%1|900.00|1|%2|%3|%4|%5|%6|101").arg(ids[0]).arg(acc).arg(asset).arg(movement).arg(zero).arg(am)});
    // the history before the date goes for the card in the document only
    EXPECT_EQ(Read(history, QString(), {"CONNECT_", "DOCDATE_"}),
              (QStringList{QStringLiteral("%1|01.02.2011").arg(ids[0]), QStringLiteral("%1|01.06.2010").arg(ids[1])}));
}

TEST_P(TableStages, MaterialsOpeningDocumentsTakeTheBalancesAndOnlyTheirCardsLeaveTheRegister)
{
    const int acc = Acc(QStringLiteral("105.36.2"));
    const int income = Acc(QStringLiteral("401.10.2"));
    const int material = AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{"CODE_", "М1"}, {"DESCR_", "Бумага"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    const QString cards = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    // One card has a balance of 10 pieces worth 100, one has no opening figures, and one has a
    // balance but a material that does not exist. Only the first may go into a document and leave
    // the register.
    const QList<int> ids = Host().AddRows(cards, {
        {{"IDNOM_", material}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"BCOL_", 10.0}, {"BSUMSEB_", 100.0}, {"SHOTCODE_", "М1"}},
        {{"IDNOM_", material}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"SHOTCODE_", "М1"}},
        {{"IDNOM_", 999999}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"BCOL_", 2.0}, {"BSUMSEB_", 5.0}, {"SHOTCODE_", "М9"}}});
    ASSERT_EQ(ids.size(), 3);
    auto run = NewRun({5});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[5], TConvertPSBudjet::TStageResult::Done) << run->Messages.join('\n').toStdString();
    // A missing material is reported and skipped, and the stage is still Done. Messages is
    // searched here for a whole entry, so the text must match exactly.
    EXPECT_TRUE(run->Messages.contains(QStringLiteral("Не найден материал c ID=999999"))) << run->Messages.join('\n').toStdString();
    const int kind = Host().KindId(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"));
    const QStringList journal = Read(kJournal, QStringLiteral("IDCODE_ = %1").arg(kind), {"ID_", "IDURL_", "IFIN_", "DOCDESCR_", "IDSCLAD_", "IDMOL_"});
    ASSERT_EQ(journal.size(), 1) << journal.join('\n').toStdString();
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral("|1|ВБ|1_ВБ_3_7_BAL|3|7"))) << journal[0].toStdString();
    const QString doc = journal[0].section(QLatin1Char('|'), 0, 0);
    // The opening 10 and 100.00 become the row's COL_ and SUM_, with the card's account in
    // IDACCBS_ and 401.10.2 in IDACCKS_.
    EXPECT_EQ(Read(QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("CONNECT_ = %1").arg(doc), {"NPP_", "IDNOM_", "COL_", "SUM_", "IDACCBS_", "IDACCKS_"}),
              QStringList{QStringLiteral("1|%1|10|100.00|%2|%3").arg(material).arg(acc).arg(income)});
    // the card of the missing material and the empty card stay in the register
    EXPECT_EQ(Read(cards, QString(), {"ID_"}), (QStringList{QString::number(ids[1]), QString::number(ids[2])}));
}

TEST_P(TableStages, MaterialsOpeningDocumentsPostedAsTheJournalPostsThemGiveTheBalancesTheCardsHad)
{
    const int acc = Acc(QStringLiteral("105.36.2"));
    const int paper = AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{"CODE_", "М1"}, {"DESCR_", "Бумага"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    const int toner = AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{"CODE_", "М2"}, {"DESCR_", "Тонер"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    // two warehouses, so two documents; one material on two cards of one warehouse
    Host().AddRows(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {
        {{"IDNOM_", paper}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"BCOL_", 10.0}, {"BSUMSEB_", 100.0}, {"SHOTCODE_", "М1"}},
        {{"IDNOM_", paper}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 4}, {"IDMOL_", 8}, {"BCOL_", 2.5}, {"BSUMSEB_", 31.25}, {"SHOTCODE_", "М1"}},
        {{"IDNOM_", toner}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"BCOL_", 3.0}, {"BSUMSEB_", 45.0}, {"SHOTCODE_", "М2"}}});
    // the business operation of the opening balances: an entry per row and the materials register
    PostedDocumentsGiveTheBalancesBack(5, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("Ввод остатков МЗ (00)"), QStringLiteral("ВВОДОСТМАТ"),
                                       QStringLiteral("Материалы"), StockBalances, 2);
}

TEST_P(TableStages, AssetsOpeningDocumentsPostedAsTheJournalPostsThemGiveTheStateTheCardsHad)
{
    const int acc = Acc(QStringLiteral("105.36.2")), am = Acc(QStringLiteral("302.31.2"));
    AddAccount(QStringLiteral(" 00"), QStringLiteral("ВБ"));
    for (const char* code : {"310", "410"})
        AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{"CODE_", code}, {"DESCR_", code}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{"OWNER_", Host().ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"))},
                                                      {"CODE_", "1"}, {"DESCR_", "Приход: ввод остатков"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    const int lathe = AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{"CODE_", "ОС1"}, {"DESCR_", "Станок"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IDACCAM_", am}, {"IFIN_", "ВБ"}});
    const int desk = AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{"CODE_", "ОС2"}, {"DESCR_", "Стол"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IDACCAM_", am}, {"IFIN_", "ВБ"}});
    const QList<int> ids = Host().AddRows(QStringLiteral("РЕГИСТР.ОС"), {
        {{"IDNOM_", lathe}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 3}, {"IDMOL_", 7}, {"CONDITION_", "1"}, {"SHOTCODE_", "101"}},
        {{"IDNOM_", desk}, {"IDACC_", acc}, {"IFIN_", "ВБ"}, {"IDURL_", 1}, {"IDSCLAD_", 4}, {"IDMOL_", 8}, {"CONDITION_", "1"}, {"SHOTCODE_", "102"}}});
    ASSERT_EQ(ids.size(), 2);
    // The lathe's last state before the date is 900 for 1 piece and the desk's is 250 for 2, so
    // AssetBalances must give "1.000|900.00" and "2.000|250.00" both before the run and after
    // posting.
    Host().AddRows(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), {{{"CONNECT_", ids[0]}, {"DOCDATE_", QDate(2010, 5, 1)}, {"SUMBS_", 1000.0}, {"ECOL_", 1.0}},
                                                         {{"CONNECT_", ids[0]}, {"DOCDATE_", QDate(2010, 12, 1)}, {"SUMBS_", 900.0}, {"ECOL_", 1.0}},
                                                         {{"CONNECT_", ids[1]}, {"DOCDATE_", QDate(2010, 6, 1)}, {"SUMBS_", 250.0}, {"ECOL_", 2.0}}});
    PostedDocumentsGiveTheBalancesBack(4, QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QStringLiteral("Ввод остатков ОС"), QStringLiteral("ОСТОСБАЛ"),
                                       QStringLiteral("ОС"), AssetBalances, 2);
}

// Each name is passed to the tests as their parameter, so a storage kind added here runs the whole
// suite without changes to the tests.
INSTANTIATE_TEST_SUITE_P(Storages, TableStages, ::testing::Values("INTERBASE", "DBF"));
