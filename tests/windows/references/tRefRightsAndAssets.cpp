// Data commands of particular books: the access rights checked against their template (new rows
// under their parents with the template's own values, in one transaction), switching a right on a
// folder and everything inside it, the amortisation groups of the fixed assets by useful life,
// the property groups of the elements without one, and the contract made once from the calling
// document's invoice.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefDataCommands.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include <gtest/gtest.h>

using namespace tReferencesFixture;

// Both rules are plain functions of their arguments, so they are checked here without opening a
// book; the fixture tests below apply them to stored rows.
TEST(RefDataCommandsRules, UsefulLifeInYearsAndAllowedPropertyGroups)
{
    // Months are rounded up to whole years: 12 gives 1, 13 already gives 2, 24 still gives 2 and
    // 25 gives 3. A single month counts as a full year.
    const QList<QPair<int, int>> years = {{12, 1}, {13, 2}, {24, 2}, {25, 3}, {1, 1}, {120, 10}};
    for (const auto& [months, expected] : years)
        EXPECT_EQ(RefDataCommands::AmortisationYears(months), expected) << months;
    struct TCase
    {
        QString Book, Answer;
        bool Allowed;
    };
    // The same answer can be allowed in one book and refused in another: 1 passes for fixed assets
    // and fails for materials. Blanks around the number are ignored, as " 4 " shows, while a word,
    // an empty answer or a number out of range is refused.
    const QList<TCase> groups = {
        {QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("1"), true},
        {QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("1"), false},
        {QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral(" 4 "), true},
        {QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("5"), false},
        {QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("два"), false},
        {QStringLiteral("СПРАВОЧНИК.ОС"), QString(), false},
    };
    for (const TCase& c : groups)
        EXPECT_EQ(RefDataCommands::PropertyGroupAllowed(c.Book, c.Answer), c.Allowed) << c.Book.toStdString() << " " << c.Answer.toStdString();
}

