// The bookkeeping totals window driven offscreen: the monthly balances of a row, the rights that
// allow corrections, the protocol row of a written correction, the row editor's "Отменить" and the
// analytics filter over the register; the analytics filter dialog's "Сброс" and "Применить".

#include "tJournalsFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uAnaliticFilterForm.h"
#include "windows/journals/uTotalsForm.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/protocol/uJournalProtocol.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

using namespace tJournals;

namespace {

class TotalsWindow : public JournalsSuite
{
protected:
    // Made by Open() and released in TearDown; a test that needs several windows resets it itself
    // between them.
    std::unique_ptr<TBookkeepingTotalsForm> Form;
    // Ids of the two register rows shared by the tests of this suite; 0 means not added yet. They
    // outlive a single test, so one that writes to the register changes what later tests may find
    // there.
    static int Row, OtherRow;
    void SetUp() override
    {
        JournalsSuite::SetUp();
        if (Row == 0) {
            // The analytic key is built from account and entity, so the two rows get different
            // keys. OBDT3_ is given an explicit zero, which the row editor's test later changes to
            // 4.
            auto row = [this](int account, int entity, double saldo, double debit1, double credit1) {
                return Host().AddRow(QStringLiteral("РЕГИСТР.БУХИТОГИ"),
                                     {{QStringLiteral("IDACC_"), account}, {QStringLiteral("IDURL_"), entity},
                                      {QStringLiteral("MDXKEY_"), QStringLiteral("_%1_%2_").arg(account).arg(entity)},
                                      {QStringLiteral("PERIOD_"), QDate(2024, 1, 1)}, {QStringLiteral("TYPE_"), QStringLiteral("С")},
                                      {QStringLiteral("SALDOB_"), saldo}, {QStringLiteral("OBDT1_"), debit1},
                                      {QStringLiteral("OBCT1_"), credit1}, {QStringLiteral("OBDT3_"), 0.0}});
            };
            Row = row(D.A6001, D.L1, 100, 30, 10);
            // Differs from Row in both account and legal entity, so a filter by either one alone
            // separates the two rows.
            OtherRow = row(D.A50, D.L2, 5, 0, 0);
        }
    }
    void Open()
    {
        // The form receives the raw pointer and the test keeps no other. ASSERT_TRUE ends this
        // helper and not the calling test, which is why the load is checked before the form is
        // built.
        auto* totals = new TBookkeepingTotals(nullptr, true, false);
        ASSERT_TRUE(totals->Loaded);
        Form = std::make_unique<TBookkeepingTotalsForm>(totals, QStringLiteral("Бухгалтерские итоги"), 0, QStringLiteral("REGBITOG"),
                                                        QStringLiteral("BookkeepingTotalsForm"), QString(), 0);
    }
    void TearDown() override
    {
        // The window works on the data and hooks of the fixture, so it has to go before the base
        // class takes those down.
        Form.reset();
        JournalsSuite::TearDown();
    }
    TDnDataSet* Set() { return Form->GridDataSet; }
    void Go(int id)
    {
        ASSERT_TRUE(Set()->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)));
        // The idle handler is called by hand so that the detail panel and the buttons follow the
        // located row at once, without waiting for the event loop.
        Form->ApplicationEvents1Idle();
    }
    // Undoes the label's number format: "1 234,50" becomes "1234.50" and reads as 1234.5. Text
    // that is no number reads as 0, so an expected zero would not tell an empty label from a shown
    // one.
    static double Number(const QLabel* label) { return label->text().remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }
    QList<int> Ours()
    {
        // Rows that other suites put in the register are dropped, while the order shown by the
        // window is kept.
        QList<int> ids;
        for (int id : ShownIds(Set()))
            if (id == Row || id == OtherRow)
                ids << id;
        return ids;
    }
    void AllowCorrections()
    {
        // Both hooks are needed: with either right alone the window stays read-only. They are set
        // before Open() in the tests that correct rows.
        Console().WriteRightHook = [](const QString&) { return true; };
        Console().FullRightsHook = [] { return true; };
    }
};

int TotalsWindow::Row = 0;
int TotalsWindow::OtherRow = 0;

}  // namespace

