// Reference books on the console's configuration: catalogue row, shared tables, groups and their
// walks, filter texts, id lists, automatic codes, uniqueness, look-ups, the window in browse and
// select mode, the kind-specific services.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uExceptions.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace tReferenceBooks {

using tServicesFixture::TStartedSuite;

// Exercises reference books from construction by key to the choice of an element in a window. A
// book must be ready before it is opened, and many of its answers depend on the current row, so
// LocateRecord comes before calls such as NextAutoCode and IsCodeUnique. The expected values rest
// on one small tree in СПРАВОЧНИК.ТЕСТ: group 100 holds element 103 and group 101, group 101 holds
// element 102, and elements 104 to 106 lie outside. Tests that replace the form factory put the
// previous one back.
class ReferenceBooks : public TStartedSuite<false>
{
protected:
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure is only
    // recorded and the book is returned all the same. Open is tried only on a ready book.
    std::unique_ptr<TReference> Book(const QString& key)
    {
        auto book = std::make_unique<TReference>(nullptr, key);
        EXPECT_TRUE(book->IsReady());
        if (book->IsReady())
            EXPECT_TRUE(book->Open());
        return book;
    }
    static int Id(TDnDataSet* set) { return int(set->GetFieldValue(QStringLiteral("_ID_")).toInt()); }
};

TEST_F(ReferenceBooks, UnknownKeyIsReportedAndLeavesTheBookUnusable)
{
    // The answer must be scripted before the book is made, because the constructor itself shows
    // the message.
    TScriptedMessageBoxes boxes({IDOK});
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.НЕТ_ТАКОГО"));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("СПРАВОЧНИК.НЕТ_ТАКОГО"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Нет такого справочника!"));
    EXPECT_EQ(boxes.Asked()[0].Flags, MB_ICONERROR);
    // Failure is reported by IsReady and not by an exception. MainDataSet is null then, so callers
    // must test IsReady before they use it; Execute simply refuses.
    EXPECT_FALSE(book.IsReady());
    EXPECT_EQ(book.MainDataSet, nullptr);
    EXPECT_FALSE(book.Execute(false));
}

TEST_F(ReferenceBooks, CatalogueRowGivesTitleNameAndSettings)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    EXPECT_EQ(book->Title, QStringLiteral("Тестовый справочник"));
    EXPECT_EQ(book->BookId, 3);
    // The default name is made from the book's id, here 3. Execute uses the name to recognise a
    // window that is already open.
    EXPECT_EQ(book->WindowName, QStringLiteral("REF_3_"));
    EXPECT_EQ(book->GroupLevels, 3);
    EXPECT_EQ(book->AutoNumbering, QStringLiteral("1"));
    EXPECT_EQ(book->UniqueCodes, QStringLiteral("1"));
    // Seven rows are the groups 100 and 101 and the elements 102 to 106. The rows of the shared
    // book lie in the same table but are not counted.
    EXPECT_EQ(book->MainDataSet->RecordCount(), 7);
    // The book owns the shared book ТЕСТ_ОБЩИЙ.
    ASSERT_NE(book->SubordinateBooks, nullptr);
    EXPECT_EQ(book->SubordinateBooks->RecordCount(), 1);
    // A name passed as the third argument replaces the one made from the id.
    EXPECT_EQ(TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("MY_")).WindowName, QStringLiteral("MY_"));
}

TEST_F(ReferenceBooks, SharedBookSeesOnlyItsOwnRowsOfTheOtherTable)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ_ОБЩИЙ"));
    // The rows come from the other book's table, while rights are still looked up under the book's
    // own key.
    EXPECT_EQ(book->TableKey, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    EXPECT_EQ(book->RightsKey, QStringLiteral("СПРАВОЧНИК.ТЕСТ_ОБЩИЙ"));
    EXPECT_EQ(book->ConnectId, 12);
    EXPECT_EQ(book->MainDataSet->RecordCount(), 2);
    QString code;
    book->NextAutoCode(QStringLiteral("CODE_"), code);   // mode "2": the book's rows only
    EXPECT_EQ(code, QStringLiteral("S2"));   // text order: "S1" is above "S09"
}

