// The replacement of one counterparty by another everywhere, on both storages: the entries' analytics
// of the level whose book is the counterparties (not another level holding the same number), the
// columns that refer to the book, the owner of the contracts; the window offscreen with its frames.
// Afterwards no row names the old counterparty, and hledger's balance by counterparty over the
// entries read back gives the two old balances added into the one that remains.

#include "tDataTools.h"
#include "tDocumentFixture.h"

#include "core/util/uMessageBox.h"
#include "service/datatools/uAnalitReplacement.h"
#include "service/datatools/uCheckAnalitForm.h"
#include "service/datatools/uVerifiedCopy.h"
#include "shell/dialogs/uDnButton.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QLabel>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace tDocumentFixture;
using namespace tDataTools;

namespace tAnalitReplacement {


// One typed fixture for both storages: T::value true stands for the dBASE folder and false for
// Firebird, so each test below runs twice. Balances turns the stored entries into an hledger
// journal, which lets a test compare money per counterparty before and after a run without using
// the program's own totals.
template <typename T>
class AnalitReplacement : public TDocumentsSuite<T::value>
{
public:
    void TearDown() override
    {
        // The tests put lambdas here that capture their local variables by reference. Those
        // variables are gone once the test body returns, so both hooks must be emptied before
        // another test can reach them.
        VerifiedCopyHook() = nullptr;
        this->Host().MonitorHook = nullptr;
    }
    QStringList Stored(const QString& key, const QStringList& columns) { return StoredRows(this->Host(), key, columns); }
    // hledger's balance of every counterparty of the account's level `level` over the stored entries
    // of the journal row: "k<id>" -> amount in kopecks.
    std::map<QString, qint64> Balances(int journal, int level)
    {
        // Level 3 gives IDANL3DT_ and IDANL3CT_, the debit and credit analytics of that level.
        const QString dt = QStringLiteral("IDANL%1DT_").arg(level), ct = QStringLiteral("IDANL%1CT_").arg(level);
        const QStringList rows = Stored(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), {QStringLiteral("CONNECT_"), dt, ct, QStringLiteral("SUM_")});
        QTemporaryDir dir;
        QFile file(dir.path() + QStringLiteral("/e.journal"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& r : rows) {
            const QStringList f = r.split(QLatin1Char('|'));
            // The entries table holds rows of other journal rows as well. Fields follow the order
            // requested above: 0 is CONNECT_, 1 the debit analytic, 2 the credit analytic, 3 the
            // sum.
            if (f.value(0).toInt() != journal)
                continue;
            // Two fixed decimals make the amount look the same whichever reader and storage it
            // came from.
            const QString sum = QString::number(f.value(3).toDouble(), 'f', 2);
            // Each entry becomes one balanced transaction: the debit side gets the sum, the credit
            // side its negative. A side without a counterparty holds 0 and goes to the account
            // "k0", so 100.00 on the debit of counterparty 7 is written as k7 100.00 and k0
            // -100.00. hledger needs at least two spaces between account and amount.
            file.write(QStringLiteral("2025-03-03 e\n    k%1  %2\n    k%3  -%2\n\n").arg(f.value(1), sum, f.value(2)).toUtf8());
        }
        file.close();
        QProcess hledger;
        // With -E hledger also lists accounts whose balance is zero. Thus a counterparty missing
        // from the result has no posting at all, rather than postings that cancel out; the final
        // check of the replacement test depends on this difference.
        hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), file.fileName(), QStringLiteral("balance"), QStringLiteral("--flat"),
                                                  QStringLiteral("--no-total"), QStringLiteral("-E")});
        // This is false both on a timeout and when hledger could not be started, so an absent
        // program shows up here and not just as an empty map.
        EXPECT_TRUE(hledger.waitForFinished(60000));
        std::map<QString, qint64> balances;
        // Matches lines such as "100.00  k7"; account names are always "k" and digits here, so
        // anything else hledger prints is passed over.
        static const QRegularExpression line(QStringLiteral("^\\s*(-?[0-9.,]+)\\s+(k\\d+)\\s*$"));
        for (const QString& l : QString::fromUtf8(hledger.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const auto m = line.match(l);
            // Commas are dropped before the conversion, and rounding after the multiplication
            // keeps binary fractions from losing a kopeck: "1,234.56" becomes 123456.
            if (m.hasMatch())
                balances[m.captured(2)] = qRound64(m.captured(1).remove(QLatin1Char(',')).toDouble() * 100);
        }
        return balances;
    }
};

