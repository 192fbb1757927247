/*
 * Exercises an in-memory record set: moving through it, editing, the log of changes, reading from
 * and writing back to a provider, filters, indexes and the direct write of one cell. Tests build
 * their own sets, mostly from rows of ID_, CODE_ and DESCR_. A change goes from Edit, Insert or
 * Append through SetValue to Post, which puts it in the log that GetDelta, ApplyUpdates,
 * CancelUpdates and MergeChangeLog work on. Column walks the set to its end, so it moves the
 * cursor. The direct-write tests run the same steps on several equal sets and compare what is
 * left.
 */
#include "CdsTestUtil.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <random>


using namespace cdstest;

// ---------------------------------------------------------------------------------------
// navigation and bookmarks

TEST(CdsDataSet, WalksRecordsOnceWithEofAndBof) {
    auto set = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
    EXPECT_EQ(set->RecordCount(), 3);
    // Column reads the set by walking it, so the cursor is afterwards where a full walk ends: Eof
    // is true and RecNo is still 3, not 4. The two checks below depend on following this call
    // directly.
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(set->RecNo(), 3);  // Eof stays on the last record

    set->First();
    EXPECT_TRUE(set->Bof());
    EXPECT_FALSE(set->Eof());
    // Prior on the first record has nowhere to go: the cursor stays on ID_ 1 and Bof stays true.
    set->Prior();
    EXPECT_TRUE(set->Bof());
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 1);

    set->Last();
    EXPECT_TRUE(set->Eof());  // after Last the set counts as at its end
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 3);
    set->Prior();
    EXPECT_FALSE(set->Eof());
    EXPECT_EQ(set->RecNo(), 2);
    // Record numbers count from 1, so this is the row with ID_ 1. Its code comes back with the two
    // leading blanks it was given.
    set->SetRecNo(1);
    EXPECT_EQ(set->FieldByName(u"CODE_")->AsString(), "  01");
}

// With no records both ends hold at once and RecNo is 0, a number no record has, since counting
// starts at 1. Reading a field is still allowed and gives null, while Delete, which needs a
// record, throws.
TEST(CdsDataSet, EmptySetIsAtBothEnds) {
    auto set = MakeSet();
    set->First();
    EXPECT_TRUE(set->Eof());
    EXPECT_TRUE(set->Bof());
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_EQ(set->RecNo(), 0);
    EXPECT_TRUE(set->FieldByName(u"ID_")->IsNull());
    EXPECT_THROW(set->Delete(), Error);
}

// Ordered by CODE_ the records stand as А (ID_ 3), Б (1), В (2), so the marked record goes from
// RecNo 2 to RecNo 3 and the bookmark must still lead to it. A bookmark therefore stands for the
// record, not for a row number. Deleting the record ends it: BookmarkValid gives false and
// GotoBookmark throws.
TEST(CdsDataSet, BookmarksFollowTheRecordThroughReordering) {
    auto set = MakeSet({{1, "Б", ""}, {2, "В", ""}, {3, "А", ""}});
    set->SetRecNo(2);
    const Bookmark b = set->GetBookmark();
    set->SetIndexFieldNames("CODE_");
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 2);  // the cursor stays on its record
    set->First();
    set->GotoBookmark(b);
    EXPECT_EQ(set->FieldByName(u"CODE_")->AsString(), "В");
    EXPECT_EQ(set->RecNo(), 3);
    set->Delete();
    EXPECT_FALSE(set->BookmarkValid(b));
    EXPECT_THROW(set->GotoBookmark(b), Error);
}

// A bookmark leads to its own record whether the view keeps the records in the order they came
// in, lost one before it, took one in front or was sorted another way.
TEST(CdsDataSet, BookmarksFindTheirRecordInAnyViewOrder) {
    const std::vector<std::pair<const char *, std::function<void(ClientDataSet &)>>> cases = {
        {"arrival order", [](ClientDataSet &) {}},
        {"an earlier record deleted",
         [](ClientDataSet &s) {
             s.First();
             s.Delete();
         }},
        {"a record inserted in front",
         [](ClientDataSet &s) {
             s.First();
             s.Insert();
             s.FieldByName(u"ID_")->SetValue(9);
             s.FieldByName(u"CODE_")->SetValue("Я");
             s.Post();
         }},
        {"sorted by code", [](ClientDataSet &s) { s.SetIndexFieldNames("CODE_"); }},
    };
    // Each change runs on a fresh set, after the bookmarks were taken in the order of arrival.
    // None of them is taken again after the change, so they have to survive it.
    for (const auto &[name, change] : cases) {
        SCOPED_TRACE(name);
        auto set = MakeSet({{1, "В", ""}, {2, "Б", ""}, {3, "А", ""}, {4, "Г", ""}});
        std::map<int, Bookmark> marks;
        for (set->First(); !set->Eof(); set->Next())
            marks[set->FieldByName(u"ID_")->AsInteger()] = set->GetBookmark();
        change(*set);
        // ID_ 1 is left out because the second case deletes it. First puts the cursor back at the
        // same start each time, so a GotoBookmark that did nothing would fail for all but the
        // record standing first.
        for (int id : {2, 3, 4}) {
            set->First();
            set->GotoBookmark(marks[id]);
            EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), id);
        }
    }
}

// The calls of DisableControls are counted: two of them need two EnableControls, so after the
// first one ControlsDisabled is still true and no signal has come. The appended record is then
// told by a single DataSetChanged at the second call.
TEST(CdsDataSet, DisabledControlsNestAndReportOnceAtTheEnd) {
    auto set = MakeSet({{1, "01", ""}});
    int changed = 0;
    QObject::connect(set.get(), &ClientDataSet::DataSetChanged, [&] { ++changed; });
    set->DisableControls();
    set->DisableControls();
    set->Append();
    set->FieldByName(u"ID_")->SetValue(2);
    set->Post();
    set->EnableControls();
    EXPECT_TRUE(set->ControlsDisabled());
    EXPECT_EQ(changed, 0);
    set->EnableControls();
    EXPECT_FALSE(set->ControlsDisabled());
    EXPECT_EQ(changed, 1);
}

// A view that follows only the cursor (an edit or a frame bound to the current record) learns
// of a move made while controls were disabled once, when the last EnableControls comes, and
// is on the record the cursor ended on; a cursor that came back to its record moves nothing.
TEST(CdsDataSet, AMoveWhileDisabledReachesTheViewsOnceAtTheEnd) {
    // startRecNo counts from 1 and rowShown from 0: one step on from record 1 ends on record 2,
    // which the signal names as row 1. The steps run while the controls are disabled, so moves and
    // resets say what has been saved up for the last EnableControls.
    struct Case {
        const char *name;
        int startRecNo;
        std::function<void(ClientDataSet &)> steps;
        int nested;          // DisableControls calls made around the steps
        int moves;           // CursorMoved signals at the last EnableControls
        int resets;          // DataSetChanged signals at the last EnableControls
        int rowShown;        // the row the last CursorMoved named (0-based); -1: none
    };
    // Where moves is 0 the cursor ends on the record it began on, even if it visited others: from
    // record 2, a step on and a step back give no signal and rowShown stays -1. A step on from
    // record 3, the last, is no move either. Appending a fourth record both resets the views and
    // moves the cursor, to row 3.
    const Case cases[] = {
        {"one step on", 1, [](ClientDataSet &s) { s.Next(); }, 1, 1, 0, 1},
        {"one step back", 3, [](ClientDataSet &s) { s.Prior(); }, 1, 1, 0, 1},
        {"nested calls", 1, [](ClientDataSet &s) { s.Next(); s.Next(); }, 2, 1, 0, 2},
        {"to the last", 1, [](ClientDataSet &s) { s.Last(); }, 1, 1, 0, 2},
        {"a walk to the end", 2,
         [](ClientDataSet &s) { for (s.First(); !s.Eof(); s.Next()) {} }, 1, 1, 0, 2},
        {"there and back", 2, [](ClientDataSet &s) { s.Next(); s.Prior(); }, 1, 0, 0, -1},
        {"a walk back to its record", 2,
         [](ClientDataSet &s) {
             // The bookmark is taken before the walk, which leaves the cursor on the last record.
             // Without the return to it this would be the walk to the end, with one move to row 2.
             const Bookmark b = s.GetBookmark();
             for (s.First(); !s.Eof(); s.Next()) {}
             s.GotoBookmark(b);
         }, 1, 0, 0, -1},
        {"no step", 2, [](ClientDataSet &) {}, 1, 0, 0, -1},
        {"a step against the end", 3, [](ClientDataSet &s) { s.Next(); }, 1, 0, 0, -1},
        {"a record appended", 1,
         [](ClientDataSet &s) {
             s.Append();
             s.FieldByName(u"ID_")->SetValue(4);
             s.Post();
         }, 1, 1, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = MakeSet({{1, "01", "Один"}, {2, "02", "Два"}, {3, "03", "Три"}});
        // The cursor is placed before the connections are made, so this move is not among the
        // signals counted.
        set->SetRecNo(c.startRecNo);
        std::vector<QString> heard;
        int lastRow = -1;
        QObject::connect(set.get(), &ClientDataSet::CursorMoved, [&](int row) {
            heard.push_back(QStringLiteral("moved"));
            lastRow = row;
            // The view reads the record it is told of, and it is the cursor's.
            EXPECT_EQ(set->RecNo(), row + 1);
        });
        QObject::connect(set.get(), &ClientDataSet::DataSetChanged,
                         [&] { heard.push_back(QStringLiteral("reset")); });
        for (int i = 0; i < c.nested; ++i) set->DisableControls();
        c.steps(*set);
        // Takes back all the DisableControls calls but one: the loop starts at 1, so it runs once
        // when nested is 2 and not at all when it is 1. The set is still held after it, and
        // nothing may have been heard yet.
        for (int i = 1; i < c.nested; ++i) set->EnableControls();
        EXPECT_TRUE(heard.empty()) << "nothing before the last EnableControls";
        set->EnableControls();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), QStringLiteral("moved")), c.moves);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), QStringLiteral("reset")), c.resets);
        EXPECT_EQ(lastRow, c.rowShown);
        if (c.moves && c.resets) EXPECT_EQ(heard.front(), QStringLiteral("reset")) << "re-read first, then moved";
        // Held again without a move: the earlier move is not told twice.
        heard.clear();
        set->DisableControls();
        set->EnableControls();
        EXPECT_TRUE(heard.empty());
    }
}

// Only asks whether the stamp differs from the one taken before the steps, not by how much or in
// which direction. Walking, SetRecNo and GotoBookmark leave it alone. A posted value, a new order
// and a reopening count as changes, and disabling the controls makes no difference to that.
TEST(CdsDataSet, ChangeStampFollowsChangesNotMoves) {
    struct Case {
        const char *name;
        std::function<void(ClientDataSet &)> steps;
        bool changes;
    };
    const Case cases[] = {
        {"a walk and a locate", [](ClientDataSet &s) {
             for (s.First(); !s.Eof(); s.Next()) {}
             s.SetRecNo(2);
             s.GotoBookmark(s.GetBookmark());
         }, false},
        {"a value posted", [](ClientDataSet &s) {
             s.Edit();
             s.FieldByName(u"DESCR_")->SetValue(QStringLiteral("Другое"));
             s.Post();
         }, true},
        {"a value posted with the views held", [](ClientDataSet &s) {
             s.DisableControls();
             s.Edit();
             s.FieldByName(u"CODE_")->SetValue(QStringLiteral("09"));
             s.Post();
         }, true},
        {"a record appended", [](ClientDataSet &s) {
             s.Append();
             s.FieldByName(u"ID_")->SetValue(4);
             s.Post();
         }, true},
        {"a record deleted", [](ClientDataSet &s) { s.Delete(); }, true},
        {"the changes taken back", [](ClientDataSet &s) {
             // Taking a deletion back is a change of its own. The stamp after CancelUpdates must
             // differ from the one after Delete and, by the check at the end of the loop, from the
             // one before both. It does not return to its old value although the records do.
             s.Delete();
             const std::uint64_t afterDelete = s.ChangeStamp();
             s.CancelUpdates();
             EXPECT_NE(s.ChangeStamp(), afterDelete);
         }, true},
        {"another order", [](ClientDataSet &s) { s.SetIndexFieldNames(QStringLiteral("DESCR_")); }, true},
        {"closed and opened", [](ClientDataSet &s) {
             s.Close();
             s.CreateDataSet();
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = MakeSet({{1, "01", "Один"}, {2, "02", "Два"}, {3, "03", "Три"}});
        const std::uint64_t before = set->ChangeStamp();
        c.steps(*set);
        EXPECT_EQ(set->ChangeStamp() != before, c.changes);
    }
    // Unique among sets: a set made in the place of another does not take its stamp.
    auto first = MakeSet({{1, "01", "Один"}});
    auto second = MakeSet({{1, "01", "Один"}});
    EXPECT_NE(first->ChangeStamp(), second->ChangeStamp());
}

// The tag starts at 0 and holds what the caller last put there: 41 and one more make 42.
TEST(CdsDataSet, TagIsKeptAsSet) {
    auto set = MakeSet();
    EXPECT_EQ(set->Tag(), 0);
    set->SetTag(41);
    set->SetTag(set->Tag() + 1);
    EXPECT_EQ(set->Tag(), 42);
}

// ---------------------------------------------------------------------------------------
// editing

TEST(CdsDataSet, InsertGoesBeforeTheCurrentRecordAppendToTheEnd) {
    // Insert at record 2 puts ID_ 10 before ID_ 2, and the new record then has RecNo 2. Append
    // does not look at the cursor and goes behind ID_ 2, which gives 1, 10, 2, 20.
    auto set = MakeSet({{1, "a", ""}, {2, "b", ""}});
    set->SetRecNo(2);
    set->Insert();
    EXPECT_EQ(set->State(), DataSetState::Insert);
    set->FieldByName(u"ID_")->SetValue(10);
    set->Post();
    EXPECT_EQ(set->RecNo(), 2);
    set->Append();
    set->FieldByName(u"ID_")->SetValue(20);
    set->Post();
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"1", "10", "2", "20"}));
}