TEST_F(ReferenceBooks, GroupsLevelsAndMembership)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_TRUE(book->OpenGroupTree());
    // The tree holds groups only, so the five elements are missing from it.
    EXPECT_EQ(book->GroupTree->RecordCount(), 2);
    struct TCase { int Id; int Level; bool InGroup100; bool Group; };
    // The level is the number of groups above the row: 102 lies in 101, which lies in 100, so its
    // level is 2. Group 101 counts as a member of 100, but 100 is not a member of itself.
    const TCase cases[] = {{102, 2, true, false}, {103, 1, true, false}, {104, 0, false, false},
                           {101, 1, true, true}, {100, 0, false, true}};
    for (const TCase& c : cases) {
        ASSERT_TRUE(book->LocateRecord(QStringLiteral("_ID_"), cds::Value(c.Id)));
        book->GetCurrentItem();
        EXPECT_EQ(book->CurrentLevel(), c.Level) << c.Id;
        EXPECT_EQ(book->IsCurrentInGroup(100), c.InGroup100) << c.Id;
        EXPECT_EQ(book->IsCurrentGroup(), c.Group) << c.Id;
    }
}

TEST_F(ReferenceBooks, FlatBookHasAnEmptyGroupTree)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"));
    ASSERT_TRUE(book->OpenGroupTree());
    EXPECT_EQ(book->GroupTree->RecordCount(), 0);
    QString text;
    // With no subgroups to add, only the term of the group itself is left. The book holds no group
    // 5, so the id is not checked.
    book->GroupFilterText(5, false, text);
    EXPECT_EQ(text, QStringLiteral("(PARENT_=5)"));
}

TEST_F(ReferenceBooks, FilterTextsOfGroupsAndAncestors)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    QString text;
    // The filter has one PARENT_ term for the group and one for each group below it, which also
    // reaches element 102 inside 101.
    book->GroupFilterText(100, false, text);
    EXPECT_EQ(text, QStringLiteral("(PARENT_=100) or (PARENT_=101)"));
    // With true the group's own row is added by its ID_, since no PARENT_ term of its subtree
    // would match it.
    book->GroupFilterText(100, true, text);
    EXPECT_EQ(text, QStringLiteral("(PARENT_=100) or (PARENT_=101) or (ID_=100)"));
    // The list starts with the row itself and climbs to the top: 102, 101, 100.
    book->AncestorsFilter(102, QStringLiteral("IDX_"), text);
    EXPECT_EQ(text, QStringLiteral("(IDX_=102) or (IDX_=101) or (IDX_=100)"));
    book->AncestorsFilter(999, QStringLiteral("IDX_"), text);
    // An unknown id gives an empty string and not a condition that matches nothing, so a caller
    // has to handle it before using it as a filter.
    EXPECT_EQ(text, QString());
    book->GroupElementsFilter(104, false, QStringLiteral("IDX_"), text);
    EXPECT_EQ(text, QStringLiteral("(IDX_=104)"));
    // An empty field name switches the output from a condition to a list of ids in brackets.
    book->GroupElementsFilter(100, false, QString(), text);
    EXPECT_EQ(text, QStringLiteral("[102][103]"));
    // With true the groups are listed beside their elements, and the joined terms get an outer
    // pair of brackets so that they can stand next to other conditions.
    book->GroupElementsFilter(100, true, QStringLiteral("IDX_"), text);
    EXPECT_EQ(text, QStringLiteral("((IDX_=100) or (IDX_=101) or (IDX_=102) or (IDX_=103))"));
    EXPECT_EQ(book->MainDataSet->RecordCount(), 7);   // the filter is gone again
    ASSERT_TRUE(book->LocateRecord(QStringLiteral("_ID_"), cds::Value(102)));
    // The climb from 102 passes group 101 and stops at 100, whose code is 01.
    book->TopGroupField(QStringLiteral("_CODE_"), text);
    EXPECT_EQ(text, QStringLiteral("01"));
    ASSERT_TRUE(book->LocateRecord(QStringLiteral("_ID_"), cds::Value(101)));
    book->TopGroupField(QStringLiteral("_CODE_"), text);
    EXPECT_EQ(text, QStringLiteral("Группа 1.1"));
}

