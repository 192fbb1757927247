// Batch posting through its window on both storages: each action over documents of an operation of
// the test's own (unposted, posted, marked, with an entry typed by hand), the states and entries
// read back by the independent readers and the totals against hledger; a reposting that fails
// stays posted; a break stops after the current document; the refusals of bad input; the report
// saved and read back; the protocol rows of the run and of the documents.

#include "tProcessingFixture.h"
#include "tPostingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocumentPosting.h"
#include "service/processing/uBatchPosting.h"
#include "service/processing/uMakeActionsForm.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/protocol/uJournalProtocol.h"
#include "shell/console/tOtherProgramsLock.h"
#include "reports/workbook/uTextEditorForm.h"

#include <QApplication>
#include <QTextDocument>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tProcessingFixture;

namespace tBatchPosting {

// Runs the same tests over two storages, chosen by T::value: false is read back with isql-fb, true
// from DBF tables. A test writes documents under an operation of its own, runs the real window
// over them with scripted answers, then compares the report grid, the counters and the stored
// rows. StoredStates and States build the same "id=state" lines, one from storage and one from the
// expectation, so that a single comparison covers several documents.
template <typename T>
class BatchPosting : public TProcessingSuite<T::value>
{
public:
    // A new operation of the typical kind; its name.
    int Operation(const QString& name)
    {
        // The tests below expect this template to give one entry per document row, with that row's
        // accounts and amount: a row of 100 with 10.01 and 60.01 becomes 10.01>60.01:100.00.
        return this->Host().AddRowEntryOperation(QString::fromUtf8(kKind), name, QStringLiteral("ДОК.СУМ."));
    }
    // The window with the period typed and only the operation of the name ticked.
    std::unique_ptr<TMakeActionsForm> Window(const QString& operation, int action)
    {
        auto form = std::make_unique<TMakeActionsForm>();
        // The period is the year 2024, so test documents must be dated inside it unless they are
        // meant to be passed over, as the one of 5 January 2025 is.
        form->ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("01.01.2024"));
        form->ctInitDateStringFrameEDate->ctMaskEdit->setText(QStringLiteral("31.12.2024"));
        form->SetActionIndex(action);
        QListWidget* list = form->ctCheckListBoxDocOper;
        bool found = false;
        // Headings stand in the same list as the operations, so a row counts only when its text
        // matches and it is not a heading. Ticking goes through the item itself, as a user's click
        // would, which lets the window react to the change.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == operation && !TMakeActionsForm::IsHeader(list, i)) {
                list->item(i)->setCheckState(Qt::Checked);
                found = true;
            }
        // An ASSERT_ macro needs a function returning void, so a missing operation is recorded as
        // a failure here and the window is still returned, with nothing ticked by this loop.
        EXPECT_TRUE(found) << operation.toStdString();
        return form;
    }
    // Runs the window with the answers given; the questions asked.
    QStringList Run(TMakeActionsForm& form, std::initializer_list<int> answers = {IDOK}) { return RunAnswering(form, answers); }
    QStringList Report(TMakeActionsForm& form)
    {
        // Joins the two cells of a report row into one string, such as "№ П1 от 01.03.2024=Ok", in
        // the order of the grid. The tests compare whole lists, so a row too many, one missing or
        // one out of order fails as well.
        QStringList rows;
        QTableWidget* grid = form.ctValueListEditorReport;
        for (int i = 0; i < grid->rowCount(); ++i)
            rows << grid->item(i, 0)->text() + QLatin1Char('=') + grid->item(i, 1)->text();
        return rows;
    }
    // The ISPOST_ of documents read by isql-fb or python3-dbfread.
    QStringList StoredStates(const QList<int>& ids)
    {
        QStringList states;
        if (!T::value) {
            QStringList list;
            for (int id : ids)
                list << QString::number(id);
            // The ids go into one IN list and come back in numeric order, which is the order
            // States builds. The comparison also relies on the rows arriving without their 'R|'
            // mark.
            return tDocumentFixture::IsqlRows(this->Host(), QStringLiteral("select 'R|' || ID_ || '=' || ISPOST_ from JURN0001 "
                                                                           "where ID_ in (%1) order by ID_")
                                                                .arg(list.join(QLatin1Char(','))));
        }
        const QString file = QDir(this->Db->Location()).filePath(QStringLiteral("JURN0001.DBF"));
        QFile f(file);
        // The order of the two conditions matters: the first byte is read only once the file is
        // open. A file that cannot be opened takes the same path as a level 7 table.
        if (!f.open(QIODevice::ReadOnly) || f.read(1).at(0) == 0x04) {
            // Level 7 tables are beyond python3-dbfread: the data layer reads them.
            for (int id : ids)
                states << QString::number(id) + QLatin1Char('=') + JournalState(id).section(QLatin1Char('|'), 0, 0);
            // These states keep the order in which the caller gave the ids, unlike the sorted
            // results of the two other ways. JournalState answers "posted|marked", of which the
            // first part is kept: "1|0" gives "1".
            return states;
        }
        // The reader returns the rows of the whole table, so those of other documents are dropped
        // here by their id.
        for (const QString& row : tDocumentFixture::DbfRows(file, {QStringLiteral("ID_"), QStringLiteral("ISPOST_")}))
            if (ids.contains(row.section(QLatin1Char('|'), 0, 0).toInt()))
                states << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('=') + row.section(QLatin1Char('|'), 1, 1);
        states.sort();
        return states;
    }
    QStringList States(const QList<int>& ids, const char* state)
    {
        // Works on a sorted copy, so the caller may list the ids in any order. For ids 7 and 5
        // with state "1" the result is "5=1", "7=1".
        QList<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        QStringList result;
        for (int id : sorted)
            result << QString::number(id) + QLatin1Char('=') + QString::fromLatin1(state);
        return result;
    }
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
// Each test of the suite runs twice, first with false_type and then with true_type.
TYPED_TEST_SUITE(BatchPosting, Storages);

