// The cash book sheet over the documents configuration on embedded Firebird and on a dBASE folder:
// the numbering of a sheet within its year (the pages of the earlier sheets, of its month, the
// last day of the month), sheets of the same day by their time, other legal entities left out,
// and the form renumbering only on a really changed date or time.

#include "docforms/cash/uD0807DocForm.h"

#include "tCashFormsFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/util/uMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

namespace {

// Both stored and numbered sheets are created under this one document kind, and the form test
// opens its sheet by it too.
const QString kSheet = QStringLiteral("КАССОВАЯ_КНИГА");

// The month's pages and the last-day mark stay text, since the tests compare them as strings such
// as "4" or "0"; only the first page is a number.
struct TNumbering
{
    int FirstPage = 0;
    QString MonthPages;
    QString LastDay;
};

// Reads what the numbering left in the document's header and calculates nothing itself, so the
// sheet must have been numbered before. The first page goes through a double to int, so the cases
// compare whole numbers.
TNumbering NumberingOf(TDocument& sheet)
{
    TDnDataSet* h = sheet.Header;
    return {int(h->GetFieldValue(QStringLiteral("_FIRSTPAGE_")).toDouble()), FormText(h->GetFieldValue(QStringLiteral("_ALLPAGEM_"))),
            FormText(h->GetFieldValue(QStringLiteral("_ISLASTDAY_")))};
}

}  // namespace

// Dbf picks the storage: false for the Firebird suite, true for the dBASE one. StoredSheet writes
// the sheets that are to be counted, while Numbered calculates a sheet on top of them and leaves
// it unwritten. The helpers are public because the test bodies are free function templates taking
// the fixture as a parameter, so both suites run the same steps.
template <bool Dbf>
class CashBookSheet : public TCashFormsSuite<Dbf>
{
public:
    // A stored sheet of the day and time that printed the pages.
    int StoredSheet(int entity, const QDate& day, const QString& time, int pages, int sector = 0, const QString& number = QStringLiteral("1"))
    {
        auto doc = NewDocument(kSheet, day, number, entity);
        EXPECT_TRUE(doc->Loaded);
        // EXPECT_TRUE only records the failure and goes on, and ASSERT_TRUE cannot be used in a
        // function returning a value, so the return is explicit. An id of 0 means that no sheet
        // was stored.
        if (!doc->Loaded)
            return 0;
        SetValue(doc->JournalRecord, "_DOCTIME_", cds::Value(time));
        // A sector of 0 leaves the journal field as the new document has it.
        if (sector)
            SetValue(doc->JournalRecord, "_IDUA_", cds::Value(sector));
        SetValue(doc->Header, "_ALLPAGE_", cds::Value(QString::number(pages)));
        // Time, sector and pages must be set before this call, as it is what writes them for later
        // sheets to count.
        EXPECT_TRUE(doc->ApplyDocument());
        return RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    }
    // A new sheet numbered (not written).
    std::unique_ptr<TDocument> Numbered(int entity, const QDate& day, const QString& time, const QString& number = QStringLiteral("9"),
                                        int sector = 0)
    {
        auto doc = NewDocument(kSheet, day, number, entity);
        SetValue(doc->JournalRecord, "_DOCTIME_", cds::Value(time));
        if (sector)
            SetValue(doc->JournalRecord, "_IDUA_", cds::Value(sector));
        // Date, time, sector and number are inputs of the numbering, so they are set first. The
        // result stays in the returned document, which the caller owns; as it is never applied,
        // one numbered sheet does not add to the next.
        EXPECT_TRUE(TD0807DocForm::CalcCashBookPages(doc.get()));
        return doc;
    }
};
using CashBookSheetFb = CashBookSheet<false>;
using CashBookSheetDbf = CashBookSheet<true>;

