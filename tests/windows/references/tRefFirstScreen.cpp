// A book of a few thousand elements opened by the menu's road on both storages: its list shows its
// first elements having read about a screen of them, reads the next ones as the list is scrolled
// down, Ctrl+End shows the last element, and the quick find finds an element beyond the first screen.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace tReferencesFixture;

namespace tRefFirstScreen {

const QString kFlat = QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ");
constexpr int kElements = 3000;
// What the window reads for its first screen at most: a packet of rows and the screen beyond it.
constexpr int kFirstScreenRows = 200;

template <bool Dbf>
class RefFirstScreen : public TReferencesSuiteOf<false, Dbf>
{
public:
    using Base = TReferencesSuiteOf<false, Dbf>;
    TReferenceForm* Form = nullptr;

    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (Base::Config && Base::Started)
            Base::Config->FillFlatBook(kElements);
    }
    void SetUp() override
    {
        Base::SetUp();
        Form = Base::OpenBook(kFlat);
        ASSERT_NE(Form, nullptr);
        Form->ctDBGrid->setFocus();
        QApplication::processEvents();
    }

    cds::ClientDataSet* Rows() { return Form->Book->MainDataSet->ctClientDataSet1; }
    int IdOfRecord(qint64 record) { return int(Rows()->FieldByName(u"ID_")->ValueOfRecord(record).toInt()); }
    // The ids the window's list has read, in its order.
    QList<int> ReadIds()
    {
        QList<int> ids;
        for (int row = 0; row < Rows()->VisibleCount(); ++row)
            ids << IdOfRecord(Rows()->RecordIdAt(row));
        return ids;
    }
    int CurrentId() { return IdOfRecord(Rows()->CurrentRecordId()); }
    // Every element the window lists, in its order: the book read whole with the window's
    // selection and order.
    QList<int> AllIds()
    {
        TDnDataSet all(nullptr, kFlat);
        all.Condition = Form->Book->MainDataSet->Condition;
        all.SetIndexFields(QLatin1Char('_') + Form->Book->MainDataSet->IndexFields);
        EXPECT_TRUE(all.Open());
        QList<int> ids;
        cds::ClientDataSet* c = all.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            ids << int(c->FieldByName(u"ID_")->AsInteger());
        return ids;
    }
    // The rows read are the first ones of the whole list.
    void ExpectHeadOfAll()
    {
        const QList<int> all = AllIds(), read = ReadIds();
        ASSERT_LE(read.size(), all.size());
        EXPECT_EQ(read, all.mid(0, read.size()));
    }
};

using FirebirdBook = RefFirstScreen<false>;
using DbfBook = RefFirstScreen<true>;

template <typename Suite>
void OpensOnTheFirstElementsHavingReadAScreen(Suite& s)
{
    const QList<int> all = s.AllIds();
    ASSERT_GE(all.size(), kElements);
    EXPECT_TRUE(s.Rows()->ReadingInOrder());
    EXPECT_GT(s.Rows()->VisibleCount(), 0);
    EXPECT_LE(s.Rows()->VisibleCount(), kFirstScreenRows);
    s.ExpectHeadOfAll();
    EXPECT_EQ(s.CurrentId(), all.first());
}

template <typename Suite>
void ScrollingDownReadsTheNextElements(Suite& s)
{
    TDnDBGrid* grid = s.Form->ctDBGrid;
    struct TStep
    {
        const char* Name;
        std::function<void()> Do;
        bool ReadsAll;
    };
    const TStep steps[] = {
        {"the list scrolled to its end", [&] { grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum()); }, false},
        {"Ctrl+End", [&] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); }, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        const QList<int> all = s.AllIds();
        const int before = s.Rows()->VisibleCount();
        step.Do();
        QApplication::processEvents();
        EXPECT_GT(s.Rows()->VisibleCount(), before);
        s.ExpectHeadOfAll();
        if (step.ReadsAll) {
            EXPECT_EQ(s.ReadIds(), all);
            EXPECT_EQ(s.CurrentId(), all.last());
            EXPECT_EQ(grid->currentIndex().row(), all.size() - 1);
        } else {
            EXPECT_LT(s.Rows()->VisibleCount(), all.size());
        }
    }
}

template <typename Suite>
void TheQuickFindFindsAnElementBeyondTheFirstScreen(Suite& s)
{
    const QList<int> all = s.AllIds();
    TDnDBGrid* grid = s.Form->ctDBGrid;
    for (int i = 1; i <= grid->ColumnCount(); ++i)
        if (grid->FieldOfIndex(i) && grid->FieldOfIndex(i)->FieldName() == QLatin1String("CODE_"))
            grid->SetSelectedIndex(i);
    ASSERT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("CODE_"));
    // The element coded 002950 (id 12950), far beyond the first screen.
    ASSERT_GT(all.indexOf(12950), kFirstScreenRows);
    for (const QChar c : QStringLiteral("00295")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    QApplication::processEvents();
    EXPECT_EQ(s.Form->ctEditQFind->text(), QStringLiteral("00295"));
    EXPECT_EQ(s.CurrentId(), 12950);
    EXPECT_EQ(s.Form->Book->GetCurrentItem(false), 12950);
}

TEST_F(FirebirdBook, OpensOnTheFirstElementsHavingReadAScreen) { OpensOnTheFirstElementsHavingReadAScreen(*this); }
TEST_F(DbfBook, OpensOnTheFirstElementsHavingReadAScreen) { OpensOnTheFirstElementsHavingReadAScreen(*this); }
TEST_F(FirebirdBook, ScrollingDownReadsTheNextElements) { ScrollingDownReadsTheNextElements(*this); }
TEST_F(DbfBook, ScrollingDownReadsTheNextElements) { ScrollingDownReadsTheNextElements(*this); }
TEST_F(FirebirdBook, TheQuickFindFindsAnElementBeyondTheFirstScreen) { TheQuickFindFindsAnElementBeyondTheFirstScreen(*this); }
TEST_F(DbfBook, TheQuickFindFindsAnElementBeyondTheFirstScreen) { TheQuickFindFindsAnElementBeyondTheFirstScreen(*this); }

}  // namespace tRefFirstScreen