TYPED_TEST(BatchPosting, EachActionThroughTheWindowLeavesStatesEntriesAndTotalsRight)
{
    auto& host = this->Host();
    // The storage flag becomes part of the name, as 0 or 1, so the operations of the two runs can
    // be told apart.
    const QString name = QStringLiteral("Пакет проведения %1").arg(TypeParam::value);
    const int op = this->Operation(name);
    const int e = this->Entity;
    const int d1 = WriteDocument(e, op, QStringLiteral("П1"), QDate(2024, 3, 1), {{100, "10.01", "60.01"}});
    const int d2 = WriteDocument(e, op, QStringLiteral("П2"), QDate(2024, 3, 2), {{20.5, "41.01", "60.01"}, {7.25, "10.01", "60.01"}});
    const int d3 = WriteDocument(e, op, QStringLiteral("П3"), QDate(2024, 3, 3), {{50, "10.01", "60.01"}});
    const int marked = WriteDocument(e, op, QStringLiteral("П4"), QDate(2024, 3, 4), {{9, "10.01", "60.01"}});
    const int d5 = WriteDocument(e, op, QStringLiteral("П5"), QDate(2024, 3, 5), {{30, "10.01", "60.01"}});
    const int outside = WriteDocument(e, op, QStringLiteral("П6"), QDate(2025, 1, 5), {{1, "10.01", "60.01"}});
    // П3 is posted before the run, so that posting has a document it must leave alone: it is
    // missing from the report below, yet its state is 1 like that of the others.
    ASSERT_TRUE(PostDocument(d3, true));
    MarkDocument(marked, true);
    // Puts an entry typed by hand beside the one that posting will generate for П5. It has to
    // survive posting, unposting and reposting, while the generated one is removed and made again.
    AddManualEntry(d5, e, "41.01", "10.01", 3);
    // The four documents that the actions may touch. The marked П4 and П6, dated 2025, are left
    // out and checked separately.
    const QList<int> live{d1, d2, d3, d5};

    // Posting: the unposted ones of the period, each with its report row.
    auto form = this->Window(name, TBatchPosting::actPost);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    // Of six documents three are taken: П3 is already posted, П4 is marked and П6 lies outside the
    // period.
    EXPECT_EQ(this->Report(*form), (QStringList{QStringLiteral("№ П1 от 01.03.2024=Ok"), QStringLiteral("№ П2 от 02.03.2024=Ok"),
                                               QStringLiteral("№ П5 от 05.03.2024=Ok")}));
    EXPECT_EQ(form->ctLabelCounterModify->text(), QStringLiteral("[3]"));
    EXPECT_EQ(form->ctLabelCounterNotModify->text(), QStringLiteral("[0]"));
    EXPECT_EQ(form->ctLabelCounterTotal->text(), QStringLiteral("[3]"));
    EXPECT_EQ(this->StoredStates(live), this->States(live, "1"));
    // JournalState gives the posted flag and then the mark, so "0|1" is unposted and marked, and
    // "0|0" is neither.
    EXPECT_EQ(JournalState(marked), QStringLiteral("0|1"));
    EXPECT_EQ(JournalState(outside), QStringLiteral("0|0"));
    // An entry reads debit>credit:amount:flags, where P stands for posted, a dash in its place for
    // unposted, and H for typed by hand. The list is not in the order of the document's rows:
    // 41.01 was written first but comes second.
    EXPECT_EQ(EntriesOf(d2), (QStringList{QStringLiteral("10.01>60.01:7.25:P"), QStringLiteral("41.01>60.01:20.50:P")}));
    EXPECT_EQ(EntriesOf(d5), (QStringList{QStringLiteral("10.01>60.01:30.00:P"), QStringLiteral("41.01>10.01:3.00:PH")}));
    QTemporaryDir dir;
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());

    // Unposting asks nothing: the entry typed by hand stays, unposted.
    form = this->Window(name, TBatchPosting::actUnpost);
    EXPECT_EQ(form->ctLabelCounter1->text(), QStringLiteral("Проведено документов:"));
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    // Four this time: the three posted by the run above and П3, posted before it.
    EXPECT_EQ(form->ctLabelCounterModify->text(), QStringLiteral("[4]"));
    EXPECT_EQ(this->StoredStates(live), this->States(live, "0"));
    // Unposting removes generated entries altogether, so П1 has none left, while П5 keeps its
    // typed entry with the posted flag taken off.
    EXPECT_EQ(EntriesOf(d1), QStringList());
    EXPECT_EQ(EntriesOf(d5), QStringList{QStringLiteral("41.01>10.01:3.00:-H")});
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());

    // Posted again, then reposted: the same entries, one unit per document.
    form = this->Window(name, TBatchPosting::actPost);
    // The step before left the four documents unposted, and the reposting that follows is meant to
    // start from posted ones.
    this->Run(*form);
    form = this->Window(name, TBatchPosting::actRepost);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    EXPECT_EQ(form->ctLabelCounterModify->text(), QStringLiteral("[4]"));
    EXPECT_EQ(this->StoredStates(live), this->States(live, "1"));
    // The same two entries as after the first posting. If reposting added entries without removing
    // the old ones, 10.01>60.01:30.00 would stand here twice.
    EXPECT_EQ(EntriesOf(d5), (QStringList{QStringLiteral("10.01>60.01:30.00:P"), QStringLiteral("41.01>10.01:3.00:PH")}));
    EXPECT_EQ(EntriesOf(d3), QStringList{QStringLiteral("10.01>60.01:50.00:P")});
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());

    // Deferred entries: the operation has none, so nothing is selected.
    form = this->Window(name, TBatchPosting::actDeferred);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    EXPECT_EQ(form->ctLabelCounterTotal->text(), QStringLiteral("[0]"));
    // With no operation qualifying, the condition still needs a value, because an empty IN list is
    // not valid SQL. The id -1 matches no document, hence the total of 0 above.
    EXPECT_EQ(form->Posting->DocumentCondition().contains(QStringLiteral("IDHOPER_ in (-1)")), true);

    // The summary columns: posted and unposted alike, unchanged ones counted apart.
    form = this->Window(name, TBatchPosting::actJournalInfo);
    this->Run(*form);
    EXPECT_EQ(form->ctLabelCounter1->text(), QStringLiteral("Изменено документов:"));
    EXPECT_EQ(form->ctLabelCounter3->text(), QStringLiteral("Без изменений:"));
    // Only the total is fixed: how the four split between changed and unchanged depends on what
    // their summary columns held before the run.
    EXPECT_EQ(form->ctLabelCounterTotal->text(), QStringLiteral("[4]"));
    EXPECT_EQ(this->StoredStates(live), this->States(live, "1"));
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
    Q_UNUSED(host);
}

