// The data window of a hand-filled form offscreen, opened by "Данные" of the form's window, on both
// storages: its caption and columns per part, one window per part, rows added, copied, deleted and
// cleared, a chosen counterparty's codes, and "Заполнить 304.04" with its question.

#include "tExtReportsFixture.h"

#include "reports/vno/uVNOSettlementFill.h"
#include "reports/workbook/uTemplateLayout.h"
#include "windows/extreports/uVNODataForm.h"
#include "tScreenshots.h"


using namespace tVNO;

namespace {

// Drives the data window through its actions and dataset and then checks what reached the
// database. SetUp stores form 21 and journal row 300, and the tests get the form's window from
// OpenRow and the data window from OpenData. Edits go into DataRows and count as stored after a
// write, which StoredCount and the read-back helpers check in the table itself. Action states
// depend on the idle pass, so tests run ApplicationEvents1Idle by hand where an enabled action
// matters. Two tests go on to build the report workbook and compare its cells with the rows.
template <class TSuite>
class VNODataForm : public R2130RepForm<TSuite>
{
protected:
    // A failed ASSERT here leaves only SetUp, but GoogleTest then skips the test body, so no test
    // runs on half-made data.
    void SetUp() override
    {
        R2130RepForm<TSuite>::SetUp();
        // The legal entity of the journal rows, so that the window names it.
        ASSERT_TRUE(this->Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
        ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                        {{"_ID_", cds::Value(1)}, {"_CODE_", S("1")}, {"_DESCR_", S("Школа № 1")},
                                         {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
        // The id 21 ties the form to the journal row below. That row's part 2 together with this
        // form gives the key 125_2 that the tests expect.
        ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(21)}, {"_CODE_", S("0503_F125")}, {"_ISHAND_", S("1")},
                                         {"_DESCR_", S("Справка по консолидируемым расчетам")}},
                                        {}, {}));
        ASSERT_TRUE(this->Db->WriteJournalRow(300, 21, {{"_FORMPART_", cds::Value(2)}, {"_IFIN_", S("БТ")},
                                                        {"_BDATE_", cds::Value(QDate(2024, 4, 1))},
                                                        {"_EDATE_", cds::Value(QDate(2024, 4, 30))}}));
    }
    // Returns null when the action opened no window or one of another class, so callers assert the
    // result before using it.
    TVNODataForm* OpenData(TR2130RepForm* form)
    {
        this->Action(form, "cmdShowDataForm")->trigger();
        return qobject_cast<TVNODataForm*>(form->DataWindow.data());
    }
    // Counts rows in the database table, not in the window's dataset, so rows not yet written are
    // left out.
    int StoredCount()
    {
        // Each row comes back as text such as "CONNECT=300 FORMID=125_2", with the fields in the
        // order asked for. The filter looks for that substring, so CONNECT and FORMID must stay
        // next to each other in the list.
        return int(this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"ID", "CONNECT", "FORMID"})
                       .filter(QStringLiteral("CONNECT=300 FORMID=125_2"))
                       .size());
    }
    // Gives the field names in grid order. Grid names have no leading underscore (SUMMDT_), while
    // the dataset calls in these tests use one (_SUMMDT_).
    QStringList Columns(TVNODataForm* data)
    {
        QStringList out;
        for (const TGridColumn& c : data->ctDBGrid->Columns())
            out << c.FieldName;
        return out;
    }
};
// Must stand before the first TYPED_TEST of the suite; each test then runs once per type in
// TVNOStorages.
TYPED_TEST_SUITE(VNODataForm, TVNOStorages);