TEST_F(ReferenceBooks, WalkOfAGroupRecursiveOrDirect)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    auto walk = [&book] {
        QList<int> ids;
        book->First();
        // The first call must test the row that First has reached; with false it would step over
        // it. Later calls pass false to move on.
        bool stay = true;
        while (book->NextInGroup(stay)) {
            stay = false;
            ids << Id(book->MainDataSet);
        }
        return ids;
    };
    // With no group set the walk covers the whole book but still skips the group rows.
    EXPECT_EQ(walk(), (QList<int>{102, 103, 104, 105, 106}));
    book->GroupFilterId = 100;
    EXPECT_EQ(walk(), (QList<int>{102, 103}));
    book->RecursiveGroupFilter = false;
    // Without recursion only direct children count, so 102, which lies in subgroup 101, drops out.
    EXPECT_EQ(walk(), (QList<int>{103}));
    book->IncludeGroups(true);
    // Subgroup 101 is now visited as a row of its own, but the walk still does not go down into
    // it.
    EXPECT_EQ(walk(), (QList<int>{101, 103}));
    // With the second argument true the call only reports the setting: the false is ignored and
    // the flag stays on.
    EXPECT_TRUE(book->IncludeGroups(false, true));
    EXPECT_TRUE(book->IncludeGroupsFlag);
}

TEST_F(ReferenceBooks, IdListsByCodesAndIds)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    struct TCase { QStringList Codes; bool Keep; const char* Expected; };
    // With Keep the ids follow the order of the codes and the list has a comma at both ends: 009
    // is element 104, and group 02 gives its element 102. When nothing matches, the result is
    // empty and has no commas either.
    const TCase cases[] = {
        {{QStringLiteral("01")}, false, "102,103"},
        {{QStringLiteral("009"), QStringLiteral("02")}, true, ",104,102,"},
        {{QStringLiteral("XX")}, true, ""},
    };
    for (const TCase& c : cases) {
        QString list;
        book->ElementIdsByCodes(c.Codes, c.Keep, list);
        EXPECT_EQ(list, QString::fromLatin1(c.Expected)) << c.Codes.join(QLatin1Char(',')).toStdString();
    }
    QString list;
    book->ElementIdsByIds({100, 104}, QString(), list);
    EXPECT_EQ(list, QStringLiteral("102,103,104"));
    // The extra condition is applied after groups are expanded: 103 with code 008 and 105 with
    // code Б15 fall out, leaving 102 and 104.
    book->ElementIdsByIds({100, 104, 105}, QStringLiteral("CODE_ <> '008' and CODE_ <> 'Б15'"), list);
    EXPECT_EQ(list, QStringLiteral("102,104"));
    // This form needs no open book. The unknown id 999 is passed over without an error.
    ExpandReferenceIds(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), {101, 999}, list);
    EXPECT_EQ(list, QStringLiteral("102"));
}