TYPED_TEST(BatchPosting, ARepostingWhosePostingFailsStaysPostedAndIsReportedAsAnError)
{
    const QString name = QStringLiteral("Отказ перепроведения %1").arg(TypeParam::value);
    const int op = this->Operation(name);
    const int good = WriteDocument(this->Entity, op, QStringLiteral("О1"), QDate(2024, 4, 1), {{10, "10.01", "60.01"}});
    const int bad = WriteDocument(this->Entity, op, QStringLiteral("О2"), QDate(2024, 4, 2), {{20, "41.01", "60.01"}});
    ASSERT_TRUE(PostDocument(good, true));
    ASSERT_TRUE(PostDocument(bad, true));
    // Taken while the document is properly posted, as the state that the failed reposting must
    // bring back.
    const QStringList before = EntriesOf(bad);
    auto* protocol = new TJournalProtocol(&this->Host(), false, false, true);
    // The guard deletes the protocol on every way out of the test, the early return of a failed
    // ASSERT_ included.
    const auto dropProtocol = qScopeGuard([protocol] { delete protocol; });
    QStringList messages;
    auto* console = &this->Host();
    // Collects the console's monitor lines in a local list held by reference, so the hook has to
    // be taken off before the list goes out of scope.
    console->MonitorHook = [&messages](const QString& line) { messages << line; };
    // The second document's posting fails after its entries were built, its unposting done.
    // (О1 is posted first: its building is the first, О2's the second.)
    int built = 0;
    // The hook is called with the name of a step. The count rises only on "built", because &&
    // stops at the first false condition, so the exception comes at the second document whatever
    // other steps are reported between.
    SetPostingFaultHook([&built](const QString& step) {
        if (step == QLatin1String("built") && ++built == 2)
            throw std::runtime_error("отказ записи");
    });
    auto form = this->Window(name, TBatchPosting::actRepost);
    // Two answers: one for the error message of the failing document, one for the closing message.
    // The run goes on to its normal end despite the error.
    const QStringList asked = this->Run(*form, {IDOK, IDOK});
    // Both hooks refer to locals of this test, so they are taken off right after the run, before
    // any ASSERT_ below can leave the function.
    SetPostingFaultHook(nullptr);
    console->MonitorHook = nullptr;
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Ошибка проведения документа!"), QStringLiteral("Обработка выполнена!")}));
    EXPECT_EQ(this->Report(*form), (QStringList{QStringLiteral("№ О1 от 01.04.2024=Ok"), QStringLiteral("№ О2 от 02.04.2024=Ошибка")}));
    EXPECT_EQ(form->ctLabelCounterModify->text(), QStringLiteral("[1]"));
    EXPECT_EQ(form->ctLabelCounterNotModify->text(), QStringLiteral("[1]"));
    // The failing document's id must be a monitor line of its own, since contains on a string list
    // compares whole lines and does not search inside them.
    EXPECT_TRUE(messages.contains(QString::number(bad)));
    EXPECT_FALSE(messages.contains(QString::number(good)));
    // Rolled back whole: posted as before, with its entries.
    EXPECT_EQ(JournalState(bad), QStringLiteral("1|0"));
    EXPECT_EQ(EntriesOf(bad), before);
    QTemporaryDir dir;
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
    // The run's row (begun and ended with its counters and outcome) and the two documents' rows,
    // the failed one closed with its failure.
    TDnDataSet rows(nullptr, QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"));
    // This condition brings in both kinds of row, that of the run and those of its documents. The
    // loop below tells them apart by _OBJKIND_.
    rows.AddCondition(QStringLiteral("OBJTYPE_ = 'Обработка'"), true);
    ASSERT_TRUE(rows.Open());
    QStringList run, documents;
    // The loop has no step expression because Fetch both moves on and tells whether there is a
    // row.
    for (rows.First(); rows.Fetch();) {
        const QString descr = rows.GetFieldValue(QStringLiteral("_DESCR_")).toString();
        // A filled end time is what shows that a protocol row was closed, so a row that was begun
        // and left open lacks ":ended" in the comparison.
        const bool ended = !rows.GetFieldValue(QStringLiteral("_ETIME_")).toString().trimmed().isEmpty();
        // Run rows are taken without a filter on their period, so the size of 1 asserted below
        // holds only while no other run is recorded in the same journal. Document rows are matched
        // by number in the description or by id, which leaves out those of other tests.
        if (rows.GetFieldValue(QStringLiteral("_OBJKIND_")).toString().trimmed() == QStringLiteral("Проведение документов"))
            run << descr;
        else if (descr.contains(QStringLiteral("О1")) || descr.contains(QStringLiteral("О2")) || rows.GetFieldValue(QStringLiteral("_IDOBJ_")).toInt() == bad ||
                 rows.GetFieldValue(QStringLiteral("_IDOBJ_")).toInt() == good)
            documents << rows.GetFieldValue(QStringLiteral("_EVENT_")).toString().trimmed() + (ended ? QStringLiteral(":ended") : QString()) +
                             (descr.contains(QStringLiteral("Ошибка")) ? QStringLiteral(":failed") : QString());
    }
    ASSERT_EQ(run.size(), 1);
    EXPECT_TRUE(run[0].contains(QStringLiteral("Период с 01.01.2024 по 31.12.2024"))) << run[0].toStdString();
    // The counters inside the braces are the documents done and those not done: О1 succeeded and
    // О2 failed, hence {1,1}.
    EXPECT_TRUE(run[0].contains(QStringLiteral("{1,1}"))) << run[0].toStdString();
    EXPECT_TRUE(run[0].endsWith(QStringLiteral("Обработка выполнена!"))) << run[0].toStdString();
    // Sorting makes the result independent of the order of the protocol rows. The shorter text
    // comes first, so the successful document stands before the failed one.
    documents.sort();
    EXPECT_EQ(documents, (QStringList{QStringLiteral("Перепроведение:ended"), QStringLiteral("Перепроведение:ended:failed")}));
}

TYPED_TEST(BatchPosting, DeferredEntriesAreRebuiltForOperationsWhoseOwnOrBorrowedTemplatesHaveThem)
{
    auto& host = this->Host();
    const QString own = QStringLiteral("Отложенные свои %1").arg(TypeParam::value);
    const QString borrowing = QStringLiteral("Отложенные чужие %1").arg(TypeParam::value);
    const QString plain = QStringLiteral("Без отложенных %1").arg(TypeParam::value);
    // The first operation has a deferred template beside its row template; the second takes the
    // first one's templates; the third has none deferred.
    const int withDeferred = this->Operation(own);
    // The accounts are taken from the document row the other way round, debit from the
    // corresponding one. For a row of 40 with 10.01 and 60.01 the ordinary entry is 10.01>60.01
    // and the deferred one 60.01>10.01, so the two cannot be confused in the checks.
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), withDeferred},
                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                       {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                       {QStringLiteral("DESCR_"), QStringLiteral("Отложенная")},
                                                       {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                       {QStringLiteral("ISAFTER_"), QStringLiteral("1")},
                                                       {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                       {QStringLiteral("SHACCDT_"), QStringLiteral("КСчТЧ")},
                                                       {QStringLiteral("SHACCCT_"), QStringLiteral("СчТЧ")}});
    // This operation gets no template rows of its own. IDENTOP_ points to the first operation, and
    // both its ordinary and its deferred entries have to come from there.
    const int borrowed = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), host.KindId(QString::fromUtf8(kKind))},
                                                                          {QStringLiteral("DESCR_"), borrowing},
                                                                          {QStringLiteral("IDENTOP_"), withDeferred},
                                                                          {QStringLiteral("ISBUDJET_"), QStringLiteral("0")},
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                          {QStringLiteral("DEL_"), QStringLiteral("0")}});
    const int without = this->Operation(plain);
    const int a = WriteDocument(this->Entity, withDeferred, QStringLiteral("Д1"), QDate(2024, 8, 1), {{40, "10.01", "60.01"}});
    const int b = WriteDocument(this->Entity, borrowed, QStringLiteral("Д2"), QDate(2024, 8, 2), {{15, "41.01", "60.01"}});
    const int c = WriteDocument(this->Entity, without, QStringLiteral("Д3"), QDate(2024, 8, 3), {{7, "10.01", "60.01"}});
    // Posted one by one beforehand, since the run is expected to add deferred entries to documents
    // that are already posted, and to leave them posted.
    for (int id : {a, b, c})
        ASSERT_TRUE(PostDocument(id, true));
    // An ordinary posting leaves the deferred entries out.
    EXPECT_EQ(EntriesOf(a), QStringList{QStringLiteral("10.01>60.01:40.00:P")});
    // The ordinary entry already proves that borrowing works: the operation has no row template of
    // its own to post by.
    EXPECT_EQ(EntriesOf(b), QStringList{QStringLiteral("41.01>60.01:15.00:P")});
    const QStringList plainBefore = EntriesOf(c);

    // The first pass creates the deferred entries, and the second meets those of the first. Equal
    // expectations in both passes show that they are replaced and not added again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        auto form = this->Window(own, TBatchPosting::actDeferred);
        // Window ticks a single operation, so the two others are ticked here. The one without
        // deferred templates is ticked on purpose: it must be dropped by the selection of
        // documents and not for want of a tick.
        for (int i = 0; i < form->ctCheckListBoxDocOper->count(); ++i) {
            const QString text = form->ctCheckListBoxDocOper->item(i)->text();
            if ((text == borrowing || text == plain) && !TMakeActionsForm::IsHeader(form->ctCheckListBoxDocOper, i))
                form->ctCheckListBoxDocOper->item(i)->setCheckState(Qt::Checked);
        }
        EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
        // Only the documents of the operations with deferred templates, their own or borrowed.
        EXPECT_EQ(this->Report(*form), (QStringList{QStringLiteral("№ Д1 от 01.08.2024=Ok"), QStringLiteral("№ Д2 от 02.08.2024=Ok")}));
        // The deferred entries made once, a second run rebuilding them in their place.
        EXPECT_EQ(EntriesOf(a), (QStringList{QStringLiteral("10.01>60.01:40.00:P"), QStringLiteral("60.01>10.01:40.00:P")}));
        EXPECT_EQ(EntriesOf(b), (QStringList{QStringLiteral("41.01>60.01:15.00:P"), QStringLiteral("60.01>41.01:15.00:P")}));
        EXPECT_EQ(EntriesOf(c), plainBefore);
        // Both lists are sorted as text before they are compared, because States orders by number:
        // as text "10=1" stands before "9=1".
        QStringList stored = this->StoredStates({a, b, c}), expected = this->States({a, b, c}, "1");
        stored.sort();
        expected.sort();
        EXPECT_EQ(stored, expected);
        QTemporaryDir dir;
        EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
    }
}