TYPED_TEST(VNODataForm, OpensOnceForThePartWithItsColumns)
{
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->FormPartKey, QStringLiteral("125_2"));
    // The caption wraps the form's own title with the part and the kind of activity, expected here
    // for part 2 and the value БТ of row 300.
    EXPECT_EQ(data->windowTitle(),
              QStringLiteral("Данные формы \"") + form->windowTitle() + QStringLiteral(" (Расходы)\" бюджетная деятельность"));
    EXPECT_EQ(data->SaveFormName, QStringLiteral("VNODATAFORM"));
    // The expense part hides the income and source codes.
    const QStringList columns = this->Columns(data);
    for (const char* shown : {"SUMMDT_", "SUMNMCT_", "IDACCKS_", "IDFKR_", "IDDESCR_IDFKR_", "KOROKATO_"})
        EXPECT_TRUE(columns.contains(QString::fromLatin1(shown))) << shown << " in " << columns.join(QLatin1Char(',')).toStdString();
    // SUMZ_ and KAGNAME_ belong to the parts of form 169, as the next test shows, and CONNECT_
    // only links a row to its journal row.
    for (const char* hidden : {"IDKD_", "IDDESCR_IDKD_", "IDKIF_", "SUMZ_", "KAGNAME_", "CONNECT_"})
        EXPECT_FALSE(columns.contains(QString::fromLatin1(hidden))) << hidden;
    data->ApplicationEvents1Idle();
    EXPECT_TRUE(data->cmdAdd30404->isEnabled());
    // A second "Данные" brings the same window to the front.
    EXPECT_EQ(this->OpenData(form), data);
}

// PartColumns is called without a window, so this checks just the choice of fields by part key.
// The result keeps the order of the input list, and the joined text would show a change in it.
TYPED_TEST(VNODataForm, PartColumnsOfEachForm)
{
    const QStringList fields = {QStringLiteral("ID_"),          QStringLiteral("IDCODE_IDKD_"), QStringLiteral("IDCODE_IDFKR_"),
                                QStringLiteral("IDCODE_IDKIF_"), QStringLiteral("SUMMDT_"),     QStringLiteral("SUMZ_"),
                                QStringLiteral("KAGNAME_"),      QStringLiteral("KVNR_")};
    struct TCase
    {
        const char* Part;
        const char* Shown;
    };
    // For 125_1 the eight fields shrink to three: ID_, the two other classification codes, SUMZ_
    // and KAGNAME_ drop out. 7xx keeps all eight, and 725 loses all three codes.
    for (const TCase& c : {TCase{"125_1", "IDCODE_IDKD_,SUMMDT_,KVNR_"}, TCase{"125_2", "IDCODE_IDFKR_,SUMMDT_,KVNR_"},
                           TCase{"125_3", "IDCODE_IDKIF_,SUMMDT_,KVNR_"}, TCase{"7xx", "ID_,IDCODE_IDKD_,IDCODE_IDFKR_,IDCODE_IDKIF_,SUMMDT_,SUMZ_,KAGNAME_,KVNR_"},
                           TCase{"169_1", "IDCODE_IDKD_,IDCODE_IDFKR_,IDCODE_IDKIF_,SUMZ_,KAGNAME_"},
                           TCase{"725", "SUMMDT_,KVNR_"}})
        EXPECT_EQ(TVNODataForm::PartColumns(QString::fromLatin1(c.Part), fields).join(QLatin1Char(',')),
                  QString::fromLatin1(c.Shown))
            << c.Part;
}