TEST_F(TotalsWindow, TheDetailPanelShowsTheOpeningBalanceAndTheBalanceAfterEachMonth)
{
    Open();
    Go(Row);
    EXPECT_DOUBLE_EQ(Number(Form->ctStaticTextSaldo[0]), 100);
    EXPECT_DOUBLE_EQ(Number(Form->ctStaticTextOborotDebet[1]), 30);
    EXPECT_DOUBLE_EQ(Number(Form->ctStaticTextOborotCredit[1]), 10);
    // Index 0 is the opening balance, 1 to 12 the months. January gives 100 + 30 - 10 = 120, and
    // with no turnover in the later months the same 120 has to be carried through to December.
    for (int m = 1; m <= 12; ++m)
        EXPECT_DOUBLE_EQ(Number(Form->ctStaticTextSaldo[size_t(m)]), 120) << m;
    EXPECT_TRUE(Form->ctStaticTextSaldo[12]->font().bold());
    EXPECT_TRUE(Form->findChild<QLabel*>(QStringLiteral("ctStaticTextOborotMonth12")));
    // A second row with no turnover shows that the panel is filled anew: its 5 stays 5 in
    // December, where the former row had 120.
    Go(OtherRow);
    EXPECT_DOUBLE_EQ(Number(Form->ctStaticTextSaldo[0]), 5);
    EXPECT_DOUBLE_EQ(Number(Form->ctStaticTextSaldo[12]), 5);
}

// The grid's "Счет" shows each row's account by its code, in one column of its own caption.
TEST_F(TotalsWindow, TheAccountColumnShowsEachRowsAccountByItsCode)
{
    Open();
    Form->resize(1366, 700);
    Form->show();
    // Lets the pending show and resize events run before the grid is asked for its columns.
    QCoreApplication::processEvents();
    TDnDBGrid* grid = Form->ctDBGrid;
    int account = -1;
    // Grid columns count from 1, and a column may have no field. The -1 in account marks "not
    // found yet", so a second column over the same field fails the test.
    for (int i = 1; i <= grid->ColumnCount(); ++i) {
        EXPECT_NE(grid->ColumnTitle(i), QStringLiteral("Код"));
        if (const cds::Field* f = grid->FieldOfIndex(i); f && f->FieldName().contains(QStringLiteral("IDACC_"), Qt::CaseInsensitive)) {
            EXPECT_EQ(account, -1) << "the account is shown twice";
            account = i;
        }
    }
    ASSERT_GT(account, 0) << "the account column is not shown";
    EXPECT_EQ(grid->ColumnTitle(account), QStringLiteral("Счет"));
    for (const auto& [row, code] : {std::pair{Row, "60.01"}, std::pair{OtherRow, "50.01"}}) {
        Go(row);
        // The model's column number need not equal the grid's, so it is found through the field.
        // The row is the grid's current one, which Go() has just moved.
        const QModelIndex cell = grid->Model()->index(grid->currentIndex().row(), grid->Model()->ColumnOfField(grid->FieldOfIndex(account)));
        EXPECT_EQ(cell.data().toString().trimmed(), QString::fromLatin1(code));
    }
}

TEST_F(TotalsWindow, OnlyAUserWithTheWriteRightAndFullRightsCorrectsRows)
{
    struct TCase { bool Write; bool Full; bool Allowed; };
    // Each right is tried without the other, then both together; only the last case may unlock the
    // window.
    for (const TCase& c : {TCase{false, true, false}, TCase{true, false, false}, TCase{true, true, true}}) {
        // The write right is withheld for the register's key alone and granted for other keys, so
        // a refusal can come from no other table. The case is captured by value, as the hook stays
        // installed beyond this loop pass.
        Console().WriteRightHook = [c](const QString& key) { return key != QStringLiteral("РЕГИСТР.БУХИТОГИ") || c.Write; };
        Console().FullRightsHook = [c] { return c.Full; };
        Open();
        Form->ApplicationEvents1Idle();
        EXPECT_EQ(Form->CorrectionAllowed, c.Allowed);
        EXPECT_EQ(Form->IsGridReadOnly, !c.Allowed);
        EXPECT_EQ(Form->ctBitBtnOK->isVisibleTo(Form.get()), c.Allowed);
        EXPECT_EQ(Form->cmdEdit->isEnabled(), c.Allowed);
        // The next case needs a window built under its own hooks, so this one is released first.
        Form.reset();
    }
}