TYPED_TEST(BatchPosting, WhileAnotherUsersPostingHoldsTheLockEachRepostingIsRefusedAndTheRunGoesOn)
{
    const QString name = QStringLiteral("Занятая блокировка %1").arg(TypeParam::value);
    const int op = this->Operation(name);
    const int first = WriteDocument(this->Entity, op, QStringLiteral("З1"), QDate(2024, 7, 1), {{11, "10.01", "60.01"}});
    const int second = WriteDocument(this->Entity, op, QStringLiteral("З2"), QDate(2024, 7, 2), {{22, "41.01", "60.01"}});
    ASSERT_TRUE(PostDocument(first, true));
    ASSERT_TRUE(PostDocument(second, true));
    const QStringList before = EntriesOf(second);
    // The wait is a static setting shared by the whole process, so the old value is kept and put
    // back by the guard. With 0 a held lock refuses at once, and the test does not sit out the
    // normal wait for each document.
    const int waitWas = TAppConsoleCustom::LockWaitMs();
    TAppConsoleCustom::SetLockWaitMs(0);
    const auto restoreWait = qScopeGuard([waitWas] { TAppConsoleCustom::SetLockWaitMs(waitWas); });
    {
        // The foreign lock lives as long as this block. The checks after the brace and the second
        // reposting depend on its being released there.
        TOtherProgramsLock other(this->Host());
        ASSERT_TRUE(other.Held);
        auto form = this->Window(name, TBatchPosting::actRepost);
        // Three answers, because a refusal does not end the run: one message for each of the two
        // documents and then the closing one.
        const QStringList asked = this->Run(*form, {IDOK, IDOK, IDOK});
        // Each document: the lock's message naming the other user; then the run ends as done.
        ASSERT_EQ(asked.size(), 3) << asked.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(asked[i].contains(QStringLiteral("В текущий момент документ проводит пользователь ДРУГОЙ"))) << asked[i].toStdString();
        EXPECT_EQ(asked[2], QStringLiteral("Обработка выполнена!"));
        EXPECT_EQ(this->Report(*form), (QStringList{QStringLiteral("№ З1 от 01.07.2024=Ошибка"), QStringLiteral("№ З2 от 02.07.2024=Ошибка")}));
        EXPECT_EQ(form->ctLabelCounterNotModify->text(), QStringLiteral("[2]"));
    }
    // Nothing touched, and the lock is not left behind.
    EXPECT_EQ(JournalState(first), QStringLiteral("1|0"));
    EXPECT_EQ(EntriesOf(second), before);
    // A refused attempt must not leave this console believing that it holds the lock.
    EXPECT_FALSE(this->Host().HoldsDocumentLock(TAppConsoleCustom::PostingLockKind));
    // Free again: both reposted under one lock per document, given back at the end of each.
    bool heldThroughout = true;
    // Here the hook fails nothing and serves as a probe inside the posting. A single step reached
    // without the lock turns the flag false for good, since the old value takes part in each new
    // one.
    SetPostingFaultHook([&](const QString& step) {
        heldThroughout = heldThroughout && this->Host().HoldsDocumentLock(TAppConsoleCustom::PostingLockKind);
        Q_UNUSED(step);
    });
    auto form = this->Window(name, TBatchPosting::actRepost);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    SetPostingFaultHook(nullptr);
    EXPECT_TRUE(heldThroughout);
    EXPECT_EQ(this->Report(*form), (QStringList{QStringLiteral("№ З1 от 01.07.2024=Ok"), QStringLiteral("№ З2 от 02.07.2024=Ok")}));
    EXPECT_EQ(EntriesOf(second), before);
    // The lock was held during the steps and is gone after the run, so another user can post
    // again.
    EXPECT_FALSE(this->Host().HoldsDocumentLock(TAppConsoleCustom::PostingLockKind));
    QTemporaryDir dir;
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
}