namespace {

// The tests share fixed ids: the rights belong to group 2300, the amortisation groups are 2400 to
// 2402 and the assets 2500 to 2505. SetUp writes these rows anew for each test, so changes made by
// one test do not reach the next.
class RefRightsAndAssets : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        TReferencesSuite::SetUp();
        // The deletes come before the inserts because the ids are fixed and rows left by an
        // earlier test would clash with them. In SET0105 just the rows from 1710 up are removed;
        // lower ones stay, and the template check below copies such a row too.
        Config->Exec({
            QStringLiteral("DELETE FROM SET0108"), QStringLiteral("DELETE FROM SET0042"), QStringLiteral("DELETE FROM SET0025"),
            QStringLiteral("DELETE FROM SET0102"), QStringLiteral("DELETE FROM SET0105 WHERE ID_ >= 1710"),
            QStringLiteral("DELETE FROM SET0047 WHERE ID_ >= 5000"),
            // the template: a folder with an element, and a report right
            QStringLiteral("INSERT INTO SET0105 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_, KIND_, ISREAD_, ISWRITE_) "
                           "VALUES (1710, 0, 'R10', 'Справочники', '0', 1, '', '1', '1')"),
            QStringLiteral("INSERT INTO SET0105 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_, KIND_, ISREAD_, ISWRITE_) "
                           "VALUES (1711, 1710, 'R11', 'Тестовый', '1', 0, 'СПРАВОЧНИК.ТЕСТ', '1', '0')"),
            QStringLiteral("INSERT INTO SET0105 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_, KIND_, ISREAD_, ISWRITE_) "
                           "VALUES (1712, 0, 'R01', 'Отчет А', '1', 0, 'ОТЧЕТ.А', '1', '1')"),
            QStringLiteral("INSERT INTO SET0042 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (2300, '1', 'Бухгалтеры', '1')"),
            // the group has the report right under an old name, with its own values
            QStringLiteral("INSERT INTO SET0108 (ID_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_, ISREAD_, ISWRITE_) "
                           "VALUES (2310, 2300, 0, 'R01', 'Старое имя', '1', 'ОТЧЕТ.А', '1', '0')"),
            QStringLiteral("INSERT INTO SET0025 (ID_, CODE_, DESCR_, ELEMENT_, BYEAR_, EYEAR_) VALUES (2400, '1', 'Первая', '1', 1, '2')"),
            QStringLiteral("INSERT INTO SET0025 (ID_, CODE_, DESCR_, ELEMENT_, BYEAR_, EYEAR_) VALUES (2401, '2', 'Вторая', '1', 2, '3')"),
            QStringLiteral("INSERT INTO SET0025 (ID_, CODE_, DESCR_, ELEMENT_, BYEAR_, EYEAR_) VALUES (2402, '3', 'Третья', '1', 3, '5')"),
            QStringLiteral("INSERT INTO SET0102 (ID_, CODE_, DESCR_, ELEMENT_, SROKPI_, IDAMGROUP_, GRUPIMU_) VALUES (2500, '1', 'ОС 12', '1', 12, 0, '0')"),
            QStringLiteral("INSERT INTO SET0102 (ID_, CODE_, DESCR_, ELEMENT_, SROKPI_, IDAMGROUP_, GRUPIMU_) VALUES (2501, '2', 'ОС 13', '1', 13, 0, '')"),
            QStringLiteral("INSERT INTO SET0102 (ID_, CODE_, DESCR_, ELEMENT_, SROKPI_, IDAMGROUP_, GRUPIMU_) VALUES (2502, '3', 'ОС 25', '1', 25, 0, '3')"),
            QStringLiteral("INSERT INTO SET0102 (ID_, CODE_, DESCR_, ELEMENT_, SROKPI_, IDAMGROUP_, GRUPIMU_) VALUES (2503, '4', 'ОС 0', '1', 0, 0, '0')"),
            QStringLiteral("INSERT INTO SET0102 (ID_, CODE_, DESCR_, ELEMENT_, SROKPI_, IDAMGROUP_, GRUPIMU_) VALUES (2504, '5', 'ОС с группой', '1', 24, 2402, '0')"),
            QStringLiteral("INSERT INTO SET0102 (ID_, CODE_, DESCR_, ELEMENT_, SROKPI_, IDAMGROUP_, GRUPIMU_) VALUES (2505, '6', 'Папка', '0', 0, 0, '0')"),
        });
    }
    // The template rows added by SetUp are removed before the base class tears down, while Config
    // is still there to run the statement. The other tables are left as they are, since the next
    // SetUp empties them.
    void TearDown() override
    {
        Config->Exec({QStringLiteral("DELETE FROM SET0105 WHERE ID_ >= 1710")});
        TReferencesSuite::TearDown();
    }

    // "CODE_|PARENT code|ISREAD_|ISWRITE_|DESCR_" of the group's rights, by code.
    static QStringList Rights()
    {
        // A dataset of its own reads the rights again, so the result does not come from the rows
        // the window holds. If it cannot be opened, the list stays empty and the comparison in the
        // test fails.
        QStringList rows;
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"), 0);
        set.SetIndexFields(QStringLiteral("_CODE_"));
        if (!set.Open())
            return rows;
        // The first pass maps ids to codes, the second builds the lines. Two passes are needed
        // because a parent may come later in code order than its child. Codes are used since the
        // ids of new rows are not known in advance. A parent of 0 is not in the map and gives an
        // empty part, as in "R10||1|1|Справочники".
        QHash<int, QString> codes;
        cds::ClientDataSet* s = set.ctClientDataSet1;
        for (s->First(); !s->Eof(); s->Next())
            codes.insert(int(s->FieldByName(u"ID_")->AsInteger()), s->FieldByName(u"CODE_")->AsString().trimmed());
        for (s->First(); !s->Eof(); s->Next()) {
            EXPECT_EQ(s->FieldByName(u"OWNER_")->AsInteger(), 2300);
            rows << QStringList{s->FieldByName(u"CODE_")->AsString().trimmed(), codes.value(int(s->FieldByName(u"PARENT_")->AsInteger())),
                                s->FieldByName(u"ISREAD_")->AsString().trimmed(), s->FieldByName(u"ISWRITE_")->AsString().trimmed(),
                                s->FieldByName(u"DESCR_")->AsString().trimmed()}
                        .join(QLatin1Char('|'));
        }
        return rows;
    }

    // List mode puts folders and their contents into one list, so R11 can be located without
    // entering its folder R10.
    static TReferenceForm* OpenRights()
    {
        return OpenBook(QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"), [](TReference* book) {
            book->OwnerId = 2300;
            book->ListMode = true;
        });
    }

    // Grid columns are counted from 1, and a column may have no field, hence the null check. When
    // the field has no column yet, one is added and the search starts again, so the name must be a
    // field the grid can show; otherwise the second pass would not find it either.
    static void SelectColumn(TReferenceForm* form, const QString& field)
    {
        for (int i = 1; i <= form->ctDBGrid->ColumnCount(); ++i)
            if (form->ctDBGrid->FieldOfIndex(i) && form->ctDBGrid->FieldOfIndex(i)->FieldName() == field) {
                form->ctDBGrid->SetSelectedIndex(i);
                return;
            }
        form->ctDBGrid->AddColumn(field, 0);
        SelectColumn(form, field);
    }

    // Rows made by the template check get new ids, so they are found by code. As the search is an
    // ASSERT in a helper, a failure ends the helper and not the test.
    static void LocateCode(TReferenceForm* form, const QString& code)
    {
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true)) << code.toStdString();
        form->ctListDataSourceDataChange();
    }
};

}  // namespace