TEST(CdsDataSet, EditCancelAndPostWithoutChangeLeaveNoTrace) {
    auto set = MakeSet({{1, "a", "x"}});
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("y");
    EXPECT_TRUE(set->Modified());
    EXPECT_EQ(set->FieldByName(u"DESCR_")->AsString(), "y");
    set->Cancel();
    EXPECT_EQ(set->FieldByName(u"DESCR_")->AsString(), "x");
    // Setting the value the field already has, "x" over "x", and posting it puts nothing in the
    // log. The first edit was cancelled, so ChangeCount is 0 only if neither of the two left an
    // entry.
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("x");
    set->Post();
    EXPECT_EQ(set->ChangeCount(), 0);
}

// Edit has no record to work on here, so it starts an Insert instead of throwing as Delete does on
// an empty set. A caller that uses Edit without asking IsEmpty must be ready to fill a whole new
// record, ID_ included.
TEST(CdsDataSet, EditOnEmptySetInserts) {
    auto set = MakeSet();
    set->Edit();
    EXPECT_EQ(set->State(), DataSetState::Insert);
    set->FieldByName(u"ID_")->SetValue(1);
    set->Post();
    EXPECT_EQ(set->RecordCount(), 1);
}

TEST(CdsDataSet, AfterInsertFillsDefaultsAndAbortInBeforePostKeepsTheEdit) {
    auto set = MakeSet({{1, "a", ""}});
    int nextId = 100;
    // AfterInsert runs within Append, before the caller sets a field. That is why DEL_ already
    // holds "0" when it is read right after Append.
    set->AfterInsert = [](ClientDataSet &s) { s.FieldByName(u"DEL_")->SetValue("0"); };
    set->BeforePost = [&](ClientDataSet &s) {
        Field *id = s.FieldByName(u"ID_");
        // The ID_ of a new record is not filled and reads as 0, which the handler takes as not yet
        // given. The counter is raised before use, so from 100 the first record gets 101. Writing
        // to the record is still possible here, because BeforePost runs while it is being edited.
        if (id->AsInteger() == 0) {
            if (nextId < 0) throw Abort();
            id->SetValue(++nextId);
        }
    };
    set->Append();
    EXPECT_EQ(set->FieldByName(u"DEL_")->AsString(), "0");
    set->Post();
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 101);

    nextId = -1;  // the identifier step fails: the post stops silently
    set->Append();
    // Abort passes from the handler out through Post, and the set remains in Insert with the
    // record still open. It takes Cancel to drop it, so the count afterwards is 2: the row of the
    // start and the one numbered 101.
    EXPECT_THROW(set->Post(), Abort);
    EXPECT_EQ(set->State(), DataSetState::Insert);
    set->Cancel();
    EXPECT_EQ(set->RecordCount(), 2);
}

TEST(CdsDataSet, RefusesValuesThatDoNotFit) {
    auto set = MakeSet({{1, "a", ""}});
    Field *code = set->FieldByName(u"CODE_");
    Field *sum = set->FieldByName(u"SUM_");
    // The limits belong to the field, and 999.99 shows that the end itself is allowed, while
    // 1000.0 and -100 lie outside. Values are checked as they are set and not first at Post, so
    // each refusal here comes from SetValue.
    sum->minValue = -99.99;
    sum->maxValue = 999.99;
    EXPECT_THROW(code->SetValue("x"), Error);  // browse state
    set->Edit();
    EXPECT_THROW(code->SetValue("12345678901"), Error);  // 11 characters into 10
    EXPECT_NO_THROW(code->SetValue("1234567890"));
    EXPECT_THROW(sum->SetValue(1000.0), Error);
    EXPECT_THROW(sum->SetValue(-100), Error);
    EXPECT_NO_THROW(sum->SetValue(999.99));
    // A text is converted to the type of the column on its way in, and one that cannot be
    // converted is refused: a word for a number, or 31 February. 2008 is a leap year, so
    // 29.02.2008 passes and comes back as a date.
    EXPECT_THROW(set->FieldByName(u"ID_")->SetValue("пять"), Error);
    EXPECT_THROW(set->FieldByName(u"DOCDATE_")->SetValue("31.02.2008"), Error);
    set->FieldByName(u"DOCDATE_")->SetValue("29.02.2008");
    EXPECT_EQ(set->FieldByName(u"DOCDATE_")->AsDate(), QDate(2008, 2, 29));
    // The refusals did not harm the edit in progress: it can still be posted, and the code is the
    // last one accepted, ten characters long.
    set->Post();
    EXPECT_EQ(set->FieldByName(u"CODE_")->AsString(), "1234567890");
}

// Post throws while ID_ is null but leaves the record open, so setting ID_ and posting again
// succeeds without a new Append.
TEST(CdsDataSet, RequiredFieldMustBeFilled) {
    ClientDataSet set;
    FieldDef id("ID_", FieldType::Integer);
    id.required = true;
    set.SetFieldDefs({id, {"NAME_", FieldType::String, 20}});
    set.CreateDataSet();
    set.Append();
    set.FieldByName(u"NAME_")->SetValue("x");
    EXPECT_THROW(set.Post(), Error);
    set.FieldByName(u"ID_")->SetValue(1);
    EXPECT_NO_THROW(set.Post());
}

// On a read-only set the refusal comes as soon as a change is begun, from Edit, Append and Delete
// themselves, and not later from SetValue or Post.
TEST(CdsDataSet, ReadOnlySetRefusesChanges) {
    auto set = MakeSet({{1, "a", ""}});
    set->SetReadOnly(true);
    EXPECT_THROW(set->Edit(), Error);
    EXPECT_THROW(set->Append(), Error);
    EXPECT_THROW(set->Delete(), Error);
}

// Leaving a modified record posts it as if Post had been called: Next brings the set back to
// Browse, the text is there on return, and the log holds one change. A caller that wants to drop
// an edit has to call Cancel before it moves.
TEST(CdsDataSet, NavigationPostsAModifiedRecord) {
    auto set = MakeSet({{1, "a", ""}, {2, "b", ""}});
    set->First();
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("изменено");
    set->Next();
    EXPECT_EQ(set->State(), DataSetState::Browse);
    set->First();
    EXPECT_EQ(set->FieldByName(u"DESCR_")->AsString(), "изменено");
    EXPECT_EQ(set->ChangeCount(), 1);
}

// ---------------------------------------------------------------------------------------
// change log and delta

TEST(CdsChangeLog, DeltaListsOldAndNewVersions) {
    auto set = MakeSet({{1, "a", "один"}, {2, "b", "два"}, {3, "c", "три"}});
    set->SetRecNo(1);
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("первый");
    set->Post();
    set->Edit();  // a second change of the same record keeps its original version
    set->FieldByName(u"CODE_")->SetValue("A");
    set->Post();
    set->SetRecNo(2);
    set->Delete();
    set->Append();
    set->FieldByName(u"ID_")->SetValue(4);
    set->FieldByName(u"CODE_")->SetValue("d");
    set->Post();
    // Four steps make three entries, because the log keeps one per record: the two edits of record
    // 1 are folded into a single entry that goes from "a" and "один" to "A" and "первый".
    EXPECT_EQ(set->ChangeCount(), 3);

    const Delta delta = set->GetDelta();
    ASSERT_EQ(delta.records.size(), 3u);
    // FieldIndex finds a name without regard to case: "code_" leads to CODE_.
    const int descr = delta.FieldIndex(u"DESCR_"), code = delta.FieldIndex(u"code_");
    const DeltaRecord &m = delta.records[0];
    EXPECT_EQ(m.kind, UpdateKind::Modified);
    EXPECT_EQ(m.oldValues[descr].toString(), "один");
    EXPECT_EQ(m.newValues[descr].toString(), "первый");
    EXPECT_EQ(m.oldValues[code].toString(), "a");
    EXPECT_EQ(m.newValues[code].toString(), "A");
    EXPECT_TRUE(m.changed[descr]);
    EXPECT_FALSE(m.changed[0]);
    // A deleted record carries old values only and an inserted one new values only, the other list
    // being empty. Code that reads a delta must therefore look at kind before it indexes either
    // list.
    const DeltaRecord &del = delta.records[1];
    EXPECT_EQ(del.kind, UpdateKind::Deleted);
    EXPECT_EQ(del.keyValue(0).toInt(), 2);
    EXPECT_TRUE(del.newValues.empty());
    const DeltaRecord &ins = delta.records[2];
    EXPECT_EQ(ins.kind, UpdateKind::Inserted);
    EXPECT_TRUE(ins.oldValues.empty());
    EXPECT_EQ(ins.newValues[0].toInt(), 4);
    EXPECT_FALSE(ins.changed[descr]);  // null values are not changes of a new record
}

// The edit to "x" is known only to the set, so a deletion that named it would describe a version
// the source never had. The delta drops the edit and carries the text first given; column 2 is
// DESCR_.
TEST(CdsChangeLog, DeletedModifiedRecordSendsItsOriginalVersion) {
    auto set = MakeSet({{1, "a", "один"}});
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("x");
    set->Post();
    set->Delete();
    const Delta delta = set->GetDelta();
    ASSERT_EQ(delta.records.size(), 1u);
    EXPECT_EQ(delta.records[0].kind, UpdateKind::Deleted);
    EXPECT_EQ(delta.records[0].oldValues[2].toString(), "один");
}

// Record 2 exists only in this set, so adding, editing and deleting it ends with nothing to send.
// The edit adds no entry of its own either: the count is still 1 after it, and the deletion takes
// it to 0.
TEST(CdsChangeLog, InsertedThenDeletedRecordLeavesNothing) {
    auto set = MakeSet({{1, "a", ""}});
    set->Append();
    set->FieldByName(u"ID_")->SetValue(2);
    set->Post();
    set->Edit();
    set->FieldByName(u"CODE_")->SetValue("z");
    set->Post();
    EXPECT_EQ(set->ChangeCount(), 1);
    set->Delete();
    EXPECT_EQ(set->ChangeCount(), 0);
    EXPECT_TRUE(set->GetDelta().records.empty());
}

// One change of each kind is pending at once: record 1 edited, record 3 deleted, record 9 added.
// For the column to read as at the start, the old text must return, record 3 must come back behind
// record 2, and record 9 must go.
TEST(CdsChangeLog, CancelUpdatesRestoresEverything) {
    auto set = MakeSet({{1, "a", "один"}, {2, "b", "два"}, {3, "c", "три"}});
    set->SetRecNo(1);
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("x");
    set->Post();
    set->SetRecNo(3);
    set->Delete();
    set->Append();
    set->FieldByName(u"ID_")->SetValue(9);
    set->Post();
    set->CancelUpdates();
    EXPECT_EQ(set->ChangeCount(), 0);
    EXPECT_EQ(Column(*set, "DESCR_"), (QStringList{"один", "два", "три"}));
}

