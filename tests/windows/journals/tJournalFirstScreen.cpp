// The journal of entries opened by the main window's command on both storages: it shows its last
// entries having read only a screen of them, reads the entries before as the user moves up to them
// (Up above the first row read, the list scrolled to its top, Ctrl+Home), and a sort by a column,
// a count, a search and "Сумма по журналу" still see every entry. On Firebird an entry saved and
// committed on the same connection while the list holds its reading open is read with the rest.

#include "tJournalsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uJournalEntries.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "windows/journals/uJournalsRegistration.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

namespace {

template <bool Dbf>
class JournalFirstScreen : public tDocumentFixture::TDocumentsSuite<Dbf>
{
public:
    // More entries than the window reads for its first screen, three a day in a year after every
    // other entry of the configuration, so that they are the journal's last ones.
    static constexpr int kEntries = 400;
    QList<int> Added;
    TJournalEntriesForm* Form = nullptr;

    void SetUp() override
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
        auto& host = this->Host();
        const int entity = RefIdOf(host.UserOptionByKey(QStringLiteral("_IDDEFURL_")));
        QList<QVariantMap> rows;
        for (int i = 0; i < kEntries; ++i)
            rows << QVariantMap{{QStringLiteral("DOCDATE_"), QDate(2091, 1, 1).addDays(i / 3)},
                                {QStringLiteral("DOCNUM_"), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))},
                                {QStringLiteral("NPP_"), 1},
                                {QStringLiteral("SUM_"), 1.0 + i},
                                {QStringLiteral("COL_"), 1.0},
                                {QStringLiteral("IDURL_"), entity > 0 ? entity : 0},
                                {QStringLiteral("DESCR_"), QStringLiteral("Проводка %1").arg(i)},
                                {QStringLiteral("ISHAND_"), QStringLiteral("1")},
                                {QStringLiteral("ISPOST_"), QStringLiteral("0")},
                                {QStringLiteral("DEL_"), QStringLiteral("0")}};
        Added = host.AddRows(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), rows);
        ASSERT_EQ(Added.size(), kEntries);
        SetMessagesSuppressed(true);
        InstallJournalEntries(host);
        RegisterJournalWindows();
        // The main window's command.
        OpenEntriesJournal(nullptr, 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TJournalEntriesForm*>(w))
                Form = form;
        ASSERT_TRUE(Form);
        Form->resize(1000, 600);
        Form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Form;
        QApplication::processEvents();
        SetMessagesSuppressed(false);
        if (!Added.isEmpty())
            this->Host().Exec(QStringLiteral("DELETE FROM JURN0002 WHERE ID_ >= %1 AND ID_ <= %2")
                                  .arg(*std::min_element(Added.begin(), Added.end()))
                                  .arg(*std::max_element(Added.begin(), Added.end())));
    }

    cds::ClientDataSet* Rows() { return Form->GridDataSet->ctClientDataSet1; }
    int IdOfRecord(qint64 record) { return RefIdOf(Rows()->FieldByName(u"ID_")->ValueOfRecord(record)); }
    // The ids the window's list has read, in its order.
    QList<int> ReadIds()
    {
        QList<int> ids;
        for (int row = 0; row < Rows()->VisibleCount(); ++row)
            ids << IdOfRecord(Rows()->RecordIdAt(row));
        return ids;
    }
    int CurrentId() { return IdOfRecord(Rows()->CurrentRecordId()); }
    // Every entry the window lists, in its order: a set of the journal read whole with the window's
    // order and filter.
    QList<int> AllIds()
    {
        TDnDataSet all(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        all.SetIndexFields(QStringLiteral("_DOCDATE_;DOCTIME_;DOCNUM_;NPP_"));
        EXPECT_TRUE(all.Open());
        all.SetFilter(Form->GridDataSet->Filter);
        QList<int> ids;
        cds::ClientDataSet* c = all.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            ids << RefIdOf(all.GetFieldValue(QStringLiteral("_ID_")));
        return ids;
    }
    // The rows read are the last ones of the whole list.
    void ExpectTailOfAll()
    {
        const QList<int> all = AllIds(), read = ReadIds();
        ASSERT_LE(read.size(), all.size());
        EXPECT_EQ(read, all.mid(all.size() - read.size()));
    }
};