TEST_F(TotalsWindow, AWrittenCorrectionLeavesAProtocolRowWithTheOldAndNewValues)
{
    AllowCorrections();
    Open();
    Go(OtherRow);
    Set()->Edit();
    Set()->SetFieldValue(QStringLiteral("_SALDOB_"), cds::Value(7.5));
    // Post leaves the change pending in the window's set; the register gets it from
    // cmdWriteExecute below. The idle call in between lets the OK button notice that there is
    // something to write.
    Set()->Post();
    Form->ApplicationEvents1Idle();
    EXPECT_TRUE(Form->ctBitBtnOK->isEnabled());
    ASSERT_TRUE(Form->cmdWriteExecute());
    TDnDataSet protocol(nullptr, ProtocolText::ProtocolKey);
    ASSERT_TRUE(protocol.Open());
    bool found = false;
    // The protocol may hold rows of other tests, so it is searched to the end. The text looked for
    // carries the row's id, the old 5 and the new 7.5, which no unrelated correction would match
    // by chance.
    for (protocol.ctClientDataSet1->First(); !protocol.ctClientDataSet1->Eof(); protocol.ctClientDataSet1->Next()) {
        const QString text = protocol.GetFieldValue(QStringLiteral("_DESCR_")).toString();
        if (text.contains(QStringLiteral("ID_=%1: SALDOB_ 5 -> 7.5").arg(OtherRow)))
            found = true;
    }
    EXPECT_TRUE(found);
    // The register holds the new value.
    TDnDataSet stored(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    // A separate set limited to the one row reads the register itself; the window's own set would
    // show 7.5 even if nothing had been stored.
    stored.AddCondition(QStringLiteral("ID_ = %1").arg(OtherRow), true);
    ASSERT_TRUE(stored.Open());
    EXPECT_DOUBLE_EQ(stored.GetFieldValue(QStringLiteral("_SALDOB_")).toDouble(), 7.5);
}

TEST_F(TotalsWindow, TheRowEditorsCancelDiscardsOnlyItsOwnChanges)
{
    AllowCorrections();
    Open();
    Go(Row);
    // An earlier edit in the grid.
    Set()->Edit();
    // This change is pending before the editor opens. It has to outlive the editor's cancel, so it
    // touches another field than the one edited there.
    Set()->SetFieldValue(QStringLiteral("_OBDT3_"), cds::Value(4.0));
    Set()->Post();
    auto* editor = new TBookkeepingTotalsEditForm(Form.get(), QStringLiteral("REGBITOG_00_"));
    editor->ctDBEditSaldoB->setText(QStringLiteral("999"));
    // setText() clears the modified flag of a QLineEdit and does not emit editingFinished, so both
    // are supplied by hand to imitate typing and leaving the field.
    editor->ctDBEditSaldoB->setModified(true);
    emit editor->ctDBEditSaldoB->editingFinished();
    EXPECT_DOUBLE_EQ(Set()->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble(), 999);
    editor->cmdBitBtnCancel->click();
    // Work queued by the click has to run while the editor still exists, so the events are
    // processed before the delete.
    QApplication::processEvents();
    delete editor;
    // The balance returns to the 100 it had when the editor opened, while the 4 set earlier in the
    // grid remains. Undoing all pending changes would lose that 4 and leave HasChanges() false.
    EXPECT_DOUBLE_EQ(Set()->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(Set()->GetFieldValue(QStringLiteral("_OBDT3_")).toDouble(), 4);
    EXPECT_TRUE(Set()->HasChanges());
    // Applied, the editor's change stays for "Записать".
    editor = new TBookkeepingTotalsEditForm(Form.get(), QStringLiteral("REGBITOG_00_"));
    editor->ctDBEditSaldoB->setText(QStringLiteral("101"));
    editor->ctDBEditSaldoB->setModified(true);
    // No editingFinished is emitted this time: the button itself has to take over the text still
    // standing in the field.
    editor->cmdBitBtnOK->click();
    QApplication::processEvents();
    delete editor;
    EXPECT_DOUBLE_EQ(Set()->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble(), 101);
    // Drops both pending changes, the 101 and the 4, so that neither of them reaches the register
    // row shared with the other tests.
    Set()->CancelUpdates();
}

TEST_F(TotalsWindow, TheAnalyticsFilterOverTheRegisterKeepsTheLegalEntityWhenCleared)
{
    Open();
    Chosen = {QString::number(D.L1)};
    Form->cmdGetURLExecute();
    EXPECT_EQ(Ours(), (QList<int>{Row}));
    TSetFilterOnSubcontoForm dialog(Form.get(), QStringLiteral("Установка фильтра регистра"));
    EXPECT_EQ(dialog.TableKey, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_БИ"));
    dialog.WorkTable->Edit();
    // The account belongs to the row of the other legal entity. With the entity filter still on,
    // both conditions hold together and neither row passes.
    dialog.WorkTable->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(D.A50));
    dialog.WorkTable->Post();
    dialog.cmdOkExecute();
    QApplication::processEvents();
    EXPECT_TRUE(IdListHas(Form->SubcontoAccountList, D.A50));
    EXPECT_TRUE(Ours().isEmpty());
    // An empty choice removes the entity filter and leaves the account filter, so the other row
    // appears. This shows that the two filters are kept apart.
    Chosen = {};
    Form->cmdGetURLExecute();
    EXPECT_EQ(Ours(), (QList<int>{OtherRow}));
    Chosen = {QString::number(D.L1)};
    Form->cmdGetURLExecute();
    // Clears account and analytics but must leave the entity chosen just above; were that lost
    // too, both rows would come back.
    Form->cmdClearSubcontoExecute();
    EXPECT_EQ(Ours(), (QList<int>{Row}));
}

TEST_F(TotalsWindow, ResetWritesZerosAtOnceAndApplyingThenRemovesTheFilter)
{
    Open();
    TSetFilterOnSubcontoForm first(Form.get(), QStringLiteral("Установка фильтра регистра"));
    first.WorkTable->Edit();
    first.WorkTable->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(D.A50));
    // Analytics fields count from 1 and the form's lists from 0, so this value arrives in
    // SubcontoAnalyticsLists[1]. The account alone would still show one row; the 12 is what
    // empties the list.
    first.WorkTable->SetFieldValue(QStringLiteral("_IDANL2_"), cds::Value(12));
    first.WorkTable->Post();
    first.cmdOkExecute();
    QApplication::processEvents();
    // A value at a position the account has no analytics for still narrows the register.
    EXPECT_EQ(Form->SubcontoAnalyticsLists[1], IdListItem(12));
    EXPECT_TRUE(Ours().isEmpty());
    TSetFilterOnSubcontoForm second(Form.get(), QStringLiteral("Установка фильтра регистра"));
    // A newly opened dialog starts from the values the first one stored, so there is something for
    // the reset to clear.
    EXPECT_EQ(RefIdOf(second.WorkTable->GetFieldValue(QStringLiteral("_IDACC_"))), D.A50);
    second.cmdResetExecute();
    TDnDataSet stored(nullptr, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_БИ"));
    // Read through a set of its own before cmdOkExecute runs: the zeros have to be in the working
    // table already, while the window's filter has not been applied again.
    ASSERT_TRUE(stored.Open());
    EXPECT_EQ(RefIdOf(stored.GetFieldValue(QStringLiteral("_IDACC_"))), 0);
    EXPECT_EQ(RefIdOf(stored.GetFieldValue(QStringLiteral("_IDANL2_"))), 0);
    second.cmdOkExecute();
    QApplication::processEvents();
    QList<int> shown = Ours();
    // The window's order is not the subject here, so both lists are brought into ascending id
    // order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<int>{std::min(Row, OtherRow), std::max(Row, OtherRow)}));
    EXPECT_TRUE(Form->SubcontoAccountList.isEmpty());
}