// The insertion goes before ID_ 2, so the records stand as 1, 4, 2, 3, and the deletion leaves 1,
// 4, 3. Ordered by CODE_, the null code of 4 comes first, then "b" and "c", and the filter hides
// 3: 4, 1. CancelUpdates removes 4 and brings back 2, whose "a" goes before "c": 2, 1. Without
// filter and index the order of addition shows again: 1, 2, 3.
TEST(CdsChangeLog, CancelledDeletionReturnsToItsPlaceAfterReordering) {
    auto set = MakeSet({{1, "c", ""}, {2, "a", ""}, {3, "b", ""}});
    set->SetRecNo(2);
    set->Insert();  // a record in the middle of the order of addition
    set->FieldByName(u"ID_")->SetValue(4);
    set->Post();
    set->Locate("ID_", {Value(2)});
    set->Delete();
    set->SetIndexFieldNames("CODE_");  // the set is rebuilt while the deletion waits
    set->SetFilter("ID_ <> 3");
    set->SetFiltered(true);
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"4", "1"}));
    set->CancelUpdates();
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"2", "1"}));
    set->SetFiltered(false);
    set->SetIndexFieldNames("");
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"1", "2", "3"}));
}

// After the merge the edited text counts as the original, so CancelUpdates finds nothing to take
// back and "x" stays. A merge cannot be undone, so it belongs after the point where the changes
// are wanted for good.
TEST(CdsChangeLog, MergeKeepsDataAndForgetsTheLog) {
    auto set = MakeSet({{1, "a", "один"}});
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("x");
    set->Post();
    set->MergeChangeLog();
    EXPECT_EQ(set->ChangeCount(), 0);
    set->CancelUpdates();
    EXPECT_EQ(Column(*set, "DESCR_"), QStringList{"x"});
}

TEST(CdsChangeLog, RepeatedEditAndMergeDoesNotGrowTheSet) {
    auto set = MakeSet();
    for (int i = 0; i < 200; ++i) {
        set->Append();
        set->FieldByName(u"ID_")->SetValue(i);
        set->FieldByName(u"DESCR_")->SetValue(QStringLiteral("Наименование %1").arg(i));
        set->Post();
    }
    set->MergeChangeLog();
    std::size_t afterFirst = 0;
    // Thirty rounds edit all 200 records; the even ones are cancelled and the odd ones merged. The
    // memory is noted at round 1, after one of each, and may at most double by the end although 28
    // more rounds follow. Both ways of ending a round must therefore let the space be used again.
    for (int round = 0; round < 30; ++round) {
        for (set->First(); !set->Eof(); set->Next()) {
            set->Edit();
            set->FieldByName(u"SUM_")->SetValue(round + 0.5);
            // The length changes with the round, 10, 11 or 12 letters before the ID_, so a new
            // text does not always have the size of the old one. Round 29 is odd and so merged: 29
            // % 3 + 10 gives the 12 letters, and 29 + 0.5 the sum, that are checked at the end.
            set->FieldByName(u"DESCR_")->SetValue(QString(round % 3 + 10, QChar(u'я')) + set->FieldByName(u"ID_")->AsString());
            set->Post();
        }
        if (round % 2) set->MergeChangeLog();
        else set->CancelUpdates();
        if (round == 1) afterFirst = set->MemoryBytes();
    }
    EXPECT_LE(set->MemoryBytes(), 2 * afterFirst);
    set->First();
    EXPECT_EQ(set->FieldByName(u"SUM_")->AsFloat(), 29.5);
    EXPECT_EQ(set->FieldByName(u"DESCR_")->AsString(), QString(12, QChar(u'я')) + "0");
    set->Last();
    EXPECT_EQ(set->FieldByName(u"DESCR_")->AsString(), QString(12, QChar(u'я')) + "199");
}

// Original versions keep only the cells an edit overwrites: every column type, cells
// changed in a later edit of the same record, changed back, set to and from null; the
// delta, a cancellation and an edit after merging (reusing the kept cells) must all see
// the values the records were read with.
TEST(CdsChangeLog, OriginalVersionsKeepEveryChangedCellOfEveryType) {
    const FieldDefs defs = {{"ID_", FieldType::Integer},  {"FLAG_", FieldType::String, 1},
                            {"TEXT_", FieldType::String, 20}, {"MEMO_", FieldType::Memo},
                            {"SUM_", FieldType::Float, 0, 2}, {"DAY_", FieldType::Date},
                            {"AT_", FieldType::DateTime},     {"OK_", FieldType::Boolean}};
    const std::vector<std::vector<Value>> read = {
        {1, "0", "первая", "длинный текст заметки", 10.5, QDate(2024, 1, 31), QDateTime(QDate(2024, 3, 31), QTime(2, 30)), true},
        {2, Value(), Value(), Value(), Value(), Value(), Value(), Value()},
        {3, "1", "", "", -0.25, QDate(1999, 12, 31), QDateTime(QDate(2000, 1, 1), QTime(0, 0)), false},
    };
    // row counts from 0, as in the table read, and apply adds 1 to it for SetRecNo. A cell in
    // column 0 changes ID_ itself.
    struct Edit {
        int row;
        std::vector<std::pair<int, Value>> cells;  // column, new value
    };
    // each case: edits in order, all kept in one change log
    const std::vector<std::vector<Edit>> cases = {
        // one column after another in separate edits of one record
        {{0, {{2, "вторая"}}}, {0, {{4, 1.0}}}, {0, {{1, "1"}, {7, false}}}, {0, {{3, Value()}, {5, QDate(2025, 1, 1)}}}},
        // the same cell twice, then back to what was read
        {{0, {{2, "x"}}}, {0, {{2, "yy"}}}, {0, {{2, "первая"}, {6, QDateTime(QDate(2020, 2, 29), QTime(23, 59))}}}},
        // nulls filled, a text longer than the one read, every record
        {{1, {{1, "Я"}, {2, "из пустого"}, {3, "memo"}, {4, 3.0}, {7, true}}},
         {2, {{2, "длиннее, чем было"}, {1, ""}}},
         {0, {{0, 11}, {2, Value()}}},
         {1, {{5, QDate(2001, 1, 1)}, {6, QDateTime(QDate(2001, 1, 1), QTime(12, 0))}}}},
    };
    // The test never calls ApplyUpdates, so the edits do not reach this table and each reopening
    // reads the same rows again. The set holds a pointer to the provider, which is declared first
    // and therefore destroyed last.
    TestProvider store;
    store.defs = defs;
    store.table = read;
    ClientDataSet set;
    set.SetProvider(&store);
    set.Open();
    // Reading means walking, so the cursor is at the end afterwards. The other helpers do not
    // count on its place: apply sets it before each edit.
    auto values = [&] {
        std::vector<std::vector<Value>> out;
        for (set.First(); !set.Eof(); set.Next()) {
            out.emplace_back();
            for (int c = 0; c < int(defs.size()); ++c) out.back().push_back(set.GetValue(c));
        }
        return out;
    };
    // Makes each change twice, in the set and in a plain table, the model that the set is then
    // compared with. Every Edit is posted by itself, so several edits of one record reach the log
    // as separate posts.
    auto apply = [&](const std::vector<Edit> &edits, std::vector<std::vector<Value>> &model) {
        for (const Edit &e : edits) {
            set.SetRecNo(e.row + 1);
            set.Edit();
            for (const auto &[c, v] : e.cells) {
                set.SetValue(c, v);
                model[e.row][c] = v;
            }
            set.Post();
        }
    };
    auto checkDelta = [&](const std::vector<std::vector<Value>> &before, const std::vector<std::vector<Value>> &after) {
        const Delta delta = set.GetDelta();
        for (const DeltaRecord &r : delta.records) {
            ASSERT_EQ(r.kind, UpdateKind::Modified);
            // The record is found by its old ID_, because an edit may have changed that column: in
            // the third case ID_ 1 becomes 11, and only the old value still leads to row 0 of the
            // table before the edits.
            const int row = int(std::find_if(before.begin(), before.end(), [&](const auto &b) {
                                    return b[0] == r.oldValues[0];
                                }) - before.begin());
            ASSERT_LT(row, int(before.size()));
            for (int c = 0; c < int(defs.size()); ++c) {
                EXPECT_EQ(r.oldValues[c], before[row][c]) << "row " << row << " column " << c;
                EXPECT_EQ(r.newValues[c], after[row][c]) << "row " << row << " column " << c;
                // The flag must say whether the first and the last value differ, not whether the
                // cell was ever written. In the second case the text goes to "x", to "yy" and back
                // to "первая", so its flag is false after three edits, while the changed AT_ keeps
                // the record in the delta.
                EXPECT_EQ(bool(r.changed[c]), before[row][c] != after[row][c]) << "row " << row << " column " << c;
            }
        }
    };
    const std::vector<std::vector<Value>> original = values();
    ASSERT_EQ(original, read);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        std::vector<std::vector<Value>> model = original;
        apply(cases[k], model);
        EXPECT_EQ(values(), model);
        checkDelta(original, model);
        set.CancelUpdates();
        EXPECT_EQ(values(), original);
        // merged, then edited again in other cells: the cells kept before are free again
        // and must not come back as the originals
        model = original;
        apply(cases[k], model);
        set.MergeChangeLog();
        const std::vector<std::vector<Value>> merged = model;
        // Takes the next case and, after the third, the first again. With k = 2 the merged record
        // has ID_ 11, so this delta must give 11 as the old ID_ and not the 1 that the store still
        // holds.
        apply(cases[(k + 1) % cases.size()], model);
        checkDelta(merged, model);
        set.CancelUpdates();
        EXPECT_EQ(values(), merged);
        // back to what was read, for the next case
        set.Close();
        set.Open();
    }
}

// With logging off, a post or a deletion changes the records at once and the log stays empty after
// both. There is then no entry that CancelUpdates could take back or ApplyUpdates could send.
TEST(CdsChangeLog, LoggingOffWritesDirectly) {
    auto set = MakeSet({{1, "a", ""}});
    set->SetLogChanges(false);
    set->Append();
    set->FieldByName(u"ID_")->SetValue(2);
    set->Post();
    set->First();
    set->Delete();
    EXPECT_EQ(set->ChangeCount(), 0);
    EXPECT_EQ(Column(*set, "ID_"), QStringList{"2"});
}

// ---------------------------------------------------------------------------------------
// provider: reading and applying

namespace {

// Numbers the rows from 1, so ID_ i has the name "Имя i" and stands at table[i - 1]. The caller
// owns the provider and hands the set a bare pointer; the tests declare it before the set, so that
// it is destroyed after it.
std::unique_ptr<TestProvider> MakeProvider(int rows) {
    auto p = std::make_unique<TestProvider>();
    p->defs = {{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 30}};
    for (int i = 1; i <= rows; ++i) p->table.push_back({Value(i), Value(QStringLiteral("Имя %1").arg(i))});
    return p;
}

}  // namespace

TEST(CdsProvider, FillsAllAtOnceOrOnePacketAtATime) {
    auto p = MakeProvider(10);
    ClientDataSet set;
    set.SetProvider(p.get());
    set.SetCommandText("SELECT * FROM T");
    set.Open();
    EXPECT_EQ(set.VisibleCount(), 10);
    EXPECT_TRUE(set.AllFetched());
    // Without a packet size Open has read all 10 rows, and the provider has been closed once,
    // before any walk through the records.
    EXPECT_EQ(p->closes, 1);
    set.Close();

    set.SetPacketRecords(3);
    set.Open();
    // VisibleCount counts only the rows that have arrived, so it shows 3 after the first packet.
    // RecordCount has to read the remaining rows to answer 10, as the last check shows; asking for
    // it here would fetch everything and spoil the test of AllFetched.
    EXPECT_EQ(set.VisibleCount(), 3);
    EXPECT_FALSE(set.AllFetched());
    int seen = 0;
    for (set.First(); !set.Eof(); set.Next()) ++seen;  // walking fetches on demand
    EXPECT_EQ(seen, 10);
    EXPECT_TRUE(set.AllFetched());

    set.Close();
    set.Open();
    EXPECT_EQ(set.RecordCount(), 10);  // the count reads the rest
}