TEST_F(ReferenceBooks, NextAutoCodeCountsWithinTheGroupOrTheBook)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    QString code;
    // Mode "1": the group of the current row.
    ASSERT_TRUE(book->LocateRecord(QStringLiteral("_ID_"), cds::Value(102)));
    book->NextAutoCode(QStringLiteral("CODE_"), code);
    // 008 is already taken by 103, but that row lies in group 100, and only group 101 is counted
    // here.
    EXPECT_EQ(code, QStringLiteral("008"));
    ASSERT_TRUE(book->LocateRecord(QStringLiteral("_ID_"), cds::Value(104)));
    book->NextAutoCode(QStringLiteral("CODE_"), code);
    EXPECT_EQ(code, QStringLiteral("Б16"));   // text order: "Б15" is the top code of the top level
    // Another field counts over the whole book.
    book->NextAutoCode(QStringLiteral("DESCR_"), code);
    // The top value does not end in a digit, so there is nothing to count up and a 0 is appended.
    EXPECT_EQ(code, QStringLiteral("Элемент Г0"));

    auto flat = Book(QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"));
    flat->NextAutoCode(QStringLiteral("CODE_"), code);
    EXPECT_EQ(code, QStringLiteral("0"));   // an empty book
    // The row is written straight to the table while the book stays open, so the code that follows
    // shows that the maximum is read from the table and not from the loaded rows.
    Config->Exec({QStringLiteral("INSERT INTO SPR0015 (ID_, CODE_, ELEMENT_) VALUES (1, '99', '1')")});
    flat->NextAutoCode(QStringLiteral("CODE_"), code);
    // Adding one to 99 makes the code a digit longer.
    EXPECT_EQ(code, QStringLiteral("100"));
    flat->AutoNumbering = QStringLiteral("0");
    flat->NextAutoCode(QStringLiteral("CODE_"), code);
    EXPECT_EQ(code, QString());
    // Takes the row out again, so that the book is empty for the next test that opens it.
    Config->Exec({QStringLiteral("DELETE FROM SPR0015")});
}

TEST_F(ReferenceBooks, NextAutoCodeOfASnapshotTableIsEmpty)
{
    // The chart read from its snapshot file ("CDS") gives no automatic code.
    TReference chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ASSERT_TRUE(chart.IsReady());
    EXPECT_EQ(chart.MainDataSet->StorageKind, QStringLiteral("CDS"));
    // Numbering is switched on so that the empty result can only come from the kind of storage.
    chart.AutoNumbering = QStringLiteral("2");
    ASSERT_TRUE(chart.Open());
    // The starting text shows that the call really clears its output and does not just leave it
    // alone.
    QString code = QStringLiteral("x");
    chart.NextAutoCode(QStringLiteral("CODE_"), code);
    EXPECT_EQ(code, QString());
}

TEST_F(ReferenceBooks, CodeUniquenessIgnoresTheRowItself)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_TRUE(book->LocateRecord(QStringLiteral("_ID_"), cds::Value(102)));   // group 101
    EXPECT_TRUE(book->IsCodeUnique(QStringLiteral("007")));   // its own code
    EXPECT_TRUE(book->IsCodeUnique(QStringLiteral("008")));   // used in another group only
    ASSERT_TRUE(book->LocateRecord(QStringLiteral("_ID_"), cds::Value(100)));   // top level
    // 009 belongs to element 104, which is on the top level like the current row.
    EXPECT_FALSE(book->IsCodeUnique(QStringLiteral("009")));
    EXPECT_TRUE(book->IsCodeUnique(QStringLiteral("O'Brien")));   // quoted, never part of the statement
    book->UniqueCodes = QStringLiteral("2");
    // Mode 2 compares with the whole book, so 008 of element 103 now counts although it lies in
    // group 100.
    EXPECT_FALSE(book->IsCodeUnique(QStringLiteral("008")));
    book->UniqueCodes = QStringLiteral("0");
    // Mode 0 switches the check off, and even the taken code 009 passes.
    EXPECT_TRUE(book->IsCodeUnique(QStringLiteral("009")));
}

TEST_F(ReferenceBooks, LookupsByKeyAndId)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    cds::Value result;
    // With an empty key field the value is looked for among the names.
    book->LookupField(cds::Value(QStringLiteral("Элемент Б")), QString(), QStringLiteral("_CODE_"), result);
    EXPECT_EQ(result.toString(), QStringLiteral("008"));
    // The result still holds 008 from the call before, so it is cleared to keep that from being
    // taken for an answer.
    result = cds::Value();
    book->LookupField(cds::Value(QStringLiteral("нет")), QString(), QStringLiteral("_CODE_"), result);
    EXPECT_TRUE(result.isNull());
    QString code;
    book->CodeById(103, code);
    EXPECT_EQ(code, QStringLiteral("008"));
    // The string holds 008 at this point; the empty result shows that an unknown id clears it.
    book->CodeById(999, code);
    EXPECT_EQ(code, QString());

    LookupReferenceField(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("_DESCR_"), QStringLiteral("_CODE_"),
                         QVariant(QStringLiteral("007")), true, result);
    EXPECT_EQ(result.toString(), QStringLiteral("Элемент А"));
    // The field to return is named before the field to search. A list of ids gives the codes
    // joined by commas in one string.
    LookupReferenceField(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("_CODE_"), QStringLiteral("_ID_"),
                         QVariant(QVariantList{102, 104}), false, result);
    EXPECT_EQ(result.toString(), QStringLiteral("007,009"));
    LookupReferenceField(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("_ID_"), QStringLiteral("_CODE_"),
                         QVariant(QStringLiteral("x\" or \"1\"=\"1")), true, result);
    EXPECT_EQ(result.toInt(), 0);   // a value is never part of the statement
}

