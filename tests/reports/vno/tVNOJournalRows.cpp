// New and copied rows of the journal of reporting forms: the period and file name of a new row,
// a copy that takes the form data rows of the forms 125/725/169R along and its workbook, and a
// copy that fails leaving neither the row nor its data rows.

#include "tVNOFixture.h"

#include "reports/vno/uVNOJournalRows.h"

#include <QFile>

using namespace tVNO;

namespace {

// Seeds one form 125, a journal row and its data rows, then drives the row operations under test
// against that storage. The typed cases run once per storage in TVNOStorages and compare text
// dumps of the journal and form data tables taken before and after a call. Inserting and copying
// share the fixed date, legal entity and temporary folder that SetUp puts into Rows. The last case
// needs no storage and checks the rules that go by form code alone.
template <class TSuite>
class VNOJournalRows : public TSuite
{
protected:
    void SetUp() override
    {
        TSuite::SetUp();
        TValues form = {{"_ID_", cds::Value(10)}, {"_CODE_", S("0503_F125")}, {"_DESCR_", S("Справка 125")}};
        // A fatal assertion in SetUp makes gtest skip the test body, so no case runs on
        // half-seeded tables.
        ASSERT_TRUE(this->Db->WriteForm(form, {}, {}));
        ASSERT_TRUE(this->Db->WriteJournalRow(100, 10,
                                              {{"_FILENAME_", S("0503_F125_100")},
                                               {"_IFIN_", S("БТ")},
                                               {"_FORMNUM_", S("7")},
                                               {"_COMMENT_", S("за квартал")}}));
        // Rows 501 and 502 belong to journal row 100 with 100.25 and 200.5. Row 503 hangs on 999
        // with 300.75 and is the control that a copy must not pick up.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                                            {{"_ID_", cds::Value(500 + i)},
                                             {"_CONNECT_", cds::Value(i < 3 ? 100 : 999)},
                                             {"_IDKOSGU_", cds::Value(Kosgu211)},
                                             {"_SUMZ_", cds::Value(100.25 * i)}}));
        // A fixed day keeps the expected period stable: 15 March 2024 gives 1 January to 29
        // February.
        Rows.Today = QDate(2024, 3, 15);
        // Differs from the IDURL=1 of the seeded row, so a copy shows whether it takes the current
        // entity or the old one.
        Rows.LegalEntity = 2;
        Rows.OutputDir = Output.path() + QLatin1Char('/');
    }
    // Sorted texts, joined: the ids of new rows come from the storage's counter.
    static std::string Text(QStringList rows)
    {
        rows.sort();
        return rows.join(QStringLiteral(" | ")).toStdString();
    }
    std::string Journal()
    {
        // The row's own ID is left out of the dump; the cases see it through the number at the end
        // of FILENAME.
        return Text(this->Db->Rows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"),
                              {"IDFORM", "FILENAME", "BDATE", "EDATE", "IDURL", "IFIN", "FORMNUM", "COMMENT"}));
    }
    std::string FormData() { return Text(this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"CONNECT", "SUMZ"})); }
    QTemporaryDir Output;
    TVNOJournalRows Rows;
};
TYPED_TEST_SUITE(VNOJournalRows, TVNOStorages);

TYPED_TEST(VNOJournalRows, NewRowOfTheCurrentPeriodNamedAfterItsForm)
{
    const int id = this->Rows.Insert(10);
    ASSERT_GT(id, 0) << this->Rows.Error.toStdString();
    // Searched for rather than compared whole, because the dump also holds the seeded row 100.
    EXPECT_NE(this->Journal().find(QStringLiteral("IDFORM=10 FILENAME=0503_F125_%1 BDATE=2024-01-01 EDATE=2024-02-29 "
                                                  "IDURL=2 IFIN= FORMNUM= COMMENT=")
                                       .arg(id)
                                       .toStdString()),
              std::string::npos)
        << this->Journal();
    // A form that is gone, and a code that makes no plain file name, write nothing.
    EXPECT_EQ(this->Rows.Insert(11), 0);
    // This form does exist, so the refusal comes from its code: a name built from "../x" would
    // point outside the output folder.
    ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(12)}, {"_CODE_", S("../x")}}, {}, {}));
    EXPECT_EQ(this->Rows.Insert(12), 0);
    EXPECT_TRUE(this->Rows.Error.startsWith(QStringLiteral("Недопустимый код формы отчетности"))) << this->Rows.Error.toStdString();
    // The seeded row and the first insert; the two refused calls added nothing.
    EXPECT_EQ(this->Db->Rows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), {"ID"}).size(), 2);
}