TEST(CdsProvider, OneCharacterColumnsKeepNullEmptyAndLongerTexts) {
    TestProvider p;
    p.defs = {{"ID_", FieldType::Integer}, {"DEL_", FieldType::String, 1}};
    p.table = {{Value(1), Value("1")}, {Value(2), Value("")}, {Value(3), Value()}, {Value(4), Value("0")}};
    ClientDataSet set;
    set.SetProvider(&p);
    set.Open();
    // Puts texts in quotes and writes null without them, so that a null and an empty text cannot
    // be taken for one another in the comparison.
    auto flags = [&] {
        QStringList out;
        for (set.First(); !set.Eof(); set.Next())
            out << (set.FieldByName(u"DEL_")->IsNull() ? "null" : "'" + set.FieldByName(u"DEL_")->AsString() + "'");
        return out;
    };
    EXPECT_EQ(flags(), (QStringList{"'1'", "''", "null", "'0'"}));
    p.table.push_back({Value(5), Value("длинный")});  // a stored value longer than the column
    set.Refresh();
    EXPECT_EQ(flags(), (QStringList{"'1'", "''", "null", "'0'", "'длинный'"}));
    // ID_ 2 holds an empty text and is not let through: for the filter it is not null. Only ID_ 3
    // is null and only ID_ 4 equals '0'.
    set.SetFilter("DEL_ = '0' or DEL_ is null");
    set.SetFiltered(true);
    EXPECT_EQ(Column(set, "ID_"), (QStringList{"3", "4"}));
}

TEST(CdsProvider, ARefusedValueLeavesTheRowsReadSoFarWhole) {
    auto p = MakeProvider(5);
    // Row 4 of 5 has a word in the integer column. When everything is read in one go, this makes
    // Open itself throw and leaves the set closed.
    p->table[3][0] = Value("четыре");  // not a number
    ClientDataSet set;
    set.SetProvider(p.get());
    EXPECT_THROW(set.Open(), Error);
    EXPECT_FALSE(set.Active());

    // With packets of 2 the first holds rows 1 and 2, so Open succeeds and the error comes only
    // when Next asks for more. Row 3 was read just before it and stays, row 4 is refused, and row
    // 5 does not arrive any more.
    set.SetPacketRecords(2);
    set.Open();
    set.First();
    set.Next();
    EXPECT_THROW(set.Next(), Error);  // the second packet holds the bad row after a good one
    EXPECT_TRUE(set.AllFetched());    // the reading ends there
    EXPECT_EQ(Column(set, "NAME_"), (QStringList{"Имя 1", "Имя 2", "Имя 3"}));
}

// Refresh reads the source anew, which would lose edits that exist only in the set. It therefore
// throws while the log has an entry and leaves the log as it was. The log has to be emptied first,
// by applying, merging or cancelling.
TEST(CdsProvider, RefreshRereadsAndRefusesPendingChanges) {
    auto p = MakeProvider(2);
    ClientDataSet set;
    set.SetProvider(p.get());
    set.Open();
    p->table.push_back({Value(3), Value("Новый")});
    set.Refresh();
    EXPECT_EQ(set.RecordCount(), 3);
    set.Edit();
    set.FieldByName(u"NAME_")->SetValue("x");
    set.Post();
    EXPECT_THROW(set.Refresh(), Error);
    EXPECT_EQ(set.ChangeCount(), 1);
}

TEST(CdsProvider, ApplyUpdatesSendsTheLogAndMergesWhatWasWritten) {
    auto p = MakeProvider(3);
    ClientDataSet set;
    set.SetProvider(p.get());
    set.Open();
    set.Locate("ID_", {Value(2)});
    set.Edit();
    set.FieldByName(u"NAME_")->SetValue("Второй");
    set.Post();
    set.Locate("ID_", {Value(3)});
    set.Delete();
    set.Append();
    set.FieldByName(u"ID_")->SetValue(4);
    set.Post();
    // An edit, a deletion and an insertion go out between a single begin and a single end. Once
    // all three are written the log is empty, without a call of MergeChangeLog.
    const ApplyResult r = set.ApplyUpdates();
    EXPECT_EQ(r.applied, 3);
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(set.ChangeCount(), 0);
    EXPECT_EQ(p->begins, 1);
    EXPECT_EQ(p->ends, 1);
    ASSERT_EQ(p->table.size(), 3u);
    // The table now holds IDs 1, 2 and 4: record 3 was taken out and the new one put behind, so
    // index 2 is ID_ 4.
    EXPECT_EQ(p->table[1][1].toString(), "Второй");
    EXPECT_EQ(p->table[2][0].toInt(), 4);
}

TEST(CdsProvider, ReconcileActionsDecideTheFateOfRefusedRecords) {
    struct Case {
        ReconcileAction action;
        int changesLeft;         // records still in the log
        QString nameOfRecord2;   // what the set shows for record 2 afterwards
        int appliedAfter;        // records written
    };
    // The records are sent in the order 1, 2, 3, and 2 is refused. Skip goes on and keeps the edit
    // in the log; Cancel goes on and gives the record its old name back; both write 1 and 3. Abort
    // stops there, so only 1 is written and two changes are left.
    const Case cases[] = {
        {ReconcileAction::Skip, 1, "изменено", 2},
        {ReconcileAction::Cancel, 0, "Имя 2", 2},
        {ReconcileAction::Abort, 2, "изменено", 1},  // 1 written, 2 and 3 wait
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.action));
        auto p = MakeProvider(3);
        // The refusal is for the record with ID_ 2, and the code and text given here are what the
        // handler receives.
        p->refuse[2] = {9729, "Key violation."};
        ClientDataSet set;
        set.SetProvider(p.get());
        set.Open();
        for (int id : {1, 2, 3}) {
            set.Locate("ID_", {Value(id)});
            set.Edit();
            set.FieldByName(u"NAME_")->SetValue("изменено");
            set.Post();
        }
        int calls = 0;
        set.OnReconcileError = [&](const DeltaRecord &rec, const UpdateError &e) {
            ++calls;
            EXPECT_EQ(e.code(), 9729);
            EXPECT_EQ(e.message(), "Key violation.");
            EXPECT_EQ(rec.oldValues[0].toInt(), 2);
            return c.action;
        };
        const ApplyResult r = set.ApplyUpdates();
        // One refusal means one call of the handler, also for Skip: the record stays in the log
        // but is not sent a second time within the same ApplyUpdates.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r.errors, 1);
        EXPECT_EQ(r.applied, c.appliedAfter);
        EXPECT_EQ(r.aborted, c.action == ReconcileAction::Abort);
        EXPECT_EQ(set.ChangeCount(), c.changesLeft);
        EXPECT_EQ(set.Lookup("ID_", {Value(2)}, "NAME_").toString(), c.nameOfRecord2);
    }
}

TEST(CdsProvider, RetryAfterAbortSendsTheRestAgain) {
    // the handler of a lock conflict sets a retry flag and aborts; the caller sends again
    auto p = MakeProvider(2);
    p->refuse[1] = {9485, "Too many record locks on table."};
    ClientDataSet set;
    set.SetProvider(p.get());
    set.Open();
    for (set.First(); !set.Eof(); set.Next()) {
        set.Edit();
        set.FieldByName(u"NAME_")->SetValue(set.FieldByName(u"NAME_")->AsString() + "!");
        set.Post();
    }
    bool retry = false;
    set.OnReconcileError = [&](const DeltaRecord &, const UpdateError &e) {
        if (e.code() == 9485) {
            retry = true;
            return ReconcileAction::Abort;
        }
        return ReconcileAction::Skip;
    };
    // Aborting at the first record leaves both changes in the log, so the second call can send
    // them in full. The handler only sets a flag and does not call ApplyUpdates itself, since that
    // is still running while the handler is asked.
    ApplyResult r = set.ApplyUpdates();
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(retry);
    EXPECT_EQ(set.ChangeCount(), 2);
    p->refuse.clear();  // the lock is gone
    retry = false;
    r = set.ApplyUpdates();
    EXPECT_FALSE(retry);
    EXPECT_EQ(r.applied, 2);
    EXPECT_EQ(set.ChangeCount(), 0);
    EXPECT_EQ(p->table[0][1].toString(), "Имя 1!");
}

TEST(CdsProvider, MaxErrorsStopsTheSending) {
    auto p = MakeProvider(3);
    p->refuse[1] = {1, "no"};
    p->refuse[2] = {1, "no"};
    ClientDataSet set;
    set.SetProvider(p.get());
    set.Open();
    // Deletes from the front until nothing is left, so the log holds the deletions of records 1, 2
    // and 3 in this order.
    while (!set.IsEmpty()) {
        set.First();
        set.Delete();
    }
    // The argument is the number of errors allowed. With 0 the first refusal, that of record 1,
    // ends the sending, which is why the second refusal is not counted and record 3 is not
    // applied. All three deletions stay in the log.
    const ApplyResult r = set.ApplyUpdates(0);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(r.applied, 0);
    EXPECT_EQ(set.ChangeCount(), 3);
}

TEST(CdsProvider, DeclaredFieldsMissingFromTheSourceAreReported) {
    auto p = MakeProvider(1);
    ClientDataSet set;
    set.SetProvider(p.get());
    set.AddDataField({"ID_", FieldType::Integer});
    set.AddDataField({"NOSUCH_", FieldType::String, 5});
    // Caught by hand and not with EXPECT_THROW, because the text of the error is checked as well.
    // FAIL ends the test if Open returns normally.
    try {
        set.Open();
        FAIL() << "opened";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("Field") && e.message().contains("not found"));
    }
    EXPECT_FALSE(set.Active());
}

TEST(CdsProvider, DeclaredFieldsShowOnlyThemselvesAndConvertTypes) {
    auto p = MakeProvider(2);
    ClientDataSet set;
    set.SetProvider(p.get());
    // The source delivers ID_ as an integer, but the declaration asks for Float, and the set holds
    // what was declared. NAME_ is not declared and so is not shown, which makes the field count 1.
    Field *id = set.AddDataField({"ID_", FieldType::Float, 0, 2});
    id->displayLabel = "Код";
    set.Open();
    EXPECT_EQ(set.FieldCount(), 1);
    EXPECT_EQ(set.Fields(0)->DataType(), FieldType::Float);
    EXPECT_EQ(set.Fields(0)->AsValue().kind(), Value::Kind::Float);
    set.Close();
    set.Open();
    EXPECT_EQ(set.Fields(0)->displayLabel, "Код");  // declared fields keep their presentation
}

// ---------------------------------------------------------------------------------------
// filters