TEST_F(RefRightsAndAssets, RightsAreCheckedAgainstTheTemplateAndSwitchedOnWholeFolders)
{
    TReferenceForm* form = OpenRights();
    ASSERT_NE(form, nullptr);
    auto* button = form->findChild<TDnButton*>(QStringLiteral("btn_cmdCompareShablon"));
    ASSERT_TRUE(button && !button->isHidden());
    {
        TMessages messages({IDYES});
        // The count covers added and renamed rows together: 1, R10 and R11 are new and R01 gets a
        // new name, which makes 4. One answer is enough for two messages because the second one
        // just reports the result.
        EXPECT_EQ(form->cmdCompareShablonExecute(), 4);
        EXPECT_EQ(messages.Shown, (QStringList{QStringLiteral("Контроль|Проверить состав записей по справочнику-шаблону?"),
                                               QStringLiteral("Контроль|Проверка произведена!")}));
    }
    // The old row keeps its values and takes the template's name; new rows sit under their parents
    // with the template's own read and write values.
    EXPECT_EQ(Rights(), (QStringList{QStringLiteral("1||0|0|"), QStringLiteral("R01||1|0|Отчет А"),
                                     QStringLiteral("R10||1|1|Справочники"), QStringLiteral("R11|R10|1|0|Тестовый")}));
    {
        TMessages messages({IDYES});
        EXPECT_EQ(form->cmdCompareShablonExecute(), 0);   // nothing left to do
    }
    // A folder's right switched and, after the question, every row inside it.
    EXPECT_EQ(ShownIds(form).size(), 4);
    LocateCode(form, QStringLiteral("R10"));
    SelectColumn(form, QStringLiteral("ISREAD_"));
    {
        TMessages messages({IDYES});
        EXPECT_TRUE(form->ToggleAccessRight());
        EXPECT_EQ(messages.Shown, (QStringList{QStringLiteral("Контроль|Изменить показатель во всех элементах папки?"),
                                               QStringLiteral("Контроль|Изменения произведены!")}));
    }
    // R10 and the R11 inside it go from 1 to 0 in the read column. Their write values and the two
    // rows outside the folder stay as they were.
    EXPECT_EQ(Rights(), (QStringList{QStringLiteral("1||0|0|"), QStringLiteral("R01||1|0|Отчет А"),
                                     QStringLiteral("R10||0|1|Справочники"), QStringLiteral("R11|R10|0|0|Тестовый")}));
    // An element alone, by Space; another column is not a right.
    LocateCode(form, QStringLiteral("R11"));
    SelectColumn(form, QStringLiteral("ISWRITE_"));
    {
        // No answer is prepared: an element has nothing inside it, so the question about the
        // folder must not appear.
        TMessages messages;
        EXPECT_TRUE(form->ToggleFlagField());
        EXPECT_TRUE(messages.Shown.isEmpty());
    }
    // Sorted by code the rows are 1, R01, R10 and R11, so index 3 is R11. Its write value goes
    // from 0 to 1, and the read value stays 0 from the folder step.
    EXPECT_EQ(Rights().at(3), QStringLiteral("R11|R10|0|1|Тестовый"));
    SelectColumn(form, QStringLiteral("DESCR_"));
    EXPECT_FALSE(form->ToggleAccessRight());
    form->close();
    Flush();
}