TYPED_TEST(VNODataForm, RowsAreAddedCopiedDeletedAndCleared)
{
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    data->cmdAddElement->trigger();
    data->DataRows->SetFieldValue(QStringLiteral("_SUMMDT_"), cds::Value(12.5));
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(0));
    data->DataRows->Post();
    data->cmdCopy->trigger();
    // Called directly because it returns whether the write succeeded, which triggering the action
    // would not tell.
    ASSERT_TRUE(data->cmdWriteExecute());
    EXPECT_EQ(this->StoredCount(), 2);
    const QStringList rows = this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"CONNECT", "FORMID", "SUMMDT"});
    EXPECT_EQ(rows.filter(QStringLiteral("CONNECT=300 FORMID=125_2 SUMMDT=12.5")).size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    // A row put into the window's rows by another road than "Добавить строку" (the grid's own
    // insertion) belongs to the same journal row and part.
    ASSERT_TRUE(data->DataRows->Insert());
    // The connection and part are deliberately not set here. StoredCount filters on both, so
    // reaching 3 proves that they were filled in for the inserted row.
    data->DataRows->SetFieldValue(QStringLiteral("_SUMMDT_"), cds::Value(7.0));
    data->DataRows->Post();
    ASSERT_TRUE(data->cmdWriteExecute());
    EXPECT_EQ(this->StoredCount(), 3) << this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"CONNECT", "FORMID", "SUMMDT"})
                                             .join(QLatin1Char('\n')).toStdString();
    // Triggering a disabled QAction does nothing, so the idle pass must bring the action states up
    // to date between the deletion and the write.
    data->cmdDelete->trigger();
    data->ApplicationEvents1Idle(); // as the window's idle pass does
    data->cmdWrite->trigger();
    EXPECT_EQ(this->StoredCount(), 2);
    // Moves to the first row so that the second deletion does not depend on where the previous one
    // left the cursor.
    data->DataRows->ctClientDataSet1->First();
    data->cmdDelete->trigger();
    data->ApplicationEvents1Idle();
    data->cmdWrite->trigger();
    EXPECT_EQ(this->StoredCount(), 1);
    // "Нет" keeps the rows, "Да" clears the table.
    this->Boxes.Queue(IDNO);
    // The answer is queued before the trigger because the question is asked during it. Clearing
    // reaches the table without a separate write: the count is checked straight afterwards.
    data->cmdClear->trigger();
    EXPECT_EQ(this->StoredCount(), 1);
    this->Boxes.Queue(IDYES);
    data->cmdClear->trigger();
    EXPECT_EQ(this->StoredCount(), 0);
    // Exactly two questions, one for each clearing, also show that adding, copying, deleting and
    // writing asked nothing.
    EXPECT_EQ(this->AskedTexts(), "Предупреждение: Удалить все данные из таблицы?\nПредупреждение: Удалить все данные из таблицы?");
}

TYPED_TEST(VNODataForm, ChosenCounterpartyBringsItsCodes)
{
    // The short and the print name differ so that the end of the test can tell which one was
    // taken.
    ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                    {{"_ID_", cds::Value(77)}, {"_CODE_", S("77")}, {"_DESCR_", S("Управление")},
                                     {"_DESCRPRNT_", S("Управление образования")}, {"_OKPO_", S("12345678")},
                                     {"_OKATO_", S("45000000")}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    data->cmdAddElement->trigger();
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(77));
    // Fills the codes from the counterparty in _IDKAG_: its _OKPO_ arrives in KVNR and its _OKATO_
    // in KOROKATO.
    data->TakeCounterparty(0);
    ASSERT_TRUE(data->cmdWriteExecute());
    EXPECT_EQ(this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"IDKAG", "KVNR", "KOROKATO"}),
              QStringList({QStringLiteral("IDKAG=77 KVNR=12345678 KOROKATO=45000000")}));
    // Form 169 takes the print name.
    data->FormPartKey = QStringLiteral("169_1");
    // The row already holds 77, so it is set to 0 and posted first; setting 77 again is then a
    // real change of value.
    data->DataRows->Edit();
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(0));
    data->DataRows->Post();
    data->DataRows->Edit();
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(77));
    data->DataRows->Post();
    data->TakeCounterparty(0);
    EXPECT_EQ(data->DataRows->GetFieldValue(QStringLiteral("_KAGNAME_")).toString().trimmed(),
              QStringLiteral("Управление образования"));
}

TYPED_TEST(VNODataForm, Fill30404AsksBeforeReplacingTheRows)
{
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    // An empty table is filled without a question: the five rows of the expense part.
    data->ApplicationEvents1Idle();
    ASSERT_TRUE(data->cmdAdd30404->isEnabled());
    data->cmdAdd30404->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    // The fill stores its rows itself, as no write command is triggered before this count.
    EXPECT_EQ(this->StoredCount(), 5);
    EXPECT_EQ(data->DataRows->RecordCount(), 5);
    // "Да" replaces them, "Нет" adds the amounts again.
    this->Boxes.Queue(IDYES);
    data->cmdAdd30404->trigger();
    EXPECT_EQ(this->StoredCount(), 5);
    this->Boxes.Queue(IDNO);
    data->cmdAdd30404->trigger();
    // With the old rows kept, the same five are added once more: 5 + 5 = 10.
    EXPECT_EQ(this->StoredCount(), 10);
    ASSERT_EQ(this->Boxes.Asked().size(), 2u);
    EXPECT_EQ(this->Boxes.Asked()[0].Text, QStringLiteral("Удалить данные по счету 304.04?"));
    EXPECT_EQ(this->Boxes.Asked()[0].Caption, data->windowTitle());
}