using FirebirdJournal = JournalFirstScreen<false>;
using DbfJournal = JournalFirstScreen<true>;

// The steps of both storages.
template <typename Suite>
void OpensOnTheLastEntriesHavingReadAScreen(Suite& s)
{
    const QList<int> all = s.AllIds();
    EXPECT_LT(s.Rows()->VisibleCount(), all.size());
    EXPECT_TRUE(s.Rows()->ReadingFromEnd());
    s.ExpectTailOfAll();
    EXPECT_EQ(s.CurrentId(), s.Added.last());
    EXPECT_EQ(s.CurrentId(), all.last());
}

template <typename Suite>
void MovingUpReadsTheEntriesBefore(Suite& s)
{
    TDnDBGrid* grid = s.Form->ctDBGrid;
    struct TStep
    {
        const char* Name;
        std::function<void()> Do;
        bool ReadsAll;
    };
    const TStep steps[] = {
        {"Up on the first row read",
         [&] {
             grid->setCurrentIndex(grid->model()->index(0, grid->currentIndex().column() < 0 ? 1 : grid->currentIndex().column()));
             QTest::keyClick(grid, Qt::Key_Up);
         },
         false},
        {"the list scrolled to its top", [&] { grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->minimum()); }, false},
        {"Ctrl+Home", [&] { QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier); }, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        const QList<int> all = s.AllIds();
        const QList<int> before = s.ReadIds();
        step.Do();
        QApplication::processEvents();
        const QList<int> after = s.ReadIds();
        EXPECT_GT(after.size(), before.size());
        s.ExpectTailOfAll();
        if (step.ReadsAll) {
            EXPECT_EQ(after, all);
            EXPECT_EQ(s.CurrentId(), all.first());
            EXPECT_FALSE(s.Rows()->ReadingFromEnd());
        } else if (QByteArray(step.Name).startsWith("Up")) {
            // the entry just before the first one read
            EXPECT_EQ(s.CurrentId(), all.at(all.size() - before.size() - 1));
        }
    }
}

template <typename Suite>
void TheSumAndASortSeeEveryEntry(Suite& s)
{
    const QList<int> all = s.AllIds();
    double sum = 0;
    {
        TDnDataSet every(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        every.Open();
        every.SetFilter(s.Form->GridDataSet->Filter);
        cds::ClientDataSet* c = every.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            sum += every.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    }
    const QStringList shown = tJournals::ItogSumLinesOf([&s] { s.Form->cmdCountSumEntries->trigger(); });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(QString(shown[0]).remove(QLatin1Char(' ')), QStringLiteral("Сумма=") + QString::number(sum, 'f', 2));
    // The grid stands on the last entry.
    EXPECT_EQ(s.CurrentId(), all.last());
    // A click on the title of a column other than the date orders the list by it: every entry is in it.
    TDnDBGrid* grid = s.Form->ctDBGrid;
    int section = -1;
    for (int i = grid->ColumnCount(); i >= 1; --i)
        if (cds::Field* f = grid->FieldOfIndex(i); f && f->FieldName().compare(QStringLiteral("DOCDATE_"), Qt::CaseInsensitive) != 0)
            section = grid->Model()->ColumnOfField(f);
    ASSERT_GE(section, 0);
    QHeaderView* titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2, titles->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(s.Rows()->VisibleCount(), all.size());
}

template <typename Suite>
void ACountAndASearchSeeEveryEntry(Suite& s)
{
    const QList<int> all = s.AllIds();
    ASSERT_GT(all.size(), s.Rows()->VisibleCount());
    // The first entry added is not among those the window read first.
    ASSERT_FALSE(s.ReadIds().contains(s.Added.first()));
    struct TCase
    {
        const char* Name;
        bool FromTop;   // "Найти далее" with no text asked first: the search starts at the top
    };
    for (const TCase& c : {TCase{"upwards from the last entry", false}, TCase{"from the top", true}}) {
        SCOPED_TRACE(c.Name);
        s.Form->GridDataSet->ctClientDataSet1->Last();
        TDnDBGrid* grid = s.Form->ctDBGrid;
        cds::Field* descr = s.Rows()->FindField(u"DESCR_");
        ASSERT_TRUE(descr);
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), grid->Model()->ColumnOfField(descr)));
        ASSERT_EQ(grid->SelectedField(), descr);
        s.Form->ctFindDialog->SetFindText(QStringLiteral("Проводка 0"));
        s.Form->ctFindDialog->SetWholeWord(true);
        s.Form->ctFindDialog->SetDown(false);
        // "Найти далее" asks for the text without the direction, as the window opens its dialog
        // then: the search goes down from the top, whatever entries stand before the added ones.
        s.Form->ctFindDialog->SetHideUpDown(c.FromTop);
        s.Form->ctFindDialog->Tag = c.FromTop ? 1 : 0;
        EXPECT_TRUE(s.Form->ctFindDialogFind());
        EXPECT_EQ(s.CurrentId(), s.Added.first());
        s.ExpectTailOfAll();
    }
    EXPECT_EQ(s.Form->GridDataSet->RecordCount(), all.size());
}