using Storages = ::testing::Types<std::true_type, std::false_type>;
TYPED_TEST_SUITE(AnalitReplacement, Storages);

// Builds one reference of each sort to the old counterparty (journal row, entry analytics,
// contract owner), runs the replacement, and compares both the run's notes and the rows read back
// from the storage. Three entries are chosen so that each tells a different mistake apart.
TYPED_TEST(AnalitReplacement, CounterpartyReplacedEverywhere)
{
    auto& host = this->Host();
    const QString kag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    const QString entries = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
    const QString journalKey = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
    const QString contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    auto element = [&](const QString& book, const char* code, const QVariantMap& more = {}) {
        QVariantMap values = {{QStringLiteral("CODE_"), QString::fromLatin1(code)}, {QStringLiteral("DESCR_"), QStringLiteral("Элемент %1").arg(QString::fromLatin1(code))},
                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}};
        // Inserted last, so a column given by the caller replaces the default of the same name.
        values.insert(more);
        return host.AddRow(book, values);
    };
    const int oldKag = element(kag, "R-OLD"), newKag = element(kag, "R-NEW");
    ASSERT_TRUE(oldKag && newKag);
    // An account keeping the counterparties on its third level, while its first holds the number too.
    TDnDataSet* chart = host.ChartOfAccountsBook->MainDataSet;
    int account = 0;
    // Stops at the first chart row marked as an element; groups are passed over because the
    // entries need a real account. Zero means none was found, which the assertion below catches.
    for (chart->ctClientDataSet1->First(); !chart->ctClientDataSet1->Eof() && !account; chart->ctClientDataSet1->Next())
        if (chart->ctClientDataSet1->FieldByName(QStringLiteral("ELEMENT_"))->AsString() == QLatin1String("1"))
            account = int(chart->ctClientDataSet1->FieldByName(QStringLiteral("ID_"))->AsInteger());
    ASSERT_NE(account, 0);
    const int journal = host.AddRow(journalKey, {{QStringLiteral("IDCODE_"), host.KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"))},
                                                 {QStringLiteral("DOCDATE_"), QDate(2025, 3, 3)}, {QStringLiteral("IDKAG_"), oldKag}});
    // The credit account is filled just when a credit counterparty is given, so a zero there
    // leaves the whole credit side empty. The sum is in roubles, while Balances answers in
    // kopecks.
    auto entry = [&](int debitKag, int creditKag, int firstLevel, double sum) {
        return host.AddRow(entries, {{QStringLiteral("CONNECT_"), journal}, {QStringLiteral("DOCDATE_"), QDate(2025, 3, 3)},
                                     {QStringLiteral("IDACCDT_"), account}, {QStringLiteral("IDANL3DT_"), debitKag},
                                     {QStringLiteral("IDANL1DT_"), firstLevel},
                                     {QStringLiteral("IDACCCT_"), creditKag ? account : 0}, {QStringLiteral("IDANL3CT_"), creditKag},
                                     {QStringLiteral("SUM_"), sum}});
    };
    // The rows of this test go at its end, whatever it found: the suites after it share the database.
    auto cleanup = qScopeGuard([&] {
        // The guard is set before the entries are added, so a failed ASSERT further down, which
        // returns from the body, still triggers it. Entries are found through CONNECT_, so their
        // ids need not be known here.
        host.Exec(QStringLiteral("DELETE FROM %1 WHERE CONNECT_ = %2").arg(TableOf(entries)).arg(journal));
        host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(TableOf(journalKey)).arg(journal));
    });
    // The first entry holds the old number on level 3 and also on level 1, where it must survive.
    // The second already names the new counterparty and must not be touched. The third has the old
    // one on both sides, so both columns of one row have to change.
    const int e1 = entry(oldKag, 0, oldKag, 100.0);
    const int e2 = entry(newKag, 0, 0, 50.0);
    const int e3 = entry(oldKag, oldKag, 0, 30.0);
    // The contracts kept under the counterparties in the catalogue of books, for this test.
    struct TOwnerForAWhile
    {
        TDnDataSet Catalogue{nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")};
        qint64 Was = 0;
        // Works on whatever record the catalogue stands on, so it relies on the constructor having
        // located the book first and on nothing moving the cursor afterwards.
        void Set(qint64 owner)
        {
            Catalogue.Edit();
            Catalogue.SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(owner));
            Catalogue.Post();
            // Post alone changes the data set in memory; ApplyUpdates sends the change to the
            // storage.
            EXPECT_TRUE(Catalogue.ApplyUpdates(false));
        }
        TOwnerForAWhile(const QString& book, qint64 owner)
        {
            EXPECT_TRUE(Catalogue.Open() && Catalogue.LocateRecord(QStringLiteral("_KIND_"), cds::Value(book)));
            // The previous owner is read before Set overwrites it, because the destructor writes
            // it back, also when an ASSERT leaves the test early.
            Was = Catalogue.GetFieldValue(QStringLiteral("_OWNER_")).toInt();
            Set(owner);
        }
        ~TOwnerForAWhile() { Set(Was); }
    } owner(contracts, host.ReferenceIdByKind(kag));
    int contract = 0;
    {
        // No answers are scripted, as adding the contract should ask nothing. If a box does
        // appear, its text becomes the failure message.
        TScriptedMessageBoxes none;
        contract = element(contracts, "D-1", {{QStringLiteral("OWNER_"), oldKag}});
        for (const auto& asked : none.Asked())
            ADD_FAILURE() << asked.Text.toStdString();
    }
    ASSERT_TRUE(journal && e1 && e2 && e3 && contract);

    const auto before = this->Balances(journal, 3);
    // For the old counterparty 100 from the first entry plus 30 - 30 from the third gives 100.00,
    // which is 10000 kopecks. The new one has the 50.00 of the second entry, 5000 kopecks.
    EXPECT_EQ(before.at(QStringLiteral("k%1").arg(oldKag)), 10000);
    EXPECT_EQ(before.at(QStringLiteral("k%1").arg(newKag)), 5000);

    // Held in an optional so that the temporary analytic of level 3 can be ended in the middle of
    // the test, right after the run, and by the destructor if an assertion returns sooner.
    std::optional<TAccountAnalyticForAWhile> third(std::in_place, account, 3, kag);
    ASSERT_TRUE(third->Ok);
    TAnalitReplacement replacement(host, QStringLiteral("KAG"), oldKag, newKag);
    EXPECT_EQ(replacement.Title(), QStringLiteral("Замена КАГ  ID %1 на %2").arg(oldKag).arg(newKag));
    ASSERT_TRUE(replacement.Run()) << replacement.Error.toStdString();
    // the notes of the changed rows, one per row, the columns in the dictionary's order
    EXPECT_TRUE(replacement.Lines.contains(QStringLiteral("ID = %1 IDANL3DT_").arg(e1)));
    // One note carries both columns of the row, credit before debit, so a run writing a separate
    // note per column would fail here.
    EXPECT_TRUE(replacement.Lines.contains(QStringLiteral("ID = %1 IDANL3CT_ IDANL3DT_").arg(e3))) << replacement.Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(replacement.Lines.contains(QStringLiteral("ID = %1 IDKAG_").arg(journal)));
    EXPECT_TRUE(replacement.Lines.contains(QStringLiteral("ID = %1 OWNER_").arg(contract)));
    // This row held the new counterparty from the start, so a note for it would mean that the run
    // reports rows it had no reason to change.
    EXPECT_FALSE(replacement.Lines.contains(QStringLiteral("ID = %1 IDANL3DT_").arg(e2)));

    third.reset();
    // Read back: no entry names the old counterparty on the counterparties' level; the first level
    // keeps its number; the journal row and the contract name the new one.
    for (const QString& r : this->Stored(entries, {QStringLiteral("ID_"), QStringLiteral("IDANL3DT_"), QStringLiteral("IDANL3CT_"), QStringLiteral("IDANL1DT_")})) {
        const QStringList f = r.split(QLatin1Char('|'));
        EXPECT_NE(f.value(1).toInt(), oldKag) << r.toStdString();
        EXPECT_NE(f.value(2).toInt(), oldKag) << r.toStdString();
        // On this account level 1 was not assigned to the counterparties, so the equal number
        // there means something else and has to stay.
        if (f.value(0).toInt() == e1)
            EXPECT_EQ(f.value(3).toInt(), oldKag);
    }
    EXPECT_TRUE(this->Stored(journalKey, {QStringLiteral("ID_"), QStringLiteral("IDKAG_")}).contains(QStringLiteral("%1|%2").arg(journal).arg(newKag)));
    EXPECT_TRUE(this->Stored(contracts, {QStringLiteral("ID_"), QStringLiteral("OWNER_")}).contains(QStringLiteral("%1|%2").arg(contract).arg(newKag)));

    const auto after = this->Balances(journal, 3);
    // Since zero balances are listed too, a count of 0 proves that no entry of this journal row
    // names the old counterparty any more.
    EXPECT_EQ(after.count(QStringLiteral("k%1").arg(oldKag)), 0u);
    // Traced through the entries: 100 + 50 + 30 - 30 = 150.00, so 10000 + 5000 = 15000 kopecks.
    EXPECT_EQ(after.at(QStringLiteral("k%1").arg(newKag)), before.at(QStringLiteral("k%1").arg(oldKag)) + before.at(QStringLiteral("k%1").arg(newKag)));
}