TEST(CdsFilter, FiltersByTheConditionTextsOfTheDataLayer) {
    auto set = MakeSet({{1, "01", "Касса"}, {2, "02", "Банк"}, {3, "03", "Склад"}, {4, "04", "Касса 2"}});
    // Record 2 is set apart from the rest by its DEL_ of "1" and its date, so that a condition on
    // either picks it out alone.
    set->SetRecNo(2);
    set->Edit();
    set->FieldByName(u"DEL_")->SetValue("1");
    set->FieldByName(u"DOCDATE_")->SetValue(QDate(2008, 1, 15));
    set->Post();
    struct Case {
        const char *filter;
        QStringList ids;
    };
    // The texts use both kinds of quotes, a field name in small letters and nested brackets. The
    // last condition but one takes 1 and 3 from the list and 4 because its code "04" ends in 4.
    // The empty text lets every record through although the filter is on.
    const Case cases[] = {
        {"DEL_=\"0\"", {"1", "3", "4"}},
        {"((ID_ = 2)  and  (DEL_ = \"1\"))", {"2"}},
        {"(docdate_ >= \"01.01.2008\")", {"2"}},
        {"(DESCR_ starting with 'Касса') and (DEL_='0')", {"1", "4"}},
        {"(ID_ in (1,3)) or (CODE_ like '%4')", {"1", "3", "4"}},
        {"", {"1", "2", "3", "4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        set->SetFilter(QString::fromUtf8(c.filter));
        // From the second case on the set is already filtered, so the new text works through
        // SetFilter and this call has nothing left to switch.
        set->SetFiltered(true);
        EXPECT_EQ(Column(*set, "ID_"), c.ids);
    }
    set->SetFiltered(false);
    EXPECT_EQ(set->RecordCount(), 4);
}

// On a set that is not filtered, SetFilter takes these texts without complaint, and it is
// SetFiltered(true) that reads them and throws. Once the filter is on, SetFilter reads the text
// itself and so throws itself. Either way Filtered ends up false and both records are visible.
TEST(CdsFilter, BadFilterIsRefusedAndTheSetStaysUnfiltered) {
    auto set = MakeSet({{1, "01", ""}, {2, "02", ""}});
    for (const char *bad : {"ID_ = ", "NOSUCH_ = 1", "(ID_ = 1", "DOCDATE_ > '99.99.2008'"}) {
        SCOPED_TRACE(bad);
        set->SetFilter(QString::fromUtf8(bad));
        EXPECT_THROW(set->SetFiltered(true), ConditionError);
        EXPECT_FALSE(set->Filtered());
        EXPECT_EQ(set->RecordCount(), 2);
    }
    // a bad text given to an already filtered set leaves it unfiltered too
    set->SetFilter("ID_ = 1");
    set->SetFiltered(true);
    EXPECT_EQ(set->RecordCount(), 1);
    EXPECT_THROW(set->SetFilter("ID_ = = 1"), ConditionError);
    EXPECT_FALSE(set->Filtered());
    EXPECT_EQ(set->RecordCount(), 2);
}

// The set starts as А, В, Д. The new Б is posted into its place by the index, between А and В, so
// the cursor ends on RecNo 2 and not at the end, where Append began. Record 1 with В then no
// longer meets DEL_ = '0' and drops out at its Post, which leaves А, Б, Д.
TEST(CdsFilter, PostedRecordsFollowTheFilterAndTheIndex) {
    auto set = MakeSet({{1, "В", ""}, {2, "А", ""}, {3, "Д", ""}});
    set->SetIndexFieldNames("CODE_");
    set->SetFilter("DEL_ = '0'");
    set->SetFiltered(true);
    set->Append();
    set->FieldByName(u"ID_")->SetValue(4);
    set->FieldByName(u"CODE_")->SetValue("Б");
    set->FieldByName(u"DEL_")->SetValue("0");
    set->Post();
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 4);  // the cursor follows the new record
    EXPECT_EQ(set->RecNo(), 2);
    EXPECT_EQ(Column(*set, "CODE_"), (QStringList{"А", "Б", "В", "Д"}));
    set->Locate("ID_", {Value(1)});
    set->Edit();
    set->FieldByName(u"DEL_")->SetValue("1");
    set->Post();  // leaves the filter
    EXPECT_EQ(Column(*set, "CODE_"), (QStringList{"А", "Б", "Д"}));
}

// The condition is tied to the columns anew at each Open. With DEL_ first and ID_ second the same
// text must still test DEL_ and gives ID_ 3; a position kept from the first opening would compare
// ID_ with '0'. Once DEL_ is gone, Open throws and the set stays closed.
TEST(CdsFilter, AFilterSetBeforeOpeningIsBoundToTheColumnsOpened) {
    TestProvider p;
    p.defs = {{"ID_", FieldType::Integer}, {"DEL_", FieldType::String, 1}};
    p.table = {{Value(1), Value("0")}, {Value(2), Value("1")}};
    ClientDataSet set;
    set.SetProvider(&p);
    set.SetFilter("DEL_ = '0'");
    set.SetFiltered(true);
    set.Open();
    EXPECT_EQ(Column(set, "ID_"), QStringList{"1"});
    set.Close();
    p.defs = {{"DEL_", FieldType::String, 1}, {"ID_", FieldType::Integer}};  // other column order
    p.table = {{Value("0"), Value(3)}, {Value("1"), Value(4)}};
    set.Open();
    EXPECT_EQ(Column(set, "ID_"), QStringList{"3"});
    set.Close();
    p.defs = {{"ID_", FieldType::Integer}};  // the filter's column is gone
    p.table = {{Value(5)}};
    EXPECT_THROW(set.Open(), ConditionError);
    EXPECT_FALSE(set.Active());
}

TEST(CdsFilter, RecordFilterHandlerReadsTheTestedRecord) {
    auto set = MakeSet({{1, "01", ""}, {2, "02", ""}, {3, "03", ""}});
    // While the handler runs, the fields of the set it is given hold the record being tested, so
    // it can use FieldByName as usual. The condition text is empty here, so the handler alone
    // decides and keeps the odd IDs.
    set->OnFilterRecord = [](const ClientDataSet &s) { return s.FieldByName(u"ID_")->AsInteger() % 2 == 1; };
    set->SetFilter("");
    set->SetFiltered(true);
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"1", "3"}));
}

// ---------------------------------------------------------------------------------------
// indexes and searching

TEST(CdsIndex, CyrillicOrderWithYoAndCase) {
    auto set = MakeSet({{1, "ель", ""}, {2, "Ёж", ""}, {3, "еж", ""}, {4, "ёлка", ""}, {5, "Елка", ""},
                        {6, "жук", ""}, {7, "яблоко", ""}, {8, "Zebra", ""}, {9, "10", ""}, {10, "аист", ""},
                        {11, "Ель", ""}});
    // ё is ranked with е and only decides between words otherwise equal: Ёж stands between еж and
    // Елка because ж comes before л. A small letter goes before its capital in the same way, as in
    // ель, Ель. Character codes would not give this order, since Ё and ё lie outside the run of
    // the other letters.
    set->SetIndexFieldNames("CODE_");
    EXPECT_EQ(Column(*set, "CODE_"), (QStringList{"10", "Zebra", "аист", "еж", "Ёж", "Елка", "ёлка", "ель",
                                                  "Ель", "жук", "яблоко"}));
    // descending, case-insensitive, and a second field breaking ties
    IndexDef def{"ByCodeDesc", "CODE_;ID_", "CODE_", "CODE_", IndexDefault};
    // The two lists after the key fields name the fields that run backwards and those compared
    // without case; ID_ is in neither. Thus ель and Ель are equal and go by ascending ID_, 1
    // before 11, while ёлка and Елка still differ, and backwards 4 comes before 5.
    set->AddIndex(def);
    set->SetIndexName("ByCodeDesc");
    EXPECT_EQ(Column(*set, "ID_"),
              (QStringList{"7", "6", "1", "11", "4", "5", "2", "3", "10", "8", "9"}));
}

TEST(CdsIndex, FindKeyOnTheCurrentIndex) {
    auto set = MakeSet({{3, "c", "x"}, {1, "a", "x"}, {2, "b", "y"}, {4, "b", "x"}});
    EXPECT_THROW(set->FindKey({Value("b")}), Error);  // no index
    set->SetIndexFieldNames("CODE_;DESCR_");
    // In this order the IDs are 1, 4, 2, 3. A key with fewer values than the index has fields is
    // compared on the leading ones and leads to the first record that fits, here "b" with "x".
    // Adding "y" narrows it to ID_ 2.
    EXPECT_TRUE(set->FindKey({Value("b")}));
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 4);  // first of the "b" records: "b","x"
    EXPECT_TRUE(set->FindKey({Value("b"), Value("y")}));
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 2);
    set->First();
    EXPECT_FALSE(set->FindKey({Value("z")}));
    EXPECT_EQ(set->RecNo(), 1);  // not found: the cursor stays
    set->SetIndexFieldNames("ID_");
    EXPECT_TRUE(set->FindKey({Value("3")}));  // converted to the field's type
    EXPECT_EQ(set->FieldByName(u"CODE_")->AsString(), "c");

    // descending and case-insensitive on every field
    set->AddIndex({"Back", "CODE_;DESCR_", "", "", IndexDescending | IndexCaseInsensitive});
    set->SetIndexName("Back");
    // Both fields run backwards now, so among the "b" records "y" comes before "x", and the short
    // key below finds ID_ 2 where it found 4 before. The case of the key does not count, but its
    // length does: "bb" finds nothing.
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"3", "2", "4", "1"}));
    EXPECT_TRUE(set->FindKey({Value("B")}));
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 2);
    EXPECT_TRUE(set->FindKey({Value("b"), Value("X")}));
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 4);
    EXPECT_FALSE(set->FindKey({Value("bb")}));
    EXPECT_TRUE(set->Locate("CODE_", {Value("A")}, LocateCaseInsensitive));
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 1);
}

// A large ordered set is searched through samples of its keys: keys before, after and between
// all others, inside short runs of equal first fields and inside one run across many samples,
// in both directions, find the first record of the key in the order, as a walk through it does.
TEST(CdsIndex, FindKeyOnALargeSetFindsTheFirstRecordAWalkFinds) {
    // The rows form three zones: 1,000 different codes in А, 30,000 records under the one code М
    // with DESCR_ running over d00 to d96, and 9,000 records in П, where each of 3,000 codes
    // occurs three times.
    std::vector<std::tuple<int, QString, QString>> rows;
    for (int i = 0; i < 40000; ++i) {
        if (i < 1000)
            rows.emplace_back(i, QStringLiteral("А%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("x"));
        else if (i < 31000)  // one first field for 30,000 records
            rows.emplace_back(i, QStringLiteral("М"), QStringLiteral("d%1").arg(i * 37 % 97, 2, 10, QLatin1Char('0')));
        else  // each three times
            rows.emplace_back(i, QStringLiteral("П%1").arg(i % 3000), QStringLiteral("п"));
    }
    // The fixed seed gives the same shuffle on each run, so a failure can be repeated. The shuffle
    // makes the index do the ordering, as the rows were built zone by zone.
    std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    auto set = MakeSet(rows);
    // A probe of one text is a key on CODE_, one of two is CODE_ and DESCR_. Some are not in the
    // set on purpose: d97 is one past the last DESCR_ of М, the small м is another letter than М,
    // and А05 merely begins a hundred codes, whereas a key has to match whole fields.
    const std::vector<QStringList> probes = {
        {"А0000"}, {"А0999"}, {"А0500"}, {"М"}, {"П0"}, {"П2999"}, {"П1500"}, {"П1500", "п"},
        {"М", "d00"}, {"М", "d96"}, {"М", "d50"}, {"М", "d97"}, {"М", ""}, {"м"}, {""}, {"0"}, {"Я"},
        {"А05"}, {"А0500", "y"}, {"М0"}, {"П"}, {"П29999"}};
    for (const unsigned options : {unsigned(IndexDefault), unsigned(IndexDescending)}) {
        SCOPED_TRACE(options);
        set->AddIndex({QStringLiteral("Large%1").arg(options), "CODE_;DESCR_", "", "", options});
        set->SetIndexName(QStringLiteral("Large%1").arg(options));
        std::map<QString, int> firstOfCode, firstOfPair;
        for (set->First(); !set->Eof(); set->Next()) {
            const QString code = set->FieldByName(u"CODE_")->AsString();
            // emplace leaves an entry that is already there, so for each key the map holds the
            // RecNo of the first record the walk met. That is the record FindKey has to reach, in
            // either direction of the index.
            firstOfCode.emplace(code, set->RecNo());
            firstOfPair.emplace(code + '|' + set->FieldByName(u"DESCR_")->AsString(), set->RecNo());
        }
        for (const auto &probe : probes) {
            SCOPED_TRACE(probe.join('|').toStdString());
            const auto &first = probe.size() == 1 ? firstOfCode : firstOfPair;
            const auto it = first.find(probe.join('|'));
            set->First();
            std::vector<Value> key;
            for (const QString &v : probe) key.emplace_back(v);
            EXPECT_EQ(set->FindKey(key), it != first.end());
            // The search started from record 1 and a miss must not move the cursor, so 1 is the
            // number expected when the key is absent.
            EXPECT_EQ(set->RecNo(), it != first.end() ? it->second : 1);
            // Locate on the leading field of the index must agree with FindKey. It names CODE_
            // alone here, so the probes with two values are left out.
            if (probe.size() == 1) {
                set->First();
                EXPECT_EQ(set->Locate("CODE_", key), it != first.end());
                EXPECT_EQ(set->RecNo(), it != first.end() ? it->second : 1);
            }
        }
    }
}

TEST(CdsIndex, LocateWithCaseAndPartialOptions) {
    auto set = MakeSet({{1, "  01", "ООО Ромашка"}, {2, "  02", "ИП Ёлкин"}, {3, "  03", "ООО Рога"}});
    struct Case {
        const char *value;
        unsigned options;
        int found;  // 0: not found
    };
    // The start "ООО Р" fits records 1 and 3, and with the partial option the first in order wins.
    // Without that option the whole text has to match, so the same value finds nothing.
    const Case cases[] = {
        {"ООО Рога", LocateDefault, 3},
        {"ооо рога", LocateDefault, 0},
        {"ооо рога", LocateCaseInsensitive, 3},
        {"ООО Р", LocateDefault, 0},
        {"ООО Р", LocatePartialKey, 1},
        {"ип ёл", LocateCaseInsensitive | LocatePartialKey, 2},
        {"ип ел", LocateCaseInsensitive | LocatePartialKey, 0},  // "е" is not "ё"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        set->First();
        EXPECT_EQ(set->Locate("DESCR_", {Value(QString::fromUtf8(c.value))}, c.options), c.found != 0);
        // A miss leaves the cursor on the first record, so ID_ 1 is expected where found is 0.
        EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), c.found ? c.found : 1);
    }
    EXPECT_TRUE(set->Locate("CODE_;DESCR_", {Value("  03"), Value("ООО Рога")}));
    // Locate needs one value for each field named. Unlike FindKey, it does not accept a shorter
    // list for the leading fields.
    EXPECT_THROW(set->Locate("CODE_;DESCR_", {Value("  03")}), Error);
}