TYPED_TEST(BatchPosting, ARunWithEveryKindTickedHasItsProtocolRowBegunAndEnded)
{
    // The ticked kinds make the description longer than the row holds: the row is still begun and
    // ended, the counters and the outcome kept whole.
    auto* protocol = new TJournalProtocol(&this->Host(), false, false, true);
    const auto dropProtocol = qScopeGuard([protocol] { delete protocol; });
    // Declared after the guard, so the window is destroyed before the protocol, locals being
    // destroyed in reverse order.
    TMakeActionsForm form;
    // The test documents are dated 2024 and 2025, so a period in 2030 selects none of them: the
    // counters are {0,0}, and the date serves below to find this run's row.
    form.ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("01.01.2030"));
    form.ctInitDateStringFrameEDate->ctMaskEdit->setText(QStringLiteral("31.01.2030"));
    // Only kinds are ticked here. Their operations follow through the coupling of the two lists;
    // without it the run would be refused for having no operation.
    for (int i = 0; i < form.ctCheckListBoxDocumentKind->count(); ++i)
        if (!TMakeActionsForm::IsHeader(form.ctCheckListBoxDocumentKind, i))
            form.ctCheckListBoxDocumentKind->item(i)->setCheckState(Qt::Checked);
    EXPECT_EQ(this->Run(form), QStringList{QStringLiteral("Обработка выполнена!")});
    TDnDataSet rows(nullptr, QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"));
    rows.AddCondition(QStringLiteral("OBJTYPE_ = 'Обработка'"), true);
    ASSERT_TRUE(rows.Open());
    QStringList runs;
    for (rows.First(); rows.Fetch();) {
        const QString descr = rows.GetFieldValue(QStringLiteral("_DESCR_")).toString();
        // Counts this run's row only if it has an end time, so a row that was begun but never
        // closed makes the size 0 and fails the test.
        if (descr.contains(QStringLiteral("01.01.2030")) && !rows.GetFieldValue(QStringLiteral("_ETIME_")).toString().trimmed().isEmpty())
            runs << descr;
    }
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].startsWith(QStringLiteral("Период с 01.01.2030 по 31.01.2030"))) << runs[0].toStdString();
    // The period is expected at the start and the counters with the outcome at the end, so
    // whatever is shortened to fit the row has to come from between them.
    EXPECT_TRUE(runs[0].endsWith(QStringLiteral("{0,0}\r\nОбработка выполнена!"))) << runs[0].toStdString();
}