// An entry saved by the program on the same connection while the list's reading stays open: the
// saving goes through, and the entry, dated before every other one, is read with the earlier ones.
TEST_F(FirebirdJournal, AnEntrySavedWhileTheListReadsIsReadWithTheRest)
{
    ASSERT_TRUE(Rows()->ReadingFromEnd());
    const int entity = RefIdOf(Host().UserOptionByKey(QStringLiteral("_IDDEFURL_")));
    const QVariantMap early{{QStringLiteral("DOCDATE_"), QDate(1991, 1, 1)},
                            {QStringLiteral("DOCNUM_"), QStringLiteral("РАННЯЯ")},
                            {QStringLiteral("NPP_"), 1},
                            {QStringLiteral("SUM_"), 7.0},
                            {QStringLiteral("COL_"), 1.0},
                            {QStringLiteral("IDURL_"), entity > 0 ? entity : 0},
                            {QStringLiteral("DESCR_"), QStringLiteral("Ранняя проводка")},
                            {QStringLiteral("ISHAND_"), QStringLiteral("1")},
                            {QStringLiteral("ISPOST_"), QStringLiteral("0")},
                            {QStringLiteral("DEL_"), QStringLiteral("0")}};
    const QList<int> saved = Host().AddRows(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), QList<QVariantMap>{early});
    ASSERT_EQ(saved.size(), 1);
    Added << saved.first();
    QTest::keyClick(Form->ctDBGrid, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    const QList<int> all = AllIds();
    EXPECT_EQ(all.first(), saved.first());
    EXPECT_EQ(ReadIds(), all);
}

}  // namespace

TEST_F(FirebirdJournal, OpensOnTheLastEntriesHavingReadAScreen) { OpensOnTheLastEntriesHavingReadAScreen(*this); }
TEST_F(DbfJournal, OpensOnTheLastEntriesHavingReadAScreen) { OpensOnTheLastEntriesHavingReadAScreen(*this); }
TEST_F(FirebirdJournal, MovingUpReadsTheEntriesBefore) { MovingUpReadsTheEntriesBefore(*this); }
TEST_F(DbfJournal, MovingUpReadsTheEntriesBefore) { MovingUpReadsTheEntriesBefore(*this); }
TEST_F(FirebirdJournal, TheSumAndASortSeeEveryEntry) { TheSumAndASortSeeEveryEntry(*this); }
TEST_F(DbfJournal, TheSumAndASortSeeEveryEntry) { TheSumAndASortSeeEveryEntry(*this); }
TEST_F(FirebirdJournal, ACountAndASearchSeeEveryEntry) { ACountAndASearchSeeEveryEntry(*this); }
TEST_F(DbfJournal, ACountAndASearchSeeEveryEntry) { ACountAndASearchSeeEveryEntry(*this); }