TEST_F(RefRightsAndAssets, AmortisationGroupsFollowTheUsefulLifeAndPropertyGroupsFillTheEmptyOnes)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ОС"));
    ASSERT_NE(form, nullptr);
    {
        TMessages messages({IDYES});
        // Three assets get a group: 2500, 2501 and 2502. Asset 2503 has no useful life, 2504
        // already has a group and 2505 is a folder.
        EXPECT_EQ(form->cmdSetAmGroupExecute(), 3);
        EXPECT_EQ(messages.Shown, QStringList{QStringLiteral("Контроль|Проставить амортизационные группы?")});
    }
    // 12 months: the group from one year; 13: two years; 25: three; none for 0; a group set stays.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2500, QStringLiteral("IDAMGROUP_")), QStringLiteral("2400"));
    // 13 months make 2 years, which is both the end of group 2400 (1 to 2) and the start of 2401
    // (2 to 3). The earlier group wins, so the upper bound belongs to the group.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2501, QStringLiteral("IDAMGROUP_")), QStringLiteral("2400"));
    // 25 months make 3 years, again a shared bound: 2401 ends there and 2402 starts there, and
    // 2401 is taken.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2502, QStringLiteral("IDAMGROUP_")), QStringLiteral("2401"));
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2503, QStringLiteral("IDAMGROUP_")), QStringLiteral("0"));
    // By its 24 months this asset would get 2400, so the unchanged 2402 shows that a group already
    // set is not worked out again.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2504, QStringLiteral("IDAMGROUP_")), QStringLiteral("2402"));
    // Answering No changes nothing.
    Config->Exec({QStringLiteral("UPDATE SET0102 SET IDAMGROUP_ = 0 WHERE ID_ = 2500")});
    {
        TMessages messages({IDNO});
        // A refusal gives -1, which keeps it apart from a count of changed rows.
        EXPECT_EQ(form->cmdSetAmGroupExecute(), -1);
    }
    // The group was reset to 0 just before, so a run that ignored the answer would have put 2400
    // back.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2500, QStringLiteral("IDAMGROUP_")), QStringLiteral("0"));

    // Property groups: the elements without one ("0" or blank), folders and set groups left alone.
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();
    // The function is called with the answer directly, without the window's question. The four
    // rows are 2500, 2503 and 2504 with "0" and 2501 with a blank; 2502 keeps its 3 and the folder
    // 2505 its 0.
    EXPECT_EQ(RefDataCommands::FillPropertyGroups(form->Book, QStringLiteral("2")), 4);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2500, QStringLiteral("GRUPIMU_")), QStringLiteral("2"));
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2501, QStringLiteral("GRUPIMU_")), QStringLiteral("2"));
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2502, QStringLiteral("GRUPIMU_")), QStringLiteral("3"));
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОС"), 2505, QStringLiteral("GRUPIMU_")), QStringLiteral("0"));
    form->close();
    Flush();
}

TEST_F(RefRightsAndAssets, TheInvoicesContractIsMadeOnceAndThenChosen)
{
    // These fields stand for what the calling document hands over: counterparty, legal entity, and
    // the number and date of its invoice. The blanks around 77 are there to show that the number
    // is trimmed before it is stored.
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    book.OwnerId = 1001;
    book.LegalEntityId = 700;
    book.ContractNumber = QStringLiteral(" 77 ");
    book.ContractDate = QDate(2024, 2, 5);
    int first = 0, second = 0;
    bool shown = false;
    // The callback is set before Execute because it has to work while the choice window is open.
    // It writes to first, second and shown by reference, and they are checked after Execute has
    // returned.
    WhenChoiceOpen(book.WindowName, [&] {
        auto* form = FindForm(book.WindowName);
        ASSERT_NE(form, nullptr);
        auto* b = form->findChild<TDnButton*>(QStringLiteral("btn_cmdInsDog"));
        shown = b && !b->isHidden();
        first = form->cmdInsDogExecute();
        second = form->cmdInsDogExecute();
        form->cmdChooseExecute();
    });
    EXPECT_TRUE(book.Execute(true));
    EXPECT_TRUE(shown);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(book.GetCurrentItem(true), first);
    // The code is the trimmed number, and the name is put together from the number and the date.
    // Owner 1001 and legal entity 700 come from the book's fields.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), first, QStringLiteral("CODE_,DESCR_,OWNER_,IDURL_,ELEMENT_")),
              QStringLiteral("77|Счет № 77 от 05.02.2024|1001|700|1"));
    // This dataset is restricted by code and not by owner, so a second contract 77 stored under
    // another counterparty would be counted as well.
    TDnDataSet all(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), 0);
    all.AddCondition(QStringLiteral("(CODE_ = '77')"));
    ASSERT_TRUE(all.Open());
    EXPECT_EQ(all.ctClientDataSet1->RecordCount(), 1);
    Flush();
}