TEST_F(ReferenceBooks, ParentGroupsOfARowAreBroughtInWithoutBeingSaved)
{
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    book.AddCondition(QStringLiteral("ELEMENT_='1'"));
    ASSERT_TRUE(book.Open());
    // The condition leaves the five elements; the two group rows are not loaded.
    EXPECT_EQ(book.MainDataSet->RecordCount(), 5);
    ASSERT_TRUE(book.LocateRecord(QStringLiteral("_ID_"), cds::Value(102)));
    // With 0 the call starts from the current row: groups 101 and 100 above 102 are added, which
    // makes seven rows.
    book.IncludeParentGroups(0);
    EXPECT_EQ(book.MainDataSet->RecordCount(), 7);
    // The added rows must not count as changes, or saving the book would try to insert groups that
    // the table already has.
    EXPECT_EQ(book.MainDataSet->ChangeCount(), 0);
    EXPECT_EQ(book.GetCurrentItem(), 102);
    book.IncludeParentGroups(101);   // both are there already
    EXPECT_EQ(book.MainDataSet->RecordCount(), 7);
}

TEST_F(ReferenceBooks, OwnerFilterOfZeroDropsEveryCondition)
{
    auto book = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    book->AddCondition(QStringLiteral("ELEMENT_='1'"));
    book->SetOwnerFilter(5);
    EXPECT_TRUE(book->MainDataSet->Condition.contains(QStringLiteral("owner_ = 5")));
    // Owner 0 clears the earlier ELEMENT_ term too, so a caller who needs other conditions has to
    // add them after this call.
    book->SetOwnerFilter(0);
    EXPECT_TRUE(book->MainDataSet->Condition.isEmpty());
    EXPECT_EQ(book->OwnerId, 0);
}

TEST_F(ReferenceBooks, FormCodesAndElementFormNames)
{
    TScriptedMessageBoxes boxes;
    struct TCase { const char* Key; const char* Group; const char* Element; };
    // Some books have one form for groups and elements alike, others have two; a book without a
    // form of its own gets the general names.
    const TCase cases[] = {
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ", "etDirElement", "etR0501RefForm"},
        {"СПРАВОЧНИК.НОМЕНКЛАТУРА", "etDirNomElement", "etR0202RefForm"},
        {"СПРАВОЧНИК.КБК", "etR1001RefForm", "etR1001RefForm"},
        {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "etR0002RefForm", "etR0002RefForm"},
        {"СПРАВОЧНИК.ТЕСТ", "etDirElement", "etRefForm"},
    };
    for (const TCase& c : cases) {
        TReference book(nullptr, QString::fromUtf8(c.Key));
        QString name;
        // The argument uses the values of ELEMENT_: 0 asks for a group's form, 1 for an element's.
        book.ElementFormName(QStringLiteral("0"), name);
        EXPECT_EQ(name, QString::fromLatin1(c.Group)) << c.Key;
        book.ElementFormName(QStringLiteral("1"), name);
        EXPECT_EQ(name, QString::fromLatin1(c.Element)) << c.Key;
    }
}