TYPED_TEST(VNODataForm, RowsTypedForForm169PrintItsCreditorAndDebtorSheets)
{
    TTemplateLayout layout;
    // The template is built from its text layout into the test's forms folder before a report is
    // asked for. A failure prints the layout's own error.
    ASSERT_TRUE(layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/F169R.layout"),
                                     this->Forms.filePath(QStringLiteral("F169R.vts"))))
        << layout.Error.toStdString();
    ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(22)}, {"_CODE_", S("0503_F169R")}, {"_ISHAND_", S("1")},
                                     {"_DESCR_", S("Сведения по задолженности")}},
                                    {}, {}));
    ASSERT_TRUE(this->Db->WriteJournalRow(301, 22, {{"_FORMPART_", cds::Value(2)}, {"_IFIN_", S("БТ")}}));
    this->SetBudget(true);
    TR2130RepForm* form = this->OpenRow(301);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->FormPartKey, QStringLiteral("169_2"));
    // A creditor typed in the grid's row.
    data->cmdAddElement->trigger();
    data->DataRows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(Acc30211));
    data->DataRows->SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(Kosgu211));
    data->DataRows->SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(2024));
    data->DataRows->SetFieldValue(QStringLiteral("_KAGNAME_"), S("Поставщик А"));
    data->DataRows->SetFieldValue(QStringLiteral("_REASON_"), S("расчеты"));
    data->DataRows->SetFieldValue(QStringLiteral("_SUMZ_"), cds::Value(300.0));
    data->DataRows->SetFieldValue(QStringLiteral("_SUMPZ_"), cds::Value(100.0));
    data->DataRows->Post();
    ASSERT_TRUE(data->cmdWriteExecute());
    // The form's action states are refreshed after the data window has written, since a disabled
    // report action would ignore the trigger.
    form->ApplicationEvents1Idle();
    this->Action(form, "cmdGetReport")->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    auto* editor = qobject_cast<TTableEditorForm*>(form->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const auto sheets = Cells(editor->FileName);
    ASSERT_EQ(sheets.size(), 2u);
    // Joins the texts of one sheet row. A cell reads like "7:1=30211": the part before the colon
    // is the row and everything after the first equals sign is the text. A missing sheet makes
    // at() throw, which fails the test.
    auto row = [&sheets](const char* sheet, int r) {
        QStringList line;
        for (const QString& c : sheets.at(QString::fromUtf8(sheet)))
            if (c.section(QLatin1Char(':'), 0, 0) == QString::number(r))
                line << c.section(QLatin1Char('='), 1);
        return line.join(QLatin1Char('|')).toStdString();
    };
    EXPECT_EQ(row("КРЕДИТОРСКАЯ", 7), "30211|211|2024|Поставщик А|300|100|расчеты");
    // The total stands in row 9 below the creditor's line; on the debtor sheet, which has no
    // lines, it moves up to row 7.
    EXPECT_EQ(row("КРЕДИТОРСКАЯ", 9), "Всего|300|100");
    EXPECT_EQ(row("ДЕБИТОРСКАЯ", 7), "Всего|0|0");
}

}  // namespace

namespace {

// The stored data rows of a journal row, read by the independent tools (ReadBackByTools):
// "КОСГУ|account|correspondent|cash Dt|cash Ct|non-cash Dt|non-cash Ct" per row, sorted.
QStringList ReadBackRows(TVNODb& db, int connect)
{
    // The order matters: the loop below treats the first three columns as whole-number ids and the
    // rest as amounts.
    const QStringList columns = {QStringLiteral("IDKOSGU_"), QStringLiteral("IDACCBS_"), QStringLiteral("IDACCKS_"),
                                 QStringLiteral("SUMMDT_"),  QStringLiteral("SUMMCT_"),  QStringLiteral("SUMNMDT_"),
                                 QStringLiteral("SUMNMCT_")};
    QStringList rows = ReadBackByTools(db, QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), QStringLiteral("CONNECT_"), connect, columns);
    for (QString& row : rows) {
        QStringList v = row.split(QLatin1Char('|'));
        if (v.size() != columns.size())
            continue;   // a tool's complaint, shown as it stands
        // Evens out how different tools print numbers: "11.000" becomes "11" and "7" becomes
        // "7.00". Text that is empty or not a number turns into 0.
        for (int i = 0; i < v.size(); ++i)
            v[i] = i < 3 ? QString::number(qint64(v[i].toDouble())) : QString::number(v[i].toDouble(), 'f', 2);
        row = v.join(QLatin1Char('|'));
    }
    // Sorted as text, not by number, so account 13 comes before 3 in the expected rows.
    rows.sort();
    return rows;
}