TYPED_TEST(BatchPosting, ABreakStopsAfterTheCurrentDocument)
{
    const QString name = QStringLiteral("Прерывание %1").arg(TypeParam::value);
    const int op = this->Operation(name);
    QList<int> ids;
    for (int i = 1; i <= 3; ++i)
        ids << WriteDocument(this->Entity, op, QStringLiteral("Б%1").arg(i), QDate(2024, 5, i), {{double(i), "10.01", "60.01"}});
    auto form = this->Window(name, TBatchPosting::actPost);
    TMakeActionsForm* window = form.get();
    // The window's own handler is kept and called first, so the report grid goes on being filled
    // while the test listens in.
    auto shown = window->Posting->OnReportChanged;
    window->Posting->OnReportChanged = [window, shown](int row) {
        shown(row);
        // Row 0 is the first document. The click is handled synchronously in the middle of the
        // run, so the request to stop is already there before the second document is begun.
        if (row == 0) {
            EXPECT_TRUE(window->ctBitBtnBreak->isEnabled());
            window->ctBitBtnBreak->click();
        }
    };
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Процесс прерван пользователем!")});
    EXPECT_EQ(JournalState(ids[0]), QStringLiteral("1|0"));
    EXPECT_EQ(JournalState(ids[1]), QStringLiteral("0|0"));
    EXPECT_EQ(JournalState(ids[2]), QStringLiteral("0|0"));
    // Documents not reached stay in the report with "..." as their outcome. Reading with value(1)
    // gives an empty string if the row is missing, so the check fails instead of stopping the
    // program.
    EXPECT_EQ(this->Report(*form).value(1), QStringLiteral("№ Б2 от 02.05.2024=..."));
    EXPECT_FALSE(form->ctBitBtnBreak->isEnabled());
}