TEST(CdsIndex, LocateUsesAMatchingIndexWithTheSameResult) {
    auto set = MakeSet();
    for (int i = 0; i < 200; ++i) {
        set->Append();
        set->FieldByName(u"ID_")->SetValue(i);
        set->FieldByName(u"CODE_")->SetValue(QStringLiteral("К%1").arg(i % 50));
        set->Post();
    }
    // К7 belongs to IDs 7, 57, 107 and 157, and ordered by CODE_ and then ID_ the first of them is
    // 7. The second search ignores case although the index counts it, and still has to arrive at
    // the same record.
    set->SetIndexFieldNames("CODE_;ID_");
    ASSERT_TRUE(set->Locate("CODE_", {Value("К7")}));
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 7);
    ASSERT_TRUE(set->Locate("CODE_", {Value("к7")}, LocateCaseInsensitive));
    EXPECT_EQ(set->FieldByName(u"ID_")->AsInteger(), 7);
}

// Lookup takes its answer from another record while the cursor stays on record 1. No match gives a
// null value, whereas a result field the set does not have is an error and throws.
TEST(CdsIndex, LookupDoesNotMove) {
    auto set = MakeSet({{1, "a", "Первый"}, {2, "b", "Второй"}});
    set->First();
    EXPECT_EQ(set->Lookup("CODE_", {Value("b")}, "DESCR_").toString(), "Второй");
    EXPECT_TRUE(set->Lookup("CODE_", {Value("z")}, "DESCR_").isNull());
    EXPECT_EQ(set->RecNo(), 1);
    EXPECT_THROW(set->Lookup("CODE_", {Value("b")}, "NOSUCH_"), Error);
}

// The walk visits 2, 4, 3, 1 because DESCR_ is not part of the index and the posts leave the
// records in place. An edit of CODE_ is different: giving ID_ 2 the code "г" takes it from the
// first place to the fourth, and the cursor goes along. In a loop, Next would then reach the end
// with the others unvisited, so such loops may edit only fields outside the index.
TEST(CdsIndex, EditingWhileWalkingAnOrderedSetVisitsEachRecordOnce) {
    auto set = MakeSet({{1, "в", ""}, {2, "а", ""}, {3, "б", ""}, {4, "а", ""}});
    set->SetIndexFieldNames("CODE_;ID_");
    QStringList visited;
    for (set->First(); !set->Eof(); set->Next()) {
        visited << set->FieldByName(u"ID_")->AsString();
        set->Edit();
        set->FieldByName(u"DESCR_")->SetValue("обработано");
        set->Post();  // not a key field: the record keeps its place
    }
    EXPECT_EQ(visited, (QStringList{"2", "4", "3", "1"}));
    EXPECT_EQ(set->ChangeCount(), 4);
    // a key change moves the record and the cursor with it
    set->First();
    set->Edit();
    set->FieldByName(u"CODE_")->SetValue("г");
    set->Post();
    EXPECT_EQ(set->RecNo(), 4);
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"4", "3", "1", "2"}));
}

// While the set is closed the order is only remembered; it takes effect at Open. The field names
// are checked then too: NOSUCH_ is accepted on the closed set and makes Open throw, whereas on an
// open set SetIndexFieldNames throws at once.
TEST(CdsIndex, AnOrderSetBeforeOpeningAppliesAtOpening) {
    TestProvider p;
    p.defs = {{"ID_", FieldType::Integer}, {"CODE_", FieldType::String, 5}};
    p.table = {{Value(1), Value("в")}, {Value(2), Value("а")}, {Value(3), Value("б")}};
    ClientDataSet set;
    set.SetProvider(&p);
    set.SetIndexFieldNames("CODE_");
    set.Open();
    EXPECT_EQ(Column(set, "ID_"), (QStringList{"2", "3", "1"}));
    EXPECT_TRUE(set.FindKey({Value("б")}));
    set.Close();
    set.AddIndex({"Desc", "ID_", "ID_", "", IndexDefault});
    set.SetIndexName("Desc");
    set.Open();
    EXPECT_EQ(Column(set, "ID_"), (QStringList{"3", "2", "1"}));
    set.Close();
    set.SetIndexFieldNames("NOSUCH_");
    EXPECT_THROW(set.Open(), Error);
    EXPECT_FALSE(set.Active());
}

TEST(CdsIndex, IndexOnAMissingFieldIsRefused) {
    auto set = MakeSet({{1, "a", ""}});
    EXPECT_THROW(set->SetIndexFieldNames("NOSUCH_"), Error);
    // An index can be chosen by name only after AddIndex has given the set one of that name.
    EXPECT_THROW(set->SetIndexName("NoIndex"), Error);
}

TEST(CdsIndex, AWalkInIndexOrderReadsEveryKindOfCellWhateverItReadOnTheRowsBefore) {
    // more than 64 columns of every kind, nulls among them; the first records' order keys short,
    // the later ones long (the room for the keys grows past what the first ones asked for)
    const FieldType kinds[] = {FieldType::String, FieldType::Memo,    FieldType::Integer, FieldType::Float,
                               FieldType::Date,   FieldType::DateTime, FieldType::Boolean};
    FieldDefs defs = {{"KEY_", FieldType::String, 80},
                      {"FLAG_", FieldType::String, 1},
                      {"WIDE_", FieldType::String, 20},
                      {"ROW_", FieldType::Integer}};
    constexpr std::size_t kFirst = 4;
    for (int c = 0; c < 70; ++c) {
        const FieldType type = kinds[c % 7];
        defs.push_back({QStringLiteral("C%1_").arg(c), type, type == FieldType::String ? 40 : 0});
    }
    constexpr int kRows = 700;
    // Works out any cell from its row and column alone, so the walk can tell what it should read
    // without keeping a copy. ROW_ is answered first, before the nulls are dealt out, because the
    // walk learns from it which row it is on and it must never be null.
    const auto cell = [&](int row, std::size_t c) -> Value {
        if (c == 3) return Value(row);
        // One cell in eleven is null, and the pattern shifts by a column from row to row: columns
        // 0, 11, 22 and so on in row 0, then 10, 21 and so on in row 1. KEY_ is null in the rows
        // divisible by 11.
        if ((row + int(c)) % 11 == 0) return Value();
        // The first 300 rows have a key of one letter, one of the 32 from а to я. From row 300 on
        // a piece such as "Ёлка №300 ", ten characters, is repeated four times, which makes 40 and
        // fits the 80 of the column.
        if (c == 0)
            return row < 300 ? Value(QString(QChar(char16_t(u'а' + row % 32))))
                             : Value(QStringLiteral("Ёлка №%1 ").arg(row).repeated(4).left(80));
        if (c == 1) return Value(row % 3 ? QStringLiteral("1") : QString());
        if (c == 2) return Value(QStringLiteral("日本 %1").arg(row));
        switch (defs[c].type) {
        case FieldType::String: return Value(QStringLiteral("Строка %1-%2").arg(row).arg(c));
        case FieldType::Memo: return Value(QStringLiteral("Текст ").repeated(row % 50) + QString::number(c));
        // The odd rows go far beyond 32 bits: row 1, column 6 gives 1000003 - 30000000000 =
        // -29998999997. The sum has to be done in qint64 for this.
        case FieldType::Integer: return Value(qint64(row) * 1000003 - qint64(c) * (row % 2 ? 5000000000LL : 1));
        case FieldType::Float: return Value(row / 7.0 + double(c));
        case FieldType::Date: return Value(QDate(2024, 1, 1).addDays(row + int(c)));
        case FieldType::DateTime: return Value(QDateTime(QDate(2024, 3, 1).addDays(row), QTime(int(c) % 24, row % 60, 7)));
        default: return Value((row + int(c)) % 2 == 0);
        }
    };
    ClientDataSet set;
    set.SetFieldDefs(defs);
    set.CreateDataSet();
    std::vector<int> order(kRows);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int row : order) {
        set.Append();
        for (std::size_t c = 0; c < defs.size(); ++c) set.Fields(int(c))->SetValue(cell(row, c));
        set.Post();
    }
    set.SetIndexFieldNames("KEY_;ROW_");
    QString previous;
    int walked = 0;
    // The first four columns are read on every row and the others on two rows out of three, with
    // walked shifting which are left out. A column passed over on one row is read on the next two,
    // where a value left from an earlier row would show as a difference.
    for (set.First(); !set.Eof(); set.Next(), ++walked) {
        const int row = int(set.FieldByName(u"ROW_")->AsInteger());
        SCOPED_TRACE(row);
        const QString key = set.FieldByName(u"KEY_")->AsString();
        // Equal keys are allowed, since the one-letter keys repeat. previous starts as an empty
        // text, so the null keys that the order puts in front pass the first comparisons.
        EXPECT_LE(CompareText(previous, key), 0);
        previous = key;
        // each row reads other columns than the row before
        for (std::size_t c = 0; c < defs.size(); ++c)
            if (c < kFirst || (c + std::size_t(walked)) % 3 != 0)
                EXPECT_EQ(set.Fields(int(c))->AsValue(), cell(row, c)) << defs[c].name.toStdString();
    }
    EXPECT_EQ(walked, kRows);
}