// Asks just for the candidate columns and never calls Run, so the ids 1 and 2 change nothing and
// need not exist.
TYPED_TEST(AnalitReplacement, WorkingAndProtocolTablesAreLeftAlone)
{
    TAnalitReplacement replacement(this->Host(), QStringLiteral("KAG"), 1, 2);
    EXPECT_EQ(replacement.CandidateColumns(QStringLiteral("ЗАМЕНА_АНАЛИТИК"), TableOf(QStringLiteral("ЗАМЕНА_АНАЛИТИК"))), QStringList());
    EXPECT_EQ(replacement.CandidateColumns(QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"), TableOf(QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"))), QStringList());
    // The key is that of the journal, which does have candidates, yet the physical name REP0001
    // alone is enough to rule the table out.
    EXPECT_EQ(replacement.CandidateColumns(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("REP0001")), QStringList());
    // The counter-check: the same key with its real table name yields IDKAG_, so the empty lists
    // above are not simply what every call returns.
    const QStringList journal = replacement.CandidateColumns(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), TableOf(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")));
    EXPECT_TRUE(journal.contains(QStringLiteral("IDKAG_"))) << journal.join(QLatin1Char(' ')).toStdString();
}

// Walks the run button through its states (both sides empty, one empty, both equal, two different)
// and then clicks it, checking the copy, the messages and the stored row.
TYPED_TEST(AnalitReplacement, WindowReplacesOnlyTwoDifferentElements)
{
    auto& host = this->Host();
    const QString kag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    const int a = host.AddRow(kag, {{QStringLiteral("CODE_"), QStringLiteral("W-A")}, {QStringLiteral("DESCR_"), QStringLiteral("А")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const int b = host.AddRow(kag, {{QStringLiteral("CODE_"), QStringLiteral("W-B")}, {QStringLiteral("DESCR_"), QStringLiteral("Б")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const int journal = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDCODE_"), host.KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"))},
                                                                      {QStringLiteral("DOCDATE_"), QDate(2025, 3, 4)}, {QStringLiteral("IDKAG_"), a}});
    TCheckAnalitForm form(nullptr, QStringLiteral("Замена аналитики"), -1, QStringLiteral("CheckAnalitForm"));
    EXPECT_EQ(form.ctComboBoxRef->count(), host.BudgetMode() ? 2 : 1);   // outside budget mode counterparties only
    EXPECT_EQ(form.ctComboBoxRef->itemText(0), QStringLiteral("Спрвочник контрагентов"));
    EXPECT_EQ(form.ctRefChoiceFrameIn->ctLabel->text(), QStringLiteral("Входящее"));
    EXPECT_EQ(form.ctRefChoiceFrameOut->ctLabel->text(), QStringLiteral("Исходящее"));
    EXPECT_EQ(form.ctRefChoiceFrameIn->RefTableKey, kag);
    EXPECT_FALSE(form.cmdRunProces->isEnabled());
    // The element chosen in a frame: its column of the working row, the frame following it.
    auto choose = [&](TRefChoiceFrame* frame, int id) {
        TDnDataSet* work = form.WorkDataSet();
        work->Edit();
        // The working row's column is the frame's field with an underscore in front: a frame whose
        // DataField is IDKBKOUT_ writes _IDKBKOUT_.
        work->SetFieldValue(QLatin1Char('_') + frame->DataField(), cds::Value(qint64(id)));
        work->Post();
        frame->SyncToID(id);
    };
    choose(form.ctRefChoiceFrameIn, a);
    EXPECT_FALSE(form.cmdRunProces->isEnabled());   // one side empty
    choose(form.ctRefChoiceFrameOut, a);
    EXPECT_FALSE(form.cmdRunProces->isEnabled());   // the same element
    choose(form.ctRefChoiceFrameOut, b);
    ASSERT_TRUE(form.cmdRunProces->isEnabled());
    // The suffix keeps the picture of the second storage from overwriting that of the first.
    SavePicture(&form, QStringLiteral("analit-replacement") + (TypeParam::value ? QStringLiteral("-dbf") : QString()));

    QStringList monitor;
    host.MonitorHook = [&](const QString& line) { monitor << line; };
    int copies = 0;
    // Stands in for the real copy: the comma expression counts the call and then returns true,
    // meaning that the copy succeeded.
    VerifiedCopyHook() = [&](QString&) { return ++copies, true; };
    // One answer for each of the two boxes expected after the run, given in the order in which
    // they appear.
    TScriptedMessageBoxes answers({IDOK, IDOK});
    form.ctBitBtnRun->click();
    EXPECT_EQ(copies, 1);
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Замена произведена!"));
    EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Произведите пересчет бухгалтерских итогов\rи регисторов с проверкой избыточности!"));
    EXPECT_EQ(answers.Asked()[1].Caption, QStringLiteral("Замена аналитики"));
    EXPECT_TRUE(monitor.contains(QStringLiteral("ID = %1 IDKAG_").arg(journal))) << monitor.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(this->Stored(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {QStringLiteral("ID_"), QStringLiteral("IDKAG_")}).contains(QStringLiteral("%1|%2").arg(journal).arg(b)));
}

// The same replacement for budget codes, which the window offers in budget mode. Here the old code
// sits on level 1 of the debit side, the level that had to stay untouched in the counterparty
// test: the book kept on the level decides, not its number.
TYPED_TEST(AnalitReplacement, BudgetCodeReplacedInBudgetMode)
{
    auto& host = this->Host();
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int oldCode = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int newCode = host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode());
    const int account = host.BudgetAccount(QStringLiteral("302.34.2"));
    ASSERT_TRUE(oldCode && newCode && account);
    const int journal = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDCODE_"), host.KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"))},
                                                                      {QStringLiteral("DOCDATE_"), QDate(2025, 5, 5)}});
    const int entry = host.AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), {{QStringLiteral("CONNECT_"), journal}, {QStringLiteral("IDACCDT_"), account},
                                                                     {QStringLiteral("IDANL1DT_"), oldCode}, {QStringLiteral("SUM_"), 7.0}});
    // The entry goes first and its journal row second. The guard runs at any exit from here on,
    // including a failed ASSERT.
    auto cleanup = qScopeGuard([&] {
        host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(TableOf(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"))).arg(entry));
        host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(TableOf(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"))).arg(journal));
    });
    {
        // In budget mode the window offers the budget codes too; its frames follow the choice.
        TCheckAnalitForm form(nullptr, QStringLiteral("Замена аналитики"), -1, QStringLiteral("CheckAnalitForm"));
        ASSERT_EQ(form.ctComboBoxRef->count(), 2);
        EXPECT_EQ(form.ctComboBoxRef->itemText(1), QStringLiteral("Спрвочник КБК"));
        // The change signal is handled during this call, so Code() and both frames can be checked
        // at once without running an event loop.
        form.ctComboBoxRef->setCurrentIndex(1);
        EXPECT_EQ(form.Code(), QStringLiteral("KBK"));
        EXPECT_EQ(form.ctRefChoiceFrameIn->RefTableKey, QStringLiteral("СПРАВОЧНИК.КБК"));
        EXPECT_EQ(form.ctRefChoiceFrameOut->DataField(), QStringLiteral("IDKBKOUT_"));
    }
    TAnalitReplacement replacement(host, QStringLiteral("KBK"), oldCode, newCode);
    EXPECT_EQ(replacement.Title(), QStringLiteral("Замена КБК  ID %1 на %2").arg(oldCode).arg(newCode));
    ASSERT_TRUE(replacement.Run()) << replacement.Error.toStdString();
    EXPECT_TRUE(replacement.Lines.contains(QStringLiteral("ID = %1 IDANL1DT_").arg(entry))) << replacement.Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(this->Stored(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), {QStringLiteral("ID_"), QStringLiteral("IDANL1DT_")})
                    .contains(QStringLiteral("%1|%2").arg(entry).arg(newCode)));
}

}  // namespace tAnalitReplacement