TYPED_TEST(BatchPosting, BadInputIsRefusedWithItsMessage)
{
    const QString name = QStringLiteral("Отказы %1").arg(TypeParam::value);
    // The id is not needed: the refusals come from the input alone, without any document.
    this->Operation(name);
    // No operation ticked.
    auto form = this->Window(name, TBatchPosting::actPost);
    // Takes off the tick that Window has just set, along with any other, but leaves the headings
    // alone.
    for (int i = 0; i < form->ctCheckListBoxDocOper->count(); ++i)
        if (!TMakeActionsForm::IsHeader(form->ctCheckListBoxDocOper, i))
            form->ctCheckListBoxDocOper->item(i)->setCheckState(Qt::Unchecked);
    // A refusal asks twice: its own message first, then the closing one saying that the run ended
    // in error.
    EXPECT_EQ(this->Run(*form, {IDOK, IDOK}),
              (QStringList{QStringLiteral("Не выбрана ни одна операция.\r\nВыберите операции для обработки и нажмите кнопку \"Выполнить\""),
                           QStringLiteral("Ошибка в ходе обработки!")}));
    // A period not given, or outside the range of the bookkeeping totals.
    form = this->Window(name, TBatchPosting::actPost);
    // Only the end date is emptied. One missing end of the period is enough for the refusal.
    form->ctInitDateStringFrameEDate->ctMaskEdit->clear();
    QStringList asked = this->Run(*form, {IDOK, IDOK});
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Диапазон дат должнен лежать в пределах диапазона бух.итогов!")));
    TDnDataSet* options = this->Host().DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options && options->RecordCount() > 0);
    // Writes the range of the bookkeeping totals into the options and saves it. An invalid QDate
    // stores an empty value, which is how the range is removed again.
    auto setRange = [options](const QDate& b, const QDate& e) {
        options->Edit();
        options->SetFieldValue(QStringLiteral("_BDATEITOG_"), b.isValid() ? cds::Value(b) : cds::Value());
        options->SetFieldValue(QStringLiteral("_EDATEITOG_"), e.isValid() ? cds::Value(e) : cds::Value());
        options->Post();
        options->ApplyUpdates(false);
    };
    // The range ends in June while the window's period runs to 31 December, so the period begins
    // inside the range and ends beyond it.
    setRange(QDate(2024, 1, 1), QDate(2024, 6, 30));
    form = this->Window(name, TBatchPosting::actPost);
    asked = this->Run(*form, {IDOK, IDOK});
    // The range is emptied before the first ASSERT_, so that a failure below does not leave a
    // narrowed range to the tests that follow.
    setRange(QDate(), QDate());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("01.01.2024 - 30.06.2024"))) << asked[0].toStdString();
    EXPECT_EQ(asked[1], QStringLiteral("Ошибка в ходе обработки!"));
}