TEST_F(ReferenceBooks, IdentityDocumentOfAPerson)
{
    auto kag = Book(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ASSERT_TRUE(kag->LocateRecord(QStringLiteral("_ID_"), cds::Value(1001)));
    QString text;
    kag->IdentityDocumentText(text);
    EXPECT_EQ(text, QStringLiteral("Паспорт моряка серия 45 01 № 123456 выдан 15.03.2005 ОВД Тверского р-на"));
    auto employees = Book(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));
    ASSERT_TRUE(employees->LocateRecord(QStringLiteral("_ID_"), cds::Value(1300)));
    employees->IdentityDocumentText(text);
    // An unknown date is shown as question marks, and the rest of the text is still built.
    EXPECT_EQ(text, QStringLiteral("Паспорт гражданина РФ серия 11 22 № 654321 выдан ??.??.?? ОВД"));
    auto test = Book(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    // The text still holds the employee's document, so the empty result shows that a book of
    // another kind clears it.
    test->IdentityDocumentText(text);
    EXPECT_EQ(text, QString());
}

TEST_F(ReferenceBooks, ItemAccountComesFromTheItemOrItsDirectGroup)
{
    auto nom = Book(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    ASSERT_TRUE(nom->LocateRecord(QStringLiteral("_ID_"), cds::Value(501)));
    EXPECT_EQ(nom->ItemAccountId(QString()), 40);          // the group's account
    ASSERT_TRUE(nom->LocateRecord(QStringLiteral("_ID_"), cds::Value(502)));
    // The argument picks the source of financing: the same item gives account 11 for БТ and 12 for
    // ВР.
    EXPECT_EQ(nom->ItemAccountId(QStringLiteral("БТ")), 11);
    EXPECT_EQ(nom->ItemAccountId(QStringLiteral("ВР")), 12);   // the account of that source
}

TEST_F(ReferenceBooks, APlainBookHasNoCachedCopiesToKeep)
{
    TReferenceCustom book(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    // The base class throws here; TReference supplies the working version, so code that holds a
    // plain TReferenceCustom must not call this.
    EXPECT_THROW(book.ModifyOpenDataSets(), EDnError);
    TReference test(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    EXPECT_NO_THROW(test.ModifyOpenDataSets());   // a book without a cached copy: nothing to do
}

TEST_F(ReferenceBooks, WrittenElementIsMergedIntoTheCachedCopyUnlessClosing)
{
    TDnDataSet* copy = Console().DataSetByName(QStringLiteral("KAGDataSet"));
    auto kag = Book(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ASSERT_TRUE(kag->LocateRecord(QStringLiteral("_ID_"), cds::Value(1001)));
    ASSERT_TRUE(kag->Edit());
    kag->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Поставщик новый")));
    ASSERT_TRUE(kag->Post());
    // The flag belongs to the whole console, so it is set around this one call only; left on, it
    // would also stop the merge tested below.
    Console().ExitingProgram = true;
    kag->ModifyOpenDataSets();
    Console().ExitingProgram = false;
    ASSERT_TRUE(copy->LocateRecord(QStringLiteral("_ID_"), cds::Value(1001)));
    EXPECT_EQ(copy->GetFieldValue(QStringLiteral("_DESCR_")).toString(), QStringLiteral("Поставщик"));
    kag->ModifyOpenDataSets();
    ASSERT_TRUE(copy->LocateRecord(QStringLiteral("_ID_"), cds::Value(1001)));
    EXPECT_EQ(copy->GetFieldValue(QStringLiteral("_DESCR_")).toString(), QStringLiteral("Поставщик новый"));
    EXPECT_EQ(copy->ChangeCount(), 0);   // never written back by the copy
    // The merge altered the console's own copy, so the copy is read again before the test ends.
    copy->Refresh();
}

TEST_F(ReferenceBooks, ExecuteOpensTheWindowOnceAndChoosesInSelectMode)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    QStringList captions;
    // The factory captures locals of this test by reference, so the previous one must be restored
    // before they go out of scope.
    const auto previous = SetReferenceFormFactory([&](TReferenceCustom* book, const QString& caption) -> QWidget* {
        captions << caption;
        auto* form = new QWidget;
        form->setObjectName(book->WindowName);
        // Closing the subwindow destroys it together with the form inside.
        area->addSubWindow(form)->setAttribute(Qt::WA_DeleteOnClose);
        if (book->ChoiceMode) {
            // the user picks element 201 and the window closes
            QTimer::singleShot(30, form, [book, form] {
                book->LocateRecord(QStringLiteral("_ID_"), cds::Value(201));
                book->GetCurrentItem();
                // Row and mark are set before the window closes, so both are in place when Execute
                // goes on.
                book->ChoiceDone = true;
                form->parentWidget()->close();
            });
        }
        return form;
    });
    // There is no delete for this book: the main window becomes its parent and destroys it.
    auto* browse = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    EXPECT_EQ(browse->parent(), &main);   // books belong to the main window
    ASSERT_TRUE(browse->Open());
    EXPECT_TRUE(browse->Execute(false, -1, QStringLiteral(" (все)")));
    EXPECT_FALSE(browse->Execute(false));   // the same window name: brought to the front
    TReference chooser(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ_ОБЩИЙ"));
    // This book lives on the stack, so it is taken away from the main window and left to its
    // scope.
    chooser.setParent(nullptr);
    ASSERT_TRUE(chooser.Open());
    // The window starts at element 200, and the timer moves to 201, so the id read next proves
    // that the choice came through.
    EXPECT_TRUE(chooser.Execute(true, 200));
    EXPECT_EQ(chooser.GetCurrentItem(true), 201);
    // Execute resets the mark, which leaves the book ready for another choice.
    EXPECT_FALSE(chooser.ChoiceDone);
    EXPECT_TRUE(Console().SelectionWindows.isEmpty());
    // There are two captions for three calls, because the second browse call made no new form.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Тестовый справочник (все)"), QStringLiteral("Общий [выберите элемент]")}));
    SetReferenceFormFactory(previous);
}

TEST_F(ReferenceBooks, BooksOfALegalEntityAskForTheEntityFirst)
{
    QStringList offered;
    // The hook stands in for the choice dialog: it gets lines of the form name=id and answers with
    // the id as text.
    Console().ChooseValueHook = [&](const QStringList& lines, const QString&, int) {
        offered = lines;
        return QStringLiteral("701");
    };
    const auto previous = SetReferenceFormFactory([](TReferenceCustom* book, const QString&) -> QWidget* {
        auto* form = new QWidget;
        form->setObjectName(book->WindowName);
        return form;
    });
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    // Owner 0 means that no entity is chosen yet, which is what makes Execute ask.
    book.SetOwnerFilter(0);
    EXPECT_TRUE(book.Execute(false));
    // the elements of the cached legal entities in code order; the group is not offered
    EXPECT_EQ(offered, (QStringList{QStringLiteral("ООО Первое=700"), QStringLiteral("ООО Второе=701")}));
    EXPECT_EQ(book.OwnerId, 701);
    ASSERT_NE(book.GroupTree, nullptr);
    Console().ChooseValueHook = nullptr;
    SetReferenceFormFactory(previous);
    // The factory gave this form no parent, so it is found by the window name and deleted here.
    // The loop runs over a list of its own, which deleting a widget does not change.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == book.WindowName)
            delete w;
}

TEST_F(ReferenceBooks, DictionaryBooksReloadTheConsolesCopyWhenTheyGo)
{
    const int tables = Console().ClientDataSetSys1->RecordCount();
    // The set is closed first; if it were still open, the check below would pass without any
    // reload.
    Console().ClientDataSetSys1->Close();
    {
        TScriptedMessageBoxes boxes({IDOK});
        TReference book(nullptr, QStringLiteral("СТРУКТУРА.БД"));   // not in this catalogue: not ready
        boxes.DiscardPending();
    }
    // The book was destroyed at the end of the inner block, and that alone opened the set again,
    // although the book had never been ready.
    ASSERT_TRUE(Console().ClientDataSetSys1->Active());
    EXPECT_EQ(Console().ClientDataSetSys1->RecordCount(), tables);
    // The index has to come back with the rows, since reopening alone would not show that look-ups
    // by KIND_ still work.
    EXPECT_EQ(Console().ClientDataSetSys1->IndexFieldNames(), QStringLiteral("KIND_"));
}

}  // namespace tReferenceBooks