// Records given in the order of the index (or nearly) take the order a sort gives: equal keys
// by the order the records were added, nulls first (last when descending), texts in the
// Russian order with "ё" and case, a number that is not a number after every number.
TEST(CdsIndex, RecordsAlreadyInOrderOrNearlyTakeTheOrderASortGives) {
    // Not a number gives false in every < comparison, so an order resting on < alone would have no
    // fixed place for it. The index gives it one, behind the numbers: 1.0, NaN and 0.5 come out as
    // IDs 3, 1, 2.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        Value code, sum;
    };
    struct Case {
        const char *name;
        IndexDef def;
        std::vector<Row> rows;  // added in this order, ID_ 1, 2, ...
        QStringList ids;        // the order expected
        int insertBefore = 0;   // when set, the last row is inserted before the row of this ID_
    };
    const Value null;
    // As the rows get ID_ 1, 2 and so on, an ids list that simply counts up means the given order
    // was already right. In the case with one key descending only SUM_ runs backwards: within "а"
    // the sums go 2.0, 1.0, 1.0, and the two equal ones keep their order, 2 before 3.
    const std::vector<Case> cases = {
        {"in order", {"I", "CODE_", "", "", IndexDefault}, {{"а", null}, {"б", null}, {"в", null}}, {"1", "2", "3"}},
        {"in order but the last", {"I", "CODE_", "", "", IndexDefault},
         {{"а", null}, {"в", null}, {"г", null}, {"б", null}}, {"1", "4", "2", "3"}},
        {"in order but the first", {"I", "CODE_", "", "", IndexDefault},
         {{"г", null}, {"а", null}, {"б", null}, {"в", null}}, {"2", "3", "4", "1"}},
        {"equal keys in the order added", {"I", "CODE_", "", "", IndexDefault},
         {{"а", null}, {"а", null}, {"б", null}, {"б", null}}, {"1", "2", "3", "4"}},
        {"an equal key inserted before an earlier one", {"I", "CODE_", "", "", IndexDefault},
         {{"а", null}, {"а", null}, {"б", null}, {"а", null}}, {"1", "2", "4", "3"}, 2},
        {"a second key in order", {"I", "CODE_;SUM_", "", "", IndexDefault},
         {{"а", 1.0}, {"а", 2.0}, {"б", -1.0}, {"б", 0.5}}, {"1", "2", "3", "4"}},
        {"a second key out of order", {"I", "CODE_;SUM_", "", "", IndexDefault},
         {{"а", 1.0}, {"а", 2.0}, {"б", 0.5}, {"б", -1.0}}, {"1", "2", "4", "3"}},
        {"descending, given descending", {"I", "CODE_", "", "", IndexDescending},
         {{"в", null}, {"б", null}, {"а", null}}, {"1", "2", "3"}},
        {"descending, given ascending", {"I", "CODE_", "", "", IndexDescending},
         {{"а", null}, {"б", null}, {"в", null}}, {"3", "2", "1"}},
        {"one key descending, equal keys in the order added", {"I", "CODE_;SUM_", "SUM_", "", IndexDefault},
         {{"а", 2.0}, {"а", 1.0}, {"а", 1.0}, {"б", 3.0}}, {"1", "2", "3", "4"}},
        {"nulls first", {"I", "SUM_", "", "", IndexDefault}, {{null, null}, {null, null}, {null, 1.5}, {null, 2.0}},
         {"1", "2", "3", "4"}},
        {"a null after a number", {"I", "SUM_", "", "", IndexDefault}, {{null, 2.0}, {null, null}}, {"2", "1"}},
        {"nulls last when descending", {"I", "SUM_", "", "", IndexDescending},
         {{null, 2.0}, {null, 1.0}, {null, null}}, {"1", "2", "3"}},
        {"texts in the Russian order, not the order of their codes", {"I", "CODE_", "", "", IndexDefault},
         {{"10", null}, {"Zebra", null}, {"аист", null}, {"еж", null}, {"Ёж", null}, {"Елка", null}, {"ёлка", null},
          {"ель", null}, {"Ель", null}, {"жук", null}, {"яблоко", null}},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        {"ё before я", {"I", "CODE_", "", "", IndexDefault}, {{"я", null}, {"ё", null}}, {"2", "1"}},
        {"a capital after its small letter", {"I", "CODE_", "", "", IndexDefault},
         {{"Б", null}, {"б", null}}, {"2", "1"}},
        {"case not counted: the order added", {"I", "CODE_", "", "CODE_", IndexDefault},
         {{"Б", null}, {"б", null}, {"а", null}}, {"3", "1", "2"}},
        {"minus zero equals zero", {"I", "SUM_", "", "", IndexDefault}, {{null, 0.0}, {null, -0.0}, {null, -1.0}},
         {"3", "1", "2"}},
        {"not a number after every number", {"I", "SUM_", "", "", IndexDefault},
         {{null, 1.0}, {null, nan}, {null, 0.5}}, {"3", "1", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = MakeSet();
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            // 0 stands for no insertion, as the IDs begin at 1. In the one case that uses it,
            // record 4 is inserted before record 2, yet the index has to give 1, 2, 4, 3: among
            // equal keys it counts when a record was added, not the place it was inserted at.
            const bool inserted = c.insertBefore && i + 1 == c.rows.size();
            if (inserted) {
                ASSERT_TRUE(set->Locate("ID_", {Value(c.insertBefore)}));
                set->Insert();
            } else {
                set->Append();
            }
            set->FieldByName(u"ID_")->SetValue(int(i) + 1);
            set->FieldByName(u"CODE_")->SetValue(c.rows[i].code);
            set->FieldByName(u"SUM_")->SetValue(c.rows[i].sum);
            set->Post();
        }
        // The index is chosen after all rows are in, so it has to order the whole set at once
        // instead of placing one record at a time.
        set->AddIndex(c.def);
        set->SetIndexName(c.def.name);
        EXPECT_EQ(Column(*set, "ID_"), c.ids);
    }
}

// A filter that lets every record through, with changes made while it is on, then taken off:
// the records and their order are those of the index over every record.
TEST(CdsFilter, AFilterPassingEveryRecordTakenOffAfterChangesShowsEveryRecordInIndexOrder) {
    struct Case {
        const char *name;
        std::function<void(ClientDataSet &)> change;  // made while the filter is on
    };
    // Finds a record and posts one change to it. ASSERT_TRUE leaves by a plain return, so a helper
    // that uses it must return nothing, and a record that is not found ends the helper, not the
    // test around it.
    auto edit = [](ClientDataSet &s, int id, const char *field, const char *value) {
        ASSERT_TRUE(s.Locate("ID_", {Value(id)}));
        s.Edit();
        s.FieldByName(QString::fromUtf8(field))->SetValue(QString::fromUtf8(value));
        s.Post();
    };
    auto editCode = [&](ClientDataSet &s, int id, const char *code) { edit(s, id, "CODE_", code); };
    // Fills and posts a record that the caller has just begun with Append or Insert. DEL_ is set
    // to "0" so that the new record passes the filter like the others.
    auto fillNew = [](ClientDataSet &s, int id, const char *code) {
        s.FieldByName(u"ID_")->SetValue(id);
        s.FieldByName(u"CODE_")->SetValue(QString::fromUtf8(code));
        s.FieldByName(u"DEL_")->SetValue("0");
        s.Post();
    };
    const std::vector<Case> cases = {
        {"nothing", [](ClientDataSet &) {}},
        {"a key edited", [&](ClientDataSet &s) { editCode(s, 2, "я"); }},
        {"a field outside the key edited", [&](ClientDataSet &s) { edit(s, 3, "DESCR_", "другое"); }},
        {"a record added",
         [&](ClientDataSet &s) {
             s.Append();
             fillNew(s, 9, "а");
         }},
        {"a record inserted in the middle",
         [&](ClientDataSet &s) {
             ASSERT_TRUE(s.Locate("ID_", {Value(4)}));
             s.Insert();
             fillNew(s, 8, "в");
         }},
        {"a record deleted",
         [](ClientDataSet &s) {
             ASSERT_TRUE(s.Locate("ID_", {Value(5)}));
             s.Delete();
         }},
        {"a record leaving the filter", [&](ClientDataSet &s) { edit(s, 1, "DEL_", "1"); }},
        {"keys edited, then the edits cancelled",
         [&](ClientDataSet &s) {
             editCode(s, 1, "я");
             editCode(s, 6, "а");
             s.CancelUpdates();
         }},
        {"keys edited and kept",
         [&](ClientDataSet &s) {
             editCode(s, 1, "я");
             editCode(s, 6, "а");
             s.MergeChangeLog();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = MakeSet({{1, "в", ""}, {2, "а", ""}, {3, "б", ""}, {4, "а", ""}, {5, "г", ""}, {6, "б", ""}});
        set->SetIndexFieldNames("CODE_;ID_");
        set->SetFilter("DEL_ = '0'");
        set->SetFiltered(true);
        // Before the change the order is 2, 4, 3, 6, 1, 5. With the code of record 2 set to "я",
        // for instance, it has to be 4, 3, 6, 1, 5, 2 once the filter is off.
        c.change(*set);
        set->SetFiltered(false);
        // what the index gives over every record, worked out here
        std::vector<std::pair<QString, int>> rows;
        for (set->First(); !set->Eof(); set->Next())
            rows.emplace_back(set->FieldByName(u"CODE_")->AsString(), int(set->FieldByName(u"ID_")->AsInteger()));
        // A sorted copy of what the walk met, so comparing the two tests the order only; a lost
        // record would be missing from both. The count without an index, taken further down, is
        // what covers that.
        auto expected = rows;
        std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
            // CompareText gives the order of texts the index follows, and ID_ decides where codes
            // are equal because it is the second field of the index.
            const int byCode = CompareText(a.first, b.first);
            return byCode ? byCode < 0 : a.second < b.second;
        });
        EXPECT_EQ(rows, expected);
        set->SetIndexFieldNames("");
        EXPECT_EQ(rows.size(), std::size_t(set->RecordCount()));
        // and the same when the index is set again from the records' own order
        set->SetIndexFieldNames("CODE_;ID_");
        QStringList ids;
        for (const auto &r : expected) ids << QString::number(r.second);
        EXPECT_EQ(Column(*set, "ID_"), ids);
    }
    // one filter for another of as many records: the records of the new one
    auto set = MakeSet({{1, "в", ""}, {2, "а", ""}, {3, "б", ""}, {4, "а", ""}, {5, "г", ""}, {6, "б", ""}});
    set->SetIndexFieldNames("CODE_;ID_");
    set->SetFilter("CODE_ = 'а'");
    set->SetFiltered(true);
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"2", "4"}));
    // Both conditions let two records through, so the number of visible records does not change
    // here, only which ones they are: 2 and 4 before, 3 and 6 after.
    set->SetFilter("CODE_ = 'б'");
    EXPECT_EQ(Column(*set, "ID_"), (QStringList{"3", "6"}));
}

// ---- the direct write of one cell of the current record ----

namespace {

// Every visible record (all columns), the cursor, the ends and the state: what a reader sees.
QString SeenState(ClientDataSet &set) {
    // The state, the record number and the ends are written out before the walk, because the walk
    // changes them. It also ends an edit in progress, since moving off a modified record posts it.
    QString out = QStringLiteral("state %1 rec %2 eof %3 bof %4 changes %5\n")
                      .arg(int(set.State()))
                      .arg(set.RecNo())
                      .arg(set.Eof())
                      .arg(set.Bof())
                      .arg(set.ChangeCount());
    const int rec = set.RecNo();
    for (set.First(); !set.Eof(); set.Next()) {
        for (int i = 0; i < set.FieldCount(); ++i) {
            const Value v = set.Fields(i)->AsValue();
            // The kind stands beside the text because a null and an empty text look the same as
            // text.
            out += QStringLiteral("%1:%2|").arg(int(v.kind())).arg(v.toString());
        }
        out += u'\n';
    }
    // RecNo 0 means there was no record to go back to. The row is restored, while Eof and Bof are
    // left as this move makes them.
    if (rec > 0) set.SetRecNo(rec);
    return out;
}

}  // namespace

// The writes of one cell tried on a set of three records with the cursor on the second.
struct DirectWriteCase {
    const char *what;
    // Runs on each copy of the set after its cursor was put on record 2, and may move it or change
    // the order. The cases that order the set call SetRecNo(2) again for that reason.
    std::function<void(ClientDataSet &)> setup;
    const char *field;
    Value value;
    bool direct;  // written in place (otherwise refused, the set untouched)
    // The same for a write into the first record made current by the write (-1: as `direct`).
    int directAt = -1;
};