TYPED_TEST(VNODataForm, FilledRowsAreStoredAndGiveTheFourPartsOfTheForm)
{
    TTemplateLayout layout;
    ASSERT_TRUE(layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/F125.layout"),
                                     this->Forms.filePath(QStringLiteral("F125.vts"))))
        << layout.Error.toStdString();
    this->SetBudget(true);
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    data->ApplicationEvents1Idle();
    data->cmdAdd30404->trigger();
    // The form's window and its data window as pictures, each alone and side by side, where
    // pictures are asked for.
    if (!ScreenshotFolder().isEmpty()) {
        const QString kind = QString::fromLatin1(TypeParam::Storage());
        form->resize(560, 420);
        data->resize(900, 300);
        form->show();
        data->show();
        EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("vno105-form-") + kind + QStringLiteral(".png")));
        EXPECT_TRUE(SaveScreenshot(data, QStringLiteral("vno105-data-") + kind + QStringLiteral(".png")));
        EXPECT_TRUE(SaveScreenshot({form, data}, QStringLiteral("vno105-form-and-data-") + kind + QStringLiteral(".png")));
    }
    // "Сформировать" lays them out on one sheet of 304.04 in four parts: every row, by
    // classification, the monetary and the non-monetary amounts, each with its total.
    form->ApplicationEvents1Idle();
    // Asserted first, because triggering a disabled action would silently produce no report.
    ASSERT_TRUE(this->Action(form, "cmdGetReport")->isEnabled());
    this->Action(form, "cmdGetReport")->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    auto* editor = qobject_cast<TTableEditorForm*>(form->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const auto sheets = Cells(editor->FileName);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.begin()->first, QStringLiteral("30404000"));
    QStringList totals = sheets.begin()->second.filter(QStringLiteral("=Итого"));
    QStringList lines;
    // Each total cell gives its row number, and all cells of that row are gathered into one line
    // such as "Итого|112|75".
    for (const QString& cell : totals) {
        const QString row = cell.section(QLatin1Char(':'), 0, 0);
        QStringList line;
        for (const QString& c : sheets.begin()->second)
            if (c.section(QLatin1Char(':'), 0, 0) == row)
                line << c.section(QLatin1Char('='), 1);
        lines << line.join(QLatin1Char('|'));
    }
    // All rows 112 | 75; monetary 112 | 10 (the total of part 2 and of part 3's lines); non-monetary 0 | 65.
    EXPECT_EQ(lines, QStringList({QStringLiteral("Итого|112|75"), QStringLiteral("Итого|112|10"),
                                  QStringLiteral("Итого|0|65"), QStringLiteral("Итого|0|65")}))
        << sheets.begin()->second.join(QLatin1Char('\n')).toStdString();
    // The stored rows as the independent tools read them (the embedded database let go meanwhile):
    // the hand-worked rows of the expense part.
    const bool embedded = this->Db->Kind == QLatin1String("INTERBASE");
    if (embedded)
        this->Db->Host->CloseDatabase();
    // These rows add up to the sheet's totals: cash debit 7 + 105 = 112, cash credit 10, non-cash
    // credit 25 + 40 = 65, and 10 + 65 = 75 for all credit.
    EXPECT_EQ(ReadBackRows(*this->Db, 300).join(QLatin1Char('\n')).toStdString(),
              "0|11|4|7.00|0.00|0.00|0.00\n211|11|11|0.00|0.00|0.00|25.00\n211|11|13|0.00|10.00|0.00|0.00\n"
              "211|11|3|105.00|0.00|0.00|0.00\n211|11|9|0.00|0.00|0.00|40.00");
    // The comparison above is an EXPECT, not an ASSERT, so the database is opened again even when
    // the rows differ.
    if (embedded)
        this->Db->Host->OpenDatabase();
}

}  // namespace
