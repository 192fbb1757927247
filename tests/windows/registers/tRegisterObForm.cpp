// The turnover views offscreen: one card's movements in date and time order, the icon of each kind,
// the source document opened for reading, and deleting fixed-asset state rows (never document rows).

#include "tRegFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegisterOSObForm.h"
#include "windows/registers/uRegisterObForm.h"
#include "engine/registers/uRegisterOb.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QPointer>

using namespace tRegForms;

namespace {

// Drives the two movement windows through their datasets and actions, over rows that each test
// inserts itself. A test creates a card, links movement rows to it through CONNECT in the table
// named after the register key plus _ОБОРОТЫ, builds the engine object for that card and hands it
// to the form with its WindowName and SaveFormName. The form's actions work on the current row of
// GridDataSet, so a test locates a row before it triggers anything. The typed tests repeat for
// each type in Suites, while the icon test calls a static function and needs neither storage nor
// form.
template <typename T>
class RegisterObForm : public T
{
};

TYPED_TEST_SUITE(RegisterObForm, Suites);

TEST(RegisterObFormIcons, EveryMovementKindHasItsIcon)
{
    struct TCase
    {
        // Selects the rule set: document 5 with three "0" flags gives SCPRIHOD when this is false
        // and TECHNICAL when it is true.
        bool Assets;
        int IdDoc;
        const char *VnPer, *Corr, *Credit, *Icon;
    };
    // The rows pin precedence as well as results. Without Assets, VnPer wins over Credit (1,0,1
    // gives SCVNPER) and so does Corr (0,1,1 gives TECHNICAL); empty strings count as "0". With
    // Assets, IdDoc 0 is decided before VnPer, so 0 with "1" is SCPRIHOD while 5 with "1" is
    // SCVNPER.
    const TCase cases[] = {
        {false, 5, "1", "0", "1", "SCVNPER"},   // a transfer that takes shows the transfer
        {false, 5, "0", "1", "1", "TECHNICAL"}, {false, 5, "0", "0", "1", "SCRASHOD"},
        {false, 5, "0", "0", "0", "SCPRIHOD"},  {false, 5, "", "", "", "SCPRIHOD"},
        {true, 0, "1", "0", "0", "SCPRIHOD"},   // a state record
        {true, 5, "1", "0", "0", "SCVNPER"},    {true, 5, "0", "0", "0", "TECHNICAL"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TRegisterObForm::MovementIconName(c.Assets, c.IdDoc, QString::fromLatin1(c.VnPer), QString::fromLatin1(c.Corr),
                                                    QString::fromLatin1(c.Credit)),
                  QString::fromLatin1(c.Icon));
}

TYPED_TEST(RegisterObForm, OneCardsMovementsInDateAndTimeOrderAndTheirDocument)
{
    const int card = this->Card(kMaterials, {{QStringLiteral("ECOL"), cds::Value(1.0)}});
    const int other = this->Card(kMaterials, {{QStringLiteral("ECOL"), cds::Value(1.0)}});
    const QString moves = kMaterials + QStringLiteral("_ОБОРОТЫ");
    auto move = [&](int c, const QDate& d, const QString& t, int doc) {
        return this->Db()->Insert(moves, {{QStringLiteral("CONNECT"), cds::Value(c)},
                                          {QStringLiteral("DOCDATE"), cds::Value(d)},
                                          {QStringLiteral("DOCTIME"), cds::Value(t)},
                                          {QStringLiteral("IDDOC"), cds::Value(doc)}});
    };
    // Inserted out of order on purpose: by date and time the rows run early, morning, late.
    // Insertion order would give late, early, morning, and time alone would put early last.
    const int late = move(card, QDate(2024, 3, 2), QStringLiteral("09:00:00"), 11);
    const int early = move(card, QDate(2024, 3, 1), QStringLiteral("15:00:00"), 12);
    const int morning = move(card, QDate(2024, 3, 2), QStringLiteral("08:00:00"), 13);
    // Another card's movement, which would sort between early and morning if the window did not
    // restrict itself to its own CONNECT value.
    move(other, QDate(2024, 3, 1), QStringLiteral("10:00:00"), 14);
    auto* ob = new TRegisterOb(nullptr, true, false, card, kMaterials);
    EXPECT_EQ(ob->WindowName, QStringLiteral("REGISTEROB_%1_").arg(card));
    QPointer<TRegisterObForm> form = new TRegisterObForm(ob, QStringLiteral("Обороты"), 0, ob->WindowName, ob->SaveFormName);
    EXPECT_EQ(ShownIds(form->GridDataSet), (QList<int>{early, morning, late}));
    QList<std::pair<int, int>> opened;
    // The opener is global and this one captures a local list by reference, so the previous one
    // has to be put back before the test ends.
    auto previous = SetDocumentOpener([&opened](int id, int mode) { opened << std::make_pair(id, mode); });
    form->GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(morning), true, cds::LocateDefault);
    form->cmdDocument->trigger();
    SetDocumentOpener(previous);
    // The opener receives the row's IDDOC, 13 for the morning row, and not the row's own id.
    EXPECT_EQ(opened, (QList<std::pair<int, int>>{{13, 2}}));
    delete form.data();
}

TYPED_TEST(RegisterObForm, StateRowsAreDeletedWithTheWriteRightDocumentRowsNever)
{
    const int card = this->Card(kAssets, {{QStringLiteral("ECOL"), cds::Value(1.0)}});
    const QString history = kAssets + QStringLiteral("_ОБОРОТЫ");
    auto row = [&](const QDate& d, int doc) {
        return this->Db()->Insert(history, {{QStringLiteral("CONNECT"), cds::Value(card)},
                                            {QStringLiteral("DOCDATE"), cds::Value(d)},
                                            {QStringLiteral("DOCTIME"), cds::Value(QStringLiteral("10:00:00"))},
                                            {QStringLiteral("IDDOC"), cds::Value(doc)}});
    };
    // IDDOC 0 makes this a state row; the next one carries document 21 and must survive everything
    // below.
    const int state = row(QDate(2024, 2, 1), 0);
    const int posted = row(QDate(2024, 1, 1), 21);
    auto* ob = new TRegisterOSOb(nullptr, false, false, card, kAssets);
    QPointer<TRegisterOSObForm> form = new TRegisterOSObForm(ob, QStringLiteral("Обороты"), 0, ob->WindowName, ob->SaveFormName);
    TDnDataSet* rows = form->GridDataSet;
    ASSERT_TRUE(rows->LocateRecord(QStringLiteral("_ID_"), cds::Value(posted), true, cds::LocateDefault));
    // The idle handler refreshes the button, so it is called by hand after each change of row or
    // right.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdDelete->isEnabled());
    {
        // Calling the handler directly bypasses the disabled button, which shows that the handler
        // itself refuses a document row.
        TScriptedMessageBoxes none;
        form->cmdDeleteExecute();   // no question: a document row stays
    }
    ASSERT_TRUE(rows->LocateRecord(QStringLiteral("_ID_"), cds::Value(state), true, cds::LocateDefault));
    // Now the row is deletable but the right is missing: the button needs both.
    form->WriteRight = false;
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdDelete->isEnabled());
    form->WriteRight = true;
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdDelete->isEnabled());
    {
        TScriptedMessageBoxes no({IDNO});
        form->cmdDeleteExecute();
        ASSERT_EQ(no.Asked().size(), 1u);
        EXPECT_EQ(no.Asked()[0].Text, QStringLiteral("Удалить информацию?"));
        EXPECT_EQ(no.Asked()[0].Caption, QStringLiteral("Режим удаления"));
    }
    // Answering No leaves both rows stored.
    EXPECT_EQ(this->Db()->Rows(history).size(), 2);
    {
        TScriptedMessageBoxes yes({IDYES});
        form->cmdDeleteExecute();
    }
    const auto left = this->Db()->Rows(history);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(int(tRegisterFixture::Num(left.first(), "ID_")), posted);
    // Deleting must leave the grid's dataset read-only.
    EXPECT_TRUE(rows->ctClientDataSet1->ReadOnly());
    delete form.data();
}

}  // namespace