template <bool Dbf>
void NumberingWithinTheYear(CashBookSheet<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КН1"));
    const int stranger = t.Entity(QStringLiteral("КН2"));
    // The first sheet of a year.
    {
        // Numbered before any sheet is stored for this legal entity: nothing precedes it, so it
        // starts at page 1 with 0 pages in the month.
        auto first = t.Numbered(entity, QDate(2023, 1, 9), QStringLiteral("10:00:00"));
        const TNumbering n = NumberingOf(*first);
        EXPECT_EQ(n.FirstPage, 1);
        EXPECT_EQ(n.MonthPages, QStringLiteral("0"));
        EXPECT_EQ(n.LastDay, QStringLiteral("0"));
    }
    // Were the earlier year counted, these 50 pages would show in every first page below.
    t.StoredSheet(entity, QDate(2022, 12, 30), QStringLiteral("10:00:00"), 50);   // the year before
    t.StoredSheet(entity, QDate(2023, 1, 10), QStringLiteral("10:00:00"), 3);
    t.StoredSheet(entity, QDate(2023, 1, 31), QStringLiteral("10:00:00"), 2);
    t.StoredSheet(entity, QDate(2023, 2, 1), QStringLiteral("09:00:00"), 4);
    t.StoredSheet(entity, QDate(2023, 2, 1), QStringLiteral("15:00:00"), 5);
    t.StoredSheet(entity, QDate(2023, 2, 2), QStringLiteral("08:00:00"), 6);      // after the day
    t.StoredSheet(stranger, QDate(2023, 1, 20), QStringLiteral("10:00:00"), 70);  // another legal entity
    const struct
    {
        const char* Name;
        QDate Day;
        const char* Time;
        const char* Number;
        // The first page is the sum of the earlier pages of the year plus one; the month's pages
        // leave out earlier months. For noon of 1 February that is 3 + 2 from January and 4 from
        // 09:00, so page 10 and "4" for the month. For 28 February the year gives 20, so page 21,
        // and the month 4 + 5 + 6 = "15".
        TNumbering Expected;
    } cases[] = {
        {"noon of 1 February: the earlier sheet of the day counts, the later one not", QDate(2023, 2, 1), "12:00:00", "9",
         {3 + 2 + 4 + 1, "4", "0"}},
        {"a sheet without a time counts every sheet of its date", QDate(2023, 2, 1), "", "9", {3 + 2 + 4 + 5 + 1, "9", "0"}},
        {"the same time as a stored sheet counts it", QDate(2023, 2, 1), "15:00:00", "9", {3 + 2 + 4 + 5 + 1, "9", "0"}},
        {"the last day of January closes its month", QDate(2023, 1, 31), "18:00:00", "9", {3 + 2 + 1, "5", "1"}},
        {"without a number it never closes the month", QDate(2023, 1, 31), "18:00:00", "", {3 + 2 + 1, "5", "0"}},
        {"28 February closes the month of 2023", QDate(2023, 2, 28), "", "9", {3 + 2 + 4 + 5 + 6 + 1, "15", "1"}},
    };
    // The sheets stored above serve all the cases. The case name goes into each message because
    // every row fails on the same source lines.
    for (const auto& c : cases) {
        auto sheet = t.Numbered(entity, c.Day, QString::fromLatin1(c.Time), QString::fromUtf8(c.Number));
        const TNumbering n = NumberingOf(*sheet);
        EXPECT_EQ(n.FirstPage, c.Expected.FirstPage) << c.Name;
        EXPECT_EQ(n.MonthPages, c.Expected.MonthPages) << c.Name;
        EXPECT_EQ(n.LastDay, c.Expected.LastDay) << c.Name;
    }
}
TEST_F(CashBookSheetFb, ASheetCountsThePagesOfTheEarlierSheetsOfItsYear) { NumberingWithinTheYear(*this); }
TEST_F(CashBookSheetDbf, ASheetCountsThePagesOfTheEarlierSheetsOfItsYear) { NumberingWithinTheYear(*this); }

template <bool Dbf>
void SectorsAndDeletedSheets(CashBookSheet<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КН3"));
    const int sectorA = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), {{QStringLiteral("DESCR_"), QStringLiteral("Сектор А")}});
    const int sectorB = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), {{QStringLiteral("DESCR_"), QStringLiteral("Сектор Б")}});
    t.StoredSheet(entity, QDate(2023, 3, 1), QStringLiteral("10:00:00"), 2, sectorA);
    t.StoredSheet(entity, QDate(2023, 3, 2), QStringLiteral("10:00:00"), 7, sectorB);
    // The id is kept so that exactly this sheet can be marked deleted below.
    const int gone = t.StoredSheet(entity, QDate(2023, 3, 3), QStringLiteral("10:00:00"), 11, sectorA);
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        ASSERT_TRUE(journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(gone), QStringLiteral("="), QStringLiteral("and"), true));
        // Stops the test unless the condition found just the one row, so that the mark cannot land
        // on another document.
        ASSERT_EQ(journal.RecordCount(), 1);
        // The sheet is deleted by a mark only: its row and its 11 pages remain in the journal, and
        // the numbering has to skip them.
        SetValue(&journal, "_DEL_", cds::Value(QStringLiteral("1")));
        ASSERT_TRUE(journal.ApplyUpdates());
    }
    // Sector A has 2 live pages, so the sheet starts at 3. Counting the deleted sheet would give
    // 14, counting sector B 10.
    auto a = t.Numbered(entity, QDate(2023, 3, 10), QString(), QStringLiteral("9"), sectorA);
    EXPECT_EQ(NumberingOf(*a).FirstPage, 3) << "sector А only, the deleted sheet left out";
    // The 7 pages of sector B plus one.
    auto b = t.Numbered(entity, QDate(2023, 3, 10), QString(), QStringLiteral("9"), sectorB);
    EXPECT_EQ(NumberingOf(*b).FirstPage, 8);
}
TEST_F(CashBookSheetFb, OtherSectorsAndDeletedSheetsAreNotCounted) { SectorsAndDeletedSheets(*this); }
TEST_F(CashBookSheetDbf, OtherSectorsAndDeletedSheetsAreNotCounted) { SectorsAndDeletedSheets(*this); }