TYPED_TEST(VNOJournalRows, CopyTakesTheFormDataRowsAndTheWorkbook)
{
    // The workbook is found by the journal row's FILENAME plus ".VTS", so it has to be on disk
    // before Copy runs.
    QFile book(this->Output.filePath(QStringLiteral("0503_F125_100.VTS")));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.write("filled");
    book.close();
    const int id = this->Rows.Copy(100);
    ASSERT_GT(id, 0) << this->Rows.Error.toStdString();
    // The copy keeps form, source and comment, but gets a new period, the current entity and a
    // name with its own id, and its FORMNUM is emptied.
    EXPECT_EQ(this->Journal(),
              this->Text(QStringList{QStringLiteral("IDFORM=10 FILENAME=0503_F125_100 BDATE=2024-01-01 EDATE=2024-03-31 IDURL=1 "
                                          "IFIN=БТ FORMNUM=7 COMMENT=за квартал"),
                           QStringLiteral("IDFORM=10 FILENAME=0503_F125_%1 BDATE=2024-01-01 EDATE=2024-02-29 IDURL=2 "
                                          "IFIN=БТ FORMNUM= COMMENT=за квартал")
                               .arg(id)}));
    // Five rows: the original two still on 100, the foreign one on 999, and two new ones linked to
    // the copy's id.
    EXPECT_EQ(this->FormData(), this->Text(QStringList{QStringLiteral("CONNECT=100 SUMZ=100.25"), QStringLiteral("CONNECT=100 SUMZ=200.5"),
                                             QStringLiteral("CONNECT=999 SUMZ=300.75"),
                                             QStringLiteral("CONNECT=%1 SUMZ=100.25").arg(id),
                                             QStringLiteral("CONNECT=%1 SUMZ=200.5").arg(id)}));
    QFile copied(this->Output.filePath(QStringLiteral("0503_F125_%1.VTS").arg(id)));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("filled"));

    // Another form's row is copied alone.
    ASSERT_TRUE(this->Db->WriteJournalRow(101, 10, {{"_FILENAME_", S("0503_F121_101")}}));
    // Row 101 uses the same form 10 as row 100, yet its data stays behind: the F121 in its file
    // name decides, not the form it points to.
    ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                                    {{"_ID_", cds::Value(510)}, {"_CONNECT_", cds::Value(101)}}));
    const int plain = this->Rows.Copy(101);
    ASSERT_GT(plain, 0) << this->Rows.Error.toStdString();
    // Three seeded, two from the first copy and the one just inserted; a seventh would mean that
    // row 101's data was taken along.
    EXPECT_EQ(this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"ID"}).size(), 6);
    // No 0503_F121_101.VTS was put in the folder, so the row is copied without a workbook.
    EXPECT_TRUE(this->Rows.CopiedWorkbook.isEmpty());
}

TYPED_TEST(VNOJournalRows, AFailedCopyLeavesNeitherTheRowNorItsData)
{
    const std::string journal = this->Journal(), data = this->FormData();
    // A hook that returns false stands in for a write that fails at the last step, when everything
    // must be rolled back.
    this->Rows.BeforeCommit = [] { return false; };
    this->Boxes.Queue(IDOK); // the console tells that the changes were not written
    EXPECT_EQ(this->Rows.Copy(100), 0);
    EXPECT_TRUE(this->Rows.Error.startsWith(QStringLiteral("Копия формы отчетности не записана")));
    EXPECT_EQ(this->Journal(), journal);
    EXPECT_EQ(this->FormData(), data);
    // A row that is gone.
    this->Rows.BeforeCommit = nullptr;
    // With the hook cleared, only the absent row 4242 can cause this failure.
    EXPECT_EQ(this->Rows.Copy(4242), 0);
    EXPECT_TRUE(this->Rows.Error.startsWith(QStringLiteral("Ошибка доступа к отчету!")));
}

TEST(VNOJournalRules, FormsByTheirCodes)
{
    struct TCase
    {
        const char* Code;
        bool Hand, Asks, HandTable;
    };
    // For F121 and F725R the hand table follows the Hand flag or is expected with it set, F769 has
    // it even without the flag, and F125R and F169R lack it even with the flag.
    const TCase cases[] = {
        {"0503_F121", false, true, false}, {"0503_F121", true, true, true},   {"0503_F125R", true, false, false},
        {"0503_F169R", true, false, false}, {"0503_F725R", true, true, true}, {"0503_F769", false, true, true},
    };
    for (const TCase& c : cases) {
        const QString code = QString::fromLatin1(c.Code);
        EXPECT_EQ(VNOAsksBeforeRebuild(code), c.Asks) << c.Code;
        EXPECT_EQ(VNOHandTableMode(code, c.Hand), c.HandTable) << c.Code << " " << c.Hand;
    }
    EXPECT_TRUE(VNOHandTableModeOfKind(QStringLiteral("769"), false));
    EXPECT_TRUE(VNOHandTableModeOfKind(QStringLiteral("121R"), true));
    // The bare kind 725R gives false here, while the full code 0503_F725R with the same flag gives
    // true above, so the two functions are not interchangeable.
    EXPECT_FALSE(VNOHandTableModeOfKind(QStringLiteral("725R"), true));
    EXPECT_FALSE(VNOHandTableModeOfKind(QStringLiteral("121"), false));
    EXPECT_TRUE(VNOCopiesFormData(QStringLiteral("0503_F725R_7")));
    EXPECT_TRUE(VNOCopiesFormData(QStringLiteral("0503_F169R_7")));
    // The trailing R matters: F169R takes its data rows along, F169 does not.
    EXPECT_FALSE(VNOCopiesFormData(QStringLiteral("0503_F169_7")));
    EXPECT_EQ(VNOJournalFileName(QStringLiteral("0503_F121"), 7), QStringLiteral("0503_F121_7"));
    // An empty name is how an unusable code is reported, so callers have to test for it.
    EXPECT_TRUE(VNOJournalFileName(QStringLiteral("a/b"), 7).isEmpty());
}

}  // namespace