TYPED_TEST(BatchPosting, TheListsAreCoupledAndTheReportIsSavedWhereTheUserChooses)
{
    const QString name = QStringLiteral("Связь списков %1").arg(TypeParam::value);
    const int op = this->Operation(name);
    const int second = this->Operation(name + QStringLiteral(" второй"));
    WriteDocument(this->Entity, op, QStringLiteral("С1"), QDate(2024, 6, 1), {{10, "10.01", "60.01"}});
    TMakeActionsForm form;
    EXPECT_EQ(form.ctComboBoxURL->itemText(0), QStringLiteral("Все юридические лица"));
    EXPECT_EQ(form.ctPageControl->currentIndex(), 0);
    EXPECT_EQ(form.ActionIndex(), 0);
    QListWidget* kinds = form.ctCheckListBoxDocumentKind;
    QListWidget* ops = form.ctCheckListBoxDocOper;
    // The id lists run parallel to the rows of the list boxes, so an index found in one is the row
    // in the other. A missing id gives -1, which the assertion catches before it is used as a row.
    const int kind = int(form.FKindIds.indexOf(QString::number(this->Host().KindId(QString::fromUtf8(kKind)))));
    ASSERT_GE(kind, 0);
    // A heading is stored among the operation ids as its kind's id with an underscore before it:
    // kind 12 would be found as "_12".
    const int heading = int(form.FOperationIds.indexOf(QStringLiteral("_") + form.FKindIds[kind]));
    ASSERT_GE(heading, 0);
    const int first = int(form.FOperationIds.indexOf(QString::number(op)));
    const int other = int(form.FOperationIds.indexOf(QString::number(second)));
    // Operations stand below the heading of their kind, which GroupHeaderIndex relies on the list
    // to keep.
    ASSERT_GT(first, heading);
    ASSERT_GT(other, heading);
    EXPECT_TRUE(TMakeActionsForm::IsHeader(ops, heading));
    EXPECT_EQ(TMakeActionsForm::GroupHeaderIndex(ops, first), heading);
    // An operation ticks its kind; the last one unticked unticks it.
    ops->item(first)->setCheckState(Qt::Checked);
    EXPECT_EQ(kinds->item(kind)->checkState(), Qt::Checked);
    // The first operation was the only one ticked in its kind, so the kind's own tick has to go
    // with it.
    ops->item(first)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(kinds->item(kind)->checkState(), Qt::Unchecked);
    // A kind ticks all its operations; a double click on the heading turns them all over.
    kinds->item(kind)->setCheckState(Qt::Checked);
    EXPECT_EQ(ops->item(first)->checkState(), Qt::Checked);
    EXPECT_EQ(ops->item(other)->checkState(), Qt::Checked);
    // The handler is called directly with the row number. Both operations are ticked at this
    // point, so turning them over leaves none, and the kind loses its tick too.
    form.ctCheckListBoxDocOperDblClick(heading);
    EXPECT_EQ(ops->item(first)->checkState(), Qt::Unchecked);
    EXPECT_EQ(ops->item(other)->checkState(), Qt::Unchecked);
    EXPECT_EQ(kinds->item(kind)->checkState(), Qt::Unchecked);
    form.ctCheckListBoxDocOperDblClick(first);   // not a heading: nothing
    EXPECT_EQ(ops->item(first)->checkState(), Qt::Unchecked);

    // The run and its report, saved in the folder chosen and shown on its page.
    ops->item(first)->setCheckState(Qt::Checked);
    form.ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("01.06.2024"));
    form.ctInitDateStringFrameEDate->ctMaskEdit->setText(QStringLiteral("30.06.2024"));
    EXPECT_EQ(this->Run(form), QStringList{QStringLiteral("Обработка выполнена!")});
    // A child widget counts as visible only when its window is shown and its tab page is the
    // current one, so both steps are needed before the check of the button.
    form.show();
    form.ctPageControl->setCurrentIndex(2);
    EXPECT_TRUE(form.ctDnButtonSaveReport->isVisible());
    QTemporaryDir dir;
    // Answers the save dialog with the temporary folder and records how often it was asked and
    // where it started, so no real dialog holds up the test.
    TSaveDialogs dialogs(dir.path());
    TTextEditorForm::Register();
    // The widgets present before the click are remembered, so that the window opened by it can be
    // found by comparison.
    const QWidgetList before = QApplication::topLevelWidgets();
    form.ctDnButtonSaveReport->click();
    EXPECT_EQ(dialogs.Asked, 1);
    // Opened in the text editor.
    TTextEditorForm* editor = nullptr;
    // The editor may sit inside a new top-level window or be one itself. findChild does not look
    // at the widget it is called on, so the second loop covers the latter case.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            editor = editor ? editor : w->findChild<TTextEditorForm*>(QString(), Qt::FindChildrenRecursively);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!editor && !before.contains(w))
            editor = qobject_cast<TTextEditorForm*>(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Document()->toPlainText().contains(QStringLiteral("№ С1 от 01.06.2024")));
    // The editor's whole top-level window is deleted here, since the test opened it through the
    // click and nothing later in the test needs it.
    delete editor->window();
    EXPECT_EQ(dialogs.StartedIn, this->Host().UserFolder());
    ASSERT_EQ(form.SavedReportFile, QDir(dir.path()).filePath(QStringLiteral("documents.txt")));
    // The saved line has two tabs between document and outcome and ends in CR LF, unlike the "="
    // form that Report builds for the tests.
    EXPECT_EQ(IconvText(form.SavedReportFile), QStringLiteral("№ С1 от 01.06.2024\t\tOk\r\n"));
    // Saved again over it: asked first, No keeps the file and opens the dialog again.
    {
        // Yes lets the file be replaced, so one question is enough. The save dialog is still
        // answered by the object above with the same folder, which is why the name collides.
        TScriptedMessageBoxes boxes({IDYES});
        form.cmdActionSaveReportExecute();
        EXPECT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Заменить существующий файл?"));
    }
    // The window after a run on its "Отчет" page, for the record.
    if (const QString shot = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !shot.isEmpty() && !TypeParam::value)
        form.grab().save(QDir(shot).filePath(QStringLiteral("batch_posting_report.png")));
}

}  // namespace tBatchPosting