// Lists where a write in place is taken and where it is refused. It is refused where a post would
// do more than store the cell: log the old version, find a new place in the order, test the
// filter, call a handler or tell a view, or where the value or the state forbids it. The required
// field is DOCDATE_, not the one written, so even a demand on another column is enough.
std::vector<DirectWriteCase> DirectWriteCases() {
    // Turning the log off is the starting point of each case but one; "with the change log" leaves
    // it on and is refused for that alone.
    const auto plain = [](ClientDataSet &s) { s.SetLogChanges(false); };
    return {
        {"a new text", plain, "DESCR_", Value(QStringLiteral("Новое")), true},
        {"the same text", plain, "DESCR_", Value(QStringLiteral("Два")), true},
        {"a number into a text column", plain, "DESCR_", Value(qint64(17)), true},
        {"a text into a number column", plain, "ID_", Value(QStringLiteral("41")), true},
        {"null", plain, "DESCR_", Value(), true},
        {"the last record after a walk to the end",
         [](ClientDataSet &s) {
             // Next after Last stays on record 3, the last one. The write in place must leave the
             // record number and the ends as an edit and a post at this point would.
             s.SetLogChanges(false);
             s.Last();
             s.Next();
         },
         "CODE_", Value(QStringLiteral("x")), true},
        {"ordered by another column", [](ClientDataSet &s) { s.SetLogChanges(false); s.SetIndexFieldNames(QStringLiteral("CODE_")); s.SetRecNo(2); },
         "DESCR_", Value(QStringLiteral("Ааа")), true},
        {"controls disabled with a view", [](ClientDataSet &s) {
             // A listening view alone has the write refused, as the case "a bound view" shows.
             // While the controls are disabled the view is told only later, so here the write is
             // taken.
             s.SetLogChanges(false);
             s.DisableControls();
             QObject::connect(&s, &ClientDataSet::RecordChanged, &s, [](int) {});
         }, "DESCR_", Value(QStringLiteral("Я")), true},
        {"with the change log", [](ClientDataSet &) {}, "DESCR_", Value(QStringLiteral("Новое")), false},
        {"ordered by the column", [](ClientDataSet &s) { s.SetLogChanges(false); s.SetIndexFieldNames(QStringLiteral("DESCR_")); s.SetRecNo(2); },
         "DESCR_", Value(QStringLiteral("Ааа")), false},
        {"filtered", [](ClientDataSet &s) {
             s.SetLogChanges(false);
             s.OnFilterRecord = [](const ClientDataSet &t) { return t.FieldByName(u"DESCR_")->AsString() != QLatin1String("Х"); };
             s.SetFiltered(true);
             s.SetRecNo(2);
         }, "DESCR_", Value(QStringLiteral("Х")), false},
        {"a handler before the post", [](ClientDataSet &s) { s.SetLogChanges(false); s.BeforePost = [](ClientDataSet &) {}; },
         "DESCR_", Value(QStringLiteral("Новое")), false},
        {"a handler after the post", [](ClientDataSet &s) { s.SetLogChanges(false); s.AfterPost = [](ClientDataSet &) {}; },
         "DESCR_", Value(QStringLiteral("Новое")), false},
        {"a bound view", [](ClientDataSet &s) {
             s.SetLogChanges(false);
             QObject::connect(&s, &ClientDataSet::RecordChanged, &s, [](int) {});
         }, "DESCR_", Value(QStringLiteral("Новое")), false},
        {"a required field", [](ClientDataSet &s) { s.SetLogChanges(false); s.FieldByName(u"DOCDATE_")->required = true; },
         "DESCR_", Value(QStringLiteral("Новое")), false},
        {"a read-only field", [](ClientDataSet &s) { s.SetLogChanges(false); s.FieldByName(u"DESCR_")->readOnly = true; },
         "DESCR_", Value(QStringLiteral("Новое")), false},
        {"a read-only set", [](ClientDataSet &s) { s.SetLogChanges(false); s.SetReadOnly(true); },
         "DESCR_", Value(QStringLiteral("Новое")), false},
        {"too long a text", plain, "CODE_", Value(QStringLiteral("12345678901")), false},
        {"not a number", plain, "ID_", Value(QStringLiteral("много")), false},
        {"below the least", [](ClientDataSet &s) { s.SetLogChanges(false); s.FieldByName(u"ID_")->minValue = Value(qint64(0)); },
         "ID_", Value(qint64(-1)), false},
        {"while editing", [](ClientDataSet &s) { s.SetLogChanges(false); s.Edit(); }, "DESCR_", Value(QStringLiteral("Новое")), false},
        // a handler of the moves is called by a move, not by a write into the current record
        {"a handler after a move", [](ClientDataSet &s) { s.SetLogChanges(false); s.AfterScroll = [](ClientDataSet &) {}; },
         "DESCR_", Value(QStringLiteral("Новое")), true, 0},
    };
}

TEST(ClientDataSetDirectWrite, WritesAsEditAndPostOrLeavesTheSetAlone) {
    for (const DirectWriteCase &c : DirectWriteCases()) {
        SCOPED_TRACE(c.what);
        auto direct = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
        auto posted = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
        auto untouched = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
        // All three copies get the same cursor and setup, so a difference at the end can come only
        // from the write. posted shows what Edit, SetValue and Post leave, untouched what no write
        // at all leaves.
        for (ClientDataSet *s : {direct.get(), posted.get(), untouched.get()}) {
            s->SetRecNo(2);
            c.setup(*s);
        }
        // Stamps differ between any two sets, so those of direct and posted are not compared with
        // each other. What has to agree is whether each moved away from its own earlier value,
        // also when "Два" is written over "Два".
        const std::uint64_t stamp = direct->ChangeStamp(), postedStamp = posted->ChangeStamp();
        const bool written = direct->WriteCurrentField(*direct->FieldByName(QString::fromUtf8(c.field)), c.value);
        ASSERT_EQ(written, c.direct);
        // A refusal has to be complete: the same stamp and the same visible state as a set nobody
        // wrote to. The caller can then take the long way through Edit, SetValue and Post.
        if (!written) {
            EXPECT_EQ(direct->ChangeStamp(), stamp);
            EXPECT_EQ(SeenState(*direct), SeenState(*untouched));
            continue;
        }
        posted->Edit();
        posted->FieldByName(QString::fromUtf8(c.field))->SetValue(c.value);
        posted->Post();
        EXPECT_EQ(direct->ChangeStamp() != stamp, posted->ChangeStamp() != postedStamp);
        EXPECT_EQ(SeenState(*direct), SeenState(*posted));
        EXPECT_EQ(direct->Modified(), posted->Modified());
    }
}

// A write into another record than the current one: where it is taken, the set ends as a move to
// the record, an edit, the field's set and a post leave it (the cursor on the record written,
// its ends, what a view was told); where it is refused nothing moves or changes, nor is a
// handler of the moves called.
TEST(ClientDataSetDirectWrite, AWriteIntoAnotherRecordMovesThereOrLeavesTheSetAlone) {
    for (const DirectWriteCase &c : DirectWriteCases()) {
        // There are three records, so 0 and 4 lie just outside and are refused whatever the case.
        // In most cases the cursor is on 2, which makes 1 and 3 the writes that have to move it.
        for (const int at : {1, 2, 3, 0, 4}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(at));
            auto direct = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
            auto posted = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
            auto untouched = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
            int moves = 0, told = 0;
            QObject view;
            for (ClientDataSet *s : {direct.get(), posted.get(), untouched.get()}) {
                s->SetRecNo(2);
                c.setup(*s);
                // The handler is replaced by a counting one only where the setup has put one,
                // because having a handler at all decides whether the write is taken. The
                // comparison with direct leaves out the moves of the other two copies.
                if (s->AfterScroll)
                    s->AfterScroll = [&moves, s, &direct](ClientDataSet &) { moves += s == direct.get() ? 1 : 0; };
                if (s->HasListeners())
                    QObject::connect(s, &ClientDataSet::CursorMoved, &view, [&told, s, &direct](int) { told += s == direct.get() ? 1 : 0; });
            }
            const std::uint64_t stamp = direct->ChangeStamp(), postedStamp = posted->ChangeStamp();
            // directAt, where given, takes the place of direct. With 0 the write is refused for
            // every record number, 2 included, where the cursor already stands: a handler of the
            // moves stops WriteFieldAt but not WriteCurrentField.
            const bool expected = at >= 1 && at <= 3 && (c.directAt < 0 ? c.direct : c.directAt != 0);
            const bool written = direct->WriteFieldAt(at, *direct->FieldByName(QString::fromUtf8(c.field)), c.value);
            ASSERT_EQ(written, expected);
            if (!written) {
                EXPECT_EQ(direct->ChangeStamp(), stamp);
                // Has to come before SeenState, whose walk moves the cursor of direct and would
                // itself be counted.
                EXPECT_EQ(moves + told, 0);
                EXPECT_EQ(SeenState(*direct), SeenState(*untouched));
                continue;
            }
            posted->SetRecNo(at);
            posted->Edit();
            posted->FieldByName(QString::fromUtf8(c.field))->SetValue(c.value);
            posted->Post();
            EXPECT_EQ(direct->ChangeStamp() != stamp, posted->ChangeStamp() != postedStamp);
            EXPECT_EQ(direct->RecNo(), at);
            if (direct->ControlsDisabled()) {
                // the views are told when the controls are enabled again
                direct->EnableControls();
                posted->EnableControls();
            }
            EXPECT_EQ(SeenState(*direct), SeenState(*posted));
            EXPECT_EQ(direct->Modified(), posted->Modified());
        }
    }
}

// Writes while the controls are disabled and a view listens: once the controls are enabled again
// the view is told what it is told where each write went through a move, an edit and a post
// (a write of the value the cell holds, of another value, into the current record or another).
TEST(ClientDataSetDirectWrite, AViewIsToldOfWritesMadeWhileControlsWereDisabled) {
    struct TWrite {
        int at;   // the record written (0: the current one, without a move)
        const char *value;
    };
    const std::vector<std::vector<TWrite>> cases = {
        {{0, "Два"}},
        {{0, "Новое"}},
        {{3, "Три"}},
        {{3, "Новое"}},
        {{1, "Один"}, {2, "Два"}},
        {{1, "Новое"}, {0, "Ещё"}, {3, "Три"}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        auto direct = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
        auto posted = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
        QObject view;
        QStringList logs[2];
        int n = 0;
        // Each set writes to a log of its own, direct to logs[0] and posted to logs[1]. The move
        // to record 2 and DisableControls come before the connections, so the logs start empty.
        for (ClientDataSet *s : {direct.get(), posted.get()}) {
            s->SetLogChanges(false);
            s->SetRecNo(2);
            s->DisableControls();
            QStringList &log = logs[n++];
            QObject::connect(s, &ClientDataSet::CursorMoved, &view, [&log](int row) { log << QStringLiteral("cursor %1").arg(row); });
            QObject::connect(s, &ClientDataSet::RecordChanged, &view, [&log](int row) { log << QStringLiteral("record %1").arg(row); });
            QObject::connect(s, &ClientDataSet::DataSetChanged, &view, [&log] { log << QStringLiteral("changed"); });
        }
        // A record number of 0 means wherever the cursor is by then. In the last case the first
        // write goes to record 1 and takes the cursor there, so the second, with 0, overwrites
        // record 1 again. The third moves to record 3 and writes the text it already holds.
        for (const TWrite &w : cases[k]) {
            const Value v(QString::fromUtf8(w.value));
            Field &f = *direct->FieldByName(u"DESCR_");
            ASSERT_TRUE(w.at == 0 ? direct->WriteCurrentField(f, v) : direct->WriteFieldAt(w.at, f, v));
            if (w.at != 0) posted->SetRecNo(w.at);
            posted->Edit();
            posted->FieldByName(u"DESCR_")->SetValue(v);
            posted->Post();
        }
        // Compared once while the controls are held and once after they are enabled, when the
        // saved signals come. The logs are lists, so the order of the signals and the rows they
        // name have to agree, not just their number.
        EXPECT_EQ(logs[0], logs[1]);
        direct->EnableControls();
        posted->EnableControls();
        EXPECT_EQ(logs[0], logs[1]);
        EXPECT_EQ(SeenState(*direct), SeenState(*posted));
    }
}

// Whether views listen is known from the last connection made or broken: a view connected after
// a write in place has the next write refused (so that the post tells it), and once the view is
// gone the set is written in place again.
TEST(ClientDataSetDirectWrite, AViewConnectedOrGoneBetweenWritesIsSeenByTheNext) {
    auto s = MakeSet({{1, "  01", "Один"}, {2, "  02", "Два"}, {3, "  03", "Три"}});
    s->SetLogChanges(false);
    s->SetRecNo(2);
    Field &descr = *s->FieldByName(u"DESCR_");
    ASSERT_TRUE(s->WriteCurrentField(descr, Value(QStringLiteral("Первое"))));
    {
        QObject view;
        int told = 0;
        QObject::connect(s.get(), &ClientDataSet::CursorMoved, &view, [&told](int) { ++told; });
        // A connection to one signal is enough to count as a listener. Here it is CursorMoved,
        // further down DataSetChanged, and in the listed cases RecordChanged.
        EXPECT_TRUE(s->HasListeners());
        EXPECT_FALSE(s->WriteCurrentField(descr, Value(QStringLiteral("Второе"))));
        // The refused write must not have reached the cell, nor told the view anything: both are
        // left to the post that the caller makes instead.
        EXPECT_EQ(descr.AsString(), QStringLiteral("Первое"));
        EXPECT_EQ(told, 0);
    }
    // view went out of scope with the block, and Qt breaks the connections of a receiver that is
    // destroyed. The set has to notice this without a call of disconnect.
    EXPECT_FALSE(s->HasListeners());
    EXPECT_TRUE(s->WriteCurrentField(descr, Value(QStringLiteral("Третье"))));
    EXPECT_EQ(descr.AsString(), QStringLiteral("Третье"));
    // This connection has no receiver whose end would break it, so it lasts until its handle is
    // passed to disconnect. The write after that must be taken in place again.
    const auto connection = QObject::connect(s.get(), &ClientDataSet::DataSetChanged, [] {});
    EXPECT_FALSE(s->WriteCurrentField(descr, Value(QStringLiteral("Четвёртое"))));
    QObject::disconnect(connection);
    EXPECT_TRUE(s->WriteCurrentField(descr, Value(QStringLiteral("Пятое"))));
    EXPECT_EQ(descr.AsString(), QStringLiteral("Пятое"));
}