template <bool Dbf>
void FormRenumbersOnRealChanges(CashBookSheet<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КН4"));
    t.StoredSheet(entity, QDate(2023, 4, 3), QStringLiteral("10:00:00"), 2);
    const int later = t.StoredSheet(entity, QDate(2023, 4, 5), QStringLiteral("10:00:00"), 3);
    auto* doc = new TDocument(nullptr, kSheet, later, true, false);
    ASSERT_TRUE(doc->Loaded);
    QPointer<TD0807DocForm> form = t.template OpenForm<TD0807DocForm>(doc, domEdit);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    // The 2 pages of 3 April plus one. The total of 3 checked below is another figure: the pages
    // this sheet itself was stored with.
    EXPECT_EQ(int(header->GetFieldValue(QStringLiteral("_FIRSTPAGE_")).toDouble()), 3) << "numbered when opened";
    EXPECT_DOUBLE_EQ(form->ctDBEditFPage->text().toDouble(), 3);
    EXPECT_EQ(form->ctDBEditAllPage->text(), QStringLiteral("3"));
    EXPECT_TRUE(form->ctDBEditAllPage->isReadOnly());
    EXPECT_FALSE(form->ctPanelAccount->isVisibleTo(form));
    EXPECT_TRUE(form->ctPanelAccBs->isVisibleTo(form)) << "the cash account outside budget mode";
    EXPECT_FALSE(form->ctPanelIsFond->isVisibleTo(form));
    // An earlier sheet printed more pages meanwhile.
    t.StoredSheet(entity, QDate(2023, 4, 4), QStringLiteral("10:00:00"), 6);
    // Into the edit from another one, as the user tabs in.
    auto enter = [&](QLineEdit* edit) {
        // Focus goes elsewhere first, because setFocus on an edit that already has it raises no
        // focus-in event.
        form->ctDBEditDocNum->setFocus();
        QApplication::processEvents();
        edit->setFocus();
        QApplication::processEvents();
        // A failed ASSERT here leaves only the lambda; the test itself goes on.
        ASSERT_TRUE(edit->hasFocus());
    };
    // The same date typed again: no renumbering.
    enter(form->ctDBEditDocDate);
    tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("05.04.2023"));
    // The 6 pages stored for 4 April make a renumbering visible: it would give 2 + 6 + 1 = 9, so a
    // remaining 3 shows that none took place.
    EXPECT_EQ(int(header->GetFieldValue(QStringLiteral("_FIRSTPAGE_")).toDouble()), 3);
    // A time that is not a time: refused, nothing renumbered.
    enter(form->ctDBEditDocTime);
    {
        TScriptedMessageBoxes boxes({IDOK});
        tFormsFixture::Type(form, "ctDBEditDocTime", QStringLiteral("25:99"));
        // An ASSERT, since the next line indexes the first message.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Неверное время: \"25:99\"!"));
    }
    // The refused text has not reached the journal, which keeps the stored time.
    EXPECT_EQ(FormText(form->Document->JournalValue(QStringLiteral("_DOCTIME_"))), QStringLiteral("10:00:00"));
    EXPECT_EQ(int(header->GetFieldValue(QStringLiteral("_FIRSTPAGE_")).toDouble()), 3);
    // A date that is not a date: the edit refuses it.
    enter(form->ctDBEditDocDate);
    {
        TScriptedMessageBoxes boxes({IDOK});
        tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("31.02.2023"));
        EXPECT_EQ(boxes.Asked().size(), 1u);
    }
    // The user puts the date right again.
    form->ctDBEditDocDate->setText(QStringLiteral("05.04.2023"));
    // The restored text must not stand as a user's edit when the focus moves on.
    form->ctDBEditDocDate->setModified(false);
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2023, 4, 5));
    EXPECT_EQ(int(header->GetFieldValue(QStringLiteral("_FIRSTPAGE_")).toDouble()), 3);
    // A changed date renumbers: 3 and 4 April count now.
    enter(form->ctDBEditDocDate);
    tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("06.04.2023"));
    // 2 + 6 + 1 = 9. The sheet's own stored row, 3 pages on 5 April, now lies before the new date
    // but is not counted; with it the result would be 12.
    EXPECT_EQ(int(header->GetFieldValue(QStringLiteral("_FIRSTPAGE_")).toDouble()), 9);
    EXPECT_DOUBLE_EQ(form->ctDBEditFPage->text().toDouble(), 9);
    // A changed time renumbers too (a 4 April sheet at 09:00 stays counted).
    enter(form->ctDBEditDocTime);
    tFormsFixture::Type(form, "ctDBEditDocTime", QStringLiteral("08:00:00"));
    EXPECT_EQ(FormText(form->Document->JournalValue(QStringLiteral("_DOCTIME_"))), QStringLiteral("08:00:00"));
    // Both counted sheets lie on earlier days, so the time within 6 April does not change the sum.
    EXPECT_EQ(int(header->GetFieldValue(QStringLiteral("_FIRSTPAGE_")).toDouble()), 9);
}
TEST_F(CashBookSheetFb, TheFormRenumbersOnlyOnAReallyChangedDateOrTime) { FormRenumbersOnRealChanges(*this); }
TEST_F(CashBookSheetDbf, TheFormRenumbersOnlyOnAReallyChangedDateOrTime) { FormRenumbersOnRealChanges(*this); }