TEST_F(RefRightsAndAssets, TheResponsibilityMappingIsFilledFromTheRegisterOneRowPerPlaceAndPerson)
{
    Config->Exec({QStringLiteral("DELETE FROM SET0136"), QStringLiteral("DELETE FROM REG0006"),
                  QStringLiteral("DELETE FROM SET0103 WHERE ID_ >= 2900"), QStringLiteral("DELETE FROM SET0104 WHERE ID_ >= 2950"),
                  QStringLiteral("INSERT INTO SET0103 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (2900, '1', 'Склад ОС', '1')"),
                  QStringLiteral("INSERT INTO SET0104 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (2950, '1', 'Иванов', '1')"),
                  QStringLiteral("INSERT INTO SET0104 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (2951, '2', 'Петров', '1')"),
                  // three cards of one place and person, one of another person
                  QStringLiteral("INSERT INTO REG0006 (ID_, IDURL_, IDSCLAD_, IDMOL_) VALUES (1, 700, 2900, 2950)"),
                  QStringLiteral("INSERT INTO REG0006 (ID_, IDURL_, IDSCLAD_, IDMOL_) VALUES (2, 700, 2900, 2950)"),
                  QStringLiteral("INSERT INTO REG0006 (ID_, IDURL_, IDSCLAD_, IDMOL_) VALUES (3, 700, 2900, 2950)"),
                  QStringLiteral("INSERT INTO REG0006 (ID_, IDURL_, IDSCLAD_, IDMOL_) VALUES (4, 700, 2900, 2951)"),
                  // an old mapping row that goes
                  QStringLiteral("INSERT INTO SET0136 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (2990, '999', 'Старая', '1')")});
    // The rows above were inserted by SQL, past these shared datasets, so the ones that exist are
    // read again; otherwise the names of the new place and persons could be missing from them.
    for (const char* cache : {"ScladOSDataSet", "MOLOSDataSet"})
        if (TDnDataSet* set = Config->Console->DataSetByName(QString::fromLatin1(cache)))
            set->Refresh();
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО"));
    ASSERT_NE(form, nullptr);
    {
        TMessages messages({IDYES});
        // Four register rows give two pairs of place and person: 2900 with 2950, met three times,
        // and 2900 with 2951, met once.
        EXPECT_EQ(form->cmdFillReferenceExecute(), 2);
        EXPECT_EQ(messages.Shown, QStringList{QStringLiteral("Контроль|Заполнить справочник данными регистра НФА?")});
    }
    TDnDataSet rows(nullptr, QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО"), 0);
    rows.SetIndexFields(QStringLiteral("_CODE_"));
    ASSERT_TRUE(rows.Open());
    QStringList stored;
    for (rows.ctClientDataSet1->First(); !rows.ctClientDataSet1->Eof(); rows.ctClientDataSet1->Next())
        stored << QStringList{rows.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed(),
                              rows.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(),
                              rows.GetFieldValue(QStringLiteral("_IDMOLNFA_")).toString()}
                      .join(QLatin1Char('|'));
    // The codes start at 001, and the old row 999 is gone, so the book is replaced and not added
    // to. The name joins the place and the person in brackets.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("001|Склад ОС [Иванов]|2950"), QStringLiteral("002|Склад ОС [Петров]|2951")}));
    form->close();
    Flush();
}
